// The calls CWaveDataEx makes into the wave library, their order and the records it hands
// over, seen through recording stand-ins of the library's functions.
#include "processing/tests/order/RecordingLibrary.h"

#include "processing/WaveDataEx.h"

#include "testsupport/RecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace testsupport;
using recording::Call;
using recording::g_calls;
using Names = std::vector<std::string>;

WaveSetup TestSetup()
{
    WaveSetup s;
    s.m_InstrumentType = 3;
    s.m_SamplingRateCode = 2;
    s.m_SamplesPerBurst = 1024;
    s.m_HeadFrequency = 1e6;
    s.m_BeamAngle = 25.0;
    s.m_NoiseAveragingCount = 16;
    s.m_WaveCoordinateSystem = COORD_BEAM;
    s.m_WaveCellPositionCount = 37;
    s.m_WaveModeWord = 0x21;
    // Gives -700 to 800 in steps of 100: sixteen different values with both signs, so a swapped
    // element or a lost sign shows.
    for (int i = 0; i < 16; ++i)
        s.m_HeadMatrix[i] = static_cast<int16_t>(100 * i - 700);
    return s;
}

WaveProcPar TestParameters(int method)
{
    WaveProcPar p{};
    p.method = method;
    p.startFreq = 0.02f;
    p.endFreq = 0.49f;
    p.astStartFreq = 0.02f;
    p.astEndFreq = 0.99f;
    p.freqStep = 0.01f;
    p.crossSmoothing = p.autoSmoothing = 32;
    p.spectrumType = WAVE_SPECTRUM_AST;
    p.beamMask = 15;
    p.numDirections = 90;
    p.pressureOffset = 0.5f;
    return p;
}

// Gives each test a new record with its setup in place. The burst tests then set the processing
// parameters, decode a burst, and reset the log just before the step whose calls they check.
class WaveCallOrder : public testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<CWaveDataEx>();
        w->SetSetup(TestSetup());
        // Comes last, so calls made while preparing the record are dropped, and QLProcess accepts
        // again after a test that made it reject.
        recording::Reset();
    }

    // A burst of three samples behind a header with a 0.5 m offset; the second is unusable.
    void DecodeBurst(int samples = 3)
    {
        // The header announces three samples whatever the argument is, so passing fewer leaves the
        // burst incomplete.
        WaveHeaderFields h;
        h.samples = 3;
        h.cellDistance = 175;
        h.battery = 120;
        h.soundSpeed = 15000;
        h.heading = 900;
        h.pitch = -15;
        h.roll = 25;
        h.temperature = 1234;
        h.cellSize = 300;
        for (int b = 0; b < 4; ++b)
            h.noise[b] = static_cast<uint8_t>(20 + b);
        h.offset = 50;
        h.flags = 0x01;
        // The qualified name calls the base class's Decode directly, even if the derived class
        // overrides it. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(w->CWaveData::Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
        for (int i = 0; i < samples; ++i) {
            WaveSampleFields s;
            // The values depend on i, so a sample in the wrong place is noticed: sample 0 has the
            // extra values 1, 2 and -3, sample 2 has 21, 4 and -5.
            s.extra1 = static_cast<int16_t>(10 * i + 1);
            s.extra2 = static_cast<int8_t>(i + 2);
            s.extra3 = static_cast<int8_t>(-i - 3);
            s.pressure = static_cast<uint16_t>(8000 + i);
            s.ast1 = static_cast<uint16_t>(9000 + i);
            s.velocity[0] = static_cast<int16_t>(100 + i);
            s.velocity[1] = static_cast<int16_t>(-200 - i);
            s.velocity[2] = static_cast<int16_t>(300 + i);
            s.velocity4OrAst2 = static_cast<uint16_t>(9500 + i);
            s.amplitude[0] = static_cast<uint8_t>(40 + i);
            s.amplitude[1] = 50;
            s.amplitude[2] = 60;
            s.amplitude[3] = 70;
            // The record kind follows the SUV mode at this moment, so a test must set the mode
            // before it decodes.
            const Bytes r = w->m_Setup.m_SuvMode ? BuildWaveSampleExtRecord(s) : BuildWaveSampleRecord(s);
            ASSERT_TRUE(w->CWaveData::Decode(nullptr, r, i == 1 ? FALSE : TRUE));
        }
    }

    // The pointers lead into g_calls and hold only until the next call is recorded or the log is
    // reset, as both can move or destroy the entries.
    std::vector<const Call*> CallsNamed(const std::string& name)
    {
        std::vector<const Call*> out;
        for (const Call& c : g_calls)
            if (c.name == name)
                out.push_back(&c);
        return out;
    }

    std::unique_ptr<CWaveDataEx> w;
};

