#include "processing/ProfileData.h"

#include "records/RecordHelpers.h"
#include "testsupport/CurrentRecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace testsupport;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Set-up for beams and cells with data in the given system; decodes one XB3RP profile whose
// cells hold the velocities (m/s, [cell][component]) at 0.001 m/s per count.
void Load(CProfileData& p, int beams, int coordinates, const std::vector<std::vector<double>>& cells)
{
    CurrentSetup s;
    s.m_Beams = beams;
    s.m_Cells = static_cast<int>(cells.size());
    s.m_CoordinateSystem = coordinates;
    p.SetSetup(s);
    Xb3rpProfileFields f;
    f.beams = beams;
    f.cells = static_cast<int>(cells.size());
    f.velocity.assign(static_cast<size_t>(beams) * cells.size(), 0);
    for (size_t c = 0; c < cells.size(); ++c)
        for (int b = 0; b < beams && b < static_cast<int>(cells[c].size()); ++b)
            f.velocity[b * cells.size() + c] = static_cast<int16_t>(std::lround(cells[c][b] * 1000));
    ASSERT_TRUE(p.Decode(nullptr, BuildXb3rpProfile(f)));
}

TransformSetup Identity3(double blanking = 0.5, double cellSize = 1.0)
{
    TransformSetup t{};
    t.m_Blanking = blanking;
    t.m_CellSize = cellSize;
    t.m_HeadMatrix[0] = t.m_HeadMatrix[4] = t.m_HeadMatrix[8] = 4096;
    return t;
}

bool SameResults(const CProfileData& a, const CProfileData& b)
{
    return std::memcmp(a.m_CellResult, b.m_CellResult, sizeof a.m_CellResult) == 0;
}

TEST(ProfileData, ResetPlaceholderMatrices)
{
    CProfileData p;
    EXPECT_EQ(p.m_TransformSetup.m_HeadMatrix[0], 1);
    EXPECT_EQ(p.m_TransformSetup.m_HeadMatrix[4], 1);
    EXPECT_EQ(p.m_TransformSetup.m_HeadMatrix[8], 1);
    EXPECT_EQ(p.m_TransformSetup.m_HeadMatrix[1], 0);
    EXPECT_EQ(p.m_TransformSetup.m_ZCellMatrix[8], 1);
    EXPECT_EQ(p.m_WantEnu, 0);
    EXPECT_EQ(p.m_CellSelected[0], 0);
}

TEST(ProfileData, TransformBeforeAnyDecodeChangesNothing)
{
    CProfileData p;
    CurrentSetup s;
    s.m_Cells = 3;
    p.SetSetup(s);
    p.SetTransforms(Identity3());
    p.SelectAll();
    p.m_CellResult[1].m_Distance = 42.0;
    p.m_Cell[0].m_Velocity[0] = 1.0;
    CProfileData before;
    before.Copy(p);
    EXPECT_FALSE(p.Transform(10, 0, 0, false));
    EXPECT_TRUE(SameResults(p, before));
    // Assigning itself keeps it as it was.
    CProfileData& same = p;
    p = same;
    EXPECT_TRUE(SameResults(p, before));
}

TEST(ProfileData, TwoBeamHeadGetsWordEightAndUsesWordsZeroToThree)
{
    CProfileData p;
    Load(p, 2, COORD_BEAM, {{0.2, 0.1}});
    TransformSetup t{};
    // T = [[0.5, -0.5], [1, 1]]; words 4..7 hold values the 2 x 2 conversion must not use.
    const int16_t words[8] = {2048, -2048, 4096, 4096, 999, 999, 999, 999};
    std::copy(words, words + 8, t.m_HeadMatrix);
    p.SetTransforms(t);
    EXPECT_EQ(p.m_TransformSetup.m_HeadMatrix[8], 1);
    p.SelectAll();
    ASSERT_TRUE(p.Transform(0, 0, 0, false));
    EXPECT_NEAR(p.m_CellResult[0].m_Xyz[0], 0.05, 1e-12);   // 0.5 x 0.2 - 0.5 x 0.1
    EXPECT_NEAR(p.m_CellResult[0].m_Xyz[1], 0.3, 1e-12);    // 0.2 + 0.1

    // A word 8 that is set stays; three beams never get the rule.
    CProfileData q;
    Load(q, 2, COORD_BEAM, {{0.2, 0.1}});
    t.m_HeadMatrix[8] = 77;
    q.SetTransforms(t);
    EXPECT_EQ(q.m_TransformSetup.m_HeadMatrix[8], 77);
    CProfileData r;
    Load(r, 3, COORD_BEAM, {{0.2, 0.1, 0}});
    TransformSetup z{};
    r.SetTransforms(z);
    EXPECT_EQ(r.m_TransformSetup.m_HeadMatrix[8], 0);
}

