/*
 * Checks the application object, its document templates and the packed form of the window
 * placement. The application is set up in steps: construction, InitAppInfo for name and version,
 * then CreateTemplates, before a workspace is opened. OpenDocumentFile closes what is open through
 * the host, has the host create or read a document, and names it after its path or by the
 * workspace template's untitled counter. The fake host decides whether those steps succeed, and
 * the recorded notices hold the messages for the user.
 */
#include "shell/tests/ShellFakes.h"

#include "shell/SettingsStore.h"
#include "shell/WindowPlacement.h"
#include "testsupport/core/TestTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

// The number is split by its decimal digits: the last two are the build, the two before them the
// minor version and the rest the major. 10203 gives 1, 02 and 03; without the padding it would
// read 1.2.3.
TEST(PelmiraGUIAppTest, VersionTextHasTwoDigitMinorAndBuild)
{
    EXPECT_EQ(CPelmiraGUIApp::FormatVersion(11711), "Version 1.17.11");
    EXPECT_EQ(CPelmiraGUIApp::FormatVersion(10203), "Version 1.02.03");
    EXPECT_EQ(CPelmiraGUIApp::FormatVersion(0), "Version 0.00.00");
    EXPECT_EQ(CPelmiraGUIApp::FormatVersion(65535), "Version 6.55.35");
}

TEST(PelmiraGUIAppTest, ConstructionHoldsTheWarningLevelsAndNoObjects)
{
    CPelmiraGUIApp app;
    EXPECT_EQ(app.m_nChecksumErrorLevel, 50);
    EXPECT_EQ(app.m_nSyncErrorLevel, 10);
    EXPECT_EQ(app.m_nTimeGapErrorLevel, 500);
    EXPECT_EQ(app.m_nSnrErrorLevel, 10);
    EXPECT_EQ(app.m_nVersion, 0);
    EXPECT_TRUE(app.m_strVersion.empty());
    EXPECT_EQ(app.Services().MainFrame().Get(), nullptr);
    EXPECT_EQ(app.m_pWorkspaceDoc, nullptr);
    EXPECT_EQ(app.m_pWorkspaceTemplate, nullptr);
    EXPECT_FALSE(app.m_bLoadingData);
    EXPECT_FALSE(app.m_bLoadingWorkspace);
}

TEST(PelmiraGUIAppTest, AppInfoSetsNameVersionAndTheHelpFileBesideTheProgram)
{
    CPelmiraGUIApp app;
    // Only the directory comes from the program path. The file is named after the application,
    // hence the capital in Brisel.hhp although the program is brisel. A path without a directory
    // gives the bare file name.
    app.InitAppInfo("/opt/halvane/bin/brisel");
    EXPECT_EQ(app.m_strAppName, "Brisel");
    EXPECT_EQ(app.m_nVersion, 11711);
    EXPECT_EQ(app.m_strVersion, "Version 1.17.11");
    EXPECT_EQ(app.m_strHelpFilePath, "/opt/halvane/bin/Brisel.hhp");
    app.InitAppInfo("brisel");
    EXPECT_EQ(app.m_strHelpFilePath, "Brisel.hhp");
}

TEST(PelmiraGUIAppTest, NotEnoughMemoryOnlyForENOMEM)
{
    CPelmiraGUIApp app;
    app.InitAppInfo("brisel");
    RecordingNotices notices;
    app.Services().NoticeSink().Set(&notices);
    // The argument is an errno value. Other errors, and 0 for none, give no message, so a caller
    // need not check the value first.
    app.ReportNotEnoughMemory(EACCES);
    app.ReportNotEnoughMemory(0);
    EXPECT_TRUE(notices.texts.empty());
    app.ReportNotEnoughMemory(ENOMEM);
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(notices.texts[0], "Not enough memory.\nConsider installing the 64-bit version of Brisel.");
}

TEST(PelmiraGUIAppTest, TemplatesComeInTheManagersOrderWithTheWorkspaceDocString)
{
    CPelmiraGUIApp app;
    app.CreateTemplates();
    ASSERT_NE(app.m_pWorkspaceTemplate, nullptr);
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetDocString(CMyMultiDocTemplate::docName), "Untitled");
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetDocString(CMyMultiDocTemplate::filterName), "Workspaces (*.qpw)");
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetDocString(CMyMultiDocTemplate::regFileTypeName), "Workspace Document");
    EXPECT_EQ(app.m_pContTSTemplate->GetDocClassName(), "CContTSDoc");
    EXPECT_EQ(app.m_pBurstTSProcTemplate->GetDocClassName(), "CBurstTSProcDoc");
    EXPECT_EQ(app.m_pHtmlPageTemplate->GetDocClassName(), "CHtmlPageDoc");
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetDefaultTitle(), "Untitled1");
    // Reading the default title does not use up its number. The title shows the counter plus one,
    // so 0 gives Untitled1 and one increment gives Untitled2.
    app.m_pWorkspaceTemplate->IncrementUntitledCount();
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetDefaultTitle(), "Untitled2");
}

