// The processed header report (".whr"): title, statistics, the user setup, hardware and head
// sections and the data file format section, for documents whose headers are read from
// configuration records built byte by byte.
#include "workspace/PelmiraGUIDoc.h"

#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/RecordBuilder.h"
#include "testsupport/SettingsFixtures.h"
#include "testsupport/core/TimeZone.h"
#include "workspace/tests/RunFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace testsupport;

// 69 dashes and a line end. The same string stands under the section titles of the header report
// and above the file blocks of the data file format section, so one wrong character here fails
// nearly all whole-text comparisons at once.
const std::string kRule = std::string(69, '-') + "\n";

// A report line: the label padded to the width, the value, the line end.
std::string L(const std::string& label, const std::string& value, size_t width = 38)
{
    // The test on the width comes first because both sizes are unsigned: a label longer than the
    // width would otherwise wrap the difference to a huge blank count. Such a label gets no blanks
    // at all. "Analog input #1 calibration (a0, a1)" has 36 characters, so two blanks follow and
    // the value starts at column 38, counted from 0.
    return label + std::string(width > label.size() ? width - label.size() : 0, ' ') + value + "\n";
}
// A continuation line under an empty label.
std::string C(const std::string& value) { return std::string(38, ' ') + value + "\n"; }

// The three configuration records of an instrument kind with every word after the frame
// that the tests do not choose set to zero: user words 4..509, head words 22..219 and the
// head sensor word, and the hardware fields but the serial and the configuration word.
struct Instrument {
    // Frequency and option word go into the setup before the records are built, so the builder
    // places them. The words are cleared afterwards, so what a test does not set reads as zero
    // instead of as a builder default.
    explicit Instrument(Kind kind, uint16_t headKHz = 1000, uint16_t optionWord = 0)
    {
        ConfigSetup setup = SetupForKind(kind);
        setup.headFrequencyKHz = headKHz;
        setup.optionWord = optionWord;
        const ConfigRecords records = BuildConfigRecords(setup);
        hardware = records.hardware;
        head = records.head;
        user = records.user;
        // Clears 506 bytes from offset 4, that is 4 through 509. The four frame bytes in front and
        // the bytes behind 509 stay untouched; Read cuts both off when it frames the record again.
        std::memset(user.data() + 4, 0, 506);
        // The sensor word sits apart from the block cleared next: bytes 6 to 21 of the head
        // record, which lie between the two, keep what the builder put there.
        std::memset(head.data() + 4, 0, 2);
        std::memset(head.data() + 22, 0, 198);
    }
    // The setters write straight into the record image and leave its checksum stale until Read
    // builds the record again. Offsets count from the start of the record, frame included.
    void UserWord(size_t offset, uint16_t v) { bytes::PutU16(user.data(), offset, v); }
    // Takes an int so that signed matrix and calibration values can be passed as they are. The
    // cast wraps modulo 65536: -2048 is stored as 0xF800 and -1 as 0xFFFF.
    void HeadWord(size_t offset, int v) { bytes::PutU16(head.data(), offset, static_cast<uint16_t>(v)); }
    void HardwareWord(size_t offset, uint16_t v) { bytes::PutU16(hardware.data(), offset, v); }
    void Text(Bytes& record, size_t offset, const std::string& text)
    {
        // Copies the characters without a terminator and without a bounds check, so the text must
        // fit its field. In the user record the bytes behind it are zero from the constructor,
        // which ends a shorter text. An empty text changes nothing.
        std::memcpy(record.data() + offset, text.data(), text.size());
    }
    // The deployment clock: minute, second, day, hour, year, month in BCD.
    void DeploymentTime(const SYSTEMTIME& t)
    {
        // Two decimal digits share one byte: minute 30 is stored as 0x30 and second 15 as 0x15. A
        // test that sets no time leaves zeros in this field.
        const auto clock = EncodeBcdClock(t);
        std::memcpy(user.data() + usercfg::DEPLOYMENT_TIME, clock.data(), clock.size());
    }
    // The records framed again with their checksums, read as the start of a data file.
    CFileInfo Read(const std::string& path) const
    {
        // Strips the four frame bytes and the two checksum bytes, so that BuildRecord makes both
        // anew over the words as they are now. A 512-byte image hands over 506 bytes. The image
        // must hold at least six bytes, or the unsigned size - 6 wraps.
        auto frame = [](uint8_t id, const Bytes& image) {
            return BuildRecord(id, std::span<const uint8_t>(image).subspan(4, image.size() - 6));
        };
        // The three records follow each other in one buffer in the order hardware, head, user, as
        // at the start of a data file. The buffer is local, and Read is const and returns its own
        // CFileInfo, so one Instrument can be read more than once.
        Bytes file = frame(REC_HARDWARE_CONFIG, hardware);
        Append(file, frame(REC_HEAD_CONFIG, head));
        Append(file, frame(REC_USER_CONFIG, user));
        CFileInfo info;
        info.ReadHeader(file.data(), file.size());
        // No file is created under this path; it is a label set after the header is parsed. The
        // report title takes its extension from here, while the rest of the title comes from the
        // export base name.
        info.m_Path = path;
        return info;
    }

    // Complete record images with frame and checksum, so the record offsets of usercfg, headcfg
    // and hwcfg apply to them directly. They may be out of step with their checksums between a
    // setter call and Read.
    Bytes hardware, head, user;
};

// Raw configuration words 1..31 with values that show each one's place and sign.
void SetCommonWords(Instrument& in)
{
    // Pairs of byte offset and value. Up to offset 36 the word at 2 + 2n comes out as "System" n:
    // offset 24 is System11, where 0xFFFF prints as -1, and offset 26 is System12, where 0x8000
    // prints as -32768. Offsets 62, 64 and 66 become System28 to System30, and 76 to 82 share the
    // one System31 line, printed unsigned.
    const uint16_t words[][2] = {{4, 10},     {6, 20},     {8, 30},  {10, 40}, {12, 256}, {20, 5},
                                 {22, 6},     {24, 0xFFFF}, {26, 0x8000}, {28, 7}, {30, 2}, {34, 20},
                                 {36, 1234},  {62, 11},    {64, 12}, {66, 13}, {76, 1},   {78, 2},
                                 {80, 65535}, {82, 4}};
    for (const auto& w : words)
        in.UserWord(w[0], w[1]);
}

// Words 436..466 numbered by their place: word 436 + 2k holds 100 + k.
void SetUpperWords(Instrument& in)
{
    // The last round, k = 13, writes 113 to word 462. Word 436 + 2k is printed as "System" 32 + k
    // by the kinds that show it, so 105 at word 446 belongs to System37. Some of these words have
    // a second meaning, so a test that wants its own value there must set it after this call.
    for (int k = 0; k <= 13; ++k)
        in.UserWord(436 + 2 * static_cast<size_t>(k), static_cast<uint16_t>(100 + k));
}

// The lines that SetCommonWords leads to, and so tied to its table value by value. System22 is the
// exception: its 3600 comes from DIAGNOSTICS_INTERVAL, which the caller has to set itself before
// it can use this text.
std::string CommonSystemLines()
{
    return L("System1", "10") + L("System2", "20") + L("System3", "30") + L("System4", "40") + L("System5", "256") +
           L("System9", "5") + L("System10", "6") + L("System11", "-1") + L("System12", "-32768") +
           L("System13", "7") + L("System14", "2") + L("System16", "20") + L("System17", "1234") +
           L("System22", "3600") + L("System28", "11") + L("System29", "12") + L("System30", "13") +
           L("System31", "1 2 65535 4");
}

// The text from the line starting with first up to (without) the line starting with next.
std::string Between(const std::string& text, const std::string& first, const std::string& next)
{
    // Searching with a line end in front ties the label to the start of a line, so the very first
    // line of a text is never found. The arguments are prefixes: "System1" would also match
    // "System10" if that came first.
    const size_t a = text.find("\n" + first);
    // Starts behind the first hit, so next is found only below it. If first was not found, a + 1
    // wraps to 0 and this search may still succeed, which is why both positions are tested.
    const size_t b = text.find("\n" + next, a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return "<missing>";
    // The length b - a includes the line end of the last line taken. In "x\nA 1\nB 2" with "A" and
    // "B", a is 1 and b is 5, and the result is the four characters "A 1\n".
    return text.substr(a + 1, b - a);
}

// The line of a report that starts with the label.
std::string LineOf(const std::string& text, const std::string& label)
{
    // Returns the first matching line with its line end. "Number of beams" stands in both the user
    // setup and the head section of a report, and in a full report the user setup one is found. A
    // missing label yields "<missing>", which a test can also expect on purpose.
    const size_t a = text.find("\n" + label);
    if (a == std::string::npos)
        return "<missing>";
    // If the line has no line end, find returns npos and the count becomes larger than the text;
    // substr then stops at the end, so the rest of the text is returned.
    return text.substr(a + 1, text.find('\n', a + 1) - a);
}

// The expected dates have the C locale form, month/day/two-digit year. The two environment
// settings are declared before the document, so they are in place when it is built and remain
// until after it is destroyed; keep that order.
class ExportReport : public ::testing::Test {
protected:
    ScopedEnv m_all{"LC_ALL", "C"};
    ScopedEnv m_time{"LC_TIME", "C"};
    CPelmiraGUIDoc doc;
};

// ---- A current profiler: the whole header report ----------------------------------------

Instrument ProfilerRecords()
{
    // Each value shows up in exactly one of the expected constants below, kProfilerUserSetup,
    // kProfilerHardware and kProfilerHead, or makes a line disappear from them. Change a word here
    // and its line there together.
    Instrument in(Kind::Profiler);
    // Hardware: firmware 3.40, revision C, 256 x 64 KiB recorder, high velocity range, 12 V
    // output with analog calibration, data out delay 3 s, no power down delay, 100 ms serial
    // delay and 2 resends.
    in.Text(in.hardware, hwcfg::FIRMWARE, "3.40");
    // The revision is printed as a letter counted from 0 = A, so 2 gives "C"; the records that
    // leave this word at zero expect "A".
    in.HardwareWord(hwcfg::HARDWARE_REVISION, 2);
    // 0x0100 is 256 units of 64 KiB, 16384 KiB, printed as "16 MByte".
    in.HardwareWord(hwcfg::RECORDER_SIZE, 0x0100);
    in.HardwareWord(hwcfg::STATUS_WORD, 0x000D);
    // The two words of a pair are read differently: a0 is signed, so 0xFFF6 prints as -10, while
    // a1 is unsigned and 40000 stays 40000 instead of turning negative.
    in.HardwareWord(hwcfg::ANALOG1_A0, 0xFFF6);
    in.HardwareWord(hwcfg::ANALOG1_A1, 40000);
    in.HardwareWord(hwcfg::ANALOG2_A0, 5);
    in.HardwareWord(hwcfg::ANALOG2_A1, 7);
    // The two delays are single bytes, so they are set directly and not with HardwareWord, which
    // would overwrite the neighbour. 3 prints as "3 sec"; 255 stands for no delay and drops the
    // line, while a 0 would print "0 sec".
    in.hardware[hwcfg::SYNC_DATA_OUT_DELAY] = 3;
    in.hardware[hwcfg::SYNC_POWER_DOWN_DELAY] = 255;
    // Two values share this word: the low part 0x064 is the 100 msec delay and the top digit 2 is
    // the number of resends.
    in.HardwareWord(hwcfg::SERIAL_OUTPUT, 0x2064);
    // Head: all sensors and System 1; a matrix of halves and quarters; a magnetometer matrix
    // of +-1; hard iron and pressure calibration words.
    in.HeadWord(headcfg::SENSOR_WORD, 0x000F);
    // Fixed-point numbers in which 4096 is 1.0: -2048 prints as -0.5000, 1024 as 0.2500 and 8192
    // as 2.0000. The nine words fill offsets 30 to 46 row by row.
    const int matrix[9] = {4096, -2048, 0, 1024, 4096, -4096, 0, 0, 8192};
    for (int i = 0; i < 9; ++i)
        in.HeadWord(30 + 2 * static_cast<size_t>(i), matrix[i]);
    // This matrix has another scale than the transformation matrix: 32767 is 1.0. Its words fill
    // offsets 150 to 166, directly before the hard iron words, and the System15 lines print the
    // same range again as raw numbers.
    const int magnetometer[9] = {32767, 0, 0, 0, -32767, 0, 0, 0, 32767};
    for (int i = 0; i < 9; ++i)
        in.HeadWord(150 + 2 * static_cast<size_t>(i), magnetometer[i]);
    in.HeadWord(168, -5);
    in.HeadWord(170, 7);
    in.HeadWord(172, 300);
    // The pressure calibration words are printed unsigned, so 65535 must not come out as -1. Word
    // 22 below holds the same bit pattern and is printed signed, as the first number of System5.
    in.HeadWord(118, 65535);
    in.HeadWord(120, 1);
    in.HeadWord(122, 2);
    in.HeadWord(124, 3);
    in.HeadWord(22, -1);
    in.HeadWord(28, 4);
    // -2 and 65534 are stored as the same bits, 0xFFFE. System17 prints its word signed and
    // System18 prints its word unsigned, so this pair tells the two conversions apart.
    in.HeadWord(190, -2);
    in.HeadWord(192, 65534);
    // User record.
    SetCommonWords(in);
    // Has to run before WAVE_SAMPLES is set below: it also writes 105 to word 446, where the wave
    // samples live, and would overwrite the 1024.
    SetUpperWords(in);
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 3600);
    // 1234 is printed as version "0.12 Beta34". The word must not be 0 here, because a zero
    // version turns the salinity line into "N/A" as well.
    in.UserWord(usercfg::SOFTWARE_VERSION, 1234);
    in.UserWord(usercfg::WAVE_SAMPLES, 1024);
    in.UserWord(usercfg::START_COMMAND, 3);
    // Two bits decide the CRC line: 2 says the state is known and 1 is the state. So 2 gives
    // "OFF", 3 gives "ON", and 1, a state that is not marked as known, gives "Unknown".
    in.UserWord(usercfg::EXTENDED_FLAGS, 2);
    in.Text(in.user, usercfg::DEPLOYMENT_NAME, "SITE1");
    in.Text(in.user, usercfg::COMMENTS, "Pier A\r\nEast");
    in.DeploymentTime(MakeTime(2024, 3, 5, 14, 30, 15));
    return in;
}

