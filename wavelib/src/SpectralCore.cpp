#include "wavelib/src/SpectralCore.h"

#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr double kFftTwoPi = 6.28318530717959;
constexpr int kMaxBandWidth = 512 / 4;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// X(k) = sum x(m) exp(+2 pi i m k / n) for k = 0 .. n/2 into the interleaved work area, the same
// transform the radix-2 path computes, by direct summation with a twiddle table.
void DirectTransformLowerHalf(WaveState& s, const float* series, int n)
{
    for (int j = 0; j < n; ++j) {
        const double a = kTwoPi * j / n;
        s.dftCos[j] = std::cos(a);
        s.dftSin[j] = std::sin(a);
    }
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        int idx = 0; // (m * k) mod n
        for (int m = 0; m < n; ++m) {
            re += series[m] * s.dftCos[idx];
            im += series[m] * s.dftSin[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        s.fftWork[2 * k] = static_cast<float>(re);
        s.fftWork[2 * k + 1] = static_cast<float>(im);
    }
}

// Where a band-averaged estimate reads and how it weights its two bands.
struct BandPlan {
    bool usable;
    int width;
    int lower[kMaxBandWidth];
    int upper[kMaxBandWidth];
    double pUpper;  // weight of the upper band
    double divisor; // 2 fs / L
};

enum class UpperLimit { Fold, Clamp };

// Plans the two bands around frequency f for a packed half-spectrum of a series of length L sampled at
// fs. Every index lies in 2 .. L/2-1, so the estimate never reads the DC or Nyquist entries nor past
// the kept half.
BandPlan PlanBand(float f, float fs, int length, int smoothing, UpperLimit mode)
{
    BandPlan plan{};
    const int top = length / 2 - 1;
    if (top < 2 || !(fs > 0.0f) || !std::isfinite(fs) || !std::isfinite(f))
        return plan;
    const float df = fs / static_cast<float>(length);
    if (!(df > 0.0f))
        return plan;

    const int w = SmoothingWidth(smoothing);
    const double hd = std::floor(static_cast<double>(f) / df - w + 2);
    const int h = ClampInt(ToIntChecked<int>(hd), -(1 << 20), 1 << 20);
    for (int t = 0; t < w; ++t) {
        plan.lower[t] = ClampInt(h + t, 2, top);
        int up = h + w + t;
        if (mode == UpperLimit::Fold)
            up = std::min(up, length - up);
        plan.upper[t] = ClampInt(up, 2, top);
    }
    const double lowCentre = (h + w / 2.0 - 1.5) * df;
    plan.pUpper = (f - lowCentre) / (w * static_cast<double>(df));
    plan.divisor = 2.0 * static_cast<double>(fs) / length;
    plan.width = w;
    plan.usable = true;
    return plan;
}

// Weighted combination of the two band means of the products given by prod(index).
template <typename Product>
float BandEstimate(const BandPlan& plan, Product prod)
{
    double lowSum = 0.0;
    double highSum = 0.0;
    for (int t = 0; t < plan.width; ++t) {
        lowSum += prod(plan.lower[t]);
        highSum += prod(plan.upper[t]);
    }
    const double lowMean = lowSum / plan.width;
    const double highMean = highSum / plan.width;
    return static_cast<float>(((1.0 - plan.pUpper) * lowMean + plan.pUpper * highMean) / plan.divisor);
}

int UsableChannels(const WaveState& s) { return ClampInt(s.nChan, 0, kMaxChan); }

// The radix-2 transform with the twiddles of a stage kept in twr and twi (kMaxFftLength / 2 each).
bool TransformWithTable(float* data, int n, int sign, double* twr, double* twi)
{
    if (!IsPowerOfTwo(n))
        return false;

    // Bit-reversal permutation of the pairs.
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (j > i) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
        int m = n >> 1;
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }

    // Butterflies over blocks of length 2, 4, .., n with the twiddle recurrence in double precision.
    // The twiddles of a stage are taken from the recurrence first, so that the butterflies run block
    // by block over neighbouring entries; each butterfly sees the same twiddle as in the recurrence.
    for (int m = 2; m <= n; m <<= 1) {
        const double theta = kFftTwoPi / (m * sign);
        const double wtemp = std::sin(0.5 * theta);
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        const int half = m / 2;
        if (half > kMaxFftLength / 2) {
            // Longer than the twiddle table: the butterflies twiddle by twiddle.
            for (int k = 0; k < half; ++k) {
                for (int i = k; i < n; i += m) {
                    const int p = i + half;
                    const double tr = wr * data[2 * p] - wi * data[2 * p + 1];
                    const double ti = wr * data[2 * p + 1] + wi * data[2 * p];
                    data[2 * p] = static_cast<float>(data[2 * i] - tr);
                    data[2 * p + 1] = static_cast<float>(data[2 * i + 1] - ti);
                    data[2 * i] = static_cast<float>(data[2 * i] + tr);
                    data[2 * i + 1] = static_cast<float>(data[2 * i + 1] + ti);
                }
                const double wprev = wr;
                wr = wr * wpr - wi * wpi + wr;
                wi = wi * wpr + wprev * wpi + wi;
            }
            continue;
        }
        for (int k = 0; k < half; ++k) {
            twr[k] = wr;
            twi[k] = wi;
            const double wprev = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wprev * wpi + wi;
        }
        for (int base = 0; base < n; base += m) {
            float* lo = data + 2 * base;
            float* hi = lo + 2 * half;
            for (int k = 0; k < half; ++k) {
                const double tr = twr[k] * hi[2 * k] - twi[k] * hi[2 * k + 1];
                const double ti = twr[k] * hi[2 * k + 1] + twi[k] * hi[2 * k];
                const double ar = lo[2 * k];
                const double ai = lo[2 * k + 1];
                hi[2 * k] = static_cast<float>(ar - tr);
                hi[2 * k + 1] = static_cast<float>(ai - ti);
                lo[2 * k] = static_cast<float>(ar + tr);
                lo[2 * k + 1] = static_cast<float>(ai + ti);
            }
        }
    }
    return true;
}

