#include "VelocityOrder.h"

#include <Flowkit64.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace flowkit {

namespace {

constexpr int kCells = FLOWKIT_MAX_CELLS;

// 16-bit lanes of the compiler's generic vectors: eight for every machine, sixteen for machines
// with 256-bit integer vectors.
typedef int16_t PlainLanes __attribute__((vector_size(16)));
typedef int16_t WideLanes __attribute__((vector_size(32)));

// For each lane of the G blocks of L values at x, the number of the n values of v below it. Each
// value of v is compared against every block of the group at once, so that the counts are
// independent chains.
template <typename V, int L, int G>
inline __attribute__((always_inline)) void CountBelow(const int16_t* v, int n, const int16_t* x, int16_t* places)
{
    V xs[G];
    V below[G];
#pragma GCC unroll 8
    for (int k = 0; k < G; ++k) {
        std::memcpy(&xs[k], x + k * L, sizeof xs[k]);
        below[k] = V{};
    }
    for (int j = 0; j < n; ++j) {
        const V y = V{} + v[j]; // value j in every lane
#pragma GCC unroll 8
        for (int k = 0; k < G; ++k)
            below[k] -= y < xs[k]; // a true comparison is -1
    }
#pragma GCC unroll 8
    for (int k = 0; k < G; ++k)
        std::memcpy(places + k * L, &below[k], sizeof below[k]);
}

// Counts in groups of at most six blocks of L lanes (twice six vectors and the compared value
// fill the sixteen vector registers of either width).
template <typename V, int L>
inline __attribute__((always_inline)) void PlaceWith(const int16_t* v, int n, int16_t* placed)
{
    static_assert(kCells % L == 0);
    constexpr int kGroup = 6;
    const int blocks = (n + L - 1) / L;
    int16_t padded[kCells];
    std::copy(v, v + n, padded);
    std::fill(padded + n, padded + blocks * L, std::numeric_limits<int16_t>::max());
    int16_t places[kCells];
    for (int first = 0; first < blocks; first += kGroup) {
        const int16_t* x = padded + first * L;
        int16_t* p = places + first * L;
        switch (std::min(kGroup, blocks - first)) {
        case 1: CountBelow<V, L, 1>(v, n, x, p); break;
        case 2: CountBelow<V, L, 2>(v, n, x, p); break;
        case 3: CountBelow<V, L, 3>(v, n, x, p); break;
        case 4: CountBelow<V, L, 4>(v, n, x, p); break;
        case 5: CountBelow<V, L, 5>(v, n, x, p); break;
        default: CountBelow<V, L, kGroup>(v, n, x, p); break;
        }
    }
    std::fill(placed, placed + n, std::numeric_limits<int16_t>::min());
    for (int i = 0; i < n; ++i)
        placed[places[i]] = v[i];
}

__attribute__((target("avx2"))) void PlaceWide(const int16_t* v, int n, int16_t* placed)
{
    PlaceWith<WideLanes, 16>(v, n, placed);
}

// The compiler's run-time library reads the machine's features when the library is loaded.
bool HasWideLanes() { return __builtin_cpu_supports("avx2") != 0; }

} // namespace

void PlaceByCountsPlain(const int16_t* v, int n, int16_t* placed) { PlaceWith<PlainLanes, 8>(v, n, placed); }

bool PlaceByCountsWide(const int16_t* v, int n, int16_t* placed)
{
    if (!HasWideLanes())
        return false;
    PlaceWide(v, n, placed);
    return true;
}

void PlaceByCounts(const int16_t* v, int n, int16_t* placed)
{
    if (!PlaceByCountsWide(v, n, placed))
        PlaceByCountsPlain(v, n, placed);
}

} // namespace flowkit
