/*
 * Tests the chart wrapper from the bottom up: subsets, axes and marks on their own, then a graph
 * on a real chart, then the view that owns the graphs. Most graph tests add axes to a graph in a
 * test view, let ApplyAxes push them to the chart and read the chart's properties back, so wrapper
 * and engine are checked together. Stored sections are compared with byte sequences written by
 * hand, which pins the file format independently of the storing code. The view tests feed in
 * notifications, menu choices and mouse events and watch what reaches the view.
 */
#include "charts/PEView.h"
#include "charts/tests/ViewCommandState.h"
#include "platform/Archive.h"
#include "platform/chart/CairoCanvas.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace chartprop;

// fontconfig keeps its caches for the life of the process; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The lowest byte is red: maroon has 0x80 there, and navy has it in the blue byte. The casts are
// needed because the values exceed the range of int.
constexpr int kMaroon = static_cast<int>(0xFF000080u), kGreen = static_cast<int>(0xFF008000u),
              kOlive = static_cast<int>(0xFF008080u), kNavy = static_cast<int>(0xFF800000u);

// A graph that counts InitChart calls.
class CountingGraph : public CPEGraph {
public:
    const char* GetRuntimeClassName() const override { return "CountingGraph"; }
    // Counts after the base class has done its work. The serialization tests use the count to see
    // whether a load restored the stored chart or had to set it up again.
    void InitChart() override
    {
        CPEGraph::InitChart();
        ++inits;
    }
    int inits = 0;
};

// A view that counts updates and keeps one graph.
class TestView : public CPEView {
public:
    explicit TestView(INoticeSink* n = nullptr) : CPEView(n) {}
    // Only notes the hint, so a test can tell which updates arrived and in what order.
    void OnUpdate(CPEView*, int hint, void*) override { updates.push_back(hint); }
    CountingGraph* Add()
    {
        // The cast holds because the factory makes nothing but counting graphs; a null result
        // stays null.
        return static_cast<CountingGraph*>(AddGraph([] { return std::make_unique<CountingGraph>(); }));
    }
    std::vector<int> updates;
};

// Reads the first element of a double property, or gives 0 if the chart writes nothing.
double GetD(HCHART h, int prop)
{
    double v = 0;
    ChartGetArray(h, prop, &v, 1);
    return v;
}

std::vector<int> GetInts(HCHART h, int prop)
{
    std::vector<int> v(64);
    // Cuts the vector to the number of elements the chart reports, so comparisons also check the
    // length.
    v.resize(static_cast<size_t>(ChartGetArray(h, prop, v.data(), 64)));
    return v;
}

// An axis of the quantity with n left subsets of data ids base, base+1, ...
CPEAxis* AddAxis(CPEGraph& g, int quantity, int n, int base = 0)
{
    CPEAxis* a = g.ToggleAxis(quantity, -1);
    // ToggleAxis gives null both when it refuses an axis and when it removes one, so there is
    // nothing to add subsets to.
    if (!a) return nullptr;
    for (int i = 0; i < n; ++i) a->AddSubset(base + i);
    return a;
}

