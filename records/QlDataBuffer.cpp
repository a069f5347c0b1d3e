#include "records/QlDataBuffer.h"

#include "platform/ByteAccess.h"
#include "platform/MappedFile.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "records/WordSum.h"
#include "records/WordSumKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Room that the forward scans leave at the block end: a record must start before it.
constexpr size_t TAIL_BYTES = 10;
// Smallest record: head, one payload word and the checksum.
constexpr size_t MIN_RECORD_BYTES = 8;
// Records at least this long hold the clock and the milliseconds field.
constexpr size_t TIMED_RECORD_BYTES = 12;
// Candidates up to this size are checksummed directly (the vector sum of a few hundred bytes
// costs less than two partial sums of the index); longer ones, mostly stray sync bytes in
// garbage claiming up to 128 KiB, through the index so that garbage cannot make the scan slow.
constexpr size_t DIRECT_CHECKSUM_BYTES = 2048;

// How far ahead of a found record the scan asks for the data: past where the word sum index
// reaches (a candidate's claim of up to 128 KiB plus one step of growth), so that the index's
// passes over damaged stretches find the data in the cache.
constexpr size_t PREFETCH_AHEAD = size_t{512} << 10;

// IsKnownRecordId of every byte value, looked up once per candidate.
const std::array<bool, 256>& KnownIds()
{
    static const std::array<bool, 256> known = [] {
        std::array<bool, 256> t{};
        for (unsigned id = 0; id < t.size(); ++id)
            t[id] = IsKnownRecordId(id) != FALSE;
        return t;
    }();
    return known;
}

} // namespace

// ---- WordSumIndex -----------------------------------------------------------------------

// Prefix sums of the 16-bit words of a stretch of a block, taken at every slice boundary and
// kept apart by the parity of the word's offset, so that the word sum of any range inside the
// stretch costs two partial sums of less than a slice each.
class WordSumIndex {
public:
    WordSumIndex(const BYTE* data, size_t size)
        : m_data(data), m_size(size), m_sum(wordsum::Chosen()), m_window(wordsum::ChosenWideWindowed()),
          m_slices(wordsum::ChosenSlices())
    {
    }

    // Sum (mod 65536) of the words at first, first + 2, ..., last - 2; last - first is even
    // and last + 2 <= block size. A stretch that does not reach is grown, or started anew
    // around the range with room on the side the scan goes to.
    uint16_t Sum(size_t first, size_t last, bool backward)
    {
        if (!Covers(first, last))
            Cover(first, last, backward);
        const unsigned lane = static_cast<unsigned>((first ^ m_start) & 1);
        return static_cast<uint16_t>(Prefix(last, lane) - Prefix(first, lane));
    }

    bool Covers(size_t first, size_t last) const
    {
        return m_count != 0 && first >= m_start && (last - m_start) / SLICE < m_count;
    }

private:
    // Long slices keep the pass that makes the sums near the vector sum's speed; the partial
    // sums at the ends of a range (less than a slice) are vector sums too.
    static constexpr size_t SLICE = wordsum::SLICE_BYTES;
    static constexpr size_t MAX_SLICES = (size_t{8} << 20) / SLICE;    // 8 MiB of data per stretch
    static constexpr size_t GROW_SLICES = (size_t{256} << 10) / SLICE; // 256 KiB of data
    static_assert(SLICE <= wordsum::WIDE_WINDOW_BYTES, "the part of a slice must fit a window");

    // Sum of the words of the lane (0: offsets of the stretch start's parity) from the stretch
    // start up to x (exclusive); x has the lane's parity.
    uint16_t Prefix(size_t x, unsigned lane) const
    {
        const size_t j = (x - m_start) / SLICE;
        const size_t from = m_start + j * SLICE + lane;
        const size_t words = (x - from) / 2; // less than a slice: one wide window
        // The fixed-step sum where the window is readable: a part of random length costs no
        // mispredicted loop exit.
        const uint16_t part = m_size - from >= wordsum::WIDE_WINDOW_BYTES ? m_window(m_data + from, words)
                                                                          : m_sum(m_data + from, words);
        return static_cast<uint16_t>(m_prefix[2 * j + lane] + part);
    }

