// The wave library's C header first, then every records header and the core headers below them:
// the names both define and any other name either defines must not collide in one translation
// unit.
// The order of these includes is the test.
// clang-format off
#include "wavelib/include/Swellkit64.h"

#include "core/Clock.h"
#include "records/Config.h"
#include "records/ConfigMessages.h"
#include "records/FileInfo.h"
#include "records/InstrumentType.h"
#include "records/MemMapFile.h"
#include "core/MemoryBuf.h"
#include "core/Notices.h"
#include "records/QlConf.h"
#include "records/QlConfRecords.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "core/SplitPath.h"
#include "records/StringTable.h"
#include "core/SystemTime.h"
#include "core/TickCount.h"
#include "records/WordSum.h"
#include "records/WordSumKernels.h"
#include "records/Xb3rpConfig.h"
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The coordinate code the settings parser reads goes into the wave library's record unchanged.
TEST(HeadersCompileTogether, WaveHeaderFirst)
{
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {{"GETAVG,CY=ENU", 0}, {"GETAVG,CY=XYZ", 1}, {"GETAVG,CY=BEAM", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXb3rpConfig config;
        ASSERT_TRUE(config.Parse(c.text));
        WaveInstrumentConfig wave{};
        wave.coordSystem = config.m_Avg[0].m_CY;
        EXPECT_EQ(wave.coordSystem, c.code);
    }
    static_assert(COORD_ENU == 0 && COORD_XYZ == 1 && COORD_BEAM == 2);
}

} // namespace
