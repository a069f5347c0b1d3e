// The application object: the workspace document, the document templates and the values of
// the open data file, with the shell's services (ShellServices.h: the main frame, the host,
// the sheets, ...) it is given. The toolkit side (the framework's documents and recent-file
// list) comes through IWorkspaceHost, so start-up and the workspace entry run without a display.
#pragma once

#include "shell/Commands.h"
#include "shell/ConfigNotices.h"
#include "shell/DataLoading.h"
#include "shell/ModalRunner.h"
#include "shell/LogFile.h"
#include "shell/MyMultiDocTemplate.h"
#include "core/Notices.h"
#include "shell/ShellServices.h"
#include "shell/WorkspaceCheck.h"
#include "core/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>

class CFathomixStartupDlg;
class CImportSettingsDlg;
class CMainFrame;
class IAppDialogs;
class ILauncher;
class CPelmiraGUIDoc;
class CProcSettingsPsh;
class IMailRunner;
class ISettingsStore;

// The framework's share of the workspace documents.
class IWorkspaceHost {
public:
    virtual ~IWorkspaceHost() = default;
    // The document manager's save-all-modified: offers every modified document for saving
    // (Yes saves, No leaves it as it is). False when the user cancelled or a save failed.
    virtual bool SaveAllModified() = 0;
    // Asks to save every modified document, then closes all of them without asking again.
    // False when the user cancelled a save prompt or a save failed: nothing is closed then.
    virtual bool SaveAndCloseAll() = 0;
    // A new document of the workspace template; null when none can be created.
    virtual CPelmiraGUIDoc* CreateWorkspaceDocument() = 0;
    virtual void SetDocumentTitle(CPelmiraGUIDoc& doc, const std::string& title) = 0;
    virtual std::string GetDocumentTitle(const CPelmiraGUIDoc& doc) const = 0;
    // The framework's new-document step.
    virtual bool NewDocument(CPelmiraGUIDoc& doc) = 0;
    // The workspace file read through without opening anything (CheckWorkspaceFile): whether
    // its open would be refused, and the message why.
    virtual WorkspaceFileCheck CheckWorkspaceFile(const std::string& path) = 0;
    // Reads the workspace file into doc (reporting its own failure); sets the path name and
    // adds it to the recent-file list on success.
    virtual bool OpenWorkspaceFile(CPelmiraGUIDoc& doc, const std::string& path) = 0;
    virtual void SetModified(CPelmiraGUIDoc& doc, bool modified) = 0;
    // Entries of the recent-file list, first the newest; empty past the end.
    virtual std::string GetRecentFile(size_t index) const = 0;
    // The framework's Save (asking a name when the workspace has none) or Save As of doc;
    // false when the user cancelled or the write failed (reported).
    virtual bool SaveWorkspace(CPelmiraGUIDoc& doc, bool saveAs) = 0;
    // The workspace file the user chooses to open; empty when cancelled.
    virtual std::string AskOpenWorkspacePath() = 0;
};

class CPelmiraGUIApp {
public:
    static constexpr uint16_t kVersion = 11711;
    static constexpr const char* kAppName = "Brisel";
    static constexpr const char* kCompanyName = "Halvane";
    static constexpr int kRecentFileCount = 4;

    CPelmiraGUIApp();
    ~CPelmiraGUIApp();
    CPelmiraGUIApp(const CPelmiraGUIApp&) = delete;
    CPelmiraGUIApp& operator=(const CPelmiraGUIApp&) = delete;

    // "Version %d.%2.2d.%2.2d" of major, minor (two digits) and build (two digits).
    static std::string FormatVersion(uint16_t version);

    // The application name, version number, help file path (the help project in the
    // program's folder: the application name with ".hhp") and version text, in this order.
    void InitAppInfo(const std::string& programPath);
    // The index page of the help, in the help file's folder.
    std::string GetHelpIndexPath() const;
    // The six templates, workspace first; every call makes them anew.
    void CreateTemplates();

    // The single entry of New and Open Workspace: without a path an untitled workspace, with
    // one the workspace file, whose data file loads whole (the four times of the data file
    // chosen last are cleared). Null when the document cannot be made or the open fails. A
    // file refused by the host's check changes nothing; an open that fails once the previous
    // workspace has closed leaves an untitled workspace.
    CPelmiraGUIDoc* OpenDocumentFile(const std::string* path);
    // The four workspace commands beside New: Open asks a file and opens it; Save and Save
    // As save the workspace document and update the window title.
    CPelmiraGUIDoc* OnFileOpen();
    bool OnFileSaveWorkspace(bool saveAs);
    // Offers every modified document for saving, as closing the program does first: the
    // host's answer, or true without a host (no document manager, nothing to save).
    bool SaveAllModified();
    // The application's values a processing run of doc reads: the name and the four times.
    void SetRunValues(CPelmiraGUIDoc& doc) const;

    // The full path of the newest recent file, or "" when the list has none.
    std::string GetRecentWorkspacePath() const;
    // The memory message for a failure with the system error err (ENOMEM); silent for others.
    void ReportNotEnoughMemory(int err);
    // The title of the current workspace document, "" without one.
    std::string GetWorkspaceTitle() const;

