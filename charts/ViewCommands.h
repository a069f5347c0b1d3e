// The commands every chart view takes, by their one definition: the views' tables and the
// frames' menus and keys that carry them use these ids.
#pragma once

enum ChartViewCommandId : int {
    ID_FILE_EXPORT_GRAPH_DATA = 32840,
    ID_WINDOW_REFRESH = 32852,
    ID_VIEW_ZOOM_OUT = 32950,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};
