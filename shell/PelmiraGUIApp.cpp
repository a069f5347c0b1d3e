#include "shell/PelmiraGUIApp.h"

#include "platform/StrFormat.h"
#include "shell/AppCommands.h"
#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/Launcher.h"
#include "shell/MainFrame.h"
#include "shell/ProcSettingsPsh.h"
#include "shell/SettingsStore.h"
#include "shell/SupportMail.h"
#include "workspace/PelmiraGUIDoc.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

CPelmiraGUIApp theApp;

CPelmiraGUIApp::CPelmiraGUIApp() = default;

CPelmiraGUIApp::~CPelmiraGUIApp() = default;

std::string CPelmiraGUIApp::FormatVersion(uint16_t version)
{
    return StrPrintf("Version %d.%2.2d.%2.2d", version / 10000, (version % 10000) / 100, version % 100);
}

void CPelmiraGUIApp::InitAppInfo(const std::string& programPath)
{
    m_strAppName = kAppName;
    m_nVersion = kVersion;
    std::string helpName = m_strAppName + ".hhp";
    std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    m_strHelpFilePath = folder.empty() ? helpName : (folder / helpName).string();
    m_strVersion = FormatVersion(m_nVersion);
}

std::string CPelmiraGUIApp::GetHelpIndexPath() const
{
    const std::filesystem::path folder = std::filesystem::path(m_strHelpFilePath).parent_path();
    return (folder / "FathomixIndex.htm").string();
}

void CPelmiraGUIApp::CreateTemplates()
{
    // In the order the document manager lists them.
    static constexpr const char* kClassNames[6] = {
        "CPelmiraGUIDoc", "CContTSDoc", "CBurstTSDoc", "CContTSProcDoc", "CBurstTSProcDoc", "CHtmlPageDoc",
    };
    for (int i = 0; i < 6; ++i)
        m_templates[i] = std::make_unique<CMyMultiDocTemplate>(kClassNames[i]);
    m_pWorkspaceTemplate = m_templates[0].get();
    m_pContTSTemplate = m_templates[1].get();
    m_pBurstTSTemplate = m_templates[2].get();
    m_pContTSProcTemplate = m_templates[3].get();
    m_pBurstTSProcTemplate = m_templates[4].get();
    m_pHtmlPageTemplate = m_templates[5].get();
    m_classRegistry.Clear();
    for (int i = 1; i < 6; ++i)
        m_classRegistry.Register(m_templates[i]->GetDocClassName(), m_templates[i].get());
}

void CPelmiraGUIApp::ConnectWorkspace(CPelmiraGUIDoc& doc)
{
    doc.SetClassRegistry(&m_classRegistry);
    doc.SetLoadingWorkspaceFlag(&m_bLoadingWorkspace);
    doc.SetDocumentList(CPelmiraGUIDoc::LIST_HTML_PAGE, m_pHtmlPageTemplate);
    doc.SetDocumentList(CPelmiraGUIDoc::LIST_RAW_PROFILE, m_pContTSTemplate);
    doc.SetDocumentList(CPelmiraGUIDoc::LIST_RAW_WAVE, m_pBurstTSTemplate);
    doc.SetDocumentList(CPelmiraGUIDoc::LIST_PROCESSED_PROFILE, m_pContTSProcTemplate);
    doc.SetDocumentList(CPelmiraGUIDoc::LIST_PROCESSED_WAVE, m_pBurstTSProcTemplate);
}

