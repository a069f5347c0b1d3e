#include "charts/documents/GraphData.h"

#include "charts/documents/tests/DocFixtures.h"

#include "platform/ByteAccess.h"
#include "processing/SimdKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using doctest::CAt;

// A profile of cells with every beam velocity v, amplitude a and direction dir; sensors with
// the heading.
struct Ensemble {
    CProfileData profile;
    CSensorData sensor;
    Ensemble(int cells, double v, uint16_t a, double dir = 90.0, double heading = 10.0)
    {
        CurrentSetup s;
        s.m_Beams = 3;
        s.m_Cells = cells;
        profile.SetSetup(s);
        for (int c = 0; c < cells; ++c) {
            for (int b = 0; b < 4; ++b)
                profile.m_CellResult[c].m_Beam[b] = v;
            // East and north of a unit current towards dir, which is what the series average.
            profile.m_CellResult[c].m_Enu[0] = std::sin(dir * kPi / 180.0);
            profile.m_CellResult[c].m_Enu[1] = std::cos(dir * kPi / 180.0);
            profile.m_CellResult[c].m_Direction = dir;
            profile.m_Cell[c].m_Amplitude[0] = a;
        }
        profile.m_Pressure = 12.5;
        sensor.m_Heading = heading;
        sensor.m_Temperature = 8.0;
    }
};

CSystemTime AtMs(int64_t ms)
{
    CSystemTime t = CAt(0);
    t.AddMilliseconds(ms);
    return t;
}

std::vector<float> Series(const CGraphData& g, int id, int cell)
{
    const float* v = nullptr;
    const int n = g.GetSeries(id, cell, nullptr, &v);
    return std::vector<float>(v, v + n);
}

TEST(GraphData, RejectedCellIsMissingWhileTheEnsembleAverages)
{
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 2, 4, 60));
    Ensemble a(2, 0.1, 100), b(2, 0.3, 200);
    a.profile.m_CellQuality[1] = 1;
    b.profile.m_CellQuality[1] = 1;
    g.AddSample(CAt(0), a.profile, a.sensor, 0);
    g.AddSample(CAt(30), b.profile, b.sensor, 0);
    ASSERT_EQ(g.FinishAll(), 1);
    EXPECT_FLOAT_EQ(Series(g, 8, 0)[0], 0.2f);
    EXPECT_FLOAT_EQ(Series(g, 17, 0)[0], 150.0f);
    for (int id : {0, 1, 2, 5, 8, 10, 12, 16, 17, 21})
        EXPECT_EQ(Series(g, id, 1)[0], kMissingValue) << id;
    EXPECT_FLOAT_EQ(Series(g, 27, 0)[0], 12.5f);
    EXPECT_FLOAT_EQ(Series(g, 28, 0)[0], 8.0f);
}

// Each cell's mean divides its own sum by its own count, whatever the cells beside it took:
// cell c of nine is rejected in the first c % 4 of three ensembles (three: missing).
TEST(GraphData, EachCellAveragesItsOwnSamples)
{
    constexpr int kCells = 9;
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, kCells, 4, 60));
    const double velocity[3] = {0.1, 0.35, 0.7};
    for (int e = 0; e < 3; ++e) {
        Ensemble x(kCells, 0.0, 0);
        for (int c = 0; c < kCells; ++c) {
            x.profile.m_CellResult[c].m_Beam[0] = velocity[e] * (c + 1);
            x.profile.m_CellQuality[c] = e < c % 4 ? 1 : 0;
        }
        g.AddSample(AtMs(e * 10'000), x.profile, x.sensor, 0);
    }
    ASSERT_EQ(g.FinishAll(), 1);
    for (int c = 0; c < kCells; ++c) {
        const int taken = 3 - std::min(c % 4, 3);
        float sum = 0.0f;
        for (int e = 3 - taken; e < 3; ++e)
            sum += static_cast<float>(velocity[e] * (c + 1));
        EXPECT_EQ(Series(g, 8, c)[0], taken == 0 ? kMissingValue : sum / static_cast<float>(taken)) << c;
    }
}

TEST(GraphData, GapSlotsOnlyGiveMissingValuesAndTheLastSlotTime)
{
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 1, 4, 60));
    Ensemble e(1, 0.1, 100);
    g.AddSample(CAt(0), e.profile, e.sensor, 1);
    g.AddSample(CAt(20), e.profile, e.sensor, 1);
    ASSERT_EQ(g.FinishAll(), 1);
    const double* t = nullptr;
    const float* v = nullptr;
    g.GetSeries(17, 0, &t, &v);
    EXPECT_EQ(v[0], kMissingValue);
    EXPECT_DOUBLE_EQ(t[0], CAt(20).GetDateMs());
    EXPECT_EQ(Series(g, 27, 0)[0], kMissingValue);
}

