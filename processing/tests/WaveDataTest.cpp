/*
 * Checks how CWaveData gathers a burst of wave measurements from a header record and the sample
 * records after it. A header sets the burst size, scales and offset and clears the table; each
 * sample then fills the next entry until the size is reached and the burst is complete. Setup,
 * header and samples must come in that order, since samples are scaled with values left by the
 * other two. The remaining tests cover the edges: zero or missing headers, unusable, surplus and
 * damaged records, and bursts closed early.
 */
#include "processing/WaveData.h"

#include "testsupport/RecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace testsupport;

// The frequency and beam angle feed the expected numbers in later tests: cell sizes divide by the
// 1 MHz, and vertical distances multiply by the cosine of 25 degrees, 0.90630778703665.
std::unique_ptr<CWaveData> NewBurst()
{
    auto w = std::make_unique<CWaveData>();
    WaveSetup s;
    s.m_InstrumentType = 3;
    s.m_HeadFrequency = 1e6;
    s.m_BeamAngle = 25.0;
    w->SetSetup(s);
    return w;
}

// Announces a burst of the given length; the other fields keep the builder's defaults.
Bytes Header(uint16_t samples, uint8_t flags = 0)
{
    WaveHeaderFields h;
    h.samples = samples;
    h.flags = flags;
    return BuildWaveHeaderRecord(h);
}

// Pressure is in thousandths, so 5000 reads back as 5.0. Tests give samples different pressures to
// tell their entries apart.
Bytes Sample(uint16_t pressure = 8000)
{
    WaveSampleFields s;
    s.pressure = pressure;
    return BuildWaveSampleRecord(s);
}

TEST(WaveData, ConstructionAndClear)
{
    auto w = std::make_unique<CWaveData>();
    // -1 marks an instrument type that has not been set. A new object is neither complete nor
    // valid, and WriteLine returns 0 for it.
    EXPECT_EQ(-1, w->m_Setup.m_InstrumentType);
    EXPECT_EQ(0.1, w->m_SampleScale);
    EXPECT_FALSE(w->IsBurstComplete());
    EXPECT_FALSE(w->IsBurstValid());
    EXPECT_EQ(0, w->WriteLine());

    WaveSetup s;
    s.m_InstrumentType = 2;
    s.m_SamplesPerBurst = 1024;
    w->SetSetup(s);
    EXPECT_EQ(2, w->m_Setup.m_InstrumentType);
    EXPECT_EQ(1024, w->m_Setup.m_SamplesPerBurst);
    // Clear drops the setup along with the burst, so SetSetup has to be called again before the
    // next decode.
    w->Clear();
    EXPECT_EQ(-1, w->m_Setup.m_InstrumentType);
    EXPECT_EQ(0, w->m_Setup.m_SamplesPerBurst);
}

TEST(WaveData, BurstSizeSnapsToTheLibraryLengths)
{
    const struct {
        uint16_t announced;
        // From 512 up, the size goes down to the nearest of 512, 1024 and 2048, so 2047 becomes
        // 1024 and anything larger than 2048 is held at 2048. Below 512 the announced number is
        // kept. Samples past the reduced size are ignored.
        int size;
    } cases[] = {{4000, 2048}, {2049, 2048}, {2048, 2048}, {2047, 1024}, {1500, 1024}, {1025, 1024},
                 {1024, 1024}, {1023, 512},  {700, 512},   {513, 512},   {512, 512},   {300, 300},
                 {1, 1},       {0, 0}};
    auto w = NewBurst();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        ASSERT_TRUE(w->Decode(nullptr, Header(c.announced), TRUE));
        EXPECT_EQ(c.size, w->m_BurstSize);
        // The adjusted size also replaces the one in the setup, so both places agree on the length
        // actually stored.
        EXPECT_EQ(c.size, w->m_Setup.m_SamplesPerBurst);
    }
}

