/*
 * Checks the wave-burst document against small files built by the fixtures and written to
 * temporary paths. The series tests load a file through a DocEnv, which holds the workspace and
 * collects notices, then call BuildBurstSeries, pick a burst with MoveTo and read its samples.
 * They keep to that order, since building the series also leaves the index of burst headers by
 * slot. Series come back in flat arrays, a column for each requested id, with kMissingValue where
 * there is no value. Other tests go straight to the value table, the helper functions, the
 * serialized record and the wave settings taken from a file's configuration.
 */
#include "charts/documents/BurstTSDoc.h"

#include "charts/documents/tests/DocFixtures.h"
#include "records/RecordFrame.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace doctest;

// A wave document loaded by its constructor. The order of the members matters: the environment and
// the file exist before the document that uses them and are destroyed after it. The file's range
// stays 0 to 25200 s whatever segment the caller passes, so a test can ask for a segment of
// another length.
struct LoadedWave {
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CBurstTSDoc doc;
    CSystemTime from, to;
    BOOL loaded = FALSE;
    explicit LoadedWave(const Bytes& bytes, const CSystemTime& f = CAt(0), const CSystemTime& t = CAt(25200))
        : file(bytes, ".zmp"), doc(env.Context()), from(f), to(t)
    {
        loaded = doc.LoadFile(file.PathString(), CAt(0), CAt(25200), from, to);
    }
};

