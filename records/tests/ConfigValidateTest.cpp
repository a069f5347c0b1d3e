// CConfig::Validate as a table of (kind, band, settings) -> (result, exact message, changed
// settings, notices shown), each limit tried on both sides.
#include "records/Config.h"

#include "records/RecordHelpers.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testsupport::kinds;

// 57.29577951308232 is 180 / pi, so this is the cosine of 25 degrees, about 0.9063. The model
// holds distances along the beam while the limits and texts are vertical; dividing by it turns 1 m
// vertical into 1.1034 m along the beam.
const double kCos25 = std::cos(25.0 / 57.29577951308232);

// The texts as the user sees them.
const std::string kInvalid = "Invalid configuration!\r\r";
// Second part of the blanking, cell and range warnings. It is kept apart from the formatted first
// part because a model with its own message module can lack it, and the message then ends after
// the first part.
const std::string kMayGiveErrors = "Please be aware that this setting may give\rerrors in the velocity.";
const std::string kReduceCells = "Please reduce the cell size or number of cells.";
// Shown as a notice when the modem lengthens the interval, which by itself leaves the result at 0.
// The settings side empties the message afterwards and the read-back side keeps it, so some cases
// expect this text in two places.
const std::string kModemInterval =
    "Please note that the measurement interval will be\rchanged to allow for serial IMM data transfer.";
const std::string kModemLowPower = "Only use IMM low power mode over short and well qualified cables,\rand over "
                                   "cables with thick insulation jackets that minimize losses.";
// Shown when the wave bursts set the measurement interval to its minimum. That can be a raise,
// from 30 to 60 s, or a cut, from 600 to 70 s in continuous mode.
const std::string kIntervalChanged =
    "Please note that the measurement interval will be\rchanged to its minimum allowed value.";
// Shown once for each interval that is raised, the average and the measurement interval alike, so
// one check can show it twice.
const std::string kSerialCt =
    "Please note that the average interval will be\rchanged to allow for serial CT measurements.";
const std::string kAnalogWave =
    "The analog inputs can not\rboth be in wave mode.\r\rPlease change the setting.";
// Shared by the velocimeter and the high-resolution profiler, though they keep different reserves
// after the samples: 5 s for the velocimeter and 2 s for the profiler.
const std::string kBurstShort = "The burst interval is too short.\r\rPlease increase the interval or\rreduce the "
                                "number of samples\rand/or increase the sampling rate.";

// The limits are passed as text, since the expected string must match to the last digit: these
// warnings print two decimals, so 0.5 has to be written as 0.50.
std::string BlankingBelow(const char* m) { return std::string("The blanking distance is less than ") + m + " m.\r\r" + kMayGiveErrors; }
std::string CellBelow(const char* m) { return std::string("The cell size is less than ") + m + " m.\r\r" + kMayGiveErrors; }
std::string RangeAbove(const char* m) { return std::string("The profiling range is greater than ") + m + " m.\r\r" + kMayGiveErrors; }
// The low limit has two decimals and the high one has one, as in 0.35 - 5.0. Both are in metres
// although m_Blanking is in cm.
std::string InvalidBlanking(const char* lo, const char* hi)
{
    return std::string("Invalid blanking distance.\r\rValid range is ") + lo + " - " + hi + " m.\r";
}
std::string InvalidCell(const char* lo, const char* hi)
{
    return std::string("Invalid cell size.\r\rValid range is ") + lo + " - " + hi + " m.\r";
}
// The stop that lies beyond the warning of RangeAbove. It prints one decimal instead of two and
// says profile range instead of profiling range, so a case cannot mistake one for the other.
std::string ProfileAbove(const char* m) { return std::string("The profile range is greater than ") + m + " m.\r" + kReduceCells; }

// Along-beam blanking (cm) and cell size (m) of vertical values.
void SetVertical(CConfig& c, double blankingM, double cellM)
{
    // The factor 100 turns metres into cm: 0.5 m vertical becomes 55.17 cm along the beam. The
    // cell size below stays in metres, so there 0.5 m becomes 0.5517.
    c.m_Blanking = blankingM * 100.0 / kCos25;
    c.m_CellSize = cellM / kCos25;
}
void SetBlanking(CConfig& c, double blankingM) { c.m_Blanking = blankingM * 100.0 / kCos25; }
// A new cell size also moves the range, which is the number of cells times the vertical cell size,
// without the blanking. Cases with large cells therefore lower m_Cells as well.
void SetCell(CConfig& c, double cellM) { c.m_CellSize = cellM / kCos25; }

// The profilers' members of Valid (hr: the high-resolution mode).
void SetValidProfiler(CConfig& c, double f, bool hr)
{
    if (hr) {
        // With the 20 cells from Valid the range is 1 m, well inside the limits of 5.97 m at 1 MHz
        // and about 2.99 m at 2 MHz.
        SetVertical(c, 0.5, 0.05);
        c.m_MeasurementInterval = 1;
        c.m_AverageInterval = 1;
        // A cell word of 2 lets the 10 pings below pass. With a word of 1 the same check asks for
        // 15 pings at 1 MHz and 12 at 2 MHz, so the cases that try that limit set both members.
        c.m_T3 = 2;
        c.m_T3Lag2 = 2;
        c.m_PingsWord = 10;
        c.m_Lag2 = 0;
        c.m_BurstMode = 0;
        // 512 samples at rate code 0, which is 1 Hz, last 512 s. That does not fit the interval of
        // 1 s, so a case that turns bursts on has to lengthen the interval too.
        c.m_BurstSamples = 512;
        c.m_SamplingRateCode = 0;
        c.m_HrMaxVelocity = 0.25;
        c.m_HorizontalVelocityRange = 1.0;
        c.m_HrSecondLag = 0;
        c.m_HrSecondBlanking = 10;
    } else {
        // The base serves as blanking and as cell size. The comparisons are strict, so 410,000 Hz
        // already belongs to the band with 1 m. With the 20 cells from Valid the ranges are 40,
        // 20, 10 and 4 m, below the warnings at 70, 40, 25 and 10 m.
        const double base = f < kBand410k ? 2.0 : f < kBand610k ? 1.0 : f < kBand1010k ? 0.5 : 0.2;
        SetVertical(c, base, base);
    }
    // In metres, while the blanking below is in cm. Both lie inside their limits of 0.4 - 1.5 m
    // and 10 - 250 cm, so a case can turn the Z cell on by its flag alone.
    c.m_ZCellSize = 1.0;
    c.m_ZCellBlanking = 40;
    // 60 s average + 1024 samples at 1 Hz + 10 s is 1094 s, which rounds up to 1200 s. The wave
    // interval of 3600 s is longer and already six times 600 s, so the check leaves it alone.
    c.m_WaveSamples = 1024;
    c.m_WaveInterval = 3600;
    c.m_WaveDataKind = 0;
    // Valid in the three lower bands at once, whose depths are 20 - 120, 5 - 70 and 2 - 40 m; at
    // 400 kHz it sits on the low limit.
    c.m_WaveDepth = 20;
    c.m_WaveCellMode = 0;
    c.m_WaveCellSize = 1.0;
    // In cm, unlike the cell size: 15 m lies inside 1.30 - 40.00 m and below the warning at 25 m.
    c.m_WaveCellPosition = 1500;
    // At a start of 10 m the window size may be 1 to 47 m at 1 MHz and 4 to 47 m at 400 kHz, so
    // the 4 m below passes in both.
    c.m_AstWindowStart = 10;
    c.m_AstWindowSize = 4;
    c.m_AstQualityThreshold = 100;
    // The flag for processing on the instrument adds 100 s to the time a wave burst needs; left
    // over, it would shift the wave intervals that the cases expect.
    for (int32_t& flag : c.m_WaveStoreFlags)
        flag = 0;
}

// Settings that pass every check of their kind and band, with every member the check reads set.
CConfig Valid(int kind, double f, bool hr = false)
{
    // The members are set in layers: common values first, then those of the kind, then the changes
    // of the case through With. A later layer may overwrite an earlier one, as the velocimeter
    // does with the load, so the order matters.
    CConfig c = testsupport::BareModel(kind, f, hr);
    // Several checks depend on this flag. While it is 0 the number of diagnostics samples is not
    // checked, the modem sets the average to 60 s, and too low a velocimeter load stops instead of
    // being raised.
    c.m_SettingsLoaded = 0;
    // Settings side. With 1 the range findings are skipped and a former message is left standing,
    // so the limit cases below need the 0.
    c.m_FromTimingWords = 0;
    c.m_MeasurementInterval = 600;
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 50;
    c.m_CompassUpdateRate = 1;
    c.m_ModemEnabled = 0;
    c.m_ModemLowPower = 0;
    c.m_SerialOutputFlag = 0;
    c.m_ModeFlag9 = 0;
    c.m_AnalogInput1 = 0;
    c.m_AnalogInput2 = 0;
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsSamples = 20;
    // 72 times the interval of 600 s, so rounding it to whole measurement intervals changes
    // nothing; a case with another interval sees the rounding.
    c.m_DiagnosticsInterval = 43200;
    c.m_ZCellEnabled = 0;
    c.m_WaveEnabled = 0;
    c.m_SuvMode = 0;
    c.m_AstOption = 0;
    c.m_AstEnabled = 0;
    // The read-back side writes this flag again: 1 for equal intervals, 0 for different ones.
    // Starting from 1 with 600 and 60 s, a cleared flag shows that the check has written it, and
    // on the settings side the 1 shows that it has not.
    c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1] = 1;
    c.m_BatteryCapacity = 50;
    c.m_Salinity = 35;
    c.m_Cells = 20;
    switch (kind) {
    case K0:
        // On the low limit of 0.35 m. This kind's blanking is compared as it stands, without the
        // 25 degree conversion, so 34 cm already stops.
        c.m_Blanking = 35;
        c.m_PingsWord = 20;
        // The pulse of 75 cm needs a window of 75 / (3 x 0.066) = 378.8 cm, so 1000 leaves ample
        // room. Fewer beams need a longer window, and with 0 beams the quotient has no value and
        // the check has to stop.
        c.m_ReceiveRange = 1000;
        c.m_Beams = 3;
        c.m_PulseLength = 75;
        break;
    case K1:
        c.m_T3 = 7;
        c.m_T4 = 100;
        // The rate is 2 to the power of the code: 6 is 64 Hz and 4 is 16 Hz. The cases that slow
        // the sampling down therefore set both members.
        c.m_SamplingRateCode = 6;
        c.m_SamplingRate = 64;
        c.m_VelocityRangeCode = 4;
        c.m_Lag2 = 0;
        // Replaces the 50 from above with the lowest load that passes at 64 Hz, so one step down,
        // or the halved count of a second lag, already fails.
        c.m_MeasurementLoad = 22;
        c.m_BurstMode = 0;
        c.m_BurstSamples = 1024;
        c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] = 0;
        break;
    case K2:
    case K3:
        SetValidProfiler(c, f, hr);
        break;
    case K4: {
        // No band of its own below 410,000, unlike the profilers. The cell limits differ too: at 1
        // MHz a cell of 0.2 m passes here without a warning, while the profilers stop below 0.25
        // m.
        const double base = f < kBand610k ? 1.0 : f < kBand1010k ? 0.5 : 0.2;
        SetVertical(c, base, base);
        c.m_Cells = 3;
        // 120 s average + 5 s + 60 stage samples need 185 s. The interval of 300 s leaves 115 s,
        // enough for the 20 diagnostics samples as well.
        c.m_AverageInterval = 120;
        c.m_MeasurementInterval = 300;
        c.m_WaveEnabled = 1;
        // Values above 120 are cut to 120. Even then 120 + 5 + 120 = 245 s fits the interval, so
        // the case that sets 150 sees the cut and no stop.
        c.m_StageWords[0] = 60;
        break;
    }
    case K5:
        if (f < kBand210k) {
            // 3 m x 30 cells make 90 m; in the other band 2 m x 40 cells make 80 m, below its
            // range warning at 100 m. 210,000 Hz itself belongs to the upper band.
            SetVertical(c, 3.0, 3.0);
            c.m_Cells = 30;
        } else {
            SetVertical(c, 2.0, 2.0);
            c.m_Cells = 40;
        }
        // When on, the calendar corrects its dates and intervals and can shorten the average
        // interval, which would disturb the other cases of this kind.
        c.m_CalendarEnabled = 0;
        break;
    case K6:
        // The highest rate; larger codes are cut to it. Here the code is the rate in Hz itself and
        // not a power of two as for the velocimeter.
        c.m_SamplingRateCode = 25;
        c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = 1;
        // Starts at 0, so that the case with the lab flag cleared can show the check setting it to
        // 1.
        c.m_AnalogInputBits[1] = 0;
        break;
    // An unknown kind gets no members of its own here. The case of kind 9 must therefore set
    // blanking, pings, window, beams and pulse itself.
    default: break;
    }
    return c;
}

