/*
 * Turns queued records into text on several threads and passes it to the write callback in queue
 * order. Add fills a block, Submit hands it out by raising m_submitted, each worker formats one
 * share of it, and the writer thread raises m_written when done with it. Both counters and a
 * block's pending count change only under m_mutex. The filling block has no lock, so Add and
 * Finish belong to one calling thread. With one thread, Submit formats and writes the block
 * itself.
 */
#include "conversion/OrderedLines.h"

#include <algorithm>
#include <utility>

OrderedLines::OrderedLines(Format format, Write write, int threads) : m_format(std::move(format)), m_write(std::move(write))
{
    // By default the processor's threads but two: the record loop's and the writer's.
    const int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()) - 2;
    // hardware_concurrency may return 0 when the count is unknown: 0 - 2 = -2 is then raised to 1.
    m_threads = std::clamp(wanted, 1, kMaxThreads);
    for (Block& b : m_blocks)
        b.shares.resize(static_cast<size_t>(m_threads));
}

OrderedLines::~OrderedLines()
{
    {
        std::unique_lock lock(m_mutex);
        // Every block in flight ends before m_stop is set; a failure still held in m_failure is
        // never rethrown.
        m_writeDone.wait(lock, [&] { return m_written == m_submitted; });
        m_stop = true;
    }
    m_wake.notify_all();
    m_formatted.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    if (m_writer.joinable())
        m_writer.join();
}

void OrderedLines::StartWorkers()
{
    m_workers.reserve(static_cast<size_t>(m_threads));
    for (int share = 0; share < m_threads; ++share)
        m_workers.emplace_back([this, share] { WorkerLoop(share); });
    m_writer = std::thread([this] { WriterLoop(); });
}

void OrderedLines::FormatShare(Block& block, int share, int shares) noexcept
{
    const size_t n = block.items.size();
    // Neighbouring shares meet without gap or overlap: 10 items in 3 shares give 0-3, 3-6 and
    // 6-10, the end excluded.
    const size_t from = n * static_cast<size_t>(share) / static_cast<size_t>(shares);
    const size_t to = n * static_cast<size_t>(share + 1) / static_cast<size_t>(shares);
    std::string& out = block.shares[static_cast<size_t>(share)].text;
    out.clear();
    try {
        for (size_t i = from; i < to; ++i) {
            const Item& item = block.items[i];
            m_format(out, std::span<const uint8_t>(block.bytes.data() + item.offset, item.size), item.tags);
        }
    } catch (...) {
        // An exception leaving a thread's function would end the program, so the block keeps its
        // first one for the writer.
        std::lock_guard lock(m_mutex);
        if (!block.failure)
            block.failure = std::current_exception();
    }
}

void OrderedLines::WorkerLoop(int share)
{
    // Each worker takes its share of every block in turn, on to the next as soon as it is handed out.
    uint64_t done = 0;
    for (;;) {
        Block* block = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_submitted > done; });
            // Tests the counter, not m_stop, so that a stopping worker still formats its share of
            // blocks already handed out.
            if (m_submitted == done)
                return;
            block = &Slot(++done);
        }
        FormatShare(*block, share, m_threads);
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            // The worker that brings pending to 0 wakes the writer, the one thread waiting on
            // m_formatted.
            last = --block->pending == 0;
        }
        if (last)
            m_formatted.notify_one();
    }
}

void OrderedLines::WriteShares(Block& block)
{
    for (const Share& share : block.shares)
        if (!share.text.empty())
            m_write(share.text);
}

void OrderedLines::WriterLoop()
{
    for (;;) {
        Block* block = nullptr;
        bool failed = false;
        {
            std::unique_lock lock(m_mutex);
            m_formatted.wait(lock, [&] { return m_stop || (m_written < m_submitted && Slot(m_written + 1).pending == 0); });
            if (m_written == m_submitted)
                return;
            block = &Slot(m_written + 1);
            failed = m_writeFailed;
        }
        // A block with a line that failed is not written: the failure goes to the caller.
        std::exception_ptr failure = std::exchange(block->failure, nullptr);
        bool writeFailed = false;
        if (!failure && !failed) { // after a failed write nothing more is written
            try {
                WriteShares(*block);
            } catch (...) {
                failure = std::current_exception();
                writeFailed = true;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (failure && !m_failure)
                m_failure = failure;
            m_writeFailed = m_writeFailed || writeFailed;
            // Counts failed and unwritten blocks too; otherwise Submit and Finish would wait for
            // them forever.
            ++m_written;
        }
        m_writeDone.notify_all();
    }
}

void OrderedLines::Add(std::span<const uint8_t> record, const Tags& tags)
{
    Block& b = *m_filling;
    // Keeps an offset, not a pointer, because the insert below may move the bytes.
    b.items.push_back(Item{b.bytes.size(), record.size(), tags});
    b.bytes.insert(b.bytes.end(), record.begin(), record.end());
    // Either limit ends the block: at shift 5 that is 512 lines or 131072 bytes.
    if (b.items.size() >= (kBlockLines >> m_blockShift) || b.bytes.size() >= (kBlockBytes >> m_blockShift)) {
        m_blockShift = std::max(m_blockShift - 1, 0);
        Submit();
    }
}

void OrderedLines::Submit()
{
    if (m_threads == 1) {
        // No workers: the block is formatted and written here, and fills afresh whatever failed.
        struct ClearAfter {
            Block& block;
            ~ClearAfter() { block.Clear(); }
        } clear{*m_filling};
        FormatShare(clear.block, 0, 1);
        if (std::exception_ptr failure = std::exchange(clear.block.failure, nullptr))
            std::rethrow_exception(failure);
        WriteShares(clear.block);
        return;
    }
    if (m_workers.empty())
        StartWorkers();
    {
        std::lock_guard lock(m_mutex);
        m_filling->pending = m_threads;
        ++m_submitted;
    }
    m_wake.notify_all();
    // The next block is the one used kBlocks blocks before: it is free once written.
    const uint64_t next = m_submitted + 1;
    m_filling = &Slot(next);
    // Block 5 takes the slot of block 1, so it waits until m_written reaches 1; for blocks 2 to 4
    // the generation is 0 and there is no wait.
    WaitForWritten(next > kBlocks ? next - kBlocks : 0);
}

void OrderedLines::WaitForWritten(uint64_t generation)
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        m_writeDone.wait(lock, [&] { return m_written >= generation; });
        // Taken out so that it is thrown once, possibly some blocks after the one that failed.
        failure = std::exchange(m_failure, nullptr);
    }
    // The block that fills next holds nothing of the block it was before.
    m_filling->Clear();
    if (failure)
        std::rethrow_exception(failure);
}

void OrderedLines::Finish()
{
    m_blockShift = kFirstBlockShift;
    if (!m_filling->items.empty())
        Submit();
    if (m_threads > 1)
        WaitForWritten(m_submitted);
}
