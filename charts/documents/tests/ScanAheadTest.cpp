// The scan on its own thread gives the records of its id in the order, and at the places, that
// the plain scanner finds them, across many hand-overs, and stops where the caller leaves it.
#include "charts/documents/ScanAhead.h"

#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using testsupport::Append;
using testsupport::BuildRecord;
using testsupport::Bytes;
using testsupport::RecordOptions;

// Profiles and other records among garbage with stray sync bytes and records whose checksum
// fails: what the plain scan finds depends on every byte.
Bytes MixedBlock(size_t records)
{
    std::mt19937 rng(7);
    Bytes out;
    for (size_t i = 0; i < records; ++i) {
        const unsigned roll = rng() % 10;
        if (roll == 0) {
            for (unsigned n = rng() % 40; n > 0; --n)
                out.push_back(rng() % 5 == 0 ? RECORD_SYNC : static_cast<uint8_t>(rng()));
            continue;
        }
        Bytes payload(roll < 7 ? 24 : 10);
        for (uint8_t& b : payload)
            b = static_cast<uint8_t>(rng());
        RecordOptions options;
        options.badChecksum = roll == 9;
        Append(out, BuildRecord(roll < 7 ? REC_PROFILE : REC_VELOCITY, payload, options));
    }
    return out;
}

std::vector<const uint8_t*> PlainScan(const Bytes& block, uint8_t id)
{
    CQlDataBuffer scanner(block.data(), block.size());
    std::vector<const uint8_t*> found;
    for (const BYTE* r = scanner.FindFirstRecord(id); r; r = scanner.FindNextRecord())
        found.push_back(r);
    return found;
}

TEST(ScanAhead, GivesWhatThePlainScanFinds)
{
    // From no records to many more than the scan may be ahead by.
    for (size_t records : {0, 1, 3000, 60000}) {
        const Bytes block = MixedBlock(records);
        for (uint8_t id : {uint8_t{REC_PROFILE}, uint8_t{REC_VELOCITY}, CQlDataBuffer::ANY_RECORD_ID}) {
            const std::vector<const uint8_t*> expected = PlainScan(block, id);
            ScanAhead ahead(block.data(), block.size(), id);
            std::vector<const uint8_t*> found;
            for (const uint8_t* r = ahead.Next(); r; r = ahead.Next())
                found.push_back(r);
            EXPECT_EQ(found, expected) << records << " records, id " << int{id};
            EXPECT_EQ(ahead.Next(), nullptr) << "the end stays the end";
        }
    }
}

TEST(ScanAhead, StopsWhereTheCallerLeavesIt)
{
    const Bytes block = MixedBlock(60000);
    const std::vector<const uint8_t*> expected = PlainScan(block, REC_PROFILE);
    ASSERT_GT(expected.size(), 30000u); // more than the scan may be ahead by
    for (size_t taken : {0, 1, 5000}) {
        ScanAhead ahead(block.data(), block.size(), REC_PROFILE);
        for (size_t i = 0; i < taken; ++i)
            ASSERT_EQ(ahead.Next(), expected[i]) << i;
    } // the scan is stopped and joined here, though it had more to give
}

} // namespace
