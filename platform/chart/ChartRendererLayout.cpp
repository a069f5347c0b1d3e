// The layout: the data's scales, the stacked axes, the margins the titles, tick labels, legend
// and tables take round the plot, the axis titles fitted beside their axes.
#include "platform/chart/ChartRenderer.h"
#include "platform/chart/ChartRendererParts.h"

#include "platform/Checked.h"
#include "platform/FloatText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace chartprop;
using namespace chartrender;

namespace {

// A range that is never empty: min ≥ max widens around the value.
void Widen(ScaleRange& s)
{
    if (!Finite(s.min) || !Finite(s.max)) {
        s.min = 0.0;
        s.max = 1.0;
    }
    if (s.min < s.max) return;
    const double v = s.min;
    const double d = v != 0.0 ? std::fabs(v) * 0.05 : 1.0;
    s.min = v - d;
    s.max = v + d;
    if (s.log && s.min <= 0.0) s.min = v > 0 ? v / 2 : 1.0, s.max = v > 0 ? v * 2 : 10.0;
}

// Applies a scale type to the data range: an automatic end follows the data.
ScaleRange ResolveScale(int mode, int type, double fixedMin, double fixedMax, double dataMin, double dataMax,
                        bool haveData)
{
    ScaleRange s;
    s.log = mode == 2;
    s.min = haveData ? dataMin : fixedMin;
    s.max = haveData ? dataMax : fixedMax;
    if (type == 1 || type == 3) s.min = fixedMin;
    if (type == 2 || type == 3) s.max = fixedMax;
    if (s.log && s.min <= 0.0) s.min = s.max > 0 ? std::min(s.max / 10.0, haveData ? dataMin : 1.0) : 1.0;
    if (s.log && s.min <= 0.0) s.min = 1.0;
    Widen(s);
    return s;
}

// A value of float data as the decimal it was written as: the float 0.02 is 0.0199999996 as a
// double, and an automatic scale end taken from it reads back as 0.02. Values that are no float
// stay as they are.
double AsWritten(double v)
{
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return v;
    const float f = static_cast<float>(v);
    return static_cast<double>(f) == v ? FloatAsWritten(f) : v;
}

DataExtent AsWritten(DataExtent e)
{
    if (e.Any()) e.min = AsWritten(e.min), e.max = AsWritten(e.max);
    return e;
}

using Extent = DataExtent;

std::vector<int> LegendSubsets(const ChartModel& m)
{
    const std::vector<double>& l = m.GetNums(kLegendSubsets);
    std::vector<int> out;
    if (l.size() == 1 && l[0] == -1) return out;
    if (l.empty()) {
        for (int s = 0; s < SubsetCount(m); ++s) out.push_back(s);
        return out;
    }
    for (double v : l)
        if (v >= 0 && v < SubsetCount(m)) out.push_back(static_cast<int>(v));
    return out;
}

}  // namespace

std::vector<LegendPlace> chartrender::PlaceLegend(const ChartModel& m, Canvas& c, const FontSpec& font, double x0,
                                                  double right, double s, double chartHeight, double rowHeight)
{
    std::vector<LegendPlace> out;
    const double rows = rowHeight > 0 ? chartHeight / rowHeight : 0;
    double x = x0;
    int row = 0;
    for (int sub : LegendSubsets(m)) {
        const double w = 18 * s + c.MeasureText(SubsetName(m, sub), font).width;
        if (x > x0 && x + w > right) {
            ++row;
            x = x0;
        }
        if (row >= rows) break;
        out.push_back({sub, x, row});
        x += w + 12 * s;
    }
    return out;
}

int chartrender::LegendRows(const std::vector<LegendPlace>& places) { return places.empty() ? 0 : places.back().row + 1; }

std::string chartrender::FitText(Canvas& c, const std::string& text, const FontSpec& font, double room)
{
    if (c.MeasureText(text, font).width <= room)
        return text;
    static const std::string kEllipsis = "\u2026";
    size_t n = text.size();
    while (n > 0) {
        do --n;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80);  // not inside a UTF-8 sequence
        std::string cut = text.substr(0, n);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        cut += kEllipsis;
        if (c.MeasureText(cut, font).width <= room)
            return cut;
    }
    return {};
}

