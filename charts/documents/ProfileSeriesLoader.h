// One build of a current-profile document's series over its mapped file. The members are
// the build's state (the window, the slot walk, the pings of the open ensemble, the lane by
// column); each method is one named step of the walk over the stream's records.
#pragma once

#include "charts/documents/ColumnRunner.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/ScanAhead.h"
#include "records/QlDataBuffer.h"

#include <cstdint>
#include <memory>
#include <span>

class CFileInfo;

class ProfileSeriesLoader {
public:
    // The document's series are allocated and its profile set up for the build; base and
    // size: the mapped file, readable until the loader is gone. processed: lay each
    // ensemble's 0x6A record over it.
    ProfileSeriesLoader(CContTSDoc& doc, CFileInfo& info, const uint8_t* base, size_t size, bool processed);
    ~ProfileSeriesLoader();
    ProfileSeriesLoader(const ProfileSeriesLoader&) = delete;
    ProfileSeriesLoader& operator=(const ProfileSeriesLoader&) = delete;

    // Walks the records and finishes the series; progress may be null. Returns the intervals.
    int Run(IProgressSink* progress);

private:
    // ---- Steps ----
    // A record cell by cell. FALSE ends the walk.
    bool TakeRecord(const uint8_t* rec, std::span<const uint8_t> r);
    // The ping that closed the open ensemble: the ensemble into its slot, and the ping opens
    // the next one. FALSE ends the walk.
    bool TakeClosingPing(const CSystemTime& t, std::span<const uint8_t> r);
    // An ensemble in the window that needs no gap slot before it, by column; FALSE where the
    // record goes the usual way.
    bool TakeByColumn(const uint8_t* rec, std::span<const uint8_t> r);
    // The state the lane by column left behind brought up to its last record.
    void CatchUp();
    // One ensemble at time T into its slot, after the gap slots up to it. FALSE ends the build.
    bool SlotStep(const CSystemTime& T);
    // The quality-controlled record that follows the ensemble at T, laid over it. FALSE ends
    // the build (a 0x6A record without a time).
    bool ApplyProcessed(const CSystemTime& T);
    // The closed ensemble of pings into its slot.
    bool PingSlotStep();
    // The open ensemble of pings closed (if its next ping has not closed it) and, when it lies
    // in the window, into its slot.
    bool ClosePings();
    // The ensemble's conversion at the sensors' attitude.
    void TransformProfile();
    bool InWindow(const CSystemTime& t) const { return CMyDocument::IsTimeInRange(t, m_start, m_end); }
    // The series closed and the stream's counts given.
    int Finish();

    // ---- The document and its file ----
    CContTSDoc& m_doc;
    CFileInfo& m_info;
    CProfileData& m_profile;
    CSensorData& m_sensor;
    CGraphData& m_series;
    const uint8_t* m_base;
    size_t m_size;
    CQlDataBuffer m_scanner;
    // A raw file's records of the stream, scanned on a thread of their own while the walk
    // takes them (null on one thread, and for a processed file, whose walk moves its scanner
    // between the stream and its 0x6A records).
    std::unique_ptr<ScanAhead> m_ahead;
    uint8_t m_streamId;
    int m_cells;
    bool m_processed;

    // ---- The window ----
    CSystemTime m_start, m_end;
    int m_interval;          // s between slots; a measurement interval of 0 steps by 1 s
    int64_t m_tolerance;     // s of lateness that insert no gap slot
    int m_gapMode;           // AddSample mode of gap slots
    double m_compassOffset;  // degrees added to every heading
    bool m_keepTilt;         // pitch and roll take part (a processed file without tilt compensation: 0)

    // ---- The slot walk ----
    CSystemTime m_slot;      // the time the next ensemble is expected at
    // The slots the build may fill: the expected ensembles and every gap slot inserted. A
    // record a second late after one a second early inserts a gap slot where no ensemble is
    // missing; without its own slot the window's last record would be left out.
    int64_t m_slots;
    int64_t m_filled = 0;    // slots filled
    int m_gaps = 0, m_bad = 0;
    bool m_done = false;

    // ---- The open ensemble ----
    bool m_pings;            // XB3RP pings, several to an ensemble
    bool m_applyQc;          // 0x6A records are still looked for
    int m_qcApplied = 0;     // 0x6A records laid over the open ensemble
    // Processed XB3RP pings take their velocities only from their 0x6A records; beside them
    // the raw average, for an ensemble none of whose pings has its 0x6A.
    std::unique_ptr<CProfileData> m_rawPings;

    // ---- The lane by column ----
    // Raw profiles of the classic layouts go by column. The ensemble state and the slot then
    // lag behind: m_lagging is the last record taken so, whose decode, sensors and conversion
    // the state is brought up to, and from whose time the slot is made, before anything else
    // reads them. The lane compares file times (100 ns ticks) as the time differences do; it
    // runs only where the window's ends are date-times (0 ticks, which no record clock gives,
    // counts as not a date-time: records then go the usual way).
    int64_t m_startTicks, m_endTicks;
    bool m_byColumn;
    std::unique_ptr<ColumnRunner> m_runner;
    const uint8_t* m_lagging = nullptr;
    int64_t m_slotTicks = 0;
    bool m_slotTicksKnown = false;
};
