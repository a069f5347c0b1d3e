#include "wavelib/src/Pipeline.h"

#include "wavelib/src/ChannelGeometry.h"
#include "wavelib/src/DirectionalSpectra.h"
#include "wavelib/src/LinearWaveTheory.h"
#include "wavelib/src/Mlm.h"
#include "wavelib/src/ResultChecks.h"
#include "wavelib/src/RunEntry.h"
#include "wavelib/src/SpectralCore.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"
#include "wavelib/src/WaveParameters.h"
#include "wavelib/src/ZeroCrossing.h"

#include "wavelib/include/Swellkit64.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr float kDeepPressure = 20.0f; // dbar; deeper sensors prefer the velocity spectrum
constexpr float kH10FromHm0 = 1.27f;
constexpr float kHmaxFromHm0 = 1.67f;

// Sampling offsets of the channels behind the first sample of the burst, by channel type.
constexpr double kVelocityStep = 0.0625; // s per velocity slot
constexpr double kAstOffset = 0.1875;
constexpr double kPressureOffsetKindZero = 0.32;
constexpr double kPressureOffsetByRate[] = {0.587, 0.42, 0.17}; // rate codes 0, 1, 2

bool IsMlm(int method) { return method == WAVE_METHOD_MLM || method == WAVE_METHOD_MLM_AST; }
bool UsesAst(int method) { return method == WAVE_METHOD_SUV || method == WAVE_METHOD_MLM_AST; }

