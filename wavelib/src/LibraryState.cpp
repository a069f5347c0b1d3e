/*
 * Fills a WaveState from the callers' records and copies results back out. Configuration has to
 * come first: its rate code and kind limit the processing parameters, and its head frequency, kind
 * and blanking count enter the cell geometry worked out from the header. The header then fixes the
 * burst length, and samples are appended at sampleIndex until that length is reached. The getters
 * take the state as const and put kMissing or zeros where no result stands. Apart from
 * SetWaveHeader, SnapSampleCount and CopyVersionText, the public functions return s.status as they
 * find it, without assigning it themselves.
 */
#include "wavelib/src/LibraryState.h"

#include "wavelib/src/RunEntry.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace swellkit {

namespace {

constexpr int kLowAmplitude = 17; // counts; this or less sets WAVE_ERR_LOW_AMP
constexpr double kCellDistanceUnit = 0.02288818359375;
// Compared for exact equality with the configured head frequency, which works because 400000 is
// exactly representable in a float.
constexpr float kLevelOffsetHead = 400000.0f;

// Defaults and limits of the processing parameters.
constexpr double kDefaultEnd = 1.0;
constexpr double kDefaultAstEnd = 2.0;
constexpr double kDefaultStart = 0.02;
constexpr double kDefaultStep = 0.01;
// Raising this also affects kWholeStepTolerance, whose reasoning rests on a step of at most 0.1.
constexpr double kMaxStep = 0.1;
constexpr int kDefaultSmoothing = 32;
constexpr int kMaxSmoothing = 512;

// End-frequency limits by sample rate code: an end at or above `limit` becomes `value`.
struct RateLimit {
    // The limit and the value are separate so that an end can be moved just below its limit: with
    // rate code 1 an end of 1.0 becomes 0.49, while with code 0 it becomes 0.375, the limit
    // itself.
    double endLimit, endValue, astEndLimit, astEndValue;
};
constexpr RateLimit kRateZeroLimit = {0.375, 0.375, 0.75, 0.75};
constexpr RateLimit kRateOneLimit = {0.5, 0.49, 1.0, 0.99};
constexpr RateLimit kRateAboveOneLimit = {1.0, 0.99, 2.0, 1.99};

// One sample's values in the order of the state's series.
struct SampleValues {
    bool valid;
    double pressure;
    float astDistance1;
    float vel[4]; // the fourth is the second surface-track distance for methods 2 and 4
    // Stored only when StoreSample is called with hasExtras; the plain sample form passes zeros
    // that go nowhere.
    float extra1, extra2;
    uint16_t amplitude[3];
};

// Writes at sampleIndex without moving it; CountSampleAndTestAmplitudes does that afterwards.
// Swapping the two calls would leave slot 0 unfilled.
void StoreSample(WaveState& s, const SampleValues& v, bool hasExtras)
{
    const int i = s.sampleIndex;
    if (i < 0 || i >= kMaxSamples)
        return;
    if (!v.valid) {
        // An invalid sample repeats the previous one (zeros for the first).
        const int p = i - 1;
        // The previous slot already includes the pressure and header offsets, so they are not
        // added again. After several invalid samples in a row the last valid one is carried
        // through all of them.
        s.press[i] = p >= 0 ? s.press[p] : 0.0f;
        s.vel1[i] = p >= 0 ? s.vel1[p] : 0.0f;
        s.vel2[i] = p >= 0 ? s.vel2[p] : 0.0f;
        s.vel3[i] = p >= 0 ? s.vel3[p] : 0.0f;
        s.vel4[i] = p >= 0 ? s.vel4[p] : 0.0f;
        s.astPairs[2 * i] = p >= 0 ? s.astPairs[2 * p] : 0.0f;
        s.astPairs[2 * i + 1] = p >= 0 ? s.astPairs[2 * p + 1] : 0.0f;
        if (hasExtras) {
            s.suvExtra1[i] = p >= 0 ? s.suvExtra1[p] : 0.0f;
            s.suvExtra2[i] = p >= 0 ? s.suvExtra2[p] : 0.0f;
        }
        // GetWavePar reports this count as badDetects when no processed result stands.
        ++s.badSamples;
        return;
    }
    // Both offsets are added in double precision before narrowing. They are applied on entry, so a
    // later SetProcPar does not alter samples already stored.
    s.press[i] = static_cast<float>(v.pressure + s.pressOffset + s.hdrOffset);
    s.vel1[i] = v.vel[0];
    s.vel2[i] = v.vel[1];
    s.vel3[i] = v.vel[2];
    s.vel4[i] = v.vel[3];
    // The two distances of a sample are interleaved: sample 3 uses entries 6 and 7.
    s.astPairs[2 * i] = s.hdrOffset + v.astDistance1;
    // The fourth velocity is stored twice, as it came in vel4 and with the header offset here, so
    // either reading of it is available later.
    s.astPairs[2 * i + 1] = s.hdrOffset + v.vel[3];
    if (hasExtras) {
        s.suvExtra1[i] = v.extra1;
        s.suvExtra2[i] = v.extra2;
    }
}

// Runs for invalid samples as well, so the index stays in step with the samples received and low
// amplitudes are flagged in either case. The counter stops at the largest int32_t instead of
// overflowing.
void CountSampleAndTestAmplitudes(WaveState& s, const SampleValues& v)
{
    if (s.sampleIndex < std::numeric_limits<int32_t>::max())
        ++s.sampleIndex;
    for (uint16_t a : v.amplitude)
        if (a <= kLowAmplitude)
            s.errFlags |= WAVE_ERR_LOW_AMP;
}

// In a zeroed state burstLength is 0, so the burst counts as full and samples sent before any
// header are not stored.
bool BurstFull(const WaveState& s) { return s.sampleIndex >= s.burstLength || s.sampleIndex >= kMaxSamples; }

// Works out the cell size first, because the distance for kind 3 subtracts it. Example for kind 3
// with a head frequency of 255000, a size count of 256 and a distance count of 1024: the size is
// 4800 * 0.01 / 256 = 0.1875, the distance is floor(2343.75 - 18.75) * 0.01 = 23.25, and the
// position is 23.4375.
void ComputeCellGeometry(WaveState& s, int16_t distCount, int16_t sizeCount)
{
    const double c = sizeCount;
    const double f = s.headFreq;
    double size;
    if (s.kind == 1)
        size = std::floor(c * 100 * 750 / 480000 * 100) * 0.01 * 0.01 / 256;
    else
        size = std::floor(DivOr(c * 100 * 750, f * 4 / 255, 0.0)) * 0.01 / 256;
    s.cellSize = static_cast<float>(size);

    // The intermediate values are a hundred times the stored distance, so the floor calls cut at
    // two decimals, or at four for kind 1, which multiplies by another 100 first.
    const double d = distCount * 100 * kCellDistanceUnit;
    const double b = s.blankCount;
    double dist;
    if (s.kind == 1)
        dist = std::floor((d - std::floor(b * 100 * 16 * 750 / 6e6 * 100) * 0.01) * 100) * 0.0001;
    else if (s.kind == 3)
        dist = std::floor(d - s.cellSize * 100.0) * 0.01;
    else
        dist = std::floor(d - std::floor(DivOr(750, f * 0.0625, 0.0) * b * 100)) * 0.01;
    s.cellDist = static_cast<float>(dist);
    s.cellPos = s.cellDist + s.cellSize;
}

// Steps of a band within this share of a step of a whole number count as that number: the
// single-precision settings put a band of whole steps (0.07 to 0.29 Hz by 0.01) just below it,
// and truncating would drop its last frequency. A real fraction of a step, from settings in
// thousandths of Hz with a step of at most 0.1 Hz, is at least 0.01.
constexpr double kWholeStepTolerance = 1e-3;

// Number of frequencies of a band, capped at `cap`, pulling the end down to the last one kept.
int BandCount(double start, double& end, double step, int cap)
{
    // From 0.02 to 0.055 by 0.01 there are 3.5 steps, hence 4 frequencies ending at 0.05. The end
    // stays 0.055, since only the cap changes it.
    const double steps = (end - start) / step;
    // The one is added in 64 bits, so a step count at the top of the int32_t range cannot overflow
    // here.
    const int64_t n = static_cast<int64_t>(ToIntChecked<int32_t>(steps + kWholeStepTolerance)) + 1;
    if (n > cap) {
        // Index 0 is the start itself, so the last of cap frequencies lies cap - 1 steps above it.
        end = start + (cap - 1) * step;
        return cap;
    }
    return static_cast<int>(std::max<int64_t>(n, 0));
}

// Scales n values so that the largest becomes `limit`-ish 16-bit counts; returns the maximum x 10000.
// Non-finite and negative values give 0, and so does every value when the maximum is not positive.
template <typename Real>
int32_t ScaleSpectrum(const float* values, int n, uint16_t* out, int outCapacity, uint16_t limit)
{
    n = ClampInt(n, 0, outCapacity);
    // The whole output is cleared, not just n entries, so the early return and the skipped values
    // below leave zeros.
    for (int i = 0; i < outCapacity; ++i)
        out[i] = 0;
    Real largest = 0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(values[i]) && values[i] > largest)
            largest = values[i];
    // In the float form a very large value can overflow to infinity here; the check below then
    // returns 0 with an all-zero output.
    const Real max = largest * static_cast<Real>(10000);
    if (!(max > 0) || !std::isfinite(max))
        return 0;
    for (int i = 0; i < n; ++i) {
        const Real v = values[i];
        if (!std::isfinite(v) || !(v > 0))
            continue;
        // The factor 10000 cancels, leaving v / largest * 65535. With a largest value of 2.0, max
        // is 20000 and a value of 0.5 scales to 16383.75. A reader gets the value back as count /
        // 65535 * max / 10000.
        const Real scaled = v * static_cast<Real>(65535) * static_cast<Real>(10000) / max;
        out[i] = scaled >= limit ? limit : ToIntChecked<uint16_t>(scaled);
    }
    return ToIntChecked<int32_t>(max);
}

} // namespace

