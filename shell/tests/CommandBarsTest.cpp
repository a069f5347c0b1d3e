// The toolbars' buttons behind the customise sheet: the items, their stored form, the
// categories of the commands page and the page's edits, without a window.
#include "shell/CommandBars.h"

#include "shell/Commands.h"
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace commandbars;

namespace {

// Checks the model behind toolbar customising, with no window. Lists of command ids become items
// through ItemsOfIds and go into a CCommandBars, which keeps each toolbar's current items beside
// its defaults. The customise sheet edits that same object through a reference and reports the
// number of each changed toolbar. Layouts travel as text through a settings store, and a toolbar
// that equals its defaults stores an empty text. In MainBars toolbar 0 is Standard and toolbar 1
// is Data, and the tests rely on these numbers.
constexpr int kHiddenStandard[] = {ID_FILE_LOAD_MEASUREMENT_PLAN};
constexpr int kHiddenData[] = {ID_DATA_SHOW_RAW_PINGS};

// Turns items back into the list form that ItemsOfIds takes, with 0 for a separator, so whole
// toolbars compare at once. Both kinds of menu become -1 and cannot be told apart here.
std::vector<int> IdsOf(const BarItems& items)
{
    std::vector<int> ids;
    for (const BarItem& i : items)
        ids.push_back(i.kind == BAR_SEPARATOR ? 0 : i.kind == BAR_COMMAND ? i.id : -1);
    return ids;
}

// The main frame's two toolbars as the program makes them.
CCommandBars MainBars()
{
    CCommandBars bars;
    // The order of these two calls gives the toolbars their numbers.
    bars.AddToolbar("Standard", ItemsOfIds(StandardToolbarIds(), kHiddenStandard));
    bars.AddToolbar("Data", ItemsOfIds(DataToolbarIds(), kHiddenData));
    return bars;
}

// Uses the full id lists, not the items of MainBars, so the buttons hidden at the start are
// included and can still be offered on the commands page. An id of 0 is a separator and has no
// text.
std::vector<CommandText> ToolbarTexts()
{
    std::vector<CommandText> extra;
    for (std::span<const int> ids : {StandardToolbarIds(), DataToolbarIds()})
        for (int id : ids)
            if (id != 0)
                extra.push_back({id, FindMenuText(id)});
    return extra;
}

// The result refers into the vector passed in, so the vector must be a variable that outlives it.
const Category& CategoryNamed(const std::vector<Category>& categories, const std::string& name)
{
    auto it = std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.name == name; });
    EXPECT_NE(it, categories.end()) << name;
    return *it;
}

// Finds the first entry whose text matches exactly. A missing one is recorded as a failure and
// gives -1, and the test goes on.
int EntryOf(const std::vector<CommandEntry>& entries, const std::string& text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == text)
            return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << text;
    return -1;
}

// Accepts the whole range of command ids, so the tests of the stored form do not depend on which
// commands the menus contain.
const std::function<bool(int)> kAnyCommand = [](int id) { return id >= kFirstCommandId && id <= kLastCommandId; };

