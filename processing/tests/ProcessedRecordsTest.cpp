/*
 * Checks the bytes of the processed records built from wave results, spectra, distance series and
 * quality-checked current profiles. Each builder gets inputs with known values, and the test reads
 * the words back at fixed offsets. ExpectSealed checks the header, length, clock and validity that
 * the record kinds have in common, while MakeBurst, QualityOutput and RawRecord prepare the
 * inputs. The tests also hold the builders to their limits: counts out of range, missing values,
 * short raw records and reused or wrongly sized output buffers.
 */
#include "processing/ProcessedRecords.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// The bytes stand in the order minute, second, day, hour, year, month. They are six different
// values, so two that change places are caught by the comparison in ExpectSealed.
const BcdClock kClock{0x30, 0x15, 0x19, 0x08, 0x26, 0x12}; // 2026-12-19 08:30:15

// Bytes 2 and 3 hold the record length in 16-bit words, so an 80-byte record stores 40; the clock
// follows at bytes 4 to 9.
void ExpectSealed(const std::vector<uint8_t>& rec, uint8_t id, size_t size)
{
    // The size must be asserted before the header is read. A failed ASSERT leaves only this
    // helper, so the calling test still goes on.
    ASSERT_EQ(rec.size(), size);
    EXPECT_EQ(rec[0], 0xA5);
    EXPECT_EQ(rec[1], id);
    EXPECT_EQ(bytes::U16(rec.data(), 2), size / 2);
    EXPECT_TRUE(IsRecordValid(rec.data(), rec.size()));
    EXPECT_EQ(0, std::memcmp(rec.data() + 4, &kClock, 6));
}

// Three rules meet here: a value within 1e-4 of -9 becomes the missing mark, other values are cut
// off toward zero, and results outside the range are held at its ends. Holding large values at
// 65534 keeps them apart from the mark 0xFFFF.
TEST(ProcessedEncoding, ScaledFields)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float v, scale;
        uint16_t want;
    } cases[] = {
        {-9.0f, 1000, 0xFFFF},
        {-9.00005f, 1000, 0xFFFF},   // within 1e-4 of -9
        {-8.99f, 1, 0},              // not missing: negative clamps at 0
        {-5.0f, 100, 0},             // -5 dB must not wrap to 650.36 dB
        {70.0f, 1000, 65534},        // a 70 m wave is off the scale
        {65.5335f, 1000, 65533},
        {1.2345f, 1000, 1234},       // truncated, not rounded
        {nan, 1000, 65534},
        {0.0f, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skb::ScaledU16(c.v, c.scale), c.want) << c.v << " x " << c.scale;

    // The missing mark depends on the width and sign of the field: all ones for an unsigned field,
    // the most negative number for a signed one. Signed results come back as unsigned words, hence
    // the casts on the expected values.
    EXPECT_EQ(skb::ScaledU32(-9.0f, 1000), 0xFFFFFFFFu);
    EXPECT_EQ(skb::ScaledU32(12.5f, 1000), 12500u);
    EXPECT_EQ(skb::ScaledI32(-9.0f, 1000), 0x80000000u);
    EXPECT_EQ(skb::ScaledI32(-2.5f, 1000), static_cast<uint32_t>(-2500));
    EXPECT_EQ(skb::ScaledI16(-9.0f), 0x8000);
    EXPECT_EQ(skb::ScaledI16(0.5f), 16383);                       // 16383.5 truncated
    EXPECT_EQ(skb::ScaledI16(-0.5f), static_cast<uint16_t>(-16383));
    EXPECT_EQ(skb::ScaledI16(1.0f), 32767);
}