TEST(BurstTSDoc, BurstSeriesSlotsGapsAndUnreachedSlots)
{
    LoadedWave w(WaveProfilerFile());
    ASSERT_TRUE(w.loaded);
    // Both ends of the segment count: 25200 s at 3600 s a burst is 7 intervals and so 8 slots.
    EXPECT_EQ(w.doc.GetExpectedBurstCount(), 8);
    EXPECT_EQ(w.doc.GetSamplesPerBurst(), 512);
    const int ids[] = {100, 104};
    const double* t = nullptr;
    const float* v = nullptr;
    // Values lie column after column: id 100 in v[0] to v[7], id 104 in v[8] to v[15]. The times
    // are repeated for the second column.
    ASSERT_EQ(w.doc.BuildBurstSeries(REC_WAVE_HEADER, ids, &t, &v), 8);
    // Slots: bursts 0 and 1; the undecodable header and the 1 s lateness make two gaps; burst 3;
    // a gap for the missing burst; burst 5; the last slot lies past the data.
    struct Slot {
        // A late burst moves the slots after it: burst 3 at 10801 s puts the next one at 14401 s,
        // which becomes the gap. Burst 5 at 18000 s then comes a second before the 18001 s
        // expected, takes its own time and needs no further gap.
        int64_t seconds;
        int burst; // -1: gap
    } slots[] = {{0, 0}, {3600, 1}, {7200, -1}, {10800, -1}, {10801, 3}, {14401, -1}, {18000, 5}, {25200, -1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(t[i], CAt(slots[i].seconds).GetDateMs(), 1e-9) << i;
        EXPECT_NEAR(t[8 + i], CAt(slots[i].seconds).GetDateMs(), 1e-9) << i;
        if (slots[i].burst < 0) {
            EXPECT_EQ(v[i], kMissingValue) << i;
            EXPECT_EQ(v[8 + i], kMissingValue) << i;
        } else {
            EXPECT_NEAR(v[i], 12.0 + 0.1 * slots[i].burst, 1e-5) << i;
            EXPECT_NEAR(v[8 + i], 10.0 + slots[i].burst, 1e-5) << i;
        }
    }
    EXPECT_EQ(w.env.workspace.m_rawFileInfo.m_WaveInfo.m_ValidCount, 7);
    EXPECT_EQ(w.env.shell->propertiesUpdates, 1);
    // The index holds each slot's header (a gap the next real one's); the unreached slot none.
    const std::vector<uint64_t>& index = w.doc.GetBurstIndex();
    ASSERT_EQ(index.size(), 8u);
    EXPECT_EQ(index[2], index[4]);
    EXPECT_EQ(index[5], index[6]);
    EXPECT_EQ(index[7], 0u);
    // Every entry names a burst header: the current-burst reader starts at a 0x31, never at
    // the diagnostics or velocimeter headers it also knows.
    const Bytes bytes = WaveProfilerFile();
    // Index entries are byte offsets into the file, and a record's id is its second byte. The
    // eighth entry is left out, as its 0 means no burst.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bytes[index[static_cast<size_t>(i)] + 1], REC_WAVE_HEADER) << i;
    EXPECT_EQ(w.doc.GetTitle(), w.file.Path().stem().string() + ":wave(raw)");
}

TEST(BurstTSDoc, CurrentBurstSamples)
{
    LoadedWave w(WaveProfilerFile());
    const int ids[] = {100};
    ASSERT_EQ(w.doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr), 8);
    // MoveTo gives FALSE for a move that succeeds; TRUE is the answer to a burst past the last
    // one, as in the navigation test below.
    EXPECT_FALSE(w.doc.MoveTo(1));
    const int sampleIds[] = {27, 8, 12, 39};
    const double* t = nullptr;
    const float* v = nullptr;
    // Four columns of 512 in the order of sampleIds, so v[512 + l] belongs to id 8 and v[1536 + l]
    // to id 39. Of the first eight samples only the odd ones have a value for id 39.
    ASSERT_EQ(w.doc.GetBurstSeries(sampleIds, &t, &v), 512);
    for (int l = 0; l < 8; ++l) {
        EXPECT_NEAR(v[l], 10.0 + 0.001 * l, 1e-5) << l;
        EXPECT_NEAR(v[512 + l], 0.1 + 0.001 * l, 1e-6) << l;
        EXPECT_NEAR(v[1024 + l], 34.4, 1e-4) << l;
        if (l % 2)
            EXPECT_NEAR(v[1536 + l], 5.0 + 0.001 * l, 1e-5) << l;
        else
            EXPECT_EQ(v[1536 + l], kMissingValue) << l;
        EXPECT_NEAR(t[l], CAt(3600 + l).GetDateMs(), 1e-9);
    }
    // The series keeps the burst's full length where data is lacking: the values at 8 and 511 are
    // missing, yet the times run on to 3600 + 511 = 4111 s.
    EXPECT_EQ(v[8], kMissingValue);
    EXPECT_EQ(v[511], kMissingValue);
    EXPECT_NEAR(t[511], CAt(3600 + 511).GetDateMs(), 1e-9);
    // The unreached last slot has no burst: nothing to read.
    w.doc.MoveTo(NAV_LAST);
    EXPECT_EQ(w.doc.GetBurstSeries(sampleIds, &t, &v), 0);
    const int spectrumIds[] = {233};
    EXPECT_EQ(w.doc.GetSpectra(spectrumIds, nullptr, nullptr), 0);
    EXPECT_EQ(w.doc.GetDirectionalSpectrum(37, 233, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(BurstTSDoc, SurfaceTrackDoublesThePoints)
{
    LoadedWave w(WaveProfilerFile(true));
    ASSERT_TRUE(w.loaded);
    const int ids[] = {100};
    ASSERT_EQ(w.doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr), 8);
    const int sampleIds[] = {27, 39};
    const double* t = nullptr;
    const float* v = nullptr;
    // Two points a sample, 512 x 2 = 1024, half a second apart. Id 27 has its values at the even
    // points, id 39 at the odd ones: sample 3 gives 6.003 at point 7, 3.5 s into the burst. No
    // MoveTo comes first, so the current burst is the one at 0 s.
    ASSERT_EQ(w.doc.GetBurstSeries(sampleIds, &t, &v), 1024);
    for (int l = 0; l < 8; ++l) {
        EXPECT_NEAR(v[2 * l], 10.0 + 0.001 * l, 1e-5) << l;
        EXPECT_EQ(v[2 * l + 1], kMissingValue) << l;
        if (l % 2)
            EXPECT_NEAR(v[1024 + 2 * l + 1], 6.0 + 0.001 * l, 1e-5) << l;
        else
            EXPECT_EQ(v[1024 + 2 * l + 1], kMissingValue) << l;
        EXPECT_NEAR(t[2 * l + 1], CAt(0).GetDateMs() + (2 * l + 1) * 0.5 / 86400.0, 1e-9);
    }
}

TEST(BurstTSDoc, SubsetValueTable)
{
    // Neither a file nor an environment is needed: the wave record is filled by hand and
    // GetSubsetValue reads it directly.
    CBurstTSDoc doc;
    CWaveDataEx& w = doc.Wave();
    w.m_SampleCount = 2;
    w.m_Samples[0].m_Amplitude[0] = 100;
    w.m_Noise[0] = 20;
    // Quality 0 makes the distance count as missing: id 39 gives no value for this sample although
    // 7.5 is stored.
    w.m_Samples[1].m_AstQuality = 0;
    w.m_Samples[1].m_AstDistance1 = 7.5;
    // A height of -9 stands for no result, so id 215 is expected missing, while id 222 still gives
    // the period of 8.5 set next to it.
    w.m_WavePar.Hm0 = -9.0f;
    w.m_WavePar.Tp = 8.5f;
    w.m_WavePar.errorFlags = WAVE_ERR_UNRELIABLE;
    w.m_Spectrum.pressureEnergy[3] = 0.25f;
    struct Case {
        // What the index counts depends on the id. For id 12 it is the sample, and 2 is already
        // one past the two samples set; for id 233 it is the spectrum's row, so 3 reads
        // pressureEnergy[3], while 200 and -1 give no value. An unknown id such as 999 gives the
        // missing value too, not an error.
        int index, id;
        float expected;
    } cases[] = {
        {0, 12, 34.4f},           {1, 39, kMissingValue}, {0, 215, kMissingValue}, {0, 222, 8.5f},
        {0, 207, 5.0f},           {0, 206, kMissingValue}, {2, 12, kMissingValue},  {5000, 8, kMissingValue},
        {3, 233, 0.25f},          {200, 233, kMissingValue}, {-1, 233, kMissingValue}, {0, 201, kMissingValue},
        {0, 202, kMissingValue},  {0, 237, kMissingValue}, {0, 240, kMissingValue}, {0, 50, kMissingValue},
        {0, 16, kMissingValue},   {0, 999, kMissingValue},
    };
    for (const Case& c : cases) {
        const float v = doc.GetSubsetValue(c.index, c.id);
        // The missing value is a marker and has to come back exactly, so it is compared without a
        // tolerance.
        if (c.expected == kMissingValue)
            EXPECT_EQ(v, kMissingValue) << c.id << " " << c.index;
        else
            EXPECT_NEAR(v, c.expected, 1e-4) << c.id << " " << c.index;
    }
}

TEST(BurstTSDoc, PointCountAndDirectionColumnTables)
{
    // From 512 up, a count drops to the nearest of 512, 1024 and 2048 that it reaches: 1500 gives
    // 1024, 513 gives 512, and 4000 stops at 2048. Smaller counts, 300 or 0, stay as they are.
    const std::pair<int, int> points[] = {{1500, 1024}, {1024, 1024}, {600, 512}, {300, 300}, {2048, 2048},
                                          {4000, 2048}, {512, 512}, {513, 512}, {0, 0}};
    for (const auto& [s, p] : points)
        EXPECT_EQ(BurstPointCount(s), p) << s;
    // The d directions are spread over c columns, the first on column 0 and the last on c - 1.
    // Direction 18 of 0 to 36 lies halfway, at 44.5 of 0 to 89, and belongs in column 45. One
    // direction or none leaves no span to divide by and gives column 0.
    struct Case {
        int j, c, d, column;
    } columns[] = {{36, 90, 37, 89}, {0, 90, 37, 0}, {18, 90, 37, 45}, {5, 90, 1, 0}, {3, 90, 0, 0}, {36, 1, 37, 0}};
    for (const Case& c : columns)
        EXPECT_EQ(DirectionColumn(c.j, c.c, c.d), c.column) << c.j << " " << c.d;
}

TEST(BurstTSDoc, AProcessedFileInTheRawDocumentReadsItsWaveParameters)
{
    DocEnv env(CBurstTSDoc::kViewsPerFrame);
    testsupport::TempFile f(ProcessedWaveFile(), ".skb");
    CBurstTSDoc doc(env.Context());
    // The segment goes in unset and comes back as the file's range, 0 to 14400 s.
    CSystemTime from, to;
    ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(14400), from, to));
    EXPECT_EQ(env.workspace.m_rawFileInfo.m_WaveInfo.m_RecordId, REC_WAVE_PARAMS);
    // The title is the bare file name: the ":wave(raw)" ending seen with a raw file is not added
    // for a processed one.
    EXPECT_EQ(doc.GetTitle(), f.Path().stem().string());
    EXPECT_EQ(from, CAt(0));
    EXPECT_EQ(to, CAt(14400));
}

