/*
 * Lets the user pick a cell by number or with arrows and shows the distance the model computes for
 * it. The edit, the arrows and the model hold the same number: an arrow click writes the edit,
 * whose text event then updates the distance, while typed text waits until the edit loses focus.
 * The runner shows the dialog modally, and the model belongs to the caller.
 */
#include "charts/wx/DepthCellDlgWx.h"

#include "charts/wx/DialogText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
constexpr int kGap = 6;
}

CDepthCellDlgWx::CDepthCellDlgWx(wxWindow* parent, CDepthCellDlg& model, INoticeSink* notices)
    : wxDialog(parent, wxID_ANY, CDepthCellDlg::kCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(model), m_pNotices(notices ? notices : &SilentNotices())
{
    m_cell = new wxTextCtrl(this, CDepthCellDlg::IDC_CELL, "", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
    m_cell->SetMinSize(wxSize(m_cell->GetTextExtent("0000").x + m_cell->GetCharWidth() * 3, -1));
    m_spin = new wxSpinButton(this, CDepthCellDlg::IDC_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_distance = new wxTextCtrl(this, CDepthCellDlg::IDC_DISTANCE, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_RIGHT | wxTE_READONLY);
    m_distance->SetMinSize(wxSize(m_distance->GetTextExtent("-00000.000").x, -1));

    auto* fields = new wxFlexGridSizer(3, kGap, kGap);
    fields->Add(new wxStaticText(this, wxID_ANY, "Cell no."), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_cell, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(new wxStaticText(this, wxID_ANY, "Dist (m)"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_distance, 0, wxALIGN_CENTER_VERTICAL);
    // Fills the third column of the distance row, which has no arrows.
    fields->AddSpacer(0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, kGap);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(fields, 0, wxALL, kGap * 2);
    top->Add(new wxStaticText(this, wxID_ANY, "(Distance is in meters from transducer head)"), 0,
             wxLEFT | wxRIGHT, kGap * 2);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kGap * 2);
    SetSizerAndFit(top);

    m_spin->Bind(wxEVT_SPIN, &CDepthCellDlgWx::OnSpin, this);
    m_cell->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        // While the user types, a half-written number is not evaluated; only text set after an
        // arrow move is.
        if (m_model.m_bSpinMoved)
            UpdateDistance();
    });
    m_cell->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // The native edit needs this event too, or its focus and caret handling breaks.
        e.Skip();
        UpdateDistance();
    });
}

bool CDepthCellDlgWx::TransferDataToWindow()
{
    // Keeps the range from being reversed: a minimum of 1 with a maximum of 0 gives the range 1 to
    // 1.
    m_spin->SetRange(m_model.SpinMin(), std::max(m_model.SpinMin(), m_model.SpinMax()));
    m_spin->SetValue(m_model.m_nCellNumber);
    // ChangeValue raises no text event, so filling the edit does not start UpdateDistance.
    m_cell->ChangeValue(wxString::Format("%d", m_model.m_nCellNumber));
    m_model.ComputeDistance();
    m_distance->ChangeValue(FormatDialogDouble(m_model.m_dDistance));
    return true;
}

// wxDialog calls this on OK and ends the modal loop only if it returns true. The model's number
// changes only after the text has passed the check.
bool CDepthCellDlgWx::TransferDataFromWindow()
{
    int number = 0;
    const std::string message = m_model.CheckCellText(m_cell->GetValue().utf8_string(), number);
    if (!message.empty()) {
        m_pNotices->Notice(message, NOTICE_WARNING);
        m_cell->SetFocus();
        m_cell->SelectAll();
        return false;
    }
    m_model.m_nCellNumber = number;
    return true;
}

void CDepthCellDlgWx::UpdateDistance()
{
    long number = 0;
    if (m_cell->GetValue().ToLong(&number)) {
        // The clamp makes the long fit an int: 5000000 becomes 1000000. The number goes to the
        // model at once, not only on OK, and text that is no number leaves the previous one in
        // place.
        m_model.m_nCellNumber = static_cast<int>(std::clamp(number, -1000000L, 1000000L));
        // A number outside the range stays in the edit while the arrows keep their last position;
        // OK does the range check.
        if (m_model.m_nCellNumber >= m_spin->GetMin() && m_model.m_nCellNumber <= m_spin->GetMax())
            m_spin->SetValue(m_model.m_nCellNumber);
    }
    if (m_model.m_bSpinMoved)
        m_model.OnCellChanged();
    else
        m_model.ComputeDistance();
    m_distance->ChangeValue(FormatDialogDouble(m_model.m_dDistance));
}

void CDepthCellDlgWx::OnSpin(wxSpinEvent& event)
{
    // The model has to know of the move first, because SetValue raises the text event whose
    // handler tests m_bSpinMoved and updates the distance.
    m_model.OnSpinMoved();
    // The arrows' buddy: the edit shows the new position.
    m_cell->SetValue(wxString::Format("%d", event.GetPosition()));
}

int WxDepthCellDlgRunner::Run(CDepthCellDlg& dialog)
{
    CDepthCellDlgWx window(m_parent, dialog, m_pNotices);
    // Any way of closing other than OK counts as cancel.
    return window.ShowModal() == wxID_OK ? CDepthCellDlg::IDOK : CDepthCellDlg::IDCANCEL;
}
