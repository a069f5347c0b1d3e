// Synthetic wave bursts from linear wave theory, for the wave library's tests and benchmark.
//
// A burst is a sum of wave components, each at an FFT bin frequency of the burst so that its
// periodogram is exact. Every channel is sampled as the library models it: the pressure sensor at
// the horizontal origin, each beam's velocity at its cell along the beam, the surface track at the
// point its beam meets the surface, all in the library's channel frame, and each channel at its own
// sampling offset behind the sample time. The series are then expressed in the requested
// coordinate system through the library's own orientation matrices, so that its conversions give
// back exactly the modelled channels. Only the public records are used.
#pragma once

#include "wavelib/include/Swellkit64.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace swellkit::test {

struct WaveComponent {
    double freq;      // Hz, a bin frequency of the burst
    double amplitude; // m
    double dirDeg;    // compass direction the component travels toward
    double phase;     // radians
};

struct BurstSpec {
    int method = WAVE_METHOD_PUV;
    int coordSys = COORD_ENU;
    int spectrumType = WAVE_SPECTRUM_PRESSURE;
    int beamMask = 7;
    int numDirections = 90;
    bool reverse = false;
    int kind = 3;
    int rateCode = 2;        // 2 Hz
    float headFreq = 1e6f;   // Hz
    int samples = 2048;
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f; // degrees
    float dirOffset = 0.0f;  // degrees
    double meanPress = 8.0;  // m of water above the pressure sensor
    double mountHeight = 0.5; // m
    int16_t cellDistCount = 175; // with cell size count 0: a 4.00 m cell range
    float startFreq = 0.02f, endFreq = 0.5f, astStartFreq = 0.02f, astEndFreq = 1.0f, freqStep = 0.01f;
    int smoothing = 32;
    // Mean current (m/s, east and north) added to every velocity.
    double currentEast = 0.0, currentNorth = 0.0;
    // Amplitude of independent white noise on every channel (m/s for velocities, m otherwise):
    // a little keeps the cross-spectral matrix of a single wave train of full rank.
    double noise = 0.0;
    std::vector<WaveComponent> waves;
};

struct SyntheticBurst {
    WaveInstrumentConfig config{};
    WaveProcPar par{};
    WaveHeader header{};
    std::vector<WaveSample> samples;
};

// A three-beam head, 25 degrees from vertical, in units of 1/4096.
inline constexpr int16_t kTestHeadMatrix[9] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};

inline constexpr double kPiD = 3.141592653589793;
inline constexpr double kDeg = kPiD / 180.0;
inline constexpr double kG = 9.81;

// ---- Spectra and spreading -----------------------------------------------------------------------

// JONSWAP spectral density shape (unscaled) at f.
inline double JonswapShape(double f, double fp, double gamma)
{
    if (f <= 0.0)
        return 0.0;
    const double sigma = f <= fp ? 0.07 : 0.09;
    const double r = std::exp(-(f - fp) * (f - fp) / (2.0 * sigma * sigma * fp * fp));
    return std::pow(f, -5.0) * std::exp(-1.25 * std::pow(fp / f, 4.0)) * std::pow(gamma, r);
}

// Offsets (radians) of `count` equally weighted directions that stand for a cos^2s(theta/2)
// distribution: its quantiles, scaled so that their mean resultant is exactly s / (s + 1) and thus
// their directional spread that of the distribution. Ordered in pairs of opposite sign.
inline std::vector<double> SpreadOffsets(double s, int count)
{
    const int grid = 20000;
    std::vector<double> cdf(grid + 1, 0.0);
    for (int i = 1; i <= grid; ++i) {
        const double th = -kPiD + 2.0 * kPiD * (i - 0.5) / grid;
        cdf[i] = cdf[i - 1] + std::pow(std::cos(th / 2.0), 2.0 * s);
    }
    std::vector<double> q(count);
    for (int k = 0; k < count; ++k) {
        const double target = (k + 0.5) / count * cdf[grid];
        int i = 1;
        while (i < grid && cdf[i] < target)
            ++i;
        const double frac = (target - cdf[i - 1]) / (cdf[i] - cdf[i - 1]);
        q[k] = -kPiD + 2.0 * kPiD * (i - 1 + frac) / grid;
    }
    const double r1 = s / (s + 1.0);
    double lo = 0.0, hi = 3.0;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        double c = 0.0;
        for (double v : q)
            c += std::cos(mid * v);
        (c / count > r1 ? lo : hi) = mid;
    }
    for (double& v : q)
        v *= 0.5 * (lo + hi);
    std::vector<double> ordered;
    for (int a = count / 2, b = count / 2 - 1; b >= 0; ++a, --b) {
        ordered.push_back(q[a]);
        ordered.push_back(q[b]);
    }
    if (count % 2)
        ordered.push_back(q[count - 1]);
    return ordered;
}

