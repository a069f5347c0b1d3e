/*
 * Feeds built instrument records to CCurrentData and checks the decoded values. Most records sit
 * in one table: a DecodeCase holds a set-up, an averaging flag and a list of steps, and the table
 * test runs the steps in order on one object, so sums, counters and values left from earlier
 * records carry over until the final check. The tests for refused records compare a Snapshot taken
 * before and after instead. DecodeExact and DecodeScannedExact pass records in heap blocks of the
 * exact length, and the last test holds the header-and-columns path against the whole decode.
 */
#include "processing/CurrentData.h"

#include "records/RecordFrame.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Every decoded and set-up value of the object as bytes, field by field (no padding), so
// that "nothing changed" can be checked whole.
Bytes Snapshot(const CCurrentData& d)
{
    Bytes out;
    // Copies raw bytes, so doubles compare bit for bit and -0.0 differs from 0.0. A type with
    // padding must be split into its fields first, as putCell does, because padding bytes have no
    // defined value.
    auto put = [&out](const auto& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    };
    // A member that is not listed here can change without the comparing tests noticing, so a new
    // decoded or set-up member needs its own entry.
    put(d.m_Kind); put(d.m_Beams); put(d.m_Cells); put(d.m_ZCell); put(d.m_HighResolution); put(d.m_Xb3rp);
    put(d.m_CoordinateSystem); put(d.m_AverageInterval); put(d.m_Blanking); put(d.m_CellSize);
    put(d.m_VelocityScale); put(d.m_AnalogRouting1); put(d.m_AnalogRouting2); put(d.m_DefaultNoise);
    put(d.m_HeadMatrix);
    put(d.m_Time); put(d.m_RecordTime); put(d.m_ActiveCells); put(d.m_BurstCounter); put(d.m_EnsembleCounter);
    put(d.m_CounterWraps); put(d.m_Status); put(d.m_Analog1); put(d.m_Analog2); put(d.m_Pressure);
    put(d.m_CompactBeamValue); put(d.m_RecordCellSize); put(d.m_RecordBlanking); put(d.m_Stage);
    put(d.m_StageQuality); put(d.m_PressureStage); put(d.m_PressureStageQuality); put(d.m_BoundaryPosition);
    put(d.m_Noise);
    auto putCell = [&put](const CurrentCell& c) {
        put(c.m_Velocity); put(c.m_Amplitude); put(c.m_AmplitudeMean); put(c.m_Snr); put(c.m_SnrMean);
        put(c.m_Correlation); put(c.m_CorrelationMean); put(c.m_AmplitudeSum); put(c.m_CorrelationSum);
    };
    // Takes the whole array and not just the active cells, so a write beyond the active count
    // shows up too.
    for (const CurrentCell& c : d.m_Cell)
        putCell(c);
    putCell(d.m_Lag2);
    put(d.m_Extra1); put(d.m_Extra2); put(d.m_Extra3); put(d.m_Extra4); put(d.m_Extra5);
    put(d.m_CellFlagBits); put(d.m_CellQuality); put(d.m_RejectedCount); put(d.m_Averaging);
    // The decoded mark is part of the snapshot, so a test that expects a successful decode to
    // change nothing else has to clear it before comparing.
    put(d.m_SampleCount); put(d.m_CellSampleCount); put(d.m_MaxSampleCount); put(d.m_Decoded);
    return out;
}

// Decodes from a heap block of exactly the given bytes, so that any read past them is
// caught by the address sanitizer.
BOOL DecodeExact(CCurrentData& d, const Bytes& record, size_t available, bool processed = false,
                 const SYSTEMTIME* overrideTime = nullptr)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[available > 0 ? available : 1]);
    // The smaller count limits the copy, so a record shorter than the requested length is not read
    // past its end.
    std::memcpy(block.get(), record.data(), std::min(available, record.size()));
    return d.Decode(overrideTime, std::span<const uint8_t>(block.get(), available), processed);
}
// The type of the third argument picks the overload: a bool is the processed flag, a size_t is the
// length. A plain int converts to either equally well and would not compile as the third and last
// argument.
BOOL DecodeExact(CCurrentData& d, const Bytes& record, bool processed = false,
                 const SYSTEMTIME* overrideTime = nullptr)
{
    return DecodeExact(d, record, record.size(), processed, overrideTime);
}

// The counts go in unchecked, so callers can ask for more beams or cells than the object holds and
// see what SetSetup makes of them. Cases that need another kind, platform or analog routing change
// the returned set-up.
CurrentSetup MakeSetup(int beams, int cells, double scale = 0.001, uint16_t noise = 20)
{
    CurrentSetup s;
    s.m_Kind = 2;
    s.m_Beams = beams;
    s.m_Cells = cells;
    s.m_VelocityScale = scale;
    // One noise value for all beams. A case that needs a beam of its own, such as the 0x51 one,
    // overwrites that element afterwards.
    for (auto& n : s.m_DefaultNoise)
        n = noise;
    return s;
}

// Gives a filler record a proper clock, so that in the size faults the length is what does not
// fit.
RecordOptions Clocked()
{
    RecordOptions o;
    o.clock = MakeTime(2024, 1, 1);
    return o;
}

