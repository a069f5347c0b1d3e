/*
 * Holds the size rules of the record ids and the checks that decide whether bytes form a whole
 * record. One direction computes a size, from a record's own header or from beam and cell counts;
 * the other recovers counts from a size. The id sets are constexpr bit tables behind the small
 * predicate functions, and the functions share no mutable state. Both validators pass through
 * FrameFits first, so the header is known to be readable and the id known before the checksum
 * position is worked out.
 */
#include "records/RecordFrame.h"

#include "platform/ByteAccess.h"

#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// Counts of record id 0x51, packed into byte 2: bits 0-1 first count - 1, bits 2-4 second - 1.
int LvVelocitySize(uint8_t counts)
{
    // Both counts are stored less one, so neither can be zero and the smallest result is 1 * 1 * 4
    // + 6 = 10 bytes. For example 0x0A gives first 3 and second 3, hence 42 bytes. Bits 5-7 are
    // ignored.
    int first = (counts & 0x03) + 1;
    int second = ((counts >> 2) & 0x07) + 1;
    return first * second * 4 + 6;
}

// The filler byte, 1 or 0, that brings an odd byte count up to a whole 16-bit word. It works from
// the parity of the count alone, so 3 * x and x need the same pad.
constexpr int64_t Pad(int64_t x) { return x & 1; }
constexpr int64_t Even(int64_t bytes) { return bytes + (bytes & 1); }

// A size that no size word can declare (negative or above MAX_RECORD_SIZE) gives 0, which
// every caller takes as "no such record".
constexpr int RecordSizeOrZero(int64_t bytes)
{
    return bytes >= 0 && bytes <= MAX_RECORD_SIZE ? static_cast<int>(bytes) : 0;
}

// A count implied by a record size, never negative: (size - head) / per, 0 when the size is
// not one a record can have or is shorter than the head.
constexpr int CountFromSize(int size, int64_t head, int64_t per)
{
    // The per test comes before the division it protects. The division truncates, so a filler byte
    // is dropped where per is above 1: size 42 with head 32 and per 3 gives 10 / 3 = 3.
    if (size < 0 || size > MAX_RECORD_SIZE || per <= 0 || size < head)
        return 0;
    return static_cast<int>((size - head) / per);
}

} // namespace

int GetRecordSize(const void* record)
{
    // Needs bytes 1 to 3 readable and checks nothing itself; FrameFits tests the length before
    // calling. The result may be 0 or larger than the data at hand, so callers must compare it
    // with what they can read.
    const uint8_t id = bytes::U8(record, 1);
    switch (id) {
    case REC_PV_VELOCITY:
    case REC_WAVE_DATA_EXT:
        return 24;
    case REC_LV_VELOCITY:
        return LvVelocitySize(bytes::U8(record, 2));
    default:
        return 2 * bytes::U16(record, 2);
    }
}