    void Cover(size_t first, size_t last, bool backward)
    {
        if (!m_prefix)
            m_prefix = std::make_unique_for_overwrite<uint16_t[]>(2 * MAX_SLICES);

        size_t want; // slice boundaries wanted
        if (m_count != 0 && first >= m_start && (last - m_start) / SLICE < MAX_SLICES) {
            // Grow forward in steps that keep the new sums close to the scan (and its data in
            // the cache) while still costing a bounded number of steps per byte.
            want = std::max((last - m_start) / SLICE + 1, m_count + GROW_SLICES);
        } else {
            const size_t span = last - first;
            m_start = backward ? first - std::min(first, 2 * span) : first;
            // Slices that start on a cache line make half of the slice pass's loads aligned.
            m_start -= std::min(m_start, static_cast<size_t>((reinterpret_cast<uintptr_t>(m_data) + m_start) & 63));
            m_count = 0;
            want = (first + 2 * span - m_start) / SLICE + 1;
        }
        // Slice j reads bytes up to m_start + (j + 1) * SLICE, which must lie in the block.
        const size_t most = (m_size - 1 - m_start) / SLICE + 1;
        want = std::min({want, most, MAX_SLICES});

        if (m_count == 0) {
            m_prefix[0] = 0;
            m_prefix[1] = 0;
            m_count = 1;
        }
        uint16_t sums[2] = {m_prefix[2 * m_count - 2], m_prefix[2 * m_count - 1]};
        m_slices(m_data + m_start + (m_count - 1) * SLICE, want - m_count, sums, m_prefix.get() + 2 * m_count);
        m_count = want;
    }

    const BYTE* m_data;
    size_t m_size;
    wordsum::SumFunction m_sum;
    wordsum::SumFunction m_window;
    wordsum::SliceFunction m_slices;
    std::unique_ptr<uint16_t[]> m_prefix; // two lanes per slice boundary
    size_t m_start = 0;                   // stretch start
    size_t m_count = 0;                   // slice boundaries with sums
};

// ---- CMemDataBuffer ---------------------------------------------------------------------

CMemDataBuffer::CMemDataBuffer(const void* base, size_t size)
    : memorybuf(static_cast<const char*>(base), size), m_nBlockSize(size)
{
}

BOOL CMemDataBuffer::SetPosition(size_t pos)
{
    if (pos > m_nBlockSize)
        return FALSE;
    const pos_type r = pubseekpos(pos_type(static_cast<off_type>(pos)), std::ios_base::in);
    return r == pos_type(off_type(-1)) ? FALSE : TRUE;
}

BOOL CMemDataBuffer::IsDamaged() const
{
    return MappedFile::IsRangeDamaged(Data(), m_nBlockSize) ? TRUE : FALSE;
}

CSystemTime CMemDataBuffer::GetFirstRecordTime(BYTE)
{
    return CSystemTime();
}

CSystemTime CMemDataBuffer::GetLastRecordTime(BYTE)
{
    return CSystemTime();
}

// ---- CQlDataBuffer ----------------------------------------------------------------------

CQlDataBuffer::~CQlDataBuffer() = default;

BOOL CQlDataBuffer::IsWantedId(BYTE id) const
{
    if (m_nIdFilter == ANY_RECORD_ID)
        return m_pKnownIds[id] ? TRUE : FALSE;
    return id == m_nIdFilter ? TRUE : FALSE;
}

CQlDataBuffer::pos_type CQlDataBuffer::seekpos(pos_type sp, std::ios_base::openmode which)
{
    const pos_type r = CMemDataBuffer::seekpos(sp, which);
    if (r != pos_type(off_type(-1)))
        m_bBeforeStart = false;
    return r;
}

