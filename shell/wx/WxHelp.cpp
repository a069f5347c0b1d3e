#include "shell/wx/WxHelp.h"

#include "charts/wx/CustomizeAxisDlgWx.h"
#include "charts/wx/DepthCellDlgWx.h"
#include "charts/wx/PEExportDlgWx.h"
#include "shell/Commands.h"
#include "shell/wx/DynamicHelpView.h"
#include "shell/wx/PropertiesGridWx.h"
#include "shell/wx/WxAboutDlg.h"
#include "shell/wx/WxAnalogScalingDlg.h"
#include "shell/wx/WxAppDialogs.h"
#include "shell/wx/WxCommandBars.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxExportDlg.h"
#include "shell/wx/WxFathomixStartupDlg.h"
#include "shell/wx/WxProcSettingsPsh.h"
#include "shell/wx/WxWindowListDlg.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>

using namespace helptopics;

namespace {

template <class... Classes>
bool IsOneOf(const wxWindow* window)
{
    return (... || (dynamic_cast<const Classes*>(window) != nullptr));
}

// The window has no topic of its own: its parent's counts.
constexpr int kAskParent = kNoTopic - 1;

// The topic of the window itself, kNoTopic, or kAskParent.
int OwnTopic(const wxWindow* w, const wxPoint& screenPoint)
{
    if (auto* bar = dynamic_cast<const wxAuiToolBar*>(w)) {
        const wxPoint at = bar->ScreenToClient(screenPoint);
        if (wxAuiToolBarItem* tool = const_cast<wxAuiToolBar*>(bar)->FindToolByPosition(at.x, at.y)) {
            const int id = FromWxId(tool->GetId());
            if (id >= kFirstCommandId && id <= kLastCommandId)
                return TopicOfCommand(id);
            return TOPIC_TOOLBARS; // a button showing a menu
        }
        return kAskParent;
    }
    // The graph export dialog opens the help itself (its F1 and help command).
    if (IsOneOf<CPEExportDlgWx>(w))
        return kNoTopic;
    if (IsOneOf<CPropertiesGridWnd>(w) || w->GetName() == "Properties")
        return TOPIC_PROPERTIES;
    if (IsOneOf<CChildFrameWx, wxAuiNotebook, wxAuiTabCtrl, CWindowListDlgWx, CScalingDlgWx, CDepthCellDlgWx>(w))
        return TOPIC_DATA_WINDOWS;
    if (IsOneOf<CImportSettingsDlgWx, CFathomixStartupDlgWx, COpenSegmentDlgWx>(w))
        return TOPIC_GETTING_STARTED;
    if (IsOneOf<CExportDlgWx>(w))
        return TOPIC_EXPORTING;
    if (IsOneOf<CProcSettingsPshWx, CAnalogScalingDlgWx>(w))
        return TOPIC_PROCESSING;
    if (IsOneOf<CCustomizeSheetWx>(w))
        return TOPIC_TOOLBARS;
    if (IsOneOf<CDynamicHelpView, CAboutDlgWx, wxStatusBar>(w))
        return TOPIC_INDEX;
    return kAskParent;
}

// The context-help mode's watch over every event of the program: the first click chooses the
// window whose help shows (the press and its release go nowhere else), a menu command chooses
// its command's help, and a key, another button or the program's deactivation end the mode
// without help. The pointer is not captured: every window sees the clicks, as a pointer grab
// would keep the keys from reaching the program.
class ContextHelpFilter final : public wxEventFilter {
public:
    explicit ContextHelpFilter(wxEventLoopBase& loop) : m_loop(loop) {}

    wxWindow* Clicked() const { return m_clicked; }
    const wxPoint& ClickedAt() const { return m_at; }
    int Command() const { return m_command; }
    bool Ended() const { return m_ended; }

    int FilterEvent(wxEvent& event) override
    {
        if (m_ended)
            return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            m_pressed = window;
            if (window)
                m_pressedAt = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
            return Event_Processed;
        }
        if (type == wxEVT_LEFT_UP) {
            // The click is whole: its window is the one pressed.
            m_clicked = m_pressed;
            m_at = m_pressedAt;
            End();
            return Event_Processed;
        }
        if (type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK
            || type == wxEVT_CHAR) {
            End();
            return Event_Processed;
        }
        if (type == wxEVT_RIGHT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_DCLICK
            || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_CONTEXT_MENU) {
            return Event_Processed;
        }
        if (type == wxEVT_MENU) {
            const int id = FromWxId(static_cast<wxCommandEvent&>(event).GetId());
            if (id >= kFirstCommandId && id <= kLastCommandId) {
                m_command = id;
                End();
                return Event_Processed;
            }
        }
        if (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive())
            End();
        return Event_Skip;
    }

private:
    void End()
    {
        m_ended = true;
        if (m_loop.IsRunning())
            m_loop.Exit();
    }