// Rounds down to 2048, 1024 or 512 but leaves counts of 512 or fewer alone: 3000 gives 2048, 1500
// gives 1024, 700 gives 512 and 300 stays 300.
int SnapSampleCount(int samples)
{
    if (samples > 2048)
        return 2048;
    if (samples >= 1025 && samples <= 2047)
        return 1024;
    if (samples >= 513 && samples <= 1023)
        return 512;
    return samples;
}

int SetInstrumentConfig(WaveState& s, const WaveInstrumentConfig& rec)
{
    // The count is limited to the largest int32_t before the cast, so a big unsigned value cannot
    // turn negative.
    s.noiseCount = static_cast<int32_t>(std::min<uint32_t>(rec.noiseCount, std::numeric_limits<int32_t>::max()));
    s.rateCode = rec.rateCode;
    // Provisional: SetWaveHeader replaces it with the snapped count of each burst.
    s.samplesPerBurst = rec.samplesPerBurst;
    s.headFreq = rec.headFrequency;
    s.beamAngle = rec.beamAngle;
    s.kind = rec.instrumentKind;
    s.coordSys = rec.coordSystem;
    for (int i = 0; i < 16; ++i)
        s.headMatrix[i] = rec.headMatrix[i];
    s.blankCount = rec.blankingCount;
    s.astTwoSeries = (rec.modeFlags & WAVE_MODE_AST_TWO_SERIES) != 0;

    // For kind 1 the expression reduces to 0.2 per count, so 10 counts give 2. For the others it
    // depends on the head frequency: at 400000 it is 3 per count, so 10 counts give 30.
    // ComputeCellGeometry starts again from blankCount, with its own rounding, and does not use
    // this value.
    const double n = s.blankCount;
    if (s.kind == 1)
        s.blankDist = static_cast<float>(n * 100 * 16 * 750 / 6e6);
    else
        s.blankDist = static_cast<float>(DivOr(750, static_cast<double>(s.headFreq) * 0.0625, 0.0) * n * 100);
    return s.status;
}

