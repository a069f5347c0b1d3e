// Deployment predictions of CConfig: average power, energy and battery utilisation over the
// deployment, velocity precision and range, recorder memory use and the size of the wave
// records of a burst. The constants are those of the instrument's power and record model.
//
// A configuration read from a file may hold 0 in the pings word, T4, T5, the lags or the
// intervals. Every such division goes through GuardedDiv and gives 0 for its term, so a
// damaged configuration predicts finite numbers (mostly 0) and never faults.
#include "records/Config.h"

#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPathConstant = 0.00372314453125;
constexpr double kLongPathTerm = 0.003204345703125;
constexpr double kSecondsPerDay = 86400.0;
// Steps of the calendar walk: a deployment of 2000 years still ends well inside it, and a
// damaged calendar can never hold the walk.
constexpr int kCalendarStepLimit = 4096;

// Power level as an index into the four-entry tables.
int Level(int level) { return std::clamp(level, 0, 3); }

// Record size of the catalogue with beams and cells kept in the range the catalogue's
// arithmetic holds.
double Expected(unsigned id, int beams, int cells)
{
    return GetExpectedRecordSize(id, SaturateCast<uint8_t>(beams), SaturateCast<uint16_t>(cells));
}

double Predicted(unsigned id, int n)
{
    return GetPredictedRecordSize(id, SaturateCast<uint16_t>(n));
}

// Level tables in mW by power level 0..3.
constexpr double kProfilerLevels[4] = {20000.0, 10000.0, 2500.0, 1000.0};
constexpr double kWaveProfilerLevels[4] = {30000.0, 24000.0, 8700.0, 5400.0};
constexpr double kLargeProfilerLevels[4] = {60000.0, 30000.0, 10000.0, 3000.0};
constexpr double kCurrentMeterLevels[4] = {1.2, 0.68, 0.23, 0.11};

const double* ProfilerLevels(int kind)
{
    switch (kind) {
    case INSTRUMENT_TYPE_WAVE_PROFILER: return kWaveProfilerLevels;
    case INSTRUMENT_TYPE_LARGE_PROFILER: return kLargeProfilerLevels;
    default: return kProfilerLevels;
    }
}

// The same calendar date one year later, Feb 29 becoming Feb 28; FALSE when it has no date.
bool AddYear(DATE& d)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(d, &st))
        return false;
    st.wYear = static_cast<WORD>(st.wYear + 1);
    if (st.wMonth == 2 && st.wDay == 29)
        st.wDay = 28;
    DATE next = 0.0;
    if (!SystemTimeToVariantTime(&st, &next))
        return false;
    d = next;
    return true;
}

// Whole hours from a to b, with half a second of tolerance.
int WholeHours(DATE a, DATE b)
{
    return CheckedFloatToInt<int>(std::floor((b - a) * 24.0 + 0.5 / 3600.0));
}

} // namespace

// ---- Power ---------------------------------------------------------------------------------

double CConfig::WaveProcessingPower(double days, double power) const
{
    if (!m_WaveStoreFlags[kWaveStoreWord68Bit14] || !m_WaveEnabled)
        return 0.0;
    const double seconds = days * kSecondsPerDay;
    const double bursts = std::max(std::trunc(GuardedDiv(seconds, m_WaveInterval)), 0.0);
    const double x = GuardedDiv(bursts * 9000.0, seconds);
    return std::max(x, power * 0.015);
}

