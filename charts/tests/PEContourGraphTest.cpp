/*
 * Checks the contour graph through what it leaves in a real chart: the set-up, the texts and
 * colour range of each quantity, the two-subset frame that spans the axes, and the data blocks
 * loaded from profile and processed wave documents. Each test builds a Graph, which creates,
 * attaches and sets up a chart and destroys it at the end. Data is laid out subset by subset, all
 * points of one cell or frequency together, and is compared with what the document itself returns.
 * Scales need a Rebuild before the frame follows them.
 */
#include "charts/PEContourGraph.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "platform/StrFormat.h"
#include "platform/chart/ChartModel.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chartprop;

namespace {

// A contour graph on a chart of its own, set up.
struct Graph {
    CPEContourGraph g;
    Graph()
    {
        const ChartRect r{0, 0, 800, 500};
        // The chart must exist and be attached before InitChart, which writes its properties into
        // it. The destructor below destroys it again, so every Graph has a chart to itself.
        g.AttachChart(ChartCreate(kChartKindGraph, 0, &r, nullptr, 1));
        g.InitChart();
    }
    ~Graph() { g.DestroyChart(); }
    HCHART h() const { return g.m_hChart; }
    // Gives the stored properties directly, which for scales can differ from what the chart's read
    // calls return.
    const ChartModel& Model() const { return *ChartGetModel(g.m_hChart); }
    std::string Text(int prop) const
    {
        char buf[256] = {};
        ChartGetText(h(), prop, buf, sizeof buf);
        return buf;
    }
    // Reads just the first element, which suits properties holding a single double.
    double D(int prop) const
    {
        double v = 0;
        ChartGetArray(h(), prop, &v, 1);
        return v;
    }
    std::vector<double> Nums(int prop) const { return Model().GetNums(prop); }
};

// Expected values go through float first, as the chart's Y data does, so they can be compared
// exactly: 0.1f widened to double is not equal to 0.1.
std::vector<double> Floats(std::initializer_list<float> v) { return {v.begin(), v.end()}; }

TEST(PEContourGraph, InitChartSetsUpTheFrameAndItsTables)
{
    Graph t;
    // Chart-wide ints as the set-up leaves them (3107 and 2977 are written twice).
    const std::pair<int, int> ints[] = {
        {3282, 3}, {3154, 1}, {2621, 1}, {2620, 3}, {1851, 1}, {2617, 0}, {2622, 1}, {3210, 1},
        {2938, 1}, {2943, 1}, {3108, 1}, {3106, 1}, {3107, 2}, {2937, 0}, {2932, 0}, {3100, 3},
        {2977, 1}, {2665, 1}, {3286, 1}, {3233, 1}, {3234, 1}, {3081, 2}, {3290, 1}, {3208, 1},
        {3016, 1}, {3018, 1}, {2435, 2}, {2666, 0},
    };
    for (auto [prop, value] : ints)
        EXPECT_EQ(ChartGetInt(t.h(), prop), value) << prop;
    EXPECT_EQ(t.Text(kTitle), " ");
    EXPECT_EQ(t.Text(kSubtitle), "");
    EXPECT_EQ(t.Text(3072), "    ||");
    EXPECT_EQ(t.Text(kYLabel), "Distance (m)");
    EXPECT_EQ(t.Text(kRLabel), "");
    EXPECT_EQ(t.Nums(kLegendSubsets), std::vector<double>{-1});

    // The read-out table 0 and the one-cell table 1.
    struct TableCase {
        int table, rows, columns, width, place, frame, shown, align;
    };
    const TableCase tables[] = {{0, 1, 1, 100, 3, 2, 1, 0}, {1, 1, 1, 20, 5, 2, 1, 2}};
    const ChartModel& m = t.Model();
    for (const TableCase& c : tables) {
        // Finds a property stored under the table's index. The assertion that follows stops the
        // test before a missing entry is dereferenced.
        auto at = [&](int prop) { return m.FindAt(prop, c.table); };
        ASSERT_TRUE(at(kTableRows) && at(kTableWidths) && at(kTableAlign)) << c.table;
        EXPECT_EQ(at(kTableRows)->i, c.rows) << c.table;
        EXPECT_EQ(at(kTableColumns)->i, c.columns) << c.table;
        EXPECT_EQ(at(kTableWidths)->nums, std::vector<double>{static_cast<double>(c.width)}) << c.table;
        EXPECT_EQ(at(kTablePlace)->i, c.place) << c.table;
        EXPECT_EQ(at(kTableFrame)->i, c.frame) << c.table;
        EXPECT_EQ(at(kTableShown)->i, c.shown) << c.table;
        // The alignment is stored for each cell, unlike the other table settings here, so it is
        // looked up by row and column 0.
        EXPECT_EQ(at(kTableAlign)->cells.at({0, 0}), c.align) << c.table;
    }
}

TEST(PEContourGraph, QuantitiesGiveTitleLabelAndColourRange)
{
    // One graph runs through all the cases in order, so each quantity must replace what the one
    // before it left. Code 233 follows 236, whose range ends at 90, and still has to come out as 0
    // to 0. Codes without texts of their own keep just the blanks and brackets of the pattern.
    struct Case {
        int quantity;
        const char* title;
        const char* label;
        double zMin, zMax;
    };
    const Case cases[] = {
        {0, "Speed (m/s)", "Distance (m)", 0, 2},
        {11, "Velocity along Beam 4 (m/s)", "Distance (m)", -2, 2},
        {16, "Average signal strength (dB)", "Distance (m)", 0, 5},
        {20, "Signal strength Beam 4 (counts)", "Distance (m)", 0, 200},
        {22, "Correlation Beam 1 (%)", "Distance (m)", 0, 0},
        {26, "Average correlation (%)", "Distance (m)", 0, 0},
        {-1, "  ( )", " ( )", 0, 0},
        {231, "Frequency diagram", "Frequency (Hz)", 0, 1},
        {236, "Dir Spread (degrees)", "Frequency (Hz)", 0, 90},
        {233, "  ( )", " ( )", 0, 0},
    };
    Graph t;
    for (const Case& c : cases) {
        t.g.SetQuantity(c.quantity);
        EXPECT_EQ(t.g.GetQuantity(), c.quantity);
        EXPECT_EQ(t.Text(kTitle), c.title) << c.quantity;
        EXPECT_EQ(t.Text(kYLabel), c.label) << c.quantity;
        EXPECT_EQ(ChartGetInt(t.h(), kRMode), 1) << c.quantity;
        EXPECT_EQ(ChartGetInt(t.h(), kRType), 3) << c.quantity;
        // As written: reads of a scale give the range of the last rebuild.
        EXPECT_EQ(t.Model().GetDoubleAt(kRMin, 0), c.zMin) << c.quantity;
        EXPECT_EQ(t.Model().GetDoubleAt(kRMax, 0), c.zMax) << c.quantity;
    }
}

TEST(PEContourGraph, OneColumnFrameSpansTheAxesAtTheirMaxima)
{
    Graph t;
    // The frame reads the left scale in effect, that of the last rebuild.
    t.g.SetYScale(1, 3, 2.0, 30.0);
    t.g.Rebuild();
    // The data range gives the second subset its values, as the left scale gives the first subset
    // its own.
    t.g.SetZDataRange(-1.5, 4.0);
    t.g.SetFrameData(1, 0.01, 46000.0, "Depth (m)", true, nullptr);
    EXPECT_EQ(ChartGetInt(t.h(), kSubsets), 2);
    EXPECT_EQ(ChartGetInt(t.h(), kPoints), 1);
    EXPECT_EQ(t.Nums(kXDates), (std::vector<double>{46000.0, 46000.0}));
    // With one column each subset has a single point, and that is the maximum: 30 of the left
    // scale, then 4 of the data range. The step of 0.01 plays no part.
    EXPECT_EQ(t.Nums(kYData), Floats({30.0f, 4.0f}));
    const int plot = ChartGetInt(t.h(), kPlotColour);
    // Both subsets have the plot's background colour, so the frame holds the axes open without
    // being seen.
    EXPECT_EQ(t.Nums(kSubsetColour), (std::vector<double>{static_cast<double>(plot), static_cast<double>(plot)}));
    EXPECT_EQ(ChartGetInt(t.h(), 3018), 1);
    // One of the two subsets belongs to the right axis, so the data range scales that axis and not
    // the left one.
    EXPECT_EQ(ChartGetInt(t.h(), kRightSubsets), 1);
    EXPECT_EQ(t.Text(kYLabel), "Depth (m)");
    EXPECT_EQ(ChartGetInt(t.h(), kInvertY), 1);
    EXPECT_EQ(t.Nums(kLegendSubsets), std::vector<double>{-1});
}

TEST(PEContourGraph, FrameColumnsEvenlySpacedOrAtTheirTimes)
{
    Graph t;
    t.g.SetYScale(1, 3, 0.0, 20.0);
    t.g.Rebuild();
    t.g.SetZDataRange(5.0, 9.0);
    t.g.SetFrameData(3, 0.5, 100.0, "Distance (m)", false, nullptr);
    // Column k lies at start + k * step, here 100, 100.5 and 101, and the dates are repeated for
    // the second subset.
    EXPECT_EQ(t.Nums(kXDates), (std::vector<double>{100.0, 100.5, 101.0, 100.0, 100.5, 101.0}));
    // Each subset alternates from its own first point, also with an odd number of points.
    EXPECT_EQ(t.Nums(kYData), Floats({20, 0, 20, 9, 5, 9}));
    EXPECT_EQ(ChartGetInt(t.h(), kInvertY), 0);

    const double times[] = {7.0, 7.25, 9.0};
    // When times are passed they are used as they stand, and the step and start are ignored.
    t.g.SetFrameData(3, 0.5, 100.0, "Distance (m)", false, times);
    EXPECT_EQ(t.Nums(kXDates), (std::vector<double>{7.0, 7.25, 9.0, 7.0, 7.25, 9.0}));

    // A new data range moves only the second subset; the left one follows the left scale.
    t.g.SetYScale(1, 3, -4.0, 16.0);
    t.g.Rebuild();
    // SetZDataRange rewrites the frame's Y values itself; no new SetFrameData is needed. It comes
    // after the Rebuild so that the first subset picks up the new left limits, 16 and -4.
    t.g.SetZDataRange(1.0, 2.0);
    EXPECT_EQ(t.g.GetZDataMin(), 1.0);
    EXPECT_EQ(t.g.GetZDataMax(), 2.0);
    EXPECT_EQ(t.Nums(kYData), Floats({16, -4, 16, 2, 1, 2}));
}

} // namespace

