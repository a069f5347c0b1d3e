#include "processing/ProfileData.h"

#include "records/RecordHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "processing/SimdKernels.h"

namespace {

// Equal to the bit (so -0 and 0 differ, and a NaN equals itself).
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// out = a x in for the n x n matrix a (rows), summed from 0 in column order as
// CCoordTrans::Transform does.
template <int N>
void Product(const double* a, const double* in, double* out)
{
    double result[N];
    for (int i = 0; i < N; ++i) {
        double sum = 0.0;
        for (int k = 0; k < N; ++k)
            sum += a[i * N + k] * in[k];
        result[i] = sum;
    }
    for (int i = 0; i < N; ++i)
        out[i] = result[i];
}

// One conversion of a cell: the plain product when the converter has its usual matrix, else
// the converter itself (which may fail and leave out as it was).
struct Conversion {
    CCoordTrans* trans = nullptr;
    const double* rows = nullptr;
    int n = 0;

    explicit Conversion(CCoordTrans& t) : trans(&t), rows(t.GetCombinedRows()), n(t.m_Beams) {}
    void operator()(const double* in, double* out) const
    {
        switch (rows ? n : 0) {
        case 2: Product<2>(rows, in, out); break;
        case 3: Product<3>(rows, in, out); break;
        case 4: Product<4>(rows, in, out); break;
        default: trans->Transform(in, out); break;
        }
    }
};

// The cells of a batch are taken kLanes at a time; the component arrays hold whole groups.
constexpr int kLanes = 4;
static_assert(kMaxCurrentCells % kLanes == 0);

// One coordinate system of the cells of a batch by component: [component][cell]. The rows
// are a little longer than the cells so that the rows read and written together never lie a
// multiple of 4 KiB apart (which the processor takes for a store to the same address).
constexpr int kComponentStride = ProfileColumns::kStride;
static_assert(kComponentStride % kLanes == 0 && kComponentStride > kMaxCurrentCells);
using Components = double[4][kComponentStride];

// out = a x in for every cell below count (a multiple of kLanes): per cell the products and
// sums of Product, so the results are the same bit for bit, with kLanes cells side by side.
template <int N>
void ProductAcrossSse(const double* rows, const Components& in, Components& out, int first, int count)
{
#if defined(__SSE2__)
    // Two cells in each register: sum = ((0 + a0 x0) + a1 x1) + ... per cell and row.
    __m128d a[N * N];
#pragma GCC unroll 16
    for (int e = 0; e < N * N; ++e)
        a[e] = _mm_set1_pd(rows[e]);
    for (int c = first; c < count; c += 2) {
        __m128d x[N];
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k)
            x[k] = _mm_loadu_pd(&in[k][c]);
        ProductOfVectors<N>(a, x, x);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
            _mm_storeu_pd(&out[i][c], x[i]);
    }
#else
    double a[N * N];
    for (int e = 0; e < N * N; ++e)
        a[e] = rows[e];
    for (int c = first; c < count; c += kLanes) {
        double x[N][kLanes];
        for (int k = 0; k < N; ++k)
            for (int j = 0; j < kLanes; ++j)
                x[k][j] = in[k][c + j];
        for (int i = 0; i < N; ++i) {
            double sum[kLanes];
            for (int j = 0; j < kLanes; ++j)
                sum[j] = 0.0;
            for (int k = 0; k < N; ++k)
                for (int j = 0; j < kLanes; ++j)
                    sum[j] += a[i * N + k] * x[k][j];
            for (int j = 0; j < kLanes; ++j)
                out[i][c + j] = sum[j];
        }
    }
#endif
}

#if defined(BRISEL_AVX2_KERNELS)
// ProductAcross four cells to a register, with the same products and sums in the same order
// (no fused multiply-add), for processors that have the wider instructions.
template <int N>
__attribute__((target("avx2"))) void ProductAcrossAvx2(const double* rows, const Components& in, Components& out,
                                                       int first, int count)
{
    __m256d a[N * N];
#pragma GCC unroll 16
    for (int e = 0; e < N * N; ++e)
        a[e] = _mm256_set1_pd(rows[e]);
    int c = first;
    for (; c + 4 <= count; c += 4) {
        __m256d x[N];
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k)
            x[k] = _mm256_loadu_pd(&in[k][c]);
        ProductOfVectors<N>(a, x, x);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
            _mm256_storeu_pd(&out[i][c], x[i]);
    }
    if (c < count)
        ProductAcrossSse<N>(rows, in, out, c, count);
}
#endif

