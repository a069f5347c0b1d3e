/*
 * Tests the grid behind a contour plot from its axes to its colours, without drawing anything. A
 * time axis, a range axis and a value range are set first; SetPlotRect then turns them and a pixel
 * rectangle into a grid, and refuses if one of them leaves nothing to show. Fill hands that grid
 * to a source, after which cell values, colour levels and the rounded data range are read from it.
 * MakeGrid does the set-up steps in this order for the tests that need a ready grid. Dates are in
 * days, so seconds are divided by kDay.
 */
#include "charts/ContourData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double kDay = 86400.0;
constexpr double kBase = 46000.25;  // 2025-12-09 06:00
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CSystemTime At(double oleDate)
{
    CSystemTime t;
    t.SetDateMs(oleDate);
    return t;
}

// A grid of the given visible columns and rows in a plot of w x h pixels, scale 0 .. 64.
CContourData MakeGrid(int columns, int rows, int w, int h)
{
    CContourData d;
    // The arguments are column centres, so n columns span n - 1 intervals: 1000 columns of 60 s
    // end 999 minutes after the first.
    d.SetTimeAxis(At(kBase), At(kBase + (columns - 1) * 60.0 / kDay), 60);
    d.SetCellAxis(0.5, 1.0, 0.0, rows, false, false, false);
    // Has to come before SetPlotRect, which refuses while no value range is set. A range of 0 to
    // 64 makes one level one unit wide.
    d.SetZRange(0.0, 64.0);
    const ChartRect rc{10, 20, 10 + w, 20 + h};
    EXPECT_TRUE(d.SetPlotRect(&rc));
    return d;
}

// ---- Time axis ----------------------------------------------------------------------------

struct TimeCase {
    const char* name;
    double gapSeconds;  // last column centre - first
    int interval;
    int columns;
    int storedInterval;
};

TEST(ContourTimeAxis, ColumnsFromTheGapBetweenFirstAndLastCentre)
{
    // The count is the gap in intervals, rounded, plus one: 59.6 / 60 rounds to 1 and gives 2
    // columns, 29 / 60 rounds to 0 and gives 1, and 86400 / 300 gives 288 + 1. An interval of 0 or
    // less is taken as 1 s.
    const TimeCase cases[] = {
        {"one column", 0.0, 60, 1, 60},
        {"59.6 s rounds to 60 s", 59.6, 60, 2, 60},
        {"29 s stays one column", 29.0, 60, 1, 60},
        {"a day of 5-minute means", 86400.0, 300, 289, 300},
        {"interval 0 counts as 1 s", 10.0, 0, 11, 1},
        {"negative interval counts as 1 s", 10.0, -5, 11, 1},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CContourData d;
        d.SetTimeAxis(At(kBase), At(kBase + c.gapSeconds / kDay), c.interval);
        EXPECT_EQ(d.GetVisibleColumns(), c.columns);
        EXPECT_EQ(d.GetInterval(), c.storedInterval);
        // A column is centred on its time, so the axis starts half an interval before the first
        // centre and ends half an interval after the last.
        const double half = c.storedInterval / kDay / 2.0;
        EXPECT_NEAR(d.GetTimeAxisStart(), kBase - half, 1e-9);
        EXPECT_NEAR(d.GetTimeAxisEnd(), kBase - half + c.columns * c.storedInterval / kDay, 1e-9);
        // The last column centre is always first + (n - 1) x interval.
        EXPECT_NEAR(d.GetLastVisibleTime().GetDateMs(), kBase + (c.columns - 1) * c.storedInterval / kDay, 1e-8);
        EXPECT_NEAR(d.GetFirstVisibleTime().GetDateMs(), kBase, 1e-8);
    }
}

TEST(ContourTimeAxis, EndBeforeStartLeavesNoColumnsAndNoGrid)
{
    CContourData d;
    d.SetTimeAxis(At(kBase), At(kBase - 600.0 / kDay), 60);
    d.SetCellAxis(0.5, 1.0, 0.0, 10, false, false, false);
    d.SetZRange(0.0, 1.0);
    EXPECT_LT(d.GetVisibleColumns(), 1);
    const ChartRect rc{0, 0, 100, 100};
    EXPECT_FALSE(d.SetPlotRect(&rc));
    EXPECT_EQ(d.GetGridColumns(), 0);
}

