#include "records/RecordFrame.h"

#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string_view>

using testsupport::Bytes;
using testsupport::BuildRecord;
using testsupport::BuildRecordOfSize;

namespace {

// One catalogue row: expected sizes worked out by hand for (3 beams, 5 cells) and
// (2 beams, 4 cells), and the predicates that hold: c clock, d data, p profile,
// r processed, m milliseconds. Every id listed is known except 0xB0.
struct CatalogueRow {
    unsigned id;
    int size3x5;
    int size2x4;
    std::string_view flags;
};

constexpr CatalogueRow kCatalogue[] = {
    {0x00, 512, 512, ""},    {0x01, 42, 38, "cd"},    {0x02, 32, 32, "d"},     {0x03, 6148, 6148, "d"},
    {0x04, 224, 224, ""},    {0x05, 48, 48, ""},      {0x06, 36, 36, ""},      {0x07, 26, 18, "d"},
    {0x08, 16, 16, "d"},     {0x09, 20, 20, "d"},     {0x0F, 0, 0, ""},        {0x10, 24, 20, "d"},
    {0x11, 28, 28, "cd"},    {0x12, 42, 42, "cd"},    {0x20, 166, 144, "cdp"}, {0x21, 78, 56, "cdp"},
    {0x22, 62, 56, "cdp"},   {0x23, 48, 44, "cdp"},   {0x24, 166, 144, "cdp"}, {0x25, 150, 144, "cdp"},
    {0x26, 136, 132, "cdp"}, {0x28, 78, 56, "cdp"},   {0x29, 136, 128, "cdp"}, {0x2A, 116, 88, "cdpm"},
    {0x2B, 116, 88, "cdpm"}, {0x30, 24, 24, "d"},     {0x31, 60, 60, "cd"},    {0x35, 206, 206, "r"},
    {0x36, 24, 24, "d"},     {0x39, 100, 72, "d"},    {0x40, 76, 54, "cdp"},   {0x41, 50, 42, "cdp"},
    {0x42, 40, 38, "dp"},    {0x50, 42, 42, "cd"},    {0x51, 66, 38, "d"},     {0x60, 80, 80, "r"},
    {0x61, 48, 48, "r"},     {0x62, 54, 52, "r"},     {0x63, 72, 64, "r"},     {0x65, 46, 42, "r"},
    {0x66, 76, 66, "r"},     {0x67, 56, 50, "r"},     {0x68, 150, 124, "r"},   {0x6A, 162, 104, "cdprm"},
    {0x70, 78, 74, "cd"},    {0x71, 86, 86, "d"},     {0x80, 42, 38, "cd"},    {0x81, 52, 48, "cd"},
    {0xAE, 0, 0, ""},        {0xB0, 0, 0, ""},        {0xFD, 48, 48, ""},
};

bool Has(std::string_view flags, char f) { return flags.find(f) != std::string_view::npos; }

TEST(RecordCatalogue, EveryIdHasItsPredicatesAndSizes)
{
    std::map<unsigned, CatalogueRow> rows;
    for (const auto& r : kCatalogue)
        rows[r.id] = r;

    for (unsigned id = 0; id < 256; ++id) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << id);
        auto it = rows.find(id);
        const bool listed = it != rows.end();
        const std::string_view flags = listed ? it->second.flags : "";
        uint8_t record[4] = {RECORD_SYNC, static_cast<uint8_t>(id), 0, 0};

        EXPECT_EQ(IsKnownRecordId(id), listed && id != 0xB0);
        EXPECT_EQ(HasRecordClock(record), Has(flags, 'c'));
        EXPECT_EQ(IsDataRecordId(record), Has(flags, 'd'));
        EXPECT_EQ(IsProfileRecordId(record), Has(flags, 'p'));
        EXPECT_EQ(IsProcessedRecordId(id), Has(flags, 'r'));
        EXPECT_EQ(HasMillisecondsField(id), Has(flags, 'm'));
        EXPECT_EQ(IsXb3rpProfileRecord(record), id == 0x2B);
        EXPECT_EQ(GetExpectedRecordSize(id, 3, 5), listed ? it->second.size3x5 : 0);
        EXPECT_EQ(GetExpectedRecordSize(id, 2, 4), listed ? it->second.size2x4 : 0);
    }
}

