// The support mail: a message to the maker's support address with the support log attached,
// handed to the desktop's mail program by xdg-email. The program is run with an argument
// vector (never through a shell) by a runner the shell implements; tests use a fake.
#pragma once

#include "workspace/SupportMail.h"

#include <functional>
#include <string>
#include <vector>

// Starts a program and reports its exit when it ends.
class IMailRunner {
public:
    virtual ~IMailRunner() = default;
    // Starts argv[0] (an absolute path) with the arguments argv, without waiting for it;
    // exited(code) runs when it has ended. False when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv, std::function<void(int exitCode)> exited) = 0;
};

namespace supportmail {

inline constexpr const char* kProgramName = "xdg-email";
inline constexpr const char* kNoMailText = "Unable to load mail system support.";
inline constexpr const char* kMailInvalidText = "Mail system DLL is invalid.";
inline constexpr const char* kSendFailedText = "Send Mail failed to send message.";
inline constexpr const char* kSubjectStart = "Support request - ";
inline constexpr const char* kNoteText =
    "If you're experiencing a problem with one of our software products, please describe the problem and how to "
    "reproduce it.\r\rPlease send to Halvane together with the attached log file.You may also attach a datafile if "
    "required.";

// The mail program in the absolute entries of a PATH value (relative and empty entries are
// passed over): its full path, or empty when no entry holds an executable file of that name.
std::string FindMailProgram(const std::string& pathValue, const std::string& name = kProgramName);
// A plain mail address: letters, digits and ".-_+" before one "@", then a domain of letters,
// digits, '-' and '.' with a dot inside it. Nothing else can enter the mail link or pass for
// an option of the mail program.
bool IsPlainAddress(const std::string& address);
// The mail program's arguments: program --utf8 --subject S --body B --attach LOG mailto:ADDRESS,
// with every "\r" of the body made "\n".
std::vector<std::string> BuildArguments(const std::string& program, const std::string& appName,
                                        const std::string& attachment, const std::string& address);

} // namespace supportmail

// The support mail through the mail program (found by supportmail::FindMailProgram; empty:
// none) to address. No program or an address that is not plain: kNoMailText; the program
// cannot be started: kMailInvalidText; it ends with a non-zero status: kSendFailedText.
class CSupportMail final : public ISupportMail {
public:
    CSupportMail(std::string mailProgram, std::string address, IMailRunner& runner);
    void Send(const std::string& appName, const std::string& attachment, INoticeSink& notices) override;

private:
    std::string m_mailProgram;
    std::string m_address;
    IMailRunner& m_runner;
};
