// Configuration exchange of CConfig: reading the model from an instrument's three
// configuration records (CQlConf), writing it back into a user record, and building a whole
// configuration from the newer platform's configuration record (0xB0).
//
// ReadConf accepts any record content; the words are taken as they are and Recalculate and
// Validate deal with what they hold. Divisions by words of the record use GuardedDiv.
#include "records/Config.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The record is 33 words of 16 bits, so 66 bytes, and the size word at its start must read 0x0021
// to match. The checksum is the last word, at byte 64, and covers the 32 words before it.
constexpr size_t kXb3rpRecordSize = 66;
constexpr uint16_t kXb3rpSizeWords = 0x0021;

// Fields of the 0xB0 record.
namespace xb3rp {
constexpr size_t HEAD_FREQUENCY = 4; // kHz
constexpr size_t HEAD_SERIAL = 6;
// Sixteen values of two bytes fill bytes 18 to 49, directly between the 12-byte serial and the
// coordinate system word. The rows stay four wide whatever the beam count, so a 3-beam matrix has
// to be repacked when it is read.
constexpr size_t MATRIX = 18; // 4 x 4 int16, rows of four
constexpr size_t COORDINATE_SYSTEM = 50;
constexpr size_t MEASUREMENT_INTERVAL = 52;
constexpr size_t AVERAGE_INTERVAL = 54;
constexpr size_t BEAMS = 56;
// Read as signed, unlike the words around it, so a count with its top bit set reaches the model as
// a negative number and is left for Recalculate to deal with.
constexpr size_t CELLS = 58;    // int16
constexpr size_t BLANKING = 60; // mm, vertical
constexpr size_t CELL_SIZE = 62; // mm, vertical
constexpr size_t CHECKSUM = 64;
} // namespace xb3rp

constexpr char kXb3rpHardwareSerial[] = "XB3RP";

// An OLE date of the year, month and day; 0.0 when they do not form a date.
DATE MakeDate(int year, int month, int day)
{
    // The zeroed time fields make the result midnight of the day.
    SYSTEMTIME st{};
    st.wYear = SaturateCast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    DATE d = 0.0;
    // The conversion refuses a month such as 13, and the caller then gets 0.0 instead of a value
    // left half built.
    return SystemTimeToVariantTime(&st, &d) ? d : 0.0;
}

// Month and day of an OLE date; FALSE when it has no calendar date.
bool MonthDay(DATE d, unsigned& month, unsigned& day)
{
    SYSTEMTIME st{};
    // On failure month and day keep what the caller put in them, so a caller can preset its own
    // value for no date.
    if (!VariantTimeToSystemTime(d, &st))
        return false;
    month = st.wMonth;
    day = st.wDay;
    return true;
}

// ---- Reading --------------------------------------------------------------------------------

// The rows of the word map that every kind reads, beyond the timing words.
void ReadCommonSettings(CConfig& c, const CQlConf& conf)
{
    // The raw kind of the model is tested here, not the mapped one ReadConf switches on. An
    // unknown kind therefore matches none of the single-kind branches below and takes the plain
    // else paths, for example a converted cell size instead of the fixed 0.75.
    const int kind = c.m_Kind;
    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const bool profiler = kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER;

    c.m_AverageInterval = conf.GetAverageInterval();
    // On both velocimeters the average interval is really the sampling period, so the rate code
    // comes from it and the interval must be read first. The lab kind keeps the whole part of
    // 50000 over the word: 300 gives 166.67 and is stored as 166. A zero word goes through
    // GuardedDiv.
    if (kind == INSTRUMENT_TYPE_VELOCIMETER)
        c.m_SamplingRateCode = RateCodeFromPeriod(c.m_AverageInterval);
    else if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        c.m_SamplingRateCode = CheckedFloatToInt<int>(std::trunc(GuardedDiv(50000.0, c.m_AverageInterval)));

    c.m_PowerLevel = conf.GetTimingCode();
    // The level is reduced to 0 or 1 here, and only for the profiler; the other kinds keep what
    // the model held.
    if (kind == INSTRUMENT_TYPE_PROFILER)
        c.m_ZCellPowerLevel = conf.IsZCellPowerCode1() ? 1 : 0;

    c.m_CompassUpdateRate = conf.GetCompassUpdateRate();
    c.m_CoordinateSystem = conf.GetCoordinateSystem();
    // The word is reinterpreted as signed: 40000 becomes -25536.
    c.m_Cells = static_cast<int16_t>(conf.GetNumberOfCells());
    if (kind == INSTRUMENT_TYPE_CURRENT_METER) {
        // The current meter's cell size word is not read. WriteConf puts T3 into that word for the
        // single-cell kinds, so it does not carry a size to convert.
        c.m_CellSize = 0.75;
    } else {
        c.m_CellSize = c.CountsToDistance(conf.GetCellSize());
        // The two-beam meter keeps the size a second time, a hundred times larger, and this is the
        // copy WriteConf uses: 0.5 is held as 50 and multiplied by 0.01 again before it is
        // converted to counts.
        if (kind == INSTRUMENT_TYPE_TWO_BEAM_METER)
            c.m_CellLength = 100.0 * c.m_CellSize;
    }
    c.m_MeasurementInterval = conf.GetMeasurementInterval();
    c.m_WrapMode = static_cast<int16_t>(conf.GetWrapMode());

    // One double word serves two settings, the wave interval on the profilers and the diagnostics
    // interval elsewhere; the field that does not apply is left alone. The cap keeps large values
    // from turning negative in the signed field, so 0xFFFFFFFF is held as 2147483647.
    const DWORD interval54 = conf.GetDiagnosticsInterval();
    if (profiler)
        c.m_WaveInterval = static_cast<int32_t>(std::min<DWORD>(interval54, 0x7FFFFFFF));
    else
        c.m_DiagnosticsInterval = static_cast<int32_t>(std::min<DWORD>(interval54, 0x7FFFFFFF));

    c.m_ModeFlag0 = conf.IsModeFlag0();
    // The profilers' word-58 bit is their wave flag: they have no diagnostics setting and
    // run no diagnostics, whatever the model held before.
    if (profiler) {
        c.m_WaveEnabled = conf.IsDiagnosticsEnabled();
        c.m_DiagnosticsEnabled = 0;
    } else if (!velocimeter) {
        // The velocimeters reach neither branch, so their diagnostics field keeps its former
        // value; WriteConf does not write it for them either.
        c.m_DiagnosticsEnabled = static_cast<int16_t>(conf.IsDiagnosticsEnabled());
    }
    if (velocimeter)
        c.m_AnalogOutputEnabled = conf.IsModeFlag2();
    // Bit 7 means different things by kind: a flag of its own on the profiler, the wave switch on
    // the two-beam meter. The profiler's wave switch is the bit read above, and WriteProfiler and
    // WriteTwoBeamMeter follow the same split.
    if (kind == INSTRUMENT_TYPE_PROFILER)
        c.m_CurrentFlag7 = conf.IsModeFlag7();
    else if (kind == INSTRUMENT_TYPE_TWO_BEAM_METER)
        c.m_WaveEnabled = conf.IsModeFlag7();
    c.m_ModeFlag8 = conf.IsModeFlag8();
    // The same bit is also read for the lab velocimeter, but into its own flag array by
    // ReadLabVelocimeter.
    if (kind == INSTRUMENT_TYPE_LARGE_PROFILER)
        c.m_LongIntervalFlag = conf.IsLongInterval();

    c.m_SoundSpeed = conf.GetSoundSpeed();
    c.m_Salinity = conf.GetSalinity();
    if (!velocimeter && !profiler)
        c.m_DiagnosticsSamples = conf.GetDiagnosticsSamples();
    if (kind == INSTRUMENT_TYPE_PROFILER)
        c.m_ZCellEnabled = conf.IsZCellEnabled();
}

