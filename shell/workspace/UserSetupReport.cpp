// The "User setup" section of the processed header report (".whr"): the block of the
// instrument kind, the lines every kind shares and the raw user configuration words.
#include "PelmiraGUIDoc.h"

#include "ByteAccess.h"
#include "Checked.h"
#include "RecordHelpers.h"
#include "ReportLayout.h"
#include "StrFormat.h"

#include <cmath>
#include <iterator>

using report::EnabledText;
using report::Item;

namespace {

// Centimetres rounded to whole ones, in metres.
double CmToM(double cm) { return RoundHalfAway(cm) * 0.01; }
// Centimetres rounded to tenths of a millimetre, in millimetres.
double CmToMm(double cm) { return RoundHalfAway(cm * 100.0) * 0.1; }
// A beam distance in centimetres as the vertical distance in metres on a 0.05 m grid.
double VerticalGrid(double cm) { return RoundHalfAway(BeamToVertical2(cm * 0.01) * 20.0) * 0.05; }

// The parameter is long long so that one %lld format fits narrower integer fields too: an unsigned
// 16-bit word of 65535 prints as 65535, not as -1.
std::string Int(long long v) { return StrPrintf("%lld", v); }
// Seconds are never split into minutes or hours: 3600 prints as "3600 sec".
std::string Seconds(long long v) { return StrPrintf("%lld sec", v); }
// The argument must already be in metres; fields kept in centimetres go through CmToM,
// VerticalGrid or a factor of 0.01 first. CmToM(37.6) gives 0.38, printed as "0.38 m".
std::string Metres(double m) { return StrPrintf("%.2lf m", m); }
// A value in the unit, truncated toward zero.
std::string Truncated(double v, const char* unit) { return StrPrintf("%d %s", CheckedFloatToInt<int>(v), unit); }

// FormatUserSetup asks this for kinds its switch does not name. A kind that fails here too gets no
// block of its own, but still gets the shared lines and the configuration words.
bool IsProfiler(int kind)
{
    // A new profiler kind has to be added here, or its report loses both the profiler block and
    // the tail that follows it.
    return kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER ||
           kind == INSTRUMENT_TYPE_LARGE_PROFILER;
}

// Shared by both velocimeter blocks so that their wording stays equal.
std::string VelocityScalingLine(const CQlConf& conf)
{
    // Exactly 1 selects the fine scale; any other value is reported as "1 mm".
    return Item("Velocity scaling", conf.IsFineVelocityScaling() == 1 ? "0.1 mm" : "1 mm");
}

// Most values come from the settings, already converted. The sampling rate choice and the
// diagnostics interval are asked from the configuration itself.
std::string CurrentMeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Sampling rate", conf.IsFastSampling() ? "4 Hz" : "NORMAL");
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    // The pulse length is rounded to whole centimetres before it becomes metres, while the
    // blanking distance below is only scaled and left to the two decimals of the format. Both
    // fields are held in centimetres.
    t += Item("Transmit pulse length", Metres(CmToM(c.m_PulseLength)));
    t += Item("Blanking distance", Metres(c.m_Blanking * 0.01));
    t += Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
    // The fields behind this line and the next are labelled differently for other kinds:
    // ProfilerTail and TwoBeamMeterBlock print them as an average interval in seconds and a number
    // of beams.
    t += Item("Diagnostics - Number of samples", Int(c.m_DiagnosticsSamples));
    t += Item("Diagnostics - Cell number", Int(c.m_DiagnosticsBeams));
    t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    return t;
}

