// CWaveDataEx with the real wave library: a synthetic sea from linear wave theory, written as
// raw burst records, goes through the decoder and the library, and gives what the same
// quantised samples give when handed straight to the library's exported functions.
#include "processing/WaveDataEx.h"

#include "testsupport/ElfReader.h"
#include "processing/ProcessedRecords.h"
#include "processing/ProcParam.h"
#include "wavelib/testsupport/SyntheticBurst.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace testsupport;
namespace wt = swellkit::test;

// Drives the raw path of CWaveDataEx with the real library: a synthetic burst is turned into
// records by Record, decoded, processed and compared with what RunDirectly gets from the library's
// functions. Both paths must receive the same quantised samples and the same setup, which SetupFor
// supplies, because SameBytes compares results bit for bit. Other tests write a processed burst as
// records and read it back, or offer bursts that must not be processed. The tests that process
// give setup first, then parameters, then the records, header before samples. This first test
// checks that the program really depends on the shared library.
TEST(WaveLibraryLink, TestProgramLoadsTheSharedLibrary)
{
    // On Linux this path is the running program itself. The needed entries name the shared
    // libraries the loader must bring in, so a library linked in statically would give a count of
    // 0.
    const ElfDynamicInfo info = ReadElfDynamicInfo("/proc/self/exe");
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(1u, info.needed.count("libSwellkit64.so"));
}

// Translates the library's instrument configuration into the setup CWaveDataEx takes. RunDirectly
// hands the same configuration over unchanged, so a field lost here makes the two paths work from
// different instruments.
WaveSetup SetupFor(const WaveInstrumentConfig& c)
{
    WaveSetup s;
    s.m_InstrumentType = c.instrumentKind;
    s.m_SamplingRateCode = c.rateCode;
    s.m_SamplesPerBurst = c.samplesPerBurst;
    s.m_HeadFrequency = c.headFrequency;
    s.m_BeamAngle = c.beamAngle;
    s.m_NoiseAveragingCount = static_cast<int32_t>(c.noiseCount);
    s.m_WaveCoordinateSystem = c.coordSystem;
    s.m_WaveCellPositionCount = static_cast<uint16_t>(c.blankingCount);
    s.m_WaveModeWord = c.modeFlags;
    std::memcpy(s.m_HeadMatrix, c.headMatrix, sizeof s.m_HeadMatrix);
    return s;
}

// A grid has (end - start) / step + 1 frequencies: 0.47 / 0.01 + 1 = 48 and 0.97 / 0.01 + 1 = 98.
// Entries of the axes behind the count must be zero.
TEST(WaveProcessing, FrequencyCountsAndAxes)
{
    auto w = std::make_unique<CWaveDataEx>();
    WaveSetup s;
    s.m_InstrumentType = 3;
    s.m_SamplingRateCode = 1;
    s.m_HeadFrequency = 1e6;
    w->SetSetup(s);

    // The default wave settings: 0.02 .. 0.49 Hz and 0.02 .. 0.99 Hz in steps of 0.01 Hz.
    WaveProcPar par{};
    CWaveProcParam().GetProcPar(par);
    w->SetProcessingParameters(par);
    EXPECT_EQ(48, w->m_FreqCount);
    EXPECT_EQ(98, w->m_AstFreqCount);
    EXPECT_FLOAT_EQ(0.02f, w->m_FreqAxis[0]);
    EXPECT_NEAR(0.49, w->m_FreqAxis[47], 1e-6);
    EXPECT_EQ(0.0f, w->m_FreqAxis[48]);
    EXPECT_NEAR(0.99, w->m_AstFreqAxis[97], 1e-6);
    EXPECT_EQ(0.0f, w->m_AstFreqAxis[98]);
    // The library's clamped values come back: method 4 with all four beams stays.
    EXPECT_EQ(WAVE_METHOD_MLM_AST, +w->m_ProcPar.method);

    // A step the library replaces (0 becomes 0.01 Hz) is counted after the replacement.
    par.freqStep = 0.0f;
    w->SetProcessingParameters(par);
    EXPECT_FLOAT_EQ(0.01f, +w->m_ProcPar.freqStep);
    EXPECT_EQ(48, w->m_FreqCount);

    // 199.7 steps round to 200 (201 frequencies), one more than the spectra hold.
    par.freqStep = 0.001f;
    par.endFreq = 0.2197f;
    w->SetProcessingParameters(par);
    EXPECT_EQ(kMaxWaveFreq, w->m_FreqCount);
    EXPECT_EQ(kMaxWaveFreqAst, w->m_AstFreqCount);
}

