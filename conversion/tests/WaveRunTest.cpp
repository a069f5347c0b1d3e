// Wave records in a conversion run: the pressure lines of the level file and the NMEA
// sentences of the wave result records.
#include "conversion/tests/ConvertFixtures.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

using namespace convtest;

// Runs a whole conversion of two profiles, two wave headers and the wave result records, then
// reads the level and NMEA files back.
TEST(WaveRun, LevelFileHoldsTenPressuresPerLineAndWaveResultsGoToNmea)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 1;
    DataFileBuilder b(setup);
    const SYSTEMTIME t0 = MakeTime(2024, 1, 2, 10, 0, 0);
    // Wave headers must not add to the measurement count: these two profiles alone make the 2
    // expected below and in both block lines.
    for (int k = 0; k < 2; ++k) {
        ProfileFields f;
        f.id = REC_PROFILE_EXT;
        f.clock = AddSeconds(t0, 600 * k);
        b.Add(BuildProfile(f));
    }
    for (int burst = 0; burst < 2; ++burst) {
        WaveHeaderFields h;
        h.time = AddSeconds(t0, 900 + 1800 * burst);
        b.Add(BuildWaveHeaderRecord(h));
        // Only the first burst gets samples; 25 of them end in a line of five, and the second
        // block must start by closing that line.
        for (int k = 0; burst == 0 && k < 25; ++k) {
            WaveSampleFields s;
            s.pressure = 12340;
            b.Add(BuildWaveSampleRecord(s));
        }
    }
    WaveParamsFields p;
    p.hm0 = 1234;
    p.h3 = 0xFFFF; // missing
    p.tp = 1050;
    b.Add(BuildWaveParamsRecord(p));
    const std::vector<int16_t> none;
    b.Add(BuildFourierRecord(MakeTime(2024, 3, 5, 12, 30, 0), 2, none, none, none, none));

    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_WAVE | EXPORT_WAVE_LEVEL | EXPORT_NMEA, ";", 0, nullptr, "W.skq");
    ASSERT_TRUE(run.result) << (run.notices.notices.empty() ? "" : run.notices.notices.back());
    EXPECT_EQ(run.file.GetMeasurementCount(), 2);
    EXPECT_EQ(run.file.GetDataGapCount(), 0);

    // Two profiles were counted before the first block, so it too starts on a new line.
    std::string ten;
    // Each pressure takes 7 characters, so the five left over from 25 samples are the first 35
    // characters of a full line.
    for (int k = 0; k < 10; ++k)
        ten += "  12.34";
    EXPECT_EQ(ReadText(run.base.string() + ".lev"),
              "\r\n     2    2024/01/02.10:15 SKAV pressure data     0000\r\n" + ten + "\r\n" + ten + "\r\n" +
                  ten.substr(0, 35) + "\r\n     2    2024/01/02.10:45 SKAV pressure data     0000\r\n");

    const std::vector<std::string> nmea = Lines(ReadText(run.base.string() + ".nmea"));
    std::vector<std::string> wave;
    for (const std::string& s : nmea) {
        EXPECT_EQ(s.substr(s.size() - 2), OwnChecksum(s)) << s;
        // Keeps only the wave sentences and cuts off the checksum, which was compared just before,
        // so the texts below can be written without it.
        if (s.rfind("$PQVMW", 0) == 0 || s.rfind("$PQVMF", 0) == 0)
            wave.push_back(s.substr(0, s.find('*')));
    }
    // One parameter sentence and four Fourier sentences; ASSERT because the lines below index all
    // five.
    ASSERT_EQ(wave.size(), 5u);
    EXPECT_EQ(wave[0],
              "$PQVMW,030524,123000,0,0,1.23,-9.00,0.00,0.00,0.00,10.50,0.00,0.00,0.00,0.00,0.00,0.00,0,0,0.00,0.00,0000");
    // A1 carries byte 11 (2 here), the three others byte 10; no coefficients follow n = 0.
    EXPECT_EQ(wave[1], "$PQVMF,A1,030524,123000,2,0.02,0.01,0");
    EXPECT_EQ(wave[2], "$PQVMF,B1,030524,123000,0,0.02,0.01,0");
    EXPECT_EQ(wave[3], "$PQVMF,A2,030524,123000,0,0.02,0.01,0");
    EXPECT_EQ(wave[4], "$PQVMF,B2,030524,123000,0,0.02,0.01,0");
}

TEST(WaveRun, SamplesOfASkippedHeaderDoNotJoinTheBurstBefore)
{
    ScopedDir dir;
    ConfigSetup setup = SetupForKind(Kind::WaveProfiler);
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 1;
    DataFileBuilder b(setup);
    WaveHeaderFields h;
    h.time = MakeTime(2024, 1, 2, 10, 0, 0);
    WaveSampleFields s;
    s.pressure = 1000;
    // The second header repeats the first one's second: a discrepancy, skipped.
    for (int burst = 0; burst < 2; ++burst) {
        // Both headers carry the same time, so the second is skipped; its three samples must be
        // dropped with it, or six values of 1.00 would stand in the file.
        b.Add(BuildWaveHeaderRecord(h));
        for (int k = 0; k < 3; ++k)
            b.Add(BuildWaveSampleRecord(s));
    }
    ConvRun run;
    Convert(run, dir, b.Data(), EXPORT_WAVE_LEVEL | EXPORT_WAVE, ";", 0, nullptr, "V.skq");
    ASSERT_TRUE(run.result);
    // With no profile counted yet the block line opens the file without a line break, and the
    // unfinished row of three ends without one.
    EXPECT_EQ(ReadText(run.base.string() + ".lev"), "     0    2024/01/02.10:00 SKAV pressure data     0000\r\n   1.00   1.00   1.00");
}