namespace {

// The beams that ping: the profiler's alternative profile pings four.
int PingingBeams(const CConfig& c)
{
    return c.m_Kind == INSTRUMENT_TYPE_PROFILER && c.m_AltProfileFlag ? 4 : c.m_Beams;
}

// What the power model of every kind starts from.
struct PowerBasis {
    double M = 1.0;         // measurement interval, s, at least 1
    double A = 1.0;         // average interval, s, at least 1
    double Cr = 1.0;        // compass update rate, at least 1
    double D = 1.0;         // diagnostics interval, s, at least 1
    double Hd = 0.0;        // deployment hours
    int b = 0;              // beams that ping
    double L = 0.0;         // measurement load as a fraction
    double p = 1.0;         // pulse length, cm, at least 1
    int Pl = 0;             // power level as a table index
    bool hr = false;        // high-resolution profiler
    double modemTerm = 0.0; // energy of the modem over the deployment
};

PowerBasis PowerBasisOf(const CConfig& c)
{
    PowerBasis bs;
    bs.M = std::max<int>(c.m_MeasurementInterval, 1);
    bs.A = std::max<int>(c.m_AverageInterval, 1);
    bs.Cr = std::max<int>(c.m_CompassUpdateRate, 1);
    bs.D = std::max(c.m_DiagnosticsInterval, 1);
    bs.Hd = c.m_DeploymentDays * 24.0;
    bs.b = PingingBeams(c);
    bs.L = c.LoadFromPings(c.m_PingsWord, bs.b, c.m_FourHzMode) * 0.01;
    bs.p = std::max(c.CountToPulseLength(static_cast<int16_t>(c.m_T1)), 1.0);
    bs.Pl = Level(c.m_PowerLevel);
    bs.hr = c.m_HighResolution != 0;
    bs.modemTerm = c.m_ModemEnabled ? ((c.m_ModemLowPower ? 0.015 : 0.05) * 10.0 + 0.4995) / bs.M * bs.Hd : 0.0;
    return bs;
}

// The velocimeter: its pings and sampling, continuous or in bursts. Sets the power
// consumption and returns the energy.
double VelocimeterEnergy(CConfig& c, const PowerBasis& bs)
{
    const double M = bs.M;
    const double Hd = bs.Hd;
    const int Pl = bs.Pl;
    double x = c.m_T1;
    if (c.m_Lag2 != 0)
        x = (c.m_T1 + c.m_T1Lag2) * 0.5;
    x = x * 16.0 / 6000000.0 * GuardedDiv(32768.0, c.m_T4);
    double base = c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] ? 0.9 : 0.5;
    if (c.m_AnalogOutputEnabled == 1)
        base += 0.05;
    double w = 2.0 * x * (Pl <= 1 ? 20.0 : 4.0) + GuardedDiv((c.m_Lag1 / 480000.0 + 0.0003) * 0.465 * 32768.0, c.m_T4) +
               base + c.m_SamplingRate * 0.00409;
    double E;
    if (!c.m_BurstMode) {
        E = w * Hd;
    } else {
        const double s = GuardedDiv(c.m_BurstSamples, c.m_SamplingRate);
        w = (M - s - 2.0) * 0.00135 + 0.8 + s * w;
        E = (Hd / M) * w;
    }
    c.m_PowerConsumption = w;
    return E;
}

// The terms of a profiler's ping: its cells and paths (m), pings and ping rate.
struct PingTerms {
    const double* T = nullptr; // power by level
    double m = 0.0;            // cell size
    double o = 0.0;            // blanking
    double t = 0.0;            // cells
    double C = 0.0;            // profile length
    double u = 0.0;            // eight cell-length units
    double v = 0.0;            // blanking and cell in counts
    double w0 = 0.0;
    double G = 0.0;            // pings
    double Q = 0.0;            // pings a second
    double e1 = 0.0, e2 = 0.0, e3 = 0.0;
    double f = 0.0;
    double fixedTerm = 0.0;
};

PingTerms PingTermsOf(const CConfig& c, double Cr)
{
    PingTerms g;
    const bool twoBeam = c.m_Kind == INSTRUMENT_TYPE_TWO_BEAM_METER;
    g.T = ProfilerLevels(c.m_Kind);
    g.m = twoBeam ? c.m_CellLength * 0.01 : c.m_CellSize;
    g.o = c.m_Blanking * 0.01;
    g.t = c.m_Cells;
    g.C = g.t * g.m;
    const double F = c.m_HeadFrequency;
    g.u = GuardedDiv(750.0, F * 4.0 / 255.0) * 8.0;
    g.v = (g.o + g.m) * 32768.0 / 750.0;
    g.w0 = g.u / 750.0;
    g.G = c.m_PingsWord;
    g.Q = GuardedDiv(512.0, c.m_T5);
    const double k = twoBeam ? 0.0 : 55.6 / Cr;
    g.e1 = (g.o + g.m + g.C) / 750.0 + kPathConstant + g.w0;
    g.e2 = g.C / 750.0 + (g.v <= 106.0 ? (g.v + 122.0) / 32768.0 : kLongPathTerm);
    g.e3 = (g.u + g.C) / 750.0;
    g.f = g.m / 750.0;
    g.fixedTerm = 50.0 + GuardedDiv(8596.48, c.m_T5) + k;
    return g;
}

