// Feeds random user configuration records through CQlConf into the deployment-settings model:
// every unit conversion with the record's words, then the check of the settings with a silent
// notice sink and a fixed clock, for every instrument kind and frequency band. Nothing may
// fault, and the results must keep the ranges the conversions promise.
//
// Input: the first 512 bytes are the user record (its frame and checksum are made valid so that
// CQlConf takes it); the next bytes choose the kind, the head frequency and the options.

#include "records/Config.h"
#include "records/QlConfRecords.h"
#include "core/Notices.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Aborts the process on a broken condition, which the fuzzer reports as a crash. Unlike assert,
// the test stays in builds that define NDEBUG.
void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// Head frequencies on both sides of every band limit, and a few odd ones.
constexpr double kFrequencies[] = {0.0,     190000.0,  200000.0,  210000.0, 400000.0,  410000.0,
                                   600000.0, 610000.0, 1000000.0, 1010000.0, 2000000.0, 6000000.0,
                                   1e7,     -1.0,     1.0,       65535000.0};

// The settings the model takes from the record's words.
void FillFromRecord(CConfig& c, const CQlConf& conf)
{
    // The timing words are stored before anything else because the physical values further down
    // are worked out from these members, not from conf again.
    c.m_T1 = conf.GetT1();
    c.m_T2 = conf.GetT2();
    c.m_T3 = conf.GetT3();
    c.m_T4 = conf.GetT4();
    c.m_T5 = conf.GetT5();
    c.m_T1Lag2 = conf.GetT1Lag2();
    c.m_T2Lag2 = conf.GetT2Lag2();
    c.m_T3Lag2 = conf.GetT3Lag2();
    c.m_PingsWord = conf.GetPings();
    c.m_AverageInterval = conf.GetAverageInterval();
    c.m_Beams = conf.GetNumberOfBeams();
    // The cast reads the count as a signed 16-bit number, so 65535 becomes -1 and the model also
    // meets negative cell counts.
    c.m_Cells = static_cast<int16_t>(conf.GetNumberOfCells());
    c.m_CellSize = c.CountsToDistance(conf.GetCellSize());
    c.m_MeasurementInterval = conf.GetMeasurementInterval();
    c.m_CompassUpdateRate = conf.GetCompassUpdateRate();
    c.m_CoordinateSystem = conf.GetCoordinateSystem();
    c.m_DiagnosticsInterval = static_cast<int32_t>(conf.GetDiagnosticsInterval());
    c.m_DiagnosticsSamples = conf.GetDiagnosticsSamples();
    c.m_DiagnosticsEnabled = static_cast<int16_t>(conf.IsDiagnosticsEnabled());
    c.m_Lag1 = conf.GetLag1();
    c.m_Lag2 = conf.GetLag2();
    c.m_BurstSamples = conf.GetBurstSamples();
    // Burst mode has no word of its own here: a sample count other than zero turns it on.
    c.m_BurstMode = c.m_BurstSamples != 0;
    c.m_WaveSamples = conf.GetWaveSamples();
    c.m_WaveDataKind = conf.GetWaveDataKind();
    c.m_WaveCellSize = c.CountsToDistance(conf.GetWaveCellSize());
    c.m_WaveCellPosition = conf.GetWaveCellPosition();
    c.m_SuvMode = conf.IsWaveSuvEnabled();
    c.m_ModemEnabled = conf.IsModemEnabled();
    c.m_ModemLowPower = conf.IsModemLowPower();
    c.m_ModeFlag9 = conf.IsModeFlag9();
    c.m_SerialOutputFlag = conf.IsModeTestFlag12();
    c.m_ZCellEnabled = conf.IsZCellEnabled();
    c.m_CalendarEnabled = conf.IsModeTestFlag4();
    c.m_CalendarInterval1 = conf.GetCalendarInterval1();
    c.m_CalendarInterval2 = conf.GetCalendarInterval2();
    c.m_PowerLevel = conf.GetPowerLevel();
    c.m_SoundSpeed = conf.GetSoundSpeed();
    c.m_Salinity = conf.GetSalinity();
    conf.GetAnalogInputRouting(c.m_AnalogInput1, c.m_AnalogInput2);

    // Each timing word is reinterpreted as signed before conversion, so 0xFFFF goes in as -1 and
    // the conversions must cope with negative counts. Blanking takes the pulse word T1 as well as
    // its own T2.
    c.m_PulseLength = c.CountToPulseLength(static_cast<int16_t>(c.m_T1));
    c.m_Blanking = c.CountsToBlanking(static_cast<int16_t>(c.m_T1), static_cast<int16_t>(c.m_T2));
    c.m_CellLength = c.CountToCellSize(static_cast<int16_t>(c.m_T3));
    c.m_ReceiveRange = c.CountToRange(static_cast<int16_t>(c.m_T4));
    c.m_PingInterval = c.CountToPingInterval(static_cast<int16_t>(c.m_T5));
    // The load is an int and can exceed 16 bits. Clamping before the cast keeps its sign and
    // order: 40000 is stored as 32767, where the bare cast would give -25536.
    c.m_MeasurementLoad = static_cast<int16_t>(
        std::clamp(c.LoadFromPings(c.m_PingsWord, c.m_Beams, c.m_FourHzMode), -32768, 32767));
    c.m_SamplingRate = static_cast<double>(c.m_T4); // any number will do; the check divides by it
    c.m_SamplingRateCode = c.m_T5;
}

