// Whole conversions of single-point, two-beam and wave files through CQlFile::Convert, with
// the first lines of each output worked by hand.
#include "conversion/tests/ConvertFixtures.h"
#include "testsupport/InsRecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace convtest;

namespace {

// Base time of the timed records below, printed month first as "01 02 2024 10 00 00" in the
// expected lines. Tests that need a later record derive it from this with AddSeconds.
const SYSTEMTIME kT0 = MakeTime(2024, 1, 2, 10, 0, 0);

// Puts the clock at byte 4 and leaves the checksum alone, so that a caller can still write other
// fields. The result has to go through Sealed after its last change, or the run takes the record
// as damaged.
Bytes Timed(uint8_t id, size_t size, const SYSTEMTIME& t)
{
    Bytes r = BuildRecordOfSize(id, size);
    const auto clock = EncodeBcdClock(t);
    std::copy(clock.begin(), clock.end(), r.begin() + 4);
    return r;
}

// Works on its own copy, so a record held by the caller stays unsealed and can be altered and
// sealed again. Sealing must be the last step, because a byte changed afterwards no longer agrees
// with the checksum.
Bytes Sealed(Bytes r)
{
    RefreshChecksum(r);
    return r;
}

// The word 4 and the three bytes of 40 return as columns of the ".vhd" line. The 40s are also the
// noise level taken off the amplitudes in ".dat": (100 - 40) x 0.43 gives 25.8.
Bytes VelocityHeader(const SYSTEMTIME& t)
{
    Bytes r = Timed(REC_PV_VELOCITY_HEADER, 42, t);
    bytes::PutU16(r.data(), 10, 4);
    r[12] = r[13] = r[14] = 40;
    return Sealed(r);
}

// The two words use different scales in the ".sen" line: 15000 prints as 1500.0 and 1000 as 10.00.
Bytes System(const SYSTEMTIME& t)
{
    Bytes r = Timed(REC_PV_SYSTEM, 28, t);
    bytes::PutU16(r.data(), 12, 15000);
    bytes::PutI16(r.data(), 20, 1000);
    return Sealed(r);
}

// Sample with counter byte c, velocity word 1000 on beam 1, amplitudes 100, correlations 90.
Bytes Sample(uint8_t c)
{
    // Starting from zeros keeps the velocities of beams 2 and 3 at 0.0000 in the expected lines.
    // No clock is written: a sample takes its place from the header before it and from its counter
    // byte.
    Bytes r(24, 0);
    r[0] = 0xA5;
    r[1] = REC_PV_VELOCITY;
    r[3] = c;
    bytes::PutI16(r.data(), 10, 1000);
    r[16] = r[17] = r[18] = 100;
    r[19] = r[20] = r[21] = 90;
    return Sealed(r);
}

// Splits on white space, so it counts columns whatever their padding. Two numbers printed without
// a gap between them would count as one column.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string c; in >> c;)
        cols.push_back(c);
    return cols;
}

// Takes n characters starting at from, counted from 0. A line shorter than from makes substr throw
// std::out_of_range.
std::string Col(const std::string& line, int from, int n) { return line.substr(static_cast<size_t>(from), static_cast<size_t>(n)); }

} // namespace