// A first member of 0 means that the next two are east and north components; 1 means that they
// already are speed and direction. Directions run clockwise from north, so east 3 and north 4 give
// a speed of 5 and atan2(3, 4) = 36.87 degrees.
TEST(ProcessedEncoding, MeanCurrentFromComponentsOrAsItStands)
{
    struct Case {
        MeanBurstCurrent in;
        float speed, direction;
    } cases[] = {
        {{0, 1.0f, 0.0f, 0}, 1.0f, 90.0f},     // towards east
        {{0, -1.0f, 0.0f, 0}, 1.0f, 270.0f},   // towards west: negative angle wrapped
        {{0, 0.0f, -2.0f, 0}, 2.0f, 180.0f},
        {{0, 3.0f, 4.0f, 0}, 5.0f, 36.869898f},
        {{0, 0.0f, 0.0f, 0}, 0.0f, 0.0f},
        {{1, 0.7f, 123.0f, 0}, 0.7f, 123.0f},  // speed and direction as they stand
    };
    for (const Case& c : cases) {
        // Both outputs start at -1, which no case expects, so an output left unset fails.
        float speed = -1, direction = -1;
        skb::MeanCurrentSpeedDirection(c.in, speed, direction);
        EXPECT_NEAR(speed, c.speed, 1e-5);
        EXPECT_NEAR(direction, c.direction, 1e-4);
    }
}

// Heights are stored in thousandths and periods and angles in hundredths, so 1.234 becomes 1234
// and 6.5 becomes 650. The inputs mix ordinary values with missing and too large ones, to show
// that each field has its own conversion and mark.
TEST(ProcessedRecords, WaveParametersLayout)
{
    WavePar par{};
    par.Hm0 = 1.234f; par.H3 = 1.1f; par.H10 = -9.0f; par.Hmax = 70.0f;
    par.Tm02 = 6.5f; par.Tp = 10.24f; par.Tz = 5.25f; par.DirTp = 271.5f; par.SprTp = 30.0f;
    par.Mdir = 265.25f; par.UI = 0.5f; par.meanPressure = -9.0f; par.noDetects = 70000; par.badDetects = 3;
    par.errorFlags = 0x801; par.spectrumType = 3; par.meanAstDistance = -9.0f; par.meanAstDistanceIce = 12.5f;
    par.dirCutoffFrequency = 0.25f; par.T3 = 7.5f; par.T10 = 8.5f; par.Tmax = 9.5f; par.Hmean = 0.75f;
    par.zeroCrossings = 123;
    const MeanBurstCurrent current{0, 0.3f, 0.4f, 0};

    const auto rec = skb::WaveParametersRecord(kClock, 4, par, current);
    ExpectSealed(rec, 0x60, 80);
    const uint8_t* p = rec.data();
    EXPECT_EQ(p[10], 3);
    EXPECT_EQ(p[11], 4);
    struct Word {
        size_t offset;
        uint16_t want;
    } words[] = {
        {12, 1234}, {14, 1100}, {16, 0xFFFF}, {18, 65534}, {20, 650}, {22, 1024}, {24, 525}, {26, 27150},
        {28, 3000}, {30, 26525}, {32, 32767}, {38, 70000 & 0xFFFF}, {40, 3}, {42, 500}, {44, 3686},
        {58, 250}, {60, 750}, {62, 850}, {64, 950}, {66, 750}, {68, 123},
    };
    for (const Word& w : words)
        EXPECT_EQ(bytes::U16(p, w.offset), w.want) << "offset " << w.offset;
    // Mean pressure is a signed 32-bit field, so its missing mark differs from that of the
    // unsigned distance at offset 50. These fields lie at offsets that are not multiples of four
    // and are read through the byte helpers.
    EXPECT_EQ(bytes::U32(p, 34), 0x80000000u);
    EXPECT_EQ(bytes::U32(p, 46), 0x801u);
    EXPECT_EQ(bytes::U32(p, 50), 0xFFFFFFFFu);
    EXPECT_EQ(bytes::U32(p, 54), 12500u);
    // The zero range stops at 77 because the last two bytes of the 80 belong to the end of the
    // sealed record.
    for (size_t i = 70; i < 78; ++i)
        EXPECT_EQ(p[i], 0) << i;
}

