// The counts that place a beam's velocities in ascending order: values put at their places give the
// sorted order through a running maximum, and the sixteen-lane counts equal the eight-lane ones.
#include "flowkit/src/VelocityOrder.h"

#include "flowkit/include/Flowkit64.h"

#include "flowkit/tests/SeededInts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using flowkit::CountBelow;
using flowkit::CountBelowPlain;
using flowkit::CountBelowWide;

// The values put at their places over the lowest value, completed by the running maximum.
std::vector<int16_t> Ordered(const std::vector<int16_t>& v, const int16_t* below)
{
    std::vector<int16_t> order(v.size(), std::numeric_limits<int16_t>::min());
    for (size_t i = 0; i < v.size(); ++i)
        order[static_cast<size_t>(below[i])] = v[i];
    for (size_t i = 1; i < order.size(); ++i)
        order[i] = std::max(order[i], order[i - 1]);
    return order;
}

// Every count of values, with many equal values, narrow and full spreads and the extremes.
TEST(FlowkitVelocityOrder, CountsPlaceInSortedOrderAtEveryLaneWidth)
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

        int16_t plain[FLOWKIT_MAX_CELLS];
        CountBelowPlain(v.data(), n, plain);
        ASSERT_EQ(sorted, Ordered(v, plain)) << "run " << run << ", " << n << " values";

        int16_t chosen[FLOWKIT_MAX_CELLS];
        CountBelow(v.data(), n, chosen);
        ASSERT_TRUE(std::equal(plain, plain + n, chosen)) << "run " << run;

        int16_t wide[FLOWKIT_MAX_CELLS];
        if (CountBelowWide(v.data(), n, wide)) {
            ASSERT_TRUE(std::equal(plain, plain + n, wide)) << "run " << run << ", " << n << " values";
            ++wideRuns;
        }
    }
    RecordProperty("wide runs", wideRuns);
}

} // namespace
