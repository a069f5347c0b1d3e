#include "wavelib/src/LinearWaveTheory.h"

#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr double kTransferFloor = 0.00033546262790251185; // exp(-8)
constexpr int kMaxNewtonSteps = 20;
constexpr double kNewtonTolerance = 1e-5;
constexpr double kOverflowArg = 700.0; // cosh and sinh stay finite below this

// cosh(d) / sinh(x) for x > 0, also where both would overflow.
double CoshOverSinh(double d, double x)
{
    if (x < kOverflowArg && std::fabs(d) < kOverflowArg)
        return std::cosh(d) / std::sinh(x);
    return (std::exp(d - x) + std::exp(-d - x)) / (1.0 - std::exp(-2.0 * x));
}

// sinh(d) / sinh(x) for x > 0, also where both would overflow.
double SinhOverSinh(double d, double x)
{
    if (x < kOverflowArg && std::fabs(d) < kOverflowArg)
        return std::sinh(d) / std::sinh(x);
    return (std::exp(d - x) - std::exp(-d - x)) / (1.0 - std::exp(-2.0 * x));
}

// cosh(a) / cosh(b), also where both would overflow.
double CoshOverCosh(double a, double b)
{
    if (std::fabs(a) < kOverflowArg && std::fabs(b) < kOverflowArg)
        return std::cosh(a) / std::cosh(b);
    const double bb = std::fabs(b);
    return (std::exp(std::fabs(a) - bb) + std::exp(-std::fabs(a) - bb)) / (1.0 + std::exp(-2.0 * bb));
}

// Newton's method on the dispersion relation with a current, from the larger of the deep- and
// shallow-water wave numbers.
double NewtonWaveNumber(double k0, double omega, double u, double h)
{
    const float startR = static_cast<float>(std::max(k0, std::sqrt(k0 / std::fabs(h))));
    const float u2 = static_cast<float>(u) * static_cast<float>(u);
    double r = startR;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        const double t = std::tanh(r * h);
        const double c = std::cosh(r * h);
        const double f = k0 - 2.0 * omega * r * u / kGravity + r * r * u * u / kGravity - r * t;
        const double fd = 2.0 * r * u2 / kGravity - 2.0 * omega * u / kGravity - t - r * h / (c * c);
        if (fd == 0.0)
            break;
        const double next = r - f / fd;
        if (!std::isfinite(next) || next == 0.0)
            break; // keep the last finite iterate
        const bool converged = std::fabs((r - next) / next) < kNewtonTolerance;
        r = next;
        if (converged)
            break;
    }
    return r;
}

} // namespace

void SolveDispersion(WaveState& s)
{
    const int n = FreqCount(s);
    const double h = s.depth;
    if (!(h > 0.0) || !std::isfinite(h)) {
        for (int i = 0; i < n; ++i)
            s.waveNumber[i] = 0.0f;
        s.nFreqUsed = 0;
        return;
    }

    for (int i = 0; i < n; ++i) {
        const double f = s.freq[i];
        const double omega = kTwoPi * f;
        const double k0 = kTwoPi * f * 2.0 * kPi * f / kGravity;
        if (!(k0 > 0.0) || !std::isfinite(k0)) {
            s.waveNumber[i] = 0.0f;
            continue;
        }
        s.waveNumber[i] = static_cast<float>(k0 / std::tanh(k0 * std::fabs(h)));

        const double u = s.currentAlongWave[i];
        if (-8.0 * kPi * f * u / kGravity > 1.0) {
            s.nFreqUsed = i;
            s.waveNumber[i] = 0.0f;
            return;
        }
        s.waveNumber[i] = static_cast<float>(NewtonWaveNumber(k0, omega, u, h));
    }
}

void ComputeSensorTransfer(WaveState& s, int n)
{
    if (n < 0 || n >= FreqCount(s))
        return;
    const int nChan = ClampInt(s.nChan, 0, kMaxChan);
    const float k = s.waveNumber[n];
    const float h = s.depth;
    const double omega = kTwoPi * s.freq[n];
    const float kh = k * h;
    const bool attenuates = kh > 0.0f && std::isfinite(kh);

    for (int c = 0; c < nChan; ++c) {
        double vh = kTransferFloor;
        double vv = 0.0;
        if (attenuates) {
            const double d = (h - std::fabs(s.chanPosZ[c])) * static_cast<double>(k);
            vh = omega * CoshOverSinh(d, kh);
            vv = omega * SinhOverSinh(d, kh);
        }
        s.velTransferH[c] = static_cast<float>(vh < kTransferFloor ? kTransferFloor : vh);
        s.velTransferV[c] = static_cast<float>(vv);
    }

    const double heave = nChan > 0 ? DivOr(s.velTransferV[0], omega, 0.0) : 0.0;
    s.heaveTransferSq[n] = static_cast<float>(heave * heave);

    double pt = kTransferFloor;
    if (std::isfinite(kh)) {
        const double above = static_cast<double>(k) * (h - std::fabs(s.meanPress));
        pt = CoshOverCosh(above, kh);
    }
    s.pressTransfer[n] = static_cast<float>(pt < kTransferFloor ? kTransferFloor : pt);
}