// A wave profiler (or profiler) with its wave bursts on and passing every wave check.
CConfig ValidWave(int kind, double f)
{
    CConfig c = Valid(kind, f);
    c.m_WaveEnabled = 1;
    return c;
}

// One row of a table. Rows list their values in the order of these members, so a row with notices
// but no check passes nullptr in between, and a member inserted in the middle would shift the
// values of the rows.
struct ValidateCase {
    const char* name;
    // Builds the model when the test runs instead of holding one, so a row starts from a fresh
    // model and its changes cannot reach another case.
    std::function<CConfig()> make;
    // 0 passes, 1 is a warning and -1 a stop. Silent corrections, such as a load cut from 150 to
    // 100, still give 0.
    int result;
    // Compared in full. The text "previous", put there by the test, means that the check left the
    // message alone; an empty text means that it cleared it.
    std::string message;
    std::function<void(const CConfig&)> check = nullptr;
    // Empty unless given, and still compared, so a row without notices also asserts that none was
    // shown. Order and repeats count.
    std::vector<std::string> notices = {};
};

using Setup = std::function<void(CConfig&)>;

// The valid settings of the kind and band, changed by the setup.
std::function<CConfig()> With(int kind, double f, const Setup& setup, bool hr = false)
{
    // Captures by value: setup refers to a temporary of the table row, and the returned function
    // runs later, when a captured reference would dangle.
    return [=] {
        CConfig c = Valid(kind, f, hr);
        setup(c);
        return c;
    };
}
std::function<CConfig()> WaveWith(int kind, double f, const Setup& setup)
{
    return [=] {
        CConfig c = ValidWave(kind, f);
        setup(c);
        return c;
    };
}
std::function<CConfig()> HrWith(double f, const Setup& setup) { return With(K2, f, setup, true); }

// For rows that check the valid settings themselves. If such a row fails, the failures of other
// rows in its band say little about their limits.
const Setup kAsIs = [](CConfig&) {};

// Empty, because a test takes its state from its row. The suites below reuse it under different
// prefixes, which keeps equal case names such as BlankingWarns apart.
class ConfigValidate : public testing::TestWithParam<ValidateCase> {};

// Makes the model, replaces its message, attaches a recorder and a clock, then runs the check once
// and compares result, message, notices and, where the row asks for it, the corrected settings.
TEST_P(ConfigValidate, GivesResultMessageAndChanges)
{
    const ValidateCase& t = GetParam();
    CConfig c = t.make();
    // Set after construction, which validates the defaults and empties it.
    c.m_strConfigMessages = "previous";
    // The model is given the address of this local and of the clock below, so both must live until
    // Validate has returned.
    testsupport::RecordingNoticeSink sink;
    c.SetNoticeSink(&sink);
    // The calendar checks compare with today, so a fixed time keeps them repeatable. The 10:30 is
    // there to be dropped: the expected calendar start is midnight of the same day.
    const FixedClock clock(CSystemTime(COleDateTime(2024, 6, 15, 10, 30, 0)));
    c.SetClock(&clock);

    EXPECT_EQ(c.Validate(), t.result);
    EXPECT_EQ(c.m_strConfigMessages, t.message);
    EXPECT_EQ(sink.notices, t.notices);
    // An empty std::function converts to false, and calling it would throw, so rows without a
    // check have to be skipped.
    if (t.check)
        t.check(c);
}

// GoogleTest appends this to the test name instead of a row number. The names must be unique
// within one suite and hold no spaces or punctuation, or the registration fails at the start.
std::string CaseName(const testing::TestParamInfo<ValidateCase>& info) { return info.param.name; }

// ---- Every kind -------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Common, ConfigValidate,
    testing::Values(
        ValidateCase{"LoadAbove100IsCut", With(K0, 2000000, [](CConfig& c) { c.m_MeasurementLoad = 150; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementLoad, 100); }},
        ValidateCase{"EmptyBatteryCountsAsOneWh", With(K3, 1000000, [](CConfig& c) { c.m_BatteryCapacity = 0.0001; }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_BatteryCapacity, 1.0); }},
        ValidateCase{"SmallBatteryStays", With(K5, 400000, [](CConfig& c) { c.m_BatteryCapacity = 0.0002; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_BatteryCapacity, 0.0002); }},
        ValidateCase{"NegativeSalinityIsZero", With(K6, 10000000, [](CConfig& c) { c.m_Salinity = -1; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_Salinity, 0.0); }},
        ValidateCase{"NonFiniteBatteryAndSalinity", With(K4, 1000000, [](CConfig& c) {
                         // NaN fails ordinary comparisons, so a check written as "below the limit"
                         // would let it through. Both values must end up as if they were too
                         // small: the battery at 1.0 and the salinity at 0. Among finite batteries
                         // 0.0001 still counts as empty and 0.0002 does not.
                         c.m_BatteryCapacity = std::nan("");
                         c.m_Salinity = std::nan("");
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_BatteryCapacity, 1.0);
                         EXPECT_EQ(c.m_Salinity, 0.0);
                     }}),
    CaseName);

// ---- Velocimeter ------------------------------------------------------------------------

// n = ceil(7 x 32768 / (64 x 30)) = 120 needs a load of RoundHalfAway(2600 / 120) = 22.
INSTANTIATE_TEST_SUITE_P(
    Velocimeter, ConfigValidate,
    testing::Values(
        ValidateCase{"LoadMatchesRate", With(K1, 6000000, kAsIs), 0, ""},
        ValidateCase{"LoadBelowRateStops", With(K1, 6000000, [](CConfig& c) { c.m_MeasurementLoad = 21; }), -1,
                     kInvalid + "Please increase the velocity range\r or reduce the sampling rate."},
        ValidateCase{"LoadedLoadIsRaised", With(K1, 6000000, [](CConfig& c) {
                         // One below the needed 22. The same load stops the settings in the row
                         // above, which are not loaded; loaded ones have it raised and get a
                         // warning.
                         c.m_MeasurementLoad = 21;
                         c.m_SettingsLoaded = 1;
                     }),
                     1,
                     "Please note that the Measurement load\rwas increased to match the sampling rate\rand velocity "
                     "range.",
                     [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementLoad, 22); }},
        ValidateCase{"ReadBackLoadIsRaised", With(K1, 6000000, [](CConfig& c) {
                         // Read-back settings are raised as well, here over a wider gap from 10 to
                         // 22 and without m_SettingsLoaded.
                         c.m_MeasurementLoad = 10;
                         c.m_FromTimingWords = 1;
                     }),
                     1,
                     "Please note that the Measurement load\rwas increased to match the sampling rate\rand velocity "
                     "range.",
                     [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementLoad, 22); }},
        // With the second lag n is halved to 60, which needs 43.
        ValidateCase{"SecondLagHalvesTheCountStop", With(K1, 6000000, [](CConfig& c) { c.m_Lag2 = 1; }), -1,
                     kInvalid + "Please increase the velocity range\r or reduce the sampling rate."},
        ValidateCase{"SecondLagHalvesTheCountPass", With(K1, 6000000, [](CConfig& c) {
                         // A second lag leaves half the count: 2600 / 60 = 43.3, rounded to 43.
                         // The load of 22 that suits a single lag fails in the row above, and 43
                         // is just enough.
                         c.m_Lag2 = 1;
                         c.m_MeasurementLoad = 43;
                     }),
                     0, ""},
        ValidateCase{"IntervalAndReceiveCountAreCut", With(K1, 6000000, [](CConfig& c) {
                         // Two silent cuts in one row: the interval goes to 32,400 s, which is 9
                         // hours, and the count from 300 to 200. Result 0 and an empty message
                         // show that the user is not told.
                         c.m_MeasurementInterval = 40000;
                         c.m_T4 = 300;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_MeasurementInterval, 32400);
                         EXPECT_EQ(c.m_T4, 200);
                     }},
        // Burst of 1024 samples at 16 Hz: 64 s + 5 s.
        ValidateCase{"BurstFits", With(K1, 6000000, [](CConfig& c) {
                         // At 16 Hz the count is ceil(7 x 32768 / (16 x 30)) = 478, which needs a
                         // load of only 5. The load of 22 therefore passes, and the burst length
                         // decides the result.
                         c.m_BurstMode = 1;
                         c.m_SamplingRate = 16;
                         c.m_SamplingRateCode = 4;
                         c.m_MeasurementInterval = 69;
                     }),
                     0, ""},
        ValidateCase{"BurstTooLong", With(K1, 6000000, [](CConfig& c) {
                         c.m_BurstMode = 1;
                         c.m_SamplingRate = 16;
                         c.m_SamplingRateCode = 4;
                         c.m_MeasurementInterval = 68;
                     }),
                     -1, kBurstShort},
        // The word-58 bit-6 flag samples at 15.55 Hz for code 4: 66 s + 5 s.
        ValidateCase{"BurstAtTheSlowerFlaggedRate", With(K1, 6000000, [](CConfig& c) {
                         c.m_BurstMode = 1;
                         c.m_SamplingRate = 16;
                         c.m_SamplingRateCode = 4;
                         c.m_MeasurementInterval = 69;
                         // 1024 / 15.55 = 65.9, counted as 66 s; with the 5 s the burst needs 71
                         // s, so the 69 s that pass without this flag are too short.
                         c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] = 1;
                     }),
                     -1, kBurstShort},
        ValidateCase{"ZeroRateNeverFaults", With(K1, 6000000, [](CConfig& c) {
                         // The rate is a divisor in the load count and in the burst length, so 0
                         // must not reach either division. The expected outcome is that the burst
                         // counts as too long.
                         c.m_SamplingRate = 0;
                         c.m_BurstMode = 1;
                     }),
                     -1, kBurstShort},
        ValidateCase{"BothAnalogInputsSlow", With(K1, 6000000, [](CConfig& c) {
                         // For this kind 1 means a slow input. Two of them stop, while a single
                         // one passes in the next row.
                         c.m_AnalogInput1 = 1;
                         c.m_AnalogInput2 = 1;
                     }),
                     -1, "The analog inputs can not\rboth be slow.\r\rPlease change the settings."},
        ValidateCase{"OneAnalogInputSlow", With(K1, 6000000, [](CConfig& c) { c.m_AnalogInput1 = 1; }), 0, ""}),
    CaseName);

