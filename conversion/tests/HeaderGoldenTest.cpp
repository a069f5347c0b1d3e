// Whole header reports compared exactly, worked by hand. The configuration records start as
// zeros with the few fields each case sets, the deployment settings are set member by member
// (their decoding from the records is tested in records/), and the beam angle is 25 degrees
// (cos 25 = 0.906308).
#include "conversion/tests/ConvertFixtures.h"

#include "platform/StrFormat.h"
#include "testsupport/SensorRecordBuilder.h"
#include "testsupport/core/TimeZone.h"

namespace {

using namespace convtest;

// The expected texts are put together with bare line feeds, here and in the helpers below; Crlf
// converts the finished text once, at the comparison.
const std::string kRule = std::string(69, '-') + "\n";

// An item line: the label padded to 38 and the value.
std::string L(const std::string& label, const std::string& value)
{
    // The label may have at most 38 characters, because the subtraction is unsigned and a longer
    // one would ask for a huge run of blanks.
    return label + std::string(38 - label.size(), ' ') + value + "\n";
}
// A column line of the data file format: number, 3 blanks, the label padded to 33, the unit.
std::string Col(int n, const std::string& label, const std::string& unit = "")
{
    // The number is right-aligned in two places, so 7 and 10 keep their labels in the same column.
    // Without a unit the label is not padded and the line ends with it. A line that is padded but
    // has no unit, like "Sample" in the probe-check blocks, therefore has to be spelled out: 6
    // letters and 27 blanks make the 33.
    return StrPrintf("%2d   ", n) + (unit.empty() ? label : label + std::string(33 - label.size(), ' ') + unit) + "\n";
}
// A continuation line under an empty label field.
std::string C(const std::string& value) { return std::string(38, ' ') + value + "\n"; }

// Puts a carriage return before each line feed. The input must hold bare line feeds, since a pair
// that is already complete would get a second carriage return.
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

// The three configuration records as plain bytes, zero but for what a case sets.
struct RawConfig {
    // The offsets used with these arrays count from the start of the whole record, including the 4
    // leading and 2 trailing bytes that Joined leaves out. Values written there do not reach the
    // raw file.
    Bytes hardware = Bytes(48, 0);
    Bytes head = Bytes(224, 0);
    Bytes user = Bytes(512, 0);

    // Works on a raw pointer, so nothing here checks the offset. The last word that Joined still
    // passes on is at size - 4: 44 in the hardware record, 220 in the head record and 508 in the
    // user record. The beam count at 220 and the lab word at 508 sit exactly there.
    static void Put(Bytes& rec, size_t at, uint16_t v) { bytes::PutU16(rec.data(), at, v); }
    static void Text(Bytes& rec, size_t at, const std::string& text)
    {
        // Copies the characters without a terminator; the zeros already in the record end the
        // text. The text must fit its field: "RIVER" at 40 takes bytes 40 to 44 and leaves zeros
        // up to the deployment time at 48.
        std::copy(text.begin(), text.end(), rec.begin() + static_cast<std::ptrdiff_t>(at));
    }

    Bytes Joined() const
    {
        // Hands BuildRecord the inside of a record: 42 of the 48 hardware bytes, 218 of the 224
        // head bytes and 506 of the 512 user bytes, each starting at byte 4.
        auto frame = [](uint8_t id, const Bytes& rec) {
            return BuildRecord(id, std::span<const uint8_t>(rec.data() + 4, rec.size() - 6));
        };
        // The records follow each other as hardware, head, user, and form the whole raw file of a
        // Golden or the start of a longer one.
        Bytes all = frame(REC_HARDWARE_CONFIG, hardware);
        Append(all, frame(REC_HEAD_CONFIG, head));
        Append(all, frame(REC_USER_CONFIG, user));
        return all;
    }
};

// The head record of the cases: the sensor word, the frequency, the serial, a first matrix
// row of 1 and -0.5, a magnetometer value of 1, a hard-iron value of -5, a pressure
// calibration word of 40000 (unsigned) and the beams.
void StandardHead(RawConfig& r, const std::string& serial, uint16_t kHz, uint16_t sensors = 0x000B, uint16_t beams = 3)
{
    // 0x000B sets bits 0, 1 and 3, which the report shows as pressure sensor YES, compass YES and
    // System 1 = 1; the clear bit 2 is the tilt sensor's NO. The velocimeter case adds bit 8 for
    // its inertial sensor.
    RawConfig::Put(r.head, 4, sensors);
    RawConfig::Put(r.head, 6, kHz);
    RawConfig::Text(r.head, 10, serial);
    // Matrix words are signed and count in 1/4096: 4096 prints as 1.0000 and -2048 as -0.5000.
    RawConfig::Put(r.head, 30, 4096);
    RawConfig::Put(r.head, 32, static_cast<uint16_t>(-2048));
    // The magnetometer matrix has its own scale, on which 32767 prints as 1.0000. The same word
    // appears raw, as 32767, in the "System15" dump.
    RawConfig::Put(r.head, 150, 32767);
    RawConfig::Put(r.head, 168, static_cast<uint16_t>(-5));
    // Above 32767 on purpose: read as a signed word it would print as -25536 instead of 40000.
    RawConfig::Put(r.head, 118, 40000);
    RawConfig::Put(r.head, 220, beams);
}

// The head dumps of StandardHead from "Number of beams" on.
std::string HeadDumps(const std::string& beams)
{
    // The values are zeros except in "System15", which prints the 16 words from byte 150 in rows
    // of four. The word at 150 opens the first row with 32767. The hard-iron word at 168 is number
    // (168 - 150) / 2 = 9 counted from 0, so -5 is the second value of the third row. A change to
    // those words in StandardHead has to be repeated here.
    return L("Number of beams", beams) + L("System5", "0 0 0 0") + L("System7", "0 0 0 0") + C("0 0 0 0") +
           L("System8", "0 0 0") + C("0 0 0") + C("0 0 0") + L("System9", "0 0 0") + C("0 0 0") + C("0 0 0") +
           L("System10", "0 0 0 0") + L("System11", "0 0 0 0") + L("System13", "0 0 0 0") + L("System14", "0 0 0 0") +
           C("0 0 0 0") + L("System15", "32767 0 0 0") + C("0 0 0 0") + C("0 -5 0 0") + C("0 0 0 0") +
           L("System16", "0 0 0 0") + L("System17", "0") + L("System18", "0") + L("System19", "0") +
           L("System20", "0");
}

// The head section of StandardHead (sensor word 0x000B or 0x010B) for kinds other than 6.
std::string StandardHeadSection(const std::string& serial, const std::string& kHz, bool imuLine = false)
{
    // The beam count is fixed at 3, so the two-beam meter spells out its own head section. So do
    // the high-resolution case, which has a Z-cell matrix between the lines, and the lab
    // velocimeter, whose matrix is 4 x 4 and which prints no pressure, compass or tilt lines.
    return "\nHead configuration\n" + kRule + L("Pressure sensor", "YES") + L("Compass", "YES") +
           L("Tilt sensor", "NO") + L("System 1", "1") + L("Head frequency", kHz + " kHz") + L("Serial number", serial) +
           (imuLine ? L("IMU Sensor", "YES") : "") + L("Transformation matrix", "1.0000 -0.5000 0.0000") +
           C("0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") +
           L("Magnetometer calibration matrix", "1.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") +
           C("0.0000 0.0000 0.0000") + L("Compass hard iron calibration", "-5 0 0") +
           L("Pressure sensor calibration", "40000 0 0 0") + HeadDumps("3");
}

// The hardware record: serial, revision 2, 16 x 64 KiB of recorder, HIGH velocity range and
// 12 V power output, a data-out delay of 5 s (power-down not set), 100 ms serial delay with 2
// resends, firmware "3.41".
void StandardHardware(RawConfig& r, const std::string& serial)
{
    // The field at 4 ends before the word at 12, so a serial number has at most 8 characters;
    // "XB3RP108" fills it completely.
    RawConfig::Text(r.hardware, 4, serial);
    RawConfig::Put(r.hardware, 24, 2);
    // 16 x 64 KiB = 1024 KiB, printed as "1 MByte".
    RawConfig::Put(r.hardware, 26, 16);
    RawConfig::Put(r.hardware, 28, 0x0005);
    r.hardware[34] = 5;
    r.hardware[35] = 255;
    // One word holds two values: the top hexadecimal digit, 2, is the number of resends and 0x064
    // = 100 is the delay in milliseconds.
    RawConfig::Put(r.hardware, 40, 0x2064);
    // The four characters fill bytes 42 to 45, the last ones of the hardware record that Joined
    // passes on. A longer version text would be cut off.
    RawConfig::Text(r.hardware, 42, "3.41");
}

// User words every case shares: the timing words, words 20 and 22, a signed word 24, the
// compass rate, cells and cell size words, the 32-bit interval, pings, software version
// 3.45.12, deployment name, the deployment time 2024-03-05 06:07:08 and a comment of two
// lines; start command 3 and CRC download on.
void StandardUser(RawConfig& r)
{
    // Cases call this first and then overwrite single words, so a later put wins. Most of these
    // words are seen twice in a report: once as a setting or not at all, and once raw in the
    // "System" dump, where "System1" to "System5" are the words at 4 to 12.
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(4, 11);
    put(6, 22);
    put(8, 33);
    put(10, 44);
    // Also the divisor or dividend of a sampling rate, depending on the instrument. The
    // velocimeter computes 512 / 16 = 32 Hz with this word on top, while the current meter
    // replaces it by 128 and gets 512 / 128 = 4 Hz.
    put(12, 512);
    put(14, 17);
    put(20, 64);
    put(22, 32);
    // The dump prints this word signed, so 0xFFFF becomes -1 in "System11".
    put(24, 0xFFFF);
    put(30, 2);
    put(34, 3);
    put(36, 1234);
    // Printed as "System22" and, in seconds, as the interval of whatever extra measurement the
    // instrument has: "Wave - Interval" for the profilers and "Diagnostics - Interval" for the
    // current meters.
    put(54, 3600);
    // The version is packed in decimal: 34512 splits into 3, 45 and 12 and prints as 3.45.12. The
    // lab case sets 0, which prints as N/A.
    put(72, 34512);
    RawConfig::Text(r.user, 40, "RIVER");
    // The bytes are binary-coded decimal, so the hexadecimal digits read directly as the date:
    // 0x24 is the year 24, not 36. With the order of the bytes taken into account the report must
    // print 03/05/24 06:07:08.
    const uint8_t clock[6] = {0x07, 0x08, 0x05, 0x06, 0x24, 0x03}; // minute, second, day, hour, year, month
    std::copy(std::begin(clock), std::end(clock), r.user.begin() + 48);
    // The line break inside the comment must split it: "A" follows the label and "B" goes on a
    // continuation line under an empty label.
    RawConfig::Text(r.user, 256, "A\r\nB");
    put(464, 3);
    // Bit 0 is the CRC download: 0x0003 prints ON, while the 0x0002 of the lab case prints OFF.
    put(466, 0x0003);
}

// The lines of the user setup that the shared user words give, from "Software version" to
// the comments.
std::string StandardUserTail()
{
    // The "Wrap mode" line comes from m_WrapMode in CommonSettings, not from a user word, so the
    // tail is right only where both helpers were used. The two modem cases do not use it, because
    // their modem lines stand between the wrap mode and the deployment time.
    return L("Software version", "3.45.12") + L("Deployment name", "RIVER") + L("Wrap mode", "ON") +
           L("Deployment time", "03/05/24 06:07:08") + L("Comments", "A") + C("B");
}

// The user-record dump of the shared words up to "System31".
std::string StandardDumpHead()
{
    // Holds for the words exactly as StandardUser leaves them. A case that changes one of them
    // writes the dump out itself: the current meter has 128 in "System5" and the velocimeter 10963
    // in "System11".
    return L("System1", "11") + L("System2", "22") + L("System3", "33") + L("System4", "44") + L("System5", "512") +
           L("System9", "64") + L("System10", "32") + L("System11", "-1") + L("System12", "0") +
           L("System13", "0") + L("System14", "2") + L("System16", "3") + L("System17", "1234") +
           L("System22", "3600") + L("System28", "0") + L("System29", "0") + L("System30", "0") +
           L("System31", "0 0 0 0");
}

// A converter over a raw file of the records, with its report file open.
struct Golden {
    // The order of the members matters. The constructor of file takes notices, which must exist by
    // then, and destruction runs backwards, so the converter goes first and the directory last.
    ScopedDir dir;
    RecordingNoticeSink notices;
    CQlFile file{notices};
    fs::path raw;
    std::string base;

