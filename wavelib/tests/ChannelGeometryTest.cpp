/*
 * Drives the burst matrices, the linear solver and the channel set-up with synthetic 64-sample
 * bursts and compares the results with values worked out here. A test fills a state through
 * BurstState, optionally derives reference matrices from it with BuildBurstFrames, then calls
 * RunSetup and reads channel types, directions, positions, spectra and mean current back from the
 * same state. Odd preset values in that state show which fields a set-up leaves alone. The
 * velocity tests feed one motion in several coordinate systems and require matching results, so
 * they need the same noise seed on both sides.
 */
#include "wavelib/src/ChannelGeometry.h"

#include "wavelib/src/SpectralCore.h"
#include "wavelib/testsupport/WaveTestSupport.h"

#include "wavelib/include/Swellkit64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace swellkit {
namespace {

using test::NewState;
using test::TestNoise;

constexpr double kDeg = 3.141592653589793 / 180.0;
// The spectra compared below are half-spectra, so a burst of 64 samples gives 32 real and 32
// imaginary values per slot.
constexpr int kN = 64;            // burst length of the fixtures
constexpr float kCellPos = 5.0f;  // m
constexpr float kMeanPress = 10.0f;
constexpr float kDirOffset = 7.0f;
// Written into spectra and positions before a set-up runs; a slot that still holds it afterwards
// was not touched. A float holds 12345 exactly, so tests may compare it with plain equality.
constexpr float kSentinel = 12345.0f;

// An invertible head matrix of a three-beam head, in units of 1/4096.
constexpr int16_t kHeadMatrix[9] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};

// Taking the arrays by const reference lets a caller pass a braced list, as the identity check
// further down does. The trace text names the entry that differs, since one call makes nine
// comparisons.
void ExpectMatrixNear(const double (&expected)[3][3], const double (&actual)[3][3], double tol)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[r][c], actual[r][c], tol) << "row " << r << " column " << c;
}

// Builds a complete input burst, so a test only names what it varies. The fields preset with odd
// values are outputs of the set-up: tests read them back to tell "written" from "left as it was".
// Matrix, angles and series may still be overwritten by the caller before the set-up runs.
std::unique_ptr<WaveState> BurstState(int kind, int coordSys, int method, int mask, float heading = 0,
                                      float pitch = 0, float roll = 0)
{
    auto s = NewState();
    s->kind = kind;
    s->coordSys = coordSys;
    s->methodRun = method;
    s->beamMask = mask;
    s->heading = heading;
    s->pitch = pitch;
    s->roll = roll;
    s->beamAngle = 25.0f;
    s->burstLength = kN;
    s->cellPos = kCellPos;
    s->meanPress = kMeanPress;
    s->dirOffset = kDirOffset;
    s->headingRef = 123.0f; // as the driver would have set it
    // Stays 99 for methods that do not set the count, and the channel table below expects exactly
    // that number for PUV, SUV and no method.
    s->nVelChan = 99;
    std::memcpy(s->headMatrix, kHeadMatrix, sizeof kHeadMatrix);
    // Marking only the first spectrum value of a channel is enough, because the tests look at
    // entry 0 to decide whether a transform was stored there.
    for (int c = 0; c < kMaxChan; ++c) {
        s->specRe[c][0] = kSentinel;
        s->chanPosX[c] = s->chanPosY[c] = s->chanPosZ[c] = kSentinel;
    }
    // The seed depends on kind, method and mask but not on the coordinate system or the angles.
    // Tests that compare coordinate systems therefore replace the velocity series by ones they
    // have converted themselves.
    TestNoise noise(kind * 100 + method * 10 + mask);
    for (int i = 0; i < kN; ++i) {
        s->press[i] = static_cast<float>(noise.Next());
        s->vel1[i] = static_cast<float>(noise.Next());
        s->vel2[i] = static_cast<float>(noise.Next());
        s->vel3[i] = static_cast<float>(noise.Next());
        s->vel4[i] = static_cast<float>(noise.Next());
    }
    return s;
}

bool RunSetup(WaveState& s)
{
    // The four-beam kind has its own set-up function. Going through this helper keeps the tables
    // below free to mix kinds; a test that needs one particular function calls it directly.
    return s.kind == WAVE_KIND_FOUR_BEAM ? SetupChannelsAndFftFourBeam(s) : SetupChannelsAndFft(s);
}

// ---- Matrices -------------------------------------------------------------------------------

