// Energy spectra and wave parameters.
#pragma once

#include "WaveState.h"

#include <Swellkit64.h>

namespace swellkit {

// Parameters of the band given in the record; returns 1 when no burst has been processed, else 0.
int GetBandEst(WaveState& s, WaveBandEstimate& rec);

} // namespace swellkit
