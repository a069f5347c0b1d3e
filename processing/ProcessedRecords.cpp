/*
 * Turns the results of wave and current processing into finished binary records. A wave builder
 * takes its size from the record id and the count of values, starts from a zero-filled buffer,
 * puts scaled fields at fixed byte offsets and seals the record last, since the checksum covers
 * all that precedes it. Where configured band limits give a count, that count rather than the
 * library's sets the length of a spectrum. The current record is written straight into the
 * caller's buffer instead, converting whole rows in blocks of eight; its two vector-returning or
 * vector-filling variants end in that same function. Nothing is kept between calls.
 */
#include "processing/ProcessedRecords.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "processing/ProcessedFields.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace skb {

namespace {

using fields::IsMissing;

constexpr int kMaxFreq = 200;
constexpr int kMaxFreqAst = 400;
constexpr int kMaxSamples = 2048;
// Also the row length of the quality library's arrays, so it sets the byte stride between beams;
// PutBlocks needs it to be a multiple of the block size.
constexpr size_t kMaxCells = 128;

// A zero-filled record of the given size with its sync byte, id and size word.
std::vector<uint8_t> NewRecord(uint8_t id, int size)
{
    // The zero fill matters: the builders skip some bytes, such as byte 10 of the Fourier record,
    // and these reach the file as 0.
    std::vector<uint8_t> rec(static_cast<size_t>(size), 0);
    bytes::PutU8(rec.data(), 0, 0xA5);
    bytes::PutU8(rec.data(), 1, id);
    // The size is stored in 16-bit words, so a record of 100 bytes stores 50.
    bytes::PutU16(rec.data(), 2, static_cast<uint16_t>(size / 2));
    return rec;
}

// The digits go in as they stand, in the order of the array below, to bytes 4 to 9. The current
// record copies the same six bytes from its raw record instead.
void PutClock(std::vector<uint8_t>& rec, const BcdClock& clock)
{
    const BYTE fields[6] = {clock.minute, clock.second, clock.day, clock.hour, clock.year, clock.month};
    std::copy(fields, fields + 6, rec.begin() + 4);
}

// Writes the checksum over every word but the last into the last word.
void Seal(std::vector<uint8_t>& rec)
{
    // Call this after the last field is written; a later change to the record would leave the
    // checksum stale. The last word is left out of the sum because it receives the result.
    const int words = static_cast<int>(rec.size() / 2);
    bytes::PutU16(rec.data(), rec.size() - 2, RecordChecksum(rec.data(), words - 1));
}

// The library's records are packed, so their members may lie at any address: read them by
// value, and array elements through memcpy, never through a typed pointer or reference.
int NormalCount(const WaveSpectrum& s)
{
    // The copy is needed because clamp takes its arguments by reference, which a packed member may
    // not allow. A negative count becomes 0 and 250 becomes 200, so later reads stay inside the
    // arrays.
    const int32_t n = s.nFreq;
    return std::clamp<int>(n, 0, kMaxFreq);
}

int AstCount(const WaveSpectrum& s)
{
    const int32_t n = s.nFreqAst;
    return std::clamp<int>(n, 0, kMaxFreqAst);
}

// The index counts elements, not bytes, and is not checked here: callers keep it below the clamped
// count of the array.
template <typename T>
T Element(const void* array, int i)
{
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(array) + sizeof(T) * static_cast<size_t>(i), sizeof(T));
    return v;
}

// The record's count of frequencies: (end - start) / step + 1 of the stored thousandths, up to
// what the format holds. A band that gives no count (no step, end before start) falls back to
// the library's count.
int StoredCount(uint16_t start, uint16_t end, uint16_t step, int libraryCount, int cap)
{
    // This test also guards the division below. The fallback count has already been clamped by the
    // callers.
    if (step == 0 || end < start)
        return libraryCount;
    // Both limits are included and a remainder is dropped: 20 to 990 by 10 gives 97 + 1 = 98, and
    // so does 20 to 995. Equal limits give 1.
    return std::min((end - start) / step + 1, cap);
}

