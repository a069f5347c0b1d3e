/*
 * Keeps a column of upright tabs in step with a notebook. Sync compares the notebook's titles and
 * selection with those last drawn and rebuilds all the tabs when they differ; it has to be called
 * after the notebook changes, as the bar listens to none of its events. A click travels from a tab
 * through the bar's event queue to Select, which changes the notebook's page and then syncs, so
 * the notebook stays the one source of the selection.
 */
#include "shell/wx/SideTabBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// One upright tab: its page's title, raised while the page is the selected one.
class SideTab : public wxWindow {
public:
    SideTab(wxWindow* parent, const wxString& title, bool left, bool selected, std::function<void(bool)> click)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
          m_title(title), m_left(left), m_selected(selected), m_click(std::move(click))
    {
        // wxAutoBufferedPaintDC requires this style; the paint handler then covers the whole area
        // itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetName(title);
        if (selected) SetFont(GetFont().Bold());
        // Two less than the bar's thickness leaves room for the one-pixel border Sync puts on
        // either side. A title 60 pixels long gives a tab of 22 by 80.
        SetInitialSize(wxSize(SideTabBar::kThickness - 2, GetTextExtent(title).x + 20));
        Bind(wxEVT_PAINT, &SideTab::OnPaint, this);
        // After the event: the click rebuilds the tabs, this one too.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { GetParent()->CallAfter([click = m_click] { click(false); }); });
        // Queued on the bar, not the tab, and with its own copy of the function, because this tab
        // may be destroyed before the call runs.
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { GetParent()->CallAfter([click = m_click] { click(true); }); });
    }
    bool IsSelected() const { return m_selected; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const wxColour face = wxSystemSettings::GetColour(m_selected ? wxSYS_COLOUR_WINDOW : wxSYS_COLOUR_BTNFACE);
        dc.SetFont(GetFont());
        DrawStripButton(dc, GetClientSize(), m_title, face, m_left ? 90 : 270);
    }

    wxString m_title;
    bool m_left;
    bool m_selected;
    std::function<void(bool)> m_click;
};

} // namespace

void DrawStripButton(wxDC& dc, const wxSize& size, const wxString& text, const wxColour& face, int angle)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(wxRect(size));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const wxSize extent = dc.GetTextExtent(text);
    // Rotated text turns about its starting corner, so the centring differs by direction. In a 22
    // by 80 tab with text of 60 by 16, 90 degrees starts at (3, 70) and runs up to 10; 270 starts
    // at (19, 10) and runs down to 70.
    if (angle == 90)
        dc.DrawRotatedText(text, (size.x - extent.y) / 2, (size.y + extent.x) / 2, 90);
    else if (angle == 270)
        dc.DrawRotatedText(text, (size.x + extent.y) / 2, (size.y - extent.x) / 2, 270);
    else
        dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
}

SideTabBar::SideTabBar(wxWindow* parent, wxAuiNotebook* notebook, std::function<void()> rightClick)
    : wxPanel(parent, wxID_ANY), m_notebook(notebook), m_rightClick(std::move(rightClick))
{
    SetName("SideTabs");
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

void SideTabBar::SetSide(bool left)
{
    // A new bar counts as left already, so SetSide(true) on it does not fill it; that takes a call
    // of Sync.
    if (m_left == left) return;
    m_left = left;
    // The notebook's selection is an index or -1, so -2 can never match and Sync has to rebuild.
    m_selection = -2; // drawn again
    Sync();
}

bool SideTabBar::Sync()
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) titles.push_back(m_notebook->GetPageText(i).utf8_string());
    const int selection = m_notebook->GetSelection();
    if (titles == m_titles && selection == m_selection) return false;
    m_titles = titles;
    m_selection = selection;
    for (wxWindow* tab : m_tabs) tab->Destroy();
    m_tabs.clear();
    GetSizer()->Clear();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* tab = new SideTab(this, wxString::FromUTF8(titles[i]), m_left, static_cast<int>(i) == selection,
                                [this, i](bool menu) { Select(i, menu); });
        GetSizer()->Add(tab, 0, wxLEFT | wxRIGHT | wxTOP, 1);
        m_tabs.push_back(tab);
    }
    Layout();
    Refresh();
    return true;
}

void SideTabBar::Select(size_t page, bool menu)
{
    // The click was queued, and pages may have closed since, so the index is checked again.
    if (page < m_notebook->GetPageCount()) m_notebook->SetSelection(page);
    Sync();
    if (menu && m_rightClick) m_rightClick();
}
