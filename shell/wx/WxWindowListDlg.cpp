/*
 * Lets the user pick one of the frame's child windows from a modal list and activates it.
 * RunWindowList collects the titles into a model and hands it to the runner, which shows the
 * dialog. Selecting a row updates the model, and the model decides whether Activate is enabled.
 * The choice comes back as the model's selection, an index into the children gathered before the
 * dialog opened.
 */
#include "shell/wx/WxWindowListDlg.h"

#include "shell/wx/DataWindowList.h"

#include <wx/aui/tabmdi.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CWindowListDlgWx::CWindowListDlgWx(wxWindow* parent, CWindowListDlg& model)
    : wxDialog(parent, wxID_ANY, CWindowListDlg::kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, CWindowListDlg::kPrompt), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString titles;
    for (const std::string& t : model.GetTitles())
        titles.Add(wxString::FromUTF8(t));
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(320, 200), titles, wxLB_SINGLE | wxLB_NEEDED_SB);
    if (model.GetSelection() >= 0)
        m_list->SetSelection(model.GetSelection());
    row->Add(m_list, 1, wxEXPAND | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_activate = new wxButton(this, wxID_OK, "&Activate");
    m_activate->SetDefault();
    buttons->Add(m_activate, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
    row->Add(buttons, 0);
    top->Add(row, 1, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    m_activate->Enable(model.CanActivate());

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelect(); });
    // The row goes into the model first, because OnActivate asks the model whether it may close.
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        OnSelect();
        OnActivate();
    });
    // This handler does not skip the event, so the dialog's own handling of wxID_OK does not run
    // and the model's rule decides about closing.
    m_activate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnActivate(); });
    m_list->SetFocus();
}

void CWindowListDlgWx::OnSelect()
{
    m_model.Select(m_list->GetSelection());
    m_activate->Enable(m_model.CanActivate());
}

void CWindowListDlgWx::OnActivate()
{
    if (m_model.CanActivate())
        EndModal(wxID_OK);
}

bool WxWindowListRunner::DoModal(CWindowListDlg& dialog)
{
    CWindowListDlgWx window(m_parent, dialog);
    return window.ShowModal() == wxID_OK;
}

bool RunWindowList(wxAuiMDIParentFrame& frame, IModalRunner<CWindowListDlg>& runner)
{
    // The windows a view mode took out of the tab bar too: the list brings them back.
    const std::vector<wxAuiMDIChildFrame*> children = datawindows::All(frame);
    std::vector<std::string> titles;
    int active = -1;
    // Titles are added in the order of the children, so a row number is also an index into
    // children. With no active child, active stays -1 and the list opens without a selected row.
    for (size_t i = 0; i < children.size(); ++i) {
        titles.push_back(children[i]->GetTitle().utf8_string());
        if (children[i] == frame.GetActiveChild())
            active = static_cast<int>(i);
    }
    CWindowListDlg dialog(std::move(titles), active);
    if (!runner.DoModal(dialog) || dialog.GetSelection() < 0)
        return false;
    // The windows may have changed while the list showed: the chosen one is looked up again.
    wxAuiMDIChildFrame* chosen = children[static_cast<size_t>(dialog.GetSelection())];
    // The chosen pointer is only compared until it turns up among the present windows. If that
    // window was closed meanwhile, nothing is activated and the result is false.
    for (wxAuiMDIChildFrame* child : datawindows::All(frame))
        if (child == chosen) {
            child->Activate();
            return true;
        }
    return false;
}
