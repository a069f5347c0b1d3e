// The window hosting a chart view, in a plain frame under a display (the tests' main starts
// Xvfb when there is none).
#include "charts/wx/ChartViewHost.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartWindow.h"
#include "testsupport/ChartRefusalCheck.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <cairo.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace chartprop;

namespace {

// The plot's colour (0x00BBGGRR), what the toolkit gives the charts as its window colour.
constexpr uint32_t kPlotBlue = 0xFFC08040u;

struct BlueLook final : IChartLook {
    int WindowColour() const override { return static_cast<int>(kPlotBlue); }
};

// A graph of one rising line.
class LineGraph final : public CPEGraph {
public:
    const char* GetRuntimeClassName() const override { return "LineGraph"; }
    void InitChart() override
    {
        CPEGraph::InitChart();
        ChartSetInt(m_hChart, kSubsets, 1);
        ChartSetInt(m_hChart, kPoints, 3);
        const float x[3] = {0, 1, 2}, y[3] = {0, 1, 2};
        ChartSetArray(m_hChart, kXData, x, 3);
        ChartSetArray(m_hChart, kYData, y, 3);
    }
};

// A view that keeps what reached it: clicks, and for each graph load whether a wait cursor
// was showing. Its OnUpdate reloads its graphs on a non-zero hint, as the program's views do.
class RecordingView final : public CPEView {
public:
    RecordingView() : CPEView(nullptr, &look) {}
    CPEGraph* Add()
    {
        CPEGraph* g = AddGraph([] { return std::make_unique<LineGraph>(); });
        if (g) g->InitChart();
        return g;
    }
    void OnUpdate(CPEView*, int hint, void*) override
    {
        if (hint != 0) LoadAllGraphs();
    }
    BOOL LoadGraphData(CPEGraph*) override
    {
        busyWhileLoading.push_back(wxIsBusy());
        return TRUE;
    }
    void OnChartClick(CPEGraph*) override { ++clicks; }

    BlueLook look;
    std::vector<bool> busyWhileLoading;
    int clicks = 0;
};

// A plain frame whose only child, the host, fills its client area.
struct Hosted {
    explicit Hosted(int graphs = 1)
    {
        auto owned = std::make_unique<RecordingView>();
        view = owned.get();
        for (int i = 0; i < graphs; ++i) view->Add();
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(420, 340));
        host = new ChartViewHost(frame, wxID_ANY, std::move(owned));
        frame->Show();
        frame->SetClientSize(400, 300);
        PumpUntilPainted();
    }
    ~Hosted()
    {
        frame->Destroy();
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
    }
    // The X server maps, sizes and exposes windows in its own time: runs the event loop until
    // done() holds, for at most a few hundred rounds.
    template <class Done>
    static void PumpUntil(Done done)
    {
        for (int i = 0; i < 400 && !done(); ++i) {
            Pump();
            if (!done()) wxMilliSleep(5);
        }
        Pump();
    }
    void PumpUntilPainted()
    {
        PumpUntil([this] { return AllPainted(); });
    }
    bool AllPainted() const
    {
        for (CPEGraph* g : view->m_graphs) {
            const ChartWindow* w = host->FindChartWindow(g);
            if (!w || w->PaintCount() == 0) return false;
        }
        return true;
    }
    ChartWindow* Window(int i) { return host->FindChartWindow(*std::next(view->m_graphs.begin(), i)); }
    void Mouse(ChartWindow* w, wxEventType type, int x, int y)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }

    RecordingView* view;
    wxFrame* frame;
    ChartViewHost* host;
};

// An image a window painted itself onto, read as 0x00BBGGRR like the chart's colours.
class PaintedImage {
public:
    PaintedImage(int width, int height) : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~PaintedImage() { cairo_surface_destroy(m_surface); }
    PaintedImage(const PaintedImage&) = delete;
    PaintedImage& operator=(const PaintedImage&) = delete;
    cairo_surface_t* Surface() const { return m_surface; }
    uint32_t Rgb(wxPoint p) const
    {
        cairo_surface_flush(m_surface);
        if (p.x < 0 || p.y < 0 || p.x >= cairo_image_surface_get_width(m_surface) ||
            p.y >= cairo_image_surface_get_height(m_surface))
            return 0xFF000000u;
        const unsigned char* row = cairo_image_surface_get_data(m_surface) + p.y * cairo_image_surface_get_stride(m_surface);
        uint32_t xrgb;
        std::memcpy(&xrgb, row + 4 * p.x, 4);
        return (xrgb >> 16 & 0xFF) | (xrgb & 0xFF00) | (xrgb & 0xFF) << 16;
    }

private:
    cairo_surface_t* m_surface;
};

