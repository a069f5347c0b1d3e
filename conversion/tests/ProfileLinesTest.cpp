// The first lines of each profile output for every profile layout, worked by hand.
#include "conversion/tests/ConvertFixtures.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

// The date fields of kWorkedSen, "01 02 2024 10 00 00", are this clock written month first, so the
// two constants have to change together.
const SYSTEMTIME kT0 = MakeTime(2024, 1, 2, 10, 0, 0);
// The expected strings are compared character for character, so the column padding counts as much
// as the digits.
const std::string kWorkedSen =
    "01 02 2024 10 00 00 00000000 00000001  12.3 1500.0 123.4   1.2  -2.3  12.345  10.23   100     0";

// The worked header fields written into a standard-layout record of any id.
Bytes Standard(uint8_t id, std::vector<int16_t> velocity = {300, 400, -5}, std::vector<uint8_t> amplitude = {10, 20, 30},
               int cells = 1)
{
    // The defaults come out as 0.300, 0.400 and -0.005 for the velocities and as 10.0, 20.0 and
    // 30.0 for the amplitudes. Vectors passed in need one value per beam and cell: ZCellProfile
    // gives six for 3 beams and 2 cells, all cells of a beam together.
    ProfileFields f;
    f.id = id;
    f.clock = kT0;
    f.beams = 3;
    f.cells = cells;
    // A compact record is built without velocities, so the argument is dropped for that id and
    // only the amplitudes go in.
    if (id != REC_PROFILE_COMPACT)
        f.velocity = std::move(velocity);
    f.amplitude = std::move(amplitude);
    Bytes r = BuildProfile(f);
    const Bytes worked = WorkedProfile(kT0);
    // Bytes 10 to 29 are taken from the worked record. What lies before them, the id and clock
    // included, stays as BuildProfile wrote it, which is why one helper serves records of several
    // ids.
    std::copy(worked.begin() + 10, worked.begin() + 30, r.begin() + 10);
    // Zero in this word means that no extension follows. The "0x20 with extension" case starts
    // from this record and sets the word to 1.
    if (id == REC_PROFILE_EXT)
        bytes::PutU16(r.data(), 30, 0);
    // The copied bytes change the sum, so it is recomputed after the last edit. A test that
    // patches the returned record has to do the same again.
    RefreshChecksum(r);
    return r;
}

Bytes Hr()
{
    HrProfileFields f;
    f.clock = MakeTime(2024, 1, 2, 10, 0, 0, 250);
    f.beams = 3;
    f.cells = 1;
    // Velocities count tenths of a millimetre per second here, not whole millimetres: 1234 is
    // written as 0.1234, where the standard layout turns 300 into 0.300.
    f.velocity = {1234, 0, 0};
    f.amplitude = {10, 20, 30};
    f.correlation = {70, 80, 90};
    // The lag 2 velocities have the same fine scale: 100, 200 and -300 become 0.0100, 0.0200 and
    // -0.0300 in the ".hr2" line, followed by the amplitudes and then the correlations.
    f.lag2Velocity[0] = 100;
    f.lag2Velocity[1] = 200;
    f.lag2Velocity[2] = -300;
    f.lag2Amplitude[0] = 1;
    f.lag2Amplitude[1] = 2;
    f.lag2Amplitude[2] = 3;
    f.lag2Correlation[0] = 70;
    f.lag2Correlation[1] = 80;
    f.lag2Correlation[2] = 90;
    Bytes r = BuildHrProfile(f);
    // The header is patched by byte offset after the build. Most words hold scaled integers: 123
    // gives 12.3, 15000 gives 1500.0, 3500 gives 350.0 and -23 gives -2.3, while 12345 gives
    // 12.345 and 1023 gives 10.23.
    bytes::PutU16(r.data(), 12, 0);
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15000);
    bytes::PutU16(r.data(), 18, 3500);
    bytes::PutI16(r.data(), 20, 12);
    bytes::PutI16(r.data(), 22, -23);
    r[24] = 0;
    r[25] = 1;
    bytes::PutU16(r.data(), 26, 12345);
    bytes::PutI16(r.data(), 28, 1023);
    bytes::PutU16(r.data(), 30, 100);
    bytes::PutU16(r.data(), 32, 200);
    RefreshChecksum(r);
    return r;
}