TEST(ProfileData, ZCellUsesItsOwnMatrixAndLiesAtTheBlanking)
{
    CProfileData p;
    Load(p, 3, COORD_BEAM, {{0.1, 0.2, 0.4}, {0.1, 0.2, 0.4}});
    TransformSetup t = Identity3(0.5, 1.0);
    t.m_DistanceOffset = 0.25;
    t.m_HasZCell = 1;
    // Z-cell matrix diag(2, 2, word 0 -> raw 1).
    t.m_ZCellMatrix[0] = t.m_ZCellMatrix[4] = 8192;
    p.SetTransforms(t);
    EXPECT_EQ(p.m_TransformSetup.m_ZCellMatrix[8], 1);
    p.SelectAll();
    ASSERT_TRUE(p.Transform(0, 0, 0, false));
    const ProfileCellResult& z = p.m_CellResult[0];
    EXPECT_DOUBLE_EQ(z.m_Distance, 0.75);                 // blanking + offset
    EXPECT_NEAR(z.m_Xyz[0], 0.2, 1e-12);
    EXPECT_NEAR(z.m_Xyz[1], 0.4, 1e-12);
    EXPECT_NEAR(z.m_Xyz[2], 0.4 / 4096, 1e-15);
    const ProfileCellResult& second = p.m_CellResult[1];
    EXPECT_DOUBLE_EQ(second.m_Distance, 1.75);            // one cell size further
    EXPECT_NEAR(second.m_Xyz[0], 0.1, 1e-12);             // head matrix: identity
    EXPECT_NEAR(second.m_Xyz[2], 0.4, 1e-12);
}

TEST(ProfileData, XyzToEnuFollowsTheHeading)
{
    // +X at heading h points east sin h, north cos h.
    for (double h : {30.0, 135.0, 300.0}) {
        CProfileData p;
        Load(p, 3, COORD_XYZ, {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.5}});
        p.SetTransforms(Identity3());
        p.SelectAll();
        ASSERT_TRUE(p.Transform(h, 0, 0, false));
        const ProfileCellResult& r = p.m_CellResult[0];
        EXPECT_NEAR(r.m_Enu[0], std::sin(h * kPi / 180), 1e-9);
        EXPECT_NEAR(r.m_Enu[1], std::cos(h * kPi / 180), 1e-9);
        EXPECT_NEAR(r.m_Enu[2], 0.0, 1e-9);
        EXPECT_NEAR(r.m_Speed, 1.0, 1e-9);
        EXPECT_NEAR(r.m_Direction, h, 1e-9);
        // XYZ to beam with the identity head, and up stays up.
        EXPECT_NEAR(r.m_Beam[0], 1.0, 1e-12);
        EXPECT_NEAR(p.m_CellResult[1].m_Enu[2], 0.5, 1e-9);
        EXPECT_DOUBLE_EQ(p.m_CellResult[1].m_Distance, 2.5);
    }
    // Looking down, +Z becomes down.
    CProfileData d;
    Load(d, 3, COORD_XYZ, {{0.0, 0.0, 0.5}});
    d.SetTransforms(Identity3());
    d.SelectAll();
    ASSERT_TRUE(d.Transform(90, 0, 0, true));
    EXPECT_NEAR(d.m_CellResult[0].m_Enu[2], -0.5, 1e-9);
}