TEST(RecordCatalogue, SizesFromRecords)
{
    struct Case {
        unsigned id;
        int size;
        int beams;
        int cells; // with the beams of the column before, or 3 where beams is 0
    };
    const Case cases[] = {
        {0x01, 42, 3, 1},  {0x80, 38, 2, 1},  {0x10, 24, 3, 1},  {0x70, 74, 2, 1},   {0x81, 51, 3, 1},
        {0x08, 16, 1, 1},  {0x23, 48, 1, 5},  {0x26, 136, 1, 5}, {0x09, 20, 2, 1},   {0x22, 56, 2, 4},
        {0x25, 150, 2, 5}, {0x40, 54, 2, 4},  {0x21, 78, 3, 5},  {0x24, 166, 3, 5},  {0x28, 78, 3, 5},
        {0x29, 136, 3, 5}, {0x2A, 116, 3, 5}, {0x2B, 88, 3, 2},  {0x20, 166, 0, 5},  {0x41, 49, 0, 5},
        {0x42, 40, 0, 6},  {0x6A, 162, 0, 1}, {0x60, 80, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id);
        EXPECT_EQ(GetBeamsFromSize(c.id, c.size), c.beams);
        EXPECT_EQ(GetCellsFromSize(c.id, c.size, c.beams > 0 ? c.beams : 3), c.cells);
    }
    // A damaged record that implies no beams must not divide by zero.
    EXPECT_EQ(GetCellsFromSize(0x21, 78, 0), 0);
}

TEST(RecordCatalogue, InsAndPredictedSizes)
{
    const std::pair<uint8_t, int> ins[] = {{0xC3, 72}, {0xCC, 86}, {0xD2, 50}, {0xD3, 50}, {0x00, 0}, {0xC4, 0}};
    for (auto [sub, size] : ins)
        EXPECT_EQ(GetInsRecordSize(sub), size) << int(sub);

    struct Case {
        unsigned id, n;
        int size;
    };
    const Case predicted[] = {
        {0x00, 9, 40},   {0x20, 2, 220}, {0x21, 1, 148}, {0x22, 1, 0},    {0x23, 0, 76}, {0x26, 3, 292},
        {0x60, 5, 120},  {0x61, 5, 78},  {0x62, 3, 58},  {0x62, 4, 62},   {0x63, 2, 216}, {0x6A, 4, 0},
    };
    for (const auto& c : predicted)
        EXPECT_EQ(GetPredictedRecordSize(c.id, c.n), c.size) << std::hex << c.id << " n " << c.n;
}

// Beams, cells and sizes as a damaged or hostile file may give them.
constexpr unsigned kExtremeCounts[] = {0, 1, 4, 5, 128, 65535};
constexpr int kExtremeSizes[] = {0, 6, 8, 131070, 131072};

