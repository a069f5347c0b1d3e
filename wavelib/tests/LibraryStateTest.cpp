/*
 * Feeds settings, headers, samples and finished results through the library's state functions,
 * checking both the record handed back and the WaveState behind it. Each test takes a fresh state
 * from NewState, sets the fields its call depends on and compares afterwards. A burst needs a
 * fixed order: configuration fields, then SetWaveHeader, then one call per sample, because the
 * header call reads the configuration and resets the counters that samples advance. The result
 * tests fill the state by hand instead, so they need no wave analysis. Missing results are marked
 * -9.
 */
#include "wavelib/src/LibraryState.h"

#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace swellkit {
namespace {

using test::NewState;

// NaN makes every ordered comparison false, so it slips past a check that merely rejects values
// below or above a range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Processing parameters ------------------------------------------------------------------

struct ProcParCase {
    const char* name;
    // Set on the state before the call: the frequency limits follow rateCode, and kind decides
    // which beamMask bit method 4 needs.
    int rateCode, kind;
    // The test passes a copy, because SetProcPar overwrites its record with the effective values.
    WaveProcPar in;
    // Effective values.
    int method, beamMask;
    float start, end, astStart, astEnd, step;
    // Frequency counts include both ends of a band: 0.02 to 0.49 by 0.01 is 47 steps, so 48
    // frequencies.
    int nFreq, nFreqAst, nDir, smoothCross, smoothAuto;
};

WaveProcPar Par(int method, float start, float end, float astStart, float astEnd, float step, int mask = 7,
                int nDir = 36, int cross = 32, int autoS = 16)
{
    WaveProcPar p{};
    p.method = method;
    p.startFreq = start;
    p.endFreq = end;
    p.astStartFreq = astStart;
    p.astEndFreq = astEnd;
    p.freqStep = step;
    p.mountingHeight = 0.5f;
    p.directionOffset = 3.0f;
    p.crossSmoothing = cross;
    p.autoSmoothing = autoS;
    p.spectrumType = 1;
    p.beamMask = mask;
    p.numDirections = nDir;
    p.pressureOffset = -0.1f;
    p.reverse = 1;
    return p;
}

// Upper limits follow the rate code: 0.375 and 0.75 for code 0, 0.49 and 0.99 for code 1, 0.99 and
// 1.99 for code 2, the second of each pair being for the surface track. An end that falls below
// the start becomes the start plus one step: start 0.5 under limit 0.375 ends at 0.51, two
// frequencies. Ends of 0, -1 or NaN take the limit instead.
TEST(SetProcPar, ClampsToEffectiveValuesAndWritesThemBack)
{
    // With step 0.001 the counts stop at 200 and 400, which moves the ends to 0.02 + 199 * 0.001 =
    // 0.219 and 0.02 + 399 * 0.001 = 0.419. From 0.07 to 0.29 there are 22 steps; truncating a
    // quotient just under 22 would lose the 23rd frequency. Method 4 falls back to 3 without mask
    // bit 8, or without bit 1 for kind 16, where masks 6 and 7 both come back as 7.
    const ProcParCase cases[] = {
        {"rate 1 band", 1, 3, Par(1, .02f, .49f, .02f, .99f, .01f), 1, 7, .02f, .49f, .02f, .99f, .01f, 48, 98, 36, 32, 16},
        {"rate 2 limits", 2, 3, Par(1, .02f, 5.0f, .02f, 3.0f, .01f), 1, 7, .02f, .99f, .02f, 1.99f, .01f, 98, 198, 36, 32, 16},
        {"rate 1 limits", 1, 3, Par(1, .02f, .7f, .02f, 1.2f, .01f), 1, 7, .02f, .49f, .02f, .99f, .01f, 48, 98, 36, 32, 16},
        {"rate 0 limits", 0, 3, Par(1, .02f, .5f, .02f, 1.0f, .01f), 1, 7, .02f, .375f, .02f, .75f, .01f, 36, 74, 36, 32, 16},
        // The rate limit pulls the end below the start: each band keeps at least its start.
        {"rate 0 below start", 0, 3, Par(1, .5f, .6f, .02f, 1.0f, .01f), 1, 7, .5f, .51f, .02f, .75f, .01f, 2, 74, 36, 32, 16},
        {"rate 1 surface track below start", 1, 3, Par(2, .02f, .4f, 1.5f, 1.8f, .01f), 2, 7, .02f, .4f, 1.5f, 1.51f, .01f, 39, 2, 36, 32, 16},
        {"out of range takes defaults", 2, 3, Par(1, 0, 0, 2.0f, -1, 0.5f, 7, 0, 0, 600), 1, 7, .02f, .99f, .02f, 1.99f, .01f, 98, 198, 1, 32, 32},
        {"not a number takes defaults", 2, 3, Par(1, kNaN, kNaN, kNaN, kNaN, kNaN, 7, -5), 1, 7, .02f, .99f, .02f, 1.99f, .01f, 98, 198, 1, 32, 16},
        {"end below start", 2, 3, Par(1, .3f, .1f, .02f, .5f, .01f), 1, 7, .3f, .31f, .02f, .5f, .01f, 2, 49, 36, 32, 16},
        // Whole steps that single precision puts just below their number keep the last frequency.
        {"0.07 to 0.29 by 0.01", 2, 3, Par(1, .07f, .29f, .07f, .29f, .01f), 1, 7, .07f, .29f, .07f, .29f, .01f, 23, 23, 36, 32, 16},
        {"capped counts", 2, 3, Par(1, .02f, .99f, .02f, 1.99f, .001f), 1, 7, .02f, .219f, .02f, .419f, .001f, 200, 400, 36, 32, 16},
        {"four-beam surface-track end", 4, 16, Par(2, .02f, .6f, .02f, 1.5f, .01f, 31), 2, 31, .02f, .6f, .02f, .6f, .01f, 59, 59, 36, 32, 16},
        {"directions capped", 2, 3, Par(1, .02f, .3f, .02f, .3f, .01f, 7, 100), 1, 7, .02f, .3f, .02f, .3f, .01f, 29, 29, 90, 32, 16},
        {"MLM-AST without surface-track bit", 2, 3, Par(4, .02f, .3f, .02f, .3f, .01f, 7), 3, 7, .02f, .3f, .02f, .3f, .01f, 29, 29, 36, 32, 16},
        {"MLM-AST with surface-track bit", 2, 3, Par(4, .02f, .3f, .02f, .3f, .01f, 15), 4, 15, .02f, .3f, .02f, .3f, .01f, 29, 29, 36, 32, 16},
        {"four-beam MLM-AST mask 6", 2, 16, Par(4, .02f, .3f, .02f, .3f, .01f, 6), 3, 7, .02f, .3f, .02f, .3f, .01f, 29, 29, 36, 32, 16},
        {"four-beam MLM-AST mask 7", 2, 16, Par(4, .02f, .3f, .02f, .3f, .01f, 7), 4, 7, .02f, .3f, .02f, .3f, .01f, 29, 29, 36, 32, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = NewState();
        s->rateCode = c.rateCode;
        s->kind = c.kind;
        WaveProcPar p = c.in;
        EXPECT_EQ(0, SetProcPar(*s, p));

        // Unary plus makes a temporary copy of the packed field. The comparison macros take
        // references, which must not bind to a possibly misaligned member.
        EXPECT_EQ(c.method, +p.method);
        EXPECT_EQ(c.beamMask, +p.beamMask);
        EXPECT_FLOAT_EQ(c.start, +p.startFreq);
        EXPECT_FLOAT_EQ(c.end, +p.endFreq);
        EXPECT_FLOAT_EQ(c.astStart, +p.astStartFreq);
        EXPECT_FLOAT_EQ(c.astEnd, +p.astEndFreq);
        EXPECT_FLOAT_EQ(c.step, +p.freqStep);
        EXPECT_EQ(c.nDir, +p.numDirections);
        EXPECT_EQ(c.smoothCross, +p.crossSmoothing);
        EXPECT_EQ(c.smoothAuto, +p.autoSmoothing);
        EXPECT_EQ(1, +p.spectrumType);
        EXPECT_EQ(1, +p.reverse);

        // Later calls work from the state while the caller sees the record, so the two must agree.
        EXPECT_EQ(c.method, s->method);
        EXPECT_EQ(c.beamMask, s->beamMask);
        EXPECT_EQ(c.nFreq, s->nFreq);
        EXPECT_EQ(c.nFreqAst, s->nFreqAst);
        EXPECT_EQ(c.nDir, s->nDir);
        EXPECT_FLOAT_EQ(c.start, s->freq[0]);
        // The last frequency is start plus (count - 1) steps, 0.02 + 47 * 0.01 = 0.49 in the first
        // row; the tolerance absorbs single-precision rounding.
        EXPECT_NEAR(c.start + (c.nFreq - 1) * c.step, s->freq[c.nFreq - 1], 1e-6);
        EXPECT_FLOAT_EQ(c.astStart, s->freqAst[0]);
        EXPECT_NEAR(c.astStart + (c.nFreqAst - 1) * c.step, s->freqAst[c.nFreqAst - 1], 1e-6);
        EXPECT_TRUE(s->reverseDir);
        // The expected value is the float -0.1 widened to double. It differs from the double -0.1
        // by about 1.5e-9, far more than this comparison allows.
        EXPECT_DOUBLE_EQ(-0.1f, s->pressOffset);
    }
}

TEST(SetProcPar, TouchesNothingBeyondTheRecord)
{
#pragma pack(push, 1)
    // The guard starts at byte 57, directly after the one-byte field reverse at offset 56. A
    // four-byte write to that field would spill into guard[0] to guard[2].
    struct Guarded {
        WaveProcPar par;
        uint8_t guard[16];
    } g;
#pragma pack(pop)
    // The fill must come before par is assigned, or it would wipe the request.
    std::memset(&g, 0xAB, sizeof g);
    g.par = Par(4, .02f, .3f, .02f, .3f, .01f, 7);
    auto s = NewState();
    s->rateCode = 2;
    SetProcPar(*s, g.par);
    for (uint8_t b : g.guard)
        EXPECT_EQ(0xAB, b);
}

// ---- Header and samples -----------------------------------------------------------------------

TEST(SetWaveHeader, SnapsTheSampleCountAndWritesItBack)
{
    // Counts drop to the nearest of 2048, 1024 and 512 that they reach, so 1500 gives 1024 and
    // 2047 also gives 1024. Counts below 512, including 0, stay as they are.
    const struct {
        int in, out;
    } cases[] = {{1500, 1024}, {3000, 2048}, {300, 300}, {1024, 1024}, {2048, 2048}, {513, 512},
                 {1023, 512},  {1025, 1024}, {2047, 1024}, {512, 512}, {0, 0},       {65535, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto s = NewState();
        WaveHeader h{};
        h.samples = static_cast<uint16_t>(c.in);
        EXPECT_EQ(1, SetWaveHeader(*s, h));
        EXPECT_EQ(c.out, +h.samples);
        // Both state fields take the snapped count, not the requested one.
        EXPECT_EQ(c.out, s->burstLength);
        EXPECT_EQ(c.out, s->samplesPerBurst);
    }
}

// For kinds 2 and 3 the cell size goes with sizeCount / headFreq: raising the head from 400 to 600
// kHz shrinks 0.14003906 by 1.5 to 0.093359375. The kind 1 row has a head frequency of zero and
// still gets a finite size, so that kind must not divide by it.
TEST(SetWaveHeader, CellGeometryAndLevelOffsetByKind)
{
    const struct {
        int kind;
        float headFreq;
        int16_t blank, distCount, sizeCount;
        float levelOffset;
        float cellSize, cellDist, hdrOffset;
    } cases[] = {
        {3, 400000.0f, 10, 200, 300, 0.25f, 0.14003906f, 4.43f, 0.25f},
        {3, 600000.0f, 10, 200, 300, 0.25f, 0.093359375f, 4.48f, 0.0f}, // offset only with a 400 kHz head
        {1, 0.0f, 20, 300, 500, 0.25f, 0.0030515625f, 6.8264f, 0.0f},
        {2, 1000000.0f, 30, 150, 100, 0.25f, 0.018671876f, 3.07f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " head " << c.headFreq);
        auto s = NewState();
        s->kind = c.kind;
        s->headFreq = c.headFreq;
        // The blanking count, kind and head frequency live in the state, not the header, so they
        // have to be set before SetWaveHeader uses them.
        s->blankCount = c.blank;
        WaveHeader h{};
        h.samples = 1024;
        h.cellDistanceCount = c.distCount;
        h.cellSizeCount = c.sizeCount;
        h.levelOffset = c.levelOffset;
        h.heading = 12.5f;
        h.pitch = -1.5f;
        h.roll = 2.5f;
        SetWaveHeader(*s, h);
        EXPECT_FLOAT_EQ(c.cellSize, s->cellSize);
        EXPECT_NEAR(c.cellDist, s->cellDist, 1e-5);
        EXPECT_FLOAT_EQ(s->cellDist + s->cellSize, s->cellPos);
        // Exact comparison works here because 0.25 and 0 have exact binary forms.
        EXPECT_EQ(c.hdrOffset, s->hdrOffset);
        EXPECT_EQ(12.5f, s->heading);
        EXPECT_EQ(-1.5f, s->pitch);
        EXPECT_EQ(2.5f, s->roll);
    }
}

// Leftovers from an earlier burst must not leak into the next, so every field is first given a
// value that differs from its reset value.
TEST(SetWaveHeader, StartsABurstWithClearedCountersFlagsAndLevels)
{
    auto s = NewState();
    s->accepted = true;
    s->sampleIndex = 40;
    s->badSamples = 3;
    s->errFlags = WAVE_ERR_LOW_AMP | WAVE_ERR_HIGH_TILT;
    s->meanAst = 12.0f;
    s->meanAstIce = 11.0f;
    WaveHeader h{};
    h.samples = 512;
    SetWaveHeader(*s, h);
    EXPECT_FALSE(s->accepted);
    EXPECT_EQ(0, s->sampleIndex);
    EXPECT_EQ(0, s->badSamples);
    EXPECT_EQ(0, s->errFlags);
    // The mean distances reset to the missing marker, since 0 could pass for a measured distance.
    EXPECT_EQ(-9.0f, s->meanAst);
    EXPECT_EQ(-9.0f, s->meanAstIce);
}

// Consecutive fields differ by 1, so a mix-up shows: base 10 gives pressure 10, distance 11 and
// velocities 12 to 15.
WaveSample Sample(bool valid, float base, uint16_t amp = 100)
{
    WaveSample w{};
    w.valid = valid ? 1 : 0;
    w.pressure = base;
    w.astDistance1 = base + 1;
    w.velocity1 = base + 2;
    w.velocity2 = base + 3;
    w.velocity3 = base + 4;
    w.velocity4OrAst2 = base + 5;
    w.amplitude[0] = w.amplitude[1] = w.amplitude[2] = amp;
    return w;
}

// Starts a burst ready for samples. The defaults, kind 3 with a 400 kHz head, are the combination
// for which levelOffset takes effect.
std::unique_ptr<WaveState> BurstOf(int samples, int kind = 3, float headFreq = 400000.0f, float levelOffset = 0)
{
    auto s = NewState();
    s->kind = kind;
    s->headFreq = headFreq;
    s->pressOffset = 0.5;
    WaveHeader h{};
    // Counts under 512 are not snapped, which lets the tests use bursts of 1, 2 or 8 samples.
    h.samples = static_cast<uint16_t>(samples);
    h.levelOffset = levelOffset;
    SetWaveHeader(*s, h);
    return s;
}

TEST(SetWaveSample, StoresOffsetsAndRepeatsThePreviousSampleForInvalidOnes)
{
    auto s = BurstOf(8, 3, 400000.0f, 0.25f);
    WaveSample first = Sample(false, 0);
    SetWaveSample(*s, first);
    // The invalid sample has been replaced, so its record comes back marked valid.
    EXPECT_EQ(1, +first.valid);
    WaveSample good = Sample(true, 10);
    SetWaveSample(*s, good);
    WaveSample bad = Sample(false, 99);
    SetWaveSample(*s, bad);

    EXPECT_EQ(3, s->sampleIndex);
    EXPECT_EQ(2, s->badSamples);
    EXPECT_EQ(0.0f, s->press[0]); // an invalid first sample gives zeros
    // Sample i occupies astPairs[2 * i] and astPairs[2 * i + 1]. Neither the pressure offset nor
    // the level offset is added to the zeros of an invalid first sample.
    EXPECT_EQ(0.0f, s->astPairs[1]);
    EXPECT_FLOAT_EQ(10.75f, s->press[1]); // pressure + pressure offset + level offset
    EXPECT_FLOAT_EQ(11.25f, s->astPairs[2]); // level offset + distance 1
    EXPECT_FLOAT_EQ(15.25f, s->astPairs[3]); // level offset + velocity 4
    EXPECT_EQ(12.0f, s->vel1[1]);
    EXPECT_EQ(15.0f, s->vel4[1]);
    // The third sample carried 99 as its base, yet each series holds the second sample's stored
    // values again, offsets included and not added twice.
    for (const float* series : {s->press, s->vel1, s->vel2, s->vel3, s->vel4})
        EXPECT_EQ(series[1], series[2]);
    EXPECT_EQ(s->astPairs[2], s->astPairs[4]);
    EXPECT_EQ(s->astPairs[3], s->astPairs[5]);
}

// The threshold lies between 17 and 18. Two amplitudes stay at 200 while the third varies, so a
// single low beam must be enough to raise the flag; an average of 17 and two 200s would hide it.
TEST(SetWaveSample, LowAmplitudeFlag)
{
    const struct {
        uint16_t amp;
        bool flagged;
    } cases[] = {{17, true}, {18, false}, {0, true}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amp);
        auto s = BurstOf(8);
        WaveSample w = Sample(true, 1, 200);
        w.amplitude[2] = c.amp;
        SetWaveSample(*s, w);
        EXPECT_EQ(c.flagged, (s->errFlags & WAVE_ERR_LOW_AMP) != 0);
    }
}

// The third sample finds the burst of two full. It still advances sampleIndex, is marked valid and
// has its amplitude checked, but it is neither stored nor counted as bad.
TEST(SetWaveSample, SamplesAfterAFullBurstAreCountedButNotStored)
{
    auto s = BurstOf(2);
    WaveSample a = Sample(true, 1), b = Sample(true, 2), extra = Sample(false, 3, 5);
    SetWaveSample(*s, a);
    SetWaveSample(*s, b);
    SetWaveSample(*s, extra);
    EXPECT_EQ(1, +extra.valid);
    EXPECT_EQ(3, s->sampleIndex);
    EXPECT_EQ(0, s->badSamples);
    EXPECT_EQ(0.0f, s->press[2]);
    EXPECT_NE(0, s->errFlags & WAVE_ERR_LOW_AMP);
}

// Unlike SetWaveSample, this call leaves everything alone once the burst is full: the index stays
// at 1, the record stays invalid and the low amplitude raises no flag.
TEST(SetWaveSampleSuv, StoresTheSuvLayoutAndIgnoresSamplesAfterAFullBurst)
{
    auto s = BurstOf(1);
    WaveSampleSUV w{};
    w.valid = 1;
    w.pressure = 4.0f;
    w.extra1 = 7.0f;
    w.extra2 = 8.0f;
    w.velocity3 = 1.5f;
    w.velocity4OrAst2 = 2.5f;
    w.amplitude[0] = w.amplitude[1] = w.amplitude[2] = 100;
    SetWaveSampleSuv(*s, w);
    // 4.0 plus the 0.5 pressure offset from BurstOf; the level offset is 0.
    EXPECT_FLOAT_EQ(4.5f, s->press[0]);
    EXPECT_EQ(7.0f, s->suvExtra1[0]);
    EXPECT_EQ(8.0f, s->suvExtra2[0]);
    EXPECT_EQ(1.5f, s->vel3[0]);
    EXPECT_EQ(2.5f, s->astPairs[1]);

    WaveSampleSUV extra{};
    extra.amplitude[0] = 1;
    SetWaveSampleSuv(*s, extra);
    EXPECT_EQ(0, +extra.valid);
    EXPECT_EQ(1, s->sampleIndex);
    EXPECT_EQ(0, s->errFlags);
}

// ---- Results ----------------------------------------------------------------------------------

TEST(GetWavePar, BeforeAnyBurstEverythingIsMissing)
{
    auto s = NewState();
    WavePar p;
    // A nonzero fill exposes fields the call fails to write, which a zeroed record could hide.
    std::memset(&p, 0x55, sizeof p);
    GetWavePar(*s, p);
    for (float v : {p.Tm02, p.Tp, p.DirTp, p.SprTp, p.Mdir, p.UI, p.Hm0, p.H3, p.T3, p.H10, p.T10, p.Hmax, p.Tmax,
                    p.Tz, p.meanPressure, p.meanAstDistance, p.meanAstDistanceIce, p.dirCutoffFrequency, p.Hmean})
        EXPECT_EQ(-9.0f, v);
    EXPECT_EQ(0, +p.noDetects);
    EXPECT_EQ(0, +p.badDetects);
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +p.errorFlags);
    EXPECT_EQ(-9, +p.zeroCrossings);
    EXPECT_EQ(0, +p.spectrumType);
}

// Hand-made results with distinct values. badDetects is 2 and badSamples 7, so a test can tell
// which of them reached the record.
std::unique_ptr<WaveState> ProcessedState()
{
    auto s = NewState();
    s->processed = true;
    s->Tm02 = 6;
    s->Tp = 9;
    s->Hm0 = 1.5f;
    s->Tz = 5.5f;
    s->Hmean = 0.9f;
    s->zcCount = 40;
    s->meanPress = 12;
    s->meanAst = 11.8f;
    s->meanAstIce = 11.7f;
    s->dirCutFreq = 0.3f;
    s->noDetects = 4;
    s->badDetects = 2;
    s->badSamples = 7;
    s->errFlags = WAVE_ERR_HIGH_TILT;
    s->specType = 3;
    // With specTypeReq 3 the results count as usable while astValid is true; clearing that one
    // flag produces the voided case.
    s->astValid = true;
    s->specTypeReq = 3;
    return s;
}

TEST(GetWavePar, CopiesResultsOfAProcessedBurst)
{
    auto s = ProcessedState();
    WavePar p{};
    GetWavePar(*s, p);
    EXPECT_EQ(6.0f, +p.Tm02);
    EXPECT_EQ(1.5f, +p.Hm0);
    EXPECT_EQ(5.5f, +p.Tz);
    EXPECT_EQ(0.9f, +p.Hmean);
    EXPECT_EQ(40, +p.zeroCrossings);
    EXPECT_EQ(12.0f, +p.meanPressure);
    EXPECT_EQ(11.8f, +p.meanAstDistance);
    EXPECT_EQ(11.7f, +p.meanAstDistanceIce);
    EXPECT_EQ(0.3f, +p.dirCutoffFrequency);
    EXPECT_EQ(4, +p.noDetects);
    EXPECT_EQ(2, +p.badDetects);
    EXPECT_EQ(WAVE_ERR_HIGH_TILT, +p.errorFlags);
    EXPECT_EQ(3, +p.spectrumType);
}

// Parameters turn to -9 and badDetects now reports badSamples, 7 rather than 2. The zero-crossing
// count, error flags and ice distance survive.
TEST(GetWavePar, SurfaceTrackRequestWithoutSurfaceTrackVoidsTheParameters)
{
    auto s = ProcessedState();
    s->astValid = false;
    WavePar p{};
    GetWavePar(*s, p);
    for (float v : {p.Tm02, p.Tp, p.Hm0, p.Tz, p.Hmean, p.meanPressure, p.meanAstDistance, p.dirCutoffFrequency})
        EXPECT_EQ(-9.0f, v);
    EXPECT_EQ(0, +p.noDetects);
    EXPECT_EQ(7, +p.badDetects);
    EXPECT_EQ(40, +p.zeroCrossings);
    EXPECT_EQ(WAVE_ERR_HIGH_TILT, +p.errorFlags);
    EXPECT_EQ(11.7f, +p.meanAstDistanceIce);
}

// The cut-off index 4 lies inside the 6 frequencies, so indexes 4 and 5 show what happens beyond
// it. The surface-track count is 8 to catch use of the wrong count.
std::unique_ptr<WaveState> SpectrumState(int methodRun, int specTypeReq, bool astValid)
{
    auto s = NewState();
    s->nFreq = 6;
    s->nFreqAst = 8;
    s->dirCutIdx = 4;
    s->methodRun = methodRun;
    s->specTypeReq = specTypeReq;
    s->astValid = astValid;
    for (int i = 0; i < 8; ++i)
        s->astSpec[i] = 100.0f + i;
    for (int i = 0; i < 6; ++i) {
        s->pressEnergy[i] = 1.0f + i;
        s->velEnergy[i] = 2.0f + i;
        s->dirMean[i] = 10.0f + i;
        s->dirSpread[i] = 20.0f + i;
        s->fourierA1[i] = 0.1f * i;
        s->fourierB1[i] = 0.2f * i;
        s->fourierA2[i] = 0.3f * i;
        s->fourierB2[i] = 0.4f * i;
        s->consistencyRatio[i] = 0.5 + i;
    }
    return s;
}

TEST(GetWaveSpectrum, CopiesBelowTheCutoffAndMarksTheRestMissing)
{
    const struct {
        const char* name;
        int methodRun, specTypeReq;
        bool astValid;
        // Bit value 4 separates 15 from 11 and is expected just for the run with methodRun 4.
        int mask;
        int directionalUpTo; // directions copied below this index, -9 from it on
        bool astMissing;
    } cases[] = {
        {"MLM", 3, 1, false, 11, 4, false},
        {"MLM-AST with surface track", 4, 3, true, 15, 4, false},
        {"PUV ignores the cut-off", 1, 0, false, 11, 6, false},
        // SUV that ran as PUV (no surface-track spectrum requested) has no cut-off either.
        {"SUV run as PUV", 1, 0, false, 11, 6, false},
        {"surface track requested, none valid", 1, 3, false, 11, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = SpectrumState(c.methodRun, c.specTypeReq, c.astValid);
        // The same method is set for every row, so the differences must come from methodRun,
        // specTypeReq and astValid.
        s->method = WAVE_METHOD_SUV;
        WaveSpectrum r;
        std::memset(&r, 0x55, sizeof r);
        GetWaveSpectrum(*s, r);
        EXPECT_EQ(c.mask, +r.validMask);
        EXPECT_EQ(6, +r.nFreq);
        EXPECT_EQ(8, +r.nFreqAst);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.astMissing ? -9.0f : 100.0f + i, +r.astEnergy[i]);
        // Slots past the frequency count are zero; -9 is kept for frequencies that exist but have
        // no result.
        EXPECT_EQ(0.0f, +r.astEnergy[8]);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(1.0f + i, +r.pressureEnergy[i]);
            EXPECT_EQ(2.0f + i, +r.velocityEnergy[i]);
            const bool copied = i < c.directionalUpTo;
            EXPECT_EQ(copied ? 10.0f + i : -9.0f, +r.direction[i]);
            EXPECT_EQ(copied ? 20.0f + i : -9.0f, +r.spread[i]);
            // Order and signs change on the way out: C1 is minus fourierB1, C2 minus fourierA1, C3
            // minus fourierA2 and C4 plus fourierB2.
            EXPECT_EQ(copied ? -0.2f * i : -9.0f, +r.C1[i]);
            EXPECT_EQ(copied ? -0.1f * i : -9.0f, +r.C2[i]);
            EXPECT_EQ(copied ? -0.3f * i : -9.0f, +r.C3[i]);
            EXPECT_EQ(copied ? 0.4f * i : -9.0f, +r.C4[i]);
            // The consistency ratio always stops at the cut-off.
            const bool ratio = i < 4 && !c.astMissing;
            EXPECT_EQ(ratio ? static_cast<float>(0.5 + i) : -9.0f, +r.consistencyRatio[i]);
        }
        EXPECT_EQ(0.0f, +r.direction[6]);
    }
}

