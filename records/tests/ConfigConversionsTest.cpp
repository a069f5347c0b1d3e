// Unit conversions, code tables and recommendations of CConfig, kind by kind and band by band:
// heads of 200, 400, 600 and 1000 kHz lie below the limits 210,000, 410,000, 610,000 and
// 1,010,000 Hz, and a head at the limit itself takes the upper band.
#include "records/Config.h"

#include "records/RecordHelpers.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace testsupport::kinds;
using testsupport::BareModel;

// This absorbs only binary noise in decimal results such as 75.6 or 1.728. A result rounded to the
// wrong 0.0001 is off by 100,000 times as much, so the rounding rules are still tested.
constexpr double kTol = 1e-9;

// One case of a conversion: the model (kind, head frequency, HR), the input and the result.
struct Case {
    // The three model fields go to BareModel. The frequency is in Hz, and the band is chosen from
    // it alone.
    int kind;
    double f;
    bool hr;
    // Arguments in the order of the tested method. They are kept as double so that one struct
    // serves lengths and words, and tests of word conversions cast them back first. Methods with
    // one argument leave b at 0.
    double a;
    double b;
    // Integer results are compared with this by EXPECT_EQ. That is exact, because whole numbers of
    // this size have an exact double.
    double expected;
};

// SCOPED_TRACE declares an object that lives to the end of its block, so the macro has to stand
// inside the braces of the loop body, before the expectation. Without it a failure would show the
// two values but not which row gave them.
#define TRACE_CASE(c) SCOPED_TRACE(testing::Message() << "kind " << (c).kind << " f " << (c).f << " hr " << (c).hr \
                                                      << " a " << (c).a << " b " << (c).b)

// The fixture holds no state. Each test builds its own models, so tests can run in any order and a
// changed field never reaches another test.
class ConfigConversions : public testing::Test {};

// The halves tell this rule from its neighbours: rounding to even would give 2 for 2.5, and
// floor(x + 0.5) would give 0 for -0.5 and -2 for -2.5.
TEST_F(ConfigConversions, RoundHalfAwayRoundsHalvesAwayFromZeroAndPassesNonFinite)
{
    const struct {
        double x, expected;
    } cases[] = {{0.5, 1.0}, {-0.5, -1.0}, {1.49, 1.0}, {-1.49, -1.0}, {2.5, 3.0}, {-2.5, -3.0}, {0.0, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.x), c.expected) << c.x;
    // NaN compares unequal to itself, so EXPECT_EQ could never pass here. Infinity on the next
    // line can be compared directly.
    EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""))));
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST_F(ConfigConversions, PulseLengthToCount)
{
    const Case cases[] = {
        {K0, 2000000, false, 75, 0, 125},  // exact: 0.75 m / 0.006
        {K0, 2000000, false, 75.1, 0, 126}, // ceil at or above 410,000
        {K0, 200000, false, 80, 0, 13},     // 13.33 rounds below 410,000
        {K2, 400000, false, 31, 0, 10},     // 10.33 rounds below 410,000
        {K2, 400000, false, 31.6, 0, 11},
        {K2, 410000, false, 31, 0, 11},     // 10.59 goes up at the limit
        {K2, 2000000, true, 75.1, 0, 125},  // HR rounds
        {K3, 1000000, false, 20, 0, 17},    // 16.67 up
        {K4, 600000, false, 51, 0, 26},     // 25.5 up
        {K1, 6000000, false, 0.21, 0, 2},   // ceil(1.05)
        {K1, 6000000, false, 0.4, 0, 2},
        {K5, 190000, false, 75, 0, 33},     // ceil(32.77), no band
        {K5, 2000000, false, 75, 0, 33},
        {K6, 10000000, false, 0.18, 0, 6},
        {K6, 10000000, false, 0.2, 0, 7},   // ceil(6.67)
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_EQ(BareModel(c.kind, c.f, c.hr).PulseLengthToCount(c.a), c.expected);
    }
    // The frequency argument overrides the head frequency; -1 stands for it.
    const CConfig c = BareModel(K2, 2000000);
    // With the model's own 2,000,000 Hz, 31 cm would be 0.31 / 0.006 = 51.67 counts, so a result
    // of 10 proves that both the step and the rounding follow the argument.
    EXPECT_EQ(c.PulseLengthToCount(31, 400000), 10);
    EXPECT_EQ(c.PulseLengthToCount(75.1, -1), 126);
}

// The arguments are the blanking and the pulse length, both in cm, and their sum is converted:
// (0.35 + 0.75) / 0.02289 = 48.06. The rows of K6 fit 0.00075 m per count, so 5.18 cm gives 69.07.
// For HR the step halves at 1,010,000 Hz, which doubles the count from 11 to 22.
TEST_F(ConfigConversions, BlankingToCount)
{
    const Case cases[] = {
        {K0, 2000000, false, 35, 75, 49}, // 48.06 up
        {K0, 400000, false, 35, 75, 48},  // rounds below 410,000
        {K0, 410000, false, 35, 75, 49},
        {K1, 6000000, false, 35, 0.4, 16}, // 15.47 up
        {K6, 10000000, false, 5, 0.18, 70}, // ceil(69.07)
        {K2, 1000000, true, 10, 5, 11},     // 0.15 / 0.0135 below 1,010,000
        {K2, 1010000, true, 10, 5, 22},     // 0.15 / 0.00675 at the limit
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_EQ(BareModel(c.kind, c.f, c.hr).BlankingToCount(c.a, c.b), c.expected);
    }
}

TEST_F(ConfigConversions, CellSizeToCount)
{
    const Case cases[] = {
        {K0, 2000000, false, 75, 0, 32},  // ceil(31.37)
        {K4, 2000000, false, 75, 0, 31},  // floor for the two-beam meter
        {K2, 400000, false, 100, 0, 9},   // ceil(8.37)
        {K1, 6000000, false, 1.09, 0, 7}, // ceil(6.98)
        {K5, 190000, false, 500, 0, 23},  // 5 / 0.2220625 below 210,000
        {K5, 210000, false, 500, 0, 56},  // 5 / 0.09075 at the limit
        {K6, 10000000, false, 0.52, 0, 7},
        {K2, 1000000, true, 5, 0, 4},     // RoundHalfAway(3.70)
        {K2, 1010000, true, 5, 0, 7},     // RoundHalfAway(7.41)
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_EQ(BareModel(c.kind, c.f, c.hr).CellSizeToCount(c.a), c.expected);
    }
}

// Ranges are in cm and use the step of the blanking: 10 m / 0.02289 = 436.9. At 1005 cm the
// quotient is 439.1, where HR goes down to 439 and the plain model goes up to 440. The K6 row is
// 10 / 0.00075 = 13,333.3, raised to 13,334.
TEST_F(ConfigConversions, RangeToCountAndPingInterval)
{
    const Case cases[] = {
        {K0, 2000000, false, 1000, 0, 437},  // ceil(436.9)
        {K2, 2000000, true, 1000, 0, 437},
        {K2, 2000000, true, 1005, 0, 439},   // HR rounds 439.1
        {K2, 2000000, false, 1005, 0, 440},
        {K6, 10000000, false, 1000, 0, 13334},
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_EQ(BareModel(c.kind, c.f, c.hr).RangeToCount(c.a), c.expected);
    }
    // A ping interval is already in counts, so nothing is scaled. A fraction goes up rather than
    // to the nearest, as 127.2 gives 128.
    EXPECT_EQ(PingIntervalToCount(512), 512);
    EXPECT_EQ(PingIntervalToCount(127.2), 128);
}