void PrepareDirectionTables(WaveState& s)
{
    const int nDir = ClampInt(s.nDir, 1, kMaxDir);
    if (s.dirTableCount == nDir)
        return;
    const int nPad = (nDir + 1) & ~1;
    for (int m = 0; m < nDir; ++m) {
        const double theta = kTwoPi * m / nDir;
        s.dirCos[m] = std::cos(theta);
        s.dirSin[m] = std::sin(theta);
        s.dirCos2[m] = std::cos(2.0 * theta);
        s.dirSin2[m] = std::sin(2.0 * theta);
    }
    for (int m = nDir; m < nPad; ++m) {
        s.dirCos[m] = s.dirCos2[m] = 1.0;
        s.dirSin[m] = s.dirSin2[m] = 0.0;
    }
    s.dirTableCount = nDir;
}

void ComputeDirectionalTransfer(WaveState& s, int n)
{
    if (n < 0 || n >= FreqCount(s))
        return;
    ComputeSensorTransfer(s, n);

    const int nChan = ClampInt(s.nChan, 0, kMaxChan);
    const int nDir = ClampInt(s.nDir, 1, kMaxDir);
    // Phase loops run over an even count of directions, two at a time; the slot past an odd count
    // holds direction 0 and its results are not kept.
    const int nPad = (nDir + 1) & ~1;
    PrepareDirectionTables(s);
    const double k = s.waveNumber[n];
    s.productsCurrent = 0;
    s.transferOpposite = nDir % 2 == 0 ? nChan : 0;
    for (int ch = 0; ch < nChan; ++ch) {
        double* outRe = s.transferRe[ch];
        double* outIm = s.transferIm[ch];
        const double x = s.chanPosX[ch];
        const double y = s.chanPosY[ch];
        // A channel at the horizontal origin (pressure, a level surface track) has no phase.
        const bool atOrigin = s.chanPosX[ch] == 0.0f && s.chanPosY[ch] == 0.0f;
        // e^{i phi} of every direction; the fast sine and cosine hold while every phase is below
        // |k| (|x| + |y|), well inside their range.
        double ePhiRe[kMaxDir], ePhiIm[kMaxDir];
        if (atOrigin) {
            for (int m = 0; m < nPad; ++m) {
                ePhiRe[m] = 1.0;
                ePhiIm[m] = 0.0;
            }
        } else if (std::fabs(k) * (std::fabs(x) + std::fabs(y)) < 9.0e4) {
            // With an even count, direction m + nDir / 2 is opposite to m: its phase is -phi and
            // its e^{i phi} the conjugate, which saves half of the sines and cosines.
            const int half = nDir % 2 == 0 ? nDir / 2 : nPad;
            for (int m = 0; m < half; ++m)
                SinCosReduced(k * (x * s.dirCos[m] + y * s.dirSin[m]), ePhiIm[m], ePhiRe[m]);
            for (int m = half; m < nPad; ++m) {
                ePhiRe[m] = ePhiRe[m - half];
                ePhiIm[m] = -ePhiIm[m - half];
            }
        } else {
            for (int m = 0; m < nPad; ++m)
                SinCos(k * (x * s.dirCos[m] + y * s.dirSin[m]), ePhiIm[m], ePhiRe[m]);
        }
        // The opposite direction conjugates e^{i phi} and turns the horizontal velocity.
        s.transferSign[ch] = s.chanType[ch] == WAVE_CHANNEL_VELOCITY ? -1 : 1;
        switch (s.chanType[ch]) {
        case WAVE_CHANNEL_AST:
            for (int m = 0; m < nDir; ++m) {
                outRe[m] = ePhiRe[m];
                outIm[m] = ePhiIm[m];
            }
            break;
        case WAVE_CHANNEL_VELOCITY: {
            // (A - iB) e^{i phi}: horizontal velocity in phase, vertical a quarter period ahead.
            const double h = s.velTransferH[ch];
            const double b = s.velTransferV[ch] * static_cast<double>(s.chanDirZ[ch]);
            const double dx = s.chanDirX[ch];
            const double dy = s.chanDirY[ch];
            // With an even count the opposite direction has -conj of the transfer.
            const int count = nDir % 2 == 0 ? nDir / 2 : nDir;
            for (int m = 0; m < count; ++m) {
                const double a = h * (s.dirCos[m] * dx + s.dirSin[m] * dy);
                outRe[m] = a * ePhiRe[m] + b * ePhiIm[m];
                outIm[m] = a * ePhiIm[m] - b * ePhiRe[m];
            }
            for (int m = count; m < nDir; ++m) {
                outRe[m] = -outRe[m - count];
                outIm[m] = outIm[m - count];
            }
            break;
        }
        case WAVE_CHANNEL_PRESSURE:
            for (int m = 0; m < nDir; ++m) {
                outRe[m] = s.pressTransfer[n];
                outIm[m] = 0.0;
            }
            break;
        default:
            for (int m = 0; m < nDir; ++m)
                outRe[m] = outIm[m] = 0.0;
            break;
        }
    }
}

} // namespace swellkit
