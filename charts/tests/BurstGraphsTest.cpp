/*
 * Pins what the wave graphs build on a chart and which commands the wave views offer. The graph
 * tests put a graph on its own chart, add axes by type number, flatten each axis to one text and
 * compare it with the expected text, so a changed label, colour, range or subset order shows up as
 * a text difference. Other tests read the chart's properties back by number, or run view commands
 * and look at the axes and check marks that result. Adding a type a graph already has removes its
 * axis, so the tests start from fresh graphs or count on that toggle.
 */
#include "charts/BurstGraphs.h"
#include "charts/BurstViews.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/ChartReadBack.h"
#include "platform/Archive.h"
#include "platform/StrFormat.h"
#include "platform/chart/ChartModel.h"
#include "records/FileInfo.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;
using namespace chartreadback;

namespace {

// A graph of the class on a chart of its own.
template <class G>
struct OnChart {
    G g;
    // The chart has to be attached before InitChart, which writes its properties and titles to it.
    // No default axes are created here, so a test starts with an empty axis list and decides
    // itself what to add.
    OnChart()
    {
        const ChartRect r{0, 0, 800, 500};
        g.AttachChart(ChartCreate(kChartKindGraph, 0, &r, nullptr, 1));
        g.InitChart();
    }
    // The chart goes with the fixture, so a handle taken from h() is good only while the OnChart
    // object is in scope.
    ~OnChart() { g.DestroyChart(); }
    HCHART h() const { return g.m_hChart; }
};

// "left|right L mode,type,min,max R mode,type,min,max" and a line per subset
// "id label colour L|R style ab".
std::string Describe(const CPEAxis& a)
{
    // %g prints whole limits without decimals, so a left scale of mode 1, type 0 from -2 to 2
    // reads "L1,0,-2,2". The word " marks" is appended only for an axis with status lines.
    std::string s = StrPrintf("%s|%s L%d,%d,%g,%g R%d,%d,%g,%g%s", a.m_strLeftLabel.c_str(), a.m_strRightLabel.c_str(),
                              a.m_nLeftMode, a.m_nLeftType, a.m_dLeftMin, a.m_dLeftMax, a.m_nRightMode, a.m_nRightType,
                              a.m_dRightMin, a.m_dRightMax, a.m_bStatusMarks ? " marks" : "");
    for (const CPESubset& sub : a.m_subsets) {
        // The two list flags are printed side by side: "38 Quality FFFFFF00 R 0 11" is data id 38
        // on the right scale, style 0, in both lists, and "01" is in list B only. The cast is
        // needed because %X takes an unsigned value.
        s += StrPrintf("\n%d %s %08X %s %d %d%d", sub.m_nDataId, sub.m_strLabel.c_str(),
                       static_cast<unsigned>(sub.m_nColour), sub.m_bRightScale ? "R" : "L", sub.m_nStyle,
                       sub.m_bListA ? 1 : 0, sub.m_bListB ? 1 : 0);
        // The second colour and the parameter follow the same rule for every subset, so they are
        // checked here and left out of the text. These checks don't stop the function, so the
        // whole description is still returned and compared.
        EXPECT_EQ(sub.m_nColour, sub.m_nColour2) << sub.m_strLabel;
        EXPECT_EQ(sub.m_nParameter, -1) << sub.m_strLabel;
    }
    return s;
}

// The right scale of an axis that sets none: mode 0, type 0, 0 to 100. The leading space joins it
// to the left scale's text.
constexpr const char* kNoRight = " R0,0,0,100";

// One axis type and the full Describe text it must give.
struct AxisCase {
    int type;
    std::string expected;
};

// The two platform arguments matter to CBurstGraph only. A null axis ends the remaining cases,
// since it can't be described; a wrong text is reported and the loop goes on.
template <class G>
void ExpectAxes(const std::vector<AxisCase>& cases, bool xb3rp = false, int beams = 3)
{
    for (const AxisCase& c : cases) {
        // A new graph for each case, so that no earlier axis counts towards the limit or gets
        // toggled off.
        OnChart<G> t;
        // The platform and beam count must be set before the axis is added, as its subsets are
        // chosen at that moment. With if constexpr the other graph classes need not have these
        // members.
        if constexpr (std::is_same_v<G, CBurstGraph>) {
            t.g.m_bXb3rp = xb3rp;
            t.g.m_nBeams = beams;
        }
        CPEAxis* a = t.g.AddQuantityAxis(c.type);
        ASSERT_NE(a, nullptr) << c.type;
        EXPECT_EQ(a->m_nQuantity, c.type);
        EXPECT_EQ(Describe(*a), c.expected) << "type " << c.type;
    }
}

// Builds the first line of an expected text. An axis with its own right scale passes both scales
// in the last argument; the others append kNoRight. It returns a std::string so that literals can
// be joined with +.
std::string L(const char* left, const char* right, const char* scales) { return StrPrintf("%s|%s %s", left, right, scales); }

TEST(BurstGraphs, BurstSampleAxesOnThreeBeams)
{
    // "Quality" (id 38) shares the left scale on the dB axis, type 4, but has a right scale of 0
    // to 1024 on the counts axis, type 5. Type 12 is unknown to this graph and still gives an
    // axis, labelled "** No data **" and without subsets.
    ExpectAxes<CBurstGraph>({
        {3, L("Velocity (m/s)", "", "L1,0,-2,2") + kNoRight +
                "\n8 Vel Beam1 FF00FF00 L 0 11\n9 Vel Beam2 FFFF0000 L 0 11\n10 Vel Beam3 FF0000FF L 0 11"},
        {4, L("Signal strength (dB)", "", "L1,0,0,250") + kNoRight +
                "\n12 SNR Beam1 FF00FF00 L 0 11\n13 SNR Beam2 FFFF0000 L 0 11\n14 SNR Beam3 FF0000FF L 0 11"
                "\n38 Quality FFFFFF00 L 0 11"},
        {5, L("Signal strength (counts)", "Quality", "L1,0,0,250 R1,0,0,1024") +
                "\n17 Amp Beam1 FF00FF00 L 0 11\n18 Amp Beam2 FFFF0000 L 0 11\n19 Amp Beam3 FF0000FF L 0 11"
                "\n38 Quality FFFFFF00 R 0 11"},
        {6, L("Correlation (%)", "", "L1,0,0,100") + kNoRight +
                "\n22 Corr Beam1 FF00FF00 L 0 11\n23 Corr Beam2 FFFF0000 L 0 11\n24 Corr Beam3 FF0000FF L 0 11"},
        {9, L("AnalogIn (counts)", "", "L1,0,0,100") + kNoRight + "\n33 AnalogIn1 FF00FF00 L 0 11"},
        {35, L("Surface Position (m)", "", "L1,0,0,50") + kNoRight +
                 "\n27 Pressure FF00FF00 L 0 11\n39 AST FFFF0000 L 0 11\n237 AST Corr FF0000FF L 0 11"},
        {12, std::string("** No data **|** No data ** L0,0,0,100") + kNoRight},
    });
}

TEST(BurstGraphs, BurstSampleAxesOnTheNewerPlatform)
{
    // Four beams on the newer platform: the fourth beam replaces "Quality".
    ExpectAxes<CBurstGraph>(
        {
            {3, L("Velocity (m/s)", "", "L1,0,-2,2") + kNoRight +
                    "\n8 Vel Beam1 FF00FF00 L 0 11\n9 Vel Beam2 FFFF0000 L 0 11\n10 Vel Beam3 FF0000FF L 0 11"
                    "\n11 Vel Beam4 FFFFFF00 L 0 11"},
            {4, L("Signal strength (dB)", "", "L1,0,0,250") + kNoRight +
                    "\n12 SNR Beam1 FF00FF00 L 0 11\n13 SNR Beam2 FFFF0000 L 0 11\n14 SNR Beam3 FF0000FF L 0 11"
                    "\n15 SNR Beam4 FFFFFF00 L 0 11"},
            {5, L("Signal strength (counts)", "Quality", "L1,0,0,250 R1,0,0,1024") +
                    "\n17 Amp Beam1 FF00FF00 L 0 11\n18 Amp Beam2 FFFF0000 L 0 11\n19 Amp Beam3 FF0000FF L 0 11"
                    "\n20 Amp Beam4 FFFFFF00 L 0 11"},
            {6, L("Correlation (%)", "", "L1,0,0,100") + kNoRight +
                    "\n22 Corr Beam1 FF00FF00 L 0 11\n23 Corr Beam2 FFFF0000 L 0 11\n24 Corr Beam3 FF0000FF L 0 11"
                    "\n25 Corr Beam4 FFFFFF00 L 0 11"},
            {35, L("Surface Position (m)", "Quality", "L1,0,0,50 R1,0,0,1024") +
                     "\n27 Pressure FF00FF00 L 0 11\n39 AST FFFF0000 L 0 11\n237 AST Corr FF0000FF L 0 11"
                     "\n45 Leading Edge FFFFFF00 L 0 01\n38 AST Quality FFFF00FF R 0 01\n33 LE Quality FFFF00FF R 0 01"},
        },
        true, 4);
    // Three beams on the newer platform: no fourth beam, still the newer platform's subsets.
    OnChart<CBurstGraph> t;
    t.g.m_bXb3rp = true;
    // Beams 1 to 3 only: the beam count decides on the fourth beam, not the platform.
    EXPECT_EQ(t.g.AddQuantityAxis(3)->GetSubsetCount(), 3);
    // Pressure, AST and AST Corr, plus the newer platform's Leading Edge and two quality subsets.
    EXPECT_EQ(t.g.AddQuantityAxis(35)->GetSubsetCount(), 6);
    // Four beams without the newer platform: three beams.
    OnChart<CBurstGraph> u;
    u.g.m_nBeams = 4;
    // The last subset tells the two layouts apart: with a fourth beam it would be "SNR Beam4".
    EXPECT_EQ(u.g.AddQuantityAxis(4)->m_subsets.back().m_strLabel, "Quality");
}

TEST(BurstGraphs, WaveHeaderAxes)
{
    // Type numbers belong to a graph class: 35 is the surface position on the burst graph but
    // distances and sizes here, and 3, the burst graph's velocity, is unknown. On type 35 the
    // right-scale subsets stand last, so id 116 comes before 107.
    ExpectAxes<CBurstTSGraph>({
        {7, L("Excursive Pressure (m)", "Temperature (degC)", "L1,0,0,100 R1,0,-5,30") +
                "\n111 Excursive Pressure FF00FF00 L 0 11\n104 Temperature FFFF0000 R 0 11"},
        {8, L("Heading (deg)", "Tilt (deg)", "L1,0,0,360 R1,0,-40,40") +
                "\n101 Heading FF00FF00 L 0 11\n102 Pitch FFFF0000 R 0 11\n103 Roll FF0000FF R 0 11"},
        {10, L("Battery (V)", "", "L1,0,0,256") + kNoRight + "\n100 Battery FF00FF00 L 0 11"},
        {35, L("Distance (m)", "Size (m)", "L1,0,0,50 R1,0,0,50") +
                 "\n106 Blanking FF00FF00 L 0 01\n108 Cell Position FFFF0000 L 0 11\n116 AST Window Start FFFFFF00 L 0 11"
                 "\n107 Cell Size FF0000FF R 0 11\n117 AST Window Size FFFF00FF R 0 11"},
        {36, L("Pressure (m)", "", "L1,0,0,100") + kNoRight +
                 "\n109 Min Pressure FF00FF00 L 0 11\n110 Max Pressure FFFF0000 L 0 11"},
        {37, L("Noise level (counts)", "", "L1,0,0,250") + kNoRight +
                 "\n112 Beam1 FF00FF00 L 0 11\n113 Beam2 FFFF0000 L 0 11\n114 Beam3 FF0000FF L 0 11"
                 "\n115 Beam4 FFFFFF00 L 0 11"},
        {3, std::string("** No data **|** No data ** L0,0,0,100") + kNoRight},
    });
}

TEST(BurstGraphs, WaveParameterAxes)
{
    const char* status[] = {"No Pressure",   "Low Pressure",      "Low Amp",           "White noise",
                            "Unr. estimate", "Never processed",   "AST out of bounds", "Direction ambiguity",
                            "Low pressure peak", "Close to clip", "AST high loss",     "High Tilt"};
    // Runs parallel to the labels above; entry i of both belongs to data id 203 + i.
    const unsigned statusColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF,
                                      0xFF008080, 0xFF008000, 0xFF800000, 0xFF800080, 0xFF808000, 0xFF000080};
    // The range 0 to 13 leaves one unit free below the first status line at 1 and above the last
    // at 12.
    std::string statusAxis = L("Status", "", "L1,3,0,13") + kNoRight + " marks";
    // i = 0 gives "203 No Pressure FFFF0000 L 2 10" and i = 11 gives id 214, "High Tilt". Status
    // subsets have style 2 and are in list A only.
    for (int i = 0; i < 12; ++i) statusAxis += StrPrintf("\n%d %s %08X L 2 10", 203 + i, status[i], statusColours[i]);
    ExpectAxes<CBurstTSProcGraph>({
        {38, L("Percent", "", "L1,1,0,20") + kNoRight + "\n201 Missing FF00FF00 L 1 11\n202 Bad FF0000FF L 1 11"},
        {39, statusAxis},
        {40, L("Height (m)", "", "L1,0,0,256") + kNoRight +
                 "\n215 Hm0 FFFF0000 L 0 11\n216 H10 FF00FF00 L 0 11\n217 Hmax FF0000FF L 0 11"
                 "\n239 Hmean FFFFFF00 L 0 01\n218 H3 FF00FFFF L 0 01"},
        {41, L("Period (s)", "", "L1,0,0,256") + kNoRight +
                 "\n219 T3 FFFF0000 L 0 11\n220 T10 FF00FF00 L 0 11\n221 Tmax FF0000FF L 0 11"},
        {42, L("Period (s)", "", "L1,0,0,256") + kNoRight +
                 "\n222 Tp FFFF0000 L 0 11\n223 Tm02 FF00FF00 L 0 11\n238 Tz FF0000FF L 0 11"},
        {43, L("Direction (deg)", "Index", "L1,0,0,256 R1,0,0,1") +
                 "\n225 DirTp FFFF0000 L 0 11\n226 SprTp FF00FF00 L 0 11\n227 MeanDir FF0000FF L 0 11"},
        {44, L("Tide (m)", "", "L1,0,0,256") + kNoRight +
                 "\n229 Pressure FFFF0000 L 0 11\n224 AST FF00FF00 L 0 11\n241 ICE FF0000FF L 0 01"
                 "\n240 CellPos FFFFFF00 L 0 01"},
    });
    // Every added axis first writes the twelve status lines.
    OnChart<CBurstTSProcGraph> t;
    // A height axis, not the status axis 39, to show that the texts don't depend on the status
    // axis being there.
    t.g.AddQuantityAxis(40);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ElementText(t.h(), kHText, i), std::string("|l") + status[i]) << i;
}

