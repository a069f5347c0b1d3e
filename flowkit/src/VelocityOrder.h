// The ascending order of one beam's velocities, for the velocity-variation rule.
#pragma once

#include <cstdint>

namespace flowkit {

// For each of the n (1..128) values of v, the number of values below it: its place in an
// ascending order, shared by values that are equal. `below` holds 128 counts; those from n on
// are left undefined. Put each value at its place in an array of the lowest 16-bit value, and
// the running maximum of that array is the ascending order. The counts are exact integers:
// every machine counts the same.
void CountBelow(const int16_t* v, int n, int16_t* below);

// The same counted eight values at a time, as any machine can.
void CountBelowPlain(const int16_t* v, int n, int16_t* below);

// The same counted sixteen values at a time; false, with nothing counted, on a machine without
// 256-bit integer vectors.
bool CountBelowWide(const int16_t* v, int n, int16_t* below);

} // namespace flowkit
