// The fast formatting path against vsnprintf in the C locale: same bytes for every conversion,
// flag, width and precision it takes, and the C library for everything it does not.

#include "platform/StrFormat.h"
#include "platform/StrFormatFast.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <sys/types.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// vsnprintf under the C locale, written here rather than taken from the code under test.
std::string Reference(const char* fmt, ...)
{
    // Created on the first call and kept for the life of the process, so the many thousands of
    // comparisons do not each build a locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale affects only the calling thread. The earlier setting is put back before returning,
    // so a caller's own locale survives.
    const locale_t previous = uselocale(cLocale);
    va_list ap;
    va_start(ap, fmt);
    // Formatting consumes an argument list, so the measuring pass works on a copy and leaves ap
    // for the pass that writes.
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative count, meaning an error, gives an empty string just as a zero count does.
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own closing zero.
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    uselocale(previous);
    return out;
}

// The fast path alone; false when it leaves the format to the C library.
bool Fast(std::string& out, const char* fmt, ...)
{
    // The list is passed by address. Text is appended to out, so callers that want only the new
    // text start from an empty string.
    va_list ap;
    va_start(ap, fmt);
    const bool taken = strformat::TryFastVFormat(out, fmt, &ap);
    va_end(ap);
    return taken;
}

// Shows a value in a failure message. Seventeen significant digits are enough to tell any two
// different doubles apart, which matters for neighbours such as 0.5 and nextafter(0.5, 0.0).
template <typename T>
std::string Describe(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return Reference("%.17g", value);
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(value);
    else
        return "\"" + std::string(value) + "\"";
}

// Formats each value both ways and keeps the differences, to be shown together.
class Differences {
public:
    // The value goes through variable arguments, so T must be the type that the conversion in fmt
    // reads; a mismatch would be undefined behaviour in both formatters.
    template <typename T>
    void Check(const std::string& fmt, T value)
    {
        ++m_checked;
        std::string got;
        const std::string want = Reference(fmt.c_str(), value);
        // A refusal counts as a difference too. Otherwise a format that silently fell back to the
        // C library would look like a match.
        if (!Fast(got, fmt.c_str(), value))
            Add("\"" + fmt + "\" not taken by the fast path");
        else if (got != want)
            Add("\"" + fmt + "\" of " + Describe(value) + ": fast \"" + got +
                "\", printf \"" + want + "\"");
    }

    // Counts every call, matching or not, so that a test can prove its loops really ran.
    size_t Checked() const { return m_checked; }

    std::string Report() const
    {
        std::string text = std::to_string(m_count) + " differences";
        for (const std::string& line : m_first)
            text += "\n  " + line;
        return text;
    }

    size_t Count() const { return m_count; }

private:
    void Add(std::string line)
    {
        // Keeps only the first 20 messages, since one defect can fail thousands of combinations;
        // the total still counts them all.
        if (m_first.size() < 20)
            m_first.push_back(std::move(line));
        ++m_count;
    }

    std::vector<std::string> m_first;
    size_t m_count = 0;
    size_t m_checked = 0;
};

// Every combination of the parts, in order: flags × widths × precisions × lengths × conversions.
std::vector<std::string> Formats(const std::vector<std::string>& flags, const std::vector<std::string>& widths,
                                 const std::vector<std::string>& precisions,
                                 const std::vector<std::string>& lengths, const std::string& conversions)
{
    // The size is the product of the parts. An empty string leaves a part out, so "", "7", ".3",
    // "l" and 'f' give "%7.3lf".
    std::vector<std::string> out;
    for (const std::string& f : flags)
        for (const std::string& w : widths)
            for (const std::string& p : precisions)
                for (const std::string& l : lengths)
                    for (char c : conversions)
                        out.push_back("%" + f + w + p + l + c);
    return out;
}

// 25 is wider than the longest plain 64-bit integer, 22 octal digits, so even that one gets
// padding.
const std::vector<std::string> kWidths = {"", "1", "2", "5", "7", "8", "12", "25"};

// ---------------------------------------------------------------------------------------------
// Values worked by hand

struct HandCase {
    // The value is always passed as a double, so these rows can hold only floating conversions
    // without a long double length.
    const char* fmt;
    double value;
    const char* expected;
};