// Defaults are filled in first, then the rate limits applied, then the frequencies counted. Each
// step relies on the one before, as BandCount divides by the step and needs an end that is not
// below its start.
int SetProcPar(WaveState& s, WaveProcPar& rec)
{
    double start = rec.startFreq;
    double end = rec.endFreq;
    double astStart = rec.astStartFreq;
    double astEnd = rec.astEndFreq;
    double step = rec.freqStep;
    int smoothCross = rec.crossSmoothing;
    int smoothAuto = rec.autoSmoothing;

    const int nDir = ClampInt(rec.numDirections, 1, kMaxDir);
    // Not-a-number settings take the defaults, as values out of range do.
    if (!(end > 0))
        end = kDefaultEnd;
    if (!(astEnd > 0))
        astEnd = kDefaultAstEnd;
    if (!(start > 0 && start < 1))
        start = kDefaultStart;
    if (!(astStart > 0 && astStart < 2))
        astStart = kDefaultStart;
    if (!(step > 0 && step <= kMaxStep))
        step = kDefaultStep;
    if (smoothCross < 1 || smoothCross > kMaxSmoothing)
        smoothCross = kDefaultSmoothing;
    if (smoothAuto < 1 || smoothAuto > kMaxSmoothing)
        smoothAuto = kDefaultSmoothing;
    if (end < start)
        end = start + step;

    // Rate codes above 1 share the last row, and a negative code leaves both ends unlimited.
    if (s.rateCode >= 0) {
        const RateLimit& lim = s.rateCode == 0 ? kRateZeroLimit
                               : s.rateCode == 1 ? kRateOneLimit
                                                 : kRateAboveOneLimit;
        if (end >= lim.endLimit)
            end = lim.endValue;
        if (astEnd >= lim.astEndLimit)
            astEnd = lim.astEndValue;
    }
    // Must follow the rate limits, so that the surface-track band takes the end already limited
    // and not the requested one.
    if (s.kind == WAVE_KIND_FOUR_BEAM)
        astEnd = end;
    // The rate limits can pull either end below its start; each band keeps at least its start.
    if (end < start)
        end = start + step;
    if (astEnd < astStart)
        astEnd = astStart + step;

    // BandCount may lower end and astEnd, so this has to run before they are stored as fMax and
    // fMaxAst and written back to the caller.
    s.nFreq = BandCount(start, end, step, kMaxFreq);
    s.nFreqAst = BandCount(astStart, astEnd, step, kMaxFreqAst);
    // Each frequency is computed from its index instead of by repeated addition, so rounding
    // errors do not build up along the axis.
    for (int i = 0; i < s.nFreq; ++i)
        s.freq[i] = static_cast<float>(i * step + start);
    for (int i = 0; i < s.nFreqAst; ++i)
        s.freqAst[i] = static_cast<float>(i * step + astStart);

    s.fMin = start;
    s.fMax = end;
    s.fMinAst = astStart;
    s.fMaxAst = astEnd;
    s.df = step;
    s.mountHeight = rec.mountingHeight;
    s.dirOffset = rec.directionOffset;
    s.pressOffset = rec.pressureOffset;
    s.smoothCross = smoothCross;
    s.smoothAuto = smoothAuto;
    // The requested type is kept apart from specType, which the getters report; comparing the
    // request with astValid tells them when to void results.
    s.specTypeReq = rec.spectrumType;
    s.nDir = nDir;
    s.reverseDir = rec.reverse != 0;

    s.method = rec.method;
    s.beamMask = rec.beamMask;
    // A surface-track method needs a mask of at least 8, or 7 for the four-beam kind. A mask of 7
    // therefore keeps WAVE_METHOD_MLM_AST on four beams, but on other kinds falls back to
    // WAVE_METHOD_MLM with mask 7.
    const int astMaskBelow = s.kind == WAVE_KIND_FOUR_BEAM ? 7 : 8;
    if (s.method == WAVE_METHOD_MLM_AST && s.beamMask < astMaskBelow) {
        s.method = WAVE_METHOD_MLM;
        s.beamMask = 7;
    }

    // Written last, so the caller sees the values after defaults, limits and the method fallback.
    rec.method = s.method;
    rec.startFreq = static_cast<float>(start);
    rec.endFreq = static_cast<float>(end);
    rec.astStartFreq = static_cast<float>(astStart);
    rec.astEndFreq = static_cast<float>(astEnd);
    rec.freqStep = static_cast<float>(step);
    rec.crossSmoothing = smoothCross;
    rec.autoSmoothing = smoothAuto;
    rec.beamMask = s.beamMask;
    rec.numDirections = nDir;
    return s.status;
}

