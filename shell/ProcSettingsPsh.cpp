/*
 * Keeps the sheet's own copies of the processing and view settings and the pages that edit them.
 * Settings come in from the workspace and the document, go through the copies to the pages, and
 * return the same way when Apply saves the pages and writes the copies out. A page switch saves
 * only into the copies, so the workspace stays unchanged until Apply. The copies must be filled
 * before the pages load, because the pages read from them.
 */
#include "shell/ProcSettingsPsh.h"

#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>
#include <cmath>

CProcSettingsPsh::CProcSettingsPsh(int pageMask, WorkspaceSource workspace)
    : m_nPageMask(pageMask), m_workspace(std::move(workspace))
{
    AddPages(pageMask);
}

CProcSettingsPsh::~CProcSettingsPsh() = default;

// A sheet built without a source gets null here, so callers test the result and otherwise go on
// with the sheet's own copies.
CPelmiraGUIDoc* CProcSettingsPsh::Workspace() const
{
    return m_workspace ? m_workspace() : nullptr;
}

// The plain pointers go before the pages they point to, so neither the list nor the active page
// outlives its owner. The settings copies and the document stay.
void CProcSettingsPsh::RemoveAllPages()
{
    m_pages.clear();
    m_pActive = nullptr;
    m_pCurrentPage.reset();
    m_pWavePage.reset();
    m_pAvgPage.reset();
    m_pAnalogInPage.reset();
    m_pPlaybackPage.reset();
    m_pMountingPage.reset();
}

// The page works on the sheet's copy through the address given here, so the copy must outlive it;
// the member order in the class ensures that. A filled slot must be emptied first, or the list
// would keep a pointer to the replaced page.
template <class Page, class Settings>
void CProcSettingsPsh::AddPage(int pageMask, int page, std::unique_ptr<Page>& slot, Settings& settings)
{
    if (!(pageMask & page))
        return;
    slot = std::make_unique<Page>(this, &settings);
    m_pages.push_back(slot.get());
}

// The order of these calls is the page order. The data loader's BindSheets picks page 0 for a
// profile and page 1 for a wave document, so the current page must stay ahead of the wave page.
void CProcSettingsPsh::CreatePages(int pageMask)
{
    AddPage(pageMask, PSH_PAGE_CURRENT, m_pCurrentPage, m_profProcParam);
    AddPage(pageMask, PSH_PAGE_WAVE, m_pWavePage, m_waveProcParam);
    AddPage(pageMask, PSH_PAGE_AVERAGING, m_pAvgPage, m_viewSettings);
    AddPage(pageMask, PSH_PAGE_ANALOG_IN, m_pAnalogInPage, m_viewSettings);
    AddPage(pageMask, PSH_PAGE_PLAYBACK, m_pPlaybackPage, m_viewSettings);
    AddPage(pageMask, PSH_PAGE_MOUNTING, m_pMountingPage, m_viewSettings);
}

void CProcSettingsPsh::AddPages(int pageMask)
{
    CreatePages(pageMask);
    for (CSettingsPage* page : m_pages)
        page->LoadSettings();
    if (m_pWavePage)
        m_pWavePage->UpdateControls();
    m_pActive = m_pages.empty() ? nullptr : m_pages.front();
}

