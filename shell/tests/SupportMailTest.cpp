// The support mail: where the mail program is looked for, which addresses may be mailed, the
// mail program's arguments, and the messages for each way the mail can fail.
#include "shell/SupportMail.h"
#include "testsupport/RecordingSinks.h"
#include "testsupport/core/TempFile.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A folder with an executable "xdg-email" (or a file of another mode) in it.
class ProgramFolder {
public:
    // Each instance gets a folder of its own, so an executable and a non-executable program can
    // exist side by side in one test.
    explicit ProgramFolder(unsigned mode = 0755) : m_dir(testsupport::UniqueTempPath("-bin"))
    {
        fs::create_directories(m_dir);
        // A file made by ofstream has no execute permission, hence the chmod after it. The
        // temporary stream closes at the end of this statement, so the file is complete by then.
        std::ofstream(m_dir / "xdg-email") << "#!/bin/sh\nexit 0\n";
        ::chmod((m_dir / "xdg-email").c_str(), mode);
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, which a
        // destructor must not do.
        fs::remove_all(m_dir, ec);
    }
    std::string Dir() const { return m_dir.string(); }
    std::string Program() const { return (m_dir / "xdg-email").string(); }

private:
    fs::path m_dir;
};

// Stands in for starting a process. It records the arguments and keeps the completion callback, so
// the test decides when the mail program "ends" and with which exit code.
class FakeMailRunner : public IMailRunner {
public:
    bool Start(const std::vector<std::string>& argv, std::function<void(int)> done) override
    {
        started.push_back(argv);
        exited = std::move(done);
        // Read at each call, so a test can switch between success and failure after the
        // CSupportMail that uses this runner has been built. The attempt is recorded in both
        // cases.
        return startable;
    }
    std::vector<std::vector<std::string>> started;
    std::function<void(int)> exited;
    bool startable = true;
};

} // namespace

