// Zero-crossing analysis of the surface-track series: individual wave heights and periods and their
// statistics.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Counts the excursions of x[0..astCount) about its mean and sets H3, T3, H10, T10, Hmax, Tmax,
// Hmean, Tz and zcCount. x is only read.
void AnalyseZeroCrossings(WaveState& s, const float* x);

// Sorts the first n heights into descending order, each period moving with its height; the first of
// equal heights stays first.
void SortHeightsWithPeriods(float* heights, float* periods, int n);

} // namespace swellkit