TEST(StrFormatFast, FloatingValuesWorkedByHand)
{
    // 0.125 is exactly one eighth, halfway between 0.12 and 0.13, and the even last digit wins.
    // 2.675 has no exact binary form and is stored slightly low, so it gives 2.67 without any tie.
    const HandCase cases[] = {
        // Exact binary ties round to even; near-ties follow the binary value.
        {"%.2f", 0.125, "0.12"},
        {"%.2f", 0.375, "0.38"},
        {"%.0f", 0.5, "0"},
        {"%.0f", 1.5, "2"},
        {"%.0f", 2.5, "2"},
        {"%.0f", -2.5, "-2"},
        {"%.1f", 0.25, "0.2"},
        {"%.1f", 0.35, "0.3"},   // 0.34999999999999997...
        {"%.2f", 2.675, "2.67"}, // 2.67499999999999982...
        {"%.2f", 1.005, "1.00"}, // 1.00499999999999989...
        {"%.3f", 1.0005, "1.000"},
        {"%7.3f", 12.3456, " 12.346"},
        {"%7.3f", -0.0005, " -0.001"}, // -0.000500000000000000010...
        {"%5.1f", 99.95, "100.0"},     // 99.9500000000000028...
        {"%6.2f", 999.995, "1000.00"}, // 999.9950000000000045...
        {"%8.3f", 1e-9, "   0.000"},
        {"%.3f", 0.0, "0.000"},
        // Signed zero, NaN and infinities, padded with spaces even under '0'.
        {"%5.1f", -0.0, " -0.0"},
        {"%+.1f", 0.0, "+0.0"},
        {"% .1f", 0.0, " 0.0"},
        {"%07.2f", NAN, "    nan"},
        {"%07.2f", -NAN, "   -nan"},
        {"%-6f|", INFINITY, "inf   |"},
        {"%+F", INFINITY, "+INF"},
        {"%E", -INFINITY, "-INF"},
        // Zero padding after the sign; '-' wins over '0', '+' over ' '.
        {"%08.2f", -3.14159, "-0003.14"},
        {"%-08.2f|", 3.14159, "3.14    |"},
        {"%+ 8.2f", 3.14159, "   +3.14"},
        {"%1.1f", 1234.56, "1234.6"},
        // Huge values are written in full.
        {"%.0f", 1e23, "99999999999999991611392"},
        {"%.1f", 18446744073709551616.0, "18446744073709551616.0"},
        {"%e", 1.5, "1.500000e+00"},
        {"%.2E", 12345.0, "1.23E+04"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 1e-5, "1e-05"},
        {"%G", 1e20, "1E+20"},
        {"%.3g", 2.5e-3, "0.0025"},
        {"%5.1lf", 12.25, " 12.2"},
    };
    for (const HandCase& c : cases) {
        // A fresh string for each case, because the fast path appends.
        std::string got;
        ASSERT_TRUE(Fast(got, c.fmt, c.value)) << c.fmt;
        EXPECT_EQ(got, c.expected) << c.fmt << " of " << c.value;
    }
    // 1e300 is not exactly representable; these are the 301 integer digits of the nearest double,
    // so every digit after the first sixteen or so must come from exact arithmetic.
    std::string huge;
    ASSERT_TRUE(Fast(huge, "%f", 1e300));
    EXPECT_EQ(huge, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080"
                    "4478640437044438328838781769425232353604305756447921847867069828483872009265758037378302337947"
                    "8809005936895323497079994508111903896764088007465274278014249457925878882005684283811566947219"
                    "6386865459400540160.000000");
}

