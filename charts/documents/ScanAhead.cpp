/*
 * Hands records from a scanning thread to the caller in chunks of up to 2048, so the mutex is
 * taken about once a chunk and not once a record. Scan fills a chunk and swaps it into the ring;
 * NextChunk swaps the oldest one out for the chunk the caller has used up, so the same vectors go
 * round. Without a thread NextChunk fills the caller's chunk itself.
 */
#include "charts/documents/ScanAhead.h"

#include <system_error>

ScanAhead::ScanAhead(const uint8_t* base, size_t size, uint8_t id) : m_scanner(base, size), m_id(id)
{
    m_taking.reserve(kChunk);
    m_ready.resize(kChunks);
    // Scan indexes the ring as soon as it has a chunk, so the slots have to exist before the
    // thread starts.
    try {
        m_thread = std::thread(&ScanAhead::Scan, this);
    } catch (const std::system_error&) {
        m_inline = true;
    }
}

ScanAhead::~ScanAhead()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without the mutex, a scan between testing its wait condition and going to sleep would
        // miss the wake-up, and the join would hang.
        m_stop = true;
    }
    m_emptied.notify_one();
    m_thread.join();
}

bool ScanAhead::Fill(std::vector<const uint8_t*>& out)
{
    out.clear();
    while (out.size() < kChunk && !m_stop.load(std::memory_order_relaxed)) {
        const BYTE* r = m_started ? m_scanner.FindNextRecord() : m_scanner.FindFirstRecord(m_id);
        m_started = true;
        if (!r)
            return false;
        out.push_back(r);
    }
    return true;
}

const uint8_t* ScanAhead::NextChunk()
{
    if (m_inline) {
        m_next = 0;
        if (m_atEnd)
            m_taking.clear();
        else
            m_atEnd = !Fill(m_taking);
        return m_next != m_taking.size() ? m_taking[m_next++] : nullptr;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_filled.wait(lock, [&] { return m_readyCount != 0 || m_atEnd; });
    if (m_readyCount == 0)
        return nullptr;
    // The chunk taken is swapped for the one just used, which stays in the slot.
    m_taking.swap(m_ready[m_readyFirst]);
    m_readyFirst = (m_readyFirst + 1) % kChunks;
    --m_readyCount;
    lock.unlock();
    m_emptied.notify_one();
    m_next = 0;
    // A chunk is never handed over empty.
    return m_taking[m_next++];
}

void ScanAhead::Scan()
{
    std::vector<const uint8_t*> chunk;
    chunk.reserve(kChunk);
    for (;;) {
        const bool more = Fill(chunk);
        std::unique_lock<std::mutex> lock(m_mutex);
        // A stream of exactly 2048 records fills one chunk with more still true; the next pass
        // finds nothing and only sets the end.
        if (!chunk.empty()) {
            m_emptied.wait(lock, [&] { return m_stop || m_readyCount < kChunks; });
            if (m_stop)
                return;
            // The chunk the caller last used there (or an empty one at first) comes back.
            m_ready[(m_readyFirst + m_readyCount) % kChunks].swap(chunk);
            ++m_readyCount;
            chunk.reserve(kChunk);
        }
        if (!more)
            m_atEnd = true;
        const bool stop = m_stop || !more;
        lock.unlock();
        m_filled.notify_one();
        if (stop)
            return;
    }
}
