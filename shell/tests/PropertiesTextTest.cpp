// The value texts that several rows of the Properties pane share.
#include "shell/tests/PropertiesTestSupport.h"

#include "platform/OleDateTime.h"

#include <climits>
#include <cmath>

using namespace proptest;
using namespace propertytext;

// Level 0 has no case of its own to tell it from a bad one: 4 and -1 also read HIGH, so only 1 to
// 3 give other texts. Coordinate codes work the same way, with BEAM for whatever is neither 0 nor
// 1.
TEST(PropertiesText, PowerLevelAndCoordinateSystem)
{
    const std::pair<int, const char*> power[] = {{3, "LOW"}, {2, "LOW+"}, {1, "HIGH-"}, {0, "HIGH"}, {4, "HIGH"}, {-1, "HIGH"}};
    for (const auto& [level, text] : power)
        EXPECT_STREQ(PowerLevel(level), text) << level;
    const std::pair<long long, const char*> coords[] = {{0, "ENU"}, {1, "XYZ"}, {2, "BEAM"}, {7, "BEAM"}, {-1, "BEAM"}};
    for (const auto& [code, text] : coords)
        EXPECT_STREQ(CoordinateSystem(code), text) << code;
}

// The plus-minus sign is the real character (U+00B1, bytes C2 B1), not the replacement
// character the settings once carried in its place.
TEST(PropertiesText, VelocityRangeByCode)
{
    // The space after \xB1 also ends the hex escape, which would otherwise swallow a digit that
    // followed it.
    const std::pair<int, const char*> cases[] = {
        {0, "\xC2\xB1 7.00 m/s"}, {1, "\xC2\xB1 4.00 m/s"}, {2, "\xC2\xB1 2.00 m/s"}, {3, "\xC2\xB1 1.00 m/s"},
        {4, "\xC2\xB1 0.30 m/s"}, {5, "\xC2\xB1 0.10 m/s"}, {6, "\xC2\xB1 0.01 m/s"}, {7, "N/A"},
        {-1, "N/A"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(VelocityRange(code), text) << code;
}

// Codes without a name, in the gap from 11 to 19 and from 21 up, fall back to their decimal
// number, so an unexpected command stays readable in the pane.
TEST(PropertiesText, StartCommandNamesAndNumbers)
{
    const std::pair<unsigned, const char*> cases[] = {
        {0, "Sensors only"}, {1, "Serial output only"}, {2, "Serial output with recorder"},
        {3, "Recorder deployment"}, {4, "Append"}, {5, "Test"}, {6, "Probe check"}, {7, "Range check"},
        {8, "Stage check"}, {9, "SDI-12"}, {10, "Single wave burst"}, {11, "11"}, {15, "15"}, {19, "19"},
        {20, "None"}, {21, "21"}, {65535, "65535"},
    };
    for (const auto& [command, text] : cases)
        EXPECT_EQ(StartCommand(command), text) << command;
}

TEST(PropertiesText, SoftwareVersionAndCrcDownload)
{
    // The number splits as major x 10000 + minor x 100 + beta: 12345 gives 1, 23 and 45. The minor
    // part keeps two digits (30100 is 3.01), a beta of 0 is left out, and 0 as a whole means no
    // version.
    const std::pair<unsigned, const char*> versions[] = {
        {12345, "1.23 Beta45"}, {12300, "1.23"}, {0, "N/A"}, {1234, "0.12 Beta34"}, {30100, "3.01"}, {65535, "6.55 Beta35"},
    };
    for (const auto& [v, text] : versions)
        EXPECT_EQ(SoftwareVersion(v), text) << v;
    // Bit 1 says whether the setting is known and bit 0 holds it. 0xFFFD has bit 1 clear, so it is
    // Unknown although bit 0 is set; 0xFFFE is known and OFF.
    const std::pair<unsigned, const char*> crc[] = {{0, "Unknown"}, {1, "Unknown"}, {2, "OFF"}, {3, "ON"}, {0xFFFD, "Unknown"}, {0xFFFE, "OFF"}};
    for (const auto& [flags, text] : crc)
        EXPECT_STREQ(CrcDownload(flags), text) << flags;
}

// 0.29 x 100 is 28.999999999999996 in binary; it still reads as 29.
TEST(PropertiesText, TruncationForgivesBinaryFractions)
{
    EXPECT_EQ(TruncateNear(0.29 * 100.0), 29);
    EXPECT_EQ(TruncateNear(0.57 * 100.0), 57);
    EXPECT_EQ(TruncateNear(28.6), 28);
    // Bounds the tolerance: a value 0.001 short of the next integer must still be cut down.
    EXPECT_EQ(TruncateNear(28.999), 28);
    EXPECT_EQ(TruncateNear(-1.5), -1);
    EXPECT_EQ(TruncateNear(std::nan("")), 0);
    // Out of range, a plain cast to int would be undefined, so the result saturates.
    EXPECT_EQ(TruncateNear(1e300), INT_MAX);
    // Every centimetre from 0.01 m to 9.99 m survives the round trip.
    for (int cm = 1; cm <= 999; ++cm)
        ASSERT_EQ(TruncateNear((cm / 100.0) * 100.0), cm) << cm;
}

TEST(PropertiesText, DeploymentTimeInTheUsersLocale)
{
    testsupport::ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(DeploymentTime(COleDateTime(2024, 3, 5, 14, 7, 9)), "03/05/24 14:07:09");
    // Zero is a valid OLE date (30 December 1899), but here it stands for no deployment time.
    EXPECT_EQ(DeploymentTime(0.0), "N/A");
    EXPECT_EQ(DeploymentTime(std::nan("")), "N/A");
    EXPECT_EQ(DeploymentTime(1e12), "N/A"); // beyond the calendar
}
