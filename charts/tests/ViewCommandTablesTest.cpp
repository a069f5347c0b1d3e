// The chart views' command tables without a display: each view's table holds one entry for each
// command of its own toolbar, of the chart's own menu and of the commands every chart view has,
// with the handler and the rule of the view's class; the chart's menu runs its items through it.
#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/ProfileView.h"
#include "charts/tests/NotingView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int> IdsFrom(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// What every chart view's table holds: Refresh, Export Graph Data, Zoom Out, the chart menu's
// own items and the three print commands, each run and answered by the view.
const std::vector<int> kChartCommands = {
    CPEView::ID_WINDOW_REFRESH,      CPEView::ID_FILE_EXPORT_GRAPH_DATA, CPEView::ID_VIEW_ZOOM_OUT,
    CPEView::ID_CHART_FIXED_SCALING, CPEView::ID_CHART_SCALING,          CPEView::ID_CHART_CUSTOMIZE,
    CPEView::ID_CHART_EXPORT_DATA,   CPEView::ID_FILE_PRINT,             CPEView::ID_FILE_PRINT_DIRECT,
    CPEView::ID_FILE_PRINT_PREVIEW};

struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<CPEView>()> make;
    std::vector<int> own;  // the view's own commands, each with a handler and a rule
};

std::vector<ViewCase> Cases()
{
    return {
        {"contour", [] { return std::make_unique<CPEContourView>(); },
         [] {
             std::vector<int> ids = IdsFrom(CPEContourView::ID_CONTOUR_SPEED, CPEContourView::ID_CONTOUR_CORR_AVERAGE);
             for (int id : IdsFrom(CPEContourView::ID_SPECTRUM_ENERGY, CPEContourView::ID_SPECTRUM_SPREAD))
                 ids.push_back(id);
             return ids;
         }()},
        {"time series pane", [] { return std::make_unique<CContTSView>(); },
         IdsFrom(CContTSView::ID_TS_FIRST, CContTSView::ID_TS_LAST)},
        {"profile pane", [] { return std::make_unique<CProfileView>(); }, {}},
        {"burst", [] { return std::make_unique<CBurstView>(); },
         IdsFrom(CBurstView::ID_BURST_BEAM_VELOCITY, CBurstView::ID_BURST_POSITION)},
        {"wave header", [] { return std::make_unique<CBurstTSView>(); },
         IdsFrom(CBurstTSView::ID_WAVE_HDR_STATUS, CBurstTSView::ID_WAVE_HDR_BEAM_NOISE)},
        {"wave parameters", [] { return std::make_unique<CBurstTSProcView>(); },
         IdsFrom(CBurstTSProcView::ID_WAVE_PAR_COUNT, CBurstTSProcView::ID_WAVE_PAR_PRESSURE)},
        {"spectra", [] { return std::make_unique<CBurstProcView>(); },
         IdsFrom(CBurstProcView::ID_BURST_ENERGY_SPECTRUM, CBurstProcView::ID_BURST_DIRECTION_SPECTRUM)},
        {"directional spectrum", [] { return std::make_unique<CBurstContourView>(); },
         IdsFrom(CBurstContourView::ID_DIRSPEC_AST, CBurstContourView::ID_DIRSPEC_PRESSURE)},
        {"plain chart view", [] { return std::make_unique<CPEView>(); }, {}},
    };
}

TEST(ViewCommandTables, EachViewHasOneEntryForEachOfItsCommandsAndNoOther)
{
    for (const ViewCase& c : Cases()) {
        const std::unique_ptr<CPEView> view = c.make();
        const CCommandTable& table = view->Commands();
        std::vector<int> expected = c.own;
        expected.insert(expected.end(), kChartCommands.begin(), kChartCommands.end());
        std::sort(expected.begin(), expected.end());
        std::vector<int> ids;
        for (const CCommandTable::Entry& e : table.Entries()) {
            ids.push_back(e.id);
            EXPECT_TRUE(e.run) << c.name << " " << e.id << " has no handler";
            EXPECT_TRUE(e.update) << c.name << " " << e.id << " has no rule";
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expected) << c.name;
        // The table is made once: asked again, the view gives the same one.
        EXPECT_EQ(&view->Commands(), &table) << c.name;
    }
}