namespace {

using namespace doctest;

// 4 cells of 3 beams, a profile every 60 s for 30 minutes; the amplitudes differ by value
// index and profile.
testsupport::Bytes ThirtyMinuteProfiles(bool zCell)
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, 4);
    // This bit in the configuration is what makes the document report the Z-cell layout, with its
    // cells numbered from 0.
    if (zCell)
        setup.userBits[usercfg::MODE_TEST] = 1u << usercfg::MODE_TEST_ZCELL;
    testsupport::DataFileBuilder file(setup);
    // Profiles lie at 0, 60, ... 1740 s, so the last one is at minute 29.
    for (int k = 0; k < 30; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(60 * k);
        f.beams = 3;
        f.cells = 4;
        f.pressure = 10000;
        f.velocity.assign(12, static_cast<int16_t>(100 + k));
        // Every one of the 12 values (3 beams by 4 cells) gets a different amplitude. The largest
        // is 40 + 110 + 29 = 179, which fits the byte.
        for (int i = 0; i < 12; ++i)
            f.amplitude.push_back(static_cast<uint8_t>(40 + 10 * i + k));
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

TEST(PEContourGraph, ProfileDataGivesEachCellItsAveragingIntervals)
{
    for (bool zCell : {false, true}) {
        DocEnv env(CContTSDoc::kViewsPerFrame);
        testsupport::TempFile file(ThirtyMinuteProfiles(zCell), ".zmp");
        CContTSDoc doc(env.Context());
        // Set before the file is loaded: 30 profiles in means of 10 give 3 intervals, the N
        // expected below.
        doc.m_viewSettings.m_Samples = 10; // 10-minute means of 60 s profiles
        CSystemTime from = CAt(0), to = CAt(1740);
        ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(1740), from, to, &env.progress));
        ASSERT_EQ(doc.IsZCellLayout() != FALSE, zCell);
        ASSERT_EQ(doc.GetExpectedEnsembleCount(), 30);
        const double* times = nullptr;
        const float* unused = nullptr;
        // Called for the count and the times; the values are fetched again for each cell in the
        // loop.
        const int N = doc.GetGraphData().GetSeries(17, 0, &times, &unused);
        ASSERT_EQ(N, 3);

        Graph t;
        t.g.SetQuantity(17);
        ASSERT_TRUE(t.g.LoadProfileData(&doc));
        EXPECT_EQ(ChartGetInt(t.h(), kSubsets), 4);
        EXPECT_EQ(ChartGetInt(t.h(), kPoints), N);
        const std::vector<double> x = t.Nums(kXDates), y = t.Nums(kYData);
        ASSERT_EQ(x.size(), size_t{4} * N);
        ASSERT_EQ(y.size(), size_t{4} * N);
        for (int cell = 0; cell < 4; ++cell) {
            const float* v = nullptr;
            doc.GetGraphData().GetSeries(17, cell, &times, &v);
            for (int k = 0; k < N; ++k) {
                // Cell c's interval k is at c * N + k. With N = 3, cell 1 starts at index 3.
                EXPECT_EQ(x[static_cast<size_t>(cell * N + k)], times[k]) << cell << " " << k;
                EXPECT_EQ(y[static_cast<size_t>(cell * N + k)], v[k]) << cell << " " << k;
            }
            // The label counts from 0 in the Z-cell layout and from 1 otherwise, while the subset
            // index starts at 0 in both.
            EXPECT_EQ(t.Model().GetTextElement(kSubsetLabels, static_cast<size_t>(cell)),
                      "Cell " + std::to_string(zCell ? cell : cell + 1));
        }
        // The cells differ, so a wrong stride shows.
        EXPECT_NE(y[0], y[static_cast<size_t>(N)]);
        EXPECT_EQ(ChartGetInt(t.h(), 3018), 1);
        EXPECT_EQ(t.Text(kYLabel), "Distance (m)");
        EXPECT_EQ(t.D(kXMin), CAt(0).GetDateMs());
        EXPECT_EQ(t.D(kXMax), CAt(1740).GetDateMs());
        // The step is in days: 2.5 profile intervals of 60 s are 150 s, about 0.00174 days.
        EXPECT_DOUBLE_EQ(t.D(kXBreakStep), 2.5 * 60 / 86400.0);
    }
}

