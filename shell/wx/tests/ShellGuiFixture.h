// The shell started in the test process with its settings in a temporary HOME and
// XDG_CONFIG_HOME, and its notices recorded instead of shown.
#pragma once

#include "core/Notices.h"
#include "shell/Commands.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/PropertiesGrid.h"
#include "shell/wx/BriselShell.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxMainFrame.h"
#include "shell/wx/WxWorkspace.h"
#include "testsupport/core/TempFile.h"
#include "testsupport/core/TimeZone.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class RecordingNoticeSink : public INoticeSink {
public:
    void Notice(const std::string& text, int) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Every modal dialog answered at once: the message boxes' texts, and the window each dialog
// was given to show in front of.
class DialogParents final : public wxModalDialogHook {
public:
    struct Shown {
        std::string text; // a message box's message, else the dialog's title
        wxWindow* parent;
    };
    DialogParents() { Register(); }
    ~DialogParents() override { Unregister(); }
    std::vector<Shown> shown;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        shown.push_back({(box ? box->GetMessage() : dialog->GetTitle()).utf8_string(), dialog->GetParent()});
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Lets the toolkit handle what is pending (paints, sizes, deletions).
inline void PumpEvents()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

class ShellGuiTest : public ::testing::Test {
protected:
    ShellGuiTest()
        : m_home(testsupport::UniqueTempPath("-home")),
          m_homeEnv("HOME", MakeDir(m_home).c_str()),
          m_xdgEnv("XDG_CONFIG_HOME", (m_home / "config").c_str())
    {
    }
    ~ShellGuiTest() override
    {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    // Starts the program's shell; false when start-up failed.
    bool Start(const std::optional<std::string>& workspace = std::nullopt)
    {
        // The properties belong to the application object, which outlives each start: a new
        // program starts with them empty.
        theApp.Services().PropertiesGrid().ResetContent();
        m_shell = std::make_unique<CBriselShell>(theApp);
        bool ok = m_shell->InitInstance((m_home / "bin" / "brisel").string(), workspace,
                                        m_messageBoxes ? nullptr : &m_notices);
        PumpEvents();
        return ok;
    }

    // Closes the main frame as its close box does and runs the program's exit.
    void Stop()
    {
        if (!m_shell)
            return;
        if (CMainFrameWnd* frame = m_shell->MainFrame()) {
            if (wxTheApp->GetTopWindow() == frame)
                frame->Close(true);
            else
                frame->Destroy();
        }
        PumpEvents();
        m_shell->ExitInstance();
        m_shell.reset();
        wxTheApp->SetTopWindow(nullptr);
    }

    CMainFrameWnd* Frame() { return m_shell ? m_shell->MainFrame() : nullptr; }
    std::filesystem::path ConfigPath() const { return m_home / "config" / "Halvane" / "Brisel.conf"; }
    // The program's folder of the test (where the help pages are looked for).
    std::filesystem::path ProgramFolder() const { return m_home / "bin"; }
    // The shipped help pages beside the program of the test.
    void InstallHelp()
    {
        std::filesystem::create_directories(ProgramFolder());
        for (const auto& e : std::filesystem::directory_iterator(BRISEL_HELP_DIR))
            std::filesystem::copy_file(e.path(), ProgramFolder() / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The open data documents, in the document manager's order.
    std::vector<CDataWxDoc*> DataDocs()
    {
        std::vector<CDataWxDoc*> docs;
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            if (auto* w = dynamic_cast<CDataWxDoc*>(d)) docs.push_back(w);
        return docs;
    }
    // The data window of a document's first view; null without one.
    static CChildFrameWx* FrameOf(CDataWxDoc* doc)
    {
        auto* view = doc ? dynamic_cast<CDataWxView*>(doc->GetFirstView()) : nullptr;
        return view ? view->Frame() : nullptr;
    }
    // A command of the menus, as the main frame receives it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, ToWxId(id));
        Frame()->GetEventHandler()->ProcessEvent(event);
    }

    // The stored settings as a fresh reader sees them.
    std::unique_ptr<wxFileConfig> ReadStoredSettings() const
    {
        return std::make_unique<wxFileConfig>("Brisel", "Halvane", wxString::FromUTF8(ConfigPath().string()), wxString(),
                                              wxCONFIG_USE_LOCAL_FILE);
    }

    RecordingNoticeSink m_notices;
    // Set before Start: the notices show as the program's message boxes instead.
    bool m_messageBoxes = false;
    std::unique_ptr<CBriselShell> m_shell;

private:
    static std::string MakeDir(const std::filesystem::path& p)
    {
        std::filesystem::create_directories(p);
        return p.string();
    }

    std::filesystem::path m_home;
    testsupport::ScopedEnv m_homeEnv;
    testsupport::ScopedEnv m_xdgEnv;
};
