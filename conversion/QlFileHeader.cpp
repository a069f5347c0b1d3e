// CQlFile header report (".hdr"): the run's statistics, the user setup, the hardware and head
// configuration, the lab velocimeter's velocity header, the onboard wave-processing
// settings, the cell positions and the data file format of every file written.
#include "conversion/QlFile.h"

#include "conversion/ReportLayout.h"
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/RecordHelpers.h"

#include <cmath>

using report::Item;
using report::MetreText;
using report::MillimetreText;
using report::SyncLines;

namespace {

// Builds the text report of a run as one string and puts it to the header file. WriteHeaderFile
// drives it: statistics first, then a section for each configuration block that was found, then
// the parts that depend on the kind of instrument. UserSetupText picks the setup block of that
// kind and adds the lines shared between kinds. The helpers return finished lines and write
// nothing themselves, so the order of the report is the order in which the strings are joined. The
// data file descriptions are written straight to the same file and must therefore follow the Put.
std::string DateTimeText(const COleDateTime& t) { return t.FormatLocaleDate() + t.Format(" %H:%M:%S"); }

// A name from a table, or the number when the value lies outside it.
std::string TableText(const char* const* names, size_t count, unsigned value)
{
    // The value is unsigned, so one comparison also catches negative codes that a caller has cast.
    // With four names, 3 gives the last name and 4 gives "4".
    return value < count ? std::string(names[value]) : StrPrintf("%u", value);
}

// The comment text cut at each CR LF: the first piece after the label, the others under an
// empty label field. A comment that begins with CR LF is one piece.
std::string CommentLines(const std::string& comments)
{
    // Still prints the label, so the report shows that the comment is empty.
    if (comments.empty())
        return "Comments\n";
    if (comments.rfind("\r\n", 0) == 0)
        return Item("Comments", comments);
    std::string text;
    size_t from = 0;
    bool first = true;
    // "a", CR LF, "b" gives the pieces "a" and "b", with from moving from 0 to 3. A CR LF at the
    // very end leaves from equal to the size, so no empty line follows; two in a row inside the
    // text give an empty continuation line.
    while (from < comments.size()) {
        const size_t at = comments.find("\r\n", from);
        const std::string piece = comments.substr(from, at == std::string::npos ? std::string::npos : at - from);
        text += first ? Item("Comments", piece) : report::Continuation(piece);
        first = false;
        // Leaving here matters: npos + 2 would wrap around to 1 and the text would be walked
        // again.
        if (at == std::string::npos)
            break;
        from = at + 2;
    }
    return text;
}

// "Onboard wave processing" of the wave profiler, with its settings when it is on.
std::string OnboardProcessingLines(const CConfig& c)
{
    const int32_t* store = c.m_WaveStoreFlags;
    // This one flag decides whether the other settings are printed at all.
    if (!store[CConfig::kWaveStoreWord68Bit14])
        return Item("Onboard wave processing", "DISABLED");
    // The stored flags are 32-bit integers, and any nonzero value counts as on.
    auto onOff = [](int32_t flag) { return report::EnabledText(flag != 0); };
    return Item("Onboard wave processing", "ENABLED") +
           Item("Distance from bottom", StrPrintf("%.2lf m", c.m_WaveMountingHeight)) +
           Item("Band separation frequency", StrPrintf("%.2lf Hz", c.m_WaveWord414)) +
           Item("Wave parameters", onOff(store[CConfig::kWaveStoreWord420Bit0])) +
           Item("Wave band parameters", onOff(store[CConfig::kWaveStoreWord420Bit3])) +
           Item("Energy density spectra", onOff(store[CConfig::kWaveStoreWord420Bit1])) +
           Item("Fourier coefficients", onOff(store[CConfig::kWaveStoreWord420Bit2])) +
           Item("Serial output", onOff(store[CConfig::kWaveStoreWord58Code1])) +
           Item("Output format", store[CConfig::kWaveStoreWord420Bit4] ? "NMEA" : "BINARY");
}

std::string Seconds(int v) { return StrPrintf("%d sec", v); }

std::string CurrentMeterSetupLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Sampling rate", conf.IsFastSampling() ? "4 Hz" : "NORMAL");
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    // The pulse length is rounded to whole centimetres before it is turned into metres: 50.4
    // becomes 50 and prints as 0.50 m.
    t += Item("Transmit pulse length", StrPrintf("%.2lf m", RoundHalfAway(c.m_PulseLength) * 0.01));
    t += Item("Blanking distance", StrPrintf("%.2lf m", c.m_Blanking * 0.01));
    t += Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    t += Item("Diagnostics measurements", report::EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", StrPrintf("%u sec", static_cast<unsigned>(conf.GetDiagnosticsInterval())));
    t += Item("Diagnostics - Number of samples", StrPrintf("%d", c.m_DiagnosticsSamples));
    // Shown as a signed 16-bit number, so a word of 0xFFFF reads as -1. The number of pings is
    // treated the same way.
    t += Item("Diagnostics - Cell number", StrPrintf("%d", static_cast<int16_t>(c.m_DiagnosticsBeams)));
    t += Item("Diagnostics - Number of pings", StrPrintf("%d", static_cast<int16_t>(c.m_DiagnosticsPings)));
    return t;
}

std::string VelocimeterSetupLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    // The rate is 512 divided by this word in whole numbers, with the fraction dropped: 8 gives 64
    // Hz, 3 gives 170 Hz, and a word above 512 gives 0 Hz.
    const unsigned word = conf.GetAverageInterval();
    // A zero interval word gives no rate.
    t += Item("Sampling rate", StrPrintf("%u Hz", word == 0 ? 0u : 512u / word));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    // A burst sample count of zero means continuous sampling. The interval then has no meaning and
    // the next line shows the missing mark, so both lines must test the same value.
    t += Item("Burst interval", conf.GetBurstSamples() ? Seconds(c.m_MeasurementInterval) : "CONTINUOUS");
    t += Item("Samples per burst", conf.GetBurstSamples() ? StrPrintf("%d", c.m_BurstSamples) : report::kMissing);
    t += Item("Sampling volume", MillimetreText(c.m_SamplingVolumePosition));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Transmit length", MillimetreText(c.m_PulseLength));
    t += Item("Receive length", MetreText(c.m_CellLength));
    t += SyncLines(c, "DORVEX", false);
    t += report::AnalogOutputLines(c);
    // Any code other than 1 or 2 reads as NONE.
    auto input = [](int mode) { return mode == 2 ? "FAST" : mode == 1 ? "SLOW" : "NONE"; };
    t += Item("Analog input 1", input(c.m_AnalogInput1));
    t += Item("Analog input 2", input(c.m_AnalogInput2));
    // Compared with 1, not with zero: another nonzero value reads as disabled here, unlike flags
    // tested with != 0.
    t += Item("Power output", report::EnabledText(c.m_ModeFlag8 == 1));
    t += Item("Output format", conf.IsAdvOutputFormat() ? "ADV" : "DORVEX");
    t += Item("Velocity scaling", conf.IsFineVelocityScaling() ? "0.1 mm" : "1 mm");
    t += Item("IMU mode", report::OnOffText(conf.IsModeFlag6()));
    static const char* const kImu[] = {"AHRSCC", "AHRSD2", "AHRSD3", "AHRSC3"};
    t += Item("IMU data type", TableText(kImu, std::size(kImu), static_cast<unsigned>(conf.GetModeCode())));
    return t;
}

