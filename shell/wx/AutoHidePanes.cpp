/*
 * Turns docked panes into buttons on strips along the frame's edges and shows a pane over the data
 * windows while it is in use. Collapse takes a pane out of the wxAuiManager, keeps a copy of its
 * layout and puts the window into a hidden overlay; DockBack reverses this from the copy. A button
 * calls SlideOut, which places the overlay and starts a timer, and Check calls SlideIn once focus
 * and pointer have both left. One pane at most is out at a time, held in m_slidOut, which must
 * stay a key of m_entries.
 */
#include "shell/wx/AutoHidePanes.h"

#include "shell/wx/SideTabBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Time between two checks of a slid-out pane; it can stay visible about this long after the
// pointer leaves.
constexpr int kCheckIntervalMs = 200;

// True for strips that run from top to bottom. It decides the turn of the caption, the direction
// of the strip's sizer and which side has the fixed thickness.
bool Vertical(int direction) { return direction == wxAUI_DOCK_LEFT || direction == wxAUI_DOCK_RIGHT; }

// The button of an auto-hidden pane: its caption, written upwards on a side strip.
class AutoHideButton : public wxWindow {
public:
    // The callback's argument tells whether the pane should also take the keyboard focus.
    AutoHideButton(wxWindow* parent, const wxString& caption, bool vertical, std::function<void(bool)> slide)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
          m_caption(caption), m_vertical(vertical), m_slide(std::move(slide))
    {
        // wxAutoBufferedPaintDC requires this style; without it wx asserts in debug builds.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetName(caption);
        const wxSize text = GetTextExtent(caption);
        // The caption gets 16 pixels of room, so a text 50 wide makes a button 66 long. The 4
        // pixels taken off the thickness equal the 2-pixel border that Collapse adds on each side.
        const int length = text.x + 16;
        const int across = AutoHidePanes::kStripThickness - 4;
        SetInitialSize(vertical ? wxSize(across, length) : wxSize(length, across));
        Bind(wxEVT_PAINT, &AutoHideButton::OnPaint, this);
        // A click moves the focus into the pane, while merely entering the button shows it and
        // leaves the focus where the user is typing.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { m_slide(true); });
        Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { m_slide(false); });
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetFont(GetFont());
        DrawStripButton(dc, GetClientSize(), m_caption, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                        m_vertical ? 90 : 0);
    }

    wxString m_caption;
    bool m_vertical;
    std::function<void(bool)> m_slide;
};

} // namespace

// The pointer position is obtained through a callable, which Check uses instead of asking wx
// directly.
AutoHidePanes::AutoHidePanes(wxWindow* frame, wxAuiManager& manager)
    : m_frame(frame), m_mgr(manager), m_timer(this), m_pointer([] { return wxGetMousePosition(); })
{
    Bind(wxEVT_TIMER, &AutoHidePanes::OnTimer, this);
}

// No tick may arrive once the object that handles it is going away.
AutoHidePanes::~AutoHidePanes() { m_timer.Stop(); }

bool AutoHidePanes::Hideable(const wxAuiPaneInfo& p) const
{
    // The strips of the buttons are panes of the manager too.
    return p.window && p.IsShown() && !p.IsToolbar() && p.dock_direction != wxAUI_DOCK_CENTER
           && !p.name.StartsWith("AutoHide") && std::find(m_kept.begin(), m_kept.end(), p.window) == m_kept.end();
}

bool AutoHidePanes::CanHideAny() const
{
    const wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (Hideable(panes[i]))
            return true;
    return false;
}

int AutoHidePanes::HideAll()
{
    // The windows are gathered before any is collapsed, because Collapse removes panes from the
    // array being walked and may add a strip to it.
    std::vector<wxWindow*> shown;
    const wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (Hideable(panes[i]))
            shown.push_back(panes[i].window);
    int count = 0;
    for (wxWindow* w : shown)
        count += Collapse(w) ? 1 : 0;
    return count;
}

