/*
 * Drives the main frame against fakes and checks what it sends to its window, along with the state
 * and text of its commands. The fixture wires the application to a fake host and an in-memory
 * settings store. A test then makes a frame, calls OnCreate and acts through Commands(), the
 * progress methods or ProgressCallback, which finds the frame through the application's services.
 * The fake window records the calls, and the checks read that record. The window list, the window
 * titles and the menu texts are tested without a frame.
 */
#include "shell/tests/ShellFakes.h"

#include "shell/ChildFrame.h"
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

// The services are given the addresses of these members. A test's frame is destroyed before them,
// which matters because its destructor still writes to settings and clears its entry in the
// services.
struct MainFrameFixture : ::testing::Test {
    MainFrameFixture()
    {
        app.InitAppInfo("/opt/brisel/brisel");
        app.CreateTemplates();
        app.Services().Host().Set(&host);
        app.Services().Settings().Set(&settings);
    }
    // The window is attached before the caller runs OnCreate, because OnCreate already sends it
    // the title, status fields, tabs and theme. The caller owns the frame; the services only get
    // its address.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        auto frame = std::make_unique<CMainFrame>(app, settings);
        frame->SetWindow(&window);
        app.Services().MainFrame().Set(frame.get());
        return frame;
    }
    CPelmiraGUIApp app;
    FakeWorkspaceHost host;
    MemorySettingsStore settings;
    FakeFrameWindow window;
};

using MainFrameTest = MainFrameFixture;

TEST_F(MainFrameTest, TitleKeepsOnlyTheNameBeforeTheWorkspaceAndTheVersion)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(window.text, "Brisel - v1.17.11");
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(window.text, "Brisel - [Untitled1] - v1.17.11");
    // Repeated updates must give the same text. If an update added to the title already there, the
    // workspace and the version would appear more than once.
    frame->UpdateWorkspaceTitle();
    frame->UpdateWorkspaceTitle();
    EXPECT_EQ(window.text, "Brisel - [Untitled1] - v1.17.11");
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(window.text, "Brisel - [Untitled2] - v1.17.11");
}

TEST_F(MainFrameTest, StepZeroAdvancesOneStepAndWrapsAfterAFullBar)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    frame->StepProgress(40); // no bar yet: nothing happens
    EXPECT_EQ(frame->GetProgressCtrl().GetPos(), 0);

    frame->BeginProgress("Reading raw profile data...  ");
    // A step of 0 means one further than the current position, not a reset: eleven of them take
    // the bar from 0 to 11. From a full bar the next one starts over, so 100 goes to 1 and not to
    // 101 or 0.
    for (int i = 0; i < 11; ++i)
        ProgressCallback(app.Services(), 0);
    EXPECT_EQ(frame->GetProgressCtrl().GetPos(), 11);
    ProgressCallback(app.Services(), 100);
    EXPECT_EQ(frame->GetProgressCtrl().GetPos(), 100);
    ProgressCallback(app.Services(), 0);
    EXPECT_EQ(frame->GetProgressCtrl().GetPos(), 1);
    EXPECT_EQ(frame->GetProgressCtrl().GetDisplayText(), "Reading raw profile data...  1%");
}

TEST_F(MainFrameTest, ProgressPaneSitsRightOfTheLogoWhileShown)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    const std::vector<StatusField> idle = {
        {ID_INDICATOR_LOGO, StatusField::kFitText, "Halvane"},
        {ID_SEPARATOR, StatusField::kStretch, ""},
        {ID_INDICATOR_CAPS, 50, ""},
        {ID_INDICATOR_NUM, 50, ""},
    };
    EXPECT_EQ(window.fields, idle);
    EXPECT_EQ(window.messageField, 1);

    frame->BeginProgress("Processing data...  ");
    frame->BeginProgress("Processing data...  "); // a second begin replaces the pane
    EXPECT_EQ(window.progressControls, 1);
    ASSERT_EQ(window.fields.size(), 5u);
    // The pane goes in at index 1 and pushes the stretching separator to index 2. The message
    // field has to move with it, or messages would land in the progress pane.
    EXPECT_EQ(window.fields[1], (StatusField{ID_INDICATOR_PROGRESS, 300, ""}));
    EXPECT_EQ(window.messageField, 2);

    frame->EndProgress();
    EXPECT_EQ(window.fields, idle);
    EXPECT_EQ(window.messageField, 1);
    EXPECT_EQ(window.progressControls, 0);
    frame->StepProgress(5); // the bar is gone
    EXPECT_FALSE(frame->HasProgress());
}

