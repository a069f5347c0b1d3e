/*
 * Splits the surface track into excursions above and below its mean, pairs them into waves and
 * reduces these to height and period statistics. One pass over the series notes the extreme value
 * and the starting sample of each excursion, and crest j and trough j then form wave j. The waves
 * are sorted by height before the averages over the highest third and tenth are taken, so those
 * averages simply read the front of the arrays. All working arrays except the crossing positions
 * live in the state block.
 */
#include "wavelib/src/ZeroCrossing.h"

#include "wavelib/src/BurstCleaning.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include "wavelib/include/Swellkit64.h"

#include <algorithm>
#include <utility>

namespace swellkit {

namespace {

// n must be above 0, as the sum is divided by it; the callers test their counts first.
float MeanOf(const float* v, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    return sum / static_cast<float>(n);
}

} // namespace

void SortHeightsWithPeriods(float* heights, float* periods, int n)
{
    // Selection sort: pass p brings the largest height from p onwards to position p, with at most
    // one swap of both arrays.
    for (int p = 0; p + 1 < n; ++p) {
        // The best height stays in hand: reading it back through its index each step would chain
        // every comparison to a load.
        int best = p;
        float bestHeight = heights[p];
        for (int i = p + 1; i < n; ++i) {
            if (heights[i] > bestHeight) {
                best = i;
                bestHeight = heights[i];
            }
        }
        if (best != p) {
            std::swap(heights[p], heights[best]);
            std::swap(periods[p], periods[best]);
        }
    }
}

void AnalyseZeroCrossings(WaveState& s, const float* x)
{
    const int n = ClampInt(s.astCount, 0, kMaxAstValues);
    if (n <= 0) {
        s.H3 = s.T3 = s.H10 = s.T10 = s.Hmax = s.Tmax = s.Tz = kMissing;
        s.zcCount = 0;
        return;
    }
    const float m = SeriesMean(x, n);
    std::fill(s.crestHeights, s.crestHeights + kMaxCrossings, 0.0f);
    std::fill(s.troughDepths, s.troughDepths + kMaxCrossings, 0.0f);
    int up[kMaxCrossings] = {};
    int down[kMaxCrossings] = {};

    int U, D;
    bool above;
    // A first value equal to the mean counts as below. Later in the series such a value leaves the
    // current excursion running, so touching the mean is no crossing.
    if (x[0] <= m) {
        s.troughDepths[0] = x[0];
        U = -1;
        D = 0;
        above = false;
    } else {
        s.crestHeights[0] = x[0];
        U = 0;
        D = -1;
        above = true;
    }
    for (int i = 1; i < n; ++i) {
        if (x[i] > m) {
            if (!above) {
                // Even if each of the 4096 possible values changes side, there are 2048 excursions
                // of either kind, which just fills the arrays.
                if (U + 1 >= kMaxCrossings) {
                    s.H10 = s.Hmax = kMissing;
                    return;
                }
                ++U;
                s.crestHeights[U] = x[i];
                up[U] = i;
                above = true;
            } else if (x[i] > s.crestHeights[U]) {
                s.crestHeights[U] = x[i];
            }
        } else if (x[i] < m) {
            if (above) {
                if (D + 1 >= kMaxCrossings) {
                    s.H10 = s.Hmax = kMissing;
                    return;
                }
                ++D;
                s.troughDepths[D] = x[i];
                down[D] = i;
                above = false;
            } else if (x[i] < s.troughDepths[D]) {
                s.troughDepths[D] = x[i];
            }
        }
    }

    // Waves run from one crossing of the starting kind to the next; the first starts at sample 0.
    const bool startedBelow = down[0] <= up[0];
    // K is the index of the last excursion of the starting kind, or -1 for a series that never
    // leaves the mean's upper side.
    const int K = startedBelow ? D : U;
    const int* start = startedBelow ? down : up;
    const int nWaves = std::max(0, K - 1);
    for (int j = 0; j < nWaves; ++j) {
        s.wavePeriods[j] = static_cast<float>(start[j + 1] - start[j]);
        s.waveHeights[j] = s.crestHeights[j] - s.troughDepths[j];
    }
    const float rate = s.astRate;
    const int nHeights = ClampInt(U - 1, 0, nWaves);
    if (K < 2 || !(rate > 0.0f)) {
        s.Tz = kMissing;
    } else {
        if (nHeights > 0)
            s.Hmean = MeanOf(s.waveHeights, nHeights);
        s.Tz = MeanOf(s.wavePeriods, nWaves) / rate;
    }

    // With K = 31 the highest 10 and 3 waves are averaged. With K = 9, n3 is 3 but n10 is 0, so H3
    // is set while H10 and Hmax are missing.
    const int n3 = std::min(std::max(K, 0) / 3, nHeights);
    const int n10 = std::min(std::max(K, 0) / 10, nHeights);
    SortHeightsWithPeriods(s.waveHeights, s.wavePeriods, nHeights);
    if (n3 == 0 || !(rate > 0.0f)) {
        s.H3 = s.T3 = kMissing;
    } else {
        s.H3 = MeanOf(s.waveHeights, n3);
        s.T3 = MeanOf(s.wavePeriods, n3) / rate;
    }
    s.zcCount = K;
    if (n10 == 0 || !(rate > 0.0f)) {
        s.H10 = s.Hmax = s.T10 = s.Tmax = kMissing;
    } else {
        s.H10 = MeanOf(s.waveHeights, n10);
        s.T10 = MeanOf(s.wavePeriods, n10) / rate;
        s.Hmax = s.waveHeights[0];
        s.Tmax = s.wavePeriods[0] / rate;
    }
}

} // namespace swellkit
