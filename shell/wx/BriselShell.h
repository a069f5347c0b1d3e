// The program's start-up and exit around CPelmiraGUIApp: the settings file, the document
// manager with its recent-file list, the workspace template, the main frame and the first
// workspace. The program's wxApp runs it; GUI tests run it in their own process. What the
// start-up makes and lends the application's services is kept in one ServiceScope, undone in
// the reverse order when the shell goes (ShellServices.h states each service's lifetime).
#pragma once

#include "core/Notices.h"
#include "shell/DataLoading.h"
#include "shell/ShellServices.h"

#include "shell/wx/WxProcSettingsPsh.h"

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

// The notices as message boxes, titled with the program's name, in front of the window the
// user works in (ActiveTopWindow).
class WxNoticeSink final : public INoticeSink {
public:
    explicit WxNoticeSink(std::string title) : m_title(std::move(title)) {}
    void Notice(const std::string& text, int kind) override;

private:
    std::string m_title;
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
    // Everything the start-up made and lent the services, in the start-up's order; closing it
    // (when the shell goes) undoes it last first.
    ServiceScope m_scope;
    // Made by the start-up and owned by m_scope; null before it.
    wxFileConfig* m_config = nullptr;
    WxConfigSettings* m_settings = nullptr;
    CBriselDocManager* m_docManager = nullptr;
    // The toolkit owns the main frame; null once it is destroyed.
    CMainFrameWnd* m_frame = nullptr;
    // Children of the main frame; empty once the toolkit destroyed them.
    wxWeakRef<CProcSettingsPshWx> m_procSheetWnd;
    wxWeakRef<CProcSettingsPshWx> m_viewSheetWnd;
    // Detaches and destroys the sheet windows that are still there, before their models go.
    void DestroySheets();
    // The main frame and the two sheets; false when the frame cannot be made.
    bool CreateMainFrame();
    void CreateSettingsSheets();
    // False once the shell is gone: the main frame's deferred destruction may come later.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
