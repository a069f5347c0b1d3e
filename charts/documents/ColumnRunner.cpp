#include "charts/documents/ColumnRunner.h"

#include <algorithm>
#include <system_error>

ColumnRunner::ColumnRunner(CProfileData& profile, CGraphData& series, uint8_t id, int cells, int threads)
    : m_profile(profile), m_series(series), m_id(id), m_cells(std::clamp(cells, 0, kMaxCurrentCells))
{
    int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    wanted = std::clamp(wanted, 1, 8);
    m_workers.resize(static_cast<size_t>(wanted));
    for (Batch& b : m_buffers) {
        b.entries.reserve(kBatch);
        b.conversions.reserve(kBatch);
    }
    if (wanted < 2)
        return;
    try {
        for (size_t i = 0; i < m_workers.size(); ++i)
            m_threads.emplace_back(&ColumnRunner::Work, this, i);
    } catch (const std::system_error&) {
        // Without threads the queue runs on the caller's thread, one worker after another.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        for (Worker& w : m_workers)
            w.wake->notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
        m_stop = false;
    }
}

ColumnRunner::~ColumnRunner()
{
    Flush();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    for (Worker& w : m_workers)
        w.wake->notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void ColumnRunner::Refresh(int64_t openInterval)
{
    m_profile.GetColumnSetup(m_id, *m_decodeSetup);
    m_profile.GetColumnSetup(*m_resultSetup);
    std::copy(std::begin(m_profile.m_CellQuality), std::end(m_profile.m_CellQuality), m_quality);
    // The open interval's sums go to the thread that owns it; the others hold 0 (Flush leaves
    // every thread's sums at 0).
    if (openInterval >= 0)
        m_workers[Owner(openInterval)].sums->CopyCells(m_series.OpenSums(), m_cells);
    m_openInterval = openInterval;
    m_holding = true;
}

void ColumnRunner::Add(const uint8_t* record, const ColumnConversions& conversions, uint64_t version,
                       int64_t finished, int64_t interval, bool open)
{
    if (!m_holding) {
        // Nothing runs now: the last Flush waited for every batch and none went out since, or
        // this is the first ensemble. The series' open sums are those of the interval open
        // before this ensemble.
        Refresh(finished >= 0 ? finished : interval);
    }
    Batch& filling = m_buffers[m_fill];
    if (filling.conversions.empty() || version != filling.version) {
        filling.conversions.push_back(conversions);
        filling.version = version;
    }
    filling.entries.push_back(
        Entry{record, finished, interval, static_cast<int>(filling.conversions.size()) - 1, open});
    if (finished >= 0) {
        m_openInterval = -1;
        filling.owners |= 1u << Owner(finished);
    }
    if (open) {
        m_openInterval = interval;
        filling.owners |= 1u << Owner(interval);
    }
    if (filling.entries.size() >= (m_threads.empty() ? kCallerBatch : kBatch))
        Dispatch();
}

void ColumnRunner::Flush()
{
    if (!m_buffers[m_fill].entries.empty())
        Dispatch();
    if (!m_threads.empty()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitRan(lock, m_published);
    }
    for (Worker& w : m_workers)
        m_series.FlushCells(*w.sums);
    if (m_holding) {
        // The open interval's sums back into the series (none open: they are 0, as a finish
        // leaves them); the owner's then start again at 0, as the other threads' are (only
        // the open interval's owner holds sums: a finish leaves its interval's at 0).
        if (m_openInterval >= 0) {
            CGraphData::CellSums& owned = *m_workers[Owner(m_openInterval)].sums;
            m_series.OpenSums().CopyCells(owned, m_cells);
            owned.Clear();
        } else {
            m_series.OpenSums().Clear();
        }
        m_holding = false;
    }
}

bool ColumnRunner::RanBefore(uint64_t n) const
{
    for (const Worker& w : m_workers)
        if (w.dueCount != 0 && w.due[w.dueFirst] < n)
            return false;
    return true;
}

void ColumnRunner::WaitRan(std::unique_lock<std::mutex>& lock, uint64_t n)
{
    m_callerWaits = true;
    m_done.wait(lock, [&] { return RanBefore(n); });
    m_callerWaits = false;
}

void ColumnRunner::Dispatch()
{
    Batch& batch = m_buffers[m_fill];
    if (m_threads.empty()) {
        for (size_t w = 0; w < m_workers.size(); ++w)
            Run(w, batch);
        batch.clear();
        return;
    }
    // Published to the threads it has work for; the next buffer is filled once the batch it
    // held is done.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t index = m_published++;
        for (size_t w = 0; w < m_workers.size(); ++w) {
            if ((batch.owners >> w & 1u) == 0)
                continue;
            Worker& worker = m_workers[w];
            worker.due[(worker.dueFirst + worker.dueCount) % kBuffers] = index;
            ++worker.dueCount;
            worker.wake->notify_one();
        }
        if (m_published >= kBuffers)
            WaitRan(lock, m_published - kBuffers + 1);
    }
    m_fill = (m_fill + 1) % kBuffers;
    m_buffers[m_fill].clear();
}

void ColumnRunner::Work(size_t index)
{
    Worker& w = m_workers[index];
    for (;;) {
        uint64_t batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            w.wake->wait(lock, [&] { return m_stop || w.dueCount != 0; });
            if (w.dueCount == 0)
                return; // stopped with nothing left to run
            batch = w.due[w.dueFirst];
        }
        Run(index, m_buffers[batch % kBuffers]);
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            w.dueFirst = (w.dueFirst + 1) % kBuffers;
            --w.dueCount;
            wake = m_callerWaits;
        }
        if (wake)
            m_done.notify_one();
    }
}

void ColumnRunner::Run(size_t index, const Batch& batch)
{
    Worker& w = m_workers[index];
    const int padded = (m_cells + 3) / 4 * 4;
    const Entry* entries = batch.entries.data();
    const ColumnConversions* conversions = batch.conversions.data();
    const size_t count = batch.entries.size();
    for (size_t j = 0; j < count; ++j) {
        const Entry& e = entries[j];
        if (e.finished >= 0 && Owner(e.finished) == index)
            m_series.FinishCells(e.finished, *w.sums);
        if (!e.open || Owner(e.interval) != index)
            continue;
        if (m_series.AddRecordCells(*m_decodeSetup, *m_resultSetup, conversions[e.conversions], e.record, m_quality,
                                    *w.sums))
            continue;
        CCurrentData::DecodeCellColumns(*m_decodeSetup, e.record, 0, padded, *w.decoded);
        CProfileData::TransformColumns(*m_resultSetup, conversions[e.conversions], *w.decoded, 0, padded,
                                       *w.results);
        m_series.AddCells(*w.results, *w.decoded, m_quality, *w.sums);
    }
}
