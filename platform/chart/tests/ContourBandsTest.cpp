// The filled contour (left style 24) against bands worked out here from the grid: each cell cut
// into four triangles about its centre with Z linear on each, every pixel in the band of Z at its
// centre, and a grid point's pixel in its own band.
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace chartprop;

namespace {

constexpr float kMissing = -99999.0f;

// rows × cols grid points; X, Y and Z of (row, point).
struct Grid {
    int rows = 0, cols = 0;
    std::function<double(int, int)> x, y, z;
    std::vector<float> xs, ys, zs;
    void Fill()
    {
        xs.clear(), ys.clear(), zs.clear();
        for (int r = 0; r < rows; ++r)
            for (int p = 0; p < cols; ++p) {
                xs.push_back(static_cast<float>(x(r, p)));
                ys.push_back(static_cast<float>(y(r, p)));
                zs.push_back(static_cast<float>(z(r, p)));
            }
    }
    size_t At(int r, int p) const { return static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(p); }
};

// Opaque colours of bands, all different.
std::vector<int> BandColours(int n, uint32_t alpha = 0xFF)
{
    std::vector<int> c;
    for (int b = 0; b < n; ++b)
        c.push_back(static_cast<int>(alpha << 24 | ((b * 53 + 7) % 256) << 16 | ((b * 97 + 50) % 256) << 8 |
                                     ((b * 29 + 40) % 256)));
    return c;
}

struct ContourChart {
    HCHART h;
    Grid grid;
    std::vector<int> colours;
    double step;
    ContourChart(Grid g, std::vector<int> c, double s, int width, int height, bool invert = false)
        : grid(std::move(g)), colours(std::move(c)), step(s)
    {
        const ChartRect r{0, 0, width, height};
        h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
        grid.Fill();
        const int n = grid.rows * grid.cols;
        ChartSetInt(h, kSubsets, grid.rows);
        ChartSetInt(h, kPoints, grid.cols);
        ChartSetArray(h, kXData, grid.xs.data(), n);
        ChartSetArray(h, kYData, grid.ys.data(), n);
        ChartSetArray(h, kZData, grid.zs.data(), n);
        ChartSetArray(h, kSubsetColour, colours.data(), static_cast<int>(colours.size()));
        ChartSetArray(h, kContourStep, &step, 1);
        ChartSetInt(h, kLeftStyle, 24);
        ChartSetInt(h, kInvertY, invert ? 1 : 0);
        const int none = -1;
        ChartSetArray(h, kLegendSubsets, &none, 1);
        ChartRebuild(h);
    }
    ~ContourChart() { ChartDestroy(h); }
    ContourChart(const ContourChart&) = delete;
    ContourChart& operator=(const ContourChart&) = delete;

