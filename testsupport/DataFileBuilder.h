// Builds whole synthetic data files for tests: the three configuration records of an
// instrument kind (or the XB3RP platform's configuration record), the XB3RP configuration
// string record, and data records behind them. Records get their size words and checksums
// from RecordBuilder, so a file is valid unless a test damages it on purpose.
#pragma once

#include "testsupport/RecordBuilder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// What the three configuration records of a file hold. The records start as the default
// records of the instrument type (with a fixed deployment time); the fields here are
// written over them.
struct ConfigSetup {
    int instrumentType = 0;          // InstrumentType of the default user record
    std::string hardwareSerial;      // first 8 characters kept
    std::string headSerial;          // first 11 characters kept
    uint16_t optionWord = 0;         // hardware offset 30 (firmware option code)
    uint16_t headFrequencyKHz = 1000;
    uint16_t headBeams = 3;
    // User record words by byte offset, written after the defaults.
    std::map<size_t, uint16_t> userWords;
    // Set bits of user record words by byte offset (OR-ed in after userWords).
    std::map<size_t, uint16_t> userBits;
    // Head and hardware record words by byte offset, written after the defaults.
    std::map<size_t, uint16_t> headWords;
    std::map<size_t, uint16_t> hardwareWords;
};

// Serial numbers that identify each instrument type; the XB3RP kinds are extra presets.
enum class Kind {
    CurrentMeter,    // type 0
    Velocimeter,     // type 1
    Profiler,        // type 2
    WaveProfiler,    // type 3
    TwoBeamMeter,    // type 4
    LargeProfiler,   // type 5
    LabVelocimeter,  // type 6
    Xb3rpProfiler,   // type 2 with the XB3RP hardware serial
    Xb3rpWave,       // type 3 with the XB3RP hardware serial
};

// A setup whose serials give the kind, with the measurement interval (word 38) and the
// diagnostics / wave interval (word 54) set.
ConfigSetup SetupForKind(Kind kind, uint16_t measurementInterval = 600, uint32_t secondInterval = 3600);

// Headers whose reading shows one of the settings check's notices: a profiler whose modem
// needs a longer measurement interval ("serial IMM"), a current meter whose serial CT needs a
// longer average interval, and a wave profiler measuring more often than once a minute (its
// interval raised to the minimum).
enum class NoticeHeader { Modem, SerialCt, WaveInterval };
ConfigSetup SetupRaisingNotice(NoticeHeader which);

struct ConfigRecords {
    Bytes hardware; // 48 bytes
    Bytes head;     // 224 bytes
    Bytes user;     // 512 bytes

    // The three in file order: 784 bytes.
    Bytes Joined() const;
};

ConfigRecords BuildConfigRecords(const ConfigSetup& setup);

// A configuration string record: sync, REC_TEXT, size word, text length at offset 4, string
// id at offset 10, the text from offset 11, checksum.
Bytes BuildStringRecord(std::string_view text, uint8_t stringId = 0x10);

// A dated text record: sync, REC_TEXT, size word, BCD clock at offset 4, the text from
// offset 10, checksum. Leading a lab-velocimeter file, it gives the file its first time.
Bytes BuildTextRecord(const SYSTEMTIME& clock, std::string_view text);

// The XB3RP platform's 66-byte configuration record (id 0xB0).
struct Xb3rpRecordSetup {
    uint16_t headFrequencyKHz = 1000;
    std::string headSerial = "XB3RP 0001";
    int16_t matrix[16] = {};
    uint16_t coordinateSystem = 0;
    uint16_t measurementInterval = 600;
    uint16_t averageInterval = 60;
    uint16_t beams = 4;
    int16_t cells = 20;
    uint16_t blankingMm = 500;
    uint16_t cellSizeMm = 1000;
    bool badChecksum = false;
};
Bytes BuildXb3rpConfigRecord(const Xb3rpRecordSetup& setup);

// A data file under construction: header records first, then data records in file order.
class DataFileBuilder {
public:
    DataFileBuilder() = default;
    // Starts with the three configuration records of the setup.
    explicit DataFileBuilder(const ConfigSetup& setup);

    DataFileBuilder& Add(std::span<const uint8_t> bytes);
    DataFileBuilder& AddStringRecord(std::string_view text, uint8_t stringId = 0x10);
    // count records of the id and total size with clocks first, first + step, ...
    DataFileBuilder& AddTimedRecords(uint8_t id, size_t totalBytes, const SYSTEMTIME& first, int stepSeconds,
                                     int count);

    const Bytes& Data() const { return m_data; }
    size_t Size() const { return m_data.size(); }

private:
    Bytes m_data;
};

// A profiler file of the kind (3 beams, 2 cells, measurement interval 60 s): count classic
// profiles (id 0x20 or 0x21) one minute apart from first, velocities 100 and amplitudes 120.
Bytes ProfileSeriesFile(Kind kind, const SYSTEMTIME& first, int count, uint8_t id = 0x20);

// t moved on by the seconds (calendar-correct, through the OLE date).
SYSTEMTIME AddSeconds(const SYSTEMTIME& t, int64_t seconds);

} // namespace testsupport
