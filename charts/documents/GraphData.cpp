/*
 * Averages the samples of a measurement into intervals and hands the means out as series,
 * profiles, grids and blocks. Allocate comes first; each sample then either joins the open
 * interval or closes it and starts the next at index m_count. Ensemble values are summed in the
 * object itself, cell values in a CellSums that may belong to a caller, who then finishes and
 * flushes its cells. Cells arrive through AddSample, AddCells or AddRecordCells, which add to the
 * same slots. FinishAll closes the last interval, and the queries give values only for the
 * intervals counted by then.
 */
#include "charts/documents/GraphData.h"

#include "platform/Checked.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "processing/SimdKernels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Per-cell array of each id 0..26 (-1: not kept).
constexpr int kCellSlot[27] = {10, 11, 7, 8, 9, 4, 5, 6, 0, 1, 2, -1, 17, 18, 19, -1, 21, 12, 13, 14, -1, 16,
                               -1, -1, -1, -1, -1};
// Per-ensemble array of each id 27..46 (-1: none).
constexpr int kEnsembleSlot[20] = {10, 9, 5, 6, 7, 8, 0, 1, 2, 3, 4, -1, -1, -1, 12, 13, 14, 15, -1, 11};
// Directions cannot be averaged as plain numbers, so this slot's sums stay 0 and its mean comes
// from dirSin and dirCos when the interval is finished.
constexpr int kDirectionSlot = 11;
// The heading is likewise averaged as a unit vector; AddEnsemble puts 0 in this slot and
// FinishEnsemble fills it from m_headingSin and m_headingCos.
constexpr int kHeadingSlot = 6;
// Slots from here on are not means: each sample overwrites them, and the interval keeps what its
// last sample set.
constexpr int kFirstIndicatorSlot = 12;

// double to float, held to the float range (NaN stays NaN).
float ToFloat(double v)
{
    // Converting a finite double beyond the float range is undefined in C++, so 1e39 is first held
    // to about 3.4e38.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isfinite(v))
        v = std::clamp(v, -kMax, kMax);
    return static_cast<float>(v);
}

// sums[s] += ToFloat(values[s]) for the twelve values, two at a time where the instructions
// allow: a finite value is held to the float range, an infinity or NaN passes.
void AddAsHeldFloats(float* sums, const double (&values)[12])
{
#if defined(__SSE2__)
    const __m128d largest = _mm_set1_pd(std::numeric_limits<float>::max());
    const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
    // -0.0 has only its sign bit set, so it serves as a mask to strip the sign for the magnitude
    // and to turn the largest float into its negative.
    const __m128d sign = _mm_set1_pd(-0.0);
    alignas(16) float held[12];
    for (int s = 0; s < 12; s += 2) {
        const __m128d v = _mm_loadu_pd(values + s);
        // The comparison is false for NaN as well as for infinity, so neither counts as finite and
        // both go through unclamped below.
        const __m128d finite = _mm_cmplt_pd(_mm_andnot_pd(sign, v), infinity);
        const __m128d clamped = _mm_min_pd(_mm_max_pd(v, _mm_xor_pd(largest, sign)), largest);
        // Takes the clamped value where finite and the original elsewhere. The minimum and maximum
        // alone would replace a NaN by a limit.
        const __m128d h = _mm_or_pd(_mm_and_pd(finite, clamped), _mm_andnot_pd(finite, v));
        _mm_storel_pi(reinterpret_cast<__m64*>(held + s), _mm_cvtpd_ps(h));
    }
    for (int s = 0; s < 12; s += 4)
        _mm_storeu_ps(sums + s, _mm_add_ps(_mm_loadu_ps(sums + s), _mm_load_ps(held + s)));
#else
    for (int s = 0; s < 12; ++s)
        sums[s] += ToFloat(values[s]);
#endif
}

// Rows of the per-cell sums: past the columns' padding, to whole cache lines.
constexpr int kSumStride = CGraphData::CellSums::kStride;
// The kernels reach a slot's row as sums + slot * kSumStride from row 0, so a stride shorter than
// a column would let one slot's cells run into the next slot's.
static_assert(kSumStride >= CurrentColumns::kStride && kSumStride % 32 == 0);

// The per-cell slots summed from the columns of doubles and of floats (11, 15 and 20 stay 0).
constexpr int kDoubleSlots[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 18, 19, 21};
// Both slot lists run parallel to the pointer arrays in AddCells: entry 11 of kDoubleSlots is slot
// 17, and entry 11 there is decoded.snr[0]. A change to one list needs the same change in the
// other, or values land in the wrong series.
constexpr int kFloatSlots[4] = {12, 13, 14, 16};

#if defined(BRISEL_AVX2_KERNELS)
__attribute__((target("avx2"))) void AddAsFloatsAvx2(float* sums, const double* values, int count)
{
    int c = 0;
    // Twelve values take one pass of eight here and one of four below. Since count is a multiple
    // of four, nothing is left over.
    for (; c + 8 <= count; c += 8) {
        const __m256 f = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(values + c + 4)),
                                         _mm256_cvtpd_ps(_mm256_loadu_pd(values + c)));
        _mm256_storeu_ps(sums + c, _mm256_add_ps(_mm256_loadu_ps(sums + c), f));
    }
    for (; c < count; c += 4)
        _mm_storeu_ps(sums + c, _mm_add_ps(_mm_loadu_ps(sums + c), _mm256_cvtpd_ps(_mm256_loadu_pd(values + c))));
}
#endif

// sums[c] += float(values[c]) for c below count (a multiple of four); the values lie in the
// float range, where the plain conversion is ToFloat.
void AddAsFloats(float* sums, const double* values, int count)
{
#if defined(BRISEL_AVX2_KERNELS)
    // The AVX2 routine is compiled for that instruction set whatever the rest of the build
    // targets, so the processor has to be asked before it is called.
    if (HasAvx2()) {
        AddAsFloatsAvx2(sums, values, count);
        return;
    }
#endif
#if defined(__SSE2__)
    for (int c = 0; c < count; c += 4) {
        // Each conversion leaves two floats in the low half of its register; the move joins both
        // halves into four neighbouring cells.
        const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(values + c)), _mm_cvtpd_ps(_mm_loadu_pd(values + c + 2)));
        _mm_storeu_ps(sums + c, _mm_add_ps(_mm_loadu_ps(sums + c), f));
    }
#else
    for (int c = 0; c < count; ++c)
        sums[c] += static_cast<float>(values[c]);
#endif
}

// sums[c] += values[c] for c below count (a multiple of four).
void AddFloats(float* sums, const float* values, int count)
{
#if defined(__SSE2__)
    for (int c = 0; c < count; c += 4)
        _mm_storeu_ps(sums + c, _mm_add_ps(_mm_loadu_ps(sums + c), _mm_loadu_ps(values + c)));
#else
    for (int c = 0; c < count; ++c)
        sums[c] += values[c];
#endif
}

// NaN passes, because its comparison is false and the plain conversion keeps it NaN. The limit
// lies well below the largest float, so a value that passes needs no clamping.
bool InFloatRange(double v) { return !(std::fabs(v) >= 1e30); }

