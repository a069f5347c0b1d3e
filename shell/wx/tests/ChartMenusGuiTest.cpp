// The charts' right-click menus in the program's data windows: a real click on every chart of
// the profile and wave windows shows its menu with the states of the chart and its view, the
// menu's commands reach the view (scaling dialogs, undo zoom, the library's export), the
// per-cell time-series types ask for a depth cell, and the views report through the program's
// notices.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"
#include "shell/wx/tests/ToolkitComplaints.h"

#include "charts/wx/tests/ModalScript.h"

#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/wx/ChartViewHost.h"
#include "charts/wx/CustomizeAxisDlgWx.h"
#include "charts/wx/DepthCellDlgWx.h"
#include "charts/wx/PEExportDlgWx.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartDialogs.h"
#include "platform/chart/wx/ChartWindow.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "shell/AppCommands.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWorkspace.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace childframe;
using namespace chartprop;

namespace {

using datafiles::DataFolder;

testsupport::Bytes ProfilerFile() { return datafiles::ProfilerFile(20); }
testsupport::Bytes WaveAndProfileFile() { return datafiles::WaveAndProfileFile(3); }

// A menu as it showed: the items after the toolkit asked their states.
struct ShownItem {
    std::string label;  // "|" a separator
    int id = 0;
    bool enabled = false, checkable = false, checked = false;
};
struct ShownMenu {
    ChartWindow* window = nullptr;
    std::vector<ShownItem> items;
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> l;
        for (const ShownItem& i : items) l.push_back(i.label);
        return l;
    }
    const ShownItem* Find(const std::string& label) const
    {
        for (const ShownItem& i : items)
            if (i.label == label) return &i;
        return nullptr;
    }
};

const std::vector<std::string> kOwnItems = {"Refresh Window", "|", "Fixed scaling", "Scaling...", "|",
                                            "Customization...", "Export Data...", "Print...", "|"};
std::vector<std::string> FullMenu()
{
    std::vector<std::string> m = kOwnItems;
    for (const char* s : {"Undo Zoom", "Grid", "Legend", "Copy Image", "Copy Text", "Export..."}) m.push_back(s);
    return m;
}
std::vector<std::string> ReducedMenu()
{
    std::vector<std::string> m = kOwnItems;
    for (const char* s : {"Undo Zoom", "Copy Image", "Copy Text", "Export..."}) m.push_back(s);
    return m;
}

void Click(wxWindow& d, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(d.FindWindow(id));
    d.FindWindow(id)->ProcessWindowEvent(event);
}

// Answers the library's export dialog of the window with a format to a file, and names the
// file.
class ExportAnswers final : public wxModalDialogHook {
public:
    ExportAnswers(ChartWindow& window, ExportChartDialog::Format format, const std::string& path)
        : m_window(&window), m_format(format)
    {
        Register();
        window.SetExportFileChooser([this, path](wxWindow*, const wxString&, const wxString& filter) {
            filters.push_back(filter.utf8_string());
            return std::optional<wxString>(wxString::FromUTF8(path));
        });
    }
    ~ExportAnswers() override
    {
        if (m_window) m_window->SetExportFileChooser({});
        Unregister();
    }
    ExportAnswers(const ExportAnswers&) = delete;
    ExportAnswers& operator=(const ExportAnswers&) = delete;
    int asked = 0;
    std::vector<std::string> filters;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* d = dynamic_cast<ExportChartDialog*>(dialog)) {
            ++asked;
            d->m_format->SetSelection(m_format);
            d->m_dest->SetSelection(0);
            return wxID_OK;
        }
        // Anything else (a failure's message) is answered too, and fails the test.
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    wxWeakRef<ChartWindow> m_window;
    ExportChartDialog::Format m_format;
};

