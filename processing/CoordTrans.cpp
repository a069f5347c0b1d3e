/*
 * Folds head matrix, heading and tilt into one n x n matrix, so that converting a velocity is a
 * single product. SetHeadMatrix scales its words and calls SetMatrix, which sizes the matrices for
 * n and ends in SetAttitude; that rebuilds the rotations and lets BuildCombined form the product
 * or inverse for the pair of systems. A set-up comes first, then SetAttitude for a new attitude,
 * then Transform for its cells. Matrix errors caught in SetAttitude and Transform become FALSE and
 * a stored text.
 */
#include "processing/CoordTrans.h"

#include "records/RecordHelpers.h" // kDegreesPerRadian

#include <cmath>

namespace {

constexpr double kQ12 = 4096.0;

bool IsBeamCount(int32_t n) { return n >= 2 && n <= 4; }

math::matrix Identity(std::size_t n)
{
    math::matrix m(n, n);
    m.set_identity();
    return m;
}

} // namespace

CCoordTrans::CCoordTrans()
    : m_HeadingMatrix(3, 3), m_TiltMatrix(3, 3), m_Attitude(3, 3), m_AttitudeInverse(3, 3), m_Expanded(4, 4),
      m_Combined(3, 3), m_In(3, 1), m_Out(3, 1), m_HeadMatrix(3, 3), m_HeadMatrixDown(3, 3)
{
}

BOOL CCoordTrans::SetHeadMatrix(int32_t from, int32_t to, const int16_t* q12, bool downward, int32_t n)
{
    if (!IsBeamCount(n) || q12 == nullptr)
        return FALSE;
    // Room for the largest case, 4 x 4; the beam check above is what keeps n * n within it. A word
    // of 6144 becomes the element 1.5.
    double values[16];
    for (int32_t i = 0; i < n * n; ++i)
        values[i] = q12[i] / kQ12;
    return SetMatrix(from, to, values, downward, n);
}

BOOL CCoordTrans::SetMatrix(int32_t from, int32_t to, const double* values, bool downward, int32_t n)
{
    if (!IsBeamCount(n) || values == nullptr)
        return FALSE;

    const auto size = static_cast<std::size_t>(n);
    m_Beams = n;
    m_From = from;
    m_To = to;
    // The identity stays in force if SetAttitude fails below or m_From is no known system. All the
    // sizes change together, because Transform takes its fast path only while m_Combined, m_In and
    // m_Out agree with n.
    m_Combined = Identity(size);
    m_HeadMatrix = math::matrix(size, size);
    m_HeadMatrixDown = math::matrix(size, size);
    m_Attitude = math::matrix(size, size);
    m_AttitudeInverse = math::matrix(size, size);
    m_HeadingMatrix = math::matrix(3, 3);
    m_TiltMatrix = math::matrix(3, 3);
    m_In = math::matrix(size, 1);
    m_Out = math::matrix(size, 1);

    for (std::size_t j = 0; j < size; ++j)
        for (std::size_t k = 0; k < size; ++k) {
            const double v = values[j * size + k];
            m_HeadMatrix(j, k) = v;
            m_HeadMatrixDown(j, k) = j == 0 ? v : -v;
        }

    m_Downward = downward;
    if (n == 4)
        m_FourBeam = true;
    // A head matrix that cannot be inverted where the conversion needs it makes the set-up
    // unusable, so the failure is passed on.
    return SetAttitude(0.0, 0.0, 0.0);
}

