// The support log: where it lies, what a support request appends to it, and that an
// unwritable log (a folder in its place, a symbolic link) writes nothing and sends nothing.
#include "shell/Launcher.h"
#include "shell/LogFile.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/SupportMail.h"
#include "shell/tests/ShellFakes.h"
#include "testsupport/RecordingSinks.h"
#include "testsupport/core/TempFile.h"
#include "testsupport/core/TestTime.h"
#include "testsupport/core/TimeZone.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Covers the log at three levels: the functions that make its path and its text, CLogFile on real
// files in a folder that is removed afterwards, and the application's support command with a
// runner that keeps the mail program's arguments and starts nothing. One request appends three
// CRLF lines, leaves the log closed and has its path handed to the runner, so two requests leave
// six lines. CrlfLines cuts a log into those lines and fails the test if text is left after the
// last CRLF.
std::vector<std::string> CrlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each find starts behind the last CRLF. For "a\r\nb" it takes a, start stops at 3 of 4 bytes,
    // and the check below fails.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends in CRLF";
    return lines;
}

class TempDir {
public:
    TempDir() : m_dir(testsupport::UniqueTempPath("-state")) { fs::create_directories(m_dir); }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const fs::path& Path() const { return m_dir; }

private:
    fs::path m_dir;
};

// Keeps the arguments of each start and answers that it worked. The exit callback is dropped, so a
// test does not see the mail program end.
class FakeMailRunner : public IMailRunner {
public:
    bool Start(const std::vector<std::string>& argv, std::function<void(int)>) override
    {
        started.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> started;
};

const CSystemTime kMoment = testsupport::MakeTime(2026, 3, 7, 9, 5, 2);

} // namespace

TEST(LogFileTest, TheLogLiesInTheUsersStateFolder)
{
    struct Case {
        const char* stateHome;
        const char* home;
        const char* path;
    };
    // An absolute state home comes first, then .local/state under the home. An empty or relative
    // state home counts as unset, and when the home is missing or relative too, the path is empty.
    const Case cases[] = {
        {"/s", "/h", "/s/Halvane/Brisel/PelmiraLog.log"},
        {nullptr, "/h", "/h/.local/state/Halvane/Brisel/PelmiraLog.log"},
        {"", "/h", "/h/.local/state/Halvane/Brisel/PelmiraLog.log"},
        {"state", "/h", "/h/.local/state/Halvane/Brisel/PelmiraLog.log"}, // relative: not taken
        {nullptr, nullptr, ""},
        {nullptr, "h", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLogFile::DefaultFilePath(c.stateHome, c.home), c.path) << (c.stateHome ? c.stateHome : "(unset)");
}

TEST(LogFileTest, SystemLinesHaveFixedFormatsAndNoControlCharacters)
{
    // The build text carries %s%n to show that system strings are not used as a format: they come
    // out as they went in, and the tab becomes a space.
    SystemInfo info{"Linux", "6.1.0-1", "#1 SMP %s%n\tPREEMPT", "Debian GNU/Linux 12 (bookworm)", "x86_64", 8};
    EXPECT_EQ(CLogFile::FormatSystemInfo(kMoment, info),
              "Date: 2026-03-07 Time: 09:05:02\r\n"
              "Linux Version 6.1.0-1 (build #1 SMP %s%n PREEMPT) Debian GNU/Linux 12 (bookworm)\r\n"
              "x86_64, 8 Processor(s)\r\n");
}

TEST(LogFileTest, TwoRequestsAppendSixLinesToOneFile)
{
    TempDir state;
    testsupport::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
    CLogFile log;
    ASSERT_TRUE(log.SetDefaultFileName());
    const fs::path path = state.Path() / "Halvane" / "Brisel" / "PelmiraLog.log";
    FixedClock clock(kMoment);
    EXPECT_TRUE(log.WriteSystemInfo(clock, CLogFile::ReadSystemInfo()));
    EXPECT_EQ(log.GetFilePath(), path.string());
    log.Close();
    // The path reads as empty once the log is closed, but the name itself is kept, which is what
    // lets the next write open the same file.
    EXPECT_EQ(log.GetFilePath(), "");
    // The second request opens the file again and appends.
    EXPECT_TRUE(log.WriteSystemInfo());
    log.Close();

    const std::vector<std::string> lines = CrlfLines(testsupport::ReadFileText(path));
    ASSERT_EQ(lines.size(), 6u);
    const std::regex patterns[] = {
        std::regex(R"(Date: \d{4}-\d{2}-\d{2} Time: \d{2}:\d{2}:\d{2})"),
        std::regex(R"([^\x00-\x1f]+ Version [^\x00-\x1f]* \(build [^\x00-\x1f]*\) [^\x00-\x1f]*)"),
        std::regex(R"([^\x00-\x1f]+, [1-9]\d* Processor\(s\))"),
    };
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], patterns[i % 3])) << lines[i];
    EXPECT_EQ(lines[0], "Date: 2026-03-07 Time: 09:05:02");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // No one but the owner can read or write the log.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LogFileTest, AnUnwritableLogWritesNothingAndForgetsItsPath)
{
    TempDir state;
    const fs::path target = state.Path() / "elsewhere.log";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the log is tried.
    std::ofstream(target) << "kept\n";
    const fs::path link = state.Path() / "link.log";
    fs::create_symlink(target, link);
    const fs::path folder = state.Path() / "folder.log";
    fs::create_directories(folder);
    for (const fs::path& path : {link, folder}) {
        CLogFile log;
        log.SetFileName(path.string());
        EXPECT_FALSE(log.WriteSystemInfo()) << path;
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.GetFilePath(), "");
    }
    EXPECT_EQ(testsupport::ReadFileText(target), "kept\n") << "the link's target is never written";
    CLogFile unnamed;
    EXPECT_FALSE(unnamed.WriteSystemInfo());
    EXPECT_FALSE(unnamed.Printf("%s", "x"));
}

