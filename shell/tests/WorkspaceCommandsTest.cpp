// The workspace commands of the application: Cancel at the save prompt, Open through the
// file dialog, Save and Save As with the window title, and the workspace document's
// connection to the templates' lists and the loading flag.
#include "shell/MainFrame.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/tests/ShellFakes.h"
#include "testsupport/ChartRefusalCheck.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

namespace {

struct CommandFixture : ::testing::Test, AppOnFakeFrame {};

TEST_F(CommandFixture, CancelAtTheSavePromptKeepsTheWorkspace)
{
    CPelmiraGUIDoc* first = app.OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    host.cancelSave = true;
    EXPECT_EQ(app.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(app.m_pWorkspaceDoc, first);
    EXPECT_EQ(host.docs.size(), 1u);
    EXPECT_EQ(window.text, "Brisel - [Untitled1] - v1.17.11");
    const std::string path = "/x/ws.qpw";
    EXPECT_EQ(app.OpenDocumentFile(&path), nullptr);
    EXPECT_TRUE(host.openedPaths.empty());
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetUntitledCount(), 1);
}

TEST_F(CommandFixture, SaveAndSaveAsUpdateTheTitle)
{
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    host.saveName = "ws.qpw";
    EXPECT_TRUE(app.OnFileSaveWorkspace(false));
    EXPECT_EQ(window.text, "Brisel - [ws.qpw] - v1.17.11");
    host.saveName = "other.qpw";
    EXPECT_TRUE(app.OnFileSaveWorkspace(true));
    EXPECT_EQ(window.text, "Brisel - [other.qpw] - v1.17.11");
    EXPECT_EQ(host.saves, (std::vector<bool>{false, true}));
    host.saveName.clear(); // cancelled
    EXPECT_FALSE(app.OnFileSaveWorkspace(true));
    EXPECT_EQ(window.text, "Brisel - [other.qpw] - v1.17.11");
}

TEST_F(CommandFixture, OpenAsksAFileAndOpensIt)
{
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(app.OnFileOpen(), nullptr); // cancelled: nothing happens
    EXPECT_EQ(host.closeAlls, 1);
    host.openAnswer = "/x/ws.qpw";
    host.canOpen = true;
    EXPECT_NE(app.OnFileOpen(), nullptr);
    EXPECT_EQ(host.openedPaths, std::vector<std::string>{"/x/ws.qpw"});
    EXPECT_TRUE(host.modified);
}

// A file its check refuses (missing, no workspace, damaged, its data file gone) is refused
// before the save prompt: the open workspace keeps its document, title and modified mark.
TEST_F(CommandFixture, AWorkspaceFileItsCheckRefusesChangesNothing)
{
    host.canOpen = true;
    const std::string kept = "/w/kept.qpw";
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(&kept);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(host.modified);
    const int closes = host.closeAlls;
    host.checkAnswer = {true, "/w/bad.qpw\nInvalid or incompatible workspace file!", NOTICE_ERROR};
    for (const bool byDialog : {false, true}) {
        notices.texts.clear();
        host.openAnswer = "/w/bad.qpw";
        const std::string bad = host.openAnswer;
        EXPECT_EQ(byDialog ? app.OnFileOpen() : app.OpenDocumentFile(&bad), nullptr);
        EXPECT_EQ(host.checkedPaths.back(), "/w/bad.qpw");
        EXPECT_EQ(notices.texts, std::vector<std::string>{"/w/bad.qpw\nInvalid or incompatible workspace file!"});
        EXPECT_EQ(host.closeAlls, closes) << "nothing closed, no save prompt";
        EXPECT_EQ(host.openedPaths, std::vector<std::string>{kept});
        EXPECT_EQ(app.m_pWorkspaceDoc, doc);
        EXPECT_EQ(host.docs.size(), 1u);
        EXPECT_TRUE(host.modified);
        EXPECT_EQ(window.text, "Brisel - [kept.qpw] - v1.17.11");
    }
}

TEST_F(CommandFixture, CommandsAreEnabledInEveryStateAndKeepTheirItems)
{
    // What the menus and the toolbar ask (the frame's rules, which hand these to the
    // application), with and without a data window: enabled, never checked, text kept.
    const auto expectEnabled = [&](const std::string& state) {
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_WORKSPACE, ID_FILE_SAVE_WORKSPACE_AS}) {
            for (bool dataWindow : {false, true}) {
                window.activeChild = dataWindow;
                const CommandUpdate u = frame.Commands().Update(id);
                EXPECT_TRUE(u.enabled) << state << ", " << id << ", data window " << dataWindow;
                EXPECT_FALSE(u.checked) << state << ", " << id;
                EXPECT_FALSE(u.text.has_value()) << state << ", " << id;
            }
            window.activeChild = false;
            const CommandUpdate u = frame.Commands().Update(id);
            EXPECT_TRUE(u.enabled) << state << ", " << id << " through the frame";
            EXPECT_FALSE(u.checked) << state << ", " << id << " through the frame";
        }
    };
    expectEnabled("before any workspace");
    // Unlike the processed export, which waits for a processed file.
    EXPECT_FALSE(frame.Commands().Update(ID_FILE_EXPORT_PROCESSED).enabled);
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    expectEnabled("with an untitled workspace");
    doc->m_bProcessedFile = true;
    doc->m_bAveragedFile = true;
    EXPECT_TRUE(frame.Commands().Update(ID_FILE_EXPORT_PROCESSED).enabled);
    expectEnabled("with a processed, averaged file");
    doc->m_strDataFilePath = "/x/run.skq";
    expectEnabled("with a data file");
}

