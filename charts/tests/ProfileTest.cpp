// The profile graph and pane: titles of the quantities, the profile axis with a curve per time
// mark, the loading of the profiles, following the contour view, the workspace section and the
// fixed scaling.
#include "charts/ProfileGraph.h"
#include "charts/ProfileView.h"

#include "charts/documents/ContTSDoc.h"
#include "charts/documents/GraphData.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/PaneFixtures.h"
#include "platform/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;

namespace {

// Owns a graph on a chart of its own. The constructor attaches the chart before InitChart, which
// writes its properties to it, and the destructor destroys the chart, so a model got from M() must
// not outlive the Graph.
struct Graph {
    CProfileGraph g;
    Graph()
    {
        const ChartRect r{0, 0, 600, 600};
        g.AttachChart(ChartCreate(kChartKindGraph, 0, &r, nullptr, 1));
        g.InitChart();
    }
    ~Graph() { g.DestroyChart(); }
    const ChartModel& M() const { return *ChartGetModel(g.m_hChart); }
};

TEST(ProfileGraph, InitChartShowsNoProfile)
{
    Graph t;
    EXPECT_EQ(t.g.m_dYMin, 0.0);
    EXPECT_EQ(t.g.m_dYMax, 20.0);
    // Pairs of chart property number and the value expected right after InitChart, before any
    // quantity is set. The two colours are cast because the chart hands integers back as signed:
    // 0xFFFFFFFF is compared as -1.
    const std::pair<int, int> ints[] = {
        {3149, 0}, {3111, 1}, {3282, 3}, {3652, 1}, {2622, 1}, {2617, 0}, {2621, 1}, {2620, 3}, {1851, 1},
        {3210, 1}, {2943, 1}, {2703, 1}, {2340, 1}, {2692, static_cast<int>(0xFFFFFFFFu)},
        {2693, static_cast<int>(0xFFC0C0C0u)}, {2694, 1}, {2435, 2},
    };
    for (auto [prop, value] : ints)
        EXPECT_EQ(ChartGetInt(t.g.m_hChart, prop), value) << prop;
    EXPECT_EQ(t.M().GetText(kTitle), "** No profile **");
    EXPECT_EQ(t.M().GetText(kXLabel), "** No data **");
    EXPECT_EQ(t.M().GetText(kYLabel), "Distance (m)");
    EXPECT_EQ(t.M().GetText(kRLabel), "** No data **");
    // X data stay floats.
    EXPECT_EQ(t.M().GetInt(kUseDates), 0);
}

TEST(ProfileGraph, SetQuantityNamesTheQuantity)
{
    struct Case {
        int code;
        const char* text; // title and X label
        const char* y;
    };
    // The beam groups are checked at their first and last code, such as 12 and 15 or 17 and 20.
    // The codes -1 and 27 lie just outside the named range 0 to 26 and, like 230, give the blank
    // texts.
    const Case cases[] = {
        {0, "Speed (m/s)", "Distance (m)"},
        {1, "Direction (degrees)", "Distance (m)"},
        {2, "East velocity (m/s)", "Distance (m)"},
        {3, "North velocity (m/s)", "Distance (m)"},
        {4, "Up velocity (m/s)", "Distance (m)"},
        {5, "X velocity (m/s)", "Distance (m)"},
        {6, "Y velocity (m/s)", "Distance (m)"},
        {7, "Z velocity (m/s)", "Distance (m)"},
        {8, "Velocity along Beam 1 (m/s)", "Distance (m)"},
        {11, "Velocity along Beam 4 (m/s)", "Distance (m)"},
        {12, "Signal strength Beam 1 (dB)", "Distance (m)"},
        {15, "Signal strength Beam 4 (dB)", "Distance (m)"},
        {16, "Average signal strength (dB)", "Distance (m)"},
        {17, "Signal strength Beam 1 (counts)", "Distance (m)"},
        {20, "Signal strength Beam 4 (counts)", "Distance (m)"},
        {21, "Average signal strength (counts)", "Distance (m)"},
        {22, "Correlation Beam 1 (%)", "Distance (m)"},
        {25, "Correlation Beam 4 (%)", "Distance (m)"},
        {26, "Average correlation (%)", "Distance (m)"},
        {-1, "  ( )", " ( )"},
        {27, "  ( )", " ( )"},
        {230, "  ( )", " ( )"},
    };
    for (const Case& c : cases) {
        // A fresh graph for each code, so no text left by the previous one can satisfy a check.
        Graph t;
        t.g.SetQuantity(c.code);
        // The code is kept even when it has no name: after SetQuantity(230) the texts are blank
        // but GetQuantity still gives 230.
        EXPECT_EQ(t.g.GetQuantity(), c.code);
        EXPECT_EQ(t.M().GetText(kTitle), c.text) << c.code;
        EXPECT_EQ(t.M().GetText(kXLabel), c.text) << c.code;
        EXPECT_EQ(t.M().GetText(kYLabel), c.y) << c.code;
    }
}

// Appends to the marks already there and does not clear them, so a second call on the same object
// adds a further mark. Colours count up from 0x100 in list order: {9, 2} gives ensemble 9 the
// colour 0x100 and ensemble 2 the colour 0x101.
void MarkTimes(CAnnotations& marks, std::initializer_list<int> ensembles)
{
    int colour = 0x100;
    for (int k : ensembles)
        marks.Add("t", k, k, 0, colour++);
}

TEST(ProfileGraph, TheProfileAxisHasACurvePerTimeMark)
{
    for (bool zCell : {false, true}) {
        Graph t;
        // This code, not the 51 passed to AddQuantityAxis below, is what each curve carries as its
        // data id; 51 only identifies the axis.
        t.g.SetQuantity(3);
        CAnnotations marks;
        MarkTimes(marks, {9, 2});
        CPEAxis* a = t.g.AddQuantityAxis(51, marks, zCell);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_strLeftLabel, "Depth (m)");
        EXPECT_EQ(a->m_strRightLabel, "");
        ASSERT_EQ(a->GetSubsetCount(), 2);
        const CPESubset& s = a->m_subsets.front();
        // The label counts ensembles from one unless zCell is set: index 9 reads "Prof 10" without
        // it and "Prof 9" with it. The parameter below stays the plain index 9 in both cases.
        EXPECT_EQ(s.m_strLabel, zCell ? "Prof 9" : "Prof 10");
        EXPECT_EQ(s.m_nDataId, 3);
        EXPECT_EQ(s.m_nParameter, 9);
        EXPECT_EQ(s.m_nColour, 0x100);
        EXPECT_EQ(s.m_nColour2, 0x100);
        // The marks were given in descending order, so finding 2 at the back shows that curves
        // keep the order of the marks and are not sorted by ensemble.
        EXPECT_EQ(a->m_subsets.back().m_nParameter, 2);

        // Again for the same quantity: the curves are replaced, not added.
        CAnnotations one;
        MarkTimes(one, {4});
        // The same pointer comes back, so the axis is found by its quantity and reused; only its
        // curves are exchanged, two before and one now.
        EXPECT_EQ(t.g.AddQuantityAxis(51, one, zCell), a);
        EXPECT_EQ(t.g.GetAxisCount(), 1);
        EXPECT_EQ(a->GetSubsetCount(), 1);
        EXPECT_EQ(a->m_subsets.front().m_nParameter, 4);
    }
}

