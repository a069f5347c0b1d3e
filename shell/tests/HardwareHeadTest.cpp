// The "Hardware Configuration" and "Head Configuration" categories from patched
// configuration records.
#include "shell/tests/PropertiesTestSupport.h"

using namespace proptest;
using namespace testsupport;

namespace {

// Builds configuration records, changes raw fields in the hardware or head record, and compares
// the caption and value rows the properties grid makes from them. A test's lambda calls
// FullHardware first and then overwrites the fields it is about, because the later write wins and
// the rest stay at known values. HardwareRows carries those bytes through PatchedRecords and
// ConfOf into a fresh grid and returns the rows of its one category. Whole lists compare in order,
// so a missing, extra or moved row fails, and tests that index a row count on the rows ahead of
// it.
ConfigSetup SetupOf(int type, uint16_t optionWord = 0)
{
    ConfigSetup setup;
    setup.instrumentType = type;
    setup.hardwareSerial = "CMT 1001";
    setup.headSerial = "HCM 2001";
    setup.optionWord = optionWord;
    return setup;
}

// A hardware record with every field the category shows set to a value of its own.
void FullHardware(uint8_t* hw)
{
    PutFirmware(hw, "3.00");
    bytes::PutU16(hw, hwcfg::INTERNAL_CODE_VERSION, 77);
    bytes::PutU16(hw, hwcfg::HARDWARE_REVISION, 2);
    // The size counts units of 64 KB: 0x0800 is 2048, and 2048 x 64 KB = 128 MB.
    bytes::PutU16(hw, hwcfg::RECORDER_SIZE, 0x0800); // 128 MB
    // High velocity range, 12 V output, calibrations present.
    bytes::PutU16(hw, hwcfg::STATUS_WORD, 0x000D);
    // The a0 values are signed and the a1 values are not: 0xFF38 is 65336, less 65536 gives -200,
    // while 40000 and 65535 are past 32767 and would turn negative if read as signed.
    bytes::PutU16(hw, hwcfg::ANALOG1_A0, 0xFF38); // -200
    bytes::PutU16(hw, hwcfg::ANALOG1_A1, 40000);
    bytes::PutU16(hw, hwcfg::ANALOG2_A0, 100);
    bytes::PutU16(hw, hwcfg::ANALOG2_A1, 65535);
    hw[hwcfg::SYNC_DATA_OUT_DELAY] = 5;
    hw[hwcfg::SYNC_POWER_DOWN_DELAY] = 10;
    // The top hex digit counts the resends and the digits below it hold the delay: 0x3 and 0x0FA =
    // 250.
    bytes::PutU16(hw, hwcfg::SERIAL_OUTPUT, 0x30FA); // 3 resends, 250 ms
}

// Gives the rows of the hardware category for one patched record. The type is given twice, in the
// setup for the records and here for the parse and the grid, so callers must pass the same one in
// both places.
Rows HardwareRows(int type, const ConfigSetup& setup, const std::function<void(uint8_t*)>& hardware)
{
    Patches patches;
    patches.hardware = hardware;
    const CQlConf conf = ConfOf(PatchedRecords(setup, patches), type);
    CPropertiesGrid grid;
    grid.m_nInstrumentType = type;
    grid.AddHardwareConfig(conf);
    EXPECT_EQ(grid.GetItems().size(), 1u);
    EXPECT_EQ(grid.GetItems()[0].caption, "Hardware Configuration");
    return RowsOf(grid.GetItems()[0]);
}

// Keeps the captions in row order and keeps repeats, so a count of 1 shows that a row is there
// once and not twice.
std::vector<std::string> Captions(const Rows& rows)
{
    std::vector<std::string> captions;
    for (const auto& r : rows)
        captions.push_back(r.first);
    return captions;
}

} // namespace

TEST_F(PropertiesTest, HardwareWithEveryRow)
{
    // Revision 2 shows twice, as the letter 'A' + 2 = C and as the plain number. The internal code
    // version of 77 is in the record but has no row at firmware 3.00.
    const Rows expected = {
        {"Serial number", "CMT 1001"},
        {"Hardware revision", "C"},
        {"Recorder size", "128 MB"},
        {"Firmware version", "3.00"},
        {"Revision number", "2"},
        {"Velocity range", "HIGH"},
        {"Power output", "12V"},
        {"Analog in#1 calib (a0, a1)", "-200, 40000"},
        {"Analog in#2 calib (a0, a1)", "100, 65535"},
        {"Sync signal data out delay", "5 sec"},
        {"Sync signal power down delay", "10 sec"},
        {"Serial output delay", "250 msec"},
        {"Number of resends", "3"},
    };
    EXPECT_EQ(HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), FullHardware), expected);
}

