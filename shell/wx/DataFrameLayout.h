// The docking of a data window: a dock manager that fits the pane docks and the toolbars to the
// window's size (the main view keeps its share, a pane dock the size the user gave it where
// there is room), and toolbars whose tools that do not fit are reached through an overflow
// button's menu.
#pragma once

#include "shell/FrameLayout.h"
#include "shell/wx/WxDockManager.h"

#include <wx/aui/aui.h>
#include <wx/menu.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

// A toolbar that takes the length its row gives it: when its tools need more, the overflow
// button at its end opens a menu of those that do not fit, checked and enabled as the tools.
class FittingToolBar : public wxAuiToolBar {
public:
    FittingToolBar(wxWindow* parent, long style);
    bool Vertical() const { return m_orientation == wxVERTICAL; }
    // The length along its orientation that shows every tool, and the width across it.
    int NaturalLength() const;
    int Thickness() const;
    // Lays the toolbar out for the pixels its row has; returns the size it then takes.
    wxSize FitLength(int available);
    // The tools the overflow menu holds: those that do not fit, in order.
    std::vector<int> HiddenTools() const;
    std::unique_ptr<wxMenu> MakeOverflowMenu() const;

private:
    void OnOverflowClick(wxAuiToolBarEvent& e);
};

class DataFrameDocks : public CDockManager {
public:
    // fit: the share and least size the managed window's centre keeps beside its pane docks.
    explicit DataFrameDocks(const childframe::DockFit& fit = childframe::kDataWindowFit);
    // Fits the toolbars and the pane docks to the managed window's client size and lays it out.
    void Fit();
    // The size of the dock of the direction (wxAUI_DOCK_*), layer and row; 0 when there is none.
    int DockSize(int direction, int layer, int row) const;

private:
    using Key = std::tuple<int, int, int>;
    // The pane docks' sizes as wanted (their panes' best sizes, or where the user dragged them)
    // and as last laid out.
    std::map<Key, int> m_wanted, m_laidOut;
    childframe::DockFit m_fit;
    bool m_fitting = false;
};
