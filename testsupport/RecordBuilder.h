// Builds binary records and whole files for test fixtures: size word, BCD clock and checksum
// are computed here independently of the code under test.
#pragma once

#include "WinTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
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

SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0,
                    int dayOfWeek = 0);

inline void Append(Bytes& to, std::span<const uint8_t> more) { to.insert(to.end(), more.begin(), more.end()); }

// A file in the temporary folder that is removed when the object goes away.
class TempFile {
public:
    explicit TempFile(std::span<const uint8_t> contents, const std::string& suffix = ".bin");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathString() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// A unique path in the temporary folder that does not exist.
std::filesystem::path UniqueTempPath(const std::string& suffix = ".bin");

} // namespace testsupport
