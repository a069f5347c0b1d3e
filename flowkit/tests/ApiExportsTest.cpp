// Tests of the built shared library: what it exports and needs, and its two functions through the C
// interface on the library's own state, from its loaded state on.
#include "flowkit/include/Flowkit64.h"

#include "testsupport/ElfReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

using testsupport::ElfDynamicInfo;
using testsupport::ReadElfDynamicInfo;

TEST(FlowkitSharedLibrary, ExportsExactlyTheTwoFunctions)
{
    const ElfDynamicInfo info = ReadElfDynamicInfo(FLOWKIT64_PATH);
    ASSERT_TRUE(info.ok) << FLOWKIT64_PATH;
    const std::set<std::string> expected = {"QLSetCurrentDataInfo", "QLCurrentQuality"};
    EXPECT_EQ(expected, info.exported);
}

TEST(FlowkitSharedLibrary, NeedsOnlyTheCAndMathsLibraries)
{
    const ElfDynamicInfo info = ReadElfDynamicInfo(FLOWKIT64_PATH);
    ASSERT_TRUE(info.ok);
    for (const std::string& lib : info.needed) {
        SCOPED_TRACE(lib);
        bool allowed = lib == "libc.so.6" || lib == "libm.so.6";
#ifdef FLOWKIT64_SANITIZED
        // Instrumented builds also load the sanitizer runtimes.
        allowed = allowed || lib.rfind("libasan", 0) == 0 || lib.rfind("libubsan", 0) == 0;
#endif
        EXPECT_TRUE(allowed);
    }
}

// One sequence through the C interface on the library's own state: all rejected before the set-up,
// the rules after it, all rejected again after a set-up the records cannot hold.
TEST(FlowkitSharedLibrary, CallsThroughTheCInterface)
{
    CurrentQualityParams params;
    std::memset(&params, 0, sizeof params);
    params.lowSnrThreshold = 3.0f;
    params.lowSnrOn = 1;
    CurrentEnsemble ensemble;
    std::memset(&ensemble, 0, sizeof ensemble);
    ensemble.noise[0] = ensemble.noise[1] = 10;
    for (int c = 0; c < 8; ++c) {
        ensemble.velocity[0][c] = static_cast<int16_t>(-50 * c);
        ensemble.amplitude[0][c] = ensemble.amplitude[1][c] = 80;
    }
    ensemble.amplitude[0][2] = ensemble.amplitude[1][2] = 12; // 0.86 dB
    CurrentQualityFlags flags;
    CurrentQualityResult result;

    auto run = [&] {
        std::memset(&flags, 0x77, sizeof flags);
        std::memset(&result, 0x77, sizeof result);
        return QLCurrentQuality(&params, &ensemble, &flags, &result);
    };
    auto rejectedCells = [&] {
        int n = 0;
        for (int c = 0; c < FLOWKIT_MAX_CELLS; ++c)
            n += result.cellResult4[c] == FLOWKIT_CELL_REJECTED ? 1 : 0;
        return n;
    };

    EXPECT_EQ(-1, run());
    EXPECT_EQ(128, rejectedCells());

    CurrentDataInfo info;
    std::memset(&info, 0, sizeof info);
    info.beams = 2;
    info.cells = 8;
    info.beamAngle = 20.0f;
    info.blanking = 0.2f;
    info.cellSize = 0.5f;
    EXPECT_EQ(0, QLSetCurrentDataInfo(&info));
    EXPECT_EQ(1, run());
    EXPECT_EQ(128 - 8 + 1, rejectedCells());
    EXPECT_EQ(FLOWKIT_FLAG_LOW_SNR, +flags.cellFlags[2]);
    EXPECT_EQ(0, +flags.cellFlags[3]);
    EXPECT_EQ(FLOWKIT_CELL_ACCEPTED, +result.cellResult4[3]);
    EXPECT_EQ(-150.0f, +result.velocity[0][3]);
    EXPECT_FLOAT_EQ(30.1f, +result.snr[1][3]); // (80 - 10) x 0.43

    for (const auto& bad : {std::pair{2, 129}, std::pair{5, 8}}) {
        SCOPED_TRACE(testing::Message() << bad.first << " beams, " << bad.second << " cells");
        info.beams = bad.first;
        info.cells = bad.second;
        EXPECT_EQ(-1, QLSetCurrentDataInfo(&info));
        EXPECT_EQ(-1, run());
        EXPECT_EQ(128, rejectedCells());
        EXPECT_EQ(FLOWKIT_MISSING, +result.velocity[0][3]);
    }
}

} // namespace
