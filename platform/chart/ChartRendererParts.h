// What the renderer's units share: ChartRenderer.cpp (the chart's texts, annotations and cursor,
// and the order things are drawn in), ChartRendererLayout.cpp (the layout), ChartRendererAxes.cpp
// (scales, ticks, frames and labels), ChartRendererContour.cpp (filled contours and their colour
// key) and ChartRendererSeries.cpp (the data summary and the series). Only these include it.
#pragma once

#include "platform/chart/Canvas.h"
#include "platform/chart/ChartModel.h"
#include "platform/chart/ChartRenderer.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace chartrender {

inline bool Finite(double v) { return std::isfinite(v); }

FontSpec Font(const ChartModel& m, int faceProp, double size, double scale, bool bold = false);

// colours: the values of 2190.
uint32_t SubsetColour(const std::vector<double>& colours, int s);
uint32_t SubsetColour(const ChartModel& m, int s);

// The text cut at a whole character and ended with an ellipsis so that it measures at most
// `room`; the whole text when it fits, nothing when not even the ellipsis does.
std::string FitText(Canvas& c, const std::string& text, const FontSpec& font, double room);

// The ticks an axis of this height gets: one every two and a half label lines.
int AxisTickCount(double axisHeight, double lh);

// The ticks below the plot: of the time or of the X scale, as many as its width holds.
std::vector<Tick> XAxisTicks(const ChartLayout& L);

// The Z span of a filled contour's band: 3685 when it is a step, else the Z scale over the bands.
double ContourBandStep(const ChartModel& m, const ScaleRange& z, int bands);

// The width of a colour key's bar, and the room it takes right of the plot before its labels.
constexpr double kKeyBar = 12, kKeyRoom = 6 + kKeyBar;

// A legend entry: its subset, where its colour mark starts and its row (0 = first).
struct LegendPlace {
    int subset;
    double x;
    int row;
};

// The legend's entries from the plot's left edge, wrapping to a new row when an entry would
// pass the chart's right edge, so no label is cut off in a narrow chart. Rows past the chart's
// height could not be seen: the entries stop there (a chart may list a million subsets).
std::vector<LegendPlace> PlaceLegend(const ChartModel& m, Canvas& c, const FontSpec& font, double x0, double right,
                                     double s, double chartHeight, double rowHeight);
int LegendRows(const std::vector<LegendPlace>& places);

// The summary of `before` brought up to the model's data, when only elements of the point
// arrays or the Z changed since: the subsets whose elements changed are read again, the others
// kept. nullptr when anything else changed.
std::shared_ptr<const DataSummary> UpdateSummary(const ChartModel& m, const DataRanges& before);

// Draws a laid-out chart's parts; each unit defines the members of its part.
struct Painter {
    const ChartModel& m;
    const ChartLayout& L;
    Canvas& c;
    double s;
    FontSpec labelFont;

    double Px(double x) const { return ScaleToPixel(L.x, x, L.plot.x, L.plot.w, false); }
    // Y of a value on the left scale, or on the right one.
    double Py(const AxisLayout& a, const ScaleRange& r, double y, bool rightScale = false) const
    {
        return ScaleToPixel(r, y, a.rect.y, a.rect.h, a.Upright(rightScale));
    }

    // The series (ChartRendererSeries.cpp).
    struct Run;
    void StrokeRun(Run& run, uint32_t colour);
    void Series(const DataView& data, const AxisLayout& a, int subset, bool right);
    // The summary of a subset when it was read from the data drawn now.
    const SubsetSummary* Summary(int subset) const;
    template <typename PointFn>
    void DenseLine(const DataView& data, const SubsetSummary& sum, int subset, double xk, double x0, double yk,
                   double y0, Run& run, PointFn& point, double& lastX, bool& haveLast);

    // Filled contours (ChartRendererContour.cpp).
    struct BandImage;
    struct GridPixels;
    bool GridContour(const DataView& data, const AxisLayout& a, double step, BandImage& img);
    bool ReadGrid(const DataView& data, const AxisLayout& a, GridPixels& grid) const;
    void CellContour(const DataView& data, const AxisLayout& a, double step, BandImage& img);
    void Contour(const DataView& data, const AxisLayout& a);
    void ColourKey(const AxisLayout& a, const CanvasRect& box);

    // Axes (ChartRendererAxes.cpp).
    void Grid(const AxisLayout& a, const std::vector<Tick>& xt);
    void AxisFrames(uint32_t text, double lh);
    double XAxis(const std::vector<Tick>& xt, uint32_t text, double lh);

    // Texts, annotations and the cursor (ChartRenderer.cpp).
    double Titles(uint32_t text);
    void AnnotationLabel(const std::string& raw, double x0, double y0, double x1, double y1, uint32_t colour,
                         bool horizontal);
    void Annotations();
    void Table(const TablePlan& t, double y);
    void Cursor();
    double Legend(double ly, uint32_t text, double lh);
};

}  // namespace chartrender
