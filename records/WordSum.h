// Sums of little-endian 16-bit words modulo 65536, the core of every record checksum. The
// vector form (AVX2 when the processor has it, else SSE2) and the plain loop give the same
// sums; Sum picks the fastest the processor runs. Words need no alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wordsum {

// The words at p, p + 2, ..., p + 2 * (count - 1), summed one by one.
uint16_t Plain(const void* p, size_t count);

// The form Sum uses on this processor.
using SumFunction = uint16_t (*)(const void*, size_t);
SumFunction Chosen();

// The same sum through the vector unit; the plain loop on processors without one.
inline uint16_t Sum(const void* p, size_t count)
{
    static const SumFunction chosen = Chosen();
    return chosen(p, count);
}

// The vector forms the processor runs, by name ("avx2", "sse2"), for tests that check each.
// nullptr when there is none of that name.
SumFunction Variant(const char* name);

} // namespace wordsum