TEST_F(WaveCallOrder, SetProcessingParameters)
{
    const WaveProcPar par = TestParameters(WAVE_METHOD_MLM_AST);
    w->SetProcessingParameters(par);
    ASSERT_EQ((Names{"QLSetInstrumentConfig", "QLSetProcPar"}), recording::Names());

    const auto c = g_calls[0].As<WaveInstrumentConfig>();
    // The plus makes a temporary from the field, so the macro binds its reference to that and not
    // to the record's member. Many checks below use the same form.
    EXPECT_EQ(16u, +c.noiseCount);
    EXPECT_EQ(2, +c.rateCode);
    EXPECT_EQ(1024, +c.samplesPerBurst);
    EXPECT_EQ(1e6f, +c.headFrequency);
    EXPECT_EQ(25.0f, +c.beamAngle);
    EXPECT_EQ(3, +c.instrumentKind);
    EXPECT_EQ(COORD_BEAM, +c.coordSystem);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(100 * i - 700, +c.headMatrix[i]);
    EXPECT_EQ(37, +c.blankingCount);
    EXPECT_EQ(0x21, +c.modeFlags);

    // The logged copy predates the write-back, so it must still equal the caller's parameters.
    EXPECT_EQ(0, std::memcmp(&par, g_calls[1].record.data(), sizeof par));
    // The values the library wrote back are kept and counted.
    EXPECT_EQ(0.29f, +w->m_ProcPar.endFreq);
    EXPECT_EQ(1.5f, +w->m_ProcPar.pressureOffset);
    // The count comes from the written-back end: (0.29 - 0.02) / 0.01 = 27 steps, 28 frequencies.
    // The surface-track range was not changed: 97 steps, 98 frequencies.
    EXPECT_EQ(28, w->m_FreqCount);
    EXPECT_EQ(98, w->m_AstFreqCount);
}

TEST_F(WaveCallOrder, FrequencyCountRoundsHalvesAwayFromZero)
{
    // The stand-in leaves the end frequency at 0.29 Hz. In single precision 0.29 / 0.02 is
    // 14.5 exactly: 15 steps, 16 frequencies.
    WaveProcPar par = TestParameters(WAVE_METHOD_PUV);
    par.startFreq = 0.0f;
    par.freqStep = 0.02f;
    w->SetProcessingParameters(par);
    EXPECT_EQ(16, w->m_FreqCount);
    // The axis goes on in whole steps, 15 x 0.02 = 0.3, past the end of 0.29 because the half step
    // was rounded up. The entry after the count is zero.
    EXPECT_FLOAT_EQ(0.3f, w->m_FreqAxis[15]);
    EXPECT_EQ(0.0f, w->m_FreqAxis[16]);
    // (0.29 - 0.24) / 0.1 is just below 0.5: no step, one frequency.
    par.startFreq = 0.24f;
    par.freqStep = 0.1f;
    w->SetProcessingParameters(par);
    EXPECT_EQ(1, w->m_FreqCount);
    EXPECT_FLOAT_EQ(0.24f, w->m_FreqAxis[0]);
    // The longer axis of the run before reached this entry, so a zero shows that old values are
    // cleared.
    EXPECT_EQ(0.0f, w->m_FreqAxis[1]);
    // An end below the start gives no frequencies rather than a negative count.
    par.startFreq = 0.8f;
    w->SetProcessingParameters(par);
    EXPECT_EQ(0, w->m_FreqCount);
}

