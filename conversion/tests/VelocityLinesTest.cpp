// The single-point writers' lines, each worked by hand from records with hand-set fields.
#include "conversion/tests/ConvertFixtures.h"
#include "testsupport/InsRecordBuilder.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

const SYSTEMTIME kT0 = MakeTime(2024, 1, 2, 10, 0, 0);
// Has to match kT0, month first. It is 19 characters long, which the substr lengths below build
// on.
const std::string kDate = "01 02 2024 10 00 00";

// A converter holding the configuration records of the setup, as an open file would.
struct Writer {
    // The extra bits are ORed into the built word, so those of the set-up survive, and the
    // checksum is renewed because the record changed. EXPECT_TRUE is used because GoogleTest's
    // fatal assertions cannot stand in a constructor.
    explicit Writer(const ConfigSetup& setup, uint16_t hardwareConfigBits = 0)
    {
        ConfigRecords c = BuildConfigRecords(setup);
        if (hardwareConfigBits) {
            bytes::PutU16(c.hardware.data(), hwcfg::CONFIG_WORD,
                          static_cast<uint16_t>(bytes::U16(c.hardware.data(), hwcfg::CONFIG_WORD) | hardwareConfigBits));
            RefreshChecksum(c.hardware);
        }
        EXPECT_TRUE(f.m_conf.SetHardwareConfig(c.hardware));
        EXPECT_TRUE(f.m_conf.SetHeadConfig(c.head));
        EXPECT_TRUE(f.m_conf.SetUserConfig(c.user));
    }
    // Must stay above f: members are initialised in the order of declaration, and f takes a
    // reference to the sink.
    RecordingNoticeSink sink;
    CQlFile f{sink};
};

// The defaults lead to the plainest line, form D. A head serial starting with HCL selects forms A
// and B, which add the sound speed used and the depth; HCM gives C and D without them. Bit 12 of
// modeTest asks for the sonde block. The salinity word is in tenths, so 350 is 35 psu.
ConfigSetup CurrentMeter(const char* head = "HCM 2001", uint16_t modeTest = 0, uint16_t salinityWord = 350)
{
    ConfigSetup s = SetupForKind(Kind::CurrentMeter);
    s.headSerial = head;
    s.userWords[usercfg::SALINITY] = salinityWord;
    if (modeTest)
        s.userBits[usercfg::MODE_TEST] = modeTest;
    return s;
}

// The current meter's velocity record with the worked fields: error 0x0003, analog 1234,
// battery 12.3 V, sound 1500.1 m/s, attitude 123.4/1.2/-2.3, 12.345 dbar, 10.23 degC,
// velocities 0.300/0.400/-0.005 m/s and amplitudes 10/20/30.
Bytes CurrentRecord(uint8_t id = REC_VELOCITY, size_t size = 42, int beams = 3)
{
    Bytes r = BuildRecordOfSize(id, size);
    const auto clock = EncodeBcdClock(kT0);
    std::copy(clock.begin(), clock.end(), r.begin() + 4);
    bytes::PutU16(r.data(), 10, 0x0003);
    bytes::PutU16(r.data(), 12, 1234);
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15001);
    bytes::PutI16(r.data(), 18, 1234);
    bytes::PutI16(r.data(), 20, 12);
    bytes::PutI16(r.data(), 22, -23);
    // Byte 24 is the upper part of the pressure, worth 65536 counts of 0.001 dbar. It is zero
    // here, so the word at 26 alone gives 12.345.
    r[24] = 0;
    r[25] = 0x05;
    bytes::PutU16(r.data(), 26, 12345);
    bytes::PutI16(r.data(), 28, 1023);
    // The burst record has further words from 30 to 38, among them sound speed and magnetometer,
    // so its velocities start ten bytes later.
    const size_t at = id == REC_BURST_VELOCITY ? 40 : 30;
    const int16_t v[3] = {300, 400, -5};
    // Amplitudes follow directly on the velocity words, so their place depends on the beam count.
    // With three beams from 30, the words fill 30 to 35 and the amplitudes 36 to 38; with one beam
    // the amplitude is at 32. The converter's m_beams must agree with the count used here.
    for (int b = 0; b < beams; ++b) {
        bytes::PutI16(r.data(), at + 2 * b, v[b]);
        r[at + 2 * beams + b] = static_cast<uint8_t>(10 * (b + 1));
    }
    return r;
}

// Splits on white space, so a test can address one field without fixing the whole line. Date and
// time take columns 0 to 5, error 6, status 7, velocities 8 to 10, amplitudes 11 to 13, battery 14
// and sound speed 15. What follows depends on the form: HCL heads insert the sound speed used at
// 16 and move the rest.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string c; in >> c;)
        cols.push_back(c);
    return cols;
}

