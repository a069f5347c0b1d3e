// The wave, stage and range writers' lines, each worked by hand from records with hand-set
// fields.
#include "conversion/tests/ConvertFixtures.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

// Month 1 and day 2 differ, so the expected text also fixes the order: month, day, year, then the
// time.
const SYSTEMTIME kT0 = MakeTime(2024, 1, 2, 10, 0, 0);
const std::string kDate = "01 02 2024 10 00 00";

// Configures a CQlFile from hardware, head and user records alone, with no data file, so a test
// can overwrite single fields and call one line writer directly. EXPECT is used because gtest's
// ASSERT macros return and cannot stand in a constructor.
struct Writer {
    explicit Writer(Kind kind = Kind::WaveProfiler, uint16_t optionWord = 0)
    {
        ConfigSetup setup = SetupForKind(kind);
        setup.optionWord = optionWord;
        const ConfigRecords c = BuildConfigRecords(setup);
        EXPECT_TRUE(f.m_conf.SetHardwareConfig(c.hardware));
        EXPECT_TRUE(f.m_conf.SetHeadConfig(c.head));
        EXPECT_TRUE(f.m_conf.SetUserConfig(c.user));
    }
    // Declared before f because f is built from it; members are constructed in declaration order
    // and destroyed in reverse.
    RecordingNoticeSink sink;
    CQlFile f{sink};
};

void PutClock(Bytes& r, size_t at, const SYSTEMTIME& t)
{
    const auto clock = EncodeBcdClock(t);
    std::copy(clock.begin(), clock.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes WaveHeader()
{
    Bytes r = BuildRecordOfSize(REC_WAVE_HEADER, 60);
    PutClock(r, 4, kT0);
    bytes::PutU16(r.data(), 10, 2048);
    bytes::PutU16(r.data(), 12, 1000); // 22.888 m along the beam, 20.744 m at 25 degrees
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15001);
    bytes::PutU16(r.data(), 18, 1234);
    bytes::PutI16(r.data(), 20, 12);
    bytes::PutI16(r.data(), 22, -23);
    bytes::PutU16(r.data(), 24, 1000); // + 65.535 by flag bit 2
    bytes::PutU16(r.data(), 26, 2000);
    bytes::PutI16(r.data(), 28, 1023);
    bytes::PutU16(r.data(), 30, 1024); // 4 x 0.2220625 m for a 200 kHz large profiler
    const uint8_t noise[] = {40, 41, 42, 43};
    std::copy(std::begin(noise), std::end(noise), r.begin() + 32);
    bytes::PutU16(r.data(), 44, 100); // 2.39 m
    bytes::PutU16(r.data(), 46, 200); // 4.78 m
    bytes::PutU16(r.data(), 54, 150); // 1.50 m
    // Bit 2 lifts only the word at 24: 1.000 + 65.535 = 66.535. The word at 26 stays 2.000.
    bytes::PutU16(r.data(), 56, 0x4);
    return r;
}

// A wave sample: 12.345 dbar, spare 1.000, analog 321, heading 123.4, tilt bytes 10 and -5,
// word 16 456 (AST distance 2), amplitudes 10..40 (the last the AST quality).
Bytes WaveSample(uint8_t id)
{
    Bytes r = BuildRecordOfSize(id, 24);
    if (id == REC_WAVE_DATA_EXT)
        bytes::PutI16(r.data(), 2, 1234);
    bytes::PutU16(r.data(), 4, 12345);
    bytes::PutU16(r.data(), 6, 1000);
    if (id == REC_WAVE_DATA) {
        bytes::PutU16(r.data(), 8, 321);
    } else {
        r[8] = 10;
        r[9] = static_cast<uint8_t>(-5);
    }
    bytes::PutU16(r.data(), 16, 456);
    const uint8_t amps[] = {10, 20, 30, 40};
    std::copy(std::begin(amps), std::end(amps), r.begin() + 18);
    return r;
}

} // namespace