TEST(StrFormatFast, IntegersWorkedByHand)
{
    std::string got;
    const auto fast = [&got](const char* fmt, auto... args) {
        // Clears the text of the previous call, which would otherwise stay in front. The result is
        // returned by value, so later calls do not change it.
        got.clear();
        EXPECT_TRUE(Fast(got, fmt, args...)) << fmt;
        return got;
    };
    EXPECT_EQ(fast("%05d", -42), "-0042");
    EXPECT_EQ(fast("%-5d|", -42), "-42  |");
    EXPECT_EQ(fast("%+d %+d", 0, -7), "+0 -7");
    EXPECT_EQ(fast("% d", 5), " 5");
    EXPECT_EQ(fast("%02d:%02d", 7, 123), "07:123");
    EXPECT_EQ(fast("%2.2d %4.4d .%3.3d", 5, 2024, 7), "05 2024 .007");
    EXPECT_EQ(fast("%08.3d", -5), "    -005"); // a precision turns zero padding off
    // A zero printed with precision zero has no digits at all, but the width still pads it with
    // spaces.
    EXPECT_EQ(fast("[%.0d] [%3.0d]", 0, 0), "[] [   ]");
    EXPECT_EQ(fast("*%2.2X *%02X", 0xAu, 0x5Bu), "*0A *5B");
    EXPECT_EQ(fast("%6.2x|%-6x|", 10u, 255u), "    0a|ff    |");
    EXPECT_EQ(fast("%o %X", 8u, 0xDEADBEEFu), "10 DEADBEEF");
    // The length narrows the promoted argument: 200 - 256 = -56 as a signed char, 40000 - 65536 =
    // -25536 as a short, and 70000 - 65536 = 4464 as an unsigned short.
    EXPECT_EQ(fast("%hhd %hhu %hd %hu", 200, 200u, 40000, 70000u), "-56 200 -25536 4464");
    // The magnitude of the minimum does not fit the signed type, so simply negating the value
    // would overflow.
    EXPECT_EQ(fast("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(fast("%lld", LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(fast("%llu %zu", ULLONG_MAX, size_t{0}), "18446744073709551615 0");
    // Mixes argument types in one call: reading any of them at the wrong type would also spoil the
    // ones after it.
    EXPECT_EQ(fast("%5lld%s%5d", 12LL, ";", 3), "   12;    3");
    EXPECT_EQ(fast("%c%-3c|%3c", 'a', 'b', 'c'), "ab  |  c");
    // For text the precision is an upper limit on the characters taken, applied before the
    // padding: "%-4.4s" cuts abcdef to abcd.
    EXPECT_EQ(fast("%s|%5s|%-5s|%.2s|%-4.4s|", "x", "ab", "ab", "abc", "abcdef"), "x|   ab|ab   |ab|abcd|");
    EXPECT_EQ(fast("100%% of %s", "it"), "100% of it");
    EXPECT_EQ(fast("no conversions"), "no conversions");
    EXPECT_EQ(fast(""), "");
}

// ---------------------------------------------------------------------------------------------
// Differential: the fast path against printf over many conversions and values

std::vector<double> FloatingValues()
{
    // Includes the places where the method of conversion could change: 2^53, past which doubles no
    // longer hold every integer, 2^63 and 2^64, where the integer part leaves 64 bits, and the
    // smallest and largest doubles.
    std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.625, 0.05, 0.15, 0.25, 0.35, 2.675,
                             1.005, 9.9995, 99.95, 999.9995, 0.0005, 0.00049999999999999999, 1e-7, 123.456,
                             -123.456, 12345.678901, 1e15, 1e16, 1e17, 1e19, 1e20, 1e22, 1e23, 1e100, 1e300,
                             9007199254740992.0, 9007199254740993.0, 18446744073709551615.0, 9223372036854775808.0,
                             DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 5e-324, 1e-300, 4.35, 0.045, 1.0 / 3.0,
                             2.0 / 3.0, std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), NAN, -NAN, INFINITY,
                             -INFINITY};
    // Ties at every precision used: odd multiples of 2^-k.
    for (int k = 1; k <= 24; ++k)
        for (int odd : {1, 3, 5, 7, 101, 12345})
            v.push_back(std::ldexp(odd, -k));
    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 rng(20261219);
    std::uniform_real_distribution<double> field(-1000.0, 1000.0);
    std::uniform_int_distribution<int> decimals(0, 6);
    for (int i = 0; i < 300; ++i)
        v.push_back(field(rng));
    // Decimal near-ties: x.yy5 at a random number of decimals, and its neighbours.
    for (int i = 0; i < 200; ++i) {
        // With two decimals the scale is 100: a draw of 12.349 becomes floor(1234.9) + 0.5 =
        // 1234.5, which gives 12.345.
        const double scale = std::pow(10.0, decimals(rng));
        const double x = (std::floor(field(rng) * scale) + 0.5) / scale;
        v.push_back(x);
        v.push_back(std::nextafter(x, 0.0));
        v.push_back(std::nextafter(x, 1e9));
    }
    // Any bit pattern: every exponent, subnormals, NaN payloads.
    for (int i = 0; i < 300; ++i) {
        const uint64_t bits = rng();
        double x;
        // Copying the bytes reinterprets them without breaking the aliasing rules.
        std::memcpy(&x, &bits, sizeof x);
        v.push_back(x);
    }
    return v;
}

