/*
 * Runs the raw and processed export dialogs on one shared base, with constant tables supplying
 * what differs in captions, export bits and file suffixes. The constructor takes the opening
 * values from the model, and OnInitDialog then ticks the data-file boxes and applies the
 * instrument's rules. OnOK reads the texts, checks the span, has the document export, and lists
 * the output files found on disk for OpenViewFile. The box states in m_boxes are shared by all
 * these steps, so OnInitDialog must run before OnOK.
 */
#include "shell/ExportDataDlg.h"

#include "conversion/ExportOptions.h"
#include "core/Notices.h"
#include "core/SplitPath.h"
#include "records/InstrumentType.h"
#include "shell/AnalogScalingDlg.h"
#include "shell/DateTimeText.h"
#include "shell/Launcher.h"
#include "workspace/DayCount.h"
#include "workspace/PelmiraGUIDoc.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

using D = CExportDataDlg;

// Each row ties a box to its export bits: OnInitDialog ticks the box from them and PackOptions
// turns the tick back into them. In a caption "&" marks the key letter and "&&" shows a real
// ampersand.
constexpr ExportBoxDef kRawBoxes[] = {
    {D::IDC_HEADER, "Configuration && &Info", EXPORT_HEADER, 0},
    {D::IDC_VELOCITY, "Velocit&y", EXPORT_VELOCITY, 0},
    {D::IDC_AMPLITUDE, "&Amplitude", EXPORT_AMPLITUDE, 0},
    {D::IDC_CORRELATION, "&Correlation", EXPORT_CORRELATION, 0},
    {D::IDC_SENSORS, "S&ensors", EXPORT_SENSORS, 0},
    {D::IDC_PROFILE, "Pr&ofile", EXPORT_PROFILE, 1},
    {D::IDC_PROFILE_CSV, "Profile &CSV", EXPORT_PROFILE_CSV, 1},
    {D::IDC_DIAGNOSTICS, "&Diagnostics", EXPORT_DIAGNOSTICS, 1},
    {D::IDC_RANGE, "&Range", EXPORT_RANGE, 1},
    {D::IDC_WAVE, "&Wave", EXPORT_WAVE, 1},
    {D::IDC_NMEA, "NMEA", EXPORT_NMEA, 1},
};

// The header box stands for the header and its report together; either bit checks it.
constexpr ExportBoxDef kProcessedBoxes[] = {
    {D::IDC_HEADER, "Configuration && &Info", EXPORT_HEADER | EXPORT_HEADER_REPORT, 0},
    {D::IDC_VELOCITY, "&Velocity", EXPORT_VELOCITY, 0},
    {D::IDC_AMPLITUDE, "Amplit&ude", EXPORT_AMPLITUDE, 0},
    {D::IDC_CORRELATION, "&Correlation", EXPORT_CORRELATION, 0},
    {D::IDC_SENSORS, "S&ensors", EXPORT_SENSORS, 0},
    {D::IDC_PROFILE, "Pr&ofile", EXPORT_PROFILE, 0},
    {D::IDC_PROFILE_CSV, "Profile &CSV", EXPORT_PROFILE_CSV, 0},
    {D::IDC_NMEA, "NMEA", EXPORT_NMEA, 0},
    {D::IDC_WAVE_PARAMETERS, "Wave &Parameters", EXPORT_WAVE_PARAMETERS, 1},
    {D::IDC_ENERGY_SPECTRA, "Ener&gy Spectra", EXPORT_ENERGY_SPECTRA, 1},
    {D::IDC_DIRECTIONAL_SPECTRA, "&Directional Spectra", EXPORT_DIRECTIONAL_SPECTRA, 1},
    {D::IDC_WFT, "&Zavivode", EXPORT_WFT, 1},
    {D::IDC_FOURIER, "Fou&rier Coefficients", EXPORT_FOURIER_COEFFICIENTS, 1},
    {D::IDC_FULL_DIRECTIONAL, "Full Directional &Spectra", EXPORT_FULL_DIRECTIONAL_SPECTRA, 1},
    {D::IDC_AST_SERIES, "&AST Time Series", EXPORT_AST_TIME_SERIES, 1},
};

// These rows have no export bits. Their ticks come from separate model fields in the constructor
// and reach ExportData as separate arguments, so ticking one of them alone does not start an
// export.
constexpr ExportBoxDef kRawOptions[] = {
    {D::IDC_VELOCITY_TIME, "I&nclude velocity time", 0, 0},
    {D::IDC_INTERPOLATION, "&Profile interpolation", 0, 0},
    {D::IDC_ANALOG_SCALING, "Ana&log input scaling", 0, 0},
    {D::IDC_RAW_PINGS, "&Raw pings", 0, 0},
};

