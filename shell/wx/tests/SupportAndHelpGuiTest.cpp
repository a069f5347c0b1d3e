// The support request, the about box, the help and the web pages in the running shell, with
// the user's folders, the state folder and PATH of the test's own: a stub xdg-email records
// what it is given.
#include "shell/tests/FakeLauncher.h"
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/Commands.h"
#include "shell/HtmlPageDoc.h"
#include "shell/Launcher.h"
#include "shell/wx/DynamicHelpView.h"
#include "shell/wx/WxAboutDlg.h"
#include "shell/wx/WxHtmlPage.h"
#include "shell/wx/WxWorkspace.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/aui/tabmdi.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Gives the pieces that are closed by end: "a|b|" split at '|' gives a and b. Empty pieces are
// kept, and text after the last end is dropped.
std::vector<std::string> Split(const std::string& text, char end)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + 1)
        items.push_back(text.substr(start, at - start));
    return items;
}

// Unlike Split, a last line without its newline counts, while a closing newline adds no empty
// line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}


// The about box: checks run on the dialog while it is shown, then OK.
class ExpectAbout : public wxExpectModalBase<CAboutDlgWx, ExpectAbout> {
public:
    explicit ExpectAbout(std::function<void(CAboutDlgWx*)> check) : m_check(std::move(check)) {}

protected:
    // The returned id becomes the result of the dialog's ShowModal, so no button has to be
    // pressed.
    int OnInvoked(CAboutDlgWx* dialog) const override
    {
        m_check(dialog);
        return wxID_OK;
    }

private:
    std::function<void(CAboutDlgWx*)> m_check;
};

// Adds a private state folder and a PATH holding just the stub folder, so the shell finds a mail
// program only when a test installs one.
class SupportAndHelpGuiTest : public ShellGuiTest {
protected:
    SupportAndHelpGuiTest()
        : m_state(testsupport::UniqueTempPath("-state")), m_stateEnv("XDG_STATE_HOME", m_state.c_str()),
          m_stubDir(testsupport::UniqueTempPath("-stubs")), m_pathEnv("PATH", m_stubDir.c_str())
    {
        // Only the stub folder is made here; the state folder is left for the program to create
        // when it writes its log.
        fs::create_directories(m_stubDir);
    }
    ~SupportAndHelpGuiTest() override
    {
        // The shell has to end here, while the state folder and both environment variables still
        // stand: this class's members are gone before the base destructor runs. The base's own
        // Stop then finds no shell and returns.
        Stop();
        std::error_code ec;
        fs::remove_all(m_state, ec);
        fs::remove_all(m_stubDir, ec);
    }

    // An xdg-email in the test's PATH that writes its arguments, each ended by a zero byte, and
    // exits with code.
    void InstallStub(int code)
    {
        const fs::path stub = m_stubDir / "xdg-email";
        // The arguments go to a .part file that is renamed when complete, so a test waiting for
        // the record never reads half of it. mv is called by its full path because PATH holds only
        // the stub folder. The temporary stream closes the script at the end of the statement,
        // before it can be run.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '"
                            << StubRecord().string() << ".part'\n/bin/mv '" << StubRecord().string() << ".part' '"
                            << StubRecord().string() << "'\nexit " << code << "\n";
        ::chmod(stub.c_str(), 0755);
    }
    // Appears only once the stub has written all its arguments, so its existence serves as the
    // signal to read it.
    fs::path StubRecord() const { return m_stubDir / "arguments.txt"; }
    fs::path LogPath() const { return m_state / "Halvane" / "Brisel" / "PelmiraLog.log"; }

    // Lets the toolkit run until done says so; false after a long while.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the deadline and before any pumping, so one that already
        // holds returns at once.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            PumpEvents();
            // The short sleep gives the stub, a process of its own, time to run between two rounds
            // of events.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Looks through the open documents on each call, so a test never holds on to one that has
    // since been closed. Null when no workspace document is open.
    CWorkspaceWxDoc* WorkspaceWxDoc()
    {
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            if (auto* w = dynamic_cast<CWorkspaceWxDoc*>(d))
                return w;
        return nullptr;
    }

private:
    // Each path is declared before the variable that is set from it, because members are
    // initialised in this order.
    fs::path m_state;
    testsupport::ScopedEnv m_stateEnv;
    fs::path m_stubDir;
    testsupport::ScopedEnv m_pathEnv;
};

} // namespace

