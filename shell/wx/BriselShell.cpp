#include "shell/wx/BriselShell.h"

#include "shell/AppCommands.h"
#include "core/Notices.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/wx/WxLauncher.h"
#include "shell/wx/WxAppDialogs.h"
#include "shell/wx/WxHtmlPage.h"
#include "shell/wx/WxMainFrame.h"
#include "shell/wx/WxSettings.h"
#include "shell/wx/WxProcSettingsPsh.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

void WxNoticeSink::Notice(const std::string& text, int kind)
{
    long icon = kind == NOTICE_ERROR ? wxICON_ERROR : kind == NOTICE_WARNING ? wxICON_WARNING : wxICON_INFORMATION;
    wxMessageBox(wxString::FromUTF8(MessageDisplayText(text)), wxString::FromUTF8(m_title), wxOK | icon,
                 ActiveTopWindow());
}

CBriselShell::CBriselShell(CPelmiraGUIApp& app) : m_app(app) {}

void CBriselShell::DestroySheets()
{
    for (wxWeakRef<CProcSettingsPshWx>* sheet : {&m_procSheetWnd, &m_viewSheetWnd}) {
        if (CProcSettingsPshWx* w = sheet->get()) {
            w->DetachModel();
            w->Destroy();
        }
        *sheet = nullptr;
    }
}

// The frame's destroy handler may run after the shell: it looks at m_alive first. The
// services are taken back here, last first, while the members the undo steps use (the sheet
// windows' references, declared after the scope) still stand.
CBriselShell::~CBriselShell()
{
    *m_alive = false;
    m_scope.Close();
}

bool CBriselShell::InitInstance(const std::string& programPath, const std::optional<std::string>& workspace,
                                INoticeSink* notices)
{
    ShellServices& services = m_app.Services();
    m_app.InitAppInfo(programPath);
    m_scope.Lend(services.NoticeSink(), notices ? *notices : m_scope.Make<WxNoticeSink>(m_app.m_strAppName));
    // The help pages are ".htm" files: the desktop's type database may also give that extension
    // to XHTML, which the HTML windows would show as plain text; the toolkit's own table reads
    // them as HTML.
    wxSystemOptions::SetOption("filesys.no-mimetypesmanager", 1);
    // The support log and the mail program of this run's environment.
    const char* pathValue = getenv("PATH");
    m_app.InitSupport(pathValue ? pathValue : "");
    if (wxTheApp) {
        wxTheApp->SetAppName(wxString::FromUTF8(m_app.m_strAppName));
        wxTheApp->SetVendorName(CPelmiraGUIApp::kCompanyName);
    }

    // The settings and the recent-file list of four.
    m_config = &m_scope.Own(OpenBriselConfig());
    m_settings = &m_scope.Make<WxConfigSettings>(*m_config);
    m_scope.Lend(services.Settings(), *m_settings);
    m_scope.Lend(services.Launcher(), m_scope.Make<WxLauncher>());
    m_docManager = &m_scope.Make<CBriselDocManager>();
    m_docManager->Initialize();
    m_docManager->SetMaxDocsOpen(1000);
    m_config->SetPath(wxString("/") + settings::kRecentFileList);
    m_docManager->FileHistoryLoad(*m_config);
    m_config->SetPath("/");

    // The templates; only the workspace kind has a document class so far.
    m_app.CreateTemplates();
    m_scope.Lend(services.Host(), m_scope.Make<WxWorkspaceHost>(*m_docManager, m_app));
    CreateDataTemplates(*m_docManager, m_app);
    m_scope.Lend(services.Dialogs(), m_scope.Make<WxAppDialogs>());

    if (!CreateMainFrame())
        return false;
    CreateSettingsSheets();

    if (m_frame->RecentFilesMenu()) {
        m_docManager->FileHistoryUseMenu(m_frame->RecentFilesMenu());
        m_docManager->FileHistoryAddFilesToMenu(m_frame->RecentFilesMenu());
    }

    // The command line: an untitled workspace, or the workspace it names.
    const std::string* path = workspace ? &*workspace : nullptr;
    if (!m_app.OpenDocumentFile(path)) {
        DestroySheets();
        m_frame->Destroy();
        m_frame = nullptr;
        return false;
    }

    RestoreWindowPlacement(m_frame, *m_settings);
    m_frame->Update();
    return true;
}

