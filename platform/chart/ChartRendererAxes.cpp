// Scales and ticks, and what the axes draw: the grid, the frames, the ticks and their labels, the
// axis titles.
#include "platform/chart/ChartRenderer.h"
#include "platform/chart/ChartRendererParts.h"

#include "platform/Checked.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace chartprop;
using namespace chartrender;

namespace {

constexpr double kSecondsPerDay = 86400.0;

double Transform(const ScaleRange& s, double v) { return s.log ? std::log10(v) : v; }

std::string FormatNumber(double v, double step)
{
    int decimals = 0;
    if (step > 0 && step < 1) decimals = std::clamp(CheckedFloatToInt<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 12);
    if (std::fabs(v) < step * 1e-6) v = 0.0;
    return StrPrintf("%.*f", decimals, v);
}

}  // namespace

int chartrender::AxisTickCount(double axisHeight, double lh) { return std::max(2, static_cast<int>(axisHeight / (2.5 * lh))); }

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

std::vector<Tick> chartrender::XAxisTicks(const ChartLayout& L)
{
    return L.dates ? TimeTicks(L.x.min, L.x.max, std::max(2, static_cast<int>(L.plot.w / (12 * L.charWidth))))
                   : NumericTicks(L.x, std::max(2, static_cast<int>(L.plot.w / (8 * L.charWidth))));
}

namespace chartrender {

// Grid lines as whole-pixel boxes in a light grey (one fill per axis).
void Painter::Grid(const AxisLayout& a, const std::vector<Tick>& xt)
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

// Each axis's frame, the ticks and labels of its scales (or of its colour key, drawn beside it)
// and its titles.
void Painter::AxisFrames(uint32_t text, double lh)
{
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
            for (const Tick& t : ticks) at.push_back(Py(a, r, t.value, rightScale));
            const size_t stride = LabelStride(at, sizes, 1.0 * s);
            const double above = below;
            for (size_t i = 0; i < ticks.size(); ++i) {
                c.Polyline({{x0, at[i]}, {x0 + dir * 4 * s, at[i]}}, text, 1.0 * s, {});
                if (i % stride != 0 || at[i] - lh / 2 < above + 1.0 * s) continue;
                c.Text(x0 + dir * 6 * s, at[i], ticks[i].label, labelFont, text, dir < 0 ? HAlign::Right : HAlign::Left,
                       VAlign::Middle);
                below = std::max(below, at[i] + lh / 2);
            }
        };
        sideTicks(LeftTicks(a, AxisTickCount(a.rect.h, lh)), a.left, false, a.rect.x, -1, leftBelow);
        // The titles as the layout fitted them, their lines side by side from the chart's edge.
        auto title = [&](const AxisTitle& t, double x0) {
            FontSpec rot = labelFont;
            rot.size = t.size;
            rot.angle = 90;
            for (size_t i = 0; i < t.lines.size(); ++i)
                c.Text(x0 + static_cast<double>(i) * t.lineHeight, a.rect.y + a.rect.h / 2, t.lines[i], rot, text,
                       HAlign::Centre, VAlign::Top);
        };
        title(a.leftTitle, 4 * s);
        if (a.colourKey) {
            const double bx = a.rect.x + a.rect.w + 6 * s;
            ColourKey(a, {bx, a.rect.y, kKeyBar * s, a.rect.h});
            sideTicks(RightTicks(a, AxisTickCount(a.rect.h, lh)), a.key, true, bx + kKeyBar * s, 1, rightBelow);
            title(a.rightTitle, L.width - L.reservedRight - 4 * s - a.rightTitle.Band());
        } else if (a.rightCount > 0) {
            sideTicks(RightTicks(a, AxisTickCount(a.rect.h, lh)), a.right, true, a.rect.x + a.rect.w, 1, rightBelow);
            title(a.rightTitle, L.width - L.reservedRight - 4 * s - a.rightTitle.Band());
        }
    }
}

// The X ticks and their labels below the plot, and the X title; the height below them.
double Painter::XAxis(const std::vector<Tick>& xt, uint32_t text, double lh)
{
    const double by = L.plot.y + L.plot.h;
    std::vector<double> xat, widths;
    for (const Tick& t : xt) {
        xat.push_back(Px(t.value));
        widths.push_back(c.MeasureText(t.label, labelFont).width);
    }
    const size_t xstride = LabelStride(xat, widths, L.charWidth / 2);
    for (size_t i = 0; i < xt.size(); ++i) {
        c.Polyline({{xat[i], by}, {xat[i], by + 4 * s}}, text, 1.0 * s, {});
        if (i % xstride == 0) c.Text(xat[i], by + 6 * s, xt[i].label, labelFont, text, HAlign::Centre, VAlign::Top);
    }
    double ly = by + 6 * s + lh + 2 * s;
    if (!m.GetText(kXLabel).empty()) {
        c.Text(L.plot.x + L.plot.w / 2, ly, m.GetText(kXLabel), labelFont, text, HAlign::Centre, VAlign::Top);
        ly += lh + 2 * s;
    }
    return ly;
}

}  // namespace chartrender
