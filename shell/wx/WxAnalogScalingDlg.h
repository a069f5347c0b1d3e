// The "Analog Inputs" dialog on wxWidgets: the controls of CAnalogScalingDlg under their
// ids; OK reads the combo selections and the fields, and a field that holds no number keeps
// the dialog open with the data exchange's message.
#pragma once

#include "core/Notices.h"
#include "shell/AnalogScalingDlg.h"
#include "shell/ModalRunner.h"

#include <wx/dialog.h>

class wxChoice;

class CAnalogScalingDlgWx : public wxDialog {
public:
    CAnalogScalingDlgWx(wxWindow* parent, CAnalogScalingDlg& model, INoticeSink& notices);

    // The members into the controls, the combos filled and selected.
    bool TransferDataToWindow() override;
    // The controls into the members; false with one message when a number field is bad.
    bool TransferDataFromWindow() override;

private:
    void OnOK(wxCommandEvent& event);

    CAnalogScalingDlg& m_model;
    INoticeSink& m_notices;
    wxChoice* m_conversion1 = nullptr;
    wxChoice* m_conversion2 = nullptr;
};

// Runs the dialog over a model modally.
class WxAnalogScalingRunner final : public IModalRunner<CAnalogScalingDlg> {
public:
    WxAnalogScalingRunner(wxWindow* parent, INoticeSink& notices) : m_parent(parent), m_notices(notices) {}
    bool DoModal(CAnalogScalingDlg& dialog) override
    {
        CAnalogScalingDlgWx window(m_parent, dialog, m_notices);
        return window.ShowModal() == wxID_OK;
    }

private:
    wxWindow* m_parent;
    INoticeSink& m_notices;
};
