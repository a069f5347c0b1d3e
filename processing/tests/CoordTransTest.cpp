/*
 * Checks the conversion of velocities between beam, instrument (XYZ) and earth (ENU) coordinates
 * against results worked out from plain trigonometry. HeadMatrix supplies a beam-to-XYZ matrix for
 * 2, 3 or 4 beams, XyzToEnu builds a ready converter, and Apply and ExpectNear run one vector
 * through it and compare. For earth coordinates the order is SetMatrix or SetHeadMatrix first,
 * then SetAttitude, then Transform. Some tests look at m_Combined itself, by value or by shared
 * storage, to see whether a call left the conversion alone.
 */
#include "processing/CoordTrans.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

constexpr double kPi = 3.14159265358979323846;
double Rad(double degrees) { return degrees * kPi / 180.0; }

// The sine is the horizontal part of a beam and the cosine its part along Z. The head matrices and
// the simulated beams use the same pair, so they invert each other.
const double kSin25 = std::sin(Rad(25));
const double kCos25 = std::cos(Rad(25));

// Beam unit vectors of the test heads, pointing away from the instrument: beam angle 25
// degrees from Z, azimuth measured from +X toward +Y.
std::array<double, 3> BeamDirection(double azimuth)
{
    return {kSin25 * std::cos(Rad(azimuth)), kSin25 * std::sin(Rad(azimuth)), kCos25};
}

// Head matrices (beam to XYZ) from the beam geometry, row by row.
//   2 beams at azimuths +45 and -45, horizontal components only;
//   3 beams at 0, 120 and 240;
//   4 beams at 0, 90, 180, 270 with one vertical estimate per opposite pair.
Vec HeadMatrix(int n)
{
    switch (n) {
    case 2: {
        // Here b1 = sin25 (x + y) / sqrt 2 and b2 = sin25 (x - y) / sqrt 2, so x = k (b1 + b2) and
        // y = k (b1 - b2) with k about 1.673.
        const double k = 1.0 / (std::sqrt(2.0) * kSin25);
        return {k, k, k, -k};
    }
    case 3: {
        Vec t(9);
        for (int i = 0; i < 3; ++i) {
            const double az = Rad(120.0 * i);
            // Over three evenly spaced azimuths the squared cosines sum to 3/2 and the plain
            // cosines, sines and mixed products to 0. That makes 2/3 and 1/3 the weights that
            // invert the projection exactly.
            t[0 * 3 + i] = 2 * std::cos(az) / (3 * kSin25);
            t[1 * 3 + i] = 2 * std::sin(az) / (3 * kSin25);
            t[2 * 3 + i] = 1 / (3 * kCos25);
        }
        return t;
    }
    default: {
        // Half the difference of an opposite pair gives the horizontal part, half the sum the
        // vertical: x = (b1 - b3) / (2 sin25), z1 = (b1 + b3) / (2 cos25).
        const double h = 1 / (2 * kSin25), v = 1 / (2 * kCos25);
        return {h, 0, -h, 0, //
                0, h, 0, -h, //
                v, 0, v, 0,  //
                0, v, 0, v};
    }
    }
}

Vec Apply(CCoordTrans& t, const Vec& in)
{
    // Filled with a value that no test expects, so a component that Transform leaves unwritten
    // shows up as a mismatch.
    Vec out(in.size(), -12345.0);
    EXPECT_TRUE(t.Transform(in.data(), out.data()));
    return out;
}