class ChartMenusGuiTest : public ShellGuiTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    void TearDown() override
    {
        for (const wxWeakRef<ChartWindow>& w : m_recorded)
            if (w) w->SetMenuPresenter({});
        ForgetModifications(m_shell->DocManager());
    }

    // The window's menus are recorded as the toolkit would show them: it asks every item's
    // state through the window the menu pops up over.
    void RecordMenus(ChartWindow* w)
    {
        m_recorded.emplace_back(w);
        w->SetMenuPresenter([this](ChartWindow& window, wxMenu& menu, const wxPoint&) {
            menu.UpdateUI(window.GetEventHandler());
            ShownMenu shown;
            shown.window = &window;
            for (wxMenuItem* item : menu.GetMenuItems()) {
                if (item->IsSeparator()) {
                    shown.items.push_back({"|"});
                    continue;
                }
                shown.items.push_back({item->GetItemLabelText().utf8_string(), item->GetId(), item->IsEnabled(),
                                       item->IsCheckable(), item->IsCheckable() && item->IsChecked()});
            }
            m_shown = shown;
        });
    }

    // The frame of the document of the class; its views read their document.
    CChildFrameWx* FrameOf(DocClass docClass)
    {
        for (CDataWxDoc* d : DataDocs())
            if (DocClassOf(d->Data()) == docClass) return ShellGuiTest::FrameOf(d);
        return nullptr;
    }
    CChildFrameWx* OpenProfile()
    {
        if (!theApp.LoadDataFile(m_folder.Write("RUN.zmp", ProfilerFile()))) return nullptr;
        return Shown(FrameOf(DOC_PROFILE));
    }
    CChildFrameWx* OpenRawWave()
    {
        theApp.m_fileFirstTime = doctest::CAt(0);
        theApp.m_fileLastTime = doctest::CAt(3 * 3600);
        if (!theApp.LoadDataFile(m_folder.Write("WAVES.skq", WaveAndProfileFile()))) return nullptr;
        return Shown(FrameOf(DOC_RAW_WAVE));
    }
    // A wave profiler's file processed: its processed profile and wave windows. Its bursts are
    // ones the wave library processes, so the processed wave window has data to show.
    CChildFrameWx* OpenProcessedWave()
    {
        theApp.m_fileFirstTime = doctest::CAt(0);
        theApp.m_fileLastTime = doctest::CAt(7230);
        if (!theApp.LoadDataFile(m_folder.Write("SEA.skq", datafiles::SeaAndProfileFile())) || !StartProcessing(theApp))
            return nullptr;
        PumpEvents();
        return Shown(FrameOf(DOC_PROCESSED_WAVE));
    }
    // The data documents closed (the workspace holds one data file at a time).
    void CloseData()
    {
        ForgetModifications(m_shell->DocManager());
        theApp.CloseDataDocuments();
        PumpEvents();
    }
    CChildFrameWx* Shown(CChildFrameWx* frame)
    {
        if (!frame) return nullptr;
        frame->Activate();
        frame->ActiveDocument()->UpdateAllViews(1);
        PumpEvents();
        return frame;
    }

    // Window > New Window of the frame: the document's new window, shown.
    CChildFrameWx* NewWindowOf(CChildFrameWx* frame)
    {
        auto* doc = dynamic_cast<CDataWxDoc*>(frame->GetDocument());
        if (!doc || !frame->RouteCommand(ID_WINDOW_NEW)) return nullptr;
        PumpEvents();
        auto* view = dynamic_cast<CDataWxView*>(doc->GetViewsVector().back());
        return view ? Shown(view->Frame()) : nullptr;
    }

    // The frame's views, main view first, with their windows.
    static std::vector<ChartViewHost*> Hosts(CChildFrameWx* frame)
    {
        std::vector<ChartViewHost*> hosts{frame->MainHost()};
        for (int i = 0; i < 3; ++i)
            if (frame->PaneHost(i)) hosts.push_back(frame->PaneHost(i));
        return hosts;
    }
    static ChartWindow* WindowOf(ChartViewHost* host) { return host->FindChartWindow(host->GetView().GetGraph()); }
    static wxPoint PlotCentre(ChartWindow* w)
    {
        const ChartLayout* L = ChartGetLayout(w->GetChart());
        return {static_cast<int>(L->plot.x + L->plot.w / 2), static_cast<int>(L->plot.y + L->plot.h / 2)};
    }

    // A right click of the pointer at the window's point, as the user makes it; the menu it
    // showed, if any.
    std::optional<ShownMenu> RightClick(ChartWindow* w, const wxPoint& at)
    {
        RecordMenus(w);
        m_shown.reset();
        w->GetParent()->Raise();
        PumpEvents();
        wxUIActionSimulator sim;
        sim.MouseMove(w->ClientToScreen(at));
        PumpEvents();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        for (int i = 0; i < 2000 && !m_shown; ++i) {
            wxTheApp->Yield(true);
            if (!m_shown) wxMilliSleep(5);
        }
        return m_shown;
    }
    // The same menu through the chart's notifications without the pointer (the window need
    // not be on screen).
    ShownMenu MenuAt(ChartWindow* w, const wxPoint& at)
    {
        RecordMenus(w);
        m_shown.reset();
        ChartMouseDown(w->GetChart(), at.x, at.y, 3);
        EXPECT_TRUE(m_shown.has_value());
        return m_shown.value_or(ShownMenu{});
    }
    // Chooses the item as the menu's command event does.
    static void Choose(const ShownMenu& menu, const std::string& label)
    {
        const ShownItem* item = menu.Find(label);
        ASSERT_NE(item, nullptr) << label;
        wxCommandEvent e(wxEVT_MENU, item->id);
        e.SetEventObject(menu.window);
        menu.window->GetEventHandler()->ProcessEvent(e);
    }
    // A drag of the left button over the middle of the plot, as the window gets it.
    static void DragZoom(ChartWindow* w)
    {
        const ChartLayout* L = ChartGetLayout(w->GetChart());
        const int x0 = static_cast<int>(L->plot.x + L->plot.w * 0.3), x1 = static_cast<int>(L->plot.x + L->plot.w * 0.6);
        const int y0 = static_cast<int>(L->plot.y + L->plot.h * 0.3), y1 = static_cast<int>(L->plot.y + L->plot.h * 0.7);
        for (auto [type, x, y] : {std::tuple{wxEVT_LEFT_DOWN, x0, y0}, std::tuple{wxEVT_MOTION, x1, y1},
                                  std::tuple{wxEVT_LEFT_UP, x1, y1}}) {
            wxMouseEvent e(type);
            e.SetPosition(wxPoint(x, y));
            e.SetEventObject(w);
            w->GetEventHandler()->ProcessEvent(e);
        }
    }
    // The state the frame's handler gives a command of its toolbars and menus.
    static wxUpdateUIEvent FrameUpdate(CChildFrameWx* frame, int id)
    {
        wxUpdateUIEvent u(ToWxId(id));
        u.SetEventObject(frame);
        frame->ProcessWindowEvent(u);
        return u;
    }
    static void SendCommand(CChildFrameWx* frame, int id)
    {
        wxCommandEvent e(wxEVT_MENU, ToWxId(id));
        e.SetEventObject(frame);
        frame->ProcessWindowEvent(e);
    }

    DataFolder m_folder;
    std::optional<ShownMenu> m_shown;
    std::vector<wxWeakRef<ChartWindow>> m_recorded;
};

