/*
 * Converts a calendar time held in SYSTEMTIME fields to and from OLE dates, file times and C time
 * values, and compares, shifts and formats it. Constructors and assignment operators hand their
 * argument to the matching setter, so the rules for null and for failed conversions live in the
 * setters alone. Differences and additions leave the calendar fields and work on 100 ns file-time
 * ticks.
 */
#include "core/SystemTime.h"

#include "platform/Checked.h"
#include "platform/StrFormat.h"

#include <cmath>

namespace {

constexpr double kMsPerDay = 86'400'000.0;
constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;


int CompareWord(WORD a, WORD b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// Fields that do not convert cannot be told apart from 1601-01-01 00:00:00, whose file time is
// also 0.
int64_t TicksOrZero(const SYSTEMTIME& st)
{
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft))
        return 0;
    return static_cast<int64_t>(FileTimeToTicks(ft));
}

CSystemTime::CSystemTime() : SYSTEMTIME{} {}

CSystemTime::CSystemTime(const CSystemTime& other) : SYSTEMTIME{}
{
    // A virtual call made in a constructor runs this class's version, not that of a derived class.
    SetFromTime(&other);
}

CSystemTime::CSystemTime(const COleDateTime& dt) : SYSTEMTIME{}
{
    SetFromOleDateTime(dt);
}

CSystemTime::CSystemTime(const SYSTEMTIME* st) : SYSTEMTIME{}
{
    SetFromSystemTime(st);
}

CSystemTime::CSystemTime(const SYSTEMTIME& st) : SYSTEMTIME{}
{
    SetFromSystemTimeRef(st);
}

CSystemTime::~CSystemTime()
{
    CSystemTime::Clear();
}

void CSystemTime::Clear()
{
    static_cast<SYSTEMTIME&>(*this) = SYSTEMTIME{};
}

int CSystemTime::Compare(const CSystemTime& other) const
{
    // The comparison order of the fields; the day of week is carried but never compared.
    static constexpr WORD SYSTEMTIME::*kOrder[] = {
        &SYSTEMTIME::wYear,   &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,          &SYSTEMTIME::wHour,
        &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond, &SYSTEMTIME::wMilliseconds,
    };
    for (WORD SYSTEMTIME::*field : kOrder) {
        // The first field that differs decides, so 2021-01-01 is above 2020-12-31 23:59:59.999.
        if (int c = CompareWord(this->*field, other.*field); c != 0)
            return c;
    }
    return 0;
}

BOOL CSystemTime::IsEmpty() const
{
    return Compare(CSystemTime()) == 0 ? TRUE : FALSE;
}

DATE CSystemTime::GetDate() const
{
    DATE d = 0.0;
    return SystemTimeToVariantTime(this, &d) ? d : 0.0;
}

DATE CSystemTime::GetDateMs() const
{
    DATE d = 0.0;
    if (!SystemTimeToVariantTime(this, &d))
        return 0.0;
    // 500 ms are 500 / 86,400,000 of a day, so 1899-12-29 06:00:00.500 goes from -1.25 to about
    // -1.2500058.
    const double ms = wMilliseconds / kMsPerDay;
    return d < 0.0 ? d - ms : d + ms;
}

void CSystemTime::SetFromFileTime(const FILETIME* ft)
{
    SYSTEMTIME st{};
    if (ft == nullptr || !FileTimeToSystemTime(ft, &st)) {
        Clear();
        return;
    }
    static_cast<SYSTEMTIME&>(*this) = st;
}

void CSystemTime::SetFromSystemTime(const SYSTEMTIME* st)
{
    if (st == nullptr) {
        Clear();
        return;
    }
    static_cast<SYSTEMTIME&>(*this) = *st;
}

void CSystemTime::SetFromSystemTimeRef(const SYSTEMTIME& st)
{
    SetFromSystemTime(&st);
}

