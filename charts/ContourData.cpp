/*
 * Converts between axis values, grid cells, pixels and colour levels for a contour plot. The axis
 * setters fix the full extent and derive the visible part; SetZRange supplies the colour scale;
 * SetPlotRect needs all of these before it can size the grid. Fill then passes the buffers to a
 * data source, after which the cell and range queries have real values to work on. Changing an
 * axis or the zoom does not resize the grid, so SetPlotRect and Fill have to follow.
 */
#include "charts/ContourData.h"

#include "platform/Checked.h"
#include "platform/FloatText.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

namespace {

// Times are OLE dates, which count in days, while intervals are given in seconds.
constexpr double kSecondsPerDay = 86400.0;

// ceiling or floor of x on the scale of its first significant digit, in single precision.
template <typename Round>
float RoundScale(float x, Round round)
{
    const float zero = 0.0f;
    // Zero would never reach 1 by scaling and would drive d to infinity.
    if (IsEqualFloat(&x, &zero) || !std::isfinite(x))
        return x;
    // d grows by tens until the first significant digit stands before the point. For 0.047, d
    // becomes 100 and 4.7 rounds down to 4, giving 0.04. For -0.047 the floor is -5, giving -0.05,
    // so a minimum still moves outward.
    float d = 1.0f;
    while (std::fabs(x) * d < 1.0f)
        d *= 10.0f;
    const float r = round(d * x);
    return RoundFloat(&r) / d;
}

}  // namespace

float RoundScaleUp(float x)
{
    return RoundScale(x, [](float v) { return std::ceil(v); });
}

float RoundScaleDown(float x)
{
    return RoundScale(x, [](float v) { return std::floor(v); });
}

CContourData::CContourData() = default;
CContourData::~CContourData() = default;

void CContourData::SetTimeAxis(const CSystemTime& first, const CSystemTime& last, int intervalSeconds)
{
    m_nInterval = std::max(intervalSeconds, 1);
    m_dIntervalDays = m_nInterval / kSecondsPerDay;
    const double half = m_dIntervalDays / 2.0;
    m_dTimeStart = first.GetDateMs() - half;
    SetVisibleTime(m_dTimeStart, last.GetDateMs() + half);
    // The end is moved back to a whole number of columns. With 60 s columns and centres 570 s
    // apart there are 1 + 570 / 60 = 10 columns, so the last centre becomes 540 s after the first.
    m_dTimeEnd = m_dTimeStart + m_nVisibleColumns * m_dIntervalDays;
    m_tLastVisible.SetDateMs(m_dTimeEnd - half);
}

void CContourData::SetVisibleTime(double left, double right)
{
    const double half = m_dIntervalDays / 2.0;
    m_tFirstVisible.SetDateMs(left + half);
    m_tLastVisible.SetDateMs(right - half);
    const double d = (right - half) - (left + half);
    if (!std::isfinite(d)) {
        m_nVisibleColumns = 0;
        return;
    }
    // Half a second, signed like d, turns the truncation below into rounding. Centres 540 s apart
    // may come out as 539.9999 s, which would lose a column at a 60 s interval.
    const double halfSecond = std::copysign(0.5 / kSecondsPerDay, d);
    const int64_t s = CheckedFloatToInt<int64_t>((d + halfSecond) * kSecondsPerDay);
    // Both end columns count, hence the 1. A range reversed by an interval or more gives less than
    // 1, which SetPlotRect refuses.
    m_nVisibleColumns = SaturateCast<int>(1 + s / m_nInterval);
}

void CContourData::SetCellAxis(double blanking, double cellSize, double mountingDepth, int cells, bool zCell,
                               bool downlooking, bool depthAxis)
{
    m_dBlanking = blanking;
    m_dCellSize = cellSize;
    m_dMountingDepth = mountingDepth;
    m_linearStart.reset();
    m_bZCell = zCell;
    m_bDownlooking = downlooking;
    m_bDepthAxis = depthAxis;
    const bool usable = cells > 0 && cellSize > 0.0 && std::isfinite(cellSize);
    m_nCells = usable ? cells : 0;

    const double span = m_nCells * cellSize;
    // h is the near edge of the first cell, half a cell before its centre. Blanking 0.5 and cell
    // size 1 give 1.0, or 0.0 for Z cells. Ten cells then span 1 to 11 looking up and -11 to -1
    // looking down.
    const double h = blanking + cellSize / 2.0 - (zCell ? cellSize : 0.0);
    if (!depthAxis) {
        m_dRangeLower = downlooking ? -h - span : h;
    } else {
        m_dRangeLower = downlooking ? -(h + mountingDepth) - span : h - mountingDepth;
    }
    m_dRangeUpper = m_dRangeLower + span;
    SetVisibleRange(m_dRangeLower, m_dRangeUpper);
}

