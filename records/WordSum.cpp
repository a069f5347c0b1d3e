#include "records/WordSum.h"

#include "platform/ByteAccess.h"
#include "records/WordSumKernels.h"

#include <array>
#include <cstring>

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

#if !defined(BRISEL_WORDSUM_X86)

void PlainSlices(const void* p, size_t slices, uint16_t sums[2], uint16_t* out)
{
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t j = 0; j < slices; ++j, b += wordsum::SLICE_BYTES) {
        sums[0] = static_cast<uint16_t>(sums[0] + PlainSum(b, wordsum::SLICE_BYTES / 2));
        sums[1] = static_cast<uint16_t>(sums[1] + PlainSum(b + 1, wordsum::SLICE_BYTES / 2));
        out[2 * j] = sums[0];
        out[2 * j + 1] = sums[1];
    }
}

#else

using wordsum::kernels::Avx2WindowSum;
using wordsum::kernels::Avx2WideWindowSum;
using wordsum::kernels::Avx512WideWindowSum;
using wordsum::kernels::Lanes;
using wordsum::kernels::Sse2WindowSum;
using wordsum::kernels::Sse2WideWindowSum;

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

// Adds the four even-lane words of v (low half) to even and the four odd-lane ones to odd, and
// stores both running sums at out.
inline void AddSliceLanes(__m128i v, uint16_t& even, uint16_t& odd, uint16_t* out)
{
    v = _mm_add_epi16(v, _mm_srli_epi64(v, 32));
    v = _mm_add_epi16(v, _mm_srli_epi64(v, 16));
    even = static_cast<uint16_t>(even + _mm_extract_epi16(v, 0));
    odd = static_cast<uint16_t>(odd + _mm_extract_epi16(v, 4));
    out[0] = even;
    out[1] = odd;
}

// One pass per slice loads the even words and, one byte on, the odd ones; both lanes' sums
// come out of one horizontal reduction.
void Sse2Slices(const void* p, size_t slices, uint16_t sums[2], uint16_t* out)
{
    const auto* b = static_cast<const uint8_t*>(p);
    uint16_t even = sums[0], odd = sums[1];
    for (size_t j = 0; j < slices; ++j, b += wordsum::SLICE_BYTES) {
        __m128i e = _mm_setzero_si128(), o = e;
#pragma GCC unroll 32
        for (size_t k = 0; k < wordsum::SLICE_BYTES; k += 16) {
            e = _mm_add_epi16(e, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
            o = _mm_add_epi16(o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 1)));
        }
        // Four words of each lane: e's halves in the low quarter, o's in the high one.
        AddSliceLanes(_mm_add_epi16(_mm_unpacklo_epi64(e, o), _mm_unpackhi_epi64(e, o)), even, odd, out + 2 * j);
    }
    sums[0] = even;
    sums[1] = odd;
}

__attribute__((target("avx2"))) void Avx2Slices(const void* p, size_t slices, uint16_t sums[2], uint16_t* out)
{
    const auto* b = static_cast<const uint8_t*>(p);
    uint16_t even = sums[0], odd = sums[1];
    for (size_t j = 0; j < slices; ++j, b += wordsum::SLICE_BYTES) {
        __m256i e = _mm256_setzero_si256(), o = e;
#pragma GCC unroll 32
        for (size_t k = 0; k < wordsum::SLICE_BYTES; k += 32) {
            e = _mm256_add_epi16(e, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k)));
            o = _mm256_add_epi16(o, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 1)));
        }
        // The 64-bit quarters of e and o paired, then the two 128-bit halves added: four
        // words of each lane, as in the SSE2 form.
        const __m256i eo = _mm256_add_epi16(_mm256_unpacklo_epi64(e, o), _mm256_unpackhi_epi64(e, o));
        AddSliceLanes(_mm_add_epi16(_mm256_castsi256_si128(eo), _mm256_extracti128_si256(eo, 1)), even, odd,
                      out + 2 * j);
    }
    sums[0] = even;
    sums[1] = odd;
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw");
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

namespace {

#if defined(BRISEL_WORDSUM_X86)
// The form of that name ("sse2", "avx2") that the processor runs; nullptr otherwise.
template <class F> F ByName(const char* name, F sse2, F avx2)
{
    if (std::strcmp(name, "sse2") == 0)
        return sse2;
    if (std::strcmp(name, "avx2") == 0 && HasAvx2())
        return avx2;
    return nullptr;
}
#endif

} // namespace

#if defined(BRISEL_WORDSUM_X86)
SumFunction ChosenWindowed() { return HasAvx2() ? Avx2WindowSum : Sse2WindowSum; }
SliceFunction ChosenSlices() { return HasAvx2() ? Avx2Slices : Sse2Slices; }
SumFunction Variant(const char* name) { return ByName<SumFunction>(name, Sse2Sum, Avx2Sum); }
SumFunction WindowedVariant(const char* name) { return ByName<SumFunction>(name, Sse2WindowSum, Avx2WindowSum); }
SumFunction ChosenWideWindowed()
{
    return HasAvx512() ? Avx512WideWindowSum : HasAvx2() ? Avx2WideWindowSum : Sse2WideWindowSum;
}
SumFunction WideWindowedVariant(const char* name)
{
    if (std::strcmp(name, "avx512") == 0)
        return HasAvx512() ? Avx512WideWindowSum : nullptr;
    return ByName<SumFunction>(name, Sse2WideWindowSum, Avx2WideWindowSum);
}
SliceFunction SliceVariant(const char* name) { return ByName<SliceFunction>(name, Sse2Slices, Avx2Slices); }
#else
SumFunction ChosenWindowed() { return Plain; }
SliceFunction ChosenSlices() { return PlainSlices; }
SumFunction Variant(const char*) { return nullptr; }
SumFunction WindowedVariant(const char*) { return nullptr; }
SumFunction ChosenWideWindowed() { return Plain; }
SumFunction WideWindowedVariant(const char*) { return nullptr; }
SliceFunction SliceVariant(const char*) { return nullptr; }
#endif

} // namespace wordsum
