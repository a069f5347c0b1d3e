/*
 * Builds and prints SYSTEMTIME values and converts them to UTC seconds through timegm.
 */
#include "testsupport/core/TestTime.h"

#include <cstdio>
#include <ctime>

namespace testsupport {

// Stores the fields unchecked; the day of week is not worked out from the date and stays 0 unless
// given.
SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second, int ms, int dayOfWeek)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    t.wDayOfWeek = static_cast<WORD>(dayOfWeek);
    return t;
}

std::string ShowTime(const SYSTEMTIME& t)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return buf;
}

int64_t RefUtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so May 2024 is 124 and 4. timegm normalises
    // overflow: 30 February 2024 counts as 1 March.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

int64_t RefUtcSeconds(const SYSTEMTIME& t)
{
    // Milliseconds and the day of week play no part.
    return RefUtcSeconds(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

} // namespace testsupport
