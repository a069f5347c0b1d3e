// The wave processing pipeline run on an accepted burst.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Turns the accepted, cleaned burst into spectra, directional estimates, parameters and flags.
// Returns false when the channel set-up cannot run (a head matrix that cannot be inverted).
bool RunWavePipeline(WaveState& s);

// Shifts each channel's half-spectrum in time by the channel's sampling offset.
void CorrectTimeOffsets(WaveState& s);

// Sampling offset of the channel in slot c (seconds); false when the table has no row for it.
bool ChannelTimeOffset(const WaveState& s, int c, double& tau);

} // namespace swellkit
