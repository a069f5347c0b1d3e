// Whole processing runs on synthetic raw files: the record sequence of the processed file, the
// records themselves, the stored settings, the span and burst rules and the progress.
#include "workspace/PelmiraGUIDoc.h"

#include "workspace/tests/RunFiles.h"

#include "platform/ByteAccess.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

using namespace testsupport;
using Seq = std::vector<std::pair<int, int>>;

SYSTEMTIME At(int minutes, int seconds = 0) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60 + seconds); }

// The three configuration records that open every processed file.
const Seq kHeader = {{0x05, 48}, {0x04, 224}, {0x00, 512}};

Seq Concat(std::initializer_list<Seq> parts)
{
    Seq all;
    for (const Seq& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Seq Repeat(const Seq& s, int n)
{
    Seq all;
    for (int i = 0; i < n; ++i)
        all.insert(all.end(), s.begin(), s.end());
    return all;
}

// Progress starts with one step, rises strictly and ends at 100.
void ExpectProgressShape(const std::vector<int>& v)
{
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(0, v.front());
    EXPECT_EQ(100, v.back());
    for (size_t i = 2; i + 1 < v.size(); ++i)
        EXPECT_GT(v[i], v[i - 1]) << "at " << i;
    if (v.size() > 2) {
        EXPECT_GT(v[1], 0);
    }
}

// ---- Current profiler ----------------------------------------------------------------------

TEST(ProcessingRun, CurrentProfilerCopiesEachInSpanProfileWithItsQualityRecord)
{
    // 3 beams x 4 cells: a 0x21 of 30 + 36 + 2 bytes, a 0x6A of 4 x 29 + 16 bytes.
    const ConfigSetup setup = ProfilerSetup(Kind::Profiler, 3, 4);
    DataFileBuilder b(setup);
    const Bytes early = Profile(0x21, At(-1), 3, 4);
    const Bytes p0 = Profile(0x21, At(0), 3, 4, 150);
    const Bytes p1 = Profile(0x21, At(1), 3, 4, -150);
    const Bytes p2 = Profile(0x21, At(2), 3, 4, 7);
    const Bytes late = Profile(0x21, At(3), 3, 4);
    Bytes bad = Profile(0x21, At(1, 30), 3, 4);
    bad[bad.size() - 1] ^= 1;
    b.Add(early).Add(p0).Add(BuildRecordOfSize(REC_SENSOR, 32)).Add(p1).Add(bad).Add(p2).Add(late);

    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(2), notices, progress);
    ASSERT_EQ(3, doc->m_rawFileInfo.m_Config.m_Beams);
    ASSERT_EQ(4, doc->m_rawFileInfo.m_Config.m_Cells);
    ASSERT_TRUE(doc->ProcessDataFile());

    EXPECT_TRUE(notices.texts.empty());
    EXPECT_TRUE(doc->m_bProcessedFile);
    EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    const Seq expected = Concat({kHeader, Repeat({{0x21, 68}, {0x6A, 132}}, 3)});
    EXPECT_EQ(expected, WalkRecords(out));
    EXPECT_EQ(expected, ScanRecords(out));

    // The profiles are copied unchanged; each 0x6A carries its profile's clock, 3 beams, 4 cells
    // and the profile's velocities in plane 1.
    const Bytes* profiles[] = {&p0, &p1, &p2};
    const int16_t velocities[] = {150, -150, 7};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto raw = NthRecord(out, 3 + 2 * k);
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), profiles[k]->begin(), profiles[k]->end()));
        const auto qc = NthRecord(out, 4 + 2 * k);
        EXPECT_TRUE(std::equal(qc.begin() + 4, qc.begin() + 10, raw.begin() + 4));
        EXPECT_EQ(0, bytes::U16(qc.data(), 10));
        EXPECT_EQ(3, qc[12]);
        EXPECT_EQ(4, qc[13]);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(velocities[k], bytes::I16(qc.data(), 14 + 2 * i));
    }

    EXPECT_EQ(CSystemTime(At(0)), doc->m_firstAcceptedTime);
    EXPECT_EQ(CSystemTime(At(2)), doc->m_lastAcceptedTime);
    ExpectProgressShape(progress.values);
}

