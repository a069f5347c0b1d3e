// The current time-series graph: its set-up, the fixed and per-cell graph types against the
// tables written out here, the fourth-beam rule, the numbering base, the recovery of a stored
// axis' type and the loading of its subsets from a document.
#include "charts/ContTSGraph.h"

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

// Owns one chart per instance. The chart is attached before InitChart, which sets properties on
// it, and the destructor destroys it, so each test or loop pass that declares a Graph starts with
// no axes.
struct Graph {
    CContTSGraph g;
    Graph()
    {
        const ChartRect r{0, 0, 800, 600};
        g.AttachChart(ChartCreate(kChartKindGraph, 0, &r, nullptr, 1));
        g.InitChart();
    }
    ~Graph() { g.DestroyChart(); }
    HCHART h() const { return g.m_hChart; }
    // Dereferences the model without a null check, so the reference is good only while the chart
    // exists.
    const ChartModel& M() const { return *ChartGetModel(g.m_hChart); }
};

TEST(ContTSGraph, InitChartSetsTheTimeSeriesProperties)
{
    Graph t;
    // Pairs of property number and expected value. The two colours have their top bit set and
    // don't fit a positive int, so they are written as unsigned and cast: 0xFFFFFFFF is read back
    // as -1.
    const std::pair<int, int> ints[] = {
        {3149, 0}, {3111, 1}, {3282, 3}, {3652, 1}, {2622, 1}, {2617, 1}, {2618, 0},
        {2619, 0}, {2621, 1}, {2620, 3}, {1851, 1}, {3210, 1}, {3016, 1}, {2943, 1},
        {2703, 1}, {2340, 1}, {2692, static_cast<int>(0xFFFFFFFFu)}, {2693, static_cast<int>(0xFFC0C0C0u)},
        {2694, 1}, {2435, 2},
    };
    for (auto [prop, value] : ints)
        EXPECT_EQ(ChartGetInt(t.h(), prop), value) << prop;
    EXPECT_EQ(t.M().GetText(kTitle), "Current and sensor data");
}

// ---- the fixed types ----

struct ExpectSubset {
    int id;
    const char* label;
    uint32_t colour;
    bool right;
    // The cell counted from zero, or -1 for a subset that belongs to no cell.
    int parameter;
    int style;
    // False only for the four status lines of type 11. The other list flag has no column because
    // ExpectSubsets wants it true throughout.
    bool listB;
};

// One row per graph type. The left mode has no column, as it is 1 for each type.
struct ExpectType {
    int type;
    const char* left;
    int leftType;
    double leftMin, leftMax;
    const char* right;
    // A right label does not imply a right scale: type 9 has the label "AnalogIn2 (counts)", yet
    // its mode stays 0 and both its subsets use the left scale.
    int rightMode, rightType;
    double rightMin, rightMax;
    std::vector<ExpectSubset> subsets;
    bool statusMarks;
};

// Opaque ARGB colours. Beam and component curves take them in the order G, R, B, M, with Y for the
// average; the status lines of type 11 use B, R, C, G instead.
constexpr uint32_t G = 0xFF00FF00u, R = 0xFFFF0000u, B = 0xFF0000FFu, M = 0xFFFF00FFu, Y = 0xFFFFFF00u,
                   C = 0xFF00FFFFu;