// The toolkit's calls the test needs, looked up in the toolkit wx loaded (the tests build
// without its headers).
class Toolkit {
public:
    using Widget = void*;
    Toolkit()
        : m_display(Find<Widget (*)()>("gdk_display_get_default")), m_sync(Find<void (*)(Widget)>("gdk_display_sync")),
          m_pending(Find<int (*)()>("gtk_events_pending")), m_iterate(Find<int (*)(int)>("gtk_main_iteration_do")),
          m_toplevel(Find<Widget (*)(Widget)>("gtk_widget_get_toplevel")),
          m_checkResize(Find<void (*)(Widget)>("gtk_container_check_resize")),
          m_draw(Find<void (*)(Widget, cairo_t*)>("gtk_widget_draw"))
    {
    }
    bool Found() const { return m_display && m_sync && m_pending && m_iterate && m_toplevel && m_checkResize && m_draw; }
    // Once the X server has answered every request so far, handles the events it sent and
    // negotiates the sizes of the window's top level: what remains to show is laid out.
    void Settle(wxWindow* w) const
    {
        m_sync(m_display());
        while (m_pending())
            m_iterate(0);
        m_checkResize(m_toplevel(w->GetHandle()));
    }
    // Draws the window's widget, and so runs its paint handler, onto an image of its size.
    std::unique_ptr<PaintedImage> Paint(wxWindow* w) const
    {
        const wxSize size = w->GetSize();
        auto image = std::make_unique<PaintedImage>(size.x, size.y);
        cairo_t* cr = cairo_create(image->Surface());
        m_draw(w->GetHandle(), cr);
        cairo_destroy(cr);
        return image;
    }

private:
    template <class Fn>
    static Fn Find(const char* name)
    {
        return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
    }
    Widget (*m_display)();
    void (*m_sync)(Widget);
    int (*m_pending)();
    int (*m_iterate)(int);
    Widget (*m_toplevel)(Widget);
    void (*m_checkResize)(Widget);
    void (*m_draw)(Widget, cairo_t*);
};

// A point of the plot away from its edges where the chart drew the plot's own colour.
wxPoint PlotBackgroundPoint(HCHART h)
{
    const CanvasRect plot = ChartGetLayout(h)->plot;
    const CairoCanvas* image = ChartLastImage(h);
    for (int y = static_cast<int>(plot.y + plot.h / 4); image && y < plot.y + plot.h * 3 / 4; ++y)
        for (int x = static_cast<int>(plot.x + plot.w / 4); x < plot.x + plot.w * 3 / 4; ++x)
            if (image->PixelAt(x, y) == kPlotBlue) return {x, y};
    return {-1, -1};
}

}  // namespace

TEST(ChartViewHost, ShowsTheViewsGraphWithItsPlotOnScreen)
{
    Hosted f;
    CPEGraph* g = f.view->GetGraph();
    ChartWindow* window = f.Window(0);
    ASSERT_NE(window, nullptr);
    Toolkit gtk;
    ASSERT_TRUE(gtk.Found());
    gtk.Settle(window);
    EXPECT_TRUE(window->IsShownOnScreen());
    EXPECT_EQ(window->GetId(), 3000);  // the graph's control id
    EXPECT_EQ(window->GetRect(), wxRect(f.host->GetClientSize()));
    // What the window paints, drawn by the toolkit as it draws it on the screen, but onto an
    // image: no screen grab, so no wait for the X server to show it.
    const int paints = window->PaintCount();
    const std::unique_ptr<PaintedImage> painted = gtk.Paint(window);
    EXPECT_GT(window->PaintCount(), paints);
    const wxPoint inPlot = PlotBackgroundPoint(g->GetChart());
    ASSERT_GE(inPlot.x, 0);
    EXPECT_EQ(painted->Rgb(inPlot), kPlotBlue & 0xFFFFFFu);
    EXPECT_EQ(painted->Rgb({2, 2}), 0xFFFFFFu);  // the desk around the plot
}

TEST(ChartViewHost, ChartWindowsFollowTheViewsGridAndSize)
{
    Hosted f(2);
    CPEGraph* right = f.view->m_graphs.back();
    f.view->m_nColumns = 2;
    right->m_nGridColumn = 1;
    f.frame->SetClientSize(401, 301);
    Hosted::PumpUntil([&] { return f.Window(1)->GetRect() == wxRect(200, 0, 200, 301); });
    EXPECT_EQ(f.Window(0)->GetRect(), wxRect(0, 0, 200, 301));
    EXPECT_EQ(f.Window(1)->GetRect(), wxRect(200, 0, 200, 301));  // 401 × 1 / 2
    // Each chart was laid out and rendered again at its window's size.
    for (CPEGraph* g : f.view->m_graphs) {
        const CairoCanvas* image = ChartLastImage(g->GetChart());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 200);
        EXPECT_EQ(image->Height(), 301);
    }
    // Graphs the view no longer has lose their windows.
    f.view->OnDestroy();
    f.host->AttachGraphs();
    EXPECT_EQ(f.Window(0), nullptr);
    EXPECT_TRUE(f.host->GetChildren().empty());
}

TEST(ChartViewHost, TheChartsInputReachesTheView)
{
    Hosted f;
    ChartWindow* window = f.Window(0);
    const CanvasRect plot = ChartGetLayout(window->GetChart())->plot;
    const int x = static_cast<int>(plot.x + plot.w / 4), y = static_cast<int>(plot.y + plot.h / 4);
    f.Mouse(window, wxEVT_LEFT_DOWN, x, y);
    f.Mouse(window, wxEVT_LEFT_UP, x, y);
    EXPECT_EQ(f.view->clicks, 1);
    EXPECT_FALSE(f.view->IsZoomOutEnabled());
    f.Mouse(window, wxEVT_LEFT_DOWN, x, y);
    f.Mouse(window, wxEVT_MOTION, x + 60, y + 40);
    f.Mouse(window, wxEVT_LEFT_UP, x + 60, y + 40);
    EXPECT_TRUE(f.view->IsZoomOutEnabled());  // the zoom notification
    EXPECT_EQ(f.view->clicks, 1);
}

TEST(ChartViewHost, AWaitCursorShowsWhileTheViewReads)
{
    Hosted f;
    CPEGraph* g = f.view->GetGraph();
    g->BuildMenu();
    ChartChooseMenu(g->GetChart(), ChartGetMenu(g->GetChart()).front());  // "Refresh Window"
    EXPECT_EQ(f.view->busyWhileLoading, (std::vector<bool>{true}));
    EXPECT_FALSE(wxIsBusy());
}
