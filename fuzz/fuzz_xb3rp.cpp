// Feeds arbitrary bytes to the XB3RP configuration text parser, both as the text itself and
// as a string record whose text is then parsed.
#include "records/Xb3rpConfig.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

void Exercise(const std::string& text)
{
    CXb3rpConfig config;
    config.Parse(text);
    for (int n = -1; n <= 2; ++n) {
        const int avg = config.GetAvgSlantBeamCount(n);
        const int burst = config.GetBurstSlantBeamCount(n);
        if (avg < 1 || avg > 4 || burst < 1 || burst > 4)
            __builtin_trap();
        (void)config.HasAvgVerticalBeam(n);
        (void)config.HasBurstVerticalBeam(n);
    }
    if (config.m_STR.size() > kXb3rpMaxText || config.m_Plan[0].m_FN.size() > kXb3rpMaxText ||
        config.m_Plan[1].m_FN.size() > kXb3rpMaxText)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Exercise(std::string(data, data + size));

    std::string text;
    if (GetStringRecordText(text, std::span<const BYTE>(data, size)))
        Exercise(text);
    return 0;
}
