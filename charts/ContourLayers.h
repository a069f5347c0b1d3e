// The contour view's drawing on the chart: the cells of its grid inside the plot, the colour bar at
// the right edge and the tick mask right of the plot. They are layers of the chart, so the chart
// draws them on every surface (screen, file, clipboard, printer) in the one pass that draws its
// frame and its marks. The layers only read the view's filled grid; the view fills it before the
// chart is rebuilt or rendered.
#pragma once

#include "charts/ContourData.h"
#include "charts/PEGraph.h"
#include "platform/chart/ChartEngine.h"

#include <cstdint>
#include <string>
#include <vector>

class CPEContourView;

// The cells: one image a frame, a pixel per pixel of the grid's plot rectangle, each cell filling
// the rectangle CContourData::GetCellRect gives it, inside the plot's frame.
class CContourWnd : public IChartLayer {
public:
    explicit CContourWnd(const CPEContourView& view) : m_view(view) {}
    void Paint(Canvas& canvas, const ChartLayout& layout) override;
    // The cells hide the frame subsets the chart would draw under them.
    bool CoversPlot() const override { return true; }
    // The image of the grid's cells (RGBA, the size of the grid's plot rectangle; pixels of no
    // cell transparent); false, with rgba emptied, when it cannot be made.
    static bool CellImage(const CContourData& grid, std::vector<uint8_t>& rgba, int& width, int& height);

private:
    const CPEContourView& m_view;
    std::vector<uint8_t> m_rgba;  // kept from frame to frame, so its memory is had once
    bool m_bReportedNoMemory = false;
};

// The colour bar at the right edge, in the right width the layer reserves beside the right axis
// labels: 64 bands, the lowest level at the bottom.
class CLegendWnd : public IChartLayer {
public:
    explicit CLegendWnd(const IChartLook& look) : m_look(look) {}
    void Paint(Canvas& canvas, const ChartLayout& layout) override;
    double ReservedRightWidth(Canvas& canvas, const FontSpec& labelFont) override;
    // The bar's font: the chart's face, bold, at the label size.
    FontSpec BarFont(const ChartLayout& layout) const;
    // The bar's average character width in screen pixels, whole as a window's font metrics are.
    static int CharWidth(Canvas& canvas, const FontSpec& font, double scale);

private:
    const IChartLook& m_look;
};

// The strip right of the plot, in the chart's desk colour (2320), that hides the ticks the chart
// draws there.
class CTickMaskWnd : public IChartLayer {
public:
    explicit CTickMaskWnd(HCHART chart) : m_hChart(chart) {}
    void Paint(Canvas& canvas, const ChartLayout& layout) override;

private:
    HCHART m_hChart;
};