void CSystemTime::SetFromOleDateTime(const COleDateTime& dt)
{
    if (dt.GetStatus() != COleDateTime::valid) {
        Clear();
        return;
    }
    // The getters give -1 for a date that does not break down, so each field becomes 0xFFFF
    // (the 0-based day of week 0xFFFE).
    wYear = static_cast<WORD>(dt.GetYear());
    wMonth = static_cast<WORD>(dt.GetMonth());
    wDay = static_cast<WORD>(dt.GetDay());
    // GetDayOfWeek counts from 1 for Sunday and wDayOfWeek from 0.
    wDayOfWeek = static_cast<WORD>(dt.GetDayOfWeek() - 1);
    wHour = static_cast<WORD>(dt.GetHour());
    wMinute = static_cast<WORD>(dt.GetMinute());
    wSecond = static_cast<WORD>(dt.GetSecond());
    wMilliseconds = 0;
}

void CSystemTime::SetFromTime64(int64_t t)
{
    SYSTEMTIME st{};
    if (!Time64ToLocalTime(t, &st)) {
        // With the milliseconds below, each of the eight fields is set, so nothing a failed
        // breakdown left in st is kept. The result is not the empty time, because its hour is not
        // 0.
        st.wYear = st.wMonth = st.wDay = 0;
        st.wDayOfWeek = st.wHour = st.wMinute = st.wSecond = 0xFFFF;
    }
    st.wMilliseconds = 0;
    static_cast<SYSTEMTIME&>(*this) = st;
}

void CSystemTime::SetFromFileTimeRef(const FILETIME& ft)
{
    SetFromFileTime(&ft);
}

void CSystemTime::SetFromTime(const CSystemTime* other)
{
    if (other == nullptr) {
        Clear();
        return;
    }
    // The casts pick the plain field copy of SYSTEMTIME. Writing *this = *other would call
    // operator=, which calls this method again without end.
    static_cast<SYSTEMTIME&>(*this) = static_cast<const SYSTEMTIME&>(*other);
}

// VariantTimeToSystemTime rounds to whole seconds, so 10:15:30.750 passed on as it is would come
// out as 10:15:31. The milliseconds are therefore measured first, taken off the date, and written
// into their field after the conversion.
void CSystemTime::SetDateMs(DATE d)
{
    // Split the time of day down to milliseconds with their fraction. Before 1899-12-30 the
    // fraction counts into the day the other way, so its magnitude is the time of day.
    double whole = 0.0;
    const double dayFraction = std::fabs(std::modf(d, &whole));
    const double hours = dayFraction * 24.0;
    const double minutes = (hours - std::trunc(hours)) * 60.0;
    const double seconds = (minutes - std::trunc(minutes)) * 60.0;
    const double a = (seconds - std::trunc(seconds)) * 1000.0;
    // a is the millisecond part with its fraction, and cutting off the fraction of m rounds a to
    // the nearest: 250.3 gives 250.8 and so 250, 250.6 gives 251.1 and so 251.
    const double m = a + 0.5;

    SYSTEMTIME st{};
    // Written as a negation because a comparison with NaN is false; testing m < 1.0 || m >= 1000.0
    // would let NaN past this branch.
    if (!(m >= 1.0 && m < 1000.0)) {
        // Below half a millisecond, at 999.5 or more (and for NaN): the whole second rounded.
        if (!VariantTimeToSystemTime(d, &st)) {
            Clear();
            return;
        }
        static_cast<SYSTEMTIME&>(*this) = st;
        return;
    }
    // Step back to the whole second (towards zero for dates before the epoch), which the
    // conversion's rounding then lands on exactly.
    const double msPart = a / kMsPerDay;
    // For -1.25 less 250 ms this adds the 250 ms back and gives -1.25, which is 06:00:00 on
    // 1899-12-29.
    const double wholeSecond = d < 0.0 ? d + msPart : d - msPart;
    if (!VariantTimeToSystemTime(wholeSecond, &st)) {
        Clear();
        return;
    }
    // m is at least 1 and below 1000 here, so the field gets 1 to 999.
    st.wMilliseconds = CheckedFloatToInt<WORD>(m);
    static_cast<SYSTEMTIME&>(*this) = st;
}

void CSystemTime::SetDate(DATE d)
{
    // Unlike SetDateMs, a day out of range such as 1e7 is not cleared here but leaves the 0xFFFF
    // marks.
    SetFromOleDateTime(COleDateTime(d));
}

