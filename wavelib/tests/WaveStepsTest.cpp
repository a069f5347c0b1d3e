// Edge cases of the estimation steps: MLM, directional moments and spectra, wave parameters, result
// checks and the pipeline's choices.
#include "wavelib/src/ChannelGeometry.h"
#include "wavelib/src/DirectionalSpectra.h"
#include "wavelib/src/LinearWaveTheory.h"
#include "wavelib/src/Mlm.h"
#include "wavelib/src/Pipeline.h"
#include "wavelib/src/ResultChecks.h"
#include "wavelib/src/SpectralCore.h"
#include "wavelib/src/WaveParameters.h"
#include "wavelib/testsupport/BurstDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace swellkit {
namespace {

using namespace test;

constexpr double kTwoPiD = 6.283185307179586;

// ---- MLM ------------------------------------------------------------------------------------------

// Three channels on a triangle of 2 m, transfer e^{i k x.d(theta)}, and the matrix of one wave train
// toward theta0 plus a little uncorrelated noise.
std::unique_ptr<WaveState> MlmState(double theta0, double noise)
{
    auto s = NewState();
    s->nArrayChan = 3;
    s->nDir = 90;
    s->tol = 1e-5f;
    s->imlmIter = 3;
    const double k = 0.5;
    // The channels are about 3.46 m apart. At k = 0.5 half a wavelength is 6.28 m, longer than the
    // spacing, so the array sees the direction without ambiguity.
    const double pos[3][2] = {{2, 0}, {-1, 1.732}, {-1, -1.732}};
    for (int m = 0; m < 90; ++m) {
        const double th = kTwoPiD * m / 90;
        for (int c = 0; c < 3; ++c) {
            const double phi = k * (pos[c][0] * std::cos(th) + pos[c][1] * std::sin(th));
            s->transferRe[c][m] = std::cos(phi);
            s->transferIm[c][m] = std::sin(phi);
        }
    }
    // A = a a^H + noise I for the train, in the packed layout of crossSpec.
    double aRe[3], aIm[3];
    for (int c = 0; c < 3; ++c) {
        const double phi = k * (pos[c][0] * std::cos(theta0) + pos[c][1] * std::sin(theta0));
        aRe[c] = std::cos(phi);
        aIm[c] = std::sin(phi);
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= r; ++c) {
            // The lower triangle and diagonal hold the real part of a_r conj(a_c), and the
            // mirrored entry above the diagonal its imaginary part. The noise goes on the diagonal
            // alone, as it is uncorrelated between channels.
            s->crossSpec[r][c] = static_cast<float>(aRe[r] * aRe[c] + aIm[r] * aIm[c] + (r == c ? noise : 0.0));
            if (c < r)
                s->crossSpec[c][r] = static_cast<float>(aIm[r] * aRe[c] - aRe[r] * aIm[c]);
        }
    return s;
}

TEST(Mlm, PeaksAtTheDirectionOfTravelAndIsNormalised)
{
    // Targets 0 and 89 are the two ends of the direction grid and neighbours on the circle, where
    // an error in the wrap or in the last entry would show.
    for (int target : {0, 17, 45, 89}) {
        SCOPED_TRACE(target);
        // The small noise gives the matrix full rank. Without it the estimate is flat, as the
        // rank-one case below shows, and there would be no peak to find.
        auto s = MlmState(kTwoPiD * target / 90, 0.01);
        LoadMlmMatrix(*s);
        ASSERT_TRUE(EstimateMlm(*s, 0));
        int best = 0;
        double sum = 0.0;
        for (int m = 0; m < 90; ++m) {
            // The distribution is a density per radian, so each value counts with the step of 2 pi
            // / 90, about 0.07 rad.
            sum += s->dirDist[m] * kTwoPiD / 90;
            if (s->dirDist[m] > s->dirDist[best])
                best = m;
        }
        EXPECT_EQ(target, best);
        EXPECT_NEAR(1.0, sum, 1e-12); // every direction, the last included, normalised alike
        // Refines the distribution EstimateMlm has just left in dirDist, so it has to follow it.
        // The result must stay non-negative and keep its unit integral, though only to the looser
        // tolerance.
        IterateImlm(*s, 0);
        sum = 0.0;
        for (int m = 0; m < 90; ++m) {
            EXPECT_GE(s->dirDist[m], 0.0);
            sum += s->dirDist[m] * kTwoPiD / 90;
        }
        EXPECT_NEAR(1.0, sum, 1e-6);
    }
}

TEST(Mlm, PivotsAndRank)
{
    {
        SCOPED_TRACE("equal largest diagonals: the lower channel first");
        auto s = NewState();
        s->nArrayChan = 3;
        s->tol = 1e-5f;
        // Channels 1 and 2 tie at 5 and the lower number wins, so the pivot order starts 1, 2. The
        // factor is stored by pivot position rather than channel: entry [0][0] is the root of
        // channel 1's value.
        const double diag[3] = {2, 5, 5};
        for (int c = 0; c < 3; ++c)
            s->mlmMatrix[c][c] = diag[c];
        EXPECT_EQ(3, FactorCrossSpectra(*s));
        EXPECT_EQ(1, s->pivotOrder[0]);
        EXPECT_EQ(2, s->pivotOrder[1]);
        EXPECT_DOUBLE_EQ(std::sqrt(5.0), s->mlmMatrix[0][0]);
    }
    {
        SCOPED_TRACE("one wave train without noise: rank one, D = L00^2 / |a(p)|^2 before normalising");
        auto s = MlmState(1.0, 0.0);
        LoadMlmMatrix(*s);
        ASSERT_EQ(1, FactorCrossSpectra(*s));
        // The factorisation overwrites mlmMatrix, so the cross-spectra have to be loaded again
        // before the estimate factors them itself.
        LoadMlmMatrix(*s);
        ASSERT_TRUE(EstimateMlm(*s, 0));
        for (int m = 0; m < 90; ++m)
            EXPECT_NEAR(s->dirDist[0], s->dirDist[m], 1e-9); // |a| = 1 everywhere: no direction
    }
    {
        SCOPED_TRACE("no usable pivot: the frequency has no estimate");
        auto s = NewState();
        s->nArrayChan = 3;
        s->nDir = 90;
        s->tol = 1e-5f;
        // A marker that must survive: a frequency without an estimate returns false and leaves the
        // previous distribution as it was, so the caller has to check the result before using
        // dirDist.
        s->dirDist[5] = 42.0;
        EXPECT_FALSE(EstimateMlm(*s, 0));
        EXPECT_EQ(42.0, s->dirDist[5]);
    }
}

TEST(Mlm, HalfOfTheDirectionsGiveTheEstimateOfAllOfThem)
{
    // The products of the first half of the directions stand for the opposite ones too; the
    // estimate, its refinement and the model agree with those over every direction.
    const struct {
        const char* what;
        int method, spectrumType, beamMask;
    } cases[] = {{"MLM", WAVE_METHOD_MLM, WAVE_SPECTRUM_PRESSURE, 7},
                 {"MLM with the surface track", WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BurstSpec spec;
        spec.method = c.method;
        spec.spectrumType = c.spectrumType;
        spec.beamMask = c.beamMask;
        spec.coordSys = COORD_BEAM;
        spec.waves = JonswapSea(2.0, 10.0, 3.3, 30.0, SpreadOffsets(4, 8), 2.0 / 2048);
        const BurstResult r = RunSyntheticBurst(spec);
        ASSERT_TRUE(r.processed);
        WaveState& s = *r.state;
        for (int j : {5, 8, 20}) {
            SCOPED_TRACE(j);
            double dist[2][kMaxDir], model[2][kMaxChan][kMaxChan];
            // Both passes run the whole chain again from the transfer functions, because the
            // estimate and its refinement change the matrix and the distribution they work on.
            for (int pass = 0; pass < 2; ++pass) {
                ComputeDirectionalTransfer(s, j);
                if (pass == 1)
                    s.transferOpposite = 0; // every direction in the plain order
                ComputeCrossSpectra(s, j);
                LoadMlmMatrix(s);
                ASSERT_TRUE(EstimateMlm(s, j));
                // Proves that the first pass really took the shortened path and the second did
                // not; otherwise the comparison below would set a calculation against itself.
                EXPECT_EQ(pass == 0, s.productsHalf > 0);
                IterateImlm(s, j);
                // Leaves the modelled cross-spectra in mlmMatrix, replacing what the estimate had
                // there, so they are copied out before the next pass.
                ASSERT_TRUE(ModelFromTransferProducts(s));
                std::copy(s.dirDist, s.dirDist + kMaxDir, dist[pass]);
                std::copy(&s.mlmMatrix[0][0], &s.mlmMatrix[0][0] + kMaxChan * kMaxChan, &model[pass][0][0]);
            }
            // The tolerance follows the largest value, as directions with almost no energy cannot
            // agree to 1e-12 of their own size.
            double largest = 0.0;
            for (int m = 0; m < s.nDir; ++m)
                largest = std::max(largest, dist[1][m]);
            for (int m = 0; m < s.nDir; ++m)
                ASSERT_NEAR(dist[1][m], dist[0][m], 1e-12 * largest) << m;
            for (int i = 0; i < kMaxChan; ++i)
                for (int k = 0; k < kMaxChan; ++k)
                    ASSERT_NEAR(model[1][i][k], model[0][i][k], 1e-12 * std::fabs(model[1][i][i]) + 1e-300)
                        << i << ", " << k;
        }
    }
}

// ---- Directional moments and spectra --------------------------------------------------------------

TEST(Directions, FromFirstOrderCoefficients)
{
    // The direction is 90 degrees minus the angle of (a1, b1), so b1 alone points to 0 and a1
    // alone to 90; reversing adds 180. The spread is sqrt(2 (1 - r)) with r the length of the
    // pair: 0 at r = 1. With both coefficients 0 the angle is taken as 0, hence 90 degrees and the
    // widest spread.
    const struct {
        double a1, b1;
        bool reverse;
        float heading;
        float dir, spread;
    } cases[] = {
        {0, 1, false, 0, 0, 0},         {1, 0, false, 0, 90, 0},
        {0, 1, true, 0, 180, 0},        {1, 0, true, 0, 270, 0},
        {0, 0, false, 0, 90, 81.0285f}, // sqrt(2) rad
        {1, 0, false, 90, 180, 0},      // the heading turns the pair before the direction is taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << " " << c.b1 << " reverse " << c.reverse << " heading " << c.heading);
        auto s = NewState();
        s->nFreq = 1;
        s->nChan = 4;
        s->methodRun = WAVE_METHOD_PUV;
        s->reverseDir = c.reverse;
        s->headingRef = c.heading;
        // C[3][0] = a1, C[3][1] = b1 with unit auto-spectra.
        s->crossSpec[0][0] = 0.5f;
        s->crossSpec[1][1] = 0.5f;
        s->crossSpec[3][3] = 1.0f;
        s->crossSpec[3][0] = static_cast<float>(c.a1);
        s->crossSpec[3][1] = static_cast<float>(c.b1);
        MomentsFromCrossSpectra(*s, 0);
        // Adding 360 before the remainder makes -90 and 270 compare as the same direction.
        EXPECT_NEAR(c.dir, std::fmod(s->dirMean[0] + 360.0f, 360.0f), 1e-4);
        EXPECT_NEAR(c.spread, s->dirSpread[0], 1e-3);
    }
}

TEST(Directions, SetFourierCoefficientsMarksMissingBins)
{
    auto s = NewState();
    s->nFreq = 2;
    auto rec = std::make_unique<WaveSpectrum>();
    rec->nFreq = 2;
    // Slightly off the missing value of -9, so the check for missing bins needs a tolerance and
    // not an exact comparison.
    rec->C1[0] = -9.00005f;
    rec->C1[1] = -1.0f; // b1 = 1: direction 0
    SetFourierCoefficientSpectra(*s, *rec);
    EXPECT_EQ(WAVE_MISSING, s->fourierA1[0]);
    EXPECT_EQ(WAVE_MISSING, +rec->direction[0]);
    EXPECT_EQ(1.0f, s->fourierB1[1]);
    EXPECT_NEAR(0.0f, rec->direction[1], 1e-5);
}

TEST(Directions, FullDirectionalSpectrum)
{
    auto s = NewState();
    s->nFreq = 3;
    s->nDir = 90;
    // Row 2 is the first at the cut-off, so it must come out as missing in the version with
    // energy.
    s->dirCutIdx = 2;
    // Row 0: a narrow distribution toward 88 degrees (math angle 2 degrees); row 1: on the unit
    // circle; row 2: missing.
    const double r1 = 0.8, r2 = 0.7, a = 2.0 * kTwoPiD / 360.0;
    // The mean angle of 2 degrees is the direction 90 - 2 = 88, which is column 88 / 4 = 22. The
    // second-order pair uses twice the angle, as the coefficients of one narrow peak do.
    s->fourierA1[0] = static_cast<float>(r1 * std::cos(a));
    s->fourierB1[0] = static_cast<float>(r1 * std::sin(a));
    s->fourierA2[0] = static_cast<float>(r2 * std::cos(2 * a));
    s->fourierB2[0] = static_cast<float>(r2 * std::sin(2 * a));
    s->fourierA1[1] = 1.0f;
    s->fourierA2[1] = 1.0f;
    s->fourierA1[2] = WAVE_MISSING;
    for (int i = 0; i < 3; ++i)
        s->energySpec[i] = 2.0f;
    auto out = std::make_unique<WaveDirSpectrum>();
    GetFullWaveDirSpectrum(*s, *out);
    double sum = 0.0;
    int best = 0;
    for (int j = 0; j < 90; ++j) {
        sum += out->values[0][j];
        if (out->values[0][j] > out->values[0][best])
            best = j;
    }
    // The row sums to 1 without a step width: the entries are shares per column, unlike the
    // density held in dirDist.
    EXPECT_NEAR(1.0, sum, 1e-3);
    EXPECT_EQ(22, best); // column j is the direction 4 j degrees
    for (int j = 0; j < 90; ++j) {
        EXPECT_EQ(WAVE_MISSING, +out->values[1][j]); // no estimate on the unit circle
        EXPECT_EQ(WAVE_MISSING, +out->values[2][j]);
    }
    GetFullDirSpectraWithEnergy(*s, *out);
    // The version with energy is the kept distribution times energySpec of the row, 2.0 here.
    EXPECT_FLOAT_EQ(2.0f * s->dirSpecKept[0][22], out->values[0][22]);
    EXPECT_EQ(WAVE_MISSING, +out->values[2][0]); // at and above the cut-off
}

TEST(Directions, DirectionalSpectrumRecordKeepsItsOwnConvention)
{
    // The record's direction is 90 - atan2(C2, C1): for a1 = 0, b1 = 1 (C1 = -1, C2 = 0) that is 270.
    auto s = NewState();
    s->nFreq = 1;
    auto rec = std::make_unique<WaveSpectrum>();
    // SetFourierCoefficientSpectra turns the same pair into direction 0, so the two conversions
    // cannot share code without changing one of the records.
    rec->C1[0] = -1.0f;
    // The pair has length 1, so the spread is 0.
    GetDirectionalSpectrum(*s, *rec);
    EXPECT_NEAR(270.0f, rec->direction[0], 1e-4);
    EXPECT_NEAR(0.0f, rec->spread[0], 1e-4);
}

// ---- Wave parameters ------------------------------------------------------------------------------

std::unique_ptr<WaveState> SpectrumState(const std::vector<float>& e, int method = WAVE_METHOD_PUV)
{
    // The same energies go into the pressure and surface-track spectra, so one expected value
    // serves both peak searches. Bins start at 0.05 Hz in steps of 0.01 Hz. The spread of 36
    // degrees roughly matches b1 = 0.8, as sqrt(0.4) rad is 36.2 degrees.
    auto s = NewState();
    s->methodRun = method;
    s->nFreq = static_cast<int>(e.size());
    s->nFreqAst = s->nFreq;
    s->df = 0.01;
    s->fMin = 0.05;
    s->fMax = 0.05 + 0.01 * (s->nFreq - 1);
    for (int i = 0; i < s->nFreq; ++i) {
        s->freq[i] = s->freqAst[i] = static_cast<float>(0.05 + 0.01 * i);
        s->pressEnergy[i] = e[i];
        s->astSpec[i] = e[i];
        s->fourierA1[i] = 0.0f;
        s->fourierB1[i] = 0.8f;
        s->dirMean[i] = 0.0f;
        s->dirSpread[i] = 36.0f;
    }
    return s;
}

TEST(WaveParameters, PeakPeriodEdges)
{
    // A peak at either end has a neighbour on one side only, so its period is that of the bin
    // itself: 20 s at 0.05 Hz and 12.5 s at 0.08 Hz. Equal neighbours also leave the peak on its
    // bin, giving 1 / 0.07 = 14.29 s. A spectrum of zeros has no peak, so the period is missing
    // and the burst is flagged unreliable.
    const struct {
        const char* what;
        std::vector<float> e;
        float tp;
        bool unreliable;
    } cases[] = {
        {"peak at the first bin", {5, 3, 2, 1}, 1.0f / 0.05f, false},
        {"all zero", {0, 0, 0, 0}, WAVE_MISSING, true},
        {"peak at the last bin", {1, 2, 3, 5}, 1.0f / 0.08f, false},
        {"symmetric peak", {1, 3, 5, 3, 1}, 1.0f / 0.07f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = SpectrumState(c.e);
        ComputeWaveParameters(*s);
        ComputePeakParameters(*s);
        EXPECT_NEAR(c.tp, s->Tp, 1e-3);
        EXPECT_EQ(c.unreliable, (s->errFlags & WAVE_ERR_UNRELIABLE) != 0);
        auto ast = SpectrumState(c.e, WAVE_METHOD_SUV);
        AstPeakPeriod(*ast);
        if (!c.unreliable) {
            EXPECT_NEAR(c.tp, ast->Tp, 1e-3);
        }
    }
}

TEST(WaveParameters, WaveAlongAnAxisHasItsDirection)
{
    // a1 = 0 exactly: the mean direction is that of b1 alone, not 0 for want of a product.
    for (const auto& ab : {std::pair<float, float>{0.0f, 0.8f}, std::pair<float, float>{0.8f, 0.0f}}) {
        auto s = SpectrumState({1, 3, 5, 3, 1});
        for (int i = 0; i < 5; ++i) {
            s->fourierA1[i] = ab.first;
            s->fourierB1[i] = ab.second;
        }
        ComputeWaveParameters(*s);
        EXPECT_NEAR(ab.first == 0.0f ? 0.0f : 90.0f, s->Mdir, 1e-4);
        // All bins share one direction, so the index is 1 although the coefficients themselves are
        // only 0.8.
        EXPECT_NEAR(1.0f, s->UI, 1e-5);
    }
}

TEST(WaveParameters, PeakSpreadFollowsTheSignOfTheCoefficientStep)
{
    // The peak lies between bins 2 and 3, where b1 falls from 0.9 to 0.5: the spread at the peak is
    // between those of the two bins, not beyond the first.
    auto s = SpectrumState({1, 3, 5, 4.5f, 1});
    for (int i = 0; i < 5; ++i)
        s->fourierB1[i] = i < 3 ? 0.9f : 0.5f;
    ComputeWaveParameters(*s);
    ComputePeakParameters(*s);
    // With the spread sqrt(2 (1 - r)) these are about 25.6 and 57.3 degrees. Stepping b1 the wrong
    // way from bin 2 would raise it above 0.9 and bring the spread below the first.
    const float sprAt2 = SpreadOf(0.0, 0.9), sprAt3 = SpreadOf(0.0, 0.5);
    EXPECT_GT(s->SprTp, sprAt2);
    EXPECT_LT(s->SprTp, sprAt3);
}

TEST(WaveParameters, TailsFollowThePowerLawFromTheLimitBin)
{
    // At 8 m the depth limit is sqrt(1.56 / 16) = 0.3122 Hz: bins from the last below it follow f^-4.5.
    auto s = NewState();
    s->nFreq = 49;
    s->meanPress = 8.0f;
    for (int i = 0; i < 49; ++i) {
        // The grid runs from 0.02 to 0.50 Hz, so bin 29 is 0.31 Hz, and bin 30 at 0.32 Hz is the
        // first above the depth limit.
        s->freq[i] = 0.02f + 0.01f * i;
        s->pressEnergy[i] = s->velEnergy[i] = 1.0f;
        s->pressTransfer[i] = 1.0f;
        s->heaveTransferSq[i] = 1.0f;
        s->waveNumber[i] = 0.01f * (i + 1);
    }
    SelectCutoffFrequency(*s);
    const int cut = 29; // 0.31 Hz
    EXPECT_EQ(1.0f, s->pressEnergy[cut - 1]);
    // The ratio is 1 at the cut-off bin itself, so the tail joins without a step; at 0.50 Hz it is
    // (0.50 / 0.31)^-4.5, about 0.116.
    for (int i = cut; i < 49; ++i)
        EXPECT_NEAR(std::pow(s->freq[i] / s->freq[cut], -4.5), s->pressEnergy[i], 1e-5) << i;
}

TEST(BandEstimate, EdgesAndCutOff)
{
    {
        SCOPED_TRACE("before any burst");
        auto s = NewState();
        WaveBandEstimate rec{};
        // A return of 1 means no estimate, and 0 is returned for a processed burst even if some of
        // its values are missing.
        EXPECT_EQ(1, GetBandEst(*s, rec));
        EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +rec.flags);
        EXPECT_EQ(WAVE_MISSING, +rec.Hm0);
    }
    {
        SCOPED_TRACE("a band above the direction cut-off (MLM)");
        auto s = SpectrumState({1, 3, 5, 3, 1}, WAVE_METHOD_MLM);
        s->processed = true;
        s->nArrayChan = 2;
        s->chanPosX[1] = 20.0f; // spacing 20 m: the cut-off is where half a wavelength is shorter
        for (int i = 0; i < 5; ++i)
            s->waveNumber[i] = 0.1f + 0.1f * i; // half wavelength 31, 16, 10 ... m
        ComputeWaveParameters(*s);
        // The band starts between 0.06 and 0.07 Hz, so its first bin is bin 2, already past the
        // cut-off at bin 1. The directional values have nothing to rest on, while Hm0 needs only
        // the energy and stays valid.
        WaveBandEstimate rec{0.065f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, GetBandEst(*s, rec));
        EXPECT_EQ(1, s->dirCutIdx);
        EXPECT_EQ(WAVE_MISSING, +rec.DirTp);
        EXPECT_EQ(WAVE_MISSING, +rec.meanDirection);
        EXPECT_EQ(WAVE_MISSING, +rec.SprTp);
        EXPECT_EQ(WAVE_MISSING, +rec.meanSpread);
        EXPECT_EQ(WAVE_MISSING, +rec.Tm02); // no weight of directions in the band
        EXPECT_GT(+rec.Hm0, 0.0f);
    }
    {
        SCOPED_TRACE("the normal spectrum's band is not limited by the surface-track count");
        auto s = SpectrumState({1, 3, 5, 3, 1});
        s->processed = true;
        // Limiting the band to two bins would lose the peak at bin 2. The band of 0 to 1 Hz covers
        // all five bins, so its Hm0 has to equal that of the whole spectrum.
        s->nFreqAst = 2;
        ComputeWaveParameters(*s);
        WaveBandEstimate rec{0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        GetBandEst(*s, rec);
        EXPECT_NEAR(s->Hm0, rec.Hm0, 1e-5);
        EXPECT_NEAR(1.0f / 0.07f, rec.Tp, 1e-3);
        EXPECT_NEAR(0.0f, rec.meanDirection, 1e-4);
    }
}

// ---- Result checks --------------------------------------------------------------------------------

TEST(CheckWaveParameters, RangesAndNotANumber)
{
    const float nan = std::nanf("");
    // The limits differ in kind: Tp of 50 is already out while Tm02 of 35 is still in. A value out
    // of range in Tp, Tm02 or SprTp also takes the directions with it, whereas a value that is not
    // a number in UI or DirTp voids only itself.
    const struct {
        const char* what;
        float WaveState::*member;
        float value;
        bool voided, directionsVoided;
    } cases[] = {
        {"Tp 50", &WaveState::Tp, 50.0f, true, true},
        {"Tp 49.9", &WaveState::Tp, 49.9f, false, false},
        {"Tm02 35", &WaveState::Tm02, 35.0f, false, false},
        {"Tm02 35.1", &WaveState::Tm02, 35.1f, true, true},
        {"SprTp 95", &WaveState::SprTp, 95.0f, true, true},
        {"UI not a number", &WaveState::UI, nan, true, false},
        {"DirTp not a number", &WaveState::DirTp, nan, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = NewState();
        // These base values all lie within their ranges, so what is voided follows from the one
        // member the case replaces.
        s->Hm0 = 2;
        s->Tm02 = 7;
        s->Tp = 10;
        s->DirTp = 30;
        s->Mdir = 31;
        s->SprTp = 20;
        s->UI = 0.9f;
        (*s).*c.member = c.value;
        CheckWaveParameters(*s);
        EXPECT_EQ(c.voided, (*s).*c.member == WAVE_MISSING);
        EXPECT_EQ(c.voided, (s->errFlags & WAVE_ERR_UNRELIABLE) != 0);
        EXPECT_EQ(c.directionsVoided, s->Mdir == WAVE_MISSING);
        // When DirTp is itself the bad value it is missing while Mdir stays, so the shared
        // expectation does not apply to it.
        if (c.member != &WaveState::DirTp) {
            EXPECT_EQ(c.directionsVoided, s->DirTp == WAVE_MISSING);
        }
    }
}

TEST(ResultChecks, SurfaceTrackTiltClipAndPeak)
{
    {
        auto s = NewState();
        s->methodRun = WAVE_METHOD_SUV;
        s->astRate = 4.0f;
        s->depth = 5.0f;
        s->astValid = true;
        // The height is compared with the depth after a factor of 1.3: 1.3 * 4 = 5.2 exceeds 5.
        // That one failure must void the other surface-track values too, including T3, which is
        // within its own limit.
        s->H3 = 4.0f; // 5.2 > 5
        s->H10 = s->Hmax = 2.0f;
        s->Tz = s->T10 = s->Tmax = 8.0f;
        s->T3 = 90.0f; // within 25 x 4
        CheckAstParameters(*s);
        EXPECT_TRUE(s->errFlags & WAVE_ERR_AST_OUT_OF_BOUNDS);
        EXPECT_FALSE(s->astValid);
        EXPECT_EQ(WAVE_MISSING, s->T3);
    }
    // Here the depth of 50 m leaves the heights far inside their limit, so only the period
    // decides: 90 is below 25 * 4 = 100 and 101 is above.
    for (float t3 : {90.0f, 101.0f}) {
        auto s = NewState();
        s->methodRun = WAVE_METHOD_MLM_AST;
        s->astRate = 4.0f;
        s->depth = 50.0f;
        s->H3 = s->H10 = s->Hmax = 2.0f;
        s->Tz = s->T10 = s->Tmax = 8.0f;
        s->T3 = t3;
        CheckAstParameters(*s);
        EXPECT_EQ(t3 > 100.0f, (s->errFlags & WAVE_ERR_AST_OUT_OF_BOUNDS) != 0) << t3;
    }
    // The two pairs have combined tilts of about 11.3 and 9.9 degrees.
    const struct {
        float pitch, roll;
        bool flag;
    } tilts[] = {{8, 8, true}, {7, 7, false}};
    for (const auto& t : tilts) {
        auto s = NewState();
        s->pitch = t.pitch;
        s->roll = t.roll;
        CheckTilt(*s);
        EXPECT_EQ(t.flag, (s->errFlags & WAVE_ERR_HIGH_TILT) != 0) << t.pitch;
    }
    // A missing Hmax is stored as -9. Taken as a real height it would shift the level being
    // checked, so the flag must come at 62.0 from the mean distance alone.
    const struct {
        float meanAst, hmax;
        bool flag;
    } clips[] = {{61.8f, 0.2f, true}, {50.0f, 0.2f, false}, {62.0f, WAVE_MISSING, true}};
    for (const auto& c : clips) {
        auto s = NewState();
        s->headFreq = 600000.0f;
        s->meanAst = c.meanAst;
        s->Hmax = c.hmax;
        CheckCloseToClip(*s);
        EXPECT_EQ(c.flag, (s->errFlags & WAVE_ERR_CLOSE_TO_CLIP) != 0) << c.meanAst;
    }
    // The energy still grows at the last bin, so the true peak may lie beyond the band; the second
    // spectrum falls on both sides of its peak and is not flagged.
    auto rising = SpectrumState({1, 2, 3, 4, 5});
    CheckPressurePeak(*rising);
    EXPECT_TRUE(rising->errFlags & WAVE_ERR_LOW_PRESSURE_PEAK);
    auto peaked = SpectrumState({1, 3, 5, 3, 1});
    CheckPressurePeak(*peaked);
    EXPECT_FALSE(peaked->errFlags & WAVE_ERR_LOW_PRESSURE_PEAK);
}

TEST(ResultChecks, DirectionCutOffAtHalfTheSpacing)
{
    auto s = NewState();
    s->methodRun = WAVE_METHOD_MLM;
    s->nArrayChan = 3;
    // The smallest spacing decides, 0.5 m, so wavelengths under 1 m are ambiguous: bin 8 has 1.1 m
    // and bin 9 has 0.85 m. Using the 1 m between the outer channels would already cut at bin 5,
    // with 1.85 m.
    s->chanPosX[1] = 0.5f; // 0.5 m apart
    s->chanPosX[2] = 1.0f;
    s->nFreq = 10;
    for (int i = 0; i < 10; ++i) {
        s->freq[i] = 0.1f * (i + 1);
        s->waveNumber[i] = static_cast<float>(kTwoPiD / (3.1 - 0.25 * i)); // wavelengths 3.1 .. 0.85 m
    }
    ComputeAliasingCutoff(*s, 1);
    EXPECT_EQ(9, s->dirCutIdx); // the first wavelength below 1 m
    EXPECT_FLOAT_EQ(1.0f, s->dirCutFreq);
}

TEST(ResultChecks, NonFiniteResultsBecomeMissing)
{
    // One infinite parameter and one coefficient that is not a number, in the last bin used: both
    // kinds have to be caught, and a replacement must set the unreliable flag.
    auto s = NewState();
    s->nFreq = 3;
    s->H3 = std::numeric_limits<float>::infinity();
    s->fourierA2[2] = std::nanf("");
    VoidNonFiniteResults(*s);
    EXPECT_EQ(WAVE_MISSING, s->H3);
    EXPECT_EQ(WAVE_MISSING, s->fourierA2[2]);
    EXPECT_TRUE(s->errFlags & WAVE_ERR_UNRELIABLE);
}

// ---- Pipeline -------------------------------------------------------------------------------------

TEST(Pipeline, MethodAndSpectrumTypeByRequestAndSurfaceTrack)
{
    const auto sea = JonswapSea(2.0, 10.0, 3.3, 30.0, SpreadOffsets(4, 8), 2.0 / 2048);
    // SUV keeps its method only if the surface-track spectrum is asked for and the track is there;
    // else it runs as PUV. MLM_AST likewise falls back to MLM. Request 2 leaves the spectrum to
    // the pipeline, and with MLM the mean pressure decides: type 1 at 25, type 0 at 15.
    const struct {
        int method, request, mask;
        bool loseTrack;
        double meanPress;
        int methodRun, specType, flags;
    } cases[] = {
        {WAVE_METHOD_SUV, 0, 7, false, 8, WAVE_METHOD_PUV, 0, 0},
        {WAVE_METHOD_SUV, 1, 7, false, 8, WAVE_METHOD_PUV, 0, 0},
        {WAVE_METHOD_SUV, 3, 7, false, 8, WAVE_METHOD_SUV, 3, 0},
        {WAVE_METHOD_SUV, 2, 7, true, 8, WAVE_METHOD_PUV, 0, WAVE_ERR_AST_HIGH_LOSS},
        {WAVE_METHOD_MLM_AST, 1, 15, false, 8, WAVE_METHOD_MLM, 1, 0},
        {WAVE_METHOD_MLM_AST, 3, 15, true, 8, WAVE_METHOD_MLM, 0, WAVE_ERR_AST_HIGH_LOSS},
        {WAVE_METHOD_MLM, 2, 7, false, 25, WAVE_METHOD_MLM, 1, 0},
        {WAVE_METHOD_MLM, 2, 7, false, 15, WAVE_METHOD_MLM, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " request " << c.request << " lose "
                                        << c.loseTrack << " depth " << c.meanPress);
        BurstSpec b;
        b.method = c.method;
        b.spectrumType = c.request;
        b.beamMask = c.mask;
        b.meanPress = c.meanPress;
        b.waves = sea;
        SyntheticBurst burst = MakeBurst(b);
        if (c.loseTrack)
            for (WaveSample& smp : burst.samples)
                smp.astDistance1 = 0.0f; // no detections
        const BurstResult r = RunSyntheticBurst(burst);
        ASSERT_TRUE(r.processed);
        EXPECT_EQ(c.methodRun, r.state->methodRun);
        EXPECT_EQ(c.specType, +r.par.spectrumType);
        // The ambiguity flag is masked out because it is not what the case is about; every other
        // flag has to match exactly.
        EXPECT_EQ(c.flags, r.par.errorFlags & ~WAVE_ERR_DIRECTION_AMBIGUITY);
        // An explicit request for the surface-track spectrum is not quietly answered with another
        // one, so the height is missing although the burst counts as processed.
        if (c.request == 3 && c.loseTrack) {
            EXPECT_EQ(WAVE_MISSING, +r.par.Hm0); // no surface-track spectrum: nothing stands
        } else if (r.par.spectrumType != WAVE_SPECTRUM_AST) {
            // Without a surface track the statistical heights are fixed multiples of Hm0: for 2 m
            // they are 2.54 and 3.34 m. The shared relation lets the check hold for whatever Hm0
            // the sea gives.
            EXPECT_FLOAT_EQ(1.27f * r.par.Hm0, r.par.H10);
            EXPECT_FLOAT_EQ(1.67f * r.par.Hm0, r.par.Hmax);
        } else {
            EXPECT_NE(1.27f * r.par.Hm0, +r.par.H10); // from the zero-crossings
        }
        if (c.loseTrack) {
            // The mean zero-crossing period has no substitute from the spectrum, so without a
            // track it stays missing.
            EXPECT_EQ(WAVE_MISSING, +r.par.Tz);
        }
    }
}

TEST(Pipeline, TwoSurfaceSeriesAreAnalysedAtOneLevel)
{
    // A regular 1.5 m, 8 s wave; in the two-series mode the odd samples' distances (the second
    // series) lie 0.3 m further than the even ones'.
    const struct {
        const char* what;
        bool twoSeries;
        double step;
    } cases[] = {{"one series", false, 0.0}, {"two series, 0.3 m apart", true, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BurstSpec b;
        b.method = WAVE_METHOD_SUV;
        b.spectrumType = WAVE_SPECTRUM_AST;
        // An amplitude of 0.75 m at 0.125 Hz is the 1.5 m, 8 s wave.
        b.waves = {{0.125, 0.75, 0.0, 0.0}};
        SyntheticBurst burst = MakeBurst(b);
        if (c.twoSeries)
            burst.config.modeFlags |= WAVE_MODE_AST_TWO_SERIES;
        for (size_t i = 1; i < burst.samples.size(); i += 2) {
            // Both distance fields are moved, so the offset is there whichever of them the mode
            // reads for the odd samples.
            burst.samples[i].astDistance1 += static_cast<float>(c.step);
            burst.samples[i].velocity4OrAst2 += static_cast<float>(c.step);
        }
        const BurstResult r = RunSyntheticBurst(burst);
        ASSERT_TRUE(r.processed);
        EXPECT_NEAR(1.499, r.par.H3, 0.01);
        EXPECT_NEAR(7.98, r.par.Tz, 0.05);
        // 128 waves of 8 s fill 1024 s. An offset left between the series would make the level
        // jump at every sample, adding false crossings near the mean and raising the heights.
        EXPECT_EQ(128, +r.par.zeroCrossings);
    }
}

TEST(Pipeline, RejectedBurstLeavesOnlyNeverProcessed)
{
    BurstSpec b;
    b.waves = {{0.125, 0.5, 0.0, 0.0}};
    SyntheticBurst burst = MakeBurst(b);
    // About 12 percent of the burst is absent, cut off at its end, which is too much for the burst
    // to be accepted.
    burst.samples.resize(1800); // 248 of 2048 missing
    const BurstResult r = RunSyntheticBurst(burst);
    EXPECT_FALSE(r.processed);
    EXPECT_EQ(WAVE_ERR_NEVER_PROCESSED, +r.par.errorFlags);
    EXPECT_EQ(WAVE_MISSING, +r.par.Hm0);
}

TEST(Pipeline, TimeOffsetsByChannelType)
{
    // The pressure offset depends on both the instrument kind and the rate code: kind 3 has 0.17,
    // 0.42 and 0.587 s for codes 2, 1 and 0. Kind 1 has no entry, and the function then returns
    // false, so tau must not be used.
    const struct {
        int kind, rateCode, type, slot;
        bool hasRow;
        double tau;
    } cases[] = {
        {3, 2, WAVE_CHANNEL_VELOCITY, 2, true, 0.125}, {3, 2, WAVE_CHANNEL_AST, 3, true, 0.1875},
        {0, 2, WAVE_CHANNEL_PRESSURE, 3, true, 0.32},  {3, 2, WAVE_CHANNEL_PRESSURE, 3, true, 0.17},
        {3, 1, WAVE_CHANNEL_PRESSURE, 3, true, 0.42},  {3, 0, WAVE_CHANNEL_PRESSURE, 3, true, 0.587},
        {1, 2, WAVE_CHANNEL_PRESSURE, 3, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " rate " << c.rateCode << " type " << c.type);
        auto s = NewState();
        s->kind = c.kind;
        s->rateCode = c.rateCode;
        s->chanType[c.slot] = c.type;
        double tau = -1.0;
        EXPECT_EQ(c.hasRow, ChannelTimeOffset(*s, c.slot, tau));
        if (c.hasRow) {
            EXPECT_DOUBLE_EQ(c.tau, tau);
        }
    }
    // The shift turns a bin's phase by 2 pi f tau, with f the frequency the bin carries.
    auto s = NewState();
    s->kind = 3;
    s->rateCode = 2;
    s->sampleRate = 2.0f;
    s->burstLength = 64;
    s->nChan = 1;
    // The surface track sits in slot 0 here and in slot 3 in the table, yet the offset is 0.1875 s
    // in both: it goes by channel type, not by position.
    s->chanType[0] = WAVE_CHANNEL_AST;
    s->specRe[0][5] = 1.0f; // half index 5 carries bin 4: 4 x 2 / 64 Hz
    CorrectTimeOffsets(*s);
    // Bin 4 is 0.125 Hz, so the turn is 2 pi * 0.125 * 0.1875 = 0.147 rad and the unit value
    // becomes about (0.989, 0.147). Taking the half index 5 for the bin would turn it too far.
    const double phi = 4 * 2.0 / 64 * kTwoPiD * 0.1875;
    EXPECT_NEAR(std::cos(phi), s->specRe[0][5], 1e-6);
    EXPECT_NEAR(std::sin(phi), s->specIm[0][5], 1e-6);
}

TEST(Pipeline, SurfaceTrackSlotFilledForEveryMask)
{
    // SUV with only two beams still has its surface-track slot, which must hold this burst's track.
    const auto sea = JonswapSea(2.0, 10.0, 3.3, 30.0, SpreadOffsets(4, 8), 2.0 / 2048);
    for (int mask : {7, 3}) {
        SCOPED_TRACE(mask);
        BurstSpec b;
        b.method = WAVE_METHOD_SUV;
        b.spectrumType = WAVE_SPECTRUM_AST;
        b.beamMask = mask;
        b.waves = sea;
        const BurstResult r = RunSyntheticBurst(b);
        ASSERT_TRUE(r.processed);
        // The expected direction and height are those the sea was made with; a slot left with old
        // or empty data would pull both away from them.
        EXPECT_NEAR(30.0, r.par.Mdir, 0.5);
        EXPECT_NEAR(2.0, r.par.Hm0, 0.06);
    }
}

} // namespace
} // namespace swellkit
