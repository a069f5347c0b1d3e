#include "platform/chart/ChartRenderer.h"

#include "platform/Checked.h"
#include "platform/FloatText.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

using namespace chartprop;

namespace {

constexpr double kSecondsPerDay = 86400.0;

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

bool Finite(double v) { return std::isfinite(v); }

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

double Transform(const ScaleRange& s, double v) { return s.log ? std::log10(v) : v; }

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

FontSpec Font(const ChartModel& m, int faceProp, double size, double scale, bool bold = false)
{
    FontSpec f;
    std::string face = m.GetText(faceProp);
    if (!face.empty()) f.face = face;
    f.size = size * scale;
    f.bold = bold;
    return f;
}

std::string FormatNumber(double v, double step)
{
    int decimals = 0;
    if (step > 0 && step < 1) decimals = std::clamp(CheckedFloatToInt<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 12);
    if (std::fabs(v) < step * 1e-6) v = 0.0;
    return StrPrintf("%.*f", decimals, v);
}

bool DrawnSubset(const ChartModel& m, int s)
{
    const std::vector<double>& drawn = m.GetNums(kDrawnSubsets);
    if (drawn.empty()) return true;
    return std::find(drawn.begin(), drawn.end(), static_cast<double>(s)) != drawn.end();
}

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

// colours: the values of 2190.
uint32_t SubsetColour(const std::vector<double>& colours, int s)
{
    static constexpr uint32_t kDefaults[] = {0xFF0000FF, 0xFF00A000, 0xFFFF0000, 0xFF00A0A0, 0xFFA000A0, 0xFFA0A000};
    const size_t i = static_cast<size_t>(s);
    const double c = i < colours.size() ? colours[i] : -1.0;
    if (c == -1.0) return kDefaults[i % 6];
    return static_cast<uint32_t>(static_cast<int64_t>(c));
}

uint32_t SubsetColour(const ChartModel& m, int s) { return SubsetColour(m.GetNums(kSubsetColour), s); }

}  // namespace

const LineType& AnnotationLineType(int type)
{
    return kLineTypes[static_cast<size_t>(std::clamp(type, 0, 8))];
}

bool IsMissing(const ChartModel& m, double v)
{
    if (!Finite(v)) return true;
    return v == m.GetDouble(kMissing1) || v == m.GetDouble(kMissing2) || v == m.GetDouble(kMissing3);
}

int SubsetCount(const ChartModel& m) { return std::clamp(m.GetInt(kSubsets), 0, kMaxSubsets); }
int PointCount(const ChartModel& m) { return std::clamp(m.GetInt(kPoints), 0, kMaxDataElements); }
// The ticks an axis of this height gets: one every two and a half label lines.
int AxisTickCount(double axisHeight, double lh) { return std::max(2, static_cast<int>(axisHeight / (2.5 * lh))); }

// The Z span of a filled contour's band: 3685 when it is a step, else the Z scale over the bands.
double ContourBandStep(const ChartModel& m, const ScaleRange& z, int bands)
{
    const double step = m.GetDouble(kContourStep);
    if (step > 0 && Finite(step)) return step;
    const double span = (z.max - z.min) / static_cast<double>(std::max(1, bands));
    return span > 0 && Finite(span) ? span : 1.0;
}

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
                                     double s, double chartHeight, double rowHeight)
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

int LegendRows(const std::vector<LegendPlace>& places) { return places.empty() ? 0 : places.back().row + 1; }

// The text cut at a whole character and ended with an ellipsis so that it measures at most
// `room`; the whole text when it fits, nothing when not even the ellipsis does.
std::string FitText(Canvas& c, const std::string& text, const FontSpec& font, double room)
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

DataView::DataView(const ChartModel& m)
    : m_xs(m.GetNums(m.GetInt(kUseDates) != 0 ? kXDates : kXData)),
      m_ys(m.GetNums(kYData)),
      m_subsets(SubsetCount(m)),
      m_points(PointCount(m)),
      m_missing{m.GetDouble(kMissing1), m.GetDouble(kMissing2), m.GetDouble(kMissing3)}
{
}

std::string SubsetName(const ChartModel& m, int subset)
{
    std::string label = subset >= 0 ? m.GetTextElement(kSubsetLabels, static_cast<size_t>(subset)) : std::string();
    return label.empty() ? StrPrintf("Subset %d", subset + 1) : label;
}

bool PointXY(const ChartModel& m, int subset, int point, double& x, double& y)
{
    const int points = PointCount(m);
    if (subset < 0 || point < 0 || subset >= SubsetCount(m) || point >= points) return false;
    const size_t i = static_cast<size_t>(subset) * static_cast<size_t>(points) + static_cast<size_t>(point);
    const std::vector<double>& xs = m.GetNums(m.GetInt(kUseDates) != 0 ? kXDates : kXData);
    const std::vector<double>& ys = m.GetNums(kYData);
    if (i >= ys.size()) return false;
    y = ys[i];
    x = i < xs.size() ? xs[i] : static_cast<double>(point + 1);
    return !IsMissing(m, x) && !IsMissing(m, y);
}

double ScaleToPixel(const ScaleRange& s, double v, double p0, double len, bool flip)
{
    const double a = Transform(s, s.min), b = Transform(s, s.max);
    const double t = s.log && v <= 0 ? -1e6 : GuardedDiv(Transform(s, v) - a, b - a);
    return flip ? p0 + len - t * len : p0 + t * len;
}

double PixelToScale(const ScaleRange& s, double p, double p0, double len, bool flip)
{
    const double a = Transform(s, s.min), b = Transform(s, s.max);
    double t = GuardedDiv(p - p0, len);
    if (flip) t = 1.0 - t;
    const double v = a + t * (b - a);
    return s.log ? std::pow(10.0, v) : v;
}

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

std::vector<Tick> NumericTicks(const ScaleRange& s, int maxTicks)
{
    std::vector<Tick> ticks;
    maxTicks = std::max(2, maxTicks);
    if (s.log) {
        const int lo = CheckedFloatToInt<int>(std::floor(std::log10(s.min))),
                  hi = CheckedFloatToInt<int>(std::ceil(std::log10(s.max)));
        const int every = std::max(1, (hi - lo) / maxTicks + 1);
        for (int k = lo; k <= hi && ticks.size() < 400; k += every) {
            const double v = std::pow(10.0, k);
            if (v >= s.min * (1 - 1e-9) && v <= s.max * (1 + 1e-9)) ticks.push_back({v, StrPrintf("%g", v)});
        }
        return ticks;
    }
    const double span = s.max - s.min;
    const double raw = span / maxTicks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * mag;
        if (step >= raw) break;
    }
    const double first = std::ceil(s.min / step - 1e-9) * step;
    for (int i = 0; i < 1000; ++i) {
        const double v = first + i * step;
        if (v > s.max + step * 1e-9) break;
        ticks.push_back({v, FormatNumber(v, step)});
    }
    return ticks;
}

std::vector<Tick> LeftTicks(const AxisLayout& a, int maxTicks)
{
    if (!a.mirrorLabels) return NumericTicks(a.left, maxTicks);
    // Nice numbers of the labels' own range, each drawn where its mirror image lies.
    std::vector<Tick> ticks = NumericTicks({a.mirror - a.left.max, a.mirror - a.left.min, false}, maxTicks);
    for (Tick& t : ticks) t.value = a.mirror - t.value;
    return ticks;
}

std::vector<Tick> RightTicks(const AxisLayout& a, int maxTicks) { return NumericTicks(a.colourKey ? a.key : a.right, maxTicks); }

size_t LabelStride(const std::vector<double>& centres, const std::vector<double>& sizes, double gap)
{
    const size_t n = std::min(centres.size(), sizes.size());
    for (size_t stride = 1; stride < n; ++stride) {
        bool apart = true;
        for (size_t i = 0; i + stride < n && apart; i += stride)
            apart = std::fabs(centres[i + stride] - centres[i]) >= (sizes[i] + sizes[i + stride]) / 2 + gap;
        if (apart) return stride;
    }
    return std::max<size_t>(n, 1);
}