// Expected text for the fields of CurrentRecord, shared by the lines whose velocities are neither
// scaled nor reduced to fewer beams. Velocity words count 0.001 m/s, battery and sound speed
// tenths.
const std::string kValues = "    0.300    0.400   -0.005    10    20    30  12.3 1500.1";
const std::string kAttitude = " 123.4   1.2  -2.3  12.345";

} // namespace

// Speed is the length of the first two components, and direction is the angle from the second
// towards the first: 0.300 and 0.400 give 0.500 and atan(0.3 / 0.4) = 36.87 degrees. With one beam
// the second component is 0, hence 90.00. In beam coordinates the components are not horizontal
// axes, so both columns are zero. Analog input 2 prints 0 because its word at 16 holds the sound
// speed in these records.
TEST(VelocityLines, CurrentMeterFormsWithoutComputedSound)
{
    Bytes sonde = CurrentRecord(REC_VELOCITY_EXT, 66);
    // The low byte 0x03 is printed as the error code. The high byte 0x02 goes in front of the
    // status byte 0x05 and makes the 16-bit 0000001000000101.
    bytes::PutU16(sonde.data(), 10, 0x0203);
    // The four values lie 6 bytes apart, and each is printed with its own number of decimals.
    bytes::PutF32(sonde.data(), 42, 12.5f);
    bytes::PutF32(sonde.data(), 48, 7.25f);
    bytes::PutF32(sonde.data(), 54, 3.5f);
    bytes::PutF32(sonde.data(), 60, 4.125f);
    Bytes opposite = CurrentRecord();
    // Both components turned round: atan2 gives -143.13 degrees, and adding 360 makes it 216.87.
    bytes::PutI16(opposite.data(), 30, -300);
    bytes::PutI16(opposite.data(), 32, -400);
    struct Case {
        const char* name;
        ConfigSetup setup;
        int fixedSound; // sound-speed mode fixed at 1490 m/s
        int coordinates;
        int beams;
        Bytes record;
        std::string expected;
    } cases[] = {
        {"form D", CurrentMeter(), 0, 0, 3, CurrentRecord(),
         kDate + " 00000011 00000101" + kValues + kAttitude + "  10.23  1234     0    0.500    36.87\n"},
        {"form B, fixed sound: used 1490.0, k 1, depth", CurrentMeter("HCL 2001"), 1, 0, 3, CurrentRecord(),
         kDate + " 00000011 00000101" + kValues + " 1490.0" + kAttitude + "  12.277  10.23  1234     0    0.500    36.87\n"},
        {"form D with the sonde block and a 16-bit status", CurrentMeter("HCM 2001", 1u << 12), 0, 0, 3, sonde,
         kDate + " 00000011 0000001000000101" + kValues + kAttitude +
             "  10.23  1234     0    0.500    36.87  12.50  7.25    3.5   4.1250\n"},
        {"one beam", CurrentMeter(), 0, 0, 1, CurrentRecord(REC_VELOCITY, 42, 1),
         kDate + " 00000011 00000101    0.300    0.000    0.000    10     0     0  12.3 1500.1" + kAttitude +
             "  10.23  1234     0    0.300    90.00\n"},
        {"beam coordinates", CurrentMeter(), 0, 2, 3, CurrentRecord(),
         kDate + " 00000011 00000101" + kValues + kAttitude + "  10.23  1234     0    0.000     0.00\n"},
        {"negative direction + 360", CurrentMeter(), 0, 0, 3, opposite,
         kDate + " 00000011 00000101   -0.300   -0.400   -0.005    10    20    30  12.3 1500.1" + kAttitude +
             "  10.23  1234     0    0.500   216.87\n"},
    };
    for (const Case& c : cases) {
        // A new converter for each case keeps settings and counters of one line from reaching the
        // next.
        Writer w(c.setup);
        w.f.m_config.m_ModeFlag0 = c.fixedSound;
        w.f.m_config.m_SoundSpeed = 1490.0;
        w.f.m_config.m_CoordinateSystem = c.coordinates;
        // Tells the formatter where the amplitudes begin, so it has to equal the beam count the
        // record was built with.
        w.f.m_beams = c.beams;
        EXPECT_EQ(w.f.FormatVelocityDataLine(kT0, c.record), c.expected) << c.name;
    }
}

