// The depth-cell dialog on wxWidgets: the cell number's edit (1083) with its spin arrows (1084)
// and the read-only distance (1085). A click on the arrows steps the number and the distance
// follows; a typed number updates the distance when the edit loses focus. OK checks the number
// against the spin range: outside, the notice "Please enter an integer between a and b." and the
// dialog stays open.
#pragma once

#include "charts/DepthCellDlg.h"
#include "core/Notices.h"

#include <wx/dialog.h>

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CDepthCellDlgWx final : public wxDialog {
public:
    CDepthCellDlgWx(wxWindow* parent, CDepthCellDlg& model, INoticeSink* notices);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    // Reads the edit (when it holds a number), computes and shows the distance.
    void UpdateDistance();
    void OnSpin(wxSpinEvent& event);

    CDepthCellDlg& m_model;
    INoticeSink* m_pNotices;
    wxTextCtrl* m_cell = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxTextCtrl* m_distance = nullptr;
};

// Runs the dialog modally over the parent window: IDOK after OK, IDCANCEL otherwise.
class WxDepthCellDlgRunner final : public IDepthCellDlgRunner {
public:
    WxDepthCellDlgRunner(wxWindow* parent, INoticeSink* notices) : m_parent(parent), m_pNotices(notices) {}
    int Run(CDepthCellDlg& dialog) override;

private:
    wxWindow* m_parent;
    INoticeSink* m_pNotices;
};
