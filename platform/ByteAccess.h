// Little-endian field access at any offset. Records lie at odd offsets, so fields are
// never read through a cast pointer to a wider type.
#pragma once

#include <cstdint>
#include <cstring>

namespace bytes {

// No accessor here checks bounds: the caller makes sure that off plus the field's width stays
// inside the buffer.
inline uint8_t U8(const void* p, size_t off = 0) { return static_cast<const uint8_t*>(p)[off]; }

// Puts the value together from single bytes, so the host's byte order does not matter: bytes 34 12
// give 0x1234.
inline uint16_t U16(const void* p, size_t off = 0)
{
    const auto* b = static_cast<const uint8_t*>(p) + off;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t U32(const void* p, size_t off = 0)
{
    const auto* b = static_cast<const uint8_t*>(p) + off;
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline uint64_t U64(const void* p, size_t off = 0)
{
    // The high half must be 64 bits wide before the shift, as shifting a 32-bit value by 32 is
    // undefined.
    return static_cast<uint64_t>(U32(p, off)) | (static_cast<uint64_t>(U32(p, off + 4)) << 32);
}

// The signed reads reinterpret the unsigned ones: bytes FF FF are 65535 from U16 and -1 from I16.
inline int8_t I8(const void* p, size_t off = 0) { return static_cast<int8_t>(U8(p, off)); }
inline int16_t I16(const void* p, size_t off = 0) { return static_cast<int16_t>(U16(p, off)); }
inline int32_t I32(const void* p, size_t off = 0) { return static_cast<int32_t>(U32(p, off)); }
inline int64_t I64(const void* p, size_t off = 0) { return static_cast<int64_t>(U64(p, off)); }

inline float F32(const void* p, size_t off = 0)
{
    uint32_t u = U32(p, off);
    float f;
    // Copies the bits, where a cast would convert the number: 0x3F800000 becomes 1.0f, not
    // 1065353216.0f.
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline double F64(const void* p, size_t off = 0)
{
    uint64_t u = U64(p, off);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

inline void PutU8(void* p, size_t off, uint8_t v) { static_cast<uint8_t*>(p)[off] = v; }

inline void PutU16(void* p, size_t off, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p) + off;
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(void* p, size_t off, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p) + off;
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutU64(void* p, size_t off, uint64_t v)
{
    PutU32(p, off, static_cast<uint32_t>(v));
    PutU32(p, off + 4, static_cast<uint32_t>(v >> 32));
}

// The cast wraps modulo 65536, so -2 is stored as FE FF and I16 reads -2 back.
inline void PutI16(void* p, size_t off, int16_t v) { PutU16(p, off, static_cast<uint16_t>(v)); }
inline void PutI32(void* p, size_t off, int32_t v) { PutU32(p, off, static_cast<uint32_t>(v)); }

inline void PutF32(void* p, size_t off, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    PutU32(p, off, u);
}

inline void PutF64(void* p, size_t off, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    PutU64(p, off, u);
}

} // namespace bytes
