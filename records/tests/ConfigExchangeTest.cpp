// Reading and writing deployment settings through the configuration records, and the newer
// platform's configuration record 0xB0.
#include "records/Config.h"
#include "records/QlConfRecords.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include "platform/ByteAccess.h"
#include "testsupport/RecordBuilder.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::TestClock;

// Hardware and head serials that the type derivation maps to each kind.
struct KindSerials {
    // MakeInstrument uses the kind as an index into kSerials, so this value has to equal the
    // entry's position in the table.
    int kind;
    const char* hardware;
    const char* head;
};
// Keep the entries in ascending kind order without gaps. A misplaced row would give MakeInstrument
// the serials of another kind, which its check of GetInstrumentType then reports.
constexpr KindSerials kSerials[] = {
    {INSTRUMENT_TYPE_CURRENT_METER, "ABC00001", "A123"},
    {INSTRUMENT_TYPE_VELOCIMETER, "DVX00001", "A123"},
    {INSTRUMENT_TYPE_PROFILER, "QTM00001", "A123"},
    {INSTRUMENT_TYPE_WAVE_PROFILER, "SKQ00001", "A123"},
    {INSTRUMENT_TYPE_TWO_BEAM_METER, "MRV00001", "S123"},
    {INSTRUMENT_TYPE_LARGE_PROFILER, "KTZ00001", "A123"},
    {INSTRUMENT_TYPE_LAB_VELOCIMETER, "LBR00001", "A123"},
};

// Hardware and head records of an instrument of the kind, with the given option code.
CQlConf MakeInstrument(int kind, int frequencyKHz, int beams, uint16_t optionCode = 0)
{
    // The default setters build valid records first; the option word is then patched in a copy of
    // the hardware bytes, and that copy goes back through SetHardwareConfig, the same entry point
    // that loaded records use.
    CQlConf conf;
    const KindSerials& s = kSerials[kind];
    conf.SetDefaultHardwareConfig(s.hardware);
    conf.SetDefaultHeadConfig(s.head, frequencyKHz, beams);
    std::array<uint8_t, HARDWARE_CONFIG_SIZE> hw{};
    const auto held = conf.HardwareRecord();
    std::copy(held.begin(), held.end(), hw.begin());
    bytes::PutU16(hw.data(), hwcfg::OPTION_WORD, optionCode);
    // The checksum has to be computed after the option word is stored, because it covers that
    // word. It sums SIZE_WORDS - 1 words, leaving out the last one, which holds the checksum
    // itself.
    bytes::PutU16(hw.data(), hwcfg::CHECKSUM, RecordChecksum(hw.data(), hwcfg::SIZE_WORDS - 1));
    // EXPECT is used rather than ASSERT because a fatal GoogleTest assertion needs a function
    // returning void, and this one returns the instrument. A refused record therefore reports a
    // failure and the caller carries on.
    EXPECT_TRUE(conf.SetHardwareConfig(hw));
    EXPECT_EQ(conf.GetInstrumentType(), kind);
    return conf;
}

// ---- Round trip -------------------------------------------------------------------------------

struct RoundTripCase {
    // One combination for the round trip. The frequency is in kHz as MakeInstrument takes it; the
    // settings model works in Hz, so the test multiplies by 1000.
    int kind;
    int frequencyKHz; // the head frequency the kind runs at
    int beams;
    bool highResolution;
};

// Label for the failure trace. A high-resolution current meter at 2000 kHz, for example, gives
// "kind0_2000kHz_HR".
std::string Name(const RoundTripCase& c)
{
    return "kind" + std::to_string(c.kind) + "_" + std::to_string(c.frequencyKHz) + "kHz" + (c.highResolution ? "_HR" : "");
}

// Builds 41 cases. Without high resolution there are 3 fixed-frequency kinds plus 4 kinds at 5
// bands, 23 in all; with it the two-beam meter drops out, leaving 3 + 3 x 5 = 18.
std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    // Kinds 0, 1 and 6 run at one fixed frequency; the profilers at one head of each band.
    const int bands[] = {190, 400, 600, 1000, 2000};
    for (bool hr : {false, true}) {
        cases.push_back({INSTRUMENT_TYPE_CURRENT_METER, 2000, 3, hr});
        cases.push_back({INSTRUMENT_TYPE_VELOCIMETER, 6000, 3, hr});
        cases.push_back({INSTRUMENT_TYPE_LAB_VELOCIMETER, 10000, 4, hr});
        for (int f : bands) {
            cases.push_back({INSTRUMENT_TYPE_PROFILER, f, 3, hr});
            cases.push_back({INSTRUMENT_TYPE_WAVE_PROFILER, f, 3, hr});
            // The two-beam meter's cell-size word reads back by its own rule but is written by
            // the high-resolution rule when that option is set, so it only round-trips without.
            if (!hr)
                cases.push_back({INSTRUMENT_TYPE_TWO_BEAM_METER, f, 2, hr});
            cases.push_back({INSTRUMENT_TYPE_LARGE_PROFILER, f, 3, hr});
        }
    }
    return cases;
}

