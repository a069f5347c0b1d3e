#include "processing/WaveDataEx.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Band limits of the two band estimates of a processed burst (Hz): the swell below and the
// wind sea above this frequency.
constexpr float kBandSplitFrequency = 0.1f;

// Limits of the surface-track cleaning handed to the library with every burst (m).
constexpr float kAstLimitBelow = 1.25f;
constexpr float kAstLimitAbove = 2.0f;

// Smallest size of each processed record: the fixed part its decoding reads. Ids without a
// decoding need their clock.
int MinimumProcessedSize(unsigned id)
{
    switch (id) {
    case REC_WAVE_PROCESSING: return 106; // the whole parameter block; the spectrum may be cut
    case REC_WAVE_PARAMS: return 80;
    case REC_WAVE_BANDS: return 48;
    case REC_ENERGY_SPECTRUM: return 44;
    case REC_FOURIER_SPECTRUM: return 32;
    case REC_DIST_SERIES_A:
    case REC_DIST_SERIES_B:
    case REC_DIST_SERIES_AB: return 26;
    default: return 12;
    }
}

// A scaled uint16 field: 0xFFFF marks a missing value (-9).
float Scaled16(const uint8_t* r, size_t off, double scale)
{
    const uint16_t w = bytes::U16(r, off);
    return w == 0xFFFF ? WAVE_MISSING : static_cast<float>(w * scale);
}

// A scaled uint32 field: 0xFFFFFFFF marks a missing value.
float Scaled32(const uint8_t* r, size_t off, double scale)
{
    const uint32_t w = bytes::U32(r, off);
    return w == 0xFFFFFFFFu ? WAVE_MISSING : static_cast<float>(w * scale);
}

// A distance value of the series records: mm above the record's offset o (m); 0xFFFF gives
// the missing value plus o.
float SeriesValue(const uint8_t* r, size_t off, double o)
{
    const uint16_t w = bytes::U16(r, off);
    return static_cast<float>((w == 0xFFFF ? -9.0 : w * 0.001) + o);
}

// The number of values a record's series use: its count word, unless the record is too short
// to hold that many series of that length.
int SeriesLength(unsigned countWord, int size, int fixedBytes, int bytesPerCount)
{
    const int held = std::max(0, size - fixedBytes) / bytesPerCount;
    return std::min(static_cast<int>(countWord), held);
}

// Frequencies from start to end in steps, as the count of a band: (end - start) / step in
// single precision rounded half away from zero, plus 1; held to 0..capacity.
int32_t FrequencyCount(float start, float end, float step, int capacity)
{
    const float d = (end - start) / step;
    if (!std::isfinite(d))
        return 0;
    float t = std::trunc(d);
    if (std::fabs(d - t) >= 0.5f)
        t += d < 0.0f ? -1.0f : 1.0f;
    const double count = static_cast<double>(t) + 1.0;
    return static_cast<int32_t>(std::clamp(count, 0.0, static_cast<double>(capacity)));
}

// A count of a library record held to 0..capacity. The records are packed, so their fields
// are taken by value, never bound to a reference.
int32_t HeldCount(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

void FillAxis(float* axis, int capacity, int count, float start, float step)
{
    for (int i = 0; i < capacity; ++i)
        axis[i] = i < count ? static_cast<float>(i) * step + start : 0.0f;
}

} // namespace

CWaveDataEx::CWaveDataEx() { ClearResults(); }

void CWaveDataEx::ClearResults()
{
    CWaveData::Clear();
    m_ProcPar = WaveProcPar{};
    m_WavePar = WavePar{};
    std::memset(&m_Spectrum, 0, sizeof m_Spectrum);
    std::memset(static_cast<void*>(m_PreProcess), 0, sizeof m_PreProcess);
    m_FreqCount = 0;
    m_AstFreqCount = 0;
    m_SamplesPassed = 0;
    std::memset(m_FreqAxis, 0, sizeof m_FreqAxis);
    std::memset(m_AstFreqAxis, 0, sizeof m_AstFreqAxis);
    std::memset(m_Reserved, 0, sizeof m_Reserved);
    m_Processed = 0;
}

