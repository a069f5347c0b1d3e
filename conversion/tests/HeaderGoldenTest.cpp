// Whole header reports compared exactly, worked by hand. The configuration records start as
// zeros with the few fields each case sets, the deployment settings are set member by member
// (their decoding from the records is tested in records/), and the beam angle is 25 degrees
// (cos 25 = 0.906308).
#include "ConvertFixtures.h"

#include "StrFormat.h"
#include "TimeZone.h"

namespace {

using namespace convtest;

const std::string kRule = std::string(69, '-') + "\n";

// An item line: the label padded to 38 and the value.
std::string L(const std::string& label, const std::string& value) { return label + std::string(38 - label.size(), ' ') + value + "\n"; }
// A continuation line under an empty label field.
std::string C(const std::string& value) { return std::string(38, ' ') + value + "\n"; }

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
    Bytes hardware = Bytes(48, 0);
    Bytes head = Bytes(224, 0);
    Bytes user = Bytes(512, 0);

    static void Put(Bytes& rec, size_t at, uint16_t v) { bytes::PutU16(rec.data(), at, v); }
    static void Text(Bytes& rec, size_t at, const std::string& text) { std::copy(text.begin(), text.end(), rec.begin() + static_cast<long>(at)); }

    Bytes Joined() const
    {
        auto frame = [](uint8_t id, const Bytes& rec) {
            return BuildRecord(id, std::span<const uint8_t>(rec.data() + 4, rec.size() - 6));
        };
        Bytes all = frame(REC_HARDWARE_CONFIG, hardware);
        Append(all, frame(REC_HEAD_CONFIG, head));
        Append(all, frame(REC_USER_CONFIG, user));
        return all;
    }
};

// The head record of the profiler cases: pressure sensor and compass, "System 1", 1000 kHz,
// a first matrix row of 1 and -0.5, a magnetometer value of 1, a hard-iron value of -5, a
// pressure calibration word of 40000 (unsigned) and 3 beams.
void StandardHead(RawConfig& r, const std::string& serial)
{
    RawConfig::Put(r.head, 4, 0x000B);
    RawConfig::Put(r.head, 6, 1000);
    RawConfig::Text(r.head, 10, serial);
    RawConfig::Put(r.head, 30, 4096);
    RawConfig::Put(r.head, 32, static_cast<uint16_t>(-2048));
    RawConfig::Put(r.head, 150, 32767);
    RawConfig::Put(r.head, 168, static_cast<uint16_t>(-5));
    RawConfig::Put(r.head, 118, 40000);
    RawConfig::Put(r.head, 220, 3);
}

// The head section of StandardHead for kinds other than 1 and 6.
std::string StandardHeadSection(const std::string& serial)
{
    return "\nHead configuration\n" + kRule + L("Pressure sensor", "YES") + L("Compass", "YES") +
           L("Tilt sensor", "NO") + L("System 1", "1") + L("Head frequency", "1000 kHz") + L("Serial number", serial) +
           L("Transformation matrix", "1.0000 -0.5000 0.0000") + C("0.0000 0.0000 0.0000") +
           C("0.0000 0.0000 0.0000") + L("Magnetometer calibration matrix", "1.0000 0.0000 0.0000") +
           C("0.0000 0.0000 0.0000") + C("0.0000 0.0000 0.0000") + L("Compass hard iron calibration", "-5 0 0") +
           L("Pressure sensor calibration", "40000 0 0 0") + L("Number of beams", "3") + L("System5", "0 0 0 0") +
           L("System7", "0 0 0 0") + C("0 0 0 0") + L("System8", "0 0 0") + C("0 0 0") + C("0 0 0") +
           L("System9", "0 0 0") + C("0 0 0") + C("0 0 0") + L("System10", "0 0 0 0") + L("System11", "0 0 0 0") +
           L("System13", "0 0 0 0") + L("System14", "0 0 0 0") + C("0 0 0 0") + L("System15", "32767 0 0 0") +
           C("0 0 0 0") + C("0 -5 0 0") + C("0 0 0 0") + L("System16", "0 0 0 0") + L("System17", "0") +
           L("System18", "0") + L("System19", "0") + L("System20", "0");
}

// The hardware record: serial, revision 2, 16 x 64 KiB of recorder, HIGH velocity range and
// 12 V power output, a data-out delay of 5 s (power-down not set), 100 ms serial delay with 2
// resends, firmware "3.41".
void StandardHardware(RawConfig& r, const std::string& serial)
{
    RawConfig::Text(r.hardware, 4, serial);
    RawConfig::Put(r.hardware, 24, 2);
    RawConfig::Put(r.hardware, 26, 16);
    RawConfig::Put(r.hardware, 28, 0x0005);
    r.hardware[34] = 5;
    r.hardware[35] = 255;
    RawConfig::Put(r.hardware, 40, 0x2064);
    RawConfig::Text(r.hardware, 42, "3.41");
}

// User words every case shares: the timing words, words 20 and 22, a signed word 24, the
// compass rate, cells and cell size words, the 32-bit interval, pings, software version
// 3.45.12, deployment name, the deployment time 2024-03-05 06:07:08 and a comment of two
// lines; start command 3 and CRC download on.
void StandardUser(RawConfig& r)
{
    auto put = [&](size_t at, uint16_t v) { RawConfig::Put(r.user, at, v); };
    put(4, 11);
    put(6, 22);
    put(8, 33);
    put(10, 44);
    put(12, 512);
    put(14, 17);
    put(20, 64);
    put(22, 32);
    put(24, 0xFFFF);
    put(30, 2);
    put(34, 3);
    put(36, 1234);
    put(54, 3600);
    put(72, 34512);
    RawConfig::Text(r.user, 40, "RIVER");
    const uint8_t clock[6] = {0x07, 0x08, 0x05, 0x06, 0x24, 0x03}; // minute, second, day, hour, year, month
    std::copy(std::begin(clock), std::end(clock), r.user.begin() + 48);
    RawConfig::Text(r.user, 256, "A\r\nB");
    put(464, 3);
    put(466, 0x0003);
}

