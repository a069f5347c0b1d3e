// The archive that workspace files and every Serialize read and write. Its byte format is
// the one of the Windows program's workspace files, so files move both ways: little-endian
// scalars, BOOL as 4 bytes, bool as 1 byte, IEEE floats and doubles, and strings with the
// length prefix of that format, narrow (Windows-1252) or wide (UTF-16LE). Texts are UTF-8
// in memory.
//
// A storing archive appends to its own byte vector; a loading archive reads a byte span
// (or bytes it read from a file). Every read is checked against the bytes left: a short or
// damaged archive throws CArchiveException and never allocates more than the remaining
// bytes could hold.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        endOfFile,   // a read needed more bytes than are left
        badLength,   // a length or count larger than the bytes left could hold
        readOnly,    // a store into a loading archive
        writeOnly,   // a load from a storing archive
        fileError,   // the archive's file could not be read or written
        badClass,    // a class name the reader does not know
    };

    // The message names what was being read or written and the byte offset.
    CArchiveException(Cause cause, const std::string& what, size_t offset);

    Cause GetCause() const { return m_cause; }
    size_t GetOffset() const { return m_offset; }

private:
    Cause m_cause;
    size_t m_offset;
};

class CArchive {
public:
    // A storing archive over an empty byte vector.
    CArchive();
    // A loading archive over the bytes, which must outlive the archive.
    explicit CArchive(std::span<const uint8_t> data);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    CArchive(CArchive&& other) noexcept;
    CArchive& operator=(CArchive&& other) noexcept;
    ~CArchive() = default;

    // Largest file LoadFromFile reads: workspaces are far smaller, and a damaged or wrong
    // file must not make it read gigabytes into memory.
    static constexpr uint64_t MAX_FILE_BYTES = uint64_t{256} << 20;

    // A loading archive over the whole contents of the file; throws (fileError, with the
    // path) when the file cannot be read or is larger than MAX_FILE_BYTES.
    static CArchive LoadFromFile(const std::filesystem::path& path);
    // Writes the stored bytes through AtomicFile: a temporary file beside the path renamed
    // into place, so a failure leaves any previous file untouched; throws (fileError, with
    // the path and the system's error text) on failure. Only for storing archives.
    void SaveToFile(const std::filesystem::path& path) const;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Storing: the bytes written so far.
    const std::vector<uint8_t>& GetBuffer() const { return m_out; }
    // Loading: the read position and the bytes after it.
    size_t GetPosition() const { return m_pos; }
    size_t BytesLeft() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

    // Raw bytes.
    void Write(const void* data, size_t n);
    void Read(void* data, size_t n);

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v);   // 1 byte
    CArchive& operator<<(bool v);   // 1 byte, 0 or 1
    CArchive& operator<<(WORD v);
    CArchive& operator<<(int16_t v);
    CArchive& operator<<(int32_t v); // also BOOL
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(int64_t v);
    CArchive& operator<<(uint64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    // Plain ASCII narrow, any other text wide. Invalid UTF-8 bytes become U+FFFD.
    CArchive& operator<<(const std::string& v);
    CArchive& operator<<(const char* v);

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(bool& v);  // any nonzero byte is true
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(int16_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int64_t& v);
    CArchive& operator>>(uint64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    // Narrow text is read as Windows-1252, wide text as UTF-16LE (unpaired surrogates
    // become U+FFFD); both come back as UTF-8.
    CArchive& operator>>(std::string& v);

    // Object counts of collections: a WORD, or 0xFFFF followed by a DWORD for counts from
    // 0xFFFF up (and 0xFFFFFFFF followed by a uint64 beyond that).
    void WriteCount(uint64_t count);
    // Reads a count and refuses (badLength) one whose items, each at least minItemBytes
    // long (1 when 0 is given), could not fit in the bytes left.
    uint64_t ReadCount(size_t minItemBytes = 1);

private:
    void CheckStoring(const char* what) const;
    void CheckLoading(const char* what) const;
    // Throws endOfFile unless n bytes are left.
    void Need(size_t n, const char* what) const;
    const uint8_t* Take(size_t n, const char* what);
    void WriteStringLength(uint64_t length, bool wide);
    uint64_t ReadStringLength(bool& wide);

    bool m_storing;
    std::vector<uint8_t> m_out;   // storing: the bytes written
    std::vector<uint8_t> m_owned; // loading from a file: its bytes
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};

// Text conversions the archive uses, also for other readers of Windows texts.
std::string Windows1252ToUtf8(std::span<const uint8_t> text);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
