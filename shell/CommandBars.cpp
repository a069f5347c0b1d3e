/*
 * Keeps customizable toolbars as lists of items beside their defaults, converts those lists to and
 * from a settings string, and works out the edits of a customize dialog. CCommandBars holds the
 * lists and refuses edits that break its limits or repeat a command. CCustomizeSheet shows the
 * chosen bar as flat rows, turns a row into an item index and a child index, passes the edit to
 * CCommandBars, reports it through a callback and then finds the row again. BuildCategories
 * supplies the commands on offer, and KnownCommands makes from them a filter that loading can use.
 * Toolbars must be added before LoadFrom, which walks only the bars that exist.
 */
#include "shell/CommandBars.h"

#include "platform/AsciiCase.h"
#include "shell/SettingsStore.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace commandbars {

namespace {

// Every stored layout starts with this prefix, and Load refuses text that starts otherwise. A
// command 12, a separator and a new menu "My" with 5, a separator and 6 are stored as
// "1|c12;s;nMy:5,0,6".
constexpr const char* kFormat = "1|";
constexpr const char* kSeparatorText = "(separator)";

bool SkipId(std::span<const int> skip, int id) { return std::find(skip.begin(), skip.end(), id) != skip.end(); }

// Percent-escapes the characters the stored form uses, and every byte outside printable ASCII.
std::string Escape(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: a byte from 0x80 up could be negative as a plain char, and c
    // >> 4 would then index before kHex.
    for (unsigned char c : text) {
        // These five characters have a meaning in the stored form, so a title "A:B" becomes
        // "A%3AB" and its colon can't be taken for the end of the title.
        if (c < 0x20 || c >= 0x7F || c == '%' || c == ';' || c == ':' || c == ',' || c == '|') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The value of one hex digit in either case, or -1 for another character. Escape writes capitals
// only, but small letters are read too.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses Escape. Gives false when a '%' lacks two hex digits after it; out then holds the part
// decoded so far, so a caller must not use it.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// A whole, non-negative decimal number of at most six digits.
bool ParseNumber(std::string_view text, int& value)
{
    // Six digits always fit an int, so from_chars can't overflow here. It also takes a leading
    // minus, which is why the sign is checked below, and it stops at the first non-digit, which is
    // why the end is compared.
    if (text.empty() || text.size() > 6)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Cuts at each separator and keeps empty parts, so the result has at least one part: "a;;b" gives
// "a", "" and "b". LoadItem and ParseNumber refuse the empty ones. The parts are views into text,
// which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A letter and a number: built by appending, since GCC 12 at -O3 warns falsely about the
// overlap of a literal prepended to a temporary string.
std::string Tagged(char tag, int id)
{
    std::string text(1, tag);
    text += std::to_string(id);
    return text;
}

// Writes the item in the form LoadItem reads: a letter for the kind, then the id or, for a new
// menu, the escaped title, a colon and the command ids. The two must change together. A 0 in a
// menu's list stands for a separator.
std::string SaveItem(const BarItem& item)
{
    switch (item.kind) {
    case BAR_COMMAND:
        return Tagged('c', item.id);
    case BAR_SEPARATOR:
        return "s";
    case BAR_BUILTIN_MENU:
        return Tagged('b', item.id);
    case BAR_NEW_MENU: {
        std::string text = "n";
        text += Escape(item.title);
        text += ':';
        for (size_t i = 0; i < item.commands.size(); ++i) {
            if (i) text += ',';
            text += std::to_string(item.commands[i]);
        }
        return text;
    }
    }
    return {};
}

// One stored item; false when it is not of the form. A known form naming what this program
// does not have gives true with keep false.
bool LoadItem(std::string_view text, const std::function<bool(int)>& known, size_t menuCount, BarItem& item,
              bool& keep)
{
    // Stays true unless a well-formed command or built-in menu turns out to be unknown. The caller
    // then drops that one item instead of the whole layout.
    keep = true;
    if (text.empty())
        return false;
    const char kind = text[0];
    const std::string_view rest = text.substr(1);
    int number = 0;
    switch (kind) {
    case 'c':
        if (!ParseNumber(rest, number))
            return false;
        item = BarItem::Command(number);
        keep = known(number);
        return true;
    case 's':
        item = BarItem::Separator();
        return rest.empty();
    case 'b':
        if (!ParseNumber(rest, number))
            return false;
        item = BarItem::BuiltinMenu(number);
        // A built-in menu is stored by its position in the menu list, not by name, so "b2" means
        // whichever menu is third when the layout is loaded.
        keep = static_cast<size_t>(number) < menuCount;
        return true;
    case 'n': {
        const size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return false;
        std::string title;
        // The length limit applies to the unescaped title, so an escaped character counts as one
        // byte, not three.
        if (!Unescape(rest.substr(0, colon), title) || title.empty() || title.size() > kMaxTitle)
            return false;
        item = BarItem::NewMenu(title);
        const std::string_view list = rest.substr(colon + 1);
        // A menu without commands is valid. It has to return here, because Split would give one
        // empty part and ParseNumber would refuse it.
        if (list.empty())
            return true;
        const std::vector<std::string_view> ids = Split(list, ',');
        if (ids.size() > kMaxMenuCommands)
            return false;
        for (std::string_view id : ids) {
            if (!ParseNumber(id, number))
                return false;
            // Unknown commands are left out one by one and the menu itself stays, even if it ends
            // up empty. The separator's 0 is accepted without asking known.
            if (number == 0 || known(number))
                item.commands.push_back(number);
        }
        return true;
    }
    default:
        return false;
    }
}

// The commands of a menu's items, its submenus' too, in menu order.
void CollectCommands(std::span<const MenuItemDef> items, std::vector<CommandEntry>& entries)
{
    for (const MenuItemDef& item : items) {
        if (item.id == 0 || !item.text)
            continue;
        if (item.kind != ITEM_NORMAL && item.kind != ITEM_CHECK && item.kind != ITEM_RADIO)
            continue;
        entries.push_back({BarItem::Command(item.id), DisplayText(item.text)});
    }
}

} // namespace

// Builds items from a list of ids in which 0 means a separator. Separators are dropped at the
// start, at the end and after another separator, also when skipping an id brings two together: {0,
// 5, 0, 6, 0, 7, 0} without 6 gives 5, separator, 7.
BarItems ItemsOfIds(std::span<const int> ids, std::span<const int> skip)
{
    BarItems items;
    for (int id : ids) {
        if (id != 0 && SkipId(skip, id))
            continue;
        if (id == 0) {
            if (!items.empty() && items.back().kind != BAR_SEPARATOR)
                items.push_back(BarItem::Separator());
            continue;
        }
        items.push_back(BarItem::Command(id));
    }
    while (!items.empty() && items.back().kind == BAR_SEPARATOR)
        items.pop_back();
    return items;
}

// ---- CCommandBars -------------------------------------------------------------------------------

size_t CCommandBars::AddToolbar(std::string name, const BarItems& defaults)
{
    // The defaults go in twice, as the current items and as the copy that Reset restores and
    // IsChanged compares with. The name is also part of the settings key in SaveTo and LoadFrom,
    // so a changed name no longer finds its stored layout.
    Toolbar bar{std::move(name), defaults, defaults};
    m_bars.push_back(std::move(bar));
    return m_bars.size() - 1;
}

int CCommandBars::Find(const std::string& name) const
{
    for (size_t i = 0; i < m_bars.size(); ++i)
        if (m_bars[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool CCommandBars::Holds(const BarItems& items, const BarItem& item) const
{
    // Commands and built-in menus show once on a toolbar; separators and new menus may repeat.
    if (item.kind != BAR_COMMAND && item.kind != BAR_BUILTIN_MENU)
        return false;
    return std::any_of(items.begin(), items.end(),
                       [&](const BarItem& i) { return i.kind == item.kind && i.id == item.id; });
}

// Puts an item before position at; a position past the end means the end. Refuses a full bar, a
// command or built-in menu the bar already holds, a command with id 0 and a new menu without a
// title, and leaves the bar as it was in these cases.
bool CCommandBars::Insert(size_t bar, size_t at, BarItem item)
{
    if (bar >= m_bars.size())
        return false;
    BarItems& items = m_bars[bar].items;
    if (items.size() >= kMaxItems || Holds(items, item))
        return false;
    if ((item.kind == BAR_COMMAND && item.id == 0) || (item.kind == BAR_NEW_MENU && item.title.empty()))
        return false;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), std::move(item));
    return true;
}

// Takes out one item. The commands of a new menu are kept inside its item, so they go with it.
bool CCommandBars::Remove(size_t bar, size_t at)
{
    if (bar >= m_bars.size() || at >= m_bars[bar].items.size())
        return false;
    BarItems& items = m_bars[bar].items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// The target index counts after the item has been taken out, so the item ends up exactly at to:
// moving 0 to 2 in A B C gives B C A. This is also why to must be below the current size and can't
// mean "past the end".
bool CCommandBars::Move(size_t bar, size_t from, size_t to)
{
    if (bar >= m_bars.size())
        return false;
    BarItems& items = m_bars[bar].items;
    if (from >= items.size() || to >= items.size())
        return false;
    if (from == to)
        return true;
    BarItem item = std::move(items[from]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
    return true;
}

// Adds a command to a new menu, or a separator when command is 0. A command may occur once in a
// menu while separators may repeat; the toolbar's own items are not looked at, so a command can be
// both on the bar and in a menu. A position past the end appends.
bool CCommandBars::InsertIntoMenu(size_t bar, size_t menu, size_t at, int command)
{
    if (bar >= m_bars.size() || menu >= m_bars[bar].items.size())
        return false;
    BarItem& item = m_bars[bar].items[menu];
    if (item.kind != BAR_NEW_MENU || item.commands.size() >= kMaxMenuCommands)
        return false;
    if (command != 0 && std::find(item.commands.begin(), item.commands.end(), command) != item.commands.end())
        return false;
    item.commands.insert(item.commands.begin() + static_cast<std::ptrdiff_t>(std::min(at, item.commands.size())),
                         command);
    return true;
}

bool CCommandBars::RemoveFromMenu(size_t bar, size_t menu, size_t at)
{
    if (bar >= m_bars.size() || menu >= m_bars[bar].items.size())
        return false;
    BarItem& item = m_bars[bar].items[menu];
    if (item.kind != BAR_NEW_MENU || at >= item.commands.size())
        return false;
    item.commands.erase(item.commands.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// As in Move, to is the command's index after the move. Moving 0 to 2 in the commands 5, 6, 7
// gives 6, 7, 5.
bool CCommandBars::MoveInMenu(size_t bar, size_t menu, size_t from, size_t to)
{
    if (bar >= m_bars.size() || menu >= m_bars[bar].items.size())
        return false;
    std::vector<int>& commands = m_bars[bar].items[menu].commands;
    if (m_bars[bar].items[menu].kind != BAR_NEW_MENU || from >= commands.size() || to >= commands.size())
        return false;
    const int command = commands[from];
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(from));
    commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(to), command);
    return true;
}

void CCommandBars::Reset(size_t bar)
{
    if (bar < m_bars.size())
        m_bars[bar].items = m_bars[bar].defaults;
}

// Compares the items themselves, not a record of edits, so a bar that has been put back to its
// defaults by hand counts as unchanged. An index without a bar gives false.
bool CCommandBars::IsChanged(size_t bar) const
{
    return bar < m_bars.size() && m_bars[bar].items != m_bars[bar].defaults;
}

// An unchanged bar gives an empty string, while a bar the user has emptied gives the bare prefix
// "1|". The two must stay apart, since LoadFrom skips the empty string but loads the other as a
// bar without items.
std::string CCommandBars::Save(size_t bar) const
{
    if (!IsChanged(bar))
        return {};
    std::string text = kFormat;
    const BarItems& items = m_bars[bar].items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ';';
        text += SaveItem(items[i]);
    }
    return text;
}

// Replaces a bar's items by a stored layout, all or nothing: malformed text gives false and leaves
// the bar alone. Unknown commands and menus are no error and are only left out.
bool CCommandBars::Load(size_t bar, const std::string& text, const std::function<bool(int)>& known,
                        size_t menuCount)
{
    if (bar >= m_bars.size())
        return false;
    const std::string_view format = kFormat;
    if (text.compare(0, format.size(), format) != 0)
        return false;
    const std::string_view body = std::string_view(text).substr(format.size());
    BarItems items;
    if (!body.empty()) {
        const std::vector<std::string_view> parts = Split(body, ';');
        // The limit is checked on the stored parts, before unknown and repeated items are dropped.
        if (parts.size() > kMaxItems)
            return false;
        for (std::string_view part : parts) {
            BarItem item;
            bool keep = true;
            if (!LoadItem(part, known, menuCount, item, keep))
                return false;
            // Insert is not used here, so its rule against repeated commands and built-in menus is
            // applied again through Holds.
            if (keep && !Holds(items, item))
                items.push_back(std::move(item));
        }
    }
    // The bar changes only now that every part has been read; a failure above returns while items
    // is still a local list.
    m_bars[bar].items = std::move(items);
    return true;
}

// Unchanged bars are written too, as empty strings. This overwrites a layout stored earlier, which
// would otherwise come back after a reset.
void CCommandBars::SaveTo(ISettingsStore& settings, const std::string& section) const
{
    for (size_t i = 0; i < m_bars.size(); ++i)
        settings.WriteString(section, m_bars[i].name + kStoredSuffix, Save(i));
}

// Bars without a stored text, or with an empty one, keep their present items. The result of Load
// is ignored, so one malformed entry neither changes its bar nor stops the others from loading.
void CCommandBars::LoadFrom(const ISettingsStore& settings, const std::string& section,
                            const std::function<bool(int)>& known, size_t menuCount)
{
    for (size_t i = 0; i < m_bars.size(); ++i) {
        std::string stored;
        if (settings.ReadString(section, m_bars[i].name + kStoredSuffix, stored) && !stored.empty())
            Load(i, stored, known, menuCount);
    }
}

// ---- The commands page ---------------------------------------------------------------------------

std::string DisplayText(const std::string& menuText) { return MenuDisplayText(menuText); }

// Gives one category for each menu in menu order, then all commands, the built-in menus and the
// new menu. retitle may be empty, and an empty text from it keeps the menu's own.
std::vector<Category> BuildCategories(std::span<const MenuDef> menus, std::span<const CommandText> extra,
                                      const std::function<std::string(int)>& retitle)
{
    std::vector<Category> categories;
    Category builtin{kBuiltinMenus, {}};
    for (size_t m = 0; m < menus.size(); ++m) {
        Category category{DisplayText(menus[m].title), {}};
        CollectCommands(menus[m].items, category.entries);
        if (retitle)
            for (CommandEntry& e : category.entries)
                if (std::string text = retitle(e.item.id); !text.empty())
                    e.text = DisplayText(text);
        // The entry's id is the menu's index in menus. The menuCount given to Load has to count
        // the same list, or stored menus would be dropped or mixed up.
        builtin.entries.push_back({BarItem::BuiltinMenu(static_cast<int>(m)), category.name});
        categories.push_back(std::move(category));
    }
    Category all{kAllCommands, {}};
    std::set<int> seen;
    // The first occurrence of an id wins, so a command keeps its text from the earliest menu that
    // has it, and extra adds only commands that no menu offered.
    for (const Category& c : categories)
        for (const CommandEntry& e : c.entries)
            if (seen.insert(e.item.id).second)
                all.entries.push_back(e);
    for (const CommandText& c : extra)
        if (c.id != 0 && seen.insert(c.id).second)
            all.entries.push_back({BarItem::Command(c.id), DisplayText(c.text)});
    // The sort ignores ASCII case, and being stable it leaves commands with equal texts in the
    // order they were collected.
    std::stable_sort(all.entries.begin(), all.entries.end(),
                     [](const CommandEntry& a, const CommandEntry& b) { return AsciiLower(a.text) < AsciiLower(b.text); });
    categories.push_back(std::move(all));
    categories.push_back(std::move(builtin));
    categories.push_back({kNewMenu, {{BarItem::NewMenu(kNewMenuTitle), kNewMenuTitle}}});
    return categories;
}

std::function<bool(int)> KnownCommands(const std::vector<Category>& categories)
{
    std::set<int> ids;
    for (const Category& c : categories)
        if (c.name == kAllCommands)
            for (const CommandEntry& e : c.entries)
                ids.insert(e.item.id);
    // The set is captured by value, so the function stays usable after categories is gone.
    return [ids](int id) { return ids.count(id) != 0; };
}

// ---- CCustomizeSheet ------------------------------------------------------------------------------

CCustomizeSheet::CCustomizeSheet(CCommandBars& bars, std::vector<Category> categories, std::vector<size_t> shownBars,
                                 std::vector<std::string> titles, std::function<void(size_t)> changed)
    : m_bars(bars), m_categories(std::move(categories)), m_shown(std::move(shownBars)), m_titles(std::move(titles)),
      m_changed(std::move(changed))
{
    // Indexes without a bar are removed first, so the entries of m_shown can be used below and in
    // the later methods without another range check.
    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(), [&](size_t b) { return b >= m_bars.Count(); }),
                  m_shown.end());
    // Gives each shown bar a title entry; those missing or empty are filled with the bar's own
    // name.
    m_titles.resize(m_shown.size());
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (m_titles[i].empty())
            m_titles[i] = m_bars.Bar(m_shown[i]).name;
    SelectCategory(m_categories.empty() ? -1 : 0);
    SelectBar(m_shown.empty() ? -1 : 0);
}

// An index out of range clears the choice. The first command of the new category is chosen right
// away, because m_nCommand is an index into the category's entries and would mean another command
// after the switch.
void CCustomizeSheet::SelectCategory(int index)
{
    m_nCategory = index >= 0 && static_cast<size_t>(index) < m_categories.size() ? index : -1;
    SelectCommand(Commands().empty() ? -1 : 0);
}

const std::vector<CommandEntry>& CCustomizeSheet::Commands() const
{
    // The method returns a reference, so the empty list for "no category" has to be static to
    // outlive the call.
    static const std::vector<CommandEntry> kNone;
    return m_nCategory >= 0 ? m_categories[static_cast<size_t>(m_nCategory)].entries : kNone;
}

void CCustomizeSheet::SelectCommand(int index)
{
    m_nCommand = index >= 0 && static_cast<size_t>(index) < Commands().size() ? index : -1;
}

// The row choice is cleared because row numbers belong to one bar's rows.
void CCustomizeSheet::SelectBar(int index)
{
    m_nBar = index >= 0 && static_cast<size_t>(index) < m_shown.size() ? index : -1;
    m_nRow = -1;
}

int CCustomizeSheet::ChosenToolbar() const { return m_nBar >= 0 ? static_cast<int>(m_shown[static_cast<size_t>(m_nBar)]) : -1; }

// A command's text comes from m_buttonText when that is set, otherwise from the list of all
// commands, then from the menu texts, and at last is its number. A built-in menu is looked up in
// its own category, as menu and command ids are separate and may coincide.
std::string CCustomizeSheet::TextOf(const BarItem& item) const
{
    switch (item.kind) {
    case BAR_SEPARATOR:
        return kSeparatorText;
    case BAR_NEW_MENU:
        return item.title;
    case BAR_BUILTIN_MENU:
    case BAR_COMMAND:
        if (item.kind == BAR_COMMAND && m_buttonText)
            return m_buttonText(item.id);
        for (const Category& c : m_categories) {
            if (c.name != (item.kind == BAR_COMMAND ? kAllCommands : kBuiltinMenus))
                continue;
            for (const CommandEntry& e : c.entries)
                if (e.item.kind == item.kind && e.item.id == item.id)
                    return e.text;
        }
        if (const char* text = item.kind == BAR_COMMAND ? FindMenuText(item.id) : nullptr)
            return DisplayText(text);
        return std::to_string(item.id);
    }
    return {};
}

// Lays out the chosen bar as a flat list: each item has a row with child -1, and a new menu is
// followed by a row for each of its commands. A command, a menu of two and a separator give
// (0,-1), (1,-1), (1,0), (1,1), (2,-1). The list is built anew at each call, so a row number may
// mean something else after an edit.
std::vector<CCustomizeSheet::Row> CCustomizeSheet::Rows() const
{
    std::vector<Row> rows;
    const int bar = ChosenToolbar();
    if (bar < 0)
        return rows;
    const BarItems& items = m_bars.Bar(static_cast<size_t>(bar)).items;
    for (size_t i = 0; i < items.size(); ++i) {
        rows.push_back({i, -1, items[i], TextOf(items[i])});
        if (items[i].kind != BAR_NEW_MENU)
            continue;
        for (size_t c = 0; c < items[i].commands.size(); ++c) {
            const int id = items[i].commands[c];
            const BarItem shown = id == 0 ? BarItem::Separator() : BarItem::Command(id);
            rows.push_back({i, static_cast<int>(c), shown, TextOf(shown)});
        }
    }
    return rows;
}

void CCustomizeSheet::SelectRow(int index)
{
    m_nRow = index >= 0 && static_cast<size_t>(index) < Rows().size() ? index : -1;
}

// Finds the row of an item, or of a command in its menu when child is not -1. The edits use it to
// choose the moved or added row again, since an item's row number depends on the menus above it.
int CCustomizeSheet::RowOf(size_t item, int child) const
{
    const std::vector<Row> rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].item == item && rows[r].child == child)
            return static_cast<int>(r);
    return -1;
}

// Reports an edited bar. When an insertion, move or removal calls this, m_nRow has not been
// adapted yet, so the callback should not rely on the chosen row.
void CCustomizeSheet::Changed(size_t bar)
{
    if (m_changed)
        m_changed(bar);
}

// Inserts next to a row of the chosen bar, or at the end when row names none. Add and AddSeparator
// insert after the chosen row, Drop before the row it hits. Menus can't be nested: a menu aimed at
// a row inside a new menu goes beside that whole menu.
bool CCustomizeSheet::InsertAt(const BarItem& item, int row, bool after)
{
    const int bar = ChosenToolbar();
    if (bar < 0)
        return false;
    const size_t b = static_cast<size_t>(bar);
    const std::vector<Row> rows = Rows();
    const size_t count = m_bars.Bar(b).items.size();
    if (row >= 0 && static_cast<size_t>(row) < rows.size()) {
        const Row& at = rows[static_cast<size_t>(row)];
        const BarItem& target = m_bars.Bar(b).items[at.item];
        // Into a new menu: a command or a separator, on its row or one of its commands' rows.
        if (target.kind == BAR_NEW_MENU && (item.kind == BAR_COMMAND || item.kind == BAR_SEPARATOR)) {
            const size_t menuCount = target.commands.size();
            // On the menu's own row, "after" means the top of its list, directly below the title,
            // and "before" means its end. On a command's row it is that command's place or the
            // next one: child 1 gives 1 or 2.
            size_t place = at.child < 0 ? (after ? 0 : menuCount) : static_cast<size_t>(at.child) + (after ? 1 : 0);
            if (!m_bars.InsertIntoMenu(b, at.item, place, item.kind == BAR_COMMAND ? item.id : 0))
                return false;
            Changed(b);
            m_nRow = RowOf(at.item, static_cast<int>(place));
            return true;
        }
        const size_t place = at.item + (after ? 1 : 0);
        if (!m_bars.Insert(b, place, item))
            return false;
        Changed(b);
        m_nRow = RowOf(place, -1);
        return true;
    }
    if (!m_bars.Insert(b, count, item))
        return false;
    Changed(b);
    m_nRow = RowOf(count, -1);
    return true;
}

bool CCustomizeSheet::CanAdd() const { return m_nCommand >= 0 && ChosenToolbar() >= 0; }

// Inserts after the chosen row, or at the end of the bar when no row is chosen. InsertAt chooses
// the new row, so repeated calls add commands one below the other.
bool CCustomizeSheet::Add()
{
    if (!CanAdd())
        return false;
    return InsertAt(Commands()[static_cast<size_t>(m_nCommand)].item, m_nRow, true);
}

// command is an index into the chosen category's commands, not a command id. A row of -1 or past
// the last appends to the bar.
bool CCustomizeSheet::Drop(int command, int row)
{
    if (command < 0 || static_cast<size_t>(command) >= Commands().size())
        return false;
    return InsertAt(Commands()[static_cast<size_t>(command)].item, row, false);
}

// Moves the row from to the place of row to. False also covers a drop that would change nothing on
// the toolbar.
bool CCustomizeSheet::DropRow(int from, int to)
{
    const int bar = ChosenToolbar();
    const std::vector<Row> rows = Rows();
    if (bar < 0 || from < 0 || static_cast<size_t>(from) >= rows.size() || to < 0)
        return false;
    const size_t b = static_cast<size_t>(bar);
    const Row& moved = rows[static_cast<size_t>(from)];
    if (moved.child >= 0) {
        // A menu's command stays in its menu: it takes the place of the command it is dropped on.
        if (static_cast<size_t>(to) >= rows.size() || rows[static_cast<size_t>(to)].item != moved.item)
            return false;
        const Row& target = rows[static_cast<size_t>(to)];
        const size_t place = target.child < 0 ? 0 : static_cast<size_t>(target.child);
        if (!m_bars.MoveInMenu(b, moved.item, static_cast<size_t>(moved.child), place))
            return false;
        Changed(b);
        m_nRow = RowOf(moved.item, static_cast<int>(place));
        return true;
    }
    // A toolbar item goes before the item of the row it is dropped on, or to the end.
    const size_t count = m_bars.Bar(b).items.size();
    size_t before = static_cast<size_t>(to) < rows.size() ? rows[static_cast<size_t>(to)].item : count;
    // Taking the item out shifts those after it down by one. In A B C D, dropping A on C gives
    // before 2 and place 1, so the result is B A C D; dropping D on B keeps place 1 and gives A D
    // B C.
    size_t place = before > moved.item ? before - 1 : before;
    place = std::min(place, count - 1);
    // Reached when an item is dropped on itself, on its own menu's commands or on the item that
    // already follows it.
    if (place == moved.item)
        return false;
    if (!m_bars.Move(b, moved.item, place))
        return false;
    Changed(b);
    m_nRow = RowOf(place, -1);
    return true;
}

// Removes the chosen command from its menu, or the chosen item from the bar, a new menu together
// with its command rows.
bool CCustomizeSheet::Remove()
{
    const int bar = ChosenToolbar();
    const std::vector<Row> rows = Rows();
    if (bar < 0 || m_nRow < 0 || static_cast<size_t>(m_nRow) >= rows.size())
        return false;
    const size_t b = static_cast<size_t>(bar);
    const Row row = rows[static_cast<size_t>(m_nRow)];
    const bool removed = row.child >= 0 ? m_bars.RemoveFromMenu(b, row.item, static_cast<size_t>(row.child))
                                        : m_bars.Remove(b, row.item);
    if (!removed)
        return false;
    Changed(b);
    // The row that took its place stays chosen, or the last one.
    const int left = static_cast<int>(Rows().size());
    // With three rows and the last one removed, min(2, 1) chooses row 1. An emptied bar has no
    // chosen row.
    m_nRow = left == 0 ? -1 : std::min(m_nRow, left - 1);
    return true;
}

// A menu's command moves only within its menu, so its child index decides; other rows go by their
// item index. Without a chosen toolbar Rows is empty and the answer is false.
bool CCustomizeSheet::CanMoveUp() const
{
    const std::vector<Row> rows = Rows();
    if (m_nRow < 0 || static_cast<size_t>(m_nRow) >= rows.size())
        return false;
    const Row& row = rows[static_cast<size_t>(m_nRow)];
    return row.child >= 0 ? row.child > 0 : row.item > 0;
}

bool CCustomizeSheet::CanMoveDown() const
{
    const int bar = ChosenToolbar();
    const std::vector<Row> rows = Rows();
    if (bar < 0 || m_nRow < 0 || static_cast<size_t>(m_nRow) >= rows.size())
        return false;
    const Row& row = rows[static_cast<size_t>(m_nRow)];
    const BarItems& items = m_bars.Bar(static_cast<size_t>(bar)).items;
    if (row.child >= 0)
        return static_cast<size_t>(row.child) + 1 < items[row.item].commands.size();
    return row.item + 1 < items.size();
}

// Moves the chosen row one step up (-1) or down (1). It checks nothing itself: CanMoveUp or
// CanMoveDown must have passed, or the index casts would run out of range. An item steps over a
// neighbouring new menu as a whole, so its row number can change by more than one.
bool CCustomizeSheet::MoveBy(int step)
{
    const size_t b = static_cast<size_t>(ChosenToolbar());
    const Row row = Rows()[static_cast<size_t>(m_nRow)];
    if (row.child >= 0) {
        const size_t to = static_cast<size_t>(row.child + step);
        m_bars.MoveInMenu(b, row.item, static_cast<size_t>(row.child), to);
        Changed(b);
        m_nRow = RowOf(row.item, static_cast<int>(to));
        return true;
    }
    const size_t to = static_cast<size_t>(static_cast<int>(row.item) + step);
    m_bars.Move(b, row.item, to);
    Changed(b);
    m_nRow = RowOf(to, -1);
    return true;
}

bool CCustomizeSheet::MoveUp() { return CanMoveUp() && MoveBy(-1); }

bool CCustomizeSheet::MoveDown() { return CanMoveDown() && MoveBy(1); }

bool CCustomizeSheet::CanAddSeparator() const { return ChosenToolbar() >= 0; }

// With a new menu or one of its commands chosen, the separator goes into that menu; otherwise it
// goes on the toolbar, after the chosen row or at the end.
bool CCustomizeSheet::AddSeparator()
{
    if (!CanAddSeparator())
        return false;
    return InsertAt(BarItem::Separator(), m_nRow, true);
}

bool CCustomizeSheet::CanReset() const
{
    const int bar = ChosenToolbar();
    return bar >= 0 && m_bars.IsChanged(static_cast<size_t>(bar));
}

// Restores the defaults and reports it, but only when the bar differs from them. The row choice is
// cleared because the restored items need not match the old rows.
void CCustomizeSheet::Reset()
{
    if (!CanReset())
        return;
    const size_t b = static_cast<size_t>(ChosenToolbar());
    m_bars.Reset(b);
    m_nRow = -1;
    Changed(b);
}

} // namespace commandbars
