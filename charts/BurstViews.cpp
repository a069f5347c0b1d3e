/*
 * Turns menu commands, document updates, mouse events and workspace archives into calls on the
 * charts of the wave frames. A command id goes through QuantityFromCommand to an axis type or a
 * spectrum code, the graph changes its axes or spectrum, and LoadGraphData then fills it from
 * WaveDocument. The base class holds this path, while the derived views supply the command rows,
 * the graph class and the load. CreateDefaultGraph sets a graph up without loading data; that
 * follows with an update of non-zero hint or a quantity command.
 */
#include "charts/BurstViews.h"

#include "charts/GraphSection.h"
#include "charts/SyncScale.h"
#include "charts/documents/BurstTSDoc.h"
#include "platform/Archive.h"
#include "records/FileInfo.h"

using namespace chartprop;

namespace {

// The second column holds spectrum codes instead of axis types, so QuantityFromCommand(33049)
// gives 232 in this view.
constexpr WaveCommandRow kContourCommands[] = {
    {CBurstContourView::ID_DIRSPEC_AST, CBurstContourGraph::kAstSpectrum},
    {CBurstContourView::ID_DIRSPEC_VELOCITY, CBurstContourGraph::kVelocitySpectrum},
    {CBurstContourView::ID_DIRSPEC_PRESSURE, CBurstContourGraph::kPressureSpectrum}};

} // namespace

// ---- CWaveView ----

CBurstTSDoc* CWaveView::WaveDocument() const { return dynamic_cast<CBurstTSDoc*>(GetDocument()); }

void CWaveView::OnInitialUpdate()
{
    // During a workspace load Serialize adds the graphs, and a default graph made here would stand
    // beside them.
    if (!IsLoadingWorkspace()) CreateDefaultGraph();
}

void CWaveView::OnUpdate(CPEView*, int hint, void*)
{
    if (hint == 0) return;
    LoadAllGraphs();
}

void CWaveView::CreateDefaultGraph()
{
    CPEGraph* g = AddViewGraph();
    if (!g) return;
    g->InitChart();
    g->CreateDefaultAxes();
    FinishGraph(g);
}

// The axis change is applied before the load, so the data are fetched for the axes as they now
// stand.
void CWaveView::ShowQuantity(CPEGraph* graph, int type)
{
    if (!graph) return;
    graph->AddQuantityAxis(type);
    graph->ApplyAxes();
    LoadGraphData(graph);
}

int CWaveView::QuantityFromCommand(int id) const { return CommandAxisType(QuantityRows(), id); }

void CWaveView::AddCommands(CCommandTable& table)
{
    // The closures below keep the id by value because the loop variable is gone when they run.
    // They ask for the graph at that moment, so one added after this call is found too.
    CPEView::AddCommands(table);
    for (const WaveCommandRow& row : QuantityRows())
        table.Set(row.id, [this, id = row.id] { ShowQuantity(GetGraph(), QuantityFromCommand(id)); },
                  [this, id = row.id] { return CCommandTable::Checked(GetGraph() != nullptr, IsCommandChecked(id)); });
}

bool CWaveView::IsCommandChecked(int id)
{
    // An id outside the view's rows gives type -1 and counts as unchecked without a search.
    CPEGraph* g = GetGraph();
    const int type = QuantityFromCommand(id);
    // Wave subsets keep parameter -1: an axis of the type is found with -1.
    return g && type >= 0 && g->FindAxis(type, -1) != -1;
}

CPEGraph* CWaveView::AddViewGraph()
{
    return AddGraph([this] { return NewGraph(); });
}

void CWaveView::FinishGraph(CPEGraph* graph)
{
    graph->ApplyAxes();
    graph->Rebuild();
}

void CWaveView::Serialize(CArchive& ar)
{
    // The factory calls the virtual NewGraph, so graphs read from the archive get the class of the
    // derived view.
    SerializeGraphs(*this, ar, [this] { return NewGraph(); });
}

