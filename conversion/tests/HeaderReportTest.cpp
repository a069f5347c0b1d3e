// The header report of raw conversions: statistics, the sections of the configuration
// records, cell positions and the data file format of exactly the files written.
#include "conversion/tests/ConvertFixtures.h"

#include "conversion/ReportLayout.h"

#include "platform/StrFormat.h"
#include "testsupport/core/TimeZone.h"

#include <algorithm>
#include <sstream>
#include <map>

namespace {

using namespace convtest;

// The rule printed under the path line and the section titles, 69 dashes long. The expected texts
// compare it whole, so a change of its length in the report shows up in nearly every kind of test
// here.
const std::string kRule(69, '-');

// Fills a label with blanks up to the column where its value or unit starts: 38 for the setting
// lines of the report, 33 for the column lists of the data file format. A label longer than the
// width makes the unsigned subtraction wrap round, and the string constructor then throws.
std::string Pad(const std::string& label, size_t width = 38) { return label + std::string(width - label.size(), ' '); }

// The report lies beside the other output files, at the base name plus ".hdr". Its text keeps the
// CR LF line ends, so tests of whole reports spell out "\r\n" instead of using Crlf.
std::string Header(const ConvRun& run) { return ReadText(run.base.string() + ".hdr"); }

// The configuration of the setup and one diagnostics record of the size its counts give, which
// a run without the diagnostics bit passes over: the run has a record to write its report for
// and writes no line.
Bytes ConfigurationWithAPassedRecord(const ConfigSetup& setup, const char* name)
{
    ScopedDir dir;
    const Bytes configuration = DataFileBuilder(setup).Data();
    const fs::path path = dir.path / name;
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // converter opens the file below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(configuration.data()), static_cast<std::streamsize>(configuration.size()));
    // A converter opens the configuration by itself first, because the size of the diagnostics
    // record depends on the beam and cell counts it reads from there. With a size taken from the
    // same function, the appended record is one the later run can step over.
    CQlFile file;
    // EXPECT and not ASSERT, as a fatal assertion needs a function returning void and this one
    // returns bytes.
    EXPECT_TRUE(file.OpenDataFile(path.string()));
    const int size = GetExpectedRecordSize(REC_DIAG_DATA, static_cast<unsigned>(file.m_beams),
                                           static_cast<unsigned>(file.m_cells));
    // A second builder from the same setup starts again with the same configuration, so the data
    // returned is that configuration followed by the one record.
    DataFileBuilder b(setup);
    b.AddTimedRecords(REC_DIAG_DATA, static_cast<size_t>(size), MakeTime(2024, 1, 2, 10, 0, 0), 1, 1);
    return b.Data();
}

// A converter with its report file open, for the report's parts alone.
struct ReportFixture {
    // The order of the members matters: path is built from dir, and on destruction the converter
    // goes before the directory that holds its open report.
    ScopedDir dir;
    CQlFile file;
    fs::path path = dir.path / "R.hdr";
    // A constructor cannot use the fatal assertions, so a failed open is only recorded and the
    // test goes on.
    ReportFixture() { EXPECT_TRUE(file.m_headerFile.Open(path)); }
    // Ends the report and returns its text. The file is closed before it is read, since text still
    // buffered would be missing otherwise; call it once, after the last write.
    std::string Close()
    {
        EXPECT_TRUE(file.CloseOutputFiles(TRUE, true));
        return ReadText(path);
    }
    // Loads the three configuration records into the converter for tests whose lists depend on
    // setup bits. A failed ASSERT returns from this function alone: the calling test is marked as
    // failed but carries on.
    void LoadConfig(const ConfigSetup& setup)
    {
        const ConfigRecords records = BuildConfigRecords(setup);
        ASSERT_TRUE(file.m_conf.SetHardwareConfig(records.hardware));
        ASSERT_TRUE(file.m_conf.SetHeadConfig(records.head));
        ASSERT_TRUE(file.m_conf.SetUserConfig(records.user));
    }
};

// Turns the bare line ends of an expected text into those of the report file, so "a\nb" becomes
// "a\r\nb". The input must not hold CR LF already, because its CR would be doubled.
std::string Crlf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

// The start of a file's block: a line end, the rule and the opening of the "[B.ext]" line, where B
// is the base name the tests pass. The leading line end closes the preceding text, which often has
// no line end of its own; after text that does end its line, it gives an empty line instead.
const std::string kBlock = "\n" + kRule + "\n[B";

// The block of one per-beam file: two numbered cell lines, two dotted lines and the line for cell
// n. The column numbers stay 1 and 2 even if the cells named are 0 and 1. The last line has no
// line end, so the next block has to supply it.
std::string PerBeam(const std::string& ext, const std::string& quantity, const std::string& beam, const std::string& unit,
                    const char* firstCell, const char* secondCell)
{
    auto label = [&](const char* cell) { return Pad(quantity + " Cell " + cell + " (" + beam + ")", 33) + unit; };
    return kBlock + ext + "]\n 1   " + label(firstCell) + "\n 2   " + label(secondCell) + "\n     .\n     .\n n   " +
           label("n");
}

TEST(DataFileFormat, ARunThatWroteNothingEndsWithTheTitle)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_PROFILER;
    // No written mark is set and no wave file is open, so there is no block. The title stands
    // without a rule below it because each block brings its own.
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    EXPECT_EQ(f.Close(), "\r\nData file format");
}

TEST(DataFileFormat, TwoBeamProfileListsTwoFilesOfEachQuantity)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_PROFILER;
    // The beam count decides how many files of each quantity are listed; all three marks are set,
    // yet there must be no ".v3", ".a3" or ".c3".
    f.file.m_config.m_Beams = 2;
    f.file.m_written[WRITTEN_V] = f.file.m_written[WRITTEN_A] = f.file.m_written[WRITTEN_C] = true;
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // The blocks run through the beams of one quantity before the next quantity starts. Velocity
    // labels name the beam in all three coordinate systems, while amplitude and correlation belong
    // to a beam and carry its name alone.
    const std::string expected = "\nData file format" + PerBeam(".v1", "Velocity", "Beam1|X|East", "(m/s)", "1", "2") +
                                 PerBeam(".v2", "Velocity", "Beam2|Y|North", "(m/s)", "1", "2") +
                                 PerBeam(".a1", "Amplitude", "Beam1", "(counts)", "1", "2") +
                                 PerBeam(".a2", "Amplitude", "Beam2", "(counts)", "1", "2") +
                                 PerBeam(".c1", "Correlation", "Beam1", "(%)", "1", "2") +
                                 PerBeam(".c2", "Correlation", "Beam2", "(%)", "1", "2");
    EXPECT_EQ(f.Close(), Crlf(expected));
}

// The lines of a text whose label is none of the given ones.
std::vector<std::string> LinesWithout(const std::string& text, const std::vector<std::string>& labels)
{
    std::vector<std::string> kept;
    std::istringstream in(text);
    // A label counts only at the start of a line and with a blank after it. "IMU Sensor" therefore
    // also removes a line starting with "IMU Sensor model", but not a line that merely contains
    // the words. Splitting at the line ends adds no empty line after the last one.
    for (std::string line; std::getline(in, line);)
        if (std::none_of(labels.begin(), labels.end(), [&](const std::string& l) { return line.rfind(l + " ", 0) == 0; }))
            kept.push_back(line);
    return kept;
}

