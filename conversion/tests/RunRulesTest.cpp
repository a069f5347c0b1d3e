// The tables of the run: which files an id opens under which bits, the size rule of each id,
// the time checks, the span, the XB3RP configuration record and the progress.
#include "conversion/tests/ConvertFixtures.h"

#include "core/ProgressSink.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

// The files of a CQlFile by output name.
std::vector<std::pair<std::string, const CStdioFileExt*>> NamedFiles(const CQlFile& f)
{
    // The order of this list is the order of names in the expected strings, so an entry added or
    // moved here changes them. The pointers lead into f and are good only as long as it lives.
    std::vector<std::pair<std::string, const CStdioFileExt*>> all = {
        {".hdr", &f.m_headerFile}, {".dat", &f.m_dataFile}, {"_ENU.dat", &f.m_enuFile}, {".csv", &f.m_csvFile},
        {".nmea", &f.m_nmeaFile}, {".dia", &f.m_diagFile}, {".sen", &f.m_sensorFile},
        {".vhd", &f.m_velocityHeaderFile}, {".hr2", &f.m_hrFile}, {".whd", &f.m_waveHeaderFile},
        {".wad", &f.m_waveDataFile}, {".wap", &f.m_waveParamFile}, {".wbd", &f.m_waveBandFile},
        {".was", &f.m_waveSpectrumFile}, {".wcf", &f.m_fourierFile}, {".lev", &f.m_levelFile},
        {".stg", &f.m_stageFile}, {".pck", &f.m_probeCheckFile}, {".adv", &f.m_binaryFile}};
    // Names count from 1 and indexes from 0. The files are grouped by beam, not by type, which is
    // why velocity and amplitude together read ".v1 .a1 .v2 .a2".
    for (int b = 0; b < 4; ++b) {
        all.push_back({".v" + std::to_string(b + 1), &f.m_velocityFiles[b]});
        all.push_back({".a" + std::to_string(b + 1), &f.m_amplitudeFiles[b]});
        all.push_back({".c" + std::to_string(b + 1), &f.m_correlationFiles[b]});
        all.push_back({".ra" + std::to_string(b + 1), &f.m_rangeFiles[b]});
    }
    return all;
}

// Joins the names of the open files, each followed by a blank. Expected strings therefore end in a
// blank, and no open file gives an empty string.
std::string OpenNames(const CQlFile& f)
{
    std::string names;
    for (const auto& [name, file] : NamedFiles(f))
        if (file->IsOpen())
            names += name + " ";
    return names;
}

} // namespace