int GetExpectedRecordSize(unsigned id, unsigned a, unsigned b)
{
    // 64-bit arithmetic: 32-bit beams and cells from a file cannot overflow it.
    const int64_t ia = a, ib = b, ic = ia * ib;
    int64_t size = 0;
    switch (id) {
    case REC_USER_CONFIG: size = 512; break;
    // With 3 beams this is 9 + 1 + 32 = 42 bytes, the pad making up for the odd 9.
    case REC_VELOCITY: size = 3 * ia + Pad(ia) + 32; break;
    case REC_SENSOR: size = 32; break;
    case REC_ID_03: size = 6148; break;
    case REC_HEAD_CONFIG: size = 224; break;
    case REC_HARDWARE_CONFIG: size = 48; break;
    case REC_DIAG_HEADER: size = 36; break;
    case REC_PROBE_CHECK: size = ic + Pad(ic) + 10; break;
    case REC_PV_VELOCITY_1BEAM: size = 16; break;
    case REC_PV_VELOCITY_2BEAM: size = 20; break;
    case REC_PV_VELOCITY: size = 4 * ia + 12; break;
    case REC_PV_SYSTEM: size = 28; break;
    case REC_PV_VELOCITY_HEADER: size = 42; break;
    case REC_PROFILE_EXT: size = 3 * ic + Pad(ic) + 120; break;
    case REC_PROFILE: size = 3 * ic + Pad(ic) + 32; break;
    // The ids with a fixed beam count ignore a: 6 bytes per cell here is the 3 bytes per beam and
    // cell of REC_PROFILE taken for two beams.
    case REC_PROFILE_2BEAM: size = 6 * ib + 32; break;
    case REC_PROFILE_1BEAM: size = 3 * ib + Pad(ib) + 32; break;
    case REC_LARGE_PROFILE: size = 3 * ic + Pad(ic) + 120; break;
    case REC_PROFILE_EXT_2BEAM: size = 6 * ib + 120; break;
    case REC_PROFILE_EXT_1BEAM: size = 3 * ib + Pad(ib) + 120; break;
    case REC_PROFILE_ALT: size = 3 * ic + Pad(ic) + 32; break;
    case REC_PROFILE_COMPACT: size = ic + Pad(ic) + 120; break;
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE: size = 4 * ic + 56; break;
    case REC_WAVE_DATA: size = 24; break;
    case REC_WAVE_HEADER: size = 60; break;
    case REC_WAVE_PROCESSING: size = 206; break;
    case REC_WAVE_DATA_EXT: size = 24; break;
    case REC_WAVE_DATA_CELLS: size = 4 * ic + 40; break;
    case REC_TWO_BEAM_PROFILE: size = 3 * ic + Pad(ic) + 30; break;
    case REC_RAW_AMPLITUDE: size = ic + Pad(ic) + 34; break;
    case REC_STAGE: size = ib + Pad(ib) + 34; break;
    case REC_LV_HEADER: size = 42; break;
    case REC_LV_VELOCITY: size = 4 * ic + 6; break;
    case REC_WAVE_PARAMS: size = 80; break;
    case REC_WAVE_BANDS: size = 48; break;
    case REC_ENERGY_SPECTRUM: size = 2 * ib + 44; break;
    case REC_FOURIER_SPECTRUM: size = 8 * ib + 32; break;
    case REC_DIST_SERIES_A: size = 4 * ib + 26; break;
    case REC_DIST_SERIES_B: size = 10 * ib + 26; break;
    case REC_DIST_SERIES_AB: size = 6 * ib + 26; break;
    case REC_ID_68: size = 26 * ib + 20; break;
    // ib * (7 * ia + 8) is odd exactly when ia and ib are both odd, which is why Pad(ic) fits. For
    // 3 beams and 5 cells: 5 * 29 + 1 + 16 = 162.
    case REC_PROCESSED_CURRENT: size = ib * (7 * ia + 8) + Pad(ic) + 16; break;
    case REC_VELOCITY_EXT: size = 3 * ia + Pad(ia) + 68; break;
    case REC_INS_DATA: size = 86; break;
    case REC_DIAG_DATA: size = 3 * ia + Pad(ia) + 32; break;
    case REC_BURST_VELOCITY: size = 3 * ia + Pad(ia) + 42; break;
    case REC_HARDWARE_CONFIG_ALT: size = 48; break;
    default: size = 0; break; // 0x0F, 0xAE, 0xB0 and unknown ids have no size rule
    }
    // A result of 0 means either no rule for the id or counts too large for a record: REC_PROFILE
    // with 3 beams and 20000 cells comes to 180032 bytes and so gives 0.
    return RecordSizeOrZero(Even(size));
}

int GetInsRecordSize(uint8_t subType)
{
    // The size depends on the sub type, whereas GetExpectedRecordSize has the single value 86 for
    // REC_INS_DATA. An unlisted sub type gives 0.
    switch (subType) {
    case 0xC3: return 72;
    case 0xCC: return 86;
    case 0xD2:
    case 0xD3: return 50;
    default: return 0;
    }
}

int GetPredictedRecordSize(unsigned id, unsigned n)
{
    const int64_t in = n;
    int64_t size = 0;
    switch (id) {
    case REC_USER_CONFIG: size = 40; break;
    case REC_PROFILE_EXT:
    case REC_PROFILE:
    case REC_PROFILE_1BEAM:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_EXT_2BEAM:
    case REC_PROFILE_EXT_1BEAM: size = 72 * in + 76; break;
    case REC_WAVE_PARAMS: size = 120; break;
    case REC_WAVE_BANDS: size = 78; break;
    case REC_ENERGY_SPECTRUM: size = 5 * in + 42; break;
    case REC_FOURIER_SPECTRUM: size = 16 * in + 184; break;
    default: size = 0; break;
    }
    // 64-bit arithmetic for any n; a size beyond int gives 0.
    size = Even(size);
    // The limit here is int, not MAX_RECORD_SIZE, so the result can exceed what a size word can
    // declare: REC_PROFILE with n = 2000 gives 144076.
    return size <= std::numeric_limits<int>::max() ? static_cast<int>(size) : 0;
}