TEST(WaveData, HeaderValues)
{
    auto w = NewBurst();
    // This is set directly in the setup and is later subtracted from the cell distance, so it must
    // be in place before the header is decoded.
    w->m_Setup.m_WaveCellPositionDistance = 1.5;
    WaveHeaderFields h;
    h.time = MakeTime(2023, 7, 14, 9, 41, 27);
    h.samples = 1024;
    h.cellDistance = 175;
    h.battery = 132;
    h.soundSpeed = 15021;
    h.heading = 2755;
    h.pitch = -31;
    h.roll = 17;
    h.minPressure = 7912;
    h.maxPressure = 8450;
    h.temperature = -152;
    h.cellSize = 256;
    const uint8_t noise[4] = {21, 22, 23, 24};
    const uint16_t mags[4] = {1000, 2000, 3000, 4000};
    for (int i = 0; i < 4; ++i) {
        h.noise[i] = noise[i];
        h.beamMagnitude[i] = mags[i];
    }
    h.value44 = 400;
    h.value46 = 800;
    h.offset = 125;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));

    EXPECT_EQ(2023, w->m_HeaderTime.wYear);
    EXPECT_EQ(7, w->m_HeaderTime.wMonth);
    EXPECT_EQ(14, w->m_HeaderTime.wDay);
    EXPECT_EQ(9, w->m_HeaderTime.wHour);
    EXPECT_EQ(41, w->m_HeaderTime.wMinute);
    EXPECT_EQ(27, w->m_HeaderTime.wSecond);
    EXPECT_EQ(0, w->m_HeaderTime.wMilliseconds);
    // Without an override, this member takes the header time, so readers can use it in either
    // case.
    EXPECT_EQ(2023, w->m_TimeOverride.wYear);
    EXPECT_EQ(27, w->m_TimeOverride.wSecond);

    EXPECT_EQ(175, w->m_CellDistanceWord);
    // 175 counts of 2.288818359375 cm less the cell position distance.
    EXPECT_NEAR(399.043212890625, w->m_CellDistance, 1e-9);
    EXPECT_DOUBLE_EQ(13.2, w->m_Battery);
    EXPECT_DOUBLE_EQ(1502.1, w->m_SoundSpeed);
    EXPECT_DOUBLE_EQ(275.5, w->m_Heading);
    EXPECT_DOUBLE_EQ(-3.1, w->m_Pitch);
    EXPECT_DOUBLE_EQ(1.7, w->m_Roll);
    EXPECT_DOUBLE_EQ(7.912, w->m_MinPressure);
    EXPECT_DOUBLE_EQ(8.45, w->m_MaxPressure);
    // A negative temperature shows that the word is read as signed: -152 hundredths are -1.52.
    EXPECT_DOUBLE_EQ(-1.52, w->m_Temperature);
    EXPECT_EQ(256, w->m_CellSizeWord);
    // 750 / (1e6 x 4 / 255) m per count over 256: 0.0478125 m for 256 counts.
    EXPECT_NEAR(0.0478125, w->m_CellSize, 1e-12);
    // This distance is in metres and has no position distance taken off, unlike m_CellDistance.
    // The vertical one is the same length times the cosine of the beam angle, about 4.005 x 0.906
    // = 3.630.
    EXPECT_NEAR(175 * 0.02288818359375, w->m_AlongBeamCellDistance, 1e-12);
    EXPECT_NEAR(175 * 0.02288818359375 * 0.90630778703665, w->m_VerticalCellDistance, 1e-9);
    // Both words use the same factor of 0.02390625: 400 gives 9.5625 and 800 gives 19.125.
    EXPECT_DOUBLE_EQ(9.5625, w->m_HeaderValue44);
    EXPECT_DOUBLE_EQ(19.125, w->m_HeaderValue46);
    EXPECT_DOUBLE_EQ(1.25, w->m_Offset);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(noise[i], w->m_Noise[i]);
        EXPECT_EQ(mags[i], w->m_BeamMagnitude[i]);
    }
    EXPECT_EQ(0.1, w->m_SampleScale);
    EXPECT_EQ(0, w->m_ReservedByte);
}

