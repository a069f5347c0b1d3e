// The start-up dialog as a plain model: whether to open a data file or an existing workspace,
// and whether the dialog shows each time the program starts. Its choices live in the settings
// ("StartupDlg"); the wx dialog shows the controls and hands their states to the model.
#pragma once

#include "shell/SettingsStore.h"

#include <string>

class ISettingsStore;

class CFathomixStartupDlg {
public:
    static constexpr int IDD = 207;
    enum ControlId {
        IDC_WORKSPACE_PATH = 1060,
        IDC_SHOW_AT_STARTUP = 1063,
        IDC_OPEN_WORKSPACE = 1106,
        IDC_OPEN_DATA_FILE = 1107, // starts the radio group
    };
    enum Selection { SELECT_DATA_FILE = 0, SELECT_WORKSPACE = 1 };
    static constexpr const char* kQuestionText = "What would you like to do?";
    static constexpr const char* kOpenDataFileText = "&Open a data file";
    static constexpr const char* kOpenWorkspaceText = "Open an existing &workspace";
    static constexpr const char* kSelectionName = "Selection";

    // Reads "StartUp" and "Selection" (0 when missing): constructing the model without showing
    // it tells whether the dialog shows at start-up.
    explicit CFathomixStartupDlg(ISettingsStore& settings);

    // The workspace path (the newest recent workspace, or empty), the caption and the check
    // box's text with the application name.
    void OnInitDialog(const std::string& recentWorkspace, const std::string& appName);
    // OK is offered unless "Open an existing workspace" has no path to open.
    bool IsOkEnabled() const;
    // Stores "StartUp" and "Selection".
    void OnOK();
    // Stores "StartUp" only.
    void OnCancel();

    bool m_bShowAtStartup = true;
    // Whether the dialog shows when the program starts ("StartUp" 0 or missing).
    static bool ShowsAtStartup(const ISettingsStore& store)
    {
        return store.ReadInt(settings::kStartupDlg, settings::kStartUp, 0) == 0;
    }
    int m_nSelection = SELECT_DATA_FILE;
    std::string m_strWorkspacePath;
    std::string m_strCaption;
    std::string m_strShowText;

private:
    void StoreStartUp();

    ISettingsStore& m_settings;
};
