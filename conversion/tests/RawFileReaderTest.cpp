// The raw file reader: copies and views of the file's bytes at any position, across the ends
// of its read window and at the end of the file.
#include "conversion/RawFileReader.h"

#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomBytes(size_t n)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> b(n);
    for (uint8_t& v : b)
        v = static_cast<uint8_t>(rng() | 1); // no zero bytes: the zeros after a view stand out
    return b;
}

} // namespace

TEST(RawFileReader, ViewsAndCopiesGiveTheFileBytesWhereverTheyLie)
{
    const std::vector<uint8_t> data = RandomBytes(700000);
    const testsupport::TempFile file(data);
    CRawFileReader reader;
    ASSERT_TRUE(reader.Open(file.PathString()));
    ASSERT_EQ(reader.Size(), data.size());
    struct Case {
        uint64_t pos;
        size_t n;
    };
    // In order (as the record loop reads), back again, across every window edge the reader
    // could have (powers of two up to 512 KiB), whole record sizes and the file's last bytes.
    const Case cases[] = {{0, 4},          {0, 24},         {24, 212},       {65530, 24},    {65536, 4},
                          {131070, 24},    {262140, 24},    {262144, 4},     {262100, 51200}, {100, 4},
                          {524280, 212},   {524287, 51200}, {699976, 24},    {699996, 4},    {0, 51200},
                          {648800, 51200}, {300000, 1},     {262143, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.pos << ", " << c.n << " bytes");
        const uint8_t* view = reader.View(c.pos, c.n);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::memcmp(view, data.data() + c.pos, c.n), 0);
        // What the window holds from the view on is the file's bytes from there.
        const size_t held = reader.HeldFrom(view);
        ASSERT_GE(held, c.n);
        ASSERT_LE(held, data.size() - c.pos);
        EXPECT_EQ(std::memcmp(view, data.data() + c.pos, held), 0);
        std::vector<uint8_t> copy(c.n);
        ASSERT_EQ(reader.ReadAt(c.pos, copy.data(), c.n), c.n);
        EXPECT_EQ(std::memcmp(copy.data(), data.data() + c.pos, c.n), 0);
    }
}

TEST(RawFileReader, NoViewOfBytesPastTheEndAndZerosAfterTheLastOnes)
{
    const std::vector<uint8_t> data = RandomBytes(300000);
    const testsupport::TempFile file(data);
    CRawFileReader reader;
    ASSERT_TRUE(reader.Open(file.PathString()));
    EXPECT_EQ(reader.View(299998, 4), nullptr);
    EXPECT_EQ(reader.View(300000, 1), nullptr);
    EXPECT_EQ(reader.View(0, CRawFileReader::kViewBytes + 1), nullptr);
    uint8_t copy[4] = {};
    EXPECT_EQ(reader.ReadAt(299998, copy, 4), 2u);
    // A view of the last bytes can be read on for kViewBytes: the rest reads as zeros.
    const uint8_t* last = reader.View(299996, 4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::memcmp(last, data.data() + 299996, 4), 0);
    for (size_t i = 4; i < CRawFileReader::kViewBytes; ++i)
        ASSERT_EQ(last[i], 0) << i;
}

TEST(RawFileReader, AClosedReaderViewsNothing)
{
    CRawFileReader reader;
    EXPECT_EQ(reader.View(0, 1), nullptr);
    uint8_t b = 0;
    EXPECT_EQ(reader.ReadAt(0, &b, 1), 0u);
}
