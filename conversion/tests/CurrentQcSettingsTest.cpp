// The quality-control settings section of the processed header report.
#include "conversion/CurrentQcSettings.h"

#include "testsupport/DataFileBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// User words of the settings, as byte offsets into the user record.
struct QcWords {
    // With these defaults a case names just the words it needs, and a zero flag word leaves the
    // optional checks off.
    uint16_t flags = 0;         // 358
    uint16_t snr = 0;           // 344, 0.1 dB
    uint16_t sidelobe = 0;      // 346, 0.01
    uint16_t echo = 0;          // 350, 0.1 dB
    uint16_t variation = 0;     // 352, 0.1 std
    uint16_t beamMask = 0;      // 360
    uint16_t correlation = 0;   // 362, %
    int16_t compass = 0;        // 398, 0.1 deg
    int16_t pressure = 0;       // 410, 0.001 dbar
    // Picks the instrument that MakeConf builds. In the table the correlation line is expected in
    // the cases with true and in none with false.
    bool xb3rp = false;
};

// Goes from words to records to the three setters, so the tests cover the decoding as well as the
// text. The checks are EXPECT because an ASSERT cannot be used in a function that returns a value;
// a refused record is reported and the case still reaches its comparison.
CQlConf MakeConf(const QcWords& w)
{
    testsupport::ConfigSetup setup =
        testsupport::SetupForKind(w.xb3rp ? testsupport::Kind::Xb3rpProfiler : testsupport::Kind::Profiler);
    setup.userWords[358] = w.flags;
    setup.userWords[344] = w.snr;
    setup.userWords[346] = w.sidelobe;
    setup.userWords[350] = w.echo;
    setup.userWords[352] = w.variation;
    setup.userWords[360] = w.beamMask;
    setup.userWords[362] = w.correlation;
    // The cast keeps the two's complement bits: a compass of -123 is stored as 65413 and must come
    // back as -12.3 deg.
    setup.userWords[398] = static_cast<uint16_t>(w.compass);
    setup.userWords[410] = static_cast<uint16_t>(w.pressure);
    const testsupport::ConfigRecords records = testsupport::BuildConfigRecords(setup);
    CQlConf conf;
    EXPECT_TRUE(conf.SetHardwareConfig(records.hardware));
    EXPECT_TRUE(conf.SetHeadConfig(records.head));
    EXPECT_TRUE(conf.SetUserConfig(records.user));
    return conf;
}

// A label may have at most 38 characters, since the subtraction is unsigned.
std::string Pad(const std::string& label) { return label + std::string(38 - label.size(), ' '); }

// Stands before kCases, which builds its texts from it: constants of one source file are
// initialised in the order they are written.
const std::string kHead = "\nCurrent Data QC settings\n" + std::string(69, '-') + "\n";

// The words are filled by position, in the member order of QcWords, and members left out keep
// their zeros.
struct QcCase {
    const char* name;
    QcWords words;
    std::string expected;
};

// The second case shows the scaling: 125 gives 12.5 dB, 32 gives 3.2 dB, and beam mask 5, binary
// 101, gives beams 1 and 3. Two values lose their fraction in print: 25 tenths come out as 2 #Std
// and 49 thousandths of a dbar as 0.0.
const QcCase kCases[] = {
    {"all clear", {},
     kHead + Pad("Low signal SNR threshold") + "DISABLED\n" + Pad("Sidelobe rejection") + "DISABLED\n" +
         Pad("Beam rejection") + "Use all beams\n" + Pad("Remove tilt effects") + "DISABLED\n" +
         Pad("Compass offset") + "0.0 deg\n" + Pad("Pressure Offset") + "0.0 dbar\n" +
         Pad("Velocity variations rejection") + "DISABLED\n" + Pad("Echo spikes rejection") + "DISABLED\n"},
    {"all on, bottom reference, beams 1 and 3, 2.5 std, 0.049 dbar",
     {0x01FF, 125, 75, 32, 25, 5, 60, -123, 49, true},
     kHead + Pad("Low signal SNR threshold") + "12.5 dB\n" + Pad("Sidelobe rejection") + "75.0% - BOTTOM\n" +
         Pad("Beam rejection") + "Use beams 1 & 3\n" + Pad("Remove tilt effects") + "ENABLED\n" +
         Pad("Compass offset") + "-12.3 deg\n" + Pad("Pressure Offset") + "0.0 dbar\n" +
         Pad("Velocity variations rejection") + "2 #Std\n" + Pad("Echo spikes rejection") + "3.2 dB\n" +
         Pad("Correlation threshold") + "60 %\n"},
    {"surface reference, an unknown beam mask, correlation off on an XB3RP",
     {0x0014, 0, 50, 0, 0, 7, 60, 0, -1500, true},
     kHead + Pad("Low signal SNR threshold") + "DISABLED\n" + Pad("Sidelobe rejection") + "50.0% - SURFACE\n" +
         Pad("Beam rejection") + "Use all beams\n" + Pad("Remove tilt effects") + "DISABLED\n" +
         Pad("Compass offset") + "0.0 deg\n" + Pad("Pressure Offset") + "-1.5 dbar\n" +
         Pad("Velocity variations rejection") + "DISABLED\n" + Pad("Echo spikes rejection") + "DISABLED\n" +
         Pad("Correlation threshold") + "DISABLED\n"},
    {"beam mask 6 with rejection on; no correlation line on another platform whatever its flag",
     {0x0104, 0, 0, 0, 0, 6, 60, 0, 0, false},
     kHead + Pad("Low signal SNR threshold") + "DISABLED\n" + Pad("Sidelobe rejection") + "DISABLED\n" +
         Pad("Beam rejection") + "Use beams 2 & 3\n" + Pad("Remove tilt effects") + "DISABLED\n" +
         Pad("Compass offset") + "0.0 deg\n" + Pad("Pressure Offset") + "0.0 dbar\n" +
         Pad("Velocity variations rejection") + "DISABLED\n" + Pad("Echo spikes rejection") + "DISABLED\n"},
    {"beam mask 3 without beam rejection keeps all beams", {0x0000, 0, 0, 0, 0, 3},
     kHead + Pad("Low signal SNR threshold") + "DISABLED\n" + Pad("Sidelobe rejection") + "DISABLED\n" +
         Pad("Beam rejection") + "Use all beams\n" + Pad("Remove tilt effects") + "DISABLED\n" +
         Pad("Compass offset") + "0.0 deg\n" + Pad("Pressure Offset") + "0.0 dbar\n" +
         Pad("Velocity variations rejection") + "DISABLED\n" + Pad("Echo spikes rejection") + "DISABLED\n"},
};

TEST(CurrentQcSettings, TextOfTheFlagWords)
{
    for (const QcCase& c : kCases)
        EXPECT_EQ(FormatCurrentQcSettings(MakeConf(c.words)), c.expected) << c.name;
}

// Counterpart of the table's last case: mask 3 again, but with flag bit 2 set, so the mask counts.
// The newline in the searched text makes sure that nothing follows the beam numbers.
TEST(CurrentQcSettings, BeamMaskThreeWithRejection)
{
    QcWords w;
    w.flags = 0x0004;
    w.beamMask = 3;
    EXPECT_NE(FormatCurrentQcSettings(MakeConf(w)).find("Use beams 1 & 2\n"), std::string::npos);
}

} // namespace