TEST(ProcessedRecords, BandEstimateLayout)
{
    WaveBandEstimate band{};
    band.bandLow = 0.02f; band.bandHigh = 0.1f; band.Hm0 = 0.5f; band.Tm02 = 12.0f; band.Tp = 14.0f;
    band.DirTp = 180.0f; band.meanDirection = 175.5f; band.SprTp = 20.0f; band.meanSpread = 99.0f;
    band.flags = 0x8001; band.spectrumType = 1;
    const auto rec = skb::BandEstimateRecord(kClock, 1, band);
    ExpectSealed(rec, 0x61, 48);
    const uint8_t* p = rec.data();
    EXPECT_EQ(p[10], 1);
    EXPECT_EQ(p[11], 1);
    // Frequencies and heights are multiplied by 1000, periods and angles by 100. The eight words
    // follow each other without gaps from offset 12.
    const uint16_t want[] = {20, 100, 500, 1200, 1400, 18000, 17550, 2000};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(bytes::U16(p, 12 + 2 * i), want[i]) << i;
    // The 16-bit flags are widened as a signed number: 0x8001 is -32767 and is stored as
    // 0xFFFF8001.
    EXPECT_EQ(bytes::I32(p, 28), static_cast<int32_t>(static_cast<int16_t>(0x8001))); // sign-extended
    for (size_t i = 32; i < 46; ++i)
        EXPECT_EQ(p[i], 0) << i;   // no mean spread
}

// One set of inputs for the spectrum builders. The bands are in thousandths of a hertz: start 20,
// end 490 and step 10, then 100 and 800 as the limits for AST. That gives (490 - 20) / 10 + 1 = 48
// frequencies and (800 - 100) / 10 + 1 = 71 for AST.
struct Burst {
    WaveSpectrum spectrum{};
    ScaledEnergySpectra scaled{};
    skb::StoredBands bands{20, 490, 10, 100, 800};
};

// Each energy array is a ramp with its own base, so a value read back names both its array and its
// index: 1047 is velocity element 47. The four coefficient arrays are constant but differ from
// each other, with C1 missing throughout. The mask decides which kinds the builders may write.
std::unique_ptr<Burst> MakeBurst(uint8_t mask)
{
    auto b = std::make_unique<Burst>();
    b->spectrum.validMask = mask;
    b->spectrum.nFreq = 48;       // 0.02 to 0.49 Hz in steps of 0.01 Hz
    b->spectrum.nFreqAst = 71;
    b->scaled.pressureMax = 0;
    b->scaled.velocityMax = 5000;
    b->scaled.astMax = 1;
    for (int i = 0; i < 200; ++i) {
        b->scaled.pressure[i] = static_cast<uint16_t>(i);
        b->scaled.velocity[i] = static_cast<uint16_t>(1000 + i);
        b->spectrum.C1[i] = -9.0f;
        b->spectrum.C2[i] = 0.5f;
        b->spectrum.C3[i] = -0.25f;
        b->spectrum.C4[i] = 1.0f;
    }
    for (int i = 0; i < 400; ++i)
        b->scaled.ast[i] = static_cast<uint16_t>(2000 + i);
    return b;
}

// The values begin at offset 42 and two bytes follow them, which makes 2n + 44 bytes: 140 for 48
// frequencies and 186 for 71. Kind 3 takes its limits from the AST half of the bands. Checking the
// first and the last value of the ramp pins both the start and the length of the data.
TEST(ProcessedRecords, EnergySpectrumPerKind)
{
    auto b = MakeBurst(WAVE_SPEC_PRESSURE_VALID | WAVE_SPEC_VELOCITY_VALID | WAVE_SPEC_AST_VALID);
    struct Case {
        int kind;
        int n;
        uint16_t start, end;
        uint32_t scale;
        uint16_t first;
    } cases[] = {
        {0, 48, 20, 490, 1, 0},        // a maximum of 0 is written as 1
        {1, 48, 20, 490, 5000, 1000},
        {3, 71, 100, 800, 1, 2000},
    };
    for (const Case& c : cases) {
        const auto rec = skb::EnergySpectrumRecord(kClock, c.kind, b->spectrum, b->scaled, b->bands);
        ExpectSealed(rec, 0x62, 2 * static_cast<size_t>(c.n) + 44);
        const uint8_t* p = rec.data();
        EXPECT_EQ(p[10], c.kind);
        EXPECT_EQ(bytes::U16(p, 12), c.n);
        EXPECT_EQ(bytes::U16(p, 14), c.start);
        EXPECT_EQ(bytes::U16(p, 16), c.end);
        EXPECT_EQ(bytes::U16(p, 18), 10);
        EXPECT_EQ(bytes::U32(p, 38), c.scale);
        EXPECT_EQ(bytes::U16(p, 42), c.first);
        EXPECT_EQ(bytes::U16(p, 42 + 2 * (static_cast<size_t>(c.n) - 1)), c.first + c.n - 1);
    }
}

