// The fields of profile CSV lines for the formatting benchmarks: 40 "%7.3f"/"%7.2f" cell
// fields, the "%5.1f" and "%6.2f" sensor fields and a few "%5d" counts, each followed by ";".
#pragma once

#include "platform/StrFormat.h"

#include <random>
#include <string>
#include <vector>

namespace benchlines {

// A field: a format and either a floating value or a count.
struct Field {
    const char* fmt;
    double value;
    int count;
    bool floating;
};

// 20 cells of speed and direction, the sensors and the analog counts: 50 fields.
inline std::vector<Field> ProfileLine(std::mt19937& rng)
{
    std::uniform_real_distribution<double> speed(0.0, 3.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> small(-90.0, 90.0);
    std::uniform_int_distribution<int> counts(0, 65535);
    std::vector<Field> line = {
        {"%5.1f", small(rng) * 0.1 + 12.0, 0, true}, {"%5.1f", angle(rng), 0, true},
        {"%5.1f", small(rng) * 0.1, 0, true},        {"%5.1f", small(rng) * 0.1, 0, true},
        {"%7.3f", speed(rng) * 4.0, 0, true},        {"%6.2f", small(rng) * 0.2 + 10.0, 0, true},
        {"%5d", 0.0, counts(rng), false},            {"%5d", 0.0, counts(rng), false},
        {"%5d", 0.0, counts(rng), false},            {"%5d", 0.0, counts(rng), false},
    };
    for (int cell = 0; cell < 20; ++cell) {
        line.push_back({"%7.3f", speed(rng), 0, true});
        line.push_back({"%7.2f", angle(rng), 0, true});
    }
    return line;
}

inline std::vector<std::vector<Field>> Lines()
{
    std::mt19937 rng(42);
    std::vector<std::vector<Field>> lines;
    for (int i = 0; i < 64; ++i)
        lines.push_back(ProfileLine(rng));
    return lines;
}

inline size_t FieldCount(const std::vector<std::vector<Field>>& lines) { return lines.size() * lines[0].size(); }

// One line's fields through StrAppendPrintf into line (cleared first).
inline void AppendLine(std::string& line, const std::vector<Field>& fields)
{
    line.clear();
    for (const Field& f : fields) {
        if (f.floating)
            StrAppendPrintf(line, f.fmt, f.value);
        else
            StrAppendPrintf(line, f.fmt, f.count);
        line += ';';
    }
}

} // namespace benchlines