// ---- Profilers without HR: range limits by band -------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    ProfilerLimits, ConfigValidate,
    testing::Values(
        ValidateCase{"Band400kValid", With(K2, 400000, kAsIs), 0, ""},
        ValidateCase{"Band600kValid", With(K2, 600000, kAsIs), 0, ""},
        ValidateCase{"Band1000kValid", With(K3, 1000000, kAsIs), 0, ""},
        ValidateCase{"Band2000kValid", With(K3, 2000000, kAsIs), 0, ""},
        // Below 410,000 the warning and the stop share the low limit of 1 m.
        ValidateCase{"Band400kBlankingAtLimit", With(K2, 400000, [](CConfig& c) { SetBlanking(c, 1.0); }), 0, ""},
        ValidateCase{"Band400kBlankingBelow", With(K2, 400000, [](CConfig& c) { SetBlanking(c, 0.95); }), -1,
                     InvalidBlanking("1.00", "40.0")},
        ValidateCase{"Band400kBlankingAtTop", With(K2, 400000, [](CConfig& c) { SetBlanking(c, 40.0); }), 0, ""},
        ValidateCase{"Band400kBlankingAboveTop", With(K2, 400000, [](CConfig& c) { SetBlanking(c, 40.05); }), -1,
                     InvalidBlanking("1.00", "40.0")},
        ValidateCase{"Band410kTakesTheUpperBand", With(K2, 410000, [](CConfig& c) { SetBlanking(c, 0.6); }), 0, ""},
        ValidateCase{"Band400kSameBlankingStops", With(K2, 400000, [](CConfig& c) { SetBlanking(c, 0.6); }), -1,
                     InvalidBlanking("1.00", "40.0")},
        ValidateCase{"Band400kCellBelow", With(K2, 400000, [](CConfig& c) { SetCell(c, 0.99); }), -1,
                     InvalidCell("1.00", "8.00")},
        ValidateCase{"Band400kCellAtTop", With(K2, 400000, [](CConfig& c) {
                         // 8 m x 5 cells = 40 m stays below the range warning at 70 m. With the 20
                         // cells of the valid settings it would be 160 m, and the range would be
                         // out of its limits too.
                         SetCell(c, 8.0);
                         c.m_Cells = 5;
                     }),
                     0, ""},
        ValidateCase{"Band400kCellAboveTop", With(K2, 400000, [](CConfig& c) {
                         SetCell(c, 8.01);
                         c.m_Cells = 5;
                     }),
                     -1, InvalidCell("1.00", "8.00")},
        // The profiler's range below 410,000: warning above 70 m, stop above 100 m.
        ValidateCase{"Band400kRangeAtWarn", With(K2, 400000, [](CConfig& c) { c.m_Cells = 35; }), 0, ""},
        ValidateCase{"Band400kRangeWarns", With(K2, 400000, [](CConfig& c) { c.m_Cells = 36; }), 1,
                     RangeAbove("70.00")},
        ValidateCase{"Band400kRangeAtStop", With(K2, 400000, [](CConfig& c) { c.m_Cells = 50; }), 1,
                     RangeAbove("70.00")},
        ValidateCase{"Band400kRangeStops", With(K2, 400000, [](CConfig& c) { c.m_Cells = 51; }), -1,
                     ProfileAbove("100.0")},
        // The wave profiler's: 100 m and 120 m.
        ValidateCase{"WaveBand400kRangeAtWarn", With(K3, 400000, [](CConfig& c) { c.m_Cells = 50; }), 0, ""},
        ValidateCase{"WaveBand400kRangeWarns", With(K3, 400000, [](CConfig& c) { c.m_Cells = 51; }), 1,
                     RangeAbove("100.00")},
        ValidateCase{"WaveBand400kRangeAtStop", With(K3, 400000, [](CConfig& c) { c.m_Cells = 60; }), 1,
                     RangeAbove("100.00")},
        ValidateCase{"WaveBand400kRangeStops", With(K3, 400000, [](CConfig& c) { c.m_Cells = 61; }), -1,
                     ProfileAbove("120.0")},
        // Below 610,000: blanking warning 0.5, stop [0.3, 40]; cell warning 1.0, stop [0.5, 8]; range 40 / 70.
        ValidateCase{"Band600kBlankingAtWarn", With(K2, 600000, [](CConfig& c) { SetBlanking(c, 0.5); }), 0, ""},
        ValidateCase{"Band600kBlankingWarns", With(K2, 600000, [](CConfig& c) { SetBlanking(c, 0.45); }), 1,
                     BlankingBelow("0.50")},
        ValidateCase{"Band600kBlankingAtStop", With(K2, 600000, [](CConfig& c) { SetBlanking(c, 0.3); }), 1,
                     BlankingBelow("0.50")},
        ValidateCase{"Band600kBlankingStops", With(K2, 600000, [](CConfig& c) { SetBlanking(c, 0.25); }), -1,
                     InvalidBlanking("0.30", "40.0")},
        ValidateCase{"Band600kCellAtWarn", With(K2, 600000, [](CConfig& c) { SetCell(c, 1.0); }), 0, ""},
        ValidateCase{"Band600kCellWarns", With(K2, 600000, [](CConfig& c) { SetCell(c, 0.99); }), 1,
                     CellBelow("1.00")},
        ValidateCase{"Band600kCellAtStop", With(K2, 600000, [](CConfig& c) { SetCell(c, 0.5); }), 1,
                     CellBelow("1.00")},
        ValidateCase{"Band600kCellStops", With(K2, 600000, [](CConfig& c) { SetCell(c, 0.49); }), -1,
                     InvalidCell("0.50", "8.00")},
        ValidateCase{"Band600kRangeAtWarn", With(K3, 600000, [](CConfig& c) { c.m_Cells = 40; }), 0, ""},
        ValidateCase{"Band600kRangeWarns", With(K3, 600000, [](CConfig& c) { c.m_Cells = 41; }), 1,
                     RangeAbove("40.00")},
        ValidateCase{"Band600kRangeAtStop", With(K3, 600000, [](CConfig& c) { c.m_Cells = 70; }), 1,
                     RangeAbove("40.00")},
        ValidateCase{"Band600kRangeStops", With(K3, 600000, [](CConfig& c) { c.m_Cells = 71; }), -1,
                     ProfileAbove("70.0")},
        // Below 1,010,000: 0.4 / [0.2, 15]; 0.5 / [0.25, 4]; 25 / 40.
        ValidateCase{"Band1000kBlankingWarns", With(K3, 1000000, [](CConfig& c) { SetBlanking(c, 0.35); }), 1,
                     BlankingBelow("0.40")},
        ValidateCase{"Band1000kBlankingAtStop", With(K3, 1000000, [](CConfig& c) { SetBlanking(c, 0.2); }), 1,
                     BlankingBelow("0.40")},
        ValidateCase{"Band1000kBlankingStops", With(K3, 1000000, [](CConfig& c) { SetBlanking(c, 0.15); }), -1,
                     InvalidBlanking("0.20", "15.0")},
        ValidateCase{"Band1000kBlankingAboveTop", With(K3, 1000000, [](CConfig& c) { SetBlanking(c, 15.05); }), -1,
                     InvalidBlanking("0.20", "15.0")},
        ValidateCase{"Band1000kCellWarns", With(K3, 1000000, [](CConfig& c) { SetCell(c, 0.49); }), 1,
                     CellBelow("0.50")},
        ValidateCase{"Band1000kCellAtStop", With(K3, 1000000, [](CConfig& c) { SetCell(c, 0.25); }), 1,
                     CellBelow("0.50")},
        ValidateCase{"Band1000kCellStops", With(K3, 1000000, [](CConfig& c) { SetCell(c, 0.24); }), -1,
                     InvalidCell("0.25", "4.00")},
        ValidateCase{"Band1000kRangeWarns", With(K3, 1000000, [](CConfig& c) { c.m_Cells = 51; }), 1,
                     RangeAbove("25.00")},
        ValidateCase{"Band1000kRangeAtStop", With(K3, 1000000, [](CConfig& c) { c.m_Cells = 80; }), 1,
                     RangeAbove("25.00")},
        ValidateCase{"Band1000kRangeStops", With(K3, 1000000, [](CConfig& c) { c.m_Cells = 81; }), -1,
                     ProfileAbove("40.0")},
        // At or above 1,010,000: 0.1 / [0.05, 8]; 0.1 / [0.1, 2]; 10 / 20.
        ValidateCase{"Band1010kBlankingAtWarn", With(K2, 1010000, [](CConfig& c) { SetBlanking(c, 0.1); }), 0, ""},
        ValidateCase{"Band1010kBlankingWarns", With(K2, 1010000, [](CConfig& c) { SetBlanking(c, 0.05); }), 1,
                     BlankingBelow("0.10")},
        ValidateCase{"Band1010kBlankingStops", With(K2, 1010000, [](CConfig& c) { SetBlanking(c, 0.0); }), -1,
                     InvalidBlanking("0.05", "8.0")},
        ValidateCase{"Band2000kCellAtLimit", With(K2, 2000000, [](CConfig& c) { SetCell(c, 0.1); }), 0, ""},
        ValidateCase{"Band2000kCellStops", With(K2, 2000000, [](CConfig& c) { SetCell(c, 0.09); }), -1,
                     InvalidCell("0.10", "2.00")},
        ValidateCase{"Band2000kRangeAtWarn", With(K2, 2000000, [](CConfig& c) { c.m_Cells = 50; }), 0, ""},
        ValidateCase{"Band2000kRangeWarns", With(K2, 2000000, [](CConfig& c) { c.m_Cells = 51; }), 1,
                     RangeAbove("10.00")},
        ValidateCase{"Band2000kRangeStops", With(K2, 2000000, [](CConfig& c) {
                         // With cells of 0.2 m it would take 101 of them to pass 20 m, more than
                         // the 96 allowed. 0.5 m x 41 = 20.5 m passes the range stop with fewer
                         // cells.
                         SetCell(c, 0.5);
                         c.m_Cells = 41;
                     }),
                     -1, ProfileAbove("20.0")},
        // At most 96 cells.
        ValidateCase{"NinetySixCells", With(K2, 2000000, [](CConfig& c) {
                         // 0.1 m is the smallest cell in this band, so 96 cells reach 9.6 m and 97
                         // cells 9.7 m. Both stay below the range warning at 10 m, and the count
                         // alone decides.
                         SetCell(c, 0.1);
                         c.m_Cells = 96;
                     }),
                     0, ""},
        ValidateCase{"NinetySevenCells", With(K2, 2000000, [](CConfig& c) {
                         SetCell(c, 0.1);
                         c.m_Cells = 97;
                     }),
                     -1, "The maximum number of cells is 96."},
        // A later warning replaces an earlier one; the result stays 1.
        ValidateCase{"LastWarningWins", With(K2, 600000, [](CConfig& c) {
                         // Both values lie between their stop and their warning: 0.45 between 0.3
                         // and 0.5, 0.9 between 0.5 and 1.0. The cell size is judged after the
                         // blanking, so its text is the one left.
                         SetBlanking(c, 0.45);
                         SetCell(c, 0.9);
                     }),
                     1, CellBelow("1.00")}),
    CaseName);

// ---- Profilers: intervals, modem, Z cell, SUV, analog inputs, read-back side ---------------