TEST(BurstFrames, HeadingTiltAndVerticalBeam)
{
    // The expected values follow simple rules. Hd is the identity at heading 90 and turns by
    // heading minus 90, so heading 0 gives a quarter turn one way and 180 the other. T depends on
    // pitch and roll only. V does not turn with the heading: roll 90 at heading 180 still gives
    // (1, 0, 0).
    const struct {
        float heading, pitch, roll;
        int16_t firstWord;
        double Hd[3][3];
        double T[3][3];
        double V[3];
    } cases[] = {
        {0, 0, 0, 100, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 1}},
        {90, 90, 0, 100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {0, -1, 0}},
        {180, 0, 90, 100, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {1, 0, 0}},
        {90, 0, 30, 100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{1, 0, 0}, {0, std::cos(30 * kDeg), -0.5}, {0, 0.5, std::cos(30 * kDeg)}},
         {0.5, 0, std::cos(30 * kDeg)}},
        // A first head-matrix word of 9001..9999 turns the vertical beam by 5 degrees more roll.
        {90, 0, 25, 9500, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{1, 0, 0}, {0, std::cos(25 * kDeg), -std::sin(25 * kDeg)}, {0, std::sin(25 * kDeg), std::cos(25 * kDeg)}},
         {0.5, 0, std::cos(30 * kDeg)}},
        {90, 0, 25, 9000, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{1, 0, 0}, {0, std::cos(25 * kDeg), -std::sin(25 * kDeg)}, {0, std::sin(25 * kDeg), std::cos(25 * kDeg)}},
         {std::sin(25 * kDeg), 0, std::cos(25 * kDeg)}},
        {90, 0, 25, -1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, // 65535 as unsigned: not turned
         {{1, 0, 0}, {0, std::cos(25 * kDeg), -std::sin(25 * kDeg)}, {0, std::sin(25 * kDeg), std::cos(25 * kDeg)}},
         {std::sin(25 * kDeg), 0, std::cos(25 * kDeg)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " pitch " << c.pitch << " roll " << c.roll
                                        << " word " << c.firstWord);
        auto s = BurstState(3, COORD_BEAM, WAVE_METHOD_MLM, 7, c.heading, c.pitch, c.roll);
        // Replaces only the first word of the matrix, which serves two purposes at once: it is a
        // matrix coefficient and it decides the extra roll. With 9500 and roll 25, V is expected
        // at 30 degrees while T stays at 25; 9000 lies just outside the range and leaves V at 25.
        s->headMatrix[0] = c.firstWord;
        BurstFrames fr;
        ASSERT_TRUE(BuildBurstFrames(*s, fr));
        ExpectMatrixNear(c.Hd, fr.Hd, 1e-12);
        ExpectMatrixNear(c.T, fr.T, 1e-12);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.V[k], fr.V[k], 1e-7) << k;

        // M = A0 T Hm and W its inverse.
        double a0t[3][3], m[3][3], wm[3][3];
        MultiplyMatrix3(kA0, fr.T, a0t);
        MultiplyMatrix3(a0t, fr.Hm, m);
        ExpectMatrixNear(m, fr.M, 1e-12);
        // Multiplying back to the identity checks the inverse without writing its nine values out
        // for the seven cases. The order is W times M, and a wrong factor order in M is already
        // caught by the comparison before it.
        MultiplyMatrix3(fr.W, fr.M, wm);
        ExpectMatrixNear({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, wm, 1e-12);
        // The coefficient keeps its sign even where the range test reads the word as unsigned: 100
        // becomes 0.0244140625, and -1 becomes -1/4096, not 65535/4096.
        EXPECT_DOUBLE_EQ(c.firstWord / 4096.0, fr.Hm[0][0]);
    }
}