// Opens the outputs for one record id at a time, without converting anything. The same bit can
// mean different files: EXPORT_VELOCITY gives ".v1" for 0x21, adds ".hr2" for 0x2A and gives
// ".dat" for 0x10. A range record of 9 beams still opens only four files.
TEST(OutputFiles, IdAndBitsChooseTheFilesOpened)
{
    struct Case {
        uint8_t id;
        uint32_t bits;
        int beams;
        const char* opened; // in the order NamedFiles lists them
    } cases[] = {
        {0x21, EXPORT_VELOCITY | EXPORT_AMPLITUDE, 3, ".v1 .a1 .v2 .a2 .v3 .a3 "},
        {0x21, EXPORT_CORRELATION, 3, ""},
        {0x2A, EXPORT_CORRELATION, 2, ".c1 .c2 "},
        {0x2A, EXPORT_VELOCITY, 1, ".hr2 .v1 "},
        {0x2B, EXPORT_CORRELATION | EXPORT_SENSORS, 4, ".sen .c1 .c2 .c3 .c4 "},
        {0x21, EXPORT_PROFILE | EXPORT_PROFILE_CSV | EXPORT_NMEA | EXPORT_SENSORS, 3, ".dat .csv .nmea .sen "},
        {0x21, EXPORT_HEADER, 3, ""},
        {0x04, EXPORT_HEADER, 3, ".hdr "},
        {0x01, EXPORT_VELOCITY, 3, ".dat "},
        {0x10, EXPORT_VELOCITY, 3, ".dat "},
        {0x10, EXPORT_BINARY_VELOCITY, 3, ""}, // only the lab velocimeter writes ".adv"
        {0x51, EXPORT_VELOCITY | EXPORT_BINARY_VELOCITY, 3, ".dat .adv "},
        {0x50, EXPORT_BINARY_VELOCITY, 3, ".adv "},
        {0x50, EXPORT_VELOCITY, 3, ""},
        {0x12, EXPORT_VELOCITY, 3, ".vhd "},
        {0x11, EXPORT_SENSORS, 3, ".sen "},
        {0x07, EXPORT_VELOCITY, 3, ".pck "},
        {0x30, EXPORT_WAVE, 3, ".wad "},
        {0x31, EXPORT_WAVE | EXPORT_WAVE_LEVEL, 3, ".whd .lev "},
        {0x60, EXPORT_WAVE, 3, ".wap "},
        {0x61, EXPORT_WAVE, 3, ".wbd "},
        {0x62, EXPORT_WAVE, 3, ".was "},
        {0x63, EXPORT_WAVE, 3, ".wcf "},
        {0x41, EXPORT_RANGE, 2, ".ra1 .ra2 "},
        {0x41, EXPORT_RANGE, 9, ".ra1 .ra2 .ra3 .ra4 "},
        {0x42, EXPORT_SENSORS, 3, ".stg "},
        {0x80, EXPORT_DIAGNOSTICS, 3, ".dia "},
        {0xEE, 0x1FFFF, 3, ""},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        CQlFile file;
        std::string error;
        // A pair of id and bits that opens nothing is a success too, as for 0xEE with many bits
        // set. False is kept for a file that cannot be written.
        EXPECT_TRUE(file.OpenOutputFile(c.id, c.bits, c.beams, (dir.path / "B").string(), error)) << int(c.id);
        EXPECT_EQ(OpenNames(file), c.opened) << std::hex << int(c.id) << " " << c.bits;
        // A second record of the id opens nothing again.
        EXPECT_TRUE(file.OpenOutputFile(c.id, c.bits, c.beams, (dir.path / "B").string(), error));
        // TRUE discards the files instead of keeping them, and the directory must be empty
        // afterwards.
        file.CloseOutputFiles(TRUE, false);
        EXPECT_TRUE(fs::is_empty(dir.path)) << "discarded files leave nothing";
    }
}

// A failure within one group of files ends that group but not the call: the groups after it are
// still opened, and the result is false.
TEST(OutputFiles, FailedBeamTwoStillOpensTheAmplitudeFilesAndNamesItself)
{
    ScopedDir dir;
    // A directory with the name of the output makes opening the file fail without any change to
    // access rights.
    fs::create_directories(dir.path / "B.v2");
    CQlFile file;
    std::string error;
    EXPECT_FALSE(file.OpenOutputFile(0x21, EXPORT_VELOCITY | EXPORT_AMPLITUDE, 3, (dir.path / "B").string(), error));
    // ".v3" is missing because the velocity files stop at the failed beam. ".v1" stays open, so
    // the caller still has to close what was opened.
    EXPECT_EQ(OpenNames(file), ".v1 .a1 .a2 .a3 ");
    // Only the start of the message is compared, as the reason after the path comes from the
    // system.
    EXPECT_EQ(error.rfind("Export stopped: cannot write " + (dir.path / "B.v2").string() + ": ", 0), 0u) << error;
    file.CloseOutputFiles(TRUE, false);
}