// Components of a JONSWAP sea, one per bin from fLo to fHi, each travelling toward its own direction
// so that every `offsets.size()` consecutive bins carry the whole spreading.
inline std::vector<WaveComponent> JonswapSea(double hm0, double tp, double gamma, double meanDirDeg,
                                             const std::vector<double>& offsets, double binWidth,
                                             double fLo = 0.03, double fHi = 0.6, uint32_t seed = 1)
{
    std::vector<WaveComponent> waves;
    double total = 0.0;
    for (int k = 1; k * binWidth <= fHi; ++k) {
        const double f = k * binWidth;
        if (f < fLo)
            continue;
        waves.push_back({f, JonswapShape(f, 1.0 / tp, gamma), 0.0, 0.0});
        total += waves.back().amplitude * binWidth;
    }
    const double scale = (hm0 / 4.0) * (hm0 / 4.0) / total;
    uint32_t state = seed;
    for (size_t i = 0; i < waves.size(); ++i) {
        WaveComponent& w = waves[i];
        w.amplitude = std::sqrt(2.0 * w.amplitude * scale * binWidth);
        const double offset = offsets.empty() ? 0.0 : offsets[i % offsets.size()];
        w.dirDeg = meanDirDeg + offset / kDeg;
        state = state * 1664525u + 1013904223u;
        w.phase = 2.0 * kPiD * (state >> 8) / double(1u << 24);
    }
    return waves;
}

// Variance-based significant height of a set of components.
inline double Hm0Of(const std::vector<WaveComponent>& waves)
{
    double m0 = 0.0;
    for (const WaveComponent& w : waves)
        m0 += w.amplitude * w.amplitude / 2.0;
    return 4.0 * std::sqrt(m0);
}

// ---- Geometry ----------------------------------------------------------------------------------

struct Mat3 {
    double m[3][3];
};

inline Mat3 Mul(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                c.m[r][k] += a.m[r][j] * b.m[j][k];
    return c;
}

