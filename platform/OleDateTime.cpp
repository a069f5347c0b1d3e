#include "platform/OleDateTime.h"

#include <clocale>
#include <ctime>
#include <locale.h>
#include <vector>

namespace {

// Builds the broken-down time strftime reads; FALSE when the value does not break down.
bool ToTm(const COleDateTime& dt, std::tm* tm)
{
    SYSTEMTIME st{};
    if (!dt.GetAsSystemTime(st))
        return false;
    constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int y = st.wYear;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    *tm = std::tm{};
    tm->tm_year = y - 1900;
    tm->tm_mon = st.wMonth - 1;
    tm->tm_mday = st.wDay;
    tm->tm_hour = st.wHour;
    tm->tm_min = st.wMinute;
    tm->tm_sec = st.wSecond;
    tm->tm_wday = st.wDayOfWeek;
    tm->tm_yday = kDaysBeforeMonth[st.wMonth - 1] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
    tm->tm_isdst = -1; // no zone: %Z writes nothing
    return true;
}

// strftime_l into a string, growing the buffer until the text fits. strftime gives 0 both for
// "does not fit" and for an empty result, so the growth is capped by the format's length.
std::string FormatTm(const char* fmt, const std::tm& tm, locale_t loc)
{
    const size_t fmtLen = std::char_traits<char>::length(fmt);
    if (fmtLen == 0)
        return {};
    const size_t cap = 256 + fmtLen * 128;
    for (size_t size = 256;; size *= 2) {
        if (size > cap)
            size = cap;
        std::vector<char> buf(size);
        const size_t n = strftime_l(buf.data(), buf.size(), fmt, &tm, loc);
        if (n > 0)
            return std::string(buf.data(), n);
        if (size == cap)
            return {};
    }
}

// One calendar field of the value, or -1 when it does not break down.
template <typename Field>
int FieldOf(const COleDateTime& dt, Field field)
{
    SYSTEMTIME st{};
    return dt.GetAsSystemTime(st) ? field(st) : -1;
}

locale_t CTimeLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    if (!SystemTimeToVariantTime(&st, &m_dt)) {
        m_dt = 0.0;
        m_status = invalid;
    }
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    m_dt = 0.0;
    m_status = invalid;
    auto inWord = [](int v) { return v >= 0 && v <= 0xFFFF; };
    if (!inWord(year) || !inWord(month) || !inWord(day) || !inWord(hour) || !inWord(minute) || !inWord(second))
        return m_status;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    DATE d = 0.0;
    if (SystemTimeToVariantTime(&st, &d)) {
        m_dt = d;
        m_status = valid;
    }
    return m_status;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    if (m_status != valid)
        return false;
    SYSTEMTIME out{};
    if (!VariantTimeToSystemTime(m_dt, &out))
        return false;
    st = out;
    return true;
}

int COleDateTime::GetYear() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wYear}; }); }
int COleDateTime::GetMonth() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wMonth}; }); }
int COleDateTime::GetDay() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wDay}; }); }
int COleDateTime::GetHour() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wHour}; }); }
int COleDateTime::GetMinute() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wMinute}; }); }
int COleDateTime::GetSecond() const { return FieldOf(*this, [](const SYSTEMTIME& s) { return int{s.wSecond}; }); }
int COleDateTime::GetDayOfWeek() const
{
    return FieldOf(*this, [](const SYSTEMTIME& s) { return s.wDayOfWeek + 1; });
}

std::string COleDateTime::Format(const char* fmt) const
{
    std::tm tm{};
    if (fmt == nullptr || !ToTm(*this, &tm))
        return {};
    return FormatTm(fmt, tm, CTimeLocale());
}

std::string COleDateTime::FormatLocaleDate() const
{
    std::tm tm{};
    if (!ToTm(*this, &tm))
        return {};
    // The user's date conventions only; everything else stays C. The environment is read on
    // every call so that a changed locale takes effect.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return FormatTm("%x", tm, CTimeLocale());
    std::string text = FormatTm("%x", tm, user);
    freelocale(user);
    return text;
}