std::string VelocimeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    // The interval acts as a divisor of 512, so a larger value means a slower rate. The result is
    // cut, not rounded: 8 gives 64 Hz and 5 gives 102 Hz (102.4). Zero is caught first and
    // reported as 0 Hz, which avoids a division by zero.
    const int rate = c.m_AverageInterval == 0 ? 0 : 512 / c.m_AverageInterval;
    t += Item("Sampling rate", StrPrintf("%d Hz", rate));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    // The configuration's burst count decides the mode, and zero means continuous sampling. Both
    // branches write the same two labels, so the block keeps its number of lines.
    if (conf.GetBurstSamples() != 0) {
        t += Item("Burst interval", Seconds(c.m_MeasurementInterval));
        t += Item("Samples per burst", Int(c.m_BurstSamples));
    } else {
        t += Item("Burst interval", "CONTINUOUS");
        t += Item("Samples per burst", report::kMissing);
    }
    // CmToMm keeps a tenth of a millimetre: 1.234 cm becomes 123.4, rounds to 123 and prints as
    // "12.3 mm".
    t += Item("Sampling volume", StrPrintf("%.1lf mm", CmToMm(c.m_SamplingVolumePosition)));
    // This one label is one blank wider than the others.
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad), report::kLabelWidth + 1);
    t += Item("Transmit length", StrPrintf("%.1lf mm", CmToMm(c.m_PulseLength)));
    // Held in centimetres like the transmit length above, but reported in metres and rounded to
    // whole centimetres.
    t += Item("Receive length", Metres(CmToM(c.m_CellLength)));
    t += Item("Output sync", c.m_AnalogInputBits[0] ? "OTHER SENSOR" : "DORVEX");
    t += report::InputSyncLines(c);
    t += report::AnalogOutputLines(c);
    // These mode names belong to this kind alone. AnalogInputLines gives the same two fields other
    // names (1 is STANDARD, 2 is WAVE), so the two mappings must not be merged.
    auto input = [](int mode) { return mode == 2 ? "FAST" : mode == 1 ? "SLOW" : "NONE"; };
    t += Item("Analog input 1", input(c.m_AnalogInput1));
    t += Item("Analog input 2", input(c.m_AnalogInput2));
    t += Item("Power output", EnabledText(c.m_ModeFlag8 == 1));
    t += Item("Output format", conf.IsAdvOutputFormat() == 1 ? "ADV" : "DORVEX");
    t += VelocityScalingLine(conf);
    return t;
}

// Used in place of ProfilerBlock when the settings have the high resolution flag set. ProfilerTail
// then adds its lines after this block.
std::string HighResolutionProfilerBlock(const CConfig& c)
{
    std::string t;
    t += Item("Measurement/Burst interval", Seconds(c.m_MeasurementInterval));
    // The cell size is held in metres; it is turned into a vertical size first and cut to whole
    // millimetres last, so 0.0219 m vertical prints as "21 mm".
    t += Item("Cell size", Truncated(BeamToVertical3(c.m_CellSize) * 1000.0, "mm"));
    // The lag mode picks the orientation and also what the line after it reports: mode 0 the first
    // profile range, mode 1 the second, and any other value a requested velocity instead of a
    // distance.
    if (c.m_HrLagMode == 0) {
        t += Item("Orientation", "DOWNLOOKING");
        t += Item("Distance to bottom", Metres(c.m_HrProfileRange[0]));
    } else if (c.m_HrLagMode == 1) {
        t += Item("Orientation", "UPLOOKING SHALLOW WATER");
        t += Item("Distance to surface", Metres(c.m_HrProfileRange[1]));
    } else {
        t += Item("Orientation", "UPLOOKING DEEP WATER");
        t += Item("Requested velocity range", StrPrintf("%.2lf m/s", c.m_HrMaxVelocity));
    }
    t += Item("Extended velocity range", report::OnOffText(c.m_HrSecondLag != 0));
    // This lag is already a distance along the beam, whereas Lag2 on the next line has to pass
    // through LagToDistance before the same conversion to vertical.
    t += Item("Pulse distance (Lag1)", Metres(BeamToVertical2(c.m_HrLag)));
    t += Item("Pulse distance (Lag2)", Metres(BeamToVertical2(c.LagToDistance(c.m_Lag2))));
    t += Item("Profile range", Metres(c.m_ProfileExtent));
    t += Item("Horizontal velocity range", StrPrintf("%.2lf m/s", c.m_HorizontalVelocityRange));
    t += Item("Vertical velocity range", StrPrintf("%.2lf m/s", c.m_BeamVelocityRange));
    t += Item("Number of cells", Int(c.m_Cells));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    // Three decimals, where the other blocks use two, so a vertical distance of 0.096 m keeps its
    // millimetres.
    t += Item("Blanking distance", StrPrintf("%.3lf m", BeamToVertical3(c.m_Blanking * 0.01)));
    // The load comes from a field of its own here; the other blocks print m_MeasurementLoad.
    t += Item("Measurement load", StrPrintf("%d %%", c.m_DisplayLoad));
    // With bursts off the same three labels are still written, the last two with the placeholder
    // for a missing value.
    if (c.m_BurstMode) {
        t += Item("Burst sampling", "ON");
        t += Item("Samples per burst", Int(c.m_BurstSamples));
        t += Item("Sampling rate", StrPrintf("%d Hz", SamplingRateFromCode(c.m_SamplingRateCode)));
    } else {
        t += Item("Burst sampling", "OFF");
        t += Item("Samples per burst", report::kMissing);
        t += Item("Sampling rate", report::kMissing);
    }
    return t;
}