TEST(RecordCatalogue, SizesOfExtremeCountsStayInRange)
{
    // Every id: a size no size word can declare gives 0; none is negative or odd (and UBSan
    // sees no overflow).
    for (unsigned id = 0; id < 256; ++id) {
        for (unsigned a : kExtremeCounts) {
            for (unsigned b : kExtremeCounts) {
                const int size = GetExpectedRecordSize(id, a, b);
                EXPECT_GE(size, 0) << std::hex << id << std::dec << " " << a << "x" << b;
                EXPECT_LE(size, MAX_RECORD_SIZE) << std::hex << id << std::dec << " " << a << "x" << b;
                EXPECT_EQ(size % 2, 0) << std::hex << id << std::dec << " " << a << "x" << b;
            }
        }
    }
    for (unsigned id = 0; id < 256; ++id) {
        for (unsigned n : {0u, 1u, 65535u, 0xFFFFFFFFu})
            EXPECT_GE(GetPredictedRecordSize(id, n), 0) << std::hex << id << std::dec << " n " << n;
    }

    // Worked by hand.
    struct Case {
        unsigned id, beams, cells;
        int size;
    };
    const Case cases[] = {
        {0x6A, 65535, 65535, 0},      // 65535 x (7 x 65535 + 8) + 1 + 16: far above the largest
        {0x21, 65535, 65535, 0},      // 3 x 65535² + 1 + 32: would wrap negative in 32 bits
        {0x21, 3, 14559, 131064},     // 9 x 14559 + 1 + 32 = 131064: the largest that fits
        {0x21, 3, 14560, 0},          // 131040 + 32 = 131072: one word too many
        {0x01, 43679, 0, 131070},     // 3 x 43679 + 1 + 32 = 131070: exactly the largest
        {0x01, 43680, 0, 0},          // 131040 + 32 = 131072
        {0x6A, 128, 128, 115728},     // 128 x (896 + 8) + 0 + 16
        {0x51, 65535, 65535, 0},      // 4 x 65535² + 6
        {0x42, 0, 65535, 65570},      // 65535 + 1 + 34
        {0x68, 0, 5040, 131060},      // 26 x 5040 + 20
        {0x68, 0, 5041, 0},           // 26 x 5041 + 20 = 131086
        {0x00, 65535, 65535, 512},    // fixed sizes do not depend on the counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id << std::dec << " " << c.beams << "x"
                                        << c.cells);
        EXPECT_EQ(GetExpectedRecordSize(c.id, c.beams, c.cells), c.size);
    }
}

TEST(RecordCatalogue, CountsFromExtremeSizesAreNeverNegative)
{
    for (unsigned id = 0; id < 256; ++id) {
        for (int size : kExtremeSizes) {
            const int beams = GetBeamsFromSize(id, size);
            EXPECT_GE(beams, 0) << std::hex << id << std::dec << " size " << size;
            for (unsigned b : kExtremeCounts)
                EXPECT_GE(GetCellsFromSize(id, size, static_cast<int>(b)), 0)
                    << std::hex << id << std::dec << " size " << size << " beams " << b;
            EXPECT_GE(GetCellsFromSize(id, size, -3), 0) << std::hex << id << std::dec << " size " << size;
        }
        for (int size : {-1, -131070, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_GE(GetBeamsFromSize(id, size), 0) << std::hex << id << std::dec << " size " << size;
            EXPECT_GE(GetCellsFromSize(id, size, 3), 0) << std::hex << id << std::dec << " size " << size;
        }
    }

    // Worked by hand: a record shorter than its head implies no beams or cells, and a size
    // above the largest a size word declares implies nothing either.
    struct Case {
        unsigned id;
        int size;
        int beams;
        int cells; // with 3 beams
    };
    const Case cases[] = {
        {0x01, 8, 0, 1},           // (8 - 32) / 3 would be -8
        {0x01, 0, 0, 1},           {0x10, 6, 0, 1},    {0x70, 8, 0, 1},      {0x81, 6, 0, 1},
        {0x01, 131070, 43679, 1},  // (131070 - 32) / 3
        {0x01, 131072, 0, 1},      // no record is this long
        {0x21, 8, 3, 0},           {0x21, 131070, 3, 14559}, // (131070 - 32) / 9
        {0x21, 131072, 3, 0},      {0x2A, 6, 3, 0},    {0x2A, 131070, 3, 10917}, // (131070 - 56) / 12
        {0x42, 8, 0, 0},           // 8 - 34 would be -26
        {0x42, 131070, 0, 131036}, {0x42, 131072, 0, 0}, {0x41, 6, 0, 0},      {0x40, 8, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id << std::dec << " size " << c.size);
        EXPECT_EQ(GetBeamsFromSize(c.id, c.size), c.beams);
        EXPECT_EQ(GetCellsFromSize(c.id, c.size, 3), c.cells);
    }
}

TEST(RecordChecksum, SeedAndWrap)
{
    EXPECT_EQ(RecordChecksum(nullptr, 0), 0xB58C);
    EXPECT_EQ(RecordChecksum(nullptr, -3), 0xB58C);
    const uint8_t word[] = {0x74, 0x4A};
    EXPECT_EQ(RecordChecksum(word, 1), 0x0000);
    const uint8_t words[] = {0xFF, 0xFF, 0x02, 0x00};
    EXPECT_EQ(RecordChecksum(words, 2), static_cast<uint16_t>(0xB58C + 0xFFFF + 2));
}

// Long runs of words, at every start parity and with tails of every length: words of 0xFFFF
// take 1 off the seed each, words i (low byte, then high byte) add 0 + 1 + ... + (n - 1).
TEST(RecordChecksum, LongRunsAtAnyOffset)
{
    std::vector<uint8_t> ones(2 * 200 + 1, 0xFF);
    std::vector<uint8_t> ramp(2 * 700 + 1);
    for (size_t start : {0, 1})
        for (int n : {7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 200}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " n " << n);
            EXPECT_EQ(RecordChecksum(ones.data() + start, n), static_cast<uint16_t>(0xB58C - n));
        }
    for (size_t start : {0, 1})
        for (int n : {8, 9, 17, 300, 700}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " n " << n);
            for (int i = 0; i < n; ++i) {
                ramp[start + 2 * i] = static_cast<uint8_t>(i & 0xFF);
                ramp[start + 2 * i + 1] = static_cast<uint8_t>(i >> 8);
            }
            const uint32_t triangle = static_cast<uint32_t>(n) * static_cast<uint32_t>(n - 1) / 2;
            EXPECT_EQ(RecordChecksum(ramp.data() + start, n), static_cast<uint16_t>(0xB58C + triangle));
        }
}