// The profile lines of the newer platform's profiler (vertical distances in mm and m).
std::string Xb3rpProfileLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    t += Item("Measurement/Burst interval", Seconds(c.m_MeasurementInterval));
    t += Item("Number of cells", StrPrintf("%d", c.m_Cells));
    // The cell size is held in metres and the blanking in centimetres, hence the factors 1000 here
    // and 0.01 below. Both are lengths along the beam, converted to vertical ones through the beam
    // angle.
    t += Item("Cell size",
              StrPrintf("%d mm", CheckedFloatToInt<int>(BeamToVertical3(c.m_CellSize, c.m_BeamAngle) * 1000.0)));
    t += Item("Blanking distance", StrPrintf("%.3lf m", BeamToVertical3(c.m_Blanking * 0.01, c.m_BeamAngle)));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    // Burst sampling on the newer platform: bit 3 or bit 5 of the extended flags.
    t += report::BurstLines(c, (conf.GetExtendedFlags() & 0x28) != 0);
    return t;
}

// The profile lines of the classic profilers, with the Z-cell when it is on.
std::string ClassicProfileLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    t += Item("Profile interval", Seconds(c.m_MeasurementInterval));
    t += Item("Number of cells", StrPrintf("%d", c.m_Cells));
    t += Item("Cell size",
              StrPrintf("%d cm", CheckedFloatToInt<int>(BeamToVertical2(c.m_CellSize, c.m_BeamAngle) * 100.0)));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    // Takes centimetres along the beam and gives vertical metres on a grid of 0.05 m, since 20
    // steps make a metre: a vertical 0.43 m becomes 8.6 steps, rounds to 9 and prints as 0.45 m.
    auto grid = [&c](double cm) { return RoundHalfAway(BeamToVertical2(cm * 0.01, c.m_BeamAngle) * 20.0) * 0.05; };
    t += Item("Transmit pulse length", StrPrintf("%.2lf m", grid(c.m_PulseLength)));
    t += Item("Blanking distance", StrPrintf("%.2lf m", grid(c.m_Blanking)));
    if (conf.IsZCellEnabled()) {
        // The Z-cell lengths are printed without the beam angle conversion that the other cells
        // get.
        t += Item("Z-cell - Cell size", StrPrintf("%d cm", CheckedFloatToInt<int>(c.m_ZCellSize * 100.0)));
        t += Item("Z-cell - Blanking distance", StrPrintf("%.2lf m", RoundHalfAway(c.m_ZCellBlanking) * 0.01));
        t += Item("Z-cell - Powerlevel", report::PowerLevelText(c.m_ZCellPowerLevel));
    }
    return t;
}