TEST(WaveLines, HeaderLinesAndLevelBlock)
{
    Writer w;
    w.f.m_config.m_Kind = INSTRUMENT_TYPE_LARGE_PROFILER;
    // Kind and frequency settle the unit of the cell size: 4 units of 0.2220625 m give 0.888 m,
    // printed 0.89.
    w.f.m_config.m_HeadFrequency = 200000.0;
    const std::string head = kDate + "     4  2048  20.74  12.3 1500.1 123.4   1.2  -2.3  66.535   2.000  10.23";
    const std::string tail = "    40    41    42    43  22.89   4.78   1.50";
    EXPECT_EQ(w.f.FormatWaveHeaderLine(kT0, WaveHeader(), 4, EXPORT_WAVE), head + "   0.89" + tail + "\n");
    EXPECT_EQ(w.f.FormatWaveHeaderLine(kT0, WaveHeader(), 4, EXPORT_WAVE | EXPORT_FULL_DETAIL),
              head + "   0.89" + tail + "   2.39\n");
    // With the AST option flag the cell size is vertical: 0.89 x cos 25 degrees.
    w.f.m_config.m_AstOption = 1;
    EXPECT_EQ(w.f.FormatWaveHeaderLine(kT0, WaveHeader(), 4, EXPORT_WAVE), head + "   0.81" + tail + "\n");

    Bytes xb = WaveHeader();
    // This writer takes heading and tilt as hundredths, not tenths: 12346 is 123.46 and rounds to
    // 123.5, 120 gives 1.2 and -230 gives -2.3.
    bytes::PutU16(xb.data(), 18, 12346);
    bytes::PutI16(xb.data(), 20, 120);
    bytes::PutI16(xb.data(), 22, -230);
    const std::string x = w.f.FormatXb3rpWaveHeaderLine(kT0, xb, 4);
    EXPECT_EQ(x, "01 02 2024 10 00 00.000     4  2048  12.3 1500.1 123.5   1.2  -2.3  10.23\n");
    std::istringstream in(x);
    int columns = 0;
    for (std::string c; in >> c;)
        ++columns;
    EXPECT_EQ(columns, 14);

    w.f.m_measurementCount = 0;
    EXPECT_EQ(w.f.FormatLevelBlockLine(kT0, WaveHeader()), "     0    2024/01/02.10:00 SKAV pressure data     2048\n");
}

// Covers four writers, each with and without the AST option: plain or extended record, stamped by
// burst and sample number or by time with a fraction. The text after the stamp is the same for
// both stamps.
TEST(WaveLines, EightSampleFormatsInBothStampModes)
{
    // Velocities come as an argument, not from the record. The AST lines drop the fourth one and
    // print the record's word 16 with the offset added instead, 0.456 + 0.5 = 0.956, followed by
    // its quality 40.
    const double v[4] = {0.1, -0.2, 0.3, 0.456};
    const std::string vel4 = "    0.100   -0.200    0.300    0.456";
    const std::string vel3 = "    0.100   -0.200    0.300";
    // O = 0.5 m; tilt unit 0.2 degree.
    const std::string plain = "  12.845   1.500   321" + vel4 + "    10    20    30    40\n";
    const std::string ast = "  12.845   1.500   0.956    40   321" + vel3 + "    10    20    30\n";
    const std::string ext = "  12.845   1.500 123.4   2.0  -1.0" + vel4 + "    10    20    30    40\n";
    const std::string extAst = "  12.845   1.500   0.956    40 123.4   2.0  -1.0" + vel3 + "    10    20    30\n";
    const SYSTEMTIME t500 = MakeTime(2024, 1, 2, 10, 0, 0, 500);
    for (const bool withAst : {false, true}) {
        Writer w(Kind::WaveProfiler, withAst ? OPTION_CODE_AST : 0);
        w.f.m_waveData.m_Offset = 0.5;
        // Scales the signed tilt bytes: 10 x 0.2 = 2.0 and -5 x 0.2 = -1.0. The offset above turns
        // 12.345 into 12.845 and the spare 1.000 into 1.500.
        w.f.m_waveData.m_SampleScale = 0.2;
        EXPECT_EQ(w.f.FormatWaveSampleCountLine(WaveSample(REC_WAVE_DATA), 4, 7, v),
                  "    4     7" + (withAst ? ast : plain));
        EXPECT_EQ(w.f.FormatWaveSampleExtCountLine(WaveSample(REC_WAVE_DATA_EXT), 4, 7, v),
                  "    4     7" + (withAst ? extAst : ext));
        EXPECT_EQ(w.f.FormatWaveSampleLine(t500, WaveSample(REC_WAVE_DATA), v), kDate + ".500" + (withAst ? ast : plain));
        EXPECT_EQ(w.f.FormatWaveSampleExtLine(t500, WaveSample(REC_WAVE_DATA_EXT), v),
                  kDate + ".500" + (withAst ? extAst : ext));
    }
    // Sample times 1333 ms apart, 1000 ms apart: every millisecond value reads as a fraction.
    Writer w;
    // Zero is written as the single digit .0, the other values with three digits, so 33 must read
    // .033 and not .33. The space closing each text proves that no further digit follows.
    const struct {
        int ms;
        const char* text;
    } stamps[] = {{0, ".0 "}, {333, ".333 "}, {666, ".666 "}, {999, ".999 "}, {332, ".332 "}, {33, ".033 "}, {500, ".500 "}};
    for (const auto& s : stamps) {
        const std::string line = w.f.FormatWaveSampleLine(MakeTime(2024, 1, 2, 10, 0, 0, s.ms), WaveSample(REC_WAVE_DATA), v);
        EXPECT_EQ(line.substr(19, std::string(s.text).size()), s.text) << s.ms;
    }
}

