/*
 * Judges the results held in the WaveState, voiding implausible values to kMissing and adding bits
 * to errFlags, which nothing here clears. The pipeline runs the surface-track checks while that
 * branch can still be abandoned, because a failed check clears astValid and so changes the method
 * and spectrum used. The remaining checks follow once the parameters are computed, and the
 * non-finite sweep comes last so that it covers what the earlier steps left.
 */
#include "wavelib/src/ResultChecks.h"

#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include "wavelib/include/Swellkit64.h"

#include <cmath>
#include <initializer_list>

namespace swellkit {

namespace {

bool IsMlmOrSuv(int method)
{
    return method == WAVE_METHOD_SUV || method == WAVE_METHOD_MLM || method == WAVE_METHOD_MLM_AST;
}

// Maximum range of the surface track by head frequency.
struct ClipRange {
    float headFreq; // Hz
    float range;    // m
    // A row with this set is skipped for other head kinds; the remaining rows apply to every kind.
    bool fourBeamOnly;
};
constexpr ClipRange kClipRanges[] = {
    {400000.0f, 110.0f, false}, {600000.0f, 62.2f, false}, {1000000.0f, 44.0f, false},
    {500000.0f, 62.2f, true},   {250000.0f, 62.2f, true},
};
constexpr float kClipMargin = 0.5f; // m

constexpr float kMaxTiltDeg = 10.0f;
constexpr float kNoPressureLimit = 1.0f;       // dbar
constexpr double kLowPressureLimit = 0.001;    // mean |half-spectrum value|
constexpr double kWhiteNoiseTolerance = 5e-5;
constexpr double kNoSpacing = 100000.0;       // m, larger than any sensor spacing

bool VoidIf(float& v, bool bad)
{
    if (bad)
        v = kMissing;
    return bad;
}

// NaN compares false with any limit, so a range test alone would let it through.
bool Bad(float v) { return !std::isfinite(v); }

// A template because the swept results include both float and double. Finite values, kMissing
// among them, stay as they are.
template <typename T>
bool VoidNonFinite(T& v)
{
    if (std::isfinite(v))
        return false;
    v = static_cast<T>(kMissing);
    return true;
}

} // namespace

// Values already at kMissing either pass or are voided to the same value again, so the pipeline
// can repeat this check after recomputing the parameters.
void CheckWaveParameters(WaveState& s)
{
    VoidIf(s.Hm0, s.Hm0 > 20.0f);
    VoidIf(s.Tm02, s.Tm02 > 35.0f || s.Tm02 < 0.5f);
    VoidIf(s.Tp, s.Tp >= 50.0f || s.Tp < 0.5f);
    VoidIf(s.DirTp, s.DirTp < 0.0f || s.DirTp > 360.0f);
    VoidIf(s.Mdir, s.Mdir < 0.0f || s.Mdir > 360.0f);
    VoidIf(s.SprTp, s.SprTp < 0.0f || s.SprTp > 90.0f);
    VoidIf(s.UI, s.UI > 1.0f || s.UI < 0.0f);

    // One missing value makes the directional results and UI unusable together, while those of
    // Hm0, Tm02 and Tp that passed are kept. DirTp does not trigger this but is voided with the
    // rest.
    if (s.Hm0 == kMissing || s.Tm02 == kMissing || s.Tp == kMissing || s.Mdir == kMissing ||
        s.SprTp == kMissing || s.UI == kMissing) {
        s.errFlags |= WAVE_ERR_UNRELIABLE;
        s.Mdir = s.SprTp = s.UI = s.DirTp = kMissing;
    }
    // Values that are not numbers pass every range test; each is voided on its own.
    for (float* v : {&s.Hm0, &s.Tm02, &s.Tp, &s.Mdir, &s.SprTp, &s.UI, &s.DirTp})
        if (VoidNonFinite(*v))
            s.errFlags |= WAVE_ERR_UNRELIABLE;
}

void CheckAstParameters(WaveState& s)
{
    if (s.methodRun != WAVE_METHOD_SUV && s.methodRun != WAVE_METHOD_MLM_AST)
        return;
    const float rate = s.astRate;
    // The height is also held against the water depth: an H3 of 4 m in 5 m of water gives 5.2 and
    // is voided.
    VoidIf(s.H3, Bad(s.H3) || s.H3 > 20.0f || s.H3 * 1.3f > s.depth);
    VoidIf(s.H10, Bad(s.H10) || s.H10 > 25.0f);
    VoidIf(s.Hmax, Bad(s.Hmax) || s.Hmax > 35.0f);
    VoidIf(s.Tz, Bad(s.Tz) || s.Tz > 35.0f || s.Tz < 0.5f);
    // The limits of these three grow with astRate, so at a rate of 2 T3 passes up to 50, whereas
    // the limits of Tz are fixed.
    VoidIf(s.T3, Bad(s.T3) || s.T3 > 25.0f * rate);
    VoidIf(s.T10, Bad(s.T10) || s.T10 > 30.0f * rate);
    VoidIf(s.Tmax, Bad(s.Tmax) || s.Tmax > 35.0f * rate);

    const bool anyMissing = s.H3 == kMissing || s.H10 == kMissing || s.Hmax == kMissing || s.Tz == kMissing ||
                            s.T3 == kMissing || s.T10 == kMissing || s.Tmax == kMissing;
    // The surface-track results stand or fall together. Clearing astValid makes RunAstBranch
    // return false, and the pipeline then falls back to a method without the surface track.
    if (s.H10 * 1.3f > s.depth || anyMissing) {
        s.errFlags |= WAVE_ERR_AST_OUT_OF_BOUNDS;
        s.H3 = s.H10 = s.Hmax = s.Tz = s.T3 = s.T10 = s.Tmax = kMissing;
        s.astValid = false;
    }
}

void CheckCloseToClip(WaveState& s)
{
    for (const ClipRange& c : kClipRanges) {
        // The head frequency must equal a table entry exactly; a head without a row is not checked
        // and gets no flag.
        if (c.headFreq != s.headFreq || (c.fourBeamOnly && s.kind != WAVE_KIND_FOUR_BEAM))
            continue;
        // A missing highest wave counts as none.
        const float hmax = s.Hmax == kMissing ? 0.0f : s.Hmax;
        // Half the highest wave stands for the crest above the mean level. At 1 MHz, with meanAst
        // 42 m and Hmax 3.4 m, the margin is 44 - 43.7 = 0.3 m, which raises the flag.
        const float margin = c.range - (hmax * 0.5f + s.meanAst);
        if (std::fabs(margin) < kClipMargin)
            s.errFlags |= WAVE_ERR_CLOSE_TO_CLIP;
        return;
    }
}

void CheckNoPressure(WaveState& s)
{
    // Negated so that a NaN mean pressure raises the flag too.
    if (!(s.meanPress >= kNoPressureLimit))
        s.errFlags |= WAVE_ERR_NO_PRESSURE;
}

void CheckLowPressure(WaveState& s, const float* x)
{
    const int n = UsableLength(s);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(static_cast<double>(x[i]));
    // An empty series counts as mean 0 and is therefore flagged; the negated test below also flags
    // a NaN mean.
    const double mean = n > 0 ? sum / n : 0.0;
    if (!(mean >= kLowPressureLimit))
        s.errFlags |= WAVE_ERR_LOW_PRESSURE;
}

// A single drop in energy from bin 1 onwards counts as a peak and ends the check. Energies 5, 1,
// 2, 3 are flagged, since the drop from bin 0 to bin 1 is not looked at; a flat spectrum or one of
// fewer than three bins is flagged as well.
void CheckPressurePeak(WaveState& s)
{
    const int n = FreqCount(s);
    for (int i = 2; i < n; ++i)
        if (s.pressEnergy[i] < s.pressEnergy[i - 1])
            return;
    s.errFlags |= WAVE_ERR_LOW_PRESSURE_PEAK;
}

void CheckTilt(WaveState& s)
{
    const double p = s.pitch * kDegToRad;
    const double r = s.roll * kDegToRad;
    // Pitch and roll combine into one angle from the vertical: 8 degrees of each gives about 11.3
    // degrees, over the limit although neither is alone. The clamp below keeps the argument within
    // the domain of acos.
    const double c = std::cos(p) * std::cos(r);
    const double tilt = std::acos(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c)) * kRadToDeg;
    if (std::fabs(tilt) > kMaxTiltDeg)
        s.errFlags |= WAVE_ERR_HIGH_TILT;
}

