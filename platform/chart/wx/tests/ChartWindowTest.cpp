// The chart window under a display (xvfb-run in the test command); skipped without one.
#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartDialogs.h"
#include "platform/chart/wx/ChartWindow.h"
#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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
    void OnChartNotification(const ChartNotification& n) override { codes.push_back(n.code); }
    bool Saw(ChartCode code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<ChartCode> codes;
};

// A frame with one chart window over a chart of a rising line; waits for its first paint
// unless told it need not.
struct Fixture {
    explicit Fixture(bool waitForPaint = true)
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
        if (waitForPaint) {
            Pump();
        } else {
            for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
        }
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

// The toolkit takes the mouse from the window in the middle of a drag (a popup menu's grab,
// another program's grab, a switch of window): the drag ends where it is, without zooming,
// without its rubber band, and with no capture left behind. The loss is raised through the
// toolkit's own handling of a broken grab, so the test does not hang on a real menu's timing.
TEST(ChartWindow, ACaptureLostMidDragLeavesNoDragNoRubberBandAndNoCapture)
{
    REQUIRE_DISPLAY();
    Fixture f;
    const ChartLayout* L = ChartGetLayout(f.chart);
    const int x0 = static_cast<int>(L->plot.x + 20), y0 = static_cast<int>(L->plot.y + 20);
    f.Mouse(wxEVT_LEFT_DOWN, x0, y0);
    f.Mouse(wxEVT_MOTION, x0 + 60, y0 + 40);
    ASSERT_TRUE(f.window->IsDragging());
    ASSERT_TRUE(f.window->HasCapture());
    ASSERT_TRUE(ChartIsDragging(f.chart));
    int lost = 0;
    f.window->Bind(wxEVT_MOUSE_CAPTURE_LOST, [&lost](wxMouseCaptureLostEvent& e) {
        ++lost;
        e.Skip();
    });
    wxWindow::GTKHandleCaptureLost();
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);

    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(f.window->IsDragging()) << "the rubber band is still drawn";
    EXPECT_FALSE(f.window->HasCapture());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(ChartIsDragging(f.chart));
    // The release that follows zooms nothing.
    f.Mouse(wxEVT_LEFT_UP, x0 + 60, y0 + 40);
    EXPECT_EQ(ChartGetInt(f.chart, kZoomed), 0);
    EXPECT_FALSE(f.listener.Saw(chartcode::kZoomIn));
    // The window paints again, without the band.
    const int paints = f.window->PaintCount();
    f.Pump();
    EXPECT_GT(f.window->PaintCount(), paints);
    EXPECT_FALSE(f.window->IsDragging());
}

// Escape during a drag cancels it (the zoom stays as it was); a window destroyed during a drag
// gives the mouse back.
TEST(ChartWindow, EscapeOrTheWindowsEndEndsADragAndReleasesTheMouse)
{
    REQUIRE_DISPLAY();
    Fixture f;
    const ChartLayout* L = ChartGetLayout(f.chart);
    const int x0 = static_cast<int>(L->plot.x + 20), y0 = static_cast<int>(L->plot.y + 20);
    f.Mouse(wxEVT_LEFT_DOWN, x0, y0);
    f.Mouse(wxEVT_MOTION, x0 + 60, y0 + 40);
    ASSERT_TRUE(f.window->HasCapture());
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    f.window->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(f.window->IsDragging());
    EXPECT_FALSE(f.window->HasCapture());
    EXPECT_FALSE(ChartIsDragging(f.chart));
    f.Mouse(wxEVT_LEFT_UP, x0 + 60, y0 + 40);
    EXPECT_EQ(ChartGetInt(f.chart, kZoomed), 0);

    // A second window on the frame, destroyed while it holds the mouse.
    ChartRect r{0, 0, 200, 100};
    HCHART other = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3001);
    auto* window = new ChartWindow(f.frame, wxID_ANY, other);
    window->SetSize(0, 0, 200, 100);
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(50, 50));
    down.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(down);
    ASSERT_TRUE(window->HasCapture());
    delete window;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    ChartDestroy(other);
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

