// Graph quantity ids: the number a chart subset carries and a document serves its values by.
#pragma once

// The missing value of every series, profile, spectrum and grid.
constexpr float kMissingValue = -99999.0f;

// Navigation codes of the documents' MoveTo; any other value is an absolute index. The codes
// NAV_STAY_LOW .. NAV_STAY_HIGH, between the two steps, keep the current index.
constexpr int NAV_FIRST = -1;
constexpr int NAV_PREVIOUS = -2;
constexpr int NAV_STAY_HIGH = -3;
constexpr int NAV_STAY_LOW = -5;
constexpr int NAV_NEXT = -6;
constexpr int NAV_LAST = -7;

// Per-cell values of a current profile (0 to 26) and per-ensemble values (27 to 46).
enum GraphQuantityId {
    GQ_SPEED = 0,
    GQ_DIRECTION = 1,
    GQ_EAST = 2,
    GQ_NORTH = 3,
    GQ_UP = 4,
    GQ_X = 5,
    GQ_Y = 6,
    GQ_Z = 7,
    GQ_BEAM1 = 8, // 8..11 beams 1..4
    GQ_SNR1 = 12, // 12..15
    GQ_SNR_MEAN = 16,
    GQ_AMP1 = 17, // 17..20
    GQ_AMP_MEAN = 21,
    GQ_CORR1 = 22, // 22..25
    GQ_CORR_MEAN = 26,
    GQ_PRESSURE = 27,
    GQ_TEMPERATURE = 28,
    GQ_SOUND_SPEED = 29,
    GQ_HEADING = 30,
    GQ_PITCH = 31,
    GQ_ROLL = 32,
    GQ_ANALOG1 = 33,
    GQ_ANALOG2 = 34,
    GQ_BATTERY = 35,
    GQ_STATUS = 36,
    GQ_ERROR = 37,
    GQ_WAKEUP_00 = 41, // 41..44 status indicators
    GQ_ENSEMBLE_COUNTER = 46,
    GQ_LAST_PROFILE_ID = 46,

    // Wave bursts: per-sample ids share 8..39; per-burst 100..117; results 200..241.
    GQ_AST_QUALITY = 38,
    GQ_AST_DISTANCE = 39,
    GQ_BURST_BATTERY = 100,
    GQ_BURST_AST_WINDOW_SIZE = 117,
    GQ_WAVE_RECORD_COUNT = 200,
    GQ_NO_DETECTS = 201,
    GQ_BAD_DETECTS = 202,
    GQ_ERROR_BIT0 = 203, // 203..214
    GQ_HM0 = 215,
    GQ_SPECTRUM_USED = 230,
    GQ_SPECTRUM_NORMALISED = 231,
    GQ_VELOCITY_SPECTRUM = 232,
    GQ_PRESSURE_SPECTRUM = 233,
    GQ_AST_SPECTRUM = 234,
    GQ_DIRECTION_SPECTRUM = 235,
    GQ_SPREAD_SPECTRUM = 236,
    GQ_CORRECTED_AST = 237,
    GQ_ICE_DISTANCE = 241,
};

// Graph types of the time-series pane: those drawn per cell, and those a cell change affects.
inline bool IsPerCellGraphType(int type) { return type >= 13 && type <= 34; }
inline bool IsCellDependentGraphType(int type) { return (type >= 0 && type <= 5) || (type >= 13 && type <= 34); }
