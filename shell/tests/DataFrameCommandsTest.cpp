// A data window's command table without a display: one entry per command of the data toolbar,
// the document and the panes' ranges; the frame's rules in the states that matter; the
// document's commands passed on without a document; the views asked before the table.
#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/PEView.h"
#include "charts/ProfileView.h"
#include "charts/tests/NotingView.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "shell/DataFrameCommands.h"
#include "shell/tests/CommandTableChecks.h"
#include "shell/tests/ShellFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace childframe;

// A view whose table has an entry for each command the tests offer it: it takes those it is told
// to and answers for them, keeping what it was offered.
class ScriptedView final : public CPEView {
public:
    std::set<int> takes;
    std::vector<int> offered;

protected:
    void AddCommands(CCommandTable& table) override
    {
        CPEView::AddCommands(table);
        for (const int id : {static_cast<int>(ID_DATA_NEXT), PaneCommandRanges().front().firstId,
                             static_cast<int>(ID_VIEW_ZOOM_OUT)})
            table.Set(id, [this, id] {
                offered.push_back(id);
                return takes.count(id) != 0;
            }, [this, id]() -> std::optional<CommandUpdate> {
                if (!takes.count(id))
                    return std::nullopt;
                return CCommandTable::Checked(true, true);
            });
    }
};

class FakeContent final : public IChildFrameContent, public IPlayTimer {
public:
    CMyDocument* ActiveDocument() override { return doc; }
    CPEView* MainView() override { return main; }
    CPEView* Pane(PaneView pane) override { return pane == PANE_CONT_TS ? contTs : nullptr; }
    CPEView* ActivePane() override { return active; }
    void PostToMainView(int message, int, long index) override { posted.push_back({message, index}); }
    void PostToFrame(int message, int, long index) override { posted.push_back({message, index}); }
    bool IsAveragedFileSet() override { return averaged; }
    void Start(int ms) override { timer.push_back(ms); }
    void Stop() override { timer.push_back(0); }

    CMyDocument* doc = nullptr;
    CPEView* main = nullptr;
    CPEView* contTs = nullptr;
    CPEView* active = nullptr;
    bool averaged = false;
    std::vector<std::pair<int, long>> posted;
    std::vector<int> timer; // the periods started, 0 for a stop
};

class FakeDataHost final : public IDataFrameCommandHost {
public:
    void CustomizeWindow() override { log.push_back("customize"); }
    void ShowSettingsSheet(CProcSettingsPsh&) override { log.push_back("sheet"); }
    void OpenNewWindow() override { log.push_back("new window"); }
    void RunBusy(const std::function<void()>& work) override
    {
        log.push_back("busy");
        work();
    }
    std::vector<std::string> log;
};

struct DataFrameCommandsTest : ::testing::Test, AppOnFakeFrame {
    DataFrameCommandsTest() : rules(content, content), table(DataFrameCommands(rules, content, host, app, DOC_PROFILE)) {}
    FakeContent content;
    FakeDataHost host;
    CChildFrame rules;
    CCommandTable table;
    CContTSDoc profile;
    ScriptedView mainView;
};

std::vector<int> DataFrameCommandIds()
{
    std::vector<int> ids;
    for (int id : DataToolbarIds())
        if (id != 0)
            ids.push_back(id);
    for (int id : {ID_PROCESSING_SETTINGS, ID_PROCESSING_START, ID_PROCESSING_PREVIEW, ID_VIEW_SETTINGS, ID_WINDOW_NEW,
                   ID_VIEW_SHOW_DATA_GAPS, ID_CUSTOMIZE})
        ids.push_back(id);
    for (const PaneRange& r : PaneCommandRanges())
        for (int id = r.firstId; id <= r.lastId; ++id)
            ids.push_back(id);
    return ids;
}

TEST_F(DataFrameCommandsTest, EveryCommandOfTheDataToolbarTheDocumentAndThePanesHasExactlyOneEntry)
{
    ExpectOneEntryForEach(table, DataFrameCommandIds());
}

