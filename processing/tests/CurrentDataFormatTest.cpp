/*
 * Pins the exact text that CCurrentData gives for velocity, amplitude and correlation lines, cell
 * rows, column headers and NMEA sentences, down to widths and trailing blanks. A test first passes
 * an Ensemble through Prepare, which hands the setup to the record, and then writes raw values
 * with SetCell. Quality flags and m_ActiveCells are changed after Prepare, because the number of
 * cells printed otherwise follows the setup. The format calls then read that state, and the result
 * is compared as a whole string.
 */
#include "processing/CurrentData.h"

#include "records/Xb3rpConfig.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv runs, since setenv may invalidate the
    // pointer that getenv returned.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    // Without a value when the variable was not set, which differs from being set to an empty
    // string.
    std::optional<std::string> m_old;
};

// The tests override single fields with designated initializers, which must follow the declaration
// order here. The defaults put the first cell at 0.2 + 1 * 0.5 = 0.70 m and the second at 0.2 + 2
// * 0.5 = 1.20 m.
struct Ensemble {
    int beams = 2;
    int cells = 2;
    double cellSize = 0.5;
    double blanking = 0.2;
    double scale = 0.001;
    int coordinates = COORD_ENU;
    bool zCell = false;
    bool highResolution = false;
};

void Prepare(CCurrentData& d, const Ensemble& e)
{
    CurrentSetup s;
    s.m_Beams = e.beams;
    s.m_Cells = e.cells;
    s.m_CellSize = e.cellSize;
    s.m_Blanking = e.blanking;
    s.m_VelocityScale = e.scale;
    s.m_CoordinateSystem = e.coordinates;
    s.m_ZCell = e.zCell ? 1 : 0;
    s.m_HighResolution = e.highResolution ? 1 : 0;
    d.SetSetup(s);
}

// Writes only as many components as each list holds; the others keep their value, and an empty
// list changes nothing. The lists are not checked against the array sizes, so they must not be
// longer than the arrays.
void SetCell(CCurrentData& d, int cell, std::initializer_list<double> velocity, std::initializer_list<int> amplitude,
             std::initializer_list<int> correlation = {})
{
    int k = 0;
    for (double v : velocity)
        d.m_Cell[cell].m_Velocity[k++] = v;
    k = 0;
    for (int a : amplitude)
        d.m_Cell[cell].m_Amplitude[k++] = static_cast<uint16_t>(a);
    k = 0;
    for (int c : correlation)
        d.m_Cell[cell].m_Correlation[k++] = static_cast<uint16_t>(c);
}

// The sentence with "*HH\n" of the XOR of every character after the '$'.
std::string WithChecksum(const std::string& sentence)
{
    // Starts at index 1 to leave out the '$'. For "$AB" the sum is 0x41 ^ 0x42 = 0x03, so "*03\n"
    // is appended.
    unsigned x = 0;
    for (size_t i = 1; i < sentence.size(); ++i)
        x ^= static_cast<unsigned char>(sentence[i]);
    // An XOR of bytes stays below 0x100, so the tail takes four characters and the terminator.
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\n", x);
    return sentence + tail;
}

TEST(CurrentDataFormat, BeamLinesWithoutPrefixKeepThreeDecimals)
{
    CCurrentData d;
    Prepare(d, {.scale = 0.0001});
    SetCell(d, 0, {0.1234, 0.0}, {100, 0}, {91, 0});
    SetCell(d, 1, {-0.5, 0.0}, {7, 0}, {5, 0});
    // Values are 8 wide here and 6 wide for amplitude and correlation, with one blank between
    // them. Without a prefix there are three decimals even at scale 0.0001, so 0.1234 becomes
    // 0.123.
    EXPECT_EQ(d.FormatVelocityLine(0, -1, -1), "   0.123   -0.500\n");
    // The prefix needs both numbers: a second argument of 0, or a first of -1 as in the next
    // calls, leaves it out.
    EXPECT_EQ(d.FormatVelocityLine(0, 4, 0), "   0.123   -0.500\n");
    EXPECT_EQ(d.FormatAmplitudeLine(0, -1, 10), " 100.0    7.0\n");
    EXPECT_EQ(d.FormatCorrelationLine(0, -1, 10), "  91.0    5.0\n");
}

