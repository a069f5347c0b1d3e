#include "ColumnRunner.h"

#include <algorithm>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#include <cstring>
#include <system_error>

namespace {

// Cells per slice: whole cache lines of the float sums.
constexpr int kSliceCells = 16;

} // namespace

ColumnRunner::ColumnRunner(CProfileData& profile, CGraphData& series, int cells, int threads)
    : m_profile(profile), m_series(series), m_cells(std::clamp(cells, 0, kMaxCurrentCells))
{
    const int padded = (m_cells + 3) / 4 * 4;
    int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    wanted = std::clamp(wanted, 1, 8);
    const int lines = std::max(1, (padded + kSliceCells - 1) / kSliceCells);
    const int slices = std::min(wanted, lines);
    const int per = (lines + slices - 1) / slices * kSliceCells;
    for (int first = 0; first < padded || first == 0; first += per) {
        Slice s;
        s.first = first;
        s.last = std::min(first + per, padded);
        m_slices.push_back(std::move(s));
        if (padded == 0)
            break;
    }
    for (Batch& b : m_buffers) {
        b.entries.reserve(kBatch);
        b.conversions.reserve(kBatch);
    }
    if (m_slices.size() < 2)
        return;
    m_ran.assign(m_slices.size(), 0);
    try {
        for (size_t i = 0; i < m_slices.size(); ++i)
            m_threads.emplace_back(&ColumnRunner::Work, this, i);
    } catch (const std::system_error&) {
        // Without threads the queue runs on the caller's thread, the slices one after another.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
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
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void ColumnRunner::Add(const uint8_t* record, const ColumnConversions& conversions, uint64_t version,
                       int64_t finished, bool open)
{
    if (!m_ready || record[1] != m_id) {
        // Nothing runs now: the last Flush waited for every batch and none went out since, or
        // this is the first ensemble.
        Flush();
        m_id = record[1];
        m_ready = m_profile.GetColumnSetup(m_id, *m_decodeSetup) != FALSE;
        m_profile.GetColumnSetup(*m_resultSetup);
        std::copy(std::begin(m_profile.m_CellQuality), std::end(m_profile.m_CellQuality), m_quality);
        for (Slice& slice : m_slices)
            slice.sums->CopyCells(m_series.OpenSums(), slice.first, std::min(slice.last, m_cells));
        m_holding = true;
    }
    Batch& filling = m_buffers[m_fill];
    const bool same = !filling.conversions.empty() &&
                      (version != 0 ? version == filling.version
                                    : std::memcmp(&filling.conversions.back(), &conversions, sizeof conversions) == 0);
    if (!same) {
        filling.conversions.push_back(conversions);
        filling.version = version;
    }
    filling.entries.push_back(Entry{record, finished, static_cast<int>(filling.conversions.size()) - 1, open});
    if (filling.entries.size() >= kBatch)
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
    if (m_holding) {
        for (Slice& slice : m_slices)
            m_series.OpenSums().CopyCells(*slice.sums, slice.first, std::min(slice.last, m_cells));
        m_holding = false;
        m_ready = false;
    }
}

void ColumnRunner::WaitRan(std::unique_lock<std::mutex>& lock, uint64_t n)
{
    m_callerWaits = true;
    m_done.wait(lock, [&] { return *std::min_element(m_ran.begin(), m_ran.end()) >= n; });
    m_callerWaits = false;
}

void ColumnRunner::Dispatch()
{
    if (m_threads.empty()) {
        for (Slice& s : m_slices)
            Run(s, m_buffers[m_fill]);
        m_buffers[m_fill].clear();
        return;
    }
    // Published; the next buffer is filled once every thread is past the batch it held.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_published;
    }
    m_wake.notify_all();
    m_fill = (m_fill + 1) % kBuffers;
    if (m_published >= kBuffers) {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitRan(lock, m_published - kBuffers + 1);
    }
    m_buffers[m_fill].clear();
}

void ColumnRunner::Work(size_t index)
{
    uint64_t ran = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_published > ran; });
            if (m_published == ran)
                return; // stopped with nothing left to run
        }
        Run(m_slices[index], m_buffers[ran % kBuffers]);
        ++ran;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ran[index] = ran;
            wake = m_callerWaits;
        }
        if (wake)
            m_done.notify_all();
    }
}

void ColumnRunner::Run(Slice& slice, const Batch& batch)
{
    const int cellEnd = std::min(slice.last, m_cells);
    // The slice's bytes of a record: per beam its velocities, then per beam its amplitudes.
    const CurrentColumnSetup& setup = *m_decodeSetup;
    const size_t beams = static_cast<size_t>(std::clamp(setup.beams, 1, kMaxCurrentBeams));
    const size_t cells = static_cast<size_t>(m_cells);
    auto prefetch = [&](const uint8_t* record) {
#if defined(__SSE2__)
        const uint8_t* v = record + setup.first + 2 * static_cast<size_t>(slice.first);
        const uint8_t* a = record + setup.first + 2 * beams * cells + static_cast<size_t>(slice.first);
        const size_t span = static_cast<size_t>(cellEnd - slice.first);
        for (size_t b = 0; b < beams; ++b) {
            for (size_t o = 0; o < 2 * span; o += 64)
                _mm_prefetch(reinterpret_cast<const char*>(v + 2 * b * cells + o), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(v + 2 * b * cells + 2 * span - 1), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(a + b * cells), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(a + b * cells + span - 1), _MM_HINT_T0);
        }
#else
        (void)record;
#endif
    };
    constexpr size_t kAhead = 8;
    const size_t count = batch.entries.size();
    const Entry* entries = batch.entries.data();
    const ColumnConversions* conversions = batch.conversions.data();
    for (size_t j = 0; j < kAhead && j < count; ++j)
        if (cellEnd > slice.first)
            prefetch(entries[j].record);
    for (size_t j = 0; j < count; ++j) {
        const Entry& e = entries[j];
        if (j + kAhead < count && cellEnd > slice.first)
            prefetch(entries[j + kAhead].record);
        if (e.finished >= 0)
            m_series.FinishCells(e.finished, slice.first, cellEnd, slice.sums.get());
        if (!e.open || slice.first >= slice.last)
            continue;
        CCurrentData::DecodeCellColumns(*m_decodeSetup, e.record, slice.first, slice.last, *slice.decoded);
        CProfileData::TransformColumns(*m_resultSetup, conversions[e.conversions], *slice.decoded, slice.first, slice.last,
                                       *slice.results);
        m_series.AddCells(*slice.results, *slice.decoded, m_quality, slice.first, slice.last, slice.sums.get());
    }
}
