// The text rows of a processed wave burst: the instrument-processed parameter line, the
// processing-configuration block and the rows of the processed wave export files.
#include "processing/WaveDataEx.h"

#include "platform/StrFormat.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kSep = " ";

// Names of the processing method, the wave coordinate system and the spectrum type; values a
// damaged file may carry outside the tables print "N/A".
const char* const kMethodNames[] = {"N/A", "PUV", "SUV", "MLM", "MLM-AST"};
// Indexed by the set-up's coordinate code (0 ENU, 1 XYZ, 2 beam), so the order of the entries must
// follow those codes.
const char* const kCoordinateNames[] = {"ENU", "XYZ", "Beam"};
const char* const kSpectrumNames[] = {"Pressure", "Velocity", "Optimized", "AST"};

// N comes from the table itself, so a longer table widens the accepted range without a change
// here. The sign is tested before the cast to size_t: coordinate code 3 or -1 gives "N/A", code 2
// gives "Beam".
template <size_t N>
const char* NameOf(const char* const (&names)[N], int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : "N/A";
}

// The axis and the energy row both ask this before they switch to the surface-track band, so they
// agree on which methods have one.
bool HasAstMethod(int method) { return method == WAVE_METHOD_SUV || method == WAVE_METHOD_MLM_AST; }

// The first count floats of an array of a packed library record, copied bytewise into an
// aligned buffer (the record's arrays may lie at any address).
struct Floats {
    // Zeroed first, so entries beyond the copied count print as 0; the energy row relies on this.
    float v[kMaxWaveFreqAst] = {};
    // packed must hold count floats, since only the buffer's own capacity is checked here. It may
    // be null when count is 0, because nothing is copied then.
    Floats(const void* packed, int count)
    {
        if (count > 0)
            std::memcpy(v, packed, sizeof(float) * static_cast<size_t>(std::min(count, kMaxWaveFreqAst)));
    }
};

// count values printed with format, one blank between them and "\n" after the last; "\n"
// alone when there are none.
template <typename T>
std::string ValueRow(const char* format, const T* values, int count)
{
    std::string row;
    for (int i = 0; i < count; ++i) {
        row += StrPrintf(format, static_cast<double>(values[i]));
        row += i + 1 < count ? kSep : "\n";
    }
    return count > 0 ? row : std::string("\n");
}

} // namespace

// A year of 0 means that no header or record has set the burst time, and nothing is written. The
// returned size includes the closing "\r\n".
int CWaveDataEx::WriteLine()
{
    const SYSTEMTIME& t = m_TimeOverride;
    if (t.wYear == 0)
        return 0;
    const WavePar& p = m_WavePar;
    const char* s = kSep;
    // Each value but the last is followed by a %s for the separator, so a new column needs two
    // arguments. A missing value of -9 prints as a number, "  -9.00" under %7.2f.
    const std::string line = StrPrintf(
        "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%7.2f%s%7.2f%s%7.2f%s%7.2f%s%7.2f%s%7.2f%s%7.2f%s%8.2f%s%8.2f%s"
        "%8.2f%s%7.2f%s%7.3f%s%8.3f%s%8.2f%s%3d\r\n",
        t.wMonth, s, t.wDay, s, t.wYear, s, t.wHour, s, t.wMinute, s, t.wSecond, s, p.Hm0, s, p.H3, s, p.H10, s,
        p.Hmax, s, p.Tm02, s, p.Tp, s, p.meanAstDistance, s, p.DirTp, s, p.SprTp, s, p.Mdir, s, p.UI, s,
        m_Reserved[0], s, m_Reserved[1], s, m_Reserved[2], s, p.errorFlags);
    if (!WriteOutput(line))
        return 0;
    return static_cast<int>(line.size());
}