TEST(BurstTSDoc, ScaleStepAndFrequencyCount)
{
    EXPECT_NEAR(DirectionalScaleStep(10, 0.0123, 37), 0.0004, 1e-12);
    // With nothing to scale by (a first argument of 0, or a second of 0 or NaN), the step falls
    // back to 0.25, so a caller still gets a positive one.
    EXPECT_EQ(DirectionalScaleStep(0, 1.0, 37), 0.25);
    EXPECT_EQ(DirectionalScaleStep(10, 0.0, 37), 0.25);
    EXPECT_EQ(DirectionalScaleStep(10, std::nan(""), 37), 0.25);
    EXPECT_EQ(DirectionalScaleStep(10, 1e-300, 37) > 0.0, true); // the decade loop ends
    CWaveProcParam p;
    p.m_StartFreq = 0.02;
    p.m_EndFreq = 0.49;
    p.m_FreqStep = 0.01;
    // Both band ends count: 0.02 to 0.49 in steps of 0.01 is 47 steps and 48 frequencies. A step
    // of 0 gives no frequencies instead of a division by it.
    EXPECT_EQ(GetWaveFrequencyCount(p), 48);
    p.m_FreqStep = 0.0;
    EXPECT_EQ(GetWaveFrequencyCount(p), 0);
    // The method picks which start frequency applies: this one takes the AST band's 0.03, PUV the
    // ordinary band's 0.02.
    p.m_Method = WAVE_METHOD_MLM_AST;
    p.m_AstStartFreq = 0.03;
    EXPECT_EQ(GetWaveStartFrequency(p), 0.03);
    p.m_Method = WAVE_METHOD_PUV;
    EXPECT_EQ(GetWaveStartFrequency(p), 0.02);
}

