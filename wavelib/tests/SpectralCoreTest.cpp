/*
 * Checks the transforms against a direct long double transform, and the band-averaged spectra
 * against values worked out by hand. The estimator tests mostly feed on the transform: a series
 * goes through RealSeriesFft, its packed halves are copied into the state, and the estimators read
 * them there. All of them therefore share one layout, in which bin b sits at half index b + 1. A
 * change to that packing must be made in the transform, the estimators and these tests together.
 */
#include "wavelib/src/SpectralCore.h"

#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace swellkit {
namespace {

using test::NewState;
using test::ReferenceDft;
using test::TestNoise;
using cld = std::complex<long double>;

constexpr double kTwoPi = 6.283185307179586;

// Largest deviation from the reference relative to the reference's largest magnitude.
template <typename Get>
double RelativeError(const std::vector<cld>& ref, int count, Get got)
{
    // Starting at 1 avoids a division by zero and turns the measure into an absolute error when
    // the whole reference is smaller than 1.
    long double scale = 1;
    long double err = 0;
    for (int k = 0; k < count; ++k) {
        scale = std::max(scale, std::abs(ref[k]));
        err = std::max(err, std::abs(got(k) - ref[k]));
    }
    return static_cast<double>(err / scale);
}

// ---- Transforms -----------------------------------------------------------------------------

TEST(ComplexFft, MatchesDirectDftForEveryPowerOfTwoFrom8To4096)
{
    for (int n = 8; n <= 4096; n *= 2) {
        for (int sign : {+1, -1}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " sign=" << sign);
            // The sign enters the seed, so the two directions of one length get different data:
            // seeds 9 and 7 for n = 8.
            TestNoise noise(n + sign);
            std::vector<float> data(2 * n);
            std::vector<cld> x(n);
            for (int i = 0; i < n; ++i) {
                data[2 * i] = static_cast<float>(noise.Next());
                data[2 * i + 1] = static_cast<float>(noise.Next());
                // The reference takes the values already rounded to float, so that rounding does
                // not count as an error of the transform.
                x[i] = {data[2 * i], data[2 * i + 1]};
            }
            ASSERT_TRUE(ComplexFft(data.data(), n, sign));
            const auto ref = ReferenceDft(x, sign);
            EXPECT_LT(RelativeError(ref, n, [&](int k) { return cld(data[2 * k], data[2 * k + 1]); }), 2e-6);
        }
    }
}

TEST(ComplexFft, RefusesLengthsThatAreNotPowersOfTwo)
{
    for (int n : {0, 3, 6, 12, 300, 1000}) {
        SCOPED_TRACE(n);
        // Length 0 still gets a buffer of two floats, so data() points at real storage.
        std::vector<float> data(2 * std::max(n, 1), 1.5f);
        // A refusal must come before any reordering or scaling, which the comparison with this
        // copy shows.
        const auto before = data;
        EXPECT_FALSE(ComplexFft(data.data(), n, +1));
        EXPECT_EQ(before, data);
    }
}

// The packed half-spectrum: half index 0 = Re Y(0), 1 = Re Y(N/2) with Im Y(0) in the imaginary half,
// j >= 2 = Y(j-1), everything divided by the integer half of N.
void ExpectPackedHalfSpectrum(int n)
{
    SCOPED_TRACE(testing::Message() << "n=" << n);
    auto s = NewState();
    TestNoise noise(n);
    std::vector<float> series(n);
    std::vector<cld> x(n);
    for (int i = 0; i < n; ++i) {
        series[i] = static_cast<float>(noise.Next() + 0.25); // a mean, so that bin 0 is not small
        x[i] = series[i];
    }
    RealSeriesFft(*s, series.data(), n);

    const auto y = ReferenceDft(x, -1);
    // Integer division matters for odd lengths: n = 511 gives 255, so the real parts fill entries
    // 0 to 254, the imaginary parts 255 to 509, and entry 510 is not part of the result.
    const int half = n / 2;
    const long double scale = half;
    const float* re = series.data();
    const float* im = series.data() + half;
    // Multiplying by the integer half undoes the scaling, so the values compare directly with the
    // plain sums of the reference.
    auto packed = [&](int j) -> cld {
        // The imaginary part at index 0 is left out of the comparison here and checked on its own
        // at the end, where it must be exactly 0.
        if (j == 0)
            return {re[0] * scale, 0};
        if (j == 1)
            return {re[1] * scale, im[1] * scale};
        return {re[j] * scale, im[j] * scale};
    };
    auto expected = [&](int j) -> cld {
        if (j == 0)
            return {y[0].real(), 0};
        // For an odd length, y[half] is simply the highest bin below half the rate, for instance
        // Y(255) for 511 samples.
        if (j == 1)
            return {y[half].real(), y[0].imag()};
        return y[j - 1];
    };
    std::vector<cld> ref(half);
    for (int j = 0; j < half; ++j)
        ref[j] = expected(j);
    EXPECT_LT(RelativeError(ref, half, packed), 2e-6);
    EXPECT_EQ(0.0f, im[0]);
}

