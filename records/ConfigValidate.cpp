// CConfig::Validate: the check of the deployment settings against the limits of the kind and
// head frequency. It corrects what can be corrected (clamps, intervals rounded up to whole
// multiples), words each finding as the model's message (m_strConfigMessages) and shows the few notices
// a dialog puts in a box through the notice sink.
//
// A warning sets the result to 1 and the checks go on; a stop sets it to -1 and ends the
// check; a bare notice only replaces the message.
#include "records/Config.h"

#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

constexpr int kWarn = 1;
constexpr int kStop = -1;

using Text = std::optional<std::string>;

// The program's own text of the id.
Text Plain(unsigned id)
{
    std::string text;
    if (!LoadConfigMessage(id, text))
        return std::nullopt;
    return text;
}

// The program's own format of the id filled with the values.
template <typename... Args>
Text Fmt(unsigned id, Args... args)
{
    std::string format;
    if (!LoadConfigMessage(id, format))
        return std::nullopt;
    return StrPrintf(format.c_str(), args...);
}

// Prefix text + formatted text + suffix text, the two ids looked up in the model's message
// module; a missing part adds nothing.
std::string Composed(const CConfig& model, unsigned prefixId, const Text& text, unsigned suffixId)
{
    std::string result;
    std::string part;
    if (prefixId != 0 && LoadConfigMessage(model.m_hMessageModule, prefixId, part))
        result += part;
    if (text)
        result += *text;
    if (suffixId != 0 && LoadConfigMessage(model.m_hMessageModule, suffixId, part))
        result += part;
    return result;
}

// Replaces the model's message; a text that could not be loaded leaves it as it was.
void SetMessage(CConfig& model, const Text& text)
{
    if (text)
        model.m_strConfigMessages = *text;
}


// v rounded up to a whole multiple of step (v itself when step is not positive).
int64_t RoundUpToMultiple(int64_t v, int64_t step)
{
    if (step <= 0)
        return v;
    const int64_t q = v / step + (v % step > 0 ? 1 : 0);
    return q * step;
}

bool Outside(double v, double lo, double hi) { return v < lo || v > hi; }

// Band index: below 410,000 / 610,000 / 1,010,000 / above.
int Band4(double f) { return f < kBand410k ? 0 : f < kBand610k ? 1 : f < kBand1010k ? 2 : 3; }

// Range limits of one band: warnings first, then the stops.
struct ProfileLimits {
    double warnBlanking;
    double warnCellSize;
    double warnRange;
    double blankingLow, blankingHigh;
    double cellLow, cellHigh;
    double stopRange;
};

// Profilers without HR, by Band4; the range limits of band 0 are the profiler's (kind 2).
constexpr ProfileLimits kProfilerLimits[4] = {
    {1.0, 1.0, 70.0, 1.0, 40.0, 1.0, 8.0, 100.0},
    {0.5, 1.0, 40.0, 0.3, 40.0, 0.5, 8.0, 70.0},
    {0.4, 0.5, 25.0, 0.2, 15.0, 0.25, 4.0, 40.0},
    {0.1, 0.1, 10.0, 0.05, 8.0, 0.1, 2.0, 20.0},
};
// The wave profiler (kind 3) below 410,000 allows a longer profile.
constexpr double kWaveProfilerWarnRange410k = 100.0;
constexpr double kWaveProfilerStopRange410k = 120.0;

// Two-beam meter: below 610,000 / below 1,010,000 / above.
constexpr ProfileLimits kTwoBeamLimits[3] = {
    {0.5, 1.0, 40.0, 0.3, 40.0, 0.5, 8.0, 70.0},
    {0.4, 0.2, 25.0, 0.2, 15.0, 0.2, 8.0, 40.0},
    {0.1, 0.1, 10.0, 0.05, 8.0, 0.1, 4.0, 20.0},
};

// Large profiler: below 210,000 / above.
constexpr ProfileLimits kLargeProfilerLimits[2] = {
    {2.0, 2.0, 200.0, 1.0, 80.0, 2.0, 20.0, 350.0},
    {1.0, 1.0, 100.0, 1.0, 30.0, 1.0, 10.0, 200.0},
};

