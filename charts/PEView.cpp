#include "charts/PEView.h"

#include "charts/documents/MyDocument.h"

using namespace chartprop;

CPEView::CPEView(INoticeSink* notices, const IChartLook* look)
    : m_pNotices(notices ? notices : &SilentNotices()), m_pLook(look ? look : &DefaultChartLook())
{
}

CPEView::~CPEView()
{
    OnDestroy();
    SetDocument(nullptr);
}

void CPEView::SetDocument(CMyDocument* doc)
{
    if (m_pDocument == doc)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(*this);
    m_pDocument = doc;
    if (m_pDocument)
        m_pDocument->AddView(*this);
}

CPEView::Reading::Reading(CPEView& view) : m_view(view)
{
    if (m_view.m_nReadings++ == 0 && m_view.m_readingListener) m_view.m_readingListener(true);
}

CPEView::Reading::~Reading()
{
    if (--m_view.m_nReadings == 0 && m_view.m_readingListener) m_view.m_readingListener(false);
}

void CPEView::LoadAllGraphs()
{
    Reading reading(*this);
    for (CPEGraph* g : m_graphs) LoadGraphData(g);
}

CPEGraph* CPEView::AddGraph(const GraphFactory& runtimeClass)
{
    if (!runtimeClass) return nullptr;
    std::unique_ptr<CPEGraph> graph = runtimeClass();
    if (!graph) return nullptr;
    graph->SetNotices(m_pNotices);
    graph->SetLook(m_pLook);
    if (!graph->Create(this, 3000 + static_cast<int>(m_graphs.size()))) return nullptr;
    graph->m_nGridRow = 0;
    graph->m_nGridColumn = 0;
    m_nRows = std::max(m_nRows, 1);
    m_nColumns = std::max(m_nColumns, 1);
    m_graphs.push_back(graph.release());
    return m_graphs.back();
}

CPEGraph* CPEView::GetGraph() { return m_graphs.empty() ? nullptr : m_graphs.front(); }

CPEGraph* CPEView::FindGraph(HCHART chart)
{
    if (!chart) return nullptr;
    for (CPEGraph* g : m_graphs)
        if (g->m_hChart == chart) return g;
    return nullptr;
}

void CPEView::SetSelectMode(int mode)
{
    m_nSelectMode = mode;
    CPEGraph* g = GetGraph();
    if (!g) return;
    HCHART h = g->m_hChart;
    struct ModeCursor {
        int mode, cursor, readout;
    };
    static constexpr ModeCursor kModes[] = {
        {SELECT_NONE, 0, 0}, {SELECT_TIMESERIES, 4, 1}, {SELECT_PROFILE, 1, 1}};
    for (const ModeCursor& m : kModes)
        if (m.mode == mode) {
            ChartSetInt(h, kCursorMode, m.cursor);
            ChartSetInt(h, kCursorReadout, m.readout);
            g->Redraw();
        }
    ChartSetInt(h, kCursorSubset, 0);
    ChartSetInt(h, kCursorPoint, 0);
}

const CCommandTable& CPEView::Commands()
{
    if (!m_bCommandsMade) {
        m_bCommandsMade = true;
        AddCommands(m_commands);
    }
    return m_commands;
}

void CPEView::AddCommands(CCommandTable& table)
{
    table.Add(ID_FILE_EXPORT_GRAPH_DATA, [this] { OnExportGraphData(); }, CCommandTable::Enabled);
    table.Add(ID_VIEW_ZOOM_OUT, [this] { OnZoomOut(); }, [this] { return CCommandTable::EnabledIf(IsZoomOutEnabled()); });
    // The view prints its graph; its preview is a contour view's alone.
    for (const int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT})
        table.Add(id, [this] { OnFilePrint(); }, [this] { return CCommandTable::EnabledIf(GetGraph() != nullptr); });
    table.Add(ID_FILE_PRINT_PREVIEW, [] {}, CCommandTable::Disabled);
}

void CPEView::OnExportGraphData()
{
    if (CPEGraph* g = GetGraph()) g->ShowExportDialog();
}

void CPEView::OnZoomOut()
{
    CPEGraph* g = GetGraph();
    if (!g) return;
    g->UndoZoom();
    m_bZoomed = false;
}

void CPEView::OnFilePrint()
{
    if (CPEGraph* g = GetGraph()) g->Print();
}

void CPEView::OnSize(int cx, int cy)
{
    m_client = {0, 0, cx, cy};
    if (m_nRows <= 0 || m_nColumns <= 0) return;
    for (CPEGraph* g : m_graphs)
        g->Move(cx * g->m_nGridColumn / m_nColumns, cy * g->m_nGridRow / m_nRows, cx / m_nColumns, cy / m_nRows);
}

bool CPEView::OnEraseBkgnd()
{
    for (CPEGraph* g : m_graphs)
        if (g->IsChartWindow()) return true;
    return false;
}

void CPEView::OnDestroy()
{
    // An open scaling dialog goes first so that it never keeps a dangling view.
    if (IScalingDialog* d = m_pScalingDialog) {
        m_pScalingDialog = nullptr;
        d->Close();
    }
    for (CPEGraph* g : m_graphs) {
        g->DestroyChart();
        delete g;
    }
    m_graphs.clear();
}

void CPEView::OnChartCommand(HCHART chart, int controlId, int code)
{
    OnCommand(static_cast<uint32_t>(code) << 16 | (static_cast<uint32_t>(controlId) & 0xFFFFu), chart);
}