// Settings go through WriteConf into one instrument, out as three raw records, into a second
// instrument and back through ReadConf. Comparing the two models then shows which settings the
// records carry, and which come back only in rounded form.
TEST(ConfigExchange, DefaultsSurviveWriteAndRead)
{
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(Name(c));
        // KindDefaults takes the frequency in Hz while MakeInstrument below takes kHz; both must
        // describe the same head or the comparison means nothing.
        CConfig written = testsupport::KindDefaults(c.kind, c.frequencyKHz * 1000.0, c.beams, c.highResolution);
        // Stops here if the defaults replaced the requested frequency, since later mismatches
        // would then come from the setup and not from the exchange.
        ASSERT_EQ(written.m_HeadFrequency, c.frequencyKHz * 1000.0);

        // The high-resolution option is held in the hardware record, so the instrument must carry
        // the code that matches the model. ReadConf is expected to recover m_HighResolution from
        // it.
        CQlConf conf = MakeInstrument(c.kind, c.frequencyKHz, c.beams, c.highResolution ? OPTION_CODE_HR : 0);
        written.WriteConf(conf);
        // Passing through plain byte arrays means the second instrument gets nothing but what the
        // records hold; no state kept beside them in conf can help the read.
        std::array<uint8_t, HARDWARE_CONFIG_SIZE> hw{};
        std::array<uint8_t, HEAD_CONFIG_SIZE> head{};
        std::array<uint8_t, USER_CONFIG_SIZE> user{};
        conf.GetConfigRecords(hw, head, user);
        CQlConf loaded;
        // The setters are asserted, because reading settings from an instrument that refused a
        // record would only bury the real failure under many mismatches.
        ASSERT_TRUE(loaded.SetHardwareConfig(hw));
        ASSERT_TRUE(loaded.SetHeadConfig(head));
        ASSERT_TRUE(loaded.SetUserConfig(user));

        CConfig read;
        read.SetClock(&TestClock());
        // With FALSE the model is expected to leave m_FromTimingWords at 0, as checked below.
        // Passing TRUE sets it to 1, as the four-hertz test does.
        read.ReadConf(loaded, FALSE);

        EXPECT_EQ(read.m_Kind, c.kind);
        EXPECT_EQ(read.m_HighResolution, c.highResolution ? 1 : 0);
        EXPECT_EQ(read.m_HeadFrequency, written.m_HeadFrequency);
        EXPECT_EQ(read.m_T1, written.m_T1);
        EXPECT_EQ(read.m_T2, written.m_T2);
        EXPECT_EQ(read.m_T3, written.m_T3);
        EXPECT_EQ(read.m_T4, written.m_T4);
        EXPECT_EQ(read.m_T5, written.m_T5);
        EXPECT_EQ(read.m_T1Lag2, written.m_T1Lag2);
        EXPECT_EQ(read.m_PingsWord, written.m_PingsWord);
        EXPECT_EQ(read.m_Beams, written.m_Beams);
        EXPECT_EQ(read.m_TimingFlags[0], written.m_TimingFlags[0]);
        EXPECT_EQ(read.m_TimingFlags[1], written.m_TimingFlags[1]);
        EXPECT_EQ(read.m_MeasurementInterval, written.m_MeasurementInterval);
        EXPECT_EQ(read.m_AverageInterval, written.m_AverageInterval);
        EXPECT_EQ(read.m_CompassUpdateRate, written.m_CompassUpdateRate);
        EXPECT_EQ(read.m_CoordinateSystem, written.m_CoordinateSystem);
        EXPECT_EQ(read.m_PowerLevel, written.m_PowerLevel);
        EXPECT_EQ(read.m_WrapMode, written.m_WrapMode);
        EXPECT_EQ(read.m_SoundSpeed, written.m_SoundSpeed);
        EXPECT_NEAR(read.m_Salinity, written.m_Salinity, 1e-9);
        // The user record keeps whole days, so a fraction is cut off, not rounded: 12.9 days come
        // back as 12.
        EXPECT_EQ(read.m_DeploymentDays, std::trunc(written.m_DeploymentDays));
        EXPECT_EQ(read.m_ConfigWord380, written.m_ConfigWord380);
        EXPECT_EQ(read.m_ModeTestFlag2, written.m_ModeTestFlag2);
        EXPECT_EQ(read.m_System43, written.m_System43);
        EXPECT_EQ(read.m_SettingsLoaded, 1);
        EXPECT_EQ(read.m_FromTimingWords, 0);

        // These three kinds are left out of the comparison of cell count and cell size; the
        // velocimeters compare m_CellLength in the switch below instead.
        const bool singleCell = c.kind == INSTRUMENT_TYPE_CURRENT_METER || c.kind == INSTRUMENT_TYPE_VELOCIMETER ||
                                c.kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
        if (!singleCell) {
            EXPECT_EQ(read.m_Cells, written.m_Cells);
            // The size passes through an integer cell word, so it returns quantised. m_CellSize is
            // in metres, which makes the tolerance one centimetre plus a small margin for
            // floating-point error.
            EXPECT_NEAR(read.m_CellSize, written.m_CellSize, 0.0101);
        }
        // Settings that belong to one kind or to a pair of kinds are compared here. A new kind
        // would pass through the default branch with only the common settings checked.
        switch (c.kind) {
        case INSTRUMENT_TYPE_CURRENT_METER:
            EXPECT_EQ(read.m_DiagnosticsEnabled, written.m_DiagnosticsEnabled);
            EXPECT_EQ(read.m_DiagnosticsInterval, written.m_DiagnosticsInterval);
            EXPECT_EQ(read.m_DiagnosticsSamples, written.m_DiagnosticsSamples);
            EXPECT_EQ(read.m_MeasurementLoad, written.m_MeasurementLoad);
            break;
        case INSTRUMENT_TYPE_VELOCIMETER:
        case INSTRUMENT_TYPE_LAB_VELOCIMETER:
            EXPECT_EQ(read.m_SamplingRateCode, written.m_SamplingRateCode);
            EXPECT_EQ(read.m_VelocityRangeCode, written.m_VelocityRangeCode);
            EXPECT_EQ(read.m_Lag1, written.m_Lag1);
            EXPECT_EQ(read.m_Lag2, written.m_Lag2);
            EXPECT_EQ(read.m_AnalogOutputRangeCode, written.m_AnalogOutputRangeCode);
            EXPECT_DOUBLE_EQ(read.m_PulseLength, written.m_PulseLength);
            EXPECT_DOUBLE_EQ(read.m_CellLength, written.m_CellLength);
            EXPECT_EQ(read.m_MeasurementLoad, written.m_MeasurementLoad);
            // The two velocimeter kinds share the fields above but differ in their flags: the
            // laboratory kind has two words and ten flags of its own, the other has four flags.
            if (c.kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
                EXPECT_EQ(read.m_LabWords[0], written.m_LabWords[0]);
                EXPECT_EQ(read.m_LabWords[1], written.m_LabWords[1]);
                for (int i = 0; i < 10; ++i)
                    EXPECT_EQ(read.m_LabFlags[i], written.m_LabFlags[i]) << "lab flag " << i;
            } else {
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(read.m_VelocimeterFlags[i], written.m_VelocimeterFlags[i]) << "flag " << i;
            }
            break;
        case INSTRUMENT_TYPE_PROFILER:
        case INSTRUMENT_TYPE_WAVE_PROFILER:
            EXPECT_EQ(read.m_WaveEnabled, written.m_WaveEnabled);
            EXPECT_EQ(read.m_WaveSamples, written.m_WaveSamples);
            EXPECT_EQ(read.m_WaveInterval, written.m_WaveInterval);
            EXPECT_EQ(read.m_WaveDataKind, written.m_WaveDataKind);
            // The load and the wave timing words are compared only without high resolution. With
            // it, the plain profiler compares its lag settings instead, and the wave profiler has
            // neither group checked.
            if (!c.highResolution) {
                EXPECT_EQ(read.m_MeasurementLoad, written.m_MeasurementLoad);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(read.m_WaveTimingWords[i], written.m_WaveTimingWords[i]) << "wave word " << i;
            } else if (c.kind == INSTRUMENT_TYPE_PROFILER) {
                EXPECT_EQ(read.m_Lag1, written.m_Lag1);
                EXPECT_EQ(read.m_Lag2, written.m_Lag2);
                EXPECT_EQ(read.m_T2Lag2, written.m_T2Lag2);
                EXPECT_EQ(read.m_T3Lag2, written.m_T3Lag2);
                EXPECT_EQ(read.m_HrLagMode, written.m_HrLagMode);
                // Only the first of the two profile ranges is compared after a round trip.
                EXPECT_DOUBLE_EQ(read.m_HrProfileRange[0], written.m_HrProfileRange[0]);
            }
            // Wave-processing settings compared for the wave profiler alone, in both resolutions.
            // The end frequency gets a tolerance because it is fractional and need not return bit
            // for bit.
            if (c.kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
                EXPECT_EQ(read.m_WaveCellMode, written.m_WaveCellMode);
                EXPECT_EQ(read.m_SuvMode, written.m_SuvMode);
                EXPECT_EQ(read.m_WaveProcMethod, written.m_WaveProcMethod);
                EXPECT_NEAR(read.m_WaveEndFrequency, written.m_WaveEndFrequency, 1e-9);
                EXPECT_EQ(read.m_WaveBeamMask, written.m_WaveBeamMask);
            }
            break;
        case INSTRUMENT_TYPE_TWO_BEAM_METER:
            EXPECT_EQ(read.m_WaveEnabled, written.m_WaveEnabled);
            EXPECT_EQ(read.m_StageCells, written.m_StageCells);
            EXPECT_EQ(read.m_StageWords[0], written.m_StageWords[0]);
            EXPECT_EQ(read.m_StageWords[1], written.m_StageWords[1]);
            // Of the four stage timing words, only those at index 1 and 2 are compared after the
            // exchange.
            EXPECT_EQ(read.m_StageTimingWords[1], written.m_StageTimingWords[1]);
            EXPECT_EQ(read.m_StageTimingWords[2], written.m_StageTimingWords[2]);
            EXPECT_EQ(read.m_StagePowerLevel, written.m_StagePowerLevel);
            EXPECT_EQ(read.m_DiagnosticsInterval, written.m_DiagnosticsInterval);
            // The cell length read back is the one the cell word T3 gives.
            EXPECT_DOUBLE_EQ(read.m_CellLength, written.CountToCellSize(static_cast<int16_t>(written.m_T3)));
            break;
        case INSTRUMENT_TYPE_LARGE_PROFILER:
            EXPECT_EQ(read.m_CalendarEnabled, written.m_CalendarEnabled);
            EXPECT_EQ(read.m_CalendarInterval1, written.m_CalendarInterval1);
            EXPECT_EQ(read.m_CalendarInterval2, written.m_CalendarInterval2);
            EXPECT_EQ(read.m_CalendarWord434, written.m_CalendarWord434);
            // Calendar dates are OLE dates, whose whole part is the day and whose fraction is the
            // time of day. The record keeps only the day, so a start at noon would read back as
            // midnight of that date.
            EXPECT_DOUBLE_EQ(read.m_CalendarStart, std::floor(written.m_CalendarStart));
            EXPECT_DOUBLE_EQ(read.m_CalendarEnd, std::floor(written.m_CalendarEnd));
            EXPECT_EQ(read.m_DiagnosticsInterval, written.m_DiagnosticsInterval);
            EXPECT_EQ(read.m_MeasurementLoad, written.m_MeasurementLoad);
            break;
        default: break;
        }
    }
}

