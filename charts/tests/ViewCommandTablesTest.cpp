// The chart views' command tables without a display: each view's table holds one entry for each
// command of its own toolbar and for the commands every chart view has, with the handler and the
// rule of the view's class.
#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/ProfileView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<int> IdsFrom(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// What every chart view's table holds: Export Graph Data, Zoom Out and the three print commands,
// each run and answered by the view.
const std::vector<int> kChartCommands = {CPEView::ID_FILE_EXPORT_GRAPH_DATA, CPEView::ID_VIEW_ZOOM_OUT,
                                         CPEView::ID_FILE_PRINT, CPEView::ID_FILE_PRINT_DIRECT,
                                         CPEView::ID_FILE_PRINT_PREVIEW};

struct ViewCase {
    const char* name;
    std::function<std::unique_ptr<CPEView>()> make;
    std::vector<int> own;  // the view's own commands, each with a handler and a rule
    bool refresh;          // ID_WINDOW_REFRESH: a handler, its state another's to say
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
         }(),
         true},
        {"time series pane", [] { return std::make_unique<CContTSView>(); },
         IdsFrom(CContTSView::ID_TS_FIRST, CContTSView::ID_TS_LAST), true},
        {"profile pane", [] { return std::make_unique<CProfileView>(); }, {}, true},
        {"burst", [] { return std::make_unique<CBurstView>(); },
         IdsFrom(CBurstView::ID_BURST_BEAM_VELOCITY, CBurstView::ID_BURST_POSITION), true},
        {"wave header", [] { return std::make_unique<CBurstTSView>(); },
         IdsFrom(CBurstTSView::ID_WAVE_HDR_STATUS, CBurstTSView::ID_WAVE_HDR_BEAM_NOISE), true},
        {"wave parameters", [] { return std::make_unique<CBurstTSProcView>(); },
         IdsFrom(CBurstTSProcView::ID_WAVE_PAR_COUNT, CBurstTSProcView::ID_WAVE_PAR_PRESSURE), true},
        {"spectra", [] { return std::make_unique<CBurstProcView>(); },
         IdsFrom(CBurstProcView::ID_BURST_ENERGY_SPECTRUM, CBurstProcView::ID_BURST_DIRECTION_SPECTRUM), true},
        {"directional spectrum", [] { return std::make_unique<CBurstContourView>(); },
         IdsFrom(CBurstContourView::ID_DIRSPEC_AST, CBurstContourView::ID_DIRSPEC_PRESSURE), true},
        {"plain chart view", [] { return std::make_unique<CPEView>(); }, {}, false},
    };
}

TEST(ViewCommandTables, EachViewHasOneEntryForEachOfItsCommandsAndNoOther)
{
    for (const ViewCase& c : Cases()) {
        const std::unique_ptr<CPEView> view = c.make();
        const CCommandTable& table = view->Commands();
        std::vector<int> expected = c.own;
        expected.insert(expected.end(), kChartCommands.begin(), kChartCommands.end());
        if (c.refresh)
            expected.push_back(CPEView::ID_WINDOW_REFRESH);
        std::sort(expected.begin(), expected.end());
        std::vector<int> ids;
        for (const CCommandTable::Entry& e : table.Entries()) {
            ids.push_back(e.id);
            EXPECT_TRUE(e.run) << c.name << " " << e.id << " has no handler";
            EXPECT_EQ(static_cast<bool>(e.update), e.id != CPEView::ID_WINDOW_REFRESH) << c.name << " " << e.id;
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
        EXPECT_FALSE(view->Commands().Run(33051)) << c.name;
        EXPECT_FALSE(view->Commands().Find(33051).has_value()) << c.name;
        EXPECT_FALSE(view->Commands().Find(CPEView::ID_WINDOW_REFRESH).has_value()) << c.name;
    }
}

} // namespace
