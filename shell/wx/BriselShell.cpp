#include "BriselShell.h"

#include "AppCommands.h"
#include "Notices.h"
#include "PelmiraGUIApp.h"
#include "SettingsStore.h"
#include "WxLauncher.h"
#include "WxAppDialogs.h"
#include "WxHtmlPage.h"
#include "WxMainFrame.h"
#include "WxSettings.h"
#include "WxProcSettingsPsh.h"
#include "WxDataDocuments.h"
#include "WxWorkspace.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

void WxNoticeSink::Notice(const std::string& text, int kind)
{
    long icon = kind == NOTICE_ERROR ? wxICON_ERROR : kind == NOTICE_WARNING ? wxICON_WARNING : wxICON_INFORMATION;
    wxMessageBox(wxString::FromUTF8(MessageDisplayText(text)), wxString::FromUTF8(theApp.m_strAppName), wxOK | icon,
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

CBriselShell::~CBriselShell()
{
    *m_alive = false;
    SetSettingsSheetPresenter(nullptr);
    DestroySheets();
    if (m_app.m_pProcSettingsSheet == m_procSheet.get())
        m_app.m_pProcSettingsSheet = nullptr;
    if (m_app.m_pViewSettingsSheet == m_viewSheet.get())
        m_app.m_pViewSettingsSheet = nullptr;
    m_app.SetHost(nullptr);
    m_app.SetDataLoadHost(nullptr);
    m_app.SetDialogs(nullptr);
    m_app.m_importDataFile = nullptr;
    m_app.m_loadDataDocuments = nullptr;
    m_app.SetSettings(nullptr);
    m_app.SetLauncher(nullptr);
    m_app.SetNoticeSink(SilentNotices());
}

bool CBriselShell::InitInstance(const std::string& programPath, const std::optional<std::string>& workspace,
                                INoticeSink* notices)
{
    m_app.SetNoticeSink(notices ? *notices : static_cast<INoticeSink&>(m_boxes));
    m_app.InitAppInfo(programPath);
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
    m_config = OpenBriselConfig();
    m_settings = std::make_unique<WxConfigSettings>(*m_config);
    m_app.SetSettings(m_settings.get());
    m_launcher = std::make_unique<WxLauncher>();
    m_app.SetLauncher(m_launcher.get());
    m_docManager = std::make_unique<CBriselDocManager>();
    m_docManager->Initialize();
    m_docManager->SetMaxDocsOpen(1000);
    m_config->SetPath(wxString("/") + settings::kRecentFileList);
    m_docManager->FileHistoryLoad(*m_config);
    m_config->SetPath("/");

    // The templates; only the workspace kind has a document class so far.
    m_app.CreateTemplates();
    m_host = std::make_unique<WxWorkspaceHost>(*m_docManager, m_app);
    m_app.SetHost(m_host.get());
    CreateDataTemplates(*m_docManager, m_app);
    m_dialogs = std::make_unique<WxAppDialogs>();
    m_app.SetDialogs(m_dialogs.get());
    m_app.m_importDataFile = [this](const std::string& path) { return m_app.ImportDataFile(path); };
    m_app.m_loadDataDocuments = [this](int flags) { return m_app.LoadDataDocuments(flags); };

    // The main frame.
    m_frame = new CMainFrameWnd(m_docManager.get(), m_app, *m_settings);
    m_app.m_pMainFrame = &m_frame->Frame();
    // The about links and the help pane's outside links open through the program's launcher.
    m_frame->SetLauncher(m_launcher.get());
    if (!m_frame->CreateContent()) {
        m_frame->Destroy();
        m_frame = nullptr;
        m_app.m_pMainFrame = nullptr;
        return false;
    }
    if (wxTheApp)
        wxTheApp->SetTopWindow(m_frame);
    m_loadHost = std::make_unique<WxDataLoadHost>(*m_frame);
    m_app.SetDataLoadHost(m_loadHost.get());
    // Web pages open as tabs of the main frame; the document manager owns the template.
    new CHtmlPageWxTemplate(*m_docManager, m_app, m_frame, m_launcher.get());

    // The processing-settings and the view-settings sheets, hidden until asked for.
    m_procSheet = std::make_unique<CProcSettingsPsh>(CProcSettingsPsh::kProcessingSheetMask);
    m_viewSheet = std::make_unique<CProcSettingsPsh>(CProcSettingsPsh::kViewSheetMask);
    m_app.m_pProcSettingsSheet = m_procSheet.get();
    // "Process" on the sheet, with reprocessing asked for, runs the processing again.
    m_procSheet->SetProcessHook([this] { StartProcessing(m_app); });
    m_app.m_pViewSettingsSheet = m_viewSheet.get();
    m_procSheetWnd = new CProcSettingsPshWx(m_frame, *m_procSheet, m_app.Notices());
    m_viewSheetWnd = new CProcSettingsPshWx(m_frame, *m_viewSheet, m_app.Notices());
    // The data windows' settings commands show these windows.
    SetSettingsSheetPresenter([this](CProcSettingsPsh& sheet) {
        for (CProcSettingsPshWx* w : {m_procSheetWnd.get(), m_viewSheetWnd.get()})
            if (w && &w->Model() == &sheet) {
                w->Show();
                w->Raise();
            }
    });
    // Hidden sheets are top-level windows: they go with the main frame, or the program
    // would not end when the frame closes. Nothing keeps pointing at the frame once it is gone.
    m_frame->Bind(wxEVT_DESTROY, [this, alive = m_alive, frame = m_frame,
                                      main = &m_frame->Frame()](wxWindowDestroyEvent& e) {
        if (*alive && e.GetEventObject() == frame) {
            DestroySheets();
            if (m_app.m_pMainFrame == main)
                m_app.m_pMainFrame = nullptr;
            m_app.SetDataLoadHost(nullptr);
            m_frame = nullptr;
        }
        e.Skip();
    });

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