// The ordinary profiler block. Cell size, pulse length and blanking are converted from beam to
// vertical distances; the Z-cell values further down are printed without that conversion.
std::string ProfilerBlock(const CConfig& c)
{
    std::string t;
    t += Item("Profile interval", Seconds(c.m_MeasurementInterval));
    t += Item("Number of cells", Int(c.m_Cells));
    // The size is cut to whole centimetres after the conversion, so 0.259 m vertical prints as "25
    // cm".
    t += Item("Cell size", Truncated(BeamToVertical2(c.m_CellSize) * 100.0, "cm"));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    // VerticalGrid snaps the result to steps of 0.05 m: a vertical distance of 0.47 m is 9.4
    // steps, rounds to 9 and prints as "0.45 m". Small differences between settings can therefore
    // vanish in the report.
    t += Item("Transmit pulse length", Metres(VerticalGrid(c.m_PulseLength)));
    t += Item("Blanking distance", Metres(VerticalGrid(c.m_Blanking)));
    // Without a Z-cell these lines are left out altogether rather than shown as disabled. The same
    // flag adds System46 to System48 in SystemWordLines.
    if (c.m_ZCellEnabled) {
        t += Item("Z-cell - Cell size", Truncated(c.m_ZCellSize * 100.0, "cm"));
        t += Item("Z-cell - Blanking distance", Metres(CmToM(c.m_ZCellBlanking)));
        t += Item("Z-cell - Powerlevel", report::PowerLevelText(c.m_ZCellPowerLevel));
    }
    return t;
}

std::string SeasonalSamplingLine(const CConfig& c)
{
    // The dates are converted only when the calendar is in use, so unset dates of a disabled
    // calendar never reach the text.
    if (!c.m_CalendarEnabled)
        return Item("Seasonal sampling", "DISABLED");
    // A date that does not convert gives -1 for its day and month.
    const COleDateTime from(c.m_CalendarStart), to(c.m_CalendarEnd);
    // Each half reads day/month:interval, with day and month padded to two digits and the unit
    // written once at the end, as in "05/04:600 - 01/10:3600 sec". A failed conversion shows as
    // "-01/-01".
    return Item("Seasonal sampling", StrPrintf("%2.2d/%2.2d:%d - %2.2d/%2.2d:%d sec", from.GetDay(), from.GetMonth(),
                                               c.m_CalendarInterval1, to.GetDay(), to.GetMonth(),
                                               c.m_CalendarInterval2));
}

// The tests run from the most specific to the most general, and the first match wins. The head
// frequency counts only when neither the Xb3rp flag nor the data kind has settled the rate.
std::string WaveRateText(const CConfig& c)
{
    // The code is printed as a bare number without "Hz", unlike the other results.
    if (c.m_IsXb3rp)
        return Int(c.m_WaveSamplingCode);
    // Data kinds 2 and 1 have a fixed rate, whatever the head frequency.
    if (c.m_WaveDataKind == 2)
        return "0.75 Hz";
    if (c.m_WaveDataKind == 1)
        return "2 Hz";
    // The comparison is strict, so a head exactly at kBand410k gets "1 Hz".
    return c.m_HeadFrequency < kBand410k ? "0.75 Hz" : "1 Hz";
}

