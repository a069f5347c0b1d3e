/*
 * Reduces each analysis frequency to first and second order Fourier moments, either from
 * cross-spectra or from an estimated distribution, and stores them after a turn by headingRef.
 * Mean direction and spread follow from the first-order pair alone. The full spectrum is later
 * rebuilt from the stored moments by the maximum entropy method and kept in the state.
 * GetFullDirSpectraWithEnergy reads that kept copy, so GetFullWaveDirSpectrum has to run before
 * it. A frequency without a usable estimate carries the missing value in all its directional
 * fields.
 */
#include "wavelib/src/DirectionalSpectra.h"

#include "wavelib/src/LinearWaveTheory.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr double kMissingTolerance = 1e-4;

int DirCount(const WaveState& s) { return ClampInt(s.nDir, 0, kMaxDir); }

double Wrap360(double deg)
{
    // One added turn is enough, because the angles passed in come from 90 degrees minus an atan2
    // result and lie between -90 and 270.
    if (deg < 0.0)
        deg += 360.0;
    return std::fmod(deg, 360.0);
}

// Turns the coefficients from the channel frame into compass terms by the heading and stores them
// with their direction and spread.
void StoreMoments(WaveState& s, int j, double a1, double b1, double a2, double b2)
{
    // The second-order pair turns by twice the angle. With a heading of 90 degrees, (a1, b1) = (1,
    // 0) becomes (0, -1), which moves the direction from 90 to 180.
    const double h = s.headingRef * kDegToRad;
    const double ch = std::cos(h), sh = std::sin(h);
    const double c2h = std::cos(2.0 * h), s2h = std::sin(2.0 * h);
    const double ra1 = a1 * ch + b1 * sh;
    const double rb1 = b1 * ch - a1 * sh;
    const double ra2 = a2 * c2h + b2 * s2h;
    const double rb2 = b2 * c2h - a2 * s2h;
    // One bad coefficient voids the whole frequency, so no partial set of moments is stored.
    if (!std::isfinite(ra1) || !std::isfinite(rb1) || !std::isfinite(ra2) || !std::isfinite(rb2)) {
        MarkDirectionMissing(s, j);
        return;
    }
    s.fourierA1[j] = static_cast<float>(ra1);
    s.fourierB1[j] = static_cast<float>(rb1);
    s.fourierA2[j] = static_cast<float>(ra2);
    s.fourierB2[j] = static_cast<float>(rb2);
    s.dirMean[j] = DirectionOf(s, ra1, rb1);
    s.dirSpread[j] = SpreadOf(ra1, rb1);
}

} // namespace

float DirectionOf(const WaveState& s, double a1, double b1)
{
    // Converts an angle counted anticlockwise from east to a compass bearing: (0, 1) gives 0 and
    // (1, 0) gives 90. Reversed, 0 becomes -180 and then 180.
    double d = Wrap360((kPi / 2.0 - std::atan2(b1, a1)) * kRadToDeg);
    if (s.reverseDir) {
        d -= 180.0;
        if (d < 0.0)
            d += 360.0;
    }
    return static_cast<float>(d);
}

float SpreadOf(double a1, double b1)
{
    // Rounding can push the length slightly above 1, which would put a negative number under the
    // root. A length of 1 gives spread 0, a length of 0 about 81 degrees.
    const double r = std::min(std::sqrt(a1 * a1 + b1 * b1), 1.0);
    return static_cast<float>(Wrap360(std::sqrt(2.0 * (1.0 - r)) * kRadToDeg));
}

void MarkDirectionMissing(WaveState& s, int j)
{
    if (j < 0 || j >= kMaxFreq)
        return;
    s.fourierA1[j] = s.fourierB1[j] = s.fourierA2[j] = s.fourierB2[j] = kMissing;
    s.dirMean[j] = s.dirSpread[j] = kMissing;
}

