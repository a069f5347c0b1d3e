// Our own equivalents of the Windows date-time value types and their conversions:
// SYSTEMTIME (calendar fields), FILETIME (100-ns ticks since 1601-01-01) and the OLE DATE
// (days since 1899-12-30, the fraction being the time of day).
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <ctime>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

using DATE = double;

// FILETIME as one 64-bit tick count and back.
uint64_t FileTimeToTicks(const FILETIME& ft);
FILETIME TicksToFileTime(uint64_t ticks);

// Calendar fields to ticks; FALSE when a field is out of range (year 1601..30827).
// The day of week is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
// Ticks to calendar fields with the day of week; FALSE above the largest valid tick count.
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);

// Calendar fields to an OLE DATE, milliseconds ignored; FALSE for fields that do not form a
// date-time (year 100..9999).
BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* d);
// OLE DATE to calendar fields, rounded to the nearest second as Windows does; milliseconds 0.
// FALSE outside the years 100..9999 or for a value that is not finite.
BOOL VariantTimeToSystemTime(DATE d, SYSTEMTIME* st);

// The calendar fields as the C library's broken-down time; day of week, day of year and
// daylight saving left 0.
std::tm SystemTimeToTm(const SYSTEMTIME& st);

// Local-time and UTC breakdowns of the platform clock.
// Fields read as local time with the zone deciding daylight saving (mktime with tm_isdst -1);
// fields out of range are carried over as mktime does. FALSE when mktime fails.
BOOL LocalTimeToTime64(const SYSTEMTIME& st, int64_t* t);
// Local-time breakdown with the day of week, milliseconds 0; FALSE when the breakdown fails or
// its year is outside 1601..30827.
BOOL Time64ToLocalTime(int64_t t, SYSTEMTIME* st);
// The current time, both read from the one wall clock (CLOCK_REALTIME): UTC with milliseconds
// and day of week,
SYSTEMTIME CurrentUtcSystemTime();
// and local with milliseconds and day of week, all fields 0 when the local breakdown fails.
SYSTEMTIME CurrentLocalSystemTime();
