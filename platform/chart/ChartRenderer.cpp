// The chart renderer's common part: the model's data as the units read it, the chart's titles,
// annotations, cursor and legend, and RenderChart, which draws the parts in their order.
#include "platform/chart/ChartRenderer.h"
#include "platform/chart/ChartRendererParts.h"

#include "platform/Checked.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

using namespace chartprop;
using namespace chartrender;

namespace {

// Annotation line types: solid, dash, dot, dash-dot, dash-dot-dot, then the same heavier.
const std::array<LineType, 9> kLineTypes = {{
    {{}, 1.0},
    {{6, 3}, 1.0},
    {{1, 2}, 1.0},
    {{6, 2, 1, 2}, 1.0},
    {{6, 2, 1, 2, 1, 2}, 1.0},
    {{}, 2.0},
    {{}, 3.0},
    {{6, 3}, 2.0},
    {{2, 2}, 1.0},
}};

// An empty list of drawn subsets means all of them are drawn. The list is searched from the front
// for each subset asked about; subset numbers are kept as doubles, so the comparison is exact.
bool DrawnSubset(const ChartModel& m, int s)
{
    const std::vector<double>& drawn = m.GetNums(kDrawnSubsets);
    if (drawn.empty()) return true;
    return std::find(drawn.begin(), drawn.end(), static_cast<double>(s)) != drawn.end();
}

}  // namespace

// An empty face property leaves FontSpec's own default face in place. The size is multiplied by
// the scale here, so callers pass sizes at scale 1: 11 at scale 2 asks for 22.
FontSpec chartrender::Font(const ChartModel& m, int faceProp, double size, double scale, bool bold)
{
    FontSpec f;
    std::string face = m.GetText(faceProp);
    if (!face.empty()) f.face = face;
    f.size = size * scale;
    f.bold = bold;
    return f;
}

// A subset beyond the end of the array, or one whose element is -1, takes a default, repeating
// after six: subset 7 has index 7 % 6 = 1, 0xFF00A000.
uint32_t chartrender::SubsetColour(const std::vector<double>& colours, int s)
{
    static constexpr uint32_t kDefaults[] = {0xFF0000FF, 0xFF00A000, 0xFFFF0000, 0xFF00A0A0, 0xFFA000A0, 0xFFA0A000};
    const size_t i = static_cast<size_t>(s);
    const double c = i < colours.size() ? colours[i] : -1.0;
    if (c == -1.0) return kDefaults[i % 6];
    // Colours kept as signed ints are negative when their alpha is high: -16777216 must become
    // 0xFF000000. Going through int64_t keeps the bits, while converting a negative double
    // straight to an unsigned type is undefined.
    return static_cast<uint32_t>(static_cast<int64_t>(c));
}

uint32_t chartrender::SubsetColour(const ChartModel& m, int s) { return SubsetColour(m.GetNums(kSubsetColour), s); }

// A type outside the table takes its nearest end: -3 draws as type 0, 12 as type 8.
const LineType& AnnotationLineType(int type)
{
    return kLineTypes[static_cast<size_t>(std::clamp(type, 0, 8))];
}

// NaN and infinities count as missing along with the three marker values, which must match
// exactly. The markers are looked up on each call; DataView keeps copies of them for long loops.
bool IsMissing(const ChartModel& m, double v)
{
    if (!Finite(v)) return true;
    return v == m.GetDouble(kMissing1) || v == m.GetDouble(kMissing2) || v == m.GetDouble(kMissing3);
}

// Clamping here and in PointCount keeps a negative or oversized property out of the loops and of
// the subset × points index: a count of -1 reads as 0, an empty chart.
int SubsetCount(const ChartModel& m) { return std::clamp(m.GetInt(kSubsets), 0, kMaxSubsets); }
int PointCount(const ChartModel& m) { return std::clamp(m.GetInt(kPoints), 0, kMaxDataElements); }

// The arrays are held by reference, so a view must not outlive its model or be used across a
// change to the data. The counts and missing markers are copied, so later changes to those are not
// seen.
DataView::DataView(const ChartModel& m)
    : m_xs(m.GetNums(m.GetInt(kUseDates) != 0 ? kXDates : kXData)),
      m_ys(m.GetNums(kYData)),
      m_subsets(SubsetCount(m)),
      m_points(PointCount(m)),
      m_missing{m.GetDouble(kMissing1), m.GetDouble(kMissing2), m.GetDouble(kMissing3)}
{
}

