#include "shell/wx/DataFrameLayout.h"

#include "shell/FrameLayout.h"

#include <algorithm>

FittingToolBar::FittingToolBar(wxWindow* parent, long style) : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, &FittingToolBar::OnOverflowClick, this);
}

int FittingToolBar::NaturalLength() const
{
    const wxSize hint = GetHintSize(Vertical() ? wxAUI_DOCK_LEFT : wxAUI_DOCK_TOP);
    const int overflow = m_overflowVisible && m_overflowSizerItem ? m_art->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE) : 0;
    return (Vertical() ? hint.y : hint.x) - overflow;
}

int FittingToolBar::Thickness() const
{
    const wxSize hint = GetHintSize(Vertical() ? wxAUI_DOCK_LEFT : wxAUI_DOCK_TOP);
    return Vertical() ? hint.x : hint.y;
}

wxSize FittingToolBar::FitLength(int available)
{
    // At least the gripper, one tool and the overflow button.
    const int tool = GetToolCount() > 0 && m_items[0].GetSizerItem()
                         ? (Vertical() ? m_items[0].GetSizerItem()->GetSize().y : m_items[0].GetSizerItem()->GetSize().x)
                         : 0;
    const int least = tool + m_art->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE) + m_art->GetElementSize(wxAUI_TBART_GRIPPER_SIZE);
    const childframe::ToolbarFit fit = childframe::FitToolbar(NaturalLength(), available, least);
    if (fit.overflow != GetOverflowVisible()) {
        SetOverflowVisible(fit.overflow);
        Realize();
    }
    const wxSize size = Vertical() ? wxSize(Thickness(), fit.length) : wxSize(fit.length, Thickness());
    // Realize asks for the whole length; the row decides.
    SetMinSize(size);
    return size;
}

std::vector<int> FittingToolBar::HiddenTools() const
{
    std::vector<int> ids;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        const wxAuiToolBarItem& item = m_items[i];
        if (item.GetKind() != wxITEM_NORMAL && item.GetKind() != wxITEM_CHECK && item.GetKind() != wxITEM_RADIO) continue;
        if (!GetToolFitsByIndex(static_cast<int>(i))) ids.push_back(item.GetId());
    }
    return ids;
}

std::unique_ptr<wxMenu> FittingToolBar::MakeOverflowMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    for (int id : HiddenTools()) {
        const wxAuiToolBarItem* tool = FindTool(id);
        const wxItemKind kind = tool->GetKind() == wxITEM_CHECK || tool->GetKind() == wxITEM_RADIO ? wxITEM_CHECK : wxITEM_NORMAL;
        wxMenuItem* item = menu->Append(id, tool->GetLabel(), tool->GetShortHelp(), kind);
        if (kind == wxITEM_CHECK) item->Check(GetToolToggled(id));
        item->Enable(GetToolEnabled(id));
    }
    return menu;
}

void FittingToolBar::OnOverflowClick(wxAuiToolBarEvent&)
{
    // The toolkit's own menu leaves out check tools: this one holds every hidden tool. What is
    // chosen reaches the frame as the tool's command.
    std::unique_ptr<wxMenu> menu = MakeOverflowMenu();
    if (menu->GetMenuItemCount() == 0) return;
    const wxRect r = GetOverflowRect();
    PopupMenu(menu.get(), Vertical() ? wxPoint(r.GetRight(), r.GetTop()) : wxPoint(r.GetLeft(), r.GetBottom()));
    // The pointer left the button for the menu: its highlight follows where it is now.
    RefreshOverflowState();
}

DataFrameDocks::DataFrameDocks(const childframe::DockFit& fit) : m_fit(fit)
{
    // A pane dock starts at its panes' best size; the share the main view keeps is Fit's.
    SetDockSizeConstraint(1.0, 1.0);
}

int DataFrameDocks::DockSize(int direction, int layer, int row) const
{
    for (size_t i = 0; i < m_docks.GetCount(); ++i) {
        const wxAuiDockInfo& d = m_docks[i];
        if (d.dock_direction == direction && d.dock_layer == layer && d.dock_row == row) return d.size;
    }
    return 0;
}

