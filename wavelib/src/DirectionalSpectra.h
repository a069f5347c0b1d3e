// Directional spectra and the exchange of directional coefficients with the caller.
#pragma once

#include "WaveState.h"

#include <Swellkit64.h>

namespace swellkit {

void GetFullWaveDirSpectrum(WaveState& s, WaveDirSpectrum& out);
void GetFullDirSpectraWithEnergy(const WaveState& s, WaveDirSpectrum& out);
void GetDirectionalSpectrum(const WaveState& s, WaveSpectrum& rec);
void SetFourierCoefficientSpectra(WaveState& s, WaveSpectrum& rec);

} // namespace swellkit