TEST_F(WaveCallOrder, ProcessBurst)
{
    // Both runs use one record, so the second also shows that a new header starts a fresh burst
    // after a processed one.
    for (BOOL directional : {FALSE, TRUE}) {
        SCOPED_TRACE(directional);
        w->SetProcessingParameters(TestParameters(WAVE_METHOD_PUV));
        DecodeBurst();
        ASSERT_TRUE(w->IsBurstComplete());
        // Drops the two calls of SetProcessingParameters, so that g_calls[0] is the wave header.
        recording::Reset();
        w->ProcessBurst(directional);
        Names expected = {"QLSetWaveHeader", "QLSetWaveSample", "QLSetWaveSample", "QLSetWaveSample",
                          "QLPreProcess", "QLProcess", "QLGetWavePar", "QLGetMeanBurstCurrent",
                          "QLGetWaveSpectrum"};
        if (directional)
            expected.push_back("QLGetFullWaveDirSpectrum");
        for (const char* n : {"QLGetBandEst", "QLGetBandEst", "QLGetScaledEnergySpecAllType"})
            expected.push_back(n);
        ASSERT_EQ(expected, recording::Names());
        EXPECT_TRUE(w->IsBurstProcessed());
        // The unusable sample counts as passed too.
        EXPECT_EQ(3, w->m_SamplesPassed);
    }

    // The log still holds the second, directional run. Raw header words arrive scaled: battery 120
    // as 12.0, sound speed 15000 as 1500, heading 900 as 90, temperature 1234 as 12.34.
    const auto h = g_calls[0].As<WaveHeader>();
    EXPECT_EQ(3, +h.samples);
    EXPECT_EQ(175, +h.cellDistanceCount);
    EXPECT_FLOAT_EQ(12.0f, +h.batteryVoltage);
    EXPECT_FLOAT_EQ(1500.0f, +h.soundSpeed);
    EXPECT_FLOAT_EQ(90.0f, +h.heading);
    EXPECT_FLOAT_EQ(-1.5f, +h.pitch);
    EXPECT_FLOAT_EQ(2.5f, +h.roll);
    EXPECT_FLOAT_EQ(12.34f, +h.temperature);
    EXPECT_EQ(300, +h.cellSizeCount);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(20 + b, +h.noise[b]);
    EXPECT_EQ(0, +h.reserved);
    // The header's offset is not passed on here but added to pressure and distance: 8000 becomes
    // 8.0 + 0.5 = 8.5, and 9000 becomes 9.5.
    EXPECT_EQ(0.0f, +h.levelOffset);

    const auto s0 = g_calls[1].As<WaveSample>();
    EXPECT_EQ(1, +s0.valid);
    EXPECT_FLOAT_EQ(8.5f, +s0.pressure);
    EXPECT_FLOAT_EQ(9.5f, +s0.astDistance1);
    EXPECT_FLOAT_EQ(0.1f, +s0.velocity1);
    EXPECT_FLOAT_EQ(-0.2f, +s0.velocity2);
    EXPECT_FLOAT_EQ(0.3f, +s0.velocity3);
    EXPECT_FLOAT_EQ(9.5f, +s0.velocity4OrAst2); // velocity 4 for PUV: the word as mm/s
    EXPECT_EQ(40, +s0.amplitude[0]);
    EXPECT_EQ(50, +s0.amplitude[1]);
    EXPECT_EQ(60, +s0.amplitude[2]);
    // The unusable sample goes with valid 0 and its entry as it was.
    const auto s1 = g_calls[2].As<WaveSample>();
    EXPECT_EQ(0, +s1.valid);
    EXPECT_EQ(0.0f, +s1.pressure);
    EXPECT_FLOAT_EQ(8.502f, g_calls[3].As<WaveSample>().pressure);

    const auto pre = g_calls[4].As<WavePreProcessData>();
    EXPECT_EQ(3, g_calls[4].argument);
    EXPECT_EQ(1.25f, +pre.limitBelow);
    EXPECT_EQ(2.0f, +pre.limitAbove);
    // One sum checks four flags at once. The accepted flag is 0 on entry and 1 in the member
    // afterwards, so the library's answer is kept.
    EXPECT_EQ(0, +pre.useLimits + +pre.astValid + +pre.skipAstCleaning + +pre.accepted);
    EXPECT_EQ(1, +w->m_PreProcess[0].accepted);

    EXPECT_EQ(1, CallsNamed("QLGetMeanBurstCurrent")[0]->As<MeanBurstCurrent>().mode);
    const auto bands = CallsNamed("QLGetBandEst");
    const auto b1 = bands[0]->As<WaveBandEstimate>();
    const auto b2 = bands[1]->As<WaveBandEstimate>();
    EXPECT_EQ(0.02f, +b1.bandLow);
    EXPECT_EQ(0.1f, +b1.bandHigh);
    EXPECT_EQ(0.1f, +b2.bandLow);
    EXPECT_EQ(0.29f, +b2.bandHigh); // the end frequency as the library left it

    // The results land in the members.
    EXPECT_EQ(1.23f, +w->m_WavePar.Hm0);
    EXPECT_EQ(0.4f, +w->m_MeanCurrent.value1);
    EXPECT_EQ(0xB, +w->m_Spectrum.validMask);
    EXPECT_EQ(0.5f, +w->m_DirSpectrum.values[0][0]);
    EXPECT_EQ(0.1f, +w->m_BandEstimate[0].Hm0);
    EXPECT_EQ(0.29f, +w->m_BandEstimate[1].Hm0);
    EXPECT_EQ(77, +w->m_ScaledSpectra.pressureMax);
}

