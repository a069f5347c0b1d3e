/*
 * Creates a pane's default graph at start, reloads its graphs on a non-zero hint and archives
 * them.
 */
#include "charts/PaneView.h"

#include "charts/GraphSection.h"

void CPaneView::OnInitialUpdate()
{
    CPEView::OnInitialUpdate();
    if (!IsLoadingWorkspace())
        CreateDefaultGraph();
}

void CPaneView::OnUpdate(CPEView*, int hint, void*)
{
    if (hint != 0)
        LoadAllGraphs();
}

void CPaneView::Serialize(CArchive& ar) { SerializeGraphs(*this, ar, GraphClass()); }
