// Decoding of the processed wave records and of the instrument's processing record into
// CWaveDataEx, from records built of known words.
#include "processing/WaveDataEx.h"

#include "testsupport/RecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

namespace {

using namespace testsupport;

// Builds processed, raw and instrument records from chosen field words, passes them to
// CWaveDataEx::Decode and compares the decoded members with values worked out by hand. Each test
// makes its own object with NewRecord, so state carries over only between Decode calls within one
// test, and several tests rely on that. Some preset members to marker values first, to show what a
// record clears and what it leaves alone. ExpectTime is the shared check that a record's clock was
// taken. Missing values are expected as -9, and counts that exceed the record or the arrays as the
// number of values that can be kept.
const SYSTEMTIME kTime = MakeTime(2024, 11, 23, 17, 45, 10);

// The object holds series of thousands of values, so it is made on the heap rather than on the
// test's stack.
std::unique_ptr<CWaveDataEx> NewRecord() { return std::make_unique<CWaveDataEx>(); }

// Checks that the record's clock reached both m_TimeOverride and m_HeaderTime. The override is
// compared field by field with its milliseconds at zero; for the header time the first and last
// fields stand for the rest.
void ExpectTime(const CWaveDataEx& w, const SYSTEMTIME& t)
{
    EXPECT_EQ(t.wYear, w.m_TimeOverride.wYear);
    EXPECT_EQ(t.wMonth, w.m_TimeOverride.wMonth);
    EXPECT_EQ(t.wDay, w.m_TimeOverride.wDay);
    EXPECT_EQ(t.wHour, w.m_TimeOverride.wHour);
    EXPECT_EQ(t.wMinute, w.m_TimeOverride.wMinute);
    EXPECT_EQ(t.wSecond, w.m_TimeOverride.wSecond);
    EXPECT_EQ(0, w.m_TimeOverride.wMilliseconds);
    EXPECT_EQ(t.wYear, w.m_HeaderTime.wYear);
    EXPECT_EQ(t.wSecond, w.m_HeaderTime.wSecond);
}

// Gives the fields distinct words, so that a value read from a neighbour's place shows up as a
// wrong number. Lengths are expected as thousandths, periods and angles as hundredths: 1234
// becomes 1.234 and 4550 becomes 45.5.
TEST(WaveDecode, WaveParameters)
{
    auto w = NewRecord();
    // Set beforehand so that the zero expected at the end proves that a parameter record clears
    // the mask of the energy spectra decoded so far.
    w->m_Spectrum.validMask = 0x7;
    WaveParamsFields f;
    f.time = kTime;
    f.spectrumType = 3;
    f.method = 4;
    f.hm0 = 1234;
    f.h3 = 1500;
    f.h10 = 2000;
    f.hmax = 2500;
    f.tm02 = 650;
    f.tp = 1000;
    f.tz = 612;
    f.dirTp = 4550;
    f.sprTp = 3025;
    f.mdir = 9000;
    // The full scale is 65535, and 13107 / 65535 is exactly 0.2.
    f.ui = 13107; // 0.2
    f.meanPressure = 8123;
    f.detects = 3;
    f.badDetects = 2;
    f.currentSpeed = 250;
    f.currentDirection = 18000;
    f.errorFlags = 0x104;
    f.meanAst = 9050;
    // With all bits set this 32-bit distance counts as missing and is expected as -9, while
    // meanAst beside it decodes normally from 9050 to 9.05.
    f.meanAstIce = 0xFFFFFFFF;
    f.cutoff = 350;
    f.t3 = 930;
    f.t10 = 1010;
    f.tmax = 1200;
    f.hmean = 800;
    f.zeroCrossings = 120;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord(f)));

    const WavePar& p = w->m_WavePar;
    // The method goes to the processing parameters, not to WavePar. The unary plus makes a
    // temporary of the value, so the macros, which take their arguments by reference, do not bind
    // to the struct's field; it also turns byte-sized fields into int, which prints as a number.
    EXPECT_EQ(4, +w->m_ProcPar.method);
    EXPECT_EQ(3, +p.spectrumType);
    EXPECT_FLOAT_EQ(1.234f, +p.Hm0);
    EXPECT_FLOAT_EQ(1.5f, +p.H3);
    EXPECT_FLOAT_EQ(2.0f, +p.H10);
    EXPECT_FLOAT_EQ(2.5f, +p.Hmax);
    EXPECT_FLOAT_EQ(6.5f, +p.Tm02);
    EXPECT_FLOAT_EQ(10.0f, +p.Tp);
    EXPECT_FLOAT_EQ(6.12f, +p.Tz);
    EXPECT_FLOAT_EQ(45.5f, +p.DirTp);
    EXPECT_FLOAT_EQ(30.25f, +p.SprTp);
    EXPECT_FLOAT_EQ(90.0f, +p.Mdir);
    EXPECT_FLOAT_EQ(0.2f, +p.UI);
    EXPECT_FLOAT_EQ(8.123f, +p.meanPressure);
    EXPECT_EQ(3, +p.noDetects);
    EXPECT_EQ(2, +p.badDetects);
    EXPECT_EQ(0x104, +p.errorFlags);
    EXPECT_FLOAT_EQ(9.05f, +p.meanAstDistance);
    EXPECT_EQ(-9.0f, +p.meanAstDistanceIce);
    EXPECT_FLOAT_EQ(0.35f, +p.dirCutoffFrequency);
    EXPECT_FLOAT_EQ(9.3f, +p.T3);
    EXPECT_FLOAT_EQ(10.1f, +p.T10);
    EXPECT_FLOAT_EQ(12.0f, +p.Tmax);
    EXPECT_FLOAT_EQ(0.8f, +p.Hmean);
    EXPECT_EQ(120, +p.zeroCrossings);
    // The current has no mode word among the fields set above; decoding is expected to fill in
    // mode 1 along with speed (250 to 0.25) and direction (18000 to 180).
    EXPECT_EQ(1, +w->m_MeanCurrent.mode);
    EXPECT_FLOAT_EQ(0.25f, +w->m_MeanCurrent.value1);
    EXPECT_FLOAT_EQ(180.0f, +w->m_MeanCurrent.value2);
    EXPECT_EQ(0, +w->m_Spectrum.validMask);
    EXPECT_TRUE(w->IsBurstProcessed());
    ExpectTime(*w, kTime);
}

