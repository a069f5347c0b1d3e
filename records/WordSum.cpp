#include "WordSum.h"

#include "ByteAccess.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#define BRISEL_WORDSUM_X86 1
#endif

namespace {

#if defined(__GNUC__) && !defined(__clang__)
#define BRISEL_NO_VECTORIZE __attribute__((optimize("no-tree-vectorize")))
#else
#define BRISEL_NO_VECTORIZE
#endif

BRISEL_NO_VECTORIZE uint16_t PlainSum(const uint8_t* b, size_t count)
{
    uint16_t sum = 0;
#if defined(__clang__)
#pragma clang loop vectorize(disable)
#endif
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + bytes::U16(b, 2 * i));
    return sum;
}

#if defined(BRISEL_WORDSUM_X86)

uint16_t Lanes(__m128i v)
{
    // Horizontal sum of eight 16-bit lanes.
    v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 2));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(v));
}

// Ones in the last n of the 16 words read from kTailMask + n (of the 8 words read from
// kTailMask + 8 + n): keeps the words of an overlapping last load that no earlier step added.
alignas(64) const uint16_t kTailMask[32] = {0,      0,      0,      0,      0,      0,      0,      0,
                                            0,      0,      0,      0,      0,      0,      0,      0,
                                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Eight words a step; the last step reads the last eight words again and masks those already
// added, so no word is read outside the run.
uint16_t Sse2Sum(const void* p, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(p);
    if (count < 8)
        return PlainSum(b, count);
    size_t i = 0;
    __m128i a0 = _mm_setzero_si128(), a1 = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        a0 = _mm_add_epi16(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i)));
        a1 = _mm_add_epi16(a1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i + 16)));
    }
    if (i + 8 <= count) {
        a0 = _mm_add_epi16(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i)));
        i += 8;
    }
    if (i < count) {
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * (count - 8)));
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailMask + 8 + (count - i)));
        a1 = _mm_add_epi16(a1, _mm_and_si128(last, keep));
    }
    return Lanes(_mm_add_epi16(a0, a1));
}

// Sixteen words a step, the rest masked as in the SSE2 form. Records are a few hundred
// bytes: one loop with one exit and a last step without a branch cost less than more chains.
__attribute__((target("avx2"))) uint16_t Avx2Sum(const void* p, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(p);
    if (count < 16)
        return Sse2Sum(b, count);
    size_t i = 0;
    __m256i a0 = _mm256_setzero_si256(), a1 = a0;
    for (; i + 32 <= count; i += 32) {
        const auto* q = reinterpret_cast<const __m256i*>(b + 2 * i);
        a0 = _mm256_add_epi16(a0, _mm256_loadu_si256(q));
        a1 = _mm256_add_epi16(a1, _mm256_loadu_si256(q + 1));
    }
    if (i + 16 <= count) {
        a0 = _mm256_add_epi16(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * i)));
        i += 16;
    }
    // The last sixteen words again, those already added masked off (all of them when none is left).
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * (count - 16)));
    const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask + (count - i)));
    a1 = _mm256_add_epi16(a1, _mm256_and_si256(last, keep));
    const __m256i all = _mm256_add_epi16(a0, a1);
    return Lanes(_mm_add_epi16(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1)));
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}


#endif

} // namespace

namespace wordsum {

uint16_t Plain(const void* p, size_t count) { return PlainSum(static_cast<const uint8_t*>(p), count); }

SumFunction Chosen()
{
#if defined(BRISEL_WORDSUM_X86)
    return HasAvx2() ? Avx2Sum : Sse2Sum;
#else
    return Plain;
#endif
}

SumFunction Variant(const char* name)
{
#if defined(BRISEL_WORDSUM_X86)
    if (std::strcmp(name, "sse2") == 0)
        return Sse2Sum;
    if (std::strcmp(name, "avx2") == 0 && HasAvx2())
        return Avx2Sum;
#else
    (void)name;
#endif
    return nullptr;
}

} // namespace wordsum