// InvertMatrix works on row-major arrays, writes the inverse to its last argument and replaces the
// right-hand sides by the solution. It returns 0 on success and -1 for a singular matrix, and in
// that case both output arrays must keep their contents.
TEST(InvertMatrix, InvertsAndSolvesOrRefusesSingularMatrices)
{
    // The pivoting case has 0 as its first element, so elimination without a row exchange would
    // divide by zero although the matrix is invertible. In the rank 2 case the second row is twice
    // the first.
    const struct {
        const char* name;
        int n;
        std::vector<double> a;
        bool singular;
    } cases[] = {
        {"3x3", 3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, false},
        {"needs pivoting", 3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, false},
        {"4x4", 4, {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7}, false},
        {"1x1", 1, {0.5}, false},
        {"rank 2", 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}, true},
        {"zero", 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        const int m = 2;
        std::vector<double> b(n * m);
        for (int i = 0; i < n * m; ++i)
            b[i] = i + 1;
        // Prefilled with -7 so that a refused matrix can be shown to leave the output alone. The
        // right-hand sides get the numbers 1 to 2n for the same comparison, and copies of both are
        // taken before the call.
        std::vector<double> inv(n * n, -7.0);
        const auto bIn = b;
        const auto invIn = inv;
        const int result = InvertMatrix(c.a.data(), n, b.data(), m, inv.data());
        if (c.singular) {
            EXPECT_EQ(-1, result);
            EXPECT_EQ(bIn, b);
            EXPECT_EQ(invIn, inv);
            continue;
        }
        ASSERT_EQ(0, result);
        // Both results are tested by multiplying with the original matrix, which needs no expected
        // inverse in the table. This relies on the solver not changing its input, which it
        // receives from a const case.
        for (int r = 0; r < n; ++r) {
            for (int k = 0; k < n; ++k) {
                double sum = 0;
                for (int t = 0; t < n; ++t)
                    sum += c.a[r * n + t] * inv[t * n + k];
                EXPECT_NEAR(r == k ? 1.0 : 0.0, sum, 1e-12) << r << "," << k;
            }
            for (int k = 0; k < m; ++k) { // A (A^-1 B) = B
                double sum = 0;
                for (int t = 0; t < n; ++t)
                    sum += c.a[r * n + t] * b[t * m + k];
                EXPECT_NEAR(bIn[r * m + k], sum, 1e-12);
            }
        }
    }
}

// ---- Channel lists --------------------------------------------------------------------------

std::string ChannelTypes(const WaveState& s)
{
    // Turns the slot list into one letter per channel, in slot order, so a wrong type, count or
    // order fails in a single string comparison. An unknown type becomes '?', which no expected
    // string contains.
    std::string out;
    for (int c = 0; c < s.nChan; ++c)
        out += s.chanType[c] == WAVE_CHANNEL_VELOCITY ? 'V'
               : s.chanType[c] == WAVE_CHANNEL_AST    ? 'A'
               : s.chanType[c] == WAVE_CHANNEL_PRESSURE ? 'P'
                                                        : '?';
    return out;
}

TEST(ChannelList, ByMethodBeamMaskAndKind)
{
    // The low mask bits pick velocities: 13 is binary 1101, so beam bit 1 is missing and the
    // three-beam head yields two. MLM_AST adds the surface track only when its own bit is set, bit
    // 3 for kind 3 and bit 4 for kind 16. SUV adds it without that bit, as masks 3 and 7 show.
    // Pressure comes last in each row.
    const struct {
        int kind, method, mask;
        const char* types;   // channel types in slot order
        int nVelChan;        // 99: not set by this method
        const char* ownFft;  // per slot: 'y' transformed here, 'n' left alone
    } cases[] = {
        // A three-beam head has no fourth velocity: bit 3 adds no channel.
        {3, WAVE_METHOD_MLM, 15, "VVVP", 3, "yyyy"},
        {3, WAVE_METHOD_MLM, 7, "VVVP", 3, "yyyy"},
        {3, WAVE_METHOD_MLM, 13, "VVP", 2, "yyy"},
        {3, WAVE_METHOD_MLM, 5, "VVP", 2, "yyy"},
        {3, WAVE_METHOD_MLM, 8, "P", 0, "y"},
        {0, WAVE_METHOD_MLM, 15, "VVVP", 3, "yyyy"},
        {3, WAVE_METHOD_MLM_AST, 15, "VVVAP", 3, "yyyny"},
        {3, WAVE_METHOD_MLM_AST, 7, "VVVP", 3, "yyyy"},
        {3, WAVE_METHOD_PUV, 7, "VVVP", 99, "yyyy"},
        {3, WAVE_METHOD_PUV, 15, "VVVP", 99, "yyyy"},
        {3, WAVE_METHOD_SUV, 7, "VVVAP", 99, "yyyny"},
        {3, WAVE_METHOD_SUV, 3, "VVAP", 99, "yyny"},
        {1, WAVE_METHOD_PUV, 3, "VVP", 99, "yyy"},
        {16, WAVE_METHOD_MLM, 15, "VVVVP", 4, "yyyyy"},
        {16, WAVE_METHOD_MLM, 31, "VVVVP", 4, "yyyyy"},
        {16, WAVE_METHOD_MLM_AST, 31, "VVVVAP", 4, "yyyyny"},
        {16, WAVE_METHOD_MLM_AST, 15, "VVVVP", 4, "yyyyy"},
        {16, WAVE_METHOD_PUV, 15, "VVVVP", 99, "yyyny"},
        {16, WAVE_METHOD_SUV, 15, "VVVVAP", 99, "yyynny"},
        {16, WAVE_METHOD_SUV, 7, "VVVAP", 99, "yyyny"},
        {3, 0, 7, "P", 99, "y"}, // no method: the pressure channel alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " method " << c.method << " mask " << c.mask);
        auto s = BurstState(c.kind, COORD_ENU, c.method, c.mask);
        ASSERT_TRUE(RunSetup(*s));
        EXPECT_EQ(c.types, ChannelTypes(*s));
        // Because pressure takes the last slot, the number of array channels is also the index of
        // the pressure slot. The direction checks below use it that way.
        EXPECT_EQ(s->nChan - 1, s->nArrayChan);
        EXPECT_EQ(c.nVelChan, s->nVelChan);
        for (int slot = 0; slot < s->nChan; ++slot) {
            SCOPED_TRACE(slot);
            // A slot marked 'n' must still hold the sentinel in its first spectrum value. That
            // applies to the surface-track slot, and for PUV and SUV on kind 16 also to the fourth
            // velocity.
            EXPECT_EQ(c.ownFft[slot] == 'y', s->specRe[slot][0] != kSentinel);
        }
        EXPECT_EQ(0.0f, s->chanDirX[s->nArrayChan]); // the pressure slot has no horizontal direction
        EXPECT_EQ(0.0f, s->chanDirY[s->nArrayChan]);
    }
}