TEST(StrFormatFast, FixedMatchesPrintf)
{
    const std::vector<std::string> formats =
        Formats({"", "-", "+", " ", "0", "-+", "+0", " 0", "-0", "- ", "+ "}, kWidths,
                {"", ".", ".0", ".1", ".2", ".3", ".4", ".6", ".7", ".10", ".17", ".19", ".20", ".25"}, {"", "l"},
                "fF");
    const std::vector<double> values = FloatingValues();
    Differences d;
    // "%f" has two characters and starts at index 2, "%5f" starts at index 3. Over formats of
    // differing length all values get used, at a fifth of the cost.
    for (const std::string& fmt : formats)
        for (size_t i = fmt.size() % 5; i < values.size(); i += 5) // a different fifth for each format
            d.Check(fmt, values[i]);
    EXPECT_EQ(d.Count(), 0u) << d.Report();
    // Guards against lists that shrink unnoticed: 4928 formats with about 279 of the 1397 values
    // each come to roughly 1.38 million checks.
    EXPECT_GT(d.Checked(), 1000000u);
}

TEST(StrFormatFast, ExponentAndGeneralMatchPrintf)
{
    const std::vector<std::string> formats =
        Formats({"", "-", "+", " ", "0", "-+", "+0", " 0"}, kWidths,
                {"", ".0", ".1", ".2", ".3", ".5", ".6", ".10", ".17", ".30"}, {"", "l"}, "eEgG");
    const std::vector<double> values = FloatingValues();
    Differences d;
    // The same sampling with a step of eight; here "%e" starts at index 2 and "%.2e" at index 4.
    for (const std::string& fmt : formats)
        for (size_t i = fmt.size() % 8; i < values.size(); i += 8)
            d.Check(fmt, values[i]);
    EXPECT_EQ(d.Count(), 0u) << d.Report();
}

// The number of hand-picked values at the front of IntegerValues. Picked relies on it to run those
// for every format, so it must change together with that list.
constexpr size_t kIntegerEdges = 28;

// Every edge value, and a different third of the random ones for each format.
bool Picked(size_t i, const std::string& fmt) { return i < kIntegerEdges || i % 3 == fmt.size() % 3; }

std::vector<long long> IntegerValues()
{
    // Values on both sides of the 8, 16 and 32-bit limits, such as 127 and 128 or 65535 and 65536,
    // show whether each length narrows at the right place.
    std::vector<long long> v = {0, 1, -1, 7, -7, 9, 10, 99, 100, 127, 128, -128, -129, 255, 256, 32767, 32768,
                                -32768, 65535, 65536, 1000000, INT_MAX, INT_MIN, static_cast<long long>(UINT_MAX),
                                LLONG_MAX, LLONG_MIN, 1LL << 40, -(1LL << 40)};
    EXPECT_EQ(v.size(), kIntegerEdges);
    std::mt19937_64 rng(1219);
    for (int i = 0; i < 60; ++i) {
        // The random shift of 0 to 63 bits spreads the values over all lengths; without it nearly
        // all would have close to the full number of digits.
        const int bits = static_cast<int>(rng() % 64);
        v.push_back(static_cast<long long>(rng() >> bits) * ((rng() & 1) ? 1 : -1));
    }
    return v;
}

// Each length with the argument type printf reads for it.
template <bool Signed>
void CheckInteger(Differences& d, const std::string& fmt, long long v)
{
    // The formats built here hold a single percent sign, so the tail is the whole conversion.
    const size_t percent = fmt.rfind('%');
    const std::string tail = fmt.substr(percent);
    // A plain search is enough, because no flag, digit or conversion letter used here is also l,
    // j, z or t.
    const auto has = [&tail](const char* length) { return tail.find(length) != std::string::npos; };
    // "ll" has to be tested before "l", which would match it as well and pass a long.
    if (has("ll"))
        Signed ? d.Check(fmt, v) : d.Check(fmt, static_cast<unsigned long long>(v));
    else if (has("l"))
        Signed ? d.Check(fmt, static_cast<long>(v)) : d.Check(fmt, static_cast<unsigned long>(v));
    else if (has("j"))
        Signed ? d.Check(fmt, static_cast<intmax_t>(v)) : d.Check(fmt, static_cast<uintmax_t>(v));
    else if (has("z"))
        Signed ? d.Check(fmt, static_cast<ssize_t>(v)) : d.Check(fmt, static_cast<size_t>(v));
    else if (has("t"))
        d.Check(fmt, static_cast<ptrdiff_t>(v));
    else // int, and hh and h, which printf narrows itself
        Signed ? d.Check(fmt, static_cast<int>(v)) : d.Check(fmt, static_cast<unsigned>(v));
}