TEST(BurstGraphs, SpectrumAxesSetTheFrequencyScale)
{
    ExpectAxes<CBurstProcGraph>({
        {49, L("Energy density", "", "L1,0,0,2") + kNoRight +
                 "\n232 Velocity FF0000FF L 0 01\n233 Pressure FF00FF00 L 0 11\n234 AST FFFF0000 L 0 11"},
        {50, L("Direction (deg)", "", "L1,0,0,360") + kNoRight +
                 "\n235 Mean direction FF00FF00 L 0 11\n236 Directional spread FFFF0000 L 0 11"},
    });
    // Type 7 is not one of the spectrum axes above; the frequency scale is set for it as well.
    for (int type : {49, 50, 7}) {
        OnChart<CBurstProcGraph> t;
        // Starts from a fixed scale that differs in type, minimum and maximum, so the values
        // checked below can only come from adding the axis.
        t.g.SetXScale(1, 3, 0.1, 0.2);
        t.g.AddQuantityAxis(type);
        // After a rebuild an automatic scale reads back as the data's range: the graph's own.
        EXPECT_EQ(t.g.m_nXMode, 1);
        EXPECT_EQ(t.g.m_nXType, 0);
        EXPECT_EQ(t.g.m_dXMin, 0.0);
        EXPECT_EQ(t.g.m_dXMax, 0.5);
    }
}

