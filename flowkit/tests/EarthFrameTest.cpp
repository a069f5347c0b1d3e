// The coordinate-system settings on plane 1: the compass offset turns earth velocities about the
// vertical, tilt compensation taken out turns them to the heading alone; other systems, the flags
// and an ensemble without offset or tilt stay as they were.
#include "flowkit/src/QualityRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using flowkit::QualityState;
using flowkit::RunCurrentQuality;
using flowkit::SetDataInfo;

// Twelve cells of 25 degrees each carry the directions of Ensemble from 0 to 275, so flows into
// each of the four quadrants are tried.
constexpr int kCells = 12;
constexpr double kPi = 3.14159265358979323846;

CurrentDataInfo Info(int beams, int32_t system)
{
    // The record starts as zero bytes, so a field not set below reads as 0 and not as whatever the
    // stack held.
    CurrentDataInfo info;
    std::memset(&info, 0, sizeof info);
    info.cells = kCells;
    info.beams = beams;
    info.coordSystem = system;
    info.beamAngle = 25.0f;
    info.blanking = 0.5f;
    info.cellSize = 1.0f;
    return info;
}

// The default rules; offset in use when it is not 0.
CurrentQualityParams Params(float offset, bool removeTilt)
{
    CurrentQualityParams p;
    std::memset(&p, 0, sizeof p);
    p.lowSnrThreshold = 3.0f;
    p.sideLobeFactor1 = p.sideLobeFactor2 = 0.9f;
    p.echoSpikeThreshold = 70.0f;
    p.velocityVariationFactor = 5.0f;
    p.compassOffset = offset;
    // The switch follows the value: an offset of 0 also turns its use off.
    p.compassOffsetInUse = offset != 0.0f ? 1 : 0;
    p.removeTilt = removeTilt ? 1 : 0;
    p.sideLobeOn = p.lowSnrOn = p.echoSpikeOn = p.velocityVariationOn = 1;
    return p;
}

// Cell c flows toward 25 c degrees at 800 + 10 c counts, rising 5 c counts (a second up of
// -3 c); one cell stands out for the velocity-variation rule.
CurrentEnsemble Ensemble(int beams, float heading, float pitch, float roll)
{
    CurrentEnsemble e;
    std::memset(&e, 0, sizeof e);
    e.heading = heading;
    e.pitch = pitch;
    e.roll = roll;
    e.pressure = 100.0f;
    for (int c = 0; c < kCells; ++c) {
        // The direction counts clockwise from north, so the east part takes the sine and the north
        // part the cosine. Cell 2 flows toward 50 degrees at 820 counts: east 628, north 527.
        const double d = 25.0 * c * kPi / 180.0, speed = 800 + 10 * c;
        const int16_t v[4] = {static_cast<int16_t>(std::lround(speed * std::sin(d))),
                              static_cast<int16_t>(std::lround(speed * std::cos(d))), static_cast<int16_t>(5 * c),
                              static_cast<int16_t>(-3 * c)};
        for (int b = 0; b < beams; ++b) {
            e.noise[b] = 20;
            // Amplitudes fall evenly from 150 to 128 over a noise of 20. The weakest cell still
            // has 108 x 0.43 = 46.4 dB, and each inner cell equals the mean of its neighbours, so
            // neither the SNR nor the echo-spike rule flags a cell.
            e.amplitude[b][c] = static_cast<uint8_t>(150 - 2 * c);
            // Cell 7 gets 9000 in its first component instead of 870 sin 175 = 76. With its north
            // part of -867 the length is about 9042, which fits the 16-bit counts whichever way it
            // is turned.
            e.velocity[b][c] = b == 0 && c == 7 ? int16_t{9000} : v[b];
        }
    }
    return e;
}

struct Outcome {
    CurrentQualityFlags flags;
    CurrentQualityResult result;
};

// Each call has its own state, so no run depends on an earlier one. The set-up must come first: a
// state without it rejects every cell and gives no velocities.
Outcome Quality(const CurrentDataInfo& info, const CurrentQualityParams& p, const CurrentEnsemble& e)
{
    QualityState state;
    SetDataInfo(state, &info);
    Outcome r;
    RunCurrentQuality(state, &p, &e, &r.flags, &r.result);
    return r;
}

