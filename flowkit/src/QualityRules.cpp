#include "flowkit/src/QualityRules.h"

#include "flowkit/src/EarthFrame.h"
#include "flowkit/src/RecordAccess.h"
#include "flowkit/src/VelocityOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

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
    double compassOffset; // degrees, 0 when not in use
    bool removeTilt;
};

// The ensemble fields the rules read, unpacked; only the configured beams and cells are loaded.
struct Ensemble {
    uint8_t noise[kBeams];
    int16_t velocity[kBeams][kCells];
    uint8_t amplitude[kBeams][kCells];
    uint8_t correlation[kBeams][kCells];
    float pressure;
    float heading, pitch, roll; // degrees
};

// What the rules compute for the configured beams and cells; every other slot of the output
// records keeps the out-of-use fill. A cell-wide rule sets its bit on every beam in use of the
// cell: those bits are kept once per cell, and a beam's flag is its own bits and its cell's.
struct Outputs {
    // Every flag bit fits a byte: the rules work sixteen cells to a vector.
    static_assert((FLOWKIT_FLAG_SIDE_LOBE | FLOWKIT_FLAG_LOW_SNR | FLOWKIT_FLAG_ECHO_SPIKE | FLOWKIT_FLAG_VELOCITY_VARIATION |
                   FLOWKIT_FLAG_LOW_CORRELATION | FLOWKIT_FLAG_BEAM_OUT_OF_USE) <= 0xFF);
    uint8_t beamFlags[kBeams][kCells]; // the bits of the per-beam rules
    uint8_t cellWide[kCells];          // the bits of the cell-wide rules
    float snr[kBeams][kCells];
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
    const bool offsetInUse = LoadAt<uint8_t>(p, offsetof(R, compassOffsetInUse)) != 0;
    q.compassOffset = offsetInUse ? static_cast<double>(LoadAt<float>(p, offsetof(R, compassOffset))) : 0.0;
    q.removeTilt = LoadAt<uint8_t>(p, offsetof(R, removeTilt)) != 0;
    return q;
}

void UnpackEnsemble(const QualityState& g, const CurrentEnsemble* e, Ensemble& out)
{
    using R = CurrentEnsemble;
    static_assert(sizeof out.noise == sizeof R::noise);
    static_assert(sizeof out.velocity == sizeof R::velocity);
    static_assert(sizeof out.amplitude == sizeof R::amplitude);
    static_assert(sizeof out.correlation == sizeof R::correlation);
    LoadArray(e, offsetof(R, noise), out.noise, sizeof out.noise);
    // Rows copied element by element: a copy of a row's run-time length would be a string move
    // whose start-up costs more than the row.
    for (int b = 0; b < g.beams; ++b) {
        const size_t row = static_cast<size_t>(b) * kCells;
        for (int c = 0; c < g.cells; ++c) {
            out.velocity[b][c] = LoadAt<int16_t>(e, offsetof(R, velocity) + 2 * (row + c));
            out.amplitude[b][c] = LoadAt<uint8_t>(e, offsetof(R, amplitude) + row + c);
            out.correlation[b][c] = LoadAt<uint8_t>(e, offsetof(R, correlation) + row + c);
        }
    }
    out.pressure = LoadAt<float>(e, offsetof(R, pressure));
    out.heading = LoadAt<float>(e, offsetof(R, heading));
    out.pitch = LoadAt<float>(e, offsetof(R, pitch));
    out.roll = LoadAt<float>(e, offsetof(R, roll));
}