// What each chart of a window shows on a right click in its plot: the own items, then the
// library's, every one once; Undo Zoom only while zoomed; the Fixed scaling check as the chart
// holds it.
void ExpectFullMenu(const ShownMenu& menu, const std::string& where)
{
    EXPECT_EQ(menu.Labels(), FullMenu()) << where;
    for (const ShownItem& item : menu.items) {
        if (item.label == "|") continue;
        EXPECT_EQ(item.enabled, item.label != "Undo Zoom") << where << ": " << item.label;
    }
    const ShownItem* fixed = menu.Find("Fixed scaling");
    ASSERT_NE(fixed, nullptr) << where;
    EXPECT_TRUE(fixed->checkable) << where;
    int check = -1;
    ChartGetCell(menu.window->GetChart(), kMenuChecks, 2, 0, &check);
    EXPECT_EQ(fixed->checked, check == 1) << where;
}

TEST_F(ChartMenusGuiTest, ARightClickOnEveryChartOfTheDataWindowsShowsItsMenu)
{
    struct Window {
        const char* name;
        std::function<CChildFrameWx*()> open;
        size_t charts;
    };
    const Window windows[] = {{"profile", [this] { return OpenProfile(); }, 3},
                              {"raw wave", [this] { return OpenRawWave(); }, 4}};
    for (const Window& win : windows) {
        CloseData();
        CChildFrameWx* frame = win.open();
        ASSERT_NE(frame, nullptr) << win.name;
        const std::vector<ChartViewHost*> hosts = Hosts(frame);
        ASSERT_EQ(hosts.size(), win.charts) << win.name;
        for (size_t i = 0; i < hosts.size(); ++i) {
            const std::string where = std::string(win.name) + " chart " + std::to_string(i);
            ChartWindow* w = WindowOf(hosts[i]);
            ASSERT_NE(w, nullptr) << where;
            // The frames' command rules leave the views' windows alone.
            EXPECT_TRUE(w->IsEnabled()) << where;
            std::optional<ShownMenu> menu = RightClick(w, PlotCentre(w));
            ASSERT_TRUE(menu.has_value()) << where << ": no menu";
            EXPECT_EQ(menu->window, w) << where;
            ExpectFullMenu(*menu, where);
            // Outside the plot the reduced menu.
            const ShownMenu reduced = MenuAt(w, wxPoint(2, 2));
            EXPECT_EQ(reduced.Labels(), ReducedMenu()) << where;
        }
    }
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
}