std::string CWaveDataEx::FormatProcessingReport(BOOL withTitle) const
{
    // These are the parameters as the library clamped them in SetProcessingParameters, so the
    // report can differ from what the caller asked for.
    const WaveProcPar& p = m_ProcPar;
    std::string text;
    if (withTitle) {
        text += "Processing configuration\n";
        text += std::string(69, '-') + "\n";
    }
    std::string beams;
    // Bit 0 stands for beam 1: a mask of 0x0B gives " 1 2 4". Each number brings its own leading
    // blank, which is why the "Beams Included" label below is one blank shorter than the others.
    for (int b = 0; b < 4; ++b)
        if (p.beamMask & (1 << b))
            beams += StrPrintf(" %d", b + 1);
    // The set-up's coordinate code counts only in SUV mode; otherwise the report says "Beam"
    // whatever the code is.
    const char* coordinates = m_Setup.m_SuvMode ? NameOf(kCoordinateNames, m_Setup.m_WaveCoordinateSystem) : "Beam";

    text += StrPrintf("%-38s%s\n", "Swellkit Version", QL_VERSION_TEXT);
    text += StrPrintf("Processing method                     %s\n", NameOf(kMethodNames, p.method));
    text += StrPrintf("Wave Coordinate System                %s\n", coordinates);
    text += StrPrintf("Spectrum Selected                     %s\n", NameOf(kSpectrumNames, p.spectrumType));
    text += StrPrintf("Wave Direction                        %s\n", p.reverse ? "From" : "To");
    text += StrPrintf("Beams Included                       %s\n", beams.c_str());
    text += StrPrintf("Number of Bins for Smoothing          %d\n", p.autoSmoothing);
    text += StrPrintf("Start Frequency                       %.2f Hz\n", p.startFreq);
    text += StrPrintf("End Frequency                         %.2f Hz\n", p.endFreq);
    text += StrPrintf("Start Frequency AST                   %.2f Hz\n", p.astStartFreq);
    text += StrPrintf("End Frequency AST                     %.2f Hz\n", p.astEndFreq);
    text += StrPrintf("Frequency Step                        %.2f Hz\n", p.freqStep);
    text += StrPrintf("Mounting Height                       %.2f m\n", p.mountingHeight);
    text += StrPrintf("Directional Offset                    %.2f deg\n", p.directionOffset);
    text += StrPrintf("Pressure Offset                       %.2f dbar\n", p.pressureOffset);
    return text;
}

// Unlike WriteLine this has no check of the time: a burst without one prints zeros for date and
// clock. It returns the text and leaves the writing to the caller.
std::string CWaveDataEx::FormatWaveParameterLine() const
{
    const SYSTEMTIME& t = m_TimeOverride;
    const WavePar& p = m_WavePar;
    const char* s = kSep;
    return StrPrintf(
        "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%3d%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f"
        "%s%5.2f%s%5.2f%s%6.2f%s%5.2f%s%6.2f%s%5.2f%s%7.3f%s%7.3f%s%7.3f%s%4d%s%4d%s%4d%s%5.2f%s%5.1f%s%4d\n",
        t.wMonth, s, t.wDay, s, t.wYear, s, t.wHour, s, t.wMinute, s, t.wSecond, s, p.spectrumType, s, p.Hm0, s,
        p.H3, s, p.H10, s, p.Hmax, s, p.Hmean, s, p.Tm02, s, p.Tp, s, p.Tz, s, p.T3, s, p.T10, s, p.Tmax, s, p.DirTp,
        s, p.SprTp, s, p.Mdir, s, p.UI, s, p.meanPressure, s, p.meanAstDistance, s, p.meanAstDistanceIce, s,
        p.noDetects, s, p.badDetects, s, p.zeroCrossings, s, m_MeanCurrent.value1, s, m_MeanCurrent.value2, s,
        p.errorFlags);
}

std::string CWaveDataEx::FormatDirectionAxis() const
{
    std::string row;
    // 90 columns, 0 to 356 degrees. Every value, the last included, is followed by a blank, unlike
    // the rows built by ValueRow.
    for (int d = 0; d < 360; d += 4)
        row += StrPrintf("%d%s", d, kSep);
    return row + "\n";
}

std::string CWaveDataEx::FormatFrequencyAxis(const char* format, BOOL astBandAllowed) const
{
    const WaveProcPar& p = m_ProcPar;
    // All three conditions must hold, else the normal band is printed.
    const bool ast = astBandAllowed &&
                     (p.spectrumType == WAVE_SPECTRUM_OPTIMIZED || p.spectrumType == WAVE_SPECTRUM_AST) &&
                     HasAstMethod(p.method);
    const int count = ast ? RowAstFreqCount() : RowFreqCount();
    const float start = ast ? p.astStartFreq : p.startFreq;
    const float end = ast ? p.astEndFreq : p.endFreq;
    // The last value is the band's end frequency itself.
    float values[kMaxWaveFreqAst];
    // Steps that do not divide the band evenly would miss its end: 0 to 1 Hz in steps of 0.3
    // counts 4 values and prints 0, 0.3, 0.6 and 1, not 0.9. A single value prints the end, not
    // the start.
    for (int i = 0; i < count; ++i)
        values[i] = i + 1 < count ? start + static_cast<float>(i) * p.freqStep : end;
    return ValueRow(format, values, count);
}