// Cell 4 without Z cell (labels numbered from 1: " 5"); a four-beam XB3RP file. The right
// scales not in the table keep the axis' defaults (mode 0, type 0, 0 .. 100).
std::vector<ExpectType> FixedTable()
{
    // Subsets stand in the order the axis must hold them. Types 7 and up expect parameter -1
    // although the test passes cell 4 for them too, so a cell given to such a type is dropped. The
    // averages keep parameter 4 but carry no number in their label.
    return {
        {0, "Speed (m/s)", 0, 0, 2, "Direction (deg)", 1, 0, 0, 360,
         {{0, "Speed 5", G, false, 4, 0, true}, {1, "Direction 5", R, true, 4, 0, true}}, false},
        {1, "Velocity (m/s)", 0, -2, 2, "", 0, 0, 0, 100,
         {{2, "East 5", G, false, 4, 0, true}, {3, "North 5", R, false, 4, 0, true}, {4, "Up 5", B, false, 4, 0, true}},
         false},
        {2, "Velocity (m/s)", 0, -2, 2, "", 0, 0, 0, 100,
         {{5, "Vel X 5", G, false, 4, 0, true}, {6, "Vel Y 5", R, false, 4, 0, true},
          {7, "Vel Z 5", B, false, 4, 0, true}},
         false},
        {3, "Velocity (m/s)", 0, -2, 2, "", 0, 0, 0, 100,
         {{8, "Vel Beam1 5", G, false, 4, 0, true}, {9, "Vel Beam2 5", R, false, 4, 0, true},
          {10, "Vel Beam3 5", B, false, 4, 0, true}, {11, "Vel Beam4 5", M, false, 4, 0, true}},
         false},
        {4, "Signal strength (dB)", 0, 0, 250, "", 0, 0, 0, 100,
         {{12, "SNR Beam1 5", G, false, 4, 0, true}, {13, "SNR Beam2 5", R, false, 4, 0, true},
          {14, "SNR Beam3 5", B, false, 4, 0, true}, {15, "SNR Beam4 5", M, false, 4, 0, true},
          {16, "SNR Average", Y, false, 4, 0, true}},
         false},
        {5, "Signal strength (counts)", 0, 0, 250, "", 0, 0, 0, 100,
         {{17, "Amp Beam1 5", G, false, 4, 0, true}, {18, "Amp Beam2 5", R, false, 4, 0, true},
          {19, "Amp Beam3 5", B, false, 4, 0, true}, {20, "Amp Beam4 5", M, false, 4, 0, true},
          {21, "Amp Average", Y, false, 4, 0, true}},
         false},
        {7, "Pressure (m)", 0, 0, 100, "Temperature (degC)", 1, 0, -5, 30,
         {{27, "Pressure", G, false, -1, 0, true}, {28, "Temperature", R, true, -1, 0, true}}, false},
        {8, "Heading (deg)", 0, 0, 360, "Tilt (deg)", 1, 0, -40, 40,
         {{30, "Heading", G, false, -1, 0, true}, {31, "Pitch", R, true, -1, 0, true},
          {32, "Roll", B, true, -1, 0, true}},
         false},
        {9, "AnalogIn1 (counts)", 0, 0, 100, "AnalogIn2 (counts)", 0, 0, 0, 100,
         {{33, "AnalogIn1", G, false, -1, 0, true}, {34, "AnalogIn2", R, false, -1, 0, true}}, false},
        {10, "Battery (V)", 0, 0, 360, "Code", 1, 3, -2, 256,
         {{35, "Battery", G, false, -1, 0, true}, {36, "Status", R, true, -1, 0, true},
          {37, "Error", B, true, -1, 0, true}},
         false},
        {11, "Status", 3, 0, 5, "", 0, 0, 0, 100,
         {{41, "Bad power", B, false, -1, 2, false}, {42, "Break", R, false, -1, 2, false},
          {43, "Power up", C, false, -1, 2, false}, {44, "RTC Alarm", G, false, -1, 2, false}},
         true},
        {12, "Ensemble counter", 0, 0, 256, "", 0, 0, 0, 100, {{46, "Counter", R, false, -1, 2, true}}, false},
    };
}