TEST_F(ChartMenusGuiTest, TheProcessedWavePanesShowTheirMenus)
{
    CChildFrameWx* frame = OpenProcessedWave();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
    const std::vector<ChartViewHost*> hosts = Hosts(frame);
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_NE(dynamic_cast<CBurstTSProcView*>(&hosts[1]->GetView()), nullptr);
    for (size_t i = 1; i < hosts.size(); ++i) {
        ChartWindow* w = WindowOf(hosts[i]);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_TRUE(w->IsEnabled()) << i;
        ExpectFullMenu(MenuAt(w, PlotCentre(w)), "processed wave pane " + std::to_string(i));
    }
}

// Each view's Scaling... opens its dialog over the chart it scales, in a data window and in a
// second window of its document (Window > New Window), without a complaint of the toolkit.
// Under a window manager, which places and sizes the dialog itself, it used to open at the
// screen's top left corner with its buttons squeezed (the toolkit's warnings).
TEST_F(ChartMenusGuiTest, ScalingOpensTheDialogOfEachView)
{
    ToolkitComplaints complaints;
    CapturedStderr written;
    struct Expect {
        const char* name;
        bool timeAxis;
    };
    auto check = [this](CChildFrameWx* frame, std::vector<Expect> expected) {
        const std::vector<ChartViewHost*> hosts = Hosts(frame);
        ASSERT_EQ(hosts.size(), expected.size());
        for (size_t i = 0; i < hosts.size(); ++i) {
            CPEView& view = hosts[i]->GetView();
            ChartWindow* w = WindowOf(hosts[i]);
            ASSERT_NE(w, nullptr) << expected[i].name;
            Choose(MenuAt(w, PlotCentre(w)), "Scaling...");
            auto* dialog = dynamic_cast<CScalingDlgWx*>(view.m_pScalingDialog);
            ASSERT_NE(dialog, nullptr) << expected[i].name;
            EXPECT_TRUE(dialog->IsShown()) << expected[i].name;
            EXPECT_EQ(dialog->HasTimeAxis(), expected[i].timeAxis) << expected[i].name;
            // It opens over the chart it scales, at the menu's point.
            PumpEvents();
            const wxRect chart = w->GetScreenRect(), shown = dialog->GetScreenRect();
            EXPECT_TRUE(chart.Intersects(shown))
                << expected[i].name << ": chart at " << chart.x << "," << chart.y << " " << chart.width << "x"
                << chart.height << ", dialog at " << shown.x << "," << shown.y;
            // Cancel closes it and tells the view.
            Click(*dialog, wxID_CANCEL);
            PumpEvents();
            EXPECT_EQ(view.m_pScalingDialog, nullptr) << expected[i].name;
        }
    };
    // The window, then a second window of its document.
    auto checkBoth = [&](CChildFrameWx* frame, const std::vector<Expect>& expected) {
        ASSERT_NE(frame, nullptr);
        {
            SCOPED_TRACE("the first window");
            check(frame, expected);
        }
        CChildFrameWx* second = NewWindowOf(frame);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, frame);
        SCOPED_TRACE("the second window");
        check(second, expected);
    };
    checkBoth(OpenProfile(), {{"contour", true}, {"time series", true}, {"profile", false}});
    CloseData();
    checkBoth(OpenRawWave(),
              {{"wave header", true}, {"burst", true}, {"energy spectrum", false}, {"spectrum contour", false}});
    CloseData();
    checkBoth(OpenProcessedWave(), {{"processed contour", true}, {"wave parameters", true},
                                    {"energy spectrum", false}, {"spectrum contour", false}});
    EXPECT_TRUE(complaints.texts.empty()) << complaints.texts.size() << " complaints, the first: " << complaints.texts.front();
    const std::string text = written.Text();
    EXPECT_EQ(text.find("-WARNING **"), std::string::npos) << text;
    EXPECT_EQ(text.find("-CRITICAL **"), std::string::npos) << text;
}

TEST_F(ChartMenusGuiTest, FixedScalingFollowsTheMenuCheck)
{
    CChildFrameWx* wave = OpenRawWave();
    ASSERT_NE(wave, nullptr);
    ChartWindow* w = WindowOf(wave->PaneHost(1));  // the energy spectrum
    ASSERT_NE(w, nullptr);
    ShownMenu menu = MenuAt(w, PlotCentre(w));
    ASSERT_NE(menu.Find("Fixed scaling"), nullptr);
    EXPECT_FALSE(menu.Find("Fixed scaling")->checked);
    Choose(menu, "Fixed scaling");
    CPEGraph* g = wave->PaneHost(1)->GetView().GetGraph();
    EXPECT_EQ(g->m_nXType, 3);
    // The chart's next menu (and the open one's next update) shows the check.
    EXPECT_TRUE(MenuAt(w, PlotCentre(w)).Find("Fixed scaling")->checked);
}