// Which direction each slot receives: rows of W, or V, in the order rows 0..2, V (bit 3), V (bit 0).
TEST(ChannelDirections, HeadMatrixKindsFollowTheDirectionOrder)
{
    // Slots are filled without gaps. Mask 6 has bits 1 and 2 set, so slot 0 receives row 1 and
    // slot 1 receives row 2, not the rows of their own numbers.
    const struct {
        int method, mask;
        const char* sources; // per slot before the pressure slot: '0'..'2' row of W, 'V' vertical
    } cases[] = {
        {WAVE_METHOD_MLM, 15, "012"},
        {WAVE_METHOD_MLM, 6, "12"},
        {WAVE_METHOD_MLM_AST, 15, "012V"},
        {WAVE_METHOD_SUV, 7, "012V"}, // the surface-track slot takes V through bit 0
        {WAVE_METHOD_PUV, 3, "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " mask " << c.mask);
        // Heading, pitch and roll are all non-zero, so the candidate directions differ from one
        // another and a slot filled from the wrong source fails the comparison.
        auto s = BurstState(3, COORD_BEAM, c.method, c.mask, 30, 4, -3);
        BurstFrames fr;
        // The reference matrices are taken before the set-up runs, so nothing the set-up writes
        // into the state can influence the values it is compared with.
        ASSERT_TRUE(BuildBurstFrames(*s, fr));
        ASSERT_TRUE(RunSetup(*s));
        const std::string sources = c.sources;
        ASSERT_EQ(static_cast<int>(sources.size()), s->nArrayChan);
        for (int slot = 0; slot < s->nArrayChan; ++slot) {
            SCOPED_TRACE(slot);
            // The digit character becomes a row index by subtracting '0', so '2' selects row 2.
            const double* d = sources[slot] == 'V' ? fr.V : fr.W[sources[slot] - '0'];
            EXPECT_NEAR(d[0], s->chanDirX[slot], 1e-6);
            EXPECT_NEAR(d[1], s->chanDirY[slot], 1e-6);
            EXPECT_NEAR(d[2], s->chanDirZ[slot], 1e-6);
        }
    }
}

TEST(ChannelDirections, FourBeamFromTheBeamAngle)
{
    const float pitch = 3.0f, roll = -2.0f, beta = 25.0f;
    auto s = BurstState(16, COORD_BEAM, WAVE_METHOD_MLM_AST, 31, 0, pitch, roll);
    ASSERT_TRUE(RunSetup(*s));
    // Tilt changes the angle of a beam from the vertical. With beam angle 25, pitch 3 and roll -2
    // the four angles are 22, 23, 28 and 27 degrees. Beams 0 and 2 face each other and respond to
    // pitch, beams 1 and 3 to roll, and either pair adds up to twice the beam angle, 50.
    const struct {
        double azimuth, inclination;
    } beams[4] = {{90, beta - pitch}, {0, beta + roll}, {-90, beta + pitch}, {180, beta - roll}};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const double az = beams[b].azimuth * kDeg, in = beams[b].inclination * kDeg;
        EXPECT_NEAR(std::cos(az) * std::sin(in), s->chanDirX[b], 1e-6);
        EXPECT_NEAR(std::sin(az) * std::sin(in), s->chanDirY[b], 1e-6);
        EXPECT_NEAR(std::cos(in), s->chanDirZ[b], 1e-6);
    }
    // Slot 4 is the surface track, present because mask 31 sets bit 4. Its direction follows from
    // the tilt alone: roll -2 gives x of about -0.035 and pitch 3 gives y of about -0.052.
    EXPECT_NEAR(std::sin(roll * kDeg), s->chanDirX[4], 1e-6);
    EXPECT_NEAR(-std::sin(pitch * kDeg), s->chanDirY[4], 1e-6);
    EXPECT_NEAR(std::cos(roll * kDeg) * std::cos(pitch * kDeg), s->chanDirZ[4], 1e-6);
}