// The energy and Fourier records hold their band limits at the same offsets, so both use this.
void PutBandFields(std::vector<uint8_t>& rec, uint16_t start, uint16_t end, uint16_t step)
{
    bytes::PutU16(rec.data(), 14, start);
    bytes::PutU16(rec.data(), 16, end);
    bytes::PutU16(rec.data(), 18, step);
}

// The record's words are little-endian like the host's, so runs of them are copied as they stand.
static_assert(std::endian::native == std::endian::little);

// The first n values of a row of kMaxCells at src (any alignment), each of kValueBytes, converted
// into n words at dst. The row is read in whole blocks, which it always holds; only the first n
// words are stored.
template <typename Word, size_t kValueBytes, typename Block>
void PutBlocks(uint8_t* dst, const uint8_t* src, size_t n, Block block)
{
    constexpr size_t kBlock = fields::kBlock;
    static_assert(kMaxCells % kBlock == 0);
    // With n = 20 the blocks start at 0, 8 and 16; the last one reads values 16 to 23 but stores
    // only four words.
    for (size_t at = 0; at < n; at += kBlock) {
        Word out[kBlock];
        block(src + kValueBytes * at, out);
        // A short last block must not spill over: when the last beam of one plane is written, the
        // words after it already hold the first beam of the next plane.
        if (n - at >= kBlock)
            std::memcpy(dst + sizeof(Word) * at, out, sizeof out);
        else
            std::memcpy(dst + sizeof(Word) * at, out, sizeof(Word) * (n - at));
    }
}

void PutScaledU16(uint8_t* dst, const uint8_t* src, size_t n, float scale)
{
    PutBlocks<uint16_t, 4>(dst, src, n, [scale](const uint8_t* in, uint16_t* out) {
        fields::ScaledU16Block(in, scale, out);
    });
}

// Unlike the scaled form, this one has no missing marker: -9 is stored as the number -9, and NaN
// as 0.
void PutCheckedI16(uint8_t* dst, const uint8_t* src, size_t n)
{
    PutBlocks<int16_t, 4>(dst, src, n, [](const uint8_t* in, int16_t* out) { fields::CheckedI16Block(in, out); });
}

// The low bytes of the first n 32-bit words of a row of kMaxCells at src into n bytes at dst.
void PutLowBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    // Anything above the low eight bits is dropped: 0x0102 gives 0x02.
    PutBlocks<uint8_t, 4>(dst, src, n, [](const uint8_t* in, uint8_t* out) { fields::LowBytesBlock(in, out); });
}

} // namespace

// Shares the block conversions' arithmetic, so a single value and a row encode alike.
uint16_t ScaledU16(float v, float scale) { return fields::ScaledU16(v, scale); }

uint32_t ScaledU32(float v, float scale)
{
    // The marker is tested on the unscaled value; after scaling by 1000 it would be -9000 and no
    // longer match.
    if (IsMissing(v))
        return 0xFFFFFFFFu;
    // Going through 64 bits keeps results from 2^31 up to 2^32 - 1, such as 3000000 x 1000, which
    // a signed 32-bit step could not hold.
    return static_cast<uint32_t>(CheckedFloatToInt<int64_t>(v * scale));
}

uint32_t ScaledI32(float v, float scale)
{
    if (IsMissing(v))
        return 0x80000000u;
    // Negative results are stored in two's complement: -1.5 x 1000 = -1500 gives 0xFFFFFA24.
    return static_cast<uint32_t>(CheckedFloatToInt<int32_t>(v * scale));
}

uint16_t ScaledI16(float v)
{
    if (IsMissing(v))
        return 0x8000;
    // Coefficients from -1 to 1 fit a signed word: 0.5 gives 16383 and -0.5 gives -16383, stored
    // as 0xC001. Beyond that range only the low 16 bits remain.
    return static_cast<uint16_t>(CheckedFloatToInt<int32_t>(v * 32767.0f));
}