// The way back from PulseLengthToCount, in cm. Plain models drop the fraction, K1 and K6 keep
// hundredths. For K5, 75 cm becomes 33 counts, 33 counts are 75.53 cm, and the floor returns the
// 75 that was written.
TEST_F(ConfigConversions, CountToPulseLength)
{
    const Case cases[] = {
        {K0, 2000000, false, 125, 0, 75},
        {K0, 2000000, false, 126, 0, 75},  // 75.6 floors
        {K2, 2000000, true, 126, 0, 75.6}, // HR keeps 0.01
        {K2, 400000, false, 10, 0, 30},
        {K0, 2000000, false, -1, 0, -1},   // the word 65535 reads as -1: -0.6 floors to -1
        {K1, 6000000, false, 2, 0, 0.4},
        {K1, 6000000, false, 3, 0, 0.6},
        {K5, 190000, false, 33, 0, 75},    // floor(75.53)
        {K6, 10000000, false, 6, 0, 0.18},
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        // The cast matches the signed word the method reads, which is why the table can hold -1
        // for a stored 65535.
        EXPECT_NEAR(BareModel(c.kind, c.f, c.hr).CountToPulseLength(static_cast<int16_t>(c.a)), c.expected, kTol);
    }
}

// The pulse count comes first and the blanking count second, the reverse of BlankingToCount. The
// pulse is taken off the total: 49 x 2.2888 = 112.15 cm, less 125 x 0.6 = 75 cm, leaves 37. A
// blanking of 35 cm written as 49 counts therefore reads back as 37, because the count had been
// rounded up from 48.06.
TEST_F(ConfigConversions, CountsToBlanking)
{
    const Case cases[] = {
        {K0, 2000000, false, 125, 49, 37},  // floor(112.15 - 75)
        {K2, 400000, false, 10, 20, 15},    // floor(45.78 - 30)
        {K1, 6000000, false, 2, 16, 36.22}, // to 0.01 down
        {K2, 1000000, true, 5, 20, 21},     // 20 x 216 x 2 x 100 x 0.00003125 - 6
        {K2, 1010000, true, 5, 20, 7.56},   // not doubled at the limit; pulse 5.94
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_NEAR(BareModel(c.kind, c.f, c.hr).CountsToBlanking(static_cast<int16_t>(c.a), static_cast<int16_t>(c.b)),
                    c.expected, kTol);
    }
}

// Results are in cm: 32 x 2.390625 = 76.5, cut to 76. A size of 75 cm that was written as 32
// counts thus reads as 76. K1 and K6 cut at hundredths, so 7 x 0.075 = 0.525 gives 0.52.
TEST_F(ConfigConversions, CountToCellSize)
{
    const Case cases[] = {
        {K0, 2000000, false, 32, 0, 76},    // floor(76.5)
        {K2, 400000, false, 9, 0, 107},     // floor(107.58)
        {K1, 6000000, false, 7, 0, 1.09},
        {K5, 190000, false, 23, 0, 510},    // floor(510.74)
        {K5, 210000, false, 56, 0, 508},    // floor(508.2)
        {K6, 10000000, false, 7, 0, 0.52},
        {K2, 1000000, true, 8, 0, 10.8},    // doubled below 1,010,000
        {K2, 1010000, true, 8, 0, 5.4},
    };
    for (const Case& c : cases) {
        TRACE_CASE(c);
        EXPECT_NEAR(BareModel(c.kind, c.f, c.hr).CountToCellSize(static_cast<int16_t>(c.a)), c.expected, kTol);
    }
}

// Results are in cm. 437 counts are 1000.2 cm and read as 1000, so a range of 10 m survives being
// written and read. 439 counts are 1004.79 cm, which shows the difference between the floor of a
// plain model and the rounding of HR.
TEST_F(ConfigConversions, CountToRangeAndPingInterval)
{
    const Case ranges[] = {
        {K0, 2000000, false, 437, 0, 1000},
        {K0, 2000000, false, 439, 0, 1004}, // floor(1004.79)
        {K2, 2000000, true, 439, 0, 1005},  // HR rounds
        {K1, 6000000, false, 200, 0, 457.76},
        {K6, 10000000, false, 200, 0, 15},
    };
    for (const Case& c : ranges) {
        TRACE_CASE(c);
        EXPECT_NEAR(BareModel(c.kind, c.f, c.hr).CountToRange(static_cast<int16_t>(c.a)), c.expected, kTol);
    }
    // The count comes back unchanged for these kinds, with and without HR. Unlike
    // PingIntervalToCount this is a method of the model, so it is checked per kind.
    EXPECT_EQ(BareModel(K0, 2000000).CountToPingInterval(128), 128);
    EXPECT_EQ(BareModel(K1, 6000000).CountToPingInterval(512), 512);
    EXPECT_EQ(BareModel(K2, 2000000, true).CountToPingInterval(256), 256);
}

TEST_F(ConfigConversions, CountsToDistanceAndBack)
{
    // The word holds 1/256 of a count and the result is in metres: 10752 / 256 = 42 counts. HR
    // works with 0.0135 m per count below 1,010,000 Hz and half of that from the limit on, so the
    // largest word reaches 3.4559 m or 1.7280 m.
    const Case toDistance[] = {
        {K0, 2000000, false, 10752, 0, 1.0},   // 42 counts x 0.0239 m to 0.01
        {K4, 2000000, false, 10752, 0, 1.0},
        {K4, 2000000, false, 10700, 0, 0.99},  // 0.9992 floors for the two-beam meter
        {K2, 400000, false, 2560, 0, 1.2},     // 1.1953 to 0.01
        {K5, 190000, false, 2560, 0, 2.22},
        {K5, 210000, false, 2560, 0, 0.91},    // 0.9075 rounds up
        {K5, 190000, true, 2560, 0, 2.2206},   // HR keeps 0.0001
        {K2, 1000000, true, 65535, 0, 3.4559},
        {K2, 1010000, true, 65535, 0, 1.7280}, // 1.72797 to 0.0001
    };
    for (const Case& c : toDistance) {
        TRACE_CASE(c);
        // Here the word is unsigned. Read as signed, as CountToPulseLength does, 65535 would be -1
        // and its distance would come out negative.
        EXPECT_NEAR(BareModel(c.kind, c.f, c.hr).CountsToDistance(static_cast<WORD>(c.a)), c.expected, kTol);
    }

    // K4 has to go up because its reading goes down. Word 10708 is 0.99995 m, which
    // CountsToDistance floors to 0.99 for K4, while 10709 is 1.00005 m and reads as 1.00. K0
    // rounds when it reads, so 10708 is enough. The last rows cover input that has no word:
    // negative and NaN give 0, and 1000 m, far above the largest word, gives 65535.
    const Case toCounts[] = {
        {K0, 2000000, false, 1.0, 0, 10708}, // 10708.497 rounds
        {K4, 2000000, false, 1.0, 0, 10709}, // the two-beam meter goes up (see the property test)
        {K5, 190000, false, 2.22, 0, 2559},
        {K5, 210000, false, 0.91, 0, 2567},
        {K2, 1000000, true, 3.4559, 0, 65534},
        {K2, 1010000, true, 1.7279, 0, 65532},
        {K0, 2000000, false, -1.0, 0, 0},        // saturates instead of wrapping
        {K0, 2000000, false, 1000.0, 0, 65535},
        {K0, 2000000, false, std::nan(""), 0, 0},
    };
    for (const Case& c : toCounts) {
        TRACE_CASE(c);
        EXPECT_EQ(BareModel(c.kind, c.f, c.hr).DistanceToCounts(c.a), c.expected);
    }
}