// Wave profiler depth and wave cell size, and the profiler's wave cell size: by band.
struct Range {
    double low, high;
};
constexpr Range kWaveDepthRange[3] = {{20.0, 120.0}, {5.0, 70.0}, {2.0, 40.0}};
constexpr double kWaveDepthWarnHigh[3] = {100.0, 55.0, 35.0};
constexpr Range kWaveCellSizeRange[3] = {{1.0, 4.4}, {1.0, 8.0}, {0.5, 4.0}};
constexpr double kAstWindowStartTop[3] = {100.5, 60.0, 40.0};
constexpr Range kProfilerWaveCellRange[4] = {{2.0, 4.4}, {2.0, 8.0}, {1.0, 4.0}, {0.5, 2.0}};
constexpr double kProfilerBlankingWarn[4] = {1.0, 0.5, 0.4, 0.1};

// Band index of the wave rules: below 410,000 / below 610,000 / above.
int Band3(double f) { return f < kBand410k ? 0 : f < kBand610k ? 1 : 2; }

// The warnings and stops on blanking b, vertical cell size c and profile range p; maxCells > 0
// adds the cell-count stop between them. Returns -1 at a stop, else the updated result.
int CheckProfileLimits(CConfig& model, const ProfileLimits& l, double b, double c, double p, int cells, int maxCells, int result)
{
    if (b < l.warnBlanking) {
        SetMessage(model, Composed(model, 0, Fmt(IDS_BLANKING_BELOW, l.warnBlanking), IDS_VELOCITY_ERRORS));
        result = kWarn;
    }
    if (c < l.warnCellSize) {
        SetMessage(model, Composed(model, 0, Fmt(IDS_CELL_SIZE_BELOW, l.warnCellSize), IDS_VELOCITY_ERRORS));
        result = kWarn;
    }
    if (p > l.warnRange) {
        SetMessage(model, Composed(model, 0, Fmt(IDS_PROFILING_RANGE_ABOVE, l.warnRange), IDS_VELOCITY_ERRORS));
        result = kWarn;
    }
    if (maxCells > 0 && cells > maxCells) {
        SetMessage(model, Fmt(IDS_MAX_CELLS, maxCells));
        return kStop;
    }
    if (Outside(b, l.blankingLow, l.blankingHigh)) {
        SetMessage(model, Fmt(IDS_INVALID_BLANKING, l.blankingLow, l.blankingHigh));
        return kStop;
    }
    if (Outside(c, l.cellLow, l.cellHigh)) {
        SetMessage(model, Fmt(IDS_INVALID_CELL_SIZE, l.cellLow, l.cellHigh));
        return kStop;
    }
    if (p > l.stopRange) {
        SetMessage(model, Composed(model, 0, Fmt(IDS_PROFILE_RANGE_ABOVE, l.stopRange), IDS_REDUCE_CELLS));
        return kStop;
    }
    return result;
}

// The stops on the diagnostics samples: they must fit between two measurements (M, A) and
// within the diagnostics interval. FALSE after a stop.
bool DiagnosticsSamplesFit(CConfig& model, int samples, int32_t interval, int M, int A)
{
    const int s = std::max(M - A - 5, 0);
    if (samples > s) {
        SetMessage(model, Fmt(IDS_DIAG_SAMPLES_MEASUREMENT, M, A, s));
        return false;
    }
    if (samples > interval) {
        SetMessage(model, Fmt(IDS_DIAG_SAMPLES_INTERVAL, static_cast<int>(interval), static_cast<int>(interval)));
        return false;
    }
    return true;
}

// The diagnostics interval raised to hold the average interval, the samples and 5 s, and to at
// least one measurement interval, then rounded up to whole measurement intervals.
int32_t RoundedDiagnosticsInterval(int32_t interval, uint16_t average, uint16_t samples, uint16_t measurement)
{
    const int64_t raised =
        std::max<int64_t>({interval, static_cast<int64_t>(average) + samples + 5, measurement});
    return SaturateCast<int32_t>(RoundUpToMultiple(raised, measurement));
}

} // namespace

void CConfig::ShowMessage()
{
    if (m_NoticeSink != nullptr)
        m_NoticeSink->Notice(m_strConfigMessages, NOTICE_INFORMATION);
}

int CConfig::Validate()
{
    m_MeasurementLoad = std::min<int16_t>(m_MeasurementLoad, 100);
    if (!(m_BatteryCapacity > 0.0001))
        m_BatteryCapacity = 1.0;
    if (!(m_Salinity >= 0.0))
        m_Salinity = 0.0;

    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return ValidateVelocimeter();
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER: return ValidateProfiler();
    case INSTRUMENT_TYPE_TWO_BEAM_METER: return ValidateTwoBeamMeter();
    case INSTRUMENT_TYPE_LARGE_PROFILER: return ValidateLargeProfiler();
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return ValidateLabVelocimeter();
    default: return ValidateCurrentMeter();
    }
}

