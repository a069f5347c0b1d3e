// The workspace commands in the running shell: Save of an untitled workspace asks a name,
// the recent list and the command line reopen it, and New on a modified workspace asks
// whether to save. The toolkit's dialogs are answered through its testing hook.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "shell/Commands.h"
#include "shell/WorkspaceCheck.h"
#include "shell/wx/WxWorkspace.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A dialog no test expected fails the test and is cancelled instead of waiting for a user.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class WorkspaceGuiTest : public ShellGuiTest {
protected:
    WorkspaceGuiTest() { m_unexpected.Register(); }
    UnexpectedDialogHook m_unexpected;

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, ToWxId(id));
        Frame()->GetEventHandler()->ProcessEvent(event);
    }
    std::string Title() { return Frame()->GetTitle().utf8_string(); }
    // The answer of the next Save As dialogs; empty: cancelled.
    void AnswerSaveAs(const std::string& path)
    {
        Host().AnswerSavePath([this, path](const std::string& defaultName) {
            m_asked.push_back(defaultName);
            return path;
        });
    }
    // The running program's workspace host, which asks the workspaces' file names.
    WxWorkspaceHost& Host() { return *dynamic_cast<WxWorkspaceHost*>(theApp.Services().Host().Get()); }
    wxDocument* WorkspaceWxDoc()
    {
        auto docs = m_shell->DocManager().GetDocumentsVector();
        return docs.size() == 1 ? docs[0] : nullptr;
    }
    std::string WorkspacePath(const char* name)
    {
        std::filesystem::path dir = testsupport::UniqueTempPath("-ws");
        std::filesystem::create_directories(dir);
        m_dirs.push_back(dir);
        return (dir / name).string();
    }
    ~WorkspaceGuiTest() override
    {
        // An opened workspace is modified; closing it must not wait on the save prompt.
        if (m_shell && WorkspaceWxDoc())
            WorkspaceWxDoc()->Modify(false);
        Stop();
        for (const auto& d : m_dirs) {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }

    std::vector<std::filesystem::path> m_dirs;
    std::vector<std::string> m_asked;
};

TEST_F(WorkspaceGuiTest, SaveAsksANameAndTheRecentListAndTheCommandLineReopenIt)
{
    ASSERT_TRUE(Start());
    Command(ID_FILE_NEW);
    EXPECT_EQ(Title(), "Brisel - [Untitled2] - v1.17.11");

    const std::string path = WorkspacePath("ws.qpw");
    theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate = 321;
    AnswerSaveAs(path.substr(0, path.size() - 4)); // the default extension is added
    Command(ID_FILE_SAVE_WORKSPACE);
    EXPECT_EQ(m_asked.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(path)) << (m_notices.texts.empty() ? "" : m_notices.texts[0]);
    EXPECT_EQ(std::filesystem::file_size(path), 425u);
    EXPECT_EQ(Title(), "Brisel - [ws.qpw] - v1.17.11");
    ASSERT_NE(WorkspaceWxDoc(), nullptr);
    EXPECT_FALSE(WorkspaceWxDoc()->IsModified());
    EXPECT_EQ(theApp.GetRecentWorkspacePath(), path);

    // Save again writes without asking.
    WorkspaceWxDoc()->Modify(true);
    Command(ID_FILE_SAVE_WORKSPACE);
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_FALSE(WorkspaceWxDoc()->IsModified());
    EXPECT_EQ(Title(), "Brisel - [ws.qpw] - v1.17.11");

    // New, then the recent list's first entry reopens it.
    Command(ID_FILE_NEW);
    EXPECT_EQ(Title(), "Brisel - [Untitled3] - v1.17.11");
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate, 500);
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(Title(), "Brisel - [ws.qpw] - v1.17.11");
    ASSERT_NE(theApp.m_pWorkspaceDoc, nullptr);
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate, 321);
    EXPECT_TRUE(WorkspaceWxDoc()->IsModified()); // an opened workspace asks to be saved
    EXPECT_TRUE(m_notices.texts.empty());

    // Open Workspace through its file dialog: cancelled, nothing changes; chosen, it opens.
    WorkspaceWxDoc()->Modify(false);
    Command(ID_FILE_NEW);
    Host().AnswerOpenPath([](const std::string&) { return std::string(); });
    Command(ID_FILE_OPEN);
    EXPECT_EQ(Title(), "Brisel - [Untitled4] - v1.17.11");
    Host().AnswerOpenPath([path](const std::string&) { return path; });
    Command(ID_FILE_OPEN);
    EXPECT_EQ(Title(), "Brisel - [ws.qpw] - v1.17.11");
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate, 321);

    // The command line.
    WorkspaceWxDoc()->Modify(false);
    Stop();
    ASSERT_TRUE(Start(path));
    EXPECT_EQ(Title(), "Brisel - [ws.qpw] - v1.17.11");
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate, 321);
    EXPECT_TRUE(m_notices.texts.empty());
}