TEST(BurstTSDoc, ExpectedCountNavigationAndCommands)
{
    LoadedWave w(WaveProfilerFile(), CAt(0), CAt(3600));
    ASSERT_TRUE(w.loaded);
    EXPECT_EQ(w.doc.GetExpectedBurstCount(), 2); // an hour at 3600 s
    // The segment runs past the 25200 s given as the file's range, which would make 8 bursts. The
    // 24 expected, 82800 / 3600 + 1, shows that the count follows the segment.
    LoadedWave day(WaveProfilerFile(), CAt(0), CAt(23 * 3600));
    EXPECT_EQ(day.doc.GetExpectedBursts(), 24);
    EXPECT_FALSE(day.doc.MoveTo(NAV_LAST));
    EXPECT_EQ(day.doc.GetCurrentBurst(), 23);
    // Burst 30 lies past the last, 23: the call answers TRUE and the current burst is still 23.
    EXPECT_TRUE(day.doc.MoveTo(30));
    EXPECT_EQ(day.doc.GetCurrentBurst(), 23);
    EXPECT_FALSE(day.doc.IsShowDataGapsEnabled());
    EXPECT_FALSE(day.doc.IsShowDataGapsChecked());
    EXPECT_DOUBLE_EQ(day.doc.GetSamplePeriod(), 1.0);
}