// Passing east before north makes atan2 count clockwise from north. It yields -180 to 180, and
// negative angles move up a full turn: due west gives -90, returned as 270.
double Direction(double east, double north)
{
    const double d = std::atan2(east, north) * 180.0 / kPi;
    return d < 0 ? d + 360.0 : d;
}

// The remainder lies within -180 to 180, so full turns drop out. Direction 275 with offset 200
// makes 475, and a measured 115 differs from it by -360, which becomes 0.
double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(CompassOffset, TurnsEveryEarthDirectionByTheOffset)
{
    for (float offset : {30.0f, -12.5f, 200.0f}) {
        SCOPED_TRACE(offset);
        const CurrentEnsemble e = Ensemble(3, 75.0f, 4.0f, -3.0f);
        const Outcome before = Quality(Info(3, FLOWKIT_COORD_ENU), Params(0.0f, true), e);
        const Outcome after = Quality(Info(3, FLOWKIT_COORD_ENU), Params(offset, true), e);
        for (int c = 0; c < kCells; ++c) {
            const double e0 = before.result.velocity[0][c], n0 = before.result.velocity[1][c];
            const double e1 = after.result.velocity[0][c], n1 = after.result.velocity[1][c];
            // The records are packed: their members are read into values before they are compared.
            const int recorded = e.velocity[0][c];
            EXPECT_EQ(recorded, e0) << "no offset: as recorded";
            // Rounding both components to whole counts shifts the end of the vector by at most
            // 0.71 counts. At speeds near 800 that is about 0.05 degrees, hence the limit of 0.1,
            // and the length limit of 1 count below.
            EXPECT_NEAR(0.0, AngleDiff(Direction(e1, n1), Direction(e0, n0) + offset), 0.1) << "cell " << c;
            EXPECT_NEAR(std::hypot(e0, n0), std::hypot(e1, n1), 1.0) << "cell " << c;
            const float up0 = before.result.velocity[2][c], up1 = after.result.velocity[2][c];
            EXPECT_EQ(up0, up1) << "the up stays";
            EXPECT_EQ(e1, std::nearbyint(e1)) << "whole counts";
        }
        EXPECT_EQ(0, std::memcmp(&before.flags, &after.flags, sizeof before.flags)) << "the rules see the record";
    }
}

