// OrderedLines: the text of records formatted on worker threads in blocks and written in the
// records' order. A block of queued records (their bytes copied, with the few values a line
// depends on) is split among the workers, each formatting its share into its own buffer; the
// blocks queued go through the workers one after another, each worker on to its share of the
// next block as soon as it is done with the one before, and a writer thread of its own writes
// the formatted blocks in order, so that neither the caller's thread nor the workers wait for
// one another while blocks are in flight. A block's buffers are written in order, before the
// block after it. The text is the same bytes as formatting every record in turn on one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class OrderedLines {
public:
    // What a line is made of besides the record's bytes.
    struct Tags {
        int beams = 0, cells = 0;
        bool header = false; // the column header goes before the line
    };
    // Appends the text of one record to out; called on the workers, so it must only read
    // state that stays the same while lines are queued.
    using Format = std::function<void(std::string& out, std::span<const uint8_t> record, const Tags& tags)>;
    // Takes the text of a block, in order, on the writer thread (the caller's with one
    // thread); may throw: the exception leaves the Add or Finish after it, and nothing more is
    // written.
    using Write = std::function<void(std::string_view text)>;

    // threads 0: as many as the processor has but two, at most kMaxThreads; 1 formats and
    // writes on the caller's thread at each block's end.
    OrderedLines(Format format, Write write, int threads = 0);
    ~OrderedLines(); // waits for the workers and the writer; text not yet written is dropped
    OrderedLines(const OrderedLines&) = delete;
    OrderedLines& operator=(const OrderedLines&) = delete;

    // Queues the line of a record (its bytes are copied).
    void Add(std::span<const uint8_t> record, const Tags& tags);
    // Writes every queued line and returns when it is written; afterwards Add starts afresh.
    void Finish();

    static constexpr int kMaxThreads = 16;
    static constexpr size_t kBlockLines = 16384;
    static constexpr size_t kBlockBytes = size_t{1} << 22; // record bytes of a block
    // The first block after the start or a Finish is this much smaller, and each one after it
    // twice the one before up to the full size: the workers start early in a small file, whose
    // lines would otherwise all wait for the end of its record loop in one block.
    static constexpr int kFirstBlockShift = 5;
    static constexpr size_t kFirstBlockLines = kBlockLines >> kFirstBlockShift;
    // Blocks at once: the one filling and those formatted or written behind it.
    static constexpr int kBlocks = 4;

private:
    struct Item {
        size_t offset = 0, size = 0;
        Tags tags;
    };
    // A worker's text, on cache lines of its own: the workers append to their strings at once.
    struct alignas(64) Share {
        std::string text;
    };
    struct Block {
        std::vector<uint8_t> bytes;
        std::vector<Item> items;
        std::vector<Share> shares;
        std::exception_ptr failure;
        int pending = 0; // workers still formatting it
        void Clear()
        {
            bytes.clear();
            items.clear();
        }
    };

    // The block of a generation (counted from 1): the blocks are used in turn.
    Block& Slot(uint64_t generation) { return m_blocks[generation % kBlocks]; }
    void FormatShare(Block& block, int share, int shares) noexcept;
    void WriteShares(Block& block); // on the writer's thread (the caller's with one thread)
    void Submit(); // hands the filling block on and takes the next free one
    void WaitForWritten(uint64_t generation); // blocks up to it written; rethrows a failure
    void WorkerLoop(int share);
    void WriterLoop();
    void StartWorkers();

    Format m_format;
    Write m_write;
    int m_threads = 1;
    Block m_blocks[kBlocks];
    Block* m_filling = &m_blocks[1];
    int m_blockShift = kFirstBlockShift; // the filling block is the full size shifted down by this

    std::vector<std::thread> m_workers;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_formatted, m_writeDone;
    uint64_t m_submitted = 0; // the blocks handed to the workers
    uint64_t m_written = 0;   // the blocks the writer is done with, in order
    std::exception_ptr m_failure; // the first of the writer's or a line's, for the caller's thread
    bool m_writeFailed = false;   // for good: nothing more is written
    bool m_stop = false;
};
