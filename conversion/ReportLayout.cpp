// The shared report layout.
#include "ReportLayout.h"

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

} // namespace report