// The settings the report prints, chosen so that every conversion shows.
void ProfilerSettings(CConfig& c)
{
    // These values replace what was read from the records, while the records themselves stay as
    // they are. The report mixes both sources: the profile interval comes from here as 600 sec,
    // the wave interval from the record word as 3600 sec.
    c.m_MeasurementInterval = 600;
    c.m_Cells = 20;
    c.m_CellSize = 2.0;      // 2 m x cos 25 = 1.81 m
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 50;
    c.m_PulseLength = 200.0; // 1.81 m on the 0.05 m grid: 1.80 m
    c.m_Blanking = 55.0;     // 0.498 m: 0.50 m
    c.m_ZCellEnabled = 0;
    // Codes rather than quantities follow among the measures below. Wave power level 2 prints
    // "LOW+", wave data kind 1 prints a 2 Hz rate, and analog inputs 1 and 2 print "STANDARD" and
    // "WAVE".
    c.m_CompassUpdateRate = 2;
    c.m_AltProfileFlag = 0;
    c.m_WaveEnabled = 1;
    c.m_WavePowerLevel = 2;
    c.m_IsXb3rp = 0;
    c.m_WaveDataKind = 1;
    c.m_WaveCellSize = 1.5;
    c.m_AnalogInput1 = 1;
    c.m_AnalogInput2 = 2;
    c.m_ModeFlag8 = 0;
    c.m_PowerLevel = 1;
    c.m_HighResolution = 0;
    // Code 1 prints "XYZ"; other tests use 0 for "ENU" and 2 for "BEAM". The flag on the next line
    // makes the sound speed user specified; with 0 the line reads "MEASURED" and the speed is not
    // printed.
    c.m_CoordinateSystem = 1;
    c.m_ModeFlag0 = 1;
    // Cut to whole metres per second, so 1500.7 prints as 1500 and not 1501.
    c.m_SoundSpeed = 1500.7;
    c.m_Salinity = 35.0;
    // Held in centimetres and rounded to a whole one: 2050.4 becomes 2050 and prints as "20.50 m".
    c.m_ReceiveRange = 2050.4;
    c.m_Beams = 3;
    c.m_PingsWord = 30;
    c.m_WrapMode = 1;
}

// Built when the program starts, in the order of definition within this file, so it must stay
// below kRule, which it copies. L, C and CommonSystemLines are functions and need no such care.
// Two tests compare against it: once as part of a complete report and once as a substring.
const std::string kProfilerUserSetup =
    "\nUser setup\n" + kRule + L("Profile interval", "600 sec") + L("Number of cells", "20") +
    L("Cell size", "181 cm") + L("Average interval", "60 sec") + L("Measurement load", "50 %") +
    L("Transmit pulse length", "1.80 m") + L("Blanking distance", "0.50 m") + L("Compass update rate", "2 sec") +
    L("Distance measurements", "DISABLED") + L("Wave measurements", "ENABLED") + L("Wave - Powerlevel", "LOW+") +
    L("Wave - Interval", "3600 sec") + L("Wave - Number of samples", "1024") + L("Wave - Sampling rate", "2 Hz") +
    L("Wave - Cell size", "1.50 m") + L("Analog input 1", "STANDARD") + L("Analog input 2", "WAVE") +
    L("Power output", "DISABLED") + L("Powerlevel", "HIGH-") + L("Coordinate system", "XYZ") +
    L("Sound speed (user specified)", "1500 m/s") + L("Salinity", "35.0 ppt") +
    L("Distance between pings", "20.50 m") + L("Number of beams", "3") + L("Number of pings per burst", "30") +
    L("Software version", "0.12 Beta34") + L("Deployment name", "SITE1") + L("Wrap mode", "ON") +
    L("Deployment time", "03/05/24 14:30:15") + L("Comments", "Pier A") + C("East") + CommonSystemLines() +
    // Words 436..454 without the wave samples at 446, then 456..462.
    L("System32", "100") + L("System33", "101") + L("System34", "102") + L("System35", "103") +
    L("System36", "104") + L("System38", "106") + L("System39", "107") + L("System40", "108") +
    L("System41", "109") + L("System42", "110") + L("System43", "111") + L("System44", "112") +
    L("System45", "113") + L("Start command", "Recorder deployment") + L("CRC download", "OFF");

// Depends on the hardware words in ProfilerRecords alone. There is no power down delay line, since
// that byte is 255.
const std::string kProfilerHardware =
    "\nHardware configuration\n" + kRule + L("Serial number", "QTM 1003") + L("Hardware revision", "C") +
    L("Recorder size", "16 MByte") + L("Firmware version", "3.40") + L("Velocity range", "HIGH") +
    L("Power output", "12V") + L("Analog input #1 calibration (a0, a1)", "-10, 40000") +
    L("Analog input #2 calibration (a0, a1)", "5, 7") + L("Sync signal data out delay", "3 sec") +
    L("Serial output delay", "100 msec") + L("Number of resends", "2");

// The raw "System" lines print many of the words a second time, without scaling: the magnetometer
// entry 1.0000 returns in System15 as 32767. A changed head word may therefore need two edits
// here.
const std::string kProfilerHead =
    "\nHead configuration\n" + kRule + L("Pressure sensor", "YES") + L("Compass", "YES") + L("Tilt sensor", "YES") +
    L("System 1", "1") + L("Head frequency", "1000 kHz") + L("Serial number", "HPR 2003") +
    L("Transformation matrix", "1.0000 -0.5000 0.0000") + C("0.2500 1.0000 -1.0000") + C("0.0000 0.0000 2.0000") +
    L("Magnetometer calibration matrix", "1.0000 0.0000 0.0000") + C("0.0000 -1.0000 0.0000") +
    C("0.0000 0.0000 1.0000") + L("Compass hard iron calibration", "-5 7 300") +
    L("Pressure sensor calibration", "65535 1 2 3") + L("Number of beams", "3") + L("System5", "-1 0 0 4") +
    // Offsets 48..62: the last matrix word (8192 at 46) is not among them.
    L("System7", "0 0 0 0") + C("0 0 0 0") + L("System8", "0 0 0") + C("0 0 0") + C("0 0 0") +
    L("System9", "0 0 0") + C("0 0 0") + C("0 0 0") + L("System10", "0 0 0 0") + L("System11", "0 0 0 0") +
    L("System13", "0 0 0 0") + L("System14", "0 0 0 0") + C("0 0 0 0") +
    // Offsets 150..180 signed: the magnetometer words, then the hard iron words.
    L("System15", "32767 0 0 0") + C("-32767 0 0 0") + C("32767 -5 7 300") + C("0 0 0 0") +
    L("System16", "0 0 0 0") + L("System17", "-2") + L("System18", "65534") + L("System19", "0") +
    L("System20", "0");

// Compares the complete text, so the order of the sections, the blank line before each title and
// the line end after the head section are all fixed here, along with the values.
TEST_F(ExportReport, CurrentProfilerReportIsTitleStatisticsAndTheThreeSections)
{
    // The records are read first and the settings replaced afterwards; the other way round, the
    // assignment would overwrite them.
    doc.m_rawFileInfo = ProfilerRecords().Read("/data/site.skq");
    ASSERT_EQ(doc.m_rawFileInfo.m_Config.m_Kind, INSTRUMENT_TYPE_PROFILER);
    ProfilerSettings(doc.m_rawFileInfo.m_Config);
    doc.m_bRawFile = true;
    // The counts are printed because a data bit, EXPORT_VELOCITY, accompanies EXPORT_HEADER. With
    // the header bit alone both would read "N/A".
    doc.m_nMeasurements = 144;
    doc.m_nChecksumErrors = 2;
    // Set together with no last time, which shows that the two ends are chosen independently: the
    // first time is the accepted one with its 250 ms, the last is the stop of the window.
    doc.m_firstAcceptedTime = CSystemTime(MakeTime(2024, 3, 5, 14, 40, 0, 250));
    // Nothing accepted last: the window stop of the current stream stands in.
    doc.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(MakeTime(2024, 3, 6, 8, 0, 0));

    // The title joins the base name "/out/site" with the extension of the path given to Read,
    // ".skq". The folder "/data" of that path does not appear.
    const std::string expected = "[/out/site.skq]\n" + kRule + L("Number of measurements", "144") +
                                 L("Number of checksum errors", "2") +
                                 L("Time of first measurement", "03/05/24 14:40:00.250") +
                                 L("Time of last measurement", "03/06/24 08:00:00.000") + kProfilerUserSetup +
                                 kProfilerHardware + kProfilerHead + "\n";
    EXPECT_EQ(doc.FormatHeaderReport("/out/site", EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_HEADER_REPORT), expected);
}