    // The raw file holds the three records and no samples, so nothing is converted; the counts and
    // times that a conversion would gather are set by hand. A case then changes m_config and
    // m_written before it calls Write. The checks are EXPECT because an ASSERT cannot be used in a
    // constructor.
    Golden(const RawConfig& config, const char* name)
    {
        raw = dir.path / name;
        const Bytes data = config.Joined();
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before OpenDataFile reads it.
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<std::streamsize>(data.size()));
        EXPECT_TRUE(file.OpenDataFile(raw.string()));
        // Set after the file was opened, so the value stands whatever was decoded from the zeroed
        // records. The vertical distances in the cases are beam distances times cos 25.
        file.m_config.m_BeamAngle = 25.0;
        base = (dir.path / "B").string();
        EXPECT_TRUE(file.m_headerFile.Open(dir.path / "B.hdr"));
        // These four values are what Statistics prints; the two belong together and have to be
        // changed together.
        file.m_measurementCount = 2;
        file.m_checksumErrorCount = 1;
        file.m_convFirst = COleDateTime(2024, 1, 2, 10, 0, 0);
        file.m_convLast = COleDateTime(2024, 1, 2, 10, 10, 0);
    }
    // Writes the report and reads it back. The output files are closed in between, so that
    // buffered text is on disk before ReadText opens the report. It also means that a Golden
    // serves for one report: the next one needs a new object.
    std::string Write(uint32_t options)
    {
        file.WriteHeaderFile(options, base);
        EXPECT_TRUE(file.CloseOutputFiles(TRUE, true));
        return ReadText(dir.path / "B.hdr");
    }
    // The first section for most kinds in a full report. Two cases build their own: a header-only
    // report prints N/A for the counts, and the velocimeter counts velocity and sensor checksum
    // errors separately and adds the data gaps.
    std::string Statistics() const
    {
        return "[" + raw.string() + "]\n" + kRule + L("Number of measurements", "2") +
               L("Number of checksum errors", "1") + L("Time of first measurement", "01/02/24 10:00:00") +
               L("Time of last measurement", "01/02/24 10:10:00");
    }
};

// The settings every case prints among the common lines.
void CommonSettings(CConfig& c)
{
    // Call this before a case sets its own fields, as several cases override values from here.
    // Codes 1 and 2 of the analog inputs print as STANDARD and WAVE, though the velocimeter prints
    // the same codes as SLOW and FAST.
    c.m_AnalogInput1 = 1;
    c.m_AnalogInput2 = 2;
    // Gives "Power output" ENABLED; the velocimeter case clears it and expects DISABLED.
    c.m_ModeFlag8 = 1;
    // Code 2 prints as LOW+ on the kinds that keep this value. The lab case sets 3 and expects
    // HIGH-, whereas 3 as a wave power level is LOW, so a code has to be read with its instrument
    // and field.
    c.m_PowerLevel = 2;
    c.m_CoordinateSystem = 1;
    // Selects "Sound speed (user specified)" with the value below. When the lab case sets it to 0
    // the report says MEASURED, and the salinity becomes N/A although 35.0 is still set.
    c.m_ModeFlag0 = 1;
    // The fraction is dropped, not rounded: 1512.7 prints as 1512 m/s.
    c.m_SoundSpeed = 1512.7;
    c.m_Salinity = 35.0;
    // In centimetres: 1234.5 prints as 12.35 m in "Distance between pings", a line that the
    // high-resolution and lab reports do not have.
    c.m_ReceiveRange = 1234.5;
    c.m_Beams = 3;
    c.m_WrapMode = 1;
    c.m_HighResolution = 0;
    c.m_IsXb3rp = 0;
}

// The date and time columns that open most data file listings. The high-resolution case cuts the
// text before its last line, found by searching backwards for " 6   ", and puts a seconds column
// with the range 0-59.999 there. The spacing of that line must therefore stay as it is.
const std::string kTime = " 1   Month                            (1-12)\n"
                          " 2   Day                              (1-31)\n"
                          " 3   Year\n"
                          " 4   Hour                             (0-23)\n"
                          " 5   Minute                           (0-59)\n"
                          " 6   Second                           (0-59)\n";

// A current profiler in normal mode, converted in full and header only (with and without the
// full-detail bit): a header-only run has no statistics and ends after the head section.
TEST(HeaderGolden, CurrentProfilerInNormalModeAndHeaderOnly)
{
    // Fixes the locale for the test, so that the decimal points and the month/day/year dates do
    // not depend on the machine.
    ScopedEnv lc("LC_ALL", "C");
    for (const uint32_t options :
         {EXPORT_HEADER | EXPORT_SENSORS, EXPORT_HEADER, EXPORT_HEADER | EXPORT_FULL_DETAIL}) {
        // The full-detail bit is left out of this decision on purpose: the second and third runs
        // must give the same report.
        const bool headerOnly = (options & EXPORT_SENSORS) == 0;
        RawConfig r;
        StandardHardware(r, "QTM 1003");
        StandardHead(r, "HPR 2003", 1000);
        StandardUser(r);
        // Seen in the dump as "System36".
        RawConfig::Put(r.user, 444, 300);
        // Gives "Wave - Number of samples".
        RawConfig::Put(r.user, 446, 1024);
        Golden g(r, "SITE.zmp");
        // An ASSERT, because the settings and the expected text below make sense for this kind
        // alone.
        ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_PROFILER);
        CConfig& c = g.file.m_config;
        CommonSettings(c);
        c.m_MeasurementInterval = 600;
        c.m_Cells = 3;
        c.m_CellSize = 1.0;     // vertical 0.91 m
        c.m_AverageInterval = 60;
        c.m_MeasurementLoad = 25;
        c.m_PulseLength = 50.0; // vertical 0.45 m, on the 0.05 m grid 0.45
        c.m_Blanking = 100.0;   // vertical 0.91 m, on the grid 0.90
        c.m_CompassUpdateRate = 2;
        // Changes two places in the report: the "Distance measurements" line says ENABLED, and the
        // ".sen" listing has distance and its quality as columns 14 and 15, where the other
        // profilers have the pressure.
        c.m_AltProfileFlag = 1; // distance measurements, also in the ".sen" columns
        c.m_CurrentFlag7 = 0;
        c.m_WaveEnabled = 1;
        // The wave power level has its own line and code: 1 is HIGH- here, beside the LOW+ of the
        // current profile.
        c.m_WavePowerLevel = 1;
        // Code 0 means 1 Hz for this 1000 kHz head. The wave profiler's 400 kHz head gives 0.75 Hz
        // for the same code.
        c.m_WaveSamplingCode = 0;
        c.m_WaveCellSize = 1.5;
        // The listing of data files goes by these marks, so the ".sen" block appears although this
        // test writes no such file. The mark is set in the header-only runs too and must have no
        // effect there.
        g.file.m_written[WRITTEN_SEN] = true;

        // Without a conversion there is nothing to count, so the counts are N/A, but both times
        // are still printed.
        const std::string statistics =
            headerOnly ? "[" + g.raw.string() + "]\n" + kRule + L("Number of measurements", "N/A") +
                             L("Number of checksum errors", "N/A") + L("Time of first measurement", "01/02/24 10:00:00") +
                             L("Time of last measurement", "01/02/24 10:10:00")
                       : g.Statistics();
        // Common to the three runs: user setup, hardware and head sections do not depend on the
        // options.
        const std::string sections =
            "\nUser setup\n" + kRule + L("Profile interval", "600 sec") + L("Number of cells", "3") +
            L("Cell size", "91 cm") + L("Average interval", "60 sec") + L("Measurement load", "25 %") +
            L("Transmit pulse length", "0.45 m") + L("Blanking distance", "0.90 m") + L("Compass update rate", "2 sec") +
            L("Distance measurements", "ENABLED") + L("Wave measurements", "ENABLED") + L("Wave - Powerlevel", "HIGH-") +
            L("Wave - Interval", "3600 sec") + L("Wave - Number of samples", "1024") + L("Wave - Sampling rate", "1 Hz") +
            L("Wave - Cell size", "1.50 m") + L("Analog input 1", "STANDARD") + L("Analog input 2", "WAVE") +
            L("Power output", "ENABLED") + L("Powerlevel", "LOW+") + L("Coordinate system", "XYZ") +
            L("Sound speed (user specified)", "1512 m/s") + L("Salinity", "35.0 ppt") +
            L("Distance between pings", "12.35 m") + L("Number of beams", "3") + L("Number of pings per burst", "17") +
            StandardUserTail() + StandardDumpHead() + L("System32", "0") + L("System33", "0") + L("System34", "0") +
            L("System35", "0") + L("System36", "300") + L("System38", "0") + L("System39", "0") + L("System40", "0") +
            L("System41", "0") + L("System42", "0") + L("System43", "0") + L("System44", "0") + L("System45", "0") +
            L("Start command", "Recorder deployment") + L("CRC download", "ON") + "\nHardware configuration\n" + kRule +
            L("Serial number", "QTM 1003") + L("Hardware revision", "2 (C)") + L("Recorder size", "1 MByte") +
            L("Firmware version", "3.41") + L("Velocity range", "HIGH") + L("Power output", "12V") +
            L("Sync signal data out delay", "5 sec") + L("Serial output delay", "100 msec") +
            L("Number of resends", "2") + StandardHeadSection("HPR 2003", "1000");
        // What a full report has after the head section. The cell table uses the printed, rounded
        // distances, so 0.91 and 0.90 add up to 1.81 for the first cell.
        const std::string after =
            // Cells at 1 x 0.91 + 0.90, 2 x 0.91 + 0.90, 3 x 0.91 + 0.90.
            "\n\nCurrent profile cell center distance from head (m)\n" + kRule + "  1    1.81\n  2    2.72\n  3    3.63\n" +
            "\nData file format\n" + kRule + "[" + g.base + ".sen]\n" + kTime + " 7   Error code\n 8   Status code\n" +
            " 9   Battery voltage                  (V)\n10   Soundspeed                       (m/s)\n" +
            "11   Heading                          (degrees)\n12   Pitch                            (degrees)\n" +
            "13   Roll                             (degrees)\n14   Distance                         (m)\n" +
            "15   Distance Quality                 (counts)\n16   Temperature                      (degrees C)\n" +
            "17   Analog input 1\n18   Analog input 2\n";
        EXPECT_EQ(g.Write(options), Crlf(statistics + sections + (headerOnly ? "" : after))) << options;
    }
}