TEST_F(WaveCallOrder, FourthSlotCarriesTheSecondDistanceForSurfaceTrackMethods)
{
    // The same word, 9500, is read in two ways depending on the method, and only the distance gets
    // the offset. SUV mode stays off, so even the SUV method goes through QLSetWaveSample.
    const struct {
        int method;
        float slot4;
    } cases[] = {
        {WAVE_METHOD_PUV, 9.5f},   // velocity 4: 9500 mm/s
        {WAVE_METHOD_SUV, 10.0f},  // surface-track distance 2: 9.5 m plus the 0.5 m offset
        {WAVE_METHOD_MLM, 9.5f},
        {WAVE_METHOD_MLM_AST, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        w->SetProcessingParameters(TestParameters(c.method));
        DecodeBurst();
        recording::Reset();
        w->ProcessBurst(FALSE);
        const auto samples = CallsNamed("QLSetWaveSample");
        ASSERT_EQ(3u, samples.size());
        EXPECT_FLOAT_EQ(+c.slot4, samples[0]->As<WaveSample>().velocity4OrAst2);
        EXPECT_FLOAT_EQ(+c.slot4 + 0.002f, samples[2]->As<WaveSample>().velocity4OrAst2);
    }
}

TEST_F(WaveCallOrder, SuvModeUsesTheSuvLayoutAndSecondSeries)
{
    // Set before decoding and processing: the mode, not the method, selects the sample layout and
    // the SUV calls.
    w->m_Setup.m_SuvMode = 1;
    w->SetProcessingParameters(TestParameters(WAVE_METHOD_SUV));
    DecodeBurst();
    recording::Reset();
    w->ProcessBurst(FALSE);
    ASSERT_EQ((Names{"QLSetWaveHeader", "QLSetWaveSampleSUV", "QLSetWaveSampleSUV", "QLSetWaveSampleSUV",
                     "QLPreProcessSUV", "QLProcess", "QLGetWavePar", "QLGetMeanBurstCurrent", "QLGetWaveSpectrum",
                     "QLGetBandEst", "QLGetBandEst", "QLGetScaledEnergySpecAllType"}),
              recording::Names());
    // Sample 2 (the third): extra values 1, 3 and 2 lead, tilts in units of 0.2 degree.
    const auto s = g_calls[3].As<WaveSampleSUV>();
    EXPECT_EQ(1, +s.valid);
    // The stored values 21, -5 and 4 give 21 x 0.1 = 2.1, -5 x 0.2 = -1.0 and 4 x 0.2 = 0.8.
    EXPECT_FLOAT_EQ(2.1f, +s.unused);
    EXPECT_FLOAT_EQ(-1.0f, +s.extra1);
    EXPECT_FLOAT_EQ(0.8f, +s.extra2);
    EXPECT_FLOAT_EQ(8.502f, +s.pressure);
    EXPECT_FLOAT_EQ(9.502f, +s.astDistance1);
    EXPECT_FLOAT_EQ(0.102f, +s.velocity1);
    EXPECT_FLOAT_EQ(-0.202f, +s.velocity2);
    EXPECT_FLOAT_EQ(0.302f, +s.velocity3);
    EXPECT_FLOAT_EQ(10.002f, +s.velocity4OrAst2);
    EXPECT_EQ(42, +s.amplitude[0]);
    EXPECT_EQ(0, g_calls[2].As<WaveSampleSUV>().valid);
    EXPECT_EQ(3, g_calls[4].argument);
    const auto pre = g_calls[4].As<WavePreProcessData>();
    EXPECT_EQ(1.25f, +pre.limitBelow);
    EXPECT_EQ(2.0f, +pre.limitAbove);
    // SUV pre-processing fills the second entry and leaves the first alone; without SUV mode the
    // result goes to the first.
    EXPECT_EQ(1, +w->m_PreProcess[1].accepted);
    EXPECT_EQ(0, +w->m_PreProcess[0].accepted);
}

TEST_F(WaveCallOrder, RejectedBurstStopsAfterProcess)
{
    w->SetProcessingParameters(TestParameters(WAVE_METHOD_PUV));
    DecodeBurst();
    recording::Reset();
    // Must follow Reset, which would set the result back to 1.
    recording::g_processResult = 0;
    w->m_WavePar.Hm0 = 4.0f;
    w->ProcessBurst(TRUE);
    const Names names = recording::Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("QLProcess", names.back());
    EXPECT_FALSE(w->IsBurstProcessed());
    EXPECT_EQ(4.0f, +w->m_WavePar.Hm0);
}

TEST_F(WaveCallOrder, IncompleteOrInvalidBurstCallsNothing)
{
    w->SetProcessingParameters(TestParameters(WAVE_METHOD_PUV));
    DecodeBurst(2);
    recording::Reset();
    ASSERT_FALSE(w->IsBurstComplete());
    w->ProcessBurst(TRUE);
    EXPECT_TRUE(g_calls.empty());

    // Forces the burst complete, so that only the cleared m_Valid can stop the processing.
    w->m_Complete = 1;
    w->m_Valid = 0;
    w->ProcessBurst(TRUE);
    EXPECT_TRUE(g_calls.empty());

    // Decoding never calls the library.
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord({})));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(WaveCallOrder, DirectionalSpectraOfDecodedSpectra)
{
    // Kind 0 takes the pressure spectrum, 1 the velocity spectrum, and 2 and 3 both take the
    // surface track. The start values 1, 2 and 3 tell the sources apart.
    const struct {
        int kind;
        float first;
        int count;
    } kinds[] = {{0, 1.0f, 200}, {1, 2.0f, 200}, {3, 3.0f, 400}, {2, 3.0f, 400}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        w->m_Spectrum.nFreq = 500; // a damaged count is held to the arrays
        w->m_Spectrum.nFreqAst = 401;
        for (int i = 0; i < 200; ++i) {
            w->m_Spectrum.pressureEnergy[i] = 1.0f + i;
            w->m_Spectrum.velocityEnergy[i] = 2.0f + i;
        }
        for (int i = 0; i < 400; ++i)
            w->m_Spectrum.astEnergy[i] = 3.0f + i;
        recording::Reset();
        w->ComputeDirectionalSpectra(k.kind);
        ASSERT_EQ((Names{"QLSetSpectraUsed", "QLSetFourierCoefficientSpectra", "QLGetFullWaveDirSpectrum",
                         "QLGetFullDirSpectraWithEnergy"}),
                  recording::Names());
        const auto in = g_calls[0].As<EnergySpectrumInput>();
        EXPECT_EQ(k.kind, +in.kind);
        EXPECT_EQ(200, +in.nFreq);
        EXPECT_EQ(400, +in.nFreqAst);
        EXPECT_EQ(k.first, +in.values[0]);
        // Checks the last copied value too: kind 0 ends on 1 + 200 - 1 = 200, kind 3 on 3 + 400 -
        // 1 = 402.
        EXPECT_EQ(k.first + k.count - 1, +in.values[k.count - 1]);
        if (k.count == 200) {
            EXPECT_EQ(0.0f, +in.values[200]);
        }
        EXPECT_EQ(0, std::memcmp(&w->m_Spectrum, g_calls[1].record.data(), sizeof(WaveSpectrum)));
        EXPECT_EQ(0.5f, +w->m_DirSpectrum.values[0][0]);
        EXPECT_EQ(0.25f, +w->m_DirSpectrumEnergy.values[0][0]);
    }
}

TEST_F(WaveCallOrder, SetFourierCoefficientsHandsTheSpectrumAsItIs)
{
    // A spectrum whose every field differs: the library gets the record whole and unchanged.
    w->m_Spectrum.nFreq = 123;
    w->m_Spectrum.nFreqAst = 321;
    for (int i = 0; i < 200; ++i) {
        w->m_Spectrum.pressureEnergy[i] = 1.0f + i;
        w->m_Spectrum.velocityEnergy[i] = -2.0f - i;
    }
    for (int i = 0; i < 400; ++i)
        w->m_Spectrum.astEnergy[i] = 0.5f * i;
    // Copied before the call, so the later comparisons cover both what the library got and whether
    // the member itself changed.
    std::vector<uint8_t> before(sizeof(WaveSpectrum));
    std::memcpy(before.data(), &w->m_Spectrum, before.size());
    w->SetFourierCoefficients();
    ASSERT_EQ((Names{"QLSetFourierCoefficientSpectra"}), recording::Names());
    EXPECT_EQ(g_calls[0].record, before);
    EXPECT_EQ(0, std::memcmp(before.data(), &w->m_Spectrum, before.size()));
}

} // namespace