INSTANTIATE_TEST_SUITE_P(
    ProfilerSettings, ConfigValidate,
    testing::Values(
        ValidateCase{"AverageIsCutToInterval", With(K2, 1000000, [](CConfig& c) {
                         c.m_AverageInterval = 700;
                         c.m_CompassUpdateRate = 900;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_AverageInterval, 600);
                         EXPECT_EQ(c.m_CompassUpdateRate, 600);
                     }},
        // The notice is shown, then the settings side empties the message.
        ValidateCase{"ModemLengthensTheInterval", With(K2, 1000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         // Loaded settings keep their average, so the modem needs 30 + 60 = 90 s.
                         // Without this flag, in the next row, the average first becomes 60 s and
                         // the interval 60 + 60 = 120 s.
                         c.m_SettingsLoaded = 1;
                         c.m_MeasurementInterval = 60;
                         c.m_AverageInterval = 30;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementInterval, 90); }, {kModemInterval}},
        ValidateCase{"ModemLimitsTheDefaultAverage", With(K2, 1000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_MeasurementInterval = 60;
                         c.m_AverageInterval = 30;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         // The average has to be settled before the interval, which is derived
                         // from it; the other order would leave 90 s.
                         EXPECT_EQ(c.m_AverageInterval, 60);
                         EXPECT_EQ(c.m_MeasurementInterval, 120);
                     },
                     {kModemInterval}},
        ValidateCase{"ModemIntervalLongEnough", With(K2, 1000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_SettingsLoaded = 1;
                         // Exactly the 90 s needed. The interval stays and no notice is expected,
                         // so equality passes.
                         c.m_MeasurementInterval = 90;
                         c.m_AverageInterval = 30;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementInterval, 90); }},
        ValidateCase{"ModemNoticeStaysOnReadBack", With(K2, 1000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_SettingsLoaded = 1;
                         // The notice is the same as on the settings side, but the read-back side
                         // does not empty the message afterwards, so the text is both shown and
                         // left in the model.
                         c.m_FromTimingWords = 1;
                         c.m_MeasurementInterval = 60;
                         c.m_AverageInterval = 30;
                     }),
                     0, kModemInterval, nullptr, {kModemInterval}},
        ValidateCase{"ModemLowPowerWarns", With(K2, 1000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_ModemLowPower = 1;
                         c.m_SettingsLoaded = 1;
                     }),
                     1, kModemLowPower},
        ValidateCase{"ZCellNeedsTwoCells", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         // A Z cell needs a second profile cell beside it; a count of 1 is raised
                         // to 2 silently instead of being stopped.
                         c.m_Cells = 1;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_Cells, 2); }},
        ValidateCase{"ZCellSizeAtLimits", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         // Both upper limits at once, and both still pass. The blanking is in cm,
                         // so its 250 is the 2.5 m quoted in the text.
                         c.m_ZCellSize = 1.5;
                         c.m_ZCellBlanking = 250;
                     }),
                     0, ""},
        ValidateCase{"ZCellSizeTooSmall", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         c.m_ZCellSize = 0.39;
                     }),
                     -1, "Invalid Z-cell size.\r\rValid range is 0.4 - 1.5 m.\r"},
        ValidateCase{"ZCellSizeTooLarge", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         c.m_ZCellSize = 1.51;
                     }),
                     -1, "Invalid Z-cell size.\r\rValid range is 0.4 - 1.5 m.\r"},
        ValidateCase{"ZCellBlankingAtLow", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         c.m_ZCellSize = 0.4;
                         c.m_ZCellBlanking = 10;
                     }),
                     0, ""},
        ValidateCase{"ZCellBlankingTooShort", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         // 1 cm below the 0.10 m of the text. The member is in cm, so a blanking
                         // given in metres, such as 0.4, would stop here as well.
                         c.m_ZCellBlanking = 9;
                     }),
                     -1, "Invalid Z-cell blanking distance.\r\rValid range is 0.10 - 2.5 m.\r"},
        ValidateCase{"ZCellBlankingTooLong", With(K2, 1000000, [](CConfig& c) {
                         c.m_ZCellEnabled = 1;
                         c.m_ZCellBlanking = 251;
                     }),
                     -1, "Invalid Z-cell blanking distance.\r\rValid range is 0.10 - 2.5 m.\r"},
        ValidateCase{"SuvModeFreesTheAnalogInputs", With(K3, 1000000, [](CConfig& c) {
                         // This mode forces coordinate system 0 and clears the first analog input.
                         // The second input is not touched and keeps its 1, and the result stays 0
                         // without a message.
                         c.m_SuvMode = 1;
                         c.m_CoordinateSystem = 2;
                         c.m_AnalogInput1 = 3;
                         c.m_AnalogInput2 = 1;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_CoordinateSystem, 0);
                         EXPECT_EQ(c.m_AnalogInput1, 0);
                         EXPECT_EQ(c.m_AnalogInput2, 1);
                     }},
        ValidateCase{"BothAnalogInputsInWaveMode", With(K2, 1000000, [](CConfig& c) {
                         // 2 and 3 both count as wave modes, so unequal values clash just as 2 and
                         // 2 do on the read-back side.
                         c.m_AnalogInput1 = 2;
                         c.m_AnalogInput2 = 3;
                     }),
                     -1, kAnalogWave},
        ValidateCase{"OneAnalogInputInWaveMode", With(K2, 1000000, [](CConfig& c) {
                         c.m_AnalogInput1 = 2;
                         c.m_AnalogInput2 = 1;
                     }),
                     0, ""},
        // A configuration read back from an instrument gets no range findings and keeps the
        // former message; the timing flag follows the intervals.
        ValidateCase{"ReadBackGetsNoRangeFindings", With(K2, 1000000, [](CConfig& c) {
                         // A blanking of 0, cells of 20 m and 120 of them would each stop the
                         // settings side. Here they pass, and the average of 60 s against the
                         // interval of 600 s clears the timing flag.
                         c.m_FromTimingWords = 1;
                         SetBlanking(c, 0.0);
                         SetCell(c, 20.0);
                         c.m_Cells = 120;
                     }),
                     0, "previous",
                     [](const CConfig& c) { EXPECT_EQ(c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1], 0); }},
        ValidateCase{"ReadBackKeepsTheFlagForEqualIntervals", With(K2, 1000000, [](CConfig& c) {
                         c.m_FromTimingWords = 1;
                         c.m_AverageInterval = 600;
                     }),
                     0, "previous",
                     [](const CConfig& c) { EXPECT_EQ(c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1], 1); }},
        ValidateCase{"ReadBackStillStopsOnAnalogInputs", With(K2, 1000000, [](CConfig& c) {
                         // Skipping the range findings does not skip the rest: two inputs in wave
                         // mode stop on this side too, and their text replaces the former message.
                         c.m_FromTimingWords = 1;
                         c.m_AnalogInput1 = 2;
                         c.m_AnalogInput2 = 2;
                     }),
                     -1, kAnalogWave},
        ValidateCase{"SettingsSideKeepsTheFlag", With(K2, 1000000, kAsIs), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1], 1); }}),
    CaseName);

