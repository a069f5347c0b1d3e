// A small stand-in for the OLE date-time class: an OLE DATE with a validity status, broken
// down into calendar fields and formatted with the C library's date-time codes.
#pragma once

#include "platform/WinTime.h"

#include <string>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    // 0.0 (1899-12-30 00:00:00), valid.
    COleDateTime() = default;
    // Any DATE is taken as valid; one outside the years 100..9999 fails when broken down.
    COleDateTime(DATE d) : m_dt(d) {}
    // Calendar fields without milliseconds (the day of week is ignored); invalid when they do
    // not form a date-time.
    COleDateTime(const SYSTEMTIME& st);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // Sets the value from calendar fields; on fields that do not form a date-time the value
    // becomes 0.0 and the status invalid. Returns the new status.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // Calendar fields of the value rounded to the nearest second; -1 when the status is not
    // valid or the DATE does not break down. GetDayOfWeek counts 1 = Sunday .. 7 = Saturday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

    // FALSE (st untouched) when the status is not valid or the DATE does not break down.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    operator DATE() const { return m_dt; }

    // The broken-down value through strftime in the C locale (%Y, %m, %d, %H, %M, %S, ...).
    // Empty for a null format or a value that does not break down.
    std::string Format(const char* fmt) const;
    // The date alone in the user's locale (strftime "%x" under the LC_TIME of the environment).
    // Empty for a value that does not break down.
    std::string FormatLocaleDate() const;

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
