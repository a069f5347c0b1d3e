// The day count that progress scales use for OLE dates.
#pragma once

#include "WinTypes.h"

#include <cmath>

// An OLE date as a linear day count: before 1899-12-30 the time of day counts the other way.
inline double LinearDays(DATE d)
{
    constexpr double kHalfSecond = 0.5 / 86400.0;
    if (d <= -kHalfSecond) {
        const double w = std::ceil(d);
        return 2.0 * w - d;
    }
    return d;
}
