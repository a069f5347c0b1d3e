#include "GraphData.h"

#include "Checked.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

// Per-cell array of each id 0..26 (-1: not kept).
constexpr int kCellSlot[27] = {10, 11, 7, 8, 9, 4, 5, 6, 0, 1, 2, -1, 17, 18, 19, -1, 21, 12, 13, 14, -1, 16,
                               -1, -1, -1, -1, -1};
// Per-ensemble array of each id 27..46 (-1: none).
constexpr int kEnsembleSlot[20] = {10, 9, 5, 6, 7, 8, 0, 1, 2, 3, 4, -1, -1, -1, 12, 13, 14, 15, -1, 11};
constexpr int kDirectionSlot = 11;
constexpr int kHeadingSlot = 6;
constexpr int kFirstIndicatorSlot = 12;

// double to float, held to the float range (NaN stays NaN).
float ToFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isfinite(v))
        v = std::clamp(v, -kMax, kMax);
    return static_cast<float>(v);
}

// Per-cell values padded to whole groups of four (the padding stays 0).
constexpr int kCellSumStride = 24;
static_assert(kCellSumStride >= CGraphData::kCellArrays && kCellSumStride % 4 == 0);

// The per-cell values of a sample in slot order (slots 11, 15 and 20 and the padding 0).
void CellValues(const ProfileCellResult& r, const CurrentCell& cell, double* v)
{
    const double values[kCellSumStride] = {
        r.m_Beam[0], r.m_Beam[1], r.m_Beam[2], r.m_Beam[3], r.m_Xyz[0], r.m_Xyz[1], r.m_Xyz[2],
        r.m_Enu[0], r.m_Enu[1], r.m_Enu[2], r.m_Speed, 0.0, static_cast<double>(cell.m_Amplitude[0]),
        static_cast<double>(cell.m_Amplitude[1]), static_cast<double>(cell.m_Amplitude[2]), 0.0,
        static_cast<double>(cell.m_AmplitudeMean), cell.m_Snr[0], cell.m_Snr[1], cell.m_Snr[2], 0.0,
        cell.m_SnrMean};
    std::copy(std::begin(values), std::end(values), v);
}

// sums[s] += float(value of slot s) for the cell's values, unless one of them overflows the
// float range: then nothing is added and false returned (the caller goes through ToFloat,
// which holds finite values to the range). Within the range a plain conversion is ToFloat.
bool AddCellAsFloats(float* sums, const ProfileCellResult& r, const CurrentCell& cell)
{
#if defined(__SSE2__)
    // Two doubles to the low floats of a group of four.
    auto pair = [](__m128d d) { return _mm_cvtpd_ps(d); };
    auto group = [](__m128 low, __m128 high) { return _mm_movelh_ps(low, high); };
    const __m128 f[kCellSumStride / 4] = {
        group(pair(_mm_loadu_pd(&r.m_Beam[0])), pair(_mm_loadu_pd(&r.m_Beam[2]))),
        group(pair(_mm_loadu_pd(&r.m_Xyz[0])), pair(_mm_set_pd(r.m_Enu[0], r.m_Xyz[2]))),
        group(pair(_mm_loadu_pd(&r.m_Enu[1])), pair(_mm_set_sd(r.m_Speed))),
        // amplitudes are whole numbers far inside the float range
        _mm_cvtepi32_ps(_mm_set_epi32(0, cell.m_Amplitude[2], cell.m_Amplitude[1], cell.m_Amplitude[0])),
        group(pair(_mm_set_pd(cell.m_Snr[0], static_cast<double>(cell.m_AmplitudeMean))),
              pair(_mm_loadu_pd(&cell.m_Snr[1]))),
        group(pair(_mm_set_pd(cell.m_SnrMean, 0.0)), _mm_setzero_ps()),
    };
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 overflow = _mm_setzero_ps();
    for (const __m128& g : f)
        overflow = _mm_or_ps(overflow, _mm_cmpeq_ps(_mm_and_ps(g, magnitude), infinity));
    if (_mm_movemask_ps(overflow) != 0)
        return false;
    for (int g = 0; g < kCellSumStride / 4; ++g)
        _mm_storeu_ps(sums + 4 * g, _mm_add_ps(_mm_loadu_ps(sums + 4 * g), f[g]));
    return true;
#else
    double v[kCellSumStride];
    CellValues(r, cell, v);
    float f[kCellSumStride];
    bool overflow = false;
    for (int s = 0; s < kCellSumStride; ++s) {
        f[s] = static_cast<float>(v[s]);
        overflow |= std::isinf(f[s]);
    }
    if (overflow)
        return false;
    for (int s = 0; s < kCellSumStride; ++s)
        sums[s] += f[s];
    return true;
#endif
}

