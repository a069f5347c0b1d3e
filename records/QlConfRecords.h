// Layouts of the three configuration records CQlConf holds, which an instrument writes at the
// start of every data file: hardware (id 0x05 or 0xFD, 48 bytes), head (id 0x04, 224 bytes)
// and user (id 0x00, 512 bytes). Offsets are byte offsets from the sync byte; multi-byte fields are
// little-endian. Bit constants are bit numbers (0 = least significant). The firmware option
// codes compared with hardware words 30 and 36 are kept here too.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t HARDWARE_CONFIG_SIZE = 48;
constexpr size_t HEAD_CONFIG_SIZE = 224;
constexpr size_t USER_CONFIG_SIZE = 512;

// Offsets of the frame shared by all three records.
constexpr size_t CFG_SYNC = 0;
constexpr size_t CFG_ID = 1;
constexpr size_t CFG_SIZE_WORD = 2;

// ---- Firmware option codes ------------------------------------------------------------------
// Values of the hardware option word (offset 30) that announce a firmware option, and of
// hardware word 36 for the lab velocimeter's plus option. Non-zero so that an empty record
// announces none.
constexpr uint16_t OPTION_CODE_AST = 0x5A31;
constexpr uint16_t OPTION_CODE_WPC = 0x5A32;
constexpr uint16_t OPTION_CODE_ICE = 0x5A33;
constexpr uint16_t OPTION_CODE_HR = 0x5A34;
constexpr uint16_t OPTION_CODE_SPECIAL_MODE = 0x5A35;
constexpr uint16_t OPTION_CODE_PLUS = 0x5A36;

// ---- Hardware configuration ----------------------------------------------------------------
namespace hwcfg {
constexpr uint16_t SIZE_WORDS = 24;
constexpr size_t SERIAL = 4;
constexpr size_t SERIAL_LEN = 8;
constexpr size_t KESTAL_ID = 12;
constexpr size_t KESTAL_FIRMWARE = 14;
constexpr size_t KESTAL_FIRMWARE_LEN = 4;
constexpr size_t CONFIG_WORD = 18;
constexpr size_t ANALOG1_A1 = 20;
constexpr size_t INTERNAL_CODE_VERSION = 22;
constexpr size_t HARDWARE_REVISION = 24;
constexpr size_t RECORDER_SIZE = 26; // units of 65536 bytes
constexpr size_t STATUS_WORD = 28;
constexpr size_t OPTION_WORD = 30;
constexpr size_t ANALOG1_A0 = 32;
constexpr size_t SYNC_DATA_OUT_DELAY = 34;   // byte
constexpr size_t SYNC_POWER_DOWN_DELAY = 35; // byte
constexpr size_t ANALOG2_A1 = 36;            // also the plus option word
constexpr size_t ANALOG2_A0 = 38;
constexpr size_t SERIAL_OUTPUT = 40; // bits 0-11 delay in ms, 12-15 resends
constexpr size_t FIRMWARE = 42;
constexpr size_t FIRMWARE_LEN = 4;
constexpr size_t CHECKSUM = 46;

// Configuration word bits.
constexpr int CFG_FIRMWARE_FEATURE = 3;
constexpr int CFG_KESTAL = 4;
constexpr int CFG_SD_WRITE_PROTECTED = 9;
constexpr int CFG_SD_INSERTED = 10;
constexpr int CFG_SD_READY = 11;
constexpr int CFG_SD_SDHC = 12;
constexpr int CFG_SD_SUPPORTED = 13;
constexpr int CFG_FLAG14 = 14;
constexpr uint16_t CFG_WORD_DEFAULT = 0x0007;

// Status word bits; bits 12-15 hold recorder size bits 32-35.
constexpr int STATUS_HIGH_VELOCITY_RANGE = 0;
constexpr int STATUS_POWER_BATTERY = 1;
constexpr int STATUS_POWER_12V = 2;
constexpr int STATUS_ANALOG_CALIBRATION = 3;
constexpr int STATUS_RECORDER_HIGH_SHIFT = 12;
} // namespace hwcfg

