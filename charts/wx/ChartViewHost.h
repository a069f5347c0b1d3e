// ChartViewHost: the window of a chart view. It owns the view and one ChartWindow per graph of
// the view, each at its graph's cell of the view's grid; it gives the view its size (the view
// lays the charts out) and shows a wait cursor while the view reads its document. The charts
// notify the view themselves (the view is their listener); their windows feed them the mouse
// and the keys.
#pragma once

#include "charts/PEView.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <memory>
#include <optional>
#include <vector>

class ChartWindow;

class ChartViewHost : public wxWindow {
public:
    ChartViewHost(wxWindow* parent, wxWindowID id, std::unique_ptr<CPEView> view);
    // The chart windows go first, then the view with its charts.
    ~ChartViewHost() override;

    CPEView& GetView() { return *m_view; }
    // Gives every graph of the view a chart window and drops the windows of charts the view no
    // longer has; called after the view added or removed graphs.
    void AttachGraphs();
    // The window showing the graph's chart, or nullptr.
    ChartWindow* FindChartWindow(const CPEGraph* graph) const;

private:
    void OnSize(wxSizeEvent& e);
    void LayoutCharts();

    std::unique_ptr<CPEView> m_view;
    std::vector<ChartWindow*> m_windows;  // children
    std::optional<wxBusyCursor> m_busy;   // while the view reads
};