TEST_F(MainFrameTest, CaptionOfARunReachesTheBarThroughTheProgressSink)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    IProgressSink& sink = *frame;
    sink.Begin("Exporting data...  ");
    sink.Progress(40);
    EXPECT_TRUE(frame->HasProgress());
    EXPECT_EQ(frame->GetProgressCtrl().GetDisplayText(), "Exporting data...  40%");
    sink.End();
    EXPECT_FALSE(frame->HasProgress());
    EXPECT_EQ(window.progressControls, 0);
}

// A run disables the windows once, lets the toolkit paint when the bar shows and then at
// most every 100 ms of steps, and enables the windows at its end.
TEST_F(MainFrameTest, ARunIsBusyOnceAndPaintsAtMostEveryHundredMilliseconds)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    uint64_t now = 1000;
    // The clock reads a variable that the test moves itself, so the paint intervals are exact and
    // the test never waits.
    frame->SetMillisecondClock([&now] { return now; });
    struct Step {
        uint64_t at;
        const char* after; // what the window has seen after the step
    };
    // In window.busy a B marks the windows disabled, p a paint and E the windows enabled again.
    // The begin at 1000 paints, so 1050 and 1099 come too soon, while 1100 is exactly 100 later
    // and paints. 1150 is 50 after that paint; the first 1250 is 150 after it and paints, and the
    // second is 0 after the latest one.
    const Step steps[] = {
        {1000, "Bp"}, {1050, "Bp"}, {1099, "Bp"}, {1100, "Bpp"}, {1150, "Bpp"}, {1250, "Bppp"}, {1250, "Bppp"},
    };
    frame->BeginProgress("Exporting data...  ");
    EXPECT_EQ(window.busy, "Bp");
    int percentage = 1;
    for (const Step& s : steps) {
        now = s.at;
        frame->StepProgress(percentage++);
        EXPECT_EQ(window.busy, s.after) << "at " << s.at;
    }
    // A second begin replaces the pane but stays in the same busy run.
    now = 1260;
    // Only 10 ms have passed since the paint at 1250, yet this begin adds a p: showing a bar
    // paints regardless of the interval.
    frame->BeginProgress("Processing data...  ");
    EXPECT_EQ(window.busy, "Bpppp");
    frame->EndProgress();
    // The second end finds no run to finish and adds nothing, so each B keeps a single E.
    frame->EndProgress();
    EXPECT_EQ(window.busy, "BppppE");
    frame->StepProgress(50); // no bar: no paint
    EXPECT_EQ(window.busy, "BppppE");
}

TEST_F(MainFrameTest, ProgressCallbackWithoutAMainFrameDoesNothing)
{
    // No frame is registered until MakeFrame is called. Progress may be reported in that state,
    // and the test passes if both kinds of step simply return.
    ASSERT_EQ(app.Services().MainFrame().Get(), nullptr);
    ProgressCallback(app.Services(), 50);
    ProgressCallback(app.Services(), 0);
}

