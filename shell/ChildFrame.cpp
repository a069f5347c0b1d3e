/*
 * Decides what a chart frame shows for its active document and plays that document back. The
 * document's runtime class name is mapped to a DocClass, which selects the toolbars, their docking
 * and the panes, while fixed id ranges route a command to its pane. Play, Pause and Stop share one
 * timer and its running flag; NavigateTo moves the document, reloads panes and posts the new
 * position to the main view. Stop and NavigateTo call each other, so a change to either must keep
 * the m_bStopping guard.
 */
#include "shell/ChildFrame.h"

#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/PEView.h"
#include "charts/ViewFrame.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"

#include <algorithm>

namespace childframe {

// Names are compared whole, so a derived document class with its own name gives DOC_NONE until it
// is listed here. NavigateTo picks its static_cast by this result, so a name listed under the
// wrong class would make that cast invalid.
DocClass DocClassOfName(const std::string& name)
{
    if (name == CContTSDoc::kClassName || name == CContTSProcDoc::kClassName) return DOC_PROFILE;
    if (name == CBurstTSProcDoc::kClassName) return DOC_PROCESSED_WAVE;
    if (name == CBurstTSDoc::kClassName) return DOC_RAW_WAVE;
    if (name == "CHtmlPageDoc") return DOC_WEB_PAGE;
    return DOC_NONE;
}

DocClass DocClassOf(const CMyDocument* doc) { return doc ? DocClassOfName(doc->GetRuntimeClassName()) : DOC_NONE; }

std::string FrameTitle(const std::string& documentTitle, size_t window, size_t windows)
{
    // The window number counts from 0: window 0 of 2 on "Run" gives "Run:1", while a single window
    // keeps the bare title.
    if (windows <= 1)
        return documentTitle;
    std::string title = documentTitle;
    title += ':';
    title += std::to_string(window + 1);
    return title;
}

const std::array<ToolbarSpec, 8>& Toolbars()
{
    // A row's position is the bar number that ToolbarShown, ToolbarButtons and kBelow use, so
    // inserting or moving a row means renumbering kBelow. The table is built on the first call and
    // lives on, so the returned reference stays valid.
    static const std::array<ToolbarSpec, 8> table = {{
        {"Current", 208, CContTSView::ID_TS_FIRST, CContTSView::ID_TS_LAST,
         {CContTSView::ID_TS_VELOCITY_BEAM4, CContTSView::ID_TS_SNR_BEAM4, CContTSView::ID_TS_CORR_BEAM1,
          CContTSView::ID_TS_CORR_BEAM2, CContTSView::ID_TS_CORR_BEAM3, CContTSView::ID_TS_CORR_BEAM4,
          CContTSView::ID_TS_CORR_AVERAGE, CContTSView::ID_TS_ENSEMBLE_COUNTER},
         {DOC_PROFILE}, true},
        {"Profile", 210, 33002, 33023, {33013, 33017, 33019, 33020, 33021, 33022, 33023}, {DOC_PROFILE}, false},
        {"Wave header", 211, 33024, 33029, {}, {DOC_RAW_WAVE}, false},
        {"Wave burst", 212, 33030, 33034, {33033}, {DOC_RAW_WAVE}, false},
        {"Wave parameters", 213, 33035, 33041, {}, {DOC_PROCESSED_WAVE}, false},
        {"Wave spectrum", 214, 33042, 33045, {}, {DOC_PROCESSED_WAVE}, false},
        {"Wave spectrum", 221, 33046, 33047, {}, {DOC_RAW_WAVE, DOC_PROCESSED_WAVE}, false},
        {"Dir spectrum", 228, 33048, 33050, {}, {DOC_RAW_WAVE, DOC_PROCESSED_WAVE}, false},
    }};
    return table;
}

bool ToolbarShown(size_t i, DocClass docClass)
{
    if (i >= Toolbars().size()) return false;
    const std::vector<DocClass>& shown = Toolbars()[i].shownFor;
    return std::find(shown.begin(), shown.end(), docClass) != shown.end();
}

int ToolbarDockedBelow(size_t i, DocClass docClass)
{
    // Processed wave: 213 below 214, 221 below 213, 228 below 221. Raw wave: 212 below 211,
    // 221 below 212, 228 below 221.
    struct Below {
        DocClass docClass;
        size_t bar;
        int below;
    };
    // Both numbers are row positions in Toolbars(), not toolbar ids: {DOC_PROCESSED_WAVE, 4, 5}
    // puts row 4 (213) below row 5 (214). A bar without an entry for the document class gives -1.
    static constexpr Below kBelow[] = {
        {DOC_PROCESSED_WAVE, 4, 5}, {DOC_PROCESSED_WAVE, 6, 4}, {DOC_PROCESSED_WAVE, 7, 6},
        {DOC_RAW_WAVE, 3, 2},       {DOC_RAW_WAVE, 6, 3},       {DOC_RAW_WAVE, 7, 6},
    };
    for (const Below& b : kBelow)
        if (b.docClass == docClass && b.bar == i) return b.below;
    return -1;
}

std::vector<int> ToolbarButtons(size_t i)
{
    std::vector<int> ids;
    if (i >= Toolbars().size()) return ids;
    const ToolbarSpec& t = Toolbars()[i];
    // Both ends of the range count: row 3 runs from 33030 to 33034 and hides 33033, which leaves
    // 33030, 33031, 33032 and 33034.
    for (int id = t.firstId; id <= t.lastId; ++id)
        if (std::find(t.hidden.begin(), t.hidden.end(), id) == t.hidden.end()) ids.push_back(id);
    return ids;
}

PaneTitles PanesOf(DocClass docClass)
{
    PaneTitles p;
    switch (docClass) {
    case DOC_PROFILE:
        p = {"Timeseries", "Profile", "", true, true, false};
        break;
    case DOC_RAW_WAVE:
    case DOC_PROCESSED_WAVE:
        p = {"Timeseries", "Energy spectrum", "Spectrum contour", true, true, true};
        break;
    default:
        break;
    }
    return p;
}

const std::array<PaneRange, 5>& PaneCommandRanges()
{
    static constexpr std::array<PaneRange, 5> table = {{
        {PANE_CONT_TS, CContTSView::ID_TS_FIRST, CContTSView::ID_TS_LAST},
        {PANE_BURST, 33030, 33034},
        {PANE_BURST_TS_PROC, 33035, 33041},
        {PANE_BURST_PROC, 33046, 33047},
        {PANE_BURST_CONTOUR, 33048, 33050},
    }};
    return table;
}

int PaneForCommand(int id)
{
    // The first range that holds the id wins, so the ranges must not overlap. Command 33036 lies
    // within 33035 to 33041 and goes to PANE_BURST_TS_PROC.
    for (const PaneRange& r : PaneCommandRanges())
        if (id >= r.firstId && id <= r.lastId) return r.pane;
    return -1;
}


int CChildFrame::PlaybackPeriod(const CMyDocument* doc)
{
    const auto* data = dynamic_cast<const CDataDocument*>(doc);
    const int rate = data ? data->GetViewSettings().m_PlaybackRate : 0;
    // A null document, or one that is no CDataDocument, counts as rate 0 and so gets
    // kMinPlaybackMs, as does any rate below that minimum.
    return std::max(rate, kMinPlaybackMs);
}

void CChildFrame::NavigateTo(int64_t code)
{
    CMyDocument* doc = m_content.ActiveDocument();
    if (!doc) return;
    BOOL end = FALSE;
    switch (DocClassOf(doc)) {
    case DOC_PROFILE: {
        auto* d = static_cast<CContTSDoc*>(doc);
        // The move comes before the reload and the post, so that the index sent to the main view
        // is the new one.
        end = d->MoveTo(code);
        if (CPEView* profile = m_content.Pane(PANE_PROFILE)) profile->LoadAllGraphs();
        m_content.PostToMainView(WM_SELECTION_INDEX_CHANGED, 0, d->GetCurrentIndex());
        break;
    }
    case DOC_PROCESSED_WAVE:
    case DOC_RAW_WAVE: {
        auto* d = static_cast<CBurstTSDoc*>(doc);
        end = d->MoveTo(code);
        const bool raw = DocClassOf(doc) == DOC_RAW_WAVE;
        for (PaneView p : {PANE_BURST, PANE_BURST_PROC, PANE_BURST_CONTOUR}) {
            // A processed wave document leaves PANE_BURST alone; the other two panes reload for
            // both wave classes.
            if (p == PANE_BURST && !raw) continue;
            if (CPEView* v = m_content.Pane(p)) v->LoadAllGraphs();
        }
        m_content.PostToMainView(WM_SELECTION_INDEX_CHANGED, 0, d->GetCurrentBurst());
        break;
    }
    default:
        return;
    }
    // Stop moves back to the first record through this same method, so a step past the end reloads
    // the panes a second time.
    if (end) Stop();
}

void CChildFrame::Play()
{
    // A second Play leaves the running timer with the period it was started with; a changed
    // playback rate is picked up by the next Play after Pause or Stop.
    if (m_bTimerRunning) return;
    CMyDocument* doc = m_content.ActiveDocument();
    const DocClass c = DocClassOf(doc);
    if (c == DOC_PROFILE || c == DOC_RAW_WAVE || c == DOC_PROCESSED_WAVE) {
        m_nPlayTimer.Start(PlaybackPeriod(doc));
        m_bTimerRunning = true;
    }
    m_nPlayState = PLAY_RUNNING;
}

void CChildFrame::Pause()
{
    m_nPlayTimer.Stop();
    m_bTimerRunning = false;
    m_nPlayState = PLAY_PAUSED;
}

void CChildFrame::Stop()
{
    m_nPlayTimer.Stop();
    m_bTimerRunning = false;
    m_nPlayState = PLAY_STOPPED;
    // In a document without records the first is past the end too: that move stops nothing more.
    if (m_bStopping) return;
    // Set only around the move, so that a Stop called from within NavigateTo returns above instead
    // of recursing without end.
    m_bStopping = true;
    NavigateTo(NAV_FIRST);
    m_bStopping = false;
}

void CChildFrame::ToggleSelectMode(int mode)
{
    // Choosing the active mode again switches selection off. The mode is kept even when there is
    // no main view to receive it.
    m_nSelectMode = m_nSelectMode == mode ? CPEView::SELECT_NONE : mode;
    if (CPEView* main = m_content.MainView()) main->SetSelectMode(m_nSelectMode);
}

void CChildFrame::ClearProfileGraphs()
{
    CPEView* main = m_content.MainView();
    CPEGraph* g = main ? main->GetGraph() : nullptr;
    if (!g) return;
    g->m_timeMarks.RemoveAll();
    // What the contour read out at the marks goes with them.
    if (auto* contour = dynamic_cast<CPEContourView*>(main))
        contour->ClearReadout();
    // Redrawn only after the marks and the contour's readout are cleared, so neither is painted
    // again.
    g->Redraw();
    m_content.PostToFrame(WM_REFRESH_PROFILE_PANE, 0, 0);
}

void CChildFrame::ClearTimeseriesGraphs()
{
    CPEView* main = m_content.MainView();
    CPEGraph* g = main ? main->GetGraph() : nullptr;
    if (!g) return;
    // The counterpart of ClearProfileGraphs: here the cell marks go and the time marks stay, and
    // the timeseries pane is the one told to refresh.
    g->m_cellMarks.RemoveAll();
    g->Redraw();
    m_content.PostToFrame(WM_REFRESH_TIMESERIES_PANE, 0, 0);
}

void CChildFrame::ShowRawPings()
{
    m_bShowRawPings = !m_bShowRawPings;
    CMyDocument* doc = m_content.ActiveDocument();
    if (DocClassOf(doc) != DOC_PROFILE) return;
    // A profile frame never switches raw pings on.
    m_bShowRawPings = false;
    static_cast<CContTSDoc*>(doc)->m_bRawPings = false;
    if (CPEView* ts = m_content.Pane(PANE_CONT_TS)) ts->LoadAllGraphs();
}

// Never gives null: an unknown command or one without a label yields an empty string, so callers
// can use the result unchecked.
const char* ViewCommandLabel(int id)
{
    const CommandInfo* info = FindCommandInfo(id);
    return info && info->label ? info->label : "";
}

} // namespace childframe