void ExpectNear(const Vec& actual, const Vec& expected, double tolerance, const std::string& what = "")
{
    // A fatal check leaves this helper but not the calling test. It keeps the loop below from
    // reading past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

// An XYZ -> ENU conversion of three components (the head matrix plays no part).
CCoordTrans XyzToEnu(double heading, double pitch, double roll, bool downward = false, int n = 3)
{
    CCoordTrans t;
    const Vec head = HeadMatrix(n);
    EXPECT_TRUE(t.SetMatrix(COORD_XYZ, COORD_ENU, head.data(), downward, n));
    // The attitude comes after the matrix because the downward flag passed above takes effect when
    // the attitude is set.
    EXPECT_TRUE(t.SetAttitude(heading, pitch, roll));
    return t;
}

TEST(CoordTrans, LevelInstrumentPointsItsAxesByTheHeading)
{
    for (double h : {0.0, 30.0, 90.0, 135.0, 180.0, 270.0, 359.5, 360.0}) {
        CCoordTrans t = XyzToEnu(h, 0, 0);
        const std::string at = "heading " + std::to_string(h);
        // Heading counts clockwise from north, so X has the east part sin h and the north part cos
        // h: heading 90 gives (1, 0, 0).
        ExpectNear(Apply(t, {1, 0, 0}), {std::sin(Rad(h)), std::cos(Rad(h)), 0}, 1e-12, at + " +X");
        // Y lies 90 degrees to the left of X (right-handed axes, Z up).
        ExpectNear(Apply(t, {0, 1, 0}), {std::sin(Rad(h - 90)), std::cos(Rad(h - 90)), 0}, 1e-12, at + " +Y");
        ExpectNear(Apply(t, {0, 0, 1}), {0, 0, 1}, 1e-12, at + " +Z");
    }
}

TEST(CoordTrans, HeadingZeroIsExactlyNorth)
{
    CCoordTrans t = XyzToEnu(0, 0, 0);
    // In double precision the cosine of pi/2 is about 6e-17, not 0. Exact equality therefore
    // demands that heading 0 yields clean zeros and ones.
    EXPECT_EQ(t.m_HeadingMatrix(0, 0), 0.0);
    EXPECT_EQ(t.m_HeadingMatrix(0, 1), -1.0);
    const Vec x = Apply(t, {1, 0, 0});
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 1.0);
    const Vec y = Apply(t, {0, 1, 0});
    EXPECT_EQ(y[0], -1.0);
    EXPECT_EQ(y[1], 0.0);

    // 360 goes through cos and sin and lands within rounding of the same place.
    CCoordTrans full = XyzToEnu(360, 0, 0);
    ExpectNear(Apply(full, {1, 0, 0}), {0, 1, 0}, 1e-15);
}

TEST(CoordTrans, PitchRaisesXAndRollRaisesY)
{
    // At heading 90, X is east and Y is north.
    CCoordTrans level = XyzToEnu(90, 0, 0);
    // At this heading the instrument axes coincide with east, north and up, so the matrix must be
    // exactly the identity and the angles below act alone.
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(level.m_Combined(i, j), i == j ? 1.0 : 0.0);

    // A positive angle lifts the axis and a negative one lowers it: pitch 10 turns X into (0.985,
    // 0, 0.174).
    for (double a : {10.0, -20.0, 45.0, 89.0}) {
        CCoordTrans pitched = XyzToEnu(90, a, 0);
        ExpectNear(Apply(pitched, {1, 0, 0}), {std::cos(Rad(a)), 0, std::sin(Rad(a))}, 1e-12, "pitch");
        CCoordTrans rolled = XyzToEnu(90, 0, a);
        ExpectNear(Apply(rolled, {0, 1, 0}), {0, std::cos(Rad(a)), std::sin(Rad(a))}, 1e-12, "roll");
    }
}

TEST(CoordTrans, LookingDownTurnsYAndZ)
{
    for (double h : {90.0, 200.0}) {
        // Looking down is half a turn about X: X keeps its direction, while Y and Z change sign.
        CCoordTrans t = XyzToEnu(h, 0, 0, true);
        ExpectNear(Apply(t, {1, 0, 0}), {std::sin(Rad(h)), std::cos(Rad(h)), 0}, 1e-12, "+X");
        ExpectNear(Apply(t, {0, 1, 0}), {-std::sin(Rad(h - 90)), -std::cos(Rad(h - 90)), 0}, 1e-12, "+Y");
        ExpectNear(Apply(t, {0, 0, 1}), {0, 0, -1}, 1e-12, "+Z");
    }
}

