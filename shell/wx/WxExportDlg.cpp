#include "WxExportDlg.h"

#include "DateTimeText.h"
#include "DayCount.h"
#include "ExportOptions.h"
#include "InstrumentType.h"
#include "PelmiraGUIApp.h"
#include "PelmiraGUIDoc.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>
#include <span>

namespace {

using D = CExportDlgWx;

// A data-file check box: its id, its text, the option bits it stands for and its column.
struct DataFileBox {
    int id;
    const char* label;
    uint32_t bits;
    int column;
};

constexpr DataFileBox kRawBoxes[] = {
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

constexpr DataFileBox kProcessedBoxes[] = {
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

std::span<const DataFileBox> BoxesOf(ExportDialogKind kind)
{
    if (kind == ExportDialogKind::Raw)
        return kRawBoxes;
    return kProcessedBoxes;
}

constexpr double kHalfSecondDays = 0.5 / 86400.0;

bool IsValid(const COleDateTime& t) { return t.GetStatus() == COleDateTime::valid; }

wxString FormatTime(const COleDateTime& t) { return wxString::FromUTF8(FormatDateTimeText(t)); }

// An empty field is no time (invalid, no limit); false for a text that is not a date-time.
bool ParseTime(const wxString& text, COleDateTime& t) { return ParseDateTimeText(text.utf8_string(), t); }

double Days(const COleDateTime& t) { return LinearDays(static_cast<DATE>(t)); }

// The converter's question (a truncated copy after a time discrepancy) in a Yes/No box.
class WxYesNoPrompt final : public IYesNoPrompt {
public:
    explicit WxYesNoPrompt(wxWindow* parent) : m_parent(parent) {}
    bool AskYesNo(const std::string& text) override
    {
        wxString message = wxString::FromUTF8(text);
        message.Replace("\r", "\n");
        wxMessageDialog box(m_parent, message, wxString::FromUTF8(theApp.m_strAppName), wxYES_NO | wxICON_QUESTION);
        return box.ShowModal() == wxID_YES;
    }

private:
    wxWindow* m_parent;
};

// The document asks through the prompt while the dialog is open, and through nothing after.
class ScopedExportPrompt {
public:
    ScopedExportPrompt(CPelmiraGUIDoc& doc, IYesNoPrompt& prompt) : m_doc(doc) { m_doc.SetExportPrompt(&prompt); }
    ~ScopedExportPrompt() { m_doc.SetExportPrompt(nullptr); }
    ScopedExportPrompt(const ScopedExportPrompt&) = delete;
    ScopedExportPrompt& operator=(const ScopedExportPrompt&) = delete;

private:
    CPelmiraGUIDoc& m_doc;
};

} // namespace

CExportDlgWx::CExportDlgWx(wxWindow* parent, CPelmiraGUIDoc& doc, const ExportDialogModel& model,
                           INoticeSink& notices)
    : wxDialog(parent, wxID_ANY, model.dialog == ExportDialogKind::Raw ? "Export Raw Data" : "Export Processed Data"),
      m_doc(doc), m_model(model), m_notices(notices)
{
    const bool raw = model.dialog == ExportDialogKind::Raw;

    auto* span = new wxFlexGridSizer(4, 4, 6);
    span->Add(new wxStaticText(this, wxID_ANY, raw ? "&From" : "&From:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* from = new wxTextCtrl(this, IDC_FROM, FormatTime(model.start), wxDefaultPosition, wxSize(150, -1));
    span->Add(from);
    span->Add(new wxStaticText(this, wxID_ANY, raw ? "&To" : "&To:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* to = new wxTextCtrl(this, IDC_TO, FormatTime(model.end), wxDefaultPosition, wxSize(150, -1));
    span->Add(to);
    // A zero time stands for a file without one: its field cannot be edited.
    if (IsValid(model.start) && std::fabs(static_cast<DATE>(model.start)) < kHalfSecondDays)
        from->Disable();
    if (IsValid(model.end) && std::fabs(static_cast<DATE>(model.end)) < kHalfSecondDays)
        to->Disable();

    auto* files = new wxStaticBoxSizer(wxHORIZONTAL, this, "Data files");
    wxBoxSizer* columns[2] = {new wxBoxSizer(wxVERTICAL), new wxBoxSizer(wxVERTICAL)};
    for (const DataFileBox& b : BoxesOf(model.dialog)) {
        auto* box = new wxCheckBox(files->GetStaticBox(), b.id, b.label);
        box->SetValue((model.bits & b.bits) != 0);
        columns[b.column]->Add(box, 0, wxALL, 2);
    }
    files->Add(columns[0], 1, wxALL, 4);
    files->Add(columns[1], 1, wxALL, 4);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
    struct Option {
        int id;
        const char* label;
        int value;
    };
    const Option switches[] = {
        {IDC_VELOCITY_TIME, raw ? "I&nclude velocity time" : "Include velocit&y time", model.velocityTime},
        {IDC_INTERPOLATION, raw ? "&Profile interpolation" : "Profile interpolatio&n", model.interpolation},
        {IDC_ANALOG_SCALING, "Ana&log input scaling", model.analogScaling},
        {IDC_RAW_PINGS, "&Raw pings", model.rawPings},
    };
    for (const Option& o : switches) {
        auto* box = new wxCheckBox(options->GetStaticBox(), o.id, o.label);
        box->SetValue(o.value != 0);
        options->Add(box, 0, wxALL, 2);
    }
    auto* delimiter = new wxBoxSizer(wxHORIZONTAL);
    delimiter->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Deli&miter"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    delimiter->Add(new wxTextCtrl(options->GetStaticBox(), IDC_DELIMITER, wxString::FromUTF8(model.separator),
                                  wxDefaultPosition, wxSize(40, -1)));
    options->Add(delimiter, 0, wxALL, 2);

    auto* destination = new wxStaticBoxSizer(wxHORIZONTAL, this, "Destination");
    destination->Add(new wxTextCtrl(destination->GetStaticBox(), IDC_DESTINATION, wxString::FromUTF8(model.folder),
                                    wxDefaultPosition, wxSize(320, -1)),
                     1, wxALL, 2);
    destination->Add(new wxButton(destination->GetStaticBox(), IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize,
                                         wxBU_EXACTFIT),
                     0, wxALL, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* exportButton = new wxButton(this, wxID_OK, "Export");
    exportButton->SetDefault();
    buttons->Add(exportButton, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Done"), 0, wxALL, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(files, 1, wxEXPAND | wxRIGHT, 8);
    middle->Add(options, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(span, 0, wxALL, 8);
    top->Add(middle, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(destination, 0, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(top);

    // What the instrument cannot give is disabled.
    const int type = model.instrumentType;
    if (raw) {
        if (type == INSTRUMENT_TYPE_PROFILER || type == INSTRUMENT_TYPE_WAVE_PROFILER) {
            Disable(IDC_DIAGNOSTICS, true);
            Disable(IDC_RANGE, true);
        } else if (type == INSTRUMENT_TYPE_LARGE_PROFILER) {
            Disable(IDC_RANGE, true);
            Disable(IDC_WAVE, true);
            Disable(IDC_VELOCITY_TIME, false);
            Disable(IDC_INTERPOLATION, true);
            if (auto* diagnostics = wxDynamicCast(FindWindow(IDC_DIAGNOSTICS), wxCheckBox))
                diagnostics->SetValue(false);
        }
    } else {
        if (type == INSTRUMENT_TYPE_LARGE_PROFILER)
            Disable(IDC_INTERPOLATION, true);
        // Processed ensembles carry no velocity time.
        Disable(IDC_VELOCITY_TIME, true);
    }
    Disable(IDC_RAW_PINGS, false);

    Bind(wxEVT_BUTTON, &CExportDlgWx::OnExport, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CExportDlgWx::OnBrowse, this, IDC_BROWSE);
}

bool CExportDlgWx::IsChecked(int id) const
{
    auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
    return box != nullptr && box->GetValue();
}

void CExportDlgWx::Disable(int id, bool clear)
{
    auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
    if (box == nullptr)
        return;
    box->Disable();
    if (clear)
        box->SetValue(false);
}

uint32_t CExportDlgWx::PackedBits() const
{
    uint32_t bits = 0;
    for (const DataFileBox& b : BoxesOf(m_model.dialog))
        if (IsChecked(b.id))
            bits |= b.bits;
    return bits;
}

void CExportDlgWx::OnExport(wxCommandEvent&)
{
    auto text = [this](int id) {
        auto* t = wxDynamicCast(FindWindow(id), wxTextCtrl);
        return t != nullptr ? t->GetValue() : wxString();
    };
    COleDateTime from, to;
    bool refused = !ParseTime(text(IDC_FROM), from) || !ParseTime(text(IDC_TO), to);
    if (!refused) {
        // Two times within half a second of each other count as equal.
        if (IsValid(from) && IsValid(to) && !(Days(from) < Days(to) - kHalfSecondDays))
            refused = true;
        if (IsValid(from) && IsValid(m_model.start) && Days(from) < Days(m_model.start))
            refused = true;
        if (IsValid(to) && IsValid(m_model.end) && Days(to) > Days(m_model.end))
            refused = true;
    }
    if (refused) {
        m_notices.Notice(kBadSpanText, NOTICE_ERROR);
        return;
    }
    const uint32_t bits = PackedBits();
    if (bits == 0)
        return;
    const bool raw = m_model.dialog == ExportDialogKind::Raw;
    const wxBusyCursor wait;
    // The result is not shown: the exports report their own failures. The dialog stays open.
    m_doc.ExportData(from, to, text(IDC_DESTINATION).utf8_string(), IsChecked(IDC_VELOCITY_TIME) ? 1 : 0,
                     IsChecked(IDC_INTERPOLATION) ? 1 : 0, IsChecked(IDC_RAW_PINGS) ? 1 : 0,
                     IsChecked(IDC_ANALOG_SCALING) ? 1 : 0, text(IDC_DELIMITER).utf8_string(), bits,
                     raw ? TRUE : FALSE, raw ? FALSE : TRUE);
}

void CExportDlgWx::OnBrowse(wxCommandEvent&)
{
    auto* field = wxDynamicCast(FindWindow(IDC_DESTINATION), wxTextCtrl);
    if (field == nullptr)
        return;
    wxDirDialog chooser(this, "Destination", field->GetValue(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxString path = chooser.GetPath();
    if (!path.EndsWith("/"))
        path += "/";
    field->ChangeValue(path);
}

void WxExportDialogRunner::Run(CPelmiraGUIDoc& doc, ExportDialogModel& model)
{
    CExportDlgWx dialog(m_parent, doc, model, m_notices);
    WxYesNoPrompt prompt(&dialog);
    const ScopedExportPrompt asking(doc, prompt);
    dialog.ShowModal();
}