// Day, month and interval for the two halves of the year's plan. From 5 March at 600 and from 1
// October at 1200 prints as "05/03:600 - 01/10:1200 sec".
std::string SeasonalSamplingLine(const CConfig& c)
{
    const COleDateTime from(c.m_CalendarStart), to(c.m_CalendarEnd);
    // Both dates must be valid before their day and month are read; one bad date turns the whole
    // line to DISABLED, even with the calendar switched on.
    const bool dated = from.GetStatus() == COleDateTime::valid && to.GetStatus() == COleDateTime::valid;
    return Item("Seasonal sampling", c.m_CalendarEnabled && dated
                                         ? StrPrintf("%2.2d/%2.2d:%d - %2.2d/%2.2d:%d sec", from.GetDay(),
                                                     from.GetMonth(), c.m_CalendarInterval1, to.GetDay(),
                                                     to.GetMonth(), c.m_CalendarInterval2)
                                         : "DISABLED");
}

// The wave cell, AST and onboard-processing lines of the wave profiler.
std::string WaveProfilerWaveLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    const bool ast = conf.HasAstOption() != 0;
    // Mode 0 is the one that prints the cell lines. With the AST option the window settings take
    // the place of the fixed cell position.
    if (c.m_WaveCellMode == 0) {
        t += Item("Wave - Cell size", StrPrintf("%.2lf m", c.m_WaveCellSize));
        if (ast) {
            t += Item("Wave - AST window start", StrPrintf("%.2lf m", c.m_AstWindowStart));
            t += Item("Wave - AST window size", StrPrintf("%.2lf m", c.m_AstWindowSize));
            t += Item("Wave - AST find first peak", report::EnabledText(c.m_AstEnabled != 0));
            t += Item("Wave - AST threshold", StrPrintf("%d", c.m_AstQualityThreshold));
        } else {
            // The position is held in centimetres, whereas the wave cell size above is already in
            // metres.
            t += Item("Wave - Cell position", StrPrintf("%.2lf m", c.m_WaveCellPosition * 0.01));
        }
    }
    // The data collection and onboard processing do not depend on the wave cell.
    if (ast) {
        t += Item("Wave - SUV data collection", report::EnabledText(c.m_SuvMode != 0));
        t += Item("Wave - Ice data collection", report::EnabledText(c.m_IceMode != 0));
    }
    t += OnboardProcessingLines(c);
    return t;
}

