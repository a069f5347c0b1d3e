// The averaged series of a current-profile document: per averaging interval one time, 22
// per-cell quantities and 16 per-ensemble quantities, read by graph quantity id.
#pragma once

#include "charts/documents/GraphIds.h"
#include "core/SystemTime.h"
#include "processing/ProfileData.h"
#include "processing/SensorData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CGraphData {
public:
    // Floats in a cache line: each cell row starts on a line and holds whole lines, so that
    // runs of this many intervals finished on different threads never share a line.
    static constexpr size_t kRowLine = 16;

    static constexpr int kCellArrays = 22;
    static constexpr int kEnsembleArrays = 16;

    // The per-cell sums of an open interval: by slot ([slot][cell], rows of whole cache
    // lines), the samples and the unit-vector sums of the directions. Callers that share out
    // the intervals among threads give each thread its own and copy the open one in and out.
    struct alignas(128) CellSums {
        static constexpr int kStride = 160;
        float sums[kCellArrays][kStride];
        alignas(128) int samples[kMaxCurrentCells];
        alignas(128) double dirSin[kMaxCurrentCells];
        alignas(128) double dirCos[kMaxCurrentCells];
        // The cell values of finished intervals of one run of kRowLine (a cache line of every
        // row), put down the rows a line at a time by FlushCells: a value stored down the rows
        // one by one touches another page with each cell.
        alignas(128) float finished[kCellArrays * kMaxCurrentCells][kRowLine];
        int64_t finishedRun = -1; // the run finished holds (-1: none)
        uint32_t finishedMask = 0; // bit j: interval run x kRowLine + j is in it
        void Clear();
        // Cells 0 .. cells - 1 from other.
        void CopyCells(const CellSums& other, int cells);
    };
    CellSums& OpenSums() { return *m_open; }
    // Largest bytes one build may hold; more is refused as lack of memory.
    static constexpr uint64_t kMaxBytes = uint64_t{8} << 30;

    CGraphData() = default;

    // The most averaging intervals a window of the given milliseconds can hold for the
    // averaging interval in seconds: interval starts lie at least A - 0.009 s apart, within
    // the window and its last second. Never more than slots.
    static int64_t IntervalCapacity(int64_t windowMs, int averagingSeconds, int64_t slots);

    // Stores the numbers, frees and allocates the arrays zeroed, clears the times and counts.
    // FALSE, with no arrays, when cells is outside 1..128, capacity below 1 or the arrays
    // cannot be had.
    bool Allocate(int beams, int cells, int64_t capacity, int averagingSeconds);
    void SetCellGeometry(double firstCellOffset, double cellSize, double mountingDepth, bool zCell, bool downlooking,
                         bool depthAxis);
    void SetAnalogScales(double scale1, double scale2);
    // Whether the samples that follow average their cells' directions (on at construction).
    // Without, the direction series hold -99999 and a sample costs no trigonometry per cell.
    void SetDirections(bool directions);
    bool HasDirections() const { return m_directions; }

    // Adds one ensemble at t; mode 1 adds only the time (a gap slot without values). Nothing
    // is added once capacity intervals are in use.
    void AddSample(const CSystemTime& t, const CProfileData& profile, const CSensorData& sensor, int mode);
    // AddSample (mode 0) of an ensemble whose cells come by column, in steps that callers may
    // share out among threads by interval, each interval's steps in the samples' order.
    // BeginColumnSample: the interval of the sample at t and its per-ensemble values; where it
    // closes the open interval, that one's per-ensemble values are finished and finished is
    // its index, whose cells FinishCells must finish before the sample's cells are added (-1
    // otherwise). FALSE when capacity intervals are in use: no cells to add.
    // ticks: the file time of t, a valid date-time, in 100 ns units.
    bool BeginColumnSample(const SYSTEMTIME& t, int64_t ticks, double pressure, int32_t counter,
                           const CSensorData& sensor, int64_t& finished);
    // The cells of interval k from the sums, which start again at 0. They reach the series
    // with the sums' next run of intervals or FlushCells.
    void FinishCells(int64_t k, CellSums& sums);
    // The finished cells the sums hold into the series.
    void FlushCells(CellSums& sums);
    // The values of the cells into the sums.
    void AddCells(const ProfileColumns& results, const CurrentColumns& decoded, const uint8_t* quality,
                  CellSums& sums);
    // AddCells of a raw profile's cells straight from the record: decoded, converted and
    // summed four cells at a time in registers, the sums the same bits as DecodeCellColumns,
    // TransformColumns and AddCells in turn give. decode and kept: the ensemble's column
    // set-ups; the record holds the cells decode describes. FALSE, with the sums untouched,
    // where this pass does not apply (no AVX2, values that may leave the float range, a
    // Z-cell, cells or beams other than the series' and the conversions'): the caller then
    // takes the three steps.
    bool AddRecordCells(const CurrentColumnSetup& decode, const ProfileColumnSetup& kept,
                        const ColumnConversions& conversions, const uint8_t* record, const uint8_t* quality,
                        CellSums& sums) const;
    void FinishInterval();
    int FinishAll();

    int GetCount() const { return m_count; }
    int GetCellCount() const { return m_cells; }
    int64_t GetCapacity() const { return m_capacity; }
    int GetAveragingInterval() const { return m_averaging; }

    // The count, the times and the values of the id (the row of the cell for a per-cell id).
    // An id without an array, or a cell outside the cells, gives values of -99999.
    int GetSeries(int id, int cell, const double** times, const float** values) const;
    // The cells, interval k's time, the distances and the values of the id at interval k. An
    // id without an array or k outside the intervals gives -99999 values (and time 0).
    int GetProfile(int id, int k, double* time, const float** distances, const float** values);

    double CellDistance(int c) const;
    // (time - first time) / averaging interval, truncated toward zero; 1 s for an interval 0.
    int64_t IntervalIndex(const CSystemTime& t) const;

    // The contour grid of the id over cells b..c and the intervals of [from, to]: a column is
    // taken every ts intervals, a row every cs cells (steps below 1 count as 1). Column m
    // goes to times[m] and values[m x rowStride ...], at most rowStride rows each; columns
    // stop where either buffer ends. Intervals and cells outside the data give -99999.
    // Returns the columns written.
    int GetGrid(int id, int b, int c, const CSystemTime& from, const CSystemTime& to, double ts, double cs,
                std::span<double> times, std::span<float> values, int rowStride) const;
    // The block of cells 0..n over the intervals of [from, to]: cell i's N values at i x N,
    // the N times once; what does not fit the buffers is left out. Returns N (0 when none).
    int GetBlock(int id, int n, const CSystemTime& from, const CSystemTime& to, std::span<double> times,
                 std::span<float> values) const;

    // Array of the id: per-cell slot 0..21 or per-ensemble slot 0..15, -1 when none.
    static int CellSlotOf(int id);
    static int EnsembleSlotOf(int id);

