/*
 * Checks how a binary sensor record becomes the values, times and text lines of CSensorData. Tests
 * build a record from raw counts, give the object a SensorSetup and decode the bytes; the setup
 * comes first because its kind and analog routings decide how words are read. A decode leaves
 * members the record does not supply as they were, so some tests decode several records into one
 * object and rely on what stayed behind. Snapshot turns the object into text to show that a
 * refused record changed nothing or that two decode paths agree.
 */
#include "processing/SensorData.h"

#include "processing/AnalogInput.h"
#include "testsupport/RecordBuilder.h"
#include "records/RecordHelpers.h"
#include "testsupport/core/TimeZone.h"
#include "testsupport/SensorRecordBuilder.h"
#include "platform/StrFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testsupport::BuildRecord;
using testsupport::BuildSensorRecord;
using testsupport::Bytes;
using testsupport::MakeTime;
using testsupport::ScopedEnv;
using testsupport::SensorFields;
using testsupport::SensorRecordMinSize;

// Every member as text (doubles exactly), to show that a refused record changed nothing.
std::string Snapshot(const CSensorData& s)
{
    // The day of week is included too, so a change to that field alone still shows.
    auto time = [](const SYSTEMTIME& t) {
        return StrPrintf("%u-%u-%u %u:%u:%u.%u/%u ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                         t.wMilliseconds, t.wDayOfWeek);
    };
    // %a prints a double in hexadecimal without rounding, so two snapshots are equal only when the
    // values match exactly. A member added to CSensorData has to be added here as well, or changes
    // to it go unnoticed.
    std::string out = StrPrintf("setup %d %d %d %d %a %a ", s.m_Setup.m_Kind, s.m_Setup.m_AnalogRouting1,
                                s.m_Setup.m_AnalogRouting2, s.m_Setup.m_UseFixedSoundSpeed,
                                s.m_Setup.m_FixedSoundSpeed, s.m_Setup.m_Salinity);
    out += time(s.m_Time) + time(s.m_RecordTime);
    out += StrPrintf("%u %d %u %u %a %a %a %a %a %a %a %a %u ", s.m_Error, s.m_Status, s.m_Analog1, s.m_Analog2,
                     s.m_Battery, s.m_SoundSpeed, s.m_Heading, s.m_Pitch, s.m_Roll, s.m_Temperature, s.m_Pressure,
                     s.m_BoundaryDistance, s.m_BoundaryQuality);
    for (int i = 0; i < 3; ++i)
        out += StrPrintf("%u %u ", s.m_ExtraWord[i], s.m_WaveWord[i]);
    // The averaging sums and counters are part of the text, so a refused record that had already
    // touched an open average would be caught.
    out += StrPrintf("%a %d %u %u %d %d %d %d %a %a %a %a %a %a", s.m_WaveValue, s.m_EnsembleCounter,
                     s.m_PointsDown, s.m_RollWrap, s.m_Decoded, s.m_Averaging ? 1 : 0, s.m_SampleCount,
                     s.m_MaxSampleCount, s.m_SumSinHeading, s.m_SumCosHeading, s.m_SumSinPitch, s.m_SumCosPitch,
                     s.m_SumSinRoll, s.m_SumCosRoll);
    return out;
}

// With the defaults, neither analog input is routed and the speed of sound is not fixed. The fixed
// speed of 1500 and salinity of 35 equal those of a newly constructed CSensorData.
SensorSetup MakeSetup(int kind, int routing1 = 0, int routing2 = 0, int fixed = 0, double fixedSpeed = 1500.0,
                  double salinity = 35.0)
{
    SensorSetup s;
    s.m_Kind = kind;
    s.m_AnalogRouting1 = routing1;
    s.m_AnalogRouting2 = routing2;
    s.m_UseFixedSoundSpeed = fixed;
    s.m_FixedSoundSpeed = fixedSpeed;
    s.m_Salinity = salinity;
    return s;
}

// Distinct raw values; each record kind takes those it carries.
SensorFields StandardFields()
{
    // The values are raw counts as they stand in the record. Because they differ from one another,
    // a decoder that reads a neighbouring word gives a visibly wrong result.
    SensorFields f;
    f.clock = MakeTime(2024, 3, 12, 6, 5, 4, 250);
    f.error = 0x1234;
    f.status = 0x04;
    f.battery = 123;        // 12.3 V
    f.soundSpeed = 15012;   // 1501.2 m/s
    f.heading = 1234;       // 123.4
    f.pitch = -56;          // -5.6
    f.roll = 78;            // 7.8
    // Pressure is wider than one word: 0x01 is its high byte and 0x2345 its low word, so a decoder
    // that drops the high byte would give 9.029 instead of 74.565.
    f.pressure = 0x012345;  // 74565 -> 74.565 dbar
    f.temperature = 1234;   // 12.34
    f.analog1 = 1111;
    f.analog2 = 2222;
    f.extra[0] = 1;
    f.extra[1] = 2;
    f.extra[2] = 3;
    f.waveWords[0] = 4;
    f.waveWords[1] = 5;
    f.waveWords[2] = 6;
    f.waveValue = -250;     // -2.5
    f.ensembleCounter = 7;
    f.boundaryDistance = 12345; // 1.2345 m
    f.boundaryQuality = 99;
    return f;
}

// Values after scaling, in the units of the decoded members. A zero stands for a value the record
// does not supply, since each case decodes into a fresh object.
struct Expected {
    uint16_t error;
    int16_t status;
    uint16_t analog1, analog2;
    double battery, soundSpeed, heading, pitch, roll, temperature, pressure;
};

// The same id can appear with several setups, because the instrument kind and routings change what
// is read. hasClock tells whether the record sets m_RecordTime.
struct DecodeCase {
    const char* name;
    uint8_t id;
    SensorSetup setup;
    Expected e;
    bool hasClock;
};

TEST(SensorData, DecodeEveryRecordKind)
{
    // The analog columns show the routing rules. For 0x21 and 0x2A, routing 2 leaves the input at
    // 0, while 0x81 and 0x40 fill both inputs whatever the routing. 0x11 has one analog word,
    // which goes to input 1 when that is routed and otherwise to input 2. For 0x2B the angles are
    // in hundredths of a degree, so the same 1234 counts give 12.34 instead of 123.4.
    const DecodeCase cases[] = {
        {"0x01 analog 1", 0x01, MakeSetup(0, 1, 0),
         {0x1234, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x01 no analog", 0x01, MakeSetup(0, 0, 0),
         {0x1234, 4, 0, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x70 analog 1", 0x70, MakeSetup(0, 2, 0),
         {0x1234, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x21 routed to the velocity record", 0x21, MakeSetup(2, 2, 2),
         {0x1234, 4, 0, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x24 analog 1 in sensor fields", 0x24, MakeSetup(5, 3, 0),
         {0x1234, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x28", 0x28, MakeSetup(2, 1, 0),
         {0x1234, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x29", 0x29, MakeSetup(2, 0, 0),
         {0x1234, 4, 0, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x20", 0x20, MakeSetup(3, 1, 0),
         {0x1234, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x81 analog whatever the routings", 0x81, MakeSetup(1, 0, 0),
         {0x1234, 4, 1111, 2222, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x2A analog in sensor fields", 0x2A, MakeSetup(2, 1, 3),
         {0x1234, 4, 1111, 2222, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x2A analog elsewhere", 0x2A, MakeSetup(2, 2, 0),
         {0x1234, 4, 0, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 74.565}, true},
        {"0x2B single ping", 0x2B, MakeSetup(7, 1, 1),
         {0x1234, 4, 0, 0, 12.3, 1501.2, 12.34, -0.56, 0.78, 12.34, 74.565}, true},
        {"0x11 analog word to input 2", 0x11, MakeSetup(1, 0, 1),
         {0xFFF4, 4, 0, 1111, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 0.0}, true},
        {"0x11 analog word to input 1", 0x11, MakeSetup(1, 1, 3),
         {0xFFF4, 4, 1111, 0, 12.3, 1501.2, 123.4, -5.6, 7.8, 12.34, 0.0}, true},
        {"0x40", 0x40, MakeSetup(4, 2, 1),
         {0x1234, 4, 1111, 2222, 12.3, 1501.2, 0.0, 0.0, 0.0, 12.34, 0.0}, true},
        {"0x02 lab velocimeter", 0x02, MakeSetup(6),
         {0, 0, 0, 0, 0.0, 1501.2, 0.0, 0.0, 0.0, 12.34, 0.0}, false},
        // Fixed speed of sound; the status byte is also the pressure MSB: (4 x 65536 + 0x2345) x 0.001.
        {"0x02 velocimeter", 0x02, MakeSetup(1, 0, 0, 1, 1480.0),
         {0, 4, 0, 0, 12.3, 1480.0, 123.4, -5.6, 7.8, 12.34, 271.173}, false},
        {"0x50", 0x50, MakeSetup(6),
         {0, 0, 0, 0, 0.0, 1501.2, 0.0, 0.0, 0.0, 12.34, 0.0}, false},
        {"0x42 stage", 0x42, MakeSetup(2),
         {0, 0, 0, 0, 0.0, 1501.2, 0.0, -5.6, 7.8, 0.0, 0.0}, false},
        {"0x42 wave profiler reads nothing", 0x42, MakeSetup(3),
         {0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SensorFields f = StandardFields();
        // Kind 6 has its own 0x02 layout, so the builder must be told to produce the one the
        // decoder will expect from the setup.
        f.labVelocimeter = c.setup.m_Kind == 6;
        // The builder gets 0xF4 as a byte value. Decoding extends its sign into the 16-bit error
        // word, which is why the table expects 0xFFF4.
        if (c.id == 0x11)
            f.error = 0xF4; // one byte, sign-extended
        const Bytes rec = BuildSensorRecord(c.id, f);
        CSensorData s;
        s.SetSetup(c.setup);
        // No time override is passed, so m_Time can only come from the record's own clock.
        ASSERT_TRUE(s.Decode(nullptr, rec));
        EXPECT_EQ(s.m_Error, c.e.error);
        EXPECT_EQ(s.m_Status, c.e.status);
        EXPECT_EQ(s.m_Analog1, c.e.analog1);
        EXPECT_EQ(s.m_Analog2, c.e.analog2);
        // Scaling by tenths or hundredths is not exact in binary, so doubles are compared with a
        // tolerance far below one count.
        EXPECT_NEAR(s.m_Battery, c.e.battery, 1e-9);
        EXPECT_NEAR(s.m_SoundSpeed, c.e.soundSpeed, 1e-9);
        EXPECT_NEAR(s.m_Heading, c.e.heading, 1e-9);
        EXPECT_NEAR(s.m_Pitch, c.e.pitch, 1e-9);
        EXPECT_NEAR(s.m_Roll, c.e.roll, 1e-9);
        EXPECT_NEAR(s.m_Temperature, c.e.temperature, 1e-9);
        EXPECT_NEAR(s.m_Pressure, c.e.pressure, 1e-9);
        EXPECT_EQ(s.m_Decoded, 1);
        // Status 0x04 gives 0 here; StatusByteIsSignExtended shows 0x81 giving 1.
        EXPECT_EQ(s.m_PointsDown, 0);
        if (c.hasClock) {
            EXPECT_EQ(s.m_RecordTime.wYear, 2024);
            EXPECT_EQ(s.m_RecordTime.wMonth, 3);
            EXPECT_EQ(s.m_RecordTime.wDay, 12);
            EXPECT_EQ(s.m_RecordTime.wHour, 6);
            EXPECT_EQ(s.m_RecordTime.wMinute, 5);
            EXPECT_EQ(s.m_RecordTime.wSecond, 4);
            // Of these kinds, only 0x2A and 0x2B carry the milliseconds; the others drop the 250
            // put into the clock and give 0.
            EXPECT_EQ(s.m_RecordTime.wMilliseconds, (c.id == 0x2A || c.id == 0x2B) ? 250 : 0);
            EXPECT_EQ(s.m_Time.wSecond, 4);
        } else {
            // Without a clock the record time keeps the zeros of a fresh object; year 0 therefore
            // means no record time yet.
            EXPECT_EQ(s.m_RecordTime.wYear, 0);
        }
    }
}

TEST(SensorData, RecordSpecificValues)
{
    // These members belong to particular record kinds and have no column in the table above. Each
    // block starts with a new object, so nothing left by another kind can satisfy a check.
    const SensorFields f = StandardFields();
    {
        CSensorData s;
        s.SetSetup(MakeSetup(3));
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x20, f)));
        EXPECT_EQ(s.m_WaveWord[0], 4);
        EXPECT_EQ(s.m_WaveWord[1], 5);
        EXPECT_EQ(s.m_WaveWord[2], 6);
        // The raw value is in hundredths: -250 becomes -2.5.
        EXPECT_NEAR(s.m_WaveValue, -2.5, 1e-12);
    }
    {
        CSensorData s;
        s.SetSetup(MakeSetup(1));
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x81, f)));
        EXPECT_EQ(s.m_ExtraWord[0], 1);
        EXPECT_EQ(s.m_ExtraWord[1], 2);
        EXPECT_EQ(s.m_ExtraWord[2], 3);
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x02, f)));
        // Decoding a 0x02 record into the same object leaves the third extra word at 3.
        EXPECT_EQ(s.m_ExtraWord[2], 3);
    }
    {
        CSensorData s;
        s.SetSetup(MakeSetup(7));
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x2B, f)));
        EXPECT_EQ(s.m_EnsembleCounter, 7);
    }
    for (uint8_t id : {uint8_t{0x02}, uint8_t{0x50}}) {
        SensorFields lab = f;
        lab.labVelocimeter = true;
        CSensorData s;
        s.SetSetup(MakeSetup(6));
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(id, lab)));
        // The distance counts are tenths of a millimetre: 12345 x 0.0001 is 1.2345 m.
        EXPECT_NEAR(s.m_BoundaryDistance, 1.2345, 1e-12);
        EXPECT_EQ(s.m_BoundaryQuality, 99);
    }
}