TEST(ScaledEnergySpectra, ScaleByTheMaximumAndNeverDivideByZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<float> values;
        // Largest usable value times 10000, so 4 gives 40000. The others are scaled against it and
        // truncated: 1 / 4 * 65535 = 16383.75 becomes 16383. Negative, NaN and infinite entries
        // become 0 and don't count as the maximum.
        int32_t max;
        std::vector<uint16_t> single; // the energy spectrum in use, largest 65535
        std::vector<uint16_t> all;    // the three spectra, limited to 65534
    } cases[] = {
        {"plain", {1, 2, 4}, 40000, {16383, 32767, 65535}, {16383, 32767, 65534}},
        {"all zero", {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}},
        {"all negative", {-1, -2, -3}, 0, {0, 0, 0}, {0, 0, 0}},
        {"negative and not a number", {-1, kNaN, 2}, 20000, {0, 0, 65535}, {0, 0, 65534}},
        {"infinite", {inf, 1, 0.5f}, 10000, {0, 65535, 32767}, {0, 65534, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = NewState();
        const int n = static_cast<int>(c.values.size());
        s->nFreq = n;
        s->nFreqAst = n;
        s->specType = 0;
        // One list fills all four spectra, so a row's expectations serve both output records.
        for (int i = 0; i < n; ++i)
            s->energySpec[i] = s->pressEnergy[i] = s->velEnergy[i] = s->astSpec[i] = c.values[i];

        ScaledEnergySpectrum one;
        std::memset(&one, 0x55, sizeof one);
        GetScaledEnergySpec(*s, one);
        EXPECT_EQ(c.max, +one.max);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(c.single[i], +one.values[i]) << i;
        EXPECT_EQ(0, +one.values[n]);

        ScaledEnergySpectra all;
        std::memset(&all, 0x55, sizeof all);
        GetScaledEnergySpecAllType(*s, all);
        EXPECT_EQ(c.max, +all.pressureMax);
        EXPECT_EQ(c.max, +all.velocityMax);
        EXPECT_EQ(c.max, +all.astMax);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.all[i], +all.pressure[i]) << i;
            EXPECT_EQ(c.all[i], +all.velocity[i]) << i;
            EXPECT_EQ(c.all[i], +all.ast[i]) << i;
        }
        EXPECT_EQ(0, +all.ast[399]);
    }
}

