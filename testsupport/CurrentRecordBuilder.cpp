/*
 * Turns structs of named fields into complete binary records for tests. A builder works out the
 * record's size, fills a zeroed Image at offsets counted from the record's first byte, and
 * finishes through Image::Build, which hands the middle of the image to BuildRecord for framing.
 * Bytes that no field covers stay zero. Code that patches a finished record has to call
 * RefreshChecksum afterwards, as BuildSampleProfile does.
 */
#include "testsupport/CurrentRecordBuilder.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace testsupport {
namespace {

// The whole record as bytes by record offset; Build hands the payload to BuildRecord.
class Image {
public:
    // An odd total is rounded up, because the checksum is summed over whole 16-bit words: 41 bytes
    // become 42, and the spare byte before the checksum stays zero.
    explicit Image(size_t total) : m_b(total + (total & 1), 0) {}

    // at() makes an offset outside the image throw std::out_of_range instead of writing past it;
    // the wider writers end in the same check.
    void U8(size_t off, uint8_t v) { m_b.at(off) = v; }
    void U16(size_t off, uint16_t v)
    {
        m_b.at(off) = static_cast<uint8_t>(v);
        m_b.at(off + 1) = static_cast<uint8_t>(v >> 8);
    }
    void I16(size_t off, int16_t v) { U16(off, static_cast<uint16_t>(v)); }
    void U32(size_t off, uint32_t v)
    {
        U16(off, static_cast<uint16_t>(v));
        U16(off + 2, static_cast<uint16_t>(v >> 16));
    }
    // 24-bit pressure counts: MSB byte, LSW word.
    void Pressure(size_t msb, size_t lsw, uint32_t counts)
    {
        // Bits above the 24th are dropped. 70000 counts (0x11170) put 1 in the MSB byte and 0x1170
        // in the LSW word.
        U8(msb, static_cast<uint8_t>(counts >> 16));
        U16(lsw, static_cast<uint16_t>(counts));
    }
    template <typename T>
    void Words(size_t off, const std::vector<T>& values, size_t count)
    {
        // The shorter length ends the copy: surplus values are ignored, missing ones leave zeros,
        // and a vector of the wrong length cannot spill into the next block.
        for (size_t i = 0; i < std::min(count, values.size()); ++i)
            U16(off + 2 * i, static_cast<uint16_t>(values[i]));
    }
    void Bytes8(size_t off, const std::vector<uint8_t>& values, size_t count)
    {
        for (size_t i = 0; i < std::min(count, values.size()); ++i)
            U8(off + i, values[i]);
    }

    // The first four bytes and the last two of the image are not passed on, so whatever a builder
    // wrote at 2 and 3 is lost unless it hands that word over as sizeWord.
    Bytes Build(uint8_t id, std::optional<SYSTEMTIME> clock, std::optional<uint16_t> sizeWord = {}) const
    {
        RecordOptions options;
        options.clock = clock;
        options.sizeWord = sizeWord;
        const std::span<const uint8_t> payload(m_b.data() + 4, m_b.size() - 6);
        return BuildRecord(id, payload, options);
    }
    uint16_t WordAt(size_t off) const { return static_cast<uint16_t>(m_b[off] | (m_b[off + 1] << 8)); }

private:
    Bytes m_b;
};

// Has to run before sizes are computed or fixed arrays indexed: 4 beams would read past a
// velocity[3], and a negative count would become a huge size_t.
void CheckBeams(int beams, int lo, int hi)
{
    if (beams < lo || beams > hi)
        throw std::invalid_argument("beam count outside the record kind's range");
}

} // namespace

SYSTEMTIME DefaultRecordClock() { return MakeTime(2024, 5, 17, 10, 20, 30); }

