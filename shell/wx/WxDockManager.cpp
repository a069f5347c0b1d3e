#include "shell/wx/WxDockManager.h"

#include <wx/aui/dockart.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
#include <wx/window.h>

// Escape pressed anywhere in the program while a drag of this manager is open ends the drag.
// The keys go to the window with the focus, not to the frame that holds the mouse, so they
// are watched before any window sees them.
class CDockManager::KeyWatch : public wxEventFilter {
public:
    explicit KeyWatch(CDockManager& manager) : m_manager(manager) { wxEvtHandler::AddFilter(this); }
    ~KeyWatch() override { wxEvtHandler::RemoveFilter(this); }
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if ((type != wxEVT_CHAR_HOOK && type != wxEVT_KEY_DOWN) || !m_manager.IsDragging())
            return Event_Skip;
        if (static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE)
            return Event_Skip;
        m_manager.CancelDrag();
        return Event_Processed;
    }

private:
    CDockManager& m_manager;
};

bool CDockManager::LeftButtonHeld() const
{
    if (m_buttonProbe)
        return m_buttonProbe();
    // A round trip to the X server: the button as it is now, not as the last event had it.
    return wxGetMouseState().LeftIsDown();
}

CDockManager::CDockManager() : m_keys(std::make_unique<KeyWatch>(*this))
{
    // Bound handlers run before the toolkit's own table of the manager.
    Bind(wxEVT_MOTION, &CDockManager::OnDockMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CDockManager::OnDockLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CDockManager::OnDockLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDockManager::OnDockCaptureLost, this);
    Bind(wxEVT_DESTROY, &CDockManager::OnDockDestroy, this);
}

CDockManager::~CDockManager()
{
    CancelDrag();
}

void CDockManager::UnInit()
{
    CancelDrag();
    wxAuiManager::UnInit();
}

void CDockManager::SetTheme(int dockingPaneTheme)
{
    static constexpr int kGradients[] = {wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_VERTICAL,
                                         wxAUI_GRADIENT_HORIZONTAL};
    if (dockingPaneTheme < 0 || dockingPaneTheme > 3)
        return;
    GetArtProvider()->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, kGradients[dockingPaneTheme]);
}

// A layout of the managed window in progress; at the end of the outermost the drag's step or
// release that came meanwhile runs.
class CDockManager::LayoutScope {
public:
    explicit LayoutScope(CDockManager& manager) : m_manager(manager) { ++m_manager.m_layouts; }
    ~LayoutScope()
    {
        if (--m_manager.m_layouts == 0)
            m_manager.RunDeferred();
    }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;

private:
    CDockManager& m_manager;
};

bool CDockManager::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_SIZE)
        return wxAuiManager::ProcessEvent(event);
    const LayoutScope layout(*this);
    return wxAuiManager::ProcessEvent(event);
}

bool CDockManager::DeferredDuringLayout(bool release, const wxPoint& at)
{
    if (m_layouts == 0 || m_action == actionNone)
        return false;
    // Every drag keeps its release; a sash drag keeps its last step too, other drags (a pane, a
    // toolbar) take the next move after the layout.
    m_releaseDeferred = m_releaseDeferred || release;
    m_stepDeferred = !m_releaseDeferred && m_action == actionResize;
    m_deferredAt = at;
    return true;
}

void CDockManager::RunDeferred()
{
    const bool release = m_releaseDeferred, step = m_stepDeferred;
    m_releaseDeferred = m_stepDeferred = false;
    if (m_action == actionNone || !m_frame || (!release && !step))
        return;
    wxMouseEvent e(release ? wxEVT_LEFT_UP : wxEVT_MOTION);
    e.SetPosition(m_deferredAt);
    e.SetEventObject(m_frame);
    e.m_leftDown = !release;
    ProcessEvent(e);
}

