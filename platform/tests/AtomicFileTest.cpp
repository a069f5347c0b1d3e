#include "platform/AtomicFile.h"

#include "platform/AtomicFileRecord.h"

#include "testsupport/core/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& contents, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << contents;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Bytes that show a shifted or dropped buffer: a position-dependent pattern.
std::string Pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return s;
}

// Saves contents through the writer; false, with the error in *error, on failure.
bool Save(const fs::path& target, const std::string& contents, std::string* error = nullptr)
{
    AtomicFile f;
    const bool ok = f.Open(target) && f.Write(contents) && f.Commit();
    if (error)
        *error = f.Error();
    return ok;
}

// While it lasts, new writers make named temporary files, as on a file system without
// unnamed ones.
class NamedTemporaries {
public:
    explicit NamedTemporaries(bool named = true) : m_named(named)
    {
        if (m_named)
            AtomicFile::UseUnnamedTemporaries(false);
    }
    ~NamedTemporaries()
    {
        if (m_named)
            AtomicFile::UseUnnamedTemporaries(true);
    }
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;

private:
    bool m_named;
};

// The steps a writer's hook was called at, and the step (counted from 0) at which the hook
// kills the process; -1 for none.
std::vector<std::string> g_steps;
int g_killAtStep = -1;

void RecordStep(const char* step)
{
    if (static_cast<int>(g_steps.size()) == g_killAtStep)
        ::raise(SIGKILL);
    g_steps.emplace_back(step);
}

// A pid that no process has: a child's, after it ended and was reaped.
pid_t EndedPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("atomic-file-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    // Names in a folder (the test folder by default), links included.
    std::set<std::string> Names(const fs::path& folder = {}) const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.empty() ? m_dir : folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // Opens f on target, its buffers written behind by a thread of their own when behind is set.
    static ::testing::AssertionResult Open(AtomicFile& f, const fs::path& target, bool behind)
    {
        if (!f.Open(target))
            return ::testing::AssertionFailure() << f.Error();
        if (behind && !f.WriteBehind())
            return ::testing::AssertionFailure() << "no write-behind: " << f.Error();
        return ::testing::AssertionSuccess();
    }

    fs::path m_dir;
};

TEST_F(AtomicFileTest, WritesThroughTheBufferAndReplacesOnCommit)
{
    const fs::path target = m_dir / "out.txt";
    WriteFile(target, "the old contents, longer than the new ones");

    // Small writes, a write that overflows the buffer and one larger than it.
    const std::string small = Pattern(1000, 1);
    const std::string medium = Pattern(65000, 2);
    const std::string large = Pattern(300000, 3);
    AtomicFile f;
    ASSERT_TRUE(f.Open(target)) << f.Error();
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Target(), target);
    EXPECT_TRUE(f.Write(small));
    EXPECT_TRUE(f.Write(medium.data(), medium.size()));
    EXPECT_TRUE(f.Write(large));
    EXPECT_TRUE(f.Write("", 0));
    EXPECT_EQ(f.BytesWritten(), 366000u);
    // Until Commit the target is as it was.
    EXPECT_EQ(ReadAll(target), "the old contents, longer than the new ones");
    ASSERT_TRUE(f.Commit()) << f.Error();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.Error().empty());
    EXPECT_EQ(f.ErrorCode(), 0);
    EXPECT_EQ(ReadAll(target), small + medium + large);
    EXPECT_EQ(Names(), std::set<std::string>{"out.txt"});

    // An empty file, and a relative target taken from the working folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(m_dir);
    AtomicFile rel;
    EXPECT_TRUE(rel.Open("empty.txt") && rel.Commit()) << rel.Error();
    EXPECT_EQ(rel.Target(), m_dir / "empty.txt");
    fs::current_path(cwd);
    EXPECT_EQ(fs::file_size(m_dir / "empty.txt"), 0u);
}

TEST_F(AtomicFileTest, TruncateCutsBackInsideAndBeyondTheBuffer)
{
    const fs::path target = m_dir / "cut.txt";
    const std::string head = Pattern(100, 1);
    const std::string large = Pattern(200000, 2); // written past the buffer
    AtomicFile f;
    ASSERT_TRUE(f.Open(target)) << f.Error();
    EXPECT_TRUE(f.Write(head));
    EXPECT_TRUE(f.Write("partial line"));
    EXPECT_TRUE(f.Truncate(100)); // still in the buffer
    EXPECT_EQ(f.BytesWritten(), 100u);
    EXPECT_TRUE(f.Write(large));
    EXPECT_TRUE(f.Truncate(150)); // already on disk
    EXPECT_EQ(f.BytesWritten(), 150u);
    EXPECT_TRUE(f.Write("end"));
    EXPECT_FALSE(f.Truncate(1000)); // beyond what was written
    EXPECT_EQ(f.ErrorCode(), EINVAL);
    EXPECT_FALSE(f.Commit());
    EXPECT_FALSE(fs::exists(target));

    AtomicFile g;
    ASSERT_TRUE(g.Open(target)) << g.Error();
    EXPECT_TRUE(g.Write(head));
    EXPECT_TRUE(g.Write(large));
    EXPECT_TRUE(g.Truncate(150));
    EXPECT_TRUE(g.Write("end"));
    ASSERT_TRUE(g.Commit()) << g.Error();
    EXPECT_EQ(ReadAll(target), head + large.substr(0, 50) + "end");
    AtomicFile closed;
    EXPECT_FALSE(closed.Truncate(0));
}

