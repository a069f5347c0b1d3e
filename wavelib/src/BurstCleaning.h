// Burst acceptance and cleaning of the loaded samples.
#pragma once

#include "wavelib/src/WaveState.h"

#include "wavelib/include/Swellkit64.h"

namespace swellkit {

// Bursts shorter than this are never accepted: their spectra would have no bins to estimate from.
inline constexpr int kMinBurstLength = 16;

// Most sample indices a single outlier or rejection pass collects.
inline constexpr int kMaxFlagged = 1024;

// Decides acceptance, cleans the pressure and surface-track series and returns them in the record.
// suvLayout: the samples came in the SUV layout (no pressure copy for method 1).
void PreProcess(WaveState& s, WavePreProcessData& rec, bool suvLayout);

// Pads a short burst with its last sample when few enough are missing and sets `accepted`.
void CheckBurstCompleteness(WaveState& s);

// Two passes (10 and 6 standard deviations) that replace pressure outliers by the gap repair.
void RemovePressureOutliers(WaveState& s, float* x);

// Screens the surface-track series: dropouts, range, spikes and outliers; sets astValid, the
// detect counts and the mean surface distances.
void ScreenAstSeries(WaveState& s, float* x);

// Replaces the flagged samples (ascending indices) of x[0..n): interior runs by the straight line
// between their good neighbours, a run at either end by the nearest good value.
void RepairGaps(float* x, int n, const int* flagged, int count);
// The n samples from start on, between two good ones: the straight line from x[start - 1] to x[start + n].
void InterpolateGap(float* x, int start, int n);

// Removes the least-squares line from x[0..n) and returns the mean of the fitted values.
float DetrendSeries(float* x, int n);

// The same for one of two series that alternate in pairs (positions 0, 1, 4, 5, ... from x); only
// values whose position lies below `available` take part.
float DetrendAstPairs(float* x, int n, int available);

float SeriesMean(const float* x, int n);
float SeriesStdDev(const float* x, int n);

} // namespace swellkit
