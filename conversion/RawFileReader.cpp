/*
 * Reads a file by position through one window of 256 KiB. Open sizes the window, Fill loads it
 * from a given position, and ReadAcross copies out of it, refilling as needed, while ViewAcross
 * hands out a pointer into it. That pointer is good only until the next Fill or Open.
 */
#include "conversion/RawFileReader.h"

#include "platform/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kWindowBytes = 256 * 1024;
}

bool CRawFileReader::Open(const std::string& path)
{
    Close();
    m_fd = OpenInputFile(path);
    if (m_fd < 0) {
        m_errno = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        // Saved before Close, whose own system call may change errno.
        m_errno = errno;
        Close();
        return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    // The zeros after the window's bytes let a view's kViewBytes be read at its very end.
    m_window.assign(kWindowBytes + kViewBytes, 0);
    m_windowStart = 0;
    m_windowLength = 0;
    return true;
}

void CRawFileReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_windowLength = 0;
}

bool CRawFileReader::Fill(uint64_t pos)
{
    m_windowStart = pos;
    m_windowLength = 0;
    while (m_windowLength < kWindowBytes) {
        ssize_t got = ::pread(m_fd, m_window.data() + m_windowLength, kWindowBytes - m_windowLength,
                              static_cast<off_t>(pos + m_windowLength));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            break;
        }
        if (got == 0)
            break;
        m_windowLength += static_cast<size_t>(got);
    }
    // Zeros after the bytes read, for the views that end there.
    std::memset(m_window.data() + m_windowLength, 0, kWindowBytes - m_windowLength);
    // A read error after some bytes still counts as success here, with m_errno set.
    return m_windowLength > 0;
}

size_t CRawFileReader::ReadAcross(uint64_t pos, void* dst, size_t n)
{
    if (m_fd < 0 || pos >= m_size)
        return 0;
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        const uint64_t at = pos + done;
        if (at < m_windowStart || at >= m_windowStart + m_windowLength) {
            if (!Fill(at))
                break;
        }
        const size_t offset = static_cast<size_t>(at - m_windowStart);
        // A 100-byte read at 262100 in a window from 0 takes 44 bytes, then refills at 262144 for
        // the other 56.
        const size_t take = std::min(n - done, m_windowLength - offset);
        std::memcpy(out + done, m_window.data() + offset, take);
        done += take;
    }
    return done;
}

const uint8_t* CRawFileReader::ViewAcross(uint64_t pos, size_t n)
{
    // Fill runs even if the window already holds pos, so the view starts at the window's first
    // byte.
    if (m_fd < 0 || pos >= m_size || n > kViewBytes || !Fill(pos) || n > m_windowLength)
        return nullptr;
    return m_window.data();
}