void MomentsFromCrossSpectra(WaveState& s, int j)
{
    if (j < 0 || j >= FreqCount(s))
        return;
    // The elevation channel is the surface track for SUV, which sits just before pressure, and
    // pressure itself otherwise. With nChan 5 that is slot 3 or slot 4.
    const int k = s.methodRun == WAVE_METHOD_SUV ? s.nChan - 2 : s.nChan - 1;
    // Slots 0 and 1 must be the two horizontal velocities, so the elevation channel cannot come
    // before slot 2.
    if (k < 2 || k >= kMaxChan) {
        MarkDirectionMissing(s, j);
        return;
    }
    const auto& C = s.crossSpec;
    const double sum = static_cast<double>(C[0][0]) + C[1][1];
    const double r = std::sqrt(static_cast<double>(C[k][k]) * sum);
    // Written as negated comparisons so that NaN is rejected as well.
    if (!(sum > 0.0) || !(r > 0.0)) {
        MarkDirectionMissing(s, j); // no motion or no elevation at this frequency
        return;
    }
    // The divisors remove the energy level and leave pure shape. C[0][0] = 3, C[1][1] = 1 and
    // C[1][0] = 0 give a2 = 0.5 and b2 = 0.
    StoreMoments(s, j, C[k][0] / r, C[k][1] / r, (C[0][0] - C[1][1]) / sum, 2.0 * C[1][0] / sum);
}

void MomentsFromDistribution(WaveState& s, int j)
{
    if (j < 0 || j >= FreqCount(s))
        return;
    const int nDir = ClampInt(s.nDir, 1, kMaxDir);
    // The sine and cosine tables must be ready before the loop reads them.
    PrepareDirectionTables(s);
    double w = 0.0;
    float sc1 = 0.0f, ss1 = 0.0f, sc2 = 0.0f, ss2 = 0.0f;
    for (int i = 0; i < nDir; ++i) {
        const double d = s.dirDist[i];
        w += d;
        sc1 += static_cast<float>(d * s.dirCos[i]);
        ss1 += static_cast<float>(d * s.dirSin[i]);
        sc2 += static_cast<float>(d * s.dirCos2[i]);
        ss2 += static_cast<float>(d * s.dirSin2[i]);
    }
    if (!(w > 0.0) || !std::isfinite(w)) {
        MarkDirectionMissing(s, j);
        return;
    }
    // Dividing by the total weight means the distribution need not be normalised beforehand.
    StoreMoments(s, j, sc1 / w, ss1 / w, sc2 / w, ss2 / w);
}

void GetFullWaveDirSpectrum(WaveState& s, WaveDirSpectrum& out)
{
    using Complex = Cplx;
    const int nFreq = FreqCount(s);
    const int nDir = DirCount(s);
    // A half turn flips the sign of the first-order pair and leaves the second-order pair
    // unchanged.
    const double r = s.reverseDir ? kPi : 0.0;
    const double cr = std::cos(r), sr = std::sin(r), c2r = std::cos(2.0 * r), s2r = std::sin(2.0 * r);
    for (int i = 0; i < nFreq; ++i) {
        float* kept = s.dirSpecKept[i];
        const double a1 = s.fourierA1[i], b1 = s.fourierB1[i], a2 = s.fourierA2[i], b2 = s.fourierB2[i];
        const Complex c1(a1 * cr + b1 * sr, b1 * cr - a1 * sr);
        const Complex c2(a2 * c2r + b2 * s2r, b2 * c2r - a2 * s2r);
        // A first moment on or beyond the unit circle leaves the maximum entropy estimate undefined:
        // such a row, like a missing one, is -9.
        const double B = 1.0 - Norm(c1);
        bool rowValid = !IsMissing(s.fourierA1[i]) && std::isfinite(B) && B > 0.0;
        Complex phi1, phi2;
        double nm = 0.0;
        if (rowValid) {
            phi1 = (c1 - c2 * Conj(c1)) / B;
            phi2 = c2 - phi1 * c1;
            nm = 1.0 - (phi1 * Conj(c1)).re - (phi2 * Conj(c2)).re;
        }
        for (int j = 0; j < nDir && rowValid; ++j) {
            // Bins run clockwise from north: with four directions, bin 0 has theta 90 degrees and
            // bin 1 has theta 0, which is east.
            const double theta = kPi / 2.0 - kTwoPi * j / nDir;
            const Complex e1 = Polar(-theta);
            const Complex e2 = Polar(-2.0 * theta);
            const Complex dn = Complex(1.0) - phi1 * e1 - phi2 * e2;
            // Dividing by nDir makes each value the share of one bin, so a row adds up to about 1.
            const double value = nm / Norm(dn) / nDir;
            // A single bad bin voids the row. The second loop then overwrites the bins already
            // written.
            if (!std::isfinite(value))
                rowValid = false;
            kept[j] = static_cast<float>(value);
        }
        for (int j = 0; j < nDir; ++j) {
            if (!rowValid)
                kept[j] = kMissing;
            // Negative values are raised to 0 for the caller, while the kept copy retains them.
            out.values[i][j] = !rowValid ? kMissing : (kept[j] < 0.0f ? 0.0f : kept[j]);
        }
    }
}

