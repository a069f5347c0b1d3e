// The whole pipeline on synthetic bursts made from linear wave theory: every method recovers the
// height, period, direction and spread of the sea it is given.
#include "wavelib/src/DirectionalSpectra.h"
#include "wavelib/src/LibraryState.h"
#include "wavelib/testsupport/BurstDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace swellkit {
namespace {

using namespace test;

constexpr double kBinWidth = 2.0 / 2048; // Hz, 2048 samples at 2 Hz
constexpr double kMeanDir = 30.0;

struct MethodCase {
    int method;
    int spectrumType;
    int beamMask;
    double dirTol; // degrees
    double sprTol; // degrees
};

// Spectrum requests: PUV on pressure; SUV and MLM with surface track on the surface track; MLM on
// pressure and on velocity.
constexpr MethodCase kMethods[] = {
    {WAVE_METHOD_PUV, WAVE_SPECTRUM_PRESSURE, 7, 0.5, 0.5},
    {WAVE_METHOD_SUV, WAVE_SPECTRUM_AST, 7, 0.5, 0.5},
    {WAVE_METHOD_MLM, WAVE_SPECTRUM_PRESSURE, 7, 2.0, 2.5},
    {WAVE_METHOD_MLM, WAVE_SPECTRUM_VELOCITY, 7, 2.0, 2.5},
    {WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, 15, 2.0, 2.5},
};

BurstSpec SpecFor(const MethodCase& m, std::vector<WaveComponent> waves)
{
    BurstSpec b;
    b.method = m.method;
    b.spectrumType = m.spectrumType;
    b.beamMask = m.beamMask;
    b.coordSys = COORD_BEAM;
    b.waves = std::move(waves);
    return b;
}

TEST(WaveValidation, JonswapSeaWithCosineSpreading)
{
    const struct {
        double s;
        double spreadDeg; // sqrt(2 (1 - s / (s + 1))) in degrees
    } spreads[] = {{2, 46.78}, {4, 36.24}, {10, 24.43}};
    for (const auto& sp : spreads) {
        const auto sea = JonswapSea(2.0, 10.0, 3.3, kMeanDir, SpreadOffsets(sp.s, 8), kBinWidth);
        for (const MethodCase& m : kMethods) {
            SCOPED_TRACE(testing::Message() << "s " << sp.s << " method " << m.method << " spectrum "
                                            << m.spectrumType);
            const BurstResult r = RunSyntheticBurst(SpecFor(m, sea));
            ASSERT_TRUE(r.processed);
            EXPECT_EQ(0, +r.par.errorFlags);
            EXPECT_EQ(m.spectrumType, +r.par.spectrumType);
            EXPECT_NEAR(2.0, r.par.Hm0, 0.03 * 2.0);
            EXPECT_NEAR(10.0, r.par.Tp, 0.02 * 10.0);
            EXPECT_NEAR(0.0, AngleDiff(r.par.Mdir, kMeanDir), m.dirTol);
            EXPECT_NEAR(0.0, AngleDiff(r.par.DirTp, kMeanDir), m.dirTol);
            EXPECT_NEAR(sp.spreadDeg, r.par.SprTp, m.sprTol);
            EXPECT_GT(+r.par.UI, 0.99f);
        }
    }
}

TEST(WaveValidation, MlmSpreadOfNarrowSeasIsSlightlyLow)
{
    // The estimated distribution of three beams is a little narrower than a cos^2s sea of s >= 4:
    // pinned so that a change of the estimator shows.
    const struct {
        double s, spreadDeg, lowBy;
    } cases[] = {{4, 36.24, 1.3}, {10, 24.43, 1.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        const auto sea = JonswapSea(2.0, 10.0, 3.3, kMeanDir, SpreadOffsets(c.s, 8), kBinWidth);
        const BurstResult r = RunSyntheticBurst(SpecFor(kMethods[2], sea));
        EXPECT_NEAR(c.spreadDeg - c.lowBy, r.par.SprTp, 0.3);
    }
}

// A regular wave of 1.5 m height and 8 s period, toward 200 degrees.
const std::vector<WaveComponent> kRegular = {{0.125, 0.75, 200.0, 0.3}};

TEST(WaveValidation, RegularWaveOnTheBinGridIsExact)
{
    // Analysis frequencies on the bins of the burst and no band averaging: the periodogram line is
    // read as it is.
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(testing::Message() << "method " << m.method << " spectrum " << m.spectrumType);
        BurstSpec b = SpecFor(m, kRegular);
        b.smoothing = 4;
        b.freqStep = static_cast<float>(kBinWidth);
        b.startFreq = b.astStartFreq = static_cast<float>(20 * kBinWidth);
        const BurstResult r = RunSyntheticBurst(b);
        ASSERT_TRUE(r.processed);
        // The MLM's velocity energy divides by the model of a distribution without direction.
        const double hm0Tol = m.spectrumType == WAVE_SPECTRUM_VELOCITY ? 0.05 : 5e-4;
        EXPECT_NEAR(Hm0Of(kRegular), r.par.Hm0, hm0Tol * Hm0Of(kRegular));
        EXPECT_NEAR(8.0, r.par.Tp, 1e-3);
        if (m.method == WAVE_METHOD_PUV || m.method == WAVE_METHOD_SUV) {
            EXPECT_NEAR(0.0, AngleDiff(r.par.Mdir, 200.0), 0.01);
            EXPECT_NEAR(0.0, r.par.SprTp, 0.1);
        } else {
            // One bin gives a matrix of rank one, which holds no direction for the MLM.
            EXPECT_NEAR(81.03, r.par.SprTp, 0.01);
        }
        if (m.method == WAVE_METHOD_SUV || m.method == WAVE_METHOD_MLM_AST) {
            for (float h : {r.par.H3, r.par.H10, r.par.Hmax})
                EXPECT_NEAR(1.5, h, 0.005);
            for (float t : {r.par.T3, r.par.T10, r.par.Tmax})
                EXPECT_NEAR(8.0, t, 1e-4);
            // The first wave starts at sample 0, not at a crossing.
            EXPECT_NEAR(8.0, r.par.Tz, 0.02);
        } else {
            EXPECT_EQ(WAVE_MISSING, +r.par.H3);
            EXPECT_FLOAT_EQ(1.27f * r.par.Hm0, r.par.H10);
            EXPECT_FLOAT_EQ(1.67f * r.par.Hm0, r.par.Hmax);
        }
    }
}

TEST(WaveValidation, RegularWaveOnTheStandardGrid)
{
    // A line spread by the 16-bin band average and read every 10.24 bins is counted 1.4 times: the
    // spectral height of a regular wave is 18.5 % high on this grid (pinned), while its period and
    // direction stand. A little noise gives the MLM a matrix of full rank.
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(testing::Message() << "method " << m.method << " spectrum " << m.spectrumType);
        BurstSpec b = SpecFor(m, kRegular);
        b.noise = 0.03;
        const BurstResult r = RunSyntheticBurst(b);
        ASSERT_TRUE(r.processed);
        EXPECT_NEAR(1.185, r.par.Hm0 / Hm0Of(kRegular), 0.01);
        EXPECT_NEAR(8.0, r.par.Tp, 0.02 * 8.0);
        EXPECT_NEAR(0.0, AngleDiff(r.par.Mdir, 200.0), 0.5);
        EXPECT_LT(+r.par.SprTp, 10.0f);
    }
}

