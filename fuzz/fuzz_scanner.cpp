// Feeds arbitrary bytes to the record scanner in every direction and to the single-record
// validator at every offset. Any record handed back must lie wholly inside the input and the
// get pointer must agree with the scan after every find.
//
// The cost stays linear in the input: the reference checksums come from one table of word
// sums, and the validator sums a long record in full only while a budget proportional to the
// input lasts (elsewhere it is shown a view too short for the record).

#include "core/SystemTime.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kPaddingBytes = 4096;
// Records up to this size are checksummed by the frame's own function as well as the table.
constexpr size_t kDirectChecksumBytes = 64;

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// The word sums of a block, for both parities of the first word's offset: the sum of any run
// of words costs two look-ups.
class WordSums {
public:
    WordSums(const uint8_t* d, size_t size) : m_data(d), m_prefix(size + 2, 0)
    {
        // m_prefix[i + 2] is the sum of the words at i, i - 2, i - 4, ... down to i % 2.
        for (size_t i = 0; i + 2 <= size; ++i)
            m_prefix[i + 2] = static_cast<uint16_t>(m_prefix[i] + bytes::U16(d, i));
    }

    // Sum (mod 65536) of the n words at p, p + 2, ...; p + 2n must not pass the block's end.
    uint16_t Sum(size_t p, size_t n) const { return static_cast<uint16_t>(m_prefix[p + 2 * n] - m_prefix[p]); }

    // Word nWords - 1 of the record at p is the seed plus the words before it.
    bool ChecksumValid(size_t p, size_t nWords) const
    {
        return nWords >= 1
            && bytes::U16(m_data, p + 2 * (nWords - 1)) == static_cast<uint16_t>(CHECKSUM_SEED + Sum(p, nWords - 1));
    }

private:
    const uint8_t* m_data;
    std::vector<uint16_t> m_prefix;
};

// A found record: inside the block, starting where a scan may start, whole and checksummed.
// direct: also checksummed by the frame's own function (found records that do not overlap).
size_t CheckRecord(const CQlDataBuffer& buf, const WordSums& sums, const BYTE* r, size_t size, size_t tail,
                   bool direct)
{
    Require(r >= buf.GetData());
    const auto offset = static_cast<size_t>(r - buf.GetData());
    Require(offset + tail <= size);
    Require(buf.GetLastRecord() == r);
    Require(r[0] == RECORD_SYNC && buf.IsWantedId(r[1]));
    const size_t n = r[1] == REC_WAVE_DATA_EXT ? 24 : 2 * static_cast<size_t>(bytes::U16(r, 2));
    Require(n >= 8 && offset + n <= size);
    Require(sums.ChecksumValid(offset, n / 2));
    if (direct)
        Require(IsRecordChecksumValid(r, static_cast<int>(n / 2)) == TRUE);
    Require(buf.GetCurrentPtr() == buf.GetData() + buf.GetPosition());
    return n;
}

void ScanWaveParams(CQlDataBuffer& buf, const WordSums& sums, size_t size, const CSystemTime& after)
{
    buf.SetPosition(0);
    size_t previous = 0;
    bool first = true;
    while (buf.FindWaveParamsAfter(after)) {
        const size_t pos = buf.GetPosition();
        Require(first || pos > previous);
        const BYTE* r = buf.FindNextRecord();
        Require(r == buf.GetData() + pos);
        CheckRecord(buf, sums, r, size, 11, false);
        Require(r[1] == REC_WAVE_PARAMS);
        previous = pos;
        first = false;
    }
    Require(buf.GetPosition() <= size);
}

// The scan as the frame defines it, a byte at a time with the checksum of every candidate
// (from the table; short ones also from the frame's function, which must agree).
size_t PlainCandidate(const uint8_t* d, const WordSums& sums, size_t size, size_t p, BYTE filter)
{
    if (size - p < 4 || d[p] != RECORD_SYNC)
        return 0;
    const BYTE id = d[p + 1];
    if (filter == CQlDataBuffer::ANY_RECORD_ID ? !IsKnownRecordId(id) : id != filter)
        return 0;
    const uint16_t words = bytes::U16(d, p + 2);
    const size_t n = id == REC_WAVE_DATA_EXT ? 24 : 2 * static_cast<size_t>(words);
    if ((id != REC_WAVE_DATA_EXT && (words == 0 || words == 0xFFFF)) || n < 8 || n > size - p)
        return 0;
    const bool valid = sums.ChecksumValid(p, n / 2);
    if (n <= kDirectChecksumBytes)
        Require((IsRecordChecksumValid(d + p, static_cast<int>(n / 2)) == TRUE) == valid);
    return valid ? n : 0;
}

// The scanner's forward finds equal the plain scan's, and each is a whole record. Forward
// finds do not overlap, so checksumming each in full with the frame's function is linear.
void ScanForward(CQlDataBuffer& buf, const WordSums& sums, const uint8_t* d, size_t size, BYTE filter)
{
    const BYTE* r = buf.FindFirstRecord(filter);
    size_t previousEnd = 0;
    for (size_t p = 0; p + 10 < size;) {
        const size_t n = PlainCandidate(d, sums, size, p, filter);
        if (n == 0) {
            ++p;
            continue;
        }
        Require(r == d + p);
        Require(CheckRecord(buf, sums, r, size, 11, true) == n);
        Require(p >= previousEnd);
        Require(buf.GetPosition() == p + n);
        previousEnd = p + n;
        r = buf.FindNextRecord();
        p += n;
    }
    Require(r == nullptr);
    Require(buf.GetPosition() <= size);
}

