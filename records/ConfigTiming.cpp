// Settings and timing words of CConfig: the defaults of a kind, the derived defaults, the
// timing words computed from the settings, and Recalculate, which brings both sides into
// agreement in the direction m_FromTimingWords names and then validates and predicts.
//
// Divisions by values that may come from a file (the average interval, the sampling rate)
// go through GuardedDiv; counts are clamped into their 16-bit words.
#include "records/Config.h"

#include "platform/Checked.h"
#include "records/QlConf.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The Z cell conversions take this frequency as an explicit argument in both directions, in
// ZCellToHardware and in RecalculateProfiler. The range word is the exception: CountToRange is
// called without it.
constexpr double kZCellFrequency = 2000000.0;

// A word as the signed count the conversions take.
int16_t S16(uint16_t w) { return static_cast<int16_t>(w); }

} // namespace

// ---- SetDefaults ----------------------------------------------------------------------------

namespace {

// The settings a kind starts from; frequencyHz is the head frequency of the kinds that have
// several.

void VelocimeterDefaults(CConfig& c)
{
    c.m_HeadFrequency = 6000000.0;
    c.m_SamplingRateCode = 3;
    // This code later selects both lags, the load count and, in the derived defaults, the
    // recommended power level, so it has to be in place before ApplyKindDefaults runs.
    c.m_VelocityRangeCode = 4;
    c.m_BurstMode = 0;
    c.m_BurstSamples = 10;
    c.m_SoundSpeed = 1525.0;
    c.m_Salinity = 35.0;
    c.m_MeasurementInterval = 600;
    c.m_CoordinateSystem = 0;
    c.m_ModeFlag0 = 0;
    c.m_EnvironmentCode = 0;
    c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] = 0;
    c.m_VelocimeterFlags[CConfig::kVelocimeterModeCode] = 3;
    c.m_DeploymentDays = 1.0;
}

// Reads m_HighResolution and m_BeamAngle, which SetDefaults does not assign, so the caller has to
// set them beforehand. The high-resolution branch sets no cell count: m_Cells stays at the 1 from
// SetDefaults until RecalculateProfiler counts the cells that fit the lag.
void ProfilerDefaults(CConfig& c, double frequencyHz)
{
    c.m_HeadFrequency = frequencyHz;
    c.m_ZCellEnabled = 0;
    if (!c.m_HighResolution) {
        c.m_MeasurementInterval = 600;
        c.m_Cells = 20;
        c.m_CellSize = c.DefaultCellSize();
        // Derived from the cell size assigned just above, so the two lines cannot be swapped. The
        // beam angle converts the size along the slanted beam to a vertical one first.
        c.m_ZCellSize = c.ZCellSizeForCellSize(BeamToVertical2(c.m_CellSize, c.m_BeamAngle));
        c.m_CompassUpdateCode = 2;
        c.m_DeploymentCode = 0;
        c.m_DeploymentDays = 30.0;
    } else {
        c.m_MeasurementInterval = 1;
        // Sizes are in metres; the conversion to timing words multiplies by 100 to get
        // centimetres. The vertical size of 5 cm, or 3 cm from kBand1010k up, is stretched along
        // the beam.
        c.m_CellSize = VerticalToBeam5(c.m_HeadFrequency < kBand1010k ? 0.05 : 0.03, c.m_BeamAngle);
        c.m_HrMaxVelocity = 0.25;
        c.m_HrProfileRange[0] = 2.0;
        c.m_HrProfileRange[1] = 2.0;
        // Mode 1 makes HrProfilerDerivedDefaults take the lag from half of m_HrProfileRange[1],
        // here 2.0 * 0.5 = 1.0 vertically.
        c.m_HrLagMode = 1;
        c.m_HrSecondLag = 0;
        c.m_DeploymentCode = 0;
        c.m_DeploymentDays = 1.0;
    }
}

void WaveProfilerDefaults(CConfig& c, double frequencyHz)
{
    c.m_HeadFrequency = frequencyHz;
    if (c.m_HeadFrequency >= kBand410k) {
        c.m_MeasurementInterval = 600;
        c.m_Cells = 20;
        c.m_WaveDataKind = 0;
    } else {
        c.m_MeasurementInterval = 900;
        c.m_Cells = 40;
        c.m_WaveDataKind = 2;
    }
    c.m_CellSize = c.DefaultCellSize();
    c.m_WaveEnabled = 1;
    // Copies the data kind chosen by the branch above, 0 or 2, so it has to come after it.
    c.m_WaveSamplingCode = c.m_IsXb3rp ? 1 : c.m_WaveDataKind;
    c.m_WaveSamples = 1024;
    c.m_MaxWaveHeight = 10.0;
    // Six measurement intervals: 3600 for the 600 of the higher bands and 5400 for the 900 below
    // kBand410k.
    c.m_WaveInterval = 6 * c.m_MeasurementInterval;
    // The depth drives more than itself: while m_WaveCellMode is not 0, RecalculateProfiler
    // computes the wave cell's size and position and the AST window from it.
    c.m_WaveDepth = c.m_HeadFrequency < kBand410k ? 80.0 : c.m_HeadFrequency < kBand610k ? 40.0 : 20.0;
    c.m_SuvMode = 0;
    c.m_IceMode = 0;
    c.m_BatteryCapacity = 540.0;
    c.m_DeploymentDays = 30.0;
}

void TwoBeamMeterDefaults(CConfig& c, double frequencyHz)
{
    c.m_HeadFrequency = frequencyHz;
    c.m_Beams = 2;
    c.m_Cells = 3;
    c.m_MeasurementInterval = 300;
    // The average interval, and the blanking below, are set here because
    // TwoBeamMeterDerivedDefaults does not touch them. They thus survive the repeated
    // ApplyKindDefaults calls, unlike the same fields of the profilers.
    c.m_AverageInterval = 120;
    c.m_CellSize = c.DefaultCellSize();
    c.m_Blanking = c.DefaultBlanking();
    c.m_StageRange = 10.0;
    c.m_WaveEnabled = 1;
    c.m_StageWords[0] = 60;
    c.m_StageWords[1] = 150;
    c.m_StageScale = 0.0;
    c.m_DeploymentDays = 30.0;
}

void LargeProfilerDefaults(CConfig& c, double frequencyHz)
{
    c.m_HeadFrequency = frequencyHz;
    // Without the option the ping count follows from the average interval. With it
    // LargeProfilerToHardware writes a single ping and halves the ping interval count from 512 to
    // 256, and the m_Special fields describe a second, coarser set of cells.
    if (!c.m_SpecialModeOption) {
        c.m_MeasurementInterval = 600;
        c.m_Cells = c.m_HeadFrequency < kBand210k ? 30 : 40;
        c.m_CellSize = c.DefaultCellSize();
        c.m_CompassUpdateCode = 2;
        c.m_DeploymentCode = 0;
        c.m_EnvironmentCode = 0;
    } else {
        c.m_Cells = 40;
        c.m_MeasurementInterval = 1;
        c.m_FourHzMode = 1;
        c.m_CellSize = c.DefaultCellSize();
        c.m_SpecialCells = 25;
        // Used twice in LargeProfilerToHardware: times 100 as the pulse length, 10.0 giving 1000
        // cm, and unscaled as the cell size for the receive range.
        c.m_SpecialCellPosition = 10.0;
    }
    c.m_BatteryCapacity = 540.0;
    c.m_DeploymentDays = 30.0;
}

