// Reads and writes of the packed boundary records by byte offset. The records are unaligned, so every
// value goes through memcpy; the host is little-endian like the records.
#pragma once

#include "flowkit/include/Flowkit64.h"

#include <cstddef>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the boundary records are little-endian");

namespace flowkit {

template <typename T>
T LoadAt(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void StoreAt(void* record, size_t offset, T value)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

// Copies a whole array field of `size` bytes out of a record.
inline void LoadArray(const void* record, size_t offset, void* out, size_t size)
{
    std::memcpy(out, static_cast<const unsigned char*>(record) + offset, size);
}

inline void StoreArray(void* record, size_t offset, const void* in, size_t size)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, in, size);
}

} // namespace flowkit