TEST_F(PropertiesTest, HardwareRowsByFirmwareAndCalibration)
{
    struct Case {
        const char* firmware;
        uint16_t status;
        bool internal, power, calibration;
    };
    // The firmware decides first: 1.90 shows the internal code version, 2.00 shows neither that
    // nor the power output, and 3.00 brings the power output. The calibrations need the newer
    // firmware and bit 0x0008 together: at 1.90 and 2.00 the bit is set without effect, and at
    // 3.00 without the bit they are gone.
    const Case cases[] = {
        {"1.90", 0x0008, true, false, false},
        {"2.00", 0x0008, false, false, false},
        {"3.00", 0x0000, false, true, false},
        {"3.00", 0x0008, false, true, true},
        {"3.41", 0x0008, false, true, true},
    };
    for (const Case& k : cases) {
        const Rows rows = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [&](uint8_t* hw) {
            FullHardware(hw);
            PutFirmware(hw, k.firmware);
            bytes::PutU16(hw, hwcfg::STATUS_WORD, k.status);
        });
        Rows expected = {{"Serial number", "CMT 1001"}};
        if (k.internal)
            expected.push_back({"Internal code version", "77"});
        // Neither status word in the cases sets bits 0x0001 to 0x0004, so the range reads NORMAL
        // here and the power output 5V below.
        expected.insert(expected.end(), {{"Hardware revision", "C"},
                                         {"Recorder size", "128 MB"},
                                         {"Firmware version", k.firmware},
                                         {"Revision number", "2"},
                                         {"Velocity range", "NORMAL"}});
        if (k.power)
            expected.push_back({"Power output", "5V"});
        if (k.calibration) {
            expected.push_back({"Analog in#1 calib (a0, a1)", "-200, 40000"});
            expected.push_back({"Analog in#2 calib (a0, a1)", "100, 65535"});
        }
        expected.insert(expected.end(), {{"Sync signal data out delay", "5 sec"},
                                         {"Sync signal power down delay", "10 sec"},
                                         {"Serial output delay", "250 msec"},
                                         {"Number of resends", "3"}});
        EXPECT_EQ(rows, expected) << k.firmware << " " << k.status;
    }
}

TEST_F(PropertiesTest, HardwarePowerOutputSource)
{
    // Bit 0x0002 beats bit 0x0004: with 0x0006 both are set and the source is still the battery.
    // With neither it is 5V.
    const std::pair<uint16_t, const char*> cases[] = {{0x0002, "BATTERY"}, {0x0004, "12V"}, {0x0006, "BATTERY"}, {0x0000, "5V"}};
    for (const auto& [status, text] : cases) {
        const uint16_t word = status; // a lambda takes a copy, not the binding (clang 14)
        const Rows rows = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [&](uint8_t* hw) {
            FullHardware(hw);
            bytes::PutU16(hw, hwcfg::STATUS_WORD, word);
        });
        // Row 6 is the power output because firmware 3.00 has no internal code row; with one, it
        // would be row 7.
        EXPECT_EQ(rows[6], (std::pair<std::string, std::string>{"Power output", text})) << status;
    }
}

