// Processed current exports of synthetic deployments, each processed into its .skb first: the
// files and their first lines, the interpolation of gaps, damaged processed files, the progress
// and file failures.
#include "workspace/PelmiraGUIDoc.h"

#include "testsupport/core/TimeZone.h"
#include "workspace/tests/RunFiles.h"

#include "platform/ByteAccess.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Times count from 10:00:00, so At(1300) is 10:21:40. The milliseconds are set afterwards and do
// not carry into the seconds, so ms must stay below 1000.
SYSTEMTIME At(int seconds, int ms = 0)
{
    SYSTEMTIME t = AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), seconds);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

constexpr uint32_t kAllCurrentBits = EXPORT_CURRENT_MASK | EXPORT_HEADER;
// These are the files of a three-beam export. The report "deploy.whr" is not among them, so tests
// that list the folder add it themselves.
const char* const kAllCurrentSuffixes[] = {"_p.v1", "_p.v2", "_p.v3", "_p.a1", "_p.a2", "_p.a3", "_p.c1",
                                           "_p.c2", "_p.c3", "_p.sen", "_p.dat", "_p.csv", "_p.nmea"};

std::string FileText(const fs::path& path)
{
    // Binary mode keeps CRLF as it is on disk. A missing file reads as an empty string, so a test
    // that must tell missing from empty asks the file system.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a text file that ends every line with CRLF; a lone LF or CR fails the test.
std::vector<std::string> Lines(const fs::path& path)
{
    const std::string text = FileText(path);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        // A file cut off in the middle of a line ends the loop here, because there is no line end
        // to move past.
        if (end == std::string::npos) {
            ADD_FAILURE() << path << ": text after the last CRLF";
            break;
        }
        const std::string line = text.substr(at, end - at);
        // The search above stops at CRLF pairs, so a single CR or LF would otherwise stay hidden
        // inside the line.
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << path << ": " << line;
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

// A profile record with one velocity per beam over every cell and the sensor fields set:
// battery 12.3 V, sound speed 1500.0 m/s, heading 123.4, pitch -1.5, roll 2.5 degrees,
// temperature 15.25 degrees, pressure 10.000 dbar, status byte 0x81.
Bytes SensorProfile(uint8_t id, const SYSTEMTIME& t, int beams, int cells, std::vector<int16_t> perBeam,
                    uint8_t amplitude = 120, int16_t heading = 1234)
{
    // The builder fills the fields it knows, and the sensor values are then written straight into
    // the finished bytes. perBeam must hold at least one value for each beam, since it is indexed
    // without a check.
    ProfileFields f;
    f.id = id;
    f.clock = t;
    f.beams = beams;
    f.cells = cells;
    f.pressure = 10000;
    // Velocities are stored beam by beam: all cells of the first beam, then all of the second.
    // They are in mm/s, so 300 is exported as 0.300.
    for (int b = 0; b < beams; ++b)
        for (int c = 0; c < cells; ++c)
            f.velocity.push_back(perBeam[static_cast<size_t>(b)]);
    f.amplitude.assign(static_cast<size_t>(beams * cells), amplitude);
    Bytes r = BuildProfile(f);
    // The record holds scaled integers: 123 stands for 12.3 V, 15000 for 1500.0 m/s, and 1525
    // below for 15.25 degrees.
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15000);
    bytes::PutI16(r.data(), 18, heading);
    bytes::PutI16(r.data(), 20, -15);
    bytes::PutI16(r.data(), 22, 25);
    bytes::PutI16(r.data(), 28, 1525);
    // The exports print this byte bit by bit, which gives the 10000001 in the expected sensor
    // lines.
    r[25] = 0x81;
    // This must follow the last write, because the patched bytes no longer match the checksum made
    // by BuildProfile.
    RefreshChecksum(r);
    return r;
}

// A high-resolution profile (with milliseconds) of one velocity over every beam and cell.
Bytes HrProfile(const SYSTEMTIME& t, int beams, int cells, int16_t v)
{
    // Unlike SensorProfile this sets no heading, battery or other sensor value. Its clock carries
    // milliseconds, which the gap tests need for cases such as 1200.9 s.
    HrProfileFields f;
    f.clock = t;
    f.beams = beams;
    f.cells = cells;
    f.pressure = 10000;
    f.velocity.assign(static_cast<size_t>(beams * cells), v);
    f.amplitude.assign(static_cast<size_t>(beams * cells), 120);
    f.correlation.assign(static_cast<size_t>(beams * cells), 90);
    return BuildHrProfile(f);
}

// A raw file processed into "deploy.skb", the document then set up as the export run sets it
// up, with the export folder "out" made beside the files.
struct Processed {
    // The constructor leaves a document that is ready to export: it processes the raw data, loads
    // the header of the result, sets the window and then attaches the recording sinks.
    Processed(const Bytes& raw, const SYSTEMTIME& start, const SYSTEMTIME& stop) : start(start), stop(stop)
    {
        doc = DocumentFor(raw, folder, start, stop);
        CProfProcParam& p = doc->m_profProcParam;
        // The four rejections are switched off so that the velocities built into a test come out
        // of the export unchanged.
        p.m_SidelobeRejection = p.m_LowSnrRejection = p.m_EchoSpikeRejection = p.m_VelocityVariationRejection = false;
        EXPECT_TRUE(doc->ProcessDataFile());
        // These bytes are a copy of the intact processed file, from which the damage tests make
        // their variants.
        skb = ReadFileBytes(SkbPath());
        EXPECT_TRUE(doc->m_processedFileInfo.ReadHeader(skb.data(), skb.size()));
        doc->m_processedFileInfo.m_Path = SkbPath().string();
        doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(start);
        doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(stop);
        // The sinks are attached after processing, so the recorded notices and progress values
        // belong to the export alone.
        doc->SetNoticeSink(notices);
        doc->SetProgressSink(progress);
        doc->PrepareProcessing();
        fs::create_directory(Out());
    }
    fs::path SkbPath() const { return folder / "deploy.skb"; }
    fs::path Out() const { return folder / "out"; }
    // The suffix includes its own separator, such as "_p.v1" or ".whr".
    fs::path OutFile(const std::string& suffix) const { return Out() / ("deploy" + suffix); }
    // The processed file replaced by other bytes.
    void Replace(const Bytes& bytes) { WriteFileBytes(SkbPath(), bytes); }
    // Exports the whole window given to the constructor. Interpolation and ping counters are off
    // unless asked for; tests that need another window call ExportCurrentData themselves.
    BOOL Export(uint32_t bits, int interpolation = 0, int rawPings = 0)
    {
        return doc->ExportCurrentData(COleDateTime(start), COleDateTime(stop), Out().string(), interpolation,
                                      rawPings, bits);
    }

    SYSTEMTIME start, stop;
    // The order of these members matters: the document is declared after the folder and the sinks,
    // so it is destroyed before the things it refers to.
    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    std::unique_ptr<CPelmiraGUIDoc> doc;
    Bytes skb;
};

// ---- The synthetic deployments -------------------------------------------------------------

// Profiler, 3 beams x 4 cells in XYZ, three 0x21 profiles a minute apart. Its default user
// record gives a cell size of 0 and a blanking of -10 cm with a 25 degree beam angle, so every
// cell lies at -0.10 m and the vertical blanking of "$PQVMI" is -0.1 x cos 25 = -0.09 m.
Bytes CurrentProfiler()
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    // The first two profiles share a speed of 0.5 m/s but point to different quadrants, and the
    // third is at rest.
    b.Add(SensorProfile(0x21, At(0), 3, 4, {300, 400, -50}));
    b.Add(SensorProfile(0x21, At(60), 3, 4, {-300, 400, 50}));
    b.Add(SensorProfile(0x21, At(120), 3, 4, {0, 0, 0}));
    return b.Data();
}