// The distance and wave measurement lines of the profilers that can measure waves.
std::string WaveMeasurementLines(const CConfig& c, CQlConf& conf, int kind)
{
    std::string t;
    if (kind == INSTRUMENT_TYPE_PROFILER)
        t += Item("Distance measurements", report::EnabledText(c.m_AltProfileFlag != 0));
    t += Item("Wave measurements", report::EnabledText(c.m_WaveEnabled != 0));
    t += Item("Wave - Powerlevel", report::PowerLevelText(c.m_WavePowerLevel));
    // Read through the same getter that the current meter and two-beam blocks print as their
    // diagnostics interval, so a change to that getter shows in all of them.
    t += Item("Wave - Interval", StrPrintf("%u sec", static_cast<unsigned>(conf.GetDiagnosticsInterval())));
    t += Item("Wave - Number of samples", StrPrintf("%d", conf.GetWaveSamples()));
    std::string rate;
    // The order of the tests decides the rate. On the XB3RP the code itself is the rate in Hz.
    // Otherwise code 1 means 2 Hz whatever the head frequency, and just the remaining codes depend
    // on it: a wave profiler with a head below kBand410k gets 0.75 Hz, the rest 1 Hz.
    if (c.m_IsXb3rp)
        rate = StrPrintf("%d Hz", c.m_WaveSamplingCode);
    else if (c.m_WaveSamplingCode == 1)
        rate = "2 Hz";
    else if (kind == INSTRUMENT_TYPE_WAVE_PROFILER && c.m_HeadFrequency < kBand410k)
        rate = "0.75 Hz";
    else
        rate = "1 Hz";
    t += Item("Wave - Sampling rate", rate);
    if (kind == INSTRUMENT_TYPE_WAVE_PROFILER)
        t += WaveProfilerWaveLines(c, conf);
    if (kind == INSTRUMENT_TYPE_PROFILER)
        t += Item("Wave - Cell size", StrPrintf("%.2lf m", c.m_WaveCellSize));
    return t;
}

std::string ProfilerSetupLines(const CConfig& c, CQlConf& conf, int kind)
{
    // High resolution is tested first, so an XB3RP instrument in that mode gets the
    // high-resolution lines, not its own profile block.
    const bool highResolution = c.m_HighResolution != 0;
    std::string t = highResolution ? report::HighResolutionProfilerLines(c)
                    : c.m_IsXb3rp  ? Xb3rpProfileLines(c, conf)
                                   : ClassicProfileLines(c, conf);
    t += Item("Compass update rate", Seconds(c.m_CompassUpdateRate));
    if (kind == INSTRUMENT_TYPE_LARGE_PROFILER)
        t += SeasonalSamplingLine(c);
    // Neither the large profiler nor a high-resolution setup gets wave lines; the classic and
    // XB3RP profile blocks do.
    if (kind != INSTRUMENT_TYPE_LARGE_PROFILER && !highResolution)
        t += WaveMeasurementLines(c, conf, kind);
    return t;
}

