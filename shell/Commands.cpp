/*
 * Holds the fixed command data of the shell: one table of command descriptions, and the menus, the
 * tab menu and the two default toolbars built from command ids. A menu names a command by id
 * alone, and Item looks its text up in the table through InfoOf while the program is compiled, so
 * a text is changed in one place. The toolbar lists are bare ids, with 0 between groups, and
 * whoever shows them looks up text and picture by id. Everything is constant data inside an
 * unnamed namespace; other code reaches it through the spans and lookups at the end, which need no
 * set-up call before them. The table has to stand before the menus, and the menus before the bar
 * that lists them.
 */
#include "shell/Commands.h"

#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"

namespace {

using namespace helptopics;

// Every command's description: its menu text (with its mnemonic and, after a tab, its key),
// its short text on a data window's toolbar, its toolbar picture, its help page and, for a
// command without a menu item, its key. The menus, the toolbars, the tooltips, the customise
// sheet, the main frame's keys and the help read them here.
constexpr CommandInfo kCommandInfos[] = {
    // File
    {ID_FILE_NEW, "&New Workspace\tCtrl+N", nullptr, "document-new", TOPIC_WORKSPACES},
    {ID_FILE_OPEN, "&Open Workspace...\tCtrl+O", nullptr, "document-open", TOPIC_WORKSPACES},
    {ID_FILE_SAVE_WORKSPACE, "&Save Workspace\tCtrl+S", nullptr, "document-save", TOPIC_WORKSPACES},
    {ID_FILE_SAVE_WORKSPACE_AS, "Save Workspace &As...", nullptr, nullptr, TOPIC_WORKSPACES},
    {ID_FILE_OPEN_DATA_FILE, "Open &Data File...", nullptr, "folder-open", TOPIC_GETTING_STARTED},
    {ID_FILE_LOAD_MEASUREMENT_PLAN, "Load Measurement P&lan...", nullptr, "document-revert", TOPIC_GETTING_STARTED},
    {ID_FILE_DATA_VALIDATION, "Data &Validation...", nullptr, nullptr, TOPIC_GETTING_STARTED},
    {ID_FILE_EXPORT_RAW, "Export Ra&w Data...", nullptr, "document-save-as", TOPIC_EXPORTING},
    {ID_FILE_EXPORT_PROCESSED, "Expor&t Processed Data...", nullptr, "document-send", TOPIC_EXPORTING},
    {ID_FILE_PRINT, FindViewCommandText(ID_FILE_PRINT), nullptr, nullptr, TOPIC_INDEX},
    // The chart views' own (no menu of the frames carries them); the texts of those in the
    // chart's own menu are the charts' (charts/ViewCommands.h)
    {ID_FILE_PRINT_DIRECT, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_FILE_PRINT_PREVIEW, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_FILE_EXPORT_GRAPH_DATA, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_VIEW_ZOOM_OUT, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_WINDOW_REFRESH, FindViewCommandText(ID_WINDOW_REFRESH), nullptr, nullptr, TOPIC_INDEX},
    {ID_CHART_FIXED_SCALING, FindViewCommandText(ID_CHART_FIXED_SCALING), nullptr, nullptr, TOPIC_INDEX},
    {ID_CHART_SCALING, FindViewCommandText(ID_CHART_SCALING), nullptr, nullptr, TOPIC_INDEX},
    {ID_CHART_CUSTOMIZE, FindViewCommandText(ID_CHART_CUSTOMIZE), nullptr, nullptr, TOPIC_INDEX},
    {ID_CHART_EXPORT_DATA, FindViewCommandText(ID_CHART_EXPORT_DATA), nullptr, nullptr, TOPIC_INDEX},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", nullptr, nullptr, TOPIC_INDEX},
    {ID_FILE_MRU_FILE1, nullptr, nullptr, nullptr, TOPIC_WORKSPACES},
    {ID_FILE_MRU_FILE1 + 1, nullptr, nullptr, nullptr, TOPIC_WORKSPACES},
    {ID_FILE_MRU_FILE1 + 2, nullptr, nullptr, nullptr, TOPIC_WORKSPACES},
    {ID_FILE_MRU_FILE1 + 3, nullptr, nullptr, nullptr, TOPIC_WORKSPACES},
    {ID_APP_EXIT, "E&xit", nullptr, nullptr, TOPIC_INDEX},
    // Processing
    {ID_PROCESSING_SETTINGS, "&Settings...", nullptr, "preferences-system", TOPIC_PROCESSING},
    {ID_PROCESSING_START, "Start &Processing", nullptr, "system-run", TOPIC_PROCESSING},
    {ID_PROCESSING_PREVIEW, "Processing Pre&view", nullptr, nullptr, TOPIC_PROCESSING},
    {ID_VIEW_SETTINGS, "&View Settings...", nullptr, nullptr, TOPIC_PROCESSING},
    {ID_VIEW_SHOW_DATA_GAPS, nullptr, nullptr, nullptr, TOPIC_INDEX},
    // View
    {ID_VIEW_TOOLBAR_STANDARD, "Standard", nullptr, nullptr, TOPIC_TOOLBARS},
    {ID_VIEW_TOOLBAR_DATA, "Data", nullptr, nullptr, TOPIC_TOOLBARS},
    {ID_VIEW_TOOLBAR_CUSTOMIZE, "Customize...", nullptr, nullptr, TOPIC_TOOLBARS},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, nullptr, TOPIC_INDEX},
    {ID_VIEW_PROPERTIES, "&Properties", nullptr, nullptr, TOPIC_PROPERTIES},
    {ID_VIEW_HELP_PANE, "&Help", nullptr, nullptr, TOPIC_INDEX},
    {ID_MODE_HISTORY, "Switch to History mode", nullptr, "document-open-recent", TOPIC_DATA_WINDOWS},
    {ID_MODE_PROCESSING, "Switch to Processing mode", nullptr, "view-refresh", TOPIC_DATA_WINDOWS},
    {ID_MODE_IMPORT, "Switch to Import mode", nullptr, "go-down", TOPIC_DATA_WINDOWS},
    {ID_THEME_1, "Theme 1", nullptr, nullptr, TOPIC_INDEX},
    {ID_THEME_2, "Theme 2", nullptr, nullptr, TOPIC_INDEX},
    {ID_THEME_3, "Theme 3", nullptr, nullptr, TOPIC_INDEX},
    {ID_CUSTOMIZE, "&Customize...", nullptr, nullptr, TOPIC_TOOLBARS},
    // Window
    {ID_WINDOW_NEW, "&New Window", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_WINDOW_AUTOHIDE_ALL, "A&uto Hide All", nullptr, nullptr, TOPIC_INDEX},
    {ID_WINDOW_MORE_WINDOWS, "More Windows...", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_WINDOW_SHOW_TABS, "&Show Tabs", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    // Tab menu
    {ID_TAB_ACTIVATE_VIEW, "&Activate View", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_CLOSE_DOCUMENT, "Close Document", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_HIDE_TABS, "Hide Tabs", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_ALIGN_TOP, "Align Top", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_ALIGN_BOTTOM, "Align Bottom", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_ALIGN_LEFT, "Align Left", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    {ID_TAB_ALIGN_RIGHT, "Align Right", nullptr, nullptr, TOPIC_DATA_WINDOWS},
    // Help, and the keys of the help
    {ID_HELP_CONTENTS, "&Contents and Index\tF1", nullptr, nullptr, TOPIC_INDEX},
    {ID_HELP_SEARCH_TAB, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_HELP_SEARCH, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_HELP_ONLINE_SUPPORT, "Online Support", nullptr, nullptr, TOPIC_SUPPORT},
    {ID_HELP_HOME_PAGE, "Halvane &Home Page", nullptr, nullptr, TOPIC_SUPPORT},
    {ID_HELP_FORUM, "Halvane &FAQ", nullptr, nullptr, TOPIC_SUPPORT},
    {ID_HELP_RELEASE_NOTES, "&Release Notes", nullptr, nullptr, TOPIC_SUPPORT},
    {ID_HELP_STARTUP_DIALOG, "Startup &Dialog...", nullptr, nullptr, TOPIC_GETTING_STARTED},
    {ID_HELP_TECHNICAL_SUPPORT, "Technical &Support...", nullptr, nullptr, TOPIC_SUPPORT},
    {ID_APP_ABOUT, "&About Pelmira...", nullptr, "help-about", TOPIC_INDEX},
    {ID_HELP_FINDER, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_CONTEXT_HELP, nullptr, nullptr, nullptr, TOPIC_TOOLBARS, "Shift+F1"},
    {ID_HELP, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_DEFAULT_HELP, nullptr, nullptr, nullptr, TOPIC_INDEX},
    {ID_TIP_OF_THE_DAY, nullptr, nullptr, nullptr, TOPIC_INDEX},
    // The data toolbar
    {ID_DATA_STOP, "Stop", nullptr, "media-playback-stop", TOPIC_DATA_WINDOWS},
    {ID_DATA_FIRST, "&First", nullptr, "go-first", TOPIC_DATA_WINDOWS},
    {ID_DATA_PREVIOUS, "P&revious", nullptr, "go-previous", TOPIC_DATA_WINDOWS},
    {ID_DATA_PLAY, "&Play", nullptr, "media-playback-start", TOPIC_DATA_WINDOWS},
    {ID_DATA_PAUSE, "P&ause", nullptr, "media-playback-pause", TOPIC_DATA_WINDOWS},
    {ID_DATA_NEXT, "&Next", nullptr, "go-next", TOPIC_DATA_WINDOWS},
    {ID_DATA_LAST, "&Last", nullptr, "go-last", TOPIC_DATA_WINDOWS},
    {ID_DATA_SELECT_PROFILE, "&Select Profile", nullptr, "zoom-in", TOPIC_DATA_WINDOWS},
    {ID_DATA_SELECT_TIMESERIES, "Select &Timeseries", nullptr, "zoom-fit-best", TOPIC_DATA_WINDOWS},
    {ID_DATA_CLEAR_PROFILE_GRAPHS, "&Clear Profile Graphs", nullptr, "edit-clear", TOPIC_DATA_WINDOWS},
    {ID_DATA_CLEAR_TIMESERIES_GRAPHS, "Cl&ear Timeseries Graphs", nullptr, "edit-clear-all", TOPIC_DATA_WINDOWS},
    {ID_DATA_SHOW_RAW_PINGS, "S&how Raw Pings", nullptr, "edit-find", TOPIC_DATA_WINDOWS},
    // The data windows' own toolbars: the panes' graphs and the quantities
    {CContTSView::ID_TS_SPEED, nullptr, "Speed", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_DIRECTION, nullptr, "Direction", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_EAST, nullptr, "East", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_NORTH, nullptr, "North", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_UP, nullptr, "Up", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_Y, nullptr, "Vel Y", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_X, nullptr, "Vel X", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_Z, nullptr, "Vel Z", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_BEAM1, nullptr, "Vel B1", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_BEAM2, nullptr, "Vel B2", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_BEAM3, nullptr, "Vel B3", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_VELOCITY_BEAM4, nullptr, "Vel B4", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_BEAM1, nullptr, "SNR B1", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_BEAM2, nullptr, "SNR B2", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_BEAM3, nullptr, "SNR B3", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_BEAM4, nullptr, "SNR B4", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_AVERAGE, nullptr, "SNR avg", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_CORR_BEAM1, nullptr, "Corr B1", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_CORR_BEAM2, nullptr, "Corr B2", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_CORR_BEAM3, nullptr, "Corr B3", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_CORR_BEAM4, nullptr, "Corr B4", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_CORR_AVERAGE, nullptr, "Corr avg", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_STATUS, nullptr, "Status", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SYSTEM, nullptr, "System", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_ENSEMBLE_COUNTER, nullptr, "Counter", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SPEED_DIRECTION, nullptr, "Speed/Dir", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_ENU_VELOCITY, nullptr, "ENU", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_XYZ_VELOCITY, nullptr, "XYZ", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_BEAM_VELOCITY, nullptr, "Beams", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_AMP_ALL, nullptr, "Amplitude", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SNR_ALL, nullptr, "SNR", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_SENSORS, nullptr, "Sensors", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_ATTITUDE, nullptr, "Attitude", nullptr, TOPIC_DATA_WINDOWS},
    {CContTSView::ID_TS_ANALOG_INPUTS, nullptr, "Analog", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SPEED, nullptr, "Speed", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_DIRECTION, nullptr, "Direction", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_EAST, nullptr, "East", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_NORTH, nullptr, "North", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_UP, nullptr, "Up", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_X, nullptr, "Vel X", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_Z, nullptr, "Vel Z", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_Y, nullptr, "Vel Y", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_BEAM1, nullptr, "Beam 1", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_BEAM2, nullptr, "Beam 2", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_BEAM3, nullptr, "Beam 3", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_VELOCITY_BEAM4, nullptr, "Beam 4", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SNR_BEAM1, nullptr, "SNR 1", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SNR_BEAM2, nullptr, "SNR 2", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SNR_BEAM3, nullptr, "SNR 3", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SNR_BEAM4, nullptr, "SNR 4", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_SNR_AVERAGE, nullptr, "SNR avg", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_CORR_BEAM1, nullptr, "Corr 1", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_CORR_BEAM2, nullptr, "Corr 2", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_CORR_BEAM3, nullptr, "Corr 3", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_CORR_BEAM4, nullptr, "Corr 4", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_CONTOUR_CORR_AVERAGE, nullptr, "Corr avg", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_STATUS, nullptr, "Status", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_ATTITUDE, nullptr, "Attitude", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_SENSORS, nullptr, "Sensors", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_PRESSURE, nullptr, "Pressure", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_POSITION, nullptr, "Position", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSView::ID_WAVE_HDR_BEAM_NOISE, nullptr, "Noise", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstView::ID_BURST_BEAM_VELOCITY, nullptr, "Velocity", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstView::ID_BURST_SNR_ALL, nullptr, "SNR", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstView::ID_BURST_AMP_ALL, nullptr, "Amplitude", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstView::ID_BURST_CORR_ALL, nullptr, "Correlation", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstView::ID_BURST_POSITION, nullptr, "Position", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_COUNT, nullptr, "Count", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_STATUS, nullptr, "Status", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_HEIGHT, nullptr, "Height", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_PERIOD_SPECTRA, nullptr, "Period (spectra)", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_PERIOD_TIMESERIES, nullptr, "Period (series)", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_DIRECTION, nullptr, "Direction", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstTSProcView::ID_WAVE_PAR_PRESSURE, nullptr, "Pressure", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_SPECTRUM_ENERGY, nullptr, "Energy", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_SPECTRUM_FREQUENCY, nullptr, "Frequency", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_SPECTRUM_DIRECTION, nullptr, "Dir spectrum", nullptr, TOPIC_DATA_WINDOWS},
    {CPEContourView::ID_SPECTRUM_SPREAD, nullptr, "Spread", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstProcView::ID_BURST_ENERGY_SPECTRUM, nullptr, "Energy", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstProcView::ID_BURST_DIRECTION_SPECTRUM, nullptr, "Direction", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstContourView::ID_DIRSPEC_AST, nullptr, "AST", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstContourView::ID_DIRSPEC_VELOCITY, nullptr, "Velocity", nullptr, TOPIC_DATA_WINDOWS},
    {CBurstContourView::ID_DIRSPEC_PRESSURE, nullptr, "Pressure", nullptr, TOPIC_DATA_WINDOWS},
};

// Being constexpr lets Item call this inside the initialisers of the menu arrays, so the lookup is
// done during compilation there and at run time only through FindCommandInfo. The result points
// into the table itself, not at a copy, and so stays valid for the whole run.
constexpr const CommandInfo* InfoOf(int id)
{
    // A plain walk from the top, where the first row with the id wins. A second row for the same
    // id would compile but never be found, so an id needs a single row. This matters most for the
    // data windows' ids, which come from several view classes: their short texts may repeat
    // ("Speed" is there for CContTSView and for CPEContourView), but their values have to differ
    // for each to find its own row.
    for (const CommandInfo& info : kCommandInfos)
        if (info.id == id)
            return &info;
    // An id without a row is an ordinary outcome, not an error; both Item and FindMenuText test
    // for it before they read the text.
    return nullptr;
}

// A menu's item of a command: its text is the command's description's.
constexpr MenuItemDef Item(int id, MenuItemKind kind = ITEM_NORMAL)
{
    // For ID_FILE_NEW this finds the row with "&New Workspace\tCtrl+N", and the item becomes that
    // id, that text and ITEM_NORMAL. The mnemonic mark and the key after the tab travel along
    // unchanged.
    const CommandInfo* info = InfoOf(id);
    // A command missing from the table still gives an item, with its id and a null text, and the
    // compiler says nothing. When a command is added to a menu, add its row to kCommandInfos as
    // well. The same null comes from a row that has no menu text, such as ID_HELP_SEARCH, so only
    // commands with a text belong in a menu.
    return {id, info ? info->text : nullptr, kind};
}

// Entries that are no commands are written out with id 0 and do not go through Item, since there
// is no row to look up. ITEM_RECENT_FILES only marks the place of the recent files: the ids from
// ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE1 + 3 have rows for their help page but no text, because a
// file's name is not known here. The text of ID_FILE_PRINT is taken by its row from
// FindViewCommandText, so this menu and the charts' own use the same words.
constexpr MenuItemDef kFileMenu[] = {
    Item(ID_FILE_NEW),
    Item(ID_FILE_OPEN),
    Item(ID_FILE_SAVE_WORKSPACE),
    Item(ID_FILE_SAVE_WORKSPACE_AS),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_FILE_OPEN_DATA_FILE),
    Item(ID_FILE_LOAD_MEASUREMENT_PLAN),
    Item(ID_FILE_DATA_VALIDATION),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_FILE_EXPORT_RAW),
    Item(ID_FILE_EXPORT_PROCESSED),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_FILE_PRINT),
    Item(ID_FILE_PRINT_SETUP),
    {0, nullptr, ITEM_SEPARATOR},
    {0, nullptr, ITEM_RECENT_FILES},
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_APP_EXIT),
};