TEST(SupportMailTest, TheMailProgramIsFoundInAbsolutePathEntriesOnly)
{
    ProgramFolder folder;
    ProgramFolder notExecutable(0644);
    // Names the same folder as the first case, so the program really is reachable through this
    // entry; an empty result then comes from the rule against relative entries, not from a missing
    // file.
    const fs::path relative = fs::relative(folder.Dir(), fs::current_path());
    struct Case {
        std::string path;
        std::string found;
    };
    // The search goes on past an entry that does not exist or whose file is not executable, and
    // takes the program from the next good one. An empty result means that no entry qualified.
    const Case cases[] = {
        {folder.Dir(), folder.Program()},
        {"/nonexistent:" + folder.Dir(), folder.Program()},
        {relative.string(), ""},                 // relative entries never count
        {":" + relative.string() + ":.", ""},    // nor empty ones (the current folder)
        {notExecutable.Dir(), ""},
        {notExecutable.Dir() + ":" + folder.Dir(), folder.Program()},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(supportmail::FindMailProgram(c.path), c.found) << c.path;
}

TEST(SupportMailTest, OnlyPlainAddressesCanBeMailed)
{
    struct Case {
        const char* address;
        bool plain;
    };
    // In a mailto address "?" starts header fields, "&" separates them and "%" starts an escape,
    // so an address holding one of these could say more than whom to mail. Spaces, line ends and
    // non-ASCII bytes are refused too, as are empty labels in the domain: a leading, trailing or
    // doubled dot.
    const Case cases[] = {
        {"support@halvane.example", true},
        {"first.last+tag_x-y@mail.halvane.example", true},
        {"SUPPORT@HALVANE.EXAMPLE", true},
        {"", false},
        {"support", false},
        {"@halvane.example", false},
        {"support@", false},
        {"support@localhost", false},       // a domain has a dot
        {"a@b@halvane.example", false},
        {"--help@halvane.example", true},   // "mailto:" goes first: never read as an option
        {"support@halvane..example", false},
        {"support@.halvane.example", false},
        {"support@halvane.example.", false},
        {"sup port@halvane.example", false},
        {"support@halvane.example?cc=x@y.z", false},
        {"support@halvane.example&body=x", false},
        {"supp\xc3\xb6rt@halvane.example", false},
        {"support@halvane.example\n", false},
        {"support%40x@halvane.example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(supportmail::IsPlainAddress(c.address), c.plain) << c.address;
}

// The arguments form a list, not a command line, so spaces and line breaks in the subject and body
// need no quoting.
TEST(SupportMailTest, ArgumentsNameSubjectBodyAttachmentAndAddress)
{
    const std::vector<std::string> argv =
        supportmail::BuildArguments("/usr/bin/xdg-email", "Brisel", "/home/u/.local/state/Halvane/Brisel/PelmiraLog.log",
                                    "support@halvane.example");
    // Nine elements: the adjacent literals after "--body" join into a single string. The
    // comparison is exact, so a change to the text, the option order or the position of the
    // address shows here.
    const std::vector<std::string> expected = {
        "/usr/bin/xdg-email", "--utf8", "--subject", "Support request - Brisel", "--body",
        "If you're experiencing a problem with one of our software products, please describe the problem and how to "
        "reproduce it.\n\nPlease send to Halvane together with the attached log file.You may also attach a datafile "
        "if required.",
        "--attach", "/home/u/.local/state/Halvane/Brisel/PelmiraLog.log", "mailto:support@halvane.example"};
    EXPECT_EQ(argv, expected);
}

// Follows SendSupportMail through its stages: refused before anything starts, refused by the
// runner, and started but ended with an error. Each stage has a notice text of its own.
TEST(SupportMailTest, EachFailureHasItsMessage)
{
    testsupport::RecordingNotices notices;
    CPelmiraGUIDoc doc(notices);
    FakeMailRunner runner;

    // No mail program, or an address that is not plain: nothing starts.
    CSupportMail noProgram("", "support@halvane.example", runner);
    // The program path is good here, so the address alone stops the mail.
    CSupportMail notPlain("/usr/bin/xdg-email", "support@halvane.example?body=x", runner);
    doc.SendSupportMail("/tmp/log", noProgram);
    doc.SendSupportMail("/tmp/log", notPlain);
    EXPECT_TRUE(runner.started.empty());
    // One notice per refused call, with the same text for both reasons.
    EXPECT_EQ(notices.texts, std::vector<std::string>(2, supportmail::kNoMailText));

    // The program does not start.
    notices.texts.clear();
    runner.startable = false;
    CSupportMail mail("/usr/bin/xdg-email", "support@halvane.example", runner);
    doc.SendSupportMail("/tmp/log", mail);
    // The runner was asked once, which sets this failure apart from the two before it, where it
    // was not asked at all.
    EXPECT_EQ(runner.started.size(), 1u);
    EXPECT_EQ(notices.texts, std::vector<std::string>{supportmail::kMailInvalidText});

    // It starts; only a non-zero exit is a failure.
    runner.startable = true;
    struct Case {
        int exitCode;
        bool failed;
    };
    // The notices are cleared in each pass, so the count after the callback belongs to that exit
    // code alone. Code 0 stays silent; the others, up to 255, share one message.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{255, true}}) {
        notices.texts.clear();
        doc.SendSupportMail("/tmp/log", mail);
        // Calling an empty std::function throws, so the test stops here if no callback was handed
        // over.
        ASSERT_TRUE(runner.exited);
        EXPECT_TRUE(notices.texts.empty()) << "nothing shows before the program has ended";
        runner.exited(c.exitCode);
        EXPECT_EQ(notices.texts.size(), c.failed ? 1u : 0u) << c.exitCode;
        if (c.failed && !notices.texts.empty()) {
            EXPECT_EQ(notices.texts[0], supportmail::kSendFailedText);
        }
    }
    // Index 7 is the value after "--attach": program, "--utf8", "--subject", its text, "--body",
    // its text and "--attach" take 0 to 6.
    EXPECT_EQ(runner.started.back().at(7), "/tmp/log");
}
