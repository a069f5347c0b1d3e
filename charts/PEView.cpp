/*
 * Runs a set of charts for one view: a chart's notification enters at OnCommand, is matched to its
 * graph by chart handle and goes to a virtual handler that derived views may replace. Menu choices
 * take a second step through the command table, whose entries find their graph with CommandGraph.
 * Two fields carry context between these steps: m_menuChart, set just while a chart's menu runs or
 * queries a command, and m_nAxisUnderCursor, kept from the opening of the axis menu until an item
 * is chosen. The graph list holds owning raw pointers, which OnDestroy frees.
 */
#include "charts/PEView.h"

#include "charts/documents/MyDocument.h"

#include <utility>

using namespace chartprop;

CPEView::CPEView(INoticeSink* notices, const IChartLook* look)
    : m_pNotices(notices ? notices : &SilentNotices()), m_pLook(look ? look : &DefaultChartLook())
{
}

// OnDestroy may already have run as a window message; it leaves an empty graph list and no dialog,
// so a second call finds nothing to do.
CPEView::~CPEView()
{
    OnDestroy();
    SetDocument(nullptr);
}

void CPEView::SetDocument(CMyDocument* doc)
{
    // Without this test, setting the same document again would take the view off its list and add
    // it anew.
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
    // The count is tested before it grows: the first reading (0 to 1) tells the listener, a nested
    // one (1 to 2) stays silent. The destructor mirrors this, speaking at 1 to 0 and not at 2 to
    // 1.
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

// Returns nullptr when there is no factory, the factory makes nothing or Create fails; the
// unique_ptr then deletes the graph and the list stays as it was. Control ids count up from 3000
// by list size, so the third graph gets 3002.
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
    // The grid starts at 0 by 0, for which OnSize places nothing; a first graph makes it at least
    // 1 by 1 and a larger grid is kept.
    m_nRows = std::max(m_nRows, 1);
    m_nColumns = std::max(m_nColumns, 1);
    m_graphs.push_back(graph.release());
    return m_graphs.back();
}

CPEGraph* CPEView::GetGraph() { return m_graphs.empty() ? nullptr : m_graphs.front(); }

// A null handle is turned away first, as it would otherwise match a graph whose chart is not
// created yet.
CPEGraph* CPEView::FindGraph(HCHART chart)
{
    if (!chart) return nullptr;
    for (CPEGraph* g : m_graphs)
        if (g->m_hChart == chart) return g;
    return nullptr;
}

// The mode is remembered even when there is no graph to apply it to. A mode outside the table
// leaves cursor and readout alone but still resets the cursor's subset and point to 0.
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
        // Set before the call, so that an AddCommands which itself asks for Commands() gets the
        // table being filled instead of recursing.
        m_bCommandsMade = true;
        AddCommands(m_commands);
    }
    return m_commands;
}

void CPEView::AddCommands(CCommandTable& table)
{
    const auto hasGraph = [this] { return CCommandTable::EnabledIf(CommandGraph() != nullptr); };
    // Every chart view reloads its graphs on a non-zero hint.
    table.Add(ID_WINDOW_REFRESH, [this] { OnUpdate(nullptr, 1, nullptr); }, CCommandTable::Enabled);
    table.Add(ID_FILE_EXPORT_GRAPH_DATA, [this] { OnExportGraphData(); }, CCommandTable::Enabled);
    table.Add(ID_VIEW_ZOOM_OUT, [this] { OnZoomOut(); }, [this] { return CCommandTable::EnabledIf(IsZoomOutEnabled()); });
    // The items of the chart's own menu act on the axis under the cursor when the menu opened.
    table.Add(ID_CHART_FIXED_SCALING, [this] {
        if (CPEGraph* g = CommandGraph()) ToggleFixedScaling(g, m_nAxisUnderCursor);
    }, [this] {
        CPEGraph* g = CommandGraph();
        return CCommandTable::Checked(g != nullptr, g && IsFixedScalingChecked(g));
    });
    table.Add(ID_CHART_SCALING, [this] {
        CPEGraph* g = CommandGraph();
        ChartPoint pt;
        if (g) g->GetCursorPoint(pt);
        ShowScalingDialog(g, m_nAxisUnderCursor, pt);
    }, hasGraph);
    table.Add(ID_CHART_CUSTOMIZE, [this] { CustomizeChart(CommandGraph()); }, hasGraph);
    table.Add(ID_CHART_EXPORT_DATA, [this] { OnExportGraphData(); }, hasGraph);
    // The view prints its graph; its preview is a contour view's alone.
    for (const int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT})
        table.Add(id, [this] { OnFilePrint(); }, hasGraph);
    table.Add(ID_FILE_PRINT_PREVIEW, [] {}, CCommandTable::Disabled);
}

// Outside a chart's menu m_menuChart is null, FindGraph gives nullptr and the first graph is
// taken.
CPEGraph* CPEView::CommandGraph()
{
    CPEGraph* g = FindGraph(m_menuChart);
    return g ? g : GetGraph();
}

void CPEView::OnExportGraphData()
{
    if (CPEGraph* g = CommandGraph()) g->ShowExportDialog();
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
    if (CPEGraph* g = CommandGraph()) g->Print();
}

