/*
 * Keeps a progress control's range, position, colours and text options, changes them through
 * window messages, and works out its painting as a plan of coloured rectangles and a text
 * position. The position messages, the steps and the marquee timer end in OnSetPos, which clamps
 * and asks for a repaint. GetCeiling moves the upper limit while the marquee runs, and PlanPaint
 * turns the position into pixels through Fraction. Without an attached window the state still
 * changes, but nothing is repainted or timed.
 */
#include "shell/TextProgressCtrl.h"

#include "platform/Checked.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <cstdint>

namespace {

// Message parameters carry ints in their low 32 bits.
int ParamToInt(uintptr_t v) { return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

int ClampToInt(int64_t v) { return SaturateCast<int>(v); }

// hi wins when lo exceeds hi, as in the inverted area of a one pixel client, so spans there come
// out empty.
int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

// A rectangle spanning [from, to) along x (or y), never inverted.
ShellRect SpanX(const ShellRect& r, int64_t from, int64_t to)
{
    from = Clamp64(from, r.left, r.right);
    to = Clamp64(to, from, r.right);
    return {static_cast<int>(from), r.top, static_cast<int>(to), r.bottom};
}

ShellRect SpanY(const ShellRect& r, int64_t from, int64_t to)
{
    from = Clamp64(from, r.top, r.bottom);
    to = Clamp64(to, from, r.bottom);
    return {r.left, static_cast<int>(from), r.right, static_cast<int>(to)};
}

} // namespace

LRESULT CTextProgressCtrl::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, so that it is not wiped before each paint, which would
        // flicker.
        return 1;
    case WM_TIMER:
        if (wParam == kMarqueeTimerId)
            OnMarqueeStep();
        return 0;
    case PBM_SETRANGE: {
        // The old bounds come back as two 16-bit words, so an old upper bound of 100000 is
        // returned as 34464; PBM_GETRANGE gives the full values.
        LRESULT old = MAKELRESULT(static_cast<uint32_t>(m_nLower), static_cast<uint32_t>(m_nUpper));
        m_nLower = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
        m_nUpper = static_cast<int>(HIWORD(static_cast<uintptr_t>(lParam)));
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(static_cast<uint32_t>(m_nLower), static_cast<uint32_t>(m_nUpper));
        m_nLower = ParamToInt(wParam);
        m_nUpper = ParamToInt(static_cast<uintptr_t>(lParam));
        return old;
    }
    case PBM_GETRANGE:
        if (lParam != 0) {
            auto* range = reinterpret_cast<PBRANGE*>(lParam);
            range->iLow = m_nLower;
            range->iHigh = m_nUpper;
        }
        return wParam != 0 ? m_nLower : m_nUpper;
    case PBM_SETPOS:
        return OnSetPos(ParamToInt(wParam));
    case PBM_DELTAPOS:
        // Added in 64 bits and saturated, so a large delta cannot wrap round before OnSetPos
        // clamps it.
        return OnSetPos(ClampToInt(static_cast<int64_t>(m_nPos) + ParamToInt(wParam)));
    case PBM_SETSTEP: {
        int old = m_nStep;
        m_nStep = ParamToInt(wParam);
        return old;
    }
    case PBM_STEPIT:
        return OnStepIt();
    case PBM_GETPOS:
        return m_nPos;
    case PBM_SETBARCOLOR: {
        COLORREF old = m_crBar;
        Repaint();
        m_crBar = static_cast<COLORREF>(lParam);
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = m_crBk;
        Repaint();
        m_crBk = static_cast<COLORREF>(lParam);
        return old;
    }
    case PBM_GETBARCOLOR:
        return GetBarColour();
    case PBM_GETBKCOLOR:
        return GetBkColour();
    case PBM_SETMARQUEE:
        return OnSetMarquee(wParam != 0, static_cast<unsigned>(lParam));
    case TPCM_SETTEXTCOLOR: {
        COLORREF old = m_crText;
        Repaint();
        m_crText = static_cast<COLORREF>(lParam);
        return old;
    }
    case TPCM_GETTEXTCOLOR:
        return GetTextColour();
    case TPCM_SETTEXTBKCOLOR: {
        COLORREF old = m_crTextBk;
        Repaint();
        m_crTextBk = static_cast<COLORREF>(lParam);
        return old;
    }
    case TPCM_GETTEXTBKCOLOR:
        return GetTextBkColour();
    case TPCM_SETSHOWPERCENT: {
        int old = m_bShowPercent;
        Repaint();
        m_bShowPercent = wParam != 0 ? 1 : 0;
        return old;
    }
    case TPCM_SETTEXTALIGN: {
        int old = m_nTextAlign;
        Repaint();
        m_nTextAlign = ParamToInt(wParam);
        return old;
    }
    case TPCM_SETMARQUEEBLOCK:
        Repaint();
        m_nMarqueeSize = ParamToInt(wParam);
        return m_nMarqueeSize;
    default:
        return 0;
    }
}

