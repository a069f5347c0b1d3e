// CPaneView: what the panes beside a frame's contour view share: the partner contour view, the
// default graph made on the first update (unless a workspace is being read), a reload of every
// graph on a non-zero update hint or ID_WINDOW_REFRESH, and the workspace section of graphs.
#pragma once

#include "charts/PEView.h"
#include "charts/documents/DocumentShell.h"

class CPaneView : public CPEView, public IArchivedView {
public:
    using CPEView::CPEView;

    // The frame's contour view (a CPEContourView); set by whoever creates the pane.
    void SetContourView(CPEView* contour) { m_pContourView = contour; }
    CPEView* GetContourView() const { return m_pContourView; }

    virtual void CreateDefaultGraph() = 0;
    void OnInitialUpdate() override;
    void OnUpdate(CPEView* sender, int hint, void* object) override;
    void Serialize(CArchive& ar) override;

protected:
    // Makes the pane's kind of graph.
    virtual GraphFactory GraphClass() const = 0;
    // The contour view's graph, or nullptr.
    CPEGraph* ContourGraph() const { return m_pContourView ? m_pContourView->GetGraph() : nullptr; }

    CPEView* m_pContourView = nullptr;
};