TEST(MyMultiDocTemplateTest, ShowChildFramesReachesEveryFrameOnce)
{
    CMyMultiDocTemplate tmpl("CContTSDoc");
    FakeChildFrame a, b;
    tmpl.AddChildFrame(&a);
    // Adding the same frame again has no effect; otherwise one call would show it twice.
    tmpl.AddChildFrame(&a);
    tmpl.AddChildFrame(&b);
    tmpl.ShowChildFrames(SW_SHOWMAXIMIZED);
    tmpl.RemoveChildFrame(&b);
    tmpl.ShowChildFrames(SW_MINIMIZE);
    EXPECT_EQ(a.shows, (std::vector<int>{SW_SHOWMAXIMIZED, SW_MINIMIZE}));
    EXPECT_EQ(b.shows, (std::vector<int>{SW_SHOWMAXIMIZED}));
    // The text given here has a single part, so asking for a later part gives an empty string.
    EXPECT_EQ(CMyMultiDocTemplate("x", "only").GetDocString(CMyMultiDocTemplate::filterExt), "");
}

// No main frame is registered here, so the tests that add none also show that workspaces open
// without one.
struct AppFixture : ::testing::Test {
    AppFixture()
    {
        app.InitAppInfo("brisel");
        app.CreateTemplates();
        app.Services().Host().Set(&host);
        app.Services().NoticeSink().Set(&notices);
    }
    CPelmiraGUIApp app;
    FakeWorkspaceHost host;
    RecordingNotices notices;
};

TEST_F(AppFixture, SaveAllModifiedIsTheHostsAnswerAndTrueWithoutAHost)
{
    EXPECT_TRUE(app.SaveAllModified());
    host.cancelSave = true;
    EXPECT_FALSE(app.SaveAllModified());
    EXPECT_EQ(host.saveAlls, 2);
    EXPECT_EQ(host.closeAlls, 0); // offering to save closes nothing
    // Without a host there is nobody to ask, and the answer is true so that the caller can go on.
    app.Services().Host().Set(nullptr);
    EXPECT_TRUE(app.SaveAllModified());
}

using OpenDocumentFileTest = AppFixture;

TEST_F(OpenDocumentFileTest, NewWorkspacesAreNumberedAndGetTheApplicationsRunValues)
{
    app.m_segmentStart = CSystemTime(testsupport::MakeTime(2024, 3, 1, 12));
    CPelmiraGUIDoc* first = app.OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.m_pWorkspaceDoc, first);
    EXPECT_EQ(app.GetWorkspaceTitle(), "Untitled1");
    EXPECT_EQ(first->m_strAppName, "Brisel");
    EXPECT_TRUE(first->m_segmentStart == app.m_segmentStart);
    CPelmiraGUIDoc* second = app.OpenDocumentFile(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app.GetWorkspaceTitle(), "Untitled2");
    // There is one close per open, even for the first, when no workspace was open yet.
    EXPECT_EQ(host.closeAlls, 2);
    EXPECT_TRUE(notices.texts.empty());
}

