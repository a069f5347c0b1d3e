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

// The sizes of the pane docks on one axis (the top and bottom docks' heights, or the left and
// right docks' widths): what each wants while together, with the sash of `sash` pixels beside
// each, they leave the main view `share` of `room`; when they do not, each is reduced in
// proportion, down to `least` each.
std::vector<int> FitPaneDocks(const std::vector<int>& wanted, int room, double share, int least, int sash);

// A toolbar laid out along `available` pixels of its row: its natural length when that fits,
// else the available length (at least `least`) with the overflow button.
struct ToolbarFit {
    int length = 0;
    bool overflow = false;
};
ToolbarFit FitToolbar(int natural, int available, int least);

} // namespace childframe
