// Deployment predictions: power, energy, battery, precision, memory, wave record size and the
// large profiler's calendar, against values worked out by hand.
#include "records/Config.h"
#include "testsupport/RecordBuilder.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::TestClock;

// A model of the kind at its defaults, with the options and extras cleared so that only the
// members a test sets take part.
CConfig Base(int kind, double frequencyHz, int beams = 3)
{
    CConfig c = testsupport::KindDefaults(kind, frequencyHz, beams);
    c.m_ModemEnabled = 0;
    c.m_DiagnosticsEnabled = 0;
    c.m_AdvOutputFormat = 0;
    c.m_SerialOutputFlag = 0;
    c.m_FourHzMode = 0;
    c.m_ZCellEnabled = 0;
    c.m_AltProfileFlag = 0;
    c.m_WaveEnabled = 0;
    c.m_CalendarEnabled = 0;
    for (int32_t& f : c.m_WaveStoreFlags)
        f = 0;
    return c;
}

// Current meter, 2 MHz, 3 beams: T1 = 125 gives a 75 cm pulse (floor(125 x 0.6)), power
// level 2 (1.2, 0.68, 0.23, 0.11 -> 0.23), 7 pings, M = 600 s, A = 60 s, compass every 2 s,
// 30 days.
CConfig CurrentMeter()
{
    CConfig c = Base(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0);
    c.m_T1 = 125;
    c.m_PowerLevel = 2;
    c.m_PingsWord = 7;
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_CompassUpdateRate = 2;
    c.m_DeploymentDays = 30.0;
    c.m_BatteryCapacity = 50.0;
    return c;
}

TEST(ConfigPredictions, CurrentMeterByHand)
{
    CConfig c = CurrentMeter();
    c.PredictPower();
    // w = 75 / 75 x 0.23 + 0.43 = 0.66 W. L = RoundHalfAway(3 x 100 / 3 x 7 / 23 = 30.4) % = 0.3.
    // Hd = 720 h, ha = 60 / 600 x 720 = 72 h.
    // E = 0.66 x 0.3 x 72 + 720 x 0.0017 + 0.7 x 0.06 x 72 + 0.5 / 2 x 0.045 x 72
    //   = 14.256 + 1.224 + 3.024 + 0.81 = 19.314 Wh; 19.314 / 50 Wh = 38 %.
    EXPECT_DOUBLE_EQ(c.m_PowerConsumption, 0.66);
    EXPECT_NEAR(c.m_EnergyUse, 19.314, 1e-9);
    EXPECT_EQ(c.m_BatteryUtilisation, 38.0);
    // s = 843.75 / (sqrt(7 x 60) x 75) = 0.549; vertical 1.7 s = 0.933.
    EXPECT_DOUBLE_EQ(c.m_HorizontalPrecision, 0.5);
    EXPECT_DOUBLE_EQ(c.m_VerticalPrecision, 0.9);
    // 0x01 with 3 beams is 3 x 3 + 1 + 32 = 42 bytes; 30 days / 600 s = 4320 records:
    // 181,440 bytes = 0.17 MB, shown to 0.1.
    EXPECT_DOUBLE_EQ(c.m_MemoryUse, 0.2);
    EXPECT_EQ(c.m_DisplayLoad, c.m_MeasurementLoad);
}

TEST(ConfigPredictions, CurrentMeterRelations)
{
    // Averaging the whole interval: ha = Hd = 720 h.
    // E = 0.66 x 0.3 x 720 + 1.224 + 0.7 x 0.06 x 720 + 0.25 x 0.045 x 720 = 182.124 Wh.
    CConfig whole = CurrentMeter();
    whole.m_AverageInterval = 600;
    whole.PredictPower();
    EXPECT_NEAR(whole.m_EnergyUse, 182.124, 1e-9);

    // Sampling at 4 Hz costs four times the power of 1 Hz.
    CConfig slow = CurrentMeter();
    slow.PredictPower();
    CConfig fast = CurrentMeter();
    fast.m_FourHzMode = 1;
    fast.PredictPower();
    EXPECT_DOUBLE_EQ(fast.m_PowerConsumption, 4.0 * slow.m_PowerConsumption);
    EXPECT_GT(fast.m_MemoryUse, slow.m_MemoryUse);

    // A battery of no capacity counts as 1 Wh.
    CConfig empty = CurrentMeter();
    empty.m_BatteryCapacity = 0.0;
    empty.PredictPower();
    EXPECT_EQ(empty.m_BatteryUtilisation, std::trunc(empty.m_EnergyUse * 100.0));
}