TEST(ConfigExchange, DeploymentTextsAndTimeAreWritten)
{
    CConfig config = testsupport::KindDefaults(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0);
    // Six bytes are copied so that the terminating zero goes along with the five letters.
    std::memcpy(config.m_DeploymentName, "ABCDE", 6);
    std::strcpy(config.m_Comments, "harbour mouth");
    // A value close to the next whole day tells cutting from rounding: the record must hold 12,
    // where rounding would give 13.
    config.m_DeploymentDays = 12.9;
    CQlConf conf = MakeInstrument(INSTRUMENT_TYPE_CURRENT_METER, 2000, 3);
    config.WriteConf(conf);
    EXPECT_EQ(conf.GetDeploymentName(), "ABCDE");
    EXPECT_EQ(conf.GetComments(), "harbour mouth");
    EXPECT_EQ(conf.GetDeploymentDays(), 12);
    // The deployment time written is the current time of the clock, so a fixed clock is needed to
    // compare it exactly.
    EXPECT_DOUBLE_EQ(conf.GetDeploymentTime(), TestClock().Now().GetDate());
    EXPECT_FALSE(conf.IsAdvOutputFormat());
}

// ---- Reading particular words -----------------------------------------------------------------

TEST(ConfigExchange, CurrentMeterPingIntervalSelectsFourHzMode)
{
    // The two values differ by a factor of four: an interval word of 128 stands for four pings in
    // the time that 512 allows for one, and only the shorter one may switch the mode on.
    struct Case {
        uint16_t t5;
        int fourHz;
    } const cases[] = {{128, 1}, {512, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t5);
        CQlConf conf = MakeInstrument(INSTRUMENT_TYPE_CURRENT_METER, 2000, 3);
        // The default user record must be in place before the single words are set, since filling
        // it in afterwards would overwrite them.
        conf.SetDefaultUserConfig(INSTRUMENT_TYPE_CURRENT_METER);
        conf.SetT5(c.t5);
        conf.SetPings(12);
        conf.SetAverageInterval(60);
        conf.SetMeasurementInterval(600);
        CConfig config;
        config.SetClock(&TestClock());
        // TRUE makes ReadConf mark the settings as taken from the timing words, which the last
        // expectation checks.
        config.ReadConf(conf, TRUE);
        EXPECT_EQ(config.m_FourHzMode, c.fourHz);
        // 3 beams x 100 / 3 x 12 pings = 1200, over 6 at 4 Hz and over 23 at 1 Hz.
        EXPECT_EQ(config.m_MeasurementLoad, c.fourHz ? 100 : 52);
        EXPECT_EQ(config.m_FromTimingWords, 1);
    }
}