// A run replaces whatever stands at the processed file's path with the same bytes as a run into a
// fresh folder; a named pipe there neither blocks the run nor survives it.
TEST(ProcessingRun, ReplacesWhatStandsAtTheProcessedPath)
{
    const ConfigSetup setup = ProfilerSetup(Kind::Profiler, 3, 4);
    DataFileBuilder b(setup);
    for (int m = 0; m < 3; ++m)
        b.Add(Profile(0x21, At(m), 3, 4, static_cast<int16_t>(10 * m)));

    auto run = [&](const std::function<void(const std::filesystem::path&)>& before) {
        TempFolder folder;
        RecordingNotices notices;
        RecordingProgress progress;
        auto doc = DocumentFor(b.Data(), folder, At(0), At(2), notices, progress);
        before(folder / "deploy.skb");
        EXPECT_TRUE(doc->ProcessDataFile());
        EXPECT_TRUE(notices.texts.empty());
        EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
        return ReadFileBytes(folder / "deploy.skb");
    };
    const Bytes fresh = run([](const std::filesystem::path&) {});
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh, run([](const std::filesystem::path& p) {
                  std::ofstream(p, std::ios::binary) << std::string(100000, 'x');
              }));
    EXPECT_EQ(fresh, run([](const std::filesystem::path& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }));
}

TEST(ProcessingRun, HeaderReadsBackWithTheStoredSettings)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    b.Add(Profile(0x21, At(0), 3, 4));
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(1));
    CWaveProcParam& w = doc->m_waveProcParam;
    w.m_Method = WAVE_METHOD_PUV;
    w.m_StartFreq = 0.03;
    w.m_EndFreq = 0.45;
    w.m_AstStartFreq = 0.05;
    w.m_AstEndFreq = 0.75;
    w.m_FreqStep = 0.02;
    w.m_DirectionOffset = -12.5;
    w.m_PressureOffset = 1.5;
    w.m_SpectrumType = WAVE_SPECTRUM_VELOCITY;
    w.m_AutoSmoothing = 32;
    w.m_BeamMask = 7;
    CProfProcParam& p = doc->m_profProcParam;
    p.m_EchoSpikeThreshold = 30.0;
    p.m_LowSnrThreshold = 4.5;
    p.m_VelocityVariation = 2.5;
    p.m_SidelobeFactor1 = 0.85;
    p.m_SidelobeFactor2 = 0.75;
    p.m_SurfaceBottom = 1;
    p.m_RemoveTilt = false;
    p.m_BeamSelection = true;
    p.m_BeamMask = 6;
    p.m_EchoSpikeRejection = false;
    p.m_CorrelationCheck = true;
    p.m_CorrelationThreshold = 65;
    ASSERT_TRUE(doc->ProcessDataFile());

    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    CFileInfo info;
    ASSERT_TRUE(info.ReadHeader(out.data(), out.size()));
    CWaveProcParam back;
    back.InitFromConfig(info.m_Conf);
    EXPECT_EQ(WAVE_METHOD_PUV, back.m_Method);
    EXPECT_NEAR(0.03, back.m_StartFreq, 1e-9);
    EXPECT_NEAR(0.45, back.m_EndFreq, 1e-9);
    EXPECT_NEAR(0.05, back.m_AstStartFreq, 1e-9);
    EXPECT_NEAR(0.75, back.m_AstEndFreq, 1e-9);
    EXPECT_NEAR(0.02, back.m_FreqStep, 1e-9);
    EXPECT_NEAR(-12.5, back.m_DirectionOffset, 1e-9);
    EXPECT_NEAR(1.5, back.m_PressureOffset, 1e-9);
    EXPECT_EQ(WAVE_SPECTRUM_VELOCITY, back.m_SpectrumType);
    EXPECT_EQ(32, back.m_AutoSmoothing);
    EXPECT_EQ(32, back.m_CrossSmoothing);
    EXPECT_EQ(7, back.m_BeamMask);

    CQlConf& c = info.m_Conf;
    EXPECT_NEAR(30.0, c.GetEchoSpikeThreshold(), 1e-9);
    EXPECT_NEAR(4.5, c.GetLowSnrThreshold(), 1e-9);
    EXPECT_NEAR(2.5, c.GetVelocityVariationStd(), 1e-9);
    EXPECT_NEAR(0.85, c.GetSidelobeFraction(), 1e-9);
    EXPECT_TRUE(c.IsSidelobeFromBottom());
    EXPECT_FALSE(c.IsRemoveTiltEnabled());
    EXPECT_TRUE(c.IsBeamRejectionEnabled());
    EXPECT_TRUE(c.IsSidelobeRejectionEnabled());
    EXPECT_TRUE(c.IsLowSnrRejectionEnabled());
    EXPECT_FALSE(c.IsEchoSpikeRejectionEnabled());
    EXPECT_TRUE(c.IsVelocityVariationRejectionEnabled());
    EXPECT_EQ(6, c.GetQcBeamMask());
    EXPECT_TRUE(c.IsCorrelationThresholdEnabled());
    EXPECT_EQ(65, c.GetCorrelationThreshold());
    // The copies the document keeps are the records as written.
    EXPECT_TRUE(std::equal(doc->m_userConfig.begin(), doc->m_userConfig.end(), out.begin() + 272));
}

