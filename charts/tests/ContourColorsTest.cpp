/*
 * Checks the contour colour tables against colours worked out a second way. FromRamps computes the
 * bytes of a level from five linear ramps, and the tests compare both the RGB table and the
 * chart's packed table with it, then pin some levels to literal values. The last test covers the
 * lookup for levels outside the table.
 */
#include "charts/ContourColors.h"

#include <gtest/gtest.h>

namespace {

// The scale as five ramps of sixteenths, each component truncated from component × 255.
ContourRgb FromRamps(int i)
{
    double r = 0, g = 0, b = 0;
    if (i <= 7) {
        b = (9 + i) / 16.0;
    } else if (i <= 23) {
        g = (i - 7) / 16.0;
        b = 1;
    } else if (i <= 39) {
        r = (i - 23) / 16.0;
        g = 1;
        b = (40 - i) / 16.0;
    } else if (i <= 55) {
        r = 1;
        g = (56 - i) / 16.0;
    } else {
        r = (72 - i) / 16.0;
    }
    // Truncates, as the table does: 1/16 of 255 is 15.94 and becomes 15, where rounding would give
    // 16.
    auto byte = [](double c) { return static_cast<uint8_t>(static_cast<int>(c * 255)); };
    return {byte(r), byte(g), byte(b)};
}

TEST(ContourColors, EveryLevelFollowsTheFiveRamps)
{
    for (int i = 0; i < kContourLevels; ++i) {
        const ContourRgb want = FromRamps(i);
        const ContourRgb got = CONTOUR_COLOR_TABLE[static_cast<size_t>(i)];
        EXPECT_EQ(got, want) << "level " << i << ": got " << int{got.r} << "," << int{got.g} << "," << int{got.b};
    }
}

TEST(ContourColors, EndsOfTheRamps)
{
    struct Case {
        int level;
        ContourRgb rgb;
    };
    // Levels on both sides of the joins, such as 7 and 8 or 55 and 56, where a ramp shifted by one
    // would show.
    const Case cases[] = {
        {0, {0, 0, 143}},  {7, {0, 0, 255}},    {8, {0, 15, 255}},   {23, {0, 255, 255}}, {24, {15, 255, 255}},
        {40, {255, 255, 0}}, {55, {255, 15, 0}}, {56, {255, 0, 0}}, {63, {143, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(CONTOUR_COLOR_TABLE[static_cast<size_t>(c.level)], c.rgb) << c.level;
}

TEST(ContourColors, ChartColoursAreTheBytesAsOpaqueBgr)
{
    for (int i = 0; i < kContourLevels; ++i) {
        const ContourRgb c = FromRamps(i);
        // Red sits in the lowest byte: level 40, {255, 255, 0}, becomes 0xFF00FFFF.
        EXPECT_EQ(CHART_COLOR_TABLE[static_cast<size_t>(i)], 0xFF000000u + c.b * 65536u + c.g * 256u + c.r) << i;
    }
    struct Case {
        int level;
        uint32_t colour;
    };
    const Case cases[] = {{7, 0xFFFF0000u}, {23, 0xFFFFFF00u}, {40, 0xFF00FFFFu}, {56, 0xFF0000FFu}};
    for (const Case& c : cases) EXPECT_EQ(CHART_COLOR_TABLE[static_cast<size_t>(c.level)], c.colour) << c.level;
}

TEST(ContourColors, NoDataAndStrayLevelsAreBlack)
{
    const ContourRgb black{0, 0, 0};
    for (int level : {kContourNoDataLevel, -1, 65, 1000}) EXPECT_EQ(ContourLevelRgb(level), black) << level;
    EXPECT_EQ(ContourLevelRgb(0), (ContourRgb{0, 0, 143}));
    EXPECT_EQ(ContourLevelRgb(63), (ContourRgb{143, 0, 0}));
}

}  // namespace