TEST_F(SupportAndHelpGuiTest, TechnicalSupportHandsTheMailProgramTheLog)
{
    // The stub has to be in PATH before the shell starts: without it the Help menu is built
    // without this item, as the next test checks.
    InstallStub(0);
    ASSERT_TRUE(Start());
    Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item = Frame()->GetMenuBar()->FindItem(ToWxId(ID_HELP_TECHNICAL_SUPPORT));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel().utf8_string(), "Technical &Support...");
    EXPECT_TRUE(item->IsEnabled());

    // Run once with a modified workspace and once with an unmodified one: the request must leave
    // both the mark and the data file path as they were.
    for (bool modified : {true, false}) {
        // Without this the second round would find the first round's record and not wait for its
        // own.
        fs::remove(StubRecord());
        ASSERT_NE(WorkspaceWxDoc(), nullptr);
        WorkspaceWxDoc()->Modify(modified);
        theApp.m_pWorkspaceDoc->m_strDataFilePath = "/data/run.skq";
        Command(ID_HELP_TECHNICAL_SUPPORT);
        ASSERT_TRUE(PumpUntil([this] { return fs::exists(StubRecord()); }));
        // Every argument ends with a zero byte, so the message text stays one item although it
        // contains line breaks.
        const std::vector<std::string> args = Split(testsupport::ReadFileText(StubRecord()), '\0');
        ASSERT_EQ(args.size(), 8u);
        EXPECT_EQ(args[0], "--utf8");
        EXPECT_EQ(args[2], "Support request - Brisel");
        // The message text has bare newlines as line ends, with no carriage returns.
        EXPECT_EQ(args[4].find('\r'), std::string::npos);
        EXPECT_NE(args[4].find("reproduce it.\n\nPlease send"), std::string::npos);
        EXPECT_EQ(args[5], "--attach");
        EXPECT_EQ(args[6], LogPath().string());
        EXPECT_EQ(args[7], std::string("mailto:") + maker::kDefaultSupportMail);
        EXPECT_EQ(WorkspaceWxDoc()->IsModified(), modified);
        EXPECT_EQ(theApp.m_pWorkspaceDoc->m_strDataFilePath, "/data/run.skq");
    }
    // Two requests: two blocks of three lines.
    EXPECT_EQ(Lines(testsupport::ReadFileText(LogPath())).size(), 6u);
    struct stat st {};
    ASSERT_EQ(::stat(LogPath().c_str(), &st), 0);
    // The mask keeps the permission bits: the log may be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The record appears before the stub has exited, so the events are pumped once more to let a
    // late failure notice show up before the check that there is none.
    PumpEvents();
    EXPECT_TRUE(m_notices.texts.empty());

    // A mail program that fails says so once it has ended.
    InstallStub(4);
    fs::remove(StubRecord());
    Command(ID_HELP_TECHNICAL_SUPPORT);
    // Waits for the notice and not for the record, since the exit code is known only after the
    // stub has ended.
    ASSERT_TRUE(PumpUntil([this] { return !m_notices.texts.empty(); }));
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"Send Mail failed to send message."});
    // Leaves nothing to save, so that closing the shell raises no question.
    WorkspaceWxDoc()->Modify(false);
}