inline Mat3 Inverse(const Mat3& a)
{
    const auto& m = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

inline void Apply(const Mat3& a, const double u[3], double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = a.m[r][0] * u[0] + a.m[r][1] * u[1] + a.m[r][2] * u[2];
}

// The library's orientation matrices for a head-matrix instrument.
struct Frames {
    Mat3 hdT, hdTHm, hm, m, w; // w = (A0 T Hm)^-1: its rows are the beam directions
    double v[3];               // vertical beam direction
};

inline Frames MakeFrames(const BurstSpec& b)
{
    const double p = b.pitch * kDeg, r = b.roll * kDeg, psi = (b.heading - 90.0) * kDeg;
    const Mat3 t = {{{std::cos(p), -std::sin(p) * std::sin(r), -std::cos(r) * std::sin(p)},
                     {0, std::cos(r), -std::sin(r)},
                     {std::sin(p), std::sin(r) * std::cos(p), std::cos(r) * std::cos(p)}}};
    const Mat3 hd = {{{std::cos(psi), std::sin(psi), 0}, {-std::sin(psi), std::cos(psi), 0}, {0, 0, 1}}};
    const Mat3 a0 = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    Frames f{};
    for (int i = 0; i < 9; ++i)
        f.hm.m[i / 3][i % 3] = kTestHeadMatrix[i] / 4096.0;
    f.hdT = Mul(hd, t);
    f.hdTHm = Mul(f.hdT, f.hm);
    f.m = Mul(Mul(a0, t), f.hm);
    f.w = Inverse(f.m);
    f.v[0] = std::sin(r);
    f.v[1] = -std::cos(r) * std::sin(p);
    f.v[2] = std::cos(r) * std::cos(p);
    return f;
}

// Wave number of linear wave theory at depth h, by Newton's method in double precision.
inline double WaveNumberOf(double f, double h)
{
    const double omega = 2.0 * kPiD * f;
    double k = omega * omega / kG;
    for (int i = 0; i < 100; ++i) {
        const double t = std::tanh(k * h);
        const double fn = kG * k * t - omega * omega;
        const double d = kG * t + kG * k * h * (1.0 - t * t);
        const double next = k - fn / d;
        if (std::fabs(next - k) < 1e-15 * k)
            return next;
        k = next;
    }
    return k;
}

// ---- The burst -----------------------------------------------------------------------------------

// x(n) = Re sum_k X[k] exp(+2 pi i k n / N) for a power-of-two N, by an in-place radix-2 transform.
inline std::vector<double> RealPartOfInverse(std::vector<double> re, std::vector<double> im)
{
    const size_t n = re.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double a = 2.0 * kPiD / len;
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const double wr = std::cos(a * k), wi = std::sin(a * k);
                const size_t p = i + k, q = i + k + len / 2;
                const double tr = re[q] * wr - im[q] * wi, ti = re[q] * wi + im[q] * wr;
                re[q] = re[p] - tr;
                im[q] = im[p] - ti;
                re[p] += tr;
                im[p] += ti;
            }
        }
    }
    return re;
}

// One wave component as the channels see it.
struct SeaComponent {
    int bin;        // bin of the burst's transform
    double omega, k, a, cosT, sinT, phase;
};

// A channel's response to each component: elevation, velocity projected on a beam direction, or
// pressure, at a point (x, y, depth z below the surface), sampled tau seconds behind.
struct Probe {
    enum Kind { Elevation, Velocity, Pressure } kind;
    double x, y, z;
    double dir[3]; // unit direction the velocity is projected on (channel frame)
    double tau;
};

// Series of n samples of one probe. The bin spacing is that of the burst, also for the surface track
// at twice the rate and twice the length.
inline std::vector<double> ProbeSeries(const std::vector<SeaComponent>& sea, double depth, const Probe& p, int n)
{
    std::vector<double> re(n, 0.0), im(n, 0.0);
    for (const SeaComponent& c : sea) {
        // Complex amplitude relative to exp(i omega t): a exp(i phase) exp(-i k.x) times the
        // channel's transfer, delayed by tau.
        const double arg = c.phase - c.k * (p.x * c.cosT + p.y * c.sinT) - c.omega * p.tau;
        double gr = 1.0, gi = 0.0;
        if (p.kind == Probe::Velocity) {
            const double above = depth - std::fabs(p.z);
            const double sh = std::sinh(c.k * depth);
            const double gh = c.omega * std::cosh(c.k * above) / sh;
            const double gv = c.omega * std::sinh(c.k * above) / sh;
            gr = gh * (c.cosT * p.dir[0] + c.sinT * p.dir[1]);
            gi = gv * p.dir[2]; // the vertical velocity leads the elevation by a quarter period
        } else if (p.kind == Probe::Pressure) {
            gr = std::cosh(c.k * (depth - std::fabs(p.z))) / std::cosh(c.k * depth);
        }
        const double ar = c.a * std::cos(arg), ai = c.a * std::sin(arg);
        const size_t bin = static_cast<size_t>(c.bin);
        if (bin >= re.size())
            continue;
        re[bin] += ar * gr - ai * gi;
        im[bin] += ar * gi + ai * gr;
    }
    return RealPartOfInverse(std::move(re), std::move(im));
}

