#include "platform/AtomicFile.h"

#include <limits>

#include "platform/StrFormat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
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

void SyncFolder(const std::filesystem::path& folder)
{
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    ::fsync(dfd);
    ::close(dfd);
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

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const char* step, int err)
{
    if (m_error.empty()) {
        m_errno = err;
        m_error = StrPrintf("cannot %s %s: %s", step, m_target.string().c_str(), SystemErrorText(err).c_str());
    }
    return false;
}

bool AtomicFile::Open(const std::filesystem::path& target)
{
    Discard();
    m_error.clear();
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

    // A short unique name in the same folder, so that the rename stays on one file system
    // and works for target names of any allowed length.
    const std::filesystem::path folder = m_final.parent_path();
    std::string pattern = (folder / ".brisel-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("write", errno);
    m_fd = fd;
    m_tmp = name.data();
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

bool AtomicFile::Complete()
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
    if (::fsync(m_fd) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Place()
{
    if (::rename(m_tmp.c_str(), m_final.c_str()) != 0) {
        Fail("write", errno);
        Discard();
        return false;
    }
    m_tmp.clear();
    // The rename is done: a folder that cannot be synced (some file systems refuse) does not
    // undo it, so it is not reported as a failure.
    SyncFolder(m_final.parent_path());
    return true;
}

bool AtomicFile::Commit() { return Complete() && Place(); }

bool AtomicFile::CommitAll(std::span<AtomicFile* const> files)
{
    for (AtomicFile* f : files) {
        if (!f->Complete()) {
            for (AtomicFile* other : files)
                other->Discard();
            return false;
        }
    }
    bool placed = true;
    for (AtomicFile* f : files) {
        if (!placed)
            f->Discard();
        else if (!f->Place())
            placed = false;
    }
    return placed;
}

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
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tmp.empty()) {
        ::unlink(m_tmp.c_str());
        m_tmp.clear();
    }
    m_used = 0;
}