TEST(ProcessedRecords, EnergySpectrumLeavesOutMissingKindsAndHoldsCounts)
{
    auto b = MakeBurst(WAVE_SPEC_VELOCITY_VALID);
    // Kinds 0 and 3 have no bit in the mask, and kind 2 yields no record either. The builder
    // reports this with an empty vector.
    EXPECT_TRUE(skb::EnergySpectrumRecord(kClock, 0, b->spectrum, b->scaled, b->bands).empty());
    EXPECT_TRUE(skb::EnergySpectrumRecord(kClock, 3, b->spectrum, b->scaled, b->bands).empty());
    EXPECT_TRUE(skb::EnergySpectrumRecord(kClock, 2, b->spectrum, b->scaled, b->bands).empty());
    EXPECT_FALSE(skb::EnergySpectrumRecord(kClock, 1, b->spectrum, b->scaled, b->bands).empty());

    // The count follows the stored band, up to what the format holds; the library's own count
    // only says how many of its values there are, and never reads past its arrays.
    b->spectrum.validMask = WAVE_SPEC_VELOCITY_VALID | WAVE_SPEC_AST_VALID;
    // These counts are out of range in both directions. The velocity record still has the 48
    // values of its band, and the negative AST count is taken as no values.
    b->spectrum.nFreq = 5000;
    b->spectrum.nFreqAst = -3;
    EXPECT_EQ(skb::EnergySpectrumRecord(kClock, 1, b->spectrum, b->scaled, b->bands).size(), 2u * 48 + 44);
    skb::StoredBands wide = b->bands;
    // The band alone would ask for (60000 - 20) / 10 + 1 = 5999 frequencies, so the cap of 200
    // decides. Element 199 of the velocity ramp is 1199, the last one in the array.
    wide.end = 60000;
    const auto capped = skb::EnergySpectrumRecord(kClock, 1, b->spectrum, b->scaled, wide);
    ASSERT_EQ(capped.size(), 2u * 200 + 44);
    EXPECT_EQ(bytes::U16(capped.data(), 42 + 2 * 199), 1199);
    EXPECT_EQ(skb::FourierSpectrumRecord(kClock, 3, b->spectrum, wide).size(), 8u * 200 + 32);
    // No AST values from the library: the stored band's 71 frequencies are all missing.
    const auto ast = skb::EnergySpectrumRecord(kClock, 3, b->spectrum, b->scaled, b->bands);
    ASSERT_EQ(ast.size(), 2u * 71 + 44);
    for (int i = 0; i < 71; ++i)
        EXPECT_EQ(bytes::U16(ast.data(), 42 + 2 * static_cast<size_t>(i)), 0xFFFF) << i;
}

// The band gives (290 - 70) / 10 + 1 = 23, so index 21 is the last computed value and index 22 has
// to be filled with the missing mark: 0xFFFF in the energy record, 0x8000 in the signed Fourier
// series.
TEST(ProcessedRecords, StoredBandGivesTheCountAndMissingValuesBeyondTheLibrarys)
{
    // 0.07 to 0.29 Hz at 0.01 Hz: 23 stored frequencies where the library computed 22.
    auto b = MakeBurst(WAVE_SPEC_VELOCITY_VALID);
    b->spectrum.nFreq = 22;
    const skb::StoredBands band{70, 290, 10, 100, 800};
    const auto energy = skb::EnergySpectrumRecord(kClock, 1, b->spectrum, b->scaled, band);
    ASSERT_EQ(energy.size(), 2u * 23 + 44);
    EXPECT_EQ(bytes::U16(energy.data(), 12), 23);
    EXPECT_EQ(bytes::U16(energy.data(), 42 + 2 * 21), 1021);
    EXPECT_EQ(bytes::U16(energy.data(), 42 + 2 * 22), 0xFFFF);
    const auto fourier = skb::FourierSpectrumRecord(kClock, 3, b->spectrum, band);
    ASSERT_EQ(fourier.size(), 8u * 23 + 32);
    EXPECT_EQ(bytes::U16(fourier.data(), 12), 23);
    const uint16_t computed[4] = {0x8000, 16383, static_cast<uint16_t>(-8191), 32767};
    for (size_t s = 0; s < 4; ++s) {
        // The series lie one after the other, 23 words each, so series s starts at 30 + 46 x s.
        // The distance between them follows the stored count, not the library's 22.
        EXPECT_EQ(bytes::U16(fourier.data(), 30 + 2 * 23 * s + 2 * 21), computed[s]) << s;
        EXPECT_EQ(bytes::U16(fourier.data(), 30 + 2 * 23 * s + 2 * 22), 0x8000) << s;
    }
    // A band without a step gives no count of its own: the library's stands.
    const skb::StoredBands unstepped{70, 290, 0, 100, 800};
    EXPECT_EQ(bytes::U16(skb::EnergySpectrumRecord(kClock, 1, b->spectrum, b->scaled, unstepped).data(), 12), 22);
}

