#include "platform/StrFormatFast.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <type_traits>
#include <vector>

namespace strformat {
namespace {

// ---------------------------------------------------------------------------------------------
// Parsed formats

enum class Conv : uint8_t {
    End,          // no conversion: the literal text that ends the format
    Percent,      // %%
    Signed,       // %d %i
    Unsigned,     // %u
    Octal,        // %o
    Hex,          // %x
    HexUpper,     // %X
    Char,         // %c
    String,       // %s
    Fixed,        // %f
    FixedUpper,   // %F
    Exp,          // %e
    ExpUpper,     // %E
    General,      // %g
    GeneralUpper, // %G
};

// The argument an integer conversion reads, after the default promotions.
enum class IntSize : uint8_t { Int, Char, Short, Long, LongLong, Size, IntMax, PtrDiff };

// One conversion and the literal text before it.
struct Spec {
    uint32_t textStart = 0; // in the format's text
    uint32_t textLength = 0;
    Conv conv = Conv::End;
    IntSize size = IntSize::Int;
    bool left = false; // '-'
    bool zero = false; // '0', cleared where printf ignores it
    char sign = 0;     // '+' or ' ' in front of a non-negative signed number, else 0
    int width = 0;
    int precision = -1; // -1: none given
};

// A parsed format in one block: this header, then its conversions (ending with Conv::End), then a
// copy of its text, so that a lookup and the formatting touch one or two cache lines.
struct ParsedFormat {
    const char* key = nullptr; // the pointer it was parsed from
    uint32_t length = 0;       // of the text
    uint32_t specCount = 0;
    bool fast = false;         // false: vsnprintf formats it

    const Spec* Specs() const { return std::launder(reinterpret_cast<const Spec*>(this + 1)); }
    // The format's content, to tell a reused pointer from the same format.
    const char* Text() const { return reinterpret_cast<const char*>(Specs() + specCount); }
};

struct FreeParsed {
    void operator()(ParsedFormat* p) const { ::operator delete(p); }
};
using ParsedPtr = std::unique_ptr<ParsedFormat, FreeParsed>;

static_assert(sizeof(ParsedFormat) % alignof(Spec) == 0);
static_assert(std::is_trivially_destructible_v<Spec>);

ParsedPtr Pack(const char* fmt, size_t length, const std::vector<Spec>& specs, bool fast)
{
    void* block = ::operator new(sizeof(ParsedFormat) + specs.size() * sizeof(Spec) + length + 1);
    auto* parsed = new (block) ParsedFormat;
    parsed->key = fmt;
    parsed->length = static_cast<uint32_t>(length);
    parsed->specCount = static_cast<uint32_t>(specs.size());
    parsed->fast = fast;
    Spec* copied = std::uninitialized_copy(specs.begin(), specs.end(), reinterpret_cast<Spec*>(parsed + 1));
    char* text = reinterpret_cast<char*>(copied);
    std::memcpy(text, fmt, length);
    text[length] = '\0';
    return ParsedPtr(parsed);
}

// Widths and precisions above this are left to the C library.
constexpr int kMaxField = 4096;

bool ReadField(const char*& p, int& value)
{
    value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > kMaxField)
            return false;
        ++p;
    }
    return true;
}

bool IsInteger(Conv c) { return c >= Conv::Signed && c <= Conv::HexUpper; }
bool IsFloating(Conv c) { return c >= Conv::Fixed; }

Conv ConvOf(char c)
{
    switch (c) {
    case 'd':
    case 'i': return Conv::Signed;
    case 'u': return Conv::Unsigned;
    case 'o': return Conv::Octal;
    case 'x': return Conv::Hex;
    case 'X': return Conv::HexUpper;
    case 'c': return Conv::Char;
    case 's': return Conv::String;
    case 'f': return Conv::Fixed;
    case 'F': return Conv::FixedUpper;
    case 'e': return Conv::Exp;
    case 'E': return Conv::ExpUpper;
    case 'g': return Conv::General;
    case 'G': return Conv::GeneralUpper;
    case '%': return Conv::Percent;
    default: return Conv::End; // not taken
    }
}