TEST(ProfileGraph, WithoutMarksTheChartShowsNoProfileAndTheAxisStays)
{
    Graph t;
    // The default axis already has quantity 51, so the AddQuantityAxis calls for 51 below fill and
    // empty this axis and the count stays at 1.
    t.g.CreateDefaultAxes();
    ASSERT_EQ(t.g.GetAxisCount(), 1);
    EXPECT_EQ(t.g.m_axes.front().m_nQuantity, 51);
    t.g.SetQuantity(0);
    CAnnotations marks;
    MarkTimes(marks, {1});
    t.g.AddQuantityAxis(51, marks, false);
    EXPECT_EQ(t.M().GetText(kTitle), "Speed (m/s)");
    // An empty set of marks removes the curves, their Y data and the title, but not the axis,
    // which stays ready for the next marks.
    t.g.AddQuantityAxis(51, CAnnotations(), false);
    EXPECT_EQ(t.M().GetText(kTitle), "** No profile **");
    EXPECT_EQ(t.g.GetAxisCount(), 1);
    EXPECT_EQ(t.g.m_axes.front().GetSubsetCount(), 0);
    EXPECT_TRUE(t.M().GetNums(kYData).empty());
    // Another quantity with marks: its axis stays empty.
    CPEAxis* other = t.g.AddQuantityAxis(7, marks, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetSubsetCount(), 0);
}

