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

void CPaneView::AddCommands(CCommandTable& table)
{
    CPEView::AddCommands(table);
    table.Set(ID_WINDOW_REFRESH, [this] { OnUpdate(nullptr, 1, nullptr); }, nullptr);
}