// Equal energy in each bin makes the running sum a straight line, so the sum is compared with a
// fitted line. The flag needs every bin from 2 on to lie within the tolerance, which is absolute;
// a spectrum of zeros therefore raises it.
void CheckWhiteNoise(WaveState& s)
{
    const int n = FreqCount(s);
    if (n < 3)
        return; // no point to fit
    double c[kMaxFreq];
    double run = 0.0;
    for (int i = 0; i < n; ++i) {
        run += s.pressEnergy[i];
        c[i] = run;
    }
    // The normal equations take the count n = nFreq although the sums start at bin 2.
    double si = 0.0, sc = 0.0, sic = 0.0, sii = 0.0;
    for (int i = 2; i < n; ++i) {
        si += i;
        sc += c[i];
        sic += i * c[i];
        sii += static_cast<double>(i) * i;
    }
    const double den = n * sii - si * si;
    if (den == 0.0)
        return;
    const double slope = (n * sic - si * sc) / den;
    const double intercept = (sc - slope * si) / n;
    for (int i = 2; i < n; ++i) {
        const double line = intercept + slope * i;
        if (!(c[i] >= line - kWhiteNoiseTolerance && c[i] <= line + kWhiteNoiseTolerance))
            return;
    }
    s.errFlags |= WAVE_ERR_WHITE_NOISE;
}