// The records of a synthetic burst: its header and one 0x30 sample per sample, every value
// quantised to the record's millimetres; and the samples as the library gets them from those
// words.
struct RecordedBurst {
    // The header record is at index 0 and the samples follow in order; tests that replay part of a
    // burst rely on this.
    std::vector<Bytes> records;
    // Used, with samples, only for the direct calls; the members Record does not set stay zero.
    WaveHeader header{};
    std::vector<WaveSample> samples;
};

// Rounds to the nearest millimetre. The result is unsigned, so it suits values from 0 to 65.535 m;
// signed velocities are converted separately.
uint16_t Millimetres(double v) { return static_cast<uint16_t>(std::lround(v * 1000.0)); }

// Produces both forms of a burst from the same rounded words, so that quantisation cannot cause a
// difference between the two paths. astSlot says what the shared fourth slot holds: a second
// surface-track distance, which is unsigned, or a fourth velocity, which is signed.
RecordedBurst Record(const wt::SyntheticBurst& b, bool astSlot)
{
    RecordedBurst out;
    WaveHeaderFields h;
    h.samples = b.header.samples;
    h.cellDistance = static_cast<uint16_t>(b.header.cellDistanceCount);
    h.cellSize = static_cast<uint16_t>(b.header.cellSizeCount);
    out.records.push_back(BuildWaveHeaderRecord(h));
    out.header.samples = b.header.samples;
    out.header.cellDistanceCount = b.header.cellDistanceCount;
    out.header.cellSizeCount = b.header.cellSizeCount;

    for (const WaveSample& s : b.samples) {
        WaveSampleFields f;
        f.pressure = Millimetres(s.pressure);
        f.ast1 = Millimetres(s.astDistance1);
        f.velocity[0] = static_cast<int16_t>(std::lround(s.velocity1 * 1000.0));
        f.velocity[1] = static_cast<int16_t>(std::lround(s.velocity2 * 1000.0));
        f.velocity[2] = static_cast<int16_t>(std::lround(s.velocity3 * 1000.0));
        // A negative velocity is stored as its 16-bit pattern: -0.25 becomes -250 and is kept as
        // 65286. The cast to int16_t further down turns it back into -250.
        f.velocity4OrAst2 = astSlot ? Millimetres(s.velocity4OrAst2)
                                    : static_cast<uint16_t>(std::lround(s.velocity4OrAst2 * 1000.0));
        // The record keeps one byte, while the direct sample below takes the amplitude as it is.
        // The two paths agree only for whole amplitudes from 0 to 255.
        for (int a = 0; a < 3; ++a)
            f.amplitude[a] = static_cast<uint8_t>(s.amplitude[a]);
        out.records.push_back(BuildWaveSampleRecord(f));

        WaveSample q{};
        q.valid = 1;
        // Multiplied in double and then narrowed to float. Doing it in float could change the last
        // bit, which is enough to fail a byte comparison.
        q.pressure = static_cast<float>(f.pressure * 0.001);
        q.astDistance1 = static_cast<float>(f.ast1 * 0.001);
        q.velocity1 = static_cast<float>(f.velocity[0] * 0.001);
        q.velocity2 = static_cast<float>(f.velocity[1] * 0.001);
        q.velocity3 = static_cast<float>(f.velocity[2] * 0.001);
        q.velocity4OrAst2 = static_cast<float>(astSlot ? f.velocity4OrAst2 * 0.001
                                                       : static_cast<int16_t>(f.velocity4OrAst2) * 0.001);
        for (int a = 0; a < 3; ++a)
            q.amplitude[a] = s.amplitude[a];
        out.samples.push_back(q);
    }
    return out;
}