// Bytes built in place land where a Write of them would, across buffer flushes and between
// writes of every size and cuts; a refused fill appends nothing. The same with the buffers
// written behind by a thread of their own.
TEST_F(AtomicFileTest, BytesBuiltInPlaceOrWrittenBehindFollowTheWrittenOnes)
{
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind" : "written directly");
        const fs::path target = m_dir / "built.dat";
        std::string expected;
        AtomicFile f;
        ASSERT_TRUE(Open(f, target, behind));
        for (unsigned i = 0; i < 300; ++i) {
            // Records of 1 to ~1.3 KB, so that many straddle a flush; now and then a large write
            // and a cut back into bytes already flushed.
            const std::string record = Pattern(1 + (i * 677) % 1300, i);
            const bool built = f.WriteInPlace(record.size(), [&record](unsigned char* p) {
                std::memcpy(p, record.data(), record.size());
                return true;
            });
            ASSERT_TRUE(built) << i;
            expected += record;
            const std::string written = Pattern(i % 50 == 49 ? 70000 : i % 7, i + 1000);
            ASSERT_TRUE(f.Write(written)) << i;
            expected += written;
            EXPECT_FALSE(f.WriteInPlace(10, [](unsigned char* p) {
                std::memset(p, 'x', 10);
                return false;
            }));
            if (i % 90 == 89) {
                expected.resize(expected.size() - 100000);
                ASSERT_TRUE(f.Truncate(expected.size())) << f.Error();
            }
        }
        // A whole buffer in one piece.
        const std::string full = Pattern(65536, 7);
        EXPECT_TRUE(f.WriteInPlace(full.size(), [&full](unsigned char* p) {
            std::memcpy(p, full.data(), full.size());
            return true;
        }));
        expected += full;
        EXPECT_EQ(f.BytesWritten(), expected.size());
        ASSERT_TRUE(f.Commit()) << f.Error();
        EXPECT_EQ(ReadAll(target), expected);
        EXPECT_EQ(Names(), std::set<std::string>{"built.dat"});

        // Dropped while written behind, the file leaves no trace.
        AtomicFile dropped;
        ASSERT_TRUE(Open(dropped, m_dir / "dropped.dat", behind));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(dropped.Write(Pattern(5000, i)));
        dropped.Discard();
        EXPECT_EQ(Names(), std::set<std::string>{"built.dat"});
    }

    // More than a buffer, or a writer not open, is a failure that stays.
    AtomicFile g;
    ASSERT_TRUE(g.Open(m_dir / "refused.dat")) << g.Error();
    bool called = false;
    auto fill = [&called](unsigned char*) { return called = true; };
    EXPECT_FALSE(g.WriteInPlace(65537, fill));
    EXPECT_EQ(g.ErrorCode(), EINVAL);
    EXPECT_FALSE(g.WriteInPlace(1, fill));
    EXPECT_FALSE(g.WriteBehind());
    EXPECT_FALSE(g.Commit());
    AtomicFile unopened;
    EXPECT_FALSE(unopened.WriteInPlace(1, fill));
    EXPECT_EQ(unopened.ErrorCode(), EBADF);
    EXPECT_FALSE(unopened.WriteBehind());
    EXPECT_FALSE(called);
    EXPECT_EQ(Names(), std::set<std::string>{"built.dat"});
}

// A file of many megabytes has the disk writes of its earlier parts started while it is
// written; a cut back into such a part and the rest written anew still commit whole.
TEST_F(AtomicFileTest, LargeFileCommitsWholeAfterItsEarlyPartsWentToDisk)
{
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind" : "written directly");
        const fs::path target = m_dir / "large.dat";
        std::string expected;
        AtomicFile f;
        ASSERT_TRUE(Open(f, target, behind));
        bool cut = false;
        for (unsigned i = 0; expected.size() < (size_t{28} << 20); ++i) {
            // Small writes through the buffer and now and then one larger than it.
            const std::string piece = Pattern(i % 9 == 8 ? (size_t{1} << 20) + i : 4000 + i % 3000, i);
            ASSERT_TRUE(f.Write(piece)) << i;
            expected += piece;
            if (!cut && expected.size() > (size_t{10} << 20)) { // back to 3 MiB, once
                cut = true;
                expected.resize(size_t{3} << 20);
                ASSERT_TRUE(f.Truncate(expected.size())) << f.Error();
            }
        }
        ASSERT_TRUE(f.Commit()) << f.Error();
        EXPECT_EQ(ReadAll(target), expected);
    }
}

// A positioned write that counts the writes in progress and the most at once, and who made
// them: the write-behind thread's writes are slowed, so that the caller comes to a full buffer
// while the thread is still busy with the one before.
struct WatchedWrites {
    static inline std::atomic<int> inProgress{0};
    static inline std::atomic<int> most{0};
    static inline std::atomic<int> byThread{0};
    static inline std::atomic<int> byCaller{0};
    static inline std::thread::id caller;

