/*
 * Checks the float-to-integer field conversions at two levels. The one-value functions are
 * compared with the checked conversion, and the block functions are then compared with the
 * one-value functions on the same inputs. Where SKB_VECTOR_FIELDS is defined, the vector variants
 * must also match the plain ones value for value. Values supplies the inputs for both tests.
 */
#include "processing/ProcessedFields.h"

#include "platform/Checked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace fields = skb::fields;

// Floats that reach every branch of the conversions: the limits and their neighbours, the missing
// mark and the edges of its tolerance, signed zeros, infinities, NaNs and denormals; then random
// bit patterns and random values of the usual range.
std::vector<float> Values()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 0.99999f, -0.99999f, inf, -inf,
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 1e30f, -1e30f};
    for (float edge : {-9.0f, -9.0001f, -8.9999f, 32767.0f, -32768.0f, 65534.0f, 655.34f, 65.534f, 327.67f, 65535.0f,
                       65536.0f, 2147483648.0f, -2147483648.0f}) {
        float below = edge, above = edge;
        // Each round adds the current pair and then steps outward by one representable float, so
        // an edge appears twice, followed by its three nearest neighbours on either side.
        for (int i = 0; i < 4; ++i) {
            v.push_back(below);
            v.push_back(above);
            below = std::nextafter(below, -inf);
            above = std::nextafter(above, inf);
        }
    }
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 random(35);
    std::uniform_real_distribution<float> usual(-1000.0f, 1000.0f);
    for (int i = 0; i < 400000; ++i) {
        // The generator's result type may be wider than 32 bits, and bit_cast needs both types to
        // have the same size; hence the cast to uint32_t.
        v.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
        v.push_back(usual(random));
    }
    // The block test reads kBlock values at a time, so without this padding its last block would
    // run past the end.
    while (v.size() % fields::kBlock != 0)
        v.push_back(0.0f);
    return v;
}

TEST(ProcessedFields, OneValueAtATime)
{
    for (float v : Values()) {
        EXPECT_EQ(fields::CheckedI16(v), CheckedFloatToInt<int16_t>(v)) << v;
        // The limit of 65534 keeps 0xFFFF for missing values alone: 700 x 100 = 70000 is stored as
        // 65534 and cannot be mistaken for a missing one.
        const uint16_t scaled = fields::IsMissing(v)
                                    ? uint16_t{0xFFFF}
                                    : std::min<uint16_t>(CheckedFloatToInt<uint16_t>(v * 100.0f, 65534), 65534);
        EXPECT_EQ(fields::ScaledU16(v, 100.0f), scaled) << v;
    }
}

TEST(ProcessedFields, BlocksGiveTheBitsOfOneAtATime)
{
    const std::vector<float> values = Values();
    // An odd start, so that the blocks are read unaligned.
    std::vector<uint8_t> bytes(4 * values.size() + 1);
    std::memcpy(bytes.data() + 1, values.data(), 4 * values.size());
    // ASSERT ends the test at the first difference, which keeps one broken conversion from
    // printing hundreds of thousands of lines.
    for (size_t at = 0; at < values.size(); at += fields::kBlock) {
        const uint8_t* src = bytes.data() + 1 + 4 * at;
        for (float scale : {100.0f, 1000.0f, 0.37f}) {
            uint16_t plain[fields::kBlock];
            fields::ScaledU16Plain(src, scale, plain);
            for (size_t i = 0; i < fields::kBlock; ++i)
                ASSERT_EQ(plain[i], fields::ScaledU16(values[at + i], scale)) << values[at + i];
#if defined(SKB_VECTOR_FIELDS)
            uint16_t vector[fields::kBlock];
            fields::ScaledU16Vector(src, scale, vector);
            for (size_t i = 0; i < fields::kBlock; ++i)
                ASSERT_EQ(vector[i], plain[i]) << values[at + i] << " x " << scale;
#endif
        }
        int16_t plain[fields::kBlock];
        fields::CheckedI16Plain(src, plain);
        uint8_t low[fields::kBlock];
        fields::LowBytesPlain(src, low);
        for (size_t i = 0; i < fields::kBlock; ++i) {
            ASSERT_EQ(plain[i], fields::CheckedI16(values[at + i])) << values[at + i];
            // The expected byte comes from the float's bit pattern, not its numeric value, so NaNs
            // and infinities are checked like other inputs.
            ASSERT_EQ(low[i], std::bit_cast<uint32_t>(values[at + i]) & 0xFF);
        }
#if defined(SKB_VECTOR_FIELDS)
        int16_t vector[fields::kBlock];
        fields::CheckedI16Vector(src, vector);
        uint8_t lowVector[fields::kBlock];
        fields::LowBytesVector(src, lowVector);
        for (size_t i = 0; i < fields::kBlock; ++i) {
            ASSERT_EQ(vector[i], plain[i]) << values[at + i];
            ASSERT_EQ(lowVector[i], low[i]);
        }
#endif
    }
}

} // namespace