// out = a x in for the cells first .. count - 1 (whole groups of kLanes).
template <int N>
void ProductAcross(const double* rows, const Components& in, Components& out, int first, int count)
{
#if defined(BRISEL_AVX2_KERNELS)
    if (HasAvx2()) {
        ProductAcrossAvx2<N>(rows, in, out, first, count);
        return;
    }
#endif
    ProductAcrossSse<N>(rows, in, out, first, count);
}

// out[j] = sqrt(east[j]^2 + north[j]^2) for j below count, two at a time where the
// instructions allow (the square root is correctly rounded either way).
void Speeds(const double* east, const double* north, double* out, int count)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 2 <= count; j += 2) {
        const __m128d e = _mm_loadu_pd(east + j);
        const __m128d n = _mm_loadu_pd(north + j);
        _mm_storeu_pd(out + j, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(e, e), _mm_mul_pd(n, n))));
    }
#endif
    for (; j < count; ++j)
        out[j] = std::sqrt(east[j] * east[j] + north[j] * north[j]);
}

// out = a x in for the cells first .. count - 1 with the n x n matrix a (nothing for other n).
void ConvertAcross(int n, const double* rows, const Components& in, Components& out, int first, int count)
{
    switch (n) {
    case 2: ProductAcross<2>(rows, in, out, first, count); break;
    case 3: ProductAcross<3>(rows, in, out, first, count); break;
    case 4: ProductAcross<4>(rows, in, out, first, count); break;
    default: break;
    }
}

// The four conversions of a set of cells: beam to XYZ, XYZ to beam, XYZ to ENU, ENU to XYZ.
enum { kBeamToXyz, kXyzToBeam, kXyzToEnu, kEnuToXyz };

// The systems in the order of the members of ProfileCellResult they fill (and of
// ColumnConversions::source).
enum { kBeam, kXyz, kEnu };

double* SystemOf(ProfileCellResult& r, int system)
{
    return system == kBeam ? r.m_Beam : system == kXyz ? r.m_Xyz : r.m_Enu;
}

// The conversions that give the wanted systems from the data's own, in order: each reads
// the system the one before wrote (or the velocity gave).
struct ConversionSteps {
    struct Step {
        int conversion, from, to;
    };
    int source = kBeam;
    int count = 0;
    Step steps[2] = {};
};

// False when the data's system is none of the three.
bool GetConversionSteps(int32_t system, bool wantBeam, bool wantXyz, bool wantEnu, ConversionSteps& out)
{
    out = ConversionSteps{};
    switch (system) {
    case COORD_ENU:
        out.source = kEnu;
        if (wantXyz || wantBeam)
            out.steps[out.count++] = {kEnuToXyz, kEnu, kXyz};
        if (wantBeam)
            out.steps[out.count++] = {kXyzToBeam, kXyz, kBeam};
        return true;
    case COORD_XYZ:
        out.source = kXyz;
        if (wantBeam)
            out.steps[out.count++] = {kXyzToBeam, kXyz, kBeam};
        if (wantEnu)
            out.steps[out.count++] = {kXyzToEnu, kXyz, kEnu};
        return true;
    case COORD_BEAM:
        out.source = kBeam;
        if (wantXyz || wantEnu)
            out.steps[out.count++] = {kBeamToXyz, kBeam, kXyz};
        if (wantEnu)
            out.steps[out.count++] = {kXyzToEnu, kXyz, kEnu};
        return true;
    default:
        return false;
    }
}

bool GetConversionSteps(const CProfileData& p, ConversionSteps& out)
{
    return GetConversionSteps(p.m_CoordinateSystem, p.m_WantBeam != 0, p.m_WantXyz != 0, p.m_WantEnu != 0, out);
}