TEST(CurrentDataFormat, BeamLinesWithCounterPrefix)
{
    CCurrentData d;
    Prepare(d, {.scale = 0.0001});
    SetCell(d, 0, {0.1234, 0.0}, {100, 0});
    SetCell(d, 1, {-0.5, 0.0}, {7, 0});
    // The first number is a zero-based index and is printed plus one, so 4 shows as 5. With the
    // prefix, scale 0.0001 brings a fourth decimal.
    EXPECT_EQ(d.FormatVelocityLine(0, 4, 10), "    5    10   0.1234  -0.5000\n");
    EXPECT_EQ(d.FormatAmplitudeLine(0, 4, 10), "    5    10  100.0    7.0\n");

    // At the usual scale the prefix does not change the velocity format.
    CCurrentData coarse;
    Prepare(coarse, {});
    SetCell(coarse, 0, {0.1234, 0.0}, {});
    // Leaves the second cell out of the line, although the setup has two.
    coarse.m_ActiveCells = 1;
    EXPECT_EQ(coarse.FormatVelocityLine(0, 4, 10), "    5    10    0.123\n");
}

TEST(CurrentDataFormat, BeamLinesShowMissingCellsAsMinusNine)
{
    CCurrentData d;
    Prepare(d, {});
    SetCell(d, 0, {0.25, 0.0}, {80, 0});
    SetCell(d, 1, {0.75, 0.0}, {90, 0});
    // A nonzero quality marks the cell as missing; its stored 0.75 and 90 must not show.
    d.m_CellQuality[1] = 1;
    EXPECT_EQ(d.FormatVelocityLine(0, -1, -1), "   0.250   -9.000\n");
    EXPECT_EQ(d.FormatAmplitudeLine(0, -1, -1), "  80.0   -9.0\n");
    // A Z-cell is never missing.
    CCurrentData z;
    Prepare(z, {.zCell = true});
    SetCell(z, 0, {0.25, 0.0}, {80, 0});
    z.m_CellQuality[0] = 1;
    z.m_ActiveCells = 1;
    EXPECT_EQ(z.FormatVelocityLine(0, -1, -1), "   0.250\n");
    // A component index outside the four gives an empty line.
    EXPECT_EQ(z.FormatVelocityLine(4, -1, -1), "\n");
    // The prefix ends in its own blank, which remains when no values follow.
    EXPECT_EQ(z.FormatVelocityLine(-1, 0, 3), "    1     3 \n");
}

TEST(CurrentDataFormat, CellRows)
{
    CCurrentData d;
    Prepare(d, {});
    SetCell(d, 0, {1.0, 0.0}, {50, 60});
    SetCell(d, 1, {0.0, 1.0}, {70, 80});
    // Each row has cell number, distance, velocities, amplitudes, speed and direction. Velocity
    // (1, 0) points east, hence 90.00, and (0, 1) points north, hence 0.00.
    EXPECT_EQ(d.FormatCellRows(-1, -1),
              "  1   0.70   1.000   0.000  50.0  60.0   1.000   90.00\n"
              "  2   1.20   0.000   1.000  70.0  80.0   1.000    0.00\n");

    CCurrentData z;
    // With a Z-cell the numbering starts at 0 and distance 0.00, and the next cell lies one cell
    // size out at 0.50, without the blanking.
    Prepare(z, {.zCell = true});
    SetCell(z, 0, {-1.0, 0.0}, {50, 60});
    SetCell(z, 1, {0.0, 0.0}, {70, 80});
    EXPECT_EQ(z.FormatCellRows(-1, -1),
              "  0   0.00  -1.000   0.000  50.0  60.0   1.000  270.00\n"
              "  1   0.50   0.000   0.000  70.0  80.0   0.000    0.00\n");
}

