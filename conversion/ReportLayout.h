// The layout shared by the header reports of the raw and the processed export: item lines
// with the label in a 38-character field, continuation lines under an empty label field,
// section heads followed by a rule of 69 '-', and "N/A" for a value that is missing.
#pragma once

#include <string>
#include <string_view>

class CConfig;

namespace report {

constexpr int kLabelWidth = 38;
constexpr int kRuleWidth = 69;
inline constexpr const char* kMissing = "N/A";

// 69 '-' and "\n".
std::string Rule();
// The label padded to width (never cut), the value and "\n".
std::string Item(std::string_view label, std::string_view value, int width = kLabelWidth);
// A continuation line: 38 blanks, the value and "\n".
std::string Continuation(std::string_view value);
// "\n", the title, "\n" and a rule.
std::string Section(std::string_view title);
// Item lines for a value of several lines: the first after the label, the others as
// continuation lines.
std::string ItemLines(std::string_view label, const std::string* values, size_t count);
// "ENABLED" / "DISABLED", "YES" / "NO", "ON" / "OFF".
inline const char* EnabledText(bool on) { return on ? "ENABLED" : "DISABLED"; }
inline const char* YesNoText(bool on) { return on ? "YES" : "NO"; }
inline const char* OnOffText(bool on) { return on ? "ON" : "OFF"; }

// Power levels 0..3, 0 the strongest: 3 "LOW", 2 "LOW+", 1 "HIGH-", any other "HIGH".
const char* PowerLevelText(int code);
// The deployment's start command by name; 20 is "None", a code outside the table its number.
std::string StartCommandText(unsigned code);
// "Analog output" and, when enabled, its range.
std::string AnalogOutputLines(const CConfig& c);
// An "Input sync" line for each of the velocimeters' input sync flags that is set.
std::string InputSyncLines(const CConfig& c);

} // namespace report