TEST_F(MainFrameTest, ViewModesShowRawAndProcessedWindowsByTheTable)
{
    FakeChildFrame raw1, raw2, processed1, processed2;
    app.m_pContTSTemplate->AddChildFrame(&raw1);
    app.m_pBurstTSTemplate->AddChildFrame(&raw2);
    app.m_pContTSProcTemplate->AddChildFrame(&processed1);
    app.m_pBurstTSProcTemplate->AddChildFrame(&processed2);
    auto frame = MakeFrame();
    frame->OnCreate();
    struct Case {
        int command;
        int mode;
        int raw;
        int processed;
    };
    const Case cases[] = {
        {ID_MODE_IMPORT, 0, SW_SHOWMAXIMIZED, SW_MINIMIZE},
        {ID_MODE_PROCESSING, 1, SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
        {ID_MODE_HISTORY, 2, SW_MINIMIZE, SW_SHOWMAXIMIZED},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the lists compared below hold one command per window and a
        // window shown twice would fail.
        for (FakeChildFrame* f : {&raw1, &raw2, &processed1, &processed2})
            f->shows.clear();
        int redraws = window.redraws;
        ASSERT_TRUE(frame->Commands().Run(c.command));
        EXPECT_EQ(frame->m_nViewMode, c.mode);
        EXPECT_EQ(raw1.shows, std::vector<int>{c.raw});
        EXPECT_EQ(raw2.shows, std::vector<int>{c.raw});
        EXPECT_EQ(processed1.shows, std::vector<int>{c.processed});
        EXPECT_EQ(processed2.shows, std::vector<int>{c.processed});
        EXPECT_EQ(window.redraws, redraws + 1);
        EXPECT_TRUE(frame->Commands().Update(c.command).checked);
    }
    raw1.shows.clear();
    // Set on the field directly, because the mode commands only give 0, 1 and 2.
    frame->m_nViewMode = 7; // any other mode leaves the windows as they are
    frame->SetViewMode();
    EXPECT_TRUE(raw1.shows.empty());
}

TEST_F(MainFrameTest, StoredViewModeIsOnlyRememberedAndWrittenBackAtDestruction)
{
    FakeChildFrame raw;
    app.m_pContTSTemplate->AddChildFrame(&raw);
    settings.WriteInt("Settings", "ViewMode", 2);
    auto frame = MakeFrame();
    frame->OnCreate();
    EXPECT_EQ(frame->m_nViewMode, 2);
    // Loading the stored mode sets the field and the check mark but sends no show command; the
    // window stays as it is until a mode command runs.
    EXPECT_TRUE(raw.shows.empty());
    EXPECT_TRUE(frame->Commands().Update(ID_MODE_HISTORY).checked);
    EXPECT_FALSE(frame->Commands().Update(ID_MODE_IMPORT).checked);
    frame->Commands().Run(ID_MODE_PROCESSING);
    // Destruction writes the current mode, here the 1 of the processing command and not the 2 that
    // was loaded. It also takes the frame out of the services; otherwise ProgressCallback would
    // reach a destroyed frame.
    frame.reset();
    EXPECT_EQ(settings.ReadInt("Settings", "ViewMode", -1), 1);
    EXPECT_EQ(app.Services().MainFrame().Get(), nullptr);
}

// Each text is an ampersand, the position counted from 1, and the unchanged title, so the digit
// becomes the access key of the menu item. The list stops at nine: of the eleven titles a to k, j
// and k are left out.
TEST(WindowList, NumbersTheFirstNineWindowsInTheirOrder)
{
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{}, {}},
        {{"PROFILER20.zmp"}, {"&1 PROFILER20.zmp"}},
        {{"A.zmp", "A.zmp - processed", "B 2.skq"}, {"&1 A.zmp", "&2 A.zmp - processed", "&3 B 2.skq"}},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
         {"&1 a", "&2 b", "&3 c", "&4 d", "&5 e", "&6 f", "&7 g", "&8 h", "&9 i"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.size());
        EXPECT_EQ(WindowListTexts(c.titles), c.texts);
    }
}

