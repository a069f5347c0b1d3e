#include "QualityRules.h"

#include "RecordAccess.h"

#include <algorithm>
#include <cmath>

namespace flowkit {

namespace {

constexpr int kBeams = FLOWKIT_MAX_BEAMS;
constexpr int kCells = FLOWKIT_MAX_CELLS;
constexpr double kPi = 3.14159265358979323846;

// The parameters the rules read, unpacked.
struct Params {
    float lowSnrThreshold;
    int32_t surfaceBottom;
    float sideLobeFactor1;
    float sideLobeFactor2;
    float echoSpikeThreshold;
    float velocityVariationFactor;
    uint8_t correlationThreshold;
    bool beamSelection;
    int32_t beamMask;
    bool sideLobeOn;
    bool lowSnrOn;
    bool echoSpikeOn;
    bool velocityVariationOn;
    bool correlationCheckOn;
};

// The ensemble fields the rules read, unpacked.
struct Ensemble {
    uint8_t noise[kBeams];
    int16_t velocity[kBeams][kCells];
    uint8_t amplitude[kBeams][kCells];
    uint8_t correlation[kBeams][kCells];
    float pressure;
};

// Both outputs, aligned; copied into the packed records at the end.
struct Outputs {
    int32_t beamFlags[kBeams][kCells];
    int32_t cellFlags[kCells];
    float velocity[kBeams][kCells];
    float snr[kBeams][kCells];
    float plane3[kBeams][kCells];
    float cellResult1[kCells];
    float cellResult2[kCells];
    float cellResult3[kCells];
    uint8_t reserved[kCells];
    int32_t cellResult4[kCells];
};

// The beams and cells the rules run over.
struct Scope {
    int beams;
    int cells;
    bool inUse[kBeams];
    int beamsInUse;
};

Params UnpackParams(const CurrentQualityParams* p)
{
    using R = CurrentQualityParams;
    Params q;
    q.lowSnrThreshold = LoadAt<float>(p, offsetof(R, lowSnrThreshold));
    q.surfaceBottom = LoadAt<int32_t>(p, offsetof(R, surfaceBottom));
    q.sideLobeFactor1 = LoadAt<float>(p, offsetof(R, sideLobeFactor1));
    q.sideLobeFactor2 = LoadAt<float>(p, offsetof(R, sideLobeFactor2));
    q.echoSpikeThreshold = LoadAt<float>(p, offsetof(R, echoSpikeThreshold));
    q.velocityVariationFactor = LoadAt<float>(p, offsetof(R, velocityVariationFactor));
    q.correlationThreshold = LoadAt<uint8_t>(p, offsetof(R, correlationThreshold));
    q.beamSelection = LoadAt<uint8_t>(p, offsetof(R, beamSelection)) != 0;
    q.beamMask = LoadAt<int32_t>(p, offsetof(R, beamMask));
    q.sideLobeOn = LoadAt<uint8_t>(p, offsetof(R, sideLobeOn)) != 0;
    q.lowSnrOn = LoadAt<uint8_t>(p, offsetof(R, lowSnrOn)) != 0;
    q.echoSpikeOn = LoadAt<uint8_t>(p, offsetof(R, echoSpikeOn)) != 0;
    q.velocityVariationOn = LoadAt<uint8_t>(p, offsetof(R, velocityVariationOn)) != 0;
    q.correlationCheckOn = LoadAt<uint8_t>(p, offsetof(R, correlationCheckOn)) != 0;
    return q;
}

void UnpackEnsemble(const CurrentEnsemble* e, Ensemble& out)
{
    using R = CurrentEnsemble;
    static_assert(sizeof out.noise == sizeof R::noise);
    static_assert(sizeof out.velocity == sizeof R::velocity);
    static_assert(sizeof out.amplitude == sizeof R::amplitude);
    static_assert(sizeof out.correlation == sizeof R::correlation);
    LoadArray(e, offsetof(R, noise), out.noise, sizeof out.noise);
    LoadArray(e, offsetof(R, velocity), out.velocity, sizeof out.velocity);
    LoadArray(e, offsetof(R, amplitude), out.amplitude, sizeof out.amplitude);
    LoadArray(e, offsetof(R, correlation), out.correlation, sizeof out.correlation);
    out.pressure = LoadAt<float>(e, offsetof(R, pressure));
}

// Every slot as "not in use": all cells rejected, no values.
void FillOutOfUse(Outputs& o)
{
    for (int c = 0; c < kCells; ++c) {
        for (int b = 0; b < kBeams; ++b) {
            o.beamFlags[b][c] = FLOWKIT_FLAG_BEAM_OUT_OF_USE;
            o.velocity[b][c] = FLOWKIT_MISSING;
            o.snr[b][c] = FLOWKIT_MISSING;
            o.plane3[b][c] = FLOWKIT_MISSING;
        }
        o.cellFlags[c] = FLOWKIT_FLAG_BEAM_OUT_OF_USE;
        o.cellResult1[c] = FLOWKIT_MISSING;
        o.cellResult2[c] = FLOWKIT_MISSING;
        o.cellResult3[c] = FLOWKIT_MISSING;
        o.reserved[c] = 0;
        o.cellResult4[c] = FLOWKIT_CELL_REJECTED;
    }
}

void PackOutputs(const Outputs& o, CurrentQualityFlags* flags, CurrentQualityResult* result)
{
    if (flags) {
        using F = CurrentQualityFlags;
        static_assert(sizeof o.beamFlags == sizeof F::beamFlags && sizeof o.cellFlags == sizeof F::cellFlags);
        StoreArray(flags, offsetof(F, beamFlags), o.beamFlags, sizeof o.beamFlags);
        StoreArray(flags, offsetof(F, cellFlags), o.cellFlags, sizeof o.cellFlags);
    }
    if (result) {
        using R = CurrentQualityResult;
        static_assert(sizeof o.velocity == sizeof R::velocity && sizeof o.snr == sizeof R::snr &&
                      sizeof o.plane3 == sizeof R::plane3 && sizeof o.cellResult1 == sizeof R::cellResult1 &&
                      sizeof o.cellResult2 == sizeof R::cellResult2 &&
                      sizeof o.cellResult3 == sizeof R::cellResult3 && sizeof o.reserved == sizeof R::reserved &&
                      sizeof o.cellResult4 == sizeof R::cellResult4);
        StoreArray(result, offsetof(R, velocity), o.velocity, sizeof o.velocity);
        StoreArray(result, offsetof(R, snr), o.snr, sizeof o.snr);
        StoreArray(result, offsetof(R, plane3), o.plane3, sizeof o.plane3);
        StoreArray(result, offsetof(R, cellResult1), o.cellResult1, sizeof o.cellResult1);
        StoreArray(result, offsetof(R, cellResult2), o.cellResult2, sizeof o.cellResult2);
        StoreArray(result, offsetof(R, cellResult3), o.cellResult3, sizeof o.cellResult3);
        StoreArray(result, offsetof(R, reserved), o.reserved, sizeof o.reserved);
        StoreArray(result, offsetof(R, cellResult4), o.cellResult4, sizeof o.cellResult4);
    }
}

// Sets `bit` on every beam in use of cell c.
void FlagCell(const Scope& s, Outputs& o, int c, int32_t bit)
{
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b])
            o.beamFlags[b][c] |= bit;
}