void LabVelocimeterDefaults(CConfig& c)
{
    c.m_HeadFrequency = 10000000.0;
    c.m_VelocityRangeCode = 3;
    // For this kind the code is the sampling rate itself, not an index: LabVelocimeterToHardware
    // divides 50000 by it, so 25 gives a period of 2000.
    c.m_SamplingRateCode = 25;
    c.m_LabDistanceFlag = 0;
    c.m_SoundSpeed = 1525.0;
    c.m_CoordinateSystem = 1;
    c.m_ModeFlag0 = 0;
    c.m_Salinity = 0.0;
    // Pulse and cell start from whole counts, so converting them back to T1 and T3 should meet the
    // same counts. They are set here and not in LabVelocimeterDerivedDefaults, which leaves them
    // alone.
    c.m_PulseLength = c.CountToPulseLength(6);
    c.m_CellLength = c.CountToCellSize(7);
    c.m_SamplingVolumePosition = c.m_PulseLength + c.m_CellLength;
    c.m_PowerLevel = 0;
    c.m_LabFlags[CConfig::kLabFlagWord22Bit0] = 1;
    c.m_LabFlags[CConfig::kLabFlagWord20Bit10] = 1;
    for (int32_t& bit : c.m_AnalogInputBits)
        bit = 0;
    c.m_AnalogOutputEnabled = 0;
    c.m_AnalogOutputRangeCode = 3;
    c.m_BurstMode = 0;
    c.m_MeasurementInterval = 600;
    c.m_BurstSamples = 10;
    c.m_EnvironmentCode = 0;
    c.m_DeploymentDays = 1.0;
}

// Also the starting point for any kind value that SetDefaults does not recognise. The fixed pulse,
// cell and range of this kind are written later by CurrentMeterToHardware.
void CurrentMeterDefaults(CConfig& c)
{
    c.m_HeadFrequency = 2000000.0;
    c.m_MeasurementInterval = 600;
    c.m_CompassUpdateCode = 1;
    c.m_DeploymentCode = 1;
    c.m_EnvironmentCode = 1;
    c.m_DeploymentDays = 30.0;
}

} // namespace

// Resets the configuration in layers: values common to the kinds, the kind's own settings, the
// defaults derived from those, the timing words, and last a full Recalculate. Later layers
// overwrite earlier ones, so the order matters. The return value is that of Recalculate.
int CConfig::SetDefaults(int beams, int kind, double frequencyHz)
{
    m_Kind = kind;
    // m_Beams is raised to at least 3 unless m_IsXb3rp is set, while m_HeadBeams keeps the count
    // as passed: 2 gives 3 and 2. Most conversions to timing words copy m_HeadBeams back into
    // m_Beams, but ProfilerToHardware works with m_Beams as it stands.
    m_Beams = SaturateCast<uint16_t>(std::max(beams, m_IsXb3rp ? 1 : 3));
    m_HeadBeams = SaturateCast<uint16_t>(beams);
    m_ConfigWord380 = 42;
    m_BatteryCapacity = 50.0;
    m_BeamVelocityRange = 100.0;
    m_HorizontalVelocityRange = 100.0;
    // A single cell of 1 m stands for the kinds that choose none of their own, such as the
    // velocimeters and the current meter.
    m_Cells = 1;
    m_CellSize = 1.0;
    m_FourHzMode = 0;
    m_WaveEnabled = 0;

    switch (kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: VelocimeterDefaults(*this); break;
    case INSTRUMENT_TYPE_PROFILER: ProfilerDefaults(*this, frequencyHz); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: WaveProfilerDefaults(*this, frequencyHz); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: TwoBeamMeterDefaults(*this, frequencyHz); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: LargeProfilerDefaults(*this, frequencyHz); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: LabVelocimeterDefaults(*this); break;
    default: CurrentMeterDefaults(*this); break;
    }

    // Both flags have to be cleared before the calls below. With m_SettingsLoaded at 0,
    // Recalculate applies the derived defaults and WaveProfilerToHardware fills its frequency
    // defaults; with m_FromTimingWords at 0, the settings are the source and the words the result.
    m_SettingsLoaded = 0;
    m_FromTimingWords = 0;
    ApplyKindDefaults();
    // Not redundant with the call inside Recalculate: for the lab velocimeter, Recalculate first
    // reads T1 and T3 back into the pulse and cell lengths. Without this step it would take them
    // from stale words and lose the defaults just chosen.
    SettingsToHardware();

    m_DeploymentTime = GetClock().Now().GetDate();
    std::memset(m_DeploymentName, 0, sizeof m_DeploymentName);
    std::memset(m_Comments, 0, sizeof m_Comments);
    return Recalculate();
}

// ---- ApplyKindDefaults ----------------------------------------------------------------------