void RefreshChecksum(Bytes& record, size_t totalBytes)
{
    const size_t total = totalBytes ? totalBytes : record.size();
    // A total smaller than the vector seals just the record at its start; an odd one would split
    // the last word.
    if (total < 4 || total > record.size() || (total & 1))
        throw std::invalid_argument("record too short for a checksum");
    // The sum starts from 0xB58C, reads words low byte first and stops before the checksum word
    // itself. For a total of 6 it adds the words at 0 and 2, then stores the low 16 bits at 4.
    uint32_t sum = 0xB58C;
    for (size_t i = 0; i + 2 < total; i += 2)
        sum += static_cast<uint32_t>(record[i] | (record[i + 1] << 8));
    record[total - 2] = static_cast<uint8_t>(sum);
    record[total - 1] = static_cast<uint8_t>(sum >> 8);
}

Bytes BuildPointVelocity(const PointVelocityFields& f)
{
    CheckBeams(f.beams, 1, 3);
    // The base covers everything but the three bytes per beam. Three beams of 0x01 need 9 + 32 =
    // 41 bytes, padded to 42, with the checksum at 40.
    const size_t base = f.id == 0x70 ? 68 : (f.id == 0x81 ? 42 : 32);
    const size_t first = f.id == 0x81 ? 40 : 30;
    Image r(3 * static_cast<size_t>(f.beams) + base);
    r.U16(10, f.status);
    r.Pressure(24, 26, f.pressure);
    if (f.id == 0x81)
        r.U16(32, f.ensembleCounter);
    for (int k = 0; k < f.beams; ++k) {
        r.I16(first + 2 * k, f.velocity[k]);
        // Amplitudes follow the velocities actually present, so their start moves with the beam
        // count: 36 for three beams from 30, but 32 for one.
        r.U8(first + 2 * f.beams + k, f.amplitude[k]);
    }
    return r.Build(f.id, f.clock);
}

Bytes BuildPvVelocity(const PvVelocityFields& f)
{
    CheckBeams(f.beams, 1, 3);
    Image r(24);
    r.U8(2, static_cast<uint8_t>(f.analog2));
    r.U8(3, f.counter);
    r.Pressure(4, 6, f.pressure);
    // Byte 5 lies between the pressure's MSB byte and its LSW word, so writing it leaves the
    // pressure intact.
    r.U8(5, static_cast<uint8_t>(f.analog2 >> 8));
    r.U16(8, f.analog1);
    for (int k = 0; k < f.beams; ++k) {
        r.I16(10 + 2 * k, f.velocity[k]);
        r.U8(10 + 2 * f.beams + k, f.amplitude[k]);
        r.U8(10 + 3 * f.beams + k, f.correlation[k]);
    }
    // Bytes 2 and 3 hold analog2's low byte and the counter here, so they travel as the size word;
    // otherwise Build would drop them.
    return r.Build(0x10, std::nullopt, r.WordAt(2));
}

Bytes BuildLvVelocity(const LvVelocityFields& f)
{
    CheckBeams(f.beams, 1, 4);
    if (f.cells < 1 || f.cells > 8)
        throw std::invalid_argument("lab-velocimeter cells are 1..8");
    const size_t bc = static_cast<size_t>(f.beams) * f.cells;
    Image r(4 * bc + 6);
    // Beams - 1 takes the two low bits and cells - 1 the three above, which the limits checked
    // earlier guarantee to fit: 4 beams and 8 cells give 3 | 28 = 31.
    r.U8(2, static_cast<uint8_t>((f.beams - 1) | ((f.cells - 1) << 2)));
    r.U8(3, f.counter);
    r.Words(4, f.velocity, bc);
    r.Bytes8(4 + 2 * bc, f.amplitude, bc);
    r.Bytes8(4 + 3 * bc, f.correlation, bc);
    return r.Build(0x51, std::nullopt, r.WordAt(2));
}

