#include "records/WordSum.h"
#include "records/WordSumKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// The dispatching form and every vector form of a kind (plain sums, windowed sums, slice
// sums) that this processor runs.
template <class F> std::vector<std::pair<const char*, F>> FormsOf(F chosen, F (*variant)(const char*))
{
    std::vector<std::pair<const char*, F>> forms = {{"chosen", chosen}};
    for (const char* name : {"sse2", "avx2", "avx512"})
        if (F f = variant(name))
            forms.emplace_back(name, f);
    return forms;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> buf(n);
    for (uint8_t& b : buf)
        b = static_cast<uint8_t>(rng());
    return buf;
}

// Random records of every length up to a few hundred words (and some long ones) at every byte
// alignment within a cache line, each at the very end of its own buffer so that a read past
// the run shows under the sanitizer: every vector form gives the plain loop's sum.
TEST(WordSum, VectorFormsMatchThePlainLoop)
{
    std::mt19937 rng(2024);
    std::vector<size_t> counts;
    for (size_t n = 0; n <= 260; ++n)
        counts.push_back(n);
    for (size_t n : {511, 512, 513, 1023, 1024, 1025, 4097, 65535})
        counts.push_back(n);
    const auto forms = FormsOf<wordsum::SumFunction>(wordsum::Sum, wordsum::Variant);
    for (size_t count : counts)
        for (size_t offset = 0; offset < 64; offset += count > 260 ? 7 : 1) {
            const std::vector<uint8_t> buf = RandomBytes(rng, offset + 2 * count);
            const uint8_t* run = buf.data() + offset;
            const uint16_t plain = wordsum::Plain(run, count);
            for (const auto& [name, sum] : forms)
                ASSERT_EQ(sum(run, count), plain) << name << ", " << count << " words at offset " << offset;
        }
}

// The fixed-step forms over every count of a window at every alignment, the window being the
// very end of its buffer: the words past the count are masked off, and nothing past the
// window is read.
TEST(WordSum, WindowedFormsMatchThePlainLoop)
{
    std::mt19937 rng(77);
    const struct {
        const char* kind;
        std::vector<std::pair<const char*, wordsum::SumFunction>> forms;
        size_t words, bytes;
    } windows[] = {
        {"window", FormsOf(wordsum::ChosenWindowed(), wordsum::WindowedVariant), wordsum::WINDOW_WORDS,
         wordsum::WINDOW_BYTES},
        {"wide window", FormsOf(wordsum::ChosenWideWindowed(), wordsum::WideWindowedVariant),
         wordsum::WIDE_WINDOW_WORDS, wordsum::WIDE_WINDOW_BYTES},
#if defined(BRISEL_WORDSUM_X86)
        {"small window", {{"sse2", wordsum::kernels::Sse2SmallWindowSum}}, wordsum::kernels::SMALL_WINDOW_WORDS,
         wordsum::kernels::SMALL_WINDOW_BYTES},
#endif
    };
    for (const auto& w : windows)
        for (size_t count = 0; count <= w.words; ++count)
            for (size_t offset = 0; offset < 64; offset += 3) {
                const std::vector<uint8_t> buf = RandomBytes(rng, offset + w.bytes);
                const uint8_t* run = buf.data() + offset;
                const uint16_t plain = wordsum::Plain(run, count);
                for (const auto& [name, sum] : w.forms)
                    ASSERT_EQ(sum(run, count), plain)
                        << w.kind << " " << name << ", " << count << " words at offset " << offset;
            }
}

// The running slice sums against the plain loop over each slice and lane, from running sums
// that are not zero, the buffer ending at the one byte the odd lane reads past the last slice.
TEST(WordSum, SliceFormsMatchThePlainLoop)
{
    const auto forms = FormsOf(wordsum::ChosenSlices(), wordsum::SliceVariant);
    std::mt19937 rng(5);
    constexpr size_t S = wordsum::SLICE_BYTES;
    for (size_t slices : {0, 1, 2, 7})
        for (size_t offset = 0; offset < 8; ++offset) {
            const std::vector<uint8_t> buf = RandomBytes(rng, offset + slices * S + 1);
            const uint8_t* run = buf.data() + offset;
            const uint16_t start[2] = {static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng())};
            std::vector<uint16_t> expected(2 * slices);
            uint16_t even = start[0], odd = start[1];
            for (size_t j = 0; j < slices; ++j) {
                even = static_cast<uint16_t>(even + wordsum::Plain(run + j * S, S / 2));
                odd = static_cast<uint16_t>(odd + wordsum::Plain(run + j * S + 1, S / 2));
                expected[2 * j] = even;
                expected[2 * j + 1] = odd;
            }
            for (const auto& [name, sliceSums] : forms) {
                uint16_t sums[2] = {start[0], start[1]};
                std::vector<uint16_t> out(2 * slices);
                sliceSums(run, slices, sums, out.data());
                EXPECT_EQ(out, expected) << name << ", " << slices << " slices at offset " << offset;
                EXPECT_EQ(sums[0], even) << name;
                EXPECT_EQ(sums[1], odd) << name;
            }
        }
}

TEST(WordSum, PlainLoopWrapsModulo65536)
{
    const std::vector<uint8_t> words = {0xFF, 0xFF, 0x02, 0x00, 0x34, 0x12};
    EXPECT_EQ(wordsum::Plain(words.data(), 0), 0);
    EXPECT_EQ(wordsum::Plain(words.data(), 3), static_cast<uint16_t>(0xFFFF + 2 + 0x1234));
}

} // namespace
