#include "records/MemMapFile.h"

#include "platform/AtomicFile.h"
#include "platform/MappedFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/RecordBuilder.h"
#include "testsupport/core/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

int g_renamesBeforeKill = 0;

void KillAtTheFirstRename(const char* step)
{
    if (std::string(step) == "renamed" && g_renamesBeforeKill-- == 0)
        ::raise(SIGKILL);
}

// A writer killed between the renames of a set leaves one file new and one old; the next
// mapping of a file in that folder first puts the whole set in place, so what it reads is new.
TEST(MemMapFile, OpenFinishesASetThatAKillLeftHalfRenamed)
{
    const auto folder = testsupport::UniqueTempPath(".dir");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const char* name : {"run.skb", "run.whr"}) {
        FILE* f = std::fopen((folder / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile skb;
        AtomicFile whr;
        AtomicFile* set[] = {&skb, &whr};
        if (!skb.Open(folder / "run.skb") || !skb.Write("new skb") || !whr.Open(folder / "run.whr") ||
            !whr.Write("new whr"))
            _exit(2);
        g_renamesBeforeKill = 0;
        AtomicFile::SetStepHook(&KillAtTheFirstRename);
        AtomicFile::CommitAll(set);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (const char* name : {"run.whr", "run.skb"}) {
        SCOPED_TRACE(name);
        CMemMapFile map;
        ASSERT_EQ(map.Open((folder / name).string()), TRUE);
        const std::string bytes(reinterpret_cast<const char*>(map.Lock()), static_cast<size_t>(map.GetViewSize()));
        map.Unlock();
        EXPECT_EQ(bytes, std::string("new ") + (name[4] == 's' ? "skb" : "whr"));
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file and no record";
    std::filesystem::remove_all(folder);
}

TEST(MemMapFile, UnreadableFileIsRefused)
{
    const TempFile file(Counting(16));
    const TempFile unreadable(Counting(16));
    ASSERT_EQ(::chmod(unreadable.Path().c_str(), 0), 0);
    const auto folder = testsupport::UniqueTempPath(".dir");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const auto dangling = testsupport::UniqueTempPath(".link");
    std::filesystem::create_symlink(testsupport::UniqueTempPath(".gone"), dangling);
    const auto toFolder = testsupport::UniqueTempPath(".link");
    std::filesystem::create_symlink(folder, toFolder);

    // Each with the errno that MappedFile leaves.
    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"a folder", folder.string(), EISDIR},
        {"a link to a folder", toFolder.string(), EISDIR},
        {"a dangling link", dangling.string(), ENOENT},
        {"a path through a file", file.PathString() + "/inside", ENOTDIR},
        {"a file without read permission", unreadable.PathString(), EACCES},
    };
    // As a user whom the file's permissions bind (the superuser passes them).
    testsupport::ExpectUnprivileged([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            CMemMapFile f;
            EXPECT_EQ(f.Open(c.path), FALSE);
            ExpectClosed(f);
            MappedFile m;
            errno = 0;
            EXPECT_FALSE(m.Open(c.path));
            EXPECT_EQ(errno, c.error);
            EXPECT_FALSE(m.IsOpen());
        }
    });
    std::filesystem::remove(toFolder);
    std::filesystem::remove(dangling);
    std::filesystem::remove(folder);
}