namespace {

// The forms a stacked axis's title may take, in the order they are tried: on one line at the
// label font's size and a little smaller, then on two lines broken at a blank, then the
// smallest size. Sizes are in pixels at scale 1 (the label font is 11).
struct TitleForm {
    size_t lines;
    double size;
};
constexpr double kLabelSize = 11;
constexpr TitleForm kTitleForms[] = {{1, 11}, {1, 10}, {1, 9}, {2, 11}, {2, 10}, {2, 9}, {1, 8}, {2, 8}};
constexpr double kSmallestTitleSize = 8;

// The text broken at the blank that makes its longer line the shortest; empty without a blank.
std::vector<std::string> BreakInTwo(Canvas& c, const std::string& text, const FontSpec& font)
{
    std::vector<std::string> best;
    double bestWidth = std::numeric_limits<double>::infinity();
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        const size_t end = text.find_last_not_of(' ', at), next = text.find_first_not_of(' ', at);
        if (end == std::string::npos || next == std::string::npos) continue;
        std::vector<std::string> lines = {text.substr(0, end + 1), text.substr(next)};
        const double w = std::max(c.MeasureText(lines[0], font).width, c.MeasureText(lines[1], font).width);
        if (w < bestWidth) bestWidth = w, best = std::move(lines);
    }
    return best;
}

// A stacked axis's title fitted to `room` along its axis, its lines taking at most `band` across
// it. A title that fits in no form is cut with an ellipsis at the smallest size.
AxisTitle FitAxisTitle(Canvas& c, const std::string& text, const FontSpec& labelFont, double room, double band)
{
    AxisTitle t;
    if (text.empty()) return t;
    auto sized = [&](double size) {
        FontSpec f = labelFont;
        f.size = labelFont.size * size / kLabelSize;
        return f;
    };
    for (const TitleForm& form : kTitleForms) {
        const FontSpec font = sized(form.size);
        const double lineHeight = c.MeasureText("Xg", font).height;
        if (static_cast<double>(form.lines) * lineHeight > band + 0.01) continue;
        std::vector<std::string> lines = form.lines == 1 ? std::vector<std::string>{text} : BreakInTwo(c, text, font);
        if (lines.size() != form.lines) continue;
        double width = 0;
        for (const std::string& line : lines) width = std::max(width, c.MeasureText(line, font).width);
        if (width <= room) return {std::move(lines), font.size, lineHeight, false};
    }
    const FontSpec font = sized(kSmallestTitleSize);
    t.size = font.size;
    t.lineHeight = c.MeasureText("Xg", font).height;
    t.cut = true;
    if (std::string cut = FitText(c, text, font, room); !cut.empty()) t.lines.push_back(std::move(cut));
    return t;
}

// The subtitle lines shown: the subtitle and the three-part line, each when it has text.
int SubtitleLines(const ChartModel& m)
{
    if (m.GetInt(kShowSubtitle) != 1)
        return 0;
    return (m.GetText(kSubtitle).empty() ? 0 : 1) + (m.GetText(kSubtitle2).empty() ? 0 : 1);
}

}  // namespace

TableShape TableShapeOf(const ChartModel& m, int table)
{
    TableShape t;
    const PropValue* cells = m.FindAt(kTableCells, table);
    const size_t count = cells ? cells->texts.size() : 0;
    const int rows = m.GetIntAt(kTableRows, table), cols = m.GetIntAt(kTableColumns, table);
    t.columns = cols > 0 ? std::min(cols, kMaxTableColumns)
                         : static_cast<int>(std::clamp<size_t>(count, 1, static_cast<size_t>(kMaxTableColumns)));
    const size_t needed = (count + static_cast<size_t>(t.columns) - 1) / static_cast<size_t>(t.columns);
    t.rows = rows > 0 ? std::min(rows, kMaxTableRows)
                      : static_cast<int>(std::clamp<size_t>(needed, 1, static_cast<size_t>(kMaxTableRows)));
    return t;
}

TablePlace TablePlaceOf(int value)
{
    // 2961: 0..2 above the plot at its left, centre, right; 3..5 below it likewise.
    static constexpr TablePlace kPlaces[] = {TablePlace::AboveLeft,  TablePlace::AboveCentre, TablePlace::AboveRight,
                                             TablePlace::BelowLeft,  TablePlace::BelowCentre, TablePlace::BelowRight};
    return value >= 0 && value < 6 ? kPlaces[value] : TablePlace::AboveLeft;
}