// Little-endian writers for the hand-laid sections.
struct Bytes {
    std::vector<uint8_t> b;
    // Writes the low byte first. The value is made unsigned before the shift, so negative numbers
    // are well defined: -1 becomes four bytes of 0xFF.
    Bytes& I(int32_t v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& D(double v)
    {
        uint64_t u;
        // Copies the bits of the double as they are, without a conversion of the number.
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    Bytes& S(const std::string& s)
    {
        // One length byte and then the characters without a terminator, which is enough for the
        // short labels used here.
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Two-byte numbers are used for the counts in front of the lists.
    Bytes& W(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
};

// An archive made without a buffer stores; one built from bytes loads. Both go through the same
// Serialize.
std::vector<uint8_t> Store(CObject& o)
{
    CArchive ar;
    o.Serialize(ar);
    return ar.GetBuffer();
}

}  // namespace

// ---- Subsets, axes, marks ----

TEST(ChartSubset, ParameterNumbersTheLabelOnlyWithBothPositive)
{
    struct Case {
        int parameter, base;
        const char* label;
    };
    // The number shown is parameter plus base: 5 and 1 give "Speed 6". Zero counts as present, so
    // 0 and 0 give "Speed 0", while -1 on either side leaves the label alone.
    for (const Case& k : {Case{5, 1, "Speed 6"}, Case{5, -1, "Speed"}, Case{-1, 1, "Speed"}, Case{0, 0, "Speed 0"}}) {
        CPESubset s;
        // The style comes first because it sets the label to which SetParameter adds the number.
        s.SetStyle("Speed", 1, 2, 0);
        s.SetParameter(k.parameter, k.base);
        EXPECT_EQ(s.m_strLabel, k.label);
        EXPECT_EQ(s.m_nParameter, k.parameter);
    }
}

TEST(ChartAxis, LeftSubsetAfterRightIsRefusedAndCopiesDropStatusMarks)
{
    CPEAxis a;
    a.Init(nullptr, 7, 0, 4);
    ASSERT_NE(a.AddSubset(1), nullptr);
    CPESubset* r = a.AddSubset(2, true);
    ASSERT_NE(r, nullptr);
    // The axis begins at chart index 4, so its second subset is 5.
    EXPECT_EQ(r->m_nChartIndex, 5);
    // Left subsets must all stand before the right ones. The refusal gives null and changes
    // neither count.
    EXPECT_EQ(a.AddSubset(3, false), nullptr);
    EXPECT_EQ(a.GetSubsetCount(), 2);
    EXPECT_EQ(a.m_nRightSubsets, 1);
    a.EnableStatusMarks();
    CPEAxis copy(a);
    // The status marks are not copied, while the subsets and the quantity are.
    EXPECT_FALSE(copy.m_bStatusMarks);
    EXPECT_EQ(copy.GetSubsetCount(), 2);
    EXPECT_EQ(copy.m_nQuantity, 7);
}

TEST(ChartAxis, SerializeMatchesHandLaidBytesAndLoadsWithoutQuantity)
{
    CPEAxis a;
    a.Init(nullptr, 11, 2, 3);
    a.SetLabels("L", nullptr);
    a.SetLeftScale(1, 3, -1.5, 2.5);
    a.SetRightScale(2, 0, 1, 10);
    a.EnableStatusMarks();
    CPESubset* s = a.AddSubset(9, true);
    s->SetStyle("V", 0x11, 0x22, 2);
    s->SetParameter(4, -1);
    s->SetListFlags(true, false);
    Bytes want;
    // The axis begins with its key 2, first subset 3 and one right subset. Its labels and the left
    // and right scales follow, then the number of subsets as a two-byte word.
    want.I(2).I(3).I(1).S("L").S("").I(1).I(3).D(-1.5).D(2.5).I(2).I(0).D(1).D(10).W(1);
    // The subset begins with chart index 3, data id 9 and parameter 4. The base of -1 kept the
    // number out of the label.
    want.I(3).I(9).I(4).I(1).I(1).I(0).S("V").I(0x11).I(0x22).I(2).I(0).I(3);
    EXPECT_EQ(Store(a), want.b);
    CArchive in(want.b);
    CPEAxis back;
    back.Serialize(in);
    // Neither the quantity nor the status marks are in the section, so a loaded axis has -1 and
    // false until its owner sets them. That is also why storing it again gives the same bytes.
    EXPECT_EQ(back.m_nQuantity, -1);
    EXPECT_FALSE(back.m_bStatusMarks);
    EXPECT_EQ(Store(back), want.b);
}

TEST(ChartAnnotation, SerializeMatchesHandLaidBytes)
{
    CPEAnnotation m;
    // No chart is needed to store a mark, so the handle is null.
    m.Init(nullptr, 3, 1);
    m.Set("Cell 4", kNavy, 2, 0, 12.5, 4);
    Bytes want;
    // The section ends with the position 12.5 and the tag 4.
    want.I(3).I(1).S("Cell 4").I(kNavy).I(2).I(1).D(12.5).I(4);
    EXPECT_EQ(Store(m), want.b);
}

TEST(ChartAnnotations, PaletteHandsOutTheLeastUsedColour)
{
    CAnnotations list;
    // The colour argument 16 asks for one from the palette, and Add returns the new number of
    // marks.
    EXPECT_EQ(list.Add("a", 1, 0, 0, 16), 1);
    EXPECT_EQ(list.Add("b", 2, 0, 0, 16), 2);
    EXPECT_EQ(list.Add("c", 3, 0, 0, 16), 3);
    EXPECT_EQ(list.GetColor(0), kMaroon);
    EXPECT_EQ(list.GetColor(1), kGreen);
    EXPECT_EQ(list.GetColor(2), kOlive);
    // Removing "b" takes green's counter back to 0 while maroon and olive stay at 1, so the next
    // mark gets green. The return value is the number of marks left.
    EXPECT_EQ(list.RemoveAt(1), 2);
    list.Add("d", 4, 0, 0, 16);
    EXPECT_EQ(list.GetColor(2), kGreen);
    // An index outside the list gives -1 instead of failing.
    EXPECT_EQ(list.GetColor(5), -1);
    EXPECT_EQ(list.GetTag(-1), -1);
    EXPECT_EQ(list.RemoveAt(3), -1);
}

TEST(ChartAnnotations, ExplicitPaletteColourDrivesACounterBelowZero)
{
    CAnnotations list;
    list.Add("x", 1, 0, 0, kMaroon);  // counts nothing
    list.RemoveAt(0);                 // but lowers maroon's counter to -1
    EXPECT_EQ(list.m_useCounts[0], -1);
    list.Add("y", 1, 0, 0, 16);
    // The search begins at counters of 0, so maroon at -1 is passed over and green, the next at 0,
    // is taken.
    EXPECT_EQ(list.GetColor(0), kGreen);
    // With every counter below 0 the first colour is used and nothing counts.
    list.m_useCounts.fill(-1);
    list.Add("z", 1, 0, 0, 16);
    EXPECT_EQ(list.GetColor(1), kMaroon);
    for (int c : list.m_useCounts) EXPECT_EQ(c, -1);
    // Removing everything also sets the counters back to 0, which ends the imbalance made above.
    list.RemoveAll();
    for (int c : list.m_useCounts) EXPECT_EQ(c, 0);
}

TEST(ChartAnnotations, SixteenMarksAtMostAndApplyFillsTheArrays)
{
    ChartRect r{0, 0, 640, 400};
    HCHART h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 1);
    CAnnotations list;
    // The list writes its marks to this chart, as horizontal lines because of the kind 1.
    list.Attach(h, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(list.Add("m", i, i, 1, 16), i + 1);
    // The seventeenth mark is refused with -1, and the chart still holds 16.
    EXPECT_EQ(list.Add("m", 99, 0, 0, 16), -1);
    EXPECT_EQ(GetD(h, kHPos), 0.0);
    // Larger than the limit, so a surplus mark would show in the returned count.
    double pos[20];
    EXPECT_EQ(ChartGetArray(h, kHPos, pos, 20), 16);
    EXPECT_EQ(pos[15], 15.0);
    EXPECT_EQ(GetInts(h, kHType).size(), 16u);
    list.RemoveAt(0);
    EXPECT_EQ(ChartGetArray(h, kHPos, pos, 20), 15);
    // Removing the first mark moves the others down, so the position 1 is now at index 0.
    EXPECT_EQ(pos[0], 1.0);
    // RemoveAll on an empty list leaves the chart alone.
    CAnnotations empty;
    empty.Attach(h, 1);
    // Both lists share one chart, so clearing it here would wipe the 15 marks of the other list.
    empty.RemoveAll();
    EXPECT_EQ(ChartGetArray(h, kHPos, pos, 20), 15);
    // This chart was created without a graph, so the test has to destroy it.
    ChartDestroy(h);
}

// ---- Graph ----

TEST(ChartGraph, ScalesClampToTheLimitsExceptTheRightScale)
{
    TestView v;
    CPEGraph* g = v.Add();
    ASSERT_NE(g, nullptr);
    g->SetXLimits(10, 20);
    // The requested 0 to 30 is cut to the limits 10 to 20, in the graph's fields as well as in the
    // chart.
    g->SetXScale(1, 3, 0, 30);
    EXPECT_EQ(g->m_dXMin, 10);
    EXPECT_EQ(g->m_dXMax, 20);
    EXPECT_EQ(GetD(g->m_hChart, kXMin), 10);
    EXPECT_EQ(GetD(g->m_hChart, kXMax), 20);
    g->SetYLimits(0, 1);
    g->SetYScale(1, 3, -5, 5);
    EXPECT_EQ(GetD(g->m_hChart, kYMin), 0);
    EXPECT_EQ(GetD(g->m_hChart, kYMax), 1);
    // The right scale has no limits of its own: -5 to 500 goes through although Y is limited to 0
    // to 1.
    g->SetRightYScale(1, 3, -5, 500);
    EXPECT_EQ(GetD(g->m_hChart, kRMin), -5);
    EXPECT_EQ(GetD(g->m_hChart, kRMax), 500);
    int mode, type;
    double lo, hi;
    g->GetXScale(mode, type, lo, hi);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(type, 3);
}

TEST(ChartGraph, ZoomSetsYOnlyWithOneAxisAndUndoClearsTheFlag)
{
    TestView v;
    CPEGraph* g = v.Add();
    AddAxis(*g, 1, 1);
    AddAxis(*g, 2, 1);
    g->ApplyAxes();
    // X is to run from 1 to 2 and Y from 3 to 4, but with two axes the Y range is left out and its
    // minimum stays 0.
    g->Zoom(4, 1, 2, 3, 4);
    EXPECT_EQ(ChartGetInt(g->m_hChart, kZoomed), 1);
    EXPECT_EQ(GetD(g->m_hChart, kZoomYMin), 0.0);
    g->Zoom(5, 1, 2, 3, 4);
    EXPECT_EQ(GetD(g->m_hChart, kZoomXMax), 2.0);
    double x0, x1, y0, y1;
    g->GetVisibleRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 1.0);
    EXPECT_EQ(x1, 2.0);
    // Set by hand, so the check below shows that undoing the zoom is what clears it.
    v.m_bZoomed = true;
    g->UndoZoom();  // 53053 → 3967 → the view's zoom out
    EXPECT_EQ(ChartGetInt(g->m_hChart, kZoomed), 0);
    EXPECT_FALSE(v.m_bZoomed);
}

TEST(ChartGraph, PointIndexRoundsHalvesAwayAndClamps)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    ChartSetInt(h, kSubsets, 1);
    ChartSetInt(h, kPoints, 10);
    const double x[10] = {100, 102, 104, 106, 108, 110, 112, 114, 116, 118};
    ChartSetArray(h, kXDates, x, 10);
    struct Case {
        double x;
        int index;
    };
    // The points are 2 apart: 103 lies 1.5 steps in and rounds to 2, 102.9 at 1.45 steps gives 1,
    // and 107 at 3.5 gives 4. Values before the first point become 0, and those beyond the last
    // become 9.
    for (const Case& k : {Case{103, 2}, Case{102.9, 1}, Case{99, 0}, Case{1e12, 9}, Case{-1e300, 0}, Case{107.0, 4}})
        EXPECT_EQ(g->GetPointIndex(k.x), k.index) << k.x;
    // Equal times leave no step to divide by, and falling times have a negative one; index 0 is
    // returned for both.
    const double flat[2] = {5, 5};
    ChartSetArray(h, kXDates, flat, 2);
    EXPECT_EQ(g->GetPointIndex(7), 0);
    const double down[2] = {5, 4};
    ChartSetArray(h, kXDates, down, 2);
    EXPECT_EQ(g->GetPointIndex(7), 0);
}

TEST(ChartGraph, ToggleAxisAddsRemovesAndStopsAtSixteen)
{
    // Declared before the view, so the sink outlives the view that holds a pointer to it.
    testsupport::RecordingNoticeSink notices;
    TestView v(&notices);
    CPEGraph* g = v.Add();
    ASSERT_NE(AddAxis(*g, 0, 1), nullptr);
    EXPECT_EQ(g->ToggleAxis(0, -1), nullptr);  // the only axis stays
    EXPECT_EQ(g->GetAxisCount(), 1);
    // Fifteen more axes bring the graph to its limit of 16.
    for (int q = 1; q < 16; ++q) ASSERT_NE(AddAxis(*g, q, 1), nullptr);
    // The refused axis gives null and one notice, and the count stays at 16. Removing an axis also
    // gives null, so only the count tells the two apart.
    EXPECT_EQ(g->ToggleAxis(99, -1), nullptr);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0], CPEGraph::kTooManyAxes);
    EXPECT_EQ(g->GetAxisCount(), 16);
    g->ApplyAxes();
    EXPECT_EQ(g->ToggleAxis(3, -1), nullptr);  // removes the axis of quantity 3
    EXPECT_EQ(g->GetAxisCount(), 15);
    int key = 0;
    // The keys are dealt out again without a gap, so the axis of quantity 4 moves from place 4 to
    // 3.
    for (const CPEAxis& a : g->m_axes) EXPECT_EQ(a.m_nKey, key++);
    EXPECT_EQ(g->FindAxis(3, -1), -1);
    EXPECT_EQ(g->FindAxis(4, -1), 3);
}