    static ssize_t Write(int fd, const void* data, size_t n, off_t at)
    {
        const int now = inProgress.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        if (std::this_thread::get_id() == caller) {
            byCaller.fetch_add(1);
        } else {
            byThread.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const ssize_t put = ::pwrite(fd, data, n, at);
        inProgress.fetch_sub(1);
        return put;
    }
};

// Written behind, the caller never writes while the thread does: it waits for the thread's write
// to end (two writes to one file at a time contend for the file's lock). Its own large writes and
// cuts also come only once the thread is idle; the file holds every byte in order.
TEST_F(AtomicFileTest, CallerNeverWritesWhileTheWriteBehindThreadDoes)
{
    WatchedWrites::caller = std::this_thread::get_id();
    AtomicFile::SetPositionedWrite(&WatchedWrites::Write);
    const fs::path target = m_dir / "watched.dat";
    std::string expected;
    {
        AtomicFile f;
        ASSERT_TRUE(Open(f, target, true));
        for (unsigned i = 0; expected.size() < (size_t{12} << 20); ++i) {
            const std::string piece = Pattern(i % 97 == 96 ? (size_t{1} << 17) + i : 3000 + i % 2000, i);
            ASSERT_TRUE(f.Write(piece)) << i;
            expected += piece;
            if (i == 3000) {
                expected.resize(expected.size() - 70000);
                ASSERT_TRUE(f.Truncate(expected.size())) << f.Error();
            }
        }
        ASSERT_TRUE(f.Commit()) << f.Error();
    }
    AtomicFile::SetPositionedWrite(nullptr);
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_GT(WatchedWrites::byThread.load(), 5);
    EXPECT_EQ(WatchedWrites::most.load(), 1) << WatchedWrites::byCaller.load() << " writes by the caller, "
                                             << WatchedWrites::byThread.load() << " by the thread";
}

// Whether the write end of a pipe was closed: its read end, empty, then reports the hang-up.
bool HungUp(int readEnd)
{
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

// A positioned write that notes whether a descriptor handed to CloseWhenIdle was closed by the
// time of any write.
struct ClosedDuringWrites {
    static inline int readEnd = -1;
    static inline std::atomic<bool> seen{false};

    static ssize_t Write(int fd, const void* data, size_t n, off_t at)
    {
        if (HungUp(readEnd))
            seen.store(true);
        return ::pwrite(fd, data, n, at);
    }
};

// A replaced file handed over to be closed is closed only while no writer writes behind: not
// during a large file's writes nor its commit's sync, but once that file is committed (or, with
// no writer, at once). With no writer writing behind, the wait for the closes returns at once.
TEST_F(AtomicFileTest, ReplacedFilesCloseOnlyWhileNoWriterWritesBehind)
{
    int idle[2];
    ASSERT_EQ(::pipe(idle), 0);
    AtomicFile::CloseWhenIdle(idle[1]);
    AtomicFile::WaitForIdleCloses();
    EXPECT_TRUE(HungUp(idle[0]));
    ::close(idle[0]);

    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    ClosedDuringWrites::readEnd = held[0];
    AtomicFile::SetPositionedWrite(&ClosedDuringWrites::Write);
    const fs::path target = m_dir / "behind.dat";
    {
        AtomicFile f;
        ASSERT_TRUE(Open(f, target, true));
        AtomicFile::CloseWhenIdle(held[1]);
        AtomicFile::WaitForIdleCloses(); // a writer writes behind: no wait
        const std::string piece = Pattern(size_t{1} << 16, 7);
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(f.Write(piece)) << i;
        EXPECT_FALSE(HungUp(held[0]));
        ASSERT_TRUE(f.Commit()) << f.Error();
    }
    AtomicFile::SetPositionedWrite(nullptr);
    AtomicFile::WaitForIdleCloses();
    EXPECT_TRUE(HungUp(held[0]));
    EXPECT_FALSE(ClosedDuringWrites::seen.load());
    ::close(held[0]);
    EXPECT_EQ(fs::file_size(target), size_t{64} << 16);
}

// A write behind that fails (a full disk) shows at a later write or at Commit, with the path and
// the system's text, and leaves the old file.
TEST_F(AtomicFileTest, FullDiskWrittenBehindLeavesTheOldFile)
{
    const std::string old = Pattern(3000, 9);
    const fs::path target = m_dir / "full.dat";
    WriteFile(target, old, 0640);
    auto saveOverLimit = [&target] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        AtomicFile f;
        if (!f.Open(target) || !f.WriteBehind())
            _exit(3);
        // 400 KB in small writes: the failure shows before they are all taken.
        int taken = 0;
        while (taken < 400 && f.Write(Pattern(1000, static_cast<unsigned>(taken))))
            ++taken;
        const bool committed = f.Commit();
        std::fprintf(stderr, "%s\n", f.Error().c_str());
        const bool named = f.Error().find(target.string()) != std::string::npos &&
                           f.Error().find(std::strerror(EFBIG)) != std::string::npos;
        _exit(!committed && taken < 400 && f.ErrorCode() == EFBIG && named && !f.IsOpen() ? 0 : 1);
    };
    EXPECT_EXIT(saveOverLimit(), ::testing::ExitedWithCode(0), "File too large");
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Names(), std::set<std::string>{"full.dat"});
}

TEST_F(AtomicFileTest, LongestFileNameSaves)
{
    const std::string name255 = std::string(251, 'n') + ".txt";
    ASSERT_EQ(name255.size(), 255u);
    std::string error;
    ASSERT_TRUE(Save(m_dir / name255, "first", &error)) << error;
    ASSERT_TRUE(Save(m_dir / name255, "second", &error)) << error;
    EXPECT_EQ(ReadAll(m_dir / name255), "second");
    EXPECT_EQ(Names(), std::set<std::string>{name255});

    // One byte more is a name the system refuses: a clear error and nothing left behind.
    const fs::path tooLong = m_dir / (std::string(252, 'n') + ".txt");
    EXPECT_FALSE(Save(tooLong, "x", &error));
    EXPECT_NE(error.find(tooLong.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENAMETOOLONG)), std::string::npos) << error;
    EXPECT_EQ(Names(), std::set<std::string>{name255});
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissionBits)
{
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const fs::path target = m_dir / "kept.txt";
        fs::remove(target);
        WriteFile(target, "old", mode);
        std::string error;
        ASSERT_TRUE(Save(target, "new", &error)) << error;
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(ReadAll(target), "new");
    }
}