// SYSTEMTIME is eight 16-bit words without padding, so comparing bytes compares the fields.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<int16_t> Fill16(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }
std::vector<uint8_t> Fill8(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// A probe-check block of one beam: flat at 100 with a symmetric peak of 200 at sample 130,
// whose fitted vertex lies at 130, reported 6 samples earlier.
std::vector<uint8_t> ProbeBlock(size_t count)
{
    std::vector<uint8_t> s(count, 100);
    // The loop writes up to index 140, so count must be above 140. The slope is 10 per sample: 100
    // at 120, 150 at 125, 200 at 130 and 100 again at 140, so both ends join the flat part without
    // a step.
    for (int x = 120; x <= 140; ++x)
        s[x] = static_cast<uint8_t>(200 - 10 * std::abs(x - 130));
    return s;
}

// One record with the result Decode must return for it. With processed set, a raw ping leaves its
// velocities to the 0x6A record that follows it.
struct Step {
    Bytes record;
    BOOL expected = TRUE;
    bool processed = false;
};

struct DecodeCase {
    const char* name;
    CurrentSetup setup;
    bool averaging;
    // Run in order on the same object. The return value is checked at each step, the decoded state
    // after the last one.
    std::vector<Step> steps;
    std::function<void(const CCurrentData&)> check;
};

// NOLINTNEXTLINE(readability-function-size): one table of cases, each built in its block
std::vector<DecodeCase> DecodeCases()
{
    // The blocks below reuse their field structs from case to case. A record is built when its
    // case is added, so a later change to the struct leaves earlier cases alone but carries into
    // the following ones unless it is overwritten.
    std::vector<DecodeCase> cases;

    // Single-point records: status, pressure, velocities and amplitudes by beam count.
    {
        PointVelocityFields f;
        f.beams = 2;
        f.status = 0x1234;
        // The value needs more than 16 bits, so the high part of the pressure has to be read as
        // well.
        f.pressure = 0x012345;    // 74565 x 0.001 dbar
        f.velocity[0] = 250;
        f.velocity[1] = -125;
        f.amplitude[0] = 100;
        f.amplitude[1] = 60;
        cases.push_back({"0x01 two beams", MakeSetup(2, 5), false, {{BuildPointVelocity(f)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_ActiveCells, 1);
                             EXPECT_EQ(d.m_Status, 0x1234);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 74.565);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.25);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[1], -0.125);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[0], 100);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[1], 60);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[0], 34.4);   // (100 - 20) x 0.43
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[1], 17.2);   // (60 - 20) x 0.43
                             // The means run over the two beams of the record: (100 + 60) / 2 =
                             // 80, and (34.4 + 17.2) / 2 = 25.8 dB.
                             EXPECT_EQ(d.m_Cell[0].m_AmplitudeMean, 80);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_SnrMean, 25.8);
                             EXPECT_EQ(d.m_RecordTime.wYear, 2024);
                             EXPECT_EQ(d.m_RecordTime.wSecond, 30);
                             // Without an override time the ensemble takes the clock of the
                             // record, so both times must agree.
                             EXPECT_TRUE(SameTime(d.m_Time, d.m_RecordTime));
                         }});
        // Beams 1 and 2 keep the values from the case above. The third gets an amplitude equal to
        // the noise of 20, which makes its SNR exactly 0.
        for (uint8_t id : {uint8_t{0x70}, uint8_t{0x80}}) {
            f.id = id;
            f.beams = 3;
            f.velocity[2] = 7;
            f.amplitude[2] = 20;
            cases.push_back({id == 0x70 ? "0x70 three beams" : "0x80 three beams", MakeSetup(3, 5), false,
                             {{BuildPointVelocity(f)}}, [](const CCurrentData& d) {
                                 EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[2], 0.007);
                                 EXPECT_EQ(d.m_Cell[0].m_Amplitude[2], 20);
                                 EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[2], 0.0);
                                 EXPECT_EQ(d.m_Cell[0].m_AmplitudeMean, 60);  // 180 / 3
                             }});
        }
        PointVelocityFields b;
        b.id = 0x81;
        b.beams = 1;
        // This kind carries its own ensemble counter, which is taken over as it stands.
        b.ensembleCounter = 4321;
        b.velocity[0] = -1;
        b.amplitude[0] = 30;
        cases.push_back({"0x81 one beam", MakeSetup(1, 5), false, {{BuildPointVelocity(b)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_EnsembleCounter, 4321);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], -0.001);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[0], 30);
                         }});
    }

    // Velocimeter samples: the counter byte 254, 255, 0, 1 counts on over the wrap.
    {
        std::vector<Step> steps;
        // A counter byte lower than the one before counts as a wrap. The step from 255 to 0 raises
        // m_CounterWraps to 1, and the last byte then gives 1 x 256 + 1 = 257.
        for (uint8_t counter : {uint8_t{254}, uint8_t{255}, uint8_t{0}, uint8_t{1}}) {
            PvVelocityFields f;
            f.counter = counter;
            f.pressure = 2000;
            f.analog1 = 0xBEEF;
            f.analog2 = 0x1234;
            f.velocity[0] = 10;
            f.velocity[1] = 20;
            f.velocity[2] = 30;
            f.amplitude[0] = 120;
            f.amplitude[1] = 120;
            f.amplitude[2] = 120;
            f.correlation[0] = 90;
            f.correlation[1] = 80;
            f.correlation[2] = 71;
            steps.push_back({BuildPvVelocity(f)});
        }
        // The noise equals the amplitude of 120, so the SNR is 0 dB, and at 0.0001 m/s per count
        // the 30 counts of beam 3 become 0.003.
        CurrentSetup s = MakeSetup(3, 1, 0.0001, 120);
        // Routes the first analog input alone. The record carries a value for the second one too,
        // which must not reach m_Analog2.
        s.m_AnalogRouting1 = 2;
        cases.push_back({"0x10 counter wrap", s, false, steps, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_EnsembleCounter, 257);
                             EXPECT_EQ(d.m_CounterWraps, 1);
                             EXPECT_EQ(d.m_BurstCounter, 1);
                             EXPECT_EQ(d.m_Analog1, 0xBEEF);
                             EXPECT_EQ(d.m_Analog2, 0);  // routing 2 not set
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 2.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[2], 0.003);
                             EXPECT_EQ(d.m_Cell[0].m_Correlation[2], 71);
                             EXPECT_EQ(d.m_Cell[0].m_CorrelationMean, 80);  // 241 / 3
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[0], 0.0);
                             EXPECT_EQ(d.m_Time.wYear, 0);  // clockless, no override
                         }});
    }

    // Lab velocimeter: laid out by its own counts (2 beams, 3 cells), SNR against the noise.
    {
        LvVelocityFields f;
        f.beams = 2;
        f.cells = 3;
        f.counter = 9;
        // The values lie beam by beam: the three cells of beam 1, then the three of beam 2. Index
        // 3 is therefore beam 2 in cell 1, the -4 checked below.
        f.velocity = {1, 2, 3, -4, -5, -6};
        f.amplitude = {100, 10, 1, 50, 60, 70};
        f.correlation = {91, 92, 93, 81, 82, 83};
        // The set-up names four beams and one cell, but this record brings its own counts, so
        // three cells become active.
        CurrentSetup s = MakeSetup(4, 1, 0.001, 10);
        s.m_DefaultNoise[1] = 0;   // counts as 1
        cases.push_back({"0x51 own layout", s, false, {{BuildLvVelocity(f)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_ActiveCells, 3);
                             EXPECT_EQ(d.m_Status, (1 | (2 << 2)));
                             EXPECT_EQ(d.m_EnsembleCounter, 9);
                             EXPECT_DOUBLE_EQ(d.m_Cell[2].m_Velocity[0], 0.003);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[1], -0.004);
                             EXPECT_EQ(d.m_Cell[1].m_Amplitude[1], 60);
                             EXPECT_EQ(d.m_Cell[2].m_Correlation[1], 83);
                             // The SNR here is 20 log10(amplitude / noise), a ratio and not a
                             // difference. A noise of 0 would have no result, which is why it
                             // counts as 1.
                             EXPECT_NEAR(d.m_Cell[0].m_Snr[0], 20.0, 1e-12);  // 100 / 10
                             EXPECT_NEAR(d.m_Cell[1].m_Snr[0], 0.0, 1e-12);   // 10 / 10
                             EXPECT_NEAR(d.m_Cell[2].m_Snr[1], 20.0 * std::log10(70.0), 1e-12);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[2], 0.0);  // beyond the record's beams
                         }});
    }

    // Classic profile: SNR 34.4 / -8.6 dB and always 0.001 m/s per count, also with fine scaling.
    for (uint16_t noise : {uint16_t{20}, uint16_t{120}}) {
        ProfileFields f;
        f.id = 0x21;
        f.beams = 3;
        f.cells = 2;
        // One more than 16 bits can hold, so dropping the high byte would give 0.001 instead of
        // 65.537.
        f.pressure = 65536 + 1;
        // The order is beam by beam with two cells each, so index 5 is beam 3 in cell 2: 5 counts,
        // 0.005 m/s. The set-up scale of 0.0001 must not apply, or the first value would be -0.1.
        f.velocity = {-1000, 1, 2, 3, 4, 5};
        f.amplitude = Fill8(6, 100);
        cases.push_back({noise == 20 ? "0x21 SNR 34.4" : "0x21 SNR -8.6", MakeSetup(3, 2, 0.0001, noise), false,
                         {{BuildProfile(f)}}, [noise](const CCurrentData& d) {
                             EXPECT_EQ(d.m_ActiveCells, 2);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 65.537);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], -1.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[2], 0.005);
                             // An amplitude below the noise gives a negative SNR, (100 - 120) x
                             // 0.43 = -8.6, which is kept and not raised to 0.
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Snr[2], noise == 20 ? 34.4 : -8.6);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_SnrMean, noise == 20 ? 34.4 : -8.6);
                             EXPECT_EQ(d.m_Cell[1].m_AmplitudeMean, 100);
                         }});
    }
    {
        ProfileFields f;
        f.id = 0x28;
        f.beams = 2;
        f.cells = 1;
        // Stage and its quality belong to the 0x28 layout. The stage is in millimetres, so 1500
        // becomes 1.5 m, and the pressure stays 0 because the struct sets none for this case.
        f.stageQuality = 77;
        f.stage = 1500;
        f.velocity = {100, 200};
        f.amplitude = {40, 50};
        cases.push_back({"0x28 stage", MakeSetup(2, 1), false, {{BuildProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_StageQuality, 77);
                             EXPECT_DOUBLE_EQ(d.m_Stage, 1.5);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 0.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[1], 0.2);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[1], 50);
                         }});
        // Uses the same velocities and amplitudes under another id, so what changes is the place
        // of the cells in the record. The pressure of 500 counts becomes 0.5 dbar.
        f.id = 0x24;
        f.pressure = 500;
        cases.push_back({"0x24 large", MakeSetup(2, 1), false, {{BuildProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 0.5);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.1);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[0], 40);
                         }});
        // The struct still holds the pressure of 500 from the case before. The two-beam layout has
        // no place for it, so the decoded pressure must stay 0.
        f.id = 0x40;
        f.status = 0x0F0F;
        cases.push_back({"0x40 two-beam", MakeSetup(2, 1), false, {{BuildProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_Status, 0x0F0F);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 0.0);   // carries none
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[1], 0.2);
                         }});
    }
    {
        ProfileFields f;
        f.id = 0x20;
        f.beams = 3;
        f.cells = 1;
        // The extras have different scales: -2500 comes out as -2.5 (thousandths), 150 as 1.5
        // (hundredths) and 9 as 9. The fourth and fifth are taken as raw numbers.
        f.extra1[0] = -2500;
        f.extra2[3] = 150;
        f.extra3[1] = 9;
        f.extra4 = 200;
        f.extra5 = 0xABCD;
        f.velocity = {1, 2, 3};
        f.amplitude = {21, 22, 23};
        CurrentSetup s = MakeSetup(3, 1);
        s.m_Xb3rp = 1;
        cases.push_back({"0x20 XB3RP extras", s, false, {{BuildProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Extra1[0], -2.5);
                             EXPECT_DOUBLE_EQ(d.m_Extra2[3], 1.5);
                             EXPECT_DOUBLE_EQ(d.m_Extra3[1], 9.0);
                             EXPECT_EQ(d.m_Extra4, 200);
                             EXPECT_EQ(d.m_Extra5, 0xABCD);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[2], 0.003);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[2], 23);
                         }});
    }
    {
        ProfileFields f;
        f.id = 0x29;
        f.beams = 3;
        f.cells = 2;
        // The beam values are in tenths, so 1234 becomes 123.4. Blanking and cell size are in
        // millimetres and end up in metres in the fields for the record's own geometry.
        f.compactValue[0] = 15;
        f.compactValue[2] = 1234;
        f.compactBlanking = 400;
        f.compactCellSize = 750;
        // This layout carries amplitudes without velocities, so the velocities stay 0. Index 2 is
        // beam 2 in cell 1, the 30 behind the SNR of 12.9 checked below.
        f.amplitude = {10, 20, 30, 40, 50, 60};
        cases.push_back({"0x29 compact", MakeSetup(3, 2, 0.001, 0), false, {{BuildProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_CompactBeamValue[0], 1.5);
                             EXPECT_DOUBLE_EQ(d.m_CompactBeamValue[2], 123.4);
                             EXPECT_DOUBLE_EQ(d.m_RecordBlanking, 0.4);
                             EXPECT_DOUBLE_EQ(d.m_RecordCellSize, 0.75);
                             EXPECT_EQ(d.m_Cell[1].m_Amplitude[2], 60);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[2], 0.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[1], 12.9);  // 30 x 0.43
                         }});
    }

    // High-resolution profile: the XB3RP platform's bit 1 of byte 25 picks 0.0001 m/s per count.
    {
        HrProfileFields f;
        f.clock = MakeTime(2025, 1, 2, 3, 4, 5, 250);
        f.beams = 3;
        f.cells = 2;
        f.pressure = 10000;
        // The flag overrides the set-up scale of 0.001, so 1234 counts give 0.1234 and not 1.234.
        // It holds for the lag-2 values too: -300 becomes -0.03.
        f.flags25 = 0x02;
        f.lag2Count = 5;
        f.lag2Velocity[2] = -300;
        f.lag2Amplitude[1] = 70;
        f.lag2Correlation[0] = 66;
        f.cellSizeMm = 500;
        f.blankingMm = 300;
        // Two cells per beam, so the -10 at index 5 is beam 3 in cell 2, which gives -0.001 m/s at
        // the fine scale.
        f.velocity = {1234, 0, 0, 0, 0, -10};
        f.amplitude = {20, 30, 40, 50, 60, 70};
        f.correlation = {50, 60, 70, 80, 90, 99};
        CurrentSetup s = MakeSetup(3, 2, 0.001, 20);
        s.m_Xb3rp = 1;
        cases.push_back({"0x2A XB3RP fine scale", s, false, {{BuildHrProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.1234);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[2], -0.001);
                             EXPECT_DOUBLE_EQ(d.m_CellSize, 0.5);
                             EXPECT_DOUBLE_EQ(d.m_Blanking, 0.3);
                             EXPECT_DOUBLE_EQ(d.m_Lag2.m_Velocity[2], -0.03);
                             EXPECT_EQ(d.m_Lag2.m_Amplitude[1], 70);
                             EXPECT_EQ(d.m_Lag2.m_Correlation[0], 66);
                             EXPECT_DOUBLE_EQ(d.m_Lag2.m_Snr[1], 21.5);   // (70 - 20) x 0.43
                             EXPECT_EQ(d.m_Cell[1].m_Correlation[2], 99);
                             EXPECT_EQ(d.m_Cell[0].m_CorrelationMean, 70);  // (50 + 70 + 90) / 3
                             EXPECT_EQ(d.m_Cell[1].m_AmplitudeMean, 50);    // (30 + 50 + 70) / 3
                             EXPECT_EQ(d.m_RecordTime.wMilliseconds, 250);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 10.0);
                         }});
        // With the flag and the platform cleared, the scale comes from the set-up and happens to
        // give the same 0.1234. The record still holds 500 and 300 mm, yet cell size and blanking
        // must keep their initial 1.0.
        f.flags25 = 0;
        s.m_Xb3rp = 0;
        s.m_VelocityScale = 0.0001;
        cases.push_back({"0x2A set-up scale", s, false, {{BuildHrProfile(f)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.1234);
                             EXPECT_DOUBLE_EQ(d.m_CellSize, 1.0);  // only the XB3RP platform sets these
                             EXPECT_DOUBLE_EQ(d.m_Blanking, 1.0);
                         }});
    }

    // XB3RP profile: the set-up scale applies (-1000 counts at 0.0001 is -0.1 m/s), SNR 0.5 dB per count.
    {
        Xb3rpProfileFields f;
        f.clock = MakeTime(2025, 6, 7, 8, 9, 10, 500);
        f.beams = 4;
        f.cells = 1;
        f.counter = 7;
        f.pressure = 3000;
        f.velocity = {-1000, 10, 20, 30};
        f.amplitude = {80, 81, 82, 83};
        f.correlation = {10, 20, 30, 41};
        Xb3rpProfileFields g = f;
        // Outside averaging a falling counter raises m_BurstCounter from 0 to 1, and
        // m_EnsembleCounter simply follows the record down from 7 to 3.
        g.counter = 3;   // below the previous counter: a new burst
        cases.push_back({"0x2B single pings", MakeSetup(4, 1, 0.0001), false,
                         {{BuildXb3rpProfile(f)}, {BuildXb3rpProfile(g)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_BurstCounter, 1);
                             EXPECT_EQ(d.m_EnsembleCounter, 3);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], -0.1);
                             // 83 x 0.5 = 41.5. The noise of 20 from the set-up is not subtracted
                             // for this kind.
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[3], 41.5);
                             // 101 / 4 = 25.25 comes out as the whole number 25.
                             EXPECT_EQ(d.m_Cell[0].m_CorrelationMean, 25);   // 101 / 4
                             EXPECT_EQ(d.m_RecordTime.wMilliseconds, 500);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 3.0);
                         }});
    }

    // Averaging: pings 1, 2, 3, then ping 1 of the next ensemble closes the average; presented
    // again it opens the new ensemble.
    {
        // Pressure and second differ from ping to ping, so a sum or a kept time can be traced to
        // the ping it came from. Beam 2 gets the opposite velocity, which shows that the beams are
        // summed apart.
        auto ping = [](int counter, int16_t v, uint8_t amplitude, int second) {
            Xb3rpProfileFields f;
            f.clock = MakeTime(2025, 6, 7, 8, 9, second);
            f.beams = 2;
            f.cells = 1;
            f.counter = counter;
            f.pressure = static_cast<uint32_t>(1000 * counter);
            f.velocity = {v, static_cast<int16_t>(-v)};
            f.amplitude = {amplitude, amplitude};
            f.correlation = {amplitude, amplitude};
            return BuildXb3rpProfile(f);
        };
        // Pings of the first ensemble: velocities 100, 200, 600 counts; amplitudes 10, 11, 11.
        std::vector<Step> first = {{ping(1, 100, 10, 1)}, {ping(2, 200, 11, 2)}, {ping(3, 600, 11, 3)}};
        // While the ensemble is open the fields hold sums, not means: velocity 0.1 + 0.2 + 0.6 =
        // 0.9, amplitude 10 + 11 + 11 = 32, pressure 1 + 2 + 3 = 6.
        cases.push_back({"0x2B averaging three pings", MakeSetup(2, 1), true, first, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_SampleCount, 3);
                             EXPECT_EQ(d.m_EnsembleCounter, 3);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.9);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_AmplitudeSum[1], 32.0);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 6.0);
                             EXPECT_EQ(d.m_Time.wSecond, 1);   // the first ping's time
                         }});
        std::vector<Step> closing = first;
        // Ping 1 closes the open ensemble, and none of its own values enter the result: 0.9 / 3 =
        // 0.3 for the velocity and 6 / 3 = 2 for the pressure. The SNR sum is 5 + 5.5 + 5.5 = 16,
        // divided by 3. The sample count drops to 0 and the three pings become m_MaxSampleCount.
        closing.push_back({ping(1, 50, 40, 4)});
        cases.push_back({"0x2B averaging closed by the next ping 1", MakeSetup(2, 1), true, closing,
                         [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_SampleCount, 0);
                             EXPECT_EQ(d.m_MaxSampleCount, 3);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.3);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[1], -0.3);
                             EXPECT_EQ(d.m_Cell[0].m_Amplitude[0], 11);   // 32 / 3 = 10.67
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[0], 16.0 / 3);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 2.0);
                             EXPECT_EQ(d.m_Time.wSecond, 1);
                         }});
        std::vector<Step> reopened = closing;
        // The closing ping was not added anywhere, so a caller has to present it once more or its
        // data is lost. Now that no sample is open, the same bytes start the new ensemble with 50
        // counts, 0.05 m/s, and the time of that ping.
        reopened.push_back({ping(1, 50, 40, 4)});
        cases.push_back({"0x2B averaging reopened by the same ping", MakeSetup(2, 1), true, reopened,
                         [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_SampleCount, 1);
                             EXPECT_EQ(d.m_EnsembleCounter, 0);   // cleared with the accumulators
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.05);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_AmplitudeSum[0], 40.0);
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 1.0);
                             EXPECT_EQ(d.m_Time.wSecond, 4);
                         }});
    }

    // Processed averaging: each raw ping followed by its 0x6A. Cell 1 is rejected in 2 of 4
    // pings (quality 1), cell 2 in 1 of 4 (quality 3).
    {
        std::vector<Step> steps;
        // A 1 marks the cell as rejected in that ping and a 0 accepts it. Cell 1 fails in pings 1
        // and 3, cell 2 in ping 3.
        const uint8_t rejected1[4] = {1, 0, 1, 0};
        const uint8_t rejected2[4] = {0, 0, 1, 0};
        for (int k = 0; k < 4; ++k) {
            Xb3rpProfileFields raw;
            raw.beams = 1;
            raw.cells = 2;
            raw.counter = k + 1;
            // Would stand out in the sums if the raw velocities were taken in addition to those of
            // the 0x6A record. Amplitude and correlation do come from the raw ping.
            raw.velocity = {9999, 9999};          // not taken in processed mode
            raw.amplitude = {static_cast<uint8_t>(10 + k), 20};
            raw.correlation = {50, 50};
            steps.push_back({BuildXb3rpProfile(raw), TRUE, true});
            ProcessedCurrentFields q;
            q.beams = 1;
            q.cells = 2;
            // Cell 1 runs through 100, 200, 300 and 400 counts. Without the rejected pings 1 and
            // 3, 200 and 400 remain, which is the 0.2 + 0.4 checked below.
            q.velocity = {static_cast<int16_t>(100 * (k + 1)), static_cast<int16_t>(-10 * (k + 1))};
            q.snr = {static_cast<uint16_t>(1000 + k), 0xFFFF};
            // Each ping sets another bit for cell 1. The result 0x0F holds those of the rejected
            // pings 1 and 3 as well, so flags are collected even where the values are left out.
            q.cellFlags = {static_cast<uint8_t>(1 << k), 0x80};
            q.cellResult4 = {rejected1[k], rejected2[k]};
            steps.push_back({BuildProcessedCurrent(q), TRUE, true});
        }
        cases.push_back({"0x2B + 0x6A processed averaging", MakeSetup(1, 2), true, steps, [](const CCurrentData& d) {
                             // Pings still open: finished by the test below.
                             EXPECT_EQ(d.m_SampleCount, 4);
                             EXPECT_EQ(d.m_RejectedCount[0], 2);
                             EXPECT_EQ(d.m_RejectedCount[1], 1);
                             // Each cell counts its accepted pings separately, while m_SampleCount
                             // counts all four. The two are different divisors when the average is
                             // finished.
                             EXPECT_EQ(d.m_CellSampleCount[0], 2);
                             EXPECT_EQ(d.m_CellSampleCount[1], 3);
                             EXPECT_EQ(d.m_CellFlagBits[0], 0x0F);
                             EXPECT_EQ(d.m_CellFlagBits[1], 0x80);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.2 + 0.4);  // pings 2 and 4
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Snr[0], -27.0);           // 3 x -9
                         }});
    }

    // Quality-controlled record alone: SNR word 0xFFFF is -9 dB; flags and quality replace.
    {
        ProcessedCurrentFields q;
        q.beams = 3;
        q.cells = 2;
        q.velocity = {100, 200, 300, 400, 500, -600};
        // SNR words are hundredths of a decibel, so 1234 is 12.34. With two cells per beam, index
        // 1 is beam 1 in cell 2, where 0xFFFF stands for -9 dB and not for 655.35.
        q.snr = {1234, 0xFFFF, 0, 1, 2, 3};
        q.cellFlags = {0x11, 0x22};
        q.cellResult4 = {1, 3};
        cases.push_back({"0x6A replace", MakeSetup(3, 2, 0.0001), false, {{BuildProcessedCurrent(q)}},
                         [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.01);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[2], -0.06);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[0], 12.34);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Snr[0], -9.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Snr[1], 0.0);
                             EXPECT_EQ(d.m_CellFlagBits[1], 0x22);
                             EXPECT_EQ(d.m_CellQuality[0], 1);
                             EXPECT_EQ(d.m_CellQuality[1], 3);
                             EXPECT_EQ(d.m_Time.wYear, 0);   // takes no time
                         }});
        // A well-formed record of 2 beams under a 3-beam set-up: beams 1 and 2 only.
        ProcessedCurrentFields two;
        // Fewer beams than the set-up are accepted for this kind, unlike the one-beam 0x01 record
        // under three beams among the size faults. Beam 3 is not cleared, so it still shows the
        // -600 counts of the record before, -0.6 at this scale.
        two.beams = 2;
        two.cells = 2;
        two.velocity = {1, 2, 3, 4};
        two.snr = {100, 200, 300, 400};
        two.cellResult4 = {0, 0};
        cases.push_back({"0x6A two beams under three", MakeSetup(3, 2), false,
                         {{BuildProcessedCurrent(q)}, {BuildProcessedCurrent(two)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.001);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[1], 0.004);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Snr[1], 4.0);
                             EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Velocity[2], -0.6);   // left from the first
                         }});
    }

    // Auxiliary records.
    {
        ProbeCheckFields p;
        p.sampleCount = 200;
        // The three beams follow one another in the record with 200 samples each, although the
        // set-up names four beams.
        for (int b = 0; b < 3; ++b) {
            auto block = ProbeBlock(200);
            p.samples.insert(p.samples.end(), block.begin(), block.end());
        }
        cases.push_back({"0x07 probe check", MakeSetup(4, 1), false, {{BuildProbeCheck(p)}}, [](const CCurrentData& d) {
                             EXPECT_NEAR(d.m_BoundaryPosition, 124.0f, 0.05);
                         }});

        NoiseHeaderFields n;
        n.noise[0] = 5;
        n.noise[3] = 0;
        n.noise[1] = 44;
        PvVelocityFields s;
        // The sample brings the counter to 200 before the noise header arrives. The header puts
        // the ensemble counter and the wraps back to 0, while m_BurstCounter keeps the 200.
        s.counter = 200;
        cases.push_back({"0x12 noise and counter reset", MakeSetup(3, 1), false,
                         {{BuildPvVelocity(s)}, {BuildNoiseHeader(n)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_Noise[0], 5);
                             EXPECT_EQ(d.m_Noise[1], 44);
                             EXPECT_EQ(d.m_Noise[3], 0);
                             EXPECT_EQ(d.m_EnsembleCounter, 0);
                             EXPECT_EQ(d.m_CounterWraps, 0);
                             EXPECT_EQ(d.m_BurstCounter, 200);
                         }});
        // The same noise words as above, but here a 0 comes out as 1, whereas 0x12 keeps it.
        // Values that are already above 0, such as the 5, pass unchanged.
        n.id = 0x50;
        cases.push_back({"0x50 noise at least 1", MakeSetup(3, 1), false, {{BuildNoiseHeader(n)}},
                         [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_Noise[0], 5);
                             EXPECT_EQ(d.m_Noise[2], 1);
                             EXPECT_EQ(d.m_Noise[3], 1);
                         }});
        // From this record the noise is taken and no time: the year stays 0.
        RawAmplitudeFields a;
        a.noise[0] = 31;
        a.noise[3] = 34;
        cases.push_back({"0x41 noise", MakeSetup(3, 1), false, {{BuildRawAmplitude(a)}}, [](const CCurrentData& d) {
                             EXPECT_EQ(d.m_Noise[0], 31);
                             EXPECT_EQ(d.m_Noise[3], 34);
                             EXPECT_EQ(d.m_Time.wYear, 0);
                         }});
        StageFields st;
        st.samples = 3;
        st.blankingMm = 100;
        st.pressure = 2500;
        // The stage is signed, so a negative level must come through: -1200 mm is -1.2 m.
        st.stageMm = -1200;
        st.stageQuality = 17;
        st.pressureStageMm = 2345;
        st.pressureStageQuality = 18;
        cases.push_back({"0x42 stage", MakeSetup(3, 1), false, {{BuildStage(st)}}, [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 2.5);
                             EXPECT_DOUBLE_EQ(d.m_Stage, -1.2);
                             EXPECT_EQ(d.m_StageQuality, 17);
                             EXPECT_DOUBLE_EQ(d.m_PressureStage, 2.345);
                             EXPECT_EQ(d.m_PressureStageQuality, 18);
                             EXPECT_DOUBLE_EQ(d.m_RecordBlanking, 0.1);
                         }});
        CurrentSetup wave = MakeSetup(3, 1);
        // For this kind the record is accepted and marked as decoded, but none of its values are
        // taken, although it is the same well-formed record as in the case above.
        wave.m_Kind = 3;
        cases.push_back({"0x42 ignored by the wave profiler", wave, false, {{BuildStage(st)}},
                         [](const CCurrentData& d) {
                             EXPECT_DOUBLE_EQ(d.m_Pressure, 0.0);
                             EXPECT_DOUBLE_EQ(d.m_Stage, 0.0);
                             EXPECT_EQ(d.m_Decoded, 1);
                         }});
    }
    return cases;
}

