// How the panes of a frame follow the scale of its main (contour) view: the frame relays the
// main view's WM_SYNC_GRAPH_SCALE (a code and X min, X max, Y min, Y max) to each pane.
// Codes: 0 the X range, 1 the Y range, 2 both, 3 zoom in X, 4 zoom in Y, 5 zoom in both,
// 6 zoom undone.
#pragma once

#include "platform/WinTypes.h"

#include <array>

class CPEView;

// A pane with time on X (the current and processed-wave time-series panes): the X range
// follows (codes 0 and 2), zooms and their undoing follow; the axes are applied again and the
// chart rebuilt for every code. The range is kept as the view's sync range. Returns TRUE.
BOOL SyncTimeSeriesScale(CPEView& view, int code, const std::array<double, 4>& range);

// The profile pane, whose Y is the main view's Y: the Y range follows (codes 1 and 2), zooms
// and their undoing follow, and the chart is rebuilt. Nothing without a graph. Returns TRUE.
BOOL SyncProfileScale(CPEView& view, int code, const std::array<double, 4>& range);