namespace {

// The defaults of a kind that follow from its settings (intervals, pings mode, blanking,
// compass rate, power level).

void VelocimeterDerivedDefaults(CConfig& c)
{
    // Two counts of pulse and seven of cell, kept as distances; VelocimeterToHardware turns them
    // into T1 and T3. The sampling volume position below is their sum and has to follow both.
    c.m_PulseLength = c.CountToPulseLength(2);
    c.m_CellLength = c.CountToCellSize(7);
    c.m_AutoPings = 1;
    c.m_SamplingVolumePosition = c.m_PulseLength + c.m_CellLength;
    c.m_PowerLevel = c.RecommendPowerLevel(0, c.m_EnvironmentCode, c.m_VelocityRangeCode, 0);
    c.m_AnalogOutputRangeCode = 3;
    c.m_CompassUpdateRate = 1;
    c.m_AnalogOutputEnabled = 0;
    c.m_WrapMode = 0;
    for (int32_t& bit : c.m_AnalogInputBits)
        bit = 0;
}

// The high-resolution profiler: a fixed load and lag, three beams, no burst.
void HrProfilerDerivedDefaults(CConfig& c)
{
    // Replaces the auto mode that ProfilerDerivedDefaults has just switched on. With it off,
    // HrProfilerToHardware takes the pings from the load of 100 set on the next line.
    c.m_AutoPings = 0;
    c.m_MeasurementLoad = 100;
    c.m_PowerLevel = 1;
    c.m_ZCellPowerLevel = 0;
    c.m_Blanking = VerticalToBeam2(c.m_HeadFrequency < kBand1010k ? 40.0 : 10.0, c.m_BeamAngle);
    // Despite its name this is a distance: the wanted velocity range is turned into a lag count,
    // clamped to 16 bits, and the count into the distance it stands for.
    const double maxVelocityLag =
        c.LagToDistance(SaturateCast<uint16_t>(c.VelocityRangeToLag(c.m_HrMaxVelocity)));
    // One vertical distance per lag mode. With both profile ranges at 2.0 the first is 2.1 and the
    // second 1.0; the third is whatever the maximum velocity permits.
    c.m_HrLagDistances[0] = c.m_HrProfileRange[0] + 0.1;
    c.m_HrLagDistances[1] = c.m_HrProfileRange[1] * 0.5;
    c.m_HrLagDistances[2] = BeamToVertical3(maxVelocityLag, c.m_BeamAngle);
    // Modes 0 and 1 index the table above and convert back to a distance along the beam. Any other
    // mode takes the velocity-limited distance directly, which also keeps an odd mode value from
    // being used as an index.
    if (c.m_HrLagMode == 0 || c.m_HrLagMode == 1)
        c.m_HrLag = VerticalToBeam5(c.m_HrLagDistances[c.m_HrLagMode], c.m_BeamAngle);
    else
        c.m_HrLag = maxVelocityLag;
    c.m_Beams = 3;
    c.m_BurstSamples = 512;
    c.m_BurstMode = 0;
    c.m_SamplingRateCode = 0;
}

void ProfilerDerivedDefaults(CConfig& c)
{
    const int m = c.m_MeasurementInterval;
    c.m_AverageInterval = SaturateCast<uint16_t>(c.LimitAverageInterval(m));
    c.m_CoordinateSystem = 0;
    c.m_Blanking = c.DefaultBlanking();
    c.m_Salinity = c.DefaultSalinity(c.m_DeploymentCode, c.m_EnvironmentCode);
    c.m_WrapMode = 0;
    c.m_ZCellBlanking = 40.0;
    c.m_AutoPings = 1;
    c.m_SoundSpeed = 1525.0;
    c.m_ModeFlag0 = 0;
    c.m_AnalogInput1 = 0;
    c.m_AnalogInput2 = 0;
    // Runs after the common part because it overwrites some of it, the blanking and the auto mode
    // among them. The early return leaves the compass rate unset; HrProfilerToHardware makes it
    // equal to the average interval.
    if (c.m_HighResolution) {
        HrProfilerDerivedDefaults(c);
        return;
    }
    c.m_CompassUpdateRate = SaturateCast<uint16_t>(c.CompassUpdateRateFor(c.m_CompassUpdateCode, m));
    c.m_PowerLevel = c.RecommendPowerLevel(c.m_DeploymentCode, c.m_EnvironmentCode, 0, 0);
    c.m_WaveEnabled = 0;
    c.m_WaveCellSize = c.m_HeadFrequency < kBand610k ? 4.0 : c.m_HeadFrequency < kBand1010k ? 2.0 : 1.0;
    c.m_WaveDataKind = 0;
    c.m_WaveInterval = 6 * m;
    c.m_WaveSamples = 1024;
}

void WaveProfilerDerivedDefaults(CConfig& c)
{
    const int m = c.m_MeasurementInterval;
    // With waves enabled, 5 is kept back from the interval before it is limited: an interval of
    // 600 passes 595 to LimitAverageInterval, without waves the full 600.
    c.m_AverageInterval = SaturateCast<uint16_t>(c.LimitAverageInterval(c.m_WaveEnabled ? m - 5 : m));
    c.m_Blanking = c.DefaultBlanking();
    c.m_AutoPings = 1;
    // Uses the fixed compass code 2 and ignores m_CompassUpdateCode, unlike the other profilers.
    // m_SuvMode forces a rate of 1.
    c.m_CompassUpdateRate = SaturateCast<uint16_t>(c.m_SuvMode ? 1 : c.CompassUpdateRateFor(2, m));
    c.m_PowerLevel = c.RecommendPowerLevel(0, 0, 0, 0);
    c.m_SoundSpeed = 1525.0;
    c.m_Salinity = 35.0;
    c.m_CoordinateSystem = 0;
    c.m_ModeFlag0 = 0;
    c.m_WrapMode = 0;
    c.m_AstFlag = 0;
    // A non-zero mode hands the wave cell and AST window over to RecalculateProfiler, which
    // derives them from m_WaveDepth. The window values set below then hold only until that
    // calculation runs.
    c.m_WaveCellMode = 2;
    c.m_System33Values[0] = 90;
    c.m_System33Values[1] = c.m_HeadFrequency < kBand410k ? 95 : 90;
    c.m_AstWindowStart = 10.0;
    c.m_AstWindowSize = 4.0;
    c.m_AstQualityThreshold = 100;
    c.m_AstEnabled = 0;
}

void TwoBeamMeterDerivedDefaults(CConfig& c)
{
    c.m_AutoPings = 1;
    c.m_CoordinateSystem = 1;
    c.m_PowerLevel = c.RecommendPowerLevel(c.m_DeploymentCode, c.m_EnvironmentCode, 0, c.m_WaveEnabled);
    // The stage measurement has its own power level, derived from the stage range and independent
    // of the one above.
    c.m_StagePowerLevel = PowerLevelFromRange(c.m_StageRange);
    c.m_ModeFlag0 = 0;
    c.m_SoundSpeed = 1525.0;
    c.m_Salinity = 0.0;
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsInterval = 86400;
    c.m_DiagnosticsSamples = 10;
}

void LargeProfilerDerivedDefaults(CConfig& c)
{
    const int m = c.m_MeasurementInterval;
    c.m_AverageInterval = SaturateCast<uint16_t>(c.LimitAverageInterval(m));
    c.m_Blanking = c.DefaultBlanking();
    c.m_PowerLevel = c.RecommendPowerLevel(c.m_DeploymentCode, c.m_EnvironmentCode, 0, 0);
    c.m_DiagnosticsSamples = 20;
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsInterval = 43200;
    c.m_AnalogInput1 = 0;
    c.m_AnalogInput2 = 0;
    c.m_CalendarFlag = 0;
    c.m_CalendarWord434 = 10;
    c.m_CalendarEnabled = 0;
    // The end is counted from the start just computed, so it lies 121.0 beyond the current date
    // value. Each call reads the clock again, which moves both dates of a configuration whose
    // settings are not marked as loaded.
    c.m_CalendarStart = c.GetClock().Now().GetDate() + 1.0;
    c.m_CalendarEnd = c.m_CalendarStart + 120.0;
    c.m_CalendarInterval1 = m;
    c.m_CalendarInterval2 = m;
    if (c.m_SpecialModeOption) {
        c.m_CompassUpdateRate = 1;
        c.m_SpecialBlanking = 500.0;
        c.m_AutoPings = 0;
        c.m_SpecialWaveCode = 0;
        c.m_Salinity = 35.0;
    } else {
        c.m_CompassUpdateRate = SaturateCast<uint16_t>(c.CompassUpdateRateFor(c.m_CompassUpdateCode, m));
        c.m_AutoPings = 1;
        c.m_Salinity = c.DefaultSalinity(c.m_DeploymentCode, c.m_EnvironmentCode);
    }
    c.m_SoundSpeed = 1525.0;
    c.m_CoordinateSystem = 0;
    c.m_ModeFlag0 = 0;
}

// Few fields are derived for this kind; pulse, cell, power level and flags come from
// LabVelocimeterDefaults. Calling ApplyKindDefaults alone therefore does not bring them back.
void LabVelocimeterDerivedDefaults(CConfig& c)
{
    c.m_AutoPings = 1;
    c.m_CompassUpdateRate = 1;
    c.m_WrapMode = 0;
}

void CurrentMeterDerivedDefaults(CConfig& c)
{
    const int m = c.m_MeasurementInterval;
    c.m_AverageInterval = SaturateCast<uint16_t>(c.LimitAverageInterval(m));
    c.m_AutoPings = 1;
    c.m_Blanking = c.DefaultBlanking();
    c.m_CompassUpdateRate = SaturateCast<uint16_t>(c.CompassUpdateRateFor(c.m_CompassUpdateCode, m));
    c.m_SoundSpeed = 1525.0;
    c.m_ModeFlag0 = 0;
    c.m_Salinity = c.DefaultSalinity(c.m_DeploymentCode, c.m_EnvironmentCode);
    c.m_PowerLevel = c.RecommendPowerLevel(c.m_DeploymentCode, c.m_EnvironmentCode, 0, 0);
    c.m_DiagnosticsSamples = 20;
    c.m_AdvOutputFormat = 0;
    c.m_CoordinateSystem = 0;
    c.m_DiagnosticsInterval = 43200;
    // The time left in the interval after averaging and a reserve of 5. The subtraction is done in
    // int and can go below zero, hence the clamp: 600 with an average of 60 leaves 535 and enables
    // diagnostics, 60 with 60 gives -5, clamped to 0, and disables them.
    const int spare = std::max(m - c.m_AverageInterval - 5, 0);
    c.m_DiagnosticsEnabled = spare >= 20 ? 1 : 0;
    c.m_ModeFlag9 = 0;
    c.m_SerialOutputFlag = 0;
}

} // namespace

// Overwrites the derived settings of the current kind without looking at their old values.
// Recalculate calls it for most kinds while m_SettingsLoaded is 0, so a derived value edited by
// hand lasts through a Recalculate only when that flag is set.
void CConfig::ApplyKindDefaults()
{
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: VelocimeterDerivedDefaults(*this); break;
    case INSTRUMENT_TYPE_PROFILER: ProfilerDerivedDefaults(*this); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: WaveProfilerDerivedDefaults(*this); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: TwoBeamMeterDerivedDefaults(*this); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: LargeProfilerDerivedDefaults(*this); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: LabVelocimeterDerivedDefaults(*this); break;
    default: CurrentMeterDerivedDefaults(*this); break;
    }

    // Kinds 0, 1, 3, 4 and 6 (and unknown kinds, which follow kind 0).
    if (m_Kind != INSTRUMENT_TYPE_PROFILER && m_Kind != INSTRUMENT_TYPE_LARGE_PROFILER) {
        // The two excluded kinds clear both analog inputs in their own derived defaults, but their
        // m_ModeFlag8 keeps the value it had.
        m_AnalogInput1 = 0;
        m_AnalogInput2 = 0;
        m_ModeFlag8 = 0;
    }
}

