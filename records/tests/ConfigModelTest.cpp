// The settings model's construction, copying and wave-processing defaults, its message table,
// and the injected notice sink and clock.
#include "records/Config.h"

#include "records/ConfigMessages.h"
#include "records/StringTable.h"
#include "testsupport/SettingsFixtures.h"
#include "testsupport/core/TestTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ConfigModel, NewModelIsACurrentMeterWithThreeBeamsAt2MHz)
{
    // No clock, sink or setting is supplied, so what follows is the work of the constructor alone.
    // The frequency is held in Hz.
    const CConfig c;
    EXPECT_EQ(c.m_Kind, INSTRUMENT_TYPE_CURRENT_METER);
    EXPECT_EQ(c.m_Beams, 3);
    EXPECT_EQ(c.m_HeadBeams, 3);
    EXPECT_EQ(c.m_HeadFrequency, 2000000.0);
    // Defaults do not count as loaded settings; ReadConf sets this flag to 1.
    EXPECT_EQ(c.m_SettingsLoaded, 0);
    EXPECT_EQ(c.m_FromTimingWords, 0);
    EXPECT_EQ(c.m_MeasurementInterval, 600);
    EXPECT_EQ(c.m_AverageInterval, 60);

    // Options start cleared.
    EXPECT_EQ(c.m_AstOption, 0);
    EXPECT_EQ(c.m_HighResolution, 0);
    EXPECT_EQ(c.m_SpecialModeOption, 0);
    EXPECT_EQ(c.m_IsXb3rp, 0);
    EXPECT_EQ(c.m_ModemEnabled, 0);
    EXPECT_EQ(c.m_ModemLowPower, 0);
    EXPECT_EQ(c.m_ModemAscii, 0);
    EXPECT_EQ(c.m_ModemDeviceId, 0);
    EXPECT_EQ(c.m_SerialOutputFlag, 0);
    EXPECT_EQ(c.m_AltProfileFlag, 0);
    EXPECT_EQ(c.m_AdvOutputFormat, 0);
    // The predictions are those of the default current meter.
    EXPECT_NEAR(c.m_PowerConsumption, 0.66, 1e-9);
    EXPECT_NEAR(c.m_EnergyUse, 8.2835, 1e-9);
    EXPECT_EQ(c.m_WaveRecordBytes, 0);
    // Checking the first character is enough to show an empty text, whatever the rest of the
    // buffer holds.
    EXPECT_EQ(c.m_DeploymentName[0], '\0');
    EXPECT_EQ(c.m_Comments[0], '\0');
}