// Velocimeter, 6 MHz: T1 = 3, T4 = 44, lag 130 with no second lag, power level 0, 8 Hz, 1 day.
CConfig Velocimeter()
{
    CConfig c = Base(INSTRUMENT_TYPE_VELOCIMETER, 6000000.0);
    c.m_T1 = 3;
    c.m_T4 = 44;
    c.m_Lag1 = 130;
    c.m_Lag2 = 0;
    c.m_PowerLevel = 0;
    c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] = 0;
    c.m_AnalogOutputEnabled = 0;
    c.m_SamplingRate = 8.0;
    c.m_BurstMode = 0;
    c.m_CompassUpdateRate = 1;
    c.m_MeasurementInterval = 600;
    c.m_DeploymentDays = 1.0;
    c.m_BatteryCapacity = 50.0;
    c.m_Beams = 3;
    return c;
}

TEST(ConfigPredictions, VelocimeterByHand)
{
    CConfig c = Velocimeter();
    c.PredictPower();
    // x = 3 x 16 / 6e6 x 32768 / 44 = 0.0059578; 2x x 20 = 0.238313.
    // lag term = (130 / 480000 + 0.0003) x 0.465 x 32768 / 44 = 0.197678.
    // w = 0.238313 + 0.197678 + 0.5 + 8 x 0.00409 = 0.968711 W; E = 24 h x w = 23.2491 Wh (46 %).
    EXPECT_NEAR(c.m_PowerConsumption, 0.968711, 1e-6);
    EXPECT_NEAR(c.m_EnergyUse, 23.249071, 1e-6);
    EXPECT_EQ(c.m_BatteryUtilisation, 46.0);
    // Beam range 1500 / (130 x 24e6 / 480000) = 0.2308 m/s, horizontal 3.5 times that.
    EXPECT_DOUBLE_EQ(c.m_BeamVelocityRange, 0.23);
    EXPECT_DOUBLE_EQ(c.m_HorizontalVelocityRange, 0.81);
    // 0x10 with 3 beams is 24 bytes: 8 Hz x 86400 s x 24 + 86400 / 1 x 28 = 19,008,000 bytes.
    EXPECT_DOUBLE_EQ(c.m_MemoryUse, 18.1);

    // Bursts of 80 samples (10 s) every 600 s: w = (600 - 10 - 2) x 0.00135 + 0.8 + 10 x
    // 0.968711 = 11.280913; E = 24 / 600 x w = 0.451237 Wh.
    CConfig burst = Velocimeter();
    burst.m_BurstMode = 1;
    burst.m_BurstSamples = 80;
    burst.PredictPower();
    EXPECT_NEAR(burst.m_PowerConsumption, 11.280913, 1e-6);
    EXPECT_NEAR(burst.m_EnergyUse, 0.451237, 1e-6);
}

TEST(ConfigPredictions, VelocimeterBurstBelowOneHertzHasDefinedMemory)
{
    // The burst memory divides by the whole sampling rate, which is 0 below 1 Hz.
    CConfig c = Velocimeter();
    c.m_BurstMode = 1;
    c.m_BurstSamples = 100;
    c.m_SamplingRate = 0.5;
    c.PredictPower();
    EXPECT_TRUE(std::isfinite(c.m_MemoryUse));
    EXPECT_GT(c.m_MemoryUse, 0.0);
}