TEST(RunRules, SizeRuleOfEachId)
{
    // Makes the four bytes a record starts with: sync byte, id and size. The size is stored in
    // 16-bit words, so 50 bytes are written as 25.
    auto header = [](uint8_t id, int bytes) {
        std::array<uint8_t, 4> h{0xA5, id, 0, 0};
        bytes::PutU16(h.data(), 2, static_cast<uint16_t>(bytes / 2));
        return h;
    };
    struct Case {
        uint8_t id;
        int bytes;
        // Whether a user configuration was found. With one, the size of a profile must agree with
        // its beams and cells: 0x21 takes 50 bytes and refuses 52. Without one, the beams and
        // cells are worked out and returned.
        bool user;
        bool accepted;
        int beams, cells; // derived, -1 for none
    } cases[] = {
        {0x11, 28, true, true, -1, -1},   {0x11, 30, true, false, -1, -1},  {0x12, 42, true, true, -1, -1},
        {0x02, 16, true, true, -1, -1},   {0x02, 32, true, true, -1, -1},   {0x02, 24, true, false, -1, -1},
        {0x71, 72, true, true, -1, -1},   {0x71, 60, true, false, -1, -1},  {0x31, 60, true, true, -1, -1},
        {0x30, 24, true, true, -1, -1},   {0x0F, 8, true, true, -1, -1},    {0x05, 48, true, true, -1, -1},
        // 0x21 of 3 beams and 2 cells: 32 + 3 x 2 x 3 = 50 bytes.
        {0x21, 50, true, true, -1, -1},   {0x21, 52, true, false, -1, -1},  {0x21, 50, false, true, 3, 2},
        // 0x2A of 3 beams and 2 cells: 56 + 4 x 6 = 80 bytes.
        {0x2A, 80, true, true, -1, -1},   {0x2A, 80, false, true, 3, 2},
        {0x20, 138, false, true, 3, 2}, // 120 + 3 x 3 x 2 = 138 bytes
        {0xEE, 40, true, false, -1, -1},  {0x21, 0, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        CQlFile file;
        // Each row starts from a new file with 3 beams and 2 cells, so no row sees counts left by
        // another.
        file.m_userFound = c.user ? 1 : 0;
        file.m_beams = 3;
        file.m_cells = 2;
        const auto h = header(c.id, c.bytes);
        // -1 cannot be a real count, so it shows that beams and cells were left untouched when the
        // configuration already gives them.
        int size = 0, beams = -1, cells = -1;
        EXPECT_EQ(file.ValidateRecordSize(h.data(), size, beams, cells) != FALSE, c.accepted)
            << std::hex << int(c.id) << std::dec << " " << c.bytes;
        // For a refused record only the return value is checked, not what the outputs hold.
        if (c.accepted) {
            EXPECT_EQ(size, c.bytes);
            EXPECT_EQ(beams, c.beams) << std::hex << int(c.id);
            EXPECT_EQ(cells, c.cells) << std::hex << int(c.id);
        }
    }
    // The velocimeter sample has no size word: 4 x beams + 12 bytes.
    CQlFile file;
    // The last two bytes are data, not a size, and must not be read as one. The beams are those of
    // a new file, 3, so the size is 4 x 3 + 12 = 24.
    const std::array<uint8_t, 4> pv{0xA5, 0x10, 0x33, 0x44};
    int size = 0, beams = 0, cells = 0;
    EXPECT_TRUE(file.ValidateRecordSize(pv.data(), size, beams, cells));
    EXPECT_EQ(size, 24);
}

// The result is 0 for a record to convert, -1 for one to skip and 1 for one after the span. Both
// the order of records and the span from 09:00 to 11:00 are tested.
TEST(RunRules, TimeChecks)
{
    const SYSTEMTIME t = MakeTime(2024, 1, 2, 10, 0, 0);
    const COleDateTime start(MakeTime(2024, 1, 2, 9, 0, 0)), end(MakeTime(2024, 1, 2, 11, 0, 0));
    struct Case {
        const char* name;
        // Kind 1 is the velocimeter, which may have several records within a second. For kind 2
        // the same second counts as a discrepancy.
        int kind;
        SYSTEMTIME previous; // year 0: none
        SYSTEMTIME record;
        int result;
    } cases[] = {
        {"first record inside", 2, {}, t, 0},
        {"same second", 2, t, t, -1},
        {"earlier than the previous", 2, t, AddSeconds(t, -1), -1},
        {"one second on", 2, t, AddSeconds(t, 1), 0},
        {"velocimeter never has a discrepancy", 1, t, t, 0},
        {"before the span", 2, {}, MakeTime(2024, 1, 2, 8, 59, 59), -1},
        {"after the span", 2, {}, MakeTime(2024, 1, 2, 11, 0, 1), 1},
        {"span end itself", 2, {}, MakeTime(2024, 1, 2, 11, 0, 0), 0},
    };
    for (const Case& c : cases) {
        CQlFile file;
        file.m_kind = c.kind;
        // An invalid time stands for "no record yet", so the first record has nothing to be
        // compared with.
        file.m_prevTime.SetStatus(COleDateTime::invalid);
        file.m_convFirst.SetStatus(COleDateTime::invalid);
        // The braces in the table give an all-zero time, whose year 0 cannot belong to a real
        // record.
        if (c.previous.wYear != 0)
            file.m_prevTime = COleDateTime(c.previous);
        COleDateTime recordTime;
        EXPECT_EQ(file.CheckTimeDiscrepancy(c.record, &start, &end, recordTime), c.result) << c.name;
        // The converted span starts only with an accepted record. If a skipped one set it, the
        // span returned to the caller would begin too early.
        EXPECT_EQ(file.m_convFirst.GetStatus() == COleDateTime::valid, c.result == 0) << c.name;
    }
}

TEST(RunRules, SpanEndStopsTheLoopAndTheConvertedSpanIsReturned)
{
    ScopedDir dir;
    // The records lie at 10:00, 10:10, 10:20 and 10:30 and the span runs from 10:05 to 10:25, so
    // the two in the middle are converted.
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    DataFileBuilder b(ProfilerSetup(3, 1));
    for (int k = 0; k < 4; ++k)
        b.Add(WorkedProfile(AddSeconds(t0, 600 * k)));
    const fs::path raw = dir.path / "S.zmp";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.Data().data()), static_cast<std::streamsize>(b.Size()));
    // Keeps the reported percentages in order, so that the whole sequence can be checked after the
    // run.
    class Recorder final : public IProgressSink {
    public:
        void Progress(int p) override { values.push_back(p); }
        std::vector<int> values;
    } progress;
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    // Both are input and output: Convert reads the limits from them and puts the times of the
    // first and last converted records in their place, here 10:10 and 10:20.
    COleDateTime start(AddSeconds(t0, 300)), end(AddSeconds(t0, 1500));
    ASSERT_TRUE(file.Convert(raw.string(), &start, &end, EXPORT_SENSORS, 0, 0, 0, 0, ";", &progress));
    EXPECT_EQ(file.GetMeasurementCount(), 2);
    EXPECT_EQ(COleDateTime(start).GetMinute(), 10);
    EXPECT_EQ(COleDateTime(end).GetMinute(), 20);
    // The checks below use the first and the last value, which an empty list does not have.
    ASSERT_FALSE(progress.values.empty());
    for (size_t i = 1; i < progress.values.size(); ++i)
        EXPECT_GT(progress.values[i], progress.values[i - 1]);
    // The end is reported as 100 even though the run stops at the span's end. The values rise
    // strictly, so none is sent twice, and 0 is not sent at all.
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_GT(progress.values.front(), 0);
}