std::vector<Tick> TimeTicks(double minDays, double maxDays, int maxTicks)
{
    std::vector<Tick> ticks;
    maxTicks = std::max(2, maxTicks);
    const double spanSec = (maxDays - minDays) * kSecondsPerDay;
    if (!(spanSec > 0)) return ticks;
    static constexpr double kSecondSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200,
                                              10800, 21600, 43200, 86400, 172800, 432000, 604800, 1209600};
    for (double step : kSecondSteps) {
        if (spanSec / step > maxTicks) continue;
        const char* fmt = step < 60 ? "%H:%M:%S" : step < 86400 ? "%H:%M" : "%Y-%m-%d";
        const double startSec = std::ceil(minDays * kSecondsPerDay / step - 1e-6) * step;
        for (int i = 0; i < 1000; ++i) {
            const double sec = startSec + i * step;
            const double d = sec / kSecondsPerDay;
            if (d > maxDays + 1e-9) break;
            ticks.push_back({d, COleDateTime(d).Format(fmt)});
        }
        return ticks;
    }
    // Months and years: ticks on the first of a month.
    static constexpr int kMonthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200};
    COleDateTime lo(minDays);
    int y = lo.GetYear(), mo = lo.GetMonth();
    if (y < 0) return ticks;
    for (int stepMonths : kMonthSteps) {
        if (spanSec / (stepMonths * 30.44 * kSecondsPerDay) > maxTicks && stepMonths != 1200) continue;
        int idx = y * 12 + (mo - 1);
        idx = (idx + stepMonths - 1) / stepMonths * stepMonths;
        for (int i = 0; i < 1000; ++i, idx += stepMonths) {
            COleDateTime t(idx / 12, idx % 12 + 1, 1, 0, 0, 0);
            if (t.GetStatus() != COleDateTime::valid) break;
            const double d = t.m_dt;
            if (d > maxDays + 1e-9) break;
            if (d >= minDays - 1e-9) ticks.push_back({d, t.Format(stepMonths < 12 ? "%Y-%m" : "%Y")});
        }
        return ticks;
    }
    return ticks;
}

namespace {

// The Y extents of n points whose X run from xlo to xhi in order and are all present; false
// when one of the Y may be missing (or a missing value lies among the X).
bool CleanYSummary(const double* Y, size_t n, const double* miss, double xlo, double xhi, SubsetSummary& sum)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double l0 = Y[0], l1 = Y[0], h0 = Y[0], h1 = Y[0], q0 = kInf, q1 = kInf, g0 = 0, g1 = 0;
    size_t p = 0;
    for (; p + 2 <= n; p += 2) {
        const double a = Y[p], b = Y[p + 1];
        g0 += a - a;
        g1 += b - b;
        l0 = a < l0 ? a : l0;
        l1 = b < l1 ? b : l1;
        h0 = a > h0 ? a : h0;
        h1 = b > h1 ? b : h1;
        q0 = a > 0.0 && a < q0 ? a : q0;
        q1 = b > 0.0 && b < q1 ? b : q1;
    }
    for (; p < n; ++p) {
        const double a = Y[p];
        g0 += a - a;
        l0 = a < l0 ? a : l0;
        h0 = a > h0 ? a : h0;
        q0 = a > 0.0 && a < q0 ? a : q0;
    }
    if (!(g0 + g1 == 0.0)) return false;
    const double lo = std::min(l0, l1), hi = std::max(h0, h1), plo = std::min(q0, q1);
    for (int k = 0; k < 3; ++k)
        if ((miss[k] >= xlo && miss[k] <= xhi) || (miss[k] >= lo && miss[k] <= hi)) return false;
    sum.y = {lo, hi};
    sum.yPositive = hi > 0 ? DataExtent{plo, hi} : DataExtent{};
    return true;
}

// The summary of n points whose X and Y are all present; false (and `sum` partly filled) when
// one of them may be missing or the X go back. Sums of v - v are 0 unless a value is not
// finite, and a missing value outside the range found cannot be among the values, so the
// loops only compare, add and pick.
bool CleanOrderedSummary(const double* X, const double* Y, size_t n, const double* miss, SubsetSummary& sum)
{
    if (n == 0) return false;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double f0 = 0, f1 = 0, s0 = kInf, s1 = kInf, t0 = 0, t1 = 0;  // finiteness, least and largest step
    size_t p = 1;
    for (; p + 2 <= n; p += 2) {
        const double a = X[p] - X[p - 1], b = X[p + 1] - X[p];
        f0 += X[p] - X[p];
        f1 += X[p + 1] - X[p + 1];
        s0 = a < s0 ? a : s0;
        s1 = b < s1 ? b : s1;
        t0 = a > t0 ? a : t0;
        t1 = b > t1 ? b : t1;
    }
    for (; p < n; ++p) {
        const double a = X[p] - X[p - 1];
        f0 += X[p] - X[p];
        s0 = a < s0 ? a : s0;
        t0 = a > t0 ? a : t0;
    }
    f0 += X[0] - X[0];
    if (!(f0 + f1 == 0.0) || !(std::min(s0, s1) >= 0.0)) return false;
    const double xlo = X[0], xhi = X[n - 1];
    if (!CleanYSummary(Y, n, miss, xlo, xhi, sum)) return false;
    sum.maxStep = std::max(t0, t1);
    sum.x = {xlo, xhi};
    // The X above 0: from the first such on (they are in order).
    const double* firstPos = std::upper_bound(X, X + n, 0.0);
    if (firstPos != X + n) sum.xPositive = {*firstPos, xhi};
    return true;
}

// The summary of the sum.count points from `base` on, read one by one. kOwnX: their X are all in
// the array, and their order is checked on the way; else X past the array's end are the point
// numbers, and the X are not taken as ordered.
template <bool kOwnX>
void ReadSummary(const DataView& data, size_t base, SubsetSummary& sum)
{
    const std::vector<double>& xs = data.Xs();
    const double* Y = data.Ys().data() + base;
    sum.xOrdered = kOwnX;
    double prev = 0.0;
    for (size_t p = 0; p < sum.count; ++p) {
        const double x = kOwnX || base + p < xs.size() ? xs[base + p] : static_cast<double>(p + 1), y = Y[p];
        const bool xMissing = data.Missing(x);
        if constexpr (kOwnX) {
            if (xMissing || (p > 0 && !(x >= prev))) sum.xOrdered = false;
            else if (p > 0) sum.maxStep = std::max(sum.maxStep, x - prev);
            prev = x;
        }
        const bool yMissing = data.Missing(y);
        if (yMissing) sum.yClean = false;
        if (xMissing || yMissing) continue;
        sum.x.Add(x);
        sum.y.Add(y);
        if (x > 0) sum.xPositive.Add(x);
        if (y > 0) sum.yPositive.Add(y);
    }
}

}  // namespace

namespace {

// The summary of subset s of the data (its points from s × points on).
void SummariseSubset(const DataView& data, size_t s, SubsetSummary& sum)
{
    const std::vector<double>& xs = data.Xs();
    const std::vector<double>& ys = data.Ys();
    const size_t points = static_cast<size_t>(data.Points());
    const size_t base = s * points;
    sum = SubsetSummary{};
    sum.count = std::min(points, ys.size() - base);
    if (xs.size() < base + sum.count) {
        ReadSummary<false>(data, base, sum);
    } else if (CleanOrderedSummary(xs.data() + base, ys.data() + base, sum.count, data.MissingValues(), sum)) {
        sum.xOrdered = true;  // nothing missing and X in order
    } else {
        // What the try filled in is dropped: the points are read one by one.
        const size_t count = sum.count;
        sum = SubsetSummary{};
        sum.count = count;
        ReadSummary<true>(data, base, sum);
    }
}

// The subsets of data with points (the last may be short).
size_t SummarisedSubsets(const DataView& data)
{
    const size_t points = static_cast<size_t>(data.Points());
    return points == 0 ? 0 : std::min(static_cast<size_t>(data.Subsets()), (data.Ys().size() + points - 1) / points);
}

DataExtent ZExtent(const ChartModel& m, const DataView& data)
{
    DataExtent z;
    for (double v : m.GetNums(kZData))
        if (!data.Missing(v)) z.Add(v);
    return z;
}

// The summary of `before` brought up to the model's data, when only elements of the point
// arrays or the Z changed since: the subsets whose elements changed are read again, the others
// kept. nullptr when anything else changed.
std::shared_ptr<const DataSummary> UpdateSummary(const ChartModel& m, const DataRanges& before)
{
    std::vector<ChartModel::DataChange> changes;
    if (!before.summary || !m.DataChangesSince(before.generation, changes)) return nullptr;
    const DataView data(m);
    const int xProp = m.GetInt(kUseDates) != 0 ? kXDates : kXData;
    const size_t points = static_cast<size_t>(data.Points());
    if (points == 0) return nullptr;
    struct Touched {
        size_t first, end;  // subsets
        bool x;             // their X changed too
    };
    std::vector<Touched> touched;
    bool z = false;
    for (const ChartModel::DataChange& c : changes) {
        if (c.number == kZData) {
            z = true;
        } else if (c.number == kXData || c.number == kXDates) {
            if (c.number != xProp) continue;  // the X not drawn
            if (c.end == ChartModel::kWhole) return nullptr;
            touched.push_back({c.first / points, (c.end + points - 1) / points, true});
        } else if (c.number == kYData && c.end != ChartModel::kWhole) {
            touched.push_back({c.first / points, (c.end + points - 1) / points, false});
        } else {
            return nullptr;  // the counts, the date switch, the missing values or a whole array
        }
    }
    auto out = std::make_shared<DataSummary>(*before.summary);
    const size_t subsets = SummarisedSubsets(data);
    const size_t kept = std::min(out->subsets.size(), subsets);
    out->subsets.resize(subsets);
    enum Read : uint8_t { kKeep, kY, kAll };
    std::vector<Read> read(subsets, kKeep);
    for (size_t s = kept; s < subsets; ++s) read[s] = kAll;
    for (const Touched& t : touched)
        for (size_t s = t.first; s < std::min(t.end, subsets); ++s) read[s] = t.x ? kAll : std::max(read[s], kY);
    const std::vector<double>& xs = data.Xs();
    const std::vector<double>& ys = data.Ys();
    for (size_t s = 0; s < subsets; ++s) {
        if (read[s] == kKeep) continue;
        SubsetSummary& sum = out->subsets[s];
        // Only Y changed in a subset read as whole and in order: its X stand as they were.
        const size_t base = s * points;
        const size_t count = std::min(points, ys.size() - base);
        if (read[s] == kY && sum.xOrdered && sum.yClean && sum.count == count && count > 0 &&
            xs.size() >= base + count && CleanYSummary(ys.data() + base, count, data.MissingValues(), xs[base],
                                                       xs[base + count - 1], sum))
            continue;
        SummariseSubset(data, s, sum);
    }
    if (z) out->z = ZExtent(m, data);
    return out;
}

}  // namespace