// The counter column is the counter byte plus one, carried on when the byte wraps: 254 and 255
// give 255 and 256, the repaired sample gives 257, and byte 1 after the wrap gives 256 + 1 + 1 =
// 258. A new velocity header raises the first column to 2 and starts the count afresh, so byte 0
// gives 1.
TEST(PointRun, VelocimeterCountersRepairAndHeaderLines)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    setup.userWords[usercfg::BEAMS] = 3;
    DataFileBuilder b(setup);
    b.Add(VelocityHeader(kT0));
    b.Add(System(kT0));
    b.Add(Sample(254));
    b.Add(Sample(255));
    Bytes bad = Sample(0);
    bad[23] ^= 0x40; // checksum fails: a copy of the previous sample, counter + 1
    b.Add(bad);
    b.Add(Sample(1));
    b.Add(VelocityHeader(AddSeconds(kT0, 60)));
    b.Add(Sample(0));
    ConvRun run;
    // The extension has to suit the configured kind. A name that disagrees with the configuration
    // still opens, but adds an "Invalid file type." notice, as the OpenScan tests show.
    Convert(run, dir, b.Data(), EXPORT_VELOCITY | EXPORT_SENSORS, ";", 0, nullptr, "P.dvx");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> dat = Lines(ReadText(run.base.string() + ".dat"));
    ASSERT_EQ(dat.size(), 5u);
    const char* counters[] = {"    1   255", "    1   256", "    1   257", "    1   258", "    2     1"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dat[i].substr(0, 11), counters[i]) << i;
    // 1000 x 0.001 m/s; SNR (100 - 40) x 0.43; checksum column 1 for the repaired sample only.
    EXPECT_EQ(dat[0], "    1   255   1.0000   0.0000   0.0000   100   100   100   25.8   25.8   25.8    90    90    90"
                      "   0.000     0     0  0");
    EXPECT_EQ(dat[2].substr(dat[2].size() - 2), " 1");
    // Repairing the sample does not hide the damage: the line is written and the error is still
    // counted.
    EXPECT_EQ(run.file.GetChecksumErrorCount(), 1);

    // Each ".vhd" line is completed by the next header and by the end of the run.
    const std::vector<std::string> vhd = Lines(ReadText(run.base.string() + ".vhd"));
    ASSERT_EQ(vhd.size(), 2u);
    const std::string zeros = "     0.0     0.0     0.0     0.0     0.0     0.0     0.0     0.0     0.0     0.0";
    // The number after the clock is the header's own count, 1 and then 2, and is the same number
    // that opens the ".dat" lines of the samples following that header.
    EXPECT_EQ(vhd[0], "01 02 2024 10 00 00     1     4    40    40    40     0     0     0 " + zeros);
    EXPECT_EQ(vhd[1], "01 02 2024 10 01 00     2     4    40    40    40     0     0     0 " + zeros);
    const std::vector<std::string> sen = Lines(ReadText(run.base.string() + ".sen"));
    ASSERT_EQ(sen.size(), 1u);
    EXPECT_EQ(sen[0], "01 02 2024 10 00 00 00000000 00000000   0.0 1500.0   0.0   0.0   0.0  10.00     0  0");
}

// This setup leaves SYSTEM11 unset, unlike the orientation tests further down, so the sample line
// is finished on its own and the inertial record gets a separate line between the two samples.
TEST(PointRun, ImuRecordsOnTheirOwnLineWhenTheSensorGivesNoOrientation)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    setup.userWords[usercfg::BEAMS] = 3;
    DataFileBuilder b(setup);
    b.Add(VelocityHeader(kT0));
    b.Add(System(kT0));
    b.Add(Sample(0));
    Bytes imu = BuildRecordOfSize(REC_INS_DATA, 50);
    imu[4] = 3;
    imu[5] = 0xD2;
    // 62500 timer ticks print as 1.000, which makes a tick 16 microseconds. The counter byte 3
    // prints as 4, one higher, just as sample counters do.
    bytes::PutU32(imu.data(), 42, 62500);
    b.Add(Sealed(imu));
    b.Add(Sample(1));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_VELOCITY, ";", 0, nullptr, "P.dvx");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> dat = Lines(ReadText(run.base.string() + ".dat"));
    ASSERT_EQ(dat.size(), 3u);
    EXPECT_EQ(dat[1], "    4      1.000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000");
    // The inertial line takes no sample number: the next sample, with counter byte 1, is still
    // number 2.
    EXPECT_EQ(dat[2].substr(0, 11), "    1     2");
}

// A lab-velocimeter file: a header, three samples, a distance record and a probe check; the
// text records given come before the samples.
Bytes LabVelocimeterFile(const std::vector<std::string>& texts = {})
{
    DataFileBuilder b(SetupForKind(Kind::LabVelocimeter));
    for (const std::string& t : texts) b.Add(BuildTextRecord(kT0, t));
    Bytes header = BuildRecordOfSize(REC_LV_HEADER, 42);
    // The word 1234 counts tenths of a millimetre and appears as "0.1234 m" in the header text.
    bytes::PutU16(header.data(), 4, 1234);
    bytes::PutI16(header.data(), 20, 2345);
    bytes::PutU16(header.data(), 22, 14876);
    b.Add(Sealed(header));
    for (uint8_t c = 0; c < 3; ++c) {
        Bytes v(18, 0);
        v[0] = 0xA5;
        v[1] = REC_LV_VELOCITY;
        // This byte is printed bit by bit in ".dat": 0x02 becomes 00000010.
        v[2] = 0x02;
        v[3] = c;
        bytes::PutI16(v.data(), 4, 1000);
        v[10] = v[11] = v[12] = 10;
        b.Add(Sealed(v));
    }
    // Holds the same three values as the header, but at other offsets. The ".sen" line shows them
    // scaled: 2345 as 23.45, 14876 as 1487.6 and 1234 as 0.1234.
    Bytes distance = BuildRecordOfSize(REC_SENSOR, 16);
    bytes::PutI16(distance.data(), 4, 2345);
    bytes::PutU16(distance.data(), 6, 14876);
    bytes::PutU16(distance.data(), 8, 1234);
    b.Add(Sealed(distance));
    // The size is 14 bytes of head, four beams of 30 one-byte samples and 2 bytes of checksum, 136
    // in all. The word at byte 4 must agree with the 30 samples for each beam.
    Bytes probe = BuildRecordOfSize(REC_PROBE_CHECK, 14 + 4 * 30 + 2);
    bytes::PutU16(probe.data(), 4, 30);
    b.Add(Sealed(probe));
    return b.Data();
}