void GetFullDirSpectraWithEnergy(const WaveState& s, WaveDirSpectrum& out)
{
    const int nFreq = FreqCount(s);
    const int nDir = DirCount(s);
    // Frequencies from dirCutIdx upwards are reported as missing, whatever the kept row holds.
    for (int i = 0; i < nFreq; ++i)
        for (int j = 0; j < nDir; ++j)
            out.values[i][j] = (i < s.dirCutIdx && !IsMissing(s.dirSpecKept[i][j]))
                                   ? s.dirSpecKept[i][j] * s.energySpec[i]
                                   : kMissing;
}

void GetDirectionalSpectrum(const WaveState& s, WaveSpectrum& rec)
{
    const int nFreq = FreqCount(s);
    for (int i = 0; i < nFreq; ++i) {
        const double c1 = rec.C1[i], c2 = rec.C2[i];
        double d = Wrap360((kPi / 2.0 - std::atan2(c2, c1)) * kRadToDeg);
        if (s.reverseDir) {
            d -= 180.0;
            if (d < 0.0)
                d += 360.0;
        }
        rec.direction[i] = static_cast<float>(d);
        rec.spread[i] = SpreadOf(c1, c2);
    }
}

void SetFourierCoefficientSpectra(WaveState& s, WaveSpectrum& rec)
{
    // The count comes from the caller's record, so it is limited to the array size first.
    const int n = ClampInt(rec.nFreq, 0, kMaxFreq);
    for (int i = 0; i < n; ++i) {
        const float c1 = rec.C1[i], c2 = rec.C2[i];
        if (std::fabs(c1 - kMissing) < kMissingTolerance || std::fabs(c2 - kMissing) < kMissingTolerance ||
            !std::isfinite(c1) || !std::isfinite(c2)) {
            MarkDirectionMissing(s, i);
        } else {
            // The record holds -b1, -a1, -a2 and b2 in C1 to C4, so the signs and the order are
            // undone here.
            s.fourierB1[i] = -c1;
            s.fourierA1[i] = -c2;
            s.fourierA2[i] = -rec.C3[i];
            s.fourierB2[i] = rec.C4[i];
            s.dirMean[i] = DirectionOf(s, s.fourierA1[i], s.fourierB1[i]);
            s.dirSpread[i] = SpreadOf(s.fourierA1[i], s.fourierB1[i]);
        }
        // Direction and spread go back into the record, so the caller sees what the state now
        // holds, including the missing value.
        rec.direction[i] = s.dirMean[i];
        rec.spread[i] = s.dirSpread[i];
    }
}

} // namespace swellkit