void DataFrameDocks::Fit()
{
    wxWindow* window = GetManagedWindow();
    if (!window || m_fitting) return;
    m_fitting = true;
    if (m_docks.IsEmpty()) Update();
    const wxSize client = window->GetClientSize();
    auto horizontal = [](int direction) { return direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM; };

    // The toolbars: a row across the top or bottom is as long as the window is wide, less the
    // toolbar columns of outer layers; a column is as long as the window is high, less the
    // toolbar rows of its layer and the outer ones. The toolbars of one row or column share it.
    std::map<Key, std::vector<wxAuiPaneInfo*>> lines;
    for (size_t i = 0; i < m_panes.GetCount(); ++i) {
        wxAuiPaneInfo& p = m_panes[i];
        auto* bar = dynamic_cast<FittingToolBar*>(p.window);
        if (!bar || !p.IsToolbar() || !p.IsShown() || !p.IsDocked()) continue;
        lines[Key{p.dock_direction, p.dock_layer, p.dock_row}].push_back(&p);
    }
    for (auto& [key, bars] : lines) {
        const auto [direction, layer, line] = key;
        const bool row = horizontal(direction);
        int available = row ? client.x : client.y;
        for (size_t k = 0; k < m_docks.GetCount(); ++k) {
            const wxAuiDockInfo& d = m_docks[k];
            if (!d.toolbar || d.dock_direction == wxAUI_DOCK_CENTER) continue;
            if (row ? (!horizontal(d.dock_direction) && d.dock_layer > layer)
                       : (horizontal(d.dock_direction) && d.dock_layer >= layer))
                available -= d.size;
        }
        std::stable_sort(bars.begin(), bars.end(),
                         [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b) { return a->dock_pos < b->dock_pos; });
        std::vector<int> naturals;
        for (const wxAuiPaneInfo* p : bars) naturals.push_back(static_cast<FittingToolBar*>(p->window)->NaturalLength());
        const std::vector<int> lengths = childframe::ShareToolbarLine(naturals, available);
        for (size_t b = 0; b < bars.size(); ++b)
            bars[b]->best_size = static_cast<FittingToolBar*>(bars[b]->window)->FitLength(lengths[b]);
    }

    // The room inside the toolbars, and the pane docks on each axis within it.
    int roomX = client.x, roomY = client.y;
    for (size_t k = 0; k < m_docks.GetCount(); ++k) {
        const wxAuiDockInfo& d = m_docks[k];
        if ((d.toolbar || d.fixed) && d.dock_direction != wxAUI_DOCK_CENTER && !d.panes.IsEmpty())
            (horizontal(d.dock_direction) ? roomY : roomX) -= d.size;
    }
    // The top and bottom docks share the height, the side docks the width.
    for (const bool rows : {true, false}) {
        std::vector<wxAuiDockInfo*> docks;
        std::vector<int> wanted;
        int least = 0;
        for (size_t k = 0; k < m_docks.GetCount(); ++k) {
            wxAuiDockInfo& d = m_docks[k];
            // A fixed dock (the main window's tab strip) keeps its size.
            if (d.toolbar || d.fixed || d.dock_direction == wxAUI_DOCK_CENTER || horizontal(d.dock_direction) != rows ||
                d.panes.IsEmpty())
                continue;
            const Key key{d.dock_direction, d.dock_layer, d.dock_row};
            // A dock the user resized since the last layout wants that size from now on.
            auto laid = m_laidOut.find(key);
            if (!m_wanted.count(key) || (laid != m_laidOut.end() && laid->second != d.size)) m_wanted[key] = d.size;
            docks.push_back(&d);
            wanted.push_back(m_wanted[key]);
            least = std::max(least, d.min_size);
        }
        const std::vector<int> sizes = childframe::FitPaneDocks(
            wanted, rows ? roomY : roomX, rows ? m_fit.shareDown : m_fit.shareAcross, least,
            GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE), rows ? m_fit.mainLeastDown : m_fit.mainLeastAcross);
        for (size_t k = 0; k < docks.size(); ++k) docks[k]->size = sizes[k];
    }
    Update();
    m_laidOut.clear();
    for (size_t k = 0; k < m_docks.GetCount(); ++k) {
        const wxAuiDockInfo& d = m_docks[k];
        if (!d.toolbar) m_laidOut[Key{d.dock_direction, d.dock_layer, d.dock_row}] = d.size;
    }
    m_fitting = false;
}
