#include "charts/documents/ContTSDoc.h"

#include "charts/documents/tests/DocFixtures.h"
#include "platform/ByteAccess.h"
#include "records/MemMapFile.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

using namespace doctest;

// A raw current document over the fixture file, loaded for the segment.
struct LoadedDoc {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CContTSDoc doc;
    CSystemTime segStart, segEnd;
    BOOL loaded = FALSE;
    explicit LoadedDoc(const Bytes& bytes, const CSystemTime& from = CAt(60), const CSystemTime& to = CAt(600),
                       bool gaps = false, int samples = 1)
        : file(bytes, ".zmp"), doc(env.Context()), segStart(from), segEnd(to)
    {
        doc.m_viewSettings.m_ShowDataGaps = gaps ? TRUE : FALSE;
        doc.m_viewSettings.m_Samples = samples;
        loaded = doc.LoadFile(file.PathString(), CAt(0), CAt(660), segStart, segEnd, &env.progress);
    }
    float Value(int id, int cell, int k)
    {
        const double* t = nullptr;
        const float* v = nullptr;
        doc.GetGraphData().GetSeries(id, cell, &t, &v);
        return v[k];
    }
};

TEST(ContTSDoc, LoadsTheSegmentIntoSlotsWithAGapFilledFromTheRecordAfterIt)
{
    LoadedDoc d(CurrentProfilerFile());
    ASSERT_TRUE(d.loaded);
    EXPECT_TRUE(d.env.notices.texts.empty());
    // k = 1..10 in the segment: 7 records and the 3 slots of the gap k = 4, 5, 6.
    ASSERT_EQ(d.doc.GetSeriesLength(), 10);
    // Real slots: the record's own values, per cell.
    const int records[] = {1, 2, 3, -1, -1, -1, 7, 8, 9, 10};
    for (int slot = 0; slot < 10; ++slot) {
        const int k = records[slot] >= 0 ? records[slot] : 7; // gap slots carry the values of k = 7
        for (int cell : {0, 19}) {
            EXPECT_FLOAT_EQ(d.Value(17, cell, slot), FixtureAmplitude(k)) << slot;
            EXPECT_FLOAT_EQ(d.Value(19, cell, slot), FixtureAmplitude(k)) << slot;
        }
        if (records[slot] >= 0) {
            EXPECT_NEAR(d.Value(8, 3, slot), FixtureVelocity(k) * 0.001, 1e-6) << slot;
        }
        EXPECT_NEAR(d.Value(27, 0, slot), 10.0, 1e-4);
    }
    // Counts of the stream: 10 slots, one bad record, three gaps.
    const CDataInfo& info = d.env.workspace.m_rawFileInfo.m_CurrentInfo;
    EXPECT_EQ(info.m_ValidCount, 10);
    EXPECT_EQ(info.m_RejectedCount, 1);
    EXPECT_EQ(info.m_GapCount, 3);
    EXPECT_EQ(d.env.shell->hints, std::vector<int>{1});
    ASSERT_FALSE(d.env.progress.values.empty());
    EXPECT_EQ(d.env.progress.values.front(), 0);
    EXPECT_EQ(d.env.progress.values.back(), 100);
}

TEST(ContTSDoc, ShownGapsHoldNoValues)
{
    LoadedDoc d(CurrentProfilerFile(), CAt(60), CAt(600), true);
    ASSERT_EQ(d.doc.GetSeriesLength(), 10);
    for (int slot : {3, 4, 5}) {
        EXPECT_EQ(d.Value(17, 0, slot), kMissingValue);
        EXPECT_EQ(d.Value(27, 0, slot), kMissingValue);
        EXPECT_EQ(d.Value(8, 5, slot), kMissingValue);
    }
    EXPECT_FLOAT_EQ(d.Value(17, 0, 6), FixtureAmplitude(7));
}

TEST(ContTSDoc, AveragesPairsOfSlots)
{
    // Two samples per interval: 120 s intervals from k = 1: (1,2) (3,gap) (gap,gap) (7,8) (9,10).
    LoadedDoc d(CurrentProfilerFile(), CAt(60), CAt(600), false, 2);
    ASSERT_EQ(d.doc.GetSeriesLength(), 5);
    EXPECT_FLOAT_EQ(d.Value(17, 2, 0), (51.0f + 52.0f) / 2);
    EXPECT_FLOAT_EQ(d.Value(17, 2, 1), (53.0f + 57.0f) / 2);
    EXPECT_FLOAT_EQ(d.Value(17, 2, 2), 57.0f);
    EXPECT_FLOAT_EQ(d.Value(17, 2, 3), (57.0f + 58.0f) / 2);
    EXPECT_FLOAT_EQ(d.Value(17, 2, 4), (59.0f + 60.0f) / 2);
    EXPECT_NEAR(d.Value(8, 0, 4), (0.190 + 0.200) / 2, 1e-6);
}