// The converter's and the processed report's hardware and head sections are one text: they
// differ in the revision's form and the inertial sensor lines alone.
TEST(ConfigurationSections, TheTwoStylesDifferInTheRevisionAndTheInertialSensorLinesAlone)
{
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    // The revision prints as a letter counted from A as 0, so 5 gives F; the converter's style
    // puts the number in front, "5 (F)".
    setup.hardwareWords[hwcfg::HARDWARE_REVISION] = 5;
    // This bit and the sensor bit below stay set for all three kinds in the loop, so a missing
    // inertial sensor line comes from the kind or the style and not from the data.
    setup.hardwareWords[hwcfg::CONFIG_WORD] = 1u << hwcfg::CFG_FLAG14;
    setup.headWords[headcfg::SENSOR_WORD] = 1u << headcfg::SENSOR_FLAG8;
    const ConfigRecords records = BuildConfigRecords(setup);
    CQlConf conf;
    ASSERT_TRUE(conf.SetHardwareConfig(records.hardware));
    ASSERT_TRUE(conf.SetHeadConfig(records.head));
    const report::ConfigurationStyle converter{.revisionNumber = true, .inertialSensor = true};
    // The processed report's style leaves both options at their defaults, which must give the bare
    // revision letter and no inertial sensor lines.
    const report::ConfigurationStyle processed{};
    for (int kind : {INSTRUMENT_TYPE_VELOCIMETER, INSTRUMENT_TYPE_LAB_VELOCIMETER, INSTRUMENT_TYPE_PROFILER}) {
        SCOPED_TRACE(kind);
        const std::string hardware = report::HardwareConfigurationSection(conf, kind, converter);
        const std::string plainHardware = report::HardwareConfigurationSection(conf, kind, processed);
        EXPECT_NE(hardware.find(Pad("Hardware revision") + "5 (F)\n"), std::string::npos) << hardware;
        EXPECT_NE(plainHardware.find(Pad("Hardware revision") + "F\n"), std::string::npos) << plainHardware;
        // Of the three kinds only the point velocimeter shows the inertial sensor, so the
        // comparisons with this flag check that the lines are there for it and absent for the
        // other two.
        const bool imu = kind == INSTRUMENT_TYPE_VELOCIMETER;
        EXPECT_EQ(hardware.find(Pad("IMU Sensor model") + "3DM-CV5-25\n") != std::string::npos, imu);
        // Only the revision line is taken out of the processed text. An inertial sensor model line
        // appearing there would remain and make the two lists differ.
        EXPECT_EQ(LinesWithout(hardware, {"Hardware revision", "IMU Sensor model"}),
                  LinesWithout(plainHardware, {"Hardware revision"}));

        // Each call gets a copy of its own, so nothing the first call may change in its
        // configuration can reach the second text.
        CQlConf first(conf), second(conf);
        const std::string head = report::HeadConfigurationSection(first, kind, true, converter);
        const std::string plainHead = report::HeadConfigurationSection(second, kind, true, processed);
        EXPECT_EQ(head.find(Pad("IMU Sensor") + "YES\n") != std::string::npos, imu) << head;
        // The empty label list removes nothing and only splits the processed text into lines, so
        // an inertial sensor line in it would fail the comparison.
        EXPECT_EQ(LinesWithout(head, {"IMU Sensor"}), LinesWithout(plainHead, {}));
    }
}

TEST(DataFileFormat, ZCellListsStartAtCellZeroExceptCorrelationAndTheFourthCorrelationEndsItsLine)
{
    ReportFixture f;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    setup.userBits[68] = 0x8000; // Z-cell
    // The Z-cell bit is read from the user configuration, so the records must be loaded before the
    // section is written; the beam count and the marks are set directly.
    f.LoadConfig(setup);
    f.file.m_kind = INSTRUMENT_TYPE_WAVE_PROFILER;
    f.file.m_config.m_Beams = 4;
    f.file.m_written[WRITTEN_V] = f.file.m_written[WRITTEN_C] = true;
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // Velocity lists begin with cell 0, the Z-cell, while their column numbers still begin at 1;
    // correlation lists begin with cell 1. The line end added after ".c4" is the one that file's
    // last line carries, unlike the other blocks here.
    const std::string expected = "\nData file format" + PerBeam(".v1", "Velocity", "Beam1|X|East", "(m/s)", "0", "1") +
                                 PerBeam(".v2", "Velocity", "Beam2|Y|North", "(m/s)", "0", "1") +
                                 PerBeam(".v3", "Velocity", "Beam3|Z|Up", "(m/s)", "0", "1") +
                                 PerBeam(".v4", "Velocity", "Beam4|Z2|Up2", "(m/s)", "0", "1") +
                                 PerBeam(".c1", "Correlation", "Beam1", "(%)", "1", "2") +
                                 PerBeam(".c2", "Correlation", "Beam2", "(%)", "1", "2") +
                                 PerBeam(".c3", "Correlation", "Beam3", "(%)", "1", "2") +
                                 PerBeam(".c4", "Correlation", "Beam4", "(%)", "1", "2") + "\n";
    EXPECT_EQ(f.Close(), Crlf(expected));
}

// The six clock columns that open several of the lists. All six lines end, so a list simply goes
// on with column 7. The year has no range and hence no padding after its label.
const std::string kTime = " 1   " + Pad("Month", 33) + "(1-12)\n 2   " + Pad("Day", 33) + "(1-31)\n 3   Year\n 4   " +
                          Pad("Hour", 33) + "(0-23)\n 5   " + Pad("Minute", 33) + "(0-59)\n 6   " + Pad("Second", 33) +
                          "(0-59)\n";

// One list line with the number right-aligned in two places: 7 gives " 7   " and 10 gives "10   ".
// Without a unit the label is not padded, so lines that have trailing blanks but no unit, such as
// "Sample", are written out by hand in the tests.
std::string Col(int n, const std::string& label, const std::string& unit = "")
{
    return StrPrintf("%2d   ", n) + (unit.empty() ? label : Pad(label, 33) + unit) + "\n";
}

TEST(DataFileFormat, WaveHeaderListsOfTheFullDetailAndTheNewerPlatform)
{
    // 0x8000: the 26-line list, each line ending.
    std::string full = kTime + Col(7, "Burst counter") + Col(8, "No of wave data records") +
                       Col(9, "Cell position", "(m)") + Col(10, "Battery voltage", "(V)") +
                       Col(11, "Soundspeed", "(m/s)") + Col(12, "Heading", "(degrees)") +
                       Col(13, "Pitch", "(degrees)") + Col(14, "Roll", "(degrees)") +
                       Col(15, "Minimum pressure", "(dbar)") + Col(16, "Maximum pressure", "(dbar)") +
                       Col(17, "Temperature", "(degrees C)") + Col(18, "CellSize", "(m)");
    // The noise columns follow column 18, so beams 1 to 4 become columns 19 to 22 and the window
    // columns go on at 23.
    for (int b = 1; b <= 4; ++b)
        full += Col(18 + b, StrPrintf("Noise amplitude beam %d", b), "(counts)");
    full += Col(23, "AST window start", "(m)") + Col(24, "AST window size", "(m)") +
            Col(25, "AST window offset", "(m)");
    // Copied before column 26 is added, so this is the list of 25 lines that a run without the
    // full-detail bit gives. Moving the copy below the next line would make both lists the same.
    const std::string without26 = full;
    full += Col(26, "AST window clipped", "(m)");
    // The newer platform numbers its last two lines 13, and the last line does not end.
    std::string newer = kTime + Col(7, "Burst counter") + Col(8, "No of wave data records") +
                        Col(9, "Battery voltage", "(V)") + Col(10, "Soundspeed", "(m/s)") +
                        Col(11, "Heading", "(degrees)") + Col(12, "Pitch", "(degrees)") + Col(13, "Roll", "(degrees)") +
                        Col(13, "Temperature", "(degrees C)");
    // Col ends its line, but the last line of this list must not end; dropping one character
    // removes just that line end.
    newer.pop_back();

    // The full-detail bit takes precedence: with it, both platforms give the 26 lines. Without it
    // the platform decides between its own shorter list and the 25 lines.
    struct Case {
        uint32_t options;
        int xb3rp;
        std::string list;
    } cases[] = {{EXPORT_FULL_DETAIL, 0, full}, {EXPORT_FULL_DETAIL, 1, full}, {0, 1, newer}, {0, 0, without26}};
    // Each case gets a new fixture, since a report is closed and read once and the written marks
    // must start out clear.
    for (const Case& c : cases) {
        ReportFixture f;
        f.file.m_kind = INSTRUMENT_TYPE_WAVE_PROFILER;
        f.file.m_config.m_IsXb3rp = c.xb3rp;
        f.file.m_written[WRITTEN_WHD] = true;
        f.file.WriteDataFileFormat(f.file.m_headerFile, "B", c.options);
        EXPECT_EQ(f.Close(), Crlf("\nData file format" + kBlock + ".whd]\n" + c.list))
            << c.options << " " << c.xb3rp;
    }
}

