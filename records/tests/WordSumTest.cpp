#include "WordSum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Form {
    const char* name;
    wordsum::SumFunction sum;
};

// The dispatching sum and every vector form this processor runs.
std::vector<Form> Forms()
{
    std::vector<Form> forms = {{"chosen", wordsum::Sum}};
    for (const char* name : {"sse2", "avx2"})
        if (wordsum::SumFunction f = wordsum::Variant(name))
            forms.push_back({name, f});
    return forms;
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
    const std::vector<Form> forms = Forms();
    for (size_t count : counts)
        for (size_t offset = 0; offset < 64; offset += count > 260 ? 7 : 1) {
            std::vector<uint8_t> buf(offset + 2 * count);
            for (uint8_t& b : buf)
                b = static_cast<uint8_t>(rng());
            const uint8_t* run = buf.data() + offset;
            const uint16_t plain = wordsum::Plain(run, count);
            for (const Form& f : forms)
                ASSERT_EQ(f.sum(run, count), plain) << f.name << ", " << count << " words at offset " << offset;
        }
}

TEST(WordSum, PlainLoopWrapsModulo65536)
{
    const std::vector<uint8_t> words = {0xFF, 0xFF, 0x02, 0x00, 0x34, 0x12};
    EXPECT_EQ(wordsum::Plain(words.data(), 0), 0);
    EXPECT_EQ(wordsum::Plain(words.data(), 3), static_cast<uint16_t>(0xFFFF + 2 + 0x1234));
}

} // namespace
