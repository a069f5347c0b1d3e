// The data windows' layout as the main window's size changes: at the usual size every chart's
// stacked-axis titles show whole (the chart engine's layout says whether one was cut), when
// small the main view keeps its share beside the panes, a toolbar longer than its row reaches
// its hidden tools through its overflow menu, and the toolkit complains of no size on the way.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"
#include "shell/wx/tests/ToolkitComplaints.h"

#include "charts/PEGraph.h"
#include "charts/wx/ChartViewHost.h"
#include "platform/chart/ChartEngine.h"
#include "platform/chart/wx/ChartWindow.h"
#include "shell/ChildFrame.h"
#include "shell/FrameLayout.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWorkspace.h"

#include <glib.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace childframe;

namespace {

using datafiles::DataFolder;

struct DataFile {
    const char* name;
    testsupport::Bytes bytes;
};

std::vector<DataFile> TheDataFiles()
{
    return {{"RUN.zmp", datafiles::ProfilerFile(20)}, {"WAVES.skq", datafiles::WaveAndProfileFile(3)}};
}

class DataLayoutGuiTest : public ShellGuiTest {
protected:
    // The main window at the size, its windows laid out.
    void Resize(int width, int height)
    {
        Frame()->SetSize(0, 0, width, height);
        PumpEvents();
    }
    // Opens the file alone (the documents open before are closed) with the main window at the
    // size; the data windows of its documents.
    std::vector<CChildFrameWx*> Open(const DataFile& file, int width, int height)
    {
        theApp.CloseDataDocuments();
        PumpEvents();
        Resize(width, height);
        theApp.m_fileFirstTime = doctest::CAt(0);
        theApp.m_fileLastTime = doctest::CAt(3 * 3600);
        EXPECT_TRUE(theApp.LoadDataFile(m_folder.Write(file.name, file.bytes)));
        PumpEvents();
        return Frames();
    }
    std::vector<CChildFrameWx*> Frames()
    {
        std::vector<CChildFrameWx*> frames;
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            for (wxView* v : d->GetViewsVector())
                if (auto* dv = dynamic_cast<CDataWxView*>(v); dv && dv->Frame()) frames.push_back(dv->Frame());
        return frames;
    }
    // The frame in front, its views showing their data.
    static void Show(CChildFrameWx* frame)
    {
        frame->Activate();
        frame->ActiveDocument()->UpdateAllViews(1);
        PumpEvents();
    }
    static std::vector<ChartViewHost*> Hosts(CChildFrameWx* frame)
    {
        std::vector<ChartViewHost*> hosts = {frame->MainHost()};
        for (int p = 0; p < 3; ++p)
            if (frame->PaneHost(p)) hosts.push_back(frame->PaneHost(p));
        return hosts;
    }
    static std::string NameOf(CChildFrameWx* frame, ChartViewHost* host)
    {
        return host == frame->MainHost() ? std::string("main view")
                                         : frame->Manager().GetPane(host).caption.ToStdString();
    }
    // The frame's client area less its docked toolbars' rows and columns.
    static wxSize RoomInsideToolbars(CChildFrameWx* frame)
    {
        wxSize room = frame->GetClientSize();
        std::set<std::tuple<int, int, int>> docks;
        for (size_t i = 0; i < Toolbars().size(); ++i) {
            const wxAuiPaneInfo& p = frame->Manager().GetPane(frame->Toolbar(i));
            if (!p.IsShown() || !p.IsDocked() || !docks.insert({p.dock_direction, p.dock_layer, p.dock_row}).second)
                continue;
            const int size = frame->Docks().DockSize(p.dock_direction, p.dock_layer, p.dock_row);
            (p.dock_direction == wxAUI_DOCK_TOP || p.dock_direction == wxAUI_DOCK_BOTTOM ? room.y : room.x) -= size;
        }
        return room;
    }