void CProcSettingsPsh::SetDocument(ISettingsDocument* document, int pageMask)
{
    if (!document)
        return;
    // Edits in the old pages are dropped here without being saved.
    RemoveAllPages();
    m_nPageMask = pageMask;
    m_pDocument = document;
    m_strApplyText.clear();
    CPelmiraGUIDoc* workspace = Workspace();

    // Without a workspace the copies keep the values they had.
    if (workspace && (pageMask & PSH_PAGE_CURRENT))
        m_profProcParam = workspace->m_profProcParam;
    if (workspace && (pageMask & PSH_PAGE_WAVE))
        m_waveProcParam = workspace->m_waveProcParam;
    if (pageMask & (PSH_PAGE_CURRENT | PSH_PAGE_WAVE))
        m_strApplyText = kProcessText;
    const ISettingsDocument::Kind kind = document->GetSettingsKind();
    if (kind == ISettingsDocument::kProfileDocument || kind == ISettingsDocument::kWaveDocument)
        m_viewSettings = document->GetViewSettings();
    // The averaging page serves profile documents only.
    CreatePages(kind == ISettingsDocument::kProfileDocument ? pageMask : pageMask & ~PSH_PAGE_AVERAGING);
    // The limit and instrument must be set before the loop below loads the page.
    if (workspace && m_pWavePage)
        SetWaveInstrument(*workspace);

    // Every page active once, last to first, so that each has loaded and the first shows.
    m_pActive = nullptr;
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        (*it)->LoadSettings();
        (*it)->OnSetActive();
        if (*it == m_pWavePage.get())
            m_pWavePage->UpdateControls();
        m_pActive = *it;
    }

    // The title follows the requested mask, not the pages made: a wave document with only the
    // averaging bit has no page but still gets the view title.
    const bool viewSheet = (pageMask & (PSH_PAGE_AVERAGING | PSH_PAGE_ANALOG_IN | PSH_PAGE_PLAYBACK)) != 0;
    m_strTitle = std::string(viewSheet ? "View settings - [" : "Processing settings - [") +
                 document->GetSettingsTitle() + "]";

    // The processing sheet shows the wave page for a wave document.
    if (kind == ISettingsDocument::kWaveDocument && m_pWavePage)
        m_pActive = m_pWavePage.get();
    // Comes last, so that the listener finds the pages, title and active page complete.
    Changed();
}

// The caller must have checked that the wave page exists.
void CProcSettingsPsh::SetWaveInstrument(CPelmiraGUIDoc& workspace)
{
    CFileInfo& raw = workspace.m_rawFileInfo;
    // A configuration without a usable sampling rate (a rate code of 0, say) would give a
    // limit below the lowest start frequency: the default limit stays then.
    const double limit = raw.m_Config.GetNyquistFrequency() - 0.01;
    // A Nyquist frequency of 0.5 gives a limit of 0.49; one of 0 gives -0.01 and so the default,
    // as does one that is infinite or not a number.
    m_pWavePage->m_frequencyLimit = (std::isfinite(limit) && limit >= 0.02) ? limit : CProcWavePpg::kDefaultFrequencyLimit;
    m_pWavePage->m_instrumentKind = raw.m_Conf.GetInstrumentType();
    m_pWavePage->m_hasAstOption = raw.m_Conf.HasAstOption();
}

void CProcSettingsPsh::ReloadWorkspaceSettings()
{
    CPelmiraGUIDoc* workspace = Workspace();
    if (!workspace)
        return;
    // Without this the apply button would stay enabled from a run in the previous workspace.
    m_bProcessAgain = false;
    if (m_pCurrentPage) {
        m_profProcParam = workspace->m_profProcParam;
        m_pCurrentPage->LoadSettings();
        m_pCurrentPage->SetModified(false);
    }
    if (m_pWavePage) {
        m_waveProcParam = workspace->m_waveProcParam;
        SetWaveInstrument(*workspace);
        m_pWavePage->LoadSettings();
        m_pWavePage->UpdateControls();
        m_pWavePage->SetModified(false);
    }
    Changed();
}

// Only the pointers are compared, so closing some other document changes nothing. The pages
// remain, and Apply can still write processing settings.
void CProcSettingsPsh::DocumentClosed(ISettingsDocument* document)
{
    if (document && document == m_pDocument)
        m_pDocument = nullptr;
}

void CProcSettingsPsh::SetActivePage(CSettingsPage* page)
{
    if (!page || GetPageIndex(page) < 0)
        return;
    if (page != m_pActive) {
        if (m_pActive) {
            // The rules run before the save, so the copy receives the values they leave.
            m_pActive->UpdateRules();
            m_pActive->SaveSettings();
        }
        m_pActive = page;
        page->OnSetActive();
    }
    // Called even when the page was already active, so the window can return to it.
    if (m_activePageShown)
        m_activePageShown();
}

