// CQlFile line writers of the single-point instruments: the current meter's velocity,
// diagnostics and burst lines, the point velocimeter's system, header, sample, inertial and
// probe-check lines, the lab velocimeter's header text, sample and distance lines, the
// 32-byte sensor line and the two-beam profile line.
#include "conversion/QlFile.h"

#include "conversion/RecordFields.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>

// Joins month, day, year, hour, minute and second with the separator s. None follows the seconds,
// so a caller can append milliseconds directly or add its own separator.
std::string DateText(const SYSTEMTIME& t, const char* s)
{
    return StrPrintf("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d", t.wMonth, s, t.wDay, s, t.wYear, s, t.wHour, s,
                     t.wMinute, s, t.wSecond);
}

namespace {

constexpr double kGravity = 9.80665; // g to m/s2

// Milliseconds are left out of the comparison on purpose: the fast-sampling time in
// FormatBurstVelocityLine counts its own within a second.
bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Beams of a point-velocimeter sample by its id.
int VelocimeterBeams(uint8_t id) { return id == REC_PV_VELOCITY_1BEAM ? 1 : id == REC_PV_VELOCITY_2BEAM ? 2 : 3; }

// Sample period of the inertial sensor by sampling-rate code; 0 for a code outside the table.
double ImuSamplePeriod(int code)
{
    // Each code halves the period; from code 4 on the values are rounded to milliseconds, 0.0625
    // becoming 0.063.
    static constexpr double kPeriod[7] = {1.0, 0.5, 0.25, 0.125, 0.063, 0.031, 0.016};
    return code >= 0 && code < 7 ? kPeriod[code] : 0.0;
}

// The floats of an inertial record by sub-type: offset, scale and format of each column.
struct ImuColumn {
    // Byte offset from the start of the record.
    int offset;
    double scale;
    // Takes the field separator first and the scaled value second, so each column brings its own
    // leading separator.
    const char* format;
};

// Lists the columns in print order and sets timerOffset to the byte after the last float. An
// unknown sub-type gives no columns and leaves timerOffset alone, so the caller must initialise
// it.
std::vector<ImuColumn> ImuColumns(uint8_t subType, int& timerOffset)
{
    std::vector<ImuColumn> cols;
    // Adds count consecutive 4-byte floats: group(6, 3, ...) covers offsets 6, 10 and 14.
    auto group = [&](int from, int count, double scale, const char* format) {
        for (int i = 0; i < count; ++i)
            cols.push_back({from + 4 * i, scale, format});
    };
    // The offsets must stay contiguous with the timer: in 0xC3 the nine matrix floats start at 30
    // and take 36 bytes, which puts the timer at 66.
    switch (subType) {
    case 0xCC: // acceleration, angular rate, magnetometer, orientation matrix
        group(6, 3, kGravity, "%s%8.4f");
        group(18, 3, kDegreesPerRadian, "%s%8.4f");
        group(30, 3, 1.0, "%s%8.4f");
        group(42, 9, 1.0, "%s%8.4f");
        timerOffset = 78;
        break;
    case 0xD2: // stabilised acceleration, angular rate, stabilised magnetometer
        group(6, 3, kGravity, "%s%8.4f");
        group(18, 3, kDegreesPerRadian, "%s%8.4f");
        group(30, 3, 1.0, "%s%8.4f");
        timerOffset = 42;
        break;
    case 0xD3: // delta angle, delta velocity, magnetic field
        group(6, 3, kDegreesPerRadian, "%s%8.4f");
        group(18, 3, kGravity, "%s%9.5f");
        group(30, 3, 1.0, "%s%8.4f");
        timerOffset = 42;
        break;
    case 0xC3: // delta angle, delta velocity, orientation matrix
        group(6, 3, kDegreesPerRadian, "%s%8.4f");
        group(18, 3, kGravity, "%s%9.5f");
        group(30, 9, 1.0, "%s%8.4f");
        timerOffset = 66;
        break;
    default: break;
    }
    return cols;
}

} // namespace

// ---- Current meter ----------------------------------------------------------------------

std::string CQlFile::FormatVelocityDataLine(const SYSTEMTIME& time, Record record)
{
    // The counters of -1 are not printed, because the shared writer shows them only for a record
    // whose id is REC_BURST_VELOCITY.
    return FormatBurstVelocityLine(time, record, -1, -1);
}

