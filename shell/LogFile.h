// The support log "PelmiraLog.log": each support request appends the date and time, the
// operating system and the processors. The file lives in the user's state folder, is
// appended in place (never truncated or renamed), made 0600, and never reached through a
// symbolic link; its lines end in CRLF.
#pragma once

#include "core/SystemTime.h"
#include "platform/StrFormat.h"
#include "platform/WinTypes.h"

#include <mutex>
#include <string>

class IClock;

// What the support log says about the computer.
struct SystemInfo {
    std::string sysname;    // uname: the kernel's name
    std::string release;    // uname: its release
    std::string version;    // uname: its build
    std::string prettyName; // PRETTY_NAME of /etc/os-release; empty when unknown
    std::string machine;    // uname: the processor architecture
    int processors = 0;     // processors online
};

class CLogFile {
public:
    static constexpr const char* kFileName = "PelmiraLog.log";

    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // The log in the user's state folder: $XDG_STATE_HOME, or ~/.local/state when that is
    // unset or not absolute, then "Halvane/Brisel/PelmiraLog.log". TRUE when the name is set
    // (FALSE without a home folder either).
    BOOL SetDefaultFileName();
    // The path SetDefaultFileName takes for these environment values (null: unset); empty
    // when neither gives an absolute folder.
    static std::string DefaultFilePath(const char* stateHome, const char* home);
    void SetFileName(const std::string& path) { m_strFileName = path; }
    const std::string& GetFileName() const { return m_strFileName; }

    BOOL IsOpen() const { return m_fd >= 0; }
    // Appends text as one write, opening the file first when it is not open (creating it and
    // its folders). FALSE without a name, or when opening or writing failed: the file is then
    // closed and its path forgotten.
    BOOL Write(const std::string& text);
    // The text of a fixed format and its arguments, written as Write does.
    BOOL Printf(const char* format, ...) BRISEL_PRINTF(2, 3);
    // Appends the three system lines; FALSE at once without a name, else the last write's result.
    BOOL WriteSystemInfo(const IClock& clock, const SystemInfo& info);
    // With the computer's clock and system.
    BOOL WriteSystemInfo();
    void Close();
    // The full path of the open file; empty when none is open.
    const std::string& GetFilePath() const { return m_strFilePath; }

    // The three lines for a moment and a system; system texts have their control
    // characters made blanks.
    static std::string FormatSystemInfo(const CSystemTime& now, const SystemInfo& info);
    // This computer's values.
    static SystemInfo ReadSystemInfo();

private:
    void Abort();

    std::string m_strFileName;
    std::string m_strFilePath;
    int m_fd = -1;
    std::mutex m_lock; // serialises the writes
};