// A document kind of the workspace file, as a data document issue registers it.
class ListedDocument final : public CObject {
public:
    const char* GetRuntimeClassName() const override { return "CContTSDoc"; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int32_t value = 0;
};

TEST_F(CommandFixture, WorkspaceReadsAndWritesTheTemplatesLists)
{
    std::vector<std::unique_ptr<ListedDocument>> made;
    bool loadingSeen = false;
    app.m_pContTSTemplate->SetDocumentFactory(
        [&] {
            loadingSeen = app.m_bLoadingWorkspace;
            made.push_back(std::make_unique<ListedDocument>());
            app.m_pContTSTemplate->AddDocument(made.back().get());
            return made.back().get();
        },
        [&](CObject* d) { std::erase_if(made, [d](const auto& p) { return p.get() == d; }); });
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    ListedDocument existing;
    existing.value = 42;
    app.m_pContTSTemplate->AddDocument(&existing);
    CArchive out;
    doc->Serialize(out);
    ASSERT_EQ(out.GetBuffer().size(), 425u + 11u + 4u); // name "CContTSDoc" and the int32
    app.m_pContTSTemplate->RemoveDocument(&existing);

    CArchive in{std::span<const uint8_t>(out.GetBuffer())};
    doc->Serialize(in);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->value, 42);
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(app.m_bLoadingWorkspace);
    EXPECT_EQ(app.m_pContTSTemplate->GetDocumentList().size(), 1u);

    // "CBurstTSDoc" has no factory yet: the read is refused.
    std::vector<uint8_t> bytes = out.GetBuffer();
    const std::string burst = "CBurstTSDoc";
    // The raw profile list's count at 409, the name's length at 413, the name from 414.
    ASSERT_EQ(bytes[413], 10);
    bytes.erase(bytes.begin() + 414, bytes.begin() + 424);
    bytes[413] = 11;
    bytes.insert(bytes.begin() + 414, burst.begin(), burst.end());
    CArchive bad{std::span<const uint8_t>(bytes)};
    EXPECT_THROW(doc->Serialize(bad), CArchiveException);
    EXPECT_FALSE(app.m_bLoadingWorkspace);
}

} // namespace