TEST_F(AtomicFileTest, NewFileGetsTheDefaultLessTheUmask)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0666}, {0777, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        const fs::path target = m_dir / "new.txt";
        fs::remove(target);
        const mode_t saved = ::umask(c.umask);
        const bool ok = Save(target, "fresh");
        ::umask(saved);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ModeOf(target), c.mode);
    }
}

TEST_F(AtomicFileTest, SymbolicLinkStaysALink)
{
    fs::create_directory(m_dir / "real");
    WriteFile(m_dir / "real" / "data.txt", "old", 0640);
    const fs::path link = m_dir / "link.txt";
    const fs::path chain = m_dir / "chain.txt";
    fs::create_symlink("real/data.txt", link); // relative to the link's folder
    fs::create_symlink(link, chain);           // absolute, onto the first link
    const fs::path dangling = m_dir / "dangling.txt";
    fs::create_symlink("real/later.txt", dangling);

    const struct {
        const char* name;
        fs::path write;
        fs::path lands;
        fs::path linkTarget;
    } cases[] = {
        {"a link", link, m_dir / "real" / "data.txt", "real/data.txt"},
        {"a link to a link", chain, m_dir / "real" / "data.txt", link},
        {"a link to a file not yet there", dangling, m_dir / "real" / "later.txt", "real/later.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string contents = std::string("through ") + c.name;
        AtomicFile f;
        ASSERT_TRUE(f.Open(c.write)) << f.Error();
        EXPECT_EQ(f.Target(), c.write); // the link's own path
        ASSERT_TRUE(f.Write(contents) && f.Commit()) << f.Error();
        EXPECT_TRUE(fs::is_symlink(c.write));
        EXPECT_EQ(fs::read_symlink(c.write), c.linkTarget);
        EXPECT_EQ(ReadAll(c.lands), contents);
    }
    EXPECT_EQ(ModeOf(m_dir / "real" / "data.txt"), 0640u);
    // No temporary file in either folder.
    EXPECT_EQ(Names(), (std::set<std::string>{"real", "link.txt", "chain.txt", "dangling.txt"}));
    EXPECT_EQ(Names(m_dir / "real"), (std::set<std::string>{"data.txt", "later.txt"}));
}

TEST_F(AtomicFileTest, FullDiskLeavesTheOldFile)
{
    // A file size limit, with SIGXFSZ ignored, makes a write fail as on a full disk
    // (EFBIG). It is set in a child process so that the test process keeps its limits.
    const std::string old = Pattern(3000, 9);
    const struct {
        const char* name;
        size_t bytes; // written in one call: within the buffer it fails at Commit
    } cases[] = {{"failing at commit", 20000}, {"failing while writing", 200000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_dir / "full.dat";
        WriteFile(target, old, 0640);
        const size_t bytes = c.bytes;
        auto saveOverLimit = [&target, bytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10000, 10000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            AtomicFile f;
            if (!f.Open(target))
                _exit(3);
            const std::string data(bytes, 'z');
            const bool wrote = f.Write(data);
            const bool again = f.Write("more");
            const bool committed = f.Commit();
            std::fprintf(stderr, "%s\n", f.Error().c_str());
            const bool named = f.Error().find(target.string()) != std::string::npos &&
                               f.Error().find(std::strerror(EFBIG)) != std::string::npos;
            const bool failedWhere = bytes < 65536 ? wrote && again : !wrote && !again;
            _exit(!committed && failedWhere && f.ErrorCode() == EFBIG && named && !f.IsOpen() ? 0 : 1);
        };
        EXPECT_EXIT(saveOverLimit(), ::testing::ExitedWithCode(0), "File too large");
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_EQ(ModeOf(target), 0640u);
        EXPECT_EQ(Names(), std::set<std::string>{"full.dat"});
    }
}

TEST_F(AtomicFileTest, CommitAllPutsEveryFileInPlace)
{
    WriteFile(m_dir / "a.txt", "old a", 0640);
    AtomicFile files[3];
    const char* names[] = {"a.txt", "b.txt", "c.txt"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(files[i].Open(m_dir / names[i])) << files[i].Error();
        ASSERT_TRUE(files[i].Write(Pattern(1000 * (i + 1), static_cast<unsigned>(i))));
    }
    AtomicFile* set[] = {&files[0], &files[1], &files[2]};
    ASSERT_TRUE(AtomicFile::CommitAll(set));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(files[i].IsOpen());
        EXPECT_EQ(ReadAll(m_dir / names[i]), Pattern(1000 * (i + 1), static_cast<unsigned>(i))) << names[i];
    }
    EXPECT_EQ(ModeOf(m_dir / "a.txt"), 0640u);
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(AtomicFile::CommitAll({})); // an empty set commits nothing
}

TEST_F(AtomicFileTest, CommitAllOntoAFullDiskRenamesNone)
{
    // Three files, one of them over the file size limit (set in a child process, as above);
    // the bytes stay in the buffer, so the failure comes while the set is completed.
    const std::string oldA = "old a", oldC = "old c";
    for (size_t failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        WriteFile(m_dir / "a.txt", oldA);
        fs::remove(m_dir / "b.txt");
        WriteFile(m_dir / "c.txt", oldC);
        const fs::path targets[] = {m_dir / "a.txt", m_dir / "b.txt", m_dir / "c.txt"};
        auto commitOverLimit = [&targets, failing] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10000, 10000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            AtomicFile files[3];
            for (size_t i = 0; i < 3; ++i) {
                if (!files[i].Open(targets[i]) || !files[i].Write(std::string(i == failing ? 20000 : 500, 'n')))
                    _exit(3);
            }
            AtomicFile* set[] = {&files[0], &files[1], &files[2]};
            const bool committed = AtomicFile::CommitAll(set);
            bool othersClean = true;
            for (size_t i = 0; i < 3; ++i)
                othersClean = othersClean && (i == failing || files[i].Error().empty());
            const bool named = files[failing].Error().find(targets[failing].string()) != std::string::npos;
            std::fprintf(stderr, "%s\n", files[failing].Error().c_str());
            _exit(!committed && files[failing].ErrorCode() == EFBIG && named && othersClean ? 0 : 1);
        };
        EXPECT_EXIT(commitOverLimit(), ::testing::ExitedWithCode(0), "File too large");
        EXPECT_EQ(ReadAll(m_dir / "a.txt"), oldA);
        EXPECT_EQ(ReadAll(m_dir / "c.txt"), oldC);
        EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "c.txt"}));
    }
}

