#include "platform/AtomicFile.h"

#include <limits>

#include "platform/AtomicFileRecord.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <random>
#include <signal.h>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The process's file creation mask, read without changing it where the system tells it.
mode_t CurrentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

ssize_t SystemPwrite(int fd, const void* data, size_t n, off_t at) { return ::pwrite(fd, data, n, at); }

std::atomic<AtomicFile::PositionedWrite> g_pwrite{&SystemPwrite};

// Writes n bytes at offset at of the file. Every write names its place: the thread of
// WriteBehind writes at the place the writer gave it.
bool WriteAll(int fd, const void* bytes, size_t n, unsigned long long at, int& err)
{
    const char* data = static_cast<const char*>(bytes);
    while (n > 0) {
        if (at > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) - n) {
            err = EFBIG;
            return false;
        }
        const ssize_t put = g_pwrite.load(std::memory_order_relaxed)(fd, data, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            err = put < 0 ? errno : EIO;
            return false;
        }
        data += put;
        n -= static_cast<size_t>(put);
        at += static_cast<unsigned long long>(put);
    }
    return true;
}

// Starts the disk writes of the file's bytes from from up to end once a step of them lies
// there, without waiting for them, so that the sync at the end has only the last of a large
// file to wait for; from moves to end. Only a hint to the kernel: where it cannot, the sync
// at the end writes everything, as it would anyway.
constexpr unsigned long long kWritebackStep = 8ull << 20;

// Written behind, a thread syncs what the file holds each time this much more lies there. The
// sync writes the dirty pages in large runs (the kernel's hint above starts them in pieces of a
// step, which a disk takes more slowly), and it runs while the writer goes on working: the sync
// at the end then waits only for the last of the file.
constexpr unsigned long long kSyncBehindStep = 8ull << 20;

void StartWriteback(int fd, unsigned long long& from, unsigned long long end)
{
    if (end < from + kWritebackStep)
        return;
    ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(end - from), SYNC_FILE_RANGE_WRITE);
    from = end;
}

// Temporary files: unnamed (O_TMPFILE) where the file system makes them, so that a killed
// process leaves nothing; else, and for the moment between naming and renaming at a commit,
// ".brisel-<pid>-XXXXXX" held under an exclusive lock while its writer has it open.
using atomicfile::kTemporaryPrefix;
using atomicfile::TemporaryOwner;
std::atomic<bool> g_unnamedTemporaries{true};
std::atomic<void (*)(const char*)> g_stepHook{nullptr};

void Step(const char* step)
{
    if (void (*hook)(const char*) = g_stepHook.load())
        hook(step);
}

// Finishes the sets of the records named, where their writers are gone; the writers of the
// records that stay.
std::vector<pid_t> FinishInterruptedSets(int dirFd, const std::vector<std::string>& records)
{
    std::vector<pid_t> kept;
    for (const std::string& name : records) {
        if (!atomicfile::FinishInterruptedSet(dirFd, name.c_str()))
            kept.push_back(atomicfile::RecordOwner(name.c_str()));
    }
    return kept;
}