TEST(StrFormatFast, IntegersMatchPrintf)
{
    const std::vector<std::string> precisions = {"", ".", ".0", ".1", ".2", ".3", ".4", ".10", ".22"};
    const std::vector<std::string> lengths = {"", "hh", "h", "l", "ll", "j", "z", "t"};
    const std::vector<long long> values = IntegerValues();
    Differences d;
    // Plus and space appear only in this signed set.
    for (const std::string& fmt : Formats({"", "-", "+", " ", "0", "-0", "+0", " 0", "-+", "+ "}, kWidths,
                                          precisions, lengths, "di"))
        for (size_t i = 0; i < values.size(); ++i)
            if (Picked(i, fmt))
                CheckInteger<true>(d, fmt, values[i]);
    // No plus or space flags here: the fast path leaves such unsigned formats to the C library,
    // and Check would count that as a difference.
    for (const std::string& fmt : Formats({"", "-", "0", "-0"}, kWidths, precisions, lengths, "uoxX"))
        for (size_t i = 0; i < values.size(); ++i)
            if (Picked(i, fmt))
                CheckInteger<false>(d, fmt, values[i]);
    EXPECT_EQ(d.Count(), 0u) << d.Report();
}

TEST(StrFormatFast, TextMatchesPrintf)
{
    Differences d;
    const char* texts[] = {"", "a", "abc", "a longer piece of text", ";", "\t\r\n"};
    // Only '-' is combined with text, because the fast path does not take a zero flag on %s.
    for (const std::string& fmt : Formats({"", "-"}, kWidths, {"", ".", ".0", ".1", ".3", ".30"}, {""}, "s"))
        for (const char* t : texts)
            d.Check(fmt, t);
    // %c converts its int to unsigned char, so 0x1FF writes the byte 0xFF and -3 writes 0xFD. A
    // zero writes a null byte, which the string comparison still counts.
    for (const std::string& fmt : Formats({"", "-"}, kWidths, {""}, {""}, "c"))
        for (int c : {int{'x'}, int{' '}, int{'%'}, 0, 0x1FF, -3})
            d.Check(fmt, c);
    EXPECT_EQ(d.Count(), 0u) << d.Report();
}

// The program's own line formats, with several fields and text between them.
TEST(StrFormatFast, LineFormatsMatchPrintf)
{
    const char* line = "%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%8.3f%s%6.2f%s%s%s%s\n";
    std::mt19937_64 rng(7);
    // The range is wider than some fields: -2000.0 takes seven characters under "%5.1f", and a
    // field must grow rather than cut the number.
    std::uniform_real_distribution<double> field(-2000.0, 2000.0);
    for (int i = 0; i < 2000; ++i) {
        const double a = field(rng), b = field(rng), c = field(rng), e = field(rng), f = field(rng),
                     g = field(rng), h = field(rng);
        const std::string want = Reference(line, "01", " ", "02", " ", a, " ", b, " ", c, " ", e, " ", f, " ",
                                           g, " ", h, "x", "", "y", "z");
        std::string got;
        // Stops at the first mismatch instead of repeating it for up to 2000 lines.
        ASSERT_TRUE(Fast(got, line, "01", " ", "02", " ", a, " ", b, " ", c, " ", e, " ", f, " ", g, " ", h,
                         "x", "", "y", "z"));
        ASSERT_EQ(got, want);
    }
    const int day = 2, month = 1, year = 2024, hour = 10, minute = 0, second = 5, ms = 7;
    // Mixes int, long long and text arguments. A precision equal to the width pads with zeros, so
    // 7 milliseconds give 007.
    const char* stamp = "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%5lld%s%5d%s";
    std::string got;
    ASSERT_TRUE(Fast(got, stamp, day, " ", month, " ", year, " ", hour, ":", minute, ":", second, ms, ";", 12LL,
                     ";", -3, ";"));
    EXPECT_EQ(got, "02 01 2024 10:00:05.007;   12;   -3;");
    EXPECT_EQ(got, Reference(stamp, day, " ", month, " ", year, " ", hour, ":", minute, ":", second, ms, ";", 12LL,
                             ";", -3, ";"));
}

