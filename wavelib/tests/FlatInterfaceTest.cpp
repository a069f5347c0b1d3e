/*
 * Checks that the functions taking separate arguments do exactly what their record-based
 * counterparts do. For setters and processing, two fresh states get the same preparation, one goes
 * through each form, and the states are then compared byte for byte. For getters, both forms read
 * one hand-filled state and their outputs are compared value by value. Where a record has a field
 * the flat call cannot pass, the test gives that field the value under which the two forms must
 * agree.
 */
#include "wavelib/src/FlatInterface.h"

#include "wavelib/src/BurstCleaning.h"
#include "wavelib/src/LibraryState.h"
#include "wavelib/src/RunEntry.h"
#include "wavelib/src/WaveParameters.h"
#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace swellkit {
namespace {

using test::NewState;

// The two states are identical byte for byte.
void ExpectSameState(const WaveState& a, const WaveState& b)
{
    // A byte comparison is stricter than comparing fields: 0.0 and -0.0 differ, and padding counts
    // too. It therefore needs two states that came from NewState and went through the same
    // preparation.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(WaveState)));
}

// Nine matrix words followed by the distinct values 1 to 7, so a flat call that copied only the
// first nine words, or shifted the tail, would leave a different state.
constexpr int16_t kMatrix[16] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506, 1, 2, 3, 4, 5, 6, 7};

TEST(FlatInterface, SetInstrumentConfigEqualsTheRecordForm)
{
    auto rec = NewState(), flat = NewState();
    WaveInstrumentConfig c{};
    c.noiseCount = 16;
    c.rateCode = 1;
    c.samplesPerBurst = 2048;
    c.headFrequency = 600000.0f;
    c.beamAngle = 25.0f;
    c.instrumentKind = 3;
    c.coordSystem = COORD_XYZ;
    std::memcpy(c.headMatrix, kMatrix, sizeof kMatrix);
    c.blankingCount = -12;
    // The flat call has no argument for this field, so the two forms can only agree with the
    // record's value at 0.
    c.modeFlags = 0;
    SetInstrumentConfig(*rec, c);
    EXPECT_EQ(0, SetInstrumentConfigFlat(*flat, 16, 1, 2048, 600000.0f, 25.0f, 3, COORD_XYZ, kMatrix, -12));
    ExpectSameState(*rec, *flat);
}

TEST(FlatInterface, SetProcParEqualsTheRecordForm)
{
    auto rec = NewState(), flat = NewState();
    rec->rateCode = flat->rateCode = 2;
    WaveProcPar p{};
    p.method = WAVE_METHOD_MLM_AST;
    p.startFreq = 0.03f;
    p.endFreq = 1.5f;
    p.astStartFreq = 0.02f;
    p.astEndFreq = 1.7f;
    p.freqStep = 0.005f;
    p.mountingHeight = 0.6f;
    p.directionOffset = -4.0f;
    p.crossSmoothing = 600;
    p.autoSmoothing = 8;
    p.spectrumType = 2;
    p.beamMask = 7;
    p.numDirections = 120;
    p.pressureOffset = 0.2f;
    p.reverse = 1;
    SetProcPar(*rec, p);
    // The last argument is 5 where the record holds 1: a non-zero reverse value has to leave the
    // same state as 1, so the number itself must not be stored.
    EXPECT_EQ(0, SetProcParFlat(*flat, WAVE_METHOD_MLM_AST, 0.03f, 1.5f, 0.02f, 1.7f, 0.005f, 0.6f, -4.0f, 600, 8, 2,
                                7, 120, 0.2f, 5));
    ExpectSameState(*rec, *flat);
}