// The peak 8 sits at index 3, beyond nFreq. Scanning two entries would give 20000 instead of
// 80000.
TEST(ScaledEnergySpectra, SurfaceTrackTypeScalesOverTheSurfaceTrackCount)
{
    auto s = NewState();
    s->nFreq = 2;
    s->nFreqAst = 4;
    s->specType = WAVE_SPECTRUM_AST;
    const float values[4] = {1, 2, 3, 8};
    std::copy(values, values + 4, s->energySpec);
    ScaledEnergySpectrum r{};
    GetScaledEnergySpec(*s, r);
    EXPECT_EQ(80000, +r.max);
    EXPECT_EQ(65535, +r.values[3]);
}

TEST(SetSpectraUsed, CountByKind)
{
    const struct {
        int kind, expected;
    } cases[] = {{0, 3}, {1, 3}, {2, 5}, {7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = NewState();
        EnergySpectrumInput in{};
        in.kind = c.kind;
        in.nFreq = 3;
        in.nFreqAst = 5;
        // Ten values exceed both counts, so copying too many would show up as nonzero entries.
        for (int i = 0; i < 10; ++i)
            in.values[i] = 1.0f + i;
        SetSpectraUsed(*s, in);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(i < c.expected ? 1.0f + i : 0.0f, s->energySpec[i]) << i;
    }
}

// Mode 0 returns the components; mode 1 returns speed, direction in degrees (pi / 2 becomes 90)
// and 0. Modes 2 and -1 leave the caller's 7, 8, 9 untouched.
TEST(GetMeanBurstCurrent, ComponentsOrSpeedAndDirection)
{
    auto s = NewState();
    s->meanCurrent[0] = 0.1f;
    s->meanCurrent[1] = -0.2f;
    s->meanCurrent[2] = 0.3f;
    s->meanSpeed = 0.5f;
    s->meanDirRad = 3.141592653589793f / 2;
    const struct {
        int mode;
        float v1, v2, v3;
    } cases[] = {{0, 0.1f, -0.2f, 0.3f}, {1, 0.5f, 90.0f, 0.0f}, {2, 7, 8, 9}, {-1, 7, 8, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MeanBurstCurrent r{c.mode, 7, 8, 9};
        GetMeanBurstCurrent(*s, r);
        EXPECT_FLOAT_EQ(c.v1, +r.value1);
        EXPECT_FLOAT_EQ(c.v2, +r.value2);
        EXPECT_FLOAT_EQ(c.v3, +r.value3);
    }
}

// Copies at most length characters and pads with zeros: 10 gives four characters and six zeros,
// while 4 leaves no room for a terminator. 0x10005 counts as 5, and zero or negative lengths write
// nothing.
TEST(CopyVersionText, BoundedCopyByTheLow16BitsOfTheLength)
{
    const struct {
        int length;
        // Strings with embedded zeros need the explicit length 12, or construction would stop at
        // the first zero.
        std::string expected; // the first 12 bytes of the buffer afterwards
    } cases[] = {
        {10, std::string("3.38\0\0\0\0\0\0##", 12)},
        {4, "3.38########"},
        {3, "3.3#########"},
        {0, "############"},
        {-5, "############"},
        {0x10005, std::string("3.38\0#######", 12)},
        {0x1FFFF, "############"}, // low 16 bits are -1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        char buffer[12];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(0, CopyVersionText(buffer, c.length));
        EXPECT_EQ(c.expected, std::string(buffer, sizeof buffer));
    }
}

} // namespace
} // namespace swellkit