// ---------------------------------------------------------------------------------------------
// What the fast path leaves to the C library, and the same result through StrPrintf

TEST(StrFormatFast, LeavesOtherFormatsToTheCLibrary)
{
    // Never cleared between the calls below, so the one comparison after them shows that no
    // refusal left any text behind.
    std::string out = "kept";
    // Through variables, so the compiler does not check these formats against their arguments.
    const char* hex = "%a";
    const char* alt = "%#x";
    const char* altFloat = "%#.0f";
    const char* star = "%*d";
    const char* positional = "%1$d";
    const char* grouped = "%'d";
    const char* wideLength = "%Lf";
    const char* pointer = "%p";
    const char* percentWidth = "%5%";
    const char* cut = "abc %";
    const char* cutWidth = "abc %5";
    const char* unknown = "%k";
    const char* zeroString = "%05s";
    const char* plusUnsigned = "%+u";
    const char* hugeWidth = "%5000d";
    const char* hugePrecision = "%.5000f";
    const char* byteLengthFloat = "%hf";
    EXPECT_FALSE(Fast(out, hex, 1.5));
    EXPECT_FALSE(Fast(out, alt, 255u));
    EXPECT_FALSE(Fast(out, altFloat, 2.0));
    EXPECT_FALSE(Fast(out, star, 5, 3));
    EXPECT_FALSE(Fast(out, positional, 3));
    EXPECT_FALSE(Fast(out, grouped, 1234567));
    EXPECT_FALSE(Fast(out, wideLength, 1.0L));
    EXPECT_FALSE(Fast(out, pointer, &out));
    EXPECT_FALSE(Fast(out, percentWidth));
    EXPECT_FALSE(Fast(out, cut));
    EXPECT_FALSE(Fast(out, cutWidth));
    EXPECT_FALSE(Fast(out, unknown));
    EXPECT_FALSE(Fast(out, zeroString, "x"));
    EXPECT_FALSE(Fast(out, plusUnsigned, 3u));
    EXPECT_FALSE(Fast(out, hugeWidth, 3));
    EXPECT_FALSE(Fast(out, hugePrecision, 3.0));
    EXPECT_FALSE(Fast(out, byteLengthFloat, 3.0));
    static const char* volatile unknownNull = nullptr; // hidden from the compiler's format checks
    // One read of the volatile pointer gives a plain null that can be passed on.
    const char* null = unknownNull;
    EXPECT_FALSE(Fast(out, "[%s] %d", null, 5)); // left after formatting had begun
    // The largest double has 309 integer digits; with the point and 300 decimals the text would be
    // 610 characters long.
    EXPECT_FALSE(Fast(out, "%.300f", DBL_MAX)); // longer than the number buffer
    EXPECT_EQ(out, "kept");

    // The same formats now go through the public function, which must hand them to the C library:
    // 1.5 is 1 + 8/16, hence 0x1.8p+0.
    EXPECT_EQ(StrPrintf(hex, 1.5), "0x1.8p+0");
    EXPECT_EQ(StrPrintf(alt, 255u), "0xff");
    EXPECT_EQ(StrPrintf(star, 5, 3), "    3");
    const char* nullText = "[%s] %d";
    // What a null string prints is the library's own choice, so the expected text is taken from
    // the library too.
    EXPECT_EQ(StrPrintf(nullText, null, 5), Reference(nullText, null, 5));
    EXPECT_EQ(StrPrintf("%.300f", DBL_MAX), Reference("%.300f", DBL_MAX));
    EXPECT_EQ(StrPrintf(hugeWidth, 3), Reference(hugeWidth, 3));
}

TEST(StrFormatFast, LongOutputIsWhole)
{
    const std::string text(700, 'y');
    // Each piece is long in its own way: literal text, a string argument, padding, and a number of
    // 309 + 1 + 100 = 410 characters. The width 4096 is still taken, while 5000 above is refused.
    const std::string longFormat = std::string(600, '-') + "%s%4096d%.100f|%-1000s|";
    const std::string want = Reference(longFormat.c_str(), text.c_str(), -5, DBL_MAX, "z");
    EXPECT_EQ(StrPrintf(longFormat.c_str(), text.c_str(), -5, DBL_MAX, "z"), want);
    // Starts from text already present, so growing the string must carry the old content along.
    std::string appended = "head:";
    ASSERT_TRUE(Fast(appended, longFormat.c_str(), text.c_str(), -5, DBL_MAX, "z"));
    EXPECT_EQ(appended, "head:" + want);
    // The last 1002 are the padded 1000 and the two bars; the whole comes to 6808 characters.
    EXPECT_EQ(want.size(), 600 + 700 + 4096 + 309 + 1 + 100 + 1002u); // the reference is long, too
}