TEST_F(SupportAndHelpGuiTest, WithoutTheMailProgramTheMenuLacksTheItem)
{
    // No stub was installed, so the only folder in PATH is empty.
    ASSERT_TRUE(Start());
    wxMenuBar* bar = Frame()->GetMenuBar();
    EXPECT_EQ(bar->FindItem(ToWxId(ID_HELP_TECHNICAL_SUPPORT)), nullptr);
    // The item's neighbours stay, with no two separators in a row.
    wxMenu* help = bar->GetMenu(bar->FindMenu("&Help"));
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->FindItem(ToWxId(ID_HELP_STARTUP_DIALOG)), nullptr);
    EXPECT_NE(help->FindItem(ToWxId(ID_APP_ABOUT)), nullptr);
    // Starts at the second item and compares each with the one before it.
    for (size_t i = 1; i < help->GetMenuItemCount(); ++i)
        EXPECT_FALSE(help->FindItemByPosition(i - 1)->IsSeparator() && help->FindItemByPosition(i)->IsSeparator()) << i;
    // The command that reaches the frame anyway sends nothing and says nothing.
    Command(ID_HELP_TECHNICAL_SUPPORT);
    PumpEvents();
    EXPECT_FALSE(fs::exists(StubRecord()));
    // The command leaves this one notice, and no record because no mail program was started.
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"Unable to load mail system support."});
}

TEST_F(SupportAndHelpGuiTest, AboutShowsNameVersionDescriptionAndTheLinks)
{
    ASSERT_TRUE(Start());
    // Stands in for the launcher, so the links are recorded and no browser or mail program opens.
    // It is a local object, so the frame has to let go of it before the test ends.
    RecordingLauncher launcher;
    Frame()->SetLauncher(&launcher);
    // A failed ASSERT inside the check leaves only the lambda, and this flag proves that the check
    // ran at all.
    bool shown = false;
    wxTEST_DIALOG(Command(ID_APP_ABOUT), ExpectAbout([&](CAboutDlgWx* dialog) {
        shown = true;
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "Brisel");
        auto* version = dynamic_cast<wxStaticText*>(dialog->FindWindow(CAboutDlg::IDC_VERSION));
        auto* description = dynamic_cast<wxStaticText*>(dialog->FindWindow(CAboutDlg::IDC_DESCRIPTION));
        auto* web = dynamic_cast<wxHyperlinkCtrl*>(dialog->FindWindow(CAboutDlg::IDC_WEB_LINK));
        auto* mail = dynamic_cast<wxHyperlinkCtrl*>(dialog->FindWindow(CAboutDlg::IDC_MAIL_LINK));
        ASSERT_TRUE(version && description && web && mail && dialog->FindWindow(CAboutDlg::IDC_NOTICE));
#if defined(__x86_64__)
        // The label ends with the processor type, so this text is expected on x86-64 builds only.
        EXPECT_EQ(version->GetLabel().utf8_string(), "Brisel Version 1.17.11 (x64)");
#endif
        EXPECT_EQ(description->GetLabel().utf8_string(), "Current and Wave data display and analysis program.");
        EXPECT_EQ(web->GetURL().utf8_string(), maker::kDefaultHomePage);
        EXPECT_EQ(web->GetLabel().utf8_string(), "www.halvane.example");
        EXPECT_EQ(mail->GetURL().utf8_string(), std::string("mailto:") + maker::kDefaultSupportMail);
        for (wxHyperlinkCtrl* link : {web, mail}) {
            // The click is handed directly to the link's handlers. This passes by the control's
            // own fallback, which would launch the default browser if no handler took the event.
            wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
            link->GetEventHandler()->ProcessEvent(click);
        }
    }));
    EXPECT_TRUE(shown);
    // The order is that of the clicks, the web link before the mail link.
    EXPECT_EQ(launcher.urls,
              (std::vector<std::string>{maker::kDefaultHomePage, std::string("mailto:") + maker::kDefaultSupportMail}));
    EXPECT_TRUE(m_notices.texts.empty());

    // A link whose launcher fails says so, with its address.
    launcher.works = false;
    wxTEST_DIALOG(Command(ID_APP_ABOUT), ExpectAbout([&](CAboutDlgWx* dialog) {
        auto* web = dynamic_cast<wxHyperlinkCtrl*>(dialog->FindWindow(CAboutDlg::IDC_WEB_LINK));
        ASSERT_NE(web, nullptr);
        wxHyperlinkEvent click(web, web->GetId(), web->GetURL());
        web->GetEventHandler()->ProcessEvent(click);
    }));
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{std::string(maker::kDefaultHomePage) + "\rUnable to open file."});
    // The frame outlives the local launcher and must not keep a pointer to it.
    Frame()->SetLauncher(nullptr);
}