std::string TwoBeamSetupLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    t += Item("Measurement interval", Seconds(c.m_MeasurementInterval));
    t += Item("Average interval", Seconds(c.m_AverageInterval));
    t += Item("Cell size",
              StrPrintf("%d cm", CheckedFloatToInt<int>(BeamToVertical2(c.m_CellSize, c.m_BeamAngle) * 100.0)));
    // The same 0.05 m grid as in the classic profiler block, applied after the conversion to
    // vertical. Keep the two alike, or equal settings will print differently.
    t += Item("Blanking distance",
              StrPrintf("%.2lf m", RoundHalfAway(BeamToVertical2(c.m_Blanking * 0.01, c.m_BeamAngle) * 20.0) * 0.05));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_MeasurementLoad));
    t += Item("Diagnostics measurements", report::EnabledText(c.m_DiagnosticsEnabled != 0));
    t += Item("Diagnostics - Interval", StrPrintf("%u sec", static_cast<unsigned>(conf.GetDiagnosticsInterval())));
    // The diagnostics fields carry other meanings for this kind: the samples field is printed here
    // as seconds and the beams field as a number of beams, where the current meter shows a number
    // of samples and a cell number.
    t += Item("Diagnostics - Average interval", Seconds(c.m_DiagnosticsSamples));
    t += Item("Diagnostics - Number of beams", StrPrintf("%d", static_cast<int16_t>(c.m_DiagnosticsBeams)));
    t += Item("Diagnostics - Number of pings", StrPrintf("%d", static_cast<int16_t>(c.m_DiagnosticsPings)));
    // The stage switch is the same field that the profilers print as their wave measurement
    // switch.
    t += Item("Stage measurements", report::EnabledText(c.m_WaveEnabled != 0));
    t += Item("Stage - Powerlevel", report::PowerLevelText(c.m_StagePowerLevel));
    t += Item("Stage - Offset", StrPrintf("%.2lf m", c.m_StageScale));
    t += Item("Stage - Average interval", Seconds(c.m_StageWords[0]));
    t += Item("Stage - Quality threshold", StrPrintf("%d", c.m_StageWords[1]));
    t += Item("Stage - Number of pings", StrPrintf("%d", static_cast<int16_t>(c.m_StageCells)));
    return t;
}

std::string LabVelocimeterSetupLines(const CConfig& c, CQlConf& conf)
{
    std::string t;
    const unsigned word = conf.GetAverageInterval();
    // 50000 divided by the word and rounded to a whole number: 2000 gives 25 Hz. A word of 0 is
    // caught before the division and prints as 0 Hz. The velocimeter block uses another constant
    // for the same word, so the two lines cannot share code as they stand.
    t += Item("Sampling rate", StrPrintf("%d Hz", word == 0 ? 0 : CheckedRoundToInt<int>(50000.0 / word)));
    t += Item("Nominal velocity range", StrPrintf("%.2lf m/s", c.GetNominalVelocityRange(c.m_VelocityRangeCode)));
    t += Item("Probe type", c.m_LabDistanceFlag ? "FIELD" : "STANDARD");
    t += Item("Transmit length", MillimetreText(c.m_PulseLength));
    t += Item("Sampling volume", MillimetreText(c.m_SamplingVolumePosition));
    t += SyncLines(c, "LUMBRANO", c.m_LabFlags[CConfig::kLabFlagWord20Bit10] != 0);
    t += report::AnalogOutputLines(c);
    t += Item("Velocity scaling", conf.IsFineVelocityScaling() ? "0.1 mm" : "1 mm");
    return t;
}

// The modem lines of the current meter and profiler firmware that has the modem.
std::string ModemLines(CQlConf& conf)
{
    return Item("Inductive modem (IMM)", report::EnabledText(conf.IsModemEnabled())) +
           Item("IMM Device ID", StrPrintf("%d", conf.GetModemDeviceId())) +
           Item("IMM Transmit power level", conf.IsModemLowPower() ? "LOW" : "HIGH") +
           Item("IMM Data format", conf.IsModemAsciiFormat() ? "ASCII" : "BINARY");
}

