/*
 * Pins the byte layout of the records that cross the library boundary, using sizeof and offsetof
 * without calling a library function. Three views complement each other: total sizes catch added
 * or dropped bytes, offsets catch reordered fields and padding, and element counts catch a changed
 * array length. A caller built against the old layout would read wrong values without an error, so
 * a failure here means the interface has changed.
 */
#include "wavelib/include/Swellkit64.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The boundary records are the binary interface between the program and the library: every size and
// offset is fixed.
TEST(BoundaryRecords, Sizes)
{
    // The totals leave no room for alignment padding. WaveProcPar is fourteen 4-byte fields plus
    // one byte, 57, where natural alignment would round up to 60. WaveSample is 1 + 6 * 4 + 3 * 2
    // = 31. WavePreProcessData is 16384 + 8192 + 2 * 4 + 4 = 24588.
    const struct {
        const char* record;
        // The size is taken from the compiler and the expected value is a literal, so the two
        // can't drift together when a record changes.
        size_t size, expected;
    } cases[] = {
        {"WaveInstrumentConfig", sizeof(WaveInstrumentConfig), 64},
        {"WaveProcPar", sizeof(WaveProcPar), 57},
        {"WaveHeader", sizeof(WaveHeader), 43},
        {"WaveSample", sizeof(WaveSample), 31},
        {"WaveSampleSUV", sizeof(WaveSampleSUV), 43},
        {"WavePreProcessData", sizeof(WavePreProcessData), 24588},
        {"WavePar", sizeof(WavePar), 96},
        {"WaveBandEstimate", sizeof(WaveBandEstimate), 42},
        {"WaveSpectrum", sizeof(WaveSpectrum), 8809},
        {"WaveDirSpectrum", sizeof(WaveDirSpectrum), 72000},
        {"MeanBurstCurrent", sizeof(MeanBurstCurrent), 16},
        {"ScaledEnergySpectra", sizeof(ScaledEnergySpectra), 1612},
        {"ScaledEnergySpectrum", sizeof(ScaledEnergySpectrum), 804},
        {"EnergySpectrumInput", sizeof(EnergySpectrumInput), 1612},
    };
    // The record name goes into the trace because a bare size mismatch would not tell which row
    // failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.expected, c.size);
    }
}