TEST(ContourTimeAxis, VisibleTimeNotFiniteGivesNoColumns)
{
    CContourData d;
    d.SetTimeAxis(At(kBase), At(kBase + 1.0), 60);
    d.SetVisibleTime(kBase, kNaN);
    EXPECT_EQ(d.GetVisibleColumns(), 0);
    // SetVisibleTime takes the edges of the range, not centres, so no extra column is added: half
    // a day is 43200 s, or 720 columns of 60 s.
    d.SetVisibleTime(kBase, kBase + 0.5);
    EXPECT_EQ(d.GetVisibleColumns(), 720);
}

// ---- Range axes ---------------------------------------------------------------------------

struct CellCase {
    const char* name;
    double blanking, cellSize, mounting;
    int cells;
    bool zCell, down, depth;
    int rows;
    double lower, upper, row0, row2;
};

TEST(ContourRangeAxis, CellAxisEdgesAndRowValues)
{
    // Row k lies at blanking + (k + 1) x cell size, or at blanking + k x cell size with a Z cell,
    // and the axis starts half a cell before row 0: 0.5 + 1.0 = 1.5, so 1.0. Downlooking negates
    // the values. On a depth axis the row value is the mounting depth minus or plus that distance,
    // 10 - 1.5 = 8.5 or 10 + 1.5 = 11.5, while the edges are negated depths, such as -9 to -5.
    const CellCase cases[] = {
        {"Z-cell: axis from 0.0, row 0 at 0.5", 0.5, 1.0, 0.0, 4, true, false, false, 4, 0.0, 4.0, 0.5, 2.5},
        {"plain: axis from 1.0, row 0 at 1.5", 0.5, 1.0, 0.0, 4, false, false, false, 4, 1.0, 5.0, 1.5, 3.5},
        {"downlooking", 0.5, 1.0, 0.0, 4, false, true, false, 4, -5.0, -1.0, -1.5, -3.5},
        {"depth, uplooking", 0.5, 1.0, 10.0, 4, false, false, true, 4, -9.0, -5.0, 8.5, 6.5},
        {"depth, downlooking", 0.5, 1.0, 10.0, 4, false, true, true, 4, -15.0, -11.0, 11.5, 13.5},
        {"cell size 0: no rows", 0.5, 0.0, 0.0, 4, false, false, false, 0, 0.5, 0.5, 0.5, 0.5},
        {"negative cell size: no rows", 0.5, -1.0, 0.0, 4, false, false, false, 0, 0.0, 0.0, -0.5, -2.5},
        {"no cells", 0.5, 1.0, 0.0, 0, false, false, false, 0, 1.0, 1.0, 1.5, 3.5},
        {"negative cell count", 0.5, 1.0, 0.0, -3, false, false, false, 0, 1.0, 1.0, 1.5, 3.5},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        CContourData d;
        d.SetCellAxis(c.blanking, c.cellSize, c.mounting, c.cells, c.zCell, c.down, c.depth);
        EXPECT_EQ(d.GetCells(), c.rows);
        EXPECT_EQ(d.GetVisibleRows(), c.rows);
        EXPECT_DOUBLE_EQ(d.GetRangeAxisLower(), c.lower);
        EXPECT_DOUBLE_EQ(d.GetRangeAxisUpper(), c.upper);
        EXPECT_DOUBLE_EQ(d.RowValue(0), c.row0);
        EXPECT_DOUBLE_EQ(d.RowValue(2), c.row2);
        EXPECT_EQ(d.GetFirstVisibleRow(), 0);
        // With no rows the last row is still reported as 0, so emptiness has to be read from
        // GetVisibleRows.
        EXPECT_EQ(d.GetLastVisibleRow(), c.rows > 0 ? c.rows - 1 : 0);
    }
}

struct LinearCase {
    const char* name;
    double start, end, step;
    int rows;
};

