// The text lines of the current export files: beam lines, cell rows, the CSV header and
// speed-and-direction columns, and the "$PQVMC" sentences. Lines end with "\n"; the export
// writers give them their file's line end.
#include "processing/CurrentData.h"

#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"
#include "records/RecordHelpers.h"
#include "records/Xb3rpConfig.h"

#include <cmath>

namespace {

// Selects which array of a cell BeamLine prints, and with it the number format.
enum BeamValue { kVelocity, kAmplitude, kCorrelation };

// Printed in place of a rejected value, and also as the speed and direction of a rejected cell. It
// takes the width of its column, so a velocity shows as -9.000 and an amplitude as -9.0.
constexpr double kMissing = -9.0;

// A first of 0 is valid because it is printed as 1; second has to be at least 1. Any other pair
// leaves the line without a prefix.
bool HasPrefix(int first, int second) { return first >= 0 && second > 0; }

// The "first + 1, second" prefix of beam lines, each right-aligned in five characters.
std::string CounterPrefix(int first, int second)
{
    // Widening before the addition keeps first + 1 from overflowing at the largest int. With first
    // 0 and second 3 the result is "    1     3 ", twelve characters including the closing space.
    return StrPrintf("%5lld%s%5d%s", static_cast<long long>(first) + 1, " ", second, " ");
}

} // namespace

// With a Z-cell, index 0 lies at distance 0 and the blanking is not added. Otherwise index 0 is
// already one cell size beyond the blanking: size 0.5 and blanking 0.2 give 0.70, then 1.20.
double CCurrentData::GetCellDistance(int cell) const
{
    if (m_ZCell)
        return cell * m_CellSize;
    return (cell + 1) * m_CellSize + m_Blanking;
}

// The caller must pass an index inside m_Cell, as no range check is made. The loops here stay
// below ActiveCellCount().
void CCurrentData::GetSpeedDirection(int cell, double& speed, double& direction) const
{
    // Tested before the quality, so in beam coordinates even a rejected cell gives 0, 0 and not
    // -9, -9.
    if (m_CoordinateSystem == COORD_BEAM) {
        speed = direction = 0.0;
        return;
    }
    if (IsValueMissing(m_CellQuality[cell], cell)) {
        speed = direction = kMissing;
        return;
    }
    const double u = m_Cell[cell].m_Velocity[0];
    const double v = m_Cell[cell].m_Velocity[1];
    speed = std::sqrt(u * u + v * v);
    direction = Atan2Degrees(u, v);
}

// Shared by the three public beam lines. A beam outside 0..3 still gives a line, holding only the
// prefix, if any, and the line end.
std::string CCurrentData::BeamLine(int beam, int first, int second, int what) const
{
    std::string line;
    const char* format = what == kVelocity ? "%8.3f" : "%6.1f";
    if (HasPrefix(first, second)) {
        line = CounterPrefix(first, second);
        // The fourth decimal appears only on prefixed lines with a velocity scale finer than 1
        // mm/s per count; lines without a prefix keep three.
        if (what == kVelocity && m_VelocityScale < 0.001)
            format = "%8.4f";
    }
    if (beam >= 0 && beam < kMaxCurrentBeams) {
        for (int c = 0; c < ActiveCellCount(); ++c) {
            const CurrentCell& cell = m_Cell[c];
            double value = what == kVelocity    ? cell.m_Velocity[beam]
                           : what == kAmplitude ? cell.m_Amplitude[beam]
                                                : cell.m_Correlation[beam];
            if (IsValueMissing(m_CellQuality[c], c))
                value = kMissing;
            // The space goes before every value but the first, so the line has no trailing blank.
            if (c > 0)
                line += ' ';
            line += StrPrintf(format, value);
        }
    }
    line += '\n';
    return line;
}

std::string CCurrentData::FormatVelocityLine(int beam, int first, int second) const
{
    return BeamLine(beam, first, second, kVelocity);
}

std::string CCurrentData::FormatAmplitudeLine(int beam, int first, int second) const
{
    return BeamLine(beam, first, second, kAmplitude);
}

std::string CCurrentData::FormatCorrelationLine(int beam, int first, int second) const
{
    return BeamLine(beam, first, second, kCorrelation);
}