// ---- Wave bursts --------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Wave, ConfigValidate,
    testing::Values(
        ValidateCase{"WaveValid", WaveWith(K3, 1000000, kAsIs), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_WaveInterval, 3600); }},
        // 60 + 2048 / 1 Hz + 10 = 2118, rounded up to 2400; the interval itself stays.
        ValidateCase{"WaveIntervalRoundsUpToTheInterval", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_WaveSamples = 2048;
                         c.m_WaveInterval = 0;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         // 2118 / 600 = 3.53, so four intervals are needed: the wave interval has
                         // to be a whole number of measurement intervals.
                         EXPECT_EQ(c.m_WaveInterval, 2400);
                         EXPECT_EQ(c.m_MeasurementInterval, 600);
                     }},
        // On-instrument wave processing needs 100 s more: 60 + 2300 + 110 = 2470 -> 3000.
        ValidateCase{"WaveProcessingNeedsMoreTime", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_WaveSamples = 2300;
                         c.m_WaveInterval = 0;
                         // The extra 100 s push the need from 2370 s, which fits four intervals,
                         // to 2470 s, which takes five. The next row has the same samples without
                         // this flag and stays at 2400 s.
                         c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_WaveInterval, 3000); }},
        ValidateCase{"WaveWithoutProcessing", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_WaveSamples = 2300;
                         c.m_WaveInterval = 0;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_WaveInterval, 2400); }},
        // Below 410,000 the wave profiler samples at 0.75 Hz: 60 + 1365 + 10 = 1435 -> 1800.
        ValidateCase{"SlowWaveSampling", WaveWith(K3, 400000, [](CConfig& c) {
                         c.m_WaveInterval = 0;
                         // 1435 s fill more than one interval of 900 s, hence two. Depth, cell
                         // size and position are moved below to suit this band, where the smallest
                         // depth is 20 m.
                         c.m_MeasurementInterval = 900;
                         c.m_WaveDepth = 40;
                         c.m_WaveCellSize = 2;
                         c.m_WaveCellPosition = 3000;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_WaveInterval, 1800); }},
        ValidateCase{"ShortIntervalIsRaisedTo60", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_MeasurementInterval = 30;
                         // Below the 55 s that the adaptive positioning asks for, so there are two
                         // outcomes at once: a notice about the raised interval and a warning that
                         // stays in the message.
                         c.m_AverageInterval = 20;
                         c.m_WaveInterval = 0;
                     }),
                     1,
                     "Please be aware that minimum average interval is 55 sec\rto allow adaptive wave cell "
                     "positioning.",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_MeasurementInterval, 60);
                         EXPECT_EQ(c.m_WaveInterval, 1080); // 20 + 1024 + 10 -> 18 x 60
                     },
                     {kIntervalChanged}},
        ValidateCase{"ContinuousWaves", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveSamples = 0; }), 1,
                     "Please be aware that when using continuous\rmode the battery and memory "
                     "consumption\rwill increase considerably.",
                     [](const CConfig& c) {
                         // No samples means continuous sampling. The sum is then 60 + 0 + 10 = 70
                         // s, and the measurement and the wave interval both take it, so the
                         // interval becomes shorter than the 600 s asked for.
                         EXPECT_EQ(c.m_MeasurementInterval, 70);
                         EXPECT_EQ(c.m_WaveInterval, 70);
                     },
                     {kIntervalChanged}},
        ValidateCase{"TooManySamplesAreCut", WaveWith(K3, 1000000, [](CConfig& c) {
                         // Cut to 65,535, the largest 16-bit value. With the interval also at
                         // 65,535 the wave interval becomes 131,070, which no longer fits 16 bits
                         // and must not wrap.
                         c.m_WaveSamples = 70000;
                         c.m_MeasurementInterval = 65535;
                         c.m_AverageInterval = 60;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_WaveSamples, 65535);
                         EXPECT_EQ(c.m_WaveInterval, 131070); // 65,605 s up to two intervals
                         EXPECT_EQ(c.m_MeasurementInterval, 65535);
                     }},
        ValidateCase{"WaveOffClearsTheProcessingFlag", With(K3, 1000000, [](CConfig& c) {
                         // The flag belongs to the wave bursts, and without them the check clears
                         // it silently.
                         c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = 1;
                     }),
                     0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14], 0); }},
        ValidateCase{"AverageAt55", WaveWith(K3, 1000000, [](CConfig& c) { c.m_AverageInterval = 55; }), 0, ""},
        ValidateCase{"AverageBelow55WithAst", WaveWith(K3, 1000000, [](CConfig& c) {
                         // One below the 55 s that pass in the row above. With m_AstOption on, the
                         // text speaks of the AST configuration; with it off, as in
                         // ShortIntervalIsRaisedTo60, it speaks of the wave cell positioning.
                         c.m_AverageInterval = 54;
                         c.m_AstOption = 1;
                     }),
                     1,
                     "Please be aware that minimum average interval is 55 sec\rto allow adaptive AST "
                     "configuration."},
        ValidateCase{"DepthAtWarn", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveDepth = 35; }), 0, ""},
        ValidateCase{"DepthWarns", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveDepth = 35.5; }), 1,
                     "Please be aware that the wave data quality\rmay be degraded at depths above 35.0 m."},
        ValidateCase{"DepthWithinTheBlanking", WaveWith(K3, 1000000, [](CConfig& c) {
                         // 2.5 m is an allowed depth, as the limit is 2.0 m, but it lies inside
                         // the blanking of 3.0 m. The warning is the one used for large depths,
                         // with the blanking as its number.
                         SetBlanking(c, 3.0);
                         c.m_WaveDepth = 2.5;
                         c.m_WaveCellSize = 0.5;
                         c.m_WaveCellPosition = 100;
                     }),
                     1, "Please be aware that the wave data quality\rmay be degraded at depths above 3.0 m."},
        ValidateCase{"DepthAtStop", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveDepth = 40; }), 1,
                     "Please be aware that the wave data quality\rmay be degraded at depths above 35.0 m."},
        ValidateCase{"DepthAboveStop", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveDepth = 40.5; }), -1,
                     "Invalid depth.\r\rValid range is 2.0 - 40.0 m.\r"},
        ValidateCase{"DepthBelowStop", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveDepth = 1.9; }), -1,
                     "Invalid depth.\r\rValid range is 2.0 - 40.0 m.\r"},
        ValidateCase{"Depth400kBelowStop", WaveWith(K3, 400000, [](CConfig& c) {
                         c.m_MeasurementInterval = 900;
                         // Below 410,000 the smallest depth is 20 m, ten times that at 1 MHz, so
                         // 19.5 m stops here although it would pass there.
                         c.m_WaveDepth = 19.5;
                     }),
                     -1, "Invalid depth.\r\rValid range is 20.0 - 120.0 m.\r"},
        ValidateCase{"Depth600kAboveStop", WaveWith(K3, 600000, [](CConfig& c) { c.m_WaveDepth = 71; }), -1,
                     "Invalid depth.\r\rValid range is 5.0 - 70.0 m.\r"},
        ValidateCase{"CellPositionAtWarn", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellPosition = 2500; }), 0,
                     ""},
        ValidateCase{"CellPositionWarns", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellPosition = 2510; }), 1,
                     "The wave cell position is greater than 25.00 m.\r\rPlease be aware that the actual max "
                     "range\rvaries with acoustic scattering conditions.\n"},
        ValidateCase{"CellPosition600kWarns", WaveWith(K3, 600000, [](CConfig& c) { c.m_WaveCellPosition = 4510; }),
                     1,
                     "The wave cell position is greater than 45.00 m.\r\rPlease be aware that the actual max "
                     "range\rvaries with acoustic scattering conditions.\n"},
        ValidateCase{"CellPositionAtLow", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellPosition = 131; }), 0,
                     ""},
        ValidateCase{"CellPositionBelowLow", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellPosition = 129; }), -1,
                     "Invalid cell position.\r\rValid range is 1.30 - 40.00 m.\r"},
        ValidateCase{"CellPositionAboveTop", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellPosition = 4010; }),
                     -1, "Invalid cell position.\r\rValid range is 1.30 - 40.00 m.\r"},
        ValidateCase{"WaveCellAtLow", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellSize = 0.5; }), 0, ""},
        ValidateCase{"WaveCellTooSmall", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellSize = 0.45; }), -1,
                     "Invalid wave cell size.\r\rValid range is 0.5 - 4.0 m.\r"},
        ValidateCase{"WaveCellAtTop", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellSize = 4.0; }), 0, ""},
        ValidateCase{"WaveCellTooLarge", WaveWith(K3, 1000000, [](CConfig& c) { c.m_WaveCellSize = 4.05; }), -1,
                     "Invalid wave cell size.\r\rValid range is 0.5 - 4.0 m.\r"},
        ValidateCase{"AdaptiveCellSkipsTheCellChecks", WaveWith(K3, 1000000, [](CConfig& c) {
                         // In this mode Recalculate derives the cell size and position from the
                         // depth, so the check does not judge the values held here, 99 m and 99999
                         // cm.
                         c.m_WaveCellMode = 2;
                         c.m_WaveCellSize = 99;
                         c.m_WaveCellPosition = 99999;
                     }),
                     0, ""},
        ValidateCase{"AstWindowValid", WaveWith(K3, 1000000, [](CConfig& c) { c.m_AstOption = 1; }), 0, ""},
        ValidateCase{"AstStartBelow", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowStart = 1.05;
                     }),
                     -1, "Invalid AST window start position.\r\rValid range is 1.1 - 39.0 m.\r"},
        ValidateCase{"AstStartAtTop", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowStart = 39;
                         // Lowered together with the later start, because the largest size allowed
                         // shrinks as the start moves out: 47 m at a start of 10 m, 34 m at 25 m.
                         c.m_AstWindowSize = 3;
                     }),
                     0, ""},
        ValidateCase{"AstStartAboveTop", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowStart = 39.05;
                     }),
                     -1, "Invalid AST window start position.\r\rValid range is 1.1 - 39.0 m.\r"},
        ValidateCase{"AstSizeTooSmall", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowSize = 0.9;
                     }),
                     -1, "Invalid AST window size.\r\rValid range is 1.0 - 47.0 m.\r"},
        ValidateCase{"AstSizeAtTop", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowStart = 25;
                         // The exact limit for a start of 25 m, and it passes. In the next row 0.1
                         // m more stops, with the 34.0 in its text.
                         c.m_AstWindowSize = 34;
                     }),
                     0, ""},
        ValidateCase{"AstSizeAboveTop", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstWindowStart = 25;
                         c.m_AstWindowSize = 34.1;
                     }),
                     -1, "Invalid AST window size.\r\rValid range is 1.0 - 34.0 m.\r"},
        ValidateCase{"AstSize400kTooSmall", WaveWith(K3, 400000, [](CConfig& c) {
                         c.m_MeasurementInterval = 900;
                         c.m_WaveDepth = 40;
                         c.m_AstOption = 1;
                         // At 400 kHz the smallest window is 4 m instead of 1 m, so the 4 m of the
                         // valid settings sits on the limit and 3.9 m stops.
                         c.m_AstWindowSize = 3.9;
                     }),
                     -1, "Invalid AST window size.\r\rValid range is 4.0 - 47.0 m.\r"},
        ValidateCase{"AstThresholdAtLimits", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstEnabled = 1;
                         c.m_AstQualityThreshold = 110;
                     }),
                     0, ""},
        ValidateCase{"AstThresholdAboveRecommended", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstEnabled = 1;
                         c.m_AstQualityThreshold = 111;
                     }),
                     1,
                     "The appropriate threshold varies with\rsea conditions and instrument tilt angle.\r\rThe "
                     "recommended values are 70-110."},
        ValidateCase{"AstThresholdAtMinimum", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstEnabled = 1;
                         // Outside the recommended values but accepted, so it warns. One less, in
                         // the next row, stops with a text of its own.
                         c.m_AstQualityThreshold = 50;
                     }),
                     1,
                     "The appropriate threshold varies with\rsea conditions and instrument tilt angle.\r\rThe "
                     "recommended values are 70-110."},
        ValidateCase{"AstThresholdBelowMinimum", WaveWith(K3, 1000000, [](CConfig& c) {
                         c.m_AstOption = 1;
                         c.m_AstEnabled = 1;
                         c.m_AstQualityThreshold = 49;
                     }),
                     -1, "Invalid AST quality threshold.\r\rMinimum setting is 50.\r"},
        ValidateCase{"ProfileIntervalJustLongEnough", WaveWith(K3, 1000000, [](CConfig& c) {
                         // With waves the average must leave 2 s of the interval: 598 + 2 = 600
                         // passes, and 599 stops in the next row.
                         c.m_AverageInterval = 598;
                     }),
                     0, ""},
        ValidateCase{"ProfileIntervalTooShort", WaveWith(K3, 1000000, [](CConfig& c) { c.m_AverageInterval = 599; }),
                     -1, kInvalid + "The profile interval is too short."},
        // Without waves the profile-interval check is skipped.
        ValidateCase{"ProfileIntervalUncheckedWithoutWaves", With(K3, 1000000, [](CConfig& c) {
                         c.m_AverageInterval = 600;
                     }),
                     0, ""},
        // The profiler's wave cell: at least max(1, cell size) below 1,010,000.
        ValidateCase{"ProfilerWaveCellAtLow", WaveWith(K2, 1000000, kAsIs), 0, ""},
        ValidateCase{"ProfilerWaveCellTooSmall", WaveWith(K2, 1000000, [](CConfig& c) { c.m_WaveCellSize = 0.95; }),
                     -1, "Invalid wave cell size.\r\rValid range is 1.0 - 4.0 m.\r"},
        ValidateCase{"ProfilerWaveCellBelowTheCellSize", WaveWith(K2, 1000000, [](CConfig& c) {
                         // The low limit follows the vertical cell size: cells of 1.5 m raise it
                         // from 1.0 to 1.5 m, so the wave cell of 1.4 m stops. Ten cells keep the
                         // range at 15 m; 20 would reach 30 m, above the warning at 25 m.
                         SetCell(c, 1.5);
                         c.m_Cells = 10;
                         c.m_WaveCellSize = 1.4;
                     }),
                     -1, "Invalid wave cell size.\r\rValid range is 1.5 - 4.0 m.\r"},
        ValidateCase{"ProfilerWaveCell400kTooSmall", WaveWith(K2, 400000, [](CConfig& c) { c.m_WaveCellSize = 1.9; }),
                     -1, "Invalid wave cell size.\r\rValid range is 2.0 - 4.4 m.\r"},
        ValidateCase{"ProfilerWaveCell2000kTooLarge", WaveWith(K2, 2000000, [](CConfig& c) {
                         c.m_WaveCellSize = 2.1;
                     }),
                     -1, "Invalid wave cell size.\r\rValid range is 0.5 - 2.0 m.\r"}),
    CaseName);