    wxEventLoopBase& m_loop;
    wxWindow* m_pressed = nullptr;
    wxPoint m_pressedAt;
    wxWindow* m_clicked = nullptr;
    wxPoint m_at;
    int m_command = 0;
    bool m_ended = false;
};

wxString PageOfTopic(int topic)
{
    return topic == kNoTopic ? wxString() : wxString::FromUTF8(PageOf(static_cast<Topic>(topic)));
}

} // namespace

int TopicOfWindow(const wxWindow* window, const wxPoint& screenPoint)
{
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        const int topic = OwnTopic(w, screenPoint);
        if (topic != kAskParent)
            return topic;
        if (w->IsTopLevel())
            break;
    }
    return TOPIC_INDEX;
}

// ---- CHelpPageProvider --------------------------------------------------------------------------

wxString CHelpPageProvider::GetHelp(const wxWindowBase* window)
{
    return PageOfTopic(TopicOfWindow(static_cast<const wxWindow*>(window), wxGetMousePosition()));
}

bool CHelpPageProvider::ShowHelpAtPoint(wxWindowBase* window, const wxPoint& point, wxHelpEvent::Origin origin)
{
    // From the keyboard the point is no place on the screen: the window's own topic counts.
    const wxPoint at = origin == wxHelpEvent::Origin_Keyboard || point == wxDefaultPosition ? wxPoint(-1, -1) : point;
    const wxString page = PageOfTopic(TopicOfWindow(static_cast<wxWindow*>(window), at));
    return !page.empty() && m_open && m_open(page.utf8_string());
}

bool CHelpPageProvider::ShowHelp(wxWindowBase* window)
{
    return ShowHelpAtPoint(window, wxDefaultPosition, wxHelpEvent::Origin_Unknown);
}

// ---- CShellHelp -----------------------------------------------------------------------------------

CShellHelp::CShellHelp(CHelpPageProvider::PageOpener open)
    : m_provider(new CHelpPageProvider(std::move(open))), m_previous(wxHelpProvider::Set(m_provider))
{
    if (wxTheApp)
        wxTheApp->Bind(wxEVT_CHAR_HOOK, &CShellHelp::OnCharHook, this);
}

CShellHelp::~CShellHelp()
{
    if (wxTheApp)
        wxTheApp->Unbind(wxEVT_CHAR_HOOK, &CShellHelp::OnCharHook, this);
    // Ours goes unless another provider took its place since (whoever did owns ours now).
    if (wxHelpProvider::Get() == m_provider) {
        wxHelpProvider::Set(m_previous);
        delete m_provider;
    }
}

void CShellHelp::OnCharHook(wxKeyEvent& event)
{
    // F1 in a dialog (GTK gives no help event of its own): the help of the focused control,
    // which asks its dialog's when it has none.
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* target = focus ? focus : source;
    if (event.GetKeyCode() != WXK_F1 || event.HasAnyModifiers() || !target
        || !dynamic_cast<wxDialog*>(wxGetTopLevelParent(target))) {
        event.Skip();
        return;
    }
    wxHelpEvent help(wxEVT_HELP, target->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
    help.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(help);
}

// ---- The context-help mode ----------------------------------------------------------------------

bool RunContextHelp(const CHelpPageProvider::PageOpener& openPage)
{
    wxGUIEventLoop loop;
    ContextHelpFilter filter(loop);
    wxEvtHandler::AddFilter(&filter);
    wxSetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
    loop.Run();
    wxSetCursor(wxNullCursor);
    wxEvtHandler::RemoveFilter(&filter);
    // A menu command: the page of the command.
    if (filter.Command() != 0)
        return openPage && openPage(PageOf(TopicOfCommand(filter.Command())));
    // A click: the window's help, asked as a help button asks it.
    wxWindow* clicked = filter.Clicked();
    if (!clicked)
        return false;
    wxContextHelp help(nullptr, false);
    return help.DispatchEvent(clicked, filter.ClickedAt());
}
