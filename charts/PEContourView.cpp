/*
 * Document state reaches the screen through the chart, which holds the axes, and m_contourData,
 * which holds the cells. OnUpdate copies the document's time and range axes into both, and
 * RefreshContour then lays the chart out and has PrepareContour read the visible part of the
 * document into the grid. A pending rescale takes the colour scale from the values just read. Zoom
 * handlers snap the chart's zoom limits to cell edges before that same refresh, and the mouse
 * handlers look up values in the filled grid. The graph and its layers must exist before any of
 * this, made either by OnInitialUpdate or, for a workspace, by Serialize.
 */
#include "charts/PEContourView.h"

#include "charts/ContourLayout.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "platform/Checked.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"
#include "records/FileInfo.h"

#include <algorithm>
#include <cmath>

using namespace chartprop;

namespace {

struct CommandQuantity {
    int id;
    int quantity;
};
using V = CPEContourView;
// Looked up by id, so the order of rows is free: 33008 gives 7 and 33009 gives 6. AddCommands
// installs a command for each row, so a new row is enough to register one, but its id must also
// lie in the ranges of IsQuantityCommand or it will not show as checked.
constexpr CommandQuantity kCommandQuantities[] = {
    {V::ID_CONTOUR_SPEED, 0},
    {V::ID_CONTOUR_DIRECTION, 1},
    {V::ID_CONTOUR_VELOCITY_EAST, 2},
    {V::ID_CONTOUR_VELOCITY_NORTH, 3},
    {V::ID_CONTOUR_VELOCITY_UP, 4},
    {V::ID_CONTOUR_VELOCITY_X, 5},
    {V::ID_CONTOUR_VELOCITY_Z, 7},
    {V::ID_CONTOUR_VELOCITY_Y, 6},
    {V::ID_CONTOUR_VELOCITY_BEAM1, 8},
    {V::ID_CONTOUR_VELOCITY_BEAM2, 9},
    {V::ID_CONTOUR_VELOCITY_BEAM3, 10},
    {V::ID_CONTOUR_VELOCITY_BEAM4, -1},
    {V::ID_CONTOUR_SNR_BEAM1, 17},
    {V::ID_CONTOUR_SNR_BEAM2, 18},
    {V::ID_CONTOUR_SNR_BEAM3, 19},
    {V::ID_CONTOUR_SNR_BEAM4, -1},
    {V::ID_CONTOUR_SNR_AVERAGE, 21},
    {V::ID_CONTOUR_CORR_BEAM1, -1},
    {V::ID_CONTOUR_CORR_BEAM2, -1},
    {V::ID_CONTOUR_CORR_BEAM3, -1},
    {V::ID_CONTOUR_CORR_BEAM4, -1},
    {V::ID_CONTOUR_CORR_AVERAGE, -1},
    {V::ID_SPECTRUM_ENERGY, 230},
    {V::ID_SPECTRUM_FREQUENCY, 231},
    {V::ID_SPECTRUM_DIRECTION, 235},
    {V::ID_SPECTRUM_SPREAD, 236},
};

// Two closed ranges, 33002 to 33023 and 33042 to 33045. An id in the gap, such as 33030, is no
// quantity command.
bool IsQuantityCommand(int id)
{
    return (id >= CPEContourView::ID_CONTOUR_SPEED && id <= CPEContourView::ID_CONTOUR_CORR_AVERAGE) ||
           (id >= CPEContourView::ID_SPECTRUM_ENERGY && id <= CPEContourView::ID_SPECTRUM_SPREAD);
}

// Half away from zero, as the read-out's column and row are rounded.
int NearestIndex(double v)
{
    // A NaN would pass through clamp unchanged and cannot be converted to an int. The read-out
    // rejects -1 as outside the grid.
    if (!std::isfinite(v)) return -1;
    // 2.5 gives 3, -0.4 gives 0 and -0.5 gives -1. The clamp keeps huge values within the range of
    // int before the conversion.
    return CheckedFloatToInt<int>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

constexpr int kMarkColour = CAnnotations::kLeastUsedColour;
constexpr uint32_t kWaveMarkColour = 0xFF00FFFFu;

} // namespace

CPEContourView::CPEContourView(INoticeSink* notices, const IChartLook* look) : CPEView(notices, look) {}

CPEContourView::~CPEContourView()
{
    // The chart was given plain pointers to the layers, so they are taken off before OnDestroy
    // runs and before the members that own them are destroyed.
    RemoveLayers();
    OnDestroy();
}

int CPEContourView::QuantityFromCommand(int id)
{
    for (const CommandQuantity& c : kCommandQuantities)
        if (c.id == id) return c.quantity;
    return -1;
}

// The type of the document selects the mode of the view: callers branch on which of these two
// pointers is not null. Both are null when there is no document or it is of another kind, and the
// callers have to allow for that.
CContTSDoc* CPEContourView::ProfileDocument() const { return dynamic_cast<CContTSDoc*>(GetDocument()); }
CBurstTSProcDoc* CPEContourView::WaveDocument() const { return dynamic_cast<CBurstTSProcDoc*>(GetDocument()); }

CPEContourGraph* CPEContourView::GetContourGraph() { return dynamic_cast<CPEContourGraph*>(GetGraph()); }

// ---- Creation ----

void CPEContourView::CreateLayers(CPEGraph* graph)
{
    // A repeated call first detaches the old layers, otherwise the earlier chart would keep
    // pointers to objects that the assignments below free.
    RemoveLayers();
    if (!graph) return;
    m_contourWnd = std::make_unique<CContourWnd>(*this);
    m_legendWnd = std::make_unique<CLegendWnd>(*m_pLook);
    m_tickMaskWnd = std::make_unique<CTickMaskWnd>(graph->m_hChart);
    // Remembered apart from the graph, so that RemoveLayers detaches the layers from the very
    // chart they were added to.
    m_hLayerChart = graph->m_hChart;
    ChartAddLayer(m_hLayerChart, m_contourWnd.get(), LayerPosition::InPlot);
    ChartAddLayer(m_hLayerChart, m_legendWnd.get(), LayerPosition::OnTop);
    ChartAddLayer(m_hLayerChart, m_tickMaskWnd.get(), LayerPosition::OnTop);
}

void CPEContourView::RemoveLayers()
{
    // Detach first, free afterwards: the chart holds raw pointers to these objects. A null handle
    // means nothing was attached, and the resets are then harmless, so the method can be called at
    // any time.
    if (m_hLayerChart) {
        ChartRemoveLayer(m_hLayerChart, m_contourWnd.get());
        ChartRemoveLayer(m_hLayerChart, m_legendWnd.get());
        ChartRemoveLayer(m_hLayerChart, m_tickMaskWnd.get());
        m_hLayerChart = nullptr;
    }
    m_contourWnd.reset();
    m_legendWnd.reset();
    m_tickMaskWnd.reset();
}

void CPEContourView::OnInitialUpdate()
{
    // While a workspace loads, Serialize adds the graph itself; creating one here as well would
    // give the view two.
    if (IsLoadingWorkspace()) return;
    CreateContourGraph();
}

void CPEContourView::CreateContourGraph()
{
    CPEGraph* g = AddGraph([] { return std::make_unique<CPEContourGraph>(); });
    if (!g) return;
    CreateLayers(g);
    auto* cg = static_cast<CPEContourGraph*>(g);
    cg->InitChart();
    cg->SetQuantity(WaveDocument() ? 230 : 0);
    // Start values until the first OnUpdate brings the document's axes: a time span of one day and
    // a range from 0 to -40.
    cg->SetXScale(1, 3, 32000.0, 32001.0);
    cg->SetYScale(1, 3, 0.0, -40.0);
    cg->Rebuild();
}

// ---- Updates ----

double CPEContourView::WaveEndFrequency(int quantity) const
{
    // 0.0 stands for no end frequency: the document is not a wave document or has no processing
    // parameters.
    CBurstTSProcDoc* wave = WaveDocument();
    if (!wave) return 0.0;
    const CWaveProcParam* p = wave->WorkspaceWaveProcParam();
    if (!p) return 0.0;
    double end = GetWaveEndFrequency(*p);
    // For the quantities 235 and 236 method 4 reaches half as far. An end of 1.0 Hz becomes 0.5
    // Hz, so the frequency axis depends on the quantity shown and must be set again when that
    // changes.
    if ((quantity == 235 || quantity == 236) && GetWaveMethod(*p) == 4) end /= 2.0;
    // Applied after the halving: 0.5 Hz with a Nyquist frequency of 0.4 Hz ends at 0.4 Hz. Without
    // file information the end stays as computed.
    if (CFileInfo* info = wave->GetFileInfo()) end = std::min(end, info->m_Config.GetNyquistFrequency());
    return end;
}

double CPEContourView::ChartRange(double value) const
{
    if (!m_contourData.IsDownlooking()) return value;
    // On an axis from 0 to 20 the value 5 maps to 15, and 15 maps back to 5. The mapping is its
    // own inverse, so one method serves both directions, but it reverses the order of a pair of
    // limits.
    return m_contourData.GetRangeAxisLower() + m_contourData.GetRangeAxisUpper() - value;
}

void CPEContourView::PostSyncRange()
{
    // Sends the four m_dSync values as they stand, so a caller sets all of them first.
    PostToFrame(WM_SYNC_GRAPH_SCALE, 2, 0, {m_dSyncXMin, m_dSyncXMax, m_dSyncYMin, m_dSyncYMax});
}

void CPEContourView::OnUpdate(CPEView*, int hint, void*)
{
    // Hint 0 is ignored. Hint 2 loads the real values for an export, and any other hint sets up
    // the frame and refills the grid.
    if (hint == 0) return;
    CBurstTSProcDoc* wave = WaveDocument();
    CContTSDoc* profile = ProfileDocument();
    if (!wave && !profile) return;
    Reading reading(*this);
    // The span may be the same as before while the values behind it have changed; the flag makes
    // PrepareContour read them again.
    m_bFillStale = true;
    CPEContourGraph* g = GetContourGraph();
    if (wave) {
        m_contourData.SetTimeAxis(wave->GetStartTime(), wave->GetEndTime(), wave->GetBurstInterval());
        const CWaveProcParam* p = wave->WorkspaceWaveProcParam();
        // The end frequency depends on the quantity, so the graph's current one is used, or 230
        // while there is no graph.
        if (p)
            m_contourData.SetLinearAxis(GetWaveStartFrequency(*p), WaveEndFrequency(g ? g->GetQuantity() : 230),
                                        GetWaveFrequencyStep(*p));
    } else {
        m_contourData.SetTimeAxis(profile->GetStartTime(), profile->GetEndTime(), profile->GetAveragingInterval());
        m_contourData.SetCellAxis(profile->GetBlankingDistance(), profile->GetCellSize(), profile->GetMountingDepth(),
                                  profile->GetNumberOfCells(), profile->IsZCellLayout() != FALSE,
                                  profile->IsDownlooking(), profile->IsDepthAxis());
    }
    const double t0 = m_contourData.GetTimeAxisStart(), t1 = m_contourData.GetTimeAxisEnd();
    const double r0 = m_contourData.GetRangeAxisLower(), r1 = m_contourData.GetRangeAxisUpper();
    if (g) {
        g->SetXLimits(t0, t1);
        g->SetYLimits(r0, r1);
        // The colour range goes from the chart into the grid and is read back below, so that the
        // axis shows the range exactly as the grid holds it.
        m_contourData.SetZRange(g->m_dRightMin, g->m_dRightMax);
        g->SetXScale(1, 3, t0, t1);
        g->SetYScale(1, 3, r0, r1);
        double zMin = 0.0, zMax = 0.0;
        m_contourData.GetZRange(&zMin, &zMax);
        g->SetRightYScale(1, 3, zMin, zMax);
    }
    // Set and posted before the check for a graph, so the panes follow the document's axes even
    // when this view has none.
    m_dSyncXMin = t0;
    m_dSyncXMax = t1;
    m_dSyncYMin = r0;
    m_dSyncYMax = r1;
    PostSyncRange();
    if (!g) return;

    // The export values replace the invisible frame subsets in the chart. The flag tells the next
    // mouse move to put the frame back, because the read-out counts columns by the frame's points.
    if (hint == 2) {
        m_bExportDataLoaded = true;
        if (wave) g->LoadSpectrumData(wave);
        else g->LoadProfileData(profile);
        // The values loaded span the first to the last column's time; the axis keeps the
        // columns' outer edges, so the cells stay where they were and under the same times.
        g->SetXScale(1, 3, t0, t1);
        g->Rebuild();
        // Loading values for an export is no reason for new colours: the next fill keeps the
        // scale.
        m_bRescalePending = false;
        return;
    }
    if (wave) {
        // The burst count is clamped before it is narrowed to int: a negative count becomes 0, and
        // one beyond the int range stops at its maximum.
        g->SetFrameData(static_cast<int>(std::clamp<int64_t>(wave->GetExpectedBurstCount(), 0, INT32_MAX)),
                        wave->GetBurstIntervalDays(), wave->GetStartTime().GetDateMs(), "Frequency (Hz)", false,
                        nullptr);
    } else {
        const CGraphData& series = profile->GetGraphData();
        const double* times = nullptr;
        const float* values = nullptr;
        // This call is made for the times; the values it also returns are not used here. The times
        // place the frame's columns where the profiles really are instead of at even intervals.
        series.GetSeries(0, 0, &times, &values);
        g->SetFrameData(series.GetCount(), profile->GetAveragingIntervalDays(), profile->GetStartTime().GetDateMs(),
                        profile->IsDepthAxis() ? "Depth (m)" : "Distance (m)", profile->IsDownlooking(),
                        series.GetCount() > 0 ? times : nullptr);
    }
    // Must be set before RefreshContour, whose fill uses it up when it takes the colour scale from
    // the new values.
    m_bRescalePending = true;
    RefreshContour();
}

// ---- The grid ----

ChartRect CPEContourView::ContourClientRect() const
{
    // The result starts at 0,0 and holds a size, not a place in the window: a plot from 50 to 650
    // gives a width of 599. Without a graph the zeroed plot would give -1, which the max turns
    // into an empty rectangle.
    ChartRect plot{};
    if (CPEGraph* g = const_cast<CPEContourView*>(this)->GetGraph()) ChartGetArray(g->m_hChart, kPlotRect, &plot);
    // The cells start one pixel inside the frame's left and top lines.
    return {0, 0, std::max(0, plot.right - (plot.left + 1)), std::max(0, plot.bottom - (plot.top + 1))};
}

BOOL CPEContourView::PrepareContour()
{
    // Works in three steps: decide whether the last grid still fits, read the visible part of the
    // document if it does not, then apply a pending rescale.
    CPEContourGraph* g = GetContourGraph();
    if (!g) return FALSE;
    m_bShowCells = true;
    const ChartRect window = m_client;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    g->GetVisibleRange(xMin, xMax, yMin, yMax);
    m_contourData.SetVisibleTime(xMin, xMax);
    m_contourData.SetVisibleRange(yMin, yMax);
    const double columns = m_contourData.GetVisibleColumns(), rows = m_contourData.GetVisibleRows();
    const ChartRect client = ContourClientRect();
    // This is a reference into the grid, so the comparison below has to be made before SetPlotRect
    // changes what it refers to.
    const ChartRect& lastPlot = m_contourData.GetPlotRect();
    const bool samePlot = lastPlot.right == client.right && lastPlot.bottom == client.bottom;
    // A span of the same size elsewhere (a pan, or a zoom to another day) needs a fill as much as
    // a new size does.
    const FillSpan span{m_contourData.GetFirstVisibleTime().GetDateMs(), m_contourData.GetFirstVisibleRow()};
    // Every condition must hold to keep the grid. A pending rescale counts too, since it is
    // carried out after a fill and would be put off by returning here.
    if (columns == m_dLastVisibleColumns && rows == m_dLastVisibleRows && window.right == m_rcLastWindow.right &&
        window.bottom == m_rcLastWindow.bottom && samePlot && span == m_lastFillSpan && !m_bFillStale &&
        !m_bRescalePending && m_contourData.IsFilled())
        return TRUE;
    m_dLastVisibleColumns = columns;
    m_dLastVisibleRows = rows;
    m_rcLastWindow = window;
    m_lastFillSpan = span;
    // A grid that could not be laid out is tried again at the next paint.
    m_bFillStale = !m_contourData.SetPlotRect(&client);
    if (m_bFillStale) return FALSE;

    Reading reading(*this);
    CBurstTSProcDoc* wave = WaveDocument();
    CContTSDoc* profile = ProfileDocument();
    const int quantity = g->GetQuantity();
    IDocumentShell* shell = GetDocument() ? GetDocument()->Context().shell : nullptr;
    ++m_nFills;
    if (wave) {
        if (shell) shell->BeginProgress("Reading processed wave data...  ");
        // The grid works out the rows, times and condensing factors of the visible part and hands
        // them over with its own arrays, so the document's values go straight into the grid. The
        // profile branch below works the same way.
        m_contourData.Fill([&](const ContourFillRequest& r) {
            return wave->BuildSpectrogram(quantity, r.firstRow, r.lastRow, r.firstTime, r.lastTime,
                                          r.columnsPerGridColumn, r.rowsPerGridRow, r.times, r.values, r.rowStride);
        });
    } else if (profile) {
        const CGraphData& series = profile->GetGraphData();
        // Returns before BeginProgress, so no progress display is left without its EndProgress.
        if (series.GetCount() == 0) return FALSE;
        if (shell)
            shell->BeginProgress(dynamic_cast<CContTSProcDoc*>(profile) ? "Reading processed profile data...  "
                                                                         : "Reading raw profile data...  ");
        m_contourData.Fill([&](const ContourFillRequest& r) {
            return series.GetGrid(quantity, r.firstRow, r.lastRow, r.firstTime, r.lastTime, r.columnsPerGridColumn,
                                  r.rowsPerGridRow, r.times, r.values, r.rowStride);
        });
    } else {
        return FALSE;
    }
    if (shell) shell->EndProgress();

    if (m_bRescalePending) {
        m_bRescalePending = false;
        // From the end of a zoom until the next click the request is dropped rather than kept, so
        // the zoomed cells stay in the colours they had.
        if (!m_bZoomJustEnded) {
            // Held off during the rescale, so that anyone asking IsShowCells while the chart
            // rebuilds is not told to show cells with a half-changed scale.
            m_bShowCells = false;
            double lo = 0.0, hi = 0.0;
            // A grid without values keeps the colour scale it has.
            if (m_contourData.GetDataRange(&lo, &hi)) {
                g->SetZDataRange(lo, hi);
                m_contourData.SetZRange(lo, hi);
                if (g->m_nRightType == 3) {
                    g->SetRightYScale(1, 3, lo, hi);
                    g->Rebuild();
                }
            }
            m_bShowCells = true;
        }
    }
    return TRUE;
}

void CPEContourView::RefreshContour()
{
    CPEGraph* g = GetGraph();
    if (!g) return;
    // The plot rectangle depends on the labels and scales, so the chart is laid out before
    // PrepareContour measures it.
    ChartRebuild(g->m_hChart);
    PrepareContour();
    // A new colour scale can widen the right-axis labels and so narrow the plot: fit again.
    const ChartRect client = ContourClientRect(), fitted = m_contourData.GetPlotRect();
    // The second pass finds no rescale pending and so leaves the scale and its labels alone; that
    // is why two passes are enough and no loop is needed.
    if (client.right != fitted.right || client.bottom != fitted.bottom) PrepareContour();
    g->Redraw();
}

void CPEContourView::OnSize(int cx, int cy)
{
    CPEView::OnSize(cx, cy);
    if (CPEGraph* g = GetGraph()) {
        // The chart takes its new size before the refresh, because the grid is fitted to the
        // chart's plot rectangle.
        g->Move(0, 0, cx, cy);
        RefreshContour();
    }
}

// ---- Quantities ----

void CPEContourView::ShowQuantity(int quantity)
{
    CPEContourGraph* g = GetContourGraph();
    if (!g) return;
    // The outgoing quantity's colour range is saved under its own code before SetQuantity replaces
    // the scale. A negative code stands for no quantity and saves nothing.
    if (g->GetQuantity() >= 0) {
        double lo = 0.0, hi = 0.0;
        m_contourData.GetZRange(&lo, &hi);
        g->SetDefaultZRange(g->GetQuantity(), lo, hi);
    }
    g->SetQuantity(quantity);
    m_bRescalePending = true;
    // The scale SetQuantity has just put on the graph goes to the grid. It stays in force if the
    // coming fill finds no values to rescale from.
    m_contourData.SetZRange(g->m_dRightMin, g->m_dRightMax);
    double zMin = 0.0, zMax = 0.0;
    m_contourData.GetZRange(&zMin, &zMax);
    g->SetRightYScale(1, 3, zMin, zMax);
    if (CBurstTSProcDoc* wave = WaveDocument()) {
        if (const CWaveProcParam* p = wave->WorkspaceWaveProcParam()) {
            // Changing from 230 to 235 can halve the end frequency, so the axis and its rows are
            // laid out again for the new quantity.
            m_contourData.SetLinearAxis(GetWaveStartFrequency(*p), WaveEndFrequency(quantity),
                                        GetWaveFrequencyStep(*p));
            g->SetYScale(1, 3, m_contourData.GetRangeAxisLower(), m_contourData.GetRangeAxisUpper());
        }
    }
    // The rows may have moved with the new axis, so the zoom limits are snapped to cell edges
    // again.
    if (m_bZoomed) OnChartZoomIn(g);
    g->Rebuild();
    RefreshContour();
}

void CPEContourView::OnQuantityCommand(int id)
{
    // A command without a code passes -1 on, so the view then shows no quantity rather than
    // keeping the old one.
    ShowQuantity(QuantityFromCommand(id));
    PostToFrame(WM_REFRESH_PROFILE_PANE);
}

bool CPEContourView::IsQuantityCommandChecked(int id) const
{
    const CPEGraph* g = const_cast<CPEContourView*>(this)->GetGraph();
    // Several commands share the code -1. Without the last test all of them would appear checked
    // while the graph shows no quantity.
    return g && IsQuantityCommand(id) && QuantityFromCommand(id) == g->GetQuantity() && g->GetQuantity() != -1;
}

void CPEContourView::AddCommands(CCommandTable& table)
{
    CPEView::AddCommands(table);
    // Each handler keeps its own copy of the id, since it runs long after the loop has ended.
    for (const CommandQuantity& c : kCommandQuantities)
        table.Set(c.id, [this, id = c.id] { OnQuantityCommand(id); },
                  [this, id = c.id] { return CCommandTable::Checked(GetGraph() != nullptr, IsQuantityCommandChecked(id)); });
    // The chart menu's customisation and export of the contour, which the chart alone cannot draw.
    table.Set(ID_CHART_CUSTOMIZE, [this] { OnChartCustomize(); },
              [this] { return CCommandTable::EnabledIf(CommandGraph() != nullptr); });
    // The export needs the output host as well as a graph, while the customisation above is
    // enabled by a graph alone.
    table.Set(ID_CHART_EXPORT_DATA, [this] { OnChartExportData(); },
              [this] { return CCommandTable::EnabledIf(m_pOutput && CommandGraph()); });
    // Printing and its preview go through the window's output, the picture of the graph.
    for (const int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        table.Set(id, [this, id] { if (m_pOutput) m_pOutput->Print(*this, id == ID_FILE_PRINT_PREVIEW); },
                  [this] { return CCommandTable::EnabledIf(m_pOutput && CommandGraph()); });
}

// ---- Zoom ----

void CPEContourView::SnapZoom(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    // The zoomed state has its own right-axis limits. Copying the current ones keeps the colour
    // scale the same in and out of a zoom.
    SetChartDouble(h, kZoomRMin, graph->m_dRightMin);
    SetChartDouble(h, kZoomRMax, graph->m_dRightMax);
    double x0 = GetChartDouble(h, kZoomXMin), x1 = GetChartDouble(h, kZoomXMax);
    double y0 = GetChartDouble(h, kZoomYMin), y1 = GetChartDouble(h, kZoomYMax);
    // The limits move outwards, the start down and the end up, so a cell cut by the zoom box is
    // shown whole. With hourly columns edged on the hour, 10:20 to 12:40 becomes 10:00 to 13:00.
    x0 = m_contourData.SnapTimeDown(x0);
    x1 = m_contourData.SnapTimeUp(x1);
    y0 = m_contourData.SnapRangeDown(y0);
    y1 = m_contourData.SnapRangeUp(y1);
    SetChartDouble(h, kZoomXMin, x0);
    SetChartDouble(h, kZoomXMax, x1);
    SetChartDouble(h, kZoomYMin, y0);
    SetChartDouble(h, kZoomYMax, y1);
    CContTSDoc* profile = ProfileDocument();
    // With raw pings the panes are not told of the zoom.
    if (!(profile && profile->m_bRawPings)) {
        // Outside a zoom the zoom limits do not describe what is visible, so the full axis limits
        // are sent instead.
        if (ChartGetInt(h, kZoomed) == 0) {
            x0 = GetChartDouble(h, kXMin);
            x1 = GetChartDouble(h, kXMax);
            y0 = GetChartDouble(h, kYMin);
            y1 = GetChartDouble(h, kYMax);
        }
        // The panes take range values, not the chart's coordinates of them.
        m_dSyncXMin = x0;
        m_dSyncXMax = x1;
        // Mirroring reverses the order: on a downlooking axis from 0 to 20 the limits 5 and 8
        // become 15 and 12. Taking min and max sends 12 to 15.
        m_dSyncYMin = std::min(ChartRange(y0), ChartRange(y1));
        m_dSyncYMax = std::max(ChartRange(y0), ChartRange(y1));
        PostSyncRange();
    }
    RefreshContour();
}

void CPEContourView::OnChartZoomIn(CPEGraph* graph)
{
    SnapZoom(graph);
    CPEView::OnChartZoomIn(graph);
    // Set last, so the refresh inside SnapZoom can still carry out a pending rescale. The flag
    // makes the next click end the zoom instead of setting a mark.
    m_bZoomJustEnded = true;
}

// Shares the path of zooming in: once the chart reports that it is no longer zoomed, SnapZoom
// sends the panes the full axes.
void CPEContourView::OnChartZoomOut(CPEGraph* graph) { SnapZoom(graph); }

void CPEContourView::OnChartZoomX(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    if (ChartGetInt(h, kAllowZoom) != 8) return;
    // Snaps the time limits alone, and unlike SnapZoom posts nothing to the panes.
    SetChartDouble(h, kZoomXMin, m_contourData.SnapTimeDown(GetChartDouble(h, kZoomXMin)));
    SetChartDouble(h, kZoomXMax, m_contourData.SnapTimeUp(GetChartDouble(h, kZoomXMax)));
    RefreshContour();
}

void CPEContourView::OnChartZoomY(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    if (ChartGetInt(h, kAllowZoom) != 8) return;
    // The counterpart for the range limits; the time limits stay as the chart has them.
    SetChartDouble(h, kZoomYMin, m_contourData.SnapRangeDown(GetChartDouble(h, kZoomYMin)));
    SetChartDouble(h, kZoomYMax, m_contourData.SnapRangeUp(GetChartDouble(h, kZoomYMax)));
    RefreshContour();
}

// While the lock is set, mouse moves leave the chart's cursor where it is. The next click releases
// it.
void CPEContourView::OnChartHotSpot(CPEGraph*) { m_bHotSpotLock = true; }


// ---- Mouse ----

void CPEContourView::ClearCursor(HCHART h)
{
    // Changes settings without drawing; the callers redraw the chart afterwards.
    ChartSetInt(h, kCursorSubset, 0);
    ChartSetInt(h, kCursorPoint, 0);
    ChartSetInt(h, kCursorMode, 0);
    ChartSetInt(h, kCursorReadout, 0);
}

void CPEContourView::ClearReadout()
{
    CPEGraph* g = GetGraph();
    if (!g) return;
    HCHART h = g->m_hChart;
    ClearCursor(h);
    // The empty line as before the first read-out.
    ChartSetInt(h, kTableSelect, 0);
    // Each read-out sets the column to the length of its text, so the starting width has to be
    // restored along with the empty cell.
    const int width = CPEContourGraph::kReadoutWidth;
    ChartSetElement(h, kTableWidths, 0, &width);
    ChartSetCell(h, kTableCells, 0, 0, "");
    g->Redraw();
}

std::string CPEContourView::ReadoutText(double x, double v, double value) const
{
    // x is a date in days whose fraction is the time of day: 32000.5 reads 12:00:00. The date
    // follows the locale, the time has a fixed form.
    const COleDateTime t(x);
    const std::string date = t.FormatLocaleDate(), time = t.Format("%H:%M:%S");
    const char* format = WaveDocument() ? "Time: %s %s, Frequency: %7.2f, Value: %7.3f"
                                        : "Time: %s %s, Dist: %7.2f, Value: %7.3f";
    return StrPrintf(format, date.c_str(), time.c_str(), v, value);
}

void CPEContourView::OnChartMouseMove(CPEGraph* graph)
{
    if (!graph || m_contourData.GetLevels() == -1) return;
    // An export has put real values in place of the frame. Hint 1 brings the frame back before any
    // point index is taken from the chart.
    if (m_bExportDataLoaded) {
        OnUpdate(nullptr, 1, nullptr);
        m_bExportDataLoaded = false;
    }
    const bool wave = WaveDocument() != nullptr;
    // A profile document gives a read-out in each selecting mode, a wave document in
    // SELECT_PROFILE alone.
    if (!(ProfileDocument() && m_nSelectMode != SELECT_NONE) && !(wave && m_nSelectMode == SELECT_PROFILE)) return;
    HCHART h = graph->m_hChart;
    double x = 0.0, y = 0.0;
    if (!graph->GetCursorValue(x, y)) {
        // Outside the plot the cursor goes away unless a hot spot holds it. The text of the last
        // read-out stays.
        if (ChartGetInt(h, kCursorMode) != 0 && !m_bHotSpotLock) {
            ChartSetInt(h, kCursorMode, 0);
            ChartSetInt(h, kCursorReadout, 0);
            graph->Redraw();
        }
        return;
    }
    const int i = graph->GetPointIndex(x);
    double px = 0.0;
    float py = 0.0f;
    ChartGetCell(h, kXDates, 0, i, &px);
    ChartGetCell(h, kYData, 0, i, &py);
    if (py != -99999.0f) {
        if (ChartGetInt(h, kCursorMode) == 0) {
            ChartSetInt(h, kCursorMode, m_nSelectMode == SELECT_PROFILE ? 1 : 4);
            ChartSetInt(h, kCursorReadout, 1);
        }
        if (!m_bHotSpotLock) {
            ChartSetInt(h, kCursorSubset, 0);
            // In SELECT_PROFILE the cursor follows the column under the mouse; in other modes its
            // point stays 0.
            ChartSetInt(h, kCursorPoint, m_nSelectMode == SELECT_PROFILE ? i : 0);
        }
    }
    if (!m_contourData.IsFilled()) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    graph->GetVisibleRange(xMin, xMax, yMin, yMax);
    const double perColumn = std::max(m_contourData.GetColumnsPerGridColumn(), 1.0);
    // Turns a chart point into a grid column. With the first visible point at 100, the mouse at
    // 130 and 10 columns to each grid column, c is 3.
    const int c = NearestIndex((i - graph->GetPointIndex(xMin)) / perColumn);
    if (c < 0 || c >= m_contourData.GetGridColumns()) return;
    const int r = m_contourData.RowIndexOf(y);
    const double v = m_contourData.RowValue(r);
    // Rows counted from the edge the grid starts at, then in grid rows.
    const int rowsFromEdge = m_contourData.IsDownlooking() ? r - m_contourData.RowIndexOf(yMin)
                                                            : m_contourData.RowIndexOf(yMax) - r;
    // g counts grid rows: with more rows than pixels a grid row stands for several rows.
    const double perRow = std::max(m_contourData.GetRowsPerGridRow(), 1.0);
    // With 3 rows to a grid row, 7 rows from the edge is 2.33 and so grid row 2.
    const int g = NearestIndex(rowsFromEdge / perRow);
    if (g < 0 || g >= m_contourData.GetGridRows()) return;
    const double value = m_contourData.CellValue(c, g);
    // The column's own time is preferred to the mouse position; x steps in when the chart holds 0
    // for the column.
    const std::string text = ReadoutText(px != 0.0 ? px : x, v, value);
    ChartSetInt(h, kTableSelect, 0);
    const int length = static_cast<int>(text.size());
    ChartSetElement(h, kTableWidths, 0, &length);
    ChartSetCell(h, kTableCells, 0, 0, text.c_str());
    // Draws the table alone, so a mouse move does not redraw the whole contour.
    ChartDrawTable(h);
}

void CPEContourView::OnChartClick(CPEGraph* graph)
{
    if (!graph) return;
    m_bHotSpotLock = false;
    // The click that follows a zoom in belongs to the zoom and is used up here.
    if (m_bZoomJustEnded) {
        m_bZoomJustEnded = false;
        return;
    }
    if (m_nSelectMode == SELECT_NONE) return;
    double x = 0.0, y = 0.0;
    if (!graph->GetCursorValue(x, y)) return;
    HCHART h = graph->m_hChart;
    const int i = graph->GetPointIndex(x);
    if (WaveDocument()) {
        if (m_nSelectMode != SELECT_PROFILE) return;
        const int k = graph->MarkPoint(-1);
        // One time mark shows the burst last clicked: the previous click's mark goes.
        graph->m_timeMarks.RemoveAt(0);
        double kx = 0.0;
        ChartGetCell(h, kXDates, 0, k, &kx);
        // Labels count from 1 while indexes count from 0: burst index 0 is labelled TP1.
        graph->m_timeMarks.Add(StrPrintf("|TP%d", k + 1), kx, k, 5, static_cast<int>(kWaveMarkColour));
        graph->Rebuild();
        PostToFrame(WM_SELECTION_INDEX_CHANGED, 0, k);
        return;
    }
    CContTSDoc* profile = ProfileDocument();
    if (!profile) return;
    ChartHotSpot hs;
    ChartGetArray(h, kHotSpot, &hs);
    // A click on an existing mark removes it, with subset as its index in the list. Both hot-spot
    // tests come before the code that adds marks, otherwise the click would set another one on
    // top. Kind 9 addresses the cell marks, kind 10 the time marks.
    if (hs.kind == 9) {
        graph->m_cellMarks.RemoveAt(hs.subset);
        graph->Rebuild();
        PostToFrame(WM_REFRESH_TIMESERIES_PANE, graph->GetQuantity());
        return;
    }
    if (hs.kind == 10) {
        graph->m_timeMarks.RemoveAt(hs.subset);
        graph->Rebuild();
        PostToFrame(WM_REFRESH_PROFILE_PANE);
        return;
    }
    // Shift or SELECT_TIMESERIES marks the row under the mouse for the time series pane; any other
    // click here marks the column.
    if ((m_shiftDown && m_shiftDown()) || m_nSelectMode == SELECT_TIMESERIES) {
        const int r = m_contourData.RowIndexOf(y);
        double position = m_contourData.RowValue(r);
        if (profile->IsDepthAxis()) position = -position;
        // The line goes where the chart draws the row.
        position = ChartRange(position);
        // Z cells are numbered from 0 and other cells from 1: row 4 is RC4 in a Z layout and RC5
        // otherwise. The row index itself is stored unchanged.
        graph->m_cellMarks.Add(StrPrintf("|RC%d", m_contourData.IsZCell() ? r : r + 1), position, r, 0, kMarkColour);
        PostToFrame(WM_REFRESH_TIMESERIES_PANE, graph->GetQuantity());
        ClearCursor(h);
        graph->Redraw();
        return;
    }
    double ix = 0.0;
    ChartGetCell(h, kXDates, 0, i, &ix);
    const int count = graph->m_timeMarks.Add(StrPrintf("|TP%d", i + 1), ix, i, 0, kMarkColour);
    if (count > 0) {
        // Add returns the number of marks, so the new one is the last. Its index is noted before
        // MoveTo, so that it is in place if the move brings a selection change back to this view.
        m_nPendingTimeMark = count - 1;
        profile->MoveTo(i);
        PostToFrame(WM_REFRESH_PROFILE_PANE);
    }
    ClearCursor(h);
    graph->Redraw();
}

int CPEContourView::OnSelectionIndexChanged(long index)
{
    CPEGraph* g = GetGraph();
    if (!g) return 1;
    // long is wider than int on some platforms; the index is limited rather than cut off.
    const int n = static_cast<int>(std::clamp<long>(index, INT32_MIN, INT32_MAX));
    if (WaveDocument()) {
        g->MarkPoint(n);
        // MarkPoint puts its plain line in place of the time marks. The burst a click has just
        // marked (the frame tells the view of its own click) keeps the click's mark.
        const int marks = g->m_timeMarks.GetCount();
        if (marks > 0 && g->m_timeMarks.GetTag(marks - 1) == n) g->m_timeMarks.Apply();
        g->Rebuild();
        return 1;
    }
    if (!ProfileDocument()) return 1;
    // Takes away the mark of the previous selection, so that moving through the profiles does not
    // leave a trail of marks.
    if (m_nCurrentTimeMark != -1) g->m_timeMarks.RemoveAt(m_nCurrentTimeMark);
    if (m_nPendingTimeMark != -1) {
        m_nCurrentTimeMark = m_nPendingTimeMark;
        m_nPendingTimeMark = -1;
    }
    double x = 0.0;
    ChartGetCell(g->m_hChart, kXDates, 0, n, &x);
    const int count = g->m_timeMarks.Add(StrPrintf("|TP%d", n + 1), x, n, 0, kMarkColour);
    // Remembers the new mark for removal at the next selection change; -1 says that there is none
    // to remove.
    m_nCurrentTimeMark = count > 0 ? count - 1 : -1;
    g->Rebuild();
    PostToFrame(WM_REFRESH_PROFILE_PANE);
    return 1;
}

// The frame clears the cell mark of the time series; nothing of the view depends on it.
int CPEContourView::OnClearCellMark() { return 1; }

// ---- Workspace ----

void CPEContourView::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CPEContourGraph* g = GetContourGraph();
        if (!g) return;
        // The graph goes first and the quantity after it as 32 bits. Loading reads them in the
        // same order, so a change here must be made on both sides.
        g->Serialize(ar);
        ar << static_cast<int32_t>(g->GetQuantity());
        return;
    }
    CPEGraph* added = AddGraph([] { return std::make_unique<CPEContourGraph>(); });
    if (!added) return;
    auto* g = static_cast<CPEContourGraph*>(added);
    // The layers are attached before any state is read, so the chart can already draw the contour
    // when it is rebuilt at the end.
    CreateLayers(g);
    g->Serialize(ar);
    g->BuildMenu();
    int32_t quantity = 0;
    ar >> quantity;
    g->SetQuantity(quantity);
    // Follows SetQuantity, which rewrites the title, the left label and the right scale; the axes
    // are put on the chart once those are settled.
    g->ApplyAxes();
    g->Rebuild();
}
