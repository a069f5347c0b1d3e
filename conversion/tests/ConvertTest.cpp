// Conversion runs over synthetic raw files: the first lines of the profile, CSV and NMEA
// files worked by hand, damaged input, time checks, interpolation and failing outputs.
#include "conversion/tests/ConvertFixtures.h"
#include "platform/StrFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>

using namespace convtest;

// Checks the scaling of each sensor against WorkedProfile's raw words: heading 1234 prints as
// 123.4, pressure 12345 as 12.345, temperature 1023 as 10.23. Dates are month first, in the
// sentence too (010224).
TEST(Convert, WorkedProfileGivesTheHandWorkedSensorLineAndSentence)
{
    ScopedDir dir;
    const Bytes data =
        DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_SENSORS | EXPORT_NMEA);
    // back() on an empty list would be undefined, so the last notice is added to the failure text
    // only when there is one.
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    EXPECT_EQ(run.file.GetMeasurementCount(), 1);

    const std::string sen = ReadText(run.base.string() + ".sen");
    EXPECT_EQ(sen, "01 02 2024 10 00 00 00000000 00000001  12.3 1500.0 123.4   1.2  -2.3  12.345  10.23   100     0\r\n");

    // Lines() drops whatever follows the last CR LF, so the size counts only properly ended
    // sentences.
    const std::vector<std::string> nmea = Lines(ReadText(run.base.string() + ".nmea"));
    ASSERT_EQ(nmea.size(), 3u); // info, sensor, one cell
    EXPECT_EQ(nmea[0].rfind("$PQVMI,2,", 0), 0u);
    EXPECT_EQ(nmea[1], "$PQVMS,010224,100000,00,01,12.3,1500.0,123.4,1.2,-2.3,12.345,10.23,100,0*51");
    // The literal above fixes one checksum by hand; this loop recomputes it for each sentence,
    // including those whose text is not spelled out.
    for (const std::string& s : nmea)
        EXPECT_EQ(s.substr(s.size() - 2), OwnChecksum(s)) << s;
    EXPECT_TRUE(fs::exists(run.base.string() + ".hdr"));
    EXPECT_FALSE(fs::exists(run.base.string() + ".csv"));
}

TEST(Convert, PerBeamLinesAndCellSentencesOfAThreeBeamTwoCellProfile)
{
    ScopedDir dir;
    // Beam-major counts: beam 1 300, 100; beam 2 400, 0; beam 3 -5, 7.
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 2))
                           .Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 2, {300, 100, 400, 0, -5, 7}))
                           .Data();
    ConvRun run;
    Convert(run, dir, data, EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_NMEA);
    ASSERT_TRUE(run.result);
    // Velocity counts are thousandths here: 300 prints as 0.300. Each .v file holds one beam, with
    // its cells side by side on the record's line.
    EXPECT_EQ(ReadText(run.base.string() + ".v1"), "   0.300    0.100\r\n");
    EXPECT_EQ(ReadText(run.base.string() + ".v3"), "  -0.005    0.007\r\n");
    EXPECT_EQ(ReadText(run.base.string() + ".a2"), "   0.0    0.0\r\n");
    EXPECT_FALSE(fs::exists(run.base.string() + ".v4"));
    EXPECT_FALSE(fs::exists(run.base.string() + ".c1"));
    const std::vector<std::string> nmea = Lines(ReadText(run.base.string() + ".nmea"));
    // One info and one sensor sentence, then one for each of the two cells.
    ASSERT_EQ(nmea.size(), 4u);
    // Cell 1 in ENU: speed |(0.3, 0.4)| = 0.5, direction atan2(0.3, 0.4) = 36.87 degrees.
    EXPECT_EQ(nmea[2].substr(0, nmea[2].find('*')), "$PQVMC,010224,100000,1,0.30,0.40,-0.01,0.50,36.9,C,0,0,0,,,");
    // The second cell has 0.1 east and 0 north, so its speed is 0.1 and its direction atan2(0.1,
    // 0) = 90 degrees. Its third component, 0.007, rounds to 0.01.
    EXPECT_EQ(nmea[3].substr(0, nmea[3].find('*')), "$PQVMC,010224,100000,2,0.10,0.00,0.01,0.10,90.0,C,0,0,0,,,");
}