    std::unique_ptr<CairoCanvas> Render(int width, int height, double scale, ChartLayout* layout = nullptr)
    {
        auto c = CairoCanvas::CreateImage(width, height);
        EXPECT_EQ(ChartRenderTo(h, *c, scale), 1);
        if (layout) *layout = ComputeLayout(*ChartGetModel(h), *c, scale);
        return c;
    }
    // The same chart with every Z missing: what lies under the contour.
    std::unique_ptr<CairoCanvas> Background(int width, int height, double scale)
    {
        const std::vector<float> none(grid.zs.size(), kMissing);
        ChartSetArray(h, kZData, none.data(), static_cast<int>(none.size()));
        ChartRebuild(h);
        auto c = Render(width, height, scale);
        ChartSetArray(h, kZData, grid.zs.data(), static_cast<int>(grid.zs.size()));
        ChartRebuild(h);
        return c;
    }
};

// What a pixel of the contour should be.
enum : int { kUncovered = -1, kUnknown = -2, kAnyOf = -3 };

struct Expectation {
    int width = 0, height = 0;
    // Per pixel: a band, kUncovered, kUnknown (too near a side or a level) or kAnyOf (the pixel
    // of several grid points: one of their bands).
    std::vector<int> band;
    std::map<size_t, std::vector<int>> anyOf;
    int& At(int x, int y) { return band[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

struct PixelNode {
    double x, y, t;
    bool ok;
};

// The bands of the grid's triangles at every pixel centre of the axis rectangle.
Expectation ExpectedBands(const ContourChart& chart, const ChartLayout& L, int width, int height)
{
    const Grid& g = chart.grid;
    const AxisLayout& a = L.axes.at(0);
    // One band per subset: the bands past the last subset's are drawn in its colour.
    const int last = g.rows - 1;
    auto band = [last](double t) { return std::clamp(static_cast<int>(std::floor(t)), 0, last); };
    std::vector<PixelNode> nodes(g.xs.size());
    for (int r = 0; r < g.rows; ++r)
        for (int p = 0; p < g.cols; ++p) {
            const size_t i = g.At(r, p);
            PixelNode& n = nodes[i];
            n.ok = g.xs[i] != kMissing && g.ys[i] != kMissing && g.zs[i] != kMissing;
            n.x = ScaleToPixel(L.x, g.xs[i], L.plot.x, L.plot.w, false);
            n.y = ScaleToPixel(a.left, g.ys[i], a.rect.y, a.rect.h, !a.inverted);
            n.t = (g.zs[i] - L.z.min) / chart.step;
        }
    Expectation e;
    e.width = width;
    e.height = height;
    // The axis rectangle lies on whole pixels; its frame's lines, round(scale) pixels wide, on
    // its first column and row and on the column and row just past it. The bands fill the
    // frame's inside, x0 .. x1 - 1 and y0 .. y1 - 1; the frame is the same as under no contour.
    const int fw = static_cast<int>(std::max(1.0, std::round(L.scale)));
    const int left = static_cast<int>(a.rect.x), top = static_cast<int>(a.rect.y);
    const int x0 = left + fw, x1 = static_cast<int>(a.rect.x + a.rect.w);
    const int y0 = top + fw, y1 = static_cast<int>(a.rect.y + a.rect.h);
    e.band.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kUnknown);
    for (int y = top; y < std::min(height, y1 + fw); ++y)
        for (int x = left; x < std::min(width, x1 + fw); ++x) e.At(x, y) = kUncovered;
    std::vector<uint8_t> strict(e.band.size(), 0);
    std::vector<uint8_t> drawnNode(nodes.size(), 0);
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int p = 0; p + 1 < g.cols; ++p) {
            const size_t corner[4] = {g.At(r, p), g.At(r, p + 1), g.At(r + 1, p + 1), g.At(r + 1, p)};
            bool ok = true;
            for (size_t i : corner) ok = ok && nodes[i].ok;
            if (!ok) continue;
            PixelNode mid{0, 0, 0, true};
            for (size_t i : corner) {
                drawnNode[i] = 1;
                mid.x += nodes[i].x / 4, mid.y += nodes[i].y / 4, mid.t += nodes[i].t / 4;
            }
            for (int k = 0; k < 4; ++k) {
                const PixelNode& A = nodes[corner[k]];
                const PixelNode& B = nodes[corner[(k + 1) % 4]];
                const PixelNode& C = mid;
                const double det = (B.y - C.y) * (A.x - C.x) + (C.x - B.x) * (A.y - C.y);
                if (std::fabs(det) < 1e-12) continue;
                const double lenA = std::hypot(B.x - C.x, B.y - C.y), lenB = std::hypot(C.x - A.x, C.y - A.y),
                             lenC = std::hypot(A.x - B.x, A.y - B.y);
                const int cx0 = std::max(x0, static_cast<int>(std::floor(std::min({A.x, B.x, C.x}))));
                const int cx1 = std::min(x1, static_cast<int>(std::ceil(std::max({A.x, B.x, C.x}))));
                const int cy0 = std::max(y0, static_cast<int>(std::floor(std::min({A.y, B.y, C.y}))));
                const int cy1 = std::min(y1, static_cast<int>(std::ceil(std::max({A.y, B.y, C.y}))));
                for (int py = cy0; py < cy1; ++py)
                    for (int px = cx0; px < cx1; ++px) {
                        const double qx = px + 0.5, qy = py + 0.5;
                        const double la = ((B.y - C.y) * (qx - C.x) + (C.x - B.x) * (qy - C.y)) / det;
                        const double lb = ((C.y - A.y) * (qx - C.x) + (A.x - C.x) * (qy - C.y)) / det;
                        const double lc = 1.0 - la - lb;
                        // Distances to the three sides, in pixels.
                        const double area2 = std::fabs(det);
                        const double d = std::min({la * area2 / lenA, lb * area2 / lenB, lc * area2 / lenC});
                        if (d < -1e-6) continue;
                        int& out = e.At(px, py);
                        uint8_t& s = strict[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
                        if (d < 1e-6) {
                            if (!s) out = kUnknown;  // on a side: covered or not as the rasteriser rounds
                            continue;
                        }
                        const double t = la * A.t + lb * B.t + lc * C.t;
                        const double level = std::round(t);
                        s = 1;
                        out = std::fabs(t - level) < 1e-6 && level > 0 && level <= last ? kUnknown : band(t);
                    }
            }
        }
    // The grid points' pixels.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!drawnNode[i]) continue;
        const double fx = std::floor(nodes[i].x), fy = std::floor(nodes[i].y);
        if (fx < x0 || fx >= x1 || fy < y0 || fy >= y1) continue;
        const size_t at = static_cast<size_t>(fy) * static_cast<size_t>(width) + static_cast<size_t>(fx);
        e.anyOf[at].push_back(band(nodes[i].t));
    }
    for (auto& [at, bands] : e.anyOf) e.band[at] = bands.size() == 1 ? bands[0] : kAnyOf;
    return e;
}

// colour (0xAABBGGRR) over a pixel as cairo blends it, give or take rounding.
bool Over(uint32_t got, uint32_t colour, uint32_t under, int tolerance)
{
    const double a = (colour >> 24) / 255.0;
    for (int s = 0; s < 24; s += 8) {
        const double want = ((colour >> s) & 0xFF) * a + ((under >> s) & 0xFF) * (1 - a);
        if (std::fabs(((got >> s) & 0xFF) - want) > tolerance) return false;
    }
    return true;
}

struct Comparison {
    int compared = 0, covered = 0, wrong = 0;
    std::string first;
};

// Every pixel of the axis rectangle whose band is known against the picture.
Comparison Compare(const Expectation& e, const CairoCanvas& image, const CairoCanvas& under,
                   const std::vector<int>& colours)
{
    Comparison out;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            const int b = e.band[static_cast<size_t>(y) * static_cast<size_t>(e.width) + static_cast<size_t>(x)];
            if (b == kUnknown) continue;
            const uint32_t got = image.PixelAt(x, y), bg = under.PixelAt(x, y);
            bool ok = false;
            if (b == kAnyOf) {
                ++out.covered;
                for (int any : e.anyOf.at(static_cast<size_t>(y) * static_cast<size_t>(e.width) + static_cast<size_t>(x)))
                    ok = ok || got == static_cast<uint32_t>(colours[static_cast<size_t>(any)]);
            } else if (b == kUncovered) {
                ok = got == bg;
            } else {
                ++out.covered;
                const uint32_t want = static_cast<uint32_t>(colours[static_cast<size_t>(b)]);
                ok = (want >> 24) == 0xFF ? got == want : Over(got, want, bg, 2);
            }
            ++out.compared;
            if (!ok && out.wrong++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel %d,%d is %08x, band %d (%08x) expected", x, y, got, b,
                              b >= 0 ? static_cast<uint32_t>(colours[static_cast<size_t>(b)]) : bg);
                out.first = text;
            }
        }
    return out;
}

