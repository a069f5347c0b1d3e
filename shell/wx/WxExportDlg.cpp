/*
 * Builds the export dialog's controls from a model and carries the user's input back to it,
 * leaving the option rules, the export and the opening of files to the model. Values go out to the
 * controls once, in the constructor, and the handlers find them again by id. Check boxes reach the
 * model only through ReadBoxes, which has to run before the model packs its options or exports.
 * The "View file" list is refilled from the model after construction and after an export that
 * reports success. A runner ties one dialog, its model and the document's yes/no prompt to a
 * single modal run.
 */
#include "shell/wx/WxExportDlg.h"

#include "core/Notices.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/wx/WxAnalogScalingDlg.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The converter's question (a truncated copy after a time discrepancy) in a Yes/No box.
class WxYesNoPrompt final : public IYesNoPrompt {
public:
    explicit WxYesNoPrompt(wxWindow* parent) : m_parent(parent) {}
    // Closing the box without pressing Yes counts as No.
    bool AskYesNo(const std::string& text) override
    {
        wxMessageDialog box(m_parent, wxString::FromUTF8(MessageDisplayText(text)), wxString::FromUTF8(CPelmiraGUIApp::kAppName), wxYES_NO | wxICON_QUESTION);
        return box.ShowModal() == wxID_YES;
    }

private:
    wxWindow* m_parent;
};

// The document asks through the prompt while the dialog is open, and through nothing after.
class ScopedExportPrompt {
public:
    // The document gets the bare address of the prompt, so the prompt has to outlive this object.
    ScopedExportPrompt(CPelmiraGUIDoc& doc, IYesNoPrompt& prompt) : m_doc(doc) { m_doc.SetExportPrompt(&prompt); }
    // Sets null instead of putting back an earlier prompt, so two of these must not overlap on one
    // document: the inner one's end would leave the outer without a prompt.
    ~ScopedExportPrompt() { m_doc.SetExportPrompt(nullptr); }
    ScopedExportPrompt(const ScopedExportPrompt&) = delete;
    ScopedExportPrompt& operator=(const ScopedExportPrompt&) = delete;

private:
    CPelmiraGUIDoc& m_doc;
};

} // namespace

