/*
 * Checks conversions between SYSTEMTIME fields and three time values, namely OLE DATEs, FILETIME
 * ticks and 64-bit Unix seconds, and then the clock and COleDateTime. Tables hold known values,
 * limits and inputs that must fail, while two long sweeps step through the DATE and FILETIME
 * ranges. The sweeps take their expected fields from gmtime_r, so they do not rest on the code
 * under test. Fields are compared as ShowTime text, which makes a mismatch readable. Tests that
 * depend on the time zone or locale set it through a scoped helper first.
 */
#include "platform/OleDateTime.h"
#include "platform/WinTime.h"

#include "testsupport/core/TestTime.h"
#include "testsupport/core/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

using testsupport::CentralEuropeZone;
using testsupport::RefUtcSeconds;
using testsupport::ScopedEnv;
using testsupport::ScopedTimeZone;
using testsupport::ShowTime;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta1601 = 11'644'473'600;
// 1970-01-01 is day 25569 of an OLE DATE (day 0 being 1899-12-30).
constexpr int64_t kOleDay1970 = 25'569;

// The weekday is passed on as given and defaults to 0, so an expected value has to name its own.
// The failure tables use this helper for impossible dates too, such as month 13 or day 32.
SYSTEMTIME Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int dow = 0)
{
    return testsupport::MakeTime(y, mo, d, h, mi, s, ms, dow);
}

// Gives the reference fields for a UTC second count, negative before 1970. The C library counts
// years from 1900 and months from 0, hence the two corrections, while its weekday already has 0 =
// Sunday. Milliseconds are 0, and callers that need others set them afterwards.
SYSTEMTIME RefFieldsFromUtcSeconds(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return Fields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_wday);
}

// ---------------------------------------------------------------------------------------------
// OLE DATE

struct OleCase {
    DATE date;
    SYSTEMTIME fields; // day of week 0 = Sunday
};

TEST(VariantTime, KnownDatesConvertBothWays)
{
    // For -1.25 the whole part -1 gives 1899-12-29 and the fraction 0.25 adds 6 hours forward, so
    // the time is 06:00 and not 18:00 of the day before.
    const OleCase cases[] = {
        {25569.0, Fields(1970, 1, 1, 0, 0, 0, 0, 4)},
        {36526.0, Fields(2000, 1, 1, 0, 0, 0, 0, 6)},
        {0.0, Fields(1899, 12, 30, 0, 0, 0, 0, 6)},
        {1.0, Fields(1899, 12, 31, 0, 0, 0, 0, 0)},
        {2.5, Fields(1900, 1, 1, 12, 0, 0, 0, 1)},
        {36526.75, Fields(2000, 1, 1, 18, 0, 0, 0, 6)},
        // Before the epoch the whole part counts days back, the fraction is the time of day.
        {-1.25, Fields(1899, 12, 29, 6, 0, 0, 0, 5)},
        {-2.5, Fields(1899, 12, 28, 12, 0, 0, 0, 4)},
        {-657434.0, Fields(100, 1, 1, 0, 0, 0, 0, 5)},
        {2958465.0, Fields(9999, 12, 31, 0, 0, 0, 0, 5)},
    };
    for (const OleCase& c : cases) {
        SCOPED_TRACE(c.date);
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
        EXPECT_EQ(ShowTime(c.fields), ShowTime(st));
        // Starts at a value that no case expects. With 0.0 the case for day 0 would pass even if
        // nothing were written.
        DATE back = -99.0;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.fields, &back));
        // Exact equality works here because whole days and the fractions .25, .5 and .75 have
        // exact binary forms.
        EXPECT_EQ(c.date, back);
    }
}