TEST(FlatInterface, SetWaveHeaderEqualsTheRecordFormWithoutLevelOffset)
{
    auto rec = NewState(), flat = NewState();
    // The same starting values go into both states, including an error flag that is already set,
    // so any difference afterwards comes from the two calls and not from the preparation.
    for (WaveState* s : {rec.get(), flat.get()}) {
        s->kind = 3;
        s->headFreq = 400000.0f; // the kind that would take a level offset
        s->blankCount = 10;
        s->errFlags = WAVE_ERR_LOW_AMP;
    }
    const uint16_t noise[4] = {1, 2, 3, 4};
    WaveHeader h{};
    h.samples = 1500;
    h.cellDistanceCount = 300;
    h.batteryVoltage = 12.0f;
    h.soundSpeed = 1500.0f;
    h.heading = 123.0f;
    h.pitch = 2.0f;
    h.roll = -3.0f;
    h.temperature = 9.0f;
    h.cellSizeCount = 200;
    std::memcpy(h.noise, noise, sizeof noise);
    h.reserved = 1;
    // There is no level offset among the flat arguments; the record has to carry 0 for the states
    // to match.
    h.levelOffset = 0.0f;
    EXPECT_EQ(1, SetWaveHeader(*rec, h));
    EXPECT_EQ(1, SetWaveHeaderFlat(*flat, 1500, 300, 12.0f, 1500.0f, 123.0f, 2.0f, -3.0f, 9.0f, 200, noise, 1));
    ExpectSameState(*rec, *flat);
}

TEST(FlatInterface, SetWaveSampleEqualsTheRecordForm)
{
    auto rec = NewState(), flat = NewState();
    rec->burstLength = flat->burstLength = 4;
    rec->pressOffset = flat->pressOffset = 0.1;
    // The valid values 1, 0 and 5 cover the ordinary cases and a non-zero number other than 1,
    // which the record form receives narrowed to a byte. One amplitude in the second sample
    // differs from the rest.
    const struct {
        int valid;
        float pressure, distance;
        float vel[4];
        uint16_t amp[3];
    } samples[] = {
        {1, 10.0f, 9.0f, {0.1f, 0.2f, 0.3f, 8.9f}, {100, 100, 100}},
        {0, 11.0f, 9.1f, {0.4f, 0.5f, 0.6f, 9.0f}, {100, 17, 100}},
        {5, 12.0f, 9.2f, {0.7f, 0.8f, 0.9f, 9.1f}, {100, 100, 100}},
    };
    for (const auto& smp : samples) {
        WaveSample w{};
        w.valid = static_cast<uint8_t>(smp.valid);
        w.pressure = smp.pressure;
        w.astDistance1 = smp.distance;
        w.velocity1 = smp.vel[0];
        w.velocity2 = smp.vel[1];
        w.velocity3 = smp.vel[2];
        // The fourth element of the flat velocity array corresponds to this shared field, which
        // carries either a fourth velocity or a second surface distance.
        w.velocity4OrAst2 = smp.vel[3];
        for (int i = 0; i < 3; ++i)
            w.amplitude[i] = smp.amp[i];
        SetWaveSample(*rec, w);
        EXPECT_EQ(0, SetWaveSampleFlat(*flat, smp.valid, smp.pressure, smp.distance, smp.vel, smp.amp));
    }
    // Compared once after three samples, so anything the calls accumulate from one sample to the
    // next is covered as well. The burst length of 4 is not reached.
    ExpectSameState(*rec, *flat);
}

TEST(FlatInterface, PreProcessAndProcessEqualTheRecordForms)
{
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        auto rec = NewState(), flat = NewState();
        for (WaveState* s : {rec.get(), flat.get()}) {
            s->accepted = accepted;
            s->rateCode = 2;
            s->kind = WAVE_KIND_FOUR_BEAM;
            s->nDir = 4;
        }
        // Static storage keeps the record off the stack but also keeps its contents between the
        // two passes, so it must be cleared at the start of each one.
        static WavePreProcessData data;
        std::memset(&data, 0, sizeof data);
        data.limitBelow = 1.0f;
        data.limitAbove = 2.0f;
        data.useLimits = 1;
        PreProcess(*rec, data, false);
        std::vector<float> series(WAVE_MAX_AST_VALUES, 0.0f);
        EXPECT_EQ(0, PreProcessFlat(*flat, 0, series.data(), 1.0f, 2.0f, 1, 0, 0, 0));
        // The series is compared over its full length, because pre-processing may change it in
        // place. The unary plus makes a temporary value, so the macro binds its reference to that
        // and not to the record's field.
        for (int i = 0; i < WAVE_MAX_AST_VALUES; ++i)
            ASSERT_EQ(+data.astSeries[i], series[i]) << i;

        // The record form reports success as a bool and leaves the reason for a failure in the
        // state, whereas the flat form folds both into one integer. An accepted burst gives 1 here
        // and a refused one gives the status, 0.
        const int recResult = ProcessBurst(*rec) ? 1 : rec->status;
        EXPECT_EQ(recResult, ProcessReturnIntFlat(*flat));
        EXPECT_EQ(accepted ? 1 : 0, recResult);
        ExpectSameState(*rec, *flat);
    }
}