namespace {

// What a current meter's velocity or burst line shows of its record, in physical units, with
// the sound speed and the sea water's values worked out as its head and settings ask.
struct CurrentMeterValues {
    bool isBurst = false;
    // Beams the instrument does not have stay zero, and the line still prints three columns for
    // them.
    double v[3] = {}, amp[3] = {};
    double battery = 0.0, heading = 0.0, pitch = 0.0, roll = 0.0, pressure = 0.0, temperature = 0.0;
    uint16_t ai1 = 0, ai2 = 0;
    double sound = 0.0, speed = 0.0, direction = 0.0;
    bool listed = false, conductivity = false;
    // Form A: listed head with conductivity; B: listed; C: conductivity; D: neither.
    char form = 'D';
    double cond = 0.0, salinity = 0.0;
    // k corrects velocities for sound speed. It is kept beside the raw v and speed, and the writer
    // applies it.
    double k = 1.0, soundUsed = 0.0, depth = 0.0;
    std::string errorBits, status;
};

// Decodes one record without formatting it. Temperature and sound speed are held in locals because
// the conductivity step may replace them, and salinity, k and depth have to follow that step.
CurrentMeterValues ReadCurrentMeterValues(const CRecordFields& r, int beamCount, const CConfig& config,
                                          const CQlConf& conf)
{
    CurrentMeterValues c;
    const bool isBurst = r.U8(1) == REC_BURST_VELOCITY;
    c.isBurst = isBurst;
    const int beams = std::clamp(beamCount, 1, 3);
    // Burst records carry ten more header bytes, with sound speed at 30 and three words at 34 to
    // 38, so their velocities start at 40.
    const int velocityAt = isBurst ? 40 : 30;

    // All velocities come first as words, then one amplitude byte per beam. With three beams from
    // 30, velocities lie at 30, 32 and 34 and amplitudes at 36, 37 and 38.
    for (int b = 0; b < beams; ++b) {
        c.v[b] = r.I16(velocityAt + 2 * b) * 0.001;
        c.amp[b] = r.U8(velocityAt + 2 * beams + b);
    }
    const uint16_t error = r.U16(10);
    c.battery = r.U16(14) * 0.1;
    c.heading = r.I16(18) * 0.1;
    c.pitch = r.I16(20) * 0.1;
    c.roll = r.I16(22) * 0.1;
    // The high byte at 24 extends the low word at 26: 1 and 4464 make 70000 counts, or 70.000.
    const double pressure = (r.U8(24) * 65536.0 + r.U16(26)) * 0.001;
    c.pressure = pressure;
    double temperature = r.I16(28) * 0.01;
    c.ai1 = r.U16(12);
    // Word 16 has several uses. In a burst record, or when analog inputs are in use, it is the
    // second analog input; otherwise it holds the sound speed.
    const bool analog2Used = isBurst || conf.IsAnalogInputUsed();
    c.ai2 = analog2Used ? r.U16(16) : 0;
    const bool fixedSound = config.m_ModeFlag0 == 1;

    // Bursts have their own sound speed word. A plain record whose word 16 is taken by analog
    // input has none, so the value is the configured one or is calculated from temperature and
    // pressure.
    double sound;
    if (isBurst)
        sound = r.U16(30) * 0.1;
    else if (conf.IsAnalogInputUsed())
        sound = fixedSound ? config.m_SoundSpeed : CalcSoundSpeed(config.m_Salinity, temperature, pressure);
    else
        sound = r.U16(16) * 0.1;

    // Velocities along the beams do not combine into a speed and direction, so both stay zero in
    // beam coordinates.
    if (config.m_CoordinateSystem != COORD_BEAM) {
        c.speed = std::sqrt(c.v[0] * c.v[0] + c.v[1] * c.v[1]);
        c.direction = Atan2Degrees(c.v[0], c.v[1]);
    }

    const bool listed = conf.IsListedHeadType() != FALSE;
    c.listed = listed;
    const uint8_t id = r.U8(1);
    const bool conductivity = (id == REC_VELOCITY || isBurst) && config.m_ModeFlag9 != 0;
    c.conductivity = conductivity;
    c.form = listed ? (conductivity ? 'A' : 'B') : (conductivity ? 'C' : 'D');

    if (conductivity) {
        // Bit 0x100 marks words 16 and 28 as conductivity data. Temperature is then in thousandths
        // with an offset of 10000, so 31500 means 21.5 and 9000 means -1.0. Sound speed is
        // recalculated from it, replacing whatever was read above.
        if (error & 0x100) {
            temperature = (r.U16(28) - 10000) * 0.001;
            c.cond = r.U16(16) * 0.0001;
            sound = CalcSoundSpeed(config.m_Salinity, temperature, pressure);
        }
        // Uses the replaced temperature, so it has to follow the block above. Without bit 0x100
        // the conductivity entering here is zero.
        c.salinity = SalinityFromConductivity(c.cond * 10.0, temperature, pressure);
    }
    if (listed) {
        // With a fixed sound speed k stays 1. Otherwise velocities scale with the ratio of
        // calculated to recorded sound speed: 1500 over 1485 gives k = 1.0101, turning 1.000 into
        // 1.010. The test for positive values keeps k at 1 where no ratio can be formed.
        if (fixedSound) {
            c.soundUsed = config.m_SoundSpeed;
        } else {
            c.soundUsed = CalcSoundSpeed(conf.GetSalinity(), temperature, pressure);
            if (c.soundUsed > 0.0 && sound > 0.0)
                c.k = c.soundUsed / sound;
        }
        c.depth = DepthFromPressure(pressure, 0.0);
    }
    // Stored only now, so that the line shows the values left by the conductivity step.
    c.temperature = temperature;
    c.sound = sound;

    c.errorBits = ByteToBitString(static_cast<BYTE>(error & 0xFF));
    // The high error byte goes ahead of the status byte. With conductivity the last eleven
    // characters are shown, so the end of the error byte's text precedes the status bits; form D
    // shows the whole pair under test flag 12.
    const std::string pair = ByteToBitString(static_cast<BYTE>(error >> 8)) + ByteToBitString(r.U8(25));
    if (conductivity)
        c.status = pair.substr(pair.size() - 11);
    else if (c.form == 'D' && conf.IsModeTestFlag12())
        c.status = pair;
    else
        c.status = ByteToBitString(r.U8(25));
    return c;
}

} // namespace

