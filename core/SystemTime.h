// CSystemTime: the date-time value of the system (record time stamps, file and stream time
// spans, time windows). Calendar fields with milliseconds, compared field by field and
// converted to and from OLE DATE, file time and C time values. Times are taken as given; only
// the C time value conversions read the fields as local time.
#pragma once

#include "platform/OleDateTime.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <optional>
#include <string>

class CSystemTime : public SYSTEMTIME {
public:
    CSystemTime();
    CSystemTime(const CSystemTime& other);
    CSystemTime(const COleDateTime& dt);
    explicit CSystemTime(const SYSTEMTIME* st);
    CSystemTime(const SYSTEMTIME& st);

    // Clears the fields.
    virtual ~CSystemTime();

    // All eight fields 0: the empty time.
    virtual void Clear();
    // -1, 0 or 1 over year, month, day, hour, minute, second, milliseconds; the day of week
    // is not compared.
    virtual int Compare(const CSystemTime& other) const;
    virtual BOOL IsEmpty() const;

    // OLE DATE of the fields without milliseconds; 0.0 when they do not form a date-time.
    virtual DATE GetDate() const;
    // GetDate plus the milliseconds as a fraction of the day (taken further from 0 for dates
    // before 1899-12-30, whose fraction counts the other way); 0.0 when not a date-time.
    virtual DATE GetDateMs() const;

    // Null or a file time that does not convert clears the value.
    virtual void SetFromFileTime(const FILETIME* ft);
    // Copies all eight fields; null clears.
    virtual void SetFromSystemTime(const SYSTEMTIME* st);
    virtual void SetFromSystemTimeRef(const SYSTEMTIME& st);
    // An invalid date-time clears the value. Otherwise the fields come from the date, each
    // (WORD)-1 when it does not break down (the day of week then being 0xFFFE, one less than
    // the 1-based value); milliseconds 0.
    virtual void SetFromOleDateTime(const COleDateTime& dt);
    // Fields from the local-time breakdown of a C time value, milliseconds 0. When it fails:
    // year, month and day 0; day of week, hour, minute and second 0xFFFF.
    virtual void SetFromTime64(int64_t t);
    virtual void SetFromFileTimeRef(const FILETIME& ft);
    // Copies the other value; null clears.
    virtual void SetFromTime(const CSystemTime* other);
    // From an OLE DATE keeping milliseconds (rounded to the nearest millisecond); a DATE
    // that does not break down clears the value.
    virtual void SetDateMs(DATE d);
    // SetFromOleDateTime of a valid COleDateTime holding d (milliseconds 0).
    virtual void SetDate(DATE d);
    // The C time value of the fields read as local time (daylight saving decided by the zone
    // rules); empty when the year is before 1970, a field is out of range or the platform
    // cannot convert. Milliseconds are dropped.
    virtual std::optional<int64_t> GetTime64() const;
    // The fields without milliseconds; invalid when they do not form a date-time.
    virtual COleDateTime GetOleDateTime() const;
    // The computer's current UTC time with milliseconds.
    virtual void SetCurrentUtc();

    virtual CSystemTime& operator=(const COleDateTime& dt);
    virtual CSystemTime& operator=(const int64_t& t);
    virtual CSystemTime& operator=(const FILETIME& ft);
    virtual CSystemTime& operator=(const CSystemTime& other);
    virtual bool operator==(const CSystemTime& other) const;
    virtual bool operator!=(const CSystemTime& other) const;
    virtual bool operator>(const CSystemTime& other) const;
    virtual bool operator<(const CSystemTime& other) const;

    // this - other through file times, truncated toward zero; a value that does not convert
    // (the empty time, for one) counts as file time 0.
    virtual int64_t DiffMilliseconds(const CSystemTime& other) const;
    virtual int64_t DiffSeconds(const CSystemTime& other) const;
    // Moves the value through its file time (file time 0 when it does not convert). FALSE,
    // leaving the value unchanged, when the result is outside the file time range.
    virtual BOOL AddMilliseconds(int64_t n);
    virtual BOOL AddSeconds(int64_t n);

    // With a format: the fields without milliseconds through COleDateTime::Format. With null:
    // the date in the user's locale, " %H:%M:%S", then ".%3.3d" of the milliseconds. Empty
    // when the fields do not form a date-time.
    virtual std::string Format(const char* fmt = nullptr) const;
};

// The file time (100 ns ticks) of the fields, as the differences of times take it: 0 when
// they do not convert.
int64_t TicksOrZero(const SYSTEMTIME& st);

// The computer's current time with milliseconds, as UTC and as local fields. Both come from
// the one reading of the wall clock (CurrentUtcSystemTime, CurrentLocalSystemTime).
CSystemTime GetCurrentUtcTime();
CSystemTime GetCurrentLocalTime();
