// Feeds arbitrary geometry, parameters and ensembles to the current-quality library's two functions
// and checks what every call must give: both outputs written, result 4 of 1 exactly for a flagged
// cell, only the known flag bits.
#include "flowkit/include/Flowkit64.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kKnownBits = FLOWKIT_FLAG_SIDE_LOBE | FLOWKIT_FLAG_LOW_SNR | FLOWKIT_FLAG_ECHO_SPIKE |
                               FLOWKIT_FLAG_VELOCITY_VARIATION | FLOWKIT_FLAG_LOW_CORRELATION |
                               FLOWKIT_FLAG_BEAM_OUT_OF_USE;

// Copies the next sizeof(T) bytes (zeros past the end) into `out`.
template <typename T>
void Take(const uint8_t*& data, size_t& size, T& out)
{
    std::memset(&out, 0, sizeof out);
    const size_t n = size < sizeof out ? size : sizeof out;
    std::memcpy(&out, data, n);
    data += n;
    size -= n;
}

void CheckOutputs(const CurrentQualityFlags& flags, const CurrentQualityResult& result)
{
    for (int c = 0; c < FLOWKIT_MAX_CELLS; ++c) {
        const int32_t cellFlag = flags.cellFlags[c];
        const int32_t quality = result.cellResult4[c];
        if ((cellFlag & ~kKnownBits) != 0)
            __builtin_trap();
        if (quality != (cellFlag != 0 ? FLOWKIT_CELL_REJECTED : FLOWKIT_CELL_ACCEPTED))
            __builtin_trap();
        if (result.reserved[c] != 0 || result.cellResult1[c] != FLOWKIT_MISSING)
            __builtin_trap();
        for (int b = 0; b < FLOWKIT_MAX_BEAMS; ++b) {
            if ((flags.beamFlags[b][c] & ~kKnownBits) != 0)
                __builtin_trap();
            const float snr = result.snr[b][c];
            if (!(snr >= 0.0f || snr == FLOWKIT_MISSING))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;

    CurrentDataInfo info;
    CurrentQualityParams params;
    CurrentEnsemble ensemble;
    Take(data, size, info);
    Take(data, size, params);
    Take(data, size, ensemble);
    if (control & 0x1) {
        // Mostly a usable geometry, so that the rules run.
        info.beams = 1 + static_cast<int32_t>(static_cast<uint32_t>(info.beams) % 4);
        info.cells = 1 + static_cast<int32_t>(static_cast<uint32_t>(info.cells) % 128);
    }
    QLSetCurrentDataInfo((control & 0x2) ? nullptr : &info);

    // Two runs over different fills must give the same bytes.
    static CurrentQualityFlags flags[2];
    static CurrentQualityResult result[2];
    for (int i = 0; i < 2; ++i) {
        std::memset(&flags[i], i ? 0x5A : 0xA5, sizeof flags[i]);
        std::memset(&result[i], i ? 0x5A : 0xA5, sizeof result[i]);
        QLCurrentQuality((control & 0x4) ? nullptr : &params, &ensemble, &flags[i], &result[i]);
    }
    if (std::memcmp(&flags[0], &flags[1], sizeof flags[0]) != 0 ||
        std::memcmp(&result[0], &result[1], sizeof result[0]) != 0)
        __builtin_trap();
    CheckOutputs(flags[0], result[0]);
    return 0;
}
