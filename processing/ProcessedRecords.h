// The records that the processing run writes itself into the processed binary file: wave
// parameters (0x60), band estimates (0x61), energy spectra (0x62), Fourier coefficients
// (0x63), the pre-processed distance and pressure series (0x67) and the quality-controlled
// current record (0x6A). Each builder returns the whole record, size word and checksum
// included, ready to be written as it stands.
#pragma once

#include "records/RecordHelpers.h"
#include "wavelib/include/Swellkit64.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace skb {

// Field encodings of the processed file. A value of -9 (within 1e-4) marks a missing value.
// Scaled unsigned 16-bit: v x scale in single precision, truncated toward zero; negative
// results give 0, results at or above 65534 and NaN give 65534; missing gives 0xFFFF.
uint16_t ScaledU16(float v, float scale);
// Scaled unsigned 32-bit: truncated toward zero, low 32 bits; missing gives 0xFFFFFFFF.
uint32_t ScaledU32(float v, float scale);
// Scaled signed 32-bit: truncated toward zero (saturating); missing gives 0x80000000.
uint32_t ScaledI32(float v, float scale);
// Fourier coefficient: v x 32767 truncated toward zero, low 16 bits; missing gives 0x8000.
uint16_t ScaledI16(float v);

// The band limits stored in the user configuration, in thousandths of Hz.
struct StoredBands {
    uint16_t start = 0;
    uint16_t end = 0;
    uint16_t step = 0;
    uint16_t astStart = 0;
    uint16_t astEnd = 0;
};

// Mean current speed (m/s) and direction (degrees) of a burst: as they stand in mode 1, from
// east and north components in mode 0.
void MeanCurrentSpeedDirection(const MeanBurstCurrent& current, float& speed, float& direction);

// 0x60 from the burst's parameters and mean current; method is the stored wave method.
std::vector<uint8_t> WaveParametersRecord(const BcdClock& clock, uint8_t method, const WavePar& par,
                                          const MeanBurstCurrent& current);

// 0x61 from one band estimate (the estimate's mean spread is not written).
std::vector<uint8_t> BandEstimateRecord(const BcdClock& clock, uint8_t method, const WaveBandEstimate& band);

// 0x62 for spectrum kind 0 (pressure), 1 (velocity) or 3 (surface track); empty when the
// burst lacks that kind (or for another kind). The number of values is the library's count
// for the kind, held to its array (200 normal, 400 surface track).
std::vector<uint8_t> EnergySpectrumRecord(const BcdClock& clock, int kind, const WaveSpectrum& spectrum,
                                          const ScaledEnergySpectra& scaled, const StoredBands& bands);

// 0x63 with the four Fourier coefficient series of the normal band.
std::vector<uint8_t> FourierSpectrumRecord(const BcdClock& clock, uint8_t method, const WaveSpectrum& spectrum,
                                           const StoredBands& bands);

// 0x67 for a burst of samples (at most 2048) with the header's level offset o in metres: the
// surface-track series (two values a sample) and the pressure series, each less o.
std::vector<uint8_t> DistanceSeriesRecord(const BcdClock& clock, const WavePreProcessData& series, float offset,
                                          int samples);

// Sizes of the current-quality library's two output records, whose bytes the 0x6A builder
// reads at their fixed offsets.
inline constexpr size_t kQualityFlagsBytes = 2560;
inline constexpr size_t kQualityResultBytes = 8320;

// 0x6A for the raw current record with beams x cells of the current-data description (1..4
// and 1..128; anything else gives an empty result). The raw record gives the clock (bytes 4 to
// 9) and, for ids 0x2A and 0x2B, the milliseconds at offset 10; a raw record too short for
// them leaves those fields 0.
std::vector<uint8_t> ProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                                            std::span<const uint8_t, kQualityFlagsBytes> flags,
                                            std::span<const uint8_t, kQualityResultBytes> result);
// The same into rec, whose storage is kept from one record to the next; false (rec empty) where
// ProcessedCurrentRecord gives an empty result.
bool BuildProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                                 std::span<const uint8_t, kQualityFlagsBytes> flags,
                                 std::span<const uint8_t, kQualityResultBytes> result, std::vector<uint8_t>& rec);
// Bytes of the 0x6A record for beams x cells, or 0 where ProcessedCurrentRecord gives an empty
// result.
size_t ProcessedCurrentRecordBytes(int beams, int cells);
// The same into rec, exactly ProcessedCurrentRecordBytes(beams, cells) bytes whose every byte is
// written (for a writer that builds the record in its output buffer); false, rec untouched, for
// any other size.
bool PutProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                               std::span<const uint8_t, kQualityFlagsBytes> flags,
                               std::span<const uint8_t, kQualityResultBytes> result, std::span<uint8_t> rec);

} // namespace skb