TEST(ContTSDoc, TitleCountsAndMountingDefault)
{
    LoadedDoc d(CurrentProfilerFile());
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.doc.GetTitle(), d.file.Path().stem().string() + ":curr(raw)");
    EXPECT_EQ(d.doc.GetSavedTitle(), d.doc.GetTitle());
    EXPECT_EQ(d.doc.GetNumberOfCells(), 20);
    EXPECT_EQ(d.doc.GetNumberOfBeams(), 3);
    EXPECT_EQ(d.doc.GetExpectedEnsembleCount(), 10);
    // 20 cells of 1.0 m behind 50 cm of blanking reach 20.5 m: 21 m.
    EXPECT_EQ(DefaultMountingDepth(20, 1.0, 50.0), 21.0);
    EXPECT_EQ(DefaultMountingDepth(20, 1.0, 0.0), 20.0);
}

} // namespace

namespace {

using namespace doctest;

struct BadLoadCase {
    const char* name;
    Bytes bytes;       // empty: no file written
    bool emptyPath;
    CSystemTime from, to;
    const char* message; // null: no message
};

TEST(ContTSDoc, BadInputGivesFalseAndItsMessage)
{
    Bytes badHeader = CurrentProfilerFile();
    badHeader[10] ^= 0xFF; // the hardware record's checksum no longer matches
    testsupport::DataFileBuilder manyCells(ProfilerConfig(3, 129));
    manyCells.Add(Profile(60, 3, 129, 100, 50));
    const BadLoadCase cases[] = {
        {"empty path", CurrentProfilerFile(), true, CAt(60), CAt(600), nullptr},
        {"missing file", {}, false, CAt(60), CAt(600), nullptr},
        {"bad header", badHeader, false, CAt(60), CAt(600), CContTSDoc::kInvalidHeaderText},
        {"129 cells", manyCells.Data(), false, CAt(60), CAt(600), CContTSDoc::kInvalidHeaderText},
        {"0 s segment", CurrentProfilerFile(), false, CAt(60), CAt(60), CContTSDoc::kTimeSpanText},
    };
    for (const BadLoadCase& c : cases) {
        DocEnv env(CContTSDoc::kViewsPerFrame);
        CContTSDoc doc(env.Context());
        CSystemTime from = c.from, to = c.to;
        std::string path;
        std::unique_ptr<testsupport::TempFile> file;
        if (!c.bytes.empty()) {
            file = std::make_unique<testsupport::TempFile>(c.bytes, ".zmp");
            path = file->PathString();
        } else {
            path = testsupport::UniqueTempPath(".zmp").string();
        }
        if (c.emptyPath)
            path.clear();
        EXPECT_FALSE(doc.LoadFile(path, CAt(0), CAt(660), from, to, &env.progress)) << c.name;
        if (c.message)
            EXPECT_EQ(env.notices.texts, std::vector<std::string>{c.message}) << c.name;
        else
            EXPECT_TRUE(env.notices.texts.empty()) << c.name;
        EXPECT_TRUE(env.shell->hints.empty()) << c.name;
        EXPECT_EQ(doc.GetSeriesLength(), 0) << c.name;
    }
}

TEST(ContTSDoc, MeasurementIntervalZeroStepsBySeconds)
{
    testsupport::DataFileBuilder file(ProfilerConfig(3, 20, 0));
    for (int s = 0; s <= 4; ++s)
        file.Add(Profile(s, 3, 20, 100, static_cast<uint8_t>(60 + s)));
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile f(file.Data(), ".zmp");
    CContTSDoc doc(env.Context());
    CSystemTime from, to;
    ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(4), from, to, nullptr));
    EXPECT_EQ(from, CAt(0));
    EXPECT_EQ(to, CAt(4));
    ASSERT_EQ(doc.GetSeriesLength(), 5);
    const float* v = nullptr;
    doc.GetGraphData().GetSeries(17, 0, nullptr, &v);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(v[k], 60.0f + k);
}

