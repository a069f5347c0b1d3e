/*
 * Keeps a profile graph in step with the contour graph beside it. ShowQuantity copies the
 * contour's quantity, Y range and time marks, then LoadGraphData draws the profiles from the
 * document.
 */
#include "charts/ProfileView.h"

#include "charts/SyncScale.h"
#include "charts/documents/ContTSDoc.h"

using namespace chartprop;

namespace {

CPEView::GraphFactory MakeGraph()
{
    return [] { return std::make_unique<CProfileGraph>(); };
}

} // namespace

CProfileView::CProfileView(INoticeSink* notices, const IChartLook* look) : CPaneView(notices, look) {}

CPEView::GraphFactory CProfileView::GraphClass() const { return MakeGraph(); }

CContTSDoc* CProfileView::Document() const { return dynamic_cast<CContTSDoc*>(GetDocument()); }

void CProfileView::CreateDefaultGraph()
{
    auto* g = dynamic_cast<CProfileGraph*>(AddGraph(MakeGraph()));
    if (!g)
        return;
    g->InitChart();
    g->CreateDefaultAxes();
    g->DisableFixedScaling();
    g->ApplyAxes();
    g->Rebuild();
}

void CProfileView::ShowQuantity(CPEGraph* graph, int quantity, bool zCell)
{
    auto* g = dynamic_cast<CProfileGraph*>(graph);
    CPEGraph* contour = ContourGraph();
    if (!g || !contour)
        return;
    // SetQuantity goes before AddQuantityAxis, which hands the stored quantity to its subsets and,
    // without marks, must overwrite the title just written.
    g->SetQuantity(contour->GetQuantity());
    g->SetYRange(contour->m_dYMin, contour->m_dYMax);
    g->AddQuantityAxis(quantity, contour->m_timeMarks, zCell);
    g->ApplyAxes();
    LoadGraphData(g);
    // While the contour is zoomed, the Y range last kept by SyncProfileScale takes the place of
    // the one set above; LoadData has already rebuilt the chart, so a second Rebuild follows.
    if (m_pContourView->m_bZoomed) {
        g->SetYScale(1, 3, m_dSyncYMin, m_dSyncYMax);
        g->Rebuild();
    }
}

BOOL CProfileView::LoadGraphData(CPEGraph* graph)
{
    auto* g = dynamic_cast<CProfileGraph*>(graph);
    if (!g)
        return FALSE;
    Reading reading(*this);
    return g->LoadData(Document());
}

void CProfileView::ToggleFixedScaling(CPEGraph* graph, int axisKey)
{
    CPEView::ToggleFixedScaling(graph, axisKey);
    if (graph)
        FollowFixedScalingCheck(graph);
}

BOOL CProfileView::SyncScale(int code, const std::array<double, 4>& range)
{
    return SyncProfileScale(*this, code, range);
}