std::shared_ptr<const DataSummary> SummariseData(const ChartModel& m)
{
    auto out = std::make_shared<DataSummary>();
    const DataView data(m);
    out->subsets.resize(SummarisedSubsets(data));
    for (size_t s = 0; s < out->subsets.size(); ++s) SummariseSubset(data, s, out->subsets[s]);
    out->z = ZExtent(m, data);
    return out;
}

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
    const FontSpec titleFont = Font(m, kFaceMain, 14, s, true);
    const FontSpec subFont = Font(m, kFaceSub, 11, s);
    L.charWidth = canvas.AverageCharWidth(labelFont);
    const double lh = canvas.MeasureText("Xg", labelFont).height;
    if (layers)
        for (const ChartLayerEntry& e : *layers)
            if (e.layer) L.reservedRight = std::max(L.reservedRight, std::max(0.0, e.layer->ReservedRightWidth(canvas, labelFont)));

    const int subsets = SubsetCount(m);

    // X range over every drawn point.
    const bool xLog = m.GetInt(kXMode) == 2;
    if (reuse && CurrentSummary(*reuse, m)) {
        L.ranges = *reuse;
    } else {
        // After changes of some elements only the subsets they fall in are read again.
        L.ranges.summary = reuse ? UpdateSummary(m, *reuse) : nullptr;
        if (!L.ranges.summary) L.ranges.summary = SummariseData(m);
        L.ranges.generation = m.DataGeneration();
    }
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

    // Axes: the counts of 3001, else one axis with every subset.
    std::vector<int> counts;
    // A count that is no number (a saved state can hold NaN) counts none.
    for (double c : m.GetNums(kSubsetsPerAxis)) counts.push_back(std::clamp(CheckedFloatToInt<int>(c), 0, subsets));
    if (counts.size() > 16) counts.resize(16);
    if (counts.empty()) counts.push_back(subsets);
    int first = 0;
    for (size_t a = 0; a < counts.size(); ++a) {
        AxisLayout ax;
        const int axis = static_cast<int>(a);
        ax.firstSubset = std::min(first, subsets);
        ax.subsetCount = std::min(counts[a], subsets - ax.firstSubset);
        first += counts[a];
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
        L.axes.push_back(ax);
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

    // Margins.
    double top = 6 * s;
    if (!m.GetText(kTitle).empty()) top += canvas.MeasureText(m.GetText(kTitle), titleFont).height + 2 * s;
    top += SubtitleLines(m) * (canvas.MeasureText("Xg", subFont).height + 2 * s);
    double tablesAbove = 0, tablesBelow = 0;
    for (const TablePlan& t : PlanTables(m, canvas, labelFont, L.charWidth, lh, s))
        (t.Above() ? tablesAbove : tablesBelow) += t.height;
    top += tablesAbove;
    top += lh / 2;
    double tickW = 0, rtickW = 0;
    bool anyRight = false, anyKey = false, anyLeftLabel = false, anyRightLabel = false;
    for (size_t a = 0; a < L.axes.size(); ++a) {
        for (const Tick& t : LeftTicks(L.axes[a], 5)) tickW = std::max(tickW, canvas.MeasureText(t.label, labelFont).width);
        if (!m.GetTextAt(kYLabel, static_cast<int>(a)).empty()) anyLeftLabel = true;
        if (L.axes[a].HasRightSide()) {
            anyRight = true;
            anyKey = anyKey || L.axes[a].colourKey;
            for (const Tick& t : RightTicks(L.axes[a], 5))
                rtickW = std::max(rtickW, canvas.MeasureText(t.label, labelFont).width);
            if (!m.GetTextAt(kRLabel, static_cast<int>(a)).empty()) anyRightLabel = true;
        }
    }
    const std::vector<double>& heights = m.GetNums(kAxisHeights);
    // The widths the axis titles take beside the tick labels: one line of the label font, more
    // when a stacked axis's title needs two lines.
    double leftBand = anyLeftLabel ? lh : 0, rightBand = anyRightLabel ? lh : 0;
    // The plot and its axis rectangles (in the proportions of 3007, a small gap between them)
    // for tick labels of these widths.
    auto place = [&](double leftTicks, double rightTicks) {
        const double left = 6 * s + leftTicks + 6 * s + (leftBand > 0 ? leftBand + 4 * s : 0);
        const double right =
            (anyRight ? 6 * s + (anyKey ? kKeyRoom * s : 0) + rightTicks + 6 * s + (rightBand > 0 ? rightBand + 4 * s : 0)
                      : 16 * s) +
            L.reservedRight;
        double bottom = 6 * s + lh + 4 * s + (m.GetText(kXLabel).empty() ? 0 : lh + 2 * s);
        const int legendRows =
            LegendRows(PlaceLegend(m, canvas, labelFont, left, L.width - 6 * s, s, L.height, lh + 4 * s));
        if (legendRows > 0) bottom += legendRows * (lh + 4 * s) + 2 * s;
        if (tablesBelow > 0) bottom += tablesBelow + 2 * s;
        // On whole pixels: the frame's lines and whatever the layers paint beside them are crisp.
        const double x0 = std::round(left), y0 = std::round(top);
        L.plot = {x0, y0, std::max(1.0, std::round(L.width - right) - x0), std::max(1.0, std::round(L.height - bottom) - y0)};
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
    };
    place(tickW, rtickW);
    // A tall axis gets more ticks than the five measured, with finer and so wider labels: the
    // margins are widened once to the labels the axes will draw, so no label meets a title.
    double drawnL = tickW, drawnR = rtickW;
    for (const AxisLayout& a : L.axes) {
        for (const Tick& t : LeftTicks(a, AxisTickCount(a.rect.h, lh)))
            drawnL = std::max(drawnL, canvas.MeasureText(t.label, labelFont).width);
        if (a.HasRightSide())
            for (const Tick& t : RightTicks(a, AxisTickCount(a.rect.h, lh)))
                drawnR = std::max(drawnR, canvas.MeasureText(t.label, labelFont).width);
    }
    if (drawnL > tickW || drawnR > rtickW)
        place(drawnL, drawnR);
    // Stacked axes share the left and right edges: a title longer than its axis and the gaps
    // beside it would run into its neighbours' titles, so it takes a smaller or a two-line form.
    // Titles on two lines widen their margin once, and all are fitted again to the axes then.
    auto fitTitles = [&](double leftLimit, double rightLimit) {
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
    };
    const double unlimited = std::numeric_limits<double>::infinity();
    const auto [needLeft, needRight] = fitTitles(unlimited, unlimited);
    if (needLeft > leftBand + 0.01 || needRight > rightBand + 0.01) {
        leftBand = std::max(leftBand, needLeft);
        rightBand = std::max(rightBand, needRight);
        place(drawnL, drawnR);
        fitTitles(leftBand, rightBand);
    }
    L.valid = true;
    return L;
}

