// The profile contour as drawn, pixel by pixel, against what its document, its colour scale and
// its range axis say: the cells in their rows and on their truncated edges inside the frame, the
// left labels beside the cells they name, the right labels beside the colour bar's levels, each
// row of the bar one band, and the read-out of each row. For the four ways the downlooking and
// depth-axis options combine.
//
// With CONTOUR_PICTURES set to a folder the pictures are written there as PNG files.
#include "charts/PEContourView.h"

#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartModel.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;

namespace {

constexpr int kWidth = 800, kHeight = 500;
constexpr int kQuantity = 17;  // signal strength of beam 1, in counts: the amplitude of the fixture

// count profiles of `cells` cells every `interval` seconds; every beam of cell c has the
// amplitude 40 + 11 c + shift(k) in profile k.
testsupport::Bytes Profiles(int cells, int count, int interval, const std::function<int(int)>& shift)
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, cells, static_cast<uint16_t>(interval));
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < count; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(int64_t{interval} * k);
        f.beams = 3;
        f.cells = static_cast<uint8_t>(cells);
        f.pressure = 10000;
        f.velocity.assign(static_cast<size_t>(3 * cells), 100);
        for (int i = 0; i < 3 * cells; ++i) f.amplitude.push_back(static_cast<uint8_t>(40 + 11 * (i % cells) + shift(k)));
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

// Draws on a cairo image and keeps the texts drawn with their anchors.
class TextSpy final : public Canvas {
public:
    struct Label {
        std::string text;
        double x, y;
        HAlign h;
        VAlign v;
    };
    TextSpy(int w, int h) : img(CairoCanvas::CreateImage(w, h)) {}
    double Width() const override { return img->Width(); }
    double Height() const override { return img->Height(); }
    void FillRect(const CanvasRect& r, uint32_t c) override { img->FillRect(r, c); }
    void FillRects(const std::vector<CanvasRect>& r, uint32_t c) override { img->FillRects(r, c); }
    void FillGradient(const CanvasRect& r, uint32_t a, uint32_t b) override { img->FillGradient(r, a, b); }
    void StrokeRect(const CanvasRect& r, uint32_t c, double w) override { img->StrokeRect(r, c, w); }
    void Polyline(const std::vector<CanvasPoint>& p, uint32_t c, double w, const std::vector<double>& d) override
    {
        img->Polyline(p, c, w, d);
    }
    void Polygon(const std::vector<CanvasPoint>& p, uint32_t c) override { img->Polygon(p, c); }
    void FillQuads(const std::vector<CanvasQuad>& q) override { img->FillQuads(q); }
    void Marker(double x, double y, double s, uint32_t c) override { img->Marker(x, y, s, c); }
    void PushClip(const CanvasRect& r) override { img->PushClip(r); }
    void PopClip() override { img->PopClip(); }
    TextExtent MeasureText(const std::string& t, const FontSpec& f) override { return img->MeasureText(t, f); }
    void Text(double x, double y, const std::string& t, const FontSpec& f, uint32_t c, HAlign h, VAlign v) override
    {
        texts.push_back({t, x, y, h, v});
        img->Text(x, y, t, f, c, h, v);
    }
    double AverageCharWidth(const FontSpec& f) override { return img->AverageCharWidth(f); }
    void Image(const CanvasRect& r, int w, int h, const std::vector<uint8_t>& rgba) override { img->Image(r, w, h, rgba); }

    std::unique_ptr<CairoCanvas> img;
    std::vector<Label> texts;
};

// The chart colour (0xAABBGGRR) of a level; 64 and anything else black.
uint32_t LevelColour(int level)
{
    if (level < 0 || level >= kContourLevels) return 0xFF000000u;
    const ContourRgb c = CONTOUR_COLOR_TABLE[static_cast<size_t>(level)];
    return 0xFF000000u | static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
}

// The level of a colour, -1 for none.
int LevelOf(uint32_t colour)
{
    for (int level = 0; level < kContourLevels; ++level)
        if (LevelColour(level) == colour) return level;
    return -1;
}

