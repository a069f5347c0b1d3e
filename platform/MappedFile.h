// Read-only memory mapping of a whole file, owned by one object (RAII).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the whole file read-only. Fails (false, nothing held) for a missing or unreadable
    // path, anything but a regular file, an empty file or a mapping failure.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    const uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }

private:
    int m_fd = -1;
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
};