TEST(ContourRangeAxis, LinearAxisHasOneRowFewerThanItsValues)
{
    // The 49 values from 0.02 to 0.50 give 48 rows, (0.5 - 0.02) / 0.01; a single value therefore
    // gives none. A step that is not positive and finite, or an end that is not finite or lies
    // below the start, also gives 0 rows.
    const LinearCase cases[] = {
        {"0.02 .. 0.5 Hz by 0.01", 0.02, 0.5, 0.01, 48},
        {"one value", 0.1, 0.1, 0.01, 0},
        {"step 0", 0.02, 0.5, 0.0, 0},
        {"negative step", 0.02, 0.5, -0.01, 0},
        {"end below start", 0.5, 0.02, 0.01, 0},
        {"step not finite", 0.02, 0.5, kNaN, 0},
        {"end not finite", 0.02, kInf, 0.01, 0},
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        CContourData d;
        // Sets all three flags first, so the checks below can tell which ones the linear axis
        // clears and which it leaves.
        d.SetCellAxis(3.0, 1.0, 5.0, 10, true, true, true);
        d.SetLinearAxis(c.start, c.end, c.step);
        EXPECT_EQ(d.GetCells(), c.rows);
        EXPECT_EQ(d.GetVisibleRows(), c.rows);
        EXPECT_FALSE(d.IsDownlooking());
        EXPECT_FALSE(d.IsDepthAxis());
        EXPECT_TRUE(d.IsZCell());  // kept from the cell axis
    }
    CContourData d;
    d.SetLinearAxis(0.02, 0.5, 0.01);
    EXPECT_NEAR(d.GetRangeAxisLower(), 0.015, 1e-12);
    EXPECT_NEAR(d.GetRangeAxisUpper(), 0.495, 1e-12);
    EXPECT_EQ(d.GetLastVisibleRow(), 47);
    // Each row is named by the value at its centre, from the start on.
    EXPECT_DOUBLE_EQ(d.RowValue(0), 0.02);
    EXPECT_DOUBLE_EQ(d.RowValue(5), 0.02 + 5 * 0.01);
    EXPECT_DOUBLE_EQ(d.RowValue(47), 0.02 + 47 * 0.01);
    // A cell axis set again names its cells from the blanking.
    d.SetCellAxis(0.5, 1.0, 0.0, 4, false, false, false);
    EXPECT_DOUBLE_EQ(d.RowValue(0), 1.5);
}

TEST(ContourRangeAxis, RowIndexClampsToTheAxis)
{
    CContourData d;
    d.SetCellAxis(0.5, 1.0, 0.0, 10, false, false, false);  // 1.0 .. 11.0
    const struct {
        double v;
        int row;
    } cases[] = {{-50.0, 0}, {0.5, 0}, {1.0, 0}, {1.99, 0}, {2.0, 1}, {10.99, 9}, {11.0, 9}, {1e300, 9}, {kNaN, 0}};
    // The index is the whole number of cells above 1.0, held within 0 to 9. 10.99 is 9.99 cells up
    // and gives 9; 11.0 would be 10 and is held at 9. NaN gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(d.RowIndexOf(c.v), c.row) << c.v;

    // Four rows start at (3 - 1) / 1 = 2 and end at 5. The upper edge 7.0 does not bring in row 6,
    // although RowIndexOf would give 6 for it.
    d.SetVisibleRange(3.0, 7.0);
    EXPECT_EQ(d.GetVisibleRows(), 4);
    EXPECT_EQ(d.GetFirstVisibleRow(), 2);
    EXPECT_EQ(d.GetLastVisibleRow(), 5);
    d.SetVisibleRange(7.0, 3.0);
    EXPECT_EQ(d.GetVisibleRows(), -4);
}

// ---- Plot rectangle and grid --------------------------------------------------------------