TEST(ExportCurrent, CurrentProfilerFirstLinesOfEveryFile)
{
    // The C locale fixes the decimal point, which the expected text relies on.
    ScopedEnv lc("LC_ALL", "C");
    Processed run(CurrentProfiler(), At(0), At(600));
    // These checks confirm the settings behind the expected depths and the vertical blanking. If
    // one of them changed, the long text comparisons below would fail without showing why.
    ASSERT_EQ(0.0, run.doc->m_rawFileInfo.m_Config.m_CellSize);
    ASSERT_EQ(-10.0, run.doc->m_rawFileInfo.m_Config.m_Blanking);
    ASSERT_EQ(25.0, run.doc->m_rawFileInfo.m_Conf.GetBeamAngle());
    ASSERT_EQ(COORD_XYZ, run.doc->m_rawFileInfo.m_Config.m_CoordinateSystem);
    ASSERT_TRUE(run.Export(kAllCurrentBits));
    EXPECT_TRUE(run.notices.texts.empty());
    EXPECT_EQ(3, run.doc->m_nMeasurements);
    EXPECT_EQ(0, run.doc->m_nChecksumErrors);

    // Speed and direction from u = 0.3, v = 0.4: 0.5 m/s towards atan2(0.3, 0.4) = 36.87 degrees.
    const std::string sensor =
        "05 06 2024 10 00 00 00000000 10000001  12.3 1500.0 123.4  -1.5   2.5   10.000  15.25     0     0";
    // Each row gives only the first lines of a file; the line counts are checked separately below.
    const struct {
        const char* suffix;
        std::vector<std::string> first;
    } cases[] = {
        {"_p.v1", {"   0.300    0.300    0.300    0.300", "  -0.300   -0.300   -0.300   -0.300"}},
        {"_p.v2", {"   0.400    0.400    0.400    0.400"}},
        {"_p.v3", {"  -0.050   -0.050   -0.050   -0.050", "   0.050    0.050    0.050    0.050"}},
        {"_p.a1", {" 120.0  120.0  120.0  120.0"}},
        {"_p.a2", {" 120.0  120.0  120.0  120.0"}},
        {"_p.a3", {" 120.0  120.0  120.0  120.0"}},
        // The classic profile carries no correlations.
        {"_p.c1", {"   0.0    0.0    0.0    0.0"}},
        {"_p.c2", {"   0.0    0.0    0.0    0.0"}},
        {"_p.c3", {"   0.0    0.0    0.0    0.0"}},
        {"_p.sen", {sensor, "05 06 2024 10 01 00 00000000 10000001  12.3 1500.0 123.4  -1.5   2.5   10.000  15.25     0     0"}},
        {"_p.dat",
         {sensor + " 3   4", "  1  -0.10   0.300   0.400  -0.050 120.0 120.0 120.0   0.500   36.87",
          "  2  -0.10   0.300   0.400  -0.050 120.0 120.0 120.0   0.500   36.87"}},
        {"_p.csv",
         {"DateTime;Battery;Heading;Pitch;Roll;Pressure;Temperature;AnalogIn1;AnalogIn2;Speed#1(-0.10m);Dir#1(-0.10m);"
          "Speed#2(-0.10m);Dir#2(-0.10m);Speed#3(-0.10m);Dir#3(-0.10m);Speed#4(-0.10m);Dir#4(-0.10m)",
          "05/06/24 10:00:00; 12.3;123.4; -1.5;  2.5; 10.000; 15.25;  0.0;  0.0;  0.500;  36.87;  0.500;  36.87;  "
          "0.500;  36.87;  0.500;  36.87",
          // u = -0.3, v = 0.4: 360 - 36.87 degrees.
          "05/06/24 10:01:00; 12.3;123.4; -1.5;  2.5; 10.000; 15.25;  0.0;  0.0;  0.500; 323.13;  0.500; 323.13;  "
          "0.500; 323.13;  0.500; 323.13"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        const std::vector<std::string> lines = Lines(run.OutFile(c.suffix));
        // This stops the test before the loop would index past the end of a file with too few
        // lines.
        ASSERT_GE(lines.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(c.first[i], lines[i]) << i;
    }
    EXPECT_EQ(3u, Lines(run.OutFile("_p.v1")).size());
    // An ensemble takes one sensor line and four cell lines here, so three ensembles give 15
    // lines. The .csv file has one line for each ensemble after its heading line.
    EXPECT_EQ(3u * 5u, Lines(run.OutFile("_p.dat")).size());
    EXPECT_EQ(4u, Lines(run.OutFile("_p.csv")).size());

    // NMEA: the info sentence, the sensor sentence and one per cell start every ensemble.
    const std::vector<std::string> nmea = Lines(run.OutFile("_p.nmea"));
    // Each ensemble gives an info sentence, a sensor sentence and four cell sentences, 18 in all.
    ASSERT_EQ(3u * 6u, nmea.size());
    const std::string bodies[] = {
        "$PQVMI,2,HPR2003,3,4,-0.09,0.00,1",
        "$PQVMS,05/06/24 10:00:00,00000000,10000001,12.3,1500.0,123.4,-1.5,2.5,10.000,15.25,  0.0,  0.0",
        "$PQVMC,05/06/24 10:00:00,1,0.30,0.40,-0.05,0.50,36.9,C,120,120,120,,,",
        "$PQVMC,05/06/24 10:00:00,2,0.30,0.40,-0.05,0.50,36.9,C,120,120,120,,,",
    };
    // The part before the asterisk is compared as text. The size check then demands exactly two
    // characters after it, without checking their value.
    for (size_t i = 0; i < std::size(bodies); ++i) {
        EXPECT_EQ(bodies[i], nmea[i].substr(0, nmea[i].find('*'))) << i;
        EXPECT_EQ(nmea[i].size(), nmea[i].find('*') + 3) << i;
    }
    // Index 6 is the first sentence of the second ensemble, so the info sentence is repeated
    // unchanged while the sensor sentence after it carries the new time.
    EXPECT_EQ(nmea[0], nmea[6]);
    EXPECT_EQ(0u, nmea[7].rfind("$PQVMS,05/06/24 10:01:00,", 0));

    // Three beams: no fourth file of any kind; the report file and no temporary file.
    std::vector<std::string> expected = {"deploy.whr"};
    for (const char* s : kAllCurrentSuffixes)
        expected.push_back(std::string("deploy") + s);
    // The whole folder is compared, so an unexpected file fails the test as surely as a missing
    // one.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(run.Out()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so both lists are sorted before the
    // comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(expected, names);
}

TEST(ExportCurrent, FourBeamsAndTwentyFiveCellsEndTheProfileSensorLineWithTheirCounts)
{
    ScopedEnv lc("LC_ALL", "C");
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 4, 25));
    b.Add(SensorProfile(0x21, At(0), 4, 25, {10, 20, 30, 40}));
    Processed run(b.Data(), At(0), At(60));
    ASSERT_TRUE(run.Export(EXPORT_PROFILE | EXPORT_VELOCITY));
    const std::vector<std::string> dat = Lines(run.OutFile("_p.dat"));
    // One sensor line comes before the 25 cells, so the line at index 25 belongs to cell 25.
    ASSERT_EQ(1u + 25u, dat.size());
    // The cell count keeps its column width with two digits: "4  25" here against "3   4" for four
    // cells.
    EXPECT_EQ("05 06 2024 10 00 00 00000000 10000001  12.3 1500.0 123.4  -1.5   2.5   10.000  15.25     0     0 4  25",
              dat[0]);
    EXPECT_EQ(0u, dat[25].rfind(" 25 ", 0)) << dat[25];
    // Four beams: the fourth velocity file holds the fourth beam.
    const std::vector<std::string> v4 = Lines(run.OutFile("_p.v4"));
    ASSERT_EQ(1u, v4.size());
    EXPECT_EQ(0u, v4[0].rfind("   0.040    0.040 ", 0)) << v4[0];
}

TEST(ExportCurrent, TwoBeamProfilerLeavesTheThirdVelocityFileEmptyAndMakesNoFourth)
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 2, 4));
    b.Add(SensorProfile(0x21, At(0), 2, 4, {10, 20})).Add(SensorProfile(0x21, At(60), 2, 4, {30, 40}));
    Processed run(b.Data(), At(0), At(600));
    ASSERT_TRUE(run.Export(EXPORT_VELOCITY));
    // Two ensembles give two lines in the files of the beams that exist.
    EXPECT_EQ(2u, Lines(run.OutFile("_p.v1")).size());
    EXPECT_EQ(2u, Lines(run.OutFile("_p.v2")).size());
    // The third file is created although there is no third beam, so its existence and its size
    // must be checked separately.
    ASSERT_TRUE(fs::exists(run.OutFile("_p.v3")));
    EXPECT_EQ(0u, fs::file_size(run.OutFile("_p.v3")));
    EXPECT_FALSE(fs::exists(run.OutFile("_p.v4")));
    // Amplitudes were not asked for, so even the first beam gets no amplitude file.
    EXPECT_FALSE(fs::exists(run.OutFile("_p.a1")));
}

