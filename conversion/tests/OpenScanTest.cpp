// Opening a raw file: configuration records found where they lie, the kind check, and the
// time span of the records whose checksum holds.
#include "conversion/tests/ConvertFixtures.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

fs::path Write(const ScopedDir& dir, const char* name, const Bytes& data)
{
    const fs::path p = dir.path / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
    return p;
}

} // namespace

TEST(OpenScan, ConfigurationAtItsPlaceOrShiftedByTwoBytes)
{
    for (size_t shift : {0, 2}) {
        ScopedDir dir;
        Bytes data(shift, 0x00);
        Append(data, DataFileBuilder(ProfilerSetup(3, 1)).Data());
        Append(data, WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0)));
        CQlFile file;
        ASSERT_TRUE(file.OpenDataFile(Write(dir, "C.zmp", data).string()));
        EXPECT_EQ(file.m_hardwareFound + file.m_headFound + file.m_userFound, 3);
        EXPECT_EQ(file.m_dataStart, 784);
        EXPECT_EQ(file.m_rawDumpNote, shift != 0 ? 1 : 0);
    }
}

TEST(OpenScan, KindDisagreeingWithTheConfigurationIsShownAndTheOpenGoesOn)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(SetupForKind(Kind::CurrentMeter)).Data();
    RecordingNoticeSink notices;
    CQlFile file(notices);
    ASSERT_TRUE(file.OpenDataFile(Write(dir, "K.zmp", data).string()));
    EXPECT_EQ(file.GetFileKind(), 2);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0], "K.zmp\r\rInvalid file type.");
}

TEST(OpenScan, TimeSpanFromTheFirstAndLastRecordsWhoseChecksumHolds)
{
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    Bytes bad = WorkedProfile(AddSeconds(t0, 1800));
    bad[bad.size() - 2] ^= 0x40;
    {
        ScopedDir dir;
        DataFileBuilder b(ProfilerSetup(3, 1));
        b.Add(bad).Add(WorkedProfile(AddSeconds(t0, 600))).Add(WorkedProfile(AddSeconds(t0, 1200))).Add(bad);
        CQlFile file;
        ASSERT_TRUE(file.OpenDataFile(Write(dir, "T.zmp", b.Data()).string()));
        EXPECT_EQ(COleDateTime(file.GetFirstTime()).GetMinute(), 10);
        EXPECT_EQ(COleDateTime(file.GetLastTime()).GetMinute(), 20);
    }
    {
        ScopedDir dir;
        DataFileBuilder b(ProfilerSetup(3, 1));
        b.Add(bad).Add(bad);
        CQlFile file;
        ASSERT_TRUE(file.OpenDataFile(Write(dir, "U.zmp", b.Data()).string()));
        EXPECT_EQ(file.GetFirstTime(), 0.0);
        EXPECT_EQ(file.GetLastTime(), 0.0);
        // Header only: the times not found stay invalid.
        COleDateTime start, end;
        ASSERT_TRUE(file.Convert((dir.path / "U.zmp").string(), &start, &end, EXPORT_HEADER, 0, 0, 0, 0, ";"));
        EXPECT_NE(start.GetStatus(), COleDateTime::valid);
        EXPECT_NE(end.GetStatus(), COleDateTime::valid);
    }
}

TEST(OpenScan, ProfileSizeOverridesTheConfiguredCells)
{
    ScopedDir dir;
    // The configuration says 1 cell; the profiles carry 4.
    DataFileBuilder b(ProfilerSetup(3, 1));
    b.Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 4));
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(Write(dir, "Z.zmp", b.Data()).string()));
    EXPECT_EQ(file.m_cells, 4);
    EXPECT_EQ(file.m_userFound, 0);
    EXPECT_EQ(file.m_dataStart, 48 + 224);
}

// A file whose configuration the scan does not find whole is refused with the processing run's
// words, a folder is told as one, and a file of its configuration alone, though it opens, converts into nothing: the run
// says that its window holds no record and leaves an earlier conversion as it was.
TEST(OpenScan, FileWithoutItsConfigurationOrWithoutARecordWritesNothing)
{
    const Bytes whole = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    Bytes cut = whole;
    cut.resize(56);
    Bytes headless = whole;
    headless.resize(272);
    const struct {
        const char* name;
        Bytes data;
    } refused[] = {
        {"no configuration, one record", WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))},
        {"zeros", Bytes(4096, 0)},
        {"cut to 56 bytes", cut},
        {"hardware and head records only", headless},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ScopedDir dir;
        const fs::path p = Write(dir, "R.zmp", c.data);
        RecordingNoticeSink notices;
        CQlFile file(notices);
        EXPECT_FALSE(file.OpenDataFile(p.string()));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(notices.notices, std::vector<std::string>{p.string() + "\rInvalid data file header"});
    }

    ScopedDir dir;
    // A folder of a data file's name is told as a folder, not as a missing file.
    {
        const fs::path folder = dir.path / "F.zmp";
        fs::create_directories(folder);
        RecordingNoticeSink notices;
        CQlFile file(notices);
        EXPECT_FALSE(file.OpenDataFile(folder.string()));
        EXPECT_EQ(notices.notices,
                  std::vector<std::string>{folder.string() + "\rThe file cannot be read: it is a folder, not a data file."});
    }
    ConvRun earlier;
    Convert(earlier, dir, whole, EXPORT_HEADER | EXPORT_SENSORS | EXPORT_PROFILE_CSV);
    ASSERT_TRUE(earlier.result);
    const std::string header = ReadText(earlier.base.string() + ".hdr");
    const std::string sensors = ReadText(earlier.base.string() + ".sen");
    Bytes configuration = whole;
    configuration.resize(784);
    ConvRun run;
    Convert(run, dir, configuration, EXPORT_HEADER | EXPORT_SENSORS | EXPORT_PROFILE_CSV);
    EXPECT_FALSE(run.result);
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(run.notices.notices,
              std::vector<std::string>{NoRecordsInWindowText(&none, &none, (dir.path / "SITE.zmp").string())});
    EXPECT_EQ(ReadText(run.base.string() + ".hdr"), header);
    EXPECT_EQ(ReadText(run.base.string() + ".sen"), sensors);
    // The header alone reads no record: it is written.
    ConvRun headerOnly;
    Convert(headerOnly, dir, configuration, EXPORT_HEADER);
    EXPECT_TRUE(headerOnly.result);
}