// The missing marker depends on the field: 0xFFFF for the 16-bit words, 0x80000000 for the signed
// mean pressure, 0xFFFFFFFF for the mean surface-track distance. The second decode reuses the same
// fields with two changed, and so tests the values next to the markers.
TEST(WaveDecode, MissingWaveParameters)
{
    auto w = NewRecord();
    WaveParamsFields f;
    f.hm0 = f.tp = f.ui = f.currentSpeed = f.cutoff = 0xFFFF;
    f.meanPressure = 0x80000000u;
    f.meanAst = 0xFFFFFFFFu;
    // The same bit pattern that means missing in the pressure is an ordinary value here: the flags
    // come back as INT32_MIN, not as -9.
    f.errorFlags = 0x80000000u;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord(f)));
    const WavePar& p = w->m_WavePar;
    for (float v : {+p.Hm0, +p.Tp, +p.UI, +p.meanPressure, +p.meanAstDistance, +p.dirCutoffFrequency,
                    +w->m_MeanCurrent.value1})
        EXPECT_EQ(-9.0f, v);
    // 65534, the largest value written, stays a value.
    f.hm0 = 65534;
    // All bits set is the missing marker for a distance but a real value for the signed pressure.
    f.meanPressure = 0xFFFFFFFFu; // -1 mm
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord(f)));
    EXPECT_FLOAT_EQ(65.534f, +w->m_WavePar.Hm0);
    EXPECT_FLOAT_EQ(-0.001f, +w->m_WavePar.meanPressure);
    EXPECT_EQ(INT32_MIN, +w->m_WavePar.errorFlags);
}

