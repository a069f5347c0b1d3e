// Settings and timing words: kind defaults, the timing words computed from the settings and
// Recalculate in both directions.
#include "records/Config.h"
#include "testsupport/RecordBuilder.h"
#include "testsupport/SettingsFixtures.h"
#include "records/RecordHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using testsupport::KindDefaults;
using testsupport::TestClock;

TEST(ConfigTiming, SetDefaultsOfEveryKind)
{
    // Three kinds replace the frequency asked for with their own: 1 MHz becomes 2, 6 and 10 MHz in
    // the first, second and eighth rows. Kind 9 has no defaults of its own and gets the current
    // meter's, yet m_Kind keeps the 9.
    struct Case {
        int kind;
        double frequency; // asked for
        double expected;  // the kind's own frequency where it has one
        int measurementInterval;
    } const cases[] = {
        {INSTRUMENT_TYPE_CURRENT_METER, 1000000.0, 2000000.0, 600},
        {INSTRUMENT_TYPE_VELOCIMETER, 1000000.0, 6000000.0, 600},
        {INSTRUMENT_TYPE_PROFILER, 1000000.0, 1000000.0, 600},
        {INSTRUMENT_TYPE_WAVE_PROFILER, 1000000.0, 1000000.0, 600},
        {INSTRUMENT_TYPE_WAVE_PROFILER, 190000.0, 190000.0, 900},
        {INSTRUMENT_TYPE_TWO_BEAM_METER, 1000000.0, 1000000.0, 300},
        {INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0, 300000.0, 600},
        {INSTRUMENT_TYPE_LAB_VELOCIMETER, 1000000.0, 10000000.0, 600},
        {9, 1000000.0, 2000000.0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.frequency);
        CConfig config;
        config.SetClock(&TestClock());
        // Filled beforehand, so that the empty strings expected below show that SetDefaults clears
        // old text.
        std::strcpy(config.m_Comments, "old");
        std::strcpy(config.m_DeploymentName, "OLD");
        const int result = config.SetDefaults(3, c.kind, c.frequency);
        // The result is bounded, not pinned: the defaults of a kind may pass, warn or stop at
        // these frequencies, and the exact findings belong to the validation tests.
        EXPECT_GE(result, -1);
        EXPECT_LE(result, 1);
        EXPECT_EQ(config.m_Kind, c.kind);
        EXPECT_EQ(config.m_HeadFrequency, c.expected);
        EXPECT_EQ(config.m_MeasurementInterval, c.measurementInterval);
        EXPECT_EQ(config.m_SettingsLoaded, 0);
        EXPECT_EQ(config.m_FromTimingWords, 0);
        EXPECT_EQ(config.m_DeploymentTime, TestClock().Now().GetDate());
        EXPECT_STREQ(config.m_Comments, "");
        EXPECT_STREQ(config.m_DeploymentName, "");
        EXPECT_EQ(config.m_ConfigWord380, 42);
        EXPECT_EQ(config.m_ModeTestFlag2, 1);
        EXPECT_GE(config.m_PingsWord, 1);
    }
}

TEST(ConfigTiming, CurrentMeterDefaultsByHand)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0, 3);
    // 2 MHz: 75 cm pulse / (750 / 125000 m) = 125; (35 + 75) cm / 0.0228882 m = 48.06 -> 49;
    // 0.75 m / (750 / 31372.5) = 31.4 -> 32; 10 m / 0.0228882 = 436.9 -> 437.
    EXPECT_EQ(c.m_T1, c.PulseLengthToCount(75.0));
    // The line above compares with the model's own conversion, this one with a number found by
    // hand, so an error inside PulseLengthToCount cannot hide by occurring on both sides.
    EXPECT_EQ(c.m_T1, 125);
    EXPECT_EQ(c.m_T2, 49);
    EXPECT_EQ(c.m_T3, 32);
    EXPECT_EQ(c.m_T4, 437);
    EXPECT_EQ(c.m_T5, 512);
    EXPECT_EQ(c.m_MeasurementInterval, 600);
    EXPECT_EQ(c.m_AverageInterval, 60);
    EXPECT_EQ(c.m_Beams, 3);
    EXPECT_DOUBLE_EQ(c.m_Blanking, 35.0);
    EXPECT_EQ(c.m_TimingFlags[0], 0); // A differs from M
    EXPECT_EQ(c.m_TimingFlags[1], 1);
    // 600 - 60 - 5 = 535 s leave room for diagnostics.
    EXPECT_EQ(c.m_DiagnosticsEnabled, 1);
    // 50 / 60 + 1 = 1 ping.
    EXPECT_EQ(c.m_PingsWord, 1);
    // The load is computed back from the rounded ping count, so it describes the one ping that is
    // really sent.
    EXPECT_EQ(c.m_MeasurementLoad, c.LoadFromPings(1, 3, 0));
}

