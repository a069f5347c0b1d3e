// The program's start-up and exit around CPelmiraGUIApp: the settings file, the document
// manager with its recent-file list, the workspace template, the main frame and the first
// workspace. The program's wxApp runs it; GUI tests run it in their own process.
#pragma once

#include "Notices.h"

#include <memory>
#include <optional>
#include <string>

class CBriselDocManager;
class CMainFrameWnd;
class CPelmiraGUIApp;
class WxConfigSettings;
class WxWorkspaceHost;
class wxFileConfig;

// The notices as message boxes over the main window.
class WxNoticeSink final : public INoticeSink {
public:
    void Notice(const std::string& text, int kind) override;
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
    // Writes the recent-file list and the settings file; the main frame is gone by then.
    void ExitInstance();

    CMainFrameWnd* MainFrame() const { return m_frame; }
    WxConfigSettings& Settings() { return *m_settings; }
    wxFileConfig& Config() { return *m_config; }
    CBriselDocManager& DocManager() { return *m_docManager; }

private:
    CPelmiraGUIApp& m_app;
    WxNoticeSink m_boxes;
    std::unique_ptr<wxFileConfig> m_config;
    std::unique_ptr<WxConfigSettings> m_settings;
    std::unique_ptr<CBriselDocManager> m_docManager;
    std::unique_ptr<WxWorkspaceHost> m_host;
    CMainFrameWnd* m_frame = nullptr;
};