// The constructor fills the blocks of the other kinds too, although the new model is a current
// meter, so those settings already hold usable values when the kind is changed.
TEST(ConfigModel, NewModelHoldsEveryKindsDefaults)
{
    const CConfig c;
    // Common settings.
    EXPECT_EQ(c.m_SoundSpeed, 1525.0);
    EXPECT_EQ(c.m_BatteryCapacity, 50.0);
    EXPECT_EQ(c.m_ConfigWord380, 42);
    EXPECT_EQ(c.m_DiagnosticsInterval, 43200);
    EXPECT_EQ(c.m_DiagnosticsSamples, 20);
    EXPECT_EQ(c.m_DeploymentDays, 30.0);
    EXPECT_EQ(c.m_Blanking, 35.0);
    // Velocimeter block.
    EXPECT_EQ(c.m_BurstSamples, 10);
    EXPECT_EQ(c.m_AnalogOutputRangeCode, 3);
    // Profiler, wave and AST block.
    EXPECT_EQ(c.m_WaveSamples, 1024);
    // The wave interval is tied to the measurement interval: 6 x 600 = 3600.
    EXPECT_EQ(c.m_WaveInterval, 6 * c.m_MeasurementInterval);
    EXPECT_EQ(c.m_MaxWaveHeight, 10.0);
    EXPECT_EQ(c.m_WaveDepth, 20.0); // at or above 610,000
    // The default window follows the wave depth (cell mode 2).
    EXPECT_NEAR(c.m_AstWindowStart, 15.1, 1e-9);
    // Half the window size is 4.9, and 15.1 + 4.9 = 20, so the window lies centred on the default
    // wave depth.
    EXPECT_NEAR(c.m_AstWindowSize, 9.8, 1e-9);
    EXPECT_EQ(c.m_AstQualityThreshold, 100);
    // High-resolution profiler.
    EXPECT_EQ(c.m_HrLagMode, 1);
    EXPECT_EQ(c.m_HrProfileRange[0], 2.0);
    EXPECT_EQ(c.m_HrProfileRange[1], 2.0);
    EXPECT_EQ(c.m_HrMaxVelocity, 0.25);
    // Two-beam meter.
    EXPECT_EQ(c.m_StageRange, 10.0);
    // The power level is derived from the stage range, so the two defaults have to be changed
    // together.
    EXPECT_EQ(c.m_StagePowerLevel, PowerLevelFromRange(10.0));
    EXPECT_EQ(c.m_StageCells, 40);
    EXPECT_EQ(c.m_StageWords[0], 60);
    EXPECT_EQ(c.m_StageWords[1], 150);
    const uint16_t stageWords[4] = {12, 5, 416, 512};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.m_StageTimingWords[i], stageWords[i]);
    // Large profiler's special block.
    EXPECT_EQ(c.m_SpecialCellPosition, 10.0);
    EXPECT_EQ(c.m_SpecialCells, 25);
    // Wave-processing store.
    EXPECT_EQ(c.m_WaveMountingHeight, 0.5);
    EXPECT_EQ(c.m_WaveWord414, 0.2);
    EXPECT_EQ(c.m_WaveStartFrequency, 0.02);
    EXPECT_EQ(c.m_WaveFrequencyStep, 0.01);
    // The end frequency and the method below are those for a head above 400 kHz with SUV mode off,
    // in line with the next test.
    EXPECT_EQ(c.m_WaveEndFrequency, 0.49);
    EXPECT_EQ(c.m_WaveProcMethod, 4);
    EXPECT_EQ(c.m_WaveSpectrumType, 2);
    EXPECT_EQ(c.m_WaveSmoothingBins, 64);
    // 15 sets the lowest four bits of the mask.
    EXPECT_EQ(c.m_WaveBeamMask, 15);
    EXPECT_EQ(c.m_PressureOffset, 0.0);
    EXPECT_EQ(c.m_CompassOffset, 0.0);
    for (int32_t flag : c.m_WaveStoreFlags)
        EXPECT_EQ(flag, 0);
}

// The end frequency depends on the head frequency and the method on SUV mode, independently of
// each other. The cases at 400 and 410 kHz lie on either side of the change from 0.37 to 0.49.
TEST(ConfigModel, WaveFrequencyDefaultsFollowBandAndSuvMode)
{
    const struct {
        double f;
        int suv;
        double end;
        int method;
    } cases[] = {{400000, 0, 0.37, 4}, {400000, 1, 0.37, 2}, {410000, 0, 0.49, 4}, {2000000, 1, 0.49, 2}};
    for (const auto& t : cases) {
        CConfig c;
        c.m_HeadFrequency = t.f;
        c.m_SuvMode = t.suv;
        // The value 9 is none of the expected results, so a field the call fails to write keeps it
        // and is reported.
        c.m_WaveEndFrequency = 9;
        c.m_WaveProcMethod = 9;
        c.m_WaveBeamMask = 9;
        c.m_PressureOffset = 9;
        c.m_CompassOffset = 9;
        c.InitWaveFrequencyDefaults();
        EXPECT_EQ(c.m_WaveEndFrequency, t.end) << t.f;
        EXPECT_EQ(c.m_WaveProcMethod, t.method) << t.f << " " << t.suv;
        EXPECT_EQ(c.m_WaveBeamMask, 15);
        EXPECT_EQ(c.m_PressureOffset, 0.0);
        EXPECT_EQ(c.m_CompassOffset, 0.0);
    }

    // The wider routine also resets the store flags, the record size and the remaining processing
    // settings, so those are changed first to make the reset visible.
    CConfig c;
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
    c.m_WaveRecordBytes = 1234;
    c.m_WaveMountingHeight = 3;
    c.m_WaveSmoothingBins = 3;
    c.InitWaveProcessingDefaults();
    EXPECT_EQ(c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14], 0);
    EXPECT_EQ(c.m_WaveRecordBytes, 0);
    EXPECT_EQ(c.m_WaveMountingHeight, 0.5);
    EXPECT_EQ(c.m_WaveSmoothingBins, 64);
}