// ---- Driving the library -----------------------------------------------------------------

void CWaveDataEx::SetProcessingParameters(const WaveProcPar& par)
{
    m_ProcPar = par;

    alignas(8) WaveInstrumentConfig config{};
    config.noiseCount = static_cast<uint32_t>(m_Setup.m_NoiseAveragingCount);
    config.rateCode = m_Setup.m_SamplingRateCode;
    config.samplesPerBurst = m_Setup.m_SamplesPerBurst;
    config.headFrequency = static_cast<float>(m_Setup.m_HeadFrequency);
    config.beamAngle = static_cast<float>(m_Setup.m_BeamAngle);
    config.instrumentKind = m_Setup.m_InstrumentType;
    config.coordSystem = m_Setup.m_WaveCoordinateSystem;
    static_assert(sizeof config.headMatrix == sizeof m_Setup.m_HeadMatrix);
    std::memcpy(config.headMatrix, m_Setup.m_HeadMatrix, sizeof config.headMatrix);
    config.blankingCount = static_cast<int16_t>(m_Setup.m_WaveCellPositionCount);
    config.modeFlags = m_Setup.m_WaveModeWord;

    QLSetInstrumentConfig(&config);
    QLSetProcPar(&m_ProcPar);

    // The rows loop over these counts, so they never exceed the spectra's arrays.
    m_FreqCount = FrequencyCount(m_ProcPar.startFreq, m_ProcPar.endFreq, m_ProcPar.freqStep, kMaxWaveFreq);
    m_AstFreqCount =
        FrequencyCount(m_ProcPar.astStartFreq, m_ProcPar.astEndFreq, m_ProcPar.freqStep, kMaxWaveFreqAst);
    FillAxis(m_FreqAxis, kMaxWaveFreqAst, m_FreqCount, m_ProcPar.startFreq, m_ProcPar.freqStep);
    FillAxis(m_AstFreqAxis, kMaxWaveFreqAst, m_AstFreqCount, m_ProcPar.astStartFreq, m_ProcPar.freqStep);
}

void CWaveDataEx::PassSamples()
{
    if (!m_Setup.m_SuvMode)
        PassSamples<WaveSample>(&QLSetWaveSample, &QLPreProcess, m_PreProcess[0]);
    else
        PassSamples<WaveSampleSUV>(&QLSetWaveSampleSUV, &QLPreProcessSUV, m_PreProcess[1]);
}

template <class Sample>
void CWaveDataEx::PassSamples(int (*setSample)(Sample*), int (*preProcess)(int, WavePreProcessData*),
                              WavePreProcessData& pre)
{
    const int n = std::clamp(m_BurstSize, 0, kMaxWaveSamples);
    // Methods with a surface track carry the second distance in the fourth velocity slot.
    const bool astSlot = m_ProcPar.method == WAVE_METHOD_SUV || m_ProcPar.method == WAVE_METHOD_MLM_AST;
    for (int i = 0; i < n; ++i) {
        const WaveSampleEntry& e = m_Samples[i];
        alignas(8) Sample s{};
        s.valid = e.m_Usable;
        if constexpr (std::is_same_v<Sample, WaveSampleSUV>) {
            // The three leading values: extra values 1, 3 and 2.
            s.unused = static_cast<float>(e.m_ExtraValue1);
            s.extra1 = static_cast<float>(e.m_ExtraValue3);
            s.extra2 = static_cast<float>(e.m_ExtraValue2);
        }
        s.pressure = static_cast<float>(e.m_Pressure);
        s.astDistance1 = static_cast<float>(e.m_AstDistance1);
        s.velocity1 = static_cast<float>(e.m_Velocity[0]);
        s.velocity2 = static_cast<float>(e.m_Velocity[1]);
        s.velocity3 = static_cast<float>(e.m_Velocity[2]);
        s.velocity4OrAst2 = static_cast<float>(astSlot ? e.m_AstDistance2 : e.m_Velocity[3]);
        for (int a = 0; a < 3; ++a)
            s.amplitude[a] = e.m_Amplitude[a];
        setSample(&s);
        ++m_SamplesPassed;
    }
    pre.limitBelow = kAstLimitBelow;
    pre.limitAbove = kAstLimitAbove;
    pre.useLimits = pre.astValid = pre.skipAstCleaning = pre.accepted = 0;
    preProcess(m_SamplesPassed, &pre);
}