// ---- Wave and current profiler with surface track -----------------------------------------

ConfigSetup WaveProfilerSetup()
{
    ConfigSetup s = ProfilerSetup(Kind::WaveProfiler, 3, 5);
    s.optionWord = OPTION_CODE_AST;
    return s;
}

// The 0x60, 0x61, 0x61, three 0x62, 0x67 and 0x63 of a processed burst of 2048 samples with the
// default bands: 48 frequencies (0.02 .. 0.49 Hz), 98 in the surface-track band (0.02 .. 0.99 Hz).
const Seq kBurst = {{0x60, 80},  {0x61, 48},    {0x61, 48}, {0x62, 2 * 48 + 44}, {0x62, 2 * 48 + 44},
                    {0x62, 2 * 98 + 44}, {0x67, 6 * 2048 + 26}, {0x63, 8 * 48 + 32}};
// 0x20 of 3 beams x 5 cells: 118 + 45 + 1 + 2 bytes; its 0x6A: 5 x 29 + 16 + 1.
const Seq kProfile20 = {{0x20, 166}, {0x6A, 162}};

// The document of a header-only file, prepared, to make bursts for its configuration.
struct Preparer {
    explicit Preparer(const ConfigSetup& setup)
    {
        const Bytes head = DataFileBuilder(setup).Data();
        doc = DocumentFor(head, folder, At(0), At(1));
        doc->PrepareProcessing();
    }
    void AddBurst(DataFileBuilder& b, const SYSTEMTIME& t, int given = 2048, const BurstSea& sea = {}) const
    {
        for (const Bytes& r : WaveBurst(*doc, t, 2048, given, sea))
            b.Add(r);
    }
    TempFolder folder;
    std::unique_ptr<CPelmiraGUIDoc> doc;
};

TEST(ProcessingRun, WaveProfilerWritesEachProcessedBurstWhereTheNextHeaderIsMet)
{
    const Preparer prep(WaveProfilerSetup());
    ASSERT_EQ(1, prep.doc->m_rawFileInfo.m_Config.m_AstOption);
    ASSERT_EQ(WAVE_METHOD_MLM_AST, +prep.doc->m_waveDataEx.m_ProcPar.method);

    DataFileBuilder b(WaveProfilerSetup());
    prep.AddBurst(b, At(-5)); // its header lies before the span: its samples are dropped
    b.Add(Profile(0x20, At(0), 3, 5));
    prep.AddBurst(b, At(1));
    b.Add(Profile(0x20, At(40), 3, 5));
    prep.AddBurst(b, At(60)); // the last burst, processed at the end of the scan

    TempFolder folder;
    RecordingProgress progress;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(120), SilentNotices(), progress);
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    const Seq expected = Concat({kHeader, kProfile20, kProfile20, kBurst, kBurst});
    EXPECT_EQ(expected, WalkRecords(out));
    EXPECT_EQ(expected, ScanRecords(out));

    // Burst records carry the header's clock, the stored method, and the kinds 0, 1, 3 in order.
    const auto bcd = EncodeBcdClock(At(1));
    const uint8_t kinds[] = {0, 1, 3};
    for (size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const auto r = NthRecord(out, 7 + k);
        EXPECT_TRUE(std::equal(bcd.begin(), bcd.end(), r.begin() + 4));
        if (k < 3) {
            EXPECT_EQ(WAVE_METHOD_MLM_AST, r[11]);
        } else if (k < 6) {
            EXPECT_EQ(kinds[k - 3], r[10]);
        }
    }
    const auto second = NthRecord(out, 15);
    const auto bcd2 = EncodeBcdClock(At(60));
    EXPECT_TRUE(std::equal(bcd2.begin(), bcd2.end(), second.begin() + 4));
    ExpectProgressShape(progress.values);
}

