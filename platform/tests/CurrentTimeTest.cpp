#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Seconds since 1970-01-01 UTC of a UTC reading, through its file time (100 ns since 1601).
int64_t UtcSeconds(const SYSTEMTIME& st)
{
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000) - 11644473600;
}

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wDayOfWeek == b.wDayOfWeek;
}

// The local time is the local breakdown of a second the UTC readings around it bracket, so
// both come from the same clock (comparing fields keeps the test sound in a daylight-saving
// change, where local times repeat).
TEST(CurrentTime, LocalAndUtcReadTheSameClock)
{
    const int64_t before = UtcSeconds(CurrentUtcSystemTime());
    const SYSTEMTIME local = CurrentLocalSystemTime();
    const int64_t after = UtcSeconds(CurrentUtcSystemTime());
    ASSERT_LE(before, after);
    ASSERT_LE(after - before, 60);

    bool found = false;
    for (int64_t s = before; s <= after && !found; ++s) {
        SYSTEMTIME expected{};
        ASSERT_TRUE(Time64ToLocalTime(s, &expected));
        found = SameSecond(local, expected);
    }
    EXPECT_TRUE(found) << local.wYear << "-" << local.wMonth << "-" << local.wDay << " " << local.wHour << ":"
                       << local.wMinute << ":" << local.wSecond;
    EXPECT_LT(local.wMilliseconds, 1000);
}

} // namespace
