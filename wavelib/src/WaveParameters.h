// Energy spectra and wave parameters.
#pragma once

#include "wavelib/src/WaveState.h"

#include "wavelib/include/Swellkit64.h"

namespace swellkit {

// Velocity- and pressure-based energy at frequency j from the PUV/SUV cross-spectra.
void EnergyFromPuv(WaveState& s, int j);

// The same for the MLM methods, the velocity part from the model matrix in mlmMatrix. Without a
// directional estimate (modelValid false) the velocity energy takes the floor value.
void EnergyFromChannels(WaveState& s, int j, bool modelValid);

void ComputeConsistencyRatio(WaveState& s, int j);

// Replaces the unreliable tails of the pressure- and velocity-based spectra by power laws.
void SelectCutoffFrequency(WaveState& s);

// Hm0, Tm02, Mdir and UI of the spectrum in use.
void ComputeWaveParameters(WaveState& s);

// Tp, DirTp and SprTp at the peak of the spectrum in use.
void ComputePeakParameters(WaveState& s);

// Tp from the surface-track spectrum.
void AstPeakPeriod(WaveState& s);

// Parameters of the band given in the record; returns 1 when no burst has been processed, else 0.
int GetBandEst(WaveState& s, WaveBandEstimate& rec);

} // namespace swellkit