// Worker threads quality-control and format the current records while the run walks the file:
// whatever their number, the processed file is byte for byte the one the run's own thread makes
// alone, over several batches of records with bursts (one incomplete) between them, records
// too short for the settings and records past the span.
TEST(ProcessingRun, WorkerThreadsWriteTheSameFileAsTheRunAlone)
{
    const Preparer prep(WaveProfilerSetup());
    DataFileBuilder b(WaveProfilerSetup());
    for (int k = 0; k < 5000; ++k) {
        if (k == 60 || k == 1500 || k == 4096)
            prep.AddBurst(b, At(0, k));
        if (k == 2100)
            prep.AddBurst(b, At(0, k), 700);
        b.Add(Profile(k % 777 == 5 ? 0x21 : 0x20, At(0, k), 3, k % 613 == 7 ? 2 : 5));
    }
    const Bytes raw = b.Data();

    Bytes alone;
    for (const int workers : {-1, 1, 2, 3, 8}) {
        SCOPED_TRACE(workers);
        TempFolder folder;
        RecordingProgress progress;
        auto doc = DocumentFor(raw, folder, At(0), At(80), SilentNotices(), progress);
        doc->m_processingWorkers = workers;
        ASSERT_TRUE(doc->ProcessDataFile());
        const Bytes out = ReadFileBytes(folder / "deploy.skb");
        ExpectProgressShape(progress.values);
        if (workers < 0) {
            alone = out;
            // Every profile of the span (its end included) with its quality record, and the three
            // complete bursts.
            EXPECT_EQ(kHeader.size() + 2 * 4801 + 3 * kBurst.size(), WalkRecords(out).size());
        } else {
            EXPECT_TRUE(out == alone) << out.size() << " bytes against " << alone.size();
        }
    }
}

TEST(ProcessingRun, SkippedHeaderEndsTheOpenBurstAndDropsSamplesUntilTheNextTakenHeader)
{
    const Preparer prep(WaveProfilerSetup());
    DataFileBuilder b(WaveProfilerSetup());
    // Half a burst, then a header whose clock lies outside the span with the other half: the
    // two halves never make one burst.
    prep.AddBurst(b, At(1), 1024);
    const auto stray = WaveBurst(*prep.doc, MakeTime(2010, 1, 1), 2048, 2048);
    for (size_t i = 0; i < stray.size(); ++i)
        if (i == 0 || i > 1024)
            b.Add(stray[i]);
    b.Add(Profile(0x20, At(30), 3, 5));
    prep.AddBurst(b, At(60));

    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(120));
    ASSERT_TRUE(doc->ProcessDataFile());
    EXPECT_EQ(Concat({kHeader, kProfile20, kBurst}), WalkRecords(ReadFileBytes(folder / "deploy.skb")));
}

TEST(ProcessingRun, IncompleteBurstLeavesNoTraceAndRepeatsNoEarlierBurst)
{
    const Preparer prep(WaveProfilerSetup());
    DataFileBuilder b(WaveProfilerSetup());
    prep.AddBurst(b, At(1));
    b.Add(Profile(0x20, At(30), 3, 5));
    prep.AddBurst(b, At(60), 2047); // one sample short: ended by the next header
    b.Add(Profile(0x20, At(90), 3, 5));
    prep.AddBurst(b, At(100), 100); // ended by the end of the file

    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(120));
    ASSERT_TRUE(doc->ProcessDataFile());
    EXPECT_EQ(Concat({kHeader, kProfile20, kBurst, kProfile20}), WalkRecords(ReadFileBytes(folder / "deploy.skb")));
}

TEST(ProcessingRun, BurstsTheLibraryRefusesLeaveNoTraceBetweenTheirCurrentRecords)
{
    // Without a noise averaging count (no diagnostics pings) the library processes no burst of
    // a three-beam head.
    ConfigSetup setup = WaveProfilerSetup();
    setup.userWords[usercfg::DIAGNOSTICS_PINGS] = 0;
    const Preparer prep(setup);
    ASSERT_EQ(0, prep.doc->m_waveDataEx.m_Setup.m_NoiseAveragingCount);
    DataFileBuilder b(setup);
    b.Add(Profile(0x20, At(0), 3, 5));
    prep.AddBurst(b, At(1));
    b.Add(Profile(0x20, At(40), 3, 5));
    prep.AddBurst(b, At(60));
    b.Add(Profile(0x20, At(90), 3, 5));

    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(120));
    ASSERT_TRUE(doc->ProcessDataFile());
    EXPECT_EQ(Concat({kHeader, Repeat(kProfile20, 3)}), WalkRecords(ReadFileBytes(folder / "deploy.skb")));
    // The last burst was whole and reached the library, which refused it.
    EXPECT_TRUE(doc->m_waveDataEx.IsBurstComplete());
    EXPECT_EQ(2048, doc->m_waveDataEx.m_SamplesPassed);
    EXPECT_FALSE(doc->m_waveDataEx.IsBurstProcessed());
}

// ---- Wave profiler without surface track in deep water ------------------------------------

// What a processed file holds of its one burst, decoded again, and the beam mask it stores.
struct StoredBurst {
    WavePar par{};
    std::vector<float> velocityEnergy;
    int storedMask = -1;
};