// The colour level of a value on the scale zMin .. zMax of 64 levels.
int Level(double v, double zMin, double zMax)
{
    if (v == -99999.0) return kContourNoDataLevel;
    const int k = static_cast<int>((v - zMin) / ((zMax - zMin) / 64));
    return std::clamp(k, 0, 63);
}

// A profile document with the given view options and its contour view, showing kQuantity.
struct Contour {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CContTSDoc doc{env.Context()};
    CPEContourView view;
    int cells, count;

    Contour(bool downlooking, bool depthAxis, int cells_, int count_, const std::function<int(int)>& shift,
            int interval = 60)
        : file(Profiles(cells_, count_, interval, shift), ".zmp"), cells(cells_), count(count_)
    {
        doc.m_viewSettings.m_Downlooking = downlooking ? TRUE : FALSE;
        doc.m_viewSettings.m_DepthAxis = depthAxis ? TRUE : FALSE;
        doc.m_viewSettings.m_MountingDepth = 50.0;
        CSystemTime from = CAt(0), to = CAt(int64_t{interval} * (count - 1));
        EXPECT_TRUE(doc.LoadFile(file.PathString(), from, to, from, to, &env.progress));
        view.SetDocument(&doc);
        view.OnSize(kWidth, kHeight);
        view.OnInitialUpdate();
        view.OnSize(kWidth, kHeight);
        view.OnUpdate(nullptr, 1, nullptr);
        view.Commands().Run(CPEContourView::ID_CONTOUR_SNR_BEAM1);
    }
    HCHART h() { return view.GetGraph()->m_hChart; }
    // Zooms to the days [from, from + days) of the time axis and the range rows [row0, row1).
    void Zoom(double from, double days, int row0, int row1)
    {
        const CContourData& d = view.GetContourData();
        const double t0 = d.GetTimeAxisStart(), lower = d.GetRangeAxisLower(), cell = d.GetCellSize();
        SetChartDouble(h(), kZoomXMin, t0 + from);
        SetChartDouble(h(), kZoomXMax, t0 + from + days);
        SetChartDouble(h(), kZoomYMin, lower + row0 * cell);
        SetChartDouble(h(), kZoomYMax, lower + row1 * cell);
        ChartSetInt(h(), kZoomed, 1);
        view.OnChartZoomIn(view.GetGraph());
    }
    ChartRect Plot()
    {
        ChartRect r{};
        ChartGetArray(h(), kPlotRect, &r);
        return r;
    }
    std::unique_ptr<TextSpy> Render()
    {
        auto spy = std::make_unique<TextSpy>(kWidth, kHeight);
        ChartRebuild(h());
        ChartRenderTo(h(), *spy, 1.0);
        return spy;
    }
    // The value of a cell in interval k, as the document keeps it.
    double Value(int cell, int k)
    {
        const double* times = nullptr;
        const float* values = nullptr;
        doc.GetGraphData().GetSeries(kQuantity, cell, &times, &values);
        return values[k];
    }
    // The value a row of a cell shows (the read-out's distance) and where the range axis has it:
    // the distance from the instrument (negative looking down) or the depth (labelled negative).
    double RowValue(int cell)
    {
        const double x = (cell + 1) * doc.GetCellSize() + doc.GetBlankingDistance();
        if (doc.IsDepthAxis()) return doc.IsDownlooking() ? 50.0 + x : 50.0 - x;
        return doc.IsDownlooking() ? -x : x;
    }
    double AxisValue(int cell) { return doc.IsDepthAxis() ? -RowValue(cell) : RowValue(cell); }
    // The grid row (from the top) a cell is drawn in: looking down the first cell is at the top.
    int GridRow(int cell) const { return doc.IsDownlooking() ? cell : cells - 1 - cell; }
    void Save(const std::string& name)
    {
        const char* dir = std::getenv("CONTOUR_PICTURES");
        if (!dir) return;
        const std::vector<uint8_t> png = view.RenderPng();
        if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
};

// The edges of n cells of the given size (truncated), from 0.
std::vector<int> Edges(int n, double size)
{
    std::vector<int> e;
    for (int i = 0; i <= n; ++i) e.push_back(static_cast<int>(i * size));
    return e;
}

double Number(const std::string& text, const char* after)
{
    const size_t at = text.find(after);
    return at == std::string::npos ? NAN : std::stod(text.substr(at + std::strlen(after)));
}

TEST(ContourPicture, RangeAxisCellsAndReadoutAgreeLookingUpOrDownWithDistanceOrDepth)
{
    struct Case {
        const char* name;
        bool downlooking, depthAxis;
    };
    const Case cases[] = {
        {"up_distance", false, false},
        {"down_distance", true, false},
        {"up_depth", false, true},
        {"down_depth", true, true},
    };
    constexpr int kCells = 7, kCount = 45;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Contour t(c.downlooking, c.depthAxis, kCells, kCount, [](int k) { return 4 * (k % 3); });
        t.Save(c.name);
        const std::unique_ptr<TextSpy> spy = t.Render();
        CairoCanvas& img = *spy->img;
        const ChartRect plot = t.Plot();
        double zMin = 0, zMax = 0;
        t.view.GetContourData().GetZRange(&zMin, &zMax);
        ASSERT_LT(zMin, zMax);

        // The cells fill the plot inside its frame: columns left + 1 .. right - 1, rows top + 1 ..
        // bottom - 1, each cell on its truncated edges, the first cell at the top looking down.
        const int w = plot.right - plot.left - 1, h = plot.bottom - plot.top - 1;
        ASSERT_GE(w, kCount);
        const std::vector<int> xs = Edges(kCount, static_cast<double>(w) / kCount);
        const std::vector<int> ys = Edges(kCells, static_cast<double>(h) / kCells);
        int wrong = 0;
        for (int cell = 0; cell < kCells; ++cell) {
            const int j = t.GridRow(cell);
            for (int i = 0; i < kCount; ++i) {
                const uint32_t want = LevelColour(Level(t.Value(cell, i), zMin, zMax));
                for (int y = ys[static_cast<size_t>(j)]; y < ys[static_cast<size_t>(j) + 1]; ++y)
                    for (int x = xs[static_cast<size_t>(i)]; x < xs[static_cast<size_t>(i) + 1]; ++x) {
                        const uint32_t got = img.PixelAt(plot.left + 1 + x, plot.top + 1 + y);
                        if (got != want && ++wrong <= 5)
                            ADD_FAILURE() << "cell " << cell << " column " << i << " at " << x << ", " << y << ": "
                                          << std::hex << got << " not " << want;
                    }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The frame on the plot rectangle's edges.
        const uint32_t text = ChartColour(ChartGetInt(t.h(), kTextColour));
        for (int x = plot.left; x <= plot.right; ++x) {
            EXPECT_EQ(img.PixelAt(x, plot.top), text) << x;
            EXPECT_EQ(img.PixelAt(x, plot.bottom), text) << x;
        }
        for (int y = plot.top; y <= plot.bottom; ++y) {
            EXPECT_EQ(img.PixelAt(plot.left, y), text) << y;
            EXPECT_EQ(img.PixelAt(plot.right, y), text) << y;
        }

        // Each left label lies beside the cell whose range holds its value.
        const double half = t.doc.GetCellSize() / 2;
        int leftLabels = 0;
        std::vector<std::pair<double, double>> axis;  // (y, value) of the left labels
        for (const TextSpy::Label& l : spy->texts) {
            if (l.h != HAlign::Right || l.v != VAlign::Middle || std::fabs(l.x - (plot.left - 6)) > 0.5) continue;
            const double v = std::stod(l.text);
            axis.emplace_back(l.y, v);
            for (int cell = 0; cell < kCells; ++cell) {
                if (std::fabs(v - t.AxisValue(cell)) > half + 1e-9) continue;
                const int j = t.GridRow(cell);
                const double top = plot.top + 1 + ys[static_cast<size_t>(j)], bottom = plot.top + 1 + ys[static_cast<size_t>(j) + 1];
                EXPECT_GE(l.y, top - 1.5) << l.text << " beside cell " << cell;
                EXPECT_LE(l.y, bottom + 1.5) << l.text << " beside cell " << cell;
                ++leftLabels;
                break;
            }
        }
        EXPECT_GE(leftLabels, 3);

        // Each right label lies beside the bar's band of its level, the lowest level at the bottom.
        int rightLabels = 0;
        const int barX = kWidth - 3;
        for (const TextSpy::Label& l : spy->texts) {
            if (l.h != HAlign::Left || l.v != VAlign::Middle || std::fabs(l.x - (plot.right + 6)) > 0.5) continue;
            const double v = std::stod(l.text);
            const int row = std::clamp(static_cast<int>(std::floor(l.y)), plot.top, plot.bottom - 1);
            const int shown = LevelOf(img.PixelAt(barX, row));
            EXPECT_NEAR(shown, Level(v, zMin, zMax), 1) << l.text << " at " << l.y;
            ++rightLabels;
        }
        EXPECT_GE(rightLabels, 3);

        // The read-out of every row: the row's distance or depth, where the axis has it, and the
        // value of the cell drawn there.
        t.view.SetSelectMode(CPEView::SELECT_PROFILE);
        std::sort(axis.begin(), axis.end());
        ASSERT_GE(axis.size(), 2u);
        for (int cell = 0; cell < kCells; ++cell) {
            const int j = t.GridRow(cell), column = 5;
            const int px = plot.left + 1 + (xs[column] + xs[column + 1]) / 2;
            const int py = plot.top + 1 + (ys[static_cast<size_t>(j)] + ys[static_cast<size_t>(j) + 1]) / 2;
            const ChartPoint p{px, py};
            ChartSetArray(t.h(), kMousePoint, &p);
            t.view.OnChartMouseMove(t.view.GetGraph());
            char buf[256] = {};
            ChartSetInt(t.h(), kTableSelect, 0);
            ChartGetCell(t.h(), kTableCells, 0, 0, buf, sizeof buf);
            const std::string readout = buf;
            EXPECT_NEAR(Number(readout, "Dist: "), t.RowValue(cell), 0.006) << readout;
            EXPECT_NEAR(Number(readout, "Value: "), t.Value(cell, column), 0.0006) << readout;
            // The axis at that row, between its two nearest labels.
            const auto& [y0, v0] = axis.front();
            const auto& [y1, v1] = axis.back();
            const double there = v0 + (v1 - v0) * (py - y0) / (y1 - y0);
            EXPECT_NEAR(there, t.AxisValue(cell), half + 0.05) << "row of cell " << cell;
        }
    }
}

TEST(ContourPicture, EveryRowOfTheBarIsOneBand)
{
    for (bool downlooking : {false, true}) {
        SCOPED_TRACE(downlooking);
        Contour t(downlooking, false, 4, 20, [](int) { return 0; });
        const std::unique_ptr<TextSpy> spy = t.Render();
        CairoCanvas& img = *spy->img;
        const ChartRect plot = t.Plot();
        // The bar: two average characters of its font wide at the right edge, as high as the plot.
        FontSpec bold;
        bold.face = DefaultChartLook().FontFace();
        bold.size = 11.0;
        bold.bold = true;
        const int barWidth = 2 * CLegendWnd::CharWidth(*spy->img, bold, 1.0);
        const int height = plot.bottom - plot.top;
        // Band i from the top: rows (int)(i x) .. (int)((i + 1) x), at least one, level 63 - i.
        const float x = static_cast<float>(height) / 64.0f;
        std::vector<int> rows(static_cast<size_t>(height), -1);
        for (int i = 0; i < 64; ++i) {
            const int top = static_cast<int>(static_cast<float>(i) * x);
            int bottom = static_cast<int>(static_cast<float>(i + 1) * x);
            if (bottom == top) bottom = top + 1;
            for (int y = top; y < std::min(bottom, height); ++y) rows[static_cast<size_t>(y)] = 63 - i;
        }
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int px = kWidth - barWidth; px < kWidth; ++px) {
                const uint32_t got = img.PixelAt(px, plot.top + y), want = LevelColour(rows[static_cast<size_t>(y)]);
                if (got != want && ++wrong <= 5) ADD_FAILURE() << "row " << y << " x " << px << ": " << std::hex << got;
            }
        EXPECT_EQ(wrong, 0);
        // Nothing of the bar above the plot's top or left of its two characters.
        const uint32_t desk = ChartColour(ChartGetInt(t.h(), kDeskColour));
        for (int px = kWidth - barWidth; px < kWidth; ++px) EXPECT_EQ(img.PixelAt(px, plot.top - 1), desk) << px;
        EXPECT_EQ(LevelOf(img.PixelAt(kWidth - barWidth - 1, (plot.top + plot.bottom) / 2)), -1);
    }
}

TEST(ContourPicture, OnePixelCellsReachTheFrameWithoutBeingCovered)
{
    // More intervals than the plot has columns: one pixel a grid column, the last of them beside
    // the frame's right line; rows of a fractional height.
    Contour t(false, false, 6, 1500, [](int) { return 0; });
    const CContourData& d = t.view.GetContourData();
    const ChartRect plot = t.Plot();
    const int w = plot.right - plot.left - 1, h = plot.bottom - plot.top - 1;
    ASSERT_EQ(d.GetGridColumns(), w);
    const std::unique_ptr<TextSpy> spy = t.Render();
    double zMin = 0, zMax = 0;
    d.GetZRange(&zMin, &zMax);
    const std::vector<int> ys = Edges(6, static_cast<double>(h) / 6);
    int wrong = 0;
    for (int cell = 0; cell < 6; ++cell) {
        const uint32_t want = LevelColour(Level(t.Value(cell, 0), zMin, zMax));
        const int j = t.GridRow(cell);
        for (int y = ys[static_cast<size_t>(j)]; y < ys[static_cast<size_t>(j) + 1]; ++y)
            for (int x = 0; x < w; ++x)
                if (spy->img->PixelAt(plot.left + 1 + x, plot.top + 1 + y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << cell << " at " << x << ", " << y;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ContourPicture, AZoomMovedToAnotherSpanOfTheSameSizeShowsThatSpan)
{
    // Five days of ten-minute profiles whose amplitudes climb by the hour: six hours of day 3 and
    // of day 4 look different.
    auto hourly = [](int k) { return (k / 6) % 60; };
    Contour moved(false, false, 4, 720, hourly, 600);
    moved.Zoom(3.0, 0.25, 0, 4);
    const std::vector<uint8_t> day3 = moved.view.RenderPng();
    const int fills = moved.view.GetFillCount();
    moved.Zoom(4.0, 0.25, 0, 4);
    EXPECT_EQ(moved.view.GetFillCount(), fills + 1);
    const std::vector<uint8_t> day4 = moved.view.RenderPng();
    EXPECT_NE(day4, day3);
    // The same picture as a view zoomed there at once.
    Contour direct(false, false, 4, 720, hourly, 600);
    direct.Zoom(4.0, 0.25, 0, 4);
    EXPECT_EQ(day4, direct.view.RenderPng());
}

TEST(ContourPicture, AnyChangeOfTheSpanTheQuantityOrTheDataFillsTheGridAgain)
{
    struct Case {
        const char* name;
        std::function<void(Contour&)> change;
        bool fills;
    };
    const Case cases[] = {
        {"nothing", [](Contour&) {}, false},
        {"the same zoom again", [](Contour& t) { t.Zoom(1.0, 0.25, 1, 3); }, false},
        {"six hours later", [](Contour& t) { t.Zoom(1.25, 0.25, 1, 3); }, true},
        {"two rows higher", [](Contour& t) { t.Zoom(1.0, 0.25, 2, 4); }, true},
        {"another quantity", [](Contour& t) { t.view.Commands().Run(CPEContourView::ID_CONTOUR_SNR_BEAM2); }, true},
        {"a document update", [](Contour& t) { t.view.OnUpdate(nullptr, 1, nullptr); }, true},
    };
    for (const Case& c : cases) {
        Contour t(false, false, 4, 720, [](int k) { return (k / 6) % 60; }, 600);
        t.Zoom(1.0, 0.25, 1, 3);
        const int fills = t.view.GetFillCount();
        c.change(t);
        t.view.RefreshContour();
        EXPECT_EQ(t.view.GetFillCount() > fills, c.fills) << c.name;
    }
}

}  // namespace
