// Bounded field reads of one record for the line writers: a field that does not lie wholly
// inside the record reads as 0, so a short or damaged record never reads past its end.
#pragma once

#include "platform/ByteAccess.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CRecordFields {
public:
    explicit CRecordFields(std::span<const uint8_t> record) : m_r(record) {}

    size_t Size() const { return m_r.size(); }
    bool Holds(size_t off, size_t n) const { return off <= m_r.size() && n <= m_r.size() - off; }
    uint8_t U8(size_t off) const { return Holds(off, 1) ? m_r[off] : 0; }
    int8_t I8(size_t off) const { return static_cast<int8_t>(U8(off)); }
    uint16_t U16(size_t off) const { return Holds(off, 2) ? bytes::U16(m_r.data(), off) : 0; }
    int16_t I16(size_t off) const { return static_cast<int16_t>(U16(off)); }
    uint32_t U32(size_t off) const { return Holds(off, 4) ? bytes::U32(m_r.data(), off) : 0; }
    int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
    float F32(size_t off) const { return Holds(off, 4) ? bytes::F32(m_r.data(), off) : 0.0f; }
    const uint8_t* Data() const { return m_r.data(); }

private:
    std::span<const uint8_t> m_r;
};