TEST(ProfileData, OnlyWantedSystemsAreProduced)
{
    // Data in ENU with only ENU wanted: XYZ and beam keep their old values.
    CProfileData p;
    Load(p, 3, COORD_ENU, {{0.3, -0.4, 0.0}});
    p.SetTransforms(Identity3());
    p.m_CellSelected[0] = 1;
    p.m_WantEnu = 1;
    p.m_CellResult[0].m_Xyz[0] = 7.0;
    p.m_CellResult[0].m_Beam[0] = 8.0;
    ASSERT_TRUE(p.Transform(45, 0, 0, false));
    EXPECT_DOUBLE_EQ(p.m_CellResult[0].m_Xyz[0], 7.0);
    EXPECT_DOUBLE_EQ(p.m_CellResult[0].m_Beam[0], 8.0);
    EXPECT_DOUBLE_EQ(p.m_CellResult[0].m_Enu[0], 0.3);
    EXPECT_NEAR(p.m_CellResult[0].m_Speed, 0.5, 1e-12);
    EXPECT_NEAR(p.m_CellResult[0].m_Direction, 180 - std::atan(0.75) * 180 / kPi, 1e-9);

    // Data in beam coordinates with no system wanted: speed and direction from the ENU
    // values left by earlier calls (0 after a reset).
    CProfileData b;
    Load(b, 3, COORD_BEAM, {{0.3, 0.4, 0.0}});
    b.SetTransforms(Identity3());
    b.m_CellSelected[0] = 1;
    ASSERT_TRUE(b.Transform(0, 0, 0, false));
    EXPECT_DOUBLE_EQ(b.m_CellResult[0].m_Beam[1], 0.4);
    EXPECT_DOUBLE_EQ(b.m_CellResult[0].m_Speed, 0.0);
    EXPECT_DOUBLE_EQ(b.m_CellResult[0].m_Direction, 0.0);
    EXPECT_DOUBLE_EQ(b.m_CellResult[0].m_Xyz[0], 0.0);
}

TEST(ProfileData, UnselectedCellsKeepResultsButGetTheDistance)
{
    CProfileData p;
    Load(p, 3, COORD_XYZ, {{1, 0, 0}, {0, 1, 0}});
    p.SetTransforms(Identity3(0.2, 0.5));
    p.SelectAll();
    p.m_CellSelected[1] = 0;
    p.m_CellResult[1].m_Speed = 9.0;
    ASSERT_TRUE(p.Transform(90, 0, 0, false));
    EXPECT_DOUBLE_EQ(p.m_CellResult[1].m_Speed, 9.0);
    EXPECT_DOUBLE_EQ(p.m_CellResult[1].m_Distance, 1.2);
    EXPECT_NEAR(p.m_CellResult[0].m_Enu[0], 1.0, 1e-12);   // heading 90: +X is east
}

TEST(ProfileData, AssignmentRebuildsTheTransforms)
{
    CProfileData a;
    Load(a, 2, COORD_BEAM, {{0.2, 0.1}, {-0.4, 0.3}});
    TransformSetup t{};
    const int16_t words[4] = {2048, -2048, 4096, 4096};
    std::copy(words, words + 4, t.m_HeadMatrix);
    a.SetTransforms(t);
    a.SelectAll();
    ASSERT_TRUE(a.Transform(20, 0, 0, false));

    CProfileData b;   // three beams with placeholder matrices until assigned
    b = a;
    EXPECT_EQ(b.m_Beams, 2);
    EXPECT_EQ(b.m_ActiveCells, 2);
    EXPECT_TRUE(SameResults(a, b));
    EXPECT_EQ(b.m_WantEnu, 1);
    EXPECT_EQ(b.m_TransformSetup.m_HeadMatrix[8], 1);
    // b's own conversions: a fresh transform gives a's results.
    std::fill(std::begin(b.m_CellResult), std::end(b.m_CellResult), ProfileCellResult{});
    ASSERT_TRUE(b.Transform(20, 0, 0, false));
    EXPECT_TRUE(SameResults(a, b));
    EXPECT_NEAR(b.m_CellResult[1].m_Xyz[0], -0.35, 1e-12);   // 0.5 x -0.4 - 0.5 x 0.3
    EXPECT_NEAR(b.m_CellResult[1].m_Xyz[1], -0.1, 1e-12);

    // Changing a afterwards leaves b's conversions alone.
    TransformSetup other = t;
    other.m_HeadMatrix[0] = 4096;
    a.SetTransforms(other);
    ASSERT_TRUE(b.Transform(20, 0, 0, false));
    EXPECT_NEAR(b.m_CellResult[1].m_Xyz[0], -0.35, 1e-12);
}

TEST(ProfileData, SingleBeamLeavesTheConversionsHarmless)
{
    CProfileData p;
    Load(p, 1, COORD_BEAM, {{0.5}});
    p.SetTransforms(Identity3());
    p.SelectAll();
    EXPECT_TRUE(p.Transform(0, 0, 0, false));
    EXPECT_DOUBLE_EQ(p.m_CellResult[0].m_Beam[0], 0.5);
    EXPECT_TRUE(std::isfinite(p.m_CellResult[0].m_Speed));
}

} // namespace

