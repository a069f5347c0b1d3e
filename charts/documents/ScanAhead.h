// The records of one id, scanned on a thread of their own ahead of the caller, which takes
// them in the order a CQlDataBuffer's FindFirstRecord / FindNextRecord would give them: the
// scan and the caller's decoding of the records it found run side by side.
#pragma once

#include "records/QlDataBuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class ScanAhead {
public:
    // base and size: the block, readable until this is gone. Without a thread (none could be
    // started) the caller's Next scans itself.
    ScanAhead(const uint8_t* base, size_t size, uint8_t id);
    // Stops the scan where it is.
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // The next record; null at the end.
    const uint8_t* Next()
    {
        if (m_next != m_taking.size())
            return m_taking[m_next++];
        return NextChunk();
    }

private:
    // Records a hand-over carries: a few hundred kilobytes of profiles.
    static constexpr size_t kChunk = 2048;
    // Chunks the scan may be ahead by.
    static constexpr size_t kChunks = 8;

    const uint8_t* NextChunk();
    void Scan();
    // One chunk scanned into out; false when the scan reached the end.
    bool Fill(std::vector<const uint8_t*>& out);

    // The scanner, used by the thread only (by the caller when there is none).
    CQlDataBuffer m_scanner;
    uint8_t m_id;
    bool m_started = false;

    // The caller's chunk and the next record in it, on a cache line of their own: the scan
    // writes its scanner's state for every record, the caller moves m_next for every record.
    alignas(64) std::vector<const uint8_t*> m_taking;
    size_t m_next = 0;

    // What the caller and the thread share.
    alignas(64) std::mutex m_mutex;
    std::condition_variable m_filled, m_emptied;
    // Scanned chunks in order, a ring; a slot the caller took holds the chunk it used, which
    // the scan fills again.
    std::vector<std::vector<const uint8_t*>> m_ready;
    size_t m_readyFirst = 0, m_readyCount = 0;
    bool m_atEnd = false;            // no chunk follows those ready
    std::atomic<bool> m_stop{false}; // set under the mutex; the scan also reads it between records
    bool m_inline = false;           // no thread: the caller scans
    std::thread m_thread;
};
