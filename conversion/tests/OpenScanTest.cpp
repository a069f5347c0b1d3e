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