// FrameTitle takes the document title, the window's index from 0 and the number of windows. It
// appends a colon and the index plus one only when there is more than one window, so index 1 of 2
// gives WAVES:wave:2. A colon already in the title changes nothing.
TEST(WindowList, TheWindowsOfADocumentWithMoreThanOneAreNumbered)
{
    struct Case {
        size_t windows;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {1, {"WAVES:wave"}},
        {2, {"WAVES:wave:1", "WAVES:wave:2"}},
        {3, {"WAVES:wave:1", "WAVES:wave:2", "WAVES:wave:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        std::vector<std::string> titles;
        for (size_t i = 0; i < c.windows; ++i)
            titles.push_back(childframe::FrameTitle("WAVES:wave", i, c.windows));
        EXPECT_EQ(titles, c.titles);
    }
    // A document without a window yet, and one of twelve.
    EXPECT_EQ(childframe::FrameTitle("RUN.zmp", 0, 0), "RUN.zmp");
    EXPECT_EQ(childframe::FrameTitle("RUN.zmp", 11, 12), "RUN.zmp:12");
}

TEST_F(MainFrameTest, TabsStartAtTheBottomAndANewAlignmentShowsThem)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    ASSERT_FALSE(window.tabs.empty());
    // The fake adds one pair per call: whether the tabs are shown, and on which side.
    EXPECT_EQ(window.tabs.back(), std::make_pair(true, TAB_BOTTOM));
    EXPECT_TRUE(frame->Commands().Update(ID_TAB_ALIGN_BOTTOM).checked);

    frame->Commands().Run(ID_TAB_HIDE_TABS);
    EXPECT_FALSE(frame->AreTabsShown());
    frame->Commands().Run(ID_TAB_ALIGN_TOP);
    EXPECT_TRUE(frame->AreTabsShown());
    EXPECT_EQ(window.tabs.back(), std::make_pair(true, TAB_TOP));
    EXPECT_TRUE(frame->Commands().Update(ID_TAB_ALIGN_TOP).checked);

    // The two commands below add one record between them: hiding makes a call, and aligning to the
    // side already set makes none.
    size_t calls = window.tabs.size();
    frame->Commands().Run(ID_TAB_HIDE_TABS);
    frame->Commands().Run(ID_TAB_ALIGN_TOP); // already the alignment: nothing, the tabs stay hidden
    EXPECT_EQ(window.tabs.size(), calls + 1);
    EXPECT_FALSE(frame->AreTabsShown());

    frame->Commands().Run(ID_WINDOW_SHOW_TABS);
    EXPECT_TRUE(frame->AreTabsShown());
    frame->Commands().Run(ID_WINDOW_SHOW_TABS);
    EXPECT_FALSE(frame->AreTabsShown());

    // The sides too: Align Left while the tabs are hidden shows them on the left.
    struct Case {
        int command;
        TabPosition position;
    };
    // The alignment is top when the loop starts, and each row differs from the one before it. The
    // order matters: a repeat of the current side would be ignored and the tabs would stay hidden.
    const Case sides[] = {{ID_TAB_ALIGN_LEFT, TAB_LEFT}, {ID_TAB_ALIGN_RIGHT, TAB_RIGHT}, {ID_TAB_ALIGN_BOTTOM, TAB_BOTTOM}};
    for (const Case& c : sides) {
        SCOPED_TRACE(c.command);
        frame->Commands().Run(ID_TAB_HIDE_TABS);
        ASSERT_TRUE(frame->Commands().Run(c.command));
        EXPECT_TRUE(frame->AreTabsShown());
        EXPECT_EQ(window.tabs.back(), std::make_pair(true, c.position));
        for (int id : {ID_TAB_ALIGN_TOP, ID_TAB_ALIGN_BOTTOM, ID_TAB_ALIGN_LEFT, ID_TAB_ALIGN_RIGHT}) {
            EXPECT_TRUE(frame->Commands().Update(id).enabled);
            EXPECT_EQ(frame->Commands().Update(id).checked, id == c.command) << id;
        }
    }
}

TEST_F(MainFrameTest, ThemesFollowTheTableAndTheFrameStartsWithThemeTwo)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    // OnCreate applies theme two itself, recorded as 222. The commands for themes one and three
    // send 10 and 331, so the window's value is not the number in the command's name.
    EXPECT_EQ(window.themes, std::vector<int>{222});
    frame->Commands().Run(ID_THEME_1);
    frame->Commands().Run(ID_THEME_3);
    EXPECT_EQ(window.themes, (std::vector<int>{222, 10, 331}));
}

