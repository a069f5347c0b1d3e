// Builds the records that carry sensor values (profile and velocity records, the sensor,
// system, two-beam, burst, XB3RP, lab-velocimeter header and stage records) from raw field
// values placed at each id's offsets, with size word, clock and checksum.
#pragma once

#include "testsupport/RecordBuilder.h"

#include <cstddef>
#include <cstdint>

namespace testsupport {

// Raw field values as the instrument stores them. Each id takes the fields it carries.
struct SensorFields {
    SYSTEMTIME clock = MakeTime(2024, 3, 12, 6, 5, 4); // ids with a clock; ms for 0x2A, 0x2B
    uint16_t error = 0;        // 0x11: the low byte
    uint8_t status = 0;
    uint16_t battery = 0;      // 0.1 V
    uint16_t soundSpeed = 0;   // 0.1 m/s
    int32_t heading = 0;       // 0.1 degree (0x2B 0.01 degree); stored as its low 16 bits
    int16_t pitch = 0;         // 0.1 degree (0x2B 0.01 degree)
    int16_t roll = 0;
    uint32_t pressure = 0;     // 0.001 dbar, 24 bits: MSB byte and LSW word
    int16_t temperature = 0;   // 0.01 degree C
    uint16_t analog1 = 0;      // 0x11: the one analog word
    uint16_t analog2 = 0;
    // Analog input 2 in the sound-speed word (0x01, 0x70, 0x20, 0x21, 0x24, 0x28, 0x29)
    // instead of the speed of sound.
    bool analog2InSoundSpeedWord = false;
    uint16_t extra[3] = {0, 0, 0};     // 0x02, 0x81
    uint16_t waveWords[3] = {0, 0, 0}; // 0x20 at 110, 112, 114
    int16_t waveValue = 0;             // 0x20 at 116, 0.01
    int32_t ensembleCounter = 0;       // 0x2B
    uint16_t boundaryDistance = 0;     // 0.0001 m; 0x02 of the lab velocimeter, 0x50
    uint16_t boundaryQuality = 0;
    bool labVelocimeter = false;       // 0x02 in the lab velocimeter's layout
};

// The smallest record of the id that holds all its sensor fields, in bytes.
size_t SensorRecordMinSize(uint8_t id, bool labVelocimeter = false);

// A record of the id with the fields at its offsets; totalBytes 0 gives the smallest record
// that holds them, a smaller even size cuts fields off (for short-record tests).
Bytes BuildSensorRecord(uint8_t id, const SensorFields& fields, size_t totalBytes = 0,
                        const RecordOptions& options = {});

} // namespace testsupport
