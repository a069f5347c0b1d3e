// The "User setup" section of the processed header report (".whr"): the block of the
// instrument kind, the lines every kind shares and the raw user configuration words.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/ReportLayout.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/RecordHelpers.h"

#include <cmath>
#include <iterator>

using report::EnabledText;
using report::Item;
using report::MetreText;
using report::MillimetreText;

namespace {

// A beam distance in centimetres as the vertical distance in metres on a 0.05 m grid.
double VerticalGrid(double cm, double beamAngle)
{
    // The product with 20 counts steps of 0.05 m, so rounding it and multiplying back lands on the
    // grid. A vertical distance of 0.43 m gives 8.6, rounds to 9 and returns 0.45 m.
    return RoundHalfAway(BeamToVertical2(cm * 0.01, beamAngle) * 20.0) * 0.05;
}

// Taking long long lets integer fields of different widths share one format: the argument is
// widened before it reaches the varargs call, where %lld needs exactly that type.
std::string Int(long long v) { return StrPrintf("%lld", v); }
std::string Seconds(long long v) { return StrPrintf("%lld sec", v); }
std::string Metres(double m) { return StrPrintf("%.2lf m", m); }
// A value in the unit, truncated toward zero.
std::string Truncated(double v, const char* unit) { return StrPrintf("%d %s", CheckedFloatToInt<int>(v), unit); }

// FormatUserSetup asks this in its default branch only. A kind that is neither listed here nor has
// its own case gets no instrument block, just the shared lines.
bool IsProfiler(int kind)
{
    return kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER ||
           kind == INSTRUMENT_TYPE_LARGE_PROFILER;
}

std::string VelocityScalingLine(const CQlConf& conf)
{
    return Item("Velocity scaling", conf.IsFineVelocityScaling() == 1 ? "0.1 mm" : "1 mm");
}

std::string CurrentMeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Sampling rate", conf.IsFastSampling() ? "4 Hz" : "NORMAL");
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Transmit pulse length", MetreText(c.m_PulseLength));
    // The blanking field is in centimetres, so 50 prints as "0.50 m". Unlike the profiler blocks,
    // this one neither projects it by the beam angle nor rounds it to the 0.05 m grid.
    t += Item("Blanking distance", Metres(c.m_Blanking * 0.01));
    t += Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
    t += Item("Diagnostics - Number of samples", Int(c.m_DiagnosticsSamples));
    // The same field is printed as a number of beams for the large profiler and the two-beam
    // meter; the label depends on the instrument kind, not on the field's name.
    t += Item("Diagnostics - Cell number", Int(c.m_DiagnosticsBeams));
    t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    return t;
}

std::string VelocimeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    // Integer division drops the fraction: an interval of 8 gives 64 Hz, one of 100 gives 5 Hz. An
    // interval of 0 is caught first and reported as 0 Hz, since dividing by it would be undefined.
    const int rate = c.m_AverageInterval == 0 ? 0 : 512 / c.m_AverageInterval;
    t += Item("Sampling rate", StrPrintf("%d Hz", rate));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    // A burst sample count of 0 stands for continuous sampling. Both lines are still written in
    // that case, so the section keeps the same labels in the same order either way.
    if (conf.GetBurstSamples() != 0) {
        t += Item("Burst interval", Seconds(c.m_MeasurementInterval));
        t += Item("Samples per burst", Int(c.m_BurstSamples));
    } else {
        t += Item("Burst interval", "CONTINUOUS");
        t += Item("Samples per burst", report::kMissing);
    }
    t += Item("Sampling volume", MillimetreText(c.m_SamplingVolumePosition));
    // This one label is one blank wider than the others.
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad), report::kLabelWidth + 1);
    t += Item("Transmit length", MillimetreText(c.m_PulseLength));
    t += Item("Receive length", MetreText(c.m_CellLength));
    t += report::SyncLines(c, "DORVEX", false);
    t += report::AnalogOutputLines(c);
    // Mode 2 is tested first, then 1; every other value reads as NONE. The lambda returns string
    // literals, so the pointers stay valid after the call.
    auto input = [](int mode) { return mode == 2 ? "FAST" : mode == 1 ? "SLOW" : "NONE"; };
    t += Item("Analog input 1", input(c.m_AnalogInput1));
    t += Item("Analog input 2", input(c.m_AnalogInput2));
    t += Item("Power output", EnabledText(c.m_ModeFlag8 == 1));
    t += Item("Output format", conf.IsAdvOutputFormat() == 1 ? "ADV" : "DORVEX");
    t += VelocityScalingLine(conf);
    return t;
}

