// Builds the current-carrying records (point velocities, velocimeter and lab-velocimeter
// samples, classic, high-resolution and XB3RP profiles, the quality-controlled record and
// the auxiliary noise, stage and probe-check records) from their fields by name. Sizes,
// offsets and checksums are laid out here from the record formats, independently of the
// decoders under test. Per-beam-and-cell arrays are [beam][cell]: element (b, c) at index
// b x cells + c, as the records store them; an array left empty is written as zeros.
#pragma once

#include "testsupport/RecordBuilder.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A fixed clock for records whose time does not matter to a test.
SYSTEMTIME DefaultRecordClock();

// Recomputes the checksum word at the end of a record of the given total bytes (the whole
// vector when 0), after a test changed fields on purpose.
void RefreshChecksum(Bytes& record, size_t totalBytes = 0);

// 0x01 current meter, 0x70 extended, 0x80 diagnostics sample, 0x81 burst velocity.
struct PointVelocityFields {
    uint8_t id = 0x01;
    SYSTEMTIME clock = DefaultRecordClock();
    int beams = 3;                 // 1..3: sizes the record and places the amplitudes
    uint16_t status = 0;           // offset 10
    uint32_t pressure = 0;         // 0.001 dbar, 24 bits: MSB byte 24, LSW word 26
    uint16_t ensembleCounter = 0;  // 0x81 only, offset 32
    int16_t velocity[3] = {};      // counts
    uint8_t amplitude[3] = {};
};
Bytes BuildPointVelocity(const PointVelocityFields& f);

// 0x10 velocimeter sample: 24 bytes, no clock, bytes 2 and 3 are payload.
struct PvVelocityFields {
    int beams = 3;                 // 1..3: places amplitudes and correlations
    uint8_t counter = 0;           // byte 3
    uint32_t pressure = 0;         // MSB byte 4, LSW word 6
    uint16_t analog1 = 0;          // word 8
    uint16_t analog2 = 0;          // low byte at 2, high byte at 5
    int16_t velocity[3] = {};
    uint8_t amplitude[3] = {};
    uint8_t correlation[3] = {};
};
Bytes BuildPvVelocity(const PvVelocityFields& f);

// 0x51 lab-velocimeter sample: counts in byte 2, size 4 x beams x cells + 6, no clock.
struct LvVelocityFields {
    int beams = 4;                 // 1..4
    int cells = 1;                 // 1..8
    uint8_t counter = 0;           // byte 3
    std::vector<int16_t> velocity;
    std::vector<uint8_t> amplitude;
    std::vector<uint8_t> correlation;
};
Bytes BuildLvVelocity(const LvVelocityFields& f);

// Classic profiles: 0x21, 0x22, 0x23, 0x28 (cells from 30), 0x20, 0x24, 0x25, 0x26 (from
// 118), 0x40 (from 28): velocities then amplitudes; 0x29 compact: amplitudes from 118.
struct ProfileFields {
    uint8_t id = 0x21;
    SYSTEMTIME clock = DefaultRecordClock();
    int beams = 3;
    int cells = 1;
    uint16_t status = 0;           // offset 10
    uint32_t pressure = 0;         // MSB byte 24, LSW word 26 (not for 0x28 and 0x40)
    uint8_t stageQuality = 0;      // 0x28: byte 24
    uint16_t stage = 0;            // 0x28: word 26, mm
    int16_t extra1[4] = {};        // 0x20: words 38.., x 0.001
    int16_t extra2[4] = {};        // 0x20: words 30.., x 0.01
    uint8_t extra3[4] = {};        // 0x20: bytes 46..
    uint8_t extra4 = 0;            // 0x20: byte 50
    uint16_t extra5 = 0;           // 0x20: word 51
    uint16_t compactValue[4] = {}; // 0x29: words 30.., x 0.1
    uint16_t compactBlanking = 0;  // 0x29: word 38, mm
    uint16_t compactCellSize = 0;  // 0x29: word 40, mm
    std::vector<int16_t> velocity;
    std::vector<uint8_t> amplitude;
};
Bytes BuildProfile(const ProfileFields& f);
// Profile k of the sample deployments the outside checks read: velocities
// (137 i + 51 k) % 2001 - 1000 counts and amplitudes amplitudeBase + 7 i + k (i the value's
// index), the given pressure, battery 12.3 V, sound speed 1500.0 m/s, heading 123.4 + 10 k
// degrees and status 0x80 + k.
Bytes BuildSampleProfile(const SYSTEMTIME& clock, int k, int beams, int cells, int amplitudeBase,
                         uint32_t pressure = 0);