// Wave and current profiler with surface track: the 0x20 profiles of 3 beams x 5 cells among
// the burst results, which the current export passes over.
TEST(ExportCurrent, WaveProfilerExportsItsProfilesAndPassesOverTheBurstResults)
{
    ScopedEnv lc("LC_ALL", "C");
    ConfigSetup setup = ProfilerSetup(Kind::WaveProfiler, 3, 5);
    setup.optionWord = OPTION_CODE_AST;
    // This holds the configuration records alone. The document made from it is prepared only so
    // that WaveBurst can build a burst to suit the same setup.
    Bytes head = DataFileBuilder(setup).Data();
    TempFolder prepFolder;
    auto prep = DocumentFor(head, prepFolder, At(0), At(1));
    prep->PrepareProcessing();

    DataFileBuilder b(setup);
    b.Add(SensorProfile(0x20, At(0), 3, 5, {100, -200, 300}));
    // The burst lies between the two profiles, so the export has to get past its results to reach
    // the second one.
    for (const Bytes& r : WaveBurst(*prep, At(60), 2048, 2048))
        b.Add(r);
    b.Add(SensorProfile(0x20, At(1200), 3, 5, {-100, 200, -300}));
    Processed run(b.Data(), At(0), At(3600));
    const auto records = WalkRecords(run.skb);
    // Checks first that processing really produced one wave result. Without it the export would
    // have nothing to pass over and the test would prove nothing.
    ASSERT_EQ(1, std::count(records.begin(), records.end(), std::pair<int, int>{REC_WAVE_PARAMS, 80}));
    ASSERT_TRUE(run.Export(kAllCurrentBits));
    // The burst results do not count as measurements.
    EXPECT_EQ(2, run.doc->m_nMeasurements);
    const std::vector<std::string> v1 = Lines(run.OutFile("_p.v1"));
    EXPECT_EQ((std::vector<std::string>{"   0.100    0.100    0.100    0.100    0.100",
                                        "  -0.100   -0.100   -0.100   -0.100   -0.100"}),
              v1);
    EXPECT_EQ((std::vector<std::string>{"   0.300    0.300    0.300    0.300    0.300",
                                        "  -0.300   -0.300   -0.300   -0.300   -0.300"}),
              Lines(run.OutFile("_p.v3")));
    const std::vector<std::string> sen = Lines(run.OutFile("_p.sen"));
    ASSERT_EQ(2u, sen.size());
    EXPECT_EQ("05 06 2024 10 20 00 00000000 10000001  12.3 1500.0 123.4  -1.5   2.5   10.000  15.25     0     0",
              sen[1]);
    const std::vector<std::string> dat = Lines(run.OutFile("_p.dat"));
    // Two ensembles of one sensor line and five cells give 12 lines here. The NMEA file adds an
    // info sentence to each, which makes 14.
    ASSERT_EQ(2u * 6u, dat.size());
    EXPECT_EQ(sen[0] + " 3   5", dat[0]);
    const std::vector<std::string> nmea = Lines(run.OutFile("_p.nmea"));
    ASSERT_EQ(2u * 7u, nmea.size());
    EXPECT_EQ(0u, nmea[0].rfind("$PQVMI,3,WHP2004,3,5,", 0)) << nmea[0];
    EXPECT_EQ(3u, Lines(run.OutFile("_p.csv")).size());
}