TEST(GraphData, IntervalClosesAtTheAveragingIntervalLessNineMilliseconds)
{
    const std::pair<int64_t, int> cases[] = {{59991, 2}, {59990, 1}, {0, 1}, {60000, 2}};
    for (const auto& [ms, intervals] : cases) {
        CGraphData g;
        ASSERT_TRUE(g.Allocate(3, 1, 4, 60));
        Ensemble e(1, 0.1, 100);
        g.AddSample(AtMs(0), e.profile, e.sensor, 0);
        g.AddSample(AtMs(ms), e.profile, e.sensor, 0);
        EXPECT_EQ(g.FinishAll(), intervals) << ms;
    }
}

TEST(GraphData, DirectionsAndHeadingsAverageAsUnitVectors)
{
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 1, 2, 60));
    Ensemble a(1, 0.1, 100, 359.0, 350.0), b(1, 0.1, 100, 1.0, 20.0);
    g.AddSample(CAt(0), a.profile, a.sensor, 0);
    g.AddSample(CAt(10), b.profile, b.sensor, 0);
    g.FinishAll();
    const float dir = Series(g, 1, 0)[0];
    EXPECT_LT(std::min(std::fabs(dir), std::fabs(dir - 360.0f)), 1e-3f);
    EXPECT_NEAR(Series(g, 30, 0)[0], 5.0f, 1e-3f);
}

// Each cell's direction from its own east and north, whatever its neighbours hold: cells
// with no speed, non-finite values, squares past the double range and a rejected cell among
// ordinary ones.
TEST(GraphData, EachCellTakesTheDirectionOfItsOwnEastAndNorth)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double east, north;
        float direction;
    } cells[] = {
        {3.0, 4.0, 36.869898f},       // atan2(3, 4)
        {1.0, 1.0, kMissingValue},    // rejected
        {-5.0, 5.0, 315.0f},
        {0.0, 0.0, 0.0f},             // no speed: north
        {-1.0, 0.0, 270.0f},
        {inf, 1.0, 0.0f},             // left out: no unit vector at all
        {1e200, 1e200, 45.0f},        // squares overflow, the hypotenuse does not
        {std::nan(""), 1.0, 0.0f},
        {0.0, -2.0, 180.0f},
        {2.0, 0.0, 90.0f},
    };
    const int n = static_cast<int>(std::size(cells));
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, n, 1, 60));
    Ensemble e(n, 0.1, 100);
    for (int c = 0; c < n; ++c) {
        e.profile.m_CellResult[c].m_Enu[0] = cells[c].east;
        e.profile.m_CellResult[c].m_Enu[1] = cells[c].north;
    }
    e.profile.m_CellQuality[1] = 1;
    g.AddSample(CAt(0), e.profile, e.sensor, 0);
    g.FinishAll();
    for (int c = 0; c < n; ++c)
        EXPECT_NEAR(Series(g, 1, c)[0], cells[c].direction, 1e-4f) << c;
}