// The power of one ensemble's pings (J): the large profiler, the high-resolution profiler,
// or the other profilers with their Z cell.
double EnsemblePower(const CConfig& c, const PingTerms& g, int b, int Pl, bool hr)
{
    const double* T = g.T;
    const double m = g.m, o = g.o, t = g.t, C = g.C, v = g.v, G = g.G, Q = g.Q, f = g.f;
    if (c.m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER)
        return f * T[Pl] * Q * G * b + ((C + 3.0 + m + o) / 750.0) * 1000.0 + g.fixedTerm;
    if (hr) {
        const double G2 = c.m_Lag2 != 0 ? 2.0 * G : G;
        return (T[Pl] * f + C * 2.2 / 750.0 * 197.0) * G2 * Q * b +
               G2 * b * 0.01 * c.m_ReceiveRange / 750.0 * Q * 470.0 + Q * 0.18 * t * b / 750.0 * 197.0 + g.fixedTerm;
    }
    double J = (T[Pl] * f + g.e1 * 80.0 + g.e2 * 140.0 + g.e3 * 197.0) * Q * G * b + g.fixedTerm;
    if (c.m_ZCellEnabled) {
        const double Zs = c.m_ZCellSize;
        const double Zb = c.m_ZCellBlanking * 0.01;
        const double z = v > 106.0 ? kLongPathTerm : ((Zb + Zs) * 32768.0 / 750.0 + 122.0) / 32768.0;
        J += (f * T[Level(c.m_ZCellPowerLevel)] + ((2.0 * Zs + Zb) / 750.0 + kPathConstant + 0.000255) * 80.0 +
              (z + Zs / 750.0) * 140.0 + ((Zs + 0.19125) / 750.0) * 197.0) *
             b * G * Zs;
    }
    return J;
}

// The two-beam meter's stage pings and diagnostics added to the mean power K.
double WithStagePower(const CConfig& c, const PingTerms& g, int Pl, double M, double D, double K)
{
    const double* T = g.T;
    K += ((T[Level(c.m_StagePowerLevel)] * 0.11 / 750.0) * c.m_StageCells + 350.0) * c.m_StageWords[0] / M;
    if (c.m_DiagnosticsEnabled)
        K += ((T[Pl] * 0.2 / 750.0) * c.m_DiagnosticsPings * c.m_DiagnosticsBeams + 350.0) * c.m_DiagnosticsSamples / D;
    return K;
}

// The mean power of a profiler that samples wave bursts: the ensembles between the bursts,
// the bursts (wave cell and, with the surface track, its window) and the time in between.
double WaveBurstMeanPower(const CConfig& c, const PingTerms& g, double J, double A, double M)
{
    const double* T = g.T;
    const double o = g.o, u = g.u, w0 = g.w0;
    const bool waveProfiler = c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    const double N = c.m_WaveCellSize;
    const double gw = waveProfiler ? 25.0 : c.m_WaveCellPosition * 0.01;
    const double r = c.GetWaveSamplingRate(c.m_WaveDataKind);
    const double n = c.m_DiagnosticsPings;
    const double fw = waveProfiler ? 4.0 : 3.0;
    const double a = (gw + N) * 32768.0 / 750.0;
    const double al = (gw + 2.0 * N) / 750.0 + kPathConstant + w0;
    const double ak = a <= 106.0 ? (a + 122.0) / 32768.0 : kLongPathTerm;
    const double am = (u + N) / 750.0;
    const double one = N / 750.0 * T[Level(c.m_WavePowerLevel)] + al * 80.0 + (N / 750.0 + ak) * 140.0 + am * 197.0;
    double Lw;
    if (!c.m_AstOption) {
        Lw = r * n * fw * one;
    } else {
        const double q = c.m_WaveCellCount * N;
        Lw = r * n * (fw - 1.0) * one +
             r * n *
                 ((ak + q / 750.0) * 140.0 + ((o + q) / 750.0 + kPathConstant + w0) * 80.0 +
                  ((u + q) / 750.0) * 197.0);
    }
    Lw += 50.0 + r * 16.79;
    if (c.m_WaveSamples == 0)
        return Lw;
    const double S = GuardedDiv(c.m_WaveSamples, r) + 3.0;
    const double W = std::max(c.m_WaveInterval, 1);
    // Whole ensembles between two wave bursts.
    const double nb = std::trunc((W - std::ceil((S + A) / M) * M) / M) + 1.0;
    return (nb * A * J + nb * 400.0) / W + S * Lw / W + (W - nb * A - S) * 1.3 / W;
}

