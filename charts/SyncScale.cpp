#include "charts/SyncScale.h"

#include "charts/PEView.h"

namespace {

// Keeps the range as the view's sync range; the view's graph, or nullptr.
CPEGraph* KeepSyncRange(CPEView& view, const std::array<double, 4>& range)
{
    CPEGraph* g = view.GetGraph();
    if (!g)
        return nullptr;
    view.m_dSyncXMin = range[0];
    view.m_dSyncXMax = range[1];
    view.m_dSyncYMin = range[2];
    view.m_dSyncYMax = range[3];
    return g;
}

// Codes 3 to 5 zoom, 6 undoes the zoom; true when the code was one of them.
bool FollowZoom(CPEGraph& g, int code, const std::array<double, 4>& range)
{
    if (code >= 3 && code <= 5) {
        g.Zoom(code, range[0], range[1], range[2], range[3]);
        return true;
    }
    if (code == 6) {
        g.UndoZoom();
        return true;
    }
    return false;
}

} // namespace

BOOL SyncTimeSeriesScale(CPEView& view, int code, const std::array<double, 4>& range)
{
    CPEGraph* g = KeepSyncRange(view, range);
    if (!g)
        return TRUE;
    if (code == 0 || code == 2)
        g->SetXScale(1, 3, range[0], range[1]);
    else
        FollowZoom(*g, code, range);
    g->ApplyAxes();
    g->Rebuild();
    return TRUE;
}

BOOL SyncProfileScale(CPEView& view, int code, const std::array<double, 4>& range)
{
    CPEGraph* g = KeepSyncRange(view, range);
    if (!g)
        return TRUE;
    if (code == 1 || code == 2)
        g->SetYScale(1, 3, range[2], range[3]);
    else
        FollowZoom(*g, code, range);
    g->Rebuild();
    return TRUE;
}
