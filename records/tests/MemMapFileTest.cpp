#include "MemMapFile.h"

#include "MappedFile.h"
#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testsupport::Bytes;
using testsupport::TempFile;

namespace {

Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

void ExpectClosed(CMemMapFile& f)
{
    EXPECT_EQ(f.IsOpen(), FALSE);
    EXPECT_EQ(f.GetView(), nullptr);
    EXPECT_EQ(f.GetViewSize(), 0u);
    EXPECT_EQ(f.Lock(), nullptr);
    EXPECT_EQ(f.Unlock(), FALSE);
    EXPECT_EQ(f.IsReadOnly(), 1);
}

TEST(MemMapFile, FilesThatCannotBeMappedAreRefused)
{
    const TempFile empty(Bytes{});
    const auto missing = testsupport::UniqueTempPath();
    const auto folder = std::filesystem::temp_directory_path();
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", missing.string()},
        {"empty", empty.PathString()},
        {"a folder", folder.string()},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemMapFile f;
        EXPECT_EQ(f.Open(c.path), FALSE);
        ExpectClosed(f);
    }
}

TEST(MemMapFile, UnreadableFileIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const TempFile tmp(Counting(16));
    ASSERT_EQ(::chmod(tmp.Path().c_str(), 0), 0);
    CMemMapFile f;
    EXPECT_EQ(f.Open(tmp.PathString()), FALSE);
    ExpectClosed(f);
}

TEST(MemMapFile, ViewAtOffsetAndSize)
{
    const Bytes data = Counting(100);
    const TempFile tmp(data);
    const struct {
        uint64_t offset;
        uint64_t size;
        bool ok;
        uint64_t viewSize;
    } cases[] = {
        {0, 0, true, 100},  {10, 0, true, 90},   {0, 100, true, 100}, {99, 1, true, 1},   {40, 20, true, 20},
        {0, 101, false, 0}, {100, 0, false, 0},  {50, 51, false, 0},  {1000, 1, false, 0},
        {1, UINT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " size " << c.size);
        CMemMapFile f;
        const BOOL ok = f.Open(tmp.PathString(), c.offset, c.size);
        ASSERT_EQ(ok, c.ok ? TRUE : FALSE);
        if (!c.ok) {
            ExpectClosed(f);
            continue;
        }
        EXPECT_EQ(f.GetViewSize(), c.viewSize);
        const BYTE* view = f.Lock();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(std::equal(view, view + c.viewSize, data.begin() + static_cast<std::ptrdiff_t>(c.offset)));
        EXPECT_EQ(f.Unlock(), TRUE);
    }
}

TEST(MemMapFile, LockStateAndReopen)
{
    const TempFile a(Counting(32));
    const TempFile b(Counting(64));
    CMemMapFile f;
    EXPECT_EQ(f.GetMutexName(), "MUTEX");
    ASSERT_EQ(f.Open(a.PathString()), TRUE);
    EXPECT_EQ(f.Unlock(), FALSE); // not locked yet
    const BYTE* view = f.Lock();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, f.GetView());
    EXPECT_EQ(f.Lock(), view); // a second lock of the same object is harmless
    EXPECT_EQ(f.Unlock(), TRUE);
    EXPECT_EQ(f.Unlock(), FALSE);

    // Opening again replaces the mapping.
    ASSERT_EQ(f.Open(b.PathString()), TRUE);
    EXPECT_EQ(f.GetViewSize(), 64u);
    EXPECT_EQ(f.GetMutexName(), "MUTEX");
    f.Close();
    ExpectClosed(f);
    ASSERT_EQ(f.Open(a.PathString()), TRUE);
    EXPECT_EQ(f.GetViewSize(), 32u);
}

// Runs Lock on another mapping in a second thread and reports whether it got through while
// the first is held, then after release.
class LockProbe {
public:
    explicit LockProbe(const std::string& path)
    {
        EXPECT_EQ(m_file.Open(path), TRUE);
        m_thread = std::thread([this] {
            if (m_file.Lock() != nullptr)
                m_locked = true;
            m_file.Unlock();
        });
    }
    ~LockProbe()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool LockedWithin(std::chrono::milliseconds wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!m_locked && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_locked;
    }

private:
    CMemMapFile m_file;
    std::atomic<bool> m_locked{false};
    std::thread m_thread;
};

TEST(MemMapFile, LockIsSharedByTheProcessAndReentrantForItsThread)
{
    const TempFile tmp(Counting(32));
    CMemMapFile first;
    CMemMapFile second;
    ASSERT_EQ(first.Open(tmp.PathString()), TRUE);
    ASSERT_EQ(second.Open(tmp.PathString()), TRUE);

    ASSERT_NE(first.Lock(), nullptr);
    ASSERT_NE(second.Lock(), nullptr); // same thread: no wait
    EXPECT_EQ(second.Unlock(), TRUE);
    {
        LockProbe probe(tmp.PathString());
        EXPECT_FALSE(probe.LockedWithin(std::chrono::milliseconds(100)));
        EXPECT_EQ(first.Unlock(), TRUE);
        EXPECT_TRUE(probe.LockedWithin(std::chrono::seconds(10)));
    }

    // Close and destruction release the lock too.
    ASSERT_NE(first.Lock(), nullptr);
    {
        LockProbe probe(tmp.PathString());
        EXPECT_FALSE(probe.LockedWithin(std::chrono::milliseconds(50)));
        first.Close();
        EXPECT_TRUE(probe.LockedWithin(std::chrono::seconds(10)));
    }
    {
        auto scoped = std::make_unique<CMemMapFile>();
        ASSERT_EQ(scoped->Open(tmp.PathString()), TRUE);
        ASSERT_NE(scoped->Lock(), nullptr);
        LockProbe probe(tmp.PathString());
        EXPECT_FALSE(probe.LockedWithin(std::chrono::milliseconds(50)));
        scoped.reset();
        EXPECT_TRUE(probe.LockedWithin(std::chrono::seconds(10)));
    }
}

TEST(MappedFile, MoveHandsTheMappingOver)
{
    const Bytes data = Counting(48);
    const TempFile tmp(data);
    MappedFile a;
    ASSERT_TRUE(a.Open(tmp.PathString()));
    const uint8_t* p = a.Data();
    MappedFile b(std::move(a));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(b.Data(), p);
    EXPECT_EQ(b.Size(), data.size());
    MappedFile c;
    c = std::move(b);
    EXPECT_FALSE(b.IsOpen());
    ASSERT_TRUE(c.IsOpen());
    EXPECT_TRUE(std::equal(c.Data(), c.Data() + c.Size(), data.begin()));
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(c.Size(), 0u);
}

} // namespace