// The two trailing arguments appear unchanged after the time, and the magnetometer words close the
// line as raw counts.
TEST(VelocityLines, BurstLineCarriesCountersAndMagnetometer)
{
    Writer w(CurrentMeter());
    Bytes r = CurrentRecord(REC_BURST_VELOCITY, 52);
    // Printed as the second input, 777, and not taken for a sound speed. That comes from the word
    // at 30 in this record.
    bytes::PutU16(r.data(), 16, 777); // always analog input 2 here
    bytes::PutU16(r.data(), 30, 15001);
    bytes::PutI16(r.data(), 34, 11);
    bytes::PutI16(r.data(), 36, -22);
    bytes::PutI16(r.data(), 38, 33);
    EXPECT_EQ(w.f.FormatBurstVelocityLine(kT0, r, 3, 5),
              kDate + "     3     5 00000011 00000101" + kValues + kAttitude +
                  "  10.23  1234   777    0.500    36.87    11   -22    33\n");
}

TEST(VelocityLines, ConductivityAndComputedSoundForms)
{
    // Conductivity measurement: temperature (22346 - 10000) x 0.001, 4.5 S/m, status cut to 11.
    Bytes r = CurrentRecord();
    bytes::PutU16(r.data(), 10, 0x0103);
    // Holds conductivity in steps of 0.0001 S/m. Taken as a sound speed the same word would read
    // 4500.0 m/s, far outside the band checked below.
    bytes::PutU16(r.data(), 16, 45000);
    bytes::PutU16(r.data(), 28, 22346);
    {
        Writer w(CurrentMeter());
        // This flag, and not anything in the record, switches word 16 to conductivity and word 28
        // to the temperature with its offset of 10000.
        w.f.m_config.m_ModeFlag9 = 1;
        const std::vector<std::string> c = Columns(w.f.FormatVelocityDataLine(kT0, r));
        ASSERT_EQ(c.size(), 26u); // form C
        // Error word 0x0103 and status 0x05 combine to 0x0105, of which the lowest 11 bits are
        // printed.
        EXPECT_EQ(c[7], "00100000101");
        EXPECT_EQ(c[20], "12.346"); // temperature, "%7.3f"
        EXPECT_EQ(c[22], "4.5000");
        const double sound = std::stod(c[15]);
        // A band is checked instead of a number: it leaves room for the details of the sound
        // formula and still excludes the misread word.
        EXPECT_GT(sound, 1495.0); // computed for 35 psu, 12.3 degC, not the word at 16
        EXPECT_LT(sound, 1502.0);
    }
    {
        // Form A: the same salinity in settings and user record gives SS = SSU and k = 1.
        Writer w(CurrentMeter("HCL 2001"));
        w.f.m_config.m_ModeFlag9 = 1;
        const std::vector<std::string> c = Columns(w.f.FormatVelocityDataLine(kT0, r));
        // Two columns more than form C: the sound speed used at 16 and the depth at 21.
        // Temperature and conductivity move to 22 and 24.
        ASSERT_EQ(c.size(), 28u);
        EXPECT_EQ(c[8], "0.300");
        // Equal sound speeds mean a factor of 1, which is why the velocity in column 8 is still
        // the record's 0.300.
        EXPECT_EQ(c[15], c[16]);
        EXPECT_EQ(c[22], "12.35"); // "%6.2f"
        EXPECT_EQ(c[24], "4.5000");
    }
    {
        // Form B computed: velocities and speed scaled by SSU / 1500.1; with SS 0, k = 1.
        Writer w(CurrentMeter("HCL 2001", 0, 300));
        const std::vector<std::string> c = Columns(w.f.FormatVelocityDataLine(kT0, CurrentRecord()));
        ASSERT_EQ(c.size(), 27u);
        // The factor is recovered from the printed sound speed, itself rounded to one decimal.
        const double k = std::stod(c[16]) / 1500.1;
        // Three printed decimals can be off by 0.0005; the rest of the tolerance covers the
        // rounding in k. Direction stays at 36.87 exactly, since both components are scaled by the
        // same factor.
        EXPECT_NEAR(std::stod(c[8]), 0.300 * k, 0.0006);
        EXPECT_NEAR(std::stod(c[25]), 0.500 * k, 0.0006);
        EXPECT_EQ(c[26], "36.87");
        // With no measured sound speed there is nothing to divide by. The velocity is left as
        // recorded and the sound column shows 0.0.
        Bytes silent = CurrentRecord();
        bytes::PutU16(silent.data(), 16, 0);
        const std::vector<std::string> d = Columns(w.f.FormatVelocityDataLine(kT0, silent));
        EXPECT_EQ(d[8], "0.300");
        EXPECT_EQ(d[15], "0.0");
    }
}

