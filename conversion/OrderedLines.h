// OrderedLines: the text of records formatted on worker threads in blocks and written in the
// records' order. A block of queued records (their bytes copied, with the few values a line
// depends on) is split among the workers, each formatting its share into its own buffer;
// while one block is formatted the next one fills and the one before it is written, on a
// writer thread of its own, so that the caller's thread never waits for the file. A block's
// buffers are written in order, before the block after it. The text is the same bytes as
// formatting every record in turn on one thread.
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
        void Clear()
        {
            bytes.clear();
            items.clear();
        }
    };

    void FormatShare(Block& block, int share, int shares) noexcept;
    void WriteShares(Block& block); // on the writer's thread (the caller's with one thread)
    void Submit(); // hands the filling block to the workers
    void WaitAndWrite(); // the block in work, formatted and handed to the writer
    void WaitForWriter(); // the block handed to the writer, written
    void WorkerLoop(int share);
    void WriterLoop();
    void StartWorkers();

    Format m_format;
    Write m_write;
    int m_threads = 1;
    Block m_blocks[3];
    Block* m_filling = &m_blocks[0];
    Block* m_working = nullptr; // formatted by the workers, not yet written
    Block* m_writing = nullptr; // handed to the writer

    std::vector<std::thread> m_workers;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done, m_writeWake, m_writeDone;
    uint64_t m_generation = 0; // counts the blocks handed out
    int m_pending = 0;         // workers still formatting the block in work
    bool m_writePending = false; // the writer has a block to write
    std::exception_ptr m_writeFailure; // the writer's, for the caller's thread
    bool m_writeFailed = false;        // for good: nothing more is written
    bool m_stop = false;
};