// One row per active cell, or an empty string without cells. Three beams give 10 columns: number,
// distance, three velocities, three amplitudes, speed and direction. Correlations make it 13, and
// the high-resolution option 19.
std::string CCurrentData::FormatCellRows(int first, int second) const
{
    const char* sep = " ";
    const char* velocity = HasPrefix(first, second) && m_VelocityScale < 0.001 ? "%s%7.4f" : "%s%7.3f";
    const bool correlations = m_HighResolution || m_Xb3rp;
    const int beams = BeamCount();
    std::string text;
    for (int c = 0; c < ActiveCellCount(); ++c) {
        const CurrentCell& cell = m_Cell[c];
        const bool missing = IsValueMissing(m_CellQuality[c], c);
        // With a Z-cell the rows are numbered from 0, in step with the distance, which also starts
        // at 0.
        text += StrPrintf("%3d%s%6.2f", m_ZCell ? c : c + 1, sep, GetCellDistance(c));
        for (int b = 0; b < beams; ++b)
            text += StrPrintf(velocity, sep, missing ? kMissing : cell.m_Velocity[b]);
        for (int b = 0; b < beams; ++b)
            text += StrPrintf("%s%5.1f", sep, missing ? kMissing : static_cast<double>(cell.m_Amplitude[b]));
        if (correlations) {
            for (int b = 0; b < beams; ++b)
                text += StrPrintf("%s%5.1f", sep, missing ? kMissing : static_cast<double>(cell.m_Correlation[b]));
        }
        double speed = 0.0, direction = 0.0;
        GetSpeedDirection(c, speed, direction);
        text += StrPrintf(velocity, sep, speed);
        text += StrPrintf("%s%7.2f", sep, direction);
        // Six constant zero columns close each high-resolution row; no member feeds them.
        if (m_HighResolution) {
            for (int k = 0; k < 6; ++k)
                text += StrPrintf("%s%1d", sep, 0);
        }
        text += '\n';
    }
    return text;
}

// The speed and direction labels follow the same cell order and pairing as the values of
// FormatSpeedDirection, so the two must be changed together.
std::string CCurrentData::FormatColumnHeader(const std::string& separator) const
{
    std::string text;
    for (const char* name : {"DateTime", "Battery", "Heading", "Pitch", "Roll", "Pressure", "Temperature",
                             "AnalogIn1", "AnalogIn2"}) {
        text += name;
        text += separator;
    }
    const char* speed = m_HighResolution ? "Speed#%d(%.3fm)" : "Speed#%d(%.2fm)";
    const char* dir = m_HighResolution ? "Dir#%d(%.3fm)" : "Dir#%d(%.2fm)";
    for (int c = 0; c < ActiveCellCount(); ++c) {
        // Labels count from 1 even when a Z-cell numbers the rows from 0.
        text += StrPrintf(speed, c + 1, GetCellDistance(c));
        text += separator;
        text += StrPrintf(dir, c + 1, GetCellDistance(c));
        text += separator;
    }
    // The text ends with a separator here even without cells, because the fixed names add one
    // each.
    DropTrailingSeparator(text, separator);
    text += '\n';
    return text;
}

std::string CCurrentData::FormatSpeedDirection(const std::string& separator) const
{
    std::string text;
    for (int c = 0; c < ActiveCellCount(); ++c) {
        double speed = 0.0, direction = 0.0;
        GetSpeedDirection(c, speed, direction);
        text += StrPrintf("%7.3f", speed);
        text += separator;
        text += StrPrintf("%7.2f", direction);
        text += separator;
    }
    // Without cells there is no trailing separator to take away.
    DropTrailingSeparator(text, separator);
    text += '\n';
    return text;
}

std::string CCurrentData::FormatNmeaSentences() const
{
    // Uses m_Time, so an override time given at decoding shows up here. The text is built once and
    // shared by the sentences of the ensemble.
    const COleDateTime when(m_Time);
    const std::string dateTime = when.FormatLocaleDate() + when.Format(" %X");
    // Points into dateTime, which has to stay alive and unchanged until the loop ends.
    const char* dt = dateTime.c_str();
    std::string text;
    for (int c = 0; c < ActiveCellCount(); ++c) {
        const CurrentCell& cell = m_Cell[c];
        const double* v = cell.m_Velocity;
        const uint16_t* a = cell.m_Amplitude;
        double s = 0.0, d = 0.0;
        GetSpeedDirection(c, s, d);
        // Counts from 1 with or without a Z-cell, unlike the cell rows.
        const int n = c + 1;
        std::string sentence;
        // The beam count picks the sentence layout; values a smaller profile lacks become empty
        // fields between commas.
        switch (BeamCount()) {
        case 1:
            // A single component gives no speed or direction, so s and d are left out and their
            // fields stay empty.
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,,,,,C,%u,,,,,", dt, n, v[0], unsigned{a[0]});
            break;
        case 2:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,,%.2f,%.1f,C,%u,%u,,,,", dt, n, v[0], v[1], s, d,
                                 unsigned{a[0]}, unsigned{a[1]});
            break;
        case 3:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,%.2f,%.2f,%.1f,C,%u,%u,%u,,,", dt, n, v[0], v[1], v[2], s, d,
                                 unsigned{a[0]}, unsigned{a[1]}, unsigned{a[2]});
            break;
        default:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.1f,C,%u,%u,%u,%u,,,,", dt, n, v[0], v[1],
                                 v[2], v[3], s, d, unsigned{a[0]}, unsigned{a[1]}, unsigned{a[2]}, unsigned{a[3]});
            break;
        }
        // The formats above stop before the checksum and add no line end, so a sentence is
        // complete only after this call.
        text += AddNmeaChecksum(sentence);
    }
    return text;
}