TEST(VariantTime, SplitRoundsToNearestSecond)
{
    constexpr double kSecond = 1.0 / 86400.0;
    const double noon2000 = 36526.5;
    // A double near 36526 resolves less than a microsecond, so offsets of 0.4999 and 0.5001
    // seconds fall reliably on either side of the half. Noon minus 0.5001 s is 11:59:59.4999 and
    // gives 11:59:59, while noon minus 0.4999 s gives 12:00:00.
    const OleCase cases[] = {
        {noon2000 + 0.4999 * kSecond, Fields(2000, 1, 1, 12, 0, 0, 0, 6)},
        {noon2000 + 0.5001 * kSecond, Fields(2000, 1, 1, 12, 0, 1, 0, 6)},
        {noon2000 - 0.4999 * kSecond, Fields(2000, 1, 1, 12, 0, 0, 0, 6)},
        {noon2000 - 0.5001 * kSecond, Fields(2000, 1, 1, 11, 59, 59, 0, 6)},
        // Rounding carries over midnight into the next day, month and year.
        {36526.0 - 0.4 * kSecond, Fields(2000, 1, 1, 0, 0, 0, 0, 6)},
        {36892.0 - 0.3 * kSecond, Fields(2001, 1, 1, 0, 0, 0, 0, 1)},
        // Before the epoch the time of day is rounded in magnitude.
        {-1.25 - 0.6 * kSecond, Fields(1899, 12, 29, 6, 0, 1, 0, 5)},
        {-1.25 - 0.4 * kSecond, Fields(1899, 12, 29, 6, 0, 0, 0, 5)},
        {-0.6 * kSecond, Fields(1899, 12, 30, 0, 0, 1, 0, 6)},
        // 1899-12-29 23:59:59.7: the rounding moves the magnitude up to whole day -2, which is
        // 1899-12-28 00:00:00, not the next midnight; the Windows conversion does the same.
        {-2.0 + 0.3 * kSecond, Fields(1899, 12, 28, 0, 0, 0, 0, 4)},
    };
    for (const OleCase& c : cases) {
        SCOPED_TRACE(c.date);
        // Filled with other values beforehand so that a field left unwritten can show up; the 777
        // milliseconds, for one, must become 0.
        SYSTEMTIME st = Fields(1, 1, 1, 1, 1, 1, 777);
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
        EXPECT_EQ(ShowTime(c.fields), ShowTime(st));
    }
}

TEST(VariantTime, ValuesOutsideYears100To9999Fail)
{
    constexpr double kSecond = 1.0 / 86400.0;
    // NaN needs its own case: it compares false with both limits, so a check that only rejects
    // values below the first or above the last day would let it through.
    const DATE bad[] = {
        -657435.0,                      // 0099-12-31 00:00:00
        -657435.0 - 0.75,               // 0099-12-31 18:00:00
        2958466.0,                      // 10000-01-01
        2958466.0 - 0.4 * kSecond,      // rounds up into 10000
        1e300,
        -1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (DATE d : bad) {
        SCOPED_TRACE(d);
        SYSTEMTIME st{};
        EXPECT_FALSE(VariantTimeToSystemTime(d, &st));
    }
    // The counterpart of the rounding case above: 0.6 s before the limit is 23:59:59.4, which
    // rounds down and stays in year 9999, whereas 0.4 s before it is 23:59:59.6 and rounds out of
    // range.
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(2958466.0 - 0.6 * kSecond, &st));
    EXPECT_EQ(ShowTime(Fields(9999, 12, 31, 23, 59, 59, 0, 5)), ShowTime(st));
    EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
}