TEST_F(MainFrameTest, AThemeReachesEveryDataWindowAndANewOneTakesTheCurrent)
{
    auto frame = MakeFrame();
    EXPECT_EQ(frame->GetDockingPaneTheme(), -1);
    frame->OnCreate();
    EXPECT_EQ(frame->GetDockingPaneTheme(), 2);
    struct Case {
        int command;
        int dockingPanes;
    };
    const Case cases[] = {{ID_THEME_1, 1}, {ID_THEME_3, 3}, {ID_THEME_2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frame->Commands().Run(c.command);
        ASSERT_FALSE(window.childThemes.empty());
        EXPECT_EQ(window.childThemes.back(), c.dockingPanes);
        EXPECT_EQ(frame->GetDockingPaneTheme(), c.dockingPanes);
    }
    // The leading 2 comes from OnCreate, followed by one entry per command, so the data windows
    // are told of each change exactly once.
    EXPECT_EQ(window.childThemes, (std::vector<int>{2, 1, 3, 2}));
}

TEST_F(MainFrameTest, UpdateRulesOfTheFrameAndTheApplication)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    struct Case {
        int id;
        bool enabled;
        bool checked;
    };
    // Enabled and checked are separate answers: Show Tabs is disabled without a data window but
    // still checked, because the tabs are shown. Import is checked because no mode is stored and
    // the frame starts in mode 0. The command for theme two has no check mark although that theme
    // is in use.
    const Case cases[] = {
        {ID_MODE_IMPORT, true, true},
        {ID_MODE_HISTORY, true, false},
        {ID_WINDOW_SHOW_TABS, false, true}, // no data window is active
        {ID_TAB_ALIGN_LEFT, true, false},
        {ID_TAB_ALIGN_RIGHT, true, false},
        {ID_FILE_NEW, true, false},
        {ID_FILE_OPEN, true, false},
        {ID_FILE_SAVE_WORKSPACE, true, false},
        {ID_FILE_SAVE_WORKSPACE_AS, true, false},
        {ID_APP_EXIT, true, false},
        {ID_FILE_EXPORT_RAW, true, false},
        {ID_FILE_EXPORT_PROCESSED, false, false}, // no processed file
        {ID_THEME_2, true, false},
        {ID_HELP_STARTUP_DIALOG, true, true}, // "StartUp" missing: the dialog would show
        {ID_FILE_DATA_VALIDATION, true, false},
        {ID_APP_ABOUT, true, false},
        {ID_HELP_CONTENTS, true, false},
        {ID_HELP_SEARCH_TAB, true, false},
        {ID_HELP_TECHNICAL_SUPPORT, false, false}, // no mail program found
        {ID_CUSTOMIZE, true, false},
        {ID_CONTEXT_HELP, true, false},
        {ID_HELP, true, false},
        {ID_HELP_FINDER, true, false},
        {ID_DEFAULT_HELP, true, false},
        {ID_WINDOW_MORE_WINDOWS, false, false}, // no window to list
        {ID_WINDOW_NEW, false, false},
        {ID_FILE_PRINT, false, false}, // a window that prints answers for itself
        // Commands of the data files, the dialogs and the help still to come:
        {ID_FILE_OPEN_DATA_FILE, false, false},
        {ID_FILE_LOAD_MEASUREMENT_PLAN, false, false},
        {ID_PROCESSING_SETTINGS, false, false},
        {ID_PROCESSING_START, false, false},
        {ID_WINDOW_AUTOHIDE_ALL, false, false},
        {ID_DATA_PLAY, false, false},
    };
    for (const Case& c : cases) {
        CommandUpdate u = frame->Commands().Update(c.id);
        EXPECT_EQ(u.enabled, c.enabled) << c.id;
        EXPECT_EQ(u.checked, c.checked) << c.id;
    }
    EXPECT_EQ(frame->Commands().Update(ID_APP_ABOUT).text, "&About Brisel...");
    EXPECT_EQ(frame->Commands().Update(ID_HELP_FORUM).text, "Halvane &FAQ");
    // The frame is not told of this change, yet the answers below differ from those above. Update
    // therefore has to look at the window at the time of the call and not keep an earlier state.
    window.activeChild = true;
    EXPECT_EQ(frame->Commands().Update(ID_HELP_FORUM).text, "Halvane &Forum");
    EXPECT_TRUE(frame->Commands().Update(ID_WINDOW_SHOW_TABS).enabled);
    EXPECT_TRUE(frame->Commands().Update(ID_WINDOW_MORE_WINDOWS).enabled);
    EXPECT_TRUE(frame->Commands().Update(ID_WINDOW_NEW).enabled);
    settings.WriteInt("StartupDlg", "StartUp", 1);
    EXPECT_FALSE(frame->Commands().Update(ID_HELP_STARTUP_DIALOG).checked);
}

