/*
 * Fills a contour chart over time, with distance or frequency on the left axis. InitChart sets the
 * fixed look, SetQuantity picks title, label and colour range from a table, and one of three
 * methods then supplies the points and calls Rebuild. LoadProfileData and LoadSpectrumData give
 * the chart one subset of values per cell or frequency, while SetFrameData gives just two subsets
 * that span the axes. Both loaders read the stored quantity, so SetQuantity has to come before
 * them.
 */
#include "charts/PEContourGraph.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <vector>

using namespace chartprop;

namespace {

// The engine draws a legend of the subsets unless told there is none.
void HideLegend(HCHART h)
{
    // A list holding the single entry -1 stands for no subsets; an empty list would not say that.
    const int none = -1;
    ChartSetArray(h, kLegendSubsets, &none, 1);
}

// One row of the quantity table; a code without a colour range reads 0 .. 0.
struct QuantityRow {
    int code;
    const char* name;
    const char* unit;
    const char* leftLabel;
    bool hasRange;
    double zMin, zMax;
};

constexpr const char* kDistance = "Distance (m)";
constexpr const char* kFrequency = "Frequency (Hz)";

// The code is also the index into the default range arrays that SetDefaultRanges fills, so a new
// row needs a code that fits in them. Units begin with a space because SetQuantity joins them
// straight to the name.
constexpr QuantityRow kQuantities[] = {
    {0, "Speed", " (m/s)", kDistance, true, 0, 2},
    {1, "Direction", " (degrees)", kDistance, true, 0, 360},
    {2, "East velocity", " (m/s)", kDistance, true, -2, 2},
    {3, "North velocity", " (m/s)", kDistance, true, -2, 2},
    {4, "Up velocity", " (m/s)", kDistance, true, -0.5, 0.5},
    {5, "X velocity", " (m/s)", kDistance, true, -2, 2},
    {6, "Y velocity", " (m/s)", kDistance, true, -2, 2},
    {7, "Z velocity", " (m/s)", kDistance, true, -0.5, 0.5},
    {8, "Velocity along Beam 1", " (m/s)", kDistance, true, -2, 2},
    {9, "Velocity along Beam 2", " (m/s)", kDistance, true, -2, 2},
    {10, "Velocity along Beam 3", " (m/s)", kDistance, true, -2, 2},
    {11, "Velocity along Beam 4", " (m/s)", kDistance, true, -2, 2},
    {12, "Signal strength Beam 1", " (dB)", kDistance, true, 0, 5},
    {13, "Signal strength Beam 2", " (dB)", kDistance, true, 0, 5},
    {14, "Signal strength Beam 3", " (dB)", kDistance, true, 0, 5},
    {15, "Signal strength Beam 4", " (dB)", kDistance, true, 0, 5},
    {16, "Average signal strength", " (dB)", kDistance, true, 0, 5},
    {17, "Signal strength Beam 1", " (counts)", kDistance, true, 0, 200},
    {18, "Signal strength Beam 2", " (counts)", kDistance, true, 0, 200},
    {19, "Signal strength Beam 3", " (counts)", kDistance, true, 0, 200},
    {20, "Signal strength Beam 4", " (counts)", kDistance, true, 0, 200},
    {21, "Average signal strength", " (counts)", kDistance, true, 0, 200},
    {22, "Correlation Beam 1", " (%)", kDistance, false, 0, 0},
    {23, "Correlation Beam 2", " (%)", kDistance, false, 0, 0},
    {24, "Correlation Beam 3", " (%)", kDistance, false, 0, 0},
    {25, "Correlation Beam 4", " (%)", kDistance, false, 0, 0},
    {26, "Average correlation", " (%)", kDistance, false, 0, 0},
    {230, "Spectrogram", " (m2/Hz)", kFrequency, true, 0, 1},
    {231, "Frequency diagram", "", kFrequency, true, 0, 1},
    {235, "Dir Spectrum", " (degrees)", kFrequency, true, 0, 360},
    {236, "Dir Spread", " (degrees)", kFrequency, true, 0, 90},
};

const QuantityRow* FindQuantity(int q)
{
    // Searched by code, not indexed, because the codes jump from 26 to 230.
    for (const QuantityRow& r : kQuantities)
        if (r.code == q)
            return &r;
    return nullptr;
}

} // namespace

CPEContourGraph::QuantityText CPEContourGraph::TextOf(int quantity)
{
    if (const QuantityRow* r = FindQuantity(quantity))
        return {r->name, r->unit, r->leftLabel};
    // An unknown code gets placeholder texts instead of null pointers, since SetQuantity builds a
    // std::string from the name.
    return {" ", " ( )", " ( )"};
}

