/*
 * Appends text to a log file that is opened at the first write and then kept open. A name must be
 * set first, by SetFileName or SetDefaultFileName. The system report is read, formatted and cut
 * into lines, and each line goes through Write like other text. Writing and closing share one
 * mutex, and a failed write closes the file, so the next write opens it again.
 */
#include "shell/LogFile.h"

#include "core/Clock.h"
#include "platform/StrFormat.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Control characters of a system text become blanks: the log keeps one line per item.
std::string Plain(std::string text)
{
    // The cast matters where char is signed: byte 0xC3 of a UTF-8 text would be negative there,
    // count as below 0x20 and be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

std::string OsPrettyName()
{
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value = line.substr(12);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

CLogFile::~CLogFile()
{
    Close();
}

std::string CLogFile::DefaultFilePath(const char* stateHome, const char* home)
{
    const std::string folder = UserBaseFolder(stateHome, home, ".local/state");
    if (folder.empty())
        return {};
    return (std::filesystem::path(folder) / "Halvane" / "Brisel" / kFileName).string();
}

BOOL CLogFile::SetDefaultFileName()
{
    m_strFileName = DefaultFilePath(getenv("XDG_STATE_HOME"), getenv("HOME"));
    return m_strFileName.empty() ? FALSE : TRUE;
}

// The caller holds m_lock. Write calls this rather than Close, which would lock the same mutex a
// second time.
void CLogFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_strFilePath.clear();
}

void CLogFile::Close()
{
    std::lock_guard<std::mutex> hold(m_lock);
    Abort();
}

BOOL CLogFile::Write(const std::string& text)
{
    if (m_strFileName.empty())
        return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    // An open file is used as it is, so a name set meanwhile takes effect only after Close or a
    // failed write.
    if (m_fd < 0) {
        std::error_code ec;
        const std::filesystem::path path(m_strFileName);
        if (path.has_parent_path()) {
            std::filesystem::create_directories(path.parent_path(), ec);
            if (ec) {
                Abort();
                return FALSE;
            }
        }
        // O_APPEND puts each write at the file's current end, even when another process has added
        // to it; the mode 0600 counts only when the file is created.
        m_fd = ::open(m_strFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            Abort();
            return FALSE;
        }
        m_strFilePath = std::filesystem::absolute(path, ec).lexically_normal().string();
        if (ec)
            m_strFilePath = m_strFileName;
    }
    // The system may take only part of the text: of 100 bytes with 60 taken, the next pass offers
    // the 40 from offset 60. An empty text just opens the file.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Abort();
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    return TRUE;
}

BOOL CLogFile::Printf(const char* format, ...)
{
    if (m_strFileName.empty())
        return FALSE;
    va_list ap;
    va_start(ap, format);
    std::string text = StrVPrintf(format, ap);
    va_end(ap);
    return Write(text);
}

std::string CLogFile::FormatSystemInfo(const CSystemTime& now, const SystemInfo& info)
{
    std::string text = StrPrintf("Date: %04d-%02d-%02d Time: %02d:%02d:%02d\r\n", now.wYear, now.wMonth, now.wDay,
                                 now.wHour, now.wMinute, now.wSecond);
    text += StrPrintf("%s Version %s (build %s) %s\r\n", Plain(info.sysname).c_str(), Plain(info.release).c_str(),
                      Plain(info.version).c_str(), Plain(info.prettyName).c_str());
    text += StrPrintf("%s, %d Processor(s)\r\n", Plain(info.machine).c_str(), info.processors);
    return text;
}

BOOL CLogFile::WriteSystemInfo(const IClock& clock, const SystemInfo& info)
{
    if (m_strFileName.empty())
        return FALSE;
    // One write per line, as the log's lines are appended.
    const std::string text = FormatSystemInfo(clock.Now(), info);
    BOOL result = FALSE;
    // Each piece ends after its line feed, so "ab\r\ncd\r\n" is written as bytes 0 to 3, then 4 to
    // 7. The lock is taken per line, not for the whole report.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        result = Write(text.substr(start, end - start));
        start = end;
    }
    return result;
}

BOOL CLogFile::WriteSystemInfo()
{
    return WriteSystemInfo(DefaultClock(), ReadSystemInfo());
}

SystemInfo CLogFile::ReadSystemInfo()
{
    SystemInfo info;
    struct utsname names {};
    if (uname(&names) == 0) {
        info.sysname = names.sysname;
        info.release = names.release;
        info.version = names.version;
        info.machine = names.machine;
    }
    info.prettyName = OsPrettyName();
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when the count is unknown, which becomes 1; the upper bound, 1048576, keeps
    // the cast to int in range.
    info.processors = online > 0 && online < 1 << 20 ? static_cast<int>(online) : 1;
    return info;
}
