// Date-times as the dialogs show them and the user types them: "2024-03-05 14:07:09".
#pragma once

#include "platform/OleDateTime.h"

#include <string>
#include <string_view>

// The time in that form (the year always in four digits), rounded to the second; empty for a
// time that is not valid.
std::string FormatDateTimeText(const COleDateTime& time);

// Reads a date-time typed in that form: four digits of year and two of every other
// field, with exactly those separators; blanks around the text are ignored. A text of blanks
// alone is no time: true, with time invalid (no limit). False, time untouched, for anything
// else that is not that form or whose fields do not name a moment (month 13, 30 February,
// hour 24, minute or second 60, a year before 100).
bool ParseDateTimeText(std::string_view text, COleDateTime& time);
