// The commands every chart view takes, by their one definition: the views' tables, the chart's
// own menu and the frames' menus and keys that carry them use these ids.
#pragma once

enum ChartViewCommandId : int {
    ID_FILE_EXPORT_GRAPH_DATA = 32840,
    ID_WINDOW_REFRESH = 32852,
    ID_VIEW_ZOOM_OUT = 32950,
    // The chart's own menu: its items with no command of the frames.
    ID_CHART_FIXED_SCALING = 33150,
    ID_CHART_SCALING = 33151,
    ID_CHART_CUSTOMIZE = 33152,
    ID_CHART_EXPORT_DATA = 33153,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

// The text of a chart view's command that a menu shows: with its mnemonic and, after a tab, its
// key. The command's description (shell/Commands.cpp) takes it from here, and the chart's own
// menu shows it without mnemonic and key (DefaultChartMenu, charts/PEGraph.h).
struct ViewCommandText {
    int id;
    const char* text;
};
inline constexpr ViewCommandText kViewCommandTexts[] = {
    {ID_WINDOW_REFRESH, "Refresh Window"},
    {ID_CHART_FIXED_SCALING, "Fixed scaling"},
    {ID_CHART_SCALING, "Scaling..."},
    {ID_CHART_CUSTOMIZE, "Customization..."},
    {ID_CHART_EXPORT_DATA, "Export Data..."},
    {ID_FILE_PRINT, "&Print...\tCtrl+P"},
};

// The command's text; null for a command without one.
constexpr const char* FindViewCommandText(int id)
{
    for (const ViewCommandText& t : kViewCommandTexts)
        if (t.id == id) return t.text;
    return nullptr;
}