// Removes the temporaries of the pattern in the folder that no live writer holds: the process
// named in the name is gone and nobody holds the file's lock (a folder shared with another
// machine, whose processes this one cannot see, still has its writers' locks). The sets that
// writers killed during their renames left recorded are put in place first; the temporaries
// of a record that stays (another process finishes it) are kept.
void RemoveStaleTemporaries(int dirFd)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::string> stale;
    std::vector<std::string> records;
    while (const dirent* e = ::readdir(dir)) {
        if (atomicfile::RecordOwner(e->d_name) != 0) {
            records.emplace_back(e->d_name);
            continue;
        }
        const pid_t owner = TemporaryOwner(e->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        stale.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::vector<pid_t> recorded = FinishInterruptedSets(dirFd, records);
    for (const std::string& name : stale) {
        if (std::find(recorded.begin(), recorded.end(), TemporaryOwner(name.c_str())) != recorded.end())
            continue;
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
}

// A new temporary name of the pattern for this process.
std::string TemporaryName()
{
    static std::atomic<unsigned long long> counter{std::random_device{}()};
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long x = counter.fetch_add(0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    std::string name = kTemporaryPrefix + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[x % (sizeof kLetters - 1)];
        x /= sizeof kLetters - 1;
    }
    return name;
}

// Creates a named temporary file in the folder, locked; its name in name. -1 with errno set.
int CreateNamedTemporary(int dirFd, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        const int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives an unnamed temporary file a temporary name in its folder (a link cannot replace a
// file, the rename that follows does). False with errno set.
bool NameUnnamedTemporary(int fd, int dirFd, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

// The file that a write to path replaces: path itself, or through a chain of symbolic links
// the file the last link names, which need not exist yet. A relative link is taken from the
// link's own folder; the kernel resolves the joined path, links in folders included.
bool ResolveLinks(const std::filesystem::path& path, std::filesystem::path& out, int& err)
{
    constexpr int kMaxLinks = 40; // the kernel's own limit for a path lookup
    std::filesystem::path p = path;
    for (int depth = 0; depth <= kMaxLinks; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p; // missing or not a link: written there
            return true;
        }
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) {
            err = ec.value();
            return false;
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    err = ELOOP;
    return false;
}

} // namespace

// The threads of WriteBehind: one writes the buffer handed to it while the writer fills the
// other; the other syncs the file each time a step more of it lies there, so that neither the
// writer nor the writing thread waits for the disk. Everything but the threads' own write and
// sync is guarded by the mutex.
struct AtomicFile::Behind {
    std::mutex mutex;
    std::condition_variable changed;
    std::condition_variable syncWanted;
    std::unique_ptr<unsigned char[]> buffer; // the buffer handed, or the spare one
    size_t handed = 0;                       // bytes of buffer to write; 0 when idle
    unsigned long long at = 0;               // their place in the file
    int error = 0;                           // errno of the first failed write
    bool stop = false;
    unsigned long long writtenTo = 0;        // the farthest end of the writing thread's writes
    unsigned long long syncedTo = 0;         // where the last sync began
    std::thread thread;
    std::thread syncer;

    void Run(int fd)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return handed > 0 || stop; });
            if (handed == 0)
                return;
            const unsigned char* data = buffer.get();
            const size_t n = handed;
            const unsigned long long place = at;
            const bool failed = error != 0; // after a failure nothing more is written
            lock.unlock();
            int err = 0;
            const bool ok = failed || WriteAll(fd, data, n, place, err);
            lock.lock();
            if (!ok && error == 0)
                error = err;
            handed = 0;
            if (ok && !failed && place + n > writtenTo) {
                writtenTo = place + n;
                if (writtenTo >= syncedTo + kSyncBehindStep)
                    syncWanted.notify_all();
            }
            changed.notify_all();
        }
    }

    void Sync(int fd)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            syncWanted.wait(lock, [this] { return stop || writtenTo >= syncedTo + kSyncBehindStep; });
            if (stop)
                return;
            syncedTo = writtenTo;
            lock.unlock();
            ::fdatasync(fd); // only an early start: the sync at the end reports what failed
            lock.lock();
        }
    }

    // The writer wrote up to end itself (the thread idle): the syncing thread goes on with it.
    void WrittenTo(unsigned long long end)
    {
        {
            const std::lock_guard lock(mutex);
            if (error != 0 || end <= writtenTo)
                return;
            writtenTo = end;
            if (writtenTo < syncedTo + kSyncBehindStep)
                return;
        }
        syncWanted.notify_all();
    }

    // Wakes both threads, which have been told to stop, and waits for their end.
    void Join()
    {
        changed.notify_all();
        syncWanted.notify_all();
        thread.join();
        if (syncer.joinable())
            syncer.join();
    }
};

AtomicFile::AtomicFile() = default;

