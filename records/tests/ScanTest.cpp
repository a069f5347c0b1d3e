/*
 * Tests a scanner that finds framed records in a read-only block of memory and also serves as a
 * stream buffer over it. Fixtures are built from records, garbage and zeros, and the scans, which
 * share one get pointer with stream reads, are checked by what they return and where they leave
 * that pointer. A forward find stops at the record's end and a backward find one byte before its
 * start, so a sequence of finds depends on the position left by the last one. Expected results
 * come from hand-placed records or from a slow reference scan kept here.
 */
#include "records/QlDataBuffer.h"

#include "records/MemMapFile.h"
#include "records/RecordFrame.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::Append;
using testsupport::BuildRecord;
using testsupport::BuildRecordOfSize;
using testsupport::Bytes;
using testsupport::MakeTime;
using testsupport::RecordOptions;

namespace {

// Where a record was placed in a fixture, and its length.
struct Placed {
    size_t offset;
    size_t size;
    // Lets whole vectors of placements be compared in one EXPECT_EQ.
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints offsets and sizes when a
// comparison fails, so it has to stay in the same namespace as Placed.
std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "{" << p.offset << ", " << p.size << "}";
}

// Builds a fixture piece by piece and remembers where each record went.
struct Layout {
    Bytes bytes;
    Placed Add(const Bytes& piece)
    {
        // The offset has to be taken before the append: the current length is where the new piece
        // will start.
        const Placed at{bytes.size(), piece.size()};
        Append(bytes, piece);
        return at;
    }
};

// Garbage that holds stray sync bytes followed by plausible ids and size words.
const Bytes kGarbage = {0x00, 0xA5, 0xA5, 0x21, 0x27, 0x00, 0x13, 0xA5, 0x60, 0x28, 0x00, 0xA5, 0x00, 0x00, 0x77};

// An empty clock or size word is passed on as empty, so a test names just the part of the record
// it wants to set. A size word given here can disagree with the real length, which is how the
// bad-size fixtures are made.
RecordOptions Opt(std::optional<SYSTEMTIME> clock = std::nullopt, std::optional<uint16_t> sizeWord = std::nullopt,
                  bool badChecksum = false)
{
    RecordOptions o;
    o.clock = clock;
    o.sizeWord = sizeWord;
    o.badChecksum = badChecksum;
    return o;
}

Bytes Profile(bool bad = false) { return BuildRecordOfSize(REC_PROFILE, 78, Opt(std::nullopt, std::nullopt, bad)); }
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Collects each record with its length, which no call returns: it is worked out as the get pointer
// after the find minus the record's offset. A record found at 93 with the pointer left at 141 is
// 48 bytes long.
std::vector<Placed> ScanForward(CQlDataBuffer& buf, BYTE filter)
{
    std::vector<Placed> found;
    for (const BYTE* r = buf.FindFirstRecord(filter); r != nullptr; r = buf.FindNextRecord()) {
        const size_t offset = static_cast<size_t>(r - buf.GetData());
        const size_t pos = buf.GetPosition();
        found.push_back({offset, pos - offset});
        EXPECT_EQ(buf.GetLastRecord(), r);
        EXPECT_EQ(buf.GetCurrentPtr(), buf.GetData() + pos);
    }
    return found;
}

// Collects offsets from the end of the block to its start. A find leaves the get pointer one byte
// before the record, or at 0 when the record starts the block, so lengths cannot be worked out
// here as they are in ScanForward.
std::vector<size_t> ScanBackward(CQlDataBuffer& buf, BYTE filter)
{
    std::vector<size_t> found;
    for (const BYTE* r = buf.FindLastRecord(filter); r != nullptr; r = buf.FindPrevRecord()) {
        const size_t offset = static_cast<size_t>(r - buf.GetData());
        // Offsets have to fall strictly. Without this check a scanner that returned the same
        // record again, for example one at offset 0, would keep the loop running for ever instead
        // of failing the test.
        if (!found.empty() && offset >= found.back()) {
            ADD_FAILURE() << "backward scan went forward to " << offset;
            break;
        }
        found.push_back(offset);
        EXPECT_EQ(buf.GetLastRecord(), r);
        EXPECT_EQ(buf.GetPosition(), offset > 0 ? offset - 1 : 0);
    }
    return found;
}

// ---- Forward and backward scans over fixtures ------------------------------------------

struct ScanCase {
    std::string name;
    Bytes data;
    BYTE filter;
    std::vector<Placed> forward;  // in file order
    std::vector<size_t> backward; // offsets, last first
};

// Turns a forward result into the backward one expected when both directions find the same
// records: sizes dropped, order reversed.
std::vector<size_t> Offsets(const std::vector<Placed>& v)
{
    std::vector<size_t> out;
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        out.push_back(it->offset);
    return out;
}

// NOLINTNEXTLINE(readability-function-size): one table of cases, each built in its block
std::vector<ScanCase> ScanCases()
{
    std::vector<ScanCase> cases;
    // Adds a case where both directions find the same records. The layout comes in by value, so a
    // caller can go on using its own copy after the call.
    auto both = [&](std::string name, Layout l, BYTE filter, std::vector<Placed> found) {
        // Has to come before the push_back, which moves found away.
        std::vector<size_t> back = Offsets(found);
        cases.push_back({std::move(name), std::move(l.bytes), filter, std::move(found), std::move(back)});
    };

    {
        Layout l;
        l.Add(Profile(true));
        l.Add(Zeros(16));
        both("only record damaged", l, 255, {});
    }
    {
        Layout l;
        auto a = l.Add(Profile());
        // Bytes 2 to 5 of the garbage read as a head of 0x27 = 39 words, 78 bytes, and bytes 7 to
        // 10 as one of 80 bytes. Stepping over what such a head claims would skip b, which starts
        // 15 bytes after a, so a failed candidate may cost one byte only.
        l.Add(kGarbage);
        auto b = l.Add(BuildRecordOfSize(REC_HARDWARE_CONFIG, 48));
        // With these zeros the block is 153 bytes and the last record ends at 141, so the forward
        // scan has bytes left to try and comes to rest at 143, not at the record's end.
        l.Add(Zeros(12));
        both("stray sync bytes in garbage between two records", l, 255, {a, b});
    }
    {
        Layout l;
        auto a = l.Add(Profile());
        l.Add(Profile(true));
        auto b = l.Add(Profile());
        l.Add(Zeros(12));
        both("bad checksum between two records", l, 255, {a, b});
    }
    {
        Layout l;
        l.Add(kGarbage);
        // The block is 63 bytes and the record fills 15 to 63. The scan's end position is then 63,
        // beyond the usual stopping point of 53.
        auto a = l.Add(BuildRecordOfSize(REC_HARDWARE_CONFIG, 48));
        both("record ending on the last byte", l, 255, {a});
    }
    {
        Layout l;
        l.Add(Zeros(3));
        // The smallest distance the forward scan accepts: the record starts at 3 in a block of 14
        // bytes, and 3 + 10 is still less than 14.
        auto a = l.Add(BuildRecordOfSize(REC_PROFILE, 10));
        l.Add(Zeros(1));
        both("record starting 11 bytes before the end", l, 255, {a});
    }
    {
        Layout l;
        auto a = l.Add(Profile());
        l.Add(Zeros(4));
        auto tail = l.Add(BuildRecordOfSize(REC_PROFILE, 10));
        // The forward scan leaves the last 10 bytes alone; the backward one takes a record
        // that starts 10 bytes before the end.
        cases.push_back({"record starting 10 bytes before the end", l.bytes, 255, {a}, {tail.offset, a.offset}});
    }
    {
        Layout l;
        auto a = l.Add(Profile());
        l.Add(Zeros(4));
        // The record starts at 82 in a block of 90 bytes. 82 + 10 passes the end, so the backward
        // scan leaves it out as well, although all 8 bytes are there.
        l.Add(BuildRecordOfSize(REC_PROFILE, 8));
        both("record inside the last 8 bytes", l, 255, {a});
    }
    {
        Layout l;
        l.Add(BuildRecordOfSize(REC_PROFILE, 6)); // checksum right, but too short to be a record
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        both("6-byte record with a valid checksum", l, 255, {a});
    }
    {
        Layout l;
        // The bytes are a full 78-byte record and just the size word is wrong, so the scan has to
        // refuse the word itself and go on to the good record behind it.
        l.Add(BuildRecordOfSize(REC_PROFILE, 78, Opt(std::nullopt, 0)));
        l.Add(BuildRecordOfSize(REC_PROFILE, 78, Opt(std::nullopt, 0xFFFF)));
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        both("size words 0 and 0xFFFF", l, 255, {a});
    }
    {
        Layout l;
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        Bytes cut = Profile();
        // The head still claims 78 bytes while 40 are left, so accepting it would mean reading
        // beyond the block for the checksum.
        cut.resize(40);
        l.Add(cut);
        both("record running past the end", l, 255, {a});
    }
    {
        Layout l;
        auto odd = l.Add(BuildRecordOfSize(0x13, 20));
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        both("unknown id skipped by filter 255", l, 255, {a});
        Layout m;
        // Takes a copy of the bytes just stored, so the same block is scanned with two filters.
        // The copy is made before the next push_back, which may move the stored cases.
        m.bytes = cases.back().data;
        both("unknown id taken by its own filter", m, 0x13, {odd});
    }
    {
        Layout l;
        // Filter 255 passes over this id although it has a named constant; it has to be asked for
        // by its own value.
        auto cfg = l.Add(BuildRecordOfSize(REC_XB3RP_CONFIG, 66));
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        both("filter 255 skips 0xB0", l, 255, {a});
        Layout m;
        m.bytes = cases.back().data;
        both("filter 0xB0 finds 0xB0", m, REC_XB3RP_CONFIG, {cfg});
    }
    {
        Layout l;
        auto p1 = l.Add(Profile());
        auto w = l.Add(BuildRecordOfSize(REC_WAVE_PARAMS, 80));
        auto h = l.Add(BuildRecordOfSize(REC_HARDWARE_CONFIG, 48));
        l.Add(kGarbage);
        auto p2 = l.Add(Profile());
        l.Add(Zeros(12));
        // The three cases share these bytes and differ in the filter alone, so a difference in
        // result can come from nothing else.
        Layout all = l;
        both("filter 255 takes every known id", all, 255, {p1, w, h, p2});
        Layout only = l;
        both("filter takes one id", only, REC_PROFILE, {p1, p2});
        Layout none = l;
        both("filter of an absent id", none, REC_WAVE_HEADER, {});
    }
    {
        Layout l;
        // A size word of 0 rules out a record with another id; here it is ignored and the length
        // is fixed by the id.
        auto d = l.Add(BuildRecordOfSize(REC_WAVE_DATA_EXT, 24, Opt(std::nullopt, 0)));
        auto a = l.Add(Profile());
        l.Add(Zeros(12));
        both("0x36 is 24 bytes whatever its size word", l, 255, {d, a});
    }
    {
        Layout l;
        // The data pointer of an empty vector may be null, so this also covers a buffer made from
        // a possibly null pointer and length 0.
        both("empty block", l, 255, {});
        Layout m;
        m.Add(Zeros(5));
        both("block shorter than the tail", m, 255, {});
    }
    return cases;
}

TEST(QlDataBufferScan, ForwardAndBackwardScansFindTheWholeWantedRecords)
{
    for (const ScanCase& c : ScanCases()) {
        SCOPED_TRACE(c.name);
        CQlDataBuffer buf(c.data.data(), c.data.size());
        EXPECT_EQ(ScanForward(buf, c.filter), c.forward);
        // A forward scan that reaches the end stops 10 bytes before it (or where it began).
        const size_t lastEnd = c.forward.empty() ? 0 : c.forward.back().offset + c.forward.back().size;
        // The size is tested before the subtraction because both are unsigned: a 5-byte block
        // would otherwise give a huge position instead of 0.
        const size_t tailStart = c.data.size() > 10 ? c.data.size() - 10 : 0;
        EXPECT_EQ(buf.GetPosition(), std::max(lastEnd, tailStart));
        // A scan that has run out stays run out; asking again must not start over from the
        // beginning.
        EXPECT_EQ(buf.FindNextRecord(), nullptr);

        // Runs on the same buffer the forward scan has just used up, so it also shows that
        // FindLastRecord starts from the end of the block whatever came before.
        EXPECT_EQ(ScanBackward(buf, c.filter), c.backward);
        EXPECT_EQ(buf.GetPosition(), 0u);
        EXPECT_EQ(buf.FindPrevRecord(), nullptr);
    }
}

// A failed search must not leave the previous hit in GetLastRecord, or a caller could take the old
// record for an answer to the new filter. Each direction first finds a record, so there is a
// pointer to clear.
TEST(QlDataBufferScan, FindFirstRecordClearsTheLastRecordWhenNothingIsFound)
{
    Layout l;
    l.Add(Profile());
    l.Add(Zeros(12));
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());
    ASSERT_NE(buf.FindFirstRecord(), nullptr);
    EXPECT_EQ(buf.FindFirstRecord(REC_WAVE_PARAMS), nullptr);
    EXPECT_EQ(buf.GetLastRecord(), nullptr);
    ASSERT_NE(buf.FindLastRecord(), nullptr);
    EXPECT_EQ(buf.FindLastRecord(REC_WAVE_PARAMS), nullptr);
    EXPECT_EQ(buf.GetLastRecord(), nullptr);
}