// The current meter's words (also those of unknown kinds).
void ReadCurrentMeter(CConfig& c, const CQlConf& conf)
{
    c.m_AdvOutputFormat = conf.IsAdvOutputFormat();
    c.m_ModeFlag9 = conf.IsModeFlag9();
    // The flag is only ever raised here. ReadConf clears it before any kind is read, which is what
    // turns it off when the bit is clear.
    if (conf.IsModeTestFlag12())
        c.m_SerialOutputFlag = 1;
    // The load is worked back from the ping count, so ReadConf must have set the four hertz mode
    // first. It uses the beam count of the record, not m_Beams, which ReadConf may have cut down
    // to the beams of the head. The result is clamped to 16 bits.
    c.m_MeasurementLoad =
        SaturateCast<int16_t>(c.LoadFromPings(conf.GetPings(), conf.GetNumberOfBeams(), c.m_FourHzMode));
    c.m_AutoPings = 0;
}

// Takes the velocimeter's own words after the common ones. The order inside matters: the range
// code is derived from the first lag, and the analog output code is then looked up with that range
// code.
void ReadVelocimeter(CConfig& c, const CQlConf& conf)
{
    c.m_Lag1 = conf.GetSystem38();
    c.m_Lag2 = conf.GetSystem39();
    c.m_VelocityRangeCode = c.RangeCodeFromLag(c.m_Lag1);
    c.m_BurstSamples = conf.GetBurstSamples();
    // Burst mode has no bit of its own in these words. A sample count of zero means it is off, and
    // the writers put zero back when the mode is off, so a count left in the model does not turn
    // it on again.
    c.m_BurstMode = c.m_BurstSamples != 0;
    c.m_AnalogOutputRangeCode = c.AnalogOutputCodeFromWord(conf.GetSystem42(), c.m_VelocityRangeCode);
    c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] = conf.IsModeFlag6();
    c.m_VelocimeterFlags[CConfig::kVelocimeterModeCode] = conf.GetModeCode();
    // The two halves of one word are kept as separate flag entries, and WriteVelocimeter puts each
    // back through its own half-word setter.
    c.m_VelocimeterFlags[CConfig::kVelocimeterWord26Low] = conf.GetSystem12Low();
    c.m_VelocimeterFlags[CConfig::kVelocimeterWord27] = conf.GetSystem12High();
}

// Reads one of two layouts. The high resolution option gives the lag, burst and range words their
// own meaning; without it the same area holds wave timing and, if flagged, an alternative profile.
// The wave words at the end are common to both. Cells, cell size, pings and beams must already be
// in the model.
void ReadProfiler(CConfig& c, const CQlConf& conf)
{
    if (c.m_HighResolution) {
        c.m_T2Lag2 = conf.GetT2Lag2();
        c.m_T3Lag2 = conf.GetT3Lag2();
        c.m_Lag1 = conf.GetLag1();
        c.m_Lag2 = conf.GetLag2();
        // A second lag of zero stands for no second lag; WriteHrProfiler relies on this for its
        // scale words.
        c.m_HrSecondLag = c.m_Lag2 != 0;
        // The word counts hundredths, so 1250 becomes 12.5. Both entries get it because the writer
        // picks one of them by lag mode, and either choice must then give the value back.
        c.m_HrProfileRange[0] = c.m_HrProfileRange[1] = conf.GetHrProfileRange() * 0.01;
        // The model holds the bit inverted: a set bit is mode 0 and a clear bit is mode 1.
        // WriteHrProfiler turns it round again.
        c.m_HrLagMode = (conf.GetExtendedFlags() >> usercfg::EXTENDED_HR_LAG_MODE) & 1 ? 0 : 1;
        c.m_BurstSamples = conf.GetBurstSamples();
        c.m_BurstMode = c.m_BurstSamples != 0;
        // In burst mode the rate is 512 over T5, so a T5 of 64 gives 8. A T5 of zero is covered by
        // the fallback value 0. Outside burst mode the rate code is not touched.
        if (c.m_BurstMode)
            c.m_SamplingRateCode = RateCodeFromRate(GuardedDiv(512, int{c.m_T5}, 0));
        c.m_HrCodes[0] = conf.GetHrCode1();
        c.m_HrCodes[1] = conf.GetHrCode2();
        // Uses the cell count and cell size that ReadCommonSettings stored, so the common settings
        // have to be read before this.
        c.m_ProfileExtent = c.GetVerticalExtent(c.m_Cells, c.m_CellSize);
    } else {
        c.m_ZCellT1 = conf.GetPhaseToVel1();
        c.m_ZCellT2 = conf.GetUa1();
        c.m_ZCellT3 = conf.GetUah1();
        c.m_WaveTimingWords[0] = conf.GetWaveCellPosition();
        c.m_WaveTimingWords[1] = conf.GetSystem35();
        c.m_WaveTimingWords[2] = conf.GetWaveCellSize();
        c.m_WaveLagWords[0] = conf.GetSystem38();
        c.m_WaveLagWords[1] = conf.GetSystem39();
        // The burst sample word is held twice. In this layout WriteProfiler sends back the copy in
        // the lag words, so a change to m_BurstSamples alone does not reach the record through it.
        c.m_WaveLagWords[2] = conf.GetBurstSamples();
        c.m_BurstSamples = conf.GetBurstSamples();
        c.m_AltProfileFlag = conf.IsModeTestFlag8();
        // With the alternative profile flag the two lag words have a second meaning, and they are
        // stored under both names. On writing, the alternative values go in last and win.
        if (c.m_AltProfileFlag) {
            c.m_AltProfileWords.words[0] = conf.GetSystem38();
            c.m_AltProfileWords.words[1] = conf.GetSystem39();
            const auto block = conf.GetBlock486();
            std::copy(block.begin(), block.end(), c.m_AltProfileWords.block);
        }
        // Works from the pings and beams ReadConf has already put in the model. The high
        // resolution layout has no such step and leaves the load as it was.
        c.m_MeasurementLoad = SaturateCast<int16_t>(c.LoadFromPings(c.m_PingsWord, c.m_Beams, c.m_FourHzMode));
    }
    // This is the converted size. Without high resolution the raw word is also kept in
    // m_WaveTimingWords[2], and that raw word is what gets written back.
    c.m_WaveCellSize = c.CountsToDistance(conf.GetWaveCellSize());
    c.m_WaveDataKind = conf.GetWaveDataKind();
    c.m_WaveSamples = conf.GetWaveSamples();
    c.m_WavePowerLevel = conf.GetPowerLevel();
}

// The word-58 code of the wave store: bit 5 of the mode word.
int WaveStoreModeCode(const CQlConf& conf) { return conf.IsModeFlag5(); }

