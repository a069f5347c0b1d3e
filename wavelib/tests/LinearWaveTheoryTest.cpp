/*
 * Checks wave numbers and sensor transfer functions against linear wave theory evaluated directly
 * in the tests. SolveDispersion turns frequency, depth and current into waveNumber and nFreqUsed,
 * and the transfer functions build on those, so it has to run first. ComputeSensorTransfer gives
 * attenuation by sensor height, and ComputeDirectionalTransfer adds each channel's position and
 * orientation for every direction.
 */
#include "wavelib/src/LinearWaveTheory.h"

#include "wavelib/testsupport/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace swellkit {
namespace {

using test::NewState;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kG = 9.81;
constexpr float kFloor = 0.00033546262790251185f; // exp(-8)

// A state with one analysis frequency per entry and the given depth, current along the wave and
// sensor depth below the surface.
std::unique_ptr<WaveState> DispersionState(std::initializer_list<float> freqs, float depth, float current = 0.0f)
{
    auto s = NewState();
    int i = 0;
    for (float f : freqs) {
        s->freq[i] = f;
        s->currentAlongWave[i] = current;
        ++i;
    }
    // Starts at the full count, so a lower value afterwards comes from SolveDispersion.
    s->nFreq = i;
    s->nFreqUsed = i;
    s->depth = depth;
    return s;
}

// The values satisfy (w - k * U)^2 = g * k * tanh(k * h). For a period of 10 s in 10 m, a
// following current of 0.5 lowers k from 0.068019 to 0.064089, and an opposing one raises it to
// 0.072571.
TEST(SolveDispersion, ReproducesKnownWaveNumbers)
{
    const struct {
        double period, depth, current, k;
    } cases[] = {
        {10, 10, 0, 0.068019},  {8, 20, 0, 0.070762},      {5, 5, 0, 0.207303},
        {4, 100, 0, 0.251519},  {10, 10, +0.5, 0.064089}, {10, 10, -0.5, 0.072571},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "T=" << c.period << " h=" << c.depth << " U=" << c.current);
        auto s = DispersionState({static_cast<float>(1.0 / c.period)}, static_cast<float>(c.depth),
                                 static_cast<float>(c.current));
        SolveDispersion(*s);
        EXPECT_NEAR(c.k, s->waveNumber[0], 1e-6);
        EXPECT_EQ(1, s->nFreqUsed);
    }
}

TEST(SolveDispersion, SatisfiesTheRelationWithoutCurrentAndApproachesDeepWater)
{
    auto s = DispersionState({0.02f, 0.05f, 0.1f, 0.2f, 0.4f, 0.8f}, 30.0f);
    SolveDispersion(*s);
    for (int i = 0; i < s->nFreq; ++i) {
        SCOPED_TRACE(s->freq[i]);
        const double w = kTwoPi * s->freq[i];
        const double k = s->waveNumber[i];
        // The tolerance scales with w * w, because that term grows 1600-fold from 0.02 to 0.8 Hz.
        EXPECT_NEAR(w * w, kG * k * std::tanh(k * 30.0), w * w * 2e-5);
    }
    // At 0.8 Hz k * h is about 77, so tanh is 1 and k reduces to w * w / g.
    const double w = kTwoPi * 0.8;
    EXPECT_NEAR(w * w / kG, s->waveNumber[5], 1e-5 * w * w / kG);
}

TEST(SolveDispersion, StrongOpposingCurrentBlocksFromItsFrequency)
{
    // U < -g/(4w): at 0.3 Hz the limit is -1.30 m/s, at 0.2 Hz -1.95 m/s.
    auto s = DispersionState({0.1f, 0.2f, 0.3f, 0.4f}, 20.0f, -1.5f);
    SolveDispersion(*s);
    // The first blocked frequency, index 2, ends the usable range; it and those above it get wave
    // number 0.
    EXPECT_EQ(2, s->nFreqUsed);
    EXPECT_GT(s->waveNumber[0], 0.0f);
    EXPECT_GT(s->waveNumber[1], 0.0f);
    EXPECT_EQ(0.0f, s->waveNumber[2]);
    EXPECT_EQ(0.0f, s->waveNumber[3]);

    auto following = DispersionState({0.1f, 0.2f, 0.3f, 0.4f}, 20.0f, +1.5f);
    SolveDispersion(*following);
    EXPECT_EQ(4, following->nFreqUsed);
    EXPECT_GT(following->waveNumber[3], 0.0f);
}

TEST(SolveDispersion, DepthNotAboveZeroLeavesNoFrequencyInUse)
{
    // NaN fails both depth <= 0 and depth > 0, so the condition has to be "not above zero" to
    // catch it.
    for (float depth : {0.0f, -3.0f, NAN}) {
        SCOPED_TRACE(depth);
        auto s = DispersionState({0.1f, 0.2f}, depth);
        SolveDispersion(*s);
        EXPECT_EQ(0, s->nFreqUsed);
        EXPECT_EQ(0.0f, s->waveNumber[0]);
        EXPECT_EQ(0.0f, s->waveNumber[1]);
    }
}

// A state ready for the transfer at frequency index 0.
std::unique_ptr<WaveState> TransferState(float f, float depth, float meanPress)
{
    auto s = DispersionState({f}, depth);
    s->meanPress = meanPress;
    // Must follow the depth and frequency setup and precede a transfer call, which reads
    // waveNumber[0].
    SolveDispersion(*s);
    return s;
}