TEST(SensorData, TimesOfRecordsWithoutAClock)
{
    // The year 2030 tells the override apart from the record clock's 2024. Its 600 ms also differ
    // from the clock's 250.
    const SYSTEMTIME over = MakeTime(2030, 1, 2, 3, 4, 5, 600);
    SensorFields f = StandardFields();
    CSensorData s;
    s.SetSetup(MakeSetup(1));
    // A record with a clock comes first, so that the object holds a record time for the clockless
    // records to fall back on.
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x01, f)));

    // 0x02: the override, else the last record time.
    ASSERT_TRUE(s.Decode(&over, BuildSensorRecord(0x02, f)));
    EXPECT_EQ(s.m_Time.wYear, 2030);
    // The override goes into m_Time alone. m_RecordTime keeps the last clock read from a record,
    // and the next 0x02 without an override takes its time from there.
    EXPECT_EQ(s.m_RecordTime.wYear, 2024);
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x02, f)));
    EXPECT_EQ(s.m_Time.wYear, 2024);

    // 0x50: the override only when one is given.
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x50, f)));
    EXPECT_EQ(s.m_Time.wYear, 2024);
    ASSERT_TRUE(s.Decode(&over, BuildSensorRecord(0x50, f)));
    EXPECT_EQ(s.m_Time.wYear, 2030);

    // 0x42 leaves both.
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x01, f)));
    // An override is passed here and has no effect, so m_Time still comes from the 0x01 record
    // decoded just before.
    ASSERT_TRUE(s.Decode(&over, BuildSensorRecord(0x42, f)));
    EXPECT_EQ(s.m_Time.wYear, 2024);

    // A record with a clock takes the override as the time used.
    ASSERT_TRUE(s.Decode(&over, BuildSensorRecord(0x21, f)));
    EXPECT_EQ(s.m_Time.wYear, 2030);
    // The milliseconds come from the override as well; the 0x21 record on its own would give 0.
    EXPECT_EQ(s.m_Time.wMilliseconds, 600);
    EXPECT_EQ(s.m_RecordTime.wYear, 2024);
}