// Current meter writing burst velocity records (0x81): one cell of 3 components.
TEST(ExportCurrent, CurrentMeterExportsOneCellPerEnsemble)
{
    ScopedEnv lc("LC_ALL", "C");
    ConfigSetup setup = SetupForKind(Kind::CurrentMeter, 60, 3600);
    // This mode bit goes with the burst velocity records built below.
    setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_ADV_OUTPUT;
    DataFileBuilder b(setup);
    PointVelocityFields f;
    f.id = REC_BURST_VELOCITY;
    f.beams = 3;
    f.pressure = 5000;
    // Each component has its own value and sign, so a mix-up of the three output files would show.
    // The value 321 is exported as 0.321.
    f.velocity[0] = 321;
    f.velocity[1] = -654;
    f.velocity[2] = 987;
    f.amplitude[0] = 150;
    f.amplitude[1] = 151;
    f.amplitude[2] = 152;
    // The three records are a minute apart and differ only in clock and counter, so their velocity
    // lines are equal.
    for (int k = 0; k < 3; ++k) {
        f.clock = At(60 * k);
        f.ensembleCounter = static_cast<uint16_t>(k);
        Bytes r = BuildPointVelocity(f);
        bytes::PutU16(r.data(), 14, 118); // battery 11.8 V
        bytes::PutU16(r.data(), 30, 15012); // sound speed 1501.2 m/s
        // Battery and sound speed were patched in after the record was built, so the checksum has
        // to be renewed before the record is added.
        RefreshChecksum(r);
        b.Add(r);
    }
    Processed run(b.Data(), At(0), At(600));
    ASSERT_TRUE(run.Export(kAllCurrentBits));
    EXPECT_EQ(3, run.doc->m_nMeasurements);
    EXPECT_EQ((std::vector<std::string>{"   0.321", "   0.321", "   0.321"}), Lines(run.OutFile("_p.v1")));
    EXPECT_EQ("  -0.654", Lines(run.OutFile("_p.v2"))[0]);
    EXPECT_EQ("   0.987", Lines(run.OutFile("_p.v3"))[0]);
    EXPECT_EQ(" 151.0", Lines(run.OutFile("_p.a2"))[0]);
    // Heading, pitch, roll, temperature and status were left unset and appear as zeros.
    EXPECT_EQ("05 06 2024 10 00 00 00000000 00000000  11.8 1501.2   0.0   0.0   0.0    5.000   0.00     0     0",
              Lines(run.OutFile("_p.sen"))[0]);
    const std::vector<std::string> dat = Lines(run.OutFile("_p.dat"));
    // With one cell an ensemble takes two lines, the sensor line and the cell line.
    ASSERT_EQ(3u * 2u, dat.size());
    EXPECT_EQ(Lines(run.OutFile("_p.sen"))[0] + " 3   1", dat[0]);
    const std::vector<std::string> csv = Lines(run.OutFile("_p.csv"));
    ASSERT_EQ(4u, csv.size());
    // The comparison stops at the opening bracket and leaves the cell's depth open.
    EXPECT_EQ(0u, csv[0].rfind("DateTime;Battery;Heading;Pitch;Roll;Pressure;Temperature;AnalogIn1;AnalogIn2;Speed#1(", 0));
    EXPECT_EQ(0u, csv[1].rfind("05/06/24 10:00:00; 11.8;  0.0;  0.0;  0.0;  5.000;  0.00;", 0)) << csv[1];
}

// ---- The report ------------------------------------------------------------------------------

TEST(ExportCurrent, HeaderReportIsWrittenOnlyWithItsBitAndHoldsTheExportReport)
{
    Processed run(CurrentProfiler(), At(0), At(600));
    // With EXPORT_HEADER alone the report file is created but stays empty; the text needs
    // EXPORT_HEADER_REPORT as well.
    ASSERT_TRUE(run.Export(EXPORT_HEADER | EXPORT_VELOCITY));
    ASSERT_TRUE(fs::exists(run.OutFile(".whr")));
    EXPECT_EQ(0u, fs::file_size(run.OutFile(".whr")));

    const uint32_t bits = EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_VELOCITY;
    ASSERT_TRUE(run.Export(bits));
    // The expected text comes from the document's own formatter, given the same base path, bits
    // and interpolation value as the export. This checks that the report reaches the file, not
    // what it says.
    std::string expected = run.doc->FormatExportReport((run.Out() / "deploy").string(), bits, 0);
    std::string text = FileText(run.OutFile(".whr"));
    // Carriage returns are removed from both texts, so the comparison does not depend on the kind
    // of line end.
    std::erase(expected, '\r');
    std::erase(text, '\r');
    EXPECT_EQ(expected, text);

    // Without EXPORT_HEADER no report file is opened, so the report bit writes nothing.
    fs::remove(run.OutFile(".whr"));
    // The old report was removed first, so a file found now could only have come from this run.
    ASSERT_TRUE(run.Export(EXPORT_HEADER_REPORT | EXPORT_VELOCITY));
    EXPECT_FALSE(fs::exists(run.OutFile(".whr")));
}