// The profilers and the two-beam meter: the ensembles' pings, the idle time between them,
// stage pings or wave bursts and the wave processing. Sets the power consumption and returns
// the energy (by the seasons of its calendar for the large profiler).
double ProfilerEnergy(CConfig& c, const PowerBasis& bs)
{
    const double M = bs.M;
    const double D = bs.D;
    const int Pl = bs.Pl;
    const bool hr = bs.hr;
    const bool twoBeam = c.m_Kind == INSTRUMENT_TYPE_TWO_BEAM_METER;
    const int b = twoBeam ? 3 : bs.b;
    const PingTerms g = PingTermsOf(c, bs.Cr);

    const double J = EnsemblePower(c, g, b, Pl, hr);
    double A = bs.A;
    if (c.m_Kind != INSTRUMENT_TYPE_LARGE_PROFILER && hr && c.m_BurstMode)
        A = c.m_T5 / 512.0 * c.m_BurstSamples;

    // The ensemble's energy, and the mean power with the idle time between ensembles.
    const double I = J * A;
    const double H = I / M;
    double K = H;
    if (A < M && M - A != 1.0)
        K = H + ((M - A - 1.0) * 1.3 + 400.0) / M;
    else if (M - A == 1.0)
        K = H + 50.0 / M;

    if (twoBeam && c.m_WaveEnabled)
        K = WithStagePower(c, g, Pl, M, D, K);
    if ((c.m_Kind == INSTRUMENT_TYPE_PROFILER || c.m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER) && !hr && c.m_WaveEnabled)
        K = WaveBurstMeanPower(c, g, J, A, M);

    if (hr)
        K *= 1.3;
    const double P = (K + c.WaveProcessingPower(c.m_DeploymentDays, K)) * 0.001;
    c.m_PowerConsumption = P;
    double E = P * bs.Hd + bs.modemTerm;

    if (c.m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER && c.m_CalendarEnabled) {
        int first = 0, inside = 0, outside = 0;
        c.CalendarHours(first, inside, outside);
        E = (inside * I / std::max(c.m_CalendarInterval1, 1) + first * H +
             outside * I / std::max(c.m_CalendarInterval2, 1)) *
            0.001;
    }
    return E;
}

// The current meter: its pings at the load, the time between them, the compass, the output
// format, the diagnostics and the modem. Sets the power consumption and returns the energy.
double CurrentMeterEnergy(CConfig& c, const PowerBasis& bs)
{
    const double M = bs.M, A = bs.A, Cr = bs.Cr, D = bs.D, Hd = bs.Hd, L = bs.L, p = bs.p;
    const double* T = kCurrentMeterLevels;
    const double ha = (A / M) * Hd;
    double w = p / 75.0 * T[bs.Pl] + 0.43;
    double E = w * L * ha + Hd * 0.0017 + (1.0 - L) * 0.06 * ha + (0.5 / Cr) * 0.045 * ha;
    if (c.m_AdvOutputFormat)
        E += ha * 0.013;
    if (c.m_FourHzMode) {
        E *= 4.0;
        w *= 4.0;
    }
    c.m_PowerConsumption = w;
    if (c.m_DiagnosticsEnabled) {
        const double hd = (c.m_DiagnosticsSamples / D) * Hd;
        const double Ld = c.LoadFromPings(c.m_DiagnosticsPings, bs.b, c.m_FourHzMode) * 0.01;
        E += Ld * w * hd + (1.0 - Ld) * 0.06 * hd + hd * 0.0225;
    }
    E += bs.modemTerm;
    return E;
}

} // namespace

