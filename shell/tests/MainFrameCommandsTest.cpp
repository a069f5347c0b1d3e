// The command tables without a display: the table's own lookups, the main frame's table
// against the menus, toolbars and keys, where each command goes and what its rule says in the
// states that matter.
#include "platform/CommandTable.h"
#include "shell/MainFrameCommands.h"
#include "shell/SettingsStore.h"
#include "shell/tests/CommandTableChecks.h"
#include "shell/tests/FakeCommandHost.h"
#include "shell/tests/ShellFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

// Runs and queries commands through CCommandTable alone, against fakes that record the calls they
// get. An entry pairs a handler with a rule: Run tells whether the handler took the command, Find
// gives the rule's answer or nothing, and Update turns nothing into disabled, so a command can be
// passed on to another window. In the fixture the frame's table works on the application, a fake
// window and FakeCommandHost; a test sets their state, runs an id and compares the log or the
// update. The log gathers calls until it is cleared, so loops clear it before each run.
TEST(CommandTable, RunsAndAnswersForItsEntriesAndPassesOnTheRest)
{
    CCommandTable table;
    int runs = 0;
    bool forThisWindow = true;
    table.Add(1, [&] { ++runs; }, [] { return CCommandTable::Checked(true, true); });
    // A handler that returns bool can refuse, and a rule that returns no value has no say. Entry
    // 1, whose handler returns nothing, counts as having taken the command.
    table.Add(2, [&] { return forThisWindow; }, [&]() -> std::optional<CommandUpdate> {
        if (!forThisWindow)
            return std::nullopt;
        return CCommandTable::Enabled();
    });
    // The reverse of a rule without an answer: nothing to run, yet the rule still speaks, so Find
    // has a value and Run answers false.
    table.Add(3, nullptr, [] { return CCommandTable::Disabled(); });

    EXPECT_TRUE(table.Run(1));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(table.Update(1).checked);
    EXPECT_TRUE(table.Run(2));
    EXPECT_TRUE(table.Find(2).has_value());
    forThisWindow = false;
    EXPECT_FALSE(table.Run(2)) << "a handler that passes lets the next window take the command";
    EXPECT_FALSE(table.Find(2).has_value());
    EXPECT_FALSE(table.Update(2).enabled);
    EXPECT_FALSE(table.Run(3)) << "no handler here";
    ASSERT_TRUE(table.Find(3).has_value());
    EXPECT_FALSE(table.Find(3)->enabled);
    EXPECT_FALSE(table.Run(4));
    EXPECT_FALSE(table.Has(4));
    EXPECT_FALSE(table.Find(4).has_value());
    EXPECT_FALSE(table.Update(4).enabled) << "a command no one takes shows disabled";
    EXPECT_EQ(runs, 1);
}

// The store is lent to the application in the constructor and taken back in the destructor's body,
// which runs before the members and bases are destroyed, so the application is not left with a
// pointer to a dead store.
struct MainFrameCommandsTest : ::testing::Test, AppOnFakeFrame {
    MainFrameCommandsTest()
    {
        app.Services().Settings().Set(&settings);
        frame.SetCommandHost(&wx);
    }
    ~MainFrameCommandsTest() override { app.Services().Settings().Set(nullptr); }
    const CCommandTable& Table() const { return frame.Commands(); }
    FakeCommandHost wx;
};

// Set puts a view's own entry in the place of its base's, or adds it; an entry without a rule
// leaves the command's state to another.
TEST(CommandTable, SetReplacesTheEntryOfTheIdOrAddsOne)
{
    CCommandTable table;
    std::vector<int> runs;
    table.Add(1, [&] { runs.push_back(1); }, CCommandTable::Enabled);
    table.Add(2, [&] { runs.push_back(2); }, CCommandTable::Enabled);
    // Replaces entry 1 where it stands, so the order of the table stays 1, 2, 3 and its size grows
    // by the new id alone.
    table.Set(1, [&] { runs.push_back(10); }, [] { return CCommandTable::Checked(false, true); });
    table.Set(3, [&] { runs.push_back(3); }, nullptr);
    ASSERT_EQ(table.Entries().size(), 3U);
    EXPECT_EQ(table.Entries()[0].id, 1);
    EXPECT_EQ(table.Entries()[2].id, 3);
    EXPECT_TRUE(table.Run(1));
    EXPECT_TRUE(table.Run(3));
    EXPECT_EQ(runs, (std::vector<int>{10, 3}));
    EXPECT_TRUE(table.Update(1).checked);
    EXPECT_FALSE(table.Find(3).has_value());
    EXPECT_TRUE(table.Has(3));
}