TEST_F(AtomicFileTest, CommitAllStopsAtAFailedRenameAndDropsTheRest)
{
    WriteFile(m_dir / "c.txt", "old c");
    AtomicFile files[3];
    const char* names[] = {"a.txt", "b.txt", "c.txt"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(files[i].Open(m_dir / names[i])) << files[i].Error();
        ASSERT_TRUE(files[i].Write("new"));
    }
    // A folder made in the second target's place after it was opened: that rename fails.
    fs::create_directory(m_dir / "b.txt");
    AtomicFile* set[] = {&files[0], &files[1], &files[2]};
    EXPECT_FALSE(AtomicFile::CommitAll(set));
    EXPECT_EQ(files[1].ErrorCode(), EISDIR);
    EXPECT_NE(files[1].Error().find((m_dir / "b.txt").string()), std::string::npos) << files[1].Error();
    EXPECT_EQ(ReadAll(m_dir / "a.txt"), "new");
    EXPECT_EQ(ReadAll(m_dir / "c.txt"), "old c");
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(fs::is_empty(m_dir / "b.txt"));
    // A file that is not open fails the set before anything is renamed.
    AtomicFile open, unopened;
    ASSERT_TRUE(open.Open(m_dir / "d.txt") && open.Write("d"));
    AtomicFile* mixed[] = {&open, &unopened};
    EXPECT_FALSE(AtomicFile::CommitAll(mixed));
    EXPECT_EQ(unopened.ErrorCode(), EBADF);
    EXPECT_FALSE(fs::exists(m_dir / "d.txt"));
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(AtomicFileTest, FolderWithoutWritePermissionLeavesTheOldFile)
{
    const fs::path target = m_dir / "locked.txt";
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
    // As a user whom the folder's permissions bind (the superuser passes them).
    testsupport::ExpectUnprivileged([&] {
        AtomicFile f;
        EXPECT_FALSE(f.Open(target));
        EXPECT_FALSE(f.Write("new"));
        EXPECT_FALSE(f.Commit());
        EXPECT_EQ(f.ErrorCode(), EACCES);
        EXPECT_NE(f.Error().find(target.string()), std::string::npos) << f.Error();
        EXPECT_NE(f.Error().find(std::strerror(EACCES)), std::string::npos) << f.Error();
    });
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"locked.txt"});
}

TEST_F(AtomicFileTest, DroppedBeforeCommitLeavesTheTarget)
{
    const fs::path target = m_dir / "kept.txt";
    WriteFile(target, "old");
    for (const bool unnamed : {false, true}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        const NamedTemporaries named(!unnamed);
        {
            AtomicFile f;
            ASSERT_TRUE(f.Open(target));
            ASSERT_TRUE(f.Write(Pattern(100000)));
            EXPECT_EQ(Names().size(), unnamed ? 1u : 2u); // a named temporary file beside the target
        }
        EXPECT_EQ(Names(), std::set<std::string>{"kept.txt"});
    }
    {
        AtomicFile f;
        ASSERT_TRUE(f.Open(target));
        ASSERT_TRUE(f.Write("abandoned"));
        f.Discard();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_FALSE(f.Commit());
        f.Discard(); // harmless twice
        // Opened again, the first temporary file is gone and the second one commits.
        ASSERT_TRUE(f.Open(target));
        ASSERT_TRUE(f.Write("first try"));
        ASSERT_TRUE(f.Open(target));
        EXPECT_EQ(f.BytesWritten(), 0u);
        ASSERT_TRUE(f.Write("second try") && f.Commit()) << f.Error();
    }
    EXPECT_EQ(ReadAll(target), "second try");
    EXPECT_EQ(Names(), std::set<std::string>{"kept.txt"});
}

TEST_F(AtomicFileTest, ErrorsCarryThePathAndTheSystemText)
{
    WriteFile(m_dir / "plain.txt", "x");
    fs::create_directory(m_dir / "sub");
    const struct {
        const char* name;
        fs::path target;
        int error;
    } cases[] = {
        {"missing folder", m_dir / "no" / "such" / "out.txt", ENOENT},
        {"a folder", m_dir / "sub", EISDIR},
        {"a folder with a slash", m_dir / "sub" / "", EISDIR},
        {"a file as folder", m_dir / "plain.txt" / "out.txt", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile f;
        EXPECT_FALSE(f.Open(c.target));
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.ErrorCode(), c.error);
        EXPECT_NE(f.Error().find(c.target.string()), std::string::npos) << f.Error();
        EXPECT_NE(f.Error().find(std::strerror(c.error)), std::string::npos) << f.Error();
        EXPECT_FALSE(f.Write("x"));
        EXPECT_FALSE(f.Commit());
        EXPECT_EQ(f.ErrorCode(), c.error); // the first failure stays
    }
    AtomicFile unopened;
    EXPECT_FALSE(unopened.Write("x"));
    EXPECT_FALSE(unopened.Commit());
    EXPECT_FALSE(unopened.Error().empty());
    EXPECT_EQ(Names(), (std::set<std::string>{"plain.txt", "sub"}));
    EXPECT_TRUE(fs::is_empty(m_dir / "sub"));
}