// The processing run copies whole models from one file header to another.
TEST(ConfigModel, CopiesMemberByMember)
{
    // The values cover the different sorts of member: plain numbers, an array, a block inside a
    // nested structure, a text buffer and the sink pointer.
    CConfig a;
    a.m_Kind = INSTRUMENT_TYPE_WAVE_PROFILER;
    a.m_T1 = 77;
    a.m_WaveStoreFlags[2] = 1;
    a.m_AltProfileWords.block[11] = -92;
    std::strcpy(a.m_DeploymentName, "TEST1");
    SilentNoticeSink sink;
    a.SetNoticeSink(&sink);

    CConfig b(a);
    // Constructing c first makes the next line an assignment. Written as one declaration it would
    // test the copy constructor a second time.
    CConfig c;
    c = a;
    // The source is changed after copying; a copy that shared its arrays or text with the source
    // would now show the new values.
    a.m_T1 = 1;
    a.m_WaveStoreFlags[2] = 0;
    a.m_DeploymentName[0] = 'X';
    for (const CConfig* copy : {&b, &c}) {
        EXPECT_EQ(copy->m_Kind, INSTRUMENT_TYPE_WAVE_PROFILER);
        EXPECT_EQ(copy->m_T1, 77);
        EXPECT_EQ(copy->m_WaveStoreFlags[2], 1);
        EXPECT_EQ(copy->m_AltProfileWords.block[11], -92);
        EXPECT_STREQ(copy->m_DeploymentName, "TEST1");
        // The sink is the exception to independent storage: the copies hold the same pointer, so
        // their notices go to one object.
        EXPECT_EQ(copy->GetNoticeSink(), &sink);
    }
}

TEST(ConfigModel, ClockIsInjected)
{
    CConfig c;
    // Without an injected clock the model uses the default one, compared here by address.
    EXPECT_EQ(&c.GetClock(), &DefaultClock());
    // The model refers to the clock by address and does not copy it, as the next expectation
    // shows.
    const FixedClock fixed(CSystemTime(COleDateTime(2030, 2, 3, 4, 5, 6)));
    c.SetClock(&fixed);
    EXPECT_EQ(&c.GetClock(), &fixed);

    const CSystemTime today = fixed.Today();
    EXPECT_EQ(today.wYear, 2030);
    EXPECT_EQ(today.wMonth, 2);
    EXPECT_EQ(today.wDay, 3);
    // Today drops the time of day, so 04:05:06 becomes midnight while the date stays.
    EXPECT_EQ(today.wHour, 0);
    EXPECT_EQ(today.wMinute, 0);
    EXPECT_EQ(today.wSecond, 0);
    EXPECT_EQ(fixed.CurrentYear(), 2030);
    EXPECT_EQ(today.GetDate(), static_cast<double>(COleDateTime(2030, 2, 3, 0, 0, 0)));

    // The last millisecond of a year still belongs to its day and year.
    const FixedClock lastMoment(CSystemTime(testsupport::MakeTime(2030, 12, 31, 23, 59, 59, 999)));
    // Rounding 23:59:59.999 to the nearest second on the way would carry it to 1 January 2031,
    // giving both the wrong day and the wrong year.
    EXPECT_EQ(lastMoment.Today().GetDate(), static_cast<double>(COleDateTime(2030, 12, 31, 0, 0, 0)));
    EXPECT_EQ(lastMoment.Today().wMilliseconds, 0);
    EXPECT_EQ(lastMoment.CurrentYear(), 2030);

    // Whatever the system clock reads, its day starts at midnight.
    const CSystemTime systemToday = SystemClock().Today();
    // Only the time fields are checked, as the date depends on when the test runs.
    EXPECT_EQ(systemToday.wHour, 0);
    EXPECT_EQ(systemToday.wMinute, 0);
    EXPECT_EQ(systemToday.wSecond, 0);
    EXPECT_EQ(systemToday.wMilliseconds, 0);
}