CPEContourGraph::CPEContourGraph() { SetDefaultRanges(); }

void CPEContourGraph::SetDefaultRanges()
{
    for (const QuantityRow& r : kQuantities) {
        if (!r.hasRange)
            continue;
        m_defaultZMin[r.code] = r.zMin;
        m_defaultZMax[r.code] = r.zMax;
    }
}

void CPEContourGraph::InitChart()
{
    // The base class goes first, so that the values set below win over its own.
    CPEGraph::InitChart();
    HCHART h = m_hChart;
    auto I = [h](int prop, int v) { ChartSetInt(h, prop, v); };
    // Element and cell setters take the address of a value, hence these named constants.
    const int zero = 0, two = 2, width0 = kReadoutWidth, width1 = 20;
    ChartSetText(h, kTitle, " ");
    ChartSetText(h, kSubtitle, "");
    I(kOpaque3282, 3); I(kOpaque3154, 1);
    I(kOpaque2621, 1); I(kOpaque2620, 3);
    I(kOpaque1851, 1); I(kCursorMode, 0);
    I(kCursorReadout, 1); I(kOpaque3210, 1);
    I(kOpaque2938, 1); I(kOpaque2943, 1);
    I(kOpaque3108, 1); I(kOpaque3106, 1); I(kOpaque3107, 2);
    ChartSetText(h, kOpaque3072, "    ||");
    I(kOpaque2937, 0); I(kOpaque2932, 0);
    // The read-out table (table 0) and the second one-cell table.
    I(kOpaque3100, 3); I(kTableSelect, 0);
    I(kTableRows, 1); I(kTableColumns, 1);
    ChartSetElement(h, kTableWidths, 0, &width0);
    I(kTablePlace, 3); I(kTableFrame, 2);
    ChartSetCell(h, kTableAlign, 0, 0, &zero);
    // Table properties go to the table selected last. Everything for table 0 must therefore stand
    // before this select, and everything for table 1 after it.
    I(kTableShown, 1); I(kTableSelect, 1);
    I(kTableRows, 1); I(kTableColumns, 1);
    ChartSetElement(h, kTableWidths, 0, &width1);
    I(kTablePlace, 5); I(kTableFrame, 2);
    I(kTableShown, 1);
    ChartSetCell(h, kTableAlign, 0, 0, &two);
    I(kOpaque2665, 1);
    ChartSetText(h, kYLabel, kDistance);
    I(kOpaque3286, 1);
    ChartSetText(h, kRLabel, "");
    I(kOpaque3107, 2); I(kOpaque3233, 1);
    I(kOpaque3234, 1); I(kOpaque3081, 2);
    I(kOpaque3290, 1); I(kOpaque3208, 1);
    I(kUseDates, 1); I(kOpaque3018, 1);
    I(kOpaque2435, 2); I(kOpaque2666, 0);
    HideLegend(h);
}

void CPEContourGraph::SetQuantity(int quantity)
{
    m_nQuantity = quantity;
    const QuantityText t = TextOf(quantity);
    ChartSetText(m_hChart, kTitle, (std::string(t.name) + t.unit).c_str());
    ChartSetText(m_hChart, kYLabel, t.leftLabel);
    // The right scale carries the colour range. For quantity 4 the constructor stored -0.5 to 0.5,
    // next to the title "Up velocity (m/s)".
    SetRightYScale(1, 3, DefaultZMin(quantity), DefaultZMax(quantity));
}

void CPEContourGraph::WriteFrameY(int points)
{
    HCHART h = m_hChart;
    const int subsets = std::max(ChartGetInt(h, kSubsets), 0);
    if (points <= 0 || subsets == 0) {
        ChartSetArray(h, kYData, nullptr, 0);
        return;
    }
    // The left range is taken from the chart at this moment, so the left scale has to be set
    // before; a later change needs another call.
    const double leftMin = GetChartDouble(h, kYMin), leftMax = GetChartDouble(h, kYMax);
    // Subset 0 spans the left axis, the others the data range; even points at the top.
    std::vector<float> y(static_cast<size_t>(subsets) * static_cast<size_t>(points));
    // Parity is counted within each subset, so each starts at its top. With two subsets of three
    // points, a left axis of 0 to 20 and data from 0 to 2, y becomes 20, 0, 20, 2, 0, 2.
    for (size_t k = 0; k < y.size(); ++k) {
        const bool left = k < static_cast<size_t>(points);
        const bool even = k % static_cast<size_t>(points) % 2 == 0;
        const double v = left ? (even ? leftMax : leftMin) : (even ? m_dDataMax : m_dDataMin);
        y[k] = static_cast<float>(v);
    }
    ChartSetArray(h, kYData, y.data(), static_cast<int>(y.size()));
}