// Profiler, 1 MHz, no high resolution: 10 cells of 1 m, 1 m blanking, 10 pings, 1 Hz pings,
// power level 3 (20000, 10000, 2500, 1000 -> 1000 mW), compass every 600 s, M = 600, A = 60.
CConfig Profiler()
{
    CConfig c = Base(INSTRUMENT_TYPE_PROFILER, 1000000.0);
    c.m_CellSize = 1.0;
    c.m_Blanking = 100.0;
    c.m_Cells = 10;
    c.m_PingsWord = 10;
    c.m_T1 = 50;
    c.m_T5 = 512;
    c.m_CompassUpdateRate = 600;
    c.m_PowerLevel = 3;
    c.m_Beams = 3;
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_DeploymentDays = 30.0;
    c.m_BatteryCapacity = 50.0;
    return c;
}

TEST(ConfigPredictions, ProfilerByHand)
{
    CConfig c = Profiler();
    c.PredictPower();
    // u = 750 / (1e6 x 4 / 255) x 8 = 0.3825, v = 2 x 32768 / 750 = 87.38 (<= 106), w0 = 0.00051.
    // e1 = 12 / 750 + 0.0037231 + 0.00051 = 0.0202331; e2 = 10 / 750 + (87.38 + 122) / 32768
    // = 0.0197232; e3 = 10.3825 / 750 = 0.0138433; f = 1 / 750.
    // J = (1.333333 + 1.618651 + 2.761242 + 2.727137) x 1 x 10 x 3 + 50 + 8596.48 / 512
    //   + 55.6 / 600 = 320.0935; H = J x 60 / 600 = 32.00935;
    // K = H + (539 x 1.3 + 400) / 600 = 33.84385 mW -> 0.0338439 W; x 720 h = 24.3676 Wh.
    EXPECT_NEAR(c.m_PowerConsumption, 0.03384385, 1e-8);
    EXPECT_NEAR(c.m_EnergyUse, 24.367573, 1e-6);
    EXPECT_EQ(c.m_BatteryUtilisation, 48.0);
    // s = 843.75 / (sqrt(10 x 60) x 60 cm) = 0.5741; at 1 MHz x 2: 1.93 s x 2 = 2.22, 0.64 s x 2 = 0.73.
    EXPECT_DOUBLE_EQ(c.m_HorizontalPrecision, 2.2);
    EXPECT_DOUBLE_EQ(c.m_VerticalPrecision, 0.7);
    // 0x21 with 3 x 10: 3 x 30 + 32 = 122 bytes x 4320 = 527,040 bytes = 0.5 MB.
    EXPECT_DOUBLE_EQ(c.m_MemoryUse, 0.5);
    EXPECT_DOUBLE_EQ(c.m_ProfileExtent, c.GetVerticalExtent(10, 1.0));
}

TEST(ConfigPredictions, ContinuousWaveSamplingCostsTheWaveBurstPowerAlone)
{
    for (int kind : {INSTRUMENT_TYPE_PROFILER, INSTRUMENT_TYPE_WAVE_PROFILER}) {
        SCOPED_TRACE(kind);
        CConfig c = Profiler();
        c.m_Kind = kind;
        c.m_WaveEnabled = 1;
        c.m_WaveSamples = 0;
        c.m_DiagnosticsPings = 4;
        c.m_WaveCellSize = 2.0;
        c.PredictPower();
        const double power = c.m_PowerConsumption;
        EXPECT_GT(power, 0.0);

        // The current profile does not take part ...
        CConfig morePings = c;
        morePings.m_PingsWord = 40;
        morePings.m_Cells = 30;
        morePings.PredictPower();
        EXPECT_DOUBLE_EQ(morePings.m_PowerConsumption, power);
        // ... the wave sample does.
        CConfig moreWavePings = c;
        moreWavePings.m_DiagnosticsPings = 8;
        moreWavePings.PredictPower();
        EXPECT_GT(moreWavePings.m_PowerConsumption, power);

        // Bursts with pauses cost less than sampling all the time.
        CConfig bursts = c;
        bursts.m_WaveSamples = 1024;
        bursts.m_WaveInterval = 3600;
        bursts.PredictPower();
        EXPECT_LT(bursts.m_PowerConsumption, power);
    }
}