// Save writes the workspace file also when nothing marked it modified (a window's quantity or
// time mark changes without a mark); Save As of a new workspace starts beside its data file.
TEST_F(WorkspaceGuiTest, SaveWritesAnUnmarkedWorkspaceAndSaveAsStartsBesideTheDataFile)
{
    ASSERT_TRUE(Start());
    const std::string path = WorkspacePath("site.qpw");
    const std::string folder = std::filesystem::path(path).parent_path().string();
    theApp.m_pWorkspaceDoc->m_strDataFilePath = folder + "/RUN.zmp";
    auto* doc = static_cast<CWorkspaceWxDoc*>(WorkspaceWxDoc());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->SaveAsFolder(), folder);
    AnswerSaveAs(path);
    Command(ID_FILE_SAVE_WORKSPACE);
    ASSERT_EQ(m_asked.size(), 1u);
    for (int rate : {123, 456}) {
        theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate = rate;
        ASSERT_FALSE(WorkspaceWxDoc()->IsModified());
        Command(ID_FILE_SAVE_WORKSPACE);
        CPelmiraGUIDoc check;
        ASSERT_TRUE(check.LoadWorkspaceFile(path));
        EXPECT_EQ(check.m_viewSettings.m_PlaybackRate, rate);
    }
    EXPECT_EQ(m_asked.size(), 1u); // the file has a name: not asked again
    EXPECT_EQ(doc->SaveAsFolder(), folder);
    EXPECT_TRUE(m_notices.texts.empty());
}