// Every id a menu item, a toolbar button or a key of the main frame sends.
std::vector<int> MainFrameCommandIds()
{
    // An id may come in more than once, as a menu item and a toolbar button can share it; nothing
    // here removes the repeat.
    std::vector<int> ids;
    const auto addItems = [&](std::span<const MenuItemDef> items) {
        // Items with id 0 or of another kind are left out, as the table would otherwise be asked
        // for entries it has no use for.
        for (const MenuItemDef& item : items)
            if (item.id != 0 && (item.kind == ITEM_NORMAL || item.kind == ITEM_CHECK || item.kind == ITEM_RADIO))
                ids.push_back(item.id);
    };
    for (const MenuDef& menu : MenuBarDefs())
        addItems(menu.items);
    addItems(TabMenuDefs());
    for (int id : StandardToolbarIds())
        if (id != 0)
            ids.push_back(id);
    // The keys and the framework's help commands, and the recent-file entries.
    for (int id : {ID_HELP_FINDER, ID_CONTEXT_HELP, ID_HELP, ID_DEFAULT_HELP, ID_HELP_SEARCH, ID_HELP_SEARCH_TAB,
                   ID_TIP_OF_THE_DAY})
        ids.push_back(id);
    for (int i = 0; i < CPelmiraGUIApp::kRecentFileCount; ++i)
        ids.push_back(ID_FILE_MRU_FILE1 + i);
    return ids;
}

TEST_F(MainFrameCommandsTest, EveryCommandOfTheMenusToolbarAndKeysHasExactlyOneEntryAndNoOtherIsThere)
{
    // A new menu item without a table entry fails here, and so does an entry that no menu, button
    // or key sends, so the list above and the table must change together.
    ExpectOneEntryForEach(Table(), MainFrameCommandIds());
    // The frame binds this range only.
    for (const CCommandTable::Entry& entry : Table().Entries()) {
        EXPECT_GE(entry.id, kFirstCommandId) << entry.id;
        EXPECT_LE(entry.id, kLastCommandId) << entry.id;
    }
    // The data toolbar's commands are the data windows'.
    for (int id : DataToolbarIds())
        EXPECT_FALSE(Table().Has(id)) << id;
}

TEST_F(MainFrameCommandsTest, WithoutAHostEveryCommandRunsAndOnlyTheDataWindowsArePassedOn)
{
    frame.SetCommandHost(nullptr);
    std::set<int> passedOn;
    for (const CCommandTable::Entry& entry : Table().Entries()) {
        if (!Table().Run(entry.id))
            passedOn.insert(entry.id);
        // The answer is not looked at; the rule only has to get by without a host.
        Table().Update(entry.id);
    }
    // These are in the table but answer false when run, which leaves them to a data window. The
    // other commands count as taken even when there is no host to do the work.
    EXPECT_EQ(passedOn, (std::set<int>{ID_FILE_PRINT, ID_PROCESSING_SETTINGS, ID_PROCESSING_START,
                                       ID_PROCESSING_PREVIEW, ID_VIEW_SETTINGS, ID_VIEW_TOOLBAR_CUSTOMIZE}));
    EXPECT_TRUE(notices.texts.empty());
    // Without a window the bars read as hidden and nothing can auto-hide.
    for (int id : {ID_VIEW_TOOLBAR_STANDARD, ID_VIEW_TOOLBAR_DATA, ID_VIEW_STATUS_BAR}) {
        EXPECT_TRUE(Table().Update(id).enabled) << id;
        EXPECT_FALSE(Table().Update(id).checked) << id;
    }
    EXPECT_FALSE(Table().Update(ID_WINDOW_AUTOHIDE_ALL).enabled);
}