bool CBriselShell::CreateMainFrame()
{
    ShellServices& services = m_app.Services();
    m_frame = new CMainFrameWnd(m_docManager, m_app, *m_settings);
    // The frame's own destruction empties its slot; the scope empties it if the frame outlives the shell.
    m_scope.Lend(services.MainFrame(), m_frame->Frame());
    // The about links and the help pane's outside links open through the program's launcher.
    m_frame->SetLauncher(services.Launcher().Get());
    if (!m_frame->CreateContent()) {
        services.MainFrame().Reset(&m_frame->Frame());
        m_frame->Destroy();
        m_frame = nullptr;
        return false;
    }
    if (wxTheApp)
        wxTheApp->SetTopWindow(m_frame);
    IDataLoadHost& loadHost = m_scope.Make<WxDataLoadHost>(*m_frame);
    m_scope.Lend(services.LoadHost(), loadHost);
    // Web pages open as tabs of the main frame; the document manager owns the template.
    new CHtmlPageWxTemplate(*m_docManager, m_app, m_frame, services.Launcher().Get());
    // Hidden sheets are top-level windows: they go with the main frame, or the program
    // would not end when the frame closes. Nothing keeps pointing at the frame once it is gone.
    m_frame->Bind(wxEVT_DESTROY, [this, alive = m_alive, frame = m_frame, main = &m_frame->Frame(),
                                  load = &loadHost](wxWindowDestroyEvent& e) {
        if (*alive && e.GetEventObject() == frame) {
            DestroySheets();
            m_app.Services().MainFrame().Reset(main);
            m_app.Services().LoadHost().Reset(load);
            m_frame = nullptr;
        }
        e.Skip();
    });
    return true;
}

void CBriselShell::CreateSettingsSheets()
{
    ShellServices& services = m_app.Services();
    // The processing-settings and the view-settings sheets, hidden until asked for; Apply
    // writes into the current workspace.
    auto workspace = [this] { return m_app.m_pWorkspaceDoc; };
    auto& procSheet = m_scope.Make<CProcSettingsPsh>(CProcSettingsPsh::kProcessingSheetMask, workspace);
    auto& viewSheet = m_scope.Make<CProcSettingsPsh>(CProcSettingsPsh::kViewSheetMask, workspace);
    m_scope.Lend(services.ProcessingSheet(), procSheet);
    // "Process" on the sheet, with reprocessing asked for, runs the processing again.
    procSheet.SetProcessHook([this] { StartProcessing(m_app); });
    m_scope.Lend(services.ViewSheet(), viewSheet);
    m_procSheetWnd = new CProcSettingsPshWx(m_frame, procSheet, m_app.Notices());
    m_viewSheetWnd = new CProcSettingsPshWx(m_frame, viewSheet, m_app.Notices());
    // The sheet windows go before their models.
    m_scope.AtClose([this] { DestroySheets(); });
    // The data windows' settings commands show these windows.
    services.SheetPresenter() = [this](CProcSettingsPsh& sheet) {
        for (CProcSettingsPshWx* w : {m_procSheetWnd.get(), m_viewSheetWnd.get()})
            if (w && &w->Model() == &sheet) {
                w->Show();
                w->Raise();
            }
    };
    m_scope.AtClose([&services] { services.SheetPresenter() = nullptr; });
}

void CBriselShell::RunStartupDialogIfEnabled()
{
    if (m_frame)
        m_frame->RunStartupDialog(true);
}

void CBriselShell::ExitInstance()
{
    if (m_docManager && m_config) {
        m_config->DeleteGroup(wxString("/") + settings::kRecentFileList);
        m_config->SetPath(wxString("/") + settings::kRecentFileList);
        m_docManager->FileHistorySave(*m_config);
        m_config->SetPath("/");
    }
    if (m_docManager)
        m_docManager->Clear(true);
    m_app.m_pWorkspaceDoc = nullptr;
    if (m_config)
        m_config->Flush();
}

void WxDataLoadHost::BeginWait()
{
    if (m_waits++ == 0) wxBeginBusyCursor();
}

void WxDataLoadHost::EndWait()
{
    if (m_waits > 0 && --m_waits == 0) wxEndBusyCursor();
}

void WxDataLoadHost::MaximiseActiveChild()
{
    if (wxAuiMDIChildFrame* child = m_frame.GetActiveChild()) child->Activate();
}

void WxDataLoadHost::UpdateMainWindow() { m_frame.Update(); }
