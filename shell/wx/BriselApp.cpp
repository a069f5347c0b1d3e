// The program brisel: the wxApp that runs the shell's start-up, its main loop and its exit.
// Its one optional argument is a workspace file.
#include "BriselShell.h"
#include "PelmiraGUIApp.h"
#include "WxMainFrame.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>

#include <csignal>
#include <pthread.h>
#include <memory>

class CBriselApp : public wxApp {
public:
    bool OnInit() override
    {
        // The main window shows before the main loop runs; a SIGTERM in between is held
        // until the handler is in place instead of ending the program unsaved.
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::optional<std::string> workspace;
        if (argc > 1)
            workspace = argv[1].utf8_string();
        m_termRetry.Bind(wxEVT_TIMER, [](wxTimerEvent&) { OnTerminate(SIGTERM); });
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
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            // The start-up dialog waits for the loop too: the window is placed and shown,
            // and SIGTERM is handled, while it asks.
            CallAfter([this] {
                if (m_shell)
                    m_shell->RunStartupDialogIfEnabled();
            });
        }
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
        wxWindow* top = wxTheApp->GetTopWindow();
        // A long operation holds the documents while the windows are disabled: the close
        // waits until it has ended.
        if (top && !top->IsEnabled()) {
            static_cast<CBriselApp*>(wxTheApp)->m_termRetry.StartOnce(100);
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
};

wxIMPLEMENT_APP(CBriselApp);