// The wave lines of the profilers of kinds 2 and 3.
std::string WaveLines(const CConfig& c, const CQlConf& conf)
{
    // ProfilerTail calls this only for profilers that are neither large nor high resolution. The
    // lines common to both remaining kinds come first, then the plain profiler leaves early.
    std::string t;
    const bool waveProfiler = c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    if (!waveProfiler)
        t += Item("Distance measurements", EnabledText(c.m_AltProfileFlag != 0));
    t += Item("Wave measurements", EnabledText(c.m_WaveEnabled != 0));
    t += Item("Wave - Powerlevel", report::PowerLevelText(c.m_WavePowerLevel));
    // The wave interval is read through the diagnostics interval getter: the same configuration
    // value appears as "Diagnostics - Interval" for other kinds and as System22 among the
    // configuration words.
    t += Item("Wave - Interval", Seconds(conf.GetDiagnosticsInterval()));
    t += Item("Wave - Number of samples", Int(conf.GetWaveSamples()));
    t += Item("Wave - Sampling rate", WaveRateText(c));
    // A plain profiler ends here with its cell size. Everything below applies to the wave profiler
    // only.
    if (!waveProfiler)
        return t + Item("Wave - Cell size", Metres(c.m_WaveCellSize));

    const bool ast = conf.HasAstOption() != 0;
    // Any cell mode other than 0 leaves out the cell size together with the window or position
    // lines.
    if (c.m_WaveCellMode == 0) {
        t += Item("Wave - Cell size", Metres(c.m_WaveCellSize));
        // The AST option replaces the single cell position line by four window lines. The window
        // values are already in metres, while the position is in centimetres and needs the factor
        // 0.01.
        if (ast) {
            t += Item("Wave - AST window start", Metres(c.m_AstWindowStart));
            t += Item("Wave - AST window size", Metres(c.m_AstWindowSize));
            t += Item("Wave - AST find first peak", EnabledText(c.m_AstEnabled != 0));
            t += Item("Wave - AST threshold", Int(c.m_AstQualityThreshold));
        } else {
            t += Item("Wave - Cell position", Metres(c.m_WaveCellPosition * 0.01));
        }
    }
    // Tested outside the cell mode check, so these two lines appear for every cell mode as long as
    // the AST option is present.
    if (ast) {
        t += Item("Wave - SUV data collection", EnabledText(c.m_SuvMode != 0));
        t += Item("Wave - Ice data collection", EnabledText(c.m_IceMode != 0));
    }
    // One stored flag decides whether the details below are written; when it is clear, only the
    // disabled line remains.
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

// Closes both profiler blocks. The kind is tested before the resolution, so a large profiler gets
// the diagnostics lines even in high resolution, while the other kinds in high resolution get the
// compass line alone.
std::string ProfilerTail(const CConfig& c, const CQlConf& conf)
{
    std::string t = Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    if (c.m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER) {
        t += SeasonalSamplingLine(c);
        t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
        t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
        // For the large profiler the samples field is a duration in seconds, and the beams field
        // on the next line really is a count of beams. CurrentMeterBlock labels the same fields as
        // a sample count and a cell number.
        t += Item("Diagnostics - Average interval", Seconds(c.m_DiagnosticsSamples));
        t += Item("Diagnostics - Number of beams", Int(c.m_DiagnosticsBeams));
        t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    } else if (!c.m_HighResolution) {
        t += WaveLines(c, conf);
    }
    return t;
}

// Diagnostics follow the large profiler's labels; the stage lines at the end are found in this
// block only.
std::string TwoBeamMeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Cell size", Truncated(BeamToVertical2(c.m_CellSize) * 100.0, "cm"));
    t += Item("Blanking distance", Metres(VerticalGrid(c.m_Blanking)));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Diagnostics measurements", EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", Seconds(conf.GetDiagnosticsInterval()));
    t += Item("Diagnostics - Average interval", Seconds(c.m_DiagnosticsSamples));
    t += Item("Diagnostics - Number of beams", Int(c.m_DiagnosticsBeams));
    t += Item("Diagnostics - Number of pings", Int(c.m_DiagnosticsPings));
    // The switch for stage measurements is the field that WaveLines prints as the wave switch; the
    // kind decides which meaning applies.
    t += Item("Stage measurements", EnabledText(c.m_WaveEnabled != 0));
    t += Item("Stage - Powerlevel", report::PowerLevelText(c.m_StagePowerLevel));
    t += Item("Stage - Offset", Metres(c.m_StageScale));
    // The first stage word is a time in seconds, the second on the next line a plain threshold, so
    // their order in the array matters.
    t += Item("Stage - Average interval", Seconds(c.m_StageWords[0]));
    t += Item("Stage - Quality threshold", Int(c.m_StageWords[1]));
    t += Item("Stage - Number of pings", Int(c.m_StageCells));
    return t;
}

