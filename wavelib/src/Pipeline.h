// The wave processing pipeline run on an accepted burst.
#pragma once

#include "WaveState.h"

namespace swellkit {

// Turns the accepted, cleaned burst into spectra, directional estimates, parameters and flags.
void RunWavePipeline(WaveState& s);

} // namespace swellkit