TEST(ConfigPredictions, HighResolutionVelocityRange)
{
    CConfig c = Profiler();
    c.m_HighResolution = 1;
    c.m_HrSecondLag = 0;
    c.m_Lag1 = 100;
    c.PredictPower();
    // (1e6 / 18) x 750 x 0.5 / (100 x 1e6) = 0.2083 m/s; / sin 25 = 0.4930 m/s.
    EXPECT_DOUBLE_EQ(c.m_BeamVelocityRange, 0.21);
    EXPECT_DOUBLE_EQ(c.m_HorizontalVelocityRange, 0.49);
    EXPECT_EQ(c.m_DisplayLoad, c.HrLoadFromPings(c.m_PingsWord, c.m_Beams));
}

// Large profiler, 300 kHz: 20 cells of 2 m, 2 m blanking, 2 pings, power level 1 (60000,
// 30000, 10000, 3000 -> 30000), T1 = 100 (228 cm), 540 Wh.
TEST(ConfigPredictions, LargeProfilerByHand)
{
    CConfig c = Base(INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0);
    c.m_CellSize = 2.0;
    c.m_Blanking = 200.0;
    c.m_Cells = 20;
    c.m_Beams = 3;
    c.m_PingsWord = 2;
    c.m_T1 = 100;
    c.m_T5 = 512;
    c.m_PowerLevel = 1;
    c.m_CompassUpdateRate = 600;
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_DeploymentDays = 30.0;
    c.m_BatteryCapacity = 540.0;
    c.PredictPower();
    // J = 2 / 750 x 30000 x 1 x 2 x 3 + (40 + 3 + 2 + 2) / 750 x 1000 + 50 + 16.79 + 0.0927
    //   = 480 + 62.6667 + 66.8827 = 609.5493; K = 60.95493 + 1.8345 = 62.78943 mW;
    // E = 0.06278943 x 720 = 45.2084 Wh = 8 % of 540 Wh.
    EXPECT_NEAR(c.m_PowerConsumption, 0.06278943, 1e-8);
    EXPECT_NEAR(c.m_EnergyUse, 45.208392, 1e-6);
    EXPECT_EQ(c.m_BatteryUtilisation, 8.0);
    // s = 843.75 / (sqrt(2 x 60) x 228) = 0.33782; x 4: 1.93 s -> 2.6, 0.64 s -> 0.9.
    EXPECT_DOUBLE_EQ(c.m_HorizontalPrecision, 2.6);
    EXPECT_DOUBLE_EQ(c.m_VerticalPrecision, 0.9);
    // 0x24 with 3 x 20: 3 x 60 + 120 = 300 bytes x 4320 = 1,296,000 bytes = 1.2 MB.
    EXPECT_DOUBLE_EQ(c.m_MemoryUse, 1.2);
}

TEST(ConfigPredictions, LabVelocimeterPredictsNoPower)
{
    CConfig c = Base(INSTRUMENT_TYPE_LAB_VELOCIMETER, 10000000.0, 4);
    c.m_PowerConsumption = 1.25;
    c.m_EnergyUse = 7.5;
    c.m_BatteryUtilisation = 15.0;
    c.m_Beams = 4;
    c.m_SamplingRate = 25.0;
    c.PredictPower();
    EXPECT_EQ(c.m_PowerConsumption, 1.25);
    EXPECT_EQ(c.m_EnergyUse, 7.5);
    EXPECT_EQ(c.m_BatteryUtilisation, 15.0);
    EXPECT_EQ(c.m_MemoryUse, 0.0);
    // 0x51 with 4 beams is 4 x 4 + 6 = 22 bytes, 25 times a second.
    EXPECT_EQ(c.m_LabDataRate, 550);
}

