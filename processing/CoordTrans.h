// Converts one velocity of 2 to 4 components between beam, instrument (XYZ) and geographic
// (east, north, up) coordinates: the head matrix links beams and XYZ, the heading, pitch and
// roll of the ensemble link XYZ and ENU, and an instrument looking down turns its Y and Z.
#pragma once

#include "platform/WinTypes.h"
#include "processing/Matrix.h"
#include "records/Xb3rpConfig.h" // COORD_ENU, COORD_XYZ, COORD_BEAM

#include <cstdint>
#include <string>

class CCoordTrans {
public:
    CCoordTrans();
    virtual ~CCoordTrans() = default;
    CCoordTrans(const CCoordTrans&) = default;
    CCoordTrans& operator=(const CCoordTrans&) = default;

    // q12: n x n signed words row by row, each element x 4096. FALSE for n outside 2..4 (or
    // no words), nothing changed; else as SetMatrix.
    BOOL SetHeadMatrix(int32_t from, int32_t to, const int16_t* q12, bool downward, int32_t n);
    // values: the n x n head matrix (beam to XYZ) row by row. FALSE for n outside 2..4 (or no
    // values), nothing changed. Sets up the conversion from -> to at heading, pitch and roll
    // 0; FALSE with the error text when a matrix it needs is singular.
    BOOL SetMatrix(int32_t from, int32_t to, const double* values, bool downward, int32_t n);
    // Takes effect at the next SetAttitude.
    void SetDownward(bool downward) { m_Downward = downward; }
    // Heading, pitch and roll in degrees; rebuilds the conversion. FALSE with the error text
    // when a matrix to invert is singular; the conversion is then unchanged.
    BOOL SetAttitude(double heading, double pitch, double roll);
    // out[0..n-1] = the conversion of in[0..n-1]; FALSE (out untouched) on a matrix error.
    BOOL Transform(const double* in, double* out);
    // The n x n matrix Transform applies, row by row, when Transform takes its usual path
    // (valid until the next set-up or attitude); null when it would take the general one.
    const double* GetCombinedRows() const;

    const std::string& GetErrorText() const { return m_ErrorText; }

    math::matrix m_HeadingMatrix;   // 3 x 3 rotation by the heading
    math::matrix m_TiltMatrix;      // 3 x 3 rotation by pitch and roll
    math::matrix m_Attitude;        // heading x tilt, expanded to n components
    math::matrix m_AttitudeInverse; // inverse of m_Attitude where one is needed
    math::matrix m_Expanded;        // 4 x 4 scratch of the four-beam expansion
    math::matrix m_Combined;        // the n x n matrix Transform applies
    math::matrix m_In, m_Out;       // n x 1 columns of Transform
    int32_t m_Beams = 3;            // n, the number of components
    int32_t m_From = COORD_BEAM;
    int32_t m_To = COORD_BEAM;
    bool m_Downward = false;        // the instrument points down
    bool m_FourBeam = false;        // a 4 x 4 head matrix was given (never cleared)
    std::string m_ErrorText;        // text of the last matrix error caught
    math::matrix m_HeadMatrix;      // T: beam to XYZ
    math::matrix m_HeadMatrixDown;  // T with every row but the first negated

private:
    void BuildRotations(double heading, double pitch, double roll);
    void ExpandAttitude();
    void FlipForDownward();
    // The conversion for the current pair of systems into combined; false when m_From is
    // not a coordinate system (the conversion stays as it is).
    bool BuildCombined(math::matrix& combined);
};