// X(k) = sum x(m) exp(+2 pi i m k / n) for k = 0 .. n/2 of a real series of even power-of-two length
// n into the interleaved work area, from one complex transform of half the length: the even samples
// as real and the odd ones as imaginary parts give Z = E + iO, the transforms of the two halves,
// and X(k) = E(k) + exp(2 pi i k / n) O(k).
void HalfLengthRealTransform(WaveState& s, const float* series, int n)
{
    const int h = n / 2;
    float* w = s.fftWork;
    for (int i = 0; i < n; ++i)
        w[i] = series[i];
    TransformWithTable(w, h, +1, s.fftTwiddleRe, s.fftTwiddleIm);

    // One table of the longest length serves every power of two by a stride: 2 pi (k * stride) / L
    // rounds to exactly 2 pi k / n, as scaling by powers of two is exact, so every length reads the
    // bits it would compute itself, and bursts that mix lengths compute no table again.
    if (s.realTwiddleLength != kMaxFftLength) {
        for (int k = 0; k <= kMaxFftLength / 4; ++k) {
            const double a = kTwoPi * k / kMaxFftLength;
            s.realTwiddleCos[k] = std::cos(a);
            s.realTwiddleSin[k] = std::sin(a);
        }
        s.realTwiddleLength = kMaxFftLength;
    }
    const int stride = kMaxFftLength / n;

    // Bins 0 and h from Z(0); then the pairs k, h - k, which share the same products.
    const double z0r = w[0], z0i = w[1];
    w[0] = static_cast<float>(z0r + z0i);
    w[1] = 0.0f;
    w[2 * h] = static_cast<float>(z0r - z0i);
    w[2 * h + 1] = 0.0f;
    for (int k = 1; k <= h / 2; ++k) {
        const int q = h - k;
        const double ar = w[2 * k], ai = w[2 * k + 1];
        const double br = w[2 * q], bi = w[2 * q + 1];
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi); // E(k)
        const double orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br); // O(k)
        const double c = s.realTwiddleCos[k * stride], sn = s.realTwiddleSin[k * stride];
        const double tr = c * orr - sn * oi; // exp(2 pi i k / n) O(k)
        const double ti = c * oi + sn * orr;
        w[2 * k] = static_cast<float>(er + tr);
        w[2 * k + 1] = static_cast<float>(ei + ti);
        if (q != k) {
            // X(h - k) = conj E(k) - conj(exp(2 pi i k / n) O(k)).
            w[2 * q] = static_cast<float>(er - tr);
            w[2 * q + 1] = static_cast<float>(ti - ei);
        }
    }
}

} // namespace