TEST(ConfigPredictions, WaveProcessingPower)
{
    CConfig c = Profiler();
    c.m_WaveEnabled = 1;
    c.m_WaveInterval = 3600;
    EXPECT_EQ(c.WaveProcessingPower(1.0, 1000.0), 0.0); // not processed in the instrument
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
    // 24 bursts a day x 9000 / 86400 s = 2.5, or 1.5 % of the power when that is more.
    EXPECT_DOUBLE_EQ(c.WaveProcessingPower(1.0, 100.0), 2.5);
    EXPECT_DOUBLE_EQ(c.WaveProcessingPower(1.0, 1000.0), 15.0);
    EXPECT_EQ(c.WaveProcessingPower(0.0, 0.0), 0.0);
    c.m_WaveInterval = 0;
    EXPECT_TRUE(std::isfinite(c.WaveProcessingPower(1.0, 0.0)));
}

TEST(ConfigPredictions, WaveRecordBytes)
{
    CConfig c = Base(INSTRUMENT_TYPE_WAVE_PROFILER, 1000000.0);
    c.m_Beams = 3;
    c.m_Cells = 20;
    c.m_WaveEnabled = 1;
    c.m_WaveSamples = 1024;
    c.m_AstOption = 0;
    c.m_ConfigWord380 = 42;
    c.PredictWaveRecordBytes();
    EXPECT_EQ(c.m_WaveRecordBytes, 0);
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] = 1;
    c.PredictWaveRecordBytes();
    // 0x20 with 3 x 20 = 300 bytes, + 1024 x 24 + 60, + 1024 / 42 = 24 headers of 18 bytes.
    EXPECT_EQ(c.m_WaveRecordBytes, 300 + 24576 + 60 + 432);
    c.m_ConfigWord380 = 0;
    c.PredictWaveRecordBytes();
    EXPECT_EQ(c.m_WaveRecordBytes, 300 + 24576 + 60);
}

// ---- Calendar ----------------------------------------------------------------------------------

DATE Date(int y, int m, int d, int h = 0)
{
    SYSTEMTIME st = testsupport::MakeTime(y, m, d, h);
    DATE out = 0.0;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &out));
    return out;
}