TEST(ContourBands, EveryPixelInTheBandOfItsTriangle)
{
    struct Case {
        const char* name;
        int rows, cols;
        double (*x)(int r, int p);
        double (*y)(int r, int p);
        uint32_t alpha;
        bool invert;
        double scale;
        int width, height;
        double known;  // the least share of the axis rectangle's pixels compared
    };
    const Case cases[] = {
        {"even grid", 9, 13, [](int, int p) { return 1.0 * p; }, [](int r, int) { return 1.0 * r; }, 0xFF, false, 1.0, 320, 240, 0.97},
        {"uneven columns, inverted", 12, 17, [](int, int p) { return p * p * 0.37; }, [](int r, int) { return r * 1.3; }, 0xFF,
         true, 1.0, 333, 251, 0.97},
        {"falling X", 8, 11, [](int, int p) { return 10.0 - p * 0.7; }, [](int r, int) { return r * r * 0.5; }, 0xFF, false, 1.0,
         300, 220, 0.97},
        {"cells below a pixel", 300, 410, [](int, int p) { return 0.5 * p; }, [](int r, int) { return 2.0 * r; }, 0xFF, false,
         1.0, 300, 220, 0.5},
        {"bent grid", 10, 14, [](int r, int p) { return p + 0.3 * r; }, [](int r, int p) { return r + 0.1 * std::sin(p); }, 0xFF,
         false, 1.0, 320, 240, 0.9},
        {"translucent colours", 9, 13, [](int, int p) { return 1.0 * p; }, [](int r, int) { return 1.0 * r; }, 0x80, false, 1.0,
         320, 240, 0.97},
        {"scaled", 20, 31, [](int, int p) { return 0.1 * p; }, [](int r, int) { return 10.0 * r; }, 0xFF, false, 1.7, 500, 400, 0.97},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Grid g;
        g.rows = k.rows;
        g.cols = k.cols;
        g.x = k.x;
        g.y = k.y;
        // A missing Z leaves its four cells out (compared as uncovered).
        g.z = [](int r, int p) { return r == 1 && p == 2 ? kMissing : std::sin(r * 0.7) * std::cos(p * 0.45) + 0.01 * r; };
        ContourChart chart(g, BandColours(k.rows, k.alpha), 0.15, k.width, k.height, k.invert);
        ChartLayout L;
        auto image = chart.Render(k.width, k.height, k.scale, &L);
        auto under = chart.Background(k.width, k.height, k.scale);
        const Expectation e = ExpectedBands(chart, L, k.width, k.height);
        const Comparison c = Compare(e, *image, *under, chart.colours);
        EXPECT_EQ(c.wrong, 0) << c.first;
        const CanvasRect& r = L.axes[0].rect;
        ASSERT_EQ(r.x, std::round(r.x));
        ASSERT_EQ(r.y, std::round(r.y));
        ASSERT_EQ(r.w, std::round(r.w));
        ASSERT_EQ(r.h, std::round(r.h));
        const double fw = std::max(1.0, std::round(k.scale));
        EXPECT_GE(c.compared, k.known * (r.w - fw) * (r.h - fw));
        EXPECT_GT(c.covered, c.compared / 2);
    }
}