// The lines of the user setup that the shared user words give, from "Software version" to
// the comments.
std::string StandardUserTail()
{
    return L("Software version", "3.45.12") + L("Deployment name", "RIVER") + L("Wrap mode", "ON") +
           L("Deployment time", "03/05/24 06:07:08") + L("Comments", "A") + C("B");
}

// The user-record dump of the shared words up to "System31".
std::string StandardDumpHead()
{
    return L("System1", "11") + L("System2", "22") + L("System3", "33") + L("System4", "44") + L("System5", "512") +
           L("System9", "64") + L("System10", "32") + L("System11", "-1") + L("System12", "0") +
           L("System13", "0") + L("System14", "2") + L("System16", "3") + L("System17", "1234") +
           L("System22", "3600") + L("System28", "0") + L("System29", "0") + L("System30", "0") +
           L("System31", "0 0 0 0");
}

// A converter over a raw file of the records, with its report file open.
struct Golden {
    ScopedDir dir;
    RecordingNoticeSink notices;
    CQlFile file{notices};
    BeamAngleGuard angle;
    fs::path raw;
    std::string base;

    Golden(const RawConfig& config, const char* name)
    {
        raw = dir.path / name;
        const Bytes data = config.Joined();
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<std::streamsize>(data.size()));
        EXPECT_TRUE(file.OpenDataFile(raw.string()));
        g_beamAngle = 25.0;
        base = (dir.path / "B").string();
        EXPECT_TRUE(file.m_headerFile.Open(dir.path / "B.hdr"));
        file.m_measurementCount = 2;
        file.m_checksumErrorCount = 1;
        file.m_convFirst = COleDateTime(2024, 1, 2, 10, 0, 0);
        file.m_convLast = COleDateTime(2024, 1, 2, 10, 10, 0);
    }
    std::string Write(uint32_t options)
    {
        file.WriteHeaderFile(options, base);
        EXPECT_TRUE(file.CloseOutputFiles(TRUE, true));
        return ReadText(dir.path / "B.hdr");
    }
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
    c.m_AnalogInput1 = 1;
    c.m_AnalogInput2 = 2;
    c.m_ModeFlag8 = 1;
    c.m_PowerLevel = 2;
    c.m_CoordinateSystem = 1;
    c.m_ModeFlag0 = 1;
    c.m_SoundSpeed = 1512.7;
    c.m_Salinity = 35.0;
    c.m_ReceiveRange = 1234.5;
    c.m_Beams = 3;
    c.m_WrapMode = 1;
    c.m_HighResolution = 0;
    c.m_IsXb3rp = 0;
}

const std::string kTime = " 1   Month                            (1-12)\n"
                          " 2   Day                              (1-31)\n"
                          " 3   Year\n"
                          " 4   Hour                             (0-23)\n"
                          " 5   Minute                           (0-59)\n"
                          " 6   Second                           (0-59)\n";

TEST(HeaderGolden, CurrentProfilerInNormalMode)
{
    ScopedEnv lc("LC_ALL", "C");
    RawConfig r;
    StandardHardware(r, "QTM 1003");
    StandardHead(r, "HPR 2003");
    StandardUser(r);
    RawConfig::Put(r.user, 444, 300);
    RawConfig::Put(r.user, 446, 1024);
    Golden g(r, "SITE.zmp");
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
    c.m_CurrentFlag7 = 0;
    c.m_WaveEnabled = 1;
    c.m_WavePowerLevel = 1;
    c.m_WaveSamplingCode = 0;
    c.m_WaveCellSize = 1.5;
    g.file.m_written[WRITTEN_SEN] = true;

    const std::string expected =
        g.Statistics() + "\nUser setup\n" + kRule + L("Profile interval", "600 sec") + L("Number of cells", "3") +
        L("Cell size", "91 cm") + L("Average interval", "60 sec") + L("Measurement load", "25 %") +
        L("Transmit pulse length", "0.45 m") + L("Blanking distance", "0.90 m") + L("Compass update rate", "2 sec") +
        L("Distance measurements", "DISABLED") + L("Wave measurements", "ENABLED") + L("Wave - Powerlevel", "HIGH-") +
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
        L("Number of resends", "2") + StandardHeadSection("HPR 2003") +
        // Cells at 1 x 0.91 + 0.90, 2 x 0.91 + 0.90, 3 x 0.91 + 0.90.
        "\n\nCurrent profile cell center distance from head (m)\n" + kRule + "  1    1.81\n  2    2.72\n  3    3.63\n" +
        "\nData file format\n" + kRule + "[" + g.base + ".sen]\n" + kTime + " 7   Error code\n 8   Status code\n" +
        " 9   Battery voltage                  (V)\n10   Soundspeed                       (m/s)\n" +
        "11   Heading                          (degrees)\n12   Pitch                            (degrees)\n" +
        "13   Roll                             (degrees)\n14   Pressure                         (dbar)\n" +
        "15   Temperature                      (degrees C)\n16   Analog input 1\n17   Analog input 2\n";
    EXPECT_EQ(g.Write(EXPORT_HEADER | EXPORT_SENSORS), Crlf(expected));
}

} // namespace