// A band record does not say which of the two estimates it belongs to, so decoding writes it to
// both and a later record replaces an earlier one. The two records differ in spectrum type,
// limits, height and flags, so a leftover of the first would be seen.
TEST(WaveDecode, BandEstimatesTakeTheLastRecord)
{
    auto w = NewRecord();
    WaveBandFields first;
    first.time = kTime;
    first.spectrumType = 1;
    first.low = 20;
    first.high = 100;
    first.hm0 = 900;
    first.flags = 0x10;
    WaveBandFields second;
    second.time = kTime;
    second.spectrumType = 3;
    second.low = 100;
    second.high = 490;
    second.hm0 = 1450;
    second.tm02 = 512;
    second.tp = 870;
    second.dirTp = 3300;
    second.mdir = 3125;
    second.sprTp = 2810;
    second.flags = 0x802;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveBandRecord(first)));
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveBandRecord(second)));
    for (const WaveBandEstimate& b : w->m_BandEstimate) {
        EXPECT_EQ(3, +b.spectrumType);
        EXPECT_FLOAT_EQ(0.1f, +b.bandLow);
        EXPECT_FLOAT_EQ(0.49f, +b.bandHigh);
        EXPECT_FLOAT_EQ(1.45f, +b.Hm0);
        EXPECT_FLOAT_EQ(5.12f, +b.Tm02);
        EXPECT_FLOAT_EQ(8.7f, +b.Tp);
        EXPECT_FLOAT_EQ(33.0f, +b.DirTp);
        EXPECT_FLOAT_EQ(31.25f, +b.meanDirection);
        EXPECT_FLOAT_EQ(28.1f, +b.SprTp);
        EXPECT_EQ(0x802, +b.flags);
    }
    // The loop compares named fields; this also covers the remaining bytes of the struct.
    EXPECT_EQ(0, std::memcmp(&w->m_BandEstimate[0], &w->m_BandEstimate[1], sizeof(WaveBandEstimate)));
}

// Every kind of energy record sets its own bit in validMask and keeps those already set: kind 0
// gives 0x1, kind 1 raises it to 0x3 and kind 3 to 0x7.
TEST(WaveDecode, EnergySpectraBuildTheMaskAgain)
{
    auto w = NewRecord();
    // A parameter record comes first because it resets the mask, which is the state the spectra of
    // a burst start from.
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord({})));
    // Scale 10000: a value w is w / 65535 m^2/Hz; 0xFFFF marks a missing value.
    const uint16_t values[] = {0, 32768, 65534, 0xFFFF, 6553};
    const struct {
        uint8_t kind;
        uint32_t scale;
        uint8_t mask;
    } steps[] = {{0, 10000, 0x1}, {1, 20000, 0x3}, {3, 10000, 0x7}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.kind));
        ASSERT_TRUE(w->Decode(nullptr, BuildEnergySpectrumRecord(kTime, +s.kind, +s.scale, values)));
        EXPECT_EQ(+s.mask, +w->m_Spectrum.validMask);
        const WaveSpectrum& sp = w->m_Spectrum;
        // The scale word counts in units of 1/10000, so 20000 doubles the values: 32768 then
        // decodes to about 1.00002 instead of 0.5000076.
        const double g = s.scale / 10000.0;
        float got[5];
        for (int i = 0; i < 5; ++i)
            got[i] = s.kind == 0 ? sp.pressureEnergy[i] : (s.kind == 1 ? sp.velocityEnergy[i] : sp.astEnergy[i]);
        EXPECT_EQ(0.0f, got[0]);
        EXPECT_FLOAT_EQ(static_cast<float>(g * 32768 / 65535), got[1]);
        EXPECT_FLOAT_EQ(static_cast<float>(g * 65534 / 65535), got[2]);
        EXPECT_EQ(-9.0f, got[3]);
        EXPECT_FLOAT_EQ(static_cast<float>(g * 6553 / 65535), got[4]);
    }
    EXPECT_EQ(5, +w->m_Spectrum.nFreq);
    EXPECT_EQ(5, +w->m_Spectrum.nFreqAst);
    // Read from the first record; the velocity and surface-track records that followed must not
    // have disturbed it.
    EXPECT_FLOAT_EQ(0.5000076f, +w->m_Spectrum.pressureEnergy[1]);
    ExpectTime(*w, kTime);
}