TEST(CoordTrans, DownwardFlagWaitsForTheNextAttitude)
{
    CCoordTrans t = XyzToEnu(90, 0, 0);
    // The flag alone does not touch the matrix built by the last SetAttitude, so the first result
    // must be exact. The next SetAttitude, with the same angles, flips Y and Z.
    t.SetDownward(true);
    ExpectNear(Apply(t, {0, 1, 1}), {0, 1, 1}, 0.0);
    ASSERT_TRUE(t.SetAttitude(90, 0, 0));
    ExpectNear(Apply(t, {0, 1, 1}), {0, -1, -1}, 1e-15);
}

TEST(CoordTrans, Q12WordsAreSixteenBitFractions)
{
    CCoordTrans t;
    // 4096 stands for 1.0, so this matrix keeps the first component and negates the second.
    const int16_t two[] = {4096, 0, 0, -4096};
    ASSERT_TRUE(t.SetHeadMatrix(COORD_BEAM, COORD_XYZ, two, false, 2));
    ExpectNear(Apply(t, {0.5, 0.25}), {0.5, -0.25}, 0.0);

    // 2048 / 4096 is 0.5 and -1024 / 4096 is -0.25. Both are exact in binary, hence the zero
    // tolerance.
    const int16_t three[] = {2048, 0, 0, 0, -1024, 0, 0, 0, 4096};
    ASSERT_TRUE(t.SetHeadMatrix(COORD_BEAM, COORD_XYZ, three, false, 3));
    ExpectNear(Apply(t, {1, 1, 1}), {0.5, -0.25, 1}, 0.0);
}

TEST(CoordTrans, ThreeBeamHeadRecoversTheVelocityFromItsProjections)
{
    // Words rounded from the geometric matrix, as a head configuration stores them.
    const Vec t = HeadMatrix(3);
    // The largest element, 2 / (3 sin25) = 1.577, becomes 6461 and fits the word. Rounding costs
    // at most 1/8192 per element, which the tolerance of 1e-3 below covers.
    int16_t words[9];
    for (int i = 0; i < 9; ++i)
        words[i] = static_cast<int16_t>(std::lround(t[i] * 4096));

    const Vec v = {0.4, -0.3, 0.05};
    Vec beams(3);
    for (int i = 0; i < 3; ++i) {
        // A beam measures the projection of the velocity onto its own direction.
        const auto d = BeamDirection(120.0 * i);
        beams[i] = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    }

    CCoordTrans toXyz, toBeam;
    ASSERT_TRUE(toXyz.SetHeadMatrix(COORD_BEAM, COORD_XYZ, words, false, 3));
    // The same words serve both directions: they always describe beam to XYZ, and the opposite
    // conversion needs their inverse. Neither direction needs an attitude here.
    ASSERT_TRUE(toBeam.SetHeadMatrix(COORD_XYZ, COORD_BEAM, words, false, 3));
    ExpectNear(Apply(toXyz, beams), v, 1e-3, "beam to XYZ");
    ExpectNear(Apply(toBeam, v), beams, 1e-3, "XYZ to beam");
}

TEST(CoordTrans, FourBeamsGiveTwoVerticalEstimates)
{
    // Opposite beam pairs that disagree about the vertical: 0.1 from beams 1 and 3, 0.3 from
    // beams 2 and 4.
    const double vx = 0.5, vy = -0.2, z1 = 0.1, z2 = 0.3;
    const Vec beams = {kSin25 * vx + kCos25 * z1, kSin25 * vy + kCos25 * z2, -kSin25 * vx + kCos25 * z1,
                       -kSin25 * vy + kCos25 * z2};
    const Vec head = HeadMatrix(4);

    CCoordTrans t;
    ASSERT_TRUE(t.SetMatrix(COORD_BEAM, COORD_ENU, head.data(), false, 4));
    EXPECT_TRUE(t.m_FourBeam);
    ASSERT_TRUE(t.SetAttitude(90, 0, 0));
    ExpectNear(Apply(t, beams), {vx, vy, z1, z2}, 1e-12, "level");

    // Pitched: east from the mean vertical, each up from its own.
    const double p = Rad(10);
    // With 10 degrees, east is 0.985 x 0.5 - 0.174 x 0.2 = 0.458, and the two up values are 0.185
    // and 0.382.
    ASSERT_TRUE(t.SetAttitude(90, 10, 0));
    ExpectNear(Apply(t, beams),
               {std::cos(p) * vx - std::sin(p) * (z1 + z2) / 2, vy, std::sin(p) * vx + std::cos(p) * z1,
                std::sin(p) * vx + std::cos(p) * z2},
               1e-12, "pitched");
}

