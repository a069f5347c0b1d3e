#include "shell/DateTimeText.h"

#include "platform/StrFormat.h"
#include "platform/TextTrim.h"

#include <cstddef>

namespace {

// The shape of the text form: 'd' a decimal digit, anything else itself.
constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";

bool HasShape(std::string_view text)
{
    if (text.size() != kShape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return false;
    }
    return true;
}

int Number(std::string_view text, size_t offset, size_t digits)
{
    int value = 0;
    for (size_t i = offset; i < offset + digits; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::string FormatDateTimeText(const COleDateTime& time)
{
    // Not strftime: it gives a year below 1000 fewer than four digits, which the reader refuses.
    SYSTEMTIME t{};
    if (!time.GetAsSystemTime(t))
        return {};
    return StrPrintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

bool ParseDateTimeText(std::string_view text, COleDateTime& time)
{
    const std::string_view s = TrimWhiteSpace(text);
    if (s.empty()) {
        time = COleDateTime();
        time.SetStatus(COleDateTime::invalid);
        return true;
    }
    if (!HasShape(s))
        return false;
    const int year = Number(s, 0, 4), month = Number(s, 5, 2), day = Number(s, 8, 2);
    const int hour = Number(s, 11, 2), minute = Number(s, 14, 2), second = Number(s, 17, 2);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    COleDateTime parsed;
    if (parsed.SetDateTime(year, month, day, hour, minute, second) != COleDateTime::valid)
        return false;
    // Fields the calendar would carry over (30 February) name no moment of their own.
    if (parsed.GetYear() != year || parsed.GetMonth() != month || parsed.GetDay() != day)
        return false;
    time = parsed;
    return true;
}