TEST(WaveData, CellDistanceAndSizeUnits)
{
    auto w = NewBurst();
    w->m_Setup.m_WaveCellPositionDistance = 0.5;
    WaveHeaderFields h;
    h.cellDistance = 100;
    h.cellSize = 512;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    // 100 counts x 100 x 0.02288818359375 = 228.8818359375, less 0.5.
    EXPECT_DOUBLE_EQ(228.3818359375, w->m_CellDistance);
    // Twice the 256 counts of the previous test, so twice the size: 2 x 0.0478125.
    EXPECT_NEAR(0.095625, w->m_CellSize, 1e-12);

    // With the metric flag both words are plain decimetres and millimetres.
    h.flags = 0x40;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    // 100 decimetres are 10.0 m. The position distance of 0.5 is not subtracted in this mode.
    EXPECT_DOUBLE_EQ(10.0, w->m_CellDistance);
    EXPECT_DOUBLE_EQ(0.512, w->m_CellSize);

    // The surface-track option gives the vertical cell size.
    h.flags = 0;
    w->m_Setup.m_AstOption = 1;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    // The slanted cell size is multiplied by the cosine of the beam angle: 0.095625 x 0.9063 is
    // about 0.0867.
    EXPECT_NEAR(0.095625 * 0.90630778703665, w->m_CellSize, 1e-9);

    // No head frequency: no cell size, and no division by zero.
    w->m_Setup.m_HeadFrequency = 0.0;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    EXPECT_EQ(0.0, w->m_CellSize);
}

TEST(WaveData, PressureFlagsAddTheHighRange)
{
    auto w = NewBurst();
    WaveHeaderFields h;
    h.minPressure = 1000;
    h.maxPressure = 1000;
    // A pressure word reaches only 65.535, so each flag adds that amount: 0x02 for the maximum and
    // 0x04 for the minimum. 1.000 + 65.535 = 66.535.
    h.flags = 0x02 | 0x04;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    EXPECT_DOUBLE_EQ(66.535, w->m_MinPressure);
    EXPECT_DOUBLE_EQ(66.535, w->m_MaxPressure);
    h.flags = 0x02;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));
    EXPECT_DOUBLE_EQ(1.0, w->m_MinPressure);
    EXPECT_DOUBLE_EQ(66.535, w->m_MaxPressure);
}

TEST(WaveData, TimeOverrideReplacesTheHeaderTime)
{
    auto w = NewBurst();
    const SYSTEMTIME t = MakeTime(2020, 1, 2, 3, 4, 5, 600);
    WaveHeaderFields h;
    h.time = MakeTime(2024, 3, 5, 12, 30, 0);
    ASSERT_TRUE(w->Decode(&t, BuildWaveHeaderRecord(h), TRUE));
    // The override is kept beside the header time and does not overwrite it, so the instrument's
    // own clock stays available.
    EXPECT_EQ(2020, w->m_TimeOverride.wYear);
    EXPECT_EQ(600, w->m_TimeOverride.wMilliseconds);
    EXPECT_EQ(2024, w->m_HeaderTime.wYear);
}