// Records carry whole seconds only, so the converter counts the lines that share a second and adds
// a quarter for each. State passes from call to call, so one Writer serves the whole test.
TEST(VelocityLines, FastSamplingCountsQuarterSecondsWithinASecond)
{
    Writer w(CurrentMeter());
    w.f.m_fastSampling = 1;
    // The fifth line in the same second starts over at .000 instead of reaching 1.000.
    const char* expected[] = {".000", ".250", ".500", ".750", ".000"};
    for (const char* ms : expected)
        EXPECT_EQ(w.f.FormatVelocityDataLine(kT0, CurrentRecord()).substr(0, 23), kDate + ms);
    // A sixth line in the old second would have been .250, so .000 shows that a new second resets
    // the count.
    EXPECT_EQ(w.f.FormatVelocityDataLine(MakeTime(2024, 1, 2, 10, 0, 1), CurrentRecord()).substr(0, 23),
              "01 02 2024 10 00 01.000");
}

namespace {

// A point-velocimeter sample: analog 2 0x1234, 67.881 dbar, analog 1 321, velocity words
// 1234/-567/89, amplitudes 100/90/80 and correlations 95/85/75 for the beams of its id.
Bytes VelocimeterSample(uint8_t id)
{
    const int beams = id == REC_PV_VELOCITY_1BEAM ? 1 : id == REC_PV_VELOCITY_2BEAM ? 2 : 3;
    // Ten leading bytes, four for each beam and a two-byte checksum: 24, 20 and 16 bytes for
    // three, two and one beam.
    Bytes r(id == REC_PV_VELOCITY ? 24 : id == REC_PV_VELOCITY_2BEAM ? 20 : 16, 0);
    r[0] = 0xA5;
    r[1] = id;
    // Analog input 2 is split over two bytes, low here and high in r[5]: 0x1234 is the 4660 near
    // the end of the line.
    r[2] = 0x34;
    r[3] = 7;
    // Upper part of the pressure: 65536 + 2345 = 67881 counts of 0.001 dbar, printed as 67.881.
    r[4] = 1;
    r[5] = 0x12;
    bytes::PutU16(r.data(), 6, 2345);
    bytes::PutU16(r.data(), 8, 321);
    const int16_t v[3] = {1234, -567, 89};
    // Velocity words, then amplitudes, then correlations, each block packed for the actual number
    // of beams. With three beams they start at 10, 16 and 19, with one beam at 10, 12 and 13.
    for (int b = 0; b < beams; ++b) {
        bytes::PutI16(r.data(), 10 + 2 * b, v[b]);
        r[10 + 2 * beams + b] = static_cast<uint8_t>(100 - 10 * b);
        r[10 + 3 * beams + b] = static_cast<uint8_t>(95 - 10 * b);
    }
    return r;
}

} // namespace

// The sample number is printed one higher than passed, 254 as 255. The last column is the reverse
// of the good argument: 1 prints 0 and 0 prints 1. Without lineEnd a blank takes the place of the
// line feed, so that further columns can be appended.
TEST(VelocityLines, VelocimeterSampleForEachBeamCount)
{
    struct Case {
        uint8_t id;
        int good;
        bool lineEnd;
        std::string expected;
    } cases[] = {
        {REC_PV_VELOCITY, 1, true,
         "    2   255   1.2340  -0.5670   0.0890   100    90    80   25.8   17.2    8.6    95    85    75  67.881   321  "
         "4660  0\n"},
        {REC_PV_VELOCITY, 1, false,
         "    2   255   1.2340  -0.5670   0.0890   100    90    80   25.8   17.2    8.6    95    85    75  67.881   321  "
         "4660  0 "},
        {REC_PV_VELOCITY_2BEAM, 1, true,
         "    2   255   1.2340  -0.5670   0.0000   100    90     0   25.8   17.2    0.0    95    85     0  67.881   321  "
         "4660  0\n"},
        {REC_PV_VELOCITY_1BEAM, 0, true,
         "    2   255   1.2340   0.0000   0.0000   100     0     0   25.8    0.0    0.0    95     0     0  67.881   321  "
         "4660  1\n"},
    };
    for (const Case& c : cases) {
        Writer w(SetupForKind(Kind::Velocimeter));
        // The converter is set for three beams throughout, while the record id tells how many can
        // be read. Missing beams are filled with zeros, which keeps the number of columns
        // constant.
        w.f.m_beams = 3;
        // Noise levels enter the signal-to-noise columns at 0.43 dB a count: 0.43 x (100 - 40) =
        // 25.8, 0.43 x (90 - 50) = 17.2 and 0.43 x (80 - 60) = 8.6. They are set before formatting
        // because the sample does not carry them.
        w.f.m_noise[0] = 40;
        w.f.m_noise[1] = 50;
        w.f.m_noise[2] = 60;
        // The sample's own size bounds every read: 0x08 and 0x09 never reach past 16 and 20 bytes.
        EXPECT_EQ(w.f.FormatVelocimeterLine(VelocimeterSample(c.id), 2, 254, c.good, 10.0, c.lineEnd), c.expected)
            << int(c.id);
    }
}