// Reads the wave settings and the wave store of this kind. Several record words are kept both raw
// and converted, since WriteWaveProfiler restores the raw timing and lag words and not the values
// derived from them.
void ReadWaveProfiler(CConfig& c, const CQlConf& conf)
{
    c.m_WaveTimingWords[0] = conf.GetWaveCellPosition();
    c.m_WaveTimingWords[1] = conf.GetSystem35();
    c.m_WaveTimingWords[2] = conf.GetWaveCellSize();
    c.m_WaveWordFlags[0] = conf.IsModeTestFlag0();
    c.m_WaveWordFlags[1] = conf.IsModeTestFlag1();
    c.m_WaveLagWords[0] = conf.GetSystem38();
    c.m_WaveLagWords[1] = conf.GetSystem39();
    c.m_WaveLagWords[2] = conf.GetBurstSamples();
    c.m_AstEnabled = conf.IsWaveModeFlag3();
    c.m_SuvMode = conf.IsWaveSuvEnabled();
    c.m_IceMode = conf.IsWaveModeFlag5();
    c.m_WaveCellMode = conf.GetWaveBurstCode();
    c.m_WaveCellSize = c.CountsToDistance(conf.GetWaveCellSize());
    // There is one slot for cell mode 1 and one for all other modes, so the mode must be read
    // first. The slot not chosen keeps its old value.
    c.m_System33Values[c.m_WaveCellMode == 1 ? 0 : 1] = SaturateCast<uint16_t>(conf.GetSystem33Percent());
    c.m_WavePowerLevel = conf.GetPowerLevel();
    c.m_WaveDataKind = conf.GetWaveDataKind();
    c.m_WaveSamplingCode = conf.GetXb3rpWaveDataKind();
    c.m_WaveSamples = conf.GetWaveSamples();
    // The window is a length derived from the burst sample word: 256 gives 6.12. The writer sends
    // back the raw word in m_WaveLagWords[2] and does not use this length.
    c.m_AstWindowSize = conf.GetBurstSamples() * 0.02390625;
    // With this option the two words already stored as lag words are also a quality threshold and
    // a cell count, and one bit of word 24 becomes a flag. The fields stay untouched without the
    // option.
    if (c.m_AstOption) {
        c.m_AstFlag = conf.IsSystem11Bit5();
        c.m_AstQualityThreshold = conf.GetSystem38();
        c.m_WaveCellCount = conf.GetSystem39();
    }

    c.m_WaveProcMethod = conf.GetWaveProcMethod();
    c.m_WaveStartFrequency = conf.GetWaveStartFrequency();
    c.m_WaveEndFrequency = conf.GetWaveEndFrequency();
    c.m_WaveFrequencyStep = conf.GetWaveFrequencyStep();
    c.m_WaveMountingHeight = conf.GetWaveMountingHeight();
    c.m_CompassOffset = conf.GetCompassOffset();
    c.m_WaveSmoothingBins = conf.GetWaveSmoothingBins();
    c.m_WaveSpectrumType = conf.GetWaveSpectrumType();
    c.m_WaveBeamMask = conf.GetWaveBeamMask();
    c.m_PressureOffset = conf.GetPressureOffset();
    c.m_WaveWord414 = conf.GetWaveStore414();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit0] = conf.IsWaveStoreFlag0();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3] = conf.IsWaveStoreFlag3();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1] = conf.IsWaveStoreFlag1();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2] = conf.IsWaveStoreFlag2();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit4] = conf.IsWaveStoreFlag4();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] = conf.IsModeTestFlag14();
    c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] = WaveStoreModeCode(conf) == 1;

    // The newer platform is held at one burst sample whatever the record says. For other
    // instruments m_BurstSamples is not set by this function; the word is in the lag words.
    if (c.m_IsXb3rp)
        c.m_BurstSamples = 1;
}

// The stage settings sit in words that other kinds use for waves and lags. The mapping is one to
// one with WriteTwoBeamMeter, so a change on one side needs the same change on the other.
void ReadTwoBeamMeter(CConfig& c, const CQlConf& conf)
{
    c.m_StageTimingWords[1] = conf.GetWaveSamples();
    c.m_StageTimingWords[2] = conf.GetSystem38();
    c.m_StageCells = conf.GetWaveCellSize();
    c.m_StageWords[0] = conf.GetWaveCellPosition();
    c.m_StageWords[1] = conf.GetSystem35();
    c.m_StagePowerLevel = conf.GetWaveModeCode();
    c.m_StageScale = conf.GetSystem33Milli();
}

// Reads the calendar and, if the instrument has the special mode option, its block of special
// words.
void ReadLargeProfiler(CConfig& c, const CQlConf& conf)
{
    c.m_CalendarEnabled = conf.IsModeTestFlag4();
    // The record has only month and day, so the year is taken from the model's clock. The same
    // record read in another year gives other dates.
    const int year = c.GetClock().CurrentYear();
    c.m_CalendarStart = MakeDate(year, conf.GetBcd427(), conf.GetBcd426());
    SYSTEMTIME start{};
    const int endYear = VariantTimeToSystemTime(c.m_CalendarStart, &start) ? start.wYear : year;
    c.m_CalendarEnd = MakeDate(endYear, conf.GetBcd431(), conf.GetBcd430());
    c.m_CalendarInterval1 = conf.GetCalendarInterval1();
    c.m_CalendarInterval2 = conf.GetCalendarInterval2();
    c.m_CalendarFlag = conf.IsCalendarFlag();
    c.m_CalendarWord434 = conf.GetCalendarWord();

    if (c.m_SpecialModeOption) {
        // Only the low eight bits are unpacked, lowest bit first: 0x0105 sets flags 0 and 2. The
        // upper byte is not part of the flags, and WriteLargeProfiler keeps it apart when it packs
        // them again.
        const WORD word24 = conf.GetSystem11();
        for (int bit = 0; bit < 8; ++bit)
            c.m_SpecialFlags[bit] = (word24 >> bit) & 1;
        c.m_SpecialWaveFlags[0] = conf.IsWaveModeFlag0();
        c.m_SpecialWaveFlags[1] = conf.IsWaveModeFlag1();
        c.m_SpecialWaveCode = conf.GetWaveModeCode();
        c.m_SpecialDistances25[0] = conf.GetSystem36Sine();
        c.m_SpecialDistances25[1] = conf.GetSystem40Cosine();
        c.m_SpecialWords[0] = conf.GetSystem12();
        c.m_SpecialWords[1] = conf.GetSystem13();
        c.m_SpecialLagWords[0] = conf.GetSystem38();
        c.m_SpecialLagWords[1] = conf.GetSystem39();
        c.m_SpecialTimingWords[0] = conf.GetWaveCellPosition();
        c.m_SpecialTimingWords[1] = conf.GetSystem35();
        c.m_SpecialTimingWords[2] = conf.GetSystem41();
    }
}

// Shares the lag, burst and analog output words with the velocimeter and adds a second pair of
// words, a large set of flags and four timing words. The flags are spread over words 20, 22 and
// 58.
void ReadLabVelocimeter(CConfig& c, const CQlConf& conf)
{
    c.m_Lag1 = conf.GetSystem38();
    c.m_Lag2 = conf.GetSystem39();
    c.m_LabWords[0] = conf.GetSystem52();
    c.m_LabWords[1] = conf.GetSystem53();
    c.m_BurstSamples = conf.GetBurstSamples();
    c.m_BurstMode = c.m_BurstSamples != 0;
    // The range code serves just this lookup and is not stored here, unlike in ReadVelocimeter.
    // WriteLabVelocimeter uses m_VelocityRangeCode.
    c.m_AnalogOutputRangeCode = c.AnalogOutputCodeFromWord(conf.GetSystem42(), c.RangeCodeFromLag(c.m_Lag1));
    c.m_LabFlags[CConfig::kLabFlagWord58Bit10] = conf.IsModeFlag10();
    c.m_LabFlags[CConfig::kLabFlagWord58Bit11] = conf.IsModeFlag11();
    // No inversion happens here or in the writer; the value passes between getter and setter as it
    // is.
    c.m_LabFlags[CConfig::kLabFlagWord58Bit12Inverted] = conf.IsModeFlag12();
    c.m_LabFlags[CConfig::kLabFlagWord58Bit14] = conf.IsModeFlag14();
    c.m_LabFlags[CConfig::kLabFlagWord58Bit15] = conf.IsLongInterval();
    c.m_LabFlags[CConfig::kLabFlagWord20Bit3] = conf.IsTimingFlag3();
    c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = conf.IsTimingFlag10();
    c.m_LabFlags[CConfig::kLabFlagWord22Bit0] = conf.IsPowerFlag0();
    c.m_LabFlags[CConfig::kLabFlagWord22Bit1] = conf.IsPowerFlag1();
    c.m_LabFlags[CConfig::kLabFlagWord22Code] = conf.GetPowerLevel();
    c.m_LabWord460 = conf.GetSystem44();
    c.m_LabTimingWords[0] = conf.GetPhaseToVel1();
    c.m_LabTimingWords[1] = conf.GetUa1();
    c.m_LabTimingWords[2] = conf.GetUah1();
    c.m_LabTimingWords[3] = conf.GetPhaseToVel2();
    c.m_LabDistanceFlag = conf.IsLabHeadKindB();
}

