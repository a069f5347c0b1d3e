// The document of a raw current-profile data file: loads the file's header into the
// workspace's file info and averages the ensembles of the time window into its series.
#pragma once

#include "charts/documents/DataDocument.h"
#include "charts/documents/GraphData.h"
#include "processing/ProfileData.h"
#include "processing/SensorData.h"

#include <string>

class CFileInfo;

// The mounting depth a document takes when none is set: the along-beam reach of the cells,
// rounded up to whole metres.
double DefaultMountingDepth(int cells, double cellSize, double blankingCm);

class CContTSDoc : public CDataDocument {
public:
    static constexpr const char* kClassName = "CContTSDoc";
    // Views of one frame: the contour view, the time-series pane and the profile pane.
    static constexpr int kViewsPerFrame = 3;

    explicit CContTSDoc(const DocumentContext& context = {});
    ~CContTSDoc() override = default;
    const char* GetRuntimeClassName() const override { return kClassName; }

    // ---- Virtual operations ----
    virtual void UpdateTitle();
    // Reads the header, sets the window and the records up and builds the series. The
    // segment times are held to the window (an empty one takes the window's end).
    virtual BOOL LoadFile(const std::string& path, const CSystemTime& fileFirst, const CSystemTime& fileLast,
                          CSystemTime& segmentStart, CSystemTime& segmentEnd, IProgressSink* progress);
    // The averaged series over the window; progress may be null. Returns the intervals built.
    int BuildSeries(IProgressSink* progress) override;

    // ---- Configuration queries ----
    int GetNumberOfCells();
    BOOL HasSeveralCells();
    int GetNumberOfBeams();
    int GetMeasurementInterval();
    double GetMeasurementIntervalDays();
    int GetAveragingInterval();
    double GetAveragingIntervalDays();
    double GetBlankingDistance();
    double GetCellSize();
    double GetMountingDepth() const { return m_viewSettings.m_MountingDepth; }
    bool IsDepthAxis() const { return m_viewSettings.m_DepthAxis != 0; }
    bool IsDownlooking() const { return m_viewSettings.m_Downlooking != 0; }
    BOOL IsZCellLayout();
    BOOL IsSerialFlagA();
    BOOL IsProfiler();
    BOOL IsWaveEnabled();
    // Whole seconds of the window / max(1, measurement interval) + 1 (0 without a window).
    int64_t GetExpectedEnsembleCount();
    int GetSeriesLength() const { return m_series.GetCount(); }
    int GetCurrentIndex() const { return m_currentIndex; }

    // Moves the current interval; TRUE when the index reached was at or past the end.
    BOOL MoveTo(int64_t code);

    // ---- Commands ----
    // ID_VIEW_SHOW_DATA_GAPS: toggles the flag, rebuilds with progress, refreshes the views.
    void OnViewShowDataGaps();
    bool IsShowDataGapsChecked() const { return m_viewSettings.m_ShowDataGaps != 0; }

    // Whether the series average the cells' directions (on at construction). A document
    // whose views show no direction may turn it off before the load: the per-cell
    // trigonometry is then left out and the direction series hold -99999. Turning it on
    // again rebuilds series built without directions, with progress, and refreshes the views.
    void SetDirectionsWanted(bool wanted);
    bool AreDirectionsWanted() const { return m_bDirections; }

    // Whether raw profiles may be averaged by column (on at construction): the cells of such
    // a record are decoded, converted and summed together, and the ensemble state catches up
    // only where something reads it. Off takes every record cell by cell, with the same series.
    // threads: the most threads the averaging intervals are shared out among (0: as many as
    // the processor has); the series are the same for any number.
    void SetColumnsAllowed(bool allowed, int threads = 0)
    {
        m_bColumns = allowed;
        m_columnThreads = threads;
    }

    // ---- The settings sheets' document ----
    Kind GetSettingsKind() const override { return kProfileDocument; }

    CGraphData& GetGraphData() { return m_series; }
    const CProfileData& GetProfile() const { return m_profile; }

    bool m_bRawPings = false; // the raw-pings display flag of the frame and contour view

protected:
    int GetViewsPerFrame() const override { return kViewsPerFrame; }
    // Maps the file, reads the header into info and checks it; FALSE (message given, nothing
    // left open) on failure.
    BOOL ReadHeaderAndWindow(const std::string& path, const CSystemTime& fileFirst, const CSystemTime& fileLast,
                             CSystemTime& segmentStart, CSystemTime& segmentEnd);
    // The record set-up of the file's configuration.
    void SetUpRecords();
    // The series over the mapped file; processed: lay each ensemble's 0x6A record over it.
    int BuildOver(IProgressSink* progress, bool processed);
    // The series allocated for the window and the profile set up for a build; FALSE (memory
    // message given where the series cannot be had) when nothing is to be built.
    bool PrepareSeries();

    friend class ProfileSeriesLoader;

    bool m_bDirections = true;
    bool m_bColumns = true;
    int m_columnThreads = 0;
    int m_averagingInterval = 1; // s
    int m_seriesLength = 0;
    int m_currentIndex = 0;
    CProfileData m_profile;
    CSensorData m_sensor;
    CGraphData m_series;
};

// The document of the current profiles of a processed file (.skb): the quality-controlled
// values of each 0x6A record laid over the ensemble it follows.
class CContTSProcDoc : public CContTSDoc {
public:
    static constexpr const char* kClassName = "CContTSProcDoc";
    explicit CContTSProcDoc(const DocumentContext& context = {}) : CContTSDoc(context) {}
    const char* GetRuntimeClassName() const override { return kClassName; }
    void UpdateTitle() override;
    int BuildSeries(IProgressSink* progress) override;
    CFileInfo* GetFileInfo() override;
};
