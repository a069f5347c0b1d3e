// Small numeric helpers of the wave library. The library depends on nothing but the C and maths
// libraries, so it carries its own checked float-to-integer conversion and guarded division.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace swellkit {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegToRad = 1.0 / 57.29577951308232;
inline constexpr double kRadToDeg = 180.0 / kPi;
inline constexpr double kGravity = 9.81;

// Truncates toward zero like a C cast; NaN gives the fallback and out-of-range values saturate.
template <typename Int>
constexpr Int ToIntChecked(double v, Int fallback = 0)
{
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(v))
        return fallback;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hiExclusive = static_cast<double>(Int{1} << (std::numeric_limits<Int>::digits - 1)) * 2.0;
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

// sin x and cos x within an ulp, for the many phases of moderate size the transfer needs: reduction
// by pi/2 in three parts, exact while |x| is below 2^20 times pi/2, then the minimax polynomials of
// sine and cosine on [-pi/4, pi/4]. Valid for |x| < 1e5; SinCos sends other arguments to the library
// functions. Branch-free, so that loops over many phases go two at a time.
inline void SinCosReduced(double x, double& sn, double& cs)
{
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kRoundMagic = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    constexpr double kPio2Hi = 1.57079632673412561417e+00;  // 33 bits of pi/2
    constexpr double kPio2Mid = 6.07710050630396597660e-11; // the next 33 bits
    constexpr double kPio2Lo = 2.02226624879595063154e-21;  // the rest
    const double t = x * kTwoOverPi + kRoundMagic; // q + 1.5 * 2^52: the low bits of t hold q
    const double q = t - kRoundMagic;
    double r = x - q * kPio2Hi;
    r = r - q * kPio2Mid;
    r = r - q * kPio2Lo;
    const double z = r * r;
    const double sp = 8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 +
                           z * (2.75573137070700676789e-06 +
                                z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
    const double sr = r + (z * r) * (-1.66666666666666324348e-01 + z * sp);
    const double cp = 4.16666666666666019037e-02 +
                      z * (-1.38888888888741095749e-03 +
                           z * (2.48015872894767294178e-05 +
                                z * (-2.75573143513906633035e-07 +
                                     z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double cr = w + (((1.0 - w) - hz) + z * (z * cp));
    // Quadrant j = q mod 4, the two lowest bits of t (two's complement below 2^51): odd quadrants
    // exchange sine and cosine; sine is negative in quadrants 2 and 3 (bit 1 of j), cosine in 1
    // and 2 (bit 1 of j + 1). Exchange and signs by bit operations, which pair up in vector loops.
    uint64_t jb, srb, crb;
    std::memcpy(&jb, &t, sizeof jb);
    std::memcpy(&srb, &sr, sizeof srb);
    std::memcpy(&crb, &cr, sizeof crb);
    const uint64_t exchange = (srb ^ crb) & (uint64_t{0} - (jb & 1));
    const uint64_t sBits = (srb ^ exchange) ^ ((jb & 2) << 62);
    const uint64_t cBits = (crb ^ exchange) ^ (((jb + 1) & 2) << 62);
    std::memcpy(&sn, &sBits, sizeof sn);
    std::memcpy(&cs, &cBits, sizeof cs);
}

inline void SinCos(double x, double& sn, double& cs)
{
    if (std::fabs(x) < 1.0e5) {
        SinCosReduced(x, sn, cs);
    } else {
        sn = std::sin(x);
        cs = std::cos(x);
    }
}

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace swellkit
