// Gives a random record a frame that passes the record check, so that the fuzzers reach the
// decoders behind it: sync byte, size word (where the id has one) and the checksum where the
// record's size puts it.
#pragma once

#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"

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

// Frames, in place, a stream of records that mutation has changed, so that the records it
// keeps pass their checks: each one found where the walk expects a record (at the start and
// right behind the record before) that begins with the sync byte gets the checksum its size
// calls for, the size taken from its id's rule or its size word as the readers take it. A byte
// that starts no record that fits is garbage, and the walk goes on at the next one. Contents and
// sizes stay as the mutation left them.
inline void FrameStream(std::vector<uint8_t>& b)
{
    size_t pos = 0;
    while (pos + 4 <= b.size()) {
        uint8_t* r = b.data() + pos;
        const int size = r[0] == RECORD_SYNC ? GetRecordSize(r) : 0;
        // 0x35 keeps its checksum in the word after the declared size.
        const bool after = r[1] == REC_WAVE_PROCESSING;
        const size_t span = static_cast<size_t>(size) + (after ? 2 : 0);
        if (size < 8 || (size & 1) || span > b.size() - pos) {
            ++pos;
            continue;
        }
        bytes::PutU16(r, span - 2, RecordChecksum(r, size / 2 - 1));
        pos += span;
    }
}

} // namespace fuzzframe
