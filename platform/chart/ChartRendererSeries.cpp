// The data summary (one pass over each subset's points) and the series drawn from it: lines,
// markers, and lines of more points than pixel columns drawn column by column.
#include "platform/chart/ChartRenderer.h"
#include "platform/chart/ChartRendererParts.h"

#include "platform/Checked.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace chartprop;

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

}  // namespace

std::shared_ptr<const DataSummary> chartrender::UpdateSummary(const ChartModel& m, const DataRanges& before)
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

std::shared_ptr<const DataSummary> SummariseData(const ChartModel& m)
{
    auto out = std::make_shared<DataSummary>();
    const DataView data(m);
    out->subsets.resize(SummarisedSubsets(data));
    for (size_t s = 0; s < out->subsets.size(); ++s) SummariseSubset(data, s, out->subsets[s]);
    out->z = ZExtent(m, data);
    return out;
}

namespace chartrender {

// A run of points. Sparse runs are stroked in short pieces; a run with more points than
// pixel columns is drawn per column as one span from its lowest to its highest point,
// joined to the column before (what first/min/max/last strokes would cover).
struct Painter::Run {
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

namespace {

// The smallest and largest of n > 0 values; with kCheckMissing, false when one of them is missing.
template <bool kCheckMissing>
bool ColumnRange(const double* y, size_t n, const DataView& data, double& lo, double& hi)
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

}  // namespace

void Painter::StrokeRun(Run& run, uint32_t colour)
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

void Painter::Series(const DataView& data, const AxisLayout& a, int subset, bool right)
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
const SubsetSummary* Painter::Summary(int subset) const
{
    const DataSummary* d = CurrentSummary(L.ranges, m);
    if (!d || subset < 0 || static_cast<size_t>(subset) >= d->subsets.size()) return nullptr;
    return &d->subsets[static_cast<size_t>(subset)];
}

// A decimated line whose X are present and in order: the points of one pixel column lie
// next to each other, so each column is found by bisection on X and its Y range by one
// scan over contiguous values. A column holding a missing Y goes point by point.
template <typename PointFn>
void Painter::DenseLine(const DataView& data, const SubsetSummary& sum, int subset, double xk, double x0, double yk,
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

}  // namespace chartrender