TEST(CommandBarsTest, ToolbarItemsLeaveOutTheirSkippedButtonsAndDoubledSeparators)
{
    struct Case {
        const char* what;
        std::vector<int> ids, skip, expected;
    };
    // A separator survives only between two buttons that remain. Leaving 2 out of {1, 0, 2, 0, 3}
    // would give {1, 0, 0, 3}, and the doubled separator shrinks to one: {1, 0, 3}. At either end
    // there is nothing to part, so it goes.
    const Case cases[] = {
        {"plain", {1, 0, 2}, {}, {1, 0, 2}},
        {"a skipped button between two separators", {1, 0, 2, 0, 3}, {2}, {1, 0, 3}},
        {"a group that empties at the start", {2, 0, 3}, {2}, {3}},
        {"a group that empties at the end", {1, 0, 2}, {2}, {1}},
        {"separators only", {0, 0}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdsOf(ItemsOfIds(c.ids, c.skip)), c.expected) << c.what;

    const CCommandBars bars = MainBars();
    const std::vector<int> standard = IdsOf(bars.Bar(0).items);
    EXPECT_EQ(std::count(standard.begin(), standard.end(), ID_FILE_LOAD_MEASUREMENT_PLAN), 0);
    EXPECT_EQ(std::count(standard.begin(), standard.end(), ID_FILE_OPEN_DATA_FILE), 1);
    const std::vector<int> data = IdsOf(bars.Bar(1).items);
    EXPECT_EQ(std::count(data.begin(), data.end(), ID_DATA_SHOW_RAW_PINGS), 0);
    EXPECT_EQ(data.front(), ID_DATA_FIRST);
    // The hidden buttons are left out before the toolbar is added, so their absence belongs to the
    // defaults and does not count as a change.
    EXPECT_FALSE(bars.IsChanged(0));
    EXPECT_EQ(bars.Save(0), "") << "nothing is stored for a toolbar as it started";
}

TEST(CommandBarsTest, TheCommandsPageHasTheMenusAllCommandsTheBuiltInMenusAndNewMenu)
{
    const std::vector<Category> categories = BuildCategories(MenuBarDefs(), ToolbarTexts());
    std::vector<std::string> names;
    for (const Category& c : categories)
        names.push_back(c.name);
    // The menus come first, in the order of the menu bar, and the three fixed categories follow.
    EXPECT_EQ(names, (std::vector<std::string>{"File", "Processing", "View", "Window", "Help", "All Commands",
                                               "Built-in Menus", "New Menu"}));

    // A menu's category: its commands in menu order, without mnemonics, shortcuts or the list
    // of recent workspaces; a submenu's commands belong to it.
    const Category& file = CategoryNamed(categories, "File");
    EXPECT_EQ(file.entries.front().text, "New Workspace");
    EXPECT_EQ(file.entries.front().item, BarItem::Command(ID_FILE_NEW));
    EXPECT_GE(EntryOf(file.entries, "Open Data File..."), 0);
    const Category& view = CategoryNamed(categories, "View");
    EXPECT_GE(EntryOf(view.entries, "Standard"), 0);

    // "All Commands": each command once, the toolbars' own commands among them, by text.
    const Category& all = CategoryNamed(categories, "All Commands");
    std::set<int> ids;
    for (const CommandEntry& e : all.entries) {
        // The second part of insert's result is false for an id already in the set, so a command
        // that stands in a menu and on a toolbar must have been merged into one entry.
        EXPECT_TRUE(ids.insert(e.item.id).second) << e.text;
        EXPECT_EQ(e.item.kind, BAR_COMMAND);
    }
    EXPECT_GE(EntryOf(all.entries, "First"), 0);
    // This button is hidden on the Data toolbar from the start, and the page must still offer it.
    EXPECT_GE(EntryOf(all.entries, "Show Raw Pings"), 0);
    // The order ignores case. The texts are copied because the lowering is done in place.
    EXPECT_TRUE(std::is_sorted(all.entries.begin(), all.entries.end(), [](const CommandEntry& a, const CommandEntry& b) {
        std::string x = a.text, y = b.text;
        std::transform(x.begin(), x.end(), x.begin(), ::tolower);
        std::transform(y.begin(), y.end(), y.begin(), ::tolower);
        return x < y;
    }));

    const Category& builtin = CategoryNamed(categories, "Built-in Menus");
    ASSERT_EQ(builtin.entries.size(), MenuBarDefs().size());
    // The number is the menu's position in the menu bar, counted from 0: File, Processing, View,
    // Window.
    EXPECT_EQ(builtin.entries[3].item, BarItem::BuiltinMenu(3));
    EXPECT_EQ(builtin.entries[3].text, "Window");
    const Category& newMenu = CategoryNamed(categories, "New Menu");
    ASSERT_EQ(newMenu.entries.size(), 1u);
    EXPECT_EQ(newMenu.entries[0].item, BarItem::NewMenu("New Menu"));

    // An update rule's text replaces the resource's.
    const std::vector<Category> retitled = BuildCategories(
        MenuBarDefs(), {}, [](int id) { return id == ID_APP_ABOUT ? std::string("&About Brisel...") : std::string(); });
    // The new text is given with its ampersand and found without it, so replaced texts are cleaned
    // like those of the resource.
    EXPECT_GE(EntryOf(CategoryNamed(retitled, "Help").entries, "About Brisel..."), 0);

    // The filter accepts what the categories contain. A recent-workspace entry is a command of the
    // program but is left out of the categories, so it is not known here either.
    const std::function<bool(int)> known = KnownCommands(categories);
    EXPECT_TRUE(known(ID_DATA_PLAY));
    EXPECT_TRUE(known(ID_CUSTOMIZE));
    EXPECT_FALSE(known(ID_FILE_MRU_FILE1));
    EXPECT_FALSE(known(12345));
}

TEST(CommandBarsTest, DisplayTextDropsMnemonicsAndShortcuts)
{
    // A single ampersand goes and a double one becomes a real one; everything from the tab on is
    // the shortcut and is cut. An ampersand at the very end has no letter to mark and simply
    // disappears, leaving the space before it.
    const std::pair<const char*, const char*> cases[] = {
        {"&New Workspace\tCtrl+N", "New Workspace"},
        {"Save Workspace &As...", "Save Workspace As..."},
        {"Tom && Jerry", "Tom & Jerry"},
        {"plain", "plain"},
        {"trailing &", "trailing "},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(DisplayText(text), shown) << text;
}

TEST(CommandBarsTest, AStoredLayoutComesBackAsItWasLeft)
{
    CCommandBars bars = MainBars();
    // The edits put one item of each kind on the toolbar, so the round trip covers the whole
    // stored form. A position past the end, such as 100, means the end.
    ASSERT_TRUE(bars.Insert(1, 0, BarItem::Command(ID_FILE_OPEN_DATA_FILE)));
    ASSERT_TRUE(bars.Insert(1, 1, BarItem::Separator()));
    ASSERT_TRUE(bars.Insert(1, 100, BarItem::BuiltinMenu(2)));
    // The title contains the characters that the stored form uses itself (; : | , and %) and some
    // UTF-8 bytes. It comes back whole only if it is escaped on writing and restored on reading.
    BarItem menu = BarItem::NewMenu("Mine; 100% :|, \xC3\xA9t\xC3\xA9");
    ASSERT_TRUE(bars.Insert(1, 100, menu));
    // Valid only until the next change in front of it: the Remove below moves the menu one place
    // down, so the menu has to be filled first.
    const size_t menuAt = bars.Bar(1).items.size() - 1;
    ASSERT_TRUE(bars.InsertIntoMenu(1, menuAt, 0, ID_APP_ABOUT));
    // Inside a menu 0 stands for a separator, and 9 lies past the end and appends. The menu ends
    // up as About, separator, Export Raw Data.
    ASSERT_TRUE(bars.InsertIntoMenu(1, menuAt, 9, 0));
    ASSERT_TRUE(bars.InsertIntoMenu(1, menuAt, 9, ID_FILE_EXPORT_RAW));
    // Items 0 and 1 were inserted above, so index 3 is what used to be item 1.
    ASSERT_TRUE(bars.Remove(1, 3)); // a button of the first group
    ASSERT_TRUE(bars.IsChanged(1));

    MemorySettingsStore settings;
    bars.SaveTo(settings, "CommandBars");
    std::string stored;
    ASSERT_TRUE(settings.ReadString("CommandBars", "Data.Buttons", stored));
    // A search from the end that may only match at 0 is a test for a prefix: the text must open
    // with "1|" and then a command, the first item inserted above.
    EXPECT_EQ(stored.rfind("1|c", 0), 0u) << stored;
    ASSERT_TRUE(settings.ReadString("CommandBars", "Standard.Buttons", stored));
    EXPECT_EQ(stored, "") << "an unchanged toolbar stores nothing";

    CCommandBars again = MainBars();
    // The count of built-in menus goes along so that a stored menu number can be checked against
    // it.
    again.LoadFrom(settings, "CommandBars", kAnyCommand, MenuBarDefs().size());
    EXPECT_EQ(again.Bar(1).items, bars.Bar(1).items);
    EXPECT_EQ(again.Bar(0).items, again.Bar(0).defaults);
    EXPECT_EQ(again.Bar(1).items.back().title, "Mine; 100% :|, \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(again.Bar(1).items.back().commands, (std::vector<int>{ID_APP_ABOUT, 0, ID_FILE_EXPORT_RAW}));

    // Reset gives the first buttons back, and nothing is stored for them any more.
    again.Reset(1);
    EXPECT_FALSE(again.IsChanged(1));
    again.SaveTo(settings, "CommandBars");
    // The empty text is really written: it has to replace the layout saved before, or the old
    // buttons would return at the next load.
    ASSERT_TRUE(settings.ReadString("CommandBars", "Data.Buttons", stored));
    EXPECT_EQ(stored, "");
}

TEST(CommandBarsTest, ADamagedOrForeignLayoutLeavesTheFirstButtons)
{
    // The loops run up to and including the limit, so each text is one element too long.
    // Separators fill them because they may repeat; repeated commands would raise a second
    // question.
    std::string tooMany = "1|";
    for (size_t i = 0; i <= kMaxItems; ++i)
        tooMany += (i ? ";s" : "s");
    std::string longMenu = "1|nM:";
    for (size_t i = 0; i <= kMaxMenuCommands; ++i)
        longMenu += (i ? ",0" : "0");
    const std::string longTitle = "1|n" + std::string(kMaxTitle + 1, 'x') + ":";
    // Loading is all or nothing: "1|c32927;" begins with a good item, but the empty one after its
    // semicolon spoils the whole text. Other rows have a different leading number or none, an
    // unknown item letter, a number that is missing or malformed, a menu without title or colon,
    // and broken percent escapes.
    const std::string cases[] = {
        "",         "2|c32927",  "c32927",   "1|x5",     "1|c",       "1|c12a",   "1|c-5",
        "1|c1234567", "1|b",     "1|s1",     "1|n:",     "1|nabc",    "1|n%4:",   "1|n%ZZ:",
        "1|nM:1,,2", "1|nM:a",   "1|c32927;", tooMany,   longMenu,    longTitle,
    };
    for (const std::string& text : cases) {
        CCommandBars bars = MainBars();
        EXPECT_FALSE(bars.Load(1, text, kAnyCommand, MenuBarDefs().size())) << text.substr(0, 40);
        EXPECT_EQ(bars.Bar(1).items, bars.Bar(1).defaults) << text.substr(0, 40);
    }
    CCommandBars bars = MainBars();
    EXPECT_FALSE(bars.Load(7, "1|c32927", kAnyCommand, 5)) << "no such toolbar";
}

TEST(CommandBarsTest, ALayoutDropsWhatThisProgramDoesNotHave)
{
    CCommandBars bars = MainBars();
    const auto known = [](int id) { return id == ID_FILE_OPEN_DATA_FILE || id == ID_APP_ABOUT; };
    // Unknown content is dropped, while a malformed text is refused as a whole. Here 99999 is not
    // known, b7 lies beyond the 5 menus and the second c32927 is a repeat, so three items remain.
    // The menu loses its 99999 and keeps 57664 and the separator.
    ASSERT_TRUE(bars.Load(1, "1|c32927;c99999;b7;b1;c32927;nM:57664,99999,0", known, 5));
    ASSERT_EQ(bars.Bar(1).items.size(), 3u);
    EXPECT_EQ(bars.Bar(1).items[0], BarItem::Command(ID_FILE_OPEN_DATA_FILE));
    EXPECT_EQ(bars.Bar(1).items[1], BarItem::BuiltinMenu(1));
    EXPECT_EQ(bars.Bar(1).items[2].commands, (std::vector<int>{ID_APP_ABOUT, 0}));
    // An emptied toolbar is a layout too.
    ASSERT_TRUE(bars.Load(0, "1|", known, 5));
    EXPECT_TRUE(bars.Bar(0).items.empty());
    // "1|" is a layout without items, and an empty text is no layout at all. The two must stay
    // different, or a toolbar that the user emptied would get its first buttons back.
    EXPECT_EQ(bars.Save(0), "1|");
}

TEST(CommandBarsTest, EditsStayInsideTheToolbarAndShowACommandOnce)
{
    CCommandBars bars;
    constexpr int kIds[] = {ID_DATA_FIRST, ID_DATA_NEXT};
    bars.AddToolbar("T", ItemsOfIds(kIds));
    EXPECT_FALSE(bars.Insert(0, 0, BarItem::Command(ID_DATA_NEXT))) << "already there";
    // 0 means a separator in the id lists and is no command, so it is refused as a button. A menu
    // without a title is refused too, and the stored form does not accept one either.
    EXPECT_FALSE(bars.Insert(0, 0, BarItem::Command(0)));
    EXPECT_FALSE(bars.Insert(0, 0, BarItem::NewMenu("")));
    EXPECT_FALSE(bars.Insert(1, 0, BarItem::Command(ID_DATA_LAST))) << "no such toolbar";
    EXPECT_TRUE(bars.Insert(0, 99, BarItem::Command(ID_DATA_LAST)));
    EXPECT_EQ(IdsOf(bars.Bar(0).items), (std::vector<int>{ID_DATA_FIRST, ID_DATA_NEXT, ID_DATA_LAST}));
    EXPECT_TRUE(bars.Insert(0, 0, BarItem::Separator()));
    EXPECT_TRUE(bars.Insert(0, 0, BarItem::Separator())) << "separators may repeat";
    EXPECT_TRUE(bars.Insert(0, 0, BarItem::BuiltinMenu(0)));
    EXPECT_FALSE(bars.Insert(0, 0, BarItem::BuiltinMenu(0)));
    // The toolbar now holds a built-in menu, two separators and three commands, so the valid
    // indexes are 0 to 5 and 6 is the first one outside, both as a source and as a target.
    EXPECT_FALSE(bars.Remove(0, 6));
    EXPECT_FALSE(bars.Move(0, 0, 6));
    EXPECT_TRUE(bars.Move(0, 0, 5));
    EXPECT_EQ(bars.Bar(0).items.back(), BarItem::BuiltinMenu(0));
    // The menu has just moved to index 5, so it is the item asked for here.
    EXPECT_FALSE(bars.InsertIntoMenu(0, 5, 0, ID_DATA_STOP)) << "a built-in menu keeps its own items";
    // The limit of buttons.
    CCommandBars full;
    full.AddToolbar("T", {});
    // Separators are the one kind that may repeat without limit, so they can fill a toolbar.
    // Exactly kMaxItems fit, and the next one is refused.
    for (size_t i = 0; i < kMaxItems; ++i)
        ASSERT_TRUE(full.Insert(0, i, BarItem::Separator()));
    EXPECT_FALSE(full.Insert(0, 0, BarItem::Separator()));
}

// The commands page over the main frame's toolbars, with what the window was told to show.
class CustomizeSheetTest : public ::testing::Test {
protected:
    // The sheet is offered both toolbars under their titles, and its callback notes the number of
    // each toolbar it changed.
    CustomizeSheetTest()
        : bars(MainBars()),
          sheet(bars, BuildCategories(MenuBarDefs(), ToolbarTexts()), {0, 1}, {"Standard", "Data"},
                [this](size_t bar) { changed.push_back(bar); })
    {
    }
    // The category has to be chosen first, because the command's position is looked up in the list
    // of the current category. With an unknown category the old one stays, and a command missing
    // from it fails the test.
    void Choose(const std::string& category, const std::string& command)
    {
        for (size_t i = 0; i < sheet.Categories().size(); ++i)
            if (sheet.Categories()[i].name == category)
                sheet.SelectCategory(static_cast<int>(i));
        sheet.SelectCommand(EntryOf(sheet.Commands(), command));
    }
    // Rows that lie inside a menu are indented by two spaces, so a comparison also shows whether a
    // command stands on the toolbar or in the menu above it.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CCustomizeSheet::Row& r : sheet.Rows())
            texts.push_back((r.child >= 0 ? "  " : "") + r.text);
        return texts;
    }

    // Members are built in the order of declaration: the sheet refers to `bars` and its callback
    // writes to `changed`, so both must stay in front of it.
    CCommandBars bars;
    std::vector<size_t> changed;
    CCustomizeSheet sheet;
};

TEST_F(CustomizeSheetTest, AddAndRemoveACommandOnData)
{
    EXPECT_EQ(sheet.GetCategory(), 0);
    EXPECT_EQ(sheet.GetBar(), 0);
    sheet.SelectBar(1);
    EXPECT_EQ(sheet.ChosenToolbar(), 1);
    const std::vector<std::string> before = Texts();
    EXPECT_EQ(before.front(), "First");
    EXPECT_FALSE(sheet.CanReset());
    // Choosing a toolbar leaves no row chosen, so there is nothing to remove yet.
    EXPECT_FALSE(sheet.CanRemove());

    // No row chosen: at the end.
    Choose("File", "Open Data File...");
    ASSERT_TRUE(sheet.CanAdd());
    ASSERT_TRUE(sheet.Add());
    EXPECT_EQ(Texts().back(), "Open Data File...");
    // The new row becomes the chosen one. It was appended, so its index equals the former number
    // of rows.
    EXPECT_EQ(sheet.GetRow(), static_cast<int>(before.size()));
    EXPECT_EQ(changed, std::vector<size_t>{1});
    EXPECT_TRUE(sheet.CanReset());
    // Twice on one toolbar: refused.
    EXPECT_FALSE(sheet.Add());
    // After the chosen row.
    sheet.SelectRow(0);
    Choose("All Commands", "Data Validation...");
    ASSERT_TRUE(sheet.Add());
    EXPECT_EQ(Texts()[1], "Data Validation...");
    EXPECT_EQ(sheet.GetRow(), 1);

    // Remove keeps a row chosen, the one that took the place.
    ASSERT_TRUE(sheet.Remove());
    EXPECT_EQ(Texts()[1], before[1]);
    // The choice stays at index 1, so pressing Remove again would take the next button.
    EXPECT_EQ(sheet.GetRow(), 1);
    // Move the chosen row up and down, not past the ends.
    sheet.SelectRow(0);
    EXPECT_FALSE(sheet.CanMoveUp());
    ASSERT_TRUE(sheet.MoveDown());
    EXPECT_EQ(Texts()[1], "First");
    // The choice follows the moved row, which is why MoveUp below brings the same button back.
    EXPECT_EQ(sheet.GetRow(), 1);
    ASSERT_TRUE(sheet.MoveUp());
    EXPECT_EQ(Texts()[0], "First");
    sheet.SelectRow(static_cast<int>(Texts().size()) - 1);
    EXPECT_FALSE(sheet.CanMoveDown());

    // Reset: the first buttons, and the window told.
    changed.clear();
    // The sheet returns to the defaults in one step: the window is told once for the toolbar, and
    // the chosen row is given up because it may no longer exist.
    sheet.Reset();
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(changed, std::vector<size_t>{1});
    EXPECT_FALSE(sheet.CanReset());
    EXPECT_EQ(sheet.GetRow(), -1);
}

TEST_F(CustomizeSheetTest, DragsDropBeforeTheRowAndMoveRows)
{
    sheet.SelectBar(1);
    const std::vector<std::string> before = Texts();
    // A dropped command goes before the row it is dropped on, while Add puts it after the chosen
    // row.
    Choose("Help", "Release Notes");
    // Dropped on row 2: before it.
    ASSERT_TRUE(sheet.Drop(sheet.GetCommand(), 2));
    EXPECT_EQ(Texts()[2], "Release Notes");
    EXPECT_EQ(Texts()[3], before[2]);
    // Past the last row: at the end.
    Choose("Help", "Halvane Home Page");
    ASSERT_TRUE(sheet.Drop(sheet.GetCommand(), 999));
    EXPECT_EQ(Texts().back(), "Halvane Home Page");
    EXPECT_FALSE(sheet.Drop(99, 0)) << "no such command";
    // A row dragged onto another goes before it.
    const int last = static_cast<int>(Texts().size()) - 1;
    ASSERT_TRUE(sheet.DropRow(last, 0));
    EXPECT_EQ(Texts()[0], "Halvane Home Page");
    ASSERT_TRUE(sheet.DropRow(0, 999));
    EXPECT_EQ(Texts().back(), "Halvane Home Page");
    // Moving rows does not change their number, so `last` still names the final row.
    EXPECT_FALSE(sheet.DropRow(last, last)) << "onto itself";
}

TEST_F(CustomizeSheetTest, ANewMenuTakesCommandsAndABuiltInMenuShowsOnce)
{
    sheet.SelectBar(0);
    // Clears the choice, so that Add appends the menu at the end of the toolbar.
    sheet.SelectRow(-1);
    Choose("New Menu", "New Menu");
    ASSERT_TRUE(sheet.Add());
    // The menu's commands follow as rows of their own, so menuRow + 1 is the first of them. The
    // row numbers below count from here.
    const int menuRow = sheet.GetRow();
    EXPECT_EQ(Texts().back(), "New Menu");
    // Commands added on the menu's row go into the menu, in the order added.
    Choose("File", "Export Raw Data...");
    ASSERT_TRUE(sheet.Add());
    Choose("File", "Export Processed Data...");
    ASSERT_TRUE(sheet.Add());
    // The last command added is the chosen row and lies inside the menu, so the separator goes
    // into the menu and not onto the toolbar.
    ASSERT_TRUE(sheet.AddSeparator());
    std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string>{"New Menu", "  Export Raw Data...", "  Export Processed Data...",
                                        "  (separator)"}));
    const BarItem& menu = bars.Bar(0).items.back();
    EXPECT_EQ(menu.commands, (std::vector<int>{ID_FILE_EXPORT_RAW, ID_FILE_EXPORT_PROCESSED, 0}));
    // A menu's command moves inside it only, and is removed from it.
    sheet.SelectRow(menuRow + 2);
    // The chosen row is Export Processed Data, the second in the menu. One step up makes it the
    // first, and there it stops, although the menu's own row is still above it.
    ASSERT_TRUE(sheet.MoveUp());
    EXPECT_EQ(bars.Bar(0).items.back().commands, (std::vector<int>{ID_FILE_EXPORT_PROCESSED, ID_FILE_EXPORT_RAW, 0}));
    EXPECT_FALSE(sheet.CanMoveUp());
    EXPECT_FALSE(sheet.DropRow(menuRow + 1, 0)) << "out of its menu";
    // Takes away only the chosen command; the menu keeps the other one and its separator.
    ASSERT_TRUE(sheet.Remove());
    EXPECT_EQ(bars.Bar(0).items.back().commands, (std::vector<int>{ID_FILE_EXPORT_RAW, 0}));

    Choose("Built-in Menus", "Window");
    sheet.SelectRow(0);
    ASSERT_TRUE(sheet.Add());
    // Row 0 was chosen, so the menu lands at index 1; 3 is the position of Window in the menu bar.
    EXPECT_EQ(bars.Bar(0).items[1], BarItem::BuiltinMenu(3));
    EXPECT_FALSE(sheet.Add()) << "a built-in menu shows once";

    // The whole layout is what comes back from the settings.
    MemorySettingsStore settings;
    bars.SaveTo(settings, "CommandBars");
    CCommandBars again = MainBars();
    // The filter is made from the sheet's own categories, so whatever the sheet could add is
    // accepted when the layout is read back.
    again.LoadFrom(settings, "CommandBars", KnownCommands(sheet.Categories()), MenuBarDefs().size());
    EXPECT_EQ(again.Bar(0).items, bars.Bar(0).items);
}