// ---- SettingsToHardware ---------------------------------------------------------------------

namespace {

// Pings per ensemble from the settings: from the average interval in auto mode, else from
// the measurement load.
int SettingsPings(const CConfig& c, double cellCm, double rangeCm, int beams)
{
    if (c.m_AutoPings)
        return c.PingsFromAverageInterval(c.m_AverageInterval, cellCm, rangeCm, beams, c.m_FourHzMode);
    return c.PingsFromLoad(c.m_MeasurementLoad, cellCm, rangeCm, beams, c.m_FourHzMode);
}

void ClearSystemWords(CConfig& c)
{
    c.m_System11 = 0;
    c.m_System12 = 0;
    c.m_System13 = 0;
}

// The first flag marks averaging that fills the whole measurement interval, with no pause in
// between. m_AverageInterval has to be final before this is called.
void TimingFlagsForIntervals(CConfig& c)
{
    c.m_TimingFlags[CConfig::kTimingFlagWord20Bit1] = c.m_AverageInterval == c.m_MeasurementInterval ? 1 : 0;
    c.m_TimingFlags[CConfig::kTimingFlagWord20Bit3Clear] = 1;
}

// Pulse, cell and range are fixed for this kind, in centimetres, so the settings reach the timing
// words through the blanking, the ping interval and the ping count. The blanking conversion takes
// the pulse length as well, because its word is relative to the pulse.
void CurrentMeterToHardware(CConfig& c)
{
    c.m_PulseLength = 75.0;
    c.m_CellLength = 75.0;
    c.m_ReceiveRange = 1000.0;
    c.m_PingInterval = c.m_FourHzMode ? 128.0 : 512.0;
    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(75.0));
    c.m_T2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_Blanking, 75.0));
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(75.0));
    c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(1000.0));
    c.m_T5 = SaturateCast<uint16_t>(PingIntervalToCount(c.m_PingInterval));
    c.m_Beams = c.m_HeadBeams;
    c.m_PingsWord = SaturateCast<uint16_t>(SettingsPings(c, 0.0, 1000.0, c.m_Beams));
    TimingFlagsForIntervals(c);
    ClearSystemWords(c);
    c.m_Lag1 = 0;
    c.m_Lag2 = 0;
    c.m_DiagnosticsBeams = 1;
    c.m_DiagnosticsPings = 20;
}

void VelocimeterToHardware(CConfig& c)
{
    const int code = c.m_VelocityRangeCode;
    c.m_Beams = c.m_HeadBeams;
    c.m_Lag1 = SaturateCast<uint16_t>(c.Lag1ForRangeCode(code));
    c.m_Lag2 = SaturateCast<uint16_t>(c.Lag2ForRangeCode(code));
    // For this kind m_AverageInterval holds the period between samples, not an averaging time. The
    // sampling rate below is 512 divided by it, so a period of 8 means a rate of 64.
    c.m_AverageInterval = SaturateCast<uint16_t>(PingPeriodFromRateCode(c.m_SamplingRateCode));
    c.m_PingsWord = 1;
    c.m_System43 = 0;
    c.m_VelocimeterFlags[CConfig::kVelocimeterWord26Low] = 17;
    c.m_VelocimeterFlags[CConfig::kVelocimeterWord27] = 15;

    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(c.m_PulseLength));
    c.m_T1Lag2 = 2;
    c.m_T2 = 16;
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(c.m_CellLength));
    // Depends on m_MeasurementLoad, which Recalculate works out just before it calls
    // SettingsToHardware. Changing the range code without refreshing the load gives a receive word
    // that does not match.
    c.m_T4 = SaturateCast<uint16_t>(VelocimeterLoadCount(c.m_MeasurementLoad, code));
    c.m_T5 = 512;

    // The distances are computed back from the words, so they show what the rounded counts really
    // give and not what was asked for. The literals 2, 16 and 512 repeat the values written to the
    // words above and have to change together with them.
    c.m_SecondPulseLength = c.CountToPulseLength(2);
    c.m_Blanking = c.CountsToBlanking(S16(c.m_T1), 16);
    c.m_ReceiveRange = c.CountToRange(S16(c.m_T4));
    c.m_PingInterval = c.CountToPingInterval(512);

    c.m_TimingFlags[0] = 1;
    c.m_TimingFlags[1] = 1;
    ClearSystemWords(c);
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsInterval = 43200;
    c.m_DiagnosticsSamples = 20;
    c.m_SamplingRate = GuardedDiv(512.0, c.m_AverageInterval);
    c.m_DiagnosticsBeams = 1;
    c.m_DiagnosticsPings = 20;
}

// The Z cell's timing words, always at 2 MHz.
void ZCellToHardware(CConfig& c)
{
    const double z = c.m_ZCellSize * 100.0;
    c.m_ZCellPulseLength = z;
    c.m_ZCellLength = z;
    c.m_ZCellT1 = SaturateCast<uint16_t>(c.PulseLengthToCount(z, kZCellFrequency));
    c.m_ZCellT2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_ZCellBlanking, z, kZCellFrequency));
    c.m_ZCellT3 = SaturateCast<uint16_t>(c.CellSizeToCount(z, kZCellFrequency));
    // The receive word is constant, and the range on the next line is converted from the same 437;
    // the two must stay equal.
    c.m_ZCellT4 = 437;
    c.m_ZCellReceiveRange = c.CountToRange(437);
    // One step above the main power level, but no higher than 3: level 1 gives 2 and level 3 stays
    // 3. The high-resolution profiler sets it back to 0 afterwards.
    c.m_ZCellPowerLevel = std::min(c.m_PowerLevel + 1, 3);
}