// Expects c to have been filled by FillFromRecord. Calls cast to void only have to return without
// a fault; their values are not judged. Calls inside Require must also keep a range for whatever
// words the record holds.
void Exercise(CConfig& c, const CQlConf& conf)
{
    const WORD cellWord = conf.GetCellSize();
    // The distance goes straight back into the inverse conversion. The resulting count is not
    // compared with cellWord, since only the absence of a fault is tested.
    const double d = c.CountsToDistance(cellWord);
    (void)c.DistanceToCounts(d);
    (void)c.DistanceToLag(c.LagToDistance(c.m_Lag1));
    (void)c.VelocityRangeToLag(c.m_HrMaxVelocity * c.m_T1);
    (void)c.PulseLengthToCount(c.m_PulseLength);
    (void)c.BlankingToCount(c.m_Blanking, c.m_PulseLength);
    (void)c.CellSizeToCount(c.m_CellLength);
    (void)c.RangeToCount(c.m_ReceiveRange);
    (void)PingIntervalToCount(c.m_PingInterval);
    (void)c.GetVerticalExtent(c.m_Cells, c.m_CellSize);
    (void)c.GetProfileRange(c.m_Cells, c.m_CellSize, c.m_Blanking, c.m_PulseLength);
    // At least one cell must come back even when the range, converted from an arbitrary word, is
    // zero or negative.
    Require(c.CellsForRange(c.m_ReceiveRange * 0.01, c.m_CellSize, c.m_Blanking, c.m_PulseLength) >= 1);
    (void)c.ReceiveRange(c.m_CellLength, c.m_Blanking, c.m_Cells, c.m_CellSize, c.m_Beams);

    const int pingsLoad = c.PingsFromLoad(c.m_MeasurementLoad, c.m_Blanking, c.m_ReceiveRange, c.m_Beams, c.m_T5 & 1);
    const int pingsAvg =
        c.PingsFromAverageInterval(c.m_AverageInterval, c.m_CellLength, c.m_ReceiveRange, c.m_Beams, c.m_T5 & 1);
    // The smallest ping count depends on the kind: a large profiler must get at least 2 pings, the
    // others at least 1. The same floor holds whether pings come from the load or from the
    // averaging interval.
    const int least = c.m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER ? 2 : 1;
    Require(pingsLoad >= least && pingsAvg >= least);
    (void)c.HrLoadFromPings(c.m_PingsWord, c.m_Beams);
    // The last argument becomes 2 when the record has a nonzero second lag, otherwise 1.
    Require(c.HrPingsFromLoad(c.m_MeasurementLoad, c.m_ReceiveRange, c.m_PingInterval, c.m_Beams, c.m_Cells,
                              c.m_Lag2 ? 2 : 1) >= 1);
    Require(c.AuxiliaryPings(c.m_WaveDataKind, c.m_ReceiveRange, c.m_Beams) >= 1);
    // The masks cut arbitrary words down to small selectors: 0 to 3 for the first two, 0 to 7 for
    // the third and 0 or 1 for the last. A T3 of 13, for example, gives 5.
    const int level = c.RecommendPowerLevel(c.m_T1 & 3, c.m_T2 & 3, c.m_T3 & 7, c.m_T4 & 1);
    Require(level >= 0 && level <= 3);

    // Sign extension makes half of all words negative codes, so the code lookups below are tried
    // far outside any small table, on both sides.
    const int code = static_cast<int16_t>(c.m_T5);
    (void)SamplingRateFromCode(code);
    (void)RateCodeFromPeriod(c.m_AverageInterval);
    (void)RateCodeFromRate(code);
    (void)c.RangeCodeFromLag(c.m_Lag1);
    (void)VelocimeterLoadCount(c.m_T4, code);
    const int word = c.AnalogOutputScaleWord(code, c.m_T3);
    Require(word <= 65535);
    (void)c.AnalogOutputCodeFromWord(static_cast<int16_t>(c.m_T2), c.m_T3);
    (void)c.GetNyquistFrequency();
    (void)c.GetWaveSamplingRate(c.m_WaveDataKind);
    (void)c.CompassUpdateRateFor(code, c.m_MeasurementInterval);
    (void)c.LimitAverageInterval(c.m_AverageInterval);
    (void)c.DefaultBlanking();
    (void)c.DefaultCellSize();
    (void)c.DefaultSalinity(code, c.m_T1);
    (void)c.ZCellSizeForCellSize(c.m_CellSize);
    (void)WaveCellCount(c.m_WaveDepth, c.m_WaveCellSize);

    // Validate gets c by non-const access, so it runs last: the conversions above have then
    // already used the settings as filled.
    const int result = c.Validate();
    Require(result >= -1 && result <= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Zero filling makes an input shorter than the record valid too; the words it does not reach
    // read as 0.
    uint8_t record[USER_CONFIG_SIZE] = {};
    std::memcpy(record, data, std::min(size, USER_CONFIG_SIZE));
    record[CFG_SYNC] = RECORD_SYNC;
    record[CFG_ID] = REC_USER_CONFIG;
    bytes::PutU16(record, CFG_SIZE_WORD, usercfg::SIZE_WORDS);
    // The checksum must be written last because it covers the sync, id and size set above. With
    // 512 bytes it sums 255 words, bytes 0 to 509, and goes into bytes 510 and 511.
    bytes::PutU16(record, USER_CONFIG_SIZE - 2, RecordChecksum(record, static_cast<int>(USER_CONFIG_SIZE / 2) - 1));

    CQlConf conf;
    // A refused record would leave the rest of the run testing nothing from the input, so refusal
    // counts as a failure.
    Require(conf.SetUserConfig(record, sizeof record) == TRUE);

    const uint8_t* extra = size > USER_CONFIG_SIZE ? data + USER_CONFIG_SIZE : nullptr;
    const size_t extraSize = size > USER_CONFIG_SIZE ? size - USER_CONFIG_SIZE : 0;
    // Returns the fallback for an index past the input's end, so the null extra pointer of a short
    // input is never read.
    const auto pick = [&](size_t i, uint8_t fallback) { return i < extraSize ? extra[i] : fallback; };

    SilentNoticeSink silent;
    // Both objects are declared outside the loop because each CConfig is given their addresses.
    // The fixed time makes an input give the same result on any day.
    const FixedClock clock(CSystemTime(COleDateTime(2024, 6, 15, 12, 0, 0)));
    // Every input runs through all nine values. -1 and 7 lie just outside the 0 to 6 that the
    // conversion and current-data fuzzers draw.
    for (int kind = -1; kind <= 7; ++kind) {
        CConfig c;
        c.SetNoticeSink(&silent);
        c.SetClock(&clock);
        c.m_Kind = kind;
        // A supplied byte picks one frequency for all kinds: 200 % 16 is 8, giving 1000000.
        // Without it, the index is kind + 1, so kind -1 takes entry 0 and kind 7 takes entry 8.
        c.m_HeadFrequency = kFrequencies[pick(0, static_cast<uint8_t>(kind + 1)) % std::size(kFrequencies)];
        // One bit per switch: 0x21 turns on high resolution and waves, and a missing byte leaves
        // all eight off.
        const uint8_t options = pick(1, 0);
        c.m_HighResolution = options & 1;
        c.m_AstOption = (options >> 1) & 1;
        c.m_SpecialModeOption = (options >> 2) & 1;
        c.m_FromTimingWords = (options >> 3) & 1;
        c.m_SettingsLoaded = (options >> 4) & 1;
        c.m_WaveEnabled = (options >> 5) & 1;
        c.m_HrSecondLag = (options >> 6) & 1;
        c.m_IsXb3rp = (options >> 7) & 1;
        // Filling already calls conversions on c, so the kind, frequency and switches have to be
        // set before it.
        FillFromRecord(c, conf);
        Exercise(c, conf);
    }
    return 0;
}
