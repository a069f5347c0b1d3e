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

// The sum of count <= WINDOW_WORDS words at p for a caller that may read WINDOW_BYTES bytes
// from p: a fixed run of vector steps with the words past count masked off, so that a scan
// over records of mixed sizes pays no mispredicted loop exit per record. The plain loop (which
// reads only the count words) on processors without a vector unit.
constexpr size_t WINDOW_WORDS = 128;
constexpr size_t WINDOW_BYTES = 2 * WINDOW_WORDS;
SumFunction ChosenWindowed();

// The same for count <= WIDE_WINDOW_WORDS words and WIDE_WINDOW_BYTES readable from p: one run
// of masked 64-byte steps where the processor has them (AVX-512), else one window or two.
constexpr size_t WIDE_WINDOW_WORDS = 2 * WINDOW_WORDS;
constexpr size_t WIDE_WINDOW_BYTES = 2 * WIDE_WINDOW_WORDS;
SumFunction ChosenWideWindowed();

// Running word sums over consecutive slices of SLICE_BYTES: for slice j (from p + j * SLICE_BYTES)
// adds the sum of its words at even offsets (p + j * SLICE_BYTES, ... + 2, ...) to sums[0] and of
// those at odd offsets (one byte on, so reading one byte past the slice) to sums[1], then stores
// both at out[2 * j] and out[2 * j + 1]. Reads slices * SLICE_BYTES + 1 bytes from p.
constexpr size_t SLICE_BYTES = 512;
using SliceFunction = void (*)(const void* p, size_t slices, uint16_t sums[2], uint16_t* out);
SliceFunction ChosenSlices();

// The vector forms the processor runs, by name ("avx2", "sse2"), for tests that check each.
// nullptr when there is none of that name.
SumFunction Variant(const char* name);
// The windowed and slice forms the same way ("avx2", "sse2"); the wide windowed ones also
// "avx512".
SumFunction WindowedVariant(const char* name);
SumFunction WideWindowedVariant(const char* name);
SliceFunction SliceVariant(const char* name);

} // namespace wordsum
