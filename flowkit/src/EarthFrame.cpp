#include "flowkit/src/EarthFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace flowkit {

namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

using Matrix = double[3][3];

// The instrument's turn from its own axes to the earth for a heading (degrees): about the
// vertical by heading - 90 degrees.
void HeadingMatrix(double heading, Matrix& h)
{
    const double a = (heading - 90.0) * kRadPerDeg;
    const double c = std::cos(a), s = std::sin(a);
    const Matrix m = {{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}};
    std::copy(&m[0][0], &m[0][0] + 9, &h[0][0]);
}

// The instrument's tilt for pitch and roll (degrees), applied before the heading; a rotation,
// so its inverse is its transpose.
void TiltMatrix(double pitch, double roll, Matrix& t)
{
    const double p = pitch * kRadPerDeg, r = roll * kRadPerDeg;
    const double cp = std::cos(p), sp = std::sin(p);
    const double cr = std::cos(r), sr = std::sin(r);
    const Matrix m = {{cp, -sp * sr, -cr * sp}, {0.0, cr, -sr}, {sp, sr * cp, cr * cp}};
    std::copy(&m[0][0], &m[0][0] + 9, &t[0][0]);
}

// out = a x b^T
void TimesTransposed(const Matrix& a, const Matrix& b, Matrix& out)
{
    Matrix r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[j][k];
    std::copy(&r[0][0], &r[0][0] + 9, &out[0][0]);
}

float ToCount(double v)
{
    constexpr double kLow = std::numeric_limits<int16_t>::min();
    constexpr double kHigh = std::numeric_limits<int16_t>::max();
    return static_cast<float>(std::nearbyint(std::clamp(v, kLow, kHigh)));
}

} // namespace

EarthTurn MakeEarthTurn(double heading, double pitch, double roll, double offset, bool removeTilt)
{
    EarthTurn turn;
    if (!std::isfinite(offset))
        offset = 0.0;
    const bool tilted = pitch != 0.0 || roll != 0.0;
    if (offset == 0.0 && (removeTilt || !tilted))
        return turn;
    if (!std::isfinite(heading) || !std::isfinite(pitch) || !std::isfinite(roll))
        return turn;
    // Back to the instrument's axes with the attitude the velocities were formed with, then to
    // the earth with the heading plus the offset, and the tilt only when it is compensated.
    Matrix recorded, corrected;
    HeadingMatrix(heading, recorded);
    HeadingMatrix(heading + offset, corrected);
    if (!removeTilt) {
        // corrected x tilt^T x recorded^T, the tilt taken out
        Matrix tilt, untilted;
        TiltMatrix(pitch, roll, tilt);
        TimesTransposed(corrected, tilt, untilted);
        std::copy(&untilted[0][0], &untilted[0][0] + 9, &corrected[0][0]);
    }
    TimesTransposed(corrected, recorded, turn.m);
    turn.active = true;
    return turn;
}

void TurnVelocities(const EarthTurn& turn, int beams, int cells,
                    const int16_t (&velocity)[FLOWKIT_MAX_BEAMS][FLOWKIT_MAX_CELLS],
                    float (&plane1)[FLOWKIT_MAX_BEAMS][FLOWKIT_MAX_CELLS])
{
    if (!turn.active || beams < 2)
        return;
    const int components = std::min(beams, 3);
    for (int c = 0; c < cells; ++c) {
        const double in[3] = {static_cast<double>(velocity[0][c]), static_cast<double>(velocity[1][c]),
                              components == 3 ? static_cast<double>(velocity[2][c]) : 0.0};
        double out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = turn.m[i][0] * in[0] + turn.m[i][1] * in[1] + turn.m[i][2] * in[2];
        for (int i = 0; i < components; ++i)
            plane1[i][c] = ToCount(out[i]);
        if (beams == 4)
            plane1[3][c] = ToCount(static_cast<double>(velocity[3][c]) + (out[2] - in[2]));
    }
}

} // namespace flowkit