TEST_F(MainFrameCommandsTest, TheWindowsCommandsGoToTheirHostCall)
{
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // The exports open no dialog without a workspace, and this flag is what enables the processed
    // one.
    doc->m_bProcessedFile = true;
    struct Case {
        int id;
        std::vector<std::string> calls;
    };
    // Four help ids share one call, while ID_HELP and ID_CONTEXT_HELP have calls of their own. The
    // bars start hidden, so one run of each logs shown.
    const Case cases[] = {
        {ID_APP_EXIT, {"close"}},
        {ID_FILE_EXPORT_RAW, {"export raw"}},
        {ID_FILE_EXPORT_PROCESSED, {"export processed"}},
        {ID_FILE_DATA_VALIDATION, {"data validation"}},
        {ID_HELP_STARTUP_DIALOG, {"startup dialog"}},
        {ID_HELP_TECHNICAL_SUPPORT, {"mail runner"}}, // no log to send: nothing is mailed
        {ID_APP_ABOUT, {"about"}},
        {ID_WINDOW_MORE_WINDOWS, {"window list"}},
        {ID_WINDOW_NEW, {"new web page window"}},
        {ID_WINDOW_AUTOHIDE_ALL, {"auto hide all"}},
        {ID_CUSTOMIZE, {"customize"}},
        {ID_VIEW_PROPERTIES, {"properties pane"}},
        {ID_VIEW_HELP_PANE, {"help pane"}},
        {ID_VIEW_TOOLBAR_STANDARD, {"toolbar 59392 shown"}},
        {ID_VIEW_TOOLBAR_DATA, {"toolbar 59394 shown"}},
        {ID_VIEW_STATUS_BAR, {"status bar shown"}},
        {ID_HELP_CONTENTS, {"help contents"}},
        {ID_HELP_SEARCH_TAB, {"help contents"}},
        {ID_HELP_FINDER, {"help contents"}},
        {ID_DEFAULT_HELP, {"help contents"}},
        {ID_HELP, {"active window help"}},
        {ID_CONTEXT_HELP, {"context help"}},
    };
    for (const Case& c : cases) {
        wx.log.clear();
        EXPECT_TRUE(Table().Run(c.id)) << c.id;
        EXPECT_EQ(wx.log, c.calls) << c.id;
    }
    // The frame's and the application's own commands need no host.
    wx.log.clear();
    for (int id : {ID_MODE_HISTORY, ID_THEME_1, ID_WINDOW_SHOW_TABS, ID_TAB_ALIGN_LEFT, ID_FILE_PRINT_SETUP,
                   ID_FILE_SAVE_WORKSPACE})
        EXPECT_TRUE(Table().Run(id)) << id;
    EXPECT_TRUE(wx.log.empty());
}

TEST_F(MainFrameCommandsTest, ExportsWaitForAWorkspaceAndTheProcessedOneForItsFile)
{
    // Run answers true because the command was taken, though there is nothing to export; false
    // would offer it to another window.
    EXPECT_TRUE(Table().Run(ID_FILE_EXPORT_RAW));
    EXPECT_TRUE(Table().Run(ID_FILE_EXPORT_PROCESSED));
    EXPECT_TRUE(wx.log.empty()) << "no dialog without a workspace";
    // The raw export stays enabled without a workspace, where running it does nothing. The
    // processed one stays disabled even with a document open, until that document has its
    // processed file.
    EXPECT_TRUE(Table().Update(ID_FILE_EXPORT_RAW).enabled);
    EXPECT_FALSE(Table().Update(ID_FILE_EXPORT_PROCESSED).enabled);
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Table().Update(ID_FILE_EXPORT_PROCESSED).enabled);
    doc->m_bProcessedFile = true;
    EXPECT_TRUE(Table().Update(ID_FILE_EXPORT_PROCESSED).enabled);
}