int CConfig::ValidateVelocimeter()
{
    int result = 0;
    double n = std::ceil(GuardedDiv(m_T3 * 32768.0, m_SamplingRate * 10.0 * 3.0));
    if (m_Lag2 != 0)
        n = std::trunc(n / 2.0);

    m_MeasurementInterval = std::min<uint16_t>(m_MeasurementInterval, 32400);
    m_strConfigMessages.clear();

    const int needed = VelocimeterLoadCount(CheckedFloatToInt<int>(n), m_VelocityRangeCode);
    if (m_MeasurementLoad < needed) {
        if (!m_FromTimingWords && !m_SettingsLoaded) {
            SetMessage(*this, Composed(*this, IDS_INVALID_CONFIGURATION, std::nullopt, IDS_INCREASE_VELOCITY_RANGE));
            return kStop;
        }
        SetMessage(*this, Plain(IDS_LOAD_INCREASED));
        result = kWarn;
        m_MeasurementLoad = SaturateCast<int16_t>(needed);
    }

    m_T4 = std::min<uint16_t>(m_T4, 200);

    if (m_BurstMode) {
        double rate = m_SamplingRate;
        if (m_VelocimeterFlags[kVelocimeterFlagWord58Bit6]) {
            if (m_SamplingRateCode == 4)
                rate = 15.55;
            else if (m_SamplingRateCode == 6)
                rate = 61.7;
        }
        // A rate of 0 leaves no time for the burst at all.
        if (std::ceil(GuardedDiv(m_BurstSamples, rate, kUnbounded)) + 5.0 > m_MeasurementInterval) {
            SetMessage(*this, Plain(IDS_BURST_INTERVAL_SHORT));
            return kStop;
        }
    }

    if (m_AnalogInput1 == 1 && m_AnalogInput2 == 1) {
        SetMessage(*this, Plain(IDS_ANALOG_INPUTS_SLOW));
        return kStop;
    }
    return result;
}

// ---- Profiler and wave profiler --------------------------------------------------------------

int CConfig::ValidateProfiler()
{
    LimitProfilerIntervals();
    FitProfilerWaveBursts();
    const uint16_t M = m_MeasurementInterval;
    const uint16_t A = m_AverageInterval;
    ApplySuvModeLimits();
    const VerticalProfile v = ProfilerVerticalProfile();

    int result = 0;
    if (!m_FromTimingWords) {
        result = CheckProfilerSettings(v, M, A);
        if (result == kStop)
            return kStop;
    }

    // Only one analog input can carry the wave sensor's data.
    if (m_AnalogInput1 >= 2 && m_AnalogInput2 >= 2) {
        SetMessage(*this, Composed(*this, IDS_ANALOG_INPUTS_WAVE, std::nullopt, IDS_CHANGE_SETTING));
        return kStop;
    }
    if (m_FromTimingWords && M != A)
        m_TimingFlags[kTimingFlagWord20Bit1] = 0;
    return result;
}

void CConfig::LimitProfilerIntervals()
{
    // The vertical (Z) cell needs at least two cells.
    if (m_ZCellEnabled)
        m_Cells = std::max<int16_t>(m_Cells, 2);

    // The average interval fits in the measurement interval, and the modem's transfer time
    // after it.
    m_AverageInterval = std::min(m_AverageInterval, m_MeasurementInterval);
    if (m_ModemEnabled) {
        int t = std::max<int>(m_MeasurementInterval, m_AverageInterval + 60);
        if (!m_SettingsLoaded) {
            m_AverageInterval = SaturateCast<uint16_t>(LimitAverageInterval(t));
            t = std::max(m_AverageInterval + 60, t);
        }
        if (m_MeasurementInterval < t) {
            m_MeasurementInterval = SaturateCast<uint16_t>(t);
            SetMessage(*this, Plain(IDS_MODEM_INTERVAL));
            ShowMessage();
        }
    }

    // The compass is read at most once a measurement.
    m_CompassUpdateRate = std::min(m_CompassUpdateRate, m_MeasurementInterval);
}

