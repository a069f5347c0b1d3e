// The scaling dialogs on wxWidgets: the controls of CCustomizeAxisDlg and CCustomize2DAxisDlg
// under their ids, modeless over the view's window. The time dialog's X limits (1025, 1026) are a
// date picker and a time picker each (the time picker's id is the limit's id + kTimePickerOffset),
// so no locale text is parsed. The number edits are checked on Apply and OK: one that holds no
// number gives "Please enter a number." through the notice sink, and nothing is applied.
// The dialog deletes itself once closed; closing it tells the view, and a view that goes first
// closes it.
#pragma once

#include "charts/CustomizeAxisDlg.h"
#include "charts/PEView.h"
#include "core/Notices.h"

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <memory>

class CContourData;

class CScalingDlgWx final : public wxDialog, public IScalingDialog {
public:
    static constexpr int kTimePickerOffset = 10000;

    // Takes the model after its Init; notices may be null (silent).
    CScalingDlgWx(wxWindow* parent, std::unique_ptr<CScalingDlg> model, INoticeSink* notices);
    ~CScalingDlgWx() override;

    // The model's values into the controls.
    bool TransferDataToWindow() override;
    // The controls into the model's values; false (the notice given) when an edit holds no number.
    bool TransferDataFromWindow() override;

    // IScalingDialog: the view's side.
    void Activate() override;
    void Close() override;

    CScalingDlg& GetModel() { return *m_model; }
    bool HasTimeAxis() const { return m_model->m_nDialogId == scaling::IDD_CUSTOMIZE_AXIS; }

private:
    void BuildControls();
    void OnApply();
    void OnOK();
    void OnCancel();
    // The X limit as the pickers show it, and back; a limit left as it was shown keeps its
    // milliseconds.
    void WriteTime(int id, double oleDate, wxDateTime& shown);
    double ReadTime(int id, double oleDate, const wxDateTime& shown) const;

    std::unique_ptr<CScalingDlg> m_model;
    INoticeSink* m_pNotices;
    bool m_bClosed = false; // told the view already, or the view went first
    wxDateTime m_shownXMin, m_shownXMax;
};

// The factories the views' windows install into CPEView's scaling-dialog slot: each opens its
// dialog modeless over parent at the menu's point. contour: the contour view's grid, for the
// contour view's dialog.
CPEView::ScalingDialogFactory CustomizeAxisDlgFactory(wxWindow* parent, INoticeSink* notices,
                                                      CContourData* contour = nullptr);
CPEView::ScalingDialogFactory Customize2DAxisDlgFactory(wxWindow* parent, INoticeSink* notices);
