/*
 * Exercises the date-time value class: comparison, setters and copies, OLE dates with and without
 * milliseconds, file-time differences and additions, C time values, text and the current time.
 * Many tests walk a table of cases and name the failing row through SCOPED_TRACE. Expected day
 * numbers and seconds are worked out with RefUtcSeconds instead of the class's own getters. Tests
 * whose result depends on the zone or locale set TZ or LC_ALL through ScopedEnv before they
 * convert, and one parametrised suite repeats the C time round trip in three zones.
 */
#include "core/SystemTime.h"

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
using testsupport::ShowTime;

constexpr double kMsPerDay = 86'400'000.0;

// The day of week comes last and defaults to 0, which is Sunday, so the expected value of a
// converted time has to name it, as 1 for Monday 2020-06-15.
CSystemTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int dow = 0)
{
    return CSystemTime(testsupport::MakeTime(y, mo, d, h, mi, s, ms, dow));
}

// OLE day number of a date: 1970-01-01 is day 25569.
double RefOleDay(int y, int mo, int d)
{
    // Midnight is a whole multiple of 86400 seconds, so nothing is lost in the division:
    // 2000-01-01 is 10957 days after 1970-01-01 and so OLE day 36526.
    const auto days = RefUtcSeconds(y, mo, d) / 86400; // whole days since 1970-01-01
    return static_cast<double>(days + 25569);
}

// ---------------------------------------------------------------------------------------------
// Comparison

TEST(SystemTimeCompare, FieldOrderAndDayOfWeekIgnored)
{
    struct Case {
        CSystemTime a;
        CSystemTime b;
        int expected;
    };
    const CSystemTime base = Make(2020, 6, 15, 10, 20, 30, 400, 1);
    // In rows such as 2021-01-01 against 2020-12-31 23:59:59.999 the higher field points one way
    // and the lower ones the other, so comparing in the wrong order would give the wrong sign.
    const Case cases[] = {
        {base, base, 0},
        {base, Make(2020, 6, 15, 10, 20, 30, 400, 5), 0}, // only the day of week differs
        {Make(2021, 1, 1), Make(2020, 12, 31, 23, 59, 59, 999), 1},
        {Make(2020, 5, 31, 23, 59, 59, 999), Make(2020, 6, 1), -1},
        {Make(2020, 6, 14, 23, 59, 59, 999), Make(2020, 6, 15), -1},
        {Make(2020, 6, 15, 11), Make(2020, 6, 15, 10, 59, 59, 999), 1},
        {Make(2020, 6, 15, 10, 20), Make(2020, 6, 15, 10, 19, 59, 999), 1},
        {Make(2020, 6, 15, 10, 20, 30), Make(2020, 6, 15, 10, 20, 31), -1},
        {Make(2020, 6, 15, 10, 20, 30, 401), base, 1},
        // Unsigned: the 0xFFFF markers of a failed conversion sort above real values.
        {Make(0xFFFF, 0xFFFF, 0xFFFF), Make(9999, 12, 31), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShowTime(c.a) + " vs " + ShowTime(c.b));
        EXPECT_EQ(c.expected, c.a.Compare(c.b));
        // Swapping the operands must flip the sign exactly, which works because Compare returns
        // -1, 0 or 1 and not a difference.
        EXPECT_EQ(-c.expected, c.b.Compare(c.a));
        EXPECT_EQ(c.expected == 0, c.a == c.b);
        EXPECT_EQ(c.expected != 0, c.a != c.b);
        EXPECT_EQ(c.expected > 0, c.a > c.b);
        EXPECT_EQ(c.expected < 0, c.a < c.b);
    }
}

