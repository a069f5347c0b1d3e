// CContTSView: the time-series pane of the current-profile frames. It holds one CContTSGraph;
// the "Current" toolbar's commands add or remove its stacked axes, the per-cell ones for the
// cells marked on the frame's contour view, the fixed ones for a depth cell asked through the
// depth-cell dialog. The pane follows the contour view's X range and zoom.
#pragma once

#include "charts/ContTSGraph.h"
#include "charts/DepthCellDlg.h"
#include "charts/PaneView.h"

#include <array>
#include <memory>

class CContTSDoc;

class CContTSView : public CPaneView {
public:
    // The "Current" toolbar's commands: per-cell types from ID_TS_SPEED, fixed types from
    // ID_TS_STATUS.
    static constexpr int ID_TS_SPEED = 32968;
    static constexpr int ID_TS_DIRECTION = 32969;
    static constexpr int ID_TS_VELOCITY_EAST = 32970;
    static constexpr int ID_TS_VELOCITY_NORTH = 32971;
    static constexpr int ID_TS_VELOCITY_UP = 32972;
    static constexpr int ID_TS_VELOCITY_Y = 32973;
    static constexpr int ID_TS_VELOCITY_X = 32974;
    static constexpr int ID_TS_VELOCITY_Z = 32975;
    static constexpr int ID_TS_VELOCITY_BEAM1 = 32976;
    static constexpr int ID_TS_VELOCITY_BEAM2 = 32977;
    static constexpr int ID_TS_VELOCITY_BEAM3 = 32978;
    static constexpr int ID_TS_VELOCITY_BEAM4 = 32979;
    static constexpr int ID_TS_SNR_BEAM1 = 32980;
    static constexpr int ID_TS_SNR_BEAM2 = 32981;
    static constexpr int ID_TS_SNR_BEAM3 = 32982;
    static constexpr int ID_TS_SNR_BEAM4 = 32983;
    static constexpr int ID_TS_SNR_AVERAGE = 32984;
    static constexpr int ID_TS_CORR_BEAM1 = 32985;
    static constexpr int ID_TS_CORR_BEAM2 = 32986;
    static constexpr int ID_TS_CORR_BEAM3 = 32987;
    static constexpr int ID_TS_CORR_BEAM4 = 32988;
    static constexpr int ID_TS_CORR_AVERAGE = 32989;
    static constexpr int ID_TS_STATUS = 32990;
    static constexpr int ID_TS_SYSTEM = 32991;
    static constexpr int ID_TS_ENSEMBLE_COUNTER = 32992;
    static constexpr int ID_TS_SPEED_DIRECTION = 32993;
    static constexpr int ID_TS_ENU_VELOCITY = 32994;
    static constexpr int ID_TS_XYZ_VELOCITY = 32995;
    static constexpr int ID_TS_BEAM_VELOCITY = 32996;
    static constexpr int ID_TS_AMP_ALL = 32997;
    static constexpr int ID_TS_SNR_ALL = 32998;
    static constexpr int ID_TS_SENSORS = 32999;
    static constexpr int ID_TS_ATTITUDE = 33000;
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
    void SetDepthCellRunner(IDepthCellDlgRunner* runner)
    {
        m_ownedDepthCellRunner.reset();
        m_pDepthCellRunner = runner;
    }
    // The same with a runner the view keeps for its life (the window's, which the shell makes).
    void SetDepthCellRunner(std::unique_ptr<IDepthCellDlgRunner> runner)
    {
        m_ownedDepthCellRunner = std::move(runner);
        m_pDepthCellRunner = m_ownedDepthCellRunner.get();
    }

    // Adds or removes the type's axis on the graph, keeping the X range the user had.
    void AddGraphType(CPEGraph* graph, int type);
    // The 0-based depth cell chosen in the depth-cell dialog, -1 on Cancel.
    int AskDepthCell(int cells);

    void CreateDefaultGraph() override;
    BOOL LoadGraphData(CPEGraph* graph) override;
    // WM_SYNC_GRAPH_SCALE relayed by the frame.
    BOOL SyncScale(int code, const std::array<double, 4>& range) override;

    void OnGraphCommand(int id);
    struct CommandState {
        bool enabled = true;
        bool checked = false;
        bool operator==(const CommandState&) const = default;
    };
    // Per-cell commands are enabled only while the contour view has a cell mark; a command is
    // checked while the graph has an axis of its type.
    CommandState OnUpdateGraphCommand(int id);

protected:
    // The toolbar's commands beside the pane's.
    void AddCommands(CCommandTable& table) override;
    GraphFactory GraphClass() const override;

private:
    CContTSDoc* Document() const;

    IDepthCellDlgRunner* m_pDepthCellRunner = nullptr;
    std::unique_ptr<IDepthCellDlgRunner> m_ownedDepthCellRunner;
};

// The graphs of the time-series panes made again: for every view of the document, in the view
// list's order, a CContTSGraph with its default axes.
void RecreateGraphs(CContTSDoc& doc);