// Compares the subsets position by position, so a changed order fails even if the same subsets are
// present. The type goes into each message, because the caller loops over the whole table.
void ExpectSubsets(const CPEAxis& a, const std::vector<ExpectSubset>& want, int type)
{
    // The fatal check keeps the iterator below from running past the end when the axis has fewer
    // subsets than expected. It leaves only this helper; the calling test goes on with its next
    // type.
    ASSERT_EQ(a.GetSubsetCount(), static_cast<int>(want.size())) << type;
    auto it = a.m_subsets.begin();
    for (const ExpectSubset& e : want) {
        const CPESubset& s = *it++;
        EXPECT_EQ(s.m_nDataId, e.id) << type;
        EXPECT_EQ(s.m_strLabel, e.label) << type;
        // The cast keeps the bits and puts both sides in the table's unsigned type. Both colours
        // of a subset must equal the single one in the table.
        EXPECT_EQ(static_cast<uint32_t>(s.m_nColour), e.colour) << type << " " << e.label;
        EXPECT_EQ(static_cast<uint32_t>(s.m_nColour2), e.colour) << type << " " << e.label;
        EXPECT_EQ(s.m_bRightScale, e.right) << type << " " << e.label;
        EXPECT_EQ(s.m_nParameter, e.parameter) << type << " " << e.label;
        EXPECT_EQ(s.m_nStyle, e.style) << type << " " << e.label;
        EXPECT_TRUE(s.m_bListA) << type << " " << e.label;
        EXPECT_EQ(s.m_bListB, e.listB) << type << " " << e.label;
    }
}

TEST(ContTSGraph, TheFixedTypesFollowTheirTable)
{
    for (const ExpectType& e : FixedTable()) {
        // A fresh graph per type keeps the axis count and the toggling of already shown types out
        // of the comparison.
        Graph t;
        // Both fields must be set before AddAxis, because the fourth-beam subsets are decided when
        // the axis is made.
        t.g.m_bNewerPlatform = true;
        t.g.m_nBeams = 4;
        CPEAxis* a = t.g.AddAxis(e.type, 4, false);
        ASSERT_NE(a, nullptr) << e.type;
        EXPECT_EQ(a->m_nQuantity, e.type);
        EXPECT_EQ(a->m_strLeftLabel, e.left) << e.type;
        EXPECT_EQ(a->m_strRightLabel, e.right) << e.type;
        EXPECT_EQ(a->m_nLeftMode, 1) << e.type;
        EXPECT_EQ(a->m_nLeftType, e.leftType) << e.type;
        EXPECT_EQ(a->m_dLeftMin, e.leftMin) << e.type;
        EXPECT_EQ(a->m_dLeftMax, e.leftMax) << e.type;
        EXPECT_EQ(a->m_nRightMode, e.rightMode) << e.type;
        EXPECT_EQ(a->m_nRightType, e.rightType) << e.type;
        EXPECT_EQ(a->m_dRightMin, e.rightMin) << e.type;
        EXPECT_EQ(a->m_dRightMax, e.rightMax) << e.type;
        EXPECT_EQ(a->m_bStatusMarks, e.statusMarks) << e.type;
        ExpectSubsets(*a, e.subsets, e.type);
    }
    // Type 6 and numbers outside the table make no axis.
    for (int type : {-1, 6, 13, 35}) {
        // The four numbers are one below the range, the gap in the table, the first per-cell type
        // (which AddCellAxis makes instead) and one past the last per-cell type, 34.
        Graph t;
        EXPECT_EQ(t.g.AddAxis(type, 0, false), nullptr) << type;
        // A null result alone could also mean a removed axis, so the count shows that nothing was
        // left behind.
        EXPECT_EQ(t.g.GetAxisCount(), 0) << type;
    }
}