std::string CWaveDataEx::FormatEnergySpectrumLine() const
{
    const WaveProcPar& p = m_ProcPar;
    const WaveSpectrum& sp = m_Spectrum;
    // The valid bits are set per spectrum, by DecodeEnergySpectrum for decoded records.
    const bool pressure = sp.validMask & WAVE_SPEC_PRESSURE_VALID;
    const bool velocity = sp.validMask & WAVE_SPEC_VELOCITY_VALID;
    const bool ast = sp.validMask & WAVE_SPEC_AST_VALID;
    const int n = RowFreqCount();
    const int na = RowAstFreqCount();

    // Which spectrum fills the row, by method and spectrum type; other pairs print zeros.
    enum Source { None, Pressure, Velocity, Ast };
    Source source = None;
    switch (p.method) {
    case WAVE_METHOD_SUV:
    case WAVE_METHOD_MLM_AST:
        switch (p.spectrumType) {
        case WAVE_SPECTRUM_PRESSURE: source = pressure ? Pressure : None; break;
        case WAVE_SPECTRUM_VELOCITY: source = velocity ? Velocity : None; break;
        case WAVE_SPECTRUM_AST: source = ast ? Ast : None; break;
        // The surface track comes first when valid. Without it the mean pressure decides: 12 picks
        // the pressure spectrum, 35 the velocity spectrum, and exactly 20 still picks pressure.
        case WAVE_SPECTRUM_OPTIMIZED:
            source = ast ? Ast : (m_WavePar.meanPressure <= 20.0f ? Pressure : Velocity);
            break;
        default: break;
        }
        break;
    // No surface-track spectrum is offered for this method, so the optimized and AST types print
    // zeros.
    case WAVE_METHOD_MLM:
        if (p.spectrumType == WAVE_SPECTRUM_PRESSURE && pressure)
            source = Pressure;
        else if (p.spectrumType == WAVE_SPECTRUM_VELOCITY && velocity)
            source = Velocity;
        break;
    case WAVE_METHOD_PUV:
        if (p.spectrumType == WAVE_SPECTRUM_PRESSURE && pressure)
            source = Pressure;
        break;
    default: break;
    }

    const Floats buffer = source == Pressure   ? Floats(sp.pressureEnergy, n)
                          : source == Velocity ? Floats(sp.velocityEnergy, n)
                          : source == Ast      ? Floats(sp.astEnergy, na)
                                               : Floats(nullptr, 0);
    // The length follows method and type, not the source chosen, so the row keeps the columns of
    // the surface-track axis. With n = 98 and na = 198, an optimized row that fell back to
    // pressure prints 98 energies and then 100 zeros.
    const bool astRow = HasAstMethod(p.method) &&
                        (p.spectrumType == WAVE_SPECTRUM_OPTIMIZED || p.spectrumType == WAVE_SPECTRUM_AST);
    return ValueRow("%7.6f", buffer.v, astRow ? na : n);
}

std::string CWaveDataEx::FormatMeanDirectionLine() const
{
    // The temporary buffer lives until the end of the full expression, so its array is still valid
    // while ValueRow reads it.
    return ValueRow("%7.1f", Floats(m_Spectrum.direction, RowFreqCount()).v, RowFreqCount());
}

// One row per frequency of the normal band, one column per direction. The values come from
// m_DirSpectrum, which ProcessBurst fills only when asked for the directional spectrum and
// ComputeDirectionalSpectra fills on each call.
std::string CWaveDataEx::FormatDirectionalSpectrumRows() const
{
    std::string rows;
    for (int f = 0; f < RowFreqCount(); ++f)
        rows += ValueRow("%8.6f", Floats(m_DirSpectrum.values[f], kWaveDirections).v, kWaveDirections);
    return rows;
}

std::string CWaveDataEx::FormatFourierCoefficientRows() const
{
    const WaveSpectrum& sp = m_Spectrum;
    const int n = RowFreqCount();
    // Four rows in the order C1 to C4; with no frequencies each is still printed as an empty line,
    // so the block keeps its four lines.
    return ValueRow("%7.4f", Floats(sp.C1, n).v, n) + ValueRow("%7.4f", Floats(sp.C2, n).v, n) +
           ValueRow("%7.4f", Floats(sp.C3, n).v, n) + ValueRow("%7.4f", Floats(sp.C4, n).v, n);
}

std::string CWaveDataEx::FormatAstSeriesRows(int burstNumber) const
{
    const WavePreProcessData& pre = m_PreProcess[0];
    const int n = std::clamp(m_BurstSize, 0, kMaxWaveSamples);
    std::string rows;
    // Two rows per sample share one pressure: k = 4 and k = 5 print as rows 5 and 6, both with
    // pressure[2].
    for (int k = 0; k < 2 * n; ++k)
        rows += StrPrintf("%2.2d%s%2.2d%s%7.3f%s%7.3f\n", burstNumber, kSep, k + 1, kSep,
                          static_cast<double>(pre.astSeries[k]), kSep, static_cast<double>(pre.pressure[k / 2]));
    return rows;
}
