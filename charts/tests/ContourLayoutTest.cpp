#include "charts/ContourColors.h"
#include "charts/ContourLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// The level each row of the bar shows once the bands are painted in order (-1: unpainted).
std::vector<int> PaintedRows(const std::vector<LegendBand>& bands, int height)
{
    std::vector<int> rows(static_cast<size_t>(height), -1);
    for (const LegendBand& b : bands)
        for (int y = std::max(b.top, 0); y < std::min(b.bottom, height); ++y) rows[static_cast<size_t>(y)] = b.level;
    return rows;
}

void ExpectRect(const CanvasRect& got, const CanvasRect& want)
{
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.w, want.w);
    EXPECT_DOUBLE_EQ(got.h, want.h);
}

TEST(LegendBands, HundredRowsGiveBandsOfOneAndTwoRows)
{
    const std::vector<LegendBand> bands = LegendBands(100, 16);
    ASSERT_EQ(bands.size(), 64u);
    EXPECT_EQ(bands[0], (LegendBand{0, 1, 63}));
    EXPECT_EQ(bands[1], (LegendBand{1, 3, 62}));
    EXPECT_EQ(bands[63], (LegendBand{98, 100, 0}));
    // 1.5625 rows a band: the bands tile the bar without gaps or overlaps, highest level at the top.
    for (size_t i = 1; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].top, bands[i - 1].bottom) << i;
        EXPECT_EQ(bands[i].level, bands[i - 1].level - 1) << i;
    }
}

TEST(LegendBands, FortyRowsDrawCollapsedBandsOneRowHigh)
{
    const std::vector<LegendBand> bands = LegendBands(40, 16);
    ASSERT_EQ(bands.size(), 64u);
    // 0.625 rows a band: band 0 spans 0 .. 0.625 and band 1 0.625 .. 1.25, both drawn as row 0.
    EXPECT_EQ(bands[0], (LegendBand{0, 1, 63}));
    EXPECT_EQ(bands[1], (LegendBand{0, 1, 62}));
    EXPECT_EQ(bands[2], (LegendBand{1, 2, 61}));
    EXPECT_EQ(bands[63], (LegendBand{39, 40, 0}));
    for (const LegendBand& b : bands) EXPECT_EQ(b.bottom - b.top, 1) << b.level;
    // Every row is painted; where bands share a row the later, lower level shows.
    const std::vector<int> rows = PaintedRows(bands, 40);
    EXPECT_EQ(rows[0], 62);
    EXPECT_EQ(rows[39], 0);
    for (size_t y = 1; y < rows.size(); ++y) EXPECT_LT(rows[y], rows[y - 1]) << y;
}

TEST(LegendBands, NoneBelowTwoLines)
{
    struct Case {
        int height;
        double lineHeight;
        bool drawn;
    };
    const Case cases[] = {
        {32, 16, true}, {31, 16, false}, {31, 15.5, true}, {31, 15.6, false}, {1, 0, true},
        {0, 0, false},  {-4, 0, false},  {100, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        const std::vector<LegendBand> bands = LegendBands(c.height, c.lineHeight);
        EXPECT_EQ(bands.size(), c.drawn ? 64u : 0u) << c.height << " / " << c.lineHeight;
        if (c.drawn) {
            EXPECT_EQ(bands.back().bottom, c.height);
        }
    }
}

TEST(ContourPlacement, CellsBarAndMaskAroundThePlot)
{
    const CanvasRect plot{50, 20, 300, 200};
    ExpectRect(ContourCellsRect(plot, 1), {51, 21, 299, 199});
    ExpectRect(ContourCellsRect(plot, 2), {52, 22, 298, 198});
    ExpectRect(ContourCellsRect({50, 20, 1, 0}, 2), {52, 22, 0, 0});
    ExpectRect(ColourBarRect(400, plot, 7), {386, 20, 14, 200});
    ExpectRect(TickMaskRect(plot, 1), {351, 20, 6, 201});
    ExpectRect(TickMaskRect(plot, 2), {352, 20, 12, 202});
}

}  // namespace