// A record holds four series of n words behind a 30-byte header, with two bytes at the end: 8n +
// 32. Since each series is constant, checking its first and last word shows a series that begins
// too early or ends too late. The coefficients are scaled by 32767, so -0.25 gives -8191.75, cut
// to -8191.
TEST(ProcessedRecords, FourierSeriesInOrder)
{
    auto b = MakeBurst(WAVE_SPEC_VELOCITY_VALID);
    const auto rec = skb::FourierSpectrumRecord(kClock, 2, b->spectrum, b->bands);
    ExpectSealed(rec, 0x63, 8 * 48 + 32);
    const uint8_t* p = rec.data();
    EXPECT_EQ(p[10], 0);
    EXPECT_EQ(p[11], 2);
    EXPECT_EQ(bytes::U16(p, 12), 48);
    EXPECT_EQ(bytes::U16(p, 14), 20);
    EXPECT_EQ(bytes::U16(p, 16), 490);
    const uint16_t want[4] = {0x8000, 16383, static_cast<uint16_t>(-8191), 32767};
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(bytes::U16(p, 30 + 2 * 48 * s), want[s]) << s;
        EXPECT_EQ(bytes::U16(p, 30 + 2 * 48 * s + 2 * 47), want[s]) << s;
    }
}

// A count of n stands for 2n AST distances followed by n pressures, which makes 6n + 26 bytes.
// With n = 4 the distances start at 24 and the pressures at 24 + 16 = 40. The offset itself is
// stored at 22 in hundredths.
TEST(ProcessedRecords, DistanceSeriesLessTheOffset)
{
    auto series = std::make_unique<WavePreProcessData>();
    const float o = 0.25f;
    for (int i = 0; i < 4096; ++i)
        series->astSeries[i] = 10.0f + 0.25f * static_cast<float>(i);
    for (int i = 0; i < 2048; ++i)
        series->pressure[i] = 20.0f;
    // The offset has to come off before the test for a missing value: -8.75 - 0.25 is exactly -9.
    // Testing first would give the opposite result for this sample and for the pressure below.
    series->astSeries[1] = -9.0f + o;    // missing once the offset is taken off
    series->pressure[2] = -9.0f;         // not missing: -9.25 clamps at 0

    const auto rec = skb::DistanceSeriesRecord(kClock, *series, o, 4);
    ExpectSealed(rec, 0x67, 6 * 4 + 26);
    const uint8_t* p = rec.data();
    EXPECT_EQ(bytes::U16(p, 10), 4);
    EXPECT_EQ(bytes::U16(p, 22), 25);
    EXPECT_EQ(bytes::U16(p, 24), 9750);       // (10 - 0.25) x 1000
    EXPECT_EQ(bytes::U16(p, 26), 0xFFFF);
    EXPECT_EQ(bytes::U16(p, 24 + 2 * 7), 11500);
    EXPECT_EQ(bytes::U16(p, 24 + 16), 19750);
    EXPECT_EQ(bytes::U16(p, 24 + 16 + 4), 0);

    // The count is held between 0 and 2048, the number of pressures available; the 4096 distances
    // are two for each of them. A count of -1 leaves a record with header and end only.
    EXPECT_EQ(skb::DistanceSeriesRecord(kClock, *series, o, 5000).size(), 6u * 2048 + 26);
    EXPECT_EQ(skb::DistanceSeriesRecord(kClock, *series, o, -1).size(), 26u);
}