// ID_VIEW_SETTINGS stands here and not in kViewMenu, whatever its name suggests; its help page is
// the processing one too. The place of a command in the menus is decided by these arrays alone,
// not by its id's name or by the group its row stands in.
constexpr MenuItemDef kProcessingMenu[] = {
    Item(ID_PROCESSING_SETTINGS),
    Item(ID_PROCESSING_START),
    Item(ID_PROCESSING_PREVIEW),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_VIEW_SETTINGS),
};

// A submenu is kept flat in the same array: ITEM_SUBMENU_BEGIN carries its title, and what follows
// belongs to it until ITEM_SUBMENU_END. Here the first entry opens "Toolbars", the next four are
// its content (two checks, a separator and the customise command) and the sixth closes it, so
// ID_VIEW_STATUS_BAR is back in the View menu. Begin and end must stay paired, or the later items
// would count as part of the submenu. ID_VIEW_TOOLBAR_CUSTOMIZE and ID_CUSTOMIZE are two separate
// commands with a row each.
constexpr MenuItemDef kViewMenu[] = {
    {0, "&Toolbars", ITEM_SUBMENU_BEGIN},
    Item(ID_VIEW_TOOLBAR_STANDARD, ITEM_CHECK),
    Item(ID_VIEW_TOOLBAR_DATA, ITEM_CHECK),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_VIEW_TOOLBAR_CUSTOMIZE),
    {0, nullptr, ITEM_SUBMENU_END},
    Item(ID_VIEW_STATUS_BAR, ITEM_CHECK),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_VIEW_PROPERTIES),
    Item(ID_VIEW_HELP_PANE),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_MODE_IMPORT, ITEM_CHECK),
    Item(ID_MODE_PROCESSING, ITEM_CHECK),
    Item(ID_MODE_HISTORY, ITEM_CHECK),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_THEME_1),
    Item(ID_THEME_2),
    Item(ID_THEME_3),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_CUSTOMIZE),
};

