// Burst acceptance and cleaning of the loaded samples.
#pragma once

#include "WaveState.h"

#include <Swellkit64.h>

namespace swellkit {

// Decides acceptance, cleans the pressure and surface-track series and returns them in the record.
// suvLayout: the samples came in the SUV layout (no pressure copy for method 1).
void PreProcess(WaveState& s, WavePreProcessData& rec, bool suvLayout);

} // namespace swellkit