void CConfig::FitProfilerWaveBursts()
{
    if (!m_WaveEnabled) {
        m_WaveStoreFlags[kWaveStoreWord68Bit14] = 0;
        return;
    }
    const uint16_t before = m_MeasurementInterval;
    if (m_WaveSamples == 0) {
        m_MeasurementInterval = SaturateCast<uint16_t>(m_AverageInterval + 10);
        m_WaveInterval = m_MeasurementInterval;
    } else {
        // The wave interval holds an ensemble, the burst and its processing, in whole
        // measurement intervals of at least a minute.
        const int64_t interval = std::max<int>(m_MeasurementInterval, 60);
        m_WaveSamples = std::min(m_WaveSamples, 65535);
        const double rate = GetWaveSamplingRate(m_WaveDataKind);
        const int64_t burst = CheckedFloatToInt<int64_t>(std::trunc(GuardedDiv(m_WaveSamples, rate)));
        const int64_t need = m_AverageInterval + burst + (m_WaveStoreFlags[kWaveStoreWord68Bit14] ? 110 : 10);
        const int64_t wave = std::max({static_cast<int64_t>(m_WaveInterval), need, interval});
        m_WaveInterval = SaturateCast<int32_t>(RoundUpToMultiple(wave, interval));
        m_MeasurementInterval = SaturateCast<uint16_t>(interval);
    }
    if (m_MeasurementInterval != before) {
        m_strConfigMessages = kIntervalNoticeLine1;
        m_strConfigMessages += kIntervalNoticeLine2;
        ShowMessage();
    }
}

void CConfig::ApplySuvModeLimits()
{
    // SUV mode runs in beam coordinates and keeps the analog inputs for itself.
    if (!m_SuvMode)
        return;
    m_CoordinateSystem = 0;
    if (m_AnalogInput1 == 2 || m_AnalogInput1 == 3)
        m_AnalogInput1 = 0;
    if (m_AnalogInput2 == 2 || m_AnalogInput2 == 3)
        m_AnalogInput2 = 0;
}

CConfig::VerticalProfile CConfig::ProfilerVerticalProfile()
{
    const double cosBeam = CosBeamAngle(m_BeamAngle);
    VerticalProfile v;
    v.blanking = RoundToScale(m_Blanking * 0.01 * cosBeam, m_HighResolution ? 200.0 : 20.0);
    v.cell = m_HighResolution ? BeamToVertical3(m_CellSize, m_BeamAngle) : BeamToVertical2(m_CellSize, m_BeamAngle);
    v.range = m_Cells * v.cell;
    if (m_HighResolution) {
        // The second lag samples at 16 Hz at most, and its cell is at most three cells long.
        if (m_HrSecondLag)
            m_SamplingRateCode = std::min(m_SamplingRateCode, 4);
        m_T3Lag2 = SaturateCast<uint16_t>(
            std::min<int64_t>(m_T3Lag2, 3 * static_cast<int64_t>(DistanceToCounts(m_CellSize))));
    }
    return v;
}

int CConfig::CheckProfilerSettings(const VerticalProfile& v, uint16_t M, uint16_t A)
{
    int result = 0;
    m_strConfigMessages.clear();
    if (m_ModemEnabled && m_ModemLowPower) {
        SetMessage(*this, Plain(IDS_MODEM_LOW_POWER));
        result = kWarn;
    }
    return m_HighResolution ? CheckHrProfiler(v, M, A, result) : CheckStandardProfiler(v, M, A, result);
}

int CConfig::CheckStandardProfiler(const VerticalProfile& v, uint16_t M, uint16_t A, int result)
{
    // Blanking, cell size, cells and profile range against the limits of the band.
    const int band = Band4(m_HeadFrequency);
    ProfileLimits limits = kProfilerLimits[band];
    if (band == 0 && m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        limits.warnRange = kWaveProfilerWarnRange410k;
        limits.stopRange = kWaveProfilerStopRange410k;
    }
    result = CheckProfileLimits(*this, limits, v.blanking, v.cell, v.range, m_Cells, 96, result);
    if (result == kStop)
        return kStop;

    // The Z cell's size and blanking.
    if (m_ZCellEnabled) {
        if (Outside(m_ZCellSize, 0.4, 1.5)) {
            m_strConfigMessages = StrPrintf(kZCellSizeFormat, 0.4, 1.5);
            return kStop;
        }
        if (Outside(m_ZCellBlanking * 0.01, 0.1, 2.5)) {
            m_strConfigMessages = StrPrintf(kZCellBlankingFormat, 0.1, 2.5);
            return kStop;
        }
    }

    if (!m_WaveEnabled)
        return result;
    result = WarnProfilerWaves(v.blanking, A, result);
    const bool fits =
        m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER ? WaveProfilerWaveCellFits() : ProfilerWaveCellFits(v.cell);
    if (!fits)
        return kStop;

    // Waves need two seconds between the end of the average and the next measurement.
    if (M < A + 2) {
        SetMessage(*this, Composed(*this, IDS_INVALID_CONFIGURATION, std::nullopt, IDS_PROFILE_INTERVAL_SHORT));
        return kStop;
    }
    return result;
}

