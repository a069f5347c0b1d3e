// CContourData: the grid behind a colour contour plot. It lays a time axis (columns) and a range
// axis (rows: depth cells or wave frequencies) over the pixel rectangle of the plot, keeps the
// values visible at the current zoom, never more cells than the plot has pixels, and maps each
// value onto one of 64 colour levels. It knows nothing of documents: a data source writes the
// values through a fill request.
#pragma once

#include "charts/ContourColors.h"
#include "core/SystemTime.h"
#include "platform/WinTypes.h"
#include "platform/chart/ChartEngine.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// What a data source is given to fill the grid: both buffers with their whole capacity, the
// values of grid column m going to values[m x rowStride ...], its time to times[m].
struct ContourFillRequest {
    std::span<double> times;
    std::span<float> values;
    int rowStride = 0;
    CSystemTime firstTime;  // centre of the first visible column
    CSystemTime lastTime;   // centre of the last visible column
    int firstRow = 0;       // lowest visible row
    int lastRow = 0;        // highest visible row
    double columnsPerGridColumn = 1.0;
    double rowsPerGridRow = 1.0;
};
// Fills the grid; returns the columns written, 0 on failure.
using ContourFillSource = std::function<int(const ContourFillRequest&)>;

// x rounded outward for a colour scale, in single precision: magnitudes of 1 or more to the next
// whole number, smaller ones to one significant digit (0.0234 -> 0.03, 123.4 -> 124). 0 and
// values not finite come back unchanged.
float RoundScaleUp(float x);
float RoundScaleDown(float x);

class CContourData {
public:
    static constexpr int kLevels = kContourLevels; // colour levels; level 64 is "no data"
    static constexpr float kNoData = -99999.0f;
    static constexpr int kSpare = 10;         // spare columns and rows the buffers hold

    CContourData();
    virtual ~CContourData();

    // The whole time axis from the centre times of its first and last column; an interval below
    // 1 s counts as 1 s. The visible range becomes the whole axis.
    void SetTimeAxis(const CSystemTime& first, const CSystemTime& last, int intervalSeconds);
    // The visible time range by its edges (OLE dates).
    void SetVisibleTime(double left, double right);
    // A range axis of depth cells; no rows when the cell size is not above 0 or there are no
    // cells. The visible range becomes the whole axis.
    void SetCellAxis(double blanking, double cellSize, double mountingDepth, int cells, bool zCell,
                     bool downlooking, bool depthAxis);
    // A range axis of equal steps from start to end (one row fewer than values); no rows when
    // the step is not above 0 or the end lies below the start. The Z-cell flag keeps its value.
    void SetLinearAxis(double start, double end, double step);
    // The visible part of the range axis.
    void SetVisibleRange(double lower, double upper);

    void SetZRange(double min, double max);
    void GetZRange(double* min, double* max) const;

    // A value moved onto the nearest column or row edge below or above it.
    double SnapTimeDown(double t) const;
    double SnapTimeUp(double t) const;
    double SnapRangeDown(double v) const;
    double SnapRangeUp(double v) const;

    // Fits the visible columns and rows into the rectangle and allocates a new, zeroed grid.
    // FALSE, keeping the previous grid, for an empty rectangle, no colour scale yet or fewer than
    // one visible column or row; FALSE without a grid when the memory runs out.
    BOOL SetPlotRect(const ChartRect* rc);
    int GetGridColumns() const { return m_nGridColumns; }
    int GetGridRows() const { return m_nGridRows; }

    // The request for the current grid, and the fill through a data source. The grid counts as
    // filled once a source wrote at least one column into it since the last SetPlotRect.
    ContourFillRequest GetFillRequest();
    int Fill(const ContourFillSource& source);
    bool IsFilled() const { return m_nFilledColumns > 0; }
    int GetFilledColumns() const { return m_nFilledColumns; }

    // Row of a range value (0 .. cells - 1, 0 without rows), and the value shown for a row: a
    // depth cell's distance or depth counted from the blanking, a linear axis's own value at the
    // row's centre (start + row x step, as the rows of a spectrum are named).
    int RowIndexOf(double value) const;
    double RowValue(int row) const;