TEST(CurrentDataDecode, TableOfRecords)
{
    // A fresh object for each case, so nothing carries over between cases and their order in the
    // table does not matter.
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        CCurrentData d;
        d.SetSetup(c.setup);
        d.m_Averaging = c.averaging;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(DecodeExact(d, c.steps[i].record, c.steps[i].processed), c.steps[i].expected);
        }
        // Holds for the ignored record and for averages that are still open as well, so the mark
        // tells that a record was accepted, not that an ensemble is complete.
        EXPECT_EQ(d.m_Decoded, 1);
        c.check(d);
    }
}

TEST(CurrentDataDecode, ProcessedAverageQualityFromRejections)
{
    // The processed-averaging case of the table, finished per cell.
    for (const DecodeCase& c : DecodeCases()) {
        // The case is found by its name, so renaming it in the table means renaming it here. The
        // failure after the loop reports a name that no longer matches.
        if (std::string(c.name) != "0x2B + 0x6A processed averaging")
            continue;
        CCurrentData d;
        d.SetSetup(c.setup);
        d.m_Averaging = true;
        for (const Step& s : c.steps)
            ASSERT_TRUE(DecodeExact(d, s.record, s.processed));
        EXPECT_EQ(d.FinishAverage(true), 0);
        EXPECT_EQ(d.m_CellQuality[0], 1);   // 2 of 4 rejected: 50 % > 25 %
        EXPECT_EQ(d.m_CellQuality[1], 3);   // 1 of 4: 25 %
        // Velocity and SNR are divided by the accepted pings of the cell, 2 and 3 here, while the
        // raw amplitude is divided by all four pings. A rejection of exactly 25 % still counts as
        // good quality, because the limit has to be exceeded.
        EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.3);    // (0.2 + 0.4) / 2 accepted pings
        EXPECT_DOUBLE_EQ(d.m_Cell[1].m_Snr[0], -9.0);        // 3 x -9 / 3
        EXPECT_EQ(d.m_Cell[0].m_Amplitude[0], 12);           // (10+11+12+13) / 4 = 11.5 rounds up
        EXPECT_EQ(d.m_SampleCount, 0);
        EXPECT_EQ(d.m_MaxSampleCount, 4);
        return;
    }
    FAIL() << "case not found";
}