// The mapping is kept between builds while the file stays as it was; a file written anew
// (another size) is mapped again, and the build reads what it now holds.
TEST(ContTSDoc, KeepsTheMappingBetweenBuildsUntilTheFileChanges)
{
    const auto fileOf = [](int records, int first) {
        testsupport::DataFileBuilder file(ProfilerConfig(3, 20, 0));
        for (int s = 0; s < records; ++s)
            file.Add(Profile(s, 3, 20, 100, static_cast<uint8_t>(first + s)));
        return file.Data();
    };
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile f(fileOf(5, 60), ".zmp");
    CContTSDoc doc(env.Context());
    CSystemTime from, to;
    ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(4), from, to, nullptr));
    const CMemMapFile* kept = doc.GetKeptMapping();
    ASSERT_NE(kept, nullptr);
    const BYTE* view = kept->GetView();
    const auto firstValue = [&] {
        const float* v = nullptr;
        doc.GetGraphData().GetSeries(17, 0, nullptr, &v);
        return v[0];
    };
    EXPECT_FLOAT_EQ(firstValue(), 60.0f);

    doc.BuildSeries(nullptr);
    EXPECT_EQ(doc.GetKeptMapping(), kept);
    EXPECT_EQ(kept->GetView(), view);
    EXPECT_FLOAT_EQ(firstValue(), 60.0f);

    const std::vector<uint8_t> changed = fileOf(6, 90);
    {
        std::ofstream out(f.Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
    }
    doc.BuildSeries(nullptr);
    ASSERT_NE(doc.GetKeptMapping(), nullptr);
    EXPECT_EQ(doc.GetKeptMapping()->GetViewSize(), changed.size());
    EXPECT_FLOAT_EQ(firstValue(), 90.0f);
}

TEST(ContTSDoc, AveragedFilesTolerateAMeasurementIntervalOfLateness)
{
    // Records at 0, 60 and 150 s: the last is 30 s late.
    testsupport::DataFileBuilder file(ProfilerConfig(3, 20));
    for (int s : {0, 60, 150})
        file.Add(Profile(s, 3, 20, 100, 60));
    for (bool averaged : {false, true}) {
        DocEnv env(CContTSDoc::kViewsPerFrame);
        env.workspace.m_bAveragedFile = averaged;
        testsupport::TempFile f(file.Data(), ".zmp");
        CContTSDoc doc(env.Context());
        CSystemTime from = CAt(0), to = CAt(240);
        ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(240), from, to, nullptr));
        // Raw: a gap slot at 120 s shares its interval with the record at 150 s.
        EXPECT_EQ(doc.GetSeriesLength(), 3) << averaged;
        EXPECT_EQ(env.workspace.m_rawFileInfo.m_CurrentInfo.m_GapCount, averaged ? 0 : 1) << averaged;
    }
}

TEST(ContTSDoc, ProgressWithoutAFileSpanGivesOnlyTheEnds)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile f(CurrentProfilerFile(), ".zmp");
    CContTSDoc doc(env.Context());
    CSystemTime from = CAt(60), to = CAt(600);
    // File first = file last: the progress scale divides by 0.
    ASSERT_TRUE(doc.LoadFile(f.PathString(), CAt(0), CAt(0), from, to, &env.progress));
    EXPECT_EQ(env.progress.values, (std::vector<int>{0, 100}));
}

struct MoveCase {
    int64_t start;
    int64_t code;
    int step;
    BOOL result;
    int index;
};

TEST(ContTSDoc, MoveToTable)
{
    LoadedDoc d(CurrentProfilerFile()); // 10 intervals
    ASSERT_EQ(d.doc.GetSeriesLength(), 10);
    const MoveCase cases[] = {
        {5, NAV_FIRST, 1, FALSE, 0},  {5, NAV_PREVIOUS, 2, FALSE, 3}, {0, NAV_PREVIOUS, 1, FALSE, 0},
        {5, NAV_NEXT, 3, FALSE, 8},   {9, NAV_NEXT, 1, TRUE, 9},      {2, NAV_LAST, 1, FALSE, 9},
        {4, NAV_STAY_HIGH, 1, FALSE, 4}, {4, NAV_STAY_HIGH - 1, 1, FALSE, 4}, {4, NAV_STAY_LOW, 1, FALSE, 4},
        {4, 30, 1, TRUE, 9},            {4, -100, 1, FALSE, 0},
        {4, int64_t{1} << 40, 1, TRUE, 9},
    };
    for (const MoveCase& c : cases) {
        d.doc.m_viewSettings.m_PlaybackStep = 1;
        d.doc.MoveTo(c.start);
        d.doc.m_viewSettings.m_PlaybackStep = c.step;
        EXPECT_EQ(d.doc.MoveTo(c.code), c.result) << c.start << " " << c.code;
        EXPECT_EQ(d.doc.GetCurrentIndex(), c.index) << c.start << " " << c.code;
    }
    CContTSDoc empty;
    EXPECT_TRUE(empty.MoveTo(NAV_FIRST));
    EXPECT_EQ(empty.GetCurrentIndex(), -1);
}

TEST(ContTSDoc, ShowDataGapsCommandRebuildsAndRefreshes)
{
    LoadedDoc d(CurrentProfilerFile());
    EXPECT_FALSE(d.doc.IsShowDataGapsChecked());
    d.doc.OnViewShowDataGaps();
    EXPECT_TRUE(d.doc.IsShowDataGapsChecked());
    EXPECT_EQ(d.Value(17, 0, 4), kMissingValue);
    EXPECT_EQ(d.env.shell->hints, (std::vector<int>{1, 1}));
    EXPECT_EQ(d.env.shell->progress, (std::vector<std::string>{"Updating...  ", "end"}));
    d.env.workspace.m_bAveragedFile = true;
    EXPECT_FALSE(d.doc.IsProcessingStartEnabled());
}