TEST(ChartGraph, ApplyAxesPushesCountsHeightsAndLists)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    // This axis has ids 10 and 11; the second has 20 on the left and 21 on the right.
    CPEAxis* a = AddAxis(*g, 0, 2, 10);
    CPEAxis* b = AddAxis(*g, 1, 1, 20);
    b->AddSubset(21, true);
    for (CPESubset& s : a->m_subsets) s.SetListFlags(true, false);
    for (CPESubset& s : b->m_subsets) s.SetListFlags(false, false);
    a->m_nKey = 7;  // renumbered by ApplyAxes
    g->ApplyAxes();
    EXPECT_EQ(a->m_nKey, 0);
    EXPECT_EQ(b->m_nKey, 1);
    // The first axis takes chart indexes 0 and 1, so the second begins at 2.
    EXPECT_EQ(b->m_nFirstSubset, 2);
    EXPECT_EQ(GetInts(h, kSubsetsPerAxis), (std::vector<int>{2, 2}));
    EXPECT_EQ(ChartGetInt(h, kSubsets), 4);
    float heights[4] = {};
    ASSERT_EQ(ChartGetArray(h, kAxisHeights, heights, 4), 2);
    // Two axes share the height evenly.
    EXPECT_FLOAT_EQ(heights[0], 0.5f);
    EXPECT_EQ(GetInts(h, kDrawnSubsets), (std::vector<int>{0, 1}));
    // No subset wants a legend entry, and the empty list is sent as a single -1.
    EXPECT_EQ(GetInts(h, kLegendSubsets), (std::vector<int>{-1}));
    // The number of right subsets is a property of one axis, so that axis must be made the working
    // axis before it is read.
    ChartSetInt(h, kWorkingAxis, 1);
    EXPECT_EQ(ChartGetInt(h, kRightSubsets), 1);
    std::vector<unsigned> ids, params;
    EXPECT_EQ(g->GetSubsetKeys(ids, params), 4);
    EXPECT_EQ(ids, (std::vector<unsigned>{10, 11, 20, 21}));
    EXPECT_EQ(g->FindSubset(20)->m_nChartIndex, 2);
    EXPECT_EQ(g->FindSubset(99), nullptr);
}