// The sign test keeps a negative subset from turning into a huge element index. An unlabelled
// subset 2 reads "Subset 3".
std::string SubsetName(const ChartModel& m, int subset)
{
    std::string label = subset >= 0 ? m.GetTextElement(kSubsetLabels, static_cast<size_t>(subset)) : std::string();
    return label.empty() ? StrPrintf("Subset %d", subset + 1) : label;
}

// Applies the same rules as DataView::Get, for single look-ups. With 100 points per subset, subset
// 2, point 5 is element 205. A missing value returns false after x and y have been written, so
// callers must go by the result.
bool PointXY(const ChartModel& m, int subset, int point, double& x, double& y)
{
    const int points = PointCount(m);
    if (subset < 0 || point < 0 || subset >= SubsetCount(m) || point >= points) return false;
    const size_t i = static_cast<size_t>(subset) * static_cast<size_t>(points) + static_cast<size_t>(point);
    const std::vector<double>& xs = m.GetNums(m.GetInt(kUseDates) != 0 ? kXDates : kXData);
    const std::vector<double>& ys = m.GetNums(kYData);
    if (i >= ys.size()) return false;
    y = ys[i];
    // Without an X value the point is placed by its number counted from 1, so the first point lies
    // at X = 1.
    x = i < xs.size() ? xs[i] : static_cast<double>(point + 1);
    return !IsMissing(m, x) && !IsMissing(m, y);
}

