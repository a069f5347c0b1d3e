// The 64-level colour scale of the contour views: dark blue at the lowest level, through cyan, green and yellow
// to dark red at the highest; cells without data are black.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kContourLevels = 64;
// The level of a cell without data (a value of -99999).
inline constexpr int kContourNoDataLevel = 64;

struct ContourRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const ContourRgb&) const = default;
};

// The colour of each level as bytes, index = level.
extern const std::array<ContourRgb, kContourLevels> CONTOUR_COLOR_TABLE;
// The same colours as opaque chart and canvas colours (0xAABBGGRR), index = level.
extern const std::array<uint32_t, kContourLevels> CHART_COLOR_TABLE;

// The colour a cell of this level is painted in: black for the no-data level and anything outside 0..63.
ContourRgb ContourLevelRgb(int level);