TEST_F(ExportReport, WithoutItsRawFileTheProcessedFilesConfigurationAndExtensionArePrinted)
{
    // The raw header object holds another instrument; the processed file's is printed.
    doc.m_rawFileInfo = Instrument(Kind::CurrentMeter).Read("/data/other.skq");
    // The processed file gets its own extension, ".skb", and the profiler's records, while the raw
    // object gets a current meter. Text from the wrong object would show in the title and in all
    // three sections.
    doc.m_processedFileInfo = ProfilerRecords().Read("/data/site.skb");
    ProfilerSettings(doc.m_processedFileInfo.m_Config);
    doc.m_bRawFile = false;
    doc.m_firstAcceptedTime = CSystemTime(MakeTime(2024, 3, 5, 14, 40, 0));
    doc.m_lastAcceptedTime = CSystemTime(MakeTime(2024, 3, 5, 15, 0, 0));

    const std::string text = doc.FormatHeaderReport("/out/site", EXPORT_HEADER);
    EXPECT_EQ(text.substr(0, text.find('\n')), "[/out/site.skb]");
    // The three sections are searched for as one joined string, so nothing may stand between them.
    EXPECT_NE(text.find(kProfilerUserSetup + kProfilerHardware + kProfilerHead), std::string::npos);
    // Formatting has an effect on the document: without a raw file, the raw header object
    // afterwards holds the processed file's configuration. The serial number and the 20 cells are
    // the profiler's, no longer the current meter's that were read in at the start.
    EXPECT_EQ(doc.m_rawFileInfo.m_Conf.GetSerialNumber(), "QTM 1003");
    EXPECT_EQ(doc.m_rawFileInfo.m_Config.m_Cells, 20);
}

// ---- Statistics -------------------------------------------------------------------------

TEST_F(ExportReport, StatisticsByTheBitsAndTheCounts)
{
    struct Case {
        uint32_t bits;
        int waveBursts;
        std::string expected;
    };
    // The rows separate the bits from the counts. The first has three wave bursts but only the
    // header bit, so neither the counts nor the burst lines appear. The last has the wave
    // parameter bit and three bursts, and gets both burst lines.
    const Case cases[] = {
        // The header bit alone: no counts.
        {EXPORT_HEADER, 3, L("Number of measurements", "N/A") + L("Number of checksum errors", "N/A")},
        {EXPORT_HEADER | EXPORT_VELOCITY, 0, L("Number of measurements", "7") + L("Number of checksum errors", "1")},
        {EXPORT_HEADER_REPORT, 0, L("Number of measurements", "7") + L("Number of checksum errors", "1")},
        {EXPORT_HEADER | EXPORT_WAVE_PARAMETERS, 3,
         L("Number of measurements", "7") + L("Number of checksum errors", "1") + L("Number of wave bursts", "3") +
             L("Number of bad bursts", "2")},
    };
    for (const Case& c : cases) {
        // A new document for each row, so no accepted time or window is left over and both time
        // lines are "N/A" throughout. The fixture's document is not used.
        CPelmiraGUIDoc d;
        d.m_nMeasurements = 7;
        d.m_nChecksumErrors = 1;
        d.m_nWaveBursts = c.waveBursts;
        d.m_nBadBursts = 2;
        EXPECT_EQ(d.FormatStatistics(c.bits),
                  c.expected + L("Time of first measurement", "N/A") + L("Time of last measurement", "N/A"))
            << c.bits;
    }
}

// Three sources are tried in turn for each end: the accepted times, the window of the current
// stream, then the window of the second stream, held in m_WaveInfo. With none of them set the line
// says "N/A".
TEST_F(ExportReport, StatisticsTimesFallBackOnTheCurrentStreamThenTheSecondStream)
{
    const CSystemTime t1(MakeTime(2024, 1, 2, 3, 4, 5, 6)), t2(MakeTime(2024, 1, 9, 0, 0, 0));
    const CSystemTime w1(MakeTime(2023, 12, 31, 23, 59, 59)), w2(MakeTime(2024, 2, 1, 12, 0, 0));
    struct Case {
        bool accepted, currentWindow, secondWindow;
        std::string first, last;
    };
    // In the first row all three sources are set and the accepted times win. In the third only the
    // second stream has a window, so its strings can come from nowhere else. The current window
    // uses times of its own, w1 and w2, that no other source shares.
    const Case cases[] = {
        {true, true, true, "01/02/24 03:04:05.006", "01/09/24 00:00:00.000"},
        {false, true, true, "12/31/23 23:59:59.000", "02/01/24 12:00:00.000"},
        {false, false, true, "01/02/24 03:04:05.006", "01/09/24 00:00:00.000"},
        {false, false, false, "N/A", "N/A"},
    };
    for (const Case& c : cases) {
        CPelmiraGUIDoc d;
        if (c.accepted) {
            d.m_firstAcceptedTime = t1;
            d.m_lastAcceptedTime = t2;
        }
        if (c.currentWindow) {
            d.m_rawFileInfo.m_CurrentInfo.m_WindowStart = w1;
            d.m_rawFileInfo.m_CurrentInfo.m_WindowStop = w2;
        }
        if (c.secondWindow) {
            d.m_rawFileInfo.m_WaveInfo.m_WindowStart = t1;
            d.m_rawFileInfo.m_WaveInfo.m_WindowStop = t2;
        }
        const std::string text = d.FormatStatistics(EXPORT_HEADER);
        EXPECT_EQ(LineOf(text, "Time of first"), L("Time of first measurement", c.first));
        EXPECT_EQ(LineOf(text, "Time of last"), L("Time of last measurement", c.last));
    }
}

// ---- User setup lines --------------------------------------------------------------------

TEST_F(ExportReport, SoftwareVersionWordsAndTheSalinityTheyGate)
{
    struct Case {
        uint16_t word;
        const char* version;
        const char* salinity;
    };
    // The word splits into decimal digits: word / 10000, then the next two digits, then the last
    // two as the Beta number. 65535 gives 6, 55 and 35; 12300 ends in 00 and so gets no Beta part.
    // 0 means no version, which also hides the salinity although the settings still say 35.0.
    const Case cases[] = {
        {1234, "0.12 Beta34", "35.0 ppt"},
        {12300, "1.23", "35.0 ppt"},
        {10000, "1.00", "35.0 ppt"},
        {99, "0.00 Beta99", "35.0 ppt"},
        {65535, "6.55 Beta35", "35.0 ppt"},
        {0, "N/A", "N/A"},
    };
    for (const Case& c : cases) {
        Instrument in(Kind::Profiler);
        in.UserWord(usercfg::SOFTWARE_VERSION, c.word);
        const CFileInfo info = in.Read("/d/a.skq");
        // The version goes through the record and the salinity through the settings, so both
        // objects are passed on. Only the word differs between rows, and it alone must switch the
        // salinity line.
        CConfig settings = info.m_Config;
        ProfilerSettings(settings);
        const std::string text = doc.FormatUserSetup(settings, info.m_Conf);
        EXPECT_EQ(LineOf(text, "Software version"), L("Software version", c.version)) << c.word;
        EXPECT_EQ(LineOf(text, "Salinity"), L("Salinity", c.salinity)) << c.word;
    }
}

TEST_F(ExportReport, CommentsAreCutAtEveryCarriageReturnLineFeed)
{
    struct Case {
        std::string comments, lines;
    };
    // The first piece that is not empty takes the "Comments" label and the later ones stand under
    // it. That is why "\r\nb" prints b beside the label and not on a continuation line. Without
    // any piece, the label is printed with an empty value.
    const Case cases[] = {
        {"", L("Comments", "")},
        {"One line", L("Comments", "One line")},
        {"Pier A\r\nEast side", L("Comments", "Pier A") + C("East side")},
        {"a\r\nb\r\nc", L("Comments", "a") + C("b") + C("c")},
        // Empty pieces give no line; a line end alone at the end adds nothing.
        {"a\r\n", L("Comments", "a")},
        {"a\r\n\r\nb", L("Comments", "a") + C("b")},
        {"\r\nb", L("Comments", "b")},
        // A lone line feed is no cut.
        {"a\nb", L("Comments", "a\nb")},
    };
    for (const Case& c : cases) {
        Instrument in(Kind::Profiler);
        in.Text(in.user, usercfg::COMMENTS, c.comments);
        // A fixed time, so that the deployment line has a known length: 38 + 17 + 1 = 56
        // characters. The check below cuts exactly these off and is left with the comment lines up
        // to System1.
        in.DeploymentTime(MakeTime(2024, 3, 5, 14, 30, 15));
        const CFileInfo info = in.Read("/d/a.skq");
        CConfig settings = info.m_Config;
        ProfilerSettings(settings);
        EXPECT_EQ(Between(doc.FormatUserSetup(settings, info.m_Conf), "Deployment time", "System1").substr(
                      L("Deployment time", "03/05/24 14:30:15").size()),
                  c.lines)
            << c.comments;
    }
}

TEST_F(ExportReport, WaveProfilerWithOnboardProcessingAndTheSurfaceTrackOption)
{
    // The option word goes into the records, and the surface track lines depend on it there: the
    // second half of this test passes nearly the same settings with records that lack the option.
    Instrument in(Kind::WaveProfiler, 600, OPTION_CODE_AST);
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 1800);
    in.UserWord(usercfg::WAVE_SAMPLES, 2048);
    const CFileInfo info = in.Read("/d/w.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_WAVE_PROFILER);
    CConfig c = info.m_Config;
    ProfilerSettings(c);
    // The rate depends on the head frequency only while the wave data kind is 0. Kind 1 prints 2
    // Hz in the profiler report and kind 2 prints 0.75 Hz further down, whatever the head.
    c.m_HeadFrequency = 600000.0;
    c.m_WaveDataKind = 0; // the rate by the head: 1 Hz at 600 kHz
    c.m_WaveCellMode = 0;
    c.m_WaveCellSize = 2.0;
    c.m_AstWindowStart = 5.5;
    c.m_AstWindowSize = 3.25;
    c.m_AstEnabled = 1;
    c.m_AstQualityThreshold = 120;
    c.m_SuvMode = 0;
    c.m_IceMode = 1;
    c.m_WaveMountingHeight = 0.75;
    c.m_WaveWord414 = 0.25;
    // Clears the flags first, so that the four set below are the ones that are on, and a detail
    // line whose flag stays 0, such as the energy density spectra, must read "DISABLED". The loop
    // variable is a reference; a copy would leave the array as it was.
    for (int32_t& flag : c.m_WaveStoreFlags)
        flag = 0;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] = 1;

    const std::string expected =
        L("Compass update rate", "2 sec") + L("Wave measurements", "ENABLED") + L("Wave - Powerlevel", "LOW+") +
        L("Wave - Interval", "1800 sec") + L("Wave - Number of samples", "2048") +
        L("Wave - Sampling rate", "1 Hz") + L("Wave - Cell size", "2.00 m") +
        L("Wave - AST window start", "5.50 m") + L("Wave - AST window size", "3.25 m") +
        L("Wave - AST find first peak", "ENABLED") + L("Wave - AST threshold", "120") +
        L("Wave - SUV data collection", "DISABLED") + L("Wave - Ice data collection", "ENABLED") +
        L("Onboard wave processing", "ENABLED") + L("Distance from bottom", "0.75 m") +
        L("Band separation frequency", "0.25 Hz") + L("Wave parameters", "ENABLED") +
        L("Wave band parameters", "ENABLED") + L("Energy density spectra", "DISABLED") +
        L("Fourier coefficients", "ENABLED") + L("Serial output", "ENABLED") + L("Output format", "BINARY");
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(text, "Compass update rate", "Analog input 1"), expected);
    // The first and last hits are the same position, so the line is printed exactly once.
    EXPECT_EQ(text.find("Onboard wave processing"), text.rfind("Onboard wave processing"));

    // Without the option and with processing off: the cell position, and no detail lines.
    Instrument plain(Kind::WaveProfiler, 600);
    // The settings still have the surface track values and its switch on from above. Only the
    // records differ in the option, and that is enough to drop the lines on surface tracking, SUV
    // and ice and to print the cell position instead.
    const CFileInfo plainInfo = plain.Read("/d/w.skq");
    // Centimetres again: 1234 prints as "12.34 m". With the processing flag off on the next line,
    // the report shows one "DISABLED" line and none of the band, spectra or output lines.
    c.m_WaveCellPosition = 1234.0;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 0;
    c.m_WaveDataKind = 2;
    EXPECT_EQ(Between(doc.FormatUserSetup(c, plainInfo.m_Conf), "Wave - Sampling rate", "Analog input 1"),
              L("Wave - Sampling rate", "0.75 Hz") + L("Wave - Cell size", "2.00 m") +
                  L("Wave - Cell position", "12.34 m") + L("Onboard wave processing", "DISABLED"));
}

