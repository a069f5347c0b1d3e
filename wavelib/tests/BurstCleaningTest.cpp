/*
 * Checks the cleaning of a burst step by step and then as a whole: completeness and padding, gap
 * repair, detrending, screening of the surface track, outlier passes and the record that
 * preprocessing returns. Each test fills a fresh state block with a synthetic series whose correct
 * result is known by arithmetic, runs one routine and looks at the series, counters and flags it
 * leaves. Most series are slow sines, so a repaired value can be compared with its neighbours.
 */
#include "wavelib/src/BurstCleaning.h"

#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace swellkit {
namespace {

using test::NewState;

TEST(CheckBurstCompleteness, AcceptsUpToTenPercentMissingOrInvalid)
{
    // The limit is a tenth of the expected samples in whole numbers. For 1024 it is 102, so 102
    // invalid samples pass and 103 do not; for 2048 it is 204.
    const struct {
        int expected, delivered, invalid;
        bool accepted;
        int sampleIndexAfter;
    } cases[] = {
        {2048, 1900, 0, true, 2048},  // 148 missing is not above 204: padded
        {2048, 1800, 0, false, 1800}, // 248 missing exceeds 204
        {1024, 1024, 103, false, 1024},
        {1024, 1024, 102, true, 1024},
        {0, 0, 0, false, 0},          // an empty burst is never accepted
        {8, 8, 0, false, 8},          // nor one too short for a spectrum
        {16, 16, 0, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected << " expected, " << c.delivered << " delivered");
        auto s = NewState();
        s->samplesPerBurst = s->burstLength = c.expected;
        s->sampleIndex = c.delivered;
        s->badSamples = c.invalid;
        // Each sample has its own value and the two surface-track values differ by 100, so padding
        // from the wrong sample or with the pair swapped would show.
        for (int i = 0; i < c.delivered; ++i) {
            s->press[i] = static_cast<float>(i);
            s->astPairs[2 * i] = 100.0f + i;
            s->astPairs[2 * i + 1] = 200.0f + i;
        }
        CheckBurstCompleteness(*s);
        EXPECT_EQ(c.accepted, s->accepted);
        EXPECT_EQ(c.sampleIndexAfter, s->sampleIndex);
        // Only a padded burst has its sample index raised. The added samples repeat the last one
        // delivered, and each surface-track value repeats its own half of the pair.
        if (c.sampleIndexAfter > c.delivered) {
            const int last = c.delivered - 1;
            for (int i = c.delivered; i < c.expected; ++i) {
                ASSERT_EQ(s->press[last], s->press[i]);
                ASSERT_EQ(s->astPairs[2 * last], s->astPairs[2 * i]);
                ASSERT_EQ(s->astPairs[2 * last + 1], s->astPairs[2 * i + 1]);
            }
        }
    }
}

TEST(RepairGaps, InteriorRunsAreInterpolatedAndEndRunsTakeTheNearestGoodValue)
{
    // In the first case the good neighbours are 1 at index 1 and 5 at index 5, so the three
    // samples between them become 2, 3 and 4. A run at either end has one good neighbour and
    // copies it: 3 at the start, 5 at the end.
    const struct {
        const char* what;
        std::vector<float> in;
        std::vector<int> flagged;
        std::vector<float> out;
    } cases[] = {
        {"interior run", {0, 1, 99, 99, 99, 5, 6, 7}, {2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"two single samples", {0, 99, 2, 3, 4, 99, 6, 7}, {1, 5}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"run at the start", {9, 9, 9, 3, 4, 5, 6, 7}, {0, 1, 2}, {3, 3, 3, 3, 4, 5, 6, 7}},
        {"first sample alone", {9, 1, 2, 3, 4, 5, 6, 7}, {0}, {1, 1, 2, 3, 4, 5, 6, 7}},
        {"run at the end", {0, 1, 2, 3, 4, 5, 9, 9}, {6, 7}, {0, 1, 2, 3, 4, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The repair works in place, so each case needs its own copy.
        std::vector<float> x = c.in;
        RepairGaps(x.data(), 8, c.flagged.data(), static_cast<int>(c.flagged.size()));
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(c.out[i], x[i]) << i;
    }
}

TEST(DetrendSeries, RemovesTheLineAndReturnsTheMeanLevel)
{
    std::vector<float> x(100);
    for (int i = 0; i < 100; ++i)
        x[i] = 5.0f + 0.01f * i + (i % 2 ? 0.1f : -0.1f);
    // The result is the mean and not the start of the line: 5 + 0.01 * 49.5 = 5.495. The
    // alternating 0.1 cancels over the even number of samples.
    EXPECT_NEAR(5.495f, DetrendSeries(x.data(), 100), 1e-4);
    EXPECT_NEAR(0.0f, SeriesMean(x.data(), 100), 1e-5);
    // An empty series returns 0 and its memory stays untouched.
    float untouched = 3.0f;
    EXPECT_EQ(0.0f, DetrendSeries(&untouched, 0));
    EXPECT_EQ(3.0f, untouched);
}

TEST(DetrendAstPairs, StaysInsideTheBufferForAnOddBurst)
{
    // An odd burst of 5 samples holds 10 values; the series that starts at position 2 has only
    // four of its five values inside the buffer.
    std::vector<float> buf(11, 1.0f);
    buf[10] = 1234.0f; // one past the series
    // Seen from the buffer, this series occupies positions 2, 3, 6, 7 and 10. The last argument is
    // the number of values left from its start, 10 - 2 = 8, which rules out position 10.
    const float level = DetrendAstPairs(buf.data() + 2, 5, 8);
    EXPECT_FLOAT_EQ(1.0f, level);
    EXPECT_EQ(1234.0f, buf[10]);
    for (int pos : {2, 3, 6, 7})
        EXPECT_NEAR(0.0f, buf[pos], 1e-6) << pos;
    // These positions belong to the other series, which must keep its level.
    for (int pos : {0, 1, 4, 5, 8, 9})
        EXPECT_EQ(1.0f, buf[pos]) << pos;
}

// A smooth surface-track series about 10 m at 4 Hz.
std::unique_ptr<WaveState> AstState(int n = 2048, float level = 10.0f, float amplitude = 0.5f)
{
    auto s = NewState();
    s->astCount = n;
    s->depth = 10.5f;
    // The mean pressure equals the level of the track, so the check of one against the other
    // passes unless a test moves one of them.
    s->meanPress = level;
    for (int i = 0; i < n; ++i)
        s->astPairs[i] = level + amplitude * static_cast<float>(std::sin(i * 0.05));
    return s;
}

TEST(ScreenAstSeries, RangeByDepth)
{
    const struct {
        float depth, range;
    } cases[] = {{4.0f, 7.0f}, {10.0f, 16.0f}, {0.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // One value is put 1 percent inside and then 1 percent outside the range. At a depth of 4
        // m these are 6.93 and 7.07, and only the second counts as a missing detection.
        for (float factor : {0.99f, 1.01f}) {
            // The remaining values stay near the middle of the range, between 45 and 55 percent of
            // it, so they add nothing to the count.
            auto s = AstState(2048, c.range / 2.0f, 0.05f * c.range);
            s->depth = c.depth;
            s->astPairs[100] = c.range * factor;
            ScreenAstSeries(*s, s->astPairs);
            EXPECT_EQ(factor > 1.0f ? 1 : 0, s->noDetects) << factor;
        }
    }
}

TEST(ScreenAstSeries, DropoutsSpikesAndLevel)
{
    {
        SCOPED_TRACE("first 49 values zero");
        auto s = AstState();
        for (int i = 0; i < 49; ++i)
            s->astPairs[i] = 0.0f;
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_FALSE(s->astValid);
    }
    {
        SCOPED_TRACE("two leading dropouts leave nothing to start from");
        auto s = AstState();
        // A value of 0 stands for no detection. The first value can be replaced by the second, but
        // here that one is missing too.
        s->astPairs[0] = s->astPairs[1] = 0.0f;
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_FALSE(s->astValid);
    }
    {
        SCOPED_TRACE("one leading dropout takes the second value");
        auto s = AstState();
        s->astPairs[0] = 0.0f;
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_TRUE(s->astValid);
        EXPECT_EQ(1, s->noDetects);
        EXPECT_NEAR(s->astPairs[1], s->astPairs[0], 0.01f);
    }
    {
        SCOPED_TRACE("one spike, counted once");
        auto s = AstState();
        const float a = s->astPairs[499], c = s->astPairs[501];
        // The spike is 1.5 m above the higher neighbour and still within the range, so it belongs
        // to badDetects and not to noDetects.
        s->astPairs[500] = std::max(a, c) + 1.5f;
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_TRUE(s->astValid);
        EXPECT_NEAR((a + c) / 2.0f, s->astPairs[500], 0.01f); // after the level's detrending
        EXPECT_EQ(1, s->badDetects);
        EXPECT_EQ(0, s->noDetects);
        EXPECT_NEAR(10.0f, s->meanAst, 0.01f);
    }
    {
        SCOPED_TRACE("mean surface 10.5 m from the mean pressure");
        auto s = AstState();
        // The track is the same as in the passing cases; just the pressure level is moved, so the
        // distance 10 - (-0.5) is what rejects it.
        s->meanPress = -0.5f;
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_FALSE(s->astValid);
    }
    {
        SCOPED_TRACE("two alternating series, analysed at the level of the second");
        auto s = AstState(2048);
        s->astTwoSeries = true;
        // Values come in pairs, and successive pairs alternate between the series. The small ramps
        // average 0.03 and 0.02, which gives the levels 3.03 and 10.02.
        for (int i = 0; i < 2048; ++i)
            s->astPairs[i] = (i % 4 < 2) ? 3.0f + 0.01f * (i % 7) : 10.0f + 0.01f * (i % 5);
        ScreenAstSeries(*s, s->astPairs);
        EXPECT_NEAR(3.03f, s->meanAstIce, 0.01f);
        EXPECT_NEAR(10.02f, s->meanAst, 0.01f);
        // Positions 0, 1 and 1024 belong to the first series and have been lifted by about 7 m to
        // the common level.
        for (int pos : {0, 1, 2, 3, 1024, 2046})
            EXPECT_NEAR(10.02f, s->astPairs[pos], 0.05f) << pos;
        EXPECT_FLOAT_EQ(s->meanAstIce - s->meanAst, s->astIceLevelStep);
    }
}

TEST(OutlierPasses, EachPassMeasuresTheSeriesTheLastRepairLeft)
{
    // A large outlier inflates the spread until the first pass repairs it; the smaller pair lies
    // beyond the last factor of the repaired series' spread but within that of the inflated one
    // (a pair, so that the surface track's late spike pass does not take it instead).
    const struct {
        const char* what;
        // The sine alone has a spread of about 0.035. The pressure outlier of 1.0 raises it to
        // about 0.042, so six sigmas are 0.25 and 0.23 passes. Once that outlier is repaired six
        // sigmas are about 0.22, and 0.23 is caught.
        float large, small;
    } cases[] = {{"pressure, 10 then 6 sigmas", 1.0f, 0.23f},
                 {"surface track, 7 down to 4 sigmas", 0.9f, 0.155f}};
    const int n = 2048;
    const int largeAt = 300, smallAt = 377; // sin(377 * 0.05) is about 0: the small one deviates by itself
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = AstState(n, 10.0f, 0.05f);
        // The first letter of the text selects the routine, so a reworded pressure case must still
        // begin with p.
        const bool pressure = c.what[0] == 'p';
        float* x = pressure ? s->press : s->astPairs;
        if (pressure) {
            s->burstLength = n;
            std::copy(s->astPairs, s->astPairs + n, s->press);
        }
        x[largeAt] += c.large;
        x[smallAt] += c.small;
        x[smallAt + 1] += c.small;
        // The sine moves by at most 0.0025 per sample here, so the value before the pair is a fair
        // measure of the repaired one.
        const float before = x[smallAt - 1];
        if (pressure) {
            RemovePressureOutliers(*s, x);
            EXPECT_NEAR(before, x[smallAt], 0.005f);
        } else {
            ScreenAstSeries(*s, x);
            EXPECT_TRUE(s->astValid);
            // One large outlier and the two values of the pair, each counted once over all passes.
            EXPECT_EQ(3, s->badDetects);
        }
    }
}

TEST(PreProcess, SkipByteReturnsTheRawSurfaceTrack)
{
    auto s = NewState();
    s->method = WAVE_METHOD_SUV;
    s->rateCode = 2;
    s->samplesPerBurst = s->burstLength = s->sampleIndex = 64;
    for (int i = 0; i < 64; ++i) {
        s->press[i] = 8.0f + 0.1f * static_cast<float>(std::sin(i * 0.3));
        // The step of 5 m at sample 10 lands at positions 20 and 21 of the track. Finding 13.0
        // there afterwards proves that no repair took place.
        s->astPairs[2 * i] = s->astPairs[2 * i + 1] = 8.0f + (i == 10 ? 5.0f : 0.0f);
    }
    auto rec = std::make_unique<WavePreProcessData>();
    rec->skipAstCleaning = 1;
    // A marker value: with cleaning skipped, the call must leave this field of the record as it
    // was.
    rec->astValid = 77;
    PreProcess(*s, *rec, false);
    EXPECT_EQ(1, +rec->accepted);
    EXPECT_EQ(77, +rec->astValid);
    EXPECT_FALSE(s->astValid);
    EXPECT_EQ(128, s->astCount);
    EXPECT_EQ(4.0f, s->astRate);
    EXPECT_EQ(13.0f, +rec->astSeries[20]);
    EXPECT_EQ(s->meanPress + s->press[1], +rec->pressure[1]); // detrended, with its mean level
}

TEST(PreProcess, TwoSeriesAreReturnedAtTheirOwnLevels)
{
    auto s = NewState();
    s->method = WAVE_METHOD_SUV;
    s->rateCode = 2;
    s->astTwoSeries = true;
    s->samplesPerBurst = s->burstLength = s->sampleIndex = 256;
    for (int i = 0; i < 256; ++i) {
        // Both series carry the same wave, so their mean levels differ by the 0.3 m offset alone.
        const float wave = 0.2f * static_cast<float>(std::sin(i * 0.3));
        s->press[i] = 8.0f + wave;
        // Even samples carry the first series, odd ones the second, 0.3 m further.
        s->astPairs[2 * i] = s->astPairs[2 * i + 1] = 8.0f + wave + (i % 2 ? 0.3f : 0.0f);
    }
    auto rec = std::make_unique<WavePreProcessData>();
    PreProcess(*s, *rec, false);
    ASSERT_EQ(1, +rec->astValid);
    EXPECT_NEAR(0.3f, s->meanAst - s->meanAstIce, 1e-3f);
    for (int i = 0; i < 512; ++i) {
        // The analysis buffer has one level, the returned track the series' own.
        const float own = i % 4 < 2 ? s->meanAstIce : s->meanAst;
        // Less its own level, each returned value must equal the analysed value less the common
        // level, so the wave itself is unchanged by the shift.
        ASSERT_NEAR(s->astPairs[i] - s->meanAst, +rec->astSeries[i] - own, 1e-5f) << i;
        ASSERT_NEAR(8.0f + (i % 4 < 2 ? 0.0f : 0.3f), +rec->astSeries[i], 0.25f) << i;
    }
}

} // namespace
} // namespace swellkit