TEST(ChartGraph, StatusMarksOfTheCurrentStatusAxis)
{
    TestView v;
    CPEGraph* g = v.Add();
    CPEAxis* a = AddAxis(*g, 11, 1);
    // The marks come from the axis's quantity, not from its subsets: one subset here yields four
    // lines.
    a->EnableStatusMarks();
    g->ApplyAxes();
    double pos[8];
    ASSERT_EQ(ChartGetArray(g->m_hChart, kHPos, pos, 8), 4);
    EXPECT_EQ(pos[3], 4.0);
    char text[32];
    ASSERT_EQ(ChartGetElement(g->m_hChart, kHText, 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "|lRTC Alarm");
    EXPECT_EQ(GetInts(g->m_hChart, kHType), (std::vector<int>{8, 8, 8, 8}));
}

TEST(ChartGraph, FixedScalingFreezesWhatTheChartShowsAndNeverTakesTheZBranch)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    AddAxis(*g, 0, 1);
    g->ApplyAxes();
    ChartSetInt(h, kPoints, 2);
    const float x[2] = {3, 8}, y[2] = {-1, 4};
    ChartSetArray(h, kXData, x, 2);
    ChartSetArray(h, kYData, y, 2);
    // The rebuild comes before the freeze, so the limits taken over are those of the new data: X 3
    // to 8 and Y from -1.
    g->Rebuild();
    g->EnableFixedScaling();
    EXPECT_EQ(g->GetChartKind(), 304);
    EXPECT_EQ(g->m_dXMin, 3.0);
    EXPECT_EQ(g->m_dXMax, 8.0);
    EXPECT_EQ(g->m_dYMin, -1.0);
    EXPECT_EQ(ChartGetInt(h, kXType), 3);
    EXPECT_EQ(ChartGetInt(h, kRType), 3);
    EXPECT_EQ(ChartGetInt(h, kZType), 0);  // kind 312 only
    g->DisableFixedScaling();
    // Type 0 gives the limits back to the automatic scale.
    EXPECT_EQ(ChartGetInt(h, kRType), 0);
    EXPECT_EQ(ChartGetInt(h, kXType), 0);
}

TEST(ChartGraph, MenusDifferAndTheFixedCheckFollowsTheAxis)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    // Both sides are given type 3, a fixed scale, before the menu is built, and the menu shows
    // that as a check mark.
    AddAxis(*g, 0, 1)->SetLeftScale(1, 3, 0, 1);
    g->m_axes.front().SetRightScale(1, 3, 0, 1);
    g->ApplyAxes();
    g->BuildMenu();
    int check = -1;
    ChartGetCell(h, kMenuChecks, 2, 0, &check);
    EXPECT_EQ(check, 1);
    char item[32];
    ChartGetElement(h, kMenuItems, 3, item, sizeof item);
    EXPECT_STREQ(item, "Scaling...");
    const size_t full = ChartGetMenu(h).size();
    EXPECT_EQ(ChartGetInt(h, 3696), 2);
    g->BuildReducedMenu();
    EXPECT_EQ(ChartGetInt(h, 2640), 0);
    EXPECT_EQ(ChartGetInt(h, 2661), 1);
    EXPECT_LT(ChartGetMenu(h).size(), full);
}