// One writer for 0x01, 0x70, 0x80 and (with its counters, burst >= 0) 0x81.
std::string CQlFile::FormatBurstVelocityLine(const SYSTEMTIME& time, Record record, int burst, int ensemble)
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const CurrentMeterValues c = ReadCurrentMeterValues(r, m_beams, m_config, m_conf);
    const double temperature = c.temperature;

    // An analog value is shown either converted or as raw counts. The caller must pass scaled as
    // true only when the scaling pointer is set.
    auto analog = [&](uint16_t counts, const CAnalogInput* scaling, bool scaled) {
        return scaled ? StrPrintf("%5.1lf", scaling->Convert(counts, temperature, m_config.m_Salinity))
                      : StrPrintf("%5d", counts);
    };
    // Without conductivity the two inputs are converted together or not at all; with it, only the
    // first input is printed and needs a scaling.
    const bool both = m_analogScaling && m_analogInput1 != nullptr && m_analogInput2 != nullptr;

    std::string line;
    if (m_fastSampling) {
        // The record time has whole seconds, so milliseconds are counted here. A new second, or a
        // negative m_fastMs, restarts at .000; further lines in that second get .250, .500 and
        // .750, then .000 again. This is state kept between calls: records must be formatted once
        // each and in order.
        if (m_fastMs < 0 || !SameSecond(time, m_fastSecond)) {
            m_fastSecond = time;
            m_fastMs = 0;
        } else {
            m_fastMs = (m_fastMs + 250) % 1000;
        }
        line = DateText(time, s) + StrPrintf(".%3.3d", m_fastMs);
    } else {
        line = DateText(time, s);
    }
    line += s;
    if (c.isBurst)
        line += StrPrintf("%5d%s%5d%s", burst, s, ensemble, s);
    line += c.errorBits + s + c.status;
    // The factor applies to velocities and speed but not to direction, which does not change when
    // both components are scaled alike.
    const double f = c.listed ? c.k : 1.0;
    line += StrPrintf("%s%8.3f%s%8.3f%s%8.3f%s%5d%s%5d%s%5d%s%5.1f%s%6.1f", s, f * c.v[0], s, f * c.v[1], s, f * c.v[2],
                      s, static_cast<int>(c.amp[0]), s, static_cast<int>(c.amp[1]), s, static_cast<int>(c.amp[2]), s,
                      c.battery, s, c.sound);
    if (c.listed)
        line += StrPrintf("%s%6.1f", s, c.soundUsed);
    line += StrPrintf("%s%5.1f%s%5.1f%s%5.1f%s%7.3f", s, c.heading, s, c.pitch, s, c.roll, s, c.pressure);
    if (c.listed)
        line += StrPrintf("%s%7.3f", s, c.depth);
    // Form C prints temperature with three decimals, the others with two.
    line += StrPrintf(c.form == 'C' ? "%s%7.3f" : "%s%6.2f", s, temperature);
    // The conductivity and salinity columns stand in place of the second analog input, whose word
    // then holds conductivity.
    if (c.conductivity) {
        line += s + analog(c.ai1, m_analogInput1, m_analogScaling && m_analogInput1 != nullptr);
        line += StrPrintf("%s%8.4f%s%8.3f", s, c.cond, s, c.salinity);
    } else {
        line += s + analog(c.ai1, m_analogInput1, both) + s + analog(c.ai2, m_analogInput2, both);
    }
    line += StrPrintf("%s%8.3f%s%8.2f", s, f * c.speed, s, c.direction);
    if (c.isBurst)
        line += StrPrintf("%s%5d%s%5d%s%5d", s, r.I16(34), s, r.I16(36), s, r.I16(38));
    // The same condition selects the full status pair in ReadCurrentMeterValues, so the two must
    // change together.
    if (c.form == 'D' && m_conf.IsModeTestFlag12())
        line += StrPrintf("%s%6.2f%s%5.2f%s%6.1f%s%8.4f", s, r.F32(42), s, r.F32(48), s, r.F32(54), s, r.F32(60));
    return line + "\n";
}

