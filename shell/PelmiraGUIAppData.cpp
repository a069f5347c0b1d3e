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

namespace {

// One of the four kinds of data document a load reads, in the order they load.
struct DataDocumentKind {
    int flag;                                // its LOAD_... flag
    const char* caption;                     // the progress bar's text while it loads
    CMyMultiDocTemplate* CPelmiraGUIApp::*tpl;
    bool processed;                          // read from the processed file, else from the raw one
    bool wave;                               // a wave document: loaded only while wave data was collected
    bool chosenSegment;                      // read in the chosen segment, else whole
    bool refreshesWaves;                     // with a raw file, the raw wave and processed profile views read again
};
constexpr DataDocumentKind kDataDocumentKinds[] = {
    {LOAD_RAW_PROFILE, "Reading raw profile data...  ", &CPelmiraGUIApp::m_pContTSTemplate, false, false, true, false},
    {LOAD_RAW_WAVE, "Reading raw wave data...  ", &CPelmiraGUIApp::m_pBurstTSTemplate, false, true, false, false},
    {LOAD_PROCESSED_PROFILE, "Reading processed profile data...  ", &CPelmiraGUIApp::m_pContTSProcTemplate, true, false,
     false, true},
    {LOAD_PROCESSED_WAVE, "Reading processed wave data...  ", &CPelmiraGUIApp::m_pBurstTSProcTemplate, true, true,
     false, false},
};

// What the documents loaded so far tell the next ones and the end of the load.
struct LoadState {
    bool propertiesPending = true; // the Properties pane still shows no document
    bool waveEnabled = false;      // the last profile document's file collected waves
    int kind = -1;                 // the last profile document's instrument kind
};

// Reads a document of the kind from path, with the file's times and the segment; a profile
// document also tells whether waves were collected and its instrument kind.
bool ReadDocument(const DataDocumentKind& k, CDataDocument& doc, const std::string& path, CPelmiraGUIApp& app,
                  CSystemTime start, CSystemTime end, IProgressSink* sink, LoadState& state)
{
    if (k.wave) {
        auto* wave = dynamic_cast<CBurstTSDoc*>(&doc);
        return wave && wave->LoadFile(path, app.m_fileFirstTime, app.m_fileLastTime, start, end);
    }
    auto* profile = dynamic_cast<CContTSDoc*>(&doc);
    if (!profile || !profile->LoadFile(path, app.m_fileFirstTime, app.m_fileLastTime, start, end, sink))
        return false;
    state.waveEnabled = profile->IsWaveEnabled() != FALSE;
    state.kind = profile->GetInstrumentKind();
    return true;
}

// The sheets follow the document; the Properties pane shows the first document's header; the
// processing sheet turns to the page of the document's kind.
void BindSheets(ShellServices& services, CDataDocument& doc, const DataDocumentKind& k, LoadState& state)
{
    const int viewMask = k.wave ? kWaveViewPageMask : kProfileViewPageMask;
    if (state.propertiesPending) {
        if (services.ProcessingSheet()) services.ProcessingSheet()->SetDocument(&doc, kProcessingPageMask);
        if (services.ViewSheet()) services.ViewSheet()->SetDocument(&doc, viewMask);
        if (CFileInfo* info = doc.GetFileInfo()) services.PropertiesGrid().ShowFileInfo(*info);
        state.propertiesPending = false;
    } else if (services.ViewSheet()) {
        services.ViewSheet()->SetDocument(&doc, viewMask);
    }
    if (services.ProcessingSheet()) {
        const size_t page = k.wave ? 1 : 0;
        const auto& pages = services.ProcessingSheet()->GetPages();
        if (page < pages.size()) services.ProcessingSheet()->SetActivePage(pages[page]);
    }
}

// Loads the document of the kind into its window (the first document of its template, else a
// new one); false when it cannot be loaded (its window is closed again then).
bool LoadDocument(CPelmiraGUIApp& app, const DataDocumentKind& k, LoadState& state)
{
    ShellServices& services = app.Services();
    CPelmiraGUIDoc& ws = *app.m_pWorkspaceDoc;
    if (k.wave && !state.waveEnabled) return true;
    if (services.MainFrame()) services.MainFrame()->BeginProgress(k.caption);
    if (!(k.processed ? ws.m_bProcessedFile : ws.m_bRawFile)) return true;
    IProgressSink* sink =
        services.MainFrame() ? static_cast<IProgressSink*>(services.MainFrame().Get()) : &SilentProgress();
    // The window opens before the read, which fills its views.
    CMyMultiDocTemplate* tpl = app.*k.tpl;
    CDataDocument* doc = TakeOrOpen(tpl);
    const CSystemTime start = k.chosenSegment ? app.m_segmentStart : CSystemTime();
    const CSystemTime end = k.chosenSegment ? app.m_segmentEnd : CSystemTime();
    const std::string& path = k.processed ? ws.GetProcessedFilePath() : ws.GetRawFilePath();
    if (!doc || !ReadDocument(k, *doc, path, app, start, end, sink, state)) return Drop(tpl, doc);
    BindSheets(services, *doc, k, state);
    if (k.refreshesWaves && ws.m_bRawFile) {
        for (CMyMultiDocTemplate* list : {app.m_pBurstTSTemplate, app.m_pContTSProcTemplate})
            for (CObject* o : list ? list->GetDocumentList() : std::vector<CObject*>{})
                if (auto* d = dynamic_cast<CMyDocument*>(o)) d->UpdateAllViews(1);
    }
    return true;
}

} // namespace

bool CPelmiraGUIApp::LoadDataDocuments(int flags)
{
    if (!m_pWorkspaceDoc) return true;
    if (m_services.LoadHost()) m_services.LoadHost()->BeginWait();
    LoadState state;
    bool loaded = true;
    for (const DataDocumentKind& k : kDataDocumentKinds)
        if ((flags & k.flag) && !(loaded = LoadDocument(*this, k, state))) break;
    if (loaded) {
        if (m_services.LoadHost()) {
            m_services.LoadHost()->MaximiseActiveChild();
            m_services.LoadHost()->UpdateMainWindow();
        }
        if (state.kind == INSTRUMENT_TYPE_WAVE_PROFILER && !state.waveEnabled)
            Notices().Notice(kWaveDisabledText, NOTICE_INFORMATION);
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
