#include "wavelib/src/BurstCleaning.h"

#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr int kCompletenessPercent = 10; // at most this share of a burst may be missing or invalid
constexpr float kPressureOutlierFactors[] = {10.0f, 6.0f};
constexpr float kAstOutlierFactors[] = {7.0f, 6.0f, 6.0f, 5.0f, 5.0f, 4.0f, 4.0f};
constexpr int kLeadingDropoutWindow = 50;
constexpr int kLeadingDropoutLimit = 49; // this many leading dropouts make the track invalid
constexpr float kMinAstDistance = 0.01f;  // m; anything closer is no detection
constexpr float kSpikeThreshold = 1.0f;   // m
constexpr float kSecondSpikeSigmas = 4.0f;
constexpr float kMaxAstPressureGap = 10.0f; // m between mean surface distance and mean pressure

// Collects flagged indices, at most kMaxFlagged of them, while counting all.
struct FlagList {
    int index[kMaxFlagged];
    int kept = 0;
    int total = 0;
    void Add(int i)
    {
        if (kept < kMaxFlagged)
            index[kept++] = i;
        ++total;
    }
};

// Mean and standard deviation of a series and the largest |x - mean|, which says at once whether
// a limit flags anything. A pass that repairs nothing leaves the series as it was, so the next pass
// with another factor reuses the measure instead of going over the series again.
struct SeriesSpread {
    bool current = false; // the measure belongs to the series as it stands
    float mean = 0.0f;
    float sigma = 0.0f;
    float largest = 0.0f; // never not-a-number: such deviations flag nothing
};

void MeasureSpread(const float* x, int n, SeriesSpread& spread)
{
    spread.mean = SeriesMean(x, n);
    spread.sigma = 0.0f;
    spread.largest = 0.0f;
    const float m = spread.mean;
    float sum = 0.0f;
    float largest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = x[i] - m;
        sum += d * d;
        const float a = std::fabs(d);
        largest = a > largest ? a : largest;
    }
    if (n > 1)
        spread.sigma = std::sqrt(sum / static_cast<float>(n - 1));
    spread.largest = largest;
    spread.current = true;
}

// Flags |x - mean| > factor * sigma over x[0..n).
void FlagOutliers(const float* x, int n, float factor, SeriesSpread& spread, FlagList& list)
{
    if (!spread.current)
        MeasureSpread(x, n, spread);
    const float m = spread.mean;
    const float limit = factor * spread.sigma;
    if (!(spread.largest > limit))
        return;
    for (int i = 0; i < n; ++i)
        if (std::fabs(x[i] - m) > limit)
            list.Add(i);
}

// Replaces single-sample spikes by the mean of their neighbours, in place, and returns their number.
int RemoveSpikes(float* x, int n, float threshold)
{
    int spikes = 0;
    for (int i = 0; i <= n - 4; ++i) {
        const float a = x[i], b = x[i + 1], c = x[i + 2];
        const bool up = b - a > threshold && b - c > threshold;
        const bool down = a - b > threshold && c - b > threshold;
        const float mid = (a + c) / 2.0f;
        if ((up || down) && std::fabs(mid - b) > threshold) {
            x[i + 1] = mid;
            ++spikes;
        }
    }
    return spikes;
}

// Position of the k-th value of a series that alternates in pairs with another one.
int PairPosition(int k) { return 2 * k - (k % 2); }

void CopyOutputs(const WaveState& s, WavePreProcessData& rec)
{
    // The returned track keeps each series at its own level (positions 0, 1, 4, 5, ... hold the
    // first series).
    const int nAst = ClampInt(s.astCount, 0, kMaxAstValues);
    const float step = s.astIceLevelStep;
    for (int i = 0; i < nAst; ++i)
        rec.astSeries[i] = i % 4 < 2 ? s.astPairs[i] + step : s.astPairs[i];
    const int n = UsableLength(s);
    for (int i = 0; i < n; ++i)
        rec.pressure[i] = s.meanPress + s.press[i];
}

} // namespace

