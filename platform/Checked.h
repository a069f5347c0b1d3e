// The one checked float-to-integer conversion, the one saturating integer conversion, the one
// decimal rounding and the one guarded division of the code base. Values read from files or
// typed by users reach integers and divisors only through these.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

// Truncates toward zero like a C cast, but NaN gives the fallback and values outside the
// integer's range saturate at its limits, so no conversion is ever undefined.
template <typename Int>
constexpr Int CheckedFloatToInt(double v, Int fallback = 0)
{
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(v))
        return fallback;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^bits as a double is exact; anything at or above it does not fit.
    constexpr double hiExclusive = static_cast<double>(Int{1} << (std::numeric_limits<Int>::digits - 1)) * 2.0;
    if (v <= lo)
        return std::numeric_limits<Int>::min();
    if (v >= hiExclusive)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Rounds half away from zero, then converts as CheckedFloatToInt does.
template <typename Int>
constexpr Int CheckedRoundToInt(double v, Int fallback = 0)
{
    return CheckedFloatToInt<Int>(std::round(v), fallback);
}

// An integer clamped into Int's range: a count into a 16-bit word, a 64-bit sum into an int32.
// The comparisons are sign-safe, so a negative value never wraps into a large unsigned one.
template <typename Int, typename From>
    requires std::is_integral_v<Int> && std::is_integral_v<From>
constexpr Int SaturateCast(From v)
{
    if (std::cmp_less(v, std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (std::cmp_greater(v, std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// x rounded half away from zero to a whole multiple of 1/scale: scale 100 keeps two decimals,
// scale 20 rounds to 0.05. NaN and infinities pass through.
inline double RoundToScale(double x, double scale) { return std::round(x * scale) / scale; }

// num / den, or the fallback when den is 0 or the quotient is not finite.
inline double GuardedDiv(double num, double den, double fallback = 0.0)
{
    if (den == 0.0)
        return fallback;
    double q = num / den;
    return std::isfinite(q) ? q : fallback;
}

// Integer quotient truncated toward zero, or the fallback when den is 0 or the quotient overflows.
template <typename Int>
constexpr Int GuardedDiv(Int num, Int den, Int fallback)
{
    static_assert(std::is_integral_v<Int>);
    if (den == 0)
        return fallback;
    if constexpr (std::is_signed_v<Int>) {
        if (num == std::numeric_limits<Int>::min() && den == -1)
            return fallback;
    }
    return num / den;
}
