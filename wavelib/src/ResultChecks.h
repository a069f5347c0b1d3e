// Plausibility checks of a burst's results: each sets its error flag and voids what it judges
// implausible to -9. Also the direction cut-off the sensor array can resolve.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

void CheckWaveParameters(WaveState& s);
void CheckAstParameters(WaveState& s);
void CheckCloseToClip(WaveState& s);
void CheckNoPressure(WaveState& s);
void CheckWhiteNoise(WaveState& s);
void CheckTilt(WaveState& s);
void CheckPressurePeak(WaveState& s);
// x: the first burstLength values of the pressure half-spectrum.
void CheckLowPressure(WaveState& s, const float* x);

// Mode 0: flags direction ambiguity at the peak. Mode 1: sets dirCutIdx and dirCutFreq, the first
// frequency whose half wavelength is below the smallest sensor spacing.
void ComputeAliasingCutoff(WaveState& s, int mode);

// Turns every non-finite result of the burst into -9 and flags WAVE_ERR_UNRELIABLE for it, so that
// nothing non-finite reaches a caller's record.
void VoidNonFiniteResults(WaveState& s);

} // namespace swellkit