TEST(VariantTime, FieldsThatAreNoDateTimeFail)
{
    // Years 99 and 10000 lie just outside the range. 1900 is no leap year, being divisible by 100
    // but not by 400, while 2000 is one, as the accepted date below shows.
    const SYSTEMTIME bad[] = {
        Fields(99, 12, 31),   Fields(10000, 1, 1),    Fields(2000, 0, 1),
        Fields(2000, 13, 1),  Fields(2000, 1, 0),     Fields(2000, 1, 32),
        Fields(1900, 2, 29),  Fields(2001, 2, 29),    Fields(2000, 4, 31),
        Fields(2000, 1, 1, 24), Fields(2000, 1, 1, 0, 60), Fields(2000, 1, 1, 0, 0, 60),
        Fields(0, 0, 0),
    };
    for (const SYSTEMTIME& st : bad) {
        SCOPED_TRACE(ShowTime(st));
        DATE d = 0.0;
        EXPECT_FALSE(SystemTimeToVariantTime(&st, &d));
    }
    // Milliseconds and day of week are ignored.
    const SYSTEMTIME ok = Fields(2000, 2, 29, 23, 59, 59, 999, 3);
    // 2000-02-29 is 59 days after day 36526, hence 36585. The 999 milliseconds are dropped and do
    // not round up to midnight, and the weekday 3 is wrong for this Tuesday but does no harm.
    DATE d = 0.0;
    ASSERT_TRUE(SystemTimeToVariantTime(&ok, &d));
    EXPECT_DOUBLE_EQ(36585.0 + 86399.0 / 86400.0, d);
    EXPECT_FALSE(SystemTimeToVariantTime(nullptr, &d));
    EXPECT_FALSE(SystemTimeToVariantTime(&ok, nullptr));
}

// Every few days over the whole DATE range, against the C library's calendar.
TEST(VariantTime, AgreesWithReferenceCalendarOverItsRange)
{
    // Both dates are midnights, so the division by 86400 is exact and truncation cannot shift the
    // negative day by one.
    const int64_t firstDay = RefUtcSeconds(Fields(100, 1, 1)) / 86400 + kOleDay1970;
    const int64_t lastDay = RefUtcSeconds(Fields(9999, 12, 31)) / 86400 + kOleDay1970;
    EXPECT_EQ(-657434, firstDay);
    EXPECT_EQ(2958465, lastDay);
    int64_t secondOfDay = 0;
    // A step of 97 days moves the weekday back by one each time, and 7919 seconds more per step
    // varies the time of day as well. That makes about 37,000 dates.
    for (int64_t day = firstDay; day <= lastDay; day += 97) {
        secondOfDay = (secondOfDay + 7919) % 86400;
        const SYSTEMTIME expected = RefFieldsFromUtcSeconds((day - kOleDay1970) * 86400 + secondOfDay);
        const double timeOfDay = static_cast<double>(secondOfDay) / 86400.0;
        // The time of day always increases the magnitude: noon on day 2 is 2.5, and noon on day -2
        // is -2.5, not -1.5.
        const DATE d = day >= 0 ? static_cast<double>(day) + timeOfDay : static_cast<double>(day) - timeOfDay;
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(d, &st)) << day;
        ASSERT_EQ(ShowTime(expected), ShowTime(st)) << day;
        DATE back = 0.0;
        ASSERT_TRUE(SystemTimeToVariantTime(&expected, &back));
        // Compared within a few units in the last place, since most of these fractions of a day
        // have no exact binary form.
        ASSERT_DOUBLE_EQ(d, back) << day;
    }
}

// ---------------------------------------------------------------------------------------------
// FILETIME

