// The chart window under a display (xvfb-run in the test command); skipped without one.
#include "ChartWindow.h"
#include "ChartProps.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdlib>

// The toolkit's libraries keep caches and connections for the life of the process; the leak
// checker is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\nleak:libdbus-1.so\nleak:libatk\nleak:libpango\nleak:libX11.so\nleak:libwx_\n";
}

using namespace chartprop;

namespace {

bool StartWx()
{
    static int started = -1;
    if (started >= 0) return started == 1;
    started = 0;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    static int argc = 1;
    static char name[] = "chartwindow_tests";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return false;
    if (!wxTheApp || !wxTheApp->CallOnInit()) return false;
    started = 1;
    return true;
}

class Listener final : public IChartListener {
public:
    void OnChartCommand(HCHART, int, int code) override { codes.push_back(code); }
    bool Saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<int> codes;
};

// A frame with one chart window over a chart of a rising line.
struct Fixture {
    Fixture()
    {
        ChartRect r{0, 0, 400, 300};
        chart = ChartCreate(kChartKindGraph, 0, &r, &listener, 3000);
        ChartSetInt(chart, kSubsets, 1);
        ChartSetInt(chart, kPoints, 3);
        const float x[3] = {0, 1, 2}, y[3] = {0, 1, 2};
        ChartSetArray(chart, kXData, x, 3);
        ChartSetArray(chart, kYData, y, 3);
        ChartSetElement(chart, kSubsetLabels, 0, "Rise");
        frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(420, 340));
        window = new ChartWindow(frame, wxID_ANY, chart);
        frame->Show();
        frame->SetClientSize(400, 300);
        window->SetSize(0, 0, 400, 300);
        Pump();
    }
    ~Fixture()
    {
        frame->Destroy();
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
        ChartDestroy(chart);
    }
    // Runs the event loop until the window has painted again (the X server maps and exposes
    // windows in its own time), for at most a few hundred rounds.
    void Pump()
    {
        const int before = window->PaintCount();
        window->Refresh();
        window->Update();
        for (int i = 0; i < 400 && window->PaintCount() == before; ++i) {
            wxTheApp->Yield(true);
            if (window->PaintCount() == before) wxMilliSleep(5);
        }
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    }
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(e);
    }
    Listener listener;
    HCHART chart;
    wxFrame* frame;
    ChartWindow* window;
};

#define REQUIRE_DISPLAY()                                      \
    do {                                                       \
        if (!StartWx()) GTEST_SKIP() << "no display";          \
    } while (0)

}  // namespace

TEST(ChartWindow, PaintsTheChartsRenderingThroughCairo)
{
    REQUIRE_DISPLAY();
    Fixture f;
    EXPECT_GE(f.window->PaintCount(), 1);
    const ChartRect r = ChartGetWindowRect(f.chart);
    const wxSize size = f.window->GetClientSize();
    EXPECT_EQ(r.right - r.left, size.x);
    EXPECT_EQ(r.bottom - r.top, size.y);
    // Painting again without a change reuses the rendering.
    const int renders = ChartRenderCount(f.chart);
    f.Pump();
    EXPECT_EQ(ChartRenderCount(f.chart), renders);
    ChartRebuild(f.chart);
    ChartRenderImage(f.chart);
    EXPECT_EQ(ChartRenderCount(f.chart), renders + 1);
    // A layer change renders again and is painted with the layer given the plot rectangle.
    struct Layer final : IChartLayer {
        void Paint(Canvas& c, const ChartLayout& l) override
        {
            plot = l.plot;
            c.FillRect(l.plot, 0xFF00FF00);
        }
        CanvasRect plot;
    } layer;
    const int paints = f.window->PaintCount();
    ChartAddLayer(f.chart, &layer, LayerPosition::InPlot);
    f.Pump();
    EXPECT_EQ(ChartRenderCount(f.chart), renders + 2);
    EXPECT_GT(f.window->PaintCount(), paints);
    EXPECT_GT(layer.plot.w, 0.0);
    // A size change lays the chart out again at the new size.
    f.window->SetSize(0, 0, 300, 200);
    f.Pump();
    const ChartRect moved = ChartGetWindowRect(f.chart);
    EXPECT_EQ(moved.right - moved.left, 300);
    EXPECT_EQ(moved.bottom - moved.top, 200);
    ChartRemoveLayer(f.chart, &layer);
}

