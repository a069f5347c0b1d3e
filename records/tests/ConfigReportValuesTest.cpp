// The deployment-settings values that the header reports print, read from bytes set by hand
// in built configuration records: each case sets a few words and checks the member that
// ReadConf fills from them.
#include "records/Config.h"
#include "records/QlConf.h"
#include "records/QlConfRecords.h"

#include "testsupport/DataFileBuilder.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testsupport::BuildConfigRecords;
using testsupport::ConfigRecords;
using testsupport::ConfigSetup;
using testsupport::Kind;
using testsupport::SetupForKind;

struct DecodeCase {
    const char* name;
    Kind kind;
    std::function<void(ConfigSetup&)> set; // the bytes of the case
    std::function<double(const CConfig&)> member;
    double expected;
};

CConfig Read(const ConfigSetup& setup)
{
    const ConfigRecords records = BuildConfigRecords(setup);
    CQlConf conf;
    EXPECT_TRUE(conf.SetHardwareConfig(records.hardware));
    EXPECT_TRUE(conf.SetHeadConfig(records.head));
    EXPECT_TRUE(conf.SetUserConfig(records.user));
    CConfig c;
    c.SetClock(&testsupport::TestClock());
    c.ReadConf(conf, TRUE);
    return c;
}

TEST(ConfigReportValues, MembersFromHandSetBytes)
{
    using C = CConfig;
    auto user = [](size_t at, uint16_t v) { return [=](ConfigSetup& s) { s.userWords[at] = v; }; };
    auto bits = [](size_t at, uint16_t v) { return [=](ConfigSetup& s) { s.userBits[at] = v; }; };
    auto hr = [](size_t at, uint16_t v) {
        return [=](ConfigSetup& s) {
            s.optionWord = OPTION_CODE_HR;
            s.userWords[at] = v;
        };
    };
    const DecodeCase cases[] = {
        // Velocimeter sync flags: word 20 bits 9 and 8; the first of the three is always 0.
        {"start on sync", Kind::Velocimeter, bits(20, 0x0200), [](const C& c) { return c.m_AnalogInputBits[1]; }, 1},
        {"sample on sync", Kind::Velocimeter, bits(20, 0x0100), [](const C& c) { return c.m_AnalogInputBits[2]; }, 1},
        {"output sync never set", Kind::Velocimeter, bits(20, 0x0380),
         [](const C& c) { return c.m_AnalogInputBits[0]; }, 0},
        {"sync bits clear", Kind::Velocimeter, user(20, 0), [](const C& c) { return c.m_AnalogInputBits[1]; }, 0},
        {"lab start on sync", Kind::LabVelocimeter, bits(20, 0x0200),
         [](const C& c) { return c.m_AnalogInputBits[1]; }, 1},
        {"no sync flags for a profiler", Kind::Profiler, bits(20, 0x0300),
         [](const C& c) { return c.m_AnalogInputBits[1] + c.m_AnalogInputBits[2]; }, 0},
        // Power output: word 58 bit 8.
        {"velocimeter power output", Kind::Velocimeter, bits(58, 0x0100), [](const C& c) { return c.m_ModeFlag8; }, 1},
        {"current meter power output", Kind::CurrentMeter, bits(58, 0x0100),
         [](const C& c) { return c.m_ModeFlag8; }, 1},
        // Fixed sound speed: word 58 bit 0 and word 60 (16384 = 1500 m/s).
        {"fixed sound speed flag", Kind::Profiler, bits(58, 0x0001), [](const C& c) { return c.m_ModeFlag0; }, 1},
        {"sound speed word", Kind::Profiler, user(60, 17476), [](const C& c) { return c.m_SoundSpeed; }, 1600},
        // Lab velocimeter: probe type from head word 198 above 100, master from word 20 bit 10,
        // high power from word 22 bit 0.
        {"field probe", Kind::LabVelocimeter, [](ConfigSetup& s) { s.headWords[198] = 101; },
         [](const C& c) { return c.m_LabDistanceFlag; }, 1},
        {"standard probe at 100", Kind::LabVelocimeter, [](ConfigSetup& s) { s.headWords[198] = 100; },
         [](const C& c) { return c.m_LabDistanceFlag; }, 0},
        {"output sync master", Kind::LabVelocimeter, bits(20, 0x0400),
         [](const C& c) { return c.m_LabFlags[CConfig::kLabFlagWord20Bit10]; }, 1},
        {"lab high power", Kind::LabVelocimeter, bits(22, 0x0001),
         [](const C& c) { return c.m_LabFlags[CConfig::kLabFlagWord22Bit0]; }, 1},
        // High-resolution profiler: orientation from word 466 bit 2, distances from word 484
        // (cm), extended velocity range from a second lag in word 482.
        {"down-looking", Kind::Profiler, hr(466, 0x0004), [](const C& c) { return c.m_HrLagMode; }, 0},
        {"up-looking shallow", Kind::Profiler, hr(466, 0x0000), [](const C& c) { return c.m_HrLagMode; }, 1},
        {"distance to surface", Kind::Profiler, hr(484, 350), [](const C& c) { return c.m_HrProfileRange[1]; }, 3.5},
        {"distance to bottom", Kind::Profiler, hr(484, 350), [](const C& c) { return c.m_HrProfileRange[0]; }, 3.5},
        {"extended velocity range", Kind::Profiler, hr(482, 40), [](const C& c) { return c.m_HrSecondLag; }, 1},
        {"no second lag", Kind::Profiler, hr(482, 0), [](const C& c) { return c.m_HrSecondLag; }, 0},
        // Wave profiler: AST find first peak is word 436 bit 3; onboard processing word 68 bit 14
        // with its output flags in word 420 and the serial output in word 58 bit 5.
        {"AST find first peak", Kind::WaveProfiler, bits(436, 0x0008), [](const C& c) { return c.m_AstEnabled; }, 1},
        {"onboard wave processing", Kind::WaveProfiler,
         [](ConfigSetup& s) {
             s.userBits[68] = 0x4000;
             s.userBits[58] = 0x0002; // waves on
         },
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14]; }, 1},
        {"no onboard processing without waves", Kind::WaveProfiler, bits(68, 0x4000),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14]; }, 0},
        {"wave band parameters", Kind::WaveProfiler, bits(420, 0x0008),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3]; }, 1},
        {"energy density spectra", Kind::WaveProfiler, bits(420, 0x0002),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1]; }, 1},
        {"Fourier coefficients", Kind::WaveProfiler, bits(420, 0x0004),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2]; }, 1},
        {"NMEA output", Kind::WaveProfiler, bits(420, 0x0010),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit4]; }, 1},
        {"serial output", Kind::WaveProfiler, bits(58, 0x0020),
         [](const C& c) { return c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1]; }, 1},
        {"distance from bottom", Kind::WaveProfiler, user(396, 12), [](const C& c) { return c.m_WaveMountingHeight; },
         1.2},
        {"band separation frequency", Kind::WaveProfiler, user(414, 250), [](const C& c) { return c.m_WaveWord414; },
         0.25},
        // Two-beam meter stage block: offset word 438 (signed, x 0.001), average interval 440,
        // quality threshold 442, pings 444.
        {"stage offset", Kind::TwoBeamMeter, user(438, 1250), [](const C& c) { return c.m_StageScale; }, 1.25},
        {"negative stage offset", Kind::TwoBeamMeter, user(438, static_cast<uint16_t>(-500)),
         [](const C& c) { return c.m_StageScale; }, -0.5},
        {"stage average interval", Kind::TwoBeamMeter, user(440, 30), [](const C& c) { return c.m_StageWords[0]; }, 30},
        {"stage quality threshold", Kind::TwoBeamMeter, user(442, 120), [](const C& c) { return c.m_StageWords[1]; },
         120},
        {"stage pings", Kind::TwoBeamMeter, user(444, 25), [](const C& c) { return c.m_StageCells; }, 25},
        // Current meter: the external sensor on input 3 is word 68 bit 12.
        {"external input 3", Kind::CurrentMeter, bits(68, 0x1000), [](const C& c) { return c.m_SerialOutputFlag; }, 1},
        {"no external input 3", Kind::CurrentMeter, user(68, 0), [](const C& c) { return c.m_SerialOutputFlag; }, 0},
        {"external input 3 only for the current meter", Kind::Profiler, bits(68, 0x1000),
         [](const C& c) { return c.m_SerialOutputFlag; }, 0},
        // Large profiler: delayed start is word 68 bit 3 with the delay in word 434.
        {"delayed start", Kind::LargeProfiler, bits(68, 0x0008), [](const C& c) { return c.m_CalendarFlag; }, 1},
        {"start delay", Kind::LargeProfiler, user(434, 90), [](const C& c) { return c.m_CalendarWord434; }, 90},
    };
    for (const DecodeCase& c : cases) {
        ConfigSetup setup = SetupForKind(c.kind);
        c.set(setup);
        const CConfig config = Read(setup);
        EXPECT_DOUBLE_EQ(c.member(config), c.expected) << c.name;
    }
}

} // namespace
