// CQlFile line writers of the wave and stage records: the wave burst header (".whd" and the
// ".lev" block line), the wave samples (".wad"), the instrument's own wave results (".wap",
// ".wbd", ".was", ".wcf"), the stage record (".stg", ".sen") and the raw amplitude profile
// (".ra1" to ".ra4").
#include "conversion/QlFile.h"

#include "conversion/RecordFields.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The fixed beam angle of the header line, 25 degrees in radians.
constexpr double kHeaderBeamAngle = 0.4363323129985824;
constexpr double kWindowStartUnit = 0.02288818359375; // 1500/65536 m
constexpr double kWindowUnit = 0.02390625;            // m

// A record too short for the six clock bytes at off yields an all-zero SYSTEMTIME, so the caller
// still writes its line, with a zero date.
SYSTEMTIME ClockAt(const CRecordFields& r, size_t off)
{
    SYSTEMTIME st{};
    if (r.Holds(off, 6))
        BcdClockToSystemTime(st, ReadBcdClock(r.Data() + off), 0);
    return st;
}

// Milliseconds after the second of a time-stamped sample: 0 as "0", others with three
// digits, so that 33 ms reads .033 and 500 ms .500.
std::string Milliseconds(const SYSTEMTIME& t)
{
    return t.wMilliseconds == 0 ? std::string(".0") : StrPrintf(".%3.3d", t.wMilliseconds);
}

// A scaled field that prints -9 for its missing-value marker.
double OrMissing(uint32_t word, uint32_t marker, double scale) { return word == marker ? -9.0 : word * scale; }

} // namespace

// ---- Wave burst header ------------------------------------------------------------------

std::string CQlFile::FormatWaveHeaderLine(const SYSTEMTIME& time, Record record, int burst, uint32_t options) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const uint16_t flags = r.U16(56);
    // The window goes into the line twice: slanted through the beam angle near the front, and as
    // it is further on. A word of 100 gives 2.289 m, which prints as 2.07 in the first column and
    // 2.29 in the later one.
    const double window = r.U16(12) * kWindowStartUnit;
    const double cosAngle = std::cos(kHeaderBeamAngle);
    // The pressures outgrow a 16-bit word, so one flag bit for each stands for a further 65.535: a
    // word of 1000 prints 1.000 with bit 0x4 clear and 66.535 with it set. Bit 0x2 does the same
    // for the maximum.
    const double minPressure = r.U16(24) * 0.001 + ((flags & 0x4) ? 65.535 : 0.0);
    const double maxPressure = r.U16(26) * 0.001 + ((flags & 0x2) ? 65.535 : 0.0);
    const double cellSize = m_config.CountsToDistance(r.U16(30)) * (m_config.m_AstOption ? cosAngle : 1.0);
    std::string line =
        DateText(time, s) +
        StrPrintf("%s%5d%s%5d%s%6.2f%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%7.3f%s%6.2f%s%6.2f%s%5d%s%5d%s%5d%s%"
                  "5d%s%6.2f%s%6.2f%s%6.2f",
                  s, burst, s, r.U16(10), s, cosAngle * window, s, r.U16(14) * 0.1, s, r.U16(16) * 0.1, s,
                  r.U16(18) * 0.1, s, r.I16(20) * 0.1, s, r.I16(22) * 0.1, s, minPressure, s, maxPressure, s,
                  r.I16(28) * 0.01, s, cellSize, s, r.U8(32), s, r.U8(33), s, r.U8(34), s, r.U8(35), s, window, s,
                  r.U16(46) * kWindowUnit, s, r.U16(54) * 0.01);
    // The extra column goes at the very end, so the columns before it keep their positions whether
    // or not the option is set.
    if (options & EXPORT_FULL_DETAIL)
        line += StrPrintf("%s%6.2f", s, r.U16(44) * kWindowUnit);
    return line + "\n";
}

// Takes the same record offsets as FormatWaveHeaderLine but scales words 18, 20 and 22 by 0.01,
// not 0.1: a word of 450 prints 4.5 here and 45.0 there. The milliseconds are written with three
// digits even when zero, unlike those of Milliseconds().
std::string CQlFile::FormatXb3rpWaveHeaderLine(const SYSTEMTIME& time, Record record, int burst) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return DateText(time, s) + StrPrintf(".%3.3d%s%5d%s%5d%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%6.2f\n",
                                         time.wMilliseconds, s, burst, s, r.U16(10), s, r.U16(14) * 0.1, s,
                                         r.U16(16) * 0.1, s, r.U16(18) * 0.01, s, r.I16(20) * 0.01, s,
                                         r.I16(22) * 0.01, s, r.I16(28) * 0.01);
}

