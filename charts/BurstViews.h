// The views of the wave frames. CWaveView holds what the five share: the initial update, the
// update (hint 0 ignored), refresh, the quantity commands and their checks, the workspace
// section and the print slots that do nothing. CBurstView shows the current burst's samples,
// CBurstTSView the wave-header series of every burst (a click in "Select Profile" mode picks a
// burst), CBurstTSProcView the wave parameters, CBurstProcView the spectra and
// CBurstContourView the directional spectrum.
#pragma once

#include "charts/BurstGraphs.h"
#include "charts/PEView.h"
#include "charts/documents/DocumentShell.h"

#include <array>
#include <memory>
#include <span>

class CBurstTSDoc;

class CWaveView : public CPEView, public IArchivedView {
public:
    using CPEView::CPEView;

    void OnInitialUpdate() override;
    void OnUpdate(CPEView* sender, int hint, void* object) override;
    // The graph count, then each graph's section.
    void Serialize(CArchive& ar) override;

    // A graph of the view's class, set up, with its default axes.
    virtual void CreateDefaultGraph();
    // Toggles the axis of the type, then reloads the graph.
    virtual void ShowQuantity(CPEGraph* graph, int type);
    // Checked while the graph holds an axis of the command's type.
    virtual bool IsCommandChecked(int id);
    // The axis type of a command of the view; -1 for another id.
    virtual int QuantityFromCommand(int id) const;

    CBurstTSDoc* WaveDocument() const;

protected:
    // The quantity commands of the view's rows beside CPEView's; they are enabled while the
    // view has a graph.
    void AddCommands(CCommandTable& table) override;
    // The view's quantity commands and their axis types (or spectrum codes).
    virtual std::span<const WaveCommandRow> QuantityRows() const = 0;
    virtual std::unique_ptr<CPEGraph> NewGraph() const = 0;
    // Adds a graph of the view's class, initialised; nullptr when no chart could be made.
    CPEGraph* AddViewGraph();
    void FinishGraph(CPEGraph* graph);
};

class CBurstView : public CWaveView {
public:
    static constexpr int ID_BURST_BEAM_VELOCITY = 33030;
    static constexpr int ID_BURST_SNR_ALL = 33031;
    static constexpr int ID_BURST_AMP_ALL = 33032;
    static constexpr int ID_BURST_CORR_ALL = 33033;
    static constexpr int ID_BURST_POSITION = 33034;
    using CWaveView::CWaveView;
    void CreateDefaultGraph() override;
    BOOL LoadGraphData(CPEGraph* graph) override;

protected:
    std::span<const WaveCommandRow> QuantityRows() const override { return BurstCommandTable(); }
    std::unique_ptr<CPEGraph> NewGraph() const override { return std::make_unique<CBurstGraph>(); }
};

class CBurstTSView : public CWaveView {
public:
    static constexpr int ID_WAVE_HDR_STATUS = 33024;
    static constexpr int ID_WAVE_HDR_ATTITUDE = 33025;
    static constexpr int ID_WAVE_HDR_SENSORS = 33026;
    static constexpr int ID_WAVE_HDR_PRESSURE = 33027;
    static constexpr int ID_WAVE_HDR_POSITION = 33028;
    static constexpr int ID_WAVE_HDR_BEAM_NOISE = 33029;
    using CWaveView::CWaveView;
    BOOL LoadGraphData(CPEGraph* graph) override;
    void OnChartMouseMove(CPEGraph* graph) override;
    void OnChartClick(CPEGraph* graph) override;
    // The frame's WM_SELECTION_INDEX_CHANGED: marks the burst. Returns 1.
    int OnSelectionIndexChanged(long index) override;

protected:
    std::span<const WaveCommandRow> QuantityRows() const override { return BurstTSCommandTable(); }
    std::unique_ptr<CPEGraph> NewGraph() const override { return std::make_unique<CBurstTSGraph>(); }
};

class CBurstTSProcView : public CBurstTSView {
public:
    static constexpr int ID_WAVE_PAR_COUNT = 33035;
    static constexpr int ID_WAVE_PAR_STATUS = 33036;
    static constexpr int ID_WAVE_PAR_HEIGHT = 33037;
    static constexpr int ID_WAVE_PAR_PERIOD_SPECTRA = 33038;
    static constexpr int ID_WAVE_PAR_PERIOD_TIMESERIES = 33039;
    static constexpr int ID_WAVE_PAR_DIRECTION = 33040;
    static constexpr int ID_WAVE_PAR_PRESSURE = 33041;
    using CBurstTSView::CBurstTSView;
    // Keeps the X range the frame set while the axis comes or goes.
    void ShowQuantity(CPEGraph* graph, int type) override;
    // The frame's WM_SYNC_GRAPH_SCALE: the time-series panes' scale sync. Returns 1.
    int SyncScale(int code, const std::array<double, 4>& range) override;

protected:
    std::span<const WaveCommandRow> QuantityRows() const override { return BurstTSProcCommandTable(); }
    std::unique_ptr<CPEGraph> NewGraph() const override { return std::make_unique<CBurstTSProcGraph>(); }
};

class CBurstProcView : public CWaveView {
public:
    static constexpr int ID_BURST_ENERGY_SPECTRUM = 33046;
    static constexpr int ID_BURST_DIRECTION_SPECTRUM = 33047;
    using CWaveView::CWaveView;
    BOOL LoadGraphData(CPEGraph* graph) override;
    // "Fixed scaling" also holds the graph's X scale.
    void ToggleFixedScaling(CPEGraph* graph, int axisKey) override;

protected:
    std::span<const WaveCommandRow> QuantityRows() const override { return BurstProcCommandTable(); }
    std::unique_ptr<CPEGraph> NewGraph() const override { return std::make_unique<CBurstProcGraph>(); }
};

class CBurstContourView : public CWaveView {
public:
    static constexpr int ID_DIRSPEC_AST = 33048;
    static constexpr int ID_DIRSPEC_VELOCITY = 33049;
    static constexpr int ID_DIRSPEC_PRESSURE = 33050;
    using CWaveView::CWaveView;
    void CreateDefaultGraph() override;
    BOOL LoadGraphData(CPEGraph* graph) override;
    // The graph's section, then the spectrum code.
    void Serialize(CArchive& ar) override;
    // Checked when the command's code is the graph's.
    bool IsCommandChecked(int id) override;
    void ShowSpectrum(int code);
    void ToggleFixedScaling(CPEGraph* graph, int axisKey) override;
    CBurstContourGraph* GetContourGraph();

protected:
    // The spectrum commands show their spectrum.
    void AddCommands(CCommandTable& table) override;
    std::span<const WaveCommandRow> QuantityRows() const override;
    std::unique_ptr<CPEGraph> NewGraph() const override { return std::make_unique<CBurstContourGraph>(); }
};
