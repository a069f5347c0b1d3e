// The toolbars' buttons as the customise sheet changes them. CCommandBars keeps each toolbar's
// items beside the items it starts with, and their stored form (the values "<toolbar>.Buttons"
// of "CommandBars"); BuildCategories fills the sheet's commands page from the menu bar; and
// CCustomizeSheet is the commands page itself: a category and its commands, a toolbar and its
// buttons, and the edits between them.
#pragma once

#include "shell/Commands.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

class ISettingsStore;

namespace commandbars {

enum ItemKind {
    BAR_COMMAND,      // a button of a command
    BAR_SEPARATOR,    // the line between two groups of buttons
    BAR_BUILTIN_MENU, // a button showing a menu of the menu bar
    BAR_NEW_MENU,     // a button showing a menu of the user's own commands
};

struct BarItem {
    ItemKind kind = BAR_COMMAND;
    int id = 0;                // the command, or the built-in menu's index in the menu bar
    std::string title;         // a new menu's title
    std::vector<int> commands; // a new menu's commands; 0 is a separator
    bool operator==(const BarItem&) const = default;

    static BarItem Command(int id) { return {BAR_COMMAND, id, {}, {}}; }
    static BarItem Separator() { return {BAR_SEPARATOR, 0, {}, {}}; }
    static BarItem BuiltinMenu(int index) { return {BAR_BUILTIN_MENU, index, {}, {}}; }
    static BarItem NewMenu(std::string title) { return {BAR_NEW_MENU, 0, std::move(title), {}}; }
};
using BarItems = std::vector<BarItem>;

// The items of a toolbar given as command ids, 0 a separator; the ids of skip are left out
// (with a separator that would then follow another or start the bar).
BarItems ItemsOfIds(std::span<const int> ids, std::span<const int> skip = {});

// What a stored layout may hold at most.
inline constexpr size_t kMaxItems = 200;
inline constexpr size_t kMaxMenuCommands = 100;
inline constexpr size_t kMaxTitle = 64;
inline constexpr const char* kStoredSuffix = ".Buttons";
inline constexpr const char* kNewMenuTitle = "New Menu";

struct Toolbar {
    std::string name;
    BarItems defaults;
    BarItems items;
};

class CCommandBars {
public:
    // Adds a toolbar that starts with its defaults; gives its index.
    size_t AddToolbar(std::string name, const BarItems& defaults);
    size_t Count() const { return m_bars.size(); }
    const Toolbar& Bar(size_t bar) const { return m_bars.at(bar); }
    // The index of the toolbar of that name; -1 when there is none.
    int Find(const std::string& name) const;

    // The edits; each is false (and changes nothing) for a place outside the toolbar, a command
    // the toolbar already shows, or a toolbar that would grow past kMaxItems.
    // Inserts before item at; at the end when at is past the last item.
    bool Insert(size_t bar, size_t at, BarItem item);
    bool Remove(size_t bar, size_t at);
    // Moves item from so that it stands at index to afterwards.
    bool Move(size_t bar, size_t from, size_t to);
    // The commands of a new menu: insert before at (at the end when past it), remove, move.
    bool InsertIntoMenu(size_t bar, size_t menu, size_t at, int command);
    bool RemoveFromMenu(size_t bar, size_t menu, size_t at);
    bool MoveInMenu(size_t bar, size_t menu, size_t from, size_t to);
    // The toolbar's buttons as it started with.
    void Reset(size_t bar);
    bool IsChanged(size_t bar) const;

