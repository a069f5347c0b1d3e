// A float as the decimal it stands for: the float 0.02 is 0.0199999996 as a double; taken
// through its shortest decimal text it is the double 0.02, which reads back as typed.
#pragma once

#include <charconv>
#include <cmath>
#include <system_error>

inline double FloatAsWritten(float f)
{
    if (!std::isfinite(f)) return f;
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, f);
    double d = f;
    if (r.ec != std::errc() || std::from_chars(text, r.ptr, d).ec != std::errc() || static_cast<float>(d) != f)
        return f;
    return d;
}