// The high-resolution profiler's ping interval, pings, cell word and lags.
void HrProfilerToHardware(CConfig& c, double cellCm, double rangeCm, int beams)
{
    const int a = c.m_AverageInterval;
    c.m_CompassUpdateRate = c.m_AverageInterval;
    // In burst mode the 512 counts are divided by the sampling rate in whole numbers, so a rate of
    // 4 gives 128. This replaces the 512 that ProfilerToHardware stored, and it has to precede the
    // ping calculation, which takes m_PingInterval.
    const int interval = c.m_BurstMode ? 512 / SamplingRateFromCode(c.m_SamplingRateCode) : 512;
    c.m_T5 = SaturateCast<uint16_t>(interval);
    c.m_PingInterval = c.CountToPingInterval(S16(c.m_T5));

    int p;
    if (c.m_AutoPings)
        p = c.PingsFromAverageInterval(a, cellCm, rangeCm, beams, c.m_FourHzMode);
    else
        p = c.HrPingsFromLoad(c.m_MeasurementLoad, rangeCm, c.m_PingInterval, beams, c.m_Cells,
                              c.m_HrSecondLag ? 2 : 1);
    // Burst mode lifts anything below 3 to exactly 2 pings and leaves 3 or more unchanged.
    if (c.m_BurstMode) {
        if (p < 3)
            p = 2;
    } else {
        // A floor for short averaging: an interval of 1 needs at least 3 pings, 2 or 3 at least 1,
        // and longer ones get no floor because the integer quotient is 0.
        p = std::max(p, GuardedDiv(3, a, 0));
    }
    c.m_PingsWord = SaturateCast<uint16_t>(std::min(p, 64));

    // The word holds the distance count divided by 256 with the remainder dropped, so 1290 counts
    // give 5. It replaces the T3 set by ProfilerToHardware, and the cell length is then read back
    // from it.
    c.m_T3 = static_cast<uint16_t>(c.DistanceToCounts(c.m_CellSize) >> 8);
    c.m_CellLength = c.CountToCellSize(S16(c.m_T3));
    c.m_Lag1 = SaturateCast<uint16_t>(c.DistanceToLag(c.m_HrLag));

    // The second lag is a third of the first. When it comes out non-zero the two lags share the
    // pings, so the count is halved in whole numbers: 9 becomes 4.
    if (c.m_HrSecondLag) {
        c.m_Lag2 = SaturateCast<uint16_t>(c.DistanceToLag(c.m_HrLag / 3.0));
        if (c.m_Lag2 != 0)
            c.m_PingsWord = static_cast<uint16_t>(c.m_PingsWord / 2);
        const double cell = c.m_CellSize * 100.0;
        double first, second, third;
        // The lengths for the second lag, in centimetres. For a 5 cm cell below kBand1010k they
        // are 5, 9 and 20; for a 3 cm cell above it, 3, 5 and 10.
        if (c.m_HeadFrequency < kBand1010k) {
            first = std::min(5.0, cell);
            second = cell + 4.0;
            third = 20.0;
        } else {
            first = std::min(3.0, cell);
            second = cell + 2.0;
            third = 10.0;
        }
        c.m_T1Lag2 = SaturateCast<uint16_t>(c.PulseLengthToCount(first));
        // What remains of the second lag after the first pulse and the second length. A negative
        // remainder is clamped to 0 by the cast.
        c.m_T2Lag2 = SaturateCast<uint16_t>(c.m_Lag2 - c.m_T1 - c.PulseLengthToCount(second));
        // The length is also held to a sixth of the first lag: with m_Lag1 at 60 the word cannot
        // exceed 10.
        c.m_T3Lag2 = SaturateCast<uint16_t>(std::min(c.PulseLengthToCount(third), c.m_Lag1 / 6));
    } else {
        // Without a second lag its words mirror the first set, so the distances computed below
        // stay meaningful. T3 must already hold the value rewritten above.
        c.m_Lag2 = 0;
        c.m_T1Lag2 = c.m_T1;
        c.m_T2Lag2 = c.m_T2;
        c.m_T3Lag2 = c.m_T3;
    }

    c.m_SecondPulseLength = c.CountToPulseLength(S16(c.m_T1Lag2));
    c.m_HrSecondBlanking = c.CountsToBlanking(S16(c.m_T1Lag2), S16(c.m_T2Lag2));
    c.m_HrSecondCellLength = c.CountToCellSize(S16(c.m_T3Lag2));
    c.m_ZCellPowerLevel = 0;
    c.m_HrCodes[0] = 1;
    c.m_HrCodes[1] = 0;
}

// Works in centimetres: first the pulse, cell and range, then the words from them. Both modes
// share the middle part; the high-resolution mode then overwrites T3, T5 and the Z cell power
// level in HrProfilerToHardware, which is why that call comes last.
void ProfilerToHardware(CConfig& c)
{
    const double cell = c.m_CellSize * 100.0;
    const bool hr = c.m_HighResolution != 0;
    c.m_System43 = 0;
    int beams = c.m_Beams;
    double range;
    if (hr) {
        c.m_AltProfileFlag = 0;
        c.m_System43 = 30;
        c.m_PulseLength = cell;
        c.m_CellLength = cell;
        // The range here follows from the lag plus a fixed 57 cm, not from the cell count, which
        // RecalculateProfiler derives from the lag only afterwards.
        range = c.HrReceiveRange(c.m_HrLag, c.m_HrLag) + 57.0;
    } else {
        // The alternate profile counts as four beams for the range and the pings, but m_Beams
        // itself is not changed.
        beams = c.m_AltProfileFlag ? 4 : c.m_Beams;
        c.m_PulseLength = cell;
        c.m_CellLength = cell;
        range = c.ReceiveRange(cell, c.m_Blanking, c.m_Cells, c.m_CellSize, beams);
    }

    c.m_ReceiveRange = range;
    c.m_PingInterval = 512.0;
    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(cell));
    c.m_T2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_Blanking, cell));
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(cell));
    c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(range));
    c.m_T5 = 512;

    TimingFlagsForIntervals(c);
    ZCellToHardware(c);

    if (hr) {
        HrProfilerToHardware(c, cell, range, beams);
        return;
    }

    // The Z cell adds 1000 cm to the range used for counting pings, so 2500 becomes 3500 and fewer
    // pings should fit. T4 and m_ReceiveRange keep the plain range.
    const double pingRange = c.m_ZCellEnabled ? range + 1000.0 : range;
    c.m_PingsWord = SaturateCast<uint16_t>(SettingsPings(c, cell, pingRange, beams));

    c.m_AltProfileWords.words[0] = c.m_HeadFrequency < kBand1010k ? 50 : 30;
    c.m_AltProfileWords.words[1] = 1;
    const Block486& block = GetDefaultBlock486(INSTRUMENT_TYPE_PROFILER);
    // SettingsToHardware zeroes this block before each conversion, so the kind's default has to be
    // copied in again every time.
    std::copy(block.begin(), block.end(), c.m_AltProfileWords.block);
    c.m_CurrentFlag7 = 0;

    c.m_DiagnosticsPings = SaturateCast<uint16_t>(c.AuxiliaryPings(c.m_WaveDataKind, range, c.m_Beams));
    const double waveCell = c.m_WaveCellSize * 100.0;
    c.m_WaveDistances[0] = waveCell;
    c.m_WaveDistances[1] = waveCell;
    const double f = c.m_HeadFrequency;
    c.m_WaveCellPosition = f < kBand410k ? 200.0 : f < kBand610k ? 100.0 : f < kBand1010k ? 50.0 : 20.0;
    c.m_WavePowerLevel = 3;
    c.m_WaveTimingWords[0] = SaturateCast<uint16_t>(c.PulseLengthToCount(waveCell));
    c.m_WaveTimingWords[1] = SaturateCast<uint16_t>(c.BlankingToCount(c.m_WaveCellPosition, waveCell));
    // The cell length goes in enlarged 256 times, 200 cm as 51200, and WaveCellFromTimingWords
    // divides by 256 to undo it. Change the factor in both places.
    c.m_WaveTimingWords[2] = SaturateCast<uint16_t>(c.CellSizeToCount(waveCell * 256.0));
    for (uint16_t& w : c.m_WaveLagWords)
        w = 0;
    ClearSystemWords(c);
    c.m_Lag1 = 0;
    c.m_Lag2 = 0;
    c.m_DiagnosticsBeams = 1;
}