TEST_F(AtomicFileTest, KilledWriterLeavesNoTemporaryAfterTheNextWrite)
{
    // A writer killed before its commit: an unnamed temporary file vanishes with it, a named
    // one is removed by the next writer into the folder.
    const fs::path target = m_dir / "kept.txt";
    WriteFile(target, "old");
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        const NamedTemporaries named(!unnamed);
        auto killedWhileWriting = [&target] {
            AtomicFile f;
            if (f.Open(target) && f.Write(Pattern(200000)))
                ::raise(SIGKILL);
            _exit(1);
        };
        EXPECT_EXIT(killedWhileWriting(), ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(ReadAll(target), "old");
        if (unnamed) {
            EXPECT_EQ(Names(), std::set<std::string>{"kept.txt"});
        }
        AtomicFile next;
        ASSERT_TRUE(next.Open(m_dir / "other.txt")) << next.Error();
        next.Discard();
        EXPECT_EQ(Names(), std::set<std::string>{"kept.txt"});
    }
}

TEST_F(AtomicFileTest, OnlyTemporariesThatNoLiveWriterHoldsAreRemoved)
{
    const NamedTemporaries named;
    const std::string ended = std::to_string(EndedPid());
    const std::string alive = std::to_string(::getppid());
    const std::set<std::string> kept = {
        ".brisel-" + alive + "-abcdef",  // its process lives
        ".brisel-" + ended + "-locked",  // a writer (here the test) holds its lock
        ".brisel-ABCDEF",                // not of the pattern
        ".brisel-" + ended + "-toolong", // not of the pattern
        "brisel-" + ended + "-abcdef",   // not of the pattern
    };
    for (const std::string& name : kept)
        WriteFile(m_dir / name, "x");
    WriteFile(m_dir / (".brisel-" + ended + "-stale1"), "x");
    WriteFile(m_dir / (".brisel-" + ended + "-stale2"), "x");
    const int held = ::open((m_dir / (".brisel-" + ended + "-locked")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(Save(m_dir / "new.txt", "new"));
    ::close(held);
    std::set<std::string> expected = kept;
    expected.insert("new.txt");
    EXPECT_EQ(Names(), expected);
}

TEST_F(AtomicFileTest, DiscardAfterTheFolderMovedLeavesNothing)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        const NamedTemporaries named(!unnamed);
        fs::remove_all(m_dir / "before");
        fs::remove_all(m_dir / "after");
        fs::create_directory(m_dir / "before");
        AtomicFile f;
        ASSERT_TRUE(f.Open(m_dir / "before" / "out.txt")) << f.Error();
        ASSERT_TRUE(f.Write(Pattern(100000)));
        fs::rename(m_dir / "before", m_dir / "after");
        f.Discard();
        EXPECT_TRUE(fs::is_empty(m_dir / "after"));
        EXPECT_EQ(Names(), std::set<std::string>{"after"});
    }
}

TEST_F(AtomicFileTest, SetIsRenamedWholeBeforeItsFolderIsSynced)
{
    g_steps.clear();
    g_killAtStep = -1;
    AtomicFile::SetStepHook(&RecordStep);
    AtomicFile files[3];
    AtomicFile* set[] = {&files[0], &files[1], &files[2]};
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(files[i].Open(m_dir / ("f" + std::to_string(i))) && files[i].Write("new"));
    const bool committed = AtomicFile::CommitAll(set);
    AtomicFile::SetStepHook(nullptr);
    EXPECT_TRUE(committed);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"opened", "opened", "opened", "completed", "completed", "completed",
                                                 "placing", "recorded", "renamed", "renamed", "placed", "synced"}));
    EXPECT_EQ(Names(), (std::set<std::string>{"f0", "f1", "f2"})) << "the record is gone";
}

// The folder the hook below looks into, and the sizes and permission bits of the temporaries it
// found there at the first file's sync.
fs::path g_setFolder;
std::vector<std::pair<uintmax_t, unsigned>> g_atFirstSync;

void NoteTemporariesAtFirstSync(const char* step)
{
    if (std::string_view(step) != "completed" || !g_atFirstSync.empty())
        return;
    for (const auto& e : fs::directory_iterator(g_setFolder))
        if (e.path().filename().string().starts_with(".brisel-"))
            g_atFirstSync.emplace_back(fs::file_size(e.path()), ModeOf(e.path()));
}

TEST_F(AtomicFileTest, SetIsWrittenOutWholeBeforeItsFirstFileIsSynced)
{
    // Bytes still in the buffers and the bits of the replaced files: every file of the set holds
    // all of them when the first is synced, so the syncs wait for the set's writes together.
    const NamedTemporaries named;
    g_setFolder = m_dir;
    g_atFirstSync.clear();
    AtomicFile files[3];
    AtomicFile* set[] = {&files[0], &files[1], &files[2]};
    for (size_t i = 0; i < 3; ++i) {
        WriteFile(m_dir / ("f" + std::to_string(i)), "old", 0640);
        ASSERT_TRUE(files[i].Open(m_dir / ("f" + std::to_string(i)))) << files[i].Error();
        ASSERT_TRUE(files[i].Write(Pattern(1000 * (i + 1), static_cast<unsigned>(i))));
    }
    AtomicFile::SetStepHook(&NoteTemporariesAtFirstSync);
    const bool committed = AtomicFile::CommitAll(set);
    AtomicFile::SetStepHook(nullptr);
    EXPECT_TRUE(committed);
    std::sort(g_atFirstSync.begin(), g_atFirstSync.end());
    EXPECT_EQ(g_atFirstSync, (std::vector<std::pair<uintmax_t, unsigned>>{{1000, 0640}, {2000, 0640}, {3000, 0640}}));
}

