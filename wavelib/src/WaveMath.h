// Small numeric helpers of the wave library. The library depends on nothing but the C and maths
// libraries, so it carries its own checked float-to-integer conversion and guarded division.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace swellkit {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegToRad = 1.0 / 57.29577951308232;
inline constexpr double kGravity = 9.81;

// Truncates toward zero like a C cast; NaN gives the fallback and out-of-range values saturate.
template <typename Int>
constexpr Int ToIntChecked(double v, Int fallback = 0)
{
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(v))
        return fallback;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (v <= lo)
        return std::numeric_limits<Int>::min();
    if (v >= hiExclusive)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// num / den, or the fallback when den is 0 or the quotient is not finite.
inline double DivOr(double num, double den, double fallback)
{
    if (den == 0.0)
        return fallback;
    const double q = num / den;
    return std::isfinite(q) ? q : fallback;
}

// A complex number with the plain textbook products: the library links no helper for the C
// rules on infinite parts.
struct Cplx {
    double re = 0.0, im = 0.0;
    constexpr Cplx() = default;
    constexpr Cplx(double r, double i = 0.0) : re(r), im(i) {}
};
inline constexpr Cplx operator+(Cplx a, Cplx b) { return {a.re + b.re, a.im + b.im}; }
inline constexpr Cplx operator-(Cplx a, Cplx b) { return {a.re - b.re, a.im - b.im}; }
inline constexpr Cplx operator*(Cplx a, Cplx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline constexpr Cplx operator*(double a, Cplx b) { return {a * b.re, a * b.im}; }
inline constexpr Cplx operator/(Cplx a, double b) { return {a.re / b, a.im / b}; }
inline constexpr Cplx Conj(Cplx a) { return {a.re, -a.im}; }
inline constexpr double Norm(Cplx a) { return a.re * a.re + a.im * a.im; }
inline Cplx& operator-=(Cplx& a, Cplx b) { return a = a - b; }
inline Cplx Polar(double angle) { return {std::cos(angle), std::sin(angle)}; }

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace swellkit