TEST_F(ChartMenusGuiTest, UndoZoomAfterADragZoomRestoresTheFullRange)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    ChartWindow* w = WindowOf(frame->PaneHost(0));  // the time series
    ASSERT_NE(w, nullptr);
    CPEView& view = frame->PaneHost(0)->GetView();
    CPEGraph* g = view.GetGraph();
    double x0, x1, y0, y1;
    g->GetVisibleRange(x0, x1, y0, y1);
    const double fullMin = x0, fullMax = x1;
    ASSERT_LT(fullMin, fullMax);

    DragZoom(w);
    EXPECT_EQ(ChartGetInt(w->GetChart(), kZoomed), 1);
    EXPECT_TRUE(view.IsZoomOutEnabled());
    g->GetVisibleRange(x0, x1, y0, y1);
    EXPECT_GT(x0, fullMin);
    EXPECT_LT(x1, fullMax);
    ShownMenu menu = MenuAt(w, PlotCentre(w));
    ASSERT_NE(menu.Find("Undo Zoom"), nullptr);
    EXPECT_TRUE(menu.Find("Undo Zoom")->enabled);

    Choose(menu, "Undo Zoom");
    EXPECT_EQ(ChartGetInt(w->GetChart(), kZoomed), 0);
    // The chart's notice of the ended zoom reached the view as its Zoom Out.
    EXPECT_FALSE(view.IsZoomOutEnabled());
    g->GetVisibleRange(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, fullMin);
    EXPECT_DOUBLE_EQ(x1, fullMax);
    EXPECT_FALSE(MenuAt(w, PlotCentre(w)).Find("Undo Zoom")->enabled);
}

TEST_F(ChartMenusGuiTest, ZoomOutIsEnabledWhileTheViewItGoesToIsZoomed)
{
    CChildFrameWx* wave = OpenRawWave();
    ASSERT_NE(wave, nullptr);
    // The main view (the wave header) while no pane has the focus.
    wave->MainHost()->SetFocus();
    PumpEvents();
    ASSERT_EQ(wave->ActivePaneView(), nullptr);
    wxUpdateUIEvent u = FrameUpdate(wave, ID_VIEW_ZOOM_OUT);
    EXPECT_TRUE(u.GetSetEnabled());
    EXPECT_FALSE(u.GetEnabled());
    ChartWindow* w = WindowOf(wave->MainHost());
    ASSERT_NE(w, nullptr);
    DragZoom(w);
    EXPECT_TRUE(FrameUpdate(wave, ID_VIEW_ZOOM_OUT).GetEnabled());
    // Zoom Out itself ends the zoom and disables itself.
    SendCommand(wave, ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(ChartGetInt(w->GetChart(), kZoomed), 0);
    EXPECT_FALSE(FrameUpdate(wave, ID_VIEW_ZOOM_OUT).GetEnabled());
    // Escape on the chart ends a zoom the same way.
    DragZoom(w);
    EXPECT_TRUE(FrameUpdate(wave, ID_VIEW_ZOOM_OUT).GetEnabled());
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    w->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(FrameUpdate(wave, ID_VIEW_ZOOM_OUT).GetEnabled());
}

// The contour's zoom reads the document under the program's wait (its windows disabled): the
// chart has the keyboard focus again afterwards, so Escape, which goes to the window with the
// focus, undoes the zoom at once, without a click first.
TEST_F(ChartMenusGuiTest, EscapeStraightAfterADragZoomOnTheContourUndoesIt)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    ChartWindow* w = WindowOf(frame->MainHost());
    ASSERT_NE(w, nullptr);
    w->SetFocus();
    for (int i = 0; i < 50 && wxWindow::FindFocus() != w; ++i) PumpEvents();
    ASSERT_EQ(wxWindow::FindFocus(), w);
    CPEGraph* g = frame->MainHost()->GetView().GetGraph();
    double x0, x1, y0, y1;
    g->GetVisibleRange(x0, x1, y0, y1);
    const double fullMin = x0, fullMax = x1;
    DragZoom(w);
    PumpEvents();
    ASSERT_EQ(ChartGetInt(w->GetChart(), kZoomed), 1);
    g->GetVisibleRange(x0, x1, y0, y1);
    EXPECT_GT(x0, fullMin);
    wxWindow* focus = wxWindow::FindFocus();
    EXPECT_EQ(focus, w);
    ASSERT_NE(focus, nullptr);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(key);
    PumpEvents();
    EXPECT_EQ(ChartGetInt(w->GetChart(), kZoomed), 0);
    g->GetVisibleRange(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, fullMin);
    EXPECT_DOUBLE_EQ(x1, fullMax);
}