bool CProcSettingsPsh::IsModified() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const CSettingsPage* p) { return p->IsModified(); });
}

int CProcSettingsPsh::GetPageIndex(const CSettingsPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// Reads the sheet's copies, so the active page's offsets must already be there. A compass offset
// of 12 in the profile settings becomes the wave settings' direction offset and then the wave
// page's field. The field is set too because Apply also saves the inactive page. With any other
// page active nothing happens.
void CProcSettingsPsh::SyncOffsets()
{
    if (m_pCurrentPage && m_pActive == m_pCurrentPage.get()) {
        m_waveProcParam.m_DirectionOffset = m_profProcParam.m_CompassOffset;
        m_waveProcParam.m_PressureOffset = m_profProcParam.m_PressureOffset;
        if (m_pWavePage) {
            m_pWavePage->m_compassOffset = m_waveProcParam.m_DirectionOffset;
            m_pWavePage->m_pressureOffset = m_waveProcParam.m_PressureOffset;
        }
    } else if (m_pWavePage && m_pActive == m_pWavePage.get()) {
        m_profProcParam.m_CompassOffset = m_waveProcParam.m_DirectionOffset;
        m_profProcParam.m_PressureOffset = m_waveProcParam.m_PressureOffset;
        if (m_pCurrentPage) {
            m_pCurrentPage->m_compassOffset = m_profProcParam.m_CompassOffset;
            m_pCurrentPage->m_pressureOffset = m_profProcParam.m_PressureOffset;
        }
    }
}

void CProcSettingsPsh::Apply(bool reprocess)
{
    // The workspace as it is now: New and Open replace it while the sheet lives on.
    CPelmiraGUIDoc* workspace = Workspace();
    // The active page is saved first, then the other one, and each copy reaches the workspace
    // before the hook runs.
    if (m_pCurrentPage && m_pActive == m_pCurrentPage.get()) {
        m_pCurrentPage->SaveSettings();
        if (workspace)
            workspace->m_profProcParam = m_profProcParam;
        if (m_pWavePage) {
            m_pWavePage->SaveSettings();
            if (workspace)
                workspace->m_waveProcParam = m_waveProcParam;
        }
    } else if (m_pWavePage && m_pActive == m_pWavePage.get()) {
        m_pWavePage->SaveSettings();
        if (workspace)
            workspace->m_waveProcParam = m_waveProcParam;
        if (m_pCurrentPage) {
            m_pCurrentPage->SaveSettings();
            if (workspace)
                workspace->m_profProcParam = m_profProcParam;
        }
    }
    // Apply takes the pages' edits: nothing is pending afterwards.
    for (CSettingsPage* page : m_pages)
        page->SetModified(false);
    m_bProcessAgain = false;
    if ((m_pCurrentPage || m_pWavePage) && reprocess && m_processHook) {
        m_processHook();
        m_bProcessAgain = true;
    }

    // Tested after the hook, so a document closed or replaced during the run is seen as such.
    if (!m_pDocument)
        return;
    const ISettingsDocument::Kind kind = m_pDocument->GetSettingsKind();
    if (kind != ISettingsDocument::kProfileDocument && kind != ISettingsDocument::kWaveDocument)
        return;
    // A sheet with only the current and wave pages stops here, without rebuilding the document's
    // series.
    if (!((kind == ISettingsDocument::kProfileDocument && m_pAvgPage) || m_pAnalogInPage || m_pPlaybackPage ||
          m_pMountingPage))
        return;
    if (kind == ISettingsDocument::kProfileDocument && m_pAvgPage)
        m_pAvgPage->SaveSettings();
    if (m_pAnalogInPage)
        m_pAnalogInPage->SaveSettings();
    if (m_pPlaybackPage)
        m_pPlaybackPage->SaveSettings();
    if (m_pMountingPage)
        m_pMountingPage->SaveSettings();
    // The pages share this one copy, so all of them save before it is handed over whole; the
    // series are then rebuilt before the views redraw.
    m_pDocument->GetViewSettings() = m_viewSettings;
    m_pDocument->RebuildSeries(0);
    m_pDocument->UpdateAllViews();
}