TEST(GraphData, UnservedIdsAndOutOfRangeArgumentsGiveMissingValues)
{
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 2, 3, 60));
    Ensemble e(2, 0.1, 100);
    g.AddSample(CAt(0), e.profile, e.sensor, 0);
    g.AddSample(CAt(60), e.profile, e.sensor, 0);
    ASSERT_EQ(g.FinishAll(), 2);
    for (int id : {11, 15, 20, 22, 26, 38, 40, 45, 47, 1000, -1})
        EXPECT_EQ(Series(g, id, 0), std::vector<float>(2, kMissingValue)) << id;
    for (int cell : {-1, 2, 500})
        EXPECT_EQ(Series(g, 17, cell), std::vector<float>(2, kMissingValue)) << cell;
    double t = -1;
    const float* dist = nullptr;
    const float* val = nullptr;
    for (const auto& [id, k] : {std::pair{11, 0}, std::pair{17, -1}, std::pair{17, 2}, std::pair{27, 0}}) {
        EXPECT_EQ(g.GetProfile(id, k, &t, &dist, &val), 2);
        EXPECT_EQ(val[0], kMissingValue) << id << " " << k;
        EXPECT_EQ(val[1], kMissingValue) << id << " " << k;
    }
    EXPECT_EQ(g.GetProfile(17, 1, &t, &dist, &val), 2);
    EXPECT_FLOAT_EQ(val[1], 100.0f);
    EXPECT_DOUBLE_EQ(t, CAt(60).GetDateMs());
}

struct DistanceCase {
    bool zCell, depthAxis, down;
    double mounting;
    int cell;
    double expected;
};

TEST(GraphData, CellDistanceTable)
{
    const DistanceCase cases[] = {
        {false, false, false, 0, 0, 1.5},  {true, false, false, 0, 0, 0.5},  {false, false, true, 0, 0, -1.5},
        {false, true, false, 20, 0, 18.5}, {false, true, true, 20, 0, 21.5}, {false, false, false, 0, 3, 4.5},
    };
    for (const DistanceCase& c : cases) {
        CGraphData g;
        g.SetCellGeometry(0.5, 1.0, c.mounting, c.zCell, c.down, c.depthAxis);
        EXPECT_DOUBLE_EQ(g.CellDistance(c.cell), c.expected);
    }
    // The profile negates distances on the depth axis: 1.5 m above the head at 20 m is -18.5.
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 1, 1, 60));
    g.SetCellGeometry(0.5, 1.0, 20.0, false, false, true);
    const float* dist = nullptr;
    g.GetProfile(17, 0, nullptr, &dist, nullptr);
    EXPECT_FLOAT_EQ(dist[0], -18.5f);
}

TEST(GraphData, CapacityFollowsTheWindowAndRefusesWhatCannotBeHeld)
{
    // A day of 60 s records averaged hourly: 25 intervals at most, not 1441.
    EXPECT_EQ(CGraphData::IntervalCapacity(86400000, 3600, 1441), 25);
    EXPECT_EQ(CGraphData::IntervalCapacity(540000, 60, 10), 10);
    EXPECT_EQ(CGraphData::IntervalCapacity(0, 60, 1), 1);
    EXPECT_EQ(CGraphData::IntervalCapacity(1000, 0, 1000000), 2001);
    EXPECT_EQ(CGraphData::IntervalCapacity(1000, 60, 0), 0);
    CGraphData g;
    EXPECT_FALSE(g.Allocate(3, 129, 10, 60));
    EXPECT_FALSE(g.Allocate(3, 0, 10, 60));
    EXPECT_FALSE(g.Allocate(3, 128, int64_t{1} << 30, 1)); // 11 TiB
    EXPECT_EQ(g.GetCapacity(), 0);
    // Nothing is added past the capacity.
    ASSERT_TRUE(g.Allocate(3, 1, 2, 1));
    Ensemble e(1, 0.1, 100);
    for (int s = 0; s < 10; ++s)
        g.AddSample(CAt(s), e.profile, e.sensor, 0);
    EXPECT_EQ(g.FinishAll(), 2);
}

// A grid over 4 intervals of 3 cells whose value is 10 x interval + cell (amplitude id 17).
CGraphData GridData()
{
    CGraphData g;
    EXPECT_TRUE(g.Allocate(3, 3, 4, 60));
    for (int k = 0; k < 4; ++k) {
        Ensemble e(3, 0.0, 0);
        for (int c = 0; c < 3; ++c)
            e.profile.m_Cell[c].m_Amplitude[0] = static_cast<uint16_t>(10 * k + c);
        g.AddSample(CAt(60 * k), e.profile, e.sensor, 0);
    }
    g.FinishAll();
    return g;
}

