/*
 * Checks what happens around the processing of one burst: the reset beforehand, the clearing
 * between passes, the refusal of settings that cannot give spectra, and the voiding of a burst
 * that is not processed. The reset and clearing tests write the state's fields directly, so they
 * need no configuration. The ProcessBurst tests go through the interface functions in the order
 * configuration, processing parameters, header, and then mark the burst as accepted. Stale values
 * are planted before a call, and the expectations tell which of them are cleared, set to -9 or
 * kept.
 */
#include "wavelib/src/RunEntry.h"

#include "wavelib/src/LibraryState.h"
#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace swellkit {
namespace {

using test::NewState;

// The determinant is not zero, whether the nine values are read by rows or by columns. The usable
// cases depend on that, and the singular case overwrites the copy with zeros.
constexpr int16_t kHeadMatrix[9] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};

// The defaults form a configuration that ProcessBurst accepts, so a case that changes one argument
// is refused for that argument alone.
WaveInstrumentConfig Config(int kind = 3, int rateCode = 2, float headFreq = 1e6f, int16_t blanking = 20,
                            uint32_t noiseCount = 16)
{
    WaveInstrumentConfig c{};
    c.noiseCount = noiseCount;
    c.rateCode = rateCode;
    c.samplesPerBurst = 1024;
    c.headFrequency = headFreq;
    c.beamAngle = 25.0f;
    c.instrumentKind = kind;
    c.coordSystem = COORD_BEAM;
    std::memcpy(c.headMatrix, kHeadMatrix, sizeof kHeadMatrix);
    c.blankingCount = blanking;
    return c;
}

// A state set up through the interface functions with one burst header, accepted for processing.
std::unique_ptr<WaveState> ConfiguredState(const WaveInstrumentConfig& config)
{
    auto s = NewState();
    SetInstrumentConfig(*s, config);
    WaveProcPar p{};
    p.method = WAVE_METHOD_MLM;
    p.startFreq = 0.02f;
    p.endFreq = 0.5f;
    p.astStartFreq = 0.02f;
    p.astEndFreq = 1.0f;
    p.freqStep = 0.01f;
    p.crossSmoothing = p.autoSmoothing = 32;
    p.beamMask = 7;
    p.numDirections = 90;
    SetProcPar(*s, p);
    WaveHeader h{};
    h.samples = 1024;
    h.cellDistanceCount = 300;
    h.cellSizeCount = 100;
    SetWaveHeader(*s, h);
    // No samples are sent here, so the acceptance is set by hand; without it ProcessBurst voids
    // the burst whatever the configuration.
    s->accepted = true;
    return s;
}