void CPEContourGraph::SetZDataRange(double min, double max)
{
    // Works on either side of SetFrameData: before it, the range is kept for the frame to come;
    // after it, the frame is rewritten with the point count already in the chart. Rebuild is left
    // to the caller.
    m_dDataMin = min;
    m_dDataMax = max;
    WriteFrameY(ChartGetInt(m_hChart, kPoints));
}

void CPEContourGraph::SetFrameData(int n, double interval, double first, const char* leftLabel, bool downlooking,
                                   const double* times)
{
    HCHART h = m_hChart;
    n = std::max(n, 0);
    // Must be set before WriteFrameY, which reads the subset count back from the chart to size its
    // array.
    ChartSetInt(h, kSubsets, 2);
    ChartSetInt(h, kPoints, n);
    ChartSetInt(h, kOpaque3018, 1);
    ChartSetInt(h, kRightSubsets, 1);
    // Both subsets take the plot's own colour, so the zigzag of the frame does not stand out.
    const int colour = ChartGetInt(h, kPlotColour);
    ChartSetElement(h, kSubsetColour, 0, &colour);
    ChartSetElement(h, kSubsetColour, 1, &colour);
    const size_t points = static_cast<size_t>(n);
    std::vector<double> x(2 * points);
    // Both subsets share the same times. With n = 3, first = 10 and interval = 0.5 they are 10,
    // 10.5 and 11, stored twice. If times is given, it must hold n values, and first and interval
    // are ignored.
    for (size_t i = 0; i < points; ++i)
        x[i] = x[points + i] = times ? times[i] : first + static_cast<double>(i) * interval;
    ChartSetArray(h, kXDates, x.data(), static_cast<int>(x.size()));
    WriteFrameY(n);
    ChartSetText(h, kYLabel, leftLabel ? leftLabel : "");
    ChartSetInt(h, kInvertY, downlooking ? 1 : 0);
    // Looking down, the rows count from the top: each is labelled with its own distance.
    ChartSetInt(h, kMirrorYLabels, downlooking ? 1 : 0);
    HideLegend(h);
    m_cellMarks.Apply();
    m_timeMarks.Apply();
    Rebuild();
}

BOOL CPEContourGraph::LoadProfileData(CContTSDoc* doc)
{
    if (!doc)
        return FALSE;
    HCHART h = m_hChart;
    // At least 1, so that the last cell index, cells - 1, does not fall below 0.
    const int cells = std::max(doc->GetNumberOfCells(), 1);
    const CSystemTime start = doc->GetStartTime(), end = doc->GetEndTime();
    const CGraphData& series = doc->GetGraphData();
    // The block holds N averaging intervals per cell (as many as the measurement intervals
    // only without averaging): ask for N first, then size the buffers by it.
    const int N = series.GetBlock(m_nQuantity, cells - 1, start, end, {}, {});
    if (N <= 0)
        return FALSE;
    const size_t points = static_cast<size_t>(N), total = static_cast<size_t>(cells) * points;
    // The chart takes array lengths as int, so the product is formed in size_t and compared before
    // any narrowing.
    if (total > static_cast<size_t>(std::numeric_limits<int>::max()))
        return FALSE;
    std::vector<double> x;
    std::vector<float> y;
    try {
        x.resize(total);
        y.resize(total);
    } catch (const std::bad_alloc&) {
        // The chart has not been written to yet, so a failure up to here leaves its previous data
        // in place.
        return FALSE;
    }
    series.GetBlock(m_nQuantity, cells - 1, start, end, std::span<double>(x.data(), points), y);
    // GetBlock gives the times once, but the chart wants an x for each point of each subset. With
    // 3 cells and N = 100, elements 0 to 99 are copied to 100 and to 200.
    for (size_t i = 1; i < static_cast<size_t>(cells); ++i)
        std::copy_n(x.begin(), points, x.begin() + static_cast<std::ptrdiff_t>(i * points));

    ChartSetInt(h, kSubsets, cells);
    ChartSetInt(h, kPoints, N);
    const bool zCell = doc->IsZCellLayout() != FALSE;
    // Cell numbers start at 0 in a Z cell layout and at 1 otherwise; the subset index starts at 0
    // in both.
    for (int i = 0; i < cells; ++i)
        ChartSetElement(h, kSubsetLabels, i, StrPrintf("Cell %d", zCell ? i : i + 1).c_str());
    ChartSetInt(h, kOpaque3018, 1);
    ChartSetText(h, kYLabel, doc->IsDepthAxis() ? "Depth (m)" : kDistance);
    ChartSetInt(h, kInvertY, doc->IsDownlooking() ? 1 : 0);
    ChartSetInt(h, kMirrorYLabels, doc->IsDownlooking() ? 1 : 0);
    ChartSetArray(h, kXDates, x.data(), static_cast<int>(total));
    ChartSetArray(h, kYData, y.data(), static_cast<int>(total));
    // The axis spans the chosen period, not just the times found, so missing data at either end
    // shows as empty space.
    SetXScale(1, 3, start.GetDateMs(), end.GetDateMs());
    // One missing measurement makes a step of 2 intervals, below this limit; two missing make 3,
    // above it.
    SetChartDouble(h, kXBreakStep, 2.5 * doc->GetMeasurementIntervalDays());
    Rebuild();
    return TRUE;
}