// Stores `count` copies of the 32-bit `value` from `offset` of a record on. Where the words lie
// on 4-byte boundaries, the C library's wide fill stores them with the widest stores the machine
// has, about twice as fast as copying a prepared record; it takes only aligned words.
template <typename T>
void FillWords(void* record, size_t offset, T value, size_t count)
{
    static_assert(sizeof(T) == 4 && sizeof(wchar_t) == 4);
    unsigned char* p = static_cast<unsigned char*>(record) + offset;
    if (reinterpret_cast<uintptr_t>(p) % alignof(wchar_t) == 0) {
        wchar_t word;
        std::memcpy(&word, &value, sizeof word);
        std::wmemset(reinterpret_cast<wchar_t*>(p), word, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        std::memcpy(p + 4 * i, &value, sizeof value);
}

// Fills both output records with every slot "not in use": all cells rejected, no values.
void FillOutOfUse(CurrentQualityFlags* flags, CurrentQualityResult* result)
{
    using R = CurrentQualityResult;
    if (flags)
        FillWords<int32_t>(flags, 0, FLOWKIT_FLAG_BEAM_OUT_OF_USE, sizeof *flags / 4);
    if (result) {
        // The float planes and per-cell results 1 to 3 lie together before the reserved bytes.
        static_assert(offsetof(R, velocity) == 0 && offsetof(R, reserved) == offsetof(R, cellResult3) + sizeof R::cellResult3);
        FillWords<float>(result, 0, FLOWKIT_MISSING, offsetof(R, reserved) / 4);
        std::memset(reinterpret_cast<unsigned char*>(result) + offsetof(R, reserved), 0, sizeof R::reserved);
        FillWords<int32_t>(result, offsetof(R, cellResult4), FLOWKIT_CELL_REJECTED, kCells);
    }
}

// The sum over the beams in use of each cell of a [beam][cell] array, beam after beam.
template <typename T>
void CellSums(const Scope& s, const T (&values)[kBeams][kCells], double* sums)
{
    std::fill(sums, sums + s.cells, 0.0);
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b])
            for (int c = 0; c < s.cells; ++c)
                sums[c] += values[b][c];
}

// Two cells' doubles side by side, and the masks of their comparisons.
typedef double TwoCells __attribute__((vector_size(16)));
typedef int64_t TwoMasks __attribute__((vector_size(16)));

// Sets `bit` on each of the cells whose value (divided by `divisor` when one is given) compares
// below `threshold`, or above it; two cells to a vector, each lane dividing and comparing as the
// plain code does.
template <bool Above, bool Divided>
void FlagCompared(const double* values, int cells, double divisor, double threshold, uint8_t bit, uint8_t* flags)
{
    auto hits = [&](auto x) {
        if constexpr (Divided)
            x = x / divisor;
        if constexpr (Above)
            return x > threshold;
        else
            return x < threshold;
    };
    int c = 0;
    for (; c + 2 <= cells; c += 2) {
        TwoCells x;
        std::memcpy(&x, values + c, sizeof x);
        const TwoMasks m = hits(x);
        flags[c] |= static_cast<uint8_t>(m[0] & bit);
        flags[c + 1] |= static_cast<uint8_t>(m[1] & bit);
    }
    if (c < cells)
        flags[c] |= hits(values[c]) ? bit : 0;
}

// Sets `bit` on every cell whose plain mean over the beams in use of `values` is below `threshold`.
template <typename T>
void FlagLowMeans(const Scope& s, const T (&values)[kBeams][kCells], double threshold, uint8_t bit, Outputs& o)
{
    double sums[kCells];
    CellSums(s, values, sums);
    FlagCompared<false, true>(sums, s.cells, s.beamsInUse, threshold, bit, o.cellWide);
}

// ---- The rules, in the order they are applied ------------------------------------------------

void ApplyLowSnr(const Scope& s, const Params& q, Outputs& o)
{
    FlagLowMeans(s, o.snr, static_cast<double>(q.lowSnrThreshold), FLOWKIT_FLAG_LOW_SNR, o);
}

void ApplyLowCorrelation(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    uint8_t reported = 0;
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b])
            for (int c = 0; c < s.cells; ++c)
                reported |= e.correlation[b][c];
    if (reported == 0)
        return;
    FlagLowMeans(s, e.correlation, static_cast<double>(q.correlationThreshold), FLOWKIT_FLAG_LOW_CORRELATION, o);
}

void ApplySideLobe(const QualityState& g, const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    double limit;
    if (q.surfaceBottom == FLOWKIT_SIDE_LOBE_BOTTOM) {
        double sums[kCells];
        CellSums(s, e.amplitude, sums);
        int peak = 0;
        double peakMean = sums[0] / s.beamsInUse;
        for (int c = 1; c < s.cells; ++c) {
            const double m = sums[c] / s.beamsInUse;
            if (m > peakMean) {
                peak = c;
                peakMean = m;
            }
        }
        limit = static_cast<double>(q.sideLobeFactor2) * g.verticalRange[peak];
    } else {
        limit = static_cast<double>(q.sideLobeFactor1) * static_cast<double>(e.pressure);
    }
    FlagCompared<true, false>(g.verticalRange, s.cells, 1.0, limit, FLOWKIT_FLAG_SIDE_LOBE, o.cellWide);
}