TEST(QlDataBufferScan, FilterChangedBetweenFindsAppliesFromTheGetPointer)
{
    Layout l;
    auto p1 = l.Add(Profile());
    auto w = l.Add(BuildRecordOfSize(REC_WAVE_PARAMS, 80));
    l.Add(Profile());
    auto w2 = l.Add(BuildRecordOfSize(REC_WAVE_PARAMS, 80));
    l.Add(Zeros(12));
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());

    EXPECT_EQ(buf.FindFirstRecord(REC_PROFILE), buf.GetData() + p1.offset);
    buf.SetIdFilter(REC_WAVE_PARAMS);
    EXPECT_EQ(buf.GetPosition(), p1.offset + p1.size); // setting the filter does not move
    // The search goes on from the end of p1, at 78, where the wave record starts, so a find under
    // the new filter takes it at once.
    EXPECT_EQ(buf.FindNextRecord(), buf.GetData() + w.offset);
    EXPECT_EQ(buf.FindNextRecord(), buf.GetData() + w2.offset);
    EXPECT_EQ(buf.FindNextRecord(), nullptr);
}

// Cutting a file anywhere must neither read past the cut nor lose a record that still fits.
TEST(QlDataBufferScan, EveryTruncationOfAFileGivesTheRecordsThatStillFit)
{
    Layout l;
    std::vector<Placed> records;
    records.push_back(l.Add(BuildRecordOfSize(REC_HARDWARE_CONFIG, 48)));
    l.Add(kGarbage);
    records.push_back(l.Add(Profile()));
    records.push_back(l.Add(BuildRecordOfSize(REC_WAVE_DATA_EXT, 24)));
    // The damaged record is added but not listed in records, so it is expected at no cut, even
    // when it fits whole.
    l.Add(Profile(true));
    records.push_back(l.Add(BuildRecordOfSize(REC_PROFILE, 10)));
    records.push_back(l.Add(BuildRecordOfSize(REC_WAVE_PARAMS, 80)));

    for (size_t cut = 0; cut <= l.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Each cut gets a copy of its own, so the bytes beyond the cut are not simply the rest of
        // the fixture, still there to be read unnoticed.
        const Bytes prefix(l.bytes.begin(), l.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<Placed> forward;
        std::vector<size_t> backward;
        for (const Placed& r : records) {
            if (r.offset + r.size > cut)
                continue;
            // The two directions differ by one byte at the end of the block. The 10-byte record
            // sits at 243: with a cut of 253 it fits and just the backward scan takes it, and from
            // 254 on both do.
            if (r.offset + 10 < cut)
                forward.push_back(r);
            if (r.offset + 10 <= cut)
                backward.insert(backward.begin(), r.offset);
        }
        CQlDataBuffer buf(prefix.data(), prefix.size());
        EXPECT_EQ(ScanForward(buf, 255), forward);
        EXPECT_EQ(ScanBackward(buf, 255), backward);
    }
}

// ---- Against a plain byte-by-byte scan ---------------------------------------------------

// The scan as the frame defines it, one byte at a time with a full checksum at every
// candidate: the reference for the scanner's faster search.
size_t PlainCandidate(const Bytes& d, size_t p, BYTE filter)
{
    // Four bytes are needed before the id and size word may be read. The subtraction is unsigned,
    // so p must not be greater than the size; both callers pass an offset inside the data.
    if (d.size() - p < 4 || d[p] != RECORD_SYNC)
        return 0;
    const BYTE id = d[p + 1];
    // 255 is a wildcard for the known ids, not an id to be matched. With another filter the id
    // just has to be equal, so even an unknown one such as 0x13 can be found.
    if (filter == 255 ? !IsKnownRecordId(id) : id != filter)
        return 0;
    // The size is stored low byte first and counts 16-bit words: bytes 0x27 0x00 give 39 words, a
    // record of 78 bytes.
    const unsigned words = d[p + 2] | (d[p + 3] << 8);
    const size_t n = id == REC_WAVE_DATA_EXT ? 24 : 2 * size_t{words};
    // The size word is judged only for ids that use it. Sizes of 1 to 3 words fall under the
    // 8-byte minimum, and a record longer than what is left is refused before the checksum reads
    // its bytes.
    if ((id != REC_WAVE_DATA_EXT && (words == 0 || words == 0xFFFF)) || n < 8 || n > d.size() - p)
        return 0;
    // The checksum routine is given the length in words, so 78 bytes go in as 39. The returned
    // byte length doubles as the success flag, since an accepted record has at least 8 bytes.
    return IsRecordChecksumValid(d.data() + p, static_cast<int>(n / 2)) ? n : 0;
}

// Steps over a found record as a whole, so a valid record inside its payload is not reported;
// after a miss it moves one byte. The bound is written as p + 10 because size - 10 would wrap
// round for a block shorter than that.
std::vector<Placed> PlainForward(const Bytes& d, BYTE filter)
{
    std::vector<Placed> found;
    for (size_t p = 0; p + 10 < d.size();) {
        const size_t n = PlainCandidate(d, p, filter);
        if (n != 0) {
            found.push_back({p, n});
            p += n;
        } else {
            ++p;
        }
    }
    return found;
}

// Tries every offset on its own and does not step over what it finds, so unlike PlainForward it
// also reports a valid record lying inside another one.
std::vector<size_t> PlainBackward(const Bytes& d, BYTE filter)
{
    std::vector<size_t> found;
    // The test looks at p before lowering it, so the body sees size - 1 down to 0 and is not
    // entered for an empty block. A condition of p >= 0 would hold for every unsigned value.
    for (size_t p = d.size(); p-- > 0;) {
        if (p + 10 <= d.size() && PlainCandidate(d, p, filter) != 0)
            found.push_back(p);
    }
    return found;
}

// Records of many sizes (up to 40 KiB) among damaged stretches whose stray sync bytes claim
// records of up to 128 KiB; long blocks make the scanner restart its word sums.
Bytes DamagedData(uint32_t seed, size_t size, unsigned damagePercent, unsigned strayEvery)
{
    // The standard fixes the output of mt19937 for a given seed, and the code reduces it with %
    // instead of a library distribution, so a failing seed gives the same data on other platforms.
    std::mt19937 rng(seed);
    const BYTE ids[] = {REC_PROFILE, REC_HR_PROFILE, REC_WAVE_PARAMS, REC_TEXT, REC_ID_03, REC_WAVE_DATA_EXT};
    Bytes d;
    // Whole pieces are added until the size is reached, so the result is usually somewhat longer
    // than asked for. Callers have to use d.size(), not the requested size.
    while (d.size() < size) {
        if (rng() % 100 < damagePercent) {
            const size_t n = 1 + rng() % 3000;
            for (size_t i = 0; i < n; ++i) {
                const uint32_t r = rng();
                if (r % strayEvery == 0) {
                    d.push_back(RECORD_SYNC);
                    // The shift keeps the choice of id apart from the test above. When r is a
                    // multiple of 8, r % 6 can only be 0, 2 or 4, so without the shift half of the
                    // six ids would never be used.
                    d.push_back(ids[(r >> 8) % std::size(ids)]);
                } else {
                    d.push_back(static_cast<uint8_t>(r >> 16));
                }
            }
            continue;
        }
        const BYTE id = ids[rng() % std::size(ids)];
        const uint32_t kind = rng() % 10;
        // Mostly short records, some up to 3 KiB, a tenth up to 40 KiB.
        size_t total = kind < 6   ? 8 + 2 * (rng() % 100)
                       : kind < 9 ? 200 + 2 * (rng() % 1500)
                                  : 4000 + 2 * (rng() % 18000);
        // This id is read as 24 bytes whatever its size word says, so a record built with another
        // length would not be a valid one.
        if (id == REC_WAVE_DATA_EXT)
            total = 24;
        // The frame takes 6 of the bytes, and the smallest total of 8 leaves a payload of 2.
        // Random payloads hold sync bytes too, so the backward scan also meets false starts inside
        // good records.
        Bytes payload(total - 6);
        for (auto& b : payload)
            b = static_cast<uint8_t>(rng());
        // About one record in twenty gets a wrong checksum, so a head with a sensible size is not
        // enough to pass.
        Append(d, BuildRecord(id, payload, Opt(std::nullopt, std::nullopt, rng() % 20 == 0)));
    }
    return d;
}

TEST(QlDataBufferScan, AgreesWithAPlainByteByByteScan)
{
    const struct {
        uint32_t seed;
        size_t size;
        unsigned damagePercent;
        unsigned strayEvery;
        bool backward; // the plain backward scan checksums every sync byte of a block
    } cases[] = {
        {1, 150000, 30, 8, true},
        {2, 80000, 60, 4, true},
        {3, 100000, 5, 16, true},
        {4, 12u << 20, 1, 64, false}, // longer than one stretch of word sums
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        const Bytes d = DamagedData(c.seed, c.size, c.damagePercent, c.strayEvery);
        // The filters cover three ways of choosing a record: the known ids, one id with a size
        // word, and the one id of fixed length.
        for (BYTE filter : {BYTE{255}, BYTE{REC_TEXT}, BYTE{REC_WAVE_DATA_EXT}}) {
            SCOPED_TRACE(static_cast<int>(filter));
            CQlDataBuffer buf(d.data(), d.size());
            const auto forward = ScanForward(buf, filter);
            EXPECT_EQ(forward, PlainForward(d, filter));
            if (c.backward) {
                EXPECT_EQ(ScanBackward(buf, filter), PlainBackward(d, filter));
            }
            if (filter == 255) {
                // Two empty results would also agree, so this makes sure the data really held
                // records to compare.
                EXPECT_GT(forward.size(), 10u);
            }
        }
    }
}

// The forward scan finds records ahead of the caller; whatever moves the get pointer or
// changes the filter between finds (seeks, stream reads, backward finds) must give what a new
// scanner finds from the same place with the same filter.
TEST(QlDataBufferScan, FindsAfterMovesAgreeWithANewScanner)
{
    const Bytes d = DamagedData(7, 60000, 20, 8);
    std::mt19937 rng(11);
    CQlDataBuffer buf(d.data(), d.size());
    // Gives the scanner something to remember before the first move, so that leftovers from this
    // search would show up in the steps below.
    buf.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID);
    for (int step = 0; step < 3000; ++step) {
        // Four of the eight values disturb the scanner and the other four do nothing, so about
        // half of the steps simply continue the previous find.
        switch (rng() % 8) {
        case 0: buf.SetPosition(rng() % d.size()); break;
        case 1: buf.sbumpc(); break;
        case 2: buf.SetIdFilter(rng() % 2 ? BYTE{CQlDataBuffer::ANY_RECORD_ID} : BYTE{REC_TEXT}); break;
        case 3: buf.FindPrevRecord(); break;
        default: break; // runs of finds
        }
        // Read after the disturbance and before the find: this is the place both scanners must
        // start from.
        const size_t from = buf.GetPosition();
        CQlDataBuffer fresh(d.data(), d.size());
        fresh.SetIdFilter(buf.GetIdFilter());
        // The new buffer has made no search yet, so position and filter are all it has in common
        // with the used one.
        ASSERT_TRUE(fresh.SetPosition(from));
        const BYTE* expected = fresh.FindNextRecord();
        ASSERT_EQ(buf.FindNextRecord(), expected) << "step " << step << ", from " << from;
        ASSERT_EQ(buf.GetPosition(), fresh.GetPosition()) << "step " << step;
    }
}