// ---- Head configuration --------------------------------------------------------------------
namespace headcfg {
constexpr uint16_t SIZE_WORDS = 112;
constexpr size_t SENSOR_WORD = 4;
constexpr size_t FREQUENCY = 6; // kHz
constexpr size_t SERIAL = 10;
constexpr size_t SERIAL_LEN = 12;
constexpr size_t SYSTEM5 = 22;           // 4 x int16
constexpr size_t TRANSFORM_MATRIX = 30;  // 3x3 int16 row-major, / 4096 (4x4 for the lab velocimeter)
constexpr size_t TRANSFORM_MATRIX_BYTES = 32;
constexpr size_t PRESSURE_CALIBRATION = 118; // 4 x uint16
constexpr size_t COMPASS_MATRIX = 150;       // 3x3 int16, / 32767
constexpr size_t COMPASS_HARD_IRON = 168;    // 3 x int16
constexpr size_t LAB_HEAD_WORD = 198;
constexpr size_t ZCELL_MATRIX = 200; // 3x3 int16, / 4096
constexpr size_t BEAMS = 220;
constexpr size_t CHECKSUM = 222;

// Sensor word bits.
constexpr int SENSOR_PRESSURE = 0;
constexpr int SENSOR_COMPASS = 1;
constexpr int SENSOR_TILT = 2;
constexpr int SENSOR_SYSTEM1 = 3;
constexpr int SENSOR_FLAG8 = 8;
constexpr int SENSOR_FLAG10 = 10;

// The frequency some heads report instead of the one they run at.
constexpr uint16_t FREQUENCY_REPORTED_200 = 200;
constexpr uint16_t FREQUENCY_ACTUAL_190 = 190;
} // namespace headcfg