// Nine fixed fields plus speed and direction for two cells make 13 fields, and so 12 delimiters in
// a line with none at its end. The "," run also shows that numbers contain no decimal comma, which
// would raise the count.
TEST(Convert, CsvRowsHaveNinePlusTwoFieldsPerCellForEitherDelimiter)
{
    for (const char* delimiter : {";", ","}) {
        ScopedDir dir;
        DataFileBuilder builder(ProfilerSetup(3, 2));
        builder.Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 2, {300, 100, 400, 0, -5, 7}));
        builder.Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 10, 0), 3, 2, {300, 100, 400, 0, -5, 7}));
        ConvRun run;
        Convert(run, dir, builder.Data(), EXPORT_PROFILE_CSV, delimiter);
        ASSERT_TRUE(run.result);
        const std::vector<std::string> lines = Lines(ReadText(run.base.string() + ".csv"));
        ASSERT_EQ(lines.size(), 3u) << delimiter; // header once, then one line per record
        EXPECT_EQ(lines[0].rfind(std::string("DateTime") + delimiter + "Battery", 0), 0u);
        for (const std::string& line : lines) {
            EXPECT_EQ(std::count(line.begin(), line.end(), delimiter[0]), 9 + 2 * 2 - 1) << line;
            EXPECT_NE(line.back(), delimiter[0]);
        }
        // Battery 12.3, then the speed and direction of cell 1 (0.500, 36.87) at the end.
        EXPECT_NE(lines[1].find(std::string(delimiter) + " 12.3" + delimiter), std::string::npos) << lines[1];
        // The closing delimiter belongs to the search because the second cell's columns follow
        // those of the first.
        EXPECT_NE(lines[1].find(std::string(delimiter) + "  0.500" + delimiter + "  36.87" + delimiter),
                  std::string::npos)
            << lines[1];
    }
}

// Guards the trimming of the line end: removing one character when there is no delimiter to remove
// would cut the ")" of the heading or the last digit of the direction.
TEST(Convert, EmptyDelimiterKeepsEveryDigit)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    ConvRun run;
    Convert(run, dir, data, EXPORT_PROFILE_CSV, "");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> lines = Lines(ReadText(run.base.string() + ".csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "0m)"); // "Dir#1(...m)" whole
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "0.00"); // the direction's last digit kept
}

// A null or empty delimiter joins the columns with nothing and so removes nothing from the
// ends of the lines: the lines are those of ";" with every ";" taken out. Both CSV writers:
// the profile records' own and the XB3RP ensembles' (the serial's 'A' writes every ping).
TEST(Convert, NullOrEmptyDelimiterRemovesNothingFromTheLineEnds)
{
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    DataFileBuilder classic(ProfilerSetup(3, 2));
    classic.Add(WorkedProfile(t0, 3, 2, {300, 100, 400, 0, -5, 7}));
    classic.Add(WorkedProfile(AddSeconds(t0, 600), 3, 2, {300, 100, 400, 0, -5, 7}));
    ConfigSetup xbSetup = SetupForKind(Kind::Xb3rpProfiler);
    // The seventh character, 'A', makes each ping an ensemble of its own, so two pings give two
    // data lines, as the two profiles do in the other file.
    xbSetup.hardwareSerial = "XB3RP1A8";
    xbSetup.userWords[usercfg::BEAMS] = 4;
    xbSetup.userWords[usercfg::CELLS] = 2;
    DataFileBuilder xb(xbSetup);
    for (int k = 0; k < 2; ++k) {
        Xb3rpProfileFields f;
        f.clock = AddSeconds(t0, k);
        f.beams = 4;
        f.cells = 2;
        f.counter = k + 1;
        f.velocity = {300, 100, 400, 0, -5, 7, 20, 30};
        xb.Add(BuildXb3rpProfile(f));
    }
    const struct {
        const char* name;
        const Bytes& data;
    } files[] = {{"profile", classic.Data()}, {"XB3RP ensemble", xb.Data()}};
    for (const auto& file : files) {
        ScopedDir reference;
        ConvRun semicolon;
        Convert(semicolon, reference, file.data, EXPORT_PROFILE_CSV, ";");
        ASSERT_TRUE(semicolon.result) << file.name;
        std::vector<std::string> expected = Lines(ReadText(semicolon.base.string() + ".csv"));
        ASSERT_EQ(expected.size(), 3u) << file.name;
        // The ";" run serves as the reference: with its delimiters taken out, it must equal the
        // runs that never had any.
        for (std::string& line : expected)
            std::erase(line, ';');
        // The cast gives both list elements the type const char*; a bare nullptr beside "" would
        // leave the loop's list without a single type.
        for (const char* delimiter : {static_cast<const char*>(nullptr), ""}) {
            ScopedDir dir;
            ConvRun run;
            Convert(run, dir, file.data, EXPORT_PROFILE_CSV, delimiter);
            ASSERT_TRUE(run.result) << file.name;
            EXPECT_EQ(Lines(ReadText(run.base.string() + ".csv")), expected)
                << file.name << (delimiter == nullptr ? " null" : " empty");
        }
    }
}