void MeanCurrentSpeedDirection(const MeanBurstCurrent& current, float& speed, float& direction)
{
    // In this case the two values already are speed and direction, so they pass through unchanged.
    if (current.mode != 0) {
        speed = current.value1;
        direction = current.value2;
        return;
    }
    const double u = current.value1, v = current.value2;
    speed = static_cast<float>(std::sqrt(u * u + v * v));
    // Still water gets direction 0 explicitly, because atan2 of 0 and negative zero would give 180
    // degrees.
    if (u == 0.0 && v == 0.0) {
        direction = 0.0f;
        return;
    }
    // East comes first in atan2, so the angle runs clockwise from north: u = 1, v = 0 gives 90,
    // while u = -1, v = 0 gives -90, which becomes 270 below.
    double dir = std::atan2(u, v) * (180.0 / M_PI);
    if (dir < 0.0)
        dir += 360.0;
    direction = static_cast<float>(dir);
}

std::vector<uint8_t> WaveParametersRecord(const BcdClock& clock, uint8_t method, const WavePar& par,
                                          const MeanBurstCurrent& current)
{
    std::vector<uint8_t> rec = NewRecord(REC_WAVE_PARAMS, GetExpectedRecordSize(REC_WAVE_PARAMS, 0, 0));
    uint8_t* p = rec.data();
    PutClock(rec, clock);
    bytes::PutU8(p, 10, static_cast<uint8_t>(par.spectrumType));
    bytes::PutU8(p, 11, method);
    struct Field {
        size_t offset;
        float value;
        float scale;
    };
    // The values are copied out of the packed parameter record here. The gap from offset 34 to 57
    // is filled by the wider fields and counts below. With scale 65535, a UI of 1 is held at
    // 65534, so it cannot be taken for the missing mark 0xFFFF.
    const Field u16[] = {
        {12, par.Hm0, 1000}, {14, par.H3, 1000},  {16, par.H10, 1000},  {18, par.Hmax, 1000},
        {20, par.Tm02, 100}, {22, par.Tp, 100},   {24, par.Tz, 100},    {26, par.DirTp, 100},
        {28, par.SprTp, 100}, {30, par.Mdir, 100}, {32, par.UI, 65535}, {58, par.dirCutoffFrequency, 1000},
        {60, par.T3, 100},   {62, par.T10, 100},  {64, par.Tmax, 100},  {66, par.Hmean, 1000},
    };
    for (const Field& f : u16)
        bytes::PutU16(p, f.offset, ScaledU16(f.value, f.scale));
    // The signed encoding keeps a pressure below zero, which ScaledU16 would turn into 0.
    bytes::PutU32(p, 34, ScaledI32(par.meanPressure, 1000));
    bytes::PutU16(p, 38, static_cast<uint16_t>(par.noDetects));
    bytes::PutU16(p, 40, static_cast<uint16_t>(par.badDetects));
    float speed = 0, direction = 0;
    MeanCurrentSpeedDirection(current, speed, direction);
    bytes::PutU16(p, 42, ScaledU16(speed, 1000));
    bytes::PutU16(p, 44, ScaledU16(direction, 100));
    bytes::PutU32(p, 46, static_cast<uint32_t>(par.errorFlags));
    // Distances take 32 bits because a 16-bit field in thousandths ends at 65.534.
    bytes::PutU32(p, 50, ScaledU32(par.meanAstDistance, 1000));
    bytes::PutU32(p, 54, ScaledU32(par.meanAstDistanceIce, 1000));
    bytes::PutU16(p, 68, static_cast<uint16_t>(par.zeroCrossings));
    Seal(rec);
    return rec;
}

