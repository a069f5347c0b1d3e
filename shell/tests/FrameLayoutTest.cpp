#include "shell/FrameLayout.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace childframe;

namespace {

// The docks get what they want while the main view keeps its share; given the main view's least
// useful size, a small window gives the main view the room first: the docks shrink to their
// least before it gets less than that (and it never gets less than its share).
TEST(FrameLayout, PaneDocksGetWhatTheyWantWhileTheMainViewKeepsItsShare)
{
    struct Case {
        const char* what;
        std::vector<int> wanted;
        int room;
        double share;
        int sash;
        std::vector<int> sizes;
        int least = 80, mainLeast = 0;
    };
    const Case cases[] = {
        {"room for what they want", {330}, 1000, 0.5, 5, {330}},
        {"just the room beside the share and the sash", {395}, 1000, 0.6, 5, {395}},
        {"one dock cut to the room beside the share", {600}, 1000, 0.5, 0, {500}},
        {"its sash counted in its room", {600}, 1000, 0.5, 5, {495}},
        {"two docks cut in proportion above their least", {380, 280}, 600, 0.4, 0, {80 + 120, 80 + 80}},
        {"a dock below its least gets the least", {20}, 1000, 0.5, 5, {80}},
        {"too little room for the least sizes: shared evenly", {300, 300}, 200, 0.5, 0, {50, 50}},
        {"no room", {300}, 0, 0.5, 5, {0}},
        {"a negative room", {300}, -40, 0.5, 5, {0}},
        {"no dock", {}, 500, 0.5, 5, {}},
        {"the main view's least: room for both", {300}, 1000, 0.5, 5, {300}, 120, 240},
        {"the main view's least: the share counts first", {600}, 1000, 0.5, 5, {495}, 120, 240},
        {"cut for the main view's least", {330}, 400, 0.5, 5, {155}, 120, 240},
        {"down to the dock's least, the main view gets the rest", {330}, 300, 0.5, 5, {120}, 120, 240},
        {"two docks cut in proportion for the main view", {300, 200}, 700, 0.4, 0, {80 + 90, 80 + 49}, 80, 400},
        {"the least sizes do not fit beside the share", {300, 300}, 200, 0.5, 5, {45, 45}, 80, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> sizes = FitPaneDocks(c.wanted, c.room, c.share, c.least, c.sash, c.mainLeast);
        EXPECT_EQ(sizes, c.sizes);
        // Whatever the docks want, the main view keeps its share beside them and their sashes.
        const double sashes = c.sash * static_cast<double>(sizes.size());
        const int docks = std::accumulate(sizes.begin(), sizes.end(), 0);
        EXPECT_LE(docks, std::max(0.0, c.room * (1 - c.share) - sashes));
        // Docks above their least leave the main view its least.
        if (!sizes.empty() && sizes.front() > c.least) {
            EXPECT_GE(c.room - docks - sashes, std::min(c.mainLeast, c.room));
        }
    }
}

TEST(FrameLayout, AToolbarLongerThanItsRowShowsTheOverflowButton)
{
    struct Case {
        int natural, available;
        ToolbarFit fit;
    };
    const Case cases[] = {
        {600, 800, {600, false}},
        {600, 600, {600, false}},
        {600, 599, {599, true}},
        {600, 20, {60, true}},
        {600, -5, {60, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        const ToolbarFit fit = FitToolbar(c.natural, c.available, 60);
        EXPECT_EQ(fit.length, c.fit.length);
        EXPECT_EQ(fit.overflow, c.fit.overflow);
    }
}

TEST(FrameLayout, ToolbarsSharingAColumnKeepTheirLengthWhenTheyFitAndShareTheRestEvenly)
{
    struct Case {
        std::vector<int> naturals;
        int available;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {{}, 500, {}},
        {{200}, 500, {200}},
        {{200}, 150, {150}},
        {{200, 100, 50}, 350, {200, 100, 50}},
        {{200, 100, 50}, 500, {200, 100, 50}},
        // The short ones keep theirs; the two long ones share the rest.
        {{300, 40, 300}, 400, {180, 40, 180}},
        // Again after the first round: 100 is short only once 40 has kept its length.
        {{400, 40, 100, 400}, 500, {180, 40, 100, 180}},
        // None fits: an even share, the odd pixel to the first.
        {{300, 300}, 201, {101, 100}},
        {{300, 300}, -10, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        const std::vector<int> lengths = ShareToolbarLine(c.naturals, c.available);
        EXPECT_EQ(lengths, c.lengths);
        if (!c.naturals.empty() && c.available > 0) {
            EXPECT_LE(std::accumulate(lengths.begin(), lengths.end(), 0), c.available);
        }
    }
}

} // namespace