// ---- High-resolution profiler -------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    HighResolution, ConfigValidate,
    testing::Values(
        ValidateCase{"Valid1000k", HrWith(1000000, kAsIs), 0, ""},
        ValidateCase{"Valid2000k", HrWith(2000000, [](CConfig& c) { SetBlanking(c, 0.2); }), 0, ""},
        ValidateCase{"BlankingAtWarn", HrWith(1000000, [](CConfig& c) { SetBlanking(c, 0.4); }), 0, ""},
        ValidateCase{"BlankingWarns", HrWith(1000000, [](CConfig& c) { SetBlanking(c, 0.395); }), 1,
                     BlankingBelow("0.40")},
        ValidateCase{"BlankingBelowStop", HrWith(1000000, [](CConfig& c) { SetBlanking(c, 0.195); }), -1,
                     InvalidBlanking("0.20", "3.0")},
        ValidateCase{"BlankingAtTop", HrWith(1000000, [](CConfig& c) { SetBlanking(c, 3.0); }), 0, ""},
        ValidateCase{"BlankingAboveTop", HrWith(1000000, [](CConfig& c) { SetBlanking(c, 3.005); }), -1,
                     InvalidBlanking("0.20", "3.0")},
        ValidateCase{"Blanking2000kAboveTop", HrWith(2000000, [](CConfig& c) { SetBlanking(c, 1.505); }), -1,
                     InvalidBlanking("0.03", "1.5")},
        ValidateCase{"VelocityAboveRange", HrWith(1000000, [](CConfig& c) { c.m_HrMaxVelocity = 1.01; }), 1,
                     "Please be aware that the actual velocity range\ris lower than requested."},
        ValidateCase{"VelocityAtRange", HrWith(1000000, [](CConfig& c) { c.m_HrMaxVelocity = 1.0; }), 0, ""},
        ValidateCase{"Cells128", HrWith(1000000, [](CConfig& c) {
                         // The smallest cell at 1 MHz. 128 of them reach 2.56 m, inside the 5.97 m
                         // allowed, so the count limit is tried alone. It is 128 here against 96
                         // without high resolution.
                         SetCell(c, 0.02);
                         c.m_Cells = 128;
                     }),
                     0, ""},
        ValidateCase{"Cells129", HrWith(1000000, [](CConfig& c) {
                         SetCell(c, 0.02);
                         c.m_Cells = 129;
                     }),
                     -1,
                     "The maximum number of cells is 128.\r\rPlease reduce the pulse distance or increase the cell "
                     "size."},
        ValidateCase{"CellAtLow", HrWith(1000000, [](CConfig& c) { SetCell(c, 0.02); }), 0, ""},
        ValidateCase{"CellTooSmall", HrWith(1000000, [](CConfig& c) { SetCell(c, 0.019); }), -1,
                     "Invalid cell size.\r\rValid range is 20 - 300 mm.\r"},
        ValidateCase{"CellTooLarge", HrWith(1000000, [](CConfig& c) {
                         SetCell(c, 0.301);
                         // 0.301 m x 10 = 3.01 m fits the range; the usual 20 cells would reach
                         // 6.02 m and break the range limit as well.
                         c.m_Cells = 10;
                     }),
                     -1, "Invalid cell size.\r\rValid range is 20 - 300 mm.\r"},
        ValidateCase{"Cell2000kTooLarge", HrWith(2000000, [](CConfig& c) {
                         SetBlanking(c, 0.2);
                         // 0.151 m x 20 = 3.02 m also exceeds the range limit at this frequency,
                         // yet the text is that of the cell size, so the cell size is judged
                         // before the range.
                         SetCell(c, 0.151);
                     }),
                     -1, "Invalid cell size.\r\rValid range is 7 - 150 mm.\r"},
        ValidateCase{"NoCellWord", HrWith(1000000, [](CConfig& c) { c.m_T3 = 0; }), -1,
                     "Invalid cell size.\r\rValid range is 20 - 300 mm.\r"},
        // cos(25) x 750 / (1,000,000 / 18) x 488 = 5.97 m.
        ValidateCase{"RangeBelowLimit", HrWith(1000000, [](CConfig& c) { c.m_Cells = 119; }), 0, ""},
        ValidateCase{"RangeAboveLimit", HrWith(1000000, [](CConfig& c) { c.m_Cells = 120; }), -1,
                     ProfileAbove("6.0")},
        ValidateCase{"Range2000kAboveLimit", HrWith(2000000, [](CConfig& c) {
                         SetBlanking(c, 0.2);
                         // 60 x 0.05 = 3.0 m. The formula above gives half of 5.97 m at 2 MHz,
                         // about 2.99 m, which the text rounds to 3.0.
                         c.m_Cells = 60;
                     }),
                     -1, ProfileAbove("3.0")},
        ValidateCase{"BurstFits", HrWith(1000000, [](CConfig& c) {
                         c.m_BurstMode = 1;
                         // 512 samples at 1 Hz and a reserve of 2 s make 514 s; one second less
                         // stops in the next row.
                         c.m_MeasurementInterval = 514;
                     }),
                     0, ""},
        ValidateCase{"BurstTooLong", HrWith(1000000, [](CConfig& c) {
                         c.m_BurstMode = 1;
                         c.m_MeasurementInterval = 513;
                     }),
                     -1, kBurstShort},
        ValidateCase{"EnoughCellPings", HrWith(1000000, [](CConfig& c) {
                         c.m_T3 = 1;
                         // The cell word counts as well as the pings: with a word of 1 it takes 15
                         // pings, while the valid settings pass with 10 pings and a word of 2.
                         c.m_PingsWord = 15;
                     }),
                     0, ""},
        ValidateCase{"TooFewCellPings", HrWith(1000000, [](CConfig& c) {
                         c.m_T3 = 1;
                         // One ping short. The advice depends on the mode: without bursts it is a
                         // longer average interval, with bursts, in the next row, a lower sampling
                         // rate.
                         c.m_PingsWord = 14;
                     }),
                     -1,
                     "Invalid configuration.\r\rPlease reduce the profile range,\rincrease the cell "
                     "size,\rincrease the average interval or\rincrease the measurement load."},
        ValidateCase{"TooFewCellPingsInBursts", HrWith(1000000, [](CConfig& c) {
                         c.m_T3 = 1;
                         c.m_PingsWord = 14;
                         c.m_BurstMode = 1;
                         // Longer than the 514 s that the burst needs, so the burst length passes
                         // and the pings decide the result.
                         c.m_MeasurementInterval = 600;
                     }),
                     -1,
                     "Invalid configuration.\r\rPlease reduce the profile range,\rincrease the cell "
                     "size,\rreduce the sampling rate or\rincrease the measurement load."},
        ValidateCase{"EnoughCellPings2000k", HrWith(2000000, [](CConfig& c) {
                         SetBlanking(c, 0.2);
                         c.m_T3 = 1;
                         c.m_PingsWord = 12;
                     }),
                     0, ""},
        ValidateCase{"TooFewCellPings2000k", HrWith(2000000, [](CConfig& c) {
                         SetBlanking(c, 0.2);
                         c.m_T3 = 1;
                         c.m_PingsWord = 11;
                     }),
                     -1,
                     "Invalid configuration.\r\rPlease reduce the profile range,\rincrease the cell "
                     "size,\rincrease the average interval or\rincrease the measurement load."},
        // The cell word of 0.0552 m is 1046 / 256 = 4 counts: 4 x 10 pings x A against 32,766.
        ValidateCase{"CellCountsFitTheAverage", HrWith(1000000, [](CConfig& c) {
                         // Raised from 1 s, as the average would otherwise be cut to the interval.
                         // 4 x 10 x 819 = 32,760 stays below 32,766; one second more gives 32,800
                         // and result 1.
                         c.m_MeasurementInterval = 1000;
                         c.m_AverageInterval = 819;
                     }),
                     0, ""},
        ValidateCase{"CellCountsExceedTheAverage", HrWith(1000000, [](CConfig& c) {
                         c.m_MeasurementInterval = 1000;
                         c.m_AverageInterval = 820;
                     }),
                     1, "Invalid configuration.\r\rPlease reduce the average interval\ror the cell size."},
        ValidateCase{"SecondLagFitsTheAverage", HrWith(1000000, [](CConfig& c) {
                         // A second lag is in use when this is not 0, and its own cell word then
                         // enters the same product: 100 x 10 x 32 = 32,000 fits.
                         c.m_Lag2 = 5;
                         c.m_T3Lag2 = 100;
                         c.m_MeasurementInterval = 100;
                         c.m_AverageInterval = 32;
                     }),
                     0, ""},
        ValidateCase{"SecondLagExceedsTheAverage", HrWith(1000000, [](CConfig& c) {
                         c.m_Lag2 = 5;
                         c.m_T3Lag2 = 100;
                         c.m_MeasurementInterval = 100;
                         // 100 x 10 x 33 = 33,000 is above 32,766. The first lag would still fit
                         // with 4 x 10 x 33 = 1,320, so the text points to the extended velocity
                         // range and not to the cell size.
                         c.m_AverageInterval = 33;
                     }),
                     1,
                     "Invalid configuration.\r\rPlease reduce the average interval\ror disable extended velocity "
                     "range."},
        ValidateCase{"SecondLagWordIsLimited", HrWith(1000000, [](CConfig& c) { c.m_T3Lag2 = 5000; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_T3Lag2, 3 * 1046); }},
        ValidateCase{"SecondLagBlankingAt5cm", HrWith(1000000, [](CConfig& c) {
                         c.m_HrSecondLag = 1;
                         c.m_HrSecondBlanking = 5;
                         // Two outcomes in one row: a second blanking of 5 cm is just long enough,
                         // and the second lag limits the rate code to 4, so the 6 is cut silently.
                         c.m_SamplingRateCode = 6;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_SamplingRateCode, 4); }},
        ValidateCase{"SecondLagBlankingTooShort", HrWith(1000000, [](CConfig& c) {
                         c.m_HrSecondLag = 1;
                         c.m_HrSecondBlanking = 4.9;
                     }),
                     -1, "Extended range not possible,\rpulse distance is too short."},
        ValidateCase{"ReadBackGetsNoRangeFindings", HrWith(1000000, [](CConfig& c) {
                         // No cell word and 500 cells would each stop the settings side. The
                         // message still reads "previous", so the read-back side does not even
                         // clear it.
                         c.m_FromTimingWords = 1;
                         c.m_T3 = 0;
                         c.m_Cells = 500;
                     }),
                     0, "previous"}),
    CaseName);

// ---- Two-beam meter -----------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    TwoBeamMeter, ConfigValidate,
    testing::Values(
        ValidateCase{"Valid600k", With(K4, 600000, kAsIs), 0, ""},
        ValidateCase{"Valid1000k", With(K4, 1000000, kAsIs), 0, ""},
        ValidateCase{"Valid2000k", With(K4, 2000000, kAsIs), 0, ""},
        ValidateCase{"BlankingAtWarn", With(K4, 600000, [](CConfig& c) { SetBlanking(c, 0.5); }), 0, ""},
        ValidateCase{"BlankingWarns", With(K4, 600000, [](CConfig& c) { SetBlanking(c, 0.49); }), 1,
                     BlankingBelow("0.50")},
        ValidateCase{"Band610kTakesTheUpperBand", With(K4, 610000, [](CConfig& c) { SetBlanking(c, 0.49); }), 0, ""},
        ValidateCase{"BlankingAtStop", With(K4, 600000, [](CConfig& c) { SetBlanking(c, 0.3); }), 1,
                     BlankingBelow("0.50")},
        ValidateCase{"BlankingStops", With(K4, 600000, [](CConfig& c) { SetBlanking(c, 0.29); }), -1,
                     InvalidBlanking("0.30", "40.0")},
        ValidateCase{"BlankingAboveTop", With(K4, 1000000, [](CConfig& c) { SetBlanking(c, 15.01); }), -1,
                     InvalidBlanking("0.20", "15.0")},
        ValidateCase{"CellWarns", With(K4, 600000, [](CConfig& c) { SetCell(c, 0.99); }), 1, CellBelow("1.00")},
        ValidateCase{"CellStops", With(K4, 600000, [](CConfig& c) { SetCell(c, 0.49); }), -1,
                     InvalidCell("0.50", "8.00")},
        ValidateCase{"Cell1000kAtWarn", With(K4, 1000000, [](CConfig& c) { SetCell(c, 0.2); }), 0, ""},
        ValidateCase{"Cell1000kWarnsAndStops", With(K4, 1000000, [](CConfig& c) { SetCell(c, 0.19); }), -1,
                     InvalidCell("0.20", "8.00")},
        ValidateCase{"Cell2000kAboveTop", With(K4, 2000000, [](CConfig& c) { SetCell(c, 4.01); }), -1,
                     InvalidCell("0.10", "4.00")},
        ValidateCase{"RangeAtWarn", With(K4, 600000, [](CConfig& c) { c.m_Cells = 40; }), 0, ""},
        ValidateCase{"RangeWarns", With(K4, 600000, [](CConfig& c) { c.m_Cells = 41; }), 1, RangeAbove("40.00")},
        ValidateCase{"RangeAtStop", With(K4, 600000, [](CConfig& c) { c.m_Cells = 70; }), 1, RangeAbove("40.00")},
        ValidateCase{"RangeStops", With(K4, 600000, [](CConfig& c) { c.m_Cells = 71; }), -1, ProfileAbove("70.0")},
        // 120 s average + 5 + 60 stage samples = 185 s.
        ValidateCase{"IntervalHoldsTheStageSeries", With(K4, 600000, [](CConfig& c) { c.m_MeasurementInterval = 185; }),
                     0, ""},
        ValidateCase{"IntervalTooShort", With(K4, 600000, [](CConfig& c) { c.m_MeasurementInterval = 184; }), -1,
                     kInvalid + "Measurement interval too short or\raveraging interval(s) too long."},
        ValidateCase{"DiagnosticsNeedTimeToo", With(K4, 600000, [](CConfig& c) {
                         // The average and the stage samples take 185 s as above. The 20
                         // diagnostics samples add 20 s and another 2 s, 207 s in all, so 206 is
                         // one short.
                         c.m_MeasurementInterval = 206;
                         c.m_DiagnosticsEnabled = 1;
                     }),
                     -1, kInvalid + "Measurement interval too short or\raveraging interval(s) too long."},
        ValidateCase{"DiagnosticsFit", With(K4, 600000, [](CConfig& c) {
                         c.m_MeasurementInterval = 207;
                         c.m_DiagnosticsEnabled = 1;
                     }),
                     0, ""},
        ValidateCase{"StageWordIsCut", With(K4, 600000, [](CConfig& c) { c.m_StageWords[0] = 150; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_StageWords[0], 120); }},
        ValidateCase{"ReadBackStillChecksTheInterval", With(K4, 600000, [](CConfig& c) {
                         c.m_FromTimingWords = 1;
                         // Would stop the settings side with a text of its own. Here it is passed
                         // over, and the stop comes from the interval of 184 s, which is checked
                         // on both sides.
                         SetBlanking(c, 0.0);
                         c.m_MeasurementInterval = 184;
                     }),
                     -1, kInvalid + "Measurement interval too short or\raveraging interval(s) too long."}),
    CaseName);