namespace chartrender {

// The title and the subtitle lines from the top; the height below them.
double Painter::Titles(uint32_t text)
{
    // Titles and the text table.
    double y = 6 * s;
    const FontSpec titleFont = Font(m, kFaceMain, 14, s, true);
    const FontSpec subFont = Font(m, kFaceSub, 11, s);
    if (!m.GetText(kTitle).empty()) {
        c.Text(L.width / 2, y, m.GetText(kTitle), titleFont, text, HAlign::Centre, VAlign::Top);
        y += c.MeasureText(m.GetText(kTitle), titleFont).height + 2 * s;
    }
    if (m.GetInt(kShowSubtitle) == 1) {
        // The line height comes from a fixed sample with a capital and a descender, so subtitle
        // lines advance equally whatever their texts are.
        const double line = c.MeasureText("Xg", subFont).height + 2 * s;
        if (!m.GetText(kSubtitle).empty()) {
            c.Text(L.width / 2, y, m.GetText(kSubtitle), subFont, text, HAlign::Centre, VAlign::Top);
            y += line;
        }
        // "left|centre|right", on a line of its own below the subtitle.
        const std::string parts = m.GetText(kSubtitle2);
        // Empty parts keep their place: "a||c" draws a at the left and c at the right. Parts after
        // the third are ignored, and the line's height is used even when all parts are empty, as
        // in "||".
        if (!parts.empty()) {
            std::vector<std::string> p(1);
            for (char ch : parts) {
                if (ch == '|') p.emplace_back();
                else p.back().push_back(ch);
            }
            if (p.size() > 0 && !p[0].empty()) c.Text(6 * s, y, p[0], subFont, text, HAlign::Left, VAlign::Top);
            if (p.size() > 1 && !p[1].empty()) c.Text(L.width / 2, y, p[1], subFont, text, HAlign::Centre, VAlign::Top);
            if (p.size() > 2 && !p[2].empty()) c.Text(L.width - 6 * s, y, p[2], subFont, text, HAlign::Right, VAlign::Top);
            y += line;
        }
    }
    return y;
}

// A text may begin with a bar and a place letter: "|lMax" draws "Max" at the left end. Without
// one, a horizontal line is labelled at its right end and a vertical one at its top. Any other
// letter after the bar is no prefix, and the text is drawn whole.
void Painter::AnnotationLabel(const std::string& raw, double x0, double y0, double x1, double y1, uint32_t colour,
                              bool horizontal)
{
    std::string text = raw;
    char where = horizontal ? 'R' : 'T';
    if (text.size() >= 2 && text[0] == '|' && std::string("lbTR").find(text[1]) != std::string::npos) {
        where = text[1];
        text = text.substr(2);
    }
    if (text.empty()) return;
    const double pad = 2 * s;
    switch (where) {
    case 'l': c.Text(x0 + pad, y0 - pad, text, labelFont, colour, HAlign::Left, VAlign::Bottom); break;
    case 'R': c.Text(x1 - pad, y0 - pad, text, labelFont, colour, HAlign::Right, VAlign::Bottom); break;
    case 'b': c.Text(x1 + pad, y1 - pad, text, labelFont, colour, HAlign::Left, VAlign::Bottom); break;
    default: c.Text(x0 + pad, y0 + pad, text, labelFont, colour, HAlign::Left, VAlign::Top); break;
    }
}

void Painter::Annotations()
{
    const std::vector<double>& hp = m.GetNums(kHPos);
    for (size_t i = 0; i < hp.size(); ++i) {
        if (m.GetNum(kHShow, i, 1) == 0) continue;
        // The number is first clamped to 0..15, then checked against the axes laid out: a line for
        // an axis the chart does not have is skipped, not moved to another.
        const int axis = std::clamp(CheckedFloatToInt<int>(m.GetNum(kHAxis, i, 0)), 0, 15);
        if (static_cast<size_t>(axis) >= L.axes.size()) continue;
        const AxisLayout& a = L.axes[static_cast<size_t>(axis)];
        // A log scale has no place for zero or negative values, so such a line is left out before
        // its pixel is worked out.
        if (!Finite(hp[i]) || (a.left.log && hp[i] <= 0)) continue;
        // Horizontal lines are placed by the left scale, also on an axis that has right subsets.
        const double y = Py(a, a.left, hp[i]);
        // The half pixel keeps a line lying exactly on the scale's end from being lost to
        // rounding; a line further out is skipped together with its label.
        if (y < a.rect.y - 0.5 || y > a.rect.y + a.rect.h + 0.5) continue;
        const uint32_t colour = static_cast<uint32_t>(static_cast<int64_t>(m.GetNum(kHColour, i, -16777216.0)));
        const LineType& lt = AnnotationLineType(CheckedFloatToInt<int>(m.GetNum(kHType, i, 0)));
        // The dashes are copied because the table's entry is shared and const, and the pattern
        // must grow with the scale.
        std::vector<double> d = lt.dashes;
        for (double& v : d) v *= s;
        c.Polyline({{a.rect.x, y}, {a.rect.x + a.rect.w, y}}, colour, 2.0 * lt.width * s, d);
        AnnotationLabel(m.GetTextElement(kHText, i), a.rect.x, y, a.rect.x + a.rect.w, y, colour, true);
    }
    const std::vector<double>& vp = m.GetNums(kVPos);
    for (size_t i = 0; i < vp.size(); ++i) {
        if (m.GetNum(kVShow, i, 1) == 0 || !Finite(vp[i])) continue;
        const double x = Px(vp[i]);
        if (x < L.plot.x - 0.5 || x > L.plot.x + L.plot.w + 0.5) continue;
        const uint32_t colour = static_cast<uint32_t>(static_cast<int64_t>(m.GetNum(kVColour, i, -16777216.0)));
        const LineType& lt = AnnotationLineType(CheckedFloatToInt<int>(m.GetNum(kVType, i, 0)));
        std::vector<double> d = lt.dashes;
        for (double& v : d) v *= s;
        // A vertical line crosses the whole plot and so all stacked axes, which share one X scale.
        c.Polyline({{x, L.plot.y}, {x, L.plot.y + L.plot.h}}, colour, 2.0 * lt.width * s, d);
        AnnotationLabel(m.GetTextElement(kVText, i), x, L.plot.y, x, L.plot.y + L.plot.h, colour, false);
    }
}

// A text table with its top at y, placed across the plot as 2961 says.
void Painter::Table(const TablePlan& t, double y)
{
    const uint32_t colour = ChartColour(m.GetInt(kTextColour));
    double x = L.plot.x;
    // Cell rectangles are relative to the table's corner, so only x and y need moving. In a plot
    // 600 wide, a table of 200 starts 200 in when centred and 400 in when at the right.
    if (t.place == TablePlace::AboveCentre || t.place == TablePlace::BelowCentre) x += (L.plot.w - t.width) / 2;
    if (t.place == TablePlace::AboveRight || t.place == TablePlace::BelowRight) x += L.plot.w - t.width;
    const double pad = 2 * s;
    for (const TablePlan::Cell& cell : t.cells) {
        const CanvasRect r{x + cell.rect.x, y + cell.rect.y, cell.rect.w, cell.rect.h};
        if (t.frame == TableFrame::Grid) c.StrokeRect(r, colour, 1.0 * s);
        // An empty cell is skipped only after its border is drawn, so a grid stays complete.
        if (cell.text.empty()) continue;
        const double tx = cell.align == HAlign::Left ? r.x + pad : cell.align == HAlign::Centre ? r.x + r.w / 2 : r.x + r.w - pad;
        c.Text(tx, r.y + pad, cell.text, labelFont, colour, cell.align, VAlign::Top);
    }
    if (t.frame != TableFrame::None) c.StrokeRect({x, y, t.width, t.height}, colour, 1.0 * s);
}

void Painter::Cursor()
{
    const int mode = m.GetInt(kCursorMode);
    if (mode == 0) return;
    double x, y;
    const int sub = m.GetInt(kCursorSubset), pt = m.GetInt(kCursorPoint);
    if (!PointXY(m, sub, pt, x, y)) return;
    const uint32_t colour = ChartColour(m.GetInt(kTextColour));
    if (mode == 4) {
        const double px = Px(x);
        c.Polyline({{px, L.plot.y}, {px, L.plot.y + L.plot.h}}, colour, 1.0 * s, {});
    } else if (mode == 1 || mode == 2) {
        for (const AxisLayout& a : L.axes) {
            if (sub < a.firstSubset || sub >= a.firstSubset + a.subsetCount) continue;
            // The right-scale subsets are the last rightCount of an axis: with first subset 4,
            // three subsets and one on the right, subset 6 is read on the right scale.
            const bool right = sub >= a.firstSubset + a.subsetCount - a.rightCount;
            c.Marker(Px(x), Py(a, right ? a.right : a.left, y, right), 7 * s, colour);
        }
    }
    if (m.GetInt(kCursorReadout) != 0) {
        // Inside the plot's top right corner: a plot too narrow for the whole read-out shows
        // the time without the date, then the value alone, cut short at last. Beside the tick
        // labels of a right scale (6 px outside the frame) it ends 8 px inside it, so that its
        // line and theirs do not read as one.
        const std::string value = StrPrintf("%g", y);
        const double inset = (!L.axes.empty() && L.axes.front().HasRightSide() ? 8 : 2) * s;
        const double room = L.plot.w - inset - 2 * s;
        std::string text;
        for (const std::string& form :
             {(L.dates ? COleDateTime(x).Format("%Y-%m-%d %H:%M:%S") : StrPrintf("%g", x)) + "  " + value,
              L.dates ? COleDateTime(x).Format("%H:%M:%S") + "  " + value : std::string(), value}) {
            // The form is stored before it is measured, so when none fits the last one, the value
            // alone, is left for FitText to cut. The empty middle form of a chart without dates
            // never ends the loop.
            text = form;
            if (!form.empty() && c.MeasureText(form, labelFont).width <= room) break;
        }
        c.Text(L.plot.x + L.plot.w - inset, L.plot.y + 2 * s, FitText(c, text, labelFont, room), labelFont, colour,
               HAlign::Right, VAlign::Top);
    }
}

// The legend's entries from y on; the height below them.
double Painter::Legend(double ly, uint32_t text, double lh)
{
    const std::vector<LegendPlace> legend =
        PlaceLegend(m, c, labelFont, L.plot.x, L.width - 6 * s, s, L.height, lh + 4 * s);
    for (const LegendPlace& e : legend) {
        const double ry = ly + e.row * (lh + 4 * s);
        c.FillRect({e.x, ry + lh / 2 - 1.5 * s, 14 * s, 3 * s}, SubsetColour(m, e.subset));
        c.Text(e.x + 18 * s, ry + 2 * s, SubsetName(m, e.subset), labelFont,
               text, HAlign::Left, VAlign::Top);
    }
    // Returns the top of what follows, using the same row height as the entries above, so the
    // tables below start clear of the legend.
    ly += LegendRows(legend) * (lh + 4 * s);
    return ly;
}

}  // namespace chartrender