// Mean direction in degrees 0..360 of unit-vector sums.
double MeanAngle(double sinSum, double cosSum)
{
    // Directions of 350 and 10 degrees have sines that cancel and cosines that add, which gives 0
    // and not the 180 of a plain average.
    double a = std::atan2(sinSum, cosSum) / kDegToRad;
    if (a < 0.0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which is turned back to 0 so that
    // the result stays below 360.
    return a >= 360.0 ? a - 360.0 : a;
}

// A grid step: at least 1, and finite.
double Step(double s) { return std::isfinite(s) && s >= 1.0 ? s : 1.0; }

int64_t RoundIndex(double v) { return CheckedRoundToInt<int64_t>(static_cast<float>(v)); }

// The unit vector of the cell's direction from east and north: the direction is
// atan2(east, north), so its sine and cosine are east and north over the horizontal speed,
// without the trigonometry. No speed gives direction 0, as atan2(0, 0) does.
void AddDirection(CGraphData::CellSums& into, int cell, double east, double north)
{
    // A single NaN or infinity would spoil the sums for the rest of the interval, so such a cell
    // adds no direction, though its caller still counts the sample.
    if (!std::isfinite(east) || !std::isfinite(north))
        return;
    double h = std::sqrt(east * east + north * north);
    // The squares overflow for very large components even when the speed itself is representable;
    // hypot finds it without that overflow.
    if (!std::isfinite(h))
        h = std::hypot(east, north);
    if (h > 0.0) {
        // East 3 and north 4 give a speed of 5 and add 0.6 and 0.8. Each sample weighs the same
        // whatever its speed.
        into.dirSin[cell] += east / h;
        into.dirCos[cell] += north / h;
    } else {
        into.dirCos[cell] += 1.0;
    }
}

#if defined(BRISEL_AVX2_KERNELS)
// AddDirections four cells at a time while all four have a finite, non-zero horizontal
// speed; returns the first cell it did not take.
__attribute__((target("avx2"))) int AddDirectionsAvx2(CGraphData::CellSums& into, const double* east,
                                                      const double* north, const double* speed, int first, int last)
{
    int c = first;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d infinity = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    for (; c + 4 <= last; c += 4) {
        const __m256d e = _mm256_loadu_pd(east + c);
        const __m256d n = _mm256_loadu_pd(north + c);
        const __m256d h = speed ? _mm256_loadu_pd(speed + c)
                                : _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(e, e), _mm256_mul_pd(n, n)));
        // Ordered comparisons are false for NaN, so one mask catches zero, infinite and undefined
        // speeds before the division.
        const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(h, zero, _CMP_GT_OQ), _mm256_cmp_pd(h, infinity, _CMP_LT_OQ));
        if (_mm256_movemask_pd(usable) != 0xF) {
            // One unusable speed sends all four cells to the scalar routine, which knows the zero
            // and non-finite cases. The loop then goes on with the next four.
            for (int j = c; j < c + 4; ++j)
                AddDirection(into, j, east[j], north[j]);
            continue;
        }
        _mm256_storeu_pd(into.dirSin + c, _mm256_add_pd(_mm256_loadu_pd(into.dirSin + c), _mm256_div_pd(e, h)));
        _mm256_storeu_pd(into.dirCos + c, _mm256_add_pd(_mm256_loadu_pd(into.dirCos + c), _mm256_div_pd(n, h)));
    }
    return c;
}
#endif

// AddDirection of cells first .. last - 1 of the columns; speed, when given, holds their
// horizontal speeds as AddDirection computes them.
void AddDirections(CGraphData::CellSums& into, const double* east, const double* north, const double* speed,
                   int first, int last)
{
    int c = first;
#if defined(BRISEL_AVX2_KERNELS)
    // The widest loop goes first and each later one starts at the c it left. With AVX2, seven
    // cells are taken as four, two and one.
    if (HasAvx2())
        c = AddDirectionsAvx2(into, east, north, speed, first, last);
#endif
#if defined(__SSE2__)
    // Two cells at a time where both have a finite, non-zero horizontal speed: the same
    // square roots and quotients as AddDirection gives them.
    for (; c + 2 <= last; c += 2) {
        const __m128d e = _mm_loadu_pd(east + c);
        const __m128d n = _mm_loadu_pd(north + c);
        const __m128d h =
            speed ? _mm_loadu_pd(speed + c) : _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(e, e), _mm_mul_pd(n, n)));
        // h is finite and above 0 only when east and north are finite too.
        const __m128d usable = _mm_and_pd(_mm_cmpgt_pd(h, _mm_setzero_pd()),
                                          _mm_cmplt_pd(h, _mm_set1_pd(std::numeric_limits<double>::infinity())));
        if (_mm_movemask_pd(usable) != 3) {
            AddDirection(into, c, east[c], north[c]);
            AddDirection(into, c + 1, east[c + 1], north[c + 1]);
            continue;
        }
        _mm_storeu_pd(into.dirSin + c, _mm_add_pd(_mm_loadu_pd(into.dirSin + c), _mm_div_pd(e, h)));
        _mm_storeu_pd(into.dirCos + c, _mm_add_pd(_mm_loadu_pd(into.dirCos + c), _mm_div_pd(n, h)));
    }
#endif
    for (; c < last; ++c)
        AddDirection(into, c, east[c], north[c]);
}

#if defined(BRISEL_AVX2_KERNELS)
// Integer means of the amplitudes of n beams (sums of at most 4 x 255) without a division: a
// third is (s x 43691) >> 17 for every such sum.
constexpr bool ThirdsByMultiply()
{
    // The compiler checks each possible sum. For 765, three beams at 255, the product is
    // 33,423,615 and the shift gives 255. The largest product, for 1020, still fits a signed
    // 32-bit lane.
    for (int s = 0; s <= 4 * 255; ++s)
        if ((s * 43691) >> 17 != s / 3)
            return false;
    return true;
}
static_assert(ThirdsByMultiply());

template <int N>
__attribute__((target("avx2"))) __m128i DivideByBeams(__m128i sum)
{
    if constexpr (N == 2)
        return _mm_srli_epi32(sum, 1);
    else if constexpr (N == 3)
        return _mm_srli_epi32(_mm_mullo_epi32(sum, _mm_set1_epi32(43691)), 17);
    else if constexpr (N == 4)
        return _mm_srli_epi32(sum, 2);
    else
        return sum;
}

using ColumnRows = double[4][ProfileColumns::kStride];

// The two conversions from the data's own system S (0 beam, 1 XYZ, 2 ENU) to the others:
// the first from S, the second from XYZ.
constexpr int kFirstTarget[3] = {1, 0, 1};
// Beam data goes to XYZ and then ENU, XYZ data to beam and then ENU, ENU data to XYZ and then
// beam. XYZ is thus known before the second conversion in each case.
constexpr int kSecondTarget[3] = {2, 2, 0};

// The cells of one record of N beams converted from system S by N x N matrices, a group of
// four cells to a register: the words and bytes as DecodeCellColumns turns them into
// velocities, amplitudes and ratios, the products of ProductAcross (no fused multiply-add)
// and the speeds of Speeds, each in the same order, so the values are the three steps' bits.
template <int N, int S>
struct RecordCells {
    static constexpr int T0 = kFirstTarget[S], T1 = kSecondTarget[S];
    const CurrentColumnSetup& decode;
    // Indexed by system number like the targets above; these columns supply the components that N
    // beams cannot yield.
    const ColumnRows* kept[3];
    // Stored beam after beam, two bytes a value: beam b, cell c starts at byte 2 * (b * cells +
    // c). With 20 cells, beam 1, cell 4 is at byte 48. The amplitudes follow the same order with
    // one byte each.
    const uint8_t* velocities;
    const uint8_t* amplitudes;
    int cells;
    __m256d rows[2][N * N];