// The ids match those of the raw options, which lets the shared constructor and OnOK handle both
// dialogs; only the key letters differ.
constexpr ExportBoxDef kProcessedOptions[] = {
    {D::IDC_VELOCITY_TIME, "Include velocit&y time", 0, 0},
    {D::IDC_INTERPOLATION, "Profile interpolatio&n", 0, 0},
    {D::IDC_ANALOG_SCALING, "Ana&log input scaling", 0, 0},
    {D::IDC_RAW_PINGS, "&Raw pings", 0, 0},
};

// The suffix is appended to the output base to find the file. Row order is also the order of the
// list the user sees.
constexpr ViewFileRow kRawViewFiles[] = {
    {"Header (.hdr)", ".hdr"},           {"System state (.ssl)", ".ssl"},  {"Velocity (.dat)", ".dat"},
    {"Profile (.csv)", ".csv"},          {"Sensor (.sen)", ".sen"},        {"Diag header (.dhd)", ".dhd"},
    {"Diagnostics (.dia)", ".dia"},      {"HR Lag2 (.hr2)", ".hr2"},       {"Vel header (.vhd)", ".vhd"},
    {"Velocity (.v1)", ".v1"},           {"Velocity (.v2)", ".v2"},        {"Velocity (.v3)", ".v3"},
    {"Velocity (.v4)", ".v4"},           {"Amplitude (.a1)", ".a1"},       {"Amplitude (.a2)", ".a2"},
    {"Amplitude (.a3)", ".a3"},          {"Amplitude (.a4)", ".a4"},       {"Correlation (.c1)", ".c1"},
    {"Correlation (.c2)", ".c2"},        {"Correlation (.c3)", ".c3"},     {"Correlation (.c4)", ".c4"},
    {"Wave header (.whd)", ".whd"},      {"Wave (.wad)", ".wad"},          {"Stage (.stg)", ".stg"},
    {"Probe (.pck)", ".pck"},            {"Range (.ra1)", ".ra1"},         {"Range (.ra2)", ".ra2"},
    {"Range (.ra3)", ".ra3"},            {"Range (.ra4)", ".ra4"},         {"QDV (.qdv)", ".qdv"},
    {"NMEA (.nmea)", ".nmea"},
};

// The processed export writes no ".wbd": the list names only files it writes, and the
// directional spectra (".wdr") follow the full directional spectrum.
constexpr ViewFileRow kProcessedViewFiles[] = {
    {"Header (.whr)", ".whr"},
    {"Velocity (.dat)", "_p.dat"},
    {"Profile (.csv)", "_p.csv"},
    {"Sensor (.sen)", "_p.sen"},
    {"Velocity (.v1)", "_p.v1"},
    {"Velocity (.v2)", "_p.v2"},
    {"Velocity (.v3)", "_p.v3"},
    {"Velocity (.v4)", "_p.v4"},
    {"Amplitude (.a1)", "_p.a1"},
    {"Amplitude (.a2)", "_p.a2"},
    {"Amplitude (.a3)", "_p.a3"},
    {"Amplitude (.a4)", "_p.a4"},
    {"Correlation (.c1)", "_p.c1"},
    {"Correlation (.c2)", "_p.c2"},
    {"Correlation (.c3)", "_p.c3"},
    {"Correlation (.c4)", "_p.c4"},
    {"Wave par (.wap)", ".wap"},
    {"Wave dir spectrum (.wds)", ".wds"},
    {"Wave directional (.wdr)", ".wdr"},
    {"Wave spectrum (.was)", ".was"},
    {"Wave fourier (.wcf)", ".wcf"},
    {"Wave AST (.wst)", ".wst"},
    {"Zavivode (.wft)", ".wft"},
    {"NMEA (.nmea)", "_p.nmea"},
};

constexpr ExportDialogTables kRawTables = {
    ExportDialogKind::Raw, "Export Raw Data", "&From", "&To", kRawBoxes, kRawOptions, kRawViewFiles,
};
constexpr ExportDialogTables kProcessedTables = {
    ExportDialogKind::Processed, "Export Processed Data", "&From:", "&To:", kProcessedBoxes, kProcessedOptions,
    kProcessedViewFiles,
};

bool IsValid(const COleDateTime& t) { return t.GetStatus() == COleDateTime::valid; }

// Times are compared through this and not as raw DATE values, which do not sort by time before 30
// December 1899: -1.25 is 06:00 on 29 December, later than -1.0, which is midnight of that day.
double Days(const COleDateTime& t) { return LinearDays(static_cast<DATE>(t)); }

