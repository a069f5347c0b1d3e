// Linear wave theory: wave numbers from the dispersion relation with a current, the depth attenuation
// of orbital velocity and pressure, and the complex transfer of every channel for every direction.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Solves (w - k U)^2 = g k tanh(k h) for every analysis frequency, U = currentAlongWave, h = depth.
// An opposing current too strong for any solution blocks the frequency: nFreqUsed drops to its index
// and no higher frequency is solved. A depth that is not positive leaves no frequency in use.
void SolveDispersion(WaveState& s);

// Velocity transfer of every channel and the heave and pressure transfer at frequency index n.
void ComputeSensorTransfer(WaveState& s, int n);

// The cosines and sines of the direction angles and of twice them for the state's direction count,
// made again only when that count changed.
void PrepareDirectionTables(WaveState& s);

// ComputeSensorTransfer, then the complex transfer a(channel, direction) at frequency index n.
void ComputeDirectionalTransfer(WaveState& s, int n);

} // namespace swellkit