// The longest report: wave settings with the AST lines, the onboard processing lines, a processing
// section after the head section and the listing of the wave parameter file. Its values come from
// two sources that the test fills separately, the user words for the processing section and the
// m_config members for the user setup.
TEST(HeaderGolden, WaveProfilerWithAstAndOnboardProcessing)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "SKQ 1004");
    // Seen as the suffix in "Firmware version 3.41 AST".
    RawConfig::Put(r.hardware, 30, OPTION_CODE_AST);
    RawConfig::Text(r.hardware, 14, "1.23"); // the data logger's firmware carries the wave processing
    StandardHead(r, "WHP 2004", 400);
    StandardUser(r);
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(446, 2048);
    // Appears raw as "System40"; the velocimeter case stores its samples per burst in the same
    // word.
    put(452, 7);
    // Processing words: MLM, the AST spectrum, "To", beams 1 and 3, 32 bins, frequencies in
    // mHz, mounting height in 0.1 m, offsets in 0.1 degree and mbar.
    put(384, 3);
    // The spectrum word: 3 prints as AST, the same number that the ".wap" column text gives for
    // it.
    put(404, 3);
    put(412, 0);
    // A beam mask with bit 0 for beam 1: binary 101 is beams 1 and 3.
    put(406, 0x5);
    put(402, 32);
    // 20 mHz prints as 0.02 Hz and the 490 below as 0.49 Hz. The next pair, 100 and 1000, is the
    // band of the AST spectrum, 0.10 to 1.00 Hz.
    put(386, 20);
    put(388, 490);
    put(390, 100);
    put(392, 1000);
    put(394, 10);
    // 5 tenths give "Mounting Height 0.50 m" in the processing section. The user setup prints the
    // same height as "Distance from bottom", taken from m_WaveMountingHeight; the two are set to
    // agree.
    put(396, 5);
    // A negative offset proves that the word is read as signed: -15 tenths print as -1.50 deg.
    put(398, static_cast<uint16_t>(-15));
    put(410, 250);
    Golden g(r, "SITE.skq");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_WAVE_PROFILER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    // In hertz, while the head record holds 400 kHz. The 0.75 Hz wave sampling rate depends on it,
    // so both are set to the same frequency.
    c.m_HeadFrequency = 400000.0;
    c.m_MeasurementInterval = 1800;
    c.m_Cells = 3;
    c.m_CellSize = 1.0;
    c.m_AverageInterval = 120;
    c.m_MeasurementLoad = 50;
    c.m_PulseLength = 50.0;
    c.m_Blanking = 100.0;
    c.m_CompassUpdateRate = 1;
    c.m_WaveEnabled = 1;
    // Wave level 3 prints as LOW; the first profiler case covers level 1, HIGH-, and the Xb3rp
    // case level 0, HIGH.
    c.m_WavePowerLevel = 3;
    c.m_WaveSamplingCode = 0; // no 2 Hz flag: a head below 410 kHz samples at 0.75 Hz
    c.m_WaveCellMode = 0;
    c.m_WaveCellSize = 0.75;
    c.m_AstWindowStart = 10.5;
    c.m_AstWindowSize = 4.0;
    c.m_AstEnabled = 1;
    c.m_AstQualityThreshold = 100;
    c.m_SuvMode = 0;
    c.m_IceMode = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
    c.m_WaveMountingHeight = 0.5;
    c.m_WaveWord414 = 0.2;
    // The four flags of word 420 that follow alternate 1, 0, 1, 0, and so do the four report lines
    // from "Wave parameters" to "Fourier coefficients". Two neighbours exchanged in the report
    // would show up as a difference.
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit0] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3] = 0;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2] = 0;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] = 1;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit4] = 1;
    // This case sets no m_written mark; the open file is what brings the ".wap" block into the
    // listing. Write closes it with the other output files.
    ASSERT_TRUE(g.file.m_waveParamFile.Open(g.dir.path / "B.wap"));

    // "Beams Included" is padded by hand to 37, one less than other labels, because each beam
    // number brings its own leading blank; the first digit still lands in the value column. The
    // report ends without a line break after "31   Error Code", and the exact comparison includes
    // that.
    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Profile interval", "1800 sec") + L("Number of cells", "3") +
        L("Cell size", "91 cm") + L("Average interval", "120 sec") + L("Measurement load", "50 %") +
        L("Transmit pulse length", "0.45 m") + L("Blanking distance", "0.90 m") + L("Compass update rate", "1 sec") +
        L("Wave measurements", "ENABLED") + L("Wave - Powerlevel", "LOW") + L("Wave - Interval", "3600 sec") +
        L("Wave - Number of samples", "2048") + L("Wave - Sampling rate", "0.75 Hz") +
        L("Wave - Cell size", "0.75 m") + L("Wave - AST window start", "10.50 m") +
        L("Wave - AST window size", "4.00 m") + L("Wave - AST find first peak", "ENABLED") +
        L("Wave - AST threshold", "100") + L("Wave - SUV data collection", "DISABLED") +
        L("Wave - Ice data collection", "ENABLED") + L("Onboard wave processing", "ENABLED") +
        L("Distance from bottom", "0.50 m") + L("Band separation frequency", "0.20 Hz") +
        L("Wave parameters", "ENABLED") + L("Wave band parameters", "DISABLED") +
        L("Energy density spectra", "ENABLED") + L("Fourier coefficients", "DISABLED") +
        L("Serial output", "ENABLED") + L("Output format", "NMEA") + L("Analog input 1", "STANDARD") +
        L("Analog input 2", "WAVE") + L("Power output", "ENABLED") + L("Powerlevel", "LOW+") +
        L("Coordinate system", "XYZ") + L("Sound speed (user specified)", "1512 m/s") + L("Salinity", "35.0 ppt") +
        L("Distance between pings", "12.35 m") + L("Number of beams", "3") + L("Number of pings per burst", "17") +
        StandardUserTail() + StandardDumpHead() + L("System32", "0") + L("System33", "0") + L("System34", "0") +
        L("System35", "0") + L("System36", "0") + L("System38", "0") + L("System39", "0") + L("System40", "7") +
        L("System41", "0") + L("System42", "0") + L("System43", "0") + L("System44", "0") + L("System45", "0") +
        L("Start command", "Recorder deployment") + L("CRC download", "ON") + "\nHardware configuration\n" + kRule +
        L("Serial number", "SKQ 1004") + L("Hardware revision", "2 (C)") + L("Recorder size", "1 MByte") +
        L("Firmware version", "3.41 AST") + L("Velocity range", "HIGH") + L("Power output", "12V") +
        L("Sync signal data out delay", "5 sec") + L("Serial output delay", "100 msec") +
        L("Number of resends", "2") + StandardHeadSection("WHP 2004", "400") + "\n\nProcessing configuration\n" +
        kRule + L("Swellkit Version", "1.23") + L("Processing method", "MLM") + L("Wave Coordinate System", "Beam") +
        L("Spectrum Selected", "AST") + L("Wave Direction", "To") + "Beams Included" + std::string(23, ' ') +
        " 1 3\n" + L("Number of Bins for Smoothing", "32") + L("Start Frequency", "0.02 Hz") +
        L("End Frequency", "0.49 Hz") + L("Start Frequency AST", "0.10 Hz") + L("End Frequency AST", "1.00 Hz") +
        L("Frequency Step", "0.01 Hz") + L("Mounting Height", "0.50 m") + L("Directional Offset", "-1.50 deg") +
        L("Pressure Offset", "0.25 dbar") + "\n\nCurrent profile cell center distance from head (m)\n" + kRule +
        "  1    1.81\n  2    2.72\n  3    3.63\n" + "\nData file format\n" + kRule + "[" + g.base + ".wap]\n" + kTime +
        Col(7, "Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)") + Col(8, "Significant height (Hm0)", "(m)") +
        Col(9, "Mean 1/3 height (H3)", "(m)") + Col(10, "Mean 1/10 height (H10)", "(m)") +
        Col(11, "Maximum height (Hmax)", "(m)") + Col(12, "Mean Height (Hmean)", "(m)") +
        Col(13, "Mean  period (Tm02)", "(s)") + Col(14, "Peak period (Tp)", "(s)") +
        Col(15, "Mean zerocrossing period (Tz)", "(s)") + Col(16, "Mean 1/3 Period (T3)", "(s)") +
        Col(17, "Mean 1/10 Period (T10)", "(s)") + Col(18, "Maximum Period (Tmax)", "(s)") +
        Col(19, "Peak direction (DirTp)", "(deg)") + Col(20, "Directional spread (SprTp)", "(deg)") +
        Col(21, "Mean direction (Mdir)", "(deg)") + Col(22, "Unidirectivity index") +
        Col(23, "Mean Pressure", "(dbar)") + Col(24, "Mean AST distance", "(m)") +
        Col(25, "Mean AST distance (Ice)", "(m)") + Col(26, "No Detects") + Col(27, "Bad Detects") +
        Col(28, "Number of Zero-Crossings") + Col(29, "Current speed (wave cell)", "(m/s)") +
        Col(30, "Current direction (wave cell)", "(degrees)") + "31   Error Code";
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_WAVE), Crlf(expected));
}