TEST(DataFileFormat, PointVelocimeterSectionEndsWithAnExtraLineEnd)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_VELOCIMETER;
    f.file.m_written[WRITTEN_PCK] = true;
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // The "Sample" line has no unit but is still padded to column 33, which Col would not do. The
    // text ends with the line end of column 5, where many other lists stop right after the unit.
    const std::string expected = "\nData file format" + kBlock + ".pck]\n 1   " + Pad("Sample", 33) + "\n" +
                                 Col(2, "Distance", "(mm)") + Col(3, "Amplitude Beam 1", "(counts)") +
                                 Col(4, "Amplitude Beam 2", "(counts)") + Col(5, "Amplitude Beam 3", "(counts)");
    EXPECT_EQ(f.Close(), Crlf(expected));
}

TEST(DataFileFormat, LabVelocimeterDatKeepsTheOptionalColumns)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
    f.file.m_written[WRITTEN_DAT] = true;
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // With the options at 0 the file mark and time columns are still listed, marked as optional.
    // Four beams are described although the test sets no beam count: velocity in columns 5 to 8,
    // amplitude 9 to 12, signal-to-noise ratio 13 to 16 and correlation 17 to 20.
    std::string list = Col(1, "File mark (opt.)", "(1-16777216)") + Col(2, "Time (opt.)", "(s)") +
                       Col(3, "Ensemble counter", "(1-16777216)") + Col(4, "Status") +
                       Col(5, "Velocity (Beam1|X)", "(m/s)") + Col(6, "Velocity (Beam2|Y)", "(m/s)") +
                       Col(7, "Velocity (Beam3|Z)", "(m/s)") + Col(8, "Velocity (Beam4|Z2)", "(m/s)");
    for (int b = 1; b <= 4; ++b)
        list += Col(8 + b, StrPrintf("Amplitude (Beam%d)", b), "(counts)");
    for (int b = 1; b <= 4; ++b)
        list += Col(12 + b, StrPrintf("SNR (Beam%d)", b), "(dB)");
    for (int b = 1; b <= 4; ++b)
        list += Col(16 + b, StrPrintf("Correlation (Beam%d)", b), "(%)");
    EXPECT_EQ(f.Close(), Crlf("\nData file format" + kBlock + ".dat]\n" + list));
}

TEST(DataFileFormat, TwoBeamRangeBlockAndTheWaveResultFilesOfAnyKind)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
    f.file.m_written[WRITTEN_RA] = true;
    // Wave-result files are listed because they are open, not through a written mark. The block's
    // name still comes from the base name passed in, hence "[B.was]" and not the full path.
    ASSERT_TRUE(f.file.m_waveSpectrumFile.Open(f.dir.path / "B.was"));
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // The line for the number of beams is padded though it has no unit, so it is written out by
    // hand.
    std::string ra = kTime + " 7   " + Pad("Number of beams", 33) + "\n" + Col(8, "Blanking", "(m)");
    // Four noise columns, 9 to 12, are listed even for a two-beam meter, so the amplitudes of the
    // cells start at column 13.
    for (int b = 1; b <= 4; ++b)
        ra += Col(8 + b, StrPrintf("Noise amplitude beam %d", b), "(counts)");
    // The line for cell n has blanks instead of a number, and it ends. Together with the line end
    // that opens the next block, this leaves an empty line before the ".was" rule.
    ra += Col(13, "Amplitude Cell 1", "(counts)") + Col(14, "Amplitude Cell 2", "(counts)") + "     .\n     .\n     " +
          Pad("Amplitude Cell n", 33) + "(counts)\n";
    // The frequency line is not numbered, so the spectra count from 1. The last line does not end,
    // and here the report ends with it.
    const std::string was = "     " + Pad("Frequency Vector", 33) + "(Hz)\n" + Col(1, "Power Spectrum", "(m^2/Hz)") +
                            Col(2, "Power Spectrum", "(m^2/Hz)") + "     .\n     .\n n   " + Pad("Power Spectrum", 33) +
                            "(m^2/Hz)";
    EXPECT_EQ(f.Close(), Crlf("\nData file format" + kBlock + ".ra[n]]\n" + ra + kBlock + ".was]\n" + was));
}