TEST_F(SupportAndHelpGuiTest, TheHelpPaneLoadsTheIndexOnEveryShow)
{
    InstallHelp();
    ASSERT_TRUE(Start());
    // A reference into the manager's own list, so the changes made by the commands below are seen
    // through it. An unknown name would give a pane whose IsOk is false.
    wxAuiPaneInfo& pane = Frame()->Manager().GetPane("Help");
    ASSERT_TRUE(pane.IsOk());
    EXPECT_FALSE(pane.IsShown());
    EXPECT_EQ(pane.dock_direction, Frame()->Manager().GetPane("Properties").dock_direction);
    CDynamicHelpView* view = Frame()->HelpView();
    ASSERT_NE(view, nullptr);

    Command(ID_VIEW_HELP_PANE);
    EXPECT_TRUE(pane.IsShown());
    // The pane is filled by the command that shows it, not at start-up by the test.
    EXPECT_TRUE(view->GetOpenedPage().EndsWith("FathomixIndex.htm")) << view->GetOpenedPage();
    EXPECT_TRUE(view->ToText().Contains("Brisel Help"));
    EXPECT_FALSE(view->ToText().Contains("<h2>")) << "shown as a page, not as its text";
    // Browsing away; the next show brings the index back.
    view->LoadFile(wxFileName(wxString::FromUTF8((ProgramFolder() / "Support.htm").string())));
    EXPECT_TRUE(view->GetOpenedPage().EndsWith("Support.htm"));
    // The pane is already open at this point; the command must load the index again all the same.
    Command(ID_VIEW_HELP_PANE);
    EXPECT_TRUE(view->GetOpenedPage().EndsWith("FathomixIndex.htm")) << view->GetOpenedPage();
    EXPECT_TRUE(m_notices.texts.empty());

    // A web link goes to the launcher; one the launcher cannot open says so, with its address.
    RecordingLauncher launcher;
    Frame()->SetLauncher(&launcher);
    const std::string link = "https://pages.invalid/help";
    // The working launcher comes first because the notices are not cleared between the rounds:
    // none after the first, exactly one after the second.
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works);
        launcher.works = works;
        launcher.urls.clear();
        // OnLinkClicked is virtual, so the call through the base class still reaches the view's
        // own handling.
        static_cast<wxHtmlWindow*>(view)->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(link)));
        EXPECT_EQ(launcher.urls, std::vector<std::string>{link});
        EXPECT_EQ(m_notices.texts, works ? std::vector<std::string>{}
                                         : std::vector<std::string>{link + "\rUnable to open file."});
    }
    Frame()->SetLauncher(nullptr);
}

TEST_F(SupportAndHelpGuiTest, F1OpensTheHelp)
{
    InstallHelp();
    ASSERT_TRUE(Start());
    wxMenuItem* item = Frame()->GetMenuBar()->FindItem(ToWxId(ID_HELP_CONTENTS));
    ASSERT_NE(item, nullptr);
    // GetAccel returns a new object that belongs to the caller.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetKeyCode(), WXK_F1);
    // F1 alone, with no Ctrl, Alt or Shift.
    EXPECT_EQ(accel->GetFlags(), wxACCEL_NORMAL);

    // Both commands have to end at the same index page. The second one runs with the help frame of
    // the first still open.
    for (int id : {ID_HELP_CONTENTS, ID_HELP_SEARCH_TAB}) {
        Command(id);
        PumpEvents();
        ASSERT_NE(Frame()->HelpController(), nullptr) << id;
        wxHtmlHelpFrame* help = Frame()->HelpController()->GetFrame();
        ASSERT_NE(help, nullptr) << id;
        EXPECT_TRUE(help->IsShown());
        EXPECT_TRUE(help->GetTitle().StartsWith("Brisel Help")) << help->GetTitle();
        ASSERT_NE(help->GetHelpWindow(), nullptr);
        wxHtmlWindow* page = help->GetHelpWindow()->GetHtmlWindow();
        EXPECT_TRUE(page->GetOpenedPage().EndsWith("FathomixIndex.htm"));
        // A visible tag would mean that the page was shown as plain text and not rendered.
        EXPECT_FALSE(page->ToText().Contains("<h2>"));
    }
    EXPECT_TRUE(m_notices.texts.empty());
}