// ---- Writing --------------------------------------------------------------------------------

// The velocity scaling words of a velocimeter: the phase-to-velocity word at 436, two fixed
// words, and three words of the lag ratio.
void WriteVelocityScaling(CQlConf& conf, double scale, double clock, int lag1, int lag2)
{
    // With the coarse velocimeter values this is 1.44e12 / 24e6 = 60000 over the first lag, so a
    // lag of 10 gives 6000; the fine scale makes it ten times as large. The lab clock and scale
    // give 75000 over the lag instead.
    conf.SetWaveMode(CheckedRoundToInt<uint16_t>(GuardedDiv(scale, lag1 * clock)));
    conf.SetDefaultSystem33();
    conf.SetDefaultSystem34();
    // The same ratio is stored at three binary scales, each half the one before: 0.25 gives 16384,
    // 8192 and 4096. The first word fits in 16 bits only while the first lag is smaller than the
    // second. A zero second lag goes through GuardedDiv.
    const double r = GuardedDiv(static_cast<double>(lag1), lag2);
    conf.SetSystem35(CheckedRoundToInt<uint16_t>(r * 65536.0));
    conf.SetWaveCellSize(CheckedRoundToInt<uint16_t>(r * 32768.0));
    conf.SetWaveSamples(CheckedRoundToInt<uint16_t>(r * 16384.0));
}

// Puts back what ReadVelocimeter took and then adds words that are computed, not stored: the
// analog output scale and the velocity scaling. They follow from the range code and the lags, so a
// change to either is carried over on writing.
void WriteVelocimeter(const CConfig& c, CQlConf& conf)
{
    conf.SetSystem38(c.m_Lag1);
    conf.SetSystem39(c.m_Lag2);
    conf.SetBurstSamples(c.m_BurstMode ? c.m_BurstSamples : 0);
    conf.SetSystem42(c.AnalogOutputScaleWord(c.m_AnalogOutputRangeCode, c.m_VelocityRangeCode));
    conf.SetModeFlag6(static_cast<WORD>(c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6]));
    conf.SetModeCode(c.m_VelocimeterFlags[CConfig::kVelocimeterModeCode]);
    conf.SetSystem12Low(static_cast<BYTE>(c.m_VelocimeterFlags[CConfig::kVelocimeterWord26Low]));
    conf.SetSystem12High(static_cast<BYTE>(c.m_VelocimeterFlags[CConfig::kVelocimeterWord27]));
    const int code = c.m_VelocityRangeCode;
    // Range codes 4 to 6 use the fine scale, which is ten times the coarse one. The bit has to be
    // set before the scale is chosen, because the choice reads it back from the record.
    conf.SetFineVelocityScaling(code >= 4 && code <= 6 ? 1 : 0);

    const double scale = conf.IsFineVelocityScaling() ? 1.44e13 : 1.44e12;
    WriteVelocityScaling(conf, scale, 24000000.0, c.m_Lag1, c.m_Lag2);
}

// Writes the high resolution layout. The lags and codes go back as they were read, while the phase
// scale words are worked out afresh from the lags and the velocity range.
void WriteHrProfiler(const CConfig& c, CQlConf& conf)
{
    conf.SetT2Lag2(c.m_T2Lag2);
    conf.SetT3Lag2(c.m_T3Lag2);
    conf.SetLag1(c.m_Lag1);
    conf.SetLag2(c.m_Lag2);
    conf.SetBurstSamples(c.m_BurstMode ? c.m_BurstSamples : 0);
    conf.SetHrCode1(c.m_HrCodes[0]);
    conf.SetHrCode2(c.m_HrCodes[1]);
    // A horizontal range below 0.5 selects the fine scale. It must be set before s is taken from
    // it below.
    conf.SetFineVelocityScaling(c.m_HorizontalVelocityRange < 0.5 ? 1 : 0);

    const double g = c.m_HeadFrequency < kBand1010k ? 1000000.0 : 2000000.0;
    // The frequency g cancels out of this product, so v is 1500 / 36, about 41.67, for both values
    // of g.
    const double v = 1500.0 / (2.0 * g) * (g / 18.0);
    const double s = conf.IsFineVelocityScaling() ? 10000.0 : 1000.0;
    // The constants reduce to v * s / lag: a first lag of 10 at the coarse scale gives 4167, and
    // the fine scale gives ten times that before rounding.
    conf.SetPhaseToVel1(CheckedRoundToInt<uint16_t>(GuardedDiv(v, 2.0 * c.m_Lag1) * s / 32768.0 * 65536.0));
    conf.SetDefaultUa1();
    conf.SetDefaultUah1();
    // Without the second lag m_Lag2 is 0 and its three scale words are 0.
    const double y = GuardedDiv(v, 2.0 * c.m_Lag2) * s / 32768.0;
    // The second lag gets three words, each half the one before. A lag of 20 at the coarse scale
    // gives 2083, 1042 and 521; each is rounded from y itself, so they are not exact halves of one
    // another.
    conf.SetPhaseToVel2(CheckedRoundToInt<uint16_t>(y * 65536.0));
    conf.SetUa2(CheckedRoundToInt<uint16_t>(y * 32768.0));
    conf.SetUah2(CheckedRoundToInt<uint16_t>(y * 16384.0));
    conf.SetHrLagMode(c.m_HrLagMode == 0);
    // Each lag mode has its own range in the model and the record has room for one, so the entry
    // of the active mode is written.
    const double range = c.m_HrLagMode == 0 ? c.m_HrProfileRange[0] : c.m_HrProfileRange[1];
    conf.SetHrProfileRange(CheckedFloatToInt<uint16_t>(range * 100.0));
    // The bit needs both a second lag in use and a second code of zero; either one alone leaves it
    // clear.
    conf.SetModeFlag10(c.m_HrSecondLag && c.m_HrCodes[1] == 0);
}