Bytes BuildProfile(const ProfileFields& f)
{
    CheckBeams(f.beams, 1, 4);
    size_t first = 30;
    switch (f.id) {
    case 0x20: case 0x24: case 0x25: case 0x26: case 0x29: first = 118; break;
    case 0x40: first = 28; break;
    default: break;
    }
    const bool compact = f.id == 0x29;
    const size_t bc = static_cast<size_t>(f.beams) * f.cells;
    // A compact cell is one amplitude byte; the others take two velocity bytes and one amplitude
    // byte. With 3 beams and 2 cells, 0x21 needs 30 + 18 + 2 = 50 bytes.
    const size_t cellBytes = compact ? bc : 3 * bc;
    Image r(first + cellBytes + 2);
    r.U16(10, f.status);
    // Stage quality and stage occupy the same bytes as the pressure, so a record gets one or the
    // other, and 0x40 gets neither.
    if (f.id == 0x28) {
        r.U8(24, f.stageQuality);
        r.U16(26, f.stage);
    } else if (f.id != 0x40) {
        r.Pressure(24, 26, f.pressure);
    }
    if (f.id == 0x20) {
        for (int k = 0; k < 4; ++k) {
            r.I16(38 + 2 * k, f.extra1[k]);
            r.I16(30 + 2 * k, f.extra2[k]);
            r.U8(46 + k, f.extra3[k]);
        }
        r.U8(50, f.extra4);
        r.U16(51, f.extra5);
    }
    if (compact) {
        for (int k = 0; k < 4; ++k)
            r.U16(30 + 2 * k, f.compactValue[k]);
        r.U16(38, f.compactBlanking);
        r.U16(40, f.compactCellSize);
        // Velocities given for a compact record are ignored, since it has no block for them.
        r.Bytes8(first, f.amplitude, bc);
    } else {
        r.Words(first, f.velocity, bc);
        r.Bytes8(first + 2 * bc, f.amplitude, bc);
    }
    return r.Build(f.id, f.clock);
}

// The values depend only on the arguments, so an outside check can recompute them. With k = 0,
// value 0 is -1000 counts and value 15 is 2055 % 2001 - 1000 = -946; amplitudes above 255 wrap to
// their low byte.
Bytes BuildSampleProfile(const SYSTEMTIME& clock, int k, int beams, int cells, int amplitudeBase, uint32_t pressure)
{
    ProfileFields f;
    f.clock = clock;
    f.beams = beams;
    f.cells = cells;
    f.pressure = pressure;
    for (int i = 0; i < beams * cells; ++i) {
        f.velocity.push_back(static_cast<int16_t>((i * 137 + k * 51) % 2001 - 1000));
        f.amplitude.push_back(static_cast<uint8_t>(amplitudeBase + i * 7 + k));
    }
    Bytes r = BuildProfile(f);
    // ProfileFields has no members for these offsets, so they are patched into the finished
    // record, which makes its checksum stale until RefreshChecksum runs.
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15000);
    bytes::PutI16(r.data(), 18, static_cast<int16_t>(1234 + 100 * k));
    r[25] = static_cast<uint8_t>(0x80 + k);
    RefreshChecksum(r);
    return r;
}

Bytes BuildHrProfile(const HrProfileFields& f)
{
    CheckBeams(f.beams, 1, 4);
    const size_t bc = static_cast<size_t>(f.beams) * f.cells;
    // 54 bytes precede the cells and 2 follow them; each cell of a beam takes 4, so 3 beams and 1
    // cell make 68 bytes.
    Image r(4 * bc + 56);
    r.Pressure(24, 26, f.pressure);
    r.U8(25, f.flags25);
    r.U8(34, f.lag2Count);
    r.U8(35, static_cast<uint8_t>(f.cells));
    // The lag 2 block has three fixed slots per quantity, whatever the beam count.
    for (int i = 0; i < 3; ++i) {
        r.I16(36 + 2 * i, f.lag2Velocity[i]);
        r.U8(42 + i, f.lag2Amplitude[i]);
        r.U8(45 + i, f.lag2Correlation[i]);
    }
    r.I16(48, f.cellSizeMm);
    r.I16(50, f.blankingMm);
    r.Words(54, f.velocity, bc);
    r.Bytes8(54 + 2 * bc, f.amplitude, bc);
    r.Bytes8(54 + 3 * bc, f.correlation, bc);
    return r.Build(0x2A, f.clock);
}