TEST(ConfigTiming, CurrentMeterFromTimingWordsAtFourHz)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0, 3);
    // With both flags set, Recalculate runs from words to settings: m_T1, m_T2 and m_T5 are the
    // input, and pulse length, blanking and ping interval are the result.
    c.m_SettingsLoaded = 1;
    c.m_FromTimingWords = 1;
    c.m_T1 = 100;
    c.m_T2 = 20;
    c.m_T5 = 128;
    c.m_FourHzMode = 1;
    c.m_PingsWord = 12;
    c.Recalculate();
    EXPECT_DOUBLE_EQ(c.m_PulseLength, c.CountToPulseLength(100));
    EXPECT_DOUBLE_EQ(c.m_Blanking, c.CountsToBlanking(100, 20));
    EXPECT_DOUBLE_EQ(c.m_PingInterval, 128.0);
    EXPECT_EQ(c.m_T1, 100); // the words stay as given
    // 3 x 100 / 3 x 12 / 6 = 200, limited to 100 by the validation.
    EXPECT_EQ(c.m_MeasurementLoad, 100);
}

TEST(ConfigTiming, VelocimeterFromTimingWords)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_VELOCIMETER, 6000000.0, 3);
    c.m_SettingsLoaded = 1;
    c.m_FromTimingWords = 1;
    c.m_AverageInterval = 32; // 16 Hz
    c.m_Lag1 = 30;
    c.m_T4 = 80;
    c.Recalculate();
    // The rate is 512 / m_AverageInterval: 512 / 32 = 16 Hz here and 512 / 64 = 8 Hz in the next
    // test. It is also 2 to the power of the rate code, so 16 Hz is code 4 and 8 Hz is code 3.
    EXPECT_DOUBLE_EQ(c.m_SamplingRate, 16.0);
    EXPECT_EQ(c.m_SamplingRateCode, 4);
    EXPECT_EQ(c.m_VelocityRangeCode, 2);
    // Code 2 has b = 16: RoundHalfAway(1600 / 80) = 20 %.
    EXPECT_EQ(c.m_MeasurementLoad, 20);
    EXPECT_DOUBLE_EQ(c.m_SamplingVolumePosition, c.m_PulseLength + c.m_CellLength);
}

TEST(ConfigTiming, VelocimeterSettingsToHardware)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_VELOCIMETER, 6000000.0, 3);
    // Rate code 3 is 8 Hz, a ping period of 64; range code 4 has lags 130 and 0.
    EXPECT_EQ(c.m_AverageInterval, 64);
    EXPECT_DOUBLE_EQ(c.m_SamplingRate, 8.0);
    EXPECT_EQ(c.m_Lag1, 130);
    EXPECT_EQ(c.m_Lag2, 0);
    EXPECT_EQ(c.m_T1Lag2, 2);
    EXPECT_EQ(c.m_T2, 16);
    EXPECT_EQ(c.m_T5, 512);
    EXPECT_EQ(c.m_PingsWord, 1);
    // The opposite direction of the previous test: there the load came from m_T4, here m_T4 comes
    // from the load and range code 4.
    EXPECT_EQ(c.m_T4, VelocimeterLoadCount(c.m_MeasurementLoad, 4));
    EXPECT_EQ(c.m_VelocimeterFlags[CConfig::kVelocimeterWord26Low], 17);
    EXPECT_EQ(c.m_VelocimeterFlags[CConfig::kVelocimeterWord27], 15);
    EXPECT_EQ(c.m_DiagnosticsEnabled, 0);
}