TEST(RecordSize, IdsWithoutSizeWord)
{
    uint8_t r[4] = {RECORD_SYNC, REC_PV_VELOCITY, 0x99, 0x99};
    EXPECT_EQ(GetRecordSize(r), 24);
    r[1] = REC_WAVE_DATA_EXT;
    EXPECT_EQ(GetRecordSize(r), 24);
    r[1] = REC_LV_VELOCITY;
    r[2] = 0x00; // 1 x 1
    EXPECT_EQ(GetRecordSize(r), 10);
    r[2] = 0x1F; // 4 x 8
    EXPECT_EQ(GetRecordSize(r), 134);
    r[2] = 0x06; // first 3, second 2
    EXPECT_EQ(GetRecordSize(r), 30);
    r[1] = REC_PROFILE;
    r[2] = 39;
    r[3] = 0;
    EXPECT_EQ(GetRecordSize(r), 78);
}

TEST(RecordValid, BuiltRecordsAreValidAndDamageIsCaught)
{
    const Bytes good = BuildRecordOfSize(REC_PROFILE, 78);
    EXPECT_TRUE(IsRecordValid(good.data(), good.size()));
    EXPECT_TRUE(IsRecordChecksumValid(good.data(), 39));

    Bytes flipped = good;
    flipped[20] ^= 0x01;
    EXPECT_FALSE(IsRecordValid(flipped.data(), flipped.size()));

    testsupport::RecordOptions damaged;
    damaged.badChecksum = true;
    const Bytes bad = BuildRecordOfSize(REC_PROFILE, 78, damaged);
    EXPECT_FALSE(IsRecordValid(bad.data(), bad.size()));

    // Fewer bytes available than the record declares: invalid, and nothing past them is read.
    EXPECT_FALSE(IsRecordValid(good.data(), good.size() - 1));
    EXPECT_FALSE(IsRecordValid(good.data(), 3));
    EXPECT_FALSE(IsRecordValid(nullptr, 100));
}

