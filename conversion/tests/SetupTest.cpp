// The set-up blocks the converter hands to its data records before a run.
#include "conversion/tests/ConvertFixtures.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

// Puts the set-up's data file on disk and opens it. The stream is a temporary, so it is flushed
// and closed at the end of its statement, before OpenDataFile reads the file. A failed ASSERT_TRUE
// leaves only this helper: the calling test runs on.
void OpenRaw(CQlFile& file, const ScopedDir& dir, const ConfigSetup& setup, const char* name)
{
    const Bytes data = DataFileBuilder(setup).Data();
    const fs::path raw = dir.path / name;
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
}

} // namespace

TEST(Setup, ProfilerBlocksFromTheConfiguration)
{
    for (bool fine : {false, true}) {
        ScopedDir dir;
        ConfigSetup setup = SetupForKind(Kind::Profiler);
        // One beam more than the expected limit of three, so the check on m_Beams sees the cap at
        // work and not a copied value.
        setup.userWords[usercfg::BEAMS] = 4;
        setup.userWords[usercfg::CELLS] = 7;
        if (fine)
            setup.userBits[usercfg::MODE_WORD] = 1u << 4;
        CQlFile file;
        OpenRaw(file, dir, setup, "P.zmp");
        // Set after opening and before SetupProcessors, which derives the blocks from them. With
        // cos 25° = 0.9063, blanking 50.0 becomes 45.3 / 100 = 0.45 and the cell 1.0 becomes 0.91,
        // each rounded to two decimals. The wave block keeps the slant value 50.0.
        file.m_config.m_BeamAngle = 25.0;
        file.m_config.m_Blanking = 50.0;
        file.m_config.m_CellSize = 1.0;
        file.SetupProcessors();
        const CurrentSetup& cs = file.m_currentData.Setup();
        EXPECT_EQ(cs.m_Kind, 2);
        EXPECT_EQ(cs.m_Beams, 3) << "a profiler of the older platform has at most three";
        EXPECT_EQ(cs.m_Cells, 7);
        EXPECT_DOUBLE_EQ(cs.m_Blanking, 0.45);
        EXPECT_DOUBLE_EQ(cs.m_CellSize, 0.91);
        EXPECT_DOUBLE_EQ(cs.m_VelocityScale, fine ? 0.0001 : 0.001);
        EXPECT_EQ(file.m_sensorData.m_Setup.m_Kind, 2);
        EXPECT_EQ(file.m_waveData.m_Setup.m_InstrumentType, 2);
        EXPECT_EQ(file.m_waveData.m_Setup.m_WaveCoordinateSystem, 2);
        EXPECT_DOUBLE_EQ(file.m_waveData.m_Setup.m_Blanking, 50.0);
    }
}

TEST(Setup, LabSamplePeriodIsTheInverseRateAndZeroForNoRate)
{
    // Rate 25 gives 1 / 25 = 0.04; rate 0 must give 0 and not a division by zero.
    for (double rate : {25.0, 0.0}) {
        ScopedDir dir;
        CQlFile file;
        OpenRaw(file, dir, SetupForKind(Kind::LabVelocimeter), "L.lbr");
        file.m_config.m_SamplingRate = rate;
        file.SetupProcessors();
        EXPECT_DOUBLE_EQ(file.m_sampleInterval, rate > 0 ? 0.04 : 0.0);
        EXPECT_EQ(file.m_waveData.m_Setup.m_InstrumentType, -1) << "no wave set-up for the lab velocimeter";
    }
}