namespace {

TEST(ProfileData, FourBeamsGiveTwoVerticalEstimatesAndTheFlagStays)
{
    CProfileData p;
    Load(p, 4, COORD_BEAM, {{0.0, 0.0, 0.3, 0.5}});
    TransformSetup t{};
    t.m_HeadMatrix[0] = t.m_HeadMatrix[5] = t.m_HeadMatrix[10] = t.m_HeadMatrix[15] = 4096;
    p.SetTransforms(t);
    p.SelectAll();
    ASSERT_TRUE(p.Transform(90, 0, 0, false));
    EXPECT_NEAR(p.m_CellResult[0].m_Enu[2], 0.3, 1e-12);
    EXPECT_NEAR(p.m_CellResult[0].m_Enu[3], 0.5, 1e-12);
    EXPECT_TRUE(p.m_HeadXyzToEnu.m_FourBeam);

    // A later three-beam set-up does not clear the four-beam flag of the conversions.
    Load(p, 3, COORD_BEAM, {{0.1, 0.2, 0.3}});
    p.SetTransforms(Identity3());
    EXPECT_TRUE(p.m_HeadXyzToEnu.m_FourBeam);
    EXPECT_EQ(p.m_HeadXyzToEnu.m_Beams, 3);
}

} // namespace

namespace {

// Cells in XYZ at heading 0 (+X north, +Y west): +X, +X +Y and -Y point to 0, 315 and 90.
void LoadThreeDirections(CProfileData& p)
{
    Load(p, 3, COORD_XYZ, {{1.0, 0.0, 0.0}, {0.5, 0.5, 0.0}, {0.0, -0.2, 0.0}});
    p.SetTransforms(Identity3());
    p.SelectAll();
}

TEST(ProfileData, DirectionsLeftOutUntilCompletedGiveTheSameResults)
{
    CProfileData with, without;
    LoadThreeDirections(with);
    LoadThreeDirections(without);
    without.m_WantDirection = 0;
    for (int c = 0; c < 3; ++c)
        without.m_CellResult[c].m_Direction = -1.0;
    ASSERT_TRUE(with.Transform(0, 0, 0, false));
    ASSERT_TRUE(without.Transform(0, 0, 0, false));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(without.m_CellResult[c].m_Direction, -1.0) << c;
    EXPECT_NEAR(without.m_CellResult[1].m_Speed, std::sqrt(0.5), 1e-12);
    without.CompleteDirections();
    EXPECT_TRUE(SameResults(with, without));
    EXPECT_NEAR(without.m_CellResult[0].m_Direction, 0.0, 1e-9);
    EXPECT_NEAR(without.m_CellResult[1].m_Direction, 315.0, 1e-9);
    EXPECT_NEAR(without.m_CellResult[2].m_Direction, 90.0, 1e-9);
    // Nothing owed after a Transform with directions: completing changes nothing.
    with.m_CellResult[0].m_Direction = 7.0;
    with.CompleteDirections();
    EXPECT_EQ(with.m_CellResult[0].m_Direction, 7.0);
}

// The conversions kept from one ensemble to the next with the same attitude give what a
// fresh set-up gives, and a changed attitude (or orientation) is taken up.
TEST(ProfileData, AttitudeKeptOrChangedGivesTheResultsOfAFreshSetUp)
{
    const struct {
        double heading, pitch, roll;
        bool down;
    } steps[] = {{30, 2, -1, false}, {30, 2, -1, false}, {31, 2, -1, false}, {31, 2, -1, true},
                 {31, 2, -1, true},  {31, 0, 0, true},   {-0.0, 0, 0, false}, {0.0, 0, 0, false}};
    CProfileData kept;
    LoadThreeDirections(kept);
    for (const auto& s : steps) {
        CProfileData fresh;
        LoadThreeDirections(fresh);
        ASSERT_TRUE(kept.Transform(s.heading, s.pitch, s.roll, s.down));
        ASSERT_TRUE(fresh.Transform(s.heading, s.pitch, s.roll, s.down));
        EXPECT_TRUE(SameResults(kept, fresh)) << s.heading << " " << s.down;
    }
    // New transforms are taken up even at the same attitude.
    TransformSetup doubled = Identity3();
    doubled.m_HeadMatrix[0] = 8192;
    kept.SetTransforms(doubled);
    kept.SelectAll();
    ASSERT_TRUE(kept.Transform(0, 0, 0, false));
    CProfileData fresh;
    LoadThreeDirections(fresh);
    fresh.SetTransforms(doubled);
    ASSERT_TRUE(fresh.Transform(0, 0, 0, false));
    EXPECT_TRUE(SameResults(kept, fresh));
    // Data in another system at the same attitude: the conversion they go through is turned
    // (at heading 90 +X points east and +Y north).
    ASSERT_TRUE(kept.Transform(90.0, 0.0, 0.0, false));
    for (int system : {COORD_ENU, COORD_BEAM, COORD_XYZ}) {
        Load(kept, 3, system, {{0.3, -0.4, 0.1}, {0.0, 0.2, 0.0}, {-0.1, 0.0, 0.0}});
        kept.SelectAll();
        CProfileData other;
        Load(other, 3, system, {{0.3, -0.4, 0.1}, {0.0, 0.2, 0.0}, {-0.1, 0.0, 0.0}});
        other.SetTransforms(doubled);
        other.SelectAll();
        ASSERT_TRUE(kept.Transform(90.0, 0.0, 0.0, false));
        ASSERT_TRUE(other.Transform(90.0, 0.0, 0.0, false));
        EXPECT_TRUE(SameResults(kept, other)) << system;
        if (system == COORD_ENU) {
            EXPECT_NEAR(kept.m_CellResult[0].m_Xyz[0], 0.3, 1e-9);
            EXPECT_NEAR(kept.m_CellResult[0].m_Xyz[1], -0.4, 1e-9);
        }
    }
}

} // namespace