TEST(RecordValid, SizeLimits)
{
    // A size word of 3 (6 bytes) is too short even with a matching checksum.
    Bytes tiny = BuildRecord(REC_PROFILE, {});
    ASSERT_EQ(tiny.size(), 6u);
    EXPECT_TRUE(IsRecordChecksumValid(tiny.data(), 3));
    EXPECT_FALSE(IsRecordValid(tiny.data(), tiny.size()));

    // 0xFFFF words is the largest accepted size.
    Bytes largest = BuildRecordOfSize(REC_TEXT, MAX_RECORD_SIZE);
    EXPECT_TRUE(IsRecordValid(largest.data(), largest.size()));
}

TEST(RecordValid, UnknownIdsAreInvalidWhateverTheirChecksum)
{
    for (unsigned id : {0x0Au, 0x27u, 0x64u, 0xB0u, 0xFFu}) {
        Bytes r = BuildRecordOfSize(static_cast<uint8_t>(id), 66);
        EXPECT_TRUE(IsRecordChecksumValid(r.data(), 33));
        EXPECT_FALSE(IsRecordValid(r.data(), r.size())) << id;
    }
}

TEST(RecordValid, WaveProcessingChecksumLiesAfterTheDeclaredSize)
{
    Bytes r = BuildRecordOfSize(REC_WAVE_PROCESSING, 208);
    ASSERT_EQ(r[2] | (r[3] << 8), 103); // declared size 206 bytes
    EXPECT_TRUE(IsRecordValid(r.data(), r.size()));
    // The checksum word needs the two bytes after the declared size.
    EXPECT_FALSE(IsRecordValid(r.data(), 206));

    // The same sum stored at the last word of the declared size does not count.
    Bytes moved = r;
    moved[204] = r[206];
    moved[205] = r[207];
    moved[206] = static_cast<uint8_t>(r[206] + 1);
    EXPECT_FALSE(IsRecordValid(moved.data(), moved.size()));
}

// What CheckScannedFrame decides is what IsRecordValid says; a frame IsRecordValid refuses
// whatever its checksum is invalid before any look at where the checksum lies.
TEST(ScannedFrame, DecidesAsIsRecordValid)
{
    const Bytes good = BuildRecordOfSize(REC_PROFILE, 78);
    const Bytes tiny = BuildRecord(REC_PROFILE, {});
    const Bytes unknown = BuildRecordOfSize(0x27, 66);
    const Bytes wave = BuildRecordOfSize(REC_WAVE_PROCESSING, 208);
    const Bytes tinyWave = BuildRecord(REC_WAVE_PROCESSING, {});
    struct Case {
        const char* name;
        const uint8_t* record;
        size_t available;
        ScannedFrame expected;
    };
    const Case cases[] = {
        {"valid", good.data(), good.size(), ScannedFrame::kValid},
        {"cut short", good.data(), good.size() - 1, ScannedFrame::kInvalid},
        {"no size word", good.data(), 3, ScannedFrame::kInvalid},
        {"null", nullptr, 100, ScannedFrame::kInvalid},
        {"too small", tiny.data(), tiny.size(), ScannedFrame::kInvalid},
        {"unknown id", unknown.data(), unknown.size(), ScannedFrame::kInvalid},
        {"checksum after the size", wave.data(), wave.size(), ScannedFrame::kCheckInFull},
        {"too small, checksum after the size", tinyWave.data(), tinyWave.size(), ScannedFrame::kInvalid},
    };
    for (const Case& c : cases) {
        const ScannedFrame verdict = CheckScannedFrame(c.record, c.available);
        EXPECT_EQ(verdict, c.expected) << c.name;
        if (verdict != ScannedFrame::kCheckInFull) {
            EXPECT_EQ(verdict == ScannedFrame::kValid, IsRecordValid(c.record, c.available) != FALSE) << c.name;
        }
    }
}

} // namespace