// Parses one conversion; p starts after its '%' and ends after it. False: not taken.
bool ParseSpec(const char*& p, Spec& spec)
{
    bool plus = false;
    bool space = false;
    bool flags = false;
    for (;; ++p) {
        if (*p == '-')
            spec.left = true;
        else if (*p == '+')
            plus = true;
        else if (*p == ' ')
            space = true;
        else if (*p == '0')
            spec.zero = true;
        else
            break;
        flags = true;
    }
    if (!ReadField(p, spec.width))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadField(p, spec.precision))
            return false;
    }
    char length = 0; // 'H' for hh, 'q' for ll
    switch (*p) {
    case 'h':
        ++p;
        length = 'h';
        spec.size = IntSize::Short;
        if (*p == 'h') {
            ++p;
            length = 'H';
            spec.size = IntSize::Char;
        }
        break;
    case 'l':
        ++p;
        length = 'l';
        spec.size = IntSize::Long;
        if (*p == 'l') {
            ++p;
            length = 'q';
            spec.size = IntSize::LongLong;
        }
        break;
    case 'j': ++p; length = 'j'; spec.size = IntSize::IntMax; break;
    case 'z': ++p; length = 'z'; spec.size = IntSize::Size; break;
    case 't': ++p; length = 't'; spec.size = IntSize::PtrDiff; break;
    default: break;
    }
    if (*p == '\0')
        return false;
    spec.conv = ConvOf(*p++);

    const bool precision = spec.precision >= 0;
    switch (spec.conv) {
    case Conv::End: return false;
    case Conv::Percent: return !flags && spec.width == 0 && !precision && length == 0;
    case Conv::Char:
    case Conv::String:
        if (length != 0 || plus || space || spec.zero)
            return false;
        return spec.conv == Conv::String || !precision;
    default: break;
    }
    if (IsFloating(spec.conv) && length != 0 && length != 'l')
        return false;
    if (spec.conv != Conv::Signed && IsInteger(spec.conv) && (plus || space))
        return false;
    spec.sign = plus ? '+' : space ? ' ' : 0;
    if (spec.left || (IsInteger(spec.conv) && precision))
        spec.zero = false;
    return true;
}

ParsedPtr Parse(const char* fmt)
{
    const size_t length = std::strlen(fmt);
    std::vector<Spec> specs;
    if (length > UINT32_MAX)
        return Pack(fmt, 0, specs, false);
    const char* p = fmt;
    for (;;) {
        Spec spec;
        spec.textStart = static_cast<uint32_t>(p - fmt);
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            spec.textLength = static_cast<uint32_t>(fmt + length - p);
            specs.push_back(spec);
            return Pack(fmt, length, specs, true);
        }
        spec.textLength = static_cast<uint32_t>(percent - p);
        p = percent + 1;
        if (!ParseSpec(p, spec))
            return Pack(fmt, length, {}, false);
        specs.push_back(spec);
    }
}

// ---------------------------------------------------------------------------------------------
// The cache: open addressing over a fixed table keyed by the format's address. Entries are
// immutable once published and live as long as the program; a format found nowhere in its probe
// window (a full table) is parsed for the one call.

constexpr size_t kSlotBits = 10;
constexpr size_t kSlots = size_t{1} << kSlotBits;
constexpr size_t kProbes = 8;

std::atomic<const ParsedFormat*> g_cache[kSlots];

size_t SlotOf(const char* fmt)
{
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fmt));
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

bool Matches(const ParsedFormat* entry, const char* fmt)
{
    if (entry->key != fmt)
        return false;
    const char* text = entry->Text();
    const size_t length = entry->length;
    if (length > 16)
        return std::strcmp(text, fmt) == 0;
    for (size_t i = 0; i < length; ++i) // short: cheaper than the call; stops at fmt's end, a mismatch
        if (text[i] != fmt[i])
            return false;
    return fmt[length] == '\0';
}

