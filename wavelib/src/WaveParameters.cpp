/*
 * Turns measured spectra into wave height, periods, directions and spreads, for the whole spectrum
 * or for one frequency band. Everything passes through WaveState: the per-bin energy functions
 * read the cross-spectral matrix of one frequency, so they must run while that matrix still holds
 * their bin. The cut-off step needs those energies at every bin, because it replaces the
 * unreliable ends with power laws. The parameter step then fills the shared energy spectrum and
 * its frequency axis, which the peak and band functions read. That axis may be the surface-track
 * one, whereas direction coefficients stand on the main axis, so bins are mapped between the two.
 */
#include "wavelib/src/WaveParameters.h"

#include "wavelib/src/DirectionalSpectra.h"
#include "wavelib/src/ResultChecks.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace swellkit {

namespace {

constexpr float kEnergyFloor = 1e-5f; // replaces a negative velocity-based energy
// Exponents of the power laws in TailValue: energy falls as f^-4.5 above a cut-off bin and as f^10
// toward zero frequency below the low ramp bin.
constexpr double kTailExponent = -4.5;
constexpr double kLowRampExponent = 10.0;
constexpr double kLowRampEnd = 0.0801;     // Hz
constexpr double kPressureOnlyBelow = 0.04001; // Hz
constexpr int kPressureOnlyBins = 8;
constexpr double kTailStartFreq = 0.08;    // Hz
constexpr double kDepthWaveNumber = 3.1415; // wave numbers above this / depth are cut
constexpr float kPressTransferLimit = 0.25f;
constexpr float kHeaveTransferLimit = 0.1f;
constexpr double kDepthCutFactor = 1.56;
constexpr double kTiny = 1e-20;

bool AstSpectrumInUse(const WaveState& s)
{
    // The method alone is not enough: without a valid surface track these two methods also fall
    // back to the main axis.
    return (s.methodRun == WAVE_METHOD_SUV || s.methodRun == WAVE_METHOD_MLM_AST) && s.astValid;
}

// Bins of the spectrum in energySpec and energyFreq.
int EnergyCount(const WaveState& s)
{
    return AstSpectrumInUse(s) ? ClampInt(s.nFreqAst, 0, kMaxFreqAst) : FreqCount(s);
}

// Index on the main analysis axis of frequency f (the energy axis may be the surface-track one),
// or -1 when f lies outside it.
int MainAxisIndex(const WaveState& s, double f)
{
    const int n = FreqCount(s);
    if (n <= 0 || !(s.df > 0.0))
        return -1;
    // Rounds to the nearest bin: with freq[0] = 0.02, df = 0.01 and f = 0.047 the value is
    // floor(2.7 + 0.5) = 3, the bin at 0.05. The test below is written so that NaN fails it too,
    // before the cast to int.
    const double pos = std::floor((f - s.freq[0]) / s.df + 0.5);
    if (!(pos >= 0.0 && pos < n))
        return -1;
    return static_cast<int>(pos);
}

// Bins of the main axis below which directional coefficients stand.
int DirectionLimit(WaveState& s)
{
    if (s.methodRun == WAVE_METHOD_PUV)
        return FreqCount(s);
    // Works on the state, which is why the parameter is not const; dirCutIdx is read only after
    // this call.
    ComputeAliasingCutoff(s, 1);
    return std::min(FreqCount(s), ClampInt(s.dirCutIdx, 0, kMaxFreq));
}

// Vertex of the parabola through the bins k-1, k, k+1; the centre frequency when it is flat.
template <typename Real>
Real ParabolicPeak(const float* e, const float* f, int k)
{
    // Newton's divided differences: a is the slope from k-1 to k, c the second difference, and fp
    // the zero of the parabola's derivative. Energies 1, 3, 2 at frequencies 1, 2, 3 give a = 2, c
    // = -1.5 and fp = 2.17. The caller must make sure that both neighbours exist.
    const Real a = (Real(e[k]) - e[k - 1]) / (Real(f[k]) - f[k - 1]);
    const Real c = (a - (Real(e[k + 1]) - e[k]) / (Real(f[k + 1]) - f[k])) / (Real(f[k - 1]) - f[k + 1]);
    const Real fp = -(a - (Real(f[k]) + f[k - 1]) * c) / (2 * c);
    return (c != 0 && std::isfinite(fp)) ? fp : Real(f[k]);
}

// The first of equal maxima wins, so an all-zero range returns from; so does an empty one. Callers
// rely on this to recognise a spectrum without energy.
int IndexOfLargest(const float* e, int from, int to)
{
    int k = from;
    for (int i = from + 1; i < to; ++i)
        if (e[i] > e[k])
            k = i;
    return k;
}

// a1 and b1 at frequency fp by linear interpolation from bin k of the main axis toward its
// neighbour on the side of fp (the values of bin k when the neighbour has none).
struct PeakCoefficients {
    double a1, b1;
    int m;      // neighbour, or -1
    double t;   // share of the neighbour
};

PeakCoefficients InterpolateAtPeak(const WaveState& s, int k, double fp, int limit)
{
    // These are the values of bin k itself, returned unchanged when the neighbour lies outside
    // 0..limit-1, has no coefficients or shares the frequency of bin k.
    PeakCoefficients p{s.fourierA1[k], s.fourierB1[k], -1, 0.0};
    const int m = fp > s.freq[k] ? k + 1 : k - 1;
    if (m < 0 || m >= limit || IsMissing(s.fourierA1[m]) || IsMissing(s.dirMean[m]))
        return p;
    const double g = std::fabs(static_cast<double>(s.freq[k]) - s.freq[m]);
    if (!(g > 0.0))
        return p;
    // With bins at 0.10 and 0.11 and fp = 0.103 the share is 0.3, so a1 values of 0.8 and 0.6 give
    // 0.74. The share is not clamped; it stays below 1 only while fp lies between the two bins.
    p.t = std::fabs(fp - s.freq[k]) / g;
    p.a1 = s.fourierA1[k] + (s.fourierA1[m] - s.fourierA1[k]) * p.t;
    p.b1 = s.fourierB1[k] + (s.fourierB1[m] - s.fourierB1[k]) * p.t;
    p.m = m;
    return p;
}

float PeakSpread(double a1, double b1)
{
    // The cap at 1 keeps the root below real when rounding or noise makes the vector too long. A
    // length of 0.5 gives a spread of 1 radian, 57.3 degrees; a length of 1 gives 0.
    const double r = std::min(std::sqrt(a1 * a1 + b1 * b1 + kTiny), 1.0);
    return static_cast<float>(std::sqrt(2.0 * (1.0 - r)) * kRadToDeg);
}

// Direction and spread at the peak frequency fp near main-axis bin k.
void PeakDirection(WaveState& s, int k, double fp)
{
    const int n = FreqCount(s);
    // Also covers the -1 that MainAxisIndex returns for a peak off the main axis.
    if (k < 0 || k >= n || IsMissing(s.dirMean[k]) || IsMissing(s.fourierA1[k])) {
        s.DirTp = s.SprTp = kMissing;
        return;
    }
    const PeakCoefficients p = InterpolateAtPeak(s, k, fp, n);
    const double dk = s.dirMean[k];
    double dir = dk;
    if (p.m >= 0) {
        const double dm = s.dirMean[p.m];
        double dd = dm - dk;
        // Takes the short way round the circle: from 350 to 10 degrees the plain difference is
        // -340 and becomes +20, so halfway lies 360, which fmod folds to 0. From 10 to 350 it
        // becomes -20.
        if (std::fabs(dd) >= 180.0)
            dd = dm > dk ? -((dk - dm) + 360.0) : -((dk - dm) - 360.0);
        dir = p.t * dd + dk;
        if (dir < 0.0)
            dir += 360.0;
        dir = std::fmod(dir, 360.0);
    }
    s.DirTp = static_cast<float>(dir);
    s.SprTp = PeakSpread(p.a1, p.b1);
}

double TailValue(float base, float f, float fBase, double exponent)
{
    return base * std::pow(static_cast<double>(f) / fBase, exponent);
}

} // namespace