// The line has fixed blanks and text in place of m_fieldSep. It starts with the running
// m_measurementCount, not a burst number from the caller, and ends with word 10 padded to four
// digits.
std::string CQlFile::FormatLevelBlockLine(const SYSTEMTIME& time, Record record) const
{
    const CRecordFields r(record);
    return StrPrintf("%6d    %4.4d/%2.2d/%2.2d.%2.2d:%2.2d SKAV pressure data     %4.4d\n", m_measurementCount,
                     time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, r.U16(10));
}

// ---- Wave samples -----------------------------------------------------------------------

namespace {

// The columns after the lead of a 0x30 or 0x36 sample.
std::string WaveSampleColumns(const CRecordFields& r, const double* v, bool ast, bool ext, double offset,
                              double tilt, const char* s)
{
    // The offset is added to each of the pressure and distance words (4, 6 and, with AST, 16)
    // after scaling, so it must be in the same unit as the printed values.
    std::string text = StrPrintf("%s%7.3f%s%7.3f", s, r.U16(4) * 0.001 + offset, s, r.U16(6) * 0.001 + offset);
    if (ast)
        text += StrPrintf("%s%7.3f%s%5d", s, r.U16(16) * 0.001 + offset, s, r.U8(21));
    // Bytes 8 and 9 have two readings: the extended layout takes them as two signed tilts to be
    // scaled, the plain one as a single unsigned word. The tilt argument therefore matters only
    // when ext is set.
    if (ext)
        text += StrPrintf("%s%5.1f%s%5.1f%s%5.1f", s, r.I16(2) * 0.1, s, r.I8(8) * tilt, s, r.I8(9) * tilt);
    else
        text += StrPrintf("%s%5d", s, r.U16(8));
    // With AST the fourth amplitude byte, 21, has already been printed beside the AST distance, so
    // both loops stop at three beams. The caller's v must hold three values then, and four
    // otherwise.
    const int beams = ast ? 3 : 4;
    for (int b = 0; b < beams; ++b)
        text += StrPrintf("%s%8.3f", s, v[b]);
    for (int b = 0; b < beams; ++b)
        text += StrPrintf("%s%5d", s, r.U8(18 + b));
    return text + "\n";
}

} // namespace

std::string CQlFile::FormatWaveSampleLine(const SYSTEMTIME& time, Record record, const double* v) const
{
    return DateText(time, m_fieldSep) + Milliseconds(time) +
           WaveSampleColumns(CRecordFields(record), v, m_conf.HasAstOption() != FALSE, false, m_waveData.m_Offset,
                             m_waveData.m_SampleScale, m_fieldSep);
}

// Same columns as FormatWaveSampleLine, but led by burst and ensemble number instead of a time.
// The two Ext writers below repeat this pair with the extended layout switched on.
std::string CQlFile::FormatWaveSampleCountLine(Record record, int burst, int ensemble, const double* v) const
{
    return StrPrintf("%5d%s%5d", burst, m_fieldSep, ensemble) +
           WaveSampleColumns(CRecordFields(record), v, m_conf.HasAstOption() != FALSE, false, m_waveData.m_Offset,
                             m_waveData.m_SampleScale, m_fieldSep);
}

std::string CQlFile::FormatWaveSampleExtLine(const SYSTEMTIME& time, Record record, const double* v) const
{
    return DateText(time, m_fieldSep) + Milliseconds(time) +
           WaveSampleColumns(CRecordFields(record), v, m_conf.HasAstOption() != FALSE, true, m_waveData.m_Offset,
                             m_waveData.m_SampleScale, m_fieldSep);
}

std::string CQlFile::FormatWaveSampleExtCountLine(Record record, int burst, int ensemble, const double* v) const
{
    return StrPrintf("%5d%s%5d", burst, m_fieldSep, ensemble) +
           WaveSampleColumns(CRecordFields(record), v, m_conf.HasAstOption() != FALSE, true, m_waveData.m_Offset,
                             m_waveData.m_SampleScale, m_fieldSep);
}