// Every message of the checks is in the compiled-in table; the texts shared with the program's
// string table agree with it.
TEST(ConfigModel, MessageTableHoldsEveryText)
{
    const unsigned ids[] = {2104, 2105, 2106, 2107, 2108, 2109, 2110, 2111, 2112, 2113, 2114, 2115,
                            2116, 2117, 2120, 2121, 2122, 2123, 2126, 2127, 2128, 2130, 2131, 2145,
                            2146, 2147, 2148, 2149, 2153, 2154, 2155, 2308, 2309, 2311, 2314, 2315,
                            2316, 2317, 2318, 2319, 2320, 2321, 2322, 2327, 2332, 2335};
    for (unsigned id : ids) {
        // A new string in each pass keeps the text of one message from hiding that the next was
        // not filled in.
        std::string text;
        EXPECT_TRUE(LoadConfigMessage(id, text)) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    // These two ids exist in both tables, so a wording changed in one of them has to be changed in
    // the other.
    for (unsigned id : {2104u, 2120u}) {
        std::string ours, program;
        ASSERT_TRUE(LoadConfigMessage(id, ours));
        ASSERT_TRUE(LoadResourceString(id, program));
        EXPECT_EQ(ours, program) << id;
    }
    // An unknown id returns false and must leave the caller's string alone. 2118 falls in the gap
    // between 2117 and 2120, so the lookup cannot rely on a continuous range.
    std::string untouched = "keep";
    EXPECT_FALSE(LoadConfigMessage(2118, untouched));
    EXPECT_FALSE(LoadConfigMessage(0, untouched));
    EXPECT_EQ(untouched, "keep");

    std::string text;
    ASSERT_TRUE(LoadConfigMessage(IDS_MAX_RANGE_SCATTERING, text));
    // The exact text matters, including the carriage return in the middle and the line feed at the
    // end.
    EXPECT_EQ(text, "Please be aware that the actual max range\rvaries with acoustic scattering conditions.\n");
}

// A message loader that knows id 1 only. For other ids it returns false without touching the
// output, the same rule the built-in lookup keeps.
bool OnlyOne(unsigned id, std::string& out)
{
    if (id != 1)
        return false;
    out = "one";
    return true;
}

TEST(ConfigModel, MessageModuleReplacesTheOwnTexts)
{
    std::string text = "keep";
    // When a loader is given, its refusal is final: the lookup does not fall back to the built-in
    // table, and the string keeps its old content.
    EXPECT_FALSE(LoadConfigMessage(OnlyOne, IDS_INVALID_CONFIGURATION, text));
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(LoadConfigMessage(OnlyOne, 1, text));
    EXPECT_EQ(text, "one");
    // A null loader selects the built-in table.
    EXPECT_TRUE(LoadConfigMessage(nullptr, IDS_CHANGE_SETTING, text));
    EXPECT_EQ(text, "Please change the setting.");
}

// Profiler settings whose check lengthens the interval for the modem and says so.
CConfig ModemLengthensTheInterval()
{
    // With the modem on, an interval of 60 is too short for an average of 30, and Validate raises
    // it to 90. The callers rely on exactly one notice coming from these values.
    CConfig c = testsupport::BareModel(INSTRUMENT_TYPE_PROFILER, 1000000);
    c.m_ModemEnabled = 1;
    c.m_SettingsLoaded = 1;
    c.m_MeasurementInterval = 60;
    c.m_AverageInterval = 30;
    return c;
}

TEST(ConfigModel, SilentSinkIsSharedAndDropsWhatTheSettingsWouldShow)
{
    // One process-wide sink, of the kind that drops every notice.
    INoticeSink& silent = SilentNotices();
    // Two calls must return the same object, so a sink can be recognised by comparing addresses.
    EXPECT_EQ(&silent, &SilentNotices());
    EXPECT_NE(dynamic_cast<SilentNoticeSink*>(&silent), nullptr);

    // The check shows its notice through the sink the settings have...
    testsupport::RecordingNoticeSink shown;
    CConfig seen = ModemLengthensTheInterval();
    seen.SetNoticeSink(&shown);
    seen.Validate();
    ASSERT_EQ(shown.notices.size(), 1u);
    EXPECT_EQ(seen.m_MeasurementInterval, 90);
    // ...and pointed at the silent sink the same check changes the same settings, and its
    // notice reaches no other sink.
    CConfig quiet = ModemLengthensTheInterval();
    // The recording sink is set first and then replaced, which shows that the later call takes
    // over completely.
    quiet.SetNoticeSink(&shown);
    quiet.SetNoticeSink(&SilentNotices());
    EXPECT_EQ(quiet.GetNoticeSink(), &silent);
    quiet.Validate();
    // The count is still the one notice from the first model. The interval below shows that
    // silencing affects the message only, not the correction.
    EXPECT_EQ(shown.notices.size(), 1u);
    EXPECT_EQ(quiet.m_MeasurementInterval, 90);
}

} // namespace