namespace {

// The results of every cell taken together must be those of converting each cell on its
// own with the profile's converters, bit for bit: for data in each system, two to four beams,
// with and without a Z-cell, at a tilted attitude, looking up and down, a cell left out and a
// count of cells that is not a whole number of groups.
TEST(ProfileData, CellsTakenTogetherGiveThePerCellResultsBitForBit)
{
    // Invertible heads in Q12 with entries that make every product inexact.
    const int16_t head2[4] = {2048, -2048, 4096, 4096};
    const int16_t head3[9] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};
    const int16_t head4[16] = {2896, 0, -2896, 0, 0, 2896, 0, -2896, 1000, 1000, 1000, 1000, 1000, -1000, 1000, -1000};
    const int16_t zMatrix[9] = {3001, 17, -409, 88, 2877, 311, -5, 60, 4111};
    constexpr int kCells = 13;
    constexpr int kLeftOut = 6;
    constexpr double kSentinel = 7.25;
    for (int system : {COORD_ENU, COORD_XYZ, COORD_BEAM})
        for (int beams : {2, 3, 4})
            for (bool zCell : {false, true})
                for (bool down : {false, true}) {
                    std::vector<std::vector<double>> velocities(kCells);
                    for (int c = 0; c < kCells; ++c)
                        for (int b = 0; b < beams; ++b)
                            velocities[c].push_back(((c * 37 + b * 53) % 201 - 100) * 0.0173);
                    CProfileData p;
                    Load(p, beams, system, velocities);
                    TransformSetup t{};
                    t.m_Blanking = 0.7;
                    t.m_CellSize = 0.35;
                    const int16_t* head = beams == 2 ? head2 : beams == 3 ? head3 : head4;
                    std::copy(head, head + beams * beams, t.m_HeadMatrix);
                    if (zCell) {
                        std::copy(std::begin(zMatrix), std::end(zMatrix), t.m_ZCellMatrix);
                        t.m_HasZCell = 1;
                    }
                    p.SetTransforms(t);
                    p.SelectAll();
                    p.m_CellSelected[kLeftOut] = 0;
                    for (ProfileCellResult& r : p.m_CellResult) {
                        std::fill(std::begin(r.m_Beam), std::end(r.m_Beam), kSentinel);
                        std::fill(std::begin(r.m_Xyz), std::end(r.m_Xyz), kSentinel);
                        std::fill(std::begin(r.m_Enu), std::end(r.m_Enu), kSentinel);
                        r.m_Speed = r.m_Direction = kSentinel;
                    }
                    ASSERT_TRUE(p.Transform(211.3, 4.1, -2.7, down));

                    for (int c = 0; c < kCells; ++c) {
                        SCOPED_TRACE(testing::Message() << "system " << system << " beams " << beams << " z-cell "
                                                        << zCell << " down " << down << " cell " << c);
                        const ProfileCellResult& r = p.m_CellResult[c];
                        if (c == kLeftOut) {
                            EXPECT_EQ(r.m_Xyz[0], kSentinel);
                            EXPECT_EQ(r.m_Speed, kSentinel);
                            continue;
                        }
                        const bool own = zCell && c == 0;
                        CCoordTrans beamToXyz = own ? p.m_ZBeamToXyz : p.m_HeadBeamToXyz;
                        CCoordTrans xyzToBeam = own ? p.m_ZXyzToBeam : p.m_HeadXyzToBeam;
                        CCoordTrans xyzToEnu = own ? p.m_ZXyzToEnu : p.m_HeadXyzToEnu;
                        CCoordTrans enuToXyz = own ? p.m_ZEnuToXyz : p.m_HeadEnuToXyz;
                        double beam[4], xyz[4], enu[4];
                        std::fill(beam, beam + 4, kSentinel);
                        std::fill(xyz, xyz + 4, kSentinel);
                        std::fill(enu, enu + 4, kSentinel);
                        const double* v = p.m_Cell[c].m_Velocity;
                        if (system == COORD_ENU) {
                            std::copy(v, v + 4, enu);
                            ASSERT_TRUE(enuToXyz.Transform(enu, xyz));
                            ASSERT_TRUE(xyzToBeam.Transform(xyz, beam));
                        } else if (system == COORD_XYZ) {
                            std::copy(v, v + 4, xyz);
                            ASSERT_TRUE(xyzToBeam.Transform(xyz, beam));
                            ASSERT_TRUE(xyzToEnu.Transform(xyz, enu));
                        } else {
                            std::copy(v, v + 4, beam);
                            ASSERT_TRUE(beamToXyz.Transform(beam, xyz));
                            ASSERT_TRUE(xyzToEnu.Transform(xyz, enu));
                        }
                        for (int k = 0; k < 4; ++k) {
                            EXPECT_EQ(r.m_Beam[k], beam[k]) << k;
                            EXPECT_EQ(r.m_Xyz[k], xyz[k]) << k;
                            EXPECT_EQ(r.m_Enu[k], enu[k]) << k;
                        }
                        EXPECT_EQ(r.m_Speed, std::sqrt(enu[0] * enu[0] + enu[1] * enu[1]));
                        EXPECT_EQ(r.m_Direction, Atan2Degrees(enu[0], enu[1]));
                        // The numbers are not all trivial: the conversion changed the values.
                        if (c == 1) {
                            EXPECT_NE(system == COORD_ENU ? xyz[0] : enu[0], v[0]);
                        }
                    }
                }
}

