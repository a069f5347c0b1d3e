// "More Windows..." on wxWidgets: the window list over CWindowListDlg, with Activate (also a
// double click on a title) and Cancel, and the main frame's list of its data and web-page
// windows.
#pragma once

#include "shell/ModalRunner.h"
#include "shell/WindowListDlg.h"

#include <wx/dialog.h>

#include <vector>

class wxAuiMDIChildFrame;
class wxAuiMDIParentFrame;
class wxButton;
class wxListBox;

class CWindowListDlgWx : public wxDialog {
public:
    CWindowListDlgWx(wxWindow* parent, CWindowListDlg& model);

    wxListBox* List() const { return m_list; }
    wxButton* ActivateButton() const { return m_activate; }

private:
    void OnSelect();
    void OnActivate();

    CWindowListDlg& m_model;
    wxListBox* m_list = nullptr;
    wxButton* m_activate = nullptr;
};

class WxWindowListRunner final : public IModalRunner<CWindowListDlg> {
public:
    explicit WxWindowListRunner(wxWindow* parent) : m_parent(parent) {}
    bool DoModal(CWindowListDlg& dialog) override;

private:
    wxWindow* m_parent;
};

// Lists the child windows, those a view mode took out of the tab bar too, and activates the one
// chosen (back in the tab bar); false when the list was cancelled.
bool RunWindowList(wxAuiMDIParentFrame& frame, IModalRunner<CWindowListDlg>& runner);