namespace {

// An XB3RP configuration record and pings of 4 beams and 2 cells one second apart from
// 10:00:00.250.
Bytes XbPings(int count)
{
    // The configuration record comes first and has the same 4 beams and 2 cells as the pings after
    // it.
    Xb3rpRecordSetup xs;
    xs.beams = 4;
    xs.cells = 2;
    Bytes data = BuildXb3rpConfigRecord(xs);
    for (int k = 0; k < count; ++k) {
        Xb3rpProfileFields f;
        // k is the seconds field itself, so a count above 60 would not give valid clocks.
        f.clock = MakeTime(2024, 1, 2, 10, 0, k, 250);
        f.beams = 4;
        f.cells = 2;
        f.counter = k + 1;
        Append(data, BuildXb3rpProfile(f));
    }
    return data;
}

} // namespace

TEST(RunRules, XbConfigurationRecordIsSkippedAndASpanOfPingsKeepsItsMilliseconds)
{
    ScopedDir dir;
    const Bytes data = XbPings(3);
    const fs::path raw = dir.path / "X.zmp";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    COleDateTime start, end;
    start.SetStatus(COleDateTime::invalid);
    end.SetStatus(COleDateTime::invalid);
    ASSERT_TRUE(file.Convert(raw.string(), &start, &end, EXPORT_NMEA, 0, 0, 1, 0, ";"));
    // The configuration record is neither a gap nor a measurement: three pings give a count of 3.
    EXPECT_EQ(file.GetDataGapCount(), 0);
    EXPECT_EQ(file.GetMeasurementCount(), 3);
    CSystemTime first, last;
    // The dates are read back with their milliseconds, so the span must be exactly that of the
    // pings, from 10:00:00.250 to 10:00:02.250.
    first.SetDateMs(start);
    last.SetDateMs(end);
    EXPECT_EQ(first.wSecond, 0);
    EXPECT_EQ(first.wMilliseconds, 250);
    EXPECT_EQ(last.wSecond, 2);
    EXPECT_EQ(last.wMilliseconds, 250);
    const std::vector<std::string> lines = Lines(ReadText(dir.path / "X.nmea"));
    ASSERT_FALSE(lines.empty());
    // The number after the sentence name is the beam count, 4.
    EXPECT_EQ(lines[0].rfind("$PQVMI,4,", 0), 0u) << lines[0];
}

