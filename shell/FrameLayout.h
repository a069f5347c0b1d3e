// How a data window shares its room between the main view, the pane docks round it and its
// toolbars, without a window: the pane docks get the sizes they want while the main view keeps
// its share, and a toolbar longer than its row shows an overflow button for the tools that do
// not fit.
#pragma once

#include <vector>

namespace childframe {

// The least share of the room inside the toolbars that the main view keeps: of the width
// beside the side docks, and of the height below and above the top and bottom docks (these
// hold the time series, whose stacked axes want the height).
inline constexpr double kMainViewShareAcross = 0.5;
inline constexpr double kMainViewShareDown = 0.4;
// The least width of a side pane: narrower, the toolkit cannot lay its chart window out.
inline constexpr int kSidePaneLeast = 120;
// The least useful size of the main view (the contour with its axes, colour scale and read-out
// line): the pane docks shrink to their least before the main view gets less.
inline constexpr int kMainViewLeastAcross = 240;
inline constexpr int kMainViewLeastDown = 200;
// What the main window's centre (the data windows) keeps of its width before its side panes
// (Properties, Help) shrink to their least: a data window's two toolbar columns, its main view's
// least and a side pane's least, with their sashes.
inline constexpr int kDataWindowLeastAcross = 540;

// How a window shares its room between its main view and its pane docks, on each axis.
struct DockFit {
    double shareAcross = kMainViewShareAcross, shareDown = kMainViewShareDown;
    int mainLeastAcross = kMainViewLeastAcross, mainLeastDown = kMainViewLeastDown;
};
// The data window's main view, and the main window's centre among its side panes.
inline constexpr DockFit kDataWindowFit{};
inline constexpr DockFit kMainWindowFit{kMainViewShareAcross, kMainViewShareDown, kDataWindowLeastAcross, 0};

// The sizes of the pane docks on one axis (the top and bottom docks' heights, or the left and
// right docks' widths): what each wants while together, with the sash of `sash` pixels beside
// each, they leave the main view `share` of `room`, and at least `mainLeast` pixels; when they
// do not, each is reduced in proportion, down to `least` each (the main view then gets less
// than `mainLeast`, never less than its share).
std::vector<int> FitPaneDocks(const std::vector<int>& wanted, int room, double share, int least, int sash,
                              int mainLeast = 0);

// A toolbar laid out along `available` pixels of its row: its natural length when that fits,
// else the available length (at least `least`) with the overflow button.
struct ToolbarFit {
    int length = 0;
    bool overflow = false;
};
ToolbarFit FitToolbar(int natural, int available, int least);

// The lengths that toolbars sharing one row or column (in order along it) get of its
// `available` pixels: each its natural length when all fit; else those shorter than an even
// share keep theirs and the others share what is left evenly.
std::vector<int> ShareToolbarLine(const std::vector<int>& naturals, int available);

} // namespace childframe
