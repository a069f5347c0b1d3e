/*
 * Turns toolbar commands into axis toggles on the view's chart and reloads the series afterwards.
 * One table maps a command id to a graph type; AddGraphType then takes the depth cells from the
 * marks on the contour graph or from a dialog. The axes must be in place before the load, because
 * the load fills the subsets they carry, and the user's X range has to be read before it and put
 * back after it. New charts, for this view or for all chart views of a document, come from the
 * same factory.
 */
#include "charts/ContTSView.h"

#include "charts/SyncScale.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/GraphIds.h"

#include <algorithm>

namespace {

// The graph type each command of the "Current" toolbar toggles.
struct CommandType {
    int id, type;
};
// AddCommands and CommandToGraphType both walk this table, so a command missing here is neither
// registered nor mapped. The pairs follow no arithmetic rule: ID_TS_VELOCITY_Y precedes
// ID_TS_VELOCITY_X yet gives 19 against 18, and ID_TS_AMP_ALL precedes ID_TS_SNR_ALL yet gives 5
// against 4.
constexpr CommandType kCommandTypes[] = {
    {CContTSView::ID_TS_SPEED, 13},
    {CContTSView::ID_TS_DIRECTION, 14},
    {CContTSView::ID_TS_VELOCITY_EAST, 15},
    {CContTSView::ID_TS_VELOCITY_NORTH, 16},
    {CContTSView::ID_TS_VELOCITY_UP, 17},
    {CContTSView::ID_TS_VELOCITY_Y, 19},
    {CContTSView::ID_TS_VELOCITY_X, 18},
    {CContTSView::ID_TS_VELOCITY_Z, 20},
    {CContTSView::ID_TS_VELOCITY_BEAM1, 21},
    {CContTSView::ID_TS_VELOCITY_BEAM2, 22},
    {CContTSView::ID_TS_VELOCITY_BEAM3, 23},
    {CContTSView::ID_TS_VELOCITY_BEAM4, 24},
    {CContTSView::ID_TS_SNR_BEAM1, 25},
    {CContTSView::ID_TS_SNR_BEAM2, 26},
    {CContTSView::ID_TS_SNR_BEAM3, 27},
    {CContTSView::ID_TS_SNR_BEAM4, 28},
    {CContTSView::ID_TS_SNR_AVERAGE, 29},
    {CContTSView::ID_TS_CORR_BEAM1, 30},
    {CContTSView::ID_TS_CORR_BEAM2, 31},
    {CContTSView::ID_TS_CORR_BEAM3, 32},
    {CContTSView::ID_TS_CORR_BEAM4, 33},
    {CContTSView::ID_TS_CORR_AVERAGE, 34},
    {CContTSView::ID_TS_STATUS, 10},
    {CContTSView::ID_TS_SYSTEM, 11},
    {CContTSView::ID_TS_ENSEMBLE_COUNTER, 12},
    {CContTSView::ID_TS_SPEED_DIRECTION, 0},
    {CContTSView::ID_TS_ENU_VELOCITY, 1},
    {CContTSView::ID_TS_XYZ_VELOCITY, 2},
    {CContTSView::ID_TS_BEAM_VELOCITY, 3},
    {CContTSView::ID_TS_AMP_ALL, 5},
    {CContTSView::ID_TS_SNR_ALL, 4},
    {CContTSView::ID_TS_SENSORS, 7},
    {CContTSView::ID_TS_ATTITUDE, 8},
    {CContTSView::ID_TS_ANALOG_INPUTS, 9},
};

CPEView::GraphFactory MakeGraph()
{
    return [] { return std::make_unique<CContTSGraph>(); };
}

} // namespace

CContTSView::CContTSView(INoticeSink* notices, const IChartLook* look) : CPaneView(notices, look) {}

CPEView::GraphFactory CContTSView::GraphClass() const { return MakeGraph(); }

int CContTSView::CommandToGraphType(int id)
{
    for (const CommandType& c : kCommandTypes)
        if (c.id == id)
            return c.type;
    return -1;
}

int CContTSView::QuantityToCellGraphType(int quantity)
{
    // Quantities 12 to 16 have no per-cell type. The offset drops from 13 to 8 across that gap so
    // that the types stay contiguous: 11 gives 24 and 17 gives 25.
    if (quantity >= 0 && quantity <= 11)
        return quantity + 13;
    if (quantity >= 17 && quantity <= 26)
        return quantity + 8;
    return -1;
}

// Null without a document or with one of another class, so callers test the result or hand it to
// LoadData, which answers FALSE.
CContTSDoc* CContTSView::Document() const { return dynamic_cast<CContTSDoc*>(GetDocument()); }

