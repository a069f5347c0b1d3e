// Entry into the processing of a loaded burst, and the resets of the state at the start of a burst,
// of its processing and of each pass over the analysis frequencies.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Clears the per-burst sample bookkeeping and the cleaning outputs of the previous burst; called for
// every wave header.
void ResetBurstCounters(WaveState& s);

// Sets the per-burst defaults the numerical routines use and clears the previous burst's results.
void ResetProcessingState(WaveState& s);

// Clears the per-frequency arrays a pass over the analysis frequencies refills.
void ClearSpectralArrays(WaveState& s);

// Whether the configuration and burst give finite spectra: a sample rate above 0, and for the
// head-matrix kinds a non-zero blanking distance, a noise count above 0 and an invertible head matrix.
bool BurstCanBeProcessed(const WaveState& s);

// Voids the results of a burst that is not processed and leaves WAVE_ERR_NEVER_PROCESSED alone.
void RejectBurst(WaveState& s);

// Resets the processing state and runs the pipeline on the accepted burst. A burst the configuration
// cannot process is rejected instead; returns whether the burst was processed.
bool ProcessLoadedBurst(WaveState& s);

// Processes the loaded burst when the cleaning accepted it, else rejects it; returns whether it was
// processed.
bool ProcessBurst(WaveState& s);

} // namespace swellkit