// Differs from the profilers in most sections: three kinds of errors in the statistics, lengths in
// millimetres, inertial sensor lines in all three configuration sections, a shorter hardware
// section and no cell table.
TEST(HeaderGolden, PointVelocimeter)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "DVX 1002");
    StandardHead(r, "HVX 2002", 6000, 0x010B); // bit 8: an inertial sensor is fitted
    StandardUser(r);
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(16, 16);      // 512 / 16 = 32 Hz
    // 0x2AD3 is 10963, the number expected in "System11"; the setup section shows the same word by
    // name.
    put(24, 0x2AD3);  // data type AHRSD3
    put(58, 0x0058);  // ADV output, 0.1 mm scaling, inertial sensor on
    // Shows up as "System40" only. The setup line "Samples per burst" is printed from
    // m_BurstSamples, which is set to the same 100 below.
    put(452, 100);    // samples per burst
    Golden g(r, "SITE.dvx");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_VELOCIMETER);
    // Different from each other and from the other counts, so that a count printed on the wrong
    // line is noticed.
    g.file.m_sensorChecksumErrorCount = 3;
    g.file.m_dataGapCount = 4;
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    c.m_AnalogInput1 = 2;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag8 = 0;
    // Code 3 prints as 1.00 m/s; the lab case uses code 1, 2.50 m/s.
    c.m_VelocityRangeCode = 3;
    c.m_MeasurementInterval = 300;
    c.m_BurstSamples = 100;
    c.m_SamplingVolumePosition = 0.7351; // 73.51 x 0.1 mm rounds to 7.4 mm
    c.m_MeasurementLoad = 40;
    // In centimetres, printed in millimetres: 0.3 gives 3.0 mm.
    c.m_PulseLength = 0.3;
    c.m_CellLength = 123.6; // 124 cm
    // The pattern 0, 1, 0 goes with "START ON SYNC"; the lab case has 0, 0, 1 and expects "SAMPLE
    // ON SYNC".
    c.m_AnalogInputBits[0] = 0;
    c.m_AnalogInputBits[1] = 1;
    c.m_AnalogInputBits[2] = 0;
    c.m_AnalogOutputEnabled = 1;
    c.m_AnalogOutputRangeCode = 1;
    // The report is asked for with the velocity option, yet the probe-check file is the one
    // listed: the marks decide, not the options.
    g.file.m_written[WRITTEN_PCK] = true;

    const std::string expected =
        "[" + g.raw.string() + "]\n" + kRule + L("Number of measurements", "2") +
        L("Number of velocity checksum errors", "1") + L("Number of sensor checksum errors", "3") +
        L("Number of data gaps", "4") + L("Time of first measurement", "01/02/24 10:00:00") +
        L("Time of last measurement", "01/02/24 10:10:00") + "\nUser setup\n" + kRule + L("Sampling rate", "32 Hz") +
        L("Nominal velocity range", "1.00 m/s") + L("Burst interval", "300 sec") + L("Samples per burst", "100") +
        L("Sampling volume", "7.4 mm") + L("Measurement load", "40 %") + L("Transmit length", "3.0 mm") +
        L("Receive length", "1.24 m") + L("Output sync", "DORVEX") + L("Input sync", "START ON SYNC") +
        L("Analog output", "ENABLED") + L("Analog output range", "2.5 m/s") + L("Analog input 1", "FAST") +
        L("Analog input 2", "SLOW") + L("Power output", "DISABLED") + L("Output format", "ADV") +
        L("Velocity scaling", "0.1 mm") + L("IMU mode", "ON") + L("IMU data type", "AHRSD3") +
        L("Powerlevel", "LOW+") + L("Coordinate system", "XYZ") + L("Sound speed (user specified)", "1512 m/s") +
        L("Salinity", "35.0 ppt") + L("Distance between pings", "12.35 m") + L("Number of beams", "3") +
        StandardUserTail() + L("System1", "11") + L("System2", "22") + L("System3", "33") + L("System4", "44") +
        L("System5", "512") + L("System9", "64") + L("System10", "32") + L("System11", "10963") +
        L("System12", "0") + L("System13", "0") + L("System14", "2") + L("System16", "3") + L("System17", "1234") +
        L("System22", "3600") + L("System28", "0") + L("System29", "0") + L("System30", "0") +
        L("System31", "0 0 0 0") + L("System32", "0") + L("System33", "0") + L("System34", "0") +
        L("System35", "0") + L("System36", "0") + L("System37", "0") + L("System38", "0") + L("System39", "0") +
        L("System40", "100") + L("System41", "0") + L("System42", "0") + L("System43", "0") + L("System44", "0") +
        L("System45", "0") + L("Start command", "Recorder deployment") + L("CRC download", "ON") +
        "\nHardware configuration\n" + kRule + L("Serial number", "DVX 1002") + L("Hardware revision", "2 (C)") +
        L("Recorder size", "1 MByte") + L("Firmware version", "3.41") + L("Power output", "12V") +
        L("IMU Sensor model", "3DM-GX3-25") + StandardHeadSection("HVX 2002", "6000", true) +
        "\nData file format\n" + kRule + "[" + g.base + ".pck]\n" + " 1   Sample" + std::string(27, ' ') + "\n" +
        Col(2, "Distance", "(mm)") + Col(3, "Amplitude Beam 1", "(counts)") + Col(4, "Amplitude Beam 2", "(counts)") +
        " 5   Amplitude Beam 3                 (counts)" + "\n";
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_VELOCITY), Crlf(expected));
}

// The lab velocimeter's records: a four-beam head with its 4 x 4 matrix, no software
// version, the lab words at 494 and 508, the timing pair at 468 to 474, start command 6 and
// CRC download off.
RawConfig LabConfig()
{
    // Starts from the standard records and then overrides, so the puts after StandardUser must
    // stay after it. Both lab tests use the result, and the second changes word 16 once more.
    RawConfig r;
    StandardHardware(r, "LBR 1007");
    // The sensor word 0x0008 has just bit 3, "System 1"; four beams make the matrix 4 x 4, with
    // the same two words at 30 and 32 as its first values.
    StandardHead(r, "HLB 2007", 10000, 0x0008, 4);
    StandardUser(r);
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    // The quotient is rounded for the report: 7142.86 prints as 7143 Hz.
    put(16, 7); // 50000 / 7 = 7142.86 Hz
    put(72, 0); // no software version
    // The first and the last of eight dump lines: "System46" is the word at 494 and "System53" the
    // word at 494 + 2 x 7 = 508. Between them the dump shows zeros.
    put(494, 7);
    put(508, 9);
    // The words 468 to 474 print together as "1 0 0 4", under a second "System39" label. With the
    // outer two set, a shift by one word is visible.
    put(468, 1);
    put(474, 4);
    put(464, 6);
    put(466, 0x0002);
    return r;
}

void LabSettings(CConfig& c)
{
    // Comes first, since the lines below replace some of its values: the power level, the
    // coordinate system, the sound speed flag and the beams.
    CommonSettings(c);
    c.m_VelocityRangeCode = 1;
    c.m_LabDistanceFlag = 1;
    // Centimetres again: 0.06 prints as 0.6 mm, and the sampling volume of 0.5 as 5.0 mm.
    c.m_PulseLength = 0.06;
    c.m_SamplingVolumePosition = 0.5;
    c.m_AnalogInputBits[0] = 0;
    c.m_AnalogInputBits[1] = 0;
    c.m_AnalogInputBits[2] = 1;
    c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = 1;
    c.m_AnalogOutputEnabled = 0;
    c.m_PowerLevel = 3;
    c.m_LabFlags[CConfig::kLabFlagWord22Bit0] = 1;
    c.m_CoordinateSystem = 2;
    c.m_ModeFlag0 = 0;
    c.m_Beams = 4;
}