// Help > Release Notes opens the release notes installed with the help pages: this version's,
// with what it does not do.
TEST_F(SupportAndHelpGuiTest, ReleaseNotesOpenTheNotesInstalledWithTheHelp)
{
    InstallHelp();
    ASSERT_TRUE(Start());
    RecordingLauncher launcher;
    // This command takes its launcher from the application's services, not from the frame. The
    // program's own is kept and put back right after the command, since the recording one is local
    // to the test.
    ILauncher* program = theApp.Services().Launcher().Get();
    theApp.Services().Launcher().Set(&launcher);
    Command(ID_HELP_RELEASE_NOTES);
    theApp.Services().Launcher().Set(program);
    // The text after the check is evaluated only when it fails, so the first notice is not read
    // from an empty list.
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts[0];
    ASSERT_EQ(launcher.files, std::vector<std::string>{(ProgramFolder() / "Brisel_ReadMe.txt").string()});
    const std::string notes = testsupport::ReadFileText(launcher.files[0]);
    // rfind with position 0 tries only the very start: the notes must open with the name line
    // followed by the running program's version on a line of its own.
    EXPECT_EQ(notes.rfind("Brisel release notes\n" + theApp.m_strVersion + "\n", 0), 0u) << notes.substr(0, 80);
    EXPECT_NE(notes.find("\nWhat it does not do\n"), std::string::npos);
}

TEST_F(SupportAndHelpGuiTest, WithoutTheHelpFilesHelpSaysWhereItLooked)
{
    // The help pages are not installed here, so the program folder has none to offer.
    ASSERT_TRUE(Start());
    Command(ID_HELP_CONTENTS);
    // Stops the test when there is no notice, because the next line reads the first one.
    ASSERT_EQ(m_notices.texts.size(), 1u);
    EXPECT_EQ(m_notices.texts[0], "The help file " + (ProgramFolder() / "Brisel.hhp").string() + " was not found.");
    Command(ID_VIEW_HELP_PANE);
    // The pane reports the missing page in its own text.
    EXPECT_TRUE(Frame()->HelpView()->ToText().Contains("was not found"));
}

