// Every records header and the core headers below them first, then the wave library's C header:
// the other order of HeadersCompileTogetherTest.cpp.
// The order of these includes is the test.
// clang-format off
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

#include "wavelib/include/Swellkit64.h"
// clang-format on

#include <gtest/gtest.h>

namespace {

// A burst set-up in beam coordinates reaches the wave library's record as its beam code.
TEST(HeadersCompileTogether, RecordsHeadersFirst)
{
    CXb3rpConfig config;
    ASSERT_TRUE(config.Parse("GETBURST1,CY=BEAM"));
    WaveInstrumentConfig wave{};
    wave.coordSystem = config.m_Burst[1].m_CY;
    EXPECT_EQ(wave.coordSystem, COORD_BEAM);
    EXPECT_EQ(config.m_Burst[0].m_CY, COORD_ENU);
}

} // namespace