TEST(CurrentDataFormat, HighResolutionRowsAndMissingBeamCells)
{
    CCurrentData d;
    Prepare(d, {.beams = 1, .cells = 1, .cellSize = 1.0, .blanking = 1.0, .scale = 0.0001, .highResolution = true});
    SetCell(d, 0, {0.25}, {40}, {88});
    // High resolution adds the correlation column (88.0) after the amplitude and six more columns
    // at the end. The distance is 1.0 + 1 * 1.0 = 2.00.
    EXPECT_EQ(d.FormatCellRows(-1, -1), "  1   2.00   0.250  40.0  88.0   0.250   90.00 0 0 0 0 0 0\n");
    // Arguments that are not negative switch velocity and speed to four decimals at this scale;
    // the row gets no prefix.
    EXPECT_EQ(d.FormatCellRows(0, 1), "  1   2.00  0.2500  40.0  88.0  0.2500   90.00 0 0 0 0 0 0\n");

    // Beam coordinates: a missing cell still shows speed 0.000 and direction 0.00.
    CCurrentData b;
    Prepare(b, {.coordinates = COORD_BEAM});
    // Taken as east and north these would give speed 0.500, but beam velocities are not combined,
    // so even the valid cell shows 0.000.
    SetCell(b, 0, {0.3, 0.4}, {10, 20});
    SetCell(b, 1, {0.3, 0.4}, {10, 20});
    b.m_CellQuality[1] = 1;
    EXPECT_EQ(b.FormatCellRows(-1, -1),
              "  1   0.70   0.300   0.400  10.0  20.0   0.000    0.00\n"
              "  2   1.20  -9.000  -9.000  -9.0  -9.0   0.000    0.00\n");
    EXPECT_EQ(b.FormatSpeedDirection(","), "  0.000,   0.00,  0.000,   0.00\n");
}

TEST(CurrentDataFormat, ColumnHeader)
{
    CCurrentData d;
    Prepare(d, {});
    const std::string sensors = "DateTime,Battery,Heading,Pitch,Roll,Pressure,Temperature,AnalogIn1,AnalogIn2,";
    EXPECT_EQ(d.FormatColumnHeader(","), sensors + "Speed#1(0.70m),Dir#1(0.70m),Speed#2(1.20m),Dir#2(1.20m)\n");

    CCurrentData z;
    Prepare(z, {.zCell = true});
    EXPECT_EQ(z.FormatColumnHeader(","), sensors + "Speed#1(0.00m),Dir#1(0.00m),Speed#2(0.50m),Dir#2(0.50m)\n");

    CCurrentData hr;
    Prepare(hr, {.cells = 1, .highResolution = true});
    // High resolution gives the distance three decimals. Only the last character of the final
    // separator is dropped, so with ", " the comma stays.
    EXPECT_EQ(hr.FormatColumnHeader(", "),
              "DateTime, Battery, Heading, Pitch, Roll, Pressure, Temperature, AnalogIn1, AnalogIn2, "
              "Speed#1(0.700m), Dir#1(0.700m),\n");
}