TEST(ContourPlotRect, GridNeverHoldsMoreCellsThanPixels)
{
    // More columns than pixels: the grid stops at 300 and each grid column stands for 1000 / 300
    // data columns. The 50 rows fit into 200 pixels, so each keeps its own grid row of 4 pixels.
    CContourData wide = MakeGrid(1000, 50, 300, 200);
    EXPECT_EQ(wide.GetGridColumns(), 300);
    EXPECT_DOUBLE_EQ(wide.GetColumnWidth(), 1.0);
    EXPECT_NEAR(wide.GetColumnsPerGridColumn(), 3.333333, 1e-6);
    EXPECT_EQ(wide.GetGridRows(), 50);
    EXPECT_DOUBLE_EQ(wide.GetRowHeight(), 4.0);
    EXPECT_DOUBLE_EQ(wide.GetRowsPerGridRow(), 1.0);

    CContourData narrow = MakeGrid(100, 128, 300, 100);
    EXPECT_EQ(narrow.GetGridColumns(), 100);
    EXPECT_DOUBLE_EQ(narrow.GetColumnWidth(), 3.0);
    EXPECT_DOUBLE_EQ(narrow.GetColumnsPerGridColumn(), 1.0);
    EXPECT_EQ(narrow.GetGridRows(), 100);
    EXPECT_DOUBLE_EQ(narrow.GetRowHeight(), 1.0);
    EXPECT_DOUBLE_EQ(narrow.GetRowsPerGridRow(), 1.28);

    // Ten spare columns and rows, zeroed.
    EXPECT_EQ(narrow.GridValues().size(), size_t{110 * 110});
    EXPECT_EQ(narrow.ColumnTimes().size(), size_t{110});
    for (float v : narrow.GridValues())
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(narrow.GetPlotRect().left, 10);
    EXPECT_EQ(narrow.GetPlotRect().bottom, 120);
}

TEST(ContourPlotRect, RefusesKeepingThePreviousGrid)
{
    CContourData d = MakeGrid(20, 10, 100, 100);
    d.GridValues()[0] = 7.0f;
    const ChartRect good{0, 0, 100, 100}, empty{0, 0, 0, 100}, inverted{50, 50, 10, 10};
    EXPECT_FALSE(d.SetPlotRect(nullptr));
    EXPECT_FALSE(d.SetPlotRect(&empty));
    EXPECT_FALSE(d.SetPlotRect(&inverted));
    d.SetVisibleRange(5.0, 5.0);  // no visible rows
    EXPECT_FALSE(d.SetPlotRect(&good));
    d.SetVisibleRange(5.0, 3.0);  // fewer than none
    EXPECT_FALSE(d.SetPlotRect(&good));
    d.SetVisibleRange(1.0, 11.0);
    d.SetVisibleTime(kBase, kBase - 1.0);  // columns below 1
    EXPECT_FALSE(d.SetPlotRect(&good));
    EXPECT_EQ(d.GetGridColumns(), 20);
    EXPECT_EQ(d.GetGridRows(), 10);
    EXPECT_EQ(d.GridValues()[0], 7.0f);

    CContourData noScale;
    noScale.SetTimeAxis(At(kBase), At(kBase + 1.0), 60);
    noScale.SetCellAxis(0.5, 1.0, 0.0, 10, false, false, false);
    EXPECT_EQ(noScale.GetLevels(), -1);
    EXPECT_FALSE(noScale.SetPlotRect(&good));
    noScale.SetZRange(0.0, 1.0);
    EXPECT_EQ(noScale.GetLevels(), 64);
    EXPECT_TRUE(noScale.SetPlotRect(&good));
}