float SeriesMean(const float* x, int n)
{
    if (n <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    return sum / static_cast<float>(n);
}

float SeriesStdDev(const float* x, int n)
{
    if (n <= 1)
        return 0.0f;
    SeriesSpread spread;
    MeasureSpread(x, n, spread);
    return spread.sigma;
}

float DetrendSeries(float* x, int n)
{
    if (n <= 0)
        return 0.0f;
    double si = 0.0, sx = 0.0, sii = 0.0, six = 0.0;
    for (int i = 0; i < n; ++i) {
        si += i;
        sx += x[i];
        sii += static_cast<double>(i) * i;
        six += static_cast<double>(i) * x[i];
    }
    const double den = n * sii - si * si;
    const double b = den != 0.0 ? (n * six - si * sx) / den : 0.0;
    const double a = (sx - b * si) / n;
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(x[i] - (a + b * i));
    return static_cast<float>(a + b * (n - 1) / 2.0);
}

float DetrendAstPairs(float* x, int n, int available)
{
    // Only values inside the buffer take part (an odd burst leaves the second series one short).
    int count = 0;
    while (count < n && PairPosition(count) < available)
        ++count;
    if (count <= 0)
        return 0.0f;
    float sk = 0.0f, sx = 0.0f, skk = 0.0f, skx = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float v = x[PairPosition(k)];
        const float kf = static_cast<float>(k);
        sk += kf;
        sx += v;
        skk += kf * kf;
        skx += kf * v;
    }
    const float nf = static_cast<float>(count);
    const float den = nf * skk - sk * sk;
    const float b = den != 0.0f ? (nf * skx - sk * sx) / den : 0.0f;
    const float a = (sx - b * sk) / nf;
    for (int k = 0; k < count; ++k)
        x[PairPosition(k)] -= a + b * static_cast<float>(k);
    return a + b * static_cast<float>(count - 1) / 2.0f;
}

void InterpolateGap(float* x, int start, int n)
{
    const float a = x[start - 1];
    const float b = x[start + n];
    for (int k = 1; k <= n; ++k)
        x[start + k - 1] = a + static_cast<float>(k) * (b - a) / static_cast<float>(n + 1);
}

void RepairGaps(float* x, int n, const int* flagged, int count)
{
    int r = 0;
    while (r < count) {
        const int start = flagged[r];
        int end = start;
        while (r + 1 < count && flagged[r + 1] == end + 1) {
            ++r;
            ++end;
        }
        ++r;
        if (start < 0 || end >= n)
            continue;
        if (start == 0 && end == n - 1)
            continue; // nothing good to take
        if (start == 0) {
            for (int i = end; i >= 0; --i)
                x[i] = x[i + 1];
        } else if (end == n - 1) {
            for (int i = start; i <= end; ++i)
                x[i] = x[i - 1];
        } else {
            InterpolateGap(x, start, end - start + 1);
        }
    }
}

void CheckBurstCompleteness(WaveState& s)
{
    if (s.accepted)
        return;
    const int S = ClampInt(s.samplesPerBurst, 0, kMaxSamples);
    const int i = s.sampleIndex;
    const int limit = S * kCompletenessPercent / 100;
    if (i < S) {
        const int missing = S - i;
        if (missing > limit || i <= 0) {
            s.badSamples += missing;
        } else {
            for (int k = i; k < S; ++k) {
                s.press[k] = s.press[i - 1];
                s.vel1[k] = s.vel1[i - 1];
                s.vel2[k] = s.vel2[i - 1];
                s.vel3[k] = s.vel3[i - 1];
                s.vel4[k] = s.vel4[i - 1];
                s.astPairs[2 * k] = s.astPairs[2 * (i - 1)];
                s.astPairs[2 * k + 1] = s.astPairs[2 * (i - 1) + 1];
            }
            s.sampleIndex = S;
            s.badSamples += missing;
        }
    }
    // A burst too short to give a spectrum is never accepted.
    s.accepted = s.badSamples <= limit && S >= kMinBurstLength && s.burstLength == S;
}

void RemovePressureOutliers(WaveState& s, float* x)
{
    const int n = UsableLength(s);
    SeriesSpread spread;
    for (float factor : kPressureOutlierFactors) {
        FlagList list;
        FlagOutliers(x, n, factor, spread, list);
        if (list.kept > 0) {
            RepairGaps(x, n, list.index, list.kept);
            spread.current = false;
        }
    }
}