TEST_F(AtomicFileTest, KilledAtAnyStepOfASetLeavesTheOldOrTheNewFiles)
{
    // A set replacing one file and adding two, killed at each step the writer names, the
    // renames included: once the next writer into the folder (or the next reader of a file
    // there) has run, every file is old when the kill came before the commit record, and every
    // file is new when it came after; no temporary file and no record is left.
    const char* names[] = {"a.txt", "b.txt", "c.txt"};
    constexpr int kRecordedStep = 7; // opened and completed three times, placing, then recorded
    for (const bool unnamed : {true, false}) {
        for (const bool byWriter : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
            SCOPED_TRACE(byWriter ? "the next writer" : "the next reader");
            const NamedTemporaries named(!unnamed);
            bool finished = false;
            int step = 0;
            for (; !finished && step < 20; ++step) {
                SCOPED_TRACE(step);
                for (const auto& e : fs::directory_iterator(m_dir))
                    fs::remove(e.path());
                WriteFile(m_dir / "a.txt", "old a");
                const fs::path dir = m_dir;
                auto commitKilled = [&dir, &names, step] {
                    g_steps.clear();
                    g_killAtStep = step;
                    AtomicFile::SetStepHook(&RecordStep);
                    AtomicFile files[3];
                    AtomicFile* set[] = {&files[0], &files[1], &files[2]};
                    for (size_t i = 0; i < 3; ++i) {
                        if (!files[i].Open(dir / names[i]) ||
                            !files[i].Write(Pattern(70000, static_cast<unsigned>(i))))
                            _exit(3);
                    }
                    _exit(AtomicFile::CommitAll(set) ? 0 : 1);
                };
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0)
                    commitKilled();
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                finished = WIFEXITED(status);
                if (finished)
                    EXPECT_EQ(WEXITSTATUS(status), 0);
                else
                    EXPECT_EQ(WTERMSIG(status), SIGKILL);
                // Unnamed temporary files get names only from "placing" to the last rename; the
                // record lies there from "recorded" until after "synced".
                for (const std::string& name : Names()) {
                    const bool record = name.size() > 7 && name.compare(name.size() - 7, 7, ".commit") == 0;
                    if (record) {
                        EXPECT_TRUE(step >= kRecordedStep && !finished) << name;
                    } else if (unnamed && (step < 6 || step > 9)) {
                        EXPECT_NE(name.rfind(".brisel-", 0), 0u) << name;
                    }
                }
                if (byWriter) {
                    AtomicFile next;
                    ASSERT_TRUE(next.Open(m_dir / "other.txt")) << next.Error();
                    next.Discard();
                } else {
                    AtomicFile::CompleteInterruptedSets(m_dir);
                }
                const bool isNew = finished || step >= kRecordedStep;
                for (size_t i = 0; i < 3; ++i) {
                    if (isNew)
                        EXPECT_EQ(ReadAll(m_dir / names[i]), Pattern(70000, static_cast<unsigned>(i))) << names[i];
                    else
                        EXPECT_EQ(fs::exists(m_dir / names[i]), i == 0) << names[i];
                }
                EXPECT_EQ(ReadAll(m_dir / "a.txt"), isNew ? Pattern(70000, 0) : "old a");
                const std::set<std::string> expected =
                    isNew ? std::set<std::string>{"a.txt", "b.txt", "c.txt"} : std::set<std::string>{"a.txt"};
                EXPECT_EQ(Names(), expected);
            }
            EXPECT_TRUE(finished);
            EXPECT_EQ(step, 13); // twelve steps and the run that ends
        }
    }
}