// The same backward: every candidate counts, so finds may overlap and their checksums come
// from the table.
void ScanBackward(CQlDataBuffer& buf, const WordSums& sums, const uint8_t* d, size_t size, BYTE filter)
{
    const BYTE* r = buf.FindLastRecord(filter);
    for (size_t p = size; p-- > 0;) {
        if (p + 10 <= size && PlainCandidate(d, sums, size, p, filter) != 0) {
            Require(r == d + p);
            CheckRecord(buf, sums, r, size, 10, false);
            Require(buf.GetPosition() == (p > 0 ? p - 1 : 0));
            r = buf.FindPrevRecord();
        }
    }
    Require(r == nullptr);
    Require(buf.GetPosition() == 0);
}

// Both directions on a scanner of its own.
void CompareWithPlainScan(const uint8_t* d, const WordSums& sums, size_t size, BYTE filter)
{
    CQlDataBuffer buf(d, size);
    ScanForward(buf, sums, d, size, filter);
    ScanBackward(buf, sums, d, size, filter);
}

// The single-record validator at every offset. Where it would sum a record longer than
// kDirectChecksumBytes it is given the whole rest of the input while the budget lasts, and
// otherwise a view of kDirectChecksumBytes, too short for the record; the walk starts at an
// offset taken from the input, so that the budget falls on different records.
void ValidateAtEveryOffset(const uint8_t* d, size_t size)
{
    if (size == 0)
        return;
    size_t budget = 4 * size;
    const size_t start = size >= 4 ? bytes::U16(d, size - 4) % size : 0;
    for (size_t k = 0; k < size; ++k) {
        const size_t i = (start + k) % size;
        const size_t available = size - i;
        // What the validator would sum: a known id with a record size that fits.
        size_t cost = 0;
        if (available >= 4 && IsKnownRecordId(d[i + 1])) {
            const int n = GetRecordSize(d + i);
            if (n > 0 && static_cast<size_t>(n) <= available)
                cost = static_cast<size_t>(n);
        }
        if (cost <= kDirectChecksumBytes) {
            IsRecordValid(d + i, available);
        } else if (cost <= budget) {
            budget -= cost;
            IsRecordValid(d + i, available);
        } else {
            Require(IsRecordValid(d + i, kDirectChecksumBytes) == FALSE);
        }
    }
}

CSystemTime TimeFrom(const uint8_t* data, size_t size)
{
    SYSTEMTIME st{};
    if (size >= 17) {
        st.wYear = bytes::U16(data, 1);
        st.wMonth = bytes::U16(data, 3);
        st.wDay = bytes::U16(data, 5);
        st.wHour = bytes::U16(data, 7);
        st.wMinute = bytes::U16(data, 9);
        st.wSecond = bytes::U16(data, 11);
        st.wMilliseconds = bytes::U16(data, 13);
    }
    return CSystemTime(st);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const BYTE filter = size > 0 ? data[0] : 0;

    const WordSums sums(data, size);
    CQlDataBuffer buf(data, size);
    ScanForward(buf, sums, data, size, CQlDataBuffer::ANY_RECORD_ID);
    ScanForward(buf, sums, data, size, filter);
    ScanBackward(buf, sums, data, size, CQlDataBuffer::ANY_RECORD_ID);
    ScanBackward(buf, sums, data, size, filter);
    ScanWaveParams(buf, sums, size, TimeFrom(data, size));
    ScanWaveParams(buf, sums, size, CSystemTime());

    buf.GetFirstRecordTime(filter);
    Require(buf.GetPosition() <= size);
    buf.GetLastRecordTime(filter);
    Require(buf.GetPosition() <= size);
    buf.GetFirstRecordTime(CQlDataBuffer::ANY_RECORD_ID);
    buf.GetLastRecordTime(CQlDataBuffer::ANY_RECORD_ID);

    // Stream moves from arbitrary offsets must stay inside the block.
    if (size >= 8) {
        const auto off = static_cast<std::streamoff>(bytes::I64(data, size - 8));
        for (auto way : {std::ios_base::beg, std::ios_base::cur, std::ios_base::end}) {
            buf.pubseekoff(off, way, std::ios_base::in);
            Require(buf.GetPosition() <= size);
            buf.sgetc();
            buf.sungetc();
            buf.sbumpc();
        }
    }

    ValidateAtEveryOffset(data, size);

    // The input followed by zeros, so that records longer than 2 KiB can fit and the
    // scanner's word sums for long candidates are used.
    if (size > 0) {
        std::vector<uint8_t> padded(size + kPaddingBytes, 0);
        std::copy(data, data + size, padded.begin());
        const WordSums paddedSums(padded.data(), padded.size());
        CompareWithPlainScan(padded.data(), paddedSums, padded.size(), CQlDataBuffer::ANY_RECORD_ID);
        CompareWithPlainScan(padded.data(), paddedSums, padded.size(), filter);
    }
    return 0;
}