bool AutoHidePanes::Collapse(wxWindow* paneWindow)
{
    // For an unknown window the manager returns an invalid pane, which IsOk filters out. The
    // reference points into the manager, so it must not be used after DetachPane; the copy in
    // entry serves from then on.
    wxAuiPaneInfo& pane = m_mgr.GetPane(paneWindow);
    if (!pane.IsOk() || !Hideable(pane) || IsCollapsed(paneWindow))
        return false;
    Entry entry;
    entry.info = pane;
    // Taken while the pane still has its docked size, which SlideOut later uses for the width or
    // height of the overlay.
    entry.size = paneWindow->GetSize();
    // A floating pane goes to the side it docks at.
    entry.direction = pane.dock_direction >= wxAUI_DOCK_TOP && pane.dock_direction <= wxAUI_DOCK_LEFT
                          ? pane.dock_direction
                          : wxAUI_DOCK_LEFT;
    // The pane's place in the manager goes with it: only the copy is used from here.
    m_mgr.DetachPane(paneWindow);
    // The manager's sizer lets go of the window at once, not at its next layout.
    if (wxSizer* held = paneWindow->GetContainingSizer())
        held->Detach(paneWindow);

    // The window that shows the pane over the data windows: the caption above the pane.
    entry.overlay = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    entry.overlay->SetName(entry.info.name + "AutoHide");
    // The overlay starts hidden, so moving the pane into it takes the pane off the screen.
    entry.overlay->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* caption = new wxPanel(entry.overlay);
    caption->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
    auto* title = new wxStaticText(caption, wxID_ANY, entry.info.caption);
    title->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(title, 1, wxALL, 3);
    caption->SetSizer(line);
    sizer->Add(caption, 0, wxEXPAND);
    // The pane must become a child of the overlay before it joins the overlay's sizer. It stays
    // shown itself, so hiding and showing the overlay is all that is needed later.
    paneWindow->Reparent(entry.overlay);
    paneWindow->Show();
    sizer->Add(paneWindow, 1, wxEXPAND);
    entry.overlay->SetSizer(sizer);

    wxPanel* strip = StripFor(entry.direction);
    entry.button = new AutoHideButton(strip, entry.info.caption, Vertical(entry.direction),
                                      [this, paneWindow](bool focus) { SlideOut(paneWindow, focus); });
    strip->GetSizer()->Add(entry.button, 0, wxALL, 2);
    // Stored before the strips are updated, since the button's callback finds its pane through
    // this map.
    m_entries[paneWindow] = entry;
    UpdateStrips();
    return true;
}

bool AutoHidePanes::DockBack(wxWindow* paneWindow)
{
    auto it = m_entries.find(paneWindow);
    if (it == m_entries.end())
        return false;
    // A pane that is out has to slide in while its entry still exists; otherwise m_slidOut would
    // name a missing entry and Check would throw.
    if (m_slidOut == paneWindow)
        SlideIn();
    // A copy, because erasing invalidates the iterator and the rest still needs the overlay,
    // button and layout.
    Entry entry = it->second;
    m_entries.erase(it);
    // The pane leaves the overlay before that is destroyed, since a window destroys its children
    // with it.
    entry.overlay->GetSizer()->Detach(paneWindow);
    paneWindow->Reparent(m_frame);
    entry.overlay->Destroy();
    entry.button->GetParent()->GetSizer()->Detach(entry.button);
    entry.button->Destroy();
    // The saved layout brings the pane back to its old place, made visible again.
    m_mgr.AddPane(paneWindow, entry.info.Show(true));
    UpdateStrips();
    return true;
}

wxPanel* AutoHidePanes::StripFor(int direction)
{
    // The lookup inserts a null pointer for a new side, so each side gets its strip on first use
    // and keeps it afterwards.
    if (wxPanel* strip = m_strips[direction])
        return strip;
    auto* strip = new wxPanel(m_frame, wxID_ANY);
    strip->SetName("AutoHideStrip");
    strip->SetSizer(new wxBoxSizer(Vertical(direction) ? wxVERTICAL : wxHORIZONTAL));
    wxAuiPaneInfo info = wxAuiPaneInfo()
                             .Name(wxString::Format("AutoHide%d", direction))
                             .Direction(direction)
                             .Layer(1)
                             .CaptionVisible(false)
                             .PaneBorder(false)
                             .Gripper(false)
                             .Floatable(false)
                             .Movable(false)
                             .CloseButton(false)
                             .Resizable(false)
                             .DockFixed();
    // The free dimension is -1; equal minimum, best and maximum sizes hold the other one at the
    // strip's thickness.
    const wxSize size = Vertical(direction) ? wxSize(kStripThickness, -1) : wxSize(-1, kStripThickness);
    info.MinSize(size).BestSize(size).MaxSize(size);
    m_mgr.AddPane(strip, info);
    m_strips[direction] = strip;
    return strip;
}