// The user setup, hardware and head sections of LabConfig and LabSettings.
std::string LabSections(const std::string& samplingRate)
{
    // The rate is the one value in which the two lab tests differ. The doubled labels "Output
    // sync" and "System39" are both wanted. There are no lines for deployment name, wrap mode,
    // deployment time or comments, although the records contain some of them.
    return "\nUser setup\n" + kRule + L("Sampling rate", samplingRate) + L("Nominal velocity range", "2.50 m/s") +
           L("Probe type", "FIELD") + L("Transmit length", "0.6 mm") + L("Sampling volume", "5.0 mm") +
           L("Output sync", "LUMBRANO") + L("Output sync", "MASTER") + L("Input sync", "SAMPLE ON SYNC") +
           L("Analog output", "DISABLED") + L("Velocity scaling", "1 mm") + L("Powerlevel", "HIGH-") +
           L("Coordinate system", "BEAM") + L("Sound speed", "MEASURED") + L("Salinity", "N/A") +
           L("Number of beams", "4") + L("Software version", "N/A") + L("System1", "11") + L("System2", "22") +
           L("System3", "33") + L("System4", "44") + L("System5", "512") + L("System9", "64") +
           L("System10", "32") + L("System11", "-1") + L("System12", "0") + L("System13", "0") + L("System14", "2") +
           L("System16", "3") + L("System17", "1234") + L("System22", "3600") + L("System28", "0") +
           L("System29", "0") + L("System30", "0") + L("System31", "0 0 0 0") + L("System32", "0") +
           L("System33", "0") + L("System34", "0") + L("System35", "0") + L("System36", "0") + L("System37", "0") +
           L("System38", "0") + L("System39", "0") + L("System40", "0") + L("System41", "0") + L("System42", "0") +
           L("System43", "0") + L("System44", "0") + L("System45", "0") + L("System46", "7") + L("System47", "0") +
           L("System48", "0") + L("System49", "0") + L("System50", "0") + L("System51", "0") + L("System52", "0") +
           L("System53", "9") + L("System39", "1 0 0 4") + L("Start command", "Probe check") +
           L("CRC download", "OFF") + "\nHardware configuration\n" + kRule + L("Serial number", "LBR 1007") +
           L("Hardware revision", "2 (C)") + L("Firmware version", "3.41") + L("Power output", "12V") +
           "\nHead configuration\n" + kRule + L("System 1", "1") + L("Head frequency", "10000 kHz") +
           L("Serial number", "HLB 2007") + L("Transformation matrix", "1.0000 -0.5000 0.0000 0.0000") +
           C("0.0000 0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000 0.0000") +
           HeadDumps("4");
}

// The raw file ends after the configuration records, so there is no velocity header to report and
// the section must say "*** not found ***" instead of disappearing. The ".sen" listing of this
// instrument has four columns and none for the time.
TEST(HeaderGolden, LabVelocimeter)
{
    ScopedEnv lc("LC_ALL", "C");
    Golden g(LabConfig(), "SITE.lbr");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_LAB_VELOCIMETER);
    LabSettings(g.file.m_config);
    g.file.m_written[WRITTEN_SEN] = true;

    const std::string expected =
        g.Statistics() + LabSections("7143 Hz") + "\nVelocity header\n" + kRule + "*** not found ***\n" +
        "\nData file format\n" + kRule + "[" + g.base + ".sen]\n" + Col(1, "Temperature", "(degrees C)") +
        Col(2, "Soundspeed", "(m/s)") + Col(3, "Distance", "(m)") + Col(4, "Quality", "(counts)");
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

// A lab velocimeter file run through the converter: a dated text record, two velocity
// headers (the report keeps the last one), five samples of which one fails its checksum, a
// distance record and a probe check. Header only, the report stops after the head section
// although the file holds a velocity header; with the velocity and sensor files it prints the
// header's seven lines and the three lab files.
TEST(HeaderGolden, LabVelocimeterWithVelocityHeader)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r = LabConfig();
    // Must come before Joined, which copies the words into the stream. The rate agrees with the 2
    // set on the converter further down, and makes the time of the last sample easy to work out.
    RawConfig::Put(r.user, 16, 25000); // 50000 / 25000 = 2 Hz
    Bytes data = r.Joined();
    Append(data, BuildTextRecord(MakeTime(2024, 1, 2, 10, 0, 0), "LAB RUN"));
    // Each value set here differs from that of the second header, so a report that kept the first
    // one, or mixed the two, would not match.
    LabHeaderFields earlier;
    earlier.distance = 4321;
    earlier.quality = 99;
    earlier.lag[0] = 35;
    earlier.lag[1] = 60;
    earlier.temperature = 2000;
    earlier.soundSpeed = 15000;
    Append(data, BuildLabHeader(earlier));
    for (uint8_t counter = 0; counter < 5; ++counter) {
        LvVelocityFields v;
        v.counter = counter;
        v.velocity = {100, -100, 50, 0};
        v.amplitude = {80, 81, 82, 83};
        v.correlation = {90, 91, 92, 93};
        Bytes sample = BuildLvVelocity(v);
        // Flips one bit after the record was built, so its checksum no longer fits. The length
        // does not change, and the records behind it are still found. The statistics must then
        // show 4 measurements and 1 checksum error.
        if (counter == 2)
            sample[sample.size() - 2] ^= 0x01; // a damaged sample: counted, not converted
        Append(data, sample);
    }
    // Stands after the samples in the stream, so the report also has to pick up a header that
    // arrives late.
    LabHeaderFields last;
    last.distance = 1234;    // 0.1234 m
    last.quality = -7;       // signed
    last.lag[0] = 155;
    last.lag[1] = 320;
    // 200 is above 127: treated as a signed byte it would print as -56.
    const uint8_t noise[4] = {45, 46, 47, 200};
    const uint8_t correlation[4] = {10, 20, 30, 99};
    std::copy(std::begin(noise), std::end(noise), last.noise);
    std::copy(std::begin(correlation), std::end(correlation), last.noiseCorrelation);
    last.temperature = -123; // -1.23 degrees C
    last.soundSpeed = 14876; // 1487.6 m/s
    Append(data, BuildLabHeader(last));
    // Gives the converter something to write into the sensor file in the runs with the sensor
    // option.
    SensorFields distance;
    distance.labVelocimeter = true;
    distance.temperature = 2345;
    distance.soundSpeed = 14876;
    distance.boundaryDistance = 1234;
    Append(data, BuildSensorRecord(REC_SENSOR, distance, 16));
    ProbeCheckFields probe;
    probe.sampleCount = 30;
    // 126 bytes: 6 before the blocks, then four blocks of 30 samples, one for each beam.
    probe.samples = Bytes(6 + 4 * 30, 0); // the lab velocimeter's blocks start at 14
    Append(data, BuildProbeCheck(probe));

    // The header's text is kept whatever files are written, so without the velocity files the
    // section still shows it.
    struct Case {
        uint32_t options;
        bool velocityFiles;
    };
    for (const Case& k : {Case{EXPORT_HEADER, false}, Case{EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_SENSORS, true},
                          Case{EXPORT_HEADER | EXPORT_SENSORS, false}}) {
        // A plain comparison is enough here, because none of the three runs has the full-detail
        // bit.
        const bool headerOnly = k.options == EXPORT_HEADER;
        // A new directory and a new run for each set of options, so that no file or count is
        // carried over.
        ScopedDir dir;
        ConvRun run;
        // The settings go in through this callback, which is handed the converter that Convert
        // works with.
        Convert(run, dir, data, k.options, ";", 0, nullptr, "SITE.lbr", [](CQlFile& file) {
            LabSettings(file.m_config);
            file.m_config.m_SamplingRate = 2; // a sample every 0.5 s
        });
        // Shows the last notice of the converter if the run fails; the check for an empty list
        // keeps back() from being called on nothing.
        ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
        ASSERT_EQ(run.file.m_kind, INSTRUMENT_TYPE_LAB_VELOCIMETER);

        // The first time is the text record's; the last adds 4 samples of 0.5 s, none when
        // header only.
        const std::string statistics =
            "[" + (dir.path / "SITE.lbr").string() + "]\n" + kRule +
            L("Number of measurements", headerOnly ? "N/A" : "4") +
            L("Number of checksum errors", headerOnly ? "N/A" : "1") +
            L("Time of first measurement", "01/02/24 10:00:00") +
            L("Time of last measurement", headerOnly ? "01/02/24 10:00:00" : "01/02/24 10:00:02");
        const std::string base = run.base.string();
        // Ends with the heading "Data file format" and no line break. Each block below begins with
        // one, which closes the heading or the last line of the block before it, so blocks can be
        // joined in any number and the report ends without a break.
        const std::string velocityHeader =
            "\nVelocity header\n" + kRule + L("Distance", "0.1234 m") + L("Quality", "-7 counts") +
            L("Lag1 & Lag2 used", "155 320 counts") + L("Noise amplitude (beam1-4)", "45 46 47 200 counts") +
            L("Noise correlation (beam1-4)", "10 20 30 99 %") + L("Temperature", "-1.23 degrees C") +
            L("Soundspeed", "1487.6 m/s") + "\nData file format";
        const std::string dat =
            "\n" + kRule + "[" + base + ".dat]\n" + Col(1, "File mark (opt.)", "(1-16777216)") +
            Col(2, "Time (opt.)", "(s)") + Col(3, "Ensemble counter", "(1-16777216)") + Col(4, "Status") +
            Col(5, "Velocity (Beam1|X)", "(m/s)") + Col(6, "Velocity (Beam2|Y)", "(m/s)") +
            Col(7, "Velocity (Beam3|Z)", "(m/s)") + Col(8, "Velocity (Beam4|Z2)", "(m/s)") +
            Col(9, "Amplitude (Beam1)", "(counts)") + Col(10, "Amplitude (Beam2)", "(counts)") +
            Col(11, "Amplitude (Beam3)", "(counts)") + Col(12, "Amplitude (Beam4)", "(counts)") +
            Col(13, "SNR (Beam1)", "(dB)") + Col(14, "SNR (Beam2)", "(dB)") + Col(15, "SNR (Beam3)", "(dB)") +
            Col(16, "SNR (Beam4)", "(dB)") + Col(17, "Correlation (Beam1)", "(%)") +
            Col(18, "Correlation (Beam2)", "(%)") + Col(19, "Correlation (Beam3)", "(%)") +
            Col(20, "Correlation (Beam4)", "(%)");
        const std::string sen = "\n" + kRule + "[" + base + ".sen]\n" + Col(1, "Temperature", "(degrees C)") +
                                Col(2, "Soundspeed", "(m/s)") + Col(3, "Distance", "(m)") +
                                Col(4, "Quality", "(counts)");
        // The lab velocimeter's probe-check lines carry four amplitudes, and its block says so.
        const std::string pck = "\n" + kRule + "[" + base + ".pck]\n" + " 1   Sample" + std::string(27, ' ') +
                                "\n" + Col(2, "Distance", "(mm)") + Col(3, "Amplitude Beam 1", "(counts)") +
                                Col(4, "Amplitude Beam 2", "(counts)") + Col(5, "Amplitude Beam 3", "(counts)") +
                                " 6   Amplitude Beam 4                 (counts)";
        // The velocity header section is expected in both full runs, also in the one that writes
        // no velocity files.
        const std::string after = headerOnly ? "" : velocityHeader + (k.velocityFiles ? dat + sen + pck : sen);
        EXPECT_EQ(ReadText(base + ".hdr"), Crlf(statistics + LabSections("2 Hz") + after)) << k.options;
    }
}