// The integer t for which k > 2 x limit and k > t agree for every integer k in [-largest, largest]:
// the floor of 2 x limit, held within [-largest - 1, largest]. A limit that no such k exceeds (NaN
// too) gives largest.
int32_t TwiceLimitFloor(double limit, int32_t largest)
{
    const double twice = 2.0 * limit;
    if (!(twice < largest))
        return largest;
    if (twice < -largest - 1)
        return -largest - 1;
    return static_cast<int32_t>(std::floor(twice));
}

// Twice a cell's rise over its neighbours' mean, 2 a[c] - a[c-1] - a[c+1], is an integer in
// [-510, 510]: compared in integers against the floor of twice the limit.
void ApplyEchoSpike(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    const int16_t threshold = static_cast<int16_t>(
        TwiceLimitFloor(static_cast<double>(q.echoSpikeThreshold) / FLOWKIT_DB_PER_COUNT, 510));
    for (int b = 0; b < s.beams; ++b) {
        if (!s.inUse[b])
            continue;
        const uint8_t* a = e.amplitude[b];
        uint8_t* flags = o.beamFlags[b];
        for (int c = 1; c + 1 < s.cells; ++c) {
            const int16_t rise = static_cast<int16_t>(2 * a[c] - a[c - 1] - a[c + 1]);
            flags[c] |= rise > threshold ? FLOWKIT_FLAG_ECHO_SPIKE : 0;
        }
    }
}

// |v - median| > limit compared as |2 v - 2 median|, an integer of at most 131070, against t,
// the floor of twice the limit: 2 v > 2 median + t or 2 v < 2 median - t, that is v above
// `high` or below `low`, 16-bit bounds when some value can lie between them. Every cell of a
// beam's velocities v with the cells not kept (flagged) masked out.
void FlagVelocityOutside(const int16_t* v, const uint8_t* flagged, int cells, int32_t twiceMedian, double limit,
                         uint8_t* flags)
{
    const int32_t t = TwiceLimitFloor(limit, 131070);
    const int32_t m2 = twiceMedian;
    const int32_t high = (m2 + t) >> 1;    // floor((m2 + t) / 2)
    const int32_t low = -((t - m2) >> 1);  // ceil((m2 - t) / 2)
    const bool every = t < 0 || high < std::numeric_limits<int16_t>::min() || low > std::numeric_limits<int16_t>::max();
    const int16_t high16 = static_cast<int16_t>(std::min<int32_t>(high, std::numeric_limits<int16_t>::max()));
    const int16_t low16 = static_cast<int16_t>(std::max<int32_t>(low, std::numeric_limits<int16_t>::min()));
    if (every) {
        for (int c = 0; c < cells; ++c)
            flags[c] |= flagged[c] == 0 ? FLOWKIT_FLAG_VELOCITY_VARIATION : 0;
        return;
    }
    for (int c = 0; c < cells; ++c) {
        const bool outside = (v[c] > high16) | (v[c] < low16); // no branches: vectorised
        flags[c] |= static_cast<uint8_t>(((flagged[c] == 0) & outside) * FLOWKIT_FLAG_VELOCITY_VARIATION);
    }
}

