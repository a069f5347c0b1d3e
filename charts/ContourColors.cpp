/*
 * Holds the contour colour scale once as bytes and derives the packed chart colours from it at
 * compile time, so the two public tables cannot drift apart. Painting code can index either table
 * by level, or call ContourLevelRgb, which also accepts levels outside the tables.
 */
#include "charts/ContourColors.h"

#include <cstddef>

namespace {

// Five ramps in steps of 1/16 of full intensity, each byte truncated from component × 255: blue rises from 9/16
// (0..7), green rises (8..23), red rises as blue falls (24..39), green falls (40..55), red falls to 9/16 (56..63).
constexpr std::array<ContourRgb, kContourLevels> kContourBytes = {{
    {  0,   0, 143}, {  0,   0, 159}, {  0,   0, 175}, {  0,   0, 191},  // 0..3
    {  0,   0, 207}, {  0,   0, 223}, {  0,   0, 239}, {  0,   0, 255},  // 4..7
    {  0,  15, 255}, {  0,  31, 255}, {  0,  47, 255}, {  0,  63, 255},  // 8..11
    {  0,  79, 255}, {  0,  95, 255}, {  0, 111, 255}, {  0, 127, 255},  // 12..15
    {  0, 143, 255}, {  0, 159, 255}, {  0, 175, 255}, {  0, 191, 255},  // 16..19
    {  0, 207, 255}, {  0, 223, 255}, {  0, 239, 255}, {  0, 255, 255},  // 20..23
    { 15, 255, 255}, { 31, 255, 239}, { 47, 255, 223}, { 63, 255, 207},  // 24..27
    { 79, 255, 191}, { 95, 255, 175}, {111, 255, 159}, {127, 255, 143},  // 28..31
    {143, 255, 127}, {159, 255, 111}, {175, 255,  95}, {191, 255,  79},  // 32..35
    {207, 255,  63}, {223, 255,  47}, {239, 255,  31}, {255, 255,  15},  // 36..39
    {255, 255,   0}, {255, 239,   0}, {255, 223,   0}, {255, 207,   0},  // 40..43
    {255, 191,   0}, {255, 175,   0}, {255, 159,   0}, {255, 143,   0},  // 44..47
    {255, 127,   0}, {255, 111,   0}, {255,  95,   0}, {255,  79,   0},  // 48..51
    {255,  63,   0}, {255,  47,   0}, {255,  31,   0}, {255,  15,   0},  // 52..55
    {255,   0,   0}, {239,   0,   0}, {223,   0,   0}, {207,   0,   0},  // 56..59
    {191,   0,   0}, {175,   0,   0}, {159,   0,   0}, {143,   0,   0},  // 60..63
}};

// Being constexpr, this runs during compilation and the packed table costs nothing at start-up.
constexpr std::array<uint32_t, kContourLevels> ToChartColours(const std::array<ContourRgb, kContourLevels>& bytes)
{
    std::array<uint32_t, kContourLevels> colours{};
    for (int i = 0; i < kContourLevels; ++i) {
        const ContourRgb& c = bytes[static_cast<std::size_t>(i)];
        // Red lands in the lowest byte and the top byte is full opacity. Level 0 with bytes {0, 0,
        // 143} becomes 0xFF8F0000, level 63 with {143, 0, 0} becomes 0xFF00008F.
        colours[static_cast<std::size_t>(i)] = 0xFF000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | c.r;
    }
    return colours;
}

}  // namespace

// constinit guarantees that both tables are filled before any dynamic initialiser runs, so static
// objects elsewhere can read them.
constinit const std::array<ContourRgb, kContourLevels> CONTOUR_COLOR_TABLE = kContourBytes;
constinit const std::array<uint32_t, kContourLevels> CHART_COLOR_TABLE = ToChartColours(kContourBytes);

ContourRgb ContourLevelRgb(int level)
{
    // The no-data level 64 is one past the end of the table and must be caught here; the empty
    // ContourRgb is black through its member defaults.
    if (level < 0 || level >= kContourLevels) return {};
    return CONTOUR_COLOR_TABLE[static_cast<std::size_t>(level)];
}