TEST(PointRun, LabVelocimeterTextAndBinaryFiles)
{
    ScopedDir dir;
    const Bytes data = LabVelocimeterFile();
    ConvRun run;
    Convert(run, dir, data, EXPORT_VELOCITY | EXPORT_SENSORS | EXPORT_BINARY_VELOCITY, ";", 0, nullptr, "L.lbr");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> dat = Lines(ReadText(run.base.string() + ".dat"));
    ASSERT_EQ(dat.size(), 3u);
    EXPECT_EQ(dat[0].substr(0, 26), "       1 00000010   1.0000");
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".sen")), std::vector<std::string>{" 23.45 1487.6    0.1234     0"});
    // Samples 25 to 30 of four beams lie at a positive distance at 1500 m/s.
    const std::vector<std::string> pck = Lines(ReadText(run.base.string() + ".pck"));
    ASSERT_EQ(pck.size(), 5u);
    EXPECT_EQ(pck[0], "   26     3.05     0     0     0     0");
    // 554 bytes stand apart from the samples and each of the three samples takes 20, so the file
    // has 614 bytes.
    EXPECT_EQ(fs::file_size(run.base.string() + ".adv"), 554u + 3 * 20u);
    EXPECT_NE(run.file.m_labHeaderText.find("0.1234 m"), std::string::npos);
}

// A lab velocimeter keeps no state log: the bit asks for nothing, and every other file is
// written as without it.
TEST(PointRun, LabVelocimeterWithTheStateLogBitWritesItsOtherFiles)
{
    const uint32_t options = EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_SENSORS | EXPORT_BINARY_VELOCITY;
    // Each run gets its own folder. Both use the same file name, so in one folder the second run
    // would write over the files it is compared with.
    ScopedDir plainDir, loggedDir;
    ConvRun plain, logged;
    Convert(plain, plainDir, LabVelocimeterFile(), options, ";", 0, nullptr, "L.lbr");
    Convert(logged, loggedDir, LabVelocimeterFile(), options | EXPORT_SYSTEM_STATE, ";", 0, nullptr, "L.lbr");
    ASSERT_TRUE(plain.result);
    // Calling back() on an empty vector is undefined behaviour, so the last notice is added to the
    // failure message only when there is one.
    ASSERT_TRUE(logged.result) << (logged.notices.notices.empty() ? "" : logged.notices.notices.back());
    EXPECT_TRUE(logged.notices.notices.empty());
    EXPECT_EQ(logged.file.GetMeasurementCount(), 3);
    EXPECT_FALSE(fs::exists(logged.base.string() + ".ssl"));
    for (const char* ext : {".dat", ".sen", ".pck", ".adv"}) {
        const std::string expected = ReadText(plain.base.string() + ext);
        // Without this check two empty texts would compare equal and the test would pass without
        // proving anything.
        EXPECT_FALSE(expected.empty()) << ext;
        EXPECT_EQ(ReadText(logged.base.string() + ext), expected) << ext;
    }
    EXPECT_TRUE(fs::exists(logged.base.string() + ".hdr"));
}