    DataFolder m_folder;
};

TEST_F(DataLayoutGuiTest, AtTheUsualSizeEveryChartShowsItsStackedAxisTitlesWhole)
{
    ASSERT_TRUE(Start());
    for (const DataFile& file : TheDataFiles()) {
        SCOPED_TRACE(file.name);
        const std::vector<CChildFrameWx*> frames = Open(file, 1280, 800);
        ASSERT_FALSE(frames.empty());
        for (CChildFrameWx* frame : frames) {
            Show(frame);
            int stacked = 0;
            for (ChartViewHost* host : Hosts(frame)) {
                SCOPED_TRACE(NameOf(frame, host));
                CPEGraph* g = host->GetView().GetGraph();
                ASSERT_NE(g, nullptr);
                // The chart as its window shows it: the layout at the window's size.
                ChartWindow* w = host->FindChartWindow(g);
                ASSERT_NE(w, nullptr);
                const ChartRect r = ChartGetWindowRect(g->m_hChart);
                EXPECT_EQ(wxSize(r.right - r.left, r.bottom - r.top), w->GetSize());
                ChartResetView(g->m_hChart);
                const ChartLayout* L = ChartGetLayout(g->m_hChart);
                ASSERT_TRUE(L && L->valid);
                EXPECT_FALSE(L->TitlesCut());
                for (size_t a = 0; a < L->axes.size(); ++a) {
                    EXPECT_FALSE(L->axes[a].leftTitle.cut) << "axis " << a;
                    EXPECT_FALSE(L->axes[a].rightTitle.cut) << "axis " << a;
                }
                if (L->axes.size() > 1) ++stacked;
            }
            // The time series and the energy spectrum stack their axes.
            EXPECT_GE(stacked, DocClassOf(frame->ActiveDocument()) == DOC_RAW_WAVE ? 2 : 1);
        }
    }
    ForgetModifications(m_shell->DocManager());
}

TEST_F(DataLayoutGuiTest, InASmallMainWindowTheMainViewKeepsItsShareBesideThePanes)
{
    ASSERT_TRUE(Start());
    for (const DataFile& file : TheDataFiles()) {
        SCOPED_TRACE(file.name);
        const std::vector<CChildFrameWx*> frames = Open(file, 1280, 800);
        ASSERT_FALSE(frames.empty());
        Resize(640, 480);
        for (CChildFrameWx* frame : frames) {
            Show(frame);
            const wxSize room = RoomInsideToolbars(frame);
            const wxSize main = frame->MainHost()->GetSize();
            SCOPED_TRACE(::testing::Message() << "room " << room.x << "x" << room.y << ", main view " << main.x << "x"
                                              << main.y);
            ASSERT_GT(room.x, 0);
            ASSERT_GT(room.y, 0);
            // Its window lies inside the pane's border.
            // Where the room is too narrow for both, the side panes keep their least width.
            const int sidePanes = frame->PaneHost(1) ? kSidePaneLeast : 0;
            EXPECT_GE(main.x, std::min(room.x * kMainViewShareAcross, room.x - sidePanes - 12.0) - 3); // 12: the sash and the borders
            EXPECT_GT(main.x, 0);
            EXPECT_GE(main.y, room.y * kMainViewShareDown - 3);
            // Every pane still shows, inside the frame.
            const wxRect client(wxPoint(0, 0), frame->GetClientSize());
            for (ChartViewHost* host : Hosts(frame)) {
                SCOPED_TRACE(NameOf(frame, host));
                EXPECT_TRUE(host->IsShownOnScreen());
                EXPECT_GT(host->GetSize().x, 0);
                EXPECT_GT(host->GetSize().y, 0);
                EXPECT_TRUE(client.Contains(host->GetRect())) << host->GetRect().x << "," << host->GetRect().y << " "
                                                              << host->GetRect().width << "x" << host->GetRect().height;
            }
        }
    }
    ForgetModifications(m_shell->DocManager());
}

// At 640 x 480 the data window's main view gets the room first: the main window's Properties
// pane and the data window's panes shrink to their least before the main view goes below its
// least useful size; at 1280 x 800, before and after, the Properties pane has its own width.
TEST_F(DataLayoutGuiTest, AtTheSmallestMainWindowThePanesShrinkBeforeTheMainView)
{
    ASSERT_TRUE(Start());
    wxWindow* properties = Frame()->Manager().GetPane("Properties").window;
    ASSERT_NE(properties, nullptr);
    for (const DataFile& file : TheDataFiles()) {
        SCOPED_TRACE(file.name);
        const std::vector<CChildFrameWx*> frames = Open(file, 1280, 800);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(properties->GetSize().x, Frame()->Manager().GetPane("Properties").best_size.x);
        Resize(640, 480);
        EXPECT_LE(properties->GetSize().x, Frame()->Manager().GetPane("Properties").min_size.x + 12);
        for (CChildFrameWx* frame : frames) {
            Show(frame);
            const wxSize main = frame->MainHost()->GetSize();
            SCOPED_TRACE(::testing::Message() << "main view " << main.x << "x" << main.y);
            // The borders of the pane round it.
            EXPECT_GE(main.x, kMainViewLeastAcross - 6);
            EXPECT_GE(main.y, kMainViewLeastDown - 6);
        }
        // Made large again, the Properties pane has its own width back.
        Resize(1280, 800);
        EXPECT_EQ(properties->GetSize().x, Frame()->Manager().GetPane("Properties").best_size.x);
    }
    ForgetModifications(m_shell->DocManager());
}

TEST_F(DataLayoutGuiTest, AToolbarLongerThanItsRowReachesItsHiddenToolsThroughTheOverflowMenu)
{
    ASSERT_TRUE(Start());
    const std::vector<CChildFrameWx*> frames = Open(TheDataFiles()[0], 1024, 460);
    ASSERT_EQ(frames.size(), 1u);
    CChildFrameWx* frame = frames[0];
    Show(frame);
    int overflowing = 0;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(Toolbars()[i].title);
        auto* bar = dynamic_cast<FittingToolBar*>(frame->Toolbar(i));
        ASSERT_NE(bar, nullptr);
        const wxSize size = bar->GetClientSize();
        const int length = bar->Vertical() ? size.y : size.x;
        if (bar->NaturalLength() <= length) {
            EXPECT_FALSE(bar->GetOverflowVisible());
            EXPECT_TRUE(bar->HiddenTools().empty());
            continue;
        }
        ++overflowing;
        EXPECT_TRUE(bar->GetOverflowVisible());
        // Every tool either shows inside the bar or is an item of the overflow menu, in order,
        // with the tool's text, check mark and enabled state.
        const std::vector<int> hidden = bar->HiddenTools();
        ASSERT_FALSE(hidden.empty());
        const std::unique_ptr<wxMenu> menu = bar->MakeOverflowMenu();
        ASSERT_EQ(menu->GetMenuItemCount(), hidden.size());
        size_t next = 0;
        for (size_t t = 0; t < bar->GetToolCount(); ++t) {
            const int id = bar->FindToolByIndex(static_cast<int>(t))->GetId();
            if (bar->GetToolFits(id)) {
                EXPECT_TRUE(wxRect(size).Contains(bar->GetToolRect(id))) << id;
                continue;
            }
            ASSERT_LT(next, hidden.size());
            EXPECT_EQ(hidden[next], id);
            const wxMenuItem* item = menu->FindItemByPosition(next++);
            EXPECT_EQ(item->GetId(), id);
            EXPECT_EQ(item->GetItemLabelText(), bar->GetToolLabel(id));
            EXPECT_TRUE(item->IsCheckable());
            EXPECT_EQ(item->IsChecked(), bar->GetToolToggled(id));
            EXPECT_EQ(item->IsEnabled(), bar->GetToolEnabled(id));
        }
        EXPECT_EQ(next, hidden.size());
    }
    EXPECT_EQ(overflowing, 2) << "the Current and Profile toolbars are longer than their columns at 1024 x 460";

