// Where the contour view's overlays sit on the chart (the cells, the colour bar and the tick mask) and how the
// colour bar divides into its bands. Rectangles are in device pixels; scale is the surface's pixels per screen
// pixel (1 on screen, more when printing).
#pragma once

#include "platform/chart/Canvas.h"

#include <vector>

// One band of the colour bar: rows top (inclusive) to bottom (exclusive), measured from the bar's top.
struct LegendBand {
    int top = 0;
    int bottom = 0;
    int level = 0;
    bool operator==(const LegendBand&) const = default;
};

// The bands of a colour bar of this height in the order they are painted: from the top, highest level first, each
// at least one row high (a later band paints over an earlier one where they share a row). None when the bar is
// lower than two text lines.
std::vector<LegendBand> LegendBands(int barHeight, double lineHeight);

// The contour cells: the plot inset by one pixel at left and top, keeping clear of the frame's left and top lines.
CanvasRect ContourCellsRect(const CanvasRect& plot, double scale);
// The colour bar: two average characters wide, ending at rightEdge, as high as the plot.
CanvasRect ColourBarRect(double rightEdge, const CanvasRect& plot, double charWidth);
// The tick mask: a strip six pixels wide one pixel right of the plot, down to and over the frame's bottom line,
// hiding the ticks the chart draws there.
CanvasRect TickMaskRect(const CanvasRect& plot, double scale);