TEST(SensorData, ShortDamagedOrCutRecordsChangeNothing)
{
    struct Kind {
        uint8_t id;
        int kind;
    };
    // 0x02 is listed for kinds 6 and 1 because its two layouts have different minimum sizes, and
    // each must be refused below its own.
    const Kind kinds[] = {{0x01, 1}, {0x70, 1}, {0x20, 3}, {0x21, 2}, {0x24, 5}, {0x28, 2}, {0x29, 2},
                          {0x81, 1}, {0x2A, 2}, {0x2B, 7}, {0x11, 1}, {0x40, 4}, {0x02, 6}, {0x02, 1},
                          {0x50, 6}, {0x42, 2}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(StrPrintf("id 0x%02X kind %d", k.id, k.kind));
        SensorFields f = StandardFields();
        f.labVelocimeter = k.kind == 6;
        // This differs from the 0x04 in the baseline record, so for kinds that carry a status the
        // final decode has something to change.
        f.status = 0x01;
        // The smallest size that holds every field of this kind; anything shorter has to be
        // refused before a member is written.
        const size_t full = SensorRecordMinSize(k.id, f.labVelocimeter);

        // A decoded object with values of its own.
        CSensorData s;
        s.SetSetup(MakeSetup(k.kind, 1, 1));
        SensorFields other = StandardFields();
        other.clock = MakeTime(2001, 2, 3, 4, 5, 6);
        // A 0x81 record serves as the baseline because it fills both analog words whatever the
        // routings. With non-zero values and a 2001 clock in place, a refused record that cleared
        // or overwrote a member would show.
        ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x81, other)));
        const std::string before = Snapshot(s);

        // One word short of the fields: a valid frame, but too short.
        EXPECT_FALSE(s.Decode(nullptr, BuildSensorRecord(k.id, f, full - 2)));
        EXPECT_EQ(Snapshot(s), before);
        // The 8-byte record is tried only where it is shorter than the one just tested, which is
        // at least 10 bytes for these kinds.
        if (full >= 12) {
            EXPECT_FALSE(s.Decode(nullptr, BuildSensorRecord(k.id, f, 8)));
            EXPECT_EQ(Snapshot(s), before);
        }

        const Bytes rec = BuildSensorRecord(k.id, f);
        // Fewer bytes available than the record declares.
        EXPECT_FALSE(s.Decode(nullptr, std::span<const BYTE>(rec.data(), rec.size() - 1)));
        // Three bytes and an empty span check that the start of the record is not read before the
        // span is known to hold it.
        EXPECT_FALSE(s.Decode(nullptr, std::span<const BYTE>(rec.data(), 3)));
        EXPECT_FALSE(s.Decode(nullptr, std::span<const BYTE>()));
        // Damaged checksum.
        testsupport::RecordOptions bad;
        bad.badChecksum = true;
        // Size 0 asks the builder for the record's normal size, so the checksum is the only thing
        // wrong.
        EXPECT_FALSE(s.Decode(nullptr, BuildSensorRecord(k.id, f, 0, bad)));
        EXPECT_EQ(Snapshot(s), before);

        // The whole record decodes.
        EXPECT_TRUE(s.Decode(nullptr, rec));
        EXPECT_NE(Snapshot(s), before);
    }
}