int SetWaveHeader(WaveState& s, WaveHeader& rec)
{
    s.heading = rec.heading;
    s.pitch = rec.pitch;
    s.roll = rec.roll;
    // The level offset counts only for kind 3 at one exact head frequency. Otherwise it is zeroed,
    // so that an offset from an earlier header cannot leak into this burst.
    s.hdrOffset = (s.kind == 3 && s.headFreq == kLevelOffsetHead) ? rec.levelOffset : 0.0f;
    ComputeCellGeometry(s, rec.cellDistanceCount, rec.cellSizeCount);

    const int snapped = SnapSampleCount(rec.samples);
    rec.samples = static_cast<uint16_t>(snapped);
    s.samplesPerBurst = snapped;
    // BurstFull tests this length, so it must be the snapped count: a header asking for 1500
    // samples accepts 1024 and ignores the rest.
    s.burstLength = snapped;
    ResetBurstCounters(s);
    return 1;
}

int SetWaveSample(WaveState& s, WaveSample& rec)
{
    // The record is copied before its valid byte is overwritten below; building this afterwards
    // would make every sample look valid.
    const SampleValues v = {rec.valid != 0,
                            rec.pressure,
                            rec.astDistance1,
                            {rec.velocity1, rec.velocity2, rec.velocity3, rec.velocity4OrAst2},
                            0.0f,
                            0.0f,
                            {rec.amplitude[0], rec.amplitude[1], rec.amplitude[2]}};
    if (!BurstFull(s))
        StoreSample(s, v, false);
    // A caller reusing one record must set the byte again for each bad sample, because it always
    // comes back as 1.
    rec.valid = 1;
    CountSampleAndTestAmplitudes(s, v);
    return s.status;
}