TEST(GraphData, GridTakesTheCallersRowStrideAndBufferSize)
{
    CGraphData g = GridData();
    std::vector<double> times(8, -1);
    std::vector<float> values(16, -1);
    // Cells 0..2 every interval, stride 4 (one row more than the cells): rows land on m x 4.
    ASSERT_EQ(g.GetGrid(17, 0, 2, CAt(0), CAt(180), 1, 1, times, values, 4), 4);
    EXPECT_EQ(values[4 * 2 + 1], 21.0f);
    EXPECT_EQ(values[4 * 3 + 2], 32.0f);
    EXPECT_EQ(values[3], -1.0f); // the spare row is left alone
    // Stride 2: at most two rows per column.
    std::fill(values.begin(), values.end(), -1.0f);
    ASSERT_EQ(g.GetGrid(17, 0, 2, CAt(0), CAt(180), 1, 1, times, values, 2), 4);
    EXPECT_EQ(values[2 * 3 + 1], 31.0f);
    // Steps below 1 count as 1; a buffer of two columns takes two.
    ASSERT_EQ(g.GetGrid(17, 0, 2, CAt(0), CAt(180), 0.0, -3.0, std::span(times).first(2), values, 3), 2);
    // Every second interval and cell: columns 0 and 2, rows cells 0 and 2.
    ASSERT_EQ(g.GetGrid(17, 0, 2, CAt(0), CAt(180), 2, 2, times, values, 2), 2);
    EXPECT_EQ(values[2 + 1], 22.0f);
    // Intervals past the data and cells past the cells are missing.
    ASSERT_EQ(g.GetGrid(17, 1, 3, CAt(120), CAt(360), 1, 1, times, values, 3), 5);
    EXPECT_EQ(values[0], 21.0f);
    EXPECT_EQ(values[2], kMissingValue);
    EXPECT_EQ(values[3 * 2], kMissingValue);
    EXPECT_EQ(g.GetGrid(17, 0, 2, CAt(180), CAt(0), 1, 1, times, values, 3), 0);
}

TEST(GraphData, BlockCopiesCellsAndStaysInItsBuffer)
{
    CGraphData g = GridData();
    std::vector<double> times(4);
    std::vector<float> values(12, -1);
    ASSERT_EQ(g.GetBlock(17, 2, CAt(60), CAt(180), times, values), 3);
    EXPECT_EQ(values[0], 10.0f);
    EXPECT_EQ(values[2 * 3 + 2], 32.0f);
    EXPECT_DOUBLE_EQ(times[2], CAt(180).GetDateMs());
    // More cells than the buffer holds: the rest is left out.
    std::vector<float> small(4, -1);
    ASSERT_EQ(g.GetBlock(17, 100, CAt(0), CAt(180), times, small), 4);
    EXPECT_EQ(small[3], 30.0f);
    EXPECT_EQ(g.GetBlock(17, 2, CAt(180), CAt(0), times, values), 0);
}

} // namespace