void CWaveDataEx::ProcessBurst(BOOL directional)
{
    if (!IsBurstComplete() || !IsBurstValid())
        return;

    m_SamplesPassed = 0;
    alignas(8) WaveHeader header{};
    header.samples = static_cast<uint16_t>(std::clamp(m_BurstSize, 0, kMaxWaveSamples));
    header.cellDistanceCount = static_cast<int16_t>(m_CellDistanceWord);
    header.batteryVoltage = static_cast<float>(m_Battery);
    header.soundSpeed = static_cast<float>(m_SoundSpeed);
    header.heading = static_cast<float>(m_Heading);
    header.pitch = static_cast<float>(m_Pitch);
    header.roll = static_cast<float>(m_Roll);
    header.temperature = static_cast<float>(m_Temperature);
    header.cellSizeCount = static_cast<int16_t>(m_CellSizeWord);
    for (int b = 0; b < 4; ++b)
        header.noise[b] = m_Noise[b];
    header.reserved = m_ReservedByte;
    header.levelOffset = 0.0f;
    QLSetWaveHeader(&header);

    PassSamples();

    m_Processed = 0;
    if (!QLProcess())
        return;

    QLGetWavePar(&m_WavePar);
    m_MeanCurrent.mode = 1;
    QLGetMeanBurstCurrent(&m_MeanCurrent);
    QLGetWaveSpectrum(&m_Spectrum);
    if (directional)
        QLGetFullWaveDirSpectrum(&m_DirSpectrum);
    m_BandEstimate[0].bandLow = m_ProcPar.startFreq;
    m_BandEstimate[0].bandHigh = kBandSplitFrequency;
    m_BandEstimate[1].bandLow = kBandSplitFrequency;
    m_BandEstimate[1].bandHigh = m_ProcPar.endFreq;
    for (WaveBandEstimate& band : m_BandEstimate) {
        // The second element of the array is not 4-byte aligned; the library reads the
        // estimate's floats through pointers.
        alignas(8) WaveBandEstimate aligned = band;
        QLGetBandEst(&aligned);
        band = aligned;
    }
    QLGetScaledEnergySpecAllType(&m_ScaledSpectra);
    m_Processed = 1;
}

void CWaveDataEx::ComputeDirectionalSpectra(int kind)
{
    alignas(8) EnergySpectrumInput input{};
    input.kind = kind;
    input.nFreq = HeldCount(m_Spectrum.nFreq, kMaxWaveFreq);
    input.nFreqAst = HeldCount(m_Spectrum.nFreqAst, kMaxWaveFreqAst);
    // The library's records are packed: their arrays are copied bytewise, never through a
    // float pointer.
    if (kind == 0)
        std::memcpy(input.values, m_Spectrum.pressureEnergy, sizeof(float) * input.nFreq);
    else if (kind == 1)
        std::memcpy(input.values, m_Spectrum.velocityEnergy, sizeof(float) * input.nFreq);
    else
        std::memcpy(input.values, m_Spectrum.astEnergy, sizeof(float) * input.nFreqAst);

    QLSetSpectraUsed(&input);
    QLSetFourierCoefficientSpectra(&m_Spectrum);
    QLGetFullWaveDirSpectrum(&m_DirSpectrum);
    QLGetFullDirSpectraWithEnergy(&m_DirSpectrumEnergy);
}

void CWaveDataEx::SetFourierCoefficients() { QLSetFourierCoefficientSpectra(&m_Spectrum); }

// ---- Decoding ------------------------------------------------------------------------------