// Data in XYZ with only beam values wanted: the speed comes from the ENU values the cells
// keep, for the cells taken together as for the Z-cell on its own.
TEST(ProfileData, CellsTakenTogetherKeepTheirEnuWhenNoneIsWanted)
{
    CProfileData p;
    Load(p, 3, COORD_XYZ, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {-0.3, 0.1, 0.0}});
    TransformSetup t = Identity3();
    t.m_HasZCell = 1;
    t.m_ZCellMatrix[0] = t.m_ZCellMatrix[4] = t.m_ZCellMatrix[8] = 4096;
    p.SetTransforms(t);
    p.m_CellSelected[0] = p.m_CellSelected[1] = p.m_CellSelected[2] = 1;
    p.m_WantBeam = 1;
    for (int c = 0; c < 3; ++c) {
        p.m_CellResult[c].m_Enu[0] = 3.0 * (c + 1);
        p.m_CellResult[c].m_Enu[1] = 4.0 * (c + 1);
    }
    ASSERT_TRUE(p.Transform(0, 0, 0, false));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p.m_CellResult[c].m_Speed, 5.0 * (c + 1)) << c;
        EXPECT_EQ(p.m_CellResult[c].m_Enu[0], 3.0 * (c + 1)) << c;
    }
    EXPECT_NEAR(p.m_CellResult[2].m_Beam[0], -0.3, 1e-12);
    EXPECT_NEAR(p.m_CellResult[1].m_Beam[2], 0.6, 1e-12);
}

} // namespace