TEST(FileTime, KnownTicks)
{
    struct Case {
        uint64_t ticks;
        SYSTEMTIME fields;
    };
    // A tick is 100 ns, so 1970 is 11,644,473,600 s times 10,000,000, and 2,500,000 ticks are 250
    // ms. The last case takes 4,775,807 ticks off the largest signed 64-bit value, which leaves a
    // whole second.
    const Case cases[] = {
        {0, Fields(1601, 1, 1, 0, 0, 0, 0, 1)},
        {116444736000000000ull, Fields(1970, 1, 1, 0, 0, 0, 0, 4)},
        {125911584000000000ull, Fields(2000, 1, 1, 0, 0, 0, 0, 6)},
        {125911584000000000ull + 2500000ull, Fields(2000, 1, 1, 0, 0, 0, 250, 6)},
        {0x7FFFFFFFFFFFFFFFull - 4775807ull, Fields(30828, 9, 14, 2, 48, 5, 0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const FILETIME ft = TicksToFileTime(c.ticks);
        EXPECT_EQ(c.ticks, (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
        EXPECT_EQ(c.ticks, FileTimeToTicks(ft));
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(ShowTime(c.fields), ShowTime(st));
        // Year 30828 can be read from ticks but not converted back, because SystemTimeToFileTime
        // stops at the end of 30827.
        if (c.fields.wYear <= 30827) {
            FILETIME back{};
            ASSERT_TRUE(SystemTimeToFileTime(&c.fields, &back));
            EXPECT_EQ(c.ticks, FileTimeToTicks(back));
        }
    }
}

TEST(FileTime, LargestTickCountAndAboveIt)
{
    // The last valid file time, with its milliseconds.
    FILETIME ft = TicksToFileTime(0x7FFFFFFFFFFFFFFFull);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    // The last 4,775,807 ticks are 477.58 ms, which is cut to 477 and not rounded.
    EXPECT_EQ(ShowTime(Fields(30828, 9, 14, 2, 48, 5, 477, 4)), ShowTime(st));
    // From here on the top bit is set, so the count would be negative as a signed 64-bit number
    // and must be refused.
    ft = TicksToFileTime(0x8000000000000000ull);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
    ft = TicksToFileTime(~0ull);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
    EXPECT_FALSE(FileTimeToSystemTime(&ft, nullptr));
}

TEST(FileTime, FieldsOutOfRangeFail)
{
    // The first entry is one millisecond before tick 0. Unlike the DATE conversion, this one does
    // check milliseconds, so 1000 fails.
    const SYSTEMTIME bad[] = {
        Fields(1600, 12, 31, 23, 59, 59, 999),
        Fields(30828, 1, 1),
        Fields(2000, 0, 1),
        Fields(2000, 13, 1),
        Fields(2000, 2, 30),
        Fields(2100, 2, 29),
        Fields(2000, 1, 0),
        Fields(2000, 1, 1, 24),
        Fields(2000, 1, 1, 0, 60),
        Fields(2000, 1, 1, 0, 0, 60),
        Fields(2000, 1, 1, 0, 0, 0, 1000),
        Fields(0, 0, 0),
    };
    for (const SYSTEMTIME& st : bad) {
        SCOPED_TRACE(ShowTime(st));
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    }
    const SYSTEMTIME last = Fields(30827, 12, 31, 23, 59, 59, 999);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&last, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(&last, nullptr));
}

TEST(FileTime, AgreesWithReferenceCalendarOverItsRange)
{
    const int64_t first = RefUtcSeconds(Fields(1601, 1, 1));
    const int64_t last = RefUtcSeconds(Fields(30827, 12, 31, 23, 59, 59));
    EXPECT_EQ(-kEpochDelta1601, first);
    int ms = 0;
    // The step of 53 days and 4201 seconds shifts date and time of day together, for about 200,000
    // samples. Adding 331 modulo 1000 runs through all millisecond values before repeating.
    for (int64_t t = first; t <= last; t += 86400 * 53 + 4201) {
        ms = (ms + 331) % 1000;
        SYSTEMTIME expected = RefFieldsFromUtcSeconds(t);
        expected.wMilliseconds = static_cast<WORD>(ms);
        // The sum is never negative, since t starts at exactly -kEpochDelta1601, so the cast to
        // unsigned is sound. The first round has t + delta = 0 and ms = 331, giving 3,310,000
        // ticks.
        const uint64_t ticks = static_cast<uint64_t>(t + kEpochDelta1601) * 10'000'000ull
            + static_cast<uint64_t>(ms) * 10'000ull;
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&expected, &ft)) << ShowTime(expected);
        ASSERT_EQ(ticks, FileTimeToTicks(ft)) << ShowTime(expected);
        // Ticks below a millisecond are dropped on the way back.
        ft = TicksToFileTime(ticks + 9999);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        ASSERT_EQ(ShowTime(expected), ShowTime(st));
    }
}

// ---------------------------------------------------------------------------------------------
// Local time and the clock

struct LocalCase {
    SYSTEMTIME local;
    int utcOffsetSeconds; // local minus UTC
};

// One zone with a January and a July time, so that standard and daylight saving offsets are both
// tried.
struct ZoneCase {
    const char* name;
    const char* tz; // nullptr: the central European zone
    LocalCase winter;
    LocalCase summer;
};

class LocalTime : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTime, FieldsAndTimeValuesRoundTrip)
{
    const ZoneCase& zone = GetParam();
    // Has to come before the conversions and outlive the loop, as they take no zone argument and
    // work in the current one.
    ScopedTimeZone tz(zone.tz != nullptr ? zone.tz : CentralEuropeZone());
    for (const LocalCase& c : {zone.winter, zone.summer}) {
        SCOPED_TRACE(ShowTime(c.local));
        // Subtracting the offset turns local time into UTC: 12:30:05 at -5 hours is 17:30:05 UTC,
        // and at +2 hours it is 10:30:05.
        const int64_t expected = RefUtcSeconds(c.local) - c.utcOffsetSeconds;
        int64_t t = 0;
        ASSERT_TRUE(LocalTimeToTime64(c.local, &t));
        EXPECT_EQ(expected, t);
        SYSTEMTIME st = Fields(1, 1, 1, 1, 1, 1, 1);
        ASSERT_TRUE(Time64ToLocalTime(expected, &st));
        EXPECT_EQ(ShowTime(c.local), ShowTime(st));
    }
}