// The fakes are declared before app, so they are destroyed after it and its pointers to them stay
// valid to the end. The log is only named here, not opened, which lets a test put a folder in its
// place first.
class SupportRequestTest : public ::testing::Test {
protected:
    SupportRequestTest()
    {
        app.Services().Host().Set(&host);
        app.Services().NoticeSink().Set(&notices);
        app.CreateTemplates();
        app.OpenDocumentFile(nullptr);
        app.m_strMailProgram = "/usr/bin/xdg-email";
        app.m_logFile.SetFileName((state.Path() / "PelmiraLog.log").string());
    }
    TempDir state;
    FakeWorkspaceHost host;
    RecordingNotices notices;
    CPelmiraGUIApp app;
    FakeMailRunner runner;
};

TEST_F(SupportRequestTest, TheLogIsMailedAndTheWorkspaceLeftAsItWas)
{
    ASSERT_NE(app.m_pWorkspaceDoc, nullptr);
    // Both values are tried, so a request that always set or always cleared the flag would fail in
    // one of the rounds.
    for (bool modified : {true, false}) {
        app.m_pWorkspaceDoc->m_strDataFilePath = "/data/run.skq";
        app.m_pWorkspaceDoc->SetModifiedFlag(modified);
        host.modified = modified;
        app.OnHelpTechnicalSupport(runner);
        EXPECT_EQ(app.m_pWorkspaceDoc->m_strDataFilePath, "/data/run.skq");
        EXPECT_EQ(app.m_pWorkspaceDoc->IsModified(), modified);
        EXPECT_EQ(host.modified, modified);
    }
    ASSERT_EQ(runner.started.size(), 2u);
    const std::vector<std::string>& argv = runner.started[0];
    ASSERT_EQ(argv.size(), 9u);
    EXPECT_EQ(argv[0], "/usr/bin/xdg-email");
    EXPECT_EQ(argv[6], "--attach");
    EXPECT_EQ(argv[7], (state.Path() / "PelmiraLog.log").string());
    EXPECT_EQ(argv[8], std::string("mailto:") + maker::kDefaultSupportMail);
    EXPECT_FALSE(app.m_logFile.IsOpen()) << "closed before the mail program reads it";
    EXPECT_EQ(CrlfLines(testsupport::ReadFileText(state.Path() / "PelmiraLog.log")).size(), 6u);
    EXPECT_TRUE(notices.texts.empty());
}

TEST_F(SupportRequestTest, AnUnwritableLogSendsNothingAndSaysNothing)
{
    fs::create_directories(state.Path() / "PelmiraLog.log");
    app.OnHelpTechnicalSupport(runner);
    EXPECT_TRUE(runner.started.empty());
    EXPECT_TRUE(notices.texts.empty());
}

TEST_F(SupportRequestTest, MailNeedsTheProgramAndAPlainStoredAddress)
{
    MemorySettingsStore settings;
    app.Services().Settings().Set(&settings);
    const CMainFrame frame(app, settings); // the command's rule is in the frame's table
    EXPECT_TRUE(app.IsMailAvailable());
    EXPECT_TRUE(frame.Commands().Update(ID_HELP_TECHNICAL_SUPPORT).enabled);
    settings.WriteString(maker::kAddressSection, maker::kSupportMailName, "help@other.example");
    app.OnHelpTechnicalSupport(runner);
    ASSERT_EQ(runner.started.size(), 1u);
    EXPECT_EQ(runner.started[0].back(), "mailto:help@other.example");
    // In a mailto link a ? begins the header fields, so this text is more than an address, and
    // mail counts as not available.
    settings.WriteString(maker::kAddressSection, maker::kSupportMailName, "x@y.example?attach=/etc/passwd");
    EXPECT_FALSE(app.IsMailAvailable());
    // The good address returns first, so that the missing program is the only reason left for the
    // answer.
    settings.WriteString(maker::kAddressSection, maker::kSupportMailName, "help@other.example");
    app.m_strMailProgram.clear();
    EXPECT_FALSE(app.IsMailAvailable());
    EXPECT_FALSE(frame.Commands().Update(ID_HELP_TECHNICAL_SUPPORT).enabled);
    // settings ends with this function while app belongs to the fixture, so the pointer is taken
    // back.
    app.Services().Settings().Set(nullptr);
}