// Returns several lines: one heading for the sample, then one line for each cell. The time comes
// from the record's own clock at byte 24 and the milliseconds from word 30, so the caller passes
// none.
std::string CQlFile::FormatWaveBeamSampleLine(Record record, int burst, int ensemble) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    // The clamped counts keep v[] within kMaxBeams and also set the stride and the start of each
    // data block below, so the record must have been laid out with these same counts.
    const int beams = std::clamp(m_beams, 1, kMaxBeams);
    const int cells = std::clamp(m_cells, 1, kMaxCells);
    const SYSTEMTIME t = ClockAt(r, 24);
    std::string text =
        DateText(t, s) + StrPrintf(".%3.3d%s%5d%s%5d%s%7.3f%s%7.3f%s%5d%s%7.3f%s%5d%s%5.1f%s%5.1f%s%5.1f%s%5d%s%1d%s%3d\n",
                                   r.U16(30), s, burst, s, ensemble, s, r.F32(20), s, r.F32(4), s, r.U16(8), s,
                                   r.F32(12), s, r.U16(16), s, r.U16(32) * 0.01, s, r.I16(34) * 0.01, s,
                                   r.I16(36) * 0.01, s, r.I16(18), s, beams, s, cells);
    const double bv = BeamToVertical2(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
    // Rounds the vertical blanking to the nearest 0.05: 0.43 becomes 8.6, then 9, then 0.45. The
    // cell size is left unrounded.
    const double blanking = RoundHalfAway(20.0 * bv) * 0.05;
    const double cellSize = BeamToVertical2(m_config.m_CellSize, m_config.m_BeamAngle);
    const char* vf = m_conf.IsFineVelocityScaling() ? "%s%7.4f" : "%s%7.3f";
    const int n = beams * cells;
    for (int c = 0; c < cells; ++c) {
        // With a blanking of 0.45 and a vertical cell size of 0.5, the first cell is placed at
        // 0.95 and the second at 1.45.
        text += StrPrintf("%3d%s%7.3f", c + 1, s, (c + 1) * cellSize + blanking);
        double v[kMaxBeams] = {};
        for (int b = 0; b < beams; ++b) {
            // Values are stored beam by beam, though printed cell by cell. With 4 beams of 10
            // cells (n = 40), the third cell of the second beam has index 12: its velocity is at
            // byte 62, and its entries in the two byte blocks are at 130 and 170.
            v[b] = r.I16(38 + 2 * (b * cells + c)) * m_velocityScale;
            text += StrPrintf(vf, s, v[b]);
        }
        // These bytes count half units, so 101 prints 50.5; the next block is printed unscaled.
        for (int b = 0; b < beams; ++b)
            text += StrPrintf("%s%5.1f", s, r.U8(38 + 2 * n + b * cells + c) * 0.5);
        for (int b = 0; b < beams; ++b)
            text += StrPrintf("%s%5.1f", s, static_cast<double>(r.U8(38 + 3 * n + b * cells + c)));
        // In beam coordinates the first two values are not perpendicular components, so speed and
        // direction stay 0. The columns are still written, which keeps the line width the same in
        // each coordinate system.
        double speed = 0.0, direction = 0.0;
        if (m_config.m_CoordinateSystem != COORD_BEAM) {
            const double v2 = beams > 1 ? v[1] : 0.0;
            speed = std::sqrt(v[0] * v[0] + v2 * v2);
            direction = Atan2Degrees(v[0], v2);
        }
        text += StrPrintf(vf, s, speed) + StrPrintf("%s%7.2f\n", s, direction);
    }
    return text;
}

// ---- Wave results -----------------------------------------------------------------------

std::string CQlFile::FormatWaveParametersLine(Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    constexpr uint32_t kNo16 = 0xFFFF, kNo32 = 0xFFFFFFFF;
    // The marker is compared before scaling, so a missing word prints -9.00 and not 65.53 or
    // 655.35.
    auto m16 = [&](size_t off, double scale) { return OrMissing(r.U16(off), kNo16, scale); };
    // This field is signed, so its missing marker is the lowest 32-bit value, not all ones as in
    // the unsigned fields.
    const int32_t meanPressure = r.I32(34);
    const double pressure = meanPressure == INT32_MIN ? -9.0 : meanPressure * 0.001;
    // Outside ice mode the column holds 0 whatever the record contains; -9 appears only in ice
    // mode with the field missing.
    const double ice = m_config.m_IceMode ? OrMissing(r.U32(54), kNo32, 0.001) : 0.0;
    // The columns do not follow the record's order: word 66 comes after 18, and words 60 to 64
    // after 24. Word 32 is a fraction of 65535, so 32768 prints 0.50. Words 38, 40 and 68 are
    // plain numbers with no missing-value test.
    return DateText(ClockAt(r, 4), s) +
           StrPrintf("%s%2d%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%6.2f%s%5.2f%s%"
                     "6.2f%s%5.2f%s%7.3f%s%7.3f%s%7.3f%s%4d%s%4d%s%4d%s%5.2f%s%5.1f%s%4d\n",
                     s, r.U8(10), s, m16(12, 0.001), s, m16(14, 0.001), s, m16(16, 0.001), s, m16(18, 0.001), s,
                     m16(66, 0.001), s, m16(20, 0.01), s, m16(22, 0.01), s, m16(24, 0.01), s, m16(60, 0.01), s,
                     m16(62, 0.01), s, m16(64, 0.01), s, m16(26, 0.01), s, m16(28, 0.01), s, m16(30, 0.01), s,
                     m16(32, 1.5259021896696422e-05), s, pressure, s, OrMissing(r.U32(50), kNo32, 0.001), s, ice, s,
                     r.U16(38), s, r.U16(40), s, r.U16(68), s, m16(42, 0.001), s, m16(44, 0.01), s,
                     static_cast<int>(r.U32(46)));
}