    // The per-cell slot of component k of system s.
    static constexpr int SlotOf(int s, int k) { return s == 0 ? k : s == 1 ? 4 + k : 7 + k; }

    // The values of the group of cells g .. g + lanes - 1 into the sink as each is had: the
    // cell slots' doubles (Add), floats (AddFloats) and the east, north and speed (Directions).
    template <class Sink>
    __attribute__((target("avx2"), always_inline)) inline void Group(int g, int lanes, Sink& sink) const
    {
        __m256d system[3][4];
        __m128i amplitudeSum = _mm_setzero_si128();
        __m256d snrSum = _mm256_setzero_pd();
        // The words count thousandths, so -1250 becomes -1.25.
        const __m256d scale = _mm256_set1_pd(0.001);
#pragma GCC unroll 4
        for (int b = 0; b < N; ++b) {
            // The words and bytes of the group; a last group of fewer cells reads only its own.
            const uint8_t* v = velocities + 2 * (static_cast<size_t>(b) * cells + g);
            const uint8_t* a = amplitudes + static_cast<size_t>(b) * cells + g;
            int64_t w = 0;
            uint32_t u = 0;
            if (lanes == 4) {
                std::memcpy(&w, v, 8);
                std::memcpy(&u, a, 4);
            } else {
                // Reading four lanes here could run past the end of the record. The lanes left out
                // stay 0, and AddLanesAvx2 does not sum them.
                std::memcpy(&w, v, 2 * static_cast<size_t>(lanes));
                std::memcpy(&u, a, static_cast<size_t>(lanes));
            }
            system[S][b] = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(w))), scale);
            const __m128i bytes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(u)));
            const double* table = decode.snr[b];
            // For a given beam the ratio depends on the amplitude byte alone, so it is looked up.
            // The intrinsic takes its highest lane first, hence the order from the top byte down.
            const __m256d ratio = _mm256_set_pd(table[u >> 24], table[(u >> 16) & 0xFF], table[(u >> 8) & 0xFF],
                                                table[u & 0xFF]);
            // Only three beams have slots of their own; a fourth enters the two means through the
            // sums below.
            if (b < 3) {
                sink.AddFloats(12 + b, _mm_cvtepi32_ps(bytes));
                sink.Add(17 + b, ratio);
            }
            amplitudeSum = _mm_add_epi32(amplitudeSum, bytes);
            snrSum = _mm256_add_pd(snrSum, ratio);
        }
        // Beams past the profile's: their ratios and amplitudes are 0.
#pragma GCC unroll 4
        for (int b = N; b < 3; ++b) {
            sink.AddFloats(12 + b, _mm_setzero_ps());
            sink.Add(17 + b, _mm256_setzero_pd());
        }
        sink.AddFloats(16, _mm_cvtepi32_ps(DivideByBeams<N>(amplitudeSum)));
        sink.Add(21, _mm256_div_pd(snrSum, _mm256_set1_pd(N)));
#pragma GCC unroll 4
        // Components beyond the record's beams come from the set-up's columns, so the slots below
        // have a value for them too.
        for (int k = N; k < 4; ++k)
            system[S][k] = _mm256_loadu_pd(decode.velocity[k] + g);
#pragma GCC unroll 4
        for (int k = 0; k < (S == 0 ? 4 : 3); ++k)
            sink.Add(SlotOf(S, k), system[S][k]);
        // The order matters: the second conversion reads system[1], which this one fills unless
        // the data is XYZ already.
        Convert<T0>(rows[0], system[S], system[T0], g, sink);
        Convert<T1>(rows[1], system[1], system[T1], g, sink);
        // System 2 is filled by now, either from the record itself or by one of the two
        // conversions.
        const __m256d east = system[2][0], north = system[2][1];
        const __m256d speed = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(east, east), _mm256_mul_pd(north, north)));
        sink.Add(10, speed);
        sink.Directions(east, north, speed);
    }

    // to = a x from over the N components, the components past them kept, into the sink.
    template <int T, class Sink>
    __attribute__((target("avx2"), always_inline)) inline void Convert(const __m256d* a, const __m256d* from,
                                                                       __m256d* to, int g, Sink& sink) const
    {
        ProductOfVectors<N>(a, from, to);
#pragma GCC unroll 4
        // An N x N product gives only N components; the others are taken from the kept columns of
        // the target system.
        for (int k = N; k < (T == 0 ? 4 : 3); ++k)
            to[k] = _mm256_loadu_pd((*kept[T])[k] + g);
#pragma GCC unroll 4
        for (int k = 0; k < (T == 0 ? 4 : 3); ++k)
            sink.Add(SlotOf(T, k), to[k]);
    }
};

// A whole group of taken cells in range, summed as AddCells sums a run of groups.
struct GroupSums {
    float* sums;
    CGraphData::CellSums& open;
    int g;
    bool directions;
    __attribute__((target("avx2"), always_inline)) inline void Add(int slot, __m256d v)
    {
        // Four floats of one slot's row, starting at cell g. The loads are unaligned, so g needs
        // no particular alignment.
        float* p = sums + slot * kSumStride + g;
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), _mm256_cvtpd_ps(v)));
    }
    __attribute__((target("avx2"), always_inline)) inline void AddFloats(int slot, __m128 v)
    {
        float* p = sums + slot * kSumStride + g;
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), v));
    }
    __attribute__((target("avx2"), always_inline)) inline void Directions(__m256d east, __m256d north, __m256d speed)
    {
        // Group calls Directions once for its four cells, so the sample counts rise here. This has
        // to precede the early return, or records summed without directions would not be counted.
        __m128i* n = reinterpret_cast<__m128i*>(open.samples + g);
        _mm_storeu_si128(n, _mm_add_epi32(_mm_loadu_si128(n), _mm_set1_epi32(1)));
        if (!directions)
            return;
        const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(speed, _mm256_setzero_pd(), _CMP_GT_OQ),
                                             _mm256_cmp_pd(speed, _mm256_set1_pd(kInfinity), _CMP_LT_OQ));
        if (_mm256_movemask_pd(usable) == 0xF) {
            double* ds = open.dirSin + g;
            double* dc = open.dirCos + g;
            _mm256_storeu_pd(ds, _mm256_add_pd(_mm256_loadu_pd(ds), _mm256_div_pd(east, speed)));
            _mm256_storeu_pd(dc, _mm256_add_pd(_mm256_loadu_pd(dc), _mm256_div_pd(north, speed)));
            return;
        }
        // At least one of the four speeds is zero or not finite, so the cells go singly through
        // AddDirection, which handles both.
        alignas(32) double e[4], n4[4];
        _mm256_store_pd(e, east);
        _mm256_store_pd(n4, north);
        for (int j = 0; j < 4; ++j)
            AddDirection(open, g + j, e[j], n4[j]);
    }
};

// The group's values kept by lane, for the cells AddCells takes one by one.
struct LaneValues {
    alignas(32) double slots[CGraphData::kCellArrays][4] = {};
    alignas(32) double east[4] = {}, north[4] = {};
    __attribute__((target("avx2"), always_inline)) inline void Add(int slot, __m256d v) { _mm256_store_pd(slots[slot], v); }
    __attribute__((target("avx2"), always_inline)) inline void AddFloats(int slot, __m128 v)
    {
        _mm256_store_pd(slots[slot], _mm256_cvtps_pd(v));
    }
    // The speed is not kept, because AddDirection works it out again from east and north.
    __attribute__((target("avx2"), always_inline)) inline void Directions(__m256d e, __m256d n, __m256d)
    {
        _mm256_store_pd(east, e);
        _mm256_store_pd(north, n);
    }
};

