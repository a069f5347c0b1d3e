// The text rows of a processed wave burst, against their exact expected text.
#include "processing/WaveDataEx.h"

#include "testsupport/RecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace testsupport;

// Each call builds a separate record, so values set in one test or table case cannot reach the
// next.
std::unique_ptr<CWaveDataEx> NewRecord() { return std::make_unique<CWaveDataEx>(); }

std::string ReadAll(const std::filesystem::path& p)
{
    // Binary mode keeps the bytes as they are. In text mode Windows would turn each carriage
    // return and line feed into a line feed alone, and the comparison would fail.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Writes the same record twice and reads the file back, which shows the exact line, its length as
// the return value, and that a second call appends instead of overwriting.
TEST(WaveRows, WriteLineWritesTheParameterLine)
{
    auto w = NewRecord();
    w->m_TimeOverride = MakeTime(2024, 3, 5, 12, 30, 7);
    WavePar& p = w->m_WavePar;
    p.Hm0 = 1.5f;
    p.H3 = 1.25f;
    p.H10 = 1.9f;
    p.Hmax = 2.51f;
    p.Tm02 = 6.5f;
    p.Tp = 10.0f;
    p.meanAstDistance = 8.123f;
    p.DirTp = 45.5f;
    p.SprTp = 30.25f;
    p.Mdir = 270.0f;
    p.UI = 0.5f;
    p.errorFlags = 64;

    const std::filesystem::path path = UniqueTempPath(".wap");
    ASSERT_TRUE(w->OpenOutputFile(path.string()));
    // Month and day come before the year. 8.123 is rounded to 8.12, and the three zeros before the
    // closing 64 belong to values this test does not set.
    const std::string expected = "03 05 2024 12 30 07"
                                 "    1.50    1.25    1.90    2.51    6.50   10.00    8.12"
                                 "    45.50    30.25   270.00"
                                 "    0.50   0.000    0.000     0.00  64\r\n";
    // The return value includes the line end: 19 characters for the time, 56 + 27 + 38 for the
    // columns and 2 for the line end make 142.
    EXPECT_EQ(static_cast<int>(expected.size()), w->WriteLine());
    EXPECT_EQ(static_cast<int>(expected.size()), w->WriteLine());
    ASSERT_TRUE(w->CloseOutputFile());
    EXPECT_EQ(expected + expected, ReadAll(path));
    std::filesystem::remove(path);

    // No file open: nothing written.
    EXPECT_EQ(0, w->WriteLine());
}

// The time is left unset here. WriteLine then returns 0 and the open file stays empty, without
// even a line end.
TEST(WaveRows, WriteLineSkipsABurstWithoutTime)
{
    auto w = NewRecord();
    const std::filesystem::path path = UniqueTempPath(".wap");
    ASSERT_TRUE(w->OpenOutputFile(path.string()));
    EXPECT_EQ(0, w->WriteLine());
    ASSERT_TRUE(w->CloseOutputFile());
    EXPECT_EQ("", ReadAll(path));
    std::filesystem::remove(path);
}

// The two smoothing numbers differ, so the single smoothing row of the report shows which one it
// prints: the expected 64 is autoSmoothing, not crossSmoothing.
WaveProcPar ReportParameters()
{
    WaveProcPar p{};
    p.method = WAVE_METHOD_MLM_AST;
    p.startFreq = 0.02f;
    p.endFreq = 0.49f;
    p.astStartFreq = 0.02f;
    p.astEndFreq = 0.99f;
    p.freqStep = 0.01f;
    p.mountingHeight = 0.5f;
    p.directionOffset = -12.5f;
    p.crossSmoothing = 32;
    p.autoSmoothing = 64;
    p.spectrumType = WAVE_SPECTRUM_OPTIMIZED;
    // Bit 0 stands for beam 1: 0xB is binary 1011, which the report prints as "1 2 4".
    p.beamMask = 0xB;
    p.numDirections = 90;
    p.pressureOffset = 0.15f;
    p.reverse = 1;
    return p;
}

TEST(WaveRows, ProcessingReport)
{
    auto w = NewRecord();
    w->m_ProcPar = ReportParameters();
    // Without SUV mode the report would print Beam whatever coordinate system is set below.
    w->m_Setup.m_SuvMode = 1;
    w->m_Setup.m_WaveCoordinateSystem = COORD_XYZ;
    const std::string body = "Swellkit Version                      3.38\n"
                             "Processing method                     MLM-AST\n"
                             "Wave Coordinate System                XYZ\n"
                             "Spectrum Selected                     Optimized\n"
                             "Wave Direction                        From\n"
                             "Beams Included                        1 2 4\n"
                             "Number of Bins for Smoothing          64\n"
                             "Start Frequency                       0.02 Hz\n"
                             "End Frequency                         0.49 Hz\n"
                             "Start Frequency AST                   0.02 Hz\n"
                             "End Frequency AST                     0.99 Hz\n"
                             "Frequency Step                        0.01 Hz\n"
                             "Mounting Height                       0.50 m\n"
                             "Directional Offset                    -12.50 deg\n"
                             "Pressure Offset                       0.15 dbar\n";
    // The adjacent literals join before the plus is applied, so body is added to one complete
    // heading. Only TRUE puts this heading in front.
    EXPECT_EQ("Processing configuration\n"
              "---------------------------------------------------------------------\n" +
                  body,
              w->FormatProcessingReport(TRUE));
    EXPECT_EQ(body, w->FormatProcessingReport(FALSE));
}

TEST(WaveRows, ProcessingReportNames)
{
    auto w = NewRecord();
    w->m_ProcPar = ReportParameters();
    // Formats the report anew at each call, so it sees the parameters as they stand then. It cuts
    // from the label up to the line end; a missing label gives an empty string, which fails the
    // comparison.
    auto line = [&](const char* label) {
        const std::string text = w->FormatProcessingReport(FALSE);
        const size_t at = text.find(label);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    // Codes 1 to 4 have names; 0, 5 and -1 test both sides of that range.
    const struct {
        int method;
        const char* name;
    } methods[] = {{0, "N/A"}, {1, "PUV"}, {2, "SUV"}, {3, "MLM"}, {4, "MLM-AST"}, {5, "N/A"}, {-1, "N/A"}};
    for (const auto& m : methods) {
        w->m_ProcPar.method = m.method;
        EXPECT_EQ(std::string("Processing method                     ") + m.name, line("Processing method"));
    }
    const char* spectra[] = {"Pressure", "Velocity", "Optimized", "AST", "N/A"};
    for (int t = 0; t < 5; ++t) {
        w->m_ProcPar.spectrumType = t;
        EXPECT_EQ(std::string("Spectrum Selected                     ") + spectra[t], line("Spectrum Selected"));
    }
    // Without SUV mode the wave coordinate system is always beams.
    const char* coordinates[] = {"ENU", "XYZ", "Beam", "N/A"};
    for (int c = 0; c < 4; ++c) {
        w->m_Setup.m_WaveCoordinateSystem = c;
        w->m_Setup.m_SuvMode = 1;
        EXPECT_EQ(std::string("Wave Coordinate System                ") + coordinates[c], line("Wave Coordinate"));
        w->m_Setup.m_SuvMode = 0;
        EXPECT_EQ("Wave Coordinate System                Beam", line("Wave Coordinate"));
    }
    w->m_ProcPar.reverse = 0;
    EXPECT_EQ("Wave Direction                        To", line("Wave Direction"));
    // The beams label is one blank shorter: its values start with a blank.
    w->m_ProcPar.beamMask = 0xF;
    EXPECT_EQ("Beams Included                        1 2 3 4", line("Beams Included"));
    w->m_ProcPar.beamMask = 0;
    EXPECT_EQ("Beams Included                       ", line("Beams Included"));
}

// This line ends in a line feed alone, unlike the ones WriteLine puts into a file, and no file has
// to be open for it.
TEST(WaveRows, WaveParameterLine)
{
    auto w = NewRecord();
    w->m_TimeOverride = MakeTime(2023, 10, 1, 8, 5, 0);
    WavePar& p = w->m_WavePar;
    p.spectrumType = 3;
    p.Hm0 = 1.5f;
    p.H3 = 1.4f;
    p.H10 = 1.8f;
    p.Hmax = 2.75f;
    p.Hmean = 0.9f;
    p.Tm02 = 6.5f;
    p.Tp = 10.25f;
    p.Tz = 6.1f;
    p.T3 = 8.0f;
    p.T10 = 9.0f;
    p.Tmax = 11.0f;
    p.DirTp = 123.5f;
    p.SprTp = 30.0f;
    p.Mdir = 270.75f;
    p.UI = 0.5f;
    p.meanPressure = 8.125f;
    p.meanAstDistance = 8.5f;
    p.meanAstDistanceIce = -9.0f;
    p.noDetects = 3;
    p.badDetects = 12;
    p.zeroCrossings = 150;
    // Flags are printed in decimal: 0x804 is 2048 + 4, the closing 2052.
    p.errorFlags = 0x804;
    w->m_MeanCurrent.value1 = 0.25f;
    w->m_MeanCurrent.value2 = 180.5f;
    EXPECT_EQ("10 01 2023 08 05 00   3"
              "  1.50  1.40  1.80  2.75  0.90"
              "  6.50 10.25  6.10  8.00  9.00 11.00"
              " 123.50 30.00 270.75  0.50"
              "   8.125   8.500  -9.000    3   12  150  0.25 180.5 2052\n",
              w->FormatWaveParameterLine());
}

// The axis has 90 directions, 0 to 356 in steps of 4. Each value is followed by a blank, the last
// one too, so the row ends in a blank and a line feed.
TEST(WaveRows, DirectionAxis)
{
    auto w = NewRecord();
    std::string expected;
    for (int d = 0; d <= 356; d += 4)
        expected += std::to_string(d) + " ";
    expected += "\n";
    const std::string row = w->FormatDirectionAxis();
    EXPECT_EQ(expected, row);
    EXPECT_EQ(0u, row.find("0 4 8 12 "));
    EXPECT_EQ(row.size() - 5, row.find("356 \n"));
}

// The counts are set by hand to fit ReportParameters: 0.02 to 0.49 in steps of 0.01 gives 48
// bands, and 0.02 to 0.99 gives 98.
std::unique_ptr<CWaveDataEx> WithBands(int method, int spectrumType)
{
    auto w = NewRecord();
    w->m_ProcPar = ReportParameters();
    w->m_ProcPar.method = method;
    w->m_ProcPar.spectrumType = spectrumType;
    w->m_FreqCount = 48;
    w->m_AstFreqCount = 98;
    return w;
}

std::string Hundredths(int from, int to)
{
    std::string s;
    for (int k = from; k <= to; ++k)
        s += (k < 10 ? "0.0" : "0.") + std::to_string(k) + (k < to ? " " : "\n");
    return s;
}

TEST(WaveRows, FrequencyAxis)
{
    const std::string normal = Hundredths(2, 49);
    const std::string ast = Hundredths(2, 99);
    // The longer axis needs three things at once: method 2 or 4, spectrum type 2 or 3, and TRUE
    // from the caller. The last five cases each take one away and get the normal axis.
    const struct {
        int method, spectrumType;
        BOOL allowed;
        bool astBand;
    } cases[] = {
        {4, 2, TRUE, true},   {4, 3, TRUE, true},   {2, 2, TRUE, true},   {2, 3, TRUE, true},
        {4, 3, FALSE, false}, {4, 0, TRUE, false},  {4, 1, TRUE, false},  {3, 3, TRUE, false},
        {1, 2, TRUE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.spectrumType << " " << c.allowed);
        auto w = WithBands(c.method, c.spectrumType);
        EXPECT_EQ(+c.astBand ? ast : normal, w->FormatFrequencyAxis("%.2f", +c.allowed));
    }
}

// The last value is the end frequency itself: the third of three bands would be 0.05 + 2 x 0.05 =
// 0.15, but 0.125 is printed. One band prints only the end, and none leaves a bare line feed.
TEST(WaveRows, FrequencyAxisEndsOnTheEndFrequency)
{
    auto w = WithBands(1, 0);
    w->m_FreqCount = 3;
    w->m_ProcPar.startFreq = 0.05f;
    w->m_ProcPar.freqStep = 0.05f;
    w->m_ProcPar.endFreq = 0.125f;
    EXPECT_EQ("0.050 0.100 0.125\n", w->FormatFrequencyAxis("%.3f", TRUE));
    w->m_FreqCount = 1;
    EXPECT_EQ("0.125\n", w->FormatFrequencyAxis("%.3f", TRUE));
    w->m_FreqCount = 0;
    EXPECT_EQ("\n", w->FormatFrequencyAxis("%.3f", TRUE));
}

// Tests which spectrum fills the row and how long the row is. Types 2 and 3 with methods 2 and 4
// give m_AstFreqCount values, here five; the other cases give m_FreqCount values, here three.
TEST(WaveRows, EnergySpectrumSelection)
{
    const std::string P = "0.001000 0.002000 0.003000";
    const std::string V = "0.002000 0.004000 0.006000";
    const std::string A = "0.003000 0.006000 0.009000 0.012000 0.015000\n";
    const std::string Z = "0.000000 0.000000 0.000000";
    const std::string pad = " 0.000000 0.000000\n";
    // Bit 0 marks the pressure spectrum as present, bit 1 velocity and bit 2 surface track. A
    // directly chosen spectrum whose bit is missing prints zeros at full row length.
    const uint8_t all = 0x7, noAst = 0x3;
    // Type 2 takes the surface track when it is present. Otherwise the mean pressure decides: 25
    // gives velocity, while 20 still gives pressure. Method 3 prints zeros for types 2 and 3,
    // method 1 for type 1, and methods 0 and 5 for type 0.
    const struct {
        int method, type;
        uint8_t mask;
        float meanPressure;
        std::string row;
    } cases[] = {
        {2, 0, all, 8, P + "\n"},
        {2, 0, 0x6, 8, Z + "\n"},
        {4, 1, all, 8, V + "\n"},
        {4, 1, 0x5, 8, Z + "\n"},
        {4, 3, all, 8, A},
        {2, 3, noAst, 8, Z + pad},
        {4, 2, all, 8, A},
        {4, 2, noAst, 25, V + pad}, // no surface track and deep: the velocity spectrum
        {4, 2, noAst, 20, P + pad},
        {2, 2, 0x0, 25, V + pad},   // the fallback does not ask whether its spectrum is present
        {3, 0, all, 8, P + "\n"},
        {3, 1, all, 8, V + "\n"},
        {3, 1, 0x1, 8, Z + "\n"},
        {3, 2, all, 8, Z + "\n"},
        {3, 3, all, 8, Z + "\n"},
        {1, 0, all, 8, P + "\n"},
        {1, 1, all, 8, Z + "\n"},
        {0, 0, all, 8, Z + "\n"},
        {5, 0, all, 8, Z + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " type " << c.type << " mask " << int(c.mask)
                                        << " pressure " << c.meanPressure);
        auto w = NewRecord();
        w->m_ProcPar.method = c.method;
        w->m_ProcPar.spectrumType = c.type;
        w->m_FreqCount = 3;
        w->m_AstFreqCount = 5;
        w->m_WavePar.meanPressure = c.meanPressure;
        w->m_Spectrum.validMask = c.mask;
        // All five entries are filled although pressure and velocity have three bands. A fallback
        // row that read past its count would show 0.004 for pressure where the zero padding is
        // expected.
        for (int i = 0; i < 5; ++i) {
            w->m_Spectrum.pressureEnergy[i] = 0.001f * (i + 1);
            w->m_Spectrum.velocityEnergy[i] = 0.002f * (i + 1);
            w->m_Spectrum.astEnergy[i] = 0.003f * (i + 1);
        }
        EXPECT_EQ(c.row, w->FormatEnergySpectrumLine());
    }
}

TEST(WaveRows, MeanDirectionAndFourierRows)
{
    auto w = NewRecord();
    w->m_FreqCount = 3;
    const float dir[] = {0.0f, 45.3f, 359.96f};
    const float c[4][3] = {{0.5f, -0.25f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.1234f, -9.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        w->m_Spectrum.direction[i] = dir[i];
        w->m_Spectrum.C1[i] = c[0][i];
        w->m_Spectrum.C2[i] = c[1][i];
        w->m_Spectrum.C3[i] = c[2][i];
        w->m_Spectrum.C4[i] = c[3][i];
    }
    w->m_Spectrum.direction[3] = 1.0f; // beyond the frequency count
    // 359.96 rounds to 360.0 at one decimal and is printed so, not wrapped to 0.0.
    EXPECT_EQ("    0.0    45.3   360.0\n", w->FormatMeanDirectionLine());
    EXPECT_EQ(" 0.5000 -0.2500  0.0000\n"
              " 1.0000 -1.0000  0.0000\n"
              " 0.1234 -9.0000  0.0000\n"
              " 0.0000  0.0000  0.0000\n",
              w->FormatFourierCoefficientRows());
    // Without frequencies each row keeps its line feed: one for the directions, four for the
    // coefficients.
    w->m_FreqCount = 0;
    EXPECT_EQ("\n", w->FormatMeanDirectionLine());
    EXPECT_EQ("\n\n\n\n", w->FormatFourierCoefficientRows());
}

// Each frequency is a line of 90 directions. The single peak at direction 45 fixes the order
// within the line, and with no frequencies the text is empty, without a line feed.
TEST(WaveRows, DirectionalSpectrumRows)
{
    auto w = NewRecord();
    w->m_FreqCount = 2;
    for (int d = 0; d < 90; ++d) {
        w->m_DirSpectrum.values[0][d] = d == 45 ? 0.123456f : 0.0f;
        w->m_DirSpectrum.values[1][d] = 0.5f;
        w->m_DirSpectrum.values[2][d] = 9.0f; // beyond the frequency count
    }
    // 45 zeros, the peak, 43 zeros and a last zero make 90 values. The last has no blank behind
    // it, unlike on the direction axis.
    const std::string row0 = Repeat("0.000000 ", 45) + "0.123456 " + Repeat("0.000000 ", 43) + "0.000000\n";
    const std::string row1 = Repeat("0.500000 ", 89) + "0.500000\n";
    EXPECT_EQ(row0 + row1, w->FormatDirectionalSpectrumRows());
    w->m_FreqCount = 0;
    EXPECT_EQ("", w->FormatDirectionalSpectrumRows());
}

TEST(WaveRows, AstSeriesRows)
{
    auto w = NewRecord();
    // Two samples give four rows, as there are two distances for each pressure. Row k, counted
    // from 0, takes pressure k / 2: rows 0 and 1 use 7.1, rows 2 and 3 use 7.2.
    w->m_BurstSize = 2;
    const float ast[] = {8.25f, 8.26f, 8.27f, 8.28f};
    for (int k = 0; k < 4; ++k)
        w->m_PreProcess[0].astSeries[k] = ast[k];
    w->m_PreProcess[0].pressure[0] = 7.1f;
    w->m_PreProcess[0].pressure[1] = 7.2f;
    EXPECT_EQ("07 01   8.250   7.100\n"
              "07 02   8.260   7.100\n"
              "07 03   8.270   7.200\n"
              "07 04   8.280   7.200\n",
              w->FormatAstSeriesRows(7));
}

TEST(WaveRows, AstSeriesRowsOfADecodedBurst)
{
    // A decoded 0x67 of 1024 samples sets the burst size: 2048 rows, each pressure twice.
    auto w = NewRecord();
    // The words hold 2048 distances first, then 1024 pressures; the rest stays zero. They count
    // thousandths, so the pressure word 5001 reads back as 5.001.
    std::vector<uint16_t> words(6 * 1024);
    for (int k = 0; k < 2048; ++k)
        words[k] = static_cast<uint16_t>(k);
    for (int i = 0; i < 1024; ++i)
        words[2048 + i] = static_cast<uint16_t>(5000 + i);
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x67, MakeTime(2024, 1, 1), 1024, 0, words)));
    ASSERT_EQ(1024, w->m_BurstSize);
    const std::string rows = w->FormatAstSeriesRows(3);
    std::istringstream in(rows);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(2048u, lines.size());
    EXPECT_EQ("03 01   0.000   5.000", lines[0]);
    EXPECT_EQ("03 02   0.001   5.000", lines[1]);
    EXPECT_EQ("03 03   0.002   5.001", lines[2]);
    // The last row pairs distance 2047 with pressure 1023, whose word is 5000 + 1023 = 6023. Its
    // row number outgrows two digits and is printed in full.
    EXPECT_EQ("03 2048   2.047   6.023", lines[2047]);
}

} // namespace