void ApplyVelocityVariation(const Scope& s, const Params& q, const Ensemble& e, Outputs& o)
{
    // A cell is flagged on some beam in use by a cell-wide rule or by its own beam's.
    uint8_t flagged[kCells];
    std::copy(o.cellWide, o.cellWide + s.cells, flagged);
    for (int b = 0; b < s.beams; ++b)
        if (s.inUse[b])
            for (int c = 0; c < s.cells; ++c)
                flagged[c] |= o.beamFlags[b][c];
    int kept[kCells];
    int n = 0;
    for (int c = 0; c < s.cells; ++c) {
        kept[n] = c;
        n += flagged[c] == 0 ? 1 : 0;
    }
    if (n < 3)
        return;

    // The beams in use take rows 0..beamsInUse-1 of the order, placed side by side at
    // order[place][row]; the rows after them hold 0, so that the four sums of squares run as
    // independent chains, two rows to a vector.
    int16_t values[kCells];
    int16_t below[kCells];
    int16_t order[kCells][kBeams];
    std::fill(&order[0][0], &order[0][0] + n * kBeams, std::numeric_limits<int16_t>::min());
    int32_t twiceMedian[kBeams] = {};
    double mean[kBeams] = {};
    int beamOfRow[kBeams] = {};
    int rows = 0;
    for (int b = 0; b < s.beams; ++b) {
        if (!s.inUse[b])
            continue;
        const int r = rows++;
        beamOfRow[r] = b;
        const int16_t* v = e.velocity[b]; // every cell kept: the row itself
        if (n < s.cells) {
            for (int i = 0; i < n; ++i)
                values[i] = e.velocity[b][kept[i]];
            v = values;
        }
        int32_t sum = 0; // exact, as a sum of doubles of 16-bit values is
        for (int i = 0; i < n; ++i)
            sum += v[i];
        CountBelow(v, n, below);
        for (int i = 0; i < n; ++i)
            order[below[i]][r] = v[i];
        mean[r] = static_cast<double>(sum) / n;
    }
    for (int r = rows; r < kBeams; ++r)
        for (int i = 0; i < n; ++i)
            order[i][r] = 0;
    // Summed in ascending order of the values, which fixes the rounding of each beam's sum; each
    // lane does what the plain sum does. The running maximum that completes the order rides along
    // the sums' chains of additions.
    typedef int16_t RowLanes __attribute__((vector_size(8)));
    typedef int32_t RowWords __attribute__((vector_size(16)));
    typedef double TwoRows __attribute__((vector_size(16)));
    static_assert(sizeof(RowLanes) == sizeof order[0]);
    const TwoRows mean01 = {mean[0], mean[1]};
    const TwoRows mean23 = {mean[2], mean[3]};
    TwoRows squares01 = {};
    TwoRows squares23 = {};
    RowLanes run;
    std::memcpy(&run, order[0], sizeof run);
    for (int i = 0; i < n; ++i) {
        RowLanes x;
        std::memcpy(&x, order[i], sizeof x);
        run = run > x ? run : x;
        std::memcpy(order[i], &run, sizeof run);
        const RowWords words = __builtin_convertvector(run, RowWords);
        const TwoRows d01 = __builtin_convertvector(__builtin_shufflevector(words, words, 0, 1), TwoRows) - mean01;
        const TwoRows d23 = __builtin_convertvector(__builtin_shufflevector(words, words, 2, 3), TwoRows) - mean23;
        squares01 += d01 * d01;
        squares23 += d23 * d23;
    }
    const double squares[kBeams] = {squares01[0], squares01[1], squares23[0], squares23[1]};
    // The median is a whole or half count: twice it is exact in integers.
    for (int r = 0; r < rows; ++r)
        twiceMedian[r] = n % 2 ? 2 * order[n / 2][r] : order[n / 2 - 1][r] + order[n / 2][r];
    for (int r = 0; r < rows; ++r) {
        const double limit = static_cast<double>(q.velocityVariationFactor) * std::sqrt(squares[r] / n);
        FlagVelocityOutside(e.velocity[beamOfRow[r]], flagged, s.cells, twiceMedian[r], limit, o.beamFlags[beamOfRow[r]]);
    }
}

// Stores the configured beams of the rules' flags over the out-of-use fill, each with the bits of
// its cell's cell-wide rules, and the cell flags and results; returns the number of rejected cells.
int StoreFlags(const Scope& s, const Outputs& o, CurrentQualityFlags* flags, CurrentQualityResult* result)
{
    using F = CurrentQualityFlags;
    uint8_t cellFlags[kCells];
    std::copy(o.cellWide, o.cellWide + s.cells, cellFlags);
    for (int b = 0; b < s.beams; ++b) {
        if (!s.inUse[b])
            continue; // keeps the out-of-use flag
        const size_t row = static_cast<size_t>(b) * kCells;
        for (int c = 0; c < s.cells; ++c) {
            const uint8_t f = o.beamFlags[b][c] | o.cellWide[c];
            cellFlags[c] |= f;
            StoreAt<int32_t>(flags, offsetof(F, beamFlags) + 4 * (row + c), f);
        }
    }
    int rejected = 0;
    for (int c = 0; c < s.cells; ++c) {
        rejected += cellFlags[c] != 0 ? 1 : 0;
        StoreAt<int32_t>(flags, offsetof(F, cellFlags) + 4 * c, cellFlags[c]);
        StoreAt<int32_t>(result, offsetof(CurrentQualityResult, cellResult4) + 4 * c,
                             cellFlags[c] != 0 ? FLOWKIT_CELL_REJECTED : FLOWKIT_CELL_ACCEPTED);
    }
    return rejected;
}