// A group with a rejected cell or fewer than four cells, cell by cell.
template <int N, int S>
__attribute__((target("avx2"), noinline)) void AddLanesAvx2(const RecordCells<N, S>& cells, int g, int lanes,
                                                            const uint8_t* quality, bool directions,
                                                            CGraphData::CellSums& open)
{
    LaneValues values;
    // All lanes are computed, rejected ones included; the loop below decides which are summed.
    cells.Group(g, lanes, values);
    float* sums = open.sums[0];
    for (int j = 0; j < lanes; ++j) {
        const int c = g + j;
        if (quality[c] == 1)
            continue; // rejected (there is no Z-cell here)
        for (int i = 0; i < 15; ++i)
            sums[kDoubleSlots[i] * kSumStride + c] += ToFloat(values.slots[kDoubleSlots[i]][j]);
        for (int i = 0; i < 4; ++i)
            sums[kFloatSlots[i] * kSumStride + c] += static_cast<float>(values.slots[kFloatSlots[i]][j]);
        ++open.samples[c];
        if (directions)
            AddDirection(open, c, values.east[j], values.north[j]);
    }
}

// CGraphData::AddRecordCells for N beams and N components from the data's system S, its
// conditions met: whole groups summed as AddCells sums its runs, the others cell by cell.
template <int N, int S>
__attribute__((target("avx2"))) void AddRecordCellsAvx2(const CurrentColumnSetup& decode,
                                                        const ProfileColumnSetup& kept,
                                                        const ColumnConversions& conv, const uint8_t* record,
                                                        const uint8_t* quality, int cells, bool directions,
                                                        CGraphData::CellSums& open)
{
    // The velocities take two bytes for each beam and cell, and the amplitudes follow directly.
    // Three beams of 20 cells put the amplitudes 120 bytes after decode.first.
    RecordCells<N, S> rc{decode, {&kept.beam, &kept.xyz, &kept.enu}, record + decode.first,
                         record + decode.first + 2 * static_cast<size_t>(N) * cells, cells, {}};
#pragma GCC unroll 32
    for (int e = 0; e < N * N; ++e) {
        rc.rows[0][e] = _mm256_set1_pd(conv.rows[0][e]);
        rc.rows[1][e] = _mm256_set1_pd(conv.rows[1][e]);
    }
    for (int g = 0; g < cells; g += 4) {
        const int lanes = std::min(4, cells - g);
        // A whole group goes together when no quality byte is 1 (a rejected value).
        bool together = false;
        // A shorter last group is not tested, since reading four quality bytes could go past the
        // cells; it goes lane by lane.
        if (lanes == 4) {
            uint32_t q;
            std::memcpy(&q, quality + g, 4);
            // The exclusive or turns a byte of 1 into 0, and the next line is the usual test for a
            // zero byte in a word. Quality bytes 0, 1, 0, 0 leave a zero in the second place, so
            // the group is split.
            const uint32_t ones = q ^ 0x01010101u;
            together = ((ones - 0x01010101u) & ~ones & 0x80808080u) == 0;
        }
        if (together) {
            GroupSums sink{open.sums[0], open, g, directions};
            rc.Group(g, 4, sink);
        } else {
            AddLanesAvx2(rc, g, lanes, quality, directions, open);
        }
    }
}
#endif

} // namespace

int CGraphData::CellSlotOf(int id) { return id >= 0 && id <= 26 ? kCellSlot[id] : -1; }
int CGraphData::EnsembleSlotOf(int id) { return id >= 27 && id <= 46 ? kEnsembleSlot[id - 27] : -1; }

int64_t CGraphData::IntervalCapacity(int64_t windowMs, int averagingSeconds, int64_t slots)
{
    if (slots <= 0)
        return 0;
    // Capacity is reckoned with intervals 9 ms short of nominal, and at least 1 ms. A 60,000 ms
    // window at 10 s gives 61,000 / 9,991 + 1 = 7, unless slots is smaller.
    const int64_t spacing = std::max<int64_t>(int64_t{averagingSeconds} * 1000 - 9, 1);
    const int64_t span = std::max<int64_t>(windowMs, 0) + 1000;
    return std::min(slots, span / spacing + 1);
}

// The sums, times and counts are reset before the arguments are checked, so a refused call leaves
// capacity 0 and no sample is taken. The cell geometry, the analog scales and the directions flag
// keep their values.
bool CGraphData::Allocate(int beams, int cells, int64_t capacity, int averagingSeconds)
{
    m_beams = beams;
    m_cells = cells;
    m_averaging = averagingSeconds;
    m_firstTime.Clear();
    m_intervalStart.Clear();
    m_intervalStartTicks = -1;
    m_timePending = false;
    m_count = 0;
    m_samples = 0;
    m_open->Clear();
    // Clear does not touch the finished lines. Without this reset, means left from an earlier
    // build could be flushed into the new arrays.
    m_open->finishedRun = -1;
    m_open->finishedMask = 0;
    m_headingSin = m_headingCos = 0.0;
    std::fill(std::begin(m_ensembleSums), std::end(m_ensembleSums), 0.0f);
    m_times = {};
    // Released before the new block is requested, so a rebuild need not hold two sets of cell rows
    // at once.
    m_cellArrays.reset();
    m_cellBase = nullptr;
    m_rowStride = 0;
    m_ensembleArrays = {};
    m_missing = {};
    m_capacity = 0;
    if (cells < 1 || cells > kMaxCurrentCells || capacity < 1 || capacity > std::numeric_limits<int>::max())
        return false;
    const uint64_t perInterval =
        sizeof(double) + sizeof(float) * (uint64_t{kCellArrays} * static_cast<uint64_t>(cells) + kEnsembleArrays + 1);
    // Dividing the limit avoids the overflow that capacity times bytes could cause.
    if (static_cast<uint64_t>(capacity) > kMaxBytes / perInterval)
        return false;
    try {
        const size_t n = static_cast<size_t>(capacity);
        m_times.assign(n, 0.0);
        // Not cleared: every value of an interval is written when it is finished, and nothing
        // reads past the finished ones (the pages are had where they are first written). The
        // rows are held to whole cache lines (kRowLine).
        const size_t stride = (n + kRowLine - 1) / kRowLine * kRowLine;
        m_cellArrays.reset(new float[stride * kCellArrays * static_cast<size_t>(cells) + kRowLine]);
        const auto address = reinterpret_cast<uintptr_t>(m_cellArrays.get());
        const size_t line = kRowLine * sizeof(float);
        // Moves the start up to the next line boundary; the extra kRowLine floats make room for
        // it. With 64-byte lines, an address 16 bytes past a boundary moves up 48 bytes, or 12
        // floats. The outer remainder leaves an aligned address where it is.
        m_cellBase = m_cellArrays.get() + (line - address % line) % line / sizeof(float);
        m_rowStride = stride;
        m_ensembleArrays.assign(n * kEnsembleArrays, 0.0f);
        // A full-length series of missing values, so that GetSeries can give a readable pointer
        // for an id that has no data.
        m_missing.assign(n, kMissingValue);
        m_profileDistance.assign(static_cast<size_t>(cells), 0.0f);
        m_profileValue.assign(static_cast<size_t>(cells), 0.0f);
    } catch (const std::bad_alloc&) {
        m_times = {};
        m_cellArrays.reset();
        m_cellBase = nullptr;
        m_rowStride = 0;
        m_ensembleArrays = {};
        m_missing = {};
        return false;
    }
    // Set last, because OpenSample admits samples by this value alone; it is non-zero only once
    // all the arrays exist.
    m_capacity = capacity;
    return true;
}