int CConfig::WarnProfilerWaves(double b, uint16_t A, int result)
{
    const double f = m_HeadFrequency;
    const bool waveProfiler = m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    const int wband = Band3(f);
    if (waveProfiler && A < 55) {
        SetMessage(*this, Fmt(m_AstOption ? IDS_MIN_AVERAGE_ADAPTIVE_AST : IDS_MIN_AVERAGE_ADAPTIVE_CELL, 55));
        result = kWarn;
    }
    if (waveProfiler) {
        if (m_WaveDepth < b) {
            SetMessage(*this, Fmt(IDS_WAVE_DEPTH_QUALITY, b));
            result = kWarn;
        } else if (m_WaveDepth > kWaveDepthWarnHigh[wband]) {
            SetMessage(*this, Fmt(IDS_WAVE_DEPTH_QUALITY, kWaveDepthWarnHigh[wband]));
            result = kWarn;
        }
    }
    if (!m_AstOption) {
        const double limit = f < kBand610k ? 45.0 : 25.0;
        if (waveProfiler && m_WaveCellMode == 0 && m_WaveCellPosition * 0.01 > limit) {
            SetMessage(*this, Composed(*this, 0, Fmt(IDS_WAVE_CELL_POSITION_ABOVE, limit), IDS_MAX_RANGE_SCATTERING));
            result = kWarn;
        }
    } else if (m_WaveCellMode == 0 && m_AstEnabled && Outside(m_AstQualityThreshold, 70.0, 110.0)) {
        SetMessage(*this, Composed(*this, IDS_AST_THRESHOLD_VARIES, Fmt(IDS_RECOMMENDED_VALUES, 70, 110), 0));
        result = kWarn;
    }
    if (m_WaveSamples == 0) {
        SetMessage(*this, Plain(IDS_CONTINUOUS_MODE));
        result = kWarn;
    }
    return result;
}

bool CConfig::WaveProfilerWaveCellFits()
{
    const double f = m_HeadFrequency;
    const int wband = Band3(f);
    const Range depth = kWaveDepthRange[wband];
    if (Outside(m_WaveDepth, depth.low, depth.high)) {
        SetMessage(*this, Fmt(IDS_INVALID_DEPTH, depth.low, depth.high));
        return false;
    }
    if (m_WaveCellMode != 0)
        return true;
    const Range size = kWaveCellSizeRange[wband];
    if (Outside(m_WaveCellSize, size.low, size.high)) {
        SetMessage(*this, Fmt(IDS_INVALID_WAVE_CELL_SIZE, size.low, size.high));
        return false;
    }
    if (m_AstOption)
        return AstWindowFits(wband);
    const double low = m_WaveCellSize + (f < kBand610k ? 0.5 : 0.3);
    const double high = f < kBand610k ? 70.0 : 40.0;
    if (Outside(m_WaveCellPosition * 0.01, low, high)) {
        SetMessage(*this, Fmt(IDS_INVALID_CELL_POSITION, low, high));
        return false;
    }
    return true;
}

bool CConfig::AstWindowFits(int wband)
{
    const double low = m_WaveCellSize + 0.1;
    const double high = kAstWindowStartTop[wband] - m_WaveCellSize;
    if (Outside(m_AstWindowStart, low, high)) {
        SetMessage(*this, Fmt(IDS_INVALID_AST_WINDOW_START, low, high));
        return false;
    }
    const double start = m_AstWindowStart;
    Range window;
    if (wband == 0)
        window = {4.0, std::min(120.0 - start, 47.0)};
    else if (wband == 1)
        window = {2.0, std::min(2.0 * (60.0 - start), 47.0)};
    else
        window = {1.0, std::min(2.0 * (42.0 - start), 47.0)};
    if (Outside(m_AstWindowSize, window.low, window.high)) {
        SetMessage(*this, Fmt(IDS_INVALID_AST_WINDOW_SIZE, window.low, window.high));
        return false;
    }
    if (m_AstEnabled && m_AstQualityThreshold < 50) {
        SetMessage(*this, Fmt(IDS_INVALID_AST_THRESHOLD, 50));
        return false;
    }
    return true;
}