TEST(CurrentDataDecode, IgnoredProfileKindsOnlyMarkDecoded)
{
    for (uint8_t id : {uint8_t{0x22}, uint8_t{0x23}, uint8_t{0x25}, uint8_t{0x26}}) {
        SCOPED_TRACE(static_cast<int>(id));
        ProfileFields f;
        f.id = id;
        // Ids 0x22 and 0x25 are built with two beams, the other two with one, and the set-up is
        // given the same number, so a mismatch of beams plays no part.
        f.beams = id == 0x22 || id == 0x25 ? 2 : 1;
        f.cells = 2;
        f.pressure = 1234;
        f.velocity = Fill16(4, 500);
        f.amplitude = Fill8(4, 90);
        CCurrentData d;
        d.SetSetup(MakeSetup(f.beams, 2));
        Bytes before = Snapshot(d);
        EXPECT_TRUE(DecodeExact(d, BuildProfile(f)));
        EXPECT_EQ(d.m_Decoded, 1);
        // The mark is the one change allowed. With it cleared, the whole snapshot must equal the
        // earlier one, pressure and cells included, although the record carries values for them.
        d.m_Decoded = 0;
        EXPECT_EQ(Snapshot(d), before);
    }
}

TEST(CurrentDataDecode, OverrideTimeAndClocklessRecords)
{
    const SYSTEMTIME when = MakeTime(2030, 2, 3, 4, 5, 6, 7);
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 1));
    PointVelocityFields f;
    // An override replaces the time of the ensemble, while m_RecordTime still shows what the clock
    // of the record said.
    ASSERT_TRUE(DecodeExact(d, BuildPointVelocity(f), false, &when));
    EXPECT_TRUE(SameTime(d.m_Time, when));
    EXPECT_EQ(d.m_RecordTime.wYear, 2024);

    PvVelocityFields pv;
    ASSERT_TRUE(DecodeExact(d, BuildPvVelocity(pv)));
    EXPECT_TRUE(SameTime(d.m_Time, when));        // left alone without an override
    EXPECT_EQ(d.m_RecordTime.wYear, 2024);
    const SYSTEMTIME later = MakeTime(2031, 1, 1);
    // For a record without a clock the override fills both times, since there is no other source
    // for m_RecordTime. Without an override, as above, both keep their earlier values.
    ASSERT_TRUE(DecodeExact(d, BuildPvVelocity(pv), false, &later));
    EXPECT_TRUE(SameTime(d.m_Time, later));
    EXPECT_TRUE(SameTime(d.m_RecordTime, later));
}