// The frames round a chart disable every command they have no rule for; the chart's menu items
// are answered by the window with the chart's states and never reach them.
TEST(ChartWindow, MenuStatesComeFromTheChartNotFromTheFramesRules)
{
    REQUIRE_DISPLAY();
    Fixture f;
    std::vector<int> seenByFrame;
    f.frame->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& e) {
        seenByFrame.push_back(e.GetId());
        e.Enable(false);
    });
    const char* own[] = {"Refresh Window", "|", "Fixed scaling", "Scaling..."};
    for (int i = 0; i < 4; ++i) ChartSetElement(f.chart, kMenuItems, i, own[i]);
    const int unchecked = 0;
    ChartSetCell(f.chart, kMenuChecks, 2, 0, &unchecked);
    ChartSetInt(f.chart, 2654, 1);  // Undo Zoom
    std::unique_ptr<wxMenu> menu = f.window->CreateMenu();
    auto item = [&](const char* label) { return menu->FindItem(menu->FindItem(label)); };
    ASSERT_TRUE(item("Fixed scaling") && item("Undo Zoom") && item("Scaling..."));
    EXPECT_TRUE(item("Fixed scaling")->IsCheckable());
    // The check set after the menu was made shows at its next update.
    const int checked = 1;
    ChartSetCell(f.chart, kMenuChecks, 2, 0, &checked);
    menu->UpdateUI(f.window->GetEventHandler());
    EXPECT_TRUE(seenByFrame.empty());
    EXPECT_TRUE(item("Refresh Window")->IsEnabled());
    EXPECT_TRUE(item("Scaling...")->IsEnabled());
    EXPECT_TRUE(item("Fixed scaling")->IsChecked());
    EXPECT_FALSE(item("Undo Zoom")->IsEnabled());
    ChartSetInt(f.chart, kZoomed, 1);
    menu->UpdateUI(f.window->GetEventHandler());
    EXPECT_TRUE(item("Undo Zoom")->IsEnabled());
    EXPECT_TRUE(seenByFrame.empty());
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