TEST(WaveData, SampleValues)
{
    auto w = NewBurst();
    WaveHeaderFields h;
    h.samples = 4;
    h.offset = 50; // 0.5 m
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveHeaderRecord(h), TRUE));

    WaveSampleFields s;
    s.pressure = 8123;
    s.ast1 = 9001;
    s.analog = 4321;
    s.velocity[0] = -250;
    s.velocity[1] = 1000;
    s.velocity[2] = 7;
    // This one word is read in two ways. As a velocity, 9010 gives 9.01; as a distance, it gives
    // 9.01 plus the 0.5 offset, 9.51. Both results are stored, and the fourth amplitude likewise
    // doubles as the surface-track quality.
    s.velocity4OrAst2 = 9010;
    s.amplitude[0] = 101;
    s.amplitude[1] = 102;
    s.amplitude[2] = 103;
    s.amplitude[3] = 204;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleRecord(s), TRUE));
    const WaveSampleEntry& e = w->m_Samples[0];
    EXPECT_DOUBLE_EQ(-0.25, e.m_Velocity[0]);
    EXPECT_DOUBLE_EQ(1.0, e.m_Velocity[1]);
    EXPECT_DOUBLE_EQ(0.007, e.m_Velocity[2]);
    EXPECT_DOUBLE_EQ(9.01, e.m_Velocity[3]);
    EXPECT_EQ(101, e.m_Amplitude[0]);
    EXPECT_EQ(204, e.m_Amplitude[3]);
    // The header offset is added to the pressure and to both surface distances but not to the
    // velocities: 8.123 + 0.5.
    EXPECT_DOUBLE_EQ(8.623, e.m_Pressure);
    EXPECT_DOUBLE_EQ(9.501, e.m_AstDistance1);
    EXPECT_DOUBLE_EQ(9.51, e.m_AstDistance2);
    EXPECT_EQ(204, e.m_AstQuality);
    EXPECT_EQ(0, e.m_AnalogInput); // no analog input routed to the samples
    EXPECT_EQ(1, e.m_Usable);
    EXPECT_EQ(1, w->m_SampleCount);

    // Routing 2 or 3 on either input brings the analog word.
    w->m_Setup.m_AnalogRouting2 = 3;
    // The routing is looked up for each sample, so changing it takes effect at once. This sample
    // goes into the next entry, index 1.
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleRecord(s), TRUE));
    EXPECT_EQ(4321, w->m_Samples[1].m_AnalogInput);

    // A negative fourth velocity.
    s.velocity4OrAst2 = static_cast<uint16_t>(-1500);
    // The word holds 64036. Read as signed it is -1500, so the velocity is -1.5.
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleRecord(s), TRUE));
    EXPECT_DOUBLE_EQ(-1.5, w->m_Samples[2].m_Velocity[3]);
}

TEST(WaveData, ExtendedSampleTiltUnit)
{
    auto w = NewBurst();
    WaveSampleFields s;
    s.extra1 = -123;
    s.extra2 = static_cast<int8_t>(0xF6); // -10
    s.extra3 = 25;
    s.analog = 0xFFFF;
    w->m_Setup.m_AnalogRouting1 = 2;

    // Header flag 0x01 doubles the unit of the second and third extra values from 0.1 to 0.2, so
    // -10 gives -2.0 and 25 gives 5.0. The first extra value is in tenths, -123 giving -12.3.
    ASSERT_TRUE(w->Decode(nullptr, Header(8, 0x01), TRUE));
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleExtRecord(s), TRUE));
    EXPECT_DOUBLE_EQ(-12.3, w->m_Samples[0].m_ExtraValue1);
    EXPECT_DOUBLE_EQ(-2.0, w->m_Samples[0].m_ExtraValue2);
    EXPECT_DOUBLE_EQ(5.0, w->m_Samples[0].m_ExtraValue3);
    // Routing is on, yet 0xFFFF in an extended sample counts as no reading and is stored as 0.
    EXPECT_EQ(0, w->m_Samples[0].m_AnalogInput);

    // A new header brings the scale back to 0.1 and restarts the table, so the same sample lands
    // in entry 0 again.
    ASSERT_TRUE(w->Decode(nullptr, Header(8, 0x00), TRUE));
    EXPECT_EQ(0.1, w->m_SampleScale);
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleExtRecord(s), TRUE));
    EXPECT_DOUBLE_EQ(-1.0, w->m_Samples[0].m_ExtraValue2);
    EXPECT_DOUBLE_EQ(2.5, w->m_Samples[0].m_ExtraValue3);
}