// ---- Sensor records ---------------------------------------------------------------------

std::string CQlFile::FormatSensorRecordLine(Record record) const
{
    // The line has no time or counter in it; the caller must supply any that should stand in
    // front.
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return StrPrintf("%5.1f%s%5.1f%s%5.1f%s%5.1f%s%5d%s%7.3f%s%6.2f%s%5d%s%5d%s%5d\n", r.U16(4) * 0.1, s,
                     r.I16(6) * 0.1, s, r.I16(8) * 0.1, s, r.I16(10) * 0.1, s, r.I8(12), s,
                     (r.U8(12) * 65536.0 + r.U16(14)) * 0.001, s, r.I16(16) * 0.01, s, r.I16(18), s, r.I16(20), s,
                     r.I16(22));
}

// Word 8 is in steps of 0.0001, the scale FormatLabHeader uses for its distance: 1234 prints as
// 0.1234.
std::string CQlFile::FormatDistanceLine(Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return StrPrintf("%6.2f%s%5.1f%s%9.4f%s%5d\n", r.I16(4) * 0.01, s, r.U16(6) * 0.1, s, r.U16(8) * 0.0001, s,
                     r.I16(10));
}

// ---- Point velocimeter ------------------------------------------------------------------

std::string CQlFile::FormatSystemDataLine(const SYSTEMTIME& time, Record record, int checksumGood) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    // Read ahead of the analog input because its conversion depends on temperature.
    const double temperature = r.I16(20) * 0.01;
    const uint16_t counts = r.U16(24);
    const std::string analog = m_analogScaling && m_analogInput1 != nullptr
                                   ? StrPrintf("%5.1lf", m_analogInput1->Convert(counts, temperature, m_config.m_Salinity))
                                   : StrPrintf("%5d", counts);
    std::string line = DateText(time, s) + s + ByteToBitString(r.U8(22)) + s + ByteToBitString(r.U8(23)) +
                       StrPrintf("%s%5.1f%s%6.1f", s, r.U16(10) * 0.1, s, r.U16(12) * 0.1);
    // With the inertial sensor on, these three angle columns are left out, so the column count of
    // the line depends on m_imuOn.
    if (!m_imuOn)
        line += StrPrintf("%s%5.1f%s%5.1f%s%5.1f", s, r.I16(14) * 0.1, s, r.I16(16) * 0.1, s, r.I16(18) * 0.1);
    // The last column is an error flag: 0 for a good checksum, 1 for a bad one.
    return line + StrPrintf("%s%6.2f%s%s%s%2d\n", s, temperature, s, analog.c_str(), s, checksumGood ? 0 : 1);
}

