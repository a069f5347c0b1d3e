// The instrument kinds that a head configuration identifies; the values are stored in
// files and settings, so they never change.
#pragma once

enum InstrumentType {
    INSTRUMENT_TYPE_CURRENT_METER = 0,
    INSTRUMENT_TYPE_VELOCIMETER = 1,
    INSTRUMENT_TYPE_PROFILER = 2,
    INSTRUMENT_TYPE_WAVE_PROFILER = 3,
    INSTRUMENT_TYPE_TWO_BEAM_METER = 4,
    INSTRUMENT_TYPE_LARGE_PROFILER = 5,
    INSTRUMENT_TYPE_LAB_VELOCIMETER = 6,
};
