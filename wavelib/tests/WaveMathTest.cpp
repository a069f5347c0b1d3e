#include "wavelib/src/WaveMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace swellkit {
namespace {

TEST(SinCosReduced, AgreesWithTheLibraryInEveryQuadrant)
{
    // Points on both sides of every quadrant boundary up to a few turns, and spread over the
    // whole range the fast path takes, negative ones included.
    std::vector<double> xs;
    for (int k = -16; k <= 16; ++k)
        for (double d : {-1e-9, -0.3, 0.0, 0.3, 1e-9})
            xs.push_back(k * (kPi / 2.0) + d);
    for (int i = -2000; i <= 2000; ++i)
        xs.push_back(i * 49.99377);
    for (double x : xs) {
        double sn = 0.0, cs = 0.0;
        SinCosReduced(x, sn, cs);
        SCOPED_TRACE(x);
        ASSERT_NEAR(std::sin(x), sn, 4e-16);
        ASSERT_NEAR(std::cos(x), cs, 4e-16);
    }
}

} // namespace
} // namespace swellkit
