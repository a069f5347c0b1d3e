// The fixed-step window sums of WordSum.h as inline kernels, so that a scan loop compiled for
// one instruction set can take them without a call per record. x86 only; elsewhere the plain
// loop of WordSum.h serves.
#pragma once

#include "records/WordSum.h"

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#define BRISEL_WORDSUM_X86 1

namespace wordsum::kernels {

inline uint16_t Lanes(__m128i v)
{
    // Horizontal sum of eight 16-bit lanes.
    v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 2));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(v));
}

// Lane numbers 0, 1, ..., WIDE_WINDOW_WORDS - 1: a word is kept when its lane is below the count.
alignas(64) inline constexpr auto kLaneIndex = [] {
    std::array<uint16_t, WIDE_WINDOW_WORDS> lanes{};
    for (size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = static_cast<uint16_t>(i);
    return lanes;
}();

// The sum of count words at p for a caller that may read Bytes from p (count at most
// Bytes / 2): every step loads and masks; two chains halve the dependency of the adds.
template <size_t Bytes> inline uint16_t Sse2MaskedSum(const void* p, size_t count)
{
    static_assert(Bytes % 32 == 0, "two steps of 16 bytes at a time");
    const auto* b = static_cast<const uint8_t*>(p);
    const auto* lanes = reinterpret_cast<const __m128i*>(kLaneIndex.data());
    const __m128i n = _mm_set1_epi16(static_cast<short>(count));
    __m128i a0 = _mm_setzero_si128(), a1 = a0;
#pragma GCC unroll 32
    for (size_t k = 0; k < Bytes / 16; k += 2) {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k + 16));
        a0 = _mm_add_epi16(a0, _mm_and_si128(w0, _mm_cmpgt_epi16(n, _mm_load_si128(lanes + k))));
        a1 = _mm_add_epi16(a1, _mm_and_si128(w1, _mm_cmpgt_epi16(n, _mm_load_si128(lanes + k + 1))));
    }
    return Lanes(_mm_add_epi16(a0, a1));
}

inline uint16_t Sse2WindowSum(const void* p, size_t count) { return Sse2MaskedSum<WINDOW_BYTES>(p, count); }

// The same over SMALL_WINDOW_BYTES: two steps, for the smallest records (wave samples, sensor
// records), which a reader whose buffer has room past its bytes takes without a call.
inline constexpr size_t SMALL_WINDOW_WORDS = 16;
inline constexpr size_t SMALL_WINDOW_BYTES = 2 * SMALL_WINDOW_WORDS;
inline uint16_t Sse2SmallWindowSum(const void* p, size_t count)
{
    return Sse2MaskedSum<SMALL_WINDOW_BYTES>(p, count);
}

__attribute__((target("avx2"))) inline uint16_t Avx2WindowSum(const void* p, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(p);
    const auto* lanes = reinterpret_cast<const __m256i*>(kLaneIndex.data());
    const __m256i n = _mm256_set1_epi16(static_cast<short>(count));
    __m256i a0 = _mm256_setzero_si256(), a1 = a0;
#pragma GCC unroll 32
    for (size_t k = 0; k < WINDOW_BYTES / 32; k += 2) {
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32 * k));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32 * k + 32));
        a0 = _mm256_add_epi16(a0, _mm256_and_si256(w0, _mm256_cmpgt_epi16(n, _mm256_load_si256(lanes + k))));
        a1 = _mm256_add_epi16(a1, _mm256_and_si256(w1, _mm256_cmpgt_epi16(n, _mm256_load_si256(lanes + k + 1))));
    }
    const __m256i all = _mm256_add_epi16(a0, a1);
    return Lanes(_mm_add_epi16(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1)));
}

// The wide window as one window, and a second one only for the words past it.
template <uint16_t (*Window)(const void*, size_t)> inline uint16_t TwoWindowSum(const void* p, size_t count)
{
    constexpr size_t W = WINDOW_WORDS;
    uint16_t sum = Window(p, count < W ? count : W);
    if (count > W)
        sum = static_cast<uint16_t>(sum + Window(static_cast<const uint8_t*>(p) + WINDOW_BYTES, count - W));
    return sum;
}

inline uint16_t Sse2WideWindowSum(const void* p, size_t count) { return TwoWindowSum<Sse2WindowSum>(p, count); }
__attribute__((target("avx2"))) inline uint16_t Avx2WideWindowSum(const void* p, size_t count)
{
    return TwoWindowSum<Avx2WindowSum>(p, count);
}

// Thirty-two words a step, kept by a mask register from comparing lane numbers with the
// count, without a branch on the count within each half of the wide window: the second half
// only for runs that reach into it. Most records fit the first half, and half the steps
// cost less than the branch that passes the rest by.
template <size_t From, size_t To>
__attribute__((target("avx512bw"), always_inline)) inline void Avx512MaskedSteps(const uint8_t* b, __m512i n,
                                                                                 __m512i& a0, __m512i& a1)
{
    const auto* lanes = reinterpret_cast<const __m512i*>(kLaneIndex.data());
#pragma GCC unroll 8
    for (size_t k = From; k < To; k += 2) {
        const __mmask32 m0 = _mm512_cmplt_epu16_mask(_mm512_load_si512(lanes + k), n);
        const __mmask32 m1 = _mm512_cmplt_epu16_mask(_mm512_load_si512(lanes + k + 1), n);
        a0 = _mm512_mask_add_epi16(a0, m0, a0, _mm512_loadu_si512(b + 64 * k));
        a1 = _mm512_mask_add_epi16(a1, m1, a1, _mm512_loadu_si512(b + 64 * k + 64));
    }
}

__attribute__((target("avx512bw"))) inline uint16_t Avx512WideWindowSum(const void* p, size_t count)
{
    constexpr size_t kSteps = WIDE_WINDOW_BYTES / 64, kHalf = kSteps / 2;
    const auto* b = static_cast<const uint8_t*>(p);
    const __m512i n = _mm512_set1_epi16(static_cast<short>(count));
    __m512i a0 = _mm512_setzero_si512(), a1 = a0;
    Avx512MaskedSteps<0, kHalf>(b, n, a0, a1);
    if (count > 32 * kHalf)
        Avx512MaskedSteps<kHalf, kSteps>(b, n, a0, a1);
    // The four 128-bit quarters added by swapping halves, then quarters. The masked forms of
    // the shuffle and extract with every lane kept: the plain ones start from an undefined
    // vector, which GCC 12 warns about.
    __m512i all = _mm512_add_epi16(a0, a1);
    all = _mm512_add_epi16(all, _mm512_mask_shuffle_i64x2(all, 0xFF, all, all, 0x4E));
    all = _mm512_add_epi16(all, _mm512_mask_shuffle_i64x2(all, 0xFF, all, all, 0xB1));
    return Lanes(_mm512_mask_extracti32x4_epi32(_mm_setzero_si128(), 0xF, all, 0));
}

} // namespace wordsum::kernels

#endif