// What the library gives for the quantised burst, called directly in the client's order.
struct LibraryResults {
    // The structs start zeroed, so bytes the library does not write are still defined when they
    // are compared. They are aligned to 8 bytes because they are passed to the library by address.
    alignas(8) WaveProcPar par{};
    alignas(8) WavePreProcessData pre{};
    alignas(8) WavePar wavePar{};
    alignas(8) MeanBurstCurrent current{};
    alignas(8) WaveSpectrum spectrum{};
    alignas(8) WaveDirSpectrum dir{};
    alignas(8) WaveBandEstimate bands[2]{};
    alignas(8) ScaledEnergySpectra scaled{};
    bool processed = false;
};

// The library functions take no handle, so what one call sets is kept inside the library for the
// next. The order therefore matters: configuration, parameters, header, samples, preprocessing,
// processing, and only then the results. A run also replaces the state left by an earlier one.
std::unique_ptr<LibraryResults> RunDirectly(const wt::SyntheticBurst& b, const RecordedBurst& rec)
{
    auto r = std::make_unique<LibraryResults>();
    alignas(8) WaveInstrumentConfig config = b.config;
    QLSetInstrumentConfig(&config);
    r->par = b.par;
    // Works on a copy in the results, because the library writes its adjusted parameters back and
    // the test compares them.
    QLSetProcPar(&r->par);
    alignas(8) WaveHeader header = rec.header;
    QLSetWaveHeader(&header);
    for (const WaveSample& given : rec.samples) {
        alignas(8) WaveSample s = given;
        QLSetWaveSample(&s);
    }
    // These limits are input to the preprocessing and remain in the struct, so the comparison
    // holds only while CWaveDataEx uses the same two numbers.
    r->pre.limitBelow = 1.25f;
    r->pre.limitAbove = 2.0f;
    QLPreProcess(static_cast<int>(rec.samples.size()), &r->pre);
    r->processed = QLProcess() != 0;
    QLGetWavePar(&r->wavePar);
    // Set before the call, as input; the rest of the struct is filled by the library.
    r->current.mode = 1;
    QLGetMeanBurstCurrent(&r->current);
    QLGetWaveSpectrum(&r->spectrum);
    QLGetFullWaveDirSpectrum(&r->dir);
    // The swell band up to 0.1 Hz and the wind sea above it.
    r->bands[0].bandLow = r->par.startFreq;
    r->bands[0].bandHigh = 0.1f;
    r->bands[1].bandLow = 0.1f;
    r->bands[1].bandHigh = r->par.endFreq;
    for (WaveBandEstimate& band : r->bands) {
        // The alignment of the array covers its first element only; the second starts wherever the
        // struct's size puts it. The copy gives both the same alignment for the call.
        alignas(8) WaveBandEstimate aligned = band;
        QLGetBandEst(&aligned);
        band = aligned;
    }
    QLGetScaledEnergySpecAllType(&r->scaled);
    return r;
}

