// Builds inertial sensor records (id 0x71) of the four data types with their fields by name;
// the layout and the inner checksums are written here independently of the decoder.
#pragma once

#include "testsupport/RecordBuilder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace testsupport {

constexpr uint8_t kInsId = 0x71;

struct InsFields {
    uint8_t counter = 0;
    uint8_t subType = 0xCC; // 0xC3, 0xCC, 0xD2, 0xD3; any other value gets an empty body
    std::array<float, 3> acceleration{};  // 0xCC, 0xD2 (stabilized)
    std::array<float, 3> angularRate{};   // 0xCC, 0xD2
    std::array<float, 3> magnetometer{};  // 0xCC, 0xD2 (stabilized)
    std::array<float, 9> orientation{};   // 0xCC, 0xC3: M11 .. M33 row by row
    std::array<float, 3> deltaAngle{};    // 0xC3, 0xD3
    std::array<float, 3> deltaVelocity{}; // 0xC3, 0xD3, in the record's units
    std::array<float, 3> magneticField{}; // 0xD3
    uint32_t timer = 0;
    // Added to the correct inner checksum (0xCC, 0xD2, 0xD3), e.g. 1 to break it.
    int innerChecksumError = 0;
    // Total record size in bytes (even, >= 8); by default the data type's own size (86, 50,
    // 50, 72; 50 for other data types). A smaller size cuts the fields off, a larger one
    // pads with zeros; the frame's size word and checksum always match.
    std::optional<size_t> totalBytes;
};

// The data type's own record size: 72 (0xC3), 86 (0xCC), 50 (0xD2, 0xD3), else 0.
size_t InsLayoutSize(uint8_t subType);

Bytes BuildInsRecord(const InsFields& fields, const RecordOptions& options = {});

} // namespace testsupport