// A valid time within half a second of zero: the file has none, its field stays locked.
bool IsZeroTime(const COleDateTime& t)
{
    return IsValid(t) && std::fabs(static_cast<DATE>(t)) < CExportDataDlg::kHalfSecondDays;
}

// A field's text: the text the opening value shows as stands for that value exactly (its
// milliseconds too); any other text is read strictly. False for a text that is no time.
bool ReadTime(const std::string& text, const COleDateTime& opening, COleDateTime& time)
{
    // If the opening value is 14:07:09.400, the field shows 14:07:09. Parsing that unedited text
    // would give a time 0.4 s before the opening From, and IsSpanAccepted would refuse it, so
    // matching text returns the opening value itself.
    if (text == FormatDateTimeText(opening)) {
        time = opening;
        return true;
    }
    return ParseDateTimeText(text, time);
}

bool IsFolder(const std::string& path)
{
    // With the error_code overload, a path that is missing or cannot be examined gives false
    // instead of an exception.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

// Takes the text from the last dot up to the last closing parenthesis. In "Velocity (.v1)" the dot
// is at 10 and the parenthesis at 13, so three characters, ".v1", are returned. A caption lacking
// either, or with the parenthesis ahead of the dot, gives an empty string.
std::string SuffixOfCaption(const std::string& caption)
{
    const size_t dot = caption.rfind('.');
    const size_t close = caption.rfind(')');
    if (dot == std::string::npos || close == std::string::npos || close < dot)
        return {};
    return caption.substr(dot, close - dot);
}

// ---- CExportDataDlg -------------------------------------------------------------------------

std::unique_ptr<CExportDataDlg> CExportDataDlg::Create(CPelmiraGUIDoc& doc, const ExportDialogModel& model,
                                                       ILauncher& launcher, INoticeSink& notices)
{
    if (model.dialog == ExportDialogKind::Raw)
        return std::make_unique<CRawDataExportDlg>(doc, model, launcher, notices);
    return std::make_unique<CProcDataExportDlg>(doc, model, launcher, notices);
}

// Sets only the four option ticks. The data-file ticks and the instrument's rules wait for
// OnInitDialog, because a call to a derived class's override would not reach it from this
// constructor.
CExportDataDlg::CExportDataDlg(const ExportDialogTables& tables, CPelmiraGUIDoc& doc, const ExportDialogModel& model,
                               ILauncher& launcher, INoticeSink& notices)
    : m_nInstrumentType(model.instrumentType), m_timeFrom(model.start), m_timeTo(model.end),
      m_strDelimiter(model.separator), m_strDestination(model.folder), m_nOptions(model.bits), m_tables(tables),
      m_doc(doc), m_launcher(launcher), m_notices(notices)
{
    m_boxes[IDC_VELOCITY_TIME].checked = model.velocityTime != 0;
    m_boxes[IDC_INTERPOLATION].checked = model.interpolation != 0;
    m_boxes[IDC_ANALOG_SCALING].checked = model.analogScaling != 0;
    m_boxes[IDC_RAW_PINGS].checked = model.rawPings != 0;
}

// Turns the model's values into the dialog's opening state. The ticks must be set before
// ApplyInstrumentRules, which clears some of them; in the other order a box the instrument does
// not offer would be ticked again.
void CExportDataDlg::OnInitDialog()
{
    for (const ExportBoxDef& box : DataFileBoxes())
        m_boxes[box.id].checked = (m_nOptions & box.bits) != 0;
    m_bFromEnabled = !IsZeroTime(m_timeFrom);
    m_bToEnabled = !IsZeroTime(m_timeTo);
    // The opening times are kept as the limits for every later OnOK, and as the values that
    // unedited field texts stand for.
    m_timeFirst = m_timeFrom;
    m_timeLast = m_timeTo;
    ApplyInstrumentRules();
    // Locked with its tick kept, so the model's raw-pings choice still reaches the export.
    Disable(IDC_RAW_PINGS, false);
}

bool CExportDataDlg::IsChecked(int id) const
{
    auto it = m_boxes.find(id);
    return it != m_boxes.end() && it->second.checked;
}

bool CExportDataDlg::IsEnabled(int id) const
{
    // An id without an entry counts as enabled, whereas IsChecked reports it as unticked.
    auto it = m_boxes.find(id);
    return it == m_boxes.end() || it->second.enabled;
}

void CExportDataDlg::SetCheck(int id, bool checked) { m_boxes[id].checked = checked; }

// Locks a box. With clear false the tick survives and still takes effect, since PackOptions and
// OnOK look at ticks and not at whether a box is enabled.
void CExportDataDlg::Disable(int id, bool clear)
{
    BoxState& box = m_boxes[id];
    box.enabled = false;
    if (clear)
        box.checked = false;
}

std::string CExportDataDlg::FromText() const { return FormatDateTimeText(m_timeFrom); }

std::string CExportDataDlg::ToText() const { return FormatDateTimeText(m_timeTo); }

// Builds the mask from zero, so an incoming bit that no box stands for is dropped. A box with two
// bits sets both: a processed header box ticked because of one of them comes out with the pair.
uint32_t CExportDataDlg::PackOptions() const
{
    uint32_t bits = 0;
    for (const ExportBoxDef& box : DataFileBoxes())
        if (IsChecked(box.id))
            bits |= box.bits;
    return bits;
}

// From must lie more than half a second before To: 10:00:00 to 10:00:00 is refused, 10:00:00 to
// 10:00:01 passes. The opening times are inclusive limits without tolerance, so equal to the first
// or last time is accepted, but any amount outside is not.
bool CExportDataDlg::IsSpanAccepted() const
{
    // An invalid time is no limit: only the sides that have one are compared.
    if (IsValid(m_timeFrom) && IsValid(m_timeTo) && !(Days(m_timeFrom) < Days(m_timeTo) - kHalfSecondDays))
        return false;
    if (IsValid(m_timeFrom) && IsValid(m_timeFirst) && Days(m_timeFrom) < Days(m_timeFirst))
        return false;
    if (IsValid(m_timeTo) && IsValid(m_timeLast) && Days(m_timeTo) > Days(m_timeLast))
        return false;
    return true;
}

// Returns false, after an error notice, when a text is no time or the span is refused. Otherwise
// it returns true, even if no data was chosen or the destination folder does not exist.
bool CExportDataDlg::OnOK(const std::string& fromText, const std::string& toText, const std::string& delimiter,
                          const std::string& destination)
{
    // Both texts are read into locals, so an unreadable To does not leave a new From behind in the
    // members.
    COleDateTime from = m_timeFrom, to = m_timeTo;
    if (!ReadTime(fromText, m_timeFirst, from) || !ReadTime(toText, m_timeLast, to)) {
        m_notices.Notice(kBadTimeText, NOTICE_ERROR);
        return false;
    }
    m_timeFrom = from;
    m_timeTo = to;
    m_strDelimiter = delimiter;
    m_strDestination = destination;
    m_nOptions = PackOptions();
    // The check reads the members, so they are stored first. A refused span therefore stays in
    // them, while the limits it is measured against do not change.
    if (!IsSpanAccepted()) {
        m_notices.Notice(kBadSpanText, NOTICE_ERROR);
        return false;
    }
    // With no data-file box ticked nothing is exported, but the list below is still filled with
    // files already on disk.
    if (m_nOptions != 0) {
        const bool raw = Kind() == ExportDialogKind::Raw;
        if (!m_strDestination.empty() && !IsFolder(m_strDestination)) {
            // The export would make no folder of its own: nothing is written.
            m_notices.Notice(CPelmiraGUIDoc::kNoDestinationFolderText, NOTICE_WARNING);
        } else {
            // The export reports its own failures; the list shows whatever was written.
            m_doc.ExportData(m_timeFrom, m_timeTo, m_strDestination, IsChecked(IDC_VELOCITY_TIME) ? 1 : 0,
                             IsChecked(IDC_INTERPOLATION) ? 1 : 0, IsChecked(IDC_RAW_PINGS) ? 1 : 0,
                             IsChecked(IDC_ANALOG_SCALING) ? 1 : 0, m_strDelimiter, m_nOptions, raw ? TRUE : FALSE,
                             raw ? FALSE : TRUE);
        }
    }
    BuildOutputBase();
    FillViewFileList();
    return true;
}

// Joins the destination and the data file's base name with exactly one slash. Folder /data/out and
// name site01 give /data/out/site01, and the suffix "_p.v1" then leads to /data/out/site01_p.v1.
void CExportDataDlg::BuildOutputBase()
{
    const CSplitPath split(DataFilePath());
    m_strOutputBase = m_strDestination;
    if (m_strOutputBase.empty() || m_strOutputBase.back() != '/')
        m_strOutputBase += '/';
    m_strOutputBase += split.GetFname();
}

// Lists whichever of the table's files exist at the output base, including any left by an earlier
// export. The selection becomes the first item, or -1 for an empty list.
void CExportDataDlg::FillViewFileList()
{
    m_viewFiles.clear();
    const std::span<const ViewFileRow> rows = ViewFileRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        std::error_code ec;
        // The table row is stored because missing files shift the positions: if only .dat and .v1
        // exist for a raw export, items 0 and 1 stand for rows 2 and 9.
        if (std::filesystem::is_regular_file(m_strOutputBase + rows[row].suffix, ec))
            m_viewFiles.push_back({rows[row].caption, row});
    }
    m_nViewFileSel = m_viewFiles.empty() ? -1 : 0;
}

