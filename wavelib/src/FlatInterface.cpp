/*
 * Lets callers use plain argument lists where the library works on records. Each setter fills a
 * zeroed record, narrows the integers to the field types and passes it on; each getter calls the
 * record version and copies the fields out. Nothing is computed here, and results travel between
 * calls in the WaveState. Null input arrays leave zeros in the record, whereas output pointers are
 * written without a check and must be valid.
 */
#include "wavelib/src/FlatInterface.h"

#include "wavelib/src/BurstCleaning.h"
#include "wavelib/src/LibraryState.h"
#include "wavelib/src/RunEntry.h"
#include "wavelib/src/WaveMath.h"
#include "wavelib/src/WaveParameters.h"

#include <cfloat>
#include <cstring>

namespace swellkit {

namespace {

// Limits instead of wrapping: 40000 becomes 32767, where a bare cast would usually give a negative
// number.
int16_t ToInt16(int32_t v) { return static_cast<int16_t>(ClampInt(v, INT16_MIN, INT16_MAX)); }
// Negative values become 0 and 70000 becomes 65535.
uint16_t ToUint16(int32_t v) { return static_cast<uint16_t>(ClampInt(v, 0, UINT16_MAX)); }

} // namespace

int SetInstrumentConfigFlat(WaveState& s, int32_t noiseCount, int32_t rateCode, int32_t samplesPerBurst,
                            float headFrequency, float beamAngle, int32_t instrumentKind, int32_t coordSystem,
                            const int16_t* headMatrix16, int32_t blankingCount)
{
    // Zeroing the record gives a defined value to the fields that the argument list does not
    // cover.
    WaveInstrumentConfig rec{};
    rec.noiseCount = static_cast<uint32_t>(noiseCount);
    rec.rateCode = rateCode;
    rec.samplesPerBurst = samplesPerBurst;
    rec.headFrequency = headFrequency;
    rec.beamAngle = beamAngle;
    rec.instrumentKind = instrumentKind;
    rec.coordSystem = coordSystem;
    if (headMatrix16) {
        // Exactly 16 words are read, so the caller's array must hold at least that many. Without
        // one, the head matrix stays all zeros.
        int16_t words[16];
        std::memcpy(words, headMatrix16, sizeof words);
        for (int i = 0; i < 16; ++i)
            rec.headMatrix[i] = words[i];
    }
    rec.blankingCount = ToInt16(blankingCount);
    rec.modeFlags = 0;
    return SetInstrumentConfig(s, rec);
}

int SetProcParFlat(WaveState& s, int32_t method, float startFreq, float endFreq, float astStartFreq,
                   float astEndFreq, float freqStep, float mountingHeight, float directionOffset,
                   int32_t crossSmoothing, int32_t autoSmoothing, int32_t spectrumType, int32_t beamMask,
                   int32_t numDirections, float pressureOffset, int32_t reverse)
{
    WaveProcPar rec{};
    rec.method = method;
    rec.startFreq = startFreq;
    rec.endFreq = endFreq;
    rec.astStartFreq = astStartFreq;
    rec.astEndFreq = astEndFreq;
    rec.freqStep = freqStep;
    rec.mountingHeight = mountingHeight;
    rec.directionOffset = directionOffset;
    rec.crossSmoothing = crossSmoothing;
    rec.autoSmoothing = autoSmoothing;
    rec.spectrumType = spectrumType;
    rec.beamMask = beamMask;
    rec.numDirections = numDirections;
    rec.pressureOffset = pressureOffset;
    // Any nonzero argument counts as true and is stored as 1.
    rec.reverse = reverse != 0 ? 1 : 0;
    return SetProcPar(s, rec);
}

int SetWaveHeaderFlat(WaveState& s, int32_t samples, int32_t cellDistanceCount, float batteryVoltage,
                      float soundSpeed, float heading, float pitch, float roll, float temperature,
                      int32_t cellSizeCount, const uint16_t* noise4, int32_t reserved)
{
    WaveHeader rec{};
    // The record has narrower fields than the arguments, so out-of-range counts are held at the
    // limit of the field.
    rec.samples = ToUint16(samples);
    rec.cellDistanceCount = ToInt16(cellDistanceCount);
    rec.batteryVoltage = batteryVoltage;
    rec.soundSpeed = soundSpeed;
    rec.heading = heading;
    rec.pitch = pitch;
    rec.roll = roll;
    rec.temperature = temperature;
    rec.cellSizeCount = ToInt16(cellSizeCount);
    if (noise4) {
        // Four counts are read from the caller. A null pointer leaves the noise values at 0.
        uint16_t noise[4];
        std::memcpy(noise, noise4, sizeof noise);
        for (int i = 0; i < 4; ++i)
            rec.noise[i] = noise[i];
    }
    // Keeps the low byte only, unlike the counts above, which are limited.
    rec.reserved = static_cast<uint8_t>(reserved);
    rec.levelOffset = 0.0f;
    return SetWaveHeader(s, rec);
}

int SetWaveSampleFlat(WaveState& s, int32_t valid, float pressure, float astDistance1, const float* velocities4,
                      const uint16_t* amplitudes3)
{
    WaveSample rec{};
    rec.valid = valid != 0 ? 1 : 0;
    rec.pressure = pressure;
    rec.astDistance1 = astDistance1;
    // A missing velocity array is passed on as four zeros, not as an error.
    float vel[4] = {0, 0, 0, 0};
    if (velocities4)
        std::memcpy(vel, velocities4, sizeof vel);
    rec.velocity1 = vel[0];
    rec.velocity2 = vel[1];
    rec.velocity3 = vel[2];
    // The fourth value has two uses: a fourth velocity, or a second surface-track distance.
    rec.velocity4OrAst2 = vel[3];
    uint16_t amp[3] = {0, 0, 0};
    if (amplitudes3)
        std::memcpy(amp, amplitudes3, sizeof amp);
    for (int i = 0; i < 3; ++i)
        rec.amplitude[i] = amp[i];
    return SetWaveSample(s, rec);
}

int PreProcessFlat(WaveState& s, int32_t /*unused*/, float* astSeries4096, float limitBelow, float limitAbove,
                   int32_t useLimits, int32_t astValid, int32_t skipAstCleaning, int32_t accepted)
{
    WavePreProcessData rec{};
    // The array is both input and output and must hold WAVE_MAX_AST_VALUES floats, however many
    // the burst uses.
    if (astSeries4096) {
        for (int i = 0; i < WAVE_MAX_AST_VALUES; ++i)
            rec.astSeries[i] = astSeries4096[i];
    }
    rec.limitBelow = limitBelow;
    rec.limitAbove = limitAbove;
    // The flags are cut to their low byte, so callers should pass 0 or 1: a value of 256 would
    // arrive as 0.
    rec.useLimits = static_cast<uint8_t>(useLimits);
    rec.astValid = static_cast<uint8_t>(astValid);
    rec.skipAstCleaning = static_cast<uint8_t>(skipAstCleaning);
    rec.accepted = static_cast<uint8_t>(accepted);
    PreProcess(s, rec, false);
    // The outcome is read from the state, so this has to follow the PreProcess call directly.
    const int status = s.status;
    if (astSeries4096) {
        // Returns the series as the record holds it after preprocessing, replacing the caller's
        // input.
        for (int i = 0; i < WAVE_MAX_AST_VALUES; ++i)
            astSeries4096[i] = rec.astSeries[i];
    }
    return status;
}

// Success is reported as 1; otherwise the caller gets the status held in the state.
int ProcessReturnIntFlat(WaveState& s) { return ProcessBurst(s) ? 1 : s.status; }

int GetWaveParFlat(WaveState& s, float* Tm02, float* Tp, float* DirTp, float* SprTp, float* Mdir, float* UI,
                   float* Hm0, float* H3, float* T3, float* H10, float* T10, float* Hmax, float* Tmax, float* Tz,
                   float* meanPressure, int32_t* noDetects, int32_t* badDetects, int32_t* errorFlags,
                   int32_t* spectrumType, float* meanAstDistance)
{
    WavePar rec{};
    // The fields are copied out whatever the status is, so the caller must test the return value.
    // Fields that were not filled arrive as 0.
    const int status = GetWavePar(s, rec);
    *Tm02 = rec.Tm02;
    *Tp = rec.Tp;
    *DirTp = rec.DirTp;
    *SprTp = rec.SprTp;
    *Mdir = rec.Mdir;
    *UI = rec.UI;
    *Hm0 = rec.Hm0;
    *H3 = rec.H3;
    *T3 = rec.T3;
    *H10 = rec.H10;
    *T10 = rec.T10;
    *Hmax = rec.Hmax;
    *Tmax = rec.Tmax;
    *Tz = rec.Tz;
    *meanPressure = rec.meanPressure;
    *noDetects = rec.noDetects;
    *badDetects = rec.badDetects;
    *errorFlags = rec.errorFlags;
    *spectrumType = rec.spectrumType;
    *meanAstDistance = rec.meanAstDistance;
    return status;
}

int GetWaveSpectrumFlat(WaveState& s, float* pressureEnergy, float* velocityEnergy, float* astEnergy,
                        float* direction, float* spread, float* C1, float* C2, float* C3, float* C4,
                        int32_t* validMask, int32_t* nFreq, int32_t* nFreqAst)
{
    WaveSpectrum rec{};
    const int status = GetWaveSpectrum(s, rec);
    // The counts are limited before they drive the copy loops, which keeps the reads inside the
    // record arrays. The caller's arrays need room for as many values, and elements past the count
    // are left untouched.
    const int n = ClampInt(rec.nFreq, 0, WAVE_MAX_FREQ);
    const int nAst = ClampInt(rec.nFreqAst, 0, WAVE_MAX_FREQ_AST);
    for (int i = 0; i < n; ++i) {
        pressureEnergy[i] = rec.pressureEnergy[i];
        velocityEnergy[i] = rec.velocityEnergy[i];
        direction[i] = rec.direction[i];
        spread[i] = rec.spread[i];
        C1[i] = rec.C1[i];
        C2[i] = rec.C2[i];
        C3[i] = rec.C3[i];
        C4[i] = rec.C4[i];
    }
    // The surface-track spectrum has a frequency count of its own, so it cannot share the loop
    // above.
    for (int i = 0; i < nAst; ++i)
        astEnergy[i] = rec.astEnergy[i];
    *validMask = rec.validMask;
    *nFreq = rec.nFreq;
    *nFreqAst = rec.nFreqAst;
    return status;
}

int GetBandEstFlat(WaveState& s, float* Hm0, float* Tm02, float* Tp, float* DirTp, float* meanDirection,
                   float* SprTp, float* meanSpread, int16_t* flags)
{
    // No band is passed: evaluate the whole frequency axis.
    WaveBandEstimate rec{};
    // The limits run from 0 to the largest float, so no finite positive frequency falls outside
    // the band.
    rec.bandLow = 0.0f;
    rec.bandHigh = FLT_MAX;
    const int result = GetBandEst(s, rec);
    *Hm0 = rec.Hm0;
    *Tm02 = rec.Tm02;
    *Tp = rec.Tp;
    *DirTp = rec.DirTp;
    *meanDirection = rec.meanDirection;
    *SprTp = rec.SprTp;
    *meanSpread = rec.meanSpread;
    *flags = static_cast<int16_t>(rec.flags);
    return result;
}

int GetMeanBurstCurrentFlat(WaveState& s, int32_t mode, float* value1, float* value2, float* value3)
{
    MeanBurstCurrent rec{};
    rec.mode = mode;
    // The three values are read as well as written, so the caller must set them before the call,
    // even when only the results are of interest.
    rec.value1 = *value1;
    rec.value2 = *value2;
    rec.value3 = *value3;
    // The results replace the inputs whatever the returned status says.
    const int status = GetMeanBurstCurrent(s, rec);
    *value1 = rec.value1;
    *value2 = rec.value2;
    *value3 = rec.value3;
    return status;
}

} // namespace swellkit