// Reading a cell-size word and writing the distance back gives a word that reads as the same
// distance, for every word, kind and band: configurations can be read and written any number
// of times without their cells drifting.
TEST_F(ConfigConversions, CountDistanceCountIsStableOverTheWholeWordRange)
{
    // Rounding differs between these models: K4 floors when reading, HR keeps 0.0001 m and the
    // others 0.01 m. Each way of reading needs a matching way of writing, so they are run
    // separately.
    const struct {
        int kind;
        bool hr;
    } models[] = {{K0, false}, {K2, false}, {K3, false}, {K4, false}, {K5, false}, {K5, true}, {K2, true}};
    // The pairs 200,000 and 210,000, 400,000 and 410,000, 600,000 and 610,000, and 1,000,000 and
    // 1,010,000 put one head on each side of each limit, so no change of step goes untested.
    const double frequencies[] = {190000, 200000, 210000, 400000, 410000, 600000, 610000,
                                  1000000, 1010000, 2000000, 3000000};
    for (const auto& m : models) {
        for (double f : frequencies) {
            SCOPED_TRACE(testing::Message() << "kind " << m.kind << " hr " << m.hr << " f " << f);
            // The model is built once per band and only read in the loop, which runs over 65,536
            // words for each pair of model and frequency.
            const CConfig c = BareModel(m.kind, f, m.hr);
            // Failures are counted and reported once. An expectation per word could print tens of
            // thousands of messages for one wrong rounding rule.
            int unstable = 0;
            int first = -1;
            // The counter must be wider than a WORD: a 16-bit unsigned counter would wrap from
            // 0xFFFF to 0 and the loop would never end.
            for (int w = 0; w <= 0xFFFF; ++w) {
                const double d = c.CountsToDistance(static_cast<WORD>(w));
                const WORD back = c.DistanceToCounts(d);
                // The word itself may change once. For K0 at 2,000,000 Hz, 10752 reads as 1.00 and
                // is written as 10708; that word reads as 1.00 again and is written as 10708
                // again. So the check asks for the same distance and for a word that stays put,
                // not for back == w. Exact comparison of doubles is right here, since a stable
                // distance comes from the same calculation.
                if (c.CountsToDistance(back) != d || c.DistanceToCounts(c.CountsToDistance(back)) != back) {
                    if (first < 0)
                        first = w;
                    // The count goes on after the first failure, so the message tells a single odd
                    // word from a whole band that drifts.
                    ++unstable;
                }
            }
            EXPECT_EQ(unstable, 0) << "first unstable word " << first;
        }
    }
}

TEST_F(ConfigConversions, LagsAndVelocityRange)
{
    // Lags use the same step as HR cells: 100 x 0.0135 = 1.35 m and 100 x 0.00675 = 0.675 m. The
    // two results are not rounded to hundredths.
    EXPECT_NEAR(BareModel(K2, 1000000, true).LagToDistance(100), 1.35, kTol); // doubled below 1,010,000
    EXPECT_NEAR(BareModel(K2, 1010000, true).LagToDistance(100), 0.675, kTol);
    // The fraction is dropped, so a lag never stands for more than the distance asked for: 1.36 m
    // gives 100, which LagToDistance reads as 1.35 m. Rounding would give 101, or 1.3635 m.
    EXPECT_EQ(BareModel(K2, 1000000, true).DistanceToLag(1.36), 100);  // trunc(100.74)
    EXPECT_EQ(BareModel(K2, 1010000, true).DistanceToLag(1.36), 201);  // trunc(201.48)
    // The velocity range gives the same lag at both bands.
    EXPECT_EQ(BareModel(K2, 1000000, true).VelocityRangeToLag(0.25), 197);
    // The head frequency moves from one side of 1,010,000 Hz to the other and the lag stays 197,
    // although the distance of a lag halves there.
    EXPECT_EQ(BareModel(K2, 2000000, true).VelocityRangeToLag(0.25), 197);
    EXPECT_EQ(BareModel(K2, 1000000, true).VelocityRangeToLag(0.0), 0); // no fault on a zero velocity
}

TEST_F(ConfigConversions, ExtentsRangesAndCells)
{
    // The extent is count x size x cos 25 degrees: 20 x 1.0 x 0.906308 = 18.12616. A plain model
    // rounds it to 0.01 m and HR to 0.001 m, hence 18.13 and 18.126.
    EXPECT_NEAR(BareModel(K2, 1000000).GetVerticalExtent(20, 1.0), 18.13, kTol);
    EXPECT_NEAR(BareModel(K2, 1000000, true).GetVerticalExtent(20, 1.0), 18.126, kTol);

    // The last two arguments are in cm and are added before the minimum applies. Here 3 + 5 = 8 is
    // raised to 14, so the range is 10 x 0.05 + 0.14 = 0.64 m. With 20 + 5 = 25 the sum stands,
    // giving 0.75 m. The minimum halves at the limit, like the HR step.
    EXPECT_NEAR(BareModel(K2, 1000000, true).GetProfileRange(10, 0.05, 3, 5), 0.64, kTol); // at least 14 cm
    EXPECT_NEAR(BareModel(K2, 1000000, true).GetProfileRange(10, 0.05, 20, 5), 0.75, kTol);
    EXPECT_NEAR(BareModel(K2, 1010000, true).GetProfileRange(10, 0.05, 3, 2), 0.57, kTol); // at least 7 cm

    EXPECT_EQ(BareModel(K2, 1000000, true).CellsForRange(2.02, 0.05, 10, 5), 37); // floor(37.4)
    EXPECT_EQ(BareModel(K2, 1010000, true).CellsForRange(2.03, 0.05, 2, 2), 39);  // floor(39.2) after 7 cm

    // Without HR the cells follow the model's own vertical cell size, never fewer than 1.
    CConfig c = BareModel(K2, 1000000);
    // Dividing by cos 25 degrees makes the vertical size of one cell exactly 1 m, so the expected
    // counts are the ranges themselves, rounded: 1.6 gives 2 and 1.4 gives 1. The factor
    // 57.29577951308232 turns degrees into radians. The 99.0 passed below as a cell size has no
    // effect without HR.
    c.m_CellSize = 1.0 / std::cos(25.0 / 57.29577951308232);
    const struct {
        double range;
        int expected;
    } cells[] = {{10.0, 10}, {1.6, 2}, {1.4, 1}, {0.4, 1}, {-5.0, 1}};
    for (const auto& t : cells)
        EXPECT_EQ(c.CellsForRange(t.range, 99.0, 0, 0), t.expected) << t.range;
    // A cell size of 0 would make the division infinite. The plain model gets it from its field
    // and HR from the argument, so both paths are checked to end at 1.
    c.m_CellSize = 0.0;
    EXPECT_EQ(c.CellsForRange(10.0, 0.0, 0, 0), 1);
    EXPECT_EQ(BareModel(K2, 1000000, true).CellsForRange(0.0, 0.05, 10, 5), 1);
    EXPECT_EQ(BareModel(K2, 1000000, true).CellsForRange(2.0, 0.0, 10, 5), 1);
}