// A record the scanner found decodes without its words being summed again: the same values
// as Decode, the same refusals of short and cut records; only a damaged checksum, which the
// scanner has already ruled out, is no longer looked at.
TEST(SensorData, ScannedRecordsDecodeAsCheckedOnes)
{
    // DecodeScanned trusts its caller to have verified the checksum. It still checks lengths,
    // since the span it is given may end before the record does.
    const uint8_t ids[] = {0x01, 0x20, 0x21, 0x24, 0x28, 0x40, 0x81};
    for (uint8_t id : ids) {
        SCOPED_TRACE(StrPrintf("id 0x%02X", id));
        const SensorFields f = StandardFields();
        const size_t full = SensorRecordMinSize(id, false);
        // Both objects get the same setup and record, so a difference between their snapshots can
        // only come from the decode path.
        CSensorData checked, scanned;
        checked.SetSetup(MakeSetup(2, 1, 1));
        scanned.SetSetup(MakeSetup(2, 1, 1));
        const Bytes rec = BuildSensorRecord(id, f);
        ASSERT_TRUE(checked.Decode(nullptr, rec));
        ASSERT_TRUE(scanned.DecodeScanned(nullptr, rec));
        EXPECT_EQ(Snapshot(scanned), Snapshot(checked));

        // The refusals are tried on an object that already holds values. All four must leave it
        // exactly as the good record did.
        const std::string before = Snapshot(scanned);
        EXPECT_FALSE(scanned.DecodeScanned(nullptr, BuildSensorRecord(id, f, full - 2)));
        EXPECT_FALSE(scanned.DecodeScanned(nullptr, std::span<const BYTE>(rec.data(), rec.size() - 1)));
        EXPECT_FALSE(scanned.DecodeScanned(nullptr, std::span<const BYTE>(rec.data(), 3)));
        EXPECT_FALSE(scanned.DecodeScanned(nullptr, std::span<const BYTE>()));
        EXPECT_EQ(Snapshot(scanned), before);
        testsupport::RecordOptions bad;
        bad.badChecksum = true;
        EXPECT_TRUE(scanned.DecodeScanned(nullptr, BuildSensorRecord(id, f, 0, bad)));

        // Without the times: the values of Decode, the times as they were.
        CSensorData values;
        values.SetSetup(MakeSetup(2, 1, 1));
        ASSERT_TRUE(values.DecodeScannedValues(rec));
        EXPECT_EQ(values.m_Time.wYear, 0);
        // Copying the two times across removes the one permitted difference, so the snapshots then
        // compare every other member.
        values.m_Time = checked.m_Time;
        values.m_RecordTime = checked.m_RecordTime;
        EXPECT_EQ(Snapshot(values), Snapshot(checked));
        // The next full decode sets them again.
        ASSERT_TRUE(values.DecodeScanned(nullptr, rec));
        EXPECT_EQ(Snapshot(values), Snapshot(checked));
    }
}

