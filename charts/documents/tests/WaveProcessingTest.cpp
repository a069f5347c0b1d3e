// A burst of a synthetic sea (linear wave theory) through the wave document's processing:
// spectra, the directional spectrum and the wave height.
#include "BurstTSDoc.h"

#include "DocFixtures.h"
#include "QlConfRecords.h"
#include "RecordFrame.h"
#include "SyntheticBurst.h"
#include "WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using namespace doctest;
namespace wt = swellkit::test;

constexpr int kSamples = 1024;
constexpr double kAmplitude = 0.5; // m

testsupport::ConfigSetup Config()
{
    testsupport::ConfigSetup s = WaveProfilerConfig(false);
    s.userWords[usercfg::WAVE_SAMPLES] = kSamples;
    return s;
}

// The header and samples of one burst at t for the document's set-up and the workspace's
// processing parameters.
std::vector<Bytes> Burst(const WaveSetup& setup, const WaveProcPar& par, const SYSTEMTIME& t)
{
    wt::BurstSpec sea;
    sea.method = par.method;
    sea.spectrumType = par.spectrumType;
    sea.coordSys = setup.m_WaveCoordinateSystem;
    sea.kind = setup.m_InstrumentType;
    sea.rateCode = setup.m_SamplingRateCode;
    sea.headFreq = static_cast<float>(setup.m_HeadFrequency);
    sea.samples = kSamples;
    sea.beamMask = par.beamMask;
    const double fs = sea.rateCode == 0 ? 0.75 : sea.rateCode;
    sea.waves = {{std::round(0.125 * kSamples / fs) * fs / kSamples, kAmplitude, 200.0, 0.3}};
    sea.noise = 0.002;
    const wt::SyntheticBurst burst = wt::MakeBurst(sea);

    std::vector<Bytes> records;
    testsupport::WaveHeaderFields h;
    h.time = t;
    h.samples = kSamples;
    h.cellDistance = static_cast<uint16_t>(burst.header.cellDistanceCount);
    h.cellSize = static_cast<uint16_t>(burst.header.cellSizeCount);
    records.push_back(testsupport::BuildWaveHeaderRecord(h));
    for (const WaveSample& s : burst.samples) {
        testsupport::WaveSampleFields f;
        f.pressure = static_cast<uint16_t>(std::lround(s.pressure * 1000.0));
        f.velocity[0] = static_cast<int16_t>(std::lround(s.velocity1 * 1000.0));
        f.velocity[1] = static_cast<int16_t>(std::lround(s.velocity2 * 1000.0));
        f.velocity[2] = static_cast<int16_t>(std::lround(s.velocity3 * 1000.0));
        f.velocity4OrAst2 = static_cast<uint16_t>(std::lround(s.velocity4OrAst2 * 1000.0));
        for (int a = 0; a < 3; ++a)
            f.amplitude[a] = static_cast<uint8_t>(s.amplitude[a]);
        records.push_back(testsupport::BuildWaveSampleRecord(f));
    }
    return records;
}

// A workspace that loaded the configuration alone, with the set-up the document makes of it
// and the workspace's processing parameters, and files of the synthetic sea's bursts for it.
struct Sea {
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    WaveSetup setup;
    WaveProcPar par{};
    Sea()
    {
        env.loadingData = true;
        [this] {
            testsupport::TempFile head(testsupport::DataFileBuilder(Config()).Data(), ".zmp");
            CBurstTSDoc doc(env.Context());
            CSystemTime from = CAt(0), to = CAt(3600);
            ASSERT_TRUE(doc.LoadFile(head.PathString(), CAt(0), CAt(3600), from, to));
            setup = doc.Wave().m_Setup;
            env.workspace.m_waveProcParam.GetProcPar(par);
        }();
    }
    // Bursts at the seconds, each of its first records (header and samples), then a header
    // at end that ends the last.
    Bytes File(std::initializer_list<std::pair<int64_t, size_t>> bursts, int64_t end)
    {
        testsupport::DataFileBuilder b(Config());
        for (const auto& [seconds, records] : bursts) {
            const std::vector<Bytes> burst = Burst(setup, par, At(seconds));
            for (size_t i = 0; i < std::min(records, burst.size()); ++i)
                b.Add(burst[i]);
        }
        b.Add(testsupport::BuildWaveHeaderRecord(testsupport::WaveHeaderFields{At(end)}));
        return b.Data();
    }
};

TEST(WaveProcessing, ASyntheticSeaGivesItsSpectraAndWaveHeight)
{
    // First the set-up the document makes of the configuration, then the file with a burst for it.
    Sea sea;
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
    Sea sea;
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