bool CConfig::ProfilerWaveCellFits(double c)
{
    const Range size = kProfilerWaveCellRange[Band4(m_HeadFrequency)];
    const double low = std::max(size.low, c);
    if (Outside(m_WaveCellSize, low, size.high)) {
        SetMessage(*this, Fmt(IDS_INVALID_WAVE_CELL_SIZE, low, size.high));
        return false;
    }
    return true;
}

int CConfig::CheckHrProfiler(const VerticalProfile& v, uint16_t M, uint16_t A, int result)
{
    const double f = m_HeadFrequency;
    const double b = v.blanking;
    const double c = v.cell;
    const double P = v.range;
    const bool high = f >= kBand1010k;

    // Blanking, cells, cell size and profile range of the band.
    const double warnBlanking = kProfilerBlankingWarn[Band4(f)];
    if (b < warnBlanking) {
        SetMessage(*this, Composed(*this, 0, Fmt(IDS_BLANKING_BELOW, warnBlanking), IDS_VELOCITY_ERRORS));
        result = kWarn;
    }
    if (m_HrMaxVelocity > m_HorizontalVelocityRange) {
        SetMessage(*this, Plain(IDS_VELOCITY_RANGE_LOWER));
        result = kWarn;
    }
    if (m_Cells > 128) {
        SetMessage(*this, Fmt(IDS_MAX_CELLS_PULSE, 128));
        return kStop;
    }
    const Range blanking = high ? Range{0.03, 1.5} : Range{0.2, 3.0};
    if (Outside(b, blanking.low, blanking.high)) {
        SetMessage(*this, Fmt(IDS_INVALID_BLANKING, blanking.low, blanking.high));
        return kStop;
    }
    const Range cell = high ? Range{0.007, 0.15} : Range{0.02, 0.3};
    if (Outside(c, cell.low, cell.high) || m_T3 == 0) {
        SetMessage(*this, Fmt(IDS_INVALID_CELL_SIZE_MM, CheckedRoundToInt<int>(cell.low * 1000.0),
                       CheckedRoundToInt<int>(cell.high * 1000.0)));
        return kStop;
    }
    const double g = high ? 2000000.0 : 1000000.0;
    const double rangeLimit = std::cos(25.0 / kDegreesPerRadian) * 750.0 / (g / 18.0) * 488.0;
    if (P > rangeLimit) {
        SetMessage(*this, Composed(*this, 0, Fmt(IDS_PROFILE_RANGE_ABOVE, rangeLimit), IDS_REDUCE_CELLS));
        return kStop;
    }
    return CheckHrPings(M, A, result);
}

// The burst between two measurements, and the pings of the average.
int CConfig::CheckHrPings(uint16_t M, uint16_t A, int result)
{
    const bool high = m_HeadFrequency >= kBand1010k;
    if (m_BurstMode) {
        const double burst =
            RoundHalfAway(static_cast<double>(m_BurstSamples) / SamplingRateFromCode(m_SamplingRateCode));
        if (M - 2.0 < burst) {
            SetMessage(*this, Plain(IDS_BURST_INTERVAL_SHORT));
            return kStop;
        }
    }
    const int64_t pings = m_PingsWord;
    if (static_cast<int64_t>(m_T3) * pings * A < (high ? 12 : 15)) {
        SetMessage(*this, Plain(m_BurstMode ? IDS_INVALID_CONFIG_RATE : IDS_INVALID_CONFIG_LOAD));
        return kStop;
    }
    const int64_t cellCounts = (static_cast<int64_t>(DistanceToCounts(m_CellSize)) + 128) / 256;
    if (cellCounts * pings * A > 32766) {
        SetMessage(*this, Plain(IDS_INVALID_CONFIG_AVERAGE));
        result = kWarn;
    }
    if (m_Lag2 != 0 && static_cast<int64_t>(m_T3Lag2) * pings * A > 32767) {
        SetMessage(*this, Plain(IDS_INVALID_CONFIG_EXTENDED));
        result = kWarn;
    }
    if (m_HrSecondLag && m_HrSecondBlanking < 5.0) {
        m_strConfigMessages = kSecondLagStopText;
        return kStop;
    }
    return result;
}