// ---- User configuration --------------------------------------------------------------------
namespace usercfg {
constexpr uint16_t SIZE_WORDS = 256;
constexpr size_t T1 = 4;
constexpr size_t T2 = 6;
constexpr size_t T3 = 8;
constexpr size_t T4 = 10;
constexpr size_t T5 = 12; // ping interval in 1/512 s
constexpr size_t PINGS = 14;
constexpr size_t AVERAGE_INTERVAL = 16;
constexpr size_t BEAMS = 18;
constexpr size_t TIMING_CONTROL = 20;
constexpr size_t POWER_CONTROL = 22;
constexpr size_t SYSTEM11 = 24; // inertial-sensor mode in the low byte
constexpr size_t SYSTEM12 = 26;
constexpr size_t SYSTEM13 = 28;
constexpr size_t COMPASS_UPDATE_RATE = 30;
constexpr size_t COORDINATE_SYSTEM = 32;
constexpr size_t CELLS = 34;
constexpr size_t CELL_SIZE = 36;
constexpr size_t MEASUREMENT_INTERVAL = 38;
constexpr size_t DEPLOYMENT_NAME = 40;
constexpr size_t DEPLOYMENT_NAME_LEN = 6;
constexpr size_t WRAP_MODE = 46;
constexpr size_t DEPLOYMENT_TIME = 48; // BcdClock, 6 bytes
constexpr size_t DIAGNOSTICS_INTERVAL = 54; // uint32
constexpr size_t MODE_WORD = 58;
constexpr size_t SOUND_SPEED = 60; // x 16384 / 1500
constexpr size_t DIAGNOSTICS_SAMPLES = 62;
constexpr size_t DIAGNOSTICS_BEAMS = 64;
constexpr size_t DIAGNOSTICS_PINGS = 66;
constexpr size_t MODE_TEST = 68;
constexpr size_t ANALOG_ADDRESSES = 70;
constexpr size_t SOFTWARE_VERSION = 72;
constexpr size_t SALINITY = 74; // x 10
constexpr size_t SOUND_SPEED_TABLE = 76;
constexpr int SOUND_SPEED_TABLE_ENTRIES = 90;
constexpr size_t COMMENTS = 256;
constexpr size_t COMMENTS_LEN = 80;
constexpr size_t QC_LOW_SNR = 344;         // x 10 dB
constexpr size_t QC_SIDELOBE_FRACTION = 346; // x 100
constexpr size_t QC_WORD_348 = 348;        // x 100
constexpr size_t QC_ECHO_SPIKE = 350;      // x 10 dB
constexpr size_t QC_VELOCITY_VARIATION = 352; // x 10
constexpr size_t QC_COMPASS_OFFSET_COPY = 354;  // int16 x 10
constexpr size_t QC_PRESSURE_OFFSET_COPY = 356; // int16 x 1000
constexpr size_t QC_FLAGS = 358;
constexpr size_t QC_BEAM_MASK = 360;
constexpr size_t QC_CORRELATION_THRESHOLD = 362;
constexpr size_t DEPLOYMENT_DAYS = 374;
constexpr size_t T3_LAG2 = 376;
constexpr size_t T2_LAG2 = 378;
constexpr size_t CONFIG_WORD_380 = 380;
constexpr size_t MODEM_DEVICE_ID = 382;
constexpr size_t WAVE_METHOD = 384;
constexpr size_t WAVE_START_FREQUENCY = 386;     // x 1000 Hz
constexpr size_t WAVE_END_FREQUENCY = 388;       // x 1000 Hz, mirrored in 424
constexpr size_t WAVE_AST_START_FREQUENCY = 390; // x 1000 Hz
constexpr size_t WAVE_AST_END_FREQUENCY = 392;   // x 1000 Hz, mirrored in 422
constexpr size_t WAVE_FREQUENCY_STEP = 394;      // x 1000 Hz
constexpr size_t WAVE_MOUNTING_HEIGHT = 396;     // x 10 m
constexpr size_t WAVE_COMPASS_OFFSET = 398;      // int16 x 10 degrees
constexpr size_t WAVE_SMOOTHING_BINS_A = 400;
constexpr size_t WAVE_SMOOTHING_BINS = 402;
constexpr size_t WAVE_SPECTRUM = 404;
constexpr size_t WAVE_BEAM_MASK = 406;
constexpr size_t WAVE_STORE_408 = 408;
constexpr size_t WAVE_PRESSURE_OFFSET = 410; // int16 x 1000 dbar
constexpr size_t WAVE_STORE_412 = 412;
constexpr size_t WAVE_STORE_414 = 414; // x 1000
constexpr size_t WAVE_STORE_FLAGS = 420;
constexpr size_t WAVE_AST_END_FREQUENCY_MIRROR = 422;
constexpr size_t WAVE_END_FREQUENCY_MIRROR = 424;
constexpr size_t BCD_426 = 426;
constexpr size_t BCD_427 = 427;
constexpr size_t CALENDAR_INTERVAL1 = 428;
constexpr size_t BCD_430 = 430;
constexpr size_t BCD_431 = 431;
constexpr size_t CALENDAR_INTERVAL2 = 432;
constexpr size_t CALENDAR_WORD = 434;
constexpr size_t WAVE_MODE = 436;
constexpr size_t SYSTEM33 = 438;
constexpr size_t WAVE_CELL_POSITION = 440; // System34
constexpr size_t SYSTEM35 = 442;
constexpr size_t WAVE_CELL_SIZE = 444; // System36
constexpr size_t WAVE_SAMPLES = 446;   // System37
constexpr size_t SYSTEM38 = 448;
constexpr size_t SYSTEM39 = 450;
constexpr size_t BURST_SAMPLES = 452; // System40
constexpr size_t SYSTEM41 = 454;
constexpr size_t SYSTEM42 = 456;
constexpr size_t SYSTEM43 = 458;
constexpr size_t SYSTEM44 = 460;
constexpr size_t T1_LAG2 = 462;
constexpr size_t START_COMMAND = 464;
constexpr size_t EXTENDED_FLAGS = 466;
constexpr size_t PHASE_TO_VEL1 = 468;
constexpr size_t UA1 = 470;
constexpr size_t UAH1 = 472;
constexpr size_t PHASE_TO_VEL2 = 474;
constexpr size_t UA2 = 476;
constexpr size_t UAH2 = 478;
constexpr size_t LAG1 = 480;
constexpr size_t LAG2 = 482;
constexpr size_t HR_PROFILE_RANGE = 484; // x 100 m
constexpr size_t BLOCK_486 = 486;        // 12 x int16
constexpr int BLOCK_486_WORDS = 12;
constexpr size_t SYSTEM46 = 494; // System46..System53 at 494, 496, ..., 508
constexpr size_t CHECKSUM = 510;

// Timing control word (20).
constexpr int TIMING_FLAG1 = 1;
constexpr int TIMING_FLAG3 = 3;
constexpr int TIMING_CODE_SHIFT = 5;
constexpr int TIMING_FLAG7 = 7;
constexpr int TIMING_FLAG8 = 8;
constexpr int TIMING_FLAG9 = 9;
constexpr int TIMING_FLAG10 = 10;
constexpr int TIMING_ZCELL_POWER_SHIFT = 14;

// Power control word (22).
constexpr int POWER_FLAG0 = 0;
constexpr int POWER_FLAG1 = 1;
constexpr int POWER_LEVEL_SHIFT = 5;

// System11 word (24): inertial-sensor mode in the low byte, bit 5 halves the ping count.
constexpr int SYSTEM11_HALF_PINGS = 5;
constexpr uint8_t MODE_LOW_BYTE_1 = 0xD2;
constexpr uint8_t MODE_LOW_BYTE_2 = 0xD3;
constexpr uint8_t MODE_LOW_BYTE_3 = 0xC3;
constexpr uint16_t MODE_WORD_1 = 0x2AD2;
constexpr uint16_t MODE_WORD_2 = 0x2AD3;
constexpr uint16_t MODE_WORD_3 = 0x49C3;
constexpr uint16_t MODE_WORD_0 = 0x4ECC;

// Coordinate system codes (32); any other value is BEAM.
constexpr uint16_t COORDINATES_ENU = 0;
constexpr uint16_t COORDINATES_XYZ = 1;
constexpr uint16_t COORDINATES_BEAM = 2;

// Mode word (58).
constexpr int MODE_FLAG0 = 0;
constexpr int MODE_DIAGNOSTICS = 1;
constexpr int MODE_FLAG2 = 2;
constexpr int MODE_ADV_OUTPUT = 3;
constexpr int MODE_FINE_VELOCITY = 4;
constexpr int MODE_FLAG5 = 5;
constexpr int MODE_FLAG6 = 6;
constexpr int MODE_FLAG7 = 7;
constexpr int MODE_FLAG8 = 8;
constexpr int MODE_FLAG9 = 9;
constexpr int MODE_FLAG10 = 10;
constexpr int MODE_FLAG11 = 11;
constexpr int MODE_FLAG12_INVERTED = 12;
constexpr int MODE_FLAG14 = 14;
constexpr int MODE_LONG_INTERVAL = 15;

// Mode-test word (68).
constexpr int MODE_TEST_FLAG0 = 0;
constexpr int MODE_TEST_FLAG1 = 1;
constexpr int MODE_TEST_FLAG2 = 2;
constexpr int MODE_TEST_CALENDAR = 3;
constexpr int MODE_TEST_FLAG4 = 4;
constexpr int MODE_TEST_HR_CODE1_SHIFT = 4;
constexpr int MODE_TEST_HR_CODE2_SHIFT = 6;
constexpr int MODE_TEST_FLAG8 = 8;
constexpr int MODE_TEST_MODEM = 9;
constexpr int MODE_TEST_MODEM_LOW_POWER = 10;
constexpr int MODE_TEST_MODEM_ASCII = 11;
constexpr int MODE_TEST_FLAG12 = 12;
constexpr int MODE_TEST_FLAG14 = 14;
constexpr int MODE_TEST_ZCELL = 15;

// Analog input addresses (70): bit 1 of any of the three lower nibbles marks an input in use.
constexpr uint16_t ANALOG_INPUT_USED_MASK = 0x0222;

// QC flag word (358).
constexpr int QC_SIDELOBE_BOTTOM = 0;
constexpr int QC_REMOVE_TILT = 1;
constexpr int QC_BEAM_REJECTION = 2;
constexpr int QC_FLAG3 = 3;
constexpr int QC_SIDELOBE_REJECTION = 4;
constexpr int QC_LOW_SNR_REJECTION = 5;
constexpr int QC_ECHO_SPIKE_REJECTION = 6;
constexpr int QC_VELOCITY_VARIATION_REJECTION = 7;
constexpr int QC_CORRELATION_THRESHOLD_ON = 8;

// Wave mode word (436).
constexpr int WAVE_MODE_FLAG0 = 0;
constexpr int WAVE_MODE_FLAG1 = 1;
constexpr int WAVE_MODE_FLAG2 = 2;
constexpr int WAVE_MODE_FLAG3 = 3;
constexpr int WAVE_MODE_SUV = 4;
constexpr int WAVE_MODE_FLAG5 = 5;
constexpr int WAVE_MODE_CODE_SHIFT = 5;
constexpr int WAVE_MODE_FLAG6 = 6;

// Extended flag word (466).
constexpr int EXTENDED_CRC_DOWNLOAD_ON = 0;
constexpr int EXTENDED_CRC_DOWNLOAD_KNOWN = 1;
constexpr int EXTENDED_HR_LAG_MODE = 2;

// Sound speed words are m/s x SOUND_SPEED_SCALE / SOUND_SPEED_REFERENCE (16384 = 1500 m/s).
constexpr double SOUND_SPEED_SCALE = 16384.0;
constexpr double SOUND_SPEED_REFERENCE = 1500.0;
constexpr uint16_t SOUND_SPEED_WORD_1500 = 16384;
} // namespace usercfg