// ---- CBurstView ----

void CBurstView::CreateDefaultGraph()
{
    auto* g = static_cast<CBurstGraph*>(AddViewGraph());
    if (!g) return;
    g->InitChart();
    // Both values are set before the default axes are made, so HasFourthBeam already answers for
    // this document. Without a document the graph keeps three beams and an unset flag.
    if (CBurstTSDoc* doc = WaveDocument()) {
        if (CFileInfo* info = doc->GetFileInfo()) g->m_nBeams = info->m_Config.m_Beams;
        g->m_bXb3rp = doc->IsXb3rpInstrument() != FALSE;
    }
    g->CreateDefaultAxes();
    FinishGraph(g);
}

BOOL CBurstView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CBurstGraph*>(graph);
    return g ? g->LoadData(WaveDocument()) : FALSE;
}

// ---- CBurstTSView ----

BOOL CBurstTSView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CBurstTSGraph*>(graph);
    return g ? g->LoadData(WaveDocument()) : FALSE;
}

// Lets the chart cursor follow the mouse from data point to data point while a burst is being
// picked. The X value under the mouse is turned into a point index, and the cursor is placed on
// that point of subset 0.
void CBurstTSView::OnChartMouseMove(CPEGraph* graph)
{
    if (m_nSelectMode != SELECT_PROFILE || !graph) return;
    HCHART h = graph->m_hChart;
    double x = 0.0, y = 0.0;
    if (graph->GetCursorValue(x, y)) {
        const int i = graph->GetPointIndex(x);
        double px = 0.0;
        float py = kMissingValue;
        ChartGetCell(h, kXDates, 0, i, &px);
        ChartGetCell(h, kYData, 0, i, &py);
        // py starts as missing, so a cell that the read leaves unfilled is treated like a missing
        // sample: the cursor stays where it was.
        if (py == kMissingValue) return;
        if (ChartGetInt(h, kCursorMode) == 0) {
            ChartSetInt(h, kCursorMode, 1);
            ChartSetInt(h, kCursorReadout, 1);
        }
        // The lock holds the cursor on its point; it also keeps the branch below from hiding it.
        if (!m_bHotSpotLock) {
            ChartSetInt(h, kCursorSubset, 0);
            ChartSetInt(h, kCursorPoint, i);
        }
    } else if (ChartGetInt(h, kCursorMode) != 0 && !m_bHotSpotLock) {
        ChartSetInt(h, kCursorMode, 0);
        ChartSetInt(h, kCursorReadout, 0);
        graph->Redraw();
    }
}

void CBurstTSView::OnChartClick(CPEGraph* graph)
{
    if (m_nSelectMode != SELECT_PROFILE || !graph) return;
    // With -1 no index is given, and the point MarkPoint returns goes to the frame.
    // OnSelectionIndexChanged takes the other way and marks an index received from the frame.
    const int k = graph->MarkPoint(-1);
    graph->Rebuild();
    PostToFrame(WM_SELECTION_INDEX_CHANGED, 0, k);
}

int CBurstTSView::OnSelectionIndexChanged(long index)
{
    if (CPEGraph* g = GetGraph()) {
        g->MarkPoint(static_cast<int>(index));
        g->Rebuild();
    }
    return 1;
}

// ---- CBurstTSProcView ----

void CBurstTSProcView::ShowQuantity(CPEGraph* graph, int type)
{
    if (!graph) return;
    int mode = 0, xType = 0;
    double min = 0.0, max = 0.0;
    // The X scale is read before the axis changes and written back after the load, so a range set
    // by either step does not replace the one on display. The second ApplyAxes puts the restored
    // scale into effect.
    graph->GetXScale(mode, xType, min, max);
    graph->AddQuantityAxis(type);
    graph->ApplyAxes();
    LoadGraphData(graph);
    graph->SetXScale(mode, xType, min, max);
    graph->ApplyAxes();
}

