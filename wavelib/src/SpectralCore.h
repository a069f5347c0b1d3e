// Discrete Fourier transform and the band-averaged spectral estimators of the wave library.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// In-place radix-2 transform of n interleaved complex values: X(k) = sum x(m) exp(sign 2 pi i m k / n),
// unscaled. Returns false and leaves the data alone when n is not a power of two.
bool ComplexFft(float* data, int n, int sign);

// Replaces a real series of n samples (n <= 4096) by its packed half-spectrum: real half in positions
// 0 .. n/2-1, imaginary half from n/2 on, scaled by 1/(n/2). Half index 0 holds bin 0, index 1 the real
// part of bin n/2 (imaginary half: the imaginary part of bin 0), index j >= 2 bin j-1. Lengths that
// are not powers of two go through a direct transform; series shorter than 2 become zeros.
void RealSeriesFft(WaveState& s, float* series, int n);

// Width in bins of each of the two bands of a band-averaged estimate for a smoothing setting.
int SmoothingWidth(int smoothing);

// Cross-spectral matrix of all channels at analysis frequency i: co-spectra on and below the
// diagonal, quad-spectra above it.
void ComputeCrossSpectra(WaveState& s, int i);

// Auto-spectrum of the pressure channel (the last channel) at every analysis frequency.
void ComputePressureSpectrum(WaveState& s);

// Auto-spectrum of the surface-track series at every surface-track analysis frequency.
void ComputeAstSpectrum(WaveState& s);

} // namespace swellkit
