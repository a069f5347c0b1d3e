// A progress bar that paints itself: a flat bar over a background, and over both one line of
// text (the caption, then the percentage) drawn in a second colour where it crosses the bar.
// This class holds the control's state, answers its messages and works out the paint plan;
// the window behind it (repaint, timer, system colours, text drawing) comes through
// ITextProgressWindow, so the control runs and is tested without a display.
#pragma once

#include "shell/ShellTypes.h"

#include <string>
#include <vector>

// Progress-bar messages and the control's own messages.
enum TextProgressMessage : unsigned {
    WM_ERASEBKGND = 0x0014,
    WM_TIMER = 0x0113,
    PBM_SETRANGE = 0x0401,
    PBM_SETPOS = 0x0402,
    PBM_DELTAPOS = 0x0403,
    PBM_SETSTEP = 0x0404,
    PBM_STEPIT = 0x0405,
    PBM_SETRANGE32 = 0x0406,
    PBM_GETRANGE = 0x0407,
    PBM_GETPOS = 0x0408,
    PBM_SETBARCOLOR = 0x0409,
    PBM_SETMARQUEE = 0x040A,
    PBM_GETBKCOLOR = 0x040E,
    PBM_GETBARCOLOR = 0x040F,
    PBM_SETBKCOLOR = 0x2001,
    TPCM_SETTEXTCOLOR = 0x0466,
    TPCM_GETTEXTCOLOR = 0x0467,
    TPCM_SETTEXTBKCOLOR = 0x0468,
    TPCM_GETTEXTBKCOLOR = 0x0469,
    TPCM_SETSHOWPERCENT = 0x046A,
    TPCM_SETTEXTALIGN = 0x046B,
    TPCM_SETMARQUEEBLOCK = 0x046C,
};

// Style bits read at each use.
constexpr unsigned PBS_SMOOTH = 0x01;
constexpr unsigned PBS_VERTICAL = 0x04;
constexpr unsigned PBS_MARQUEE = 0x08;

// The timer of the marquee.
constexpr int kMarqueeTimerId = 1;

struct PBRANGE {
    int iLow;
    int iHigh;
};

class ITextProgressWindow {
public:
    virtual ~ITextProgressWindow() = default;
    // Paints the control at once (invalidate, erase, update), before returning.
    virtual void Repaint() = 0;
    virtual void SetTimer(int id, unsigned milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    virtual COLORREF GetSysColor(int index) const = 0;
};

// One part of the painted bar: its rectangle, its fill and the colour of the text over it.
struct TextProgressPart {
    ShellRect rect;
    COLORREF fill = 0;
    COLORREF text = 0;
};

// What one paint draws: the parts in fill order, then the text once per part, clipped to it.
struct TextProgressPaintPlan {
    bool draws = false;           // false for an empty range: nothing is drawn
    ShellRect area;               // the client rectangle less its one-pixel margin
    std::vector<TextProgressPart> parts;
    std::string text;             // empty: no text is drawn
    int textX = 0;                // where the text starts (vertical: its start, reading upwards)
    int textY = 0;
    bool vertical = false;
};

class CTextProgressCtrl {
public:
    CTextProgressCtrl() = default;

    // The window that paints the control and runs its timer; null while it has none.
    void SetWindow(ITextProgressWindow* window) { m_pWindow = window; }
    bool HasWindow() const { return m_pWindow != nullptr; }

    // The control's messages; the result is the message's return value.
    LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The owner's operations, each sending its message.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELRESULT(static_cast<uint16_t>(lower), static_cast<uint16_t>(upper))); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(static_cast<intptr_t>(lower)), upper); }
    void GetRange(int& lower, int& upper);
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<intptr_t>(pos)))); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(static_cast<intptr_t>(delta)))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(static_cast<intptr_t>(step)))); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    COLORREF SetBarColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, colour)); }
    COLORREF SetBkColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, colour)); }
    void SetMarquee(bool on, unsigned interval) { SendMessage(PBM_SETMARQUEE, on ? 1 : 0, static_cast<LPARAM>(interval)); }

    // The caption (the window text); setting it does not repaint.
    void SetWindowText(const std::string& text) { m_strText = text; }
    const std::string& GetWindowText() const { return m_strText; }

    unsigned GetStyle() const { return m_style; }
    void ModifyStyle(unsigned remove, unsigned add) { m_style = (m_style & ~remove) | add; }

    // The caption with the percentage when it is shown.
    std::string GetDisplayText() const;
    // The paint of a control whose client area is client, the text measuring textWidth by
    // textHeight in the font in use (in vertical style: along the text, across it).
    TextProgressPaintPlan PlanPaint(const ShellRect& client, int textWidth, int textHeight) const;

    // The position's ceiling: the upper bound, or in marquee style the upper bound stretched
    // by the block.
    int GetCeiling() const;
    // The colours in effect (the system colour for a default).
    COLORREF GetBarColour() const { return Resolve(m_crBar, COLOR_HIGHLIGHT); }
    COLORREF GetBkColour() const { return Resolve(m_crBk, COLOR_BTNFACE); }
    COLORREF GetTextColour() const { return Resolve(m_crText, COLOR_WINDOWTEXT); }
    COLORREF GetTextBkColour() const { return Resolve(m_crTextBk, COLOR_WINDOW); }

    int m_bShowPercent = 1;
    COLORREF m_crBar = CLR_DEFAULT;
    COLORREF m_crBk = CLR_DEFAULT;
    COLORREF m_crText = CLR_DEFAULT;
    COLORREF m_crTextBk = CLR_DEFAULT;
    int m_nTextAlign = 1;
    int m_nPos = 0;
    int m_nStep = 10;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nMarqueeSize = 20;

private:
    LRESULT OnSetPos(int pos);
    LRESULT OnStepIt();
    void OnMarqueeStep();
    LRESULT OnSetMarquee(bool on, unsigned interval);
    void Repaint();
    COLORREF Resolve(COLORREF stored, int sysColour) const;
    // The fraction done, (position − lower) / (upper − lower); above 1 possible in marquee style.
    double Fraction() const;

    ITextProgressWindow* m_pWindow = nullptr;
    std::string m_strText;
    unsigned m_style = 0;
    int m_nMarqueeDirection = 1;
};
