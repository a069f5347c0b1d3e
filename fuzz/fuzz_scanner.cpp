// Feeds arbitrary bytes to the record scanner in every direction and to the single-record
// validator at every offset. Any record handed back must lie wholly inside the input and the
// get pointer must agree with the scan after every find.

#include "QlDataBuffer.h"
#include "RecordFrame.h"
#include "SystemTime.h"

#include "ByteAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kPaddingBytes = 4096;

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// A found record: inside the block, starting where a scan may start, whole and checksummed.
size_t CheckRecord(const CQlDataBuffer& buf, const BYTE* r, size_t size, size_t tail)
{
    Require(r >= buf.GetData());
    const auto offset = static_cast<size_t>(r - buf.GetData());
    Require(offset + tail <= size);
    Require(buf.GetLastRecord() == r);
    Require(r[0] == RECORD_SYNC && buf.IsWantedId(r[1]));
    const size_t n = r[1] == REC_WAVE_DATA_EXT ? 24 : 2 * static_cast<size_t>(bytes::U16(r, 2));
    Require(n >= 8 && offset + n <= size);
    Require(IsRecordChecksumValid(r, static_cast<int>(n / 2)) == TRUE);
    Require(buf.GetCurrentPtr() == buf.GetData() + buf.GetPosition());
    return n;
}

void ScanForward(CQlDataBuffer& buf, size_t size, BYTE filter)
{
    size_t previousEnd = 0;
    for (const BYTE* r = buf.FindFirstRecord(filter); r != nullptr; r = buf.FindNextRecord()) {
        const size_t n = CheckRecord(buf, r, size, 11);
        const auto offset = static_cast<size_t>(r - buf.GetData());
        Require(offset >= previousEnd);
        Require(buf.GetPosition() == offset + n);
        previousEnd = offset + n;
    }
    Require(buf.GetPosition() <= size);
}

void ScanBackward(CQlDataBuffer& buf, size_t size, BYTE filter)
{
    size_t previous = size;
    for (const BYTE* r = buf.FindLastRecord(filter); r != nullptr; r = buf.FindPrevRecord()) {
        CheckRecord(buf, r, size, 10);
        const auto offset = static_cast<size_t>(r - buf.GetData());
        Require(offset < previous);
        Require(buf.GetPosition() == (offset > 0 ? offset - 1 : 0));
        previous = offset;
    }
    Require(buf.GetPosition() == 0);
}

void ScanWaveParams(CQlDataBuffer& buf, size_t size, const CSystemTime& after)
{
    buf.SetPosition(0);
    size_t previous = 0;
    bool first = true;
    while (buf.FindWaveParamsAfter(after)) {
        const size_t pos = buf.GetPosition();
        Require(first || pos > previous);
        const BYTE* r = buf.FindNextRecord();
        Require(r == buf.GetData() + pos);
        CheckRecord(buf, r, size, 11);
        Require(r[1] == REC_WAVE_PARAMS);
        previous = pos;
        first = false;
    }
    Require(buf.GetPosition() <= size);
}

// The scan as the frame defines it, a byte at a time with a full checksum at every candidate.
size_t PlainCandidate(const uint8_t* d, size_t size, size_t p, BYTE filter)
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
    return IsRecordChecksumValid(d + p, static_cast<int>(n / 2)) ? n : 0;
}

// The scanner's forward and backward finds equal the plain scan's.
void CompareWithPlainScan(const uint8_t* d, size_t size, BYTE filter)
{
    CQlDataBuffer buf(d, size);
    const BYTE* r = buf.FindFirstRecord(filter);
    for (size_t p = 0; p + 10 < size;) {
        const size_t n = PlainCandidate(d, size, p, filter);
        if (n == 0) {
            ++p;
            continue;
        }
        Require(r == d + p);
        r = buf.FindNextRecord();
        p += n;
    }
    Require(r == nullptr);

    r = buf.FindLastRecord(filter);
    for (size_t p = size; p-- > 0;) {
        if (p + 10 <= size && PlainCandidate(d, size, p, filter) != 0) {
            Require(r == d + p);
            r = buf.FindPrevRecord();
        }
    }
    Require(r == nullptr);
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

    CQlDataBuffer buf(data, size);
    ScanForward(buf, size, CQlDataBuffer::ANY_RECORD_ID);
    ScanForward(buf, size, filter);
    ScanBackward(buf, size, CQlDataBuffer::ANY_RECORD_ID);
    ScanBackward(buf, size, filter);
    ScanWaveParams(buf, size, TimeFrom(data, size));
    ScanWaveParams(buf, size, CSystemTime());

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

    for (size_t i = 0; i < size; ++i)
        IsRecordValid(data + i, size - i);

    CompareWithPlainScan(data, size, CQlDataBuffer::ANY_RECORD_ID);
    CompareWithPlainScan(data, size, filter);

    // The input followed by zeros, so that records longer than 2 KiB can fit and the
    // scanner's word sums for long candidates are used.
    if (size > 0) {
        std::vector<uint8_t> padded(size + kPaddingBytes, 0);
        std::copy(data, data + size, padded.begin());
        CompareWithPlainScan(padded.data(), padded.size(), CQlDataBuffer::ANY_RECORD_ID);
        CompareWithPlainScan(padded.data(), padded.size(), filter);
    }
    return 0;
}
