// Included once by a test program whose code drives charts: the program fails when the chart
// engine refused a property number during its run, since a number the program sets or reads
// that the engine does not know is a mistyped one. Under ctest every test runs on its own, so
// each test asserts that its views, graphs and workspace reads named known properties only.
#pragma once

#include "platform/chart/ChartEngine.h"

#include <gtest/gtest.h>

namespace testsupport {

class NoRefusedChartProperties final : public ::testing::Environment {
public:
    void SetUp() override { m_before = ChartGetRefusals().count; }
    void TearDown() override
    {
        const ChartRefusals now = ChartGetRefusals();
        EXPECT_EQ(now.count, m_before) << "the chart engine refused property number " << now.lastNumber;
    }

private:
    uint64_t m_before = 0;
};

inline ::testing::Environment* const kNoRefusedChartProperties =
    ::testing::AddGlobalTestEnvironment(new NoRefusedChartProperties);

} // namespace testsupport
