// The whole pane as ShowFileInfo builds it: the "Data File Statistics" category with its
// stream rows, the order of the categories per instrument type from files read by
// CFileInfo::ReadHeader, and the expanded state kept across refills.
#include "shell/ShellServices.h"
#include "shell/tests/PropertiesTestSupport.h"

#include "records/QlDataBuffer.h"

#include <algorithm>

using namespace proptest;
using namespace testsupport;

namespace {

using Captions = std::vector<std::string>;

// The header is decoded from the builder's bytes in memory; the path is only stored, for the Name
// and Path rows, and no file of that name is needed.
CFileInfo FileInfoOf(const DataFileBuilder& file, const std::string& path = "/data/site 1/north.prf")
{
    CFileInfo info;
    info.m_Path = path;
    info.ReadHeader(file.Data().data(), file.Size()); // FALSE for the kinds without streams
    return info;
}

CFileInfo FileInfoOf(const ConfigSetup& setup) { return FileInfoOf(DataFileBuilder(setup)); }

// Takes the direct children only, so the four counters under a stream row do not appear in the
// result.
Captions RowCaptions(const PropertyItem& category)
{
    Captions captions;
    for (const PropertyItem& row : category.children)
        captions.push_back(row.caption);
    return captions;
}

Captions Join(std::initializer_list<Captions> parts)
{
    Captions all;
    for (const Captions& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The lists hold captions in the order in which the grid shows them, cut into groups that the
// tests put together. A row added to the grid must go into its list at the same position, or each
// instrument type that uses the group fails.
const Captions kCommonHead = {"Power output", "Analog input 1", "Analog input 2"};
const Captions kCommonTail = {"Powerlevel",       "Coordinate system", "Sound speed",     "Salinity",
                              "Distance between pings", "#Beams",      "#Pings per burst", "Software version",
                              "Deployment name",  "Wrap mode",         "Deployment time", "Comments",
                              "Start command",    "CRC download"};
const Captions kProfilerHead = {"Profile interval", "#Cells", "Cell size", "Average interval", "Measurement load",
                                "Transmit pulse length", "Blanking distance"};
const Captions kZCell = {"Z-cell - Cell size", "Z-cell - Blanking distance", "Z-cell - Powerlevel"};
const Captions kHighResolution = {"Measurement interval", "Cell size", "Orientation"};
// High-resolution files spell the analog inputs "#1" and "#2" and end with the power output, so
// this list takes the place of kCommonHead in front of the common tail.
const Captions kHighResolutionTail = {"Pulse distance",     "Profile range",      "Horiz. vel. range",
                                      "Vert. vel. range",   "Number of cells",    "Average interval",
                                      "Blanking distance",  "Measurement load",   "Reduced power first ping",
                                      "Samples per burst",  "Sampling rate (Hz)", "Analog input #1",
                                      "Analog input #2",    "Power output"};
const Captions kWaves = {"Wave measurements", "Wave - Interval", "Wave - #Samples", "Wave - Sampling rate"};

// Works on a copy. std::erase removes every equal entry and does nothing when there is none, so a
// misspelt caption shows up as a failed comparison later and not as an error here.
Captions CommonTailWithout(const char* caption)
{
    Captions tail = kCommonTail;
    std::erase(tail, caption);
    return tail;
}

Captions UserCaptions(const CFileInfo& info)
{
    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    return RowCaptions(CategoryOf(grid, "User Settings"));
}

} // namespace

// ---- Categories and rows per instrument type ------------------------------------------------

TEST_F(PropertiesTest, CategoriesOfAClassicFile)
{
    for (Kind kind : {Kind::CurrentMeter, Kind::Velocimeter, Kind::Profiler, Kind::WaveProfiler, Kind::TwoBeamMeter,
                      Kind::LargeProfiler, Kind::LabVelocimeter}) {
        // A new grid for each kind: the expanded state is kept across refills, and the check that
        // categories start collapsed would otherwise depend on the kind before.
        CPropertiesGrid grid;
        grid.ShowFileInfo(FileInfoOf(SetupForKind(kind)));
        EXPECT_EQ(CaptionsOf(grid.GetItems()), (Captions{"Data File Statistics", "User Settings",
                                                         "Hardware Configuration", "Head Configuration"}));
        for (const PropertyItem& item : grid.GetItems()) {
            EXPECT_TRUE(item.category);
            EXPECT_FALSE(item.expanded);
        }
    }
}

TEST_F(PropertiesTest, UserSettingsRowsPerTypeFromFiles)
{
    // Rows are compared complete and in order, so an extra row fails as much as an absent one.
    // Kind::LabVelocimeter has no rows of its own and shows just the common groups. The
    // velocimeter puts its analog inputs before the power output, which is why its list does not
    // use kCommonHead.
    struct Case {
        Kind kind;
        Captions rows;
    };
    const Case cases[] = {
        {Kind::CurrentMeter,
         Join({{"Measurement interval", "Sampling rate", "Average interval", "Measurement load",
                "Transmit pulse length", "Blanking distance", "Compass update rate", "Diagnostics measurements",
                "Diag - Interval", "Diag - #Samples", "Diag - Cell number", "Diag - #Pings"},
               kCommonHead, kCommonTail})},
        // Continuous sampling: no "Samples per burst".
        {Kind::Velocimeter,
         Join({{"Sampling rate", "Nominal velocity range", "Burst interval", "Sampling volume", "Measurement load",
                "Transmit length", "Receive length", "Analog output", "Analog input 1", "Analog input 2",
                "Power output", "Output format", "Velocity scaling"},
               CommonTailWithout("#Pings per burst")})},
        {Kind::Profiler,
         Join({kProfilerHead, {"Compass update rate", "Distance measurements"}, kWaves, {"Wave - Cell size"},
               kCommonHead, kCommonTail})},
        // The default wave cell is fixed and there is no AST option.
        {Kind::WaveProfiler,
         Join({kProfilerHead, {"Compass update rate"}, kWaves, {"Wave - Cell size", "Wave - Cell position"},
               kCommonHead, kCommonTail})},
        {Kind::TwoBeamMeter,
         Join({{"Measurement interval", "Average interval", "Cell size", "Blanking distance", "Measurement load",
                "Diagnostics measurements", "Diag - Interval", "Diag - Average interval", "Diag - #Beams",
                "Diag - #Pings", "Stage measurements", "Stage - Powerlevel", "Stage - Offset",
                "Stage - Average interval", "Stage - Quality threshold", "Stage - #Pings"},
               kCommonHead, kCommonTail})},
        {Kind::LargeProfiler,
         Join({kProfilerHead,
               {"Compass update rate", "Diagnostics measurements", "Diag - Interval", "Diag - Average interval",
                "Diag - #Beams", "Diag - #Pings"},
               kCommonHead, kCommonTail})},
        {Kind::LabVelocimeter, Join({kCommonHead, kCommonTail})},
    };
    for (const Case& k : cases)
        EXPECT_EQ(UserCaptions(FileInfoOf(SetupForKind(k.kind))), k.rows) << static_cast<int>(k.kind);
}

// A file's vertical distances follow with the beams of its own head, whatever file was read
// after it.
TEST_F(PropertiesTest, VerticalDistancesWithTheBeamsOfTheFilesOwnHead)
{
    ConfigSetup wide = SetupForKind(Kind::Profiler);
    wide.userWords[usercfg::CELLS] = 20;
    wide.userWords[usercfg::CELL_SIZE] = 0x3000;
    ConfigSetup narrow = wide;
    // The two files differ only in the head serial number, which decides the beam angle used for
    // the vertical distances.
    narrow.headSerial = "ZMP 0001"; // 20-degree beams
    auto cellSize = [](const CFileInfo& info) {
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        return ValueOf(CategoryOf(grid, "User Settings"), "Cell size");
    };
    const CFileInfo narrowInfo = FileInfoOf(narrow);
    // The order matters: the narrow file is shown, then the wide file is read, then the narrow one
    // is shown again. A beam angle kept in something shared and set by the last ReadHeader would
    // change the second text.
    const std::string alone = cellSize(narrowInfo);
    const CFileInfo wideInfo = FileInfoOf(wide);
    EXPECT_EQ(cellSize(narrowInfo), alone);
    // Proves that the angle reaches the text at all; if both files gave the same cell size, the
    // check before it would pass for nothing.
    EXPECT_NE(cellSize(wideInfo), alone);
}

// The values that come straight from the records of the builder's files.
TEST_F(PropertiesTest, ValuesStoredInTheRecords)
{
    CPropertiesGrid grid;
    grid.ShowFileInfo(FileInfoOf(SetupForKind(Kind::CurrentMeter, 900, 7200)));
    const PropertyItem& user = CategoryOf(grid, "User Settings");
    EXPECT_EQ(ValueOf(user, "Measurement interval"), "900 sec");
    EXPECT_EQ(ValueOf(user, "Diag - Interval"), "7200 sec");
    EXPECT_EQ(ValueOf(user, "Deployment name"), "NONAME");
    EXPECT_EQ(ValueOf(user, "Deployment time"), "06/01/23 12:00:00");
    EXPECT_EQ(ValueOf(user, "Software version"), "N/A");
    EXPECT_EQ(ValueOf(user, "Salinity"), "N/A");
    EXPECT_EQ(ValueOf(user, "Start command"), "None");
    EXPECT_EQ(ValueOf(user, "CRC download"), "Unknown");
    const PropertyItem& hardware = CategoryOf(grid, "Hardware Configuration");
    // Both configuration categories have a row called "Serial number", so the value is looked up
    // inside its category and not in the whole grid.
    EXPECT_EQ(ValueOf(hardware, "Serial number"), "CMT 1001");
    const PropertyItem& head = CategoryOf(grid, "Head Configuration");
    EXPECT_EQ(ValueOf(head, "Serial number"), "HCM 2001");
    EXPECT_EQ(ValueOf(head, "Head frequency"), "1000 kHz");
    EXPECT_EQ(ValueOf(head, "# Beams"), "3");
}

TEST_F(PropertiesTest, VelocimeterAndWaveValuesFromFiles)
{
    ConfigSetup velocimeter = SetupForKind(Kind::Velocimeter, 1800);
    // The setup as built samples continuously and has no "Samples per burst" row; setting a count
    // of 256 makes the row appear.
    velocimeter.userWords[usercfg::BURST_SAMPLES] = 256;
    CPropertiesGrid grid;
    grid.ShowFileInfo(FileInfoOf(velocimeter));
    const PropertyItem& user = CategoryOf(grid, "User Settings");
    EXPECT_EQ(ValueOf(user, "Burst interval"), "1800 sec");
    EXPECT_EQ(ValueOf(user, "Samples per burst"), "256");

    ConfigSetup wave = SetupForKind(Kind::WaveProfiler, 1200, 10800);
    wave.userWords[usercfg::WAVE_SAMPLES] = 2400;
    grid.ShowFileInfo(FileInfoOf(wave));
    // The grid was refilled, so the category is looked up again; the reference user was taken from
    // the tree before the refill and must not be used any more.
    const PropertyItem& waves = CategoryOf(grid, "User Settings");
    EXPECT_EQ(ValueOf(waves, "Profile interval"), "1200 sec");
    EXPECT_EQ(ValueOf(waves, "Wave - Interval"), "10800 sec");
    EXPECT_EQ(ValueOf(waves, "Wave - #Samples"), "2400");
}

TEST_F(PropertiesTest, HighResolutionFilesInTwoOrientations)
{
    // The profiler's extended flag bit 2 set: looking down; clear: looking up in shallow
    // water. The other two kinds do not read the orientation and keep shallow water.
    struct Case {
        Kind kind;
        uint16_t flags;
        Captions orientation;
    };
    const Case cases[] = {
        {Kind::Profiler, 0x0004, {"Distance to bottom"}},      {Kind::Profiler, 0x0000, {"Distance to surface"}},
        {Kind::WaveProfiler, 0x0004, {"Distance to surface"}}, {Kind::WaveProfiler, 0x0000, {"Distance to surface"}},
        {Kind::LargeProfiler, 0x0004, {"Distance to surface"}}, {Kind::LargeProfiler, 0x0000, {"Distance to surface"}},
    };
    {
        for (const Case& k : cases) {
            const Kind kind = k.kind;
            ConfigSetup setup = SetupForKind(kind);
            setup.optionWord = OPTION_CODE_HR;
            setup.userWords[usercfg::EXTENDED_FLAGS] = k.flags;
            const CFileInfo info = FileInfoOf(setup);
            // Checks that the option word was understood as high resolution. Otherwise the rows of
            // a classic file would be compared and the failure would point at the wrong place.
            ASSERT_NE(info.m_Config.m_HighResolution, 0);
            EXPECT_EQ(UserCaptions(info), Join({kHighResolution, k.orientation, kHighResolutionTail, kCommonTail}))
                << static_cast<int>(kind) << " " << k.flags;
        }
    }
}

TEST_F(PropertiesTest, ZCellRowsOnlyWithZCell)
{
    ConfigSetup setup = SetupForKind(Kind::Profiler);
    setup.userBits[usercfg::MODE_TEST] = 1u << usercfg::MODE_TEST_ZCELL;
    const CFileInfo info = FileInfoOf(setup);
    ASSERT_NE(info.m_Config.m_ZCellEnabled, 0);
    // The three Z-cell rows are inserted between the profiler rows and the compass rate; the other
    // rows are those of the same kind without the flag.
    EXPECT_EQ(UserCaptions(info), Join({kProfilerHead, kZCell, {"Compass update rate", "Distance measurements"}, kWaves,
                                        {"Wave - Cell size"}, kCommonHead, kCommonTail}));
}

TEST_F(PropertiesTest, WaveProfilerFilesByWaveCellModeAndAstOption)
{
    struct Case {
        uint16_t waveModeBits; // bits 1 and 2 of the wave mode word: the wave cell mode
        uint16_t option;
        Captions rows;
    };
    // The two settings act together. In cell mode 0 the cell size is shown, followed by the AST
    // rows with the option or the cell position without it. With mode bit 0x0002 set those rows
    // go, and the SUV mode alone is left if the file has the option.
    const Case cases[] = {
        {0x0000, OPTION_CODE_AST,
         {"Wave - Cell size", "Wave - AST windows start", "Wave - AST windows size", "Wave - AST find first peak",
          "Wave - AST quality threshold", "Wave - AST SUV mode"}},
        {0x0000, 0, {"Wave - Cell size", "Wave - Cell position"}},
        {0x0002, OPTION_CODE_AST, {"Wave - AST SUV mode"}},
        {0x0002, 0, {}},
    };
    for (const Case& k : cases) {
        ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
        setup.optionWord = k.option;
        setup.userBits[usercfg::WAVE_MODE] = k.waveModeBits;
        const CFileInfo info = FileInfoOf(setup);
        // Both asserts confirm that the bits written to the file arrived in the settings before
        // the rows are judged.
        ASSERT_EQ(info.m_Config.m_WaveCellMode != 0, k.waveModeBits != 0);
        ASSERT_EQ(info.m_Config.m_AstOption != 0, k.option != 0);
        EXPECT_EQ(UserCaptions(info),
                  Join({kProfilerHead, {"Compass update rate"}, kWaves, k.rows, kCommonHead, kCommonTail}))
            << k.waveModeBits << " " << k.option;
    }
}

// ---- Data File Statistics -------------------------------------------------------------------

TEST_F(PropertiesTest, StatisticsRows)
{
    // No records were added to this file, so the window and the counts are filled in by hand.
    // Field names and captions differ: m_RejectedCount is the "# Checksum errors" row. The "# Sync
    // errors" row shows 0 because the test sets no count for it.
    CFileInfo info = FileInfoOf(SetupForKind(Kind::LargeProfiler));
    info.m_CurrentInfo.m_WindowStart = CSystemTime(MakeTime(2024, 3, 5, 14, 7, 9, 250));
    info.m_CurrentInfo.m_WindowStop = CSystemTime(MakeTime(2024, 3, 6, 2, 0, 0, 5));
    // The expected count becomes the value of the stream row itself, "72 samples"; the valid,
    // rejected and gap counts go to the rows below it.
    info.m_CurrentInfo.m_ExpectedCount = 72;
    info.m_CurrentInfo.m_ValidCount = 70;
    info.m_CurrentInfo.m_RejectedCount = 3;
    info.m_CurrentInfo.m_GapCount = 2;
    // Switches on the second stream row; m_WaveInfo carries its counts even though the caption
    // says diagnostics.
    info.m_Config.m_DiagnosticsEnabled = 1;
    info.m_WaveInfo.m_ExpectedCount = 4;
    info.m_WaveInfo.m_ValidCount = 1;
    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    const PropertyItem& stats = grid.GetItems().at(0);
    EXPECT_EQ(stats.caption, "Data File Statistics");
    // The Path row keeps its trailing slash, the year has two digits, and milliseconds are padded
    // to three: 5 becomes ".005".
    EXPECT_EQ(RowsOf(stats), (Rows{{"Name", "north.prf"},
                                   {"Path", "/data/site 1/"},
                                   {"Start", "03/05/24 14:07:09.250"},
                                   {"Stop", "03/06/24 02:00:00.005"},
                                   {"Profile Data", "72 samples"},
                                   {"Diagnostics Data", "4 samples"}}));
    EXPECT_EQ(RowsOf(stats.children[4]),
              (Rows{{"# Valid meas", "70"}, {"# Checksum errors", "3"}, {"# Sync errors", "0"}, {"# Time gaps", "2"}}));
    EXPECT_EQ(RowsOf(stats.children[5]),
              (Rows{{"# Valid meas", "1"}, {"# Checksum errors", "0"}, {"# Sync errors", "0"}, {"# Time gaps", "0"}}));
    for (const PropertyItem& row : stats.children) {
        EXPECT_FALSE(row.expanded);
        EXPECT_FALSE(row.category);
    }
}

// Paths are UTF-8; a Windows path keeps its drive and backslashes.
TEST_F(PropertiesTest, NameAndPathTexts)
{
    // The text is split after the last separator, slash or backslash, and the separator stays with
    // the path; without one the path is empty. In the literals a hex escape ends at the first
    // character that is no hex digit, so the letters r and m after \xB6 are not swallowed.
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"/data/Fj\xC3\xB6rd/str\xC3\xB6m.dat", {"str\xC3\xB6m.dat", "/data/Fj\xC3\xB6rd/"}},
        {"C:\\Field\\2024\\site.prf", {"site.prf", "C:\\Field\\2024\\"}},
        {"plain.dat", {"plain.dat", ""}},
    };
    CFileInfo info = FileInfoOf(SetupForKind(Kind::CurrentMeter));
    for (const auto& [path, expected] : cases) {
        info.m_Path = path;
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        EXPECT_EQ(ValueOf(grid.GetItems()[0], "Name"), expected.first) << path;
        EXPECT_EQ(ValueOf(grid.GetItems()[0], "Path"), expected.second) << path;
    }
}