// A text record may carry a file mark, which no line shows: marks of any size or shape, wherever
// the text has them, leave every file as it is without them.
TEST(PointRun, LabVelocimeterFileMarksChangeNoOutput)
{
    const uint32_t options = EXPORT_VELOCITY | EXPORT_SENSORS | EXPORT_BINARY_VELOCITY;
    ScopedDir plainDir;
    ConvRun plain;
    Convert(plain, plainDir, LabVelocimeterFile(), options, ";", 0, nullptr, "L.lbr");
    ASSERT_TRUE(plain.result);
    // The cases are a plain number, one too large for 64 bits, one just below the 32-bit minimum
    // and placed after other text, and three records in a row of which the first has no number and
    // the second has no digits.
    const std::vector<std::vector<std::string>> marks = {
        {"File mark: 7"},
        {"File mark: 99999999999999999999999"},
        {"note. File mark:-2147483649"},
        {"File mark:", "File mark: x", "File mark: 3"},
    };
    for (const std::vector<std::string>& texts : marks) {
        SCOPED_TRACE(texts.front());
        ScopedDir dir;
        ConvRun run;
        Convert(run, dir, LabVelocimeterFile(texts), options, ";", 0, nullptr, "L.lbr");
        ASSERT_TRUE(run.result);
        for (const char* ext : {".dat", ".sen", ".pck"})
            EXPECT_EQ(ReadText(run.base.string() + ext), ReadText(plain.base.string() + ext)) << ext;
    }
}

// Both record kinds share one layout here and differ only in id and clock. The id alone sends the
// line to ".dat" or to ".dia", so the same expected text serves for both.
TEST(PointRun, CurrentMeterDataAndDiagnostics)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::CurrentMeter);
    setup.userWords[usercfg::BEAMS] = 3;
    DataFileBuilder b(setup);
    for (uint8_t id : {REC_VELOCITY, REC_DIAG_DATA}) {
        // One second apart: a repeated second would be a time discrepancy.
        Bytes r = Timed(id, 42, AddSeconds(kT0, id == REC_DIAG_DATA ? 1 : 0));
        bytes::PutU16(r.data(), 16, 15000);
        bytes::PutI16(r.data(), 30, 300);
        bytes::PutI16(r.data(), 32, 400);
        b.Add(Sealed(r));
    }
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_VELOCITY | EXPORT_DIAGNOSTICS, ";", 0, nullptr, "C.mrv");
    ASSERT_TRUE(run.result);
    // The last two columns are derived from the velocities 0.300 and 0.400: the speed is sqrt(0.09
    // + 0.16) = 0.500, and the direction is atan2(0.300, 0.400) = 36.87 degrees, measured from the
    // second component towards the first.
    const std::string expected = " 00000000 00000000    0.300    0.400    0.000     0     0     0   0.0 "
                                 "1500.0   0.0   0.0   0.0   0.000   0.00     0     0    0.500    36.87";
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".dat")), std::vector<std::string>{"01 02 2024 10 00 00" + expected});
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".dia")), std::vector<std::string>{"01 02 2024 10 00 01" + expected});
}