TEST(ContTSGraph, TheFourthBeamNeedsAnXb3rpFileOfFourBeams)
{
    struct Case {
        bool newer;
        int beams;
        bool fourth;
    };
    // All four combinations, so that neither the file kind nor the beam count alone is enough to
    // bring in the fourth beam.
    const Case cases[] = {{true, 4, true}, {true, 3, false}, {false, 4, false}, {false, 3, false}};
    for (const Case& c : cases) {
        // The three fixed types with one curve per beam: velocity, signal strength in dB and in
        // counts.
        for (int type : {3, 4, 5}) {
            Graph t;
            t.g.m_bNewerPlatform = c.newer;
            t.g.m_nBeams = c.beams;
            const CPEAxis* a = t.g.AddAxis(type, 0, false);
            ASSERT_NE(a, nullptr);
            bool hasFourth = false;
            for (const CPESubset& s : a->m_subsets)
                hasFourth |= s.m_strLabel.find("Beam4") != std::string::npos;
            EXPECT_EQ(hasFourth, c.fourth) << type << " " << c.newer << " " << c.beams;
            // Type 3 has three beams and no average; types 4 and 5 have three beams plus an
            // average. With the fourth beam, type 4 therefore comes to 4 + 1 = 5 subsets.
            EXPECT_EQ(a->GetSubsetCount(), (type == 3 ? 3 : 4) + (c.fourth ? 1 : 0)) << type;
        }
    }
}

TEST(ContTSGraph, CellLabelsCountFromZeroWithTheZCellAndFromOneWithout)
{
    struct Case {
        int cell;
        bool zCell;
        const char* speed;
    };
    // The number shown is the cell with a Z cell and the cell plus one without: cell 3 gives
    // "Speed 3" or "Speed 4". Cell -1 means no cell and leaves the bare name in both cases.
    const Case cases[] = {{0, true, "Speed 0"}, {0, false, "Speed 1"}, {3, true, "Speed 3"}, {3, false, "Speed 4"},
                          {-1, false, "Speed"}, {-1, true, "Speed"}};
    for (const Case& c : cases) {
        Graph t;
        const CPEAxis* a = t.g.AddAxis(0, c.cell, c.zCell);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_subsets.front().m_strLabel, c.speed);
        // Only the label shifts. The parameter stays the cell as passed in, since loading uses it
        // to look up the series.
        EXPECT_EQ(a->m_subsets.front().m_nParameter, c.cell);
    }
    // The averages are never numbered.
    Graph t;
    const CPEAxis* a = t.g.AddAxis(4, 2, true);
    EXPECT_EQ(a->m_subsets.back().m_strLabel, "SNR Average");
    // The average still belongs to cell 2, even though its label does not say so.
    EXPECT_EQ(a->m_subsets.back().m_nParameter, 2);
}

TEST(ContTSGraph, AToggleOfAShownTypeRemovesItsAxisButNeverTheLast)
{
    Graph t;
    t.g.CreateDefaultAxes();
    ASSERT_EQ(t.g.GetAxisCount(), 2);
    EXPECT_EQ(t.g.m_axes.front().m_nQuantity, 7);
    EXPECT_EQ(t.g.m_axes.back().m_nQuantity, 8);
    // An axis is identified by its type together with its cell, so type 0 may be shown once for
    // each cell.
    ASSERT_NE(t.g.AddAxis(0, 2, false), nullptr);
    ASSERT_NE(t.g.AddAxis(0, 5, false), nullptr); // another cell: a further axis
    EXPECT_EQ(t.g.GetAxisCount(), 4);
    // Null here reports a removal, not a failure; a caller can tell the two apart only by the axis
    // count or FindAxis.
    EXPECT_EQ(t.g.AddAxis(0, 2, false), nullptr); // the same cell again: removed
    EXPECT_EQ(t.g.GetAxisCount(), 3);
    EXPECT_NE(t.g.FindAxis(0, 5), -1);
    EXPECT_EQ(t.g.FindAxis(0, 2), -1);
    // Removing both default axes takes the count from 3 to 1, which leaves type 0 with cell 5 as
    // the last axis.
    EXPECT_EQ(t.g.AddAxis(7, -1, false), nullptr);
    EXPECT_EQ(t.g.AddAxis(8, -1, false), nullptr);
    // A refused removal also returns null, just like a successful one, so the count below is what
    // proves the axis is still there.
    EXPECT_EQ(t.g.AddAxis(0, 5, false), nullptr); // the last axis stays
    EXPECT_EQ(t.g.GetAxisCount(), 1);
}

