/*
 * Pins the bit rule for a header-only export and the numeric values of the named option constants.
 */
#include "conversion/ExportOptions.h"

#include <gtest/gtest.h>

TEST(ExportOptions, HeaderOnlyIsTheHeaderBitWithOrWithoutFullDetail)
{
    // Bit 0 may stand alone or beside 0x8000; the further bits in 0x2001 and 0x3 make the answer
    // false.
    struct Case {
        uint32_t bits;
        bool headerOnly;
    } cases[] = {{0x1, true}, {0x8001, true}, {0x8000, false}, {0x0, false}, {0x2001, false}, {0x3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsHeaderOnly(c.bits), c.headerOnly) << std::hex << c.bits;
    EXPECT_EQ(EXPORT_HEADER_ONLY, EXPORT_FULL_DETAIL);
    EXPECT_EQ(EXPORT_DEFAULT_RAW, 0x2001u);
    EXPECT_EQ(EXPORT_DEFAULT_PROCESSED, 0x8100001u);
    EXPECT_EQ(EXPORT_CURRENT_MASK, EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_SENSORS | EXPORT_CORRELATION |
                                       EXPORT_PROFILE | EXPORT_PROFILE_CSV | EXPORT_NMEA);
}