// ---- the pane over a document ----

struct Pane {
    // Must stay declared before doc and loaded: members are initialised in declaration order, and
    // both are taken from this one.
    panetest::LoadedDoc loadedDoc;
    CContTSDoc& doc;
    BOOL loaded;
    CPEView contour;
    CPEGraph* contourGraph;
    CProfileView view;
    explicit Pane(bool depthAxis = false, bool downlooking = false)
        : loadedDoc(CurrentProfilerFile(),
                    [&](CContTSDoc& d) {
                        d.m_viewSettings.m_DepthAxis = depthAxis ? TRUE : FALSE;
                        d.m_viewSettings.m_Downlooking = downlooking ? TRUE : FALSE;
                        d.m_viewSettings.m_MountingDepth = 30.0;
                    }),
          doc(loadedDoc.doc), loaded(loadedDoc.loaded)
    {
        contourGraph = contour.AddGraph([] { return std::make_unique<CPEGraph>(); });
        contourGraph->InitChart();
        // The quantity and Y range differ from what InitChart gives the profile graph (0 to 20),
        // so finding them there later proves that ShowQuantity took them from the contour graph.
        contourGraph->m_nQuantity = 17;
        contourGraph->m_dYMin = 1.5;
        contourGraph->m_dYMax = 12.5;
        view.SetDocument(&doc);
        view.SetContourView(&contour);
        // Comes last so that the document and the contour view are already set when the pane makes
        // its graph; G() relies on that graph.
        view.OnInitialUpdate();
    }
    // Looked up on each call and not stored, because a view's graphs can be replaced, as the
    // workspace round trip does.
    CProfileGraph& G() { return *dynamic_cast<CProfileGraph*>(view.GetGraph()); }
    const ChartModel& M() { return *ChartGetModel(G().m_hChart); }
};

// Gives n values from index first, or an empty vector when v is too short, so a missing curve
// fails the comparison instead of reading past the end. With 40 values, first 20 and n 20 give
// indices 20 to 39.
std::vector<double> Slice(const std::vector<double>& v, size_t first, size_t n)
{
    if (v.size() < first + n)
        return {};
    return {v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(first + n)};
}

TEST(ProfileView, ShowQuantityLoadsTheProfilesOfTheTimeMarks)
{
    struct Case {
        bool depthAxis, downlooking;
    };
    // All four combinations, to show that the two settings act separately: the depth axis decides
    // only the Y label, and downlooking only whether Y is inverted.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
        Pane p(c.depthAxis, c.downlooking);
        ASSERT_TRUE(p.loaded);
        // The marks go on the contour graph, not on the pane's own, and have to be there before
        // ShowQuantity, which makes one curve for each.
        MarkTimes(p.contourGraph->m_timeMarks, {2, 7});
        p.view.ShowQuantity(&p.G(), 51, false);
        EXPECT_EQ(p.G().GetQuantity(), 17);
        EXPECT_EQ(p.G().m_dYMin, 1.5);
        EXPECT_EQ(p.G().m_dYMax, 12.5);
        ASSERT_EQ(p.G().GetAxisCount(), 1);
        EXPECT_EQ(p.G().m_axes.front().m_subsets.front().m_strLabel, "Prof 3");
        EXPECT_EQ(p.M().GetText(kTitle), "Signal strength Beam 1 (counts)");
        EXPECT_EQ(p.M().GetInt(2636), 1);
        EXPECT_EQ(p.M().GetInt(kSubsets), 2);
        CGraphData& series = p.doc.GetGraphData();
        const int n = series.GetCellCount();
        ASSERT_EQ(n, 20);
        EXPECT_EQ(p.M().GetInt(kPoints), n);
        // The chart holds the curves one after the other in a flat array, n values each: with n =
        // 20, ensemble 2 fills indices 0 to 19 and ensemble 7 fills 20 to 39.
        const std::vector<double> xs = p.M().GetNums(kXData), ys = p.M().GetNums(kYData);
        double lastTime = 0;
        for (int i = 0; i < 2; ++i) {
            const int k = i == 0 ? 2 : 7;
            const float* d = nullptr;
            const float* v = nullptr;
            series.GetProfile(17, k, &lastTime, &d, &v);
            EXPECT_EQ(Slice(xs, static_cast<size_t>(i * n), n), std::vector<double>(v, v + n)) << i;
            EXPECT_EQ(Slice(ys, static_cast<size_t>(i * n), n), std::vector<double>(d, d + n)) << i;
            // Guards the comparisons above: two curves of nothing but missing values would be
            // equal too.
            EXPECT_NE(v[0], -99999.0f);
        }
        EXPECT_EQ(p.M().GetText(kYLabel), c.depthAxis ? "Depth (m)" : "Distance (m)");
        EXPECT_EQ(p.M().GetInt(kInvertY), c.downlooking ? 1 : 0);
        // lastTime was left by the second pass of the loop, for ensemble 7, so the subtitle is
        // expected to show the time of the last mark's profile.
        CSystemTime t;
        t.SetDateMs(lastTime);
        EXPECT_EQ(p.M().GetText(kSubtitle), t.Format(nullptr));
    }
}

