// Gives a random record a frame that passes the record check, so that the fuzzers reach the
// decoders behind it: sync byte, size word (where the id has one) and the checksum where the
// record's size puts it.
#pragma once

#include "ByteAccess.h"
#include "RecordFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzframe {

inline bool HasSizeWord(uint8_t id)
{
    switch (id) {
    case REC_PV_VELOCITY_1BEAM:
    case REC_PV_VELOCITY_2BEAM:
    case REC_PV_VELOCITY:
    case REC_WAVE_DATA_EXT:
    case REC_LV_VELOCITY:
        return false;
    default:
        return true;
    }
}

inline void Frame(std::vector<uint8_t>& r)
{
    if (r.size() & 1)
        r.pop_back();
    if (r.size() < 8)
        return;
    r[0] = RECORD_SYNC;
    if (HasSizeWord(r[1]))
        bytes::PutU16(r.data(), 2, static_cast<uint16_t>(std::min<size_t>(r.size() / 2, 0xFFFF)));
    const int size = GetRecordSize(r.data());
    if (size < 8 || static_cast<size_t>(size) > r.size())
        return;
    bytes::PutU16(r.data(), static_cast<size_t>(size) - 2, RecordChecksum(r.data(), size / 2 - 1));
}

// Writes sync, id, size word and checksum of a record of size bytes (even, at least 4) that
// lies at offset in b.
inline void FrameAt(std::vector<uint8_t>& b, size_t offset, uint8_t id, size_t size)
{
    uint8_t* r = b.data() + offset;
    r[0] = RECORD_SYNC;
    r[1] = id;
    bytes::PutU16(r, 2, static_cast<uint16_t>(size / 2));
    bytes::PutU16(r, size - 2, RecordChecksum(r, static_cast<int>(size / 2 - 1)));
}

} // namespace fuzzframe
