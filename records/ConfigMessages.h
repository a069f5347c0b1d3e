// Message ids of the deployment-settings checks (their texts live in the program's string
// table), the few texts that are fixed in code, and the lookup that CConfig::Validate builds
// its messages from.
#pragma once

#include <string>

enum ConfigMessageId : unsigned {
    IDS_INVALID_CONFIGURATION = 2104,
    IDS_INCREASE_VELOCITY_RANGE = 2105,
    IDS_LOAD_INCREASED = 2106,
    IDS_BURST_INTERVAL_SHORT = 2107,
    IDS_ANALOG_INPUTS_SLOW = 2108,
    IDS_BLANKING_BELOW = 2109,
    IDS_VELOCITY_ERRORS = 2110,
    IDS_PROFILING_RANGE_ABOVE = 2111,
    IDS_INVALID_BLANKING = 2112,
    IDS_INVALID_CELL_SIZE = 2113,
    IDS_PROFILE_RANGE_ABOVE = 2114,
    IDS_REDUCE_CELLS = 2115,
    IDS_INVALID_WAVE_CELL_SIZE = 2116,
    IDS_INVALID_CELL_POSITION = 2117,
    IDS_CHANGE_SETTING = 2120,
    IDS_PROFILE_INTERVAL_SHORT = 2121,
    IDS_ANALOG_INPUTS_WAVE = 2122,
    IDS_INTERVAL_TOO_SHORT = 2123,
    IDS_TOO_MANY_PINGS = 2126,
    IDS_PULSE_TOO_LONG = 2127,
    IDS_DIAG_SAMPLES_MEASUREMENT = 2128,
    IDS_CELL_SIZE_BELOW = 2130,
    IDS_MAX_CELLS = 2131,
    IDS_INVALID_CONFIG_LOAD = 2145,
    IDS_INVALID_CELL_SIZE_MM = 2146,
    IDS_MAX_CELLS_PULSE = 2147,
    IDS_INVALID_CONFIG_AVERAGE = 2148,
    IDS_INVALID_CONFIG_EXTENDED = 2149,
    IDS_INVALID_CONFIG_RATE = 2153,
    IDS_MODEM_INTERVAL = 2154,
    IDS_MODEM_LOW_POWER = 2155,
    IDS_MAX_RANGE_SCATTERING = 2308,
    IDS_WAVE_CELL_POSITION_ABOVE = 2309,
    IDS_RECOMMENDED_VALUES = 2311,
    IDS_SERIAL_CT_INTERVAL = 2314,
    IDS_INVALID_DEPTH = 2315,
    IDS_INVALID_AST_WINDOW_SIZE = 2316,
    IDS_INVALID_AST_WINDOW_START = 2317,
    IDS_INVALID_AST_THRESHOLD = 2318,
    IDS_MIN_AVERAGE_ADAPTIVE_CELL = 2319,
    IDS_MIN_AVERAGE_ADAPTIVE_AST = 2320,
    IDS_WAVE_DEPTH_QUALITY = 2321,
    IDS_AST_THRESHOLD_VARIES = 2322,
    IDS_CONTINUOUS_MODE = 2327,
    IDS_VELOCITY_RANGE_LOWER = 2332,
    IDS_DIAG_SAMPLES_INTERVAL = 2335,
};

// Texts fixed in code rather than looked up by id.
inline constexpr const char* kIntervalNoticeLine1 = "Please note that the measurement interval will be\r";
inline constexpr const char* kIntervalNoticeLine2 = "changed to its minimum allowed value.";
inline constexpr const char* kZCellSizeFormat = "Invalid Z-cell size.\r\rValid range is %.1lf - %.1lf m.\r";
inline constexpr const char* kZCellBlankingFormat =
    "Invalid Z-cell blanking distance.\r\rValid range is %.2lf - %.1lf m.\r";
inline constexpr const char* kSecondLagStopText = "Extended range not possible,\rpulse distance is too short.";

// Looks a message up in another text source (a translation); false when it has no such id.
using MessageModule = bool (*)(unsigned id, std::string& out);

// The program's own text of the id, from its string table. False, leaving out unchanged,
// when the table has no such id.
bool LoadConfigMessage(unsigned id, std::string& out);
// The text of the id from the module when one is given, else as LoadConfigMessage.
bool LoadConfigMessage(MessageModule module, unsigned id, std::string& out);