TEST_F(WorkspaceGuiTest, NewOnAModifiedWorkspaceAsks)
{
    ASSERT_TRUE(Start());
    const std::string path = WorkspacePath("kept.qpw");
    AnswerSaveAs(path);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    ASSERT_TRUE(std::filesystem::exists(path));
    CPelmiraGUIDoc* doc = theApp.m_pWorkspaceDoc;

    // Cancel: the workspace stays, still modified.
    WorkspaceWxDoc()->Modify(true);
    wxTEST_DIALOG(Command(ID_FILE_NEW), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(theApp.m_pWorkspaceDoc, doc);
    ASSERT_NE(WorkspaceWxDoc(), nullptr);
    EXPECT_TRUE(WorkspaceWxDoc()->IsModified());
    EXPECT_EQ(Title(), "Brisel - [kept.qpw] - v1.17.11");

    // Yes: saved, then the new workspace.
    doc->m_viewSettings.m_PlaybackRate = 77;
    wxTEST_DIALOG(Command(ID_FILE_NEW), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(Title(), "Brisel - [Untitled2] - v1.17.11");
    {
        CPelmiraGUIDoc check;
        ASSERT_TRUE(check.LoadWorkspaceFile(path));
        EXPECT_EQ(check.m_viewSettings.m_PlaybackRate, 77);
    }

    // No: discarded, the file untouched.
    const auto before = std::filesystem::last_write_time(path);
    const auto size = std::filesystem::file_size(path);
    theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate = 88;
    WorkspaceWxDoc()->Modify(true);
    wxTEST_DIALOG(Command(ID_FILE_NEW), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(Title(), "Brisel - [Untitled3] - v1.17.11");
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_TRUE(m_notices.texts.empty());
}

TEST_F(WorkspaceGuiTest, ClosingTheProgramOffersAModifiedWorkspaceOnce)
{
    ASSERT_TRUE(Start());
    const std::string path = WorkspacePath("closing.qpw");
    AnswerSaveAs(path);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    ASSERT_TRUE(std::filesystem::exists(path));

    // Nothing modified: nothing is asked.
    EXPECT_TRUE(theApp.SaveAllModified());

    // Cancel keeps the program and the workspace as they were.
    WorkspaceWxDoc()->Modify(true);
    bool closed = true;
    wxTEST_DIALOG(closed = Frame()->Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_FALSE(closed);
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(WorkspaceWxDoc(), nullptr);
    EXPECT_TRUE(WorkspaceWxDoc()->IsModified());

    // Yes saves and the program closes without asking a second time.
    theApp.m_pWorkspaceDoc->m_viewSettings.m_PlaybackRate = 55;
    wxTEST_DIALOG(closed = Frame()->Close(), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(closed);
    PumpEvents();
    CPelmiraGUIDoc check;
    ASSERT_TRUE(check.LoadWorkspaceFile(path));
    EXPECT_EQ(check.m_viewSettings.m_PlaybackRate, 55);
    EXPECT_TRUE(m_notices.texts.empty());
}

// Cancel on the save prompt of Open Workspace keeps the modified workspace as it is: the other
// one does not open and nothing is discarded.
TEST_F(WorkspaceGuiTest, CancelOnOpensSavePromptChangesNothing)
{
    ASSERT_TRUE(Start());
    const std::string other = WorkspacePath("other.qpw");
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(other));
    const std::string kept = WorkspacePath("kept.qpw");
    AnswerSaveAs(kept);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    CPelmiraGUIDoc* doc = theApp.m_pWorkspaceDoc;
    doc->m_viewSettings.m_PlaybackRate = 55;
    WorkspaceWxDoc()->Modify(true);
    Host().AnswerOpenPath([other](const std::string&) { return other; });
    wxTEST_DIALOG(Command(ID_FILE_OPEN), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(theApp.m_pWorkspaceDoc, doc);
    EXPECT_EQ(doc->m_viewSettings.m_PlaybackRate, 55);
    ASSERT_NE(WorkspaceWxDoc(), nullptr);
    EXPECT_TRUE(WorkspaceWxDoc()->IsModified());
    EXPECT_EQ(Title(), "Brisel - [kept.qpw] - v1.17.11");
    EXPECT_TRUE(m_notices.texts.empty());
}

TEST_F(WorkspaceGuiTest, RefusedWorkspacesOpenNothing)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> v109(425, 0);
    v109[0] = 109;
    const Case cases[] = {
        {"version 109", v109, "Invalid or incompatible workspace file!"},
        {"prefix", {110, 0, 0, 0, 0}, "Invalid or incompatible workspace file!"},
    };
    for (const Case& c : cases) {
        m_notices.texts.clear();
        const std::string path = WorkspacePath("bad.qpw");
        testsupport::TempFile unused(std::span<const uint8_t>(c.bytes)); // keeps the builder in use
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        const std::string before = Title();
        EXPECT_EQ(theApp.OpenDocumentFile(&path), nullptr) << c.label;
        ASSERT_EQ(m_notices.texts.size(), 1u) << c.label;
        EXPECT_NE(m_notices.texts[0].find(c.message), std::string::npos) << c.label;
        EXPECT_FALSE(theApp.m_bLoadingWorkspace) << c.label;
        EXPECT_NE(theApp.GetRecentWorkspacePath(), path) << c.label;
        EXPECT_EQ(Title(), before) << c.label;
    }
}

// The one notice of a reopened workspace whose data file cannot be used says what is wrong
// with that file.
TEST_F(WorkspaceGuiTest, AnUnusableDataFileGivesOneNoticeSayingWhatIsWrong)
{
    const std::filesystem::path folder = std::filesystem::path(WorkspacePath("data"));
    std::filesystem::create_directories(folder);
    std::FILE* empty = std::fopen((folder / "empty.skq").string().c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    std::FILE* text = std::fopen((folder / "notes.txt").string().c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("not a data file", text);
    std::fclose(text);
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"gone.skq", "cannot be found"},
        {"empty.skq", "exists but is empty"},
        {"notes.txt", "is not a data file"},
    };
    for (const Case& c : cases) {
        m_notices.texts.clear();
        ASSERT_TRUE(Start()) << c.name;
        const std::string data = (folder / c.name).string();
        theApp.m_pWorkspaceDoc->m_strDataFilePath = data;
        const std::string path = WorkspacePath("ws.qpw");
        ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(path));
        WorkspaceWxDoc()->Modify(false);
        Stop();
        EXPECT_FALSE(Start(path)) << c.name;
        ASSERT_EQ(m_notices.texts.size(), 1u) << c.name;
        EXPECT_NE(m_notices.texts[0].find(c.says), std::string::npos) << c.name << ": " << m_notices.texts[0];
        EXPECT_NE(m_notices.texts[0].find(data), std::string::npos) << c.name;
        Stop();
    }
}

TEST_F(WorkspaceGuiTest, MissingDataFilesGiveOneNoticeNamingThePath)
{
    ASSERT_TRUE(Start());
    theApp.m_pWorkspaceDoc->m_strDataFilePath = "/nowhere/run.skq";
    const std::string path = WorkspacePath("lost.qpw");
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(path));
    WorkspaceWxDoc()->Modify(false);
    Stop();
    EXPECT_FALSE(Start(path));
    ASSERT_EQ(m_notices.texts.size(), 1u);
    EXPECT_NE(m_notices.texts[0].find("/nowhere/run.skq"), std::string::npos);
}

} // namespace

namespace {

// The recent list names every workspace by its full path, also those that share a folder.
TEST_F(WorkspaceGuiTest, TheRecentListShowsFullPathsAndSaveAsOpensInTheLastFolder)
{
    ASSERT_TRUE(Start());
    const std::string first = WorkspacePath("first.qpw");
    const std::string folder = std::filesystem::path(first).parent_path().string();
    const std::string beside = folder + "/beside.qpw";
    const std::string other = WorkspacePath("other.qpw");
    ASSERT_EQ(static_cast<CWorkspaceWxDoc*>(WorkspaceWxDoc())->SaveAsFolder(), ""); // nothing used yet
    struct Case {
        std::string saved;
        std::vector<std::string> listed; // newest first
    };
    const Case cases[] = {
        {first, {first}},
        {beside, {beside, first}},
        {other, {other, beside, first}},
    };
    for (const Case& c : cases) {
        // A new workspace's Save As opens where the last one was used.
        ASSERT_NE(theApp.OpenDocumentFile(nullptr), nullptr);
        auto* doc = static_cast<CWorkspaceWxDoc*>(WorkspaceWxDoc());
        if (c.saved != first) {
            EXPECT_EQ(doc->SaveAsFolder(), std::filesystem::path(c.listed[1]).parent_path().string()) << c.saved;
        }
        AnswerSaveAs(c.saved);
        Command(ID_FILE_SAVE_WORKSPACE_AS);
        // A saved one's opens in its own folder.
        EXPECT_EQ(doc->SaveAsFolder(), std::filesystem::path(c.saved).parent_path().string()) << c.saved;
        wxMenu* menu = Frame()->RecentFilesMenu();
        ASSERT_EQ(menu->GetMenuItemCount(), c.listed.size()) << c.saved;
        for (size_t i = 0; i < c.listed.size(); ++i) {
            const std::string label = menu->FindItemByPosition(i)->GetItemLabelText().utf8_string();
            EXPECT_NE(label.find(c.listed[i]), std::string::npos) << c.saved << ": " << label;
        }
    }
}

} // namespace

namespace {

// The workspace document among the documents, also with data windows open.
CWorkspaceWxDoc* WorkspaceOf(wxDocManager& manager)
{
    for (wxDocument* d : manager.GetDocumentsVector())
        if (auto* w = dynamic_cast<CWorkspaceWxDoc*>(d))
            return w;
    return nullptr;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t count)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

// A workspace with a profile and a wave window (the profile in two) is open and modified;
// a workspace file that cannot open is refused before anything closes or a save prompt shows
// (the hook fails on any dialog): the windows, the title and the modified mark stay. The same
// file whole opens again with its windows.
TEST_F(WorkspaceGuiTest, AWorkspaceThatCannotOpenLeavesTheOpenOneAsItWas)
{
    ASSERT_TRUE(Start());
    datafiles::DataFolder data;
    const auto loadWaves = [&](const std::string& name) {
        theApp.m_fileFirstTime = doctest::CAt(0);
        theApp.m_fileLastTime = doctest::CAt(3 * 3600);
        const bool loaded = theApp.LoadDataFile(data.Write(name, datafiles::WaveAndProfileFile(3)));
        PumpEvents();
        return loaded;
    };
    // A workspace whose data file goes, and one that is gone itself (still in the recent list).
    ASSERT_TRUE(loadWaves("LOST.skq"));
    const std::string lost = WorkspacePath("lost.qpw");
    AnswerSaveAs(lost);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    const std::string gone = WorkspacePath("gone.qpw");
    AnswerSaveAs(gone);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    ASSERT_TRUE(std::filesystem::exists(lost) && std::filesystem::exists(gone));
    std::filesystem::remove(data.dir / "LOST.skq");
    std::filesystem::remove(gone);
    Command(ID_FILE_NEW);

    ASSERT_TRUE(loadWaves("WAVES.skq"));
    ASSERT_EQ(DataDocs().size(), 2u);
    CDataWxDoc* profile = DataDocs()[0];
    ASSERT_TRUE(FrameOf(profile)->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    ASSERT_EQ(profile->GetFrameCount(), 2);
    const std::string kept = WorkspacePath("b.qpw");
    AnswerSaveAs(kept);
    Command(ID_FILE_SAVE_WORKSPACE_AS);
    ASSERT_EQ(Title(), "Brisel - [b.qpw] - v1.17.11");
    ASSERT_TRUE(m_notices.texts.empty()) << m_notices.texts[0];
    const std::vector<uint8_t> bytes = FileBytes(kept);
    ASSERT_GT(bytes.size(), 1000u);

    const std::string cut = WorkspacePath("cut.qpw");
    const std::string text = WorkspacePath("notes.qpw");
    std::ofstream(text) << "not a workspace";
    const std::string invalid = "\nInvalid or incompatible workspace file!";
    struct Case {
        std::string label;
        std::string path;
        size_t keep; // bytes of b.qpw the file holds; 0: the file as it is
        std::string notice;
    };
    std::vector<Case> cases = {
        {"missing", gone, 0, gone + "\rFile not found."},
        {"not a workspace", text, 0, "Invalid or incompatible workspace file!"}, // its "version" is wrong
        {"data file gone", lost, 0, "The data file of this workspace cannot be found:\n" + (data.dir / "LOST.skq").string()},
    };
    // Cut in the head, in the data documents' records and their views' graphs, at the end.
    for (const size_t keep : {size_t{4}, size_t{300}, bytes.size() / 3, bytes.size() / 2, bytes.size() * 4 / 5,
                              bytes.size() - 1})
        cases.push_back({"cut at " + std::to_string(keep), cut, keep, cut + invalid});

    const std::vector<CDataWxDoc*> docs = DataDocs();
    CPelmiraGUIDoc* doc = theApp.m_pWorkspaceDoc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.keep)
            WriteBytes(c.path, bytes, c.keep);
        WorkspaceOf(m_shell->DocManager())->Modify(true);
        m_notices.texts.clear();
        // The recent list's entry of the workspace that is gone, the open dialog for the others.
        if (c.path == gone) {
            ASSERT_EQ(theApp.Services().Host()->GetRecentFile(1), gone);
            Command(ID_FILE_MRU_FILE1 + 1);
        } else {
            Host().AnswerOpenPath([&c](const std::string&) { return c.path; });
            Command(ID_FILE_OPEN);
        }
        PumpEvents();
        EXPECT_EQ(m_notices.texts, std::vector<std::string>{c.notice});
        EXPECT_EQ(DataDocs(), docs);
        EXPECT_EQ(profile->GetFrameCount(), 2);
        EXPECT_EQ(theApp.m_pWorkspaceDoc, doc);
        EXPECT_EQ(Title(), "Brisel - [b.qpw] - v1.17.11");
        ASSERT_NE(WorkspaceOf(m_shell->DocManager()), nullptr);
        EXPECT_TRUE(WorkspaceOf(m_shell->DocManager())->IsModified());
    }

    // The file whole opens, with its windows.
    m_notices.texts.clear();
    ForgetModifications(m_shell->DocManager());
    ASSERT_NE(theApp.OpenDocumentFile(&kept), nullptr);
    PumpEvents();
    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts[0];
    ASSERT_EQ(DataDocs().size(), 2u);
    EXPECT_EQ(DataDocs()[0]->GetFrameCount(), 2);
    EXPECT_EQ(Title(), "Brisel - [b.qpw] - v1.17.11");
    ForgetModifications(m_shell->DocManager());
}

// The check of a workspace refuses what the read refuses, and only that: a workspace with data
// windows cut anywhere (at every byte of its first and last 64, and at a hundred places
// between) is refused, the whole file accepted.
TEST_F(WorkspaceGuiTest, TheCheckOfAWorkspaceRefusesItsCuts)
{
    ASSERT_TRUE(Start());
    datafiles::DataFolder data;
    theApp.m_fileFirstTime = doctest::CAt(0);
    theApp.m_fileLastTime = doctest::CAt(3 * 3600);
    ASSERT_TRUE(theApp.LoadDataFile(data.Write("WAVES.skq", datafiles::WaveAndProfileFile(3))));
    PumpEvents();
    const std::string whole = WorkspacePath("whole.qpw");
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(whole));
    const std::vector<uint8_t> bytes = FileBytes(whole);
    EXPECT_FALSE(CheckWorkspaceFile(whole).refused) << CheckWorkspaceFile(whole).text;
    const std::string cut = WorkspacePath("cut.qpw");
    std::vector<size_t> cuts;
    for (size_t keep = 0; keep < bytes.size(); keep += keep < 64 || keep + 64 >= bytes.size() ? 1 : bytes.size() / 100 + 1)
        cuts.push_back(keep);
    for (const size_t keep : cuts) {
        WriteBytes(cut, bytes, keep);
        const WorkspaceFileCheck check = CheckWorkspaceFile(cut);
        ASSERT_TRUE(check.refused) << keep;
        EXPECT_EQ(check.text, cut + "\nInvalid or incompatible workspace file!") << keep;
    }
    ForgetModifications(m_shell->DocManager());
}

} // namespace