private:
    float CellValue(int slot, int cell, int64_t k) const;
    float ValueAt(int id, int cell, int64_t k) const;
    double TimeAt(int64_t k) const;
    // The interval the sample at t goes into: the open one, or a new one when t lies an
    // averaging interval or more after its start; the open one is finished whole, or without
    // its cells (whose index goes to deferred) when deferred is given. FALSE when capacity
    // intervals are in use.
    bool OpenSample(const CSystemTime& t, int64_t* deferred = nullptr);
    // Whether a sample ms milliseconds after the open interval's start opens a new interval.
    bool IntervalDue(int64_t ms) const { return ms != 0 && (ms - int64_t{m_averaging} * 1000) / 10 >= 0; }
    // The open interval finished (its time written first): its cells too when cells is set.
    // Nothing but the time once capacity intervals are in use.
    void CloseInterval(bool cells);
    void FinishEnsemble(int64_t k);
    void WritePendingTime();
    void AddEnsemble(double pressure, int32_t counter, const CSensorData& sensor);

    // Read by every thread a caller shares the intervals out among; written only between
    // builds.
    int m_beams = 0;
    int m_cells = 0;
    int64_t m_capacity = 0;
    int m_averaging = 0;
    double m_firstCellOffset = 0.0;
    double m_cellSize = 1.0;
    double m_mountingDepth = 0.0;
    bool m_downlooking = false;
    bool m_depthAxis = false;
    bool m_zCell = false;
    bool m_directions = true;
    double m_analogScale1 = 1.0, m_analogScale2 = 1.0;
    std::unique_ptr<CellSums> m_open = std::make_unique<CellSums>(); // the open interval's per-cell sums

    // The open interval's per-ensemble state, on cache lines of its own: it changes with
    // every sample while other threads read the members above.
    alignas(128) int m_count = 0;
    int m_samples = 0;
    CSystemTime m_firstTime;
    CSystemTime m_intervalStart;
    int64_t m_intervalStartTicks = -1; // its file time once known, else -1
    // The time of the open interval's last column sample, made a date when the interval is
    // finished or another sample comes (only the last sample's time is kept).
    SYSTEMTIME m_pendingTime{};
    bool m_timePending = false;
    double m_headingSin = 0.0, m_headingCos = 0.0; // unit-vector sums of the headings
    double m_lastHeading = 0.0, m_lastHeadingSin = 0.0, m_lastHeadingCos = 0.0;
    bool m_hasHeadingUnit = false;
    float m_ensembleSums[kEnsembleArrays] = {}; // the per-ensemble values (the indicators as last set)

    alignas(128) std::vector<double> m_times;
    std::unique_ptr<float[]> m_cellArrays; // [slot][cell][interval] from m_cellBase
    float* m_cellBase = nullptr;           // the first row, on a cache line
    size_t m_rowStride = 0;                // floats from one row to the next: capacity held to whole lines
    std::vector<float> m_ensembleArrays; // [slot][interval]
    std::vector<float> m_missing;        // capacity values of -99999
    std::vector<float> m_profileDistance;
    std::vector<float> m_profileValue;
    // A profile's cells by column, for AddSample.
    std::unique_ptr<ProfileColumns> m_results = std::make_unique<ProfileColumns>();
    std::unique_ptr<CurrentColumns> m_decoded = std::make_unique<CurrentColumns>();
};