bool IsCellFlagged(const Scope& s, const Outputs& o, int c)
{
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b] && o.beamFlags[b][c] != 0)
            return true;
    return false;
}

// Plain mean over the beams in use of one cell of a [beam][cell] array.
template <typename T>
double CellMean(const Scope& s, const T (&values)[kBeams][kCells], int c)
{
    double sum = 0;
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b])
            sum += values[b][c];
    return sum / s.beamsInUse;
}

// ---- The rules, in the order they are applied ------------------------------------------------

void ApplyLowSnr(const Scope& s, const Params& q, Outputs& o)
{
    for (int c = 0; c < s.cells; ++c)
        if (CellMean(s, o.snr, c) < q.lowSnrThreshold)
            FlagCell(s, o, c, FLOWKIT_FLAG_LOW_SNR);
}

void ApplyLowCorrelation(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    bool anyReported = false;
    for (int b = 0; b < s.beams; ++b)
        for (int c = 0; c < s.cells; ++c)
            anyReported = anyReported || (s.inUse[b] && e.correlation[b][c] != 0);
    if (!anyReported)
        return;
    for (int c = 0; c < s.cells; ++c)
        if (CellMean(s, e.correlation, c) < q.correlationThreshold)
            FlagCell(s, o, c, FLOWKIT_FLAG_LOW_CORRELATION);
}

void ApplySideLobe(const QualityState& g, const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    const double cosAngle = std::cos(static_cast<double>(g.beamAngle) * kPi / 180.0);
    auto verticalRange = [&](int c) {
        return (static_cast<double>(g.blanking) + (c + 1) * static_cast<double>(g.cellSize)) * cosAngle;
    };
    double limit;
    if (q.surfaceBottom == FLOWKIT_SIDE_LOBE_BOTTOM) {
        int peak = 0;
        double peakMean = CellMean(s, e.amplitude, 0);
        for (int c = 1; c < s.cells; ++c) {
            const double m = CellMean(s, e.amplitude, c);
            if (m > peakMean) {
                peak = c;
                peakMean = m;
            }
        }
        limit = static_cast<double>(q.sideLobeFactor2) * verticalRange(peak);
    } else {
        limit = static_cast<double>(q.sideLobeFactor1) * static_cast<double>(e.pressure);
    }
    for (int c = 0; c < s.cells; ++c)
        if (verticalRange(c) > limit)
            FlagCell(s, o, c, FLOWKIT_FLAG_SIDE_LOBE);
}