// Which blocks the section holds, in order, for the kind, its modes, the files written and the
// wave-result files open: exactly the files written, and only those the kind describes.
TEST(DataFileFormat, BlocksOfExactlyTheFilesWritten)
{
    // Nearly all the marks at once, so that the profiler case shows both the full order of the
    // blocks and that each of these files is described for this kind.
    const std::vector<WrittenMark> profilerAll = {WRITTEN_V,   WRITTEN_A,    WRITTEN_C,   WRITTEN_SEN, WRITTEN_DAT,
                                                  WRITTEN_CSV, WRITTEN_NMEA, WRITTEN_WHD, WRITTEN_WAD, WRITTEN_STG};
    // Several rows set more marks than the kind describes, or name them in another order than the
    // blocks, to show that the section picks and sorts them itself. The current meter, for
    // instance, has marks for ".sen" and ".v1" files but lists ".dat" and ".dia" alone. Six beams
    // give four files, and no beams give none.
    struct Case {
        const char* name;
        int kind;
        int beams;
        bool highResolution;
        std::vector<WrittenMark> written;
        bool waveFiles; // ".wap", ".wbd", ".was" and ".wcf" open
        std::vector<std::string> blocks;
    } cases[] = {
        {"current meter", 0, 3, false, {WRITTEN_DIA, WRITTEN_DAT, WRITTEN_SEN, WRITTEN_V}, false, {".dat", ".dia"}},
        {"point velocimeter", 1, 3, false, {WRITTEN_PCK, WRITTEN_SEN, WRITTEN_DAT, WRITTEN_VHD, WRITTEN_CSV}, false,
         {".vhd", ".dat", ".sen", ".pck"}},
        {"profiler, every file", 2, 3, false, profilerAll, false,
         {".v1", ".v2", ".v3", ".a1", ".a2", ".a3", ".c1", ".c2", ".c3", ".sen", ".dat", ".csv", ".nmea", ".whd",
          ".wad", ".stg"}},
        {"high-resolution velocity files add the lag-2 file", 2, 3, true, {WRITTEN_V}, false,
         {".v1", ".v2", ".v3", ".hr2"}},
        {"at most four beams", 3, 6, false, {WRITTEN_A}, false, {".a1", ".a2", ".a3", ".a4"}},
        {"no beams, no beam files", 5, 0, false, {WRITTEN_V, WRITTEN_SEN}, false, {".sen"}},
        {"two-beam meter", 4, 2, false, {WRITTEN_RA, WRITTEN_STG, WRITTEN_SEN, WRITTEN_DAT, WRITTEN_V}, false,
         {".dat", ".sen", ".stg", ".ra[n]"}},
        {"lab velocimeter", 6, 4, false, {WRITTEN_PCK, WRITTEN_SEN, WRITTEN_DAT, WRITTEN_VHD}, false,
         {".dat", ".sen", ".pck"}},
        {"wave results of any kind, last", 0, 3, false, {WRITTEN_DAT}, true, {".dat", ".wap", ".wbd", ".was", ".wcf"}},
        {"wave results alone", 6, 4, false, {}, true, {".wap", ".wbd", ".was", ".wcf"}},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.file.m_kind = c.kind;
        f.file.m_config.m_Beams = static_cast<uint16_t>(c.beams);
        f.file.m_config.m_HighResolution = c.highResolution;
        for (WrittenMark m : c.written)
            f.file.m_written[m] = true;
        // Opening the files is all it takes to have them listed, and they come after the blocks of
        // the written marks. The last row has no mark at all and must still list the four.
        if (c.waveFiles) {
            ASSERT_TRUE(f.file.m_waveParamFile.Open(f.dir.path / "B.wap"));
            ASSERT_TRUE(f.file.m_waveBandFile.Open(f.dir.path / "B.wbd"));
            ASSERT_TRUE(f.file.m_waveSpectrumFile.Open(f.dir.path / "B.was"));
            ASSERT_TRUE(f.file.m_fourierFile.Open(f.dir.path / "B.wcf"));
        }
        f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
        std::vector<std::string> blocks;
        // The section may stop in the middle of a line, so a line end is added before splitting.
        // From "[B.v1]", 6 characters, substr(2, 3) leaves ".v1"; from "[B.ra[n]]", 9 characters,
        // substr(2, 6) keeps the inner brackets and gives ".ra[n]".
        for (const std::string& line : Lines(f.Close() + "\r\n"))
            if (line.rfind("[B", 0) == 0)
                blocks.push_back(line.substr(2, line.size() - 3));
        EXPECT_EQ(blocks, c.blocks) << c.name;
    }
}

// The current meter's ".dat" list by its variants: the line count and the last line.
TEST(DataFileFormat, CurrentMeterDatVariants)
{
    // Burst adds 5 lines to the basic 25 and MS5 adds 4, so both together give 34. With mode bit 9
    // set as well, the MS5 lines are gone and 31 remain, one more than plain burst.
    struct Case {
        uint16_t word58, word68;
        size_t lines;
        std::string last;
    } cases[] = {
        {0x0000, 0x0000, 25, "25   " + Pad("Direction", 33) + "(degrees)"},
        {0x0008, 0x0000, 30, "30   " + Pad("Magnetometer Z", 33) + "(counts)"},            // burst
        {0x0008, 0x1000, 34, "34   " + Pad("Conductivity (MS5)", 33) + "(mS)"},            // burst and MS5
        {0x0208, 0x1000, 31, "31   " + Pad("Magnetometer Z", 33) + "(counts)"},            // mode bit 9 drops MS5
        {0x0000, 0x1000, 29, "29   " + Pad("Conductivity (MS5)", 33) + "(mS)"},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        ConfigSetup setup = SetupForKind(Kind::CurrentMeter);
        setup.userBits[58] = c.word58;
        setup.userBits[68] = c.word68;
        f.LoadConfig(setup);
        f.file.m_kind = INSTRUMENT_TYPE_CURRENT_METER;
        f.file.m_written[WRITTEN_DAT] = true;
        f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
        const std::string text = f.Close();
        const std::vector<std::string> lines = Lines(text + "\r\n");
        // "", "Data file format", rule, "[B.dat]", then the list.
        ASSERT_EQ(lines.size(), 4 + c.lines) << c.word58 << " " << c.word68;
        EXPECT_EQ(lines[3], "[B.dat]");
        EXPECT_EQ(lines.back(), c.last) << c.word58 << " " << c.word68;
    }
}

TEST(DataFileFormat, ProfilerDatCsvAndNmeaBlocks)
{
    ReportFixture f;
    f.file.m_kind = INSTRUMENT_TYPE_PROFILER;
    f.file.m_written[WRITTEN_DAT] = f.file.m_written[WRITTEN_CSV] = f.file.m_written[WRITTEN_NMEA] = true;
    f.file.WriteDataFileFormat(f.file.m_headerFile, "B", 0);
    // Cell lines put the number left-aligned after one blank, where Col aligns it to the right.
    // The caller passes the number with its own blanks, "1   " or "10  ", so that the label starts
    // at the same column in either case.
    auto cell = [](const char* number, const std::string& label, const std::string& unit = "") {
        return std::string(" ") + number + (unit.empty() ? label : Pad(label, 33) + unit) + "\n";
    };
    // The ".dat" block has two lists, one for the header and one repeated for each cell, and the
    // numbering starts again at 1 in the second. Three beams are described although the test sets
    // no beam count.
    const std::string dat = "Header...\n" + kTime + Col(7, "Error code") + Col(8, "Status code") +
                            Col(9, "Battery voltage", "(V)") + Col(10, "Soundspeed", "(m/s)") +
                            Col(11, "Heading", "(degrees)") + Col(12, "Pitch", "(degrees)") +
                            Col(13, "Roll", "(degrees)") + Col(14, "Pressure", "(dbar)") +
                            Col(15, "Temperature", "(degrees C)") + Col(16, "Analog input 1") +
                            Col(17, "Analog input 2") + Col(18, "Number of beams") + Col(19, "Number of cells") +
                            "\nVelocity profile...\n" + cell("1   ", "Cell number") +
                            cell("2   ", "Cell position", "(m)") + cell("3   ", "Velocity (Beam1|X|East)", "(m/s)") +
                            cell("4   ", "Velocity (Beam2|Y|North)", "(m/s)") +
                            cell("5   ", "Velocity (Beam3|Z|Up)", "(m/s)") + cell("6   ", "Amplitude (Beam1)", "(counts)") +
                            cell("7   ", "Amplitude (Beam2)", "(counts)") + cell("8   ", "Amplitude (Beam3)", "(counts)") +
                            cell("9   ", "Speed", "(m/s)") + cell("10  ", "Direction", "(degrees)") +
                            " ...repeated for all cells in profile.";
    // Date and time share one column here, so the battery voltage is already column 2. The closing
    // sentence names columns 10 and 11 because speed and direction are the pair that recurs for
    // each cell.
    const std::string csv = " 1   " + Pad("DateTime", 33) + "\n" + Col(2, "Battery voltage", "(V)") +
                            Col(3, "Heading", "(degrees)") + Col(4, "Pitch", "(degrees)") + Col(5, "Roll", "(degrees)") +
                            Col(6, "Pressure", "(dbar)") + Col(7, "Temperature", "(degrees C)") +
                            Col(8, "Analog input 1") + Col(9, "Analog input 2") + Col(10, "Speed cell 1", "(m/s)") +
                            Col(11, "Direction cell 1", "(degrees)") + "10-11 repeated for all cells in profile.";
    EXPECT_EQ(f.Close(), Crlf("\nData file format" + kBlock + ".dat]\n" + dat + kBlock + ".csv]\n" + csv + kBlock +
                              ".nmea]\n Refer to Interface Guide for format description."));
}