StoredBurst ReadStoredBurst(const Bytes& skb)
{
    StoredBurst out;
    auto w = std::make_unique<CWaveDataEx>();
    const auto records = WalkRecords(skb);
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].first >= 0x60 && records[k].first <= 0x63) {
            EXPECT_TRUE(w->Decode(nullptr, NthRecord(skb, k)));
        }
    }
    out.par = w->m_WavePar;
    if (w->m_Spectrum.validMask & WAVE_SPEC_VELOCITY_VALID)
        out.velocityEnergy.assign(w->m_Spectrum.velocityEnergy, w->m_Spectrum.velocityEnergy + w->m_Spectrum.nFreq);
    CFileInfo info;
    EXPECT_TRUE(info.ReadHeader(skb.data(), skb.size()));
    CWaveProcParam stored;
    stored.InitFromConfig(info.m_Conf);
    out.storedMask = stored.m_BeamMask;
    return out;
}

TEST(ProcessingRun, ThreeBeamWaveProfilerInDeepWaterTakesNoFourthBeam)
{
    // Above 20 dbar of mean pressure the default spectrum is the velocity spectrum. A three-beam
    // head records zeros as its fourth velocity: the default mask 15 gives the spectrum and height
    // of mask 7, and the height of the sea; the file keeps the mask as the user set it.
    const ConfigSetup setup = ProfilerSetup(Kind::WaveProfiler, 3, 5);
    const Preparer prep(setup);
    ASSERT_EQ(0, prep.doc->m_rawFileInfo.m_Config.m_AstOption);
    ASSERT_EQ(WAVE_METHOD_MLM, +prep.doc->m_waveDataEx.m_ProcPar.method);
    ASSERT_EQ(15, +prep.doc->m_waveDataEx.m_ProcPar.beamMask);
    ASSERT_EQ(WAVE_SPECTRUM_OPTIMIZED, +prep.doc->m_waveDataEx.m_ProcPar.spectrumType);
    const int rate = prep.doc->m_waveDataEx.m_Setup.m_SamplingRateCode;
    const double bin = (rate == 0 ? 0.75 : rate) / 2048.0;

    const struct {
        const char* what;
        std::vector<swellkit::test::WaveComponent> waves;
        bool binGrid; // analysis frequencies on the burst's bins, without band averaging
    } seas[] = {
        {"regular 8 s wave", {{std::round(0.125 / bin) * bin, 0.75, 200.0, 0.3}}, true},
        {"JONSWAP sea",
         swellkit::test::JonswapSea(1.5, 10.0, 3.3, 30.0, swellkit::test::SpreadOffsets(4, 8), bin), false},
    };
    for (const auto& sea : seas) {
        SCOPED_TRACE(sea.what);
        DataFileBuilder b(setup);
        b.Add(Profile(0x20, At(0), 3, 5));
        // 25 m of water above the pressure sensor, the wave cell about 7 m below the surface.
        prep.AddBurst(b, At(1), 2048, {25.0, 870, sea.waves});
        StoredBurst stored[2];
        const int masks[2] = {15, 7};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(masks[i]);
            TempFolder folder;
            auto doc = DocumentFor(b.Data(), folder, At(0), At(120));
            CWaveProcParam& w = doc->m_waveProcParam;
            w.m_BeamMask = masks[i];
            if (sea.binGrid) {
                w.m_StartFreq = w.m_AstStartFreq = sea.waves[0].freq - 60 * bin; // 200 bins from there
                w.m_FreqStep = bin;
                w.m_CrossSmoothing = w.m_AutoSmoothing = 4;
            }
            ASSERT_TRUE(doc->ProcessDataFile());
            stored[i] = ReadStoredBurst(ReadFileBytes(folder / "deploy.skb"));
            EXPECT_EQ(masks[i], stored[i].storedMask);
            EXPECT_EQ(WAVE_SPECTRUM_VELOCITY, +stored[i].par.spectrumType);
            EXPECT_GT(stored[i].par.meanPressure, 20.0f);
        }
        const StoredBurst& all = stored[0];
        const StoredBurst& three = stored[1];
        ASSERT_FALSE(three.velocityEnergy.empty());
        ASSERT_EQ(three.velocityEnergy.size(), all.velocityEnergy.size());
        for (size_t j = 0; j < three.velocityEnergy.size(); ++j)
            EXPECT_NEAR(three.velocityEnergy[j], all.velocityEnergy[j], 0.005 * three.velocityEnergy[j])
                << "bin " << j;
        const double truth = swellkit::test::Hm0Of(sea.waves);
        EXPECT_NEAR(three.par.Hm0, all.par.Hm0, 0.005 * three.par.Hm0);
        EXPECT_NEAR(truth, all.par.Hm0, 0.03 * truth);
    }
}

// ---- Current meter writing burst velocity records ------------------------------------------