TEST(ChartGraph, AxisAtCursorAndCursorValue)
{
    TestView v;
    // The view is given a size first, so the axis rectangles read below have room for the cursor.
    v.OnSize(640, 400);
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    AddAxis(*g, 0, 1);
    AddAxis(*g, 1, 1);
    g->ApplyAxes();
    g->Rebuild();
    ChartRect r0, r1;
    // The rectangle is answered for the working axis, so the axis is chosen before each reading.
    ChartSetInt(h, kWorkingAxis, 0);
    ChartGetArray(h, kAxisRect, &r0);
    ChartSetInt(h, kWorkingAxis, 1);
    ChartGetArray(h, kAxisRect, &r1);
    ChartMouseMove(h, r0.left + 5, r0.top + 5);
    EXPECT_EQ(g->GetAxisAtCursor(), 0);
    ChartMouseMove(h, r1.left + 5, r1.bottom - 2);
    EXPECT_EQ(g->GetAxisAtCursor(), 1);
    double x, y;
    EXPECT_TRUE(g->GetCursorValue(x, y));
    ChartMouseMove(h, 1, 1);
    EXPECT_FALSE(g->GetCursorValue(x, y));
    ChartMouseMove(h, r0.left, r0.top);  // on the edge counts as inside
    EXPECT_TRUE(g->GetCursorValue(x, y));
}

TEST(ChartGraph, MarkPointPutsOneVerticalLineAtThePoint)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    ChartSetInt(h, kSubsets, 1);
    ChartSetInt(h, kPoints, 3);
    const double x[3] = {45292.0, 45292.5, 45293.0};  // 2024-01-01 12:00:00 for point 1
    ChartSetArray(h, kXDates, x, 3);
    ChartSetInt(h, kCursorPoint, 1);
    // With -1 the point under the chart's cursor is taken, here 1, and its index is returned.
    EXPECT_EQ(g->MarkPoint(-1), 1);
    double pos[4];
    ASSERT_EQ(ChartGetArray(h, kVPos, pos, 4), 1);
    EXPECT_EQ(pos[0], 45292.5);
    char text[32];
    ChartGetElement(h, kVText, 0, text, sizeof text);
    // The half day in 45292.5 is noon; the mark shows only the time.
    EXPECT_STREQ(text, "|b 12:00:00");
    EXPECT_EQ(ChartGetInt(h, 3244), 100);
}

TEST(ChartGraph, SectionRoundTripsAndMatchesHandLaidBytes)
{
    TestView v;
    CountingGraph* g = v.Add();
    g->InitChart();
    g->m_nGridRow = 1;
    g->SetXScale(1, 3, 2.0, 4.0);
    g->m_cellMarks.Add("c", 3.5, 7, 1, kNavy);
    std::vector<uint8_t> bytes = Store(*g);
    Bytes head;
    // The section begins with control id 3000, grid row 1 and column 0, then the X scale with
    // mode, type and limits. The two words are the counts of axes (0) and of cell marks (1).
    head.I(3000).I(1).I(0).I(1).I(3).D(2.0).D(4.0).W(0).W(1);
    // The cell mark follows with its position 3.5 and tag 7; the last word is the count of the
    // other list of marks, which is empty.
    head.I(0).I(1).S("c").I(kNavy).I(1).I(1).D(3.5).I(7).W(0);
    // After the head come a four-byte length and the chart's own state. That block is the engine's
    // business, so only its presence is checked.
    ASSERT_GT(bytes.size(), head.b.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(head.b.size())), head.b);

    CountingGraph* other = v.Add();
    CArchive in(bytes);
    other->Serialize(in);
    // The stored chart state was accepted, so the load had no need to set the chart up.
    EXPECT_EQ(other->inits, 0);
    EXPECT_EQ(other->m_nControlId, 3000);
    EXPECT_EQ(other->m_nGridRow, 1);
    EXPECT_EQ(other->m_cellMarks.GetCount(), 1);
    EXPECT_EQ(GetD(other->m_hChart, kHPos), 3.5);
    char text[32];
    ChartGetText(other->m_hChart, kXLabel, text, sizeof text);
    // InitChart never ran for this graph, so its X label can only have come from the stored state.
    EXPECT_STREQ(text, "Time");
}

TEST(ChartGraph, ForeignStateRebuildsTheChartAndBadCountsFail)
{
    TestView v;
    CountingGraph* g = v.Add();
    // No axes, no marks, and a block of another program.
    Bytes foreign;
    // The last number announces three bytes of chart state, and the three bytes are none the chart
    // accepts. The load then falls back on InitChart.
    foreign.I(3000).I(0).I(0).I(0).I(0).D(0).D(100).W(0).W(0).W(0).I(3).b.insert(foreign.b.end(), {1, 2, 3});
    CArchive in(foreign.b);
    g->Serialize(in);
    EXPECT_EQ(g->inits, 1);

    Bytes tooLong;
    // The section announces 50 bytes and ends there, so the archive runs out and throws.
    tooLong.I(3000).I(0).I(0).I(0).I(0).D(0).D(100).W(0).W(0).W(0).I(50);
    CArchive in2(tooLong.b);
    EXPECT_THROW(g->Serialize(in2), CArchiveException);

    // Seventeen axes are refused with a clear message.
    Bytes many;
    many.I(3000).I(0).I(0).I(0).I(0).D(0).D(100).W(17);
    // An axis of zeros takes 64 bytes, so 80 for each leaves the archive long enough and the
    // failure must come from the count.
    many.b.resize(many.b.size() + 17 * 80, 0);
    CArchive in3(many.b);
    try {
        g->Serialize(in3);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_NE(std::string(e.what()).find("more than 16"), std::string::npos);
    }
}