// The block of a profiler that is not in high resolution mode; FormatUserSetup takes
// report::HighResolutionProfilerLines instead when that mode is on, and adds ProfilerTail after
// either one.
std::string ProfilerBlock(const CConfig& c)
{
    std::string t;
    t += Item("Profile interval", Seconds(c.m_MeasurementInterval));
    t += Item("Number of cells", Int(c.m_Cells));
    // The cell size is projected to the vertical in metres and then scaled to centimetres, whereas
    // pulse length and blanking below are held in centimetres and converted by VerticalGrid. The
    // result is cut, not rounded: 49.8 prints as "49 cm".
    t += Item("Cell size", Truncated(BeamToVertical2(c.m_CellSize, c.m_BeamAngle) * 100.0, "cm"));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Transmit pulse length", Metres(VerticalGrid(c.m_PulseLength, c.m_BeamAngle)));
    t += Item("Blanking distance", Metres(VerticalGrid(c.m_Blanking, c.m_BeamAngle)));
    // The Z-cell lines appear only when that cell is enabled, and its size and blanking are
    // printed without the beam angle projection applied to the lines above.
    if (c.m_ZCellEnabled) {
        t += Item("Z-cell - Cell size", Truncated(c.m_ZCellSize * 100.0, "cm"));
        t += Item("Z-cell - Blanking distance", MetreText(c.m_ZCellBlanking));
        t += Item("Z-cell - Powerlevel", report::PowerLevelText(c.m_ZCellPowerLevel));
    }
    return t;
}

std::string SeasonalSamplingLine(const CConfig& c)
{
    if (!c.m_CalendarEnabled)
        return Item("Seasonal sampling", "DISABLED");
    // A date that does not convert gives -1 for its day and month.
    const COleDateTime from(c.m_CalendarStart), to(c.m_CalendarEnd);
    // Each half is day/month:interval, with day and month padded to two digits, and the unit
    // stands once at the end for both intervals. 5 March with 600 and 1 October with 3600 give
    // "05/03:600 - 01/10:3600 sec".
    return Item("Seasonal sampling", StrPrintf("%2.2d/%2.2d:%d - %2.2d/%2.2d:%d sec", from.GetDay(), from.GetMonth(),
                                               c.m_CalendarInterval1, to.GetDay(), to.GetMonth(),
                                               c.m_CalendarInterval2));
}

// The tests run in order of precedence: the m_IsXb3rp flag wins over the data kind, and the data
// kind wins over the head frequency. Reordering them changes the text for configurations that meet
// more than one.
std::string WaveRateText(const CConfig& c)
{
    // Here the code itself is printed as a plain number, without a unit.
    if (c.m_IsXb3rp)
        return Int(c.m_WaveSamplingCode);
    if (c.m_WaveDataKind == 2)
        return "0.75 Hz";
    if (c.m_WaveDataKind == 1)
        return "2 Hz";
    // Reached for data kinds other than 1 and 2. A frequency equal to kBand410k already counts as
    // the upper band and gives 1 Hz.
    return c.m_HeadFrequency < kBand410k ? "0.75 Hz" : "1 Hz";
}