void CConfig::PredictPower()
{
    const PowerBasis bs = PowerBasisOf(*this);
    double E = 0.0;
    bool predicted = true;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: E = VelocimeterEnergy(*this, bs); break;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
    case INSTRUMENT_TYPE_LARGE_PROFILER: E = ProfilerEnergy(*this, bs); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: predicted = false; break;
    default: E = CurrentMeterEnergy(*this, bs); break;
    }

    if (predicted) {
        const double capacity = m_BatteryCapacity <= 0.0001 ? 1.0 : m_BatteryCapacity;
        m_EnergyUse = E;
        m_BatteryUtilisation = std::trunc(E * 100.0 / capacity);
    }

    const int displayLoad = bs.hr ? HrLoadFromPings(m_PingsWord, m_Beams) : m_MeasurementLoad;
    m_DisplayLoad = SaturateCast<int16_t>(displayLoad);

    PredictPrecision();
    PredictMemory();
    PredictWaveRecordBytes();
}

// ---- Precision -----------------------------------------------------------------------------

double CConfig::PredictPrecision()
{
    double n = std::max<int>(m_AverageInterval, 1);
    if (m_HighResolution && m_BurstMode)
        n = m_T5 / 512.0 * m_BurstSamples;
    const double p = std::max(CountToPulseLength(static_cast<int16_t>(m_T1)), 1.0);
    const double root = std::sqrt(std::max(m_PingsWord * n, 0.0));
    const double s = GuardedDiv(843.75, root * p);
    const double F = m_HeadFrequency;
    const double sin25 = std::sin(25.0 / kDegreesPerRadian);

    double horizontal = 0.0;
    double vertical = 0.0;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_CURRENT_METER:
        horizontal = s;
        vertical = 1.7 * s;
        break;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER: {
        double factor = 1.0;
        if (F < kBand410k)
            factor = 5.0;
        else if (F < kBand610k)
            factor = 3.33;
        else if (F < kBand1010k)
            factor = 2.0;
        horizontal = 1.93 * s * factor;
        vertical = 0.64 * s * factor;
        m_ZCellPrecision = RoundToScale(GuardedDiv(843.75, m_ZCellSize * 100.0 * root), 10.0);
        if (m_HighResolution) {
            const double lag = m_HrSecondLag ? m_Lag2 : m_Lag1;
            const double G = F < kBand1010k ? 1000000.0 : 2000000.0;
            const double beamRange = GuardedDiv((G / 18.0) * 750.0 * 0.5, lag * G);
            m_BeamVelocityRange = RoundToScale(beamRange, 100.0);
            m_HorizontalVelocityRange = RoundToScale(beamRange / sin25, 100.0);
        }
        break;
    }
    case INSTRUMENT_TYPE_LARGE_PROFILER: {
        const double factor = F < kBand210k ? 4.0 * 2.5 : 4.0;
        horizontal = 1.93 * s * factor;
        vertical = 0.64 * s * factor;
        break;
    }
    case INSTRUMENT_TYPE_VELOCIMETER: {
        const double beamRange = GuardedDiv(1500.0, m_Lag1 * 24000000.0 / 480000.0);
        m_BeamVelocityRange = RoundToScale(beamRange, 100.0);
        m_HorizontalVelocityRange = RoundToScale(3.5 * beamRange, 100.0);
        break;
    }
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: {
        const double beamRange = GuardedDiv(1500.0, m_Lag1 * 40000000.0 / 1000000.0);
        m_BeamVelocityRange = RoundToScale(beamRange, 100.0);
        m_HorizontalVelocityRange = RoundToScale(3.5 * beamRange, 100.0);
        break;
    }
    default:
        // Unknown kinds are treated as current meters by the settings but predict no precision.
        break;
    }
    m_HorizontalPrecision = RoundToScale(horizontal, 10.0);
    m_VerticalPrecision = RoundToScale(vertical, 10.0);
    return m_HorizontalPrecision;
}

// ---- Calendar ------------------------------------------------------------------------------