std::string CQlFile::FormatWaveBandLine(Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    auto m16 = [&](size_t off, double scale) { return OrMissing(r.U16(off), 0xFFFF, scale); };
    // The three directions print DirTp, SprTp, Mdir: words 22, 26, 24.
    return DateText(ClockAt(r, 4), s) +
           StrPrintf("%s%2d%s%5.3f%s%5.3f%s%5.2f%s%5.2f%s%5.2f%s%6.2f%s%5.2f%s%6.2f%s%3d\n", s, r.U8(10), s,
                     m16(12, 0.001), s, m16(14, 0.001), s, m16(16, 0.001), s, m16(18, 0.01), s, m16(20, 0.01), s,
                     m16(22, 0.01), s, m16(26, 0.01), s, m16(24, 0.01), s, static_cast<int>(r.U32(28)));
}

// Builds the heading row and also serves as the length check for both spectrum writers: an empty
// result means that the values must not be read.
std::string CQlFile::FormatSpectrumRow(Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const size_t n = r.U16(12);
    // The values of the record must fit before its checksum word.
    const size_t valuesAt = r.U8(1) == REC_FOURIER_SPECTRUM ? 30 : 42;
    const size_t perValue = r.U8(1) == REC_FOURIER_SPECTRUM ? 8 : 2;
    // The second test must precede the third, or the unsigned subtraction would wrap for a short
    // record. With 49 frequencies an energy record needs 42 + 98 + 2 = 142 bytes and a Fourier
    // record 30 + 392 + 2 = 424.
    if (n == 0 || r.Size() < valuesAt + 2 || n * perValue > r.Size() - 2 - valuesAt)
        return {};
    // 64-bit, because a 16-bit step times a 16-bit index can exceed a 32-bit int.
    const int64_t first = r.U16(14), step = r.U16(18);
    std::string row;
    for (size_t i = 0; i + 1 < n; ++i)
        row += StrPrintf("%7.3f%s", (step * static_cast<int64_t>(i) + first) * 0.001, s);
    // The last column comes from word 16 rather than from the step. First 20, step 10, last 500
    // and 49 values give 0.020, 0.030 and so on up to 0.500; a single value prints word 16 alone.
    return row + StrPrintf("%7.3f\n", r.U16(16) * 0.001);
}

// Not const: the first record with usable values puts the heading row before its own line and
// clears the flag, so later records add only values until the flag is set again.
std::string CQlFile::FormatEnergySpectrumLine(Record record)
{
    const std::string row = FormatSpectrumRow(record);
    if (row.empty())
        return {}; // no frequencies: nothing, and the row stays due
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    std::string text;
    if (m_spectrumHeadingDue) {
        text = row;
        m_spectrumHeadingDue = 0;
    }
    const int n = r.U16(12);
    // Each word is a share of this multiplier, 65535 being the whole. A stored 20000 gives 2.0,
    // and a word of 13107 (one fifth) then prints 0.4000000.
    const double multiplier = r.U32(38) * 0.0001;
    for (int i = 0; i < n; ++i) {
        const uint16_t w = r.U16(42 + 2 * static_cast<size_t>(i));
        text += StrPrintf(i + 1 < n ? "%7.7f%s" : "%7.7f\n", w == 0xFFFF ? -9.0 : multiplier * w / 65535.0, s);
    }
    return text;
}

