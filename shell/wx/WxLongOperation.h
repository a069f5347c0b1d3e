// A long operation on the GUI thread (a load, a rebuild of a document's series, processing, an
// export) as a scope object. While the outermost one lives:
// - every top-level window is disabled: a click or a key starts nothing, the close box is
//   ignored;
// - every playback timer is held (stopped, and started again with its interval afterwards),
//   so that no tick steps a document whose series the operation is filling;
// - LetPaint lets the toolkit paint and size the windows, and nothing else: no input, no
//   timer category, none of the program's posted messages.
// On GTK a wxTimer is a GLib timeout that fires from any turn of the main loop, a yield for
// paints too; no event category can hold it back, so playback's timers are held by name.
// At the end the input that came meanwhile reaches the still disabled windows and is dropped,
// then the windows are enabled, the window that had the keyboard focus has it again (disabled,
// the toolkit took it away: a chart whose zoom read its document answers Escape at once), and
// the held timers run again. Nested guards do nothing.
// An operation that starts while the toolkit lays windows out (a chart rebuilt for its new
// size, inside a size event) disables nothing and lets nothing through: enabling, disabling or
// yielding in the middle of a layout makes the toolkit lay out again inside it, on widgets it
// is still allocating, and crash. Its progress shows once the layout has ended.
#pragma once

#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

class wxWindowDisabler;

// A playback timer (a data window's): held while a long operation runs.
class CPlayTimer : public wxTimer {
public:
    explicit CPlayTimer(wxEvtHandler* owner);
    ~CPlayTimer() override;
    CPlayTimer(const CPlayTimer&) = delete;
    CPlayTimer& operator=(const CPlayTimer&) = delete;

    // Playback's start and stop. While the timer is held a start only takes note: the timer
    // starts with that interval once the operation has ended; a stop forgets it.
    void Play(int milliseconds);
    void Halt();
    // Held by a long operation, to run again after it.
    bool IsHeld() const { return m_held && m_resume; }

private:
    friend class CLongOperation;
    void Hold();
    void Resume();

    bool m_held = false;
    bool m_resume = false;
    int m_interval = 0;
};

class CLongOperation {
public:
    CLongOperation();
    ~CLongOperation();
    CLongOperation(const CLongOperation&) = delete;
    CLongOperation& operator=(const CLongOperation&) = delete;

    // Whether a long operation runs now.
    static bool IsRunning();
    // Lets the toolkit handle the pending paints and sizes (and the other window events of
    // its UI category, which reach disabled windows and do nothing), in the running event
    // loop or, before the main loop runs, in a temporary one.
    static void LetPaint();

    // Held while the toolkit lays windows out: the program holds one around every size event.
    class LayoutScope {
    public:
        LayoutScope();
        ~LayoutScope();
        LayoutScope(const LayoutScope&) = delete;
        LayoutScope& operator=(const LayoutScope&) = delete;
    };
    static bool InLayout();

private:
    void RestoreFocus();

    bool m_outermost;
    std::unique_ptr<wxWindowDisabler> m_disabler;
    // The window with the keyboard focus when the windows were disabled; null once destroyed.
    wxWeakRef<wxWindow> m_focus;
};