TEST_F(ConfigConversions, RateTables)
{
    // For codes 0 to 6 the rate doubles with each step and rate x period stays 512, for example 8
    // x 64. Codes outside that range, here -1 and 7, fall back to the row of code 0.
    const struct {
        int in, rate, period;
    } codes[] = {{-1, 1, 512}, {0, 1, 512}, {1, 2, 256}, {2, 4, 128}, {3, 8, 64},
                 {4, 16, 32},  {5, 32, 16}, {6, 64, 8},  {7, 1, 512}};
    for (const auto& c : codes) {
        EXPECT_EQ(SamplingRateFromCode(c.in), c.rate) << c.in;
        EXPECT_EQ(PingPeriodFromRateCode(c.in), c.period) << c.in;
    }
    // A rate between two table values takes the next faster one, so 3 Hz gives code 2 (4 Hz) and
    // 33 Hz gives code 6 (64 Hz). Above 64 Hz there is no such code and the result is 0, the
    // slowest rate.
    const struct {
        int hz, code;
    } rates[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4},
                 {16, 4}, {17, 5}, {32, 5}, {33, 6}, {64, 6}, {65, 0}};
    for (const auto& r : rates)
        EXPECT_EQ(RateCodeFromRate(r.hz), r.code) << r.hz;
    // A period between two table values takes the next longer one: 9 gives code 5, whose period is
    // 16. A period of 0 counts as the shortest and gives code 6.
    const struct {
        int word, code;
    } periods[] = {{0, 6},  {8, 6},   {9, 5},   {16, 5},  {17, 4},  {32, 4},  {33, 3},
                   {64, 3}, {65, 2},  {128, 2}, {129, 1}, {256, 1}, {257, 0}, {512, 0}};
    for (const auto& p : periods)
        EXPECT_EQ(RateCodeFromPeriod(p.word), p.code) << p.word;
    // Every code survives its ping period.
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(RateCodeFromPeriod(PingPeriodFromRateCode(code)), code);
}

TEST_F(ConfigConversions, VelocityRangeTables)
{
    // The two models read the same code through different tables: code 0 is 4.0 for K6 and 7.0 for
    // K1.
    const CConfig lab = BareModel(K6, 10000000);
    const CConfig adv = BareModel(K1, 6000000);
    // Codes -1 and 7 show the defaults. Code 6 exists only in the K1 table, so K6 answers it with
    // the same defaults, a range of 0.3 and a first lag of 140. A second lag of 0 appears for K1
    // at codes 4 and above. Words A and B come from free functions and have no column per kind.
    const struct {
        int code;
        double labRange, range;
        int labLag1, lag1, labLag2, lag2, wordA, wordB;
    } rows[] = {
        {-1, 0.3, 0.3, 140, 130, 140, 0, 150, 320},
        {0, 4.0, 7.0, 25, 12, 70, 24, 35, 60},
        {1, 2.5, 4.0, 40, 20, 140, 40, 55, 150},
        {2, 1.0, 2.0, 70, 30, 160, 60, 55, 140},
        {3, 0.3, 1.0, 140, 50, 300, 130, 155, 320},
        {4, 0.1, 0.3, 300, 130, 600, 0, 325, 625},
        {5, 0.03, 0.1, 500, 300, 1000, 0, 550, 1050},
        {6, 0.3, 0.01, 140, 2000, 140, 0, 150, 320},
        {7, 0.3, 0.3, 140, 130, 140, 0, 150, 320},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_DOUBLE_EQ(lab.GetNominalVelocityRange(r.code), r.labRange);
        EXPECT_DOUBLE_EQ(adv.GetNominalVelocityRange(r.code), r.range);
        EXPECT_EQ(lab.Lag1ForRangeCode(r.code), r.labLag1);
        EXPECT_EQ(adv.Lag1ForRangeCode(r.code), r.lag1);
        EXPECT_EQ(lab.Lag2ForRangeCode(r.code), r.labLag2);
        EXPECT_EQ(adv.Lag2ForRangeCode(r.code), r.lag2);
        EXPECT_EQ(LabWordAForRangeCode(r.code), r.wordA);
        EXPECT_EQ(LabWordBForRangeCode(r.code), r.wordB);
    }

    // Each first lag is the inclusive upper edge of its code, so the rows come in pairs around an
    // edge: for K6, 25 gives 0 and 26 gives 1. Past the last edge the result is not the last code
    // but the one whose range is the default 0.3: code 3 for K6 after 500 and code 4 for K1 after
    // 2000.
    const struct {
        int lag, labCode, code;
    } lags[] = {{25, 0, 2},   {26, 1, 2},   {40, 1, 3},   {41, 2, 3},   {70, 2, 4},   {71, 3, 4},
                {12, 0, 0},   {13, 0, 1},   {20, 0, 1},   {21, 0, 2},   {30, 1, 2},   {31, 1, 3},
                {50, 2, 3},   {51, 2, 4},   {130, 3, 4},  {131, 3, 5},  {140, 3, 5},  {141, 4, 5},
                {300, 4, 5},  {301, 5, 6},  {500, 5, 6},  {501, 3, 6},  {2000, 3, 6}, {2001, 3, 4}};
    for (const auto& l : lags) {
        EXPECT_EQ(lab.RangeCodeFromLag(l.lag), l.labCode) << l.lag;
        EXPECT_EQ(adv.RangeCodeFromLag(l.lag), l.code) << l.lag;
    }
    // The first lag of a code reads back as that code.
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(lab.RangeCodeFromLag(lab.Lag1ForRangeCode(code)), code);
    // K1 can go up to code 6, while the loop for K6 stops at 5: there code 6 has the default lag
    // 140, which reads back as code 3.
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(adv.RangeCodeFromLag(adv.Lag1ForRangeCode(code)), code);
}

TEST_F(ConfigConversions, VelocimeterCounts)
{
    // The count depends on the code alone. Code 6 has its own value, and the codes outside the
    // table, -1 and 7, share the default of 110.
    const struct {
        int code, receive;
    } receive[] = {{-1, 110}, {0, 44}, {5, 44}, {6, 200}, {7, 110}};
    for (const auto& r : receive)
        EXPECT_EQ(VelocimeterReceiveCount(r.code), r.receive) << r.code;

    // The code matters as much as the count: 44 gives 36 at codes 0 and 2 but 82 at code 5. A
    // count of 0 gives 0 and not a very large load.
    const struct {
        int x, code, expected;
    } loads[] = {{44, 0, 36}, {44, 2, 36}, {44, 5, 82}, {200, 6, 70}, {110, 3, 24}, {110, 4, 24}, {0, 3, 0}};
    for (const auto& l : loads)
        EXPECT_EQ(VelocimeterLoadCount(l.x, l.code), l.expected) << l.x << " " << l.code;
    // The same rule turns the load back into the receive count.
    EXPECT_EQ(VelocimeterLoadCount(36, 0), 44);
}

TEST_F(ConfigConversions, AnalogOutput)
{
    // Code 9 has no entry and takes the range of code 3, 0.3.
    const struct {
        int code;
        double range;
    } ranges[] = {{0, 7.0}, {1, 2.5}, {2, 1.0}, {3, 0.3}, {9, 0.3}};
    for (const auto& r : ranges)
        EXPECT_DOUBLE_EQ(AnalogOutputRangeFromCode(r.code), r.range);

    // The word grows as the output range shrinks. From code 0 to code 3 the range falls from 7.0
    // to 0.3, a factor of 23.3, which takes 4793 to about 111,848. That no longer fits in 16 bits
    // and is held at the largest word.
    const struct {
        int kind, code, rangeCode, word;
    } words[] = {
        {K1, 0, 0, 4793},  {K1, 3, 0, 65535}, // 111,848 is cut to 65,535
        {K1, 3, 4, 11185}, {K1, 3, 7, 65535},
        {K6, 3, 3, 2796},  {K6, 0, 0, 1198},
    };
    for (const auto& w : words)
        EXPECT_EQ(BareModel(w.kind, 6000000).AnalogOutputScaleWord(w.code, w.rangeCode), w.word)
            << w.kind << " " << w.code << " " << w.rangeCode;

    // The word never exceeds 65,535, and the code reads back from the word it gave.
    for (int kind : {K1, K6}) {
        // The same model writes and reads the word. AnalogOutputCodeFromWord needs the same range
        // code that made the word, because equal codes give different words under different
        // ranges: code 3 gives 11185 at range code 4 but 65535 at 0.
        const CConfig c = BareModel(kind, 6000000);
        for (int rangeCode = -1; rangeCode <= 7; ++rangeCode) {
            for (int code = 0; code <= 3; ++code) {
                const int word = c.AnalogOutputScaleWord(code, rangeCode);
                EXPECT_LE(word, 65535);
                // A word of 65,535 may have been cut, and then the ratio that identifies the code
                // is gone. Only words below it have to read back.
                if (word < 65535) {
                    EXPECT_EQ(c.AnalogOutputCodeFromWord(word, rangeCode), code)
                        << kind << " " << code << " " << rangeCode;
                }
            }
        }
    }
    // A word of 0 is smaller than those in the table above and still has to give a valid code.
    EXPECT_EQ(BareModel(K1, 6000000).AnalogOutputCodeFromWord(0, 0), 0);
}