void ComputeAliasingCutoff(WaveState& s, int mode)
{
    const int nArray = ClampInt(s.nArrayChan, 0, kMaxChan);
    double dmin = kNoSpacing;
    auto spacing = [&](int a, int b) {
        const double dx = static_cast<double>(s.chanPosX[a]) - s.chanPosX[b];
        const double dy = static_cast<double>(s.chanPosY[a]) - s.chanPosY[b];
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < dmin)
            dmin = d;
    };
    // Measures neighbouring slots and then the pair of last and first; other pairs, such as the
    // diagonals of four sensors, do not enter the minimum.
    for (int i = 1; i < nArray; ++i)
        spacing(i - 1, i);
    if (nArray > 1)
        spacing(0, nArray - 1);

    const int n = FreqCount(s);
    // Half a wavelength is pi / k: a wave number of 2 rad/m gives about 1.57 m, which a smallest
    // spacing of 1.6 m no longer resolves.
    auto halfWavelength = [&](int i) { return DivOr(0.5 * kTwoPi, s.waveNumber[i], kNoSpacing * 2.0); };
    if (mode == 1) {
        // This index means no cut-off. If no frequency qualifies, dirCutFreq keeps the value from
        // ResetProcessingState.
        s.dirCutIdx = kMaxFreq;
        if (!IsMlmOrSuv(s.methodRun))
            return;
        for (int i = 0; i < n; ++i) {
            if (s.waveNumber[i] > 0.0f && halfWavelength(i) < dmin) {
                s.dirCutIdx = i;
                s.dirCutFreq = s.freq[i];
                return;
            }
        }
        return;
    }
    // A missing Tp is negative, so it ends the check here, as does NaN.
    if (!(s.Tp > 0.0f) || !(s.df > 0.0))
        return;
    // The peak frequency's bin on the analysis axis.
    const double pos = std::floor((1.0 / s.Tp - s.fMin) / s.df);
    // Tested as a double, before the cast, because converting an out-of-range value to int is
    // undefined.
    if (!(pos >= 0.0 && pos < n))
        return;
    const int i = static_cast<int>(pos);
    if (s.waveNumber[i] > 0.0f && halfWavelength(i) < dmin)
        s.errFlags |= WAVE_ERR_DIRECTION_AMBIGUITY;
}

void VoidNonFiniteResults(WaveState& s)
{
    // The |= below still calls VoidNonFinite once any is true; a short-circuiting || would stop
    // voiding after the first hit.
    bool any = false;
    for (float* v : {&s.Tm02, &s.Tp, &s.DirTp, &s.SprTp, &s.Mdir, &s.UI, &s.Hm0, &s.H3, &s.T3, &s.H10,
                     &s.T10, &s.Hmax, &s.Tmax, &s.Tz, &s.Hmean, &s.meanPress, &s.meanAst, &s.meanAstIce,
                     &s.dirCutFreq, &s.meanSpeed, &s.meanDirRad})
        any |= VoidNonFinite(*v);
    for (float& v : s.meanCurrent)
        any |= VoidNonFinite(v);
    const int n = FreqCount(s);
    for (int i = 0; i < n; ++i) {
        for (float* v : {&s.pressEnergy[i], &s.velEnergy[i], &s.dirMean[i], &s.dirSpread[i], &s.fourierA1[i],
                         &s.fourierB1[i], &s.fourierA2[i], &s.fourierB2[i]})
            any |= VoidNonFinite(*v);
        any |= VoidNonFinite(s.consistencyRatio[i]);
    }
    for (int i = 0; i < kMaxFreqAst; ++i) {
        any |= VoidNonFinite(s.energySpec[i]);
        any |= VoidNonFinite(s.astSpec[i]);
    }
    if (any)
        s.errFlags |= WAVE_ERR_UNRELIABLE;
}

} // namespace swellkit