TEST(PointRun, TwoBeamMeterStageAndRangeFiles)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::TwoBeamMeter);
    setup.userWords[usercfg::BEAMS] = 2;
    // The size of the profile record overrides this single cell. The 48 bytes below are 28 of
    // head, 2 x 3 cells of 3 bytes and 2 of checksum, so the ".dat" line carries three groups of
    // four columns.
    setup.userWords[usercfg::CELLS] = 1;
    DataFileBuilder b(setup);
    Bytes shortStage = BuildRecordOfSize(REC_STAGE, 34);
    bytes::PutU16(shortStage.data(), 4, 500);
    b.Add(Sealed(shortStage)); // before any ".dat" line: nothing
    Bytes profile = Timed(REC_TWO_BEAM_PROFILE, 48, kT0); // two beams of three cells
    bytes::PutU16(profile.data(), 16, 15000);
    bytes::PutI16(profile.data(), 28, 100);
    b.Add(Sealed(profile));
    b.Add(Sealed(shortStage));
    // Two bytes more than the short form send the record to ".stg" instead of ".sen". The 7 at
    // byte 32 appears as the next to last column there, which shows that this record made the
    // line.
    Bytes longStage = BuildRecordOfSize(REC_STAGE, 36);
    bytes::PutU16(longStage.data(), 4, 500);
    longStage[32] = 7;
    b.Add(Sealed(longStage));
    // Two beams of two cells follow the 32 bytes of head, one whole beam after the other: 11 and
    // 12 go to ".ra1", 21 and 22 to ".ra2". The word at byte 10 gives the cells of a beam.
    Bytes range = Timed(REC_RAW_AMPLITUDE, 32 + 2 * 2 + 2, AddSeconds(kT0, 1));
    bytes::PutU16(range.data(), 10, 2);
    range[32] = 11;
    range[33] = 12;
    range[34] = 21;
    range[35] = 22;
    b.Add(Sealed(range));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_VELOCITY | EXPORT_SENSORS | EXPORT_RANGE, ";", 0, nullptr, "T.jqv");
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    const std::vector<std::string> dat = Lines(ReadText(run.base.string() + ".dat"));
    ASSERT_EQ(dat.size(), 1u) << run.file.GetDataGapCount() << " " << run.file.m_beams << " " << run.file.m_cells;
    EXPECT_EQ(dat[0], "01 02 2024 10 00 00 00000000 00000000   0.0 1500.0   0.00     0     0     0.100    0.000     0     0"
                      "    0.000    0.000     0     0    0.000    0.000     0     0");
    const std::vector<std::string> sen = Lines(ReadText(run.base.string() + ".sen"));
    ASSERT_EQ(sen.size(), 1u);
    // Stage records are given no clock here; the line shows the time of the profile that came
    // before.
    EXPECT_EQ(sen[0], "01 02 2024 10 00 00   0.500   0.0   0.0   0.000   0.000     0   0.000     0    0.0     0     0     0"
                      "     0     0");
    const std::vector<std::string> stg = Lines(ReadText(run.base.string() + ".stg"));
    ASSERT_EQ(stg.size(), 1u);
    EXPECT_EQ(Col(stg[0], 0, 7), "  0.500");
    EXPECT_EQ(stg[0].substr(stg[0].size() - 12), "     7     0");
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".ra1")),
              std::vector<std::string>{"01 02 2024 10 00 01   0.000     0     0     0     0    11    12"});
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".ra2")),
              std::vector<std::string>{"01 02 2024 10 00 01   0.000     0     0     0     0    21    22"});
}

TEST(PointRun, WaveProfilerResultFiles)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 1;
    DataFileBuilder b(setup);
    WaveHeaderFields h;
    h.time = kT0;
    h.samples = 2048;
    b.Add(BuildWaveHeaderRecord(h));
    // The level file puts ten values on a line, so 25 samples give two full lines and a rest of
    // five, covering both cases.
    for (int k = 0; k < 25; ++k) {
        WaveSampleFields s;
        s.pressure = 12340;
        s.velocity[0] = 100;
        b.Add(BuildWaveSampleRecord(s));
    }
    WaveParamsFields p;
    p.time = kT0;
    p.hm0 = 1234;
    b.Add(BuildWaveParamsRecord(p));
    WaveBandFields band;
    band.time = kT0;
    b.Add(BuildWaveBandRecord(band));
    // The frequencies run from 20 to 30 in steps of 10, printed as 0.020 and 0.030, so there are
    // two energies. The value 0xFFFF is not scaled: it comes out as -9.0000000. The record is
    // added twice to show that the frequency line is written once and then one line for each
    // spectrum.
    const uint16_t energy[2] = {0, 0xFFFF};
    b.Add(BuildEnergySpectrumRecord(kT0, 0, 10000, energy, {}, 20, 30, 10));
    b.Add(BuildEnergySpectrumRecord(kT0, 0, 10000, energy, {}, 20, 30, 10));
    // 32767 is full scale and prints as 1.0000. The four arrays give four lines under a single
    // frequency line.
    const int16_t a[1] = {32767};
    b.Add(BuildFourierRecord(kT0, 0, a, a, a, a));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_WAVE | EXPORT_WAVE_LEVEL, ";", 0, nullptr, "W.skq");
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    const std::vector<std::string> whd = Lines(ReadText(run.base.string() + ".whd"));
    ASSERT_EQ(whd.size(), 1u);
    EXPECT_EQ(whd[0].substr(0, 31), "01 02 2024 10 00 00     1  2048");
    const std::vector<std::string> wad = Lines(ReadText(run.base.string() + ".wad"));
    ASSERT_EQ(wad.size(), 25u);
    EXPECT_EQ(wad[0], "    1     1  12.340   0.000     0    0.100    0.000    0.000    0.000     0     0     0     0");
    EXPECT_EQ(wad[24].substr(0, 11), "    1    25");
    const std::vector<std::string> lev = Lines(ReadText(run.base.string() + ".lev"));
    ASSERT_EQ(lev.size(), 3u);
    EXPECT_EQ(lev[0], "     0    2024/01/02.10:00 SKAV pressure data     2048");
    EXPECT_EQ(lev[1].size(), 70u);
    // Skips the head line with its line end and two lines of 70 + 2 characters. The five values
    // left have no line end, which is why Lines counted three lines and not four.
    EXPECT_EQ(ReadText(run.base.string() + ".lev").substr(lev[0].size() + 2 + 2 * 72), "  12.34  12.34  12.34  12.34  12.34");
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".wap"))[0].substr(0, 28), "01 02 2024 10 00 00  0  1.23");
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".wbd")).size(), 1u);
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".was")),
              (std::vector<std::string>{"  0.020   0.030", "0.0000000 -9.0000000", "0.0000000 -9.0000000"}));
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".wcf")),
              (std::vector<std::string>{"  0.490", " 1.0000", " 1.0000", " 1.0000", " 1.0000"}));
}

