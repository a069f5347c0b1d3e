#include "AtomicFile.h"

#include <limits>

#include "StrFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

bool WriteAll(int fd, const char* data, size_t n, int& err)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            err = put < 0 ? errno : EIO;
            return false;
        }
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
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
    return true;
}

bool AtomicFile::Flush()
{
    if (m_used == 0)
        return true;
    int err = 0;
    const bool ok = WriteAll(m_fd, reinterpret_cast<const char*>(m_buffer.get()), m_used, err);
    m_used = 0;
    return ok || Fail("write", err);
}

bool AtomicFile::WriteThrough(const void* data, size_t n)
{
    if (m_fd < 0)
        return Fail("write", EBADF);
    if (!m_error.empty())
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (n > kBufferBytes - m_used) {
        if (!Flush())
            return false;
        if (n >= kBufferBytes) {
            int err = 0;
            if (!WriteAll(m_fd, bytes, n, err))
                return Fail("write", err);
            m_written += n;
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
    if (n > kBufferBytes - m_used && !Flush())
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
    if (!Flush())
        return false;
    if (size > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()))
        return Fail("truncate", EINVAL);
    const off_t at = static_cast<off_t>(size);
    if (::ftruncate(m_fd, at) != 0)
        return Fail("truncate", errno);
    if (::lseek(m_fd, at, SEEK_SET) != at)
        return Fail("truncate", errno);
    m_written = size;
    return true;
}

bool AtomicFile::Complete()
{
    if (m_fd < 0)
        return Fail("write", EBADF);
    if (!m_error.empty() || !Flush()) {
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