TEST_F(PropertiesTest, HardwareDelayRowsByTypeAndValue)
{
    const std::vector<std::string> delays = {"Sync signal data out delay", "Sync signal power down delay",
                                             "Serial output delay", "Number of resends"};
    // The velocimeters show no delay rows; the point velocimeter no velocity range either.
    for (int type = 0; type <= 6; ++type) {
        // The same full record goes to each type, so a row that is missing is missing because of
        // the type, not the data.
        const Rows rows = HardwareRows(type, SetupOf(type), FullHardware);
        const auto captions = Captions(rows);
        const bool velocimeter = type == INSTRUMENT_TYPE_VELOCIMETER || type == INSTRUMENT_TYPE_LAB_VELOCIMETER;
        for (const std::string& d : delays)
            EXPECT_EQ(std::count(captions.begin(), captions.end(), d), velocimeter ? 0 : 1) << type << " " << d;
        EXPECT_EQ(std::count(captions.begin(), captions.end(), "Velocity range"), type == INSTRUMENT_TYPE_VELOCIMETER ? 0 : 1)
            << type;
    }

    // Delays of 255, a serial delay of 0 and one resend leave their rows out.
    const Rows rows = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [](uint8_t* hw) {
        FullHardware(hw);
        hw[hwcfg::SYNC_DATA_OUT_DELAY] = 255;
        hw[hwcfg::SYNC_POWER_DOWN_DELAY] = 255;
        bytes::PutU16(hw, hwcfg::SERIAL_OUTPUT, 0x1000);
    });
    for (const std::string& d : delays) {
        const auto captions = Captions(rows);
        EXPECT_EQ(std::count(captions.begin(), captions.end(), d), 0) << d;
    }
    // 254 and 1 ms still show; two resends show.
    const Rows shown = HardwareRows(INSTRUMENT_TYPE_PROFILER, SetupOf(INSTRUMENT_TYPE_PROFILER), [](uint8_t* hw) {
        FullHardware(hw);
        hw[hwcfg::SYNC_DATA_OUT_DELAY] = 254;
        // Zero hides the serial delay but not this one, which shows as 0 sec; here 255 is the
        // value that leaves the row out.
        hw[hwcfg::SYNC_POWER_DOWN_DELAY] = 0;
        bytes::PutU16(hw, hwcfg::SERIAL_OUTPUT, 0x2001);
    });
    const Rows tail(shown.end() - 4, shown.end());
    EXPECT_EQ(tail, (Rows{{"Sync signal data out delay", "254 sec"},
                          {"Sync signal power down delay", "0 sec"},
                          {"Serial output delay", "1 msec"},
                          {"Number of resends", "2"}}));
}

TEST_F(PropertiesTest, HardwareFirmwareSuffixes)
{
    struct Case {
        int type;
        uint16_t option;
        // Written over the a1 calibration of analog input 2, the word in which type 6 carries its
        // PLUS option.
        uint16_t word36;
        const char* text;
    };
    // A suffix depends on the type as well as the code: PLUS shows for type 6 and not for type 0,
    // HR for type 2 and not for type 0. WAVEPROC and ICE come with AST in front.
    const Case cases[] = {
        {0, OPTION_CODE_WPC, 0, "3.00 AST WAVEPROC"},
        {3, OPTION_CODE_ICE, 0, "3.00 AST ICE"},
        {3, OPTION_CODE_AST, 0, "3.00 AST"},
        {6, 0, OPTION_CODE_PLUS, "3.00 PLUS"},
        {0, 0, OPTION_CODE_PLUS, "3.00"},
        {2, OPTION_CODE_HR, 0, "3.00 HR"},
        {0, OPTION_CODE_HR, 0, "3.00"},
        {2, 0, 0, "3.00"},
    };
    for (const Case& k : cases) {
        const Rows rows = HardwareRows(k.type, SetupOf(k.type, k.option), [&](uint8_t* hw) {
            FullHardware(hw);
            bytes::PutU16(hw, hwcfg::ANALOG2_A1, k.word36);
        });
        EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Firmware version", k.text})) << k.type << " " << k.option;
    }
}

// A recorder beyond 4 GB: the data logger's high bits of the status word count too.
TEST_F(PropertiesTest, HardwareRecorderSizeBeyondThirtyTwoBits)
{
    const Rows rows = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [](uint8_t* hw) {
        FullHardware(hw);
        PutFirmware(hw, "3.20");
        bytes::PutU16(hw, hwcfg::CONFIG_WORD, 0x0017); // data logger present
        bytes::PutU16(hw, hwcfg::RECORDER_SIZE, 0xFFFF);
        // The top four bits are 15 here and count steps of 4096 MB. The sum, 61440 + 4095, only
        // happens to equal the raw size field of 0xFFFF.
        bytes::PutU16(hw, hwcfg::STATUS_WORD, 0xF000);
    });
    // 15 x 4096 MB + (65535 x 64 KB >> 20 = 4095 MB)
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"Recorder size", "65535 MB"}));
}

