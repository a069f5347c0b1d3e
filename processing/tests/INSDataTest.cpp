/*
 * Checks how CINSData decodes inertial records and how it turns a velocity into east, north and
 * up. Fields gives the input values, BuildInsRecord turns them into bytes, and ParseRecord fills
 * the members that the record's data type carries. Members keep their values from one decode to
 * the next, and RotateToEnu works on the orientation matrix last stored. The refusal tests
 * therefore decode a good record first and then compare what a bad one left behind.
 */
#include "processing/INSData.h"

#include "testsupport/InsRecordBuilder.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::BuildInsRecord;
using testsupport::Bytes;
using testsupport::InsFields;
using testsupport::MakeTime;

constexpr double kPi = 3.14159265358979323846;

// Every member's bytes, to compare a record before and after a refused decode.
std::vector<uint8_t> State(const CINSData& d)
{
    std::vector<uint8_t> s;
    // Adds member by member, so that padding bytes do not enter the comparison. The reference
    // parameter keeps an array's full size. A member not listed below would escape the tests for
    // unchanged state.
    auto add = [&s](const auto& member) {
        const auto* p = reinterpret_cast<const uint8_t*>(&member);
        s.insert(s.end(), p, p + sizeof member);
    };
    add(d.m_Time);
    add(d.m_RecordTime);
    add(d.m_EnsembleCounter);
    add(d.m_Timer);
    add(d.m_Acceleration);
    add(d.m_AngularRate);
    add(d.m_Magnetometer);
    add(d.m_OrientationMatrix);
    add(d.m_DeltaAngle);
    add(d.m_DeltaVelocity);
    add(d.m_MagneticField);
    add(d.m_EnuVelocity);
    add(d.m_Heading);
    add(d.m_Pitch);
    add(d.m_Roll);
    add(d.m_Valid);
    return s;
}

// N comes from the array itself, and a list of another length stops the check before the loop
// could run past the end. The comparison is exact, without tolerance.
template <size_t N>
void ExpectFloats(const float (&actual)[N], std::initializer_list<float> expected, const char* what)
{
    ASSERT_EQ(expected.size(), N);
    size_t i = 0;
    for (float e : expected) {
        EXPECT_EQ(actual[i], e) << what << " " << i;
        ++i;
    }
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Fills each group of values whatever the data type, so a zero found after decoding means that the
// type does not carry that group.
InsFields Fields(uint8_t subType, uint8_t counter = 7)
{
    InsFields f;
    f.subType = subType;
    f.counter = counter;
    f.acceleration = {0.5f, -0.25f, 9.75f};
    f.angularRate = {0.125f, 0.0625f, -2.0f};
    f.magnetometer = {0.3f, -0.4f, 0.5f};
    f.orientation = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    f.deltaAngle = {0.01f, 0.02f, -0.03f};
    f.deltaVelocity = {1.0f, -0.5f, 2.0f};
    f.magneticField = {11.0f, -12.0f, 13.0f};
    // Four different bytes with the top bit set, so a swapped byte order or a sign extension would
    // show.
    f.timer = 0x89ABCDEF;
    return f;
}

// Two different times, so a test can tell which decode set the time.
const SYSTEMTIME kT1 = MakeTime(2024, 5, 6, 7, 8, 9);
const SYSTEMTIME kT2 = MakeTime(2025, 1, 2, 3, 4, 5);

TEST(INSData, ConstructedEmpty)
{
    CINSData d;
    EXPECT_EQ(State(d), std::vector<uint8_t>(State(d).size(), 0));
    EXPECT_EQ(d.WriteLine(), 0); // lines are written by the converter
}

TEST(INSData, EachDataTypeFillsItsOwnValues)
{
    {
        CINSData d;
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xCC))));
        EXPECT_TRUE(SameTime(d.m_Time, kT1));
        EXPECT_TRUE(SameTime(d.m_RecordTime, kT1));
        EXPECT_EQ(d.m_EnsembleCounter, 7u);
        EXPECT_EQ(d.m_Timer, 0x89ABCDEFu);
        EXPECT_EQ(d.m_Valid, 1);
        ExpectFloats(d.m_Acceleration, {0.5f, -0.25f, 9.75f}, "acceleration");
        ExpectFloats(d.m_AngularRate, {0.125f, 0.0625f, -2.0f}, "rate");
        ExpectFloats(d.m_Magnetometer, {0.3f, -0.4f, 0.5f}, "magnetometer");
        ExpectFloats(d.m_OrientationMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "matrix");
        // Fields did set delta angles, but data type 0xCC has no place for them.
        ExpectFloats(d.m_DeltaAngle, {0, 0, 0}, "delta angle");
    }
    {
        CINSData d;
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xD2))));
        EXPECT_EQ(d.m_Timer, 0x89ABCDEFu);
        ExpectFloats(d.m_Acceleration, {0.5f, -0.25f, 9.75f}, "acceleration");
        ExpectFloats(d.m_AngularRate, {0.125f, 0.0625f, -2.0f}, "rate");
        ExpectFloats(d.m_Magnetometer, {0.3f, -0.4f, 0.5f}, "magnetometer");
        // 0xD2 carries the same three vectors as 0xCC but no matrix.
        ExpectFloats(d.m_OrientationMatrix, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "matrix");
    }
    {
        CINSData d;
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xD3))));
        EXPECT_EQ(d.m_Timer, 0x89ABCDEFu);
        ExpectFloats(d.m_DeltaAngle, {0.01f, 0.02f, -0.03f}, "delta angle");
        // g to m/s
        ExpectFloats(d.m_DeltaVelocity, {9.80665f, -4.903325f, 19.6133f}, "delta velocity");
        ExpectFloats(d.m_MagneticField, {11.0f, -12.0f, 13.0f}, "field");
        ExpectFloats(d.m_Acceleration, {0, 0, 0}, "acceleration");
    }
    {
        CINSData d;
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xC3))));
        EXPECT_EQ(d.m_Timer, 0x89ABCDEFu);
        ExpectFloats(d.m_DeltaAngle, {0.01f, 0.02f, -0.03f}, "delta angle");
        // The factor 9.80665 applies to this type as well: -0.5 in the record becomes -4.903325.
        ExpectFloats(d.m_DeltaVelocity, {9.80665f, -4.903325f, 19.6133f}, "delta velocity");
        ExpectFloats(d.m_OrientationMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "matrix");
        ExpectFloats(d.m_MagneticField, {0, 0, 0}, "field");
    }
}