// The cached parse of fmt, or null when the table does not hold it.
inline const ParsedFormat* FindCached(const char* fmt)
{
    const size_t first = SlotOf(fmt);
    for (size_t i = 0; i < kProbes; ++i) {
        const ParsedFormat* entry = g_cache[(first + i) % kSlots].load(std::memory_order_acquire);
        if (!entry) // slots are never emptied: fmt is not further on
            return nullptr;
        if (Matches(entry, fmt))
            return entry;
    }
    return nullptr;
}

// Parses fmt and caches it where a slot is free; in uncached when none is.
[[gnu::noinline]] const ParsedFormat* Install(const char* fmt, ParsedPtr& uncached)
{
    const size_t first = SlotOf(fmt);
    ParsedPtr fresh;
    for (size_t i = 0; i < kProbes; ++i) {
        std::atomic<const ParsedFormat*>& slot = g_cache[(first + i) % kSlots];
        const ParsedFormat* entry = slot.load(std::memory_order_acquire);
        if (!entry) {
            if (!fresh)
                fresh = Parse(fmt);
            if (slot.compare_exchange_strong(entry, fresh.get(), std::memory_order_acq_rel,
                                             std::memory_order_acquire))
                return fresh.release();
            // Another thread took the slot first; entry is what it stored.
        }
        if (Matches(entry, fmt))
            return entry;
    }
    uncached = fresh ? std::move(fresh) : Parse(fmt);
    return uncached.get();
}

// ---------------------------------------------------------------------------------------------
// Output

