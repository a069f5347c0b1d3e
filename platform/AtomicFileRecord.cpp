#include "platform/AtomicFileRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace atomicfile {

namespace {

// A record reads: the first line, the count of entries and a line end, then each entry as its
// temporary's inode in decimal, a space, the temporary's name and the target's, each ended by
// a NUL; last "end", a space, the FNV-1a hash of everything before it in 16 hex digits and a
// line end. A record that a kill or a power cut left short fails the hash.
constexpr char kRecordStart[] = "brisel commit record 1\n";
constexpr size_t kTrailerBytes = 4 + 16 + 1;
// A record is small: a set of exports is a few dozen files.
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxRecordBytes = size_t{1} << 20;

uint64_t Hash(const char* data, size_t n)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string TrailerOf(const std::string& body)
{
    char trailer[kTrailerBytes + 1];
    std::snprintf(trailer, sizeof trailer, "end %016llx\n", static_cast<unsigned long long>(Hash(body.data(), body.size())));
    return std::string(trailer, kTrailerBytes);
}

// The pid of a name ".brisel-<pid>-XXXXXX" followed by suffix, six letters or digits after
// the pid; 0 for any other name.
pid_t OwnerOfPattern(const char* name, const char* suffix)
{
    const size_t prefix = std::strlen(kTemporaryPrefix);
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return 0;
    const char* p = name + prefix;
    long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid < (1LL << 31))
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || pid <= 0 || pid >= (1LL << 31))
        return 0;
    ++p;
    for (int i = 0; i < 6; ++i, ++p) {
        const bool letter = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9');
        if (!letter)
            return 0;
    }
    return std::strcmp(p, suffix) == 0 ? static_cast<pid_t>(pid) : 0;
}

// A target the record may name: a plain name in the folder that is none of the writer's own.
bool IsPlainTarget(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           TemporaryOwner(name.c_str()) == 0 && RecordOwner(name.c_str()) == 0;
}

// Reads a NUL-ended name of at most kMaxNameBytes at p; false when there is none before end.
bool ReadName(const char*& p, const char* end, std::string& name)
{
    const char* const nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
    if (nul == nullptr || nul - p > static_cast<std::ptrdiff_t>(kMaxNameBytes))
        return false;
    name.assign(p, nul);
    p = nul + 1;
    return true;
}

// Reads a decimal number up to the byte stop at p, at most max; false for anything else.
bool ReadNumber(const char*& p, const char* end, char stop, unsigned long long max, unsigned long long& value)
{
    value = 0;
    const char* const first = p;
    while (p != end && *p >= '0' && *p <= '9') {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++p;
    }
    if (p == first || p == end || *p != stop)
        return false;
    ++p;
    return true;
}

// The entries of the record's bytes, which must be whole and name only the temporaries of
// owner and plain targets, each once. False for a record that is not so.
bool ParseRecord(const std::string& bytes, pid_t owner, std::vector<RecordEntry>& entries)
{
    const size_t startBytes = sizeof kRecordStart - 1;
    if (bytes.size() < startBytes + kTrailerBytes || bytes.compare(0, startBytes, kRecordStart) != 0)
        return false;
    const std::string body = bytes.substr(0, bytes.size() - kTrailerBytes);
    if (bytes.compare(body.size(), kTrailerBytes, TrailerOf(body)) != 0)
        return false;
    const char* p = body.data() + startBytes;
    const char* const end = body.data() + body.size();
    unsigned long long count = 0;
    if (!ReadNumber(p, end, '\n', kMaxEntries, count) || count == 0)
        return false;
    entries.clear();
    for (unsigned long long i = 0; i < count; ++i) {
        RecordEntry e;
        unsigned long long inode = 0;
        if (!ReadNumber(p, end, ' ', std::numeric_limits<ino_t>::max(), inode) || !ReadName(p, end, e.temporary) ||
            !ReadName(p, end, e.target))
            return false;
        e.inode = static_cast<ino_t>(inode);
        if (TemporaryOwner(e.temporary.c_str()) != owner || !IsPlainTarget(e.target))
            return false;
        for (const RecordEntry& before : entries) {
            if (before.temporary == e.temporary || before.target == e.target)
                return false;
        }
        entries.push_back(std::move(e));
    }
    return p == end;
}

// The whole file at fd, at most kMaxRecordBytes; false when it is larger or a read fails.
bool ReadRecordBytes(int fd, std::string& bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > kMaxRecordBytes)
        return false;
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool IsFileOfInode(int dirFd, const std::string& name, ino_t inode)
{
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_ino == inode;
}