TEST_F(PropertiesTest, StreamCaptionsByRecordId)
{
    // Several ids share a caption: two give current data and five profile data. An id outside the
    // list leaves the caption of the first stream empty, but the second stream falls back to
    // "N/A". 0x2A has a caption in the first list and none in the second, so the two streams are
    // looked up separately.
    const std::pair<int, const char*> first[] = {
        {0x01, "Current Data"}, {0x81, "Current Data"}, {0x20, "Profile Data"}, {0x21, "Profile Data"},
        {0x24, "Profile Data"}, {0x2A, "Profile Data"}, {0x2B, "Profile Data"}, {0x28, ""},
        {0x10, ""},             {0x00, ""},
    };
    const std::pair<int, const char*> second[] = {
        {0x80, "Diagnostics Data"}, {0x31, "Wave Data"}, {0x60, "Wave Data"}, {0x2A, "N/A"}, {0x00, "N/A"},
    };
    CFileInfo info = FileInfoOf(SetupForKind(Kind::Profiler));
    // Without waves or diagnostics there would be no child 5 to read in the second loop.
    info.m_Config.m_WaveEnabled = 1;
    for (const auto& [id, caption] : first) {
        info.m_CurrentInfo.m_RecordId = id;
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        const PropertyItem& row = grid.GetItems()[0].children.at(4);
        EXPECT_EQ(row.caption, caption) << id;
        EXPECT_EQ(row.children.size(), 4u) << id;
    }
    for (const auto& [id, caption] : second) {
        info.m_WaveInfo.m_RecordId = id;
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        EXPECT_EQ(grid.GetItems()[0].children.at(5).caption, caption) << id;
    }
}