// The span given to the run, in whole seconds, picks the pings inside it; the run stops at the
// first ping after it.
TEST(RunRules, XbPingsOutsideTheGivenSpanAreLeftOut)
{
    ScopedDir dir;
    const Bytes data = XbPings(5);
    const fs::path raw = dir.path / "X.zmp";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    // The pings lie at 0.250 to 4.250 s. The one at 2.250 s is later than the end of 2 s but still
    // counts, because the limits are compared in whole seconds. That leaves the pings at 1.250 and
    // 2.250 s.
    COleDateTime start(2024, 1, 2, 10, 0, 1);
    COleDateTime end(2024, 1, 2, 10, 0, 2);
    ASSERT_TRUE(file.Convert(raw.string(), &start, &end, EXPORT_NMEA, 0, 0, 1, 0, ";"));
    EXPECT_EQ(file.GetMeasurementCount(), 2);
    CSystemTime first, last;
    first.SetDateMs(start);
    last.SetDateMs(end);
    EXPECT_EQ(first.wSecond, 1);
    EXPECT_EQ(last.wSecond, 2);
}

TEST(RunRules, RangeRecordWithoutBeamsIsAGap)
{
    // The values just outside the 1 to 4 beams that have a range file.
    for (uint16_t beams : {0, 5}) {
        ScopedDir dir;
        RawAmplitudeFields f;
        f.clock = MakeTime(2024, 1, 2, 10, 0, 0);
        f.beams = 2;
        f.cells = 4;
        Bytes r = BuildRawAmplitude(f);
        // The count is changed after the build, so the record keeps the size of 2 beams and 4
        // cells. With the sum renewed, the beam count alone makes it a gap.
        bytes::PutU16(r.data(), 10, beams);
        RefreshChecksum(r);
        ConvRun run;
        // The builder is a temporary that lives until Convert returns, so its data can be passed
        // on directly.
        Convert(run, dir, DataFileBuilder(SetupForKind(Kind::TwoBeamMeter)).Add(r).Data(), EXPORT_RANGE, ";", 0,
                nullptr, "R.jqv");
        // A refused record does not fail the run. It is counted as one gap and leaves no range
        // file behind.
        EXPECT_TRUE(run.result);
        EXPECT_EQ(run.file.GetMeasurementCount(), 0);
        EXPECT_EQ(run.file.GetDataGapCount(), 1);
        EXPECT_FALSE(fs::exists(run.base.string() + ".ra1"));
    }
}