bool CQlDataBuffer::ChecksumMatches(size_t pos, size_t n, bool backward)
{
    const size_t last = pos + n - 2; // the checksum word
    const size_t words = n / 2 - 1;
    // Short records with a whole window readable: the fixed-step sum.
    if (words <= wordsum::WIDE_WINDOW_WORDS && m_nBlockSize - pos >= wordsum::WIDE_WINDOW_BYTES)
        return bytes::U16(Data(), last) == static_cast<uint16_t>(CHECKSUM_SEED + m_pWindowSum(Data() + pos, words));
    if (n <= DIRECT_CHECKSUM_BYTES)
        return IsRecordChecksumValid(Data() + pos, static_cast<int>(n / 2)) != FALSE;
    if (!m_pSums)
        m_pSums = std::make_unique<WordSumIndex>(Data(), m_nBlockSize);
    const uint16_t sum = static_cast<uint16_t>(CHECKSUM_SEED + m_pSums->Sum(pos, last, backward));
    return bytes::U16(Data(), last) == sum;
}

namespace {

// Size in bytes that the frame at p (at least 4 bytes readable) declares when its id is
// wanted: 24 for 0x36, else the size word x 2; 0 for an unwanted id or a size word of 0xFFFF.
inline size_t FrameSize(const BYTE* p, BYTE filter, const bool* known)
{
    const BYTE id = p[1];
    if (filter == CQlDataBuffer::ANY_RECORD_ID ? !known[id] : id != filter)
        return 0;
    if (id == REC_WAVE_DATA_EXT)
        return 24;
    const uint16_t words = bytes::U16(p, 2);
    return words == 0xFFFF ? 0 : 2 * static_cast<size_t>(words);
}

} // namespace

inline size_t CQlDataBuffer::CandidateSize(size_t pos, bool backward)
{
    // Head first: the size word must be readable before it is used.
    if (pos > m_nBlockSize || m_nBlockSize - pos < 4)
        return 0;
    const BYTE* p = Data() + pos;
    if (p[0] != RECORD_SYNC)
        return 0;
    const size_t n = FrameSize(p, m_nIdFilter, m_pKnownIds);
    if (n < MIN_RECORD_BYTES || n > m_nBlockSize - pos)
        return 0;
    return ChecksumMatches(pos, n, backward) ? n : 0;
}

// Always inlined into ScanFor, where window is a constant: the window sum of each instruction
// set is inlined in its own copy of the loop.
__attribute__((always_inline)) inline size_t CQlDataBuffer::ScanLoop(size_t from, Found* found, size_t want,
                                                                     size_t* stop, WindowFunction window)
{
    // The buffer's state in locals; only records longer than the window and those near the
    // block end leave the loop (ChecksumMatches).
    const size_t blockSize = m_nBlockSize;
    const size_t limit = blockSize > TAIL_BYTES ? blockSize - TAIL_BYTES : 0;
    const BYTE* base = Data();
    const BYTE filter = m_nIdFilter;
    const bool* known = m_pKnownIds;
    // A record starting before this has a whole window readable.
    const size_t windowEnd = blockSize >= wordsum::WIDE_WINDOW_BYTES ? blockSize - wordsum::WIDE_WINDOW_BYTES + 1 : 0;
    const size_t prefetchEnd = blockSize > PREFETCH_AHEAD + 256 ? blockSize - PREFETCH_AHEAD - 256 : 0;
    size_t count = 0;
    size_t pos = from;
    while (pos < limit) {
        // Only a sync byte can start a record: jump to the next one (usually the very next
        // byte, just after a record).
        if (base[pos] != RECORD_SYNC) {
            const void* hit = std::memchr(base + pos, RECORD_SYNC, limit - pos);
            if (hit == nullptr)
                break;
            pos = static_cast<size_t>(static_cast<const BYTE*>(hit) - base);
        }
        // pos < limit: the head's four bytes lie in the block.
        const BYTE* p = base + pos;
        const size_t n = FrameSize(p, filter, known);
        if (n >= MIN_RECORD_BYTES && n <= blockSize - pos) {
            const size_t words = n / 2 - 1;
            const bool match = words <= wordsum::WIDE_WINDOW_WORDS && pos < windowEnd
                                   ? bytes::U16(p, n - 2) == static_cast<uint16_t>(CHECKSUM_SEED + window(p, words))
                                   : ChecksumMatches(pos, n, false);
            if (match) {
                // Three lines for a record of a few hundred bytes: the lines ahead of the scan
                // are asked for about once each.
                if (pos < prefetchEnd) {
                    __builtin_prefetch(p + PREFETCH_AHEAD);
                    __builtin_prefetch(p + PREFETCH_AHEAD + 64);
                    __builtin_prefetch(p + PREFETCH_AHEAD + 128);
                }
                found[count++] = {pos, n};
                if (count == want)
                    return count;
                // The next search starts just after the record.
                pos += n;
                from = pos;
                continue;
            }
        }
        ++pos;
    }
    *stop = from > limit ? from : limit;
    return count;
}

