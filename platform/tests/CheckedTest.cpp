/*
 * Pins down the edge behaviour of the numeric, byte and text helpers: saturation, rounding,
 * guarded division, unaligned little-endian access and locale-independent formatting. The tests
 * share only the NaN and infinity constants, and each passes literal inputs straight to a helper
 * and compares the result with a value worked out beforehand. The locale test is the one that
 * changes state outside itself, first for the process and then for its thread, so it puts each
 * setting back before moving on.
 */
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedFloatToInt, TruncatesSaturatesAndRefusesNaN)
{
    struct Case {
        double v;
        // Expected result for each target type, held in 64 bits so that even 4294967295 and
        // -2147483648 fit without narrowing.
        int64_t i16, u16, i32, u32;
    };
    // 32768.0 is one past the int16_t maximum, so it becomes 32767 there and stays 32768 in the
    // wider types. Negative input saturates to 0 for unsigned targets, and NaN gives the fallback
    // 7 passed below.
    const Case cases[] = {
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, 0, -2, 0},
        {32767.9, 32767, 32767, 32767, 32767},
        {32768.0, 32767, 32768, 32768, 32768},
        {65536.0, 32767, 65535, 65536, 65536},
        {-40000.0, -32768, 0, -40000, 0},
        {4294967296.0, 32767, 65535, 2147483647, 4294967295},
        {kInf, 32767, 65535, 2147483647, 4294967295},
        {-kInf, -32768, 0, -2147483648LL, 0},
        {kNaN, 7, 7, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(CheckedFloatToInt<int16_t>(c.v, 7), c.i16);
        EXPECT_EQ(CheckedFloatToInt<uint16_t>(c.v, 7), c.u16);
        EXPECT_EQ(CheckedFloatToInt<int32_t>(c.v, 7), c.i32);
        EXPECT_EQ(CheckedFloatToInt<uint32_t>(c.v, 7), c.u32);
    }
    // 9.3e18 lies above 2^63 (about 9.22e18) and 1.9e19 above 2^64 (about 1.84e19), so both must
    // stop at the type's maximum.
    EXPECT_EQ(CheckedFloatToInt<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CheckedFloatToInt<uint64_t>(1.9e19), std::numeric_limits<uint64_t>::max());
    // Halves go away from zero on both sides; rounding half to even would give 2 and -2.
    EXPECT_EQ(CheckedRoundToInt<int>(2.5), 3);
    EXPECT_EQ(CheckedRoundToInt<int>(-2.5), -3);
    EXPECT_EQ(CheckedRoundToInt<int>(kNaN, -1), -1);
}