std::vector<uint8_t> BandEstimateRecord(const BcdClock& clock, uint8_t method, const WaveBandEstimate& band)
{
    std::vector<uint8_t> rec = NewRecord(REC_WAVE_BANDS, GetExpectedRecordSize(REC_WAVE_BANDS, 0, 0));
    uint8_t* p = rec.data();
    PutClock(rec, clock);
    bytes::PutU8(p, 10, static_cast<uint8_t>(band.spectrumType));
    bytes::PutU8(p, 11, method);
    bytes::PutU16(p, 12, ScaledU16(band.bandLow, 1000));
    bytes::PutU16(p, 14, ScaledU16(band.bandHigh, 1000));
    bytes::PutU16(p, 16, ScaledU16(band.Hm0, 1000));
    bytes::PutU16(p, 18, ScaledU16(band.Tm02, 100));
    bytes::PutU16(p, 20, ScaledU16(band.Tp, 100));
    bytes::PutU16(p, 22, ScaledU16(band.DirTp, 100));
    bytes::PutU16(p, 24, ScaledU16(band.meanDirection, 100));
    bytes::PutU16(p, 26, ScaledU16(band.SprTp, 100));
    // The cast keeps the low 16 bits and extends their sign over the 32-bit field: a low word of
    // 0x8001 is written as 0xFFFF8001.
    bytes::PutI32(p, 28, static_cast<int16_t>(band.flags));
    Seal(rec);
    return rec;
}

std::vector<uint8_t> EnergySpectrumRecord(const BcdClock& clock, int kind, const WaveSpectrum& spectrum,
                                          const ScaledEnergySpectra& scaled, const StoredBands& bands)
{
    int have = 0; // values the library computed
    int32_t max = 0;
    const void* values = nullptr;
    // Each case picks the count, the scaling maximum and the value array of one kind together; a
    // kind whose valid bit is clear gives an empty record, so callers must check for that before
    // writing.
    switch (kind) {
    case WAVE_SPECTRUM_PRESSURE:
        if (!(spectrum.validMask & WAVE_SPEC_PRESSURE_VALID))
            return {};
        have = NormalCount(spectrum);
        max = scaled.pressureMax;
        values = scaled.pressure;
        break;
    case WAVE_SPECTRUM_VELOCITY:
        if (!(spectrum.validMask & WAVE_SPEC_VELOCITY_VALID))
            return {};
        have = NormalCount(spectrum);
        max = scaled.velocityMax;
        values = scaled.velocity;
        break;
    case WAVE_SPECTRUM_AST:
        if (!(spectrum.validMask & WAVE_SPEC_AST_VALID))
            return {};
        have = AstCount(spectrum);
        max = scaled.astMax;
        values = scaled.ast;
        break;
    default:
        return {};
    }
    const bool ast = kind == WAVE_SPECTRUM_AST;
    // The count may differ from what the library computed. With 98 stored frequencies and 90
    // computed ones, entries 90 to 97 are marked missing and the array is not read there; with
    // more computed than stored, the surplus is left out.
    const int n = ast ? StoredCount(bands.astStart, bands.astEnd, bands.step, have, kMaxFreqAst)
                      : StoredCount(bands.start, bands.end, bands.step, have, kMaxFreq);
    std::vector<uint8_t> rec = NewRecord(REC_ENERGY_SPECTRUM, GetExpectedRecordSize(REC_ENERGY_SPECTRUM, 0, n));
    uint8_t* p = rec.data();
    PutClock(rec, clock);
    bytes::PutU8(p, 10, static_cast<uint8_t>(kind));
    bytes::PutU16(p, 12, static_cast<uint16_t>(n));
    if (ast)
        PutBandFields(rec, bands.astStart, bands.astEnd, bands.step);
    else
        PutBandFields(rec, bands.start, bands.end, bands.step);
    // A maximum of 0 is written as 1, so the stored scale is never 0.
    const uint32_t scale = static_cast<uint32_t>(max);
    bytes::PutU32(p, 38, scale <= 1 ? 1u : scale);
    // Frequencies of the stored band that the library did not compute are missing.
    for (int i = 0; i < n; ++i)
        bytes::PutU16(p, 42 + 2 * static_cast<size_t>(i), i < have ? Element<uint16_t>(values, i) : uint16_t{0xFFFF});
    Seal(rec);
    return rec;
}

