/*
 * Frames a payload as a record: BuildRecord pads it to whole words, fills in the header, lays the
 * clock over the payload and sums the result. The checksum must come last because it covers the
 * size word and clock, including a replaced size word. BuildRecordOfSize works back from a total
 * size to a zero payload and passes it on.
 */
#include "testsupport/RecordBuilder.h"

#include <stdexcept>

namespace testsupport {
namespace {

// Keeps the two lowest decimal digits, one per nibble: 24 becomes 2 * 16 + 4 = 0x24.
uint8_t Bcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) * 16 + v % 10); }

void Put16(Bytes& b, size_t off, uint16_t v)
{
    b[off] = static_cast<uint8_t>(v);
    b[off + 1] = static_cast<uint8_t>(v >> 8);
}

// Adds little-endian words to the seed and keeps the low 16 bits. A 6-byte record with id 0x10
// sums 0xB58C + 0x10A5 + 0x0003 = 0xC634.
uint16_t Sum(const Bytes& b, size_t words)
{
    uint32_t s = 0xB58C;
    for (size_t i = 0; i < words; ++i)
        s += static_cast<uint32_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return static_cast<uint16_t>(s);
}

bool CarriesClock(uint8_t id)
{
    switch (id) {
    case 0x01: case 0x11: case 0x12: case 0x20: case 0x21: case 0x22: case 0x23: case 0x24:
    case 0x25: case 0x26: case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x31: case 0x40:
    case 0x41: case 0x50: case 0x6A: case 0x70: case 0x80: case 0x81:
        return true;
    default:
        return false;
    }
}

bool CarriesMilliseconds(uint8_t id) { return id == 0x2A || id == 0x2B || id == 0x6A; }

} // namespace

std::array<uint8_t, 6> EncodeBcdClock(const SYSTEMTIME& t)
{
    return {Bcd(t.wMinute), Bcd(t.wSecond), Bcd(t.wDay), Bcd(t.wHour), Bcd(t.wYear % 100), Bcd(t.wMonth)};
}

Bytes BuildRecord(uint8_t id, std::span<const uint8_t> payload, const RecordOptions& options)
{
    const bool checksumAfterSize = id == 0x35;
    const size_t body = 4 + payload.size() + (payload.size() & 1);
    // For 0x35 one more word ends the declared size; the checksum covers the words before it.
    const size_t total = body + (checksumAfterSize ? 2 : 0) + 2;
    Bytes r(total, 0);
    r[0] = 0xA5;
    r[1] = id;
    std::copy(payload.begin(), payload.end(), r.begin() + 4);
    const size_t words = total / 2;

    // For id 0x35 with a 10-byte payload, total is 18 bytes or 9 words: the size word says 8, the
    // sum covers 7, a zero word sits at offset 14 and the checksum at 16.
    Put16(r, 2, options.sizeWord ? *options.sizeWord : static_cast<uint16_t>(checksumAfterSize ? words - 1 : words));

    // A clock given for an id outside the list is ignored without an error.
    if (options.clock && CarriesClock(id)) {
        // The offset where the clock ends; the checksum word must still fit behind it.
        const size_t need = CarriesMilliseconds(id) ? 12 : 10;
        if (r.size() < need + 2)
            throw std::invalid_argument("payload too short for the record clock");
        auto bcd = EncodeBcdClock(*options.clock);
        std::copy(bcd.begin(), bcd.end(), r.begin() + 4);
        if (CarriesMilliseconds(id))
            Put16(r, 10, options.clock->wMilliseconds);
    }

    const size_t covered = body / 2;
    uint16_t sum = Sum(r, covered);
    if (options.badChecksum)
        ++sum;
    Put16(r, r.size() - 2, sum);
    return r;
}

Bytes BuildRecordOfSize(uint8_t id, size_t totalBytes, const RecordOptions& options)
{
    const size_t overhead = id == 0x35 ? 8 : 6;
    if (totalBytes < overhead || (totalBytes & 1))
        throw std::invalid_argument("record size must be even and hold the frame");
    Bytes payload(totalBytes - overhead);
    return BuildRecord(id, payload, options);
}

} // namespace testsupport