// ---- Large profiler -----------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    LargeProfiler, ConfigValidate,
    testing::Values(
        ValidateCase{"Valid200k", With(K5, 200000, kAsIs), 0, ""},
        ValidateCase{"Valid400k", With(K5, 400000, kAsIs), 0, ""},
        ValidateCase{"BlankingAtWarn", With(K5, 200000, [](CConfig& c) { SetBlanking(c, 2.0); }), 0, ""},
        ValidateCase{"BlankingWarns", With(K5, 200000, [](CConfig& c) { SetBlanking(c, 1.99); }), 1,
                     BlankingBelow("2.00")},
        ValidateCase{"Band210kTakesTheUpperBand", With(K5, 210000, [](CConfig& c) { SetBlanking(c, 1.99); }), 0, ""},
        ValidateCase{"BlankingAtStop", With(K5, 200000, [](CConfig& c) { SetBlanking(c, 1.0); }), 1,
                     BlankingBelow("2.00")},
        ValidateCase{"BlankingStops", With(K5, 200000, [](CConfig& c) { SetBlanking(c, 0.99); }), -1,
                     InvalidBlanking("1.00", "80.0")},
        ValidateCase{"Blanking400kAboveTop", With(K5, 400000, [](CConfig& c) { SetBlanking(c, 30.01); }), -1,
                     InvalidBlanking("1.00", "30.0")},
        ValidateCase{"Cell400kWarnsAndStops", With(K5, 400000, [](CConfig& c) { SetCell(c, 0.99); }), -1,
                     InvalidCell("1.00", "10.00")},
        // The cell-size warning shares its limit with the stop.
        ValidateCase{"Cell200kBelow", With(K5, 200000, [](CConfig& c) { SetCell(c, 1.99); }), -1,
                     InvalidCell("2.00", "20.00")},
        ValidateCase{"Cell200kAboveTop", With(K5, 200000, [](CConfig& c) {
                         // 20.01 x 5 = 100 m is far below the range stop at 350 m; the usual 30
                         // cells would reach 600 m.
                         SetCell(c, 20.01);
                         c.m_Cells = 5;
                     }),
                     -1, InvalidCell("2.00", "20.00")},
        ValidateCase{"RangeAtWarn", With(K5, 400000, [](CConfig& c) { c.m_Cells = 50; }), 0, ""},
        ValidateCase{"RangeWarns", With(K5, 400000, [](CConfig& c) { c.m_Cells = 51; }), 1, RangeAbove("100.00")},
        ValidateCase{"RangeStops", With(K5, 400000, [](CConfig& c) { c.m_Cells = 101; }), -1, ProfileAbove("200.0")},
        ValidateCase{"Range200kStops", With(K5, 200000, [](CConfig& c) { c.m_Cells = 117; }), -1,
                     ProfileAbove("350.0")},
        ValidateCase{"CompassRateIsCut", With(K5, 400000, [](CConfig& c) { c.m_CompassUpdateRate = 900; }), 0, "",
                     [](const CConfig& c) { EXPECT_EQ(c.m_CompassUpdateRate, 600); }},
        ValidateCase{"DiagnosticsIntervalIsWholeIntervals", With(K5, 400000, [](CConfig& c) {
                         c.m_DiagnosticsEnabled = 1;
                         c.m_DiagnosticsInterval = 1000;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_DiagnosticsInterval, 1200); }},
        ValidateCase{"DiagnosticsIntervalHoldsTheSamples", With(K5, 400000, [](CConfig& c) {
                         c.m_DiagnosticsEnabled = 1;
                         // Shorter than one measurement interval, so it rises to a whole one, the
                         // 30 s set below. In the row above 1000 s rises to 2 x 600 s.
                         c.m_DiagnosticsInterval = 10;
                         c.m_MeasurementInterval = 30;
                         c.m_AverageInterval = 20;
                         c.m_DiagnosticsSamples = 3;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_DiagnosticsInterval, 30); }},
        // s = 600 - 590 - 5 = 5 samples fit.
        ValidateCase{"DiagnosticsSamplesFit", With(K5, 400000, [](CConfig& c) {
                         // The number of samples is checked for loaded settings. Without this line
                         // the 6 samples of the next row would pass, as
                         // DiagnosticsUncheckedUntilLoaded shows.
                         c.m_SettingsLoaded = 1;
                         c.m_DiagnosticsEnabled = 1;
                         c.m_AverageInterval = 590;
                         c.m_DiagnosticsSamples = 5;
                     }),
                     0, ""},
        ValidateCase{"TooManyDiagnosticsSamples", With(K5, 400000, [](CConfig& c) {
                         c.m_SettingsLoaded = 1;
                         c.m_DiagnosticsEnabled = 1;
                         c.m_AverageInterval = 590;
                         // One more than the 5 that fit. Interval, average and limit are all
                         // formatted into the text, so another number here also changes the
                         // expected message.
                         c.m_DiagnosticsSamples = 6;
                     }),
                     -1,
                     "The maximum number of diagnostic samples\rwith a measurement interval of 600 s\rand an "
                     "averaging interval of 590 s is 5.\r\rPlease reduce the number of samples\ror disable "
                     "diagnostics."},
        ValidateCase{"DiagnosticsUncheckedUntilLoaded", With(K5, 400000, [](CConfig& c) {
                         c.m_DiagnosticsEnabled = 1;
                         c.m_AverageInterval = 590;
                         c.m_DiagnosticsSamples = 6;
                     }),
                     0, ""},
        // Today is 2024-06-15 (10:30) by the injected clock.
        ValidateCase{"CalendarStartsNoEarlierThanToday", With(K5, 400000, [](CConfig& c) {
                         c.m_CalendarEnabled = 1;
                         // Both dates lie before the clock's day. The start moves to today, and
                         // the end, which would now come before the start, moves to it as well.
                         c.m_CalendarStart = COleDateTime(2024, 1, 1, 0, 0, 0);
                         c.m_CalendarEnd = COleDateTime(2024, 3, 1, 0, 0, 0);
                         c.m_CalendarInterval1 = 600;
                         c.m_CalendarInterval2 = 600;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         // Midnight of the clock's day, although the clock stands at 10:30. The
                         // cast lets the date be compared with the member as a plain number.
                         EXPECT_EQ(c.m_CalendarStart, static_cast<double>(COleDateTime(2024, 6, 15, 0, 0, 0)));
                         EXPECT_EQ(c.m_CalendarEnd, static_cast<double>(COleDateTime(2024, 6, 15, 0, 0, 0)));
                     }},
        ValidateCase{"CalendarEndsNoEarlierThanItStarts", With(K5, 400000, [](CConfig& c) {
                         c.m_CalendarEnabled = 1;
                         // After today, so the start stays as it is. The end, a month earlier, is
                         // moved to the start and not the other way round.
                         c.m_CalendarStart = COleDateTime(2024, 8, 1, 0, 0, 0);
                         c.m_CalendarEnd = COleDateTime(2024, 7, 1, 0, 0, 0);
                         c.m_CalendarInterval1 = 600;
                         c.m_CalendarInterval2 = 600;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_CalendarStart, static_cast<double>(COleDateTime(2024, 8, 1, 0, 0, 0)));
                         EXPECT_EQ(c.m_CalendarEnd, static_cast<double>(COleDateTime(2024, 8, 1, 0, 0, 0)));
                     }},
        ValidateCase{"CalendarIntervalsAreAtLeast3", With(K5, 400000, [](CConfig& c) {
                         c.m_CalendarEnabled = 1;
                         c.m_CalendarStart = COleDateTime(2025, 1, 1, 0, 0, 0);
                         c.m_CalendarEnd = COleDateTime(2025, 5, 1, 0, 0, 0);
                         c.m_MeasurementInterval = 1;
                         c.m_CalendarInterval1 = 0;
                         c.m_CalendarInterval2 = 100;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_MeasurementInterval, 3);
                         EXPECT_EQ(c.m_CalendarInterval1, 3);
                         EXPECT_EQ(c.m_CalendarInterval2, 100);
                         // The average must leave 2 s of the shortest interval: 3 - 2 = 1. It can
                         // be cut only after the intervals have been raised, since 1 - 2 or 0 - 2
                         // would be negative.
                         EXPECT_EQ(c.m_AverageInterval, 1);
                         EXPECT_EQ(c.m_CalendarEnd, static_cast<double>(COleDateTime(2025, 5, 1, 0, 0, 0)));
                     }},
        ValidateCase{"CalendarAverageFitsTheSecondSeason", With(K5, 400000, [](CConfig& c) {
                         c.m_CalendarEnabled = 1;
                         c.m_CalendarInterval1 = 600;
                         // The shorter interval decides: 40 - 2 = 38 s, although the measurement
                         // interval of 600 s would leave room for the 60 s asked for.
                         c.m_CalendarInterval2 = 40;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_AverageInterval, 38); }},
        ValidateCase{"BothAnalogInputsInWaveMode", With(K5, 400000, [](CConfig& c) {
                         c.m_AnalogInput1 = 2;
                         c.m_AnalogInput2 = 2;
                     }),
                     -1, kAnalogWave},
        ValidateCase{"ReadBackClearsTheTimingFlag", With(K5, 400000, [](CConfig& c) {
                         c.m_FromTimingWords = 1;
                         SetBlanking(c, 0.0);
                     }),
                     0, "previous",
                     [](const CConfig& c) { EXPECT_EQ(c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1], 0); }}),
    CaseName);

// ---- Lab velocimeter ----------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    LabVelocimeter, ConfigValidate,
    testing::Values(
        ValidateCase{"RateAbove25IsCut", With(K6, 10000000, [](CConfig& c) { c.m_SamplingRateCode = 40; }), 0, "",
                     [](const CConfig& c) {
                         // Code, rate and average interval are rewritten together. The average
                         // interval is a count here, 50,000 / rate, so 25 Hz gives 2000.
                         EXPECT_EQ(c.m_SamplingRateCode, 25);
                         EXPECT_EQ(c.m_SamplingRate, 25.0);
                         EXPECT_EQ(c.m_AverageInterval, 2000);
                     }},
        ValidateCase{"RateBelow1IsRaised", With(K6, 10000000, [](CConfig& c) { c.m_SamplingRateCode = 0; }), 0, "",
                     [](const CConfig& c) {
                         // The raise has to come before the division, as a code of 0 has no count;
                         // 50,000 / 1 is 50,000.
                         EXPECT_EQ(c.m_SamplingRateCode, 1);
                         EXPECT_EQ(c.m_AverageInterval, 50000);
                     }},
        ValidateCase{"Rate16", With(K6, 10000000, [](CConfig& c) { c.m_SamplingRateCode = 16; }), 0, "",
                     [](const CConfig& c) {
                         // 50,000 / 16 divides evenly. The lab flag is 1 in the valid settings, so
                         // the analog bit stays 0; in the next row the cleared flag turns it to 1.
                         EXPECT_EQ(c.m_AverageInterval, 3125);
                         EXPECT_EQ(c.m_AnalogInputBits[1], 0);
                     }},
        ValidateCase{"ClearedFlagSetsTheAnalogBit", With(K6, 10000000, [](CConfig& c) {
                         c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = 0;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_AnalogInputBits[1], 1); }}),
    CaseName);