TEST(RealSeriesFft, PacksTheHalfSpectrumForPowersOfTwo)
{
    for (int n = 8; n <= 4096; n *= 2)
        ExpectPackedHalfSpectrum(n);
}

TEST(RealSeriesFft, UsesADirectTransformForOtherLengths)
{
    // 300 is a burst length the header keeps; 1022 a surface-track length of a 511-sample burst.
    for (int n : {6, 12, 100, 300, 511, 1022})
        ExpectPackedHalfSpectrum(n);
}

TEST(RealSeriesFft, CosineLandsAtTheHalfIndexAfterItsBinWithItsAmplitude)
{
    // A cosine of amplitude A gives N A / 2 in its bin, and dividing by N / 2 returns A: for n =
    // 1024 and A = 0.7 that is 358.4 / 512, found at half index 11. Bin 253 of 512 is chosen so
    // that the neighbour checked last, index 255, is still inside the half.
    const struct {
        int n;
        int bin;
        double amplitude;
    } cases[] = {{1024, 10, 0.7}, {2048, 300, 1.3}, {300, 7, 2.0}, {512, 253, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " bin=" << c.bin);
        auto s = NewState();
        std::vector<float> x(c.n);
        for (int i = 0; i < c.n; ++i)
            x[i] = static_cast<float>(c.amplitude * std::cos(kTwoPi * c.bin * i / c.n));
        RealSeriesFft(*s, x.data(), c.n);
        EXPECT_NEAR(c.amplitude, x[c.bin + 1], 1e-5);
        EXPECT_NEAR(0.0, x[c.n / 2 + c.bin + 1], 1e-5);
        EXPECT_NEAR(0.0, x[c.bin + 2], 1e-5);
    }
}

TEST(RealSeriesFft, TooShortOrTooLongSeriesAreSafe)
{
    auto s = NewState();
    float one[1] = {3.0f};
    // The half of one sample is 0, which must not become a divisor; the result is a zero.
    RealSeriesFft(*s, one, 1);
    EXPECT_EQ(0.0f, one[0]);
    // The array has one element while the length claims many, so reading the series before
    // checking the length would leave the array.
    float tooLong[1] = {3.0f};
    RealSeriesFft(*s, tooLong, kMaxFftLength + 1); // refused without touching the series
    EXPECT_EQ(3.0f, tooLong[0]);
}

// ---- Band-averaged estimators -------------------------------------------------------------------

TEST(SmoothingWidth, QuarterOfTheSettingAtLeastOne)
{
    // Integer division by four, raised to 1 where it gives 0: 3 becomes 1, 11 becomes 2 and 511
    // becomes 127.
    const struct {
        int smoothing;
        int width;
    } cases[] = {{1, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 2}, {11, 2}, {32, 8}, {511, 127}, {512, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smoothing);
        EXPECT_EQ(c.width, SmoothingWidth(c.smoothing));
    }
}

// A burst whose channels hold the given series, transformed into their half-spectra.
void LoadChannels(WaveState& s, int n, float rate, const std::vector<std::vector<float>>& series)
{
    s.burstLength = n;
    s.sampleRate = rate;
    s.nChan = static_cast<int>(series.size());
    for (size_t c = 0; c < series.size(); ++c) {
        // The transform works in place, so it runs on a copy and the caller's series can be loaded
        // again.
        std::vector<float> x = series[c];
        RealSeriesFft(s, x.data(), n);
        std::copy(x.begin(), x.begin() + n / 2, s.specRe[c]);
        // The end is 2 * (n / 2), not n, so that an odd length does not copy its leftover last
        // entry.
        std::copy(x.begin() + n / 2, x.begin() + 2 * (n / 2), s.specIm[c]);
    }
}