CPelmiraGUIDoc* CPelmiraGUIApp::OpenDocumentFile(const std::string* path)
{
    if (!m_services.Host() || !m_pWorkspaceTemplate)
        return nullptr;
    // A file that cannot be read, is no workspace or names a data file set that is gone is
    // refused before anything closes or is offered for saving: the open workspace stays, its
    // windows, title and modified mark as they were.
    if (path) {
        const WorkspaceFileCheck check = m_services.Host()->CheckWorkspaceFile(*path);
        if (check.refused) {
            Notices().Notice(check.text, check.kind);
            return nullptr;
        }
    }
    // Cancel at the save prompt (or a save that failed) stops here, leaving the workspace
    // as it was.
    if (!m_services.Host()->SaveAndCloseAll())
        return nullptr;
    // A workspace reads its data file whole, as at a fresh start: the file and segment times
    // chosen last belong to another file.
    if (path)
        m_fileFirstTime = m_fileLastTime = m_segmentStart = m_segmentEnd = CSystemTime();
    m_pWorkspaceDoc = nullptr;
    CPelmiraGUIDoc* doc = m_services.Host()->CreateWorkspaceDocument();
    if (!doc) {
        Notices().Notice("Failed to create empty document.", NOTICE_ERROR);
        return nullptr;
    }
    m_pWorkspaceDoc = doc;
    SetRunValues(*doc);
    ConnectWorkspace(*doc);
    if (!path) {
        m_services.Host()->SetDocumentTitle(*doc, m_pWorkspaceTemplate->GetDefaultTitle());
        if (!m_services.Host()->NewDocument(*doc))
            return nullptr;
        m_pWorkspaceTemplate->IncrementUntitledCount();
        if (m_services.ProcessingSheet())
            m_services.ProcessingSheet()->ReloadWorkspaceSettings();
        if (m_services.MainFrame())
            m_services.MainFrame()->UpdateWorkspaceTitle();
        return doc;
    }
    if (!m_services.Host()->OpenWorkspaceFile(*doc, *path))
        return AbandonOpen(*doc);
    // A workspace saved before any data file was opened has no file set to look for.
    if (!doc->m_strDataFilePath.empty() && !LoadDataFile(doc->m_strDataFilePath)) {
        Notices().Notice(CPelmiraGUIDoc::DataFileProblemText(doc->m_strDataFilePath), NOTICE_WARNING);
        return AbandonOpen(*doc);
    }
    m_services.Host()->SetModified(*doc, true);
    if (m_services.ProcessingSheet())
        m_services.ProcessingSheet()->ReloadWorkspaceSettings();
    if (m_services.MainFrame())
        m_services.MainFrame()->UpdateWorkspaceTitle();
    return doc;
}

CPelmiraGUIDoc* CPelmiraGUIApp::AbandonOpen(CPelmiraGUIDoc& doc)
{
    // The file changed between its check and its read, or its data file since: the previous
    // workspace has closed, and what the read opened closes too. An untitled workspace takes
    // its place, so that the title, Save and the windows tell of the same workspace.
    m_services.Host()->SetModified(doc, false);
    OpenDocumentFile(nullptr);
    return nullptr;
}

ILauncher& CPelmiraGUIApp::Launcher()
{
    // Opens nothing, and says so: the program sets its launcher at start-up.
    class NoLauncher final : public ILauncher {
    public:
        void OpenFile(const std::string&, Failed failed) override { Fail(failed); }
        void OpenUrl(const std::string&, Failed failed) override { Fail(failed); }
    };
    static NoLauncher none;
    return m_services.Launcher() ? *m_services.Launcher().Get() : none;
}

bool CPelmiraGUIApp::SaveAllModified() { return m_services.Host() ? m_services.Host()->SaveAllModified() : true; }

void CPelmiraGUIApp::SetRunValues(CPelmiraGUIDoc& doc) const
{
    doc.m_strAppName = m_strAppName;
    doc.m_fileFirstTime = m_fileFirstTime;
    doc.m_fileLastTime = m_fileLastTime;
    doc.m_segmentStart = m_segmentStart;
    doc.m_segmentEnd = m_segmentEnd;
}

std::string CPelmiraGUIApp::GetRecentWorkspacePath() const
{
    if (!m_services.Host())
        return {};
    std::string entry = m_services.Host()->GetRecentFile(0);
    if (entry.empty())
        return {};
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(entry, ec);
    if (ec || !full.has_filename())
        return {};
    return full.lexically_normal().string();
}

void CPelmiraGUIApp::ReportNotEnoughMemory(int err)
{
    if (err != ENOMEM)
        return;
    Notices().Notice(CPelmiraGUIDoc::kNotEnoughMemoryText + m_strAppName + ".", NOTICE_WARNING);
}

std::string CPelmiraGUIApp::GetWorkspaceTitle() const
{
    if (!m_services.Host() || !m_pWorkspaceDoc)
        return {};
    return m_services.Host()->GetDocumentTitle(*m_pWorkspaceDoc);
}

