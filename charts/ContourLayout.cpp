/*
 * Computes the geometry of the contour overlays as plain functions: row ranges and levels for the
 * colour bar, and rectangles derived from the plot. Nothing is drawn or kept between calls.
 */
#include "charts/ContourLayout.h"

#include "charts/ContourColors.h"

#include <algorithm>

std::vector<LegendBand> LegendBands(int barHeight, double lineHeight)
{
    std::vector<LegendBand> bands;
    // The negated comparison also gives no bands for a NaN line height.
    if (barHeight <= 0 || !(barHeight >= 2.0 * lineHeight)) return bands;
    // The band height in single precision; each band edge truncates to a row.
    const float rowsPerBand = static_cast<float>(barHeight) / static_cast<float>(kContourLevels);
    bands.reserve(kContourLevels);
    for (int i = 0; i < kContourLevels; ++i) {
        const int top = static_cast<int>(static_cast<float>(i) * rowsPerBand);
        int bottom = static_cast<int>(static_cast<float>(i + 1) * rowsPerBand);
        // With 32 rows and 64 levels a band is 0.5 rows: band 0 would span 0 to 0, so it becomes 0
        // to 1, the row band 1 also takes.
        if (bottom == top) bottom = top + 1;
        bands.push_back({top, bottom, kContourLevels - 1 - i});
    }
    return bands;
}

CanvasRect ContourCellsRect(const CanvasRect& plot, double scale)
{
    return {plot.x + scale, plot.y + scale, std::max(0.0, plot.w - scale), std::max(0.0, plot.h - scale)};
}

CanvasRect ColourBarRect(double rightEdge, const CanvasRect& plot, double charWidth)
{
    return {rightEdge - 2.0 * charWidth, plot.y, 2.0 * charWidth, plot.h};
}

CanvasRect TickMaskRect(const CanvasRect& plot, double scale)
{
    return {plot.x + plot.w + scale, plot.y, 6.0 * scale, plot.h + scale};
}