TEST_F(PropertiesTest, HardwareRevisionLetterAndSerialText)
{
    const Rows rows = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [](uint8_t* hw) {
        FullHardware(hw);
        bytes::PutU16(hw, hwcfg::HARDWARE_REVISION, 25);
        // Byte 3 of the serial is the space in "CMT 1001", so the accented letter takes its place.
        hw[hwcfg::SERIAL + 3] = 0xE9; // Windows-1252 e acute
    });
    // The literal is split because a hex escape takes in as many hex digits as follow: \xA9
    // directly before 1001 would swallow them.
    EXPECT_EQ(rows[0].second, "CMT\xC3\xA9"
                              "1001");
    EXPECT_EQ(rows[1].second, "Z");
    EXPECT_EQ(rows[4].second, "25");

    // Past the letters: the byte 'A' + revision makes, as Windows-1252; a zero byte is empty.
    const std::pair<uint16_t, const char*> cases[] = {{0x00A8, "\xC3\xA9"}, {0xFFBF, ""}, {0x003F, "\xE2\x82\xAC"}};
    for (const auto& [revision, text] : cases) {
        const uint16_t word = revision; // a lambda takes a copy, not the binding (clang 14)
        const Rows r = HardwareRows(INSTRUMENT_TYPE_CURRENT_METER, SetupOf(INSTRUMENT_TYPE_CURRENT_METER), [&](uint8_t* hw) {
            FullHardware(hw);
            bytes::PutU16(hw, hwcfg::HARDWARE_REVISION, word);
        });
        // The sum keeps its low byte only: 0xA8 + 0x41 = 0xE9, e acute; 0xFFBF + 0x41 = 0x10000,
        // low byte 0, no text; 0x3F + 0x41 = 0x80, the euro sign.
        EXPECT_EQ(r[1].second, text) << revision;
        // The number row is not cut to a byte: 0xFFBF shows as 65471.
        EXPECT_EQ(r[4].second, std::to_string(revision)) << revision;
    }
}

TEST_F(PropertiesTest, HeadConfiguration)
{
    struct Case {
        uint16_t sensors;
        const char* pressure;
        const char* compass;
        const char* tilt;
    };
    // Bit 0x0001 is the pressure sensor, 0x0002 the compass and 0x0004 the tilt sensor. 0x0107
    // also sets 0x0100, which changes none of the three.
    const Case cases[] = {
        {0x0000, "NO", "NO", "NO"}, {0x0001, "YES", "NO", "NO"}, {0x0002, "NO", "YES", "NO"},
        {0x0004, "NO", "NO", "YES"}, {0x0107, "YES", "YES", "YES"},
    };
    for (const Case& k : cases) {
        ConfigSetup setup = SetupOf(INSTRUMENT_TYPE_PROFILER);
        setup.headFrequencyKHz = 600;
        setup.headBeams = 4;
        Patches patches;
        patches.head = [&](uint8_t* head) { bytes::PutU16(head, headcfg::SENSOR_WORD, k.sensors); };
        const CQlConf conf = ConfOf(PatchedRecords(setup, patches), INSTRUMENT_TYPE_PROFILER);
        CPropertiesGrid grid;
        grid.m_bHeadExpanded = true;
        grid.AddHeadConfig(conf);
        // Stops the test before the indexing below, which an empty grid would make invalid.
        ASSERT_EQ(grid.GetItems().size(), 1u);
        EXPECT_EQ(grid.GetItems()[0].caption, "Head Configuration");
        EXPECT_TRUE(grid.GetItems()[0].expanded);
        EXPECT_EQ(RowsOf(grid.GetItems()[0]), (Rows{{"Pressure sensor", k.pressure},
                                                    {"Compass", k.compass},
                                                    {"Tilt sensor", k.tilt},
                                                    {"Head frequency", "600 kHz"},
                                                    {"Serial number", "HCM 2001"},
                                                    {"# Beams", "4"}}))
            << k.sensors;
    }
}

// A head stored as 200 kHz reads 190 kHz; the records shown keep their 200.
TEST_F(PropertiesTest, HeadFrequencyOf200ReadsAs190)
{
    ConfigSetup setup = SetupOf(INSTRUMENT_TYPE_CURRENT_METER);
    setup.headFrequencyKHz = 200;
    CFileInfo info;
    info.m_Conf = ConfOf(BuildConfigRecords(setup), INSTRUMENT_TYPE_CURRENT_METER);
    CPropertiesGrid grid;
    // The whole file is shown here, not one category, so the head's is looked up by its caption.
    grid.ShowFileInfo(info);
    EXPECT_EQ(ValueOf(CategoryOf(grid, "Head Configuration"), "Head frequency"), "190 kHz");
    EXPECT_EQ(bytes::U16(info.m_Conf.HeadRecord().data(), headcfg::FREQUENCY), 200);
}