TEST(SensorTransfer, PressureTransferAtHalfAMetreAboveTheBed)
{
    // The sensor sits 10.0 - 9.5 = 0.5 m above the bed, so the expected ratio is cosh(k * 0.5) /
    // cosh(k * 10) = 0.80667.
    auto s = TransferState(0.1f, 10.0f, 9.5f);
    ComputeSensorTransfer(*s, 0);
    EXPECT_NEAR(0.80667, s->pressTransfer[0], 1e-5);
}

TEST(SensorTransfer, AttenuationByHeightAboveTheBed)
{
    auto s = TransferState(0.1f, 10.0f, 9.5f);
    s->nChan = 3;
    s->chanPosZ[0] = 0.0f;   // at the surface
    s->chanPosZ[1] = 10.0f;  // at the bed
    s->chanPosZ[2] = -4.0f;  // sign of the depth is ignored
    ComputeSensorTransfer(*s, 0);
    // With height z = depth - |chanPosZ|, the horizontal transfer is w * cosh(k * z) / sinh(k * h)
    // and the vertical one uses sinh(k * z). Position -4 thus means z = 6.
    const double k = s->waveNumber[0];
    const double w = kTwoPi * 0.1;
    const double sh = std::sinh(k * 10.0);
    EXPECT_NEAR(w * std::cosh(k * 10.0) / sh, s->velTransferH[0], 1e-6);
    EXPECT_NEAR(w, s->velTransferV[0], 1e-6);
    EXPECT_NEAR(w / sh, s->velTransferH[1], 1e-6);
    EXPECT_NEAR(0.0, s->velTransferV[1], 1e-7);
    EXPECT_NEAR(w * std::cosh(k * 6.0) / sh, s->velTransferH[2], 1e-6);
    EXPECT_NEAR(1.0, s->heaveTransferSq[0], 1e-5); // (velTransferV[0] / w)^2 at the surface
}

TEST(SensorTransfer, DeepWaterDrivesTransfersToTheFloorWithoutOverflow)
{
    // k h of about 400 and 800: cosh and sinh of the products overflow a direct evaluation.
    for (float depth : {100.0f, 200.0f}) {
        SCOPED_TRACE(depth);
        auto s = TransferState(1.0f, depth, depth - 0.5f);
        s->nChan = 1;
        s->chanPosZ[0] = depth; // at the bed
        ComputeSensorTransfer(*s, 0);
        // Single precision overflows near an argument of 89 and double near 710. The true ratios
        // are vanishingly small here, so the exp(-8) floor applies exactly.
        EXPECT_EQ(kFloor, s->velTransferH[0]);
        EXPECT_TRUE(std::isfinite(s->velTransferV[0]));
        EXPECT_NEAR(0.0f, s->velTransferV[0], 1e-30);
        EXPECT_EQ(kFloor, s->pressTransfer[0]);
    }
}

TEST(DirectionalTransfer, ByChannelType)
{
    auto s = TransferState(0.125f, 12.0f, 11.0f);
    s->nDir = 8;
    s->nChan = 4;
    s->chanType[0] = WAVE_CHANNEL_AST; // at the origin
    s->chanType[1] = WAVE_CHANNEL_AST;
    s->chanPosX[1] = 3.0f;
    s->chanType[2] = WAVE_CHANNEL_VELOCITY;
    // 0.6 and 0.8 form a unit vector, tilting the beam so that horizontal and vertical motion both
    // contribute.
    s->chanDirX[2] = 0.6f;
    s->chanDirZ[2] = 0.8f;
    s->chanPosZ[2] = 5.0f;
    s->chanPosY[2] = -1.0f;
    s->chanType[3] = WAVE_CHANNEL_PRESSURE;
    ComputeDirectionalTransfer(*s, 0);

    const double k = s->waveNumber[0];
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        const double th = kTwoPi * m / 8;
        EXPECT_DOUBLE_EQ(1.0, s->transferRe[0][m]);
        EXPECT_DOUBLE_EQ(0.0, s->transferIm[0][m]);
        EXPECT_NEAR(std::cos(k * 3.0 * std::cos(th)), s->transferRe[1][m], 1e-12);
        EXPECT_NEAR(std::sin(k * 3.0 * std::cos(th)), s->transferIm[1][m], 1e-12);

        // The channel lies at y = -1, so its phase is k * y * sin(th).
        const std::complex<double> e(std::cos(-k * std::sin(th)), std::sin(-k * std::sin(th)));
        // Horizontal motion is in phase with the surface and fills the real part; vertical motion
        // is a quarter period off and fills the imaginary part with a minus sign.
        const std::complex<double> a(s->velTransferH[2] * 0.6 * std::cos(th), -s->velTransferV[2] * 0.8);
        const std::complex<double> expected = a * e;
        EXPECT_NEAR(expected.real(), s->transferRe[2][m], 1e-6);
        EXPECT_NEAR(expected.imag(), s->transferIm[2][m], 1e-6);

        // At the origin there is no phase, and pressure has no orientation, so the value is real
        // and equal for every direction.
        EXPECT_DOUBLE_EQ(s->pressTransfer[0], s->transferRe[3][m]);
        EXPECT_DOUBLE_EQ(0.0, s->transferIm[3][m]);
    }
}

} // namespace
} // namespace swellkit