// These formatters take their columns from different places: the system and header lines from a
// record, the probe distances from state kept in the converter.
TEST(VelocityLines, SystemHeaderAndProbeDistanceLines)
{
    Writer w(SetupForKind(Kind::Velocimeter));
    Bytes sys = BuildRecordOfSize(REC_PV_SYSTEM, 28);
    const auto clock = EncodeBcdClock(kT0);
    std::copy(clock.begin(), clock.end(), sys.begin() + 4);
    bytes::PutU16(sys.data(), 10, 123);
    bytes::PutU16(sys.data(), 12, 15001);
    bytes::PutI16(sys.data(), 14, 1234);
    bytes::PutI16(sys.data(), 16, 12);
    bytes::PutI16(sys.data(), 18, -23);
    bytes::PutI16(sys.data(), 20, 1023);
    sys[22] = 0x03;
    sys[23] = 0x05;
    bytes::PutU16(sys.data(), 24, 321);
    // The final column inverts the last argument: 0 is printed as 1, and below, 1 as 0.
    EXPECT_EQ(w.f.FormatSystemDataLine(kT0, sys, 0),
              kDate + " 00000011 00000101  12.3 1500.1 123.4   1.2  -2.3  10.23   321  1\n");
    // With the motion sensor on, heading, pitch and roll are left out of the line; temperature
    // follows directly on the sound speed.
    w.f.m_imuOn = 1;
    EXPECT_EQ(w.f.FormatSystemDataLine(kT0, sys, 1), kDate + " 00000011 00000101  12.3 1500.1  10.23   321  0\n");

    Bytes header = BuildRecordOfSize(REC_PV_VELOCITY_HEADER, 20);
    bytes::PutU16(header.data(), 10, 1024);
    // Four noise amplitudes come first and the correlations after them. The fourth amplitude is
    // the 0 in the middle, which the line passes over: it prints 40 50 60 and then 5 6 7. The line
    // ends with a blank, ready for more columns.
    const uint8_t noise[] = {40, 50, 60, 0, 5, 6, 7};
    std::copy(std::begin(noise), std::end(noise), header.begin() + 12);
    EXPECT_EQ(w.f.FormatVelocityHeaderLine(kT0, header, 3), kDate + "     3  1024    40    50    60     5     6     7 ");

    // The first set of beam values and distances is printed before the last one, each rounded to
    // one decimal: 50.66 becomes 50.7 and 60.08 becomes 60.1.
    CQlFile::ProbeState& p = w.f.m_probe;
    const float first[3] = {10.5f, 11.5f, 12.5f}, last[3] = {20.2f, 21.2f, 22.2f};
    std::copy(first, first + 3, p.firstBeamValues);
    std::copy(last, last + 3, p.lastBeamValues);
    p.firstDistance = 150.34f;
    p.firstCorrected = 50.66f;
    p.lastDistance = 160.12f;
    p.lastCorrected = 60.08f;
    EXPECT_EQ(w.f.FormatProbeDistances(),
              "    10.5    11.5    12.5   150.3    50.7    20.2    21.2    22.2   160.1    60.1\n");
}