// Only the last entry names a kind; the others take Item's default, ITEM_NORMAL. A command that
// shows a state has to be given ITEM_CHECK or ITEM_RADIO here, because the table's rows do not
// hold the kind.
constexpr MenuItemDef kWindowMenu[] = {
    Item(ID_WINDOW_NEW),
    Item(ID_WINDOW_AUTOHIDE_ALL),
    Item(ID_WINDOW_MORE_WINDOWS),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_WINDOW_SHOW_TABS, ITEM_CHECK),
};

// F1 is part of the text of ID_HELP_CONTENTS, after its tab. ID_CONTEXT_HELP has no item here,
// which is why its key, Shift+F1, is in the last field of its row instead.
constexpr MenuItemDef kHelpMenu[] = {
    Item(ID_HELP_CONTENTS),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_HELP_ONLINE_SUPPORT),
    Item(ID_HELP_HOME_PAGE),
    Item(ID_HELP_FORUM),
    Item(ID_HELP_RELEASE_NOTES),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_HELP_STARTUP_DIALOG, ITEM_CHECK),
    Item(ID_HELP_TECHNICAL_SUPPORT),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_APP_ABOUT),
};

// The order is more than looks: a toolbar button that shows one of these menus (BAR_BUILTIN_MENU)
// knows it by its index here, and that index is what a user's stored layout refers to. View is 2
// now; with a new menu put before it, a stored 2 would open Processing. Adding a menu after the
// last one keeps the earlier indexes. Taking one away at the end makes its index reach the menu
// count, and such buttons are dropped on loading.
constexpr MenuDef kMenuBar[] = {
    {"&File", kFileMenu},
    {"&Processing", kProcessingMenu},
    {"&View", kViewMenu},
    {"&Window", kWindowMenu},
    {"&Help", kHelpMenu},
};

