// Read-only memory mapping of a whole file, owned by one object (RAII).
//
// A mapped file that shrinks while it is mapped (another program rewrites it, a network or
// removable disk goes away) would make the next read of a page past its new end raise
// SIGBUS. Every live mapping is therefore registered, and a SIGBUS handler (installed with
// the first mapping, passing faults elsewhere on to the handler it replaced) maps zero-filled
// pages over the rest of the mapping that holds the fault and marks it damaged. The reader
// goes on over zeros, which hold no records, and asks IsDamaged() to tell the user that the
// file changed or could not be read while open.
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
    // path, anything but a regular file, an empty file or a mapping failure; errno then
    // tells why (ENOMEM when the address space ran out).
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    const uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }

    // True when the file shrank below the mapped size or a read of the mapping failed since
    // Open: some of the mapped bytes are zeros instead of the file's contents.
    bool IsDamaged() const;

    // True when [p, p + n) overlaps a live mapping that IsDamaged; for readers that hold only
    // a pointer into the mapping.
    static bool IsRangeDamaged(const void* p, size_t n);

    struct Slot; // registry entry, defined with the registry

private:
    int m_fd = -1;
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    Slot* m_slot = nullptr; // this mapping's registry entry while open
};