// Builds the configuration that goes in front of the record under test. Its beam and cell words
// must suit the record, since record sizes are checked against them.
ConfigSetup KindSetup(Kind kind, uint16_t modeTestBits = 0, uint16_t modeBits = 0, int coordinates = 0)
{
    ConfigSetup setup = SetupForKind(kind);
    setup.userWords[usercfg::BEAMS] = 3;
    // This stays 1 for the Z-cell cases too, although ZCellProfile carries two cells: the Z-cell
    // comes on top of the configured count.
    setup.userWords[usercfg::CELLS] = 1;
    setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(coordinates);
    // A non-zero argument replaces the whole word and is not merged into it. Zero leaves the word
    // as SetupForKind made it.
    if (modeTestBits)
        setup.userBits[usercfg::MODE_TEST] = modeTestBits;
    if (modeBits)
        setup.userBits[usercfg::MODE_WORD] = modeBits;
    return setup;
}

// Blanking 50 cm and cells of 1 m along 25-degree beams: 0.45 m and 0.91 m vertical.
void KnownGeometry(CQlFile& file)
{
    // Passed to Convert as a hook so that cell distances do not depend on the configuration
    // record. With cos 25° = 0.906, the first ordinary cell lies at 0.5 x 0.906 + 1.0 x 0.906 =
    // 1.36 m, the distance in the expected lines, while the Z-cell is at 0.00.
    file.m_config.m_BeamAngle = 25.0;
    file.m_config.m_Blanking = 50.0;
    file.m_config.m_CellSize = 1.0;
}

// Two cells, the first being the Z-cell of a configuration with the Z-cell switch on.
Bytes ZCellProfile() { return Standard(REC_PROFILE, {300, 0, 400, 0, -5, 0}, {10, 0, 20, 0, 30, 0}, 2); }

} // namespace