TEST(ConfigTiming, TwoBeamMeterCellIsCutToTheLongestWord)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_TWO_BEAM_METER, 1000000.0, 2);
    const double longest = c.CountsToDistance(65535) * 100.0;
    // longest is in cm and m_CellSize in metres, hence the division; three times the limit makes
    // sure that the cut is reached. The cell is shortened to what 65535, the largest 16-bit value,
    // can express, and the pulse is half of the shortened cell.
    c.m_CellSize = longest / 100.0 * 3.0;
    c.SettingsToHardware();
    EXPECT_DOUBLE_EQ(c.m_CellLength, longest);
    EXPECT_DOUBLE_EQ(c.m_PulseLength, longest * 0.5);
    EXPECT_EQ(c.m_T3, c.CellSizeToCount(longest));
    EXPECT_EQ(c.m_T1, c.PulseLengthToCount(longest * 0.5));
    // The stage words are fixed.
    EXPECT_EQ(c.m_StageTimingWords[0], 12);
    EXPECT_EQ(c.m_StageTimingWords[2], 416);
    EXPECT_EQ(c.m_StageCells, 40);
    EXPECT_EQ(c.m_DiagnosticsBeams, 4);
}

TEST(ConfigTiming, LowFrequencyWaveProfilerReceiveWindow)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_WAVE_PROFILER, 190000.0, 3);
    EXPECT_GE(c.m_T4, 5112);
    // A short profile would need fewer counts; the window stays at 5112.
    c.m_Cells = 1;
    c.m_CellSize = 1.0;
    c.m_Blanking = 10.0;
    c.m_AstOption = 0;
    c.SettingsToHardware();
    EXPECT_EQ(c.m_T4, 5112);
    // The range is worked out again from the raised count, so word and setting still describe the
    // same window.
    EXPECT_DOUBLE_EQ(c.m_ReceiveRange, c.CountToRange(5112));
    // At 1 MHz there is no such floor.
    CConfig high = KindDefaults(INSTRUMENT_TYPE_WAVE_PROFILER, 1000000.0, 3);
    high.m_Cells = 1;
    high.m_Blanking = 10.0;
    high.SettingsToHardware();
    EXPECT_LT(high.m_T4, 5112);
}

TEST(ConfigTiming, WaveProfilerAstWindowFollowsTheDepth)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_WAVE_PROFILER, 1000000.0, 3);
    c.m_WaveDepth = 20.0;
    c.m_WaveCellMode = 2;
    c.Recalculate();
    // At or above 610 kHz: t = max(0.12 x 20, 0.5) = 2.4 (at most 4); position 78 x 20 cm;
    // start 0.9 x 20 - 2.4 - 0.5 = 15.1 m; size 2 x (20 - 15.1) = 9.8 m.
    EXPECT_DOUBLE_EQ(c.m_WaveCellSize, 2.4);
    EXPECT_DOUBLE_EQ(c.m_WaveCellPosition, 1560.0);
    // 0.9 x 20 - 2.4 - 0.5 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(c.m_AstWindowStart, 15.1, 1e-12);
    EXPECT_NEAR(c.m_AstWindowSize, 9.8, 1e-12);
    EXPECT_EQ(c.m_AstEnabled, 0);
    EXPECT_EQ(c.m_WaveTimingWords[0], c.PulseLengthToCount(240.0));
    EXPECT_EQ(c.m_WaveTimingWords[1], c.BlankingToCount(1560.0, 240.0));
    // The division gives 409.93 and the word is cut to 409; rounding to 410 would ask for slightly
    // more than the 9.8 m window.
    EXPECT_EQ(c.m_WaveLagWords[2], static_cast<uint16_t>(std::trunc(9.8 / 0.02390625)));
}