TEST(ResetProcessingState, SampleRateByRateCodeAndHead)
{
    // Rate code 0 has a rate only for a head at exactly 400 kHz: 400001 Hz already gives 0. Codes
    // 1 and 2 give their rate at the head frequencies tried.
    const struct {
        int rateCode;
        float headFreq;
        float rate;
    } cases[] = {{0, 400000.0f, 0.75f}, {0, 600000.0f, 0.0f}, {0, 400001.0f, 0.0f},
                 {1, 400000.0f, 1.0f},  {1, 1e6f, 1.0f},      {2, 600000.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate code " << c.rateCode << " head " << c.headFreq);
        auto s = NewState();
        s->rateCode = c.rateCode;
        s->headFreq = c.headFreq;
        ResetProcessingState(*s);
        EXPECT_EQ(c.rate, s->sampleRate);
    }
}

TEST(ResetProcessingState, VelocityNoiseAndRunDefaults)
{
    // The two nonzero results fit 562.5 / (blankDist * sqrt(noiseCount)): 562.5 / (2 * 2) =
    // 140.625 and 562.5 / (0.5 * 3) = 375. Kind 16 gives 0 even when both divisors are 0, so it
    // must not reach that division.
    const struct {
        int kind;
        int noiseCount;
        float blankDist;
        float velNoise;
    } cases[] = {{3, 4, 2.0f, 140.625f}, {1, 9, 0.5f, 375.0f}, {16, 4, 2.0f, 0.0f}, {16, 0, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        auto s = NewState();
        s->kind = c.kind;
        s->noiseCount = c.noiseCount;
        s->blankDist = c.blankDist;
        // The requested method and the one last run differ on purpose: the reset has to bring
        // methodRun back to the request, as an earlier burst may have fallen back to another
        // method.
        s->method = WAVE_METHOD_SUV;
        s->methodRun = WAVE_METHOD_PUV;
        s->processed = true;
        ResetProcessingState(*s);
        EXPECT_FLOAT_EQ(c.velNoise, s->velNoise);
        EXPECT_FLOAT_EQ(c.velNoise / 100.0f, s->velNoise100);
        EXPECT_EQ(1e-5f, s->tol);
        EXPECT_EQ(3, s->imlmIter);
        EXPECT_TRUE(s->twoPasses);
        EXPECT_FALSE(s->processed);
        EXPECT_EQ(WAVE_METHOD_SUV, s->methodRun);
    }
}

TEST(ResetProcessingState, ClearsTheResultsOfTheLastBurst)
{
    auto s = NewState();
    // An input of the reset, not a result: the direction cut-off frequency must come back as this
    // value.
    s->fMax = 0.45;
    s->Tm02 = s->Tp = s->DirTp = s->SprTp = s->Mdir = s->UI = s->Hm0 = 5.0f;
    s->H3 = s->T3 = s->H10 = s->T10 = s->Hmax = s->Tmax = 5.0f;
    s->Tz = s->Hmean = 5.0f;
    s->zcCount = 55;
    s->dirCutIdx = 12;
    s->dirCutFreq = 0.14f;
    for (int i = 0; i < kMaxFreq; ++i) {
        s->velEnergy[i] = s->pressEnergy[i] = s->dirMean[i] = s->dirSpread[i] = 1.0f;
        s->fourierA1[i] = s->fourierB1[i] = s->fourierA2[i] = s->fourierB2[i] = 1.0f;
        s->consistencyRatio[i] = 1.0;
    }
    // These two arrays are as long as the surface-track frequency grid, so they need a loop of
    // their own.
    for (int i = 0; i < kMaxFreqAst; ++i)
        s->energySpec[i] = s->astSpec[i] = 1.0f;
    ResetProcessingState(*s);

    for (float v : {s->Tm02, s->Tp, s->DirTp, s->SprTp, s->Mdir, s->UI, s->Hm0, s->H3, s->T3, s->H10, s->T10,
                    s->Hmax, s->Tmax})
        EXPECT_EQ(0.0f, v);
    for (int i = 0; i < kMaxFreq; ++i) {
        for (float v : {s->velEnergy[i], s->pressEnergy[i], s->dirMean[i], s->dirSpread[i], s->fourierA1[i],
                        s->fourierB1[i], s->fourierA2[i], s->fourierB2[i]})
            ASSERT_EQ(0.0f, v) << i;
        ASSERT_EQ(0.0, s->consistencyRatio[i]) << i;
    }
    for (int i = 0; i < kMaxFreqAst; ++i) {
        ASSERT_EQ(0.0f, s->energySpec[i]) << i;
        ASSERT_EQ(0.0f, s->astSpec[i]) << i;
    }
    // Results some methods do not compute never carry over from an earlier burst.
    EXPECT_EQ(-9.0f, s->Tz);
    EXPECT_EQ(-9.0f, s->Hmean);
    EXPECT_EQ(-9, s->zcCount);
    // One past the last index, so a fresh state has no bin at or above the direction cut-off.
    EXPECT_EQ(kMaxFreq, s->dirCutIdx);
    EXPECT_FLOAT_EQ(0.45f, s->dirCutFreq);
}

// Unlike ResetProcessingState, this call must leave energySpec alone, so the two cannot stand in
// for each other.
TEST(ClearSpectralArrays, ClearsWhatAPassRefills)
{
    auto s = NewState();
    for (int i = 0; i < kMaxFreq; ++i) {
        s->waveNumber[i] = s->pressTransfer[i] = s->velEnergy[i] = s->fourierB2[i] = 2.0f;
        s->energySpec[i] = 2.0f;
    }
    ClearSpectralArrays(*s);
    for (int i = 0; i < kMaxFreq; ++i) {
        ASSERT_EQ(0.0f, s->waveNumber[i]);
        ASSERT_EQ(0.0f, s->pressTransfer[i]);
        ASSERT_EQ(0.0f, s->velEnergy[i]);
        ASSERT_EQ(0.0f, s->fourierB2[i]);
        ASSERT_EQ(2.0f, s->energySpec[i]); // not a per-pass array
    }
}

TEST(ProcessBurst, ConfigurationsThatGiveNoFiniteSpectraAreRefused)
{
    WaveInstrumentConfig singular = Config();
    std::memset(singular.headMatrix, 0, sizeof singular.headMatrix);
    // Kind 3 divides by the blanking distance and the root of the noise count, so a zero in either
    // is refused; kind 16 has no such noise term and passes without blanking.
    const struct {
        const char* name;
        WaveInstrumentConfig config;
        bool processed;
    } cases[] = {
        {"usable", Config(), true},
        {"rate code 0 with a 400 kHz head", Config(3, 0, 400000.0f), true},
        {"sample rate 0", Config(3, 0, 600000.0f), false},
        {"negative rate code", Config(3, -1), false},
        {"blanking distance 0", Config(3, 2, 1e6f, 0), false},
        {"noise count 0", Config(3, 2, 1e6f, 20, 0), false},
        {"head frequency 0", Config(3, 2, 0.0f), false},
        {"singular head matrix", singular, false},
        {"four-beam kind without blanking", Config(16, 2, 1e6f, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = ConfiguredState(c.config);
        // An older flag is planted to show that a refusal replaces the flags rather than adding to
        // them.
        s->errFlags = WAVE_ERR_LOW_AMP;
        EXPECT_EQ(c.processed, ProcessBurst(*s));
        EXPECT_EQ(c.processed, s->processed);
        if (!c.processed) {
            EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, s->errFlags);
            WavePar p{};
            GetWavePar(*s, p);
            // The unary plus hands the macro a temporary value; the macro binds its arguments by
            // reference, which would not compile for a field of a packed record.
            EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +p.errorFlags);
            EXPECT_EQ(-9.0f, +p.Hm0);
        }
    }
}

TEST(ProcessBurst, ABurstTheCleaningDidNotAcceptIsVoided)
{
    auto s = ConfiguredState(Config());
    s->accepted = false;
    s->errFlags = WAVE_ERR_LOW_AMP | WAVE_ERR_HIGH_TILT;
    s->specType = 1;
    s->processed = true;
    // With ten directions, column 9 is the last one cleared and column 10 must keep its value.
    s->nDir = 10;
    s->Hm0 = s->Tz = s->meanPress = s->meanAst = 3.0f;
    // Indices 399 and 199 lie far beyond the 49 bins from 0.02 to 0.5 Hz and the 99 up to 1 Hz, so
    // clearing only the bins in use would not be enough.
    s->astPairs[4095] = s->pressEnergy[5] = s->energySpec[399] = 1.0f;
    s->consistencyRatio[3] = 1.0;
    s->dirSpecKept[199][9] = s->dirSpecKept[0][10] = 1.0f;
    EXPECT_FALSE(ProcessBurst(*s));
    EXPECT_FALSE(s->processed);
    EXPECT_EQ(0, s->specType);
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, s->errFlags);
    for (float v : {s->Hm0, s->Tz, s->meanPress, s->meanAst})
        EXPECT_EQ(-9.0f, v);
    EXPECT_EQ(0.0f, s->astPairs[4095]);
    EXPECT_EQ(0.0f, s->pressEnergy[5]);
    EXPECT_EQ(0.0f, s->energySpec[399]);
    EXPECT_EQ(0.0, s->consistencyRatio[3]);
    EXPECT_EQ(0.0f, s->dirSpecKept[199][9]);
    EXPECT_EQ(1.0f, s->dirSpecKept[0][10]); // only the first nDir columns of each row
}

TEST(ResetBurstCounters, FlagsBelongToTheCurrentBurstOnly)
{
    auto s = ConfiguredState(Config());
    WaveSample w{};
    w.valid = 1;
    SetWaveSample(*s, w); // amplitudes 0: low amplitude
    EXPECT_NE(0, s->errFlags & WAVE_ERR_LOW_AMP);
    WaveHeader h{};
    h.samples = 1024;
    // The header starts a burst and drops the flags gathered so far, so it has to come before the
    // samples it belongs to.
    SetWaveHeader(*s, h);
    EXPECT_EQ(0, s->errFlags);
}

} // namespace
} // namespace swellkit