void CContTSView::AddGraphType(CPEGraph* graph, int type)
{
    auto* g = dynamic_cast<CContTSGraph*>(graph);
    // An unmapped command arrives as type -1 and ends here with the chart untouched.
    if (!g || type < 0 || type > CContTSGraph::kLastCellType)
        return;
    CContTSDoc* doc = Document();
    const bool zCell = doc && doc->IsZCellLayout();
    int mode = 0, scaleType = 0;
    double min = 0.0, max = 0.0;
    g->GetXScale(mode, scaleType, min, max);

    if (IsPerCellGraphType(type)) {
        CPEGraph* contour = ContourGraph();
        if (!contour || contour->m_cellMarks.GetCount() == 0)
            return;
        g->AddCellAxis(type, contour->m_cellMarks, zCell);
    } else {
        int cell = -1;
        const int cells = doc ? doc->GetNumberOfCells() : 1;
        const int instrument = doc ? doc->GetInstrumentKind() : 0;
        // Types above 5 need no cell and keep -1. The dialog is skipped for a one-cell file unless
        // the instrument kind is 0; without a document the defaults (1 cell, kind 0) still ask.
        if (type <= 5 && (cells > 1 || instrument == 0)) {
            cell = AskDepthCell(std::max(cells, 1));
            if (cell == -1)
                return;
        }
        g->AddAxis(type, cell, zCell);
    }
    g->ApplyAxes();
    // Runs after a removed or refused axis too, since the result of the toggle is not looked at.
    LoadGraphData(g);
    g->SetXScale(mode, scaleType, min, max);
    g->ApplyAxes();
    // The load rebuilt the chart over the document's whole span: build it again so that the
    // range in effect is the user's.
    g->Rebuild();
}

int CContTSView::AskDepthCell(int cells)
{
    if (!m_pDepthCellRunner)
        return -1;
    CContTSDoc* doc = Document();
    CDepthCellDlg dlg;
    dlg.m_bZCell = doc && doc->IsZCellLayout();
    dlg.m_nCells = cells;
    dlg.m_dRefDepth = 0.0;
    dlg.m_dCellSize = doc ? doc->GetCellSize() : 1.0;
    dlg.m_dBlanking = doc ? doc->GetBlankingDistance() : 0.0;
    dlg.m_nCellNumber = dlg.SpinMin();
    if (dlg.DoModal(*m_pDepthCellRunner) != CDepthCellDlg::IDOK)
        return -1;
    // The dialog keeps the number within its spin range: the cells' numbers from the base.
    const int index = dlg.m_nCellNumber - dlg.SpinMin();
    // The dialog numbers cells from SpinMin, callers from 0: with a base of 1, cell number 4
    // becomes index 3. An index outside the cells counts as Cancel.
    return index >= 0 && index < cells ? index : -1;
}

void CContTSView::CreateDefaultGraph()
{
    auto* g = dynamic_cast<CContTSGraph*>(AddGraph(MakeGraph()));
    if (!g)
        return;
    g->InitChart();
    g->CreateDefaultAxes();
    g->ApplyAxes();
    g->Rebuild();
}

BOOL CContTSView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CContTSGraph*>(graph);
    if (!g)
        return FALSE;
    Reading reading(*this);
    return g->LoadData(Document());
}

BOOL CContTSView::SyncScale(int code, const std::array<double, 4>& range)
{
    return SyncTimeSeriesScale(*this, code, range);
}

void CContTSView::AddCommands(CCommandTable& table)
{
    CPaneView::AddCommands(table);
    // The handlers hold this view's pointer, so they may run only while the view exists.
    for (const CommandType& c : kCommandTypes)
        table.Set(c.id, [this, id = c.id] { OnGraphCommand(id); }, [this, id = c.id] {
            const CommandState s = OnUpdateGraphCommand(id);
            return CCommandTable::Checked(s.enabled, s.checked);
        });
}

void CContTSView::OnGraphCommand(int id) { AddGraphType(GetGraph(), CommandToGraphType(id)); }

CContTSView::CommandState CContTSView::OnUpdateGraphCommand(int id)
{
    CommandState state;
    // Depends on the order of the ids: a per-cell command numbered from ID_TS_STATUS upward would
    // stay enabled without cell marks.
    if (id < ID_TS_STATUS) {
        CPEGraph* contour = ContourGraph();
        state.enabled = contour && contour->m_cellMarks.GetCount() > 0;
    }
    const int type = CommandToGraphType(id);
    CPEGraph* g = GetGraph();
    state.checked = g && type >= 0 && g->FindAxis(type, -1) != -1;
    return state;
}

void RecreateGraphs(CContTSDoc& doc)
{
    IDocumentShell* shell = doc.Context().shell;
    if (!shell)
        return;
    for (IArchivedView* v : shell->GetViewList()) {
        auto* view = dynamic_cast<CPEView*>(v);
        if (!view)
            continue;
        CPEGraph* g = view->AddGraph(MakeGraph());
        auto* ts = dynamic_cast<CContTSGraph*>(g);
        if (!ts)
            continue;
        // The same steps in the same order as in CreateDefaultGraph; LoadData is not called here.
        ts->InitChart();
        ts->CreateDefaultAxes();
        ts->ApplyAxes();
        ts->Rebuild();
    }
}
