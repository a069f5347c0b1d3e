// CChildFrame's rules without a window: which toolbars and panes a data window shows for its
// document, the navigation through ensembles and bursts, playback, the mouse selection mode
// and which pane a view command goes to first. Its commands and their update rules are the
// data window's command table (DataFrameCommands.h).
#pragma once

#include "charts/documents/GraphIds.h"
#include "shell/Commands.h"
#include "shell/ShellTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMyDocument;
class CPEView;

namespace childframe {

// The kinds of document a data window shows.
enum DocClass { DOC_NONE = 0, DOC_PROFILE, DOC_RAW_WAVE, DOC_PROCESSED_WAVE, DOC_WEB_PAGE };
DocClass DocClassOf(const CMyDocument* doc);
DocClass DocClassOfName(const std::string& className);

// The frame's commands are ID_DATA_STOP .. ID_DATA_SHOW_RAW_PINGS of Commands.h; Zoom Out and
// printing are the chart views' (charts/ViewCommands.h).

enum PaneId { ID_PANE_TIMESERIES = 32792, ID_PANE_SAMPLE = 32793, ID_PANE_SPECTRUM_CONTOUR = 32794 };
enum PlayState { PLAY_STOPPED = 0, PLAY_RUNNING = 1, PLAY_PAUSED = 2 };

// One of the eight toolbars: its title, resource, the commands it holds (a range of ids), the
// buttons it hides and the document classes it shows for.
struct ToolbarSpec {
    const char* title;
    int resource;
    int firstId, lastId;
    std::vector<int> hidden;
    std::vector<DocClass> shownFor;
    bool dockedLeft;
};
const std::array<ToolbarSpec, 8>& Toolbars();
// Whether toolbar i shows for the document class.
bool ToolbarShown(size_t i, DocClass docClass);
// The toolbar each shown toolbar docks below (raw and processed wave frames stack theirs),
// -1 for the first in its row.
int ToolbarDockedBelow(size_t i, DocClass docClass);
// The buttons of toolbar i, hidden ones left out.
std::vector<int> ToolbarButtons(size_t i);

// The title of a document's window: the document's title while it has one window; with more,
// each window's title carries its number among them (":1", ":2", ... in the order the windows
// were made), so that the tabs and the window lists tell them apart. window counts from 0.
std::string FrameTitle(const std::string& documentTitle, size_t window, size_t windows);

// The short text of a view command's toolbar button, its description's label (Commands.h); ""
// for an id without one.
const char* ViewCommandLabel(int id);

// The pane views a frame of the class has: time series, sample, spectrum contour.
struct PaneTitles {
    std::string timeseries, sample, spectrumContour;
    bool hasTimeseries = false, hasSample = false, hasSpectrumContour = false;
};
PaneTitles PanesOf(DocClass docClass);

// The pane views in the order a view command in 32968..33050 is offered to them, with the
// range each handles.
enum PaneView { PANE_CONT_TS = 0, PANE_BURST, PANE_BURST_TS_PROC, PANE_BURST_PROC, PANE_BURST_CONTOUR, PANE_PROFILE };
struct PaneRange {
    PaneView pane;
    int firstId, lastId;
};
const std::array<PaneRange, 5>& PaneCommandRanges();
// The pane view that gets the command first (-1 when none of them handles it).
int PaneForCommand(int id);

// Playback's timer.
class IPlayTimer {
public:
    virtual ~IPlayTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};
// The shortest playback period: a rate of 0 or below would fire without pause.
inline constexpr int kMinPlaybackMs = 10;

// What the frame's rules read and change of the window around them.
class IChildFrameContent {
public:
    virtual ~IChildFrameContent() = default;
    virtual CMyDocument* ActiveDocument() = 0;
    // The main view (contour or wave-header view) and the pane views; null when missing.
    virtual CPEView* MainView() = 0;
    virtual CPEView* Pane(PaneView pane) = 0;
    // The view of the pane that holds the focus; null when none does.
    virtual CPEView* ActivePane() = 0;
    // Queues a message to the main view (WM_SELECTION_INDEX_CHANGED) or the frame itself.
    virtual void PostToMainView(int message, int code, long index) = 0;
    virtual void PostToFrame(int message, int code, long index) = 0;
    // Whether the workspace's file set is averaged.
    virtual bool IsAveragedFileSet() = 0;
};

class CChildFrame {
public:
    CChildFrame(IChildFrameContent& content, IPlayTimer& timer) : m_content(content), m_nPlayTimer(timer) {}

    // Moves the active document; at or past the end playback stops (back to the first).
    void NavigateTo(int64_t code);
    void Play();
    void Pause();
    void Stop();
    void OnTimer() { NavigateTo(NAV_NEXT); }
    void ToggleSelectMode(int mode);
    void ClearProfileGraphs();
    void ClearTimeseriesGraphs();
    void ShowRawPings();

    int GetSelectMode() const { return m_nSelectMode; }
    int GetPlayState() const { return m_nPlayState; }
    bool IsTimerRunning() const { return m_bTimerRunning; }
    bool GetShowRawPings() const { return m_bShowRawPings; }
    // The playback period of the document: its view settings' rate, at least 10 ms.
    static int PlaybackPeriod(const CMyDocument* doc);

private:
    IChildFrameContent& m_content;
    IPlayTimer& m_nPlayTimer;  // the playback timer, running while m_bTimerRunning
    int m_nSelectMode = 0;
    int m_nPlayState = PLAY_STOPPED;
    bool m_bTimerRunning = false;
    bool m_bShowRawPings = false;
    bool m_bStopping = false; // Stop is moving to the first record
};

} // namespace childframe