void ScreenAstSeries(WaveState& s, float* x)
{
    const int n = ClampInt(s.astCount, 0, kMaxAstValues);
    float range = s.depth <= 5.0f ? 2.0f * s.depth - 1.0f : 1.6f * s.depth;
    if (!(range >= 1.0f))
        range = 1.0f;

    s.astValid = true;
    s.noDetects = 0;
    s.badDetects = 0;
    s.astIceLevelStep = 0.0f;
    const int limit = n * kCompletenessPercent / 100;

    // Leading dropouts: no detection or out of range until the first good sample.
    FlagList dropouts;
    int i = 0;
    for (; i < kLeadingDropoutWindow && i < n; ++i) {
        if (x[i] == 0.0f || !(x[i] < range))
            dropouts.Add(i);
        else
            break;
    }
    s.astValid = dropouts.total < kLeadingDropoutLimit;
    for (int k = i + 1; k < n; ++k)
        if (x[k] > range || x[k] < kMinAstDistance || std::isnan(x[k]))
            dropouts.Add(k);

    s.noDetects = dropouts.total;
    int total = dropouts.total;
    if (total > limit) {
        s.astValid = false;
        return;
    }
    if (dropouts.kept >= 2 && dropouts.index[0] == 0 && dropouts.index[1] == 1) {
        s.astValid = false; // no good value to start the series from
        return;
    }
    RepairGaps(x, n, dropouts.index, dropouts.kept);

    const int spikes = RemoveSpikes(x, n, kSpikeThreshold);
    s.badDetects += spikes;
    total += spikes;
    if (total >= limit) {
        s.badDetects = total - s.noDetects;
        s.astValid = false;
        return;
    }

    SeriesSpread spread;
    for (size_t pass = 0; pass < sizeof kAstOutlierFactors / sizeof kAstOutlierFactors[0]; ++pass) {
        FlagList list;
        if (pass == 0 && s.astUseLimits) {
            const float high = s.meanPress + s.astLimitHigh;
            const float low = s.meanPress - s.astLimitLow;
            for (int k = 0; k < n; ++k)
                if (x[k] > high || x[k] < low)
                    list.Add(k);
        } else {
            FlagOutliers(x, n, kAstOutlierFactors[pass], spread, list);
        }
        total += list.total;
        if (total >= limit) {
            s.badDetects = total - s.noDetects;
            s.astValid = false;
            return;
        }
        if (list.kept > 0) {
            RepairGaps(x, n, list.index, list.kept);
            spread.current = false;
        }
    }

    // Level of each series; the spike pass below runs on the detrended values.
    if (s.astTwoSeries) {
        s.meanAstIce = DetrendAstPairs(x, n / 2, n);
        s.meanAst = DetrendAstPairs(x + 2, n / 2, n - 2);
    } else {
        s.meanAst = DetrendSeries(x, n);
    }
    const int lateSpikes = RemoveSpikes(x, n, kSecondSpikeSigmas * SeriesStdDev(x, n));
    // The zero-crossings and the spectrum see one surface: both series at the level of the
    // second. A level of each series in the buffer would make their difference a square wave.
    for (int k = 0; k < n; ++k)
        x[k] += s.meanAst;
    if (s.astTwoSeries)
        s.astIceLevelStep = s.meanAstIce - s.meanAst;

    // The first spike pass is already in the total.
    total += lateSpikes;
    if (total < limit) {
        if (std::fabs(s.meanAst - s.meanPress) > kMaxAstPressureGap)
            s.astValid = false;
    } else {
        s.astValid = false;
    }
    s.badDetects = total - s.noDetects;
}

void PreProcess(WaveState& s, WavePreProcessData& rec, bool suvLayout)
{
    CheckBurstCompleteness(s);
    if (!s.accepted) {
        rec.accepted = 0;
        return;
    }
    const int n = UsableLength(s);
    RemovePressureOutliers(s, s.press);

    if (!suvLayout && s.method == WAVE_METHOD_PUV) {
        for (int i = 0; i < n; ++i) {
            rec.astSeries[i] = s.press[i];
            rec.pressure[i] = s.press[i];
        }
    }

    s.meanPress = DetrendSeries(s.press, n);
    if (s.method == WAVE_METHOD_PUV || s.method == WAVE_METHOD_MLM)
        s.astValid = false;
    s.depth = static_cast<float>(s.meanPress + s.mountHeight);

    if (s.method == WAVE_METHOD_SUV || s.method == WAVE_METHOD_MLM_AST) {
        s.astValid = false;
        s.astRate = s.rateCode == 0 ? 1.5f : (s.rateCode == 1 ? 2.0f : 4.0f);
        s.astCount = 2 * n;
        if (s.kind == WAVE_KIND_FOUR_BEAM) {
            s.astRate = static_cast<float>(s.rateCode);
            s.astCount = n;
        }
        s.astIceLevelStep = 0.0f;
        if (rec.useLimits == 1) {
            s.astUseLimits = true;
            s.astLimitLow = std::fabs(rec.limitBelow);
            s.astLimitHigh = std::fabs(rec.limitAbove);
        }
        if (rec.skipAstCleaning != 1) {
            ScreenAstSeries(s, s.astPairs);
            rec.astValid = s.astValid ? 1 : 0;
        }
        CopyOutputs(s, rec);
    }
    rec.accepted = 1;
}

} // namespace swellkit