// A format at an address that earlier held another is parsed again, not taken from the cache.
TEST(StrFormatFast, ReusedFormatAddressIsParsedAgain)
{
    // One buffer holds all the formats of this test, so the address stays the same while the
    // content changes.
    char fmt[32];
    std::strcpy(fmt, "%5d|");
    EXPECT_EQ(StrPrintf(fmt, 42), "   42|");
    // Same address and same text: a reused parse must still read the new argument.
    EXPECT_EQ(StrPrintf(fmt, 43), "   43|");
    // The new format also takes one argument more; a stale parse would print "   42|".
    std::strcpy(fmt, "%-5d|%s");
    EXPECT_EQ(StrPrintf(fmt, 42, "x"), "42   |x");
    std::strcpy(fmt, "%.2f");
    EXPECT_EQ(StrPrintf(fmt, 0.125), "0.12");
    // Returns to the first format, so a result remembered from the start must not be mixed up with
    // those in between.
    std::strcpy(fmt, "%5d|");
    EXPECT_EQ(StrPrintf(fmt, 44), "   44|");
}

// More formats than the cache holds, from several threads at once: each is still right.
TEST(StrFormatFast, ManyFormatsFromManyThreads)
{
    std::vector<std::string> formats;
    // The leading number makes every format distinct; i = 100 gives "100:%9.2f". Where i is a
    // multiple of 13 the 0 is read as a flag, with no width.
    for (int i = 0; i < 3000; ++i)
        formats.push_back(std::to_string(i) + ":%" + std::to_string(i % 13) + "." + std::to_string(i % 7) + "f");
    std::vector<std::string> expected;
    // All expected texts are computed before the threads start and only read afterwards, so the
    // threads need no lock for them.
    for (size_t i = 0; i < formats.size(); ++i)
        expected.push_back(Reference(formats[i].c_str(), static_cast<double>(i) / 7.0));
    // The one thing the threads write in common, hence atomic.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t k = 0; k < formats.size(); ++k) {
                    // 7 and 3000 have no common factor, so each round visits every format once.
                    // The offset of 101 per thread makes the threads ask for different formats at
                    // the same moment.
                    const size_t i = (k * 7 + static_cast<size_t>(t) * 101) % formats.size();
                    if (StrPrintf(formats[i].c_str(), static_cast<double>(i) / 7.0) != expected[i])
                        ++wrong;
                }
        });
    // Every thread must have ended before the count is read and the vectors they refer to go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

std::string ViaVPrintf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The call may consume the list, so nothing but va_end touches ap afterwards.
    std::string s = StrVPrintf(fmt, ap);
    va_end(ap);
    return s;
}

// The appending counterpart: out keeps its text and the new text follows it.
void AppendViaVPrintf(std::string& out, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    StrAppendVPrintf(out, fmt, ap);
    va_end(ap);
}

// Every entry point gives the same text on the fast path and on the C library's; the appending ones
// keep what was there.
TEST(StrFormatFast, EntryPointsAgree)
{
    // One conversion that the fast path refuses sends the whole format to the library, including
    // the %d after it.
    const char* hex = "%a|%d"; // the C library's
    EXPECT_EQ(ViaVPrintf("%7.3f|%d", 1.5, 2), "  1.500|2");
    EXPECT_EQ(ViaVPrintf(hex, 1.5, 2), "0x1.8p+0|2");
    // Four appends alternate between the two paths on one string, so the final comparison also
    // shows that none of them disturbed the text of an earlier one.
    std::string line = "head;";
    StrAppendPrintf(line, "%7.3f;", 1.5);
    StrAppendPrintf(line, hex, 1.5, 2);
    AppendViaVPrintf(line, ";%5d;", -3);
    AppendViaVPrintf(line, hex, 0.5, 4);
    EXPECT_EQ(line, "head;  1.500;0x1.8p+0|2;   -3;0x1p-1|4");
}