TEST_F(PropertiesTest, SecondStreamOnlyWithWaveStageOrDiagnostics)
{
    struct Case {
        int wave;
        int diagnostics;
        size_t rows;
    };
    // Five rows are name, path, start, stop and the first stream; the second stream is the sixth.
    // Waves and diagnostics together still give one row, and -1 counts as on, so the setting is
    // compared with zero and not with 1.
    const Case cases[] = {{0, 0, 5}, {1, 0, 6}, {0, 1, 6}, {1, 1, 6}, {0, -1, 6}};
    CFileInfo info = FileInfoOf(SetupForKind(Kind::TwoBeamMeter));
    for (const Case& k : cases) {
        info.m_Config.m_WaveEnabled = k.wave;
        info.m_Config.m_DiagnosticsEnabled = static_cast<int16_t>(k.diagnostics);
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        EXPECT_EQ(grid.GetItems()[0].children.size(), k.rows) << k.wave << " " << k.diagnostics;
    }
}

// A profiler's mode-word bit that other kinds read as diagnostics is its wave flag, and it has
// no diagnostics setting: with waves off there is no second stream row.
TEST_F(PropertiesTest, ProfilersShowTheSecondStreamOnlyWithWaves)
{
    constexpr uint16_t kWaveBit = 1u << usercfg::MODE_DIAGNOSTICS;
    for (Kind kind : {Kind::Profiler, Kind::WaveProfiler}) {
        for (bool waves : {false, true}) {
            ConfigSetup setup = SetupForKind(kind);
            setup.userWords[usercfg::MODE_WORD] = waves ? kWaveBit : 0;
            const CFileInfo info = FileInfoOf(setup);
            SCOPED_TRACE(testing::Message() << "kind " << info.m_Config.m_Kind << ", waves " << waves);
            EXPECT_EQ(info.m_Config.m_WaveEnabled != 0, waves);
            EXPECT_EQ(info.m_Config.m_DiagnosticsEnabled, 0);
            CPropertiesGrid grid;
            grid.ShowFileInfo(info);
            const PropertyItem& stats = grid.GetItems()[0];
            ASSERT_EQ(stats.children.size(), waves ? 6u : 5u);
            if (waves) {
                // The exact caption is left open; "Data" in it is enough to rule out the
                // fallbacks, an empty text and "N/A".
                EXPECT_NE(stats.children[5].caption.find("Data"), std::string::npos) << stats.children[5].caption;
            }
        }
    }
}