TEST(PEContourGraph, ProfileDataFollowsTheDepthAndDownlookingSettings)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(ThirtyMinuteProfiles(false), ".zmp");
    CContTSDoc doc(env.Context());
    // The window is shorter than the file. Both ends count, so 0 to 600 s holds 11 profiles, one
    // each minute.
    CSystemTime from = CAt(0), to = CAt(600);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(1740), from, to, &env.progress));
    // These settings are changed after the load and still take effect, since LoadProfileData reads
    // them when it is called. The depth setting gives the label, and together with looking down
    // the axis is inverted.
    doc.m_viewSettings.m_DepthAxis = TRUE;
    doc.m_viewSettings.m_Downlooking = TRUE;
    Graph t;
    t.g.SetQuantity(17);
    ASSERT_TRUE(t.g.LoadProfileData(&doc));
    // Without averaging the block holds every profile of the window.
    EXPECT_EQ(ChartGetInt(t.h(), kPoints), 11);
    EXPECT_EQ(t.Text(kYLabel), "Depth (m)");
    EXPECT_EQ(ChartGetInt(t.h(), kInvertY), 1);
    // Without a document the load returns false.
    EXPECT_FALSE(t.g.LoadProfileData(nullptr));
}

TEST(PEContourGraph, SpectrumDataGivesOneSubsetPerFrequency)
{
    DocEnv env(CBurstTSDoc::kViewsPerFrame);
    env.workspace.m_waveProcParam.m_Method = WAVE_METHOD_PUV;
    testsupport::TempFile file(ProcessedWaveFile(), ".skb");
    CBurstTSProcDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(14400);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(14400), from, to));
    const int f = GetWaveFrequencyCount(env.workspace.m_waveProcParam);
    // Bin 47 is read by index further down, so there must be at least 48.
    ASSERT_GE(f, 48);
    const size_t rows = static_cast<size_t>(f);
    std::vector<double> times(5);
    std::vector<float> grid(rows * 5);
    // The document's own spectrogram serves as the reference. It is stored burst by burst, f
    // values for each, and the five hourly bursts from 0 to 14400 s give five columns.
    const int C = doc.BuildSpectrogram(233, 0, f - 1, CAt(0), CAt(14400), 1, 1, times, grid, f);
    ASSERT_EQ(C, 5);

    Graph t;
    t.g.SetQuantity(233);
    // Drops what the calls so far have logged, leaving only the caption and the end of this load.
    env.shell->progress.clear();
    ASSERT_TRUE(t.g.LoadSpectrumData(&doc));
    EXPECT_EQ(env.shell->progress, (std::vector<std::string>{"Reading processed wave data...  ", "end"}));
    EXPECT_EQ(ChartGetInt(t.h(), kSubsets), f);
    EXPECT_EQ(ChartGetInt(t.h(), kPoints), C);
    const std::vector<double> x = t.Nums(kXDates), y = t.Nums(kYData);
    ASSERT_EQ(y.size(), rows * 5);
    ASSERT_EQ(x.size(), rows * 5);
    // Subset k, point j: bin k of burst j.
    for (size_t k = 0; k < rows; ++k)
        for (size_t j = 0; j < 5; ++j) {
            // The graph holds the block the other way round from the document: frequency k of
            // burst j is at k * 5 + j there and at j * f + k in the grid. Mixing the two up would
            // still give a block of the right size.
            EXPECT_EQ(y[k * 5 + j], grid[j * rows + k]) << k << " " << j;
            EXPECT_EQ(x[k * 5 + j], times[j]) << k << " " << j;
        }
    // Two values known from the test file, so that a mistake shared by both sides of the loop
    // above would show: 0.2 in bin 0 of burst 1, and 0.3 plus 47 steps of 0.0001 in burst 2.
    EXPECT_NEAR(y[0 * 5 + 1], 0.2, 1e-5);
    EXPECT_NEAR(y[47 * 5 + 2], 0.3 + 0.0047, 1e-5);
    EXPECT_EQ(ChartGetInt(t.h(), 3018), 1);
    // Again 2.5 intervals in days, here of the 3600 s between bursts.
    EXPECT_DOUBLE_EQ(t.D(kXBreakStep), 2.5 * 3600 / 86400.0);
    EXPECT_EQ(t.D(kXMin), CAt(0).GetDateMs());
    EXPECT_FALSE(t.g.LoadSpectrumData(nullptr));
}

