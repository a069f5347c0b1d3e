// The program brisel: the wxApp that runs the shell's start-up, its main loop and its exit.
// Its one optional argument is a workspace file.
#include "shell/PelmiraGUIApp.h"
#include "shell/wx/BriselShell.h"
#include "shell/wx/WxLongOperation.h"
#include "shell/wx/WxMainFrame.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The main window shows before the main loop runs, and the handler that closes it needs the
// loop. A SIGTERM before then is held by this handler, installed before main, instead of
// ending the program unsaved: blocking the signal would not do, since libraries start threads
// of their own before main, and the signal would go to one of those.
volatile std::sig_atomic_t g_termHeld = 0;

void HoldTerm(int) { g_termHeld = 1; }

[[maybe_unused]] const bool g_holdInstalled = [] {
    struct sigaction action {};
    action.sa_handler = HoldTerm;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGTERM, &action, nullptr) == 0;
}();

// The modal dialogs open now, innermost last.
class OpenDialogs : public wxModalDialogHook {
public:
    wxDialog* Innermost() const { return m_open.empty() ? nullptr : m_open.back(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto it = std::find(m_open.rbegin(), m_open.rend(), dialog);
        if (it != m_open.rend())
            m_open.erase(std::next(it).base());
    }

private:
    std::vector<wxDialog*> m_open;
};

} // namespace

class CBriselApp : public wxApp {
public:
    bool OnInit() override
    {
        std::optional<std::string> workspace;
        if (argc > 1)
            workspace = argv[1].utf8_string();
        m_dialogs.Register();
        m_termRetry.Bind(wxEVT_TIMER, [](wxTimerEvent&) { OnTerminate(SIGTERM); });
        // The program's entry is the one place that names the application object: the wx
        // framework makes this class with no arguments, so theApp is its only route to it.
        // Everything below is given the application (and its services) from here.
        m_shell = std::make_unique<CBriselShell>(theApp);
        return m_shell->InitInstance(wxStandardPaths::Get().GetExecutablePath().utf8_string(), workspace);
    }

    // SIGTERM closes the main window as its close box does. The handler is installed once the
    // main loop runs, so that the loop wakes up for it.
    void OnEventLoopEnter(wxEventLoopBase* loop) override
    {
        wxApp::OnEventLoopEnter(loop);
        if (!m_signalInstalled && loop && loop->IsMain()) {
            SetSignalHandler(SIGTERM, &CBriselApp::OnTerminate);
            m_signalInstalled = true;
            CallAfter([this] {
                // A SIGTERM held until now closes the program; nothing is asked first.
                if (g_termHeld) {
                    OnTerminate(SIGTERM);
                    return;
                }
                // The start-up dialog waits for the loop too: the window is placed and shown,
                // and SIGTERM is handled, while it asks.
                if (m_shell)
                    m_shell->RunStartupDialogIfEnabled();
            });
        }
    }

    // Every size event is handled inside the toolkit's layout of the windows: a long operation
    // it starts (a chart rebuilt for its new size) must neither disable windows nor yield.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override
    {
        if (event.GetEventType() == wxEVT_SIZE) {
            const CLongOperation::LayoutScope layout;
            wxApp::CallEventHandler(handler, functor, event);
            return;
        }
        wxApp::CallEventHandler(handler, functor, event);
    }

    int OnExit() override
    {
        if (m_shell)
            m_shell->ExitInstance();
        return wxApp::OnExit();
    }

private:
    static void OnTerminate(int)
    {
        if (!wxTheApp)
            return;
        auto* app = static_cast<CBriselApp*>(wxTheApp);
        // A modal dialog runs its own loop on the stack, above the main window it belongs to:
        // it is cancelled first, and the main window closed once it has gone. A dialog of
        // the system's own (a message box) cannot be cancelled from here, and is waited for.
        if (wxDialog* dialog = app->m_dialogs.Innermost()) {
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            app->m_termRetry.StartOnce(100);
            return;
        }
        wxWindow* top = wxTheApp->GetTopWindow();
        // A long operation holds the documents while the windows are disabled: the close
        // waits until it has ended.
        if (top && !top->IsEnabled()) {
            app->m_termRetry.StartOnce(100);
            return;
        }
        if (top)
            top->Close();
        else
            wxTheApp->ExitMainLoop();
        // The closed frame is deleted, and the loop ends, at the next idle time.
        wxWakeUpIdle();
    }

    std::unique_ptr<CBriselShell> m_shell;
    bool m_signalInstalled = false;
    wxTimer m_termRetry;
    OpenDialogs m_dialogs;
};

wxIMPLEMENT_APP(CBriselApp);