namespace {

TEST(GraphData, WithoutDirectionsTheDirectionSeriesIsMissingAndTheRestAsBefore)
{
    CGraphData with, without;
    ASSERT_TRUE(with.Allocate(3, 2, 2, 60));
    ASSERT_TRUE(without.Allocate(3, 2, 2, 60));
    without.SetDirections(false);
    EXPECT_TRUE(with.HasDirections());
    EXPECT_FALSE(without.HasDirections());
    Ensemble a(2, 0.1, 100, 10.0, 350.0), b(2, 0.3, 120, 30.0, 20.0);
    for (CGraphData* g : {&with, &without}) {
        g->AddSample(CAt(0), a.profile, a.sensor, 0);
        g->AddSample(CAt(10), b.profile, b.sensor, 0);
        g->AddSample(CAt(60), a.profile, a.sensor, 0);
        EXPECT_EQ(g->FinishAll(), 2);
    }
    EXPECT_NEAR(Series(with, 1, 1)[0], 20.0f, 1e-3f);
    EXPECT_EQ(Series(without, 1, 1), std::vector<float>(2, kMissingValue));
    EXPECT_FLOAT_EQ(Series(without, 8, 0)[0], 0.2f); // (0.1 + 0.3) / 2
    EXPECT_FLOAT_EQ(Series(without, 17, 1)[0], 110.0f);
    for (int id : {0, 8, 17, 21, 27, 30, 41})
        for (int cell : {0, 1})
            EXPECT_EQ(Series(without, id, cell), Series(with, id, cell)) << id << " " << cell;
}

// Values beyond the float range are held to it, infinities and NaN pass, whichever way a
// sample is added.
TEST(GraphData, ValuesOutsideTheFloatRangeAreHeldToIt)
{
    const double big = 1e300, inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        float mean;
    } cases[] = {{big, std::numeric_limits<float>::max()},
                 {-big, -std::numeric_limits<float>::max()},
                 {inf, std::numeric_limits<float>::infinity()},
                 {3.5e38, std::numeric_limits<float>::max()}};
    for (const auto& c : cases) {
        CGraphData g;
        ASSERT_TRUE(g.Allocate(3, 1, 1, 60));
        Ensemble e(1, 0.1, 100, 10.0, 0.0);
        e.profile.m_CellResult[0].m_Beam[0] = c.value;
        e.sensor.m_Temperature = c.value;
        g.AddSample(CAt(0), e.profile, e.sensor, 0);
        g.FinishAll();
        EXPECT_EQ(Series(g, 8, 0)[0], c.mean) << c.value;
        EXPECT_EQ(Series(g, 28, 0)[0], c.mean) << c.value; // a per-ensemble value too
        EXPECT_FLOAT_EQ(Series(g, 27, 0)[0], 12.5f) << c.value;
        EXPECT_FLOAT_EQ(Series(g, 17, 0)[0], 100.0f) << c.value; // the other values of the cell as usual
    }
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 1, 1, 60));
    Ensemble e(1, 0.1, 100, 10.0, 0.0);
    e.profile.m_CellResult[0].m_Beam[0] = std::nan("");
    e.sensor.m_Temperature = std::nan("");
    g.AddSample(CAt(0), e.profile, e.sensor, 0);
    g.FinishAll();
    EXPECT_TRUE(std::isnan(Series(g, 8, 0)[0]));
    EXPECT_TRUE(std::isnan(Series(g, 28, 0)[0]));
}

} // namespace

namespace {

// One raw profile of N beams for the pass straight from the record and for the three steps:
// the column set-ups, the conversions from the data's system and the record's cell bytes.
struct RecordCase {
    int beams, cells, source;
    std::unique_ptr<CurrentColumnSetup> decode = std::make_unique<CurrentColumnSetup>();
    std::unique_ptr<ProfileColumnSetup> kept = std::make_unique<ProfileColumnSetup>();
    ColumnConversions conv;
    std::vector<uint8_t> record;
    uint8_t quality[kMaxCurrentCells] = {};

    RecordCase(int n, int c, int s, std::mt19937& random) : beams(n), cells(c), source(s)
    {
        auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        decode->beams = n;
        decode->cells = c;
        decode->first = 30;
        decode->snrInFloatRange = true;
        decode->largestVelocity = 32.768;
        for (int b = 0; b < 4; ++b)
            for (int a = 0; a < 256; ++a)
                decode->snr[b][a] = a == 0 ? -0.0 : real(-40.0, 60.0);
        for (int b = n; b < 4; ++b)
            for (int i = 0; i < c; ++i)
                decode->velocity[b][i] = real(-2.0, 2.0);
        for (double(*rows)[ProfileColumnSetup::kStride] : {kept->beam, kept->xyz, kept->enu})
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < c; ++i)
                    rows[k][i] = real(-3.0, 3.0);
        kept->largest = 3.0;
        // The plans the profile makes: beam to XYZ to ENU, XYZ to beam and ENU, ENU to XYZ to beam.
        const int firstTarget[3] = {1, 0, 1}, secondTarget[3] = {2, 2, 0};
        conv.source = s;
        conv.n = n;
        conv.from[0] = s;
        conv.from[1] = 1;
        conv.to[0] = firstTarget[s];
        conv.to[1] = secondTarget[s];
        for (auto& rows : conv.rows)
            for (int e = 0; e < n * n; ++e)
                rows[e] = real(-1.5, 1.5);
        conv.gain = 36.0;
        record.assign(30 + 3 * static_cast<size_t>(n) * c + 2, 0);
        for (int i = 0; i < n * c; ++i) {
            const int pick = std::uniform_int_distribution<int>(0, 30)(random);
            // Now and then the extremes, and a cell whose beams all stand still (no direction).
            const int v = pick == 0 ? -32768 : pick == 1 ? 32767 : i % c == 3 ? 0 : std::uniform_int_distribution<int>(-3000, 3000)(random);
            bytes::PutU16(record.data(), 30 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(v));
            record[30 + 2 * static_cast<size_t>(n) * c + i] = static_cast<uint8_t>(random());
        }
    }
};