TEST(ContourBands, GapsOfMissingPointsStayUnfilled)
{
    // 7 × 9 points; one point missing in turn by its X, its Y or its Z. Its four cells keep the
    // plot's background, the rest are filled.
    struct Case {
        const char* name;
        bool x, y, z;
    };
    for (const Case& k : {Case{"Z", false, false, true}, Case{"Y", false, true, false}, Case{"X", true, false, false}}) {
        SCOPED_TRACE(k.name);
        const int row = 3, point = 4;
        Grid g;
        g.rows = 7;
        g.cols = 9;
        auto gap = [row, point](int r, int p) { return r == row && p == point; };
        g.x = [&](int r, int p) { return k.x && gap(r, p) ? kMissing : p * 1.0; };
        g.y = [&](int r, int p) { return k.y && gap(r, p) ? kMissing : r * 1.0; };
        g.z = [&](int r, int p) { return k.z && gap(r, p) ? kMissing : 0.5 * r + 0.25 * p; };
        ContourChart chart(g, BandColours(g.rows), 1.0, 360, 260);
        ChartLayout L;
        auto image = chart.Render(360, 260, 1.0, &L);
        auto under = chart.Background(360, 260, 1.0);
        const AxisLayout& a = L.axes[0];
        auto px = [&](double x) { return ScaleToPixel(L.x, x, L.plot.x, L.plot.w, false); };
        auto py = [&](double y) { return ScaleToPixel(a.left, y, a.rect.y, a.rect.h, !a.inverted); };
        // Inside the hole (two pixels off its sides) nothing is drawn; in the cells beyond it
        // the bands are.
        int hole = 0, filled = 0;
        for (int y = static_cast<int>(py(row + 1)) + 2; y < py(row - 1) - 2; ++y)
            for (int x = static_cast<int>(px(point - 1)) + 2; x < px(point + 1) - 2; ++x) {
                ++hole;
                ASSERT_EQ(image->PixelAt(x, y), under->PixelAt(x, y)) << x << "," << y;
            }
        for (int y = static_cast<int>(py(row + 1)) + 2; y < py(row - 1) - 2; ++y)
            for (int x = static_cast<int>(px(point + 1)) + 2; x < px(point + 3) - 2; ++x)
                filled += image->PixelAt(x, y) != under->PixelAt(x, y);
        EXPECT_GT(hole, 1000);
        EXPECT_GT(filled, 1000);
        EXPECT_EQ(Compare(ExpectedBands(chart, L, 360, 260), *image, *under, chart.colours).wrong, 0);
    }
}