std::vector<float> Wave(int n, int bin, double amplitude, double phase)
{
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::cos(kTwoPi * bin * i / n + phase));
    return x;
}

TEST(PressureSpectrum, CosineAtABinFrequencyGivesHalfTheSquaredAmplitudePerHertz)
{
    // Each smoothing setting here, up to 7, gives a width of one bin. A wider average would spread
    // the line over its neighbours and lower the value.
    const struct {
        int n;
        float rate;
        int bin;
        double amplitude;
        int smoothing;
    } cases[] = {
        {1024, 2.0f, 40, 0.5, 1}, {1024, 2.0f, 40, 0.5, 7}, {2048, 1.0f, 200, 1.2, 4},
        {512, 4.0f, 3, 0.3, 1},   {300, 1.0f, 20, 0.8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " bin=" << c.bin << " S=" << c.smoothing);
        auto s = NewState();
        LoadChannels(*s, c.n, c.rate, {Wave(c.n, c.bin, c.amplitude, 0.0)});
        const float df = c.rate / c.n;
        s->nFreq = 1;
        s->freq[0] = c.bin * df;
        s->smoothAuto = c.smoothing;
        ComputePressureSpectrum(*s);
        // For n = 1024 at 2 Hz, df is 1/512 Hz, so an amplitude of 0.5 gives 0.25 / (2/512) = 64.
        const double expected = c.amplitude * c.amplitude / (2.0 * df);
        EXPECT_NEAR(expected, s->pressSpec[0], expected * 1e-4);
    }
}

TEST(SurfaceTrackSpectrum, UsesItsOwnLengthAndRate)
{
    auto s = NewState();
    const int n = 2048;
    const float rate = 4.0f;
    std::vector<float> x = Wave(n, 100, 0.9, 0.3);
    RealSeriesFft(*s, x.data(), n);
    std::copy(x.begin(), x.begin() + n / 2, s->astSpecRe);
    std::copy(x.begin() + n / 2, x.end(), s->astSpecIm);
    // burstLength and sampleRate stay unset, so an estimate that used them instead of the track's
    // own length and rate would miss the line at 100 * 4 / 2048 = 0.195 Hz.
    s->astCount = n;
    s->astRate = rate;
    s->smoothAuto = 2;
    s->nFreqAst = 2;
    const float df = rate / n;
    s->freqAst[0] = 100 * df;
    s->freqAst[1] = 50 * df; // no energy there
    ComputeAstSpectrum(*s);
    const double expected = 0.9 * 0.9 / (2.0 * df);
    EXPECT_NEAR(expected, s->astSpec[0], expected * 1e-4);
    EXPECT_NEAR(0.0, s->astSpec[1], expected * 1e-6);
}

TEST(CrossSpectra, CoSpectraBelowAndQuadSpectraAboveTheDiagonal)
{
    auto s = NewState();
    const int n = 1024;
    const float rate = 2.0f;
    const int bin = 64;
    const double a = 0.6;
    // Channel 1 lags channel 0 by a quarter period; channel 2 is in phase with channel 0.
    LoadChannels(*s, n, rate, {Wave(n, bin, a, 0.0), Wave(n, bin, a, -kTwoPi / 4), Wave(n, bin, 2 * a, 0.0)});
    const float df = rate / n;
    s->nFreq = 1;
    s->freq[0] = bin * df;
    s->smoothCross = 1;
    ComputeCrossSpectra(*s, 0);

    // With a = 0.6 and df = 1/512 this is 0.36 * 256 = 92.16. The lag makes X1 = -i a, so X0 conj
    // X1 = i a^2: nothing in the co-spectrum and a positive quad-spectrum.
    const double unit = a * a / (2.0 * df);
    const double tol = unit * 1e-4;
    EXPECT_NEAR(unit, s->crossSpec[0][0], tol);
    EXPECT_NEAR(unit, s->crossSpec[1][1], tol);
    EXPECT_NEAR(4 * unit, s->crossSpec[2][2], 4 * tol);
    EXPECT_NEAR(0.0, s->crossSpec[1][0], tol); // co-spectrum of the quadrature pair
    EXPECT_NEAR(unit, s->crossSpec[0][1], tol); // quad-spectrum: Im(X0 conj X1)
    EXPECT_NEAR(2 * unit, s->crossSpec[2][0], tol);
    EXPECT_NEAR(0.0, s->crossSpec[0][2], tol);
}

