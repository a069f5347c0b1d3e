// The shared report layout.
#include "ReportLayout.h"

#include "Config.h"
#include "StrFormat.h"

#include <iterator>

namespace report {

std::string Rule() { return std::string(kRuleWidth, '-') + "\n"; }

std::string Item(std::string_view label, std::string_view value, int width)
{
    std::string line(label);
    if (line.size() < static_cast<size_t>(width))
        line.append(static_cast<size_t>(width) - line.size(), ' ');
    line.append(value);
    line += '\n';
    return line;
}

std::string Continuation(std::string_view value) { return Item("", value); }

std::string Section(std::string_view title)
{
    std::string text = "\n";
    text.append(title);
    text += '\n';
    return text + Rule();
}

std::string ItemLines(std::string_view label, const std::string* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i == 0 ? Item(label, values[i]) : Continuation(values[i]);
    return text;
}

const char* PowerLevelText(int code)
{
    switch (code) {
    case 3: return "LOW";
    case 2: return "LOW+";
    case 1: return "HIGH-";
    default: return "HIGH";
    }
}

std::string StartCommandText(unsigned code)
{
    static const char* const kNames[] = {"Sensors only", "Serial output only", "Serial output with recorder",
                                         "Recorder deployment", "Append", "Test", "Probe check", "Range check",
                                         "Stage check", "SDI-12", "Single wave burst"};
    if (code < std::size(kNames))
        return kNames[code];
    return code == 20 ? "None" : StrPrintf("%u", code);
}

std::string AnalogOutputLines(const CConfig& c)
{
    if (c.m_AnalogOutputEnabled != 1)
        return Item("Analog output", "DISABLED");
    return Item("Analog output", "ENABLED") +
           Item("Analog output range", StrPrintf("%.1lf m/s", AnalogOutputRangeFromCode(c.m_AnalogOutputRangeCode)));
}

std::string InputSyncLines(const CConfig& c)
{
    std::string t;
    if (c.m_AnalogInputBits[1])
        t += Item("Input sync", "START ON SYNC");
    if (c.m_AnalogInputBits[2])
        t += Item("Input sync", "SAMPLE ON SYNC");
    return t;
}

} // namespace report