// Ends both Collapse and DockBack: the single Update call applies their pane changes together with
// the visibility of the strips.
void AutoHidePanes::UpdateStrips()
{
    // A strip shows while it holds a button.
    for (auto& [direction, strip] : m_strips) {
        if (!strip)
            continue;
        const bool used = !strip->GetChildren().IsEmpty();
        m_mgr.GetPane(strip).Show(used);
        strip->Layout();
    }
    m_mgr.Update();
}

wxWindow* AutoHidePanes::OverlayOf(wxWindow* paneWindow) const
{
    auto it = m_entries.find(paneWindow);
    return it == m_entries.end() ? nullptr : it->second.overlay;
}

wxWindow* AutoHidePanes::ButtonOf(wxWindow* paneWindow) const
{
    auto it = m_entries.find(paneWindow);
    return it == m_entries.end() ? nullptr : it->second.button;
}

wxWindow* AutoHidePanes::Strip(int direction) const
{
    auto it = m_strips.find(direction);
    return it == m_strips.end() ? nullptr : it->second;
}

void AutoHidePanes::SlideOut(wxWindow* paneWindow, bool focus)
{
    auto it = m_entries.find(paneWindow);
    if (it == m_entries.end())
        return;
    // Another pane that is out goes in first, which keeps one overlay visible at most.
    if (m_slidOut && m_slidOut != paneWindow)
        SlideIn();
    const Entry& entry = it->second;
    // Beside the strip, as long as the strip and as wide (or high) as the pane was docked.
    const wxRect strip = entry.button->GetParent()->GetRect();
    // The strip and the overlay are both children of the frame, so their rectangles share
    // coordinates.
    wxRect place = strip;
    switch (entry.direction) {
    case wxAUI_DOCK_LEFT:
        // GetRight is the last column inside the strip, hence the 1: a strip 24 wide at 0 ends at
        // 23 and the overlay starts at 24.
        place = wxRect(strip.GetRight() + 1, strip.y, entry.size.x, strip.height);
        break;
    case wxAUI_DOCK_RIGHT:
        place = wxRect(strip.x - entry.size.x, strip.y, entry.size.x, strip.height);
        break;
    case wxAUI_DOCK_TOP:
        place = wxRect(strip.x, strip.GetBottom() + 1, strip.width, entry.size.y);
        break;
    default:
        place = wxRect(strip.x, strip.y - entry.size.y, strip.width, entry.size.y);
        break;
    }
    entry.overlay->SetSize(place);
    entry.overlay->Show();
    // The overlay overlaps sibling windows, so it has to be brought to the front.
    entry.overlay->Raise();
    entry.overlay->Layout();
    m_slidOut = paneWindow;
    if (focus)
        paneWindow->SetFocus();
    if (!m_timer.IsRunning())
        m_timer.Start(kCheckIntervalMs);
}

void AutoHidePanes::SlideIn()
{
    // The timer is needed only while a pane is out, and is stopped even if none is.
    m_timer.Stop();
    if (!m_slidOut)
        return;
    auto it = m_entries.find(m_slidOut);
    m_slidOut = nullptr;
    if (it != m_entries.end())
        it->second.overlay->Hide();
}

void AutoHidePanes::Check()
{
    if (!m_slidOut)
        return;
    // Relies on DockBack sliding the pane in before erasing its entry, as at throws for a missing
    // key.
    const Entry& entry = m_entries.at(m_slidOut);
    wxWindow* focus = wxWindow::FindFocus();
    const bool focused = focus && (focus == entry.overlay || entry.overlay->IsDescendant(focus));
    const wxPoint pointer = m_pointer();
    // The pointer is in screen coordinates, so screen rectangles are compared. Counting the button
    // keeps the pane out while the pointer still rests on the button that opened it.
    const bool over = entry.overlay->GetScreenRect().Contains(pointer) || entry.button->GetScreenRect().Contains(pointer);
    // Either condition is enough to keep the pane out: one with the focus stays when the pointer
    // moves away.
    if (!focused && !over)
        SlideIn();
}

void AutoHidePanes::OnTimer(wxTimerEvent&) { Check(); }
