// CPEView: the base of every chart view. It owns its graphs, lays their charts out in a grid
// over its client area, turns the charts' notifications into its own operations and handles
// the chart commands common to all chart views.
#pragma once

#include "charts/PEGraph.h"
#include "charts/ViewCommands.h"
#include "charts/ViewFrame.h"
#include "charts/documents/DocumentShell.h"
#include "core/Notices.h"
#include "platform/CommandTable.h"
#include "platform/chart/ChartEngine.h"

#include <functional>
#include <array>
#include <list>
#include <memory>
#include <optional>

// The modeless scaling dialog as the view sees it. The toolkit owns it; it calls
// CPEView::OnScalingDialogClosed when it closes.
class IScalingDialog {
public:
    virtual ~IScalingDialog() = default;
    virtual void Activate() = 0;
    virtual void Close() = 0;
};

class CMyDocument;

class CPEView : public IChartListener, public IDocumentView {
public:
    enum SelectMode { SELECT_NONE = 0, SELECT_TIMESERIES = 1, SELECT_PROFILE = 2 };

    // The ids of the commands every chart view takes (charts/ViewCommands.h).
    using enum ChartViewCommandId;

    using GraphFactory = std::function<std::unique_ptr<CPEGraph>()>;
    using ScalingDialogFactory =
        std::function<IScalingDialog*(CPEView&, CPEGraph*, CPEAxis*, ChartPoint)>;
    // Told true when the view begins reading its document and false when it ends (the window
    // hosting the view shows a wait cursor meanwhile).
    using ReadingListener = std::function<void(bool reading)>;

    // Marks a reading of the document for its lifetime; nested readings count as one.
    class Reading {
    public:
        explicit Reading(CPEView& view);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        CPEView& m_view;
    };

    explicit CPEView(INoticeSink* notices = nullptr, const IChartLook* look = nullptr);
    ~CPEView() override;
    CPEView(const CPEView&) = delete;
    CPEView& operator=(const CPEView&) = delete;

    // The view's client rectangle (what a new chart covers).
    ChartRect GetClientRect() const { return m_client; }

    CPEGraph* AddGraph(const GraphFactory& runtimeClass);
    CPEGraph* GetGraph();
    CPEGraph* FindGraph(HCHART chart);
    void SetSelectMode(int mode);
    void SetScalingDialogFactory(ScalingDialogFactory f) { m_scalingFactory = std::move(f); }
    void SetReadingListener(ReadingListener f) { m_readingListener = std::move(f); }
    // The document the view shows (the template sets it before OnInitialUpdate): the view
    // leaves the list of the one it showed and joins the list of doc, which updates it.
    void SetDocument(CMyDocument* doc);
    CMyDocument* GetDocument() const { return m_pDocument; }
    // The application's flag that is set while a workspace file is read: views made then get
    // their graphs from the file instead of creating them in OnInitialUpdate.
    void SetLoadingWorkspaceFlag(const bool* flag) { m_pLoadingWorkspace = flag; }
    bool IsLoadingWorkspace() const { return m_pLoadingWorkspace && *m_pLoadingWorkspace; }
    // The frame the view's messages go to; none (the default) drops them.
    void SetFrame(IViewFrame* frame) { m_pFrame = frame; }
    IViewFrame* GetFrame() const { return m_pFrame; }
    void PostToFrame(int message, int code = 0, long index = 0, const std::array<double, 4>& range = {})
    {
        if (m_pFrame) m_pFrame->PostFrameMessage(FrameMessage{message, code, index, range});
    }
    // Refills every graph from the document (LoadGraphData) as one reading: what the views'
    // OnUpdate does with a non-zero hint.
    void LoadAllGraphs();

    // The view's command table: the commands of its own toolbar or menu, then those every chart
    // view has (Refresh, Export Graph Data enabled, Zoom Out enabled while zoomed, Print enabled
    // while there is a graph to print; a plain chart view has no preview) with the items of the
    // chart's own menu (Fixed scaling checked as the menu's check, Scaling..., Customization...,
    // Export Data..., each while there is a graph). It is made on first use, when the view's class
    // is complete, by the AddCommands of that class. The chart's menu, the frames' menus and the
    // keys all run a command through it.
    const CCommandTable& Commands();
    void OnExportGraphData();
    void OnZoomOut();
    void OnFilePrint();
    bool IsZoomOutEnabled() const { return m_bZoomed; }
    // The graph a command acts on: the one whose own menu runs it, else the first.
    CPEGraph* CommandGraph();