TEST(ProcessingRun, CurrentMeterBurstVelocitiesAreReadFromTheirOwnOffset)
{
    ConfigSetup setup = SetupForKind(Kind::CurrentMeter, 60, 3600);
    setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_ADV_OUTPUT;
    DataFileBuilder b(setup);
    PointVelocityFields f;
    f.id = REC_BURST_VELOCITY;
    f.beams = 3;
    f.pressure = 5000;
    f.velocity[0] = 321;
    f.velocity[1] = -654;
    f.velocity[2] = 987;
    f.amplitude[0] = f.amplitude[1] = f.amplitude[2] = 150;
    for (int k = 0; k < 3; ++k) {
        f.clock = At(k);
        f.ensembleCounter = static_cast<uint16_t>(k);
        Bytes r = BuildPointVelocity(f);
        bytes::PutU16(r.data(), 30, 15012); // the sound speed, 1501.2 m/s
        RefreshChecksum(r);
        b.Add(r);
    }

    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5));
    ASSERT_TRUE(doc->m_rawFileInfo.m_Conf.IsAdvOutputFormat());
    ASSERT_EQ(3, doc->m_rawFileInfo.m_Config.m_Beams);
    ASSERT_EQ(1, doc->m_rawFileInfo.m_Config.m_Cells);
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    // 0x81 of 3 beams: 9 + 1 + 42 bytes; its 0x6A: 1 x 29 + 16 + 1.
    EXPECT_EQ(Concat({kHeader, Repeat({{0x81, 52}, {0x6A, 46}}, 3)}), WalkRecords(out));
    const auto qc = NthRecord(out, 4);
    EXPECT_EQ(321, bytes::I16(qc.data(), 14));
    EXPECT_EQ(-654, bytes::I16(qc.data(), 16));
    EXPECT_EQ(987, bytes::I16(qc.data(), 18));
}

// ---- XB3RP platform --------------------------------------------------------------------------

TEST(ProcessingRun, Xb3rpConfigurationTextIsCopiedAsItsLengthPlusElevenBytes)
{
    // "ID,SN=4321" is 10 characters: the copy is 21 bytes, without the record's checksum word.
    DataFileBuilder b(ProfilerSetup(Kind::Xb3rpProfiler, 4, 3));
    b.AddStringRecord("ID,SN=4321");
    const Bytes text = BuildStringRecord("ID,SN=4321");
    Xb3rpProfileFields f;
    f.clock = At(0);
    f.beams = 4;
    f.cells = 3;
    f.velocity.assign(12, 50);
    f.amplitude.assign(12, 100);
    f.correlation.assign(12, 90);
    const Bytes profile = BuildXb3rpProfile(f);
    b.Add(profile);
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5));
    ASSERT_EQ(21u, doc->m_rawFileInfo.GetConfigText().size());
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    ASSERT_GE(out.size(), 784u + 21u + profile.size());
    EXPECT_TRUE(std::equal(text.begin(), text.begin() + 21, out.begin() + 784));
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), out.begin() + 784 + 21));
    // 4 x 3 cells: 0x6A of 3 x 36 + 16 bytes.
    EXPECT_EQ(Concat({kHeader, {{REC_XB3RP_PROFILE, static_cast<int>(profile.size())}, {0x6A, 124}}}),
              ScanRecords(out));
}

// ---- Edge cases of the current records -------------------------------------------------------

TEST(ProcessingRun, RecordTooShortForTheSettingsIsCopiedWithEveryCellRejected)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    const Bytes shortProfile = Profile(0x21, At(0), 3, 2); // 2 cells where the settings say 4
    b.Add(shortProfile).Add(Profile(0x21, At(1), 3, 4));
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5));
    doc->m_profProcParam.m_SidelobeRejection = false;
    doc->m_profProcParam.m_LowSnrRejection = false;
    doc->m_profProcParam.m_EchoSpikeRejection = false;
    doc->m_profProcParam.m_VelocityVariationRejection = false;
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    // 0x21 of 3 x 2: 30 + 18 + 2 bytes.
    EXPECT_EQ(Concat({kHeader, {{0x21, 50}, {0x6A, 132}, {0x21, 68}, {0x6A, 132}}}), WalkRecords(out));
    const auto copy = NthRecord(out, 3);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), shortProfile.begin(), shortProfile.end()));
    // B = 3, C = 4: plane 1 at 14, the per-cell result 4 bytes at 14 + 7 x 12 + 7 x 4.
    const auto rejected = NthRecord(out, 4);
    const auto accepted = NthRecord(out, 6);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(1, rejected[14 + 84 + 28 + c]) << c;
        EXPECT_EQ(3, accepted[14 + 84 + 28 + c]) << c;
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(-9, bytes::I16(rejected.data(), 14 + 2 * i));
        EXPECT_EQ(100, bytes::I16(accepted.data(), 14 + 2 * i));
    }
}