// ---- the per-cell types ----

struct ExpectCell {
    // A per-cell type has one data id and one base label; its subsets differ only in cell number
    // and colour. There is no right scale to list.
    int type;
    const char* left;
    double min, max;
    int id;
    const char* label;
};

// Types 13 to 29 map to ids 0 to 16 (type minus 13). The correlations, 30 to 34, map to 22 to 26
// (type minus 8), skipping ids 17 to 21, which are the count amplitudes of fixed type 5.
const ExpectCell kCellTable[] = {
    {13, "Speed (m/s)", 0, 2, 0, "Speed"},
    {14, "Direction (deg)", 0, 360, 1, "Direction"},
    {15, "East velocity (m/s)", -2, 2, 2, "Vel East"},
    {16, "North velocity (m/s)", -2, 2, 3, "Vel North"},
    {17, "Up velocity (m/s)", -2, 2, 4, "Vel Up"},
    {18, "X velocity (m/s)", -2, 2, 5, "Vel X"},
    {19, "Y velocity (m/s)", -2, 2, 6, "Vel Y"},
    {20, "Z velocity (m/s)", -2, 2, 7, "Vel Z"},
    {21, "Beam1 velocity (m/s)", -2, 2, 8, "Vel Beam1"},
    {22, "Beam2 velocity (m/s)", -2, 2, 9, "Vel Beam2"},
    {23, "Beam3 velocity (m/s)", -2, 2, 10, "Vel Beam3"},
    {24, "Beam4 velocity (m/s)", -2, 2, 11, "Vel Beam4"},
    {25, "Beam1 signal strength (dB)", 0, 250, 12, "SNR Beam1"},
    {26, "Beam2 signal strength (dB)", 0, 250, 13, "SNR Beam2"},
    {27, "Beam3 signal strength (dB)", 0, 250, 14, "SNR Beam3"},
    {28, "Beam4 signal strength (dB)", 0, 250, 15, "SNR Beam4"},
    {29, "Average signal strength (dB)", 0, 250, 16, "SNR Average"},
    {30, "Beam1 correlation (%)", 0, 100, 22, "Corr Beam1"},
    {31, "Beam2 correlation (%)", 0, 100, 23, "Corr Beam2"},
    {32, "Beam3 correlation (%)", 0, 100, 24, "Corr Beam3"},
    {33, "Beam4 correlation (%)", 0, 100, 25, "Corr Beam4"},
    {34, "Average correlation (%)", 0, 100, 26, "Corr Average"},
};

// Two cell marks: cell 2 and cell 7, in that order.
void MarkCells(CAnnotations& marks)
{
    // The colours differ from those of the fixed types, so a match proves that a subset takes its
    // colour from its mark.
    marks.Add("c2", 2.0, 2, 0, static_cast<int>(0xFF112233u));
    marks.Add("c7", 7.0, 7, 0, static_cast<int>(0xFF445566u));
}