// This menu is not in kMenuBar, so code that walks the menu bar, as the customise sheet's
// categories do, does not meet these commands there. The four alignments are ITEM_RADIO and stand
// together between a separator and the end, as choices of which one holds at a time.
constexpr MenuItemDef kTabMenu[] = {
    Item(ID_TAB_ACTIVATE_VIEW),
    Item(ID_TAB_CLOSE_DOCUMENT),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_TAB_HIDE_TABS),
    {0, nullptr, ITEM_SEPARATOR},
    Item(ID_TAB_ALIGN_TOP, ITEM_RADIO),
    Item(ID_TAB_ALIGN_BOTTOM, ITEM_RADIO),
    Item(ID_TAB_ALIGN_LEFT, ITEM_RADIO),
    Item(ID_TAB_ALIGN_RIGHT, ITEM_RADIO),
};

// Each id here has a picture in its row and also an item in one of the menus above, so the
// customise sheet finds these commands by walking the menu bar. A command added here should have
// both, or be handed to BuildCategories as an extra. 0 is a separator, which is why no command may
// have the id 0. The 18 entries make 13 buttons and 5 separators.
constexpr int kStandardToolbar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_WORKSPACE, 0,
    ID_FILE_OPEN_DATA_FILE, ID_FILE_LOAD_MEASUREMENT_PLAN, 0,
    ID_PROCESSING_SETTINGS, ID_PROCESSING_START, 0,
    ID_FILE_EXPORT_RAW, ID_FILE_EXPORT_PROCESSED, 0,
    ID_MODE_IMPORT, ID_MODE_PROCESSING, ID_MODE_HISTORY, 0,
    ID_APP_ABOUT,
};

