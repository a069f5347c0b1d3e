// Text without the white space around it.
#pragma once

#include <cstddef>
#include <string_view>

// The white space of the C locale's isspace.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// s without leading and trailing white space; empty when it holds nothing else.
inline std::string_view TrimWhiteSpace(std::string_view s)
{
    const size_t first = s.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(kWhiteSpace);
    return s.substr(first, last - first + 1);
}