TEST_F(ExportReport, CurrentMeterUserSetupWithTheModemAndTheExternalInputs)
{
    Instrument in(Kind::CurrentMeter);
    in.Text(in.hardware, hwcfg::FIRMWARE, "3.40");
    in.HardwareWord(hwcfg::CONFIG_WORD, 0x000F); // with the firmware feature bit
    // Writes 256 to word 12, which is also T5, and therefore has to run before the 128 is set
    // there two lines below.
    SetCommonWords(in);
    SetUpperWords(in);
    in.UserWord(usercfg::T5, 128); // 4 Hz sampling
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 3600);
    in.UserWord(usercfg::SOFTWARE_VERSION, 12300);
    in.UserWord(usercfg::MODE_TEST, 0x0A00); // modem on, high power, ASCII
    in.UserWord(usercfg::MODEM_DEVICE_ID, 17);
    // 42 is not in the table of start commands, so the number itself is printed.
    in.UserWord(usercfg::START_COMMAND, 42);
    in.UserWord(usercfg::EXTENDED_FLAGS, 1); // the state bit without the known bit
    in.DeploymentTime(MakeTime(2025, 11, 30, 23, 59, 58));
    const CFileInfo info = in.Read("/d/m.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_CURRENT_METER);
    CConfig c = info.m_Config;
    c.m_MeasurementInterval = 300;
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 40;
    // The transmit pulse is printed without the slant factor of the profilers: 74.5 cm is rounded
    // to 75 and gives "0.75 m". The blanking distance is likewise plain, 35 cm as "0.35 m".
    c.m_PulseLength = 74.5; // rounds to 75 cm
    c.m_Blanking = 35.0;
    c.m_CompassUpdateRate = 1;
    c.m_DiagnosticsEnabled = 1;
    // The same three settings get other labels by kind. Here they are the number of samples, the
    // cell number and the number of pings; the two beam meter and the large profiler print the
    // first two as an average interval and a number of beams.
    c.m_DiagnosticsSamples = 20;
    c.m_DiagnosticsBeams = 1;
    c.m_DiagnosticsPings = 21;
    c.m_AnalogInput1 = 0;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag9 = 1;
    c.m_SerialOutputFlag = 1;
    c.m_ModeFlag8 = 1;
    c.m_PowerLevel = 3;
    c.m_HighResolution = 0;
    c.m_CoordinateSystem = 2;
    c.m_ModeFlag0 = 0;
    c.m_Salinity = 34.56;
    // Rounded up to a whole centimetre: 99.5 becomes 100, printed as "1.00 m".
    c.m_ReceiveRange = 99.5;
    c.m_Beams = 3;
    c.m_PingsWord = 120;
    c.m_WrapMode = 0;
    c.m_ZCellEnabled = 0;

    // The System5 line follows T5, so the 256 of the common lines is exchanged for 128. The
    // position is looked up in a second, identical string, and both numbers have three digits,
    // which keeps the line intact. Of the upper words this kind prints only System42 to System45.
    const std::string expected =
        "\nUser setup\n" + kRule + L("Measurement interval", "300 sec") + L("Sampling rate", "4 Hz") +
        L("Average interval", "60 sec") + L("Measurement load", "40 %") + L("Transmit pulse length", "0.75 m") +
        L("Blanking distance", "0.35 m") + L("Compass update rate", "1 sec") +
        L("Diagnostics measurements", "ENABLED") + L("Diagnostics - Interval", "3600 sec") +
        L("Diagnostics - Number of samples", "20") + L("Diagnostics - Cell number", "1") +
        L("Diagnostics - Number of pings", "21") + L("Analog input 1", "NONE") +
        L("External input 2", "SERIAL CT") + L("External input 3", "HYDROLAB MS5") + L("Power output", "ENABLED") +
        L("Powerlevel", "LOW") + L("Coordinate system", "BEAM") + L("Sound speed", "MEASURED") +
        L("Salinity", "34.6 ppt") + L("Distance between pings", "1.00 m") + L("Number of beams", "3") +
        L("Number of pings per burst", "120") + L("Software version", "1.23") + L("Deployment name", "") +
        L("Wrap mode", "OFF") + L("Inductive modem (IMM)", "ENABLED") + L("IMM Device ID", "17") +
        L("IMM Transmit power level", "HIGH") + L("IMM Data format", "ASCII") +
        L("Deployment time", "11/30/25 23:59:58") + L("Comments", "") +
        CommonSystemLines().replace(CommonSystemLines().find("256"), 3, "128") + L("System42", "110") +
        L("System43", "111") + L("System44", "112") + L("System45", "113") + L("Start command", "42") +
        L("CRC download", "Unknown");
    EXPECT_EQ(doc.FormatUserSetup(c, info.m_Conf), expected);
}

TEST_F(ExportReport, ExternalInputTwoAndStartCommandTables)
{
    const CFileInfo info = Instrument(Kind::CurrentMeter).Read("/d/m.skq");
    struct Input {
        int input2, flag9;
        const char* text;
    };
    // The flag matters for code 1 alone, where it turns "STANDARD" into "SERIAL CT". With code 2
    // or 0 it changes nothing, and code 3, which has no text, is printed as "NONE".
    for (const Input& c : {Input{1, 0, "STANDARD"}, Input{1, 1, "SERIAL CT"}, Input{2, 1, "WAVE"},
                           Input{0, 1, "NONE"}, Input{3, 0, "NONE"}}) {
        CConfig s = info.m_Config;
        s.m_AnalogInput2 = c.input2;
        s.m_ModeFlag9 = c.flag9;
        EXPECT_EQ(LineOf(doc.FormatUserSetup(s, info.m_Conf), "External input 2"), L("External input 2", c.text));
    }
    // The position in the list is the command number, so the order matters: entry 3, "Recorder
    // deployment", is what the profiler report expects for command 3.
    const char* const names[] = {"Sensors only", "Serial output only", "Serial output with recorder",
                                 "Recorder deployment", "Append", "Test", "Probe check", "Range check",
                                 "Stage check", "SDI-12", "Single wave burst"};
    for (uint16_t command = 0; command <= 21; ++command) {
        Instrument in(Kind::CurrentMeter);
        in.UserWord(usercfg::START_COMMAND, command);
        const CFileInfo i = in.Read("/d/m.skq");
        // The list has 11 entries and is indexed only up to 10. 20 has a name apart from the list,
        // while 11 to 19 and 21 print as plain numbers, which covers both sides of the gap.
        const std::string expected = command <= 10   ? names[command]
                                     : command == 20 ? "None"
                                                     : std::to_string(command);
        EXPECT_EQ(LineOf(doc.FormatUserSetup(i.m_Config, i.m_Conf), "Start command"), L("Start command", expected));
    }
}

// ---- A lab velocimeter and a point velocimeter --------------------------------------------

TEST_F(ExportReport, LabVelocimeterSectionsLeaveOutWhatTheProbeLacks)
{
    // Several words are set only to prove that they are left out: the recorder size in the
    // hardware section, and the pressure, compass and tilt lines in the head section.
    Instrument in(Kind::LabVelocimeter, 10000);
    in.Text(in.hardware, hwcfg::FIRMWARE, "1.20");
    in.HardwareWord(hwcfg::INTERNAL_CODE_VERSION, 77);
    in.HardwareWord(hwcfg::RECORDER_SIZE, 0x0100);
    in.HeadWord(headcfg::SENSOR_WORD, 0x0007); // sensors, which the probe's report leaves out
    // A 4 x 4 matrix by rows at offsets 30 to 60: entries 0, 5, 10 and 15 are the diagonal. The
    // last one, -1024, is -0.2500. Entries 10 and 15 sit at offsets 50 and 60 and therefore show
    // up again in the raw System7 lines.
    for (int i = 0; i < 16; ++i)
        in.HeadWord(30 + 2 * static_cast<size_t>(i), i == 0 || i == 5 || i == 10 ? 4096 : i == 15 ? -1024 : 0);
    in.HeadWord(150, 99); // magnetometer words: only in System15
    SetCommonWords(in);
    SetUpperWords(in);
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 3600);
    // One bit of the mode word selects the fine scaling, "0.1 mm"; the point velocimeter below,
    // where the bit is clear, expects "1 mm".
    in.UserWord(usercfg::MODE_WORD, 1u << usercfg::MODE_FINE_VELOCITY);
    in.UserWord(usercfg::START_COMMAND, 20);
    in.UserWord(usercfg::EXTENDED_FLAGS, 3);
    // Words 494 to 508 with 200 to 207, printed as System46 to System53.
    for (int k = 0; k < 8; ++k)
        in.UserWord(494 + 2 * static_cast<size_t>(k), static_cast<uint16_t>(200 + k));
    const CFileInfo info = in.Read("/d/lab.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_LAB_VELOCIMETER);
    CConfig c = info.m_Config;
    // The setting acts as a divisor, so a larger value means a lower rate, and the result is
    // rounded to whole hertz: 16666.7 prints as "16667 Hz".
    c.m_AverageInterval = 3; // 16,666.7 Hz
    c.m_VelocityRangeCode = 1;
    c.m_LabDistanceFlag = 1;
    // Held in centimetres and printed in millimetres with one decimal: 0.125 cm is 1.25 mm, which
    // goes up to 1.3 mm.
    c.m_PulseLength = 0.125;          // 12.5 tenths of a mm: 1.3 mm
    c.m_SamplingVolumePosition = 5.0; // 50.0 mm
    c.m_AnalogInputBits[0] = 0;
    c.m_AnalogInputBits[1] = 0;
    c.m_AnalogInputBits[2] = 1;
    for (int32_t& flag : c.m_LabFlags)
        flag = 0;
    c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = 1;
    c.m_LabFlags[CConfig::kLabFlagWord22Bit0] = 1;
    c.m_AnalogOutputEnabled = 1;
    c.m_AnalogOutputRangeCode = 2;
    // The power codes are read by kind: 2 is "HIGH-" for this instrument, while the profiler
    // prints "HIGH-" for 1.
    c.m_PowerLevel = 2;
    c.m_CoordinateSystem = 0;
    c.m_ModeFlag0 = 0;
    c.m_Beams = 3;
    c.m_ZCellEnabled = 0;
    c.m_HighResolution = 0;

    // No deployment name, wrap mode, deployment time or comments are printed for this kind. The
    // salinity is "N/A" because the software version word was left at zero.
    const std::string userSetup =
        "\nUser setup\n" + kRule + L("Sampling rate", "16667 Hz") + L("Nominal velocity range", "2.50 m/s") +
        L("Probe type", "FIELD") + L("Transmit length", "1.3 mm") + L("Sampling volume", "50.0 mm") +
        L("Output sync", "LUMBRANO") + L("Output sync", "MASTER") + L("Input sync", "SAMPLE ON SYNC") +
        L("Analog output", "ENABLED") + L("Analog output range", "1.0 m/s") + L("Velocity scaling", "0.1 mm") +
        L("Powerlevel", "HIGH-") + L("Coordinate system", "ENU") + L("Sound speed", "MEASURED") +
        L("Salinity", "N/A") + L("Number of beams", "3") + L("Software version", "N/A") + CommonSystemLines() +
        L("System32", "100") + L("System33", "101") + L("System34", "102") + L("System35", "103") +
        L("System36", "104") + L("System37", "105") + L("System38", "106") + L("System39", "107") +
        L("System40", "108") + L("System41", "109") + L("System42", "110") + L("System43", "111") +
        L("System44", "112") + L("System45", "113") + L("System46", "200") + L("System47", "201") +
        L("System48", "202") + L("System49", "203") + L("System50", "204") + L("System51", "205") +
        L("System52", "206") + L("System53", "207") + L("System39", "0 0 0 0") + L("Start command", "None") +
        L("CRC download", "ON");
    EXPECT_EQ(doc.FormatUserSetup(c, info.m_Conf), userSetup);

    EXPECT_EQ(doc.FormatHardwareConfiguration(c, info.m_Conf),
              "\nHardware configuration\n" + kRule + L("Serial number", "LBR 1007") +
                  L("Internal code version", "77") + L("Hardware revision", "A") + L("Firmware version", "1.20"));

    // The "System 1" line is 0 because the sensor word is 0x0007; the profiler's 0x000F, with bit
    // 3 set as well, prints 1. The magnetometer word 99 has no matrix lines here and appears only
    // as the first number of System15.
    EXPECT_EQ(doc.FormatHeadConfiguration(c, info.m_Conf),
              "\nHead configuration\n" + kRule + L("System 1", "0") + L("Head frequency", "10000 kHz") +
                  L("Serial number", "HLB 2007") +
                  L("Transformation matrix", "1.0000 0.0000 0.0000 0.0000") + C("0.0000 1.0000 0.0000 0.0000") +
                  C("0.0000 0.0000 1.0000 0.0000") + C("0.0000 0.0000 0.0000 -0.2500") + L("Number of beams", "3") +
                  // The 4 x 4 matrix reaches into System7 (offsets 48..62).
                  L("System5", "0 0 0 0") + L("System7", "0 4096 0 0") + C("0 0 -1024 0") +
                  L("System8", "0 0 0") + C("0 0 0") + C("0 0 0") + L("System9", "0 0 0") + C("0 0 0") + C("0 0 0") +
                  L("System10", "0 0 0 0") + L("System11", "0 0 0 0") + L("System13", "0 0 0 0") +
                  L("System14", "0 0 0 0") + C("0 0 0 0") + L("System15", "99 0 0 0") + C("0 0 0 0") +
                  C("0 0 0 0") + C("0 0 0 0") + L("System16", "0 0 0 0") + L("System17", "0") +
                  L("System18", "0") + L("System19", "0") + L("System20", "0"));
}