TEST(SensorData, OtherIdsOnlyMarkTheDecode)
{
    CSensorData s;
    s.SetSetup(MakeSetup(2));
    const std::string before = Snapshot(s);
    // 0x31 is a wave header, a valid record with no sensor values. Decode returns true for it, so
    // a true result alone does not mean that new sensor values arrived.
    const Bytes wave = testsupport::BuildRecordOfSize(0x31, 60);
    ASSERT_TRUE(s.Decode(nullptr, wave));
    EXPECT_EQ(s.m_Decoded, 1);
    // Putting the mark back to 0 leaves the snapshot equal to the earlier one unless some other
    // member changed.
    s.m_Decoded = 0;
    EXPECT_EQ(Snapshot(s), before);
}

TEST(SensorData, SoundSpeedWhereAnalogInput2TakesItsWord)
{
    SensorFields f = StandardFields();
    f.temperature = 1000; // 10 degrees
    f.pressure = 0;
    // 40000 does not fit a signed 16-bit value, so this also shows that the analog word is read as
    // unsigned.
    f.analog2 = 40000;
    f.analog2InSoundSpeedWord = true;

    CSensorData s;
    // With routing 1 on input 2, the analog reading sits in the word that otherwise holds the
    // speed of sound. The speed must then be calculated from salinity, temperature and pressure;
    // reading the word as a speed would give 4000 m/s.
    s.SetSetup(MakeSetup(0, 0, 1, 0, 1500.0, 35.0));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x01, f)));
    EXPECT_EQ(s.m_Analog2, 40000);
    // Exact equality holds because the decoder is expected to pass the same 35, 10 and 0 to the
    // same function.
    EXPECT_EQ(s.m_SoundSpeed, CalcSoundSpeed(35.0, 10.0, 0.0));
    EXPECT_NEAR(s.m_SoundSpeed, 1489.8, 0.1); // seawater at 10 degrees, surface

    // A fixed speed takes precedence over the calculation, and the analog input still gets its
    // word.
    s.SetSetup(MakeSetup(0, 0, 1, 1, 1480.0, 35.0));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x01, f)));
    EXPECT_EQ(s.m_Analog2, 40000);
    EXPECT_EQ(s.m_SoundSpeed, 1480.0);

    // Routed to the velocity record: the word is the speed of sound.
    f.analog2InSoundSpeedWord = false;
    // Routing 2 sends the input to the velocity record, so the sensor record keeps its measured
    // speed and m_Analog2 goes to 0, replacing the 40000 from the previous decode.
    s.SetSetup(MakeSetup(2, 0, 2));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x21, f)));
    EXPECT_EQ(s.m_Analog2, 0);
    EXPECT_NEAR(s.m_SoundSpeed, 1501.2, 1e-9);
}