void CCoordTrans::BuildRotations(double heading, double pitch, double roll)
{
    double c;
    double s;
    // At heading 0 the instrument's X axis maps to north: the matrix turns (1, 0, 0) into (0, 1,
    // 0). At heading 90 it is the identity and X maps to east, which is why 90 degrees are taken
    // off.
    if (heading == 0.0) {
        // cos and sin of -90 degrees without rounding error
        c = 0.0;
        s = -1.0;
    } else {
        const double a = (heading - 90.0) / kDegreesPerRadian;
        c = std::cos(a);
        s = std::sin(a);
    }
    m_HeadingMatrix(0, 0) = c;
    m_HeadingMatrix(0, 1) = s;
    m_HeadingMatrix(0, 2) = 0.0;
    m_HeadingMatrix(1, 0) = -s;
    m_HeadingMatrix(1, 1) = c;
    m_HeadingMatrix(1, 2) = 0.0;
    m_HeadingMatrix(2, 0) = 0.0;
    m_HeadingMatrix(2, 1) = 0.0;
    m_HeadingMatrix(2, 2) = 1.0;

    const double p = pitch / kDegreesPerRadian;
    const double r = roll / kDegreesPerRadian;
    const double cp = std::cos(p), sp = std::sin(p);
    const double cr = std::cos(r), sr = std::sin(r);
    // The identity at zero pitch and roll. With pitch 30 and roll 0, an X velocity of 1 splits
    // into 0.866 horizontal and 0.5 up.
    m_TiltMatrix(0, 0) = cp;
    m_TiltMatrix(0, 1) = -sp * sr;
    m_TiltMatrix(0, 2) = -cr * sp;
    m_TiltMatrix(1, 0) = 0.0;
    m_TiltMatrix(1, 1) = cr;
    m_TiltMatrix(1, 2) = -sr;
    m_TiltMatrix(2, 0) = sp;
    m_TiltMatrix(2, 1) = sr * cp;
    m_TiltMatrix(2, 2) = cr * cp;
}

void CCoordTrans::ExpandAttitude()
{
    const auto n = static_cast<std::size_t>(m_Beams);
    // The beam count is tested as well as the flag, because the flag stays set when a later set-up
    // has fewer beams.
    if (m_FourBeam && n == 4) {
        // Two vertical components: each horizontal row takes half of the vertical term from
        // each, and each vertical row uses its own.
        const math::matrix& a = m_Attitude; // still 3 x 3
        // With vertical readings of 0.2 and 0.4, the first row sees a(0, 2) times their mean 0.3,
        // while the last two rows give a(2, 2) * 0.2 and a(2, 2) * 0.4. The values are copied here
        // because a refers to the matrix that is overwritten below.
        const double rows[4][4] = {
            {a(0, 0), a(0, 1), a(0, 2) / 2, a(0, 2) / 2},
            {a(1, 0), a(1, 1), a(1, 2) / 2, a(1, 2) / 2},
            {a(2, 0), a(2, 1), a(2, 2), 0.0},
            {a(2, 0), a(2, 1), 0.0, a(2, 2)},
        };
        m_Expanded.resize(4, 4);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                m_Expanded(i, j) = rows[i][j];
        m_Attitude = m_Expanded;
        return;
    }
    m_Attitude.resize(n, n);
}

void CCoordTrans::FlipForDownward()
{
    if (!m_Downward)
        return;
    // Negating every column but the first has the same effect as negating Y and Z of the velocity
    // before the rotation.
    for (std::size_t i = 0; i < m_Attitude.rows(); ++i)
        for (std::size_t j = 1; j < m_Attitude.columns(); ++j)
            m_Attitude(i, j) = -m_Attitude(i, j);
}