// The wave lines of the profilers of kinds 2 and 3.
std::string WaveLines(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    const bool waveProfiler = c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    if (!waveProfiler)
        t += Item("Distance measurements", EnabledText(c.m_AltProfileFlag != 0));
    t += Item("Wave measurements", EnabledText(c.m_WaveEnabled != 0));
    t += Item("Wave - Powerlevel", report::PowerLevelText(c.m_WavePowerLevel));
    // This value comes from the same getter as the diagnostics interval of other kinds.
    // ProfilerTail writes either the diagnostics lines or these wave lines, so one report never
    // shows it under both labels.
    t += Item("Wave - Interval", Seconds(conf.GetDiagnosticsInterval()));
    t += Item("Wave - Number of samples", Int(conf.GetWaveSamples()));
    t += Item("Wave - Sampling rate", WaveRateText(c));
    // The plain profiler ends here with its cell size. Everything below is for the wave profiler
    // alone.
    if (!waveProfiler)
        return t + Item("Wave - Cell size", Metres(c.m_WaveCellSize));

    const bool ast = conf.HasAstOption() != 0;
    // Only cell mode 0 prints the cell geometry. With AST the window settings describe it,
    // otherwise a cell position does, which is held in centimetres and scaled to metres.
    if (c.m_WaveCellMode == 0) {
        t += Item("Wave - Cell size", Metres(c.m_WaveCellSize));
        if (ast) {
            t += Item("Wave - AST window start", Metres(c.m_AstWindowStart));
            t += Item("Wave - AST window size", Metres(c.m_AstWindowSize));
            t += Item("Wave - AST find first peak", EnabledText(c.m_AstEnabled != 0));
            t += Item("Wave - AST threshold", Int(c.m_AstQualityThreshold));
        } else {
            t += Item("Wave - Cell position", Metres(c.m_WaveCellPosition * 0.01));
        }
    }
    // These two lines depend on the AST option alone, so they also appear when the cell mode above
    // suppressed the window lines.
    if (ast) {
        t += Item("Wave - SUV data collection", EnabledText(c.m_SuvMode != 0));
        t += Item("Wave - Ice data collection", EnabledText(c.m_IceMode != 0));
    }
    // This one flag decides whether the detailed processing lines follow. When it is off, the
    // report says DISABLED and leaves out the stored sub-settings, whatever their values.
    const bool onboard = c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] != 0;
    t += Item("Onboard wave processing", EnabledText(onboard));
    if (onboard) {
        t += Item("Distance from bottom", Metres(c.m_WaveMountingHeight));
        t += Item("Band separation frequency", StrPrintf("%.2lf Hz", c.m_WaveWord414));
        // The wave parameters are always computed: the settings keep that flag set from their
        // construction on and no configuration clears it.
        t += Item("Wave parameters", EnabledText(true));
        t += Item("Wave band parameters", EnabledText(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3] != 0));
        t += Item("Energy density spectra", EnabledText(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1] != 0));
        t += Item("Fourier coefficients", EnabledText(c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2] != 0));
        t += Item("Serial output", EnabledText(c.m_WaveStoreFlags[CConfig::kWaveStoreWord58Code1] != 0));
        t += Item("Output format", c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit4] ? "NMEA" : "BINARY");
    }
    return t;
}

// Follows the profiler block in both resolutions. The large profiler gets seasonal and diagnostics
// lines even in high resolution, while the other two kinds get wave lines only when high
// resolution is off.
std::string ProfilerTail(const CConfig& c, const CQlConf& conf)
{
    std::string t = Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    if (c.m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER) {
        t += SeasonalSamplingLine(c);
        t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
        t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
        // Printed as a duration in seconds here, while CurrentMeterBlock prints the same field as
        // a plain number of samples.
        t += Item("Diagnostics - Average interval", Seconds(c.m_DiagnosticsSamples));
        t += Item("Diagnostics - Number of beams", Int(c.m_DiagnosticsBeams));
        t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    } else if (!c.m_HighResolution) {
        t += WaveLines(c, conf);
    }
    return t;
}

// Mixes conventions of the other blocks: cell size and blanking are projected to the vertical as
// in ProfilerBlock, and the diagnostics lines carry the same labels as those of the large
// profiler.
std::string TwoBeamMeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Cell size", Truncated(BeamToVertical2(c.m_CellSize, c.m_BeamAngle) * 100.0, "cm"));
    t += Item("Blanking distance", Metres(VerticalGrid(c.m_Blanking, c.m_BeamAngle)));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
    t += Item("Diagnostics - Average interval", Seconds(c.m_DiagnosticsSamples));
    t += Item("Diagnostics - Number of beams", Int(c.m_DiagnosticsBeams));
    t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    // The stage switch is the same field that the profilers report as "Wave measurements"; the
    // instrument kind decides its meaning.
    t += Item("Stage measurements", EnabledText(c.m_WaveEnabled != 0));
    t += Item("Stage - Powerlevel", report::PowerLevelText(c.m_StagePowerLevel));
    t += Item("Stage - Offset", Metres(c.m_StageScale));
    t += Item("Stage - Average interval", Seconds(c.m_StageWords[0]));
    t += Item("Stage - Quality threshold", Int(c.m_StageWords[1]));
    t += Item("Stage - Number of pings", Int(c.m_StageCells));
    return t;
}

std::string LabVelocimeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    // Unlike VelocimeterBlock, this divides in floating point and then rounds: an interval of 2000
    // gives 25 Hz, and 3000 gives 16.67, printed as 17 Hz. The test for 0 keeps an infinite value
    // out of the checked conversion.
    const int rate = c.m_AverageInterval == 0 ? 0 : CheckedRoundToInt<int>(50000.0 / c.m_AverageInterval);
    t += Item("Sampling rate", StrPrintf("%d Hz", rate));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    t += Item("Probe type", c.m_LabDistanceFlag ? "FIELD" : "STANDARD");
    t += Item("Transmit length", MillimetreText(c.m_PulseLength));
    t += Item("Sampling volume", MillimetreText(c.m_SamplingVolumePosition));
    // The last argument comes from a configuration flag here, where VelocimeterBlock passes a
    // fixed false.
    t += report::SyncLines(c, "LUMBRANO", c.m_LabFlags[CConfig::kLabFlagWord20Bit10] != 0);
    t += report::AnalogOutputLines(c);
    t += VelocityScalingLine(conf);
    return t;
}