TEST(INSData, ValuesADataTypeDoesNotCarryStay)
{
    CINSData d;
    ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xCC))));
    // 0xD3 carries no acceleration and no matrix, so those of the 0xCC record before it must
    // survive, while timer and counter are replaced.
    InsFields next = Fields(0xD3, 8);
    next.timer = 5;
    ASSERT_TRUE(d.ParseRecord(kT2, BuildInsRecord(next)));
    EXPECT_EQ(d.m_Timer, 5u);
    EXPECT_EQ(d.m_EnsembleCounter, 8u);
    ExpectFloats(d.m_Acceleration, {0.5f, -0.25f, 9.75f}, "acceleration");
    ExpectFloats(d.m_OrientationMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "matrix");
    ExpectFloats(d.m_MagneticField, {11.0f, -12.0f, 13.0f}, "field");
}

TEST(INSData, InnerChecksumOffByOneTakesOnlyTimeAndCounter)
{
    for (uint8_t subType : {uint8_t{0xCC}, uint8_t{0xD2}, uint8_t{0xD3}}) {
        CINSData d;
        // This first record gives the matrix and the timer known values but has no acceleration or
        // magnetic field, which is why those are expected to be 0 below.
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xC3, 1))));
        InsFields bad = Fields(subType, 200);
        bad.orientation = {9, 9, 9, 9, 9, 9, 9, 9, 9};
        bad.acceleration = {4, 4, 4};
        bad.magneticField = {4, 4, 4};
        bad.timer = 99;
        // Only the inner checksum is wrong. The frame still passes, so time and counter are taken
        // before the refusal; a wrong frame checksum would leave even those alone.
        bad.innerChecksumError = 1;
        EXPECT_FALSE(d.ParseRecord(kT2, BuildInsRecord(bad))) << int(subType);
        EXPECT_EQ(d.m_EnsembleCounter, 200u);
        EXPECT_TRUE(SameTime(d.m_Time, kT2));
        EXPECT_TRUE(SameTime(d.m_RecordTime, kT2));
        ExpectFloats(d.m_OrientationMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "matrix");
        ExpectFloats(d.m_Acceleration, {0, 0, 0}, "acceleration");
        ExpectFloats(d.m_MagneticField, {0, 0, 0}, "field");
        EXPECT_EQ(d.m_Timer, 0x89ABCDEFu);
    }
}