TEST(WaveData, UnusableSampleKeepsItsEntry)
{
    auto w = NewBurst();
    ASSERT_TRUE(w->Decode(nullptr, Header(3), TRUE));
    // The last argument says whether the sample can be used. If not, it still takes up an entry,
    // with values left at 0, so that later samples keep their place in time.
    ASSERT_TRUE(w->Decode(nullptr, Sample(5000), FALSE));
    EXPECT_EQ(0.0, w->m_Samples[0].m_Pressure);
    EXPECT_EQ(0, w->m_Samples[0].m_Usable);
    EXPECT_EQ(1, w->m_UnusableCount);
    EXPECT_EQ(1, w->m_SampleCount);
    ASSERT_TRUE(w->Decode(nullptr, Sample(5000), TRUE));
    EXPECT_DOUBLE_EQ(5.0, w->m_Samples[1].m_Pressure);
    EXPECT_EQ(1, w->m_UnusableCount);
    EXPECT_FALSE(w->IsBurstComplete());
    ASSERT_TRUE(w->Decode(nullptr, Sample(6000), FALSE));
    EXPECT_TRUE(w->IsBurstComplete());
    // Unusable samples count towards the size and do not make the burst invalid; a reader has to
    // look at m_UnusableCount or m_Usable.
    EXPECT_TRUE(w->IsBurstValid());
    EXPECT_EQ(2, w->m_UnusableCount);
}

TEST(WaveData, BurstCompletesAtItsSizeAndIgnoresLaterSamples)
{
    auto w = NewBurst();
    ASSERT_TRUE(w->Decode(nullptr, Header(2048), TRUE));
    // Each pressure equals its index, so the last entry, 2.047, shows that no sample was skipped
    // or stored twice.
    for (int i = 0; i < 2047; ++i)
        ASSERT_TRUE(w->Decode(nullptr, Sample(static_cast<uint16_t>(i)), TRUE));
    EXPECT_FALSE(w->IsBurstComplete());
    ASSERT_TRUE(w->Decode(nullptr, Sample(2047), TRUE));
    EXPECT_TRUE(w->IsBurstComplete());
    EXPECT_TRUE(w->IsBurstValid());
    EXPECT_EQ(2048, w->m_SampleCount);
    EXPECT_DOUBLE_EQ(2.047, w->m_Samples[2047].m_Pressure);

    // The 2049th sample is accepted and ignored.
    EXPECT_TRUE(w->Decode(nullptr, Sample(60000), TRUE));
    EXPECT_EQ(2048, w->m_SampleCount);
    EXPECT_DOUBLE_EQ(2.047, w->m_Samples[2047].m_Pressure);

    // A new header opens a new burst with a cleared table.
    ASSERT_TRUE(w->Decode(nullptr, Header(512), TRUE));
    EXPECT_FALSE(w->IsBurstComplete());
    EXPECT_EQ(0, w->m_SampleCount);
    // Entry 100 held 0.1 from the previous burst, so a zero shows that the table was really
    // cleared.
    EXPECT_EQ(0.0, w->m_Samples[100].m_Pressure);
}

TEST(WaveData, ZeroSampleHeaderCompletesWithItsFirstSample)
{
    auto w = NewBurst();
    ASSERT_TRUE(w->Decode(nullptr, Header(0), TRUE));
    // Completion is checked when a sample is stored, not when the header arrives. With size 0 the
    // first sample is therefore stored, and then 1 is already past the size.
    EXPECT_FALSE(w->IsBurstComplete());
    ASSERT_TRUE(w->Decode(nullptr, Sample(1234), TRUE));
    EXPECT_TRUE(w->IsBurstComplete());
    EXPECT_TRUE(w->IsBurstValid());
    EXPECT_EQ(1, w->m_SampleCount);
    EXPECT_DOUBLE_EQ(1.234, w->m_Samples[0].m_Pressure);
    // Thousands more change nothing and stay inside the table.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(w->Decode(nullptr, Sample(static_cast<uint16_t>(i)), TRUE));
    EXPECT_EQ(1, w->m_SampleCount);
    EXPECT_DOUBLE_EQ(1.234, w->m_Samples[0].m_Pressure);
    EXPECT_EQ(0.0, w->m_Samples[1].m_Pressure);
}

