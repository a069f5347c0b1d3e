#include "platform/MappedFile.h"

#include "platform/InputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// One live mapping as the SIGBUS handler sees it. Open and Close change entries under the
// registry mutex; the handler cannot take a lock, so it reads the fields as atomics and
// trusts an entry only when its sequence number was even and unchanged around the read.
struct MappedFile::Slot {
    std::atomic<uint32_t> seq{0};      // odd while an entry is being written
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};     // 0: free
    std::atomic<int> fd{-1};
    std::atomic<int> damaged{0};
};

static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "the SIGBUS handler reads the registry without a lock");

namespace {

using Slot = MappedFile::Slot;

// Entries come in chunks that are never freed, so the handler can walk them at any time.
struct Chunk {
    static constexpr size_t kSlots = 64;
    Slot slots[kSlots];
    std::atomic<Chunk*> next{nullptr};
};

Chunk g_firstChunk;
std::mutex g_registryMutex;
std::atomic<uintptr_t> g_pageSize{4096};
struct sigaction g_previousAction;
std::once_flag g_handlerOnce;

void WriteSlot(Slot& s, uintptr_t begin, uintptr_t end, int fd)
{
    s.seq.fetch_add(1);
    s.begin.store(begin);
    s.end.store(end);
    s.fd.store(fd);
    s.damaged.store(0);
    s.seq.fetch_add(1);
}

Slot* Register(const void* p, size_t n, int fd)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Chunk* chunk = &g_firstChunk;
    for (;;) {
        for (Slot& s : chunk->slots) {
            if (s.end.load() == 0) {
                const auto begin = reinterpret_cast<uintptr_t>(p);
                WriteSlot(s, begin, begin + n, fd);
                return &s;
            }
        }
        Chunk* next = chunk->next.load();
        if (next == nullptr) {
            next = new (std::nothrow) Chunk;
            if (next == nullptr)
                return nullptr;
            chunk->next.store(next);
        }
        chunk = next;
    }
}

void Unregister(Slot* s)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    WriteSlot(*s, 0, 0, -1);
}

// Whether the file behind the entry is now shorter than the mapping. Call under the mutex.
bool ShrankOrFailed(const Slot& s)
{
    if (s.damaged.load() != 0)
        return true;
    struct stat st {};
    const int fd = s.fd.load();
    return fd >= 0 && ::fstat(fd, &st) == 0 && static_cast<uintptr_t>(st.st_size) < s.end.load() - s.begin.load();
}

// The live entry whose mapping holds addr, read without a lock (async-signal-safe).
Slot* FindSlot(uintptr_t addr, uintptr_t* begin, uintptr_t* end)
{
    for (Chunk* chunk = &g_firstChunk; chunk != nullptr; chunk = chunk->next.load()) {
        for (Slot& s : chunk->slots) {
            const uint32_t before = s.seq.load();
            if (before & 1u)
                continue; // being opened or closed: not the mapping of a read in progress
            const uintptr_t b = s.begin.load();
            const uintptr_t e = s.end.load();
            if (s.seq.load() != before || e == 0 || addr < b || addr >= e)
                continue;
            *begin = b;
            *end = e;
            return &s;
        }
    }
    return nullptr;
}

// Hands a fault that is not ours to the handler that was there before, or ends the process
// with the default action.
void PassOn(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& prev = g_previousAction;
    const bool isDefault = prev.sa_handler == SIG_DFL;
    const bool isIgnore = prev.sa_handler == SIG_IGN;
    if (!isDefault && !isIgnore) {
        if ((prev.sa_flags & SA_SIGINFO) != 0)
            prev.sa_sigaction(sig, info, context);
        else
            prev.sa_handler(sig);
        return;
    }
    const bool sent = info == nullptr || info->si_code <= 0;
    if (sent && isIgnore)
        return;
    // A fault with a handler of SIG_IGN cannot be ignored either: it would repeat forever.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // A fault repeats on return and now ends the process; a sent signal is sent again (it
    // stays blocked until this handler returns).
    if (sent)
        ::raise(sig);
}

void OnSigbus(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const uintptr_t addr = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    uintptr_t begin = 0;
    uintptr_t end = 0;
    Slot* s = (info != nullptr && info->si_code > 0) ? FindSlot(addr, &begin, &end) : nullptr;
    if (s == nullptr) {
        errno = savedErrno;
        PassOn(sig, info, context);
        return;
    }

    // Zeros from the page of the fault on, or from the file's new end when that lies before
    // it, so that a scan going backward from the end does not fault once per page.
    const uintptr_t page = g_pageSize.load();
    uintptr_t from = addr & ~(page - 1);
    struct stat st {};
    const int fd = s->fd.load();
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= 0) {
        const uintptr_t size = static_cast<uintptr_t>(st.st_size);
        if (size < end - begin) {
            const uintptr_t newEnd = (begin + size + page - 1) & ~(page - 1);
            if (newEnd < from)
                from = newEnd;
        }
    }
    if (from < begin)
        from = begin; // mappings start on a page boundary; kept for safety
    void* p = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        errno = savedErrno;
        PassOn(sig, info, context);
        return;
    }
    s->damaged.store(1);
    errno = savedErrno;
}

void InstallHandler()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0 && (page & (page - 1)) == 0)
        g_pageSize.store(static_cast<uintptr_t>(page));
    // The handler in place is read first, so that ours never runs before it knows it.
    ::sigaction(SIGBUS, nullptr, &g_previousAction);
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

} // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_slot(std::exchange(other.m_slot, nullptr))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_slot = std::exchange(other.m_slot, nullptr);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path)
{
    Close();
    std::call_once(g_handlerOnce, InstallHandler);

    const int fd = OpenInputFile(path);
    if (fd < 0)
        return false;

    // Closes fd keeping the errno of the failure.
    auto fail = [fd](int err) {
        ::close(fd);
        errno = err;
        return false;
    };

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (st.st_size <= 0)
        return fail(EINVAL);
    if (static_cast<uint64_t>(st.st_size) > std::numeric_limits<size_t>::max())
        return fail(EFBIG);

    const auto size = static_cast<size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return fail(errno);

    Slot* slot = Register(p, size, fd);
    if (slot == nullptr) {
        ::munmap(p, size);
        return fail(ENOMEM);
    }

    m_fd = fd;
    m_data = static_cast<const uint8_t*>(p);
    m_size = size;
    m_slot = slot;
    return true;
}

void MappedFile::Close()
{
    // Out of the registry before the pages go, so the handler never acts on an address range
    // that another mapping may take next.
    if (m_slot != nullptr)
        Unregister(m_slot);
    if (m_data != nullptr)
        ::munmap(const_cast<uint8_t*>(m_data), static_cast<size_t>(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
    m_slot = nullptr;
}

bool MappedFile::IsDamaged() const
{
    if (m_slot == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return ShrankOrFailed(*m_slot);
}

bool MappedFile::IsRangeDamaged(const void* p, size_t n)
{
    const auto first = reinterpret_cast<uintptr_t>(p);
    const uintptr_t last = n > std::numeric_limits<uintptr_t>::max() - first ? std::numeric_limits<uintptr_t>::max()
                                                                             : first + n;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (const Chunk* chunk = &g_firstChunk; chunk != nullptr; chunk = chunk->next.load()) {
        for (const Slot& s : chunk->slots) {
            const uintptr_t e = s.end.load();
            if (e != 0 && s.begin.load() < last && first < e && ShrankOrFailed(s))
                return true;
        }
    }
    return false;
}