// The velocimeter's streams carry ids outside both lists, and its settings keep the
// diagnostics flag of their defaults: an empty caption and an "N/A" second stream.
TEST_F(PropertiesTest, VelocimeterStreamRows)
{
    CPropertiesGrid grid;
    grid.ShowFileInfo(FileInfoOf(SetupForKind(Kind::Velocimeter)));
    const PropertyItem& stats = grid.GetItems()[0];
    ASSERT_EQ(stats.children.size(), 6u);
    EXPECT_EQ(stats.children[4].caption, "");
    EXPECT_EQ(stats.children[5].caption, "N/A");
}

// "# Valid meas" is what a scan of the chosen segment finds.
TEST_F(PropertiesTest, CountsFromAScanOfTheSegment)
{
    const SYSTEMTIME first = MakeTime(2024, 1, 10, 0, 0, 0);
    DataFileBuilder file(SetupForKind(Kind::CurrentMeter, 600));
    // Twelve records of 42 bytes, 600 seconds apart, so record n, counted from 0, lies n * 600
    // seconds after the first.
    file.AddTimedRecords(REC_VELOCITY, 42, first, 600, 12);
    // A copy, so that the damage below does not touch the bytes info is read from.
    Bytes data = file.Data();
    data[kHeaderConfigBytes + 42 * 7 + 10] ^= 0xFF; // the eighth record fails its checksum
    CFileInfo info = FileInfoOf(file);
    // Offsets 1200 and 6000 are the times of records 2 and 10. Both ends count, which makes nine
    // records, and the damaged record 7 leaves eight.
    const CSystemTime start(AddSeconds(first, 1200)), stop(AddSeconds(first, 6000));
    ASSERT_TRUE(info.m_CurrentInfo.SetTimeWindow(start, stop));

    CQlDataBuffer scan(data.data(), data.size());
    int valid = 0;
    // The scan covers the whole file and passes over the record with the bad checksum, so the time
    // window has to be applied here. The two negated comparisons include records that lie exactly
    // on either end.
    for (const BYTE* r = scan.FindFirstRecord(REC_VELOCITY); r != nullptr; r = scan.FindNextRecord()) {
        const CSystemTime t = GetRecordTime(r);
        if (!(t < start) && !(t > stop))
            ++valid;
    }
    // Records 2 to 10 lie in the window; record 7 is damaged.
    ASSERT_EQ(valid, 8);
    // The counts are handed over by whoever ran the scan; the "9 samples" checked below come from
    // the time window instead, so the expected and the valid count can differ.
    info.m_CurrentInfo.SetCounts(valid, 1, 0);

    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    const PropertyItem& stream = grid.GetItems()[0].children.at(4);
    EXPECT_EQ(stream.caption, "Current Data");
    EXPECT_EQ(stream.value, "9 samples"); // 4800 s / 600 s + 1
    EXPECT_EQ(stream.children[0].value, "8");
    EXPECT_EQ(stream.children[1].value, "1");
}