// None of these commands is in a menu of the bar, so their texts reach the customise sheet only
// through the extra commands given to BuildCategories. That matters for loading as well: the
// commands a toolbar may hold are those of the categories, and a stored button of a command
// outside them is dropped. Keep each id single, since a toolbar's edits refuse a command it
// already shows.
constexpr int kDataToolbar[] = {
    ID_DATA_FIRST, ID_DATA_PREVIOUS, ID_DATA_PLAY, ID_DATA_PAUSE, ID_DATA_STOP, ID_DATA_NEXT, ID_DATA_LAST, 0,
    ID_DATA_SELECT_PROFILE, ID_DATA_SELECT_TIMESERIES, 0,
    ID_DATA_CLEAR_PROFILE_GRAPHS, ID_DATA_CLEAR_TIMESERIES_GRAPHS, ID_DATA_SHOW_RAW_PINGS,
};

} // namespace

// The rows come in table order, including those that are only partly filled. A reader has to check
// each text for null: the data windows' rows have a short text but no menu text, and
// ID_HELP_SEARCH has neither.
std::span<const CommandInfo> CommandInfos() { return kCommandInfos; }
// The test for 0 lets a caller walk a toolbar list or a menu and pass on each id as it comes:
// separators, submenu marks and the recent files' place all have id 0 and give null at once,
// without a search of the table. Null is also the answer for an id without a row.
const CommandInfo* FindCommandInfo(int id) { return id == 0 ? nullptr : InfoOf(id); }