// printf-style output takes its decimal sign from LC_NUMERIC, which is a comma in German. The same
// data is converted before and after the switch, and the files must not differ.
TEST(Convert, FilesAreByteIdenticalUnderAGermanNumericLocale)
{
    ScopedDir a, b;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 2))
                           .Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 2, {300, 100, 400, 0, -5, 7}))
                           .Data();
    const uint32_t options = EXPORT_SENSORS | EXPORT_PROFILE | EXPORT_NMEA | EXPORT_VELOCITY;
    ConvRun first;
    Convert(first, a, data, options);
    // Copied into a string because the next setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated here";
    ConvRun second;
    Convert(second, b, data, options);
    // Restored before the comparisons, so that later tests do not run under the German setting. A
    // failed ASSERT inside Convert returns only from Convert and still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    for (const char* ext : {".sen", ".dat", ".nmea", ".v1"}) {
        const std::string one = ReadText(first.base.string() + ext);
        EXPECT_FALSE(one.empty()) << ext;
        EXPECT_EQ(one, ReadText(second.base.string() + ext)) << ext;
        // Commas separate the fields of a .nmea sentence, so the rule that no comma occurs bears
        // only on the other extensions.
        EXPECT_EQ(one.find(','), ext == std::string(".nmea") ? one.find(',') : std::string::npos) << ext;
    }
}

// Each case places damage after or between good profiles and states three counters: the
// measurements kept, the checksum errors and the data gaps. The run itself must succeed in all of
// them, since damage costs records and not the conversion.
TEST(Convert, DamagedInputIsCountedAndTheRunGoesOn)
{
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    auto profile = [&](int minutes) { return WorkedProfile(AddSeconds(t0, 60 * minutes)); };
    struct Case {
        const char* name;
        std::function<Bytes()> build;
        int measurements, checksumErrors, gaps;
    } cases[] = {
        {"garbage between records",
         [&] {
             DataFileBuilder b(ProfilerSetup(3, 1));
             // A thousand bytes without a sync byte count as one gap, not as one for each byte
             // skipped.
             b.Add(profile(0)).Add(Bytes(1000, 0x11)).Add(profile(10));
             return b.Data();
         },
         2, 0, 1},
        {"stray sync byte",
         [&] {
             DataFileBuilder b(ProfilerSetup(3, 1));
             // The stray 0xA5 stands directly before the real sync byte of the next record. The
             // search has to go on from the very next byte or that profile would be lost.
             b.Add(profile(0)).Add(Bytes{0xA5}).Add(profile(10));
             return b.Data();
         },
         2, 0, 1},
        {"bad checksum in the middle",
         [&] {
             Bytes bad = profile(10);
             // Flipping a bit of the last byte spoils only the stored checksum; sync, id and size
             // stay right. In the middle of the file this costs one record and counts as both an
             // error and a gap.
             bad[bad.size() - 1] ^= 0x01;
             DataFileBuilder b(ProfilerSetup(3, 1));
             b.Add(profile(0)).Add(bad).Add(profile(20));
             return b.Data();
         },
         2, 1, 1},
        {"bad checksum of the last record is not counted",
         [&] {
             Bytes bad = profile(10);
             // The same damage as in the case above, but with no record after it: it counts as a
             // gap and not as a checksum error.
             bad[bad.size() - 1] ^= 0x01;
             DataFileBuilder b(ProfilerSetup(3, 1));
             b.Add(profile(0)).Add(bad);
             return b.Data();
         },
         1, 0, 1},
        {"cut last record",
         [&] {
             Bytes last = profile(10);
             // The record now runs past the end of the file. That is neither an error nor a gap,
             // only an end.
             last.resize(last.size() - 5);
             DataFileBuilder b(ProfilerSetup(3, 1));
             b.Add(profile(0)).Add(last);
             return b.Data();
         },
         1, 0, 0},
        {"zeros after the configuration",
         [&] { return DataFileBuilder(ProfilerSetup(3, 1)).Add(profile(0)).Add(Bytes(4096, 0)).Data(); }, 1, 0, 1},
        {"unknown id costs one byte",
         [&] {
             DataFileBuilder b(ProfilerSetup(3, 1));
             // A sync byte with an id that is not known. Its size word is not to be trusted for a
             // jump; the search goes on and still finds the profile behind it.
             b.Add(profile(0)).Add(Bytes{0xA5, 0xEE, 0x02, 0x00}).Add(profile(10));
             return b.Data();
         },
         2, 0, 1},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        ConvRun run;
        Convert(run, dir, c.build(), EXPORT_HEADER | EXPORT_SENSORS);
        EXPECT_TRUE(run.result) << c.name;
        EXPECT_EQ(run.file.GetMeasurementCount(), c.measurements) << c.name;
        EXPECT_EQ(run.file.GetChecksumErrorCount(), c.checksumErrors) << c.name;
        EXPECT_EQ(run.file.GetDataGapCount(), c.gaps) << c.name;
    }
}

