// Raw profiles averaged by column with their cells shared out among threads: each thread
// takes a slice of whole cache lines of cells and runs every queued ensemble's decode,
// conversion and sums for its slice in the ensembles' order, so the series are the same
// whatever the number of threads.
#pragma once

#include "GraphData.h"
#include "ProfileData.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ColumnRunner {
public:
    // Slices of cells for at most threads threads (0: as many as the processor has).
    ColumnRunner(CProfileData& profile, CGraphData& series, int cells, int threads = 0);
    ~ColumnRunner();
    ColumnRunner(const ColumnRunner&) = delete;
    ColumnRunner& operator=(const ColumnRunner&) = delete;

    // An ensemble whose header the profile has decoded and whose per-ensemble values the
    // series have (BeginColumnSample): finished and open as that gave them. The record stays
    // readable until Flush.
    // version: the same for the same conversions (0: compare them).
    void Add(const uint8_t* record, const ColumnConversions& conversions, uint64_t version, int64_t finished,
             bool open);
    // Every queued ensemble is in the series' sums when this returns.
    void Flush();
    // After Flush, before the ensemble state changes: the next Add takes what the cells read
    // of it again.
    void Invalidate() { m_ready = false; }
    int Slices() const { return static_cast<int>(m_slices.size()); }

private:
    struct Entry {
        const uint8_t* record;
        int64_t finished;
        int conversions; // index in the batch's conversions
        bool open;
    };
    // A batch: its ensembles and the conversions they use (one for a run at one attitude). On
    // a cache line of its own: the caller fills one while the threads read another.
    struct alignas(128) Batch {
        std::vector<Entry> entries;
        std::vector<ColumnConversions> conversions;
        uint64_t version = 0; // of the last conversions
        void clear()
        {
            entries.clear();
            conversions.clear();
        }
    };
    struct Slice {
        int first = 0, last = 0;
        std::unique_ptr<CurrentColumns> decoded = std::make_unique<CurrentColumns>();
        std::unique_ptr<ProfileColumns> results = std::make_unique<ProfileColumns>();
        // The slice's cells of the open interval's sums, held apart while batches run.
        std::unique_ptr<CGraphData::CellSums> sums = std::make_unique<CGraphData::CellSums>();
    };
    static constexpr size_t kBatch = 1024;

    void Run(Slice& slice, const Batch& batch);
    void Dispatch();
    // Until every thread has run at least the first n batches.
    void WaitRan(std::unique_lock<std::mutex>& lock, uint64_t n);
    void Work(size_t index);

    // Read by the threads; changed only while no batch runs.
    CProfileData& m_profile;
    CGraphData& m_series;
    int m_cells;
    std::unique_ptr<CurrentColumnSetup> m_decodeSetup = std::make_unique<CurrentColumnSetup>();
    std::unique_ptr<ProfileColumnSetup> m_resultSetup = std::make_unique<ProfileColumnSetup>();
    uint8_t m_quality[kMaxCurrentCells] = {};
    std::vector<Slice> m_slices;
    // The batches in turn: the caller fills one while the threads work through those
    // published before it, each thread at its own pace; batch n lies in buffer n % kBuffers.
    static constexpr int kBuffers = 6;
    Batch m_buffers[kBuffers];
    std::vector<std::thread> m_threads;

    // The caller's, on cache lines of their own: the queue grows with every ensemble.
    alignas(128) int m_fill = 0;
    bool m_ready = false; // the set-ups and sums were taken after the last Invalidate
    bool m_holding = false; // the slices hold the open sums
    uint8_t m_id = 0;

    alignas(128) std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    uint64_t m_published = 0;       // batches handed to the threads
    std::vector<uint64_t> m_ran;    // per thread, the batches it has run
    bool m_callerWaits = false;
    bool m_stop = false;
};

