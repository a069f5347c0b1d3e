// Auto-hidden docking panes for a frame whose wxAuiManager has none: a pane set to auto-hide
// leaves its dock for a button on a thin strip at its side of the frame; a click on the button
// (or the pointer resting on it) shows the pane over the data windows beside the strip, until
// it has neither the focus nor the pointer. Docking a pane back puts it where it was.
#pragma once

#include <wx/aui/aui.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AutoHidePanes : public wxEvtHandler {
public:
    static constexpr int kStripThickness = 24;

    AutoHidePanes(wxWindow* frame, wxAuiManager& manager);
    ~AutoHidePanes() override;

    // Every pane that is shown (toolbars, the centre and the kept panes aside) goes to
    // auto-hide; the number that did.
    int HideAll();
    // A pane of the window that is no pane a user hides (the tabs beside the data windows):
    // it is never collapsed.
    void Keep(wxWindow* paneWindow) { m_kept.push_back(paneWindow); }
    // Whether HideAll has a pane to hide.
    bool CanHideAny() const;
    // The pane of the window leaves its dock for a button; false when it is not a shown pane.
    bool Collapse(wxWindow* paneWindow);
    // The pane docks again as it was when it went to auto-hide; false when it was not hidden.
    bool DockBack(wxWindow* paneWindow);
    bool IsCollapsed(wxWindow* paneWindow) const { return m_entries.count(paneWindow) > 0; }

    // Shows the auto-hidden pane over the data windows beside its button; with focus it also
    // takes the focus (a click), without (the pointer over the button) it goes with the pointer.
    void SlideOut(wxWindow* paneWindow, bool focus);
    // Hides the pane that shows over the data windows.
    void SlideIn();
    // The auto-hidden pane that shows now, or null.
    wxWindow* SlidOut() const { return m_slidOut; }
    // The window that holds a sliding pane with its caption (null when not auto-hidden).
    wxWindow* OverlayOf(wxWindow* paneWindow) const;
    // The button of an auto-hidden pane and the strip of a side (wxAUI_DOCK_*), or null.
    wxWindow* ButtonOf(wxWindow* paneWindow) const;
    wxWindow* Strip(int direction) const;
    // Hides the sliding pane when the focus is outside it and the pointer over neither the
    // pane nor its button. A timer calls it while a pane shows.
    void Check();
    // Where the pointer is, in screen coordinates (the toolkit's unless a test sets one).
    void SetPointerProbe(std::function<wxPoint()> probe) { m_pointer = std::move(probe); }

private:
    struct Entry {
        wxAuiPaneInfo info;
        wxSize size;
        int direction = wxAUI_DOCK_LEFT;
        wxPanel* overlay = nullptr;
        wxWindow* button = nullptr;
    };
    // Whether the pane is one that HideAll collapses.
    bool Hideable(const wxAuiPaneInfo& pane) const;
    wxPanel* StripFor(int direction);
    void UpdateStrips();
    void OnTimer(wxTimerEvent&);

    wxWindow* m_frame;
    wxAuiManager& m_mgr;
    std::map<wxWindow*, Entry> m_entries;
    std::vector<wxWindow*> m_kept;
    std::map<int, wxPanel*> m_strips;
    wxWindow* m_slidOut = nullptr;
    wxTimer m_timer;
    std::function<wxPoint()> m_pointer;
};