namespace {

// Two subsets of three points; the second named "Fall".
void TwoSubsets(HCHART h)
{
    ChartSetInt(h, kSubsets, 2);
    const float x[6] = {0, 1, 2, 0, 1, 2}, y[6] = {0, 1, 2, 2, 1, 0};
    ChartSetArray(h, kXData, x, 6);
    ChartSetArray(h, kYData, y, 6);
    ChartSetElement(h, kSubsetLabels, 1, "Fall");
}

std::vector<int> IntsOf(HCHART h, int prop)
{
    std::vector<int> v(16);
    v.resize(static_cast<size_t>(ChartGetArray(h, prop, v.data(), 16)));
    return v;
}

std::string FileText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ChartWindow, CustomizeDialogShowsTheChartAndWritesItsControlsBack)
{
    REQUIRE_DISPLAY();
    Fixture f(false);  // driven without the window being painted
    TwoSubsets(f.chart);
    ChartSetText(f.chart, kTitle, "Speed");
    struct Case {
        const char* name;
        bool drawn[2], legend[2];
        std::vector<int> drawnProp, legendProp;  // what the chart holds afterwards
    };
    const Case cases[] = {
        {"all", {true, true}, {true, true}, {}, {}},
        {"one", {false, true}, {true, false}, {1}, {0}},
        {"none", {false, false}, {false, false}, {-1}, {-1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CustomizeChartDialog dlg(f.window, f.chart);
        EXPECT_EQ(dlg.m_title->GetValue(), "Speed");
        ASSERT_EQ(dlg.m_drawn->GetCount(), 2u);
        EXPECT_EQ(dlg.m_drawn->GetString(1), "Fall");
        dlg.m_subtitle->SetValue(wxString("Sub ") + k.name);
        for (unsigned s = 0; s < 2; ++s) {
            dlg.m_drawn->Check(s, k.drawn[s]);
            dlg.m_legend->Check(s, k.legend[s]);
        }
        dlg.m_grid->SetValue(false);
        const int renders = ChartRenderCount(f.chart);
        dlg.Apply();
        EXPECT_EQ(IntsOf(f.chart, kDrawnSubsets), k.drawnProp);
        EXPECT_EQ(IntsOf(f.chart, kLegendSubsets), k.legendProp);
        EXPECT_EQ(ChartGetInt(f.chart, kGridOn), 0);
        char sub[64] = {};
        ChartGetText(f.chart, kSubtitle, sub, sizeof sub);
        EXPECT_EQ(std::string(sub), std::string("Sub ") + k.name);
        EXPECT_EQ(ChartRenderCount(f.chart), renders + 1);
        // A dialog opened again shows what was applied.
        CustomizeChartDialog again(f.window, f.chart);
        for (unsigned s = 0; s < 2; ++s) {
            EXPECT_EQ(again.m_drawn->IsChecked(s), k.drawn[s]) << s;
            EXPECT_EQ(again.m_legend->IsChecked(s), k.legend[s]) << s;
        }
        EXPECT_FALSE(again.m_grid->GetValue());
    }
    // With none drawn the text export has no subset column.
    EXPECT_TRUE(ChartExportTextString(f.chart).starts_with("X\r\n"));
}

TEST(ChartWindow, CustomizeDialogListsEverySubsetByTheNameTheLegendShows)
{
    // Three subsets, the middle one without a label: the dialog's lists and the legend show the
    // same names.
    REQUIRE_DISPLAY();
    Fixture f(false);
    ChartSetInt(f.chart, kSubsets, 3);
    const float x[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2}, y[9] = {0, 1, 2, 2, 1, 0, 1, 1, 1};
    ChartSetArray(f.chart, kXData, x, 9);
    ChartSetArray(f.chart, kYData, y, 9);
    ChartSetElement(f.chart, kSubsetLabels, 2, "Level");
    CustomizeChartDialog dlg(f.window, f.chart);
    const std::vector<std::string> names = {"Rise", "Subset 2", "Level"};
    ASSERT_EQ(dlg.m_drawn->GetCount(), 3u);
    ASSERT_EQ(dlg.m_legend->GetCount(), 3u);
    RecordingCanvas legend(400, 300);
    ChartRebuild(f.chart);
    ChartRenderTo(f.chart, legend, 1.0);
    for (unsigned s = 0; s < 3; ++s) {
        EXPECT_EQ(dlg.m_drawn->GetString(s).utf8_string(), names[s]) << s;
        EXPECT_EQ(dlg.m_legend->GetString(s).utf8_string(), names[s]) << s;
        EXPECT_NE(legend.FindText(names[s]), nullptr) << s;
    }
}

TEST(ChartWindow, ExportDialogWritesEveryFormatToAFileOrTheClipboard)
{
    REQUIRE_DISPLAY();
    Fixture f(false);  // driven without the window being painted
    struct Case {
        ExportChartDialog::Format format;
        bool clipboard;
        const char* fileName;
        const char* starts;  // the file's first bytes
    };
    const Case cases[] = {
        {ExportChartDialog::kPng, false, "chart.png", "\x89PNG"},
        {ExportChartDialog::kSvg, false, "chart.svg", "<?xml"},
        {ExportChartDialog::kPdf, false, "chart.pdf", "%PDF-"},
        {ExportChartDialog::kText, false, "chart.txt", "X\tRise\r\n0\t0\r\n"},
        {ExportChartDialog::kText, true, "chart.txt", nullptr},
        {ExportChartDialog::kPng, true, "chart.png", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fileName + std::string(k.clipboard ? " clipboard" : ""));
        ExportChartDialog dlg(f.window, f.chart, wxSize(400, 300));
        EXPECT_EQ(dlg.m_width->GetValue(), 400);
        dlg.m_format->SetSelection(k.format);
        dlg.m_dest->SetSelection(k.clipboard ? 1 : 0);
        dlg.m_width->SetValue(321);
        dlg.m_height->SetValue(123);
        EXPECT_EQ(dlg.GetFormat(), k.format);
        EXPECT_EQ(dlg.DefaultFileName(), k.fileName);
        if (!k.clipboard) {
            const std::filesystem::path path = testsupport::UniqueTempPath(k.fileName);
            EXPECT_FALSE(dlg.Export(wxString()));  // a file needs a path
            ASSERT_TRUE(dlg.Export(wxString::FromUTF8(path.string())));
            const std::string bytes = FileText(path);
            std::filesystem::remove(path);
            EXPECT_TRUE(bytes.starts_with(k.starts)) << bytes.substr(0, 16);
            if (k.format == ExportChartDialog::kPng) {
                // IHDR: width and height, big-endian, from byte 16 on.
                ASSERT_GE(bytes.size(), 24u);
                EXPECT_EQ(static_cast<uint8_t>(bytes[18]) << 8 | static_cast<uint8_t>(bytes[19]), 321);
                EXPECT_EQ(static_cast<uint8_t>(bytes[22]) << 8 | static_cast<uint8_t>(bytes[23]), 123);
            }
            if (k.format == ExportChartDialog::kSvg) {
                EXPECT_NE(bytes.find("321"), std::string::npos);
            }
            continue;
        }
        wxTheClipboard->Clear();
        ASSERT_TRUE(dlg.Export(wxString()));
        ASSERT_TRUE(wxTheClipboard->Open());
        if (k.format == ExportChartDialog::kText) {
            wxTextDataObject text;
            EXPECT_TRUE(wxTheClipboard->GetData(text));
            EXPECT_TRUE(text.GetText().StartsWith("X\tRise\r\n"));
        } else {
            wxBitmapDataObject image;
            EXPECT_TRUE(wxTheClipboard->GetData(image));
            EXPECT_EQ(image.GetBitmap().GetWidth(), 321);
            EXPECT_EQ(image.GetBitmap().GetHeight(), 123);
        }
        wxTheClipboard->Close();
    }
}

TEST(ChartWindow, PrintoutDrawsOnePageInsideTheMarginsKeepingTheAspect)
{
    REQUIRE_DISPLAY();
    Fixture f(false);  // driven without the window being painted
    // The X server may size the frame late (on a busy machine after the fixture's rounds):
    // the chart keeps its 400 x 300 before it is printed.
    for (int i = 0; i < 400; ++i) {
        const ChartRect r = ChartGetWindowRect(f.chart);
        if (f.frame->GetClientSize() == wxSize(400, 300) && r.right - r.left == 400 && r.bottom - r.top == 300) break;
        f.frame->SetClientSize(400, 300);
        f.window->SetSize(0, 0, 400, 300);
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    ChartSetInt(f.chart, kDeskColour, static_cast<int>(0xFF00FFFFu));  // yellow
    ChartPrintout printout(f.chart);
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    EXPECT_TRUE(printout.HasPage(1));
    EXPECT_FALSE(printout.HasPage(2));
    // A 600 × 800 page: margins of 30, the 400 × 300 chart scaled to 540 × 405 from y 197.5.
    wxBitmap page(600, 800, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout.SetDC(&dc);
    EXPECT_FALSE(printout.OnPrintPage(2));
    ASSERT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage img = page.ConvertToImage();
    auto is = [&](int x, int y, int r, int g, int b) {
        return std::abs(img.GetRed(x, y) - r) < 40 && std::abs(img.GetGreen(x, y) - g) < 40 &&
               std::abs(img.GetBlue(x, y) - b) < 40;
    };
    EXPECT_TRUE(is(35, 203, 255, 255, 0));    // the desk, inside the top left corner
    EXPECT_TRUE(is(565, 597, 255, 255, 0));   // and the bottom right one
    EXPECT_TRUE(is(35, 190, 255, 255, 255));  // above the chart
    EXPECT_TRUE(is(35, 610, 255, 255, 255));  // below it
    EXPECT_TRUE(is(20, 400, 255, 255, 255));  // in the left margin
    int drawn = 0;                            // the plot and the line: neither white nor yellow
    for (int y = 200; y < 600; y += 4)
        for (int x = 32; x < 568; x += 4) drawn += !is(x, y, 255, 255, 0) && !is(x, y, 255, 255, 255);
    EXPECT_GT(drawn, 100);
}