TEST_F(ConfigConversions, WaveRates)
{
    CConfig c = BareModel(K3, 1000000);
    // Each frequency is half the sampling rate: 1.0, 2.0 and 0.75 Hz give 0.5, 1.0 and 0.375. Data
    // kind 3 falls back to the result of kind 0.
    const struct {
        int dataKind;
        double nyquist;
    } nyquist[] = {{0, 0.5}, {1, 1.0}, {2, 0.375}, {3, 0.5}};
    for (const auto& n : nyquist) {
        c.m_WaveDataKind = n.dataKind;
        EXPECT_DOUBLE_EQ(c.GetNyquistFrequency(), n.nyquist);
    }
    // The model still has data kind 3 from the loop, which gave 0.5 a moment ago. With this flag
    // set the sampling code decides instead, so the two fields must be set before the call and
    // after the loop.
    c.m_IsXb3rp = 1;
    c.m_WaveSamplingCode = 4;
    EXPECT_DOUBLE_EQ(c.GetNyquistFrequency(), 2.0);

    // The low rate of 0.75 Hz for codes 0 and 1 needs both K3 and a head below 410,000 Hz. K2 at
    // 400,000 Hz keeps the normal 1.0 and 2.0.
    const struct {
        int kind;
        double f;
        int code;
        double rate;
    } rates[] = {{K3, 400000, 0, 0.75}, {K3, 400000, 1, 0.75}, {K3, 410000, 1, 2.0}, {K3, 410000, 2, 0.75},
                 {K3, 410000, 0, 1.0},  {K2, 400000, 1, 2.0},  {K2, 400000, 0, 1.0}};
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(BareModel(r.kind, r.f).GetWaveSamplingRate(r.code), r.rate) << r.kind << " " << r.f;
}

TEST_F(ConfigConversions, CompassRateAndAverageLimit)
{
    // Code 0 means 1 for K0, K2 and K5 but the whole interval for K3 and K4. Code 1 means 2, and
    // code 2 the interval. The result is capped by the interval, so code 1 with an interval of 1
    // gives 1, and an interval of 0 gives 0.
    const struct {
        int kind, code, interval, expected;
    } compass[] = {{K0, 0, 600, 1}, {K2, 0, 600, 1}, {K5, 0, 600, 1}, {K3, 0, 600, 600}, {K4, 0, 600, 600},
                   {K2, 0, 0, 0},   {K3, 1, 600, 2}, {K3, 1, 1, 1},   {K0, 2, 600, 600}};
    for (const auto& c : compass)
        EXPECT_EQ(BareModel(c.kind, 1000000).CompassUpdateRateFor(c.code, c.interval), c.expected)
            << c.kind << " " << c.code;

    // The cap is 60 except in the lowest band of two kinds: 90 for K3 below 410,000 Hz and 100 for
    // K5 below 210,000 Hz. K2 at 400,000 Hz stays at 60. An interval under the cap, such as 30,
    // passes unchanged.
    const struct {
        int kind;
        double f;
        int interval, expected;
    } limits[] = {{K3, 400000, 600, 90}, {K3, 410000, 600, 60}, {K5, 200000, 600, 100}, {K5, 210000, 600, 60},
                  {K0, 2000000, 600, 60}, {K2, 400000, 600, 60}, {K0, 2000000, 30, 30}};
    for (const auto& l : limits)
        EXPECT_EQ(BareModel(l.kind, l.f).LimitAverageInterval(l.interval), l.expected) << l.kind << " " << l.f;

    // A shorter range gives a higher level number. The limits 5, 8 and 10 belong to the nearer
    // band, so 5 gives 3 and 5.01 gives 2.
    const struct {
        double m;
        int level;
    } levels[] = {{5, 3}, {5.01, 2}, {8, 2}, {8.5, 1}, {10, 1}, {10.5, 0}};
    for (const auto& l : levels)
        EXPECT_EQ(PowerLevelFromRange(l.m), l.level) << l.m;
}

TEST_F(ConfigConversions, DefaultSalinity)
{
    // The result is 0 or 35, and the kind decides which argument counts. HR changes that for K2:
    // with app 1 and scatter 0 the plain model gives 0 and the HR model gives 35. The values
    // differ between kinds too, as scatter 1 gives 35 for K0 but 0 for K1 and K6.
    const struct {
        int kind;
        bool hr;
        int app, scatter;
        double salinity;
    } cases[] = {
        {K0, false, 1, 0, 0},  {K0, false, 1, 1, 35}, {K5, false, 0, 0, 0},  {K5, false, 0, 2, 35},
        {K1, false, 0, 1, 0},  {K1, false, 0, 3, 0},  {K1, false, 0, 2, 35}, {K6, false, 0, 1, 0},
        {K6, false, 0, 0, 35}, {K2, false, 1, 0, 0},  {K2, false, 0, 0, 35}, {K2, true, 0, 1, 0},
        {K2, true, 1, 0, 35},  {K3, false, 0, 0, 35}, {K4, false, 1, 0, 35},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BareModel(c.kind, 1000000, c.hr).DefaultSalinity(c.app, c.scatter), c.salinity)
            << c.kind << " " << c.hr << " " << c.app << " " << c.scatter;
}

TEST_F(ConfigConversions, DefaultBlankingAndCellSize)
{
    // Blanking is in cm and the cell size in metres. The sizes of K2 and K3 are vertical sizes of
    // 2.5, 2, 1 and 0.5 m divided by cos 25 degrees, kept to five decimals: 1 / 0.906308 is
    // 1.10338. The tolerance is tight enough that the unrounded quotient would fail. At 1,010,000
    // Hz K4 halves its blanking but keeps its cell size, so the two values do not always change at
    // the same limit.
    const struct {
        int kind;
        double f, blankingCm, cellM;
    } cases[] = {
        {K2, 400000, 110, 2.75844},  {K2, 410000, 55, 2.20676},  {K2, 610000, 44, 1.10338},
        {K3, 1000000, 44, 1.10338},  {K3, 1010000, 22, 0.55169}, {K4, 600000, 221, 2.21},
        {K4, 1000000, 110, 1.10},    {K4, 1010000, 55, 1.10},    {K5, 200000, 221, 5.52},
        {K5, 210000, 110, 2.21},     {K0, 200000, 35, 1.0},      {K0, 2000000, 35, 1.0},
        {K1, 6000000, 35, 1.0},      {K6, 400000, 35, 1.0},      {K6, 10000000, 35, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " f " << c.f);
        const CConfig m = BareModel(c.kind, c.f);
        EXPECT_NEAR(m.DefaultBlanking(), c.blankingCm, kTol);
        EXPECT_NEAR(m.DefaultCellSize(), c.cellM, kTol);
    }
}