// Fills a finished result by hand, without any processing. The values are chosen so that outputs
// of one type differ from each other: two swapped float arguments, such as Tp = 2 and DirTp = 3,
// would show up.
std::unique_ptr<WaveState> ResultState()
{
    auto s = NewState();
    s->processed = true;
    s->Tm02 = 1;
    s->Tp = 2;
    s->DirTp = 3;
    s->SprTp = 4;
    s->Mdir = 5;
    s->UI = 0.6f;
    s->Hm0 = 7;
    s->H3 = 8;
    s->T3 = 9;
    s->H10 = 10;
    s->T10 = 11;
    s->Hmax = 12;
    s->Tmax = 13;
    s->Tz = 14;
    s->meanPress = 15;
    s->noDetects = 16;
    s->badDetects = 17;
    s->errFlags = 18;
    s->specType = 1;
    s->meanAst = 20;
    // The two counts differ on purpose: a getter that used 5 for the surface-track spectrum or 7
    // for the others would copy the wrong number of bins.
    s->nFreq = 5;
    s->nFreqAst = 7;
    s->dirCutIdx = 3;
    s->methodRun = WAVE_METHOD_MLM;
    for (int i = 0; i < 7; ++i)
        s->astSpec[i] = 30.0f + i;
    // Within one bin the arrays hold different values, for example 1, 2, 3 and 4 in bin 0 of the
    // first four, so an exchanged array pointer cannot go unnoticed.
    for (int i = 0; i < 5; ++i) {
        s->pressEnergy[i] = 1.0f + i;
        s->velEnergy[i] = 2.0f + i;
        s->dirMean[i] = 3.0f + i;
        s->dirSpread[i] = 4.0f + i;
        s->fourierA1[i] = 0.1f + i;
        s->fourierB1[i] = 0.2f + i;
        s->fourierA2[i] = 0.3f + i;
        s->fourierB2[i] = 0.4f + i;
    }
    s->meanCurrent[0] = 0.1f;
    s->meanCurrent[1] = 0.2f;
    s->meanCurrent[2] = 0.3f;
    s->meanSpeed = 0.4f;
    s->meanDirRad = 1.0f;
    return s;
}

TEST(FlatInterface, GetWaveParEqualsTheRecordForm)
{
    auto s = ResultState();
    WavePar rec{};
    GetWavePar(*s, rec);
    float f[16];
    int32_t n[4];
    // The argument order is fifteen floats, then four integers, then one more float for the mean
    // surface distance, which is why the last element of f stands behind the integers.
    EXPECT_EQ(0, GetWaveParFlat(*s, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10],
                                &f[11], &f[12], &f[13], &f[14], &n[0], &n[1], &n[2], &n[3], &f[15]));
    const float expectF[16] = {rec.Tm02, rec.Tp,  rec.DirTp, rec.SprTp, rec.Mdir, rec.UI,   rec.Hm0,
                               rec.H3,   rec.T3,  rec.H10,   rec.T10,   rec.Hmax, rec.Tmax, rec.Tz,
                               rec.meanPressure, rec.meanAstDistance};
    const int32_t expectN[4] = {rec.noDetects, rec.badDetects, rec.errorFlags, rec.spectrumType};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expectF[i], f[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectN[i], n[i]) << i;
    // Ties the result to the value put into the state, so the two forms cannot pass merely by
    // agreeing on the same wrong field.
    EXPECT_EQ(20.0f, f[15]);
}

