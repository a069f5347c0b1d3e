// The main frame's command table: every command of its menus, toolbars, tab menu and keys,
// with its handler and update rule over the application, the main frame and the workspace
// document. What only the window toolkit can do (a pane, a toolbar, the status bar, a
// dialog's window, the help viewer) the rules reach through IMainFrameCommandHost, which the
// wx main frame implements; without one those commands do nothing and read as hidden panes.
#pragma once

#include "platform/CommandTable.h"
#include "shell/ModalRunner.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CFathomixStartupDlg;
class CImportSettingsDlg;
class CMainFrame;
class CPelmiraGUIApp;
class IExportDialogRunner;
class IMailRunner;

class IMainFrameCommandHost {
public:
    virtual ~IMainFrameCommandHost() = default;
    // Closes the main window as its close box does (the program ends when it closes).
    virtual void CloseFrame() = 0;
    // Runs a command as if the user chose it, through the active window first.
    virtual void SendCommand(int id) = 0;

    // The dialogs' runners over the main window; null when none can be shown.
    virtual std::unique_ptr<IExportDialogRunner> ExportDialogRunner() = 0;
    virtual std::unique_ptr<IModalRunner<CImportSettingsDlg>> ImportSettingsRunner() = 0;
    virtual std::unique_ptr<IModalRunner<CFathomixStartupDlg>> StartupDialogRunner() = 0;
    virtual std::unique_ptr<IMailRunner> MailRunner() = 0;
    virtual void ShowAboutBox() = 0;
    // "More Windows...": the list of every data window.
    virtual void ShowWindowList() = 0;
    // The customise sheet of the toolbars, menus and keys.
    virtual void ShowCustomizeSheet() = 0;

    // The toolbars "Standard" and "Data" by their View menu command.
    virtual bool IsToolbarShown(int commandId) = 0;
    virtual void ShowToolbar(int commandId, bool show) = 0;
    virtual bool IsStatusBarShown() const = 0;
    virtual void ShowStatusBar(bool show) = 0;
    // The Properties and Help panes: shown, docked back when auto-hidden, and focused.
    virtual void ShowPropertiesPane() = 0;
    virtual void ShowHelpPane() = 0;
    // "Auto Hide All": whether a docked pane can hide, and hiding them.
    virtual bool CanAutoHideAny() const = 0;
    virtual void AutoHideAll() = 0;

    // The help viewer at its contents.
    virtual void OpenHelpContents() = 0;
    // The help of the active window, else of the main window (F1 in a dialog).
    virtual void ShowActiveWindowHelp() = 0;
    // The context-help mode: the next click shows the help of what it falls on.
    virtual void RunContextHelp() = 0;
    // "&New Window" on a web page: another window of its document.
    virtual void OpenNewWebPageWindow() = 0;
};

// The main frame's commands over the application and the frame (and the frame's host); the
// table keeps references to both and lives with the frame.
CCommandTable MainFrameCommands(CPelmiraGUIApp& app, CMainFrame& frame);

// The Window menu's list of the windows: one entry for each of its ids (kWindowListFirstId on,
// MainFrame.h), whose handler activates the window of that place in the list. The list sets its
// items' checks when it is made, so the rules only keep them enabled.
CCommandTable WindowListCommands(const std::function<void(size_t index)>& activate);

// The start-up dialog (at start-up only while the user has not switched it off), then the
// command its choice names, sent through the host.
void RunStartupDialog(CPelmiraGUIApp& app, IMainFrameCommandHost& host, bool onlyWhenEnabled);