BOOL CWaveDataEx::Decode(const SYSTEMTIME* /*timeOverride*/, std::span<const uint8_t> record, BOOL /*usable*/)
{
    if (record.size() < 2 || !IsProcessedRecordId(record[1]))
        return CWaveData::Decode(nullptr, record, TRUE);
    if (!IsRecordValid(record.data(), record.size()))
        return FALSE;
    const uint8_t* r = record.data();
    const unsigned id = r[1];
    const int size = GetRecordSize(r);
    if (size < MinimumProcessedSize(id))
        return FALSE;

    BcdClockToSystemTime(m_HeaderTime, ReadBcdClock(r + 4), 0);
    m_TimeOverride = m_HeaderTime;

    switch (id) {
    case REC_WAVE_PROCESSING: {
        static_assert(sizeof m_WavePar == 96);
        std::memcpy(&m_WavePar, r + 10, sizeof m_WavePar);
        // The record holds the start of the spectrum block; the rest stays zero.
        std::memset(&m_Spectrum, 0, sizeof m_Spectrum);
        const size_t held = std::min(sizeof m_Spectrum, static_cast<size_t>(size - 106));
        std::memcpy(&m_Spectrum, r + 106, held);
        m_Spectrum.nFreq = HeldCount(m_Spectrum.nFreq, kMaxWaveFreq);
        m_Spectrum.nFreqAst = HeldCount(m_Spectrum.nFreqAst, kMaxWaveFreqAst);
        break;
    }
    case REC_WAVE_PARAMS: DecodeWaveParams(r); break;
    case REC_WAVE_BANDS: DecodeBands(r); break;
    case REC_ENERGY_SPECTRUM: DecodeEnergySpectrum(r, size); break;
    case REC_FOURIER_SPECTRUM: DecodeFourierSpectrum(r, size); break;
    case REC_DIST_SERIES_A:
    case REC_DIST_SERIES_B:
    case REC_DIST_SERIES_AB: DecodeDistanceSeries(r, size); break;
    default: break;
    }
    m_Processed = 1;
    return TRUE;
}

void CWaveDataEx::DecodeWaveParams(const uint8_t* r)
{
    using namespace bytes;
    m_ProcPar.method = U8(r, 11);
    WavePar& p = m_WavePar;
    p.Tm02 = Scaled16(r, 20, 0.01);
    p.Tp = Scaled16(r, 22, 0.01);
    p.DirTp = Scaled16(r, 26, 0.01);
    p.SprTp = Scaled16(r, 28, 0.01);
    p.Mdir = Scaled16(r, 30, 0.01);
    p.UI = Scaled16(r, 32, 1.0 / 65535);
    p.Hm0 = Scaled16(r, 12, 0.001);
    p.H3 = Scaled16(r, 14, 0.001);
    p.T3 = Scaled16(r, 60, 0.01);
    p.H10 = Scaled16(r, 16, 0.001);
    p.T10 = Scaled16(r, 62, 0.01);
    p.Hmax = Scaled16(r, 18, 0.001);
    p.Hmean = Scaled16(r, 66, 0.001);
    p.Tmax = Scaled16(r, 64, 0.01);
    p.Tz = Scaled16(r, 24, 0.01);
    const int32_t meanPressure = I32(r, 34);
    p.meanPressure = meanPressure == INT32_MIN ? WAVE_MISSING : static_cast<float>(meanPressure * 0.001);
    p.noDetects = U16(r, 38);
    p.badDetects = U16(r, 40);
    p.zeroCrossings = U16(r, 68);
    p.errorFlags = I32(r, 46);
    p.spectrumType = U8(r, 10);
    p.meanAstDistance = Scaled32(r, 50, 0.001);
    p.meanAstDistanceIce = Scaled32(r, 54, 0.001);
    p.dirCutoffFrequency = Scaled16(r, 58, 0.001);
    m_MeanCurrent.mode = 1;
    m_MeanCurrent.value1 = Scaled16(r, 42, 0.001);
    m_MeanCurrent.value2 = Scaled16(r, 44, 0.01);
    // The energy spectra that follow set their bits again.
    m_Spectrum.validMask = 0;
}

void CWaveDataEx::DecodeBands(const uint8_t* r)
{
    WaveBandEstimate b = m_BandEstimate[0];
    b.spectrumType = bytes::U8(r, 10);
    b.bandLow = Scaled16(r, 12, 0.001);
    b.bandHigh = Scaled16(r, 14, 0.001);
    b.Hm0 = Scaled16(r, 16, 0.001);
    b.Tm02 = Scaled16(r, 18, 0.01);
    b.Tp = Scaled16(r, 20, 0.01);
    b.DirTp = Scaled16(r, 22, 0.01);
    b.meanDirection = Scaled16(r, 24, 0.01);
    b.SprTp = Scaled16(r, 26, 0.01);
    b.flags = bytes::U16(r, 28);
    m_BandEstimate[0] = b;
    m_BandEstimate[1] = b;
}