TEST(ProcessingRun, EveryCellRejectedByTheLibraryStillGivesOneQualityRecord)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    b.Add(Profile(0x21, At(0), 3, 4)).Add(Profile(0x21, At(1), 3, 4));
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5));
    doc->m_profProcParam.m_LowSnrThreshold = 500.0; // no signal is that strong
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    EXPECT_EQ(Concat({kHeader, Repeat({{0x21, 68}, {0x6A, 132}}, 2)}), WalkRecords(out));
    for (size_t k : {4u, 6u}) {
        const auto qc = NthRecord(out, k);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(1, qc[14 + 84 + 28 + c]) << c;
            EXPECT_NE(0, qc[14 + 84 + 24 + c] & FLOWKIT_FLAG_LOW_SNR) << c;
        }
    }
}

TEST(ProcessingRun, EachRecordStartsFromAnEmptyEnsemble)
{
    // A high-resolution profile with low correlations, then a classic one without any: the
    // correlation rule skips the second (no correlations at all) instead of reusing the first's.
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    HrProfileFields hr;
    hr.clock = At(0);
    hr.clock.wMilliseconds = 250;
    hr.beams = 3;
    hr.cells = 4;
    hr.velocity.assign(12, 100);
    hr.amplitude.assign(12, 120);
    hr.correlation.assign(12, 10);
    b.Add(BuildHrProfile(hr)).Add(Profile(0x21, At(1), 3, 4));
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5));
    CProfProcParam& p = doc->m_profProcParam;
    p.m_SidelobeRejection = p.m_LowSnrRejection = p.m_EchoSpikeRejection = p.m_VelocityVariationRejection = false;
    p.m_CorrelationCheck = true;
    p.m_CorrelationThreshold = 50;
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes out = ReadFileBytes(folder / "deploy.skb");
    const auto first = NthRecord(out, 4);
    const auto second = NthRecord(out, 6);
    ASSERT_EQ(REC_PROCESSED_CURRENT, first[1]);
    ASSERT_EQ(REC_PROCESSED_CURRENT, second[1]);
    // The per-cell flag bytes at 14 + 7 x 12 + 6 x 4, result 4 after them.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(FLOWKIT_FLAG_LOW_CORRELATION, first[14 + 84 + 24 + c]) << c;
        EXPECT_EQ(1, first[14 + 84 + 28 + c]) << c;
        EXPECT_EQ(0, second[14 + 84 + 24 + c]) << c;
        EXPECT_EQ(3, second[14 + 84 + 28 + c]) << c;
    }
    // The high-resolution record's 0x6A carries its milliseconds.
    EXPECT_EQ(250, bytes::U16(first.data(), 10));
    EXPECT_EQ(0, bytes::U16(second.data(), 10));
}

TEST(ProcessingRun, ClockedRecordTooShortForItsClockIsSkipped)
{
    // A 10-byte profile whose would-be clock (bytes 4 to 9, the last two its checksum) reads
    // as a valid time: the clock bytes are chosen so that the checksum gives year and month.
    auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
    auto isBcd = [](int b, int lo, int hi) {
        const int v = (b >> 4) * 10 + (b & 15);
        return (b >> 4) <= 9 && (b & 15) <= 9 && v >= lo && v <= hi;
    };
    Bytes payload;
    SYSTEMTIME clock{};
    for (int hour = 0; hour < 24 && payload.empty(); ++hour) {
        for (int second = 0; second < 60 && payload.empty(); ++second) {
            for (int day = 1; day <= 28 && payload.empty(); ++day) {
                const uint8_t p[4] = {0x00, bcd(second), bcd(day), bcd(hour)};
                const unsigned sum = 0xB58C + 0x21A5 + 5 + (p[0] | p[1] << 8) + (p[2] | p[3] << 8);
                const int year = sum & 0xFF, month = (sum >> 8) & 0xFF;
                if (isBcd(year, 0, 89) && isBcd(month, 1, 12)) {
                    payload.assign(p, p + 4);
                    clock = MakeTime(2000 + (year >> 4) * 10 + (year & 15), (month >> 4) * 10 + (month & 15), day,
                                     hour, 0, second);
                }
            }
        }
    }
    ASSERT_FALSE(payload.empty());
    const Bytes tiny = BuildRecord(REC_PROFILE, payload);
    ASSERT_EQ(10u, tiny.size());

    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    b.Add(tiny).Add(Profile(0x21, clock, 3, 4));
    TempFolder folder;
    auto doc = DocumentFor(b.Data(), folder, AddSeconds(clock, -60), AddSeconds(clock, 60));
    ASSERT_TRUE(doc->ProcessDataFile());
    EXPECT_EQ(Concat({kHeader, {{0x21, 68}, {0x6A, 132}}}), WalkRecords(ReadFileBytes(folder / "deploy.skb")));
}