// Plane 1 of the configured beams: the velocities as recorded, or, for earth velocities, as the
// coordinate-system settings make them.
void StoreVelocities(const QualityState& g, const Params& q, const Ensemble& e, CurrentQualityResult* result)
{
    using R = CurrentQualityResult;
    EarthTurn turn;
    if (g.coordSystem == FLOWKIT_COORD_ENU)
        turn = MakeEarthTurn(e.heading, e.pitch, e.roll, q.compassOffset, q.removeTilt);
    if (!turn.active) {
        for (int b = 0; b < g.beams; ++b) {
            const size_t row = static_cast<size_t>(b) * kCells;
            for (int c = 0; c < g.cells; ++c)
                StoreAt<float>(result, offsetof(R, velocity) + 4 * (row + c), e.velocity[b][c]);
        }
        return;
    }
    float plane1[kBeams][kCells];
    for (int b = 0; b < g.beams; ++b)
        for (int c = 0; c < g.cells; ++c)
            plane1[b][c] = e.velocity[b][c];
    TurnVelocities(turn, g.beams, g.cells, e.velocity, plane1);
    for (int b = 0; b < g.beams; ++b)
        StoreArray(result, offsetof(R, velocity) + 4 * static_cast<size_t>(b) * kCells, plane1[b],
                   sizeof(float) * static_cast<size_t>(g.cells));
}

// Runs the rules over a usable geometry into outputs filled as out of use (neither NULL); returns
// the number of rejected cells in use.
int ApplyRules(const QualityState& g, const Params& q, const Ensemble& e, CurrentQualityFlags* flags,
               CurrentQualityResult* result)
{
    using R = CurrentQualityResult;
    Scope s{g.beams, g.cells, {}, 0};
    for (int b = 0; b < s.beams; ++b) {
        s.inUse[b] = !q.beamSelection || (q.beamMask & (1 << b)) != 0;
        s.beamsInUse += s.inUse[b] ? 1 : 0;
    }

    // Plane 1 of every configured beam and plane 2 of the beams in use are stored as they are
    // worked out; the rules read the velocities as recorded.
    StoreVelocities(g, q, e, result);
    Outputs o;
    for (int b = 0; b < s.beams; ++b) {
        const size_t row = static_cast<size_t>(b) * kCells;
        for (int c = 0; c < s.cells; ++c) {
            o.beamFlags[b][c] = 0;
            const float snr = static_cast<float>(e.amplitude[b][c] - e.noise[b]) * static_cast<float>(FLOWKIT_DB_PER_COUNT);
            o.snr[b][c] = std::max(snr, 0.0f);
        }
        if (s.inUse[b])
            for (int c = 0; c < s.cells; ++c)
                StoreAt<float>(result, offsetof(R, snr) + 4 * (row + c), o.snr[b][c]);
    }
    if (s.beamsInUse == 0)
        return s.cells; // every cell in use keeps the out-of-use cell flag
    std::fill(o.cellWide, o.cellWide + s.cells, uint8_t{0});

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
    return StoreFlags(s, o, flags, result);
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
    state.coordSystem = LoadAt<int32_t>(info, offsetof(R, coordSystem));
    const double cosAngle = std::cos(static_cast<double>(state.beamAngle) * kPi / 180.0);
    for (int c = 0; c < kCells; ++c)
        state.verticalRange[c] = (static_cast<double>(state.blanking) + (c + 1) * static_cast<double>(state.cellSize)) * cosAngle;
    return IsUsableGeometry(state) ? 0 : -1;
}

int RunCurrentQuality(const QualityState& state, const CurrentQualityParams* params,
                      const CurrentEnsemble* ensemble, CurrentQualityFlags* flags,
                      CurrentQualityResult* result)
{
    FillOutOfUse(flags, result);
    if (!IsUsableGeometry(state) || !params || !ensemble)
        return -1;
    Ensemble e;
    UnpackEnsemble(state, ensemble, e);
    // A missing output is worked into a record of its own, so that the rules store without tests.
    CurrentQualityFlags spareFlags;
    CurrentQualityResult spareResult;
    return ApplyRules(state, UnpackParams(params), e, flags ? flags : &spareFlags, result ? result : &spareResult);
}

} // namespace flowkit