void CGraphData::SetCellGeometry(double firstCellOffset, double cellSize, double mountingDepth, bool zCell,
                                 bool downlooking, bool depthAxis)
{
    m_firstCellOffset = firstCellOffset;
    m_cellSize = cellSize;
    m_mountingDepth = mountingDepth;
    m_zCell = zCell;
    m_downlooking = downlooking;
    m_depthAxis = depthAxis;
}

void CGraphData::SetDirections(bool directions) { m_directions = directions; }

void CGraphData::CellSums::Clear()
{
    for (auto& row : sums)
        std::fill(std::begin(row), std::end(row), 0.0f);
    std::fill(std::begin(samples), std::end(samples), 0);
    std::fill(std::begin(dirSin), std::end(dirSin), 0.0);
    std::fill(std::begin(dirCos), std::end(dirCos), 0.0);
}

void CGraphData::CellSums::CopyCells(const CellSums& other, int cells)
{
    // Held to the arrays' size. Only the open sums are copied: the finished lines and their run
    // and mask stay as they were in this object.
    cells = std::clamp(cells, 0, kMaxCurrentCells);
    for (int s = 0; s < kCellArrays; ++s)
        std::copy(other.sums[s], other.sums[s] + cells, sums[s]);
    std::copy(other.samples, other.samples + cells, samples);
    std::copy(other.dirSin, other.dirSin + cells, dirSin);
    std::copy(other.dirCos, other.dirCos + cells, dirCos);
}

void CGraphData::SetAnalogScales(double scale1, double scale2)
{
    m_analogScale1 = scale1;
    m_analogScale2 = scale2;
}

// Closes the open interval when t is due for the next one. With deferred null the cells are
// finished here too; otherwise the closed index is stored there and the caller must finish that
// interval's cells. FALSE means the arrays are full and the sample is not to be added.
bool CGraphData::OpenSample(const CSystemTime& t, int64_t* deferred)
{
    if (m_count >= m_capacity)
        return false;
    if (m_firstTime.IsEmpty())
        m_firstTime = t;
    if (m_intervalStart.IsEmpty())
        m_intervalStart = t;
    if (IntervalDue(t.DiffMilliseconds(m_intervalStart))) {
        // Taken before the close, which raises m_count.
        if (deferred)
            *deferred = m_count;
        CloseInterval(!deferred);
        // The new interval starts at the sample's own time and not on a fixed grid, so a long gap
        // closes one interval and adds no empty ones.
        m_intervalStart = t;
    }
    // The start may have moved, so the kept ticks no longer hold; BeginColumnSample works them out
    // again.
    m_intervalStartTicks = -1;
    // Closing may have used the last place, so the room is tested a second time.
    return m_count < m_capacity;
}

void CGraphData::AddSample(const CSystemTime& t, const CProfileData& profile, const CSensorData& sensor, int mode)
{
    if (!OpenSample(t))
        return;
    m_timePending = false; // this sample's time replaces it
    // In mode 1 neither cells nor ensemble values are summed, and the sample leaves only its time.
    if (mode != 1) {
        // The cells by column, as a profile decoded by column gives them.
        ProfileColumns& r = *m_results;
        CurrentColumns& d = *m_decoded;
        // Rounded up to whole fours: 10 cells give 12. The two extra columns are filled with
        // zeros, and cell 0 merely stands in as a valid element to refer to.
        const int padded = (m_cells + 3) / 4 * 4;
        d.snrInFloatRange = true;
        for (int g = 0; g < padded; g += 4) {
            bool inRange = true;
            for (int c = g; c < g + 4; ++c) {
                const bool cell = c < m_cells;
                const ProfileCellResult& p = profile.m_CellResult[cell ? c : 0];
                const CurrentCell& q = profile.m_Cell[cell ? c : 0];
                for (int k = 0; k < 4; ++k) {
                    r.beam[k][c] = cell ? p.m_Beam[k] : 0.0;
                    r.xyz[k][c] = cell ? p.m_Xyz[k] : 0.0;
                    r.enu[k][c] = cell ? p.m_Enu[k] : 0.0;
                    d.snr[k][c] = cell ? q.m_Snr[k] : 0.0;
                    d.amplitude[k][c] = cell ? q.m_Amplitude[k] : 0.0f;
                    inRange = inRange && InFloatRange(r.beam[k][c]) && InFloatRange(r.xyz[k][c]) &&
                              InFloatRange(r.enu[k][c]);
                    d.snrInFloatRange = d.snrInFloatRange && InFloatRange(d.snr[k][c]);
                }
                r.speed[c] = cell ? p.m_Speed : 0.0;
                d.snrMean[c] = cell ? q.m_SnrMean : 0.0;
                d.amplitudeMean[c] = cell ? q.m_AmplitudeMean : 0.0f;
                inRange = inRange && InFloatRange(r.speed[c]);
                d.snrInFloatRange = d.snrInFloatRange && InFloatRange(d.snrMean[c]);
            }
            r.inFloatRange[g / 4] = inRange;
        }
        r.cells = d.cells = m_cells;
        // The speeds are copied from the profile and not derived here, so AddDirections is made to
        // work them out from east and north.
        r.speedOfEnu = false;
        AddCells(r, d, profile.m_CellQuality, *m_open);
        AddEnsemble(profile.m_Pressure, profile.m_EnsembleCounter, sensor);
    }
    // Each sample overwrites the time, so an interval carries the time of its last sample.
    m_times[static_cast<size_t>(m_count)] = t.GetDateMs();
}

void CGraphData::WritePendingTime()
{
    // Must run while m_count still names the sample's interval. Converting here means once an
    // interval rather than once a sample, since only the last time counts.
    if (m_timePending && m_count < m_capacity)
        m_times[static_cast<size_t>(m_count)] = CSystemTime(m_pendingTime).GetDateMs();
    m_timePending = false;
}