void CTextProgressCtrl::GetRange(int& lower, int& upper)
{
    PBRANGE range{};
    SendMessage(PBM_GETRANGE, 1, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

// Highest position allowed. For the marquee it lies past the upper bound by the block's
// percentage, so the block can slide fully out: a block of 20 and an upper bound of 100 give 120.
int CTextProgressCtrl::GetCeiling() const
{
    if ((m_style & PBS_MARQUEE) == 0)
        return m_nUpper;
    // Wide and checked: a big block or a 32-bit upper bound must not overflow.
    double stretched = ((static_cast<double>(m_nMarqueeSize) + 100.0) * m_nUpper + 0.5) / 100.0;
    return CheckedFloatToInt<int>(stretched);
}

LRESULT CTextProgressCtrl::OnSetPos(int pos)
{
    int old = m_nPos;
    m_nPos = pos;
    if (m_nPos < m_nLower)
        m_nPos = m_nLower;
    int ceiling = GetCeiling();
    if (m_nPos > ceiling)
        m_nPos = ceiling;
    Repaint();
    return old;
}

// A step past one end goes on from the other by the amount it overshot: in 0 to 100, 95 plus 10
// gives 5, and 3 minus 10 gives 93. What still lies outside after one wrap is clamped by OnSetPos.
LRESULT CTextProgressCtrl::OnStepIt()
{
    int64_t n = static_cast<int64_t>(m_nPos) + m_nStep;
    int64_t lower = m_nLower;
    int64_t upper = m_nUpper;
    if (n < lower)
        n = upper - (lower - n);
    else if (n > upper)
        n = lower + (n - upper);
    return OnSetPos(ClampToInt(n));
}

// Moves one unit per timer tick. The direction turns before the move, so from a ceiling of 120 the
// next position is 119, and from the lower bound it climbs again.
void CTextProgressCtrl::OnMarqueeStep()
{
    int p = static_cast<int>(SendMessage(PBM_GETPOS));
    if (m_nMarqueeDirection > 0 && p >= GetCeiling())
        m_nMarqueeDirection = -1;
    else if (m_nMarqueeDirection < 0 && p <= m_nLower)
        m_nMarqueeDirection = 1;
    int next = ClampToInt(static_cast<int64_t>(p) + m_nMarqueeDirection);
    SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<intptr_t>(next)));
}

LRESULT CTextProgressCtrl::OnSetMarquee(bool on, unsigned interval)
{
    Repaint();
    // Switched off in both cases; turning the marquee off does not restore the percentage.
    m_bShowPercent = 0;
    if (on) {
        m_style |= PBS_MARQUEE;
        if (m_pWindow)
            m_pWindow->SetTimer(kMarqueeTimerId, interval);
    } else {
        if (m_pWindow)
            m_pWindow->KillTimer(kMarqueeTimerId);
        m_style &= ~PBS_MARQUEE;
    }
    return on ? 1 : 0;
}

void CTextProgressCtrl::Repaint()
{
    if (m_pWindow)
        m_pWindow->Repaint();
}

COLORREF CTextProgressCtrl::Resolve(COLORREF stored, int sysColour) const
{
    if (stored != CLR_DEFAULT)
        return stored;
    // A default colour is asked from the window at each call; without a window it is 0, black.
    return m_pWindow ? m_pWindow->GetSysColor(sysColour) : 0;
}

// Goes above 1 while the marquee is past the upper bound, so pixels derived from it must be
// clamped.
double CTextProgressCtrl::Fraction() const
{
    double span = static_cast<double>(m_nUpper) - static_cast<double>(m_nLower);
    return GuardedDiv(static_cast<double>(m_nPos) - static_cast<double>(m_nLower), span);
}