namespace {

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

    // A run of points. Sparse runs are stroked in short pieces; a run with more points than
    // pixel columns is drawn per column as one span from its lowest to its highest point,
    // joined to the column before (what first/min/max/last strokes would cover).
    struct Run {
        bool decimate = false;
        double width = 1.0;
        std::vector<CanvasPoint> pts;
        std::vector<CanvasRect> spans;
        bool open = false;
        double column = 0, lo = 0, hi = 0, last = 0;
        bool havePrev = false;
        double prevLast = 0;

        void Flush()
        {
            if (!open) return;
            double top = lo, bottom = hi;
            if (havePrev) top = std::min(top, prevLast), bottom = std::max(bottom, prevLast);
            // Whole pixels, so that the fill needs no antialiasing.
            const double y0 = std::floor(top - width / 2), y1 = std::ceil(bottom + width / 2);
            spans.push_back({column, y0, 1.0, y1 - y0});
            havePrev = true;
            prevLast = last;
            open = false;
        }
        void Add(const CanvasPoint& p)
        {
            if (!decimate) {
                pts.push_back(p);
                return;
            }
            AddSpan(std::floor(p.x), p.y, p.y, p.y);
        }
        // Points of pixel column col from top to bottom, the last of them at y.
        void AddSpan(double col, double top, double bottom, double y)
        {
            if (!open || col != column) {
                Flush();
                open = true;
                column = col;
                lo = top;
                hi = bottom;
            } else {
                lo = std::min(lo, top);
                hi = std::max(hi, bottom);
            }
            last = y;
        }
    };

    void StrokeRun(Run& run, uint32_t colour)
    {
        run.Flush();
        run.havePrev = false;
        if (!run.spans.empty()) {
            c.FillRects(run.spans, colour);
            run.spans.clear();
        }
        const std::vector<CanvasPoint>& pts = run.pts;
        if (pts.size() == 1) c.Marker(pts[0].x, pts[0].y, 1.5 * s, colour);
        constexpr size_t kPiece = 512;
        for (size_t i = 0; i + 1 < pts.size(); i += kPiece) {
            const size_t end = std::min(pts.size(), i + kPiece + 1);
            c.Polyline(std::vector<CanvasPoint>(pts.begin() + static_cast<long>(i), pts.begin() + static_cast<long>(end)),
                       colour, 2.0 * s, {});
        }
        run.pts.clear();
    }

    void Series(const DataView& data, const AxisLayout& a, int subset, bool right)
    {
        const int style = right ? a.rightStyle : a.leftStyle;
        const ScaleRange& r = right ? a.right : a.left;
        const uint32_t colour = SubsetColour(m, subset);
        const double breakStep = m.GetDouble(kXBreakStep);
        const int points = data.Points();
        // Linear scales map by one multiply and add.
        const double xk = GuardedDiv(L.plot.w, L.x.max - L.x.min), x0 = L.plot.x - xk * L.x.min;
        const bool upright = a.Upright(right);
        const double ySign = upright ? -1.0 : 1.0;
        const double yk = ySign * GuardedDiv(a.rect.h, r.max - r.min);
        const double y0 = (upright ? a.rect.y + a.rect.h : a.rect.y) - yk * r.min;
        Run run;
        run.decimate = points > 2 * std::max(1.0, L.plot.w);
        run.width = 2.0 * s;
        double lastX = 0;
        bool haveLast = false;
        auto point = [&](int p) {
            double x, y;
            if (!data.Get(subset, p, x, y) || (r.log && y <= 0) || (L.x.log && x <= 0)) {
                if (style != 2) StrokeRun(run, colour);
                haveLast = false;
                return;
            }
            if (haveLast && breakStep > 0 && x - lastX > breakStep && style != 2) StrokeRun(run, colour);
            lastX = x;
            haveLast = true;
            const CanvasPoint pt{L.x.log ? Px(x) : xk * x + x0, r.log ? Py(a, r, y, right) : yk * y + y0};
            if (style == 1 || style == 2) c.Marker(pt.x, pt.y, 3 * s, colour);
            if (style != 2) run.Add(pt);
        };
        const SubsetSummary* sum = Summary(subset);
        if (sum && sum->xOrdered && style == 0 && run.decimate && !L.x.log && !r.log &&
            (!(breakStep > 0) || sum->maxStep <= breakStep)) {
            DenseLine(data, *sum, subset, xk, x0, yk, y0, run, point, lastX, haveLast);
        } else {
            for (int p = 0, held = data.PointsOf(subset); p < held; ++p) point(p);
        }
        if (style != 2) StrokeRun(run, colour);
    }

    // The summary of a subset when it was read from the data drawn now.
    const SubsetSummary* Summary(int subset) const
    {
        const DataSummary* d = CurrentSummary(L.ranges, m);
        if (!d || subset < 0 || static_cast<size_t>(subset) >= d->subsets.size()) return nullptr;
        return &d->subsets[static_cast<size_t>(subset)];
    }