TEST(ChannelPositions, ByBranchAndChannelType)
{
    // Kind 16 uses the vertical cell height for MLM and MLM_AST but the height along the beam for
    // SUV. A factor of 0 in the last column means it is not checked in that row, while -1 asks for
    // the vertical component of the slot's own direction.
    const struct {
        int kind, coordSys, method, mask;
        const char* rule;       // per slot before pressure: 'v' cell along the beam, 'c' cell vertical,
                                // 'a' surface-track point, '-' no position
        float astVertFactor;    // -1: the vertical component of the surface-track slot
    } cases[] = {
        {3, COORD_BEAM, WAVE_METHOD_MLM, 15, "vvv", 0.0f},
        {3, COORD_BEAM, WAVE_METHOD_MLM_AST, 15, "vvva", -1},
        {3, COORD_ENU, WAVE_METHOD_SUV, 7, "vvva", 1.0f},
        {3, COORD_XYZ, WAVE_METHOD_SUV, 7, "vvva", -1},
        {3, COORD_BEAM, WAVE_METHOD_PUV, 7, "vvv", 1.0f},
        {16, COORD_BEAM, WAVE_METHOD_MLM, 15, "cccc", 0.0f},
        {16, COORD_BEAM, WAVE_METHOD_MLM_AST, 31, "cccca", -1},
        {16, COORD_BEAM, WAVE_METHOD_SUV, 15, "vvvva", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " coord " << c.coordSys << " method " << c.method);
        auto s = BurstState(c.kind, c.coordSys, c.method, c.mask, 20, 5, 4);
        ASSERT_TRUE(RunSetup(*s));
        const std::string rule = c.rule;
        ASSERT_EQ(static_cast<int>(rule.size()), s->nArrayChan);
        for (int slot = 0; slot < s->nArrayChan; ++slot) {
            SCOPED_TRACE(slot);
            // Expected positions are built from the directions the set-up stored, so this test
            // covers only the position rule; whether the directions are right is for the direction
            // tests.
            const float dx = s->chanDirX[slot], dy = s->chanDirY[slot], dz = s->chanDirZ[slot];
            float x = kSentinel, y = kSentinel, z = kSentinel;
            // With mean pressure 10 and cell distance 5, a vertical beam (dz = 1) puts the cell at
            // height 5 under both 'v' and 'c'. At dz = 0.9 rule 'v' gives 5.5 while 'c' stays at
            // 5. The surface point 'a' reaches 0 for dz = 1 and 1 for dz = 0.9.
            switch (rule[slot]) {
            case 'v': x = dx * kCellPos, y = dy * kCellPos, z = kMeanPress - dz * kCellPos; break;
            case 'c': x = dx * kCellPos, y = dy * kCellPos, z = kMeanPress - kCellPos; break;
            case 'a': x = dx * kMeanPress, y = dy * kMeanPress, z = kMeanPress - dz * kMeanPress; break;
            default: break;
            }
            EXPECT_FLOAT_EQ(x, s->chanPosX[slot]);
            EXPECT_FLOAT_EQ(y, s->chanPosY[slot]);
            EXPECT_FLOAT_EQ(z, s->chanPosZ[slot]);
        }
        EXPECT_EQ(kSentinel, s->chanPosX[s->nArrayChan]); // the pressure slot gets no position
        if (c.astVertFactor == -1) {
            // The position of the letter in the rule string is also the slot number: "vvva" gives
            // slot 3 and "cccca" gives slot 4.
            const int astSlot = static_cast<int>(std::string(c.rule).find_first_of("a-"));
            EXPECT_FLOAT_EQ(s->chanDirZ[astSlot], s->astVertFactor);
        } else if (c.astVertFactor != 0.0f) {
            EXPECT_FLOAT_EQ(c.astVertFactor, s->astVertFactor);
        }
    }
}