// The results of one selected cell from its velocity, in the data's system.
void TransformCell(CProfileData& p, int i, const Conversion* c, bool directions)
{
    ProfileCellResult& r = p.m_CellResult[i];
    // A conversion that fails leaves its output as it was; the cell goes on.
    const double* velocity = p.m_Cell[i].m_Velocity;
    ConversionSteps steps;
    if (GetConversionSteps(p, steps)) {
        std::copy(velocity, velocity + 4, SystemOf(r, steps.source));
        for (int s = 0; s < steps.count; ++s) {
            const ConversionSteps::Step& step = steps.steps[s];
            c[step.conversion](SystemOf(r, step.from), SystemOf(r, step.to));
        }
    }
    r.m_Speed = std::sqrt(r.m_Enu[0] * r.m_Enu[0] + r.m_Enu[1] * r.m_Enu[1]);
    if (directions)
        r.m_Direction = Atan2Degrees(r.m_Enu[0], r.m_Enu[1]);
}

// The results of the selected cells first .. last - 1 as TransformCell gives them, each
// conversion done for all cells together. False, with nothing done, when a conversion the
// data need has no usual matrix or the conversions differ in components (or the data's
// system is none of the three): the cells then go one by one.
bool TransformAcross(CProfileData& p, int first, int last, const Conversion* c, bool directions)
{
    ConversionSteps plan;
    if (!GetConversionSteps(p, plan))
        return false;
    const ConversionSteps::Step* steps = plan.steps;
    const int count = plan.count;
    const int source = plan.source;
    // Every conversion reads the components the one before wrote (or the velocity gave).
    const int n = count > 0 ? c[steps[0].conversion].n : 0;
    for (int s = 0; s < count; ++s) {
        const Conversion& conversion = c[steps[s].conversion];
        if (!conversion.rows || conversion.n != n || n < 2 || n > 4)
            return false;
    }
    const int cells = last - first;
    if (cells <= 0)
        return true;
    const int padded = (cells + kLanes - 1) / kLanes * kLanes;

    Components values[3];
    bool produced[3] = {false, false, false};
    produced[source] = true;

    // The velocities by component; the speed needs east and north even with no conversion.
    const int gathered = source == kEnu ? std::max(n, 2) : n;
    for (int k = 0; k < gathered; ++k) {
        double* column = values[source][k];
        for (int j = 0; j < cells; ++j)
            column[j] = p.m_Cell[first + j].m_Velocity[k];
        std::fill(column + cells, column + padded, 0.0);
    }
    for (int s = 0; s < count; ++s) {
        const Conversion& conversion = c[steps[s].conversion];
        ConvertAcross(conversion.n, conversion.rows, values[steps[s].from], values[steps[s].to], 0, padded);
        produced[steps[s].to] = true;
    }

    // Back into the selected cells: the velocity whole, each conversion's n components.
    for (int j = 0; j < cells; ++j) {
        const int i = first + j;
        if (!p.m_CellSelected[i])
            continue;
        ProfileCellResult& r = p.m_CellResult[i];
        const double* velocity = p.m_Cell[i].m_Velocity;
        double* whole = SystemOf(r, source);
        for (int k = 0; k < 4; ++k)
            whole[k] = velocity[k];
        for (int s = 0; s < 3; ++s) {
            if (s == source || !produced[s])
                continue;
            double* out = SystemOf(r, s);
            for (int k = 0; k < n; ++k)
                out[k] = values[s][k][j];
        }
    }

    // The speed from the east and north of the batch, or those the cells keep when no ENU
    // values were made.
    if (!produced[kEnu]) {
        for (int j = 0; j < cells; ++j) {
            values[kEnu][0][j] = p.m_CellResult[first + j].m_Enu[0];
            values[kEnu][1][j] = p.m_CellResult[first + j].m_Enu[1];
        }
    }
    double speed[kMaxCurrentCells];
    Speeds(values[kEnu][0], values[kEnu][1], speed, cells);
    for (int j = 0; j < cells; ++j) {
        const int i = first + j;
        if (!p.m_CellSelected[i])
            continue;
        ProfileCellResult& r = p.m_CellResult[i];
        r.m_Speed = speed[j];
        if (directions)
            r.m_Direction = Atan2Degrees(r.m_Enu[0], r.m_Enu[1]);
    }
    return true;
}

} // namespace

bool CProfileData::AttitudeKey::Matches(const AttitudeKey& other) const
{
    return SameBits(heading, other.heading) && SameBits(pitch, other.pitch) && SameBits(roll, other.roll) &&
           system == other.system && downward == other.downward && wantEnu == other.wantEnu;
}