TEST(CrossSpectra, PressureDiagonalDiffersFromPressSpecWhenSmoothingDiffers)
{
    auto s = NewState();
    const int n = 1024;
    TestNoise noise(5);
    std::vector<float> x(n);
    for (auto& v : x)
        v = static_cast<float>(noise.Next());
    LoadChannels(*s, n, 1.0f, {x});
    s->nFreq = 1;
    s->freq[0] = 0.2f;
    s->smoothCross = 32;
    s->smoothAuto = 32;
    ComputeCrossSpectra(*s, 0);
    ComputePressureSpectrum(*s);
    EXPECT_FLOAT_EQ(s->pressSpec[0], s->crossSpec[0][0]);
    // The width falls from 8 bins to 1. Only the pressure spectrum is computed again, so the
    // comparison is with the cross-spectrum still held from the wide setting.
    s->smoothAuto = 4;
    ComputePressureSpectrum(*s);
    EXPECT_NE(s->pressSpec[0], s->crossSpec[0][0]);
}

// Values placed where an estimate must never read: the DC and Nyquist entries, the stale entries past
// the kept half, and the next channel's first entries.
TEST(BandEstimates, NeverReadOutsideTheKeptHalf)
{
    // Each case pushes the averaging band against an edge. At 1024 samples, 0.02 Hz is near bin 20
    // while the width is 128 bins; 0.9 Hz lies above half the rate; a burst of 8 samples keeps
    // only half indices 2 and 3.
    const struct {
        const char* name;
        int n;
        float freq;
        int smoothing;
    } cases[] = {
        {"low frequency, wide smoothing", 1024, 0.02f, 512},
        {"top of band, 512 samples", 512, 0.49f, 32},
        {"top of band, 2048 samples", 2048, 0.499f, 64},
        {"above the top", 2048, 0.9f, 512},
        {"short burst, widest smoothing", 8, 0.3f, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestNoise noise(c.n);
        std::vector<std::vector<float>> series(3, std::vector<float>(c.n));
        for (auto& ch : series)
            for (auto& v : ch)
                v = static_cast<float>(noise.Next());

        // Runs the same data with a chosen value in the forbidden entries. The arithmetic is
        // otherwise identical, so the outputs for 0 and 1e6 must match exactly, and a single
        // forbidden read would show.
        auto run = [&](float poison) {
            auto s = NewState();
            LoadChannels(*s, c.n, 1.0f, series);
            for (int ch = 0; ch < 3; ++ch) {
                s->specRe[ch][0] = s->specRe[ch][1] = poison;
                s->specIm[ch][0] = s->specIm[ch][1] = poison;
                for (int j = c.n / 2; j < kMaxSamples / 2; ++j)
                    s->specRe[ch][j] = s->specIm[ch][j] = poison;
            }
            s->nFreq = 1;
            s->freq[0] = c.freq;
            s->smoothCross = s->smoothAuto = c.smoothing;
            ComputeCrossSpectra(*s, 0);
            ComputePressureSpectrum(*s);
            std::vector<float> out(&s->crossSpec[0][0], &s->crossSpec[0][0] + kMaxChan * kMaxChan);
            out.push_back(s->pressSpec[0]);
            return out;
        };
        const auto clean = run(0.0f);
        for (float v : clean)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(clean, run(1e6f));
    }
}

TEST(BandEstimates, TooShortBurstOrNoRateGivesZero)
{
    // Four samples have a half of 2, which holds only the DC and Nyquist entries and leaves
    // nothing to average. A rate of 0 gives no bin width to place a frequency with.
    const struct {
        int n;
        float rate;
    } cases[] = {{4, 1.0f}, {0, 1.0f}, {1024, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " rate=" << c.rate);
        auto s = NewState();
        s->burstLength = c.n;
        s->sampleRate = c.rate;
        s->nChan = 1;
        // Planted so that an estimate which read the entry would not be 0; the 7 below likewise
        // shows that the result is written, not just skipped.
        s->specRe[0][2] = 1.0f;
        s->nFreq = 1;
        s->freq[0] = 0.1f;
        s->smoothCross = s->smoothAuto = 1;
        s->pressSpec[0] = 7.0f;
        ComputeCrossSpectra(*s, 0);
        ComputePressureSpectrum(*s);
        EXPECT_EQ(0.0f, s->crossSpec[0][0]);
        EXPECT_EQ(0.0f, s->pressSpec[0]);
    }
}

} // namespace
} // namespace swellkit