// The instrument's configuration, the processing parameters and the burst header a BurstSpec describes.
inline void SetBurstSettings(const BurstSpec& b, SyntheticBurst& out)
{
    WaveInstrumentConfig& c = out.config;
    c.noiseCount = 1000000; // a negligible velocity noise level
    c.rateCode = b.rateCode;
    c.samplesPerBurst = b.samples;
    c.headFrequency = b.headFreq;
    c.beamAngle = 25.0f;
    c.instrumentKind = b.kind;
    c.coordSystem = b.coordSys;
    std::memcpy(c.headMatrix, kTestHeadMatrix, sizeof kTestHeadMatrix);
    c.blankingCount = 10;

    WaveProcPar& p = out.par;
    p.method = b.method;
    p.startFreq = b.startFreq;
    p.endFreq = b.endFreq;
    p.astStartFreq = b.astStartFreq;
    p.astEndFreq = b.astEndFreq;
    p.freqStep = b.freqStep;
    p.mountingHeight = static_cast<float>(b.mountHeight);
    p.directionOffset = b.dirOffset;
    p.crossSmoothing = p.autoSmoothing = b.smoothing;
    p.spectrumType = b.spectrumType;
    p.beamMask = b.beamMask;
    p.numDirections = b.numDirections;
    p.reverse = b.reverse ? 1 : 0;

    WaveHeader& h = out.header;
    h.samples = static_cast<uint16_t>(b.samples);
    h.cellDistanceCount = b.cellDistCount;
    h.cellSizeCount = 0;
    h.heading = b.heading;
    h.pitch = b.pitch;
    h.roll = b.roll;
}

// The sea's components in the channel frame: the library adds its heading reference to the
// directions it finds.
inline std::vector<SeaComponent> SeaOf(const BurstSpec& b, bool mlm, int n, double fs, double depth)
{
    const double headingRef = (mlm && b.coordSys != COORD_ENU) ? b.heading + b.dirOffset : b.dirOffset;
    std::vector<SeaComponent> sea;
    for (const WaveComponent& w : b.waves) {
        const double theta = (90.0 - (w.dirDeg - headingRef)) * kDeg;
        const int bin = static_cast<int>(std::lround(w.freq * n / fs));
        sea.push_back({bin, 2.0 * kPiD * w.freq, WaveNumberOf(w.freq, depth), w.amplitude, std::cos(theta),
                       std::sin(theta), w.phase});
    }
    return sea;
}

// The matrix from the channel frame to the recorded velocities, and the current in them.
inline void InputFrame(const BurstSpec& b, const Frames& fr, bool mlm, Mat3& toInput, double curIn[3])
{
    const double cur[3] = {b.currentEast, b.currentNorth, 0.0};
    if (mlm) {
        // Beams to the input: earth of an instrument at heading 0, instrument axes, or beams.
        const Mat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        toInput = b.coordSys == COORD_ENU ? fr.m : (b.coordSys == COORD_XYZ ? fr.hm : id);
        const Mat3 curTo = b.coordSys == COORD_ENU ? id
                                                   : (b.coordSys == COORD_XYZ ? Inverse(fr.hdT) : Inverse(fr.hdTHm));
        Apply(curTo, cur, curIn);
    } else {
        const Mat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        toInput = b.coordSys == COORD_XYZ ? Inverse(fr.hdT) : (b.coordSys == COORD_BEAM ? Inverse(fr.hdTHm) : id);
        Apply(toInput, cur, curIn);
    }
}