// Opens the record of a writer that is gone, locked: -1 when its writer lives, another process
// holds it, or it is no regular file of ours still under its name.
int OpenAbandonedRecord(int dirFd, const char* name)
{
    const pid_t owner = RecordOwner(name);
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
        return -1;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat held {};
    struct stat named {};
    // Locked, it is checked again: one that another process finished meanwhile is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_nlink == 0 || ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Renames the temporaries still there over their targets, in the record's order; false when a
// rename fails (the record then stays for the next attempt).
bool RenameTheRest(int dirFd, const std::vector<RecordEntry>& entries)
{
    for (const RecordEntry& e : entries) {
        if (IsFileOfInode(dirFd, e.temporary, e.inode) &&
            ::renameat(dirFd, e.temporary.c_str(), dirFd, e.target.c_str()) != 0)
            return false;
    }
    ::fsync(dirFd);
    return true;
}

} // namespace

pid_t TemporaryOwner(const char* name) { return OwnerOfPattern(name, ""); }

pid_t RecordOwner(const char* name) { return OwnerOfPattern(name, kRecordSuffix); }

std::string RecordBytes(std::span<const RecordEntry> entries)
{
    std::string body = kRecordStart + std::to_string(entries.size()) + "\n";
    for (const RecordEntry& e : entries) {
        body += std::to_string(static_cast<unsigned long long>(e.inode)) + " ";
        body.append(e.temporary).push_back('\0');
        body.append(e.target).push_back('\0');
    }
    return body + TrailerOf(body);
}

CommitRecord::CommitRecord(CommitRecord&& other) noexcept
    : m_dirFd(std::exchange(other.m_dirFd, -1)), m_fd(std::exchange(other.m_fd, -1)), m_name(std::move(other.m_name))
{
}

bool CommitRecord::Write(int dirFd, const std::string& name, std::span<const RecordEntry> entries)
{
    Remove();
    if (entries.empty() || entries.size() > kMaxEntries) {
        errno = E2BIG;
        return false;
    }
    const std::string bytes = RecordBytes(entries);
    const int folder = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int err = errno;
        ::close(folder);
        errno = err;
        return false;
    }
    m_dirFd = folder;
    m_fd = fd;
    m_name = name;
    ::flock(fd, LOCK_EX | LOCK_NB); // held until it is removed: no other process takes it over
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            const int err = put < 0 ? errno : EIO;
            Remove();
            errno = err;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    // The record is on the disk before any rename that it covers.
    if (::fsync(fd) != 0 || ::fsync(folder) != 0) {
        const int err = errno;
        Remove();
        errno = err;
        return false;
    }
    return true;
}

void CommitRecord::Remove()
{
    if (m_fd < 0)
        return;
    ::unlinkat(m_dirFd, m_name.c_str(), 0);
    ::close(m_fd);
    ::close(m_dirFd);
    m_fd = -1;
    m_dirFd = -1;
    m_name.clear();
}

bool FinishInterruptedSet(int dirFd, const char* name)
{
    const int fd = OpenAbandonedRecord(dirFd, name);
    if (fd < 0)
        return false;
    std::string bytes;
    std::vector<RecordEntry> entries;
    const bool valid = ReadRecordBytes(fd, bytes) && ParseRecord(bytes, RecordOwner(name), entries);
    // Every file of the set is either renamed already (its inode in the target's place) or
    // still to rename; otherwise the set cannot be made whole and its temporaries go.
    const bool whole = valid && std::all_of(entries.begin(), entries.end(), [dirFd](const RecordEntry& e) {
                           return IsFileOfInode(dirFd, e.temporary, e.inode) || IsFileOfInode(dirFd, e.target, e.inode);
                       });
    if (whole && !RenameTheRest(dirFd, entries)) {
        ::close(fd);
        return false;
    }
    if (valid && !whole) {
        for (const RecordEntry& e : entries) {
            if (IsFileOfInode(dirFd, e.temporary, e.inode))
                ::unlinkat(dirFd, e.temporary.c_str(), 0);
        }
    }
    // A record that is not whole or names what is not ours is dropped: its temporaries, if
    // any, are then removed as any other writer's that is gone.
    ::unlinkat(dirFd, name, 0);
    ::close(fd);
    return true;
}

} // namespace atomicfile
