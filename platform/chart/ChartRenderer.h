// The chart renderer: lays a model out on a canvas (plot, stacked axes, effective scales, ticks)
// and draws it. The same layout serves hit tests and point conversion.
#pragma once

#include "platform/chart/Canvas.h"
#include "platform/chart/ChartModel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct ScaleRange {
    double min = 0.0;
    double max = 1.0;
    bool log = false;
};

// An axis title as the layout fits it beside its axis: its lines (one, or two broken at a
// blank), their font size in pixels, and whether even the smallest form was cut short.
struct AxisTitle {
    std::vector<std::string> lines;
    double size = 0.0;
    double lineHeight = 0.0;
    bool cut = false;
    // The width the lines take across the axis.
    double Band() const { return static_cast<double>(lines.size()) * lineHeight; }
};

struct AxisLayout {
    CanvasRect rect;
    ScaleRange left;
    ScaleRange right;
    // The scales' ranges before a zoom (what their settings and the data give).
    ScaleRange leftScale;
    ScaleRange rightScale;
    // 3033: the left scale runs downward (its minimum at the top). The right scale always has its
    // maximum at the top.
    bool inverted = false;
    // The left labels read mirror - v for the value v at their place (see kMirrorYLabels); mirror
    // is the left scale's minimum + maximum before any zoom.
    bool mirrorLabels = false;
    double mirror = 0.0;
    int firstSubset = 0;
    int subsetCount = 0;
    int rightCount = 0;
    int leftStyle = 0;
    int rightStyle = 0;
    // The titles of the left scale and, when the axis has right subsets or a colour key, of the
    // right side.
    AxisTitle leftTitle;
    AxisTitle rightTitle;
    // A filled contour (style 24) has a colour key right of its plot in place of a right scale:
    // its bands (none without Z values), each keyStep of Z from the Z scale's minimum, over the
    // Z values of `key`.
    bool colourKey = false;
    ScaleRange key;
    double keyStep = 1.0;
    int keyBands = 0;
    // The flip argument of ScaleToPixel and PixelToScale for the left or the right scale.
    bool Upright(bool rightScale) const { return rightScale || !inverted; }
    // Whether labels and a title stand right of the plot.
    bool HasRightSide() const { return rightCount > 0 || colourKey; }
};

struct Tick {
    double value = 0.0;
    std::string label;
};

