#include "ContTSDoc.h"

#include "DocFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace doctest;

TEST(ContTSProcDoc, QualityRecordsOfTheEnsembleTimeReplaceItsVelocities)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(ProcessedCurrentFile(), ".skb");
    CContTSProcDoc doc(env.Context());
    CSystemTime from = CAt(60), to = CAt(420);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(60), CAt(420), from, to, nullptr));
    EXPECT_EQ(doc.GetTitle(), file.Path().stem().string() + ":curr(proc)");
    ASSERT_EQ(doc.GetSeriesLength(), 7);
    const float* v = nullptr;
    const float* a = nullptr;
    doc.GetGraphData().GetSeries(8, 0, nullptr, &v);
    doc.GetGraphData().GetSeries(17, 0, nullptr, &a);
    // k: 0x6A of the same time (1, 3, 5: its velocity), of another time (2: raw), damaged
    // (4: raw, and k = 5 is not lost to the search), none (6, 7: raw).
    const bool qc[] = {true, false, true, false, true, false, false};
    for (int k = 1; k <= 7; ++k) {
        EXPECT_FLOAT_EQ(a[k - 1], FixtureAmplitude(k)) << k;
        EXPECT_NEAR(v[k - 1], (qc[k - 1] ? 500 + k : FixtureVelocity(k)) * 0.001, 1e-6) << k;
    }
    // The raw file's statistics are not the processed document's to set.
    EXPECT_EQ(env.workspace.m_processedFileInfo.m_CurrentInfo.m_ValidCount, 0);
}

} // namespace