double Wrap2Pi(double a)
{
    if (a < 0.0)
        a += kTwoPi;
    else if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

// Speed and direction (radians, compass, the way the water flows) of the burst's mean current.
void UpdateMeanCurrent(WaveState& s)
{
    const double c1 = s.meanCurrent[0], c2 = s.meanCurrent[1];
    s.meanSpeed = static_cast<float>(std::sqrt(c2 * c2 + c1 * c1));
    s.meanDirRad = static_cast<float>(Wrap2Pi(kPi / 2.0 - std::atan2(c2, c1) + s.dirOffset * kDegToRad));
}

// Compass direction (radians) the waves travel to, from a reported direction in degrees, which is
// the direction they come from when reverseDir is set.
double TravelDirection(const WaveState& s, double reportedDeg)
{
    double w = reportedDeg * kDegToRad;
    if (s.reverseDir)
        w -= kPi;
    if (w < 0.0)
        w += kTwoPi;
    return w;
}

double CurrentAlong(const WaveState& s, double travelRad)
{
    return std::cos(s.meanDirRad - travelRad) * s.meanSpeed;
}

// cosh(a) / cosh(b), also where both would overflow.
double CoshRatio(double a, double b)
{
    a = std::fabs(a);
    b = std::fabs(b);
    if (a < 700.0 && b < 700.0)
        return std::cosh(a) / std::cosh(b);
    return (std::exp(a - b) + std::exp(-a - b)) / (1.0 + std::exp(-2.0 * b));
}

// Surface-track branch: zero-crossings, the surface-track spectrum and its checks. Returns true
// when the surface track stands and gives the spectrum of the burst.
bool RunAstBranch(WaveState& s)
{
    const int n = ClampInt(s.astCount, 0, kMaxAstValues);
    for (int i = 0; i < n; ++i)
        s.astPairs[i] *= s.astVertFactor;
    float work[kMaxAstValues];
    std::copy(s.astPairs, s.astPairs + n, work);
    AnalyseZeroCrossings(s, work);

    RealSeriesFft(s, s.astPairs, n);
    const int half = n / 2;
    std::copy(s.astPairs, s.astPairs + half, s.astSpecRe);
    std::copy(s.astPairs + half, s.astPairs + 2 * half, s.astSpecIm);
    // The surface-track slot of the channel list takes the bins the velocity channels have.
    const int slot = s.nArrayChan - 1;
    if (slot >= 0 && slot < kMaxChan && s.chanType[slot] == WAVE_CHANNEL_AST) {
        const int bins = std::min(UsableLength(s) / 2, half);
        std::copy(s.astPairs, s.astPairs + bins, s.specRe[slot]);
        std::copy(s.astPairs + half, s.astPairs + half + bins, s.specIm[slot]);
    }
    std::copy(work, work + n, s.astPairs);

    ComputeAstSpectrum(s);
    const int nAst = ClampInt(s.nFreqAst, 0, kMaxFreqAst);
    std::copy(s.astSpec, s.astSpec + nAst, s.energySpec);
    std::copy(s.freqAst, s.freqAst + kMaxFreqAst, s.energyFreq);
    AstPeakPeriod(s);
    CheckAstParameters(s);
    CheckCloseToClip(s);
    return s.astValid;
}

void DropAstMethod(WaveState& s)
{
    if (s.methodRun == WAVE_METHOD_MLM_AST) {
        s.methodRun = WAVE_METHOD_MLM;
        // The surface-track slot holds no spectrum for this burst: the array ends before it.
        const int slot = s.nArrayChan - 1;
        if (slot >= 0 && slot < kMaxChan && s.chanType[slot] == WAVE_CHANNEL_AST)
            s.nArrayChan -= 1;
    } else if (s.methodRun == WAVE_METHOD_SUV) {
        s.methodRun = WAVE_METHOD_PUV;
    }
}

void ChooseSpectrumType(WaveState& s)
{
    switch (s.specTypeReq) {
    case WAVE_SPECTRUM_PRESSURE:
        s.specType = WAVE_SPECTRUM_PRESSURE;
        break;
    case WAVE_SPECTRUM_VELOCITY:
        s.specType = WAVE_SPECTRUM_VELOCITY;
        break;
    case WAVE_SPECTRUM_OPTIMIZED:
        s.specType = (s.kind == WAVE_KIND_FOUR_BEAM || s.meanPress > kDeepPressure) ? WAVE_SPECTRUM_VELOCITY
                                                                                   : WAVE_SPECTRUM_PRESSURE;
        break;
    default:
        // No surface-track spectrum stands: the pressure spectrum, never an earlier burst's type.
        s.specType = WAVE_SPECTRUM_PRESSURE;
        break;
    }
    if (s.methodRun == WAVE_METHOD_PUV)
        s.specType = WAVE_SPECTRUM_PRESSURE;
}

// Energy and directional estimate of frequency j.
void EstimateFrequency(WaveState& s, int j)
{
    if (IsMlm(s.methodRun)) {
        ComputeDirectionalTransfer(s, j);
        ComputeCrossSpectra(s, j);
        LoadMlmMatrix(s);
        bool ok = EstimateMlm(s, j);
        if (ok) {
            IterateImlm(s, j);
            ok = ModelFromTransferProducts(s); // the model of the final distribution
        }
        EnergyFromChannels(s, j, ok);
        if (ok)
            MomentsFromDistribution(s, j);
        else
            MarkDirectionMissing(s, j);
    } else {
        // PUV and SUV read only the depth attenuation, not the directional transfer.
        ComputeSensorTransfer(s, j);
        ComputeCrossSpectra(s, j);
        EnergyFromPuv(s, j);
        MomentsFromCrossSpectra(s, j);
    }
    ComputeConsistencyRatio(s, j);
}

void RunPass(WaveState& s)
{
    ClearSpectralArrays(s);
    SolveDispersion(s);
    const int used = ClampInt(s.nFreqUsed, 0, FreqCount(s));
    for (int j = 0; j < used; ++j) {
        EstimateFrequency(s, j);
        UpdateMeanCurrent(s);
        const double w = IsMissing(s.dirMean[j]) ? TravelDirection(s, s.Mdir) : TravelDirection(s, s.dirMean[j]);
        s.currentAlongWave[j] = static_cast<float>(CurrentAlong(s, w));
    }
    ComputeWaveParameters(s);

    // The current along the mean direction of travel corrects the wave numbers of the next pass.
    UpdateMeanCurrent(s);
    const float u = static_cast<float>(CurrentAlong(s, TravelDirection(s, s.Mdir)));
    for (int j = 0; j < used; ++j)
        s.currentAlongWave[j] = u;
    SolveDispersion(s);
    const double h = s.depth;
    const double above = h - std::fabs(s.meanPress);
    const int usedNow = ClampInt(s.nFreqUsed, 0, used);
    for (int j = 0; j < usedNow; ++j) {
        const double k = s.waveNumber[j];
        const double l = CoshRatio(k * above, k * h);
        if (l > 0.0 && std::isfinite(l))
            s.pressEnergy[j] = static_cast<float>(
                static_cast<double>(s.pressTransfer[j]) * s.pressTransfer[j] * s.pressEnergy[j] / (l * l));
    }
}

} // namespace