TEST(SensorData, StatusByteIsSignExtended)
{
    SensorFields f = StandardFields();
    f.status = 0x81;
    CSensorData s;
    s.SetSetup(MakeSetup(2));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x21, f)));
    // 0x81 is 129, and as a signed byte it is 129 - 256 = -127.
    EXPECT_EQ(s.m_Status, -127);
    EXPECT_EQ(s.m_PointsDown, 1);
    // The date and time take 20 characters and the error bits with their space take 9, so the
    // status starts at 29. Just its low eight bits are printed; the sign extension must not leak
    // into the text.
    EXPECT_EQ(s.FormatSensorLine(nullptr, nullptr, FALSE, -1, 0).substr(29, 8), "10000001");

    // The two-beam meter's status byte is not sign-extended.
    s.SetSetup(MakeSetup(4));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x40, f)));
    // Here the same byte stays 129, so code comparing m_Status across kinds has to mask it to
    // eight bits first.
    EXPECT_EQ(s.m_Status, 0x81);
    EXPECT_EQ(s.m_PointsDown, 1);
}

// Two XB3RP pings per ensemble; the first ping of the next ensemble closes the open one.
TEST(SensorData, AveragedPingsAndHeadingsAcrossNorth)
{
    // Angles are in hundredths of a degree, as 0x2B carries them. The second is also used as the
    // error code, so a test can tell which ping a member came from.
    auto ping = [](int counter, int heading, int pitch, int roll, int battery, int second) {
        SensorFields f;
        f.clock = MakeTime(2024, 3, 12, 6, 5, second, 0);
        f.ensembleCounter = counter;
        f.heading = heading;
        f.pitch = static_cast<int16_t>(pitch);
        f.roll = static_cast<int16_t>(roll);
        f.battery = static_cast<uint16_t>(battery);
        f.soundSpeed = 15000;
        f.temperature = 1000;
        f.pressure = 10000;
        f.error = static_cast<uint16_t>(second);
        return BuildSensorRecord(0x2B, f);
    };
    CSensorData s;
    s.SetSetup(MakeSetup(7));
    // With averaging on, Decode adds each ping to running sums instead of leaving it as the
    // result. m_RollWrap selects the 0 to 360 range for the averaged roll.
    s.m_Averaging = true;
    s.m_RollWrap = 1;
    ASSERT_TRUE(s.Decode(nullptr, ping(1, 35000, 1000, -17000, 100, 10)));
    ASSERT_TRUE(s.Decode(nullptr, ping(2, 1000, 3000, -17000, 200, 11)));
    EXPECT_EQ(s.m_SampleCount, 2);
    // The error is not averaged; it is the latest ping's, here second 11.
    EXPECT_EQ(s.m_Error, 11);

    const Bytes next = ping(1, 9000, 0, 0, 300, 12);
    // The counter drops from 2 to 1, which marks a new ensemble. This call finishes the open
    // average and does not take in the ping, so the caller must decode the same record again or
    // lose it. A sample count of 0 is the sign of that.
    ASSERT_TRUE(s.Decode(nullptr, next));
    EXPECT_EQ(s.m_SampleCount, 0);
    EXPECT_EQ(s.m_MaxSampleCount, 2);
    // Angles are averaged through their sines and cosines. For 350 and 10 the sines cancel and the
    // cosines add up, giving 0, whereas a plain mean of the numbers gives 180.
    EXPECT_NEAR(s.m_Heading, 0.0, 1e-9); // 350 and 10 meet at north, not at 180
    EXPECT_NEAR(s.m_Pitch, 20.0, 1e-9);
    EXPECT_NEAR(s.m_Roll, 190.0, 1e-9);  // -170 given from 180 to 360
    // Quantities that are not angles use the plain mean: (10.0 + 20.0) / 2.
    EXPECT_NEAR(s.m_Battery, 15.0, 1e-9);
    EXPECT_NEAR(s.m_SoundSpeed, 1500.0, 1e-9);
    EXPECT_NEAR(s.m_Temperature, 10.0, 1e-9);
    EXPECT_NEAR(s.m_Pressure, 10.0, 1e-9);
    EXPECT_EQ(s.m_Time.wSecond, 10); // the ensemble's first ping

    // Presented again, the ping opens the next ensemble.
    ASSERT_TRUE(s.Decode(nullptr, next));
    EXPECT_EQ(s.m_SampleCount, 1);
    EXPECT_EQ(s.m_Time.wSecond, 12);
    // At the end of the data no further ping arrives to close the ensemble, so the caller closes
    // it. The average of one ping is that ping: 9000 counts give 90.0.
    s.FinishAverage();
    EXPECT_NEAR(s.m_Heading, 90.0, 1e-9);
    EXPECT_NEAR(s.m_Battery, 30.0, 1e-9);
    // The maximum keeps the largest ensemble seen, so closing one with a single ping does not
    // lower it from 2.
    EXPECT_EQ(s.m_MaxSampleCount, 2);

    // Nothing open: nothing changes.
    const std::string before = Snapshot(s);
    // With a sample count of 0 there is nothing to divide by, so the call must return early and
    // keep the last result.
    s.FinishAverage();
    EXPECT_EQ(Snapshot(s), before);
}