// ---- Counters -------------------------------------------------------------------------------

TEST(ExportCurrent, RawPingsPrefixEveryLineWithTheEnsembleCounters)
{
    ScopedEnv lc("LC_ALL", "C");
    Processed run(CurrentProfiler(), At(0), At(600));
    ASSERT_TRUE(run.Export(EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_SENSORS, 0, 1));
    // Without the high-resolution option the classic profile's counters stay 0: no prefix
    // while the second counter is not above 0.
    EXPECT_EQ("   0.300    0.300    0.300    0.300", Lines(run.OutFile("_p.v1"))[0]);

    // An XB3RP deployment counts its pings: the burst counter + 1 and the ensemble counter.
    DataFileBuilder b(ProfilerSetup(Kind::Xb3rpProfiler, 4, 2));
    // The two profiles carry the counters 7 and 8. Eight values fill 4 beams x 2 cells.
    for (int k = 0; k < 2; ++k) {
        Xb3rpProfileFields f;
        f.clock = At(60 * k);
        f.beams = 4;
        f.cells = 2;
        f.counter = 7 + k;
        f.velocity.assign(8, 50);
        f.amplitude.assign(8, 100);
        f.correlation.assign(8, 90);
        b.Add(BuildXb3rpProfile(f));
    }
    Processed xb(b.Data(), At(0), At(600));
    ASSERT_TRUE(xb.Export(EXPORT_AMPLITUDE | EXPORT_SENSORS, 0, 1));
    const std::vector<std::string> a1 = Lines(xb.OutFile("_p.a1"));
    ASSERT_EQ(2u, a1.size());
    // The first number is the burst counter plus 1 and stays at 1; the second follows the ensemble
    // counter from 7 to 8.
    EXPECT_EQ("    1     7  100.0  100.0", a1[0]);
    EXPECT_EQ("    1     8  100.0  100.0", a1[1]);
    // The sensor line shows milliseconds in its time here, and the two counters come after the
    // time rather than at the start of the line.
    EXPECT_EQ(0u, Lines(xb.OutFile("_p.sen"))[0].rfind("05 06 2024 10 00 00.000     1     7 ", 0));
}

// ---- Interpolation --------------------------------------------------------------------------

// Two ensembles gap seconds (and ms) apart with a 600 s measurement interval: the times of the
// sensor lines written.
std::vector<std::string> InterpolatedTimes(int gap, int gapMs, std::vector<std::string>* velocities = nullptr)
{
    ScopedEnv lc("LC_ALL", "C");
    // The interval of 600 s is what a gap is measured against: one interval is 600 s and three are
    // 1800 s.
    ConfigSetup setup = SetupForKind(Kind::Profiler, 600, 3600);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 2;
    DataFileBuilder b(setup);
    // The milliseconds of the second profile make gaps that are not whole seconds.
    b.Add(HrProfile(At(0), 3, 2, 100)).Add(HrProfile(At(gap, gapMs), 3, 2, 300));
    Processed run(b.Data(), At(0), At(7200));
    // EXPECT is used instead of ASSERT because a function that returns a value cannot use the
    // fatal form.
    EXPECT_EQ(600, run.doc->m_rawFileInfo.m_Config.m_MeasurementInterval);
    EXPECT_TRUE(run.Export(EXPORT_SENSORS | EXPORT_VELOCITY, 1));
    std::vector<std::string> times;
    // The first 19 characters hold the date and the time to the second, as in "05 06 2024 10 00
    // 00".
    for (const std::string& line : Lines(run.OutFile("_p.sen")))
        times.push_back(line.substr(0, 19));
    if (velocities)
        *velocities = Lines(run.OutFile("_p.v1"));
    // An ensemble added by interpolation counts as a measurement too.
    EXPECT_EQ(static_cast<int>(times.size()), run.doc->m_nMeasurements);
    return times;
}

