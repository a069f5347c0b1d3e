// Builds binary records and whole files for test fixtures: size word, BCD clock and checksum
// are computed here independently of the code under test.
#pragma once

#include "platform/WinTime.h"
#include "testsupport/core/TempFile.h"
#include "testsupport/core/TestTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

struct RecordOptions {
    // Clock written at offset 4 (and milliseconds at offset 10 for 0x2A, 0x2B, 0x6A) when the
    // id carries one; the payload must then be at least 6 (or 8) bytes.
    std::optional<SYSTEMTIME> clock;
    // Replaces the computed size word (bytes 2-3), e.g. for ids without a size word.
    std::optional<uint16_t> sizeWord;
    // Stores checksum + 1 so the record fails validation.
    bool badChecksum = false;
};

// One record: sync, id, size word, the payload (record bytes from offset 4, padded to even
// length), checksum. For id 0x35 the declared size ends one word before the checksum.
Bytes BuildRecord(uint8_t id, std::span<const uint8_t> payload, const RecordOptions& options = {});

// A record of the given total size (even, >= 6) with a zero payload apart from the clock.
Bytes BuildRecordOfSize(uint8_t id, size_t totalBytes, const RecordOptions& options = {});

// The six BCD clock bytes: minute, second, day, hour, year % 100, month.
std::array<uint8_t, 6> EncodeBcdClock(const SYSTEMTIME& t);

inline void Append(Bytes& to, std::span<const uint8_t> more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace testsupport