// Cell tables at a 25 degree beam angle, blanking 50 cm and 1 m cells: cos 25 = 0.906308, so
// the vertical blanking is 0.45 (0.453 on the 0.05 grid) and the vertical cell 0.91; with
// three decimals 0.453 and 0.906.
TEST(CellPositions, NormalAndHighResolutionTablesWithAndWithoutZCell)
{
    // Cell n lies at the rounded blanking plus n rounded cells: 0.45 + 3 x 0.91 = 3.18 and 0.453 +
    // 3 x 0.906 = 3.171. Rounding only the result would give 3.17 and 3.172, so the third row
    // shows where the rounding happens. With the Z-cell the three rows count from cell 0, which
    // has distance 0 along the beam and the vertical blanking as its vertical value.
    struct Case {
        bool zCell;
        std::string normal, beamVertical;
    } cases[] = {
        {false, "  1    1.36\n  2    2.27\n  3    3.18\n",
         "  1    1.500    1.359\n  2    2.500    2.265\n  3    3.500    3.171\n"},
        {true, "  0    0.00\n  1    1.36\n  2    2.27\n", "  0    0.000    0.453\n  1    1.500    1.359\n  2    2.500    2.265\n"},
    };
    for (const Case& c : cases) {
        CQlFile file;
        ConfigSetup setup = SetupForKind(Kind::Profiler);
        if (c.zCell)
            setup.userBits[68] = 0x8000;
        const ConfigRecords records = BuildConfigRecords(setup);
        // The user record is loaded for its Z-cell bit; the geometry the tables are computed from
        // is set directly below.
        ASSERT_TRUE(file.m_conf.SetUserConfig(records.user));
        file.m_config.m_BeamAngle = 25.0;
        file.m_config.m_Blanking = 50.0;
        file.m_config.m_CellSize = 1.0;
        file.m_config.m_Cells = 3;
        // The formatting functions return bare line ends, unlike the finished report, in which the
        // same heading stands between CR LF pairs.
        EXPECT_EQ(file.FormatCellPositions(),
                  "\n\nCurrent profile cell center distance from head (m)\n" + kRule + "\n" + c.normal);
        EXPECT_EQ(file.FormatCellPositionsBeamVertical(),
                  "\n\nCurrent profile cell center distances from transducer head.\n"
                  "Distances are in meters at nominal speed of sound (1500 m/s).\n"
                  "       Beam    Vertical\n" +
                      kRule + "\n" + c.beamVertical);
    }
}

TEST(WaveProcessingSettings, NamesOutsideTheTablesPrintAsNumbers)
{
    CQlFile file;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    // Tests one number outside the name table here and one inside it further down, where 4 prints
    // as a name.
    setup.userWords[384] = 7;    // method outside the table
    setup.userWords[404] = 2;    // "Optimized"
    setup.userWords[412] = 1;    // "From"
    // The lowest bit stands for beam 1: 0xB is 1011 in binary, so bits 0, 1 and 3 give " 1 2 4".
    setup.userWords[406] = 0xB;  // beams 1, 2 and 4
    setup.userWords[402] = 64;
    setup.userWords[386] = 20;   // 0.02 Hz
    // The frequencies are stored in thousandths of a hertz and print with two decimals, so 490
    // becomes 0.49 Hz.
    setup.userWords[388] = 490;
    setup.userWords[390] = 100;
    setup.userWords[392] = 1000;
    setup.userWords[394] = 10;
    setup.userWords[396] = 5;    // 0.5 m
    // The offset is stored in a 16-bit unsigned word, where -15 becomes 65521. It has to be read
    // back as signed to print -1.50 deg.
    setup.userWords[398] = static_cast<uint16_t>(-15); // -1.5 deg
    setup.userWords[410] = 250;  // 0.25 dbar
    const ConfigRecords records = BuildConfigRecords(setup);
    ASSERT_TRUE(file.m_conf.SetUserConfig(records.user));
    const std::string text = file.FormatWaveProcessingSettings();
    // The beams line is padded to 37 and not 38 because each beam number brings its own blank in
    // front; the values still line up with those of the other lines.
    const std::string tail = Pad("Processing method") + "7\n" + Pad("Wave Coordinate System") + "Beam\n" +
                             Pad("Spectrum Selected") + "Optimized\n" + Pad("Wave Direction") + "From\n" +
                             Pad("Beams Included", 37) + " 1 2 4\n" + Pad("Number of Bins for Smoothing") + "64\n" +
                             Pad("Start Frequency") + "0.02 Hz\n" + Pad("End Frequency") + "0.49 Hz\n" +
                             Pad("Start Frequency AST") + "0.10 Hz\n" + Pad("End Frequency AST") + "1.00 Hz\n" +
                             Pad("Frequency Step") + "0.01 Hz\n" + Pad("Mounting Height") + "0.50 m\n" +
                             Pad("Directional Offset") + "-1.50 deg\n" + Pad("Pressure Offset") + "0.25 dbar\n";
    // Only the label of the version line is checked, not its value, and the settings are then
    // compared from the end of the text backwards.
    ASSERT_EQ(text.rfind("\n\nProcessing configuration\n" + kRule + "\n" + Pad("Swellkit Version"), 0), 0u);
    // Without this check a shorter text would make the subtraction below wrap round, and substr
    // would throw instead of reporting a plain failure.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // A second converter reads the changed words. The unknown spectrum 9 prints as a number, and a
    // beam mask of 0 leaves nothing after the label, not even a blank beyond column 37.
    CQlFile other;
    setup.userWords[384] = 4;
    setup.userWords[404] = 9;
    setup.userWords[406] = 0;
    ASSERT_TRUE(other.m_conf.SetUserConfig(BuildConfigRecords(setup).user));
    const std::string second = other.FormatWaveProcessingSettings();
    EXPECT_NE(second.find(Pad("Processing method") + "MLM-AST\n"), std::string::npos);
    EXPECT_NE(second.find(Pad("Spectrum Selected") + "9\n"), std::string::npos);
    EXPECT_NE(second.find(Pad("Beams Included", 37) + "\n"), std::string::npos);
}