TEST(CurrentDataFormat, SpeedAndDirection)
{
    struct Case {
        double u, v, direction;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 90}, Case{-1, 0, 270}, Case{0, -1, 180}, Case{0, 0, 0}}) {
        CCurrentData d;
        Prepare(d, {.coordinates = COORD_XYZ});
        SetCell(d, 0, {c.u, c.v}, {});
        // Starting from -1 shows up an output that the call leaves unset.
        double speed = -1, direction = -1;
        d.GetSpeedDirection(0, speed, direction);
        EXPECT_DOUBLE_EQ(direction, c.direction) << c.u << "," << c.v;
        // One component is 0 in each case, so the sum of the magnitudes is the speed.
        EXPECT_DOUBLE_EQ(speed, std::abs(c.u) + std::abs(c.v));
    }

    CCurrentData d;
    Prepare(d, {});
    SetCell(d, 0, {3.0, 4.0}, {});
    SetCell(d, 1, {1.0, 1.0}, {});
    d.m_CellQuality[1] = 1;
    // For (3, 4) the speed is 5 and the direction atan2(3, 4) = 36.87, clockwise from north. The
    // missing cell gives -9 for both.
    EXPECT_EQ(d.FormatSpeedDirection(";"), "  5.000;  36.87; -9.000;  -9.00\n");
    d.m_ActiveCells = 0;
    EXPECT_EQ(d.FormatSpeedDirection(";"), "\n");
}

// An empty separator joins the columns with nothing: no character of the last column goes.
TEST(CurrentDataFormat, EmptySeparatorKeepsTheLastColumnWhole)
{
    CCurrentData d;
    Prepare(d, {});
    SetCell(d, 0, {3.0, 4.0}, {});
    SetCell(d, 1, {1.0, 1.0}, {});
    EXPECT_EQ(d.FormatSpeedDirection(""), "  5.000  36.87  1.414  45.00\n");
    EXPECT_EQ(d.FormatColumnHeader(""), "DateTimeBatteryHeadingPitchRollPressureTemperatureAnalogIn1AnalogIn2"
                                        "Speed#1(0.70m)Dir#1(0.70m)Speed#2(1.20m)Dir#2(1.20m)\n");
}

TEST(CurrentDataFormat, NmeaSentencesOfEveryBeamCount)
{
    // LC_ALL overrides the other locale variables, and the C locale writes the date as 05/17/24.
    ScopedEnv locale("LC_ALL", "C");
    const std::string dt = "05/17/24 10:20:30";
    struct Case {
        int beams;
        std::string cell1, cell2;
    };
    // One to three beams share a layout with three velocity places, unused ones left empty; four
    // beams get a fourth place. Speed and direction need two beams: for (0.1, -0.2) they are
    // sqrt(0.05) = 0.22 and atan2(0.1, -0.2) = 153.4.
    const Case cases[] = {
        {1, "$PQVMC," + dt + ",1,0.10,,,,,C,50,,,,,", "$PQVMC," + dt + ",2,1.50,,,,,C,0,,,,,"},
        {2, "$PQVMC," + dt + ",1,0.10,-0.20,,0.22,153.4,C,50,60,,,,",
         "$PQVMC," + dt + ",2,1.50,0.00,,-9.00,-9.0,C,0,0,,,,"},
        {3, "$PQVMC," + dt + ",1,0.10,-0.20,0.30,0.22,153.4,C,50,60,70,,,",
         "$PQVMC," + dt + ",2,1.50,0.00,0.00,-9.00,-9.0,C,0,0,0,,,"},
        {4, "$PQVMC," + dt + ",1,0.10,-0.20,0.30,-0.40,0.22,153.4,C,50,60,70,80,,,,",
         "$PQVMC," + dt + ",2,1.50,0.00,0.00,0.00,-9.00,-9.0,C,0,0,0,0,,,,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        CCurrentData d;
        Prepare(d, {.beams = c.beams});
        d.m_Time = testsupport::MakeTime(2024, 5, 17, 10, 20, 30);
        // Four values are stored for each beam count, so values of beams beyond the count must
        // stay out of the sentence.
        SetCell(d, 0, {0.1, -0.2, 0.3, -0.4}, {50, 60, 70, 80});
        SetCell(d, 1, {1.5}, {});
        d.m_CellQuality[1] = 1;   // missing: velocities kept, speed and direction -9
        EXPECT_EQ(d.FormatNmeaSentences(), WithChecksum(c.cell1) + WithChecksum(c.cell2));
    }
}

} // namespace