// Multiplying by 100 and cutting off the fraction would store 28 for a header word of 29. The
// conversion has to round to the nearest whole number, up to the largest word, 65535.
TEST(ProcessedRecords, DistanceSeriesOffsetWordGivesTheHeaderWordBack)
{
    auto series = std::make_unique<WavePreProcessData>();
    // Offsets come from header words in hundredths of a metre; 0.29 x 100 in single
    // precision is just below 29.
    for (int word : {0, 1, 29, 57, 58, 113, 1000, 65535}) {
        const float o = static_cast<float>(word) * 0.01f;
        const auto rec = skb::DistanceSeriesRecord(kClock, *series, o, 1);
        EXPECT_EQ(bytes::U16(rec.data(), 22), word) << word;
    }
}

// The two byte buffers that the current record is built from. They start out zeroed, so planes
// that a test does not fill read as 0.
struct QualityOutput {
    std::array<uint8_t, skb::kQualityFlagsBytes> flags{};
    std::array<uint8_t, skb::kQualityResultBytes> result{};
};

// Makes a raw record with just the parts the builder copies: the id, the clock at 4 and a word at
// 10 that may serve as milliseconds. A size under 10 leaves out the clock and one under 12 the
// word, which gives cut-off records; the size must be at least 2.
std::vector<uint8_t> RawRecord(uint8_t id, size_t size)
{
    std::vector<uint8_t> raw(size, 0);
    raw[0] = 0xA5;
    raw[1] = id;
    if (size >= 10)
        std::memcpy(raw.data() + 4, &kClock, 6);
    if (size >= 12)
        bytes::PutU16(raw.data(), 10, 0x1234);
    return raw;
}

// The library's planes always have room for 128 cells per beam, while the record packs only the
// cells in use. Beam 2, cell 24 therefore moves from element 2 x 128 + 24 = 280 to element 74. The
// size is 14 + 7 x 75 + 8 x 25 = 739, one pad byte to make it even, and two bytes at the end, 742
// in total.
TEST(ProcessedRecords, ProcessedCurrentLayout)
{
    auto q = std::make_unique<QualityOutput>();
    // Beam b, cell c of the library's [4][128] arrays.
    for (size_t b = 0; b < 4; ++b) {
        for (size_t c = 0; c < 128; ++c) {
            const size_t i = b * 128 + c;
            // A plane of 4 x 128 floats takes 2048 bytes, so the per-beam planes start at 0, 2048
            // and 4096, and the per-cell values follow from 6144 in steps of 512.
            bytes::PutF32(q->result.data(), 4 * i, -100.7f * static_cast<float>(b + 1));  // plane 1
            bytes::PutF32(q->result.data(), 2048 + 4 * i, 10.0f * static_cast<float>(b) + 0.5f);
            bytes::PutF32(q->result.data(), 4096 + 4 * i, -9.0f);
            bytes::PutU32(q->flags.data(), 4 * i, 0x100u | static_cast<uint32_t>(b));
        }
    }
    for (size_t c = 0; c < 128; ++c) {
        bytes::PutF32(q->result.data(), 6144 + 4 * c, -9.0f);
        bytes::PutF32(q->result.data(), 6656 + 4 * c, 1.5f);
        bytes::PutF32(q->result.data(), 7168 + 4 * c, 0.002f * static_cast<float>(c));
        bytes::PutU32(q->flags.data(), 2048 + 4 * c, static_cast<uint32_t>(c));
        // This plane starts at 7808, not directly behind the previous one, which ends at 7168 +
        // 512 = 7680.
        bytes::PutU32(q->result.data(), 7808 + 4 * c, c % 2 ? 1u : 3u);
    }
    const auto raw = RawRecord(REC_PROFILE, 200);
    const auto rec = skb::ProcessedCurrentRecord(raw, 3, 25, q->flags, q->result);
    ExpectSealed(rec, 0x6A, 742);   // 25 x 29 + 16 + 1
    const uint8_t* p = rec.data();
    EXPECT_EQ(bytes::U16(p, 10), 0);   // milliseconds only for 0x2A and 0x2B
    EXPECT_EQ(p[12], 3);
    EXPECT_EQ(p[13], 25);
    const size_t BC = 75, C = 25;
    // Beam 2, cell 24 is element 2 x 25 + 24 = 74 of the beam-major arrays.
    EXPECT_EQ(bytes::I16(p, 14 + 2 * 74), -302);                 // -302.1 truncated toward zero
    EXPECT_EQ(bytes::U16(p, 14 + 2 * BC + 2 * 74), 2050);        // 20.5 dB x 100
    EXPECT_EQ(bytes::U16(p, 14 + 4 * BC + 2 * 74), 0xFFFF);
    EXPECT_EQ(p[14 + 6 * BC + 74], 2);                           // low byte of the flag
    EXPECT_EQ(bytes::I16(p, 14 + 2 * 25), -201);                 // beam 1, cell 0
    // Per beam and cell there are three words and one byte, 7 bytes, so the per-cell part starts
    // at 14 + 525 = 539. Its planes are again three of words, then two of bytes.
    const size_t cell = 14 + 7 * BC;
    EXPECT_EQ(bytes::U16(p, cell + 2 * 24), 0xFFFF);
    EXPECT_EQ(bytes::U16(p, cell + 2 * C + 2 * 24), 150);
    EXPECT_EQ(bytes::U16(p, cell + 4 * C + 2 * 24), 48);
    EXPECT_EQ(p[cell + 6 * C + 24], 24);
    EXPECT_EQ(p[cell + 7 * C + 24], 3);
    EXPECT_EQ(p[cell + 7 * C + 23], 1);
    EXPECT_EQ(p[cell + 8 * C], 0);   // pad byte
}