// A damaged stretch, then a long clean run, then long records: the scanner's word sums must
// reach records far past the stretch they were first made for, in both directions.
TEST(QlDataBufferScan, LongRecordsFarPastADamagedStretch)
{
    // With a damage rate of 100 no record is built, so this is one stretch of noise and stray
    // heads, at least 4000 bytes long.
    Bytes d = DamagedData(7, 4000, 100, 4);
    std::vector<Placed> tail;
    Layout l;
    l.bytes = d;
    while (l.bytes.size() < 1500000)
        l.Add(Profile());
    for (size_t size : {6000, 130, 40000, 2050})
        tail.push_back(l.Add(BuildRecordOfSize(REC_TEXT, size)));
    l.Add(Zeros(12));

    // The expected list comes from the reference scan, because random noise could by chance hold a
    // valid record. The check of the tail below then shows that the reference itself reached the
    // four long records.
    const auto plain = PlainForward(l.bytes, 255);
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());
    EXPECT_EQ(ScanForward(buf, 255), plain);
    // Guards the iterator arithmetic in the next check, which would step before the start of a
    // shorter list.
    ASSERT_GE(plain.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), plain.end() - static_cast<std::ptrdiff_t>(tail.size())));

    std::vector<size_t> back;
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        back.push_back(it->offset);
    // The first expected hit is the 2050-byte record, added last. The finds that follow keep this
    // filter, so they run back through 40000, 130 and 6000 bytes without touching the profiles
    // between.
    EXPECT_EQ(buf.FindLastRecord(REC_TEXT), buf.GetData() + back[0]);
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_EQ(buf.FindPrevRecord(), buf.GetData() + back[i]);
}

