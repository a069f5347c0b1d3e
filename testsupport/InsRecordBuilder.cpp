/*
 * Lays the record out in a buffer whose indexes equal the record offsets, then hands the bytes
 * between the frame header and the frame checksum to BuildRecord, which makes the frame anew. The
 * Put helpers store values low byte first whatever the host's byte order and do no bounds check,
 * so the buffer must already span the data type's layout. The inner checksum is a plain byte sum,
 * separate from the frame checksum.
 */
#include "testsupport/InsRecordBuilder.h"

#include <cstring>
#include <span>

namespace testsupport {
namespace {

void PutFloat(Bytes& b, size_t off, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutFloats(Bytes& b, size_t off, std::span<const float> values)
{
    for (size_t i = 0; i < values.size(); ++i)
        PutFloat(b, off + 4 * i, values[i]);
}

void PutWord(Bytes& b, size_t off, uint16_t v)
{
    b[off] = static_cast<uint8_t>(v);
    b[off + 1] = static_cast<uint8_t>(v >> 8);
}

void PutLong(Bytes& b, size_t off, uint32_t v)
{
    PutWord(b, off, static_cast<uint16_t>(v));
    PutWord(b, off + 2, static_cast<uint16_t>(v >> 16));
}

// 16-bit sum of count bytes from offset first, plus the requested error.
uint16_t InnerChecksum(const Bytes& b, size_t first, size_t count, int error)
{
    unsigned sum = 0;
    for (size_t i = first; i < first + count; ++i)
        sum += b[i];
    // A negative error wraps modulo 65536, so -1 stores one less than the true sum.
    return static_cast<uint16_t>(sum + static_cast<unsigned>(error));
}

} // namespace

size_t InsLayoutSize(uint8_t subType)
{
    switch (subType) {
    case 0xC3: return 72;
    case 0xCC: return 86;
    case 0xD2:
    case 0xD3: return 50;
    default: return 0;
    }
}

Bytes BuildInsRecord(const InsFields& f, const RecordOptions& options)
{
    const size_t layout = InsLayoutSize(f.subType);
    Bytes r(layout == 0 ? 50 : layout, 0); // whole record; the frame is rebuilt below
    r[4] = f.counter;
    r[5] = f.subType;
    switch (f.subType) {
    case 0xCC:
        PutFloats(r, 6, f.acceleration);
        PutFloats(r, 18, f.angularRate);
        PutFloats(r, 30, f.magnetometer);
        PutFloats(r, 42, f.orientation);
        PutLong(r, 78, f.timer);
        // The sum runs over offsets 5 to 80, starting at the data type byte, so it has to come
        // after the writes above.
        PutWord(r, 82, InnerChecksum(r, 5, 76, f.innerChecksumError));
        break;
    case 0xD2:
        PutFloats(r, 6, f.acceleration);
        PutFloats(r, 18, f.angularRate);
        PutFloats(r, 30, f.magnetometer);
        PutLong(r, 42, f.timer);
        PutWord(r, 46, InnerChecksum(r, 5, 40, f.innerChecksumError));
        break;
    case 0xD3:
        PutFloats(r, 6, f.deltaAngle);
        PutFloats(r, 18, f.deltaVelocity);
        PutFloats(r, 30, f.magneticField);
        PutLong(r, 42, f.timer);
        PutWord(r, 46, InnerChecksum(r, 5, 40, f.innerChecksumError));
        break;
    // The nine orientation floats fill offsets 30 to 65 and the timer 66 to 69; there is no inner
    // checksum here, so innerChecksumError has no effect.
    case 0xC3:
        PutFloats(r, 6, f.deltaAngle);
        PutFloats(r, 18, f.deltaVelocity);
        PutFloats(r, 30, f.orientation);
        PutLong(r, 66, f.timer);
        break;
    default:
        break;
    }

    const size_t total = f.totalBytes.value_or(r.size());
    Bytes payload(r.begin() + 4, r.end() - 2); // offsets 4 .. before the frame checksum
    // For 0xCC with a total of 60, the payload shrinks from 80 to 54 bytes (offsets 4 to 57),
    // which keeps the first four orientation values and drops the timer and inner checksum.
    payload.resize(total >= 6 ? total - 6 : 0, 0);
    return BuildRecord(kInsId, payload, options);
}

} // namespace testsupport
