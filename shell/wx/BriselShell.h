// The program's start-up and exit around CPelmiraGUIApp: the settings file, the document
// manager with its recent-file list, the workspace template, the main frame and the first
// workspace. The program's wxApp runs it; GUI tests run it in their own process.
#pragma once

#include "DataLoading.h"
#include "Notices.h"

#include "WxProcSettingsPsh.h"

#include <wx/weakref.h>

#include <memory>
#include <optional>
#include <string>

class CBriselDocManager;
class CProcSettingsPsh;
class CProcSettingsPshWx;
class CMainFrameWnd;
class CPelmiraGUIApp;
class WxAppDialogs;
class WxConfigSettings;
class WxLauncher;
class WxWorkspaceHost;
class wxFileConfig;

// The notices as message boxes in front of the window the user works in (ActiveTopWindow).
class WxNoticeSink final : public INoticeSink {
public:
    void Notice(const std::string& text, int kind) override;
};

// The windowing side of loading data documents: the wait cursor and the data windows.
class WxDataLoadHost final : public IDataLoadHost {
public:
    explicit WxDataLoadHost(CMainFrameWnd& frame) : m_frame(frame) {}
    void BeginWait() override;
    void EndWait() override;
    void MaximiseActiveChild() override;
    void UpdateMainWindow() override;

private:
    CMainFrameWnd& m_frame;
    int m_waits = 0;
};

class CBriselShell {
public:
    explicit CBriselShell(CPelmiraGUIApp& app);
    ~CBriselShell();
    CBriselShell(const CBriselShell&) = delete;
    CBriselShell& operator=(const CBriselShell&) = delete;

    // The start-up sequence; false ends the program before its main loop. notices null: the
    // message boxes.
    bool InitInstance(const std::string& programPath, const std::optional<std::string>& workspace,
                      INoticeSink* notices = nullptr);
    // Once the main loop runs: the start-up dialog unless the user switched it off.
    void RunStartupDialogIfEnabled();
    // Writes the recent-file list and the settings file; the main frame is gone by then.
    void ExitInstance();

    CMainFrameWnd* MainFrame() const { return m_frame; }
    WxConfigSettings& Settings() { return *m_settings; }
    wxFileConfig& Config() { return *m_config; }
    CBriselDocManager& DocManager() { return *m_docManager; }
    // The two settings sheets, hidden from start-up on.
    CProcSettingsPshWx* ProcessingSheet() const { return m_procSheetWnd.get(); }
    CProcSettingsPshWx* ViewSheet() const { return m_viewSheetWnd.get(); }

private:
    CPelmiraGUIApp& m_app;
    WxNoticeSink m_boxes;
    std::unique_ptr<wxFileConfig> m_config;
    std::unique_ptr<WxConfigSettings> m_settings;
    std::unique_ptr<CBriselDocManager> m_docManager;
    std::unique_ptr<WxWorkspaceHost> m_host;
    std::unique_ptr<WxDataLoadHost> m_loadHost;
    std::unique_ptr<WxLauncher> m_launcher;
    std::unique_ptr<WxAppDialogs> m_dialogs;
    CMainFrameWnd* m_frame = nullptr;
    std::unique_ptr<CProcSettingsPsh> m_procSheet;
    std::unique_ptr<CProcSettingsPsh> m_viewSheet;
    // Children of the main frame; empty once the toolkit destroyed them.
    wxWeakRef<CProcSettingsPshWx> m_procSheetWnd;
    wxWeakRef<CProcSettingsPshWx> m_viewSheetWnd;
    // Detaches and destroys the sheet windows that are still there, before their models go.
    void DestroySheets();
    // False once the shell is gone: the main frame's deferred destruction may come later.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