TEST_F(ChartMenusGuiTest, TheLibrarysExportWritesAnImageAndAText)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    ChartWindow* w = WindowOf(frame->PaneHost(0));
    ASSERT_NE(w, nullptr);
    const std::filesystem::path png = m_folder.dir / "series.png", text = m_folder.dir / "series.txt";
    {
        ExportAnswers answers(*w, ExportChartDialog::kPng, png.string());
        Choose(MenuAt(w, PlotCentre(w)), "Export...");
        EXPECT_EQ(answers.asked, 1);
        EXPECT_EQ(answers.filters, std::vector<std::string>{"PNG images (*.png)|*.png"});
    }
    {
        ExportAnswers answers(*w, ExportChartDialog::kText, text.string());
        Choose(MenuAt(w, PlotCentre(w)), "Export...");
        EXPECT_EQ(answers.asked, 1);
        EXPECT_EQ(answers.filters, std::vector<std::string>{"Text files (*.txt)|*.txt"});
    }
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string image = read(png);
    ASSERT_GE(image.size(), 8u);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The text holds the time series' subsets by their labels.
    const std::string data = read(text);
    EXPECT_NE(data.find("Pressure"), std::string::npos) << data.substr(0, 200);
    EXPECT_NE(data.find("\r\n"), std::string::npos);
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
}

TEST_F(ChartMenusGuiTest, ThePerCellTypesAskTheDepthCellAndCancelAddsNone)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    auto* ts = dynamic_cast<CContTSView*>(&frame->PaneHost(0)->GetView());
    ASSERT_NE(ts, nullptr);
    CPEGraph* g = ts->GetGraph();
    const std::pair<int, int> commands[] = {
        {CContTSView::ID_TS_SPEED_DIRECTION, 0}, {CContTSView::ID_TS_ENU_VELOCITY, 1},
        {CContTSView::ID_TS_XYZ_VELOCITY, 2},    {CContTSView::ID_TS_BEAM_VELOCITY, 3},
        {CContTSView::ID_TS_AMP_ALL, 5},         {CContTSView::ID_TS_SNR_ALL, 4},
    };
    for (auto [id, type] : commands) {
        const int axes = g->GetAxisCount();
        // Cancel: nothing added.
        {
            bool asked = false;
            ModalScript<CDepthCellDlgWx> script({[&](CDepthCellDlgWx& d) {
                asked = d.GetTitle() == CDepthCellDlg::kCaption;
                Click(d, wxID_CANCEL);
            }});
            SendCommand(frame, id);
            EXPECT_TRUE(asked) << id;
        }
        EXPECT_EQ(g->GetAxisCount(), axes) << id;
        EXPECT_FALSE(FrameUpdate(frame, id).GetChecked()) << id;
        // Cell 7 (index 6) of the 20.
        {
            ModalScript<CDepthCellDlgWx> script({[](CDepthCellDlgWx& d) {
                dynamic_cast<wxTextCtrl*>(d.FindWindow(CDepthCellDlg::IDC_CELL))->SetValue("7");
                Click(d, wxID_OK);
            }});
            SendCommand(frame, id);
            EXPECT_EQ(script.Steps(), 1u) << id;
        }
        EXPECT_EQ(g->GetAxisCount(), axes + 1) << id;
        EXPECT_NE(g->FindAxis(type, 6), -1) << id;
        EXPECT_TRUE(FrameUpdate(frame, id).GetChecked()) << id;
    }
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
}

TEST_F(ChartMenusGuiTest, TheSeventeenthAxisIsRefusedWithTheMessage)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    auto* ts = dynamic_cast<CContTSView*>(&frame->PaneHost(0)->GetView());
    ASSERT_NE(ts, nullptr);
    CPEGraph* g = ts->GetGraph();
    // A cell marked on the contour view lets the per-cell types in.
    CPEGraph* contour = frame->MainView()->GetGraph();
    ASSERT_NE(contour, nullptr);
    contour->m_cellMarks.Add("Cell 3", 1.0, 2, 0, 16);
    int id = CContTSView::ID_TS_SPEED;
    while (g->GetAxisCount() < CPEGraph::kMaxAxes && id <= CContTSView::ID_TS_CORR_AVERAGE) SendCommand(frame, id++);
    ASSERT_EQ(g->GetAxisCount(), CPEGraph::kMaxAxes);
    EXPECT_TRUE(m_notices.texts.empty());
    SendCommand(frame, CContTSView::ID_TS_STATUS);
    EXPECT_EQ(g->GetAxisCount(), CPEGraph::kMaxAxes);
    EXPECT_EQ(m_notices.texts, (std::vector<std::string>{"The maximum number of stacked axes is 16.\rPlease remove "
                                                         "one or more axis\ror open a new window."}));
}