// Checks the two limits on a count, the size of the array and the number of values in the record.
// The scale 655350000 / 10000 is 65535, which cancels the full scale, so a word decodes to its own
// number and index i of the long records holds i + 1.
TEST(WaveDecode, EnergySpectrumCountsAreHeldToTheArrays)
{
    auto w = NewRecord();
    std::vector<uint16_t> values(500);
    std::iota(values.begin(), values.end(), 1);
    // Marker values: if the pressure values ran past their array, 201 would stand in
    // velocityEnergy[0] instead of 7.
    for (int i = 0; i < 200; ++i)
        w->m_Spectrum.velocityEnergy[i] = 7.0f;

    // 500 pressure values: the first 200 are kept, the velocity spectrum behind them untouched.
    ASSERT_TRUE(w->Decode(nullptr, BuildEnergySpectrumRecord(kTime, 0, 655350000, values)));
    EXPECT_EQ(200, +w->m_Spectrum.nFreq);
    EXPECT_FLOAT_EQ(200.0f, +w->m_Spectrum.pressureEnergy[199]);
    EXPECT_EQ(7.0f, +w->m_Spectrum.velocityEnergy[0]);
    // 500 surface-track values: 400 kept.
    ASSERT_TRUE(w->Decode(nullptr, BuildEnergySpectrumRecord(kTime, 3, 655350000, values)));
    EXPECT_EQ(400, +w->m_Spectrum.nFreqAst);
    EXPECT_FLOAT_EQ(400.0f, +w->m_Spectrum.astEnergy[399]);
    // The 100 surface-track values that were dropped must not turn up in the directions.
    EXPECT_EQ(0.0f, +w->m_Spectrum.direction[0]);

    // A count word beyond what the record holds: only the values present.
    const std::vector<uint16_t> few = {5, 6, 7};
    ASSERT_TRUE(w->Decode(nullptr, BuildEnergySpectrumRecord(kTime, 1, 655350000, few, uint16_t{60000})));
    EXPECT_EQ(3, +w->m_Spectrum.nFreq);
    // This 7 is the third value of the record, whereas the 7 at index 3 below is the marker set at
    // the start: entries past the count are left as they were, not cleared.
    EXPECT_FLOAT_EQ(7.0f, +w->m_Spectrum.velocityEnergy[2]);
    EXPECT_EQ(7.0f, +w->m_Spectrum.velocityEnergy[3]);
}

// The four series a1, b1, a2 and b2 land in C1 to C4 in that order, divided by 32767. The word
// -32768 marks a missing value, so -32767 is the lowest real one and gives exactly -1.
TEST(WaveDecode, FourierCoefficients)
{
    auto w = NewRecord();
    const int16_t a1[] = {32767, 0, -32768};
    const int16_t b1[] = {-32767, 16384, 1};
    const int16_t a2[] = {100, 200, 300};
    const int16_t b2[] = {-100, -200, -32768};
    ASSERT_TRUE(w->Decode(nullptr, BuildFourierRecord(kTime, 4, a1, b1, a2, b2)));
    const WaveSpectrum& sp = w->m_Spectrum;
    EXPECT_FLOAT_EQ(1.0f, +sp.C1[0]);
    EXPECT_EQ(0.0f, +sp.C1[1]);
    EXPECT_EQ(-9.0f, +sp.C1[2]);
    EXPECT_FLOAT_EQ(-1.0f, +sp.C2[0]);
    EXPECT_FLOAT_EQ(16384.0f / 32767, +sp.C2[1]);
    EXPECT_FLOAT_EQ(200.0f / 32767, +sp.C3[1]);
    EXPECT_FLOAT_EQ(-100.0f / 32767, +sp.C4[0]);
    EXPECT_EQ(-9.0f, +sp.C4[2]);
    EXPECT_TRUE(w->IsBurstProcessed());
    ExpectTime(*w, kTime);
}

TEST(WaveDecode, FourierCountsAreHeldToTheArrays)
{
    auto w = NewRecord();
    // 300 values per series: series s holds 1000 s + i.
    std::vector<int16_t> s[4];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 300; ++i)
            s[k].push_back(static_cast<int16_t>(1000 * k + i));
    // Markers that a fourth series longer than its array would overwrite.
    for (int i = 0; i < 200; ++i)
        w->m_Spectrum.consistencyRatio[i] = 5.0f;
    ASSERT_TRUE(w->Decode(nullptr, BuildFourierRecord(kTime, 1, s[0], s[1], s[2], s[3])));
    // The series keep their places in the record; 200 values of each are taken.
    EXPECT_FLOAT_EQ(199.0f / 32767, +w->m_Spectrum.C1[199]);
    // Proves that the series are located by the record's own count of 300. Stepping by the limited
    // count of 200 would read word 200 of the first series here and give 200 / 32767.
    EXPECT_FLOAT_EQ(1000.0f / 32767, +w->m_Spectrum.C2[0]);
    EXPECT_FLOAT_EQ(3199.0f / 32767, +w->m_Spectrum.C4[199]);
    EXPECT_EQ(5.0f, +w->m_Spectrum.consistencyRatio[0]);

    // A count word beyond the record: the series that fit, two values each.
    const int16_t two[] = {32767, 32767};
    const int16_t zero[] = {0, 0};
    // The count says 5000 but there are eight values, hence two per series. Full-scale values in
    // the first and last series show that both ends of the shortened layout are found.
    ASSERT_TRUE(w->Decode(nullptr, BuildFourierRecord(kTime, 1, two, zero, zero, two, uint16_t{5000})));
    EXPECT_FLOAT_EQ(1.0f, +w->m_Spectrum.C1[1]);
    EXPECT_FLOAT_EQ(1.0f, +w->m_Spectrum.C4[1]);
    EXPECT_FLOAT_EQ(2.0f / 32767, +w->m_Spectrum.C1[2]); // from the first record
}