std::string CExportDataDlg::ViewFilePath(size_t item) const
{
    // This also turns away a selection of -1, which becomes a huge number as a size_t.
    // OpenViewFile takes the empty path as nothing to open.
    if (item >= m_viewFiles.size())
        return {};
    return m_strOutputBase + SuffixOf(m_viewFiles[item]);
}

void CExportDataDlg::OpenViewFile(size_t item)
{
    const std::string path = ViewFilePath(item);
    if (!path.empty())
        m_launcher.OpenFile(path, SayCannotOpen(m_notices, path));
}

// The stored folder ends in one slash: "/data" becomes "/data/", and "/data/" stays as it is.
// BuildOutputBase checks for that slash before adding its own.
void CExportDataDlg::SetChosenFolder(const std::string& folder)
{
    m_strDestination = folder;
    if (m_strDestination.empty() || m_strDestination.back() != '/')
        m_strDestination += '/';
}

// Ticking the box opens the scaling dialog on the document's two analog inputs. Confirming writes
// them to the document at once, without waiting for OnOK; cancelling leaves them alone but keeps
// the box ticked. Unticking changes only the box.
void CExportDataDlg::OnAnalogScaling(bool checked, IModalRunner<CAnalogScalingDlg>& runner)
{
    SetCheck(IDC_ANALOG_SCALING, checked);
    if (!checked)
        return;
    CAnalogScalingDlg dialog;
    dialog.Load(m_doc.m_analogInput1, m_doc.m_analogInput2);
    if (runner.DoModal(dialog))
        dialog.Store(m_doc.m_analogInput1, m_doc.m_analogInput2);
}