// ---- View ----

TEST(ChartView, NotificationsFromOtherChartsReachNothing)
{
    TestView v;
    CPEGraph* g = v.Add();
    ChartRect r{0, 0, 100, 100};
    // It has the same control id as the graph's chart, so only the handle can tell the two apart.
    HCHART stranger = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
    EXPECT_FALSE(v.OnCommand({stranger, 3000, chartcode::kMenu}));
    EXPECT_EQ(ChartGetElement(g->m_hChart, kMenuItems, 0, static_cast<char*>(nullptr), 0), 0);
    char item[32];
    EXPECT_EQ(ChartGetElement(g->m_hChart, kMenuItems, 0, item, sizeof item), 0);  // no menu built
    EXPECT_TRUE(v.OnCommand({g->m_hChart, 3000, chartcode::kMenu}));
    EXPECT_EQ(ChartGetElement(g->m_hChart, kMenuItems, 0, item, sizeof item), 1);
    // The chart is the view's own, but the code is not one it handles.
    EXPECT_FALSE(v.OnCommand({g->m_hChart, 3000, static_cast<ChartCode>(3952)}));
    ChartDestroy(stranger);
}

TEST(ChartView, ScalingWhileOpenOnlyActivatesAndDestroyClosesIt)
{
    struct Dialog final : IScalingDialog {
        explicit Dialog(CPEView& v) : view(v) {}
        void Activate() override { ++activated; }
        void Close() override { ++closed; }
        CPEView& view;
        int activated = 0, closed = 0;
    };
    // Declared outside the block because the view closes the dialog while being destroyed, and the
    // count is read after that.
    std::unique_ptr<Dialog> dialog;
    int created = 0;
    // Not null at the start, so a null afterwards must have been passed by the view. The pointer
    // is never followed.
    CPEAxis* givenAxis = reinterpret_cast<CPEAxis*>(1);
    {
        TestView v;
        CPEGraph* g = v.Add();
        AddAxis(*g, 0, 1);
        v.SetScalingDialogFactory([&](CPEView& view, CPEGraph*, CPEAxis* axis, ChartPoint) {
            ++created;
            givenAxis = axis;
            dialog = std::make_unique<Dialog>(view);
            return dialog.get();
        });
        v.ShowScalingDialog(g, 5, {});
        EXPECT_EQ(givenAxis, nullptr);  // no axis with key 5
        // The dialog is still open, so the second request activates it instead of calling the
        // factory.
        v.ShowScalingDialog(g, 0, {});
        EXPECT_EQ(created, 1);
        EXPECT_EQ(dialog->activated, 1);
    }
    EXPECT_EQ(dialog->closed, 1);
}

TEST(ChartView, CommandsWithoutGraphsDoNothing)
{
    TestView v;
    // Both begin as true, so a false must have been written by the query.
    bool enabled = true, checked = true;
    for (int id : {CPEView::ID_FILE_PRINT, CPEView::ID_FILE_PRINT_DIRECT}) {
        EXPECT_TRUE(CommandState(v, id, enabled, checked)) << id;
        EXPECT_FALSE(enabled) << id << ": nothing to print";
    }
    EXPECT_FALSE(v.IsZoomOutEnabled());
    // The command counts as handled even though there is no graph to act on.
    EXPECT_TRUE(v.Commands().Run(CPEView::ID_VIEW_ZOOM_OUT));
    EXPECT_TRUE(v.Commands().Run(CPEView::ID_FILE_PRINT));
    EXPECT_TRUE(v.Commands().Run(CPEView::ID_FILE_EXPORT_GRAPH_DATA));
    EXPECT_FALSE(v.IsZoomOutEnabled());
    v.SetSelectMode(CPEView::SELECT_PROFILE);
    EXPECT_EQ(v.m_nSelectMode, CPEView::SELECT_PROFILE);
    EXPECT_FALSE(v.OnEraseBkgnd());
}

// The command states a frame asks a view for: the view's own rules first, then Zoom Out
// (enabled while zoomed, following the chart's zoom notifications), Export Graph Data and Print
// (there while a graph is; a plain chart view has no preview).
TEST(ChartView, CommandStatesOfTheViewThenOfEveryChartView)
{
    struct OwnRules : TestView {
        void AddCommands(CCommandTable& table) override
        {
            // The base class adds its commands first, so the view extends the table and does not
            // replace it.
            TestView::AddCommands(table);
            table.Set(33000, nullptr, [] { return CCommandTable::Checked(false, true); });
        }
    } v;
    CPEGraph* g = v.Add();
    struct Case {
        int id;
        bool handled, enabled, checked;
    };
    auto expect = [&](std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases) {
            // Both start as the opposite of what is expected, so a state that is never written
            // fails the check.
            bool enabled = !c.enabled, checked = !c.checked;
            EXPECT_EQ(CommandState(v, c.id, enabled, checked), c.handled) << when << " " << c.id;
            // For an unknown command there are no states to compare.
            if (!c.handled) continue;
            EXPECT_EQ(enabled, c.enabled) << when << " " << c.id;
            EXPECT_EQ(checked, c.checked) << when << " " << c.id;
        }
    };
    expect({{CPEView::ID_VIEW_ZOOM_OUT, true, false, false},
            {CPEView::ID_FILE_EXPORT_GRAPH_DATA, true, true, false},
            {CPEView::ID_FILE_PRINT, true, true, false},
            {CPEView::ID_FILE_PRINT_DIRECT, true, true, false},
            {CPEView::ID_FILE_PRINT_PREVIEW, true, false, false},
            {33000, true, false, true},
            {32999, false, false, false}},
           "not zoomed");
    // The notification is sent straight to the view, which shows that Zoom Out follows the
    // notification and not the chart's own state.
    v.OnChartNotification({g->m_hChart, g->m_nControlId, chartcode::kZoomIn});
    expect({{CPEView::ID_VIEW_ZOOM_OUT, true, true, false}}, "zoomed");
    v.OnChartNotification({g->m_hChart, g->m_nControlId, chartcode::kZoomOut});
    expect({{CPEView::ID_VIEW_ZOOM_OUT, true, false, false}}, "zoom ended");
}