std::string LabVelocimeterBlock(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    // Here the divisor belongs to 50000 and the quotient is rounded, unlike the cut integer result
    // in VelocimeterBlock: 90 gives 555.6 and prints as "556 Hz". Zero again yields 0 Hz instead
    // of a division by zero.
    const int rate = c.m_AverageInterval == 0 ? 0 : CheckedRoundToInt<int>(50000.0 / c.m_AverageInterval);
    t += Item("Sampling rate", StrPrintf("%d Hz", rate));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    t += Item("Probe type", c.m_LabDistanceFlag ? "FIELD" : "STANDARD");
    t += Item("Transmit length", StrPrintf("%.1lf mm", CmToMm(c.m_PulseLength)));
    t += Item("Sampling volume", StrPrintf("%.1lf mm", CmToMm(c.m_SamplingVolumePosition)));
    t += Item("Output sync", c.m_AnalogInputBits[0] ? "OTHER SENSOR" : "LUMBRANO");
    if (c.m_LabFlags[CConfig::kLabFlagWord20Bit10])
        t += Item("Output sync", "MASTER");
    t += report::InputSyncLines(c);
    t += report::AnalogOutputLines(c);
    t += VelocityScalingLine(conf);
    return t;
}

// FormatUserSetup skips this for both velocimeter kinds. A current meter shares the first line
// only; its second and third inputs carry their own labels and devices.
std::string AnalogInputLines(const CConfig& c)
{
    auto input = [](int mode) { return mode == 1 ? "STANDARD" : mode == 2 ? "WAVE" : "NONE"; };
    std::string t = Item("Analog input 1", input(c.m_AnalogInput1));
    // The other kinds stop after two inputs.
    if (c.m_Kind != INSTRUMENT_TYPE_CURRENT_METER)
        return t + Item("Analog input 2", input(c.m_AnalogInput2));
    // The serial flag matters only when the mode is 1. With mode 2 or 0 it is ignored, even if
    // set.
    if (c.m_AnalogInput2 == 1)
        t += Item("External input 2", c.m_ModeFlag9 == 1 ? "SERIAL CT" : "STANDARD");
    else
        t += Item("External input 2", c.m_AnalogInput2 == 2 ? "WAVE" : "NONE");
    return t + Item("External input 3", c.m_SerialOutputFlag == 1 ? "HYDROLAB MS5" : "NONE");
}

// One line for most kinds, two for high resolution profilers, and a separate naming scheme for the
// lab velocimeter.
std::string PowerLevelLines(const CConfig& c)
{
    if (c.m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        // The flag and the level combine into four names. With the flag clear, levels 2 and 3 give
        // LOW and levels 0 and 1 give LOW+; with it set, levels 2 and 3 give HIGH-. All other
        // pairs, such as a set flag with level 0, fall through to HIGH.
        const int p = c.m_PowerLevel;
        const bool high = c.m_LabFlags[CConfig::kLabFlagWord22Bit0] != 0;
        const bool low = p == 2 || p == 3;
        const char* text = !high && low ? "LOW" : !high && (p == 0 || p == 1) ? "LOW+" : high && low ? "HIGH-" : "HIGH";
        return Item("Powerlevel", text);
    }
    // The level of the second ping sits in the field that ProfilerBlock prints for the Z-cell; the
    // high resolution block has no Z-cell lines, so the two uses never meet in one report.
    if (c.m_HighResolution)
        return Item("Powerlevel first ping", report::PowerLevelText(c.m_PowerLevel)) +
               Item("Powerlevel ping 2", report::PowerLevelText(c.m_ZCellPowerLevel));
    return Item("Powerlevel", report::PowerLevelText(c.m_PowerLevel));
}