    // A decimated line whose X are present and in order: the points of one pixel column lie
    // next to each other, so each column is found by bisection on X and its Y range by one
    // scan over contiguous values. A column holding a missing Y goes point by point.
    template <typename PointFn>
    void DenseLine(const DataView& data, const SubsetSummary& sum, int subset, double xk, double x0, double yk,
                   double y0, Run& run, PointFn& point, double& lastX, bool& haveLast)
    {
        const size_t n = sum.count;
        if (n == 0) return;
        const size_t base = static_cast<size_t>(subset) * static_cast<size_t>(data.Points());
        const double* X = data.Xs().data() + base;
        const double* Y = data.Ys().data() + base;
        auto column = [&](size_t i) { return std::floor(xk * X[i] + x0); };
        // Ordered X map to ordered columns; finite ends keep every column between finite.
        if (!Finite(column(0)) || !Finite(column(n - 1))) {
            for (size_t p = 0; p < n; ++p) point(static_cast<int>(p));
            return;
        }
        size_t p = 0;
        size_t width = 1;  // points in the column before: where the next end is looked for first
        while (p < n) {
            const double col = column(p);
            // The column's end: the first point past it. Evenly spaced X put it one column's
            // width on; else bisection between the bounds found.
            size_t lo = p + 1, hi = n;
            const size_t guess = p + width;
            if (guess < n && column(guess) > col) {
                hi = guess;
                if (column(guess - 1) <= col) lo = guess;
            } else if (guess < n) {
                lo = guess + 1;
            }
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (column(mid) <= col) lo = mid + 1;
                else hi = mid;
            }
            const size_t e = lo;
            width = e - p;
            double ymin = 0, ymax = 0;
            const bool whole = sum.yClean ? ColumnRange<false>(Y + p, e - p, data, ymin, ymax)
                                          : ColumnRange<true>(Y + p, e - p, data, ymin, ymax);
            // The mapping is monotonic, so the pixel range is the mapped value range.
            const double a = yk * ymin + y0, b = yk * ymax + y0, last = yk * Y[e - 1] + y0;
            if (!whole || !Finite(a) || !Finite(b) || !Finite(last)) {
                for (size_t q = p; q < e; ++q) point(static_cast<int>(q));
                p = e;
                continue;
            }
            run.AddSpan(col, std::min(a, b), std::max(a, b), last);
            lastX = X[e - 1];
            haveLast = true;
            p = e;
        }
    }

    // The smallest and largest of n > 0 values; with kCheckMissing, false when one of them is missing.
    template <bool kCheckMissing>
    static bool ColumnRange(const double* y, size_t n, const DataView& data, double& lo, double& hi)
    {
        // Four independent lanes keep the loop from waiting on one comparison chain.
        double l[4] = {y[0], y[0], y[0], y[0]}, h[4] = {y[0], y[0], y[0], y[0]};
        bool bad = false;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const double v = y[i + static_cast<size_t>(k)];
                if constexpr (kCheckMissing) bad |= data.MissingBranchless(v);
                l[k] = v < l[k] ? v : l[k];
                h[k] = v > h[k] ? v : h[k];
            }
        }
        for (; i < n; ++i) {
            const double v = y[i];
            if constexpr (kCheckMissing) bad |= data.MissingBranchless(v);
            l[0] = v < l[0] ? v : l[0];
            h[0] = v > h[0] ? v : h[0];
        }
        lo = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
        hi = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
        return !bad;
    }

    // The image a filled contour is drawn into: the canvas pixels of a box, each transparent or
    // in the colour of a band. A point's place among the levels is t = (Z - Z min) / step; it
    // lies in band floor(t), the bands below 0 and past the palette's end in its end colours.
    struct BandImage {
        int x0 = 0, y0 = 0, w = 0, h = 0;  // the box on the canvas
        std::vector<uint8_t> rgba;         // w × h pixels, row by row
        std::vector<uint32_t> palette;     // band b's colour as its R, G, B, A bytes in memory
        double lastBand = 0;
        bool any = false;                  // a pixel was set

        int Band(double t) const
        {
            double u = t > 0.0 ? t : 0.0;  // not a number: band 0
            u = u < lastBand ? u : lastBand;
            return static_cast<int>(u);
        }
        uint32_t Colour(double t) const { return palette[static_cast<size_t>(Band(t))]; }
        uint8_t* At(int x, int y)
        {
            return rgba.data() + (static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0)) * 4;
        }
        void Fill(uint8_t* p, int count, int band) const
        {
            const uint32_t k = palette[static_cast<size_t>(band)];
            for (int i = 0; i < count; ++i, p += 4) std::memcpy(p, &k, 4);
        }
        // Pixels c0 .. c1 - 1 of a row, where t = base + g × column.
        void Span(int row, int c0, int c1, double base, double g)
        {
            if (c0 >= c1) return;
            any = true;
            uint8_t* p = At(c0, row);
            const int first = Band(base + g * c0), last = Band(base + g * (c1 - 1));
            // t is linear: the bands between the ends' follow one another in runs.
            if (first == last) return Fill(p, c1 - c0, first);
            if (4 * std::abs(last - first) > c1 - c0) {
                // Runs of a few pixels: pixel by pixel.
                for (int col = c0; col < c1; ++col, p += 4) {
                    const uint32_t k = Colour(base + g * col);
                    std::memcpy(p, &k, 4);
                }
                return;
            }
            for (int col = c0; col < c1;) {
                const int b = Band(base + g * col);
                // Where the next band starts: t reaches b + 1 going up, falls below b going down.
                double next = c1;
                if (g > 0 && b < lastBand) next = std::ceil((b + 1 - base) / g);
                else if (g < 0 && b > 0) next = std::floor((b - base) / g) + 1;
                const int end = next < c1 ? std::max(col + 1, static_cast<int>(next)) : c1;
                Fill(At(col, row), end - col, b);
                col = end;
            }
        }
        // The pixel holding a point.
        void Point(double x, double y, double t)
        {
            const double fx = std::floor(x), fy = std::floor(y);
            if (!(fx >= x0 && fx < x0 + w && fy >= y0 && fy < y0 + h)) return;
            const uint32_t k = Colour(t);
            std::memcpy(At(static_cast<int>(fx), static_cast<int>(fy)), &k, 4);
            any = true;
        }
    };

    // The first pixel column (or row) whose centre lies at v or past it.
    static int FirstCentreFrom(double v)
    {
        const double w = v - 0.5;
        if (!(w > -1e9)) return -1000000000;
        if (w >= 1e9) return 1000000000;
        const int i = static_cast<int>(w);
        return i < w ? i + 1 : i;
    }

    // A corner of a contour triangle: pixel position and level place t.
    struct BandVertex {
        double x, y, t;
    };

    // The x of edge a-b at height y, worked out from its upper end: the two triangles on an
    // edge find the same x for it, so a pixel centre on it falls in exactly one of them.
    struct BandEdge {
        double x, y, slope;
        BandEdge(const BandVertex& a, const BandVertex& b)
        {
            const bool aFirst = a.y < b.y || (a.y == b.y && a.x <= b.x);
            const BandVertex& u = aFirst ? a : b;
            const BandVertex& v = aFirst ? b : a;
            x = u.x;
            y = u.y;
            slope = (v.x - u.x) / (v.y - u.y);  // not used when the edge is level
        }
        double At(double yc) const { return x + (yc - y) * slope; }
    };

    // The pixels whose centres lie in the triangle (on a left or top edge in, on a right or
    // bottom edge out), with t linear over the triangle, or all in band `oneBand` (>= 0).
    static void BandTriangle(BandImage& img, BandVertex a, BandVertex b, BandVertex c, int oneBand)
    {
        if (b.y < a.y) std::swap(a, b);
        if (c.y < b.y) std::swap(b, c);
        if (b.y < a.y) std::swap(a, b);
        const int r0 = std::max(img.y0, FirstCentreFrom(a.y)), r1 = std::min(img.y0 + img.h, FirstCentreFrom(c.y));
        if (r0 >= r1) return;
        // t = a.t + gx (x - a.x) + gy (y - a.y).
        double gx = 0, gy = 0, t0 = oneBand;
        if (oneBand < 0) {
            const double dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - a.x, dy2 = c.y - a.y;
            const double det = dx1 * dy2 - dx2 * dy1;
            if (det == 0) return;  // a line holds no pixel centre
            const double inv = 1.0 / det;
            gx = ((b.t - a.t) * dy2 - (c.t - a.t) * dy1) * inv;
            gy = ((c.t - a.t) * dx1 - (b.t - a.t) * dx2) * inv;
            if (!Finite(gx) || !Finite(gy)) return;
            t0 = a.t + gx * (0.5 - a.x) - gy * a.y;
        }
        const BandEdge along(a, c), upper(a, b), lower(b, c);
        for (int row = r0; row < r1; ++row) {
            const double yc = row + 0.5;
            const double xa = along.At(yc), xb = yc < b.y ? upper.At(yc) : lower.At(yc);
            const int c0 = std::max(img.x0, FirstCentreFrom(std::min(xa, xb)));
            const int c1 = std::min(img.x0 + img.w, FirstCentreFrom(std::max(xa, xb)));
            img.Span(row, c0, c1, t0 + gy * yc, gx);
        }
    }

    // A grid whose X depend on the point only and Y on the row only, both in order, as a
    // spectrum's or a profile's: each pixel row crosses one row of cells at the same height in
    // all of them, so the pieces of it in each cell's four triangles follow from that height.
    // false (and nothing drawn) for other grids.
    bool GridContour(const DataView& data, const AxisLayout& a, double step, BandImage& img)
    {
        const size_t n = static_cast<size_t>(data.Points()), rows = static_cast<size_t>(a.subsetCount);
        const size_t first = static_cast<size_t>(a.firstSubset) * n;
        const std::vector<double>& xs = data.Xs();
        const std::vector<double>& ys = data.Ys();
        const std::vector<double>& zs = m.GetNums(kZData);
        if (xs.size() < first + rows * n || ys.size() < first + rows * n) return false;
        const double* X = xs.data() + first;
        const double* Y = ys.data() + first;
        for (size_t p = 0; p < n; ++p)
            if (data.Missing(X[p])) return false;
        for (size_t k = 0; k < rows; ++k) {
            const double* x = X + k * n;
            const double* y = Y + k * n;
            if (data.Missing(y[0])) return false;
            bool same = true;
            for (size_t p = 0; p < n; ++p) same &= (x[p] == X[p]) & (y[p] == y[0]);
            if (!same) return false;
        }
        std::vector<double> px(n), py(rows);
        for (size_t p = 0; p < n; ++p) px[p] = Px(X[p]);
        for (size_t k = 0; k < rows; ++k) py[k] = Py(a, a.left, Y[k * n]);
        auto ordered = [](const std::vector<double>& v) {
            const bool up = v[1] > v[0];
            for (size_t i = 0; i + 1 < v.size(); ++i)
                if (!Finite(v[i + 1]) || !(up ? v[i + 1] > v[i] : v[i + 1] < v[i])) return false;
            return Finite(v[0]);
        };
        if (!ordered(px) || !ordered(py)) return false;

        // Level places; not a number where Z is missing.
        std::vector<double> T(rows * n);
        bool missing = false;
        for (size_t i = 0; i < T.size(); ++i) {
            const size_t at = first + i;
            if (at >= zs.size() || data.Missing(zs[at])) {
                T[i] = std::numeric_limits<double>::quiet_NaN();
                missing = true;
                continue;
            }
            T[i] = std::clamp((zs[at] - L.z.min) / step, -1e12, 1e12);
        }
        // Each cell's pixel columns, and u (0 at point p, 1 at p + 1) = off + du × column.
        struct Column {
            int c0, c1;
            double du, off;
        };
        std::vector<Column> cells(n - 1);
        for (size_t p = 0; p + 1 < n; ++p) {
            Column& col = cells[p];
            col.c0 = std::max(img.x0, FirstCentreFrom(std::min(px[p], px[p + 1])));
            col.c1 = std::min(img.x0 + img.w, FirstCentreFrom(std::max(px[p], px[p + 1])));
            col.du = 1.0 / (px[p + 1] - px[p]);
            col.off = (0.5 - px[p]) * col.du;
        }
        // Per cell of a row: the band all its corners lie in, kMixed, or kGap for a missing corner.
        constexpr int kMixed = -1, kGap = -2;
        std::vector<int> flat(n - 1);
        for (size_t k = 0; k + 1 < rows; ++k) {
            const int r0 = std::max(img.y0, FirstCentreFrom(std::min(py[k], py[k + 1])));
            const int r1 = std::min(img.y0 + img.h, FirstCentreFrom(std::max(py[k], py[k + 1])));
            if (r0 >= r1) continue;
            const double* t0 = T.data() + k * n;
            const double* t1 = t0 + n;
            for (size_t p = 0; p + 1 < n; ++p) {
                const double tA = t0[p], tB = t0[p + 1], tD = t1[p], tC = t1[p + 1];
                const double lo = std::min(std::min(tA, tB), std::min(tC, tD));
                const double hi = std::max(std::max(tA, tB), std::max(tC, tD));
                const int b = img.Band(lo);
                flat[p] = !(tA - tA + tB - tB + tC - tC + tD - tD == 0.0) ? kGap : b == img.Band(hi) ? b : kMixed;
            }
            for (int row = r0; row < r1; ++row) {
                // v: 0 on row k, 1 on row k + 1. The triangles about the cell's centre meet
                // this pixel row at u = b1 and u = 1 - b1: left of b1 the triangle on edge
                // p (corners A, D), right of 1 - b1 the one on edge p + 1 (B, C), between them
                // the one on row k (A, B) or on row k + 1 (D, C).
                const double v = (row + 0.5 - py[k]) / (py[k + 1] - py[k]);
                const double b1 = std::min(v, 1.0 - v), b2 = 1.0 - b1;
                for (size_t p = 0; p + 1 < n; ++p) {
                    const Column& col = cells[p];
                    if (col.c0 >= col.c1 || flat[p] == kGap) continue;
                    if (flat[p] >= 0) {
                        // The cells after it in the same band make one run (X rising or falling).
                        size_t q = p;
                        while (q + 2 < n && flat[q + 1] == flat[p] &&
                               (cells[q + 1].c0 == cells[q].c1 || cells[q + 1].c1 == cells[q].c0))
                            ++q;
                        const int a0 = std::min(col.c0, cells[q].c0), a1 = std::max(col.c1, cells[q].c1);
                        img.Span(row, a0, a1, flat[p], 0.0);
                        p = q;
                        continue;
                    }
                    const double tA = t0[p], tB = t0[p + 1], tD = t1[p], tC = t1[p + 1];
                    const double m2 = (tA + tB + tC + tD) / 2;  // twice the centre's
                    // Each piece as t = alpha + beta × u.
                    const double lAlpha = tA + (tD - tA) * v, lBeta = m2 - tA - tD;
                    const double rAlpha = tB + (tC - tB) * v + (m2 - tB - tC), rBeta = tB + tC - m2;
                    const double mAlpha = v < 0.5 ? tA + (m2 - tA - tB) * v : tD + (m2 - tD - tC) * (1.0 - v);
                    const double mBeta = v < 0.5 ? tB - tA : tC - tD;
                    const double w = px[p + 1] - px[p];
                    const int s1 = std::clamp(FirstCentreFrom(px[p] + b1 * w), col.c0, col.c1);
                    const int s2 = std::clamp(FirstCentreFrom(px[p] + b2 * w), col.c0, col.c1);
                    auto piece = [&](int c0, int c1, double alpha, double beta) {
                        img.Span(row, c0, c1, alpha + beta * col.off, beta * col.du);
                    };
                    if (w > 0) {
                        piece(col.c0, s1, lAlpha, lBeta);
                        piece(s1, s2, mAlpha, mBeta);
                        piece(s2, col.c1, rAlpha, rBeta);
                    } else {
                        piece(col.c0, s2, rAlpha, rBeta);
                        piece(s2, s1, mAlpha, mBeta);
                        piece(s1, col.c1, lAlpha, lBeta);
                    }
                }
            }
        }
        // Each point's pixel, when a cell it is a corner of is filled.
        auto whole = [&](size_t k, size_t p) {
            if (k + 1 >= rows || p + 1 >= n) return false;
            const double* t = T.data() + k * n + p;
            return !std::isnan(t[0]) && !std::isnan(t[1]) && !std::isnan(t[n]) && !std::isnan(t[n + 1]);
        };
        for (size_t k = 0; k < rows; ++k)
            for (size_t p = 0; p < n; ++p) {
                if (missing && !(whole(k, p) || (k > 0 && whole(k - 1, p)) || (p > 0 && whole(k, p - 1)) ||
                                 (k > 0 && p > 0 && whole(k - 1, p - 1))))
                    continue;
                img.Point(px[p], py[k], T[k * n + p]);
            }
        return true;
    }

    // Any other grid, cell by cell: the four triangles of each, or two for a cell in one band.
    void CellContour(const DataView& data, const AxisLayout& a, double step, BandImage& img)
    {
        const std::vector<double>& zs = m.GetNums(kZData);
        // A grid point in pixels with its level place, or not ok when X, Y or Z is missing;
        // used once a cell it is a corner of is drawn.
        struct Node {
            double px, py, t;
            bool ok, used;
        };
        // The rows' nodes as far as the data hold them.
        const size_t n = static_cast<size_t>(data.PointsOf(a.firstSubset));
        std::vector<Node> upper(n), lower(n);
        auto readRow = [&](int sub, std::vector<Node>& row) {
            for (int p = 0; p < static_cast<int>(n); ++p) {
                Node& k = row[static_cast<size_t>(p)];
                k.used = false;
                double x, y;
                const size_t i = static_cast<size_t>(sub) * static_cast<size_t>(data.Points()) + static_cast<size_t>(p);
                k.ok = data.Get(sub, p, x, y) && i < zs.size() && !data.Missing(zs[i]);
                if (!k.ok) continue;
                k.px = Px(x);
                k.py = Py(a, a.left, y);
                // Far outside the range the place stays finite; the bands there are the end ones.
                k.t = std::clamp((zs[i] - L.z.min) / step, -1e12, 1e12);
                k.ok = Finite(k.px) && Finite(k.py);
            }
        };
        // Each point's pixel once the cells on both sides of its row are drawn.
        auto stampRow = [&](const std::vector<Node>& row) {
            for (const Node& k : row)
                if (k.used) img.Point(k.px, k.py, k.t);
        };
        readRow(a.firstSubset, upper);
        for (int k = 0; k + 1 < a.subsetCount && data.PointsOf(a.firstSubset + k + 1) > 0; ++k) {
            readRow(a.firstSubset + k + 1, lower);
            for (size_t p = 0; p + 1 < n; ++p) {
                Node* q[4] = {&upper[p], &upper[p + 1], &lower[p + 1], &lower[p]};
                if (!q[0]->ok || !q[1]->ok || !q[2]->ok || !q[3]->ok) continue;
                double xl = q[0]->px, xh = xl, yl = q[0]->py, yh = yl, tl = q[0]->t, th = tl;
                for (Node* v : q) {
                    xl = std::min(xl, v->px), xh = std::max(xh, v->px);
                    yl = std::min(yl, v->py), yh = std::max(yh, v->py);
                    tl = std::min(tl, v->t), th = std::max(th, v->t);
                    v->used = true;
                }
                // No pixel centre in the cell's box: nothing to fill.
                if (std::max(img.y0, FirstCentreFrom(yl)) >= std::min(img.y0 + img.h, FirstCentreFrom(yh)) ||
                    std::max(img.x0, FirstCentreFrom(xl)) >= std::min(img.x0 + img.w, FirstCentreFrom(xh)))
                    continue;
                const BandVertex v[4] = {{q[0]->px, q[0]->py, q[0]->t}, {q[1]->px, q[1]->py, q[1]->t},
                                         {q[2]->px, q[2]->py, q[2]->t}, {q[3]->px, q[3]->py, q[3]->t}};
                const int band = img.Band(tl);
                if (band == img.Band(th)) {
                    BandTriangle(img, v[0], v[1], v[2], band);
                    BandTriangle(img, v[0], v[2], v[3], band);
                    continue;
                }
                const BandVertex mid{(v[0].x + v[1].x + v[2].x + v[3].x) / 4, (v[0].y + v[1].y + v[2].y + v[3].y) / 4,
                                     (v[0].t + v[1].t + v[2].t + v[3].t) / 4};
                for (int e = 0; e < 4; ++e) BandTriangle(img, v[e], v[(e + 1) % 4], mid, -1);
            }
            stampRow(upper);
            std::swap(upper, lower);
        }
        stampRow(upper);
    }

    // Filled contour: the bands between the levels Z min + i × step of the Z scale, band b in
    // the colour of subset b (bands past the last subset in its colour). The cell between rows
    // k, k+1 and points p, p+1 is cut into four triangles about its centre, which takes the
    // mean of the corners' Z, and Z is linear on each triangle: a band boundary crosses a cell
    // edge where linear interpolation between the edge's ends puts it and runs straight within
    // a triangle, and a saddle is settled by the cell's mean, as marching squares does it. A
    // pixel takes the band of Z at its centre, and the pixel of a grid point the band of the
    // point's own Z, so that a band reached only near a point (a peak's) is drawn. The bands
    // are set in one image of the axis rectangle's pixels, painted once; a cell with a missing
    // corner stays unfilled.
    void Contour(const DataView& data, const AxisLayout& a)
    {
        const int total = data.Subsets();
        const double step = ContourBandStep(m, L.z, total);
        if (data.Points() < 2 || a.subsetCount < 2) return;
        BandImage img;
        const double cx0 = std::max(0.0, std::floor(a.rect.x)), cy0 = std::max(0.0, std::floor(a.rect.y));
        const double cx1 = std::min(std::floor(c.Width()), std::ceil(a.rect.x + a.rect.w));
        const double cy1 = std::min(std::floor(c.Height()), std::ceil(a.rect.y + a.rect.h));
        if (!(cx0 < cx1 && cy0 < cy1) || (cx1 - cx0) * (cy1 - cy0) > 1e9) return;
        img.x0 = static_cast<int>(cx0);
        img.y0 = static_cast<int>(cy0);
        img.w = static_cast<int>(cx1 - cx0);
        img.h = static_cast<int>(cy1 - cy0);
        img.rgba.assign(static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 4, 0);
        const std::vector<double>& colours = m.GetNums(kSubsetColour);
        img.palette.resize(static_cast<size_t>(std::max(1, total)));
        for (size_t b = 0; b < img.palette.size(); ++b) {
            const uint32_t k = SubsetColour(colours, static_cast<int>(b));
            const uint8_t bytes[4] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
                                      static_cast<uint8_t>(k >> 24)};
            std::memcpy(&img.palette[b], bytes, 4);
        }
        img.lastBand = static_cast<double>(img.palette.size() - 1);
        if (!GridContour(data, a, step, img)) CellContour(data, a, step, img);
        if (img.any) c.Image({cx0, cy0, cx1 - cx0, cy1 - cy0}, img.w, img.h, img.rgba);
    }

    // A colour key in the box: each pixel row in the colour of the band its Z value lies in, as
    // the contour paints it, framed.
    void ColourKey(const AxisLayout& a, const CanvasRect& box)
    {
        const std::vector<double>& colours = m.GetNums(kSubsetColour);
        const int y0 = static_cast<int>(std::floor(box.y)), y1 = a.keyBands > 0 ? static_cast<int>(std::ceil(box.y + box.h)) : y0;
        int runStart = y0, runBand = -1;
        auto flush = [&](int end) {
            if (runBand >= 0 && end > runStart)
                c.FillRect({box.x, static_cast<double>(runStart), box.w, static_cast<double>(end - runStart)},
                           SubsetColour(colours, runBand));
        };
        for (int y = y0; y < y1; ++y) {
            const double z = PixelToScale(a.key, y + 0.5, a.rect.y, a.rect.h, true);
            const double t = (z - L.z.min) / a.keyStep;
            const int band = static_cast<int>(std::min(t > 0 ? t : 0.0, static_cast<double>(a.keyBands - 1)));
            if (band == runBand) continue;
            flush(y);
            runStart = y;
            runBand = band;
        }
        flush(y1);
        c.StrokeRect(box, ChartColour(m.GetInt(kTextColour)), 1.0 * s);
    }

    // Grid lines as whole-pixel boxes in a light grey (one fill per axis).
    void Grid(const AxisLayout& a, const std::vector<Tick>& xt)
    {
        if (m.GetInt(kGridOn) == 0) return;
        std::vector<CanvasRect> lines;
        const double w = std::max(1.0, std::round(s));
        for (const Tick& t : LeftTicks(a, 5)) {
            const double y = std::floor(Py(a, a.left, t.value));
            lines.push_back({a.rect.x, y, a.rect.w, w});
        }
        for (const Tick& t : xt) {
            const double x = std::floor(Px(t.value));
            lines.push_back({x, a.rect.y, w, a.rect.h});
        }
        c.FillRects(lines, 0xFFE0E0E0);
    }

    void AnnotationLabel(const std::string& raw, double x0, double y0, double x1, double y1, uint32_t colour,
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

    void Annotations()
    {
        const std::vector<double>& hp = m.GetNums(kHPos);
        for (size_t i = 0; i < hp.size(); ++i) {
            if (m.GetNum(kHShow, i, 1) == 0) continue;
            const int axis = std::clamp(CheckedFloatToInt<int>(m.GetNum(kHAxis, i, 0)), 0, 15);
            if (static_cast<size_t>(axis) >= L.axes.size()) continue;
            const AxisLayout& a = L.axes[static_cast<size_t>(axis)];
            if (!Finite(hp[i]) || (a.left.log && hp[i] <= 0)) continue;
            const double y = Py(a, a.left, hp[i]);
            if (y < a.rect.y - 0.5 || y > a.rect.y + a.rect.h + 0.5) continue;
            const uint32_t colour = static_cast<uint32_t>(static_cast<int64_t>(m.GetNum(kHColour, i, -16777216.0)));
            const LineType& lt = AnnotationLineType(CheckedFloatToInt<int>(m.GetNum(kHType, i, 0)));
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
            c.Polyline({{x, L.plot.y}, {x, L.plot.y + L.plot.h}}, colour, 2.0 * lt.width * s, d);
            AnnotationLabel(m.GetTextElement(kVText, i), x, L.plot.y, x, L.plot.y + L.plot.h, colour, false);
        }
    }

    // A text table with its top at y, placed across the plot as 2961 says.
    void Table(const TablePlan& t, double y)
    {
        const uint32_t colour = ChartColour(m.GetInt(kTextColour));
        double x = L.plot.x;
        if (t.place == TablePlace::AboveCentre || t.place == TablePlace::BelowCentre) x += (L.plot.w - t.width) / 2;
        if (t.place == TablePlace::AboveRight || t.place == TablePlace::BelowRight) x += L.plot.w - t.width;
        const double pad = 2 * s;
        for (const TablePlan::Cell& cell : t.cells) {
            const CanvasRect r{x + cell.rect.x, y + cell.rect.y, cell.rect.w, cell.rect.h};
            if (t.frame == TableFrame::Grid) c.StrokeRect(r, colour, 1.0 * s);
            if (cell.text.empty()) continue;
            const double tx = cell.align == HAlign::Left ? r.x + pad : cell.align == HAlign::Centre ? r.x + r.w / 2 : r.x + r.w - pad;
            c.Text(tx, r.y + pad, cell.text, labelFont, colour, cell.align, VAlign::Top);
        }
        if (t.frame != TableFrame::None) c.StrokeRect({x, y, t.width, t.height}, colour, 1.0 * s);
    }

    void Cursor()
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
                const bool right = sub >= a.firstSubset + a.subsetCount - a.rightCount;
                c.Marker(Px(x), Py(a, right ? a.right : a.left, y, right), 7 * s, colour);
            }
        }
        if (m.GetInt(kCursorReadout) != 0) {
            // Inside the plot's top right corner: a plot too narrow for the whole read-out shows
            // the time without the date, then the value alone, cut short at last.
            const std::string value = StrPrintf("%g", y);
            const double room = L.plot.w - 4 * s;
            std::string text;
            for (const std::string& form :
                 {(L.dates ? COleDateTime(x).Format("%Y-%m-%d %H:%M:%S") : StrPrintf("%g", x)) + "  " + value,
                  L.dates ? COleDateTime(x).Format("%H:%M:%S") + "  " + value : std::string(), value}) {
                text = form;
                if (!form.empty() && c.MeasureText(form, labelFont).width <= room) break;
            }
            c.Text(L.plot.x + L.plot.w - 2 * s, L.plot.y + 2 * s, FitText(c, text, labelFont, room), labelFont, colour,
                   HAlign::Right, VAlign::Top);
        }
    }
};

}  // namespace