bool ComplexFft(float* data, int n, int sign)
{
    double twr[kMaxFftLength / 2];
    double twi[kMaxFftLength / 2];
    return TransformWithTable(data, n, sign, twr, twi);
}

void RealSeriesFft(WaveState& s, float* series, int n)
{
    if (n <= 0 || n > kMaxFftLength)
        return;
    const int half = n / 2;
    if (half == 0) {
        series[0] = 0.0f;
        return;
    }

    if (IsPowerOfTwo(n)) {
        HalfLengthRealTransform(s, series, n);
    } else {
        DirectTransformLowerHalf(s, series, n);
    }

    // fftWork holds the positive-exponent transform; negating its imaginary parts gives Y(k).
    const float scale = static_cast<float>(half);
    float* re = series;
    float* im = series + half;
    re[0] = s.fftWork[0] / scale;
    im[0] = 0.0f;
    if (half > 1) {
        re[1] = s.fftWork[2 * half] / scale;
        im[1] = -s.fftWork[1] / scale;
    }
    for (int j = 2; j < half; ++j) {
        re[j] = s.fftWork[2 * (j - 1)] / scale;
        im[j] = -s.fftWork[2 * (j - 1) + 1] / scale;
    }
    if (n % 2 != 0)
        series[n - 1] = 0.0f;
}

int SmoothingWidth(int smoothing) { return std::max(1, smoothing / 4); }

void ComputeCrossSpectra(WaveState& s, int i)
{
    const int nChan = UsableChannels(s);
    for (int r = 0; r < kMaxChan; ++r)
        for (int c = 0; c < kMaxChan; ++c)
            s.crossSpec[r][c] = 0.0f;
    if (i < 0 || i >= std::min(s.nFreq, kMaxFreq))
        return;

    const int length = UsableLength(s);
    const BandPlan plan = PlanBand(s.freq[i], s.sampleRate, length, s.smoothCross, UpperLimit::Fold);
    if (!plan.usable)
        return;

    for (int r = 0; r < nChan; ++r) {
        const float* reR = s.specRe[r];
        const float* imR = s.specIm[r];
        for (int c = 0; c <= r; ++c) {
            const float* reC = s.specRe[c];
            const float* imC = s.specIm[c];
            s.crossSpec[r][c] = BandEstimate(plan, [&](int k) {
                const float co = reR[k] * reC[k] + imR[k] * imC[k];
                return static_cast<double>(co);
            });
            if (c < r) {
                s.crossSpec[c][r] = BandEstimate(plan, [&](int k) {
                    const float quad = imC[k] * reR[k] - reC[k] * imR[k];
                    return static_cast<double>(quad);
                });
            }
        }
    }
}

void ComputePressureSpectrum(WaveState& s)
{
    const int n = FreqCount(s);
    const int nChan = UsableChannels(s);
    for (int i = 0; i < n; ++i)
        s.pressSpec[i] = 0.0f;
    if (nChan < 1)
        return;

    const float* re = s.specRe[nChan - 1];
    const float* im = s.specIm[nChan - 1];
    const int length = UsableLength(s);
    for (int i = 0; i < n; ++i) {
        const BandPlan plan = PlanBand(s.freq[i], s.sampleRate, length, s.smoothAuto, UpperLimit::Clamp);
        if (!plan.usable)
            continue;
        s.pressSpec[i] = BandEstimate(plan, [&](int k) {
            const float power = re[k] * re[k] + im[k] * im[k];
            return static_cast<double>(power);
        });
    }
}

void ComputeAstSpectrum(WaveState& s)
{
    const int n = ClampInt(s.nFreqAst, 0, kMaxFreqAst);
    const int length = ClampInt(s.astCount, 0, kMaxAstValues);
    for (int i = 0; i < n; ++i) {
        s.astSpec[i] = 0.0f;
        const BandPlan plan = PlanBand(s.freqAst[i], s.astRate, length, s.smoothAuto, UpperLimit::Clamp);
        if (!plan.usable)
            continue;
        s.astSpec[i] = BandEstimate(plan, [&](int k) {
            const float power = s.astSpecRe[k] * s.astSpecRe[k] + s.astSpecIm[k] * s.astSpecIm[k];
            return static_cast<double>(power);
        });
    }
}

} // namespace swellkit