// Mirrors ReadProfiler with its two layouts, followed by the words common to both.
void WriteProfiler(const CConfig& c, CQlConf& conf)
{
    const bool hr = c.m_HighResolution != 0;
    if (hr) {
        WriteHrProfiler(c, conf);
    } else {
        conf.SetPhaseToVel1(c.m_ZCellT1);
        conf.SetUa1(c.m_ZCellT2);
        conf.SetUah1(c.m_ZCellT3);
        conf.SetWaveCellPosition(c.m_WaveTimingWords[0]);
        conf.SetSystem35(c.m_WaveTimingWords[1]);
        conf.SetSystem38(c.m_WaveLagWords[0]);
        conf.SetSystem39(c.m_WaveLagWords[1]);
        conf.SetBurstSamples(c.m_WaveLagWords[2]);
        conf.SetModeTestFlag8(c.m_AltProfileFlag ? 1 : 0);
        // These values replace the two lag words written just above, so the block has to stay
        // after them.
        if (c.m_AltProfileFlag) {
            conf.SetSystem38(c.m_AltProfileWords.words[0]);
            conf.SetSystem39(c.m_AltProfileWords.words[1]);
            std::array<int16_t, usercfg::BLOCK_486_WORDS> block{};
            // The whole block of the model is copied into an array of BLOCK_486_WORDS, so the
            // model's block must not be longer than that.
            std::copy(std::begin(c.m_AltProfileWords.block), std::end(c.m_AltProfileWords.block), block.begin());
            conf.SetBlock486(block);
        }
    }
    // Both layouts use this word. In high resolution the converted size stands; otherwise the raw
    // timing word overwrites it next, which returns the word exactly as read, without conversion
    // rounding.
    conf.SetWaveCellSize(c.DistanceToCounts(c.m_WaveCellSize));
    if (!hr)
        conf.SetWaveCellSize(c.m_WaveTimingWords[2]);
    conf.SetWaveDataKind(c.m_WaveDataKind);
    conf.SetWaveSamples(c.m_WaveSamples);
    conf.SetPowerLevel(c.m_WavePowerLevel);
    conf.SetModeFlag7(c.m_CurrentFlag7);
    conf.SetZCellPowerCode(c.m_ZCellPowerLevel);
    conf.SetZCellEnabled(c.m_ZCellEnabled);
    // For a profiler this bit is the wave switch. WriteConf skips its own diagnostics write for
    // profilers, so nothing else there sets the bit from the model.
    conf.SetDiagnosticsEnabled(static_cast<WORD>(c.m_WaveEnabled));
}

// Writes the wave settings in an order that decides which value survives where one word is set
// twice: the timing word after the cell size, and the optional threshold and count after the lag
// words.
void WriteWaveProfiler(const CConfig& c, CQlConf& conf)
{
    // The processing flag's setter rewrites the default store, so it goes first.
    conf.SetModeTestFlag14(c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14]);

    conf.SetWaveCellPosition(c.m_WaveTimingWords[0]);
    conf.SetSystem35(c.m_WaveTimingWords[1]);
    conf.SetModeTestFlag0(static_cast<WORD>(c.m_WaveWordFlags[0]));
    conf.SetModeTestFlag1(static_cast<WORD>(c.m_WaveWordFlags[1]));
    conf.SetSystem38(c.m_WaveLagWords[0]);
    conf.SetSystem39(c.m_WaveLagWords[1]);
    conf.SetBurstSamples(c.m_WaveLagWords[2]);
    conf.SetWaveDataKind(c.m_WaveDataKind);
    conf.SetWaveModeFlag3(c.m_AstEnabled);
    conf.SetWaveSuvEnabled(c.m_SuvMode);
    conf.SetWaveModeFlag5(c.m_IceMode);
    conf.SetWaveBurstCode(c.m_WaveCellMode);
    // The bit is only ever set here, for low frequency heads of the older platform. Otherwise it
    // stays as the default user record has it.
    if (c.m_HeadFrequency < kBand410k && !c.m_IsXb3rp)
        conf.SetWaveModeFlag6(TRUE);
    // The instrument uses the timing word; the wave cell size is written under it.
    conf.SetWaveCellSize(c.DistanceToCounts(c.m_WaveCellSize));
    conf.SetWaveCellSize(c.m_WaveTimingWords[2]);
    // Picks the slot by the same test as ReadWaveProfiler, so the value returns to the word it
    // came from.
    conf.SetSystem33Percent(c.m_WaveCellMode == 1 ? c.m_System33Values[0] : c.m_System33Values[1]);
    conf.SetPowerLevel(c.m_WavePowerLevel);
    conf.SetXb3rpWaveDataKind(c.m_WaveSamplingCode);
    conf.SetWaveSamples(c.m_WaveSamples);
    // The threshold and the count take over the two words filled from m_WaveLagWords above. If
    // this block came earlier, the raw lag words would overwrite them.
    if (c.m_AstOption) {
        conf.SetSystem11Bit5(static_cast<WORD>(c.m_AstFlag));
        conf.SetSystem38(c.m_AstQualityThreshold);
        conf.SetSystem39(c.m_WaveCellCount);
    }

    conf.SetWaveProcMethod(c.m_WaveProcMethod);
    conf.SetWaveStartFrequency(c.m_WaveStartFrequency);
    conf.SetWaveEndFrequency(c.m_WaveEndFrequency);
    conf.SetWaveFrequencyStep(c.m_WaveFrequencyStep);
    conf.SetWaveMountingHeight(c.m_WaveMountingHeight);
    conf.SetCompassOffset(c.m_CompassOffset);
    conf.SetWaveSmoothingBins(c.m_WaveSmoothingBins);
    conf.SetWaveSpectrumType(c.m_WaveSpectrumType);
    conf.SetWaveBeamMask(c.m_WaveBeamMask);
    conf.SetPressureOffset(c.m_PressureOffset);
    conf.SetWaveStore414(c.m_WaveWord414);
    conf.SetWaveStoreFlag0(static_cast<WORD>(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit0]));
    conf.SetWaveStoreFlag3(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3]);
    conf.SetWaveStoreFlag1(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1]);
    conf.SetWaveStoreFlag2(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2]);
    conf.SetWaveStoreFlag4(static_cast<WORD>(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit4]));
    conf.SetModeFlag5(c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] ? 1 : 0);
    conf.SetWaveAstStartFrequency(c.m_WaveStartFrequency);
    // The upper limit of this second band is derived, not held in the model: an end frequency of
    // 0.5 with a step of 0.01 gives 1.01.
    conf.SetWaveAstEndFrequency(2.0 * c.m_WaveEndFrequency + c.m_WaveFrequencyStep);
    conf.SetWaveEndFrequency(c.m_WaveEndFrequency);

    conf.SetDiagnosticsEnabled(static_cast<WORD>(c.m_WaveEnabled));
}

void WriteTwoBeamMeter(const CConfig& c, CQlConf& conf)
{
    conf.SetWaveSamples(c.m_StageTimingWords[1]);
    conf.SetSystem38(c.m_StageTimingWords[2]);
    conf.SetWaveCellSize(c.m_StageCells);
    conf.SetWaveCellPosition(c.m_StageWords[0]);
    conf.SetSystem35(c.m_StageWords[1]);
    conf.SetWaveModeCode(c.m_StagePowerLevel);
    conf.SetSystem33Milli(c.m_StageScale);
    conf.SetModeFlag7(c.m_WaveEnabled);
}

// The setters are passed in as member pointers so that the start and the end date share the
// handling of a missing date.
void WriteCalendarDate(DATE d, void (CQlConf::*setMonth)(unsigned), void (CQlConf::*setDay)(unsigned), CQlConf& conf)
{
    // 255 in both fields marks that there is no date.
    unsigned month = 255, day = 255;
    if (!MonthDay(d, month, day))
        month = day = 255;
    (conf.*setMonth)(month);
    (conf.*setDay)(day);
}

