// The contour view's drawing on the chart: the cells of its grid inside the plot, and the
// colour bar with the tick mask on top. They are layers of the chart, so the chart draws them on
// every surface (screen, file, clipboard, printer) in the one pass that draws its frame and its
// marks. The layers only read the view's filled grid; the view fills it before the chart is
// rebuilt or rendered.
#pragma once

#include "ChartEngine.h"
#include "ContourData.h"
#include "PEGraph.h"

#include <string>
#include <vector>

class CPEContourView;

// The cells: one image of the grid, a pixel per cell, stretched without smoothing over the plot
// inset by one pixel at left and top.
class CContourWnd : public IChartLayer {
public:
    explicit CContourWnd(const CPEContourView& view) : m_view(view) {}
    void Paint(Canvas& canvas, const ChartLayout& layout) override;
    // The image of the grid (RGBA, GetGridColumns x GetGridRows); empty when it cannot be made.
    static std::vector<uint8_t> GridImage(const CContourData& grid);

private:
    const CPEContourView& m_view;
    bool m_bReportedNoMemory = false;
};

// The colour bar at the right edge and the tick-mask strip right of the plot, in the right width
// the layer reserves beside the right axis labels.
class CLegendWnd : public IChartLayer {
public:
    CLegendWnd(const IChartLook& look, HCHART chart) : m_look(look), m_hChart(chart) {}
    void Paint(Canvas& canvas, const ChartLayout& layout) override;
    double ReservedRightWidth(Canvas& canvas, const FontSpec& labelFont) override;
    // The bar's font: the chart's face, bold, at the label size.
    FontSpec BarFont(const ChartLayout& layout) const;

private:
    const IChartLook& m_look;
    HCHART m_hChart;  // the tick mask takes the chart's desk colour (2320)
};
