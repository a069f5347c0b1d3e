// The fast path behind StrPrintf. A format is parsed once and cached; its numbers are written with
// std::to_chars and integer arithmetic, byte for byte as the C library's printf writes them in the
// C locale (so always with '.').
//
// Taken: %d %i %u %o %x %X with flags '-' '+' ' ' '0' ('+' and ' ' only for %d %i), width, precision
// and lengths hh h l ll j z t; %f %F %e %E %g %G with flags '-' '+' ' ' '0', width, precision and
// length l; %c and %s with flag '-' and width (%s also precision); "%%".
// Everything else ('#', '\'', '*', %a, %p, %n, %m, positional arguments, L, wide characters,
// widths or precisions above 4096), a null %s argument and a %s argument inside the string being
// appended to go to vsnprintf.
#pragma once

#include <cstdarg>
#include <string>

namespace strformat {

// Appends fmt formatted with the arguments in *ap to out and returns true; returns false with out
// unchanged when the format or one of its arguments is left to the C library. Either way *ap may
// have been read from: the C library then needs a fresh list or a copy taken before.
bool TryFastVFormat(std::string& out, const char* fmt, va_list* ap);

// Appends what "%<width>.<precision>f" / "%<width>d" (no flags) write for value, byte for byte,
// without a format to parse or an argument list: for lines of many numeric fields. Widths and
// precisions outside the fast path's go through the C library.
void AppendFixed(std::string& out, double value, int width, int precision);
void AppendInt(std::string& out, long long value, int width);

// fmt formatted by vsnprintf under the C locale: what the fast path leaves to the C library.
std::string LibraryVPrintf(const char* fmt, va_list ap);

} // namespace strformat