TEST_F(DataFrameCommandsTest, NavigationAndPlaybackNeedADocumentWithItsMainView)
{
    const int navigation[] = {ID_DATA_FIRST, ID_DATA_PREVIOUS, ID_DATA_NEXT, ID_DATA_LAST, ID_DATA_PLAY,
                              ID_DATA_PAUSE, ID_DATA_STOP, ID_DATA_SELECT_PROFILE, ID_DATA_SELECT_TIMESERIES};
    struct Case {
        const char* what;
        bool document;
        bool mainView;
        bool enabled;
    };
    for (const Case& c : {Case{"nothing", false, false, false}, Case{"no main view", true, false, false},
                          Case{"no document", false, true, false}, Case{"a profile", true, true, true}}) {
        content.doc = c.document ? &profile : nullptr;
        content.main = c.mainView ? &mainView : nullptr;
        for (int id : navigation)
            EXPECT_EQ(table.Update(id).enabled, c.enabled) << c.what << ", " << id;
    }
    // Stopped at first; each state checks its own button. (Without a document: an empty
    // series has no first record to stop at.)
    content.doc = nullptr;
    struct Step {
        int command;
        int checked;
        std::vector<int> timer;
    };
    const Step steps[] = {
        {0, ID_DATA_STOP, {}},
        {ID_DATA_PLAY, ID_DATA_PLAY, {}}, // nothing to play: no timer
        {ID_DATA_PAUSE, ID_DATA_PAUSE, {0}},
        {ID_DATA_STOP, ID_DATA_STOP, {0}},
    };
    for (const Step& s : steps) {
        content.timer.clear();
        if (s.command) {
            EXPECT_TRUE(table.Run(s.command));
        }
        EXPECT_EQ(content.timer, s.timer) << s.command;
        for (int id : {ID_DATA_PLAY, ID_DATA_PAUSE, ID_DATA_STOP})
            EXPECT_EQ(table.Update(id).checked, id == s.checked) << s.command << ", " << id;
    }
    for (int id : {ID_DATA_FIRST, ID_DATA_PREVIOUS, ID_DATA_NEXT, ID_DATA_LAST})
        EXPECT_TRUE(table.Run(id)) << id;
    EXPECT_TRUE(content.posted.empty());
}

// A document without records or bursts (a file of the configuration alone): every move is at
// or past its end, and the stop that follows goes back to the first, which is past the end too;
// the window stays stopped at no record instead of stopping again and again.
TEST_F(DataFrameCommandsTest, MovesInADocumentWithoutRecordsStopOnce)
{
    CBurstTSDoc bursts;
    for (CMyDocument* doc : {static_cast<CMyDocument*>(&profile), static_cast<CMyDocument*>(&bursts)}) {
        content.doc = doc;
        content.main = &mainView;
        for (int id : {ID_DATA_FIRST, ID_DATA_PREVIOUS, ID_DATA_NEXT, ID_DATA_LAST, ID_DATA_PLAY, ID_DATA_STOP}) {
            content.timer.clear();
            EXPECT_TRUE(table.Run(id)) << id;
            if (id == ID_DATA_PLAY)
                rules.OnTimer(); // playback's first step
            EXPECT_EQ(rules.GetPlayState(), PLAY_STOPPED) << id;
            EXPECT_FALSE(rules.IsTimerRunning()) << id;
            EXPECT_LE(content.timer.size(), 3u) << id;
        }
    }
    EXPECT_EQ(profile.GetCurrentIndex(), -1);
}

TEST_F(DataFrameCommandsTest, SelectionModesToggleAndMarksRawPingsAndPanesSayWhenTheyAreThere)
{
    content.doc = &profile;
    content.main = &mainView;
    for (int id : {ID_DATA_SELECT_PROFILE, ID_DATA_SELECT_TIMESERIES}) {
        const int other = id == ID_DATA_SELECT_PROFILE ? ID_DATA_SELECT_TIMESERIES : ID_DATA_SELECT_PROFILE;
        EXPECT_TRUE(table.Run(id));
        EXPECT_TRUE(table.Update(id).checked) << id;
        EXPECT_FALSE(table.Update(other).checked) << id;
        EXPECT_TRUE(table.Run(id));
        EXPECT_FALSE(table.Update(id).checked) << id;
    }
    // The main view has no graph: nothing to clear.
    EXPECT_FALSE(table.Update(ID_DATA_CLEAR_PROFILE_GRAPHS).enabled);
    EXPECT_FALSE(table.Update(ID_DATA_CLEAR_TIMESERIES_GRAPHS).enabled);
    // A profile window never switches raw pings on; an averaged set has none.
    EXPECT_TRUE(table.Update(ID_DATA_SHOW_RAW_PINGS).enabled);
    EXPECT_TRUE(table.Run(ID_DATA_SHOW_RAW_PINGS));
    EXPECT_FALSE(table.Update(ID_DATA_SHOW_RAW_PINGS).checked);
    content.averaged = true;
    EXPECT_FALSE(table.Update(ID_DATA_SHOW_RAW_PINGS).enabled);
    // A pane's command is there while its pane is; the pane itself runs it.
    const int paneCommand = PaneCommandRanges().front().firstId;
    EXPECT_FALSE(table.Update(paneCommand).enabled);
    ScriptedView pane;
    content.contTs = &pane;
    EXPECT_TRUE(table.Update(paneCommand).enabled);
    EXPECT_FALSE(table.Run(paneCommand));
}