// ---- Other kinds ----------------------------------------------------------------------------

int CConfig::ValidateTwoBeamMeter()
{
    int result = 0;
    m_AverageInterval = std::min(m_AverageInterval, m_MeasurementInterval);
    m_StageWords[0] = std::min<uint16_t>(m_StageWords[0], 120);
    const double b = BeamToVertical2(m_Blanking * 0.01, m_BeamAngle);
    const double c = BeamToVertical2(m_CellSize, m_BeamAngle);
    const double P = m_Cells * c;

    if (!m_FromTimingWords) {
        m_strConfigMessages.clear();
        const double f = m_HeadFrequency;
        const int band = f < kBand610k ? 0 : f < kBand1010k ? 1 : 2;
        result = CheckProfileLimits(*this, kTwoBeamLimits[band], b, c, P, m_Cells, 0, result);
        if (result == kStop)
            return kStop;
    }

    int64_t n = m_AverageInterval;
    if (m_WaveEnabled)
        n += 5 + m_StageWords[0];
    if (m_DiagnosticsEnabled)
        n += m_DiagnosticsSamples + 2;
    if (n > m_MeasurementInterval) {
        SetMessage(*this, Composed(*this, IDS_INVALID_CONFIGURATION, std::nullopt, IDS_INTERVAL_TOO_SHORT));
        return kStop;
    }
    return result;
}

int CConfig::ValidateLargeProfiler()
{
    int result = 0;
    m_AverageInterval = std::min(m_AverageInterval, m_MeasurementInterval);
    m_CompassUpdateRate = std::min(m_CompassUpdateRate, m_MeasurementInterval);

    if (m_DiagnosticsEnabled) {
        m_DiagnosticsInterval = RoundedDiagnosticsInterval(m_DiagnosticsInterval, m_AverageInterval,
                                                           m_DiagnosticsSamples, m_MeasurementInterval);
    }

    if (m_CalendarEnabled) {
        m_MeasurementInterval = std::max<uint16_t>(m_MeasurementInterval, 3);
        m_CalendarInterval1 = std::max(m_CalendarInterval1, 3);
        m_CalendarInterval2 = std::max(m_CalendarInterval2, 3);
        const int64_t avg = std::min<int64_t>({m_AverageInterval, m_MeasurementInterval - 2,
                                               static_cast<int64_t>(m_CalendarInterval1) - 2,
                                               static_cast<int64_t>(m_CalendarInterval2) - 2});
        m_AverageInterval = SaturateCast<uint16_t>(avg);
        const double today = GetClock().Today().GetDate();
        m_CalendarStart = std::max(m_CalendarStart, today);
        m_CalendarEnd = std::max({m_CalendarEnd, today, m_CalendarStart});
    }

    const uint16_t M = m_MeasurementInterval;
    const uint16_t A = m_AverageInterval;
    const double b = BeamToVertical2(m_Blanking * 0.01, m_BeamAngle);
    const double c = BeamToVertical2(m_CellSize, m_BeamAngle);
    const double P = m_Cells * c;
    if (!m_FromTimingWords) {
        m_strConfigMessages.clear();
        const int band = m_HeadFrequency < kBand210k ? 0 : 1;
        result = CheckProfileLimits(*this, kLargeProfilerLimits[band], b, c, P, m_Cells, 0, result);
        if (result == kStop)
            return kStop;
    }

    if (m_AnalogInput1 >= 2 && m_AnalogInput2 >= 2) {
        SetMessage(*this, Composed(*this, IDS_ANALOG_INPUTS_WAVE, std::nullopt, IDS_CHANGE_SETTING));
        return kStop;
    }

    if (m_DiagnosticsEnabled && m_SettingsLoaded
        && !DiagnosticsSamplesFit(*this, m_DiagnosticsSamples, m_DiagnosticsInterval, M, A))
        return kStop;

    if (m_FromTimingWords && M != A)
        m_TimingFlags[kTimingFlagWord20Bit1] = 0;
    return result;
}

int CConfig::ValidateLabVelocimeter()
{
    m_SamplingRateCode = std::clamp(m_SamplingRateCode, 1, 25);
    m_SamplingRate = m_SamplingRateCode;
    m_AverageInterval = static_cast<uint16_t>(50000 / m_SamplingRateCode);
    if (m_LabFlags[kLabFlagWord20Bit10] == 0)
        m_AnalogInputBits[1] = 1;
    m_strConfigMessages.clear();
    return 0;
}