TEST(CoordTrans, TwoBeamsUseTheHorizontalBlock)
{
    CCoordTrans t = XyzToEnu(30, 0, 0, false, 2);
    ExpectNear(Apply(t, {1, 0}), {std::sin(Rad(30)), std::cos(Rad(30))}, 1e-12, "heading");
    // Two components carry no vertical, so the part of X that pitch lifts is lost and the east
    // part shrinks to cos 30 = 0.866.
    t = XyzToEnu(90, 30, 0, false, 2);
    ExpectNear(Apply(t, {1, 0}), {std::cos(Rad(30)), 0}, 1e-12, "pitch");
    t = XyzToEnu(90, 0, 40, false, 2);
    ExpectNear(Apply(t, {0, 1}), {0, std::cos(Rad(40))}, 1e-12, "roll");
}

TEST(CoordTrans, EveryConversionAndItsOppositeReturnTheInput)
{
    const int systems[] = {COORD_ENU, COORD_XYZ, COORD_BEAM};
    const Vec input = {0.3, -0.7, 0.2, 0.25};
    for (int n = 2; n <= 4; ++n)
        for (bool down : {false, true})
            for (int from : systems)
                for (int to : systems) {
                    const std::string what = "n " + std::to_string(n) + (down ? " down " : " up ") +
                                             std::to_string(from) + "->" + std::to_string(to);
                    const Vec head = HeadMatrix(n);
                    CCoordTrans forward, backward;
                    ASSERT_TRUE(forward.SetMatrix(from, to, head.data(), down, n)) << what;
                    ASSERT_TRUE(backward.SetMatrix(to, from, head.data(), down, n)) << what;
                    ASSERT_TRUE(forward.SetAttitude(123.4, 7.5, -4.2)) << what;
                    ASSERT_TRUE(backward.SetAttitude(123.4, 7.5, -4.2)) << what;

                    // Takes the first n components. With four, the vertical estimates 0.2 and 0.25
                    // differ, so the round trip also shows that they stay apart.
                    const Vec v(input.begin(), input.begin() + n);
                    const Vec there = Apply(forward, v);
                    // Equal source and target must copy the input exactly, whatever the attitude.
                    if (from == to)
                        ExpectNear(there, v, 0.0, what);
                    ExpectNear(Apply(backward, there), v, 1e-9, what);
                }
}

TEST(CoordTrans, BeamToEnuEqualsBeamToXyzThenXyzToEnu)
{
    for (int n = 2; n <= 4; ++n)
        for (bool down : {false, true}) {
            const Vec head = HeadMatrix(n);
            CCoordTrans direct, toXyz, xyzToEnu;
            ASSERT_TRUE(direct.SetMatrix(COORD_BEAM, COORD_ENU, head.data(), down, n));
            ASSERT_TRUE(toXyz.SetMatrix(COORD_BEAM, COORD_XYZ, head.data(), down, n));
            ASSERT_TRUE(xyzToEnu.SetMatrix(COORD_XYZ, COORD_ENU, head.data(), down, n));
            // The beam-to-XYZ step gets the attitude too and must not apply it, or the chain would
            // rotate twice.
            for (CCoordTrans* t : {&direct, &toXyz, &xyzToEnu})
                ASSERT_TRUE(t->SetAttitude(250, -6, 12));
            const Vec beams = Vec{0.11, -0.23, 0.37, 0.05}; // n used below
            const Vec b(beams.begin(), beams.begin() + n);
            ExpectNear(Apply(direct, b), Apply(xyzToEnu, Apply(toXyz, b)), 1e-12,
                       "n " + std::to_string(n) + (down ? " down" : " up"));
        }
}

