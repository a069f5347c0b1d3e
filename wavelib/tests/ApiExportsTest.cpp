// Tests of the built shared library: what it exports and needs, and its functions through the C
// interface on the library's own state.
#include "wavelib/include/Swellkit64.h"

#include "testsupport/ElfReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using testsupport::ElfDynamicInfo;

ElfDynamicInfo ReadDynamicInfo(const char* path) { return testsupport::ReadElfDynamicInfo(path); }

// The two sets must be equal, so a symbol exported by accident fails the test just as a missing
// function does. A new interface function has to be added to the list here.
TEST(SharedLibrary, ExportsExactlyTheInterfaceFunctions)
{
    const ElfDynamicInfo info = ReadDynamicInfo(SWELLKIT64_PATH);
    ASSERT_TRUE(info.ok) << SWELLKIT64_PATH;
    const std::set<std::string> expected = {
        "QLSetInstrumentConfig",   "QLSetProcPar",
        "QLSetWaveHeader",         "QLSetWaveSample",
        "QLSetWaveSampleSUV",      "QLPreProcess",
        "QLPreProcessSUV",         "QLProcess",
        "QLProcessReturnInt",      "QLGetWavePar",
        "QLGetMeanBurstCurrent",   "QLGetWaveSpectrum",
        "QLGetScaledEnergySpec",   "QLGetScaledEnergySpecAllType",
        "QLGetBandEst",            "QLGetFullWaveDirSpectrum",
        "QLGetFullDirSpectraWithEnergy", "QLGetDirectionalSpectrum",
        "QLSetFourierCoefficientSpectra", "QLSetSpectraUsed",
        "QLGetSwellkitVer",        "QLSetInstrumentConfigLV",
        "QLSetProcParLV",          "QLSetWaveHeaderLV",
        "QLSetWaveSampleLV",       "QLPreProcessLV",
        "QLProcessReturnIntLV",    "QLGetWaveParLV",
        "QLGetWaveSpectrumLV",     "QLGetBandEstLV",
        "QLGetMeanBurstCurrentLV",
    };
    // A set swallows duplicates, so a name entered twice would show as a count below 31.
    ASSERT_EQ(31u, expected.size());
    EXPECT_EQ(expected, info.exported);
}

TEST(SharedLibrary, NeedsOnlyTheCAndMathsLibraries)
{
    const ElfDynamicInfo info = ReadDynamicInfo(SWELLKIT64_PATH);
    ASSERT_TRUE(info.ok);
    // Anything else on the list fails, a shared C++ runtime included, so the library loads on a
    // system that has none.
    for (const std::string& lib : info.needed) {
        SCOPED_TRACE(lib);
        bool allowed = lib == "libc.so.6" || lib == "libm.so.6";
#ifdef SWELLKIT64_SANITIZED
        // Instrumented builds also load the sanitizer runtimes.
        allowed = allowed || lib.rfind("libasan", 0) == 0 || lib.rfind("libubsan", 0) == 0;
#endif
        EXPECT_TRUE(allowed);
    }
}

// One sequence through the C interface, on the library's own state, from its loaded state on.
TEST(SharedLibrary, CallsThroughTheCInterface)
{
    // Nothing processed yet.
    WavePar par;
    // The record starts at zero, so the values of -9 below must have been written by the call.
    std::memset(&par, 0, sizeof par);
    EXPECT_EQ(0, QLGetWavePar(&par));
    // The unary plus hands the macro a temporary copy of the value, so no reference is bound to
    // the record's field itself.
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +par.errorFlags);
    EXPECT_EQ(-9.0f, +par.Hm0);
    EXPECT_EQ(-9, +par.zeroCrossings);
    WaveBandEstimate band{};
    EXPECT_EQ(1, QLGetBandEst(&band));
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +band.flags);

    char version[10];
    // The filler shows that the call writes all ten bytes: four characters of text and six zeros.
    // The comparison gives the length explicitly, as a string built without it would end at the
    // first zero.
    std::memset(version, '#', sizeof version);
    EXPECT_EQ(0, QLGetSwellkitVer(version, 10));
    EXPECT_EQ(std::string("3.38\0\0\0\0\0\0", 10), std::string(version, 10));

    const int16_t matrix[16] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};
    EXPECT_EQ(0, QLSetInstrumentConfigLV(16, 1, 1024, 1e6f, 25.0f, 3, COORD_BEAM, matrix, 20));
    WaveProcPar pp{};
    pp.method = WAVE_METHOD_MLM_AST;
    // From 0.02 to 0.49 in steps of 0.01 there are 48 frequencies, and from 0.02 to 0.99 there are
    // 98. The spectrum record at the end of the test must report these counts.
    pp.startFreq = 0.02f;
    pp.endFreq = 0.49f;
    pp.astStartFreq = 0.02f;
    pp.astEndFreq = 0.99f;
    pp.freqStep = 0.01f;
    pp.crossSmoothing = pp.autoSmoothing = 32;
    pp.beamMask = 7;
    pp.numDirections = 90;
    EXPECT_EQ(0, QLSetProcPar(&pp));
    // The call writes the method in effect back into the caller's record: MLM_AST was asked for
    // and MLM is returned.
    EXPECT_EQ(WAVE_METHOD_MLM, +pp.method);
    EXPECT_EQ(7, +pp.beamMask);

    WaveHeader h{};
    // More samples than the 1024 configured: the call returns 1 and puts the configured number
    // into the record.
    h.samples = 1500;
    EXPECT_EQ(1, QLSetWaveHeader(&h));
    EXPECT_EQ(1024, +h.samples);
    WaveSample w{};
    w.amplitude[0] = w.amplitude[1] = w.amplitude[2] = 17;
    EXPECT_EQ(0, QLSetWaveSample(&w));
    EXPECT_EQ(1, +w.valid);

    // The burst was never accepted by the cleaning: it is not processed.
    EXPECT_EQ(0, QLProcess());
    EXPECT_EQ(0, QLProcessReturnIntLV());
    // Both calls returned 0 although nothing was processed, so the error flag is what tells the
    // caller.
    QLGetWavePar(&par);
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +par.errorFlags);

    WaveSpectrum spectrum;
    // The pattern makes sure that the counts are written by the call. They follow from the
    // processing parameters and need no processed burst.
    std::memset(&spectrum, 0x55, sizeof spectrum);
    EXPECT_EQ(0, QLGetWaveSpectrum(&spectrum));
    EXPECT_EQ(48, +spectrum.nFreq);
    EXPECT_EQ(98, +spectrum.nFreqAst);

    float a = 1, b = 2, c = 3;
    EXPECT_EQ(0, QLGetMeanBurstCurrentLV(7, &a, &b, &c)); // an unknown mode changes nothing
    EXPECT_EQ(1.0f, a);
    EXPECT_EQ(3.0f, c);
}

} // namespace
