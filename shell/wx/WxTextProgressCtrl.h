// The window of a CTextProgressCtrl: paints the control's plan, runs its marquee timer and
// gives it the system colours.
#pragma once

#include "shell/TextProgressCtrl.h"

#include <wx/timer.h>
#include <wx/window.h>

class wxDC;

class CTextProgressWnd : public wxWindow, public ITextProgressWindow {
public:
    CTextProgressWnd(wxWindow* parent, CTextProgressCtrl& control, const wxPoint& pos, const wxSize& size);
    ~CTextProgressWnd() override;

    // Paints the control on dc over a client area of the window's size.
    void PaintTo(wxDC& dc);
    CTextProgressCtrl& Control() { return m_control; }

    void Repaint() override;
    void SetTimer(int id, unsigned milliseconds) override;
    void KillTimer(int id) override;
    COLORREF GetSysColor(int index) const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    CTextProgressCtrl& m_control;
    wxTimer m_timer;
};

wxColour ToWxColour(COLORREF colour);