bool CPEView::OnCommand(uint32_t wParam, HCHART from)
{
    const int code = static_cast<int>(wParam >> 16);
    const int id = static_cast<int>(wParam & 0xFFFFu);
    CPEGraph* g = FindGraph(from);
    if (!g || code < 3953 || code > 3982) return false;
    switch (code) {
    case chartcode::kHotSpot: OnChartHotSpot(g); break;
    case chartcode::kMenu: OnChartMenu(g); break;
    case chartcode::kAxisMenu: OnChartAxisMenu(g); break;
    case 3957: OnChartCursorReset(g); break;
    case chartcode::kQuery: OnChartQuery(g, id); break;
    case chartcode::kZoomIn: OnChartZoomIn(g); break;
    case chartcode::kZoomOut: OnChartZoomOut(g); break;
    case chartcode::kMenuReduced: OnChartMenuReduced(g); break;
    case chartcode::kMouseMove: OnChartMouseMove(g); break;
    case chartcode::kClick: OnChartClick(g); break;
    case 3974: OnChartMenuQuery(g); break;
    case chartcode::kCustomMenu: OnChartCustomMenu(g); break;
    case chartcode::kZoomX: OnChartZoomX(g); break;
    case chartcode::kZoomY: OnChartZoomY(g); break;
    default: break;
    }
    return true;
}

void CPEView::OnUpdate(CPEView*, int, void*) {}

void CPEView::ShowScalingDialog(CPEGraph* graph, int axisKey, ChartPoint point)
{
    if (m_pScalingDialog) {
        m_pScalingDialog->Activate();
        return;
    }
    // Without a dialog factory (the dialog is not built yet) "Scaling..." does nothing.
    if (!m_scalingFactory || !graph) return;
    m_pScalingDialog = m_scalingFactory(*this, graph, graph->GetAxis(axisKey), point);
}

void CPEView::OnScalingDialogClosed() { m_pScalingDialog = nullptr; }

void CPEView::ToggleFixedScaling(CPEGraph* graph, int axisKey)
{
    CPEAxis* axis = graph ? graph->GetAxis(axisKey) : nullptr;
    if (!axis) return;
    if (FlipFixedScalingCheck(graph) == 1) axis->FixScales();
    else axis->ReleaseScales();
    graph->Rebuild();
}

void CPEView::FollowFixedScalingCheck(CPEGraph* graph)
{
    int check = 0;
    const int fixed = graph->FindMenuItem(ChartMenuCommand::FixedScaling);
    if (fixed >= 0) ChartGetCell(graph->m_hChart, kMenuChecks, fixed, 0, &check);
    if (check == 1) graph->EnableFixedScaling();
    else graph->DisableFixedScaling();
    graph->Rebuild();
}

int CPEView::FlipFixedScalingCheck(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    const int fixed = graph->FindMenuItem(ChartMenuCommand::FixedScaling);
    if (fixed < 0) return 0;
    int check = 0;
    ChartGetCell(h, kMenuChecks, fixed, 0, &check);
    check = check == 0 ? 1 : 0;
    ChartSetCell(h, kMenuChecks, fixed, 0, &check);
    return check;
}

void CPEView::OnChartHotSpot(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    ChartHotSpot hs;
    if (!ChartGetArray(h, kHotSpot, &hs)) return;
    if (hs.kind != 3 && hs.kind != 5) return;
    const int mode = ChartGetInt(h, kCursorMode);
    if (mode < 4) return;
    ChartSetInt(h, kCursorMode, 2);
    ChartSetInt(h, kCursorPoint, hs.point);
    ChartSetInt(h, kCursorMode, mode);
}

void CPEView::OnChartMenu(CPEGraph* graph) { graph->BuildMenu(); }

void CPEView::OnChartAxisMenu(CPEGraph* graph)
{
    m_nAxisUnderCursor = graph->GetAxisAtCursor();
    graph->BuildReducedMenu();
}

void CPEView::OnChartCursorReset(CPEGraph* graph)
{
    ChartSetInt(graph->m_hChart, kCursorSubset, 0);
    ChartSetInt(graph->m_hChart, kCursorPoint, 0);
}

int CPEView::OnChartQuery(CPEGraph* graph, int) { return ChartGetInt(graph->m_hChart, kQueryResult); }

void CPEView::OnChartMenuReduced(CPEGraph* graph) { graph->BuildReducedMenu(); }

void CPEView::OnChartZoomIn(CPEGraph*) { m_bZoomed = true; }

// The command goes to the view as a command of its own would (a view may route it).
void CPEView::OnChartZoomOut(CPEGraph*) { Commands().Run(ID_VIEW_ZOOM_OUT); }

void CPEView::OnChartMenuQuery(CPEGraph* graph) { graph->BuildReducedMenu(); }

void CPEView::OnChartCustomMenu(CPEGraph* graph)
{
    if (m_nAxisUnderCursor < 0) return;
    HCHART h = graph->m_hChart;
    switch (graph->GetChosenMenuCommand()) {
    case ChartMenuCommand::RefreshWindow: OnUpdate(nullptr, 1, nullptr); break;
    case ChartMenuCommand::FixedScaling: ToggleFixedScaling(graph, m_nAxisUnderCursor); break;
    case ChartMenuCommand::Scaling: {
        ChartPoint pt;
        graph->GetCursorPoint(pt);
        ShowScalingDialog(graph, m_nAxisUnderCursor, pt);
        break;
    }
    case ChartMenuCommand::Customize:
        graph->BuildMenu();
        ChartCustomizeDialog(h);
        break;
    case ChartMenuCommand::ExportData: ChartExportDialog(h); break;
    case ChartMenuCommand::Print: ChartPrint(h, 1, nullptr); break;
    case ChartMenuCommand::None: break;
    }
}