template <CQlDataBuffer::WindowFunction Window>
size_t CQlDataBuffer::ScanFor(size_t from, Found* found, size_t want, size_t* stop)
{
    return ScanLoop(from, found, want, stop, Window);
}

#if defined(BRISEL_WORDSUM_X86)
// The loop compiled for the instruction set of its window sum.
template <>
__attribute__((target("avx2"))) size_t
CQlDataBuffer::ScanFor<wordsum::kernels::Avx2WideWindowSum>(size_t from, Found* found, size_t want, size_t* stop)
{
    return ScanLoop(from, found, want, stop, wordsum::kernels::Avx2WideWindowSum);
}

template <>
__attribute__((target("avx512bw"))) size_t
CQlDataBuffer::ScanFor<wordsum::kernels::Avx512WideWindowSum>(size_t from, Found* found, size_t want, size_t* stop)
{
    return ScanLoop(from, found, want, stop, wordsum::kernels::Avx512WideWindowSum);
}
#endif

CQlDataBuffer::CQlDataBuffer(const void* base, size_t size)
    : CMemDataBuffer(base, size), m_pKnownIds(KnownIds().data()),
      m_pWindowSum(wordsum::ChosenWideWindowed())
{
    // The loop with the same window sum inlined.
#if defined(BRISEL_WORDSUM_X86)
    namespace k = wordsum::kernels;
    if (m_pWindowSum == k::Avx512WideWindowSum)
        m_pScan = &CQlDataBuffer::ScanFor<k::Avx512WideWindowSum>;
    else if (m_pWindowSum == k::Avx2WideWindowSum)
        m_pScan = &CQlDataBuffer::ScanFor<k::Avx2WideWindowSum>;
    else if (m_pWindowSum == k::Sse2WideWindowSum)
        m_pScan = &CQlDataBuffer::ScanFor<k::Sse2WideWindowSum>;
    else
#endif
        m_pScan = &CQlDataBuffer::ScanFor<wordsum::Plain>;
}

size_t CQlDataBuffer::NextCandidate(size_t from, size_t* size, size_t* stop)
{
    Found found;
    if (NextCandidates(from, &found, 1, stop) == 0)
        return NOT_FOUND;
    *size = found.size;
    return found.pos;
}

const BYTE* CQlDataBuffer::FindFirstRecord(BYTE id)
{
    SetIdFilter(id);
    m_pLastRecord = nullptr;
    SetPosition(0);
    return FindNextRecord();
}

