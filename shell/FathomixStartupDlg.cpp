/*
 * Loads the start-up choices from the settings on construction and writes them back when the
 * dialog closes, so OnInitDialog has only the path and the texts to fill in.
 */
#include "shell/FathomixStartupDlg.h"

#include "shell/SettingsStore.h"

CFathomixStartupDlg::CFathomixStartupDlg(ISettingsStore& settings) : m_settings(settings)
{
    m_bShowAtStartup = ShowsAtStartup(m_settings);
    m_nSelection = m_settings.ReadInt(settings::kStartupDlg, kSelectionName, 0);
}

void CFathomixStartupDlg::OnInitDialog(const std::string& recentWorkspace, const std::string& appName)
{
    m_strWorkspacePath = recentWorkspace;
    m_strCaption = "Welcome to " + appName;
    m_strShowText = "&Show this dialog each time " + appName + " is started.";
}

bool CFathomixStartupDlg::IsOkEnabled() const
{
    return m_nSelection != SELECT_WORKSPACE || !m_strWorkspacePath.empty();
}

void CFathomixStartupDlg::StoreStartUp()
{
    // The stored number is inverted, a checked box giving 0, so that a missing value, which reads
    // as 0, shows the dialog.
    m_settings.WriteInt(settings::kStartupDlg, settings::kStartUp, m_bShowAtStartup ? 0 : 1);
}

void CFathomixStartupDlg::OnOK()
{
    StoreStartUp();
    m_settings.WriteInt(settings::kStartupDlg, kSelectionName, m_nSelection);
}

void CFathomixStartupDlg::OnCancel() { StoreStartUp(); }