// Two beams and four cells give 4 x (7 x 2 + 8) = 4 x 22 data bytes, an even number that needs no
// padding.
TEST(ProcessedRecords, ProcessedCurrentMillisecondsAndLimits)
{
    auto q = std::make_unique<QualityOutput>();
    for (uint8_t id : {REC_HR_PROFILE, REC_XB3RP_PROFILE}) {
        const auto rec = skb::ProcessedCurrentRecord(RawRecord(id, 120), 2, 4, q->flags, q->result);
        ASSERT_EQ(rec.size(), 4u * 22 + 16);
        EXPECT_EQ(bytes::U16(rec.data(), 10), 0x1234);
        EXPECT_TRUE(IsRecordValid(rec.data(), rec.size()));
    }
    // A raw record cut before its clock leaves clock and milliseconds 0.
    const auto shortRec = skb::ProcessedCurrentRecord(RawRecord(REC_HR_PROFILE, 8), 1, 1, q->flags, q->result);
    ASSERT_EQ(shortRec.size(), 32u);
    for (size_t i = 4; i < 12; ++i)
        EXPECT_EQ(shortRec[i], 0) << i;
    // Beams must lie in 1 to 4 and cells in 1 to 128. The pairs step just over each limit, and the
    // result is an empty record.
    for (auto [beams, cells] : {std::pair{0, 10}, {5, 10}, {3, 0}, {3, 129}})
        EXPECT_TRUE(skb::ProcessedCurrentRecord(RawRecord(REC_PROFILE, 200), beams, cells, q->flags, q->result).empty());
}

// The velocity words convert as the checked conversion does: truncation toward zero, saturation at
// both limits, NaN as 0.
TEST(ProcessedRecords, ProcessedCurrentVelocityConversion)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 0.99f, -0.99f, -9.0f, 1234.7f, -1234.7f, 32766.9f, 32767.0f, 32767.5f,
                            32768.0f, 40000.0f, -32767.9f, -32768.0f, -32768.5f, -32769.0f, -40000.0f, 1e30f,
                            -1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min(), 0.5f, -1.5f};
    constexpr size_t n = std::size(values);
    auto q = std::make_unique<QualityOutput>();
    for (size_t c = 0; c < n; ++c)
        bytes::PutF32(q->result.data(), 512 + 4 * c, values[c]); // beam 1
    const auto rec = skb::ProcessedCurrentRecord(RawRecord(REC_PROFILE, 200), 2, static_cast<int>(n), q->flags, q->result);
    ASSERT_FALSE(rec.empty());
    for (size_t c = 0; c < n; ++c)
        EXPECT_EQ(bytes::I16(rec.data(), 14 + 2 * (n + c)), CheckedFloatToInt<int16_t>(values[c])) << values[c];
}