void CConfig::CalendarHours(int& first, int& inside, int& outside) const
{
    first = 0;
    inside = 0;
    outside = 0;
    if (!std::isfinite(m_DeploymentTime) || !std::isfinite(m_CalendarStart) || !std::isfinite(m_CalendarEnd))
        return;

    DATE now = std::floor(m_DeploymentTime);
    DATE start = m_CalendarStart;
    DATE end = m_CalendarEnd;
    int left = CheckedFloatToInt<int>(m_DeploymentDays * 24.0);
    bool firstStep = true;

    for (int step = 0; left > 0 && step < kCalendarStepLimit; ++step) {
        // A date that has been reached moves on by one year, so both lie ahead.
        while (start <= now)
            if (!AddYear(start))
                return;
        while (end <= now)
            if (!AddYear(end))
                return;

        // Outside the season the next start comes first (a season of no length counts as
        // outside); inside it the next end does.
        const bool toStart = start <= end;
        const DATE target = toStart ? start : end;
        const int hours = std::clamp(WholeHours(now, target), 0, left);
        if (firstStep)
            first += hours;
        else if (toStart)
            outside += hours;
        else
            inside += hours;
        left -= hours;
        firstStep = false;
        now = target;
    }
}

// ---- Memory --------------------------------------------------------------------------------

namespace {

// Bytes of the surface-track window a wave record carries besides its samples.
double AstWindowBytes(const CConfig& c)
{
    return c.m_AstOption ? std::trunc(c.m_AstWindowSize / 0.0239 + 34.0) : 0.0;
}

// Frequency bins of the two stored wave spectra.
struct SpectrumBins {
    int fourier = 0; // start to end frequency
    int energy = 0;  // start to twice the end frequency
};

SpectrumBins SpectrumBinsOf(const CConfig& c)
{
    const double step = c.m_WaveFrequencyStep;
    SpectrumBins bins;
    bins.fourier = CheckedRoundToInt<int>(GuardedDiv(c.m_WaveEndFrequency - c.m_WaveStartFrequency, step)) + 1;
    bins.energy =
        CheckedRoundToInt<int>(GuardedDiv(2.0 * c.m_WaveEndFrequency + step - c.m_WaveStartFrequency, step)) + 1;
    return bins;
}

// What the memory model of every kind starts from.
struct MemoryBasis {
    double S = 0.0;  // deployment seconds
    double M = 1.0;  // measurement interval, s, at least 1
    double A = 1.0;  // average interval, s, at least 1
    double Cr = 1.0; // compass update rate, at least 1
    double D = 1.0;  // diagnostics interval, s, at least 1
    double W = 1.0;  // wave interval, s, at least 1
    int b = 0;       // beams that ping
    int t = 0;       // cells
};

MemoryBasis MemoryBasisOf(const CConfig& c)
{
    MemoryBasis mb;
    mb.S = c.m_DeploymentDays * kSecondsPerDay;
    mb.M = std::max<int>(c.m_MeasurementInterval, 1);
    mb.A = std::max<int>(c.m_AverageInterval, 1);
    mb.Cr = std::max<int>(c.m_CompassUpdateRate, 1);
    mb.D = std::max(c.m_DiagnosticsInterval, 1);
    mb.W = std::max(c.m_WaveInterval, 1);
    mb.b = PingingBeams(c);
    mb.t = c.m_Cells;
    return mb;
}

double DiagnosticsBytes(const CConfig& c, const MemoryBasis& mb)
{
    return c.m_DiagnosticsEnabled
               ? (Expected(REC_DIAG_DATA, mb.b, mb.t) * c.m_DiagnosticsSamples + 36.0) * mb.S / mb.D
               : 0.0;
}

// Velocity records at the sampling rate, continuous or in bursts, with the compass and the
// instrument's navigation records.
double VelocimeterBytes(const CConfig& c, const MemoryBasis& mb)
{
    const double S = mb.S, M = mb.M, Cr = mb.Cr;
    double r = Expected(REC_PV_VELOCITY, mb.b, 1);
    if (c.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6]) {
        static constexpr uint8_t kInsCodes[4] = {0xCC, 0xD2, 0xD3, 0xC3};
        const int code = c.m_VelocimeterFlags[CConfig::kVelocimeterModeCode];
        if (code >= 0 && code <= 3)
            r += GetInsRecordSize(kInsCodes[code]);
    }
    if (!c.m_BurstMode)
        return c.m_SamplingRate * S * r + S / Cr * 28.0;
    const int rate = CheckedFloatToInt<int>(c.m_SamplingRate);
    const int compass = CheckedFloatToInt<int>(Cr);
    const int k = GuardedDiv(GuardedDiv(int{c.m_BurstSamples}, rate, 0), compass, 0);
    return (k + 1) * S / M * 28.0 + S / M * c.m_BurstSamples * r + 4.0 * S / M * 455.0;
}