int SetWaveSampleSuv(WaveState& s, WaveSampleSUV& rec)
{
    // Tested before anything else, so a sample beyond the end cannot raise WAVE_ERR_LOW_AMP here,
    // while in SetWaveSample it still can.
    if (BurstFull(s))
        return s.status;
    const SampleValues v = {rec.valid != 0,
                            rec.pressure,
                            rec.astDistance1,
                            {rec.velocity1, rec.velocity2, rec.velocity3, rec.velocity4OrAst2},
                            rec.extra1,
                            rec.extra2,
                            {rec.amplitude[0], rec.amplitude[1], rec.amplitude[2]}};
    StoreSample(s, v, true);
    rec.valid = 1;
    CountSampleAndTestAmplitudes(s, v);
    return s.status;
}

int GetWavePar(const WaveState& s, WavePar& rec)
{
    // Everything starts as missing, so an unprocessed state yields a complete record, not
    // leftovers from the caller's memory.
    rec.Tm02 = rec.Tp = rec.DirTp = rec.SprTp = rec.Mdir = rec.UI = rec.Hm0 = kMissing;
    rec.H3 = rec.T3 = rec.H10 = rec.T10 = rec.Hmax = rec.Tmax = rec.Tz = kMissing;
    rec.meanPressure = rec.meanAstDistance = rec.meanAstDistanceIce = rec.dirCutoffFrequency = kMissing;
    rec.Hmean = kMissing;
    rec.noDetects = 0;
    rec.badDetects = 0;
    rec.errorFlags = WAVE_ERR_NEVER_PROCESSED;
    rec.zeroCrossings = -9;

    if (s.processed) {
        rec.Tm02 = s.Tm02;
        rec.Tp = s.Tp;
        rec.DirTp = s.DirTp;
        rec.SprTp = s.SprTp;
        rec.Mdir = s.Mdir;
        rec.UI = s.UI;
        rec.Hm0 = s.Hm0;
        rec.H3 = s.H3;
        rec.T3 = s.T3;
        rec.H10 = s.H10;
        rec.T10 = s.T10;
        rec.Hmax = s.Hmax;
        rec.Tmax = s.Tmax;
        rec.Tz = s.Tz;
        rec.meanPressure = s.meanPress;
        rec.noDetects = s.noDetects;
        rec.badDetects = s.badDetects;
        rec.errorFlags = s.errFlags;
        rec.meanAstDistance = s.meanAst;
        rec.meanAstDistanceIce = s.meanAstIce;
        rec.dirCutoffFrequency = s.dirCutFreq;
        rec.zeroCrossings = s.zcCount;
        rec.Hmean = s.Hmean;
    } else {
        rec.badDetects = s.badSamples;
    }

    // Runs after the copy, so it overrides processed results too. The error flags and
    // meanAstDistanceIce are left as set above.
    if (s.specTypeReq == WAVE_SPECTRUM_AST && !s.astValid) {
        // A surface-track spectrum was asked for and there is none: no wave parameter stands.
        rec.Tm02 = rec.Tp = rec.DirTp = rec.SprTp = rec.Mdir = rec.UI = rec.Hm0 = kMissing;
        rec.H3 = rec.T3 = rec.H10 = rec.T10 = rec.Hmax = rec.Tmax = rec.Tz = rec.Hmean = kMissing;
        rec.meanPressure = rec.meanAstDistance = rec.dirCutoffFrequency = kMissing;
        rec.noDetects = 0;
        rec.badDetects = s.badSamples;
        rec.zeroCrossings = s.zcCount;
    }
    rec.spectrumType = s.specType;
    return s.status;
}