// ---- Refusals ---------------------------------------------------------------------------------

TEST(ProcessingRun, SettingsBeyondFourBeamsOr128CellsAreRefusedBeforeAnythingIsCreated)
{
    const struct {
        int beams, cells;
    } cases[] = {{5, 4}, {0, 4}, {3, 0}, {3, 129}, {-1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beams << " x " << c.cells);
        DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
        b.Add(Profile(0x21, At(0), 3, 4));
        TempFolder folder;
        RecordingNotices notices;
        auto doc = DocumentFor(b.Data(), folder, At(0), At(5), notices);
        doc->m_rawFileInfo.m_Config.m_Beams = static_cast<uint16_t>(c.beams);
        doc->m_rawFileInfo.m_Config.m_Cells = static_cast<int16_t>(c.cells);
        EXPECT_FALSE(doc->ProcessDataFile());
        ASSERT_EQ(1u, notices.texts.size());
        EXPECT_NE(std::string::npos, notices.texts[0].find("1 to 4 beams and 1 to 128 cells"));
        EXPECT_EQ((std::vector<std::string>{"deploy.skq"}), folder.Entries());
        EXPECT_FALSE(doc->m_bProcessedFile);
    }
}

TEST(ProcessingRun, ProcessedPathNamingTheRawFileIsRefused)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    b.Add(Profile(0x21, At(0), 3, 4));
    TempFolder folder;
    RecordingNotices notices;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5), notices);
    const std::filesystem::path raw = folder / "deploy.skq";
    const std::string names[] = {raw.string(), (folder.Path() / "." / "deploy.skq").string()};
    for (const std::string& name : names) {
        notices.texts.clear();
        doc->m_strProcessedFilePath = name;
        EXPECT_FALSE(doc->ProcessDataFile());
        ASSERT_EQ(1u, notices.texts.size());
        EXPECT_NE(std::string::npos, notices.texts[0].find(name));
    }
    // Through a link to it, too.
    std::filesystem::create_symlink(raw, folder / "link.skb");
    notices.texts.clear();
    doc->m_strProcessedFilePath = (folder / "link.skb").string();
    EXPECT_FALSE(doc->ProcessDataFile());
    EXPECT_EQ(1u, notices.texts.size());
    EXPECT_EQ(b.Data(), ReadFileBytes(raw));
    EXPECT_EQ((std::vector<std::string>{"deploy.skq", "link.skb"}), folder.Entries());
}

TEST(ProcessingRun, EmptyProcessedPathDoesNothing)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    auto doc = DocumentFor(b.Data(), folder, At(0), At(5), notices, progress);
    doc->m_strProcessedFilePath.clear();
    const CQlConf before = doc->m_rawFileInfo.m_Conf;
    EXPECT_FALSE(doc->ProcessDataFile());
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_TRUE(progress.values.empty());
    EXPECT_TRUE(std::ranges::equal(before.UserRecord(), doc->m_rawFileInfo.m_Conf.UserRecord()));
}

// ---- Progress -------------------------------------------------------------------------------

TEST(ProcessingRun, ProgressScale)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    for (int k = 0; k < 200; ++k)
        b.Add(Profile(0x21, At(k), 3, 4));
    const struct {
        const char* name;
        SYSTEMTIME fileFirst, fileLast, segStart, segEnd;
        bool set;
        int peakAtLeast, peakAtMost; // the largest value before the closing 100
    } cases[] = {
        {"unset", {}, {}, {}, {}, false, 95, 100},
        {"whole file", At(0), At(200), At(0), At(200), true, 95, 100},
        {"equal file times", At(0), At(0), At(0), At(200), true, 95, 100},
        {"second half", At(0), At(200), At(100), At(200), true, 190, 200},
        {"reversed segment", At(0), At(200), At(200), At(100), true, 95, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingProgress progress;
        auto doc = DocumentFor(b.Data(), folder, At(0), At(300), SilentNotices(), progress);
        if (c.set) {
            doc->m_fileFirstTime = CSystemTime(c.fileFirst);
            doc->m_fileLastTime = CSystemTime(c.fileLast);
            doc->m_segmentStart = CSystemTime(c.segStart);
            doc->m_segmentEnd = CSystemTime(c.segEnd);
        }
        ASSERT_TRUE(doc->ProcessDataFile());
        const auto& v = progress.values;
        ExpectProgressShape(v);
        ASSERT_GE(v.size(), 3u);
        const int peak = v[v.size() - 2];
        EXPECT_GE(peak, c.peakAtLeast);
        EXPECT_LE(peak, c.peakAtMost);
    }
}

} // namespace