inline SyntheticBurst MakeBurst(const BurstSpec& b)
{
    SyntheticBurst out;
    SetBurstSettings(b, out);

    const int n = b.samples; // a power of two
    const double fs = b.rateCode == 0 ? 0.75 : b.rateCode;
    const double cellPos = std::floor(b.cellDistCount * 100 * 0.02288818359375) * 0.01;
    const double depth = static_cast<float>(b.meanPress + b.mountHeight);
    const double pressureTau = b.rateCode == 2 ? 0.17 : (b.rateCode == 1 ? 0.42 : 0.587);
    const double meanPress = b.meanPress;
    const bool mlm = b.method == WAVE_METHOD_MLM || b.method == WAVE_METHOD_MLM_AST;
    const bool ast = b.method == WAVE_METHOD_SUV || b.method == WAVE_METHOD_MLM_AST;
    const Frames fr = MakeFrames(b);

    const std::vector<SeaComponent> sea = SeaOf(b, mlm, n, fs, depth);

    const std::vector<double> pressure =
        ProbeSeries(sea, depth, {Probe::Pressure, 0, 0, meanPress, {0, 0, 0}, pressureTau}, n);

    // Velocity series in the channel frame: MLM beams at their cells, slot c sampled c x 0.0625 s
    // behind; PUV and SUV earth components above the pressure sensor at the first cell's depth.
    // The head has three beams: its fourth velocity is recorded as zeros.
    std::vector<double> chan[3];
    if (mlm) {
        int slot = 0;
        for (int beam = 0; beam < 3; ++beam) {
            if (!((b.beamMask >> beam) & 1)) {
                chan[beam].assign(n, 0.0);
                continue;
            }
            const double* d = fr.w.m[beam];
            chan[beam] = ProbeSeries(sea, depth,
                                     {Probe::Velocity, d[0] * cellPos, d[1] * cellPos, meanPress - d[2] * cellPos,
                                      {d[0], d[1], d[2]}, slot * 0.0625},
                                     n);
            ++slot;
        }
    } else {
        const double z = meanPress - fr.w.m[0][2] * cellPos;
        for (int comp = 0; comp < 3; ++comp) {
            Probe pr{Probe::Velocity, 0, 0, z, {0, 0, 0}, comp * 0.0625};
            pr.dir[comp] = 1.0;
            chan[comp] = ProbeSeries(sea, depth, pr, n);
        }
    }

    // Surface track: two distances per sample at twice the sample rate, along the vertical beam to
    // where the library places its surface point.
    std::vector<double> astSeries;
    double vz = 1.0;
    if (ast) {
        vz = (b.method == WAVE_METHOD_SUV && b.coordSys == COORD_ENU) ? 1.0 : fr.v[2];
        const double ax = b.method == WAVE_METHOD_MLM_AST ? fr.v[0] * meanPress : 0.0;
        const double ay = b.method == WAVE_METHOD_MLM_AST ? fr.v[1] * meanPress : 0.0;
        astSeries = ProbeSeries(sea, depth, {Probe::Elevation, ax, ay, 0, {0, 0, 0}, 0.1875}, 2 * n);
    }

    uint32_t noiseState = 12345u;
    auto noise = [&]() {
        noiseState = noiseState * 1664525u + 1013904223u;
        return b.noise * ((noiseState >> 8) / double(1u << 23) - 1.0);
    };
    Mat3 toInput{};
    double curIn[3] = {0, 0, 0};
    InputFrame(b, fr, mlm, toInput, curIn);

    out.samples.resize(n);
    for (int i = 0; i < n; ++i) {
        WaveSample& s = out.samples[i];
        s.valid = 1;
        s.amplitude[0] = s.amplitude[1] = s.amplitude[2] = 100;
        s.pressure = static_cast<float>(meanPress + pressure[i] + noise());
        double u[3] = {chan[0][i] + noise(), chan[1][i] + noise(), chan[2][i] + noise()};
        double in[3];
        Apply(toInput, u, in);
        s.velocity1 = static_cast<float>(in[0] + curIn[0]);
        s.velocity2 = static_cast<float>(in[1] + curIn[1]);
        s.velocity3 = static_cast<float>(in[2] + curIn[2]);
        noise(); // drawn for the missing fourth beam all the same, so that the later noise stays as it was
        s.velocity4OrAst2 = 0.0f;
        if (ast) {
            s.astDistance1 = static_cast<float>((meanPress + astSeries[2 * i] + noise()) / vz);
            s.velocity4OrAst2 = static_cast<float>((meanPress + astSeries[2 * i + 1] + noise()) / vz);
        }
    }
    return out;
}

} // namespace swellkit::test