CProfileData::CProfileData() { Reset(); }

void CProfileData::Reset()
{
    CCurrentData::Reset();
    m_TransformSetup = TransformSetup{};
    for (int w : {0, 4, 8}) {
        m_TransformSetup.m_HeadMatrix[w] = 1;
        m_TransformSetup.m_ZCellMatrix[w] = 1;
    }
    std::fill(std::begin(m_CellResult), std::end(m_CellResult), ProfileCellResult{});
    std::fill(std::begin(m_CellSelected), std::end(m_CellSelected), uint8_t{0});
    m_WantEnu = m_WantXyz = m_WantBeam = 0;
    m_WantDirection = 1;
    m_DirectionsOwed = 0;
    m_HasLastAttitude = false;
    m_HasPrepared = false;
}

void CProfileData::SetTransforms(const TransformSetup& setup)
{
    m_TransformSetup = setup;
    BuildTransforms();
}

void CProfileData::BuildTransforms()
{
    m_HasLastAttitude = false;
    m_HasPrepared = false;
    TransformSetup& s = m_TransformSetup;
    // A two-beam head stores no third diagonal element; the word is kept as 1 like the
    // placeholder's.
    if (m_Beams == 2 && s.m_HeadMatrix[8] == 0)
        s.m_HeadMatrix[8] = 1;
    const int n = m_Beams;
    m_HeadBeamToXyz.SetHeadMatrix(COORD_BEAM, COORD_XYZ, s.m_HeadMatrix, false, n);
    m_HeadXyzToBeam.SetHeadMatrix(COORD_XYZ, COORD_BEAM, s.m_HeadMatrix, false, n);
    m_HeadXyzToEnu.SetHeadMatrix(COORD_XYZ, COORD_ENU, s.m_HeadMatrix, false, n);
    m_HeadEnuToXyz.SetHeadMatrix(COORD_ENU, COORD_XYZ, s.m_HeadMatrix, false, n);
    if (!s.m_HasZCell)
        return;
    if (s.m_ZCellMatrix[8] == 0)
        s.m_ZCellMatrix[8] = 1;
    m_ZBeamToXyz.SetHeadMatrix(COORD_BEAM, COORD_XYZ, s.m_ZCellMatrix, false, 3);
    m_ZXyzToBeam.SetHeadMatrix(COORD_XYZ, COORD_BEAM, s.m_ZCellMatrix, false, 3);
    m_ZXyzToEnu.SetHeadMatrix(COORD_XYZ, COORD_ENU, s.m_ZCellMatrix, false, 3);
    m_ZEnuToXyz.SetHeadMatrix(COORD_ENU, COORD_XYZ, s.m_ZCellMatrix, false, 3);
}

void CProfileData::Copy(const CProfileData& other)
{
    if (&other == this)
        return;
    CCurrentData::Copy(other);
    m_TransformSetup = other.m_TransformSetup;
    std::copy(std::begin(other.m_CellResult), std::end(other.m_CellResult), m_CellResult);
    std::copy(std::begin(other.m_CellSelected), std::end(other.m_CellSelected), m_CellSelected);
    m_WantEnu = other.m_WantEnu;
    m_WantXyz = other.m_WantXyz;
    m_WantBeam = other.m_WantBeam;
    m_WantDirection = other.m_WantDirection;
    m_DirectionsOwed = other.m_DirectionsOwed;
    BuildTransforms();
}

CProfileData& CProfileData::operator=(const CProfileData& other)
{
    if (this != &other) Copy(other);
    return *this;
}

void CProfileData::SelectAll()
{
    std::fill(std::begin(m_CellSelected), std::end(m_CellSelected), uint8_t{1});
    m_WantEnu = m_WantXyz = m_WantBeam = 1;
}