TEST(Convert, BeamCountsOutsideTheFilesAreClampedOrSkipped)
{
    for (uint16_t beams : {0, 5, 200}) {
        ScopedDir dir;
        ConfigSetup setup = ProfilerSetup(3, 1);
        setup.userWords[usercfg::BEAMS] = beams;
        // Does not match the one-cell profile either, yet the run with 0 configured beams is
        // expected to succeed.
        setup.userWords[usercfg::CELLS] = 300;
        const Bytes data = DataFileBuilder(setup).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
        ConvRun run;
        Convert(run, dir, data, EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_PROFILE | EXPORT_NMEA | EXPORT_PROFILE_CSV);
        // Without configured beams the profile's three are taken and it is written; more than
        // four are clamped to four, which the three-beam profile does not fit: no record is left.
        EXPECT_EQ(run.result != FALSE, beams == 0) << beams;
        EXPECT_FALSE(fs::exists(run.base.string() + ".v5"));
    }
}

// A record with the time of the one before it raises the question about a truncated copy. The
// answer here is yes, so the copy is made, while the conversion itself goes on and leaves out only
// the repeated record.
TEST(Convert, RepeatedSecondIsSkippedAndTheTruncatedCopyEndsBeforeIt)
{
    // Answers yes and keeps the question, so that the test can compare its wording.
    class Yes final : public IYesNoPrompt {
    public:
        bool AskYesNo(const std::string& text) override
        {
            asked = text;
            return true;
        }
        std::string asked;
    } yes;
    ScopedDir dir;
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    DataFileBuilder b(ProfilerSetup(3, 1));
    b.Add(WorkedProfile(t0)).Add(WorkedProfile(AddSeconds(t0, 600)));
    // Size of the configuration and the first two profiles, taken before the repeated one is
    // added: the length the truncated copy must have.
    const size_t cut = b.Size();
    b.Add(WorkedProfile(AddSeconds(t0, 600))).Add(WorkedProfile(AddSeconds(t0, 1200)));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_SENSORS, ";", 0, &yes);
    ASSERT_TRUE(run.result);
    // Four records went in and one repeats a time, which leaves three.
    EXPECT_EQ(run.file.GetMeasurementCount(), 3);
    EXPECT_EQ(yes.asked, "Time discrepancy found.\r\rPress Yes to create a truncated file.");
    // The copy is expected beside the raw file, not in the output folder.
    const fs::path trunc = dir.path / "SITE_trunc.zmp";
    ASSERT_TRUE(fs::exists(trunc));
    EXPECT_EQ(fs::file_size(trunc), cut);
    EXPECT_FALSE(run.file.IsOpen());
}

