/*
 * Checks zero-crossing wave statistics on short series whose heights and periods can be worked out
 * by hand. Analyse puts each series through AnalyseZeroCrossings on a fresh state and hands that
 * state back for the checks, while the sort is tested directly on plain arrays.
 */
#include "wavelib/src/ZeroCrossing.h"

#include "wavelib/testsupport/WaveTestSupport.h"

#include "wavelib/include/Swellkit64.h"

#include <gtest/gtest.h>

#include <vector>

namespace swellkit {
namespace {

using test::NewState;

std::unique_ptr<WaveState> Analyse(const std::vector<float>& x, float rate = 2.0f)
{
    auto s = NewState();
    s->astCount = static_cast<int>(x.size());
    s->astRate = rate;
    // A marker no series here would produce, so a test can tell an Hmean left alone from one that
    // was written.
    s->Hmean = 77.0f;
    AnalyseZeroCrossings(*s, x.data());
    return s;
}

TEST(AnalyseZeroCrossings, SquareWave)
{
    // Five samples of +1, five of -1, 200 samples at 2 Hz, starting above the mean.
    std::vector<float> x(200);
    for (int i = 0; i < 200; ++i)
        x[i] = (i / 5) % 2 == 0 ? 1.0f : -1.0f;
    const auto s = Analyse(x);
    // Ten samples make a period, so 200 samples hold 20 periods, of which 19 are counted; 10
    // samples at 2 Hz last 5 s, and +1 to -1 is a height of 2.
    EXPECT_EQ(19, s->zcCount);
    EXPECT_FLOAT_EQ(5.0f, s->Tz);
    EXPECT_FLOAT_EQ(2.0f, s->Hmean);
    for (float h : {s->H3, s->H10, s->Hmax})
        EXPECT_FLOAT_EQ(2.0f, h);
    for (float t : {s->T3, s->T10, s->Tmax})
        EXPECT_FLOAT_EQ(5.0f, t);
}

TEST(AnalyseZeroCrossings, TooFewCrossings)
{
    const struct {
        const char* what;
        std::vector<float> x;
        int zcCount;
        bool h3;
    } cases[] = {
        {"never crosses, starts below", {0, 1, 1, 1, 1}, 0, false},
        {"every value at the mean", {1, 1, 1, 1, 1}, 0, false},
        // Nine crossings: the highest third exists, the highest tenth does not.
        {"nine crossings", {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1}, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = Analyse(c.x);
        EXPECT_EQ(c.zcCount, s->zcCount);
        EXPECT_EQ(c.h3, s->H3 != WAVE_MISSING);
        EXPECT_EQ(c.h3, s->T3 != WAVE_MISSING);
        for (float v : {s->H10, s->Hmax, s->T10, s->Tmax})
            EXPECT_EQ(WAVE_MISSING, v);
        if (c.zcCount < 2) {
            EXPECT_EQ(WAVE_MISSING, s->Tz);
            EXPECT_EQ(77.0f, s->Hmean); // left as it was
        }
    }
}

TEST(AnalyseZeroCrossings, ValuesAtTheMeanNeitherStartNorEndAnExcursion)
{
    // Mean 0: the zeros inside the excursions change nothing.
    const std::vector<float> plain = {1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1};
    // A zero taken as a change of side would split each three-sample run and raise the count.
    const std::vector<float> zeros = {1, 0, 1, -1, 0, -1, 1, 0, 1, -1, 0, -1, 1, 0, 1, -1, 0, -1};
    const auto a = Analyse(plain);
    const auto b = Analyse(zeros);
    EXPECT_EQ(a->zcCount, b->zcCount);
    EXPECT_EQ(a->Tz, b->Tz);
    EXPECT_EQ(a->H3, b->H3);
}

TEST(SortHeightsWithPeriods, DescendingAndTheFirstOfEqualHeightsFirst)
{
    float h[] = {1, 3, 2, 3, 0.5f};
    float t[] = {10, 20, 30, 40, 50};
    SortHeightsWithPeriods(h, t, 5);
    const float hs[] = {3, 3, 2, 1, 0.5f};
    // Periods travel with their heights: the two heights of 3 keep their input order, 20 before
    // 40.
    const float ts[] = {20, 40, 30, 10, 50};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hs[i], h[i]);
        EXPECT_EQ(ts[i], t[i]);
    }
}

} // namespace
} // namespace swellkit