    // Window messages.
    int OnCreate() { return 0; }
    virtual void OnSize(int cx, int cy);
    bool OnEraseBkgnd();
    void OnDestroy();
    // The notification dispatch (the WM_COMMAND override): true when the notification comes from
    // one of the view's charts and has an operation.
    bool OnCommand(const ChartNotification& notification);
    void OnChartNotification(const ChartNotification& notification) override { OnCommand(notification); }
    // An item of a chart's own menu is enabled and checked by the rule of its command.
    std::optional<ChartMenuState> ChartMenuItemState(HCHART chart, int place) override;

    // The first update after the view and its document are joined (CView::OnInitialUpdate).
    virtual void OnInitialUpdate() {}
    // The frame's messages to its views: the current ensemble or burst changed (returns 1), and
    // the range of the main view after a zoom or an update (code, X min, X max, Y min, Y max).
    virtual int OnSelectionIndexChanged(long) { return 1; }
    virtual int SyncScale(int /*code*/, const std::array<double, 4>& /*range*/) { return 1; }
    // The document's update (CView::OnUpdate); hint 0 does nothing in every view.
    virtual void OnUpdate(CPEView* sender, int hint, void* object);
    // IDocumentView: the update from the document, as OnUpdate without a sender.
    void OnDocumentUpdate(int hint) override { OnUpdate(nullptr, hint, nullptr); }
    void OnDocumentClosed() override { m_pDocument = nullptr; }

    virtual void ShowScalingDialog(CPEGraph* graph, int axisKey, ChartPoint point);
    virtual void OnScalingDialogClosed();
    virtual void ToggleFixedScaling(CPEGraph* graph, int axisKey);
    virtual void OnChartHotSpot(CPEGraph* graph);
    virtual void OnChartMenu(CPEGraph* graph);
    virtual void OnChartAxisMenu(CPEGraph* graph);
    virtual void OnChartCursorReset(CPEGraph* graph);
    virtual int OnChartQuery(CPEGraph* graph, int controlId);
    virtual void OnChartMenuReduced(CPEGraph* graph);
    virtual void OnChartZoomIn(CPEGraph* graph);
    virtual void OnChartZoomOut(CPEGraph* graph);
    virtual void OnChartMouseMove(CPEGraph*) {}
    virtual void OnChartClick(CPEGraph*) {}
    virtual void OnChartZoomX(CPEGraph*) {}
    virtual void OnChartZoomY(CPEGraph*) {}
    virtual void OnChartMenuQuery(CPEGraph* graph);
    // An item of the chart's own menu was chosen: its command runs through the view's table.
    virtual void OnChartCustomMenu(CPEGraph* graph);
    virtual BOOL LoadGraphData(CPEGraph*) { return FALSE; }

    std::list<CPEGraph*> m_graphs;
    double m_dSyncXMin = 0.0, m_dSyncXMax = 0.0, m_dSyncYMin = 0.0, m_dSyncYMax = 0.0;
    int m_nRows = 0, m_nColumns = 0;
    IScalingDialog* m_pScalingDialog = nullptr;
    bool m_bZoomed = false;
    bool m_bHotSpotLock = false;
    int m_nSelectMode = SELECT_NONE;
    int m_nAxisUnderCursor = 0;

protected:
    // Puts the commands of the view's class into its table: a view's class first adds its
    // base's, then sets its own, which take the place of a base's entry of the same id.
    virtual void AddCommands(CCommandTable& table);

    // Flips the "Fixed scaling" check of the graph's menu; the new check (0 or 1), 0 when the
    // menu has no such item.
    static int FlipFixedScalingCheck(CPEGraph* graph);
    // Whether the graph's menu has its "Fixed scaling" checked.
    static bool IsFixedScalingChecked(const CPEGraph* graph);
    // The chart's customisation dialog, its menu built first so that it shows the menu's items.
    static void CustomizeChart(CPEGraph* graph);
    // The graph's whole fixed scaling follows the "Fixed scaling" check, then it is rebuilt.
    static void FollowFixedScalingCheck(CPEGraph* graph);

    INoticeSink* m_pNotices;
    const IChartLook* m_pLook;
    ChartRect m_client{0, 0, 640, 400};
    ScalingDialogFactory m_scalingFactory;

private:
    CMyDocument* m_pDocument = nullptr;
    const bool* m_pLoadingWorkspace = nullptr;
    IViewFrame* m_pFrame = nullptr;
    ReadingListener m_readingListener;
    int m_nReadings = 0;
    CCommandTable m_commands;
    bool m_bCommandsMade = false;
    // The chart whose own menu runs or asks for a command at the moment, or none.
    HCHART m_menuChart = nullptr;
};