// ---- CRawDataExportDlg ----------------------------------------------------------------------

CRawDataExportDlg::CRawDataExportDlg(CPelmiraGUIDoc& doc, const ExportDialogModel& model, ILauncher& launcher,
                                     INoticeSink& notices)
    : CExportDataDlg(kRawTables, doc, model, launcher, notices)
{
}

// Instrument types not named here keep every box as OnInitDialog set it.
void CRawDataExportDlg::ApplyInstrumentRules()
{
    if (m_nInstrumentType == INSTRUMENT_TYPE_PROFILER || m_nInstrumentType == INSTRUMENT_TYPE_WAVE_PROFILER) {
        Disable(IDC_DIAGNOSTICS, true);
        Disable(IDC_RANGE, true);
    } else if (m_nInstrumentType == INSTRUMENT_TYPE_LARGE_PROFILER) {
        Disable(IDC_RANGE, true);
        Disable(IDC_WAVE, true);
        // Locked but not cleared: the velocity-time choice from the model is still passed to the
        // export.
        Disable(IDC_VELOCITY_TIME, false);
        Disable(IDC_INTERPOLATION, true);
        // Cleared but left enabled: the user may tick it again.
        Clear(IDC_DIAGNOSTICS);
    }
}

std::string CRawDataExportDlg::DataFilePath() const { return Document().GetRawFilePath(); }

// ---- CProcDataExportDlg ---------------------------------------------------------------------

CProcDataExportDlg::CProcDataExportDlg(CPelmiraGUIDoc& doc, const ExportDialogModel& model, ILauncher& launcher,
                                       INoticeSink& notices)
    : CExportDataDlg(kProcessedTables, doc, model, launcher, notices)
{
}

// Runs after the constructor has copied the model's ticks, so a velocity-time choice carried in by
// the model is removed and OnOK passes 0 for it.
void CProcDataExportDlg::ApplyInstrumentRules()
{
    if (m_nInstrumentType == INSTRUMENT_TYPE_LARGE_PROFILER)
        Disable(IDC_INTERPOLATION, true);
    // Processed ensembles carry no velocity time, for every instrument.
    Disable(IDC_VELOCITY_TIME, true);
}

std::string CProcDataExportDlg::DataFilePath() const
{
    const CPelmiraGUIDoc& doc = Document();
    // The raw file's name is preferred for the output base, even in this dialog; the processed
    // file's name serves only when the raw path is empty.
    const std::string raw = doc.GetRawFilePath();
    return raw.empty() ? doc.GetProcessedFilePath() : raw;
}