TEST(ContourBands, RampBoundariesLieWhereTheInterpolationPutsThem)
{
    // Z linear in X and Y on uneven and on bent grids: the bands are the ramp's own, their
    // boundaries straight lines, each pixel more than a pixel from one in the ramp's band and
    // the others in one of the two beside it.
    struct Case {
        const char* name;
        double (*x)(int r, int p);
        double (*y)(int r, int p);
    };
    const Case cases[] = {
        {"uneven", [](int, int p) { return 0.3 * p + 0.05 * p * p; }, [](int r, int) { return 0.5 * r + 0.05 * r * r; }},
        {"bent", [](int r, int p) { return 0.3 * p + 0.05 * p * p + 0.2 * r; },
         [](int r, int p) { return 0.5 * r + 0.05 * r * r + 0.3 * std::sin(p); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Grid g;
        g.rows = 12;
        g.cols = 9;
        g.x = k.x;
        g.y = k.y;
        // In float, as the chart holds X and Y, so that Z is linear in what it draws.
        auto ramp = [](double x, double y) { return 0.8 * x + 0.05 * y; };
        g.z = [&](int r, int p) { return ramp(static_cast<float>(k.x(r, p)), static_cast<float>(k.y(r, p))); };
        const double step = 0.5;
        ContourChart chart(g, BandColours(g.rows), step, 420, 300);
        ChartLayout L;
        auto image = chart.Render(420, 300, 1.0, &L);
        auto under = chart.Background(420, 300, 1.0);
        const Expectation e = ExpectedBands(chart, L, 420, 300);
        const AxisLayout& a = L.axes[0];
        // X and Y per pixel, and the ramp's level place and its change per pixel.
        const double dxdp = (L.x.max - L.x.min) / L.plot.w, dydp = -(a.left.max - a.left.min) / a.rect.h;
        const double gradient = std::hypot(0.8 * dxdp, 0.05 * dydp) / step;
        int exact = 0, near = 0, wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x) {
                const int b = e.band[static_cast<size_t>(y) * 420 + static_cast<size_t>(x)];
                if (b < 0) continue;  // not inside a triangle
                const double gx = PixelToScale(L.x, x + 0.5, L.plot.x, L.plot.w, false);
                const double gy = PixelToScale(a.left, y + 0.5, a.rect.y, a.rect.h, true);
                const double t = (ramp(gx, gy) - L.z.min) / step;
                const double off = std::fabs(t - std::round(t)) / gradient;  // pixels to the nearest boundary
                const uint32_t got = image->PixelAt(x, y);
                auto is = [&](double place) {
                    const int band = std::clamp(static_cast<int>(std::floor(place)), 0, g.rows - 1);
                    return got == static_cast<uint32_t>(chart.colours[static_cast<size_t>(band)]);
                };
                if (off > 1.0) {
                    ++exact;
                    wrong += !is(t);
                } else {
                    ++near;
                    wrong += !is(t - 0.5) && !is(t + 0.5);
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(exact, 40000);
        EXPECT_GT(near, 1000);  // many boundaries cross the plot
        EXPECT_EQ(Compare(e, *image, *under, chart.colours).wrong, 0);
    }
}

TEST(ContourBands, ABandReachedOnlyAtAPointIsDrawnThere)
{
    // A lone peak in band 9 over a floor in band 0: the region of band 9 is far below a pixel
    // (Z falls to band 8 within a thousandth of a cell), yet the peak's pixel shows it. The
    // mean of any cell's corners stays in the low bands.
    Grid g;
    g.rows = 11;
    g.cols = 11;
    g.x = [](int, int p) { return 1.0 * p; };
    g.y = [](int r, int) { return 1.0 * r; };
    g.z = [](int r, int p) { return r == 4 && p == 5 ? 9.001 : 0.0; };
    ContourChart chart(g, BandColours(g.rows), 1.0, 400, 300);
    ChartLayout L;
    auto image = chart.Render(400, 300, 1.0, &L);
    const AxisLayout& a = L.axes[0];
    const double px = ScaleToPixel(L.x, 5, L.plot.x, L.plot.w, false);
    const double py = ScaleToPixel(a.left, 4, a.rect.y, a.rect.h, true);
    const uint32_t peak = static_cast<uint32_t>(chart.colours[9]);
    EXPECT_EQ(image->PixelAt(static_cast<int>(px), static_cast<int>(py)), peak);
    // In the plot (the colour key beside it shows every band).
    int count = 0;
    for (int y = static_cast<int>(a.rect.y); y <= a.rect.y + a.rect.h; ++y)
        for (int x = static_cast<int>(a.rect.x); x <= a.rect.x + a.rect.w; ++x) count += image->PixelAt(x, y) == peak;
    EXPECT_EQ(count, 1);
    // Each band on the way down to the floor shows around the peak.
    for (int b = 1; b < 9; ++b) {
        bool seen = false;
        for (int y = static_cast<int>(py) - 40; y < py + 40 && !seen; ++y)
            for (int x = static_cast<int>(px) - 40; x < px + 40 && !seen; ++x)
                seen = image->PixelAt(x, y) == static_cast<uint32_t>(chart.colours[static_cast<size_t>(b)]);
        EXPECT_TRUE(seen) << b;
    }
}

TEST(ContourBands, OneImagePerFrame)
{
    Grid g;
    g.rows = 37;
    g.cols = 100;
    g.x = [](int, int p) { return 0.02 + 0.005 * p; };
    g.y = [](int r, int) { return 10.0 * r; };
    g.z = [](int r, int p) { return std::exp(-std::pow((p - 16) / 8.0, 2) - std::pow((r - 20) / 4.0, 2)); };
    ContourChart chart(g, BandColours(37), 0.03, 640, 400);
    for (const char* kind : {"grid", "bent"}) {
        SCOPED_TRACE(kind);
        if (kind[0] == 'b') {
            chart.grid.xs[5] += 0.001f;  // no longer the same X in every row
            ChartSetArray(chart.h, kXData, chart.grid.xs.data(), static_cast<int>(chart.grid.xs.size()));
            ChartRebuild(chart.h);
        }
        RecordingCanvas rec(640, 400);
        ASSERT_EQ(ChartRenderTo(chart.h, rec, 1.0), 1);
        int images = 0, shapes = 0;
        for (const RecordingCanvas::Call& call : rec.Calls()) {
            images += call.op == RecordingCanvas::Op::Image;
            shapes += call.op == RecordingCanvas::Op::Polygon;
        }
        EXPECT_EQ(images, 1);
        EXPECT_EQ(shapes, 0);
    }
}

TEST(ContourBands, ImagePixelsArePremultipliedExactly)
{
    // Every colour byte at every alpha, painted 1:1 on a transparent image and read back.
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            uint8_t* p = &rgba[(static_cast<size_t>(a) * 256 + static_cast<size_t>(c)) * 4];
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(255 - c), p[2] = static_cast<uint8_t>(c / 2);
            p[3] = static_cast<uint8_t>(a);
        }
    auto canvas = CairoCanvas::CreateImage(256, 256);
    canvas->Image({0, 0, 256, 256}, 256, 256, rgba);
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            const uint32_t bytes[3] = {static_cast<uint32_t>(c), static_cast<uint32_t>(255 - c), static_cast<uint32_t>(c / 2)};
            // Premultiplied by c × a / 255 cut down, read back unpremultiplied with rounding.
            uint32_t want = 0;
            if (a > 0) {
                want = static_cast<uint32_t>(a) << 24;
                for (int k = 0; k < 3; ++k)
                    want |= ((bytes[k] * a / 255) * 255 + static_cast<uint32_t>(a) / 2) / static_cast<uint32_t>(a) << (8 * k);
            }
            wrong += canvas->PixelAt(c, a) != want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ContourBands, AnImageIntoAnEmptyTargetLeavesTheCanvasDrawing)
{
    // A plot squeezed to nothing (a window resized very small) hands the image an empty or
    // inverted target: nothing is drawn, and what follows still draws.
    const std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    for (const CanvasRect target : {CanvasRect{2, 2, 0, 5}, CanvasRect{2, 2, 5, 0}, CanvasRect{2, 2, -3, 5}}) {
        auto canvas = CairoCanvas::CreateImage(8, 8);
        canvas->Image(target, 4, 4, rgba);
        EXPECT_EQ(canvas->PixelAt(2, 2), 0u);
        canvas->FillRect({0, 0, 8, 8}, 0xFF0000FFu);
        EXPECT_NE(canvas->PixelAt(4, 4), 0u) << "the canvas stopped drawing after an image into " << target.w << " x "
                                             << target.h;
    }
}

}  // namespace

TEST(ContourBands, AColourKeyBesideThePlotShowsTheBandsTheirValuesAndTheTitle)
{
    // 37 rows of a peak (Z 0 .. 1) in bands of 0.03: right of the plot a bar of the bands, from
    // band 0 at the bottom to band 36 at the top, the Z values beside it and the right-axis
    // title beyond them.
    Grid g;
    g.rows = 37;
    g.cols = 20;
    g.x = [](int, int p) { return 0.02 + 0.02 * p; };
    g.y = [](int r, int) { return 10.0 * r; };
    g.z = [](int r, int p) { return std::exp(-std::pow((p - 8) / 4.0, 2) - std::pow((r - 18) / 6.0, 2)); };
    ContourChart chart(g, BandColours(37), 0.03, 640, 400);
    ChartSetText(chart.h, kRLabel, "Spectrum (m2/Hz)");
    ChartRebuild(chart.h);
    ChartLayout L;
    auto image = chart.Render(640, 400, 1.0, &L);
    const AxisLayout& a = L.axes.at(0);
    ASSERT_TRUE(a.colourKey);
    EXPECT_EQ(a.keyBands, 37);
    EXPECT_NEAR(a.key.max - a.key.min, 37 * 0.03, 1e-9);
    const int bx = static_cast<int>(a.rect.x + a.rect.w + 12);
    auto bandAt = [&](double y) {
        const uint32_t p = image->PixelAt(bx, static_cast<int>(y));
        for (size_t b = 0; b < chart.colours.size(); ++b)
            if (p == static_cast<uint32_t>(chart.colours[b])) return static_cast<int>(b);
        return -1;
    };
    EXPECT_EQ(bandAt(a.rect.y + a.rect.h - 2), 0);
    EXPECT_EQ(bandAt(a.rect.y + 2), 36);
    // The bands in order from the bottom up, each once.
    int last = -1, seen = 0;
    for (double y = a.rect.y + a.rect.h - 2; y > a.rect.y + 1; --y) {
        const int b = bandAt(y);
        ASSERT_GE(b, last) << y;
        seen += b != last;
        last = b;
    }
    EXPECT_EQ(seen, 37);

    RecordingCanvas rec(640, 400);
    ChartRenderTo(chart.h, rec, 1.0);
    const RecordingCanvas::Call* title = rec.FindText("Spectrum (m2/Hz)");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->rect.x, bx + 12);
    EXPECT_LE(title->rect.x, 640);
    // The Z values left-aligned right of the bar, from the bottom up.
    std::vector<const RecordingCanvas::Call*> values;
    for (const RecordingCanvas::Call& c : rec.Calls())
        if (c.op == RecordingCanvas::Op::Text && c.h == HAlign::Left && c.rect.x > a.rect.x + a.rect.w + 12)
            values.push_back(&c);
    ASSERT_GE(values.size(), 3u);
    for (size_t i = 1; i < values.size(); ++i) {
        EXPECT_LT(values[i]->rect.y, values[i - 1]->rect.y);
        EXPECT_GT(std::stod(values[i]->text), std::stod(values[i - 1]->text));
    }
    EXPECT_LT(values.back()->rect.x + rec.MeasureText(values.back()->text, values.back()->font).width, title->rect.x);
    // A contour without values keeps the key's place, with no bands in it.
    auto empty = chart.Background(640, 400, 1.0);
    EXPECT_NE(empty->PixelAt(bx, static_cast<int>(a.rect.y + a.rect.h / 2)),
              image->PixelAt(bx, static_cast<int>(a.rect.y + a.rect.h / 2)));
    for (int y = static_cast<int>(a.rect.y) + 2; y < a.rect.y + a.rect.h - 2; y += 7)
        EXPECT_EQ(empty->PixelAt(bx, y), empty->PixelAt(bx, static_cast<int>(a.rect.y) + 2)) << y;
}