// ---- Stream buffer behaviour -----------------------------------------------------------

TEST(QlDataBufferStream, StreamReadsAgreeWithTheScanner)
{
    Layout l;
    auto a = l.Add(Profile());
    l.Add(kGarbage);
    auto b = l.Add(Profile());
    l.Add(Zeros(12));
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());
    std::istream in(&buf);

    ASSERT_NE(buf.FindFirstRecord(), nullptr);
    // The istream keeps no position of its own; tellg asks the buffer, so a find also moves the
    // stream. Here both stand at 78, the end of the first record.
    EXPECT_EQ(static_cast<size_t>(in.tellg()), a.offset + a.size);
    char two[2] = {};
    ASSERT_TRUE(in.read(two, 2));
    EXPECT_EQ(static_cast<BYTE>(two[0]), kGarbage[0]);
    EXPECT_EQ(static_cast<BYTE>(two[1]), kGarbage[1]);
    EXPECT_EQ(buf.GetPosition(), a.offset + a.size + 2);

    // The two bytes read moved the search start to 80. The next record is still ahead at 93, so
    // the read does not lose it.
    EXPECT_EQ(buf.FindNextRecord(), buf.GetData() + b.offset);
    EXPECT_EQ(static_cast<size_t>(in.tellg()), b.offset + b.size);
    EXPECT_EQ(in.peek(), 0); // the zero trailer

    ASSERT_NE(buf.FindLastRecord(), nullptr);
    EXPECT_EQ(static_cast<size_t>(in.tellg()), b.offset - 1);
    // The pointer was left one byte before the record, so the first read gives the last garbage
    // byte and the second the record's sync byte.
    EXPECT_EQ(in.get(), kGarbage.back());
    EXPECT_EQ(in.get(), RECORD_SYNC);

    in.seekg(0);
    EXPECT_EQ(buf.GetPosition(), 0u);
    EXPECT_EQ(in.get(), RECORD_SYNC);
    EXPECT_EQ(in.get(), REC_PROFILE);
}