std::string SoftwareVersionText(unsigned v)
{
    if (v == 0)
        return report::kMissing;
    // The last two digits are the beta number and the rest is the version in ten-thousandths.
    // 13203 leaves w = 3 and prints "1.32 Beta3"; 13200 leaves 0 and prints "1.32".
    const unsigned w = v % 100;
    if (w != 0)
        return StrPrintf("%.2lf Beta%u", (v - w) / 10000.0, w);
    return StrPrintf("%.2lf", v / 10000.0);
}

// The comment cut at every CR LF; each piece that is not empty is one line.
std::string CommentLines(const std::string& comments)
{
    // An empty comment still produces its label with an empty value. A comment made of line breaks
    // only passes this test and yields no line at all.
    if (comments.empty())
        return Item("Comments", "");
    std::string t;
    size_t from = 0;
    while (from <= comments.size()) {
        // For "A\r\n\r\nB" the search stops at 1, then at 3 with nothing between, then finds no
        // more: "A" gets the label, the empty piece is skipped and "B" becomes a continuation.
        const size_t at = comments.find("\r\n", from);
        const size_t end = at == std::string::npos ? comments.size() : at;
        // The label goes to the first piece that is written, not the first piece cut, so leading
        // blank lines do not cost the comment its label.
        if (end > from)
            t += t.empty() ? Item("Comments", comments.substr(from, end - from))
                           : report::Continuation(comments.substr(from, end - from));
        if (at == std::string::npos)
            break;
        from = at + 2;
    }
    return t;
}

std::string DeploymentLines(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Deployment name", conf.GetDeploymentName());
    t += Item("Wrap mode", report::OnOffText(c.m_WrapMode == 1));
    // The modem lines need both conditions: a current meter and the firmware feature. Other kinds
    // go straight on to the deployment time.
    if (c.m_Kind == INSTRUMENT_TYPE_CURRENT_METER && conf.HasFirmwareFeature()) {
        t += Item("Inductive modem (IMM)", EnabledText(conf.IsModemEnabled() != 0));
        t += Item("IMM Device ID", Int(conf.GetModemDeviceId()));
        t += Item("IMM Transmit power level", conf.IsModemLowPower() ? "LOW" : "HIGH");
        t += Item("IMM Data format", conf.IsModemAsciiFormat() ? "ASCII" : "BINARY");
    }
    const COleDateTime deployed(conf.GetDeploymentTime());
    // The date follows the locale, but the time is always in 24-hour form, so only the date part
    // varies between machines.
    t += Item("Deployment time", deployed.FormatLocaleDate() + deployed.Format(" %H:%M:%S"));
    return t + CommentLines(conf.GetComments());
}

} // namespace

// Builds the section in a fixed order: instrument block, common lines, pings, software version,
// deployment lines and last the user words. The kind picks the block and also decides which of the
// later lines appear.
std::string CPelmiraGUIDoc::FormatUserSetup(const CConfig& settings, const CQlConf& conf) const
{
    const CConfig& c = settings;
    const int kind = c.m_Kind;
    std::string t = report::Section("User setup");
    switch (kind) {
    case INSTRUMENT_TYPE_CURRENT_METER: t += CurrentMeterBlock(c, conf); break;
    case INSTRUMENT_TYPE_VELOCIMETER: t += VelocimeterBlock(c, conf); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: t += TwoBeamMeterBlock(c, conf); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: t += LabVelocimeterBlock(c, conf); break;
    default:
        if (IsProfiler(kind))
            t += (c.m_HighResolution ? report::HighResolutionProfilerLines(c) : ProfilerBlock(c)) +
                 ProfilerTail(c, conf);
        break;
    }

    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const unsigned software = conf.GetSoftwareVersion();
    // A software version of 0 means none is recorded: the common lines are told so here, and
    // SoftwareVersionText then prints the missing mark.
    t += report::CommonSetupLines(c, kind, software != 0);
    if (!velocimeter)
        t += Item("Number of pings per burst", Int(c.m_PingsWord));
    t += Item("Software version", SoftwareVersionText(software));
    // The laboratory velocimeter gets no deployment lines, and therefore no comment lines either,
    // because CommentLines is reached only through DeploymentLines.
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += DeploymentLines(c, conf);
    return t + report::UserWordLines(conf, kind, c.m_HighResolution != 0, c.m_ZCellEnabled != 0);
}
