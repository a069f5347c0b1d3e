/*
 * Turns structs of raw field words into complete binary wave records. Most builders fill a zeroed
 * Payload by record offset and hand its bytes to BuildRecord with the record id; the two sample
 * builders share BuildSample. BuildWaveProcessingRecord instead lays out its sync byte, size word
 * and checksum itself, because its checksum sits and sums differently. Values go in as given,
 * without scaling or range checks, so a test can encode odd ones.
 */
#include "testsupport/WaveRecordBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// Payload bytes (record offset - 4) written little-endian.
struct Payload {
    Bytes b;
    // Leaves out the four bytes before the payload and the two checksum bytes after it: a 24-byte
    // record has 18 payload bytes, offsets 4 to 21. Offsets outside that range make at() throw
    // std::out_of_range; one below 4 wraps to a huge index and throws too.
    explicit Payload(size_t recordSize) : b(recordSize - 6, 0) {}
    void U8(size_t off, uint8_t v) { b.at(off - 4) = v; }
    void U16(size_t off, uint16_t v)
    {
        b.at(off - 4) = static_cast<uint8_t>(v);
        b.at(off - 3) = static_cast<uint8_t>(v >> 8);
    }
    void U32(size_t off, uint32_t v)
    {
        U16(off, static_cast<uint16_t>(v));
        U16(off + 2, static_cast<uint16_t>(v >> 16));
    }
    void Clock(const SYSTEMTIME& t)
    {
        const auto c = EncodeBcdClock(t);
        std::copy(c.begin(), c.end(), b.begin());
    }
};

Bytes BuildSample(uint8_t id, const WaveSampleFields& f)
{
    Payload p(24);
    p.U16(4, f.pressure);
    p.U16(6, f.ast1);
    // The two ids differ at offset 8, one word against two signed bytes, and at offset 2, where
    // 0x36 carries extra1 in place of the size word.
    if (id == 0x30) {
        p.U16(8, f.analog);
    } else {
        p.U8(8, static_cast<uint8_t>(f.extra2));
        p.U8(9, static_cast<uint8_t>(f.extra3));
    }
    // The cast keeps the two's complement bits: -5 becomes 0xFFFB, stored as FB FF.
    for (int i = 0; i < 3; ++i)
        p.U16(10 + 2 * i, static_cast<uint16_t>(f.velocity[i]));
    p.U16(16, f.velocity4OrAst2);
    for (int i = 0; i < 4; ++i)
        p.U8(18 + i, f.amplitude[i]);
    RecordOptions o;
    if (id == 0x36)
        o.sizeWord = static_cast<uint16_t>(f.extra1);
    return BuildRecord(id, p.b, o);
}

} // namespace

Bytes BuildWaveHeaderRecord(const WaveHeaderFields& f)
{
    // Offsets 48 to 53 and 57 are not set below and stay zero.
    Payload p(60);
    p.Clock(f.time);
    p.U16(10, f.samples);
    p.U16(12, f.cellDistance);
    p.U16(14, f.battery);
    p.U16(16, f.soundSpeed);
    p.U16(18, f.heading);
    p.U16(20, static_cast<uint16_t>(f.pitch));
    p.U16(22, static_cast<uint16_t>(f.roll));
    p.U16(24, f.minPressure);
    p.U16(26, f.maxPressure);
    p.U16(28, static_cast<uint16_t>(f.temperature));
    p.U16(30, f.cellSize);
    for (int i = 0; i < 4; ++i) {
        p.U8(32 + i, f.noise[i]);
        p.U16(36 + 2 * i, f.beamMagnitude[i]);
    }
    p.U16(44, f.value44);
    p.U16(46, f.value46);
    p.U16(54, f.offset);
    p.U8(56, f.flags);
    return BuildRecord(0x31, p.b);
}

Bytes BuildWaveSampleRecord(const WaveSampleFields& f) { return BuildSample(0x30, f); }
Bytes BuildWaveSampleExtRecord(const WaveSampleFields& f) { return BuildSample(0x36, f); }

Bytes BuildWaveProcessingRecord(const SYSTEMTIME& time, std::span<const uint8_t> params96,
                                std::span<const uint8_t> spectrumBytes)
{
    if (params96.size() != 96)
        throw std::invalid_argument("the parameter block is 96 bytes");
    // Pads to an even size, then raises it to the minimum: no spectrum gives 106 and so 206, while
    // 101 spectrum bytes give 207 and so 208. The buffer is two bytes longer to hold the checksum.
    size_t declared = 106 + spectrumBytes.size();
    declared = std::max<size_t>(206, declared + (declared & 1));
    Bytes r(declared + 2, 0);
    r[0] = 0xA5;
    r[1] = 0x35;
    // The size is counted in 16-bit words, low byte first: 206 bytes give 103, stored as 67 00.
    r[2] = static_cast<uint8_t>(declared / 2);
    r[3] = static_cast<uint8_t>((declared / 2) >> 8);
    const auto c = EncodeBcdClock(time);
    std::copy(c.begin(), c.end(), r.begin() + 4);
    std::copy(params96.begin(), params96.end(), r.begin() + 10);
    std::copy(spectrumBytes.begin(), spectrumBytes.end(), r.begin() + 106);
    // The checksum follows the declared size and covers the words before the last declared one.
    uint32_t sum = 0xB58C;
    // For 206 declared bytes this sums words 0 to 101, bytes 0 to 203. The size word and clock
    // must already be in place, and only the low 16 bits of the sum are stored.
    for (size_t i = 0; i + 1 < declared / 2; ++i)
        sum += static_cast<uint32_t>(r[2 * i] | (r[2 * i + 1] << 8));
    r[declared] = static_cast<uint8_t>(sum);
    r[declared + 1] = static_cast<uint8_t>(sum >> 8);
    return r;
}