// The sub-type byte decides which groups the record holds and the line shows: 0xCC accelerations,
// rates, magnetometer and orientation; 0xD2 the same without orientation; 0xD3 deltas and magnetic
// field; 0xC3 deltas and orientation.
TEST(VelocityLines, ImuLineForEachSubType)
{
    InsFields cc;
    // Printed one higher, as 6, like the sample counters of the other lines.
    cc.counter = 5;
    cc.subType = 0xCC;
    // In units of g and printed in m/s2: 0.5 x 9.80665 = 4.9033. The delta velocities below use
    // the same factor, 0.1 giving 0.98067.
    cc.acceleration = {0.5f, -0.25f, 2.0f};
    // In radians and printed in degrees: 0.1 x 57.2958 = 5.7296. Delta angles are converted
    // likewise, 0.01 giving 0.5730. Magnetometer and orientation values are printed without
    // conversion.
    cc.angularRate = {0.1f, 0.2f, -0.3f};
    cc.magnetometer = {0.25f, 0.5f, -0.75f};
    cc.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The timer runs at 62500 counts a second.
    cc.timer = 218750; // 3.5 s
    InsFields d2 = cc;
    d2.subType = 0xD2;
    InsFields d3 = cc;
    d3.subType = 0xD3;
    d3.deltaAngle = {0.01f, 0.02f, 0.03f};
    d3.deltaVelocity = {0.1f, 0.2f, 0.3f};
    d3.magneticField = {0.5f, 0.25f, 0.125f};
    // Copied from the 0xD3 fields to take over the deltas. The magnetic field that comes along
    // does not appear in the 0xC3 line.
    InsFields c3 = d3;
    c3.subType = 0xC3;
    const std::string lead = "    6      3.500";
    const std::string acc = "   4.9033  -2.4517  19.6133   5.7296  11.4592 -17.1887   0.2500   0.5000  -0.7500";
    const std::string deltas = "   0.5730   1.1459   1.7189   0.98067   1.96133   2.94200";
    const std::string unit = "   1.0000   0.0000   0.0000   0.0000   1.0000   0.0000   0.0000   0.0000   1.0000";
    struct Case {
        const char* name;
        InsFields fields;
        std::string expected;
    } cases[] = {
        {"0xCC", cc, lead + acc + unit + "\n"},
        {"0xD2", d2, lead + acc + "\n"},
        {"0xD3", d3, lead + deltas + "   0.5000   0.2500   0.1250\n"},
        {"0xC3", c3, lead + deltas + unit + "\n"},
    };
    for (const Case& c : cases) {
        Writer w(SetupForKind(Kind::Velocimeter));
        EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(c.fields), true), c.expected) << c.name;
    }
    // An unknown sub-type writes nothing and its counter counts as 0; a sub-type whose size
    // is not the record's is not read either.
    Writer w(SetupForKind(Kind::Velocimeter));
    InsFields other = cc;
    other.subType = 0x77;
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(other), true), "");
    EXPECT_EQ(w.f.m_imuCounter, 0);
    InsFields cut = cc;
    // A length that contradicts sub-type 0xCC: the formatter must turn the record down before it
    // reads fields that might lie beyond its end.
    cut.totalBytes = 50;
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(cut), true), "");
    // The running counter wraps with the byte and ends the line with the separator.
    InsFields next = d2;
    // Both calls must go to the same Writer, since the wrap is recognised by the byte falling from
    // 250 to 2: 256 + 2 + 1 = 259.
    next.counter = 250;
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(next), false).substr(0, 6), "  251 ");
    next.counter = 2;
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(next), false).substr(0, 6), "  259 ");
}

// With this hardware bit the time is worked out from the record counter and the sampling period
// instead of the timer: 5 x 0.25 s = 1.250, although the record's own timer says 3.5 s.
TEST(VelocityLines, ImuTimerFromTheSamplingRateWithHardwareFlag14)
{
    Writer w(SetupForKind(Kind::Velocimeter), 1u << hwcfg::CFG_FLAG14);
    InsFields d2;
    d2.subType = 0xD2;
    d2.counter = 5;
    d2.timer = 218750;
    w.f.m_config.m_SamplingRateCode = 2; // 0.25 s
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(d2), true).substr(0, 16), "    6      1.250");
    // A code beyond the table falls back on the record's own timer.
    w.f.m_config.m_SamplingRateCode = 9;
    // The same counter value again is not a wrap, so the number printed is still 6.
    EXPECT_EQ(w.f.FormatImuLine(BuildInsRecord(d2), true).substr(0, 16), "    6      3.500");
    EXPECT_EQ(w.f.FormatImuAngles(123.44, -1.26, 0.04), "123.4  -1.3   0.0\n");
}

TEST(VelocityLines, ProbeCheckLinesWithAndWithoutFullDetail)
{
    // 26 samples per beam at 1500 m/s: only sample 26 lies at a positive distance (3.05 mm).
    const int n = 26;
    // Eight leading bytes, a block of n samples for each of three beams and the checksum: 88
    // bytes.
    Bytes r = BuildRecordOfSize(REC_PROBE_CHECK, 8 + 3 * n + 2);
    bytes::PutU16(r.data(), 4, n);
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < n; ++i)
            r[8 + i + b * n] = static_cast<uint8_t>(i + 100 * b);
    Writer w(SetupForKind(Kind::Velocimeter));
    w.f.m_kind = INSTRUMENT_TYPE_VELOCIMETER;
    w.f.m_beams = 3;
    // Distances are derived from the sound speed, so it has to be set before any line is
    // formatted.
    w.f.SetSoundSpeed(1500.0);
    EXPECT_EQ(w.f.FormatProbeCheckLine(r), "   26     3.05    25   125   225\n");
    // Full detail also prints the samples without a positive distance, with -99999.00 in the
    // distance column. That gives one line for each of the 26 samples instead of a single one.
    w.f.m_options = EXPORT_VELOCITY | EXPORT_FULL_DETAIL;
    const std::string all = w.f.FormatProbeCheckLine(r);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), n);
    EXPECT_EQ(all.substr(0, all.find('\n') + 1), "    1 -99999.00     0   100   200\n");
    // A count whose blocks do not fit the record writes nothing.
    bytes::PutU16(r.data(), 4, 27);
    EXPECT_FALSE(w.f.ProbeCheckFits(r));
    EXPECT_EQ(w.f.FormatProbeCheckLine(r), "");
}

