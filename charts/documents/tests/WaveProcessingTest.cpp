// A burst of a synthetic sea (linear wave theory) through the wave document's processing:
// spectra, the directional spectrum and the wave height.
#include "charts/documents/BurstTSDoc.h"

#include "charts/documents/tests/DocFixtures.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using namespace doctest;

constexpr double kAmplitude = SyntheticSea::kAmplitude;

TEST(WaveProcessing, ASyntheticSeaGivesItsSpectraAndWaveHeight)
{
    // First the set-up the document makes of the configuration, then the file with a burst for it.
    SyntheticSea sea;
    testsupport::TempFile file(sea.File({{0, SIZE_MAX}}, 3600), ".zmp");
    CBurstTSDoc doc(sea.env.Context());
    CSystemTime from = CAt(0), to = CAt(3600);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(3600), from, to));
    const int ids[] = {100};
    ASSERT_EQ(doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr), 2);
    doc.MoveTo(0);

    const int spectrumIds[] = {233, 236};
    const float* f = nullptr;
    const float* v = nullptr;
    const int m = doc.GetSpectra(spectrumIds, &f, &v);
    ASSERT_GT(m, 10);
    // A single train of amplitude a: Hm0 = 4 sqrt(a^2 / 2), within a fifth (the pressure
    // transfer of the default mounting and the noise).
    const double hm0 = 4.0 * std::sqrt(kAmplitude * kAmplitude / 2);
    EXPECT_NEAR(doc.GetSubsetValue(0, 215), hm0, 0.2 * hm0);
    // The pressure spectrum peaks at the train's frequency, 0.125 of the sampling rate.
    int peak = 0;
    for (int i = 0; i < m; ++i)
        if (v[i] > v[peak])
            peak = i;
    const double fs = 1.0 / doc.GetSamplePeriod();
    EXPECT_NEAR(f[peak], 0.125 * fs, 0.02);
    for (int i = 0; i < m; ++i)
        EXPECT_TRUE(v[m + i] == kMissingValue || v[m + i] <= 100.0f) << i; // spreads above 100 are dropped

    float scale = 0;
    const float* dirs = nullptr;
    const float* vals = nullptr;
    const int bins = doc.GetDirectionalSpectrum(37, 233, &scale, &f, &dirs, &vals);
    ASSERT_GT(bins, 10);
    EXPECT_GT(scale, 0.0f);
    EXPECT_EQ(dirs[36 * bins], 360.0f);
    for (int i = 0; i < 37 * bins; ++i)
        ASSERT_GT(vals[i], 0.0f) << i; // never at or below 0
    // One direction row: every value from the library's first column.
    EXPECT_GT(doc.GetDirectionalSpectrum(1, 233, &scale, &f, &dirs, &vals), 0);
    EXPECT_EQ(doc.GetDirectionalSpectrum(0, 233, &scale, &f, &dirs, &vals), 0);
}

// A burst that cannot be processed (it ends before its samples do) shows no results, not
// those of the burst processed before it.
TEST(WaveProcessing, ABurstThatFailsToProcessGivesMissingResults)
{
    SyntheticSea sea;
    testsupport::TempFile file(sea.File({{0, SIZE_MAX}, {3600, 40}}, 7200), ".zmp");
    CBurstTSDoc doc(sea.env.Context());
    CSystemTime from = CAt(0), to = CAt(7200);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(7200), from, to));
    const int ids[] = {100};
    ASSERT_EQ(doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr), 3);
    const int spectrumIds[] = {233};
    doc.MoveTo(0);
    ASSERT_GT(doc.GetSpectra(spectrumIds, nullptr, nullptr), 10);
    ASSERT_NE(doc.GetSubsetValue(0, 215), kMissingValue);

    // The results of every way to the cut burst: moved to and read, and asked for its spectra.
    doc.MoveTo(1);
    ASSERT_TRUE(doc.ReadCurrentBurst());
    for (int id = 201; id <= 241; ++id)
        EXPECT_EQ(doc.GetSubsetValue(0, id), kMissingValue) << "read, id " << id;
    EXPECT_EQ(doc.GetSpectra(spectrumIds, nullptr, nullptr), 0);
    EXPECT_EQ(doc.GetDirectionalSpectrum(37, 233, nullptr, nullptr, nullptr, nullptr), 0);
    for (int id = 201; id <= 241; ++id)
        EXPECT_EQ(doc.GetSubsetValue(0, id), kMissingValue) << "processed, id " << id;
    // Its header values are its own.
    EXPECT_NE(doc.GetSubsetValue(0, 100), kMissingValue);

    // Back at the good burst its results return.
    doc.MoveTo(0);
    ASSERT_GT(doc.GetSpectra(spectrumIds, nullptr, nullptr), 10);
    EXPECT_NE(doc.GetSubsetValue(0, 215), kMissingValue);
}

} // namespace
