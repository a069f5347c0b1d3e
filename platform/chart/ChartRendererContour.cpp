// Filled contours: the bands of a grid's Z painted into one image of the axis's pixels, and the
// colour key beside them.
#include "platform/chart/ChartRenderer.h"
#include "platform/chart/ChartRendererParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace chartprop;

// The Z span of a filled contour's band: 3685 when it is a step, else the Z scale over the bands.
double chartrender::ContourBandStep(const ChartModel& m, const ScaleRange& z, int bands)
{
    const double step = m.GetDouble(kContourStep);
    if (step > 0 && Finite(step)) return step;
    const double span = (z.max - z.min) / static_cast<double>(std::max(1, bands));
    return span > 0 && Finite(span) ? span : 1.0;
}

namespace chartrender {

// The image a filled contour is drawn into: the canvas pixels of a box, each transparent or
// in the colour of a band. A point's place among the levels is t = (Z - Z min) / step; it
// lies in band floor(t), the bands below 0 and past the palette's end in its end colours.
struct Painter::BandImage {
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

namespace {

// The first pixel column (or row) whose centre lies at v or past it.
int FirstCentreFrom(double v)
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
void BandTriangle(Painter::BandImage& img, BandVertex a, BandVertex b, BandVertex c, int oneBand)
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

}  // namespace

// A grid whose X depend on the point only and Y on the row only, both in order, as a
// spectrum's or a profile's, mapped to pixels: the X of its points and the Y of its rows.
struct Painter::GridPixels {
    size_t n = 0, rows = 0, first = 0;  // points per row, rows, the first row's first element
    std::vector<double> px, py;
};

// The grid of an axis's subsets in pixels; false when its X or Y are not such, missing or out
// of order.
bool Painter::ReadGrid(const DataView& data, const AxisLayout& a, GridPixels& grid) const
{
    const size_t n = static_cast<size_t>(data.Points()), rows = static_cast<size_t>(a.subsetCount);
    const size_t first = static_cast<size_t>(a.firstSubset) * n;
    const std::vector<double>& xs = data.Xs();
    const std::vector<double>& ys = data.Ys();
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
    grid = {n, rows, first, std::move(px), std::move(py)};
    return true;
}

namespace {

// The grid's level places, row by row; not a number where Z is missing (and `missing` set).
std::vector<double> GridLevelPlaces(const Painter::GridPixels& g, const std::vector<double>& zs, const DataView& data,
                                    double zMin, double step, bool& missing)
{
    std::vector<double> T(g.rows * g.n);
    missing = false;
    for (size_t i = 0; i < T.size(); ++i) {
        const size_t at = g.first + i;
        if (at >= zs.size() || data.Missing(zs[at])) {
            T[i] = std::numeric_limits<double>::quiet_NaN();
            missing = true;
            continue;
        }
        T[i] = std::clamp((zs[at] - zMin) / step, -1e12, 1e12);
    }
    return T;
}

// A cell's pixel columns, and u (0 at point p, 1 at p + 1) = off + du × column.
struct GridColumn {
    int c0, c1;
    double du, off;
};

std::vector<GridColumn> GridColumns(const std::vector<double>& px, const Painter::BandImage& img)
{
    std::vector<GridColumn> cells(px.size() - 1);
    for (size_t p = 0; p + 1 < px.size(); ++p) {
        GridColumn& col = cells[p];
        col.c0 = std::max(img.x0, FirstCentreFrom(std::min(px[p], px[p + 1])));
        col.c1 = std::min(img.x0 + img.w, FirstCentreFrom(std::max(px[p], px[p + 1])));
        col.du = 1.0 / (px[p + 1] - px[p]);
        col.off = (0.5 - px[p]) * col.du;
    }
    return cells;
}

// Per cell of a row: the band all its corners lie in, kMixed, or kGap for a missing corner.
constexpr int kMixed = -1, kGap = -2;

// One pixel row through the cells of grid row k (level places t0, and t1 on row k + 1).
void GridPixelRow(Painter::BandImage& img, const Painter::GridPixels& g, const std::vector<GridColumn>& cells,
                  const std::vector<int>& flat, const double* t0, const double* t1, size_t k, int row)
{
    const size_t n = g.n;
    const std::vector<double>& px = g.px;
    const std::vector<double>& py = g.py;
    // v: 0 on row k, 1 on row k + 1. The triangles about the cell's centre meet
    // this pixel row at u = b1 and u = 1 - b1: left of b1 the triangle on edge
    // p (corners A, D), right of 1 - b1 the one on edge p + 1 (B, C), between them
    // the one on row k (A, B) or on row k + 1 (D, C).
    const double v = (row + 0.5 - py[k]) / (py[k + 1] - py[k]);
    const double b1 = std::min(v, 1.0 - v), b2 = 1.0 - b1;
    for (size_t p = 0; p + 1 < n; ++p) {
        const GridColumn& col = cells[p];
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

// The cells between grid rows k and k + 1.
void GridCellRow(Painter::BandImage& img, const Painter::GridPixels& g, const std::vector<GridColumn>& cells,
                 const std::vector<double>& T, size_t k, std::vector<int>& flat)
{
    const size_t n = g.n;
    const int r0 = std::max(img.y0, FirstCentreFrom(std::min(g.py[k], g.py[k + 1])));
    const int r1 = std::min(img.y0 + img.h, FirstCentreFrom(std::max(g.py[k], g.py[k + 1])));
    if (r0 >= r1) return;
    const double* t0 = T.data() + k * n;
    const double* t1 = t0 + n;
    for (size_t p = 0; p + 1 < n; ++p) {
        const double tA = t0[p], tB = t0[p + 1], tD = t1[p], tC = t1[p + 1];
        const double lo = std::min(std::min(tA, tB), std::min(tC, tD));
        const double hi = std::max(std::max(tA, tB), std::max(tC, tD));
        const int b = img.Band(lo);
        flat[p] = !(tA - tA + tB - tB + tC - tC + tD - tD == 0.0) ? kGap : b == img.Band(hi) ? b : kMixed;
    }
    for (int row = r0; row < r1; ++row) GridPixelRow(img, g, cells, flat, t0, t1, k, row);
}

// Each point's pixel, when a cell it is a corner of is filled.
void StampGridPoints(Painter::BandImage& img, const Painter::GridPixels& g, const std::vector<double>& T, bool missing)
{
    const size_t n = g.n, rows = g.rows;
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
            img.Point(g.px[p], g.py[k], T[k * n + p]);
        }
}

}  // namespace

// A grid whose X depend on the point only and Y on the row only, both in order, as a
// spectrum's or a profile's: each pixel row crosses one row of cells at the same height in
// all of them, so the pieces of it in each cell's four triangles follow from that height.
// false (and nothing drawn) for other grids.
bool Painter::GridContour(const DataView& data, const AxisLayout& a, double step, BandImage& img)
{
    GridPixels g;
    if (!ReadGrid(data, a, g)) return false;
    bool missing = false;
    const std::vector<double> T = GridLevelPlaces(g, m.GetNums(kZData), data, L.z.min, step, missing);
    const std::vector<GridColumn> cells = GridColumns(g.px, img);
    std::vector<int> flat(g.n - 1);
    for (size_t k = 0; k + 1 < g.rows; ++k) GridCellRow(img, g, cells, T, k, flat);
    StampGridPoints(img, g, T, missing);
    return true;
}

// Any other grid, cell by cell: the four triangles of each, or two for a cell in one band.
void Painter::CellContour(const DataView& data, const AxisLayout& a, double step, BandImage& img)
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
void Painter::Contour(const DataView& data, const AxisLayout& a)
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
void Painter::ColourKey(const AxisLayout& a, const CanvasRect& box)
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

}  // namespace chartrender