bool ChannelTimeOffset(const WaveState& s, int c, double& tau)
{
    switch (s.chanType[c]) {
    case WAVE_CHANNEL_VELOCITY:
        tau = c * kVelocityStep;
        return true;
    case WAVE_CHANNEL_AST:
        tau = kAstOffset;
        return true;
    case WAVE_CHANNEL_PRESSURE:
        if (s.kind == 0) {
            tau = kPressureOffsetKindZero;
            return true;
        }
        if (s.kind != 1 && s.rateCode >= 0 && s.rateCode <= 2) {
            tau = kPressureOffsetByRate[s.rateCode];
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CorrectTimeOffsets(WaveState& s)
{
    if (s.kind == WAVE_KIND_FOUR_BEAM)
        return;
    const int nChan = ClampInt(s.nChan, 0, kMaxChan);
    const int half = UsableLength(s) / 2;
    const double binWidth = DivOr(s.sampleRate, UsableLength(s), 0.0);
    bool havePrevious = false;
    double tau = 0.0;
    for (int c = 0; c < nChan; ++c) {
        double own;
        if (ChannelTimeOffset(s, c, own)) {
            tau = own;
            havePrevious = true;
        } else if (!havePrevious) {
            continue;
        }
        // Half index j carries DFT bin j - 1; indices 0 and 1 hold no spectral line. The rotations
        // are formed first, over an even count so that they go two at a time.
        if (half <= 2)
            continue;
        const int count = (half - 2 + 1) & ~1;
        const double largest = std::fabs(((half - 2) * binWidth) * kTwoPi * tau);
        // The phases go into binRotCos first and are replaced by their cosines.
        for (int i = 0; i < count; ++i)
            s.binRotCos[i] = ((i + 1) * binWidth) * kTwoPi * tau;
        if (largest < 9.0e4) {
            for (int i = 0; i < count; ++i)
                SinCosReduced(s.binRotCos[i], s.binRotSin[i], s.binRotCos[i]);
        } else {
            for (int i = 0; i < count; ++i)
                SinCos(s.binRotCos[i], s.binRotSin[i], s.binRotCos[i]);
        }
        for (int j = 2; j < half; ++j) {
            const double sp = s.binRotSin[j - 2], cp = s.binRotCos[j - 2];
            const double re = s.specRe[c][j], im = s.specIm[c][j];
            s.specRe[c][j] = static_cast<float>(re * cp - im * sp);
            s.specIm[c][j] = static_cast<float>(re * sp + im * cp);
        }
    }
}

bool RunWavePipeline(WaveState& s)
{
    // 1. Heading reference.
    double ref = static_cast<double>(s.heading) + s.dirOffset;
    if (ref < 0.0)
        ref += 360.0;
    if (ref > 360.0)
        ref -= 360.0;
    s.headingRef = static_cast<float>(ref);

    // 2. Method by the spectrum request; these changes stay for later bursts.
    if (s.methodRun == WAVE_METHOD_PUV) {
        s.specTypeReq = WAVE_SPECTRUM_PRESSURE;
    } else if (s.methodRun == WAVE_METHOD_MLM_AST && s.specTypeReq < WAVE_SPECTRUM_OPTIMIZED) {
        s.methodRun = WAVE_METHOD_MLM;
        s.beamMask = s.kind == WAVE_KIND_FOUR_BEAM ? 15 : 7;
    } else if (s.methodRun == WAVE_METHOD_SUV && s.specTypeReq < WAVE_SPECTRUM_OPTIMIZED) {
        s.methodRun = WAVE_METHOD_PUV;
        s.specTypeReq = WAVE_SPECTRUM_PRESSURE;
    }

    // 3. Channels and their half-spectra.
    const bool setup = s.kind == WAVE_KIND_FOUR_BEAM ? SetupChannelsAndFftFourBeam(s) : SetupChannelsAndFft(s);
    if (!setup)
        return false;
    ComputePressureSpectrum(s);

    // 4.
    std::copy(s.freq, s.freq + kMaxFreq, s.energyFreq);

    // 5. Surface track. Methods without one have no zero-crossing results.
    bool astSpectrum = false;
    if (!UsesAst(s.methodRun))
        s.H3 = s.T3 = s.T10 = s.Tmax = kMissing;
    if (UsesAst(s.methodRun)) {
        if (s.astValid) {
            astSpectrum = RunAstBranch(s);
        } else {
            s.errFlags |= WAVE_ERR_AST_HIGH_LOSS;
            s.H3 = s.H10 = s.Hmax = s.Tz = s.T3 = s.T10 = s.Tmax = kMissing;
        }
        if (astSpectrum)
            s.specType = WAVE_SPECTRUM_AST;
        else
            DropAstMethod(s);
    }
    // 6.
    if (!astSpectrum)
        ChooseSpectrumType(s);

    // 7, 8.
    CorrectTimeOffsets(s);
    s.nFreqUsed = FreqCount(s);
    std::fill(s.currentAlongWave, s.currentAlongWave + kMaxFreq, 0.0f);

    // 9. One pass, and a second with the current-corrected wave numbers.
    RunPass(s);
    if (s.twoPasses)
        RunPass(s);

    // 10, 11.
    SelectCutoffFrequency(s);
    ComputeWaveParameters(s);
    ComputePeakParameters(s);
    if (UsesAst(s.methodRun) && s.astValid)
        AstPeakPeriod(s);

    // 12.
    CheckNoPressure(s);
    CheckWhiteNoise(s);
    CheckWaveParameters(s);
    CheckTilt(s);

    // 13. Directions only as far as the array resolves them; frequencies blocked by the current
    // have none either.
    const int n = FreqCount(s);
    if (s.methodRun != WAVE_METHOD_PUV) {
        ComputeAliasingCutoff(s, 0);
        ComputeAliasingCutoff(s, 1);
        for (int j = ClampInt(s.dirCutIdx, 0, n); j < n; ++j)
            s.fourierA1[j] = s.fourierB1[j] = s.fourierA2[j] = s.fourierB2[j] = kMissing;
    }
    for (int j = ClampInt(s.nFreqUsed, 0, n); j < n; ++j)
        MarkDirectionMissing(s, j);

    // 14. Pressure branch.
    if (s.methodRun == WAVE_METHOD_MLM || (s.errFlags & WAVE_ERR_AST_OUT_OF_BOUNDS) || !s.astValid ||
        s.specTypeReq < WAVE_SPECTRUM_OPTIMIZED) {
        CheckPressurePeak(s);
        CheckLowPressure(s, s.press);
        ComputeWaveParameters(s);
        // The recomputed parameters are judged again.
        CheckWaveParameters(s);
        const bool haveHm0 = s.Hm0 != kMissing;
        s.H10 = haveHm0 ? kH10FromHm0 * s.Hm0 : kMissing;
        s.Hmax = haveHm0 ? kHmaxFromHm0 * s.Hm0 : kMissing;
    }
    VoidNonFiniteResults(s);
    return true;
}

} // namespace swellkit
