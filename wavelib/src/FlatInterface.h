// The flat-argument forms of the exported functions. Each builds its record, calls the record form
// on the state and copies the results out; none has logic of its own.
#pragma once

#include "wavelib/src/WaveState.h"

#include <cstdint>

namespace swellkit {

// The record form copies sixteen matrix entries into the state, so headMatrix16 has to supply that
// many.
int SetInstrumentConfigFlat(WaveState& s, int32_t noiseCount, int32_t rateCode, int32_t samplesPerBurst,
                            float headFrequency, float beamAngle, int32_t instrumentKind, int32_t coordSystem,
                            const int16_t* headMatrix16, int32_t blankingCount);
// The settings arrive by value, so the corrected values that SetProcPar writes back into its
// record do not reach this caller.
int SetProcParFlat(WaveState& s, int32_t method, float startFreq, float endFreq, float astStartFreq,
                   float astEndFreq, float freqStep, float mountingHeight, float directionOffset,
                   int32_t crossSmoothing, int32_t autoSmoothing, int32_t spectrumType, int32_t beamMask,
                   int32_t numDirections, float pressureOffset, int32_t reverse);
// The snapped sample count stays in the record too: a caller passing 1500 is not told that the
// burst now holds 1024.
int SetWaveHeaderFlat(WaveState& s, int32_t samples, int32_t cellDistanceCount, float batteryVoltage,
                      float soundSpeed, float heading, float pitch, float roll, float temperature,
                      int32_t cellSizeCount, const uint16_t* noise4, int32_t reserved);
// There is no argument for a second surface-track distance, because the record form takes it from
// the fourth velocity.
int SetWaveSampleFlat(WaveState& s, int32_t valid, float pressure, float astDistance1, const float* velocities4,
                      const uint16_t* amplitudes3);
int PreProcessFlat(WaveState& s, int32_t unused, float* astSeries4096, float limitBelow, float limitAbove,
                   int32_t useLimits, int32_t astValid, int32_t skipAstCleaning, int32_t accepted);
int ProcessReturnIntFlat(WaveState& s);
// The record also holds meanAstDistanceIce, dirCutoffFrequency, zeroCrossings and Hmean. They have
// no argument here, so a caller who needs them must use the record form.
int GetWaveParFlat(WaveState& s, float* Tm02, float* Tp, float* DirTp, float* SprTp, float* Mdir, float* UI,
                   float* Hm0, float* H3, float* T3, float* H10, float* T10, float* Hmax, float* Tmax, float* Tz,
                   float* meanPressure, int32_t* noDetects, int32_t* badDetects, int32_t* errorFlags,
                   int32_t* spectrumType, float* meanAstDistance);
// In the record astEnergy spans kMaxFreqAst entries and the other arrays kMaxFreq. Its
// consistencyRatio has no argument here.
int GetWaveSpectrumFlat(WaveState& s, float* pressureEnergy, float* velocityEnergy, float* astEnergy,
                        float* direction, float* spread, float* C1, float* C2, float* C3, float* C4,
                        int32_t* validMask, int32_t* nFreq, int32_t* nFreqAst);
// No band is passed: the whole frequency axis is evaluated.
int GetBandEstFlat(WaveState& s, float* Hm0, float* Tm02, float* Tp, float* DirTp, float* meanDirection,
                   float* SprTp, float* meanSpread, int16_t* flags);
// Mode 0 gives three current components, mode 1 a speed, a direction in degrees and zero.
// GetMeanBurstCurrent assigns no value for other modes.
int GetMeanBurstCurrentFlat(WaveState& s, int32_t mode, float* value1, float* value2, float* value3);

} // namespace swellkit