TEST_F(ExportReport, PointVelocimeterLoadLineIsOneWider)
{
    Instrument in(Kind::Velocimeter);
    // No samples per burst means continuous sampling, so the interval reads "CONTINUOUS" and the
    // sample count "N/A".
    in.UserWord(usercfg::BURST_SAMPLES, 0);
    const CFileInfo info = in.Read("/d/v.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_VELOCIMETER);
    CConfig c = info.m_Config;
    c.m_AverageInterval = 0; // no rate rather than a division by zero
    c.m_VelocityRangeCode = 2;
    // Centimetres printed as millimetres: 15.7 gives "157.0 mm", and the pulse length 0.9 below
    // gives "9.0 mm".
    c.m_SamplingVolumePosition = 15.7;
    c.m_MeasurementLoad = 75;
    c.m_PulseLength = 0.9;
    c.m_CellLength = 1.5; // rounds to 2 cm
    c.m_AnalogInputBits[0] = 1;
    c.m_AnalogInputBits[1] = 1;
    c.m_AnalogInputBits[2] = 0;
    c.m_AnalogOutputEnabled = 0;
    // The codes have other texts for this kind: 1 is "SLOW" and 2 is "FAST", where a profiler
    // prints "STANDARD" and "WAVE".
    c.m_AnalogInput1 = 2;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag8 = 1;
    // The load line is written out by hand because L pads to 38: the label has 16 characters, and
    // 23 blanks bring the value to column 39.
    const std::string expected = L("Sampling rate", "0 Hz") + L("Nominal velocity range", "2.00 m/s") +
                                 L("Burst interval", "CONTINUOUS") + L("Samples per burst", "N/A") +
                                 L("Sampling volume", "157.0 mm") + "Measurement load" + std::string(23, ' ') +
                                 "75 %\n" + L("Transmit length", "9.0 mm") + L("Receive length", "0.02 m") +
                                 L("Output sync", "OTHER SENSOR") + L("Input sync", "START ON SYNC") +
                                 L("Analog output", "DISABLED") + L("Analog input 1", "FAST") +
                                 L("Analog input 2", "SLOW") + L("Power output", "ENABLED") +
                                 L("Output format", "DORVEX") + L("Velocity scaling", "1 mm");
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(text, "Sampling rate", "Powerlevel"), expected);
    // 39 characters up to the value, 4 for "75 %" and 1 for the line end, 44 in all.
    EXPECT_EQ(LineOf(text, "Measurement load").size(), 39u + 4u + 1u);
}

TEST_F(ExportReport, HighResolutionProfilerBlockPowerLinesAndItsConfigurationWords)
{
    Instrument in(Kind::Profiler, 2000, OPTION_CODE_HR);
    SetCommonWords(in);
    SetUpperWords(in);
    // In the high resolution form System32 to System39 come from words 468 to 482, here 300 to
    // 307, and not from 436 onwards. The 113 in the System40 line is the value SetUpperWords left
    // in word 462.
    for (int k = 0; k < 8; ++k)
        in.UserWord(468 + 2 * static_cast<size_t>(k), static_cast<uint16_t>(300 + k));
    in.UserWord(usercfg::T2_LAG2, 7);
    in.UserWord(usercfg::T3_LAG2, 8);
    const CFileInfo info = in.Read("/d/hr.skq");
    CConfig c = info.m_Config;
    c.m_Kind = INSTRUMENT_TYPE_PROFILER;
    c.m_HighResolution = 1;
    c.m_HeadFrequency = 2000000.0;
    c.m_MeasurementInterval = 1;
    // Cell size and distances along the beam are turned to the vertical with the cosine of 25
    // degrees, about 0.906. 0.2 m becomes 0.181 m, printed in millimetres because the cells are
    // this small.
    c.m_CellSize = 0.2;        // 0.181 m vertical
    c.m_HrLagMode = 2;
    c.m_HrMaxVelocity = 0.5;
    c.m_HrSecondLag = 1;
    c.m_HrLag = 0.1;           // 0.09 m vertical
    c.m_Lag2 = 40;             // 40 x 0.00675 m = 0.27 m, 0.24 m vertical
    c.m_ProfileExtent = 3.456;
    c.m_HorizontalVelocityRange = 1.234;
    c.m_BeamVelocityRange = 0.5;
    c.m_Cells = 30;
    c.m_AverageInterval = 1;
    c.m_Blanking = 10.0;       // 0.0906 m vertical
    // The load line of this form takes m_DisplayLoad, not m_MeasurementLoad as in the other
    // reports.
    c.m_DisplayLoad = 100;
    c.m_BurstMode = 1;
    c.m_BurstSamples = 512;
    c.m_SamplingRateCode = 3;  // 8 Hz
    c.m_CompassUpdateRate = 1;
    c.m_AnalogInput1 = 0;
    c.m_AnalogInput2 = 0;
    c.m_ModeFlag8 = 0;
    c.m_PowerLevel = 0;
    // The Z-cell level supplies the "ping 2" line even though the Z-cell itself is off on the next
    // line; code 3 is "LOW".
    c.m_ZCellPowerLevel = 3;
    c.m_ZCellEnabled = 0;
    // 5 prints "BEAM", the same text as 2.
    c.m_CoordinateSystem = 5;
    c.m_ModeFlag0 = 0;
    c.m_Beams = 3;
    c.m_PingsWord = 1;
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    // The blanking distance has three decimals here and no 0.05 m grid, so 10 cm gives 0.0906,
    // printed as "0.091 m". The plain profiler would round to "0.10 m" at best and lose the
    // detail.
    EXPECT_EQ(Between(text, "Measurement/Burst interval", "Software version"),
              L("Measurement/Burst interval", "1 sec") + L("Cell size", "181 mm") +
                  L("Orientation", "UPLOOKING DEEP WATER") + L("Requested velocity range", "0.50 m/s") +
                  L("Extended velocity range", "ON") + L("Pulse distance (Lag1)", "0.09 m") +
                  L("Pulse distance (Lag2)", "0.24 m") + L("Profile range", "3.46 m") +
                  L("Horizontal velocity range", "1.23 m/s") + L("Vertical velocity range", "0.50 m/s") +
                  L("Number of cells", "30") + L("Average interval", "1 sec") +
                  L("Blanking distance", "0.091 m") + L("Measurement load", "100 %") +
                  L("Burst sampling", "ON") + L("Samples per burst", "512") + L("Sampling rate", "8 Hz") +
                  L("Compass update rate", "1 sec") + L("Analog input 1", "NONE") + L("Analog input 2", "NONE") +
                  L("Power output", "DISABLED") + L("Powerlevel first ping", "HIGH") +
                  L("Powerlevel ping 2", "LOW") + L("Coordinate system", "BEAM") + L("Sound speed", "MEASURED") +
                  L("Salinity", "N/A") + L("Number of beams", "3") + L("Number of pings per burst", "1"));
    EXPECT_EQ(Between(text, "System32 (PhaseToVel1)", "System43"),
              L("System32 (PhaseToVel1)", "300") + L("System33 (Ua1)", "301") + L("System34 (Uah1)", "302") +
                  L("System35 (PhaseToVel2)", "303") + L("System36 (Ua2)", "304") + L("System37 (Uah2)", "305") +
                  L("System38 (Lag1)", "306") + L("System39 (Lag2)", "307") + L("System40 (T1Lag2)", "113") +
                  L("System41 (T2Lag2)", "7") + L("System42 (T3Lag2)", "8") + L("System42", "110"));

    // The orientations of the other two lag modes, and no burst sampling.
    c.m_HrProfileRange[0] = 4.5;
    // Index 0 is the distance to the bottom for lag mode 0 and index 1 the distance to the surface
    // for lag mode 1. Lag mode 2 used the requested velocity range instead, so the line under the
    // orientation changes with the mode.
    c.m_HrProfileRange[1] = 2.25;
    // The 512 samples and the rate code are still in the settings; with burst sampling off both
    // lines must read "N/A" all the same.
    c.m_BurstMode = 0;
    c.m_HrLagMode = 0;
    const std::string down = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(down, "Orientation", "Extended"),
              L("Orientation", "DOWNLOOKING") + L("Distance to bottom", "4.50 m"));
    EXPECT_EQ(Between(down, "Burst sampling", "Compass"),
              L("Burst sampling", "OFF") + L("Samples per burst", "N/A") + L("Sampling rate", "N/A"));
    c.m_HrLagMode = 1;
    EXPECT_EQ(Between(doc.FormatUserSetup(c, info.m_Conf), "Orientation", "Extended"),
              L("Orientation", "UPLOOKING SHALLOW WATER") + L("Distance to surface", "2.25 m"));
}

