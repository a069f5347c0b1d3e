/*
 * Converts named ints to one "name=value" string and back, and drops sizes and positions outside
 * fixed limits. Packing skips names that would break the format; in unpacking, the last valid
 * value of a repeated name wins. UnpackPlacement does not apply the limits itself.
 */
#include "shell/WindowPlacement.h"

#include <charconv>

std::string PackPlacement(const PlacementFields& fields)
{
    std::string packed;
    for (const auto& [name, value] : fields) {
        if (name.empty() || name.find_first_of("=;") != std::string::npos)
            continue;
        if (!packed.empty())
            packed += ';';
        packed += name + "=" + std::to_string(value);
    }
    return packed;
}

PlacementFields UnpackPlacement(const std::string& packed)
{
    PlacementFields fields;
    size_t start = 0;
    // Without a further ';', start becomes size + 1 and the loop ends; an empty input yields one
    // empty pair, which is skipped.
    while (start <= packed.size()) {
        size_t end = packed.find(';', start);
        if (end == std::string::npos)
            end = packed.size();
        std::string pair = packed.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && eq > 0) {
            int value = 0;
            const char* first = pair.data() + eq + 1;
            const char* last = pair.data() + pair.size();
            auto [ptr, ec] = std::from_chars(first, last, value);
            // The number must fill the rest of the pair: "w=12px" stops at 'p' and is skipped.
            if (ec == std::errc() && ptr == last && first != last)
                fields[pair.substr(0, eq)] = value;
        }
        start = end + 1;
    }
    return fields;
}

PlacementFields SanitizePlacement(PlacementFields fields)
{
    constexpr int kLimit = 32767;
    struct Range {
        const char* name;
        int lo;
        int hi;
    };
    static constexpr Range kRanges[] = {{"w", 1, kLimit}, {"h", 1, kLimit}, {"x", -kLimit, kLimit}, {"y", -kLimit, kLimit}};
    for (const Range& r : kRanges) {
        auto it = fields.find(r.name);
        // An absent field is left absent; "w" of 0 is erased, while "x" of -5 stays.
        if (it != fields.end() && (it->second < r.lo || it->second > r.hi))
            fields.erase(it);
    }
    return fields;
}