// A swap of two fields with equal size, such as Tp and DirTp in WavePar, keeps the total size, so
// it takes offsets to detect it. Several fields sit at odd offsets, for example pressure at 1 in
// WaveSample and levelOffset at 39 in WaveHeader; those hold as long as the records are
// byte-packed.
TEST(BoundaryRecords, FieldOffsets)
{
// Builds one row from a field name. The # operator quotes both names and adjacent literals join,
// giving "WavePar.Tp" as the label, while offsetof supplies the measured offset. Naming the field
// once keeps label and measurement in step.
#define FIELD(record, field, offset) {#record "." #field, offsetof(record, field), offset}
    // Offsets run on without gaps, so the size of each field can be read from its neighbour. In
    // WaveSpectrum most arrays take 800 bytes, 200 floats, but astEnergy runs from 1609 to 3209,
    // 1600 bytes for 400 floats. In WaveSampleSUV three extra 4-byte fields push pressure from 1
    // to 13 and amplitude from 25 to 37. Inserting a field shifts every later row of its record.
    const struct {
        const char* field;
        size_t offset, expected;
    } cases[] = {
        FIELD(WaveInstrumentConfig, noiseCount, 0),
        FIELD(WaveInstrumentConfig, rateCode, 4),
        FIELD(WaveInstrumentConfig, samplesPerBurst, 8),
        FIELD(WaveInstrumentConfig, headFrequency, 12),
        FIELD(WaveInstrumentConfig, beamAngle, 16),
        FIELD(WaveInstrumentConfig, instrumentKind, 20),
        FIELD(WaveInstrumentConfig, coordSystem, 24),
        FIELD(WaveInstrumentConfig, headMatrix, 28),
        FIELD(WaveInstrumentConfig, blankingCount, 60),
        FIELD(WaveInstrumentConfig, modeFlags, 62),
        FIELD(WaveProcPar, method, 0),
        FIELD(WaveProcPar, startFreq, 4),
        FIELD(WaveProcPar, endFreq, 8),
        FIELD(WaveProcPar, astStartFreq, 12),
        FIELD(WaveProcPar, astEndFreq, 16),
        FIELD(WaveProcPar, freqStep, 20),
        FIELD(WaveProcPar, mountingHeight, 24),
        FIELD(WaveProcPar, directionOffset, 28),
        FIELD(WaveProcPar, crossSmoothing, 32),
        FIELD(WaveProcPar, autoSmoothing, 36),
        FIELD(WaveProcPar, spectrumType, 40),
        FIELD(WaveProcPar, beamMask, 44),
        FIELD(WaveProcPar, numDirections, 48),
        FIELD(WaveProcPar, pressureOffset, 52),
        FIELD(WaveProcPar, reverse, 56),
        FIELD(WaveHeader, samples, 0),
        FIELD(WaveHeader, cellDistanceCount, 2),
        FIELD(WaveHeader, batteryVoltage, 4),
        FIELD(WaveHeader, soundSpeed, 8),
        FIELD(WaveHeader, heading, 12),
        FIELD(WaveHeader, pitch, 16),
        FIELD(WaveHeader, roll, 20),
        FIELD(WaveHeader, temperature, 24),
        FIELD(WaveHeader, cellSizeCount, 28),
        FIELD(WaveHeader, noise, 30),
        FIELD(WaveHeader, reserved, 38),
        FIELD(WaveHeader, levelOffset, 39),
        FIELD(WaveSample, valid, 0),
        FIELD(WaveSample, pressure, 1),
        FIELD(WaveSample, astDistance1, 5),
        FIELD(WaveSample, velocity1, 9),
        FIELD(WaveSample, velocity2, 13),
        FIELD(WaveSample, velocity3, 17),
        FIELD(WaveSample, velocity4OrAst2, 21),
        FIELD(WaveSample, amplitude, 25),
        FIELD(WaveSampleSUV, valid, 0),
        FIELD(WaveSampleSUV, unused, 1),
        FIELD(WaveSampleSUV, extra1, 5),
        FIELD(WaveSampleSUV, extra2, 9),
        FIELD(WaveSampleSUV, pressure, 13),
        FIELD(WaveSampleSUV, astDistance1, 17),
        FIELD(WaveSampleSUV, velocity1, 21),
        FIELD(WaveSampleSUV, velocity2, 25),
        FIELD(WaveSampleSUV, velocity3, 29),
        FIELD(WaveSampleSUV, velocity4OrAst2, 33),
        FIELD(WaveSampleSUV, amplitude, 37),
        FIELD(WavePreProcessData, astSeries, 0),
        FIELD(WavePreProcessData, pressure, 16384),
        FIELD(WavePreProcessData, limitBelow, 24576),
        FIELD(WavePreProcessData, limitAbove, 24580),
        FIELD(WavePreProcessData, useLimits, 24584),
        FIELD(WavePreProcessData, astValid, 24585),
        FIELD(WavePreProcessData, skipAstCleaning, 24586),
        FIELD(WavePreProcessData, accepted, 24587),
        FIELD(WavePar, Tm02, 0),
        FIELD(WavePar, Tp, 4),
        FIELD(WavePar, DirTp, 8),
        FIELD(WavePar, SprTp, 12),
        FIELD(WavePar, Mdir, 16),
        FIELD(WavePar, UI, 20),
        FIELD(WavePar, Hm0, 24),
        FIELD(WavePar, H3, 28),
        FIELD(WavePar, T3, 32),
        FIELD(WavePar, H10, 36),
        FIELD(WavePar, T10, 40),
        FIELD(WavePar, Hmax, 44),
        FIELD(WavePar, Tmax, 48),
        FIELD(WavePar, Tz, 52),
        FIELD(WavePar, meanPressure, 56),
        FIELD(WavePar, noDetects, 60),
        FIELD(WavePar, badDetects, 64),
        FIELD(WavePar, errorFlags, 68),
        FIELD(WavePar, spectrumType, 72),
        FIELD(WavePar, meanAstDistance, 76),
        FIELD(WavePar, meanAstDistanceIce, 80),
        FIELD(WavePar, dirCutoffFrequency, 84),
        FIELD(WavePar, zeroCrossings, 88),
        FIELD(WavePar, Hmean, 92),
        FIELD(WaveBandEstimate, bandLow, 0),
        FIELD(WaveBandEstimate, bandHigh, 4),
        FIELD(WaveBandEstimate, Hm0, 8),
        FIELD(WaveBandEstimate, Tm02, 12),
        FIELD(WaveBandEstimate, Tp, 16),
        FIELD(WaveBandEstimate, DirTp, 20),
        FIELD(WaveBandEstimate, meanDirection, 24),
        FIELD(WaveBandEstimate, SprTp, 28),
        FIELD(WaveBandEstimate, meanSpread, 32),
        FIELD(WaveBandEstimate, flags, 36),
        FIELD(WaveBandEstimate, spectrumType, 38),
        FIELD(WaveSpectrum, validMask, 0),
        FIELD(WaveSpectrum, nFreq, 1),
        FIELD(WaveSpectrum, nFreqAst, 5),
        FIELD(WaveSpectrum, pressureEnergy, 9),
        FIELD(WaveSpectrum, velocityEnergy, 809),
        FIELD(WaveSpectrum, astEnergy, 1609),
        FIELD(WaveSpectrum, direction, 3209),
        FIELD(WaveSpectrum, spread, 4009),
        FIELD(WaveSpectrum, C1, 4809),
        FIELD(WaveSpectrum, C2, 5609),
        FIELD(WaveSpectrum, C3, 6409),
        FIELD(WaveSpectrum, C4, 7209),
        FIELD(WaveSpectrum, consistencyRatio, 8009),
        FIELD(MeanBurstCurrent, mode, 0),
        FIELD(MeanBurstCurrent, value1, 4),
        FIELD(MeanBurstCurrent, value2, 8),
        FIELD(MeanBurstCurrent, value3, 12),
        FIELD(ScaledEnergySpectra, pressureMax, 0),
        FIELD(ScaledEnergySpectra, velocityMax, 4),
        FIELD(ScaledEnergySpectra, astMax, 8),
        FIELD(ScaledEnergySpectra, pressure, 12),
        FIELD(ScaledEnergySpectra, velocity, 412),
        FIELD(ScaledEnergySpectra, ast, 812),
        FIELD(ScaledEnergySpectrum, max, 0),
        FIELD(ScaledEnergySpectrum, values, 4),
        FIELD(EnergySpectrumInput, kind, 0),
        FIELD(EnergySpectrumInput, nFreq, 4),
        FIELD(EnergySpectrumInput, nFreqAst, 8),
        FIELD(EnergySpectrumInput, values, 12),
    };
#undef FIELD
    // One moved field makes all later fields of the record fail too, so the first failing name
    // points to the change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.expected, c.offset);
    }
}

