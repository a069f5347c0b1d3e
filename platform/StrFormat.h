// printf-style formatting into a std::string; numbers always use '.' as the decimal point. The
// conversions the program uses go through a cached fast path (StrFormatFast.h) that writes the same
// bytes as the C library in the C locale; the rest through vsnprintf.
// And the system's text for an error number, for messages that name a failed file.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__GNUC__)
#define BRISEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define BRISEL_PRINTF(fmt, args)
#endif

std::string StrPrintf(const char* fmt, ...) BRISEL_PRINTF(1, 2);
// A decimal number as the program's edits hold it, '.' as the decimal point whatever the
// locale: digits, sign, point and exponent only (no hexadecimal, infinity or NaN), all of the
// text used, finite. False leaves value as it was.
bool ParseCDecimal(const std::string& text, double& value);
std::string StrVPrintf(const char* fmt, va_list ap);

// The same text appended to out: for lines built from many fields, no string per field and, with
// out's capacity reserved, no reallocation.
void StrAppendPrintf(std::string& out, const char* fmt, ...) BRISEL_PRINTF(2, 3);
void StrAppendVPrintf(std::string& out, const char* fmt, va_list ap);

// The system's error text for an errno value ("No such file or directory").
std::string SystemErrorText(int err);

// Takes away the separator after a delimited line's last column: the line formats drop its last
// character. An empty separator added nothing, so nothing is taken away.
inline void DropTrailingSeparator(std::string& line, const std::string& separator)
{
    if (!separator.empty() && !line.empty())
        line.pop_back();
}