int GetBeamsFromSize(unsigned id, int size)
{
    // Where the id itself fixes the beam count, size is not looked at, even when it is out of
    // range. Ids not listed give 0, REC_PROFILE_EXT among them, and GetCellsFromSize turns that 0
    // into 0 cells for it.
    switch (id) {
    case REC_VELOCITY:
    case REC_DIAG_DATA: return CountFromSize(size, 32, 3);
    case REC_PV_VELOCITY: return CountFromSize(size, 12, 4);
    case REC_VELOCITY_EXT: return CountFromSize(size, 68, 3);
    case REC_BURST_VELOCITY: return CountFromSize(size, 42, 3);
    case REC_PV_VELOCITY_1BEAM:
    case REC_PROFILE_1BEAM:
    case REC_PROFILE_EXT_1BEAM: return 1;
    case REC_PV_VELOCITY_2BEAM:
    case REC_PROFILE_2BEAM:
    case REC_PROFILE_EXT_2BEAM:
    case REC_TWO_BEAM_PROFILE: return 2;
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_ALT:
    case REC_PROFILE_COMPACT:
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE: return 3;
    default: return 0;
    }
}

int GetCellsFromSize(unsigned id, int size, int beams)
{
    // A beam count of 0 or less from a damaged record gives 0 cells (and no division by zero).
    auto per = [size, beams](int64_t head, int64_t perBeam) {
        // Inverts the size rule: REC_PROFILE of 122 bytes with 3 beams gives (122 - 32) / 9 = 10
        // cells.
        return beams > 0 ? CountFromSize(size, head, perBeam * beams) : 0;
    };
    switch (id) {
    case REC_PROFILE_EXT:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_EXT_2BEAM:
    case REC_PROFILE_EXT_1BEAM: return per(120, 3);
    case REC_PROFILE:
    case REC_PROFILE_2BEAM:
    case REC_PROFILE_1BEAM:
    case REC_PROFILE_ALT: return per(32, 3);
    case REC_PROFILE_COMPACT: return per(120, 1);
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE: return per(56, 4);
    case REC_TWO_BEAM_PROFILE: return per(30, 3);
    case REC_RAW_AMPLITUDE: return per(34, 1);
    // The rule for this id has no beam factor, so beams is not used and a count of 0 does no harm.
    case REC_STAGE: return CountFromSize(size, 34, 1);
    // Ids without a cell rule count as one cell, not zero, whatever size and beams hold.
    default: return 1;
    }
}

namespace {

// One bit per id for each id predicate, built once from the catalogue's lists.
struct IdSet {
    // Id n is bit n % 64 of word n / 64; 0x6A (106) is bit 42 of word 1.
    uint64_t bits[4] = {};
    constexpr IdSet(std::initializer_list<std::pair<unsigned, unsigned>> ranges)
    {
        // Both ends of a range are included. The sets are constexpr, so a range reaching past 0xFF
        // would index outside bits and fail to compile.
        for (auto [lo, hi] : ranges)
            for (unsigned id = lo; id <= hi; ++id)
                bits[id >> 6] |= uint64_t{1} << (id & 63);
    }
    // The range test must come first, since it keeps a larger id from indexing past bits.
    constexpr bool Has(unsigned id) const { return id < 256 && ((bits[id >> 6] >> (id & 63)) & 1u); }
};

// FrameFits refuses ids outside this set, so a record whose id is missing here fails validation
// even with a matching checksum. REC_XB3RP_CONFIG (0xB0) is not in it.
constexpr IdSet kKnownIds{{0x00, 0x09}, {0x0F, 0x12}, {0x20, 0x26}, {0x28, 0x2B}, {0x30, 0x31}, {0x35, 0x36},
                          {0x39, 0x39}, {0x40, 0x42}, {0x50, 0x51}, {0x60, 0x63}, {0x65, 0x68}, {0x6A, 0x6A},
                          {0x70, 0x71}, {0x80, 0x81}, {0xAE, 0xAE}, {0xFD, 0xFD}};
constexpr IdSet kDataIds{{0x01, 0x03}, {0x07, 0x09}, {0x10, 0x12}, {0x20, 0x26}, {0x28, 0x2B}, {0x30, 0x31},
                         {0x36, 0x36}, {0x39, 0x39}, {0x40, 0x42}, {0x50, 0x51}, {0x6A, 0x6A}, {0x70, 0x71},
                         {0x80, 0x81}};
constexpr IdSet kProfileIds{{0x20, 0x26}, {0x28, 0x2B}, {0x40, 0x42}, {0x6A, 0x6A}};
// The sets overlap: 0x6A is a data, profile and processed id at once, so these tests cannot be
// used as exclusive alternatives.
constexpr IdSet kProcessedIds{{0x35, 0x35}, {0x60, 0x63}, {0x65, 0x68}, {0x6A, 0x6A}};
constexpr IdSet kMillisecondIds{{0x2A, 0x2B}, {0x6A, 0x6A}};
// Being a profile id does not imply being in this set: 0x42 is in kProfileIds but not here.
constexpr IdSet kClockIds{{0x01, 0x01}, {0x11, 0x12}, {0x20, 0x26}, {0x28, 0x2B}, {0x31, 0x31}, {0x40, 0x41},
                          {0x50, 0x50}, {0x6A, 0x6A}, {0x70, 0x70}, {0x80, 0x81}};

} // namespace

