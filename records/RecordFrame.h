// The binary record frame shared by raw and processed data files, its checksum and the
// catalogue of record ids with the size rule of each.
//
// Frame: sync 0xA5, id, uint16 size of the whole record in 16-bit words, payload, uint16
// checksum = 0xB58C + the sum of the preceding words (mod 65536), all little-endian.
#pragma once

#include "platform/ByteAccess.h"
#include "platform/WinTypes.h"
#include "records/WordSum.h"

#include <cstddef>
#include <cstdint>

constexpr uint8_t RECORD_SYNC = 0xA5;
constexpr uint16_t CHECKSUM_SEED = 0xB58C;

// Largest record size in bytes that a size word can declare (0xFFFF words).
constexpr int MAX_RECORD_SIZE = 131070;

enum RecordId : uint8_t {
    REC_USER_CONFIG = 0x00,
    REC_VELOCITY = 0x01,
    REC_SENSOR = 0x02,
    REC_ID_03 = 0x03,
    REC_HEAD_CONFIG = 0x04,
    REC_HARDWARE_CONFIG = 0x05,
    REC_DIAG_HEADER = 0x06,
    REC_PROBE_CHECK = 0x07,
    REC_PV_VELOCITY_1BEAM = 0x08,
    REC_PV_VELOCITY_2BEAM = 0x09,
    REC_TEXT = 0x0F,
    REC_PV_VELOCITY = 0x10,
    REC_PV_SYSTEM = 0x11,
    REC_PV_VELOCITY_HEADER = 0x12,
    REC_PROFILE_EXT = 0x20,
    REC_PROFILE = 0x21,
    REC_PROFILE_2BEAM = 0x22,
    REC_PROFILE_1BEAM = 0x23,
    REC_LARGE_PROFILE = 0x24,
    REC_PROFILE_EXT_2BEAM = 0x25,
    REC_PROFILE_EXT_1BEAM = 0x26,
    REC_PROFILE_ALT = 0x28,
    REC_PROFILE_COMPACT = 0x29,
    REC_HR_PROFILE = 0x2A,
    REC_XB3RP_PROFILE = 0x2B,
    REC_WAVE_DATA = 0x30,
    REC_WAVE_HEADER = 0x31,
    REC_WAVE_PROCESSING = 0x35,
    REC_WAVE_DATA_EXT = 0x36,
    REC_WAVE_DATA_CELLS = 0x39,
    REC_TWO_BEAM_PROFILE = 0x40,
    REC_RAW_AMPLITUDE = 0x41,
    REC_STAGE = 0x42,
    REC_LV_HEADER = 0x50,
    REC_LV_VELOCITY = 0x51,
    REC_WAVE_PARAMS = 0x60,
    REC_WAVE_BANDS = 0x61,
    REC_ENERGY_SPECTRUM = 0x62,
    REC_FOURIER_SPECTRUM = 0x63,
    REC_DIST_SERIES_A = 0x65,
    REC_DIST_SERIES_B = 0x66,
    REC_DIST_SERIES_AB = 0x67,
    REC_ID_68 = 0x68,
    REC_PROCESSED_CURRENT = 0x6A,
    REC_VELOCITY_EXT = 0x70,
    REC_INS_DATA = 0x71,
    REC_DIAG_DATA = 0x80,
    REC_BURST_VELOCITY = 0x81,
    REC_ID_AE = 0xAE,
    REC_XB3RP_CONFIG = 0xB0,
    REC_HARDWARE_CONFIG_ALT = 0xFD,
};

// (seed + the n little-endian words at p) mod 65536; n <= 0 gives the seed. Inline: every
// record read takes it.
inline uint16_t RecordChecksum(const void* words, int n)
{
    return static_cast<uint16_t>(CHECKSUM_SEED + wordsum::Sum(words, n > 0 ? static_cast<size_t>(n) : 0));
}

// Word nWords-1 of the record equals the checksum of the words before it.
inline BOOL IsRecordChecksumValid(const void* record, int nWords)
{
    if (nWords < 1)
        return FALSE;
    return bytes::U16(record, 2 * static_cast<size_t>(nWords - 1)) == RecordChecksum(record, nWords - 1) ? TRUE
                                                                                                          : FALSE;
}

// Size in bytes of the record at p: 24 for 0x10 and 0x36, the count rule for 0x51, else the
// size word x 2. Reads at most bytes 1..3.
int GetRecordSize(const void* record);

// Size in bytes by the catalogue for a beams and b cells; 0 for ids without a size rule.
int GetExpectedRecordSize(unsigned id, unsigned a, unsigned b);

int GetInsRecordSize(uint8_t subType);
int GetPredictedRecordSize(unsigned id, unsigned n);
int GetBeamsFromSize(unsigned id, int size);
int GetCellsFromSize(unsigned id, int size, int beams);

BOOL IsKnownRecordId(unsigned id);
BOOL IsProcessedRecordId(unsigned id);
BOOL HasMillisecondsField(unsigned id);

// Id tests of a record; the Id forms serve filters and file kinds.
BOOL IsDataRecordId(unsigned id);
BOOL IsProfileRecordId(unsigned id);
BOOL HasRecordClockId(unsigned id);
inline BOOL IsDataRecordId(const void* record) { return IsDataRecordId(static_cast<const uint8_t*>(record)[1]); }
inline BOOL IsProfileRecordId(const void* record) { return IsProfileRecordId(static_cast<const uint8_t*>(record)[1]); }
inline BOOL HasRecordClock(const void* record) { return HasRecordClockId(static_cast<const uint8_t*>(record)[1]); }
inline BOOL IsXb3rpProfileRecord(const void* record) { return static_cast<const uint8_t*>(record)[1] == REC_XB3RP_PROFILE; }

// Validates one record of which `available` bytes are readable: known id, size 7..131070,
// and the checksum in its place (for 0x35 the word after the declared size). Never reads
// past `available`; a record that does not fit is invalid.
BOOL IsRecordValid(const void* record, size_t available);
// For a record whose checksum the record scanner (CQlDataBuffer) has already matched: what
// IsRecordValid would say without summing the words again. kCheckInFull where the scanner
// looks for the checksum elsewhere than IsRecordValid (0x35, and ids whose size is not their
// size word): the record must go through IsRecordValid.
enum class ScannedFrame { kValid, kInvalid, kCheckInFull };
ScannedFrame CheckScannedFrame(const void* record, size_t available);
