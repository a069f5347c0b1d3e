/*
 * Turns the header of a data file into captions and formatted texts, kept as a tree whose items
 * are addressed by index paths. ShowFileInfo drives a rebuild: it saves the expanded flags from
 * the old tree, empties it, stores the instrument type, appends the categories one after another
 * and last tells the view. The builders read the instrument type and the flags from the object, so
 * both must be set before them. For user settings, free functions chosen by instrument type add
 * the rows through a RowAdder bound to the category. Between rebuilds SetExpanded writes clicks
 * into the tree, where the next rebuild finds them.
 */
#include "shell/PropertiesGrid.h"

#include "platform/Archive.h"
#include "platform/Checked.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "shell/UserSettingRoles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace role = settingrole;

// ---- Shared texts ---------------------------------------------------------------------------

namespace propertytext {

const char* PowerLevel(int level)
{
    // The scale runs backwards: 3 is the lowest power and 1 the second highest. 0 and any value
    // outside 1..3 show as "HIGH".
    switch (level) {
    case 3:
        return "LOW";
    case 2:
        return "LOW+";
    case 1:
        return "HIGH-";
    default:
        return "HIGH";
    }
}

const char* CoordinateSystem(long long code)
{
    switch (code) {
    case 0:
        return "ENU";
    case 1:
        return "XYZ";
    default:
        return "BEAM";
    }
}

const char* OnOff(long long value) { return value != 0 ? "ENABLED" : "DISABLED"; }

std::string VelocityRange(int code)
{
    // Nominal ranges of velocity-range codes 0..6 in m/s.
    static constexpr double kRanges[] = {7.0, 4.0, 2.0, 1.0, 0.3, 0.1, 0.01};
    // The sign is tested first because the code is used as an array index. Code 4 gives "± 0.30
    // m/s"; codes 7 and -1 give "N/A".
    if (code < 0 || code >= static_cast<int>(std::size(kRanges)))
        return "N/A";
    return StrPrintf("\u00B1 %.2lf m/s", kRanges[code]);
}

std::string StartCommand(unsigned command)
{
    // The position in the table is the command number, so a name may be appended but not inserted
    // or reordered.
    static constexpr const char* kNames[] = {
        "Sensors only", "Serial output only", "Serial output with recorder", "Recorder deployment",
        "Append",       "Test",               "Probe check",                 "Range check",
        "Stage check",  "SDI-12",             "Single wave burst",
    };
    if (command < std::size(kNames))
        return kNames[command];
    // 20 lies outside the table and has its own name. Other numbers past the table, such as 15,
    // are shown as digits.
    if (command == 20)
        return "None";
    return StrPrintf("%u", command);
}

std::string SoftwareVersion(unsigned version)
{
    if (version == 0)
        return "N/A";
    // The last two decimal digits are the beta number and the rest is the version times 10000.
    // 12345 splits into beta 45 and 12300, which gives 1.23.
    const unsigned beta = version % 100;
    if (beta != 0)
        return StrPrintf("%.2lf Beta%u", (version - beta) / 10000.0, beta);
    return StrPrintf("%.2lf", version / 10000.0);
}

const char* CrcDownload(unsigned flags)
{
    // Bit 1 is tested before bit 0 because bit 0 has a meaning only when bit 1 is set: 3 gives
    // "ON", 2 gives "OFF", 1 and 0 give "Unknown".
    if ((flags & 0x2) == 0)
        return "Unknown";
    return (flags & 0x1) != 0 ? "ON" : "OFF";
}

std::string DeploymentTime(double oleDate)
{
    // Infinities and NaN are turned away here, before a date is built from them.
    if (oleDate == 0.0 || !std::isfinite(oleDate))
        return "N/A";
    const COleDateTime dt(oleDate);
    const std::string date = dt.FormatLocaleDate();
    const std::string time = dt.Format("%H:%M:%S");
    // Either part coming back empty makes the whole text "N/A", so half a date is not shown.
    if (date.empty() || time.empty())
        return "N/A";
    return date + " " + time;
}

int TruncateNear(double value)
{
    const double whole = std::round(value);
    // In binary 0.29 * 100 comes out just under 29, and plain truncation would show 28. The snap
    // to the nearest whole number applies only within 1e-9, so 28.7 still becomes 28.
    if (std::fabs(value - whole) < 1e-9)
        value = whole;
    return CheckedFloatToInt<int>(value);
}

} // namespace propertytext