TEST(ContTSDoc, TitleSuffixByStreamId)
{
    const std::pair<int, bool> ids[] = {{1, true},  {32, true}, {33, true},  {36, true}, {42, true},
                                        {43, true}, {129, true}, {34, false}, {0, false}, {106, false}};
    for (const auto& [id, suffix] : ids) {
        DocEnv env(0);
        env.workspace.m_rawFileInfo.m_Path = "/data/ABC.zmp";
        env.workspace.m_rawFileInfo.m_CurrentInfo.m_RecordId = id;
        CContTSDoc doc(env.Context());
        doc.UpdateTitle();
        EXPECT_EQ(doc.GetTitle(), suffix ? "ABC:curr(raw)" : "ABC") << id;
        env.workspace.m_processedFileInfo.m_Path = "/data/ABC.skb";
        env.workspace.m_processedFileInfo.m_CurrentInfo.m_RecordId = id;
        CContTSProcDoc proc(env.Context());
        proc.UpdateTitle();
        EXPECT_EQ(proc.GetTitle(), "ABC:curr(proc)") << id;
    }
}

} // namespace

namespace {

using namespace doctest;

TEST(ContTSDoc, Xb3rpPingsAverageIntoEnsemblesOfTheirFirstPingsTime)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(Xb3rpProfilerFile(), ".zmp");
    CContTSDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(182);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(182), from, to, nullptr));
    ASSERT_TRUE(doc.IsXb3rpInstrument());
    // Four ensembles; the last one is closed at the end of the data.
    ASSERT_EQ(doc.GetSeriesLength(), 4);
    const double* t = nullptr;
    const float* v = nullptr;
    doc.GetGraphData().GetSeries(17, 1, &t, &v);
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(v[e], 102.0 + 10 * e, 1e-4) << e;
        EXPECT_NEAR(t[e], CAt(60 * e).GetDateMs(), 1e-9) << e;
    }
}

TEST(ContTSDoc, Xb3rpPingsAfterTheWindowAreNotSummedIntoItsLastEnsemble)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(Xb3rpProfilerFile(), ".zmp");
    CContTSDoc doc(env.Context());
    // The window ends after e = 2's pings (120..122 s); e = 3's first ping at 180 s closes it.
    CSystemTime from = CAt(0), to = CAt(130);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(182), from, to, nullptr));
    ASSERT_EQ(doc.GetSeriesLength(), 3);
    const double* t = nullptr;
    const float* v = nullptr;
    doc.GetGraphData().GetSeries(17, 1, &t, &v);
    for (int e = 0; e < 3; ++e) {
        EXPECT_NEAR(v[e], 102.0 + 10 * e, 1e-4) << e;
        EXPECT_NEAR(t[e], CAt(60 * e).GetDateMs(), 1e-9) << e;
    }
}

TEST(ContTSDoc, Xb3rpPingsAfterAWindowBeforeThemFillNoSlots)
{
    // The same file through windows that end before the first ensemble's pings (0, 1 and 2 s,
    // amplitudes 100, 102, 104) or inside them: the pings after a window fill none of its
    // slots, and the pings inside it make its one ensemble alone.
    const struct {
        const char* name;
        int from, to;
        int ensembles;
        float amplitude; // of the first ensemble
    } cases[] = {
        {"a window before every ping", -180, -60, 0, 0.0f},
        {"a window that ends after the second ping", 0, 1, 1, 101.0f},
    };
    testsupport::TempFile file(Xb3rpProfilerFile(), ".zmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEnv env(CContTSDoc::kViewsPerFrame);
        CContTSDoc doc(env.Context());
        CSystemTime from = CAt(c.from), to = CAt(c.to);
        ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(-180), CAt(182), from, to, &env.progress));
        ASSERT_TRUE(doc.IsXb3rpInstrument());
        EXPECT_GE(doc.GetExpectedEnsembleCount(), 1);
        // The walk went through the file.
        ASSERT_FALSE(env.progress.values.empty());
        EXPECT_EQ(env.progress.values.back(), 100);
        ASSERT_EQ(doc.GetSeriesLength(), c.ensembles);
        if (c.ensembles == 0)
            continue;
        const double* t = nullptr;
        const float* v = nullptr;
        doc.GetGraphData().GetSeries(17, 1, &t, &v);
        EXPECT_NEAR(v[0], c.amplitude, 1e-4);
        EXPECT_NEAR(t[0], CAt(0).GetDateMs(), 1e-9);
    }
}

} // namespace