void CContourData::SetLinearAxis(double start, double end, double step)
{
    m_dCellSize = step;
    m_dBlanking = m_dMountingDepth = 0.0;
    // A value here switches RowValue to the linear formula until SetCellAxis resets it.
    m_linearStart = start;
    m_bDownlooking = m_bDepthAxis = false;
    const bool usable = step > 0.0 && std::isfinite(step) && end >= start && std::isfinite(end - start);
    m_nCells = usable ? CheckedRoundToInt<int>((end - start) / step) : 0;
    m_dRangeLower = start - step / 2.0;
    m_dRangeUpper = m_dRangeLower + m_nCells * step;
    SetVisibleRange(m_dRangeLower, m_dRangeUpper);
}

void CContourData::SetVisibleRange(double lower, double upper)
{
    m_nVisibleRows = HasRows() ? CheckedRoundToInt<int>((upper - lower) / m_dCellSize) : 0;
    // Half a cell inward lands on a row's centre, so a small error in the edge cannot select the
    // neighbour. On an axis from 1 with size 1, the range 3 to 6 gives rows 2 to 4.
    m_nFirstVisibleRow = RowIndexOf(lower + m_dCellSize / 2.0);
    m_nLastVisibleRow = RowIndexOf(upper - m_dCellSize / 2.0);
}

void CContourData::SetZRange(double min, double max)
{
    m_dZMin = min;
    m_dZMax = max;
    // Replaces the initial -1, which SetPlotRect takes as having no colour scale yet.
    m_nLevels = kLevels;
    m_dZStep = (max - min) / kLevels;
}

void CContourData::GetZRange(double* min, double* max) const
{
    if (min)
        *min = m_dZMin;
    if (max)
        *max = m_dZMax;
}

double CContourData::SnapTimeDown(double t) const
{
    // Edges are counted from the start of the axis, not from midnight. The interval is at least
    // one second, so the division is never by zero.
    return std::floor((t - m_dTimeStart) / m_dIntervalDays) * m_dIntervalDays + m_dTimeStart;
}

double CContourData::SnapTimeUp(double t) const
{
    return std::ceil((t - m_dTimeStart) / m_dIntervalDays) * m_dIntervalDays + m_dTimeStart;
}

double CContourData::SnapRangeDown(double v) const
{
    if (!HasRows())
        return v;
    return std::floor((v - m_dRangeLower) / m_dCellSize) * m_dCellSize + m_dRangeLower;
}

double CContourData::SnapRangeUp(double v) const
{
    if (!HasRows())
        return v;
    return std::ceil((v - m_dRangeLower) / m_dCellSize) * m_dCellSize + m_dRangeLower;
}

BOOL CContourData::SetPlotRect(const ChartRect* rc)
{
    if (!rc || rc->IsEmpty() || m_nLevels == -1 || m_nVisibleColumns < 1 || m_nVisibleRows < 1)
        return FALSE;
    m_rcPlot = *rc;
    // Subtracting in 64 bits keeps extreme coordinates from overflowing.
    const int w = SaturateCast<int>(int64_t{rc->right} - rc->left);
    const int h = SaturateCast<int>(int64_t{rc->bottom} - rc->top);

    // Columns wider than a pixel are stretched; otherwise each pixel is a grid column standing for
    // several data columns. 3000 columns on 800 pixels give 800 grid columns of 3.75 each, while
    // 200 columns are 4 pixels wide. Rows work the same way.
    if (m_nVisibleColumns <= w) {
        m_nGridColumns = m_nVisibleColumns;
        m_dColumnWidth = static_cast<double>(w) / m_nVisibleColumns;
    } else {
        m_nGridColumns = w;
        m_dColumnWidth = 1.0;
    }
    if (m_nVisibleRows <= h) {
        m_nGridRows = m_nVisibleRows;
        m_dRowHeight = static_cast<double>(h) / m_nVisibleRows;
    } else {
        m_nGridRows = h;
        m_dRowHeight = 1.0;
    }

    m_nFilledColumns = 0;
    m_grid.clear();
    m_columnTimes.clear();
    try {
        const size_t columns = static_cast<size_t>(m_nGridColumns) + kSpare;
        const size_t rows = static_cast<size_t>(m_nGridRows) + kSpare;
        // The new cells hold 0, which counts as a value and not as no data. The spare room lies
        // behind the used part, because the stride is m_nGridRows without the spare.
        m_grid.assign(columns * rows, 0.0f);
        m_columnTimes.assign(columns, 0.0);
    } catch (const std::exception&) {  // bad_alloc, or length_error for a size past the limit
        m_grid = {};
        m_columnTimes = {};
        m_nGridColumns = m_nGridRows = 0;
        return FALSE;
    }

    m_dColumnsPerGridColumn = std::max(static_cast<double>(m_nVisibleColumns) / m_nGridColumns, 1.0);
    m_dRowsPerGridRow = std::max(static_cast<double>(m_nVisibleRows) / m_nGridRows, 1.0);
    return TRUE;
}