TEST(CoordTrans, BeamCountOutsideTwoToFourChangesNothing)
{
    const Vec head = HeadMatrix(3);
    const int16_t words[25] = {};
    // Five beams would need 25 elements from a head of nine, so the count has to be refused before
    // the matrix is read.
    for (int n : {-1, 0, 1, 5}) {
        CCoordTrans t;
        ASSERT_TRUE(t.SetMatrix(COORD_XYZ, COORD_ENU, head.data(), true, 3));
        // The copy shares its storage with the original, so the check below also notices a rebuild
        // that gives equal numbers.
        const math::matrix before = t.m_Combined;
        EXPECT_FALSE(t.SetMatrix(COORD_BEAM, COORD_XYZ, head.data(), false, n)) << n;
        EXPECT_FALSE(t.SetHeadMatrix(COORD_BEAM, COORD_XYZ, words, false, n)) << n;
        EXPECT_EQ(t.m_Beams, 3);
        EXPECT_EQ(t.m_From, COORD_XYZ);
        EXPECT_EQ(t.m_To, COORD_ENU);
        EXPECT_TRUE(t.m_Downward);
        EXPECT_TRUE(t.m_Combined.shares_storage_with(before));
    }
}

TEST(CoordTrans, SystemCodesOutsideTheThree)
{
    const Vec head = HeadMatrix(3);
    CCoordTrans t;
    // An unknown target converts nothing.
    ASSERT_TRUE(t.SetMatrix(COORD_XYZ, 7, head.data(), false, 3));
    ASSERT_TRUE(t.SetAttitude(45, 3, 4));
    ExpectNear(Apply(t, {1, 2, 3}), {1, 2, 3}, 0.0);

    // An unknown source leaves the conversion as it was.
    ASSERT_TRUE(t.SetMatrix(-1, COORD_ENU, head.data(), false, 3));
    const math::matrix before = t.m_Combined;
    ASSERT_TRUE(t.SetAttitude(45, 3, 4));
    EXPECT_TRUE(t.m_Combined.shares_storage_with(before));
}

TEST(CoordTrans, SingularMatrixKeepsTheConversionAndTellsWhy)
{
    // A head whose second beam contributes nothing.
    const Vec singular = {1, 0, 0.5, 0.2, 0, 0.1, 0.3, 0, 0.4};
    CCoordTrans t;
    EXPECT_EQ(t.GetErrorText(), "");

    // Beam to XYZ needs no inversion.
    EXPECT_TRUE(t.SetMatrix(COORD_BEAM, COORD_XYZ, singular.data(), false, 3));
    EXPECT_EQ(t.GetErrorText(), "");

    // Both conversions need the inverse of the head matrix, whose second column is zero, so its
    // determinant is 0.
    for (int from : {COORD_XYZ, COORD_ENU}) {
        CCoordTrans u;
        EXPECT_FALSE(u.SetMatrix(from, COORD_BEAM, singular.data(), false, 3)) << from;
        EXPECT_EQ(u.GetErrorText(), "Inversion of a singular matrix");
        const math::matrix before = u.m_Combined;
        // The failed conversion stays selected, so a new attitude fails as well and the identity
        // of a fresh object remains in use.
        EXPECT_FALSE(u.SetAttitude(30, 2, 3));
        EXPECT_TRUE(u.m_Combined.shares_storage_with(before));
        ExpectNear(Apply(u, {1, 2, 3}), {1, 2, 3}, 0.0, "identity kept");
    }
}

TEST(CoordTrans, TransformRefusesMissingBuffers)
{
    CCoordTrans t = XyzToEnu(10, 0, 0);
    // The buffer serves as input and as output, so its unchanged first value shows that the
    // refused calls wrote nothing.
    double v[3] = {1, 2, 3};
    EXPECT_FALSE(t.Transform(nullptr, v));
    EXPECT_FALSE(t.Transform(v, nullptr));
    EXPECT_EQ(v[0], 1.0);
}

} // namespace
