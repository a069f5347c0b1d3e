// The start-up and data-validation dialogs on wxWidgets: the controls of CFathomixStartupDlg
// and CImportSettingsDlg under their ids, reading and writing through the models.
#pragma once

#include "core/Notices.h"
#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/ModalRunner.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxFilePickerCtrl;
class wxRadioButton;

class CFathomixStartupDlgWx : public wxDialog {
public:
    CFathomixStartupDlgWx(wxWindow* parent, CFathomixStartupDlg& model);

private:
    // The controls into the model, and OK enabled as the model says.
    void ReadControls();
    void OnChange(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CFathomixStartupDlg& m_model;
    wxRadioButton* m_openDataFile = nullptr;
    wxRadioButton* m_openWorkspace = nullptr;
    wxFilePickerCtrl* m_path = nullptr;
    wxCheckBox* m_showAtStartup = nullptr;
};

class CImportSettingsDlgWx : public wxDialog {
public:
    CImportSettingsDlgWx(wxWindow* parent, CImportSettingsDlg& model, INoticeSink& notices);

    bool TransferDataToWindow() override;
    // The fields into the model; false with the integer message when one holds no integer.
    bool TransferDataFromWindow() override;

private:
    void OnOK(wxCommandEvent& event);

    CImportSettingsDlg& m_model;
    INoticeSink& m_notices;
};

class WxStartupDialogRunner final : public IModalRunner<CFathomixStartupDlg> {
public:
    explicit WxStartupDialogRunner(wxWindow* parent) : m_parent(parent) {}
    bool DoModal(CFathomixStartupDlg& dialog) override;

private:
    wxWindow* m_parent;
};

class WxImportSettingsRunner final : public IModalRunner<CImportSettingsDlg> {
public:
    WxImportSettingsRunner(wxWindow* parent, INoticeSink& notices) : m_parent(parent), m_notices(notices) {}
    bool DoModal(CImportSettingsDlg& dialog) override;

private:
    wxWindow* m_parent;
    INoticeSink& m_notices;
};