// The deployment lines that every kind but the lab velocimeter ends with.
std::string DeploymentLines(const CConfig& c, CQlConf& conf, int kind)
{
    std::string t;
    t += Item("Deployment name", conf.GetDeploymentName());
    t += Item("Wrap mode", c.m_WrapMode == 1 ? "ON" : "OFF");
    // Both conditions are needed: the modem lines belong to two kinds of instrument, and to those
    // with the firmware feature.
    if ((kind == INSTRUMENT_TYPE_CURRENT_METER || kind == INSTRUMENT_TYPE_PROFILER) && conf.HasFirmwareFeature())
        t += ModemLines(conf);
    // A clock that is no date reads as 0.0, which no two-digit year reaches.
    const DATE deployedDate = conf.GetDeploymentTime();
    const COleDateTime deployed(deployedDate);
    // COleDateTime takes 0.0 as a valid date, 30 December 1899, so the status alone would let an
    // unset clock through as a real deployment time.
    t += Item("Deployment time", deployedDate != 0.0 && deployed.GetStatus() == COleDateTime::valid
                                     ? DateTimeText(deployed)
                                     : std::string(report::kMissing));
    t += CommentLines(conf.GetComments());
    return t;
}

// The lines of the user setup that follow the kind's block.
std::string CommonUserSetupLines(const CConfig& c, CQlConf& conf, int kind)
{
    const unsigned v = conf.GetSoftwareVersion();
    std::string t = report::CommonSetupLines(c, kind, v != 0);
    if (kind != INSTRUMENT_TYPE_VELOCIMETER && kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += Item("Number of pings per burst", StrPrintf("%d", conf.GetPings()));
    // The version is packed in decimal pairs: 13807 is split into 1, 38 and 7 and prints as
    // "1.38.07". Zero stands for no version and shows the missing mark.
    t += Item("Software version", v == 0 ? std::string(report::kMissing)
                                         : StrPrintf("%u.%2.2u.%2.2u", v / 10000, (v % 10000) / 100, v % 100));
    // The lab velocimeter's setup ends with the software version.
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += DeploymentLines(c, conf, kind);
    return t;
}

// The kind's block and the common lines of the user setup.
std::string UserSetupText(CQlFile& f)
{
    const CConfig& c = f.m_config;
    CQlConf& conf = f.m_conf;
    const int kind = f.m_kind;
    std::string t;
    switch (kind) {
    case INSTRUMENT_TYPE_CURRENT_METER: t = CurrentMeterSetupLines(c, conf); break;
    case INSTRUMENT_TYPE_VELOCIMETER: t = VelocimeterSetupLines(c, conf); break;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER: t = ProfilerSetupLines(c, conf, kind); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: t = TwoBeamSetupLines(c, conf); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: t = LabVelocimeterSetupLines(c, conf); break;
    // A kind without a block of its own leaves the text empty, so its setup consists of the common
    // lines alone.
    default: break;
    }
    return t + CommonUserSetupLines(c, conf, kind);
}

} // namespace

std::string CQlFile::FormatCellPositions() const
{
    std::string text = "\n\nCurrent profile cell center distance from head (m)\n" + report::Rule();
    // The blanking is put on the same 0.05 m grid as in the classic setup block, so the positions
    // agree with the blanking printed there. The cell size is left unrounded, because an error in
    // it would grow with the cell number.
    const double b = RoundHalfAway(BeamToVertical2(m_config.m_Blanking * 0.01, m_config.m_BeamAngle) * 20.0) * 0.05;
    const double s = BeamToVertical2(m_config.m_CellSize, m_config.m_BeamAngle);
    const bool zCell = m_conf.IsZCellEnabled() != 0;
    for (int j = 0; j < m_config.m_Cells; ++j) {
        // The table has m_Cells rows either way. With the Z-cell the numbers run from 0 to m_Cells
        // - 1 and row 0 is at 0.00; without it they run from 1. With a blanking of 0.45 and cells
        // of 1.00, cell 2 lies at 2.45.
        const int n = zCell ? j : j + 1;
        text += StrPrintf("%3d  %6.2f\n", n, zCell && n == 0 ? 0.0 : n * s + b);
    }
    return text;
}