// The smallest and largest of some values (empty: min > max).
struct DataExtent {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool Any() const { return min <= max; }
    void Add(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    void Add(const DataExtent& e)
    {
        min = std::min(min, e.min);
        max = std::max(max, e.max);
    }
};

// What one pass over a subset's points found: the extents of its drawable points (X and Y
// present and not missing), of those above 0 (log scales), and whether its X run in order.
struct SubsetSummary {
    DataExtent x, xPositive, y, yPositive;
    size_t count = 0;        // points with a Y in the array
    bool xOrdered = false;   // the first `count` X are in the array, none missing, non-decreasing
    double maxStep = 0.0;    // the largest step between neighbouring X (when ordered)
    bool yClean = true;      // none of the first `count` Y is missing
};

struct DataSummary {
    std::vector<SubsetSummary> subsets;
    DataExtent z;
};

// What a layout read from the data, kept for the model's data generation it was read at.
struct DataRanges {
    uint64_t generation = 0;
    std::shared_ptr<const DataSummary> summary;
};

// The summary of r when it was read from the model's data as they are now, else nullptr.
inline const DataSummary* CurrentSummary(const DataRanges& r, const ChartModel& m)
{
    return r.summary && r.generation == m.DataGeneration() ? r.summary.get() : nullptr;
}

struct ChartLayout {
    bool valid = false;
    DataRanges ranges;
    double width = 0.0;
    double height = 0.0;
    double scale = 1.0;
    CanvasRect plot;
    ScaleRange x;
    ScaleRange xScale;  // X before a zoom
    bool dates = false;
    ScaleRange z;
    std::vector<AxisLayout> axes;
    double charWidth = 0.0;
    // The width the layers keep free at the right edge, right of the right-axis labels.
    double reservedRight = 0.0;
    // Whether a stacked axis's title had to be cut short even in its smallest form.
    bool TitlesCut() const
    {
        return std::any_of(axes.begin(), axes.end(), [](const AxisLayout& a) { return a.leftTitle.cut || a.rightTitle.cut; });
    }
};

// A paint hook: Prepare runs after layout and before drawing; Paint draws on the surface in hand.
class IChartLayer {
public:
    virtual ~IChartLayer() = default;
    virtual void Prepare(const ChartLayout&) {}
    // The width the layer keeps for itself at the chart's right edge (the layout moves the plot
    // and the right-axis labels left of it); labelFont is the axis labels' font at the scale.
    virtual double ReservedRightWidth(Canvas&, const FontSpec& /*labelFont*/) { return 0.0; }
    // True when the layer paints over the whole plot inside its frame, so that nothing the
    // series would draw there could be seen: they are then not drawn.
    virtual bool CoversPlot() const { return false; }
    virtual void Paint(Canvas& canvas, const ChartLayout& layout) = 0;
};

enum class LayerPosition { InPlot, OnTop };

struct ChartLayerEntry {
    IChartLayer* layer;
    LayerPosition position;
};

// Colour 0xAABBGGRR of an int property value.
inline uint32_t ChartColour(int v) { return static_cast<uint32_t>(v); }

bool IsMissing(const ChartModel& m, double v);
int SubsetCount(const ChartModel& m);
int PointCount(const ChartModel& m);
// The data arrays of a model, looked up once for loops over many points.
class DataView {
public:
    explicit DataView(const ChartModel& m);
    // X and Y of a point; false when it is not set or missing.
    bool Get(int subset, int point, double& x, double& y) const
    {
        if (subset < 0 || point < 0 || subset >= m_subsets || point >= m_points) return false;
        const size_t i = static_cast<size_t>(subset) * static_cast<size_t>(m_points) + static_cast<size_t>(point);
        if (i >= m_ys.size()) return false;
        y = m_ys[i];
        x = i < m_xs.size() ? m_xs[i] : static_cast<double>(point + 1);
        return !Missing(x) && !Missing(y);
    }
    bool Missing(double v) const { return !(v - v == 0.0) || v == m_missing[0] || v == m_missing[1] || v == m_missing[2]; }
    // The same without branches, for tight loops over values that are seldom missing.
    bool MissingBranchless(double v) const
    {
        return !(v - v == 0.0) | (v == m_missing[0]) | (v == m_missing[1]) | (v == m_missing[2]);
    }
    int Subsets() const { return m_subsets; }
    int Points() const { return m_points; }
    // The points of the subset that the Y data hold (the point count is a property of its own,
    // and may promise more than was ever set).
    int PointsOf(int subset) const
    {
        if (subset < 0 || subset >= m_subsets || m_points <= 0) return 0;
        const size_t base = static_cast<size_t>(subset) * static_cast<size_t>(m_points);
        return base >= m_ys.size() ? 0 : static_cast<int>(std::min(m_ys.size() - base, static_cast<size_t>(m_points)));
    }
    const std::vector<double>& Xs() const { return m_xs; }
    const std::vector<double>& Ys() const { return m_ys; }
    const double* MissingValues() const { return m_missing; }

private:
    const std::vector<double>& m_xs;
    const std::vector<double>& m_ys;
    int m_subsets;
    int m_points;
    double m_missing[3];
};

// The name a subset is shown by in the legend and the dialogs: its label (2125), or "Subset n"
// (n counted from 1) when it has none.
std::string SubsetName(const ChartModel& m, int subset);

// X and Y of a point; false when it is not set or missing.
bool PointXY(const ChartModel& m, int subset, int point, double& x, double& y);

// Reads every subset's points once.
std::shared_ptr<const DataSummary> SummariseData(const ChartModel& m);
// reuse: the ranges of an earlier layout, taken when read at the model's data generation;
// else (or nullptr) the data are read.
// layers: the chart's layers, asked for the right width they keep free.
ChartLayout ComputeLayout(const ChartModel& m, Canvas& canvas, double scale, const DataRanges* reuse = nullptr,
                          const std::vector<ChartLayerEntry>* layers = nullptr);
void RenderChart(const ChartModel& m, const ChartLayout& layout, Canvas& canvas,
                 const std::vector<ChartLayerEntry>& layers);

// Value → pixel and back on a scale spread over [p0, p0 + len] (reversed when flip).
double ScaleToPixel(const ScaleRange& s, double v, double p0, double len, bool flip);
double PixelToScale(const ScaleRange& s, double p, double p0, double len, bool flip);

std::vector<Tick> NumericTicks(const ScaleRange& s, int maxTicks);
// The ticks of an axis's left scale: values where they are drawn, labels as they read (mirrored
// where the axis says so).
std::vector<Tick> LeftTicks(const AxisLayout& a, int maxTicks);
std::vector<Tick> TimeTicks(double minDays, double maxDays, int maxTicks);
// The ticks right of an axis: of its right scale, or of its colour key.
std::vector<Tick> RightTicks(const AxisLayout& a, int maxTicks);
// The labels of a row of ticks drawn: every stride-th from the first, the smallest stride at
// which no two labels drawn come nearer than the gap (centres and sizes along the axis). The
// ticks of the labels left out are still drawn.
size_t LabelStride(const std::vector<double>& centres, const std::vector<double>& sizes, double gap);

// The rows and columns of text table t: 2951 and 2952 when set, else one row of as many
// columns as the table has cells. Texts lie row by row in 2954.
struct TableShape {
    int rows = 1;
    int columns = 1;
};
inline constexpr int kMaxTableRows = 64, kMaxTableColumns = 64;
TableShape TableShapeOf(const ChartModel& m, int table);

// Where a text table goes (2961), and its lines (2962).
enum class TablePlace { AboveLeft, AboveCentre, AboveRight, BelowLeft, BelowCentre, BelowRight };
TablePlace TablePlaceOf(int value);
enum class TableFrame { None, Outline, Grid };

// A shown text table laid out at the origin: its cells' rectangles, texts and alignment.
struct TablePlan {
    int index = 0;
    TablePlace place = TablePlace::AboveLeft;
    TableFrame frame = TableFrame::None;
    double width = 0.0;
    double height = 0.0;
    struct Cell {
        CanvasRect rect;
        std::string text;
        HAlign align = HAlign::Left;
    };
    std::vector<Cell> cells;
    bool Above() const { return place <= TablePlace::AboveRight; }
};
// maxWidth > 0: a wider table has its columns narrowed in proportion to fit.
std::vector<TablePlan> PlanTables(const ChartModel& m, Canvas& canvas, const FontSpec& font, double charWidth,
                                  double lineHeight, double scale, double maxWidth = 0.0);

// The dash pattern (in pixels at scale 1) and width factor of annotation line type 0..8.
struct LineType {
    std::vector<double> dashes;
    double width;
};
const LineType& AnnotationLineType(int type);