// Ends with a separator and no newline, so the caller has to finish the line.
std::string CQlFile::FormatVelocityHeaderLine(const SYSTEMTIME& time, Record record, int burst) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return DateText(time, s) + StrPrintf("%s%5d%s%5d%s%5d%s%5d%s%5d%s%5d%s%5d%s%5d%s", s, burst, s, r.U16(10), s,
                                         r.U8(12), s, r.U8(13), s, r.U8(14), s, r.U8(16), s, r.U8(17), s, r.U8(18), s);
}

// Columns here have a fixed width of eight and ignore m_fieldSep; the newline closes the line.
std::string CQlFile::FormatProbeDistances() const
{
    const ProbeState& p = m_probe;
    return StrPrintf("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", p.firstBeamValues[0], p.firstBeamValues[1],
                     p.firstBeamValues[2], p.firstDistance, p.firstCorrected, p.lastBeamValues[0], p.lastBeamValues[1],
                     p.lastBeamValues[2], p.lastDistance, p.lastCorrected);
}

// The sample record supplies no temperature here, so the caller passes one for the analog
// conversion. ensemble counts from zero and is printed from one.
std::string CQlFile::FormatVelocimeterLine(Record record, int burst, int ensemble, int checksumGood,
                                           double temperature, bool lineEnd) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const int beams = VelocimeterBeams(r.U8(1));
    double v[3] = {}, snr[3] = {};
    int amp[3] = {}, corr[3] = {};
    // Velocity words start at 10, followed by one amplitude and one correlation byte per beam.
    // Three beams put amplitudes at 16 to 18 and correlations at 19 to 21; a single beam puts them
    // at 12 and 13. An amplitude of 120 over a noise of 50 gives (120 - 50) * 0.43 = 30.1.
    for (int b = 0; b < beams; ++b) {
        v[b] = r.I16(10 + 2 * b) * m_velocityScale;
        amp[b] = r.U8(10 + 2 * beams + b);
        corr[b] = r.U8(10 + 3 * beams + b);
        snr[b] = (amp[b] - m_noise[b]) * 0.43;
    }
    const uint16_t ai1 = r.U16(8);
    // The second analog input is split over two separate bytes, high at 5 and low at 2: 1 and 44
    // make 300.
    const uint16_t ai2 = static_cast<uint16_t>(r.U8(5) * 256 + r.U8(2));
    const bool both = m_analogScaling && m_analogInput1 != nullptr && m_analogInput2 != nullptr;
    auto analog = [&](uint16_t counts, const CAnalogInput* in) {
        return both ? StrPrintf("%5.1lf", in->Convert(counts, temperature, m_config.m_Salinity))
                    : StrPrintf("%5d", counts);
    };
    const double pressure = (r.U8(4) * 65536.0 + r.U16(6)) * 0.001;
    std::string line = StrPrintf(
        "%5d%s%5d%s%8.4f%s%8.4f%s%8.4f%s%5d%s%5d%s%5d%s%6.1f%s%6.1f%s%6.1f%s%5d%s%5d%s%5d%s%7.3f%s%s%s%s%s%2d", burst, s,
        ensemble + 1, s, v[0], s, v[1], s, v[2], s, amp[0], s, amp[1], s, amp[2], s, snr[0], s, snr[1], s, snr[2], s,
        corr[0], s, corr[1], s, corr[2], s, pressure, s, analog(ai1, m_analogInput1).c_str(), s,
        analog(ai2, m_analogInput2).c_str(), s, checksumGood ? 0 : 1);
    // Without lineEnd the separator leaves the line open for further columns.
    return line + (lineEnd ? "\n" : s);
}