// The model and the notice sink are held by reference and must outlive the dialog.
CExportDlgWx::CExportDlgWx(wxWindow* parent, CExportDataDlg& model, INoticeSink& notices)
    : wxDialog(parent, wxID_ANY, model.Caption()), m_model(model), m_notices(notices)
{
    // Comes before any control is made, because the labels, texts, checks and enabled states below
    // are read from the model.
    m_model.OnInitDialog();

    auto* span = new wxFlexGridSizer(4, 4, 6);
    auto* fromLabel = new wxStaticText(this, D::IDC_FROM_LABEL, model.FromLabel());
    span->Add(fromLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* from = new wxTextCtrl(this, D::IDC_FROM, wxString::FromUTF8(model.FromText()));
    // Wide enough for a whole time in the fields' format (any digits), with room for the caret.
    int timeWidth = 0;
    for (const wxString& t : {wxString("0000-00-00 00:00:00"), wxString("8888-88-88 88:88:88"), from->GetValue(),
                              wxString::FromUTF8(model.ToText())})
        timeWidth = std::max(timeWidth, from->GetTextExtent(t).x);
    // The widest sample plus two digits: if the samples measure at most 120 pixels and "00"
    // measures 14, the field is sized for 134 pixels of text. The "To" field takes the same size.
    const wxSize timeSize = from->GetSizeFromTextSize(timeWidth + from->GetTextExtent("00").x);
    from->SetMinSize(timeSize);
    span->Add(from);
    auto* toLabel = new wxStaticText(this, D::IDC_TO_LABEL, model.ToLabel());
    span->Add(toLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* to = new wxTextCtrl(this, D::IDC_TO, wxString::FromUTF8(model.ToText()));
    to->SetMinSize(timeSize);
    span->Add(to);
    fromLabel->Enable(model.IsFromEnabled());
    from->Enable(model.IsFromEnabled());
    toLabel->Enable(model.IsToEnabled());
    to->Enable(model.IsToEnabled());

    // Takes the parent separately from the sizer because boxes inside a static box are made as its
    // children. FindWindow on the dialog still reaches them, since it searches descendants too.
    auto addBox = [this](wxWindow* parent, wxSizer* sizer, const ExportBoxDef& b) {
        auto* box = new wxCheckBox(parent, b.id, b.label);
        box->SetValue(m_model.IsChecked(b.id));
        box->Enable(m_model.IsEnabled(b.id));
        sizer->Add(box, 0, wxALL, 2);
    };
    auto* files = new wxStaticBoxSizer(wxHORIZONTAL, this, "Data files");
    wxBoxSizer* columns[2] = {new wxBoxSizer(wxVERTICAL), new wxBoxSizer(wxVERTICAL)};
    // A box's column indexes the two sizers directly, so it must be 0 or 1.
    for (const ExportBoxDef& b : model.DataFileBoxes())
        addBox(files->GetStaticBox(), columns[b.column], b);
    files->Add(columns[0], 1, wxALL, 4);
    files->Add(columns[1], 1, wxALL, 4);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
    for (const ExportBoxDef& b : model.OptionBoxes())
        addBox(options->GetStaticBox(), options, b);
    auto* delimiter = new wxBoxSizer(wxHORIZONTAL);
    delimiter->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Deli&miter"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    delimiter->Add(new wxTextCtrl(options->GetStaticBox(), D::IDC_DELIMITER, wxString::FromUTF8(model.m_strDelimiter),
                                  wxDefaultPosition, wxSize(40, -1)));
    options->Add(delimiter, 0, wxALL, 2);

    auto* destination = new wxStaticBoxSizer(wxHORIZONTAL, this, "Destination");
    destination->Add(new wxTextCtrl(destination->GetStaticBox(), D::IDC_DESTINATION,
                                    wxString::FromUTF8(model.m_strDestination), wxDefaultPosition, wxSize(320, -1)),
                     1, wxALL, 2);
    destination->Add(new wxButton(destination->GetStaticBox(), D::IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT),
                     0, wxALL, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* exportButton = new wxButton(this, wxID_OK, "Export");
    exportButton->SetDefault();
    buttons->Add(exportButton, 0, wxALL, 4);
    buttons->Add(new wxStaticText(this, wxID_ANY, "&View file"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    m_viewFile = new wxChoice(this, D::IDC_VIEW_FILE, wxDefaultPosition, wxSize(180, -1));
    buttons->Add(m_viewFile, 0, wxALL, 4);
    buttons->Add(new wxButton(this, IDC_VIEW_FILE_OPEN, "Open"), 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Done"), 0, wxALL, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(files, 1, wxEXPAND | wxRIGHT, 8);
    middle->Add(options, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(span, 0, wxALL, 8);
    top->Add(middle, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(destination, 0, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);
    // Needs both the choice and the Open button to exist already, as it fills one and enables the
    // other.
    ShowViewFiles();

    // OnExport does not skip the event, so the toolkit's own handling of wxID_OK, which would
    // close the dialog, does not run. wxID_CANCEL is left unbound and closes it as usual.
    Bind(wxEVT_BUTTON, &CExportDlgWx::OnExport, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CExportDlgWx::OnBrowseFolder, this, D::IDC_BROWSE);
    Bind(wxEVT_CHECKBOX, &CExportDlgWx::OnAnalogScaling, this, D::IDC_ANALOG_SCALING);
    Bind(wxEVT_CHOICE, &CExportDlgWx::OnSelchangeViewFile, this, D::IDC_VIEW_FILE);
    Bind(wxEVT_BUTTON, &CExportDlgWx::OnViewFileOpen, this, IDC_VIEW_FILE_OPEN);
}

// Gives an empty string when the id belongs to no text field.
wxString CExportDlgWx::Text(int id) const
{
    auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return t != nullptr ? t->GetValue() : wxString();
}

void CExportDlgWx::ReadBoxes()
{
    // A listed id without a check box in the dialog is passed over, and the model keeps its value
    // for it.
    for (auto boxes : {m_model.DataFileBoxes(), m_model.OptionBoxes()})
        for (const ExportBoxDef& b : boxes)
            if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(b.id)))
                m_model.SetCheck(b.id, box->GetValue());
}

// Reads the boxes first, so the bits match the screen; the call therefore changes the model as
// well.
uint32_t CExportDlgWx::PackedBits()
{
    ReadBoxes();
    return m_model.PackOptions();
}

void CExportDlgWx::ShowViewFiles()
{
    m_viewFile->Clear();
    for (const CExportDataDlg::ViewFileItem& item : m_model.ViewFiles())
        m_viewFile->Append(wxString::FromUTF8(item.caption));
    // Selected in code: nothing opens.
    m_viewFile->SetSelection(m_model.m_nViewFileSel);
    // Depends on the list having items, not on one being selected; OnViewFileOpen checks the
    // selection itself.
    FindWindow(IDC_VIEW_FILE_OPEN)->Enable(!m_model.ViewFiles().empty());
}

void CExportDlgWx::OnExport(wxCommandEvent&)
{
    // OnOK is handed only the four texts, so the boxes must be in the model before it runs.
    ReadBoxes();
    const wxBusyCursor wait;
    if (m_model.OnOK(Text(D::IDC_FROM).utf8_string(), Text(D::IDC_TO).utf8_string(),
                     Text(D::IDC_DELIMITER).utf8_string(), Text(D::IDC_DESTINATION).utf8_string()))
        ShowViewFiles();
}

void CExportDlgWx::OnBrowseFolder(wxCommandEvent&)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(D::IDC_DESTINATION));
    if (field == nullptr)
        return;
    wxDirDialog chooser(this, "Save in folder", field->GetValue(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    m_model.SetChosenFolder(chooser.GetPath().utf8_string());
    // Shows the destination as the model now holds it, not the chooser's path. ChangeValue, unlike
    // SetValue, sends no text event.
    field->ChangeValue(wxString::FromUTF8(m_model.m_strDestination));
}

void CExportDlgWx::OnAnalogScaling(wxCommandEvent& event)
{
    // Lives only for this call, so the model must not keep it.
    WxAnalogScalingRunner runner(this, m_notices);
    m_model.OnAnalogScaling(event.IsChecked(), runner);
}

void CExportDlgWx::OnSelchangeViewFile(wxCommandEvent&)
{
    // Kept in the model because ShowViewFiles selects from there when it refills the list.
    m_model.m_nViewFileSel = m_viewFile->GetSelection();
    if (m_model.m_nViewFileSel >= 0)
        m_model.OpenViewFile(static_cast<size_t>(m_model.m_nViewFileSel));
}

void CExportDlgWx::OnViewFileOpen(wxCommandEvent&)
{
    const int sel = m_viewFile->GetSelection();
    // With nothing selected the index is -1, which must not reach the cast to size_t.
    if (sel >= 0)
        m_model.OpenViewFile(static_cast<size_t>(sel));
}

// The order of the locals matters: they are destroyed in reverse, so the document lets go of the
// prompt first, then the prompt, the dialog and the rules it refers to go.
void WxExportDialogRunner::Run(CPelmiraGUIDoc& doc, ExportDialogModel& model)
{
    const std::unique_ptr<CExportDataDlg> rules = CExportDataDlg::Create(doc, model, m_launcher, m_notices);
    CExportDlgWx dialog(m_parent, *rules, m_notices);
    WxYesNoPrompt prompt(&dialog);
    const ScopedExportPrompt asking(doc, prompt);
    dialog.ShowModal();
}
