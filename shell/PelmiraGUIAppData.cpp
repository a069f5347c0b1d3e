// The application's data-file road: finding a data file's set and loading its documents into
// their windows, and closing them again.
#include "shell/PelmiraGUIApp.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "records/QlConfRecords.h"
#include "shell/MainFrame.h"
#include "shell/ProcSettingsPsh.h"
#include "shell/PropertiesGrid.h"
#include "workspace/PelmiraGUIDoc.h"

namespace {

constexpr const char* kWaveDisabledText = "The system was deployed with\nwave data collection disabled.";

// The template's first document, or a new one opened with its frame and views.
CDataDocument* TakeOrOpen(CMyMultiDocTemplate* tpl)
{
    if (!tpl) return nullptr;
    const std::vector<CObject*> docs = tpl->GetDocumentList();
    CObject* doc = docs.empty() ? tpl->CreateObject() : docs.front();
    return dynamic_cast<CDataDocument*>(doc);
}

// Closes the document whose load failed, so that no window stays without data; false.
bool Drop(CMyMultiDocTemplate* tpl, CObject* doc)
{
    if (tpl && doc) tpl->DiscardObject(doc);
    return false;
}

void CloseAll(CMyMultiDocTemplate* tpl)
{
    if (!tpl) return;
    for (CObject* doc : tpl->GetDocumentList()) tpl->DiscardObject(doc);
}

}  // namespace

void CPelmiraGUIApp::CloseDataDocuments()
{
    for (CMyMultiDocTemplate* tpl : {m_pBurstTSProcTemplate, m_pContTSProcTemplate, m_pContTSTemplate, m_pBurstTSTemplate})
        CloseAll(tpl);
    OpenDocumentFile(nullptr);
}

bool CPelmiraGUIApp::LoadDataFile(const std::string& path)
{
    CPelmiraGUIDoc* doc = m_pWorkspaceDoc;
    if (!doc) return false;
    m_configNotices.Begin(*doc);
    if (m_services.LoadHost()) m_services.LoadHost()->BeginWait();
    bool loaded = false;
    if (doc->FindDataFiles(path)) {
        const bool wave = CPelmiraGUIDoc::IsWaveDataFile(path);
        int flags = 0;
        if (doc->m_bRawFile) flags |= LOAD_RAW_PROFILE | (wave ? LOAD_RAW_WAVE : 0);
        if (doc->m_bProcessedFile) flags |= LOAD_PROCESSED_PROFILE | (wave ? LOAD_PROCESSED_WAVE : 0);
        m_bLoadingData = true;
        loaded = LoadDataDocuments(flags);
        m_bLoadingData = false;
    }
    if (m_services.LoadHost()) m_services.LoadHost()->EndWait();
    // What the file's configuration raised, once for all its documents.
    m_configNotices.ShowGathered(*doc, Notices());
    return loaded;
}