TEST(WaveValidation, ThreeBeamHeadCountsOnlyTheBeamsItHas)
{
    // Above 20 dbar of mean pressure the optimized spectrum is the velocity spectrum. A three-beam
    // head records zeros as its fourth velocity: asking for beam 4 as well must neither lower the
    // velocity energy nor the height it gives.
    const struct {
        const char* what;
        std::vector<WaveComponent> sea;
        bool binGrid; // analysis frequencies on the burst's bins, without band averaging
    } seas[] = {
        {"regular 8 s wave", kRegular, true},
        {"JONSWAP sea", JonswapSea(1.5, 10.0, 3.3, kMeanDir, SpreadOffsets(4, 8), kBinWidth), false},
    };
    for (const auto& sea : seas) {
        SCOPED_TRACE(sea.what);
        BurstResult runs[2];
        const int masks[2] = {15, 7};
        for (int i = 0; i < 2; ++i) {
            BurstSpec b = SpecFor({WAVE_METHOD_MLM, WAVE_SPECTRUM_OPTIMIZED, masks[i], 0, 0}, sea.sea);
            b.meanPress = 25.0;
            b.cellDistCount = 870; // the wave cell about 7 m below the surface
            if (sea.binGrid) {
                b.smoothing = 4;
                b.freqStep = static_cast<float>(kBinWidth);
                b.startFreq = b.astStartFreq = static_cast<float>(20 * kBinWidth);
            }
            runs[i] = RunSyntheticBurst(b);
            ASSERT_TRUE(runs[i].processed);
            EXPECT_EQ(WAVE_SPECTRUM_VELOCITY, +runs[i].par.spectrumType);
        }
        const WaveState& all = *runs[0].state;
        const WaveState& three = *runs[1].state;
        ASSERT_EQ(three.nFreq, all.nFreq);
        for (int j = 0; j < three.nFreq; ++j)
            EXPECT_NEAR(three.velEnergy[j], all.velEnergy[j], 0.005 * three.velEnergy[j]) << "bin " << j;
        EXPECT_NEAR(runs[1].par.Hm0, runs[0].par.Hm0, 0.005 * runs[1].par.Hm0);
        EXPECT_NEAR(Hm0Of(sea.sea), runs[0].par.Hm0, 0.03 * Hm0Of(sea.sea));
    }
}