TEST_F(ConfigConversions, ZCellAndHrReceiveRangeAndWaveCells)
{
    // The size is taken whole at 2,000,000 Hz and halved at 1,000,000 Hz, then held between 0.4
    // and 2.0. So 0.6 becomes 0.3 and is raised to 0.4, and 5.0 becomes 2.5 and is cut to 2.0.
    const struct {
        double f, m, expected;
    } zcell[] = {{2000000, 0.3, 0.4}, {2000000, 1.0, 1.0}, {2000000, 2.5, 2.0},
                 {1000000, 1.0, 0.5}, {1000000, 0.6, 0.4}, {1000000, 5.0, 2.0}};
    for (const auto& z : zcell)
        EXPECT_DOUBLE_EQ(BareModel(K2, z.f).ZCellSizeForCellSize(z.m), z.expected) << z.f << " " << z.m;
    // A plain pair of comparisons would let NaN through, since it is neither below 0.4 nor above
    // 2.0. It must come out as the lower bound.
    EXPECT_DOUBLE_EQ(BareModel(K2, 2000000).ZCellSizeForCellSize(std::nan("")), 0.4);

    // The rows fit the larger of the two distances in cm plus a margin: 210 + 1000 below the limit
    // and 210 + 500 from it on. The arguments are swapped between the lines, so using only one of
    // them would fail.
    EXPECT_NEAR(BareModel(K2, 1000000, true).HrReceiveRange(2.0, 2.1), 1210.0, kTol);
    EXPECT_NEAR(BareModel(K2, 1010000, true).HrReceiveRange(2.1, 2.0), 710.0, kTol);

    // The counts fit (depth + 9) / size, rounded up: 19 / 2 = 9.5 gives 10 and 19 / 3 = 6.33 gives
    // 7. A size of 0 or a negative sum gives 1 and never an empty profile.
    const struct {
        double depth, size;
        int cells;
    } waves[] = {{0, 1, 9}, {10, 1, 19}, {10, 2, 10}, {10, 3, 7}, {5, 0, 1}, {-20, 1, 1}};
    for (const auto& w : waves)
        EXPECT_EQ(WaveCellCount(w.depth, w.size), w.cells) << w.depth << " " << w.size;
}

TEST_F(ConfigConversions, ReceiveRange)
{
    // The result is the largest of several candidates. In the first row 1070 is 20 cells x 0.5 m x
    // 100 plus 50 and 20 cm. The cell is passed twice, in cm and in metres, and the two feed
    // different candidates: the row with 500 cm beside 0.5 m raises only the one divided by the
    // beams. K0 and K1 give 1000 in both of their rows, although their cell and blanking differ.
    const struct {
        int kind;
        double f, cellCm, blankCm;
        int cells;
        double cellSize;
        int beams;
        double expected;
    } cases[] = {
        {K2, 2000000, 50, 20, 20, 0.5, 3, 1475.859375}, // g wins: 35.86 + 1070 + 350 + 20
        {K2, 1000000, 50, 20, 20, 0.5, 3, 3100},        // the floor h of each band
        {K3, 600000, 50, 20, 20, 0.5, 3, 6000},
        {K4, 400000, 50, 20, 20, 0.5, 3, 8000},
        {K2, 1000000, 50, 20, 60, 0.5, 3, 3531.71875},  // 71.72 + 3070 + 350 + 40
        {K2, 2000000, 500, 20, 20, 0.5, 1, 7575},       // a = 505 x 15 / 1 wins
        {K2, 2000000, 50, 20, 20, 0.5, 0, 1475.859375}, // no beams: no fault
        {K5, 200000, 200, 110, 40, 2, 3, 37000},
        {K5, 210000, 200, 110, 40, 2, 3, 12000},
        {K5, 210000, 200, 110, 60, 2, 3, 13310},
        {K0, 2000000, 75, 35, 1, 1, 3, 1000},
        {K1, 6000000, 1, 1, 1, 1, 3, 1000},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BareModel(c.kind, c.f).ReceiveRange(c.cellCm, c.blankCm, c.cells, c.cellSize, c.beams), c.expected,
                    1e-6)
            << c.kind << " " << c.f << " " << c.cells;
}

