#include "ProfileData.h"

#include "RecordHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

} // namespace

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
}

void CProfileData::SetTransforms(const TransformSetup& setup)
{
    m_TransformSetup = setup;
    BuildTransforms();
}

void CProfileData::BuildTransforms()
{
    m_HasLastAttitude = false;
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
    Copy(other);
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
    const AttitudeKey& last = m_LastAttitude;
    const bool same = m_HasLastAttitude && SameBits(last.heading, heading) && SameBits(last.pitch, pitch) &&
                      SameBits(last.roll, roll) && last.system == key.system && last.downward == downward &&
                      last.wantEnu == key.wantEnu;
    if (!same) {
        orient(m_HeadXyzToEnu, m_HeadEnuToXyz);
        if (zCell)
            orient(m_ZXyzToEnu, m_ZEnuToXyz);
        m_LastAttitude = key;
        m_HasLastAttitude = true;
    }

    // The matrices of the eight conversions, taken once for all cells.
    const Conversion head[4] = {Conversion(m_HeadBeamToXyz), Conversion(m_HeadXyzToBeam), Conversion(m_HeadXyzToEnu),
                                Conversion(m_HeadEnuToXyz)};
    const Conversion zc[4] = {Conversion(m_ZBeamToXyz), Conversion(m_ZXyzToBeam), Conversion(m_ZXyzToEnu),
                              Conversion(m_ZEnuToXyz)};
    const TransformSetup& s = m_TransformSetup;
    const int cells = ActiveCellCount();
    const bool directions = m_WantDirection != 0;
    m_DirectionsOwed = directions ? 0 : cells;
    for (int i = 0; i < cells; ++i) {
        const Conversion* c = i == 0 && zCell ? zc : head;
        const Conversion& beamToXyz = c[0];
        const Conversion& xyzToBeam = c[1];
        const Conversion& xyzToEnu = c[2];
        const Conversion& enuToXyz = c[3];
        ProfileCellResult& r = m_CellResult[i];

        r.m_Distance = (i + 1) * s.m_CellSize + s.m_Blanking + s.m_DistanceOffset - (zCell ? s.m_CellSize : 0.0);
        if (!m_CellSelected[i])
            continue;

        // A conversion that fails leaves its output as it was; the cell goes on.
        const double* velocity = m_Cell[i].m_Velocity;
        switch (m_CoordinateSystem) {
        case COORD_ENU:
            std::copy(velocity, velocity + 4, r.m_Enu);
            if (m_WantXyz || m_WantBeam)
                enuToXyz(r.m_Enu, r.m_Xyz);
            if (m_WantBeam)
                xyzToBeam(r.m_Xyz, r.m_Beam);
            break;
        case COORD_XYZ:
            std::copy(velocity, velocity + 4, r.m_Xyz);
            if (m_WantBeam)
                xyzToBeam(r.m_Xyz, r.m_Beam);
            if (m_WantEnu)
                xyzToEnu(r.m_Xyz, r.m_Enu);
            break;
        case COORD_BEAM:
            std::copy(velocity, velocity + 4, r.m_Beam);
            if (m_WantXyz || m_WantEnu)
                beamToXyz(r.m_Beam, r.m_Xyz);
            if (m_WantEnu)
                xyzToEnu(r.m_Xyz, r.m_Enu);
            break;
        default:
            break;
        }
        r.m_Speed = std::sqrt(r.m_Enu[0] * r.m_Enu[0] + r.m_Enu[1] * r.m_Enu[1]);
        if (directions)
            r.m_Direction = Atan2Degrees(r.m_Enu[0], r.m_Enu[1]);
    }
    return TRUE;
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
