// The program's settings file: a wxFileConfig in $XDG_CONFIG_HOME/Halvane/Brisel.conf
// (~/.config when the variable is unset), and the shell's settings store over it.
#pragma once

#include "shell/SettingsStore.h"

#include <memory>
#include <string>

class wxConfigBase;
class wxFileConfig;

// The path of the settings file.
std::string BriselConfigPath();
// Creates the settings file's folder (wxFileConfig does not) and opens the file.
std::unique_ptr<wxFileConfig> OpenBriselConfig();

class WxConfigSettings final : public ISettingsStore {
public:
    explicit WxConfigSettings(wxConfigBase& config) : m_config(config) {}
    int ReadInt(const std::string& section, const std::string& name, int fallback) const override;
    void WriteInt(const std::string& section, const std::string& name, int value) override;
    bool ReadString(const std::string& section, const std::string& name, std::string& value) const override;
    void WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    wxConfigBase& Config() { return m_config; }

private:
    wxConfigBase& m_config;
};