// Sums the two horizontal velocity auto-spectra after subtracting the noise power from each, then
// divides by the squared transfer. Noise 0.1, transfer 0.5 and spectra 0.05 and 0.03 give (0.04 +
// 0.02) / 0.25 = 0.24. A zero transfer gives a non-finite value and ends at the floor.
void EnergyFromPuv(WaveState& s, int j)
{
    if (j < 0 || j >= FreqCount(s))
        return;
    const double q = static_cast<double>(s.velNoise100) * s.velNoise100;
    const double hv2 = static_cast<double>(s.velTransferH[0]) * s.velTransferH[0];
    const double v = (s.crossSpec[0][0] - q) / hv2 + (s.crossSpec[1][1] - q) / hv2;
    s.velEnergy[j] = (v < 0.0 || !std::isfinite(v)) ? kEnergyFloor : static_cast<float>(v);
    const double hp = s.pressTransfer[j];
    s.pressEnergy[j] = hp > 0.0 ? static_cast<float>(s.pressSpec[j] / (hp * hp)) : 0.0f;
}

// Averages one energy estimate per velocity channel, each the noise-corrected auto-spectrum over
// the model's diagonal term. Noise above the signal counts as zero, and a channel without a
// positive model term adds nothing but still counts in the divisor.
void EnergyFromChannels(WaveState& s, int j, bool modelValid)
{
    if (j < 0 || j >= FreqCount(s))
        return;
    const double q = static_cast<double>(s.velNoise100) * s.velNoise100;
    const int nVel = ClampInt(s.nVelChan, 0, ClampInt(s.nArrayChan, 0, kMaxChan));
    double sum = 0.0;
    if (modelValid) {
        for (int v = 0; v < nVel; ++v) {
            const double model = s.mlmMatrix[v][v];
            if (model > 0.0)
                sum += std::max(0.0, (s.crossSpec[v][v] - q) / model);
        }
    }
    const double mean = nVel > 0 ? sum / nVel : 0.0;
    // A mean of exactly zero also becomes the floor here, whereas EnergyFromPuv keeps a zero.
    s.velEnergy[j] = (modelValid && mean >= 0.0 && std::isfinite(mean) && mean > 0.0) ? static_cast<float>(mean)
                                                                                      : kEnergyFloor;
    const int p = ClampInt(s.nChan - 1, 0, kMaxChan - 1);
    const double hp = s.pressTransfer[j];
    s.pressEnergy[j] = hp > 0.0 ? static_cast<float>(s.crossSpec[p][p] / (hp * hp)) : 0.0f;
}

