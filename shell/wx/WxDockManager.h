// The docking manager of the main frame and of the data windows: the toolkit's wxAuiManager,
// with every drag it starts (a sash, a pane's caption or button, a toolbar) ending with the
// mouse given back, whatever ends it: the release, a loss of the capture, Escape, or the
// managed window's end.
//
// The toolkit's live resize lets the mouse go and takes it again round every step of a sash
// drag (the step lays the frame out anew, which with data windows redraws their charts and
// takes a while). A release that comes in that gap goes past the frame: the manager never
// learns the drag has ended, takes the mouse again, and holds the X pointer grabbed for good.
// Here the step runs with the mouse kept, and a release that went missing all the same is
// found by asking for the button's state after each step (and, when it is up, asking again
// once the events queued behind the step have been handled).
//
// A layout of the frame can let the toolkit paint on the way (a chart that rebuilds at its new
// size shows its progress), and the events handled then include the mouse's: a step or the
// release of a sash drag handled there would lay the frame out again in the middle of its
// layout, which deletes the sizers being walked. They wait for the layout's end instead.
#pragma once

#include <wx/aui/framemanager.h>

#include <functional>
#include <memory>
#include <utility>

class CDockManager : public wxAuiManager {
public:
    CDockManager();
    ~CDockManager() override;
    CDockManager(const CDockManager&) = delete;
    CDockManager& operator=(const CDockManager&) = delete;

    // Ends the drag in progress where it is: the mouse is released and the manager is idle.
    // Nothing without a drag.
    void CancelDrag();
    // A drag (sash, caption, button, toolbar) is open.
    bool IsDragging() const { return m_action != actionNone; }
    // A sash drag is open.
    bool IsResizing() const { return m_action == actionResize; }
    // Ends a drag in progress, then lets the managed window go (hides wxAuiManager::UnInit).
    void UnInit();

    // The panes' captions in a docking-pane theme (1 plain, 2 shaded top to bottom, 3 shaded
    // left to right); another number leaves them as they are. The caller lays the window out.
    void SetTheme(int dockingPaneTheme);

    // Whether the left button is held now: the X server's answer unless a test sets its own.
    // An empty function restores the server's.
    using ButtonProbe = std::function<bool()>;
    void SetButtonProbe(ButtonProbe probe) { m_buttonProbe = std::move(probe); }

    // Counts the layouts of the managed window in progress (its size events), and runs the
    // drag's step or release that came during them once the outermost has ended.
    bool ProcessEvent(wxEvent& event) override;

private:
    class KeyWatch;
    class LayoutScope;

    ButtonProbe m_buttonProbe;

    void OnDockMotion(wxMouseEvent& e);
    void OnDockLeftUp(wxMouseEvent& e);
    // True when the frame is being laid out during a drag: the drag's release, or a sash drag's
    // step, at the point is kept for the layout's end (a release replaces a step).
    bool DeferredDuringLayout(bool release, const wxPoint& at);
    void RunDeferred();
    bool LeftButtonHeld() const;
    void OnDockLeftDown(wxMouseEvent& e);
    void OnDockCaptureLost(wxMouseCaptureLostEvent& e);
    void OnDockDestroy(wxWindowDestroyEvent& e);
    void FinishResize();
    void ForgetDrag();

    std::unique_ptr<KeyWatch> m_keys;
    bool m_releaseCheckPending = false;
    int m_layouts = 0;             // size events of the managed window being handled
    bool m_stepDeferred = false;   // a step of the sash drag waits for the layout's end
    bool m_releaseDeferred = false; // so does its release
    wxPoint m_deferredAt;          // where the mouse was then, in the frame
};