TEST_F(ExportReport, ZCellLinesInTheUserSetupTheSystemWordsAndTheHead)
{
    Instrument in(Kind::Profiler);
    SetUpperWords(in);
    // Each word holds its own offset, so the printed number tells where the line came from:
    // System46 is word 468. These three lines appear because the Z-cell is enabled.
    in.UserWord(468, 468);
    in.UserWord(470, 470);
    in.UserWord(472, 472);
    // i % 4 == 0 picks entries 0, 4 and 8, the diagonal of a 3 x 3 matrix at offsets 200 to 216.
    // -409 / 4096 is -0.09985 and prints as -0.0999.
    for (int i = 0; i < 9; ++i)
        in.HeadWord(200 + 2 * static_cast<size_t>(i), i % 4 == 0 ? 4096 : -409);
    const CFileInfo info = in.Read("/d/z.skq");
    CConfig c = info.m_Config;
    ProfilerSettings(c);
    c.m_ZCellEnabled = 1;
    // The two Z-cell lengths have no slant factor and are rounded in different ways: the size is
    // cut, 25.5 to 25 cm, and the blanking goes to the nearest, 40.5 to 41 cm.
    c.m_ZCellSize = 0.255;    // 25 cm truncated
    c.m_ZCellBlanking = 40.5; // 41 cm
    c.m_ZCellPowerLevel = 1;
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(text, "Blanking distance", "Compass update rate"),
              L("Blanking distance", "0.50 m") + L("Z-cell - Cell size", "25 cm") +
                  L("Z-cell - Blanking distance", "0.41 m") + L("Z-cell - Powerlevel", "HIGH-"));
    EXPECT_EQ(Between(text, "System45", "Start command"),
              L("System45", "113") + L("System46", "468") + L("System47", "470") + L("System48", "472"));
    EXPECT_EQ(Between(doc.FormatHeadConfiguration(c, info.m_Conf), "Z-cell transformation matrix",
                      "Magnetometer"),
              L("Z-cell transformation matrix", "1.0000 -0.0999 -0.0999") + C("-0.0999 1.0000 -0.0999") +
                  C("-0.0999 -0.0999 1.0000"));
    // The matrix words are still in the record, so it is the setting that removes the Z-cell lines
    // from the head section.
    c.m_ZCellEnabled = 0;
    EXPECT_EQ(doc.FormatHeadConfiguration(c, info.m_Conf).find("Z-cell"), std::string::npos);
}

TEST_F(ExportReport, TwoBeamMeterBlockWithItsStageLinesAndWords)
{
    Instrument in(Kind::TwoBeamMeter);
    SetCommonWords(in);
    SetUpperWords(in);
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 3600);
    const CFileInfo info = in.Read("/d/t.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_TWO_BEAM_METER);
    CConfig c = info.m_Config;
    c.m_MeasurementInterval = 60;
    c.m_AverageInterval = 30;
    c.m_CellSize = 1.0;   // 0.91 m vertical
    // 100 cm along the beam is 0.906 m vertical, and the nearest step of 0.05 m is 0.90 m. The
    // cell size above is not put on that grid and prints as 91 cm.
    c.m_Blanking = 100.0; // 0.91 m on the 0.05 m grid: 0.90 m
    c.m_MeasurementLoad = 25;
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsSamples = 5;
    c.m_DiagnosticsBeams = 2;
    c.m_DiagnosticsPings = 10;
    // For this kind the wave switch is printed as "Stage measurements", and the stage settings
    // below replace the wave lines.
    c.m_WaveEnabled = 1;
    c.m_StagePowerLevel = 0;
    c.m_StageScale = -0.5;
    // Word 0 is the average interval in seconds and word 1 the quality threshold. The cells value
    // after them is printed as the number of pings.
    c.m_StageWords[0] = 60;
    c.m_StageWords[1] = 150;
    c.m_StageCells = 40;
    c.m_AnalogInput1 = 2;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag8 = 1;
    c.m_ZCellEnabled = 0;
    c.m_HighResolution = 0;
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(text, "Measurement interval", "Powerlevel"),
              L("Measurement interval", "60 sec") + L("Average interval", "30 sec") + L("Cell size", "91 cm") +
                  L("Blanking distance", "0.90 m") + L("Measurement load", "25 %") +
                  L("Diagnostics measurements", "DISABLED") + L("Diagnostics - Interval", "3600 sec") +
                  L("Diagnostics - Average interval", "5 sec") + L("Diagnostics - Number of beams", "2") +
                  L("Diagnostics - Number of pings", "10") + L("Stage measurements", "ENABLED") +
                  L("Stage - Powerlevel", "HIGH") + L("Stage - Offset", "-0.50 m") +
                  L("Stage - Average interval", "60 sec") + L("Stage - Quality threshold", "150") +
                  L("Stage - Number of pings", "40") + L("Analog input 1", "WAVE") +
                  L("Analog input 2", "STANDARD") + L("Power output", "ENABLED"));
    // System33 to System36 are not printed for this kind, so the list jumps from System32 to
    // System37.
    EXPECT_EQ(Between(text, "System31", "System42"),
              L("System31", "1 2 65535 4") + L("System32", "100") + L("System37", "105") + L("System38", "106") +
                  L("System39", "107") + L("System40", "108") + L("System41", "109"));
}

TEST_F(ExportReport, LargeProfilerSeasonalSamplingAndDelayedStart)
{
    Instrument in(Kind::LargeProfiler);
    SetUpperWords(in);
    in.UserWord(usercfg::DIAGNOSTICS_INTERVAL, 7200);
    const CFileInfo info = in.Read("/d/l.skq");
    ASSERT_EQ(info.m_Config.m_Kind, INSTRUMENT_TYPE_LARGE_PROFILER);
    CConfig c = info.m_Config;
    // Also turns the waves on, yet no wave line is expected below: the kind decides here, not the
    // setting.
    ProfilerSettings(c);
    c.m_CalendarEnabled = 1;
    // Printed as day/month without a year: April 7 gives "07/04". The interval that applies from a
    // date follows its colon, so 600 belongs to this one and 1200 to the end date.
    c.m_CalendarStart = COleDateTime(2024, 4, 7, 0, 0, 0);
    c.m_CalendarInterval1 = 600;
    c.m_CalendarEnd = 1e12; // no date: day and month -1, two digits each
    c.m_CalendarInterval2 = 1200;
    c.m_DiagnosticsEnabled = 1;
    c.m_DiagnosticsSamples = 30;
    c.m_DiagnosticsBeams = 3;
    c.m_DiagnosticsPings = 15;
    // Switches the delayed start line, whose 90 seconds come from the next setting. It is separate
    // from the seasonal sampling switch above.
    c.m_CalendarFlag = 1;
    c.m_CalendarWord434 = 90;
    const std::string text = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(Between(text, "Compass update rate", "Powerlevel"),
              L("Compass update rate", "2 sec") + L("Seasonal sampling", "07/04:600 - -01/-01:1200 sec") +
                  L("Diagnostics measurements", "ENABLED") + L("Diagnostics - Interval", "7200 sec") +
                  L("Diagnostics - Average interval", "30 sec") + L("Diagnostics - Number of beams", "3") +
                  L("Diagnostics - Number of pings", "15") + L("Analog input 1", "STANDARD") +
                  L("Analog input 2", "WAVE") + L("Power output", "DISABLED") + L("Delayed start", "90 sec"));
    // Kind 5 prints no words 32..41.
    EXPECT_EQ(Between(text, "System31", "System42"), L("System31", "0 0 0 0"));
    // Switched off, both lines stay in the report as "DISABLED" instead of disappearing.
    c.m_CalendarEnabled = 0;
    c.m_CalendarFlag = 0;
    const std::string off = doc.FormatUserSetup(c, info.m_Conf);
    EXPECT_EQ(LineOf(off, "Seasonal sampling"), L("Seasonal sampling", "DISABLED"));
    EXPECT_EQ(LineOf(off, "Delayed start"), L("Delayed start", "DISABLED"));
}

TEST_F(ExportReport, HardwareWithTheDataLoggerAndItsCard)
{
    Instrument in(Kind::Profiler);
    in.Text(in.hardware, hwcfg::FIRMWARE, "3.40");
    // 0x1410 sets three bits, 4, 10 and 12. The other card properties have no bit set, so they are
    // printed as "NO" and not left out.
    in.HardwareWord(hwcfg::CONFIG_WORD, 0x1410); // logger, card inserted, SDHC
    in.HardwareWord(hwcfg::KESTAL_ID, 4321);
    in.Text(in.hardware, hwcfg::KESTAL_FIRMWARE, "1.05");
    // 16 units of 64 KiB make 1 MiB. The status word on the next line adds 4 GiB, or 4096 MiB,
    // which gives the expected 4097.
    in.HardwareWord(hwcfg::RECORDER_SIZE, 0x0010);  // 1 MiB
    in.HardwareWord(hwcfg::STATUS_WORD, 0x1000);    // and 4 GiB above it
    // The reverse of the profiler test: now the data out delay is 255 and loses its line, and the
    // power down delay is 0 and keeps it as "0 sec".
    in.hardware[hwcfg::SYNC_DATA_OUT_DELAY] = 255;
    in.hardware[hwcfg::SYNC_POWER_DOWN_DELAY] = 0;
    in.HardwareWord(hwcfg::SERIAL_OUTPUT, 0x1000);  // one resend: no line
    const CFileInfo info = in.Read("/d/k.skq");
    EXPECT_EQ(doc.FormatHardwareConfiguration(info.m_Config, info.m_Conf),
              "\nHardware configuration\n" + kRule + L("Serial number", "QTM 1003") + L("Hardware revision", "A") +
                  L("Recorder size", "4097 MByte") + L("Firmware version", "3.40") +
                  L("Velocity range", "NORMAL") + L("Power output", "5V") +
                  L("Sync signal power down delay", "0 sec") + L("Kestal ID", "4321") +
                  L("Kestal firmware version", "1.05") + L("SD Card Inserted", "YES") + L("SD Card Ready", "NO") +
                  L("SD Card Write protected", "NO") + L("SD Card Type", "SDHC") + L("SD Card Supported", "NO"));
}

// Uses data files from the builder and a document made for them, in place of hand-made records and
// settings, so the raw words and the settings come from the same file.
TEST_F(ExportReport, TheProcessingRunsDeploymentsReportTheirFileAndRecords)
{
    struct Case {
        Kind kind;
        int beams, cells;
        const char* firstLine;
        bool waveLines;
    };
    const Case cases[] = {
        {Kind::Profiler, 4, 25, "Profile interval", true},
        {Kind::WaveProfiler, 4, 20, "Profile interval", true},
        {Kind::CurrentMeter, 3, 1, "Measurement interval", false},
    };
    for (const Case& c : cases) {
        // Declared before the document, so it is destroyed after it and the folder outlives the
        // document that works in it.
        TempFolder folder;
        const Bytes raw = DataFileBuilder(ProfilerSetup(c.kind, c.beams, c.cells)).Data();
        auto d = DocumentFor(raw, folder, MakeTime(2024, 6, 1, 0, 0, 0), MakeTime(2024, 6, 1, 12, 0, 0, 500));
        const std::string base = (folder / "out").string();
        const std::string text = d->FormatHeaderReport(base, EXPORT_HEADER);
        EXPECT_EQ(text.substr(0, text.find('\n')), "[" + base + ".skq]");
        // The first line of the user setup is joined on, so the search also fixes that the times
        // end the statistics and that the kind has its own first label.
        EXPECT_NE(text.find(L("Time of first measurement", "06/01/24 00:00:00.000") +
                            L("Time of last measurement", "06/01/24 12:00:00.500") + "\nUser setup\n" + kRule +
                            c.firstLine),
                  std::string::npos);
        EXPECT_EQ(LineOf(text, "Number of beams"), L("Number of beams", std::to_string(c.beams)));
        // The raw configuration word must agree with the number of cells the file was built with.
        EXPECT_EQ(LineOf(text, "System16"), L("System16", std::to_string(c.cells)));
        // The current meter has no wave lines, and LineOf answers "<missing>" for it, which is the
        // expected value in that row.
        EXPECT_EQ(LineOf(text, "Wave - Interval"), c.waveLines ? L("Wave - Interval", "3600 sec") : "<missing>");
        // The head section ends with System20, the report with one more line end.
        EXPECT_NE(text.find("\nHead configuration\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        // The text ends in two line ends. Searching backwards from the character before them finds
        // the end of the line above, so one position further starts the last line with text.
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 3) + 1, 8), "System20");
    }
}