// Copies n bytes. Up to 32 by two fixed-size moves that may overlap (a loop would be turned into a
// library call); longer runs by memcpy.
inline void CopyBytes(char* to, const char* from, size_t n)
{
    if (n >= 8) {
        if (n > 32) {
            std::memcpy(to, from, n);
        } else if (n >= 16) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        }
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n != 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Sets n bytes to c, the same way.
inline void FillBytes(char* to, char c, size_t n)
{
    if (n >= 8) {
        if (n > 32) {
            std::memset(to, c, n);
        } else if (n >= 16) {
            std::memset(to, c, 16);
            std::memset(to + n - 16, c, 16);
        } else {
            std::memset(to, c, 8);
            std::memset(to + n - 8, c, 8);
        }
    } else if (n >= 4) {
        std::memset(to, c, 4);
        std::memset(to + n - 4, c, 4);
    } else if (n != 0) {
        to[0] = c;
        to[n / 2] = c;
        to[n - 1] = c;
    }
}

// Gathers output on the stack and hands it to the string in few, large appends.
class Sink {
public:
    explicit Sink(std::string& out) : m_out(out) {}

    // True when p lies in the string's storage, which a flush may move.
    bool InTarget(const char* p) const
    {
        const auto at = reinterpret_cast<uintptr_t>(p);
        const auto begin = reinterpret_cast<uintptr_t>(m_out.data());
        return at >= begin && at <= begin + m_out.capacity();
    }

    void Put(const char* s, size_t n)
    {
        if (n > kSize - m_used) {
            Flush();
            if (n > kSize) {
                m_out.append(s, n);
                return;
            }
        }
        CopyBytes(m_buf + m_used, s, n);
        m_used += n;
    }

    void Put(char c)
    {
        if (m_used == kSize)
            Flush();
        m_buf[m_used++] = c;
    }

    void Fill(char c, size_t n)
    {
        if (n > kSize - m_used) {
            Flush();
            if (n > kSize) {
                m_out.append(n, c);
                return;
            }
        }
        FillBytes(m_buf + m_used, c, n);
        m_used += n;
    }

    // Room for n bytes written by the caller, or null when n is more than the buffer holds.
    char* Reserve(size_t n)
    {
        if (n > kSize - m_used) {
            Flush();
            if (n > kSize)
                return nullptr;
        }
        char* at = m_buf + m_used;
        m_used += n;
        return at;
    }

    void Flush()
    {
        m_out.append(m_buf, m_used);
        m_used = 0;
    }

private:
    static constexpr size_t kSize = 512;
    std::string& m_out;
    size_t m_used = 0;
    char m_buf[kSize];
};

// Writes sign and body within the conversion's width: spaces before (or after, for '-'), or zeros
// between sign and body when zero padding applies.
[[gnu::always_inline]] inline void PutPadded(Sink& sink, const Spec& spec, char sign, size_t leadingZeros, const char* body,
                      size_t length, bool zeroPad)
{
    const size_t used = (sign ? 1 : 0) + leadingZeros + length;
    const size_t width = static_cast<size_t>(spec.width);
    size_t pad = width > used ? width - used : 0;
    char* p = sink.Reserve(used + pad);
    if (zeroPad) {
        leadingZeros += pad;
        pad = 0;
    }
    if (!p) { // longer than the buffer
        if (!spec.left)
            sink.Fill(' ', pad);
        if (sign)
            sink.Put(sign);
        sink.Fill('0', leadingZeros);
        sink.Put(body, length);
        if (spec.left)
            sink.Fill(' ', pad);
        return;
    }
    if (!spec.left) {
        FillBytes(p, ' ', pad);
        p += pad;
    }
    if (sign)
        *p++ = sign;
    FillBytes(p, '0', leadingZeros);
    p += leadingZeros;
    CopyBytes(p, body, length);
    if (spec.left)
        FillBytes(p + length, ' ', pad);
}

// The pointer is to a va_list so that its reads carry over between calls.
using Args = va_list*;

// The z, j and t sizes are long here, so they read as l does (va_arg needs the very type).
static_assert(std::is_same_v<std::make_signed_t<size_t>, long> && std::is_same_v<intmax_t, long> &&
              std::is_same_v<ptrdiff_t, long>);

long long ReadSigned(IntSize size, Args ap)
{
    switch (size) {
    case IntSize::Int: return va_arg(*ap, int);
    case IntSize::Char: return static_cast<signed char>(va_arg(*ap, int));
    case IntSize::Short: return static_cast<short>(va_arg(*ap, int));
    case IntSize::Long:
    case IntSize::Size:
    case IntSize::IntMax:
    case IntSize::PtrDiff: return va_arg(*ap, long);
    case IntSize::LongLong: return va_arg(*ap, long long);
    }
    return 0;
}

unsigned long long ReadUnsigned(IntSize size, Args ap)
{
    switch (size) {
    case IntSize::Int: return va_arg(*ap, unsigned);
    case IntSize::Char: return static_cast<unsigned char>(va_arg(*ap, unsigned));
    case IntSize::Short: return static_cast<unsigned short>(va_arg(*ap, unsigned));
    case IntSize::Long:
    case IntSize::Size:
    case IntSize::IntMax:
    case IntSize::PtrDiff: return va_arg(*ap, unsigned long);
    case IntSize::LongLong: return va_arg(*ap, unsigned long long);
    }
    return 0;
}

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Writes v in decimal ending at end; returns where the digits start.
inline char* WriteDecimal(char* end, uint64_t v)
{
    while (v >= 100) {
        const size_t pair = static_cast<size_t>(v % 100) * 2;
        v /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (v >= 10) {
        *--end = kDigitPairs[v * 2 + 1];
        *--end = kDigitPairs[v * 2];
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

void PutInteger(Sink& sink, const Spec& spec, unsigned long long magnitude, bool negative)
{
    char buf[32];
    char* digits = buf;
    size_t length = 0;
    if (spec.conv == Conv::Signed || spec.conv == Conv::Unsigned) {
        if (magnitude != 0 || spec.precision != 0) { // precision 0 writes no digits for 0
            digits = WriteDecimal(buf + sizeof buf, magnitude);
            length = static_cast<size_t>(buf + sizeof buf - digits);
        }
    } else if (magnitude != 0 || spec.precision != 0) {
        const int base = spec.conv == Conv::Octal ? 8 : 16;
        length = static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, magnitude, base).ptr - buf);
        if (spec.conv == Conv::HexUpper)
            for (size_t i = 0; i < length; ++i)
                if (digits[i] >= 'a')
                    digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
    }
    const size_t precision = spec.precision > 0 ? static_cast<size_t>(spec.precision) : 0;
    const size_t zeros = precision > length ? precision - length : 0;
    PutPadded(sink, spec, negative ? '-' : spec.sign, zeros, digits, length, spec.zero);
}

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull,
                               10000000000000000000ull};
constexpr int kMaxExactPrecision = 19;
static_assert(std::size(kPow10) == kMaxExactPrecision + 1);

// a × 10^precision rounded to the nearest integer, ties to even, computed exactly from a's binary
// value as printf rounds it. False when the result does not fit 64 bits.
bool ScaledRound(double a, int precision, uint64_t& result)
{
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    const int biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    using U128 = unsigned __int128;
    if (exponent >= 0) { // an integer: no rounding
        if (exponent > 11)
            return false;
        const U128 n = static_cast<U128>(mantissa << exponent) * kPow10[precision];
        if (n >> 64)
            return false;
        result = static_cast<uint64_t>(n);
        return true;
    }
    // a × 10^p = n / 2^shift with n < 2^53 × 10^19 < 2^117.
    const int shift = -exponent;
    const U128 n = static_cast<U128>(mantissa) * kPow10[precision];
    if (shift < 64 && (n >> 64) == 0) { // the common case, in 64 bits
        const uint64_t low = static_cast<uint64_t>(n);
        const uint64_t q = low >> shift;
        const uint64_t rest = low - (q << shift);
        const uint64_t half = uint64_t{1} << (shift - 1);
        result = q + ((rest > half) | ((rest == half) & q & 1)); // no branch: it goes either way
        return true;
    }
    if (shift >= 118) { // below one half
        result = 0;
        return true;
    }
    U128 q = n >> shift;
    const U128 rest = n - (q << shift);
    const U128 half = U128{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    if (q >> 64)
        return false;
    result = static_cast<uint64_t>(q);
    return true;
}

// Writes v below 10^8 as exactly 8 digits, with leading zeros, and without branches.
inline void WriteEightDigits(char* to, uint64_t v)
{
    const uint64_t high = v / 10000;
    const uint64_t low = v % 10000;
    const uint64_t pairs[4] = {high / 100, high % 100, low / 100, low % 100};
    for (int i = 0; i < 4; ++i) {
        to[2 * i] = kDigitPairs[2 * pairs[i]];
        to[2 * i + 1] = kDigitPairs[2 * pairs[i] + 1];
    }
}

// Decimal digits of v (1 for 0): log10 estimated from the bit width, then corrected.
inline size_t DigitCount(uint64_t v)
{
    v |= 1; // same count, and 0 has one digit
    const size_t estimate = (static_cast<size_t>(std::bit_width(v)) * 1233) >> 12; // 1233/4096 ~ log10(2)
    return estimate + 1 - size_t{v < kPow10[estimate]};
}

// Writes scaled / 10^precision with its decimals, as %.<precision>f writes it; returns the length.
// buf holds at least 48 bytes.
size_t WriteScaled(char* buf, uint64_t scaled, int precision)
{
    const size_t p = static_cast<size_t>(precision);
    if (scaled < 100000000 && p < 8) { // the usual field: all digits from one 8-digit block
        char block[16] = {}; // the digits, then room for the fixed-size copies below
        WriteEightDigits(block, scaled);
        const size_t digits = DigitCount(scaled);
        const size_t whole = digits > p ? digits - p : 1; // digits before the point, at least one
        // Copies of 8 bytes, more than needed, are single moves; the length returned cuts them.
        std::memcpy(buf, block + 8 - p - whole, 8);
        if (p == 0)
            return whole;
        buf[whole] = '.';
        std::memcpy(buf + whole + 1, block + 8 - p, 8);
        return whole + 1 + p;
    }
    char digitBuf[24];
    const char* digits = WriteDecimal(digitBuf + sizeof digitBuf, scaled);
    const size_t n = static_cast<size_t>(digitBuf + sizeof digitBuf - digits);
    char* out = buf;
    if (p == 0) {
        CopyBytes(out, digits, n);
        out += n;
    } else if (n > p) {
        CopyBytes(out, digits, n - p);
        out += n - p;
        *out++ = '.';
        CopyBytes(out, digits + n - p, p);
        out += p;
    } else {
        *out++ = '0';
        *out++ = '.';
        const size_t zeros = p > n ? p - n : 0;
        FillBytes(out, '0', zeros);
        out += zeros;
        CopyBytes(out, digits, n);
        out += n;
    }
    return static_cast<size_t>(out - buf);
}

// Finite, non-negative a by std::to_chars: %e, %g and the %f that do not fit 64 bits scaled.
// False: the number does not fit the buffer and the C library should format it.
[[gnu::noinline]] bool PutByToChars(Sink& sink, const Spec& spec, char sign, double a, int precision, bool upper)
{
    std::chars_format format = std::chars_format::general;
    if (spec.conv == Conv::Fixed || spec.conv == Conv::FixedUpper)
        format = std::chars_format::fixed;
    else if (spec.conv == Conv::Exp || spec.conv == Conv::ExpUpper)
        format = std::chars_format::scientific;
    char buf[512];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, a, format, precision);
    if (r.ec != std::errc{})
        return false;
    const size_t length = static_cast<size_t>(r.ptr - buf);
    if (upper)
        for (size_t i = 0; i < length; ++i)
            if (buf[i] == 'e')
                buf[i] = 'E';
    PutPadded(sink, spec, sign, 0, buf, length, spec.zero);
    return true;
}

// False: the number does not fit the buffer and the C library should format it.
bool PutFloating(Sink& sink, const Spec& spec, double value)
{
    const bool upper =
        spec.conv == Conv::FixedUpper || spec.conv == Conv::ExpUpper || spec.conv == Conv::GeneralUpper;
    const char sign = std::signbit(value) ? '-' : spec.sign;
    if (!std::isfinite(value)) { // padded with spaces even under '0'
        const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        PutPadded(sink, spec, sign, 0, word, 3, false);
        return true;
    }
    const double a = std::fabs(value);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    uint64_t scaled = 0;
    if ((spec.conv == Conv::Fixed || spec.conv == Conv::FixedUpper) && precision <= kMaxExactPrecision &&
        ScaledRound(a, precision, scaled)) {
        char buf[48];
        PutPadded(sink, spec, sign, 0, buf, WriteScaled(buf, scaled, precision), spec.zero);
        return true;
    }
    return PutByToChars(sink, spec, sign, a, precision, upper);
}

bool Write(const ParsedFormat& format, Sink& sink, Args ap)
{
    const char* text = format.Text();
    const Spec* specs = format.Specs();
    for (uint32_t i = 0; i < format.specCount; ++i) {
        const Spec& spec = specs[i];
        if (spec.textLength != 0)
            sink.Put(text + spec.textStart, spec.textLength);
        switch (spec.conv) {
        case Conv::End: break;
        case Conv::Percent: sink.Put('%'); break;
        case Conv::Signed: {
            const long long v = ReadSigned(spec.size, ap);
            const auto magnitude = static_cast<unsigned long long>(v);
            PutInteger(sink, spec, v < 0 ? 0 - magnitude : magnitude, v < 0);
            break;
        }
        case Conv::Unsigned:
        case Conv::Octal:
        case Conv::Hex:
        case Conv::HexUpper: PutInteger(sink, spec, ReadUnsigned(spec.size, ap), false); break;
        case Conv::Char: {
            const char c = static_cast<char>(static_cast<unsigned char>(va_arg(*ap, int)));
            PutPadded(sink, spec, 0, 0, &c, 1, false);
            break;
        }
        case Conv::String: {
            const char* s = va_arg(*ap, const char*);
            if (!s || sink.InTarget(s)) // the C library's text for null; a copy for text from out
                return false;
            const size_t length =
                spec.precision >= 0 ? strnlen(s, static_cast<size_t>(spec.precision)) : std::strlen(s);
            PutPadded(sink, spec, 0, 0, s, length, false);
            break;
        }
        default:
            if (!PutFloating(sink, spec, va_arg(*ap, double)))
                return false;
            break;
        }
    }
    sink.Flush();
    return true;
}

bool FormatParsed(const ParsedFormat& format, std::string& out, va_list* ap)
{
    if (!format.fast)
        return false;
    const size_t start = out.size();
    Sink sink(out);
    const bool done = Write(format, sink, ap);
    if (!done)
        out.resize(start);
    return done;
}

[[gnu::noinline]] bool FormatNew(std::string& out, const char* fmt, va_list* ap)
{
    ParsedPtr uncached;
    return FormatParsed(*Install(fmt, uncached), out, ap);
}

// The sign, the padding before it and the body, appended without a sink.
void AppendRight(std::string& out, int width, char sign, const char* body, size_t length)
{
    const size_t used = (sign ? 1 : 0) + length;
    const size_t w = static_cast<size_t>(width);
    const size_t pad = w > used ? w - used : 0;
    const size_t at = out.size();
    out.resize(at + pad + used);
    char* p = out.data() + at;
    FillBytes(p, ' ', pad);
    p += pad;
    if (sign)
        *p++ = sign;
    CopyBytes(p, body, length);
}

std::string LibraryPrintf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = LibraryVPrintf(fmt, ap);
    va_end(ap);
    return s;
}

} // namespace