TEST(ContourPlotRect, CellsRunUpwardUnlessDownlooking)
{
    CContourData d = MakeGrid(3, 4, 30, 40);
    // The tens give the column and the units the row. Columns lie one after another with row 0
    // first, and the step between them is the 4 grid rows, without the spare ones.
    auto grid = d.GridValues();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            grid[static_cast<size_t>(i * 4 + k)] = static_cast<float>(10 * i + k);
    EXPECT_EQ(d.CellValue(1, 0), 13.0);  // the highest row at the top
    EXPECT_EQ(d.CellValue(1, 3), 10.0);
    for (auto [i, j] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 4}})
        EXPECT_EQ(d.CellValue(i, j), CContourData::kNoData) << i << "," << j;

    // Turning the axis leaves the stored values as they are and changes which end is on top: j = 0
    // now reads row 0 instead of row 3.
    d.SetCellAxis(0.5, 1.0, 0.0, 4, false, true, false);
    EXPECT_EQ(d.CellValue(1, 0), 10.0);
    EXPECT_EQ(d.CellValue(2, 3), 23.0);

    ChartRect r;
    int level = -1;
    // The cell rectangle counts from the plot's own corner, without the offset 10, 20: column 2 at
    // 10 pixels each starts at 20.
    d.GetCellRect(&r, &level, 2, 3);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(level, 23);

    CContourData thin = MakeGrid(9, 4, 20, 30);  // 2.222 px per column, 7.5 px per row
    // Edges are truncated from fractional positions: 4 x 2.222 = 8.89 gives 8, 5 x 2.222 = 11.11
    // gives 11, and 7.5 gives 7. The level pointer may be null.
    thin.GetCellRect(&r, nullptr, 4, 1);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.right, 11);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 15);
}

// ---- Fill -----------------------------------------------------------------------------------

TEST(ContourFill, SourceGetsTheWholeCapacityAndStrideOfGridRows)
{
    CContourData d = MakeGrid(1000, 200, 300, 100);
    // 100 rows are visible. The lower edge lies (20.5 - 1.0) / 1.0 = 19.5 cells up, which gives
    // first row 20, and the last is 20 + 100 - 1 = 119. In 50 pixels that makes two rows per grid
    // row.
    d.SetVisibleRange(20.5, 120.5);
    const ChartRect rc{0, 0, 300, 50};
    ASSERT_TRUE(d.SetPlotRect(&rc));
    ContourFillRequest seen;
    const int written = d.Fill([&](const ContourFillRequest& r) {
        seen = r;
        // One value per column, at its first element. A source steps by rowStride, the grid's row
        // count, and not by the spare capacity.
        for (size_t m = 0; m < 300; ++m)
            r.values[m * static_cast<size_t>(r.rowStride)] = 1.0f;
        return 300;
    });
    EXPECT_EQ(written, 300);
    EXPECT_TRUE(d.IsFilled());
    EXPECT_EQ(seen.rowStride, 50);
    EXPECT_EQ(seen.values.size(), size_t{310 * 60});
    EXPECT_EQ(seen.times.size(), size_t{310});
    EXPECT_EQ(seen.values.data(), d.GridValues().data());
    EXPECT_EQ(seen.firstRow, 20);
    EXPECT_EQ(seen.lastRow, 119);
    EXPECT_NEAR(seen.columnsPerGridColumn, 1000.0 / 300.0, 1e-12);
    EXPECT_DOUBLE_EQ(seen.rowsPerGridRow, 2.0);
    EXPECT_NEAR(seen.firstTime.GetDateMs(), kBase, 1e-8);
    EXPECT_NEAR(seen.lastTime.GetDateMs(), kBase + 999 * 60.0 / kDay, 1e-8);
    EXPECT_EQ(d.CellValue(7, 49), 1.0);  // element 0 of column 7 is the bottom row

    // A new rectangle clears the filled state; a failed fill leaves the grid unfilled.
    ASSERT_TRUE(d.SetPlotRect(&rc));
    EXPECT_FALSE(d.IsFilled());
    EXPECT_EQ(d.Fill([](const ContourFillRequest&) { return 0; }), 0);
    EXPECT_FALSE(d.IsFilled());
    EXPECT_EQ(d.Fill([](const ContourFillRequest&) { return 5000; }), 300);
}

TEST(ContourFill, NoGridNoCall)
{
    CContourData d;
    bool called = false;
    EXPECT_EQ(d.Fill([&](const ContourFillRequest&) { called = true;
        return 1;
    }), 0);
    EXPECT_FALSE(called);
    EXPECT_FALSE(d.IsFilled());
}

// ---- Colour levels ------------------------------------------------------------------------

struct LevelCase {
    const char* name;
    double zMin, zMax, value;
    int level;
};