int CConfig::ValidateCurrentMeter()
{
    int result = 0;

    // The average fits in the measurement interval, and the diagnostics run in whole
    // measurement intervals.
    m_AverageInterval = std::min(m_AverageInterval, m_MeasurementInterval);
    if (m_DiagnosticsEnabled) {
        m_DiagnosticsInterval = RoundedDiagnosticsInterval(m_DiagnosticsInterval, m_AverageInterval,
                                                           m_DiagnosticsSamples, m_MeasurementInterval);
    }

    // The modem's transfer time (and the diagnostics samples) must fit in the interval.
    if (m_ModemEnabled) {
        const auto transfer = [this](int avg) {
            const int need = m_DiagnosticsEnabled ? m_DiagnosticsSamples + 60 + avg : avg + 60;
            return std::max<int>(m_MeasurementInterval, need);
        };
        int t = transfer(m_AverageInterval);
        if (!m_SettingsLoaded) {
            m_AverageInterval = SaturateCast<uint16_t>(LimitAverageInterval(t));
            t = transfer(m_AverageInterval);
        }
        if (m_MeasurementInterval < t) {
            m_MeasurementInterval = SaturateCast<uint16_t>(t);
            SetMessage(*this, Plain(IDS_MODEM_INTERVAL));
            ShowMessage();
        }
    }

    // Serial CT measurements need time of their own.
    if (m_ModeFlag9) {
        if (m_AverageInterval < 15) {
            m_AverageInterval = 15;
            m_MeasurementInterval = std::max<uint16_t>(m_MeasurementInterval, 15);
            SetMessage(*this, Plain(IDS_SERIAL_CT_INTERVAL));
            ShowMessage();
        }
        if (m_MeasurementInterval < m_AverageInterval + 2) {
            m_MeasurementInterval = SaturateCast<uint16_t>(m_AverageInterval + 2);
            SetMessage(*this, Plain(IDS_SERIAL_CT_INTERVAL));
            ShowMessage();
        }
    }

    // The compass is read at most once a measurement; serial output needs a long average and
    // a compass reading every second.
    m_CompassUpdateRate = std::min(m_CompassUpdateRate, m_MeasurementInterval);
    if (m_SerialOutputFlag) {
        m_AverageInterval = std::max<uint16_t>(m_AverageInterval, 58);
        m_MeasurementInterval =
            std::max<uint16_t>(m_MeasurementInterval, SaturateCast<uint16_t>(m_AverageInterval + 2));
        m_CompassUpdateRate = 1;
    }

    const uint16_t M = m_MeasurementInterval;
    const uint16_t A = m_AverageInterval;

    // Settings read from the timing words are taken as they are.
    if (m_FromTimingWords) {
        if (M != A)
            m_TimingFlags[kTimingFlagWord20Bit1] = 0;
        return result;
    }

    // Findings on the user's own settings: the modem's low-power mode, blanking, pings, pulse.
    m_strConfigMessages.clear();
    if (m_ModemEnabled && m_ModemLowPower) {
        SetMessage(*this, Plain(IDS_MODEM_LOW_POWER));
        result = kWarn;
    }
    if (Outside(m_Blanking * 0.01, 0.35, 5.0)) {
        SetMessage(*this, Fmt(IDS_INVALID_BLANKING, 0.35, 5.0));
        return kStop;
    }
    if (static_cast<double>(m_PingsWord) * m_ReceiveRange * m_Beams > 69000.0) {
        SetMessage(*this, Composed(*this, IDS_INVALID_CONFIGURATION, std::nullopt, IDS_TOO_MANY_PINGS));
        return kStop;
    }
    // No beams leave no time for any pulse.
    if (m_ReceiveRange < GuardedDiv(m_PulseLength, m_Beams * 0.066, kUnbounded)) {
        SetMessage(*this, Composed(*this, IDS_INVALID_CONFIGURATION, std::nullopt, IDS_PULSE_TOO_LONG));
        return kStop;
    }

    // The diagnostics samples fit between measurements and in the diagnostics interval.
    if (m_DiagnosticsEnabled && m_SettingsLoaded
        && !DiagnosticsSamplesFit(*this, m_DiagnosticsSamples, m_DiagnosticsInterval, M, A))
        return kStop;
    return result;
}