BOOL IsKnownRecordId(unsigned id) { return kKnownIds.Has(id); }
BOOL IsDataRecordId(unsigned id) { return kDataIds.Has(id); }
BOOL IsProfileRecordId(unsigned id) { return kProfileIds.Has(id); }
BOOL IsProcessedRecordId(unsigned id) { return kProcessedIds.Has(id); }
BOOL HasMillisecondsField(unsigned id) { return kMillisecondIds.Has(id); }
BOOL HasRecordClockId(unsigned id) { return kClockIds.Has(id); }

namespace {

// The checks of the frame before its checksum: the id and size word readable, the id known,
// the size in range.
bool FrameFits(const void* record, size_t available)
{
    // Four bytes cover the id and the size word, which GetRecordSize reads next.
    if (record == nullptr || available < 4)
        return false;
    const int size = GetRecordSize(record);
    // Sizes from GetRecordSize are even, so the smallest one accepted is 8 bytes. Whether the
    // record fits in available is left to the callers, because the checksum position differs by
    // id.
    return IsKnownRecordId(bytes::U8(record, 1)) && size >= 7 && size <= MAX_RECORD_SIZE;
}

} // namespace

ScannedFrame CheckScannedFrame(const void* record, size_t available)
{
    // A frame IsRecordValid refuses whatever its checksum.
    if (!FrameFits(record, available))
        return ScannedFrame::kInvalid;
    const unsigned id = bytes::U8(record, 1);
    // The test below compares values, not ids: a REC_PV_VELOCITY record, always 24 bytes, needs no
    // full check when its size word happens to be 12.
    const int size = GetRecordSize(record);
    // The scanner's check is IsRecordValid's where the checksum word ends the record its size
    // word gives.
    if (id == REC_WAVE_PROCESSING || size != 2 * bytes::U16(record, 2))
        return ScannedFrame::kCheckInFull;
    if (static_cast<size_t>(size) > available)
        return ScannedFrame::kInvalid;
    return ScannedFrame::kValid;
}

BOOL IsRecordValid(const void* record, size_t available)
{
    if (!FrameFits(record, available))
        return FALSE;
    const unsigned id = bytes::U8(record, 1);
    const int size = GetRecordSize(record);
    // Size in words, at least 4 after FrameFits, so half - 1 below stays positive.
    const int half = size / 2;
    // Id 0x35 keeps its checksum in the word after the declared size.
    const int checkIndex = id == REC_WAVE_PROCESSING ? half : half - 1;
    // The checksum word must be readable as a whole. A 206-byte record of id 0x35 has checkIndex
    // 103 and needs 208 bytes; any other id of that size needs 206.
    if (2 * static_cast<size_t>(checkIndex) + 2 > available)
        return FALSE;
    // The sum takes in half - 1 words for both layouts, so for 0x35 the last word inside the
    // declared size is not part of it.
    return bytes::U16(record, 2 * static_cast<size_t>(checkIndex)) == RecordChecksum(record, half - 1);
}