// ---- Data file format ------------------------------------------------------------------

// A column row: the number in two characters and three blanks (or the given field), the name
// padded to 33 characters and the unit; without a unit the name ends the row.
std::string R(const std::string& field, const std::string& name, const std::string& unit = "")
{
    // A row with a unit needs a name of at most 33 characters: a longer one would wrap the
    // unsigned difference, and the string could not be built. Without a unit no blanks follow the
    // name.
    return field + (unit.empty() ? name : name + std::string(33 - name.size(), ' ') + unit) + "\n";
}
std::string R(int n, const std::string& name, const std::string& unit = "")
{
    // Five characters in both cases: " 1   " or "10   ".
    return R(StrPrintf("%2d   ", n), name, unit);
}
// The wide numbering of the plain profile cell rows from 10 on.
std::string W(int n, const std::string& name, const std::string& unit = "")
{
    // Also five characters for a two-digit number, but one column further right: " 10  " where R
    // gives "10   ". The names still line up.
    return R(StrPrintf(" %d  ", n), name, unit);
}
// A block: rule, title and column text; the column text's last line end is dropped.
std::string Block(const std::string& suffix, const std::string& rows)
{
    // Drops the last character without looking at it, so the rows must end with a line end. The
    // caller decides how the block closes, since some lists are followed by one more line end and
    // others are not. "/out/site" must match the base name used in ExportFileFormat::Format.
    return "\n" + kRule + "[/out/site" + suffix + "]\n" + rows.substr(0, rows.size() - 1);
}
const std::string kDots = "     .\n     .\n";

// The row number and the cell number are separate: with first = 0 the rows are still 1 and 2, but
// they name cells 0 and 1.
std::string Cells(const std::string& quantity, const std::string& beam, const std::string& unit, int first)
{
    auto name = [&](const std::string& cell) { return quantity + " Cell " + cell + " (" + beam + ")"; };
    return R(1, name(std::to_string(first)), unit) + R(2, name(std::to_string(first + 1)), unit) + kDots +
           R(" n   ", name("n"), unit);
}
// The two counters take rows 1 and 2 and push the cells to 3 and 4. The cells start at 1 here,
// also with a Z-cell, so there is no argument for the first one.
std::string CounterCells(const std::string& quantity, const std::string& beam, const std::string& unit)
{
    auto name = [&](const std::string& cell) { return quantity + " Cell " + cell + " (" + beam + ")"; };
    return R(1, "Burst counter") + R(2, "Ensemble counter") + R(3, name("1"), unit) + R(4, name("2"), unit) +
           kDots + R(" n   ", name("n"), unit);
}

// Stops before the seconds, whose unit differs: "(0-59)" in the plain lists and "(0-59.999)" in
// the sensor list with counters. It calls R at program start and copies no other constant.
const std::string kTimeRows = R(1, "Month", "(1-12)") + R(2, "Day", "(1-31)") + R(3, "Year") +
                              R(4, "Hour", "(0-23)") + R(5, "Minute", "(0-59)");

// Checks the section that describes the columns of the exported files. The tests change a few
// settings and the export bits; no records are read.
class ExportFileFormat : public ::testing::Test {
protected:
    ExportFileFormat()
    {
        // The starting point is a normal three beam profiler without Z-cell, distance or the newer
        // platform. These settings choose the form of the lists, so they are given here and not
        // left to the defaults.
        doc.m_bRawFile = true;
        CConfig& c = doc.m_rawFileInfo.m_Config;
        c.m_Beams = 3;
        c.m_HighResolution = 0;
        c.m_ZCellEnabled = 0;
        c.m_IsXb3rp = 0;
        c.m_AltProfileFlag = 0;
    }
    std::string Format(uint32_t bits, bool counters = false)
    {
        return doc.FormatDataFileFormat("/out/site", bits, counters ? TRUE : FALSE);
    }
    // A reference into the raw header object, so a change through it counts for the next Format
    // call while m_bRawFile is true.
    CConfig& Settings() { return doc.m_rawFileInfo.m_Config; }

    CPelmiraGUIDoc doc;
};

TEST_F(ExportFileFormat, NoBitsGiveNothingAndTheWaveParametersAloneOneBlock)
{
    // Without any bit there is not even a title. This differs from bits that select files the
    // instrument does not have, where the title stands alone.
    EXPECT_EQ(Format(0), "");
    const std::string wap =
        kTimeRows + R(6, "Second", "(0-59)") + R(7, "Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)") +
        R(8, "Significant height (Hm0)", "(m)") + R(9, "Mean 1/3 height (H3)", "(m)") +
        R(10, "Mean 1/10 height (H10)", "(m)") + R(11, "Maximum height (Hmax)", "(m)") +
        R(12, "Mean Height (Hmean)", "(m)") + R(13, "Mean  period (Tm02)", "(s)") +
        R(14, "Peak period (Tp)", "(s)") + R(15, "Mean zerocrossing period (Tz)", "(s)") +
        R(16, "Mean 1/3 Period (T3)", "(s)") + R(17, "Mean 1/10 Period (T10)", "(s)") +
        R(18, "Maximum Period (Tmax)", "(s)") + R(19, "Peak direction (DirTp)", "(deg)") +
        R(20, "Directional spread (SprTp)", "(deg)") + R(21, "Mean direction (Mdir)", "(deg)") +
        R(22, "Unidirectivity index") + R(23, "Mean Pressure", "(dbar)") + R(24, "Mean AST distance", "(m)") +
        R(25, "Mean AST distance (Ice)", "(m)") + R(26, "No Detects") + R(27, "Bad Detects") +
        R(28, "Number of Zero-Crossings") + R(29, "Current speed (wave cell)", "(m/s)") +
        R(30, "Current direction (wave cell)", "(degrees)") + R(31, "Error Code");
    // The two header bits add no block of their own: only the wave parameter list appears,
    // followed by one more line end.
    EXPECT_EQ(Format(EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_WAVE_PARAMETERS),
              "\nData file format" + Block(".wap", wap) + "\n");
}

TEST_F(ExportFileFormat, PerBeamListsByBeamsCellZeroCountersAndPlatform)
{
    struct Case {
        const char* name;
        uint32_t bits;
        int beams;
        bool zCell, highResolution, xb3rp, counters;
        std::string expected;
    };
    // The velocity names give the three coordinate systems side by side, beam, XYZ and ENU.
    // Amplitude and correlation are per beam and have the short name.
    const std::string v1 = Block("_p.v1", Cells("Velocity", "Beam1|X|East", "(m/s)", 1));
    const std::string v2 = Block("_p.v2", Cells("Velocity", "Beam2|Y|North", "(m/s)", 1));
    const std::string v3 = Block("_p.v3", Cells("Velocity", "Beam3|Z|Up", "(m/s)", 1));
    // The counter form is chosen by raw pings or by high resolution, and it takes precedence over
    // the Z-cell start at 0. Correlation exists only for high resolution or the newer platform;
    // raw pings alone do not bring it. 0 beams give nothing, and 9 beams give four lists.
    const Case cases[] = {
        {"three beams", EXPORT_VELOCITY, 3, false, false, false, false, v1 + v2 + v3},
        {"no beams", EXPORT_VELOCITY | EXPORT_AMPLITUDE, 0, false, false, false, false, ""},
        {"two beams of amplitude", EXPORT_AMPLITUDE, 2, false, false, false, false,
         Block("_p.a1", Cells("Amplitude", "Beam1", "(counts)", 1)) +
             Block("_p.a2", Cells("Amplitude", "Beam2", "(counts)", 1))},
        {"z-cell from cell 0", EXPORT_VELOCITY, 1, true, false, false, false,
         Block("_p.v1", Cells("Velocity", "Beam1|X|East", "(m/s)", 0))},
        {"raw pings give counters before z-cell", EXPORT_VELOCITY, 1, true, false, false, true,
         Block("_p.v1", CounterCells("Velocity", "Beam1|X|East", "(m/s)"))},
        {"high resolution gives counters", EXPORT_AMPLITUDE, 1, false, true, false, false,
         Block("_p.a1", CounterCells("Amplitude", "Beam1", "(counts)"))},
        {"no correlation for a normal profiler", EXPORT_CORRELATION, 3, false, false, false, true, ""},
        {"high-resolution correlation", EXPORT_CORRELATION, 1, false, true, false, false,
         Block("_p.c1", CounterCells("Correlation", "Beam1", "(%)"))},
        // The plain correlation list of the fourth beam ends with a line end.
        {"newer platform correlation", EXPORT_CORRELATION, 4, false, false, true, false,
         Block("_p.c1", Cells("Correlation", "Beam1", "(%)", 1)) +
             Block("_p.c2", Cells("Correlation", "Beam2", "(%)", 1)) +
             Block("_p.c3", Cells("Correlation", "Beam3", "(%)", 1)) +
             Block("_p.c4", Cells("Correlation", "Beam4", "(%)", 1)) + "\n"},
        {"newer platform correlation with counters", EXPORT_CORRELATION, 4, false, false, true, true,
         Block("_p.c1", CounterCells("Correlation", "Beam1", "(%)")) +
             Block("_p.c2", CounterCells("Correlation", "Beam2", "(%)")) +
             Block("_p.c3", CounterCells("Correlation", "Beam3", "(%)")) +
             Block("_p.c4", CounterCells("Correlation", "Beam4", "(%)"))},
        {"four velocity beams", EXPORT_VELOCITY, 4, false, false, false, false,
         v1 + v2 + v3 + Block("_p.v4", Cells("Velocity", "Beam4|Z2|Up2", "(m/s)", 1))},
        {"never more than four", EXPORT_VELOCITY, 9, false, false, false, false,
         v1 + v2 + v3 + Block("_p.v4", Cells("Velocity", "Beam4|Z2|Up2", "(m/s)", 1))},
    };
    // The document is shared by the rows, so each round sets all four settings; a value left from
    // the row before would change the form.
    for (const Case& c : cases) {
        Settings().m_Beams = static_cast<uint16_t>(c.beams);
        Settings().m_ZCellEnabled = c.zCell;
        Settings().m_HighResolution = c.highResolution;
        Settings().m_IsXb3rp = c.xb3rp;
        EXPECT_EQ(Format(c.bits, c.counters), "\nData file format" + c.expected) << c.name;
    }
}