TEST_F(ConfigConversions, LoadFromPings)
{
    // The load is pings x beams as a percentage of what the head can do in the band. K0 allows 69,
    // so 20 x 3 / 69 = 86.96 gives 87; in 4 Hz mode it allows 18, and 15 / 18 gives 83. K2 allows
    // 9 at 400,000 Hz and 12 at 600,000 Hz, K3 only 6 at 400,000 Hz. Without pings the load is 0.
    const struct {
        int kind;
        double f;
        int pings, beams, fourHz, load;
    } cases[] = {
        {K0, 2000000, 20, 3, 0, 87}, {K0, 2000000, 5, 3, 1, 83},  {K2, 400000, 1, 3, 0, 33},
        {K3, 400000, 1, 3, 0, 50},   {K2, 600000, 2, 3, 0, 50},   {K3, 1000000, 4, 3, 0, 50},
        {K2, 2000000, 23, 3, 0, 100}, {K4, 400000, 2, 2, 0, 50},  {K4, 1000000, 2, 2, 0, 25},
        {K4, 2000000, 12, 2, 0, 50}, {K5, 200000, 1, 3, 0, 50},   {K5, 210000, 3, 3, 0, 50},
        {K0, 2000000, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BareModel(c.kind, c.f).LoadFromPings(c.pings, c.beams, c.fourHz), c.load)
            << c.kind << " " << c.f << " " << c.pings;
}

TEST_F(ConfigConversions, PingsFromLoad)
{
    // The load gives pings first: 0.87 x 69 / 3 = 20.01 for the first row. The range can then
    // lower them: 74,000 / (3 x 2000) = 12.33 gives 12. A range of 0 sets no limit, so the cap of
    // 69 / 3 = 23 stays. The result never falls below 1, even for a load of 0.
    const struct {
        int kind;
        double f;
        int load;
        double blank, range;
        int beams, fourHz, pings;
    } cases[] = {
        {K0, 2000000, 87, 0, 1000, 3, 0, 20},   // the inverse of LoadFromPings
        {K0, 2000000, 83, 0, 1000, 3, 1, 5},
        {K0, 2000000, 100, 0, 1000, 3, 0, 23},
        {K0, 2000000, 100, 0, 2000, 3, 0, 12},  // limited by 74,000 / (beams x range)
        {K2, 400000, 33, 50, 8000, 3, 0, 1},    // 0.99 is raised to 1
        {K2, 2000000, 100, 20, 1475.86, 3, 0, 16},
        {K2, 600000, 100, 20, 1000, 3, 0, 4},
        {K3, 400000, 50, 50, 8000, 3, 0, 1},
        {K4, 600000, 50, 0, 1000, 2, 0, 2},
        {K4, 2000000, 50, 0, 1000, 2, 0, 12},
        {K5, 200000, 50, 110, 37000, 3, 0, 2},  // 1 is raised to 2 for kind 5
        {K5, 210000, 50, 110, 13310, 3, 0, 3},
        {K0, 2000000, 0, 0, 1000, 3, 0, 1},
        {K0, 2000000, 100, 0, 1000, 0, 0, 1},   // no beams, no range: no fault
        {K0, 2000000, 100, 0, 0, 3, 0, 23},
        {K5, 210000, 50, 0, 0, 3, 0, 3},
        {K2, 2000000, 100, 0, 0, 3, 0, 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BareModel(c.kind, c.f).PingsFromLoad(c.load, c.blank, c.range, c.beams, c.fourHz), c.pings)
            << c.kind << " " << c.f << " " << c.load << " " << c.range;
}

TEST_F(ConfigConversions, PingsFromAverageInterval)
{
    // A longer average or a larger cell needs fewer pings, and short ones run into a cap: the
    // band's total divided by the beams, or the range limit, whichever is lower. The range limit
    // drops its fraction, so 74,000 / 9,300 = 7.96 gives 7. For K5 it is not divided by the beams:
    // 74,000 / 13,310 = 5.56 allows 5 pings, where three beams sharing it would leave 1.
    const struct {
        int kind;
        double f;
        int avg;
        double cell, range;
        int beams, fourHz, pings;
    } cases[] = {
        {K0, 2000000, 60, 0, 1000, 3, 0, 1},
        {K0, 2000000, 1, 0, 1000, 3, 0, 23},   // cap 69 / 3
        {K0, 2000000, 1, 0, 1000, 3, 1, 6},    // cap 18 / 3 in 4 Hz mode
        {K0, 2000000, 1, 0, 4000, 3, 0, 6},    // 74,000 / 12,000
        {K2, 2000000, 60, 50, 1475.86, 3, 0, 4},
        {K2, 400000, 60, 200, 8000, 3, 0, 3},  // cap 9 / 3
        {K3, 400000, 60, 200, 8000, 3, 0, 2},  // cap 6 / 3
        {K3, 400000, 1, 200, 8000, 3, 0, 2},
        {K2, 1000000, 1, 50, 3100, 3, 0, 7},   // 74,000 / 9,300
        {K4, 600000, 120, 0, 1000, 2, 0, 1},
        {K4, 600000, 10, 0, 1000, 2, 0, 4},    // 8 / 2
        {K4, 2000000, 1, 0, 1000, 2, 0, 24},   // 48 / 2
        {K5, 200000, 60, 500, 37000, 3, 0, 2},
        {K5, 210000, 60, 200, 13310, 3, 0, 4},
        {K5, 210000, 60, 50, 13310, 3, 0, 5},  // 74,000 / 13,310
        {K5, 210000, 60, 50, 100000, 3, 0, 2}, // never below 2
        {K0, 2000000, 0, 0, 1000, 3, 0, 1},    // a zero interval, cell or beam count: no fault
        {K2, 2000000, 60, 0, 1475.86, 3, 0, 1},
        {K2, 2000000, 60, 50, 1475.86, 0, 0, 1},
        {K0, 2000000, 1, 0, 0, 3, 0, 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BareModel(c.kind, c.f).PingsFromAverageInterval(c.avg, c.cell, c.range, c.beams, c.fourHz), c.pings)
            << c.kind << " " << c.f << " " << c.avg << " " << c.cell;
}

TEST_F(ConfigConversions, HighResolutionPings)
{
    CConfig c = BareModel(K2, 1000000, true);
    // HrLoadFromPings takes the receive range from the model and not from an argument, so it has
    // to be set before the call. Changing only the frequency then moves the divisor from 20 to 41,
    // and a range of 0 gives a load of 0.
    c.m_ReceiveRange = 1270;
    EXPECT_EQ(c.HrLoadFromPings(10, 3), 21); // ceil(403.15 / 20)
    c.m_HeadFrequency = 1010000;
    EXPECT_EQ(c.HrLoadFromPings(10, 3), 10); // ceil(403.15 / 41)
    c.m_ReceiveRange = 0;
    EXPECT_EQ(c.HrLoadFromPings(10, 3), 0);

    // Two limits compete. At load 100 time decides, with 19.69 pings; at load 30 the share of the
    // band's 20 or 41 decides, with 6 or 12.3. The cells then take off about 0.0142 ping each,
    // times the lag factor: 19.69 - 100 x 0.0142 x 2 = 16.85 gives 16. A result below 1 is raised
    // to 1.
    const struct {
        double f;
        int load, cells, lagFactor, pings;
    } cases[] = {
        {1000000, 100, 20, 1, 19},  // 19.69 - 0.28
        {1000000, 100, 100, 1, 18}, // 19.69 - 1.42
        {1000000, 100, 100, 2, 16}, // the second lag doubles the cell term
        {1000000, 30, 20, 1, 5},    // the load limits: 6 - 0.28
        {1010000, 30, 20, 1, 12},   // 12.3 - 0.28
        {1000000, 0, 20, 1, 1},
    };
    for (const auto& t : cases) {
        const CConfig hr = BareModel(K2, t.f, true);
        EXPECT_EQ(hr.HrPingsFromLoad(t.load, 1270, 512, 3, t.cells, t.lagFactor), t.pings)
            << t.f << " " << t.load << " " << t.cells << " " << t.lagFactor;
    }
    const CConfig hr = BareModel(K2, 1000000, true);
    // With a receive range, interval and beam count of 0 there is nothing to divide by, and the
    // result is still the minimum of 1.
    EXPECT_EQ(hr.HrPingsFromLoad(100, 0, 0, 0, 20, 1), 1);
}

TEST_F(ConfigConversions, AuxiliaryPings)
{
    // Data kind 1 gets half the pings of kinds 0 and 2, in the band's cap as well as in the range
    // limit, where 74,000 becomes 37,000. K3 with four beams gets 6 pings where three beams would
    // get 8. A range of 1e9 leaves far less than one ping and is raised to 1, while a range and
    // beam count of 0 set no limit and do not divide.
    const struct {
        int kind;
        double f;
        bool ast;
        int dataKind;
        double range;
        int beams, pings;
    } cases[] = {
        {K2, 600000, false, 0, 100, 3, 4},     {K2, 600000, false, 1, 100, 3, 2},
        {K2, 1000000, false, 2, 100, 3, 8},    {K2, 1000000, false, 1, 100, 3, 4},
        {K2, 2000000, false, 0, 100, 3, 24},   {K2, 2000000, false, 1, 100, 3, 12},
        {K2, 2000000, false, 0, 1475.86, 3, 16}, // 74,000 / 4,427.6
        {K2, 2000000, false, 1, 1475.86, 3, 8},  // 37,000 / 4,427.6
        {K3, 1000000, true, 0, 1e6, 4, 4},     {K3, 1000000, true, 1, 1e6, 4, 2}, // AST: no limit
        {K3, 1000000, false, 0, 100, 4, 6},    {K3, 1000000, false, 1, 100, 4, 3},
        {K3, 1000000, false, 0, 8000, 4, 2},
        {K0, 2000000, false, 0, 100, 3, 4},    {K0, 2000000, false, 0, 1e9, 3, 1},
        {K2, 2000000, false, 0, 0, 0, 24},
    };
    for (const auto& t : cases) {
        CConfig c = BareModel(t.kind, t.f);
        // Only K3 is tried with this option set. It replaces both the cap and the range limit, so
        // 1e6 cm still gives 4 pings.
        c.m_AstOption = t.ast ? 1 : 0;
        EXPECT_EQ(c.AuxiliaryPings(t.dataKind, t.range, t.beams), t.pings)
            << t.kind << " " << t.f << " " << t.dataKind << " " << t.range;
    }
}

TEST_F(ConfigConversions, RecommendPowerLevel)
{
    // For K2 to K5 cells x size, the blanking and the extra terms add up to a range in metres, and
    // the first threshold above it gives the level, 3 for the nearest. The thresholds themselves
    // are excluded: K2 at 400,000 Hz with app 0 reaches 20 + 5 = 25 and gets 2, not 3. App 2 or a
    // stage of 1 gives 0 before any range counts. K0, K1 and K6 go by the codes instead of the
    // cells.
    const struct {
        int kind;
        double f;
        int cells;
        double cellSize, blankingCm;
        int app, scatter, rangeCode, stage, level;
    } cases[] = {
        {K1, 6000000, 1, 1, 0, 0, 0, 5, 0, 2},  {K1, 6000000, 1, 1, 0, 0, 0, 6, 0, 2},
        {K1, 6000000, 1, 1, 0, 0, 2, 0, 0, 2},  {K1, 6000000, 1, 1, 0, 0, 3, 0, 0, 2},
        {K1, 6000000, 1, 1, 0, 0, 1, 4, 0, 0},  {K6, 10000000, 1, 1, 0, 0, 0, 5, 0, 3},
        {K6, 10000000, 1, 1, 0, 0, 0, 4, 0, 0}, {K0, 2000000, 1, 1, 0, 0, 0, 0, 0, 0},
        {K0, 2000000, 1, 1, 0, 1, 0, 0, 0, 3},  {K0, 2000000, 1, 1, 0, 1, 1, 0, 0, 2},
        {K0, 2000000, 1, 1, 0, 1, 2, 0, 0, 2},  {K0, 2000000, 1, 1, 0, 1, 3, 0, 0, 0},
        // Profiler below 410,000: 25 / 30 / 40.
        {K2, 400000, 20, 1, 0, 2, 0, 0, 0, 0},  {K2, 400000, 20, 1, 0, 1, 0, 0, 0, 3},
        {K2, 400000, 27, 1, 0, 1, 0, 0, 0, 2},  {K2, 400000, 35, 1, 0, 1, 0, 0, 0, 1},
        {K2, 400000, 45, 1, 0, 1, 0, 0, 0, 0},  {K2, 400000, 20, 1, 0, 0, 0, 0, 0, 2}, // + 2 / 0.4
        {K2, 400000, 17, 1, 0, 3, 0, 0, 0, 2},  // + 4 / 0.4
        // Below 610,000: 20 / 25 / 30; in between: 10 / 13 / 15; at or above 1,010,000: 4 / 5.5 / 7.
        {K2, 600000, 19, 1, 0, 1, 0, 0, 0, 3},  {K2, 600000, 29, 1, 0, 1, 0, 0, 0, 1},
        {K2, 600000, 31, 1, 0, 1, 0, 0, 0, 0},  {K2, 1000000, 9, 1, 0, 1, 0, 0, 0, 3},
        {K2, 1000000, 12, 1, 0, 1, 0, 0, 0, 2}, {K2, 1000000, 14, 1, 0, 1, 0, 0, 0, 1},
        {K2, 1000000, 16, 1, 0, 1, 0, 0, 0, 0}, {K2, 1010000, 3, 1, 0, 1, 0, 0, 0, 3},
        {K2, 1010000, 5, 1, 0, 1, 0, 0, 0, 2},  {K2, 1010000, 6, 1, 0, 1, 0, 0, 0, 1},
        {K2, 1010000, 8, 1, 0, 1, 0, 0, 0, 0},
        // The cell term: log10(0.5) x 10 / 1 adds 3.01.
        {K2, 1000000, 12, 0.5, 0, 1, 0, 0, 0, 3}, {K2, 1000000, 14, 0.5, 0, 1, 0, 0, 0, 2},
        // The blanking counts in metres.
        {K2, 1000000, 9, 1, 200, 1, 0, 0, 0, 2},
        {K3, 1000000, 14, 1, 0, 0, 0, 0, 0, 1},   {K3, 1000000, 15, 1, 0, 0, 0, 0, 0, 0},
        {K4, 1000000, 9, 1, 0, 1, 0, 0, 1, 0},    {K4, 1000000, 9, 1, 0, 1, 0, 0, 0, 3},
        {K5, 200000, 40, 1, 0, 2, 0, 0, 0, 0},    {K5, 200000, 40, 1, 0, 1, 0, 0, 0, 3},
        {K5, 200000, 60, 1, 0, 1, 0, 0, 0, 2},    {K5, 200000, 90, 1, 0, 1, 0, 0, 0, 1},
        {K5, 200000, 110, 1, 0, 1, 0, 0, 0, 0},   {K5, 210000, 20, 1, 0, 1, 0, 0, 0, 3},
        {K5, 210000, 35, 1, 0, 1, 0, 0, 0, 2},    {K5, 210000, 45, 1, 0, 1, 0, 0, 0, 1},
        {K5, 210000, 55, 1, 0, 1, 0, 0, 0, 0},
        // A cell size of 0 matches no threshold.
        {K2, 1000000, 1, 0, 0, 1, 0, 0, 0, 0},    {K3, 1000000, 1, 0, 0, 1, 0, 0, 0, 0},
    };
    for (const auto& t : cases) {
        CConfig c = BareModel(t.kind, t.f);
        // The cells, the size and the blanking are read from the model, while app, scatter, range
        // code and stage are arguments. The model is built anew for each row, so no setting
        // carries over to the next.
        c.m_Cells = static_cast<int16_t>(t.cells);
        c.m_CellSize = t.cellSize;
        c.m_Blanking = t.blankingCm;
        EXPECT_EQ(c.RecommendPowerLevel(t.app, t.scatter, t.rangeCode, t.stage), t.level)
            << "kind " << t.kind << " f " << t.f << " cells " << t.cells << " size " << t.cellSize << " app "
            << t.app;
    }
}

// Zero, negative, huge and non-finite settings never fault and give finite numbers.
TEST_F(ConfigConversions, DamagedSettingsGiveFiniteResults)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Each value breaks a different habit. Zero is a divisor, 1e300 is far outside int, where a
    // direct cast is undefined in C++, and NaN fails each comparison and so slips past simple
    // range checks.
    const double odd[] = {0.0, -1.0, 1e300, -1e300, nan, inf, -inf};
    for (int kind = -1; kind <= 7; ++kind) {
        for (double f : odd) {
            for (int hr = 0; hr <= 1; ++hr) {
                CConfig c = BareModel(kind, f, hr != 0);
                // The odd value serves as head frequency and, below, as cell size, blanking and
                // receive range at once, so a bad field meets a bad argument in the same call.
                c.m_CellSize = f;
                c.m_Blanking = f;
                c.m_ReceiveRange = f;
                // The results are dropped on purpose: the loop checks only that the calls return.
                // What they give for single bad inputs is pinned down in the tests above, such as
                // 0 counts for a NaN distance.
                for (double x : odd) {
                    (void)c.PulseLengthToCount(x);
                    (void)c.BlankingToCount(x, x);
                    (void)c.CellSizeToCount(x);
                    (void)c.RangeToCount(x);
                    (void)c.DistanceToCounts(x);
                    (void)c.DistanceToLag(x);
                    (void)c.VelocityRangeToLag(x);
                    (void)c.CellsForRange(x, x, x, x);
                    (void)c.PingsFromLoad(100, x, x, 3, 0);
                    (void)c.PingsFromAverageInterval(0, x, x, 0, 0);
                    (void)c.HrPingsFromLoad(100, x, x, 0, 20, 2);
                    (void)c.AuxiliaryPings(1, x, 0);
                    (void)c.RecommendPowerLevel(0, 0, 0, 0);
                    (void)WaveCellCount(x, x);
                    (void)PingIntervalToCount(x);
                }
                // Conversions of words give numbers whatever the head frequency.
                EXPECT_TRUE(std::isfinite(c.CountToPulseLength(100)));
                // Steps that follow 12,000 / f become infinite at 0 Hz and NaN at a NaN frequency,
                // so a finite result here means the frequency is checked before it is used as a
                // divisor.
                EXPECT_TRUE(std::isfinite(c.CountsToBlanking(100, 200)));
                EXPECT_TRUE(std::isfinite(c.CountToCellSize(100)));
                // The largest word gives the largest product, so smaller words cannot overflow
                // where this one does not.
                EXPECT_TRUE(std::isfinite(c.CountsToDistance(0xFFFF)));
                EXPECT_TRUE(std::isfinite(c.LagToDistance(0xFFFF)));
            }
        }
    }
}

} // namespace