TEST(QlDataBufferStream, SeekingOutsideTheBlockFailsAndChangesNothing)
{
    const Bytes data = Profile();
    const auto size = static_cast<std::streamoff>(data.size());
    CQlDataBuffer buf(data.data(), data.size());
    using std::ios_base;
    // The standard stream buffer interface reports a failed seek as position -1.
    constexpr std::streamoff bad = -1;
    // Adding this to position 10 would overflow a signed offset, so the seek has to be refused
    // without relying on the sum.
    constexpr std::streamoff huge = std::numeric_limits<std::streamoff>::max();

    struct SeekCase {
        const char* name;
        std::streamoff off;
        ios_base::seekdir way;
        std::streamoff result;
    };
    // Every case starts from position 10.
    const SeekCase cases[] = {
        {"from begin", 5, ios_base::beg, 5},
        {"to the end", size, ios_base::beg, size},
        {"past the end", size + 1, ios_base::beg, bad},
        {"before the start", -1, ios_base::beg, bad},
        {"forward from current", 3, ios_base::cur, 13},
        {"back from current", -10, ios_base::cur, 0},
        {"before the start from current", -11, ios_base::cur, bad},
        {"overflowing from current", huge, ios_base::cur, bad},
        {"end", 0, ios_base::end, size},
        {"back from end", -size, ios_base::end, 0},
        {"past the end from end", 1, ios_base::end, bad},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the start again for each case, as a successful seek moves the pointer and would
        // shift the results of the relative ones after it.
        ASSERT_TRUE(buf.SetPosition(10));
        EXPECT_EQ(static_cast<std::streamoff>(buf.pubseekoff(c.off, c.way, ios_base::in)), c.result);
        EXPECT_EQ(buf.GetPosition(), c.result == bad ? 10u : static_cast<size_t>(c.result));
    }

    ASSERT_TRUE(buf.SetPosition(10));
    EXPECT_EQ(static_cast<std::streamoff>(buf.pubseekpos(size + 1)), bad);
    EXPECT_EQ(static_cast<std::streamoff>(buf.pubseekpos(-1)), bad);
    EXPECT_EQ(buf.GetPosition(), 10u);
    EXPECT_EQ(buf.SetPosition(data.size() + 1), FALSE);
    EXPECT_EQ(buf.GetPosition(), 10u);
    // The position just behind the last byte is a valid one, meaning nothing left to read; one
    // more, as tried above, is refused.
    EXPECT_EQ(buf.SetPosition(data.size()), TRUE);
    EXPECT_EQ(buf.GetPosition(), data.size());
}