namespace {

using namespace doctest;

// Every value of a series over the doc's intervals.
std::vector<float> SeriesOf(CContTSDoc& doc, int id, int cell)
{
    const double* t = nullptr;
    const float* v = nullptr;
    const int n = doc.GetGraphData().GetSeries(id, cell, &t, &v);
    return std::vector<float>(v, v + n);
}

TEST(ContTSDoc, LoadWithoutDirectionsKeepsTheOtherSeriesAndRebuildsWhenTheyAreWanted)
{
    LoadedDoc with(CurrentProfilerFile(), CAt(60), CAt(600), false, 2);
    ASSERT_TRUE(with.loaded);

    DocEnv env{CContTSDoc::kViewsPerFrame};
    CContTSDoc doc(env.Context());
    doc.m_viewSettings.m_Samples = 2;
    doc.SetDirectionsWanted(false);
    CSystemTime from = CAt(60), to = CAt(600);
    ASSERT_TRUE(doc.LoadFile(with.file.PathString(), CAt(0), CAt(660), from, to, nullptr));
    ASSERT_EQ(doc.GetSeriesLength(), with.doc.GetSeriesLength());
    const int n = doc.GetSeriesLength();
    for (int cell : {0, 7, 19}) {
        EXPECT_EQ(SeriesOf(doc, GQ_DIRECTION, cell), std::vector<float>(n, kMissingValue)) << cell;
        for (int id : {GQ_SPEED, GQ_EAST, GQ_NORTH, GQ_BEAM1, GQ_AMP1, GQ_SNR_MEAN})
            EXPECT_EQ(SeriesOf(doc, id, cell), SeriesOf(with.doc, id, cell)) << id << " " << cell;
    }
    EXPECT_EQ(SeriesOf(doc, GQ_HEADING, 0), SeriesOf(with.doc, GQ_HEADING, 0));
    // The last ensemble's results are those of a load with directions.
    EXPECT_EQ(std::memcmp(doc.GetProfile().m_CellResult, with.doc.GetProfile().m_CellResult,
                          sizeof with.doc.GetProfile().m_CellResult),
              0);

    // Wanted again: rebuilt with progress, views told, and the directions are there.
    env.shell->hints.clear();
    doc.SetDirectionsWanted(true);
    EXPECT_EQ(env.shell->progress, (std::vector<std::string>{"Updating...  ", "end"}));
    EXPECT_EQ(env.shell->hints, std::vector<int>{1});
    for (int cell : {0, 19}) {
        const std::vector<float> d = SeriesOf(doc, GQ_DIRECTION, cell);
        EXPECT_EQ(d, SeriesOf(with.doc, GQ_DIRECTION, cell)) << cell;
        EXPECT_NE(d[0], kMissingValue);
    }
    // Wanted while they are there already: nothing is rebuilt.
    doc.SetDirectionsWanted(true);
    EXPECT_EQ(env.shell->hints, std::vector<int>{1});
}

TEST(ContTSDoc, WantingDirectionsBeforeAnyLoadBuildsNothing)
{
    DocEnv env{CContTSDoc::kViewsPerFrame};
    CContTSDoc doc(env.Context());
    doc.SetDirectionsWanted(false);
    doc.SetDirectionsWanted(true);
    EXPECT_TRUE(doc.AreDirectionsWanted());
    EXPECT_TRUE(env.shell->progress.empty());
    EXPECT_TRUE(env.shell->hints.empty());
}

// 21 cells of 1.00 m (cell-size word 5354 at 1 MHz) behind the timing's blanking of -10 cm
// reach 20.9 m: a load without a mounting depth takes 21 m, and depths count down from it.
Bytes TwentyOneMetreProfiler()
{
    testsupport::ConfigSetup s = ProfilerConfig(3, 21);
    s.userWords[usercfg::CELL_SIZE] = 5354;
    testsupport::DataFileBuilder file(s);
    for (int k = 1; k <= 3; ++k)
        file.Add(Profile(60 * k, 3, 21, 100, 50));
    return file.Data();
}

TEST(ContTSDoc, WholeLoadTakesTheMountingDefaultAndMeasuresDepthsFromIt)
{
    testsupport::TempFile file(TwentyOneMetreProfiler(), ".zmp");
    auto load = [&](CContTSDoc& doc) {
        CSystemTime from = CAt(60), to = CAt(180);
        return doc.LoadFile(file.PathString(), CAt(0), CAt(240), from, to, nullptr);
    };
    DocEnv env{CContTSDoc::kViewsPerFrame}, env2{CContTSDoc::kViewsPerFrame}, env3{CContTSDoc::kViewsPerFrame};
    CContTSDoc plain(env.Context()), depth(env2.Context()), kept(env3.Context());
    depth.m_viewSettings.m_DepthAxis = TRUE;
    kept.m_viewSettings.m_MountingDepth = 12.5; // already set: kept
    ASSERT_TRUE(load(plain));
    ASSERT_TRUE(load(depth));
    ASSERT_TRUE(load(kept));
    EXPECT_EQ(env.workspace.m_rawFileInfo.m_Config.m_CellSize, 1.0);
    EXPECT_EQ(plain.GetMountingDepth(), 21.0);
    EXPECT_EQ(depth.GetMountingDepth(), 21.0);
    EXPECT_EQ(kept.GetMountingDepth(), 12.5);

    double t = 0;
    const float *heights = nullptr, *depths = nullptr, *v = nullptr;
    ASSERT_EQ(plain.GetGraphData().GetProfile(GQ_AMP1, 0, &t, &heights, &v), 21);
    ASSERT_EQ(depth.GetGraphData().GetProfile(GQ_AMP1, 0, &t, &depths, &v), 21);
    EXPECT_GT(heights[20], heights[0]);
    for (int c : {0, 20})
        EXPECT_NEAR(depths[c], -(21.0 - heights[c]), 1e-5) << c;
}

} // namespace