    // A command chosen in the Current toolbar's menu reaches the time series (its axis comes):
    // the last tool, Analog, whose axis needs no depth cell.
    auto* current = dynamic_cast<FittingToolBar*>(frame->Toolbar(0));
    ASSERT_NE(current, nullptr);
    CPEGraph* ts = frame->PaneHost(0)->GetView().GetGraph();
    ASSERT_NE(ts, nullptr);
    const int axes = ts->GetAxisCount();
    const std::vector<int> hidden = current->HiddenTools();
    ASSERT_FALSE(hidden.empty());
    const int analog = hidden.back();
    ASSERT_EQ(current->GetToolLabel(analog), "Analog");
    ASSERT_TRUE(current->GetToolEnabled(analog));
    ASSERT_FALSE(current->GetToolToggled(analog));
    wxCommandEvent pick(wxEVT_MENU, analog);
    pick.SetEventObject(current);
    current->ProcessWindowEvent(pick);
    EXPECT_EQ(ts->GetAxisCount(), axes + 1);

    // With room for all, no tool is hidden and no overflow button shows.
    Resize(1280, 1024);
    for (size_t i = 0; i < 2; ++i) {
        auto* bar = dynamic_cast<FittingToolBar*>(frame->Toolbar(i));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->GetOverflowVisible()) << i;
        EXPECT_TRUE(bar->HiddenTools().empty()) << i;
    }
    ForgetModifications(m_shell->DocManager());
}

TEST_F(DataLayoutGuiTest, ResizingDownToASmallMainWindowDrawsNoToolkitComplaint)
{
    ASSERT_TRUE(Start());
    ToolkitComplaints complaints;
    for (const DataFile& file : TheDataFiles()) {
        for (CChildFrameWx* frame : Open(file, 1280, 800)) {
            Resize(1280, 800);
            Show(frame);
            for (int w = 1280, h = 800; w > 640; w -= 64, h = std::max(480, h - 40)) Resize(w, h);
            Resize(640, 480);
        }
    }
    EXPECT_TRUE(complaints.texts.empty()) << complaints.texts.size() << ", the first: " << complaints.texts.front();
    ForgetModifications(m_shell->DocManager());
}

} // namespace
