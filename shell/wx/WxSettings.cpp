/*
 * Finds and opens the per-user configuration file and moves numbers and texts in and out of it.
 * OpenBriselConfig takes its path from BriselConfigPath and gives the caller an owned config
 * object. WxConfigSettings only references such an object, which must outlive it. Texts cross over
 * as UTF-8.
 */
#include "shell/wx/WxSettings.h"

#include "platform/UserFolders.h"

#include <wx/fileconf.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The leading slash makes the key absolute, whatever the config's current path is: section "Wave"
// and name "Rate" give "/Wave/Rate".
wxString KeyOf(const std::string& section, const std::string& name)
{
    return wxString::FromUTF8("/" + section + "/" + name);
}

} // namespace

std::string BriselConfigPath()
{
    std::string base = UserBaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
    // Without a home folder the settings stay beside the program's working folder.
    if (base.empty())
        base = ".config";
    return (std::filesystem::path(base) / "Halvane" / "Brisel.conf").string();
}

std::unique_ptr<wxFileConfig> OpenBriselConfig()
{
    std::filesystem::path path = BriselConfigPath();
    // Passing an error code keeps a folder that cannot be created from throwing; the config is
    // opened all the same.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto config = std::make_unique<wxFileConfig>("Brisel", "Halvane", wxString::FromUTF8(path.string()), wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE);
    // Values are stored as they are: no environment variables expanded in paths.
    config->SetExpandEnvVars(false);
    return config;
}

int WxConfigSettings::ReadInt(const std::string& section, const std::string& name, int fallback) const
{
    long value = fallback;
    if (!m_config.Read(KeyOf(section, name), &value))
        return fallback;
    // A long can be wider than an int: a stored 3000000000 gives the fallback, not a truncated
    // number.
    if (value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int>(value);
}

void WxConfigSettings::WriteInt(const std::string& section, const std::string& name, int value)
{
    m_config.Write(KeyOf(section, name), static_cast<long>(value));
}

bool WxConfigSettings::ReadString(const std::string& section, const std::string& name, std::string& value) const
{
    // When the key is missing, the caller's value stays as it was.
    wxString text;
    if (!m_config.Read(KeyOf(section, name), &text))
        return false;
    value = text.utf8_string();
    return true;
}

void WxConfigSettings::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    m_config.Write(KeyOf(section, name), wxString::FromUTF8(value));
}