// ---- Expanded state -------------------------------------------------------------------------

TEST_F(PropertiesTest, ExpandedCategoriesSurviveARefill)
{
    const CFileInfo info = FileInfoOf(SetupForKind(Kind::Profiler));
    const Captions categories = {"Data File Statistics", "User Settings", "Hardware Configuration", "Head Configuration"};
    for (size_t which = 0; which < categories.size(); ++which) {
        CPropertiesGrid grid;
        grid.ShowFileInfo(info);
        // PathName with one index names a category. The refill uses a file of another kind, which
        // shows that the state belongs to the category and not to the file. The four member flags
        // agree with it: after the refill only the flag of the chosen category is set.
        ASSERT_TRUE(grid.SetExpanded(CPropertiesGrid::PathName({which}), true));
        grid.ShowFileInfo(FileInfoOf(SetupForKind(Kind::CurrentMeter)));
        for (size_t i = 0; i < categories.size(); ++i)
            EXPECT_EQ(grid.GetItems()[i].expanded, i == which) << which << " " << i;
        EXPECT_EQ(grid.m_bStatisticsExpanded, which == 0);
        EXPECT_EQ(grid.m_bUserSettingsExpanded, which == 1);
        EXPECT_EQ(grid.m_bHardwareExpanded, which == 2);
        EXPECT_EQ(grid.m_bHeadExpanded, which == 3);

        // Collapsed again, it stays collapsed.
        ASSERT_TRUE(grid.SetExpanded(CPropertiesGrid::PathName({which}), false));
        grid.ShowFileInfo(info);
        for (const PropertyItem& item : grid.GetItems())
            EXPECT_FALSE(item.expanded) << which;
    }
}

