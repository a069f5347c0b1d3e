// The ascending order of one beam's velocities, for the velocity-variation rule.
#pragma once

#include <cstdint>

namespace flowkit {

// Places the n (1..128) values of v for an ascending order: each value goes to the count of
// values below it. Values that are equal share a place, and the places after it that no value
// took hold the lowest 16-bit value, so that the running maximum of `placed` is the ascending
// order. The counts are exact integers: every machine places the same.
void PlaceByCounts(const int16_t* v, int n, int16_t* placed);

// The same counted eight values at a time, as any machine can.
void PlaceByCountsPlain(const int16_t* v, int n, int16_t* placed);

// The same counted sixteen values at a time; false, with nothing placed, on a machine without
// 256-bit integer vectors.
bool PlaceByCountsWide(const int16_t* v, int n, int16_t* placed);

} // namespace flowkit