// Runs a complete conversion of a one-record file for each row and compares a single line of one
// output file, so a row fails on a wrong file name, column order, scale or width.
TEST(ProfileLines, FirstLineOfEachFileForEachLayout)
{
    // The extension only appends columns: the line starts with the same text as a record without
    // one.
    const std::string ext20 = kWorkedSen + "   100000         7   -5.0    1.5   -2.5   10.0    0.0  12.34";
    Bytes withExtension = Standard(REC_PROFILE_EXT);
    // Switches on the extension that Standard left off. Its values follow from byte 32 and are
    // printed in the order they are stored.
    bytes::PutU16(withExtension.data(), 30, 1);
    bytes::PutU32(withExtension.data(), 32, 100000);
    bytes::PutU32(withExtension.data(), 36, 7);
    // The scales differ from word to word: -5 is printed as -5.0, but 15 as 1.5, -25 as -2.5 and
    // 1234 as 12.34.
    bytes::PutI16(withExtension.data(), 40, -5);
    bytes::PutI16(withExtension.data(), 42, 15);
    bytes::PutI16(withExtension.data(), 44, -25);
    bytes::PutI16(withExtension.data(), 46, 100);
    bytes::PutI16(withExtension.data(), 48, 0);
    bytes::PutI16(withExtension.data(), 50, 1234);
    RefreshChecksum(withExtension);
    Bytes alternative = Standard(REC_PROFILE_ALT);
    // With mode test bit 8 set in the row's setup, this byte gets a column of its own between
    // pressure and temperature, and the pressure still reads 12.345.
    alternative[24] = 7;
    RefreshChecksum(alternative);

    // Shared by three rows, which differ in what surrounds it. Speed and direction follow from the
    // first two velocities: the root of 0.3² + 0.4² is 0.500, and the angle whose tangent is 0.3 /
    // 0.4 is 36.87 degrees. In beam coordinates both are written as zero.
    const std::string cell = "   0.300   0.400  -0.005  10.0  20.0  30.0";
    struct Case {
        const char* name;
        ConfigSetup setup;
        Bytes record;
        const char* rawName;
        uint32_t options;
        // Suffix added to the run's base path, so it includes the dot.
        const char* output;
        int line; // index of the line compared
        std::string expected;
    } cases[] = {
        {"0x21 sensor", KindSetup(Kind::Profiler), Standard(REC_PROFILE), "A.zmp", EXPORT_SENSORS, ".sen", 0, kWorkedSen},
        {"0x21 block head", KindSetup(Kind::Profiler), Standard(REC_PROFILE), "A.zmp", EXPORT_PROFILE, ".dat", 0,
         kWorkedSen + " 3   1"},
        {"0x21 block cell", KindSetup(Kind::Profiler), Standard(REC_PROFILE), "A.zmp", EXPORT_PROFILE, ".dat", 1,
         "  1   1.36" + cell + "   0.500   36.87"},
        {"Z-cell block cell", KindSetup(Kind::Profiler, 1u << 15), ZCellProfile(), "A.zmp", EXPORT_PROFILE, ".dat",
         1, "  0   0.00" + cell + "   0.500   36.87"},
        {"beam coordinates", KindSetup(Kind::Profiler, 0, 0, 2), Standard(REC_PROFILE), "A.zmp", EXPORT_PROFILE, ".dat",
         1, "  1   1.36" + cell + "   0.000    0.00"},
        {"CSV header", KindSetup(Kind::Profiler), Standard(REC_PROFILE), "A.zmp", EXPORT_PROFILE_CSV, ".csv", 0,
         "DateTime;Battery;Heading;Pitch;Roll;Pressure;Temperature;AnalogIn1;AnalogIn2;Speed#1(1.36m);Dir#1(1.36m)"},
        {"Z-cell CSV header", KindSetup(Kind::Profiler, 1u << 15), ZCellProfile(), "A.zmp", EXPORT_PROFILE_CSV, ".csv", 0,
         "DateTime;Battery;Heading;Pitch;Roll;Pressure;Temperature;AnalogIn1;AnalogIn2;Speed#1(0.00m);Dir#1(0.00m);"
         "Speed#2(1.36m);Dir#2(1.36m)"},
        {"0x20 without extension", KindSetup(Kind::WaveProfiler), Standard(REC_PROFILE_EXT), "A.skq", EXPORT_SENSORS,
         ".sen", 0, kWorkedSen},
        {"0x20 with extension", KindSetup(Kind::WaveProfiler), withExtension, "A.skq", EXPORT_SENSORS, ".sen", 0, ext20},
        {"0x24", KindSetup(Kind::LargeProfiler), Standard(REC_LARGE_PROFILE), "A.ktp", EXPORT_VELOCITY, ".v1", 0,
         "   0.300"},
        {"0x28 alternative mode", KindSetup(Kind::Profiler, 1u << 8), alternative, "A.zmp", EXPORT_SENSORS, ".sen", 0,
         "01 02 2024 10 00 00 00000000 00000001  12.3 1500.0 123.4   1.2  -2.3  12.345     7  10.23   100     0"},
        {"0x29 amplitudes", KindSetup(Kind::Profiler), Standard(REC_PROFILE_COMPACT), "A.zmp", EXPORT_AMPLITUDE, ".a2", 0,
         "  20.0"},
        {"0x2A sensor", KindSetup(Kind::Profiler, 0, 1u << 4), Hr(), "A.zmp", EXPORT_SENSORS, ".sen", 0,
         "01 02 2024 10 00 00.250     1     1 00000000 00000001  12.3 1500.0 350.0   1.2  -2.3  12.345  10.23   100   200"},
        {"0x2A fine velocity", KindSetup(Kind::Profiler, 0, 1u << 4), Hr(), "A.zmp", EXPORT_VELOCITY, ".v1", 0,
         "    1     1   0.1234"},
        {"0x2A lag 2", KindSetup(Kind::Profiler, 0, 1u << 4), Hr(), "A.zmp", EXPORT_VELOCITY, ".hr2", 0,
         "01 02 2024 10 00 00.250   0.0100   0.0200  -0.0300     1     2     3    70    80    90"},
        {"0x2A correlation", KindSetup(Kind::Profiler, 0, 1u << 4), Hr(), "A.zmp", EXPORT_CORRELATION, ".c3", 0,
         "    1     1   90.0"},
    };
    for (const Case& c : cases) {
        // A new directory per row keeps the output of one run from being read as that of the next.
        ScopedDir dir;
        DataFileBuilder b(c.setup);
        b.Add(c.record);
        ConvRun run;
        Convert(run, dir, b.Data(), c.options, ";", 0, nullptr, c.rawName, KnownGeometry);
        // An ASSERT leaves the whole test, so the rows after a failed conversion are not run. A
        // wrong line is only an EXPECT, and the loop goes on.
        ASSERT_TRUE(run.result) << c.name;
        const std::vector<std::string> lines = Lines(ReadText(run.base.string() + c.output));
        // Guards the index below. The counts in the message help to tell a record that was
        // rejected from one that was converted but written elsewhere.
        ASSERT_GT(lines.size(), static_cast<size_t>(c.line))
            << c.name << " beams " << run.file.m_beams << " cells " << run.file.m_cells << " gaps "
            << run.file.GetDataGapCount() << " count " << run.file.GetMeasurementCount();
        EXPECT_EQ(lines[c.line], c.expected) << c.name;
    }
}