// Without a graph a view takes its commands and shows them greyed; a command of another
// view's toolbar is not in its table and goes on.
TEST(ViewCommandTables, WithoutAGraphTheOwnCommandsRunAndAreGreyed)
{
    for (const ViewCase& c : Cases()) {
        const std::unique_ptr<CPEView> view = c.make();
        for (int id : c.own) {
            const std::optional<CommandUpdate> u = view->Commands().Find(id);
            ASSERT_TRUE(u.has_value()) << c.name << " " << id;
            // The time series pane's fixed types need no cell mark.
            const bool fixed = c.own.front() == CContTSView::ID_TS_FIRST && id >= CContTSView::ID_TS_STATUS;
            EXPECT_EQ(u->enabled, fixed) << c.name << " " << id;
            EXPECT_FALSE(u->checked) << c.name << " " << id;
            EXPECT_TRUE(view->Commands().Run(id)) << c.name << " " << id;
        }
        // The chart menu's items act on a graph: without one they are greyed, Refresh excepted.
        for (int id : {CPEView::ID_CHART_FIXED_SCALING, CPEView::ID_CHART_SCALING, CPEView::ID_CHART_CUSTOMIZE,
                       CPEView::ID_CHART_EXPORT_DATA}) {
            EXPECT_FALSE(view->Commands().Update(id).enabled) << c.name << " " << id;
            EXPECT_TRUE(view->Commands().Run(id)) << c.name << " " << id;
        }
        EXPECT_TRUE(view->Commands().Update(CPEView::ID_WINDOW_REFRESH).enabled) << c.name;
        EXPECT_FALSE(view->Commands().Run(33051)) << c.name;
        EXPECT_FALSE(view->Commands().Find(33051).has_value()) << c.name;
    }
}

// What the contour view's output does for its chart menu's export and print.
struct RecordingOutput final : IContourOutputHost {
    bool SetClipboard(const std::vector<ClipboardItem>&) override { return true; }
    void Print(CPEContourView&, bool preview) override { done.push_back(preview ? "preview" : "print"); }
    int RunExportDialog(CPEExportDlg&) override
    {
        done.emplace_back("export dialog");
        return CPEExportDlg::IDCANCEL;
    }
    std::vector<std::string> done;
};

struct MenuCase {
    const char* name;
    std::function<NotedView()> make;
};

std::vector<MenuCase> MenuCases()
{
    return {
        {"time series pane", MakeNotedView<CContTSView>},
        {"profile pane", MakeNotedView<CProfileView>},
        {"contour", MakeNotedView<CPEContourView>},
        {"burst", MakeNotedView<CBurstView>},
        {"wave header", MakeNotedView<CBurstTSView>},
        {"wave parameters", MakeNotedView<CBurstTSProcView>},
        {"spectra", MakeNotedView<CBurstProcView>},
        {"directional spectrum", MakeNotedView<CBurstContourView>},
    };
}

// The chart's menu opened as a right click opens it: the axis under the cursor, then the menu.
std::vector<ChartMenuItem> OpenChartMenu(CPEView& view, const CPEGraph& graph)
{
    view.OnChartNotification({graph.m_hChart, graph.m_nControlId, chartcode::kAxisMenu});
    view.OnChartNotification({graph.m_hChart, graph.m_nControlId, chartcode::kMenu});
    std::vector<ChartMenuItem> own;
    for (const ChartMenuItem& item : ChartGetMenu(graph.m_hChart))
        if (item.own && item.text != "|")
            own.push_back(item);
    return own;
}