// Decodes the three distance layouts into one object, one after another, so it also shows which
// series a record leaves alone. Words are millimetres and the offset is in centimetres: word 1000
// with offset 150 gives 1 + 1.5 = 2.5 m.
TEST(WaveDecode, DistanceSeries)
{
    auto w = NewRecord();
    // Offset 1.5 m; values in mm above it, 0xFFFF missing.
    const uint16_t a[] = {1000, 0xFFFF, 0, 2500, 10, 20};
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x65, kTime, 3, 150, a)));
    EXPECT_FLOAT_EQ(2.5f, +w->m_PreProcess[0].astSeries[0]);
    // The offset is added to the missing marker as well: -9 + 1.5 = -7.5. Code that looks for
    // missing values in this series cannot compare with -9 alone.
    EXPECT_FLOAT_EQ(-7.5f, +w->m_PreProcess[0].astSeries[1]);
    EXPECT_FLOAT_EQ(1.5f, +w->m_PreProcess[0].astSeries[2]);
    EXPECT_FLOAT_EQ(4.0f, +w->m_PreProcess[0].astSeries[3]);
    EXPECT_FLOAT_EQ(1.52f, +w->m_PreProcess[0].astSeries[5]);
    EXPECT_EQ(3, w->m_BurstSize);
    ExpectTime(*w, kTime);

    // Five series of two: the fourth and fifth go to the second pre-processed series.
    const uint16_t b[] = {1, 2, 3, 4, 5, 6, 100, 200, 300, 400};
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x66, kTime, 2, 0, b)));
    // The first six words, 1 to 6, belong to the first three series; word seven, 100, is the first
    // one stored.
    EXPECT_FLOAT_EQ(0.1f, +w->m_PreProcess[1].astSeries[0]);
    EXPECT_FLOAT_EQ(0.4f, +w->m_PreProcess[1].astSeries[3]);
    EXPECT_EQ(0.0f, +w->m_PreProcess[1].astSeries[4]);
    EXPECT_FLOAT_EQ(2.5f, +w->m_PreProcess[0].astSeries[0]);
    EXPECT_EQ(2, w->m_BurstSize);

    // Surface track (two per sample) then pressure, offset 0.25 m.
    const uint16_t ab[] = {8000, 8010, 8020, 8030, 7000, 0xFFFF};
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x67, kTime, 2, 25, ab)));
    EXPECT_FLOAT_EQ(8.25f, +w->m_PreProcess[0].astSeries[0]);
    EXPECT_FLOAT_EQ(8.28f, +w->m_PreProcess[0].astSeries[3]);
    EXPECT_FLOAT_EQ(7.25f, +w->m_PreProcess[0].pressure[0]);
    EXPECT_FLOAT_EQ(-8.75f, +w->m_PreProcess[0].pressure[1]);
    EXPECT_EQ(2, w->m_BurstSize);
}