namespace {

size_t Count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// Line feeds separate values just as blanks do, so a block of several rows gives the total over
// all of them.
size_t Values(const std::string& s)
{
    std::istringstream in(s);
    size_t n = 0;
    for (std::string v; in >> v;)
        ++n;
    return n;
}

// Counts beyond the storage are cut to it: 200 bands, 400 for the surface track, and 2048 samples,
// which make 4096 series rows. Without the cut the formatters would read past their arrays.
TEST(WaveRows, CountsBeyondTheArraysAreHeldToThem)
{
    auto w = NewRecord();
    w->m_ProcPar.method = WAVE_METHOD_MLM_AST;
    w->m_ProcPar.spectrumType = WAVE_SPECTRUM_AST;
    w->m_FreqCount = 1000;
    w->m_AstFreqCount = 5000;
    w->m_BurstSize = 9999;
    EXPECT_EQ(200u, Values(w->FormatMeanDirectionLine()));
    EXPECT_EQ(400u, Values(w->FormatFrequencyAxis("%.2f", TRUE)));
    EXPECT_EQ(200u, Values(w->FormatFrequencyAxis("%.2f", FALSE)));
    EXPECT_EQ(400u, Values(w->FormatEnergySpectrumLine()));
    EXPECT_EQ(800u, Values(w->FormatFourierCoefficientRows()));
    EXPECT_EQ(200u, Count(w->FormatDirectionalSpectrumRows(), '\n'));
    EXPECT_EQ(4u, Count(w->FormatFourierCoefficientRows(), '\n'));
    EXPECT_EQ(4096u, Count(w->FormatAstSeriesRows(1), '\n'));
    // A negative count is taken as zero and leaves just the line feed.
    w->m_FreqCount = -5;
    w->m_AstFreqCount = -5;
    EXPECT_EQ("\n", w->FormatEnergySpectrumLine());
    EXPECT_EQ("\n", w->FormatMeanDirectionLine());
}

} // namespace
