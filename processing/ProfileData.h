// A current ensemble with the velocities of every cell in beam, instrument (XYZ) and
// geographic (ENU) coordinates, its speed, direction and distance, for the data views.
#pragma once

#include "processing/CoordTrans.h"
#include "processing/CurrentData.h"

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

// The results of an ensemble's cells by column ([component][cell], rows as CurrentColumns
// lays them out): the components a conversion does not reach hold the cells' results.
struct alignas(128) ProfileColumns {
    static constexpr int kStride = CurrentColumns::kStride;
    int cells = 0;
    alignas(16) double beam[4][kStride];
    alignas(16) double xyz[4][kStride];
    alignas(16) double enu[4][kStride];
    alignas(16) double speed[kStride];
    // Per group of four cells: every value lies well inside the float range (so a float of
    // it needs no clamping).
    bool inFloatRange[kStride / 4] = {};
    // speed holds sqrt(east^2 + north^2) of the first two ENU components, as computed here.
    bool speedOfEnu = false;
};

// The cells' results by column ([component][cell]), as the ensemble holds them: taken once
// and only read after, so that threads may share it.
struct ProfileColumnSetup {
    static constexpr int kStride = CurrentColumns::kStride;
    alignas(16) double beam[4][kStride] = {};
    alignas(16) double xyz[4][kStride] = {};
    alignas(16) double enu[4][kStride] = {};
    double largest = 0.0; // the largest magnitude of the components past n (NaN: one is NaN)
};

// The conversions of a profile's cells at one attitude: the data's own system and the two
// products that give the other two, in order.
struct ColumnConversions {
    int source = 0;       // 0 beam, 1 XYZ, 2 ENU
    int n = 0;            // components of every conversion
    int from[2] = {}, to[2] = {};
    double rows[2][16] = {};  // n x n, row by row
    double gain = 0.0;    // the largest row sum of magnitudes of the two, multiplied
};

// out = a x in for an n x n matrix a of broadcast entries, several cells to a vector (V: the
// compiler's vectors of doubles): per cell and row ((0 + a0 x0) + a1 x1) + ..., the sums of
// the plain product in the same order, so the results are its bits. out may be in.
template <int N, class V>
[[gnu::always_inline]] inline void ProductOfVectors(const V* a, const V* in, V* out)
{
    V x[N];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k)
        x[k] = in[k];
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i) {
        V sum = {};
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k)
            sum = sum + a[i * N + k] * x[k];
        out[i] = sum;
    }
}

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
    // The conversions Transform, with every cell selected and every system wanted, puts the
    // cells through at the attitude (the ENU ones turned to it). Null where the cells would
    // not go together: a Z-cell, a conversion without its usual matrix, the beams not the
    // conversions' components. The conversions stay where the pointer shows until the next
    // call; a call at the attitude of the last one gives the same pointer and the same
    // version.
    const ColumnConversions* PrepareColumns(double heading, double pitch, double roll, bool downward,
                                            uint64_t* version = nullptr);
    using CCurrentData::GetColumnSetup;
    // The cells' results that the conversions do not reach, for TransformColumns.
    void GetColumnSetup(ProfileColumnSetup& out) const;
    // What that Transform gives cells first .. last - 1 of the columns (first a multiple of
    // four, last a multiple of four), into out, without directions.
    static void TransformColumns(const ProfileColumnSetup& setup, const ColumnConversions& c, const CurrentColumns& in,
                                 int first, int last, ProfileColumns& out);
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
    bool PrepareConversions(double heading, double pitch, double roll, bool downward, ColumnConversions& out);
    // The ENU conversions turned to the attitude unless they are already.
    void Orient(double heading, double pitch, double roll, bool downward);

    // The attitude the ENU conversions were last set to, for data in that system; a call with
    // the same (bit for bit) keeps them instead of building the same matrices again.
    struct AttitudeKey {
        double heading, pitch, roll;
        int32_t system;
        bool downward, wantEnu;
        // Every field the same, the angles bit for bit.
        bool Matches(const AttitudeKey& other) const;
    };
    AttitudeKey m_LastAttitude{};
    bool m_HasLastAttitude = false;
    // The last PrepareColumns, kept for the next call at the same attitude.
    AttitudeKey m_PreparedAttitude{};
    bool m_HasPrepared = false;
    bool m_PreparedOk = false;
    uint64_t m_PreparedVersion = 0;
    ColumnConversions m_Prepared{};
    int32_t m_DirectionsOwed = 0; // cells whose directions the last Transform left out
};
