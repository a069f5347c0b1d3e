// Lines formatted on worker threads come out in the order they were queued, for any thread
// count and across blocks, and a failure of the writer or of a line leaves Finish.
#include "conversion/OrderedLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Hex(std::string& out, std::span<const uint8_t> record, const OrderedLines::Tags& tags)
{
    static const char kDigits[] = "0123456789abcdef";
    if (tags.header)
        out += "header\n";
    out += std::to_string(tags.beams) + ":" + std::to_string(tags.cells) + ":";
    for (uint8_t b : record) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    out += '\n';
}

std::vector<uint8_t> Record(size_t k)
{
    std::vector<uint8_t> r(k % 37 + (k % 5 == 0 ? 300 : 0)); // some long enough to end a block by bytes
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<uint8_t>(k * 31 + i);
    return r;
}

} // namespace

TEST(OrderedLines, TextIsTheLinesInQueuedOrderForAnyThreadCount)
{
    const size_t counts[] = {0, 1, 5, OrderedLines::kBlockLines - 1, OrderedLines::kBlockLines,
                             3 * OrderedLines::kBlockLines + 11};
    for (int threads : {1, 2, 3, 8}) {
        for (size_t n : counts) {
            std::string expected, written;
            OrderedLines lines(Hex, [&](std::string_view t) { written += t; }, threads);
            for (int round = 0; round < 2; ++round) { // Finish, then queued afresh
                for (size_t k = 0; k < n; ++k) {
                    const std::vector<uint8_t> r = Record(k);
                    const OrderedLines::Tags tags{static_cast<int>(k % 4), static_cast<int>(k % 128), k == 0};
                    Hex(expected, r, tags);
                    lines.Add(r, tags);
                }
                lines.Finish();
                EXPECT_TRUE(written == expected) << threads << " threads, " << n << " lines, round " << round;
            }
        }
    }
}

TEST(OrderedLines, FailuresLeaveAddOrFinish)
{
    for (int threads : {1, 4}) {
        {
            OrderedLines lines(Hex, [](std::string_view) { throw std::runtime_error("disk full"); }, threads);
            lines.Add(Record(1), {});
            EXPECT_THROW(lines.Finish(), std::runtime_error);
        }
        {
            auto failing = [](std::string& out, std::span<const uint8_t> r, const OrderedLines::Tags& t) {
                if (t.cells == 7)
                    throw std::runtime_error("bad line");
                Hex(out, r, t);
            };
            OrderedLines lines(failing, [](std::string_view) {}, threads);
            bool thrown = false;
            try {
                for (size_t k = 0; k < 2 * OrderedLines::kBlockLines; ++k)
                    lines.Add(Record(k), {1, static_cast<int>(k), false});
                lines.Finish();
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            EXPECT_TRUE(thrown) << threads;
        }
    }
}

TEST(OrderedLines, AWriterFailureLeavesALaterAddAndNothingIsWrittenAfterIt)
{
    for (int threads : {1, 4}) {
        int writes = 0;
        OrderedLines lines(Hex, [&](std::string_view) {
            ++writes;
            throw std::runtime_error("disk full");
        }, threads);
        bool thrown = false;
        try {
            for (size_t k = 0; k < 6 * OrderedLines::kBlockLines; ++k)
                lines.Add(Record(k), {});
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown) << threads;
        EXPECT_EQ(writes, 1) << threads;
        if (threads > 1) { // the writer's failure holds for the blocks after it too
            for (size_t k = 0; k < 3 * OrderedLines::kBlockLines; ++k)
                lines.Add(Record(k), {});
            lines.Finish();
            EXPECT_EQ(writes, 1);
        }
    }
}

TEST(OrderedLines, AWorkerGoesOnToTheNextBlockWhileAnotherStillFormatsTheOneBefore)
{
    // The first line of the first block waits until a line of the second has been formatted:
    // only a worker that went on without waiting for its fellow's share lets it through. The
    // wait is bounded so that a worker held back fails the test rather than hangs it.
    std::mutex mutex;
    std::condition_variable changed;
    bool secondSeen = false, heldBack = false;
    auto format = [&](std::string& out, std::span<const uint8_t> r, const OrderedLines::Tags& t) {
        if (t.cells == 2) {
            const std::lock_guard lock(mutex);
            secondSeen = true;
            changed.notify_all();
        } else if (t.header) {
            std::unique_lock lock(mutex);
            heldBack = !changed.wait_for(lock, std::chrono::seconds(60), [&] { return secondSeen; });
        }
        Hex(out, r, t);
    };
    std::string expected, written;
    OrderedLines lines(format, [&](std::string_view t) { written += t; }, 2);
    for (size_t k = 0; k < OrderedLines::kBlockLines + 10; ++k) {
        const std::vector<uint8_t> r(4, static_cast<uint8_t>(k));
        const OrderedLines::Tags tags{1, k < OrderedLines::kFirstBlockLines ? 1 : 2, k == 0};
        Hex(expected, r, tags);
        lines.Add(r, tags);
    }
    lines.Finish();
    EXPECT_FALSE(heldBack);
    EXPECT_TRUE(written == expected);
}

TEST(OrderedLines, TheFirstLinesAreWrittenBeforeAFullBlockIsQueued)
{
    // A small file's lines reach the writer while the caller still queues, rather than all at its
    // Finish: the first block is a fraction of the full size (the wait is bounded, so a block
    // held back fails the test rather than hangs it).
    std::mutex mutex;
    std::condition_variable changed;
    std::string written;
    OrderedLines lines(Hex, [&](std::string_view t) {
        const std::lock_guard lock(mutex);
        written += t;
        changed.notify_all();
    }, 2);
    std::string expected;
    for (size_t k = 0; k < OrderedLines::kBlockLines / 4; ++k) {
        const std::vector<uint8_t> r = Record(k);
        Hex(expected, r, {});
        lines.Add(r, {});
    }
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !written.empty(); }));
        EXPECT_TRUE(expected.starts_with(written)); // whole lines, in order
    }
    lines.Add(Record(0), {});
    Hex(expected, Record(0), {});
    lines.Finish();
    EXPECT_TRUE(written == expected);
}
