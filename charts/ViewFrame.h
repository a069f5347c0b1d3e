// What a chart view tells the frame it sits in, and the messages a frame and its views
// exchange. Every message is posted: the frame handles it after the view's handler returned, so
// it carries its values by value (the four doubles of a range, not the view's address).
#pragma once

#include <array>

enum FrameMessageId {
    WM_SYNC_GRAPH_SCALE = 2024,          // code; range = X min, X max, Y min, Y max
    WM_SELECTION_INDEX_CHANGED = 2025,   // index = ensemble or burst
    WM_REFRESH_TIMESERIES_PANE = 2026,   // code = contour quantity, or 0
    WM_REFRESH_PROFILE_PANE = 2027,
    WM_RELOAD_PROFILE_PANE = 2028,
    WM_CLEAR_CELL_MARK = 2029,
    WM_EXPORT_GRAPH = 2030,              // code = output format 0, 1 or 2
};

struct FrameMessage {
    int message = 0;
    int code = 0;       // the message's wParam
    long index = 0;     // the message's lParam when it is a number
    std::array<double, 4> range{};
    bool operator==(const FrameMessage&) const = default;
};

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    virtual void PostFrameMessage(const FrameMessage& message) = 0;
};