TEST(WaveLines, MultiBeamSampleHeadAndCellLines)
{
    Writer w;
    w.f.m_config.m_BeamAngle = 25.0;
    // Each length is taken as 0.45 before adding, so cell 1 lies at 0.45 + 0.45 = 0.900; adding
    // the unrounded 0.453 m twice would print 0.906. Cell 2 is one cell further, at 1.350.
    w.f.m_config.m_Blanking = 50.0; // 0.45 m vertical
    w.f.m_config.m_CellSize = 0.5;  // 0.45 m vertical
    w.f.m_beams = 2;
    w.f.m_cells = 2;
    // A fixed part of 38 bytes, then for 2 x 2 cells four velocity words, four amplitudes and four
    // correlations up to byte 54; two bytes remain.
    Bytes r = BuildRecordOfSize(REC_WAVE_DATA_CELLS, 56);
    bytes::PutF32(r.data(), 4, 2.5f);
    bytes::PutU16(r.data(), 8, 77);
    bytes::PutF32(r.data(), 12, 3.75f);
    bytes::PutU16(r.data(), 16, 88);
    bytes::PutI16(r.data(), 18, -7);
    bytes::PutF32(r.data(), 20, 1.25f);
    PutClock(r, 24, kT0);
    bytes::PutU16(r.data(), 30, 250);
    bytes::PutU16(r.data(), 32, 12346);
    bytes::PutI16(r.data(), 34, 120);
    bytes::PutI16(r.data(), 36, -230);
    const int16_t vel[4] = {300, 100, 400, -100}; // b0c0, b0c1, b1c0, b1c1
    const uint8_t amp[4] = {20, 21, 30, 31}, cor[4] = {90, 91, 80, 81};
    for (int i = 0; i < 4; ++i) {
        bytes::PutI16(r.data(), 38 + 2 * i, vel[i]);
        r[46 + i] = amp[i];
        r[50 + i] = cor[i];
    }
    const std::string head =
        "01 02 2024 10 00 00.250     4     9   1.250   2.500    77   3.750    88 123.5   1.2  -2.3    -7 2   2\n";
    EXPECT_EQ(w.f.FormatWaveBeamSampleLine(r, 4, 9),
              head + "  1   0.900   0.300   0.400  10.0  15.0  90.0  80.0   0.500   36.87\n" +
                  "  2   1.350   0.100  -0.100  10.5  15.5  91.0  81.0   0.141  135.00\n");
    // In beam coordinates speed and direction are written as zero; the last 17 characters are
    // those two 8-wide columns and the line end.
    w.f.m_config.m_CoordinateSystem = COORD_BEAM;
    const std::string beam = w.f.FormatWaveBeamSampleLine(r, 4, 9);
    EXPECT_EQ(beam.substr(beam.size() - 17), "   0.000    0.00\n");
}