ContourFillRequest CContourData::GetFillRequest()
{
    ContourFillRequest r;
    // The spans point into the member vectors, so a request must not be kept across the next
    // SetPlotRect.
    r.times = m_columnTimes;
    r.values = m_grid;
    r.rowStride = m_nGridRows;
    r.firstTime = m_tFirstVisible;
    r.lastTime = m_tLastVisible;
    r.firstRow = m_nFirstVisibleRow;
    r.lastRow = m_nLastVisibleRow;
    r.columnsPerGridColumn = m_dColumnsPerGridColumn;
    r.rowsPerGridRow = m_dRowsPerGridRow;
    return r;
}

int CContourData::Fill(const ContourFillSource& source)
{
    m_nFilledColumns = 0;
    if (!source || m_grid.empty() || m_nGridRows < 1)
        return 0;
    const int written = source(GetFillRequest());
    // The clamp keeps a source's wrong count from exceeding the grid.
    m_nFilledColumns = std::clamp(written, 0, m_nGridColumns);
    return m_nFilledColumns;
}

int CContourData::RowIndexOf(double value) const
{
    if (!HasRows())
        return 0;
    // Counts from the axis's lower edge, which is the far end when looking down; values off the
    // axis go to the nearest end row.
    const int k = CheckedFloatToInt<int>((value - m_dRangeLower) / m_dCellSize);
    return std::min(std::max(k, 0), m_nCells - 1);
}

double CContourData::RowValue(int row) const
{
    // A spectrum's rows start at the start frequency; depth cells one cell beyond the blanking.
    if (m_linearStart)
        return *m_linearStart + row * m_dCellSize;
    // With blanking 0.5 and cell size 1, row 0 lies at 1.5, or at 0.5 for Z cells. At a mounting
    // depth of 2, the 1.5 becomes depth 3.5 looking down and 0.5 looking up.
    const double x = (m_bZCell ? row : row + 1.0) * m_dCellSize + m_dBlanking;
    if (m_bDepthAxis)
        return m_bDownlooking ? m_dMountingDepth + x : m_dMountingDepth - x;
    return m_bDownlooking ? -x : x;
}

double CContourData::CellValue(int i, int j) const
{
    if (i < 0 || i >= m_nGridColumns || j < 0 || j >= m_nGridRows)
        return kNoData;
    // Screen rows run downward, so element 0 of a column is at the top when looking down and at
    // the bottom otherwise.
    const int k = m_bDownlooking ? j : m_nGridRows - 1 - j;
    return m_grid[static_cast<size_t>(i) * static_cast<size_t>(m_nGridRows) + static_cast<size_t>(k)];
}

void CContourData::GetCellRect(ChartRect* out, int* colorIndex, int i, int j) const
{
    if (colorIndex)
        *colorIndex = ColorIndexOf(CellValue(i, j));
    if (!out)
        return;
    // Each edge is truncated from its own product, so neighbours share it without gaps: a width of
    // 33.33 gives 0 to 33, then 33 to 66.
    out->left = CheckedFloatToInt<int32_t>(i * m_dColumnWidth);
    out->right = CheckedFloatToInt<int32_t>((i + 1.0) * m_dColumnWidth);
    out->top = CheckedFloatToInt<int32_t>(j * m_dRowHeight);
    out->bottom = CheckedFloatToInt<int32_t>((j + 1.0) * m_dRowHeight);
}

int CContourData::ColorIndexOf(double value) const
{
    if (value == kNoData || std::isnan(value))
        return kContourNoDataLevel;
    if (!(m_dZStep > 0.0) || !std::isfinite(m_dZStep))
        return value <= m_dZMin ? 0 : kLevels - 1;
    const int k = CheckedFloatToInt<int>((value - m_dZMin) / m_dZStep);
    // On a scale of 0 to 128 the step is 2, so 5 gets level 2. The maximum itself computes to 64
    // and must be pulled back to 63, or it would be painted as no data.
    return std::clamp(k, 0, kLevels - 1);
}

BOOL CContourData::GetDataRange(double* min, double* max) const
{
    float lo = FLT_MAX, hi = -FLT_MAX;
    bool any = false;
    // Used values are packed at the front, so this bound leaves out the spare cells.
    const size_t n = std::min(m_grid.size(), static_cast<size_t>(m_nGridColumns) * static_cast<size_t>(m_nGridRows));
    for (size_t k = 0; k < n; ++k) {
        const float v = m_grid[k];
        if (!(v > kNoData) || !std::isfinite(v))
            continue;
        any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!any)
        return FALSE;
    if (min)
        *min = FloatAsWritten(RoundScaleDown(lo));
    if (max)
        *max = FloatAsWritten(RoundScaleUp(hi));
    return TRUE;
}
