// Whole numbers drawn from a fixed seed, the same on every machine, for the tests' random cases.
#pragma once

#include <cstdint>

namespace flowkit::test {

class SeededInts {
public:
    explicit SeededInts(uint64_t seed) : m_seed(seed) {}

    // A number in [lo, hi].
    int operator()(int lo, int hi)
    {
        m_seed = m_seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + static_cast<int>((m_seed >> 33) % static_cast<uint64_t>(hi - lo + 1));
    }

private:
    uint64_t m_seed;
};

} // namespace flowkit::test