TEST(WaveLines, WaveParametersAndBands)
{
    Bytes p = BuildRecordOfSize(REC_WAVE_PARAMS, 80);
    PutClock(p, 4, kT0);
    p[10] = 1;
    // Listed in column order, not by offset: the word at 66 is the fifth one printed. 0xFFFF gives
    // -9.00, and 32768 / 65535 gives 0.50.
    const std::pair<size_t, uint16_t> words[] = {
        {12, 1234}, {14, 0xFFFF}, {16, 2346}, {18, 3456}, {66, 987}, {20, 512},  {22, 1050}, {24, 601},
        {60, 702},  {62, 803},    {64, 904},  {26, 12345}, {28, 2500}, {30, 27000}, {32, 32768}, {38, 3},
        {40, 4},    {68, 120},    {42, 346},  {44, 12346}};
    for (const auto& [off, value] : words)
        bytes::PutU16(p.data(), off, value);
    // The 32-bit field has its own missing mark, 0x80000000, which also prints as -9.000.
    bytes::PutU32(p.data(), 34, 0x80000000u);
    bytes::PutU32(p.data(), 50, 12345);
    bytes::PutU32(p.data(), 54, 2345);
    const std::string lead = kDate + "  1  1.23 -9.00  2.35  3.46  0.99  5.12 10.50  6.01  7.02  8.03  9.04 123.45 25.00 "
                                     "270.00  0.50  -9.000  12.345";
    Writer w;
    EXPECT_EQ(w.f.FormatWaveParametersLine(p), lead + "   0.000    3    4  120  0.35 123.5    0\n");
    // The value at 54 is printed only in ice mode; without it the same record gives 0.000 in that
    // column.
    w.f.m_config.m_IceMode = 1;
    EXPECT_EQ(w.f.FormatWaveParametersLine(p), lead + "   2.345    3    4  120  0.35 123.5    0\n");

    Bytes b = BuildRecordOfSize(REC_WAVE_BANDS, 48);
    PutClock(b, 4, kT0);
    b[10] = 2;
    const std::pair<size_t, uint16_t> band[] = {{12, 50},    {14, 250},   {16, 1234}, {18, 0xFFFF},
                                                {20, 1050},  {22, 12345}, {24, 27000}, {26, 2500}};
    for (const auto& [off, value] : band)
        bytes::PutU16(b.data(), off, value);
    bytes::PutU32(b.data(), 28, 7);
    // DirTp, SprTp, Mdir: the words at 22, 26 and 24.
    EXPECT_EQ(w.f.FormatWaveBandLine(b), kDate + "  2 0.050 0.250  1.23 -9.00 10.50 123.45 25.00 270.00   7\n");
}

TEST(WaveLines, SpectraWriteTheirFrequencyRowOncePerConversion)
{
    // Makes a record of n frequencies with `per` bytes of values for each from valuesAt on, and
    // two bytes after them. With n = 3 the row must end on the stored 0.320, where stepping would
    // reach 0.300.
    auto spectrum = [](uint8_t id, int n, int per, size_t valuesAt) {
        Bytes r = BuildRecordOfSize(id, valuesAt + static_cast<size_t>(per * n) + 2);
        bytes::PutU16(r.data(), 12, static_cast<uint16_t>(n));
        bytes::PutU16(r.data(), 14, 100);
        bytes::PutU16(r.data(), 16, n == 3 ? 320 : 200); // not first + (n - 1) x step
        bytes::PutU16(r.data(), 18, 100);
        return r;
    };
    Writer w;
    Bytes e = spectrum(REC_ENERGY_SPECTRUM, 3, 2, 42);
    // Full scale for the words that follow: 32768 / 65535 x 2 = 1.0000153 and 13107 / 65535 x 2 =
    // 0.4, while 0xFFFF counts as missing and not as 2.
    bytes::PutU32(e.data(), 38, 20000); // 2 m2/Hz
    bytes::PutU16(e.data(), 42, 32768);
    bytes::PutU16(e.data(), 44, 0xFFFF);
    bytes::PutU16(e.data(), 46, 13107);
    const std::string energies = "1.0000153 -9.0000000 0.4000000\n";
    // A count of 0 writes nothing and leaves the row due.
    EXPECT_EQ(w.f.FormatEnergySpectrumLine(spectrum(REC_ENERGY_SPECTRUM, 0, 2, 42)), "");
    // A count whose values do not fit the record neither.
    Bytes big = e;
    // Four values would end at byte 42 + 4 x 2 = 50, the whole record length, leaving nothing for
    // the two closing bytes.
    bytes::PutU16(big.data(), 12, 4);
    EXPECT_EQ(w.f.FormatEnergySpectrumLine(big), "");
    EXPECT_EQ(w.f.FormatEnergySpectrumLine(e), "  0.100   0.200   0.320\n" + energies);
    EXPECT_EQ(w.f.FormatEnergySpectrumLine(e), energies);

    // Eight bytes per frequency are four coefficients, each written as a line across both
    // frequencies. The row is tracked apart from the energy spectrum's: it is still due here
    // although that one was written.
    Bytes c = spectrum(REC_FOURIER_SPECTRUM, 2, 8, 30);
    // Full scale is 32767, so 100 / 32767 = 0.0031; -32768 prints as -9.0000, and -1 rounds to
    // zero but keeps its sign.
    const int16_t coeff[8] = {32767, -32768, 16384, 0, -16384, 100, 1, -1};
    for (int i = 0; i < 8; ++i)
        bytes::PutI16(c.data(), 30 + 2 * i, coeff[i]);
    const std::string rows = " 1.0000 -9.0000\n 0.5000  0.0000\n-0.5000  0.0031\n 0.0000 -0.0000\n";
    EXPECT_EQ(w.f.FormatFourierLine(c), "  0.100   0.200\n" + rows);
    EXPECT_EQ(w.f.FormatFourierLine(c), rows);
}

