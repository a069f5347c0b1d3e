#include "LinearWaveTheory.h"

#include "WaveMath.h"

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

int UsableFreqCount(const WaveState& s) { return ClampInt(s.nFreq, 0, kMaxFreq); }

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
    const int n = UsableFreqCount(s);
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
    if (n < 0 || n >= UsableFreqCount(s))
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

void ComputeDirectionalTransfer(WaveState& s, int n)
{
    if (n < 0 || n >= UsableFreqCount(s))
        return;
    ComputeSensorTransfer(s, n);

    const int nChan = ClampInt(s.nChan, 0, kMaxChan);
    const int nDir = ClampInt(s.nDir, 1, kMaxDir);
    const double k = s.waveNumber[n];
    for (int m = 0; m < nDir; ++m) {
        const double theta = kTwoPi * m / nDir;
        const double cs = std::cos(theta);
        const double sn = std::sin(theta);
        for (int ch = 0; ch < nChan; ++ch) {
            // A channel at the horizontal origin (pressure, a level surface track) has no phase.
            const bool atOrigin = s.chanPosX[ch] == 0.0f && s.chanPosY[ch] == 0.0f;
            const double phi = atOrigin ? 0.0 : k * (s.chanPosX[ch] * cs + s.chanPosY[ch] * sn);
            const double ePhiRe = atOrigin ? 1.0 : std::cos(phi);
            const double ePhiIm = atOrigin ? 0.0 : std::sin(phi);
            double re = 0.0;
            double im = 0.0;
            switch (s.chanType[ch]) {
            case WAVE_CHANNEL_AST:
                re = ePhiRe;
                im = ePhiIm;
                break;
            case WAVE_CHANNEL_VELOCITY: {
                // (A - iB) e^{i phi}: horizontal velocity in phase, vertical a quarter period ahead.
                const double a = s.velTransferH[ch] * (cs * s.chanDirX[ch] + sn * s.chanDirY[ch]);
                const double b = s.velTransferV[ch] * static_cast<double>(s.chanDirZ[ch]);
                re = a * ePhiRe + b * ePhiIm;
                im = a * ePhiIm - b * ePhiRe;
                break;
            }
            case WAVE_CHANNEL_PRESSURE:
                re = s.pressTransfer[n];
                break;
            default:
                break;
            }
            s.transferRe[ch][m] = re;
            s.transferIm[ch][m] = im;
        }
    }
}

} // namespace swellkit