TEST(BurstGraphs, InitChartProperties)
{
    struct Prop {
        int prop, value;
    };
    // Shared by the four graphs with added axes; the contour graph has a list of its own. The
    // colour is cast because ChartGetInt gives a signed int.
    const std::vector<Prop> common = {{3149, 0}, {3111, 1}, {3282, 3}, {3652, 1}, {2622, 1}, {2617, 1}, {2619, 0},
                                      {2621, 1}, {2620, 3}, {1851, 1}, {3210, 1}, {2943, 1}, {2703, 1}, {2340, 1},
                                      {2692, -1}, {2693, static_cast<int>(0xFFC0C0C0u)}, {2694, 1}, {2435, 2}};
    // Checks the shared properties, then the graph's own, then the title, which also names the
    // graph in a failure message.
    auto expectAll = [&](HCHART h, const std::vector<Prop>& extra, const char* title) {
        for (Prop p : common) EXPECT_EQ(ChartGetInt(h, p.prop), p.value) << title << " " << p.prop;
        for (Prop p : extra) EXPECT_EQ(ChartGetInt(h, p.prop), p.value) << title << " " << p.prop;
        EXPECT_EQ(Text(h, kTitle), title);
    };
    {
        OnChart<CBurstGraph> t;
        expectAll(t.h(), {{2618, 0}, {3016, 1}, {3290, 1}}, "Wave burst data");
    }
    {
        OnChart<CBurstTSGraph> t;
        expectAll(t.h(), {{3016, 1}, {3290, 1}}, "Wave header data");
    }
    {
        OnChart<CBurstTSProcGraph> t;
        expectAll(t.h(), {{3016, 1}, {2983, 200}}, "Wave parameters");
    }
    {
        OnChart<CBurstProcGraph> t;
        // No 3016: the spectrum's X axis is numbers.
        expectAll(t.h(), {{3016, 0}}, "Wave spectrum");
        // Asks the model itself, because a 0 from ChartGetInt would not tell a property never set
        // from one set to 0.
        EXPECT_EQ(ChartGetModel(t.h())->Find(2983), nullptr);
        EXPECT_EQ(Text(t.h(), kXLabel), "Frequency (Hz)");
    }
    {
        OnChart<CBurstContourGraph> t;
        HCHART h = t.h();
        const Prop props[] = {{3282, 3}, {3652, 1}, {3154, 1}, {2621, 1}, {2620, 3}, {1851, 1}, {3210, 1}, {2938, 1},
                              {2943, 1}, {3108, 1}, {3106, 1}, {2435, 2}, {3090, 24}, {3690, 1}, {3082, 1}, {2975, 0},
                              {3110, 1}, {3100, 3}, {3681, 1}, {3680, 1}, {3630, 1}, {3279, 0}, {3280, 0}, {3022, 0},
                              {3254, 0}, {3274, 0}, {3287, 0}, {3288, 0}, {3272, 0}, {3281, 0}, {3648, 0}, {2936, 0},
                              {2932, 0}, {3063, 0}, {2985, 100}, {kXMode, 1}, {kXType, 0}};
        for (Prop p : props) EXPECT_EQ(ChartGetInt(h, p.prop), p.value) << p.prop;
        EXPECT_EQ(Text(h, kTitle), "Wave spectrum");
        EXPECT_EQ(Text(h, kXLabel), "Frequency (Hz)");
        EXPECT_EQ(Text(h, kYLabel), "Direction (deg)");
        EXPECT_EQ(ChartGetModel(h)->GetNums(kLegendSubsets), std::vector<double>{-1});
        EXPECT_EQ(t.g.m_dXMax, 0.5);
    }
}

