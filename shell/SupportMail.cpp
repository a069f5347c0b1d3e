/*
 * Finds the desktop's mail program on a PATH value, checks the address and hands a prepared
 * message to the runner. Send checks its own two values first, so BuildArguments puts only an
 * address that passed IsPlainAddress into the mailto link. A failure is told at once when nothing
 * can be started, or later from the exit callback, so the notice sink must outlive the mail
 * program.
 */
#include "shell/SupportMail.h"

#include "core/Notices.h"

#include <filesystem>
#include <utility>

#include <unistd.h>

namespace supportmail {

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string FindMailProgram(const std::string& pathValue, const std::string& name)
{
    size_t start = 0;
    // With <= a PATH value ending in ':' still yields its last, empty entry, which the absolute
    // test drops.
    while (start <= pathValue.size()) {
        size_t end = pathValue.find(':', start);
        if (end == std::string::npos)
            end = pathValue.size();
        const std::filesystem::path folder(pathValue.substr(start, end - start));
        // Moves on before the tests, since the continue would otherwise meet the same entry again.
        start = end + 1;
        if (!folder.is_absolute())
            continue;
        const std::filesystem::path candidate = folder / name;
        // With an error code, a folder that cannot be read counts as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

bool IsPlainAddress(const std::string& address)
{
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < at; ++i) {
        const char c = address[i];
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_' && c != '+')
            return false;
    }
    const std::string domain = address.substr(at + 1);
    // The domain a.b passes, while ab, .b, a. and a..b fail.
    const size_t dot = domain.find('.');
    if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.'
        || domain.find("..") != std::string::npos || domain.front() == '-')
        return false;
    for (char c : domain)
        if (!IsAsciiAlnum(c) && c != '.' && c != '-')
            return false;
    return true;
}

std::vector<std::string> BuildArguments(const std::string& program, const std::string& appName,
                                        const std::string& attachment, const std::string& address)
{
    std::string body = kNoteText;
    for (char& c : body)
        if (c == '\r')
            c = '\n';
    return {program, "--utf8", "--subject", kSubjectStart + appName, "--body", body,
            "--attach", attachment, "mailto:" + address};
}

} // namespace supportmail

CSupportMail::CSupportMail(std::string mailProgram, std::string address, IMailRunner& runner)
    : m_mailProgram(std::move(mailProgram)), m_address(std::move(address)), m_runner(runner)
{
}

void CSupportMail::Send(const std::string& appName, const std::string& attachment, INoticeSink& notices)
{
    if (m_mailProgram.empty() || !supportmail::IsPlainAddress(m_address)) {
        notices.Notice(supportmail::kNoMailText, NOTICE_WARNING);
        return;
    }
    INoticeSink* sink = &notices;
    // Captures the sink and not this, so the CSupportMail may be gone when the program ends.
    auto exited = [sink](int code) {
        if (code != 0)
            sink->Notice(supportmail::kSendFailedText, NOTICE_WARNING);
    };
    if (!m_runner.Start(supportmail::BuildArguments(m_mailProgram, appName, attachment, m_address), exited))
        notices.Notice(supportmail::kMailInvalidText, NOTICE_WARNING);
}