TEST(ChartView, ToggleFixedScalingForAMissingKeyKeepsTheCheck)
{
    TestView v;
    CPEGraph* g = v.Add();
    AddAxis(*g, 0, 1);
    g->ApplyAxes();
    const int one = 1;
    ChartSetCell(g->m_hChart, kMenuChecks, 2, 0, &one);
    // No axis has the key 4, so the check mark set by hand must stay.
    v.ToggleFixedScaling(g, 4);
    int check = 0;
    ChartGetCell(g->m_hChart, kMenuChecks, 2, 0, &check);
    EXPECT_EQ(check, 1);
    // The direction is taken from the check mark: it is set, so this call switches fixed scaling
    // off, and the one after it switches it on again with type 3.
    v.ToggleFixedScaling(g, 0);
    ChartGetCell(g->m_hChart, kMenuChecks, 2, 0, &check);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(g->m_axes.front().m_nLeftType, 0);
    v.ToggleFixedScaling(g, 0);
    EXPECT_EQ(g->m_axes.front().m_nLeftType, 3);
}

TEST(ChartView, CustomMenuItemsAndRefresh)
{
    TestView v;
    CPEGraph* g = v.Add();
    AddAxis(*g, 0, 1);
    g->ApplyAxes();
    g->BuildMenu();
    auto menu = ChartGetMenu(g->m_hChart);
    ChartChooseMenu(g->m_hChart, menu[0]);  // Refresh Window
    EXPECT_EQ(v.updates, (std::vector<int>{1}));
    // With no axis under the cursor the chosen item is ignored, so the number of updates stays at
    // 1.
    v.m_nAxisUnderCursor = -1;
    ChartChooseMenu(g->m_hChart, menu[0]);
    EXPECT_EQ(v.updates.size(), 1u);
}

// Records the dialogs and the printing the chart's menu asks its window for.
struct MenuActions : IChartHost {
    // Each request leaves one word, so the order and number of actions can be compared.
    void CustomizeDialog(HCHART) override { done.emplace_back("customize"); }
    void ExportDialog(HCHART) override { done.emplace_back("export"); }
    void Print(HCHART) override { done.emplace_back("print"); }
    std::vector<std::string> done;
};

TEST(ChartView, AMenuItemAddedOrLeftOutMovesNoOtherItemsCommand)
{
    std::vector<ChartMenuItemDef> hidden = DefaultChartMenu();
    // Moves "Fixed scaling" from place 2 to 0.
    hidden.erase(hidden.begin(), hidden.begin() + 2);  // no "Refresh Window" and its separator
    std::vector<ChartMenuItemDef> added = DefaultChartMenu();
    added.insert(added.begin(), {"Show Cells", 0, 0});
    // With the new first item "Fixed scaling" stands at 3, and this separator pushes the items
    // behind it one place further.
    added.insert(added.begin() + 4, {"|", 0, 0});
    const struct {
        const char* layout;
        std::vector<ChartMenuItemDef> items;
    } layouts[] = {{"default", DefaultChartMenu()}, {"hidden", hidden}, {"added", added}};
    // What each item does, seen from the view and the chart's window.
    const struct {
        const char* text;
        const char* action;
    } actions[] = {
        {"Refresh Window", "refresh"}, {"Fixed scaling", "fixed"}, {"Scaling...", "scaling"},
        {"Customization...", "customize"}, {"Export Data...", "export"}, {"Print...", "print"},
        {"Show Cells", ""},
    };
    for (const auto& [layout, items] : layouts) {
        TestView v;
        MenuActions host;
        CPEGraph* g = v.Add();
        HCHART h = g->m_hChart;
        ChartSetHost(h, &host);
        v.SetScalingDialogFactory([&host](CPEView&, CPEGraph*, CPEAxis*, ChartPoint) -> IScalingDialog* {
            host.done.emplace_back("scaling");
            // Returning null leaves no dialog open, so no later request is turned into a mere
            // activation.
            return nullptr;
        });
        AddAxis(*g, 0, 1);
        g->ApplyAxes();
        // The items are set before BuildMenu, which sends them to the chart.
        g->SetMenuItems(items);
        g->BuildMenu();
        // The row is looked up by its command, because its place differs between the layouts.
        const int fixed = g->FindMenuItem(CPEView::ID_CHART_FIXED_SCALING);
        ASSERT_GE(fixed, 0) << layout;
        EXPECT_EQ(g->GetMenuCommand(fixed), CPEView::ID_CHART_FIXED_SCALING) << layout;
        // The check marks are the "Fixed scaling" item's alone, wherever it stands.
        for (const ChartMenuItem& item : ChartGetMenu(h)) {
            // Entries that are not marked as own are left out, since the rule concerns only the
            // items set here.
            if (!item.own) continue;
            EXPECT_EQ(item.checkable, item.text == "Fixed scaling") << layout << ": " << item.text;
        }
        for (const auto& a : actions) {
            const std::string text = a.text;
            const std::vector<ChartMenuItem> menu = ChartGetMenu(h);
            const auto item = std::find_if(menu.begin(), menu.end(),
                                           [text](const ChartMenuItem& i) { return i.own && i.text == text; });
            const bool shown = std::any_of(items.begin(), items.end(),
                                           [text](const ChartMenuItemDef& i) { return i.text == text; });
            ASSERT_EQ(item != menu.end(), shown) << layout << ": " << text;
            if (!shown) continue;
            host.done.clear();
            v.updates.clear();
            // Fixed scaling calls neither the host nor the update, so it is recognised by a change
            // of its check mark.
            int before = -1, after = -1;
            ChartGetCell(h, kMenuChecks, fixed, 0, &before);
            ASSERT_EQ(ChartChooseMenu(h, *item), 1) << layout << ": " << text;
            ChartGetCell(h, kMenuChecks, fixed, 0, &after);
            std::vector<std::string> done = host.done;
            if (!v.updates.empty()) done.emplace_back("refresh");
            if (after != before) done.emplace_back("fixed");
            const std::vector<std::string> expected =
                *a.action ? std::vector<std::string>{a.action} : std::vector<std::string>{};
            // Exactly one action is expected, so an item that sets off a neighbour's command as
            // well would fail too. "Show Cells" has no command and must do nothing.
            EXPECT_EQ(done, expected) << layout << ": " << text;
        }
    }
}

