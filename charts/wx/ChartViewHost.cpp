#include "charts/wx/ChartViewHost.h"

#include "platform/chart/CairoCanvas.h"
#include "platform/chart/wx/ChartWindow.h"

#include <algorithm>

ChartViewHost::ChartViewHost(wxWindow* parent, wxWindowID id, std::unique_ptr<CPEView> view)
    : wxWindow(parent, id), m_view(std::move(view))
{
    m_view->SetReadingListener([this](bool reading) {
        if (reading) m_busy.emplace();
        else m_busy.reset();
    });
    Bind(wxEVT_SIZE, &ChartViewHost::OnSize, this);
    // The window's id may be a pane's id among the program's commands: the command rules of
    // the frames round it must not judge (and disable) the view's window.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        if (e.GetEventObject() != this) e.Skip();
    }, GetId());
    AttachGraphs();
}

ChartViewHost::~ChartViewHost()
{
    DestroyChildren();
    m_windows.clear();
    m_view->SetReadingListener(nullptr);
    m_view.reset();
}

ChartWindow* ChartViewHost::FindChartWindow(const CPEGraph* graph) const
{
    if (!graph) return nullptr;
    const auto it = std::find_if(m_windows.begin(), m_windows.end(),
                                 [&](const ChartWindow* w) { return w->GetChart() == graph->GetChart(); });
    return it == m_windows.end() ? nullptr : *it;
}

void ChartViewHost::AttachGraphs()
{
    std::erase_if(m_windows, [&](ChartWindow* w) {
        if (m_view->FindGraph(w->GetChart())) return false;
        w->Destroy();
        return true;
    });
    for (CPEGraph* g : m_view->m_graphs)
        if (g->IsChartWindow() && !FindChartWindow(g)) {
            auto* window = new ChartWindow(this, g->m_nControlId, g->GetChart());
            // The view places its charts; the window follows.
            window->SetFollowsWindowSize(false);
            m_windows.push_back(window);
        }
    LayoutCharts();
}

void ChartViewHost::OnSize(wxSizeEvent& e)
{
    LayoutCharts();
    e.Skip();
}

// The view moves its charts to their grid cells; each window follows its chart, and a chart
// whose last rendering is of another size is laid out and rendered again.
void ChartViewHost::LayoutCharts()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    m_view->OnSize(size.x, size.y);
    for (CPEGraph* g : m_view->m_graphs) {
        ChartWindow* window = FindChartWindow(g);
        if (!window) continue;
        const ChartRect r = ChartGetWindowRect(g->GetChart());
        const int width = r.right - r.left, height = r.bottom - r.top;
        window->SetSize(r.left, r.top, width, height);
        if (r.IsEmpty()) continue;
        const CairoCanvas* image = ChartLastImage(g->GetChart());
        if (!image || image->Width() != width || image->Height() != height) g->Rebuild();
    }
}