void CDockManager::ForgetDrag()
{
    m_releaseDeferred = m_stepDeferred = false;
    m_action = actionNone;
    m_currentDragItem = -1;
    m_lastMouseMove = wxPoint(); // as the toolkit leaves it after a release
}

void CDockManager::CancelDrag()
{
    if (m_action == actionNone)
        return;
    if (m_frame && m_frame->HasCapture())
        m_frame->ReleaseMouse();
    HideHint();
    ForgetDrag();
}

void CDockManager::OnDockMotion(wxMouseEvent& e)
{
    if (DeferredDuringLayout(false, e.GetPosition()))
        return;
    if (m_action != actionResize || !HasLiveResize() || !m_frame) {
        e.Skip(); // the toolkit's handling
        return;
    }
    // The toolkit's step of a live sash drag, without letting the mouse go round it.
    const wxPoint at = e.GetPosition();
    if (at == m_lastMouseMove)
        return; // a move the layout itself caused
    m_lastMouseMove = at;
    // The layout of the last step made the parts anew: the sash is found again by its index.
    if (m_currentDragItem >= 0 && static_cast<size_t>(m_currentDragItem) < m_uiParts.GetCount())
        m_actionPart = &m_uiParts.Item(static_cast<size_t>(m_currentDragItem));
    else if (m_currentDragItem < 0 && m_actionPart)
        m_currentDragItem = m_uiParts.Index(*m_actionPart);
    if (m_currentDragItem < 0 || !m_actionPart) {
        CancelDrag();
        return;
    }
    {
        const LayoutScope layout(*this);
        DoEndResizeAction(e);
    }
    // The button is up already: its release is queued behind this step, or it went elsewhere.
    // Once the queued events have had their turn, a drag still open has lost its release.
    if (!LeftButtonHeld() && !m_releaseCheckPending) {
        m_releaseCheckPending = true;
        CallAfter([this] {
            m_releaseCheckPending = false;
            if (m_action == actionResize && !LeftButtonHeld())
                FinishResize();
        });
    }
}

// The release of a sash drag that the frame never saw: the sash goes where the mouse is, and
// the mouse is given back.
void CDockManager::FinishResize()
{
    if (m_frame && DeferredDuringLayout(true, m_frame->ScreenToClient(wxGetMousePosition())))
        return;
    if (m_frame && m_currentDragItem >= 0 && static_cast<size_t>(m_currentDragItem) < m_uiParts.GetCount()) {
        m_actionPart = &m_uiParts.Item(static_cast<size_t>(m_currentDragItem));
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(m_frame->ScreenToClient(wxGetMousePosition()));
        up.SetEventObject(m_frame);
        const LayoutScope layout(*this);
        DoEndResizeAction(up);
    }
    if (m_frame && m_frame->HasCapture())
        m_frame->ReleaseMouse();
    ForgetDrag();
}

void CDockManager::OnDockLeftDown(wxMouseEvent& e)
{
    // A press while a drag is still open means its release never came: that drag ends before
    // the press starts anything (a second capture on top of the first would outlive both).
    if (m_action != actionNone)
        CancelDrag();
    e.Skip();
}

void CDockManager::OnDockLeftUp(wxMouseEvent& e)
{
    if (DeferredDuringLayout(true, e.GetPosition()))
        return;
    if (m_action == actionNone) {
        e.Skip();
        return;
    }
    // The toolkit's handling ends the drag, laying the frame out (were it to pass the release
    // on, its table's handler finds no drag open and does nothing).
    const LayoutScope layout(*this);
    wxAuiManager::OnLeftUp(e);
}

void CDockManager::OnDockCaptureLost(wxMouseCaptureLostEvent& e)
{
    // The capture is gone already; the drag's state and its hint go with it.
    if (m_action != actionNone)
        HideHint();
    ForgetDrag();
    e.Skip();
}

void CDockManager::OnDockDestroy(wxWindowDestroyEvent& e)
{
    if (e.GetEventObject() == m_frame)
        CancelDrag();
    e.Skip();
}