TEST(ProfileLines, CompactProfileWritesNoVelocityLines)
{
    ScopedDir dir;
    DataFileBuilder b(KindSetup(Kind::Profiler));
    b.Add(Standard(REC_PROFILE_COMPACT));
    ConvRun run;
    // Both outputs are asked for in one run: the amplitudes show that the record was converted, so
    // the lack of velocity lines is not due to a skipped record.
    Convert(run, dir, b.Data(), EXPORT_VELOCITY | EXPORT_AMPLITUDE, ";", 0, nullptr, "A.zmp");
    ASSERT_TRUE(run.result);
    EXPECT_EQ(ReadText(run.base.string() + ".v1"), "");
    EXPECT_FALSE(run.file.m_written[WRITTEN_V]);
    EXPECT_TRUE(run.file.m_written[WRITTEN_A]);
}

TEST(ProfileLines, InvalidClockGivesMinusOneTimeFieldsAndAnEmptyCsvDate)
{
    ScopedDir dir;
    Bytes r = Standard(REC_PROFILE);
    // The clock is six BCD bytes from offset 4, with the month last, so 0x13 reads as 13 and not
    // as 19.
    r[9] = 0x13; // month 13
    // With the sum correct again, the month is the only thing wrong with the record. The run still
    // converts it and does not drop it.
    RefreshChecksum(r);
    DataFileBuilder b(KindSetup(Kind::Profiler));
    b.Add(r);
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_NMEA | EXPORT_PROFILE_CSV, ";", 0, nullptr, "A.zmp");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> nmea = Lines(ReadText(run.base.string() + ".nmea"));
    ASSERT_GE(nmea.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The date and the time each become three fields of -1.
    EXPECT_EQ(nmea[1].rfind("$PQVMS,-01-01-01,-01-01-01,", 0), 0u) << nmea[1];
    const std::vector<std::string> csv = Lines(ReadText(run.base.string() + ".csv"));
    ASSERT_EQ(csv.size(), 2u);
    // The row begins with the separator because the date column is empty. The column itself stays,
    // so the battery voltage is still the second field.
    EXPECT_EQ(csv[1].rfind("; 12.3;", 0), 0u) << csv[1];
}