TEST_F(ExportFileFormat, SensorListsPlainWithCountersAndWithDistance)
{
    // The rows that the plain list and the distance list have in common, already numbered 9 to 13.
    // The counter list has the same columns two places later and is written out in full.
    const std::string tail = R(9, "Battery voltage", "(V)") + R(10, "Soundspeed", "(m/s)") +
                             R(11, "Heading", "(degrees)") + R(12, "Pitch", "(degrees)") +
                             R(13, "Roll", "(degrees)");
    const std::string plain = kTimeRows + R(6, "Second", "(0-59)") + R(7, "Error code") + R(8, "Status code") + tail +
                              R(14, "Pressure", "(dbar)") + R(15, "Temperature", "(degrees C)") +
                              R(16, "Analog input 1") + R(17, "Analog input 2");
    const std::string counters =
        kTimeRows + R(6, "Second", "(0-59.999)") + R(7, "Burst counter") + R(8, "Ensemble counter") +
        R(9, "Error code") + R(10, "Status code") + R(11, "Battery voltage", "(V)") + R(12, "Soundspeed", "(m/s)") +
        R(13, "Heading", "(degrees)") + R(14, "Pitch", "(degrees)") + R(15, "Roll", "(degrees)") +
        R(16, "Pressure", "(dbar)") + R(17, "Temperature", "(degrees C)") + R(18, "Analog input 1") +
        R(19, "Analog input 2");
    // Pressure at 14 is replaced by two rows, distance and its quality, so the temperature and the
    // analog inputs move down by one compared with the plain list.
    const std::string distance = kTimeRows + R(6, "Second", "(0-59)") + R(7, "Error code") + R(8, "Status code") +
                                 tail + R(14, "Distance", "(m)") + R(15, "Distance Quality", "(counts)") +
                                 R(16, "Temperature", "(degrees C)") + R(17, "Analog input 1") +
                                 R(18, "Analog input 2");
    EXPECT_EQ(Format(EXPORT_SENSORS), "\nData file format" + Block("_p.sen", plain));
    EXPECT_EQ(Format(EXPORT_SENSORS, true), "\nData file format" + Block("_p.sen", counters));
    // High resolution alone, with no raw pings asked for, already gives the list with counters.
    Settings().m_HighResolution = 1;
    EXPECT_EQ(Format(EXPORT_SENSORS), "\nData file format" + Block("_p.sen", counters));
    Settings().m_HighResolution = 0;
    Settings().m_AltProfileFlag = 1;
    // The distance setting comes before the counters: raw pings are requested, but the list keeps
    // its error code at row 7 and has no counter rows.
    EXPECT_EQ(Format(EXPORT_SENSORS, true), "\nData file format" + Block("_p.sen", distance));
}

std::string ProfileHeaderRows(bool counters)
{
    // "Header..." stands in front of the first row, and the seconds are whole in both forms,
    // unlike in the sensor list with counters.
    std::string rows = "Header...\n" + kTimeRows + R(6, "Second", "(0-59)");
    // The next free row number. The 13 names below run from 7 to 19, or from 9 to 21 when the
    // counters have taken 7 and 8.
    int n = 7;
    if (counters) {
        rows += R(7, "Burst counter") + R(8, "Ensemble counter");
        n = 9;
    }
    const char* const names[][2] = {{"Error code", ""},          {"Status code", ""},
                                    {"Battery voltage", "(V)"},  {"Soundspeed", "(m/s)"},
                                    {"Heading", "(degrees)"},    {"Pitch", "(degrees)"},
                                    {"Roll", "(degrees)"},       {"Pressure", "(dbar)"},
                                    {"Temperature", "(degrees C)"}, {"Analog input 1", ""},
                                    {"Analog input 2", ""},      {"Number of beams", ""},
                                    {"Number of cells", ""}};
    for (const auto& name : names)
        rows += R(n++, name[0], name[1]);
    return rows;
}

TEST_F(ExportFileFormat, ProfileListsOfThePlainHighResolutionAndFourBeamForms)
{
    // The last row has no line end of its own; the block adds one.
    const std::string end = " ...repeated for all cells in profile.";
    // Row 10 uses the wide numbering of W, while rows 1 to 9 and the header rows above use R. The
    // expected text shows this as a shift of one column in the number.
    const std::string plain = ProfileHeaderRows(false) + "\nVelocity profile...\n" + R(1, "Cell number") +
                              R(2, "Cell position", "(m)") + R(3, "Velocity (Beam1|X|East)", "(m/s)") +
                              R(4, "Velocity (Beam2|Y|North)", "(m/s)") + R(5, "Velocity (Beam3|Z|Up)", "(m/s)") +
                              R(6, "Amplitude (Beam1)", "(counts)") + R(7, "Amplitude (Beam2)", "(counts)") +
                              R(8, "Amplitude (Beam3)", "(counts)") + R(9, "Speed", "(m/s)") +
                              W(10, "Direction", "(degrees)") + end;
    // Always with counters in the header rows. The correlations come between amplitude and speed,
    // and six spare columns, 14 to 19, close the row.
    const std::string highResolution =
        ProfileHeaderRows(true) + "\nVelocity profile...\n" + R(1, "Cell number") + R(2, "Cell position", "(m)") +
        R(3, "Velocity (Beam1|X|East)", "(m/s)") + R(4, "Velocity (Beam2|Y|North)", "(m/s)") +
        R(5, "Velocity (Beam3|Z|Up)", "(m/s)") + R(6, "Amplitude (Beam1)", "(counts)") +
        R(7, "Amplitude (Beam2)", "(counts)") + R(8, "Amplitude (Beam3)", "(counts)") +
        R(9, "Correlation (Beam1)", "(%)") + W(10, "Correlation (Beam2)", "(%)") +
        W(11, "Correlation (Beam3)", "(%)") + W(12, "Speed", "(m/s)") + W(13, "Direction", "(degrees)") +
        W(14, "Spare") + W(15, "Spare") + W(16, "Spare") + W(17, "Spare") + W(18, "Spare") + W(19, "Spare") + end;
    // Differs from the other two forms in two details of the text: no blank line stands before
    // "Velocity profile...", and the rows from 10 on keep the numbering of R.
    auto fourBeam = [&](bool counters) {
        return ProfileHeaderRows(counters) + "Velocity profile...\n" + R(1, "Cell number") +
               R(2, "Cell position", "(m)") + R(3, "Velocity (Beam1|X|East)", "(m/s)") +
               R(4, "Velocity (Beam2|Y|North)", "(m/s)") + R(5, "Velocity (Beam3|Z|Up)", "(m/s)") +
               R(6, "Velocity (Beam4|Z2|Up2)", "(m/s)") + R(7, "Amplitude (Beam1)", "(counts)") +
               R(8, "Amplitude (Beam2)", "(counts)") + R(9, "Amplitude (Beam3)", "(counts)") +
               R(10, "Amplitude (Beam4)", "(counts)") + R(11, "Correlation (Beam1)", "(%)") +
               R(12, "Correlation (Beam2)", "(%)") + R(13, "Correlation (Beam3)", "(%)") +
               R(14, "Correlation (Beam4)", "(%)") + R(15, "Speed", "(m/s)") + R(16, "Direction", "(degrees)") + end;
    };
    // Written out instead of using Block, which would cut the last character of the closing
    // sentence, as that has no line end.
    const std::string head = "\nData file format\n" + kRule + "[/out/site_p.dat]\n";
    // Raw pings change the profile list only on the newer platform. Each block ends with one
    // more line end.
    EXPECT_EQ(Format(EXPORT_PROFILE), head + plain + "\n");
    EXPECT_EQ(Format(EXPORT_PROFILE, true), head + plain + "\n");
    Settings().m_IsXb3rp = 1;
    EXPECT_EQ(Format(EXPORT_PROFILE), head + fourBeam(false) + "\n");
    EXPECT_EQ(Format(EXPORT_PROFILE, true), head + fourBeam(true) + "\n");
    // The newer platform is still set from above, so this also shows that high resolution is
    // decided first and the four beam list is not used.
    Settings().m_HighResolution = 1;
    EXPECT_EQ(Format(EXPORT_PROFILE), head + highResolution + "\n");
}

TEST_F(ExportFileFormat, CsvNmeaAndTheWaveFileTextsInTheirOrder)
{
    // The date row has no unit but is still padded, 8 + 25 = 33 characters, so the blanks are part
    // of the name here. The final sentence has a line end because Block takes one off.
    const std::string csv = R(1, "DateTime" + std::string(25, ' ')) + R(2, "Battery voltage", "(V)") +
                            R(3, "Heading", "(degrees)") + R(4, "Pitch", "(degrees)") + R(5, "Roll", "(degrees)") +
                            R(6, "Pressure", "(dbar)") + R(7, "Temperature", "(degrees C)") +
                            R(8, "Analog input 1") + R(9, "Analog input 2") + R(10, "Speed cell 1", "(m/s)") +
                            R(11, "Direction cell 1", "(degrees)") + "10-11 repeated for all cells in profile.\n";
    // The frequency row has five blanks in place of a number, so the numbering of the spectra
    // starts at the row after it.
    const std::string was = R("     ", "Frequency Vector", "(Hz)") + R(1, "Power Spectrum", "(m^2/Hz)") +
                            R(2, "Power Spectrum", "(m^2/Hz)") + kDots + R(" n   ", "Power Spectrum", "(m^2/Hz)");
    const std::string wdr = R("     ", "Frequency Vector", "(Hz)") + R(1, "Directional Spectrum", "(deg)") +
                            R(2, "Directional Spectrum", "(deg)") + kDots +
                            R(" n   ", "Directional Spectrum", "(deg)");
    const std::string wds =
        "Full Directional Spectrum:\nEach row is one frequency, with a matching start frequency\n"
        "and frequency step as the data in the energy file *.WAS\n"
        "(Note: Energy spectra for AST data can extend to a higher end\n"
        "frequency if configured in the processing settings).\n"
        "Default frequency is 0.02:0.01:[0.49 or 0.99] Hz \n"
        "Each column is dicretized by 4 degrees 0:4:356 degrees\n"
        " Burst 1  [rows = # frequencies]x[90 columns]   (Normalized-Energy/degree)\n"
        " Burst 2\n       .\n       .\n Burst n\n";
    std::string wcf = "Fourier Coefficients:\n";
    // Only the first and the last burst are spelled out. The dots go between them, which is why
    // they are added after burst "1" and not after "n".
    for (const char* burst : {"1", "n"}) {
        for (const char* c : {"A1", "B1", "A2", "B2"})
            wcf += std::string(" Burst ") + burst + "  " + c + " [rows = # frequencies]\n";
        if (burst[0] == '1')
            wcf += "       .\n       .\n";
    }
    std::string wst = "AST Time Series:\n";
    // The same pattern as the coefficients, with samples 1, 2 and n inside each burst.
    for (const char* burst : {"1", "n"}) {
        for (const char* sample : {"1", "2", "n"})
            wst += std::string(" Burst ") + burst + "  Sample " + sample +
                   "   AST distance (meter)  Pressure (dBar)\n";
        if (burst[0] == '1')
            wst += "       .\n       .\n";
    }
    // All eight files at once, which fixes the order of their blocks. The expected text has one
    // more line end behind each block, also behind the last.
    const uint32_t bits = EXPORT_PROFILE_CSV | EXPORT_NMEA | EXPORT_ENERGY_SPECTRA | EXPORT_DIRECTIONAL_SPECTRA |
                          EXPORT_FULL_DIRECTIONAL_SPECTRA | EXPORT_WFT | EXPORT_FOURIER_COEFFICIENTS |
                          EXPORT_AST_TIME_SERIES;
    EXPECT_EQ(Format(bits),
              "\nData file format" + Block("_p.csv", csv) + "\n" +
                  Block("_p.nmea", " Refer to Interface Guide for format description.\n") + "\n" +
                  Block(".was", was) + "\n" + Block(".wdr", wdr) + "\n" + Block(".wds", wds) + "\n" +
                  Block(".wft", "Format for WaveForce Tecknologies Zavivode import\n") + "\n" +
                  Block(".wcf", wcf) + "\n" + Block(".wst", wst) + "\n");
}

TEST_F(ExportFileFormat, WithoutItsRawFileTheProcessedFilesSettingsChooseTheForms)
{
    doc.m_bRawFile = false;
    // The copy is taken before the raw settings get their four beams, and each object then has its
    // own number. One velocity list in the result means that the processed file's settings were
    // used; the raw ones would give four.
    doc.m_processedFileInfo.m_Config = Settings();
    doc.m_processedFileInfo.m_Config.m_Beams = 1;
    Settings().m_Beams = 4;
    EXPECT_EQ(Format(EXPORT_VELOCITY),
              "\nData file format" + Block("_p.v1", Cells("Velocity", "Beam1|X|East", "(m/s)", 1)));
}

} // namespace