// ---- Current meter ------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    CurrentMeter, ConfigValidate,
    testing::Values(
        ValidateCase{"Valid", With(K0, 2000000, kAsIs), 0, ""},
        ValidateCase{"BlankingAtLow", With(K0, 2000000, [](CConfig& c) { c.m_Blanking = 35; }), 0, ""},
        ValidateCase{"BlankingBelowLow", With(K0, 2000000, [](CConfig& c) { c.m_Blanking = 34; }), -1,
                     InvalidBlanking("0.35", "5.0")},
        ValidateCase{"BlankingAtTop", With(K0, 2000000, [](CConfig& c) { c.m_Blanking = 500; }), 0, ""},
        ValidateCase{"BlankingAboveTop", With(K0, 2000000, [](CConfig& c) { c.m_Blanking = 501; }), -1,
                     InvalidBlanking("0.35", "5.0")},
        ValidateCase{"PingsAtLimit", With(K0, 2000000, [](CConfig& c) { c.m_PingsWord = 23; }), 0, ""},
        ValidateCase{"TooManyPings", With(K0, 2000000, [](CConfig& c) { c.m_PingsWord = 24; }), -1,
                     kInvalid + "Too many pings per beam."},
        // 75 cm / (3 x 0.066) = 378.8 cm.
        ValidateCase{"WindowHoldsThePulse", With(K0, 2000000, [](CConfig& c) { c.m_ReceiveRange = 379; }), 0, ""},
        ValidateCase{"PulseTooLong", With(K0, 2000000, [](CConfig& c) { c.m_ReceiveRange = 378; }), -1,
                     kInvalid + "The Transmit pulse is too long."},
        ValidateCase{"NoBeamsStops", With(K0, 2000000, [](CConfig& c) { c.m_Beams = 0; }), -1,
                     kInvalid + "The Transmit pulse is too long."},
        ValidateCase{"ModemLowPowerWarns", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_ModemLowPower = 1;
                     }),
                     1, kModemLowPower},
        // t = max(100, 60 + 60) = 120; the default average is limited to 60 first.
        ValidateCase{"ModemLengthensTheInterval", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_MeasurementInterval = 100;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementInterval, 120); }, {kModemInterval}},
        ValidateCase{"ModemWithDiagnostics", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_SettingsLoaded = 1;
                         c.m_DiagnosticsEnabled = 1;
                         // The samples add to what the modem needs: 60 + 60 + 20 = 140 s instead
                         // of 120 s. The diagnostics interval of 1400 s is ten times that and
                         // stays.
                         c.m_DiagnosticsSamples = 20;
                         c.m_MeasurementInterval = 100;
                         c.m_DiagnosticsInterval = 1400;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_MeasurementInterval, 140);
                         EXPECT_EQ(c.m_DiagnosticsInterval, 1400);
                     },
                     {kModemInterval}},
        ValidateCase{"ModemIntervalLongEnough", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModemEnabled = 1;
                         c.m_MeasurementInterval = 120;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_MeasurementInterval, 120); }},
        ValidateCase{"SerialCtRaisesBothIntervals", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModeFlag9 = 1;
                         // The average rises first, from 10 to 15 s, and the interval then to 15 +
                         // 2 = 17 s. Both raises show the notice, hence two equal entries.
                         c.m_MeasurementInterval = 12;
                         c.m_AverageInterval = 10;
                         // On the read-back side the text also stays in the message; the settings
                         // side empties it, as in the next row.
                         c.m_FromTimingWords = 1;
                     }),
                     0, kSerialCt,
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_AverageInterval, 15);
                         EXPECT_EQ(c.m_MeasurementInterval, 17);
                     },
                     {kSerialCt, kSerialCt}},
        ValidateCase{"SerialCtRaisesTheInterval", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModeFlag9 = 1;
                         // The average of 20 s is already above 15 s, so it is the interval alone
                         // that rises, to 20 + 2 = 22 s, and the notice appears once.
                         c.m_MeasurementInterval = 20;
                         c.m_AverageInterval = 20;
                         c.m_ReceiveRange = 1000;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_AverageInterval, 20);
                         EXPECT_EQ(c.m_MeasurementInterval, 22);
                     },
                     {kSerialCt}},
        ValidateCase{"SerialCtIntervalsLongEnough", With(K0, 2000000, [](CConfig& c) {
                         c.m_ModeFlag9 = 1;
                         c.m_MeasurementInterval = 17;
                         c.m_AverageInterval = 15;
                     }),
                     0, ""},
        ValidateCase{"SerialOutputNeeds58Seconds", With(K0, 2000000, [](CConfig& c) {
                         // The average is raised to 58 s, the interval to 58 + 2 = 60 s, and the
                         // compass rate goes to 1. Unlike the corrections for the modem and serial
                         // CT, this one shows no notice.
                         c.m_SerialOutputFlag = 1;
                         c.m_MeasurementInterval = 40;
                         c.m_AverageInterval = 30;
                         c.m_CompassUpdateRate = 10;
                     }),
                     0, "",
                     [](const CConfig& c) {
                         EXPECT_EQ(c.m_AverageInterval, 58);
                         EXPECT_EQ(c.m_MeasurementInterval, 60);
                         EXPECT_EQ(c.m_CompassUpdateRate, 1);
                     }},
        ValidateCase{"DiagnosticsIntervalIsWholeIntervals", With(K0, 2000000, [](CConfig& c) {
                         c.m_DiagnosticsEnabled = 1;
                         // 43,200 / 700 = 61.7, so the diagnostics interval becomes 62 x 700 =
                         // 43,400 s.
                         c.m_MeasurementInterval = 700;
                     }),
                     0, "", [](const CConfig& c) { EXPECT_EQ(c.m_DiagnosticsInterval, 43400); }},
        // s = 600 - 580 - 5 = 15.
        ValidateCase{"DiagnosticsSamplesFit", With(K0, 2000000, [](CConfig& c) {
                         c.m_SettingsLoaded = 1;
                         c.m_DiagnosticsEnabled = 1;
                         c.m_AverageInterval = 580;
                         c.m_DiagnosticsSamples = 15;
                     }),
                     0, ""},
        ValidateCase{"TooManyDiagnosticsSamples", With(K0, 2000000, [](CConfig& c) {
                         c.m_SettingsLoaded = 1;
                         c.m_DiagnosticsEnabled = 1;
                         c.m_AverageInterval = 580;
                         c.m_DiagnosticsSamples = 16;
                     }),
                     -1,
                     "The maximum number of diagnostic samples\rwith a measurement interval of 600 s\rand an "
                     "averaging interval of 580 s is 15.\r\rPlease reduce the number of samples\ror disable "
                     "diagnostics."},
        ValidateCase{"ReadBackEndsAfterTheIntervals", With(K0, 2000000, [](CConfig& c) {
                         // On this side the check of this kind ends after the intervals. A
                         // blanking of 0 or 1000 pings would stop the settings side.
                         c.m_FromTimingWords = 1;
                         c.m_Blanking = 0;
                         c.m_PingsWord = 1000;
                     }),
                     0, "previous",
                     [](const CConfig& c) { EXPECT_EQ(c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1], 0); }},
        ValidateCase{"UnknownKindIsACurrentMeter", With(9, 2000000, [](CConfig& c) {
                         // Just under 35 cm, so the text with 0.35 - 5.0 shows which limits an
                         // unknown kind gets. The other members are filled here because Valid adds
                         // none for kind 9.
                         c.m_Blanking = 34;
                         c.m_PingsWord = 20;
                         c.m_ReceiveRange = 1000;
                         c.m_Beams = 3;
                         c.m_PulseLength = 75;
                     }),
                     -1, InvalidBlanking("0.35", "5.0")}),
    CaseName);

// ---- Message sources ----------------------------------------------------------------------

bool TranslatedPrefixOnly(unsigned id, std::string& out)
{
    // Knows a single text. Returning false means that the module lacks the part, and the check
    // then leaves that part out instead of falling back on the program's own text.
    if (id == IDS_INVALID_CONFIGURATION) {
        out = "Ungueltig!\r\r";
        return true;
    }
    return false;
}

// The two parts of a composed message come from the model's message module; a part it lacks is
// dropped. Formatted texts always come from the program's own table.
TEST(ConfigValidateMessages, ComposedPartsComeFromTheMessageModule)
{
    CConfig stop = Valid(K0, 2000000);
    // One ping above the limit, which stops with two parts from the module: the prefix, which it
    // translates, and the reason, which it lacks.
    stop.m_PingsWord = 24;
    CConfig warn = Valid(K2, 600000);
    SetBlanking(warn, 0.45);

    stop.m_hMessageModule = TranslatedPrefixOnly;
    warn.m_hMessageModule = TranslatedPrefixOnly;
    EXPECT_EQ(stop.Validate(), -1);
    EXPECT_EQ(stop.m_strConfigMessages, "Ungueltig!\r\r");

    EXPECT_EQ(warn.Validate(), 1);
    // The first part carries a number, so it comes from the program's own table and is not
    // translated. The second part is asked of the module, which lacks it.
    EXPECT_EQ(warn.m_strConfigMessages, "The blanking distance is less than 0.50 m.\r\r");
    // Each model keeps the message of its own latest finding.
    EXPECT_EQ(stop.m_strConfigMessages, "Ungueltig!\r\r");
}

// A new model uses the program's own texts, whatever another model was given.
TEST(ConfigValidateMessages, ConstructorResetsTheMessageModule)
{
    CConfig translated;
    // Set on another model before c is built, so a module shared between the models would show up
    // in c.
    translated.m_hMessageModule = TranslatedPrefixOnly;
    CConfig c;
    EXPECT_EQ(c.m_hMessageModule, nullptr);
}

// Without a sink the shown notices go nowhere, and the check still corrects the settings.
TEST(ConfigValidateMessages, NoSinkDropsNotices)
{
    CConfig c = Valid(K0, 2000000);
    c.m_ModemEnabled = 1;
    c.m_MeasurementInterval = 100;
    EXPECT_EQ(c.Validate(), 0);
    // 60 + 60 = 120 s, the same correction as with a sink; just the notice is lost.
    EXPECT_EQ(c.m_MeasurementInterval, 120);
}

// A zeroed or extreme model never faults, whatever its kind and band.
TEST(ConfigValidateRobustness, ExtremeSettingsNeverFault)
{
    // NaN fails ordinary comparisons, 0 and -1 make divisors zero or negative, and 1e300 can
    // overflow when it is multiplied or turned into an integer.
    const double frequencies[] = {0.0, -1.0, 200000, 1000000, 2000000, 1e300, std::nan("")};
    // -1 and 7 lie on either side of the known kinds, so the handling of unknown kinds is tried
    // too.
    for (int kind = -1; kind <= 7; ++kind) {
        for (double f : frequencies) {
            // Bit 0 turns on high resolution and bit 1 marks the settings as loaded. Variants 0
            // and 1 use zeros, 2 and 3 extremes, so the zeros run as not loaded and the extremes
            // as loaded.
            for (int variant = 0; variant < 4; ++variant) {
                CConfig c;
                c.m_Kind = kind;
                c.m_HeadFrequency = f;
                c.m_HighResolution = variant & 1;
                c.m_FromTimingWords = 0;
                c.m_SettingsLoaded = variant >> 1;
                const bool zero = variant < 2;
                c.m_MeasurementInterval = zero ? 0 : 65535;
                c.m_AverageInterval = zero ? 0 : 65535;
                c.m_Beams = zero ? 0 : 65535;
                c.m_Cells = zero ? 0 : 32767;
                // 1e300 fits no integer type, so turning it into a count without limiting it first
                // would be undefined behaviour.
                c.m_CellSize = zero ? 0.0 : 1e300;
                c.m_Blanking = zero ? 0.0 : -1e300;
                c.m_SamplingRate = zero ? 0.0 : std::nan("");
                c.m_SamplingRateCode = zero ? 0 : 2147483647;
                c.m_DiagnosticsEnabled = 1;
                // Rounding to whole intervals divides by the interval, which is 0 in the first
                // half. In the second half, rounding the largest 32-bit value up would overflow 32
                // bits.
                c.m_DiagnosticsInterval = zero ? 0 : 2147483647;
                c.m_DiagnosticsSamples = zero ? 0 : 65535;
                // This and the switches below are on in both halves, so the optional checks, which
                // divide by intervals and rates, run with the zeros as well as with the extremes.
                c.m_ModemEnabled = 1;
                c.m_WaveEnabled = 1;
                c.m_WaveSamples = zero ? 0 : 2147483647;
                c.m_WaveInterval = zero ? 0 : 2147483647;
                c.m_BurstMode = 1;
                c.m_BurstSamples = zero ? 0 : 65535;
                c.m_CalendarEnabled = 1;
                c.m_T3 = zero ? 0 : 65535;
                c.m_PingsWord = zero ? 0 : 65535;
                c.m_T3Lag2 = zero ? 0 : 65535;
                c.m_Lag2 = 1;
                c.m_SerialOutputFlag = 1;
                c.m_ModeFlag9 = 1;
                const int result = c.Validate();
                // Which result comes out is left open. What counts is that Validate returns at
                // all, with one of its three values.
                EXPECT_TRUE(result == -1 || result == 0 || result == 1);
            }
        }
    }
}

} // namespace