// High-resolution mode prints lengths in millimetres or with three decimals, splits the power
// level by ping, names the dump words from "System32" on by their use and replaces the cell table
// by one with beam and vertical distances. The Z-cell adds a matrix to the head section and a row
// 0 to that table.
TEST(HeaderGolden, HighResolutionProfilerWithZCellAndModem)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "QTM 1003");
    // Seen as "Firmware version 3.41 HR". The mode itself is switched on by m_HighResolution
    // below.
    RawConfig::Put(r.hardware, 30, OPTION_CODE_HR);
    RawConfig::Put(r.hardware, 18, 0x0008); // the firmware feature: the inductive modem lines
    StandardHead(r, "HPR 2003", 2000);
    // The Z-cell matrix has nine words from byte 200 to 216. The first and the last are set,
    // 1.0000 and -1.0000, which pins both ends of the field and its sign.
    RawConfig::Put(r.head, 200, 4096);
    RawConfig::Put(r.head, 216, static_cast<uint16_t>(-4096));
    StandardUser(r);
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(68, 0x8A00); // Z-cell, modem on, ASCII
    put(382, 42);
    // The words at 468, 470 and 472 print twice: as "System32" to "System34" with their names, and
    // again as "System46" to "System48". 0x8000 prints as 32768, so the dump takes it as unsigned.
    put(468, 1000);
    put(470, 0x8000);
    put(472, 0x4000);
    put(480, 30);
    put(482, 40);
    // 5, 6 and 7 are read from descending offsets, 462, 378 and 376, and print in the order
    // "T1Lag2", "T2Lag2", "T3Lag2". The 5 returns in "System45".
    put(462, 5);
    put(378, 6);
    put(376, 7);
    Golden g(r, "SITE.zmp");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_PROFILER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    // Overrides the 0 from CommonSettings, so it has to stay below that call.
    c.m_HighResolution = 1;
    c.m_HeadFrequency = 2000000.0;
    c.m_MeasurementInterval = 60;
    // 0.1 x 0.906308 = 0.0906, printed as 91 mm; the cell table steps by the rounded 0.091.
    c.m_CellSize = 0.1;  // vertical 0.091 m
    c.m_HrLagMode = 0;
    c.m_HrProfileRange[0] = 3.5;
    c.m_HrSecondLag = 1;
    c.m_HrLag = 0.3;     // vertical 0.27 m
    c.m_Lag2 = 40;       // 40 x 750 x 216 / 24e6 = 0.27 m, vertical 0.24 m
    c.m_ProfileExtent = 1.81;
    c.m_HorizontalVelocityRange = 0.58;
    c.m_BeamVelocityRange = 0.25;
    c.m_Cells = 3;
    c.m_AverageInterval = 30;
    c.m_Blanking = 20.0; // vertical 0.181 m
    c.m_DisplayLoad = 33;
    // Set to a different number than m_DisplayLoad so that the wrong source is noticed.
    c.m_MeasurementLoad = 99; // not the load this mode prints
    c.m_BurstMode = 1;
    c.m_BurstSamples = 512;
    // The rate is 2 to the power of the code: 3 gives 8 Hz, and the 1 of the Xb3rp case gives 2
    // Hz.
    c.m_SamplingRateCode = 3; // 8 Hz
    c.m_CompassUpdateRate = 1;
    // Belongs to "Powerlevel ping 2", HIGH-, while m_PowerLevel supplies the LOW+ of the first
    // ping.
    c.m_ZCellPowerLevel = 1;
    g.file.m_written[WRITTEN_SEN] = true;

    // The number of cells is 3 and the table has rows 0 to 2, as the Z-cell counts as one of them.
    // The ".sen" listing has burst and ensemble counters at 7 and 8, which move the error code to
    // column 9.
    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Measurement/Burst interval", "60 sec") +
        L("Cell size", "91 mm") + L("Orientation", "DOWNLOOKING") + L("Distance to bottom", "3.50 m") +
        L("Extended velocity range", "ON") + L("Pulse distance (Lag1)", "0.27 m") +
        L("Pulse distance (Lag2)", "0.24 m") + L("Profile range", "1.81 m") +
        L("Horizontal velocity range", "0.58 m/s") + L("Vertical velocity range", "0.25 m/s") +
        L("Number of cells", "3") + L("Average interval", "30 sec") + L("Blanking distance", "0.181 m") +
        L("Measurement load", "33 %") + L("Burst sampling", "ON") + L("Samples per burst", "512") +
        L("Sampling rate", "8 Hz") + L("Compass update rate", "1 sec") + L("Analog input 1", "STANDARD") +
        L("Analog input 2", "WAVE") + L("Power output", "ENABLED") + L("Powerlevel first ping", "LOW+") +
        L("Powerlevel ping 2", "HIGH-") + L("Coordinate system", "XYZ") +
        L("Sound speed (user specified)", "1512 m/s") + L("Salinity", "35.0 ppt") + L("Number of beams", "3") +
        L("Number of pings per burst", "17") + L("Software version", "3.45.12") + L("Deployment name", "RIVER") +
        L("Wrap mode", "ON") + L("Inductive modem (IMM)", "ENABLED") + L("IMM Device ID", "42") +
        L("IMM Transmit power level", "HIGH") + L("IMM Data format", "ASCII") +
        L("Deployment time", "03/05/24 06:07:08") + L("Comments", "A") + C("B") + StandardDumpHead() +
        L("System32 (PhaseToVel1)", "1000") + L("System33 (Ua1)", "32768") + L("System34 (Uah1)", "16384") +
        L("System35 (PhaseToVel2)", "0") + L("System36 (Ua2)", "0") + L("System37 (Uah2)", "0") +
        L("System38 (Lag1)", "30") + L("System39 (Lag2)", "40") + L("System40 (T1Lag2)", "5") +
        L("System41 (T2Lag2)", "6") + L("System42 (T3Lag2)", "7") + L("System42", "0") + L("System43", "0") +
        L("System44", "0") + L("System45", "5") + L("System46", "1000") + L("System47", "32768") +
        L("System48", "16384") + L("Start command", "Recorder deployment") + L("CRC download", "ON") +
        "\nHardware configuration\n" + kRule + L("Serial number", "QTM 1003") + L("Hardware revision", "2 (C)") +
        L("Recorder size", "1 MByte") + L("Firmware version", "3.41 HR") + L("Velocity range", "HIGH") +
        L("Power output", "12V") + L("Sync signal data out delay", "5 sec") + L("Serial output delay", "100 msec") +
        L("Number of resends", "2") + "\nHead configuration\n" + kRule + L("Pressure sensor", "YES") +
        L("Compass", "YES") + L("Tilt sensor", "NO") + L("System 1", "1") + L("Head frequency", "2000 kHz") +
        L("Serial number", "HPR 2003") + L("Transformation matrix", "1.0000 -0.5000 0.0000") +
        C("0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") +
        L("Z-cell transformation matrix", "1.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") +
        C("0.0000 0.0000 -1.0000") + L("Magnetometer calibration matrix", "1.0000 0.0000 0.0000") +
        C("0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") + L("Compass hard iron calibration", "-5 0 0") +
        L("Pressure sensor calibration", "40000 0 0 0") + HeadDumps("3") +
        // Z-cell: cell 0 at the head along the beam and at the vertical blanking; then n x 0.1 +
        // 0.2 along the beam and n x 0.091 + 0.181 vertical.
        "\n\nCurrent profile cell center distances from transducer head.\n"
        "Distances are in meters at nominal speed of sound (1500 m/s).\n"
        "       Beam    Vertical\n" +
        kRule + "  0    0.000    0.181\n  1    0.300    0.272\n  2    0.400    0.363\n" + "\nData file format\n" +
        kRule + "[" + g.base + ".sen]\n" + kTime.substr(0, kTime.rfind(" 6   ")) + Col(6, "Second", "(0-59.999)") + Col(7, "Burst counter") +
        Col(8, "Ensemble counter") + Col(9, "Error code") + Col(10, "Status code") +
        Col(11, "Battery voltage", "(V)") + Col(12, "Soundspeed", "(m/s)") + Col(13, "Heading", "(degrees)") +
        Col(14, "Pitch", "(degrees)") + Col(15, "Roll", "(degrees)") + Col(16, "Pressure", "(dbar)") +
        Col(17, "Temperature", "(degrees C)") + Col(18, "Analog input 1") + Col(19, "Analog input 2");
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