// Opens a sample whose cells the caller adds itself; only the ensemble values are summed here.
// finished gets the index of an interval closed on the way, or -1, and the caller owes that
// interval a FinishCells. It can be set even when FALSE is returned, if the interval closed was
// the last that fits.
bool CGraphData::BeginColumnSample(const SYSTEMTIME& st, int64_t ticks, double pressure, int32_t counter,
                                   const CSensorData& sensor, int64_t& finished)
{
    finished = -1;
    // Negative ticks mean that the interval start is new or was moved through OpenSample.
    if (m_intervalStartTicks < 0) {
        // OpenSample, then the interval start's file time (0 where it has none, as the
        // differences of times take it).
        if (!OpenSample(CSystemTime(st), &finished))
            return false;
        m_intervalStartTicks = TicksOrZero(m_intervalStart);
    } else {
        // OpenSample with the interval start's file time kept.
        if (m_count >= m_capacity)
            return false;
        // Ticks are 100 ns long, so 10,000 make a millisecond: 25,000,000 ticks are 2,500 ms.
        if (IntervalDue((ticks - m_intervalStartTicks) / 10'000)) {
            finished = m_count;
            CloseInterval(false);
            m_intervalStart = CSystemTime(st);
            m_intervalStartTicks = ticks;
        }
        if (m_count >= m_capacity)
            return false;
    }
    AddEnsemble(pressure, counter, sensor);
    // Set after any close above, which has by then written the previous sample's time into the
    // interval it belonged to.
    m_pendingTime = st;
    m_timePending = true;
    return true;
}

void CGraphData::AddCells(const ProfileColumns& results, const CurrentColumns& decoded, const uint8_t* quality,
                          CellSums& open)
{
    const int cells = std::min({m_cells, results.cells, decoded.cells});
    const int last = (cells + 3) / 4 * 4;
    const double* doubles[15] = {results.beam[0], results.beam[1], results.beam[2], results.beam[3],
                                 results.xyz[0],  results.xyz[1],  results.xyz[2],  results.enu[0],
                                 results.enu[1],  results.enu[2],  results.speed,   decoded.snr[0],
                                 decoded.snr[1],  decoded.snr[2],  decoded.snrMean};
    const float* floats[4] = {decoded.amplitude[0], decoded.amplitude[1], decoded.amplitude[2],
                              decoded.amplitudeMean};
    float* sums = open.sums[0];
    // Quality 1 rejects a cell, except cell 0 of a Z-cell layout. Padding columns past the last
    // cell are not taken.
    auto taken = [&](int c) { return c < cells && !(quality[c] == 1 && !(c == 0 && m_zCell)); };
    // Whole groups of four taken cells whose values are in range go together.
    auto together = [&](int g) {
        // A group with a value out of range needs clamping, and an incomplete one has padding;
        // both go cell by cell.
        if (!results.inFloatRange[g / 4] || g + 4 > cells)
            return false;
        uint32_t q;
        std::memcpy(&q, quality + g, 4);
        // No quality byte is 1 (a rejected value); a Z-cell counts whatever its quality.
        const uint32_t ones = q ^ 0x01010101u;
        const bool anyOne = ((ones - 0x01010101u) & ~ones & 0x80808080u) != 0;
        // A byte of 1 is acceptable only when it is the Z-cell's own, so the other three cells of
        // the first group are checked singly.
        return !anyOne || (g == 0 && m_zCell && taken(1) && taken(2) && taken(3));
    };
    int g = 0;
    // Ten good cells make one run from 0 to 8. The last group then adds cells 8 and 9 and skips
    // the padding columns 10 and 11.
    while (g < last) {
        // The run of groups that go together, slot by slot.
        int end = g;
        // This flag covers the whole record: when it is false, no run is formed and each cell goes
        // through ToFloat.
        if (decoded.snrInFloatRange)
            while (end < last && together(end))
                end += 4;
        if (end > g) {
            for (int i = 0; i < 15; ++i)
                AddAsFloats(sums + kDoubleSlots[i] * kSumStride + g, doubles[i] + g, end - g);
            for (int i = 0; i < 4; ++i)
                AddFloats(sums + kFloatSlots[i] * kSumStride + g, floats[i] + g, end - g);
            for (int c = g; c < end; ++c)
                ++open.samples[c];
            // The speed column replaces the square roots only when it was derived from these same
            // east and north values.
            if (m_directions)
                AddDirections(open, results.enu[0], results.enu[1], results.speedOfEnu ? results.speed : nullptr, g,
                              end);
            g = end;
            continue;
        }
        for (int c = g; c < g + 4; ++c) {
            if (!taken(c))
                continue;
            for (int i = 0; i < 15; ++i)
                sums[kDoubleSlots[i] * kSumStride + c] += ToFloat(doubles[i][c]);
            for (int i = 0; i < 4; ++i)
                sums[kFloatSlots[i] * kSumStride + c] += floats[i][c];
            ++open.samples[c];
            if (m_directions)
                AddDirection(open, c, results.enu[0][c], results.enu[1][c]);
        }
        g += 4;
    }
}

// Does decoding, conversion and summing in one pass over the raw record. FALSE means nothing was
// added, and the caller has to take the record through the separate steps. The object itself is
// not changed, only the sums passed in, so threads with sums of their own can work side by side.
bool CGraphData::AddRecordCells(const CurrentColumnSetup& decode, const ProfileColumnSetup& kept,
                                const ColumnConversions& conv, const uint8_t* record, const uint8_t* quality,
                                CellSums& sums) const
{
#if defined(BRISEL_AVX2_KERNELS)
    const int n = conv.n;
    // The three steps' conditions for taking every group of four together: ratios and
    // products inside the float range, the beams the conversions' components, and the two
    // conversions reaching both other systems from the data's own.
    const bool inRange = decode.snrInFloatRange && decode.largestVelocity * conv.gain < 1e30 && kept.largest < 1e30;
    const int source = conv.source;
    // The kernels have their conversion order built in, so a set-up that lists its conversions in
    // another order is refused here.
    const bool plan = source >= 0 && source < 3 && conv.from[0] == source && conv.to[0] == kFirstTarget[source] &&
                      conv.from[1] == 1 && conv.to[1] == kSecondTarget[source];
    if (!HasAvx2() || !inRange || !plan || m_zCell || decode.beams != n || decode.cells != m_cells ||
        m_cells < 1 || m_cells > kMaxCurrentCells)
        return false;
    using Kernel = void (*)(const CurrentColumnSetup&, const ProfileColumnSetup&, const ColumnConversions&,
                            const uint8_t*, const uint8_t*, int, bool, CellSums&);
    // The row is the number of beams less 2 and the column is the data's own system, so three
    // beams in ENU use entry [1][2].
    static constexpr Kernel kKernels[3][3] = {
        {AddRecordCellsAvx2<2, 0>, AddRecordCellsAvx2<2, 1>, AddRecordCellsAvx2<2, 2>},
        {AddRecordCellsAvx2<3, 0>, AddRecordCellsAvx2<3, 1>, AddRecordCellsAvx2<3, 2>},
        {AddRecordCellsAvx2<4, 0>, AddRecordCellsAvx2<4, 1>, AddRecordCellsAvx2<4, 2>},
    };
    // Must come before the table is indexed, which has rows for 2, 3 and 4 beams only.
    if (n < 2 || n > 4)
        return false;
    kKernels[n - 2][source](decode, kept, conv, record, quality, m_cells, m_directions, sums);
    return true;
#else
    (void)decode, (void)kept, (void)conv, (void)record, (void)quality, (void)sums;
    return false;
#endif
}

void CGraphData::AddEnsemble(double pressure, int32_t counter, const CSensorData& sensor)
{
    // The position in this list is the slot number, which kEnsembleSlot relies on. Status and
    // error are summed as signed 16-bit values, so 0xFFFF counts as -1. The 0.0 holds the
    // heading's place.
    const double e[12] = {sensor.m_Analog1 * m_analogScale1,
                          sensor.m_Analog2 * m_analogScale2,
                          sensor.m_Battery,
                          static_cast<double>(static_cast<int16_t>(sensor.m_Status)),
                          static_cast<double>(static_cast<int16_t>(sensor.m_Error)),
                          sensor.m_SoundSpeed,
                          0.0,
                          sensor.m_Pitch,
                          sensor.m_Roll,
                          sensor.m_Temperature,
                          pressure,
                          static_cast<double>(counter)};
    AddAsHeldFloats(m_ensembleSums, e);
    // A heading that is not finite is left out of the vector sums, while the rest of the sample
    // still counts.
    if (std::isfinite(sensor.m_Heading)) {
        // The sine and cosine of the last heading are kept: an instrument that does not turn
        // repeats them.
        if (!m_hasHeadingUnit || std::memcmp(&m_lastHeading, &sensor.m_Heading, sizeof(double)) != 0) {
            m_lastHeading = sensor.m_Heading;
            m_lastHeadingSin = std::sin(sensor.m_Heading * kDegToRad);
            m_lastHeadingCos = std::cos(sensor.m_Heading * kDegToRad);
            m_hasHeadingUnit = true;
        }
        // Headings add up as unit vectors, so an interval that swings across north averages near 0
        // and not near 180.
        m_headingSin += m_lastHeadingSin;
        m_headingCos += m_lastHeadingCos;
    }
    // Bits 4-5 of the status: 00, 10, 01, 11 give the indicators 1 to 4.
    const int bits = (static_cast<uint16_t>(sensor.m_Status) >> 4) & 3;
    // A status of 0x20 has bits 10, or 2, which selects index 1: slot 13 gets 2 and the other
    // three indicators are marked missing.
    constexpr int kIndicatorOfBits[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        m_ensembleSums[kFirstIndicatorSlot + i] = kIndicatorOfBits[bits] == i ? static_cast<float>(i + 1) : kMissingValue;
    // The divisor for the ensemble means; the cells have counts of their own, since a cell can be
    // rejected on its own.
    ++m_samples;
}

void CGraphData::FinishInterval()
{
    CloseInterval(true);
    // Finished means wait in a line buffer until another run begins, so the last ones must be
    // written out here. Only m_open is flushed; a caller's own sums need their own FlushCells.
    FlushCells(*m_open);
}

// With cells false the cell sums are left to the caller, as BeginColumnSample needs. An interval
// without samples is still counted, with its ensemble values missing.
void CGraphData::CloseInterval(bool cells)
{
    WritePendingTime();
    if (m_count >= m_capacity)
        return;
    if (cells)
        FinishCells(m_count, *m_open);
    FinishEnsemble(m_count);
    ++m_count;
    m_samples = 0;
}

// Turns the open sums into means and clears them for the next interval. The means gather in
// open.finished, which covers one run of kRowLine neighbouring intervals, and reach the big arrays
// when the run changes or FlushCells is called.
void CGraphData::FinishCells(int64_t interval, CellSums& open)
{
    // An index of -1, meaning that no interval was closed, returns here with the sums untouched.
    if (interval < 0 || interval >= m_capacity)
        return;
    const int64_t run = interval / static_cast<int64_t>(kRowLine);
    if (open.finishedRun != run) {
        FlushCells(open);
        open.finishedRun = run;
    }
    // With 16 floats to a line, interval 35 belongs to run 2 and takes place 3 in it.
    const size_t k = static_cast<size_t>(interval) % kRowLine;
    open.finishedMask |= uint32_t{1} << k;
    constexpr size_t stride = kRowLine;
    // The samples as divisors, 1 where there are none (their cells are missing).
    alignas(16) float divisor[kMaxCurrentCells];
    for (int c = 0; c < m_cells; ++c)
        divisor[c] = open.samples[c] == 0 ? 1.0f : static_cast<float>(open.samples[c]);
    for (int s = 0; s < kCellArrays; ++s) {
        float* sums = open.sums[s];
        // The lines are ordered as the rows of the cell arrays are, by slot and then cell, so the
        // next cell's place is one whole line further on.
        float* out = &open.finished[static_cast<size_t>(s) * m_cells][k];
        int c = 0;
        if (s != kDirectionSlot) {
#if defined(__SSE2__)
            // Four means to one division.
            for (; c + 4 <= m_cells; c += 4) {
                alignas(16) float mean[4];
                _mm_store_ps(mean, _mm_div_ps(_mm_loadu_ps(sums + c), _mm_load_ps(divisor + c)));
                // Cleared in passing, so the same CellSums can take the next interval's records at
                // once.
                _mm_storeu_ps(sums + c, _mm_setzero_ps());
                for (int j = 0; j < 4; ++j)
                    out[static_cast<size_t>(c + j) * stride] = open.samples[c + j] == 0 ? kMissingValue : mean[j];
            }
#endif
        }
        for (; c < m_cells; ++c) {
            const int n = open.samples[c];
            float& v = out[static_cast<size_t>(c) * stride];
            // A cell with no accepted sample is missing, and so are directions while they are
            // turned off.
            if (n == 0 || (s == kDirectionSlot && !m_directions))
                v = kMissingValue;
            else if (s == kDirectionSlot)
                v = ToFloat(MeanAngle(open.dirSin[c], open.dirCos[c]));
            else
                v = sums[c] / divisor[c];
            sums[c] = 0.0f;
        }
    }
    // Cleared only after the loop over the slots, because each slot still reads the counts and the
    // direction slot reads the vector sums.
    for (int c = 0; c < m_cells; ++c) {
        open.samples[c] = 0;
        open.dirSin[c] = open.dirCos[c] = 0.0;
    }
}

void CGraphData::FlushCells(CellSums& open)
{
    const int64_t run = open.finishedRun;
    const uint32_t mask = open.finishedMask;
    // The run and mask are reset before anything is written, so a second flush finds nothing to
    // do.
    open.finishedRun = -1;
    open.finishedMask = 0;
    if (run < 0 || mask == 0 || !m_cellBase)
        return;
    // One bit for each interval of a line. A full mask lets the whole line be copied; otherwise
    // only the marked places may be written.
    constexpr uint32_t kWhole = (uint32_t{1} << kRowLine) - 1;
    const size_t first = static_cast<size_t>(run) * kRowLine;
    const size_t rows = static_cast<size_t>(kCellArrays) * static_cast<size_t>(m_cells);
    for (size_t r = 0; r < rows; ++r) {
        float* out = m_cellBase + r * m_rowStride + first;
        const float* in = open.finished[r];
        if (mask == kWhole) {
            // A whole line (rows hold whole lines, so it lies inside the row).
            std::memcpy(out, in, sizeof open.finished[r]);
            continue;
        }
        // Only the intervals finished: the others may be another thread's.
        for (size_t j = 0; j < kRowLine; ++j)
            if (mask & (uint32_t{1} << j))
                out[j] = in[j];
    }
}

void CGraphData::FinishEnsemble(int64_t interval)
{
    const size_t k = static_cast<size_t>(interval);
    // A slot's row starts at slot * capacity, the layout that ValueAt and GetSeries also use.
    const size_t cap = static_cast<size_t>(m_capacity);
    for (int s = 0; s < kEnsembleArrays; ++s) {
        float& v = m_ensembleArrays[static_cast<size_t>(s) * cap + k];
        // Without samples nothing is divided, and the heading and indicators are marked missing
        // too.
        if (m_samples == 0)
            v = kMissingValue;
        else if (s == kHeadingSlot)
            v = ToFloat(MeanAngle(m_headingSin, m_headingCos));
        else if (s < kFirstIndicatorSlot)
            v = m_ensembleSums[s] / static_cast<float>(m_samples);
        else
            v = m_ensembleSums[s];
        m_ensembleSums[s] = 0.0f;
    }
    m_headingSin = m_headingCos = 0.0;
}

// Needed after the last sample, since no later one will close its interval. Each call closes one
// more interval while there is room, so it belongs once at the end of a build.
int CGraphData::FinishAll()
{
    FinishInterval();
    return m_count;
}

// Checks nothing: the slot, the cell and an index below m_count are the caller's to ensure, since
// places of unfinished intervals are not initialised.
float CGraphData::CellValue(int slot, int cell, int64_t k) const
{
    return m_cellBase[(static_cast<size_t>(slot) * m_cells + static_cast<size_t>(cell)) * m_rowStride +
                      static_cast<size_t>(k)];
}

float CGraphData::ValueAt(int id, int cell, int64_t k) const
{
    if (k < 0 || k >= m_count)
        return kMissingValue;
    const int cs = CellSlotOf(id);
    // The cell matters only for per-cell ids; ids of ensemble values ignore it.
    if (cs >= 0)
        return cell >= 0 && cell < m_cells ? CellValue(cs, cell, k) : kMissingValue;
    const int es = EnsembleSlotOf(id);
    if (es >= 0)
        return m_ensembleArrays[static_cast<size_t>(es) * static_cast<size_t>(m_capacity) + static_cast<size_t>(k)];
    return kMissingValue;
}

double CGraphData::TimeAt(int64_t k) const
{
    if (k >= 0 && k < m_count)
        return m_times[static_cast<size_t>(k)];
    if (m_firstTime.IsEmpty())
        return 0.0;
    // Outside the stored intervals the time is extrapolated from the first sample, in days. At 600
    // s, index 144 lies 144 * 600 / 86,400 = 1 day after it, and a negative index lies before it.
    const int a = m_averaging > 0 ? m_averaging : 1;
    return m_firstTime.GetDateMs() + static_cast<double>(k) * a / 86400.0;
}

// The pointers lead into the object's own arrays and hold until the next Allocate. Only the
// returned number of entries may be read. An unknown id or cell gives the row of missing values.
int CGraphData::GetSeries(int id, int cell, const double** times, const float** values) const
{
    if (times)
        *times = m_times.data();
    if (values) {
        const int cs = CellSlotOf(id);
        const int es = EnsembleSlotOf(id);
        if (cs >= 0 && cell >= 0 && cell < m_cells)
            *values = &m_cellBase[(static_cast<size_t>(cs) * m_cells + static_cast<size_t>(cell)) * m_rowStride];
        else if (es >= 0)
            *values = &m_ensembleArrays[static_cast<size_t>(es) * static_cast<size_t>(m_capacity)];
        else
            *values = m_missing.data();
    }
    return m_count;
}

// Fills two buffers that belong to the object, so the next call overwrites what this one handed
// out. An interval out of range still gets its distances, with missing values beside them.
int CGraphData::GetProfile(int id, int k, double* time, const float** distances, const float** values)
{
    const bool inRange = k >= 0 && k < m_count;
    if (time)
        *time = inRange ? m_times[static_cast<size_t>(k)] : 0.0;
    const int cs = CellSlotOf(id);
    const bool served = cs >= 0 && (id <= 10 || (id >= 12 && id <= 14) || (id >= 16 && id <= 19) || id == 21);
    for (int c = 0; c < m_cells && static_cast<size_t>(c) < m_profileValue.size(); ++c) {
        const double x = CellDistance(c);
        // Depths are positive downwards and are negated here, so that deeper cells get lower
        // numbers.
        m_profileDistance[static_cast<size_t>(c)] = ToFloat(m_depthAxis ? -x : x);
        m_profileValue[static_cast<size_t>(c)] = served && inRange ? CellValue(cs, c, k) : kMissingValue;
    }
    if (distances)
        *distances = m_profileDistance.data();
    if (values)
        *values = m_profileValue.data();
    return m_cells;
}

double CGraphData::CellDistance(int c) const
{
    // With cell size 1 and offset 0.4, cell 0 lies at 1.4, or at 0.4 when it is the Z-cell. At a
    // mounting depth of 10, the 1.4 becomes depth 11.4 looking down and 8.6 looking up.
    const double x = (m_zCell ? c : c + 1) * m_cellSize + m_firstCellOffset;
    if (m_depthAxis)
        return m_downlooking ? x + m_mountingDepth : m_mountingDepth - x;
    return m_downlooking ? -x : x;
}

int64_t CGraphData::IntervalIndex(const CSystemTime& t) const
{
    const int64_t span = (m_averaging > 0 ? int64_t{m_averaging} : 1) * 1000;
    // Counts whole averaging intervals since the first sample. At 60 s, a time 150 s after it
    // gives 2 and one 90 s before it gives -1, as the division cuts towards zero.
    return t.DiffMilliseconds(m_firstTime) / span;
}

// Thins the intervals between from and to by ts, and the cells b to c by cs. Each kept interval
// fills one column of rowStride values; rows that get no cell keep what the caller had there.
// Returns the columns written.
int CGraphData::GetGrid(int id, int b, int c, const CSystemTime& from, const CSystemTime& to, double ts, double cs,
                        std::span<double> times, std::span<float> values, int rowStride) const
{
    const int64_t f = IntervalIndex(from);
    const int64_t g = IntervalIndex(to) - f + 1;
    if (g <= 0 || rowStride < 1)
        return 0;
    ts = Step(ts);
    cs = Step(cs);
    const size_t stride = static_cast<size_t>(rowStride);
    int64_t m = 0;
    for (int64_t i = 0; i < g; ++i) {
        // Interval i is kept once it reaches the rounded multiple m * ts: a step of 2 takes 0, 2
        // and 4. Step holds ts to at least 1.
        if (i < RoundIndex(static_cast<double>(m) * ts))
            continue;
        // Stops at the first column that would not fit whole into either span.
        if (static_cast<size_t>(m) >= times.size() || (static_cast<size_t>(m) + 1) * stride > values.size())
            break;
        const int64_t j = f + i;
        times[static_cast<size_t>(m)] = TimeAt(j);
        float* column = values.data() + static_cast<size_t>(m) * stride;
        size_t rows = 0;
        // Cell b is taken whatever the step; the thinning applies to the cells after it.
        column[rows++] = ValueAt(id, b, j);
        int64_t r = 1;
        for (int64_t k = 1; k <= int64_t{c} - b && rows < stride; ++k) {
            if (k < RoundIndex(static_cast<double>(r) * cs))
                continue;
            column[rows++] = ValueAt(id, static_cast<int>(b + k), j);
            ++r;
        }
        ++m;
    }
    return static_cast<int>(m);
}

// Unlike GetGrid, this writes cell by cell: cells 0 to n inclusive, each with its whole run of
// intervals. For n = 2 and 4 intervals that is 12 values, with cell 1 at places 4 to 7.
int CGraphData::GetBlock(int id, int n, const CSystemTime& from, const CSystemTime& to, std::span<double> times,
                         std::span<float> values) const
{
    const int64_t b = IntervalIndex(from);
    const int64_t count = IntervalIndex(to) + 1 - b;
    if (count <= 0 || count > std::numeric_limits<int>::max())
        return 0;
    const size_t N = static_cast<size_t>(count);
    for (size_t k = 0; k < N && k < times.size(); ++k)
        times[k] = TimeAt(b + static_cast<int64_t>(k));
    for (int i = 0; i <= n; ++i) {
        const size_t row = static_cast<size_t>(i) * N;
        if (row >= values.size())
            break;
        for (size_t k = 0; k < N && row + k < values.size(); ++k)
            values[row + k] = ValueAt(id, i, b + static_cast<int64_t>(k));
    }
    // The full number of intervals, even when shorter spans cut the copy off, so a caller can tell
    // how much room is needed.
    return static_cast<int>(count);
}