// Every view's chart menu shows its items in their order, each the command of its description:
// choosing one runs that command's one entry of the view's table, the entry the frames' menus
// and keys run, and the item is enabled and checked as the entry's rule says.
TEST(ChartMenuCommands, EachItemOfEveryViewsChartMenuRunsTheOneEntryOfItsCommand)
{
    const std::vector<std::string> texts = {"Refresh Window",   "Fixed scaling",  "Scaling...",
                                            "Customization...", "Export Data...", "Print..."};
    for (const MenuCase& c : MenuCases()) {
        NotedView made = c.make();
        CPEView& view = *made.view;
        RecordingOutput output;
        if (auto* contour = dynamic_cast<CPEContourView*>(&view))
            contour->SetOutputHost(&output);
        view.OnInitialUpdate();
        const CPEGraph* g = view.GetGraph();
        ASSERT_NE(g, nullptr) << c.name;
        std::vector<std::string> shown;
        for (const ChartMenuItem& item : OpenChartMenu(view, *g)) {
            shown.push_back(item.text);
            const int id = g->GetMenuCommand(item.id);
            EXPECT_EQ(item.text, MenuDisplayText(FindViewCommandText(id))) << c.name << ": " << item.text;
            EXPECT_EQ(std::count_if(view.Commands().Entries().begin(), view.Commands().Entries().end(),
                                    [id](const CCommandTable::Entry& e) { return e.id == id; }), 1)
                << c.name << ": " << item.text;
            const CommandUpdate rule = view.Commands().Update(id);
            EXPECT_TRUE(item.enabled) << c.name << ": " << item.text;
            EXPECT_EQ(item.enabled, rule.enabled) << c.name << ": " << item.text;
            EXPECT_EQ(item.checked, rule.checked) << c.name << ": " << item.text;
            made.notes->ran.clear();
            ASSERT_EQ(ChartChooseMenu(g->m_hChart, item), 1) << c.name << ": " << item.text;
            EXPECT_EQ(made.notes->ran, std::vector<int>{id}) << c.name << ": " << item.text;
            made.notes->ran.clear();
            EXPECT_TRUE(view.Commands().Run(id)) << c.name << ": " << item.text;
            EXPECT_EQ(made.notes->ran, std::vector<int>{id}) << c.name << ": " << item.text;
        }
        EXPECT_EQ(shown, texts) << c.name;
        // The contour's export and print went through its output, once from the menu, once as
        // the frames run them.
        if (dynamic_cast<CPEContourView*>(&view)) {
            EXPECT_EQ(output.done, (std::vector<std::string>{"export dialog", "export dialog", "print", "print"}));
        }
    }
}

// "Fixed scaling" is checked as the rule of its command says, before and after it is chosen,
// and a command the view's table does not take shows greyed.
TEST(ChartMenuCommands, TheChecksAndGreyOfTheChartMenuAreTheRulesOfTheViewsTable)
{
    for (const MenuCase& c : MenuCases()) {
        NotedView made = c.make();
        CPEView& view = *made.view;
        view.OnInitialUpdate();
        CPEGraph* g = view.GetGraph();
        ASSERT_NE(g, nullptr) << c.name;
        OpenChartMenu(view, *g);
        auto fixedItem = [&] {
            for (const ChartMenuItem& item : ChartGetMenu(g->m_hChart))
                if (g->GetMenuCommand(item.id) == CPEView::ID_CHART_FIXED_SCALING)
                    return item;
            return ChartMenuItem{};
        };
        for (int round = 0; round < 2; ++round) {
            const ChartMenuItem before = fixedItem();
            ASSERT_TRUE(before.checkable) << c.name;
            EXPECT_EQ(before.checked, view.Commands().Update(CPEView::ID_CHART_FIXED_SCALING).checked) << c.name;
            ChartChooseMenu(g->m_hChart, before);
            const ChartMenuItem after = fixedItem();
            // The contour's chart has no stacked axis whose scales the check could fix.
            const bool flips = dynamic_cast<CPEContourView*>(&view) == nullptr;
            EXPECT_EQ(after.checked != before.checked, flips) << c.name << " round " << round;
            EXPECT_EQ(after.checked, view.Commands().Update(CPEView::ID_CHART_FIXED_SCALING).checked) << c.name;
        }
        // An item of a command no entry takes is greyed; one without a command is the chart's.
        std::vector<ChartMenuItemDef> items = g->GetMenuItems();
        items.push_back({"Nobody's", 33051, 0});
        items.push_back({"No command", 0, 0});
        g->SetMenuItems(items);
        g->BuildMenu();
        int extra = 0;
        for (const ChartMenuItem& item : ChartGetMenu(g->m_hChart)) {
            extra += item.text == "Nobody's" || item.text == "No command";
            if (item.text == "Nobody's" || item.text == "No command") {
                EXPECT_EQ(item.enabled, item.text == "No command") << c.name << ": " << item.text;
            }
        }
        EXPECT_EQ(extra, 2) << c.name;
    }
}

} // namespace