TEST(ExportCurrent, InterpolationFillsOnlyAGapOfOneToThreeIntervals)
{
    const std::string first = "05 06 2024 10 00 00";
    // The gap is taken in whole seconds and must lie strictly between one and three intervals. It
    // is filled with a single ensemble halfway, not one for each interval: 1300 s puts it 650 s
    // after the first, at 10:10:50. With 1799.999 s the gap counts as 1799 s, and half of that is
    // 899 s, which gives 10:14:59.
    const struct {
        int gap, ms;
        std::vector<std::string> times;
    } cases[] = {
        {1300, 0, {first, "05 06 2024 10 10 50", "05 06 2024 10 21 40"}},
        {1800, 0, {first, "05 06 2024 10 30 00"}},  // exactly three intervals
        {600, 0, {first, "05 06 2024 10 10 00"}},   // exactly one interval
        {1200, 900, {first, "05 06 2024 10 10 00", "05 06 2024 10 20 00"}}, // 1200.9 s counts as 1200 s
        {600, 900, {first, "05 06 2024 10 10 00"}}, // 600.9 s counts as 600 s, not 601 s
        {1799, 999, {first, "05 06 2024 10 14 59", "05 06 2024 10 29 59"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap << "." << c.ms);
        EXPECT_EQ(c.times, InterpolatedTimes(c.gap, c.ms));
    }
}

TEST(ExportCurrent, InterpolatedEnsembleIsTheMeanOfItsNeighbours)
{
    ScopedEnv lc("LC_ALL", "C");
    // The setup is built by a lambda that is called on the spot, because the builder needs it
    // finished in its constructor.
    DataFileBuilder b([] {
        ConfigSetup s = SetupForKind(Kind::Profiler, 600, 3600);
        s.userWords[usercfg::BEAMS] = 3;
        s.userWords[usercfg::CELLS] = 2;
        return s;
    }());
    // Headings 350 and 10 degrees mean 0 (not 180); the velocities 0.1 and 0.3 mean 0.2.
    b.Add(SensorProfile(0x21, At(0), 3, 2, {100, 0, 0}, 100, 3500));
    // The last two arguments are the amplitude of 121 and the heading of 10.0 degrees, on the
    // other side of north from the first profile. A plain mean of the two headings would point
    // south.
    b.Add(SensorProfile(0x21, At(1300), 3, 2, {300, 0, 0}, 121, 100));
    Processed run(b.Data(), At(0), At(7200));
    ASSERT_TRUE(run.Export(EXPORT_SENSORS | EXPORT_VELOCITY | EXPORT_AMPLITUDE, 1));
    EXPECT_EQ((std::vector<std::string>{"   0.100    0.100", "   0.200    0.200", "   0.300    0.300"}),
              Lines(run.OutFile("_p.v1")));
    // Amplitudes 100 and 121 counts: (100 + 121) >> 1 = 110.
    EXPECT_EQ((std::vector<std::string>{" 100.0  100.0", " 110.0  110.0", " 121.0  121.0"}),
              Lines(run.OutFile("_p.a1")));
    const std::vector<std::string> sen = Lines(run.OutFile("_p.sen"));
    // The added ensemble stands between the two measured ones, in time order. Sensor values that
    // are equal in both neighbours come out unchanged.
    ASSERT_EQ(3u, sen.size());
    EXPECT_EQ("05 06 2024 10 10 50 00000000 10000001  12.3 1500.0   0.0  -1.5   2.5   10.000  15.25     0     0",
              sen[1]);
    EXPECT_EQ(3, run.doc->m_nMeasurements);

    // Without interpolation nothing is added.
    ASSERT_TRUE(run.Export(EXPORT_VELOCITY, 0));
    // The second export replaces the files of the first, so the interpolated line is gone and the
    // counter starts again.
    EXPECT_EQ(2u, Lines(run.OutFile("_p.v1")).size());
    EXPECT_EQ(2, run.doc->m_nMeasurements);
}

// ---- Damaged processed files -----------------------------------------------------------------

// Four profiles of distinct velocities (0.1 .. 0.4 m/s) and their 0x6A records.
Bytes FourProfiles()
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 2));
    // The velocity identifies the profile: k = 0 gives 100 mm/s, exported as 0.100, and k = 3
    // gives 0.400.
    for (int k = 0; k < 4; ++k)
        b.Add(SensorProfile(0x21, At(60 * k), 3, 2,
                            {static_cast<int16_t>(100 * (k + 1)), 0, 0}));
    return b.Data();
}

// The expected velocity line of an ensemble, counted from 1, not from 0 as in FourProfiles. Any
// number other than 1, 2 or 3 gives the fourth line.
std::string Ensemble(int k) { return k == 1 ? "   0.100    0.100" : k == 2 ? "   0.200    0.200" : k == 3 ? "   0.300    0.300" : "   0.400    0.400"; }

TEST(ExportCurrent, DamagedProcessedFilesExportEveryOtherEnsemble)
{
    Processed run(FourProfiles(), At(0), At(600));
    // Every damaged variant starts as a copy of these bytes, so offsets measured here also hold in
    // a copy until something is inserted or removed.
    const Bytes good = run.skb;
    // Records: 3 configuration records, then profile k at 3 + 2k and its 0x6A at 4 + 2k.
    auto offsetOf = [&](size_t n) { return static_cast<size_t>(NthRecord(good, n).data() - good.data()); };
    const std::span<const uint8_t> qc2 = NthRecord(good, 6);
    // The second ensemble has k = 1, so its 0x6A is record 4 + 2 = 6. This check guards the
    // numbering that the edits below rely on.
    ASSERT_EQ(REC_PROCESSED_CURRENT, qc2[1]);

    Bytes missing = good; // the second ensemble's 0x6A removed
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(offsetOf(6)),
                  missing.begin() + static_cast<std::ptrdiff_t>(offsetOf(6) + qc2.size()));

    Bytes otherTime = good; // the second ensemble's 0x6A with the clock of 10:30
    {
        // The clock starts at byte 4 of the record.
        const auto bcd = EncodeBcdClock(At(1800));
        std::copy(bcd.begin(), bcd.end(), otherTime.begin() + static_cast<std::ptrdiff_t>(offsetOf(6) + 4));
        Bytes r(otherTime.begin() + static_cast<std::ptrdiff_t>(offsetOf(6)),
                otherTime.begin() + static_cast<std::ptrdiff_t>(offsetOf(6) + qc2.size()));
        // The checksum is renewed so that the record is sound in itself and wrong only in its
        // time. Otherwise this row would repeat the broken checksum case.
        RefreshChecksum(r);
        std::copy(r.begin(), r.end(), otherTime.begin() + static_cast<std::ptrdiff_t>(offsetOf(6)));
    }

    Bytes broken = good; // the second ensemble's 0x6A with a broken checksum
    // Changing one bit of the last byte breaks the stored checksum and leaves the data as it was.
    broken[offsetOf(6) + qc2.size() - 1] ^= 1;

    Bytes garbage = good; // bytes with sync bytes and huge size words between the records
    {
        Bytes junk;
        // Every third byte is a sync byte, so the search meets many false record starts.
        for (int i = 0; i < 300; ++i)
            junk.push_back(static_cast<uint8_t>(i % 3 == 0 ? RECORD_SYNC : (i * 37) & 0xFF));
        // The later position is filled first, because inserting at record 4 would shift record 7.
        // The junk ends up between the second and third ensembles, and between the first profile
        // and its own 0x6A.
        garbage.insert(garbage.begin() + static_cast<std::ptrdiff_t>(offsetOf(7)), junk.begin(), junk.end());
        garbage.insert(garbage.begin() + static_cast<std::ptrdiff_t>(offsetOf(4)), junk.begin(), junk.end());
    }

    Bytes cutQc = good; // the file ends inside the last 0x6A
    // Record 10 is the last 0x6A, 4 + 2 x 3, and 20 bytes of it remain. The cut below leaves 11
    // bytes of record 9, the last profile, and nothing after it.
    cutQc.resize(offsetOf(10) + 20);
    Bytes cutProfile = good; // the file ends inside the last profile
    cutProfile.resize(offsetOf(9) + 11);

    const struct {
        const char* name;
        const Bytes* bytes;
        std::vector<int> ensembles;
    } cases[] = {
        {"intact", &good, {1, 2, 3, 4}},
        // A lost 0x6A costs only its own ensemble: the search for it stops at the next current
        // record, which is read next, instead of passing over it to its 0x6A.
        {"a missing 0x6A", &missing, {1, 3, 4}},
        {"a 0x6A with a broken checksum", &broken, {1, 3, 4}},
        {"a 0x6A of another time", &otherTime, {1, 3, 4}},
        {"garbage", &garbage, {1, 2, 3, 4}},
        {"a cut last 0x6A", &cutQc, {1, 2, 3}},
        {"a cut last profile", &cutProfile, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same document exports each variant in turn, so state left by one run must not affect
        // the next.
        run.Replace(*c.bytes);
        ASSERT_TRUE(run.Export(EXPORT_VELOCITY));
        std::vector<std::string> expected;
        for (int k : c.ensembles)
            expected.push_back(Ensemble(k));
        EXPECT_EQ(expected, Lines(run.OutFile("_p.v1")));
        EXPECT_EQ(static_cast<int>(c.ensembles.size()), run.doc->m_nMeasurements);
        // Damaged records are skipped without a notice, and the export still succeeds.
        EXPECT_TRUE(run.notices.texts.empty());
    }
}