// Writes the calendar for any large profiler, and the special block only with its option. Without
// the option the words of that block keep their defaults.
void WriteLargeProfiler(const CConfig& c, CQlConf& conf)
{
    conf.SetModeTestFlag4(static_cast<WORD>(c.m_CalendarEnabled));
    // The month goes to 427 and the day to 426, the order ReadLargeProfiler expects; swapping the
    // two setters would still compile.
    WriteCalendarDate(c.m_CalendarStart, &CQlConf::SetBcd427, &CQlConf::SetBcd426, conf);
    WriteCalendarDate(c.m_CalendarEnd, &CQlConf::SetBcd431, &CQlConf::SetBcd430, conf);
    conf.SetCalendarInterval1(c.m_CalendarInterval1);
    conf.SetCalendarInterval2(c.m_CalendarInterval2);
    conf.SetCalendarFlag(static_cast<WORD>(c.m_CalendarFlag));
    conf.SetCalendarWord(c.m_CalendarWord434);
    conf.SetLongInterval(c.m_LongIntervalFlag);

    if (c.m_SpecialModeOption) {
        // The upper byte is kept from the record as it now stands, and the low byte is built from
        // the flags alone, so a cleared flag really clears its bit. Flags 0 and 2 give a low byte
        // of 0x05.
        int word24 = conf.GetSystem11() & 0xFF00;
        for (int bit = 0; bit < 8; ++bit)
            if (c.m_SpecialFlags[bit])
                word24 |= 1 << bit;
        conf.SetSystem11(word24);
        conf.SetWaveModeFlag0(static_cast<WORD>(c.m_SpecialWaveFlags[0]));
        conf.SetWaveModeFlag1(static_cast<WORD>(c.m_SpecialWaveFlags[1]));
        conf.SetWaveModeCode(c.m_SpecialWaveCode);
        // The two scaled distances depend on the pings word and word 24, written before.
        conf.SetSystem36Sine(c.m_SpecialDistances25[0]);
        conf.SetSystem40Cosine(c.m_SpecialDistances25[1]);
        conf.SetSystem12(c.m_SpecialWords[0]);
        conf.SetSystem13(c.m_SpecialWords[1]);
        conf.SetSystem38(c.m_SpecialLagWords[0]);
        conf.SetSystem39(c.m_SpecialLagWords[1]);
        conf.SetWaveCellPosition(c.m_SpecialTimingWords[0]);
        conf.SetSystem35(c.m_SpecialTimingWords[1]);
        conf.SetSystem41(c.m_SpecialTimingWords[2]);
    }
}

// Puts back what ReadLabVelocimeter took, then computes two sets of scaling words, one from the
// lags and one from the pair of lab words.
void WriteLabVelocimeter(const CConfig& c, CQlConf& conf)
{
    conf.SetSystem38(c.m_Lag1);
    conf.SetSystem39(c.m_Lag2);
    conf.SetSystem52(c.m_LabWords[0]);
    conf.SetSystem53(c.m_LabWords[1]);
    conf.SetBurstSamples(c.m_BurstMode ? c.m_BurstSamples : 0);
    conf.SetSystem42(c.AnalogOutputScaleWord(c.m_AnalogOutputRangeCode, c.m_VelocityRangeCode));
    conf.SetModeFlag10(c.m_LabFlags[CConfig::kLabFlagWord58Bit10]);
    conf.SetModeFlag11(c.m_LabFlags[CConfig::kLabFlagWord58Bit11]);
    conf.SetModeFlag12(c.m_LabFlags[CConfig::kLabFlagWord58Bit12Inverted]);
    conf.SetModeFlag14(c.m_LabFlags[CConfig::kLabFlagWord58Bit14]);
    conf.SetLongInterval(c.m_LabFlags[CConfig::kLabFlagWord58Bit15]);
    conf.SetTimingFlag3(c.m_LabFlags[CConfig::kLabFlagWord20Bit3]);
    conf.SetTimingFlag10(c.m_LabFlags[CConfig::kLabFlagWord20Bit10]);
    conf.SetPowerFlag0(c.m_LabFlags[CConfig::kLabFlagWord22Bit0]);
    conf.SetPowerFlag1(c.m_LabFlags[CConfig::kLabFlagWord22Bit1]);
    conf.SetPowerLevel(c.m_LabFlags[CConfig::kLabFlagWord22Code]);
    conf.SetSystem44(c.m_LabWord460);
    conf.SetPhaseToVel1(c.m_LabTimingWords[0]);
    conf.SetUa1(c.m_LabTimingWords[1]);
    conf.SetUah1(c.m_LabTimingWords[2]);
    conf.SetPhaseToVel2(c.m_LabTimingWords[3]);
    const int code = c.m_VelocityRangeCode;
    // The fine scale covers range codes 3 to 5 here, not 4 to 6 as on the other velocimeter. It is
    // set first because both sets of scaling words below depend on it.
    conf.SetFineVelocityScaling(code >= 3 && code <= 5 ? 1 : 0);

    const bool fine = conf.IsFineVelocityScaling();
    const double scale = fine ? 3e13 : 3e12;
    WriteVelocityScaling(conf, scale, 40000000.0, c.m_Lag1, c.m_Lag2);
    // The same words for the two lab words: 494 from the first, 496 and 498 fixed, and
    // 500..504 from their ratio.
    const int a = c.m_LabWords[0], b = c.m_LabWords[1];
    // The clock is a floating point constant, so the product cannot overflow an int. At the coarse
    // scale a first lab word of 20 gives 75000 / 20 = 3750.
    conf.SetSystem46(CheckedRoundToInt<uint16_t>(GuardedDiv(scale, a * 40000000.0)));
    conf.SetDefaultSystem47();
    conf.SetDefaultSystem48();
    const double r = GuardedDiv(static_cast<double>(a), b);
    conf.SetSystem49(CheckedRoundToInt<uint16_t>(r * 65536.0));
    conf.SetSystem50(CheckedRoundToInt<uint16_t>(r * 32768.0));
    conf.SetSystem51(CheckedRoundToInt<uint16_t>(r * 16384.0));
}

} // namespace

// ---- ReadConf -------------------------------------------------------------------------------

