#include "Notices.h"

#include <ctime>

INoticeSink& SilentNotices()
{
    static SilentNoticeSink sink;
    return sink;
}

CSystemTime IClock::Today() const
{
    CSystemTime t = Now();
    t.wHour = 0;
    t.wMinute = 0;
    t.wSecond = 0;
    t.wMilliseconds = 0;
    return t;
}

CSystemTime SystemClock::Now() const
{
    CSystemTime now;
    SYSTEMTIME st{};
    if (Time64ToLocalTime(static_cast<int64_t>(std::time(nullptr)), &st))
        now.SetFromSystemTimeRef(st);
    return now;
}

const IClock& DefaultClock()
{
    static const SystemClock clock;
    return clock;
}
