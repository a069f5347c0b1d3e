// CContTSView: the time-series pane of the current-profile frames. It holds one CContTSGraph;
// the "Current" toolbar's commands add or remove its stacked axes, the per-cell ones for the
// cells marked on the frame's contour view, the fixed ones for a depth cell asked through the
// depth-cell dialog. The pane follows the contour view's X range and zoom.
#pragma once

#include "ContTSGraph.h"
#include "DepthCellDlg.h"
#include "PaneView.h"

#include <array>

class CContTSDoc;

class CContTSView : public CPaneView {
public:
    // The "Current" toolbar's commands: per-cell types from 32968, fixed types from 32990.
    static constexpr int ID_TS_SPEED = 32968;
    static constexpr int ID_TS_STATUS = 32990;
    static constexpr int ID_TS_ANALOG_INPUTS = 33001;
    static constexpr int ID_TS_FIRST = ID_TS_SPEED;
    static constexpr int ID_TS_LAST = ID_TS_ANALOG_INPUTS;

    explicit CContTSView(INoticeSink* notices = nullptr, const IChartLook* look = nullptr);

    // The graph type of a command; -1 for any other id.
    static int CommandToGraphType(int id);
    // The per-cell type of a contour quantity: 0 .. 11 give 13 .. 24, 17 .. 26 give 25 .. 34,
    // others -1.
    static int QuantityToCellGraphType(int quantity);

    // The contour view's graph's cell marks are the cells of the per-cell types.
    // How the depth-cell dialog is shown; without one no cell can be chosen (as Cancel).
    void SetDepthCellRunner(IDepthCellDlgRunner* runner) { m_pDepthCellRunner = runner; }

    // Adds or removes the type's axis on the graph, keeping the X range the user had.
    void AddGraphType(CPEGraph* graph, int type);
    // The 0-based depth cell chosen in the depth-cell dialog, -1 on Cancel.
    int AskDepthCell(int cells);

    void CreateDefaultGraph() override;
    BOOL LoadGraphData(CPEGraph* graph) override;
    // WM_SYNC_GRAPH_SCALE relayed by the frame.
    BOOL SyncScale(int code, const std::array<double, 4>& range) override;

    // The toolbar's range, then the pane's commands.
    bool OnViewCommand(int id) override;
    void OnGraphCommand(int id);
    struct CommandState {
        bool enabled = true;
        bool checked = false;
        bool operator==(const CommandState&) const = default;
    };
    // Per-cell commands are enabled only while the contour view has a cell mark; a command is
    // checked while the graph has an axis of its type.
    CommandState OnUpdateGraphCommand(int id);
    bool GetViewCommandState(int id, bool& enabled, bool& checked) override;

protected:
    GraphFactory GraphClass() const override;

private:
    CContTSDoc* Document() const;

    IDepthCellDlgRunner* m_pDepthCellRunner = nullptr;
};

// The graphs of the time-series panes made again: for every view of the document, in the view
// list's order, a CContTSGraph with its default axes.
void RecreateGraphs(CContTSDoc& doc);