// Mean direction in degrees 0..360 of unit-vector sums.
double MeanAngle(double sinSum, double cosSum)
{
    double a = std::atan2(sinSum, cosSum) / kDegToRad;
    if (a < 0.0)
        a += 360.0;
    return a >= 360.0 ? a - 360.0 : a;
}

// A grid step: at least 1, and finite.
double Step(double s) { return std::isfinite(s) && s >= 1.0 ? s : 1.0; }

int64_t RoundIndex(double v) { return CheckedRoundToInt<int64_t>(static_cast<float>(v)); }

} // namespace

int CGraphData::CellSlotOf(int id) { return id >= 0 && id <= 26 ? kCellSlot[id] : -1; }
int CGraphData::EnsembleSlotOf(int id) { return id >= 27 && id <= 46 ? kEnsembleSlot[id - 27] : -1; }

int64_t CGraphData::IntervalCapacity(int64_t windowMs, int averagingSeconds, int64_t slots)
{
    if (slots <= 0)
        return 0;
    const int64_t spacing = std::max<int64_t>(int64_t{averagingSeconds} * 1000 - 9, 1);
    const int64_t span = std::max<int64_t>(windowMs, 0) + 1000;
    return std::min(slots, span / spacing + 1);
}

bool CGraphData::Allocate(int beams, int cells, int64_t capacity, int averagingSeconds)
{
    m_beams = beams;
    m_cells = cells;
    m_averaging = averagingSeconds;
    m_firstTime.Clear();
    m_intervalStart.Clear();
    m_count = 0;
    m_samples = 0;
    std::fill(std::begin(m_cellSamples), std::end(m_cellSamples), 0);
    std::fill(std::begin(m_dirSin), std::end(m_dirSin), 0.0);
    std::fill(std::begin(m_dirCos), std::end(m_dirCos), 0.0);
    m_headingSin = m_headingCos = 0.0;
    m_cellSums = {};
    std::fill(std::begin(m_ensembleSums), std::end(m_ensembleSums), 0.0f);
    m_times = {};
    m_cellArrays = {};
    m_ensembleArrays = {};
    m_missing = {};
    m_capacity = 0;
    if (cells < 1 || cells > kMaxCurrentCells || capacity < 1 || capacity > std::numeric_limits<int>::max())
        return false;
    const uint64_t perInterval =
        sizeof(double) + sizeof(float) * (uint64_t{kCellArrays} * static_cast<uint64_t>(cells) + kEnsembleArrays + 1);
    if (static_cast<uint64_t>(capacity) > kMaxBytes / perInterval)
        return false;
    try {
        const size_t n = static_cast<size_t>(capacity);
        m_times.assign(n, 0.0);
        m_cellArrays.assign(n * kCellArrays * static_cast<size_t>(cells), 0.0f);
        m_ensembleArrays.assign(n * kEnsembleArrays, 0.0f);
        m_missing.assign(n, kMissingValue);
        m_cellSums.assign(static_cast<size_t>(cells) * kCellSumStride, 0.0f);
        m_profileDistance.assign(static_cast<size_t>(cells), 0.0f);
        m_profileValue.assign(static_cast<size_t>(cells), 0.0f);
    } catch (const std::bad_alloc&) {
        m_times = {};
        m_cellArrays = {};
        m_ensembleArrays = {};
        m_missing = {};
        return false;
    }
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

// The unit vector of the cell's direction from east and north: the direction is
// atan2(east, north), so its sine and cosine are east and north over the horizontal speed,
// without the trigonometry. No speed gives direction 0, as atan2(0, 0) does.
void CGraphData::AddDirection(int cell, double east, double north)
{
    if (!std::isfinite(east) || !std::isfinite(north))
        return;
    double h = std::sqrt(east * east + north * north);
    if (!std::isfinite(h))
        h = std::hypot(east, north);
    if (h > 0.0) {
        m_dirSin[cell] += east / h;
        m_dirCos[cell] += north / h;
    } else {
        m_dirCos[cell] += 1.0;
    }
}

void CGraphData::AddDirections(const CProfileData& profile, const int* cells, int count)
{
    int j = 0;
#if defined(__SSE2__)
    // Two cells at a time where both have a finite, non-zero horizontal speed: the same
    // square roots and quotients as AddDirection gives them.
    for (; j + 2 <= count; j += 2) {
        const ProfileCellResult& a = profile.m_CellResult[cells[j]];
        const ProfileCellResult& b = profile.m_CellResult[cells[j + 1]];
        const __m128d east = _mm_set_pd(b.m_Enu[0], a.m_Enu[0]);
        const __m128d north = _mm_set_pd(b.m_Enu[1], a.m_Enu[1]);
        const __m128d h = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(east, east), _mm_mul_pd(north, north)));
        // h is finite and above 0 only when east and north are finite too.
        const __m128d usable = _mm_and_pd(_mm_cmpgt_pd(h, _mm_setzero_pd()),
                                          _mm_cmplt_pd(h, _mm_set1_pd(std::numeric_limits<double>::infinity())));
        if (_mm_movemask_pd(usable) != 3) {
            AddDirection(cells[j], a.m_Enu[0], a.m_Enu[1]);
            AddDirection(cells[j + 1], b.m_Enu[0], b.m_Enu[1]);
            continue;
        }
        double sine[2], cosine[2];
        _mm_storeu_pd(sine, _mm_div_pd(east, h));
        _mm_storeu_pd(cosine, _mm_div_pd(north, h));
        m_dirSin[cells[j]] += sine[0];
        m_dirCos[cells[j]] += cosine[0];
        m_dirSin[cells[j + 1]] += sine[1];
        m_dirCos[cells[j + 1]] += cosine[1];
    }
