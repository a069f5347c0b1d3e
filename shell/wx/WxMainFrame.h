// The main frame's window: an AUI MDI parent frame with the document manager hooked in. It
// builds the menus and toolbars from the command tables, docks the toolbars and the
// Properties pane with its wxAuiManager, lays out the status bar as CMainFrame says, and
// runs commands and their updates through CMainFrame's command table, doing for it what
// needs the toolkit (IMainFrameCommandHost).
#pragma once

#include "shell/CommandBars.h"
#include "shell/MainFrame.h"
#include "shell/MainFrameCommands.h"
#include "shell/wx/DataFrameLayout.h"
#include "shell/wx/WxDockManager.h"

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

#include <memory>

class AutoHidePanes;
class SideTabBar;
class CDynamicHelpView;
class CShellHelp;
class CLongOperation;
class CTextProgressWnd;
class ILauncher;
class WxConfigSettings;
class wxAuiToolBar;
class wxStatusBar;
class wxHtmlHelpController;

using CMainFrameBase = wxDocParentFrameAny<wxAuiMDIParentFrame>;

class CMainFrameWnd : public CMainFrameBase, public IMainFrameWindow, public IMainFrameCommandHost {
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
    // The docking panes set to auto-hide ("Auto Hide All").
    AutoHidePanes& AutoHide() { return *m_autoHide; }
    // The data windows' tabs at the left or right side (hidden at the top and bottom).
    SideTabBar* SideTabs() const { return m_sideTabs; }
    CTextProgressWnd* ProgressWindow() const { return m_progressWnd; }
    wxMenu* RecentFilesMenu() const { return m_recentMenu; }
    CDynamicHelpView* HelpView() const { return m_helpView; }
    wxHtmlHelpController* HelpController() const { return m_help.get(); }
    // Where pages and mail links outside the program open; null: the toolkit's own opening.
    void SetLauncher(ILauncher* launcher);
    int MessageField() const { return m_messageField; }

    // The Window menu with the list of the data windows after its commands, those out of the
    // tab bar too; the active one is checked. Brought up to date when the program is idle.
    wxMenu* WindowMenu() const { return m_windowMenu; }
    void RefreshWindowList();

    // IMainFrameWindow
    std::string GetWindowText() const override;
    void SetWindowText(const std::string& text) override;
    void SetStatusFields(const std::vector<StatusField>& fields, int messageField) override;
    bool CreateProgressControl(CTextProgressCtrl& control) override;
    void DestroyProgressControl() override;
    void AttachTabs(TabPosition position) override;
    void DetachTabs() override;
    void ApplyTheme(const ThemeSettings& theme) override;
    void ApplyChildFrameTheme(int dockingPanes) override;
    void RedrawAll() override;
    bool HasActiveChild() const override;
    bool HasChildWindows() const override;
    bool IsActiveChildWebPage() const override;
    void BeginBusy() override;
    void LetToolkitPaint() override;
    void EndBusy() override;
    bool IsBusy() const { return m_operation != nullptr; }

    // IMainFrameCommandHost
    void CloseFrame() override { Close(); }
    void SendCommand(int id) override;
    std::unique_ptr<IExportDialogRunner> ExportDialogRunner() override;
    std::unique_ptr<IModalRunner<CImportSettingsDlg>> ImportSettingsRunner() override;
    std::unique_ptr<IModalRunner<CFathomixStartupDlg>> StartupDialogRunner() override;
    std::unique_ptr<IMailRunner> MailRunner() override;
    void ShowAboutBox() override;
    void ShowWindowList() override;
    void ShowCustomizeSheet() override { RunCustomize(); }
    bool IsToolbarShown(int commandId) override;
    void ShowToolbar(int commandId, bool show) override;
    bool IsStatusBarShown() const override;
    void ShowStatusBar(bool show) override;
    void ShowPropertiesPane() override;
    void ShowHelpPane() override;
    bool CanAutoHideAny() const override;
    void AutoHideAll() override;
    void OpenHelpContents() override { OpenHelp(); }
    void ShowActiveWindowHelp() override;
    void RunContextHelp() override;
    void OpenNewWebPageWindow() override;

    // Saves the toolbars, the layout and the window placement (the first part of closing).
    void SaveLayout();
    // The buttons of "Standard" and "Data" as the customise sheet leaves them.
    commandbars::CCommandBars& CommandBars() { return m_bars; }
    // The customise sheet's categories over the menu bar and the toolbars' commands.
    std::vector<commandbars::Category> CustomizeCategories() const;
    // Opens the help at a page of the help folder ("" for its contents); false (and a notice)
    // when the help file is missing.
    bool OpenHelp(const std::string& page = {});
    // The start-up dialog (at start-up only when the user has not switched it off), then the
    // command its choice runs.
    void RunStartupDialog(bool onlyWhenEnabled);

private:
    wxMenuBar* BuildMenuBar();
    wxAuiToolBar* BuildToolBar(const char* name);
    // The text a toolbar shows for a command.
    std::string CommandText(int id) const;
    // A toolbar's buttons changed: it takes them and its new size.
    void RebuildToolbar(size_t bar);
    void RunCustomize();
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnStatusBarSize(wxSizeEvent& event);
    void OnTabRightDown(wxAuiNotebookEvent& event);
    void ShowTabMenu();
    void PlaceProgressWindow();
    void PackToolbars();

    CPelmiraGUIApp& m_app;
    WxConfigSettings& m_settings;
    std::unique_ptr<CMainFrame> m_frame;
    // The side panes (Properties, Help) shrink to their least before the data windows get less
    // than a data window needs.
    DataFrameDocks m_mgr{childframe::kMainWindowFit};
    bool m_fitPending = false; // a fit to the new size is queued
    std::unique_ptr<AutoHidePanes> m_autoHide;
    SideTabBar* m_sideTabs = nullptr;
    wxAuiToolBar* m_standardBar = nullptr;
    wxAuiToolBar* m_dataBar = nullptr;
    wxWindow* m_properties = nullptr;
    CDynamicHelpView* m_helpView = nullptr;
    std::unique_ptr<wxHtmlHelpController> m_help;
    std::unique_ptr<CShellHelp> m_shellHelp;
    commandbars::CCommandBars m_bars;
    ILauncher* m_launcher = nullptr;
    CTextProgressWnd* m_progressWnd = nullptr;
    std::unique_ptr<CLongOperation> m_operation;
    wxMenu* m_recentMenu = nullptr;
    wxMenu* m_windowMenu = nullptr;
    // The Window menu's list of the windows: its items' commands.
    CCommandTable m_windowListCommands;
    std::vector<wxMenuItem*> m_windowListItems;
    std::vector<std::string> m_windowListTitles;
    ptrdiff_t m_windowListActive = -1;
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
