// The library's exported C functions over its one static state.
#include "wavelib/include/Swellkit64.h"

#include "wavelib/src/BurstCleaning.h"
#include "wavelib/src/DirectionalSpectra.h"
#include "wavelib/src/FlatInterface.h"
#include "wavelib/src/LibraryState.h"
#include "wavelib/src/RunEntry.h"
#include "wavelib/src/WaveParameters.h"
#include "wavelib/src/WaveState.h"

namespace {

// All zero when the library is loaded; never freed.
swellkit::WaveState g_state;

} // namespace

using namespace swellkit;

extern "C" {

// ---- Record forms ------------------------------------------------------------------------------

int QLSetInstrumentConfig(WaveInstrumentConfig* config) { return SetInstrumentConfig(g_state, *config); }

// Call this after QLSetInstrumentConfig, since the rate code and instrument kind stored there
// limit the frequencies. The record is changed: it comes back with the values in effect.
int QLSetProcPar(WaveProcPar* par) { return SetProcPar(g_state, *par); }

// Returns 1 rather than the status, so the result must not be tested like that of the other
// setters.
int QLSetWaveHeader(WaveHeader* header) { return SetWaveHeader(g_state, *header); }

// Samples past the end of the burst are not stored but still advance the sample counter, unlike in
// the SUV form below.
int QLSetWaveSample(WaveSample* sample) { return SetWaveSample(g_state, *sample); }

// Once the burst is full this returns at once, leaving the counter, the error flags and the
// record's valid byte as they were.
int QLSetWaveSampleSUV(WaveSampleSUV* sample) { return SetWaveSampleSuv(g_state, *sample); }

// The first argument is unnamed and has no effect; it only keeps its place in the exported
// signature.
int QLPreProcess(int, WavePreProcessData* data)
{
    // The last argument is the only difference between this call and the SUV one. The outcome is
    // read from the state afterwards, because the call's own result is not used.
    PreProcess(g_state, *data, false);
    return g_state.status;
}

int QLPreProcessSUV(int, WavePreProcessData* data)
{
    PreProcess(g_state, *data, true);
    return g_state.status;
}

// Reduces the outcome to 1 or 0. A caller who needs the reason for a failure should use
// QLProcessReturnInt instead.
unsigned char QLProcess(void) { return ProcessBurst(g_state) ? 1 : 0; }

// Success gives 1, not 0; on failure the status stored in the state is returned.
int QLProcessReturnInt(void) { return ProcessBurst(g_state) ? 1 : g_state.status; }

// May be called before processing: the record then holds missing markers and the
// WAVE_ERR_NEVER_PROCESSED flag.
int QLGetWavePar(WavePar* par) { return GetWavePar(g_state, *par); }

int QLGetMeanBurstCurrent(MeanBurstCurrent* current) { return GetMeanBurstCurrent(g_state, *current); }

int QLGetWaveSpectrum(WaveSpectrum* spectrum) { return GetWaveSpectrum(g_state, *spectrum); }

// Scales the one spectrum held in energySpec, which QLSetSpectraUsed can overwrite, whereas the
// AllType form scales the pressure, velocity and surface-track spectra separately.
int QLGetScaledEnergySpec(ScaledEnergySpectrum* spectrum) { return GetScaledEnergySpec(g_state, *spectrum); }

int QLGetScaledEnergySpecAllType(ScaledEnergySpectra* spectra)
{
    return GetScaledEnergySpecAllType(g_state, *spectra);
}

int QLGetBandEst(WaveBandEstimate* band) { return GetBandEst(g_state, *band); }

// The record is filled first and the status read afterwards, so a status set during the call is
// the one returned.
int QLGetFullWaveDirSpectrum(WaveDirSpectrum* out)
{
    GetFullWaveDirSpectrum(g_state, *out);
    return g_state.status;
}

int QLGetFullDirSpectraWithEnergy(WaveDirSpectrum* out)
{
    GetFullDirSpectraWithEnergy(g_state, *out);
    // Clears the shared status, so this function returns 0 whatever came before, and later getters
    // that only report the status no longer show an earlier error.
    g_state.status = 0;
    return g_state.status;
}

int QLGetDirectionalSpectrum(WaveSpectrum* spectrum)
{
    GetDirectionalSpectrum(g_state, *spectrum);
    return g_state.status;
}

int QLSetFourierCoefficientSpectra(WaveSpectrum* spectrum)
{
    SetFourierCoefficientSpectra(g_state, *spectrum);
    return g_state.status;
}

// Replaces values in the state's energy spectrum only; the frequency counts set by QLSetProcPar
// stay as they are.
int QLSetSpectraUsed(EnergySpectrumInput* input) { return SetSpectraUsed(g_state, *input); }

// Needs no state, so it can be called before any set-up. The buffer must have room for as many
// bytes as the length asks for, as the rest is padded with NULs.
int QLGetSwellkitVer(char* buffer, int length) { return CopyVersionText(buffer, length); }

// ---- Flat-argument forms -----------------------------------------------------------------------

int QLSetInstrumentConfigLV(int32_t noiseCount, int32_t rateCode, int32_t samplesPerBurst, float headFrequency,
                            float beamAngle, int32_t instrumentKind, int32_t coordSystem,
                            const int16_t* headMatrix16, int32_t blankingCount)
{
    return SetInstrumentConfigFlat(g_state, noiseCount, rateCode, samplesPerBurst, headFrequency, beamAngle,
                                   instrumentKind, coordSystem, headMatrix16, blankingCount);
}

// Works on the same g_state as the record forms, so flat and record calls can be mixed within one
// burst. The order is the same: configuration, parameters, header, then samples.
int QLSetProcParLV(int32_t method, float startFreq, float endFreq, float astStartFreq, float astEndFreq,
                   float freqStep, float mountingHeight, float directionOffset, int32_t crossSmoothing,
                   int32_t autoSmoothing, int32_t spectrumType, int32_t beamMask, int32_t numDirections,
                   float pressureOffset, int32_t reverse)
{
    return SetProcParFlat(g_state, method, startFreq, endFreq, astStartFreq, astEndFreq, freqStep, mountingHeight,
                          directionOffset, crossSmoothing, autoSmoothing, spectrumType, beamMask, numDirections,
                          pressureOffset, reverse);
}

// A new header starts a new burst for users of both forms, because there is only one state.
int QLSetWaveHeaderLV(int32_t samples, int32_t cellDistanceCount, float batteryVoltage, float soundSpeed,
                      float heading, float pitch, float roll, float temperature, int32_t cellSizeCount,
                      const uint16_t* noise4, int32_t reserved)
{
    return SetWaveHeaderFlat(g_state, samples, cellDistanceCount, batteryVoltage, soundSpeed, heading, pitch, roll,
                             temperature, cellSizeCount, noise4, reserved);
}

int QLSetWaveSampleLV(int32_t valid, float pressure, float astDistance1, const float* velocities4,
                      const uint16_t* amplitudes3)
{
    return SetWaveSampleFlat(g_state, valid, pressure, astDistance1, velocities4, amplitudes3);
}

int QLPreProcessLV(int32_t unused, float* astSeries4096, float limitBelow, float limitAbove, int32_t useLimits,
                   int32_t astValid, int32_t skipAstCleaning, int32_t accepted)
{
    return PreProcessFlat(g_state, unused, astSeries4096, limitBelow, limitAbove, useLimits, astValid,
                          skipAstCleaning, accepted);
}

int QLProcessReturnIntLV(void) { return ProcessReturnIntFlat(g_state); }

int QLGetWaveParLV(float* Tm02, float* Tp, float* DirTp, float* SprTp, float* Mdir, float* UI, float* Hm0,
                   float* H3, float* T3, float* H10, float* T10, float* Hmax, float* Tmax, float* Tz,
                   float* meanPressure, int32_t* noDetects, int32_t* badDetects, int32_t* errorFlags,
                   int32_t* spectrumType, float* meanAstDistance)
{
    return GetWaveParFlat(g_state, Tm02, Tp, DirTp, SprTp, Mdir, UI, Hm0, H3, T3, H10, T10, Hmax, Tmax, Tz,
                          meanPressure, noDetects, badDetects, errorFlags, spectrumType, meanAstDistance);
}

int QLGetWaveSpectrumLV(float* pressureEnergy, float* velocityEnergy, float* astEnergy, float* direction,
                        float* spread, float* C1, float* C2, float* C3, float* C4, int32_t* validMask,
                        int32_t* nFreq, int32_t* nFreqAst)
{
    return GetWaveSpectrumFlat(g_state, pressureEnergy, velocityEnergy, astEnergy, direction, spread, C1, C2, C3,
                               C4, validMask, nFreq, nFreqAst);
}

int QLGetBandEstLV(float* Hm0, float* Tm02, float* Tp, float* DirTp, float* meanDirection, float* SprTp,
                   float* meanSpread, int16_t* flags)
{
    return GetBandEstFlat(g_state, Hm0, Tm02, Tp, DirTp, meanDirection, SprTp, meanSpread, flags);
}

int QLGetMeanBurstCurrentLV(int32_t mode, float* value1, float* value2, float* value3)
{
    return GetMeanBurstCurrentFlat(g_state, mode, value1, value2, value3);
}
} // extern "C"