bool CPelmiraGUIApp::LoadDataDocuments(int flags)
{
    CPelmiraGUIDoc* ws = m_pWorkspaceDoc;
    if (!ws) return true;
    if (m_services.LoadHost()) m_services.LoadHost()->BeginWait();
    CSystemTime start = m_segmentStart, end = m_segmentEnd;
    bool propertiesPending = true;
    bool waveEnabled = false;
    int kind = -1;
    auto progress = [this](const char* caption) {
        if (m_services.MainFrame()) m_services.MainFrame()->BeginProgress(caption);
    };
    IProgressSink* sink = m_services.MainFrame() ? static_cast<IProgressSink*>(m_services.MainFrame().Get()) : &SilentProgress();
    // The sheets follow the document; the Properties pane shows the first document's header.
    auto bind = [&](CDataDocument& doc, int viewMask, int processingPage) {
        if (propertiesPending) {
            if (m_services.ProcessingSheet()) m_services.ProcessingSheet()->SetDocument(&doc, kProcessingPageMask);
            if (m_services.ViewSheet()) m_services.ViewSheet()->SetDocument(&doc, viewMask);
            if (CFileInfo* info = doc.GetFileInfo()) m_services.PropertiesGrid().ShowFileInfo(*info);
            propertiesPending = false;
        } else if (m_services.ViewSheet()) {
            m_services.ViewSheet()->SetDocument(&doc, viewMask);
        }
        if (m_services.ProcessingSheet()) {
            const auto& pages = m_services.ProcessingSheet()->GetPages();
            if (static_cast<size_t>(processingPage) < pages.size())
                m_services.ProcessingSheet()->SetActivePage(pages[static_cast<size_t>(processingPage)]);
        }
    };
    auto run = [&]() -> bool {
        if (flags & LOAD_RAW_PROFILE) {
            progress("Reading raw profile data...  ");
            if (ws->m_bRawFile) {
                auto* doc = dynamic_cast<CContTSDoc*>(TakeOrOpen(m_pContTSTemplate));
                if (!doc || !doc->LoadFile(ws->GetRawFilePath(), m_fileFirstTime, m_fileLastTime, start, end, sink))
                    return Drop(m_pContTSTemplate, doc);
                waveEnabled = doc->IsWaveEnabled() != FALSE;
                kind = doc->GetInstrumentKind();
                bind(*doc, kProfileViewPageMask, 0);
            }
        }
        if ((flags & LOAD_RAW_WAVE) && waveEnabled) {
            progress("Reading raw wave data...  ");
            if (ws->m_bRawFile) {
                auto* doc = dynamic_cast<CBurstTSDoc*>(TakeOrOpen(m_pBurstTSTemplate));
                start = end = CSystemTime();
                if (!doc || !doc->LoadFile(ws->GetRawFilePath(), m_fileFirstTime, m_fileLastTime, start, end))
                    return Drop(m_pBurstTSTemplate, doc);
                bind(*doc, kWaveViewPageMask, 1);
            }
        }
        if (flags & LOAD_PROCESSED_PROFILE) {
            progress("Reading processed profile data...  ");
            if (ws->m_bProcessedFile) {
                auto* doc = dynamic_cast<CContTSProcDoc*>(TakeOrOpen(m_pContTSProcTemplate));
                start = end = CSystemTime();
                if (!doc ||
                    !doc->LoadFile(ws->GetProcessedFilePath(), m_fileFirstTime, m_fileLastTime, start, end, sink))
                    return Drop(m_pContTSProcTemplate, doc);
                waveEnabled = doc->IsWaveEnabled() != FALSE;
                kind = doc->GetInstrumentKind();
                bind(*doc, kProfileViewPageMask, 0);
                if (ws->m_bRawFile) {
                    for (CMyMultiDocTemplate* tpl : {m_pBurstTSTemplate, m_pContTSProcTemplate})
                        for (CObject* o : tpl ? tpl->GetDocumentList() : std::vector<CObject*>{})
                            if (auto* d = dynamic_cast<CMyDocument*>(o); d && d->Context().shell)
                                d->Context().shell->UpdateAllViews(1);
                }
            }
        }
        if ((flags & LOAD_PROCESSED_WAVE) && waveEnabled) {
            progress("Reading processed wave data...  ");
            if (ws->m_bProcessedFile) {
                auto* doc = dynamic_cast<CBurstTSProcDoc*>(TakeOrOpen(m_pBurstTSProcTemplate));
                start = end = CSystemTime();
                if (!doc ||
                    !doc->LoadFile(ws->GetProcessedFilePath(), m_fileFirstTime, m_fileLastTime, start, end))
                    return Drop(m_pBurstTSProcTemplate, doc);
                bind(*doc, kWaveViewPageMask, 1);
            }
        }
        return true;
    };
    if (run()) {
        if (m_services.LoadHost()) {
            m_services.LoadHost()->MaximiseActiveChild();
            m_services.LoadHost()->UpdateMainWindow();
        }
        if (kind == INSTRUMENT_TYPE_WAVE_PROFILER && !waveEnabled) Notices().Notice(kWaveDisabledText, NOTICE_INFORMATION);
    }
    if (m_services.MainFrame()) m_services.MainFrame()->EndProgress();
    if (m_services.LoadHost()) m_services.LoadHost()->EndWait();
    return true;
}

bool CPelmiraGUIApp::ImportDataFile(const std::string& path)
{
    if (!SelectTimeSegment(path)) return false;
    // One question before anything closes: Yes saves the whole workspace with its windows.
    if (!SaveAllModified()) return false;
    if (m_services.Host() && m_pWorkspaceDoc) m_services.Host()->SetModified(*m_pWorkspaceDoc, false);
    CloseDataDocuments();
    if (!LoadDataFile(path)) return false;
    if (m_services.Host() && m_pWorkspaceDoc) m_services.Host()->SetModified(*m_pWorkspaceDoc, true);
    if (m_services.LoadHost()) m_services.LoadHost()->UpdateMainWindow();
    return true;
}