TEST(HeaderReport, ProfilerRunStartsWithPathAndStatisticsAndEndsWithTheFilesWritten)
{
    // Dates print in the form of the locale. The C locale gives month/day/two-digit year, which
    // the expected times rely on.
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    // Two profiles ten minutes apart, so that the first and last times differ and a mix-up of the
    // two would show.
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 2))
                           .Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0), 3, 2, {1, 2, 3, 4, 5, 6}))
                           .Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 10, 0), 3, 2, {1, 2, 3, 4, 5, 6}))
                           .Data();
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_SENSORS);
    ASSERT_TRUE(run.result);
    const std::string hdr = Header(run);
    // The first line is the path of the raw file in brackets, not that of the output. The
    // comparison covers the whole start of the report, so no line may slip in before the user
    // setup.
    const std::string head = "[" + (dir.path / "SITE.zmp").string() + "]\r\n" + kRule + "\r\n" +
                             Pad("Number of measurements") + "2\r\n" + Pad("Number of checksum errors") + "0\r\n" +
                             Pad("Time of first measurement") + "01/02/24 10:00:00\r\n" +
                             Pad("Time of last measurement") + "01/02/24 10:10:00\r\n\r\nUser setup\r\n" + kRule +
                             "\r\n";
    EXPECT_EQ(hdr.substr(0, head.size()), head);
    EXPECT_NE(hdr.find("\r\n\r\nCurrent profile cell center distance from head (m)\r\n"), std::string::npos);
    // Only ".sen" was written; its lines each end.
    const std::string tail = "\r\nData file format\r\n" + kRule + "\r\n[" + run.base.string() + ".sen]\r\n";
    const size_t at = hdr.find(tail);
    ASSERT_NE(at, std::string::npos);
    // "Analog input 2" has 14 characters and its line end 2, so the last 16 must be exactly this
    // line. Any block after ".sen" would replace it.
    EXPECT_EQ(hdr.substr(hdr.size() - 16), "Analog input 2\r\n");
    EXPECT_EQ(hdr.find(".v1]"), std::string::npos);
}

TEST(HeaderReport, HeaderOnlyRunsGiveNotAvailableStatisticsAndNoLaterSections)
{
    ScopedEnv lc("LC_ALL", "C");
    // The full-detail bit selects no data file, so adding it to the header bit must not turn the
    // run into one that counts records.
    for (uint32_t options : {EXPORT_HEADER, EXPORT_HEADER | EXPORT_FULL_DETAIL}) {
        ScopedDir dir;
        const Bytes data = DataFileBuilder(ProfilerSetup(3, 1))
                               .Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0)))
                               .Add(WorkedProfile(MakeTime(2024, 1, 2, 11, 0, 0)))
                               .Data();
        ConvRun run;
        Convert(run, dir, data, options);
        ASSERT_TRUE(run.result);
        const std::string hdr = Header(run);
        // The records are not counted, hence N/A, but the first and last times are known even so,
        // because they come from the file and not from a conversion.
        const std::string stats = kRule + "\r\n" + Pad("Number of measurements") + "N/A\r\n" +
                                  Pad("Number of checksum errors") + "N/A\r\n" + Pad("Time of first measurement") +
                                  "01/02/24 10:00:00\r\n" + Pad("Time of last measurement") + "01/02/24 11:00:00\r\n";
        EXPECT_NE(hdr.find(stats), std::string::npos) << options;
        // Without a conversion the report stops after the configuration: it has neither a cell
        // table nor a list of files.
        EXPECT_EQ(hdr.find("Data file format"), std::string::npos);
        EXPECT_EQ(hdr.find("Current profile cell"), std::string::npos);
        EXPECT_NE(hdr.find("\r\nHead configuration\r\n"), std::string::npos);
    }
}

TEST(HeaderReport, PointVelocimeterStatisticsOfAHeaderOnlyRun)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    const Bytes data = DataFileBuilder(SetupForKind(Kind::Velocimeter)).Data();
    ConvRun run;
    // The file name goes with the kind of instrument in the setup; the default name of the
    // fixtures stands for a profiler.
    Convert(run, dir, data, EXPORT_HEADER, ";", 0, nullptr, "SITE.dvx");
    ASSERT_TRUE(run.result);
    const std::string hdr = Header(run);
    // The file holds no records, so even the times are N/A, and the errors take a single line. The
    // three separate counts belong to a conversion.
    EXPECT_NE(hdr.find(Pad("Number of measurements") + "N/A\r\n" + Pad("Number of checksum errors") + "N/A\r\n" +
                       Pad("Time of first measurement") + "N/A\r\n" + Pad("Time of last measurement") + "N/A\r\n"),
              std::string::npos);
    EXPECT_EQ(hdr.find("velocity checksum"), std::string::npos);
}

TEST(HeaderReport, PointVelocimeterConversionCountsItsThreeErrorKinds)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    // The appended record lets the conversion run through without a measurement, so the counters
    // print as 0 and not as N/A.
    const Bytes data = ConfigurationWithAPassedRecord(SetupForKind(Kind::Velocimeter), "SITE.dvx");
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_VELOCITY, ";", 0, nullptr, "SITE.dvx");
    ASSERT_TRUE(run.result);
    const std::string hdr = Header(run);
    EXPECT_NE(hdr.find(Pad("Number of measurements") + "0\r\n" + Pad("Number of velocity checksum errors") + "0\r\n" +
                       Pad("Number of sensor checksum errors") + "0\r\n" + Pad("Number of data gaps") + "0\r\n"),
              std::string::npos);
    // Nothing written: the section of the point velocimeter still ends with its extra line end.
    EXPECT_EQ(hdr.substr(hdr.size() - 20), "\r\nData file format\r\n");
}

TEST(HeaderReport, LabVelocimeterWithoutHeaderRecordAndWithTheStateLogBit)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    const Bytes data = ConfigurationWithAPassedRecord(SetupForKind(Kind::LabVelocimeter), "SITE.lbr");
    ConvRun run;
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_SYSTEM_STATE, ";", 0, nullptr, "SITE.lbr");
    // On failure the message shows the last notice of the run, if there is one, since the result
    // alone does not tell the reason.
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    // The state log bit is set in the options above, but a run of this kind must leave no log file
    // behind.
    EXPECT_FALSE(fs::exists(run.base.string() + ".ssl"));
    const std::string hdr = Header(run);
    EXPECT_NE(hdr.find("\r\nVelocity header\r\n" + kRule + "\r\n*** not found ***\r\n"), std::string::npos);
    EXPECT_EQ(hdr.find("Recorder size"), std::string::npos);
    EXPECT_EQ(hdr.find("Deployment name"), std::string::npos);
    EXPECT_EQ(hdr.find("Pressure sensor"), std::string::npos);
    // The 4 x 4 transformation matrix: the label and three continuation rows of four values.
    const size_t at = hdr.find(Pad("Transformation matrix"));
    ASSERT_NE(at, std::string::npos);
    const std::vector<std::string> rows = Lines(hdr.substr(at));
    // Rows 1, 3 and 4 are read below, so at least five must be there.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[1].substr(0, 38), std::string(38, ' '));
    // Each value prints with one decimal point, so four points mean four values in the last matrix
    // row. The next row already belongs to the following setting, which shows that the matrix has
    // no fifth row.
    EXPECT_EQ(std::count(rows[3].begin(), rows[3].end(), '.'), 4);
    EXPECT_EQ(rows[4].substr(0, 15), "Number of beams");
}

// A change to the user configuration and the lines it must give. The words map a byte offset in
// the record to the value placed there; everything else stays as in the profiler setup.
struct UserCase {
    const char* name;
    std::map<size_t, uint16_t> words;
    std::vector<std::string> lines; // consecutive lines of the report
};

