// printf-style formatting into a std::string; numbers always use '.' as the decimal point.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__GNUC__)
#define BRISEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define BRISEL_PRINTF(fmt, args)
#endif

std::string StrPrintf(const char* fmt, ...) BRISEL_PRINTF(1, 2);
std::string StrVPrintf(const char* fmt, va_list ap);