// Profiles each measurement (high resolution: each sample of a burst), and wave bursts.
double ProfilerBytes(const CConfig& c, const MemoryBasis& mb)
{
    const double S = mb.S, M = mb.M;
    double bytes;
    if (c.m_HighResolution) {
        bytes = Expected(REC_HR_PROFILE, mb.b, mb.t) * S / M;
        if (c.m_BurstMode)
            bytes *= c.m_BurstSamples;
    } else {
        bytes = Expected(REC_PROFILE, mb.b, mb.t) * S / M;
        if (c.m_WaveEnabled)
            bytes += S / mb.W * (c.m_WaveSamples * 24.0 + 60.0);
    }
    return bytes;
}

// The wave profiler: its profiles outside the bursts, the bursts (in alternating series with
// the surface track) and the records of the wave processing in the instrument.
double WaveProfilerBytes(const CConfig& c, const MemoryBasis& mb)
{
    const double S = mb.S, M = mb.M, W = mb.W;
    const double r = Expected(REC_PROFILE_EXT, mb.b, mb.t);
    const bool processing = c.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] != 0;
    const double rate = c.GetWaveSamplingRate(c.m_WaveDataKind);
    int burstSeconds = c.m_WaveEnabled ? CheckedFloatToInt<int>(GuardedDiv(c.m_WaveSamples, rate)) : 0;
    if (processing)
        burstSeconds += 110;
    const int ensembles = CheckedFloatToInt<int>(S / M) - burstSeconds / static_cast<int>(M);
    const double base = ensembles * r;
    double bytes;
    if (c.m_WaveEnabled) {
        const double a = AstWindowBytes(c);
        const double e = a + 60.0;
        if (c.m_AstFlag)
            bytes = base + (c.m_WaveSamples * 24.0 + e) * S / (2.0 * W) + (a * 512.0 + 60.0) * S / (2.0 * W);
        else if (c.m_WaveSamples != 0)
            bytes = base + S / W * (c.m_WaveSamples * 24.0 + e);
        else
            bytes = rate * S * 24.0 + e;
    } else {
        bytes = base;
    }
    if (processing) {
        const SpectrumBins bins = SpectrumBinsOf(c);
        double g = Expected(REC_WAVE_PARAMS, 0, 0);
        if (c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit1])
            g += 2.0 * Expected(REC_WAVE_BANDS, 0, 0);
        if (c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit2])
            g += Expected(REC_ENERGY_SPECTRUM, 0, bins.energy);
        if (c.m_WaveStoreFlags[CConfig::kWaveStoreWord420Bit3])
            g += Expected(REC_FOURIER_SPECTRUM, 0, bins.fourier);
        bytes += S / W * g + base;
    }
    return bytes;
}

// Profiles each measurement and, with the stage, a stage record.
double TwoBeamMeterBytes(const CConfig& c, const MemoryBasis& mb)
{
    double bytes = Expected(REC_TWO_BEAM_PROFILE, mb.b, mb.t) * mb.S / mb.M;
    if (c.m_WaveEnabled)
        bytes += (mb.t + 34.0) * mb.S / mb.M;
    return bytes;
}

// Profiles at the measurement interval, or at the intervals of the calendar's seasons, and
// diagnostics.
double LargeProfilerBytes(const CConfig& c, const MemoryBasis& mb)
{
    const double r = Expected(REC_LARGE_PROFILE, mb.b, mb.t);
    double bytes;
    if (c.m_CalendarEnabled) {
        int first = 0, inside = 0, outside = 0;
        c.CalendarHours(first, inside, outside);
        bytes = r * (inside * 3600.0 / std::max(c.m_CalendarInterval1, 1) + first * 3600.0 / mb.M +
                     outside * 3600.0 / std::max(c.m_CalendarInterval2, 1));
    } else {
        bytes = r * mb.S / mb.M;
    }
    return bytes + DiagnosticsBytes(c, mb);
}

