// The data windows' tabs beside them, for the left and right alignments: the notebook of the
// tabbed data windows draws its tabs above or below its pages only, so at a side its own tab
// row is folded away and this bar shows one upright tab per page instead. A click on a tab
// selects its page; a right click selects it and opens the tab menu.
#pragma once

#include <wx/aui/auibook.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class wxDC;

// Draws a button of a side strip filling size: a frame on the face colour and the text
// centred, written along angle (0 across, 90 upwards, 270 downwards).
void DrawStripButton(wxDC& dc, const wxSize& size, const wxString& text, const wxColour& face, int angle);

class SideTabBar : public wxPanel {
public:
    static constexpr int kThickness = 24;

    // rightClick opens the tab menu (after the tab's page is selected).
    SideTabBar(wxWindow* parent, wxAuiNotebook* notebook, std::function<void()> rightClick);

    // Which side it stands at: the tabs read upwards on the left, downwards on the right.
    void SetSide(bool left);
    bool IsLeft() const { return m_left; }
    // Makes the tabs follow the notebook's pages, titles and selection; true when they changed.
    bool Sync();
    // The tabs, in the pages' order.
    const std::vector<wxWindow*>& Tabs() const { return m_tabs; }

private:
    void Select(size_t page, bool menu);

    wxAuiNotebook* m_notebook;
    std::function<void()> m_rightClick;
    bool m_left = true;
    std::vector<wxWindow*> m_tabs;
    std::vector<std::string> m_titles;
    int m_selection = -2;
};