namespace {

// A profiler file of varied values for comparing loads by column with loads cell by cell:
// random velocities (the extremes among them) and amplitudes, an attitude and orientation
// that change from record to record, two gaps, a record of the wrong cell count, one with
// a bad checksum and records on both sides of the segment.
struct VariedProfiler {
    int beams, cells, system, id;
};

Bytes VariedProfilerFile(const VariedProfiler& p, uint32_t seed)
{
    testsupport::ConfigSetup s = ProfilerConfig(p.beams, p.cells);
    s.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(p.system);
    testsupport::DataFileBuilder file(s);
    std::mt19937 random(seed);
    auto between = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int k = 0; k <= 40; ++k) {
        if (k == 9 || k == 10 || k == 25)
            continue; // gaps
        testsupport::ProfileFields f;
        f.id = static_cast<uint8_t>(p.id);
        f.clock = At(60 * k + (k == 30 ? 20 : 0)); // one record late within its slot
        f.beams = p.beams;
        f.cells = k == 17 ? p.cells - 1 : p.cells;
        f.pressure = static_cast<uint32_t>(between(0, 200000));
        for (int i = 0; i < f.beams * f.cells; ++i) {
            const int pick = between(0, 40);
            f.velocity.push_back(static_cast<int16_t>(pick == 0 ? -32768 : pick == 1 ? 32767 : between(-3000, 3000)));
            f.amplitude.push_back(static_cast<uint8_t>(between(0, 255)));
        }
        Bytes r = testsupport::BuildProfile(f);
        bytes::PutU16(r.data(), 18, static_cast<uint16_t>(between(0, 3599)));  // heading
        bytes::PutU16(r.data(), 20, static_cast<uint16_t>(between(-300, 300))); // pitch
        bytes::PutU16(r.data(), 22, static_cast<uint16_t>(between(-300, 300))); // roll
        r[25] = static_cast<uint8_t>(between(0, 3) == 0 ? 1 : 0);              // downward now and then
        testsupport::RefreshChecksum(r);
        if (k == 21)
            r[40] ^= 0x55; // the checksum no longer matches
        file.Add(r);
    }
    return file.Data();
}

struct ColumnLoad {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    CContTSDoc doc{env.Context()};
    BOOL loaded = FALSE;
    ColumnLoad(const std::string& path, bool columns, int samples, bool gaps, bool directions, int threads = 0)
    {
        doc.SetColumnsAllowed(columns, threads);
        doc.SetDirectionsWanted(directions);
        doc.m_viewSettings.m_Samples = samples;
        doc.m_viewSettings.m_ShowDataGaps = gaps ? TRUE : FALSE;
        CSystemTime from = CAt(120), to = CAt(2220);
        loaded = doc.LoadFile(path, CAt(0), CAt(2400), from, to, nullptr);
    }
};

// Every series, time and the last ensemble's results of two documents are the same bits.
void ExpectSameBits(CContTSDoc& a, CContTSDoc& b, int cells)
{
    ASSERT_EQ(a.GetSeriesLength(), b.GetSeriesLength());
    const size_t n = static_cast<size_t>(a.GetSeriesLength());
    for (int id = 0; id <= 46; ++id) {
        for (int cell = -1; cell < cells; ++cell) {
            const double *ta = nullptr, *tb = nullptr;
            const float *va = nullptr, *vb = nullptr;
            a.GetGraphData().GetSeries(id, cell, &ta, &va);
            b.GetGraphData().GetSeries(id, cell, &tb, &vb);
            ASSERT_EQ(std::memcmp(ta, tb, n * sizeof(double)), 0) << id;
            ASSERT_EQ(std::memcmp(va, vb, n * sizeof(float)), 0) << "id " << id << " cell " << cell;
        }
    }
    EXPECT_EQ(std::memcmp(a.GetProfile().m_CellResult, b.GetProfile().m_CellResult, sizeof a.GetProfile().m_CellResult),
              0);
    EXPECT_EQ(std::memcmp(a.GetProfile().m_Cell, b.GetProfile().m_Cell, sizeof a.GetProfile().m_Cell), 0);
    EXPECT_EQ(a.GetProfile().m_Pressure, b.GetProfile().m_Pressure);
}

} // namespace

