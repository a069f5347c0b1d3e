// What every step asks of the state: its counts clamped to the arrays they index (a state
// filled through the interface may hold any count) and the marker of a missing value.
#pragma once

#include "wavelib/src/WaveMath.h"
#include "wavelib/src/WaveState.h"

#include "wavelib/include/Swellkit64.h"

namespace swellkit {

inline constexpr float kMissing = WAVE_MISSING;

inline bool IsMissing(float v) { return v == kMissing; }

// Analysis frequencies in use, 0..kMaxFreq.
inline int FreqCount(const WaveState& s) { return ClampInt(s.nFreq, 0, kMaxFreq); }

// Samples of the burst in use, 0..kMaxSamples.
inline int UsableLength(const WaveState& s) { return ClampInt(s.burstLength, 0, kMaxSamples); }

} // namespace swellkit