namespace {

// The plot's background, axis by axis.
void PlotBackgrounds(const ChartModel& m, const ChartLayout& L, Canvas& c)
{
    for (const AxisLayout& a : L.axes) {
        if (m.GetInt(kGradientOn) == 1)
            c.FillGradient(a.rect, ChartColour(m.GetInt(kGradientFrom)), ChartColour(m.GetInt(kGradientTo)));
        else
            c.FillRect(a.rect, ChartColour(m.GetInt(kPlotColour)));
    }
}

// Inside the plot: each axis's grid and series (none under a layer that covers the plot, where
// they could not be seen), then the layers in the plot, the annotations and the cursor.
void PlotContents(Painter& P, const std::vector<Tick>& xt, const std::vector<ChartLayerEntry>& layers)
{
    const ChartModel& m = P.m;
    const ChartLayout& L = P.L;
    Canvas& c = P.c;
    const bool covered = std::any_of(layers.begin(), layers.end(), [](const ChartLayerEntry& e) {
        return e.layer && e.position == LayerPosition::InPlot && e.layer->CoversPlot();
    });
    // Under a covering layer the empty span skips the grids and series alike; the layers,
    // annotations and cursor are still drawn.
    for (const AxisLayout& a : covered ? std::span<const AxisLayout>{} : std::span<const AxisLayout>(L.axes)) {
        // Clipping to the axis's own rectangle keeps a series that leaves its scale out of the
        // neighbouring axes. Each push needs its pop before the next axis.
        c.PushClip(a.rect);
        P.Grid(a, xt);
        const DataView data(m);
        // A contour is built from all the axis's subsets together, so it is drawn in one call, and
        // the list of drawn subsets is not consulted.
        if (a.leftStyle == 24) {
            P.Contour(data, a);
        } else {
            for (int k = 0; k < a.subsetCount; ++k) {
                const int sub = a.firstSubset + k;
                if (!DrawnSubset(m, sub)) continue;
                P.Series(data, a, sub, k >= a.subsetCount - a.rightCount);
            }
        }
        c.PopClip();
    }
    // Layers and annotations may span several axes, so the clip is now the whole plot. Annotations
    // and the cursor come after the layers to stay visible over them.
    c.PushClip(L.plot);
    for (const ChartLayerEntry& e : layers)
        if (e.layer && e.position == LayerPosition::InPlot) e.layer->Paint(c, L);
    P.Annotations();
    P.Cursor();
    c.PopClip();
}

}  // namespace