TEST_F(DataFrameCommandsTest, TheDocumentsCommandsRunForADocumentAndGoOnWithoutOne)
{
    struct Case {
        int id;
        std::vector<std::string> calls; // with a document
    };
    const Case cases[] = {
        {ID_PROCESSING_SETTINGS, {}},   // no sheet lent: nothing shows
        {ID_VIEW_SETTINGS, {}},
        {ID_PROCESSING_START, {}},      // no workspace: no run
        {ID_PROCESSING_PREVIEW, {}},
        {ID_WINDOW_NEW, {"new window"}},
        {ID_VIEW_SHOW_DATA_GAPS, {"busy"}},
    };
    for (const Case& c : cases) {
        content.doc = nullptr;
        host.log.clear();
        EXPECT_FALSE(table.Run(c.id)) << c.id << " without a document goes on to the main frame";
        EXPECT_FALSE(table.Find(c.id).has_value()) << c.id;
        EXPECT_TRUE(host.log.empty()) << c.id;
        content.doc = &profile;
        EXPECT_TRUE(table.Run(c.id)) << c.id;
        EXPECT_EQ(host.log, c.calls) << c.id;
    }
    // The window's customise sheet whatever it shows; its rule and that of the settings are
    // the main frame's.
    content.doc = nullptr;
    host.log.clear();
    EXPECT_TRUE(table.Run(ID_CUSTOMIZE));
    EXPECT_EQ(host.log, std::vector<std::string>{"customize"});
    content.doc = &profile;
    for (int id : {ID_CUSTOMIZE, ID_PROCESSING_SETTINGS})
        EXPECT_FALSE(table.Find(id).has_value()) << id;

    // The rules with a document: processing waits for a set that is not averaged, the gaps'
    // check is the profile's.
    EXPECT_TRUE(table.Update(ID_PROCESSING_START).enabled);
    EXPECT_TRUE(table.Update(ID_PROCESSING_PREVIEW).enabled);
    EXPECT_TRUE(table.Update(ID_VIEW_SETTINGS).enabled);
    EXPECT_TRUE(table.Update(ID_WINDOW_NEW).enabled);
    const bool gaps = profile.IsShowDataGapsChecked();
    EXPECT_TRUE(table.Update(ID_VIEW_SHOW_DATA_GAPS).enabled);
    EXPECT_EQ(table.Update(ID_VIEW_SHOW_DATA_GAPS).checked, gaps);
    EXPECT_TRUE(table.Run(ID_VIEW_SHOW_DATA_GAPS));
    EXPECT_EQ(table.Update(ID_VIEW_SHOW_DATA_GAPS).checked, !gaps);
    content.averaged = true;
    EXPECT_FALSE(table.Update(ID_PROCESSING_START).enabled);
    EXPECT_TRUE(table.Update(ID_PROCESSING_PREVIEW).enabled);
    // A wave has no gaps' check.
    CBurstTSDoc wave;
    content.doc = &wave;
    EXPECT_FALSE(table.Update(ID_VIEW_SHOW_DATA_GAPS).enabled);
    EXPECT_FALSE(table.Update(ID_VIEW_SHOW_DATA_GAPS).checked);
}