TEST(WaveValidation, CoordinateSystemsAndHeadingsGiveTheSameResults)
{
    const auto sea = JonswapSea(2.0, 10.0, 3.3, kMeanDir, SpreadOffsets(4, 8), kBinWidth);
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(testing::Message() << "method " << m.method << " spectrum " << m.spectrumType);
        BurstSpec ref = SpecFor(m, sea);
        const BurstResult base = RunSyntheticBurst(ref);
        for (int coord : {COORD_BEAM, COORD_XYZ, COORD_ENU}) {
            for (float heading : {0.0f, 120.0f}) {
                SCOPED_TRACE(testing::Message() << "coordinates " << coord << " heading " << heading);
                BurstSpec b = ref;
                b.coordSys = coord;
                b.heading = heading;
                const BurstResult r = RunSyntheticBurst(b);
                ASSERT_TRUE(r.processed);
                EXPECT_NEAR(base.par.Hm0, r.par.Hm0, 2e-4);
                EXPECT_NEAR(base.par.Tp, r.par.Tp, 2e-3);
                EXPECT_NEAR(0.0, AngleDiff(base.par.Mdir, r.par.Mdir), 0.05);
                EXPECT_NEAR(0.0, AngleDiff(base.par.DirTp, r.par.DirTp), 0.05);
                EXPECT_NEAR(base.par.SprTp, r.par.SprTp, 0.05);
            }
        }
    }
}

TEST(WaveValidation, ReversedDirectionsTurnBy180AndKeepTheHeight)
{
    const auto sea = JonswapSea(2.0, 10.0, 3.3, kMeanDir, SpreadOffsets(4, 8), kBinWidth);
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(testing::Message() << "method " << m.method << " spectrum " << m.spectrumType);
        BurstSpec b = SpecFor(m, sea);
        b.coordSys = COORD_ENU;
        b.currentEast = 0.3; // the current correction must take the same wave direction either way
        const BurstResult to = RunSyntheticBurst(b);
        b.reverse = true;
        const BurstResult from = RunSyntheticBurst(b);
        EXPECT_EQ(+to.par.Hm0, +from.par.Hm0);
        EXPECT_EQ(+to.par.Tp, +from.par.Tp);
        EXPECT_NEAR(180.0, std::fabs(AngleDiff(from.par.Mdir, to.par.Mdir)), 1e-3);
        EXPECT_NEAR(180.0, std::fabs(AngleDiff(from.par.DirTp, to.par.DirTp)), 1e-3);
        EXPECT_EQ(+to.par.SprTp, +from.par.SprTp);
    }
}

TEST(WaveValidation, CurrentAlongTheWavesLowersThePressureBasedHeight)
{
    // A following current lengthens the waves, so the pressure sensor sees less of them damped: the
    // corrected height is lower than without current, and higher against an opposing current.
    const auto sea = JonswapSea(2.0, 10.0, 3.3, 90.0, SpreadOffsets(10, 8), kBinWidth);
    BurstSpec b = SpecFor(kMethods[0], sea);
    b.coordSys = COORD_ENU;
    const float still = RunSyntheticBurst(b).par.Hm0;
    b.currentEast = 0.5;
    const float following = RunSyntheticBurst(b).par.Hm0;
    b.currentEast = -0.5;
    const float opposing = RunSyntheticBurst(b).par.Hm0;
    EXPECT_LT(following, still - 0.005f);
    EXPECT_GT(opposing, still + 0.005f);
}

// Everything a burst gives through the record interface.
struct BurstRecords {
    WavePar par{};
    WaveSpectrum spectrum{};
    WaveDirSpectrum dir{};
};

void ProcessInto(WaveState& s, const SyntheticBurst& b, BurstRecords& out)
{
    ProcessSyntheticBurst(s, b);
    GetWavePar(s, out.par);
    GetWaveSpectrum(s, out.spectrum);
    GetFullWaveDirSpectrum(s, out.dir);
}

TEST(WaveValidation, ABurstGivesTheSameResultsWhateverCameBefore)
{
    // The state keeps tables, layouts and settings from burst to burst (of other lengths and
    // channel lists too); none of it may show in the results. Each burst has a sea of its own.
    std::vector<SyntheticBurst> bursts;
    double height = 1.0;
    for (const MethodCase& m : kMethods) {
        const auto sea = JonswapSea(height, 10.0, 3.3, kMeanDir, SpreadOffsets(4, 8), kBinWidth);
        bursts.push_back(MakeBurst(SpecFor(m, sea)));
        height += 0.5;
    }
    std::vector<std::unique_ptr<BurstRecords>> alone;
    for (const SyntheticBurst& b : bursts) {
        alone.push_back(std::make_unique<BurstRecords>());
        ProcessInto(*NewState(), b, *alone.back());
    }
    auto shared = NewState();
    auto after = std::make_unique<BurstRecords>();
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < bursts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", method case " << i);
            ProcessInto(*shared, bursts[i], *after);
            EXPECT_EQ(0, std::memcmp(&alone[i]->par, &after->par, sizeof after->par));
            EXPECT_EQ(0, std::memcmp(&alone[i]->spectrum, &after->spectrum, sizeof after->spectrum));
            EXPECT_EQ(0, std::memcmp(&alone[i]->dir, &after->dir, sizeof after->dir));
        }
    }
}

} // namespace
} // namespace swellkit
