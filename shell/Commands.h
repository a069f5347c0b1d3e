// The program's command ids (the wx ids of its menus and toolbars are these shifted by
// kWxCommandIdOffset), each command's one description, and the menu bar, the two toolbars and
// the tab menu as tables.
#pragma once

#include "charts/ViewCommands.h"
#include "platform/CommandTable.h"
#include "shell/HelpTopics.h"

#include <span>

enum CommandId : int {
    // File
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE_WORKSPACE = 32841,
    ID_FILE_SAVE_WORKSPACE_AS = 32842,
    ID_FILE_OPEN_DATA_FILE = 32927,
    ID_FILE_LOAD_MEASUREMENT_PLAN = 33134,
    ID_FILE_DATA_VALIDATION = 32896,
    ID_FILE_EXPORT_RAW = 33096,
    ID_FILE_EXPORT_PROCESSED = 33092,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_EXIT = 57665,
    // Processing
    ID_PROCESSING_SETTINGS = 32876,
    ID_PROCESSING_START = 32862,
    ID_PROCESSING_PREVIEW = 32884,
    ID_VIEW_SETTINGS = 32908,
    ID_VIEW_SHOW_DATA_GAPS = 33127,  // no menu or toolbar entry: reached as a command
    // View
    ID_VIEW_TOOLBAR_STANDARD = 59392,
    ID_VIEW_TOOLBAR_DATA = 59394,
    ID_VIEW_TOOLBAR_CUSTOMIZE = 33085,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_PROPERTIES = 32960,
    ID_VIEW_HELP_PANE = 32961,
    ID_MODE_HISTORY = 32905,
    ID_MODE_PROCESSING = 32906,
    ID_MODE_IMPORT = 32907,
    ID_THEME_1 = 33082,
    ID_THEME_2 = 33083,
    ID_THEME_3 = 33084,
    ID_CUSTOMIZE = 35001,
    // Window
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_AUTOHIDE_ALL = 32818,
    ID_WINDOW_MORE_WINDOWS = 32822,
    ID_WINDOW_SHOW_TABS = 32932,
    // Tab menu
    ID_TAB_ACTIVATE_VIEW = 32937,
    ID_TAB_CLOSE_DOCUMENT = 32938,
    ID_TAB_HIDE_TABS = 32939,
    ID_TAB_ALIGN_TOP = 32940,
    ID_TAB_ALIGN_BOTTOM = 32941,
    ID_TAB_ALIGN_LEFT = 32942,
    ID_TAB_ALIGN_RIGHT = 32943,
    // Help
    ID_HELP_CONTENTS = 32856,
    ID_HELP_SEARCH_TAB = 33140,
    ID_HELP_SEARCH = 32789,
    ID_HELP_ONLINE_SUPPORT = 32844,
    ID_HELP_HOME_PAGE = 32845,
    ID_HELP_FORUM = 32846,
    ID_HELP_RELEASE_NOTES = 33105,
    ID_HELP_STARTUP_DIALOG = 32898,
    ID_HELP_TECHNICAL_SUPPORT = 32900,
    ID_APP_ABOUT = 57664,
    // The framework's help commands: the help's contents, the context-help mode, the help of
    // what is active (F1 in a dialog), the default help.
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_TIP_OF_THE_DAY = 32771,
    // Data toolbar
    ID_DATA_STOP = 32914,
    ID_DATA_FIRST = 32915,
    ID_DATA_PREVIOUS = 32916,
    ID_DATA_PLAY = 32917,
    ID_DATA_PAUSE = 32918,
    ID_DATA_NEXT = 32919,
    ID_DATA_LAST = 32920,
    ID_DATA_SELECT_PROFILE = 32921,
    ID_DATA_SELECT_TIMESERIES = 32922,
    ID_DATA_CLEAR_PROFILE_GRAPHS = 32923,
    ID_DATA_CLEAR_TIMESERIES_GRAPHS = 32924,
    ID_DATA_SHOW_RAW_PINGS = 32925,
    // Status bar panes
    ID_SEPARATOR = 0,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_LOGO = 59142,
    ID_INDICATOR_PROGRESS = 59143,
};

// The window toolkit takes menu and window ids below 32767 only, so the commands reach it
// shifted by one fixed offset: the range 32771..59394 becomes 6000..32623, above the toolkit's
// own stock ids.
constexpr int kWxCommandIdOffset = 26771;
constexpr int kFirstCommandId = 32771;
constexpr int kLastCommandId = 59394;
constexpr int ToWxId(int id) { return id - kWxCommandIdOffset; }
constexpr int FromWxId(int wxId) { return wxId + kWxCommandIdOffset; }

enum MenuItemKind {
    ITEM_NORMAL,
    ITEM_CHECK,
    ITEM_RADIO,
    ITEM_SEPARATOR,
    ITEM_SUBMENU_BEGIN, // the items up to the matching ITEM_SUBMENU_END form a submenu titled text
    ITEM_SUBMENU_END,
    ITEM_RECENT_FILES,  // where the recent-file list shows its entries
};

struct MenuItemDef {
    int id;
    const char* text;
    MenuItemKind kind;
};

struct MenuDef {
    const char* title;
    std::span<const MenuItemDef> items;
};

// The menu bar, left to right.
std::span<const MenuDef> MenuBarDefs();
// The tab bar's context menu.
std::span<const MenuItemDef> TabMenuDefs();
// The toolbar buttons, left to right; 0 is a separator.
std::span<const int> StandardToolbarIds();
std::span<const int> DataToolbarIds();
// How the menus, the toolbars and their tips, the customise sheet and the help show a command:
// its one description.
struct CommandInfo {
    int id;
    const char* text;        // its menu text: mnemonic, and after a tab its key; null: no menu or toolbar text
    const char* label;       // the short text of its button on a data window's toolbar, or null
    const char* icon;        // its toolbar picture, as the desktop's icon theme names it, or null
    helptopics::Topic topic; // the help page that tells of it
    const char* key = nullptr; // a key of the main frame for a command without a menu item, or null
};
// Every command's description, once each.
std::span<const CommandInfo> CommandInfos();
// The command's description; null for an id without one.
const CommandInfo* FindCommandInfo(int id);
// The text of a command's menu item or toolbar button (its description's), or null when it
// has none.
const char* FindMenuText(int id);