TEST(BurstTSDoc, BadInputGivesFalseAndItsMessage)
{
    Bytes bad = WaveProfilerFile();
    // Inverting all bits of a header byte is sure to change it, whatever value the fixture wrote
    // there.
    bad[10] ^= 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
        bool emptyPath;
        CSystemTime from, to;
        const char* message;
    } cases[] = {
        {"empty path", WaveProfilerFile(), true, CAt(0), CAt(3600), nullptr},
        {"bad header", bad, false, CAt(0), CAt(3600), "Invalid data file header"},
        {"0 s segment", WaveProfilerFile(), false, CAt(0), CAt(0),
         "Invalid data file - Time span check failed.\r\n\r\nThis may be due to an incomplete processed data "
         "file.\r\nPlease try reprocessing."},
    };
    for (const Case& c : cases) {
        // Each case has an environment of its own, so the comparison below also proves that its
        // notice is the only one given.
        DocEnv env(CBurstTSDoc::kViewsPerFrame);
        testsupport::TempFile f(c.bytes, ".zmp");
        CBurstTSDoc doc(env.Context());
        // LoadFile may write to the segment it is given, so it gets copies and the table stays as
        // it is.
        CSystemTime from = c.from, to = c.to;
        EXPECT_FALSE(doc.LoadFile(c.emptyPath ? std::string() : f.PathString(), CAt(0), CAt(3600), from, to))
            << c.name;
        if (c.message)
            EXPECT_EQ(env.notices.texts, std::vector<std::string>{c.message}) << c.name;
        else
            EXPECT_TRUE(env.notices.texts.empty()) << c.name;
    }
    // Never loaded: every burst operation gives 0.
    CBurstTSDoc none;
    const int ids[] = {100};
    EXPECT_EQ(none.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr), 0);
    EXPECT_EQ(none.GetBurstSeries(ids, nullptr, nullptr), 0);
    EXPECT_FALSE(none.ReadCurrentBurst());
}

TEST(BurstTSDoc, WorkspaceRecordHoldsFourViewsPerFrame)
{
    DocEnv env(CBurstTSDoc::kViewsPerFrame);
    CBurstTSDoc doc(env.Context());
    doc.SetTitle("W");
    CArchive out;
    doc.Serialize(out);
    ASSERT_EQ(out.GetBuffer().size(), 2u + 44 + 8 + 16);
    DocEnv back(CBurstTSDoc::kViewsPerFrame);
    CBurstTSProcDoc proc(back.Context());
    CArchive in(out.GetBuffer());
    proc.Serialize(in);
    // The processed document reads what the raw one wrote, so the two share one record layout.
    // View 3 is the last of the four, and its tag shows that the reading got as far as that view.
    EXPECT_EQ(back.shell->View(3).readTag, 103);
    // Three views a frame (a current document's record) do not fit a wave document.
    DocEnv cur(3);
    // The number of views comes from the environment. The bytes that loaded above therefore fail
    // here, and the exception keeps a record of four views from being read as one of three.
    CBurstTSDoc wrong(cur.Context());
    CArchive in2(out.GetBuffer());
    EXPECT_THROW(wrong.Serialize(in2), CArchiveException);
}

} // namespace

namespace {

using namespace doctest;

TEST(BurstTSDoc, Xb3rpSamplePeriodFromTheSamplingRate)
{
    // The period is 1 / SR, so a rate of 4 gives 0.25 s.
    const std::pair<const char*, double> cases[] = {
        {"ID,SN=1\r\nGETBURST,SR=4,NS=1024\r\n", 0.25},
        {"ID,SN=1\r\nGETBURST,SR=1,NS=1024\r\n", 1.0},
        {"ID,SN=1\r\n", 1.0}, // no rate: 1 s, not a division by 0
        {"ID,SN=1\r\nGETBURST,SR=0\r\n", 1.0},
    };
    for (const auto& [text, period] : cases) {
        // No burst is added to this file: the load succeeds without one, and the period comes from
        // the settings text alone.
        testsupport::DataFileBuilder file(testsupport::SetupForKind(testsupport::Kind::Xb3rpWave, 600, 3600));
        file.AddStringRecord(text);
        DocEnv env(CBurstTSDoc::kViewsPerFrame);
        env.loadingData = true;
        testsupport::TempFile f(file.Data(), ".zmp");
        CBurstTSDoc doc(env.Context());
        CSystemTime from = CAt(0), to = CAt(3600);
        ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(3600), from, to)) << text;
        EXPECT_TRUE(doc.IsXb3rpInstrument());
        EXPECT_DOUBLE_EQ(doc.GetSamplePeriod(), period) << text;
    }
}

} // namespace