TEST_F(SupportAndHelpGuiTest, AWebPageRecordReopensWithItsTitleAndSavesBackByteIdentical)
{
    ASSERT_TRUE(Start());
    CMyMultiDocTemplate* pages = theApp.m_pHtmlPageTemplate;
    ASSERT_NE(pages, nullptr);
    // Creates a page document straight from the template; its title is the default one until the
    // record below is read into it.
    auto* page = dynamic_cast<CHtmlPageDoc*>(pages->CreateObject());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle(), "Halvane Home");
    {
        // Builds a stored page by hand in the order that Serialize reads: title, address, then the
        // bytes of the frame placement.
        CArchive record;
        record << std::string("Stored Page") << std::string("https://pages.invalid/a?b=1");
        FramePlacement placement;
        // The bytes count up from 3 (3, 4, 5 and so on), so a lost or shifted byte shows when the
        // saved files are compared.
        std::iota(placement.begin(), placement.end(), uint8_t{3});
        record.Write(placement.data(), placement.size());
        CArchive in(record.GetBuffer());
        page->Serialize(in);
    }
    // Both files lie in the temporary HOME, the parent of the program folder, and are removed with
    // it.
    const fs::path first = ProgramFolder().parent_path() / "first.qpw";
    const fs::path second = ProgramFolder().parent_path() / "second.qpw";
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(first.string()));

    const std::string path = first.string();
    ASSERT_NE(theApp.OpenDocumentFile(&path), nullptr);
    // One page, not two: opening the workspace closed the page made above, so page must not be
    // used from here on.
    ASSERT_EQ(pages->GetDocumentList().size(), 1u);
    auto* reopened = dynamic_cast<CHtmlPageDoc*>(pages->GetDocumentList()[0]);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetTitle(), "Stored Page");
    EXPECT_EQ(reopened->m_strUrl, "https://pages.invalid/a?b=1");
    // Its tab carries the title.
    wxAuiNotebook* tabs = Frame()->GetNotebook();
    ASSERT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_EQ(tabs->GetPageText(0).utf8_string(), "Stored Page");

    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(second.string()));
    // The files are compared whole, so this also covers the placement bytes, which no other check
    // looks at.
    EXPECT_EQ(testsupport::ReadFileText(first), testsupport::ReadFileText(second));

    // The browser goes to web addresses only; a page's new window opens in the user's browser.
    CHtmlPageWxDoc* wxdoc = nullptr;
    // Keeps the last match; the single tab checked above means there is just one.
    for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
        if (auto* w = dynamic_cast<CHtmlPageWxDoc*>(d))
            wxdoc = w;
    ASSERT_NE(wxdoc, nullptr);
    auto* view = dynamic_cast<CHtmlPageView*>(wxdoc->GetFirstView());
    ASSERT_TRUE(view && view->Browser());
    struct Case {
        const char* url;
        bool allowed;
    };
    // A navigation event starts out as allowed, so the two refused addresses pass only if the view
    // vetoes them. The event is only handed to the handlers; no page is loaded by it.
    for (const Case c : {Case{"https://pages.invalid/b", true}, Case{"file:///etc/passwd", false},
                         Case{"javascript:alert(1)", false}}) {
        wxWebViewEvent navigating(wxEVT_WEBVIEW_NAVIGATING, view->Browser()->GetId(), c.url, "");
        navigating.SetEventObject(view->Browser());
        view->Browser()->GetEventHandler()->ProcessEvent(navigating);
        EXPECT_EQ(navigating.IsAllowed(), c.allowed) << c.url;
    }
    RecordingLauncher launcher;
    // For web pages the launcher is set on the document template, not on the frame.
    auto* tmpl = dynamic_cast<CHtmlPageWxTemplate*>(wxdoc->GetDocumentTemplate());
    ASSERT_NE(tmpl, nullptr);
    tmpl->SetLauncher(&launcher);
    // Both addresses ask for a new window, but only the web address may reach the launcher; the
    // file address is dropped without a notice.
    for (const char* url : {"https://pages.invalid/popup", "file:///etc/passwd"}) {
        wxWebViewEvent window(wxEVT_WEBVIEW_NEWWINDOW, view->Browser()->GetId(), url, "");
        window.SetEventObject(view->Browser());
        view->Browser()->GetEventHandler()->ProcessEvent(window);
    }
    EXPECT_EQ(launcher.urls, std::vector<std::string>{"https://pages.invalid/popup"});
    EXPECT_TRUE(m_notices.texts.empty());
    // A new window the launcher cannot open says so, with its address.
    launcher.works = false;
    wxWebViewEvent failing(wxEVT_WEBVIEW_NEWWINDOW, view->Browser()->GetId(), "https://pages.invalid/gone", "");
    failing.SetEventObject(view->Browser());
    view->Browser()->GetEventHandler()->ProcessEvent(failing);
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"https://pages.invalid/gone\rUnable to open file."});
    m_notices.texts.clear();
    // The template outlives the local launcher, so it is released before the test returns.
    tmpl->SetLauncher(nullptr);
    // Clears the modified mark so that the shell closes without asking to save.
    if (CWorkspaceWxDoc* w = WorkspaceWxDoc())
        w->Modify(false);
}