int CPelmiraGUIApp::OnHelpStartupDialog(IModalRunner<CFathomixStartupDlg>& runner)
{
    if (!m_services.Settings())
        return 0;
    CFathomixStartupDlg dialog(*m_services.Settings().Get());
    dialog.OnInitDialog(GetRecentWorkspacePath(), m_strAppName);
    if (!runner.DoModal(dialog))
        return 0;
    if (dialog.m_nSelection == CFathomixStartupDlg::SELECT_DATA_FILE)
        return ID_FILE_OPEN_DATA_FILE;
    if (dialog.m_nSelection == CFathomixStartupDlg::SELECT_WORKSPACE && !dialog.m_strWorkspacePath.empty())
        OpenDocumentFile(&dialog.m_strWorkspacePath);
    return 0;
}

int CPelmiraGUIApp::RunStartupDialogIfEnabled(IModalRunner<CFathomixStartupDlg>& runner)
{
    if (!m_services.Settings() || !CFathomixStartupDlg::ShowsAtStartup(*m_services.Settings().Get()))
        return 0;
    return OnHelpStartupDialog(runner);
}

void CPelmiraGUIApp::OnFileDataValidation(IModalRunner<CImportSettingsDlg>& runner)
{
    CImportSettingsDlg dialog;
    dialog.m_nChecksumErrors = m_nChecksumErrorLevel;
    dialog.m_nSyncErrors = m_nSyncErrorLevel;
    dialog.m_nTimeGapErrors = m_nTimeGapErrorLevel;
    dialog.m_nSnrErrors = m_nSnrErrorLevel;
    if (!runner.DoModal(dialog))
        return;
    m_nChecksumErrorLevel = dialog.m_nChecksumErrors;
    m_nSyncErrorLevel = dialog.m_nSyncErrors;
    m_nTimeGapErrorLevel = dialog.m_nTimeGapErrors;
    m_nSnrErrorLevel = dialog.m_nSnrErrors;
}

void CPelmiraGUIApp::InitSupport(const std::string& pathValue)
{
    m_logFile.Close();
    m_logFile.SetDefaultFileName();
    m_strMailProgram = supportmail::FindMailProgram(pathValue);
}

std::string CPelmiraGUIApp::GetMakerAddress(const char* name, const char* fallback) const
{
    std::string value;
    if (m_services.Settings() && m_services.Settings()->ReadString(maker::kAddressSection, name, value) && !value.empty())
        return value;
    return fallback;
}

void CPelmiraGUIApp::UpdateSupportMailCommandUI(CommandUpdate& update) const { update.enabled = IsMailAvailable(); }

bool CPelmiraGUIApp::IsMailAvailable() const
{
    return !m_strMailProgram.empty()
           && supportmail::IsPlainAddress(GetMakerAddress(maker::kSupportMailName, maker::kDefaultSupportMail));
}

void CPelmiraGUIApp::OnHelpTechnicalSupport(IMailRunner& runner)
{
    // The log itself is attached (not the workspace), and the mail program may read it after
    // xdg-email has returned, so no copy is made; the workspace's paths stay as they are.
    const bool written = m_logFile.WriteSystemInfo();
    const std::string logPath = m_logFile.GetFilePath();
    if (!written || logPath.empty() || !m_pWorkspaceDoc) {
        m_logFile.Close();
        return;
    }
    m_logFile.Close();
    CSupportMail mail(m_strMailProgram, GetMakerAddress(maker::kSupportMailName, maker::kDefaultSupportMail), runner);
    m_pWorkspaceDoc->SendSupportMail(logPath, mail);
}

CPelmiraGUIDoc* CPelmiraGUIApp::OnFileOpen()
{
    if (!m_services.Host())
        return nullptr;
    const std::string path = m_services.Host()->AskOpenWorkspacePath();
    if (path.empty())
        return nullptr;
    return OpenDocumentFile(&path);
}

bool CPelmiraGUIApp::OnFileSaveWorkspace(bool saveAs)
{
    if (!m_services.Host() || !m_pWorkspaceDoc)
        return false;
    const bool saved = m_services.Host()->SaveWorkspace(*m_pWorkspaceDoc, saveAs);
    if (m_services.MainFrame())
        m_services.MainFrame()->UpdateWorkspaceTitle();
    return saved;
}