TEST(QlDataBufferStream, ReadsAtTheEndAndPutbackAtTheStart)
{
    const Bytes data = Profile();
    CQlDataBuffer buf(data.data(), data.size());
    using traits = std::char_traits<char>;

    ASSERT_TRUE(buf.SetPosition(data.size()));
    EXPECT_EQ(buf.sgetc(), traits::eof());
    // sbumpc normally moves on by one. At the end it must not, or the position would leave the
    // block.
    EXPECT_EQ(buf.sbumpc(), traits::eof());
    EXPECT_EQ(buf.in_avail(), 0);
    EXPECT_EQ(buf.GetPosition(), data.size());

    ASSERT_TRUE(buf.SetPosition(0));
    EXPECT_EQ(buf.sungetc(), traits::eof());
    EXPECT_EQ(buf.GetPosition(), 0u);
    // Characters come back as unsigned values in an int, so the sync byte compares equal to its
    // constant instead of appearing as a negative number.
    EXPECT_EQ(buf.sbumpc(), RECORD_SYNC);
    EXPECT_EQ(buf.sbumpc(), REC_PROFILE);

    // Only the block's own byte can go back: the block is read-only.
    EXPECT_EQ(buf.sputbackc('x'), traits::eof());
    EXPECT_EQ(buf.GetPosition(), 2u);
    // Putting back the byte that is already there needs no write, so it succeeds and moves the
    // pointer from 2 to 1; the sungetc after it goes to 0.
    EXPECT_EQ(buf.sputbackc(static_cast<char>(REC_PROFILE)), REC_PROFILE);
    EXPECT_EQ(buf.sungetc(), RECORD_SYNC);
    EXPECT_EQ(buf.GetPosition(), 0u);

    EXPECT_EQ(buf.sputc('x'), traits::eof());
    EXPECT_EQ(buf.pubsync(), 0);
}

// A sparse file larger than two windows: the window follows the position and never holds more
// than 1 GiB, and records near the end are found with the 64-bit offsets intact.
TEST(QlDataBufferStream, WindowFollowsThePositionInABlockLargerThanTheWindow)
{
    constexpr size_t window = halvane::memorybuf<char>::MAX_WINDOW;
    constexpr size_t size = 2 * window + 4096;
    constexpr size_t recordAt = 2 * window + 100;
    const Bytes record = Profile();

    const auto path = testsupport::UniqueTempPath(".big");
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // The write is tried only when the file could be stretched. The gap before the record
        // reads as zeros and need not take up disk space.
        const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                        ::pwrite(fd, record.data(), record.size(), static_cast<off_t>(recordAt)) ==
                            static_cast<ssize_t>(record.size());
        ::close(fd);
        if (!ok) {
            // The file is removed first because GTEST_SKIP returns from the test, so the removal
            // at the end would not be reached.
            std::filesystem::remove(path);
            GTEST_SKIP() << "cannot make a sparse file";
        }
    }

    {
        CMemMapFile file;
        ASSERT_EQ(file.Open(path.string()), TRUE);
        ASSERT_EQ(file.GetViewSize(), size);
        const BYTE* base = file.Lock();
        ASSERT_NE(base, nullptr);
        CQlDataBuffer buf(base, static_cast<size_t>(file.GetViewSize()));

        struct WindowCase {
            const char* name;
            size_t pos;
            std::streamsize left; // bytes left in the window after the move
        };
        // The order matters, since each move starts from the window the last one left. Position
        // window - 10 is still inside the first window and keeps it, leaving 10 bytes. One and a
        // half windows is outside, so the new window is centred there and half of it lies ahead.
        const WindowCase cases[] = {
            {"start", 0, static_cast<std::streamsize>(window)},
            {"inside the first window", window - 10, 10},
            {"past it: re-centred", window + window / 2, static_cast<std::streamsize>(window / 2)},
            {"near the end: clipped", size - 50, 50},
            {"the end", size, 0},
            {"back to the start", 0, static_cast<std::streamsize>(window)},
        };
        for (const WindowCase& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(buf.SetPosition(c.pos));
            EXPECT_EQ(buf.GetPosition(), c.pos);
            EXPECT_EQ(buf.in_avail(), c.left);
        }

        // A read at the window end moves the window on.
        ASSERT_TRUE(buf.SetPosition(window - 1));
        // This takes the last byte of the first window; the next call finds that window used up
        // and has to fetch another to deliver its byte.
        EXPECT_EQ(buf.sbumpc(), 0);
        EXPECT_EQ(buf.sbumpc(), 0);
        EXPECT_EQ(buf.GetPosition(), window + 1);

        // A window that ends before the record: the get pointer goes past the window's end
        // to the record's, and the window follows it.
        ASSERT_TRUE(buf.SetPosition(recordAt - window / 2 - 10));
        // Centred on the position, the window reaches half its length ahead and so ends 10 bytes
        // before the record.
        ASSERT_EQ(buf.in_avail(), static_cast<std::streamsize>(window / 2));
        EXPECT_EQ(buf.FindNextRecord(), base + recordAt);
        EXPECT_EQ(buf.GetPosition(), recordAt + record.size());
        // All the rest of the block is in reach again: 4096 - 100 - 78 = 3918 bytes.
        EXPECT_EQ(buf.in_avail(), static_cast<std::streamsize>(size - recordAt - record.size()));
        EXPECT_EQ(buf.sbumpc(), 0);

        ASSERT_TRUE(buf.SetPosition(recordAt - 1000));
        EXPECT_EQ(buf.FindNextRecord(), base + recordAt);
        EXPECT_EQ(buf.GetPosition(), recordAt + record.size());
        EXPECT_EQ(buf.FindLastRecord(), base + recordAt);
        EXPECT_EQ(buf.GetPosition(), recordAt - 1);
        EXPECT_EQ(buf.sbumpc(), 0);
        EXPECT_EQ(buf.sbumpc(), RECORD_SYNC);
        file.Unlock();
    }
    std::filesystem::remove(path);
}