int CConfig::ReadConf(CQlConf& conf, BOOL fromTimingWords)
{
    // Zero days counts as not set and becomes 30.
    const WORD days = conf.GetDeploymentDays();
    m_DeploymentDays = days != 0 ? days : 30.0;
    // The kind, the options and the head data come first, because the kind readers further down
    // and the modem test use them. m_Kind keeps the raw value, even an unknown one.
    m_Kind = conf.GetInstrumentType();
    m_BeamAngle = conf.GetBeamAngle();
    m_AstOption = conf.HasAstOption();
    m_HighResolution = conf.HasHrOption();
    m_SpecialModeOption = conf.HasSpecialModeOption();
    m_IsXb3rp = IsXb3rpInstrument(conf);
    // A zero word does not replace a value the model already has, so this setting can survive from
    // an earlier read.
    if (conf.GetConfigWord380() != 0)
        m_ConfigWord380 = conf.GetConfigWord380();
    // Only these two kinds with the firmware feature carry modem settings. In all other cases the
    // four fields are zeroed, so nothing of an earlier instrument stays; WriteConf writes them
    // under the same condition.
    const bool modem = (m_Kind == INSTRUMENT_TYPE_CURRENT_METER || m_Kind == INSTRUMENT_TYPE_PROFILER) &&
                       conf.HasFirmwareFeature();
    m_ModemEnabled = modem ? conf.IsModemEnabled() : 0;
    m_ModemLowPower = modem ? conf.IsModemLowPower() : 0;
    m_ModemAscii = modem ? conf.IsModemAsciiFormat() : 0;
    m_ModemDeviceId = modem ? conf.GetModemDeviceId() : 0;
    m_SerialOutputFlag = 0;
    m_HeadFrequency = conf.GetHeadFrequency() * 1000.0;

    m_T1 = conf.GetT1();
    m_T1Lag2 = conf.GetT1Lag2();
    m_T2 = conf.GetT2();
    m_T3 = conf.GetT3();
    m_T4 = conf.GetT4();
    m_T5 = conf.GetT5();
    m_PingsWord = conf.GetPings();
    m_HeadBeams = conf.GetHeadBeams();
    const WORD beams = conf.GetNumberOfBeams();
    const bool profiler = m_Kind == INSTRUMENT_TYPE_PROFILER || m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    // The profilers keep the beam count of the record. Other kinds are limited to the beams of the
    // head, so 4 in the record with a 3-beam head gives 3.
    m_Beams = profiler ? beams : std::min(beams, m_HeadBeams);
    m_TimingFlags[kTimingFlagWord20Bit1] = conf.IsTimingFlag1();
    m_TimingFlags[kTimingFlagWord20Bit3Clear] = conf.IsTimingFlag3Clear();
    m_System11 = conf.GetSystem11();
    m_System12 = conf.GetSystem12();
    m_System13 = conf.GetSystem13();
    m_DiagnosticsBeams = conf.GetDiagnosticsBeams();
    m_DiagnosticsPings = conf.GetDiagnosticsPings();
    m_System43 = conf.GetSystem43();

    // Maps an unknown kind to the current meter for the switch below. The test is a range, so it
    // depends on the kinds from velocimeter to lab velocimeter having numbers without foreign
    // values in between.
    const int kind = m_Kind >= INSTRUMENT_TYPE_VELOCIMETER && m_Kind <= INSTRUMENT_TYPE_LAB_VELOCIMETER
                         ? m_Kind
                         : INSTRUMENT_TYPE_CURRENT_METER;
    // A T5 of 128 corresponds to 512 / 128 = 4 per second. The raw kind is tested, so unknown
    // kinds never get this mode, and it must be settled before the readers compute a load from
    // pings.
    if (m_T5 == 128 && m_Kind == INSTRUMENT_TYPE_CURRENT_METER) {
        m_FourHzMode = 1;
    } else {
        m_FourHzMode = 0;
    }
    // Goes before the switch because the kind readers build on its results, for example the cell
    // count and cell size in the profile extent.
    ReadCommonSettings(*this, conf);
    switch (kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: ReadVelocimeter(*this, conf); break;
    case INSTRUMENT_TYPE_PROFILER: ReadProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: ReadWaveProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: ReadTwoBeamMeter(*this, conf); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: ReadLargeProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: ReadLabVelocimeter(*this, conf); break;
    default: ReadCurrentMeter(*this, conf); break;
    }
    m_ModeTestFlag2 = conf.IsModeTestFlag2();

    // Only the velocimeters have these three bits. For other kinds they are cleared, so bits from
    // an earlier configuration do not linger.
    if (kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        int a = 0, b = 0, c = 0;
        conf.GetTimingFlags789(a, b, c);
        m_AnalogInputBits[0] = a;
        m_AnalogInputBits[1] = b;
        m_AnalogInputBits[2] = c;
    } else {
        for (int32_t& bit : m_AnalogInputBits)
            bit = 0;
    }
    int in1 = 0, in2 = 0;
    conf.GetAnalogInputRouting(in1, in2);
    m_AnalogInput1 = in1;
    m_AnalogInput2 = in2;

    m_SettingsLoaded = 1;
    // Recalculate runs in timing word mode here whatever the caller asked for. The caller's choice
    // is stored only after it, so it affects later calculations and not this one.
    m_FromTimingWords = 1;
    const int result = Recalculate();

    // Recalculate may change the cell count, and for a high resolution profiler the count of the
    // record is to stand, so it is read again afterwards.
    if (m_Kind == INSTRUMENT_TYPE_PROFILER && m_HighResolution)
        m_Cells = static_cast<int16_t>(conf.GetNumberOfCells());
    m_FromTimingWords = fromTimingWords ? 1 : 0;
    // The value returned is that of Recalculate. It is not a sign that the record was rejected.
    return result;
}

// ---- WriteConf ------------------------------------------------------------------------------

void CConfig::WriteConf(CQlConf& conf)
{
    const int kind = m_Kind;
    // The defaults go first, so every setter below adjusts a complete record and words without a
    // setter call keep a default. Moving this later would undo what was written before it.
    conf.SetDefaultUserConfig(kind);
    conf.ClearAdvOutputFormat();
    // The scaled distances of the large profiler's special block read the pings word.
    conf.SetPings(m_PingsWord);

    // The rows every kind writes.
    conf.SetAverageInterval(m_AverageInterval);
    conf.SetTimingCode(m_PowerLevel);
    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const bool profiler = kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    if (velocimeter)
        conf.SetTimingFlags789(m_AnalogInputBits[0], m_AnalogInputBits[1], m_AnalogInputBits[2]);
    conf.SetCompassUpdateRate(m_CompassUpdateRate);
    // These kinds measure one cell: the count is written as 1 whatever the model holds, and the
    // size word takes T3 instead of a distance. An unknown kind is not among them and writes its
    // own cells and size.
    const bool singleCell = kind == INSTRUMENT_TYPE_CURRENT_METER || velocimeter;
    conf.SetNumberOfCells(singleCell ? 1 : m_Cells);
    if (singleCell)
        conf.SetCellSize(m_T3);
    else if (kind == INSTRUMENT_TYPE_TWO_BEAM_METER)
        conf.SetCellSize(DistanceToCounts(m_CellLength * 0.01));
    else
        conf.SetCellSize(DistanceToCounts(m_CellSize));
    conf.SetMeasurementInterval(m_MeasurementInterval);
    // The same word is shared as on reading. A negative interval is written as 0, since the cast
    // would turn -1 into 4294967295.
    const int32_t interval54 = profiler ? m_WaveInterval : m_DiagnosticsInterval;
    conf.SetDiagnosticsInterval(static_cast<DWORD>(std::max(interval54, 0)));
    conf.SetModeFlag0(static_cast<WORD>(m_ModeFlag0));
    if (!velocimeter && !profiler)
        conf.SetDiagnosticsEnabled(static_cast<WORD>(m_DiagnosticsEnabled));
    if (velocimeter)
        conf.SetModeFlag2(static_cast<WORD>(m_AnalogOutputEnabled));
    conf.SetModeFlag8(static_cast<WORD>(m_ModeFlag8));
    conf.SetSoundSpeed(m_SoundSpeed);
    conf.SetSalinity(m_Salinity);
    if (!velocimeter && !profiler)
        conf.SetDiagnosticsSamples(m_DiagnosticsSamples);
    if (!velocimeter) {
        conf.SetDiagnosticsBeams(m_DiagnosticsBeams);
        conf.SetDiagnosticsPings(m_DiagnosticsPings);
    }
    conf.SetAnalogInputRouting(m_AnalogInput1, m_AnalogInput2);

    // Switches on the raw kind, so the current meter and any unknown kind both end in the default
    // branch, as they do in ReadConf.
    switch (kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: WriteVelocimeter(*this, conf); break;
    case INSTRUMENT_TYPE_PROFILER: WriteProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: WriteWaveProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: WriteTwoBeamMeter(*this, conf); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: WriteLargeProfiler(*this, conf); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: WriteLabVelocimeter(*this, conf); break;
    default:
        // The format bit was cleared at the start and is set again only for these kinds, so no
        // other kind carries it.
        conf.SetAdvOutputFormat(static_cast<WORD>(m_AdvOutputFormat));
        conf.SetModeFlag9(static_cast<WORD>(m_ModeFlag9));
        conf.SetModeTestFlag12(m_SerialOutputFlag);
        break;
    }

    // The common tail.
    conf.SetCoordinateSystem(m_CoordinateSystem);
    conf.SetT1(m_T1);
    conf.SetT2(m_T2);
    conf.SetT3(m_T3);
    conf.SetT4(m_T4);
    conf.SetT5(m_T5);
    conf.SetT1Lag2(m_T1Lag2);
    conf.SetPings(m_PingsWord);
    // An alternative profile is written with four beams whatever m_Beams says. Reading the record
    // back then gives the model four beams.
    const bool altBeams = kind == INSTRUMENT_TYPE_PROFILER && !m_HighResolution && m_AltProfileFlag;
    conf.SetNumberOfBeams(altBeams ? 4 : m_Beams);
    if (kind == INSTRUMENT_TYPE_VELOCIMETER) {
        // Sampling period in s over the receive time of all beams.
        const double period = conf.GetAverageInterval() / 512.0;
        const double receive = conf.GetNumberOfBeams() * 2.0 * conf.GetT4() / 32768.0;
        int word454 = CheckedRoundToInt<uint16_t>(GuardedDiv(period, receive));
        if (conf.GetSystem39() != 0)
            word454 /= 2;
        conf.SetSystem41(word454);
    }
    conf.SetTimingFlag1(static_cast<WORD>(m_TimingFlags[kTimingFlagWord20Bit1]));
    // For the lab velocimeter WriteLabVelocimeter has already set this bit from its own flags, and
    // writing it here would overwrite that.
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        conf.SetTimingFlag3Clear(m_TimingFlags[kTimingFlagWord20Bit3Clear]);
    conf.SetSystem43(m_System43);
    conf.SetModeTestFlag2(static_cast<WORD>(m_ModeTestFlag2));
    conf.SetConfigWord380(m_ConfigWord380);
    if ((kind == INSTRUMENT_TYPE_CURRENT_METER || kind == INSTRUMENT_TYPE_PROFILER) && conf.HasFirmwareFeature()) {
        conf.SetModemEnabled(m_ModemEnabled);
        conf.SetModemLowPower(static_cast<WORD>(m_ModemLowPower));
        conf.SetModemAsciiFormat(static_cast<WORD>(m_ModemAscii));
        conf.SetModemDeviceId(m_ModemDeviceId);
    }
    conf.SetDeploymentName(CharArrayToString(m_DeploymentName, sizeof m_DeploymentName));
    conf.SetWrapMode(m_WrapMode);
    conf.SetDeploymentTime(m_DeploymentTime);
    conf.SetComments(CharArrayToString(m_Comments, sizeof m_Comments));
    conf.SetDeploymentDays(CheckedFloatToInt<uint16_t>(m_DeploymentDays));
}