// Dividing by the element size turns bytes into entries. Loops over these arrays depend on the
// entry counts, which a byte total alone doesn't show: 800 bytes could be 200 floats or 400 16-bit
// values.
TEST(BoundaryRecords, ArraysHoldTheirCounts)
{
    // These objects exist to give sizeof something to measure. sizeof doesn't evaluate its
    // operand, so leaving them uninitialized is fine.
    WaveSpectrum spectrum;
    WaveDirSpectrum dir;
    ScaledEnergySpectra scaled;
    WavePreProcessData pre;
    EXPECT_EQ(200u, sizeof spectrum.pressureEnergy / sizeof(float));
    EXPECT_EQ(400u, sizeof spectrum.astEnergy / sizeof(float));
    // 200 frequencies by 90 directions, 72000 bytes in total; 90 is also the cap that SetProcPar
    // puts on numDirections.
    EXPECT_EQ(200u * 90u, sizeof dir.values / sizeof(float));
    // The surface-track part has 400 entries against 200 for pressure and velocity, matching the
    // larger cap on surface-track frequencies.
    EXPECT_EQ(400u, sizeof scaled.ast / sizeof(uint16_t));
    EXPECT_EQ(4096u, sizeof pre.astSeries / sizeof(float));
    // 2048 is also the largest sample count SetWaveHeader accepts after snapping, so a full burst
    // of pressures fits; astSeries holds twice as many.
    EXPECT_EQ(2048u, sizeof pre.pressure / sizeof(float));
}

} // namespace