// The number holds the version times 10000, with its last two digits set apart for a beta number.
std::string SoftwareVersionText(unsigned v)
{
    // Zero stands for an unknown version. FormatUserSetup treats the same zero as a reason to
    // withhold the salinity.
    if (v == 0)
        return report::kMissing;
    // For 13702 the remainder is 2, which leaves 13700 and prints "1.37 Beta2"; 13700 has no
    // remainder and prints "1.37". The remainder never exceeds v, so the unsigned subtraction
    // cannot wrap.
    const unsigned w = v % 100;
    if (w != 0)
        return StrPrintf("%.2lf Beta%u", (v - w) / 10000.0, w);
    return StrPrintf("%.2lf", v / 10000.0);
}

// The comment cut at every CR LF; each piece that is not empty is one line.
std::string CommentLines(const std::string& comments)
{
    // An empty comment still gets its label, with nothing after it.
    if (comments.empty())
        return Item("Comments", "");
    std::string t;
    size_t from = 0;
    // The start may equal the size when the text ends in CR LF. The search then finds nothing and
    // the last, empty piece is dropped before the loop ends.
    while (from <= comments.size()) {
        const size_t at = comments.find("\r\n", from);
        const size_t end = at == std::string::npos ? comments.size() : at;
        // The label goes to the first piece that has text, which need not be the first piece: a
        // comment that starts with a line break still begins with "Comments". Text made of line
        // breaks alone yields no line at all.
        if (end > from)
            t += t.empty() ? Item("Comments", comments.substr(from, end - from))
                           : report::Continuation(comments.substr(from, end - from));
        if (at == std::string::npos)
            break;
        // Steps over both characters of the break. A lone CR or LF is no break and stays inside
        // its piece.
        from = at + 2;
    }
    return t;
}

std::string DeploymentLines(const CConfig& c, const CQlConf& conf)
{
    std::string t;
    t += Item("Deployment name", conf.GetDeploymentName());
    t += Item("Wrap mode", report::OnOffText(c.m_WrapMode == 1));
    // The modem lines need both the current meter kind and the firmware feature; the kind alone is
    // not enough.
    if (c.m_Kind == INSTRUMENT_TYPE_CURRENT_METER && conf.HasFirmwareFeature()) {
        t += Item("Inductive modem (IMM)", EnabledText(conf.IsModemEnabled() != 0));
        t += Item("IMM Device ID", Int(conf.GetModemDeviceId()));
        t += Item("IMM Transmit power level", conf.IsModemLowPower() ? "LOW" : "HIGH");
        t += Item("IMM Data format", conf.IsModemAsciiFormat() ? "ASCII" : "BINARY");
    }
    // The date follows the locale, but the time has a fixed 24-hour form, so reports from
    // different machines can differ in the date part.
    const COleDateTime deployed(conf.GetDeploymentTime());
    t += Item("Deployment time", deployed.FormatLocaleDate() + deployed.Format(" %H:%M:%S"));
    return t + CommentLines(conf.GetComments());
}

