// The layout shared by the header reports of the raw and the processed export: item lines
// with the label in a 38-character field, continuation lines under an empty label field,
// section heads followed by a rule of 69 '-', and "N/A" for a value that is missing; the
// user-setup lines that both reports write alike, and their hardware and head sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CConfig;
class CQlConf;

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
// Rows of signed or unsigned 16-bit words of the record from offset, "%d" each, under one
// label: the first row after it, the others as continuation lines.
std::string WordRows(std::string_view label, const uint8_t* record, size_t offset, int rows, int perRow,
                     bool isSigned = true);
// Rows of signed 16-bit words divided by scale, "%.4lf" each, laid out as WordRows.
std::string MatrixRows(std::string_view label, const uint8_t* record, size_t offset, int rows, int perRow,
                       double scale);
// Centimetres as millimetres to 0.1 mm, and as metres to 0.01 m.
std::string MillimetreText(double cm);
std::string MetreText(double cm);
// The velocimeters' sync lines: the output sync with the kind's own word for "none", then an
// input-sync line for each input flag that is set. The lab velocimeter's master line sits
// between them.
std::string SyncLines(const CConfig& c, const char* ownSync, bool master);
// The burst lines of the high-resolution and newer-platform profilers.
std::string BurstLines(const CConfig& c, bool burst);
// The user-setup block of the high-resolution profiler.
std::string HighResolutionProfilerLines(const CConfig& c);
// The user-setup lines every kind shares, from the analog inputs to the number of beams; the
// salinity only when the software version is known.
std::string CommonSetupLines(const CConfig& c, int kind, bool softwareKnown);
// The user configuration words by their SystemNN names, the start command and the CRC
// download; the z-cell words when the z-cell is on.
std::string UserWordLines(const CQlConf& conf, int kind, bool highResolution, bool zCell);

// What the converter's header file and the processed export's report write differently in
// their hardware and head sections.
struct ConfigurationStyle {
    // The hardware revision as its number and letter ("5 (F)", the converter's), else as its
    // letter alone ("F").
    bool revisionNumber = false;
    // The velocimeter's inertial sensor lines: its model in the hardware section (when the
    // head has one), and whether the head has one.
    bool inertialSensor = false;
};
// The "Hardware configuration" section of an instrument of kind.
std::string HardwareConfigurationSection(const CQlConf& conf, int kind, const ConfigurationStyle& style);
// The "Head configuration" section of an instrument of kind, with the z-cell matrix when
// zCell. The head frequency is read through conf, which may rewrite its stored value.
std::string HeadConfigurationSection(CQlConf& conf, int kind, bool zCell, const ConfigurationStyle& style);

} // namespace report