// Writes four lines for each record, one for each coefficient set. Its heading flag is separate
// from the energy spectrum's, so each output gets its own heading row.
std::string CQlFile::FormatFourierLine(Record record)
{
    const std::string row = FormatSpectrumRow(record);
    if (row.empty())
        return {};
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    std::string text;
    if (m_fourierHeadingDue) {
        text = row;
        m_fourierHeadingDue = 0;
    }
    const int n = r.U16(12);
    for (int k = 0; k < 4; ++k) // A1, B1, A2, B2
        for (int i = 0; i < n; ++i) {
            // The sets lie one after another, n words each: with n = 49 the second starts at byte
            // 30 + 98 = 128.
            const int16_t w = r.I16(30 + 2 * (static_cast<size_t>(k) * n + i));
            // The scale is 1/32767, so 32767 prints 1.0000 and -32767 prints -1.0000, which leaves
            // the lowest value free as the missing marker.
            text += StrPrintf(i + 1 < n ? "%7.4f%s" : "%7.4f\n", w == INT16_MIN ? -9.0 : w * 3.051850947599719e-05, s);
        }
    return text;
}

// ---- Stage and range --------------------------------------------------------------------

namespace {

std::string CellAmplitudes(const CRecordFields& r, const char* s)
{
    // The record stores no count that is used here; the number of cells follows from its size,
    // taken for one beam. A negative result becomes no cells, and the line then just ends.
    const int n = std::max(0, GetCellsFromSize(REC_STAGE, static_cast<int>(r.Size()), 1));
    std::string text;
    for (int i = 0; i < n; ++i)
        text += StrPrintf("%s%5d", s, r.U8(32 + static_cast<size_t>(i)));
    return text + "\n";
}

// Starts without a separator, so a writer that puts anything before these columns has to add one,
// as FormatStageSensorLine does.
std::string StageColumns(const CRecordFields& r, const char* s)
{
    return StrPrintf("%7.3f%s%5.1f%s%5.1f%s%7.3f%s%7.3f%s%5d%s%7.3f%s%5d%s%6.1f", r.U16(4) * 0.001, s,
                     r.I16(6) * 0.1, s, r.I16(8) * 0.1, s, r.U16(10) * 0.001, s, r.I16(12) * 0.001, s, r.U16(14), s,
                     r.I16(18) * 0.001, s, r.U16(20), s, r.U16(16) * 0.1);
}

} // namespace

std::string CQlFile::FormatStageLine(Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return StageColumns(r, s) + StrPrintf("%s%5d%s%5d%s%5d%s%5d%s%5d", s, r.I16(22), s, r.I16(24), s, r.I16(26), s,
                                          r.I16(28), s, r.I16(30)) +
           CellAmplitudes(r, s);
}

// Ends in the same cell amplitudes as FormatStageLine, but reads the words before them from other
// offsets. The wave offset is added to the three unsigned distances only, not to the signed words
// 22 to 26, and a constant 0 fills one column.
std::string CQlFile::FormatWaveStageLine(Record record, int burst, int ensemble) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    const double o = m_waveData.m_Offset;
    return StrPrintf("%5d%s%5d%s%7.3f%s%7.3f%s%7.3f%s%5d%s%5d%s%8.3f%s%8.3f%s%8.3f%s%5d%s%5d%s%5d", burst, s,
                     ensemble, s, r.U16(10) * 0.001 + o, s, r.U16(12) * 0.001 + o, s, r.U16(18) * 0.001 + o, s,
                     r.U16(14), s, 0, s, r.I16(22) * 0.001, s, r.I16(24) * 0.001, s, r.I16(26) * 0.001, s, r.U8(6), s,
                     r.U8(7), s, r.U8(8)) +
           CellAmplitudes(r, s);
}

// The three closing zeros keep the five columns that FormatStageLine has after the shared ones; no
// cell amplitudes follow.
std::string CQlFile::FormatStageSensorLine(const SYSTEMTIME& time, Record record) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    return DateText(time, s) + s + StageColumns(r, s) +
           StrPrintf("%s%5d%s%5d%s%5d%s%5d%s%5d\n", s, r.I16(28), s, r.I16(30), s, 0, s, 0, s, 0);
}

std::string CQlFile::FormatRangeLine(const SYSTEMTIME& time, Record record, int cells, int beam) const
{
    const CRecordFields r(record);
    const char* s = m_fieldSep;
    std::string line = DateText(time, s) + StrPrintf("%s%7.3f%s%5d%s%5d%s%5d%s%5d", s, r.U16(12) * 0.001, s, r.U8(14),
                                                     s, r.U8(15), s, r.U8(16), s, r.U8(17));
    // The count is also the stride between beams: with 128 cells, beam 1 starts at byte 32 + 128 =
    // 160. Beams count from 0, and a count of zero or less writes no amplitudes.
    for (int i = 0; i < std::max(cells, 0); ++i)
        line += StrPrintf("%s%5d", s, r.U8(32 + static_cast<size_t>(cells) * beam + i));
    return line + "\n";
}
