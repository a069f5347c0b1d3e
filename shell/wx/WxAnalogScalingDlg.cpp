/*
 * Edits the scaling values of two analog inputs held in a CAnalogScalingDlg model. The constructor
 * only creates the controls, under the model's ids; TransferDataToWindow fills them and
 * TransferDataFromWindow reads them back, both walking the model's field tables and finding each
 * control by id. OK closes the dialog only when every number was accepted, and until then the
 * model is unchanged.
 */
#include "shell/wx/WxAnalogScalingDlg.h"

#include "core/Notices.h"
#include "shell/SettingsPages.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CAnalogScalingDlgWx::CAnalogScalingDlgWx(wxWindow* parent, CAnalogScalingDlg& model, INoticeSink& notices)
    : wxDialog(parent, wxID_ANY, CAnalogScalingDlg::kCaption), m_model(model), m_notices(notices)
{
    // Nine columns, one for each heading; every row below must add exactly nine items, or the
    // later cells slip out of their columns.
    auto* grid = new wxFlexGridSizer(9, 4, 6);
    const char* headings[] = {"", "Sensor Units min", "max", "Volts", "Engineering Units min", "max", "units",
                              "Conversion", "offset"};
    for (const char* h : headings)
        grid->Add(new wxStaticText(this, wxID_ANY, h));
    wxArrayString names;
    for (const char* n : CAnalogScalingDlg::kConversionNames)
        names.Add(n);
    struct Row {
        const char* title;
        int voltMin, voltMax, unitMin, unitMax, units, conversion, offset, label;
    };
    using D = CAnalogScalingDlg;
    const Row rows[] = {
        {"Input 1", D::IDC_VOLT_MIN1, D::IDC_VOLT_MAX1, D::IDC_UNIT_MIN1, D::IDC_UNIT_MAX1, D::IDC_UNITS1,
         D::IDC_CONVERSION1, D::IDC_OFFSET1, D::IDC_LABEL1},
        {"Input 2", D::IDC_VOLT_MIN2, D::IDC_VOLT_MAX2, D::IDC_UNIT_MIN2, D::IDC_UNIT_MAX2, D::IDC_UNITS2,
         D::IDC_CONVERSION2, D::IDC_OFFSET2, D::IDC_LABEL2},
    };
    for (const Row& r : rows) {
        // The order of creation is also the order in which the Tab key visits the fields.
        grid->Add(new wxStaticText(this, wxID_ANY, r.title));
        grid->Add(new wxTextCtrl(this, r.voltMin));
        grid->Add(new wxTextCtrl(this, r.voltMax));
        grid->Add(new wxStaticText(this, wxID_ANY, "Volts"));
        grid->Add(new wxTextCtrl(this, r.unitMin));
        grid->Add(new wxTextCtrl(this, r.unitMax));
        grid->Add(new wxTextCtrl(this, r.units));
        // The combos start empty: TransferDataToWindow fills them as the dialog opens.
        auto* choice = new wxChoice(this, r.conversion);
        (r.conversion == D::IDC_CONVERSION1 ? m_conversion1 : m_conversion2) = choice;
        grid->Add(choice);
        grid->Add(new wxTextCtrl(this, r.offset));
    }
    auto* labels = new wxFlexGridSizer(2, 4, 6);
    labels->Add(new wxStaticText(this, wxID_ANY, "Label"));
    // Fills the cell beside the heading, so that the two label fields fall together in the second
    // row.
    labels->AddSpacer(0);
    labels->Add(new wxTextCtrl(this, D::IDC_LABEL1, wxString(), wxDefaultPosition, wxSize(200, -1)));
    labels->Add(new wxTextCtrl(this, D::IDC_LABEL2, wxString(), wxDefaultPosition, wxSize(200, -1)));

    const wxString formula = wxString::FromUTF8(MessageDisplayText(CAnalogScalingDlg::kFormulaText));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 8);
    top->Add(labels, 0, wxLEFT | wxRIGHT, 8);
    top->Add(new wxStaticText(this, wxID_ANY, formula), 0, wxALL, 8);
    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    // The handler does not skip the event, so the dialog's own handling of OK does not run as
    // well.
    Bind(wxEVT_BUTTON, &CAnalogScalingDlgWx::OnOK, this, wxID_OK);
}

bool CAnalogScalingDlgWx::TransferDataToWindow()
{
    // A field of the table without a text control in the dialog is passed over. ChangeValue,
    // unlike SetValue, sends no text event while filling.
    for (const auto& f : CAnalogScalingDlg::kNumberFields)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id)))
            t->ChangeValue(wxString::FromUTF8(m_model.FormatNumber(f.id)));
    for (const auto& f : CAnalogScalingDlg::kTextFields)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id)))
            t->ChangeValue(wxString::FromUTF8(m_model.*f.member));
    for (wxChoice* c : {m_conversion1, m_conversion2}) {
        // Filled only when empty, so that a second transfer does not double the names.
        if (c->IsEmpty())
            for (const char* n : CAnalogScalingDlg::kConversionNames)
                c->Append(n);
    }
    // A selection outside the list leaves the combo without one (-1).
    auto select = [](wxChoice* c, int32_t sel) { c->SetSelection(sel >= 0 && sel < static_cast<int32_t>(c->GetCount()) ? sel : wxNOT_FOUND); };
    select(m_conversion1, m_model.m_Conversion1);
    select(m_conversion2, m_model.m_Conversion2);
    return true;
}

bool CAnalogScalingDlgWx::TransferDataFromWindow()
{
    // Read into a copy: a refused field leaves the caller's values as they were.
    CAnalogScalingDlg read = m_model;
    for (const auto& f : CAnalogScalingDlg::kNumberFields) {
        auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id));
        if (!t)
            continue;
        // The first refused field ends the reading: the user is told, and its text is selected for
        // retyping. Fields accepted before it are in the copy only and are lost with it.
        if (!read.ReadNumber(f.id, t->GetValue().utf8_string())) {
            m_notices.Notice(kEnterNumberText, NOTICE_WARNING);
            t->SetFocus();
            t->SelectAll();
            return false;
        }
    }
    for (const auto& f : CAnalogScalingDlg::kTextFields)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id)))
            read.*f.member = t->GetValue().utf8_string();
    // A combo without a selection gives -1, which is stored as such and shows as no selection the
    // next time.
    read.m_Conversion1 = m_conversion1->GetSelection();
    read.m_Conversion2 = m_conversion2->GetSelection();
    // The one place where the caller's model changes, reached after all the numbers have been
    // read.
    m_model = read;
    return true;
}

void CAnalogScalingDlgWx::OnOK(wxCommandEvent&)
{
    // A failed check or a refused number leaves the dialog open with the user's entries in place.
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