// Mode 0 copies three components. Mode 1 gives speed and direction, with pi / 2 radians becoming
// 90 degrees. Any other mode leaves the values as the caller had them.
int GetMeanBurstCurrent(const WaveState& s, MeanBurstCurrent& rec)
{
    if (rec.mode == 0) {
        rec.value1 = s.meanCurrent[0];
        rec.value2 = s.meanCurrent[1];
        rec.value3 = s.meanCurrent[2];
    } else if (rec.mode == 1) {
        rec.value1 = s.meanSpeed;
        rec.value2 = static_cast<float>(s.meanDirRad * 180.0 / kPi);
        rec.value3 = 0.0f;
    }
    return s.status;
}

int GetWaveSpectrum(const WaveState& s, WaveSpectrum& rec)
{
    // Entries from the frequency count upwards stay 0, which sets them apart from kMissing, used
    // for frequencies in the band that have no result.
    for (int i = 0; i < kMaxFreq; ++i) {
        rec.pressureEnergy[i] = rec.velocityEnergy[i] = rec.direction[i] = rec.spread[i] = 0.0f;
        rec.C1[i] = rec.C2[i] = rec.C3[i] = rec.C4[i] = rec.consistencyRatio[i] = 0.0f;
    }
    for (int i = 0; i < kMaxFreqAst; ++i)
        rec.astEnergy[i] = 0.0f;
    rec.nFreq = s.nFreq;
    rec.nFreqAst = s.nFreqAst;
    // The two masks differ only in the bit worth 4, which is set when the surface track is valid.
    rec.validMask = s.astValid ? 15 : 11;

    const bool voided = s.specTypeReq == WAVE_SPECTRUM_AST && !s.astValid;
    const int nAst = ClampInt(s.nFreqAst, 0, kMaxFreqAst);
    for (int i = 0; i < nAst; ++i)
        rec.astEnergy[i] = voided ? kMissing : s.astSpec[i];

    const int n = FreqCount(s);
    // Shared by the loop below and the PUV pass. consistencyRatio is left out, so PUV frequencies
    // beyond the cut-off keep kMissing there. The C fields follow neither the order nor the signs
    // of the coefficients: a fourierB1 of 0.3 becomes a C1 of -0.3.
    auto copyDirectional = [&](int i) {
        rec.direction[i] = s.dirMean[i];
        rec.spread[i] = s.dirSpread[i];
        rec.C1[i] = -s.fourierB1[i];
        rec.C2[i] = -s.fourierA1[i];
        rec.C3[i] = -s.fourierA2[i];
        rec.C4[i] = s.fourierB2[i];
    };
    for (int i = 0; i < n; ++i) {
        rec.pressureEnergy[i] = s.pressEnergy[i];
        rec.velocityEnergy[i] = s.velEnergy[i];
        // With 99 frequencies and a cut-off index of 40, entries 0 to 39 are copied and 40 to 98
        // are marked missing. The energies above are copied either way.
        if (i < s.dirCutIdx && !voided) {
            copyDirectional(i);
            rec.consistencyRatio[i] = static_cast<float>(s.consistencyRatio[i]);
        } else {
            rec.direction[i] = rec.spread[i] = kMissing;
            rec.C1[i] = rec.C2[i] = rec.C3[i] = rec.C4[i] = kMissing;
            rec.consistencyRatio[i] = kMissing;
        }
    }
    // PUV has no directional cut-off: its directions stand at every frequency.
    if (s.methodRun == WAVE_METHOD_PUV && !voided)
        for (int i = 0; i < n; ++i)
            copyDirectional(i);
    return s.status;
}