// Square root of velocity-based energy over the elevation energy of the surface track (last
// channel but one) or of the pressure (last channel). For WAVE_METHOD_MLM_AST it reads velEnergy,
// so EnergyFromChannels must have run for this bin. Other methods leave the entry untouched.
void ComputeConsistencyRatio(WaveState& s, int j)
{
    if (j < 0 || j >= FreqCount(s))
        return;
    const auto& C = s.crossSpec;
    const int p = ClampInt(s.nChan - 1, 0, kMaxChan - 1);
    const int a = ClampInt(s.nChan - 2, 0, kMaxChan - 1);
    const double hv2 = static_cast<double>(s.velTransferH[0]) * s.velTransferH[0];
    const double hp = s.pressTransfer[j];
    double num, den;
    switch (s.methodRun) {
    case WAVE_METHOD_MLM_AST:
        num = s.velEnergy[j];
        den = C[a][a];
        break;
    case WAVE_METHOD_SUV:
        num = (static_cast<double>(C[0][0]) + C[1][1]) / hv2;
        den = C[a][a];
        break;
    case WAVE_METHOD_PUV:
        num = (static_cast<double>(C[0][0]) + C[1][1]) / hv2;
        den = C[p][p] / (hp * hp);
        break;
    default:
        return;
    }
    const double ratio = DivOr(num, den, -1.0);
    // A ratio that cannot be formed (no elevation energy at this bin) is missing.
    s.consistencyRatio[j] = ratio >= 0.0 ? std::sqrt(ratio) : static_cast<double>(kMissing);
}