TEST(BurstGraphs, DefaultAxes)
{
    // Lists the types in axis order, so the comparisons below pin the order of the panes as well
    // as their choice.
    auto types = [](const CPEGraph& g) {
        std::vector<int> v;
        for (const CPEAxis& a : g.m_axes) v.push_back(a.m_nQuantity);
        return v;
    };
    OnChart<CBurstGraph> a;
    a.g.CreateDefaultAxes();
    EXPECT_EQ(types(a.g), (std::vector<int>{35, 3, 5}));
    OnChart<CBurstTSGraph> b;
    b.g.CreateDefaultAxes();
    EXPECT_EQ(types(b.g), (std::vector<int>{7}));
    OnChart<CBurstTSProcGraph> c;
    c.g.CreateDefaultAxes();
    EXPECT_EQ(types(c.g), (std::vector<int>{40, 42, 43}));
    OnChart<CBurstProcGraph> d;
    d.g.CreateDefaultAxes();
    EXPECT_EQ(types(d.g), (std::vector<int>{49, 50}));
}

TEST(BurstGraphs, ASeventeenthAxisIsRefused)
{
    OnChart<CBurstGraph> t;
    // These types are unknown to the graph, but their "No data" axes count towards the limit of
    // 16. They must differ, since a repeated type would remove its axis.
    for (int type = 100; type < 116; ++type) ASSERT_NE(t.g.AddQuantityAxis(type), nullptr) << type;
    EXPECT_EQ(t.g.AddQuantityAxis(3), nullptr);
    EXPECT_EQ(t.g.GetAxisCount(), 16);
    // Toggling an existing one still removes it.
    EXPECT_EQ(t.g.AddQuantityAxis(100), nullptr);
    // A refusal and a removal both return null; only the count tells them apart, 16 after the
    // first and 15 after the second.
    EXPECT_EQ(t.g.GetAxisCount(), 15);
}