TEST_F(MainFrameCommandsTest, BarsToggleAndTheirChecksFollowTheWindow)
{
    for (int id : {ID_VIEW_TOOLBAR_STANDARD, ID_VIEW_TOOLBAR_DATA, ID_VIEW_STATUS_BAR}) {
        SCOPED_TRACE(id);
        // The first run shows the bar and the second hides it, so each id leaves the window as it
        // found it and the next begins from the same state.
        for (bool shownAfter : {true, false}) {
            EXPECT_NE(Table().Update(id).checked, shownAfter);
            EXPECT_TRUE(Table().Run(id));
            EXPECT_TRUE(Table().Update(id).enabled);
            EXPECT_EQ(Table().Update(id).checked, shownAfter);
        }
    }
    EXPECT_TRUE(wx.shownToolbars.empty());
    EXPECT_FALSE(wx.statusBar);
}

TEST_F(MainFrameCommandsTest, WindowCommandsFollowTheActiveWindowAndTheDockedPanes)
{
    struct Case {
        bool activeChild;
        bool canAutoHide;
    };
    // All four combinations are tried, so that a rule that looked at the wrong one of the two
    // states would differ in the mixed cases.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "active " << c.activeChild << ", auto-hide " << c.canAutoHide);
        window.activeChild = c.activeChild;
        wx.canAutoHide = c.canAutoHide;
        EXPECT_EQ(Table().Update(ID_WINDOW_AUTOHIDE_ALL).enabled, c.canAutoHide);
        EXPECT_EQ(Table().Update(ID_WINDOW_MORE_WINDOWS).enabled, c.activeChild);
        EXPECT_EQ(Table().Update(ID_WINDOW_NEW).enabled, c.activeChild);
        EXPECT_EQ(Table().Update(ID_WINDOW_SHOW_TABS).enabled, c.activeChild);
        // The rule changes the item's text as well as its state: forum with an active window, FAQ
        // without.
        EXPECT_EQ(Table().Update(ID_HELP_FORUM).text, c.activeChild ? "Halvane &Forum" : "Halvane &FAQ");
        for (int id : {ID_VIEW_PROPERTIES, ID_VIEW_HELP_PANE, ID_CUSTOMIZE, ID_HELP, ID_CONTEXT_HELP})
            EXPECT_TRUE(Table().Update(id).enabled) << id;
        // Commands a data window runs are off here.
        for (int id : std::initializer_list<int>{ID_FILE_PRINT, ID_PROCESSING_START, ID_PROCESSING_PREVIEW,
                                                 ID_VIEW_SETTINGS, ID_VIEW_TOOLBAR_CUSTOMIZE, ID_DATA_PLAY})
            EXPECT_FALSE(Table().Update(id).enabled) << id;
    }
    // Windows a view mode took out of the tab bar, none active: the list still brings them back.
    window.activeChild = false;
    // Minimised windows are enough for the window list alone; a new window and the tabs still want
    // an active one.
    window.minimisedChildren = true;
    EXPECT_TRUE(Table().Update(ID_WINDOW_MORE_WINDOWS).enabled);
    EXPECT_FALSE(Table().Update(ID_WINDOW_NEW).enabled);
    EXPECT_FALSE(Table().Update(ID_WINDOW_SHOW_TABS).enabled);
}