TEST(ChartWindow, MouseEventsReachTheEngine)
{
    REQUIRE_DISPLAY();
    Fixture f;
    const ChartLayout* L = ChartGetLayout(f.chart);
    const int x0 = static_cast<int>(L->plot.x + 20), y0 = static_cast<int>(L->plot.y + 20);
    f.Mouse(wxEVT_MOTION, x0, y0);
    EXPECT_TRUE(f.listener.Saw(chartcode::kMouseMove));
    f.Mouse(wxEVT_LEFT_DOWN, x0, y0);
    f.Mouse(wxEVT_LEFT_UP, x0 + 1, y0 + 1);
    EXPECT_TRUE(f.listener.Saw(chartcode::kClick));
    f.Mouse(wxEVT_LEFT_DOWN, x0, y0);
    f.Mouse(wxEVT_MOTION, x0 + 60, y0 + 40);
    f.Mouse(wxEVT_LEFT_UP, x0 + 60, y0 + 40);
    EXPECT_TRUE(f.listener.Saw(chartcode::kZoomIn));
    EXPECT_EQ(ChartGetInt(f.chart, kZoomed), 1);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    f.window->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(f.listener.Saw(chartcode::kZoomOut));
    EXPECT_EQ(ChartGetInt(f.chart, kZoomed), 0);
}

TEST(ChartWindow, MenuShowsItemsAndChecks)
{
    REQUIRE_DISPLAY();
    Fixture f;
    ChartSetElement(f.chart, kMenuItems, 0, "Refresh Window");
    ChartSetElement(f.chart, kMenuItems, 1, "|");
    ChartSetElement(f.chart, kMenuItems, 2, "Fixed scaling");
    const int one = 1;
    ChartSetCell(f.chart, kMenuChecks, 2, 0, &one);
    ChartSetInt(f.chart, 2640, 1);  // Grid
    std::unique_ptr<wxMenu> menu = f.window->CreateMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 5u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Refresh Window");
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());
    EXPECT_TRUE(menu->FindItemByPosition(2)->IsChecked());
    wxMenuItem* grid = menu->FindItemByPosition(4);
    EXPECT_EQ(grid->GetItemLabelText(), "Grid");
    EXPECT_TRUE(grid->IsChecked());
    f.window->ChooseMenuItem(grid->GetId());
    EXPECT_EQ(ChartGetInt(f.chart, kGridOn), 0);
    f.window->ChooseMenuItem(menu->FindItemByPosition(0)->GetId());
    EXPECT_EQ(ChartGetInt(f.chart, kMenuChosen), 0);
    EXPECT_TRUE(f.listener.Saw(chartcode::kCustomMenu));
}

TEST(ChartWindow, ImageAndTextOnTheClipboardReadBack)
{
    REQUIRE_DISPLAY();
    Fixture f;
    ASSERT_EQ(ChartExportText(f.chart, 0, nullptr), 1);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    ASSERT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_TRUE(text.GetText().StartsWith("X\tRise\r\n0\t0\r\n"));

    f.window->SetClipboardImage(ChartRenderBytes(f.chart, ChartFormat::Png, 200, 100, 1.0));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject image;
    ASSERT_TRUE(wxTheClipboard->GetData(image));
    wxTheClipboard->Close();
    EXPECT_EQ(image.GetBitmap().GetWidth(), 200);
    EXPECT_EQ(image.GetBitmap().GetHeight(), 100);
}