// The repeating words make positions visible: word 4095 gives 4.095, and the pressures, which
// start at word 6000, begin again at 0. If the limited count of 2048 were used to find them,
// pressure[0] would be 4.096.
TEST(WaveDecode, DistanceSeriesCountsAreHeldToTheArrays)
{
    auto w = NewRecord();
    // 3000 samples: 6000 surface-track values, then 3000 pressures.
    std::vector<uint16_t> words(9000);
    for (int i = 0; i < 9000; ++i)
        words[i] = static_cast<uint16_t>(i % 6000);
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x67, kTime, 3000, 0, words)));
    EXPECT_EQ(2048, w->m_BurstSize);
    EXPECT_FLOAT_EQ(4.095f, +w->m_PreProcess[0].astSeries[4095]);
    EXPECT_FLOAT_EQ(0.0f, +w->m_PreProcess[0].pressure[0]);
    EXPECT_FLOAT_EQ(2.047f, +w->m_PreProcess[0].pressure[2047]);
    // The member must stay zero although the record holds 952 more pressures than the array.
    EXPECT_EQ(0.0f, +w->m_PreProcess[0].limitBelow);

    // A count word far beyond the record: the samples it holds.
    const uint16_t ab[] = {1000, 2000, 3000, 4000, 5000};
    // A sample takes three words here, two distances and one pressure, so five words hold one
    // whole sample and the last two are dropped.
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x67, kTime, 65535, 0, ab)));
    EXPECT_EQ(1, w->m_BurstSize);
    EXPECT_FLOAT_EQ(1.0f, +w->m_PreProcess[0].astSeries[0]);
    EXPECT_FLOAT_EQ(2.0f, +w->m_PreProcess[0].astSeries[1]);
    EXPECT_FLOAT_EQ(3.0f, +w->m_PreProcess[0].pressure[0]);

    // All words are equal, so this part checks how far the series is filled, not where its values
    // come from.
    std::vector<uint16_t> five(5 * 2500, 1234);
    ASSERT_TRUE(w->Decode(nullptr, BuildDistanceSeriesRecord(0x66, kTime, 2500, 0, five)));
    EXPECT_EQ(2048, w->m_BurstSize);
    EXPECT_FLOAT_EQ(1.234f, +w->m_PreProcess[1].astSeries[4095]);
    EXPECT_EQ(0.0f, +w->m_PreProcess[1].pressure[0]);
}

// The record carries raw bytes of the two structs, not scaled words, so the parameters must come
// back bit for bit.
TEST(WaveDecode, InstrumentProcessingRecord)
{
    auto w = NewRecord();
    WavePar par{};
    par.Hm0 = 1.75f;
    par.Tp = 11.5f;
    par.errorFlags = 0x40;
    par.Hmean = 0.9f;
    uint8_t params[96];
    std::memcpy(params, &par, sizeof params);
    // The first 100 bytes of a spectrum: mask, counts and 22 pressure values.
    WaveSpectrum sp{};
    sp.validMask = 0x5;
    sp.nFreq = 48;
    sp.nFreqAst = 98;
    // Fills more values than the record takes, so the source has 11.5 at index 23 and the zero
    // expected there must come from the decoder.
    for (int i = 0; i < 30; ++i)
        sp.pressureEnergy[i] = 0.5f * i;
    uint8_t spectrum[100];
    std::memcpy(spectrum, &sp, sizeof spectrum);
    // A leftover from before; decoding replaces the whole spectrum, so it has to become zero.
    w->m_Spectrum.direction[0] = 3.0f;
    const Bytes r = BuildWaveProcessingRecord(kTime, params, spectrum);
    // 96 parameter bytes and 100 spectrum bytes leave 12 for the rest of the record.
    ASSERT_EQ(208u, r.size());
    ASSERT_TRUE(w->Decode(nullptr, r));
    EXPECT_EQ(0, std::memcmp(&par, &w->m_WavePar, sizeof par));
    EXPECT_EQ(0x5, +w->m_Spectrum.validMask);
    EXPECT_EQ(48, +w->m_Spectrum.nFreq);
    EXPECT_EQ(98, +w->m_Spectrum.nFreqAst);
    EXPECT_FLOAT_EQ(10.5f, +w->m_Spectrum.pressureEnergy[21]);
    // What the record does not carry is zero (value 22 is cut after its third byte).
    EXPECT_EQ(0.0f, +w->m_Spectrum.pressureEnergy[23]);
    EXPECT_EQ(0.0f, +w->m_Spectrum.direction[0]);
    EXPECT_TRUE(w->IsBurstProcessed());
    ExpectTime(*w, kTime);
}

