// The day count that progress scales use for OLE dates, and the scale itself.
#pragma once

#include "platform/Checked.h"
#include "platform/WinTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Expected bytes of a part of a mapped file, for a progress percentage: the mapped size scaled by
// the share of the part [partFirst, partLast] in the file's span [fileFirst, fileLast]; the mapped
// size itself when the times are not known or give no usable share.
inline double ScaledProgressBytes(uint64_t mappedSize, bool timesKnown, DATE fileFirst, DATE fileLast, DATE partFirst,
                                  DATE partLast)
{
    const double whole = static_cast<double>(std::max<uint64_t>(mappedSize, 1));
    if (!timesKnown)
        return whole;
    const double file = LinearDays(fileLast) - LinearDays(fileFirst);
    const double part = LinearDays(partLast) - LinearDays(partFirst);
    const double s = GuardedDiv(whole * part, file);
    return s > 0.0 ? s : whole;
}