TEST(CurrentDataDecode, CellCountMismatchKeepsTimeAndActivatesAllCells)
{
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 3));
    ProfileFields f;
    f.cells = 2;
    f.velocity = Fill16(6, 100);
    f.amplitude = Fill8(6, 50);
    // A cell count other than that of the set-up is refused after the clock has been stored.
    // Unlike the faults in the next test, this refusal does not leave the object untouched, so a
    // caller cannot rely on the old time after it.
    EXPECT_FALSE(DecodeExact(d, BuildProfile(f)));
    EXPECT_EQ(d.m_ActiveCells, 3);
    EXPECT_EQ(d.m_RecordTime.wYear, 2024);     // the time was taken before the check
    EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.0);
    EXPECT_EQ(d.m_Decoded, 0);

    ProcessedCurrentFields q;
    q.beams = 3;
    q.cells = 2;
    // The quality-controlled record is held to the cell count of the set-up too, even though it
    // may carry fewer beams.
    EXPECT_FALSE(DecodeExact(d, BuildProcessedCurrent(q)));
    EXPECT_EQ(d.m_ActiveCells, 3);
}

// Records whose layout does not fit what is there: refused, nothing changed, nothing read
// outside the record.
TEST(CurrentDataDecode, SizeFaultsChangeNothing)
{
    struct Fault {
        const char* name;
        CurrentSetup setup;
        Bytes record;
        size_t available;   // 0: the whole record
    };
    std::vector<Fault> faults;
    // A length of 0 stands for the whole record, so an entry names a length just where the record
    // is cut off.
    auto add = [&faults](const char* name, CurrentSetup s, Bytes r, size_t available = 0) {
        faults.push_back({name, s, std::move(r), available});
    };

    PointVelocityFields one;
    one.beams = 1;
    add("0x01 of one beam under three", MakeSetup(3, 1), BuildPointVelocity(one));
    PointVelocityFields burst;
    burst.id = 0x81;
    burst.beams = 1;
    add("0x81 of one beam under two", MakeSetup(2, 1), BuildPointVelocity(burst));
    add("0x01 checksum wrong", MakeSetup(3, 1), [] {
        PointVelocityFields f;
        Bytes r = BuildPointVelocity(f);
        // Flips one bit in the last byte, which belongs to the checksum. The rest of the record
        // fits its set-up, so the sum is all that can refuse it.
        r.back() ^= 1;
        return r;
    }());
    add("0x01 cut short", MakeSetup(3, 1), BuildPointVelocity(PointVelocityFields{}), 30);
    add("0x10 cut short", MakeSetup(3, 1), BuildPvVelocity(PvVelocityFields{}), 23);
    LvVelocityFields lv;
    lv.beams = 4;
    lv.cells = 8;
    add("0x51 cut short", MakeSetup(4, 8), BuildLvVelocity(lv), 100);
    // With zero cells set up, a record without room for any cells does not contradict the cell
    // count. It must be refused because its fixed part does not fit.
    add("0x21 shorter than its clock", MakeSetup(3, 0), BuildRecordOfSize(0x21, 10));
    add("0x24 shorter than its cells start", MakeSetup(3, 0), BuildRecordOfSize(0x24, 116, Clocked()));
    add("0x20 size below its fixed part", MakeSetup(3, 0), BuildRecordOfSize(0x20, 60, Clocked()));
    add("0x29 size below its fixed part", MakeSetup(3, 0), BuildRecordOfSize(0x29, 40, Clocked()));
    add("0x2A shorter than its header", MakeSetup(3, 1), BuildRecordOfSize(0x2A, 40, Clocked()));
    add("0x2B shorter than its header", MakeSetup(3, 1), BuildRecordOfSize(0x2B, 14, Clocked()));
    add("0x2A of fewer beams", MakeSetup(4, 2), [] {
        HrProfileFields f;
        f.beams = 3;
        f.cells = 2;
        return BuildHrProfile(f);
    }());
    add("0x2A claiming more cells", MakeSetup(3, 10), [] {
        HrProfileFields f;
        f.cells = 2;
        Bytes r = BuildHrProfile(f);
        // The record now claims ten cells, the number in the set-up, but holds the data of two.
        // Comparing the counts alone would accept it and then read past its end.
        r[35] = 10;
        // After a byte has been changed the checksum must be made right again, or the record would
        // be refused for its sum before the layout is looked at.
        RefreshChecksum(r);
        return r;
    }());
    add("0x2B claiming 256 more cells", MakeSetup(4, 1), [] {
        Xb3rpProfileFields f;
        Bytes r = BuildXb3rpProfile(f);
        // Sets the high byte of the cell count, so the record claims 257 cells. Read as a single
        // byte the count would still be 1 and match the set-up.
        r[52] = 1;
        RefreshChecksum(r);
        return r;
    }());
    add("0x6A of 2 beams claiming 3", MakeSetup(3, 2), [] {
        ProcessedCurrentFields f;
        f.beams = 2;
        f.cells = 2;
        Bytes r = BuildProcessedCurrent(f);
        // Claims the three beams of the set-up over the data of two, so the size no longer agrees
        // with the counts.
        r[12] = 3;
        RefreshChecksum(r);
        return r;
    }());
    add("0x6A with a spare word", MakeSetup(3, 2), [] {
        ProcessedCurrentFields f;
        f.beams = 3;
        f.cells = 2;
        Bytes r = BuildProcessedCurrent(f);
        r.insert(r.end() - 2, {0, 0});
        // The size word counts 16-bit words, so the inserted pair adds one. With size and checksum
        // correct the frame is sound, and the record is refused because its counts do not account
        // for the extra word.
        r[2] = static_cast<uint8_t>(r.size() / 2);
        RefreshChecksum(r);
        return r;
    }());
    add("0x6A shorter than its counts", MakeSetup(3, 0), BuildRecordOfSize(0x6A, 12));
    add("0x07 claiming 65535 samples", MakeSetup(3, 1), [] {
        ProbeCheckFields p;
        // The count is the largest a 16-bit field can hold, while 200 samples are there, so
        // trusting it would read far past the block.
        p.sampleCount = 65535;
        p.samples = ProbeBlock(200);
        return BuildProbeCheck(p);
    }());
    add("0x07 three beams of one beam's samples", MakeSetup(3, 1), [] {
        ProbeCheckFields p;
        // The count is right for one beam, but three beams of 200 samples need 600, and the record
        // holds 200.
        p.sampleCount = 200;
        p.samples = ProbeBlock(200);
        return BuildProbeCheck(p);
    }());
    add("0x12 short", MakeSetup(3, 1), BuildRecordOfSize(0x12, 16));
    add("0x50 short", MakeSetup(3, 1), BuildRecordOfSize(0x50, 14));
    add("0x41 short", MakeSetup(3, 1), BuildRecordOfSize(0x41, 18));
    add("0x42 short", MakeSetup(3, 1), BuildRecordOfSize(0x42, 22));
    add("unknown id", MakeSetup(3, 1), BuildRecordOfSize(0x13, 20));
    // Three bytes end before the size word in bytes 2 and 3 is complete, so the length has to be
    // tested before the head is read.
    add("three bytes", MakeSetup(3, 1), BuildPointVelocity(PointVelocityFields{}), 3);

    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        CCurrentData d;
        d.SetSetup(f.setup);
        // A decoded ensemble first, so that a partial overwrite would show.
        PvVelocityFields pv;
        pv.counter = 17;
        pv.velocity[0] = 321;
        pv.amplitude[1] = 99;
        ASSERT_TRUE(DecodeExact(d, BuildPvVelocity(pv)));
        const Bytes before = Snapshot(d);
        const size_t available = f.available ? f.available : f.record.size();
        EXPECT_FALSE(DecodeExact(d, f.record, available));
        EXPECT_EQ(Snapshot(d), before);
        // The second round takes the averaging path with the processed flag set. A refused ping
        // must neither be counted nor open or close an ensemble. The snapshot is taken again
        // because the flag itself is part of it.
        d.m_Averaging = true;
        const Bytes averaging = Snapshot(d);
        EXPECT_FALSE(DecodeExact(d, f.record, available, true));
        EXPECT_EQ(Snapshot(d), averaging);
    }
}

