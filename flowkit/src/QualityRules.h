// The quality rules of one current ensemble over a geometry state of their own.
#pragma once

#include "flowkit/include/Flowkit64.h"

#include <cstdint>

namespace flowkit {

// The instrument geometry of the last set-up.
struct QualityState {
    bool set = false; // a set-up record was given
    int32_t cells = 0;
    int32_t beams = 0;
    float beamAngle = 0; // degrees
    float blanking = 0;  // m
    float cellSize = 0;  // m
    int32_t coordSystem = 0; // FLOWKIT_COORD_* of the velocities
    double verticalRange[FLOWKIT_MAX_CELLS] = {}; // m, of each cell, worked out at the set-up
};

// True when the state's beams and cells fit the records.
bool IsUsableGeometry(const QualityState& state);

// Stores the geometry of `info` (a NULL record clears the set-up). Returns 0 when usable, else -1.
int SetDataInfo(QualityState& state, const CurrentDataInfo* info);

// Applies the rules to one ensemble and writes every byte of both outputs (NULL outputs are skipped).
// Returns the number of rejected cells in use, or -1 when every cell was rejected without the rules.
int RunCurrentQuality(const QualityState& state, const CurrentQualityParams* params,
                      const CurrentEnsemble* ensemble, CurrentQualityFlags* flags,
                      CurrentQualityResult* result);

} // namespace flowkit