#endif
    for (; j < count; ++j) {
        const ProfileCellResult& r = profile.m_CellResult[cells[j]];
        AddDirection(cells[j], r.m_Enu[0], r.m_Enu[1]);
    }
}

void CGraphData::SetAnalogScales(double scale1, double scale2)
{
    m_analogScale1 = scale1;
    m_analogScale2 = scale2;
}

void CGraphData::AddSample(const CSystemTime& t, const CProfileData& profile, const CSensorData& sensor, int mode)
{
    if (m_count >= m_capacity)
        return;
    if (m_firstTime.IsEmpty())
        m_firstTime = t;
    if (m_intervalStart.IsEmpty())
        m_intervalStart = t;
    const int64_t d = t.DiffMilliseconds(m_intervalStart);
    if (d != 0 && (d - int64_t{m_averaging} * 1000) / 10 >= 0) {
        FinishInterval();
        m_intervalStart = t;
        if (m_count >= m_capacity)
            return;
    }
    if (mode != 1) {
        // The cells taken, for their directions after the sums.
        int taken[kMaxCurrentCells];
        int count = 0;
        for (int c = 0; c < m_cells; ++c) {
            if (profile.m_CellQuality[c] == 1 && !(c == 0 && m_zCell))
                continue;
            const ProfileCellResult& r = profile.m_CellResult[c];
            const CurrentCell& cell = profile.m_Cell[c];
            float* sums = &m_cellSums[static_cast<size_t>(c) * kCellSumStride];
            if (!AddCellAsFloats(sums, r, cell)) {
                double v[kCellSumStride];
                CellValues(r, cell, v);
                for (int s = 0; s < kCellArrays; ++s)
                    sums[s] += ToFloat(v[s]);
            }
            taken[count++] = c;
            ++m_cellSamples[c];
        }
        if (m_directions)
            AddDirections(profile, taken, count);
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
                              profile.m_Pressure,
                              static_cast<double>(profile.m_EnsembleCounter)};
        for (int s = 0; s < 12; ++s)
            m_ensembleSums[s] += ToFloat(e[s]);
        if (std::isfinite(sensor.m_Heading)) {
            m_headingSin += std::sin(sensor.m_Heading * kDegToRad);
            m_headingCos += std::cos(sensor.m_Heading * kDegToRad);
        }
        // Bits 4-5 of the status: 00, 10, 01, 11 give the indicators 1 to 4.
        const int bits = (static_cast<uint16_t>(sensor.m_Status) >> 4) & 3;
        constexpr int kIndicatorOfBits[4] = {0, 2, 1, 3};
        for (int i = 0; i < 4; ++i)
            m_ensembleSums[kFirstIndicatorSlot + i] =
                kIndicatorOfBits[bits] == i ? static_cast<float>(i + 1) : kMissingValue;
        ++m_samples;
    }
    m_times[static_cast<size_t>(m_count)] = t.GetDateMs();
}