// The pass straight from the record gives the sums of DecodeCellColumns, TransformColumns and
// AddCells bit for bit: every beam count and data system, groups of four whole and cut short,
// rejected cells, still cells, with and without directions, over several ensembles.
TEST(GraphData, SumsStraightFromTheRecordAreTheThreeStepsBits)
{
    std::mt19937 random(35);
    for (int beams : {2, 3, 4}) {
        for (int source : {0, 1, 2}) {
            for (int cells : {1, 6, 8, 13, 128}) {
                for (bool directions : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "beams " << beams << " system " << source << " cells " << cells
                                                    << " directions " << directions);
                    CGraphData g;
                    ASSERT_TRUE(g.Allocate(beams, cells, 4, 60));
                    g.SetDirections(directions);
                    auto straight = std::make_unique<CGraphData::CellSums>();
                    auto stepped = std::make_unique<CGraphData::CellSums>();
                    straight->Clear();
                    stepped->Clear();
                    auto decoded = std::make_unique<CurrentColumns>();
                    auto results = std::make_unique<ProfileColumns>();
                    for (int ensemble = 0; ensemble < 4; ++ensemble) {
                        RecordCase r(beams, cells, source, random);
                        for (int c = 0; c < cells; ++c)
                            r.quality[c] = ensemble == 0 ? 0 : static_cast<uint8_t>(random() % 5 == 0 ? 1 : random() % 3);
                        const int padded = (cells + 3) / 4 * 4;
                        CCurrentData::DecodeCellColumns(*r.decode, r.record.data(), 0, padded, *decoded);
                        CProfileData::TransformColumns(*r.kept, r.conv, *decoded, 0, padded, *results);
                        g.AddCells(*results, *decoded, r.quality, *stepped);
                        const bool taken = g.AddRecordCells(*r.decode, *r.kept, r.conv, r.record.data(), r.quality, *straight);
                        EXPECT_EQ(taken, HasAvx2());
                        if (!taken)
                            g.AddCells(*results, *decoded, r.quality, *straight);
                    }
                    EXPECT_EQ(std::memcmp(straight.get(), stepped.get(), sizeof(CGraphData::CellSums)), 0);
                }
            }
        }
    }
}

// Where the three steps would hold values to the float range cell by cell, the pass declines.
TEST(GraphData, SumsStraightFromTheRecordDeclineValuesThatMayLeaveTheFloatRange)
{
    std::mt19937 random(36);
    CGraphData g;
    ASSERT_TRUE(g.Allocate(3, 8, 4, 60));
    auto sums = std::make_unique<CGraphData::CellSums>();
    sums->Clear();
    RecordCase ratios(3, 8, 0, random);
    ratios.decode->snrInFloatRange = false;
    RecordCase gain(3, 8, 0, random);
    gain.conv.gain = 1e300;
    RecordCase kept(3, 8, 0, random);
    kept.kept->largest = std::nan("");
    RecordCase cells(3, 7, 0, random); // not the series' cells
    for (RecordCase* r : {&ratios, &gain, &kept, &cells})
        EXPECT_FALSE(g.AddRecordCells(*r->decode, *r->kept, r->conv, r->record.data(), r->quality, *sums));
}

} // namespace