// Both limits are exclusive: 600 s is one interval and 1800 s is three, and neither is filled.
// Between them a single record is added, however long the gap: 601 s and 1799 s each give one.
TEST(Convert, InterpolationFillsGapsOfMoreThanOneAndLessThanThreeIntervals)
{
    // The default measurement interval of the fixture is 600 s.
    struct Case {
        int gap;
        int synthesised;
    } cases[] = {{600, 0}, {601, 1}, {1500, 1}, {1799, 1}, {1800, 0}};
    for (const Case& c : cases) {
        ScopedDir dir;
        const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
        DataFileBuilder b(ProfilerSetup(3, 1));
        b.Add(WorkedProfile(t0)).Add(WorkedProfile(AddSeconds(t0, c.gap)));
        ConvRun run;
        Convert(run, dir, b.Data(), EXPORT_SENSORS, ";", 1);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(run.file.GetMeasurementCount(), 2 + c.synthesised) << c.gap;
        const std::vector<std::string> lines = Lines(ReadText(run.base.string() + ".sen"));
        ASSERT_EQ(lines.size(), 2u + c.synthesised);
        // Half of 1500 s is 750 s, or 12 min 30 s after 10:00:00.
        if (c.gap == 1500) {
            EXPECT_EQ(lines[1].substr(0, 19), "01 02 2024 10 12 30") << "half-way";
        }
    }
}

// Calls InterpolateProfile directly; the result replaces the first record, a, whose checksum must
// hold again afterwards. The inputs are chosen so that a plain average of the stored words would
// go wrong.
TEST(Convert, InterpolatedHeadingStaysNextToNorthAndPressureCarries)
{
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    Bytes a = WorkedProfile(t0), b = WorkedProfile(AddSeconds(t0, 1200));
    // 350.0 and 10.0 degrees lie 20 degrees apart across north. A plain mean would be 180.0; the
    // middle is north, which may be stored as 0 or as 3600.
    bytes::PutI16(a.data(), 18, 3500);
    bytes::PutI16(b.data(), 18, 100);
    // The mean is -3.5, which is expected to be cut towards zero, giving -3.
    bytes::PutI16(a.data(), 20, -3);
    bytes::PutI16(b.data(), 20, -4);
    // Pressure is split into a high byte and a low word: 65535 and 65536 + 1 = 65537. Their mean
    // is 65536, stored as 1 and 0. Averaging the parts separately would give 0 and 32768.
    a[24] = 0;
    bytes::PutU16(a.data(), 26, 65535);
    b[24] = 1;
    bytes::PutU16(b.data(), 26, 1);
    RefreshChecksum(a);
    RefreshChecksum(b);
    CQlFile file;
    // No file is opened here, so the counts that opening would set are given by hand.
    file.m_beams = 3;
    file.m_cells = 1;
    file.InterpolateProfile(a.data(), b.data(), 3, 1);
    const int heading = bytes::I16(a.data(), 18);
    EXPECT_TRUE(heading == 0 || heading == 3600) << heading;
    EXPECT_EQ(bytes::I16(a.data(), 20), -3);
    EXPECT_EQ(a[24], 1);
    EXPECT_EQ(bytes::U16(a.data(), 26), 0);
    EXPECT_TRUE(IsRecordChecksumValid(a.data(), static_cast<int>(a.size() / 2)));
}

TEST(Convert, OptionsZeroAndHeaderOnly)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    ConvRun none;
    // This run comes first because both share the output folder, which must still be empty after
    // it. Options of zero fail without a notice.
    Convert(none, dir, data, 0);
    EXPECT_FALSE(none.result);
    EXPECT_TRUE(none.notices.notices.empty());
    EXPECT_TRUE(fs::is_empty(dir.path / "out"));

    ConvRun header;
    Convert(header, dir, data, EXPORT_HEADER | EXPORT_HEADER_ONLY);
    EXPECT_TRUE(header.result);
    // With EXPORT_HEADER_ONLY no profile is counted, although the file has one.
    EXPECT_EQ(header.file.GetMeasurementCount(), 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "out")) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".hdr");
    }
    EXPECT_EQ(files, 1);
}

// A folder named SITE.csv makes that output impossible to write. The header was requested too, and
// it must not remain either: a failed run leaves the output folder as it was.
TEST(Convert, DirectoryInPlaceOfAnOutputFailsWithItsPathAndLeavesNoTemporary)
{
    ScopedDir dir;
    // Made before Convert, which creates the same "out" folder; creating one that already exists
    // is no error.
    fs::create_directories(dir.path / "out" / "SITE.csv");
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_PROFILE_CSV);
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.notices.notices.size(), 1u);
    const std::string& message = run.notices.notices[0];
    EXPECT_EQ(message, "Export stopped: cannot write " + (dir.path / "out" / "SITE.csv").string() + ": " +
                           SystemErrorText(EISDIR) + "\rThe earlier files are kept.")
        << message;
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path / "out"))
        left.push_back(e.path().filename());
    // Only the blocking folder is left: no .hdr and no temporary file.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], "SITE.csv");
}

