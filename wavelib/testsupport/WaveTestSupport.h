// Helpers shared by the wave library's tests: fresh states and reference transforms.
#pragma once

#include "wavelib/src/WaveState.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace swellkit::test {

// A state as the library holds it when loaded: every member zero.
inline std::unique_ptr<WaveState> NewState() { return std::make_unique<WaveState>(); }

// Plain DFT in long double: X(k) = sum x(m) exp(sign 2 pi i m k / n).
inline std::vector<std::complex<long double>> ReferenceDft(const std::vector<std::complex<long double>>& x,
                                                           int sign)
{
    const size_t n = x.size();
    const long double twoPi = 6.283185307179586476925286766559L;
    std::vector<std::complex<long double>> twiddle(n);
    for (size_t j = 0; j < n; ++j) {
        const long double a = twoPi * static_cast<long double>(j) / static_cast<long double>(n);
        twiddle[j] = {std::cos(a), sign * std::sin(a)};
    }
    std::vector<std::complex<long double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        size_t idx = 0; // (m * k) mod n
        for (size_t m = 0; m < n; ++m) {
            sum += x[m] * twiddle[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        out[k] = sum;
    }
    return out;
}

// A deterministic pseudo-random sequence in [-1, 1).
class TestNoise {
public:
    explicit TestNoise(uint32_t seed) : state_(seed) {}
    double Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t state_;
};

} // namespace swellkit::test