TEST_F(PropertiesTest, StreamRowsNeverStayExpanded)
{
    ConfigSetup setup = SetupForKind(Kind::Profiler);
    // Waves on (a profiler's flag in the mode word): the file has a second stream.
    setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_DIAGNOSTICS;
    const CFileInfo info = FileInfoOf(setup);
    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    ASSERT_TRUE(grid.SetExpanded("0", true));
    ASSERT_TRUE(grid.SetExpanded("0_4", true));
    ASSERT_TRUE(grid.SetExpanded("0_5", true));
    // Confirms that the row really was expanded, so that the false found later is due to the
    // refill.
    EXPECT_TRUE(grid.GetItems()[0].children[4].expanded);
    grid.ShowFileInfo(info);
    // The category keeps its state while the stream rows below it come back collapsed.
    EXPECT_TRUE(grid.GetItems()[0].expanded);
    EXPECT_FALSE(grid.GetItems()[0].children[4].expanded);
    EXPECT_FALSE(grid.GetItems()[0].children[5].expanded);
}

TEST_F(PropertiesTest, NamesAddressItems)
{
    CPropertiesGrid grid;
    grid.ShowFileInfo(FileInfoOf(SetupForKind(Kind::Profiler)));
    // A name is the path of zero-based indexes from the top, joined by underscores: 0 is the
    // statistics category, 4 its first stream row and 2 the third counter. PathName writes the
    // same form.
    ASSERT_NE(grid.FindByName("0_4_2"), nullptr);
    EXPECT_EQ(grid.FindByName("0_4_2")->caption, "# Sync errors");
    EXPECT_EQ(grid.FindByName("3")->caption, "Head Configuration");
    EXPECT_EQ(CPropertiesGrid::PathName({3, 0}), "3_0");
    // The list covers empty parts, characters other than digits and underscores, an index past the
    // end such as "4" for four categories, a level below the last row, and a number too large for
    // a 64-bit integer. Each must give null and not some nearby item.
    for (const char* bad : {"", "_", "0_", "_0", "4", "0_40", "x", "0_4_2_0", "-1", "0__1", "0.4", "99999999999999999999"})
        EXPECT_EQ(grid.FindByName(bad), nullptr) << bad;
    EXPECT_FALSE(grid.SetExpanded("9", true));
}