namespace {

// The replaced files waiting to be closed, the writers that hold them back and whether the thread
// that closes them runs: it ends when none is left, so that a process that forks is left with no
// thread of its own.
struct IdleCloses {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> fds;
    int writers = 0;
    bool closing = false;
    bool running = false;
};

IdleCloses& TheIdleCloses();

// A child of fork has none of the parent's threads: it closes what the parent's thread had left
// (the parent still holds those files) and starts its own when it needs one.
void LockIdleCloses() { TheIdleCloses().mutex.lock(); }
void UnlockIdleCloses() { TheIdleCloses().mutex.unlock(); }
void ResetIdleClosesInChild()
{
    IdleCloses& c = TheIdleCloses();
    for (const int fd : c.fds)
        ::close(fd);
    c.fds.clear();
    c.running = false;
    c.closing = false;
    c.mutex.unlock();
}

// Never destroyed: its thread may outlive main.
IdleCloses& TheIdleCloses()
{
    static IdleCloses* closes = [] {
        auto* c = new IdleCloses;
        ::pthread_atfork(&LockIdleCloses, &UnlockIdleCloses, &ResetIdleClosesInChild);
        return c;
    }();
    return *closes;
}

void CloseWhileIdle(IdleCloses& c)
{
    // What the close reads of the file system's records waits behind the writers' input and
    // output (best effort: a system without I/O classes leaves it as it is).
    constexpr int kWhoThread = 1;
    constexpr int kIdleClass = 3;
    constexpr int kClassShift = 13;
    ::syscall(SYS_ioprio_set, kWhoThread, 0, kIdleClass << kClassShift);
    std::unique_lock lock(c.mutex);
    for (;;) {
        c.changed.wait(lock, [&] { return c.fds.empty() || c.writers == 0; });
        if (c.fds.empty()) {
            c.running = false;
            c.changed.notify_all();
            return;
        }
        const int fd = c.fds.front();
        c.fds.pop_front();
        c.closing = true;
        lock.unlock();
        ::close(fd);
        lock.lock();
        c.closing = false;
        c.changed.notify_all();
    }
}

// A writer writes behind: no close starts until its file is closed, and one that runs is waited for.
void WriterOpened()
{
    IdleCloses& c = TheIdleCloses();
    std::unique_lock lock(c.mutex);
    ++c.writers;
    c.changed.wait(lock, [&] { return !c.closing; });
}

void WriterClosed()
{
    IdleCloses& c = TheIdleCloses();
    const std::lock_guard lock(c.mutex);
    --c.writers;
    c.changed.notify_all();
}

} // namespace

void AtomicFile::CloseWhenIdle(int fd)
{
    if (fd < 0)
        return;
    IdleCloses& c = TheIdleCloses();
    {
        const std::lock_guard lock(c.mutex);
        if (!c.running) {
            try {
                std::thread([&c] { CloseWhileIdle(c); }).detach();
                c.running = true;
            } catch (const std::system_error&) {
            }
        }
        if (c.running) {
            c.fds.push_back(fd);
            c.changed.notify_all();
            return;
        }
    }
    ::close(fd); // no thread: the caller closes it itself
}

void AtomicFile::WaitForIdleCloses()
{
    IdleCloses& c = TheIdleCloses();
    std::unique_lock lock(c.mutex);
    c.changed.wait(lock, [&] { return (c.fds.empty() || c.writers > 0) && !c.closing; });
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const char* step, int err) { return FailWith(step, err, SystemErrorText(err)); }

bool AtomicFile::FailWith(const char* step, int err, const std::string& reason)
{
    if (m_error.empty()) {
        m_errno = err;
        m_reason = reason;
        m_error = StrPrintf("cannot %s %s: %s", step, m_target.string().c_str(), reason.c_str());
    }
    return false;
}