// Later parts paint over earlier ones, so the order of calls matters. The layout must belong to
// this model: the plot's place comes from it, while y and ly only stack the texts, legend and
// tables above and below.
void RenderChart(const ChartModel& m, const ChartLayout& L, Canvas& c, const std::vector<ChartLayerEntry>& layers)
{
    const double s = L.scale;
    Painter P{m, L, c, s, Font(m, kFaceLabel, 11, s)};
    const uint32_t text = ChartColour(m.GetInt(kTextColour));
    c.FillRect({0, 0, L.width, L.height}, ChartColour(m.GetInt(kDeskColour)));

    // Titles and the text tables above the plot.
    double y = P.Titles(text);
    const std::vector<TablePlan> tables =
        PlanTables(m, c, P.labelFont, L.charWidth, c.MeasureText("Xg", P.labelFont).height, s, L.plot.w);
    for (const TablePlan& t : tables)
        if (t.Above()) {
            P.Table(t, y);
            y += t.height;
        }

    PlotBackgrounds(m, L, c);
    // The grid and the X axis labels share these ticks, so that lines and labels agree.
    const std::vector<Tick> xt = XAxisTicks(L);
    PlotContents(P, xt, layers);

    // Frames, ticks and labels, the legend and the tables below the plot.
    const double lh = c.MeasureText("Xg", P.labelFont).height;
    // Frames are drawn after the contents, so that fills and series do not cover their lines.
    P.AxisFrames(text, lh);
    double ly = P.XAxis(xt, text, lh);
    ly = P.Legend(ly, text, lh);
    for (const TablePlan& t : tables)
        if (!t.Above()) {
            P.Table(t, ly);
            ly += t.height;
        }

    // These layers are painted last and outside the plot's clip, in list order, so a later one
    // covers an earlier one.
    for (const ChartLayerEntry& e : layers)
        if (e.layer && e.position == LayerPosition::OnTop) e.layer->Paint(c, L);
}