Bytes BuildWaveParamsRecord(const WaveParamsFields& f)
{
    Payload p(80);
    p.Clock(f.time);
    p.U8(10, f.spectrumType);
    p.U8(11, f.method);
    // The position in this array fixes the offset, 12 + 2 * index: tp at index 5 lands at 22, and
    // ui ends just before meanPressure at 34. Reordering or inserting an entry shifts the words
    // after it.
    const uint16_t w12[] = {f.hm0, f.h3, f.h10, f.hmax, f.tm02, f.tp, f.tz, f.dirTp, f.sprTp, f.mdir, f.ui};
    for (size_t i = 0; i < std::size(w12); ++i)
        p.U16(12 + 2 * i, w12[i]);
    p.U32(34, f.meanPressure);
    p.U16(38, f.detects);
    p.U16(40, f.badDetects);
    p.U16(42, f.currentSpeed);
    p.U16(44, f.currentDirection);
    p.U32(46, f.errorFlags);
    p.U32(50, f.meanAst);
    p.U32(54, f.meanAstIce);
    p.U16(58, f.cutoff);
    p.U16(60, f.t3);
    p.U16(62, f.t10);
    p.U16(64, f.tmax);
    p.U16(66, f.hmean);
    p.U16(68, f.zeroCrossings);
    return BuildRecord(0x60, p.b);
}

Bytes BuildWaveBandRecord(const WaveBandFields& f)
{
    Payload p(48);
    p.Clock(f.time);
    p.U8(10, f.spectrumType);
    p.U8(11, f.method);
    // Here sprTp comes after mdir, the reverse of the 0x60 record. The eight words fill offsets 12
    // to 27, up to flags.
    const uint16_t w[] = {f.low, f.high, f.hm0, f.tm02, f.tp, f.dirTp, f.mdir, f.sprTp};
    for (size_t i = 0; i < std::size(w); ++i)
        p.U16(12 + 2 * i, w[i]);
    p.U32(28, static_cast<uint32_t>(f.flags));
    return BuildRecord(0x61, p.b);
}

Bytes BuildEnergySpectrumRecord(const SYSTEMTIME& time, uint8_t kind, uint32_t scale, std::span<const uint16_t> values,
                                std::optional<uint16_t> countWord, uint16_t start, uint16_t end, uint16_t step)
{
    // The 44 is the 42 bytes before the values plus the two checksum bytes.
    Payload p(2 * values.size() + 44);
    p.Clock(time);
    p.U8(10, kind);
    // The record length follows the values even when countWord is given, so a test can make the
    // count disagree with the data; an explicit 0 is written as 0.
    p.U16(12, countWord ? *countWord : static_cast<uint16_t>(values.size()));
    p.U16(14, start);
    p.U16(16, end);
    p.U16(18, step);
    p.U32(38, scale);
    for (size_t i = 0; i < values.size(); ++i)
        p.U16(42 + 2 * i, values[i]);
    return BuildRecord(0x62, p.b);
}

Bytes BuildFourierRecord(const SYSTEMTIME& time, uint8_t method, std::span<const int16_t> a1,
                         std::span<const int16_t> b1, std::span<const int16_t> a2, std::span<const int16_t> b2,
                         std::optional<uint16_t> countWord)
{
    const size_t n = a1.size();
    if (b1.size() != n || a2.size() != n || b2.size() != n)
        throw std::invalid_argument("the four series have one length");
    // 30 bytes before the series, four series of 2 * n bytes, and the checksum word.
    Payload p(8 * n + 32);
    p.Clock(time);
    p.U8(11, method);
    p.U16(12, countWord ? *countWord : static_cast<uint16_t>(n));
    p.U16(14, 20);
    p.U16(16, 490);
    p.U16(18, 10);
    const std::span<const int16_t> series[] = {a1, b1, a2, b2};
    // With n = 3 the series start at 30, 36, 42 and 48, and the record is 56 bytes long.
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < n; ++i)
            p.U16(30 + 2 * (s * n + i), static_cast<uint16_t>(series[s][i]));
    return BuildRecord(0x63, p.b);
}

Bytes BuildDistanceSeriesRecord(uint8_t id, const SYSTEMTIME& time, uint16_t d, uint16_t offsetWord,
                                std::span<const uint16_t> words)
{
    // The length comes from words alone; d is written as given and is not compared with it.
    Payload p(2 * words.size() + 26);
    p.Clock(time);
    p.U16(10, d);
    p.U16(22, offsetWord);
    for (size_t i = 0; i < words.size(); ++i)
        p.U16(24 + 2 * i, words[i]);
    return BuildRecord(id, p.b);
}

} // namespace testsupport
