/*
 * Places raw sensor values at the offsets of the chosen id and leaves the frame and clock to
 * BuildRecord. BuildSensorRecord sizes a zeroed payload, and a Writer fills it using whole-record
 * offsets, silently dropping bytes that fall outside; this is how short records lose their last
 * fields. Several ids share PutProfileSensors and then overwrite the words that differ, so those
 * later writes must stay after the call. SensorRecordMinSize has to agree with the offsets written
 * here, or default-sized records would lose fields.
 */
#include "testsupport/SensorRecordBuilder.h"

#include <stdexcept>

namespace testsupport {
namespace {

// Writes into the payload (record bytes from offset 4) what lies inside it.
class Writer {
public:
    explicit Writer(Bytes& payload) : m_p(payload) {}
    void U8(size_t off, uint8_t v)
    {
        // The check is made per byte, so a word can be cut in half. The frame checksum lies
        // outside the payload and cannot be overwritten from here.
        if (off >= 4 && off - 4 < m_p.size())
            m_p[off - 4] = v;
    }
    void U16(size_t off, uint16_t v)
    {
        U8(off, static_cast<uint8_t>(v));
        U8(off + 1, static_cast<uint8_t>(v >> 8));
    }
    void I16(size_t off, int16_t v) { U16(off, static_cast<uint16_t>(v)); }
    void U32(size_t off, uint32_t v)
    {
        U16(off, static_cast<uint16_t>(v));
        U16(off + 2, static_cast<uint16_t>(v >> 16));
    }

private:
    Bytes& m_p;
};

void PutPressure(Writer& w, size_t msb, size_t lsw, uint32_t pressure)
{
    // A pressure of 100000 is 0x0186A0 and is stored as MSB 0x01 and LSW 0x86A0; bits above the
    // 24th are lost.
    w.U8(msb, static_cast<uint8_t>(pressure >> 16));
    w.U16(lsw, static_cast<uint16_t>(pressure));
}

// Error 10, analog 1 12, battery 14, sound speed or analog 2 16, attitude 18..22, pressure
// 24/26 with the status at 25, temperature 28.
void PutProfileSensors(Writer& w, const SensorFields& f)
{
    w.U16(10, f.error);
    w.U16(12, f.analog1);
    w.U16(14, f.battery);
    w.U16(16, f.analog2InSoundSpeedWord ? f.analog2 : f.soundSpeed);
    // A heading of 35999 does not fit a signed word, so the low 16 bits are stored as unsigned.
    w.U16(18, static_cast<uint16_t>(f.heading));
    w.I16(20, f.pitch);
    w.I16(22, f.roll);
    PutPressure(w, 24, 26, f.pressure);
    w.U8(25, f.status);
    w.I16(28, f.temperature);
}

} // namespace

size_t SensorRecordMinSize(uint8_t id, bool labVelocimeter)
{
    // The end of the last field plus the checksum word.
    switch (id) {
    // The temperature word ends at offset 30, and the checksum brings the size to 32.
    case 0x01: case 0x70: case 0x21: case 0x24: case 0x28: case 0x29: return 32;
    case 0x20: return 120;
    case 0x81: return 42;
    case 0x2A: case 0x2B: return 36;
    case 0x11: return 28;
    case 0x40: return 26;
    case 0x02: return labVelocimeter ? 14 : 26;
    case 0x50: return 26;
    case 0x42: return 20;
    default: throw std::invalid_argument("not a sensor record id");
    }
}

Bytes BuildSensorRecord(uint8_t id, const SensorFields& f, size_t totalBytes, const RecordOptions& options)
{
    // An explicit size skips the lookup, so an unknown id is then caught by the switch's default
    // instead.
    const size_t total = totalBytes ? totalBytes : SensorRecordMinSize(id, f.labVelocimeter);
    if (total < 6 || (total & 1))
        throw std::invalid_argument("record size must be even and hold the frame");
    Bytes payload(total - 6, 0);
    Writer w(payload);
    switch (id) {
    case 0x01: case 0x70: case 0x21: case 0x24: case 0x28: case 0x29:
        PutProfileSensors(w, f);
        break;
    case 0x20:
        PutProfileSensors(w, f);
        for (size_t i = 0; i < 3; ++i)
            w.U16(110 + 2 * i, f.waveWords[i]);
        w.I16(116, f.waveValue);
        break;
    case 0x81:
        PutProfileSensors(w, f);
        // Word 16 is rewritten with analog 2 and the sound speed moves to 30, so
        // analog2InSoundSpeedWord makes no difference for this id.
        w.U16(16, f.analog2);
        w.U16(30, f.soundSpeed);
        for (size_t i = 0; i < 3; ++i)
            w.U16(34 + 2 * i, f.extra[i]);
        break;
    case 0x2A: case 0x2B:
        PutProfileSensors(w, f);
        w.U16(10, 0); // the milliseconds, written with the clock
        // The error takes the place of analog 1, which only 0x2A stores again further on; a 0x2B
        // record carries neither analog value.
        w.U16(12, f.error);
        w.U16(16, f.soundSpeed);
        if (id == 0x2A) {
            w.U16(30, f.analog1);
            w.U16(32, f.analog2);
        } else {
            w.U32(30, static_cast<uint32_t>(f.ensembleCounter));
        }
        break;
    case 0x11:
        w.U16(10, f.battery);
        w.U16(12, f.soundSpeed);
        w.U16(14, static_cast<uint16_t>(f.heading));
        w.I16(16, f.pitch);
        w.I16(18, f.roll);
        w.I16(20, f.temperature);
        // The error has a single byte here, so 0x0123 is stored as 0x23.
        w.U8(22, static_cast<uint8_t>(f.error));
        w.U8(23, f.status);
        w.U16(24, f.analog1);
        break;
    case 0x40:
        w.U16(10, f.error);
        w.I16(12, f.temperature);
        w.U16(14, f.battery);
        w.U16(16, f.soundSpeed);
        w.U8(19, f.status);
        w.U16(20, f.analog1);
        w.U16(22, f.analog2);
        break;
    case 0x02:
        if (f.labVelocimeter) {
            w.I16(4, f.temperature);
            w.U16(6, f.soundSpeed);
            w.U16(8, f.boundaryDistance);
            w.U16(10, f.boundaryQuality);
        } else {
            // The byte at 12 is both the status and the pressure MSB; the status wins.
            w.U16(4, f.battery);
            w.U16(6, static_cast<uint16_t>(f.heading));
            w.I16(8, f.pitch);
            w.I16(10, f.roll);
            PutPressure(w, 12, 14, f.pressure);
            // Must follow PutPressure to win, so only the low 16 bits of the pressure survive in
            // this layout.
            w.U8(12, f.status);
            w.I16(16, f.temperature);
            for (size_t i = 0; i < 3; ++i)
                w.U16(18 + 2 * i, f.extra[i]);
        }
        break;
    case 0x50:
        // These two words occupy offsets 4 to 7, where BuildRecord would put a clock for this id.
        // A clock passed in the options therefore replaces them.
        w.U16(4, f.boundaryDistance);
        w.U16(6, f.boundaryQuality);
        w.I16(20, f.temperature);
        w.U16(22, f.soundSpeed);
        break;
    case 0x42:
        w.I16(6, f.pitch);
        w.I16(8, f.roll);
        w.U16(16, f.soundSpeed);
        break;
    default:
        throw std::invalid_argument("not a sensor record id");
    }
    RecordOptions o = options;
    // 0x02, 0x50 and 0x42 hold sensor fields where other records hold the clock; a record
    // cut before the end of its clock gets none.
    const bool layoutHasClock = id != 0x02 && id != 0x50 && id != 0x42;
    // A clock in the options takes precedence over the one in the fields. The limit of 14 is the
    // clock with milliseconds, ending at offset 12, plus the checksum; it applies to ids without
    // milliseconds too, so their 12-byte records get no default clock. An options clock is passed
    // on even for shorter records, where BuildRecord throws if the id carries a clock that does
    // not fit.
    if (!o.clock && layoutHasClock && total >= 14)
        o.clock = f.clock;
    return BuildRecord(id, payload, o);
}

} // namespace testsupport
