// Set-up, input and result functions of the exported interface that read and write the state
// directly: configuration, processing parameters, burst header and samples, and the plain copies of
// results into the caller's records.
#pragma once

#include "wavelib/src/WaveState.h"

#include "wavelib/include/Swellkit64.h"

namespace swellkit {

int SetInstrumentConfig(WaveState& s, const WaveInstrumentConfig& rec);

// Stores the parameters, clamps them to usable values and writes the effective values back.
int SetProcPar(WaveState& s, WaveProcPar& rec);

// Starts a burst: orientation, cell geometry and the snapped sample count (written back). Returns 1.
int SetWaveHeader(WaveState& s, WaveHeader& rec);

// Appends one sample (valid byte set to 1 on return).
int SetWaveSample(WaveState& s, WaveSample& rec);
int SetWaveSampleSuv(WaveState& s, WaveSampleSUV& rec);

int GetWavePar(const WaveState& s, WavePar& rec);
int GetMeanBurstCurrent(const WaveState& s, MeanBurstCurrent& rec);
int GetWaveSpectrum(const WaveState& s, WaveSpectrum& rec);
int GetScaledEnergySpec(const WaveState& s, ScaledEnergySpectrum& rec);
int GetScaledEnergySpecAllType(const WaveState& s, ScaledEnergySpectra& rec);
int SetSpectraUsed(WaveState& s, const EnergySpectrumInput& rec);

// Bounded copy of the version text: the low 16 bits of length, taken as signed, give the number of
// bytes written (NUL padded; no terminator when it is 4 or less; nothing when 0 or less).
int CopyVersionText(char* buffer, int length);

// Sample count of a burst after snapping to the transform lengths.
int SnapSampleCount(int samples);

} // namespace swellkit