// Text taken from the string being appended to is read before the string grows.
TEST(StrFormatFast, AppendsTextFromItself)
{
    std::string line(600, 'a'); // longer than the stack buffer: the first %s goes to line at once
    line += 'b';
    // Asks for no spare capacity, so that appending is likely to move the text and leave the
    // argument pointers dangling if they were still needed.
    line.shrink_to_fit();
    // A copy, since line itself changes in the call.
    const std::string before = line;
    // The second pointer is at the last 'a', index 599, so it reads "ab". Both pointers refer to
    // the string's old storage.
    StrAppendPrintf(line, "%s|%s|", line.c_str(), line.c_str() + 599);
    EXPECT_EQ(line, before + before + "|ab|");
}

// The fast path writes '.' under a locale whose decimal point is a comma.
TEST(StrFormatFast, PointUnderACommaLocale)
{
    constexpr const char* kCommaLocale = "de_DE.UTF-8";
    locale_t comma = newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    // Checked before the thread switches, so a missing locale ends the test with nothing to undo.
    ASSERT_NE(comma, static_cast<locale_t>(nullptr))
        << kCommaLocale << " is not available: tools/install-deps.sh generates it";
    const locale_t before = uselocale(comma);
    char plain[32];
    // A control: the comma in the C library's output proves that the locale is in force, without
    // which the next check would show nothing.
    std::snprintf(plain, sizeof plain, "%7.3f", 1.5);
    EXPECT_STREQ(plain, "  1,500");
    std::string got;
    EXPECT_TRUE(Fast(got, "%7.3f;%e;%g", 1.5, 1.5, 0.25));
    EXPECT_EQ(got, "  1.500;1.500000e+00;0.25");
    // The locale must not be in use when it is freed.
    uselocale(before);
    freelocale(comma);
}

// The field writers without a format: the bytes "%W.Pf" and "%Wd" give, over values of every
// kind (ties at the last decimal, values that round to zero from below, negative zero, the ends
// of the range, infinities and NaN) and the widths and precisions of data lines.
TEST(StrFormatFast, FieldWritersMatchTheFormats)
{
    std::mt19937_64 rng(35);
    // Among these, -0.0004 rounds to zero at three decimals but keeps its sign, giving -0.000, and
    // 0.0625 is an exact tie at three decimals that goes to the even 0.062.
    std::vector<double> values = {0.0,     -0.0,     0.5,      1.5,      2.5,       0.125,   0.0005,  -0.0004,
                                  0.0625,  -0.0625,  359.995,  1e15,     -1e17,     1e19,    1e300,   -1e300,
                                  DBL_MIN, -DBL_MIN, DBL_MAX,  -DBL_MAX, 4.35,      -4.35,   99.995,  9.9995,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::uniform_real_distribution<double> speed(-10.0, 10.0), angle(0.0, 360.0);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(speed(rng));
        values.push_back(angle(rng));
        // Whole thousandths from -100.000 to 100.000, the kind of value that sits close to a tie
        // when printed with two decimals.
        values.push_back(static_cast<double>(static_cast<int64_t>(rng() % 200001) - 100000) / 1000.0);
    }
    for (double v : values)
        for (int width : {0, 1, 5, 7, 12})
            for (int precision : {0, 1, 2, 3, 4, 6, 19, 25}) {
                // The leading x shows that the writer appends instead of replacing.
                std::string out = "x";
                strformat::AppendFixed(out, v, width, precision);
                char fmt[32];
                // Builds the matching format, such as "%7.3f" for 7 and 3. A width of 0 gives
                // "%0.3f", where the 0 is a flag and nothing is padded.
                std::snprintf(fmt, sizeof fmt, "%%%d.%df", width, precision);
                ASSERT_EQ(out, "x" + Reference(fmt, v)) << fmt << " of " << v;
            }
    // The smallest value takes 20 characters with its sign, so width 25 pads every value here, and
    // the narrower widths show that long numbers are never cut.
    for (long long v : {0LL, 7LL, -7LL, 65535LL, -100000LL, LLONG_MAX, LLONG_MIN})
        for (int width : {0, 1, 5, 25}) {
            std::string out;
            strformat::AppendInt(out, v, width);
            char fmt[32];
            std::snprintf(fmt, sizeof fmt, "%%%dlld", width);
            EXPECT_EQ(out, Reference(fmt, v)) << fmt << " of " << v;
        }
}

} // namespace
