// Times for test fixtures: SYSTEMTIME fields, their text for failure messages, and a reference
// calendar through the C library's UTC functions, independent of the code under test.
#pragma once

#include "platform/WinTime.h"

#include <cstdint>
#include <string>

namespace testsupport {

SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0,
                    int dayOfWeek = 0);

// "YYYY-MM-DD hh:mm:ss.mmm dow N", for failure messages and whole-field comparisons.
std::string ShowTime(const SYSTEMTIME& t);

// Seconds since 1970-01-01 UTC of the fields (timegm).
int64_t RefUtcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
int64_t RefUtcSeconds(const SYSTEMTIME& t);

} // namespace testsupport
