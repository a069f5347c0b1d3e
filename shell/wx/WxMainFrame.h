// The main frame's window: an AUI MDI parent frame with the document manager hooked in. It
// builds the menus and toolbars from the command tables, docks the toolbars and the
// Properties pane with its wxAuiManager, lays out the status bar as CMainFrame says, and
// forwards commands and their updates to CMainFrame.
#pragma once

#include "MainFrame.h"
#include "WxDockManager.h"

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

#include <memory>

class CDynamicHelpView;
class CLongOperation;
class CTextProgressWnd;
class ILauncher;
class WxConfigSettings;
class wxAuiToolBar;
class wxStatusBar;
class wxHtmlHelpController;

using CMainFrameBase = wxDocParentFrameAny<wxAuiMDIParentFrame>;

class CMainFrameWnd : public CMainFrameBase, public IMainFrameWindow {
public:
    CMainFrameWnd(wxDocManager* manager, CPelmiraGUIApp& app, WxConfigSettings& settings);
    ~CMainFrameWnd() override;

    // The frame's creation after the window exists; false when a step fails.
    bool CreateContent();

    CMainFrame& Frame() { return *m_frame; }
    CDockManager& Manager() { return m_mgr; }
    wxAuiToolBar* StandardBar() const { return m_standardBar; }
    wxAuiToolBar* DataBar() const { return m_dataBar; }
    wxWindow* PropertiesPane() const { return m_properties; }
    CTextProgressWnd* ProgressWindow() const { return m_progressWnd; }
    wxMenu* RecentFilesMenu() const { return m_recentMenu; }
    CDynamicHelpView* HelpView() const { return m_helpView; }
    wxHtmlHelpController* HelpController() const { return m_help.get(); }
    // Where pages and mail links outside the program open; null: the toolkit's own opening.
    void SetLauncher(ILauncher* launcher);
    int MessageField() const { return m_messageField; }

    // IMainFrameWindow
    std::string GetWindowText() const override;
    void SetWindowText(const std::string& text) override;
    void SetStatusFields(const std::vector<StatusField>& fields, int messageField) override;
    bool CreateProgressControl(CTextProgressCtrl& control) override;
    void DestroyProgressControl() override;
    void AttachTabs(TabPosition position) override;
    void DetachTabs() override;
    void ApplyTheme(const ThemeSettings& theme) override;
    void RedrawAll() override;
    bool HasActiveChild() const override;
    void BeginBusy() override;
    void LetToolkitPaint() override;
    void EndBusy() override;
    bool IsBusy() const { return m_operation != nullptr; }

    // Saves the toolbars, the layout and the window placement (the first part of closing).
    void SaveLayout();
    // The start-up dialog (at start-up only when the user has not switched it off), then the
    // command its choice runs.
    void RunStartupDialog(bool onlyWhenEnabled);

private:
    wxMenuBar* BuildMenuBar();
    wxAuiToolBar* BuildToolBar(const char* name, std::span<const int> ids);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnStatusBarSize(wxSizeEvent& event);
    void OnTabRightDown(wxAuiNotebookEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void PlaceProgressWindow();
    void PackToolbars();
    void ShowHelpPane();
    void OpenHelp();

    CPelmiraGUIApp& m_app;
    WxConfigSettings& m_settings;
    std::unique_ptr<CMainFrame> m_frame;
    CDockManager m_mgr;
    wxAuiToolBar* m_standardBar = nullptr;
    wxAuiToolBar* m_dataBar = nullptr;
    wxWindow* m_properties = nullptr;
    CDynamicHelpView* m_helpView = nullptr;
    std::unique_ptr<wxHtmlHelpController> m_help;
    ILauncher* m_launcher = nullptr;
    CTextProgressWnd* m_progressWnd = nullptr;
    std::unique_ptr<CLongOperation> m_operation;
    wxMenu* m_recentMenu = nullptr;
    std::vector<StatusField> m_fields;
    int m_messageField = 1;
    bool m_capsOn = false;
    bool m_numOn = false;
};

// The icon-theme name of a toolbar command's picture; null for a command without one.
const char* ToolIconName(int id);

// Places the frame as "Settings/Window Position" stores it, then shows it in the stored state
// (shown normally when nothing is stored).
void RestoreWindowPlacement(wxTopLevelWindow* frame, ISettingsStore& settings);
// Stores the frame's placement under "Settings/Window Position".
void SaveWindowPlacement(const wxTopLevelWindow* frame, ISettingsStore& settings);