TEST(CurrentDataDecode, SetSetupClampsBeamsAndCells)
{
    struct Case {
        int beams, cells, wantBeams, wantCells;
    };
    // Too large counts come down to 4 beams and 128 cells. Zero or negative beams become 1,
    // whereas negative cells become 0, so a set-up without cells is possible but one without beams
    // is not.
    for (const Case& c : {Case{65535, 65535, 4, 128}, Case{0, -5, 1, 0}, Case{-3, 129, 1, 128}, Case{2, 7, 2, 7}}) {
        CCurrentData d;
        d.SetSetup(MakeSetup(c.beams, c.cells));
        EXPECT_EQ(d.m_Beams, c.wantBeams);
        EXPECT_EQ(d.m_Cells, c.wantCells);
        EXPECT_EQ(d.m_ActiveCells, c.wantCells);
    }
    // 128 cells of 4 beams decode to the last cell.
    CCurrentData d;
    d.SetSetup(MakeSetup(60000, 60000));
    Xb3rpProfileFields f;
    f.beams = 4;
    f.cells = 128;
    // 4 x 128 = 512 values fill the cell array completely. The last one belongs to beam 4 in cell
    // 128 and gives 7 x 0.001 = 0.007.
    f.velocity = Fill16(512, 7);
    EXPECT_TRUE(DecodeExact(d, BuildXb3rpProfile(f)));
    EXPECT_DOUBLE_EQ(d.m_Cell[127].m_Velocity[3], 0.007);
}

