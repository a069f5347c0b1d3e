// CQlFile profile text lines: the ".sen" line of a profile record, its per-beam velocity,
// amplitude and correlation lines, the combined ".dat" block and the ".hr2" lag-2 line.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "platform/StrFormatFast.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <cmath>

namespace {

// Start of the cell part of a profile record.
size_t CellStart(uint8_t id)
{
    // Byte offsets counted from the record's first byte. The callers derive the later arrays from
    // this one: with 3 beams of 20 cells behind an offset of 30, the 60 velocity words take bytes
    // 30 to 149 and the amplitudes begin at 150.
    switch (id) {
    case REC_PROFILE:
    case REC_PROFILE_ALT: return 30;
    case REC_HR_PROFILE: return 54;
    default: return 118; // 0x20, 0x24, 0x29
    }
}

// A compact record has no velocity words, so its amplitude bytes sit right at CellStart. Ask here
// before computing an amplitude offset, or the reads land two bytes per cell too far on.
bool HasVelocities(uint8_t id) { return id != REC_PROFILE_COMPACT; }

} // namespace

// Works from the configuration, not from the record. The high-resolution id converts both values
// with its own helper and leaves the blanking unrounded; the other ids round the blanking after
// conversion, so the two families can print different distances for one configuration.
void CQlFile::CellGeometry(uint8_t id, double& blanking, double& cellSize) const
{
    if (id == REC_HR_PROFILE) {
        blanking = BeamToVertical3(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
        cellSize = BeamToVertical3(m_config.m_CellSize, m_config.m_BeamAngle);
    } else {
        const double v = BeamToVertical2(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
        blanking = RoundToScale(v, 20.0);
        cellSize = BeamToVertical2(m_config.m_CellSize, m_config.m_BeamAngle);
    }
}

// The Z-cell takes number 0, so cells count from 0 with it and from 1 without it. CellDistance
// relies on this: without a Z-cell, index 0 becomes number 1 and never meets the zero case.
int CQlFile::CellNumber(int index) const { return m_conf.IsZCellEnabled() ? index : index + 1; }

double CQlFile::CellDistance(int index, double blanking, double cellSize) const
{
    return CellDistanceOf(CellNumber(index), blanking, cellSize);
}

double CQlFile::CellDistanceOf(int number, double blanking, double cellSize)
{
    // With a Z-cell, cell 0 lies at the head and cell n at n cell sizes past the blanking.
    if (number == 0)
        return 0.0;
    // With a blanking of 0.5 and a cell size of 1.0, cell 3 lies at 3.5.
    return number * cellSize + blanking;
}

std::string CQlFile::AnalogText(uint16_t counts, double temperature) const
{
    std::string text;
    AppendAnalogText(text, counts, temperature);
    return text;
}

void CQlFile::AppendAnalogText(std::string& out, uint16_t counts, double temperature)
{
    // Scaled only when the switch is on and both scalings are set; else the raw counts.
    (void)temperature;
    strformat::AppendInt(out, counts, 5); // "%5d"
}

// Returns the line without its line end, because the callers finish it differently:
// WriteProfileRecord adds a newline for the sensor file, while FormatProfileDataLine appends the
// beam and cell counts first.
std::string CQlFile::FormatProfileSensorLine(const SYSTEMTIME& time, const uint8_t* r, int burst, int ensemble) const
{
    const char* s = m_fieldSep;
    const bool alt = m_conf.IsModeTestFlag8() != FALSE;
    // The value is 24 bits wide, split into a high byte at 24 and a low word at 26. A byte of 1
    // and a word of 4464 give 70000, printed as 70.000. When alt is set the two parts are separate
    // values and p is not used.
    const uint32_t p = r[24] * 65536u + bytes::U16(r, 26);
    const double t = bytes::I16(r, 28) * 0.01;
    const bool scaled = m_analogScaling && m_analogInput1 != nullptr && m_analogInput2 != nullptr;
    const double salinity = m_conf.GetSalinity();
    auto analogText = [&](int which, uint16_t counts) {
        // Scaling needs the switch and both inputs; if one input is missing, neither channel is
        // scaled. Raw and scaled text share a width of 5, so the columns stay in line.
        if (!scaled)
            return AnalogText(counts, t);
        const CAnalogInput* in = which == 1 ? m_analogInput1 : m_analogInput2;
        return StrPrintf("%5.1lf", in->Convert(counts, t, salinity));
    };
    // In a high-resolution record word 10 holds the milliseconds, which moves this word to 12. The
    // cast keeps its low byte alone.
    const std::string error = ByteToBitString(static_cast<BYTE>(bytes::U16(r, r[1] == REC_HR_PROFILE ? 12 : 10)));
    const std::string status = ByteToBitString(r[25]);

    // This layout has extra burst and ensemble columns, milliseconds behind the seconds, and its
    // analog words at 30 and 32. The burst counter starts from zero here, so the first burst
    // prints as 1.
    if (r[1] == REC_HR_PROFILE) {
        return StrPrintf("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%5d%s%5d%s%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%"
                         "5.1f%s%7.3f%s%6.2f%s%s%s%s",
                         time.wMonth, s, time.wDay, s, time.wYear, s, time.wHour, s, time.wMinute, s, time.wSecond,
                         bytes::U16(r, 10), s, burst + 1, s, ensemble, s, error.c_str(), s, status.c_str(), s,
                         bytes::U16(r, 14) * 0.1, s, bytes::U16(r, 16) * 0.1, s, bytes::U16(r, 18) * 0.1, s,
                         bytes::I16(r, 20) * 0.1, s, bytes::I16(r, 22) * 0.1, s, alt ? 0.0 : p * 0.001, s, t, s,
                         analogText(1, bytes::U16(r, 30)).c_str(), s, analogText(2, bytes::U16(r, 32)).c_str());
    }

    uint16_t analog2 = 0;
    double sound;
    // With the analog inputs in use, word 16 carries the second analog value in place of the sound
    // speed. The speed then comes from the configuration or is calculated from salinity,
    // temperature and pressure, with a pressure of 0 when alt is set.
    if (m_conf.IsAnalogInputUsed()) {
        analog2 = bytes::U16(r, 16);
        sound = m_conf.IsModeFlag0() ? m_conf.GetSoundSpeed()
                                     : CalcSoundSpeed(salinity, t, alt ? 0.0 : p * 0.001);
    } else {
        sound = bytes::U16(r, 16) * 0.1;
    }
    // The alt form adds a column: the low word scaled as before, then the byte at 24 as a plain
    // integer. A reader of the file that counts columns has to know which form was used.
    const std::string pressure =
        alt ? StrPrintf("%7.3f%s%5d", bytes::U16(r, 26) * 0.001, s, r[24]) : StrPrintf("%7.3f", p * 0.001);
    std::string line = StrPrintf(
        "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%s%s%6.2f%s%s%s%s",
        time.wMonth, s, time.wDay, s, time.wYear, s, time.wHour, s, time.wMinute, s, time.wSecond, s, error.c_str(), s,
        status.c_str(), s, bytes::U16(r, 14) * 0.1, s, sound, s, bytes::I16(r, 18) * 0.1, s, bytes::I16(r, 20) * 0.1, s,
        bytes::I16(r, 22) * 0.1, s, pressure.c_str(), s, t, s, analogText(1, bytes::U16(r, 12)).c_str(), s,
        analogText(2, analog2).c_str());
    // A word of 1 at offset 30 announces the extra block in bytes 32 to 51. It is tested after the
    // id, because in other layouts offset 30 can already belong to the cells.
    if (r[1] == REC_PROFILE_EXT && bytes::U16(r, 30) == 1) {
        line += StrPrintf(" %8d%s %8d%s%6.1f%s%6.1f%s%6.1f%s%6.1f%s%6.1f%s%6.2f", static_cast<int>(bytes::U32(r, 32)), s,
                          static_cast<int>(bytes::U32(r, 36)), s, static_cast<double>(bytes::I16(r, 40)), s,
                          bytes::I16(r, 42) * 0.1, s, bytes::I16(r, 44) * 0.1, s, bytes::I16(r, 46) * 0.1, s,
                          bytes::I16(r, 48) * 0.1, s, bytes::I16(r, 50) * 0.01);
    }
    return line;
}

// Text goes through Put, which drops it when the target file is not open, so the option tests here
// mainly save the formatting.
void CQlFile::WriteProfileRecord(const uint8_t* r, uint32_t options, int burst, int ensemble)
{
    if (options & EXPORT_SENSORS) {
        SYSTEMTIME time;
        BcdClockToSystemTime(time, ReadBcdClock(r + 4), 0);
        Put(m_sensorFile, FormatProfileSensorLine(time, r, burst, ensemble) + "\n");
        Mark(WRITTEN_SEN);
    }
    // Counts synthesised gap profiles too, since WriteProfileLines sends them through here.
    ++m_measurementCount;

    const uint8_t id = r[1];
    const int B = m_beams, N = m_cells;
    const char* s = m_fieldSep;
    const bool hr = id == REC_HR_PROFILE;
    const bool fine = hr && m_conf.IsFineVelocityScaling();
    const char* first = fine ? "%8.4f" : "%8.3f";
    const char* other = fine ? "%s%8.4f" : "%s%8.3f";
    // The high-resolution lines carry burst and ensemble in front because their files hold no
    // clock; the other ids start directly with the first cell.
    const std::string prefix = hr ? StrPrintf("%5d%s%5d%s", burst + 1, s, ensemble, s) : std::string();
    const size_t start = CellStart(id);
    const size_t bc = static_cast<size_t>(B) * N;
    const size_t ampStart = HasVelocities(id) ? start + 2 * bc : start;

    // Writes one line per beam, with the cells across. The arrays hold all cells of beam 0, then
    // those of beam 1, hence b * N + c: with 20 cells, beam 1 cell 3 is element 23. The value
    // function turns that element number into a byte offset of its own width.
    auto beamLines = [&](CStdioFileExt* files, WrittenMark mark, auto value, const char* f1, const char* f2) {
        for (int b = 0; b < B; ++b) {
            std::string line = prefix;
            for (int c = 0; c < N; ++c) {
                const size_t i = static_cast<size_t>(b) * N + c;
                line += c == 0 ? StrPrintf(f1, value(i)) : StrPrintf(f2, s, value(i));
            }
            line += "\n";
            Put(files[b], line);
        }
        Mark(mark);
    };
    if ((options & EXPORT_VELOCITY) && HasVelocities(id))
        beamLines(m_velocityFiles, WRITTEN_V, [&](size_t i) { return bytes::I16(r, start + 2 * i) * m_velocityScale; },
                  first, other);
    if (options & EXPORT_AMPLITUDE)
        beamLines(m_amplitudeFiles, WRITTEN_A, [&](size_t i) { return static_cast<double>(r[ampStart + i]); }, "%6.1f",
                  "%s%6.1f");
    // Correlations follow two velocity bytes and one amplitude byte per element, which gives 3 *
    // bc. With 3 beams of 10 cells behind offset 54, amplitudes start at 114 and correlations at
    // 144.
    if ((options & EXPORT_CORRELATION) && hr)
        beamLines(m_correlationFiles, WRITTEN_C,
                  [&](size_t i) { return static_cast<double>(r[start + 3 * bc + i]); }, "%6.1f", "%s%6.1f");
}

// Speed and direction of a cell from the first two beams, in ENU or XYZ coordinates only.
static void SpeedDirection(int coordinateSystem, double x, double y, double& speed, double& direction)
{
    // Both results stay 0 for beam coordinates, where two components span no plane to take a
    // direction in.
    speed = direction = 0.0;
    if (coordinateSystem != 0 && coordinateSystem != 1)
        return;
    speed = std::sqrt(x * x + y * y);
    if (x == 0.0 && y == 0.0)
        return;
    // Swapping the usual atan2 arguments measures the angle clockwise from the y axis: x = 1, y =
    // 0 gives 90, and x = -1, y = 0 gives -90, which the next step turns into 270.
    direction = std::atan2(x, y) * kDegreesPerRadian;
    if (direction < 0.0)
        direction += 360.0;
}

// Builds a block of one head line, the sensor line plus beam and cell counts, followed by one line
// per cell. Cells run down here, so each line gathers its beams from places N elements apart.
std::string CQlFile::FormatProfileDataLine(const uint8_t* r, int burst, int ensemble) const
{
    SYSTEMTIME time;
    BcdClockToSystemTime(time, ReadBcdClock(r + 4), 0);
    const uint8_t id = r[1];
    const bool hr = id == REC_HR_PROFILE;
    const char* s = m_fieldSep;
    const char* f = hr && m_conf.IsFineVelocityScaling() ? "%s%7.4f" : "%s%7.3f";
    const int B = m_beams, N = m_cells;
    const size_t start = CellStart(id);
    const size_t bc = static_cast<size_t>(B) * N;
    const bool vel = HasVelocities(id);
    const size_t ampStart = vel ? start + 2 * bc : start;
    double blanking, cellSize;
    CellGeometry(id, blanking, cellSize);

    std::string text = FormatProfileSensorLine(time, r, burst, ensemble) + StrPrintf("%s%1d%s%3d\n", s, B, s, N);
    for (int c = 0; c < N; ++c) {
        text += StrPrintf(hr ? "%3d%s%7.3f" : "%3d%s%6.2f", CellNumber(c), s, CellDistance(c, blanking, cellSize));
        // Has room for four beams, so m_beams must not exceed that. Unfilled entries stay 0.
        double v[4] = {};
        for (int b = 0; b < B; ++b) {
            const size_t i = static_cast<size_t>(b) * N + c;
            v[b] = vel ? bytes::I16(r, start + 2 * i) * m_velocityScale : 0.0;
            text += StrPrintf(f, s, v[b]);
        }
        for (int b = 0; b < B; ++b)
            text += StrPrintf("%s%5.1f", s, static_cast<double>(r[ampStart + static_cast<size_t>(b) * N + c]));
        if (hr)
            for (int b = 0; b < B; ++b)
                text += StrPrintf("%s%5.1f", s, static_cast<double>(r[start + 3 * bc + static_cast<size_t>(b) * N + c]));
        double speed, direction;
        // A one-beam record has no second component; 0 stands in for it.
        SpeedDirection(m_config.m_CoordinateSystem, v[0], B > 1 ? v[1] : 0.0, speed, direction);
        text += StrPrintf(f, s, speed);
        text += StrPrintf("%s%7.2f", s, direction);
        if (hr)
            for (int k = 0; k < 6; ++k)
                text += StrPrintf("%s%1d", s, 0);
        text += "\n";
    }
    return text;
}

// Reads fixed fields for three beams, whatever m_beams says: signed velocity words at 36, 38 and
// 40, then six single bytes at 42 to 47. The caller must pass a high-resolution record.
std::string CQlFile::FormatHighResolutionLine(const SYSTEMTIME& time, const uint8_t* r) const
{
    const char* s = m_fieldSep;
    // The two formats differ in the velocity decimals alone; change their column order together,
    // because they share one argument list.
    const char* fmt = m_conf.IsFineVelocityScaling()
                          ? "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%8.4f%s%8.4f%s%8.4f%s%5d%s%5d%s%5d%s%5d%s%"
                            "5d%s%5d\n"
                          : "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%8.3f%s%8.3f%s%8.3f%s%5d%s%5d%s%5d%s%5d%s%"
                            "5d%s%5d\n";
    return StrPrintf(fmt, time.wMonth, s, time.wDay, s, time.wYear, s, time.wHour, s, time.wMinute, s, time.wSecond,
                     bytes::U16(r, 10), s, bytes::I16(r, 36) * m_velocityScale, s, bytes::I16(r, 38) * m_velocityScale,
                     s, bytes::I16(r, 40) * m_velocityScale, s, r[42], s, r[43], s, r[44], s, r[45], s, r[46], s, r[47]);
}