TEST(ChannelPositions, MlmAstVerticalFactorIsTheTiltedVerticalBeam)
{
    auto s = BurstState(3, COORD_BEAM, WAVE_METHOD_MLM_AST, 15, 0, 6, 4);
    s->headMatrix[0] = 9100; // vertical beam turned by 5 degrees more roll
    ASSERT_TRUE(RunSetup(*s));
    // Roll 4 plus the extra 5 makes 9 degrees, so the factor is 0.9877 times 0.9945, about 0.982.
    // Without the extra roll it would be about 0.992, far outside the tolerance.
    EXPECT_NEAR(std::cos(9 * kDeg) * std::cos(6 * kDeg), s->astVertFactor, 1e-6);
}

// ---- Velocity frames ------------------------------------------------------------------------

// Beam velocities of a random burst and the same motion given in XYZ and ENU.
struct SameMotion {
    std::vector<double> beam[3], xyz[3], enu[3];
};

// Derives the instrument and earth series from one beam series, using the matrices of the given
// state. The state must already carry the heading, tilt and head matrix the set-up will later see,
// or the three forms would no longer describe the same motion.
SameMotion MakeMotion(const WaveState& s)
{
    BurstFrames fr;
    BuildBurstFrames(s, fr);
    SameMotion m;
    TestNoise noise(42);
    for (int i = 0; i < kN; ++i) {
        // The steady parts 0.3 and -0.2 give the mean current something to find. A braced list is
        // evaluated left to right, so the random draws reach the beams in a fixed order, and the
        // constant seed repeats them for the other side of a comparison.
        const double b[3] = {0.3 + noise.Next(), -0.2 + noise.Next(), 0.1 * noise.Next()};
        for (int r = 0; r < 3; ++r) {
            m.beam[r].push_back(b[r]);
            m.xyz[r].push_back(fr.Hm[r][0] * b[0] + fr.Hm[r][1] * b[1] + fr.Hm[r][2] * b[2]);
            m.enu[r].push_back(fr.HdTHm[r][0] * b[0] + fr.HdTHm[r][1] * b[1] + fr.HdTHm[r][2] * b[2]);
        }
    }
    return m;
}

// Narrowing to float happens separately for each coordinate form, so converted series agree only
// to rounding; the comparison of set-ups allows for this. The fourth series keeps the noise from
// BurstState.
void LoadVelocities(WaveState& s, const std::vector<double> (&v)[3])
{
    for (int i = 0; i < kN; ++i) {
        s.vel1[i] = static_cast<float>(v[0][i]);
        s.vel2[i] = static_cast<float>(v[1][i]);
        s.vel3[i] = static_cast<float>(v[2][i]);
    }
}

// What the set-up hands to the estimators: velocity half-spectra, mean current, heading reference.
struct SetupResult {
    std::vector<float> spectra;
    float meanCurrent[3];
    float headingRef;
};

// Runs one complete pass: build the state, express the common motion in the requested coordinates,
// set up, and copy out what is to be compared. Mask 7 selects three velocities, whose real and
// imaginary halves are appended slot by slot, 3 x 2 x 32 = 192 values in total.
SetupResult SetupWith(int kind, int coordSys, int method, float heading)
{
    auto s = BurstState(kind, coordSys, method, 7, heading, 4, -3);
    const SameMotion m = MakeMotion(*s);
    LoadVelocities(*s, coordSys == COORD_BEAM ? m.beam : coordSys == COORD_XYZ ? m.xyz : m.enu);
    // A fatal assertion returns without a value and cannot be used in a function that returns a
    // result, hence the non-fatal form.
    EXPECT_TRUE(RunSetup(*s));
    SetupResult r;
    for (int slot = 0; slot < 3; ++slot) {
        r.spectra.insert(r.spectra.end(), s->specRe[slot], s->specRe[slot] + kN / 2);
        r.spectra.insert(r.spectra.end(), s->specIm[slot], s->specIm[slot] + kN / 2);
    }
    std::copy(s->meanCurrent, s->meanCurrent + 3, r.meanCurrent);
    r.headingRef = s->headingRef;
    return r;
}