TEST(SensorData, ResetSetSetupAndCopy)
{
    CSensorData s;
    EXPECT_EQ(s.m_Setup.m_FixedSoundSpeed, 1500.0);
    EXPECT_EQ(s.m_Setup.m_Salinity, 35.0);
    EXPECT_EQ(s.m_Setup.m_Kind, 0);
    // The maximum sample count is 0 in a new object, and SetSetup raises it to 1.
    EXPECT_EQ(s.m_MaxSampleCount, 0);
    EXPECT_EQ(s.m_Decoded, 0);
    s.SetSetup(MakeSetup(2, 1, 3, 1, 1490.0, 30.0));
    EXPECT_EQ(s.m_MaxSampleCount, 1);
    EXPECT_EQ(s.m_Setup.m_AnalogRouting2, 3);
    EXPECT_EQ(s.m_Setup.m_Salinity, 30.0);

    SensorFields f = StandardFields();
    f.ensembleCounter = 5;
    s.SetSetup(MakeSetup(7));
    ASSERT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x2B, f)));
    // Averaging is switched on after the decode, so the values come straight from the ping. The
    // two flags then hold non-default values, which shows what the copy takes and what it leaves.
    s.m_Averaging = true;
    s.m_RollWrap = 1;
    CSensorData c;
    c = s;
    EXPECT_EQ(c.m_Setup.m_Kind, 7);
    EXPECT_EQ(c.m_Error, 0x1234);
    EXPECT_EQ(c.m_Time.wMilliseconds, 250);
    EXPECT_NEAR(c.m_Heading, 12.34, 1e-9);
    EXPECT_EQ(c.m_RollWrap, 1);
    EXPECT_EQ(c.m_Decoded, 1);
    // The target is a fresh object, so members that are not copied show their reset values:
    // counter 0 instead of 5, averaging off and maximum 0. A caller that wants to average in the
    // copy has to switch it on again.
    EXPECT_EQ(c.m_EnsembleCounter, 0); // not copied
    EXPECT_FALSE(c.m_Averaging);       // not copied
    EXPECT_EQ(c.m_MaxSampleCount, 0);
    // A copy means what an assignment into a reset record means; assigning itself changes nothing.
    const CSensorData copied(s);
    EXPECT_EQ(Snapshot(copied), Snapshot(c));
    const std::string before = Snapshot(s);
    CSensorData& same = s;
    // An assignment that first reset its target would wipe the source here and lose the averaging
    // members, which are not copied back.
    s = same;
    EXPECT_EQ(Snapshot(s), before);
}

// ---- Text ------------------------------------------------------------------------------------

// Error 0x12, status 0x81, 12.3 V, 1501.2 m/s, 123.4 / -5.6 / 7.8 degrees, 74.565 dbar,
// 12.34 degrees C, analog 1 13107 counts (1 V: 20 % of the default scaling), analog 2 0.
void DecodeTextSample(CSensorData& s)
{
    // The caller's object is filled in place with fields chosen so that the printed columns are
    // easy to recognise. Expected strings in the tests below depend on these numbers.
    SensorFields f = StandardFields();
    f.clock = MakeTime(2024, 3, 12, 6, 5, 4);
    f.error = 0x12;
    f.status = 0x81;
    // Full scale is 65535 counts for 5 V, so 13107 counts are exactly one fifth of it.
    f.analog1 = 13107;
    s.SetSetup(MakeSetup(2, 1, 0));
    EXPECT_TRUE(s.Decode(nullptr, BuildSensorRecord(0x21, f)));
}

