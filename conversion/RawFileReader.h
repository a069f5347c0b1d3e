// Reads the raw data file through a window of its bytes: records are small and read in
// order, so one system call serves many of them. Positions are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CRawFileReader {
public:
    CRawFileReader() = default;
    ~CRawFileReader() { Close(); }
    CRawFileReader(const CRawFileReader&) = delete;
    CRawFileReader& operator=(const CRawFileReader&) = delete;

    // Opens the file read-only; FALSE with errno kept in ErrorCode().
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    uint64_t Size() const { return m_size; }
    int ErrorCode() const { return m_errno; }

    // Copies up to n bytes from pos into dst; returns the bytes copied (fewer at the end of
    // the file or on a read error).
    size_t ReadAt(uint64_t pos, void* dst, size_t n)
    {
        // Most reads (a record's head, then the record) lie inside the window.
        if (pos < m_size && pos >= m_windowStart && pos - m_windowStart <= m_windowLength &&
            n <= m_windowLength - (pos - m_windowStart)) {
            std::memcpy(dst, m_window.data() + (pos - m_windowStart), n);
            return n;
        }
        return ReadAcross(pos, dst, n);
    }

    // The n <= kViewBytes bytes from pos where they lie in the window (read anew from pos when
    // they do not), so a record is checked and read without a copy; nullptr when fewer than n
    // bytes are left or they cannot be read. Valid until the next read. At least kViewBytes
    // bytes can be read from the pointer: those past the bytes read are zeros.
    const uint8_t* View(uint64_t pos, size_t n)
    {
        const uint64_t at = pos - m_windowStart; // wraps past the length when pos lies before the window
        if (pos < m_size && at < m_windowLength && n <= m_windowLength - at)
            return m_window.data() + at;
        return ViewAcross(pos, n);
    }
    static constexpr size_t kViewBytes = 51200;
    // The bytes of the window from a view's first byte on; the view must come from the last
    // read. A longer view at the same place needs no new check when it is within them.
    size_t HeldFrom(const uint8_t* view) const { return m_windowLength - static_cast<size_t>(view - m_window.data()); }

private:
    size_t ReadAcross(uint64_t pos, void* dst, size_t n);
    const uint8_t* ViewAcross(uint64_t pos, size_t n);
    bool Fill(uint64_t pos);

    int m_fd = -1;
    uint64_t m_size = 0;
    int m_errno = 0;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    size_t m_windowLength = 0;
};