TEST(PointRun, OrientationImuCompletesDatAndEnuLinesAndACutRecordLeavesNoHalfLine)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::SYSTEM11] = 0x00C3; // data type 3: orientation
    setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_FLAG6;
    DataFileBuilder b(setup);
    b.Add(VelocityHeader(kT0));
    b.Add(System(kT0));
    InsFields c3;
    c3.subType = 0xC3;
    c3.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The sample must come first: its line stays open until the inertial record that follows adds
    // its columns and ends it.
    for (uint8_t c = 0; c < 2; ++c) {
        b.Add(Sample(c));
        c3.counter = c;
        b.Add(BuildInsRecord(c3));
    }
    // This sample's record is cut short, so its columns cannot be completed. Both files are
    // expected to hold two lines, with nothing of this sample in either.
    b.Add(Sample(2));
    Bytes cut = BuildInsRecord(c3);
    cut.resize(cut.size() - 10); // the file ends inside the inertial record
    b.Add(cut);
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_VELOCITY, ";", 0, nullptr, "P.dvx");
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    ASSERT_EQ(run.file.m_imuOn, 1);
    const std::string dat = ReadText(run.base.string() + ".dat");
    const std::string enu = ReadText(run.base.string() + "_ENU.dat");
    const std::vector<std::string> datLines = Lines(dat), enuLines = Lines(enu);
    ASSERT_EQ(datLines.size(), 2u);
    ASSERT_EQ(enuLines.size(), 2u);
    // Nothing after the last complete line in either file.
    EXPECT_EQ(dat.substr(dat.size() - 2), "\r\n");
    EXPECT_EQ(enu.substr(enu.size() - 2), "\r\n");
    // Sample, inertial columns (counter, timer, 15 values) and three angles on one line.
    const std::string& line = datLines[1];
    EXPECT_EQ(line.substr(0, 11), "    1     2");
    // The sample part takes 118 characters and a space, so the inertial columns begin at 119.
    // Counter 1 prints as 2.
    EXPECT_EQ(line.substr(119, 16), "    2      0.000");
    EXPECT_EQ(Columns(line).size(), 18u + 17u + 3u);
    EXPECT_EQ(Columns(enuLines[1]).size(), 18u + 17u + 3u);
    EXPECT_EQ(enuLines[1].substr(0, 11), "    1     2");
    // From the inertial columns onwards both files must hold the same text; the sample columns
    // before them are left out of the comparison.
    EXPECT_EQ(enuLines[1].substr(119), line.substr(119));
}

// The setup announces orientation data but no inertial record arrives. The first line is ended by
// the next sample and the second by the end of the run, so both samples are kept, unlike the one
// before a cut record.
TEST(PointRun, VelocimeterLineWithoutItsInertialRecordEndsBeforeTheNextAndAtTheEnd)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::SYSTEM11] = 0x00C3;
    setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_FLAG6;
    DataFileBuilder b(setup);
    b.Add(VelocityHeader(kT0));
    b.Add(System(kT0));
    b.Add(Sample(0));
    b.Add(Sample(1));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_VELOCITY, ";", 0, nullptr, "P.dvx");
    ASSERT_TRUE(run.result);
    const std::vector<std::string> dat = Lines(ReadText(run.base.string() + ".dat"));
    ASSERT_EQ(dat.size(), 2u);
    EXPECT_EQ(dat[0].substr(0, 11), "    1     1");
    EXPECT_EQ(dat[1].substr(0, 11), "    1     2");
    // The closing space shows that the line had been left open for inertial columns and was then
    // ended without them.
    EXPECT_EQ(dat[1].substr(dat[1].size() - 3), " 0 ");
}