TEST(ContTSDoc, LoadsByColumnGiveTheBitsOfLoadsCellByCell)
{
    const VariedProfiler kinds[] = {
        {3, 20, 2, REC_PROFILE}, {3, 20, 1, REC_PROFILE}, {3, 20, 0, REC_PROFILE}, {2, 7, 2, REC_PROFILE},
        {2, 7, 0, REC_TWO_BEAM_PROFILE}, {4, 13, 2, REC_PROFILE}, {4, 13, 1, REC_PROFILE}, {3, 128, 2, REC_LARGE_PROFILE},
        {3, 1, 2, REC_PROFILE_ALT}, {3, 5, 0, REC_PROFILE_EXT},
    };
    uint32_t seed = 1;
    for (const VariedProfiler& p : kinds) {
        testsupport::TempFile file(VariedProfilerFile(p, seed++), ".zmp");
        for (int samples : {1, 3}) {
            for (bool gaps : {false, true}) {
                SCOPED_TRACE(testing::Message() << "beams " << p.beams << " cells " << p.cells << " system " << p.system
                                                << " id " << p.id << " samples " << samples << " gaps " << gaps);
                const bool directions = !(samples == 3 && gaps);
                ColumnLoad byCell(file.PathString(), false, samples, gaps, directions);
                // One thread, a few and as many as the processor has share out the cells.
                ColumnLoad byColumn(file.PathString(), true, samples, gaps, directions, samples == 1 ? 1 : gaps ? 3 : 0);
                ASSERT_TRUE(byCell.loaded);
                ASSERT_TRUE(byColumn.loaded);
                ExpectSameBits(byCell.doc, byColumn.doc, p.cells);
                // A second build of the same documents starts from the state the first left.
                byCell.doc.m_viewSettings.m_Samples = byColumn.doc.m_viewSettings.m_Samples = 2;
                byCell.doc.BuildSeries(nullptr);
                byColumn.doc.BuildSeries(nullptr);
                ExpectSameBits(byCell.doc, byColumn.doc, p.cells);
            }
        }
    }
}

// Many batches of ensembles, more than the queue holds at once, with gaps between them (the
// threads hand the open sums back and take them again) or without, and intervals of several
// ensembles owned by different threads in turn. With intervals of 64 ensembles a thread's run
// of intervals fills a batch: most batches have work for one thread only, and without gaps
// each batch's first ensemble finishes an interval of the thread before.
TEST(ContTSDoc, LongLoadsByColumnGiveTheBitsOfLoadsCellByCell)
{
    constexpr int kRecords = 20000;
    for (bool gaps : {true, false}) {
        testsupport::ConfigSetup s = ProfilerConfig(3, 6);
        testsupport::DataFileBuilder file(s);
        std::mt19937 random(7);
        for (int k = 0; k < kRecords; ++k) {
            if (gaps && k % 4999 == 17)
                continue; // a gap now and then
            testsupport::ProfileFields f;
            f.clock = At(60 * k);
            f.beams = 3;
            f.cells = 6;
            for (int i = 0; i < 18; ++i) {
                f.velocity.push_back(static_cast<int16_t>(std::uniform_int_distribution<int>(-2000, 2000)(random)));
                f.amplitude.push_back(static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random)));
            }
            Bytes r = testsupport::BuildProfile(f);
            bytes::PutU16(r.data(), 18, static_cast<uint16_t>(k % 7 == 0 ? 100 + k % 3000 : 100)); // heading
            testsupport::RefreshChecksum(r);
            file.Add(r);
        }
        testsupport::TempFile path(file.Data(), ".zmp");
        for (int samples : {1, 3, 64}) {
            for (int threads : {1, 3, 8}) {
                SCOPED_TRACE(testing::Message() << "gaps " << gaps << " samples " << samples << " threads " << threads);
                DocEnv env{CContTSDoc::kViewsPerFrame};
                CContTSDoc byCell(env.Context()), byColumn(env.Context());
                for (CContTSDoc* doc : {&byCell, &byColumn}) {
                    doc->SetColumnsAllowed(doc == &byColumn, threads);
                    doc->m_viewSettings.m_Samples = samples;
                    CSystemTime from = CAt(0), to = CAt(60 * (kRecords - 1));
                    ASSERT_TRUE(doc->LoadFile(path.PathString(), CAt(0), CAt(60 * kRecords), from, to, nullptr));
                }
                ExpectSameBits(byCell, byColumn, 6);
            }
        }
    }
}