// Covers the lines that depend on equipment: modem, serial sensors at the external inputs, and a
// data logger with its SD card. The diagnostics file is the one listed. This kind measures a
// single cell, so there is neither a cell count nor a cell table.
TEST(HeaderGolden, CurrentMeterWithModemAndDataLogger)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "CMT 1001");
    // Firmware feature, data logger, SD card inserted, ready and supported; a data logger adds
    // the status word's bits 12-15 as recorder bits 32-35.
    RawConfig::Put(r.hardware, 18, 0x2C18);
    // Printed as "Kestal ID", with the text at 14 as its firmware version. The wave profiler case
    // uses the same text field for "Swellkit Version".
    RawConfig::Put(r.hardware, 12, 1234);
    RawConfig::Text(r.hardware, 14, "1.23");
    // Bit 12 stands for recorder bit 32, that is 4096 MByte; with the 1 MByte from the size word
    // the report shows 4097 MByte. The low digit 5 is unchanged, so the velocity range and power
    // output stay as in the other cases.
    RawConfig::Put(r.hardware, 28, 0x1005);
    StandardHead(r, "HCM 2001", 2000);
    StandardUser(r);
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(12, 128);    // 4 Hz sampling
    put(58, 0x0200); // serial CT
    // Shares bit 9, modem on, with the 0x8A00 of the high-resolution case. The other bits differ,
    // and here the report must say LOW and BINARY where that one says HIGH and ASCII.
    put(68, 0x1600); // modem on at low power, the MS5 sonde
    put(382, 7);
    Golden g(r, "SITE.mrv");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_CURRENT_METER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 12;
    // No beam angle is applied on this instrument: 37.5 cm is only rounded to 0.38 m, and the
    // blanking of 35 cm stays 0.35 m. With the cosine they would be 0.34 and 0.32.
    c.m_PulseLength = 37.5; // 38 cm
    c.m_Blanking = 35.0;
    c.m_CompassUpdateRate = 2;
    c.m_DiagnosticsEnabled = 1;
    // Printed as "Diagnostics - Number of samples"; the two-beam meter prints the same member as
    // an average interval in seconds.
    c.m_DiagnosticsSamples = 20;
    // Expected as -1 under "Diagnostics - Cell number".
    c.m_DiagnosticsBeams = 65535; // printed signed
    c.m_DiagnosticsPings = 10;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag9 = 1;
    c.m_SerialOutputFlag = 1;
    g.file.m_written[WRITTEN_DIA] = true;

    // The dump goes from "System31" straight to "System42"; the words between them are printed for
    // other kinds.
    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Measurement interval", "600 sec") + L("Sampling rate", "4 Hz") +
        L("Average interval", "60 sec") + L("Measurement load", "12 %") + L("Transmit pulse length", "0.38 m") +
        L("Blanking distance", "0.35 m") + L("Compass update rate", "2 sec") +
        L("Diagnostics measurements", "ENABLED") + L("Diagnostics - Interval", "3600 sec") +
        L("Diagnostics - Number of samples", "20") + L("Diagnostics - Cell number", "-1") +
        L("Diagnostics - Number of pings", "10") + L("Analog input 1", "STANDARD") +
        L("External input 2", "SERIAL CT") + L("External input 3", "HYDROLAB MS5") + L("Power output", "ENABLED") +
        L("Powerlevel", "LOW+") + L("Coordinate system", "XYZ") + L("Sound speed (user specified)", "1512 m/s") +
        L("Salinity", "35.0 ppt") + L("Distance between pings", "12.35 m") + L("Number of beams", "3") +
        L("Number of pings per burst", "17") + L("Software version", "3.45.12") + L("Deployment name", "RIVER") +
        L("Wrap mode", "ON") + L("Inductive modem (IMM)", "ENABLED") + L("IMM Device ID", "7") +
        L("IMM Transmit power level", "LOW") + L("IMM Data format", "BINARY") +
        L("Deployment time", "03/05/24 06:07:08") + L("Comments", "A") + C("B") + L("System1", "11") +
        L("System2", "22") + L("System3", "33") + L("System4", "44") + L("System5", "128") + L("System9", "64") +
        L("System10", "32") + L("System11", "-1") + L("System12", "0") + L("System13", "0") + L("System14", "2") +
        L("System16", "3") + L("System17", "1234") + L("System22", "3600") + L("System28", "0") +
        L("System29", "0") + L("System30", "0") + L("System31", "0 0 0 0") + L("System42", "0") +
        L("System43", "0") + L("System44", "0") + L("System45", "0") + L("Start command", "Recorder deployment") +
        L("CRC download", "ON") + "\nHardware configuration\n" + kRule + L("Serial number", "CMT 1001") +
        L("Hardware revision", "2 (C)") + L("Recorder size", "4097 MByte") + L("Firmware version", "3.41") +
        L("Velocity range", "HIGH") + L("Power output", "12V") + L("Sync signal data out delay", "5 sec") +
        L("Serial output delay", "100 msec") + L("Number of resends", "2") + L("Kestal ID", "1234") +
        L("Kestal firmware version", "1.23") + L("SD Card Inserted", "YES") + L("SD Card Ready", "YES") +
        L("SD Card Write protected", "NO") + L("SD Card Type", "SD") + L("SD Card Supported", "YES") +
        StandardHeadSection("HCM 2001", "2000") + "\nData file format\n" + kRule + "[" + g.base + ".dia]\n" + kTime +
        Col(7, "Error code") + Col(8, "Status code") + Col(9, "Velocity (Beam1|X|East)", "(m/s)") +
        Col(10, "Velocity (Beam2|Y|North)", "(m/s)") + Col(11, "Velocity (Beam3|Z|Up)", "(m/s)") +
        Col(12, "Amplitude (Beam1)", "(counts)") + Col(13, "Amplitude (Beam2)", "(counts)") +
        Col(14, "Amplitude (Beam3)", "(counts)") + Col(15, "Battery voltage", "(V)") +
        Col(16, "Soundspeed", "(m/s)") + Col(17, "Heading", "(degrees)") + Col(18, "Pitch", "(degrees)") +
        Col(19, "Roll", "(degrees)") + Col(20, "Pressure", "(dbar)") + Col(21, "Temperature", "(degrees C)") +
        Col(22, "Analog input 1") + Col(23, "Analog input 2") + Col(24, "Speed", "(m/s)") +
        "25   Direction                        (degrees)";
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_DIAGNOSTICS), Crlf(expected));
}

// The common lines of CommonSettings for kinds 2 to 5: the inputs and the power output, then
// (after kind 5's delayed start) the rest in normal mode.
std::string CommonLines()
{
    // Kept apart from CommonTail so that the large profiler can put its "Delayed start" line
    // between the two. The values are those of CommonSettings.
    return L("Analog input 1", "STANDARD") + L("Analog input 2", "WAVE") + L("Power output", "ENABLED");
}

std::string CommonTail(const std::string& beams)
{
    // The beam count is a parameter because the two-beam meter differs in it. The text ends with
    // StandardUserTail, so it needs the words of StandardUser as well as CommonSettings.
    return L("Powerlevel", "LOW+") + L("Coordinate system", "XYZ") + L("Sound speed (user specified)", "1512 m/s") +
           L("Salinity", "35.0 ppt") + L("Distance between pings", "12.35 m") + L("Number of beams", beams) +
           L("Number of pings per burst", "17") + StandardUserTail();
}

// The hardware section of StandardHardware for kinds 2 to 5 without options.
std::string StandardHardwareSection(const std::string& serial)
{
    // Just for the plain firmware text "3.41". The Xb3rp case, which expects "3.41 AST", writes
    // the section out.
    return "\nHardware configuration\n" + kRule + L("Serial number", serial) + L("Hardware revision", "2 (C)") +
           L("Recorder size", "1 MByte") + L("Firmware version", "3.41") + L("Velocity range", "HIGH") +
           L("Power output", "12V") + L("Sync signal data out delay", "5 sec") + L("Serial output delay", "100 msec") +
           L("Number of resends", "2");
}