BOOL CProfileData::Transform(double heading, double pitch, double roll, bool downward)
{
    if (!m_Decoded)
        return FALSE;

    Orient(heading, pitch, roll, downward);

    // The matrices of the eight conversions, taken once for all cells.
    const Conversion head[4] = {Conversion(m_HeadBeamToXyz), Conversion(m_HeadXyzToBeam), Conversion(m_HeadXyzToEnu),
                                Conversion(m_HeadEnuToXyz)};
    const Conversion zc[4] = {Conversion(m_ZBeamToXyz), Conversion(m_ZXyzToBeam), Conversion(m_ZXyzToEnu),
                              Conversion(m_ZEnuToXyz)};
    const TransformSetup& s = m_TransformSetup;
    const bool zCell = s.m_HasZCell != 0;
    const int cells = ActiveCellCount();
    const bool directions = m_WantDirection != 0;
    m_DirectionsOwed = directions ? 0 : cells;
    for (int i = 0; i < cells; ++i)
        m_CellResult[i].m_Distance =
            (i + 1) * s.m_CellSize + s.m_Blanking + s.m_DistanceOffset - (zCell ? s.m_CellSize : 0.0);
    // The Z-cell goes through its own matrices; the other cells together when they can.
    const int first = zCell && cells > 0 ? 1 : 0;
    if (first == 1 && m_CellSelected[0])
        TransformCell(*this, 0, zc, directions);
    if (!TransformAcross(*this, first, cells, head, directions))
        for (int i = first; i < cells; ++i)
            if (m_CellSelected[i])
                TransformCell(*this, i, head, directions);
    return TRUE;
}

const ColumnConversions* CProfileData::PrepareColumns(double heading, double pitch, double roll, bool downward,
                                                      uint64_t* version)
{
    if (m_TransformSetup.m_HasZCell || !m_WantEnu || !m_WantXyz || !m_WantBeam)
        return nullptr;
    // The same attitude (bit for bit) as the last call gives the same conversions (ENU is
    // always wanted here).
    const AttitudeKey key{heading, pitch, roll, m_CoordinateSystem, downward, true};
    if (!(m_HasPrepared && key.Matches(m_PreparedAttitude))) {
        m_PreparedAttitude = key;
        m_HasPrepared = true;
        m_PreparedOk = PrepareConversions(heading, pitch, roll, downward, m_Prepared);
        ++m_PreparedVersion;
    }
    if (version)
        *version = m_PreparedVersion;
    return m_PreparedOk ? &m_Prepared : nullptr;
}

bool CProfileData::PrepareConversions(double heading, double pitch, double roll, bool downward,
                                      ColumnConversions& out)
{
    // Every system wanted: two conversions from the data's own.
    ConversionSteps plan;
    if (!GetConversionSteps(m_CoordinateSystem, true, true, true, plan) || plan.count != 2)
        return false;
    const ConversionSteps::Step* steps = plan.steps;
    out = {plan.source, 0, {steps[0].from, steps[1].from}, {steps[0].to, steps[1].to}, {}, 0.0};
    const int conversions[2] = {steps[0].conversion, steps[1].conversion};
    Orient(heading, pitch, roll, downward);
    const Conversion head[4] = {Conversion(m_HeadBeamToXyz), Conversion(m_HeadXyzToBeam), Conversion(m_HeadXyzToEnu),
                                Conversion(m_HeadEnuToXyz)};
    const int n = head[conversions[0]].n;
    out.n = n;
    out.gain = 1.0;
    for (int s = 0; s < 2; ++s) {
        const Conversion& c = head[conversions[s]];
        if (!c.rows || c.n != n || n < 2 || n > 4 || n != BeamCount())
            return false;
        std::copy(c.rows, c.rows + n * n, out.rows[s]);
        double gain = 0.0;
        for (int i = 0; i < n; ++i) {
            double row = 0.0;
            for (int k = 0; k < n; ++k)
                row += std::fabs(c.rows[i * n + k]);
            gain = std::max(gain, row);
        }
        // A NaN gain makes the product NaN, which fails every range test.
        out.gain *= std::isnan(gain) ? gain : std::max(gain, 1.0);
    }
    return true;
}