TEST(WaveData, SamplesBeforeAnyHeaderCompleteAnEmptyBurst)
{
    auto w = NewBurst();
    // With no header decoded, the burst behaves like one of size 0: a single sample is stored and
    // completes it.
    ASSERT_TRUE(w->Decode(nullptr, Sample(), TRUE));
    EXPECT_TRUE(w->IsBurstComplete());
    EXPECT_EQ(1, w->m_SampleCount);
}

TEST(WaveData, FinishBurstEndsAnOpenBurstOnce)
{
    auto w = NewBurst();
    ASSERT_TRUE(w->Decode(nullptr, Header(100), TRUE));
    ASSERT_TRUE(w->Decode(nullptr, Sample(), TRUE));
    // The burst announced 100 samples and holds 1. This call closes it as it stands, for data that
    // ends before the burst is full.
    w->FinishBurst();
    EXPECT_TRUE(w->IsBurstComplete());
    EXPECT_TRUE(w->IsBurstValid());
    // A complete burst that was made invalid stays so.
    w->m_Valid = 0;
    // FinishBurst acts on an open burst only. If it set the valid mark each time, it would undo a
    // rejection made after completion.
    w->FinishBurst();
    EXPECT_FALSE(w->IsBurstValid());
    ASSERT_TRUE(w->Decode(nullptr, Sample(), TRUE));
    EXPECT_EQ(1, w->m_SampleCount);
}

TEST(WaveData, RefusedRecordsChangeNothing)
{
    auto w = NewBurst();
    // The burst is left open with size 4 and one sample. An accepted header would change the size,
    // and an accepted sample would raise the count to 2.
    ASSERT_TRUE(w->Decode(nullptr, Header(4), TRUE));
    ASSERT_TRUE(w->Decode(nullptr, Sample(1000), TRUE));

    Bytes badHeader = Header(2048);
    // Flipping one bit without renewing the checksum makes the sum disagree, while the length
    // stays right.
    badHeader[12] ^= 1;
    Bytes badSample = Sample(2000);
    badSample[4] ^= 1;
    Bytes cut = Header(2048);
    cut.resize(cut.size() - 2);
    RecordOptions bad;
    bad.badChecksum = true;
    // Records that are too short with a good checksum stand beside long enough ones with a bad
    // checksum, so each check must refuse on its own.
    const Bytes refused[] = {
        badHeader,
        badSample,
        BuildRecordOfSize(0x31, 58),                          // a header shorter than its layout
        BuildRecordOfSize(0x30, 22),                          // a sample shorter than its layout
        BuildRecordOfSize(0x30, 24, bad),
        cut,                                                  // cut before its checksum
        Bytes{},
    };
    for (const Bytes& r : refused) {
        EXPECT_FALSE(w->Decode(nullptr, r, TRUE));
        EXPECT_EQ(4, w->m_BurstSize);
        EXPECT_EQ(1, w->m_SampleCount);
    }
    // Longer records keep their layout at the start.
    EXPECT_TRUE(w->Decode(nullptr, BuildRecordOfSize(0x30, 30), TRUE));
    EXPECT_EQ(2, w->m_SampleCount);
    // Other ids pass unread.
    EXPECT_TRUE(w->Decode(nullptr, BuildRecordOfSize(0x02, 32), TRUE));
    EXPECT_EQ(2, w->m_SampleCount);
}

} // namespace