// The lab instrument uses its own scales: distance in 0.1 mm, so 1234 is 0.1234 m, temperature in
// 0.01 degrees and sound speed in 0.1 m/s. Quality is signed and printed as it stands.
TEST(VelocityLines, LabHeaderVelocityAndDistanceLines)
{
    Writer w(SetupForKind(Kind::LabVelocimeter));
    Bytes header = BuildRecordOfSize(REC_LV_HEADER, 42);
    bytes::PutU16(header.data(), 4, 1234);
    bytes::PutI16(header.data(), 6, -5);
    bytes::PutU16(header.data(), 8, 12);
    bytes::PutU16(header.data(), 10, 34);
    const uint8_t nc[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(std::begin(nc), std::end(nc), header.begin() + 12);
    bytes::PutI16(header.data(), 20, 2345);
    bytes::PutU16(header.data(), 22, 14876);
    EXPECT_EQ(w.f.FormatLabHeader(header), "Distance                              0.1234 m\n"
                                           "Quality                               -5 counts\n"
                                           "Lag1 & Lag2 used                      12 34 counts\n"
                                           "Noise amplitude (beam1-4)             1 2 3 4 counts\n"
                                           "Noise correlation (beam1-4)           5 6 7 8 %\n"
                                           "Temperature                           23.45 degrees C\n"
                                           "Soundspeed                            1487.6 m/s\n");

    // Three beams, one cell; SNR against noise 8, 1 (taken as 1) and 20, an amplitude of 0 as 1.
    Bytes v = {0xA5, REC_LV_VELOCITY, 0x02, 41, 0, 0, 0, 0, 0, 0, 40, 0, 200, 90, 80, 70, 0, 0};
    bytes::PutI16(v.data(), 4, -1234);
    bytes::PutI16(v.data(), 6, 2345);
    bytes::PutI16(v.data(), 8, 100);
    // Signal to noise is logarithmic here, unlike the velocimeter's linear form: 20 log10(40 / 8)
    // = 14.0 and 20 log10(200 / 20) = 20.0. The amplitude of 0 is raised to 1, because its
    // logarithm does not exist, and gives 0.0 against noise 1.
    w.f.m_noise[0] = 8;
    w.f.m_noise[1] = 1;
    w.f.m_noise[2] = 20;
    const std::string values =
        "  -1.2340   2.3450   0.1000    40     0   200   14.0    0.0   20.0    90    80    70\n";
    EXPECT_EQ(w.f.FormatLabVelocityLine(v, 41), "      42 00000010" + values);
    // Adds a leading time column, taken from the index as passed: 41 x 0.04 = 1.640, while the
    // sample number beside it is 42.
    w.f.m_velocityTime = 1;
    w.f.m_sampleInterval = 0.04;
    EXPECT_EQ(w.f.FormatLabVelocityLine(v, 41), "    1.640       42 00000010" + values);

    // Two beams of two cells: element b x cells + c, cell by cell.
    Bytes two(4 + 4 * 4 + 2, 0);
    two[0] = 0xA5;
    two[1] = REC_LV_VELOCITY;
    two[2] = 0x05;
    const int16_t words[4] = {100, 200, 300, 400}; // b0c0, b0c1, b1c0, b1c1
    for (int i = 0; i < 4; ++i) {
        bytes::PutI16(two.data(), 4 + 2 * i, words[i]);
        two[12 + i] = 10;
        two[16 + i] = 50;
    }
    // Switched off again, as w is still the converter of the lines above. Noise equal to the
    // amplitude of 10 makes each ratio 0.0 dB.
    w.f.m_velocityTime = 0;
    w.f.m_noise[0] = w.f.m_noise[1] = 10;
    // The order changes on the way out: the first cell shows 0.1000 and 0.3000, elements 0 and 2,
    // and the second cell 0.2000 and 0.4000.
    EXPECT_EQ(w.f.FormatLabVelocityLine(two, 0),
              "       1 00000101   0.1000   0.3000    10    10    0.0    0.0    50    50   0.2000   0.4000    10    10 "
              "   0.0    0.0    50    50\n");

    // The record id is the one the two-beam meter uses for its sensor record, but size and layout
    // differ, so the formatter has to be chosen by instrument and not by id alone.
    Bytes distance = BuildRecordOfSize(REC_SENSOR, 16);
    bytes::PutI16(distance.data(), 4, 2345);
    bytes::PutU16(distance.data(), 6, 14876);
    bytes::PutU16(distance.data(), 8, 1234);
    bytes::PutI16(distance.data(), 10, 77);
    EXPECT_EQ(w.f.FormatDistanceLine(distance), " 23.45 1487.6    0.1234    77\n");
}

// The sensor line splits its pressure like the velocimeter sample: the byte at 12 counts 65536 and
// the word at 14 adds 2345, giving 67.881.
TEST(VelocityLines, SensorAndTwoBeamProfileLines)
{
    Writer w(SetupForKind(Kind::TwoBeamMeter));
    Bytes sensor = BuildRecordOfSize(REC_SENSOR, 32);
    bytes::PutU16(sensor.data(), 4, 123);
    bytes::PutI16(sensor.data(), 6, -45);
    bytes::PutI16(sensor.data(), 8, 67);
    sensor[12] = 1;
    bytes::PutU16(sensor.data(), 14, 2345);
    bytes::PutI16(sensor.data(), 16, 1023);
    bytes::PutI16(sensor.data(), 18, 1);
    bytes::PutI16(sensor.data(), 20, -2);
    bytes::PutI16(sensor.data(), 22, 3);
    EXPECT_EQ(w.f.FormatSensorRecordLine(sensor), " 12.3  -4.5   6.7   0.0     1  67.881  10.23     1    -2     3\n");

    Bytes p = BuildRecordOfSize(REC_TWO_BEAM_PROFILE, 42);
    bytes::PutU16(p.data(), 10, 0x0003);
    bytes::PutI16(p.data(), 12, 1023);
    bytes::PutU16(p.data(), 14, 123);
    bytes::PutU16(p.data(), 16, 15001);
    p[19] = 0x05;
    bytes::PutU16(p.data(), 20, 100);
    bytes::PutU16(p.data(), 22, 200);
    // Stored beam by beam and printed cell by cell: 0.100 and -0.300 with amplitudes 11 and 21,
    // then 0.200 and 0.400 with 12 and 22.
    const int16_t words[4] = {100, 200, -300, 400}; // b0c0, b0c1, b1c0, b1c1
    const uint8_t amps[4] = {11, 12, 21, 22};
    for (int i = 0; i < 4; ++i) {
        bytes::PutI16(p.data(), 28 + 2 * i, words[i]);
        p[36 + i] = amps[i];
    }
    // Both counts fix the layout: 2 x 2 words from 28 end at 36, where the amplitudes begin.
    w.f.m_beams = 2;
    w.f.m_cells = 2;
    EXPECT_EQ(w.f.FormatTwoBeamProfileLine(kT0, p),
              kDate + " 00000011 00000101  12.3 1500.1  10.23   100   200     0.100   -0.300    11    21    0.200    "
                      "0.400    12    22\n");
}

// Scaling applies to a line as a whole. Form D shows two inputs, so with the second scaling null
// both stay raw. Form C has conductivity in place of the second input, so the first scaling is
// enough.
TEST(VelocityLines, AnalogScalingNeedsBothScalingsWhereTwoInputsPrint)
{
    // Lives outside the loop, so the pointer given to each converter stays valid while that
    // converter exists.
    CAnalogInput one;
    one.SetScaling(CAnalogInput::kNone, 0.0, 5.0, 0.0, 100.0, 0.0);
    Bytes conductivity = CurrentRecord();
    bytes::PutU16(conductivity.data(), 10, 0x0103);
    struct Case {
        const char* name;
        int conductivityFlag;
        bool scaled; // AI1 printed as "%5.1lf" of the scaling
    } cases[] = {{"form D prints both inputs raw", 0, false}, {"form C scales AI1 alone", 1, true}};
    for (const Case& c : cases) {
        Writer w(CurrentMeter());
        w.f.m_config.m_ModeFlag9 = c.conductivityFlag;
        w.f.m_analogScaling = 1;
        w.f.SetAnalogScaling(&one, nullptr);
        const std::vector<std::string> cols = Columns(w.f.FormatVelocityDataLine(kT0, conductivity));
        // Column 21 is the first analog input in both forms, as they differ only behind it.
        const std::string ai1 = cols[21];
        EXPECT_EQ(ai1 == "1234", !c.scaled) << c.name << " " << ai1;
        EXPECT_EQ(ai1.find('.') != std::string::npos, c.scaled) << c.name << " " << ai1;
    }
}