void WaveProfilerToHardware(CConfig& c)
{
    const double cell = c.m_CellSize * 100.0;
    const int beams = c.m_HeadBeams;
    const double f = c.m_HeadFrequency;
    c.m_Beams = SaturateCast<uint16_t>(beams);
    c.m_PulseLength = cell;
    c.m_CellLength = cell;
    double range = c.ReceiveRange(cell, c.m_Blanking, c.m_Cells, c.m_CellSize, beams);
    c.m_PingInterval = 512.0;
    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(cell));
    c.m_T2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_Blanking, cell));
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(cell));

    // With AST and waves both on, heads from kBand410k up get a fixed receive word instead of one
    // computed from the cells. The range is then read back from the word, because the ping count
    // and m_ReceiveRange below depend on it.
    if (c.m_AstOption && c.m_WaveEnabled) {
        if (f < kBand410k) {
            c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(range));
        } else {
            c.m_T4 = f < kBand610k ? 4095 : 2047;
            range = c.CountToRange(S16(c.m_T4));
        }
    } else {
        c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(range));
    }
    // Low-frequency heads need a receive window of at least 5112 counts.
    if (f < kBand410k && c.m_T4 < 5112) {
        c.m_T4 = 5112;
        // Raising the word alone would leave the range, and the pings computed from it, describing
        // a shorter window than the one in use.
        range = c.CountToRange(S16(c.m_T4));
    }
    c.m_ReceiveRange = range;

    c.m_T5 = 512;
    c.m_PingsWord = SaturateCast<uint16_t>(SettingsPings(c, cell, range, beams));
    // Waves need time outside the averaging, so unlike TimingFlagsForIntervals this flag stays 0
    // whenever waves are enabled, even with equal intervals.
    c.m_TimingFlags[0] = !c.m_WaveEnabled && c.m_AverageInterval == c.m_MeasurementInterval ? 1 : 0;
    c.m_TimingFlags[1] = 1;
    c.m_WaveWordFlags[0] = 0;
    c.m_WaveWordFlags[1] = 0;
    ClearSystemWords(c);

    if (c.m_AstOption && f < kBand610k)
        c.m_DiagnosticsPings = 2;
    else
        c.m_DiagnosticsPings = SaturateCast<uint16_t>(c.AuxiliaryPings(c.m_WaveDataKind, range, 4));

    const double waveCell = c.m_WaveCellSize * 100.0;
    c.m_WaveDistances[0] = waveCell;
    c.m_WaveDistances[1] = waveCell;
    c.m_WavePowerLevel = 0;
    c.m_WaveTimingWords[0] = SaturateCast<uint16_t>(c.PulseLengthToCount(waveCell));
    // Mode 0 places the cell one cell size before the AST window: a start of 10.0 and a size of
    // 2.0 give 800 cm. In the other modes the position was already set by RecalculateProfiler and
    // must not be touched here.
    if (c.m_WaveCellMode == 0)
        c.m_WaveCellPosition = (c.m_AstWindowStart - c.m_WaveCellSize) * 100.0;
    c.m_WaveTimingWords[1] = SaturateCast<uint16_t>(c.BlankingToCount(c.m_WaveCellPosition, waveCell));
    c.m_WaveTimingWords[2] = SaturateCast<uint16_t>(c.CellSizeToCount(waveCell * 256.0));
    c.m_WaveCellCount = WaveCellCount(c.m_MaxWaveHeight, c.m_WaveCellSize);
    c.m_WaveLagWords[0] = 0;
    c.m_WaveLagWords[1] = 0;
    // The window is stored as a whole number of steps with the fraction dropped: 4.0 gives 167.3
    // and is stored as 167.
    c.m_WaveLagWords[2] = CheckedFloatToInt<uint16_t>(std::trunc(c.m_AstWindowSize / 0.02390625));
    c.m_Lag1 = 0;
    c.m_Lag2 = 0;
    c.m_DiagnosticsBeams = 0;

    // Skipped for loaded settings, whose own values would otherwise be replaced on every
    // conversion.
    if (!c.m_SettingsLoaded)
        c.InitWaveFrequencyDefaults();
}

void TwoBeamMeterToHardware(CConfig& c)
{
    const int beams = c.m_HeadBeams;
    c.m_Beams = SaturateCast<uint16_t>(beams);
    double cell = c.m_CellSize * 100.0;
    // The longest cell a 16-bit count can express, in centimetres. A larger setting is cut to it
    // so that the cell length, the range and T3 describe the same cell; m_CellSize itself is not
    // changed.
    const double longest = c.CountsToDistance(65535) * 100.0;
    if (cell > longest)
        cell = longest;
    // The pulse is half the cell for this kind, 100 cm for a cell of 200 cm, whereas the profilers
    // use equal lengths. Blanking and range are therefore computed from the pulse.
    const double pulse = cell * 0.5;
    c.m_CellLength = cell;
    c.m_PulseLength = pulse;

    const double range = c.ReceiveRange(pulse, c.m_Blanking, c.m_Cells, cell * 0.01, beams);
    c.m_ReceiveRange = range;
    c.m_PingInterval = 512.0;
    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(pulse));
    c.m_T2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_Blanking, pulse));
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(cell));
    c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(range));
    c.m_T5 = 512;
    c.m_PingsWord = SaturateCast<uint16_t>(SettingsPings(c, 0.0, range, beams));
    TimingFlagsForIntervals(c);

    c.m_DiagnosticsBeams = 4;
    // The stage pings are counted separately, for four beams at a load of 100, independent of the
    // averaging settings.
    const double stageRange = c.ReceiveRange(pulse, c.m_Blanking, c.m_Cells, cell * 0.01, 4);
    c.m_DiagnosticsPings = SaturateCast<uint16_t>(c.PingsFromLoad(100, 0.0, stageRange, 4, c.m_FourHzMode));
    static constexpr uint16_t kStageTimingWords[4] = {12, 5, 416, 512};
    std::copy(std::begin(kStageTimingWords), std::end(kStageTimingWords), c.m_StageTimingWords);
    c.m_StageCells = 40;
    // The literals repeat the entries of kStageTimingWords so that words and distances agree; a
    // change to the table has to be made here too. Recalculate derives the same four distances
    // from the words in the other direction.
    c.m_StageDistances[0] = c.CountToPulseLength(12);
    c.m_StageDistances[1] = c.CountsToBlanking(12, 5);
    c.m_StageDistances[2] = c.CountToCellSize(416);
    c.m_StageDistances[3] = c.CountToPingInterval(512);

    const Block486& block = GetDefaultBlock486(INSTRUMENT_TYPE_TWO_BEAM_METER);
    std::copy(block.begin(), block.end(), c.m_AltProfileWords.block);
    ClearSystemWords(c);
    c.m_Lag1 = 0;
    c.m_Lag2 = 0;
}

void LargeProfilerToHardware(CConfig& c)
{
    const int beams = c.m_HeadBeams;
    const double cell = c.m_CellSize * 100.0;
    c.m_Beams = SaturateCast<uint16_t>(beams);
    c.m_PulseLength = cell;
    c.m_CellLength = cell;
    const double range = c.ReceiveRange(cell, c.m_Blanking, c.m_Cells, c.m_CellSize, beams);
    c.m_ReceiveRange = range;
    c.m_PingInterval = 512.0;

    const bool special = c.m_SpecialModeOption != 0;
    if (special) {
        // Has to follow the general 512 above, and it pairs with the 256 written to T5 further
        // down.
        c.m_PingInterval = 256.0;
        for (int32_t& flag : c.m_SpecialFlags)
            flag = 0;
        c.m_SpecialWaveFlags[0] = 1;
        c.m_SpecialDistances25[0] = 10.0;
        c.m_SpecialDistances25[1] = 10.0;
        const double position = c.m_SpecialCellPosition;
        c.m_SpecialPulseLength = position * 100.0;
        c.m_SpecialReceiveRange =
            c.ReceiveRange(position * 100.0, c.m_SpecialBlanking, c.m_SpecialCells, position, beams);
        c.m_SpecialTimingWords[0] = SaturateCast<uint16_t>(c.PulseLengthToCount(c.m_SpecialPulseLength));
        c.m_SpecialTimingWords[1] =
            SaturateCast<uint16_t>(c.BlankingToCount(c.m_SpecialBlanking, c.m_SpecialPulseLength));
        c.m_SpecialTimingWords[2] = SaturateCast<uint16_t>(c.RangeToCount(c.m_SpecialReceiveRange));
    }

    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(cell));
    c.m_T2 = SaturateCast<uint16_t>(c.BlankingToCount(c.m_Blanking, cell));
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(cell));
    c.m_T4 = SaturateCast<uint16_t>(c.RangeToCount(range));
    c.m_T5 = special ? 256 : 512;

    // The special mode sends one ping per ensemble whatever the average interval or load says.
    c.m_PingsWord = special ? 1 : SaturateCast<uint16_t>(SettingsPings(c, cell, range, beams));
    TimingFlagsForIntervals(c);
    c.m_DiagnosticsBeams = 1;
    c.m_DiagnosticsPings = 2;
}