TEST(SaturateCast, ClampsIntoTheTargetRangeWithoutWrapping)
{
    // A plain cast would wrap -1 to 65535.
    EXPECT_EQ(SaturateCast<uint16_t>(-1), 0u);
    EXPECT_EQ(SaturateCast<uint16_t>(70000), 65535u);
    EXPECT_EQ(SaturateCast<uint16_t>(65535), 65535u);
    EXPECT_EQ(SaturateCast<int16_t>(-40000), -32768);
    EXPECT_EQ(SaturateCast<int16_t>(40000u), 32767);
    EXPECT_EQ(SaturateCast<int16_t>(-123), -123);
    EXPECT_EQ(SaturateCast<int32_t>(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturateCast<int32_t>(-(int64_t{1} << 40)), std::numeric_limits<int32_t>::min());
    // The source is unsigned and wider in value than the target; a plain cast would give -1.
    EXPECT_EQ(SaturateCast<int64_t>(std::numeric_limits<uint64_t>::max()), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturateCast<uint8_t>(std::numeric_limits<int64_t>::min()), 0u);
    // Also requires the function to be usable in constant expressions.
    static_assert(SaturateCast<uint8_t>(300) == 255);
}

TEST(RoundToScale, RoundsHalfAwayFromZeroToTheStep)
{
    struct Case {
        double x, scale, expected;
    };
    // The scale is the number of steps per unit, so 20 means steps of 0.05: 0.375 * 20 = 7.5 goes
    // to 8 and gives 0.4, while 0.36 * 20 = 7.2 goes to 7 and gives 0.35.
    const Case cases[] = {
        {0.125, 100.0, 0.13},   {-0.125, 100.0, -0.13}, {1.23456, 100.0, 1.23},
        {0.375, 20.0, 0.4},     {-0.375, 20.0, -0.4},   {0.36, 20.0, 0.35},
        {2.5, 1.0, 3.0},        {-2.5, 1.0, -3.0},      {1.0004, 1000.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(RoundToScale(c.x, c.scale), c.expected);
    }
    // NaN never compares equal, even to itself, so it needs isnan.
    EXPECT_TRUE(std::isnan(RoundToScale(kNaN, 100.0)));
    EXPECT_EQ(RoundToScale(-kInf, 100.0), -kInf);
}

TEST(GuardedDiv, FallsBackOnZeroAndNonFinite)
{
    EXPECT_DOUBLE_EQ(GuardedDiv(10.0, 4.0), 2.5);
    EXPECT_DOUBLE_EQ(GuardedDiv(10.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(GuardedDiv(10.0, -0.0, 3.0), 3.0);
    // The divisor is not zero here; the quotient overflows to infinity, and that alone selects the
    // fallback.
    EXPECT_DOUBLE_EQ(GuardedDiv(1e308, 1e-308, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(GuardedDiv(kNaN, 2.0, 5.0), 5.0);
    EXPECT_EQ(GuardedDiv(7, 2, -1), 3);
    EXPECT_EQ(GuardedDiv(-7, 2, -1), -3);
    EXPECT_EQ(GuardedDiv(7, 0, -1), -1);
    // The true quotient, 2147483648, does not fit an int, and the division itself would be
    // undefined behaviour.
    EXPECT_EQ(GuardedDiv(std::numeric_limits<int>::min(), -1, 0), 0);
    EXPECT_EQ(GuardedDiv(7u, 0u, 9u), 9u);
}

TEST(ByteAccess, LittleEndianAtOddOffsets)
{
    uint8_t buf[16] = {};
    bytes::PutU16(buf, 1, 0xBEEF);
    bytes::PutU32(buf, 3, 0x01020304);
    bytes::PutF32(buf, 7, -1.5f);
    EXPECT_EQ(buf[1], 0xEF);
    EXPECT_EQ(buf[2], 0xBE);
    EXPECT_EQ(buf[3], 0x04);
    EXPECT_EQ(buf[6], 0x01);
    EXPECT_EQ(bytes::U16(buf, 1), 0xBEEF);
    EXPECT_EQ(bytes::I16(buf, 1), static_cast<int16_t>(0xBEEF));
    EXPECT_EQ(bytes::U32(buf, 3), 0x01020304u);
    EXPECT_EQ(bytes::F32(buf, 7), -1.5f);
    // Covers bytes 5 to 12 and so overwrites parts of the values above; it has to follow their
    // checks.
    bytes::PutF64(buf, 5, 1234.5);
    EXPECT_EQ(bytes::F64(buf, 5), 1234.5);
}

TEST(StrPrintf, UsesPointWhateverTheLocale)
{
    // A locale with a decimal comma (the test command generates it), selected for the whole
    // process and then for this thread only; without it the test would check nothing.
    constexpr const char* kCommaLocale = "de_DE.UTF-8";
    // A null locale only queries. The returned text may be overwritten by the next setlocale,
    // hence the copy in saved.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, kCommaLocale), nullptr)
        << kCommaLocale << " is not available: tools/install-deps.sh generates it";
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.2f", 3.14159);
    EXPECT_STREQ(plain, "3,14"); // the locale is in force for the C library
    EXPECT_EQ(StrPrintf("%.2f;%d", 3.14159, 42), "3.14;42");
    EXPECT_EQ(StrPrintf("%g %e", 0.5, 1.5), "0.5 1.500000e+00");
    const std::string longText(300, 'x'); // past the small buffer: the second formatting
    EXPECT_EQ(StrPrintf("%s%.2f", longText.c_str(), 3.14159), longText + "3.14");
    // Restored first, so that below the comma can come only from the thread's own locale.
    std::setlocale(LC_NUMERIC, saved.c_str());

    locale_t comma = newlocale(LC_NUMERIC_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    ASSERT_NE(comma, static_cast<locale_t>(nullptr));
    const locale_t before = uselocale(comma);
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    EXPECT_STREQ(plain, "2,5");
    EXPECT_EQ(StrPrintf("%.1f", 2.5), "2.5");
    // The thread must leave the locale before it is freed.
    uselocale(before);
    freelocale(comma);

    EXPECT_EQ(StrPrintf("%s!", longText.c_str()), longText + "!");
}

} // namespace