// Stricter than comparing floats: 0.0 and -0.0 differ, and padding bytes count. A NaN with the
// same bits compares equal, which a float comparison would deny.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Runs two settings that use the fourth slot differently: the first has beam mask 7, three beams,
// with a velocity in the slot; the second has mask 15, four beams, with a second surface-track
// distance there.
TEST(WaveProcessing, SyntheticSeaThroughRecordsEqualsTheLibraryCalledDirectly)
{
    const struct {
        int method, spectrumType, coordSys, beamMask;
    } cases[] = {
        {WAVE_METHOD_PUV, WAVE_SPECTRUM_PRESSURE, COORD_ENU, 7},
        {WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, COORD_BEAM, 15},
    };
    const auto sea = wt::JonswapSea(2.0, 10.0, 3.3, 30.0, wt::SpreadOffsets(4, 8), 2.0 / 2048);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        wt::BurstSpec spec;
        spec.method = c.method;
        spec.spectrumType = c.spectrumType;
        spec.coordSys = c.coordSys;
        spec.beamMask = c.beamMask;
        spec.waves = sea;
        const wt::SyntheticBurst burst = wt::MakeBurst(spec);
        const bool astSlot = c.method == WAVE_METHOD_MLM_AST;
        const RecordedBurst rec = Record(burst, astSlot);

        auto w = std::make_unique<CWaveDataEx>();
        w->SetSetup(SetupFor(burst.config));
        w->SetProcessingParameters(burst.par);
        for (const Bytes& r : rec.records)
            ASSERT_TRUE(w->Decode(nullptr, r));
        // Processing an incomplete burst does nothing, so stopping here points to the records
        // rather than to the results.
        ASSERT_TRUE(w->IsBurstComplete());
        w->ProcessBurst(TRUE);
        ASSERT_TRUE(w->IsBurstProcessed());
        EXPECT_EQ(2048, w->m_SamplesPassed);

        // Called after ProcessBurst, whose results are already stored in the object; this run then
        // starts the library again from the configuration.
        const auto direct = RunDirectly(burst, rec);
        ASSERT_TRUE(direct->processed);
        EXPECT_TRUE(SameBytes(direct->par, w->m_ProcPar));
        EXPECT_TRUE(SameBytes(direct->pre, w->m_PreProcess[0]));
        EXPECT_TRUE(SameBytes(direct->wavePar, w->m_WavePar));
        EXPECT_TRUE(SameBytes(direct->current, w->m_MeanCurrent));
        EXPECT_TRUE(SameBytes(direct->spectrum, w->m_Spectrum));
        EXPECT_TRUE(SameBytes(direct->dir, w->m_DirSpectrum));
        EXPECT_TRUE(SameBytes(direct->bands[0], w->m_BandEstimate[0]));
        EXPECT_TRUE(SameBytes(direct->bands[1], w->m_BandEstimate[1]));
        EXPECT_TRUE(SameBytes(direct->scaled, w->m_ScaledSpectra));

        // The sea given: Hm0 2 m, peak period 10 s.
        EXPECT_EQ(0, +w->m_WavePar.errorFlags);
        EXPECT_NEAR(2.0, +w->m_WavePar.Hm0, 0.03 * 2.0);
        EXPECT_NEAR(10.0, +w->m_WavePar.Tp, 0.02 * 10.0);
        EXPECT_NEAR(30.0, +w->m_WavePar.Mdir, 3.0);
        // Nearly all the energy of the sea lies above 0.1 Hz.
        EXPECT_LT(+w->m_BandEstimate[0].Hm0, +w->m_BandEstimate[1].Hm0);
    }
}

