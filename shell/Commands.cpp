#include "shell/Commands.h"

#include <array>

namespace {

constexpr MenuItemDef kFileMenu[] = {
    {ID_FILE_NEW, "&New Workspace\tCtrl+N", ITEM_NORMAL},
    {ID_FILE_OPEN, "&Open Workspace...\tCtrl+O", ITEM_NORMAL},
    {ID_FILE_SAVE_WORKSPACE, "&Save Workspace\tCtrl+S", ITEM_NORMAL},
    {ID_FILE_SAVE_WORKSPACE_AS, "Save Workspace &As...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_FILE_OPEN_DATA_FILE, "Open &Data File...", ITEM_NORMAL},
    {ID_FILE_LOAD_MEASUREMENT_PLAN, "Load Measurement P&lan...", ITEM_NORMAL},
    {ID_FILE_DATA_VALIDATION, "Data &Validation...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_FILE_EXPORT_RAW, "Export Ra&w Data...", ITEM_NORMAL},
    {ID_FILE_EXPORT_PROCESSED, "Expor&t Processed Data...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_FILE_PRINT, "&Print...\tCtrl+P", ITEM_NORMAL},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {0, nullptr, ITEM_RECENT_FILES},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_APP_EXIT, "E&xit", ITEM_NORMAL},
};

constexpr MenuItemDef kProcessingMenu[] = {
    {ID_PROCESSING_SETTINGS, "&Settings...", ITEM_NORMAL},
    {ID_PROCESSING_START, "Start &Processing", ITEM_NORMAL},
    {ID_PROCESSING_PREVIEW, "Processing Pre&view", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_VIEW_SETTINGS, "&View Settings...", ITEM_NORMAL},
};

constexpr MenuItemDef kViewMenu[] = {
    {0, "&Toolbars", ITEM_SUBMENU_BEGIN},
    {ID_VIEW_TOOLBAR_STANDARD, "Standard", ITEM_CHECK},
    {ID_VIEW_TOOLBAR_DATA, "Data", ITEM_CHECK},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_VIEW_TOOLBAR_CUSTOMIZE, "Customize...", ITEM_NORMAL},
    {0, nullptr, ITEM_SUBMENU_END},
    {ID_VIEW_STATUS_BAR, "&Status Bar", ITEM_CHECK},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_VIEW_PROPERTIES, "&Properties", ITEM_NORMAL},
    {ID_VIEW_HELP_PANE, "&Help", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_MODE_IMPORT, "Switch to Import mode", ITEM_CHECK},
    {ID_MODE_PROCESSING, "Switch to Processing mode", ITEM_CHECK},
    {ID_MODE_HISTORY, "Switch to History mode", ITEM_CHECK},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_THEME_1, "Theme 1", ITEM_NORMAL},
    {ID_THEME_2, "Theme 2", ITEM_NORMAL},
    {ID_THEME_3, "Theme 3", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_CUSTOMIZE, "&Customize...", ITEM_NORMAL},
};

constexpr MenuItemDef kWindowMenu[] = {
    {ID_WINDOW_NEW, "&New Window", ITEM_NORMAL},
    {ID_WINDOW_AUTOHIDE_ALL, "A&uto Hide All", ITEM_NORMAL},
    {ID_WINDOW_MORE_WINDOWS, "More Windows...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_WINDOW_SHOW_TABS, "&Show Tabs", ITEM_CHECK},
};

constexpr MenuItemDef kHelpMenu[] = {
    {ID_HELP_CONTENTS, "&Contents and Index\tF1", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_HELP_ONLINE_SUPPORT, "Online Support", ITEM_NORMAL},
    {ID_HELP_HOME_PAGE, "Halvane &Home Page", ITEM_NORMAL},
    {ID_HELP_FORUM, "Halvane &FAQ", ITEM_NORMAL},
    {ID_HELP_RELEASE_NOTES, "&Release Notes", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_HELP_STARTUP_DIALOG, "Startup &Dialog...", ITEM_CHECK},
    {ID_HELP_TECHNICAL_SUPPORT, "Technical &Support...", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_APP_ABOUT, "&About Pelmira...", ITEM_NORMAL},
};

constexpr MenuDef kMenuBar[] = {
    {"&File", kFileMenu},
    {"&Processing", kProcessingMenu},
    {"&View", kViewMenu},
    {"&Window", kWindowMenu},
    {"&Help", kHelpMenu},
};

constexpr MenuItemDef kTabMenu[] = {
    {ID_TAB_ACTIVATE_VIEW, "&Activate View", ITEM_NORMAL},
    {ID_TAB_CLOSE_DOCUMENT, "Close Document", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_TAB_HIDE_TABS, "Hide Tabs", ITEM_NORMAL},
    {0, nullptr, ITEM_SEPARATOR},
    {ID_TAB_ALIGN_TOP, "Align Top", ITEM_RADIO},
    {ID_TAB_ALIGN_BOTTOM, "Align Bottom", ITEM_RADIO},
    {ID_TAB_ALIGN_LEFT, "Align Left", ITEM_RADIO},
    {ID_TAB_ALIGN_RIGHT, "Align Right", ITEM_RADIO},
};

constexpr int kStandardToolbar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_WORKSPACE, 0,
    ID_FILE_OPEN_DATA_FILE, ID_FILE_LOAD_MEASUREMENT_PLAN, 0,
    ID_PROCESSING_SETTINGS, ID_PROCESSING_START, 0,
    ID_FILE_EXPORT_RAW, ID_FILE_EXPORT_PROCESSED, 0,
    ID_MODE_IMPORT, ID_MODE_PROCESSING, ID_MODE_HISTORY, 0,
    ID_APP_ABOUT,
};

constexpr int kDataToolbar[] = {
    ID_DATA_FIRST, ID_DATA_PREVIOUS, ID_DATA_PLAY, ID_DATA_PAUSE, ID_DATA_STOP, ID_DATA_NEXT, ID_DATA_LAST, 0,
    ID_DATA_SELECT_PROFILE, ID_DATA_SELECT_TIMESERIES, 0,
    ID_DATA_CLEAR_PROFILE_GRAPHS, ID_DATA_CLEAR_TIMESERIES_GRAPHS, ID_DATA_SHOW_RAW_PINGS,
};

// Texts of the toolbar commands that no menu of the main frame carries.
constexpr MenuItemDef kToolbarOnlyTexts[] = {
    {ID_DATA_FIRST, "&First", ITEM_NORMAL},
    {ID_DATA_PREVIOUS, "P&revious", ITEM_NORMAL},
    {ID_DATA_PLAY, "&Play", ITEM_NORMAL},
    {ID_DATA_PAUSE, "P&ause", ITEM_NORMAL},
    {ID_DATA_STOP, "Stop", ITEM_NORMAL},
    {ID_DATA_NEXT, "&Next", ITEM_NORMAL},
    {ID_DATA_LAST, "&Last", ITEM_NORMAL},
    {ID_DATA_SELECT_PROFILE, "&Select Profile", ITEM_NORMAL},
    {ID_DATA_SELECT_TIMESERIES, "Select &Timeseries", ITEM_NORMAL},
    {ID_DATA_CLEAR_PROFILE_GRAPHS, "&Clear Profile Graphs", ITEM_NORMAL},
    {ID_DATA_CLEAR_TIMESERIES_GRAPHS, "Cl&ear Timeseries Graphs", ITEM_NORMAL},
    {ID_DATA_SHOW_RAW_PINGS, "S&how Raw Pings", ITEM_NORMAL},
};

const char* FindIn(std::span<const MenuItemDef> items, int id)
{
    for (const MenuItemDef& item : items)
        if (item.id == id && item.text && (item.kind == ITEM_NORMAL || item.kind == ITEM_CHECK || item.kind == ITEM_RADIO))
            return item.text;
    return nullptr;
}

} // namespace

std::span<const MenuDef> MenuBarDefs() { return kMenuBar; }
std::span<const MenuItemDef> TabMenuDefs() { return kTabMenu; }
std::span<const int> StandardToolbarIds() { return kStandardToolbar; }
std::span<const int> DataToolbarIds() { return kDataToolbar; }

const char* FindMenuText(int id)
{
    if (id == 0)
        return nullptr;
    for (const MenuDef& menu : kMenuBar)
        if (const char* text = FindIn(menu.items, id))
            return text;
    if (const char* text = FindIn(kTabMenu, id))
        return text;
    return FindIn(kToolbarOnlyTexts, id);
}
