// Channel geometry of a burst: orientation matrices, channel directions and positions in the level
// channel frame, velocities in the frame the method works in, the mean current, and the half-spectra
// of every channel.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Orientation matrices of one burst, 3 x 3 row by row. T is the tilt, Hd the heading rotation, Hm the
// head matrix, M = A0 T Hm and W = M^-1 (earth velocities of an instrument at heading 0 to beam
// velocities), V the direction of the vertical beam.
struct BurstFrames {
    double T[3][3];
    double Hd[3][3];
    double HdT[3][3];
    double V[3];
    // Head-matrix part; valid only when headMatrixValid is set.
    bool headMatrixValid;
    double Hm[3][3];
    double HmInv[3][3];
    double M[3][3];
    double W[3][3];
    double HdTHm[3][3];
};

// The level rotation at heading 0: earth x from instrument y, earth y from instrument -x.
extern const double kA0[3][3];

// C = A B.
void MultiplyMatrix3(const double a[3][3], const double b[3][3], double c[3][3]);

// Gauss-Jordan elimination with full pivoting of the n x n matrix a (row-major, n <= 6). On success
// writes a^-1 to aInv, replaces the n x m matrix b by a^-1 b and returns 0; a singular matrix returns
// -1 and writes neither.
int InvertMatrix(const double* a, int n, double* b, int m, double* aInv);

// Builds the matrices of the current burst from heading, pitch, roll and the head matrix. Returns
// false when the head matrix cannot be inverted (the tilt and heading part is still filled).
bool BuildBurstFrames(const WaveState& s, BurstFrames& frames);

// Channel set-up for the head-matrix kinds. Returns false, changing nothing, when the head matrix is
// singular.
bool SetupChannelsAndFft(WaveState& s);

// Channel set-up for the four-beam kind, whose beam directions come from the beam angle.
bool SetupChannelsAndFftFourBeam(WaveState& s);

} // namespace swellkit
