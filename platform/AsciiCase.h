// Text folded the same way in every locale: file extensions and names compared without case.
#pragma once

#include <string>

// The text with its ASCII capitals lower-cased; every other byte stays as it is.
inline std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