void CProfileData::GetColumnSetup(ProfileColumnSetup& out) const
{
    const int cells = ActiveCellCount();
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < ProfileColumnSetup::kStride; ++c) {
            const ProfileCellResult& r = m_CellResult[c < cells ? c : 0];
            out.beam[k][c] = c < cells ? r.m_Beam[k] : 0.0;
            out.xyz[k][c] = c < cells ? r.m_Xyz[k] : 0.0;
            out.enu[k][c] = c < cells ? r.m_Enu[k] : 0.0;
        }
    }
    // The components past the conversions' that the series read.
    const int n = std::clamp(m_HeadBeamToXyz.m_Beams, 0, 4);
    out.largest = 0.0;
    for (int k = n; k < 4; ++k) {
        for (int c = 0; c < cells; ++c) {
            for (double v : {out.beam[k][c], k < 3 ? out.xyz[k][c] : 0.0, k < 3 ? out.enu[k][c] : 0.0}) {
                const double m = std::fabs(v);
                out.largest = LargestMagnitude(out.largest, m);
            }
        }
    }
}

void CProfileData::TransformColumns(const ProfileColumnSetup& setup, const ColumnConversions& conv,
                                    const CurrentColumns& in, int first, int last, ProfileColumns& out)
{
    const int n = conv.n;
    const int cells = std::clamp(in.cells, 0, kMaxCurrentCells);
    Components* system[3] = {&out.beam, &out.xyz, &out.enu};
    // The velocity whole, then each conversion's n components from the one before.
    for (int k = 0; k < 4; ++k)
        std::copy(in.velocity[k] + first, in.velocity[k] + last, (*system[conv.source])[k] + first);
    for (int s = 0; s < 2; ++s) {
        const Components& from = *system[conv.from[s]];
        Components& to = *system[conv.to[s]];
        ConvertAcross(n, conv.rows[s], from, to, first, last);
    }
    // Components past the conversions' keep the cells' results (the series read the beam
    // system's four and the first three of the others).
    for (int s = 0; s < 3; ++s) {
        if (s == conv.source)
            continue;
        const Components& kept = s == 0 ? setup.beam : s == 1 ? setup.xyz : setup.enu;
        for (int k = n; k < (s == 0 ? 4 : 3); ++k)
            for (int c = first; c < last; ++c)
                (*system[s])[k][c] = c < cells ? kept[k][c] : 0.0;
    }
    Speeds(out.enu[0] + first, out.enu[1] + first, out.speed + first, last - first);
    out.cells = cells;

    // Within the float range when the inputs are and no product can leave it: the largest
    // velocity times the matrices' gain, and the components kept (a NaN fails the test).
    const bool inRange = in.largestVelocity * conv.gain < 1e30 && setup.largest < 1e30;
    for (int g = first; g < last; g += kLanes)
        out.inFloatRange[g / kLanes] = inRange;
    out.speedOfEnu = true;
}

void CProfileData::Orient(double heading, double pitch, double roll, bool downward)
{
    const bool zCell = m_TransformSetup.m_HasZCell != 0;
    // Only the conversions the data's system goes through turn with the attitude: ENU data
    // through ENU to XYZ, XYZ and beam data through XYZ to ENU (the other one, with its
    // inverse, would be built for nothing).
    const bool turnToEnu = m_CoordinateSystem != COORD_ENU;
    const bool turnFromEnu = m_CoordinateSystem != COORD_XYZ && m_CoordinateSystem != COORD_BEAM;
    auto orient = [&](CCoordTrans& toEnu, CCoordTrans& fromEnu) {
        toEnu.SetDownward(downward);
        fromEnu.SetDownward(downward);
        if (m_WantEnu) {
            if (turnToEnu)
                toEnu.SetAttitude(heading, pitch, roll);
            if (turnFromEnu)
                fromEnu.SetAttitude(heading, pitch, roll);
        }
    };
    const AttitudeKey key{heading, pitch, roll, m_CoordinateSystem, downward, m_WantEnu != 0};
    if (!(m_HasLastAttitude && key.Matches(m_LastAttitude))) {
        orient(m_HeadXyzToEnu, m_HeadEnuToXyz);
        if (zCell)
            orient(m_ZXyzToEnu, m_ZEnuToXyz);
        m_LastAttitude = key;
        m_HasLastAttitude = true;
    }
}

void CProfileData::CompleteDirections()
{
    const int cells = std::clamp<int>(m_DirectionsOwed, 0, kMaxCurrentCells);
    for (int i = 0; i < cells; ++i) {
        ProfileCellResult& r = m_CellResult[i];
        if (m_CellSelected[i])
            r.m_Direction = Atan2Degrees(r.m_Enu[0], r.m_Enu[1]);
    }
    m_DirectionsOwed = 0;
}