// This span and the three after it are views of the constant arrays above. Nothing is copied or
// handed over, so they can be kept for the whole run and asked for at any time. A menu's index in
// this one is the index a built-in menu button uses.
std::span<const MenuDef> MenuBarDefs() { return kMenuBar; }
// The tab menu comes as plain items without a title, unlike the menus of the bar, which pair a
// title with their items.
std::span<const MenuItemDef> TabMenuDefs() { return kTabMenu; }
// These are the defaults, not the buttons now shown: the user's changes are kept in CCommandBars,
// and resetting a toolbar goes back to the defaults it was added with.
std::span<const int> StandardToolbarIds() { return kStandardToolbar; }
// Same form as the standard toolbar's list. Both begin and end with a command, and no two zeros
// stand side by side, so no separator is left without buttons on both sides.
std::span<const int> DataToolbarIds() { return kDataToolbar; }

// Gives the text as the table holds it, with the mnemonic mark and the key: ID_FILE_OPEN gives
// "&Open Workspace...\tCtrl+O". A list that wants only the words has to strip both, as DisplayText
// does. A text does not mean that a menu carries the command: ID_DATA_STOP gives "Stop" and is
// only on the data toolbar.
const char* FindMenuText(int id)
{
    // Going through FindCommandInfo and not InfoOf gives id 0 the same treatment here as there.
    const CommandInfo* info = FindCommandInfo(id);
    // Null has two meanings here: the id has no row, or its row has no menu text, as with
    // CContTSView::ID_TS_SPEED, whose "Speed" is the short text. A caller that must tell them
    // apart has to use FindCommandInfo.
    return info ? info->text : nullptr;
}