TEST(INSData, InnerChecksumCoversSeventySixBytesFromTheDataType)
{
    // Byte 81 (the timer's top byte) lies outside the sum: changing it and the frame checksum
    // still passes; byte 80 lies inside and fails.
    for (const auto& [offset, accepted] : {std::pair{size_t{81}, true}, std::pair{size_t{80}, false}}) {
        InsFields f = Fields(0xCC);
        // The timer takes bytes 78 to 81. The 76 summed bytes run from 5, the data type, to 80, so
        // three timer bytes are covered and the fourth is not.
        f.timer = 0x01020304;
        Bytes r = BuildInsRecord(f);
        r[offset] ^= 0x10;
        const uint16_t sum = [&] {
            // The frame checksum starts at 0xB58C and adds the little-endian 16-bit words, leaving
            // out the last two bytes, which hold the checksum itself.
            uint32_t s = 0xB58C;
            for (size_t i = 0; i + 2 < r.size(); i += 2)
                s += r[i] | (r[i + 1] << 8);
            return static_cast<uint16_t>(s);
        }();
        // With the frame checksum renewed, low byte first, only the inner one can still refuse the
        // record.
        r[84] = static_cast<uint8_t>(sum);
        r[85] = static_cast<uint8_t>(sum >> 8);
        CINSData d;
        EXPECT_EQ(d.ParseRecord(kT1, r), accepted ? TRUE : FALSE) << offset;
    }
}

TEST(INSData, UnknownDataTypeTakesOnlyTimeCounterAndValid)
{
    // The length does not matter for an unknown type: shorter and longer records than the 86 bytes
    // of 0xCC are accepted alike.
    for (size_t total : {size_t{8}, size_t{50}, size_t{120}}) {
        CINSData d;
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xCC, 3))));
        // Taken after the first decode, so it holds real values that a misread record would
        // overwrite.
        std::vector<uint8_t> before = State(d);

        InsFields other = Fields(0xC8, 44);
        other.totalBytes = total;
        ASSERT_TRUE(d.ParseRecord(kT2, BuildInsRecord(other))) << total;
        EXPECT_EQ(d.m_EnsembleCounter, 44u);
        EXPECT_TRUE(SameTime(d.m_Time, kT2));
        EXPECT_TRUE(SameTime(d.m_RecordTime, kT2));
        EXPECT_EQ(d.m_Valid, 1);
        // Put the three back and the rest must be as it was.
        d.m_Time = kT1;
        d.m_RecordTime = kT1;
        d.m_EnsembleCounter = 3;
        EXPECT_EQ(State(d), before);
    }
}

