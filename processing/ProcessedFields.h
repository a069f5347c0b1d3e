// The conversions of the processed current record's fields: one value at a time and eight at a
// time. The blocks of eight have a plain form and, on processors with SSE2 (every x86-64 one), a
// vector form that gives the same bits; the record builder takes the vector form where there is
// one, and the tests compare the two.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SKB_VECTOR_FIELDS 1
#endif

namespace skb::fields {

// A value of -9 (within 1e-4) marks a missing value.
inline constexpr float kMissing = -9.0f;
inline bool IsMissing(float v) { return std::fabs(v - kMissing) < 1e-4f; }

// ScaledU16 without branches: the product is held to [0, 65534] first (NaN to 65534), which makes
// the truncation the checked conversion's.
inline uint16_t ScaledU16(float v, float scale)
{
    const float w = v * scale;
    float held = w < 65534.0f ? w : 65534.0f; // also NaN
    held = held > 0.0f ? held : 0.0f;
    const auto truncated = static_cast<uint16_t>(static_cast<int32_t>(held));
    return IsMissing(v) ? uint16_t{0xFFFF} : truncated;
}

// CheckedFloatToInt<int16_t> without branches: the value is held to [-32768, 32767] first, which
// truncates as the checked conversion saturates, and NaN gives its fallback 0.
inline int16_t CheckedI16(float v)
{
    float held = v < 32767.0f ? v : 32767.0f;
    held = held > -32768.0f ? held : -32768.0f;
    const auto truncated = static_cast<int16_t>(static_cast<int32_t>(held));
    return v == v ? truncated : int16_t{0};
}

inline constexpr size_t kBlock = 8;

// Eight floats at src (any alignment) as ScaledU16(v, scale) each.
inline void ScaledU16Plain(const uint8_t* src, float scale, uint16_t* out)
{
    float in[kBlock];
    std::memcpy(in, src, sizeof in);
    for (size_t i = 0; i < kBlock; ++i)
        out[i] = ScaledU16(in[i], scale);
}

// Eight floats at src (any alignment) as CheckedI16(v) each.
inline void CheckedI16Plain(const uint8_t* src, int16_t* out)
{
    float in[kBlock];
    std::memcpy(in, src, sizeof in);
    for (size_t i = 0; i < kBlock; ++i)
        out[i] = CheckedI16(in[i]);
}

// The low bytes of eight little-endian 32-bit words at src (any alignment).
inline void LowBytesPlain(const uint8_t* src, uint8_t* out)
{
    for (size_t i = 0; i < kBlock; ++i)
        out[i] = src[4 * i];
}

#if defined(SKB_VECTOR_FIELDS)
// The compiler's own vectorisation of the plain loops narrows 32-bit lanes to 16 bits with a
// dozen shuffles (SSE2 has no unsigned pack); the signed pack with a bias does it in one. The
// minimum and maximum instructions give the plain forms' comparisons, NaN included.

inline void ScaledU16Vector(const uint8_t* src, float scale, uint16_t* out)
{
    const __m128 s = _mm_set1_ps(scale);
    const __m128 top = _mm_set1_ps(65534.0f);
    const __m128 missing = _mm_set1_ps(kMissing);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 tolerance = _mm_set1_ps(1e-4f);
    const __m128i bias = _mm_set1_epi32(32768);
    __m128i words[2];
    __m128i marks[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(src + 16 * h));
        const __m128 held = _mm_max_ps(_mm_min_ps(_mm_mul_ps(v, s), top), _mm_setzero_ps());
        words[h] = _mm_sub_epi32(_mm_cvttps_epi32(held), bias); // [-32768, 32766]: the pack keeps it
        marks[h] = _mm_castps_si128(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(v, missing), magnitude), tolerance));
    }
    const __m128i unbiased = _mm_xor_si128(_mm_packs_epi32(words[0], words[1]), _mm_set1_epi16(-32768));
    const __m128i result = _mm_or_si128(unbiased, _mm_packs_epi32(marks[0], marks[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

inline void CheckedI16Vector(const uint8_t* src, int16_t* out)
{
    const __m128 top = _mm_set1_ps(32767.0f);
    const __m128 bottom = _mm_set1_ps(-32768.0f);
    __m128i words[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(src + 16 * h));
        const __m128 held = _mm_max_ps(_mm_min_ps(v, top), bottom);
        words[h] = _mm_and_si128(_mm_cvttps_epi32(held), _mm_castps_si128(_mm_cmpord_ps(v, v)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(words[0], words[1]));
}

inline void LowBytesVector(const uint8_t* src, uint8_t* out)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i w0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), low);
    const __m128i w1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)), low);
    const __m128i halves = _mm_packs_epi32(w0, w1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(halves, halves));
}
#endif

// The forms the record builder takes.
inline void ScaledU16Block(const uint8_t* src, float scale, uint16_t* out)
{
#if defined(SKB_VECTOR_FIELDS)
    ScaledU16Vector(src, scale, out);
#else
    ScaledU16Plain(src, scale, out);
#endif
}

inline void CheckedI16Block(const uint8_t* src, int16_t* out)
{
#if defined(SKB_VECTOR_FIELDS)
    CheckedI16Vector(src, out);
#else
    CheckedI16Plain(src, out);
#endif
}

inline void LowBytesBlock(const uint8_t* src, uint8_t* out)
{
#if defined(SKB_VECTOR_FIELDS)
    LowBytesVector(src, out);
#else
    LowBytesPlain(src, out);
#endif
}

} // namespace skb::fields