TEST(WaveLines, StageAndRangeLines)
{
    Bytes r = BuildRecordOfSize(REC_STAGE, 38); // four cells
    const std::pair<size_t, int> words[] = {{4, 500},  {6, 12},  {8, -23}, {10, 12345}, {12, -1234}, {14, 77},
                                            {16, 15001}, {18, 2346}, {20, 88}, {22, 1},     {24, -2},    {26, 3},
                                            {28, -4},  {30, 5}};
    for (const auto& [off, value] : words)
        bytes::PutI16(r.data(), off, static_cast<int16_t>(value));
    const uint8_t cells[] = {10, 20, 30, 40};
    std::copy(std::begin(cells), std::end(cells), r.begin() + 32);
    Writer w(Kind::TwoBeamMeter);
    const std::string stage = "  0.500   1.2  -2.3  12.345  -1.234    77   2.346    88 1500.1";
    EXPECT_EQ(w.f.FormatStageLine(r), stage + "     1    -2     3    -4     5    10    20    30    40\n");

    Bytes k3 = r;
    // The wave stage writer reads bytes 6 to 8 as three separate values, where the stage line
    // reads tenths from the words at 6 and 8.
    k3[6] = 50;
    k3[7] = 60;
    k3[8] = 70;
    bytes::PutU16(k3.data(), 12, 1000);
    w.f.m_waveData.m_Offset = 0.5;
    // Column 7 is always 0 and the cell amplitudes continue the line.
    EXPECT_EQ(w.f.FormatWaveStageLine(k3, 4, 9), "    4     9  12.845   1.500   2.846    77     0    0.001   -0.002    "
                                                "0.003    50    60    70    10    20    30    40\n");

    // No room for cells here: 32 bytes and the closing two. The words 1, -2 and 3 at 22 to 26 must
    // not show up in the line, which ends in 95, 85 and three zeros.
    Bytes s = BuildRecordOfSize(REC_STAGE, 34);
    for (const auto& [off, value] : words)
        if (off < 28)
            bytes::PutI16(s.data(), off, static_cast<int16_t>(value));
    bytes::PutI16(s.data(), 28, 95);
    bytes::PutI16(s.data(), 30, 85);
    EXPECT_EQ(w.f.FormatStageSensorLine(kT0, s), kDate + " " + stage + "    95    85     0     0     0\n");

    // Two beams of three cells fill bytes 32 to 37. The last argument counts beams from 0, and
    // both lines repeat the same four noise values.
    Bytes a = BuildRecordOfSize(REC_RAW_AMPLITUDE, 40);
    bytes::PutU16(a.data(), 10, 2);
    bytes::PutU16(a.data(), 12, 500);
    const uint8_t noise[] = {1, 2, 3, 4}, amp[] = {10, 11, 12, 20, 21, 22};
    std::copy(std::begin(noise), std::end(noise), a.begin() + 14);
    std::copy(std::begin(amp), std::end(amp), a.begin() + 32);
    EXPECT_EQ(w.f.FormatRangeLine(kT0, a, 3, 0), kDate + "   0.500     1     2     3     4    10    11    12\n");
    // Beam 2's cells start at 32 + cells.
    EXPECT_EQ(w.f.FormatRangeLine(kT0, a, 3, 1), kDate + "   0.500     1     2     3     4    20    21    22\n");
}