TEST(PEContourGraph, TheSpectrumExportNamesEveryFrequencyColumnAndStartsWithTheFirstBurst)
{
    // The text export of the spectrogram: a header of the time column and one column per
    // frequency of the settings, then a row per burst; the first burst's row holds its values.
    DocEnv env(CBurstTSDoc::kViewsPerFrame);
    env.workspace.m_waveProcParam.m_Method = WAVE_METHOD_PUV;
    testsupport::TempFile file(ProcessedWaveFile(60), ".skb");
    CBurstTSProcDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(14460);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(14460), from, to));
    const CWaveProcParam& par = env.workspace.m_waveProcParam;
    const int f = GetWaveFrequencyCount(par);
    Graph t;
    t.g.SetQuantity(233);
    ASSERT_TRUE(t.g.LoadSpectrumData(&doc));
    const std::string text = ChartExportTextString(t.h());
    std::vector<std::string> lines;
    // Splits the export at CR LF. Every line has to end with it, the last one too, or the
    // assertion stops the loop.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::string header = "Time";
    for (int i = 0; i < f; ++i)
        header += StrPrintf("\t%.2f Hz", GetWaveStartFrequency(par) + i * GetWaveFrequencyStep(par));
    // The heading and five bursts.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[0].substr(0, 20), "Time\t0.02 Hz\t0.03 Hz");
    // Burst 0 (0.1 at the first bin), then bursts 1 and 2, the gap, burst 4.
    const double first[] = {0.1, 0.2, 0.3, 0.0, 0.5};
    for (size_t r = 1; r < lines.size(); ++r) {
        const size_t tab = lines[r].find('\t');
        ASSERT_NE(tab, std::string::npos);
        // stod stops at the next tab, so only the first frequency's value is read from each row.
        EXPECT_NEAR(std::stod(lines[r].substr(tab + 1)), first[r - 1], 1e-5) << r;
    }
}

} // namespace