TEST(ChartView, HotSpotMovesTheCursorInTimeSeriesMode)
{
    TestView v;
    CPEGraph* g = v.Add();
    HCHART h = g->m_hChart;
    v.SetSelectMode(CPEView::SELECT_TIMESERIES);
    EXPECT_EQ(ChartGetInt(h, kCursorMode), 4);
    EXPECT_EQ(ChartGetInt(h, kCursorReadout), 1);
    ChartSetInt(h, kSubsets, 1);
    ChartSetInt(h, kPoints, 3);
    const float x[3] = {0, 1, 2}, y[3] = {0, 1, 2};
    ChartSetArray(h, kXData, x, 3);
    ChartSetArray(h, kYData, y, 3);
    g->Rebuild();
    int axis = 0, px = 0, py = 0;
    double gx = 1, gy = 1;
    // Gives the pixel of the middle point, so that the click lands on a data point.
    ChartConvertPoint(h, &axis, &px, &py, &gx, &gy, 0, 0, 1);
    ChartMouseDown(h, px, py, 1);
    ChartMouseUp(h, px, py, 1);
    // The click moves the cursor to point 1 and leaves the cursor mode of the time series in
    // place.
    EXPECT_EQ(ChartGetInt(h, kCursorPoint), 1);
    EXPECT_EQ(ChartGetInt(h, kCursorMode), 4);
}

TEST(ChartView, GridLayoutMovesEveryChart)
{
    TestView v;
    CPEGraph* a = v.Add();
    CPEGraph* b = v.Add();
    // Control ids count up from 3000 in the order in which graphs are added.
    EXPECT_EQ(b->m_nControlId, 3001);
    v.m_nRows = 2;
    v.m_nColumns = 3;
    b->m_nGridRow = 1;
    b->m_nGridColumn = 2;
    v.OnSize(641, 401);
    const ChartRect ra = ChartGetWindowRect(a->m_hChart), rb = ChartGetWindowRect(b->m_hChart);
    EXPECT_EQ(ra.left, 0);
    // 641 / 3 and 401 / 2 are cut to 213 and 200.
    EXPECT_EQ(ra.right, 213);
    EXPECT_EQ(ra.bottom, 200);
    // The product is formed before the division, giving 427; two widths of 213 would give 426.
    EXPECT_EQ(rb.left, 427);  // 641 × 2 / 3
    EXPECT_EQ(rb.top, 200);   // 401 × 1 / 2
    EXPECT_EQ(rb.right, 427 + 213);
    EXPECT_TRUE(v.OnEraseBkgnd());
    // A factory that yields nothing adds nothing, so the view still holds two graphs.
    EXPECT_EQ(v.AddGraph([] { return std::unique_ptr<CPEGraph>(); }), nullptr);
    EXPECT_EQ(v.m_graphs.size(), 2u);
}

TEST(ChartView, ReadingTellsItsListenerOnceAroundEveryGraphsLoad)
{
    // A view whose loads record whether the view's listener was told of a reading.
    struct LoadingView final : TestView {
        BOOL LoadGraphData(CPEGraph* g) override
        {
            // Notes the flag at the moment of loading, which shows whether the listener was told
            // before the load began.
            loaded.push_back({g, reading});
            return TRUE;
        }
        std::vector<std::pair<CPEGraph*, bool>> loaded;
        bool reading = false;
    } v;
    std::vector<bool> told;
    v.SetReadingListener([&](bool r) {
        told.push_back(r);
        // Mirrors the listener's last word into the view, where LoadGraphData can see it.
        v.reading = r;
    });
    CPEGraph* a = v.Add();
    CPEGraph* b = v.Add();
    {
        // The reading lasts as long as this object. LoadAllGraphs opens one of its own, but inside
        // another it tells the listener nothing, so false follows only at the end of the block.
        CPEView::Reading outer(v);
        v.LoadAllGraphs();  // nested in the outer reading
        EXPECT_EQ(told, (std::vector<bool>{true}));
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(v.loaded, (std::vector<std::pair<CPEGraph*, bool>>{{a, true}, {b, true}}));
    // Without an outer reading the call reports its own start and end.
    v.LoadAllGraphs();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}
