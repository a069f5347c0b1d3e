// The settings sheets on wxWidgets: a modeless, resizable property sheet that shows the
// pages of its CProcSettingsPsh model with the pages' control ids. The pages are thin:
// they move text and states between their controls and the page models; a page whose
// controls do not read vetoes leaving it. OK applies and hides, Cancel hides, Apply
// ("Process" with a processing page) applies with reprocessing.
#pragma once

#include "Notices.h"
#include "ProcSettingsPsh.h"

#include <wx/panel.h>
#include <wx/propdlg.h>

#include <memory>
#include <vector>

class wxBookCtrlEvent;

class CSettingsPageWx : public wxPanel {
public:
    CSettingsPageWx(wxWindow* parent, CSettingsPage& page, INoticeSink& notices);
    CSettingsPage& Page() { return m_page; }
    // The page model's members into the controls, with the wave page's control states.
    void ToWindow();
    // The controls into the members; false, with the data exchange's message, when a field
    // does not read or lies outside its range.
    bool FromWindow();

private:
    void Build();
    void OnClick(wxCommandEvent& event);

    CSettingsPage& m_page;
    INoticeSink& m_notices;
};

class CProcSettingsPshWx : public wxPropertySheetDialog {
public:
    // A hidden sheet over the model (not owned; the application keeps it).
    CProcSettingsPshWx(wxWindow* parent, CProcSettingsPsh& model, INoticeSink& notices);
    ~CProcSettingsPshWx() override;
    // The model goes away before this window (whose destruction the toolkit defers): the
    // window lets go of it.
    void DetachModel();
    CProcSettingsPsh& Model() { return m_model; }
    // Replaces the wx pages by those of the model, its caption and its apply button text.
    void RebuildPages();
    CSettingsPageWx* GetPageWindow(size_t index) const;
    size_t GetPageWindowCount() const { return m_pages.size(); }

private:
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    CSettingsPageWx* ActiveWindow() const;

    CProcSettingsPsh& m_model;
    INoticeSink& m_notices;
    std::vector<CSettingsPageWx*> m_pages;
    bool m_rebuilding = false;
    bool m_detached = false;
    int m_vetoedFrom = -1; // the page a refused change left, to go back to
};
