/*
 * Joins a progress control, which plans what to show, to the wxWidgets window that draws it. The
 * constructor registers the window with the control and the destructor withdraws it, so the
 * control must outlive the window. The control asks for repaints, timer and colours through the
 * window interface, while paint and timer events travel the other way, into PlanPaint and
 * SendMessage.
 */
#include "shell/wx/WxTextProgressCtrl.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

wxColour ToWxColour(COLORREF colour)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

CTextProgressWnd::CTextProgressWnd(wxWindow* parent, CTextProgressCtrl& control, const wxPoint& pos, const wxSize& size)
    : m_control(control), m_timer(this, kMarqueeTimerId)
{
    // The control paints every pixel itself and erases nothing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The window comes into being only here, with the paint style already set. Every resize
    // repaints the whole area, because the plan is made from the full client size.
    Create(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    Bind(wxEVT_PAINT, &CTextProgressWnd::OnPaint, this);
    Bind(wxEVT_TIMER, &CTextProgressWnd::OnTimer, this, kMarqueeTimerId);
    m_control.SetWindow(this);
}

CTextProgressWnd::~CTextProgressWnd()
{
    m_timer.Stop();
    m_control.SetWindow(nullptr);
}

void CTextProgressWnd::Repaint()
{
    // Refresh only marks the window as stale; Update paints it at once, so progress shows even
    // while a long task keeps the event loop from running.
    Refresh(false);
    Update();
}

void CTextProgressWnd::SetTimer(int, unsigned milliseconds)
{
    // wxTimer takes an int, so a longer interval is cut to the largest int and cannot turn
    // negative. The window has a single timer: the id is ignored and a new start replaces a
    // running one.
    m_timer.Start(static_cast<int>(std::min(milliseconds, 0x7FFFFFFFu)));
}

void CTextProgressWnd::KillTimer(int)
{
    m_timer.Stop();
}

COLORREF CTextProgressWnd::GetSysColor(int index) const
{
    // An index not listed below gets the button face colour.
    wxSystemColour which = wxSYS_COLOUR_BTNFACE;
    switch (index) {
    case COLOR_HIGHLIGHT: which = wxSYS_COLOUR_HIGHLIGHT; break;
    case COLOR_BTNFACE: which = wxSYS_COLOUR_BTNFACE; break;
    case COLOR_WINDOW: which = wxSYS_COLOUR_WINDOW; break;
    case COLOR_WINDOWTEXT: which = wxSYS_COLOUR_WINDOWTEXT; break;
    default: break;
    }
    wxColour c = wxSystemSettings::GetColour(which);
    return RGB(c.Red(), c.Green(), c.Blue());
}

void CTextProgressWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PaintTo(dc);
}

void CTextProgressWnd::OnTimer(wxTimerEvent&)
{
    m_control.SendMessage(WM_TIMER, kMarqueeTimerId);
}

void CTextProgressWnd::PaintTo(wxDC& dc)
{
    wxFont font = GetFont().IsOk() ? GetFont() : (GetParent() ? GetParent()->GetFont() : *wxNORMAL_FONT);
    dc.SetFont(font);
    const wxString text = wxString::FromUTF8(m_control.GetDisplayText());
    wxCoord cx = 0, cy = 0;
    if (!text.empty())
        dc.GetTextExtent(text, &cx, &cy);
    const wxSize size = GetClientSize();
    const TextProgressPaintPlan plan = m_control.PlanPaint({0, 0, size.x, size.y}, cx, cy);
    if (!plan.draws)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const TextProgressPart& part : plan.parts) {
        if (part.rect.Width() <= 0 || part.rect.Height() <= 0)
            continue;
        dc.SetBrush(wxBrush(ToWxColour(part.fill)));
        dc.DrawRectangle(part.rect.left, part.rect.top, part.rect.Width(), part.rect.Height());
    }
    if (plan.text.empty())
        return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const TextProgressPart& part : plan.parts) {
        if (part.rect.Width() <= 0 || part.rect.Height() <= 0)
            continue;
        // The whole text is drawn once for each part, at the same place but clipped to that part.
        // A letter lying across the border of two parts thus changes colour exactly there. The
        // clipper ends with each pass, which frees the next part from this clip.
        wxDCClipper clip(dc, wxRect(part.rect.left, part.rect.top, part.rect.Width(), part.rect.Height()));
        dc.SetTextForeground(ToWxColour(part.text));
        if (plan.vertical)
            dc.DrawRotatedText(text, plan.textX, plan.textY, 90.0);
        else
            dc.DrawText(text, plan.textX, plan.textY);
    }
}