void CPEView::OnSize(int cx, int cy)
{
    // Stored before the grid test, so GetClientRect is right even for a view that has no graphs
    // yet.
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
        // Cleared before Close, since closing calls back into OnScalingDialogClosed; the local
        // copy keeps the dialog reachable.
        m_pScalingDialog = nullptr;
        d->Close();
    }
    for (CPEGraph* g : m_graphs) {
        g->DestroyChart();
        delete g;
    }
    m_graphs.clear();
}

// False means a chart of another owner or an unknown code. True says only that a handler was
// called, even one that chose to do nothing, and the value of OnChartQuery is dropped here.
bool CPEView::OnCommand(const ChartNotification& n)
{
    CPEGraph* g = FindGraph(n.chart);
    if (!g) return false;
    switch (n.code) {
    case chartcode::kHotSpot: OnChartHotSpot(g); break;
    case chartcode::kMenu: OnChartMenu(g); break;
    case chartcode::kAxisMenu: OnChartAxisMenu(g); break;
    case chartcode::kCursorReset: OnChartCursorReset(g); break;
    case chartcode::kQuery: OnChartQuery(g, n.controlId); break;
    case chartcode::kZoomIn: OnChartZoomIn(g); break;
    case chartcode::kZoomOut: OnChartZoomOut(g); break;
    case chartcode::kMenuReduced: OnChartMenuReduced(g); break;
    case chartcode::kMouseMove: OnChartMouseMove(g); break;
    case chartcode::kClick: OnChartClick(g); break;
    case chartcode::kMenuQuery: OnChartMenuQuery(g); break;
    case chartcode::kCustomMenu: OnChartCustomMenu(g); break;
    case chartcode::kZoomX: OnChartZoomX(g); break;
    case chartcode::kZoomY: OnChartZoomY(g); break;
    default: return false;
    }
    return true;
}

std::optional<ChartMenuState> CPEView::ChartMenuItemState(HCHART chart, int place)
{
    const CPEGraph* g = FindGraph(chart);
    const int id = g ? g->GetMenuCommand(place) : 0;
    if (id == 0) return std::nullopt;
    // While the command's state is worked out, CommandGraph must answer with this chart and not
    // the first one. The former value is put back afterwards, so nested use keeps its own chart.
    const HCHART outer = std::exchange(m_menuChart, chart);
    const CommandUpdate update = Commands().Update(id);
    m_menuChart = outer;
    return ChartMenuState{update.enabled, update.checked};
}

void CPEView::OnUpdate(CPEView*, int, void*) {}

// One dialog serves the view: while it is open, a further request just activates it and ignores
// the new graph, axis and point.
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
    // Tested before the check is flipped, so an unknown axis key leaves the menu's check
    // unchanged.
    if (!axis) return;
    if (FlipFixedScalingCheck(graph) == 1) axis->FixScales();
    else axis->ReleaseScales();
    graph->Rebuild();
}

// Unlike ToggleFixedScaling, this reads the check without flipping it and acts on the whole graph,
// not one axis.
void CPEView::FollowFixedScalingCheck(CPEGraph* graph)
{
    if (IsFixedScalingChecked(graph)) graph->EnableFixedScaling();
    else graph->DisableFixedScaling();
    graph->Rebuild();
}

bool CPEView::IsFixedScalingChecked(const CPEGraph* graph)
{
    const int fixed = graph->FindMenuItem(ID_CHART_FIXED_SCALING);
    int check = 0;
    if (fixed >= 0) ChartGetCell(graph->m_hChart, kMenuChecks, fixed, 0, &check);
    return check == 1;
}

// The check lives in the engine, addressed by the item's place in the menu, so it is read back
// each time; 0 becomes 1 and any other value becomes 0.
int CPEView::FlipFixedScalingCheck(CPEGraph* graph)
{
    HCHART h = graph->m_hChart;
    const int fixed = graph->FindMenuItem(ID_CHART_FIXED_SCALING);
    if (fixed < 0) return 0;
    int check = 0;
    ChartGetCell(h, kMenuChecks, fixed, 0, &check);
    check = check == 0 ? 1 : 0;
    ChartSetCell(h, kMenuChecks, fixed, 0, &check);
    return check;
}

// Moves the cursor to the hot spot's point, for kinds 3 and 5 and cursor modes from 4 up.
// SELECT_TIMESERIES sets mode 4, so it responds; SELECT_NONE (0) and SELECT_PROFILE (1) do not.
// The point is set under mode 2, then the former mode returns.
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
    // Recorded now because the cursor may have moved by the time an item is chosen; a negative key
    // makes OnChartCustomMenu ignore the choice.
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

// Enables the Zoom Out command until OnZoomOut clears the flag.
void CPEView::OnChartZoomIn(CPEGraph*) { m_bZoomed = true; }

// The command goes to the view as a command of its own would (a view may route it).
void CPEView::OnChartZoomOut(CPEGraph*) { Commands().Run(ID_VIEW_ZOOM_OUT); }

void CPEView::OnChartMenuQuery(CPEGraph* graph) { graph->BuildReducedMenu(); }

void CPEView::OnChartCustomMenu(CPEGraph* graph)
{
    if (m_nAxisUnderCursor < 0) return;
    const HCHART outer = std::exchange(m_menuChart, graph->m_hChart);
    Commands().Run(graph->GetChosenMenuCommand());
    m_menuChart = outer;
}

void CPEView::CustomizeChart(CPEGraph* graph)
{
    if (!graph) return;
    graph->BuildMenu();
    ChartCustomizeDialog(graph->m_hChart);
}