bool AtomicFile::Open(const std::filesystem::path& target)
{
    Discard();
    m_error.clear();
    m_reason.clear();
    m_errno = 0;
    m_written = 0;
    m_writebackFrom = 0;

    if (target.empty()) {
        m_target.clear();
        return Fail("write", ENOENT);
    }
    std::error_code ec;
    m_target = std::filesystem::absolute(target, ec);
    if (ec)
        m_target = target;
    if (m_target.filename().empty())
        return Fail("write", EISDIR);

    // Through a symbolic link the file it points to is replaced, so the link stays a link.
    int err = 0;
    if (!ResolveLinks(m_target, m_final, err))
        return Fail("write", err);
    struct stat st {};
    if (::stat(m_final.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail("write", EISDIR);

    // The temporary file lies in the target's folder, held open by its descriptor, so that the
    // rename stays on one file system and a folder moved meanwhile takes the file with it.
    const std::filesystem::path folder = m_final.parent_path();
    m_dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        return Fail("write", errno);
    RemoveStaleTemporaries(m_dirFd);
    int fd = -1;
    if (g_unnamedTemporaries.load() && ::access("/proc/self/fd", X_OK) == 0) {
        fd = ::openat(m_dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB); // held for the name the commit gives it
    }
    if (fd < 0)
        fd = CreateNamedTemporary(m_dirFd, m_tmp);
    if (fd < 0) {
        const int err = errno;
        ::close(m_dirFd);
        m_dirFd = -1;
        m_tmp.clear();
        return Fail("write", err);
    }
    m_fd = fd;
    Step("opened");
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferBytes);
    m_limit = kBufferBytes;
    return true;
}

bool AtomicFile::Flush()
{
    if (m_used == 0)
        return true;
    const unsigned long long at = m_written - m_used;
    int err = 0;
    if (m_behind) {
        // The thread takes the buffer when it is done with the one before, which comes back.
        // Until then the writer waits: writing the buffer itself beside the thread's write
        // would make both contend for the file's lock, spinning where a wait sleeps.
        {
            std::unique_lock lock(m_behind->mutex);
            m_behind->changed.wait(lock, [this] { return m_behind->handed == 0; });
            err = m_behind->error;
            if (err == 0) {
                std::swap(m_buffer, m_behind->buffer);
                m_behind->handed = m_used;
                m_behind->at = at;
            }
        }
        m_used = 0;
        if (err != 0)
            return Fail("write", err);
        m_behind->changed.notify_all();
        // A quarter of the file so far: a small file is handed on as often as it is flushed
        // without the thread, a large one in pieces that outlast waking the thread.
        m_limit = static_cast<size_t>(std::clamp<unsigned long long>(m_written / 4, kBufferBytes, kBehindBytes));
        return true;
    }
    const bool ok = WriteAll(m_fd, m_buffer.get(), m_used, at, err);
    m_used = 0;
    if (!ok)
        return Fail("write", err);
    StartWriteback(m_fd, m_writebackFrom, m_written);
    return true;
}

void AtomicFile::SetPositionedWrite(PositionedWrite write)
{
    g_pwrite.store(write ? write : &SystemPwrite, std::memory_order_relaxed);
}

bool AtomicFile::Settle()
{
    if (!m_behind)
        return true;
    int err = 0;
    {
        std::unique_lock lock(m_behind->mutex);
        m_behind->changed.wait(lock, [this] { return m_behind->handed == 0; });
        err = m_behind->error;
    }
    return err == 0 || Fail("write", err);
}

bool AtomicFile::WriteBehind()
{
    if (m_fd < 0 || !m_error.empty())
        return false;
    if (m_behind)
        return true;
    auto behind = std::make_unique<Behind>();
    behind->buffer = std::make_unique_for_overwrite<unsigned char[]>(kBehindBytes);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBehindBytes);
    try {
        behind->thread = std::thread(&Behind::Run, behind.get(), m_fd);
    } catch (const std::system_error&) {
        return false;
    }
    try {
        behind->syncer = std::thread(&Behind::Sync, behind.get(), m_fd);
    } catch (const std::system_error&) {
        // Without it the sync at the end writes everything, as it would anyway.
    }
    std::memcpy(buffer.get(), m_buffer.get(), m_used);
    m_buffer = std::move(buffer);
    m_behind = std::move(behind);
    m_holdsCloses = true;
    WriterOpened();
    return true;
}

bool AtomicFile::EndWriteBehind()
{
    if (!m_behind)
        return true;
    const bool ok = Settle();
    {
        const std::lock_guard lock(m_behind->mutex);
        m_behind->stop = true;
    }
    m_behind->Join();
    m_behind.reset();
    m_limit = kBufferBytes;
    return ok;
}

bool AtomicFile::WriteThrough(const void* data, size_t n)
{
    if (m_fd < 0)
        return Fail("write", EBADF);
    if (!m_error.empty())
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (n > m_limit - m_used) {
        if (!Flush())
            return false;
        if (n >= kBufferBytes) {
            if (!Settle())
                return false;
            int err = 0;
            if (!WriteAll(m_fd, bytes, n, m_written, err))
                return Fail("write", err);
            m_written += n;
            if (m_behind)
                m_behind->WrittenTo(m_written);
            else
                StartWriteback(m_fd, m_writebackFrom, m_written);
            return true;
        }
    }
    std::memcpy(m_buffer.get() + m_used, bytes, n);
    m_used += n;
    m_written += n;
    return true;
}