TEST(ProfileView, AMarkPastTheSeriesAfterLongerAveragingLoadsMissingValues)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {0, 9});
    p.view.ShowQuantity(&p.G(), 51, false);
    // Averaging 1 -> 10 minutes: one interval is left.
    p.doc.m_viewSettings.m_Samples = 10;
    p.doc.BuildSeries(nullptr);
    ASSERT_LT(p.doc.GetGraphData().GetCount(), 9);
    // Reloads the curves from the rebuilt series without another ShowQuantity; the mark at
    // ensemble 9 is still there although the series is now shorter.
    p.view.OnUpdate(nullptr, 1, nullptr);
    const int n = p.doc.GetGraphData().GetCellCount();
    const std::vector<double> xs = p.M().GetNums(kXData);
    // The curve of the lost ensemble keeps its block of n values, filled with the missing value,
    // so the first curve stays in its place.
    EXPECT_EQ(Slice(xs, static_cast<size_t>(n), n), std::vector<double>(static_cast<size_t>(n), -99999.0));
    EXPECT_NE(xs[0], -99999.0);
    // The subtitle shows the last profile that exists.
    double time = 0;
    p.doc.GetGraphData().GetProfile(0, 0, &time, nullptr, nullptr);
    CSystemTime t;
    t.SetDateMs(time);
    EXPECT_EQ(p.M().GetText(kSubtitle), t.Format(nullptr));
}

TEST(ProfileView, AZoomedContourViewGivesItsSyncRange)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {2});
    // The range is ordered X min, X max, Y min, Y max, so the pane keeps 3 to 9 as the Y range to
    // follow.
    p.view.SyncScale(1, {0, 0, 3.0, 9.0});
    // With the contour view zoomed, ShowQuantity takes the kept range 3 to 9 and not the contour
    // graph's own 1.5 to 12.5.
    p.contour.m_bZoomed = true;
    p.view.ShowQuantity(&p.G(), 51, false);
    EXPECT_EQ(p.G().m_nYType, 3);
    EXPECT_EQ(p.G().m_dYMin, 3.0);
    EXPECT_EQ(p.G().m_dYMax, 9.0);
}

TEST(ProfileView, AWorkspaceRoundTripThenShowQuantityKeepsOneAxis)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {2, 3});
    p.view.ShowQuantity(&p.G(), 51, false);
    CArchive out;
    p.view.Serialize(out);

    Pane back;
    // The constructor's OnInitialUpdate has already made a graph, so the view is torn down first
    // and the single graph counted below is the one read from the archive.
    back.view.OnDestroy();
    CArchive in(out.GetBuffer());
    back.view.Serialize(in);
    // Reading must use up exactly what was written; a field handled on only one side would leave
    // bytes over or run short.
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.view.m_graphs.size(), 1u);
    ASSERT_EQ(back.G().GetAxisCount(), 1);
    // This pane's contour graph has no marks yet, so both curves can only have come from the
    // archive.
    EXPECT_EQ(back.G().m_axes.front().GetSubsetCount(), 2);
    MarkTimes(back.contourGraph->m_timeMarks, {5});
    // The restored axis has to be recognised as the one for 51; otherwise a second axis would
    // appear beside it.
    back.view.ShowQuantity(&back.G(), 51, false);
    EXPECT_EQ(back.G().GetAxisCount(), 1);
    EXPECT_EQ(back.G().m_axes.front().GetSubsetCount(), 1);
}