void AppendFixed(std::string& out, double value, int width, int precision)
{
    const bool taken = width >= 0 && width <= kMaxField && precision >= 0 && precision <= kMaxExactPrecision;
    uint64_t scaled = 0;
    if (taken && std::isfinite(value) && ScaledRound(std::fabs(value), precision, scaled)) {
        char buf[48];
        AppendRight(out, width, std::signbit(value) ? '-' : 0, buf, WriteScaled(buf, scaled, precision));
        return;
    }
    if (taken) { // infinities, NaN and numbers too large for 64 bits scaled
        Spec spec;
        spec.conv = Conv::Fixed;
        spec.width = width;
        spec.precision = precision;
        const size_t start = out.size();
        Sink sink(out);
        if (PutFloating(sink, spec, value)) {
            sink.Flush();
            return;
        }
        out.resize(start);
    }
    char fmt[32];
    std::snprintf(fmt, sizeof fmt, "%%%d.%df", width, precision);
    out += LibraryPrintf(fmt, value);
}

void AppendInt(std::string& out, long long value, int width)
{
    if (width < 0 || width > kMaxField) {
        char fmt[32];
        std::snprintf(fmt, sizeof fmt, "%%%dlld", width);
        out += LibraryPrintf(fmt, value);
        return;
    }
    const auto magnitude = static_cast<unsigned long long>(value);
    char buf[32];
    const char* digits = WriteDecimal(buf + sizeof buf, value < 0 ? 0 - magnitude : magnitude);
    AppendRight(out, width, value < 0 ? '-' : 0, digits, static_cast<size_t>(buf + sizeof buf - digits));
}

bool TryFastVFormat(std::string& out, const char* fmt, va_list* ap)
{
    const ParsedFormat* format = FindCached(fmt);
    return format ? FormatParsed(*format, out, ap) : FormatNew(out, fmt, ap);
}

} // namespace strformat