void ExpectSameSetup(const SetupResult& a, const SetupResult& b)
{
    // The loop below indexes both vectors by the first one's size, so unequal lengths have to end
    // the comparison here. A fatal failure leaves only this helper; the calling test goes on with
    // its next case.
    ASSERT_EQ(a.spectra.size(), b.spectra.size());
    for (size_t i = 0; i < a.spectra.size(); ++i)
        ASSERT_NEAR(a.spectra[i], b.spectra[i], 2e-5) << "entry " << i;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a.meanCurrent[k], b.meanCurrent[k], 1e-5) << "component " << k;
}

// The same motion given in beam, instrument or earth coordinates reaches the estimators the same way.
TEST(VelocityFrames, CoordinateSystemsAgree)
{
    const struct {
        int method;
        float heading;
        int coordA, coordB;
    } cases[] = {
        {WAVE_METHOD_PUV, 37, COORD_BEAM, COORD_XYZ}, {WAVE_METHOD_PUV, 37, COORD_BEAM, COORD_ENU},
        {WAVE_METHOD_SUV, 37, COORD_BEAM, COORD_XYZ}, {WAVE_METHOD_SUV, 37, COORD_BEAM, COORD_ENU},
        {WAVE_METHOD_MLM, 37, COORD_BEAM, COORD_XYZ}, {WAVE_METHOD_MLM_AST, 37, COORD_BEAM, COORD_XYZ},
        // Earth input is turned back to the beams of an instrument at heading 0.
        {WAVE_METHOD_MLM, 0, COORD_BEAM, COORD_ENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " heading " << c.heading << " coords "
                                        << c.coordA << "/" << c.coordB);
        // Both calls use the same kind, method and heading, so the coordinate system of the input
        // is the only difference between the two results.
        ExpectSameSetup(SetupWith(3, c.coordA, c.method, c.heading), SetupWith(3, c.coordB, c.method, c.heading));
    }
}

TEST(VelocityFrames, HeadingReferenceByMethodAndInput)
{
    // The preset 123 survives only where MLM gets beam or instrument input. MLM with earth input
    // takes the direction offset, 7, and PUV and SUV take it in the rows listed here as well.
    const struct {
        int method, coordSys;
        float headingRef;
    } cases[] = {
        {WAVE_METHOD_MLM, COORD_ENU, kDirOffset}, {WAVE_METHOD_MLM, COORD_XYZ, 123.0f},
        {WAVE_METHOD_MLM, COORD_BEAM, 123.0f},    {WAVE_METHOD_PUV, COORD_BEAM, kDirOffset},
        {WAVE_METHOD_SUV, COORD_XYZ, kDirOffset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " coord " << c.coordSys);
        EXPECT_EQ(c.headingRef, SetupWith(3, c.coordSys, c.method, 50).headingRef);
    }
}