TEST(INSData, DamagedOrShortRecordChangesNothing)
{
    struct Case {
        const char* name;
        Bytes record;
        size_t available; // bytes offered; 0 means the whole record
    };
    // Builds a record of a known type with a length that may not fit it.
    auto sized = [](uint8_t subType, size_t total) {
        InsFields f = Fields(subType, 90);
        f.totalBytes = total;
        return BuildInsRecord(f);
    };
    const Bytes good = BuildInsRecord(Fields(0xCC, 90));
    Bytes otherId = good;
    otherId[1] = 0x70;
    {
        // same words, checksum refreshed for the other id
        uint32_t s = 0xB58C;
        // The same sum as for the frame checksum above. With it renewed, the id alone is the
        // reason for the refusal.
        for (size_t i = 0; i + 2 < otherId.size(); i += 2)
            s += otherId[i] | (otherId[i + 1] << 8);
        otherId[otherId.size() - 2] = static_cast<uint8_t>(s);
        otherId[otherId.size() - 1] = static_cast<uint8_t>(s >> 8);
    }
    testsupport::RecordOptions badSum;
    badSum.badChecksum = true;
    InsFields f = Fields(0xCC, 90);
    const Bytes badFrame = BuildInsRecord(f, badSum);

    // The sized records have lengths that do not belong to their type, both too short and too
    // long. 0xD2 and 0xC3 also come with 86 bytes, the length of 0xCC, so a length valid for
    // another type must not pass.
    const Case cases[] = {
        {"0xCC of 50 bytes", sized(0xCC, 50), 0},
        {"0xCC of 72 bytes", sized(0xCC, 72), 0},
        {"0xCC of 88 bytes", sized(0xCC, 88), 0},
        {"0xD2 of 86 bytes", sized(0xD2, 86), 0},
        {"0xD3 of 48 bytes", sized(0xD3, 48), 0},
        {"0xD3 of 52 bytes", sized(0xD3, 52), 0},
        {"0xC3 of 70 bytes", sized(0xC3, 70), 0},
        {"0xC3 of 86 bytes", sized(0xC3, 86), 0},
        {"frame checksum", badFrame, 0},
        {"another id", otherId, 0},
        {"cut before its end", good, 84},
        {"only the header", good, 4},
        {"nothing", good, 0xFFFF},
    };
    for (const Case& c : cases) {
        CINSData d;
        // Counter 5 and kT1 differ from the 90 and kT2 offered next, so even a partial decode
        // changes the state.
        ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(Fields(0xC3, 5))));
        const std::vector<uint8_t> before = State(d);
        // Offer exactly the bytes available in a buffer of their own, so that ASan sees any
        // read past them.
        const size_t n = c.available == 0 ? c.record.size() : c.available == 0xFFFF ? 0 : c.available;
        std::vector<uint8_t> offered(c.record.begin(), c.record.begin() + n);
        EXPECT_FALSE(d.ParseRecord(kT2, std::span<const uint8_t>(offered.data(), n))) << c.name;
        EXPECT_EQ(State(d), before) << c.name;
    }
}

// ---- rotation -------------------------------------------------------------------------

struct Rotated {
    // East, north, up.
    double enu[3];
    // All three in degrees.
    double heading, pitch, roll;
};

// Besides returning the result, this checks that the record keeps exactly the same numbers in its
// members.
Rotated Rotate(CINSData& d, double x, double y, double z)
{
    Rotated r{};
    const double xyz[3] = {x, y, z};
    EXPECT_TRUE(d.RotateToEnu(xyz, r.enu, r.heading, r.pitch, r.roll));
    EXPECT_EQ(d.m_EnuVelocity[0], r.enu[0]);
    EXPECT_EQ(d.m_EnuVelocity[1], r.enu[1]);
    EXPECT_EQ(d.m_EnuVelocity[2], r.enu[2]);
    EXPECT_EQ(d.m_Heading, r.heading);
    EXPECT_EQ(d.m_Pitch, r.pitch);
    EXPECT_EQ(d.m_Roll, r.roll);
    return r;
}

// Fills the matrix row by row, M11 to M33, without a decode. It takes at most nine values; with
// fewer, the remaining elements keep theirs.
void SetMatrix(CINSData& d, std::initializer_list<float> m)
{
    size_t i = 0;
    for (float v : m)
        d.m_OrientationMatrix[i++] = v;
}

TEST(INSData, RotationBeforeAnyMatrix)
{
    CINSData d;
    // The matrix is still all zeros, so the velocity vanishes. With M31 and M32 both 0 the turn
    // counts as 0, and the heading is 90 - 0 = 90.
    const Rotated r = Rotate(d, 1, 2, 3);
    EXPECT_EQ(r.enu[0], 0.0);
    EXPECT_EQ(r.enu[1], 0.0);
    EXPECT_EQ(r.enu[2], 0.0);
    EXPECT_EQ(r.heading, 90.0);
    EXPECT_EQ(r.pitch, 0.0);
    EXPECT_EQ(r.roll, 0.0);
}