TEST(CurrentDataDecode, SetSetupTakesNoiseAndResetDefaults)
{
    CCurrentData d;
    // The values of a fresh object. Reset must lead back to the cell count, but clears the noise
    // that SetSetup had copied from the default noise.
    EXPECT_EQ(d.m_Beams, 3);
    EXPECT_EQ(d.m_Cells, 1);
    EXPECT_DOUBLE_EQ(d.m_VelocityScale, 0.001);
    EXPECT_EQ(d.m_AverageInterval, 1);
    EXPECT_EQ(d.m_MaxSampleCount, 1);
    CurrentSetup s = MakeSetup(2, 4, 0.001, 33);
    s.m_HeadMatrix[0] = 4096;
    d.SetSetup(s);
    EXPECT_EQ(d.m_Noise[3], 33);
    d.Reset();
    EXPECT_EQ(d.m_Noise[3], 0);
    EXPECT_EQ(d.m_Cells, 1);
    EXPECT_EQ(d.m_HeadMatrix[0], 4096);   // the head matrix is kept
}

TEST(CurrentDataDecode, IsValueMissing)
{
    CCurrentData d;
    // The cell argument is matched with m_ZCell: moving m_ZCell to 1 moves the gap from cell 0 to
    // cell 1. With 3 as the first argument nothing is missing in either state.
    EXPECT_TRUE(d.IsValueMissing(1, 0));
    EXPECT_FALSE(d.IsValueMissing(3, 0));
    CurrentSetup s = MakeSetup(3, 2);
    s.m_ZCell = 1;
    d.SetSetup(s);
    EXPECT_FALSE(d.IsValueMissing(1, 0));
    EXPECT_TRUE(d.IsValueMissing(1, 1));
    EXPECT_FALSE(d.IsValueMissing(3, 1));
}

TEST(CurrentDataDecode, CopyTakesTheEnsembleButNotTheAveragingState)
{
    CCurrentData a;
    a.SetSetup(MakeSetup(3, 2, 0.0001));
    ProfileFields f;
    f.cells = 2;
    f.velocity = {1, 2, 3, 4, 5, 6};
    f.amplitude = Fill8(6, 70);
    ASSERT_TRUE(DecodeExact(a, BuildProfile(f)));
    // Set by hand to values that differ from those of a fresh object, so a copied averaging state
    // would be noticed below. The cell quality belongs to the ensemble and must be copied.
    a.m_Averaging = true;
    a.m_SampleCount = 5;
    a.m_MaxSampleCount = 9;
    a.m_CellQuality[1] = 1;

    CCurrentData b;
    b.Copy(a);
    EXPECT_EQ(b.m_Cells, 2);
    EXPECT_EQ(b.m_ActiveCells, 2);
    EXPECT_DOUBLE_EQ(b.m_VelocityScale, 0.0001);
    EXPECT_DOUBLE_EQ(b.m_Cell[1].m_Velocity[2], 0.006);
    EXPECT_EQ(b.m_CellQuality[1], 1);
    EXPECT_EQ(b.m_Decoded, 1);
    EXPECT_TRUE(SameTime(b.m_Time, a.m_Time));
    EXPECT_FALSE(b.m_Averaging);
    EXPECT_EQ(b.m_SampleCount, 0);
    EXPECT_EQ(b.m_MaxSampleCount, 1);
}

TEST(CurrentDataDecode, FinishAverageWithNothingOpenDoesNothing)
{
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 1));
    const Bytes before = Snapshot(d);
    // No sample has been taken in, so there is no count to divide by. The call has to return
    // before it touches a field, which the snapshot confirms down to the last bit.
    EXPECT_EQ(d.FinishAverage(false), 0);
    EXPECT_EQ(Snapshot(d), before);
}

} // namespace

namespace {

TEST(CurrentDataDecode, CounterWrapsStartAgainAfter65535)
{
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 1));
    // The largest wrap count that fits 16 bits, with 200 as the last counter byte. The 5 that
    // follows is lower, so another wrap is due: the count goes on to 0 and the ensemble counter to
    // 0 x 256 + 5 = 5.
    d.m_CounterWraps = 65535;
    d.m_EnsembleCounter = 65535 * 256 + 200;
    PvVelocityFields f;
    f.counter = 5;
    ASSERT_TRUE(DecodeExact(d, BuildPvVelocity(f)));
    EXPECT_EQ(d.m_CounterWraps, 0);
    EXPECT_EQ(d.m_EnsembleCounter, 5);
}

} // namespace

namespace {

// The counterpart of DecodeExact for records that a scanner has already found: the same block of
// exact length, but passed to DecodeScanned and without an override time.
BOOL DecodeScannedExact(CCurrentData& d, const Bytes& record, size_t available, bool processed = false)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[available > 0 ? available : 1]);
    std::memcpy(block.get(), record.data(), std::min(available, record.size()));
    return d.DecodeScanned(nullptr, std::span<const uint8_t>(block.get(), available), processed);
}

