#include "shell/wx/WxLongOperation.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace {

int g_depth = 0;
int g_layouts = 0;

std::vector<CPlayTimer*>& PlayTimers()
{
    static std::vector<CPlayTimer*> timers;
    return timers;
}

// Lets the toolkit handle the pending events of these categories, in the running event loop
// or, before the main loop runs, in a temporary one.
void YieldFor(long categories)
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(categories);
        return;
    }
    if (!wxTheApp || !wxTheApp->GetTraits())
        return;
    std::unique_ptr<wxEventLoopBase> temporary(wxTheApp->GetTraits()->CreateEventLoop());
    if (temporary)
        temporary->YieldFor(categories);
}

} // namespace

CPlayTimer::CPlayTimer(wxEvtHandler* owner) : wxTimer(owner)
{
    PlayTimers().push_back(this);
    if (CLongOperation::IsRunning())
        m_held = true;
}

CPlayTimer::~CPlayTimer()
{
    auto& timers = PlayTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void CPlayTimer::Play(int milliseconds)
{
    if (m_held) {
        m_resume = true;
        m_interval = milliseconds;
        return;
    }
    Start(milliseconds);
}

void CPlayTimer::Halt()
{
    m_resume = false;
    Stop();
}

void CPlayTimer::Hold()
{
    if (m_held)
        return;
    m_held = true;
    m_resume = IsRunning();
    if (m_resume) {
        m_interval = GetInterval();
        Stop();
    }
}

void CPlayTimer::Resume()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_resume)
        Start(m_interval);
    m_resume = false;
}

CLongOperation::CLongOperation() : m_outermost(g_depth++ == 0)
{
    if (!m_outermost)
        return;
    for (CPlayTimer* timer : PlayTimers())
        timer->Hold();
    if (InLayout())
        return;
    // Every top-level window, the modal dialog that started the run too.
    m_focus = wxWindow::FindFocus();
    m_disabler = std::make_unique<wxWindowDisabler>(true);
}

CLongOperation::~CLongOperation()
{
    if (m_outermost) {
        // The input that came during the run reaches the still disabled windows and is dropped,
        // instead of starting commands once they are enabled.
        if (m_disabler) {
            YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
            m_disabler.reset();
            RestoreFocus();
        }
        // A timer started (or deleted) by the run is among them as it is now.
        const std::vector<CPlayTimer*> timers = PlayTimers();
        g_depth = 0;
        for (CPlayTimer* timer : timers)
            timer->Resume();
        return;
    }
    --g_depth;
}

void CLongOperation::RestoreFocus()
{
    // Only where the focus went nowhere else meanwhile (a window the run opened keeps it).
    wxWindow* focus = m_focus.get();
    if (!focus || focus->IsBeingDeleted() || !focus->IsShownOnScreen() || !focus->IsEnabled())
        return;
    wxWindow* now = wxWindow::FindFocus();
    if (now == focus || (now && now != wxGetTopLevelParent(focus)))
        return;
    focus->SetFocus();
}

bool CLongOperation::IsRunning()
{
    return g_depth > 0;
}

void CLongOperation::LetPaint()
{
    if (!InLayout())
        YieldFor(wxEVT_CATEGORY_UI);
}

CLongOperation::LayoutScope::LayoutScope() { ++g_layouts; }

CLongOperation::LayoutScope::~LayoutScope() { --g_layouts; }

bool CLongOperation::InLayout() { return g_layouts > 0; }