Bytes BuildXb3rpProfile(const Xb3rpProfileFields& f)
{
    CheckBeams(f.beams, 1, 4);
    const size_t bc = static_cast<size_t>(f.beams) * f.cells;
    Image r(4 * bc + 56);
    r.Pressure(24, 26, f.pressure);
    r.U32(30, static_cast<uint32_t>(f.counter));
    r.U8(35, static_cast<uint8_t>(f.cells));
    // The cell count is split over two separate bytes: 300 cells store 44 at 35 and 1 at 52.
    r.U8(52, static_cast<uint8_t>(f.cells >> 8));
    r.Words(54, f.velocity, bc);
    r.Bytes8(54 + 2 * bc, f.amplitude, bc);
    r.Bytes8(54 + 3 * bc, f.correlation, bc);
    return r.Build(0x2B, f.clock);
}

Bytes BuildProcessedCurrent(const ProcessedCurrentFields& f)
{
    const size_t c = static_cast<size_t>(f.cells);
    const size_t bc = static_cast<size_t>(f.beams) * c;
    Image r(14 + 7 * bc + 8 * c + 2);
    r.U8(12, static_cast<uint8_t>(f.beams));
    r.U8(13, static_cast<uint8_t>(f.cells));
    r.Words(14, f.velocity, bc);
    r.Words(14 + 2 * bc, f.snr, bc);
    // The 3 x bc + 6 x c bytes between the snr plane and the flags stay zero. For 3 beams and 2
    // cells the flags start at 14 + 42 + 12 = 68 and the results at 70, with the checksum at 72.
    r.Bytes8(14 + 7 * bc + 6 * c, f.cellFlags, c);
    r.Bytes8(14 + 7 * bc + 7 * c, f.cellResult4, c);
    return r.Build(0x6A, f.clock);
}

Bytes BuildProbeCheck(const ProbeCheckFields& f)
{
    Image r(8 + f.samples.size() + 2);
    // The declared count is written as given while the size follows the samples, so a test can
    // make the two disagree.
    r.U16(4, f.sampleCount);
    r.Bytes8(8, f.samples, f.samples.size());
    return r.Build(0x07, std::nullopt);
}

Bytes BuildNoiseHeader(const NoiseHeaderFields& f)
{
    Image r(42);
    for (int k = 0; k < 4; ++k)
        r.U8(12 + k, f.noise[k]);
    return r.Build(f.id, f.clock);
}

Bytes BuildLabHeader(const LabHeaderFields& f)
{
    Image r(42);
    r.U16(4, f.distance);
    r.I16(6, f.quality);
    r.U16(8, f.lag[0]);
    r.U16(10, f.lag[1]);
    for (int k = 0; k < 4; ++k) {
        r.U8(12 + k, f.noise[k]);
        r.U8(16 + k, f.noiseCorrelation[k]);
    }
    r.I16(20, f.temperature);
    r.U16(22, f.soundSpeed);
    return r.Build(0x50, std::nullopt);
}

Bytes BuildRawAmplitude(const RawAmplitudeFields& f)
{
    // Only the size reflects beams and cells; the amplitude bytes themselves stay zero.
    Image r(static_cast<size_t>(f.beams) * f.cells + 34);
    for (int k = 0; k < 4; ++k)
        r.U8(14 + k, f.noise[k]);
    return r.Build(0x41, f.clock);
}

Bytes BuildStage(const StageFields& f)
{
    Image r(static_cast<size_t>(f.samples) + 34);
    r.U16(4, f.blankingMm);
    r.U16(10, f.pressure);
    r.I16(12, f.stageMm);
    r.U16(14, f.stageQuality);
    r.I16(18, f.pressureStageMm);
    r.U16(20, f.pressureStageQuality);
    return r.Build(0x42, std::nullopt);
}

} // namespace testsupport