// Comment bytes from offset 256, the rest of the 80 zero.
std::map<size_t, uint16_t> CommentWords(const std::string& text)
{
    std::map<size_t, uint16_t> words;
    std::string bytes = text;
    // Brings the text to exactly 80 bytes: a shorter one is filled with zeros, which also clears
    // any comment the setup had, and a longer one is cut.
    bytes.resize(80, '\0');
    // Two bytes go into each word, the first in the low half: "A" and CR, 0x41 and 0x0D, give
    // 0x0D41 at offset 256. The casts to uint8_t keep a byte above 0x7F from being extended with
    // its sign and spoiling the high half.
    for (size_t i = 0; i < 80; i += 2)
        words[256 + i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return words;
}

TEST(HeaderReport, UserSetupValueTables)
{
    ScopedEnv lc("LC_ALL", "C");
    // Stands in the place of the label on the second line of a comment, so that its text lines up
    // with the first.
    const std::string blank(38, ' ');
    // The version is a decimal number split in pairs from the right: 34512 gives 3, 45 and 12. For
    // the CRC setting in word 466, bit 0 tells ON from OFF only if bit 1 is set as well: 3 is ON,
    // 2 is OFF and 1 is Unknown. An empty comment leaves its label without any padding.
    const UserCase cases[] = {
        {"comment in two pieces", CommentWords("A\r\nB"), {Pad("Comments") + "A", blank + "B", "System1"}},
        {"empty comment", CommentWords(""), {"Comments", "System1"}},
        {"comment starting with CR LF is one piece", CommentWords("\r\nX"), {Pad("Comments") + "\r\nX", "System1"}},
        {"software version", {{72, 34512}}, {Pad("Software version") + "3.45.12", Pad("Deployment name")}},
        {"no software version", {{72, 0}}, {Pad("Software version") + "N/A", Pad("Deployment name")}},
        // A clock of zeros is no date.
        {"no deployment time", {{48, 0}, {50, 0}, {52, 0}}, {Pad("Deployment time") + "N/A", Pad("Comments")}},
        {"start command none", {{464, 20}, {466, 0x3}}, {Pad("Start command") + "None", Pad("CRC download") + "ON"}},
        {"start command as number", {{464, 11}, {466, 0x2}}, {Pad("Start command") + "11", Pad("CRC download") + "OFF"}},
        {"start command recorder", {{464, 3}, {466, 0x1}},
         {Pad("Start command") + "Recorder deployment", Pad("CRC download") + "Unknown"}},
    };
    for (const UserCase& c : cases) {
        ScopedDir dir;
        ConfigSetup setup = ProfilerSetup(3, 1);
        for (const auto& [at, v] : c.words)
            setup.userWords[at] = v;
        const Bytes data = DataFileBuilder(setup).Data();
        ConvRun run;
        Convert(run, dir, data, EXPORT_HEADER);
        ASSERT_TRUE(run.result) << c.name;
        const std::string hdr = Header(run);
        std::string joined;
        // Joins the lines as they follow each other in the report, with no line end after the
        // last, so a padded label there only checks which line comes next. The last line is
        // recognised by its text, so no earlier line of a case may equal it.
        for (const std::string& l : c.lines)
            joined += l + (l == c.lines.back() ? "" : "\r\n");
        // A value line ends with CR LF, except a label whose value starts a new line (compared as is).
        EXPECT_NE(hdr.find(joined), std::string::npos) << c.name << "\n" << hdr.substr(hdr.find("Software version"), 400);
    }
}

TEST(HeaderReport, SoftwareVersionZeroAlsoMakesTheSalinityNotAvailable)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    ConfigSetup setup = ProfilerSetup(3, 1);
    // This is the software version word; the salinity itself is left as the setup has it, and the
    // report still gives no value for it.
    setup.userWords[72] = 0;
    ConvRun run;
    Convert(run, dir, DataFileBuilder(setup).Data(), EXPORT_HEADER);
    ASSERT_TRUE(run.result);
    EXPECT_NE(Header(run).find(Pad("Salinity") + "N/A\r\n"), std::string::npos);
}

TEST(HeaderReport, StateLogThroughAConversion)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    // A single profile is both the first and the last measurement, so all lines of the log carry
    // the same time.
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    ConvRun run;
    // The hook hands the converter the test clock in place of its own.
    Convert(run, dir, data, EXPORT_HEADER | EXPORT_SYSTEM_STATE, ";", 0, nullptr, "SITE.zmp",
            [](CQlFile& f) { f.SetClock(TestClock()); });
    ASSERT_TRUE(run.result);
    // The worked record: error 0, status 1 (wakeup state 0: bad power), battery 123.
    EXPECT_EQ(ReadText(run.base.string() + ".ssl"),
              "Date and Time            Ecode Scode Level      Description\r\n"
              "01/02/24 10:00:00.000    00    01    Info       First measurement\r\n"
              "01/02/24 10:00:00.000    00    01    Error      Wakeup state: Bad Power\r\n"
              "01/02/24 10:00:00.000    00    01    Info       Last measurement\r\n");
    // back() on an empty list is undefined, so the test must stop here if the run gave no notice.
    ASSERT_FALSE(run.notices.notices.empty());
    EXPECT_EQ(run.notices.notices.back(), "Errors or suspicious events found.\rPlease check the system state (.ssl) file.");
}

// Per kind: the file name that selects it, labels its report must hold and labels it must not.
struct KindCase {
    Kind kind;
    const char* name;
    std::vector<std::string> present, absent;
    std::function<void(ConfigSetup&)> tweak = {};
};

TEST(HeaderReport, SectionsAndLinesOfEachKind)
{
    ScopedEnv lc("LC_ALL", "C");
    // Where one label is part of another, the rows add what tells them apart. "System42" is looked
    // for with a line end before it and two blanks after it, so that "System42 (T3Lag2)" cannot
    // stand in for it. The three last rows show variants of the profiler: high resolution, Z-cell
    // and the XB3RP platform.
    const KindCase cases[] = {
        {Kind::CurrentMeter, "S.mrv",
         {"Measurement interval", "Sampling rate", "Compass update rate", "Diagnostics - Cell number",
          "External input 2", "Recorder size", "Magnetometer calibration matrix"},
         {"Profile interval", "Current profile cell", "Number of velocity checksum errors"}},
        {Kind::Velocimeter, "S.dvx",
         {"Nominal velocity range", "Burst interval", "Output format", "IMU data type", "IMU Sensor",
          "Number of velocity checksum errors"},
         {"Number of pings per burst", "Velocity range", "Sync signal data out delay", "Current profile cell"}},
        {Kind::Profiler, "S.zmp",
         {"Profile interval", "Distance measurements", "Wave - Cell size", "Current profile cell center distance"},
         {"Z-cell - Cell size", "Seasonal sampling", "Wave - Cell position"}},
        {Kind::WaveProfiler, "S.skq",
         {"Profile interval", "Wave measurements", "Wave - Sampling rate"},
         {"Distance measurements", "Seasonal sampling"}},
        {Kind::TwoBeamMeter, "S.jqv",
         {"Measurement interval", "Stage measurements", "Diagnostics - Number of beams"},
         {"Compass update rate", "Current profile cell"}},
        {Kind::LargeProfiler, "S.ktp",
         {"Profile interval", "Seasonal sampling", "Current profile cell center distance"},
         {"Wave measurements"}},
        {Kind::LabVelocimeter, "S.lbr",
         {"Velocity header", "*** not found ***", "System46", "System53"},
         {"Recorder size", "Deployment name", "Comments", "Pressure sensor", "Current profile cell"}},
        {Kind::Profiler, "H.zmp",
         {"Measurement/Burst interval", "Powerlevel first ping", "Powerlevel ping 2", "System42 (T3Lag2)",
          "\r\nSystem42  ", "Burst sampling", "Current profile cell center distances from transducer head."},
         {"Distance between pings", "Profile interval", "Wave measurements", "cell center distance from head"},
         [](ConfigSetup& s) { s.optionWord = 0x5A34; }},
        {Kind::Profiler, "Z.zmp",
         {"Z-cell - Cell size", "Z-cell - Blanking distance", "Z-cell - Powerlevel", "System46", "System48",
          "Z-cell transformation matrix", "cell center distance from head (m)\r\n" + kRule + "\r\n  0    0.00\r\n"},
         {"System49"},
         [](ConfigSetup& s) { s.userBits[68] = 0x8000; }},
        {Kind::Xb3rpProfiler, "X.zmp",
         {"Measurement/Burst interval", "Burst sampling", "Wave - Sampling rate"},
         {"Profile interval", "Powerlevel first ping"}},
    };
    for (const KindCase& c : cases) {
        ScopedDir dir;
        ConvRun run;
        ConfigSetup setup = SetupForKind(c.kind);
        // Calling an empty std::function throws, so the rows without a change are skipped here.
        if (c.tweak)
            c.tweak(setup);
        // Asking for velocity makes this a conversion, so the later sections are written too,
        // while the one passed record keeps the measurement count at 0.
        Convert(run, dir, ConfigurationWithAPassedRecord(setup, c.name), EXPORT_HEADER | EXPORT_VELOCITY, ";", 0,
                nullptr, c.name);
        ASSERT_TRUE(run.result) << c.name;
        const std::string hdr = Header(run);
        EXPECT_EQ(hdr.rfind("[" + (dir.path / c.name).string() + "]\r\n" + kRule + "\r\n" +
                                Pad("Number of measurements") + "0\r\n",
                            0),
                  0u)
            << c.name;
        // The sections in their order.
        const size_t user = hdr.find("\r\n\r\nUser setup\r\n" + kRule + "\r\n");
        const size_t hardware = hdr.find("\r\n\r\nHardware configuration\r\n" + kRule + "\r\n");
        const size_t head = hdr.find("\r\n\r\nHead configuration\r\n" + kRule + "\r\n");
        const size_t format = hdr.find("\r\nData file format");
        // A section that is not found has the position npos, the largest value, and so fails the
        // comparison with the next one. The last section has no successor, which is why it is
        // checked against npos separately.
        EXPECT_TRUE(user < hardware && hardware < head && head < format && format != std::string::npos) << c.name;
        for (const std::string& label : c.present)
            EXPECT_NE(hdr.find(label), std::string::npos) << c.name << ": " << label;
        for (const std::string& label : c.absent)
            EXPECT_EQ(hdr.find(label), std::string::npos) << c.name << ": " << label;
    }
}

