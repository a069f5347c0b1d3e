// The settings sheets on wxWidgets: a modeless, resizable property sheet that shows the
// pages of its CProcSettingsPsh model with the pages' control ids. The pages are thin:
// each builds the controls its page model lists (CSettingsPage::Fields), moves text and
// states between them and the members they are bound to, and hands events to the page's
// rules; a page whose controls do not read vetoes leaving it. OK applies and hides, Cancel
// hides, Apply ("Process" with a processing page) applies with reprocessing.
#pragma once

#include "core/Notices.h"
#include "shell/ProcSettingsPsh.h"

#include <wx/panel.h>
#include <wx/propdlg.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxBookCtrlEvent;

class CSettingsPageWx : public wxPanel {
public:
    CSettingsPageWx(wxWindow* parent, CSettingsPage& page, INoticeSink& notices);
    CSettingsPage& Page() { return m_page; }
    // The page model is gone (the sheet replaces its pages): the handlers do nothing more.
    void Detach() { m_detached = true; }
    // Called whenever a handler marked the page modified.
    void SetModifiedListener(std::function<void()> listener) { m_modified = std::move(listener); }
    // The page model's members into the controls, with the states its rules give them.
    void ToWindow() { ToWindow({}); }
    // The controls into the members; false, with the data exchange's message and the focus on
    // the field, when a field does not read or lies outside its range. Nothing is read then.
    bool FromWindow();
    // Leaving the page, OK and Apply: FromWindow, and the page's rules and limits once more
    // (CSettingsPage::UpdateRules), so that what is saved keeps them even when the last edit kept the focus.
    bool OnKillActive();
    // The label of the edit of the id (its text, or the check before it); null when none.
    wxWindow* FieldLabel(int id) const
    {
        const auto it = m_labels.find(id);
        return it == m_labels.end() ? nullptr : it->second;
    }

    // The field handlers, bound to the page's controls.
    // An edit's text changed: marks the page modified and reads the controls, except for a
    // lone "-" where the page's rule says so. Text on its way to a number raises nothing.
    void OnEditChanged(wxCommandEvent& event);
    // An edit lost the focus to another control of the sheet: where the page's rule asks it
    // (the wave page), read, the page's rules and limits, the controls refilled.
    void OnEditKillFocus(wxFocusEvent& event);
    // A slider of the page came to rest (released, or moved by the keyboard).
    void OnSliderReleased(wxScrollEvent& event);
    // A check or radio button.
    void OnClick(wxCommandEvent& event);

private:
    enum class FieldRead { kRead, kUnfinished, kRefused };
    struct FieldValue {
        double number = 0;
        int whole = 0;
    };

    // An edit's label shows only with its edit; a group whose controls are all hidden hides.
    void FollowShownFields();
    std::string TextOf(int id) const;
    static FieldRead ReadField(const PageField& field, const std::string& text, FieldValue& value,
                               std::string& message);
    static void Store(const PageField& field, const FieldValue& value);
    // Every field that reads into its member, the check states too; no message. Returns the
    // edits that did not read: they keep their text for the user to finish. `refusal`, when
    // given, gets the message of field refusedId if its text cannot become a number.
    std::vector<int> ReadQuietly(int refusedId = 0, std::string* refusal = nullptr);
    // The checks, radios and sliders into their members.
    void ReadStates(const std::vector<PageField>& fields);
    void ToWindow(const std::vector<int>& keepText);
    // The data exchange's message, then the focus on the field with its text selected.
    void Refuse(int id, const std::string& message);
    void Modified() const
    {
        if (m_modified)
            m_modified();
    }

    CSettingsPage& m_page;
    INoticeSink& m_notices;
    std::function<void()> m_modified;
    bool m_detached = false;
    std::map<int, wxWindow*> m_labels; // an edit's id: its label (a text or the check before it)
    std::vector<wxWindow*> m_groups;   // the boxes of the page's groups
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
    // Sizes the sheet to its pages: the tallest page's height, every tab in view.
    void FitToPages();
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    // Selects the model's active page without the change events, and refills the pages.
    void ShowActivePage();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    CSettingsPageWx* ActiveWindow() const;
    // The apply button follows the sheet's rule (CProcSettingsPsh::IsApplyEnabled).
    void UpdateApplyButton();

    CProcSettingsPsh& m_model;
    INoticeSink& m_notices;
    std::vector<CSettingsPageWx*> m_pages;
    bool m_rebuilding = false;
    bool m_detached = false;
    int m_vetoedFrom = -1; // the page a refused change left, to go back to
};