// In a POSIX zone string hours count west of Greenwich, so EST5 goes with an offset of -5 * 3600.
// The rule sets daylight time from the second Sunday in March to the first Sunday in November. The
// names become part of the test names, where googletest allows no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTime,
    ::testing::Values(
        ZoneCase{"Utc", "UTC", {Fields(2021, 1, 15, 12, 30, 5, 0, 5), 0}, {Fields(2021, 7, 15, 12, 30, 5, 0, 4), 0}},
        ZoneCase{"CentralEurope", nullptr, {Fields(2021, 1, 15, 12, 30, 5, 0, 5), 3600},
                 {Fields(2021, 7, 15, 12, 30, 5, 0, 4), 7200}},
        ZoneCase{"UsEastern", "EST5EDT,M3.2.0,M11.1.0", {Fields(2021, 1, 15, 12, 30, 5, 0, 5), -5 * 3600},
                 {Fields(2021, 7, 15, 12, 30, 5, 0, 4), -4 * 3600}}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST(LocalTimeEpoch, TimeValueMinusOneIsNotAnError)
{
    ScopedTimeZone tz("UTC");
    int64_t t = 0;
    // This second is -1, the same value mktime returns on failure, so success has to be told by
    // the bool and not by the time value.
    ASSERT_TRUE(LocalTimeToTime64(Fields(1969, 12, 31, 23, 59, 59), &t));
    EXPECT_EQ(-1, t);
    EXPECT_FALSE(LocalTimeToTime64(Fields(1970, 1, 1), nullptr));
    SYSTEMTIME st{};
    // The largest 64-bit second count lies billions of years ahead, far beyond what the 16-bit
    // year of SYSTEMTIME can hold.
    EXPECT_FALSE(Time64ToLocalTime(std::numeric_limits<int64_t>::max(), &st));
    EXPECT_FALSE(Time64ToLocalTime(0, nullptr));
}

TEST(Clock, CurrentUtcMatchesSystemClock)
{
    // std::time may read a coarser clock that lags the precise one, so compare like with like.
    auto preciseSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec);
    };
    // Reading the clock before and after brackets the call, so the test still holds when a second
    // boundary passes in between.
    const int64_t before = preciseSeconds();
    const SYSTEMTIME now = CurrentUtcSystemTime();
    const int64_t after = preciseSeconds();
    const int64_t seconds = RefUtcSeconds(now);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_LT(now.wMilliseconds, 1000);
    EXPECT_EQ(RefFieldsFromUtcSeconds(seconds).wDayOfWeek, now.wDayOfWeek);
}

// ---------------------------------------------------------------------------------------------
// COleDateTime