TEST(Convert, AnOutputThatIsTheRawFileIsRefused)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    fs::create_directories(dir.path / "out");
    // The header file's name points at the raw file.
    fs::create_symlink(dir.path / "SITE.zmp", dir.path / "out" / "SITE.hdr");
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_SENSORS);
    EXPECT_FALSE(run.result);
    // The refusal must come before anything is written through the link, so the raw file keeps its
    // size.
    EXPECT_EQ(fs::file_size(dir.path / "SITE.zmp"), data.size());
}

TEST(OpenDataFile, KindComesFromTheFileOwnExtension)
{
    ScopedDir dir;
    fs::create_directories(dir.path / "x.zmp");
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    // The same bytes are used under each name, so only the name decides. "x.zmp/a.mrv" has a
    // folder with another known extension, "b.ZMP" is in upper case, and "d.txt" fails in spite of
    // valid contents.
    struct Case {
        const char* name;
        bool opens;
        int kind;
    } cases[] = {{"x.zmp/a.mrv", true, 0}, {"b.ZMP", true, 2}, {"c.skq", true, 3}, {"d.txt", false, -1}};
    for (const Case& c : cases) {
        const fs::path p = dir.path / c.name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 
                                                 static_cast<std::streamsize>(data.size()));
        RecordingNoticeSink notices;
        CQlFile file(notices);
        EXPECT_EQ(file.OpenDataFile(p.string()) != FALSE, c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(file.GetFileKind(), c.kind) << c.name;
            EXPECT_EQ(file.m_beams, 3);
            EXPECT_EQ(file.m_dataStart, 784);
        } else {
            ASSERT_FALSE(notices.notices.empty());
            EXPECT_EQ(notices.notices.back(), p.string() + "\rInvalid file type.");
            EXPECT_FALSE(file.IsOpen());
        }
    }
    // A known extension is not enough: an empty file is turned away with the same message as an
    // unknown type.
    const fs::path empty = dir.path / "e.zmp";
    std::ofstream(empty).close();
    RecordingNoticeSink notices;
    CQlFile file(notices);
    EXPECT_FALSE(file.OpenDataFile(empty.string()));
    EXPECT_EQ(notices.notices.back(), empty.string() + "\rInvalid file type.");
}

// With one record the first and last times are equal, so a position cannot be worked out in
// proportion to a time span of zero. The estimate must be the file size.
TEST(OpenDataFile, OneRecordFileEstimatesTheWholeFile)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    const fs::path p = dir.path / "one.zmp";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(p.string()));
    EXPECT_EQ(file.GetFirstTime(), file.GetLastTime());
    EXPECT_EQ(file.EstimateFilePosition(file.GetFirstTime(), file.GetLastTime()), data.size());
}