TEST(ContTSGraph, ThePerCellTypesHaveASubsetPerCellMark)
{
    for (const ExpectCell& e : kCellTable) {
        for (bool zCell : {false, true}) {
            Graph t;
            // The marks must exist before the axis is made, as AddCellAxis creates one subset for
            // each of them.
            MarkCells(t.g.m_cellMarks);
            CPEAxis* a = t.g.AddCellAxis(e.type, t.g.m_cellMarks, zCell);
            ASSERT_NE(a, nullptr) << e.type;
            EXPECT_EQ(a->m_nQuantity, e.type);
            EXPECT_EQ(a->m_strLeftLabel, e.left) << e.type;
            EXPECT_EQ(a->m_strRightLabel, "") << e.type;
            EXPECT_EQ(a->m_nLeftMode, 1);
            EXPECT_EQ(a->m_nLeftType, 0);
            EXPECT_EQ(a->m_dLeftMin, e.min) << e.type;
            EXPECT_EQ(a->m_dLeftMax, e.max) << e.type;
            // The same numbering base as for the fixed types: cell 2 reads " 2" with a Z cell and
            // " 3" without.
            const std::string n2 = zCell ? " 2" : " 3", n7 = zCell ? " 7" : " 8";
            // The labels are left empty because they are checked apart, below; the loop reads only
            // id, colour and parameter from these rows.
            const std::vector<ExpectSubset> want = {
                {e.id, "", 0xFF112233u, false, 2, 0, true}, {e.id, "", 0xFF445566u, false, 7, 0, true}};
            ASSERT_EQ(a->GetSubsetCount(), 2);
            EXPECT_EQ(a->m_subsets.front().m_strLabel, e.label + n2);
            EXPECT_EQ(a->m_subsets.back().m_strLabel, e.label + n7);
            auto it = a->m_subsets.begin();
            for (const ExpectSubset& w : want) {
                const CPESubset& s = *it++;
                EXPECT_EQ(s.m_nDataId, w.id);
                EXPECT_EQ(static_cast<uint32_t>(s.m_nColour), w.colour);
                EXPECT_EQ(static_cast<uint32_t>(s.m_nColour2), w.colour);
                EXPECT_EQ(s.m_nParameter, w.parameter);
                EXPECT_EQ(s.m_nStyle, 0);
                EXPECT_FALSE(s.m_bRightScale);
            }
        }
    }
}

TEST(ContTSGraph, APerCellTypeWithoutMarksDoesNothing)
{
    Graph t;
    t.g.CreateDefaultAxes();
    // Without marks there would be no subsets, so no axis is made and the two default ones stay
    // untouched.
    EXPECT_EQ(t.g.AddCellAxis(13, t.g.m_cellMarks, false), nullptr);
    EXPECT_EQ(t.g.GetAxisCount(), 2);
    // Not a per-cell type.
    MarkCells(t.g.m_cellMarks);
    // Marks are present now, so the null can only come from type 12, the last of the fixed types.
    EXPECT_EQ(t.g.AddCellAxis(12, t.g.m_cellMarks, false), nullptr);
    EXPECT_EQ(t.g.GetAxisCount(), 2);
}

// ---- a stored axis read back ----

TEST(ContTSGraph, AStoredAxisGetsItsTypeBackFromItsLabels)
{
    Graph t;
    t.g.m_bNewerPlatform = true;
    t.g.m_nBeams = 4;
    for (const ExpectType& e : FixedTable()) {
        Graph one;
        CPEAxis* a = one.g.AddAxis(e.type, 1, false);
        // Works on a copy with the type wiped, so the answer has to come from what else the axis
        // holds. The axis labels are not enough: types 1, 2 and 3 share "Velocity (m/s)", an empty
        // right label and the same scales, and differ only in their subsets.
        CPEAxis stored = *a;
        stored.m_nQuantity = -1;
        EXPECT_EQ(CContTSGraph::RecoverGraphType(stored), e.type);
    }
    for (const ExpectCell& e : kCellTable) {
        Graph one;
        MarkCells(one.g.m_cellMarks);
        CPEAxis stored = *one.g.AddCellAxis(e.type, one.g.m_cellMarks, false);
        stored.m_nQuantity = -1;
        EXPECT_EQ(CContTSGraph::RecoverGraphType(stored), e.type);
    }
    CPEAxis other;
    // A left label found in neither table must give -1 rather than a nearest match.
    other.SetLabels("Something (x)", nullptr);
    EXPECT_EQ(CContTSGraph::RecoverGraphType(other), -1);
}

// ---- loading ----

using panetest::LoadedDoc;