bool CCoordTrans::BuildCombined(math::matrix& combined)
{
    const auto n = static_cast<std::size_t>(m_Beams);
    // The turn for a downward instrument must enter once. Pairs of beam and ENU get it from this
    // matrix and use the attitude unflipped; pairs of XYZ and ENU have no head matrix in the
    // product and flip the attitude instead.
    const math::matrix& headPrime = m_Downward ? m_HeadMatrixDown : m_HeadMatrix;

    // attitude (flipped for XYZ pairs) for the pairs with ENU on one side
    auto attitude = [&](bool flipped) {
        m_Attitude = m_HeadingMatrix * m_TiltMatrix;
        ExpandAttitude();
        if (flipped)
            FlipForDownward();
    };

    switch (m_From) {
    case COORD_ENU:
        switch (m_To) {
        case COORD_XYZ:
            attitude(true);
            m_Attitude.inverse(m_AttitudeInverse);
            combined = m_AttitudeInverse;
            return true;
        case COORD_BEAM:
            // The inverse of the whole beam to ENU product, so that it undoes exactly what the
            // opposite direction applies.
            attitude(false);
            (m_Attitude * headPrime).inverse(m_AttitudeInverse);
            combined = m_AttitudeInverse;
            return true;
        default:
            combined = Identity(n);
            return true;
        }
    case COORD_XYZ:
        switch (m_To) {
        case COORD_ENU:
            attitude(true);
            combined = m_Attitude;
            return true;
        case COORD_BEAM:
            // Between XYZ and beams the plain head matrix is used whatever the orientation, as the
            // turn belongs to the step to or from ENU.
            m_HeadMatrix.inverse(combined);
            return true;
        default:
            combined = Identity(n);
            return true;
        }
    case COORD_BEAM:
        switch (m_To) {
        case COORD_ENU:
            attitude(false);
            combined = m_Attitude * headPrime;
            return true;
        case COORD_XYZ:
            combined = m_HeadMatrix;
            return true;
        default:
            combined = Identity(n);
            return true;
        }
    default:
        return false;
    }
}

BOOL CCoordTrans::SetAttitude(double heading, double pitch, double roll)
{
    try {
        // Without ENU on either side BuildCombined reads neither rotation, so heading, pitch and
        // roll have no effect.
        if (m_From == COORD_ENU || m_To == COORD_ENU)
            BuildRotations(heading, pitch, roll);
        // Built in a local, so that an inverse that throws leaves m_Combined as it was.
        math::matrix combined;
        if (BuildCombined(combined))
            m_Combined = combined;
        return TRUE;
    } catch (const math::matrix_error& e) {
        m_ErrorText = e.what();
        return FALSE;
    }
}

const double* CCoordTrans::GetCombinedRows() const
{
    if (!IsBeamCount(m_Beams))
        return nullptr;
    const auto n = static_cast<std::size_t>(m_Beams);
    // Must stay the same test as the one in Transform, or callers that apply the rows themselves
    // would differ from it.
    const bool usual = m_Combined.columns() == n && m_Combined.rows() == n && m_In.rows() == n &&
                       m_In.columns() == 1 && m_Out.rows() == n && m_Out.columns() == 1;
    return usual ? m_Combined.data() : nullptr;
}

BOOL CCoordTrans::Transform(const double* in, double* out)
{
    if (in == nullptr || out == nullptr || !IsBeamCount(m_Beams))
        return FALSE;
    try {
        const auto n = static_cast<std::size_t>(m_Beams);
        const math::matrix& combined = m_Combined;
        if (combined.columns() == n && combined.rows() == n && m_In.rows() == n && m_In.columns() == 1 &&
            m_Out.rows() == n && m_Out.columns() == 1) {
            // The usual case, once per cell: the product in place, without a new matrix.
            double* column = m_In.mutable_data();
            // The whole input is copied before out is written, so in and out may be the same
            // array.
            for (std::size_t i = 0; i < n; ++i)
                column[i] = in[i];
            const double* a = combined.data();
            double result[4];
            for (std::size_t i = 0; i < n; ++i) {
                double sum = 0.0;
                for (std::size_t k = 0; k < n; ++k)
                    sum += a[i * n + k] * column[k];
                result[i] = sum;
            }
            double* product = m_Out.mutable_data();
            for (std::size_t i = 0; i < n; ++i) {
                product[i] = result[i];
                out[i] = result[i];
            }
            return TRUE;
        }
        // Reached when the sizes no longer agree, which can happen because the matrices are public
        // members.
        for (std::size_t i = 0; i < n; ++i)
            m_In(i, 0) = in[i];
        m_Out = m_Combined * m_In;
        // Collected first, so that an exception raised before the last element is read leaves out
        // untouched.
        double result[4];
        for (std::size_t i = 0; i < n; ++i)
            result[i] = m_Out(i, 0);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = result[i];
        return TRUE;
    } catch (const math::matrix_error& e) {
        m_ErrorText = e.what();
        return FALSE;
    }
}