// ---- Commands and checks ----

TEST(WaveViews, CommandTables)
{
    struct Case {
        int id, type;
    };
    // The views get no OnInitialUpdate: the command table works without a graph.
    CBurstView burst;
    CBurstTSView header;
    CBurstTSProcView parameters;
    CBurstProcView spectrum;
    CBurstContourView contour;
    const std::pair<CWaveView*, std::vector<Case>> views[] = {
        {&burst, {{33030, 3}, {33031, 5}, {33032, 4}, {33033, 6}, {33034, 35}, {33029, -1}, {33035, -1}}},
        {&header, {{33024, 10}, {33025, 8}, {33026, 7}, {33027, 36}, {33028, 35}, {33029, 37}, {33023, -1}, {33030, -1}}},
        {&parameters, {{33035, 38}, {33036, 39}, {33037, 40}, {33038, 42}, {33039, 41}, {33040, 43}, {33041, 44},
                       {33024, -1}, {33042, -1}}},
        {&spectrum, {{33046, 49}, {33047, 50}, {33045, -1}, {33048, -1}}},
        {&contour, {{33048, 234}, {33049, 232}, {33050, 233}, {33047, -1}, {33051, -1}}},
    };
    // Ids just outside a view's range must give -1, because the views' ranges meet or overlap:
    // 33029 is the noise axis 37 in the header view and nothing in the burst view. The contour
    // view's commands give spectrum codes instead of axis types.
    for (const auto& [view, cases] : views)
        for (const Case& c : cases) EXPECT_EQ(view->QuantityFromCommand(c.id), c.type) << c.id;
}