TEST(ContourLevels, ValuesToLevels)
{
    // A level is (value - min) / (max - min) x 64, truncated and held within 0 to 63: 1.1 / 2 x 64
    // = 35.2 gives 35. No data is tested before the scale, so it gives 64 even when the scale has
    // no width. If the scale is not a finite, rising range, the value is compared with the minimum
    // alone: at or below gives 0 and above gives 63. A NaN minimum gives 63 as well.
    const LevelCase cases[] = {
        {"no data", 0.0, 64.0, -99999.0, 64},
        {"just above no data", 0.0, 64.0, -99998.9, 0},
        {"just above no data, scale below it", -100000.0, -99998.0, -99998.9, 35},
        {"NaN is no data", 0.0, 64.0, kNaN, 64},
        {"minimum", 0.0, 64.0, 0.0, 0},
        {"inside", 0.0, 64.0, 40.5, 40},
        {"maximum is 63", 0.0, 64.0, 64.0, 63},
        {"far above", 0.0, 64.0, 1e300, 63},
        {"infinity", 0.0, 64.0, kInf, 63},
        {"minus infinity", 0.0, 64.0, -kInf, 0},
        {"scale 0 .. 0, at", 0.0, 0.0, 0.0, 0},
        {"scale 0 .. 0, below", 0.0, 0.0, -1.0, 0},
        {"scale 0 .. 0, above", 0.0, 0.0, 1.0, 63},
        {"min above max, at min", 5.0, 1.0, 5.0, 0},
        {"min above max, between", 5.0, 1.0, 3.0, 0},
        {"min above max, above min", 5.0, 1.0, 6.0, 63},
        {"min above max, below max", 5.0, 1.0, 0.0, 0},
        {"scale not finite, above", 0.0, kInf, 1.0, 63},
        {"scale not finite, at min", 0.0, kInf, 0.0, 0},
        {"NaN scale", kNaN, 1.0, 0.5, 63},
        {"no data on a scale of no width", 0.0, 0.0, -99999.0, 64},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        CContourData d;
        d.SetZRange(c.zMin, c.zMax);
        EXPECT_EQ(d.ColorIndexOf(c.value), c.level);
        double lo = 1, hi = 2;
        d.GetZRange(&lo, &hi);
        EXPECT_TRUE(lo == c.zMin || (std::isnan(lo) && std::isnan(c.zMin)));
        EXPECT_EQ(hi, c.zMax);
    }
}

// ---- Data range -----------------------------------------------------------------------------

struct ScaleCase {
    float x, up, down;
};

TEST(ContourDataRange, RoundScaleUpAndDown)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Below 1 the first significant digit is kept, 0.0234 going to 0.03 or 0.02; from 1 on the
    // result is a whole number, 123.4 going to 124 or 123. Up means towards plus infinity, so
    // -0.45 goes up to -0.4. Values already on a step stay.
    const ScaleCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {1e-21f, 1e-21f, 1e-21f},
        {0.45f, 0.5f, 0.4f},
        {-0.45f, -0.4f, -0.5f},
        {0.0234f, 0.03f, 0.02f},
        {-0.0234f, -0.02f, -0.03f},
        {123.4f, 124.0f, 123.0f},
        {-123.4f, -123.0f, -124.0f},
        {5.0f, 5.0f, 5.0f},
        {1.0f, 1.0f, 1.0f},
        {0.999f, 1.0f, 0.9f},
        {FLT_MAX, inf, inf},  // the rounding overflows in single precision
        {-FLT_MAX, -inf, -inf},
        {inf, inf, inf},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_FLOAT_EQ(RoundScaleUp(c.x), c.up) << c.x;
        EXPECT_FLOAT_EQ(RoundScaleDown(c.x), c.down) << c.x;
    }
    EXPECT_TRUE(std::isnan(RoundScaleUp(std::nanf(""))));
    EXPECT_TRUE(std::isnan(RoundScaleDown(std::nanf(""))));
}