namespace {

using namespace doctest;

// A clock that steps: records k = 0..39 every 60 s, k = 5 one second early and k = 6 one
// second late; amplitude 10 + k.
Bytes SteppedClockFile()
{
    testsupport::DataFileBuilder file(ProfilerConfig(3, 4));
    for (int k = 0; k < 40; ++k) {
        const int64_t t = 60 * k + (k == 5 ? -1 : k == 6 ? 1 : 0);
        file.Add(Profile(t, 3, 4, static_cast<int16_t>(100 + k), static_cast<uint8_t>(10 + k)));
    }
    return file.Data();
}

// Every record of the window enters the series, by either path: the early record shares the
// interval before it, the late one's gap slot (at the early record's next slot time) shares
// its interval with it, and the window's last record has an interval of its own.
TEST(ContTSDoc, AClockStepLeavesNoRecordOfTheWindowOut)
{
    testsupport::TempFile file(SteppedClockFile(), ".zmp");
    struct Interval {
        int64_t seconds;
        float amplitude;
    };
    std::vector<Interval> expected;
    for (int k = 0; k < 40; ++k) {
        if (k == 4 || k == 5)
            continue;
        expected.push_back({60 * k + (k == 6 ? 1 : 0), static_cast<float>(10 + k)});
        if (k == 3)
            expected.push_back({299, (14.0f + 15.0f) / 2});
    }
    for (bool gaps : {false, true}) {
        for (int threads : {-1, 1, 3}) { // -1: cell by cell
            SCOPED_TRACE(testing::Message() << "gaps " << gaps << " threads " << threads);
            DocEnv env{CContTSDoc::kViewsPerFrame};
            CContTSDoc doc(env.Context());
            doc.SetColumnsAllowed(threads > 0, std::max(threads, 0));
            doc.m_viewSettings.m_ShowDataGaps = gaps ? TRUE : FALSE;
            CSystemTime from = CAt(0), to = CAt(60 * 39);
            ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(60 * 39), from, to, nullptr));
            ASSERT_EQ(doc.GetSeriesLength(), static_cast<int>(expected.size()));
            const double* t = nullptr;
            const float* v = nullptr;
            doc.GetGraphData().GetSeries(GQ_AMP1, 2, &t, &v);
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(t[i], CAt(expected[i].seconds).GetDateMs(), 1e-9) << i;
                EXPECT_FLOAT_EQ(v[i], expected[i].amplitude) << i;
            }
            const CDataInfo& info = env.workspace.m_rawFileInfo.m_CurrentInfo;
            EXPECT_EQ(info.m_ValidCount, static_cast<int>(expected.size()));
            EXPECT_EQ(info.m_GapCount, 1);
        }
    }
}

} // namespace

namespace {

using namespace doctest;

// Headings average as unit vectors, by either path: 355 and 5 degrees give north, never the
// 180 of their arithmetic mean (and 80 and 100 give 90).
TEST(ContTSDoc, HeadingsAverageAsUnitVectors)
{
    testsupport::DataFileBuilder file(ProfilerConfig(3, 4));
    for (int k = 0; k < 6; ++k) {
        Bytes r = Profile(60 * k, 3, 4, 100, 50);
        const uint16_t tenths[] = {3550, 50, 50, 3550, 800, 1000};
        bytes::PutU16(r.data(), 18, tenths[k]);
        testsupport::RefreshChecksum(r);
        file.Add(r);
    }
    testsupport::TempFile path(file.Data(), ".zmp");
    for (int threads : {-1, 1, 3}) { // -1: cell by cell
        DocEnv env{CContTSDoc::kViewsPerFrame};
        CContTSDoc doc(env.Context());
        doc.SetColumnsAllowed(threads > 0, std::max(threads, 0));
        doc.m_viewSettings.m_Samples = 2;
        CSystemTime from = CAt(0), to = CAt(300);
        ASSERT_TRUE(doc.LoadFile(path.PathString(), CAt(0), CAt(300), from, to, nullptr));
        const std::vector<float> heading = SeriesOf(doc, GQ_HEADING, 0);
        ASSERT_EQ(heading.size(), 3u) << threads;
        for (int i : {0, 1})
            EXPECT_LT(std::min(std::fabs(heading[i]), std::fabs(heading[i] - 360.0f)), 1e-3f) << threads << " " << i;
        EXPECT_NEAR(heading[2], 90.0f, 1e-3f) << threads;
    }
}

} // namespace
