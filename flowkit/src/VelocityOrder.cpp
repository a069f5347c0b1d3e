#include "flowkit/src/VelocityOrder.h"

#include "flowkit/include/Flowkit64.h"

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
inline __attribute__((always_inline)) void CountGroup(const int16_t* v, int n, const int16_t* x, int16_t* below)
{
    V xs[G];
    V counts[G];
#pragma GCC unroll 8
    for (int k = 0; k < G; ++k) {
        std::memcpy(&xs[k], x + k * L, sizeof xs[k]);
        counts[k] = V{};
    }
    for (int j = 0; j < n; ++j) {
        const V y = V{} + v[j]; // value j in every lane
#pragma GCC unroll 8
        for (int k = 0; k < G; ++k)
            counts[k] -= y < xs[k]; // a true comparison is -1
    }
#pragma GCC unroll 8
    for (int k = 0; k < G; ++k)
        std::memcpy(below + k * L, &counts[k], sizeof counts[k]);
}

// Counts in groups of at most six blocks of L lanes (twice six vectors and the compared value
// fill the sixteen vector registers of either width).
template <typename V, int L>
inline __attribute__((always_inline)) void CountWith(const int16_t* v, int n, int16_t* below)
{
    static_assert(kCells % L == 0);
    constexpr int kGroup = 6;
    const int blocks = (n + L - 1) / L;
    int16_t padded[kCells];
    std::copy(v, v + n, padded);
    std::fill(padded + n, padded + blocks * L, std::numeric_limits<int16_t>::max());
    for (int first = 0; first < blocks; first += kGroup) {
        const int16_t* x = padded + first * L;
        int16_t* p = below + first * L;
        switch (std::min(kGroup, blocks - first)) {
        case 1: CountGroup<V, L, 1>(v, n, x, p); break;
        case 2: CountGroup<V, L, 2>(v, n, x, p); break;
        case 3: CountGroup<V, L, 3>(v, n, x, p); break;
        case 4: CountGroup<V, L, 4>(v, n, x, p); break;
        case 5: CountGroup<V, L, 5>(v, n, x, p); break;
        default: CountGroup<V, L, kGroup>(v, n, x, p); break;
        }
    }
}

__attribute__((target("avx2"))) void CountWide(const int16_t* v, int n, int16_t* below)
{
    CountWith<WideLanes, 16>(v, n, below);
}

// The compiler's run-time library reads the machine's features when the library is loaded.
bool HasWideLanes() { return __builtin_cpu_supports("avx2") != 0; }

} // namespace

void CountBelowPlain(const int16_t* v, int n, int16_t* below) { CountWith<PlainLanes, 8>(v, n, below); }

bool CountBelowWide(const int16_t* v, int n, int16_t* below)
{
    if (!HasWideLanes())
        return false;
    CountWide(v, n, below);
    return true;
}

void CountBelow(const int16_t* v, int n, int16_t* below)
{
    if (!CountBelowWide(v, n, below))
        CountBelowPlain(v, n, below);
}

} // namespace flowkit
