#include "platform/WinTime.h"

#include <cmath>
#include <ctime>

namespace {

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kTicksPerDay = kTicksPerSecond * kSecondsPerDay;
constexpr uint64_t kMaxFileTimeTicks = 0x7FFF'FFFF'FFFF'FFFFull;

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (negative before).
// Shifting the year to start in March puts the leap day last, so each 400-year era repeats.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);            // 0..399
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // 0..365
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;          // 0..146096
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of DaysFromCivil.
constexpr CivilDate CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    return {y, m, d};
}

// 0 = Sunday, as SYSTEMTIME counts; 1970-01-01 was a Thursday.
constexpr WORD DayOfWeekFromDays(int64_t z)
{
    return static_cast<WORD>(((z % 7) + 11) % 7);
}

constexpr bool IsLeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned DaysInMonth(int64_t y, unsigned m)
{
    constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Month, day and time of day in range (milliseconds not checked); the year is checked by the caller.
bool FieldsFormDateTime(const SYSTEMTIME& st)
{
    return st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth)
        && st.wHour <= 23 && st.wMinute <= 59 && st.wSecond <= 59;
}

const int64_t kDays1601To1970 = -DaysFromCivil(1601, 1, 1);    // 134774
const int64_t kDaysOleEpochTo1970 = -DaysFromCivil(1899, 12, 30); // 25569

// The OLE DATE range: 0100-01-01 .. 9999-12-31 (any time of day).
const int64_t kOleMinDay = DaysFromCivil(100, 1, 1) + kDaysOleEpochTo1970;
const int64_t kOleMaxDay = DaysFromCivil(9999, 12, 31) + kDaysOleEpochTo1970;

void FillDate(int64_t daysSince1970, SYSTEMTIME* st)
{
    const CivilDate c = CivilFromDays(daysSince1970);
    st->wYear = static_cast<WORD>(c.year);
    st->wMonth = static_cast<WORD>(c.month);
    st->wDay = static_cast<WORD>(c.day);
    st->wDayOfWeek = DayOfWeekFromDays(daysSince1970);
}

} // namespace

uint64_t FileTimeToTicks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME TicksToFileTime(uint64_t ticks)
{
    return {static_cast<DWORD>(ticks & 0xFFFF'FFFFu), static_cast<DWORD>(ticks >> 32)};
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (st == nullptr || ft == nullptr)
        return FALSE;
    if (st->wYear < 1601 || st->wYear > 30827 || !FieldsFormDateTime(*st) || st->wMilliseconds > 999)
        return FALSE;
    const int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDays1601To1970;
    const int64_t seconds = st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    const int64_t ticks = days * kTicksPerDay + seconds * kTicksPerSecond + st->wMilliseconds * kTicksPerMs;
    *ft = TicksToFileTime(static_cast<uint64_t>(ticks));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (ft == nullptr || st == nullptr)
        return FALSE;
    const uint64_t ticks = FileTimeToTicks(*ft);
    if (ticks > kMaxFileTimeTicks)
        return FALSE;
    const int64_t t = static_cast<int64_t>(ticks);
    const int64_t days = t / kTicksPerDay;
    const int64_t rest = t % kTicksPerDay;
    FillDate(days - kDays1601To1970, st);
    const int64_t seconds = rest / kTicksPerSecond;
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / kTicksPerMs);
    return TRUE;
}

BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* d)
{
    if (st == nullptr || d == nullptr)
        return FALSE;
    if (st->wYear < 100 || st->wYear > 9999 || !FieldsFormDateTime(*st))
        return FALSE;
    const int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysOleEpochTo1970;
    const double timeOfDay = (st->wHour * 3600 + st->wMinute * 60 + st->wSecond) / static_cast<double>(kSecondsPerDay);
    // Before the epoch the whole part counts days back while the fraction still counts
    // forward into the day, so the time of day is subtracted.
    *d = days >= 0 ? static_cast<double>(days) + timeOfDay : static_cast<double>(days) - timeOfDay;
    return TRUE;
}

BOOL VariantTimeToSystemTime(DATE d, SYSTEMTIME* st)
{
    if (st == nullptr || !std::isfinite(d))
        return FALSE;
    // Generous bounds first so that the integer conversion below cannot overflow; the exact
    // year range is checked on the rounded value.
    if (d < static_cast<double>(kOleMinDay - 1) || d > static_cast<double>(kOleMaxDay + 1))
        return FALSE;
    // Round to the nearest second: half a second added in magnitude, then truncated.
    constexpr double kHalfSecond = 0.5 / kSecondsPerDay;
    const double rounded = d >= 0.0 ? d + kHalfSecond : d - kHalfSecond;
    const double whole = std::trunc(rounded);
    const int64_t days = static_cast<int64_t>(whole);
    const double fraction = std::fabs(rounded - whole);
    int64_t seconds = static_cast<int64_t>(fraction * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) // guards the last representable fraction below 1
        seconds = kSecondsPerDay - 1;
    if (days < kOleMinDay || days > kOleMaxDay)
        return FALSE;
    FillDate(days - kDaysOleEpochTo1970, st);
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

std::tm SystemTimeToTm(const SYSTEMTIME& st)
{
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    return tm;
}

BOOL LocalTimeToTime64(const SYSTEMTIME& st, int64_t* t)
{
    if (t == nullptr)
        return FALSE;
    std::tm tm = SystemTimeToTm(st);
    tm.tm_isdst = -1; // let the zone rules decide whether daylight saving applies
    // mktime returns -1 both for an error and for 1969-12-31 23:59:59 UTC; it fills in the day
    // of week only on success.
    tm.tm_wday = -1;
    const std::time_t result = std::mktime(&tm);
    if (result == static_cast<std::time_t>(-1) && tm.tm_wday == -1)
        return FALSE;
    *t = static_cast<int64_t>(result);
    return TRUE;
}

BOOL Time64ToLocalTime(int64_t t, SYSTEMTIME* st)
{
    if (st == nullptr)
        return FALSE;
    const std::time_t tt = static_cast<std::time_t>(t);
    if (static_cast<int64_t>(tt) != t)
        return FALSE;
    std::tm tm{};
    if (localtime_r(&tt, &tm) == nullptr)
        return FALSE;
    const int64_t year = static_cast<int64_t>(tm.tm_year) + 1900;
    if (year < 1601 || year > 30827)
        return FALSE;
    st->wYear = static_cast<WORD>(year);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    st->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    st->wMilliseconds = 0;
    return TRUE;
}

namespace {

// The one reading of the wall clock: seconds since 1970-01-01 UTC and nanoseconds within.
struct WallClockReading {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

WallClockReading ReadWallClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

} // namespace

SYSTEMTIME CurrentUtcSystemTime()
{
    const WallClockReading now = ReadWallClock();
    const int64_t ticks =
        (now.seconds + kDays1601To1970 * kSecondsPerDay) * kTicksPerSecond + now.nanoseconds / 100;
    SYSTEMTIME st{};
    const FILETIME ft = TicksToFileTime(static_cast<uint64_t>(ticks));
    FileTimeToSystemTime(&ft, &st);
    return st;
}

SYSTEMTIME CurrentLocalSystemTime()
{
    const WallClockReading now = ReadWallClock();
    SYSTEMTIME st{};
    if (!Time64ToLocalTime(now.seconds, &st))
        return SYSTEMTIME{};
    st.wMilliseconds = static_cast<WORD>(now.nanoseconds / 1000000);
    return st;
}