TEST(WaveProcessing, ProcessedRecordsReadBackWhatTheRunWrote)
{
    // A processed burst written as the processing run writes it and decoded again: every value
    // comes back to within its field's resolution.
    wt::BurstSpec spec;
    spec.method = WAVE_METHOD_MLM_AST;
    spec.spectrumType = WAVE_SPECTRUM_AST;
    spec.coordSys = COORD_BEAM;
    spec.beamMask = 15;
    spec.waves = wt::JonswapSea(2.0, 10.0, 3.3, 30.0, wt::SpreadOffsets(4, 8), 2.0 / 2048);
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);
    const RecordedBurst rec = Record(burst, true);
    auto w = std::make_unique<CWaveDataEx>();
    w->SetSetup(SetupFor(burst.config));
    w->SetProcessingParameters(burst.par);
    for (const Bytes& r : rec.records)
        ASSERT_TRUE(w->Decode(nullptr, r));
    w->ProcessBurst(FALSE);
    ASSERT_TRUE(w->IsBurstProcessed());
    // The three kinds of energy spectrum must be present, since all are written below and the mask
    // rebuilt from the records is expected to be 0x7.
    ASSERT_EQ(0x7, w->m_Spectrum.validMask & 0x7);

    BcdClock clock{};
    SystemTimeToBcdClock(clock, MakeTime(2024, 6, 1, 10, 20, 30));
    const skb::StoredBands bands{20, 500, 10, 20, 1000};
    const uint8_t method = WAVE_METHOD_MLM_AST;
    // The parameter record goes first because decoding it clears the mask that the energy records
    // then build up. Of the two band records the one decoded last remains.
    std::vector<Bytes> written = {
        skb::WaveParametersRecord(clock, method, w->m_WavePar, w->m_MeanCurrent),
        skb::BandEstimateRecord(clock, method, w->m_BandEstimate[0]),
        skb::BandEstimateRecord(clock, method, w->m_BandEstimate[1]),
    };
    for (int kind : {0, 1, 3})
        written.push_back(skb::EnergySpectrumRecord(clock, kind, w->m_Spectrum, w->m_ScaledSpectra, bands));
    written.push_back(skb::DistanceSeriesRecord(clock, w->m_PreProcess[0], 0.0f, w->m_BurstSize));
    written.push_back(skb::FourierSpectrumRecord(clock, method, w->m_Spectrum, bands));

    // A fresh object without setup or processing parameters, so what is found in it comes from the
    // records alone.
    auto r = std::make_unique<CWaveDataEx>();
    for (const Bytes& b : written)
        ASSERT_TRUE(r->Decode(nullptr, b)) << int(b[1]);
    EXPECT_TRUE(r->IsBurstProcessed());
    EXPECT_EQ(2024, r->m_TimeOverride.wYear);
    EXPECT_EQ(30, r->m_TimeOverride.wSecond);
    EXPECT_EQ(method, r->m_ProcPar.method);

    const WavePar& a = w->m_WavePar;
    const WavePar& b = r->m_WavePar;
    // Pairs a written value with the one read back and the size of one step of its stored word:
    // 0.001 for lengths, 0.01 for periods and angles, 1/65535 for the fraction UI.
    const struct {
        float written, read, resolution;
    } values[] = {
        {a.Hm0, b.Hm0, 0.001f},   {a.H3, b.H3, 0.001f},     {a.H10, b.H10, 0.001f}, {a.Hmax, b.Hmax, 0.001f},
        {a.Hmean, b.Hmean, 0.001f}, {a.Tm02, b.Tm02, 0.01f}, {a.Tp, b.Tp, 0.01f},     {a.Tz, b.Tz, 0.01f},
        {a.T3, b.T3, 0.01f},      {a.T10, b.T10, 0.01f},    {a.Tmax, b.Tmax, 0.01f}, {a.DirTp, b.DirTp, 0.01f},
        {a.SprTp, b.SprTp, 0.01f}, {a.Mdir, b.Mdir, 0.01f}, {a.UI, b.UI, 1.0f / 65535},
        {a.meanPressure, b.meanPressure, 0.001f}, {a.meanAstDistance, b.meanAstDistance, 0.001f},
        {a.dirCutoffFrequency, b.dirCutoffFrequency, 0.001f},
        {w->m_MeanCurrent.value1, r->m_MeanCurrent.value1, 0.001f},
        {w->m_MeanCurrent.value2, r->m_MeanCurrent.value2, 0.01f},
    };
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        // Allows one whole step, which covers truncation as well as rounding; the small additions
        // cover float error. For Hm0 this is 0.001 * 1.001 + 0.000001, or 0.001002.
        EXPECT_NEAR(values[i].written, values[i].read, values[i].resolution * 1.001 + 1e-6);
    }
    EXPECT_EQ(+a.errorFlags, +b.errorFlags);
    EXPECT_EQ(+a.noDetects, +b.noDetects);
    EXPECT_EQ(+a.zeroCrossings, +b.zeroCrossings);
    EXPECT_EQ(+a.spectrumType, +b.spectrumType);

    // Both band records decode into both estimates: the second one stays.
    EXPECT_NEAR(w->m_BandEstimate[1].Hm0, r->m_BandEstimate[0].Hm0, 0.001 * 1.001);
    EXPECT_NEAR(w->m_BandEstimate[1].bandLow, r->m_BandEstimate[1].bandLow, 0.001 * 1.001);

    const WaveSpectrum& sa = w->m_Spectrum;
    const WaveSpectrum& sb = r->m_Spectrum;
    EXPECT_EQ(0x7, +sb.validMask);
    // The loops below index both spectra by one count, so a difference has to stop the test here.
    ASSERT_EQ(+sa.nFreq, +sb.nFreq);
    ASSERT_EQ(+sa.nFreqAst, +sb.nFreqAst);
    // The energies of a record share one scale, so the error of a small value is set by that scale
    // and not by its own size. The tolerance is therefore a fraction of the largest energy.
    float peak = 0.0f;
    for (int i = 0; i < sa.nFreq; ++i)
        peak = std::max(peak, +sa.pressureEnergy[i]);
    for (int i = 0; i < sa.nFreq; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sa.pressureEnergy[i], sb.pressureEnergy[i], 2e-4 * peak);
        if (sa.C1[i] != WAVE_MISSING) {
            EXPECT_NEAR(sa.C1[i], sb.C1[i], 1.001 / 32767);
            EXPECT_NEAR(sa.C4[i], sb.C4[i], 1.001 / 32767);
        } else {
            // -9 lies outside the range of a coefficient word, so a missing coefficient travels as
            // a marker and must come back exactly.
            EXPECT_EQ(WAVE_MISSING, +sb.C1[i]);
        }
    }

    ASSERT_EQ(2048, r->m_BurstSize);
    // There are two distances per sample, hence 4096 values. The odd step visits even and odd
    // places alike without comparing every value.
    for (int k = 0; k < 4096; k += 7)
        EXPECT_NEAR(w->m_PreProcess[0].astSeries[k], r->m_PreProcess[0].astSeries[k], 0.001 * 1.001 + 1e-5);
    for (int k = 0; k < 2048; k += 5)
        EXPECT_NEAR(w->m_PreProcess[0].pressure[k], r->m_PreProcess[0].pressure[k], 0.001 * 1.001 + 1e-5);
}

