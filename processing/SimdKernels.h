// Whether the loops that treat many cells at once may take the wider (AVX2) instructions:
// they are built beside the SSE2 ones where the compiler can target them, and taken where
// the processor has them. Both give the same results bit for bit (no fused multiply-add).
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRISEL_AVX2_KERNELS 1
#include <immintrin.h>

inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
