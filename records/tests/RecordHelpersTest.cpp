/*
 * Checks the record helpers against results worked out beforehand: packed-decimal clocks,
 * instrument noise levels, beam and seawater formulas, directions, text fields, checksums,
 * rounding and the search for an amplitude peak. Most tests walk a local table of inputs and
 * expected results and name the current row in the trace, so a failing row can be found without a
 * debugger. The tests share no state; small builders make clocks and synthetic beams for them.
 * Output buffers are often filled with a marker value or given guard bytes, so that a field left
 * unwritten or a write past the end changes the result.
 */
#include "records/RecordHelpers.h"

#include "platform/ByteAccess.h"
#include "records/InstrumentType.h"
#include "records/RecordFrame.h"
#include "testsupport/core/TestTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using testsupport::MakeTime;

// Takes the fields in calendar order, whereas a record stores minute, second, day, hour, year,
// month. The arguments are already packed decimal, so the year 2024 is passed as 0x24 and not as
// 24.
BcdClock MakeClock(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second)
{
    BcdClock c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

// Comparing raw bytes works as long as the struct holds nothing beyond the six values MakeClock
// sets; padding or a further field would be compared uninitialised.
bool SameClock(const BcdClock& a, const BcdClock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- BCD conversions ----------------------------------------------------------------------

TEST(BcdConversion, BcdToByte)
{
    // The byte as a whole is limited first, then the high nibble counts ten times and the low
    // nibble once: 0x1F gives 1 x 10 + 15 = 25. A bad low digit therefore turns into a plausible
    // number, and rejecting bad dates is left to the date conversion tested below.
    const struct {
        BYTE in;
        BYTE expected;
    } cases[] = {
        {0x00, 0},  {0x09, 9},  {0x10, 10}, {0x59, 59}, {0x99, 99},
        {0x9A, 99}, // limited to 0x99 first
        {0xFF, 99}, {0xA0, 99},
        {0x1F, 25}, // nibbles above 9 are not rejected
        {0x0C, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=0x" << std::hex << int(c.in));
        EXPECT_EQ(c.expected, BcdToByte(c.in));
    }
}

TEST(BcdConversion, ByteToBcd)
{
    // The cut to 8 bits comes before the limit of 99. With the order reversed, 256 would give 0x99
    // instead of 0x00. 0x163 keeps 0x63, which is 99 and needs no limiting.
    const struct {
        unsigned in;
        BYTE expected;
    } cases[] = {
        {0, 0x00},    {7, 0x07},    {10, 0x10},   {59, 0x59}, {99, 0x99},
        {100, 0x99},  {255, 0x99},  // limited to 99
        {256, 0x00},  {0x163, 0x99}, // only the low 8 bits count
        {2024, 0x99}, // 2024 & 0xFF = 232
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=" << c.in);
        EXPECT_EQ(c.expected, ByteToBcd(c.in));
    }
}

TEST(BcdConversion, RoundTripsEveryTwoDigitValue)
{
    // Stops at 99 because larger values do not survive the trip: 100 is limited to 0x99 and comes
    // back as 99.
    for (unsigned v = 0; v <= 99; ++v)
        EXPECT_EQ(v, BcdToByte(ByteToBcd(v))) << v;
}

// ---- Clock conversions --------------------------------------------------------------------

TEST(BcdClockTest, LayoutMatchesRecordOrder)
{
    // Six different values, so that two swapped fields cannot cancel out.
    const BYTE raw[6] = {0x45, 0x07, 0x15, 0x13, 0x24, 0x03};
    const BcdClock c = ReadBcdClock(raw);
    EXPECT_EQ(0x45, c.minute);
    EXPECT_EQ(0x07, c.second);
    EXPECT_EQ(0x15, c.day);
    EXPECT_EQ(0x13, c.hour);
    EXPECT_EQ(0x24, c.year);
    EXPECT_EQ(0x03, c.month);

    // One guard byte on each side of the six written shows that the write neither starts early nor
    // runs on. Starting at offset 1 also lets the clock be written at an address with no
    // particular alignment.
    BYTE back[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    WriteBcdClock(back + 1, c);
    EXPECT_EQ(0, std::memcmp(raw, back + 1, 6));
    EXPECT_EQ(0xEE, back[0]);
    EXPECT_EQ(0xEE, back[7]);
}

TEST(BcdClockTest, ToSystemTimeAppliesTheCenturyRule)
{
    // Two-digit years from 90 up belong to the 1900s and those below to the 2000s. The rows 0x89
    // and 0x90 sit on either side of that switch.
    const struct {
        BYTE year;
        WORD expectedYear;
    } cases[] = {
        {0x00, 2000}, {0x24, 2024}, {0x89, 2089}, {0x90, 1990}, {0x99, 1999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "year=0x" << std::hex << int(c.year));
        SYSTEMTIME st;
        // Filling with 0xFF makes a field the conversion forgets to set stand out, including the
        // day of the week, which has to be written as 0.
        std::memset(&st, 0xFF, sizeof st);
        BcdClockToSystemTime(st, MakeClock(c.year, 0x12, 0x31, 0x23, 0x59, 0x58), 789);
        EXPECT_EQ(c.expectedYear, st.wYear);
        EXPECT_EQ(12, st.wMonth);
        EXPECT_EQ(31, st.wDay);
        EXPECT_EQ(23, st.wHour);
        EXPECT_EQ(59, st.wMinute);
        EXPECT_EQ(58, st.wSecond);
        EXPECT_EQ(789, st.wMilliseconds);
        EXPECT_EQ(0, st.wDayOfWeek);
    }
}

TEST(BcdClockTest, ToOleDateTime)
{
    // Out-of-range fields must be refused, not carried over into the next month or day. The month
    // 0x1F reads as 25 under the nibble rule and so fails as a month, while its digits alone are
    // not what gets it refused.
    const struct {
        const char* name;
        BcdClock clock;
        bool valid;
        SYSTEMTIME expected; // fields of a valid result
    } cases[] = {
        {"2089", MakeClock(0x89, 0x06, 0x15, 0x10, 0x20, 0x30), true, MakeTime(2089, 6, 15, 10, 20, 30)},
        {"1990", MakeClock(0x90, 0x01, 0x01, 0x00, 0x00, 0x00), true, MakeTime(1990, 1, 1, 0, 0, 0)},
        {"leap day", MakeClock(0x24, 0x02, 0x29, 0x23, 0x59, 0x59), true, MakeTime(2024, 2, 29, 23, 59, 59)},
        {"month 13", MakeClock(0x24, 0x13, 0x01, 0x00, 0x00, 0x00), false, {}},
        {"month 0", MakeClock(0x24, 0x00, 0x01, 0x00, 0x00, 0x00), false, {}},
        {"Feb 29 of a common year", MakeClock(0x23, 0x02, 0x29, 0x00, 0x00, 0x00), false, {}},
        {"Apr 31", MakeClock(0x23, 0x04, 0x31, 0x00, 0x00, 0x00), false, {}},
        {"day 0", MakeClock(0x23, 0x04, 0x00, 0x00, 0x00, 0x00), false, {}},
        {"hour 24", MakeClock(0x23, 0x04, 0x01, 0x24, 0x00, 0x00), false, {}},
        {"minute 60", MakeClock(0x23, 0x04, 0x01, 0x00, 0x60, 0x00), false, {}},
        {"second 60", MakeClock(0x23, 0x04, 0x01, 0x00, 0x00, 0x60), false, {}},
        {"month nibble 0x1F", MakeClock(0x23, 0x1F, 0x01, 0x00, 0x00, 0x00), false, {}},
        {"all 0x99", MakeClock(0x99, 0x99, 0x99, 0x99, 0x99, 0x99), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DATE d = BcdClockToOleDateTime(c.clock);
        if (!c.valid) {
            // 0.0 stands for "no valid time". It is also midnight of 1899-12-30, but two-digit
            // years cover 1990 to 2089, so no valid clock can produce it.
            EXPECT_EQ(0.0, d);
            continue;
        }
        // Turning the date back into fields avoids comparing day fractions, which most times of
        // day cannot hold exactly in binary. The conversion is asserted because the fields would
        // be uninitialised if it failed.
        SYSTEMTIME st;
        ASSERT_TRUE(VariantTimeToSystemTime(d, &st));
        EXPECT_EQ(c.expected.wYear, st.wYear);
        EXPECT_EQ(c.expected.wMonth, st.wMonth);
        EXPECT_EQ(c.expected.wDay, st.wDay);
        EXPECT_EQ(c.expected.wHour, st.wHour);
        EXPECT_EQ(c.expected.wMinute, st.wMinute);
        EXPECT_EQ(c.expected.wSecond, st.wSecond);
    }
    // Days since 1899-12-30 with the time of day as the fraction.
    EXPECT_DOUBLE_EQ(36526.5, BcdClockToOleDateTime(MakeClock(0x00, 0x01, 0x01, 0x12, 0x00, 0x00)));
}

TEST(BcdClockTest, FromSystemTime)
{
    // The year must be reduced to two digits before packing, since ByteToBcd on 2024 itself gives
    // 0x99. 2100 becomes 0x00, which reads back as 2000: the century is lost. The 999 ms of the
    // first row are dropped and do not round the second up.
    const struct {
        SYSTEMTIME st;
        BcdClock expected;
    } cases[] = {
        {MakeTime(2024, 3, 15, 13, 45, 7, 999), MakeClock(0x24, 0x03, 0x15, 0x13, 0x45, 0x07)},
        {MakeTime(1999, 12, 31, 23, 59, 59), MakeClock(0x99, 0x12, 0x31, 0x23, 0x59, 0x59)},
        {MakeTime(2100, 1, 2, 0, 0, 0), MakeClock(0x00, 0x01, 0x02, 0x00, 0x00, 0x00)},
        {MakeTime(2024, 300, 1, 0, 0, 0), MakeClock(0x24, 0x44, 0x01, 0x00, 0x00, 0x00)}, // 300 & 0xFF = 44
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "year " << c.st.wYear << " month " << c.st.wMonth);
        BcdClock out;
        std::memset(&out, 0xEE, sizeof out);
        SystemTimeToBcdClock(out, c.st);
        EXPECT_TRUE(SameClock(c.expected, out));
    }
}

TEST(BcdClockTest, FromOleDateTime)
{
    // The clock stored when there is no usable time. Its month and day are out of range, so
    // converting it back gives 0.0, as the "all 0x99" row above shows.
    const BcdClock allNines = MakeClock(0x99, 0x99, 0x99, 0x99, 0x99, 0x99);

    BcdClock out;
    OleDateTimeToBcdClock(out, COleDateTime(2089, 6, 15, 10, 20, 30));
    EXPECT_TRUE(SameClock(MakeClock(0x89, 0x06, 0x15, 0x10, 0x20, 0x30), out));

    COleDateTime invalid(45000.0);
    // The value 45000.0 is an ordinary date, so the status alone has to cause the result.
    invalid.SetStatus(COleDateTime::invalid);
    OleDateTimeToBcdClock(out, invalid);
    EXPECT_TRUE(SameClock(allNines, out));

    COleDateTime null(45000.0);
    null.SetStatus(COleDateTime::null);
    // The previous call left all nines here. Without this reset, a call that wrote nothing would
    // pass.
    out = MakeClock(0, 0, 0, 0, 0, 0);
    OleDateTimeToBcdClock(out, null);
    EXPECT_TRUE(SameClock(allNines, out));

    // Valid status but far outside the calendar: does not break down.
    out = MakeClock(0, 0, 0, 0, 0, 0);
    OleDateTimeToBcdClock(out, COleDateTime(1e9));
    EXPECT_TRUE(SameClock(allNines, out));
}

TEST(BcdClockTest, OleDateRoundTrip)
{
    // 23:59:59 and 12:30:01 are not exact as binary fractions of a day, so a back conversion that
    // merely truncated could land a second early. The years cover both sides of the century
    // switch.
    const BcdClock clocks[] = {
        MakeClock(0x90, 0x01, 0x01, 0x00, 0x00, 0x00),
        MakeClock(0x24, 0x02, 0x29, 0x23, 0x59, 0x59),
        MakeClock(0x89, 0x12, 0x31, 0x12, 0x30, 0x01),
    };
    for (const auto& clock : clocks) {
        BcdClock back;
        OleDateTimeToBcdClock(back, COleDateTime(BcdClockToOleDateTime(clock)));
        EXPECT_TRUE(SameClock(clock, back));
    }
}

TEST(BcdClockTest, GetRecordTimeReadsMillisecondsOnlyForIdsThatCarryThem)
{
    // Each record carries 1234 in its bytes 10 and 11, and the id alone decides whether it counts
    // as milliseconds. 1234 is more than a second, which shows that the value is passed on as
    // stored, without a range check.
    const struct {
        unsigned id;
        WORD expectedMs;
    } cases[] = {
        {REC_HR_PROFILE, 1234},
        {REC_XB3RP_PROFILE, 1234},
        {REC_PROCESSED_CURRENT, 1234},
        {REC_PROFILE, 0},
        {REC_VELOCITY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id=0x" << std::hex << c.id);
        // Exactly the 12 bytes the function may read.
        std::vector<BYTE> record(12, 0);
        record[0] = RECORD_SYNC;
        record[1] = static_cast<BYTE>(c.id);
        // The clock takes bytes 4 to 9, after the sync byte, the id and the size word, and the
        // milliseconds follow it. The size word stays 0, so reading the time must not depend on
        // it.
        WriteBcdClock(record.data() + 4, MakeClock(0x24, 0x07, 0x04, 0x09, 0x08, 0x07));
        bytes::PutU16(record.data(), 10, 1234);
        const CSystemTime t = GetRecordTime(record.data());
        EXPECT_EQ(2024, t.wYear);
        EXPECT_EQ(7, t.wMonth);
        EXPECT_EQ(4, t.wDay);
        EXPECT_EQ(9, t.wHour);
        EXPECT_EQ(8, t.wMinute);
        EXPECT_EQ(7, t.wSecond);
        EXPECT_EQ(c.expectedMs, t.wMilliseconds);
        EXPECT_EQ(0, t.wDayOfWeek);
    }
}

// ---- Default noise level ------------------------------------------------------------------

TEST(DefaultNoiseLevel, Table)
{
    // The level depends on the pair of type and frequency: 400 kHz gives 33 for a profiler, 18 for
    // a two-beam meter and 20 for a wave profiler. The profiler at 500 kHz takes the same 18 as at
    // 2000 kHz. The bare types 7 and -1 must still get a level, 25.
    const struct {
        int type;
        int kHz;
        int expected;
    } cases[] = {
        {INSTRUMENT_TYPE_CURRENT_METER, 1000, 25},   {INSTRUMENT_TYPE_CURRENT_METER, 2000, 25},
        {INSTRUMENT_TYPE_VELOCIMETER, 6000, 45},     {INSTRUMENT_TYPE_LARGE_PROFILER, 75, 45},
        {INSTRUMENT_TYPE_LAB_VELOCIMETER, 10000, 45},
        {INSTRUMENT_TYPE_PROFILER, 400, 33},         {INSTRUMENT_TYPE_PROFILER, 600, 33},
        {INSTRUMENT_TYPE_PROFILER, 1000, 25},        {INSTRUMENT_TYPE_PROFILER, 2000, 18},
        {INSTRUMENT_TYPE_PROFILER, 500, 18},
        {INSTRUMENT_TYPE_TWO_BEAM_METER, 1000, 25},  {INSTRUMENT_TYPE_TWO_BEAM_METER, 600, 18},
        {INSTRUMENT_TYPE_TWO_BEAM_METER, 400, 18},
        {INSTRUMENT_TYPE_WAVE_PROFILER, 600, 33},    {INSTRUMENT_TYPE_WAVE_PROFILER, 1000, 20},
        {INSTRUMENT_TYPE_WAVE_PROFILER, 400, 20},
        {7, 600, 25},                                {-1, 400, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.kHz << " kHz");
        EXPECT_EQ(c.expected, GetDefaultNoiseLevel(c.type, c.kHz));
    }
}

// ---- Beam geometry ------------------------------------------------------------------------

TEST(BeamScaling, StartsAt25Degrees) { EXPECT_EQ(25.0, kDefaultBeamAngle); }

// The digit in each name is the number of decimals kept. Going to the vertical multiplies by the
// cosine, 10 x 0.90631 = 9.0631, and going to the beam divides by it, 10 / 0.90631 = 11.03378.
TEST(BeamScaling, RoundsToTheirDecimals)
{
    // cos(25 deg) = 0.9063077870366499.
    EXPECT_DOUBLE_EQ(9.06, BeamToVertical2(10.0, 25.0));
    EXPECT_DOUBLE_EQ(-9.06, BeamToVertical2(-10.0, 25.0));
    EXPECT_DOUBLE_EQ(11.03, VerticalToBeam2(10.0, 25.0));
    EXPECT_DOUBLE_EQ(9.063, BeamToVertical3(10.0, 25.0));
    EXPECT_DOUBLE_EQ(11.03378, VerticalToBeam5(10.0, 25.0));
    EXPECT_DOUBLE_EQ(-11.03378, VerticalToBeam5(-10.0, 25.0));

    // The angle given is the one used.
    EXPECT_DOUBLE_EQ(9.397, BeamToVertical3(10.0, 20.0));
}

TEST(BeamScaling, HalvesRoundAwayFromZero)
{
    const double angle = 0.0; // cos = 1: only the rounding acts
    // The halves used here are exact in binary, so they are true ties: 0.125 x 100 = 12.5 goes to
    // 13. Rounding ties to even would give 0.12, and adding a half and rounding down would give
    // -0.12 for the negative input.
    const struct {
        double (*fn)(double, double);
        double in;
        double expected;
    } cases[] = {
        {BeamToVertical2, 0.125, 0.13},   {BeamToVertical2, -0.125, -0.13},
        {VerticalToBeam2, 0.375, 0.38},   {VerticalToBeam2, -0.375, -0.38},
        {BeamToVertical3, 0.0625, 0.063}, {BeamToVertical3, -0.0625, -0.063},
        {BeamToVertical3, 0.0624, 0.062},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=" << c.in);
        EXPECT_DOUBLE_EQ(c.expected, c.fn(c.in, angle));
    }
}

// ---- Seawater -----------------------------------------------------------------------------

TEST(Seawater, PublishedCheckValues)
{
    // Check values published with the UNESCO 1983 algorithms.
    EXPECT_NEAR(1731.995, CalcSoundSpeed(40.0, 40.0, 10000.0), 0.0005);
    // 42.914 is the conductivity of seawater of salinity 35 at 15 degC and surface pressure, so
    // the ratio is 1 and the result is 35 by definition. The tolerance is half a unit of the third
    // decimal.
    EXPECT_NEAR(35.000, SalinityFromConductivity(42.914, 15.0, 0.0), 0.0005);
    EXPECT_NEAR(35.000, PracticalSalinity(1.0, 15.0), 0.0005);
    // The published value is a ratio, 1.888091. It is multiplied by the reference conductivity
    // because the function takes a conductivity and forms the ratio itself.
    EXPECT_NEAR(40.000, SalinityFromConductivity(1.888091 * 42.914, 40.0, 10000.0), 0.0005);
    EXPECT_NEAR(9712.653, DepthFromPressure(10000.0, 30.0), 0.0005);
}

// Inputs where a root or a ratio could yield a NaN. The check of PracticalSalinity uses 15 degC
// because the temperature correction has a factor (T - 15), which is 0 there and leaves the
// constant term by itself.
TEST(Seawater, EdgesOfTheInputs)
{
    // The latitude counts by its magnitude; the salinity's root by its magnitude.
    EXPECT_DOUBLE_EQ(DepthFromPressure(10000.0, 30.0), DepthFromPressure(10000.0, -30.0));
    EXPECT_EQ(0.0, DepthFromPressure(0.0, 45.0));
    EXPECT_TRUE(std::isfinite(CalcSoundSpeed(-35.0, 10.0, 100.0)));
    // Fresh water at the surface, 0 degC: the S^0 term alone.
    EXPECT_NEAR(1402.388, CalcSoundSpeed(0.0, 0.0, 0.0), 1e-9);
    // A negative ratio is limited to 0: only the constant term remains at 15 degC.
    EXPECT_NEAR(0.0080, PracticalSalinity(-1.0, 15.0), 1e-12);
    // Zero conductivity has to give a finite number; which number is not laid down here.
    EXPECT_TRUE(std::isfinite(SalinityFromConductivity(0.0, 0.0, 0.0)));
}

// ---- Directions ---------------------------------------------------------------------------

TEST(Directions, Atan2Degrees)
{
    // The result lies in [0, 360), so -45 becomes 315. The last row is a tiny negative angle:
    // adding 360 to it rounds to exactly 360.0 in a double, which must come out as 0.
    const struct {
        double y, x, expected;
    } cases[] = {
        {0.0, 0.0, 0.0},   {0.0, 1.0, 0.0},    {1.0, 0.0, 90.0},    {0.0, -1.0, 180.0},
        {-1.0, 0.0, 270.0}, {-1.0, 1.0, 315.0}, {1.0, 1.0, 45.0},   {-1e-300, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y=" << c.y << " x=" << c.x);
        const double a = Atan2Degrees(c.y, c.x);
        EXPECT_NEAR(c.expected, a, 1e-12);
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 360.0);
    }
}

TEST(Directions, MeanDirection)
{
    // The mean lies on the shorter arc between the two directions. For 300 and 0 the plain average
    // is 150, the opposite of the expected 330; 350 and 30 would likewise give 190 instead of 10.
    const struct {
        double a, b, expected;
    } cases[] = {
        {10.0, 30.0, 20.0},  {80.0, 100.0, 90.0}, {170.0, 190.0, 180.0},
        {300.0, 0.0, 330.0}, {350.0, 30.0, 10.0}, {200.0, 240.0, 220.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_NEAR(c.expected, MeanDirection(c.a, c.b), 1e-9);
    }
}

// ---- Texts, checksums, messages -----------------------------------------------------------

TEST(TextFields, StringToCharArray)
{
    const struct {
        const char* text;
        const char expected[6];
    } cases[] = {
        {"", {0, 0, 0, 0, 0, 0}},
        {"ABC", {'A', 'B', 'C', 0, 0, 0}},
        {"ABCDEF", {'A', 'B', 'C', 'D', 'E', 'F'}},   // fills the field: no terminator
        {"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F'}}, // cut at the field's length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[8];
        // The marker serves twice: bytes 0 and 7 guard the field, and inside it the marker reveals
        // any unused byte that was not set to zero.
        std::memset(buf, 0x7F, sizeof buf);
        StringToCharArray(buf + 1, c.text, 6);
        EXPECT_EQ(0, std::memcmp(c.expected, buf + 1, 6));
        EXPECT_EQ(0x7F, buf[0]);
        EXPECT_EQ(0x7F, buf[7]);
    }
}

TEST(TextFields, CharArrayToString)
{
    // A text that fills the field leaves no terminator, as the test above shows, so the reader
    // needs the length as well. Bytes after the first zero are ignored even when they are not
    // zero.
    const struct {
        const char field[6];
        const char* expected;
    } cases[] = {
        {{'A', 'B', 0, 'C', 'D', 0}, "AB"},
        {{'A', 'B', 'C', 'D', 'E', 'F'}, "ABCDEF"}, // no zero: the whole field
        {{0, 'B', 'C', 'D', 'E', 'F'}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Exactly six bytes on the heap so that a read past the field is caught.
        std::vector<char> field(c.field, c.field + 6);
        EXPECT_EQ(c.expected, CharArrayToString(field.data(), field.size()));
    }
}

TEST(TextFields, ByteToBitString)
{
    // 0xA5 reads the same in both directions, so it is 0x80 and 0x01 that prove the highest bit
    // comes first.
    const struct {
        BYTE in;
        const char* expected;
    } cases[] = {
        {0x00, "00000000"}, {0xFF, "11111111"}, {0x80, "10000000"}, {0x01, "00000001"}, {0xA5, "10100101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ByteToBitString(c.in)) << int(c.in);
}

TEST(Checksums, AddNmeaChecksum)
{
    // The checksum is the exclusive or of the characters after the dollar sign, written as two hex
    // digits: for "$AB", 0x41 ^ 0x42 = 0x03, with its leading zero kept. With nothing to combine
    // it is 00, and an empty sentence still gets its star, checksum and line feed.
    const struct {
        const char* in;
        const char* expected;
    } cases[] = {
        {"$A", "$A*41\n"},
        {"$J", "$J*4A\n"}, // upper-case hex
        {"$AB", "$AB*03\n"},
        {"$", "$*00\n"},
        {"", "*00\n"},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, AddNmeaChecksum(c.in)) << c.in;
}

TEST(Checksums, ByteChecksum)
{
    // Unlike RecordChecksum, this adds single bytes and starts from 0, so a count of zero or less
    // gives 0. 0xFF + 0xFF + 0x02 = 0x200 shows the carry reaching the high byte.
    const BYTE small[] = {0xFF, 0xFF, 0x02};
    EXPECT_EQ(0x0200, ByteChecksum(small, 3));
    EXPECT_EQ(0x01FE, ByteChecksum(small, 2));
    EXPECT_EQ(0, ByteChecksum(small, 0));
    EXPECT_EQ(0, ByteChecksum(small, -5));

    // Wraps at 16 bits: 300 x 255 = 76500 = 65536 + 10964.
    const std::vector<BYTE> many(300, 0xFF);
    EXPECT_EQ(10964, ByteChecksum(many.data(), 300));
}

TEST(Messages, BuildMessage)
{
    // An id of 0, or one with no text, adds nothing. The parts are joined without a separator; the
    // line breaks belong to the text of 2104. Rewording either stored text requires changing the
    // rows here.
    const struct {
        unsigned prefix;
        const char* text;
        unsigned suffix;
        const char* expected;
    } cases[] = {
        {2104, "x", 2120, "Invalid configuration!\r\rxPlease change the setting."},
        {2104, "", 0, "Invalid configuration!\r\r"},
        {0, "only", 2120, "onlyPlease change the setting."},
        {0, "only", 0, "only"},
        {1, "unknown ids", 99999, "unknown ids"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prefix << "/" << c.suffix);
        EXPECT_EQ(c.expected, BuildMessage(c.prefix, c.text, c.suffix));
    }
}

// ---- Rounding -----------------------------------------------------------------------------

TEST(Rounding, RoundFloat)
{
    // Ties go away from zero: 2.5 gives 3, where rounding to even would give 2. The row -0.4 also
    // accepts a negative zero, since the two zeros compare equal.
    const struct {
        float in, expected;
    } cases[] = {
        {0.0f, 0.0f},   {0.5f, 1.0f},     {-0.5f, -1.0f},   {1.49f, 1.0f},  {2.5f, 3.0f},
        {-2.5f, -3.0f}, {123.4f, 123.0f}, {-0.4f, 0.0f},    {-1.6f, -2.0f}, {99999.5f, 100000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=" << c.in);
        EXPECT_EQ(c.expected, RoundFloat(&c.in));
    }
    // The value is passed by pointer, and a null pointer counts as 0.
    EXPECT_EQ(0.0f, RoundFloat(nullptr));
}

TEST(Rounding, RoundTo5Decimals)
{
    // 0.000004 is 0.4 units of the fifth decimal and vanishes, while 0.000006 is 0.6 units and
    // becomes one. Ties are left out, since a decimal such as 0.000005 is not exact in binary.
    const struct {
        double in, expected;
    } cases[] = {
        {3.0, 3.0},           {1.234564, 1.23456},   {1.234566, 1.23457}, {-1.234566, -1.23457},
        {0.000004, 0.0},      {0.000006, 0.00001},   {-0.000006, -0.00001}, {12.5, 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=" << c.in);
        EXPECT_DOUBLE_EQ(c.expected, RoundTo5Decimals(c.in));
    }
}

TEST(Rounding, IsEqualFloat)
{
    // The tolerance is an absolute 1e-20, bound included. Neighbouring floats around 1 are about
    // 1e-7 apart, so there the test amounts to exact equality, and the tolerance matters just
    // close to zero.
    const struct {
        float a, b;
        BOOL expected;
    } cases[] = {
        {1.5f, 1.5f, TRUE},   {0.0f, 1e-21f, TRUE}, {0.0f, 1e-20f, TRUE}, // at the bound
        {0.0f, 2e-20f, FALSE}, {1.0f, 1.0000001f, FALSE}, {-3.0f, 3.0f, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.expected, IsEqualFloat(&c.a, &c.b));
    }
    const float one = 1.0f;
    EXPECT_EQ(FALSE, IsEqualFloat(nullptr, &one));
}

// ---- Probe-check boundary detection -------------------------------------------------------

// One beam of amplitudes: a base level of 10 with the parabola 200 - (2x - twiceVertex)^2
// above it, so that the fitted vertex is exactly twiceVertex / 2. Exactly count bytes, so
// that a read past the end is caught by the address sanitizer.
std::vector<BYTE> ParabolaBeam(int twiceVertex, int count)
{
    std::vector<BYTE> s(static_cast<size_t>(count));
    for (int x = 0; x < count; ++x) {
        // Working in doubled coordinates lets integers express a vertex between two samples: with
        // 261 the samples 130 and 131 are both 199. The values stay within 10 to 200, so the cast
        // to a byte loses nothing.
        const int dx = 2 * x - twiceVertex;
        s[static_cast<size_t>(x)] = static_cast<BYTE>(std::max(10, 200 - dx * dx));
    }
    return s;
}

// Per-beam result for the parabola whose vertex is at result + 6.
int TwiceVertexFor(double result) { return static_cast<int>(std::lround(2.0 * (result + 6.0))); }

TEST(AmplitudePeak, FindsThePeakOfAFittedParabola)
{
    // The expected result is the vertex less 6: 260 / 2 - 6 = 124. The parabola stays above the
    // base level for five samples either side of its top, so a fit over that window sees no flat
    // part and the vertex comes out almost exactly.
    const struct {
        const char* name;
        int twiceVertex;
        int count;
        float expected;
    } cases[] = {
        {"whole-sample vertex", 260, 200, 124.0f},
        {"half-sample vertex", 261, 200, 124.5f},
        {"late vertex", 412, 230, 200.0f},
        // Rise at 119, peak at 130: the window 125..135 just fits in 136 samples.
        {"window ends at the last sample", 261, 136, 124.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = ParabolaBeam(c.twiceVertex, c.count);
        EXPECT_NEAR(c.expected, FindAmplitudePeak(s.data(), c.count), 0.01f);
    }
}

TEST(AmplitudePeak, NoResult)
{
    // Flat at 10 up to sample 114, then rising by 4 a sample until it is capped at 255. On the
    // straight part the quadratic term of a fit is 0, so there is no vertex to compute.
    std::vector<BYTE> ramp(200);
    for (size_t x = 0; x < ramp.size(); ++x)
        ramp[x] = static_cast<BYTE>(std::min<size_t>(255, x < 115 ? 10 : 10 + 4 * (x - 115)));
    std::vector<BYTE> flat(200, 10);

    // Each row must end in -1. The first has one sample fewer than the passing case of 136 above,
    // so the two together fix the end of the window. With the vertex at 100, the fourth row is
    // back at its base level before the scan starts.
    const struct {
        const char* name;
        std::vector<BYTE> samples;
    } cases[] = {
        // The window 125..135 would reach one sample past the end.
        {"window past the end", ParabolaBeam(261, 135)},
        {"too few samples to scan", ParabolaBeam(261, 125)},
        {"peak before the scan start", ParabolaBeam(200, 200)},
        {"no rise", flat},
        {"straight ramp has no curvature", ramp},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(-1.0f, FindAmplitudePeak(c.samples.data(), static_cast<int>(c.samples.size())));
    }
    EXPECT_EQ(-1.0f, FindAmplitudePeak(nullptr, 200));
}

TEST(AmplitudePeak, VoteBoundaryPosition)
{
    // Used both to ask for a flat beam and as the value the per-beam output must then hold.
    constexpr double kNone = -1.0; // a beam with no peak
    constexpr int kPerBeam = 230;
    // Three beams within 3 are averaged together: (120 + 121.5 + 122.5) / 3 = 121.33. Otherwise a
    // pair less than 2 apart decides by its mean, whichever two beams they are; a pair exactly 2
    // apart does not count. Two beams need to agree as well, while a single beam stands for
    // itself.
    const struct {
        const char* name;
        std::vector<double> beams; // per-beam result each beam is built for
        float expected;
    } cases[] = {
        {"one beam", {120.0}, 120.0f},
        {"one beam without peak", {kNone}, -1.0f},
        {"two beams agree", {120.0, 121.5}, 120.75f},
        {"two beams too far apart", {120.0, 124.0}, -1.0f},
        {"two beams, one without peak", {120.0, kNone}, -1.0f},
        {"three beams within 3", {120.0, 121.5, 122.5}, 121.333333f},
        {"three beams, 1 and 2 agree", {120.0, 121.5, 200.0}, 120.75f},
        {"three beams, 1 and 3 agree", {120.0, 200.0, 121.0}, 120.5f},
        {"three beams, 2 and 3 agree", {200.0, 120.0, 121.0}, 120.5f},
        {"three beams, pair at 2 does not count", {120.0, 122.0, 200.0}, -1.0f},
        {"three beams, none agree", {120.0, 160.0, 200.0}, -1.0f},
        {"three beams, one without peak", {120.0, kNone, 121.0}, 120.5f},
        {"no beams", {}, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> samples;
        for (double b : c.beams) {
            // The beams lie one after the other, 230 samples each. That length leaves room for the
            // window around the latest vertex used, sample 206 for a result of 200.
            const auto beam = b < 0 ? std::vector<BYTE>(kPerBeam, 10) : ParabolaBeam(TwiceVertexFor(b), kPerBeam);
            samples.insert(samples.end(), beam.begin(), beam.end());
        }
        // The start value 7 shows that entries for beams not present are also overwritten, with
        // -1.
        float out[3] = {7.0f, 7.0f, 7.0f};
        const int beams = static_cast<int>(c.beams.size());
        EXPECT_NEAR(c.expected, VoteBoundaryPosition(samples.data(), beams, kPerBeam, out), 0.01f);
        for (int i = 0; i < 3; ++i) {
            const double expectedBeam = i < beams ? c.beams[static_cast<size_t>(i)] : kNone;
            EXPECT_NEAR(expectedBeam, out[i], 0.01) << "beam " << i;
        }
    }
}

TEST(AmplitudePeak, VoteUsesAtMostThreeBeams)
{
    constexpr int kPerBeam = 230;
    std::vector<BYTE> samples;
    for (double b : {120.0, 121.5, 200.0}) {
        const auto beam = ParabolaBeam(TwiceVertexFor(b), kPerBeam);
        samples.insert(samples.end(), beam.begin(), beam.end());
    }
    // Room for three results, so a fourth beam must be neither read nor reported.
    float out[3];
    // Four beams declared but only three blocks present: the fourth is never read.
    EXPECT_NEAR(120.75f, VoteBoundaryPosition(samples.data(), 4, kPerBeam, out), 0.01f);
    EXPECT_EQ(-1.0f, VoteBoundaryPosition(samples.data(), 0, kPerBeam, out));
    EXPECT_EQ(-1.0f, VoteBoundaryPosition(samples.data(), -2, kPerBeam, out));
    EXPECT_EQ(-1.0f, VoteBoundaryPosition(samples.data(), 3, -1, out));
}

TEST(ProbeCheck, Distance)
{
    // x is speed / 480 x n. The square of this threshold is about 5780.98, the number subtracted
    // in the distance formula, so the distance starts from 0 here and would be negative below it.
    constexpr double kThreshold = 76.0327560989341;
    // For n = 10 this speed gives x exactly at the threshold.
    const double speed = 3649.5722927488364;
    // Guards the test itself: unless the product hits the threshold to the last bit, the next
    // check would not show that the bound itself is refused.
    ASSERT_EQ(kThreshold, speed / 480.0 * 10);
    EXPECT_EQ(-99999.0, ProbeCheckDistance(10, speed));
    // A relative step of 1e-9 is enough to pass the threshold, and the distance then starts close
    // to 0 without a jump.
    const double above = ProbeCheckDistance(10, speed * (1.0 + 1e-9));
    EXPECT_GE(above, 0.0);
    EXPECT_LT(above, 1e-5);

    // x = 1500 / 480 x 100 = 312.5: (312.5^2 - 5780.98) / (2 (312.5 - 25.3)).
    EXPECT_NEAR(159.9499826, ProbeCheckDistance(100, 1500.0), 1e-6);
    EXPECT_EQ(-99999.0, ProbeCheckDistance(0, 1500.0));
    EXPECT_EQ(-99999.0, ProbeCheckDistance(24, 1500.0)); // x = 75
}

} // namespace