// ---- Record times ----------------------------------------------------------------------

Bytes TimedProfile(const SYSTEMTIME& t) { return BuildRecordOfSize(REC_PROFILE, 78, Opt(t)); }

// Puts the clock at the front of the payload by hand. The 74 bytes and 6 bytes of frame make an
// 80-byte record, the size used for this id in the scan fixtures.
Bytes WaveParams(const SYSTEMTIME& t, bool bad = false)
{
    Bytes payload(74, 0);
    const auto clock = testsupport::EncodeBcdClock(t);
    std::copy(clock.begin(), clock.end(), payload.begin());
    return BuildRecord(REC_WAVE_PARAMS, payload, Opt(std::nullopt, std::nullopt, bad));
}

bool SameTime(const CSystemTime& a, const SYSTEMTIME& b) { return a.Compare(CSystemTime(b)) == 0; }

TEST(QlDataBufferTime, FirstAndLastRecordTimes)
{
    const SYSTEMTIME t1 = MakeTime(2021, 3, 4, 5, 6, 7);
    const SYSTEMTIME t2 = MakeTime(2021, 3, 4, 5, 16, 7);
    const SYSTEMTIME t3 = MakeTime(2021, 3, 4, 6, 0, 0);
    const SYSTEMTIME tw = MakeTime(2022, 1, 1);
    Layout l;
    l.Add(kGarbage);
    auto r1 = l.Add(TimedProfile(t1));
    auto w = l.Add(WaveParams(tw));
    auto r2 = l.Add(TimedProfile(t2));
    auto r3 = l.Add(TimedProfile(t3));
    l.Add(Zeros(12));
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());

    EXPECT_TRUE(SameTime(buf.GetFirstRecordTime(REC_PROFILE), t1));
    EXPECT_EQ(buf.GetPosition(), r1.offset + r1.size);
    EXPECT_TRUE(SameTime(buf.GetLastRecordTime(REC_PROFILE), t3));
    EXPECT_EQ(buf.GetPosition(), r3.offset - 1);
    // The time query is an ordinary backward find, so its filter and position stay in force: this
    // step passes over the wave record and keeps to profiles.
    EXPECT_EQ(buf.FindPrevRecord(), buf.GetData() + r2.offset); // the record before the last
    EXPECT_EQ(buf.FindPrevRecord(), buf.GetData() + r1.offset);

    EXPECT_TRUE(SameTime(buf.GetFirstRecordTime(REC_WAVE_PARAMS), tw));
    EXPECT_EQ(buf.GetPosition(), w.offset + w.size);
    // Last means last in the block, not latest in time: the wave record is dated 2022, yet the
    // profile from 2021 behind it is the answer.
    EXPECT_TRUE(SameTime(buf.GetLastRecordTime(255), t3));
    EXPECT_TRUE(buf.GetFirstRecordTime(REC_WAVE_HEADER).IsEmpty());
    EXPECT_TRUE(buf.GetLastRecordTime(REC_WAVE_HEADER).IsEmpty());

    // The time queries are virtual; the plain memory buffer has no records to date.
    CMemDataBuffer& asBase = buf;
    EXPECT_TRUE(SameTime(asBase.GetFirstRecordTime(REC_PROFILE), t1));
    CMemDataBuffer plain(l.bytes.data(), l.bytes.size());
    EXPECT_TRUE(plain.GetFirstRecordTime(REC_PROFILE).IsEmpty());
    EXPECT_TRUE(plain.GetLastRecordTime(REC_PROFILE).IsEmpty());
}

TEST(QlDataBufferTime, MillisecondsAndRecordsTooShortForAClock)
{
    const SYSTEMTIME t = MakeTime(2020, 12, 31, 23, 59, 58, 750);
    Layout l;
    auto shortOne = l.Add(BuildRecordOfSize(REC_PROFILE, 10));
    auto hr = l.Add(BuildRecordOfSize(REC_HR_PROFILE, 116, Opt(t)));
    l.Add(Zeros(12));
    CQlDataBuffer buf(l.bytes.data(), l.bytes.size());

    EXPECT_TRUE(buf.GetFirstRecordTime(REC_PROFILE).IsEmpty());
    // The record was found, but its 4 bytes of payload hold no clock. An empty time therefore does
    // not mean that no record matched; GetLastRecord tells the two apart.
    EXPECT_EQ(buf.GetLastRecord(), buf.GetData() + shortOne.offset);
    const CSystemTime first = buf.GetFirstRecordTime(REC_HR_PROFILE);
    EXPECT_TRUE(SameTime(first, t));
    EXPECT_EQ(first.wMilliseconds, 750);
    EXPECT_EQ(buf.GetPosition(), hr.offset + hr.size);
}