unsigned char* AtomicFile::Room(size_t n)
{
    if (m_fd < 0) {
        Fail("write", EBADF);
        return nullptr;
    }
    if (!m_error.empty())
        return nullptr;
    if (n > kBufferBytes) {
        Fail("write", EINVAL);
        return nullptr;
    }
    if (n > m_limit - m_used && !Flush())
        return nullptr;
    return m_buffer.get() + m_used;
}

bool AtomicFile::Truncate(unsigned long long size)
{
    if (m_fd < 0)
        return Fail("write", EBADF);
    if (!m_error.empty())
        return false;
    if (size > m_written)
        return Fail("truncate", EINVAL);
    // A cut inside the bytes still buffered needs no system call.
    const unsigned long long flushed = m_written - m_used;
    if (size >= flushed) {
        m_used = static_cast<size_t>(size - flushed);
        m_written = size;
        return true;
    }
    if (!Flush() || !Settle())
        return false;
    if (size > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()))
        return Fail("truncate", EINVAL);
    const off_t at = static_cast<off_t>(size);
    if (::ftruncate(m_fd, at) != 0)
        return Fail("truncate", errno);
    m_written = size;
    return true;
}

bool AtomicFile::Prepare()
{
    if (m_fd < 0)
        return Fail("write", EBADF);
    if (!m_error.empty() || !Flush() || !EndWriteBehind()) {
        Discard();
        return false;
    }

    // The target's owner (where this process may give it) and permission bits; a new file
    // gets 0666 less the umask, as a file the program creates directly would.
    struct stat st {};
    mode_t mode = 0666 & ~CurrentUmask();
    if (::stat(m_final.c_str(), &st) == 0) {
        mode = st.st_mode & 0777;
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
            // Only the superuser may give a file away; another owner is kept where allowed.
        }
    }
    if (::fchmod(m_fd, mode) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    // The disk writes of what is left start now, beside the other files' of a set: the syncs
    // that follow then wait for them together, and the first sync commits every file's
    // records at once. Only a hint: the sync writes whatever it left.
    ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool AtomicFile::Complete()
{
    if (::fsync(m_fd) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    // The descriptor (and with it the lock) stays until the file is in place.
    Step("completed");
    return true;
}

bool AtomicFile::Place()
{
    if (::renameat(m_dirFd, m_tmp.c_str(), m_dirFd, m_final.filename().c_str()) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    m_tmp.clear();
    return true;
}

void AtomicFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_holdsCloses) {
        m_holdsCloses = false;
        WriterClosed();
    }
    if (m_dirFd >= 0) {
        ::close(m_dirFd);
        m_dirFd = -1;
    }
}

bool AtomicFile::Commit()
{
    AtomicFile* self = this;
    return CommitAll(std::span<AtomicFile* const>(&self, 1));
}

bool AtomicFile::CommitAll(std::span<AtomicFile* const> files)
{
    // Every file written out and given its bits before the first is synced, so that the set's
    // disk writes and its file system records go together rather than a sync for each in turn.
    for (AtomicFile* f : files) {
        if (!f->Prepare()) {
            for (AtomicFile* other : files)
                other->Discard();
            return false;
        }
    }
    for (AtomicFile* f : files) {
        if (!f->Complete()) {
            for (AtomicFile* other : files)
                other->Discard();
            return false;
        }
    }
    // Every file is complete: the unnamed ones get their temporary names only now, so that a
    // kill leaves named ones only for the moment of the links and renames. The renames follow
    // one another, and the folders are synced once after the last, so that the moment a kill
    // finds the set half placed is only as long as the renames themselves.
    for (AtomicFile* f : files) {
        if (f->m_tmp.empty() && !NameUnnamedTemporary(f->m_fd, f->m_dirFd, f->m_tmp)) {
            f->Fail("write", errno);
            for (AtomicFile* other : files)
                other->Discard();
            return false;
        }
    }
    // A folder moved or replaced meanwhile would take the files away from their path, or split
    // the set between two folders: nothing is placed.
    std::vector<atomicfile::CommitRecord> records;
    const bool complete = std::all_of(files.begin(), files.end(), [](AtomicFile* f) { return f->IsInItsFolder(); });
    if (complete)
        Step("placing");
    if (!complete || !RecordSet(files, records)) {
        for (AtomicFile* other : files)
            other->Discard();
        return false;
    }
    if (!records.empty())
        Step("recorded");
    bool placed = true;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!placed)
            files[i]->Discard();
        else if (!files[i]->Place())
            placed = false;
        else if (i + 1 < files.size())
            Step("renamed");
    }
    Step("placed");
    // A folder that cannot be synced (some file systems refuse) does not undo the renames, so
    // it is not reported as a failure.
    std::vector<std::pair<dev_t, ino_t>> synced;
    for (AtomicFile* f : files) {
        struct stat st {};
        if (f->m_dirFd >= 0 && ::fstat(f->m_dirFd, &st) == 0 &&
            std::find(synced.begin(), synced.end(), std::pair(st.st_dev, st.st_ino)) == synced.end()) {
            ::fsync(f->m_dirFd);
            synced.emplace_back(st.st_dev, st.st_ino);
        }
        f->Close();
    }
    Step("synced");
    records.clear(); // every rename done and synced, or the rest dropped: the records go
    return placed;
}