// A commit record in a folder is input that anyone who shares the folder can write: only a
// record that is whole, of a writer that is gone, naming that writer's own temporary files and
// plain names in the folder renames anything. Every other one renames nothing: it is removed
// when it is a regular file of the record's name, and left as it is otherwise.
TEST_F(AtomicFileTest, OnlyAWholeRecordOfItsOwnTemporariesIsFinished)
{
    const std::string ended = std::to_string(EndedPid());
    const std::string tmp = ".brisel-" + ended + "-tmpAAA";
    const std::string tmp2 = ".brisel-" + ended + "-tmpBBB";
    const std::string record = ".brisel-" + ended + "-recAAA.commit";
    auto inodeOf = [this](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(::lstat((m_dir / name).c_str(), &st), 0) << name;
        return st.st_ino;
    };
    auto bytesOf = [](std::vector<atomicfile::RecordEntry> entries) { return atomicfile::RecordBytes(entries); };
    const fs::path outside = m_dir.parent_path() / (m_dir.filename().string() + "-outside.txt");
    struct Case {
        const char* name;
        std::function<std::string()> record; // the record's bytes, made once the files are there
        bool renamed;                          // a.txt and b.txt are then new
    };
    const std::vector<Case> cases = {
        {"whole", [&] { return bytesOf({{tmp, "a.txt", inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}}); }, true},
        {"a target outside the folder",
         [&] { return bytesOf({{tmp, "../" + outside.filename().string(), inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}}); },
         false},
        {"a target of '..'", [&] { return bytesOf({{tmp, "..", inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}}); }, false},
        {"a temporary that is no temporary",
         [&] { return bytesOf({{"notes.txt", "a.txt", inodeOf("notes.txt")}, {tmp2, "b.txt", inodeOf(tmp2)}}); }, false},
        {"another writer's temporary",
         [&] {
             return bytesOf({{".brisel-1-tmpAAA", "a.txt", inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}});
         },
         false},
        {"one target twice", [&] { return bytesOf({{tmp, "a.txt", inodeOf(tmp)}, {tmp2, "a.txt", inodeOf(tmp2)}}); }, false},
        {"a temporary of another inode",
         [&] { return bytesOf({{tmp, "a.txt", inodeOf("notes.txt")}, {tmp2, "b.txt", inodeOf(tmp2)}}); }, false},
        {"cut short",
         [&] {
             const std::string whole = bytesOf({{tmp, "a.txt", inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}});
             return whole.substr(0, whole.size() - 3);
         },
         false},
        {"a changed byte",
         [&] {
             std::string bytes = bytesOf({{tmp, "a.txt", inodeOf(tmp)}, {tmp2, "b.txt", inodeOf(tmp2)}});
             bytes[bytes.find("a.txt")] = 'n';
             return bytes;
         },
         false},
        {"larger than a record is", [] { return std::string(size_t{2} << 20, 'x'); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(m_dir))
            fs::remove(e.path());
        WriteFile(m_dir / "a.txt", "old a");
        WriteFile(m_dir / "notes.txt", "notes");
        WriteFile(m_dir / tmp, "new a");
        WriteFile(m_dir / tmp2, "new b");
        WriteFile(outside, "outside");
        WriteFile(m_dir / record, c.record());
        AtomicFile::CompleteInterruptedSets(m_dir);
        EXPECT_EQ(ReadAll(m_dir / "a.txt"), c.renamed ? "new a" : "old a");
        EXPECT_EQ(fs::exists(m_dir / "b.txt"), c.renamed);
        EXPECT_EQ(ReadAll(m_dir / "notes.txt"), "notes");
        EXPECT_EQ(ReadAll(outside), "outside");
        // The record is gone, and with it every temporary of its writer.
        const std::set<std::string> expected = c.renamed ? std::set<std::string>{"a.txt", "b.txt", "notes.txt"}
                                                         : std::set<std::string>{"a.txt", "notes.txt"};
        EXPECT_EQ(Names(), expected);
        fs::remove(outside);
    }

    // Of a writer that lives, a link, or a folder under a record's name: nothing is touched.
    const std::string alive = ".brisel-" + std::to_string(::getppid()) + "-recAAA.commit";
    const std::string aliveTmp = ".brisel-" + std::to_string(::getppid()) + "-tmpAAA";
    for (const auto& e : fs::directory_iterator(m_dir))
        fs::remove_all(e.path());
    WriteFile(m_dir / "a.txt", "old a");
    WriteFile(m_dir / aliveTmp, "new a");
    WriteFile(m_dir / tmp, "new a");
    WriteFile(m_dir / alive, bytesOf({{aliveTmp, "a.txt", inodeOf(aliveTmp)}}));
    WriteFile(outside, bytesOf({{tmp, "a.txt", inodeOf(tmp)}}));
    fs::create_symlink(outside, m_dir / record);
    fs::create_directory(m_dir / (".brisel-" + ended + "-recBBB.commit"));
    const std::set<std::string> before = Names();
    AtomicFile::CompleteInterruptedSets(m_dir);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(ReadAll(m_dir / "a.txt"), "old a");
    fs::remove(outside);
}

// A folder moved away and made again, or moved away alone, while a set is written: the set is
// not split between the two folders nor left in the one moved away. The commit fails, naming
// the folder, and nothing is placed in either.
TEST_F(AtomicFileTest, SetWhoseFolderWasReplacedOrMovedPlacesNothing)
{
    for (const bool remade : {true, false}) {
        SCOPED_TRACE(remade ? "replaced" : "moved away");
        const fs::path out = m_dir / "out";
        const fs::path away = m_dir / "away";
        fs::remove_all(out);
        fs::remove_all(away);
        fs::create_directory(out);
        WriteFile(out / "a.txt", "old a");
        AtomicFile first;
        ASSERT_TRUE(first.Open(out / "a.txt") && first.Write("new a"));
        fs::rename(out, away);
        if (remade) {
            fs::create_directory(out);
            WriteFile(out / "a.txt", "other a");
        }
        AtomicFile second;
        const bool opened = second.Open(out / "b.txt") && second.Write("new b");
        EXPECT_EQ(opened, remade);
        AtomicFile* set[] = {&first, &second};
        EXPECT_FALSE(opened ? AtomicFile::CommitAll(set) : first.Commit());
        EXPECT_EQ(first.Error(), "cannot write " + (out / "a.txt").string() + ": the folder " + out.string() +
                                     " was moved, replaced or unmounted while the files were written; nothing was "
                                     "written");
        EXPECT_EQ(first.Reason().find("the folder " + out.string()), 0u);
        EXPECT_FALSE(first.IsOpen());
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(Names(away), std::set<std::string>{"a.txt"});
        EXPECT_EQ(ReadAll(away / "a.txt"), "old a");
        if (remade) {
            EXPECT_EQ(Names(out), std::set<std::string>{"a.txt"});
            EXPECT_EQ(ReadAll(out / "a.txt"), "other a");
        }
    }
}

} // namespace