TEST(ProfileLines, AnalogScalingNeedsBothScalings)
{
    CAnalogInput one;
    // One scaling serves for both inputs. It is declared outside the loop because the file is
    // handed its address and must not outlive it.
    one.SetScaling(CAnalogInput::kNone, 0.0, 5.0, 0.0, 65535.0, 0.0);
    for (bool both : {false, true}) {
        ScopedDir dir;
        DataFileBuilder b(KindSetup(Kind::Profiler));
        b.Add(Standard(REC_PROFILE));
        ConvRun run;
        const fs::path raw = dir.path / "A.zmp";
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on disk before OpenDataFile reads them.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.Data().data()), static_cast<std::streamsize>(b.Size()));
        ASSERT_TRUE(run.file.OpenDataFile(raw.string()));
        // The scaling has to be in place before Convert writes the lines. Giving only the first
        // one leaves both columns as raw counts.
        run.file.SetAnalogScaling(&one, both ? &one : nullptr);
        COleDateTime start, end;
        // Invalid dates set no limits, so the whole file is converted.
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        ASSERT_TRUE(run.file.Convert(raw.string(), &start, &end, EXPORT_SENSORS, 0, 0, 0, 1, ";"));
        // The two analog columns are six characters wide each. The last eleven characters hold
        // both without the leading blank of the first: "100.0   0.0" scaled, "  100     0" raw.
        const std::string sen = Lines(ReadText(dir.path / "A.sen"))[0];
        // 100 counts of 0..65535 over 0..5 V, mapped 0..5 V onto 0..65535 units: 100.0.
        EXPECT_EQ(sen.substr(sen.size() - 11), both ? "100.0   0.0" : "  100     0") << both;
    }
}

TEST(ProfileLines, HighResolutionSampleStepIsTheMillisecondsOverTheRateOverAThousand)
{
    // 4 Hz, records 10 s apart: (10000 / 4) / 1000 = 2 samples on.
    struct Case {
        // The second row steps 1 s with rate code 0, which moves one sample at a time. Bursts hold
        // 2 samples, so the third record starts burst 2 at sample 1. In the first row the division
        // is in integers: 2500 / 1000 gives 2, and the counter goes from 1 to 3.
        int burstMode, burstSamples, rateCode, stepSeconds;
        std::vector<std::string> counters;
    } cases[] = {
        {0, 10, 2, 10, {"    1     1", "    1     3"}},
        {1, 2, 0, 1, {"    1     1", "    1     2", "    2     1"}},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        DataFileBuilder b(KindSetup(Kind::Profiler));
        // One record per expected counter pair, k steps after kT0. The distance between clocks is
        // what moves the counters.
        for (size_t k = 0; k < c.counters.size(); ++k) {
            Bytes r = Hr();
            BcdClock clock;
            SystemTimeToBcdClock(clock, AddSeconds(kT0, c.stepSeconds * static_cast<int>(k)));
            WriteBcdClock(r.data() + 4, clock);
            bytes::PutU16(r.data(), 10, 0);
            RefreshChecksum(r);
            b.Add(r);
        }
        ConvRun run;
        // The hook sets the burst values on the file itself, so the configuration record need not
        // carry them.
        Convert(run, dir, b.Data(), EXPORT_SENSORS, ";", 0, nullptr, "H.zmp", [&](CQlFile& f) {
            f.m_config.m_BurstMode = c.burstMode;
            f.m_config.m_BurstSamples = static_cast<uint16_t>(c.burstSamples);
            f.m_config.m_SamplingRateCode = c.rateCode;
        });
        ASSERT_TRUE(run.result);
        const std::vector<std::string> lines = Lines(ReadText(run.base.string() + ".sen"));
        ASSERT_EQ(lines.size(), c.counters.size());
        // The date and time with milliseconds take 23 characters, then come two counters of six.
        // Eleven characters from position 24 hold both counters without the first blank.
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(lines[k].substr(24, 11), c.counters[k]) << lines[k];
    }
}