TEST_F(PropertiesTest, FindItemSearchesDepthFirst)
{
    CPropertiesGrid grid;
    grid.ShowFileInfo(FileInfoOf(SetupForKind(Kind::Profiler)));
    // "Serial number" is in both the hardware and the head category: the first one wins.
    const PropertyItem* serial = grid.FindItem("Serial number");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->value, "QTM 1003");
    // This row lies two levels down, under a stream row, so the search has to go below the direct
    // rows of a category.
    EXPECT_NE(grid.FindItem("# Time gaps"), nullptr);
    EXPECT_EQ(grid.FindItem("No such row"), nullptr);
}

namespace {

class CountingView : public IPropertiesView {
public:
    void OnTreeRebuilt() override { ++rebuilds; }
    int rebuilds = 0;
};

} // namespace

TEST_F(PropertiesTest, ViewToldOfEveryRefillAndOneInstance)
{
    // Declared before the grid and so destroyed after it, since the grid is given a bare pointer.
    CountingView view;
    CPropertiesGrid grid;
    grid.SetView(&view);
    const CFileInfo info = FileInfoOf(SetupForKind(Kind::CurrentMeter));
    grid.ShowFileInfo(info);
    grid.ShowFileInfo(info);
    EXPECT_EQ(view.rebuilds, 2);
    // A null pointer detaches the view, so the third refill leaves the count at 2.
    grid.SetView(nullptr);
    grid.ShowFileInfo(info);
    EXPECT_EQ(view.rebuilds, 2);
    // The program's one grid belongs to its services.
    ShellServices services;
    // Comparing addresses shows that the accessor returns the same object each time and not a new
    // grid.
    EXPECT_EQ(&services.PropertiesGrid(), &services.PropertiesGrid());
}