std::vector<TablePlan> PlanTables(const ChartModel& m, Canvas& canvas, const FontSpec& font, double charWidth,
                                  double lineHeight, double scale, double maxWidth)
{
    std::vector<TablePlan> plans;
    for (int t = 0; t < kMaxTables; ++t) {
        if (m.GetIntAt(kTableShown, t) == 0) continue;
        const PropValue* cells = m.FindAt(kTableCells, t);
        const PropValue* widths = m.FindAt(kTableWidths, t);
        const PropValue* align = m.FindAt(kTableAlign, t);
        const bool anyText = cells && !cells->texts.empty();
        if (!anyText && !(widths && !widths->nums.empty())) continue;
        const TableShape shape = TableShapeOf(m, t);
        TablePlan plan;
        plan.index = t;
        plan.place = TablePlaceOf(m.GetIntAt(kTablePlace, t));
        const int frame = m.GetIntAt(kTableFrame, t);
        plan.frame = frame == 1 ? TableFrame::Outline : frame >= 2 ? TableFrame::Grid : TableFrame::None;
        auto text = [&](int r, int c) -> const std::string& {
            static const std::string kEmpty;
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(shape.columns) + static_cast<size_t>(c);
            return cells && i < cells->texts.size() ? cells->texts[i] : kEmpty;
        };
        // Column widths: 2959 in average characters, else the widest text and two characters.
        std::vector<double> colW(static_cast<size_t>(shape.columns), 0.0);
        for (int c = 0; c < shape.columns; ++c) {
            const double w = widths && static_cast<size_t>(c) < widths->nums.size() ? widths->nums[static_cast<size_t>(c)] : 0.0;
            if (w > 0 && Finite(w)) {
                colW[static_cast<size_t>(c)] = std::min(w, 4096.0) * charWidth;
                continue;
            }
            double widest = 0;
            for (int r = 0; r < shape.rows; ++r)
                if (!text(r, c).empty()) widest = std::max(widest, canvas.MeasureText(text(r, c), font).width);
            colW[static_cast<size_t>(c)] = widest + 2 * charWidth;
        }
        const double rowH = lineHeight + 4 * scale;
        double y = 0;
        for (int r = 0; r < shape.rows; ++r, y += rowH) {
            double x = 0;
            for (int c = 0; c < shape.columns; ++c) {
                const double w = colW[static_cast<size_t>(c)];
                int how = 0;
                if (align) {
                    auto it = align->cells.find({r, c});
                    if (it != align->cells.end()) how = it->second;
                }
                plan.cells.push_back({{x, y, w, rowH}, text(r, c),
                                      how == 1 ? HAlign::Centre : how == 2 ? HAlign::Right : HAlign::Left});
                x += w;
            }
            plan.width = std::max(plan.width, x);
        }
        plan.height = y;
        if (maxWidth > 0 && plan.width > maxWidth) {
            const double k = maxWidth / plan.width;
            for (TablePlan::Cell& cell : plan.cells) cell.rect.x *= k, cell.rect.w *= k;
            plan.width = maxWidth;
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

namespace {

// The data's summary: that of `reuse` when it was read at the model's data generation, else
// read again (after changes of some elements only the subsets they fall in).
void ReadRanges(const ChartModel& m, const DataRanges* reuse, ChartLayout& L)
{
    if (reuse && CurrentSummary(*reuse, m)) {
        L.ranges = *reuse;
    } else {
        L.ranges.summary = reuse ? UpdateSummary(m, *reuse) : nullptr;
        if (!L.ranges.summary) L.ranges.summary = SummariseData(m);
        L.ranges.generation = m.DataGeneration();
    }
}

// The X scale over every drawn point (zoomed when the chart is), and the Z scale.
void XZScales(const ChartModel& m, ChartLayout& L)
{
    const bool xLog = m.GetInt(kXMode) == 2;
    const DataSummary& data = *L.ranges.summary;
    Extent xe;
    for (const SubsetSummary& sum : data.subsets) xe.Add(xLog ? sum.xPositive : sum.x);
    // X (but dates), Y and Z data are floats: the automatic ends are the decimals they stand for.
    if (!L.dates) xe = AsWritten(xe);
    const Extent ze = AsWritten(data.z);
    L.x = ResolveScale(m.GetInt(kXMode), m.GetInt(kXType), m.GetDouble(kXMin), m.GetDouble(kXMax), xe.min, xe.max,
                       xe.Any());
    L.z = ResolveScale(0, m.GetInt(kZType), m.GetDouble(kZMin), m.GetDouble(kZMax), ze.min, ze.max, ze.Any());
    L.xScale = L.x;
    if (m.GetInt(kZoomed) != 0) {
        ScaleRange zx{m.GetDouble(kZoomXMin), m.GetDouble(kZoomXMax), L.x.log};
        Widen(zx);
        L.x = zx;
    }
}

// Axis `axis` of `count` subsets from `first` on: its styles and scales (or colour key).
AxisLayout AxisOf(const ChartModel& m, const ChartLayout& L, int axis, int first, int count)
{
    const int subsets = SubsetCount(m);
    const DataSummary& data = *L.ranges.summary;
    AxisLayout ax;
    ax.firstSubset = std::min(first, subsets);
    ax.subsetCount = std::min(count, subsets - ax.firstSubset);
    ax.rightCount = std::clamp(m.GetIntAt(kRightSubsets, axis), 0, ax.subsetCount);
    ax.leftStyle = m.GetIntAt(kLeftStyle, axis);
    ax.rightStyle = m.GetIntAt(kRightStyle, axis);
    ax.inverted = m.GetIntAt(kInvertY, axis) != 0;
    ax.mirrorLabels = m.GetIntAt(kMirrorYLabels, axis) != 0;
    Extent le, re;
    const bool leftLog = m.GetIntAt(kYMode, axis) == 2, rightLog = m.GetIntAt(kRMode, axis) == 2;
    for (int k = 0; k < ax.subsetCount; ++k) {
        const size_t sub = static_cast<size_t>(ax.firstSubset + k);
        if (sub >= data.subsets.size()) break;
        const SubsetSummary& sum = data.subsets[sub];
        // A contour axis spans the Y of its grid points.
        if (ax.leftStyle == 24) le.Add(sum.y);
        else if (k >= ax.subsetCount - ax.rightCount) re.Add(rightLog ? sum.yPositive : sum.y);
        else le.Add(leftLog ? sum.yPositive : sum.y);
    }
    le = AsWritten(le);
    re = AsWritten(re);
    ax.left = ResolveScale(m.GetIntAt(kYMode, axis), m.GetIntAt(kYType, axis), m.GetDoubleAt(kYMin, axis),
                           m.GetDoubleAt(kYMax, axis), le.min, le.max, le.Any());
    ax.right = ResolveScale(m.GetIntAt(kRMode, axis), m.GetIntAt(kRType, axis), m.GetDoubleAt(kRMin, axis),
                            m.GetDoubleAt(kRMax, axis), re.min, re.max, re.Any());
    ax.leftScale = ax.left;
    ax.rightScale = ax.right;
    if (ax.leftStyle == 24) {
        // The bands the contour paints, one per subset colour, from the Z scale's minimum;
        // a contour without values has an empty key (in the same place).
        ax.colourKey = true;
        ax.keyBands = data.z.Any() ? std::max(1, subsets) : 0;
        ax.keyStep = ContourBandStep(m, L.z, subsets);
        ax.key = {L.z.min, L.z.min + ax.keyStep * std::max(1, subsets), false};
        Widen(ax.key);
    }
    // A log scale has no mirror image.
    ax.mirrorLabels = ax.mirrorLabels && !ax.left.log;
    ax.mirror = ax.left.min + ax.left.max;
    return ax;
}

// The axes: the counts of 3001, else one axis with every subset; a zoom sets the scales of a
// single axis.
void LayoutAxes(const ChartModel& m, ChartLayout& L)
{
    const int subsets = SubsetCount(m);
    std::vector<int> counts;
    // A count that is no number (a saved state can hold NaN) counts none.
    for (double c : m.GetNums(kSubsetsPerAxis)) counts.push_back(std::clamp(CheckedFloatToInt<int>(c), 0, subsets));
    if (counts.size() > 16) counts.resize(16);
    if (counts.empty()) counts.push_back(subsets);
    int first = 0;
    for (size_t a = 0; a < counts.size(); ++a) {
        L.axes.push_back(AxisOf(m, L, static_cast<int>(a), first, counts[a]));
        first += counts[a];
    }
    if (m.GetInt(kZoomed) != 0 && L.axes.size() == 1) {
        ScaleRange zy{m.GetDouble(kZoomYMin), m.GetDouble(kZoomYMax), L.axes[0].left.log};
        Widen(zy);
        L.axes[0].left = zy;
        if (L.axes[0].rightCount > 0 && m.Find(kZoomRMin) && m.Find(kZoomRMax)) {
            ScaleRange zr{m.GetDouble(kZoomRMin), m.GetDouble(kZoomRMax), L.axes[0].right.log};
            Widen(zr);
            L.axes[0].right = zr;
        }
    }
}

// What the margins round the plot are made of, measured once.
struct Margins {
    double top = 0;                  // the titles and the tables above the plot, half a line
    double tablesBelow = 0;
    double tickW = 0, rtickW = 0;    // the widest labels of five ticks, left and right
    bool anyRight = false, anyKey = false;
    // The widths the axis titles take beside the tick labels: one line of the label font, more
    // when a stacked axis's title needs two lines.
    double leftBand = 0, rightBand = 0;
};

Margins MeasureMargins(const ChartModel& m, Canvas& canvas, const ChartLayout& L, const FontSpec& labelFont, double lh)
{
    const double s = L.scale;
    const FontSpec titleFont = Font(m, kFaceMain, 14, s, true);
    const FontSpec subFont = Font(m, kFaceSub, 11, s);
    Margins g;
    double top = 6 * s;
    if (!m.GetText(kTitle).empty()) top += canvas.MeasureText(m.GetText(kTitle), titleFont).height + 2 * s;
    top += SubtitleLines(m) * (canvas.MeasureText("Xg", subFont).height + 2 * s);
    double tablesAbove = 0;
    for (const TablePlan& t : PlanTables(m, canvas, labelFont, L.charWidth, lh, s))
        (t.Above() ? tablesAbove : g.tablesBelow) += t.height;
    top += tablesAbove;
    top += lh / 2;
    g.top = top;
    bool anyLeftLabel = false, anyRightLabel = false;
    for (size_t a = 0; a < L.axes.size(); ++a) {
        for (const Tick& t : LeftTicks(L.axes[a], 5)) g.tickW = std::max(g.tickW, canvas.MeasureText(t.label, labelFont).width);
        if (!m.GetTextAt(kYLabel, static_cast<int>(a)).empty()) anyLeftLabel = true;
        if (L.axes[a].HasRightSide()) {
            g.anyRight = true;
            g.anyKey = g.anyKey || L.axes[a].colourKey;
            for (const Tick& t : RightTicks(L.axes[a], 5))
                g.rtickW = std::max(g.rtickW, canvas.MeasureText(t.label, labelFont).width);
            if (!m.GetTextAt(kRLabel, static_cast<int>(a)).empty()) anyRightLabel = true;
        }
    }
    g.leftBand = anyLeftLabel ? lh : 0;
    g.rightBand = anyRightLabel ? lh : 0;
    return g;
}

// The plot and its axis rectangles (in the proportions of 3007, a small gap between them)
// for tick labels of these widths.
void PlacePlot(const ChartModel& m, Canvas& canvas, const FontSpec& labelFont, double lh, const Margins& g,
               double leftTicks, double rightTicks, ChartLayout& L)
{
    const double s = L.scale;
    const double top = g.top;
    const double left = 6 * s + leftTicks + 6 * s + (g.leftBand > 0 ? g.leftBand + 4 * s : 0);
    const double right =
        (g.anyRight ? 6 * s + (g.anyKey ? kKeyRoom * s : 0) + rightTicks + 6 * s + (g.rightBand > 0 ? g.rightBand + 4 * s : 0)
                    : 16 * s) +
        L.reservedRight;
    double bottom = 6 * s + lh + 4 * s + (m.GetText(kXLabel).empty() ? 0 : lh + 2 * s);
    const int legendRows =
        LegendRows(PlaceLegend(m, canvas, labelFont, left, L.width - 6 * s, s, L.height, lh + 4 * s));
    if (legendRows > 0) bottom += legendRows * (lh + 4 * s) + 2 * s;
    if (g.tablesBelow > 0) bottom += g.tablesBelow + 2 * s;
    // On whole pixels: the frame's lines and whatever the layers paint beside them are crisp.
    const double x0 = std::round(left), y0 = std::round(top);
    L.plot = {x0, y0, std::max(1.0, std::round(L.width - right) - x0), std::max(1.0, std::round(L.height - bottom) - y0)};
    const std::vector<double>& heights = m.GetNums(kAxisHeights);
    double total = 0;
    std::vector<double> h(L.axes.size(), 1.0);
    for (size_t a = 0; a < h.size(); ++a) {
        if (a < heights.size() && heights[a] > 0 && Finite(heights[a])) h[a] = heights[a];
        total += h[a];
    }
    const double gap = L.axes.size() > 1 ? 4 * s : 0;
    const double usable = std::max(1.0, L.plot.h - gap * static_cast<double>(L.axes.size() - 1));
    double y = L.plot.y;
    for (size_t a = 0; a < L.axes.size(); ++a) {
        const double ah = usable * h[a] / total;
        const double y0 = std::round(y), y1 = a + 1 == L.axes.size() ? L.plot.y + L.plot.h : std::round(y + ah);
        L.axes[a].rect = {L.plot.x, y0, L.plot.w, std::max(1.0, y1 - y0)};
        y += ah + gap;
    }
}

// Stacked axes share the left and right edges: a title longer than its axis and the gaps
// beside it would run into its neighbours' titles, so it takes a smaller or a two-line form.
// The widths the titles need across their axes.
std::pair<double, double> FitTitles(const ChartModel& m, Canvas& canvas, const FontSpec& labelFont, double leftLimit,
                                    double rightLimit, ChartLayout& L)
{
    const double s = L.scale;
    double needLeft = 0, needRight = 0;
    for (size_t a = 0; a < L.axes.size(); ++a) {
        AxisLayout& ax = L.axes[a];
        const double room = L.axes.size() > 1 ? ax.rect.h + 4 * s : std::numeric_limits<double>::infinity();
        ax.leftTitle = FitAxisTitle(canvas, m.GetTextAt(kYLabel, static_cast<int>(a)), labelFont, room, leftLimit);
        needLeft = std::max(needLeft, ax.leftTitle.Band());
        ax.rightTitle = ax.HasRightSide() ? FitAxisTitle(canvas, m.GetTextAt(kRLabel, static_cast<int>(a)), labelFont,
                                                         room, rightLimit)
                                          : AxisTitle{};
        needRight = std::max(needRight, ax.rightTitle.Band());
    }
    return std::make_pair(needLeft, needRight);
}

}  // namespace

ChartLayout ComputeLayout(const ChartModel& m, Canvas& canvas, double scale, const DataRanges* reuse,
                          const std::vector<ChartLayerEntry>* layers)
{
    ChartLayout L;
    L.width = canvas.Width();
    L.height = canvas.Height();
    L.scale = scale > 0 && Finite(scale) ? scale : 1.0;
    L.dates = m.GetInt(kUseDates) != 0;
    const double s = L.scale;
    const FontSpec labelFont = Font(m, kFaceLabel, 11, s);
    L.charWidth = canvas.AverageCharWidth(labelFont);
    const double lh = canvas.MeasureText("Xg", labelFont).height;
    if (layers)
        for (const ChartLayerEntry& e : *layers)
            if (e.layer) L.reservedRight = std::max(L.reservedRight, std::max(0.0, e.layer->ReservedRightWidth(canvas, labelFont)));

    ReadRanges(m, reuse, L);
    XZScales(m, L);
    LayoutAxes(m, L);

    Margins g = MeasureMargins(m, canvas, L, labelFont, lh);
    PlacePlot(m, canvas, labelFont, lh, g, g.tickW, g.rtickW, L);
    // A tall axis gets more ticks than the five measured, with finer and so wider labels: the
    // margins are widened once to the labels the axes will draw, so no label meets a title.
    double drawnL = g.tickW, drawnR = g.rtickW;
    for (const AxisLayout& a : L.axes) {
        for (const Tick& t : LeftTicks(a, AxisTickCount(a.rect.h, lh)))
            drawnL = std::max(drawnL, canvas.MeasureText(t.label, labelFont).width);
        if (a.HasRightSide())
            for (const Tick& t : RightTicks(a, AxisTickCount(a.rect.h, lh)))
                drawnR = std::max(drawnR, canvas.MeasureText(t.label, labelFont).width);
    }
    if (drawnL > g.tickW || drawnR > g.rtickW)
        PlacePlot(m, canvas, labelFont, lh, g, drawnL, drawnR, L);
    // Titles on two lines widen their margin once, and all are fitted again to the axes then.
    const double unlimited = std::numeric_limits<double>::infinity();
    const auto [needLeft, needRight] = FitTitles(m, canvas, labelFont, unlimited, unlimited, L);
    if (needLeft > g.leftBand + 0.01 || needRight > g.rightBand + 0.01) {
        g.leftBand = std::max(g.leftBand, needLeft);
        g.rightBand = std::max(g.rightBand, needRight);
        PlacePlot(m, canvas, labelFont, lh, g, drawnL, drawnR, L);
        FitTitles(m, canvas, labelFont, g.leftBand, g.rightBand, L);
    }
    L.valid = true;
    return L;
}