std::string CQlFile::FormatCellPositionsBeamVertical() const
{
    std::string text = "\n\nCurrent profile cell center distances from transducer head.\n"
                       "Distances are in meters at nominal speed of sound (1500 m/s).\n"
                       "       Beam    Vertical\n" +
                       report::Rule();
    // Blanking in centimetres becomes metres, and the cell size is already in metres. Nothing is
    // put on a grid here: a blanking of 0.200 and cells of 0.050 put cell 3 at 0.350 along the
    // beam. The vertical column applies the same sum to the converted lengths.
    const double B = m_config.m_Blanking * 0.01, C = m_config.m_CellSize;
    const double Bv = BeamToVertical3(B, m_config.m_BeamAngle), Cv = BeamToVertical3(C, m_config.m_BeamAngle);
    const bool zCell = m_conf.IsZCellEnabled() != 0;
    for (int j = 0; j < m_config.m_Cells; ++j) {
        const int n = zCell ? j : j + 1;
        if (zCell && n == 0)
            text += StrPrintf("%3d  %7.3f  %7.3f\n", n, 0.0, Bv);
        else
            text += StrPrintf("%3d  %7.3f  %7.3f\n", n, n * C + B, n * Cv + Bv);
    }
    return text;
}

std::string CQlFile::FormatWaveProcessingSettings() const
{
    static const char* const kMethods[] = {"N/A", "PUV", "SUV", "MLM", "MLM-AST"};
    static const char* const kSpectra[] = {"Pressure", "Velocity", "Optimized", "AST"};
    // The record is held in a local variable because u points into its data and is used to the end
    // of the method.
    const auto user = m_conf.UserRecord();
    const uint8_t* u = user.data();
    std::string text = "\n\nProcessing configuration\n" + report::Rule();
    text += Item("Swellkit Version", StrPrintf("%.2f", m_conf.GetKestalFirmwareVersion()));
    // A code without a name in the table prints as its number, as does the spectrum code below.
    text += Item("Processing method", TableText(kMethods, std::size(kMethods), bytes::U16(u, 384)));
    text += Item("Wave Coordinate System", "Beam");
    text += Item("Spectrum Selected", TableText(kSpectra, std::size(kSpectra), bytes::U16(u, 404)));
    text += Item("Wave Direction", bytes::U16(u, 412) == 1 ? "From" : "To");
    std::string beams;
    const uint16_t mask = bytes::U16(u, 406);
    // Bit b of the mask stands for beam b + 1: a mask of 0x07 gives " 1 2 3". An empty mask leaves
    // the value empty.
    for (int b = 0; b < 4; ++b)
        if (mask & (1u << b))
            beams += StrPrintf(" %d", b + 1);
    // The value begins with a blank, so the label field is one shorter.
    text += Item("Beams Included", beams, report::kLabelWidth - 1);
    text += Item("Number of Bins for Smoothing", StrPrintf("%d", bytes::U16(u, 402)));
    // The frequencies are stored in thousandths of a hertz and printed with two decimals: 500
    // gives 0.50 Hz.
    text += Item("Start Frequency", StrPrintf("%.2f Hz", bytes::U16(u, 386) * 0.001));
    text += Item("End Frequency", StrPrintf("%.2f Hz", bytes::U16(u, 388) * 0.001));
    text += Item("Start Frequency AST", StrPrintf("%.2f Hz", bytes::U16(u, 390) * 0.001));
    text += Item("End Frequency AST", StrPrintf("%.2f Hz", bytes::U16(u, 392) * 0.001));
    text += Item("Frequency Step", StrPrintf("%.2f Hz", bytes::U16(u, 394) * 0.001));
    text += Item("Mounting Height", StrPrintf("%.2f m", bytes::U16(u, 396) * 0.1));
    // The two offsets are read as signed words because they can be negative: 0xFFF6 is -10 and
    // prints as -1.00 deg. The mounting height above is unsigned.
    text += Item("Directional Offset", StrPrintf("%.2f deg", bytes::I16(u, 398) * 0.1));
    text += Item("Pressure Offset", StrPrintf("%.2f dbar", bytes::I16(u, 410) * 0.001));
    return text;
}