// Formats one inertial record and extends its 8-bit counter across calls, so records must be
// passed once each and in order. A record that is not recognised gives an empty string.
std::string CQlFile::FormatImuLine(Record record, bool lineEnd)
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    // A sub-type is read only when the record has that sub-type's size.
    const uint8_t subType = r.U8(5);
    // A size of zero means an unknown sub-type and is ruled out first, so the size comparison only
    // decides for known ones.
    const bool known = GetInsRecordSize(subType) != 0 && static_cast<size_t>(GetInsRecordSize(subType)) == r.Size();
    const int c = known ? r.U8(4) : 0;
    // A counter byte lower than the last one means it has wrapped: after 255 a byte of 0 raises
    // the wraps to 1 and the counter to 256. Past 255 wraps it starts over, which keeps the
    // counter within 0 to 65535.
    if (c < m_imuCounter % 256 && ++m_imuCounterWraps > 255)
        m_imuCounterWraps = 0;
    m_imuCounter = m_imuCounterWraps * 256 + c;
    if (!known)
        return {};
    int timerOffset = 0;
    const std::vector<ImuColumn> cols = ImuColumns(subType, timerOffset);
    const double period = ImuSamplePeriod(m_config.m_SamplingRateCode);
    // Time comes from the counter when flag 14 is set and the rate code has a period; otherwise
    // from the record's own timer, where 125000 ticks make 2.0.
    const double timer = m_conf.GetHardwareFlag14() && period > 0.0 ? m_imuCounter * period
                                                                     : r.U32(timerOffset) / 62500.0;
    std::string line = StrPrintf("%5d%s%10.3f", m_imuCounter + 1, s, timer);
    for (const ImuColumn& col : cols)
        line += StrPrintf(col.format, s, r.F32(col.offset) * col.scale);
    return line + (lineEnd ? "\n" : s);
}

// Prints the angles in the one-decimal format of the three columns that FormatSystemDataLine drops
// when the inertial sensor is on, and closes the line.
std::string CQlFile::FormatImuAngles(double heading, double pitch, double roll) const
{
    const char* s = m_fieldSep;
    return StrPrintf("%5.1f%s%5.1f%s%5.1f\n", heading, s, pitch, s, roll);
}

// Tells whether n bytes for each beam fit in the record. FormatProbeCheckLine relies on this
// before it indexes the blocks, so start and beams must be chosen alike in both. A point
// velocimeter with 3 beams and n = 300 needs 8 + 900 + 2 = 910 bytes.
bool CQlFile::ProbeCheckFits(Record record) const
{
    const CRecordFields r(record);
    const size_t start = m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER ? 14 : 8;
    const size_t beams = m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER ? 4 : static_cast<size_t>(std::clamp(m_beams, 1, 4));
    const size_t n = r.U16(4);
    // The blocks lie between their start and the checksum word.
    return r.Size() >= start + 2 && n * beams <= r.Size() - 2 - start;
}

std::string CQlFile::FormatProbeCheckLine(Record record) const
{
    if (!ProbeCheckFits(record))
        return {};
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const bool lab = m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const int start = lab ? 14 : 8;
    const int beams = lab ? 4 : std::clamp(m_beams, 1, 4);
    const int n = r.U16(4);
    const bool full = (m_options & EXPORT_FULL_DETAIL) != 0;
    std::string text;
    for (int i = 0; i < n; ++i) {
        const double d = ProbeCheckDistance(static_cast<unsigned>(i), m_probe.soundSpeed);
        // Written as a negation so that a distance that is not a number is dropped too. Skipped
        // rows keep their numbers, so the first one printed may be above 1.
        if (!full && !(d > 0.0))
            continue;
        text += StrPrintf("%5d%s%8.2lf", i + 1, s, d);
        // The record holds one whole beam after another, and each row picks one byte from each
        // block: with start 8 and n = 300, position 4 of beam 2 is at 8 + 4 + 600 = 612.
        for (int b = 0; b < beams; ++b)
            text += StrPrintf("%s%5d", s, r.U8(static_cast<size_t>(start + i + b * n)));
        text += "\n";
    }
    return text;
}

// ---- Lab velocimeter --------------------------------------------------------------------

std::string CQlFile::FormatLabHeader(Record record) const
{
    const CRecordFields r(record);
    return StrPrintf("Distance                              %.4lf m\n", r.U16(4) * 0.0001) +
           StrPrintf("Quality                               %d counts\n", r.I16(6)) +
           StrPrintf("Lag1 & Lag2 used                      %d %d counts\n", r.U16(8), r.U16(10)) +
           StrPrintf("Noise amplitude (beam1-4)             %d %d %d %d counts\n", r.U8(12), r.U8(13), r.U8(14),
                     r.U8(15)) +
           StrPrintf("Noise correlation (beam1-4)           %d %d %d %d %%\n", r.U8(16), r.U8(17), r.U8(18), r.U8(19)) +
           StrPrintf("Temperature                           %.2lf degrees C\n", r.I16(20) * 0.01) +
           StrPrintf("Soundspeed                            %.1lf m/s\n", r.U16(22) * 0.1);
}

