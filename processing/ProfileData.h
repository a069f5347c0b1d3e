// A current ensemble with the velocities of every cell in beam, instrument (XYZ) and
// geographic (ENU) coordinates, its speed, direction and distance, for the data views.
#pragma once

#include "CoordTrans.h"
#include "CurrentData.h"

#include <cstdint>

// The set-up of the transformations, built by the owner from the configuration and copied
// as a whole.
struct TransformSetup {
    double m_DistanceOffset;   // m added to every cell distance
    double m_Blanking;         // m, vertical blanking
    double m_CellSize;         // m, vertical cell size
    int16_t m_HeadMatrix[16];  // head matrix, Q12, n x n words row by row
    int16_t m_ZCellMatrix[9];  // 3 x 3 Z-cell matrix, Q12
    uint8_t m_HasZCell;        // 1: the Z-cell matrix is present and the first cell uses it
};

// The values of one cell in all coordinate systems.
struct ProfileCellResult {
    double m_Beam[4];     // m/s along the beams
    double m_Xyz[4];
    double m_Enu[4];      // east, north, up and, for four beams, a second up
    double m_Speed;       // m/s
    double m_Direction;   // degrees
    double m_Distance;    // m
};

class CProfileData : public CCurrentData {
public:
    CProfileData();

    // CCurrentData::Reset; the transform set-up zeroed with a unit-diagonal placeholder in
    // both matrices (raw words 1), results cleared, nothing selected or wanted.
    void Reset();
    // Takes the block and builds the eight conversions; the set-up's beams must be set first.
    void SetTransforms(const TransformSetup& setup);
    // The ensemble, the transform set-up, the results and selections; the conversions are
    // built again from the copied set-up.
    void Copy(const CProfileData& other);
    CProfileData& operator=(const CProfileData& other);
    // Every cell selected and every coordinate system wanted.
    void SelectAll();
    // Computes the results of the decoded ensemble for the attitude in degrees; FALSE (and
    // nothing changed) when no record was decoded yet. Without m_WantDirection the cells'
    // directions are left as they were until CompleteDirections.
    BOOL Transform(double heading, double pitch, double roll, bool downward);
    // The directions the last Transform left out, from the east and north it computed; the
    // results are then those of a Transform with directions.
    void CompleteDirections();

    TransformSetup m_TransformSetup{};
    ProfileCellResult m_CellResult[kMaxCurrentCells]{};
    CCoordTrans m_HeadBeamToXyz, m_HeadXyzToBeam, m_HeadXyzToEnu, m_HeadEnuToXyz;
    CCoordTrans m_ZBeamToXyz, m_ZXyzToBeam, m_ZXyzToEnu, m_ZEnuToXyz;
    uint8_t m_CellSelected[kMaxCurrentCells] = {};
    uint8_t m_WantEnu = 0, m_WantXyz = 0, m_WantBeam = 0;
    // 1: Transform computes the direction of every selected cell (the arctangent is the
    // dearest step of a cell, and a caller may not need it).
    uint8_t m_WantDirection = 1;

private:
    void BuildTransforms();

    // The attitude the ENU conversions were last set to, for data in that system; a call with
    // the same (bit for bit) keeps them instead of building the same matrices again.
    struct AttitudeKey {
        double heading, pitch, roll;
        int32_t system;
        bool downward, wantEnu;
    };
    AttitudeKey m_LastAttitude{};
    bool m_HasLastAttitude = false;
    int32_t m_DirectionsOwed = 0; // cells whose directions the last Transform left out
};
