// The placing of a beam's velocities for their ascending order: the running maximum of what is
// placed is the sorted order, and the sixteen-lane counts place exactly as the eight-lane ones.
#include <VelocityOrder.h>

#include "SeededInts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using flowkit::PlaceByCounts;
using flowkit::PlaceByCountsPlain;
using flowkit::PlaceByCountsWide;

std::vector<int16_t> RunningMaximum(std::vector<int16_t> placed)
{
    for (size_t i = 1; i < placed.size(); ++i)
        placed[i] = std::max(placed[i], placed[i - 1]);
    return placed;
}

// Every count of values, with many equal values, narrow and full spreads and the extremes.
TEST(FlowkitVelocityOrder, PlacesForTheSortedOrderAtEveryLaneWidth)
{
    flowkit::test::SeededInts next(977);
    int wideRuns = 0;
    for (int run = 0; run < 4000; ++run) {
        const int n = run < 128 ? run + 1 : next(1, 128);
        const int spread = std::vector<int>{0, 1, 3, 300, 40000}[static_cast<size_t>(next(0, 4))];
        std::vector<int16_t> v(static_cast<size_t>(n));
        for (int16_t& x : v) {
            const int pick = next(0, 20);
            x = pick == 0   ? std::numeric_limits<int16_t>::min()
                : pick == 1 ? std::numeric_limits<int16_t>::max()
                            : static_cast<int16_t>(std::clamp(next(-spread, spread), -32768, 32767));
        }
        std::vector<int16_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());

        std::vector<int16_t> plain(v.size());
        PlaceByCountsPlain(v.data(), n, plain.data());
        ASSERT_EQ(sorted, RunningMaximum(plain)) << "run " << run << ", " << n << " values";

        std::vector<int16_t> chosen(v.size());
        PlaceByCounts(v.data(), n, chosen.data());
        ASSERT_EQ(plain, chosen) << "run " << run;

        std::vector<int16_t> wide(v.size());
        if (PlaceByCountsWide(v.data(), n, wide.data())) {
            ASSERT_EQ(plain, wide) << "run " << run << ", " << n << " values";
            ++wideRuns;
        }
    }
    RecordProperty("wide runs", wideRuns);
}

} // namespace