// A window without an ensemble, after the file's span or between two ensembles, would replace
// the files of an earlier export with empty ones: the export refuses it, tells the window and
// leaves them as they were.
TEST(ExportCurrent, WindowSelectsTheEnsemblesAndAnEmptyWindowLeavesTheEarlierFiles)
{
    Processed run(FourProfiles(), At(0), At(600));
    // Both ends of the window are included: the ensembles at 60 s and 120 s are the second and
    // third.
    ASSERT_TRUE(run.doc->ExportCurrentData(COleDateTime(At(60)), COleDateTime(At(120)), run.Out().string(), 0, 0,
                                           EXPORT_VELOCITY | EXPORT_PROFILE_CSV));
    EXPECT_EQ((std::vector<std::string>{Ensemble(2), Ensemble(3)}), Lines(run.OutFile("_p.v1")));
    // The files of the successful export are kept in memory to compare with after the refused
    // ones.
    const std::vector<std::string> v1 = Lines(run.OutFile("_p.v1")), csv = Lines(run.OutFile("_p.csv"));

    // The first window starts an hour after the first ensemble, past them all. The second, from 61
    // s to 89 s, falls between the ensembles at 60 s and 120 s.
    for (const auto& [start, end] : {std::pair(At(3600), At(7200)), std::pair(At(61), At(89))}) {
        run.notices.texts.clear();
        EXPECT_FALSE(run.doc->ExportCurrentData(COleDateTime(start), COleDateTime(end), run.Out().string(), 0, 0,
                                                EXPORT_VELOCITY | EXPORT_PROFILE_CSV));
        EXPECT_EQ(v1, Lines(run.OutFile("_p.v1")));
        EXPECT_EQ(csv, Lines(run.OutFile("_p.csv")));
        EXPECT_EQ(0, run.doc->m_nMeasurements);
        // Exactly one notice is expected, naming the window that was asked for.
        EXPECT_EQ(std::vector<std::string>{run.doc->EmptyExportWindowText(COleDateTime(start), COleDateTime(end))},
                  run.notices.texts);
    }
}

// ---- Progress -------------------------------------------------------------------------------