bool AtomicFile::IsInItsFolder()
{
    const std::filesystem::path folder = m_final.parent_path();
    struct stat held {};
    struct stat named {};
    if (::fstat(m_dirFd, &held) != 0)
        return Fail("write", errno);
    const int err = ::stat(folder.c_str(), &named) != 0 ? errno : ESTALE;
    if (err == ESTALE && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return true;
    return FailWith("write", err,
                    StrPrintf("the folder %s was moved, replaced or unmounted while the files were written; "
                              "nothing was written",
                              folder.string().c_str()));
}

bool AtomicFile::RecordSet(std::span<AtomicFile* const> files, std::vector<atomicfile::CommitRecord>& records)
{
    // The files of each folder, by the folder's identity: one record per folder.
    std::vector<std::pair<dev_t, ino_t>> folders;
    std::vector<std::vector<AtomicFile*>> inFolder;
    for (AtomicFile* f : files) {
        struct stat st {};
        if (::fstat(f->m_dirFd, &st) != 0)
            return f->Fail("write", errno);
        const auto at = static_cast<size_t>(
            std::find(folders.begin(), folders.end(), std::pair(st.st_dev, st.st_ino)) - folders.begin());
        if (at == folders.size()) {
            folders.emplace_back(st.st_dev, st.st_ino);
            inFolder.emplace_back();
        }
        inFolder[at].push_back(f);
    }
    for (const std::vector<AtomicFile*>& set : inFolder) {
        if (set.size() < 2)
            continue; // one rename is whole or not done
        std::vector<atomicfile::RecordEntry> entries;
        for (AtomicFile* f : set) {
            struct stat st {};
            if (::fstat(f->m_fd, &st) != 0)
                return f->Fail("write", errno);
            entries.push_back({f->m_tmp, f->m_final.filename().string(), st.st_ino});
        }
        atomicfile::CommitRecord record;
        bool written = false;
        for (int attempt = 0; attempt < 100 && !written; ++attempt) {
            written = record.Write(set.front()->m_dirFd, TemporaryName() + atomicfile::kRecordSuffix, entries);
            if (!written && errno != EEXIST)
                break;
        }
        if (!written)
            return set.front()->Fail("write", errno);
        records.push_back(std::move(record));
    }
    return true;
}

void AtomicFile::CompleteInterruptedSets(const std::filesystem::path& folder)
{
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (dirFd < 0)
        return;
    RemoveStaleTemporaries(dirFd);
    ::close(dirFd);
}

void AtomicFile::UseUnnamedTemporaries(bool use) { g_unnamedTemporaries.store(use); }

void AtomicFile::SetStepHook(void (*hook)(const char* step)) { g_stepHook.store(hook); }

void AtomicFile::Discard()
{
    // The thread writes to the descriptor: it stops before the descriptor is closed.
    if (m_behind) {
        {
            const std::lock_guard lock(m_behind->mutex);
            m_behind->stop = true;
            m_behind->error = m_behind->error != 0 ? m_behind->error : ECANCELED;
        }
        m_behind->Join();
        m_behind.reset();
    }
    m_limit = kBufferBytes;
    // A named temporary file is removed by its name in the folder it was made in, wherever
    // that folder has moved since.
    if (!m_tmp.empty() && m_dirFd >= 0)
        ::unlinkat(m_dirFd, m_tmp.c_str(), 0);
    m_tmp.clear();
    Close();
    m_used = 0;
}