// ProcessBurst must do nothing unless the burst is both complete and valid, and must then keep the
// results of the burst before. The first, good burst supplies those results.
TEST(WaveProcessing, IncompleteOrInvalidBurstLeavesTheResults)
{
    wt::BurstSpec spec;
    spec.waves = {{0.125, 0.75, 200.0, 0.3}};
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);
    const RecordedBurst rec = Record(burst, false);
    auto w = std::make_unique<CWaveDataEx>();
    w->SetSetup(SetupFor(burst.config));
    w->SetProcessingParameters(burst.par);
    for (const Bytes& r : rec.records)
        ASSERT_TRUE(w->Decode(nullptr, r));
    w->ProcessBurst(FALSE);
    ASSERT_TRUE(w->IsBurstProcessed());
    const WavePar before = w->m_WavePar;

    // The next burst stops one sample short.
    ASSERT_TRUE(w->Decode(nullptr, rec.records[0]));
    // The condition i + 1 < size leaves out the last sample record.
    for (size_t i = 1; i + 1 < rec.records.size(); ++i)
        ASSERT_TRUE(w->Decode(nullptr, rec.records[i]));
    ASSERT_FALSE(w->IsBurstComplete());
    // A value no run can produce: a run stores the number of samples it passed, so -1 still
    // standing afterwards proves that the library was not called.
    w->m_SamplesPassed = -1;
    w->ProcessBurst(FALSE);
    EXPECT_EQ(-1, w->m_SamplesPassed);
    EXPECT_TRUE(w->IsBurstProcessed());
    EXPECT_TRUE(SameBytes(before, w->m_WavePar));

    // Complete but not valid.
    w->m_Complete = 1;
    w->m_Valid = 0;
    w->ProcessBurst(FALSE);
    EXPECT_EQ(-1, w->m_SamplesPassed);
}