TEST(FlatInterface, GetWaveSpectrumEqualsTheRecordFormForItsCounts)
{
    auto s = ResultState();
    WaveSpectrum rec{};
    GetWaveSpectrum(*s, rec);
    std::vector<float> arrays[9];
    // The third array is twice as long as the others, and 77 occurs nowhere among the results, so
    // it marks elements that were not written.
    for (int a = 0; a < 9; ++a)
        arrays[a].assign(a == 2 ? 400 : 200, 77.0f);
    int32_t mask = 0, n = 0, nAst = 0;
    EXPECT_EQ(0, GetWaveSpectrumFlat(*s, arrays[0].data(), arrays[1].data(), arrays[2].data(), arrays[3].data(),
                                     arrays[4].data(), arrays[5].data(), arrays[6].data(), arrays[7].data(),
                                     arrays[8].data(), &mask, &n, &nAst));
    EXPECT_EQ(+rec.validMask, mask);
    EXPECT_EQ(5, n);
    EXPECT_EQ(7, nAst);
    for (int i = 0; i < 5; ++i) {
        const float expected[9] = {rec.pressureEnergy[i], rec.velocityEnergy[i], rec.astEnergy[i],
                                   rec.direction[i],      rec.spread[i],         rec.C1[i],
                                   rec.C2[i],             rec.C3[i],             rec.C4[i]};
        for (int a = 0; a < 9; ++a)
            EXPECT_EQ(expected[a], arrays[a][i]) << "array " << a << " bin " << i;
    }
    // The shared loop stops at bin 4, but the surface-track spectrum has seven bins; index 6 is
    // its last one.
    EXPECT_EQ(+rec.astEnergy[6], arrays[2][6]);
    EXPECT_EQ(77.0f, arrays[2][7]); // only the counts are copied
    EXPECT_EQ(77.0f, arrays[0][5]);
}

TEST(FlatInterface, GetBandEstEqualsTheRecordFormOverTheWholeAxis)
{
    for (bool processed : {false, true}) {
        SCOPED_TRACE(processed);
        auto s = ResultState();
        s->processed = processed;
        WaveBandEstimate rec{};
        // The flat call takes no band limits and covers the whole axis, so the record asks for a
        // band wide enough to contain any frequency.
        rec.bandLow = 0.0f;
        rec.bandHigh = 1e30f;
        const int recResult = GetBandEst(*s, rec);
        // Left uninitialised: the flat call has to write all seven values even when the burst is
        // not processed, since they are compared in that pass too.
        float v[7];
        int16_t flags = 0;
        EXPECT_EQ(recResult, GetBandEstFlat(*s, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &flags));
        const float expected[7] = {rec.Hm0, rec.Tm02, rec.Tp, rec.DirTp, rec.meanDirection, rec.SprTp,
                                   rec.meanSpread};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(expected[i], v[i]) << i;
        EXPECT_EQ(static_cast<int16_t>(+rec.flags), flags);
    }
}

TEST(FlatInterface, GetBandEstFillsARecordAtAnyAddress)
{
    // Callers keep band estimates in packed arrays, so a record may start at an odd address.
    auto s = ResultState();
    s->processed = true;
    WaveBandEstimate aligned{};
    aligned.bandLow = 0.0f;
    aligned.bandHigh = 1e30f;
    const int alignedResult = GetBandEst(*s, aligned);
    // The buffer starts on a multiple of 8 and has one spare byte, so a record placed one byte in
    // begins at an odd address and still fits.
    alignas(8) unsigned char buffer[sizeof(WaveBandEstimate) + 1] = {};
    auto* odd = reinterpret_cast<WaveBandEstimate*>(buffer + 1);
    odd->bandLow = 0.0f;
    odd->bandHigh = 1e30f;
    EXPECT_EQ(alignedResult, GetBandEst(*s, *odd));
    // Compares the bytes of the two records, including the band limits given as input, without
    // reading any field through the odd address.
    EXPECT_EQ(0, std::memcmp(&aligned, odd, sizeof aligned));
}

TEST(FlatInterface, GetMeanBurstCurrentEqualsTheRecordForm)
{
    auto s = ResultState();
    for (int mode : {0, 1, 4}) {
        SCOPED_TRACE(mode);
        // The outputs start at 5, 6 and 7 on both sides. If a mode leaves a value alone, both
        // forms must leave it alone, and the comparison still holds.
        MeanBurstCurrent rec{mode, 5.0f, 6.0f, 7.0f};
        GetMeanBurstCurrent(*s, rec);
        float a = 5.0f, b = 6.0f, c = 7.0f;
        EXPECT_EQ(0, GetMeanBurstCurrentFlat(*s, mode, &a, &b, &c));
        EXPECT_EQ(+rec.value1, a);
        EXPECT_EQ(+rec.value2, b);
        EXPECT_EQ(+rec.value3, c);
    }
}

} // namespace
} // namespace swellkit