void LabVelocimeterToHardware(CConfig& c)
{
    const int code = c.m_VelocityRangeCode;
    c.m_Beams = c.m_HeadBeams;
    c.m_Lag1 = SaturateCast<uint16_t>(c.Lag1ForRangeCode(code));
    c.m_Lag2 = SaturateCast<uint16_t>(c.Lag2ForRangeCode(code));
    c.m_LabWords[0] = SaturateCast<uint16_t>(LabWordAForRangeCode(code));
    c.m_LabWords[1] = SaturateCast<uint16_t>(LabWordBForRangeCode(code));
    c.m_PingsWord = 1;
    c.m_System43 = 0;

    c.m_SamplingRate = c.m_SamplingRateCode;
    // Whole periods only: a rate of 25 gives 2000, and Recalculate gets 25 back from 50000 / 2000.
    // Rates that do not divide 50000 evenly lose the fraction here.
    c.m_AverageInterval = CheckedFloatToInt<uint16_t>(std::trunc(GuardedDiv(50000.0, c.m_SamplingRate)));

    c.m_T1 = SaturateCast<uint16_t>(c.PulseLengthToCount(c.m_PulseLength));
    c.m_T1Lag2 = c.m_T1;
    c.m_T2 = 50;
    c.m_T3 = SaturateCast<uint16_t>(c.CellSizeToCount(c.m_CellLength));
    // The receive window has to outlast the longest of the four lag words, plus a margin of 125,
    // or 185 with the distance flag. Words of 40, 60, 90 and 120 give 245.
    const int longest = std::max({int{c.m_Lag1}, int{c.m_Lag2}, int{c.m_LabWords[0]}, int{c.m_LabWords[1]}});
    c.m_T4 = SaturateCast<uint16_t>(longest + (c.m_LabDistanceFlag ? 185 : 125));
    c.m_T5 = 512;

    c.m_SecondPulseLength = c.CountToPulseLength(S16(c.m_T1));
    c.m_Blanking = c.CountsToBlanking(S16(c.m_T1), 50);
    c.m_ReceiveRange = c.CountToRange(S16(c.m_T4));
    c.m_PingInterval = c.CountToPingInterval(512);

    // SettingsToHardware has just zeroed these words; this kind is the one that fills them.
    for (uint16_t& w : c.m_LabTimingWords)
        w = 200;
    c.m_DiagnosticsSamples = 20;
    c.m_LabWord460 = 6;
    c.m_TimingFlags[0] = 1;
    c.m_TimingFlags[1] = 1;
    ClearSystemWords(c);
    c.m_LabFlags[CConfig::kLabFlagWord58Bit10] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord58Bit11] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord58Bit12Inverted] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord58Bit14] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord20Bit3] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord22Bit1] = 0;
    c.m_LabFlags[CConfig::kLabFlagWord58Bit15] = 0;
    c.m_DiagnosticsEnabled = 0;
    c.m_DiagnosticsInterval = 43200;
    c.m_DiagnosticsBeams = 1;
    c.m_DiagnosticsPings = 20;
    // Follows the bit chosen in the settings: 1, the default, selects 2, and 0 selects 3.
    c.m_LabFlags[CConfig::kLabFlagWord22Code] = c.m_LabFlags[CConfig::kLabFlagWord22Bit0] ? 2 : 3;
}

} // namespace

// Writes the timing words from the settings, and also adjusts some settings on the way, such as
// the beam count, the receive range and, for the velocimeters, the blanking. The blocks used by
// single kinds are cleared first, so that words of a former kind do not linger after m_Kind
// changes.
void CConfig::SettingsToHardware()
{
    m_LongIntervalFlag = 0;
    std::fill(std::begin(m_AltProfileWords.block), std::end(m_AltProfileWords.block), int16_t{0});
    std::fill(std::begin(m_LabTimingWords), std::end(m_LabTimingWords), uint16_t{0});
    m_ModeTestFlag2 = 1;

    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: VelocimeterToHardware(*this); break;
    case INSTRUMENT_TYPE_PROFILER: ProfilerToHardware(*this); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: WaveProfilerToHardware(*this); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: TwoBeamMeterToHardware(*this); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: LargeProfilerToHardware(*this); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: LabVelocimeterToHardware(*this); break;
    default: CurrentMeterToHardware(*this); break;
    }
}

// ---- Recalculate ----------------------------------------------------------------------------

namespace {

// The five distances of the timing words T1..T5.
void DistancesFromTimingWords(CConfig& c)
{
    // The reverse of the conversions to hardware. T2 means something only together with T1, so the
    // blanking takes both words.
    c.m_PulseLength = c.CountToPulseLength(S16(c.m_T1));
    c.m_Blanking = c.CountsToBlanking(S16(c.m_T1), S16(c.m_T2));
    c.m_CellLength = c.CountToCellSize(S16(c.m_T3));
    c.m_ReceiveRange = c.CountToRange(S16(c.m_T4));
    c.m_PingInterval = c.CountToPingInterval(S16(c.m_T5));
}

// The wave cell's pulse, position and length from words 440, 442 and 444.
void WaveCellFromTimingWords(CConfig& c)
{
    c.m_WaveDistances[0] = c.CountToPulseLength(S16(c.m_WaveTimingWords[0]));
    c.m_WaveCellPosition = c.CountsToBlanking(S16(c.m_WaveTimingWords[0]), S16(c.m_WaveTimingWords[1]));
    // Undoes the factor of 256 applied when the word was written and rounds to a whole centimetre.
    c.m_WaveDistances[1] = RoundHalfAway(c.CountToCellSize(S16(c.m_WaveTimingWords[2])) / 256.0);
}

// Serves both profiler kinds in either direction. From words it rebuilds the distances and returns
// early, leaving the words as they were read; from settings it rewrites the words and, in high
// resolution, fits the cell count to the lag, which may need a second conversion.
void RecalculateProfiler(CConfig& c)
{
    const bool fromWords = c.m_FromTimingWords != 0;
    const bool hr = c.m_HighResolution != 0;
    int cellLimit;
    if (hr) {
        if (fromWords) {
            c.m_PulseLength = c.CountToPulseLength(S16(c.m_T1));
            c.m_Blanking = c.CountsToBlanking(S16(c.m_T1), S16(c.m_T2));
        }
        if (c.m_BurstMode)
            c.m_AverageInterval = 1;
        if (!fromWords)
            c.m_CompassUpdateRate = c.m_AverageInterval;
        cellLimit = 128;
    } else {
        cellLimit = fromWords ? 128 : 64;
    }

    if (!c.m_SettingsLoaded)
        c.ApplyKindDefaults();

    int loadBeams;
    if (c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        loadBeams = c.m_Beams;
    } else if (c.m_ZCellEnabled) {
        // An enabled Z cell leaves at most three beams for the profile, so 4 becomes 3 here before
        // the words are computed.
        c.m_Beams = std::min<uint16_t>(c.m_Beams, 3);
        loadBeams = c.m_Beams;
    } else {
        // The same choice of four beams as in ProfilerToHardware; if the two differed, the load
        // would not match the pings it is computed from.
        loadBeams = c.m_AltProfileFlag ? 4 : c.m_Beams;
    }

    if (fromWords) {
        DistancesFromTimingWords(c);
        if (hr) {
            c.m_SecondPulseLength = c.CountToPulseLength(S16(c.m_T1Lag2));
            c.m_HrSecondBlanking = c.CountsToBlanking(S16(c.m_T1Lag2), S16(c.m_T2Lag2));
            c.m_HrSecondCellLength = c.CountToCellSize(S16(c.m_T3Lag2));
            c.m_HrLag = c.LagToDistance(c.m_Lag1);
        } else {
            c.m_ZCellPulseLength = c.CountToPulseLength(S16(c.m_ZCellT1), kZCellFrequency);
            c.m_ZCellBlanking = c.CountsToBlanking(S16(c.m_ZCellT1), S16(c.m_ZCellT2), kZCellFrequency);
            c.m_ZCellLength = c.CountToCellSize(S16(c.m_ZCellT3), kZCellFrequency);
            c.m_ZCellReceiveRange = c.CountToRange(S16(c.m_ZCellT4));
            // Rounded to a whole centimetre before going back to metres, so a converted pulse of
            // 39.8 gives a size of 0.40 and not 0.398.
            c.m_ZCellSize = RoundHalfAway(c.m_ZCellPulseLength) / 100.0;
            WaveCellFromTimingWords(c);
            if (c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER)
                c.m_WavePowerLevel = 0;
            c.m_MeasurementLoad = SaturateCast<int16_t>(c.LoadFromPings(c.m_PingsWord, loadBeams, c.m_FourHzMode));
            if (c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14])
                c.m_SuvMode = c.m_WaveProcMethod == 2 ? 1 : 0;
            // Inverts the 78 cm of position per metre of depth used below: 1560 cm gives 20. The
            // result is a whole metre, so a fractional depth does not survive the round trip.
            c.m_WaveDepth = RoundHalfAway(c.m_WaveCellPosition / 100.0 / 0.78);
        }
        return;
    }