// The address space in use now, in bytes; 0 when it cannot be read.
uint64_t AddressSpaceInUse()
{
    unsigned long long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    const bool ok = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    return ok ? pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

TEST(MappedFileDeathTest, MappingFailureKeepsItsErrno)
{
    // A sparse 256 MiB file and an address-space limit 64 MiB above what is in use: the
    // mapping fails with ENOMEM, which must survive the clean-up.
    const auto big = testsupport::UniqueTempPath(".big");
    {
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0);
        ::close(fd);
    }
    const std::string path = big.string();
    auto openWithoutAddressSpace = [&path] {
        const uint64_t used = AddressSpaceInUse();
        const rlimit limit{used + (uint64_t{64} << 20), used + (uint64_t{64} << 20)};
        MappedFile m;
        errno = 0;
        const bool ok = used == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0 || m.Open(path);
        const int err = errno;
        _exit(!ok && err == ENOMEM && !m.IsOpen() ? 0 : 1);
    };
    EXPECT_EXIT(openWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(big);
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

// ---- a file that shrinks while it is mapped ----------------------------------------------

using testsupport::MakeTime;

// The configuration records (784 bytes) and 4000 profiles of 100 bytes one second apart:
// 400,784 bytes. Cut to half, 200,392 bytes, the first 1996 profiles stay whole
// (784 + 1996 x 100 = 200,384); the last of them starts at 200,284, 1995 s after the first.
constexpr int kProfiles = 4000;
constexpr size_t kFullSize = 400784;
constexpr size_t kCutSize = 200392;
constexpr int kWholeAfterCut = 1996;
constexpr size_t kLastWholeAt = 200284;

Bytes ProfileFile()
{
    testsupport::DataFileBuilder b(testsupport::SetupForKind(testsupport::Kind::Profiler));
    b.AddTimedRecords(REC_PROFILE, 100, MakeTime(2024, 5, 6, 7, 8, 9), 1, kProfiles);
    return b.Data();
}

TEST(MemMapFile, FileThatShrinksWhileMappedEndsTheScanAndReportsDamage)
{
    const Bytes data = ProfileFile();
    ASSERT_EQ(data.size(), kFullSize);

    const struct {
        const char* name;
        std::function<void(CQlDataBuffer&, const BYTE* base)> scan;
    } cases[] = {
        {"forward",
         [](CQlDataBuffer& buf, const BYTE* base) {
             int n = 0;
             const BYTE* last = nullptr;
             for (const BYTE* r = buf.FindFirstRecord(REC_PROFILE); r != nullptr; r = buf.FindNextRecord()) {
                 last = r;
                 ++n;
             }
             EXPECT_EQ(n, kWholeAfterCut);
             EXPECT_EQ(last, base + kLastWholeAt);
         }},
        {"backward",
         [](CQlDataBuffer& buf, const BYTE* base) {
             int n = 0;
             const BYTE* first = buf.FindLastRecord(REC_PROFILE);
             EXPECT_EQ(first, base + kLastWholeAt);
             for (const BYTE* r = first; r != nullptr; r = buf.FindPrevRecord())
                 ++n;
             EXPECT_EQ(n, kWholeAfterCut);
         }},
        {"first time",
         [](CQlDataBuffer& buf, const BYTE*) {
             EXPECT_EQ(buf.GetFirstRecordTime(REC_PROFILE), CSystemTime(MakeTime(2024, 5, 6, 7, 8, 9)));
         }},
        {"last time",
         [](CQlDataBuffer& buf, const BYTE*) {
             EXPECT_EQ(buf.GetLastRecordTime(REC_PROFILE), CSystemTime(MakeTime(2024, 5, 6, 7, 41, 24)));
         }},
        {"any record, both ways",
         [](CQlDataBuffer& buf, const BYTE*) {
             int forward = 0;
             for (const BYTE* r = buf.FindFirstRecord(); r != nullptr; r = buf.FindNextRecord())
                 ++forward;
             int backward = 0;
             for (const BYTE* r = buf.FindLastRecord(); r != nullptr; r = buf.FindPrevRecord())
                 ++backward;
             EXPECT_EQ(forward, kWholeAfterCut + 3); // and the three configuration records
             EXPECT_EQ(backward, kWholeAfterCut + 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile tmp(data);
        CMemMapFile file;
        ASSERT_EQ(file.Open(tmp.PathString()), TRUE);
        const BYTE* base = file.Lock();
        ASSERT_NE(base, nullptr);
        CQlDataBuffer buf(base, static_cast<size_t>(file.GetViewSize()));
        EXPECT_EQ(file.IsDamaged(), FALSE);
        EXPECT_EQ(buf.IsDamaged(), FALSE);

        ASSERT_EQ(::truncate(tmp.Path().c_str(), static_cast<off_t>(kCutSize)), 0);
        c.scan(buf, base);
        EXPECT_EQ(file.IsDamaged(), TRUE);
        EXPECT_EQ(buf.IsDamaged(), TRUE);
        EXPECT_EQ(file.Unlock(), TRUE);
    }
}

TEST(MappedFile, ReadPastTheCutGivesZerosAndStaysDamaged)
{
    const Bytes data = ProfileFile();
    const TempFile tmp(data);
    MappedFile m;
    ASSERT_TRUE(m.Open(tmp.PathString()));
    MappedFile other; // a second mapping of the same file, never read past the cut
    ASSERT_TRUE(other.Open(tmp.PathString()));
    const TempFile untouched(data);
    MappedFile intact;
    ASSERT_TRUE(intact.Open(untouched.PathString()));

    ASSERT_EQ(::truncate(tmp.Path().c_str(), static_cast<off_t>(kCutSize)), 0);
    const volatile uint8_t* p = m.Data();
    EXPECT_EQ(p[kCutSize - 1], data[kCutSize - 1]);
    EXPECT_EQ(p[kFullSize - 1], 0);
    EXPECT_EQ(p[kCutSize + 5000], 0);
    EXPECT_TRUE(m.IsDamaged());
    EXPECT_TRUE(other.IsDamaged()); // shorter than its mapping
    EXPECT_FALSE(intact.IsDamaged());
    EXPECT_FALSE(MappedFile::IsRangeDamaged(intact.Data(), intact.Size()));
    EXPECT_TRUE(MappedFile::IsRangeDamaged(m.Data() + kFullSize - 1, 1));

    // Grown back to its old size the file no longer looks short, but the failed read stays
    // on record for the mapping that made it.
    ASSERT_EQ(::truncate(tmp.Path().c_str(), static_cast<off_t>(kFullSize)), 0);
    EXPECT_TRUE(m.IsDamaged());
    EXPECT_FALSE(other.IsDamaged());

    // The mark goes with the mapping: a moved mapping keeps it, a closed one is not damaged.
    MappedFile moved(std::move(m));
    EXPECT_TRUE(moved.IsDamaged());
    EXPECT_FALSE(m.IsDamaged());
    const uint8_t* gone = moved.Data();
    moved.Close();
    EXPECT_FALSE(moved.IsDamaged());
    EXPECT_FALSE(MappedFile::IsRangeDamaged(gone, kFullSize));
}

// A bus error outside every registered mapping still ends the process: a file mapped behind
// MappedFile's back and cut short, and a SIGBUS sent to the process.
TEST(MappedFileDeathTest, BusErrorOutsideTheMappingsEndsTheProcess)
{
    const TempFile registered(Counting(16384));
    MappedFile m; // installs the handler
    ASSERT_TRUE(m.Open(registered.PathString()));

    const TempFile other(Counting(16384));
    const std::string path = other.PathString();
    auto faultInForeignMapping = [&path] {
        const int fd = ::open(path.c_str(), O_RDWR);
        void* p = fd >= 0 ? ::mmap(nullptr, 16384, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (p == MAP_FAILED || ::ftruncate(fd, 0) != 0)
            _exit(0); // not set up: exits without the signal, which fails the death test
        const volatile uint8_t* bytes = static_cast<const uint8_t*>(p);
        _exit(bytes[8192]);
    };
    auto sent = [] {
        ::raise(SIGBUS);
        _exit(0);
    };
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler reports the fault and aborts.
    EXPECT_DEATH(faultInForeignMapping(), "");
    EXPECT_DEATH(sent(), "");
#else
    EXPECT_EXIT(faultInForeignMapping(), ::testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(sent(), ::testing::KilledBySignal(SIGBUS), "");
#endif
    EXPECT_FALSE(m.IsDamaged());
}

// The handler that was there before MappedFile's gets the bus errors outside the mappings.
// Each case runs in a freshly started process, so that its handler is in place before the
// first mapping installs MappedFile's.
TEST(MappedFileDeathTest, BusErrorOutsideTheMappingsGoesToTheEarlierHandler)
{
    struct Earlier {
        static void Plain(int) { _exit(42); }
        static void WithInfo(int, siginfo_t* info, void*) { _exit(info != nullptr && info->si_code > 0 ? 43 : 44); }
    };
    // Installs the earlier handler, maps a file through MappedFile (which must put its own
    // handler in front), then faults in a file mapped behind its back and cut short. The
    // files are removed while mapped, so that the child leaves nothing behind.
    auto faultAfter = [](bool withInfo) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        if (withInfo) {
            action.sa_sigaction = Earlier::WithInfo;
            action.sa_flags = SA_SIGINFO;
        } else {
            action.sa_handler = Earlier::Plain;
        }
        if (::sigaction(SIGBUS, &action, nullptr) != 0)
            _exit(1);
        const Bytes data = Counting(16384);
        MappedFile m;
        void* p = MAP_FAILED;
        {
            const TempFile registered(data);
            const TempFile other(data);
            const int fd = ::open(other.Path().c_str(), O_RDWR);
            if (fd >= 0)
                p = ::mmap(nullptr, data.size(), PROT_READ, MAP_SHARED, fd, 0);
            if (!m.Open(registered.PathString()) || p == MAP_FAILED || ::ftruncate(fd, 0) != 0)
                _exit(2);
        }
        struct sigaction now {};
        ::sigaction(SIGBUS, nullptr, &now);
        if (now.sa_handler == Earlier::Plain || now.sa_sigaction == Earlier::WithInfo)
            _exit(3); // MappedFile's handler is not in front
        const volatile uint8_t* bytes = static_cast<const uint8_t*>(p);
        _exit(bytes[8192] == 0 ? 4 : 5);
    };
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(faultAfter(false), ::testing::ExitedWithCode(42), "");
    EXPECT_EXIT(faultAfter(true), ::testing::ExitedWithCode(43), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
