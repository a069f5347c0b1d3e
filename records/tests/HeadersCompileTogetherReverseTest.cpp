// Every records header first, then the wave library's C header: the other order of
// HeadersCompileTogetherTest.cpp.
// The order of these includes is the test.
// clang-format off
#include "Clock.h"
#include "Config.h"
#include "ConfigMessages.h"
#include "FileInfo.h"
#include "InstrumentType.h"
#include "MemMapFile.h"
#include "MemoryBuf.h"
#include "Notices.h"
#include "QlConf.h"
#include "QlConfRecords.h"
#include "QlDataBuffer.h"
#include "RecordFrame.h"
#include "RecordHelpers.h"
#include "SplitPath.h"
#include "StringTable.h"
#include "SystemTime.h"
#include "TickCount.h"
#include "WordSum.h"
#include "WordSumKernels.h"
#include "Xb3rpConfig.h"

#include "Swellkit64.h"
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
