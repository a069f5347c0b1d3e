#include "charts/documents/BurstTSDoc.h"

#include "charts/documents/tests/DocFixtures.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace doctest;

struct LoadedProc {
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CBurstTSProcDoc doc;
    BOOL loaded = FALSE;
    // The bursts later than their slots' starts by the offset; the window ends at the last.
    explicit LoadedProc(int offset = 0) : file(ProcessedWaveFile(offset), ".skb"), doc(env.Context())
    {
        env.workspace.m_waveProcParam.m_Method = WAVE_METHOD_PUV;
        CSystemTime from = CAt(0), to = CAt(14400 + offset);
        loaded = doc.LoadFile(file.PathString(), CAt(0), CAt(14400 + offset), from, to);
        const int ids[] = {215};
        doc.BuildBurstSeries(REC_WAVE_PARAMS, ids, &times, &values);
    }
    const double* times = nullptr;
    const float* values = nullptr;
};

TEST(BurstTSProcDoc, BurstSeriesOverTheWaveParameters)
{
    LoadedProc p;
    ASSERT_TRUE(p.loaded);
    EXPECT_EQ(p.env.workspace.m_processedFileInfo.m_WaveInfo.m_RecordId, REC_WAVE_PARAMS);
    EXPECT_EQ(p.doc.GetTitle(), p.file.Path().stem().string() + ":wave");
    ASSERT_EQ(p.doc.GetExpectedBursts(), 5);
    const float hm0[] = {1, 2, 3, kMissingValue, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(p.values[i], hm0[i], 1e-4) << i;
}

TEST(BurstTSProcDoc, AdjacentBurstsEachReadTheirOwnRecords)
{
    LoadedProc p;
    const int ids[] = {233};
    for (int burst : {0, 1, 2, 4}) {
        p.doc.MoveTo(burst);
        const float* f = nullptr;
        const float* v = nullptr;
        ASSERT_EQ(p.doc.GetSpectra(ids, &f, &v), 48) << burst;
        EXPECT_NEAR(f[0], 0.02, 1e-6);
        EXPECT_NEAR(f[47], 0.49, 1e-5);
        for (int i : {0, 47})
            EXPECT_NEAR(v[i], 0.1 * (burst + 1) + 0.0001 * i, 1e-5) << burst;
    }
}

TEST(BurstTSProcDoc, SpectrogramColumnsWithGapsAndAdjacentBursts)
{
    for (bool gapsShown : {false, true}) {
        LoadedProc p;
        p.doc.m_viewSettings.m_ShowDataGaps = gapsShown;
        std::vector<double> times(8);
        std::vector<float> values(8 * 48, -1.0f);
        // The burst at the segment's start has its slot's column; the slot of 10800 s has none.
        ASSERT_EQ(p.doc.BuildSpectrogram(233, 0, 47, CAt(0), CAt(14400), 1, 1, times, values, 48), 5);
        const int burstOf[] = {0, 1, 2, -1, 4};
        for (int c = 0; c < 5; ++c) {
            const int k = burstOf[c];
            EXPECT_NEAR(times[static_cast<size_t>(c)], CAt(3600 * (k < 0 ? c : k)).GetDateMs(), 1e-9) << c;
            for (int i : {0, 47}) {
                const float v = values[static_cast<size_t>(c * 48 + i)];
                if (k >= 0)
                    EXPECT_NEAR(v, 0.1 * (k + 1) + 0.0001 * i, 1e-5) << c;
                else
                    EXPECT_EQ(v, gapsShown ? kMissingValue : 0.0f) << c;
            }
        }
        // A buffer of two columns takes two; a stride of 10 rows writes 10 rows a column.
        std::vector<float> narrow(2 * 10, -1.0f);
        EXPECT_EQ(p.doc.BuildSpectrogram(233, 0, 47, CAt(0), CAt(14400), 1, 1, times, narrow, 10), 2);
        EXPECT_NEAR(narrow[10 + 9], 0.2 + 0.0009, 1e-5);
    }
}

TEST(BurstTSProcDoc, SpectrogramPutsEveryBurstInTheColumnOfItsSlot)
{
    // Bursts a minute, half an hour and a second short of an hour after their slots' starts
    // (the segment starts on the slot of the first): each burst has the column of its slot,
    // and only the slot without a burst (10800 s) is a gap.
    for (int offset : {60, 1800, 3599}) {
        SCOPED_TRACE(offset);
        LoadedProc p(offset);
        ASSERT_TRUE(p.loaded);
        std::vector<double> times(8);
        std::vector<float> values(8 * 48, -1.0f);
        ASSERT_EQ(p.doc.BuildSpectrogram(233, 0, 47, CAt(0), CAt(14400 + offset), 1, 1, times, values, 48), 5);
        const int burstOf[] = {0, 1, 2, -1, 4};
        for (int c = 0; c < 5; ++c) {
            const int k = burstOf[c];
            EXPECT_NEAR(times[static_cast<size_t>(c)], k < 0 ? CAt(3600 * c).GetDateMs() : CAt(3600 * k + offset).GetDateMs(),
                        1e-9)
                << c;
            for (int i : {0, 47}) {
                const float v = values[static_cast<size_t>(c * 48 + i)];
                if (k >= 0)
                    EXPECT_NEAR(v, 0.1 * (k + 1) + 0.0001 * i, 1e-5) << c;
                else
                    EXPECT_EQ(v, 0.0f) << c;
            }
        }
        // A column every second slot: slots 0, 2 and 4, each its burst.
        ASSERT_EQ(p.doc.BuildSpectrogram(233, 0, 47, CAt(0), CAt(14400 + offset), 2, 1, times, values, 48), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[static_cast<size_t>(c * 48)], 0.1 * (2 * c + 1), 1e-5) << c;
    }
}

TEST(BurstTSProcDoc, NormalisedSpectrogramPeaksAtOne)
{
    LoadedProc p;
    std::vector<double> times(8);
    std::vector<float> values(8 * 48);
    // Id 231 serves the spectrum of the type in use: the pressure spectrum here.
    ASSERT_EQ(p.doc.BuildSpectrogram(231, 0, 47, CAt(0), CAt(14400), 1, 1, times, values, 48), 5);
    for (int c : {0, 1, 2, 4})
        EXPECT_FLOAT_EQ(*std::max_element(values.begin() + c * 48, values.begin() + c * 48 + 48), 1.0f) << c;
}

TEST(BurstTSProcDoc, NoFrequencyStepGivesNoSpectrum)
{
    LoadedProc p;
    p.env.workspace.m_waveProcParam.m_FreqStep = 0.0;
    const int ids[] = {233};
    p.doc.MoveTo(1);
    EXPECT_EQ(p.doc.GetSpectra(ids, nullptr, nullptr), 0);
}

} // namespace