void SelectCutoffFrequency(WaveState& s)
{
    const int n = FreqCount(s);
    if (n <= 0)
        return;
    const double P = s.meanPress;

    // Pressure response limit by the depth of the sensor; 30 m takes the upper row.
    if (P < 25.0)
        s.pressRespLimit = 0.1f;
    else if (P < 30.0)
        s.pressRespLimit = 0.15f;
    else if (P >= 30.0)
        s.pressRespLimit = 0.2f;
    // A NaN mean pressure matches none of the rows above and keeps the limit already in the state.
    const double h = s.pressRespLimit;

    // Last bin with a usable wave number. The search stops where the wave number drops with rising
    // frequency, or where it passes 3.1415 / P, that is, where waves are shorter than twice P.
    // Starting at bin 2 keeps i - 2 from going negative.
    int kCut = n - 1;
    for (int i = 2; i <= n - 2; ++i) {
        if (!(s.freq[i] > kTailStartFreq))
            continue;
        if (s.waveNumber[i + 1] < s.waveNumber[i]) {
            kCut = i - 2;
            break;
        }
        if (P > 0.0 && s.waveNumber[i] > kDepthWaveNumber / P) {
            kCut = i - 1;
            break;
        }
    }

    // First bin with too weak a pressure response. The second criterion, response over angular
    // frequency, is tried only if the first finds nothing; its infinite fallback keeps a bin at
    // zero frequency from being chosen.
    int iP = -1;
    for (int i = 0; i < n && iP < 0; ++i)
        if (s.pressTransfer[i] < kPressTransferLimit)
            iP = i;
    for (int i = 0; i < n && iP < 0; ++i)
        if (DivOr(s.pressTransfer[i], kTwoPi * s.freq[i], std::numeric_limits<double>::infinity()) < h)
            iP = i;
    if (iP < 0)
        iP = n - 1;

    int iF = -1;
    if (P > 0.0) {
        // For P = 10 this is sqrt(1.56 / 20) = 0.279 Hz, and iF becomes the last bin below it. The
        // response-based iP serves only when no such bin exists.
        const double fc = std::sqrt(kDepthCutFactor / (2.0 * P));
        for (int i = 0; i < n - 1; ++i)
            if (s.freq[i] < fc)
                iF = i;
    }
    if (iF < 0)
        iF = iP;

    const int cutP = std::min(iF, kCut);
    // The tail is anchored at the cut-off bin, where the ratio of frequencies is 1, so the
    // spectrum stays continuous there. At twice that frequency it is down to 2^-4.5, about 4.4
    // percent.
    const float baseP = s.pressEnergy[cutP];
    for (int i = cutP; i < n; ++i)
        s.pressEnergy[i] = static_cast<float>(TailValue(baseP, s.freq[i], s.freq[cutP], kTailExponent));

    int cutV = n - 1;
    for (int i = 0; i < n; ++i) {
        if (s.heaveTransferSq[i] < kHeaveTransferLimit) {
            cutV = i;
            break;
        }
    }
    // For four-beam instruments only the heave response limits the velocity energies; the other
    // kinds also respect the wave number cut.
    if (s.kind != WAVE_KIND_FOUR_BEAM)
        cutV = std::min(cutV, kCut);
    const float baseV = s.velEnergy[cutV];
    for (int i = cutV; i < n; ++i)
        s.velEnergy[i] = static_cast<float>(TailValue(baseV, s.freq[i], s.freq[cutV], kTailExponent));

    // Finds the energy minimum below 0.0801 Hz and replaces everything under it by a steep ramp,
    // so that energy rising again toward zero frequency does not count as waves. Half the
    // frequency keeps about a thousandth of the energy. Index 0 means there is nothing below to
    // replace.
    int iMin = 0;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        if (!(s.freq[i] < kLowRampEnd))
            continue;
        if (!found || s.velEnergy[i] < s.velEnergy[iMin]) {
            iMin = i;
            found = true;
        }
    }
    if (iMin > 0) {
        const float base = s.velEnergy[iMin];
        for (int i = 0; i < iMin; ++i)
            s.velEnergy[i] = static_cast<float>(TailValue(base, s.freq[i], s.freq[iMin], kLowRampExponent));
    }

    for (int i = 0; i < kPressureOnlyBins && i < n; ++i)
        if (s.freq[i] < kPressureOnlyBelow)
            s.energySpec[i] = s.pressEnergy[i];
}