TEST(ExportCurrent, ProgressStartsAtZeroRisesAndNeverPassesOneHundred)
{
    // The file's own span and the export window vary independently. The window from 60 s to 60 s
    // has no length but still holds the second ensemble, since both ends are included, so that
    // export succeeds.
    const struct {
        const char* name;
        SYSTEMTIME fileStart, fileStop, start, stop;
    } cases[] = {
        {"window like the file", At(0), At(180), At(0), At(180)},
        {"window far shorter than the file", At(0), At(86400), At(0), At(180)},
        {"file span empty", At(0), At(0), At(0), At(180)},
        {"window empty", At(0), At(180), At(60), At(60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processed run(FourProfiles(), At(0), At(600));
        // The data stay the same in each row; only the span recorded for the file is replaced,
        // after the constructor has set it.
        run.doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(c.fileStart);
        run.doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(c.fileStop);
        ASSERT_TRUE(run.doc->ExportCurrentData(COleDateTime(c.start), COleDateTime(c.stop), run.Out().string(), 0,
                                               0, EXPORT_VELOCITY));
        const std::vector<int>& v = run.progress.values;
        ASSERT_GE(v.size(), 2u);
        EXPECT_EQ(0, v.front());
        EXPECT_EQ(100, v.back());
        // The last value is left out of the rising check: it must be 100, but the one before it
        // may already have reached 100.
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            EXPECT_GT(v[i], v[i - 1]);
            EXPECT_LE(v[i], 100);
        }
    }
}

// ---- Refusals and file failures ---------------------------------------------------------------

TEST(ExportCurrent, DirectoryInTheWayFailsTheRunAndLeavesEveryFileAsItWas)
{
    Processed run(CurrentProfiler(), At(0), At(600));
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the export starts.
    std::ofstream(run.OutFile("_p.v1"), std::ios::binary) << "old v1\r\n";
    std::ofstream(run.OutFile("_p.csv"), std::ios::binary) << "old csv\r\n";
    // A directory bearing the name of an output file cannot be replaced by that file.
    fs::create_directory(run.OutFile("_p.a2"));
    ASSERT_FALSE(run.Export(kAllCurrentBits));
    ASSERT_EQ(1u, run.notices.texts.size());
    const std::string& text = run.notices.texts[0];
    EXPECT_NE(std::string::npos, text.find(run.OutFile("_p.a2").string())) << text;
    EXPECT_NE(std::string::npos, text.find("Is a directory")) << text;
    EXPECT_EQ(NOTICE_ERROR, run.notices.kinds[0]);
    // The listing shows neither a new export file nor a temporary one. The files that could have
    // been written are held back too, so a failed run does not leave a mixed set.
    EXPECT_EQ((std::vector<std::string>{"deploy_p.a2", "deploy_p.csv", "deploy_p.v1"}), [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(run.Out()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }());
    // The old text is intact, although these two files were not the ones in the way.
    EXPECT_EQ("old v1\r\n", FileText(run.OutFile("_p.v1")));
    EXPECT_EQ("old csv\r\n", FileText(run.OutFile("_p.csv")));

    // Once the directory is gone the same run succeeds.
    fs::remove(run.OutFile("_p.a2"));
    run.notices.texts.clear();
    ASSERT_TRUE(run.Export(kAllCurrentBits));
    EXPECT_TRUE(run.notices.texts.empty());
    EXPECT_EQ("   0.300    0.300    0.300    0.300", Lines(run.OutFile("_p.v1"))[0]);
    EXPECT_EQ(3u, Lines(run.OutFile("_p.a2")).size());
}

TEST(ExportCurrent, FullDiskLeavesNoNewFileAndTheOldOnesIntact)
{
    ScopedEnv lc("LC_ALL", "C");
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 30));
    // Twelve profiles of 30 cells give a .dat file of 12 x 31 = 372 lines.
    for (int k = 0; k < 12; ++k)
        b.Add(SensorProfile(0x21, At(60 * k), 3, 30, {300, 400, -50}));
    Processed run(b.Data(), At(0), At(3600));
    const uint32_t bits = kAllCurrentBits | EXPORT_HEADER_REPORT;
    // This first run succeeds and makes the old files that the failing runs must leave intact. It
    // includes the report bit, so the .whr file has content as well.
    ASSERT_TRUE(run.Export(bits));
    // The targets have to match the bits: the report and the thirteen files of a three-beam
    // export.
    std::vector<fs::path> targets = {run.OutFile(".whr")};
    for (const char* s : kAllCurrentSuffixes)
        targets.push_back(run.OutFile(s));
    ExpectFullDiskLeavesTheOldFiles(targets, [&] { return run.Export(bits); });
}

TEST(ExportCurrent, RefusedRunsWriteNothing)
{
    Processed run(CurrentProfiler(), At(0), At(600));
    // An empty destination folder.
    EXPECT_FALSE(run.doc->ExportCurrentData(COleDateTime(At(0)), COleDateTime(At(600)), "", 0, 0, EXPORT_VELOCITY));
    EXPECT_EQ((std::vector<std::string>{"Please choose an existing destination folder."}), run.notices.texts);
    // A folder that does not exist.
    run.notices.texts.clear();
    EXPECT_FALSE(run.doc->ExportCurrentData(COleDateTime(At(0)), COleDateTime(At(600)),
                                            (run.folder / "missing").string(), 0, 0, EXPORT_VELOCITY));
    ASSERT_EQ(1u, run.notices.texts.size());
    // The notice names the first file that could not be made, not just the folder.
    EXPECT_NE(std::string::npos, run.notices.texts[0].find((run.folder / "missing" / "deploy_p.v1").string()));
    // A processed file that is gone: no export file is left.
    run.notices.texts.clear();
    // The document still holds the path of the processed file, so the failure comes up when the
    // export tries to read it.
    fs::remove(run.SkbPath());
    EXPECT_FALSE(run.Export(kAllCurrentBits));
    ASSERT_EQ(1u, run.notices.texts.size());
    EXPECT_NE(std::string::npos, run.notices.texts[0].find(run.SkbPath().string()));
    EXPECT_TRUE(fs::is_empty(run.Out()));
    // No processed file path: nothing happens.
    run.notices.texts.clear();
    // An empty path is refused silently, while the cases above each give one notice.
    run.doc->m_strProcessedFilePath.clear();
    EXPECT_FALSE(run.Export(kAllCurrentBits));
    EXPECT_TRUE(run.notices.texts.empty());
}

TEST(ExportCurrent, ExportNeverWritesOverItsSourceFile)
{
    Processed run(CurrentProfiler(), At(0), At(600));
    // A raw file that bears the name of one of the export files.
    const fs::path raw = run.OutFile("_p.csv");
    // The copy lies exactly where the .csv export would be written, and the document is then told
    // that this is its raw file.
    fs::copy_file(run.folder / "deploy.skq", raw);
    run.doc->m_strRawFilePath = raw.string();
    EXPECT_FALSE(run.Export(EXPORT_VELOCITY | EXPORT_PROFILE_CSV));
    ASSERT_EQ(1u, run.notices.texts.size());
    EXPECT_NE(std::string::npos, run.notices.texts[0].find(raw.string())) << run.notices.texts[0];
    EXPECT_EQ(ReadFileBytes(run.folder / "deploy.skq"), ReadFileBytes(raw));
    // The velocity file is missing too, although its name clashes with nothing: one clash refuses
    // the whole run.
    EXPECT_EQ((std::vector<std::string>{"deploy_p.csv"}), [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(run.Out()))
            names.push_back(e.path().filename().string());
        return names;
    }());

    // A processed file named like the report of its own base.
    run.notices.texts.clear();
    // The raw path is restored first, so the second refusal can only come from the processed file.
    run.doc->m_strRawFilePath = (run.folder / "deploy.skq").string();
    const fs::path report = run.OutFile(".whr");
    fs::copy_file(run.SkbPath(), report);
    // Without its extension this file has the same base name and folder as the exports, so the
    // report would replace the file being read.
    run.doc->m_strProcessedFilePath = report.string();
    EXPECT_FALSE(run.Export(EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_VELOCITY));
    ASSERT_EQ(1u, run.notices.texts.size());
    // The bytes match the copy taken right after processing, so the source came through the
    // refused run unchanged.
    EXPECT_EQ(run.skb, ReadFileBytes(report));
}

} // namespace