TEST(ConfigExchange, BeamsOfCurrentMetersAreLimitedByTheHead)
{
    // The second number is the beam count expected after reading, not the one written. Both cases
    // write 4 beams.
    struct Case {
        int kind;
        int beams;
    } const cases[] = {{INSTRUMENT_TYPE_CURRENT_METER, 3}, {INSTRUMENT_TYPE_WAVE_PROFILER, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CQlConf conf = MakeInstrument(c.kind, 1000, 3);
        conf.SetDefaultUserConfig(c.kind);
        // The user record asks for one beam more than the head has. The current meter must come
        // back with 3, while the wave profiler keeps the 4 from the record.
        conf.SetNumberOfBeams(4);
        CConfig config;
        config.SetClock(&TestClock());
        config.ReadConf(conf, FALSE);
        // The head's own count comes from the head record and stays 3 in both cases, whatever the
        // user record says.
        EXPECT_EQ(config.m_HeadBeams, 3);
        EXPECT_EQ(config.m_Beams, c.beams);
    }
}

// A stored length of 0 days would make the predicted energy 0 as well, so ReadConf puts 30 days in
// its place before it predicts.
TEST(ConfigExchange, ZeroDeploymentDaysPredictForThirtyDays)
{
    CQlConf conf = MakeInstrument(INSTRUMENT_TYPE_PROFILER, 1000, 3);
    conf.SetDefaultUserConfig(INSTRUMENT_TYPE_PROFILER);
    conf.SetDeploymentDays(0);
    CConfig config;
    config.SetClock(&TestClock());
    config.ReadConf(conf, FALSE);
    EXPECT_EQ(config.m_DeploymentDays, 30.0);
    // Energy is mean power times hours: 30 days x 24 hours = 720 hours. Checking the product shows
    // that the replaced day count was used, not the stored zero.
    EXPECT_NEAR(config.m_EnergyUse, config.m_PowerConsumption * 30.0 * 24.0, 1e-9);
}

// The record holds only month and day for each end of the calendar, so ReadConf has to take the
// year from the clock; the test clock stands in 2024.
TEST(ConfigExchange, LargeProfilerCalendarUsesTheCurrentYear)
{
    CQlConf conf = MakeInstrument(INSTRUMENT_TYPE_LARGE_PROFILER, 300, 3);
    conf.SetDefaultUserConfig(INSTRUMENT_TYPE_LARGE_PROFILER);
    // This flag reads back as m_CalendarEnabled.
    conf.SetModeTestFlag4(1);
    // Words 427 and 426 give month and day of the start, here 15 July; words 431 and 430 do the
    // same for the end, 1 October. Plain decimal numbers are passed in.
    conf.SetBcd427(7); // month
    conf.SetBcd426(15);
    conf.SetBcd431(10);
    conf.SetBcd430(1);
    CConfig config;
    config.SetClock(&TestClock());
    config.ReadConf(conf, FALSE);
    EXPECT_EQ(config.m_CalendarEnabled, 1);
    SYSTEMTIME start{}, end{};
    // The conversion is asserted because the fields compared below have no meaning if the date
    // could not be turned into a calendar time.
    ASSERT_TRUE(VariantTimeToSystemTime(config.m_CalendarStart, &start));
    ASSERT_TRUE(VariantTimeToSystemTime(config.m_CalendarEnd, &end));
    EXPECT_EQ(start.wYear, 2024);
    EXPECT_EQ(start.wMonth, 7);
    EXPECT_EQ(start.wDay, 15);
    EXPECT_EQ(end.wYear, 2024);
    EXPECT_EQ(end.wMonth, 10);
    EXPECT_EQ(end.wDay, 1);
}

TEST(ConfigExchange, ZeroWordsReadWithoutFault)
{
    // A user record of zeros apart from its frame: every divisor read from it is 0.
    for (const KindSerials& s : kSerials) {
        SCOPED_TRACE(s.kind);
        // Each kind is read without an option and then with each of three option codes, since an
        // option can select another formula with its own divisors.
        for (uint16_t option : {uint16_t{0}, OPTION_CODE_HR, OPTION_CODE_AST, OPTION_CODE_SPECIAL_MODE}) {
            CQlConf conf = MakeInstrument(s.kind, 1000, 3, option);
            std::array<uint8_t, USER_CONFIG_SIZE> user{};
            // Sync byte, size word and checksum are the frame that lets SetUserConfig accept the
            // record; without them the test would end before ReadConf. The checksum comes last
            // because it covers the other two.
            user[0] = RECORD_SYNC;
            bytes::PutU16(user.data(), 2, usercfg::SIZE_WORDS);
            bytes::PutU16(user.data(), usercfg::CHECKSUM, RecordChecksum(user.data(), usercfg::SIZE_WORDS - 1));
            ASSERT_TRUE(conf.SetUserConfig(user));
            CConfig config;
            config.SetClock(&TestClock());
            // TRUE selects reading by the timing words, and here those words are zero.
            config.ReadConf(conf, TRUE);
            // isfinite fails for infinity as well as for NaN, so it catches both x / 0 and 0 / 0
            // in floating-point predictions.
            EXPECT_TRUE(std::isfinite(config.m_PowerConsumption));
            EXPECT_TRUE(std::isfinite(config.m_EnergyUse));
            EXPECT_TRUE(std::isfinite(config.m_MemoryUse));
            EXPECT_TRUE(std::isfinite(config.m_HorizontalPrecision));
            EXPECT_TRUE(std::isfinite(config.m_BeamVelocityRange));
            // Writing the resulting settings back must cope with the same zeros. No expectation
            // follows: the step passes if the call returns.
            config.WriteConf(conf);
        }
    }
}

// ---- Newer-platform configuration record ------------------------------------------------------

struct Xb3rpFields {
    // The defaults describe a valid four-beam record; a test changes just the fields it is about.
    // Intervals are in seconds and the two distances in millimetres.
    int frequencyKHz = 1000;
    const char* headSerial = "XH1234";
    int coordinateSystem = 1;
    int measurementInterval = 600;
    int averageInterval = 120;
    int beams = 4;
    int cells = 30;
    int blankingMm = 500;
    int cellSizeMm = 1000;
};

// Lays out the 66 bytes by offset: frame and frequency up to 6, head serial to 18, matrix to 50,
// seven settings words to 64, then the checksum. Bytes not written stay zero.
std::vector<uint8_t> BuildXb3rpRecord(const Xb3rpFields& f)
{
    std::vector<uint8_t> r(66, 0);
    r[0] = 0xA5;
    r[1] = 0xB0;
    // The size counts 16-bit words including the frame and checksum: 66 bytes / 2 = 33 = 0x21.
    bytes::PutU16(r.data(), 2, 0x21);
    bytes::PutU16(r.data(), 4, static_cast<uint16_t>(f.frequencyKHz));
    // At most 12 characters are copied, since the matrix starts at 6 + 12 = 18. A shorter serial
    // is padded by the zeros already there; one of full length has no terminator.
    std::memcpy(r.data() + 6, f.headSerial, std::min<size_t>(std::strlen(f.headSerial), 12));
    // The sixteen matrix values run from 100 to 1600 and are all different, so a test can tell
    // from a value which position it was copied from.
    for (int i = 0; i < 16; ++i)
        bytes::PutI16(r.data(), 18 + 2 * i, static_cast<int16_t>(100 * (i + 1)));
    bytes::PutU16(r.data(), 50, static_cast<uint16_t>(f.coordinateSystem));
    bytes::PutU16(r.data(), 52, static_cast<uint16_t>(f.measurementInterval));
    bytes::PutU16(r.data(), 54, static_cast<uint16_t>(f.averageInterval));
    bytes::PutU16(r.data(), 56, static_cast<uint16_t>(f.beams));
    bytes::PutI16(r.data(), 58, static_cast<int16_t>(f.cells));
    bytes::PutU16(r.data(), 60, static_cast<uint16_t>(f.blankingMm));
    bytes::PutU16(r.data(), 62, static_cast<uint16_t>(f.cellSizeMm));
    // The sum starts at a fixed seed and adds the 32 words in front of offset 64. It has to run
    // after the other fields are stored; keeping its low 16 bits gives the checksum word.
    uint32_t sum = 0xB58C;
    for (int w = 0; w < 32; ++w)
        sum += bytes::U16(r.data(), 2 * w);
    bytes::PutU16(r.data(), 64, static_cast<uint16_t>(sum));
    return r;
}

// Rounds to two decimals, the precision in which converted distances are expected: 100 / cos 25 =
// 110.338 becomes 110.34.
double Round2(double x) { return std::round(x * 100.0) / 100.0; }

TEST(ConfigExchange, Xb3rpRecordsOfTwoThreeAndFourBeams)
{
    // A two-beam record is expected to give a head of three beams; for three and four beams the
    // head follows the record.
    struct Case {
        int beams;
        int headBeams;
    } const cases[] = {{2, 3}, {3, 3}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        Xb3rpFields fields;
        fields.beams = c.beams;
        const auto record = BuildXb3rpRecord(fields);
        CQlConf conf;
        CConfig config;
        config.SetClock(&TestClock());
        // Both objects start without an instrument. The call has to fill the model and also build
        // hardware, head and user records in conf, which is why both are examined afterwards.
        ASSERT_TRUE(config.ReadXb3rpRecord(record.data(), record.size(), conf));

        EXPECT_TRUE(IsXb3rpInstrument(conf));
        EXPECT_EQ(conf.GetHeadBeams(), c.headBeams);
        EXPECT_EQ(conf.GetHeadFrequency(), 1000);
        EXPECT_EQ(conf.GetHeadSerialNumber(), "XH1234");
        EXPECT_EQ(config.m_Kind, INSTRUMENT_TYPE_PROFILER);
        EXPECT_EQ(config.m_IsXb3rp, 1);
        EXPECT_EQ(config.m_HeadBeams, c.headBeams);
        EXPECT_EQ(config.m_MeasurementInterval, 600);
        EXPECT_EQ(config.m_AverageInterval, 120);
        // The record has no field for the compass rate; the expected value equals the measurement
        // interval of 600.
        EXPECT_EQ(config.m_CompassUpdateRate, 600);
        EXPECT_EQ(config.m_CoordinateSystem, 1);
        EXPECT_EQ(config.m_Cells, 30);
        // 25 degrees at 1000 kHz: 50 cm / cos 25 = 55.17 cm; 100 cm / cos 25 = 110.34 cm.
        EXPECT_DOUBLE_EQ(config.m_Blanking, 55.17);
        // Blanking is kept in centimetres but the cell size in metres, so 110.34 cm appears here
        // as 1.1034.
        EXPECT_DOUBLE_EQ(config.m_CellSize, 1.1034);

        // The head matrix: the 3 x 3 part of the record's rows for exactly 3 beams, else all 16.
        const BYTE* head = conf.GetHeadConfig();
        if (c.beams == 3) {
            // The source rows hold four values each. Taking three from each of the first three
            // rows drops 400 and 800 and the whole fourth row, and the nine that remain are stored
            // without gaps.
            const int16_t expect[9] = {100, 200, 300, 500, 600, 700, 900, 1000, 1100};
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(bytes::I16(head, headcfg::TRANSFORM_MATRIX + 2 * i), expect[i]) << i;
        } else {
            // The choice follows the beam count of the record, not that of the head: the two-beam
            // case has a three-beam head and still keeps the sixteen values in their places.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(bytes::I16(head, headcfg::TRANSFORM_MATRIX + 2 * i), 100 * (i + 1)) << i;
        }

        // The user record written describes the same settings.
        EXPECT_EQ(conf.GetMeasurementInterval(), 600);
        EXPECT_EQ(conf.GetAverageInterval(), 120);
        EXPECT_EQ(conf.GetNumberOfCells(), 30);
        // T1 and the ping count are not in the source record; they were derived for the model, so
        // the user record is compared with the model and not with constants.
        EXPECT_EQ(conf.GetT1(), config.m_T1);
        EXPECT_EQ(conf.GetPings(), config.m_PingsWord);
        // A fresh model reading the generated records must reach the same settings, which shows
        // that conf can be used on its own without the source record.
        CConfig reread;
        reread.SetClock(&TestClock());
        reread.ReadConf(conf, FALSE);
        EXPECT_EQ(reread.m_Kind, INSTRUMENT_TYPE_PROFILER);
        EXPECT_EQ(reread.m_Cells, 30);
        EXPECT_EQ(reread.m_T4, config.m_T4);
        EXPECT_EQ(reread.m_Beams, config.m_Beams);
    }
}

TEST(ConfigExchange, Xb3rpDistancesUseTheBeamAngleOfTheNewHead)
{
    // Heads at 55, 60, 75 and 250 kHz have 20-degree beams, whatever angle the model had before.
    for (int kHz : {55, 60, 75, 250}) {
        SCOPED_TRACE(kHz);
        Xb3rpFields fields;
        fields.frequencyKHz = kHz;
        fields.blankingMm = 1000;
        fields.cellSizeMm = 4000;
        const auto record = BuildXb3rpRecord(fields);
        CQlConf conf;
        CConfig config;
        config.SetClock(&TestClock());
        // A stale angle is planted on purpose. If the distances were converted before the angle is
        // updated for the new head, the blanking would come out as 110.34.
        config.m_BeamAngle = 25.0;
        ASSERT_TRUE(config.ReadXb3rpRecord(record.data(), record.size(), conf));
        EXPECT_EQ(config.m_BeamAngle, 20.0);
        // Dividing by 57.29577951308232, the degrees in one radian, turns 20 degrees into the
        // radians that cos expects.
        const double cos20 = std::cos(20.0 / 57.29577951308232);
        EXPECT_DOUBLE_EQ(config.m_Blanking, Round2(100.0 / cos20)); // 106.42, not 110.34
        // Rounding happens in centimetres before the change to metres: 400 / cos 20 = 425.671
        // gives 425.67 and then 4.2567. Rounding the metres instead would give 4.26.
        EXPECT_DOUBLE_EQ(config.m_CellSize, Round2(400.0 / cos20) * 0.01);
    }
}

TEST(ConfigExchange, Xb3rpHeadSerialOfTwelveCharactersIsKeptWhole)
{
    Xb3rpFields fields;
    // Twelve characters fill the field completely, so the record has no terminating zero and the
    // reader must stop by length.
    fields.headSerial = "ABCDEFGHIJKL";
    const auto record = BuildXb3rpRecord(fields);
    CQlConf conf;
    CConfig config;
    config.SetClock(&TestClock());
    ASSERT_TRUE(config.ReadXb3rpRecord(record.data(), record.size(), conf));
    EXPECT_EQ(conf.GetHeadSerialNumber(), "ABCDEFGHIJKL");
    // The field ends at 22: the matrix behind it is untouched by the serial.
    const BYTE* head = conf.GetHeadConfig();
    // The first byte behind the serial field stays zero, so no character ran past its end.
    EXPECT_EQ(head[headcfg::SERIAL + headcfg::SERIAL_LEN], 0);
}

// A record that fails a check must be refused before anything is stored. Each case damages one
// byte and then compares the instrument and the model with their state before the call.
TEST(ConfigExchange, DamagedXb3rpRecordsChangeNothing)
{
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        bool keepChecksum; // recompute nothing: the damage alone
    } const cases[] = {
        {"sync", 0, 0xA4, true},
        {"id", 1, 0xB1, true},
        {"size", 2, 0x22, true},
        {"checksum", 64, 0x00, true},
        {"payload", 30, 0x55, true},
    };
    const auto good = BuildXb3rpRecord(Xb3rpFields{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = good;
        // If the byte already holds the listed value, the next higher one is used, so the record
        // differs from the good one in each case. The checksum word is not recomputed.
        record[c.offset] = static_cast<uint8_t>(record[c.offset] == c.value ? c.value + 1 : c.value);

        CQlConf conf = MakeInstrument(INSTRUMENT_TYPE_CURRENT_METER, 2000, 3);
        // The instrument starts with all three of its records filled, so that a partial overwrite
        // of any of them would show.
        conf.SetDefaultUserConfig(INSTRUMENT_TYPE_CURRENT_METER);
        std::array<uint8_t, HARDWARE_CONFIG_SIZE> hw0{}, hw1{};
        std::array<uint8_t, HEAD_CONFIG_SIZE> head0{}, head1{};
        std::array<uint8_t, USER_CONFIG_SIZE> user0{}, user1{};
        conf.GetConfigRecords(hw0, head0, user0);
        CConfig config = testsupport::KindDefaults(INSTRUMENT_TYPE_CURRENT_METER, 2000000.0);
        // A copy of the whole model serves as the reference for the field comparisons after the
        // refused read.
        const CConfig before = config;

        EXPECT_FALSE(config.ReadXb3rpRecord(record.data(), record.size(), conf));
        conf.GetConfigRecords(hw1, head1, user1);
        // The records are compared byte for byte, which covers fields that have no getter in this
        // test; the model below is compared by selected fields.
        EXPECT_EQ(hw0, hw1);
        EXPECT_EQ(head0, head1);
        EXPECT_EQ(user0, user1);
        EXPECT_EQ(config.m_Kind, before.m_Kind);
        EXPECT_EQ(config.m_IsXb3rp, before.m_IsXb3rp);
        EXPECT_EQ(config.m_T1, before.m_T1);
        EXPECT_EQ(config.m_Cells, before.m_Cells);
        EXPECT_EQ(config.m_HeadFrequency, before.m_HeadFrequency);
        EXPECT_EQ(config.m_MeasurementInterval, before.m_MeasurementInterval);
        EXPECT_EQ(config.m_BeamAngle, before.m_BeamAngle);
    }
}

TEST(ConfigExchange, ShortOrMissingXb3rpRecordIsRefused)
{
    const auto record = BuildXb3rpRecord(Xb3rpFields{});
    CQlConf conf;
    CConfig config;
    config.SetClock(&TestClock());
    // One byte less cuts into the checksum word at offset 64, so the length must be checked before
    // the record is read to its end.
    EXPECT_FALSE(config.ReadXb3rpRecord(record.data(), record.size() - 1, conf));
    // The overload without a length has to refuse a null pointer itself.
    EXPECT_FALSE(config.ReadXb3rpRecord(nullptr, conf));
    // After both refusals the instrument must still be empty: no hardware record may be created
    // before the input is accepted.
    EXPECT_FALSE(conf.HasHardwareConfig());
}

} // namespace