    // Mode 0 skips this block and keeps the cell size and AST window as set.
    if (c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER && c.m_WaveCellMode != 0) {
        // The wave cell and the AST window follow the expected depth.
        const double depth = c.m_WaveDepth;
        const double f = c.m_HeadFrequency;
        c.m_AstEnabled = 0;
        double size;
        if (f < kBand610k)
            size = std::min(std::max(0.12 * depth, 1.0), f < kBand410k ? 4.0 : 8.0);
        else
            size = std::min(std::max(0.12 * depth, 0.5), 4.0);
        c.m_WaveCellSize = size;
        c.m_WaveCellPosition = 78.0 * depth;
        // Depends on the size chosen above. At a depth of 20 from kBand610k up the size is 2.4,
        // the position 1560 cm, the start 18 - 2.4 - 0.5 = 15.1 and the window 2 * 4.9 = 9.8,
        // which centres it on the expected depth.
        c.m_AstWindowStart = 0.9 * depth - size - 0.5;
        c.m_AstWindowSize = 2.0 * (depth - c.m_AstWindowStart);
    }
    // Comes after the depth calculation, whose results go into the wave words, and before the cell
    // count below, which needs the pulse length it sets.
    c.SettingsToHardware();

    if (hr) {
        const int cells = c.CellsForRange(c.m_HrLag, c.m_CellSize, c.m_Blanking, c.m_PulseLength);
        c.m_Cells = SaturateCast<int16_t>(cells);
        // Too many cells are cut to the limit of 128 and the lag is shortened to the range those
        // cells cover. Mode 2 keeps its lag, because that one comes from the velocity range.
        if (cells > cellLimit) {
            c.m_Cells = SaturateCast<int16_t>(cellLimit);
            if (c.m_HrLagMode != 2) {
                const double lag = c.GetProfileRange(cellLimit, c.m_CellSize, c.m_Blanking, c.m_PulseLength);
                c.m_HrLag = lag;
                if (c.m_HrLagMode >= 0 && c.m_HrLagMode < 3)
                    c.m_HrLagDistances[c.m_HrLagMode] = BeamToVertical3(lag, c.m_BeamAngle);
            }
            // The words were computed from the old lag and cell count, so they have to be written
            // a second time.
            c.SettingsToHardware();
        }
        c.m_Cells = SaturateCast<int16_t>(std::min(cells, cellLimit));
    } else {
        c.m_MeasurementLoad = SaturateCast<int16_t>(c.LoadFromPings(c.m_PingsWord, loadBeams, c.m_FourHzMode));
    }
}

} // namespace

// Brings settings and words into agreement for the current kind. The caller chooses the direction
// with m_FromTimingWords and guards existing settings with m_SettingsLoaded; both must be set
// beforehand. The result is the code from Validate, or 0 when m_IsXb3rp is set.
int CConfig::Recalculate()
{
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER:
        // Loaded settings take the pulse and cell from T1 and T3 even when the settings are the
        // source, so those words must hold valid counts.
        if (m_SettingsLoaded) {
            m_PulseLength = CountToPulseLength(S16(m_T1));
            m_CellLength = CountToCellSize(S16(m_T3));
            m_SamplingVolumePosition = m_PulseLength + m_CellLength;
        } else {
            ApplyKindDefaults();
        }
        if (m_FromTimingWords) {
            DistancesFromTimingWords(*this);
            m_SecondPulseLength = CountToPulseLength(S16(m_T1Lag2));
            m_SamplingRate = GuardedDiv(512.0, m_AverageInterval);
            m_SamplingRateCode = RateCodeFromPeriod(m_AverageInterval);
            m_VelocityRangeCode = RangeCodeFromLag(m_Lag1);
            m_SamplingVolumePosition = m_PulseLength + m_CellLength;
            // Uses the range code recovered from the lag two lines up, so it cannot move before
            // it. The same function turns the load back into T4 in VelocimeterToHardware.
            m_MeasurementLoad = SaturateCast<int16_t>(VelocimeterLoadCount(m_T4, m_VelocityRangeCode));
        } else {
            // Must precede SettingsToHardware, which computes T4 from this load.
            m_MeasurementLoad = SaturateCast<int16_t>(
                VelocimeterLoadCount(VelocimeterReceiveCount(m_VelocityRangeCode), m_VelocityRangeCode));
            SettingsToHardware();
        }
        break;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        RecalculateProfiler(*this);
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        if (!m_SettingsLoaded)
            ApplyKindDefaults();
        if (m_FromTimingWords) {
            DistancesFromTimingWords(*this);
            m_StageDistances[0] = CountToPulseLength(S16(m_StageTimingWords[0]));
            m_StageDistances[1] = CountsToBlanking(S16(m_StageTimingWords[0]), S16(m_StageTimingWords[1]));
            m_StageDistances[2] = CountToCellSize(S16(m_StageTimingWords[2]));
            m_StageDistances[3] = CountToPingInterval(S16(m_StageTimingWords[3]));
        } else {
            SettingsToHardware();
        }
        // The load is always restated from the ping count, whichever side supplied it, so it
        // reports what the pings amount to and not what was asked for.
        m_MeasurementLoad = SaturateCast<int16_t>(LoadFromPings(m_PingsWord, m_Beams, m_FourHzMode));
        break;
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        if (!m_SettingsLoaded)
            ApplyKindDefaults();
        if (m_FromTimingWords) {
            DistancesFromTimingWords(*this);
            WaveCellFromTimingWords(*this);
        } else {
            SettingsToHardware();
        }
        m_MeasurementLoad = SaturateCast<int16_t>(LoadFromPings(m_PingsWord, m_Beams, m_FourHzMode));
        break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER:
        // Read from the words in both directions, so for this kind T1 and T3 are the real source:
        // a new m_PulseLength or m_CellLength is lost here unless the words were updated first.
        m_PulseLength = CountToPulseLength(S16(m_T1));
        m_CellLength = CountToCellSize(S16(m_T3));
        m_SamplingVolumePosition = m_PulseLength + m_CellLength;
        if (m_FromTimingWords) {
            m_SecondPulseLength = CountToPulseLength(S16(m_T1Lag2));
            m_Blanking = CountsToBlanking(S16(m_T1), S16(m_T2));
            m_ReceiveRange = CountToRange(S16(m_T4));
            m_PingInterval = CountToPingInterval(S16(m_T5));
            // Inverts the period calculation of LabVelocimeterToHardware: 2000 gives 25. The
            // fraction is dropped, and the guarded division covers a period of 0 from a file.
            m_SamplingRateCode = CheckedFloatToInt<int>(std::trunc(GuardedDiv(50000.0, m_AverageInterval)));
            m_SamplingRate = m_SamplingRateCode;
            m_VelocityRangeCode = RangeCodeFromLag(m_Lag1);
        } else {
            SettingsToHardware();
        }
        break;
    default:
        if (!m_SettingsLoaded)
            ApplyKindDefaults();
        // Unknown kinds are handled here too, in step with the default branches of the other
        // dispatch functions.
        if (m_FromTimingWords)
            DistancesFromTimingWords(*this);
        else
            SettingsToHardware();
        m_MeasurementLoad = SaturateCast<int16_t>(LoadFromPings(m_PingsWord, m_Beams, m_FourHzMode));
        break;
    }

    // The power prediction runs even when validation reports a problem, so callers should check
    // the result before relying on the predicted values.
    const int result = m_IsXb3rp ? 0 : Validate();
    PredictPower();
    return result;
}
