#include "platform/StrFormat.h"
#include "platform/StrFormatFast.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

// The C locale, so that "%f" writes '.' whatever locale the user runs under.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

bool ParseCDecimal(const std::string& text, double& value)
{
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, CLocale());
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string strformat::LibraryVPrintf(const char* fmt, va_list ap)
{
    locale_t previous = uselocale(CLocale());
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    uselocale(previous);
    return out;
}

// The variadic functions start their list again for the C library; a list passed in is copied
// first, as the fast path reads from what it is given.

std::string StrVPrintf(const char* fmt, va_list ap)
{
    std::string out;
    va_list copy;
    va_copy(copy, ap);
    const bool done = strformat::TryFastVFormat(out, fmt, &copy);
    va_end(copy);
    return done ? out : strformat::LibraryVPrintf(fmt, ap);
}

std::string StrPrintf(const char* fmt, ...)
{
    std::string out;
    va_list ap;
    va_start(ap, fmt);
    const bool done = strformat::TryFastVFormat(out, fmt, &ap);
    va_end(ap);
    if (!done) {
        va_start(ap, fmt);
        out = strformat::LibraryVPrintf(fmt, ap);
        va_end(ap);
    }
    return out;
}

void StrAppendVPrintf(std::string& out, const char* fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    const bool done = strformat::TryFastVFormat(out, fmt, &copy);
    va_end(copy);
    if (!done)
        out += strformat::LibraryVPrintf(fmt, ap);
}

void StrAppendPrintf(std::string& out, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const bool done = strformat::TryFastVFormat(out, fmt, &ap);
    va_end(ap);
    if (!done) {
        va_start(ap, fmt);
        out += strformat::LibraryVPrintf(fmt, ap);
        va_end(ap);
    }
}

std::string SystemErrorText(int err)
{
    char buf[256];
    // GNU strerror_r returns the text, which may or may not be in buf.
    return std::string(strerror_r(err, buf, sizeof buf));
}