namespace {

// The wave profiler of the tests with wave-processing settings of its own in the configuration,
// and the onboard-processing flag when onboard is set.
testsupport::ConfigSetup WaveSettingsConfig(bool onboard)
{
    // The base configuration comes without the surface-track option, which is why the raw case
    // without onboard processing ends up with plain MLM.
    testsupport::ConfigSetup s = WaveProfilerConfig(false);
    s.userWords[usercfg::WAVE_METHOD] = WAVE_METHOD_PUV;
    s.userWords[usercfg::WAVE_START_FREQUENCY] = 50;      // 0.05 Hz
    s.userWords[usercfg::WAVE_END_FREQUENCY] = 400;       // 0.4 Hz
    s.userWords[usercfg::WAVE_AST_START_FREQUENCY] = 30;  // 0.03 Hz
    s.userWords[usercfg::WAVE_AST_END_FREQUENCY] = 800;   // 0.8 Hz
    s.userWords[usercfg::WAVE_FREQUENCY_STEP] = 20;       // 0.02 Hz
    s.userWords[usercfg::WAVE_MOUNTING_HEIGHT] = 15;      // 1.5 m
    // The word holds 65461, so the reader has to take it as signed to get -7.5 and not 6546.1
    // degrees.
    s.userWords[usercfg::WAVE_COMPASS_OFFSET] = static_cast<uint16_t>(-75); // -7.5 degrees
    s.userWords[usercfg::WAVE_SMOOTHING_BINS] = 32;
    s.userWords[usercfg::WAVE_SPECTRUM] = WAVE_SPECTRUM_VELOCITY;
    s.userWords[usercfg::WAVE_BEAM_MASK] = 5;
    s.userWords[usercfg::WAVE_PRESSURE_OFFSET] = 250;     // 0.25 dbar
    // The flag is added with an OR, as the base configuration may have other bits set in the same
    // word.
    if (onboard)
        s.userBits[usercfg::MODE_TEST] |= 1u << usercfg::MODE_TEST_FLAG14;
    return s;
}

// Two bursts an hour apart under the configuration above. A processed file has one parameter
// record for each burst, a raw one the several records of RawBurst, so the two kinds differ in
// their records and not in their settings.
Bytes WaveSettingsFile(bool onboard, bool processed)
{
    testsupport::DataFileBuilder file(WaveSettingsConfig(onboard));
    for (int k = 0; k < 2; ++k) {
        if (processed) {
            testsupport::WaveParamsFields p;
            p.time = At(3600 * k);
            p.hm0 = 1000;
            p.method = WAVE_METHOD_PUV;
            file.Add(testsupport::BuildWaveParamsRecord(p));
        } else {
            for (const Bytes& r : RawBurst(3600 * k, k))
                file.Add(r);
        }
    }
    return file.Data();
}

} // namespace