// Velocity records in the output format of the settings, four a second in 4 Hz mode, and
// diagnostics.
double CurrentMeterBytes(const CConfig& c, const MemoryBasis& mb)
{
    double r;
    if (c.m_SerialOutputFlag)
        r = Expected(REC_VELOCITY_EXT, mb.b, mb.t);
    else if (c.m_AdvOutputFormat)
        r = Expected(REC_BURST_VELOCITY, mb.b, mb.t) * mb.A;
    else
        r = Expected(REC_VELOCITY, mb.b, mb.t);
    double bytes = mb.S / mb.M * r;
    if (c.m_FourHzMode)
        bytes *= 4.0;
    return bytes + DiagnosticsBytes(c, mb);
}

} // namespace

void CConfig::PredictMemory()
{
    const MemoryBasis mb = MemoryBasisOf(*this);
    double bytes = 0.0;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: bytes = VelocimeterBytes(*this, mb); break;
    case INSTRUMENT_TYPE_PROFILER: bytes = ProfilerBytes(*this, mb); break;
    case INSTRUMENT_TYPE_WAVE_PROFILER: bytes = WaveProfilerBytes(*this, mb); break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: bytes = TwoBeamMeterBytes(*this, mb); break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: bytes = LargeProfilerBytes(*this, mb); break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER:
        m_LabDataRate = CheckedFloatToInt<int32_t>(std::trunc(Expected(REC_LV_VELOCITY, mb.b, 1) * m_SamplingRate));
        break;
    default: bytes = CurrentMeterBytes(*this, mb); break;
    }

    m_MemoryUse = RoundHalfAway(bytes / 1048576.0 * 10.0) / 10.0;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        m_ProfileExtent = GetVerticalExtent(mb.t, m_CellSize);
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        m_ProfileExtent = GetVerticalExtent(mb.t, m_CellSize) + BeamToVertical2(m_Blanking, m_BeamAngle) * 0.01;
        break;
    default:
        break;
    }
}

// ---- Wave record bytes ---------------------------------------------------------------------

void CConfig::PredictWaveRecordBytes()
{
    if (!m_WaveStoreFlags[kWaveStoreWord58Code1]) {
        m_WaveRecordBytes = 0;
        return;
    }
    const SpectrumBins bins = SpectrumBinsOf(*this);
    const bool bands = m_WaveStoreFlags[kWaveStoreWord420Bit1] != 0;
    const bool spectrum = m_WaveStoreFlags[kWaveStoreWord420Bit2] != 0;
    const bool fourier = m_WaveStoreFlags[kWaveStoreWord420Bit3] != 0;

    double bytes;
    if (m_WaveStoreFlags[kWaveStoreWord68Bit14]) {
        if (m_WaveStoreFlags[kWaveStoreWord420Bit4]) {
            bytes = Predicted(REC_PROFILE_EXT, m_Cells) + Predicted(REC_WAVE_PARAMS, 0);
            if (bands)
                bytes += 2.0 * Predicted(REC_WAVE_BANDS, 0);
            if (spectrum)
                bytes += Predicted(REC_ENERGY_SPECTRUM, bins.energy);
            if (fourier)
                bytes += Predicted(REC_FOURIER_SPECTRUM, bins.fourier);
        } else {
            bytes = Expected(REC_WAVE_PARAMS, 0, 0);
            if (bands)
                bytes += 2.0 * Expected(REC_WAVE_BANDS, 0, 0);
            if (spectrum)
                bytes += Expected(REC_ENERGY_SPECTRUM, 0, bins.energy);
            if (fourier)
                bytes += Expected(REC_FOURIER_SPECTRUM, 0, bins.fourier);
            bytes += 18.0;
        }
    } else {
        const double a = AstWindowBytes(*this);
        bytes = Expected(REC_PROFILE_EXT, m_Beams, m_Cells);
        if (m_WaveEnabled)
            bytes += m_WaveSamples * 24.0 + 60.0 + a;
        bytes += GuardedDiv(m_WaveSamples, int{m_ConfigWord380}, 0) * 18.0;
    }
    m_WaveRecordBytes = CheckedFloatToInt<int32_t>(bytes);
}