// Four-beam velocities of a level instrument for the given X, Y, Z, as its conversion expects them.
TEST(VelocityFrames, FourBeamCoordinateSystemsAgreeForPuvAndSuv)
{
    for (int method : {WAVE_METHOD_PUV, WAVE_METHOD_SUV}) {
        SCOPED_TRACE(method);
        const double beta = 25 * kDeg;
        // Indexed by the coordinate constants themselves, so these must be three distinct values
        // from 0 to 2. The array is created anew for each method, because the spectra are appended
        // and would otherwise pile up.
        SetupResult results[3];
        for (int coordSys : {COORD_ENU, COORD_XYZ, COORD_BEAM}) {
            auto s = BurstState(16, coordSys, method, 7, 63, 0, 0);
            BurstFrames fr;
            BuildBurstFrames(*s, fr);
            // Restarting the generator with the same seed for each coordinate system makes the
            // three passes describe one motion.
            TestNoise noise(7);
            for (int i = 0; i < kN; ++i) {
                const double xyz[3] = {0.2 + noise.Next(), noise.Next(), 0.05 * noise.Next()};
                double e[3];
                for (int r = 0; r < 3; ++r)
                    e[r] = fr.HdT[r][0] * xyz[0] + fr.HdT[r][1] * xyz[1] + fr.HdT[r][2] * xyz[2];
                const double sb = std::sin(beta), cb = std::cos(beta);
                // Opposite beams see the horizontal motion with opposite sign and the vertical
                // motion with the same sign. For X = 1 and Y = Z = 0 the beams read 0.4226, 0,
                // -0.4226, 0, and the difference of the first and third, divided by twice the
                // sine, returns X.
                const double beams[4] = {xyz[0] * sb + xyz[2] * cb, -xyz[1] * sb + xyz[2] * cb,
                                         -xyz[0] * sb + xyz[2] * cb, xyz[1] * sb + xyz[2] * cb};
                const double* v = coordSys == COORD_ENU ? e : coordSys == COORD_XYZ ? xyz : beams;
                s->vel1[i] = static_cast<float>(v[0]);
                s->vel2[i] = static_cast<float>(v[1]);
                s->vel3[i] = static_cast<float>(v[2]);
                // Earth and instrument input have three components only, so the fourth value is
                // taken from the beam array by name; reading it through the pointer would run past
                // the end of the other two arrays.
                s->vel4[i] = static_cast<float>(coordSys == COORD_BEAM ? beams[3] : 0.0);
            }
            ASSERT_TRUE(RunSetup(*s));
            SetupResult& r = results[coordSys];
            for (int slot = 0; slot < 3; ++slot) {
                r.spectra.insert(r.spectra.end(), s->specRe[slot], s->specRe[slot] + kN / 2);
                r.spectra.insert(r.spectra.end(), s->specIm[slot], s->specIm[slot] + kN / 2);
            }
            std::copy(s->meanCurrent, s->meanCurrent + 3, r.meanCurrent);
        }
        ExpectSameSetup(results[COORD_ENU], results[COORD_XYZ]);
        ExpectSameSetup(results[COORD_ENU], results[COORD_BEAM]);
    }
}

TEST(VelocityFrames, FourBeamMlmKeepsBeamsAndClearsTheMeanCurrent)
{
    auto s = BurstState(16, COORD_ENU, WAVE_METHOD_MLM, 15);
    // Non-zero beforehand, so the zeros expected afterwards prove that the set-up cleared the
    // field.
    s->meanCurrent[0] = s->meanCurrent[1] = s->meanCurrent[2] = 9.0f;
    std::vector<float> v1(s->vel1, s->vel1 + kN);
    ASSERT_TRUE(RunSetup(*s));
    EXPECT_EQ(0.0f, s->meanCurrent[0]);
    EXPECT_EQ(0.0f, s->meanCurrent[2]);
    // Slot 0 is the untouched first series, transformed.
    auto ref = NewState();
    // The transform works in place: afterwards the first half of the array holds the real parts.
    // Running it on a copy taken before the set-up, with a second state, leaves the values under
    // test alone. The same transform on the same input permits an exact comparison.
    RealSeriesFft(*ref, v1.data(), kN);
    EXPECT_EQ(std::vector<float>(v1.begin(), v1.begin() + kN / 2),
              std::vector<float>(s->specRe[0], s->specRe[0] + kN / 2));
}

TEST(ChannelSetup, SingularHeadMatrixIsRefusedAndChangesNothing)
{
    auto s = BurstState(3, COORD_BEAM, WAVE_METHOD_MLM, 7);
    std::memset(s->headMatrix, 0, sizeof s->headMatrix);
    auto before = std::make_unique<WaveState>(*s);
    EXPECT_FALSE(SetupChannelsAndFft(*s));
    // Comparing the whole state byte by byte means the refusal has to come before the first write.
    // A set-up that stored, say, a channel count and then gave up would fail here.
    EXPECT_EQ(0, std::memcmp(before.get(), s.get(), sizeof(WaveState)));

    // The four-beam kind does not use the head matrix.
    auto fourBeam = BurstState(16, COORD_BEAM, WAVE_METHOD_MLM, 7);
    std::memset(fourBeam->headMatrix, 0, sizeof fourBeam->headMatrix);
    EXPECT_TRUE(SetupChannelsAndFftFourBeam(*fourBeam));
}

} // namespace
} // namespace swellkit