TEST(ConfigTiming, HighResolutionSecondLagHalvesThePings)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_PROFILER, 1000000.0, 3, true);
    c.m_SettingsLoaded = 1;
    // Automatic pings are off, so the ping count follows from the load of 100 and can be computed
    // again below.
    c.m_AutoPings = 0;
    c.m_MeasurementLoad = 100;
    c.m_HrSecondLag = 1;
    c.SettingsToHardware();
    // The comparisons below have a meaning only with a second lag, so the test ends here without
    // one.
    ASSERT_NE(c.m_Lag2, 0);
    const double range = c.HrReceiveRange(c.m_HrLag, c.m_HrLag) + 57.0;
    int pings = c.HrPingsFromLoad(100, range, c.CountToPingInterval(512), c.m_Beams, c.m_Cells, 2);
    // Integer division sets the floor: 3 pings for an interval of 1 s, 1 for 2 or 3 s and 0 above
    // that. An interval of 0 would fault here, so the defaults must supply at least 1.
    pings = std::max(pings, 3 / int{c.m_AverageInterval});
    // The limit of 64 is applied before the halving, so with two lags the word is at most 32; 50
    // pings would give 25.
    EXPECT_EQ(c.m_PingsWord, std::min(pings, 64) / 2);
    EXPECT_EQ(c.m_Lag2, c.DistanceToLag(c.m_HrLag / 3.0));
    EXPECT_EQ(c.m_T1Lag2, c.PulseLengthToCount(std::min(5.0, c.m_CellSize * 100.0)));
    EXPECT_EQ(c.m_HrCodes[0], 1);
    EXPECT_EQ(c.m_HrCodes[1], 0);

    // Switching the second lag off must leave nothing of it behind: its lag goes to 0 and its two
    // words take the values of the first lag.
    c.m_HrSecondLag = 0;
    c.SettingsToHardware();
    EXPECT_EQ(c.m_Lag2, 0);
    EXPECT_EQ(c.m_T1Lag2, c.m_T1);
    EXPECT_EQ(c.m_T3Lag2, c.m_T3);
}

TEST(ConfigTiming, HighResolutionCellsAreCutTo128)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_PROFILER, 1000000.0, 3, true);
    // This range needs more than 128 cells. The lag is then built on the range that 128 cells
    // reach and not on the 20 asked for.
    c.m_HrProfileRange[0] = 20.0;
    c.m_HrLagMode = 0;
    c.Recalculate();
    EXPECT_EQ(c.m_Cells, 128);
    const double lag = c.GetProfileRange(128, c.m_CellSize, c.m_Blanking, c.m_PulseLength);
    EXPECT_DOUBLE_EQ(c.m_HrLag, lag);
    EXPECT_DOUBLE_EQ(c.m_HrLagDistances[0], BeamToVertical3(lag, c.m_BeamAngle));
    EXPECT_EQ(c.m_Lag1, c.DistanceToLag(lag));
}

TEST(ConfigTiming, LabVelocimeterDistanceFlagLengthensTheWindow)
{
    CConfig plain = KindDefaults(INSTRUMENT_TYPE_LAB_VELOCIMETER, 10000000.0, 4);
    CConfig flagged = plain;
    // Copied from plain, so the 60 extra counts can come from nothing but this flag: 445 becomes
    // 505.
    flagged.m_LabDistanceFlag = 1;
    flagged.SettingsToHardware();
    EXPECT_EQ(flagged.m_T4, plain.m_T4 + 60);
    // Range code 3: lags 140 and 300, lab words 155 and 320; 320 + 125.
    EXPECT_EQ(plain.m_T4, 445);
    EXPECT_EQ(plain.m_AverageInterval, 2000); // 50,000 / 25 Hz
    for (uint16_t w : plain.m_LabTimingWords)
        EXPECT_EQ(w, 200);
    EXPECT_EQ(plain.m_LabFlags[CConfig::kLabFlagWord22Code], 2);
}