TEST_F(ChartMenusGuiTest, AFailedContourExportToAFileIsReported)
{
    CChildFrameWx* frame = OpenProfile();
    ASSERT_NE(frame, nullptr);
    ChartWindow* w = WindowOf(frame->MainHost());
    ASSERT_NE(w, nullptr);
    const std::string path = (m_folder.dir / "missing" / "contour.txt").string();
    ModalScript<CPEExportDlgWx> script({[&](CPEExportDlgWx& d) {
        for (int id : {peexport::IDC_TEXT, peexport::IDC_FILE}) {
            auto* b = dynamic_cast<wxRadioButton*>(d.FindWindow(id));
            ASSERT_NE(b, nullptr) << id;
            b->SetValue(true);
            wxCommandEvent e(wxEVT_RADIOBUTTON, id);
            e.SetEventObject(b);
            e.SetInt(1);
            b->ProcessWindowEvent(e);
        }
        dynamic_cast<wxTextCtrl*>(d.FindWindow(peexport::IDC_PATH))->SetValue(wxString::FromUTF8(path));
        Click(d, wxID_OK);
    }});
    Choose(MenuAt(w, PlotCentre(w)), "Export Data...");
    EXPECT_EQ(script.Steps(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(m_notices.texts.size(), 1u);
    EXPECT_NE(m_notices.texts[0].find(path), std::string::npos) << m_notices.texts[0];
}

// The window as the screen shows it (its client area blitted to an image).
wxImage ScreenImage(ChartWindow* w, const wxSize& size)
{
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        wxClientDC client(w);
        dc.Blit(0, 0, size.x, size.y, &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// The pixels where the screen's image of the window is not the chart as it is now (drawn
// afresh at the window's size).
int PixelsOffTheChart(ChartWindow* w, const wxImage& shown)
{
    std::unique_ptr<CairoCanvas> now = CairoCanvas::CreateImage(shown.GetWidth(), shown.GetHeight());
    if (!now || !ChartRenderTo(w->GetChart(), *now, 1.0)) return -1;
    int off = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            const uint32_t c = now->PixelAt(x, y);  // 0xAABBGGRR
            const int d = std::max({std::abs(shown.GetRed(x, y) - static_cast<int>(c & 0xFF)),
                                    std::abs(shown.GetGreen(x, y) - static_cast<int>(c >> 8 & 0xFF)),
                                    std::abs(shown.GetBlue(x, y) - static_cast<int>(c >> 16 & 0xFF))});
            if (d > 2) ++off;
        }
    return off;
}

int PixelsBetween(const wxImage& a, const wxImage& b)
{
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++n;
    return n;
}

// What the screen shows of the window once it shows the chart as it is, or after a second of
// events when it does not; the pixels still off the chart.
std::pair<wxImage, int> ShownChart(ChartWindow* w)
{
    const ChartRect r = ChartGetWindowRect(w->GetChart());
    const wxSize client = w->GetClientSize();
    const wxSize size(std::min(client.x, r.right - r.left), std::min(client.y, r.bottom - r.top));
    wxImage shown = ScreenImage(w, size);
    int off = PixelsOffTheChart(w, shown);
    for (int attempt = 0; attempt < 100 && off != 0; ++attempt) {
        wxMilliSleep(10);
        PumpEvents();
        shown = ScreenImage(w, size);
        off = PixelsOffTheChart(w, shown);
    }
    return {shown, off};
}

// A drag zoom and Escape on every chart of the data windows show on the screen at once, with
// no other event to repaint the window: the zoomed picture after the release, the whole one
// again after Escape.
TEST_F(ChartMenusGuiTest, ADragZoomAndEscapeAreDrawnAtOnceOnEveryChart)
{
    struct Window {
        const char* name;
        std::function<CChildFrameWx*()> open;
    };
    const Window windows[] = {{"profile", [this] { return OpenProfile(); }},
                              {"raw wave", [this] { return OpenRawWave(); }},
                              {"processed wave", [this] { return OpenProcessedWave(); }}};
    for (const Window& win : windows) {
        CloseData();
        CChildFrameWx* frame = win.open();
        ASSERT_NE(frame, nullptr) << win.name;
        frame->Raise();
        const std::vector<ChartViewHost*> hosts = Hosts(frame);
        ASSERT_GE(hosts.size(), 3u) << win.name;
        for (size_t i = 0; i < hosts.size(); ++i) {
            const std::string where = std::string(win.name) + " chart " + std::to_string(i);
            ChartWindow* w = WindowOf(hosts[i]);
            ASSERT_NE(w, nullptr) << where;
            const auto [whole, offBefore] = ShownChart(w);
            ASSERT_EQ(offBefore, 0) << where << ": the screen does not show the chart to begin with";
            DragZoom(w);
            ASSERT_EQ(ChartGetInt(w->GetChart(), kZoomed), 1) << where;
            const auto [zoomed, offZoomed] = ShownChart(w);
            EXPECT_EQ(offZoomed, 0) << where << ": the zoom is not drawn";
            EXPECT_GT(PixelsBetween(whole, zoomed), 0) << where << ": the zoom changed nothing on the screen";
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(w);
            w->GetEventHandler()->ProcessEvent(key);
            ASSERT_EQ(ChartGetInt(w->GetChart(), kZoomed), 0) << where;
            const auto [undone, offUndone] = ShownChart(w);
            EXPECT_EQ(offUndone, 0) << where << ": the undo is not drawn";
            EXPECT_GT(PixelsBetween(zoomed, undone), 0) << where << ": the undo changed nothing on the screen";
        }
    }
}

// Every chart's Export Data... opens its dialog (the contour's own, the others the library's),
// and each export format chosen in it lays it out again, without a complaint of the toolkit,
// the first opening as the later ones.
TEST_F(ChartMenusGuiTest, ExportDataOpensItsDialogWithoutAToolkitComplaint)
{
    ToolkitComplaints complaints;
    CapturedStderr written;
    const std::function<CChildFrameWx*()> windows[] = {[this] { return OpenProfile(); },
                                                       [this] { return OpenRawWave(); },
                                                       [this] { return OpenProcessedWave(); }};
    // A step for each format, the toolkit laying the dialog out between them, then Cancel.
    auto contourSteps = [](int& opened) {
        std::vector<std::function<void(CPEExportDlgWx&)>> steps{[&opened](CPEExportDlgWx&) { ++opened; }};
        for (int id : {peexport::IDC_TEXT, peexport::IDC_PNG, peexport::IDC_BMP, peexport::IDC_TEXT})
            steps.push_back([id](CPEExportDlgWx& d) {
                auto* b = dynamic_cast<wxRadioButton*>(d.FindWindow(id));
                if (!b || !b->IsEnabled()) return;
                b->SetValue(true);
                wxCommandEvent e(wxEVT_RADIOBUTTON, id);
                e.SetEventObject(b);
                e.SetInt(1);
                b->ProcessWindowEvent(e);
            });
        steps.push_back([](CPEExportDlgWx& d) { d.EndModal(wxID_CANCEL); });
        return steps;
    };
    auto librarySteps = [](int& opened) {
        std::vector<std::function<void(ExportChartDialog&)>> steps{[&opened](ExportChartDialog&) { ++opened; }};
        for (int format : {ExportChartDialog::kText, ExportChartDialog::kSvg, ExportChartDialog::kPng})
            steps.push_back([format](ExportChartDialog& d) {
                d.m_format->SetSelection(format);
                wxCommandEvent e(wxEVT_RADIOBOX, d.m_format->GetId());
                e.SetEventObject(d.m_format);
                e.SetInt(format);
                d.m_format->ProcessWindowEvent(e);
            });
        steps.push_back([](ExportChartDialog& d) { d.EndModal(wxID_CANCEL); });
        return steps;
    };
    int contours = 0, others = 0;
    for (const auto& open : windows) {
        CloseData();
        CChildFrameWx* frame = open();
        ASSERT_NE(frame, nullptr);
        for (ChartViewHost* host : Hosts(frame)) {
            ChartWindow* w = WindowOf(host);
            ASSERT_NE(w, nullptr);
            for (int round = 0; round < 2; ++round) {
                const auto contour = contourSteps(contours);
                const auto library = librarySteps(others);
                ModalScript<CPEExportDlgWx> contourScript(contour);
                ModalScript<ExportChartDialog> libraryScript(library);
                Choose(MenuAt(w, PlotCentre(w)), "Export Data...");
                EXPECT_TRUE(contourScript.Steps() == contour.size() || libraryScript.Steps() == library.size());
            }
        }
    }
    // The two contours and the other charts, twice each.
    EXPECT_EQ(contours, 4);
    EXPECT_GE(others, 18);
    EXPECT_TRUE(complaints.texts.empty()) << complaints.texts.size() << " complaints, the first: " << complaints.texts.front();
    const std::string text = written.Text();
    EXPECT_EQ(text.find("-WARNING **"), std::string::npos) << text;
    EXPECT_EQ(text.find("-CRITICAL **"), std::string::npos) << text;
}

} // namespace