std::optional<int64_t> CSystemTime::GetTime64() const
{
    // Each field is bounded by itself, so 30 February passes this test and is left to
    // LocalTimeToTime64.
    if (wYear < 1970 || wMonth < 1 || wMonth > 12 || wDay < 1 || wDay > 31 || wHour > 23 || wMinute > 59
        || wSecond > 59)
        return std::nullopt;
    int64_t t = 0;
    if (!LocalTimeToTime64(*this, &t))
        return std::nullopt;
    return t;
}

COleDateTime CSystemTime::GetOleDateTime() const
{
    return COleDateTime(static_cast<const SYSTEMTIME&>(*this));
}

void CSystemTime::SetCurrentUtc()
{
    static_cast<SYSTEMTIME&>(*this) = CurrentUtcSystemTime();
}

CSystemTime& CSystemTime::operator=(const COleDateTime& dt)
{
    SetFromOleDateTime(dt);
    return *this;
}

CSystemTime& CSystemTime::operator=(const int64_t& t)
{
    SetFromTime64(t);
    return *this;
}

CSystemTime& CSystemTime::operator=(const FILETIME& ft)
{
    SetFromFileTimeRef(ft);
    return *this;
}

CSystemTime& CSystemTime::operator=(const CSystemTime& other)
{
    SetFromTime(&other);
    return *this;
}

bool CSystemTime::operator==(const CSystemTime& other) const
{
    return Compare(other) == 0;
}

bool CSystemTime::operator!=(const CSystemTime& other) const
{
    return Compare(other) != 0;
}

bool CSystemTime::operator>(const CSystemTime& other) const
{
    return Compare(other) > 0;
}

bool CSystemTime::operator<(const CSystemTime& other) const
{
    return Compare(other) < 0;
}

int64_t CSystemTime::DiffMilliseconds(const CSystemTime& other) const
{
    // Both file times lie in 0..2^63-1, so the difference fits.
    return (TicksOrZero(*this) - TicksOrZero(other)) / kTicksPerMs;
}

int64_t CSystemTime::DiffSeconds(const CSystemTime& other) const
{
    // The division comes after the subtraction, so 12:00:01.000 less 12:00:00.999 is 0 seconds
    // although the second fields differ.
    return (TicksOrZero(*this) - TicksOrZero(other)) / kTicksPerSecond;
}

namespace {

// Adds n units of the given tick size to the value's file time; FALSE on overflow or when the
// result does not convert back.
BOOL AddTicks(SYSTEMTIME& st, int64_t n, int64_t ticksPerUnit)
{
    int64_t delta = 0;
    int64_t sum = 0;
    // n can be any 64-bit value, so the product and the sum are both checked. A negative sum would
    // lie before 1601, and the cast to unsigned below would turn it into a huge tick count.
    if (__builtin_mul_overflow(n, ticksPerUnit, &delta) || __builtin_add_overflow(TicksOrZero(st), delta, &sum)
        || sum < 0)
        return FALSE;
    const FILETIME ft = TicksToFileTime(static_cast<uint64_t>(sum));
    SYSTEMTIME out{};
    if (!FileTimeToSystemTime(&ft, &out))
        return FALSE;
    // Written only after the last test, so a failing path leaves the caller's value as it was.
    st = out;
    return TRUE;
}

} // namespace

BOOL CSystemTime::AddMilliseconds(int64_t n)
{
    return AddTicks(*this, n, kTicksPerMs);
}

BOOL CSystemTime::AddSeconds(int64_t n)
{
    return AddTicks(*this, n, kTicksPerSecond);
}

std::string CSystemTime::Format(const char* fmt) const
{
    const COleDateTime dt = GetOleDateTime();
    if (dt.GetStatus() != COleDateTime::valid)
        return {};
    if (fmt != nullptr)
        return dt.Format(fmt);
    // The date-time carries no milliseconds, so they come from the field itself: 42 is appended as
    // ".042".
    return dt.FormatLocaleDate() + dt.Format(" %H:%M:%S") + StrPrintf(".%3.3d", wMilliseconds);
}

CSystemTime GetCurrentUtcTime()
{
    CSystemTime now;
    now.SetCurrentUtc();
    return now;
}

CSystemTime GetCurrentLocalTime() { return CSystemTime(CurrentLocalSystemTime()); }