// Returns an empty vector when the range does not fit, so a chart with too little data fails the
// comparison instead of being read past its end. With 15 values, first 10 and n 10 give nothing.
std::vector<double> Slice(const std::vector<double>& v, size_t first, size_t n)
{
    if (v.size() < first + n)
        return {};
    return {v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(first + n)};
}

TEST(ContTSGraph, LoadDataPutsEachSubsetsSeriesAtItsIndex)
{
    LoadedDoc d;
    ASSERT_TRUE(d.loaded);
    Graph t;
    // The axes built here hold 2 + 3 default subsets, 2 for speed and direction, 4 status lines, 2
    // correlations and 4 beams: 17 in all, each needing its own run of points.
    t.g.CreateDefaultAxes();
    t.g.AddAxis(0, 2, false);
    t.g.AddAxis(11, -1, false);
    MarkCells(t.g.m_cellMarks);
    t.g.AddCellAxis(30, t.g.m_cellMarks, false); // correlation: no series
    // A fourth beam made while the graph took the file as four-beam XB3RP.
    t.g.m_bNewerPlatform = true;
    t.g.m_nBeams = 4;
    t.g.AddAxis(3, 1, false);
    t.g.ApplyAxes();
    ASSERT_TRUE(t.g.LoadData(&d.doc));
    // Loading replaces both fields with what the file says. The axis made earlier keeps its
    // fourth-beam subset, which then has no series to show.
    EXPECT_FALSE(t.g.m_bNewerPlatform);
    EXPECT_EQ(t.g.m_nBeams, 3);

    const CGraphData& series = d.doc.GetGraphData();
    const int n = series.GetCount();
    ASSERT_EQ(n, 10);
    // The chart's point count is per subset, not the total over all of them.
    EXPECT_EQ(ChartGetInt(t.h(), kPoints), n);
    std::vector<unsigned> ids, params;
    // Fills two parallel arrays; position i in them is also the position of that subset's data in
    // the chart.
    const int subsets = t.g.GetSubsetKeys(ids, params);
    const std::vector<double> xs = t.M().GetNums(kXDates), ys = t.M().GetNums(kYData);
    int missing = 0;
    for (int i = 0; i < subsets; ++i) {
        const double* times = nullptr;
        const float* values = nullptr;
        // The keys come back unsigned, so a parameter of -1 arrives as a huge number and the cast
        // to int restores it. Both pointers are read for n elements below, also for ids without a
        // series.
        series.GetSeries(static_cast<int>(ids[static_cast<size_t>(i)]), static_cast<int>(params[static_cast<size_t>(i)]),
                         &times, &values);
        // All subsets lie end to end in one flat array: with n = 10, subset 3 occupies elements 30
        // to 39.
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(n);
        EXPECT_EQ(Slice(xs, at, n), std::vector<double>(times, times + n)) << i;
        // Widening float to double is exact, so plain equality is right here.
        EXPECT_EQ(Slice(ys, at, n), std::vector<double>(values, values + n)) << i;
        const unsigned id = ids[static_cast<size_t>(i)];
        // Id 22 is the first beam's correlation, present once per cell mark, and 11 is the fourth
        // beam's velocity. They give 2 + 1 = 3 missing curves.
        if (id == 22 || id == 11) {
            ++missing;
            // A curve without a series is still filled to its full length, with -99999 at each
            // point, so the subsets after it keep their place in the flat array.
            EXPECT_EQ(Slice(ys, at, n), std::vector<double>(static_cast<size_t>(n), -99999.0)) << id;
        }
    }
    // The two correlation curves and the fourth beam have no series.
    EXPECT_EQ(missing, 3);
    // Two and a half minutes as a fraction of a day: 150 / 86400, about 0.001736.
    EXPECT_DOUBLE_EQ(GetChartDouble(t.h(), kXBreakStep), 2.5 * 60.0 / 86400.0);
    EXPECT_EQ(t.M().GetDouble(kXMin), d.doc.GetStartTime().GetDateMs());
    EXPECT_EQ(t.M().GetDouble(kXMax), d.doc.GetEndTime().GetDateMs());
    EXPECT_EQ(t.M().GetInt(kXType), 3);
    // The status axis keeps its four lines.
    EXPECT_EQ(t.M().GetNums(kHPos), (std::vector<double>{1, 2, 3, 4}));
}