TEST(WaveProcessing, DegenerateBurstsAreRejectedByTheLibrary)
{
    // A header announcing no samples completes with its first sample; the library gets an
    // empty burst and does not accept it. Nor does it accept a burst of one sample.
    wt::BurstSpec spec;
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);
    for (uint16_t announced : {uint16_t{0}, uint16_t{1}}) {
        SCOPED_TRACE(announced);
        auto w = std::make_unique<CWaveDataEx>();
        w->SetSetup(SetupFor(burst.config));
        w->SetProcessingParameters(burst.par);
        WaveHeaderFields h;
        h.samples = announced;
        ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h)));
        WaveSampleFields s;
        s.pressure = 8000;
        ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleRecord(s)));
        ASSERT_TRUE(w->IsBurstComplete());
        w->ProcessBurst(TRUE);
        // The number passed follows the header, not the records received: with 0 announced, the
        // one decoded sample is not handed over. Unlike an incomplete burst, this one does reach
        // the library, and the refusal shows in the flag below.
        EXPECT_EQ(announced, w->m_SamplesPassed);
        EXPECT_FALSE(w->IsBurstProcessed());
    }
}

// Covers the way from stored spectra to directional spectra without any raw samples: one energy
// record and one Fourier record supply the input, and ComputeDirectionalSpectra does the rest.
TEST(WaveProcessing, DirectionalSpectraOfDecodedSpectra)
{
    // A processed burst's spectra as records, decoded and handed back to the library.
    wt::BurstSpec spec;
    spec.waves = {{0.125, 0.75, 200.0, 0.3}};
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);
    auto w = std::make_unique<CWaveDataEx>();
    w->SetSetup(SetupFor(burst.config));
    w->SetProcessingParameters(burst.par);
    const SYSTEMTIME t = MakeTime(2024, 1, 1);
    std::vector<uint16_t> energy(49, 0);
    // Index 10 on a grid from 0.02 Hz in steps of 0.01 Hz is 0.02 + 10 * 0.01 = 0.12 Hz. With
    // scale 10000 the word decodes to just under 1.
    energy[10] = 65534; // 0.12 Hz
    std::vector<int16_t> a1(49, 0), b1(49, 0), a2(49, 0), b2(49, 0);
    // A narrow sea toward the north-east (a1 = cos, b1 = sin of 45 degrees).
    a1[10] = b1[10] = 11585;
    ASSERT_TRUE(w->Decode(nullptr, BuildEnergySpectrumRecord(t, 0, 10000, energy)));
    ASSERT_TRUE(w->Decode(nullptr, BuildFourierRecord(t, 1, a1, b1, a2, b2)));
    // Cleared so that the rows checked below can only come from the call that follows.
    std::memset(&w->m_DirSpectrum, 0, sizeof w->m_DirSpectrum);
    w->ComputeDirectionalSpectra(0);
    // Rows without directional moments are the uniform distribution; the row with them has
    // its peak, and the library gives back its mean direction.
    float peak = 0.0f;
    for (int d = 0; d < kWaveDirections; ++d) {
        // Row 9 has zero coefficients, so its unit total is spread evenly over 90 directions,
        // about 0.0111 in each.
        EXPECT_NEAR(1.0 / 90, +w->m_DirSpectrum.values[9][d], 1e-6);
        peak = std::max(peak, +w->m_DirSpectrum.values[10][d]);
    }
    // Twice the uniform level, about 0.0222: the row with coefficients must have a clear peak,
    // whatever its exact shape.
    EXPECT_GT(peak, 2.0f / 90);
    // The records carry no direction, so a value other than zero was written by the library.
    EXPECT_NE(0.0f, +w->m_Spectrum.direction[10]);
}

} // namespace