TEST_F(DataFrameCommandsTest, TheViewsAreAskedBeforeTheTable)
{
    content.doc = &profile;
    content.main = &mainView;
    // The main view takes Next: the frame's rules do not move.
    mainView.takes = {ID_DATA_NEXT};
    EXPECT_TRUE(RouteCommand(content, table, ID_DATA_NEXT));
    EXPECT_TRUE(content.posted.empty());
    EXPECT_TRUE(RouteUpdate(content, table, ID_DATA_NEXT)->checked);
    // A pane's command goes to its pane first, then to the main view.
    ScriptedView pane;
    content.contTs = &pane;
    const int paneCommand = PaneCommandRanges().front().firstId;
    pane.takes = {paneCommand};
    EXPECT_TRUE(RouteCommand(content, table, paneCommand));
    EXPECT_EQ(pane.offered, std::vector<int>{paneCommand});
    EXPECT_TRUE(std::find(mainView.offered.begin(), mainView.offered.end(), paneCommand) == mainView.offered.end());
    pane.takes.clear();
    EXPECT_FALSE(RouteCommand(content, table, paneCommand));
    EXPECT_EQ(mainView.offered.back(), paneCommand);
    EXPECT_TRUE(RouteUpdate(content, table, paneCommand)->enabled) << "the table: the pane is there";
    // Zoom Out goes to the pane with the focus alone.
    content.active = &pane;
    mainView.offered.clear();
    EXPECT_FALSE(RouteCommand(content, table, CPEView::ID_VIEW_ZOOM_OUT));
    EXPECT_EQ(pane.offered.back(), CPEView::ID_VIEW_ZOOM_OUT);
    EXPECT_TRUE(mainView.offered.empty());
    // What neither the views nor the table take is the main frame's.
    EXPECT_FALSE(RouteCommand(content, table, ID_FILE_NEW));
    EXPECT_FALSE(RouteUpdate(content, table, ID_FILE_NEW).has_value());
}

// File > Print... and Ctrl+P print the chart view the user works in, the pane with the focus or
// else the main view, and are there while that view has a graph; a window whose views do not
// answer leaves them to the main frame's rule (greyed).
TEST_F(DataFrameCommandsTest, PrintGoesToTheActiveChartViewAndIsThereWhileItHasAGraph)
{
    // A chart view whose print commands also note that they were offered.
    struct PrintingView final : CPEView {
        void AddCommands(CCommandTable& table) override
        {
            CPEView::AddCommands(table);
            for (const CCommandTable::Entry& e : std::vector<CCommandTable::Entry>(table.Entries()))
                if (e.id == ID_FILE_PRINT || e.id == ID_FILE_PRINT_DIRECT)
                    table.Set(e.id, [this, e] {
                        offered.push_back(e.id);
                        return e.run();
                    }, e.update);
        }
        std::vector<int> offered;
    };
    content.doc = &profile;
    PrintingView main, pane;
    content.main = &main;
    content.contTs = &pane;
    for (const int id : {CPEView::ID_FILE_PRINT, CPEView::ID_FILE_PRINT_DIRECT}) {
        EXPECT_FALSE(RouteUpdate(content, table, id)->enabled) << id << ": no graph, nothing to print";
        main.AddGraph([] { return std::make_unique<CPEGraph>(); });
        EXPECT_TRUE(RouteUpdate(content, table, id)->enabled) << id;
        EXPECT_TRUE(RouteCommand(content, table, id));
        EXPECT_EQ(main.offered, std::vector<int>{id});
        // The pane with the focus prints itself; without a graph it has nothing to print.
        content.active = &pane;
        EXPECT_FALSE(RouteUpdate(content, table, id)->enabled) << id;
        EXPECT_TRUE(RouteCommand(content, table, id));
        EXPECT_EQ(pane.offered, std::vector<int>{id});
        EXPECT_EQ(main.offered.size(), 1U);
        content.active = nullptr;
        main.offered.clear();
        pane.offered.clear();
        main.OnDestroy();
    }
    // A chart view without a contour has no preview; the contour view's own rule gives one.
    main.AddGraph([] { return std::make_unique<CPEGraph>(); });
    EXPECT_FALSE(RouteUpdate(content, table, CPEView::ID_FILE_PRINT_PREVIEW)->enabled);
    // No view answers: the main frame's rule.
    content.main = nullptr;
    EXPECT_FALSE(RouteUpdate(content, table, CPEView::ID_FILE_PRINT).has_value());
    EXPECT_FALSE(RouteCommand(content, table, CPEView::ID_FILE_PRINT));
}