// A record the scanner has checked decodes as Decode decodes it; its checksum is not summed
// again where the scanner's check is the same, but the frame still is checked, and records
// the scanner checks elsewhere get the full check.
TEST(CurrentDataDecode, ScannedRecordsDecodeAsCheckedOnesWithoutTheSumAgain)
{
    ProfileFields profile;
    profile.cells = 4;
    profile.velocity = {100, -200, 300, -400, 5, 6, 7, 8, -9, -10, -11, -12};
    profile.amplitude = Fill8(12, 90);
    profile.pressure = 12345;
    Xb3rpProfileFields pings;
    pings.beams = 4;
    pings.cells = 2;
    pings.velocity = {11, 22, 33, 44, 55, 66, 77, 88};
    PvVelocityFields pv;
    pv.counter = 12;
    pv.velocity[0] = -321;
    const struct {
        const char* name;
        CurrentSetup setup;
        Bytes record;
    } valid[] = {
        {"0x21", MakeSetup(3, 4), BuildProfile(profile)},
        {"0x2B", MakeSetup(4, 2), BuildXb3rpProfile(pings)},
        {"0x10", MakeSetup(3, 1), BuildPvVelocity(pv)},
    };
    for (const auto& v : valid) {
        SCOPED_TRACE(v.name);
        // Two fresh objects with the same set-up take the same bytes by the two routes. Comparing
        // snapshots covers the fields that the listed checks elsewhere do not name.
        CCurrentData checked, scanned;
        checked.SetSetup(v.setup);
        scanned.SetSetup(v.setup);
        ASSERT_TRUE(DecodeExact(checked, v.record));
        ASSERT_TRUE(DecodeScannedExact(scanned, v.record, v.record.size()));
        EXPECT_EQ(Snapshot(scanned), Snapshot(checked));
    }

    // A wrong checksum in a profile passes (the scanner would not have found the record); the
    // one of a 0x10, whose bytes 2-3 are no size word, does not.
    Bytes summed = BuildProfile(profile);
    summed.back() ^= 1;
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 4));
    // The same damaged record must fail by the checked route and pass by the scanned one.
    // DecodeScanned is therefore to be called just for records whose sum has been verified before.
    EXPECT_FALSE(DecodeExact(d, summed));
    EXPECT_TRUE(DecodeScannedExact(d, summed, summed.size()));
    EXPECT_DOUBLE_EQ(d.m_Cell[0].m_Velocity[0], 0.1);
    Bytes pvSummed = BuildPvVelocity(pv);
    pvSummed.back() ^= 1;
    d.SetSetup(MakeSetup(3, 1));
    const Bytes before = Snapshot(d);
    EXPECT_FALSE(DecodeScannedExact(d, pvSummed, pvSummed.size()));
    EXPECT_EQ(Snapshot(d), before);

    // Frame faults change nothing.
    const Bytes whole = BuildProfile(profile);
    // Each fault changes a copy in one respect, and the intact record also serves for the two
    // cases that are cut short.
    Bytes unknownId = whole;
    unknownId[1] = 0x0B;
    Bytes noSize = whole;
    // Bytes 2 and 3 hold the size. With 0 there, the record claims to be shorter than its own
    // head.
    noSize[2] = noSize[3] = 0;
    Bytes tooShort = BuildRecordOfSize(0x21, 6);
    const struct {
        const char* name;
        Bytes record;
        size_t available;
    } faults[] = {
        {"cut short", whole, whole.size() - 2},
        {"head only", whole, 3},
        {"unknown id", unknownId, unknownId.size()},
        {"size word 0", noSize, noSize.size()},
        {"below the smallest record", tooShort, tooShort.size()},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        CCurrentData e;
        e.SetSetup(MakeSetup(3, 4));
        const Bytes untouched = Snapshot(e);
        EXPECT_FALSE(DecodeScannedExact(e, f.record, f.available));
        EXPECT_EQ(Snapshot(e), untouched);
    }
}

} // namespace

// A raw profile decoded header first and cells by column gives what the whole decode gives:
// every member but the cells and times alike, the cells' values in the columns, for each layout, beam
// count and cell range (a range that starts inside the cells and one past their end).
TEST(CurrentDataDecode, HeaderAndColumnsGiveTheWholeDecode)
{
    struct Case {
        uint8_t id;
        int beams, cells;
    };
    const Case cases[] = {{REC_PROFILE, 1, 5},      {REC_PROFILE, 2, 9},       {REC_PROFILE, 3, 20},
                          {REC_PROFILE, 4, 13},     {REC_PROFILE_ALT, 3, 8},   {REC_LARGE_PROFILE, 3, 128},
                          {REC_PROFILE_EXT, 3, 11}, {REC_TWO_BEAM_PROFILE, 2, 6}};
    uint32_t state = 12345;
    // A fixed start value makes the numbers the same on each run. The arithmetic is unsigned, so
    // overflow wraps in a defined way, and the callers use the high bits because the low bits of
    // such a generator repeat after short periods.
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " beams " << c.beams << " cells " << c.cells);
        ProfileFields f;
        f.id = c.id;
        f.beams = c.beams;
        f.cells = c.cells;
        f.clock = MakeTime(2024, 5, 6, 7, 8, 9);
        f.pressure = 123456;
        f.stage = 777;
        for (int i = 0; i < c.beams * c.cells; ++i) {
            // The first two values are the ends of the 16-bit range. The others shift a number
            // from 0 to 65535 down by 32768, so they cover the whole range without overflowing.
            f.velocity.push_back(static_cast<int16_t>(i == 0 ? -32768 : i == 1 ? 32767 : int(next() >> 16) - 32768));
            f.amplitude.push_back(static_cast<uint8_t>(next() >> 24));
        }
        const Bytes r = BuildProfile(f);

        auto whole = std::make_unique<CCurrentData>();
        auto split = std::make_unique<CCurrentData>();
        for (CCurrentData* d : {whole.get(), split.get()})
            d->SetSetup(MakeSetup(c.beams, c.cells, 0.001, 17));
        ASSERT_TRUE(whole->DecodeScanned(nullptr, r));
        // Fills pressure, stage, status, active cells and the decoded mark, but neither cells nor
        // times. The cells then come from DecodeCellColumns below.
        ASSERT_TRUE(split->DecodeScannedHeader(r));
        // The times keep what they held.
        EXPECT_EQ(split->m_Time.wYear, 0);
        EXPECT_EQ(whole->m_Time.wYear, 2024);
        EXPECT_EQ(whole->m_Pressure, split->m_Pressure);
        EXPECT_EQ(whole->m_Stage, split->m_Stage);
        EXPECT_EQ(whole->m_Status, split->m_Status);
        EXPECT_EQ(whole->m_ActiveCells, split->m_ActiveCells);
        EXPECT_EQ(whole->m_Decoded, split->m_Decoded);

        auto setup = std::make_unique<CurrentColumnSetup>();
        ASSERT_TRUE(split->GetColumnSetup(c.id, *setup));
        auto columns = std::make_unique<CurrentColumns>();
        // Rounds the cell count up to a multiple of four: 5 becomes 8, 13 becomes 16, and 128
        // stays 128. The columns must have room for this padded count.
        const int padded = (c.cells + 3) / 4 * 4;
        // With more than 8 cells the work is split at cell 8, so the second range starts inside
        // the profile. With 8 or fewer the first range is empty, which must be harmless.
        const int middle = c.cells > 8 ? 8 : 0;
        // The call gets a bare pointer to the record and no length, so the header decode has to
        // have accepted the record beforehand. Both ranges write into the same columns.
        CCurrentData::DecodeCellColumns(*setup, r.data(), 0, middle, *columns);
        CCurrentData::DecodeCellColumns(*setup, r.data(), middle, padded, *columns);
        // At 0.43 dB per count and a noise of 17, amplitudes from 0 to 255 give -7.31 to 102.34
        // dB, well inside the range of a float.
        EXPECT_TRUE(columns->snrInFloatRange);
        for (int cell = 0; cell < c.cells; ++cell) {
            const CurrentCell& w = whole->m_Cell[cell];
            // Velocities are compared for all four beams, so the columns of beams that the record
            // lacks must hold 0 like the untouched cells. Amplitude and SNR are compared for the
            // beams present.
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(columns->velocity[b][cell], w.m_Velocity[b]) << cell << " " << b;
            for (int b = 0; b < c.beams; ++b) {
                EXPECT_EQ(columns->amplitude[b][cell], w.m_Amplitude[b]) << cell << " " << b;
                // Compared without a tolerance, so both routes must round alike. A change to the
                // order of operations in one of them can fail here.
                EXPECT_EQ(columns->snr[b][cell], w.m_Snr[b]) << cell << " " << b;
            }
            EXPECT_EQ(columns->amplitudeMean[cell], w.m_AmplitudeMean) << cell;
            EXPECT_EQ(columns->snrMean[cell], w.m_SnrMean) << cell;
        }
        for (int cell = c.cells; cell < padded; ++cell)
            EXPECT_EQ(columns->velocity[0][cell], 0.0) << cell;
        // The cells themselves keep what they held.
        EXPECT_EQ(split->m_Cell[0].m_Velocity[0], 0.0);
    }
    // Other records are refused.
    CCurrentData d;
    d.SetSetup(MakeSetup(3, 2));
    ProfileFields compact;
    // The compact layout has no velocities to put into columns, so both the header decode and the
    // column set-up must refuse it, although the record itself is well formed.
    compact.id = REC_PROFILE_COMPACT;
    compact.cells = 2;
    compact.amplitude.assign(6, 1);
    EXPECT_FALSE(d.DecodeScannedHeader(BuildProfile(compact)));
    CurrentColumnSetup setup;
    EXPECT_FALSE(d.GetColumnSetup(REC_PROFILE_COMPACT, setup));
}