// 0x2A high-resolution profile: cells from 54, velocities, amplitudes, correlations.
struct HrProfileFields {
    SYSTEMTIME clock = DefaultRecordClock();  // milliseconds at offset 10
    int beams = 3;
    int cells = 1;                 // byte 35 and the size
    uint32_t pressure = 0;         // MSB byte 24, LSW word 26
    uint8_t flags25 = 0;           // byte 25: bit 1 fine velocity scale (XB3RP)
    uint8_t lag2Count = 0;         // byte 34
    int16_t lag2Velocity[3] = {};  // words 36..
    uint8_t lag2Amplitude[3] = {}; // bytes 42..
    uint8_t lag2Correlation[3] = {}; // bytes 45..
    int16_t cellSizeMm = 0;        // word 48 (XB3RP)
    int16_t blankingMm = 0;        // word 50 (XB3RP)
    std::vector<int16_t> velocity;
    std::vector<uint8_t> amplitude;
    std::vector<uint8_t> correlation;
};
Bytes BuildHrProfile(const HrProfileFields& f);

// 0x2B XB3RP profile: ensemble counter at 30, cells = byte 35 + 256 x byte 52.
struct Xb3rpProfileFields {
    SYSTEMTIME clock = DefaultRecordClock();
    int beams = 4;
    int cells = 1;
    uint32_t pressure = 0;
    int32_t counter = 1;
    std::vector<int16_t> velocity;
    std::vector<uint8_t> amplitude;
    std::vector<uint8_t> correlation;
};
Bytes BuildXb3rpProfile(const Xb3rpProfileFields& f);

// 0x6A quality-controlled record: beams at 12, cells at 13, size C x (7B + 8) + 16 (+1).
struct ProcessedCurrentFields {
    SYSTEMTIME clock = DefaultRecordClock();
    int beams = 3;
    int cells = 1;
    std::vector<int16_t> velocity;    // result plane 1, counts
    std::vector<uint16_t> snr;        // result plane 2, 0.01 dB; 0xFFFF missing
    std::vector<uint8_t> cellFlags;   // [cell]
    std::vector<uint8_t> cellResult4; // [cell]: 1 = rejected
};
Bytes BuildProcessedCurrent(const ProcessedCurrentFields& f);

// 0x07 probe check: declared sample count at 4, samples of the beams from 8.
struct ProbeCheckFields {
    uint16_t sampleCount = 0;
    std::vector<uint8_t> samples;  // all beams' blocks one after the other
};
Bytes BuildProbeCheck(const ProbeCheckFields& f);

// 0x12 velocimeter header and 0x50 lab-velocimeter header (42 bytes): noise at 12..15.
struct NoiseHeaderFields {
    uint8_t id = 0x12;
    SYSTEMTIME clock = DefaultRecordClock();
    uint8_t noise[4] = {};
};
Bytes BuildNoiseHeader(const NoiseHeaderFields& f);

// 0x50 lab-velocimeter header with all its fields (42 bytes, no clock: the fields start at 4).
struct LabHeaderFields {
    uint16_t distance = 0;            // word 4, 0.1 mm
    int16_t quality = 0;              // word 6, counts
    uint16_t lag[2] = {};             // words 8 and 10: lag 1 and lag 2
    uint8_t noise[4] = {};            // bytes 12..15: noise amplitude per beam, counts
    uint8_t noiseCorrelation[4] = {}; // bytes 16..19: noise correlation per beam, %
    int16_t temperature = 0;          // word 20, 0.01 degree C
    uint16_t soundSpeed = 0;          // word 22, 0.1 m/s
};
Bytes BuildLabHeader(const LabHeaderFields& f);

// 0x41 raw amplitude record: noise at 14..17, beams x cells amplitude bytes.
struct RawAmplitudeFields {
    SYSTEMTIME clock = DefaultRecordClock();
    int beams = 3;
    int cells = 1;
    uint8_t noise[4] = {};
};
Bytes BuildRawAmplitude(const RawAmplitudeFields& f);

// 0x42 stage record (no clock).
struct StageFields {
    int samples = 0;                  // sizes the record: samples + 34 (+1)
    uint16_t blankingMm = 0;          // word 4
    uint16_t pressure = 0;            // word 10, 0.001 dbar
    int16_t stageMm = 0;              // word 12
    uint16_t stageQuality = 0;        // word 14
    int16_t pressureStageMm = 0;      // word 18
    uint16_t pressureStageQuality = 0; // word 20
};
Bytes BuildStage(const StageFields& f);

} // namespace testsupport