TEST(ConfigPredictions, CalendarHours)
{
    struct Case {
        const char* what;
        DATE deployment, start, end;
        double days;
        int first, inside, outside;
    } const cases[] = {
        // Jan 1 to Mar 1 2024 is 60 days (1440 h, the first step); the season to Jun 1 is 92
        // days (2208 h); to Mar 1 2025 273 days (6552 h); then 1800 h of the next season.
        // A season of no length is never inside.
        {"before the season", Date(2024, 1, 1, 15), Date(2024, 3, 1), Date(2024, 6, 1), 500.0, 1440, 4008, 6552},
        // Starting inside: to the season's end (Jun 1) is the first step, 31 days.
        {"inside the season", Date(2024, 5, 1), Date(2024, 3, 1), Date(2024, 6, 1), 100.0, 744, 0, 1656},
        {"season of no length", Date(2024, 1, 1), Date(2024, 3, 1), Date(2024, 3, 1), 400.0, 1440, 0, 8160},
        {"short", Date(2024, 1, 1), Date(2024, 3, 1), Date(2024, 6, 1), 10.0, 240, 0, 0},
        {"no hours", Date(2024, 1, 1), Date(2024, 3, 1), Date(2024, 6, 1), 0.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CConfig config = Base(INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0);
        config.m_DeploymentTime = c.deployment;
        config.m_CalendarStart = c.start;
        config.m_CalendarEnd = c.end;
        config.m_DeploymentDays = c.days;
        int first = -1, inside = -1, outside = -1;
        config.CalendarHours(first, inside, outside);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(outside, c.outside);
    }
}

TEST(ConfigPredictions, CalendarWalkEndsOnDamagedCalendars)
{
    struct Case {
        const char* what;
        DATE start, end;
        double days;
    } const cases[] = {
        {"endless deployment", Date(2024, 3, 1), Date(2024, 6, 1), 1e12},
        {"season of no length", Date(2024, 3, 1), Date(2024, 3, 1), 1000.0},
        {"no dates", 0.0, 0.0, 400.0},
        {"not a date", std::nan(""), Date(2024, 6, 1), 400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CConfig config = Base(INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0);
        config.m_DeploymentTime = Date(2024, 1, 1);
        config.m_CalendarStart = c.start;
        config.m_CalendarEnd = c.end;
        config.m_DeploymentDays = c.days;
        int first = 0, inside = 0, outside = 0;
        config.CalendarHours(first, inside, outside);
        EXPECT_GE(first, 0);
        EXPECT_GE(inside, 0);
        EXPECT_GE(outside, 0);
        config.m_CalendarEnabled = 1;
        config.PredictPower();
        EXPECT_TRUE(std::isfinite(config.m_EnergyUse));
        EXPECT_TRUE(std::isfinite(config.m_MemoryUse));
    }
}

TEST(ConfigPredictions, LargeProfilerCalendarEnergy)
{
    // The large profiler of LargeProfilerByHand (J = 609.5493, ensemble energy I = J x 60 s =
    // 36572.96, H = I / 600 = 60.95493) over the calendar of the first CalendarHours case:
    // E = (4008 h x I / 300 + 1440 h x H + 6552 h x I / 1200) x 0.001 = 776.0782 Wh.
    CConfig c = Base(INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0);
    c.m_CellSize = 2.0;
    c.m_Blanking = 200.0;
    c.m_Cells = 20;
    c.m_Beams = 3;
    c.m_PingsWord = 2;
    c.m_T5 = 512;
    c.m_PowerLevel = 1;
    c.m_CompassUpdateRate = 600;
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_DeploymentTime = Date(2024, 1, 1);
    c.m_CalendarStart = Date(2024, 3, 1);
    c.m_CalendarEnd = Date(2024, 6, 1);
    c.m_DeploymentDays = 500.0;
    c.m_CalendarInterval1 = 300;
    c.m_CalendarInterval2 = 1200;
    c.m_CalendarEnabled = 1;
    c.PredictPower();
    EXPECT_NEAR(c.m_EnergyUse, 776.078211, 1e-5);
}

// ---- Values a damaged configuration may hold --------------------------------------------------

TEST(ConfigPredictions, ZeroDivisorsGiveFiniteValues)
{
    for (int kind = 0; kind <= 7; ++kind) {
        for (int hr = 0; hr <= 1; ++hr) {
            for (int burst = 0; burst <= 1; ++burst) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << " hr " << hr << " burst " << burst);
                CConfig c = Base(kind <= 6 ? kind : 0, 1000000.0);
                c.m_Kind = kind;
                c.m_HighResolution = hr;
                c.m_BurstMode = burst;
                c.m_PingsWord = 0;
                c.m_T1 = c.m_T4 = c.m_T5 = 0;
                c.m_Lag1 = c.m_Lag2 = 0;
                c.m_MeasurementInterval = 0;
                c.m_AverageInterval = 0;
                c.m_CompassUpdateRate = 0;
                c.m_DiagnosticsInterval = 0;
                c.m_WaveInterval = 0;
                c.m_SamplingRate = 0.0;
                c.m_HeadFrequency = 0.0;
                c.m_WaveFrequencyStep = 0.0;
                c.m_ConfigWord380 = 0;
                c.m_CellSize = 0.0;
                c.m_ZCellSize = 0.0;
                c.m_WaveEnabled = 1;
                c.m_DiagnosticsEnabled = 1;
                c.m_ZCellEnabled = 1;
                c.m_CalendarEnabled = 1;
                c.m_Cells = -5;
                for (int32_t& f : c.m_WaveStoreFlags)
                    f = 1;
                c.PredictPower();
                for (double v : {c.m_PowerConsumption, c.m_EnergyUse, c.m_BatteryUtilisation, c.m_HorizontalPrecision,
                                 c.m_VerticalPrecision, c.m_BeamVelocityRange, c.m_HorizontalVelocityRange,
                                 c.m_ZCellPrecision, c.m_MemoryUse, c.m_ProfileExtent})
                    EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
}

} // namespace