TEST(SystemTimeCompare, EmptyIsLessThanEveryRealTime)
{
    const CSystemTime empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(Make(0, 0, 0, 0, 0, 0, 0, 3).IsEmpty()); // the day of week alone does not count
    // One millisecond is enough to make a time non-empty and larger, since Compare gets to that
    // field after six equal ones.
    const CSystemTime real[] = {
        Make(0, 0, 0, 0, 0, 0, 1), Make(100, 1, 1), Make(1601, 1, 1), Make(1970, 1, 1), Make(2020, 6, 15, 10),
        Make(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const CSystemTime& t : real) {
        SCOPED_TRACE(ShowTime(t));
        EXPECT_FALSE(t.IsEmpty());
        EXPECT_TRUE(empty < t);
        EXPECT_TRUE(t > empty);
        EXPECT_FALSE(t < empty);
    }
    CSystemTime t = Make(2020, 6, 15, 10, 20, 30, 400, 1);
    t.Clear();
    EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
}

// ---------------------------------------------------------------------------------------------
// Construction and copying

TEST(SystemTimeSet, ConstructorsAndCopies)
{
    const CSystemTime src = Make(2020, 6, 15, 10, 20, 30, 400, 1);
    // The same object seen as its base, so that CSystemTime(raw) takes the SYSTEMTIME constructor
    // while CSystemTime(src) takes the copy constructor.
    const SYSTEMTIME& raw = src;

    EXPECT_EQ(ShowTime(raw), ShowTime(CSystemTime(src)));
    EXPECT_EQ(ShowTime(raw), ShowTime(CSystemTime(&raw)));
    EXPECT_EQ(ShowTime(raw), ShowTime(CSystemTime(raw)));
    EXPECT_TRUE(CSystemTime(static_cast<const SYSTEMTIME*>(nullptr)).IsEmpty());

    CSystemTime t;
    t = src;
    EXPECT_EQ(ShowTime(raw), ShowTime(t));
    // t holds the copied time here, so an empty result shows that null clears the value and does
    // not leave it alone.
    t.SetFromTime(nullptr);
    EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
    t.SetFromSystemTimeRef(raw);
    EXPECT_EQ(ShowTime(raw), ShowTime(t));
    t.SetFromSystemTime(nullptr);
    EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
}

TEST(SystemTimeSet, FromFileTime)
{
    CSystemTime t = Make(2020, 6, 15, 10, 20, 30, 400, 1);
    FILETIME ft{};
    // 116444736000000000 ticks of 100 ns are the 11,644,473,600 seconds from 1601-01-01 to
    // 1970-01-01, split here into the two 32-bit halves of a FILETIME.
    ft.dwLowDateTime = static_cast<DWORD>(116444736000000000ull & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(116444736000000000ull >> 32);
    t = ft;
    EXPECT_EQ(ShowTime(Make(1970, 1, 1, 0, 0, 0, 0, 4)), ShowTime(t));

    ft.dwLowDateTime += 1234 * 10000; // 1.234 s further (no carry into the high word here)
    t.SetFromFileTime(&ft);
    EXPECT_EQ(ShowTime(Make(1970, 1, 1, 0, 0, 1, 234, 4)), ShowTime(t));

    // This high word sets bit 63, and FileTimeToSystemTime accepts only tick counts below 2^63.
    FILETIME tooLarge{0, 0x80000000u};
    t.SetFromFileTimeRef(tooLarge);
    EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
    t = Make(2020, 1, 1);
    t.SetFromFileTime(nullptr);
    EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
}

TEST(SystemTimeSet, FromOleDateTime)
{
    // The start value has its own number in each calendar field, so a field the assignment failed
    // to write would show, above all the 789 ms that must become 0.
    CSystemTime t = Make(1, 2, 3, 4, 5, 6, 789);
    t = COleDateTime(2021, 7, 15, 8, 5, 9);
    EXPECT_EQ(ShowTime(Make(2021, 7, 15, 8, 5, 9, 0, 4)), ShowTime(t));
    EXPECT_EQ(ShowTime(Make(2021, 7, 15, 8, 5, 9, 0, 4)), ShowTime(CSystemTime(COleDateTime(2021, 7, 15, 8, 5, 9))));

    // February 2021 has 28 days, so these parts form no date.
    COleDateTime invalid(2021, 2, 30, 0, 0, 0);
    ASSERT_EQ(COleDateTime::invalid, invalid.GetStatus());
    t = invalid;
    EXPECT_TRUE(t.IsEmpty());

    // A valid DATE that does not break down marks each field; the 0-based day of week is one less.
    t.SetFromOleDateTime(COleDateTime(1e7));
    // Day 10,000,000 lies past 9999-12-31, which is day 2,958,465. The getters answer -1, which is
    // 0xFFFF as a WORD, and the day of week is -1 - 1 = -2, which is 0xFFFE.
    EXPECT_EQ(ShowTime(Make(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFE)), ShowTime(t));
}

// ---------------------------------------------------------------------------------------------
// OLE DATE conversions

TEST(SystemTimeDate, GetDateAndGetDateMs)
{
    struct Case {
        CSystemTime t;
        DATE date;
        DATE dateMs;
    };
    const double noon2000 = RefOleDay(2000, 1, 1) + 0.5;
    // The first column leaves the milliseconds out and the second keeps them: noon on 2000-01-01
    // with 500 ms is 36526.5 in one and 500 / 86,400,000 more in the other.
    const Case cases[] = {
        {Make(2000, 1, 1, 12, 0, 0, 500), noon2000, noon2000 + 500 / kMsPerDay},
        {Make(1970, 1, 1), 25569.0, 25569.0},
        {Make(2021, 7, 15, 8, 5, 9, 42), RefOleDay(2021, 7, 15) + (8 * 3600 + 5 * 60 + 9) / 86400.0,
         RefOleDay(2021, 7, 15) + (8 * 3600 + 5 * 60 + 9.042) / 86400.0},
        // Before the epoch the time of day, milliseconds included, lies further from zero.
        {Make(1899, 12, 29, 6, 0, 0, 500), -1.25, -1.25 - 500 / kMsPerDay},
        // Fields that do not form a date give 0.
        {CSystemTime(), 0.0, 0.0},
        {Make(2021, 2, 29, 0, 0, 0, 10), 0.0, 0.0},
        {Make(2021, 1, 1, 24), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShowTime(c.t));
        EXPECT_DOUBLE_EQ(c.date, c.t.GetDate());
        // Near day 44,000 a double resolves about 7e-12 of a day, and 1 ms is about 1.2e-8, so a
        // tolerance of 1e-9 absorbs rounding but not a lost millisecond.
        EXPECT_NEAR(c.dateMs, c.t.GetDateMs(), 1e-9);
    }
}

TEST(SystemTimeDate, SetDateMsKeepsRoundedMilliseconds)
{
    constexpr double kMs = 1.0 / kMsPerDay;
    const double day = RefOleDay(2020, 6, 15);
    const double at101530 = day + (10 * 3600 + 15 * 60 + 30) / 86400.0;
    struct Case {
        const char* what;
        DATE d;
        CSystemTime expected;
    };
    // The rows around the rounding limits follow m = ms + 0.5 in SetDateMs. 0.6 gives 1.1 and so 1
    // ms, and 999.4 gives 999.9 and so 999 ms. 0.4 gives 0.9 and 999.6 gives 1000.1, both outside
    // the range, so the whole second is rounded instead, down for the first and up for the second.
    const Case cases[] = {
        {"250 ms", at101530 + 250 * kMs, Make(2020, 6, 15, 10, 15, 30, 250, 1)},
        {"1 ms", at101530 + 1 * kMs, Make(2020, 6, 15, 10, 15, 30, 1, 1)},
        {"0.6 ms rounds up to 1", at101530 + 0.6 * kMs, Make(2020, 6, 15, 10, 15, 30, 1, 1)},
        {"0.4 ms rounds to the whole second", at101530 + 0.4 * kMs, Make(2020, 6, 15, 10, 15, 30, 0, 1)},
        {"999.4 ms", at101530 + 999.4 * kMs, Make(2020, 6, 15, 10, 15, 30, 999, 1)},
        {"999.6 ms rounds to the next second", at101530 + 999.6 * kMs, Make(2020, 6, 15, 10, 15, 31, 0, 1)},
        {"999.6 ms before midnight", day + 1.0 - 0.4 * kMs, Make(2020, 6, 16, 0, 0, 0, 0, 2)},
        {"whole day", day, Make(2020, 6, 15, 0, 0, 0, 0, 1)},
        {"before the epoch", -1.25 - 250 * kMs, Make(1899, 12, 29, 6, 0, 0, 250, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSystemTime t = Make(1, 1, 1, 1, 1, 1, 555);
        t.SetDateMs(c.d);
        EXPECT_EQ(ShowTime(c.expected), ShowTime(t));
    }
}

TEST(SystemTimeDate, SetDateMsOfUnconvertibleDateClears)
{
    // The four values take the whole-second branch of SetDateMs: the large days and infinity have
    // a zero day fraction, which makes m 0.5, and NaN fails both comparisons. The value is cleared
    // when the conversion then refuses them.
    const DATE bad[] = {1e7, -1e7, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (DATE d : bad) {
        SCOPED_TRACE(d);
        CSystemTime t = Make(2020, 6, 15, 10, 15, 30, 250);
        t.SetDateMs(d);
        EXPECT_EQ(ShowTime(SYSTEMTIME{}), ShowTime(t));
    }
}

TEST(SystemTimeDate, GetDateMsAndSetDateMsRoundTripEveryMillisecondOfASecond)
{
    // 31 December 1850 is a negative date, while that of 1899 is day 1, just after the epoch. In
    // 9999 a double is at its coarsest, with steps of about 4.7e-10 of a day or 0.04 ms, still
    // fine enough to round to the right millisecond.
    for (int year : {1850, 1899, 1900, 2000, 2024, 9999}) {
        for (int ms = 0; ms < 1000; ++ms) {
            const CSystemTime t = Make(year, 12, 31, 23, 59, 59, ms);
            CSystemTime back;
            back.SetDateMs(t.GetDateMs());
            // Compare is used because it skips the day of week, which t leaves at 0 while the
            // conversion fills it in. The assertion ends the test at the first mismatch, so one
            // fault does not print thousands of lines.
            ASSERT_EQ(0, t.Compare(back)) << ShowTime(t) << " -> " << ShowTime(back);
        }
    }
}

TEST(SystemTimeDate, SetDateDropsMilliseconds)
{
    CSystemTime t = Make(1, 1, 1, 1, 1, 1, 555);
    // 0.7 seconds past noon must come out as second 1, because the date is rounded to the nearest
    // second and not cut off.
    t.SetDate(RefOleDay(2000, 1, 1) + 0.5 + 0.7 / 86400.0);
    EXPECT_EQ(ShowTime(Make(2000, 1, 1, 12, 0, 1, 0, 6)), ShowTime(t));
    t.SetDate(1e7);
    EXPECT_EQ(ShowTime(Make(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFE)), ShowTime(t));
}

TEST(SystemTimeDate, GetOleDateTime)
{
    // The 999 ms are dropped and not rounded, so the second stays 9.
    const COleDateTime dt = Make(2021, 7, 15, 8, 5, 9, 999).GetOleDateTime();
    ASSERT_EQ(COleDateTime::valid, dt.GetStatus());
    EXPECT_DOUBLE_EQ(RefOleDay(2021, 7, 15) + (8 * 3600 + 5 * 60 + 9) / 86400.0, static_cast<DATE>(dt));
    EXPECT_EQ(COleDateTime::invalid, Make(2021, 13, 1).GetOleDateTime().GetStatus());
    EXPECT_EQ(COleDateTime::invalid, CSystemTime().GetOleDateTime().GetStatus());
}

// ---------------------------------------------------------------------------------------------
// File-time arithmetic

TEST(SystemTimeArithmetic, Differences)
{
    struct Case {
        CSystemTime a;
        CSystemTime b;
        int64_t ms;
        int64_t seconds;
    };
    // From 2020-02-28 to 2021-03-01 there are 367 days: 366 to 2021-02-28, as 29 February 2020
    // lies between, and one more. 2020-02-30 does not convert and counts as tick 0, so 1970-01-01
    // is 11,644,473,600 seconds after it.
    const Case cases[] = {
        {Make(2020, 6, 15, 12, 0, 0, 250), Make(2020, 6, 15, 12), 250, 0},
        {Make(2020, 6, 15, 12), Make(2020, 6, 15, 12, 0, 0, 250), -250, 0},
        // Truncated toward zero both ways.
        {Make(2020, 6, 15, 12, 0, 1, 999), Make(2020, 6, 15, 12), 1999, 1},
        {Make(2020, 6, 15, 12), Make(2020, 6, 15, 12, 0, 1, 999), -1999, -1},
        {Make(2021, 3, 1), Make(2020, 2, 28), 367LL * 86400000, 367LL * 86400},
        // The empty time and fields that do not convert count as 1601-01-01 00:00:00.
        {Make(1601, 1, 2), CSystemTime(), 86400000, 86400},
        {Make(1970, 1, 1), Make(2020, 2, 30), 11644473600000LL, 11644473600LL},
        {Make(30827, 12, 31, 23, 59, 59, 999), CSystemTime(),
         (RefUtcSeconds(30827, 12, 31, 23, 59, 59) + 11644473600LL) * 1000 + 999,
         RefUtcSeconds(30827, 12, 31, 23, 59, 59) + 11644473600LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShowTime(c.a) + " - " + ShowTime(c.b));
        EXPECT_EQ(c.ms, c.a.DiffMilliseconds(c.b));
        EXPECT_EQ(c.seconds, c.a.DiffSeconds(c.b));
    }
}

TEST(SystemTimeArithmetic, AddingMovesAcrossCalendarBoundaries)
{
    struct Case {
        CSystemTime start;
        int64_t n;
        bool seconds;
        CSystemTime expected;
    };
    // The 30-year row adds 30 * 365 + 7 = 10957 days, the 7 being the leap days of 1972 to 1996,
    // and lands on 2000-01-01. The last row starts from the empty time, which counts as tick 0, so
    // one second more is 1601-01-01 00:00:01.
    const Case cases[] = {
        {Make(2020, 2, 28, 23, 59, 59, 900), 200, false, Make(2020, 2, 29, 0, 0, 0, 100, 6)},
        {Make(2021, 2, 28, 23, 59, 59, 900), 200, false, Make(2021, 3, 1, 0, 0, 0, 100, 1)},
        {Make(2000, 1, 1, 0, 0, 0, 0), -1, true, Make(1999, 12, 31, 23, 59, 59, 0, 5)},
        {Make(2000, 1, 1, 0, 0, 0, 5), -6, false, Make(1999, 12, 31, 23, 59, 59, 999, 5)},
        {Make(1970, 1, 1), 365LL * 86400 * 30 + 7 * 86400, true, Make(2000, 1, 1, 0, 0, 0, 0, 6)},
        {CSystemTime(), 1, true, Make(1601, 1, 1, 0, 0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShowTime(c.start));
        CSystemTime t = c.start;
        EXPECT_TRUE(c.seconds ? t.AddSeconds(c.n) : t.AddMilliseconds(c.n));
        EXPECT_EQ(ShowTime(c.expected), ShowTime(t));
    }
}

TEST(SystemTimeArithmetic, AddingOutsideTheFileTimeRangeFailsAndKeepsTheValue)
{
    const CSystemTime start = Make(2020, 6, 15, 12, 0, 0, 250, 1);
    struct Case {
        int64_t n;
        bool seconds;
    };
    // Five rows overflow the multiplication in AddTicks: even 10^12 seconds are 10^19 ticks, above
    // the limit of about 9.22 * 10^18. The row before 1601 gets through it and meets the sign test
    // instead. It goes back one second more than the whole seconds since 1601, and with the 250 ms
    // of the start the sum is 2,500,000 - 10,000,000 = -7,500,000 ticks.
    const Case cases[] = {
        {std::numeric_limits<int64_t>::max(), false},
        {std::numeric_limits<int64_t>::min(), false},
        {std::numeric_limits<int64_t>::max(), true},
        {std::numeric_limits<int64_t>::min(), true},
        {-(RefUtcSeconds(2020, 6, 15, 12) + 11644473600LL) - 1, true}, // before 1601
        {1'000'000'000'000LL, true},                                  // past year 30828
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CSystemTime t = start;
        EXPECT_FALSE(c.seconds ? t.AddSeconds(c.n) : t.AddMilliseconds(c.n));
        EXPECT_EQ(ShowTime(start), ShowTime(t));
    }
}

// ---------------------------------------------------------------------------------------------
// C time values (local time)

TEST(SystemTimeTime64, FieldsOutOfRangeFail)
{
    // With the zone at UTC, local fields and UTC agree, so the last two checks can expect plain
    // 86400 and 0.
    ScopedEnv tz("TZ", "UTC");
    // The rows put a field just outside its limits, such as month 0 and 13 or hour 24; the empty
    // time already fails on its year.
    const CSystemTime bad[] = {
        Make(1969, 12, 31),     Make(1969, 12, 31, 23, 59, 59), Make(1970, 0, 1),
        Make(1970, 13, 1),      Make(1970, 1, 0),               Make(1970, 1, 32),
        Make(1970, 1, 1, 24),   Make(1970, 1, 1, 0, 60),        Make(1970, 1, 1, 0, 0, 60),
        CSystemTime(),
    };
    for (const CSystemTime& t : bad) {
        SCOPED_TRACE(ShowTime(t));
        EXPECT_FALSE(t.GetTime64().has_value());
    }
    // The 999 ms do not round the result up to 86401.
    EXPECT_EQ(std::optional<int64_t>(86400), Make(1970, 1, 2, 0, 0, 0, 999).GetTime64());
    EXPECT_EQ(std::optional<int64_t>(0), Make(1970, 1, 1).GetTime64());
}

// One zone for the suite, with the offsets the test takes off local time to get UTC: with 3600,
// 12:30:05 local is 11:30:05 UTC.
struct ZoneCase {
    const char* name;
    const char* tz; // nullptr: the central European zone
    int winterOffset; // local minus UTC, seconds
    int summerOffset;
};

// Adds nothing to its base; TEST_P and INSTANTIATE_TEST_SUITE_P need a common fixture that carries
// the parameter type.
class SystemTimeLocal : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(SystemTimeLocal, Time64RoundTripInWinterAndSummer)
{
    const ZoneCase& zone = GetParam();
    // A named object lives to the end of the test, while a temporary would be destroyed before the
    // first conversion.
    ScopedEnv tz("TZ", zone.tz != nullptr ? zone.tz : CentralEuropeZone());
    struct Case {
        CSystemTime local;
        int offset;
    };
    // The day of week in each row is what the way back from the C time value has to fill in:
    // Friday, Thursday and Sunday.
    const Case cases[] = {
        {Make(2021, 1, 15, 12, 30, 5, 0, 5), zone.winterOffset},
        {Make(2021, 7, 15, 12, 30, 5, 0, 4), zone.summerOffset},
        {Make(2023, 12, 31, 23, 59, 59, 0, 0), zone.winterOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShowTime(c.local));
        const int64_t expected = RefUtcSeconds(c.local.wYear, c.local.wMonth, c.local.wDay, c.local.wHour,
                                               c.local.wMinute, c.local.wSecond)
            - c.offset;
        // In the central European zone 2021-07-15 12:30:05 has offset 7200, so the expected value
        // is that of 10:30:05 UTC.
        EXPECT_EQ(std::optional<int64_t>(expected), c.local.GetTime64());
        CSystemTime t = Make(1, 1, 1, 1, 1, 1, 555);
        t = expected;
        EXPECT_EQ(ShowTime(c.local), ShowTime(t));
        t.SetFromTime64(expected + 1);
        // One second after 23:59:59 the second field starts again at 0; in the other rows it goes
        // from 5 to 6.
        EXPECT_EQ(c.local.wSecond == 59 ? 0 : c.local.wSecond + 1, t.wSecond);
    }
}

// The last zone is a POSIX rule string: five hours behind UTC, with daylight time from the second
// Sunday in March to the first Sunday in November. The lambda turns the name field into the test's
// suffix, so a name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Zones, SystemTimeLocal,
                         ::testing::Values(ZoneCase{"Utc", "UTC", 0, 0}, ZoneCase{"CentralEurope", nullptr, 3600, 7200},
                                           ZoneCase{"UsEastern", "EST5EDT,M3.2.0,M11.1.0", -5 * 3600, -4 * 3600}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST(SystemTimeTime64, FailedBreakdownMarksFields)
{
    CSystemTime t = Make(2020, 6, 15, 12, 0, 0, 250);
    // 2^63 - 1 seconds reach about 292 billion years ahead, which no 16-bit year can hold, so the
    // breakdown fails in whatever zone is set.
    t.SetFromTime64(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ShowTime(Make(0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF)), ShowTime(t));
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(SystemTimeFormat, WithAndWithoutFormat)
{
    // The null format writes the date in the user's locale; the C locale fixes it as
    // month/day/two-digit year.
    ScopedEnv lc("LC_ALL", "C");
    const CSystemTime t = Make(2021, 7, 15, 8, 5, 9, 42, 4);
    struct Case {
        const char* fmt;
        std::string text;
    };
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2021-07-15 08:05:09"},
        {"%d.%m.%Y", "15.07.2021"},
        {"%A, %B %d", "Thursday, July 15"},
        {nullptr, "07/15/21 08:05:09.042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt != nullptr ? c.fmt : "null");
        EXPECT_EQ(c.text, t.Format(c.fmt));
    }
    EXPECT_EQ("01/01/00 00:00:00.000", Make(2000, 1, 1).Format());
    // Fields that form no date give empty text with and without a format: the empty time has month
    // 0, and 2021 has no 29 February.
    EXPECT_EQ("", CSystemTime().Format());
    EXPECT_EQ("", Make(2021, 2, 29).Format("%Y"));
}

// ---------------------------------------------------------------------------------------------
// Clock

// Whole seconds of the real-time clock that the current time is read from. std::time() may
// read the coarse clock, which lags up to a tick behind, so it cannot bracket a reading.
int64_t RealTimeSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

TEST(SystemTimeClock, CurrentUtc)
{
    const int64_t before = RealTimeSeconds();
    const CSystemTime now = GetCurrentUtcTime();
    const int64_t after = RealTimeSeconds();
    // The fields are turned back into whole seconds without the milliseconds, so a reading within
    // the same second as before equals it and still passes.
    const int64_t seconds
        = RefUtcSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_LT(now.wMilliseconds, 1000);

    CSystemTime t;
    t.SetCurrentUtc();
    // t is read after now, so the difference is negative only if the clock is set back in between.
    // The 5 seconds leave room for a slow machine.
    EXPECT_GE(t.DiffMilliseconds(now), 0);
    EXPECT_LT(t.DiffMilliseconds(now), 5000);
}

} // namespace
