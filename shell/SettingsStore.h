// The program's stored settings as the shell reads and writes them: values named by a
// section ("Settings", "StartupDlg", ...) and a name. The program keeps them in its settings
// file; tests use the in-memory store.
#pragma once

#include <map>
#include <string>
#include <utility>

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual int ReadInt(const std::string& section, const std::string& name, int fallback) const = 0;
    virtual void WriteInt(const std::string& section, const std::string& name, int value) = 0;
    // False when the value is missing.
    virtual bool ReadString(const std::string& section, const std::string& name, std::string& value) const = 0;
    virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
};

class MemorySettingsStore final : public ISettingsStore {
public:
    int ReadInt(const std::string& section, const std::string& name, int fallback) const override
    {
        auto it = m_ints.find({section, name});
        return it == m_ints.end() ? fallback : it->second;
    }
    void WriteInt(const std::string& section, const std::string& name, int value) override
    {
        m_ints[{section, name}] = value;
    }
    bool ReadString(const std::string& section, const std::string& name, std::string& value) const override
    {
        auto it = m_strings.find({section, name});
        if (it == m_strings.end())
            return false;
        value = it->second;
        return true;
    }
    void WriteString(const std::string& section, const std::string& name, const std::string& value) override
    {
        m_strings[{section, name}] = value;
    }
    bool HasInt(const std::string& section, const std::string& name) const
    {
        return m_ints.count({section, name}) != 0;
    }

private:
    std::map<std::pair<std::string, std::string>, int> m_ints;
    std::map<std::pair<std::string, std::string>, std::string> m_strings;
};

// The names of the stored values.
namespace settings {
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kViewMode = "ViewMode";
inline constexpr const char* kWindowPosition = "Window Position";
inline constexpr const char* kStartupDlg = "StartupDlg";
inline constexpr const char* kStartUp = "StartUp";
inline constexpr const char* kRecentFileList = "Recent File List";
inline constexpr const char* kCommandBars = "CommandBars";
inline constexpr const char* kNormalLayout = "NormalLayout";
} // namespace settings