TEST(INSData, IdentityOrientationLooksStraightUp)
{
    // Through a record, as the converter gets it.
    InsFields f = Fields(0xC3);
    f.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CINSData d;
    ASSERT_TRUE(d.ParseRecord(kT1, BuildInsRecord(f)));
    const Rotated r = Rotate(d, 1, 0, 0);
    // Needs a tolerance, because the cosine of 90 degrees comes out near 6e-17 in double
    // precision, not as 0.
    EXPECT_NEAR(r.enu[0], 0.0, 1e-15);
    EXPECT_NEAR(r.enu[1], 0.0, 1e-15);
    EXPECT_NEAR(r.enu[2], 1.0, 1e-15);
    // M33 = 1 is the sine of the pitch, so the X axis points straight up and the whole velocity
    // goes into the third component.
    EXPECT_NEAR(r.pitch, 90.0, 1e-12);
    EXPECT_EQ(r.roll, 0.0); // both elements 0
    EXPECT_NEAR(r.heading, 90.0, 1e-12);
}

TEST(INSData, LevelSensorTurnedAboutItsVertical)
{
    // The orientation of a level sensor whose X points at compass heading 60: the velocity
    // along X goes to east sin 60, north cos 60.
    const double t = 30.0 * kPi / 180.0;
    const auto c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    CINSData d;
    // M31 = -sin 30 and M32 = -cos 30 give a turn of atan2(sin 30, cos 30) = 30 and a heading of
    // 90 - 30 = 60. M33 = 0 makes the pitch 0.
    SetMatrix(d, {0, 0, -1, c, -s, 0, -s, -c, 0});
    const Rotated r = Rotate(d, 1, 0, 0);
    // The matrix elements are single precision, so the result agrees to about seven digits only.
    EXPECT_NEAR(r.enu[0], std::sin(60.0 * kPi / 180.0), 1e-7);
    EXPECT_NEAR(r.enu[1], std::cos(60.0 * kPi / 180.0), 1e-7);
    EXPECT_NEAR(r.enu[2], 0.0, 1e-12);
    EXPECT_NEAR(r.heading, 60.0, 1e-5);
    EXPECT_NEAR(r.pitch, 0.0, 1e-12);
    EXPECT_NEAR(r.roll, 0.0, 1e-12);
}

TEST(INSData, PitchElementJustPastOneIsClamped)
{
    // M33 becomes the sine of the pitch; single precision can carry it past +-1.
    for (float m33 : {1.0000001f, -1.0000001f}) {
        CINSData d;
        // 1.0000001f is stored as the next float above 1. Its arcsine would be NaN and would
        // spread into the rotated velocity.
        SetMatrix(d, {1, 0, 0, 0, 1, 0, 0, 0, m33});
        const Rotated r = Rotate(d, 0, 0, 1);
        ASSERT_FALSE(std::isnan(r.pitch));
        EXPECT_EQ(r.pitch, m33 > 0 ? 90.0 : -90.0);
        EXPECT_FALSE(std::isnan(r.heading));
        EXPECT_FALSE(std::isnan(r.roll));
    }
}

TEST(INSData, HeadingWrapsIntoZeroTo360)
{
    // M31 and M32 set the turn: h = atan2(-M31, -M32), heading = 90 - h wrapped.
    struct Case {
        float m31, m32;
        double heading;
    };
    // About 0.057 degrees, the turn that 0.001 against 1 makes.
    const double small = std::atan(0.001) * 180.0 / kPi;
    // For (-1, 0) the turn is 90 and the heading 0. With M32 = 0.001 the turn passes 90 by the
    // small angle, so 90 - h is negative and 360 is added. With -0.001 it stays just under 90 and
    // nothing is added.
    const Case cases[] = {
        {-1, 0, 0.0},
        {-1, 0.001f, 360.0 - small},
        {-1, -0.001f, small},
        {0, 1, 270.0},
        {1, 0, 180.0},
    };
    for (const Case& c : cases) {
        CINSData d;
        SetMatrix(d, {0, 0, -1, 0, 1, 0, c.m31, c.m32, 0});
        const Rotated r = Rotate(d, 1, 0, 0);
        EXPECT_NEAR(r.heading, c.heading, 1e-5) << c.m31 << " " << c.m32;
        // The range is half open: 360 itself must come out as 0.
        EXPECT_GE(r.heading, 0.0);
        EXPECT_LT(r.heading, 360.0);
    }
}

} // namespace