TEST(Convert, XbPingsGiveOneEnsembleWhenTheNextEnsembleStarts)
{
    for (const char* serial : {"XB3RP108", "XB3RP1A8"}) {
        // A hardware serial whose seventh character is 'A' has no averaging: every ping is one.
        const bool single = serial[6] == 'A';
        ScopedDir dir;
        ConfigSetup setup = SetupForKind(Kind::Xb3rpProfiler);
        setup.hardwareSerial = serial;
        setup.userWords[usercfg::BEAMS] = 4;
        setup.userWords[usercfg::CELLS] = 2;
        DataFileBuilder b(setup);
        const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
        // The drop from 3 to 1 ends the first ensemble. The ensemble begun by the last ping is
        // never ended by another, so averaging gives one ensemble from four pings.
        const int counters[] = {1, 2, 3, 1};
        for (int k = 0; k < 4; ++k) {
            Xb3rpProfileFields f;
            f.clock = AddSeconds(t0, k);
            f.beams = 4;
            f.cells = 2;
            f.counter = counters[k];
            b.Add(BuildXb3rpProfile(f));
        }
        for (int rawPings : {0, 1}) {
            ConvRun run;
            const fs::path raw = dir.path / "XB.zmp";
            std::ofstream(raw, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.Data().data()), static_cast<std::streamsize>(b.Size()));
            // Runs the conversion without the fixture's Convert, which passes a fixed 0 for the
            // raw ping argument. The outputs land beside the raw file, and the second pass
            // replaces those of the first.
            ASSERT_TRUE(run.file.OpenDataFile(raw.string()));
            COleDateTime start, end;
            start.SetStatus(COleDateTime::invalid);
            end.SetStatus(COleDateTime::invalid);
            ASSERT_TRUE(run.file.Convert((dir.path / "XB.zmp").string(), &start, &end, EXPORT_NMEA | EXPORT_PROFILE, 0, 0,
                                         rawPings, 0, ";"));
            // The ensemble's block head ends with its beams and cells.
            const std::vector<std::string> dat = Lines(ReadText(dir.path / "XB.dat"));
            ASSERT_FALSE(dat.empty());
            EXPECT_EQ(dat[0].substr(dat[0].size() - 6), " 4   2") << dat[0];
            const std::vector<std::string> lines = Lines(ReadText(dir.path / "XB.nmea"));
            // The condition is the whole of "rawPings || single": either one turns each of the
            // four pings into an ensemble.
            const int ensembles = rawPings || single ? 4 : 1;
            EXPECT_EQ(run.file.GetMeasurementCount(), ensembles) << rawPings;
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& s) { return s.rfind("$PQVMI", 0) == 0; }),
                      ensembles);
            for (const std::string& s : lines)
                EXPECT_EQ(s.substr(s.size() - 2), OwnChecksum(s)) << s;
            EXPECT_EQ(lines[0].rfind("$PQVMI,4,", 0), 0u) << lines[0];
            EXPECT_EQ(run.file.GetDataGapCount(), 0);
            EXPECT_TRUE(run.file.m_written[WRITTEN_NMEA]);
            EXPECT_FALSE(run.file.m_written[WRITTEN_CSV]);
            EXPECT_TRUE(run.file.m_written[WRITTEN_DAT]);
        }
    }
}

// The base keeps inner dots: "SITE.EAST.skq" gives "SITE.EAST.hdr", not "SITE.hdr".
TEST(Convert, OutputBaseDropsOnlyTheLastExtensionOfTheFileName)
{
    ScopedDir dir;
    fs::create_directories(dir.path / "out.d");
    const Bytes data = DataFileBuilder(SetupForKind(Kind::WaveProfiler)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10))).Data();
    const fs::path raw = dir.path / "SITE.EAST.skq";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    COleDateTime start, end;
    start.SetStatus(COleDateTime::invalid);
    end.SetStatus(COleDateTime::invalid);
    ASSERT_TRUE(file.Convert((dir.path / "out.d" / "SITE.EAST.skq").string(), &start, &end, EXPORT_HEADER | EXPORT_SENSORS,
                             0, 0, 0, 0, ";"));
    EXPECT_TRUE(fs::exists(dir.path / "out.d" / "SITE.EAST.hdr"));
    EXPECT_TRUE(fs::exists(dir.path / "out.d" / "SITE.EAST.sen"));
    // A name without an extension in a folder with a dot: cutting at the last dot of the whole
    // path would give "out.hdr" beside the folder. The call also converts a second time with the
    // same open file.
    ASSERT_TRUE(file.Convert((dir.path / "out.d" / "NOEXT").string(), &start, &end, EXPORT_HEADER, 0, 0, 0, 0, ";"));
    EXPECT_TRUE(fs::exists(dir.path / "out.d" / "NOEXT.hdr"));
}

TEST(Convert, CountsAreDerivedOnlyFromRecordsWhoseChecksumHolds)
{
    ScopedDir dir;
    // Profiles of another cell count than the configuration's: beams and cells follow the
    // record sizes.
    Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 2)).Data();
    // Claims four cells, but the flipped checksum bit makes the record invalid. If its size were
    // used, m_cells would not stay at the 2 of the valid profile.
    Bytes bad = WorkedProfile(MakeTime(2024, 1, 2, 10, 10, 0), 3, 4);
    bad[bad.size() - 1] ^= 0x10;
    Append(data, bad);
    ConvRun run;
    Convert(run, dir, data, EXPORT_SENSORS);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.file.GetMeasurementCount(), 1);
    EXPECT_EQ(run.file.m_cells, 2);
}