TEST(WaveViews, ButtonsAreCheckedExactlyWhileTheirAxisExists)
{
    CBurstView v;
    v.OnInitialUpdate();
    ASSERT_NE(v.GetGraph(), nullptr);
    // Reads the view anew at each call, so the same lambda serves before and after a command.
    auto checks = [&v] {
        std::vector<int> on;
        for (int id = 33030; id <= 33034; ++id)
            if (v.IsCommandChecked(id)) on.push_back(id);
        return on;
    };
    // The default axes 3, 5 and 35, through the ids 33030, 33031 and 33034.
    EXPECT_EQ(checks(), (std::vector<int>{33030, 33031, 33034}));
    EXPECT_TRUE(v.Commands().Run(CBurstView::ID_BURST_AMP_ALL));
    EXPECT_EQ(checks(), (std::vector<int>{33030, 33031, 33032, 33034}));
    // ID_BURST_AMP_ALL gives the dB axis with the SNR subsets, ID_BURST_SNR_ALL the counts axis.
    EXPECT_EQ(v.GetGraph()->m_axes.back().m_strLeftLabel, "Signal strength (dB)");
    EXPECT_EQ(v.GetGraph()->m_axes.back().m_subsets.front().m_strLabel, "SNR Beam1");
    // The velocity axis is one of the defaults, so its command takes it away and only 33030 drops
    // out.
    v.Commands().Run(CBurstView::ID_BURST_BEAM_VELOCITY);
    EXPECT_EQ(checks(), (std::vector<int>{33031, 33032, 33034}));
    EXPECT_FALSE(v.IsCommandChecked(33029));
}

TEST(WaveViews, TheOnlyAxisStays)
{
    CBurstTSView v;
    v.OnInitialUpdate();
    EXPECT_TRUE(v.IsCommandChecked(CBurstTSView::ID_WAVE_HDR_SENSORS));
    // The sensor axis is the header view's single default, so toggling it off would leave the
    // graph without an axis; it must stay and remain checked.
    v.Commands().Run(CBurstTSView::ID_WAVE_HDR_SENSORS);
    EXPECT_TRUE(v.IsCommandChecked(CBurstTSView::ID_WAVE_HDR_SENSORS));
    EXPECT_EQ(v.GetGraph()->GetAxisCount(), 1);
}

TEST(WaveViews, NoGraphWhileAWorkspaceIsRead)
{
    // The view is given the flag's address, so the flag is declared first and outlives the view.
    // It has to be set before OnInitialUpdate, which otherwise creates the default graph.
    const bool loading = true;
    CBurstProcView v;
    v.SetLoadingWorkspaceFlag(&loading);
    v.OnInitialUpdate();
    EXPECT_EQ(v.GetGraph(), nullptr);
}

} // namespace