std::vector<uint8_t> FourierSpectrumRecord(const BcdClock& clock, uint8_t method, const WaveSpectrum& spectrum,
                                           const StoredBands& bands)
{
    const int have = NormalCount(spectrum);
    const int n = StoredCount(bands.start, bands.end, bands.step, have, kMaxFreq);
    std::vector<uint8_t> rec = NewRecord(REC_FOURIER_SPECTRUM, GetExpectedRecordSize(REC_FOURIER_SPECTRUM, 0, n));
    uint8_t* p = rec.data();
    PutClock(rec, clock);
    bytes::PutU8(p, 11, method);
    bytes::PutU16(p, 12, static_cast<uint16_t>(n));
    PutBandFields(rec, bands.start, bands.end, bands.step);
    // Only the addresses are taken here; the values are read through Element because the arrays
    // may be unaligned.
    const void* series[4] = {spectrum.C1, spectrum.C2, spectrum.C3, spectrum.C4};
    for (size_t s = 0; s < 4; ++s) {
        // The series follow one another, each n words long: with n = 98 the second starts at byte
        // 30 + 2 x 98 = 226. Frequencies beyond the library's count get the missing mark 0x8000.
        for (int i = 0; i < n; ++i) {
            const uint16_t v = i < have ? ScaledI16(Element<float>(series[s], i)) : uint16_t{0x8000};
            bytes::PutU16(p, 30 + 2 * (s * static_cast<size_t>(n) + static_cast<size_t>(i)), v);
        }
    }
    Seal(rec);
    return rec;
}

std::vector<uint8_t> DistanceSeriesRecord(const BcdClock& clock, const WavePreProcessData& series, float offset,
                                          int samples)
{
    // Clamping comes before the size is worked out, so a negative count gives a record without
    // samples and the reads below stay within 2048 samples.
    const int n = std::clamp(samples, 0, kMaxSamples);
    std::vector<uint8_t> rec = NewRecord(REC_DIST_SERIES_AB, GetExpectedRecordSize(REC_DIST_SERIES_AB, 0, n));
    uint8_t* p = rec.data();
    PutClock(rec, clock);
    bytes::PutU16(p, 10, static_cast<uint16_t>(n));
    // The offset comes from a header word in hundredths of a metre: rounding gives that word
    // back, where truncating o x 100 lost 0.01 for some words.
    bytes::PutU16(p, 22, static_cast<uint16_t>(CheckedRoundToInt<int32_t>(static_cast<double>(offset) * 100.0)));
    // Two surface-track values a sample precede the pressures: with n = 1024 they fill bytes 24 to
    // 4119 and pressure starts at 4120.
    const size_t n2 = 2 * static_cast<size_t>(n);
    for (size_t i = 0; i < n2; ++i)
        bytes::PutU16(p, 24 + 2 * i, ScaledU16(Element<float>(series.astSeries, static_cast<int>(i)) - offset, 1000));
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
        bytes::PutU16(p, 24 + 2 * n2 + 2 * i,
                      ScaledU16(Element<float>(series.pressure, static_cast<int>(i)) - offset, 1000));
    Seal(rec);
    return rec;
}

size_t ProcessedCurrentRecordBytes(int beams, int cells)
{
    // The upper limits match the library's four rows of 128 cells, so accepted dimensions never
    // index past them.
    if (beams < 1 || beams > 4 || cells < 1 || cells > static_cast<int>(kMaxCells))
        return 0;
    return static_cast<size_t>(GetExpectedRecordSize(REC_PROCESSED_CURRENT, static_cast<unsigned>(beams),
                                                     static_cast<unsigned>(cells)));
}