int CBurstTSProcView::SyncScale(int code, const std::array<double, 4>& range)
{
    SyncTimeSeriesScale(*this, code, range);
    return 1;
}

// ---- CBurstProcView ----

BOOL CBurstProcView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CBurstProcGraph*>(graph);
    return g ? g->LoadData(WaveDocument()) : FALSE;
}

void CBurstProcView::ToggleFixedScaling(CPEGraph* graph, int axisKey)
{
    if (!graph) return;
    // The base toggles first, so the follow-up works from the new state of the check.
    CPEView::ToggleFixedScaling(graph, axisKey);
    FollowFixedScalingCheck(graph);
}

// ---- CBurstContourView ----

std::span<const WaveCommandRow> CBurstContourView::QuantityRows() const { return kContourCommands; }


CBurstContourGraph* CBurstContourView::GetContourGraph() { return dynamic_cast<CBurstContourGraph*>(GetGraph()); }

void CBurstContourView::CreateDefaultGraph()
{
    auto* g = static_cast<CBurstContourGraph*>(AddViewGraph());
    if (!g) return;
    g->InitChart();
    // This graph shows one spectrum instead of a list of axes, so a spectrum code is chosen where
    // the other views create default axes.
    g->SetSpectrum(CBurstContourGraph::kAstSpectrum);
    g->Rebuild();
}

BOOL CBurstContourView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CBurstContourGraph*>(graph);
    return g ? g->LoadData(WaveDocument()) : FALSE;
}

void CBurstContourView::AddCommands(CCommandTable& table)
{
    // The base class has just tied the same ids to ShowQuantity. Setting them again afterwards
    // makes them call ShowSpectrum, so the order matters.
    CWaveView::AddCommands(table);
    for (const WaveCommandRow& row : QuantityRows())
        table.Set(row.id, [this, id = row.id] { ShowSpectrum(QuantityFromCommand(id)); },
                  [this, id = row.id] { return CCommandTable::Checked(GetGraph() != nullptr, IsCommandChecked(id)); });
}

bool CBurstContourView::IsCommandChecked(int id)
{
    const CBurstContourGraph* g = GetContourGraph();
    const int code = QuantityFromCommand(id);
    return g && code >= 0 && g->GetQuantity() == code;
}

void CBurstContourView::ShowSpectrum(int code)
{
    CBurstContourGraph* g = GetContourGraph();
    if (!g) return;
    g->SetSpectrum(code);
    LoadGraphData(g);
}

void CBurstContourView::ToggleFixedScaling(CPEGraph* graph, int)
{
    auto* g = dynamic_cast<CBurstContourGraph*>(graph);
    if (!g) return;
    // A flip that returns 1 means the check is now on.
    if (FlipFixedScalingCheck(g) == 1) g->EnableFixedScaling();
    else g->DisableFixedScaling();
    g->Rebuild();
}

void CBurstContourView::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A graph is made if there is none, so that the section holds a graph and its code. No
        // graph count is written, and the loading branch relies on finding exactly one.
        if (!GetContourGraph()) CreateDefaultGraph();
        CBurstContourGraph* g = GetContourGraph();
        if (!g) throw CArchiveException(CArchiveException::fileError, "spectrum contour view: no chart", 0);
        g->Serialize(ar);
        ar << static_cast<int32_t>(g->GetQuantity());
        return;
    }
    auto* g = static_cast<CBurstContourGraph*>(AddViewGraph());
    if (!g) throw CArchiveException(CArchiveException::badLength, "spectrum contour view: no chart", ar.GetPosition());
    g->Serialize(ar);
    g->BuildMenu();
    int32_t code = 0;
    ar >> code;
    // The code follows the graph's section in the archive, so the spectrum can be set only after
    // the graph has been read.
    g->SetSpectrum(code);
    FinishGraph(g);
}