TEST_F(MainFrameTest, SettingsAreEnabledOnADataWindowOnlyNotOnAWebPage)
{
    auto frame = MakeFrame();
    frame->OnCreate();
    CPelmiraGUIDoc doc;
    app.m_pWorkspaceDoc = &doc;
    struct Case {
        const char* what;
        bool activeChild;
        bool webPage;
        bool averaged;
        bool enabled;
    };
    // Enabling needs an active window that is not a web page and a set that is not averaged. Each
    // disabled row breaks just one of these conditions.
    const Case cases[] = {
        {"no window", false, false, false, false},
        {"a data window", true, false, false, true},
        {"a web page", true, true, false, false},
        {"a data window of an averaged set", true, false, true, false},
    };
    for (const Case& c : cases) {
        window.activeChild = c.activeChild;
        window.activeWebPage = c.webPage;
        doc.m_bAveragedFile = c.averaged;
        EXPECT_EQ(frame->Commands().Update(ID_PROCESSING_SETTINGS).enabled, c.enabled) << c.what;
        // The FAQ's text follows any active window, a web page's too.
        EXPECT_EQ(frame->Commands().Update(ID_HELP_FORUM).text, c.activeChild ? "Halvane &Forum" : "Halvane &FAQ")
            << c.what;
    }
    // doc is local to the test while the application belongs to the fixture, so the pointer is
    // taken back before doc is destroyed.
    app.m_pWorkspaceDoc = nullptr;
}

TEST(CommandTableTest, EveryMenuCommandHasItsText)
{
    EXPECT_STREQ(FindMenuText(ID_MODE_PROCESSING), "Switch to Processing mode");
    EXPECT_STREQ(FindMenuText(ID_WINDOW_SHOW_TABS), "&Show Tabs");
    EXPECT_STREQ(FindMenuText(ID_DATA_SHOW_RAW_PINGS), "S&how Raw Pings");
    EXPECT_STREQ(FindMenuText(ID_TAB_ALIGN_TOP), "Align Top");
    EXPECT_EQ(FindMenuText(0), nullptr);
    // A toolbar button whose command has no text in the table fails here. Entries of 0 are
    // skipped, since the lookup gives null for them, as checked above.
    for (std::span<const int> bar : {StandardToolbarIds(), DataToolbarIds()}) {
        for (int id : bar) {
            if (id != 0) {
                EXPECT_NE(FindMenuText(id), nullptr) << id;
            }
        }
    }
}

} // namespace
