// Builds the wave records of raw files (burst header 0x31, samples 0x30 and 0x36, the
// instrument's processing record 0x35) and the processed wave records of .skb files (0x60 to
// 0x63, 0x65 to 0x67) from raw field words, with their size words and checksums.
#pragma once

#include "testsupport/RecordBuilder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testsupport {

// ---- Raw burst records --------------------------------------------------------------------

// Words of a burst header (0x31, 60 bytes), by offset.
struct WaveHeaderFields {
    SYSTEMTIME time = MakeTime(2024, 3, 5, 12, 30, 0);
    uint16_t samples = 0;        // 10
    uint16_t cellDistance = 0;   // 12
    uint16_t battery = 0;        // 14, 0.1 V
    uint16_t soundSpeed = 0;     // 16, 0.1 m/s
    uint16_t heading = 0;        // 18, 0.1 degree
    int16_t pitch = 0;           // 20
    int16_t roll = 0;            // 22
    uint16_t minPressure = 0;    // 24, mm
    uint16_t maxPressure = 0;    // 26
    int16_t temperature = 0;     // 28, 0.01 degC
    uint16_t cellSize = 0;       // 30
    uint8_t noise[4] = {};       // 32..35
    uint16_t beamMagnitude[4] = {}; // 36..42
    uint16_t value44 = 0;        // 44
    uint16_t value46 = 0;        // 46
    uint16_t offset = 0;         // 54, cm
    uint8_t flags = 0;           // 56
};
Bytes BuildWaveHeaderRecord(const WaveHeaderFields& f);

// Words of a sample (0x30 or 0x36, 24 bytes), by offset.
struct WaveSampleFields {
    int16_t extra1 = 0;          // 2, 0x36 only (where 0x30 has its size word)
    uint16_t pressure = 0;       // 4, mm
    uint16_t ast1 = 0;           // 6, mm
    uint16_t analog = 0;         // 8, 0x30 (0x36: the signed bytes extra2 and extra3)
    int8_t extra2 = 0;           // 8, 0x36
    int8_t extra3 = 0;           // 9, 0x36
    int16_t velocity[3] = {};    // 10, 12, 14, mm/s
    uint16_t velocity4OrAst2 = 0; // 16: velocity 4 (mm/s, two's complement) or AST distance 2 (mm)
    uint8_t amplitude[4] = {};   // 18..21 (21 is also the surface-track quality)
};
Bytes BuildWaveSampleRecord(const WaveSampleFields& f);    // 0x30
Bytes BuildWaveSampleExtRecord(const WaveSampleFields& f); // 0x36

// The instrument's processing record (0x35): the 96 parameter bytes at offset 10, then the
// spectrum bytes from offset 106. The declared size covers them (at least 206 bytes, the
// catalogue size, zero-padded); the checksum word follows the declared size.
Bytes BuildWaveProcessingRecord(const SYSTEMTIME& time, std::span<const uint8_t> params96,
                                std::span<const uint8_t> spectrumBytes);

// ---- Processed wave records ---------------------------------------------------------------

// 0x60 (80 bytes): the encoded words by offset.
struct WaveParamsFields {
    SYSTEMTIME time = MakeTime(2024, 3, 5, 12, 30, 0);
    uint8_t spectrumType = 0; // 10
    uint8_t method = 0;       // 11
    uint16_t hm0 = 0, h3 = 0, h10 = 0, hmax = 0;          // 12..18, mm
    uint16_t tm02 = 0, tp = 0, tz = 0;                    // 20..24, cs
    uint16_t dirTp = 0, sprTp = 0, mdir = 0;              // 26..30, 0.01 degree
    uint16_t ui = 0;                                      // 32, / 65535
    uint32_t meanPressure = 0;                            // 34, mm (int32)
    uint16_t detects = 0, badDetects = 0;                 // 38, 40
    uint16_t currentSpeed = 0, currentDirection = 0;      // 42 mm/s, 44 0.01 degree
    uint32_t errorFlags = 0;                              // 46
    uint32_t meanAst = 0, meanAstIce = 0;                 // 50, 54 mm
    uint16_t cutoff = 0;                                  // 58, mHz
    uint16_t t3 = 0, t10 = 0, tmax = 0;                   // 60..64, cs
    uint16_t hmean = 0;                                   // 66, mm
    uint16_t zeroCrossings = 0;                           // 68
};
Bytes BuildWaveParamsRecord(const WaveParamsFields& f);

// 0x61 (48 bytes).
struct WaveBandFields {
    SYSTEMTIME time = MakeTime(2024, 3, 5, 12, 30, 0);
    uint8_t spectrumType = 0, method = 0;
    uint16_t low = 0, high = 0, hm0 = 0, tm02 = 0, tp = 0, dirTp = 0, mdir = 0, sprTp = 0;
    int32_t flags = 0; // 28
};
Bytes BuildWaveBandRecord(const WaveBandFields& f);

// 0x62: kind, frequency words, scale and the values; the count word is values.size() unless
// countWord is given.
Bytes BuildEnergySpectrumRecord(const SYSTEMTIME& time, uint8_t kind, uint32_t scale, std::span<const uint16_t> values,
                                std::optional<uint16_t> countWord = {}, uint16_t start = 20, uint16_t end = 490,
                                uint16_t step = 10);

// 0x63: n values in each of the four series, laid out one after the other from offset 30;
// the count word is n unless countWord is given.
Bytes BuildFourierRecord(const SYSTEMTIME& time, uint8_t method, std::span<const int16_t> a1,
                         std::span<const int16_t> b1, std::span<const int16_t> a2, std::span<const int16_t> b2,
                         std::optional<uint16_t> countWord = {});

// 0x65, 0x66, 0x67: the count word d, the offset word (cm) at 22 and the value words from
// offset 24 as given.
Bytes BuildDistanceSeriesRecord(uint8_t id, const SYSTEMTIME& time, uint16_t d, uint16_t offsetWord,
                                std::span<const uint16_t> words);

} // namespace testsupport