TEST(PointRun, MultiBeamWaveSamplesAddNoLevelValuesAndBadProbeChecksAreGaps)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 1;
    DataFileBuilder b(setup);
    WaveHeaderFields h;
    h.time = kT0;
    b.Add(BuildWaveHeaderRecord(h));
    WaveSampleFields s;
    s.pressure = 12340;
    b.Add(BuildWaveSampleRecord(s));
    Bytes cells = BuildRecordOfSize(REC_WAVE_DATA_CELLS, 4 * 3 + 40); // 3 beams of 1 cell
    const auto clock = EncodeBcdClock(kT0);
    // The clock lies at byte 24 in this record, so Timed, which writes at byte 4, cannot be used.
    std::copy(clock.begin(), clock.end(), cells.begin() + 24); // the sample's own clock
    // If this record were read as a single-point sample, these bytes would add a second value to
    // ".lev", where only 12.34 is expected.
    bytes::PutF32(cells.data(), 4, 99.0f); // a float where 0x30 has its pressure
    bytes::PutU16(cells.data(), 30, 250);
    b.Add(Sealed(cells));
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_WAVE | EXPORT_WAVE_LEVEL, ";", 0, nullptr, "W.skq");
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    // The last level line has no line end, and Lines would leave it out, so one is added here
    // before splitting.
    EXPECT_EQ(Lines(ReadText(run.base.string() + ".lev") + "\r\n"),
              (std::vector<std::string>{"     0    2024/01/02.10:00 SKAV pressure data     0000", "  12.34"}));
    const std::vector<std::string> wad = Lines(ReadText(run.base.string() + ".wad"));
    ASSERT_EQ(wad.size(), 3u); // the 0x30 line, then the head line and one cell line of 0x39
    // The word 250 supplies the .250 after the seconds. The sample number is 2 because both kinds
    // of wave sample share one count.
    EXPECT_EQ(wad[1].substr(0, 35), "01 02 2024 10 00 00.250     1     2");

    // A probe check whose sample blocks reach past the record is a gap and writes nothing.
    ScopedDir pdir;
    DataFileBuilder p(SetupForKind(Kind::Velocimeter));
    p.Add(VelocityHeader(kT0));
    // There is room for 30 samples of three beams, but the word below claims 31: 8 + 93 + 2 = 103
    // bytes against the 100 present. The checksum is made to hold, so the size alone makes the
    // record a gap.
    Bytes probe = BuildRecordOfSize(REC_PROBE_CHECK, 8 + 3 * 30 + 2);
    bytes::PutU16(probe.data(), 4, 31);
    p.Add(Sealed(probe));
    ConvRun prun;
    Convert(prun, pdir, p.Data(), EXPORT_VELOCITY, ";", 0, nullptr, "P.dvx");
    ASSERT_TRUE(prun.result);
    EXPECT_EQ(prun.file.GetDataGapCount(), 1);
    EXPECT_EQ(ReadText(prun.base.string() + ".pck"), "");
}

TEST(PointRun, LinesKeepTheirPointUnderAGermanNumericLocale)
{
    ScopedDir a, b;
    ConfigSetup setup = SetupForKind(Kind::Velocimeter);
    setup.userWords[usercfg::BEAMS] = 3;
    const Bytes data = DataFileBuilder(setup).Add(VelocityHeader(kT0)).Add(System(kT0)).Add(Sample(3)).Data();
    const uint32_t options = EXPORT_VELOCITY | EXPORT_SENSORS;
    ConvRun first;
    Convert(first, a, data, options, ";", 0, nullptr, "P.dvx");
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A null return leaves the locale as it was, so the test can be skipped here with nothing to
    // restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated here";
    ConvRun second;
    Convert(second, b, data, options, ";", 0, nullptr, "P.dvx");
    // The locale belongs to the whole process. It is put back before the comparisons so that
    // neither they nor later tests run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    for (const char* ext : {".sen", ".dat", ".vhd"}) {
        const std::string one = ReadText(first.base.string() + ext);
        EXPECT_FALSE(one.empty()) << ext;
        EXPECT_EQ(one, ReadText(second.base.string() + ext)) << ext;
        EXPECT_EQ(one.find(','), std::string::npos) << ext;
    }
}