TEST(RemoveTilt, OffTakesTheTiltOutOfTheEarthVelocities)
{
    // At heading 90 the instrument's X points east. A flow of 1000 counts along X with the head
    // pitched 20 degrees was recorded as east 1000 cos 20, up 1000 sin 20; without tilt
    // compensation it is 1000 counts east again, and the offset turns that too.
    const double p = 20.0 * kPi / 180.0;
    CurrentEnsemble e = Ensemble(3, 90.0f, 20.0f, 0.0f);
    for (int c = 0; c < kCells; ++c) {
        // The loop replaces the velocities of every cell, the 9000 at cell 7 included, so that one
        // expected triple fits all cells.
        e.velocity[0][c] = static_cast<int16_t>(std::lround(1000 * std::cos(p)));
        e.velocity[1][c] = 0;
        e.velocity[2][c] = static_cast<int16_t>(std::lround(1000 * std::sin(p)));
    }
    const struct {
        const char* what;
        float offset;
        bool removeTilt;
        double east, north, up;
    } cases[] = {
        {"compensated", 0.0f, true, 940, 0, 342},
        {"tilt taken out", 0.0f, false, 1000, 0, 0},
        {"tilt taken out, offset 90", 90.0f, false, 0, -1000, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Outcome r = Quality(Info(3, FLOWKIT_COORD_ENU), Params(k.offset, k.removeTilt), e);
        for (int c = 0; c < kCells; ++c) {
            // The inputs are rounded to 940 and 342, so turning them back gives 1000.28 east and
            // -0.12 up; the limit of 1 count allows for that.
            EXPECT_NEAR(k.east, r.result.velocity[0][c], 1.0) << c;
            EXPECT_NEAR(k.north, r.result.velocity[1][c], 1.0) << c;
            EXPECT_NEAR(k.up, r.result.velocity[2][c], 1.0) << c;
        }
    }
}

TEST(CoordinateSettings, LeaveWhatTheyDoNotApplyTo)
{
    // The first three rows ask for both an offset and tilt removal, so only the coordinate system
    // or the single component can hold the turn back. The last two are earth velocities with
    // nothing to turn by.
    const struct {
        const char* what;
        int beams;
        int32_t system;
        float offset, pitch, roll;
        bool removeTilt;
    } cases[] = {
        {"XYZ velocities", 3, FLOWKIT_COORD_XYZ, 30.0f, 5.0f, 5.0f, false},
        {"beam velocities", 4, FLOWKIT_COORD_BEAM, 30.0f, 5.0f, 5.0f, false},
        {"one component", 1, FLOWKIT_COORD_ENU, 30.0f, 5.0f, 5.0f, false},
        {"no tilt to take out", 3, FLOWKIT_COORD_ENU, 0.0f, 0.0f, 0.0f, false},
        {"tilt compensation kept", 4, FLOWKIT_COORD_ENU, 0.0f, 8.0f, -6.0f, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const CurrentEnsemble e = Ensemble(k.beams, 33.0f, k.pitch, k.roll);
        const Outcome r = Quality(Info(k.beams, k.system), Params(k.offset, k.removeTilt), e);
        // The comparison can be exact because a float holds every 16-bit integer.
        for (int b = 0; b < k.beams; ++b)
            for (int c = 0; c < kCells; ++c)
                ASSERT_EQ(static_cast<float>(e.velocity[b][c]), r.result.velocity[b][c]) << b << " " << c;
    }
}

TEST(CoordinateSettings, TwoAndFourComponents)
{
    {
        SCOPED_TRACE("two beams: east and north turn, the up taken as 0");
        const CurrentEnsemble e = Ensemble(2, 10.0f, 0.0f, 0.0f);
        const Outcome r = Quality(Info(2, FLOWKIT_COORD_ENU), Params(90.0f, true), e);
        for (int c = 0; c < kCells; ++c) {
            // A quarter turn clockwise makes the old north the new east and the old east the new
            // south: cell 2 goes from (628, 527) to (527, -628).
            EXPECT_NEAR(e.velocity[1][c], r.result.velocity[0][c], 0.5) << c;
            EXPECT_NEAR(-e.velocity[0][c], r.result.velocity[1][c], 0.5) << c;
        }
    }
    {
        SCOPED_TRACE("four beams: the second up changes as the first");
        const CurrentEnsemble e = Ensemble(4, 90.0f, 20.0f, 0.0f);
        const Outcome r = Quality(Info(4, FLOWKIT_COORD_ENU), Params(0.0f, false), e);
        // Cell 0 flows due north with no up. At heading 90 the pitch mixes only east and up, so
        // its rise would be 0 and fail the check below. Cell 1, with 342 east and 5 up, changes by
        // about -117.
        for (int c = 1; c < kCells; ++c) {
            const double rise = r.result.velocity[2][c] - e.velocity[2][c];
            EXPECT_GT(std::fabs(rise), 10.0) << c;
            EXPECT_NEAR(e.velocity[3][c] + rise, r.result.velocity[3][c], 1.0) << c;
        }
    }
    {
        SCOPED_TRACE("held within the 16-bit counts");
        CurrentEnsemble e = Ensemble(3, 0.0f, 0.0f, 0.0f);
        // Equal components point to 45 degrees, and the offset turns them to due east with a
        // length of about 46340. That exceeds the largest 16-bit count, so east stops at 32767
        // while north comes to 0.
        e.velocity[0][0] = e.velocity[1][0] = 32767;
        const Outcome r = Quality(Info(3, FLOWKIT_COORD_ENU), Params(45.0f, true), e);
        const float first = r.result.velocity[0][0];
        EXPECT_EQ(32767.0f, first);
        EXPECT_NEAR(0.0f, r.result.velocity[1][0], 1.0f);
    }
}

} // namespace