void CWaveDataEx::DecodeEnergySpectrum(const uint8_t* r, int size)
{
    using namespace bytes;
    const unsigned kind = U8(r, 10);
    const double scale = U32(r, 38) * 1e-4 / 65535;
    const int capacity = (kind == 0 || kind == 1) ? kMaxWaveFreq : kMaxWaveFreqAst;
    const int n = std::min(SeriesLength(U16(r, 12), size, 44, 2), capacity);
    for (int i = 0; i < n; ++i) {
        const float v = Scaled16(r, 42 + 2 * static_cast<size_t>(i), scale);
        if (kind == 0)
            m_Spectrum.pressureEnergy[i] = v;
        else if (kind == 1)
            m_Spectrum.velocityEnergy[i] = v;
        else
            m_Spectrum.astEnergy[i] = v;
    }
    if (kind == 0) {
        m_Spectrum.nFreq = n;
        m_Spectrum.validMask |= WAVE_SPEC_PRESSURE_VALID;
    } else if (kind == 1) {
        m_Spectrum.nFreq = n;
        m_Spectrum.validMask |= WAVE_SPEC_VELOCITY_VALID;
    } else {
        m_Spectrum.nFreqAst = n;
        m_Spectrum.validMask |= WAVE_SPEC_AST_VALID;
    }
}

void CWaveDataEx::DecodeFourierSpectrum(const uint8_t* r, int size)
{
    const int stride = SeriesLength(bytes::U16(r, 12), size, 32, 8);
    const int n = std::min(stride, kMaxWaveFreq);
    auto value = [&](int s, int i) {
        const int16_t v = bytes::I16(r, 30 + 2 * static_cast<size_t>(s * stride + i));
        return v == INT16_MIN ? WAVE_MISSING : static_cast<float>(v / 32767.0);
    };
    for (int i = 0; i < n; ++i) {
        m_Spectrum.C1[i] = value(0, i);
        m_Spectrum.C2[i] = value(1, i);
        m_Spectrum.C3[i] = value(2, i);
        m_Spectrum.C4[i] = value(3, i);
    }
}

void CWaveDataEx::DecodeDistanceSeries(const uint8_t* r, int size)
{
    const unsigned id = r[1];
    const unsigned d = bytes::U16(r, 10);
    const double o = bytes::U16(r, 22) * 0.01;
    // Bytes per sample: 0x65 two surface-track values, 0x66 five series, 0x67 two
    // surface-track values and a pressure.
    const int perSample = id == REC_DIST_SERIES_A ? 4 : (id == REC_DIST_SERIES_B ? 10 : 6);
    const int length = SeriesLength(d, size, 26, perSample);
    const int n = std::min(length, kMaxWaveSamples);
    const size_t base = 24;
    if (id == REC_DIST_SERIES_A || id == REC_DIST_SERIES_AB) {
        for (int k = 0; k < 2 * n; ++k)
            m_PreProcess[0].astSeries[k] = SeriesValue(r, base + 2 * static_cast<size_t>(k), o);
    }
    if (id == REC_DIST_SERIES_B) {
        // The fourth and fifth of the five series.
        const size_t from = base + 6 * static_cast<size_t>(length);
        for (int k = 0; k < 2 * n; ++k)
            m_PreProcess[1].astSeries[k] = SeriesValue(r, from + 2 * static_cast<size_t>(k), o);
    }
    if (id == REC_DIST_SERIES_AB) {
        const size_t from = base + 4 * static_cast<size_t>(length);
        for (int i = 0; i < n; ++i)
            m_PreProcess[0].pressure[i] = SeriesValue(r, from + 2 * static_cast<size_t>(i), o);
    }
    // The surface-track rows print two values per sample of the burst.
    m_BurstSize = n;
}