// The user configuration words, by their SystemNN names.
std::string SystemWordLines(const CConfig& c, const CQlConf& conf)
{
    const int kind = c.m_Kind;
    // Most words come through getters; the rest are read from the raw user record by byte offset.
    const uint8_t* u = conf.UserRecord().data();
    std::string t;
    // Appends straight to t, so the order of the calls below is the order of the lines in the
    // report.
    auto line = [&t](int number, long long value) { t += Item(StrPrintf("System%d", number), Int(value)); };
    line(1, conf.GetT1());
    line(2, conf.GetT2());
    line(3, conf.GetT3());
    line(4, conf.GetT4());
    line(5, conf.GetT5());
    line(9, conf.GetTimingControl());
    line(10, conf.GetPowerControl());
    // These three words are shown as signed 16-bit numbers: a raw 65526 prints as -10. Without the
    // cast, a negative value would appear as a large positive one.
    line(11, static_cast<int16_t>(conf.GetSystem11()));
    line(12, static_cast<int16_t>(conf.GetSystem12()));
    line(13, static_cast<int16_t>(conf.GetSystem13()));
    line(14, conf.GetCompassUpdateRate());
    line(16, conf.GetNumberOfCells());
    line(17, conf.GetCellSize());
    line(22, conf.GetDiagnosticsInterval());
    line(28, conf.GetDiagnosticsSamples());
    line(29, conf.GetDiagnosticsBeams());
    line(30, conf.GetDiagnosticsPings());
    // Four consecutive 16-bit words share this single label, separated by blanks.
    t += Item("System31", StrPrintf("%d %d %d %d", bytes::U16(u, 76), bytes::U16(u, 78), bytes::U16(u, 80),
                                    bytes::U16(u, 82)));

    // The words from 32 on are used differently by each kind, hence the chain below. The high
    // resolution case must stand before the plain profiler case, which accepts the same kinds and
    // would otherwise take it. A kind without a branch, such as the current meter, gets none of
    // these lines.
    const bool highResolution = c.m_HighResolution != 0;
    if (kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        line(32, conf.GetWaveMode());
        line(33, conf.GetSystem33());
        line(34, conf.GetWaveCellPosition());
        line(35, conf.GetSystem35());
        line(36, conf.GetWaveCellSize());
        line(37, conf.GetWaveSamples());
        line(38, conf.GetSystem38());
        line(39, conf.GetSystem39());
        line(40, conf.GetBurstSamples());
        line(41, conf.GetSystem41());
    } else if ((kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER) && highResolution) {
        // In this mode the labels also carry the name of the quantity, because the numbers hold
        // phase, velocity and lag values here instead of the wave settings.
        t += Item("System32 (PhaseToVel1)", Int(conf.GetPhaseToVel1()));
        t += Item("System33 (Ua1)", Int(conf.GetUa1()));
        t += Item("System34 (Uah1)", Int(conf.GetUah1()));
        t += Item("System35 (PhaseToVel2)", Int(conf.GetPhaseToVel2()));
        t += Item("System36 (Ua2)", Int(conf.GetUa2()));
        t += Item("System37 (Uah2)", Int(conf.GetUah2()));
        t += Item("System38 (Lag1)", Int(conf.GetLag1()));
        t += Item("System39 (Lag2)", Int(conf.GetLag2()));
        t += Item("System40 (T1Lag2)", Int(conf.GetT1Lag2()));
        t += Item("System41 (T2Lag2)", Int(conf.GetT2Lag2()));
        t += Item("System42 (T3Lag2)", Int(conf.GetT3Lag2()));
    } else if (kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        line(32, conf.GetWaveMode());
        line(33, conf.GetSystem33());
        line(34, conf.GetWaveCellPosition());
        line(35, conf.GetSystem35());
        line(36, conf.GetWaveCellSize());
        line(38, conf.GetSystem38());
        line(39, conf.GetSystem39());
        line(40, conf.GetBurstSamples());
        line(41, bytes::U16(u, 454));
    } else if (kind == INSTRUMENT_TYPE_TWO_BEAM_METER) {
        line(32, conf.GetWaveMode());
        line(37, conf.GetWaveSamples());
        line(38, conf.GetSystem38());
        // The last three words lie next to each other, two bytes apart, and are read by offset.
        line(39, bytes::U16(u, 450));
        line(40, bytes::U16(u, 452));
        line(41, bytes::U16(u, 454));
    }
    line(42, conf.GetSystem42());
    line(43, conf.GetSystem43());
    line(44, conf.GetSystem44());
    line(45, conf.GetT1Lag2());
    // The same flag adds the Z-cell lines to ProfilerBlock.
    if (c.m_ZCellEnabled) {
        line(46, bytes::U16(u, 468));
        line(47, bytes::U16(u, 470));
        line(48, bytes::U16(u, 472));
    }
    if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        line(46, conf.GetSystem46());
        line(47, conf.GetSystem47());
        line(48, conf.GetSystem48());
        line(49, conf.GetSystem49());
        line(50, conf.GetSystem50());
        line(51, conf.GetSystem51());
        line(52, conf.GetSystem52());
        line(53, conf.GetSystem53());
        // One 64-bit value packs four 16-bit words, the lowest first. Shifting by 0, 16, 32 and 48
        // bits and masking takes them out: 0x0004000300020001 prints as "1 2 3 4".
        const uint64_t pair = conf.GetPhaseToVelPair();
        auto word = [pair](int i) { return static_cast<int>((pair >> (16 * i)) & 0xFFFF); };
        t += Item("System39", StrPrintf("%d %d %d %d", word(0), word(1), word(2), word(3)));
    }
    t += Item("Start command", report::StartCommandText(conf.GetStartCommand()));
    // Bit 1 tells whether the state is known and bit 0 holds the state itself. 0x3 prints the on
    // text, 0x2 the off text, and 0x1 alone still prints "Unknown".
    const WORD flags = conf.GetExtendedFlags();
    t += Item("CRC download", (flags & 0x2) ? report::OnOffText((flags & 0x1) != 0) : "Unknown");
    return t;
}

} // namespace