int GetScaledEnergySpec(const WaveState& s, ScaledEnergySpectrum& rec)
{
    // The count must match the axis of the spectrum in energySpec, and the surface-track axis has
    // its own length.
    const int n = s.specType == WAVE_SPECTRUM_AST ? s.nFreqAst : s.nFreq;
    uint16_t values[kMaxFreqAst];
    rec.max = ScaleSpectrum<float>(s.energySpec, n, values, kMaxFreqAst, 65535);
    for (int i = 0; i < kMaxFreqAst; ++i)
        rec.values[i] = values[i];
    return s.status;
}

int GetScaledEnergySpecAllType(const WaveState& s, ScaledEnergySpectra& rec)
{
    uint16_t pressure[kMaxFreq];
    uint16_t velocity[kMaxFreq];
    uint16_t ast[kMaxFreqAst];
    // The limit of 65534 keeps 65535 out of these arrays, whereas the single-spectrum form above
    // allows it.
    rec.pressureMax = ScaleSpectrum<double>(s.pressEnergy, s.nFreq, pressure, kMaxFreq, 65534);
    rec.velocityMax = ScaleSpectrum<double>(s.velEnergy, s.nFreq, velocity, kMaxFreq, 65534);
    rec.astMax = ScaleSpectrum<double>(s.astSpec, s.nFreqAst, ast, kMaxFreqAst, 65534);
    for (int i = 0; i < kMaxFreq; ++i) {
        rec.pressure[i] = pressure[i];
        rec.velocity[i] = velocity[i];
    }
    for (int i = 0; i < kMaxFreqAst; ++i)
        rec.ast[i] = ast[i];
    return s.status;
}

int SetSpectraUsed(WaveState& s, const EnergySpectrumInput& rec)
{
    // Kinds 0 and 1 use the main frequency axis, other kinds the surface-track axis. Entries
    // beyond the count keep their earlier values.
    const int count = (rec.kind == 0 || rec.kind == 1) ? rec.nFreq : rec.nFreqAst;
    const int n = ClampInt(count, 0, kMaxFreqAst);
    for (int i = 0; i < n; ++i)
        s.energySpec[i] = rec.values[i];
    return s.status;
}

int CopyVersionText(char* buffer, int length)
{
    // A length of 65536 becomes 0 and 40000 becomes negative, so neither writes anything, while
    // 70000 writes 4464 bytes.
    const int n = static_cast<int16_t>(static_cast<uint16_t>(length & 0xFFFF));
    const char* text = QL_VERSION_TEXT;
    const int textLength = static_cast<int>(std::strlen(text));
    for (int i = 0; i < n; ++i)
        buffer[i] = i < textLength ? text[i] : '\0';
    return 0;
}

} // namespace swellkit
