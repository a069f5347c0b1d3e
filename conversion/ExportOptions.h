// The export option bits: one bit per kind of output file (or per export behaviour) that
// the raw converter and the processed export test to decide what they write.
#pragma once

#include <cstdint>

constexpr uint32_t EXPORT_HEADER = 0x1;
constexpr uint32_t EXPORT_VELOCITY = 0x2;
constexpr uint32_t EXPORT_AMPLITUDE = 0x4;
constexpr uint32_t EXPORT_SENSORS = 0x8;
constexpr uint32_t EXPORT_DIAGNOSTICS = 0x10;
constexpr uint32_t EXPORT_RANGE = 0x20;
constexpr uint32_t EXPORT_WAVE = 0x40;
constexpr uint32_t EXPORT_WAVE_PROCESSING = 0x80;
constexpr uint32_t EXPORT_WAVE_LEVEL = 0x100;
constexpr uint32_t EXPORT_BINARY_VELOCITY = 0x200;
constexpr uint32_t EXPORT_WAVE_RESERVED = 0x400;
constexpr uint32_t EXPORT_CORRELATION = 0x800;
constexpr uint32_t EXPORT_PROFILE = 0x1000;
constexpr uint32_t EXPORT_PROFILE_CSV = 0x2000;
constexpr uint32_t EXPORT_SYSTEM_STATE = 0x4000;
// One bit under two names: with EXPORT_HEADER alone it still means "header only"; it also
// asks the probe-check and wave-header lines for every column.
constexpr uint32_t EXPORT_FULL_DETAIL = 0x8000;
constexpr uint32_t EXPORT_HEADER_ONLY = EXPORT_FULL_DETAIL;
constexpr uint32_t EXPORT_NMEA = 0x10000;
constexpr uint32_t EXPORT_WAVE_PARAMETERS = 0x100000;
constexpr uint32_t EXPORT_ENERGY_SPECTRA = 0x200000;
constexpr uint32_t EXPORT_DIRECTIONAL_SPECTRA = 0x400000;
constexpr uint32_t EXPORT_FULL_DIRECTIONAL_SPECTRA = 0x800000;
constexpr uint32_t EXPORT_FOURIER_COEFFICIENTS = 0x1000000;
constexpr uint32_t EXPORT_AST_TIME_SERIES = 0x2000000;
constexpr uint32_t EXPORT_WFT = 0x4000000;
constexpr uint32_t EXPORT_HEADER_REPORT = 0x8000000;

// Velocity, amplitude, sensors, correlation, profile, profile CSV and NMEA.
constexpr uint32_t EXPORT_CURRENT_MASK = 0x1380E;
// The processed wave outputs 0x100000 .. 0x8000000 and the unused bit 0x10000000.
constexpr uint32_t EXPORT_WAVE_MASK = 0x17F00000;

// What the export dialogs start with.
constexpr uint32_t EXPORT_DEFAULT_RAW = EXPORT_HEADER | EXPORT_PROFILE_CSV;                             // 0x2001
constexpr uint32_t EXPORT_DEFAULT_PROCESSED = EXPORT_HEADER | EXPORT_WAVE_PARAMETERS | EXPORT_HEADER_REPORT; // 0x8100001

// The bits, EXPORT_FULL_DETAIL aside, are EXPORT_HEADER alone: only the header is written.
constexpr bool IsHeaderOnly(uint32_t options) { return (options & ~EXPORT_FULL_DETAIL) == EXPORT_HEADER; }

// The notice of an export whose time window holds no record, before the window and the file.
inline constexpr const char* kNoRecordsInWindowText = "No data records lie in the selected time segment.";

// The two parts of an export, each judged on its own window: its current and its wave data.
enum class ExportPart { Current, Wave };