    // The stored form of the toolbar's items; "" while they are the defaults.
    std::string Save(size_t bar) const;
    // Reads a stored form back. Commands known refuses and menus of an index from menuCount on
    // are dropped; an empty text, one of another form or one past the limits leaves the
    // defaults and gives false.
    bool Load(size_t bar, const std::string& text, const std::function<bool(int)>& known, size_t menuCount);
    // Every toolbar under "<name>.Buttons" of the section.
    void SaveTo(ISettingsStore& settings, const std::string& section) const;
    void LoadFrom(const ISettingsStore& settings, const std::string& section, const std::function<bool(int)>& known,
                  size_t menuCount);

private:
    bool Holds(const BarItems& items, const BarItem& item) const;
    std::vector<Toolbar> m_bars;
};

// A command's menu text as a list shows it: no mnemonic mark, no shortcut.
std::string DisplayText(const std::string& menuText);

// One entry of the commands page: what it puts on a toolbar and its text.
struct CommandEntry {
    BarItem item;
    std::string text;
};
struct Category {
    std::string name;
    std::vector<CommandEntry> entries;
};
inline constexpr const char* kAllCommands = "All Commands";
inline constexpr const char* kBuiltinMenus = "Built-in Menus";
inline constexpr const char* kNewMenu = "New Menu";

// A command without a menu entry that a toolbar carries, with its text.
struct CommandText {
    int id;
    std::string text;
};
// The commands page: a category for each menu of the bar with the commands of its items (those
// of its submenus too), "All Commands" with every one of them and of extra in the order of their
// texts, "Built-in Menus" with the bar's menus and "New Menu". retitle gives the item text a
// command's update rule shows instead of its menu text, or "" to keep the menu's.
std::vector<Category> BuildCategories(std::span<const MenuDef> menus, std::span<const CommandText> extra,
                                      const std::function<std::string(int)>& retitle = {});
// The commands a toolbar may hold: those of the categories.
std::function<bool(int)> KnownCommands(const std::vector<Category>& categories);

// The commands page of the customise sheet over some toolbars of a CCommandBars. Every edit
// calls changed with the toolbar it changed, so that the window shows the new buttons at once.
class CCustomizeSheet {
public:
    static constexpr const char* kCaption = "Customize";
    static constexpr const char* kCommandsPage = "Commands";

    // bars: the toolbars the sheet offers, in its order; titles: the names it shows them by.
    CCustomizeSheet(CCommandBars& bars, std::vector<Category> categories, std::vector<size_t> shownBars,
                    std::vector<std::string> titles, std::function<void(size_t bar)> changed);

    const std::vector<Category>& Categories() const { return m_categories; }
    int GetCategory() const { return m_nCategory; }
    void SelectCategory(int index);
    // The entries of the chosen category; none without one.
    const std::vector<CommandEntry>& Commands() const;
    int GetCommand() const { return m_nCommand; }
    void SelectCommand(int index);

    const std::vector<std::string>& BarTitles() const { return m_titles; }
    int GetBar() const { return m_nBar; }
    void SelectBar(int index);
    // The toolbar's index in the CCommandBars of the chosen bar; -1 without one.
    int ChosenToolbar() const;

    // The chosen toolbar's buttons, a new menu's commands after it one level in.
    struct Row {
        size_t item = 0;
        int child = -1; // the command's place in the menu; -1 for the toolbar's item itself
        BarItem shown;  // what the row shows (a new menu's command as a command item)
        std::string text;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows() const;
    int GetRow() const { return m_nRow; }
    void SelectRow(int index);

    // Add puts the chosen command after the chosen row (into a new menu when the row is one or
    // one of its commands; at the end without a row) and chooses its row.
    bool CanAdd() const;
    bool Add();
    // A command dropped on row (past the last row: at the end): before that row, into the
    // menu when it is a new menu's row.
    bool Drop(int command, int row);
    // A row dragged to row to (top-level rows among themselves, a menu's commands within it).
    bool DropRow(int from, int to);
    bool CanRemove() const { return m_nRow >= 0; }
    bool Remove();
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool MoveUp();
    bool MoveDown();
    // A separator after the chosen row (at the end without one).
    bool CanAddSeparator() const;
    bool AddSeparator();
    bool CanReset() const;
    void Reset();
    // The text of a toolbar item in the lists.
    std::string TextOf(const BarItem& item) const;
    // The text a toolbar's command row shows, when it is not the command's text in the
    // categories (a data window's commands are named there with their toolbar).
    void SetButtonText(std::function<std::string(int id)> text) { m_buttonText = std::move(text); }

private:
    bool InsertAt(const BarItem& item, int row, bool after);
    // Moves the chosen row one place up (-1) or down (1); the move must be possible.
    bool MoveBy(int step);
    void Changed(size_t bar);
    int RowOf(size_t item, int child) const;

    CCommandBars& m_bars;
    std::vector<Category> m_categories;
    std::vector<size_t> m_shown;
    std::vector<std::string> m_titles;
    std::function<void(size_t)> m_changed;
    std::function<std::string(int)> m_buttonText;
    int m_nCategory = -1;
    int m_nCommand = -1;
    int m_nBar = -1;
    int m_nRow = -1;
};

} // namespace commandbars