TEST(ContTSGraph, LoadDataNeedsADocumentAndSubsets)
{
    LoadedDoc d;
    Graph t;
    EXPECT_FALSE(t.g.LoadData(nullptr));
    // This graph has no axes, hence no subsets, and a document alone is not enough.
    EXPECT_FALSE(t.g.LoadData(&d.doc));
}

// A single-cell profiler: the axes of types 0 .. 5 carry no cell, and read the file's one cell.
Bytes SingleCellFile()
{
    testsupport::DataFileBuilder file(ProfilerConfig(3, 1));
    // Twelve profiles with time arguments 0, 60, up to 660, whose velocity and amplitude vary with
    // k.
    for (int k = 0; k <= 11; ++k)
        file.Add(Profile(60 * k, 3, 1, static_cast<int16_t>(FixtureVelocity(k)), static_cast<uint8_t>(FixtureAmplitude(k))));
    return file.Data();
}

TEST(ContTSGraph, ASingleCellFilesAxesWithoutCellReadCellZero)
{
    LoadedDoc d(SingleCellFile());
    ASSERT_TRUE(d.loaded);
    ASSERT_EQ(d.doc.GetNumberOfCells(), 1);
    Graph t;
    // No cell is given, so the label has no number, yet the load below has to find the data of
    // cell 0.
    const CPEAxis* a = t.g.AddAxis(2, -1, false);
    EXPECT_EQ(a->m_subsets.front().m_strLabel, "Vel X");
    t.g.ApplyAxes();
    ASSERT_TRUE(t.g.LoadData(&d.doc));
    const CGraphData& series = d.doc.GetGraphData();
    const int n = series.GetCount();
    ASSERT_GT(n, 0);
    const std::vector<double> ys = t.M().GetNums(kYData);
    for (int i = 0; i < 3; ++i) {
        const float* values = nullptr;
        // Type 2 holds ids 5, 6 and 7 in that order, so subset i is compared with id 5 + i of cell
        // 0. The times are not needed here and are passed as null.
        series.GetSeries(5 + i, 0, nullptr, &values);
        EXPECT_EQ(Slice(ys, static_cast<size_t>(i * n), static_cast<size_t>(n)), std::vector<double>(values, values + n));
        // Without this the comparison above would also pass if both sides held nothing but the
        // missing value.
        EXPECT_NE(ys[static_cast<size_t>(i * n)], -99999.0);
    }
}

TEST(ContTSGraph, IdsWithoutSeriesLoadNothingAndKeepTheirLabels)
{
    LoadedDoc d;
    // The five correlation types and the fourth beam's velocity, that is ids 22 to 26 and 11.
    for (int type : {30, 31, 32, 33, 34, 24}) {
        Graph t;
        MarkCells(t.g.m_cellMarks);
        const CPEAxis* a = t.g.AddCellAxis(type, t.g.m_cellMarks, false);
        // A copy taken before the load, so that the later checks compare against the old text and
        // not the subset with itself.
        const std::string label = a->m_subsets.front().m_strLabel;
        t.g.ApplyAxes();
        // Having no series for any subset is not a failure: the load succeeds and fills the curves
        // with the missing value.
        ASSERT_TRUE(t.g.LoadData(&d.doc));
        for (double y : t.M().GetNums(kYData))
            EXPECT_EQ(y, -99999.0) << type;
        EXPECT_EQ(t.g.m_axes.front().m_subsets.front().m_strLabel, label);
        // The label has to survive in the chart as well as in the axis; element 0 is the first
        // subset.
        EXPECT_EQ(t.M().GetTextElement(kSubsetLabels, 0), label);
    }
}

} // namespace