TEST_F(CustomizeSheetTest, ButtonRowsMayShowTheirOwnTexts)
{
    sheet.SelectBar(1);
    sheet.SetButtonText([](int id) { return "#" + std::to_string(id); });
    EXPECT_EQ(Texts().front(), "#" + std::to_string(ID_DATA_FIRST));
    // The separator's row keeps its own text: the function is used for buttons only.
    EXPECT_EQ(Texts()[7], "(separator)");
}

TEST(CustomizeSheetBarsTest, OnlyTheOfferedToolbarsShowAndNamesFillMissingTitles)
{
    CCommandBars bars = MainBars();
    // Toolbar 7 does not exist and drops out of the offer. No titles are given, so the remaining
    // toolbar shows under its own name.
    CCustomizeSheet sheet(bars, {}, {1, 7}, {}, {});
    ASSERT_EQ(sheet.BarTitles(), std::vector<std::string>{"Data"});
    // This is the toolbar's number in CCommandBars, not its place in the sheet's list, where it is
    // the first.
    EXPECT_EQ(sheet.ChosenToolbar(), 1);
    // Without categories there is nothing to choose, which is told as -1, and so there is nothing
    // to add.
    EXPECT_EQ(sheet.GetCategory(), -1);
    EXPECT_FALSE(sheet.CanAdd());
    sheet.SelectBar(4);
    // Position 4 is not in the list, so no toolbar is chosen. The sheet then shows no rows and
    // refuses edits instead of falling back to another toolbar.
    EXPECT_EQ(sheet.ChosenToolbar(), -1);
    EXPECT_TRUE(sheet.Rows().empty());
    EXPECT_FALSE(sheet.AddSeparator());
}

} // namespace