void ComputeWaveParameters(WaveState& s)
{
    const bool ast = AstSpectrumInUse(s);
    const int count = EnergyCount(s);
    if (!ast) {
        for (int i = 0; i < count; ++i)
            s.energyFreq[i] = s.freq[i];
        // For any other spectrum type source is null and energySpec keeps what it already holds.
        const float* source = s.specType == WAVE_SPECTRUM_PRESSURE   ? s.pressEnergy
                              : s.specType == WAVE_SPECTRUM_VELOCITY ? s.velEnergy
                                                                     : nullptr;
        for (int i = 0; source && i < count; ++i)
            s.energySpec[i] = source[i];
    }
    const float* E = s.energySpec;
    const float* f = s.energyFreq;

    // Moments of order 0 and 2: m0 = 0.25 and m2 = 0.01 give a height of 4 * 0.5 = 2 and a period
    // of sqrt(25) = 5. Without a positive m2 the previous Tm02 stays.
    double m0 = 0.0, m2 = 0.0;
    for (int i = 0; i < count; ++i) {
        m0 += E[i] * s.df;
        m2 += E[i] * static_cast<double>(f[i]) * f[i] * s.df;
    }
    s.Hm0 = static_cast<float>(4.0 * std::sqrt(m0));
    if (m2 > 0.0)
        s.Tm02 = static_cast<float>(std::sqrt(m0 / m2));

    // Energy-weighted mean of the unit direction vectors, over the bins that have coefficients.
    const int limit = DirectionLimit(s);
    double S = 0.0, C = 0.0, W = 0.0;
    for (int i = 0; i < count; ++i) {
        const int j = ast ? MainAxisIndex(s, f[i]) : i;
        if (j < 0 || j >= limit || IsMissing(s.fourierA1[j]) || IsMissing(s.fourierB1[j]))
            continue;
        const double a1 = s.fourierA1[j], b1 = s.fourierB1[j];
        // Dividing by the length leaves only the direction of each bin, weighted by its energy;
        // kTiny avoids 0 / 0. UI is then the length of the mean vector, near 1 when all bins agree
        // and near 0 when they cancel.
        const double r = std::sqrt(a1 * a1 + b1 * b1 + kTiny);
        S += E[i] * b1 / r;
        C += E[i] * a1 / r;
        W += E[i];
    }
    s.UI = 0.0f;
    double d = 0.0;
    if (W != 0.0 && S * S + C * C > 0.0) {
        S /= W;
        C /= W;
        // Turns an angle counted from the a1 axis toward b1 into one counted from b1 toward a1: a
        // pure b1 vector gives 0 degrees, a pure a1 vector 90, a negative a1 vector 270.
        d = (kPi / 2.0 - std::atan2(S, C)) * kRadToDeg;
        if (d < 0.0)
            d += 360.0;
        s.UI = static_cast<float>(std::sqrt(S * S + C * C));
    }
    d = std::fmod(d, 360.0);
    if (s.reverseDir) {
        d -= 180.0;
        if (d < 0.0)
            d += 360.0;
    }
    s.Mdir = static_cast<float>(d);
}