namespace {

using namespace propertytext;

// Texts stored by the instrument are Windows-1252.
std::string FromRecord(const std::string& text)
{
    // The tree's texts are UTF-8, so strings read from the instrument pass through here before
    // they go into a row. The size is passed along, so the conversion does not depend on a
    // terminating zero.
    return Windows1252ToUtf8({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Rounded to a whole number, halves away from zero.
int Rounded(double value) { return CheckedRoundToInt<int>(value); }

// Centimetres shown as metres: rounded to whole centimetres first.
std::string CmAsMetres(double cm) { return StrPrintf("%.2lf m", Rounded(cm) * 0.01); }

// Centimetres shown as millimetres with one decimal.
std::string CmAsMillimetres(double cm) { return StrPrintf("%.1lf mm", Rounded(cm * 100.0) * 0.1); }

// Metres along the beam shown as whole vertical centimetres.
std::string VerticalCentimetres(double metres, double beamAngle)
{
    // Projection to the vertical and the factor 100 can leave a whole number of centimetres a hair
    // short, so the result goes through TruncateNear rather than a plain cast.
    return StrPrintf("%d cm", TruncateNear(BeamToVertical2(metres, beamAngle) * 100.0));
}

// Centimetres along the beam shown as vertical metres on the 0.05 m grid.
std::string VerticalBlankingGrid(double cm, double beamAngle)
{
    // Multiplying by 20 counts steps of 0.05 m, which are rounded and scaled back: 0.43 m vertical
    // is 8.6 steps, rounded to 9, shown as "0.45 m".
    return StrPrintf("%.2lf m", Rounded(BeamToVertical2(cm * 0.01, beamAngle) * 20.0) * 0.05);
}

std::string Seconds(long long s) { return StrPrintf("%lld sec", s); }
std::string Number(long long n) { return StrPrintf("%lld", n); }
std::string Percent(long long p) { return StrPrintf("%lld %%", p); }
// Stricter than OnOff: only 1 counts as enabled here, while OnOff takes any non-zero value. A
// stored 2 gives "DISABLED" here and "ENABLED" there, so the two are not interchangeable.
const char* EnabledWhenOne(long long v) { return v == 1 ? "ENABLED" : "DISABLED"; }
const char* YesNo(BOOL b) { return b ? "YES" : "NO"; }

// Where the next rows of a category go.
class RowAdder {
public:
    // Keeps a reference to the category, not a copy. The adder must not be used once another
    // category is appended, since the vector of categories may then move its elements.
    explicit RowAdder(PropertyItem& category) : m_category(category) {}
    void operator()(const std::string& caption, const std::string& value)
    {
        PropertyItem row;
        row.caption = caption;
        row.value = value;
        // Growing the vector may move earlier rows, so a reference to a row of this category does
        // not outlast the next call.
        m_category.children.push_back(std::move(row));
    }

private:
    PropertyItem& m_category;
};

// ---- User settings by instrument type -------------------------------------------------------

void AddCurrentMeterRows(RowAdder& add, const CConfig& c, const CQlConf& conf)
{
    add("Measurement interval", Seconds(role::MeasurementInterval(c)));
    add("Sampling rate", conf.IsFastSampling() ? "4 Hz" : "NORMAL");
    add("Average interval", Seconds(role::AverageInterval(c)));
    add("Measurement load", Percent(role::MeasurementLoad(c)));
    add("Transmit pulse length", CmAsMetres(role::TransmitPulseLength(c)));
    add("Blanking distance", StrPrintf("%.2lf m", role::Blanking(c) * 0.01));
    add("Compass update rate", Seconds(role::CompassUpdateRate(c)));
    add("Diagnostics measurements", OnOff(role::Diagnostics(c)));
    add("Diag - Interval", Seconds(conf.GetDiagnosticsInterval()));
    // The diagnostics roles are read differently by type: the samples value is a count here but
    // seconds of averaging for the large profiler and the two-beam meter, and the beams value is a
    // cell number here but a beam count there.
    add("Diag - #Samples", Number(role::DiagnosticsSamples(c)));
    add("Diag - Cell number", Number(role::DiagnosticsBeams(c)));
    add("Diag - #Pings", Number(role::DiagnosticsPings(c)));
}

const char* VelocimeterAnalogInput(int mode)
{
    switch (mode) {
    case 2:
        return "FAST";
    case 1:
        return "SLOW";
    default:
        return "NONE";
    }
}

void AddVelocimeterRows(RowAdder& add, const CConfig& c, const CQlConf& conf)
{
    // The average interval holds 512 divided by the sampling rate; 0 gives no rate.
    const unsigned average = role::AverageInterval(c);
    // Integer division drops any remainder: an average of 8 gives "64 Hz", 3 gives "170 Hz", and a
    // value above 512 gives "0 Hz". Zero has to be caught before the division.
    add("Sampling rate", average == 0 ? std::string("N/A") : StrPrintf("%u Hz", 512u / average));
    add("Nominal velocity range", VelocityRange(role::VelocityRangeCode(c)));
    // Zero samples per burst stands for continuous sampling. There is no interval or burst length
    // to show then, so the samples row is left out.
    if (conf.GetBurstSamples() == 0) {
        add("Burst interval", "CONTINUOUS");
    } else {
        add("Burst interval", Seconds(role::MeasurementInterval(c)));
        add("Samples per burst", Number(role::SamplesPerBurst(c)));
    }
    add("Sampling volume", CmAsMillimetres(role::SamplingVolume(c)));
    add("Measurement load", Percent(role::MeasurementLoad(c)));
    add("Transmit length", CmAsMillimetres(role::TransmitPulseLength(c)));
    add("Receive length", CmAsMetres(role::ReceiveLength(c)));
    add("Analog output", EnabledWhenOne(role::AnalogOutput(c)));
    add("Analog input 1", VelocimeterAnalogInput(role::AnalogInput1Mode(c)));
    add("Analog input 2", VelocimeterAnalogInput(role::AnalogInput2Mode(c)));
    add("Power output", EnabledWhenOne(role::PowerOutput(c)));
    add("Output format", conf.IsAdvOutputFormat() == 1 ? "ADV" : "DORVEX");
    add("Velocity scaling", conf.IsFineVelocityScaling() ? "0.1 mm" : "1 mm");
}

// Rows for a profiler in high resolution mode, used in place of AddProfilerRows. It adds its own
// power output and analog input rows, which AddCommonRows therefore skips in this mode.
void AddHighResolutionRows(RowAdder& add, const CConfig& c)
{
    add("Measurement interval", Seconds(role::MeasurementInterval(c)));
    add("Cell size", VerticalCentimetres(role::CellSize(c), c.m_BeamAngle));
    const uint32_t orientation = role::Orientation(c);
    // The orientation decides which one of three quantities is shown: the distance to the bottom,
    // the distance to the surface, or the requested velocity range. Values other than 0 and 1
    // count as deep water.
    switch (orientation) {
    case 0:
        add("Orientation", "DOWNLOOKING");
        add("Distance to bottom", StrPrintf("%.2lf m", role::DistanceToBottom(c)));
        break;
    case 1:
        add("Orientation", "UPLOOKING SHALLOW WATER");
        add("Distance to surface", StrPrintf("%.2lf m", role::DistanceToSurface(c)));
        break;
    default:
        add("Orientation", "UPLOOKING DEEP WATER");
        add("Requested vel.range", StrPrintf("%.2lf m/s", role::RequestedVelocityRange(c)));
        break;
    }
    // The pulse distance is stored in metres along the beam, so it is projected to the vertical
    // but not scaled.
    add("Pulse distance", StrPrintf("%.2lf m", BeamToVertical2(role::PulseDistance(c), c.m_BeamAngle)));
    add("Profile range", StrPrintf("%.2lf m", role::ProfileRange(c)));
    add("Horiz. vel. range", StrPrintf("%.2lf m/s", role::HorizontalVelocityRange(c)));
    add("Vert. vel. range", StrPrintf("%.2lf m/s", role::VerticalVelocityRange(c)));
    add("Number of cells", Number(role::Cells(c)));
    add("Average interval", Seconds(role::AverageInterval(c)));
    // Centimetres along the beam, projected and then scaled to metres. Unlike in AddProfilerRows,
    // the result is not rounded to the 0.05 m grid.
    add("Blanking distance", StrPrintf("%.2lf m", BeamToVertical2(role::Blanking(c), c.m_BeamAngle) * 0.01));
    add("Measurement load", Percent(role::HrMeasurementLoad(c)));
    add("Reduced power first ping", role::ReducedPowerFirstPing(c) != 0 ? "ON" : "OFF");
    // The burst length and rate mean something only with burst sampling on; otherwise both rows
    // stay but show "N/A", and the rate code is not looked up.
    const bool burst = role::BurstSampling(c) != 0;
    add("Samples per burst", burst ? Number(role::SamplesPerBurst(c)) : std::string("N/A"));
    add("Sampling rate (Hz)",
        burst ? Number(SamplingRateFromCode(role::BurstSamplingRateCode(c))) : std::string("N/A"));
    add("Analog input #1", role::AnalogInput1Mode(c) == 1 ? "PROFILE" : "NONE");
    add("Analog input #2", role::AnalogInput2Mode(c) == 1 ? "PROFILE" : "NONE");
    add("Power output", EnabledWhenOne(role::PowerOutput(c)));
}

std::string WaveSamplingRate(const CConfig& c)
{
    switch (role::WaveSamplingRateCode(c)) {
    case 2:
        return "0.75 Hz";
    case 1:
        return "2 Hz";
    default:
        // Codes other than 1 and 2 leave the rate to the head: below the kBand410k limit it is
        // 0.75 Hz, from the limit upwards 1 Hz.
        return role::HeadFrequency(c) < kBand410k ? "0.75 Hz" : "1 Hz";
    }
}

// Rows for the three profiler types outside high resolution mode. They share the first part; the
// large profiler then ends with diagnostics, the plain profiler with wave rows, and the wave
// profiler goes on to the AST rows.
void AddProfilerRows(RowAdder& add, const CConfig& c, const CQlConf& conf, int type)
{
    add("Profile interval", Seconds(role::MeasurementInterval(c)));
    add("#Cells", Number(role::Cells(c)));
    add("Cell size", VerticalCentimetres(role::CellSize(c), c.m_BeamAngle));
    add("Average interval", Seconds(role::AverageInterval(c)));
    add("Measurement load", Percent(role::MeasurementLoad(c)));
    add("Transmit pulse length", CmAsMetres(role::TransmitPulseLength(c)));
    add("Blanking distance", VerticalBlankingGrid(role::Blanking(c), c.m_BeamAngle));
    // The Z-cell rows appear only when the option is on. Its sizes are shown as stored, without
    // the projection to the vertical that the ordinary cells get.
    if (role::ZCell(c) != 0) {
        add("Z-cell - Cell size", StrPrintf("%d cm", TruncateNear(role::ZCellSize(c) * 100.0)));
        add("Z-cell - Blanking distance", CmAsMetres(role::ZCellBlanking(c)));
        add("Z-cell - Powerlevel", PowerLevel(role::ZCellPowerLevel(c)));
    }
    add("Compass update rate", Seconds(role::CompassUpdateRate(c)));

    if (type == INSTRUMENT_TYPE_LARGE_PROFILER) {
        add("Diagnostics measurements", OnOff(role::Diagnostics(c)));
        add("Diag - Interval", Seconds(conf.GetDiagnosticsInterval()));
        add("Diag - Average interval", Seconds(role::DiagnosticsSamples(c)));
        add("Diag - #Beams", Number(role::DiagnosticsBeams(c)));
        add("Diag - #Pings", Number(role::DiagnosticsPings(c)));
        // The large profiler has diagnostics where the other two have waves, so it must leave
        // before the wave rows.
        return;
    }

    if (type == INSTRUMENT_TYPE_PROFILER)
        add("Distance measurements", OnOff(role::DistanceMeasurements(c)));
    add("Wave measurements", OnOff(role::WaveOrStage(c)));
    // The wave interval and the diagnostics interval come from the same accessor; the instrument
    // type decides which caption the value gets.
    add("Wave - Interval", Seconds(conf.GetDiagnosticsInterval()));
    add("Wave - #Samples", Number(conf.GetWaveSamples()));
    add("Wave - Sampling rate", WaveSamplingRate(c));
    // Mode 0 means a wave cell of fixed size and position. For the wave profiler the size is shown
    // only then; the plain profiler shows it in either mode.
    const bool fixedWaveCell = role::WaveCellMode(c) == 0;
    if (type == INSTRUMENT_TYPE_PROFILER || fixedWaveCell)
        add("Wave - Cell size", StrPrintf("%.2lf m", Rounded(role::WaveCellSize(c) * 100.0) * 0.01));
    if (type != INSTRUMENT_TYPE_WAVE_PROFILER)
        return;

    const bool ast = role::AstOption(c) != 0;
    // Fixed cell and AST are independent, which makes four cases: both give the AST window rows,
    // the fixed cell alone gives its position, AST alone gives just the SUV mode, and neither adds
    // nothing.
    if (fixedWaveCell && ast) {
        add("Wave - AST windows start", StrPrintf("%.2lf m", role::AstWindowStart(c)));
        add("Wave - AST windows size", StrPrintf("%.2lf", role::AstWindowSize(c)));
        add("Wave - AST find first peak", OnOff(role::AstFindFirstPeak(c)));
        add("Wave - AST quality threshold", Number(role::AstQualityThreshold(c)));
        add("Wave - AST SUV mode", OnOff(role::AstSuvMode(c)));
    } else if (fixedWaveCell) {
        add("Wave - Cell position", CmAsMetres(role::WaveCellPosition(c)));
    } else if (ast) {
        add("Wave - AST SUV mode", OnOff(role::AstSuvMode(c)));
    }
}

void AddTwoBeamMeterRows(RowAdder& add, const CConfig& c, const CQlConf& conf)
{
    add("Measurement interval", Seconds(role::MeasurementInterval(c)));
    add("Average interval", Seconds(role::AverageInterval(c)));
    add("Cell size", VerticalCentimetres(role::CellSize(c), c.m_BeamAngle));
    add("Blanking distance", VerticalBlankingGrid(role::Blanking(c), c.m_BeamAngle));
    add("Measurement load", Percent(role::MeasurementLoad(c)));
    add("Diagnostics measurements", OnOff(role::Diagnostics(c)));
    add("Diag - Interval", Seconds(conf.GetDiagnosticsInterval()));
    add("Diag - Average interval", Seconds(role::DiagnosticsSamples(c)));
    add("Diag - #Beams", Number(role::DiagnosticsBeams(c)));
    add("Diag - #Pings", Number(role::DiagnosticsPings(c)));
    // The same role value is the wave switch for the profilers and the stage switch here.
    add("Stage measurements", OnOff(role::WaveOrStage(c)));
    add("Stage - Powerlevel", PowerLevel(role::StagePowerLevel(c)));
    add("Stage - Offset", StrPrintf("%.2lf m", role::StageOffset(c)));
    add("Stage - Average interval", Seconds(role::StageAverageInterval(c)));
    add("Stage - Quality threshold", Number(role::StageQualityThreshold(c)));
    add("Stage - #Pings", Number(role::StagePings(c)));
}

const char* CommonAnalogInput(int mode)
{
    switch (mode) {
    case 1:
        return "STANDARD";
    case 2:
        return "WAVE";
    default:
        return "NONE";
    }
}

void AddCommonRows(RowAdder& add, const CConfig& c, const CQlConf& conf, int type)
{
    // The velocimeter and high resolution builders add these three rows themselves, with their own
    // wording for the analog inputs. Without this test they would appear twice in those cases.
    if (type != INSTRUMENT_TYPE_VELOCIMETER && role::HighResolution(c) == 0) {
        add("Power output", EnabledWhenOne(role::PowerOutput(c)));
        add("Analog input 1", CommonAnalogInput(role::AnalogInput1Mode(c)));
        add("Analog input 2", CommonAnalogInput(role::AnalogInput2Mode(c)));
    }
    add("Powerlevel", PowerLevel(role::PowerLevel(c)));
    add("Coordinate system", CoordinateSystem(role::CoordinateSystem(c)));
    // Mode 1 is a fixed speed entered by the user, and only then is the stored speed shown.
    add("Sound speed", role::SoundSpeedMode(c) == 1
                           ? StrPrintf("%d m/s", TruncateNear(role::FixedSoundSpeed(c)))
                           : std::string("MEASURED"));
    // A software version of 0 means that none is recorded. The salinity is then shown as "N/A"
    // too, as is the version row below.
    const unsigned software = conf.GetSoftwareVersion();
    add("Salinity", software != 0 ? StrPrintf("%.1lf ppt", role::Salinity(c)) : std::string("N/A"));
    add("Distance between pings", CmAsMetres(role::DistanceBetweenPings(c)));
    add("#Beams", Number(role::Beams(c)));
    if (type != INSTRUMENT_TYPE_VELOCIMETER)
        add("#Pings per burst", Number(role::PingsPerBurst(c)));
    add("Software version", SoftwareVersion(software));
    add("Deployment name", FromRecord(conf.GetDeploymentName()));
    add("Wrap mode", role::WrapMode(c) == 1 ? "ON" : "OFF");
    add("Deployment time", DeploymentTime(conf.GetDeploymentTime()));
    add("Comments", FromRecord(conf.GetComments()));
    add("Start command", StartCommand(conf.GetStartCommand()));
    add("CRC download", CrcDownload(conf.GetExtendedFlags()));
}

// The first firmware suffix that applies (the pane's own wording).
const char* FirmwareSuffix(const CQlConf& conf, int type)
{
    // The tests run from the most specific option to the plain one, so a unit with both the WPC
    // and AST options gets only " AST WAVEPROC". Each suffix begins with a blank because it is
    // appended straight to the version text.
    if (conf.HasWpcOption())
        return " AST WAVEPROC";
    if (conf.HasIceOption())
        return " AST ICE";
    if (conf.HasAstOption())
        return " AST";
    if (type == INSTRUMENT_TYPE_LAB_VELOCIMETER && conf.HasPlusOption())
        return " PLUS";
    if (type == INSTRUMENT_TYPE_PROFILER && conf.HasHrOption())
        return " HR";
    return "";
}

const char* PowerOutputSource(int code)
{
    switch (code) {
    case 1:
        return "BATTERY";
    case 2:
        return "12V";
    default:
        return "5V";
    }
}

// Average and burst set-ups of the XB3RP platform both print their beams this way.
std::string Xb3rpBeams(int slant, bool vertical, int list)
{
    // The list of beams is printed as the plain number it is stored as: 4 slant beams, a vertical
    // one and the list 7 give "4 + vertical (7)".
    return StrPrintf("%d %s (%d)", slant, vertical ? "+ vertical" : "", list);
}

} // namespace

// ---- CPropertiesGrid ------------------------------------------------------------------------

PropertyItem& CPropertiesGrid::AddCategory(const std::string& caption)
{
    PropertyItem category;
    category.caption = caption;
    category.category = true;
    m_Items.push_back(std::move(category));
    // The reference points into m_Items and may dangle after the next AddCategory. A builder must
    // finish with its category, the expanded flag included, before another one is appended.
    return m_Items.back();
}

PropertyItem& CPropertiesGrid::AddRow(PropertyItem& parent, const std::string& caption, const std::string& value)
{
    // Goes through the same adder as the builders. The reference returned below holds until the
    // parent gets another row.
    RowAdder add(parent);
    add(caption, value);
    return parent.children.back();
}

void CPropertiesGrid::AddStreamRow(PropertyItem& category, const std::string& caption, const CDataInfo& info)
{
    // The expected count is the value of the stream row itself, and the four counters hang below
    // it. Adding to the row's own children does not move the row, so the reference stays good
    // throughout.
    PropertyItem& row = AddRow(category, caption, StrPrintf("%d samples", info.m_ExpectedCount));
    AddRow(row, "# Valid meas", StrPrintf("%d", info.m_ValidCount));
    AddRow(row, "# Checksum errors", StrPrintf("%d", info.m_RejectedCount));
    AddRow(row, "# Sync errors", StrPrintf("%d", info.m_FurtherCounts[0]));
    AddRow(row, "# Time gaps", StrPrintf("%d", info.m_GapCount));
}

namespace {

const char* FirstStreamCaption(int id)
{
    // An unlisted record type gives an empty caption, but the row with its counts is still added.
    // SecondStreamCaption gives "N/A" in that case.
    switch (id) {
    case REC_VELOCITY:
    case REC_BURST_VELOCITY:
        return "Current Data";
    case REC_PROFILE_EXT:
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE:
        return "Profile Data";
    default:
        return "";
    }
}

const char* SecondStreamCaption(int id)
{
    switch (id) {
    case REC_DIAG_DATA:
        return "Diagnostics Data";
    case REC_WAVE_HEADER:
    case REC_WAVE_PARAMS:
        return "Wave Data";
    default:
        return "N/A";
    }
}

const PropertyItem* FindIn(const std::vector<PropertyItem>& items, const std::string& caption)
{
    // An item is compared before its children, and its children before the next sibling. The
    // pointer returned leads into the tree and is good only until the tree changes.
    for (const PropertyItem& item : items) {
        if (item.caption == caption)
            return &item;
        if (const PropertyItem* found = FindIn(item.children, caption))
            return found;
    }
    return nullptr;
}

} // namespace

void CPropertiesGrid::ShowFileInfo(const CFileInfo& info)
{
    // Must come before ResetContent, because the flags are read from the tree that is about to be
    // emptied.
    SaveExpandedState();
    ResetContent();
    // AddUserSettings and AddHardwareConfig choose their rows by this member, so it has to be set
    // before they run.
    m_nInstrumentType = info.m_Config.m_Kind;

    PropertyItem& stats = AddCategory("Data File Statistics");
    // Paths are UTF-8 already (the archive converts those written on Windows).
    AddRow(stats, "Name", info.GetFileName());
    AddRow(stats, "Path", info.GetFileDir());
    AddRow(stats, "Start", info.m_CurrentInfo.m_WindowStart.Format());
    AddRow(stats, "Stop", info.m_CurrentInfo.m_WindowStop.Format());
    // Set while the reference is still good; the categories added further down may move this one.
    stats.expanded = m_bStatisticsExpanded;
    AddStreamRow(stats, FirstStreamCaption(info.m_CurrentInfo.m_RecordId), info.m_CurrentInfo);
    // The second stream holds either wave or diagnostics records, so it is listed when one of the
    // two is enabled.
    if (info.m_Config.m_WaveEnabled != 0 || info.m_Config.m_DiagnosticsEnabled != 0)
        AddStreamRow(stats, SecondStreamCaption(info.m_WaveInfo.m_RecordId), info.m_WaveInfo);

    // An XB3RP file describes itself through its own configuration, and its two categories replace
    // the three of the other instruments.
    if (IsXb3rpInstrument(info.m_Conf)) {
        AddXb3rpConfig(info.m_Conf, info.m_Xb3rpConfig);
    } else {
        AddUserSettings(info.m_Config, info.m_Conf);
        AddHardwareConfig(info.m_Conf);
        AddHeadConfig(info.m_Conf);
    }

    // Comes last, so that a view rendering the tree inside this call finds it complete.
    if (m_pView != nullptr)
        m_pView->OnTreeRebuilt();
}

void CPropertiesGrid::SaveExpandedState()
{
    // A caption that is not in the tree counts as collapsed. On the first call the tree is empty
    // and all four flags become false; after an XB3RP file the user settings, hardware and head
    // flags do.
    auto expanded = [this](const char* caption) {
        const PropertyItem* item = FindItem(caption);
        return item != nullptr && item->expanded;
    };
    m_bStatisticsExpanded = expanded("Data File Statistics");
    m_bUserSettingsExpanded = expanded("User Settings");
    m_bHardwareExpanded = expanded("Hardware Configuration");
    m_bHeadExpanded = expanded("Head Configuration");
}

// Captions are not unique. "Serial number" stands in both the hardware and the head category, and
// the search gives the hardware one. Use FindByName to reach one exact item.
const PropertyItem* CPropertiesGrid::FindItem(const std::string& caption) const { return FindIn(m_Items, caption); }

std::string CPropertiesGrid::PathName(const std::vector<size_t>& path)
{
    // An empty path gives an empty name, which FindByName rejects.
    std::string name;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i != 0)
            name += '_';
        name += std::to_string(path[i]);
    }
    return name;
}

PropertyItem* CPropertiesGrid::FindByName(const std::string& name)
{
    std::vector<PropertyItem>* level = &m_Items;
    PropertyItem* item = nullptr;
    size_t pos = 0;
    // The bound includes the end of the name, so that a trailing separator gives one more, empty
    // part: "0_" is rejected rather than taken for "0". An empty name fails in the same way.
    while (pos <= name.size()) {
        // Without a further separator find returns npos, and the minimum turns that into the end
        // of the name. For "0_4" the parts end at 1 and 3.
        const size_t dot = std::min(name.find('_', pos), name.size());
        const std::string part = name.substr(pos, dot - pos);
        // Digits only, because stoul would otherwise accept leading blanks, signs and trailing
        // text. Nine digits at most keeps the number below 1000000000, within a 32-bit unsigned
        // long, so stoul cannot throw for overflow.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        const size_t index = std::stoul(part);
        if (index >= level->size())
            return nullptr;
        item = &(*level)[index];
        level = &item->children;
        // After the last part this is one past the length, which ends the loop with item at the
        // deepest level reached.
        pos = dot + 1;
    }
    return item;
}

BOOL CPropertiesGrid::SetExpanded(const std::string& name, bool expanded)
{
    PropertyItem* item = FindByName(name);
    if (item == nullptr)
        return FALSE;
    // Changes the tree alone. The flag members follow at the next SaveExpandedState, which looks
    // at four categories; the state of other items is lost with the rebuild.
    item->expanded = expanded;
    return TRUE;
}

// ---- User settings --------------------------------------------------------------------------

void CPropertiesGrid::AddUserSettings(const CConfig& config, const CQlConf& conf)
{
    PropertyItem& category = AddCategory("User Settings");
    RowAdder add(category);
    const int type = m_nInstrumentType;
    switch (type) {
    case INSTRUMENT_TYPE_CURRENT_METER:
        AddCurrentMeterRows(add, config, conf);
        break;
    case INSTRUMENT_TYPE_VELOCIMETER:
        AddVelocimeterRows(add, config, conf);
        break;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        // High resolution is a mode of the profilers, not a type of its own, so it is tested
        // inside their case.
        if (role::HighResolution(config) != 0)
            AddHighResolutionRows(add, config);
        else
            AddProfilerRows(add, config, conf, type);
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        AddTwoBeamMeterRows(add, config, conf);
        break;
    // A type without its own builder, such as the lab velocimeter, gets just the common rows.
    default:
        break;
    }
    AddCommonRows(add, config, conf, type);
    category.expanded = m_bUserSettingsExpanded;
}

// ---- Hardware and head ----------------------------------------------------------------------

void CPropertiesGrid::AddHardwareConfig(const CQlConf& conf)
{
    PropertyItem& category = AddCategory("Hardware Configuration");
    RowAdder add(category);
    const int type = m_nInstrumentType;
    const double firmware = conf.GetFirmwareVersion();
    const unsigned revision = conf.GetHardwareRevision();

    add("Serial number", FromRecord(conf.GetSerialNumber()));
    if (firmware < 2.0)
        add("Internal code version", StrPrintf("%u", unsigned{conf.GetInternalCodeVersion()}));
    // 'A' plus the revision as one character; a revision past the letters shows the byte it
    // makes, read as Windows-1252, and a zero byte shows nothing.
    const auto letter = static_cast<unsigned char>('A' + revision);
    add("Hardware revision", letter == 0 ? std::string() : FromRecord(std::string(1, static_cast<char>(letter))));
    // The shift divides by 1048576 and drops the remainder, so a size of 4194304 shows as "4 MB"
    // and anything below one megabyte as "0 MB".
    add("Recorder size", StrPrintf("%llu MB", static_cast<unsigned long long>(conf.GetRecorderSize() >> 20)));
    add("Firmware version", FromRecord(conf.GetFirmwareVersionText()) + FirmwareSuffix(conf, type));
    add("Revision number", StrPrintf("%u", revision));
    if (type != INSTRUMENT_TYPE_VELOCIMETER)
        add("Velocity range", conf.IsHighVelocityRange() ? "HIGH" : "NORMAL");
    if (firmware >= 3.0) {
        add("Power output", PowerOutputSource(conf.GetPowerOutput()));
        if (conf.HasAnalogCalibration()) {
            // The a0 coefficient is signed, so its 16 bits are reinterpreted before printing: a
            // stored 65535 shows as -1. The a1 coefficient is printed unsigned.
            add("Analog in#1 calib (a0, a1)", StrPrintf("%d, %u", static_cast<int16_t>(conf.GetAnalogInput1A0()),
                                                         unsigned{conf.GetAnalogInput1A1()}));
            add("Analog in#2 calib (a0, a1)", StrPrintf("%d, %u", static_cast<int16_t>(conf.GetAnalogInput2A0()),
                                                         unsigned{conf.GetAnalogInput2A1()}));
        }
    }
    if (type != INSTRUMENT_TYPE_VELOCIMETER && type != INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        // 255 marks a delay that is not set, and its row is left out. The rows below follow the
        // same idea with their own limits: a serial output delay of 0 and a resend count of 0 or 1
        // are not shown.
        if (conf.GetSyncDataOutDelay() != 255)
            add("Sync signal data out delay", StrPrintf("%u sec", unsigned{conf.GetSyncDataOutDelay()}));
        if (conf.GetSyncPowerDownDelay() != 255)
            add("Sync signal power down delay", StrPrintf("%u sec", unsigned{conf.GetSyncPowerDownDelay()}));
        if (conf.GetSerialOutputDelay() != 0)
            add("Serial output delay", StrPrintf("%u msec", unsigned{conf.GetSerialOutputDelay()}));
        if (conf.GetNumberOfResends() > 1)
            add("Number of resends", StrPrintf("%u", unsigned{conf.GetNumberOfResends()}));
    }
    category.expanded = m_bHardwareExpanded;
}

void CPropertiesGrid::AddHeadConfig(const CQlConf& conf)
{
    PropertyItem& category = AddCategory("Head Configuration");
    RowAdder add(category);
    // The frequency accessor rewrites a stored 200 kHz; it works on a copy so that showing
    // the pane leaves the file's header as it was read.
    CQlConf copy(conf);
    add("Pressure sensor", YesNo(conf.HasPressureSensor()));
    add("Compass", YesNo(conf.HasCompass()));
    add("Tilt sensor", YesNo(conf.HasTiltSensor()));
    add("Head frequency", StrPrintf("%u kHz", unsigned{copy.GetHeadFrequency()}));
    add("Serial number", FromRecord(conf.GetHeadSerialNumber()));
    add("# Beams", StrPrintf("%u", unsigned{conf.GetHeadBeams()}));
    category.expanded = m_bHeadExpanded;
}

// ---- XB3RP ----------------------------------------------------------------------------------

void CPropertiesGrid::AddXb3rpConfig(const CQlConf& conf, const CXb3rpConfig& x)
{
    const unsigned flags = conf.GetExtendedFlags();
    // Bit 4 picks which of the two stored plans is shown, so n is 0 or 1 and indexes the plan,
    // average and burst arrays alike. Bit 3 or bit 5 selects the burst set-up: flags of 0x18 mean
    // plan 1 with bursts, 0x10 plan 1 with averaging.
    const int n = (flags >> 4) & 1;
    const bool burst = (flags & ((1u << 3) | (1u << 5))) != 0;

    PropertyItem& system = AddCategory("System Information");
    {
        RowAdder add(system);
        add("Instrument name", FromRecord(x.m_STR));
        add("Serial number", StrPrintf("%d", x.m_SN));
        // Stored in hertz; the integer division drops any part of a kilohertz.
        add("Head frequency", StrPrintf("%d kHz", x.m_HF / 1000));
        add("Firmware version", StrPrintf("%d.%d_%d", x.m_FPGA, x.m_FW, x.m_FWMINOR));
        // The sensors are listed in the pane's order, not in that of the array, so the indexes run
        // 3, 1, 0, 2.
        add("Pressure sensor", YesNo(x.m_AV[3]));
        add("Compass", YesNo(x.m_AV[1]));
        add("Tilt sensor", YesNo(x.m_AV[0]));
        add("Temperature sensor", YesNo(x.m_AV[2]));
        add("Number of beams", StrPrintf("%d", x.m_NB));
        // The category has no flag of its own; it follows the head category's.
        system.expanded = m_bHeadExpanded;
    }

    // Appending this category may move the first one, so the reference and the adder for the
    // system rows must not be used from here on. The expanded flag of this category is not set, so
    // it starts collapsed after a rebuild.
    PropertyItem& deployment = AddCategory("Deployment configuration");
    RowAdder add(deployment);
    const Xb3rpPlan& plan = x.m_Plan[n];
    // A planned speed of exactly 0 means that the instrument measures the speed of sound itself.
    add("Sound speed", plan.m_SV == 0.0 ? std::string("MEASURED") : StrPrintf("%d m/s", TruncateNear(plan.m_SV)));
    add("Salinity", StrPrintf("%.1lf ppt", plan.m_SA));
    add("Frequency", StrPrintf("%d kHz", plan.m_FREQ / 1000));
    if (burst) {
        const Xb3rpBurstPlan& b = x.m_Burst[n];
        add("Number of beams", Xb3rpBeams(x.GetBurstSlantBeamCount(n), x.HasBurstVerticalBeam(n), b.m_CH));
        add("Blanking distance", StrPrintf("%.2lf m", b.m_BD));
        add("Number of cells", StrPrintf("%d", b.m_NC));
        add("Cell size", StrPrintf("%.2lf m", b.m_CS));
        add("Power level", StrPrintf("%d dB", b.m_PL));
        add("Number of pings", StrPrintf("%d", b.m_NPING));
        // The interval belongs to the plan, not to the burst set-up, and the plan keeps one for
        // bursts and one for averages. The averaging branch reads the other.
        add("Measurement interval", StrPrintf("%d sec", plan.m_MIBURST));
        add("Sampling rate", StrPrintf("%d Hz", b.m_SR));
        add("Number of samples", StrPrintf("%d", b.m_NS));
        add("Coordinate system", CoordinateSystem(b.m_CY));
        add("Velocity range", StrPrintf("%.2lf m/s", b.m_VR));
    } else {
        const Xb3rpAvgPlan& a = x.m_Avg[n];
        add("Number of beams", Xb3rpBeams(x.GetAvgSlantBeamCount(n), x.HasAvgVerticalBeam(n), a.m_CH));
        add("Blanking distance", StrPrintf("%.2lf m", a.m_BD));
        add("Number of cells", StrPrintf("%d", a.m_NC));
        add("Cell size", StrPrintf("%.2lf m", a.m_CS));
        add("Multiplexing", a.m_MUX ? "ON" : "OFF");
        add("Long range mode", a.m_BW ? "ON" : "OFF");
        add("Power level", StrPrintf("%d dB", a.m_PL));
        add("Number of pings", StrPrintf("%d", a.m_NPING));
        add("Measurement interval", StrPrintf("%d sec", plan.m_MIAVG));
        add("Average interval", StrPrintf("%d sec", a.m_AI));
        add("Coordinate system", CoordinateSystem(a.m_CY));
        add("Velocity range", StrPrintf("%.2lf m/s", a.m_VR));
    }
}