void ApplyEchoSpike(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    const double limitCounts = static_cast<double>(q.echoSpikeThreshold) / FLOWKIT_DB_PER_COUNT;
    for (int b = 0; b < s.beams; ++b) {
        if (!s.inUse[b])
            continue;
        const uint8_t* a = e.amplitude[b];
        for (int c = 1; c + 1 < s.cells; ++c) {
            const double neighbours = (a[c - 1] + a[c + 1]) / 2.0;
            if (a[c] - neighbours > limitCounts)
                o.beamFlags[b][c] |= FLOWKIT_FLAG_ECHO_SPIKE;
        }
    }
}

void ApplyVelocityVariation(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    int kept[kCells];
    int n = 0;
    for (int c = 0; c < s.cells; ++c)
        if (!IsCellFlagged(s, o, c))
            kept[n++] = c;
    if (n < 3)
        return;

    for (int b = 0; b < s.beams; ++b) {
        if (!s.inUse[b])
            continue;
        double sorted[kCells];
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            sorted[i] = e.velocity[b][kept[i]];
            sum += sorted[i];
        }
        std::sort(sorted, sorted + n);
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        const double mean = sum / n;
        double squares = 0;
        for (int i = 0; i < n; ++i)
            squares += (sorted[i] - mean) * (sorted[i] - mean);
        const double limit = static_cast<double>(q.velocityVariationFactor) * std::sqrt(squares / n);
        for (int i = 0; i < n; ++i)
            if (std::fabs(e.velocity[b][kept[i]] - median) > limit)
                o.beamFlags[b][kept[i]] |= FLOWKIT_FLAG_VELOCITY_VARIATION;
    }
}

// Runs the rules over a usable geometry; returns the number of rejected cells in use.
int ApplyRules(const QualityState& g, const Params& q, const Ensemble& e, Outputs& o)
{
    Scope s{g.beams, g.cells, {}, 0};
    for (int b = 0; b < s.beams; ++b) {
        s.inUse[b] = !q.beamSelection || (q.beamMask & (1 << b)) != 0;
        s.beamsInUse += s.inUse[b] ? 1 : 0;
    }

    for (int c = 0; c < s.cells; ++c) {
        for (int b = 0; b < s.beams; ++b) {
            o.velocity[b][c] = e.velocity[b][c];
            if (!s.inUse[b])
                continue; // keeps the out-of-use flag and the missing SNR
            o.beamFlags[b][c] = 0;
            const float snr = static_cast<float>(e.amplitude[b][c] - e.noise[b]) * static_cast<float>(FLOWKIT_DB_PER_COUNT);
            o.snr[b][c] = std::max(snr, 0.0f);
        }
    }
    if (s.beamsInUse == 0)
        return s.cells; // every cell in use keeps the out-of-use cell flag

    if (q.lowSnrOn)
        ApplyLowSnr(s, q, o);
    if (q.correlationCheckOn)
        ApplyLowCorrelation(s, q, e, o);
    if (q.sideLobeOn)
        ApplySideLobe(g, s, q, e, o);
    if (q.echoSpikeOn)
        ApplyEchoSpike(s, q, e, o);
    if (q.velocityVariationOn)
        ApplyVelocityVariation(s, q, e, o);

    int rejected = 0;
    for (int c = 0; c < s.cells; ++c) {
        int32_t flag = 0;
        for (int b = 0; b < s.beams; ++b)
            if (s.inUse[b])
                flag |= o.beamFlags[b][c];
        o.cellFlags[c] = flag;
        o.cellResult4[c] = flag != 0 ? FLOWKIT_CELL_REJECTED : FLOWKIT_CELL_ACCEPTED;
        rejected += flag != 0 ? 1 : 0;
    }
    return rejected;
}

} // namespace

bool IsUsableGeometry(const QualityState& state)
{
    return state.set && state.beams >= 1 && state.beams <= kBeams && state.cells >= 1 && state.cells <= kCells;
}

int SetDataInfo(QualityState& state, const CurrentDataInfo* info)
{
    state = QualityState{};
    if (!info)
        return -1;
    using R = CurrentDataInfo;
    state.set = true;
    state.cells = LoadAt<int32_t>(info, offsetof(R, cells));
    state.beams = LoadAt<int32_t>(info, offsetof(R, beams));
    state.beamAngle = LoadAt<float>(info, offsetof(R, beamAngle));
    state.blanking = LoadAt<float>(info, offsetof(R, blanking));
    state.cellSize = LoadAt<float>(info, offsetof(R, cellSize));
    return IsUsableGeometry(state) ? 0 : -1;
}

int RunCurrentQuality(const QualityState& state, const CurrentQualityParams* params,
                      const CurrentEnsemble* ensemble, CurrentQualityFlags* flags,
                      CurrentQualityResult* result)
{
    Outputs out;
    FillOutOfUse(out);
    int rejected = -1;
    if (IsUsableGeometry(state) && params && ensemble) {
        Ensemble e;
        UnpackEnsemble(ensemble, e);
        rejected = ApplyRules(state, UnpackParams(params), e, out);
    }
    PackOutputs(out, flags, result);
    return rejected;
}

} // namespace flowkit