TEST(QlDataBufferTime, FindWaveParamsAfter)
{
    const SYSTEMTIME t0 = MakeTime(2021, 6, 1, 0, 0, 0);
    const SYSTEMTIME t1 = MakeTime(2021, 6, 1, 1, 0, 0);
    const SYSTEMTIME t1half = MakeTime(2021, 6, 1, 1, 0, 0, 500);
    const SYSTEMTIME t2 = MakeTime(2021, 6, 1, 2, 0, 0);
    const SYSTEMTIME t3 = MakeTime(2021, 6, 1, 3, 0, 0);
    const SYSTEMTIME t9 = MakeTime(2021, 6, 1, 9, 0, 0);

    // An old record whose payload happens to hold a whole later record: a record that is not
    // later is skipped as a whole, so the one inside is never taken.
    Bytes outerPayload(8, 0);
    const auto outerClock = testsupport::EncodeBcdClock(t0);
    std::copy(outerClock.begin(), outerClock.end(), outerPayload.begin());
    // The inner record starts at offset 12 of the outer one, behind 4 bytes of head and 8 of
    // clock, and is valid by itself. A search that moved on byte by byte from the outer record
    // would stop at it.
    Append(outerPayload, WaveParams(t9));

    Layout l;
    auto outer = l.Add(BuildRecord(REC_WAVE_PARAMS, outerPayload));
    l.Add(BuildRecordOfSize(REC_WAVE_PARAMS, 10)); // no room for a clock: never later
    auto w1 = l.Add(WaveParams(t1));
    l.Add(TimedProfile(t9));
    // A wave-parameter head whose size runs past the end: the search steps over it.
    l.Add(Bytes{0xA5, REC_WAVE_PARAMS, 0xFE, 0x7F, 0x00, 0x00});
    // The head just before claims 0x7FFE words, 65532 bytes, far more than is left. Its 6 bytes
    // must not hide this record, which starts right behind them.
    auto w2 = l.Add(WaveParams(t2));
    // Carries the latest time of all but a wrong checksum, so a search that looked at the clock
    // first would wrongly stop here.
    l.Add(WaveParams(t9, true));
    l.Add(kGarbage);
    auto w3 = l.Add(WaveParams(t3));
    l.Add(Zeros(12));

    struct AfterCase {
        const char* name;
        CSystemTime time;
        size_t from;
        std::optional<Placed> found;
    };
    // Later is meant strictly: searching after t1 passes over w1 and gives w2. Half a second
    // counts, so t1half also excludes w1, while the empty time lies before every clock and gives
    // the outer record. The last case starts one byte into w2, which can then no longer be found.
    const AfterCase cases[] = {
        {"before every record", t0, 0, w1},
        {"the empty time", CSystemTime(), 0, outer},
        {"equal to the first", t1, 0, w2},
        {"between, past a truncated candidate", t1half, 0, w2},
        {"equal to the second, past a damaged later one", t2, 0, w3},
        {"equal to the last", t3, 0, std::nullopt},
        {"later than every record", t9, 0, std::nullopt},
        {"from the get pointer", t0, w2.offset + 1, w3},
    };
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CQlDataBuffer buf(l.bytes.data(), l.bytes.size());
        ASSERT_TRUE(buf.SetPosition(c.from));
        const BOOL ok = buf.FindWaveParamsAfter(c.time);
        // The call leaves its filter set whether or not it finds something, so later finds keep to
        // wave records until the filter is changed.
        EXPECT_EQ(buf.GetIdFilter(), REC_WAVE_PARAMS);
        if (!c.found) {
            EXPECT_EQ(ok, FALSE);
            // A failed search uses up the block like a forward scan and rests 10 bytes before the
            // end.
            EXPECT_EQ(buf.GetPosition(), l.bytes.size() - 10);
            continue;
        }
        ASSERT_EQ(ok, TRUE);
        const BYTE* at = buf.GetData() + c.found->offset;
        // Unlike the other forward finds, this one leaves the pointer at the start of the record.
        // That is why the FindNextRecord below returns the same record again and only then moves
        // to its end.
        EXPECT_EQ(buf.GetPosition(), c.found->offset);
        EXPECT_EQ(buf.GetLastRecord(), at);
        EXPECT_EQ(buf.FindNextRecord(), at);
        EXPECT_EQ(buf.GetPosition(), c.found->offset + c.found->size);
    }
}

// ---- Through a mapped file -------------------------------------------------------------

TEST(QlDataBufferFile, ReaderPatternOverAMappedFile)
{
    Layout l;
    auto a = l.Add(BuildRecordOfSize(REC_USER_CONFIG, 512));
    l.Add(kGarbage);
    auto b = l.Add(Profile());
    // No zeros follow, so the last record ends on the last byte of the file and of the mapped
    // view.
    auto c = l.Add(Profile());
    const testsupport::TempFile tmp(l.bytes);

    CMemMapFile file;
    ASSERT_EQ(file.Open(tmp.PathString(), 0, 0), TRUE);
    const BYTE* base = file.Lock();
    ASSERT_NE(base, nullptr);
    {
        // The buffer points straight into the mapped view, so its block ends before the file is
        // unlocked and closed.
        CQlDataBuffer buf(base, static_cast<size_t>(file.GetViewSize()));
        EXPECT_EQ(buf.GetData(), base);
        EXPECT_EQ(ScanForward(buf, 255), (std::vector<Placed>{a, b, c}));
        EXPECT_EQ(ScanBackward(buf, REC_PROFILE), (std::vector<size_t>{c.offset, b.offset}));
    }
    EXPECT_EQ(file.Unlock(), TRUE);
    file.Close();
    // Once the file is closed there is no view left, and Lock reports that with a null pointer.
    EXPECT_EQ(file.Lock(), nullptr);
}

} // namespace