    // The value of grid column i at screen row j (counted from the top); no data outside the grid.
    double CellValue(int i, int j) const;
    // The cell's rectangle relative to the plot's origin and its colour level.
    void GetCellRect(ChartRect* out, int* colorIndex, int i, int j) const;
    // Level 0..63 of a value, 64 for no data (exactly -99999, or NaN). With a colour scale of
    // no width (or not finite) values at or below the minimum get 0, all others 63.
    int ColorIndexOf(double value) const;

    // Rounded minimum and maximum of the grid's values; FALSE, leaving both, when it holds none.
    BOOL GetDataRange(double* min, double* max) const;

    // State, for the view and its data source.
    const ChartRect& GetPlotRect() const { return m_rcPlot; }
    double GetTimeAxisStart() const { return m_dTimeStart; }
    double GetTimeAxisEnd() const { return m_dTimeEnd; }
    int GetInterval() const { return m_nInterval; }
    double GetIntervalDays() const { return m_dIntervalDays; }
    const CSystemTime& GetFirstVisibleTime() const { return m_tFirstVisible; }
    const CSystemTime& GetLastVisibleTime() const { return m_tLastVisible; }
    int GetVisibleColumns() const { return m_nVisibleColumns; }
    double GetRangeAxisLower() const { return m_dRangeLower; }
    double GetRangeAxisUpper() const { return m_dRangeUpper; }
    double GetCellSize() const { return m_dCellSize; }
    bool IsDownlooking() const { return m_bDownlooking; }
    bool IsDepthAxis() const { return m_bDepthAxis; }
    bool IsZCell() const { return m_bZCell; }
    int GetCells() const { return m_nCells; }
    int GetFirstVisibleRow() const { return m_nFirstVisibleRow; }
    int GetLastVisibleRow() const { return m_nLastVisibleRow; }
    int GetVisibleRows() const { return m_nVisibleRows; }
    int GetLevels() const { return m_nLevels; }
    double GetColumnWidth() const { return m_dColumnWidth; }
    double GetRowHeight() const { return m_dRowHeight; }
    double GetColumnsPerGridColumn() const { return m_dColumnsPerGridColumn; }
    double GetRowsPerGridRow() const { return m_dRowsPerGridRow; }
    // The buffers with their whole capacity (spare columns and rows included).
    std::span<float> GridValues() { return m_grid; }
    std::span<const float> GridValues() const { return m_grid; }
    std::span<double> ColumnTimes() { return m_columnTimes; }

private:
    bool HasRows() const { return m_nCells > 0 && m_dCellSize > 0.0; }

    ChartRect m_rcPlot;
    double m_dTimeStart = 0.0;
    double m_dTimeEnd = 0.0;
    int m_nInterval = 1;
    double m_dIntervalDays = 1.0 / 86400.0;
    CSystemTime m_tFirstVisible;
    CSystemTime m_tLastVisible;
    int m_nVisibleColumns = 0;
    double m_dRangeLower = 0.0;
    double m_dRangeUpper = 0.0;
    double m_dCellSize = 1.0;
    double m_dBlanking = 0.0;
    double m_dMountingDepth = 0.0;
    bool m_bDownlooking = false;
    bool m_bDepthAxis = false;
    bool m_bZCell = false;
    std::optional<double> m_linearStart;  // the first row's value of a linear axis
    int m_nCells = 0;
    int m_nFirstVisibleRow = 0;
    int m_nLastVisibleRow = 0;
    int m_nVisibleRows = 0;
    double m_dZMin = 0.0;
    double m_dZMax = 0.0;
    double m_dZStep = 0.0;
    int m_nLevels = -1;
    double m_dColumnWidth = 0.0;
    double m_dRowHeight = 0.0;
    int m_nGridColumns = 0;
    int m_nGridRows = 0;
    double m_dColumnsPerGridColumn = 0.0;
    double m_dRowsPerGridRow = 0.0;
    int m_nFilledColumns = 0;
    std::vector<float> m_grid;          // column-major: column i, element k at i x grid rows + k
    std::vector<double> m_columnTimes;  // one time per grid column, written by the data source
};