// Loading data, a wave file whose configuration says how its waves were processed (on board,
// or here for a processed file) takes those settings into the workspace and the wave record; a
// raw file without onboard processing changes only the band ends and the method, and keeps
// the workspace's other settings.
TEST(BurstTSDoc, LoadingTakesTheWaveSettingsOfTheConfigurationWhenItHasThem)
{
    struct Case {
        const char* name;
        // The settings are expected from the configuration when either flag is set; only the raw
        // file without onboard processing leaves them alone.
        bool onboard, processed, fromConfig;
    } cases[] = {
        {"raw, onboard processing", true, false, true},
        {"raw, no onboard processing", false, false, false},
        {"processed", false, true, true},
        {"processed, onboard processing", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocEnv env(CBurstTSDoc::kViewsPerFrame);
        env.loadingData = true;
        // A reference into the workspace, so the checks after the load see what LoadFile changed
        // there.
        CWaveProcParam& wp = env.workspace.m_waveProcParam;
        // What the workspace held before: none of it is what either path sets.
        wp.m_Method = WAVE_METHOD_SUV;
        wp.m_SpectrumType = WAVE_SPECTRUM_AST;
        wp.m_StartFreq = 0.07;
        wp.m_EndFreq = 0.2;
        wp.m_AstStartFreq = 0.09;
        wp.m_AstEndFreq = 0.3;
        wp.m_FreqStep = 0.005;
        wp.m_MountingHeight = 9.0;
        wp.m_DirectionOffset = 3.0;
        wp.m_CrossSmoothing = 8;
        wp.m_BeamMask = 2;
        wp.m_PressureOffset = -1.0;
        testsupport::TempFile f(WaveSettingsFile(c.onboard, c.processed), c.processed ? ".skb" : ".zmp");
        CBurstTSDoc doc(env.Context());
        CSystemTime from, to;
        ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(3600), from, to));
        if (c.fromConfig) {
            EXPECT_EQ(wp.m_Method, WAVE_METHOD_PUV);
            EXPECT_EQ(wp.m_SpectrumType, WAVE_SPECTRUM_VELOCITY);
            EXPECT_NEAR(wp.m_StartFreq, 0.05, 1e-9);
            EXPECT_NEAR(wp.m_EndFreq, 0.4, 1e-9);
            EXPECT_NEAR(wp.m_AstStartFreq, 0.03, 1e-9);
            EXPECT_NEAR(wp.m_AstEndFreq, 0.8, 1e-9);
            EXPECT_NEAR(wp.m_FreqStep, 0.02, 1e-9);
            EXPECT_NEAR(wp.m_MountingHeight, 1.5, 1e-9);
            EXPECT_NEAR(wp.m_DirectionOffset, -7.5, 1e-9);
            EXPECT_EQ(wp.m_CrossSmoothing, 32);
            EXPECT_EQ(wp.m_BeamMask, 5);
            EXPECT_NEAR(wp.m_PressureOffset, 0.25, 1e-9);
            // The wave record got them too.
            const WaveProcPar& par = doc.Wave().m_ProcPar;
            EXPECT_EQ(par.method, WAVE_METHOD_PUV);
            EXPECT_NEAR(par.endFreq, 0.4f, 1e-6);
            EXPECT_NEAR(par.mountingHeight, 1.5f, 1e-6);
            EXPECT_EQ(par.beamMask, 5);
        } else {
            // A wave profiler without the surface-track option, wave sampling-rate code 0.
            EXPECT_EQ(wp.m_Method, WAVE_METHOD_MLM);
            // The spectrum type changes along with the method, from the workspace's AST to
            // pressure. The band ends of 0.49 and 0.99 Hz lie just below 0.5 and 1 Hz, half of one
            // and of two samples a second.
            EXPECT_EQ(wp.m_SpectrumType, WAVE_SPECTRUM_PRESSURE);
            EXPECT_NEAR(wp.m_EndFreq, 0.49, 1e-9);
            EXPECT_NEAR(wp.m_AstEndFreq, 0.99, 1e-9);
            // From here to the pressure offset the values are those put in before the load; the
            // configuration's own, such as 0.05 Hz for this one, must not show up.
            EXPECT_NEAR(wp.m_StartFreq, 0.07, 1e-9);
            EXPECT_NEAR(wp.m_AstStartFreq, 0.09, 1e-9);
            EXPECT_NEAR(wp.m_FreqStep, 0.005, 1e-9);
            EXPECT_NEAR(wp.m_MountingHeight, 9.0, 1e-9);
            EXPECT_NEAR(wp.m_DirectionOffset, 3.0, 1e-9);
            EXPECT_EQ(wp.m_CrossSmoothing, 8);
            EXPECT_EQ(wp.m_BeamMask, 2);
            EXPECT_NEAR(wp.m_PressureOffset, -1.0, 1e-9);
            EXPECT_EQ(doc.Wave().m_ProcPar.method, 0); // nothing sent to the library
        }
    }
}