// Needs energySpec and energyFreq as ComputeWaveParameters leaves them. Direction and spread are
// first taken from the bin itself, then replaced by interpolated values when the peak lies below
// fMax. A peak at either end lacks a neighbour, so its bin frequency is used without a parabola.
void ComputePeakParameters(WaveState& s)
{
    const int n = std::min(FreqCount(s), EnergyCount(s));
    if (n <= 0)
        return;
    const float* E = s.energySpec;
    const float* f = s.energyFreq;
    const int k = IndexOfLargest(E, 0, n);
    const float eMax = E[k];
    double fp = f[k];
    const int kMain = MainAxisIndex(s, f[k]);
    auto atBin = [&](int b) {
        if (b < 0) {
            s.DirTp = s.SprTp = kMissing;
            return;
        }
        s.DirTp = s.dirMean[b];
        s.SprTp = s.dirSpread[b];
    };
    if (k == 0) {
        s.Tp = static_cast<float>(DivOr(1.0, f[0], kMissing));
        atBin(kMain);
    } else if (k == n - 1) {
        s.Tp = static_cast<float>(DivOr(1.0, fp, kMissing));
        atBin(kMain);
    } else {
        fp = ParabolicPeak<double>(E, f, k);
        s.Tp = eMax > 0.0f ? static_cast<float>(DivOr(1.0, fp, 0.0)) : 0.0f;
        atBin(kMain);
    }
    if (fp < s.fMax)
        PeakDirection(s, kMain, fp);
    // The largest value is zero at the first bin, so no bin holds positive energy and the period
    // has no meaning.
    if (k == 0 && eMax == 0.0f) {
        s.errFlags |= WAVE_ERR_UNRELIABLE;
        s.Tp = kMissing;
        s.SprTp = kMissing;
    }
}

// Uses the surface-track spectrum on its own axis and changes only Tp. ComputePeakParameters
// writes the same field, so whichever runs last decides the period.
void AstPeakPeriod(WaveState& s)
{
    const int n = ClampInt(s.nFreqAst, 0, kMaxFreqAst);
    if (n <= 0) {
        s.Tp = kMissing;
        return;
    }
    const int k = IndexOfLargest(s.astSpec, 0, n);
    if (k == 0) {
        s.Tp = static_cast<float>(DivOr(1.0, s.freqAst[0], kMissing));
    } else if (k == n - 1) {
        s.Tp = static_cast<float>(DivOr(1.0, s.freqAst[k], kMissing));
    } else {
        s.Tp = 0.0f;
        if (s.astSpec[k] > 0.0f) {
            const float fp = ParabolicPeak<float>(s.astSpec, s.freqAst, k);
            s.Tp = fp != 0.0f ? 1.0f / fp : 0.0f;
        }
    }
}

namespace {

// Every value of a band estimate that is not a finite number becomes missing.
void MissingWhereNotFinite(WaveBandEstimate& rec)
{
    // The record is packed and may lie at any address: fields are read and written by value.
    auto finite = [](float v) { return std::isfinite(v) ? v : kMissing; };
    rec.Hm0 = finite(rec.Hm0);
    rec.Tm02 = finite(rec.Tm02);
    rec.Tp = finite(rec.Tp);
    rec.DirTp = finite(rec.DirTp);
    rec.meanDirection = finite(rec.meanDirection);
    rec.SprTp = finite(rec.SprTp);
    rec.meanSpread = finite(rec.meanSpread);
}

} // namespace