std::string CTextProgressCtrl::GetDisplayText() const
{
    std::string text = m_strText;
    // Adding 0.5 rounds to the nearest percent: position 2 in 0 to 3 shows 67%.
    if (m_bShowPercent)
        text += StrPrintf("%d%%", CheckedFloatToInt<int>(Fraction() * 100.0 + 0.5));
    return text;
}

TextProgressPaintPlan CTextProgressCtrl::PlanPaint(const ShellRect& client, int textWidth, int textHeight) const
{
    TextProgressPaintPlan plan;
    if (m_nLower >= m_nUpper)
        return plan;
    plan.draws = true;
    const ShellRect r{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    plan.area = r;
    const bool vertical = (m_style & PBS_VERTICAL) != 0;
    const bool marquee = (m_style & PBS_MARQUEE) != 0;
    plan.vertical = vertical;

    const double f = Fraction();
    const int64_t width = r.Width();
    const int64_t height = r.Height();
    const COLORREF bar = GetBarColour();
    const COLORREF bk = GetBkColour();
    const COLORREF text = GetTextColour();
    const COLORREF textBk = GetTextBkColour();

    // The bar's extent and the block length are worked out wide: a 32-bit range or a big
    // block must not overflow, and every part stays inside r.
    const int64_t extent = CheckedFloatToInt<int64_t>(static_cast<double>(vertical ? height : width) * f);
    // Adding 50 rounds to the nearest pixel: 20 percent of 198 is 39.6 and gives 40.
    const int64_t block = (static_cast<int64_t>(m_nMarqueeSize) * (vertical ? height : width) + 50) / 100;

    if (!marquee) {
        if (!vertical) {
            // In an area from 1 to 201, a quarter done has an extent of 50: the bar fills 1 to 51
            // and the background 51 to 201.
            int64_t edge = static_cast<int64_t>(r.left) + extent;
            plan.parts.push_back({SpanX(r, r.left, edge), bar, textBk});
            plan.parts.push_back({SpanX(r, edge, r.right), bk, text});
        } else {
            int64_t edge = static_cast<int64_t>(r.bottom) - extent;
            plan.parts.push_back({SpanY(r, edge, r.bottom), bar, textBk});
            plan.parts.push_back({SpanY(r, r.top, edge), bk, text});
        }
    } else if (!vertical) {
        // e is the block's leading edge and s its tail. In an area from 1 to 201 with a 40 pixel
        // block half way, e is 101 and s is 61: background, block, background. An edge that
        // reaches the border is held there and the background part beyond it is dropped.
        int64_t e = static_cast<int64_t>(r.left) + extent;
        int64_t s = e - block;
        if (r.left < s)
            plan.parts.push_back({SpanX(r, r.left, s), bk, text});
        else
            s = r.left;
        bool trailing = e < r.right;
        if (!trailing)
            e = r.right;
        plan.parts.push_back({SpanX(r, s, e), bar, textBk});
        if (trailing)
            plan.parts.push_back({SpanX(r, e, r.right), bk, text});
    } else {
        // Mirrored: the block climbs, so its leading edge e lies above its tail s.
        int64_t e = static_cast<int64_t>(r.bottom) - extent;
        int64_t s = e + block;
        if (s < r.bottom)
            plan.parts.push_back({SpanY(r, s, r.bottom), bk, text});
        else
            s = r.bottom;
        bool trailing = r.top < e;
        if (!trailing)
            e = r.top;
        plan.parts.push_back({SpanY(r, e, s), bar, textBk});
        if (trailing)
            plan.parts.push_back({SpanY(r, r.top, e), bk, text});
    }

    plan.text = GetDisplayText();
    if (plan.text.empty())
        return plan;
    const int cx = textWidth;
    const int cy = textHeight;
    if (!vertical) {
        switch (m_nTextAlign) {
        case 0: plan.textX = r.left + 2; break;
        case 2: plan.textX = r.right - cx - 3; break;
        default: plan.textX = r.left + (r.Width() - cx) / 2; break;
        }
        plan.textY = r.top + (r.Height() - cy) / 2;
    } else {
        // The text runs upwards from textY, so cx is measured along the height: with a top of 1, a
        // height of 200 and a cx of 40, centred text starts at 121 and ends at 81.
        switch (m_nTextAlign) {
        case 0: plan.textY = r.bottom - 3; break;
        case 2: plan.textY = r.top + cx + 2; break;
        default: plan.textY = r.top + (r.Height() - cx) / 2 + cx; break;
        }
        plan.textX = r.left + (r.Width() - cy) / 2;
    }
    return plan;
}