TEST_F(OpenDocumentFileTest, ADocumentThatCannotBeMadeGivesTheFrameworksMessage)
{
    host.canCreate = false;
    EXPECT_EQ(app.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(app.m_pWorkspaceDoc, nullptr);
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(notices.texts[0], "Failed to create empty document.");
    // A failed attempt uses up no number, so the next new workspace can still be Untitled1.
    EXPECT_EQ(app.m_pWorkspaceTemplate->GetUntitledCount(), 0);
}

// An open that fails once the previous workspace has closed (the file read fails half way, or
// its data file went after the check) leaves an untitled workspace, named so in the title,
// unmodified: Save asks for a name as the title says.
TEST_F(OpenDocumentFileTest, AnOpenThatFailsAfterTheCloseLeavesAnUntitledWorkspace)
{
    MemorySettingsStore settings;
    CMainFrame frame(app, settings);
    FakeFrameWindow window;
    frame.SetWindow(&window);
    app.Services().MainFrame().Set(&frame);
    frame.OnCreate();
    struct Case {
        const char* what;
        bool readFails;
        const char* dataFile; // the data file the read gives the workspace
        std::vector<std::string> notices;
    };
    // The rows fail at different points. In the first the host's read fails and the application
    // adds no notice of its own; in the second the read succeeds but names a data file that does
    // not exist, and the user is told.
    const Case cases[] = {
        {"the read fails", true, "", {}},
        {"the data file is gone", false, "/nowhere/run.skq",
         {"The data file of this workspace cannot be found:\n/nowhere/run.skq"}},
    };
    int untitled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before has left the host failing or handing out a missing data file. Both
        // settings are put back so that kept.qpw opens and there is a workspace to close.
        host.canOpen = true;
        host.onOpen = nullptr;
        std::string kept = "/w/kept.qpw";
        ASSERT_NE(app.OpenDocumentFile(&kept), nullptr);
        ASSERT_EQ(window.text, "Brisel - [kept.qpw] - v1.17.11");
        notices.texts.clear();
        host.canOpen = !c.readFails;
        host.onOpen = [&c](CPelmiraGUIDoc& doc) { doc.m_strDataFilePath = c.dataFile; };
        std::string path = "/w/work.qpw";
        EXPECT_EQ(app.OpenDocumentFile(&path), nullptr);
        ASSERT_NE(app.m_pWorkspaceDoc, nullptr);
        // Each failed open takes one untitled number while opening kept.qpw takes none, so the
        // rows end at Untitled1 and Untitled2.
        ++untitled;
        const std::string title = "Untitled" + std::to_string(untitled);
        EXPECT_EQ(app.GetWorkspaceTitle(), title);
        EXPECT_EQ(window.text, "Brisel - [" + title + "] - v1.17.11");
        EXPECT_EQ(app.m_pWorkspaceDoc->m_strDataFilePath, "");
        EXPECT_FALSE(host.modified);
        EXPECT_EQ(app.m_pWorkspaceTemplate->GetUntitledCount(), untitled);
        EXPECT_EQ(notices.texts, c.notices);
    }
}

TEST_F(OpenDocumentFileTest, RecentWorkspacePathIsTheFullPathOfTheNewestEntry)
{
    EXPECT_EQ(app.GetRecentWorkspacePath(), "");
    host.recent = {"/data/site/a.qpw", "/data/b.qpw"};
    EXPECT_EQ(app.GetRecentWorkspacePath(), "/data/site/a.qpw");
    // A relative entry is completed with the current directory.
    host.recent = {"rel/c.qpw"};
    EXPECT_EQ(app.GetRecentWorkspacePath(), (std::filesystem::current_path() / "rel/c.qpw").string());
}

TEST(WindowPlacementTest, PackedFieldsComeBackAndDamagedPairsAreSkipped)
{
    PlacementFields fields = {{"x", 40}, {"y", -12}, {"w", 900}, {"h", 700}, {"Max", 0}};
    EXPECT_EQ(UnpackPlacement(PackPlacement(fields)), fields);
    // Here y has no value, =5 no name, abc is not a number, 99999999999 is too large for a 32-bit
    // integer and junk has no equals sign. Each is skipped by itself, so Max=1 after them is still
    // read.
    PlacementFields damaged = UnpackPlacement("x=10;y=;=5;w=abc;h=99999999999;Max=1;;junk");
    EXPECT_EQ(damaged, (PlacementFields{{"x", 10}, {"Max", 1}}));
    EXPECT_TRUE(UnpackPlacement("").empty());
}

TEST(WindowPlacementTest, ImpossibleSizesAndPositionsAreDropped)
{
    // x, w and h are out of range, and only these fields go: y stays without its x, and Maximized
    // passes as it is.
    PlacementFields stored = {{"x", -40000}, {"y", 30}, {"w", 0}, {"h", 2000000000}, {"Maximized", 1}};
    EXPECT_EQ(SanitizePlacement(stored), (PlacementFields{{"y", 30}, {"Maximized", 1}}));
    // These values lie at the edges and still pass: positions of -32767 and 32767, sizes of 1 and
    // 32767.
    PlacementFields fine = {{"x", -32767}, {"y", 32767}, {"w", 1}, {"h", 32767}};
    EXPECT_EQ(SanitizePlacement(fine), fine);
}

} // namespace