BOOL CPEContourGraph::LoadSpectrumData(CBurstTSProcDoc* doc)
{
    if (!doc)
        return FALSE;
    const CWaveProcParam* params = doc->WorkspaceWaveProcParam();
    // Missing parameters give a count of 0 and so leave at the test below, which is why params can
    // be dereferenced further on.
    const int f = params ? GetWaveFrequencyCount(*params) : 0;
    const int64_t b = doc->GetExpectedBurstCount();
    if (f < 1 || b < 1 || static_cast<uint64_t>(f) * static_cast<uint64_t>(b) >
                              static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return FALSE;
    const CSystemTime start = doc->GetStartTime(), end = doc->GetEndTime();
    const size_t rows = static_cast<size_t>(f), bursts = static_cast<size_t>(b);
    std::vector<double> times, x;
    std::vector<float> grid, y;
    try {
        times.resize(bursts);
        // Filled with the missing value beforehand, so that a place BuildSpectrogram does not
        // write is not taken for a measured 0.
        grid.assign(rows * bursts, kMissingValue);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    IDocumentShell* shell = doc->Context().shell;
    // The shell may be null. No return stands between BeginProgress and EndProgress, so a progress
    // display that was opened is closed even when no columns come back.
    if (shell)
        shell->BeginProgress("Reading processed wave data...  ");
    const int columns = doc->BuildSpectrogram(m_nQuantity, 0, f - 1, start, end, 1.0, 1.0, times, grid, f);
    if (shell)
        shell->EndProgress();
    if (columns <= 0)
        return FALSE;

    // The spectrogram comes burst after burst; the chart takes one subset per frequency, its
    // points the bursts. Only the bursts written are given.
    const size_t points = static_cast<size_t>(columns);
    try {
        x.resize(rows * points);
        y.resize(rows * points);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // Turns the grid from burst order into frequency order. With 3 frequencies and 2 bursts,
    // frequency 1 of burst 1 moves from grid[1 * 3 + 1] = grid[4] to y[1 * 2 + 1] = y[3].
    for (size_t k = 0; k < rows; ++k) {
        std::copy_n(times.begin(), points, x.begin() + static_cast<std::ptrdiff_t>(k * points));
        for (size_t j = 0; j < points; ++j)
            y[k * points + j] = grid[j * rows + k];
    }
    HCHART h = m_hChart;
    ChartSetInt(h, kSubsets, f);
    ChartSetInt(h, kPoints, columns);
    // Each frequency's subset is named by its frequency, as the contour's rows are placed: the
    // text export heads its column so.
    const double first = GetWaveStartFrequency(*params), step = GetWaveFrequencyStep(*params);
    // As many decimals as the step needs: 0.01 gives 2, 0.005 gives ceil(2.30) = 3, and a step of
    // 1 or more gives 0. The small subtraction keeps a rounding error at an exact power of ten
    // from adding a digit.
    const int decimals = step > 0 && step < 1 ? std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6) : 0;
    for (int i = 0; i < f; ++i)
        ChartSetElement(h, kSubsetLabels, i, StrPrintf("%.*f Hz", decimals, first + i * step).c_str());
    ChartSetInt(h, kOpaque3018, 1);
    ChartSetArray(h, kXDates, x.data(), static_cast<int>(x.size()));
    ChartSetArray(h, kYData, y.data(), static_cast<int>(y.size()));
    // Shows the whole period even when fewer bursts were written than expected.
    SetXScale(1, 3, start.GetDateMs(), end.GetDateMs());
    SetChartDouble(h, kXBreakStep, 2.5 * doc->GetBurstIntervalDays());
    Rebuild();
    return TRUE;
}