TEST(ConfigTiming, LargeProfilerSpecialMode)
{
    CConfig c;
    c.SetClock(&TestClock());
    // Has to be set before SetDefaults, which reads the option while it chooses the words.
    c.m_SpecialModeOption = 1;
    c.SetDefaults(3, INSTRUMENT_TYPE_LARGE_PROFILER, 300000.0);
    EXPECT_EQ(c.m_T5, 256);
    EXPECT_EQ(c.m_PingsWord, 1);
    EXPECT_EQ(c.m_MeasurementInterval, 1);
    EXPECT_EQ(c.m_SpecialWaveFlags[0], 1);
    EXPECT_DOUBLE_EQ(c.m_SpecialPulseLength, 1000.0);
    EXPECT_EQ(c.m_SpecialTimingWords[0], c.PulseLengthToCount(1000.0));
    EXPECT_EQ(c.m_SpecialTimingWords[1], c.BlankingToCount(500.0, 1000.0));
    EXPECT_EQ(c.m_DiagnosticsPings, 2);
    // The calendar of the defaults starts tomorrow and lasts 120 days.
    EXPECT_DOUBLE_EQ(c.m_CalendarStart, TestClock().Now().GetDate() + 1.0);
    EXPECT_DOUBLE_EQ(c.m_CalendarEnd, c.m_CalendarStart + 120.0);
}

TEST(ConfigTiming, NewerPlatformSkipsValidation)
{
    CConfig c = KindDefaults(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0, 3);
    c.m_SettingsLoaded = 1;
    c.m_Blanking = 1000.0; // far outside what the validation accepts
    // Shows first that this blanking does stop the validation; without that, the 0 expected below
    // would prove nothing.
    EXPECT_EQ(c.Recalculate(), -1);
    c.m_IsXb3rp = 1;
    c.m_strConfigMessages = "unchanged";
    EXPECT_EQ(c.Recalculate(), 0);
    EXPECT_EQ(c.m_strConfigMessages, "unchanged");
}

TEST(ConfigTiming, DamagedWordsRecalculateWithoutFault)
{
    // Zero intervals, rates, lags and words in both directions for every kind.
    for (int kind = 0; kind <= 7; ++kind) {
        for (int fromWords = 0; fromWords <= 1; ++fromWords) {
            for (int hr = 0; hr <= 1; ++hr) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << " words " << fromWords << " hr " << hr);
                // Kind 7 takes the defaults of kind 0 and has its kind overwritten afterwards, so
                // its settings were never made for it.
                CConfig c = KindDefaults(kind <= 6 ? kind : 0, 1000000.0, 3, hr != 0);
                c.m_Kind = kind;
                c.m_SettingsLoaded = 1;
                c.m_FromTimingWords = fromWords;
                c.m_AverageInterval = 0;
                c.m_MeasurementInterval = 0;
                c.m_SamplingRateCode = 0;
                c.m_SamplingRate = 0.0;
                c.m_T1 = c.m_T2 = c.m_T3 = c.m_T4 = c.m_T5 = 0;
                c.m_PingsWord = 0;
                c.m_Lag1 = c.m_Lag2 = 0;
                c.m_Beams = 0;
                c.m_HeadBeams = 0;
                c.m_Cells = 0;
                c.m_CellSize = 0.0;
                c.m_BurstMode = 1;
                c.m_HrSecondLag = 1;
                const int result = c.Recalculate();
                EXPECT_GE(result, -1);
                EXPECT_LE(result, 1);
                // A division by one of the zeroed values would show up here as infinity or NaN.
                EXPECT_TRUE(std::isfinite(c.m_PulseLength));
                EXPECT_TRUE(std::isfinite(c.m_ReceiveRange));
                EXPECT_TRUE(std::isfinite(c.m_PowerConsumption));
            }
        }
    }
}

} // namespace