// Assembles the whole section in a fixed order: heading, block of the kind, inputs and power,
// shared values, deployment, raw words. The settings must stem from the same configuration as
// conf, since many blocks mix values of both and would otherwise contradict themselves.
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
        // The three profiler kinds share this path. The resolution chooses the main block, and the
        // tail then sorts out the differences between the kinds.
        if (IsProfiler(kind))
            t += (c.m_HighResolution ? HighResolutionProfilerBlock(c) : ProfilerBlock(c)) + ProfilerTail(c, conf);
        break;
    }

    // VelocimeterBlock has already written its analog inputs and power output under its own names,
    // so running the lines below for it would repeat those labels.
    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    if (!velocimeter) {
        t += AnalogInputLines(c);
        t += Item("Power output", EnabledText(c.m_ModeFlag8 == 1));
        if (kind == INSTRUMENT_TYPE_LARGE_PROFILER)
            t += Item("Delayed start", c.m_CalendarFlag ? Seconds(c.m_CalendarWord434) : std::string("DISABLED"));
    }
    t += PowerLevelLines(c);
    // Codes other than 0 and 1 are all reported as BEAM.
    t += Item("Coordinate system", c.m_CoordinateSystem == 0   ? "ENU"
                                   : c.m_CoordinateSystem == 1 ? "XYZ"
                                                               : "BEAM");
    // Only a value of exactly 1 means a fixed speed, which is cut to whole metres per second:
    // 1499.9 prints as "1499 m/s". Otherwise the stored speed is not shown.
    if (c.m_ModeFlag0 == 1)
        t += Item("Sound speed (user specified)", StrPrintf("%d m/s", CheckedFloatToInt<int>(c.m_SoundSpeed)));
    else
        t += Item("Sound speed", "MEASURED");
    // Read once for two lines: zero makes both the salinity and the version show the missing
    // placeholder.
    const unsigned software = conf.GetSoftwareVersion();
    t += Item("Salinity", software != 0 ? StrPrintf("%.1lf ppt", c.m_Salinity) : std::string(report::kMissing));
    // High resolution profilers are left out because their block already lists the two pulse
    // distances.
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER && !c.m_HighResolution)
        t += Item("Distance between pings", Metres(CmToM(c.m_ReceiveRange)));
    t += Item("Number of beams", Int(c.m_Beams));
    if (!velocimeter)
        t += Item("Number of pings per burst", Int(c.m_PingsWord));
    t += Item("Software version", SoftwareVersionText(software));
    // The lab velocimeter has no deployment lines, so its report goes from the software version
    // straight to the configuration words.
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += DeploymentLines(c, conf);
    return t + SystemWordLines(c, conf);
}