bool PutProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                               std::span<const uint8_t, kQualityFlagsBytes> flags,
                               std::span<const uint8_t, kQualityResultBytes> result, std::span<uint8_t> rec)
{
    const size_t size = ProcessedCurrentRecordBytes(beams, cells);
    // Refusing here, before the first write, is what leaves the caller's buffer untouched on
    // failure.
    if (size == 0 || rec.size() != size)
        return false;
    const size_t B = static_cast<size_t>(beams), C = static_cast<size_t>(cells);
    uint8_t* p = rec.data();
    bytes::PutU8(p, 0, 0xA5);
    bytes::PutU8(p, 1, REC_PROCESSED_CURRENT);
    bytes::PutU16(p, 2, static_cast<uint16_t>(size / 2));
    // The buffer may hold an earlier record, so fields without a source must be set to 0
    // explicitly rather than skipped.
    if (raw.size() >= 10)
        std::memcpy(p + 4, raw.data() + 4, 6);
    else
        std::memset(p + 4, 0, 6);
    // The length is tested first, so the id byte is read only when it exists.
    const bool milliseconds = raw.size() >= 12 && (raw[1] == REC_HR_PROFILE || raw[1] == REC_XB3RP_PROFILE);
    bytes::PutU16(p, 10, milliseconds ? bytes::U16(raw.data(), 10) : uint16_t{0});
    bytes::PutU8(p, 12, static_cast<uint8_t>(beams));
    bytes::PutU8(p, 13, static_cast<uint8_t>(cells));

    // The library's arrays are [4][128]; the record's are beam-major over B x C.
    const uint8_t* f = flags.data();
    const uint8_t* r = result.data();
    const size_t BC = B * C;
    for (size_t b = 0; b < B; ++b) {
        // Rows are always 128 four-byte values apart, however few cells are in use: beam index 2
        // starts at byte 1024, and a full plane takes 2048 bytes.
        const size_t row = 4 * b * kMaxCells; // byte offset of the beam's row in a plane
        // The record packs its planes tightly. For 3 beams x 20 cells the three word planes start
        // at bytes 14, 134 and 254, the flag bytes at 374 and the per-cell fields at 434.
        PutCheckedI16(p + 14 + 2 * b * C, r + row, C);
        PutScaledU16(p + 14 + 2 * BC + 2 * b * C, r + 2048 + row, C, 100);
        PutScaledU16(p + 14 + 4 * BC + 2 * b * C, r + 4096 + row, C, 100);
        PutLowBytes(p + 14 + 6 * BC + b * C, f + row, C);
    }
    // Three word planes and one byte plane take 7 bytes for each beam and cell. What follows has
    // one value a cell, read from single rows behind the library's per-beam planes.
    const size_t cellBase = 14 + 7 * BC;
    PutScaledU16(p + cellBase, r + 6144, C, 1000);
    PutScaledU16(p + cellBase + 2 * C, r + 6656, C, 100);
    PutScaledU16(p + cellBase + 4 * C, r + 7168, C, 1000);
    PutLowBytes(p + cellBase + 6 * C, f + 2048, C);
    PutLowBytes(p + cellBase + 7 * C, r + 7808, C);
    // The pad byte before the checksum, where the record has one.
    const size_t end = cellBase + 8 * C;
    // The fields end on an odd byte when beams x cells is odd: 3 x 21 gives 14 + 441 + 168 = 623.
    // Where they end right at the checksum, the length is 0 and nothing is cleared.
    std::memset(p + end, 0, size - 2 - end);
    bytes::PutU16(p, size - 2, RecordChecksum(p, static_cast<int>(size / 2) - 1));
    return true;
}

bool BuildProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                                 std::span<const uint8_t, kQualityFlagsBytes> flags,
                                 std::span<const uint8_t, kQualityResultBytes> result, std::vector<uint8_t>& rec)
{
    // Bad dimensions resize to 0, which the call below then refuses, leaving rec empty. Otherwise
    // old bytes may survive the resize, which is harmless only because the call below writes every
    // byte.
    rec.resize(ProcessedCurrentRecordBytes(beams, cells));
    return PutProcessedCurrentRecord(raw, beams, cells, flags, result, rec);
}

std::vector<uint8_t> ProcessedCurrentRecord(std::span<const uint8_t> raw, int beams, int cells,
                                            std::span<const uint8_t, kQualityFlagsBytes> flags,
                                            std::span<const uint8_t, kQualityResultBytes> result)
{
    std::vector<uint8_t> rec;
    // The returned flag can be dropped because a failure leaves the vector empty, and that is the
    // caller's signal.
    BuildProcessedCurrentRecord(raw, beams, cells, flags, result, rec);
    return rec;
}

} // namespace skb
