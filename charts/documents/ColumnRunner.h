// Raw profiles averaged by column with the averaging intervals shared out among threads:
// runs of consecutive intervals go to the threads in turn, and each thread decodes,
// converts and sums every cell of the ensembles of its intervals, in their order, into sums
// of its own, then finishes them. The series are the same whatever the number of threads.
#pragma once

#include "charts/documents/GraphData.h"
#include "processing/ProfileData.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ColumnRunner {
public:
    // Ensembles of the record id; at most threads threads (0: as many as the processor has,
    // up to 8).
    ColumnRunner(CProfileData& profile, CGraphData& series, uint8_t id, int cells, int threads = 0);
    ~ColumnRunner();
    ColumnRunner(const ColumnRunner&) = delete;
    ColumnRunner& operator=(const ColumnRunner&) = delete;

    // An ensemble whose header the profile has decoded and whose per-ensemble values the
    // series have (BeginColumnSample): finished and open as that gave them, interval the
    // series' count after it (the interval its cells go into). version: the one
    // PrepareColumns gave with the conversions. The record stays readable until Flush.
    void Add(const uint8_t* record, const ColumnConversions& conversions, uint64_t version, int64_t finished,
             int64_t interval, bool open);
    // Every queued ensemble is in the series when this returns (the finished cells written
    // down the rows), the open interval's cells in its open sums; the next Add takes the
    // profile's set-ups and the open sums again, so the ensemble state and the sums may change
    // in between.
    void Flush();

private:
    struct Entry {
        const uint8_t* record;
        int64_t finished;
        int64_t interval;
        int conversions; // index in the batch's conversions
        bool open;
    };
    // A batch: its ensembles and the conversions they use (one for a run at one attitude). On
    // a cache line of its own: the caller fills one while the threads read others.
    struct alignas(128) Batch {
        std::vector<Entry> entries;
        std::vector<ColumnConversions> conversions;
        uint64_t version = 0; // of the last conversions
        uint32_t owners = 0;  // the threads with something to do in it, a bit each
        void clear()
        {
            entries.clear();
            conversions.clear();
            owners = 0;
        }
    };
    static constexpr int kBuffers = 16;
    // A thread's columns and the sums of the interval it has open (0 while it has none);
    // the batches it has to run, oldest first, the one it runs among them until it is done
    // (kBuffers at most: no more are out), and what wakes it.
    struct Worker {
        std::unique_ptr<CurrentColumns> decoded = std::make_unique<CurrentColumns>();
        std::unique_ptr<ProfileColumns> results = std::make_unique<ProfileColumns>();
        std::unique_ptr<CGraphData::CellSums> sums = std::make_unique<CGraphData::CellSums>();
        std::unique_ptr<std::condition_variable> wake = std::make_unique<std::condition_variable>();
        uint64_t due[kBuffers] = {};
        size_t dueFirst = 0, dueCount = 0;
    };
    static constexpr size_t kBatch = 1024;
    // Without threads a batch runs as soon as it is full: a short one finds its records still
    // in the cache where the scan left them.
    static constexpr size_t kCallerBatch = 16;
    // Intervals in a run given to one thread: a cache line of each per-cell array's floats.
    static constexpr int64_t kRun = static_cast<int64_t>(CGraphData::kRowLine);

    size_t Owner(int64_t interval) const
    {
        return static_cast<size_t>(interval / kRun) % m_workers.size();
    }
    void Refresh(int64_t openInterval);
    void Run(size_t worker, const Batch& batch);
    void Dispatch();
    // Until every batch before the nth is done by the threads it has work for.
    void WaitRan(std::unique_lock<std::mutex>& lock, uint64_t n);
    bool RanBefore(uint64_t n) const;
    void Work(size_t index);

    // Read by the threads; changed only while no batch runs.
    CProfileData& m_profile;
    CGraphData& m_series;
    uint8_t m_id;
    int m_cells;
    std::unique_ptr<CurrentColumnSetup> m_decodeSetup = std::make_unique<CurrentColumnSetup>();
    std::unique_ptr<ProfileColumnSetup> m_resultSetup = std::make_unique<ProfileColumnSetup>();
    uint8_t m_quality[kMaxCurrentCells] = {};
    std::vector<Worker> m_workers;
    // The batches in turn: the caller fills one while the threads work through those
    // published before it, each thread at its own pace; batch n lies in buffer n % kBuffers.
    Batch m_buffers[kBuffers];
    std::vector<std::thread> m_threads;

    // The caller's, on cache lines of their own.
    alignas(128) int m_fill = 0;
    // The set-ups were taken and the threads hold the open interval's sums (since the last
    // Flush).
    bool m_holding = false;
    int64_t m_openInterval = -1; // the interval the queued ensembles leave open (-1: none)

    // A batch wakes only the threads it has work for (each wake-up costs the caller a
    // system call): with runs of whole intervals a batch has work for one or two.
    alignas(128) std::mutex m_mutex;
    std::condition_variable m_done;
    uint64_t m_published = 0; // batches handed to the threads
    bool m_callerWaits = false;
    bool m_stop = false;
};