// A kept buffer gives the bytes of a fresh record whatever it held before: a longer record, the
// milliseconds of a 0x2A record, filler in the pad byte.
TEST(ProcessedRecords, ProcessedCurrentIntoAKeptBuffer)
{
    auto q = std::make_unique<QualityOutput>();
    for (size_t i = 0; i < q->result.size(); i += 4)
        bytes::PutF32(q->result.data(), i, 0.25f * static_cast<float>(i % 997));
    for (size_t i = 0; i < q->flags.size(); ++i)
        q->flags[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> kept;
    struct Step {
        uint8_t id;
        int beams, cells;
    };
    // The first step is the largest, so later records must shrink the buffer and overwrite old
    // content. One beam with one cell and three beams with 25 cells have odd data sizes, 15 and
    // 725, and so exercise the pad byte. The step with 0 beams must leave the buffer empty.
    for (const Step& step : {Step{REC_HR_PROFILE, 4, 128}, Step{REC_PROFILE, 1, 1}, Step{REC_HR_PROFILE, 3, 25},
                             Step{REC_PROFILE, 2, 7}, Step{REC_PROFILE, 0, 7}, Step{REC_PROFILE, 3, 40}}) {
        SCOPED_TRACE(step.cells);
        // Filling the old content with 0xEE makes any byte the builder forgets to write differ
        // from the new record.
        std::fill(kept.begin(), kept.end(), 0xEE);
        const auto raw = RawRecord(step.id, 200);
        const bool built = skb::BuildProcessedCurrentRecord(raw, step.beams, step.cells, q->flags, q->result, kept);
        const auto fresh = skb::ProcessedCurrentRecord(raw, step.beams, step.cells, q->flags, q->result);
        EXPECT_EQ(!fresh.empty(), built);
        EXPECT_EQ(fresh, kept);
    }
}

// Built in place, the record fills exactly its size, whatever the bytes there held; a place of
// another size is refused and left as it was.
TEST(ProcessedRecords, ProcessedCurrentInPlace)
{
    auto q = std::make_unique<QualityOutput>();
    for (size_t i = 0; i < q->result.size(); i += 4)
        bytes::PutF32(q->result.data(), i, -0.37f * static_cast<float>(i % 1013));
    for (size_t i = 0; i < q->flags.size(); ++i)
        q->flags[i] = static_cast<uint8_t>(i * 13);
    for (auto [beams, cells] : {std::pair{1, 1}, {3, 40}, {3, 25}, {4, 128}, {2, 127}, {4, 9}}) {
        SCOPED_TRACE(cells);
        const auto raw = RawRecord(REC_XB3RP_PROFILE, 300);
        const auto fresh = skb::ProcessedCurrentRecord(raw, beams, cells, q->flags, q->result);
        const size_t size = skb::ProcessedCurrentRecordBytes(beams, cells);
        ASSERT_EQ(size, fresh.size());
        // One byte more than needed serves both as the place that is too long and, later, as a
        // guard behind a place of the right size.
        std::vector<uint8_t> place(size + 1, 0xEE);
        EXPECT_FALSE(skb::PutProcessedCurrentRecord(raw, beams, cells, q->flags, q->result, place));
        EXPECT_FALSE(skb::PutProcessedCurrentRecord(raw, beams, cells, q->flags, q->result,
                                                    std::span<uint8_t>(place).first(size - 1)));
        // Both refusals must happen before the first write, since even a header byte would replace
        // an 0xEE.
        EXPECT_EQ(place, std::vector<uint8_t>(size + 1, 0xEE));
        ASSERT_TRUE(skb::PutProcessedCurrentRecord(raw, beams, cells, q->flags, q->result,
                                                   std::span<uint8_t>(place).first(size)));
        EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), place.begin()));
        EXPECT_EQ(place[size], 0xEE);
    }
    // A size of 0 marks an invalid pair of beams and cells, so callers can tell it from a real
    // record, which has at least 32 bytes.
    for (auto [beams, cells] : {std::pair{0, 10}, {5, 10}, {3, 0}, {3, 129}})
        EXPECT_EQ(skb::ProcessedCurrentRecordBytes(beams, cells), 0u);
}

} // namespace
