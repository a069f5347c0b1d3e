// The settings sheet as a plain model: the sheet's own copies of the processing and view
// settings, its pages, the document it serves, Apply and the shared offsets. The program
// has two: the processing-settings sheet (current and wave pages) and the view-settings
// sheet (averaging page). The wx sheet shows the pages and forwards its buttons.
#pragma once

#include "processing/ProcParam.h"
#include "shell/SettingsPages.h"
#include "workspace/SettingsDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPelmiraGUIDoc;

class CProcSettingsPsh {
public:
    static constexpr const char* kCaption = "Processing Settings";
    static constexpr const char* kProcessText = "Process";
    static constexpr int ID_APPLY_NOW = 12321;
    // The masks of the two sheets the application makes at start-up.
    static constexpr int kProcessingSheetMask = PSH_PAGE_CURRENT | PSH_PAGE_WAVE;
    static constexpr int kViewSheetMask = PSH_PAGE_AVERAGING;

    // The workspace document Apply writes processing settings into, asked at every Apply;
    // without one, none (the program's start-up gives its sheets the current workspace).
    using WorkspaceSource = std::function<CPelmiraGUIDoc*()>;

    explicit CProcSettingsPsh(int pageMask, WorkspaceSource workspace = {});
    ~CProcSettingsPsh();
    CProcSettingsPsh(const CProcSettingsPsh&) = delete;
    CProcSettingsPsh& operator=(const CProcSettingsPsh&) = delete;

    // Rebuilds the pages for the document (nothing when it is null).
    void SetDocument(ISettingsDocument* document, int pageMask);
    // The document is closing: the sheet forgets it and writes no view settings into it.
    void DocumentClosed(ISettingsDocument* document);
    // Writes the pages back and hands the settings on; reprocess starts processing through
    // the hook when a processing page exists. The pages are unmodified afterwards.
    void Apply(bool reprocess);
    void OnOK() { Apply(false); }
    void OnApplyNow() { Apply(true); }
    // The two offsets shared by the current and wave pages, from the active one to the other.
    void SyncOffsets();
    void RemoveAllPages();

    // A page holds edits not applied yet.
    bool IsModified() const;
    // The apply button is enabled: while a page holds edits, and once Process has started a
    // processing run, however the run ended, so that it can run again (after the cause of a
    // failure is mended, say). An apply without processing and a new workspace end that.
    bool IsApplyEnabled() const { return m_bProcessAgain || IsModified(); }

    // A new or opened workspace: its processing settings into the sheet's copies and the
    // processing pages, which show them (the view settings wait for a document). Edits not
    // applied to the previous workspace are dropped.
    void ReloadWorkspaceSettings();
    // Called after the pages or their values changed outside the sheet's own window.
    void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

    // The hook that starts processing; filled by the application's commands.
    void SetProcessHook(std::function<void()> hook) { m_processHook = std::move(hook); }

    // Pages in sheet order, and the active one.
    const std::vector<CSettingsPage*>& GetPages() const { return m_pages; }
    CSettingsPage* GetActivePage() const { return m_pActive; }
    // Makes a page active: the page it leaves keeps its rules and saves (as its OnKillActive),
    // the new one loads. The sheet's window then shows it: the page shown is the active one,
    // whoever made it active (the window's tabs, a data window's activation, a load).
    void SetActivePage(CSettingsPage* page);
    // Called after SetActivePage, for the window to show the active page.
    void SetActivePageListener(std::function<void()> listener) { m_activePageShown = std::move(listener); }
    int GetPageIndex(const CSettingsPage* page) const;
    const std::string& GetTitle() const { return m_strTitle; }
    // Empty: the platform's own label of the apply button.
    const std::string& GetApplyText() const { return m_strApplyText; }
    ISettingsDocument* GetDocument() const { return m_pDocument; }
    int GetPageMask() const { return m_nPageMask; }

    CProfProcParam m_profProcParam;
    CWaveProcParam m_waveProcParam;
    CViewSettings m_viewSettings;
    std::unique_ptr<CProcCurrentPpg> m_pCurrentPage;
    std::unique_ptr<CProcWavePpg> m_pWavePage;
    std::unique_ptr<CProcAvgPpg> m_pAvgPage;
    std::unique_ptr<CProcAnalogInPpg> m_pAnalogInPage;
    std::unique_ptr<CProcPlaybackPpg> m_pPlaybackPage;
    std::unique_ptr<CProcMountingPpg> m_pMountingPage;

private:
    void AddPages(int pageMask);
    // The pages of the mask, in sheet order, over the sheet's settings copies.
    void CreatePages(int pageMask);
    template <class Page, class Settings>
    void AddPage(int pageMask, int page, std::unique_ptr<Page>& slot, Settings& settings);
    CPelmiraGUIDoc* Workspace() const;
    // The wave page's frequency limit, instrument kind and AST option from the raw file.
    void SetWaveInstrument(CPelmiraGUIDoc& workspace);
    void Changed() const
    {
        if (m_changed)
            m_changed();
    }

    int m_nPageMask;
    ISettingsDocument* m_pDocument = nullptr;
    WorkspaceSource m_workspace;
    std::function<void()> m_processHook;
    bool m_bProcessAgain = false;
    std::function<void()> m_changed;
    std::function<void()> m_activePageShown;
    std::vector<CSettingsPage*> m_pages;
    CSettingsPage* m_pActive = nullptr;
    std::string m_strTitle = kCaption;
    std::string m_strApplyText;
};