const BYTE* CQlDataBuffer::FindNextRecordAfterBatch()
{
    m_bBeforeStart = false;
    const size_t from = GetPos();
    const bool goesOn = from == m_aheadFrom && m_nIdFilter == m_aheadFilter;
    if (!goesOn || m_aheadNext == m_aheadCount) {
        if (goesOn && m_aheadAtEnd) {
            // The batch that ended here reached the end: nothing lies after its last record.
            m_aheadFrom = NOT_FOUND;
            SetGetPos(m_aheadStop);
            return nullptr;
        }
        // Scan ahead from here: one record after a jump, twice as many each time the caller
        // goes on from where the last record ended, so that scattered calls do no extra work.
        m_aheadWant = goesOn ? std::min(2 * m_aheadWant, AHEAD) : 1;
        m_aheadFilter = m_nIdFilter;
        m_aheadNext = 0;
        m_aheadCount = NextCandidates(from, m_ahead.data(), m_aheadWant, &m_aheadStop);
        m_aheadAtEnd = m_aheadCount < m_aheadWant;
        if (m_aheadCount == 0) {
            m_aheadFrom = NOT_FOUND;
            SetGetPos(m_aheadStop);
            return nullptr;
        }
    }
    return TakeAhead();
}

const BYTE* CQlDataBuffer::FindLastRecord(BYTE id)
{
    SetIdFilter(id);
    m_pLastRecord = nullptr;
    if (m_nBlockSize == 0 || !SetPosition(m_nBlockSize - 1))
        return nullptr;
    return FindPrevRecord();
}

const BYTE* CQlDataBuffer::FindPrevRecord()
{
    const size_t from = GetPos();
    if (m_bBeforeStart && from == 0)
        return nullptr;

    // A record must start at least 10 bytes before the end.
    if (m_nBlockSize >= TAIL_BYTES) {
        const BYTE* base = Data();
        size_t top = from < m_nBlockSize - TAIL_BYTES ? from : m_nBlockSize - TAIL_BYTES;
        for (;;) {
            const void* hit = ::memrchr(base, RECORD_SYNC, top + 1);
            if (hit == nullptr)
                break;
            const size_t pos = static_cast<size_t>(static_cast<const BYTE*>(hit) - base);
            const size_t n = CandidateSize(pos, true);
            if (n != 0) {
                m_pLastRecord = base + pos;
                m_nLastRecordSize = n;
                SetGetPos(pos > 0 ? pos - 1 : 0);
                m_bBeforeStart = pos == 0;
                return m_pLastRecord;
            }
            if (pos == 0)
                break;
            top = pos - 1;
        }
    }
    SetGetPos(0);
    m_bBeforeStart = true;
    return nullptr;
}

CSystemTime CQlDataBuffer::RecordTime(const BYTE* record, size_t n)
{
    if (record == nullptr || n < TIMED_RECORD_BYTES)
        return CSystemTime();
    return GetRecordTime(record);
}

CSystemTime CQlDataBuffer::GetFirstRecordTime(BYTE id)
{
    const BYTE* record = FindFirstRecord(id);
    return RecordTime(record, m_nLastRecordSize);
}

CSystemTime CQlDataBuffer::GetLastRecordTime(BYTE id)
{
    const BYTE* record = FindLastRecord(id);
    return RecordTime(record, m_nLastRecordSize);
}

BOOL CQlDataBuffer::FindWaveParamsAfter(const CSystemTime& time)
{
    SetIdFilter(REC_WAVE_PARAMS);
    m_bBeforeStart = false;
    size_t from = GetPos();
    for (;;) {
        size_t n = 0;
        size_t stop = 0;
        const size_t pos = NextCandidate(from, &n, &stop);
        if (pos == NOT_FOUND) {
            SetGetPos(stop);
            return FALSE;
        }
        if (RecordTime(Data() + pos, n).DiffMilliseconds(time) > 0) {
            m_pLastRecord = Data() + pos;
            m_nLastRecordSize = n;
            SetGetPos(pos);
            return TRUE;
        }
        from = pos + n; // not later: skip the whole record
    }
}