// Gives the times of the first and last measurement; first stays invalid when neither clock has a
// time, and callers must check its status.
void CQlFile::GetRunSpan(COleDateTime& first, COleDateTime& last) const
{
    first = m_convFirst;
    last = m_convLast;
    // The millisecond clock is a fallback. Both ends are replaced together, so that the span never
    // mixes the two clocks.
    if (first.GetStatus() != COleDateTime::valid && !m_convFirstMs.IsEmpty()) {
        first = COleDateTime(m_convFirstMs.GetDateMs());
        last = COleDateTime(m_convLastMs.GetDateMs());
    }
}

void CQlFile::WriteHeaderFile(uint32_t options, const std::string& base)
{
    if (!m_headerFile.IsOpen())
        return;
    // In a header-only run the counts show the missing mark instead of numbers, and the velocity
    // header, the wave settings, the cell positions and the data file formats are left out.
    const bool headerOnly = IsHeaderOnly(options);
    const int kind = m_kind;
    std::string t = "[" + m_path + "]\n" + report::Rule();

    // Statistics.
    t += Item("Number of measurements", headerOnly ? report::kMissing : StrPrintf("%d", m_measurementCount));
    // The velocimeter reports its checksum errors in separate velocity and sensor lines. In a
    // header-only run it falls to the other branch, with a single line.
    if (kind == INSTRUMENT_TYPE_VELOCIMETER && !headerOnly) {
        t += Item("Number of velocity checksum errors", StrPrintf("%d", m_checksumErrorCount));
        t += Item("Number of sensor checksum errors", StrPrintf("%d", m_sensorChecksumErrorCount));
        t += Item("Number of data gaps", StrPrintf("%d", m_dataGapCount));
    } else {
        t += Item("Number of checksum errors", headerOnly ? report::kMissing : StrPrintf("%d", m_checksumErrorCount));
    }
    COleDateTime first, last;
    GetRunSpan(first, last);
    // The validity of the first time decides both lines.
    const bool span = first.GetStatus() == COleDateTime::valid;
    t += Item("Time of first measurement", span ? DateTimeText(first) : report::kMissing);
    t += Item("Time of last measurement", span ? DateTimeText(last) : report::kMissing);

    const bool highResolution = m_config.m_HighResolution != 0;
    const bool zCell = m_conf.IsZCellEnabled() != 0;

    // The setup lines rest on the user configuration, so they are left out when no user record was
    // found. The hardware and head sections below have flags of their own and can appear without
    // it.
    if (m_userFound) {
        t += report::Section("User setup");
        t += UserSetupText(*this);
        t += report::UserWordLines(m_conf, kind, highResolution, zCell);
    }

    // The converter's sections give the revision's number and the inertial sensor lines.
    const report::ConfigurationStyle style{.revisionNumber = true, .inertialSensor = true};
    if (m_hardwareFound)
        t += report::HardwareConfigurationSection(m_conf, kind, style);
    if (m_headFound)
        t += report::HeadConfigurationSection(m_conf, kind, zCell, style);

    if (!headerOnly) {
        if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
            t += report::Section("Velocity header");
            // The saved header text is used only when the run has marked the velocity header as
            // written; otherwise the section says so instead of being left empty.
            t += m_run.velocityHeaderWritten ? m_labHeaderText : "*** not found ***\n";
        }
        // The open wave parameter file is the sign that wave processing output was asked for, so
        // its settings appear just then.
        if (m_waveParamFile.IsOpen())
            t += FormatWaveProcessingSettings();
        // High-resolution profiles get the table with beam and vertical distances in three
        // decimals, since two would be too coarse for cells a few millimetres apart.
        if (kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER ||
            kind == INSTRUMENT_TYPE_LARGE_PROFILER)
            t += highResolution ? FormatCellPositionsBeamVertical() : FormatCellPositions();
    }
    Put(m_headerFile, t);
    if (!headerOnly)
        WriteDataFileFormat(m_headerFile, base, options);
}