    // ---- Data files (PelmiraGUIAppData.cpp) ----
    // Finds the file set of the data file on the workspace document and loads its documents;
    // false when no set is found.
    bool LoadDataFile(const std::string& path);
    // Loads the documents of the flags (LOAD_...) from the workspace's file set; always true.
    bool LoadDataDocuments(int flags);
    // Closes, without asking, the processed wave, processed profile, raw profile and raw wave
    // documents, then starts a new workspace.
    void CloseDataDocuments();
    // "Open Data File" after the file is chosen: the segment, then one question whether to save
    // the modified workspace (Cancel stops with nothing changed), then the data windows close,
    // a new workspace starts and the file's set loads into it.
    bool ImportDataFile(const std::string& path);

    // Help > Startup Dialog: the start-up dialog with the newest recent workspace; after OK
    // "Open an existing workspace" opens that workspace. Returns the command that runs next:
    // ID_FILE_OPEN_DATA_FILE after OK with "Open a data file", else 0.
    int OnHelpStartupDialog(IModalRunner<CFathomixStartupDlg>& runner);
    // Once the main loop runs: the same command when the user has not switched the dialog off.
    int RunStartupDialogIfEnabled(IModalRunner<CFathomixStartupDlg>& runner);
    // File > Data Validation: the four warning levels into the dialog, and back after OK.
    void OnFileDataValidation(IModalRunner<CImportSettingsDlg>& runner);
    // ---- Support request (Technical Support) ----
    // Names the support log in the user's state folder and looks for the mail program in the
    // absolute entries of pathValue (the PATH of the start-up).
    void InitSupport(const std::string& pathValue);
    // Mail can be sent: the mail program was found and the support address is plain.
    bool IsMailAvailable() const;
    // The support request's command is enabled while mail is (the menu leaves its item out without).
    void UpdateSupportMailCommandUI(CommandUpdate& update) const;
    // One of the maker's addresses (maker::k...Name) from the settings, or its default.
    std::string GetMakerAddress(const char* name, const char* fallback) const;
    // Appends the system lines to the support log, closes it and mails it to the support
    // address; nothing when the log cannot be written. The workspace is left as it is.
    void OnHelpTechnicalSupport(IMailRunner& runner);
    CLogFile m_logFile;
    std::string m_strMailProgram; // the mail program's full path; empty: no mail

    // ---- Opening a data file and the application's commands (AppCommands.cpp) ----
    // Refuses, with one message and before the dialog, a file that cannot be a data file
    // (appcmd::CheckDataFile); otherwise runs the time-segment dialog on the file's first and
    // last record time and stores the four times; refuses XB3RP files. True when a segment of
    // a file that may be loaded was confirmed.
    bool SelectTimeSegment(const std::string& path);
    // "Open Data File": the file dialog, then the import of the chosen file.
    void OnFileOpenDataFile();
    // "Load Measurement P&lan...": the workspace's data file again, with a new time segment.
    void OnFileLoadMeasurementPlan();
    // "P&rint Setup...": the printer's page set-up.
    void OnFilePrintSetup();
    // The tips, starting where they stopped last time; the check box's choice and the next
    // tip are stored.
    void OnTipOfTheDay();
    // The maker's page of the Help menu command (support, home page, FAQ) in the browser.
    void OnHelpWebPage(int id);
    // The newest release notes beside the help file, or a message that there are none.
    void OnHelpReleaseNotes();

    // The shell's services: the program's start-up fills them, tests put their fakes in.
    ShellServices& Services() { return m_services; }
    const ShellServices& Services() const { return m_services; }
    // The services' notices: silent while no sink is set.
    INoticeSink& Notices() { return m_services.Notices(); }
    ISettingsStore* Settings() const { return m_services.Settings().Get(); }
    // Opens files and pages outside the program; without one set, nothing opens.
    ILauncher& Launcher();

    // The class names of the workspace file's documents, each mapped to its template; made
    // with the templates.
    CClassRegistry m_classRegistry;
    // Gives a workspace document the five templates' lists, the registry and the loading flag.
    void ConnectWorkspace(CPelmiraGUIDoc& doc);

    CMyMultiDocTemplate* m_pWorkspaceTemplate = nullptr;
    CMyMultiDocTemplate* m_pHtmlPageTemplate = nullptr;
    CMyMultiDocTemplate* m_pContTSTemplate = nullptr;
    CMyMultiDocTemplate* m_pBurstTSTemplate = nullptr;
    CMyMultiDocTemplate* m_pContTSProcTemplate = nullptr;
    CMyMultiDocTemplate* m_pBurstTSProcTemplate = nullptr;
    CPelmiraGUIDoc* m_pWorkspaceDoc = nullptr;
    bool m_bLoadingData = false;
    bool m_bLoadingWorkspace = false;
    std::string m_strAppName;
    uint16_t m_nVersion = 0;
    std::string m_strVersion;
    std::string m_strHelpFilePath;
    CSystemTime m_fileFirstTime;
    CSystemTime m_fileLastTime;
    CSystemTime m_segmentStart;
    CSystemTime m_segmentEnd;
    int m_nChecksumErrorLevel = 50;
    int m_nSyncErrorLevel = 10;
    int m_nTimeGapErrorLevel = 500;
    int m_nSnrErrorLevel = 10;

private:
    // Ends an open that failed after the previous workspace closed: a new untitled workspace in
    // place of the one half read (its windows closed). Null.
    CPelmiraGUIDoc* AbandonOpen(CPelmiraGUIDoc& doc);

    std::unique_ptr<CMyMultiDocTemplate> m_templates[6];
    ShellServices m_services;
    // The notices of the configuration of the file being opened (LoadDataFile).
    CConfigNotices m_configNotices;
};

// The one application object. Only the program's entry (BriselApp.cpp) names it; everything
// else is given the application or the services it needs.
extern CPelmiraGUIApp theApp;