TEST(SensorData, SensorLine)
{
    CSensorData s;
    DecodeTextSample(s);
    const CAnalogInput scaling;
    // The third argument chooses between raw counts and scaled analog values: FALSE prints 13107
    // even though scalings are given.
    EXPECT_EQ(s.FormatSensorLine(&scaling, &scaling, FALSE, -1, 0),
              "03 12 2024 06 05 04 00010010 10000001  12.3 1501.2 123.4  -5.6   7.8   74.565  12.34 13107     0\n");
    // With the last argument at 0, the milliseconds and the two number columns are left out,
    // whatever the fourth argument is.
    EXPECT_EQ(s.FormatSensorLine(&scaling, &scaling, TRUE, 0, 0),
              "03 12 2024 06 05 04 00010010 10000001  12.3 1501.2 123.4  -5.6   7.8   74.565  12.34  20.0   0.0\n");
    // A non-zero last argument adds milliseconds and both numbers. The fourth argument counts from
    // 0 and is printed plus one, so 0 appears as 1. The second scaling is null, so analog 2 stays
    // in counts while analog 1 is scaled.
    EXPECT_EQ(s.FormatSensorLine(&scaling, nullptr, TRUE, 0, 5),
              "03 12 2024 06 05 04.000     1     5 00010010 10000001  12.3 1501.2 123.4  -5.6   7.8   74.565  12.34"
              "  20.0     0\n");
    // Adding one to the largest int has to be done in a wider type, as it would overflow
    // otherwise. The text is then ten digits, wider than its column, and pushes the rest of the
    // line to the right.
    EXPECT_EQ(s.FormatSensorLine(nullptr, nullptr, TRUE, 2147483647, 1).substr(17, 18), "04.000 2147483648 ");
}

TEST(SensorData, CsvLineAndNmeaSentence)
{
    // The expected date text is in the form of the C locale, so the locale variables are set here
    // to keep the result independent of the machine running the test.
    ScopedEnv all("LC_ALL", "C");
    ScopedEnv time("LC_TIME", "C");
    CSensorData s;
    DecodeTextSample(s);
    CAnalogInput oxygen;
    // Scaling runs from 0 to 100 over 0 to 5 V with an offset of 0.5. Analog 2 has 0 counts, so
    // its 0.5 is the offset alone and shows that the second scaling is applied to the second
    // input.
    oxygen.SetScaling(0, 0.0, 5.0, 0.0, 100.0, 0.5);
    const CAnalogInput plain;
    EXPECT_EQ(s.FormatCsvLine(";", &plain, &oxygen),
              "03/12/24 06:05:04; 12.3;123.4; -5.6;  7.8; 74.565; 12.34; 20.0;  0.5;\n");
    // A null scaling prints the counts, here with one decimal. The separator is written after
    // every value, including the last, and may be longer than one character.
    EXPECT_EQ(s.FormatCsvLine(", ", nullptr, nullptr),
              "03/12/24 06:05:04,  12.3, 123.4,  -5.6,   7.8,  74.565,  12.34, 13107.0,   0.0, \n");

    // The checksum covers the characters between the dollar sign and the asterisk, so the body is
    // kept apart from both.
    const std::string body =
        "PQVMS,03/12/24 06:05:04,00010010,10000001,12.3,1501.2,123.4,-5.6,7.8,74.565,12.34, 20.0,  0.5";
    unsigned x = 0;
    // An NMEA checksum is the exclusive-or of those characters, printed as two hexadecimal digits.
    // The cast keeps a char above 127 from being sign-extended into the higher bits.
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    EXPECT_EQ(s.FormatNmeaSentence(&plain, &oxygen), "$" + body + StrPrintf("*%02X\n", x));
}

TEST(SensorData, SensorLineOfAnyTimeIsBounded)
{
    // A time that is no date-time still formats; the CSV date-time is then empty.
    ScopedEnv all("LC_ALL", "C");
    // A new object has an all-zero time, with month 0 and day 0, which is not a calendar date.
    CSensorData s;
    // The sensor line prints the time fields as plain numbers, so zeros pass through and the
    // column positions hold.
    EXPECT_EQ(s.FormatSensorLine(nullptr, nullptr, FALSE, -1, 0).substr(0, 20), "00 00 0000 00 00 00 ");
    // The CSV line formats a real date-time, which cannot be done here. It leaves the field empty
    // but keeps the separator, so later values stay in their columns.
    EXPECT_EQ(s.FormatCsvLine(";", nullptr, nullptr).substr(0, 7), ";  0.0;");
}

} // namespace