TEST(OleDateTime, FieldsAndStatus)
{
    COleDateTime dt(2021, 7, 15, 8, 5, 9);
    ASSERT_EQ(COleDateTime::valid, dt.GetStatus());
    // 2021-07-15 is 18823 days after 1970-01-01, and 25569 + 18823 = 44392.
    EXPECT_EQ(44392.0 + (8 * 3600 + 5 * 60 + 9) / 86400.0, static_cast<DATE>(dt));
    EXPECT_EQ(2021, dt.GetYear());
    EXPECT_EQ(7, dt.GetMonth());
    EXPECT_EQ(15, dt.GetDay());
    EXPECT_EQ(8, dt.GetHour());
    EXPECT_EQ(5, dt.GetMinute());
    EXPECT_EQ(9, dt.GetSecond());
    EXPECT_EQ(5, dt.GetDayOfWeek()); // Thursday, counting 1 = Sunday

    // The object was valid until now. A failed set must turn the status invalid, after which the
    // getters return -1 and no longer the old date.
    EXPECT_EQ(COleDateTime::invalid, dt.SetDateTime(2021, 2, 29, 0, 0, 0));
    EXPECT_EQ(COleDateTime::invalid, dt.GetStatus());
    EXPECT_EQ(-1, dt.GetYear());
    EXPECT_EQ(-1, dt.GetDayOfWeek());
    // The year is set to 1 to prove that a failed call leaves the output as it was.
    SYSTEMTIME st = Fields(1, 2, 3);
    EXPECT_FALSE(dt.GetAsSystemTime(st));
    EXPECT_EQ(1, st.wYear);
    EXPECT_EQ(COleDateTime::invalid, COleDateTime(-1, 1, 1, 0, 0, 0).GetStatus());
    // 65536 + 2000 would wrap to the year 2000 in a 16-bit field, so the range has to be checked
    // before narrowing.
    EXPECT_EQ(COleDateTime::invalid, COleDateTime(65536 + 2000, 1, 1, 0, 0, 0).GetStatus());
    EXPECT_EQ(COleDateTime::invalid, COleDateTime(Fields(2021, 13, 1)).GetStatus());

    // A DATE outside the range is valid as a value but does not break down.
    const COleDateTime far(1e7);
    EXPECT_EQ(COleDateTime::valid, far.GetStatus());
    EXPECT_EQ(-1, far.GetMonth());
    EXPECT_EQ("", far.Format("%Y"));

    COleDateTime nul(36526.0);
    // The value alone is a good date, 2000-01-01; the null status is what makes the getter and
    // Format refuse it.
    nul.SetStatus(COleDateTime::null);
    EXPECT_EQ(-1, nul.GetYear());
    EXPECT_EQ("", nul.Format("%Y"));
}

TEST(OleDateTime, FormatUsesCLocaleNames)
{
    const COleDateTime dt(2021, 7, 15, 8, 5, 9);
    struct Case {
        const char* fmt;
        const char* text;
    };
    // For %j, the 181 days up to the end of June plus 15 give 196.
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2021-07-15 08:05:09"},
        {"%A %d %B %Y", "Thursday 15 July 2021"},
        {"%a %b %j", "Thu Jul 196"},
        {"%y%%", "21%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(c.text, dt.Format(c.fmt));
    }
    EXPECT_EQ("", dt.Format(nullptr));
    // 31 + 29 = 60, padded to three digits.
    EXPECT_EQ("060", COleDateTime(2000, 2, 29, 0, 0, 0).Format("%j"));
}

TEST(OleDateTime, LocaleDateFollowsTheEnvironment)
{
    const COleDateTime dt(2021, 7, 15, 8, 5, 9);
    {
        // LC_ALL overrides the other locale variables, so the result does not depend on the
        // machine's own settings. The C locale writes month/day/two-digit year.
        ScopedEnv lc("LC_ALL", "C");
        EXPECT_EQ("07/15/21", dt.FormatLocaleDate());
    }
    {
        // An unknown locale falls back to C.
        ScopedEnv lc("LC_ALL", "xx_NOWHERE.bogus");
        EXPECT_EQ("07/15/21", dt.FormatLocaleDate());
    }
    // February 30 makes the object invalid, so the text is empty whatever the locale.
    EXPECT_EQ("", COleDateTime(Fields(2021, 2, 30)).FormatLocaleDate());
}

} // namespace