TEST(HeaderReport, PowerLevelCodes)
{
    ScopedEnv lc("LC_ALL", "C");
    const std::pair<uint16_t, const char*> cases[] = {{0, "HIGH"}, {1, "HIGH-"}, {2, "LOW+"}, {3, "LOW"}};
    for (const auto& [code, text] : cases) {
        ScopedDir dir;
        ConfigSetup setup = ProfilerSetup(3, 1);
        // The power level takes bits 5 and 6 of this word: code 3 is stored as 0x60.
        setup.userWords[20] = static_cast<uint16_t>(code << 5);
        ConvRun run;
        Convert(run, dir, DataFileBuilder(setup).Data(), EXPORT_HEADER);
        ASSERT_TRUE(run.result);
        // The line ends on both sides matter: the one after the value keeps HIGH from matching
        // HIGH-, and the one in front keeps out lines where "Powerlevel" comes after another word.
        EXPECT_NE(Header(run).find("\r\n" + Pad("Powerlevel") + text + "\r\n"), std::string::npos) << code;
    }
}

TEST(HeaderReport, VelocimeterSamplingRateFromTheAverageIntervalWord)
{
    ScopedEnv lc("LC_ALL", "C");
    // The same word is divided into 512 for the point velocimeter and into 50000 for the lab one,
    // then rounded to whole hertz. A zero word must give 0 Hz and not a division by zero.
    struct Case {
        Kind kind;
        const char* name;
        uint16_t word;
        const char* rate;
    } cases[] = {
        {Kind::Velocimeter, "S.dvx", 16, "32 Hz"},      // 512 / 16
        {Kind::Velocimeter, "S.dvx", 0, "0 Hz"},        // no rate for a zero word
        {Kind::LabVelocimeter, "S.lbr", 3, "16667 Hz"}, // 50000 / 3 = 16666.67
        {Kind::LabVelocimeter, "S.lbr", 0, "0 Hz"},
    };
    for (const Case& c : cases) {
        ScopedDir dir;
        ConfigSetup setup = SetupForKind(c.kind);
        setup.userWords[16] = c.word;
        ConvRun run;
        Convert(run, dir, DataFileBuilder(setup).Data(), EXPORT_HEADER, ";", 0, nullptr, c.name);
        ASSERT_TRUE(run.result);
        EXPECT_NE(Header(run).find("\r\n" + Pad("Sampling rate") + c.rate + "\r\n"), std::string::npos)
            << c.name << " " << c.word;
    }
}

// A run of XB3RP profiles has no whole-second span of its own: the report takes the first and
// last times from the millisecond copies, split into fields to the nearest second.
TEST(HeaderReport, Xb3rpFirstAndLastTimesComeFromTheMillisecondCopies)
{
    ScopedEnv lc("LC_ALL", "C");
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::Xb3rpProfiler);
    // The counts in the configuration match those given to each record below.
    setup.userWords[usercfg::BEAMS] = 4;
    setup.userWords[usercfg::CELLS] = 2;
    DataFileBuilder b(setup);
    // With the milliseconds, the clocks are 10:00:00.250, 10:00:05.500 and 10:00:10.750. The first
    // rounds down and the last rounds up, so cutting off the fraction or always rounding up would
    // each fail one of the two times.
    const int seconds[] = {0, 5, 10};
    const int millis[] = {250, 500, 750};
    for (int k = 0; k < 3; ++k) {
        Xb3rpProfileFields f;
        f.clock = MakeTime(2024, 1, 2, 10, 0, seconds[k], millis[k]);
        f.beams = 4;
        f.cells = 2;
        f.counter = k + 1;
        b.Add(BuildXb3rpProfile(f));
    }
    const fs::path raw = dir.path / "XB.zmp";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.Data().data()), static_cast<std::streamsize>(b.Size()));
    // This test drives the converter itself, so it opens the raw file and passes the time limits
    // that the Convert helper otherwise takes care of.
    CQlFile file;
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    COleDateTime start, end;
    // Neither limit holds a valid time, and all three profiles are expected in the count below.
    start.SetStatus(COleDateTime::invalid);
    end.SetStatus(COleDateTime::invalid);
    // The output gets a directory of its own, made before the run. The output name has the raw
    // file's extension, which gives way to ".hdr" for the report.
    fs::create_directories(dir.path / "out");
    ASSERT_TRUE(file.Convert((dir.path / "out" / "XB.zmp").string(), &start, &end, EXPORT_HEADER | EXPORT_SENSORS, 0, 0,
                             1, 0, ";"));
    const std::string hdr = ReadText(dir.path / "out" / "XB.hdr");
    // 10:00:00.250 and 10:00:10.750.
    EXPECT_NE(hdr.find(Pad("Number of measurements") + "3\r\n" + Pad("Number of checksum errors") + "0\r\n" +
                       Pad("Time of first measurement") + "01/02/24 10:00:00\r\n" + Pad("Time of last measurement") +
                       "01/02/24 10:00:11\r\n"),
              std::string::npos)
        << hdr.substr(0, 400);
}

} // namespace
