/*
 * Cuts one Now() reading down to its date, and hands out a single shared system clock.
 */
#include "core/Clock.h"

CSystemTime IClock::Today() const
{
    CSystemTime t = Now();
    t.wHour = 0;
    t.wMinute = 0;
    t.wSecond = 0;
    t.wMilliseconds = 0;
    return t;
}

CSystemTime SystemClock::Now() const { return GetCurrentLocalTime(); }

const IClock& DefaultClock()
{
    static const SystemClock clock;
    return clock;
}