TEST(ProfileView, TheSectionReadsBytesLaidOutByHand)
{
    const std::vector<uint8_t> bytes = panetest::HandSection(1);
    CProfileView view;
    CArchive in(bytes);
    view.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(view.m_graphs.size(), 1u);
    auto* g = dynamic_cast<CProfileGraph*>(view.GetGraph());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_dXMin, 46082.0);
    EXPECT_EQ(g->m_dXMax, 46083.0);
    EXPECT_EQ(ChartGetModel(g->m_hChart)->GetText(kTitle), "** No profile **");
    CArchive out;
    view.Serialize(out);
    // Only the first 40 bytes are compared with the section read; nothing is checked about the
    // bytes after them.
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer().begin(), out.GetBuffer().begin() + 40),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
}

TEST(ProfileView, AGraphCountBeyondTheBytesIsRefused)
{
    // A count of one million with no graph data behind it: reading has to throw and leave the view
    // without a graph.
    CArchive out;
    out << int32_t{1000000};
    CProfileView view;
    CArchive in(out.GetBuffer());
    EXPECT_THROW(view.Serialize(in), CArchiveException);
    EXPECT_TRUE(view.m_graphs.empty());
}

TEST(ProfileView, FixedScalingFreezesXYAndRightY)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {2});
    p.view.ShowQuantity(&p.G(), 51, false);
    CProfileGraph& g = p.G();
    EXPECT_EQ(g.m_nXType, 0);
    EXPECT_EQ(g.m_nYType, 0);
    // One toggle moves the X, Y and right Y types from 0 to 3 together, in the graph's fields and
    // in the chart; the next toggle takes all three back to 0.
    p.view.ToggleFixedScaling(&g, 0);
    EXPECT_EQ(g.m_nXType, 3);
    EXPECT_EQ(g.m_nYType, 3);
    EXPECT_EQ(g.m_nRightType, 3);
    EXPECT_EQ(p.M().GetInt(kXType), 3);
    EXPECT_EQ(p.M().GetInt(kYType), 3);
    p.view.ToggleFixedScaling(&g, 0);
    EXPECT_EQ(g.m_nXType, 0);
    EXPECT_EQ(g.m_nYType, 0);
    EXPECT_EQ(g.m_nRightType, 0);
}

TEST(ProfileView, FixedScalingKeepsThePictureAndItsRangesForTheNextProfile)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {2});
    p.view.ShowQuantity(&p.G(), 51, false);
    CProfileGraph& g = p.G();
    HCHART h = g.m_hChart;
    // Rebuilds before rendering, so the picture shows what the graph's fields produce and not just
    // what the chart still held.
    auto picture = [&] {
        g.Rebuild();
        return ChartRenderBytes(h, ChartFormat::Png, 400, 500, 1.0);
    };
    auto ranges = [&] {
        return std::vector<double>{GetChartDouble(h, kXMin), GetChartDouble(h, kXMax), GetChartDouble(h, kYMin),
                                   GetChartDouble(h, kYMax)};
    };
    const std::vector<uint8_t> before = picture();
    // Read after picture(), so these are the ranges the chart was actually drawn with.
    const std::vector<double> drawn = ranges();
    p.view.ToggleFixedScaling(&g, 0);
    // Checked before the next rebuild: the toggle itself must leave the drawn ranges alone.
    EXPECT_EQ(ranges(), drawn);
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of both images.
    EXPECT_TRUE(picture() == before);
    // Another ensemble's profile: drawn in the same ranges.
    MarkTimes(p.contourGraph->m_timeMarks, {9});
    // MarkTimes added to the marks, so the refresh loads ensembles 2 and 9, and the new values
    // must not widen the fixed ranges.
    EXPECT_TRUE(p.view.Commands().Run(CPEView::ID_WINDOW_REFRESH));
    g.Rebuild();
    EXPECT_EQ(ranges(), drawn);
}

TEST(ProfileView, RefreshReloadsTheCurves)
{
    Pane p;
    MarkTimes(p.contourGraph->m_timeMarks, {2});
    p.view.ShowQuantity(&p.G(), 51, false);
    // Empties the X data directly in the chart, so the 20 values found after the refresh, one
    // curve of 20 cells, must have been loaded again.
    ChartSetArray(p.G().m_hChart, kXData, static_cast<const double*>(nullptr), 0);
    EXPECT_TRUE(p.view.Commands().Run(CPEView::ID_WINDOW_REFRESH));
    EXPECT_EQ(p.M().GetNums(kXData).size(), 20u);
}

} // namespace
