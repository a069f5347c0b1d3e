// Directional moments of each analysis frequency, and the directional spectra and coefficient
// exchange of the exported interface.
#pragma once

#include "wavelib/src/WaveState.h"

#include "wavelib/include/Swellkit64.h"

namespace swellkit {

// Compass direction (degrees, 0..360, the way the waves travel unless reverseDir) and spread of the
// first-order coefficients a1, b1.
float DirectionOf(const WaveState& s, double a1, double b1);
float SpreadOf(double a1, double b1);

// Marks frequency j as having no directional estimate: coefficients, direction and spread -9.
void MarkDirectionMissing(WaveState& s, int j);

// Coefficients, direction and spread of frequency j from the co-spectra of the elevation channel
// with the two horizontal velocities (PUV, SUV).
void MomentsFromCrossSpectra(WaveState& s, int j);

// The same from the estimated distribution dirDist (MLM, MLM with surface track).
void MomentsFromDistribution(WaveState& s, int j);

void GetFullWaveDirSpectrum(WaveState& s, WaveDirSpectrum& out);
void GetFullDirSpectraWithEnergy(const WaveState& s, WaveDirSpectrum& out);
void GetDirectionalSpectrum(const WaveState& s, WaveSpectrum& rec);
void SetFourierCoefficientSpectra(WaveState& s, WaveSpectrum& rec);

} // namespace swellkit