TEST(ContourDataRange, RoundedRangeOfTheValuesOnly)
{
    CContourData d = MakeGrid(4, 3, 100, 100);
    auto grid = d.GridValues();
    std::fill(grid.begin(), grid.end(), CContourData::kNoData);
    double lo = 42.0, hi = 43.0;
    // With no value to go by, the call returns false and leaves lo and hi as they were. NaN and
    // the infinities below are skipped in the same way.
    EXPECT_FALSE(d.GetDataRange(&lo, &hi));
    EXPECT_EQ(lo, 42.0);
    EXPECT_EQ(hi, 43.0);

    grid[1] = std::nanf("");
    grid[2] = std::numeric_limits<float>::infinity();
    grid[3] = -std::numeric_limits<float>::infinity();
    EXPECT_FALSE(d.GetDataRange(&lo, &hi));

    grid[4] = 0.45f;
    grid[5] = 0.45f;
    ASSERT_TRUE(d.GetDataRange(&lo, &hi));
    // The decimals the rounded floats stand for, as the colour scale and its dialog show them
    // (0.4f is 0.4000000059604645 as a double).
    EXPECT_EQ(lo, 0.4);
    EXPECT_EQ(hi, 0.5);

    grid[6] = -99998.9f;
    grid[7] = 0.0f;
    ASSERT_TRUE(d.GetDataRange(&lo, &hi));
    EXPECT_FLOAT_EQ(static_cast<float>(lo), -99999.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(hi), 0.5f);

    // Spare cells past the grid do not count.
    grid[4 * 3] = 1e6f;
    ASSERT_TRUE(d.GetDataRange(&lo, &hi));
    EXPECT_FLOAT_EQ(static_cast<float>(hi), 0.5f);

    CContourData empty;
    EXPECT_FALSE(empty.GetDataRange(&lo, &hi));
}

TEST(ContourDataRange, MaximumZeroStaysZero)
{
    CContourData d = MakeGrid(2, 2, 10, 10);
    auto grid = d.GridValues();
    grid[0] = -3.2f;
    grid[1] = grid[2] = grid[3] = 0.0f;
    double lo = 0, hi = 1;
    ASSERT_TRUE(d.GetDataRange(&lo, &hi));
    EXPECT_EQ(lo, -4.0);
    EXPECT_EQ(hi, 0.0);
}

// ---- Snapping -------------------------------------------------------------------------------

TEST(ContourSnap, ToColumnAndRowEdges)
{
    CContourData d;
    d.SetTimeAxis(At(kBase), At(kBase + 1.0), 600);
    d.SetCellAxis(0.5, 0.5, 0.0, 20, false, false, false);  // 0.75 .. 10.75
    const double start = d.GetTimeAxisStart(), step = 600.0 / kDay;
    const struct {
        double t, down, up;
    } times[] = {
        {start, start, start},
        {start + 0.4 * step, start, start + step},
        {start + 3.9 * step, start + 3 * step, start + 4 * step},
        {start - 0.5 * step, start - step, start},
    };
    for (const auto& c : times) {
        EXPECT_NEAR(d.SnapTimeDown(c.t), c.down, 1e-9);
        EXPECT_NEAR(d.SnapTimeUp(c.t), c.up, 1e-9);
    }
    // Positions count from the axis start 0.75 and may lie outside the axis: 5.3 is 9.1 steps up,
    // between 5.25 and 5.75, and 0.0 is 1.5 steps below, between -0.25 and 0.25.
    const struct {
        double v, down, up;
    } ranges[] = {{0.75, 0.75, 0.75}, {1.0, 0.75, 1.25}, {5.3, 5.25, 5.75}, {0.0, -0.25, 0.25}, {-0.1, -0.25, 0.25}};
    for (const auto& c : ranges) {
        EXPECT_DOUBLE_EQ(d.SnapRangeDown(c.v), c.down) << c.v;
        EXPECT_DOUBLE_EQ(d.SnapRangeUp(c.v), c.up) << c.v;
    }

    // Without rows a range value stays where it is.
    d.SetCellAxis(0.5, 0.0, 0.0, 20, false, false, false);
    EXPECT_EQ(d.SnapRangeDown(3.3), 3.3);
    EXPECT_EQ(d.SnapRangeUp(3.3), 3.3);
}

}  // namespace