// Writes all cells of one sample on a single line, each as velocities, amplitudes, signal-to-noise
// ratios and correlations for all beams. The number of columns therefore varies with the record's
// own beam and cell counts.
std::string CQlFile::FormatLabVelocityLine(Record record, int ensemble) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    // Beams and cells of the sample are packed into its byte 2, as its size is.
    const int counts = r.U8(2);
    // Both counts are stored less one: beams in bits 0 and 1, cells in bits 2 to 4. 0x0F means 4
    // beams and 4 cells.
    const int beams = (counts & 0x03) + 1;
    const int cells = ((counts >> 2) & 0x07) + 1;
    const int n = beams * cells;
    std::string line;
    // Time starts at zero for the first sample, while the number after it starts at one.
    // m_sampleInterval has to be set by SetupProcessors first.
    if (m_velocityTime)
        line += StrPrintf("%9.3lf%s", ensemble * m_sampleInterval, s);
    line += StrPrintf("%8d%s%s", ensemble + 1, s, ByteToBitString(static_cast<BYTE>(counts)).c_str());
    // Data is stored beam by beam but printed cell by cell. With 4 beams and 4 cells, beam 1 cell
    // 2 has index 6: velocity at 4 + 12 = 16, amplitude at 4 + 32 + 6 = 42 and correlation at 4 +
    // 48 + 6 = 58.
    for (int c = 0; c < cells; ++c) {
        for (int b = 0; b < beams; ++b)
            line += StrPrintf("%s%8.4f", s, r.I16(4 + 2 * (b * cells + c)) * m_velocityScale);
        for (int b = 0; b < beams; ++b)
            line += StrPrintf("%s%5d", s, r.U8(4 + 2 * n + b * cells + c));
        for (int b = 0; b < beams; ++b) {
            const int amp = std::max<int>(r.U8(4 + 2 * n + b * cells + c), 1); // log10(0) has no value
            // Noise below 2 counts as 1, which rules out a division by zero. Amplitude 100 over
            // noise 10 gives 20.0.
            const int noise = m_noise[b] < 2 ? 1 : m_noise[b];
            line += StrPrintf("%s%6.1f", s, 20.0 * std::log10(static_cast<double>(amp) / noise));
        }
        for (int b = 0; b < beams; ++b)
            line += StrPrintf("%s%5d", s, r.U8(4 + 3 * n + b * cells + c));
    }
    return line + "\n";
}

// ---- Two-beam current meter -------------------------------------------------------------

std::string CQlFile::FormatTwoBeamProfileLine(const SYSTEMTIME& time, Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    // At least one beam and one cell are taken, even when the configuration holds zero. Both
    // numbers also fix the offsets below, so they must match the record's layout.
    const int beams = std::clamp(m_beams, 1, kMaxBeams);
    const int cells = std::clamp(m_cells, 1, kMaxCells);
    std::string line = DateText(time, s) + s + ByteToBitString(static_cast<BYTE>(r.U16(10) & 0xFF)) + s +
                       ByteToBitString(r.U8(19)) +
                       StrPrintf("%s%5.1f%s%6.1f%s%6.2f%s%5d%s%5d%s", s, r.U16(14) * 0.1, s, r.U16(16) * 0.1, s,
                                 r.I16(12) * 0.01, s, r.U16(20), s, r.U16(22), s);
    // Stored beam by beam, with velocity words from 28 and amplitude bytes after them. For 2 beams
    // and 10 cells, beam 1 cell 3 has index 13: velocity at 28 + 26 = 54, amplitude at 28 + 40 +
    // 13 = 81.
    for (int c = 0; c < cells; ++c) {
        for (int b = 0; b < beams; ++b)
            line += StrPrintf("%s%8.3f", s, r.I16(28 + 2 * (b * cells + c)) * 0.001);
        for (int b = 0; b < beams; ++b)
            line += StrPrintf("%s%5d", s, r.U8(28 + 2 * beams * cells + b * cells + c));
    }
    return line + "\n";
}