void RenderChart(const ChartModel& m, const ChartLayout& L, Canvas& c, const std::vector<ChartLayerEntry>& layers)
{
    const double s = L.scale;
    Painter P{m, L, c, s, Font(m, kFaceLabel, 11, s)};
    const uint32_t text = ChartColour(m.GetInt(kTextColour));
    c.FillRect({0, 0, L.width, L.height}, ChartColour(m.GetInt(kDeskColour)));

    // Titles and the text table.
    double y = 6 * s;
    const FontSpec titleFont = Font(m, kFaceMain, 14, s, true);
    const FontSpec subFont = Font(m, kFaceSub, 11, s);
    if (!m.GetText(kTitle).empty()) {
        c.Text(L.width / 2, y, m.GetText(kTitle), titleFont, text, HAlign::Centre, VAlign::Top);
        y += c.MeasureText(m.GetText(kTitle), titleFont).height + 2 * s;
    }
    if (m.GetInt(kShowSubtitle) == 1) {
        const double line = c.MeasureText("Xg", subFont).height + 2 * s;
        if (!m.GetText(kSubtitle).empty()) {
            c.Text(L.width / 2, y, m.GetText(kSubtitle), subFont, text, HAlign::Centre, VAlign::Top);
            y += line;
        }
        // "left|centre|right", on a line of its own below the subtitle.
        const std::string parts = m.GetText(kSubtitle2);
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
    const std::vector<TablePlan> tables =
        PlanTables(m, c, P.labelFont, L.charWidth, c.MeasureText("Xg", P.labelFont).height, s, L.plot.w);
    for (const TablePlan& t : tables)
        if (t.Above()) {
            P.Table(t, y);
            y += t.height;
        }

    // Plot background.
    for (const AxisLayout& a : L.axes) {
        if (m.GetInt(kGradientOn) == 1)
            c.FillGradient(a.rect, ChartColour(m.GetInt(kGradientFrom)), ChartColour(m.GetInt(kGradientTo)));
        else
            c.FillRect(a.rect, ChartColour(m.GetInt(kPlotColour)));
    }

    const std::vector<Tick> xt = L.dates ? TimeTicks(L.x.min, L.x.max, std::max(2, static_cast<int>(L.plot.w / (12 * L.charWidth))))
                                         : NumericTicks(L.x, std::max(2, static_cast<int>(L.plot.w / (8 * L.charWidth))));
    // Under a layer that covers the plot the series could not be seen.
    const bool covered = std::any_of(layers.begin(), layers.end(), [](const ChartLayerEntry& e) {
        return e.layer && e.position == LayerPosition::InPlot && e.layer->CoversPlot();
    });
    for (const AxisLayout& a : covered ? std::span<const AxisLayout>{} : std::span<const AxisLayout>(L.axes)) {
        c.PushClip(a.rect);
        P.Grid(a, xt);
        const DataView data(m);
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
    c.PushClip(L.plot);
    for (const ChartLayerEntry& e : layers)
        if (e.layer && e.position == LayerPosition::InPlot) e.layer->Paint(c, L);
    P.Annotations();
    P.Cursor();
    c.PopClip();

    // Frames, ticks and labels.
    const double lh = c.MeasureText("Xg", P.labelFont).height;
    // The lowest edge of the labels the stacked axes above drew on the left and on the right:
    // an axis's labels keep clear of them too.
    double leftBelow = -std::numeric_limits<double>::infinity(), rightBelow = leftBelow;
    for (size_t ai = 0; ai < L.axes.size(); ++ai) {
        const AxisLayout& a = L.axes[ai];
        // The frame on whole pixels: its lines on the first and the last column and row of the
        // plot rectangle (3049), so that what lies inside it is never drawn over.
        const double fw = std::max(1.0, std::round(s));
        c.FillRects({{a.rect.x, a.rect.y, a.rect.w + fw, fw},
                     {a.rect.x, a.rect.y + a.rect.h, a.rect.w + fw, fw},
                     {a.rect.x, a.rect.y, fw, a.rect.h + fw},
                     {a.rect.x + a.rect.w, a.rect.y, fw, a.rect.h + fw}},
                    text);
        // Ticks down one side of the axis at x0 (outward by dir), their labels at x0 + dir 6 px
        // as many as fit, none touching the labels above `below` (which then marks these).
        auto sideTicks = [&](const std::vector<Tick>& ticks, const ScaleRange& r, bool rightScale, double x0, double dir,
                             double& below) {
            std::vector<double> at, sizes(ticks.size(), lh);
            for (const Tick& t : ticks) at.push_back(P.Py(a, r, t.value, rightScale));
            const size_t stride = LabelStride(at, sizes, 1.0 * s);
            const double above = below;
            for (size_t i = 0; i < ticks.size(); ++i) {
                c.Polyline({{x0, at[i]}, {x0 + dir * 4 * s, at[i]}}, text, 1.0 * s, {});
                if (i % stride != 0 || at[i] - lh / 2 < above + 1.0 * s) continue;
                c.Text(x0 + dir * 6 * s, at[i], ticks[i].label, P.labelFont, text, dir < 0 ? HAlign::Right : HAlign::Left,
                       VAlign::Middle);
                below = std::max(below, at[i] + lh / 2);
            }
        };
        sideTicks(LeftTicks(a, AxisTickCount(a.rect.h, lh)), a.left, false, a.rect.x, -1, leftBelow);
        // The titles as the layout fitted them, their lines side by side from the chart's edge.
        auto title = [&](const AxisTitle& t, double x0) {
            FontSpec rot = P.labelFont;
            rot.size = t.size;
            rot.angle = 90;
            for (size_t i = 0; i < t.lines.size(); ++i)
                c.Text(x0 + static_cast<double>(i) * t.lineHeight, a.rect.y + a.rect.h / 2, t.lines[i], rot, text,
                       HAlign::Centre, VAlign::Top);
        };
        title(a.leftTitle, 4 * s);
        if (a.colourKey) {
            const double bx = a.rect.x + a.rect.w + 6 * s;
            P.ColourKey(a, {bx, a.rect.y, kKeyBar * s, a.rect.h});
            sideTicks(RightTicks(a, AxisTickCount(a.rect.h, lh)), a.key, true, bx + kKeyBar * s, 1, rightBelow);
            title(a.rightTitle, L.width - L.reservedRight - 4 * s - a.rightTitle.Band());
        } else if (a.rightCount > 0) {
            sideTicks(RightTicks(a, AxisTickCount(a.rect.h, lh)), a.right, true, a.rect.x + a.rect.w, 1, rightBelow);
            title(a.rightTitle, L.width - L.reservedRight - 4 * s - a.rightTitle.Band());
        }
    }
    const double by = L.plot.y + L.plot.h;
    std::vector<double> xat, widths;
    for (const Tick& t : xt) {
        xat.push_back(P.Px(t.value));
        widths.push_back(c.MeasureText(t.label, P.labelFont).width);
    }
    const size_t xstride = LabelStride(xat, widths, L.charWidth / 2);
    for (size_t i = 0; i < xt.size(); ++i) {
        c.Polyline({{xat[i], by}, {xat[i], by + 4 * s}}, text, 1.0 * s, {});
        if (i % xstride == 0) c.Text(xat[i], by + 6 * s, xt[i].label, P.labelFont, text, HAlign::Centre, VAlign::Top);
    }
    double ly = by + 6 * s + lh + 2 * s;
    if (!m.GetText(kXLabel).empty()) {
        c.Text(L.plot.x + L.plot.w / 2, ly, m.GetText(kXLabel), P.labelFont, text, HAlign::Centre, VAlign::Top);
        ly += lh + 2 * s;
    }
    const std::vector<LegendPlace> legend =
        PlaceLegend(m, c, P.labelFont, L.plot.x, L.width - 6 * s, s, L.height, lh + 4 * s);
    for (const LegendPlace& e : legend) {
        const double ry = ly + e.row * (lh + 4 * s);
        c.FillRect({e.x, ry + lh / 2 - 1.5 * s, 14 * s, 3 * s}, SubsetColour(m, e.subset));
        c.Text(e.x + 18 * s, ry + 2 * s, SubsetName(m, e.subset), P.labelFont,
               text, HAlign::Left, VAlign::Top);
    }
    ly += LegendRows(legend) * (lh + 4 * s);
    for (const TablePlan& t : tables)
        if (!t.Above()) {
            P.Table(t, ly);
            ly += t.height;
        }

    for (const ChartLayerEntry& e : layers)
        if (e.layer && e.position == LayerPosition::OnTop) e.layer->Paint(c, L);
}