TEST_F(MainFrameCommandsTest, TheStartupDialogsChoiceRunsItsCommandThroughTheWindow)
{
    struct Case {
        const char* what;
        bool ok;
        int choice;
        std::vector<std::string> calls;
    };
    const std::string openData = "send " + std::to_string(ID_FILE_OPEN_DATA_FILE);
    // The answer outranks the choice: the first case has a data file chosen and still sends
    // nothing. A workspace chosen without a path sends nothing either. The command itself counts
    // as taken in all three.
    const Case cases[] = {
        {"cancelled", false, CFathomixStartupDlg::SELECT_DATA_FILE, {"startup dialog"}},
        {"a data file", true, CFathomixStartupDlg::SELECT_DATA_FILE, {"startup dialog", openData}},
        {"a workspace without a path", true, CFathomixStartupDlg::SELECT_WORKSPACE, {"startup dialog"}},
    };
    for (const Case& c : cases) {
        wx.log.clear();
        wx.startupOk = c.ok;
        wx.startupChoice = c.choice;
        EXPECT_TRUE(Table().Run(ID_HELP_STARTUP_DIALOG)) << c.what;
        EXPECT_EQ(wx.log, c.calls) << c.what;
    }
    // At start-up the dialog shows only while the user has not switched it off.
    wx.startupChoice = CFathomixStartupDlg::SELECT_DATA_FILE;
    // startupOk is still true from the last case, so the choice just set is carried out.
    wx.log.clear();
    RunStartupDialog(app, wx, true);
    EXPECT_EQ(wx.log, (std::vector<std::string>{"startup dialog", openData}));
    // The stored value runs against its name: 1 means do not show at start-up, and the menu item's
    // check goes off with it.
    settings.WriteInt("StartupDlg", "StartUp", 1);
    wx.log.clear();
    RunStartupDialog(app, wx, true);
    EXPECT_TRUE(wx.log.empty());
    EXPECT_FALSE(Table().Update(ID_HELP_STARTUP_DIALOG).checked);
    wx.log.clear();
    // With false the stored 1 does not hold the dialog back, as when the user asks for it from the
    // menu.
    RunStartupDialog(app, wx, false);
    EXPECT_EQ(wx.log, (std::vector<std::string>{"startup dialog", openData}));
}

TEST_F(MainFrameCommandsTest, RecentFilesOpenTheListsEntries)
{
    // Two files for a longer run of entries: each entry is enabled whether or not a file stands at
    // its place, so running one has to cope with an empty place.
    host.recent = {"/w/first.qpw", "/w/second.qpw"};
    for (int i = 0; i < CPelmiraGUIApp::kRecentFileCount; ++i)
        EXPECT_TRUE(Table().Update(ID_FILE_MRU_FILE1 + i).enabled) << i;
    EXPECT_TRUE(Table().Run(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(host.openedPaths, std::vector<std::string>{"/w/second.qpw"});
    // Kept to compare afterwards: an entry past the list must not close the open workspace before
    // it finds that it has no file.
    const CPelmiraGUIDoc* opened = app.m_pWorkspaceDoc;
    const int closes = host.closeAlls;
    EXPECT_TRUE(Table().Run(ID_FILE_MRU_FILE1 + 3)); // past the list: nothing opens or closes
    EXPECT_EQ(host.openedPaths, std::vector<std::string>{"/w/second.qpw"});
    EXPECT_EQ(app.m_pWorkspaceDoc, opened);
    EXPECT_EQ(host.closeAlls, closes);
}

// The Window menu's list runs its items through a table of the same kind: one entry for each
// place of the list, which activates the window at that place.
TEST(WindowListCommands, EachPlaceOfTheListActivatesItsWindow)
{
    std::vector<size_t> activated;
    const CCommandTable table = WindowListCommands([&](size_t index) { activated.push_back(index); });
    std::vector<int> ids;
    for (size_t i = 0; i < kWindowListSize; ++i)
        ids.push_back(kWindowListFirstId + static_cast<int>(i));
    ExpectOneEntryForEach(table, ids);
    for (size_t i = 0; i < kWindowListSize; ++i) {
        EXPECT_TRUE(table.Run(kWindowListFirstId + static_cast<int>(i)));
        EXPECT_TRUE(table.Update(kWindowListFirstId + static_cast<int>(i)).enabled);
    }
    // The expected list is written out, so it also holds the list at nine places, and its order
    // shows that each id gives its own index.
    EXPECT_EQ(activated, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // One past either end belongs to no entry, so a neighbouring id is not taken for a window.
    EXPECT_FALSE(table.Run(kWindowListFirstId + static_cast<int>(kWindowListSize)));
    EXPECT_FALSE(table.Run(kWindowListFirstId - 1));
}

} // namespace
