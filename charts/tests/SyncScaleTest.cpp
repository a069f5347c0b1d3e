// How the time-series and profile panes follow the main view's scale: every code of the frame's
// message on a pane with one stacked axis.
#include "charts/SyncScale.h"

#include "charts/PEView.h"
#include "platform/chart/ChartModel.h"

#include <gtest/gtest.h>

using namespace chartprop;

namespace {

// A view with one graph and one stacked axis, or with no graph at all. Without a graph g stays
// null, and M() must not be called.
struct Pane {
    CPEView view;
    CPEGraph* g = nullptr;
    explicit Pane(bool withGraph = true)
    {
        if (!withGraph)
            return;
        g = view.AddGraph([] { return std::make_unique<CPEGraph>(); });
        g->InitChart();
        g->ToggleAxis(0, -1);
        g->ApplyAxes();
        // Both starting ranges differ from kRange, so a scale that was left alone can be told from
        // one that was set.
        g->SetXScale(0, 0, 1.0, 2.0);
        g->SetYScale(0, 0, 3.0, 4.0);
    }
    const ChartModel& M() const { return *ChartGetModel(g->m_hChart); }
};

// Ordered X min, X max, Y min, Y max, as the sync functions take it.
constexpr std::array<double, 4> kRange = {46000.0, 46001.0, -5.0, 25.0};

// What a code leaves: the X or Y scale set to the range's, and the zoom.
struct Expect {
    int code;
    bool xSet, ySet;
    bool zoomed;
    bool zoomX, zoomY;
};

// Runs one code on a fresh pane. The sync function is a parameter, so both panes are held to the
// same checks and differ only in their tables.
void Check(BOOL (*sync)(CPEView&, int, const std::array<double, 4>&), const Expect& e)
{
    Pane p;
    // Code 6 undoes a zoom made before.
    if (e.code == 6)
        p.g->Zoom(5, 1, 2, 3, 4);
    EXPECT_EQ(sync(p.view, e.code, kRange), TRUE);
    const ChartModel& m = p.M();
    // The view keeps the range whatever the code, even for 7 or -1, which change neither scale nor
    // zoom.
    EXPECT_EQ(p.view.m_dSyncXMin, kRange[0]) << e.code;
    EXPECT_EQ(p.view.m_dSyncXMax, kRange[1]) << e.code;
    EXPECT_EQ(p.view.m_dSyncYMin, kRange[2]) << e.code;
    EXPECT_EQ(p.view.m_dSyncYMax, kRange[3]) << e.code;
    // X is read from the chart's properties, Y from the graph's own fields.
    EXPECT_EQ(m.GetInt(kXType), e.xSet ? 3 : 0) << e.code;
    EXPECT_EQ(m.GetInt(kXMode), e.xSet ? 1 : 0) << e.code;
    EXPECT_EQ(m.GetDouble(kXMin), e.xSet ? kRange[0] : 1.0) << e.code;
    EXPECT_EQ(m.GetDouble(kXMax), e.xSet ? kRange[1] : 2.0) << e.code;
    EXPECT_EQ(p.g->m_nYType, e.ySet ? 3 : 0) << e.code;
    EXPECT_EQ(p.g->m_dYMin, e.ySet ? kRange[2] : 3.0) << e.code;
    EXPECT_EQ(p.g->m_dYMax, e.ySet ? kRange[3] : 4.0) << e.code;
    EXPECT_EQ(m.GetInt(kZoomed) != 0, e.zoomed) << e.code;
    // Zoom limits are compared only for the directions the row names: code 3 zooms, but only its X
    // limits must equal the range.
    if (e.zoomX) {
        EXPECT_EQ(m.GetDouble(kZoomXMin), kRange[0]) << e.code;
        EXPECT_EQ(m.GetDouble(kZoomXMax), kRange[1]) << e.code;
    }
    if (e.zoomY) {
        EXPECT_EQ(m.GetDouble(kZoomYMin), kRange[2]) << e.code;
        EXPECT_EQ(m.GetDouble(kZoomYMax), kRange[3]) << e.code;
    }
}

TEST(SyncScale, TheTimeSeriesPaneFollowsXAndZooms)
{
    // Columns are code, X set, Y set, zoomed, zoom X, zoom Y. Code 2 sets only X here and only Y
    // in the profile table, while codes 3 to 5 zoom both panes alike.
    const Expect table[] = {
        {0, true, false, false, false, false}, {1, false, false, false, false, false},
        {2, true, false, false, false, false}, {3, false, false, true, true, false},
        {4, false, false, true, false, true},  {5, false, false, true, true, true},
        {6, false, false, false, false, false}, {7, false, false, false, false, false},
    };
    for (const Expect& e : table)
        Check(SyncTimeSeriesScale, e);
}

TEST(SyncScale, TheProfilePaneFollowsYAndZooms)
{
    // Code 0 changes nothing here, as code 1 does for the time series: each pane ignores the scale
    // of the other direction.
    const Expect table[] = {
        {0, false, false, false, false, false}, {1, false, true, false, false, false},
        {2, false, true, false, false, false},  {3, false, false, true, true, false},
        {4, false, false, true, false, true},   {5, false, false, true, true, true},
        {6, false, false, false, false, false}, {-1, false, false, false, false, false},
    };
    for (const Expect& e : table)
        Check(SyncProfileScale, e);
}

TEST(SyncScale, APaneWithoutGraphKeepsNothing)
{
    for (auto sync : {SyncTimeSeriesScale, SyncProfileScale}) {
        Pane p(false);
        // The call still returns TRUE, but the range is dropped: the sync fields keep their
        // initial 0.
        EXPECT_EQ(sync(p.view, 2, kRange), TRUE);
        EXPECT_EQ(p.view.m_dSyncXMin, 0.0);
        EXPECT_EQ(p.view.m_dSyncYMax, 0.0);
    }
}

} // namespace