// File > Print... (and its key Ctrl+P) in a data window and the chart menu's "Print..." of the
// view the user works in run one entry of that view's table, and show the state of its one rule:
// for every kind of chart view, as the window's main view and as the pane with the focus.
TEST_F(DataFrameCommandsTest, FilePrintItsKeyAndTheChartMenusPrintRunOneEntryOfEveryView)
{
    const MenuItemDef* printItem = nullptr;
    for (const MenuDef& menu : MenuBarDefs())
        for (const MenuItemDef& item : menu.items)
            if (item.text && std::string(item.text).ends_with("\tCtrl+P"))
                printItem = &item;
    ASSERT_NE(printItem, nullptr);
    ASSERT_EQ(printItem->id, CPEView::ID_FILE_PRINT);
    const struct {
        const char* name;
        NotedView (*make)();
    } kinds[] = {
        {"contour", MakeNotedView<CPEContourView>},         {"time series pane", MakeNotedView<CContTSView>},
        {"profile pane", MakeNotedView<CProfileView>},      {"burst", MakeNotedView<CBurstView>},
        {"wave header", MakeNotedView<CBurstTSView>},       {"wave parameters", MakeNotedView<CBurstTSProcView>},
        {"spectra", MakeNotedView<CBurstProcView>},         {"directional spectrum", MakeNotedView<CBurstContourView>},
    };
    content.doc = &profile;
    for (const auto& kind : kinds)
        for (const bool focused : {false, true}) {
            NotedView made = kind.make();
            CPEView& view = *made.view;
            view.OnInitialUpdate();
            const CPEGraph* g = view.GetGraph();
            ASSERT_NE(g, nullptr) << kind.name;
            ScriptedView other;
            content.main = focused ? &other : &view;
            content.active = focused ? &view : nullptr;
            view.OnChartNotification({g->m_hChart, g->m_nControlId, chartcode::kAxisMenu});
            view.OnChartNotification({g->m_hChart, g->m_nControlId, chartcode::kMenu});
            const std::vector<ChartMenuItem> menu = ChartGetMenu(g->m_hChart);
            const auto print = std::find_if(menu.begin(), menu.end(), [g](const ChartMenuItem& item) {
                return item.own && g->GetMenuCommand(item.id) == CPEView::ID_FILE_PRINT;
            });
            ASSERT_NE(print, menu.end()) << kind.name;
            ASSERT_TRUE(RouteUpdate(content, table, printItem->id).has_value()) << kind.name;
            EXPECT_EQ(RouteUpdate(content, table, printItem->id)->enabled, print->enabled) << kind.name;
            EXPECT_TRUE(RouteCommand(content, table, printItem->id)) << kind.name;
            EXPECT_EQ(made.notes->ran, std::vector<int>{CPEView::ID_FILE_PRINT}) << kind.name << " focused " << focused;
            made.notes->ran.clear();
            ChartChooseMenu(g->m_hChart, *print);
            EXPECT_EQ(made.notes->ran, std::vector<int>{CPEView::ID_FILE_PRINT}) << kind.name << " focused " << focused;
            content.main = nullptr;
            content.active = nullptr;
        }
}

// The real views' tables in a data window's order: a pane's toolbar command is answered by the
// pane's table before the window's, a quantity of the contour by the main view's, a command
// neither view has by the window's table, and without the views the main frame's rule follows.
TEST_F(DataFrameCommandsTest, TheViewsTablesAnswerPaneFirstThenMainViewThenTheWindow)
{
    content.doc = &profile;
    CContTSView pane;
    CPEContourView main;
    content.contTs = &pane;
    content.main = &main;
    // A per-cell command: the window's table has it while the pane is there; the pane's rule
    // greys it without a cell mark of the contour.
    EXPECT_TRUE(table.Update(CContTSView::ID_TS_SPEED).enabled);
    ASSERT_TRUE(RouteUpdate(content, table, CContTSView::ID_TS_SPEED).has_value());
    EXPECT_FALSE(RouteUpdate(content, table, CContTSView::ID_TS_SPEED)->enabled);
    EXPECT_TRUE(RouteCommand(content, table, CContTSView::ID_TS_SPEED));
    // A fixed type: the pane's rule enables it.
    EXPECT_TRUE(RouteUpdate(content, table, CContTSView::ID_TS_STATUS)->enabled);
    // The contour's quantity: the main view's rule, greyed without its graph; the window's table
    // has no entry for it.
    EXPECT_FALSE(table.Has(CPEContourView::ID_CONTOUR_SPEED));
    ASSERT_TRUE(RouteUpdate(content, table, CPEContourView::ID_CONTOUR_SPEED).has_value());
    EXPECT_FALSE(RouteUpdate(content, table, CPEContourView::ID_CONTOUR_SPEED)->enabled);
    EXPECT_TRUE(RouteCommand(content, table, CPEContourView::ID_CONTOUR_SPEED));
    // The navigation is the window's.
    EXPECT_TRUE(RouteUpdate(content, table, ID_DATA_NEXT)->enabled);
    // Without the main view the contour's quantity is no one's here: the main frame's turn.
    content.main = nullptr;
    EXPECT_FALSE(RouteUpdate(content, table, CPEContourView::ID_CONTOUR_SPEED).has_value());
    EXPECT_FALSE(RouteCommand(content, table, CPEContourView::ID_CONTOUR_SPEED));
}

} // namespace