// The CSV lines of a run are formatted on worker threads in blocks: over several blocks they
// are, in order, the lines each record gives on its own, the column header before the first.
TEST(ProfileLines, CsvOfManyBlocksIsEachRecordsLineInOrder)
{
    ScopedDir dir;
    DataFileBuilder b(KindSetup(Kind::Profiler));
    // Two full blocks and a part of a third, so both the joins between blocks and a short last
    // block are covered.
    const int n = 2 * static_cast<int>(OrderedLines::kBlockLines) + 77;
    std::vector<Bytes> records;
    for (int k = 0; k < n; ++k) {
        // The velocities run from -1500 to 1500 and from 0 to 976 with different periods, and the
        // clock moves on 600 s per record, so no two rows are alike and a swapped or repeated one
        // shows.
        Bytes r = Standard(REC_PROFILE, {static_cast<int16_t>(k % 3001 - 1500), static_cast<int16_t>(k % 977), 5});
        BcdClock clock;
        SystemTimeToBcdClock(clock, AddSeconds(kT0, 600 * k));
        WriteBcdClock(r.data() + 4, clock);
        RefreshChecksum(r);
        b.Add(r);
        // The move empties r, so it has to come after the builder has taken the record.
        records.push_back(std::move(r));
    }
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_PROFILE_CSV, ";", 0, nullptr, "M.zmp");
    ASSERT_TRUE(run.result);
    std::string expected;
    // The reference is built on one thread with the same file object, whose configuration is still
    // that of the run. The last argument asks for the column header, hence only for the first
    // record.
    for (int k = 0; k < n; ++k)
        run.file.FormatProfileCsvLine(expected, records[static_cast<size_t>(k)].data(), 3, 1, k == 0);
    std::string text = ReadText(run.base.string() + ".csv");
    // Carriage returns are removed so that only the text and the line feeds are compared.
    std::erase(text, '\r');
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".csv")).size(), static_cast<size_t>(n) + 1);
    EXPECT_TRUE(text == expected); // not printed: megabytes
}

// The CSV date column ends in the clock time as " HH:MM:SS", whatever the date's conventions.
TEST(ProfileLines, CsvDateEndsInTheClockTime)
{
    // The clocks cover padding of single digits, the last second of a year, and midnight on a leap
    // day, where the time must still be written out.
    const struct {
        SYSTEMTIME clock;
        const char* time;
    } cases[] = {
        {MakeTime(2024, 1, 2, 9, 5, 7), " 09:05:07;"},
        {MakeTime(2023, 12, 31, 23, 59, 59), " 23:59:59;"},
        {MakeTime(2024, 2, 29, 0, 0, 0), " 00:00:00;"},
    };
    for (const auto& c : cases) {
        ScopedDir dir;
        Bytes r = Standard(REC_PROFILE);
        BcdClock clock;
        SystemTimeToBcdClock(clock, c.clock);
        WriteBcdClock(r.data() + 4, clock);
        RefreshChecksum(r);
        DataFileBuilder b(KindSetup(Kind::Profiler));
        b.Add(r);
        ConvRun run;
        Convert(run, dir, b.Data(), EXPORT_PROFILE_CSV, ";", 0, nullptr, "T.zmp");
        ASSERT_TRUE(run.result);
        const std::vector<std::string> csv = Lines(ReadText(run.base.string() + ".csv"));
        ASSERT_EQ(csv.size(), 2u);
        const size_t sep = csv[1].find(';');
        // Makes sure that nine characters stand before the separator. Otherwise the unsigned
        // subtraction below would wrap round.
        ASSERT_GE(sep, 9u) << csv[1];
        // Ten characters: the blank, eight for the time, and the separator that ends the column.
        EXPECT_EQ(csv[1].substr(sep - 9, 10), c.time) << csv[1];
    }
}
