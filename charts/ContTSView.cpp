#include "ContTSView.h"

#include "ContTSDoc.h"
#include "GraphIds.h"
#include "SyncScale.h"

#include <algorithm>

namespace {

// The commands of the graph types, from ID_TS_SPEED on.
constexpr int kCommandTypes[] = {
    13, 14, 15, 16, 17, 19, 18, 20,  // 32968 .. 32975: speed .. velocity Z (Y before X)
    21, 22, 23, 24,                  // 32976 .. 32979: velocity along beams 1 .. 4
    25, 26, 27, 28, 29,              // 32980 .. 32984: signal strength of the beams, average
    30, 31, 32, 33, 34,              // 32985 .. 32989: correlation of the beams, average
    10, 11, 12,                      // 32990 .. 32992: status, system, ensemble counter
    0, 1, 2, 3, 5, 4,                // 32993 .. 32998: speed and direction .. signal strength
    7, 8, 9,                         // 32999 .. 33001: sensors, attitude, analog inputs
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
    if (id < ID_TS_FIRST || id > ID_TS_LAST)
        return -1;
    return kCommandTypes[id - ID_TS_FIRST];
}

int CContTSView::QuantityToCellGraphType(int quantity)
{
    if (quantity >= 0 && quantity <= 11)
        return quantity + 13;
    if (quantity >= 17 && quantity <= 26)
        return quantity + 8;
    return -1;
}

CContTSDoc* CContTSView::Document() const { return dynamic_cast<CContTSDoc*>(GetDocument()); }

void CContTSView::AddGraphType(CPEGraph* graph, int type)
{
    auto* g = dynamic_cast<CContTSGraph*>(graph);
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
        if (type <= 5 && (cells > 1 || instrument == 0)) {
            cell = AskDepthCell(std::max(cells, 1));
            if (cell == -1)
                return;
        }
        g->AddAxis(type, cell, zCell);
    }
    g->ApplyAxes();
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

bool CContTSView::OnViewCommand(int id)
{
    if (id >= ID_TS_FIRST && id <= ID_TS_LAST) {
        OnGraphCommand(id);
        return true;
    }
    return CPaneView::OnViewCommand(id);
}

void CContTSView::OnGraphCommand(int id) { AddGraphType(GetGraph(), CommandToGraphType(id)); }

CContTSView::CommandState CContTSView::OnUpdateGraphCommand(int id)
{
    CommandState state;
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
        ts->InitChart();
        ts->CreateDefaultAxes();
        ts->ApplyAxes();
        ts->Rebuild();
    }
}

bool CContTSView::GetViewCommandState(int id, bool& enabled, bool& checked)
{
    if (CommandToGraphType(id) < 0) return false;
    const CommandState s = OnUpdateGraphCommand(id);
    enabled = s.enabled;
    checked = s.checked;
    return true;
}
