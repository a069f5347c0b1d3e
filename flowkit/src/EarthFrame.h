// The coordinate-system settings on the east, north and up velocities of an ensemble: the compass
// offset turns them about the vertical, and without tilt compensation they are taken back to the
// instrument and turned to the earth with the heading alone.
#pragma once

#include "flowkit/include/Flowkit64.h"

#include <cstdint>

namespace flowkit {

// The change of one ensemble's earth velocities; `active` false when the settings change nothing.
struct EarthTurn {
    bool active = false;
    double m[3][3] = {}; // (east, north, up) out = m x (east, north, up) in
};

// heading, pitch, roll: the attitude (degrees) the instrument formed its earth velocities with;
// offset: the compass offset (degrees) in use, 0 when none; removeTilt: the velocities keep the
// instrument's compensation for pitch and roll.
EarthTurn MakeEarthTurn(double heading, double pitch, double roll, double offset, bool removeTilt);

// Applies the turn to the first `cells` cells of velocity counts of `beams` components (east,
// north, up and, for four, a second up) into plane 1: each value rounded to the nearest count
// within the 16-bit range. A second up moves with the first; with two components the up is taken
// as 0. One component: nothing is changed.
void TurnVelocities(const EarthTurn& turn, int beams, int cells,
                    const int16_t (&velocity)[FLOWKIT_MAX_BEAMS][FLOWKIT_MAX_CELLS],
                    float (&plane1)[FLOWKIT_MAX_BEAMS][FLOWKIT_MAX_CELLS]);

} // namespace flowkit