// ---- ReadXb3rpRecord ------------------------------------------------------------------------

BOOL CConfig::ReadXb3rpRecord(const BYTE* record, CQlConf& conf)
{
    // This form has no length to check, so the caller must guarantee 66 readable bytes.
    return ReadXb3rpRecord(record, kXb3rpRecordSize, conf);
}

// Checks the record, builds matching hardware and head records in conf, fills the model from
// defaults and the record's settings, and lastly writes the user record. After any failed check
// neither conf nor the model has been changed.
BOOL CConfig::ReadXb3rpRecord(const BYTE* record, size_t available, CQlConf& conf)
{
    if (record == nullptr || available < kXb3rpRecordSize)
        return FALSE;
    // The length test above comes first because these reads reach up to byte 65.
    if (record[CFG_SYNC] != RECORD_SYNC || record[CFG_ID] != REC_XB3RP_CONFIG ||
        bytes::U16(record, CFG_SIZE_WORD) != kXb3rpSizeWords ||
        RecordChecksum(record, 32) != bytes::U16(record, xb3rp::CHECKSUM))
        return FALSE;

    const int frequencyKHz = bytes::U16(record, xb3rp::HEAD_FREQUENCY);
    const int recordBeams = bytes::U16(record, xb3rp::BEAMS);
    // A profiler of this platform has 2 to 4 beams; fewer than 4 build a 3-beam head and
    // more than 4 are taken as 4.
    const int beams = recordBeams < 4 ? 3 : 4;

    // A complete default instrument is set up first, since this record brings only part of what
    // the hardware and head records hold.
    conf.SetInstrumentTypeProfiler();
    conf.SetDefaultHardwareConfig(kXb3rpHardwareSerial);
    conf.SetDefaultHeadConfig("", frequencyKHz, beams);

    // The head serial fills its 12-character field whole (the default head record keeps at
    // most 11 characters and a terminator), and the matrix comes from the record.
    std::array<uint8_t, HEAD_CONFIG_SIZE> head{};
    const auto held = conf.HeadRecord();
    std::copy(held.begin(), held.end(), head.begin());
    // The copy length is that of the head field, and the record's own serial field is 12 bytes as
    // well, from 6 up to the matrix at 18. A longer field would pull matrix bytes into the serial.
    static_assert(headcfg::SERIAL_LEN == 12);
    std::memcpy(head.data() + headcfg::SERIAL, record + xb3rp::HEAD_SERIAL, headcfg::SERIAL_LEN);
    // The upper left 3 x 3 part is repacked from rows of four to rows of three. The first value of
    // the second row, for instance, moves from index 4 to index 3; a plain copy would put the
    // unused fourth column into the matrix.
    if (recordBeams == 3) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                bytes::PutI16(head.data(), headcfg::TRANSFORM_MATRIX + 2 * (row * 3 + col),
                              bytes::I16(record, xb3rp::MATRIX + 2 * (row * 4 + col)));
    } else {
        std::memcpy(head.data() + headcfg::TRANSFORM_MATRIX, record + xb3rp::MATRIX, headcfg::TRANSFORM_MATRIX_BYTES);
    }
    // Recomputed after the last change to the head bytes, over all words but the checksum word
    // itself.
    bytes::PutU16(head.data(), headcfg::CHECKSUM, RecordChecksum(head.data(), headcfg::SIZE_WORDS - 1));
    conf.SetHeadConfig(head);
    conf.SetInstrumentTypeProfiler();

    // Blanking and cell size are vertical in the record; they convert along the beam with the
    // beam angle of this head, which must be in place before the settings are built.
    m_BeamAngle = conf.GetBeamAngle();

    // These fields are settled before SetDefaults runs, so the defaults are built for this
    // platform and without the high resolution and special modes.
    m_IsXb3rp = 1;
    m_AstOption = conf.HasAstOption();
    m_HighResolution = 0;
    m_SpecialModeOption = 0;
    // Must come before the settings below, or the defaults would replace what the record says. The
    // frequency changes from kHz to Hz, as in ReadConf.
    SetDefaults(beams, INSTRUMENT_TYPE_PROFILER, frequencyKHz * 1000.0);

    m_MeasurementInterval = bytes::U16(record, xb3rp::MEASUREMENT_INTERVAL);
    m_AverageInterval = bytes::U16(record, xb3rp::AVERAGE_INTERVAL);
    // None of the fields taken from this record is a ping count, whereas ReadConf gets one from
    // its record.
    m_AutoPings = 1;
    // The factor 0.1 turns millimetres into centimetres before the beam conversion. The blanking
    // stays in centimetres, while the cell size gets a further 0.01 and is held in metres, so a
    // vertical 1000 mm enters both conversions as 100.
    m_Blanking = VerticalToBeam2(bytes::U16(record, xb3rp::BLANKING) * 0.1, m_BeamAngle);
    m_CellSize = VerticalToBeam2(bytes::U16(record, xb3rp::CELL_SIZE) * 0.1, m_BeamAngle) * 0.01;
    m_Cells = bytes::I16(record, xb3rp::CELLS);
    // The record has no compass rate among these fields, so the compass is updated once per
    // measurement.
    m_CompassUpdateRate = m_MeasurementInterval;
    m_CoordinateSystem = bytes::U16(record, xb3rp::COORDINATE_SYSTEM);

    m_SettingsLoaded = 1;
    // Here the settings lead and the timing words follow from them, the reverse of ReadConf.
    // Recalculate must therefore run before WriteConf, which copies the timing words into the
    // record.
    m_FromTimingWords = 0;
    Recalculate();
    WriteConf(conf);
    // TRUE means that the record was accepted. The result of Recalculate is not passed on to the
    // caller.
    return TRUE;
}