void CGraphData::FinishInterval()
{
    if (m_count >= m_capacity)
        return;
    const size_t k = static_cast<size_t>(m_count);
    const size_t cap = static_cast<size_t>(m_capacity);
    for (int c = 0; c < m_cells; ++c) {
        const int n = m_cellSamples[c];
        float* sums = &m_cellSums[static_cast<size_t>(c) * kCellSumStride];
        for (int s = 0; s < kCellArrays; ++s) {
            float& v = m_cellArrays[(static_cast<size_t>(s) * m_cells + c) * cap + k];
            if (n == 0 || (s == kDirectionSlot && !m_directions))
                v = kMissingValue;
            else if (s == kDirectionSlot)
                v = ToFloat(MeanAngle(m_dirSin[c], m_dirCos[c]));
            else
                v = sums[s] / static_cast<float>(n);
            sums[s] = 0.0f;
        }
        m_cellSamples[c] = 0;
        m_dirSin[c] = m_dirCos[c] = 0.0;
    }
    for (int s = 0; s < kEnsembleArrays; ++s) {
        float& v = m_ensembleArrays[static_cast<size_t>(s) * cap + k];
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
    ++m_count;
    m_samples = 0;
}

int CGraphData::FinishAll()
{
    FinishInterval();
    return m_count;
}

float CGraphData::CellValue(int slot, int cell, int64_t k) const
{
    return m_cellArrays[(static_cast<size_t>(slot) * m_cells + static_cast<size_t>(cell)) *
                            static_cast<size_t>(m_capacity) +
                        static_cast<size_t>(k)];
}

float CGraphData::ValueAt(int id, int cell, int64_t k) const
{
    if (k < 0 || k >= m_count)
        return kMissingValue;
    const int cs = CellSlotOf(id);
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
    const int a = m_averaging > 0 ? m_averaging : 1;
    return m_firstTime.GetDateMs() + static_cast<double>(k) * a / 86400.0;
}

int CGraphData::GetSeries(int id, int cell, const double** times, const float** values) const
{
    if (times)
        *times = m_times.data();
    if (values) {
        const int cs = CellSlotOf(id);
        const int es = EnsembleSlotOf(id);
        if (cs >= 0 && cell >= 0 && cell < m_cells)
            *values = &m_cellArrays[(static_cast<size_t>(cs) * m_cells + static_cast<size_t>(cell)) *
                                    static_cast<size_t>(m_capacity)];
        else if (es >= 0)
            *values = &m_ensembleArrays[static_cast<size_t>(es) * static_cast<size_t>(m_capacity)];
        else
            *values = m_missing.data();
    }
    return m_count;
}

int CGraphData::GetProfile(int id, int k, double* time, const float** distances, const float** values)
{
    const bool inRange = k >= 0 && k < m_count;
    if (time)
        *time = inRange ? m_times[static_cast<size_t>(k)] : 0.0;
    const int cs = CellSlotOf(id);
    const bool served = cs >= 0 && (id <= 10 || (id >= 12 && id <= 14) || (id >= 16 && id <= 19) || id == 21);
    for (int c = 0; c < m_cells && static_cast<size_t>(c) < m_profileValue.size(); ++c) {
        const double x = CellDistance(c);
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
    const double x = (m_zCell ? c : c + 1) * m_cellSize + m_firstCellOffset;
    if (m_depthAxis)
        return m_downlooking ? x + m_mountingDepth : m_mountingDepth - x;
    return m_downlooking ? -x : x;
}

int64_t CGraphData::IntervalIndex(const CSystemTime& t) const
{
    const int64_t span = (m_averaging > 0 ? int64_t{m_averaging} : 1) * 1000;
    return t.DiffMilliseconds(m_firstTime) / span;
}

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
        if (i < RoundIndex(static_cast<double>(m) * ts))
            continue;
        if (static_cast<size_t>(m) >= times.size() || (static_cast<size_t>(m) + 1) * stride > values.size())
            break;
        const int64_t j = f + i;
        times[static_cast<size_t>(m)] = TimeAt(j);
        float* column = values.data() + static_cast<size_t>(m) * stride;
        size_t rows = 0;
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
    return static_cast<int>(count);
}