// Has stage lines where the profilers have wave lines, and a ".sen" listing of its own with stage,
// quality and spare columns. The transformation matrix is still 3 x 3 with two beams.
TEST(HeaderGolden, TwoBeamCurrentMeterWithStage)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "MRV 1005");
    StandardHead(r, "STB 2005", 1000, 0x000B, 2);
    StandardUser(r);
    // Appears in the dump as "System37", and the 11 at 454 as "System41"; on the profilers the
    // word at 446 is the number of wave samples.
    RawConfig::Put(r.user, 446, 9);
    RawConfig::Put(r.user, 454, 11);
    Golden g(r, "SITE.jqv");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_TWO_BEAM_METER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    c.m_Beams = 2;
    c.m_MeasurementInterval = 900;
    c.m_AverageInterval = 60;
    // 2.0 x 0.906308 = 1.8126, printed as 181 cm.
    c.m_CellSize = 2.0;   // vertical 1.81 m
    c.m_Blanking = 100.0; // 0.90 m on the grid
    c.m_MeasurementLoad = 30;
    // Switched off, but the interval, average, beams and pings must be printed all the same.
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsSamples = 10;
    c.m_DiagnosticsBeams = 2;
    c.m_DiagnosticsPings = 5;
    // Set together with the stage fields: the report has "Stage measurements ENABLED" and no wave
    // lines.
    c.m_WaveEnabled = 1;
    c.m_StagePowerLevel = 0;
    // Printed as "Stage - Offset", -0.50 m; the negative value checks the sign.
    c.m_StageScale = -0.5;
    // The two words are the average interval in seconds and the quality threshold, in this order.
    c.m_StageWords[0] = 30;
    c.m_StageWords[1] = 120;
    c.m_StageCells = 25;
    g.file.m_written[WRITTEN_SEN] = true;

    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Measurement interval", "900 sec") +
        L("Average interval", "60 sec") + L("Cell size", "181 cm") + L("Blanking distance", "0.90 m") +
        L("Measurement load", "30 %") + L("Diagnostics measurements", "DISABLED") +
        L("Diagnostics - Interval", "3600 sec") + L("Diagnostics - Average interval", "10 sec") +
        L("Diagnostics - Number of beams", "2") + L("Diagnostics - Number of pings", "5") +
        L("Stage measurements", "ENABLED") + L("Stage - Powerlevel", "HIGH") + L("Stage - Offset", "-0.50 m") +
        L("Stage - Average interval", "30 sec") + L("Stage - Quality threshold", "120") +
        L("Stage - Number of pings", "25") + CommonLines() + CommonTail("2") + StandardDumpHead() +
        L("System32", "0") + L("System37", "9") + L("System38", "0") + L("System39", "0") + L("System40", "0") +
        L("System41", "11") + L("System42", "0") + L("System43", "0") + L("System44", "0") + L("System45", "0") +
        L("Start command", "Recorder deployment") + L("CRC download", "ON") + StandardHardwareSection("MRV 1005") +
        "\nHead configuration\n" + kRule + L("Pressure sensor", "YES") + L("Compass", "YES") +
        L("Tilt sensor", "NO") + L("System 1", "1") + L("Head frequency", "1000 kHz") + L("Serial number", "STB 2005") +
        L("Transformation matrix", "1.0000 -0.5000 0.0000") + C("0.0000 0.0000 0.0000") +
        C("0.0000 0.0000 0.0000") + L("Magnetometer calibration matrix", "1.0000 0.0000 0.0000") +
        C("0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") + L("Compass hard iron calibration", "-5 0 0") +
        L("Pressure sensor calibration", "40000 0 0 0") + HeadDumps("2") + "\nData file format\n" + kRule + "[" +
        g.base + ".sen]\n" + kTime + Col(7, "Blanking", "(m)") + Col(8, "Pitch", "(degrees)") +
        Col(9, "Roll", "(degrees)") + Col(10, "Pressure", "(dbar)") + Col(11, "Stage", "(m)") +
        Col(12, "Quality", "(counts)") + Col(13, "StageP", "(m)") + Col(14, "QualityP", "(counts)") +
        Col(15, "Sound speed", "(m/s)") + Col(16, "Stage meas above threshold", "(%)") +
        Col(17, "Press meas above threshold", "(%)") + Col(18, "Spare 1") + Col(19, "Spare 2") + Col(20, "Spare 3");
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

// Adds two things to the plain profiler report: seasonal sampling with two intervals, and a
// delayed start. Its dump leaves out "System32" to "System41", as the current meter's does.
TEST(HeaderGolden, LargeProfilerWithSeasonsAndDelayedStart)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "KTZ 1006");
    StandardHead(r, "CLP 2006", 1000);
    StandardUser(r);
    Golden g(r, "SITE.ktp");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_LARGE_PROFILER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    c.m_MeasurementInterval = 1200;
    c.m_Cells = 2;
    c.m_CellSize = 1.0;
    c.m_AverageInterval = 100;
    c.m_MeasurementLoad = 10;
    c.m_PulseLength = 50.0;
    c.m_Blanking = 100.0;
    c.m_CompassUpdateRate = 1;
    c.m_CalendarEnabled = 1;
    // The members hold dates as numbers of days, hence the cast. The report prints day before
    // month here, 01/03 for the first of March, unlike the month-first dates elsewhere. A start of
    // 15 September can be read one way only, which settles the order.
    c.m_CalendarStart = static_cast<DATE>(COleDateTime(2024, 3, 1, 0, 0, 0));
    c.m_CalendarEnd = static_cast<DATE>(COleDateTime(2024, 9, 15, 0, 0, 0));
    c.m_CalendarInterval1 = 600;
    c.m_CalendarInterval2 = 1800;
    c.m_CalendarFlag = 1;
    // The seconds of "Delayed start"; m_CalendarFlag above is set with it.
    c.m_CalendarWord434 = 90;
    g.file.m_written[WRITTEN_SEN] = true;

    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Profile interval", "1200 sec") + L("Number of cells", "2") +
        L("Cell size", "91 cm") + L("Average interval", "100 sec") + L("Measurement load", "10 %") +
        L("Transmit pulse length", "0.45 m") + L("Blanking distance", "0.90 m") + L("Compass update rate", "1 sec") +
        // Day and month of each season's start with its interval.
        L("Seasonal sampling", "01/03:600 - 15/09:1800 sec") + CommonLines() + L("Delayed start", "90 sec") +
        CommonTail("3") + StandardDumpHead() + L("System42", "0") + L("System43", "0") + L("System44", "0") +
        L("System45", "0") + L("Start command", "Recorder deployment") + L("CRC download", "ON") +
        StandardHardwareSection("KTZ 1006") + StandardHeadSection("CLP 2006", "1000") +
        "\n\nCurrent profile cell center distance from head (m)\n" + kRule + "  1    1.81\n  2    2.72\n" +
        "\nData file format\n" + kRule + "[" + g.base + ".sen]\n" + kTime + Col(7, "Error code") +
        Col(8, "Status code") + Col(9, "Battery voltage", "(V)") + Col(10, "Soundspeed", "(m/s)") +
        Col(11, "Heading", "(degrees)") + Col(12, "Pitch", "(degrees)") + Col(13, "Roll", "(degrees)") +
        Col(14, "Pressure", "(dbar)") + Col(15, "Temperature", "(degrees C)") + Col(16, "Analog input 1") +
        Col(17, "Analog input 2");
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

// The same instrument kind as the first case, told apart by m_IsXb3rp. The setup section prints
// lengths in millimetres or with three decimals as in high-resolution mode, but the cell table and
// the ".sen" listing are the ordinary ones.
TEST(HeaderGolden, Xb3rpProfiler)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "XB3RP108");
    StandardHead(r, "XHP 2008", 1000);
    StandardUser(r);
    RawConfig::Put(r.user, 466, 0x000B); // CRC download on; bit 3: burst sampling on this platform
    RawConfig::Put(r.user, 446, 1024);
    Golden g(r, "SITE.zmp");
    ASSERT_EQ(g.file.m_kind, INSTRUMENT_TYPE_PROFILER);
    CConfig& c = g.file.m_config;
    CommonSettings(c);
    // Has to follow CommonSettings, which sets it to 0.
    c.m_IsXb3rp = 1;
    c.m_MeasurementInterval = 300;
    c.m_Cells = 3;
    c.m_CellSize = 1.0;  // vertical 0.906 m
    c.m_Blanking = 50.0; // vertical 0.453 m
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 20;
    // A burst of one sample, yet "Burst sampling" is ON: that comes from bit 3 of the word at 466,
    // as m_BurstMode is not set here.
    c.m_BurstSamples = 1;
    c.m_SamplingRateCode = 1; // 2 Hz
    c.m_CompassUpdateRate = 300;
    // Off, so "Distance measurements" is DISABLED and column 14 of the listing is the pressure
    // again.
    c.m_AltProfileFlag = 0;
    // The wave lines are printed with their values even when the measurement is off.
    c.m_WaveEnabled = 0;
    c.m_WavePowerLevel = 0;
    c.m_WaveSamplingCode = 4; // this platform keeps the rate in Hz
    c.m_WaveCellSize = 1.0;
    g.file.m_written[WRITTEN_SEN] = true;

    // The two roundings stand side by side in this text: the setup says 906 mm and 0.453 m, while
    // the table starts from 0.91 and 0.45, so its first cell is at 1.36.
    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Measurement/Burst interval", "300 sec") +
        L("Number of cells", "3") + L("Cell size", "906 mm") + L("Blanking distance", "0.453 m") +
        L("Average interval", "60 sec") + L("Measurement load", "20 %") + L("Burst sampling", "ON") +
        L("Samples per burst", "1") + L("Sampling rate", "2 Hz") + L("Compass update rate", "300 sec") +
        L("Distance measurements", "DISABLED") + L("Wave measurements", "DISABLED") +
        L("Wave - Powerlevel", "HIGH") + L("Wave - Interval", "3600 sec") + L("Wave - Number of samples", "1024") +
        L("Wave - Sampling rate", "4 Hz") + L("Wave - Cell size", "1.00 m") + CommonLines() + CommonTail("3") +
        StandardDumpHead() + L("System32", "0") + L("System33", "0") + L("System34", "0") + L("System35", "0") +
        L("System36", "0") + L("System38", "0") + L("System39", "0") + L("System40", "0") + L("System41", "0") +
        L("System42", "0") + L("System43", "0") + L("System44", "0") + L("System45", "0") +
        L("Start command", "Recorder deployment") + L("CRC download", "ON") + "\nHardware configuration\n" + kRule +
        L("Serial number", "XB3RP108") + L("Hardware revision", "2 (C)") + L("Recorder size", "1 MByte") +
        // The platform carries the AST option.
        L("Firmware version", "3.41 AST") + L("Velocity range", "HIGH") + L("Power output", "12V") +
        L("Sync signal data out delay", "5 sec") + L("Serial output delay", "100 msec") +
        L("Number of resends", "2") + StandardHeadSection("XHP 2008", "1000") +
        // Not the high-resolution table: 0.906 on the 0.01 grid is 0.91 and the blanking 0.45.
        "\n\nCurrent profile cell center distance from head (m)\n" + kRule + "  1    1.36\n  2    2.27\n  3    3.18\n" +
        "\nData file format\n" + kRule + "[" + g.base + ".sen]\n" + kTime + Col(7, "Error code") +
        Col(8, "Status code") + Col(9, "Battery voltage", "(V)") + Col(10, "Soundspeed", "(m/s)") +
        Col(11, "Heading", "(degrees)") + Col(12, "Pitch", "(degrees)") + Col(13, "Roll", "(degrees)") +
        Col(14, "Pressure", "(dbar)") + Col(15, "Temperature", "(degrees C)") + Col(16, "Analog input 1") +
        Col(17, "Analog input 2");
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

} // namespace
