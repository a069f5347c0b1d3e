#include "conversion/OrderedLines.h"

#include <algorithm>
#include <utility>

OrderedLines::OrderedLines(Format format, Write write, int threads) : m_format(std::move(format)), m_write(std::move(write))
{
    // By default the processor's threads but two: the record loop's and the writer's.
    const int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()) - 2;
    m_threads = std::clamp(wanted, 1, kMaxThreads);
    for (Block& b : m_blocks)
        b.shares.resize(static_cast<size_t>(m_threads));
}

OrderedLines::~OrderedLines()
{
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_pending == 0; });
        m_writeDone.wait(lock, [&] { return !m_writePending; });
        m_stop = true;
    }
    m_wake.notify_all();
    m_writeWake.notify_all();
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
        std::lock_guard lock(m_mutex);
        if (!block.failure)
            block.failure = std::current_exception();
    }
}

void OrderedLines::WorkerLoop(int share)
{
    uint64_t seen = 0;
    for (;;) {
        Block* block = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            block = m_working;
        }
        FormatShare(*block, share, m_threads);
        {
            std::lock_guard lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_all();
        }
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
            m_writeWake.wait(lock, [&] { return m_stop || m_writePending; });
            if (!m_writePending)
                return;
            block = m_writing;
            failed = m_writeFailed;
        }
        std::exception_ptr failure;
        if (!failed) { // after a failure nothing more is written
            try {
                WriteShares(*block);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (failure) {
                m_writeFailure = failure;
                m_writeFailed = true;
            }
            m_writePending = false;
        }
        m_writeDone.notify_all();
    }
}

void OrderedLines::Add(std::span<const uint8_t> record, const Tags& tags)
{
    Block& b = *m_filling;
    b.items.push_back(Item{b.bytes.size(), record.size(), tags});
    b.bytes.insert(b.bytes.end(), record.begin(), record.end());
    if (b.items.size() >= kBlockLines || b.bytes.size() >= kBlockBytes) {
        WaitAndWrite();
        Submit();
    }
}

void OrderedLines::Submit()
{
    if (m_threads == 1) {
        // No workers: the block is formatted here and waits to be written like a worked one.
        m_working = m_filling;
        FormatShare(*m_working, 0, 1);
    } else {
        if (m_workers.empty())
            StartWorkers();
        {
            std::lock_guard lock(m_mutex);
            m_working = m_filling;
            m_pending = m_threads;
            ++m_generation;
        }
        m_wake.notify_all();
    }
    // The block neither in work nor with the writer: the one written before.
    for (Block& b : m_blocks) {
        if (&b != m_working && &b != m_writing) {
            m_filling = &b;
            break;
        }
    }
    m_filling->Clear();
}

void OrderedLines::WaitAndWrite()
{
    if (m_working == nullptr)
        return;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_pending == 0; });
    }
    Block& b = *m_working;
    m_working = nullptr;
    if (b.failure) {
        const std::exception_ptr failure = std::exchange(b.failure, nullptr);
        b.Clear();
        std::rethrow_exception(failure);
    }
    if (m_threads == 1) {
        WriteShares(b);
        b.Clear();
        return;
    }
    WaitForWriter();
    {
        std::lock_guard lock(m_mutex);
        m_writing = &b;
        m_writePending = true;
    }
    m_writeWake.notify_one();
}

void OrderedLines::WaitForWriter()
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        m_writeDone.wait(lock, [&] { return !m_writePending; });
        m_writing = nullptr;
        failure = std::exchange(m_writeFailure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OrderedLines::Finish()
{
    WaitAndWrite();
    if (!m_filling->items.empty()) {
        Submit();
        WaitAndWrite();
    }
    WaitForWriter();
}