// The opposite case: the record holds more than a whole spectrum. The surplus is ignored, and the
// counts are limited to 0..200 for nFreq (5000 becomes 200) and to at least 0 for nFreqAst (-3
// becomes 0).
TEST(WaveDecode, InstrumentProcessingRecordHoldingAWholeSpectrum)
{
    auto w = NewRecord();
    auto sp = std::make_unique<WaveSpectrum>();
    std::memset(sp.get(), 0, sizeof *sp);
    sp->nFreq = 5000;  // counts a damaged record may carry are held to the arrays
    sp->nFreqAst = -3;
    sp->consistencyRatio[199] = 0.75f;
    std::vector<uint8_t> bytes(sizeof(WaveSpectrum) + 50, 0xEE); // and more than the block
    std::memcpy(bytes.data(), sp.get(), sizeof *sp);
    const uint8_t params[96] = {};
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveProcessingRecord(kTime, params, bytes)));
    EXPECT_EQ(200, +w->m_Spectrum.nFreq);
    EXPECT_EQ(0, +w->m_Spectrum.nFreqAst);
    EXPECT_EQ(0.75f, +w->m_Spectrum.consistencyRatio[199]);
}

// A refused record must leave neither its time nor the processed flag behind. One object takes the
// whole list, so a change made by one refusal would also show in the cases after it.
TEST(WaveDecode, RefusedProcessedRecordsChangeNothing)
{
    auto w = NewRecord();
    RecordOptions bad;
    bad.badChecksum = true;
    Bytes badParams = BuildWaveParamsRecord({});
    // One bit is flipped after the record was built, so its length and layout are right and only
    // its contents no longer agree with the checksum.
    badParams[12] ^= 1;
    const Bytes refused[] = {
        badParams,
        BuildRecordOfSize(0x60, 78),        // shorter than the parameter layout
        BuildRecordOfSize(0x61, 46),
        BuildRecordOfSize(0x62, 42),
        BuildRecordOfSize(0x63, 30),
        BuildRecordOfSize(0x67, 24),
        BuildRecordOfSize(0x62, 60, bad),
        BuildRecord(0x35, std::vector<uint8_t>(90)), // not the whole parameter block
        BuildRecordOfSize(0x68, 10),        // too short for its clock
    };
    for (const Bytes& r : refused) {
        SCOPED_TRACE(int(r[1]));
        EXPECT_FALSE(w->Decode(nullptr, r));
        EXPECT_FALSE(w->IsBurstProcessed());
        EXPECT_EQ(0, w->m_TimeOverride.wYear);
    }
}

// A processed record whose layout is not decoded is still accepted: it marks the burst as
// processed and supplies the clock.
TEST(WaveDecode, OtherProcessedIdsOnlyTakeTheTime)
{
    auto w = NewRecord();
    RecordOptions o;
    o.clock = kTime;
    ASSERT_TRUE(w->Decode(nullptr, BuildRecordOfSize(0x6A, 40, o)));
    EXPECT_TRUE(w->IsBurstProcessed());
    ExpectTime(*w, kTime);
}

// Raw records pass through the same Decode call but do not mark the burst as processed.
TEST(WaveDecode, RawRecordsGoToTheBurstAsUsableWithoutOverride)
{
    auto w = NewRecord();
    const SYSTEMTIME other = MakeTime(2001, 1, 1);
    WaveHeaderFields h;
    h.time = kTime;
    h.samples = 2;
    // Another time is passed in together with FALSE; the clock of the record, not the year 2001,
    // must be kept.
    ASSERT_TRUE(w->Decode(&other, BuildWaveHeaderRecord(h), FALSE));
    ExpectTime(*w, kTime);
    WaveSampleFields s;
    s.pressure = 4321;
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveSampleRecord(s), FALSE));
    EXPECT_EQ(1, w->m_Samples[0].m_Usable);
    EXPECT_DOUBLE_EQ(4.321, w->m_Samples[0].m_Pressure);
    EXPECT_EQ(0, w->m_UnusableCount);
    EXPECT_FALSE(w->IsBurstProcessed());
}

// Clearing goes beyond the results: axes, counts and times are zeroed and the setup returns to
// instrument type -1, so a caller has to give the setup again before processing.
TEST(WaveDecode, ClearResults)
{
    auto w = NewRecord();
    ASSERT_TRUE(w->Decode(nullptr, BuildWaveParamsRecord({})));
    w->m_FreqCount = 48;
    w->m_FreqAxis[3] = 1.0f;
    w->ClearResults();
    EXPECT_FALSE(w->IsBurstProcessed());
    EXPECT_EQ(0, w->m_FreqCount);
    EXPECT_EQ(0.0f, w->m_FreqAxis[3]);
    EXPECT_EQ(0, w->m_TimeOverride.wYear);
    EXPECT_EQ(-1, w->m_Setup.m_InstrumentType);
    EXPECT_EQ(0.0f, +w->m_WavePar.Hm0);
}

} // namespace