// The caller sets bandLow and bandHigh in the record before the call. Returns 1 only when the
// state was never processed; otherwise 0, even if values come out missing.
int GetBandEst(WaveState& s, WaveBandEstimate& rec)
{
    rec.Hm0 = rec.Tm02 = rec.Tp = rec.DirTp = kMissing;
    rec.meanDirection = rec.SprTp = rec.meanSpread = kMissing;
    rec.flags = 0;
    rec.spectrumType = 0;
    if (!s.processed) {
        rec.flags = WAVE_ERR_NEVER_PROCESSED;
        return 1;
    }

    const bool ast = AstSpectrumInUse(s);
    const int count = EnergyCount(s);
    const float* E = s.energySpec;
    const float* f = s.energyFreq;
    const float low = rec.bandLow, high = rec.bandHigh;
    const float dfThird = static_cast<float>(s.df / 3.0);

    int b = 0;
    for (int i = 0; i < count - 1; ++i) {
        if (low <= f[i]) {
            b = i;
            break;
        }
    }
    // e is exclusive. A bin belongs to the band when its frequency plus a third of df does not
    // exceed the upper limit: with df = 0.01 the bin at 0.20 is left out for a limit of 0.20 but
    // included for 0.205.
    int e = count;
    for (int i = 1; i < count; ++i) {
        if (f[i] + dfThird > high) {
            e = i;
            break;
        }
    }
    const float df = static_cast<float>(s.df);

    if (b < e) {
        float m0 = 0.0f, m2 = 0.0f;
        for (int i = b; i < e; ++i) {
            m0 += E[i] * df;
            m2 += E[i] * f[i] * f[i] * df;
        }
        rec.Hm0 = 4.0f * std::sqrt(m0);
        rec.Tm02 = m2 > 0.0f ? std::sqrt(m0 / m2) : kMissing;
    }

    // Mean direction and spread over the band's bins that have coefficients.
    const int limit = DirectionLimit(s);
    // Unlike in ComputeWaveParameters the coefficients keep their lengths, because the length of
    // their mean gives the spread: 0.8 yields sqrt(0.4) radians, about 36 degrees.
    double S = 0.0, C = 0.0, W = 0.0;
    for (int i = b; i < e; ++i) {
        const int j = ast ? MainAxisIndex(s, f[i]) : i;
        if (j < 0 || j >= limit || IsMissing(s.fourierA1[j]) || IsMissing(s.fourierB1[j]))
            continue;
        S += E[i] * s.fourierB1[j] * s.df;
        C += E[i] * s.fourierA1[j] * s.df;
        W += E[i] * s.df;
    }
    if (W > 0.0) {
        S /= W;
        C /= W;
        rec.meanDirection = DirectionOf(s, C, S);
        const double r = std::min(std::sqrt(S * S + C * C), 1.0);
        rec.meanSpread = static_cast<float>(std::sqrt(2.0 * (1.0 - r)) * kRadToDeg);
    }

    // Peak of the band.
    if (b < e) {
        const int v = IndexOfLargest(E, b, e);
        double fp = f[v];
        // The parabola is used only when both neighbours lie inside the band, so energy outside it
        // cannot shift the peak.
        if (b < v && v + 1 < e)
            fp = ParabolicPeak<double>(E, f, v);
        rec.Tp = E[v] > 0.0f ? static_cast<float>(DivOr(1.0, fp, 0.0)) : 0.0f;

        // Peak direction, taken no higher than the last bin with coefficients.
        int vd = ast ? MainAxisIndex(s, f[v]) : v;
        vd = std::min(vd, limit - 1);
        if (vd >= 0 && !IsMissing(s.fourierA1[vd]) && !IsMissing(s.fourierB1[vd])) {
            // Reading limit - 1 is valid because vd >= 0 implies limit >= 1. The cap stops the
            // interpolation from reaching past the last bin with coefficients.
            const double fq = std::min(fp, static_cast<double>(s.freq[limit - 1]));
            const PeakCoefficients p = InterpolateAtPeak(s, vd, fq, limit);
            rec.DirTp = 0.0f;
            if (p.a1 != 0.0 || p.b1 != 0.0) {
                rec.DirTp = DirectionOf(s, p.a1, p.b1);
                rec.SprTp = PeakSpread(p.a1, p.b1);
            }
        }
    }

    // No directions for a band beyond the direction cut-off or without coefficients in it; a
    // band without any weight of directions gives no mean period either.
    if ((s.methodRun != WAVE_METHOD_PUV && b >= limit) || !(W > 0.0))
        rec.DirTp = rec.meanDirection = rec.SprTp = rec.meanSpread = kMissing;
    if (!(W > 0.0))
        rec.Tm02 = kMissing;
    // Must follow the last write to the float fields, so that no NaN or infinity reaches the
    // caller.
    MissingWhereNotFinite(rec);
    rec.spectrumType = s.specType;
    return 0;
}

} // namespace swellkit
