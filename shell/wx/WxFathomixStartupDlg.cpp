/*
 * Runs two modal dialogs whose controls are filled from a model object and written back to it. The
 * start-up dialog copies its controls into the model whenever the choice or path changes, so the
 * model can decide at once whether OK is available. The import settings dialog leaves its model
 * alone until OK, then hands over all fields or none. Both windows hold the model by reference, so
 * it has to outlive them. The runners build the window on the stack and turn its end code into a
 * bool.
 */
#include "shell/wx/WxFathomixStartupDlg.h"

#include "shell/SettingsPages.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxStaticBitmap* Icon(wxWindow* parent, const char* name, int size)
{
    return new wxStaticBitmap(parent, wxID_ANY, wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(size, size)));
}

} // namespace

// ---- CFathomixStartupDlgWx ------------------------------------------------------------------

CFathomixStartupDlgWx::CFathomixStartupDlgWx(wxWindow* parent, CFathomixStartupDlg& model)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(model.m_strCaption)), m_model(model)
{
    using D = CFathomixStartupDlg;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxBoxSizer(wxHORIZONTAL);
    question->Add(Icon(this, "dialog-question", 32), 0, wxRIGHT, 12);
    question->Add(new wxStaticText(this, wxID_ANY, D::kQuestionText), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(question, 0, wxALL, 10);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    // Cells fill row by row in two columns, so an icon has to be added just before its radio
    // button.
    auto* choices = new wxFlexGridSizer(2, 6, 8);
    // wxRB_GROUP opens a group, and the radio button created next without that style joins it;
    // this makes the two exclude each other.
    m_openDataFile = new wxRadioButton(this, D::IDC_OPEN_DATA_FILE, D::kOpenDataFileText, wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_openWorkspace = new wxRadioButton(this, D::IDC_OPEN_WORKSPACE, D::kOpenWorkspaceText);
    choices->Add(Icon(this, "folder-open", 16), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_openDataFile, 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(Icon(this, "document-open", 16), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_openWorkspace, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(choices, 0, wxALL, 10);
    // wxFLP_FILE_MUST_EXIST binds the browse dialog only; a path typed into the text field is not
    // checked by it.
    m_path = new wxFilePickerCtrl(this, D::IDC_WORKSPACE_PATH, wxString::FromUTF8(model.m_strWorkspacePath),
                                  "Open", wxString("Workspaces (*.qpw)|") + WxWorkspaceHost::kWorkspaceFilter
                                              + "|All Files (*.*)|*",
                                  wxDefaultPosition, wxSize(360, -1),
                                  wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    top->Add(m_path, 0, wxEXPAND | wxLEFT | wxRIGHT, 32);
    m_showAtStartup = new wxCheckBox(this, D::IDC_SHOW_AT_STARTUP, wxString::FromUTF8(model.m_strShowText));
    top->Add(m_showAtStartup, 0, wxALL, 10);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);

    (model.m_nSelection == D::SELECT_WORKSPACE ? m_openWorkspace : m_openDataFile)->SetValue(true);
    m_showAtStartup->SetValue(model.m_bShowAtStartup);
    // Has to follow the SetValue calls: it copies the controls into the model, so running it
    // earlier would overwrite the model's selection and check mark with the controls' defaults. It
    // also gives OK its first state.
    ReadControls();

    // Command events climb from a control to its parents, so one binding without an id serves both
    // radio buttons. The check box has no handler: its state is read with the next change or when
    // the dialog ends.
    Bind(wxEVT_RADIOBUTTON, &CFathomixStartupDlgWx::OnChange, this);
    // Text events arrive while a path is being typed, so OK follows each edit and not just a
    // finished file choice.
    Bind(wxEVT_TEXT, &CFathomixStartupDlgWx::OnChange, this);
    Bind(wxEVT_FILEPICKER_CHANGED, &CFathomixStartupDlgWx::OnChange, this);
    Bind(wxEVT_BUTTON, &CFathomixStartupDlgWx::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CFathomixStartupDlgWx::OnCancel, this, wxID_CANCEL);
}

void CFathomixStartupDlgWx::ReadControls()
{
    m_model.m_nSelection = m_openWorkspace->GetValue() ? CFathomixStartupDlg::SELECT_WORKSPACE
                                                       : CFathomixStartupDlg::SELECT_DATA_FILE;
    // Text typed so far is taken as it stands; the picker's own path counts only when it has no
    // text field.
    m_model.m_strWorkspacePath = (m_path->GetTextCtrl() ? m_path->GetTextCtrlValue() : m_path->GetPath()).utf8_string();
    m_model.m_bShowAtStartup = m_showAtStartup->GetValue();
    // Comes after the three assignments, so the model judges the current choice and path.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(m_model.IsOkEnabled());
}

void CFathomixStartupDlgWx::OnChange(wxCommandEvent& event)
{
    ReadControls();
    // The event was only watched, so other handlers for it still get their turn.
    event.Skip();
}

void CFathomixStartupDlgWx::OnOK(wxCommandEvent&)
{
    ReadControls();
    // Asked again after the fresh read; a refusal leaves the dialog open.
    if (!m_model.IsOkEnabled())
        return;
    m_model.OnOK();
    EndModal(wxID_OK);
}

void CFathomixStartupDlgWx::OnCancel(wxCommandEvent&)
{
    // Only the check mark needs fetching here. Choice and path changes are already in the model,
    // and Cancel does not roll them back.
    m_model.m_bShowAtStartup = m_showAtStartup->GetValue();
    m_model.OnCancel();
    EndModal(wxID_CANCEL);
}

bool WxStartupDialogRunner::DoModal(CFathomixStartupDlg& dialog)
{
    CFathomixStartupDlgWx window(m_parent, dialog);
    return window.ShowModal() == wxID_OK;
}

// ---- CImportSettingsDlgWx -------------------------------------------------------------------

CImportSettingsDlgWx::CImportSettingsDlgWx(wxWindow* parent, CImportSettingsDlg& model, INoticeSink& notices)
    : wxDialog(parent, wxID_ANY, CImportSettingsDlg::kCaption), m_model(model), m_notices(notices)
{
    auto* levels = new wxStaticBoxSizer(wxVERTICAL, this, "Warning levels");
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    for (const CImportSettingsDlg::Field& f : CImportSettingsDlg::kFields) {
        auto* label = new wxStaticText(levels->GetStaticBox(), wxID_ANY, f.label);
        auto* field = new wxTextCtrl(levels->GetStaticBox(), f.id, wxString(), wxDefaultPosition, wxSize(60, -1));
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field);
        // Fields not shown are created all the same: FindWindow finds hidden windows too, so their
        // values still travel to and from the model. A row with both cells hidden takes no height
        // in the grid.
        label->Show(f.shown);
        field->Show(f.shown);
    }
    levels->Add(grid, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxBOTTOM, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(levels, 0, wxALL, 10);
    top->Add(buttons, 0, wxTOP | wxRIGHT, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CImportSettingsDlgWx::OnOK, this, wxID_OK);
    // Neither the help key nor the context menu shows anything here.
    Bind(wxEVT_HELP, [](wxHelpEvent&) {});
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

bool CImportSettingsDlgWx::TransferDataToWindow()
{
    // The toolkit calls this while the dialog is being initialised for showing, which is why the
    // constructor leaves the fields empty. ChangeValue sets the text without sending a text event.
    for (const CImportSettingsDlg::Field& f : CImportSettingsDlg::kFields)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id)))
            t->ChangeValue(wxString::FromUTF8(m_model.FormatField(f.id)));
    return true;
}

bool CImportSettingsDlgWx::TransferDataFromWindow()
{
    // Read into a copy: a refused field leaves the caller's levels as they were.
    CImportSettingsDlg read = m_model;
    for (const CImportSettingsDlg::Field& f : CImportSettingsDlg::kFields) {
        auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id));
        // A field without a control keeps the value copied from the model.
        if (!t)
            continue;
        // The first refused field ends the loop. If the first field reads well and the second is
        // refused, the first one's new value is dropped with the copy.
        if (!read.ReadField(f.id, t->GetValue().utf8_string())) {
            m_notices.Notice(kEnterIntegerText, NOTICE_WARNING);
            t->SetFocus();
            t->SelectAll();
            return false;
        }
    }
    m_model = read;
    return true;
}

void CImportSettingsDlgWx::OnOK(wxCommandEvent&)
{
    // A refused field keeps the dialog open, with its text selected for retyping.
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

bool WxImportSettingsRunner::DoModal(CImportSettingsDlg& dialog)
{
    CImportSettingsDlgWx window(m_parent, dialog, m_notices);
    return window.ShowModal() == wxID_OK;
}
