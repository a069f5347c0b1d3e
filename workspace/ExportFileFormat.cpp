// The "Data file format" section of the processed header report: for every kind of file the
// processed exports write, its name and its columns.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/ColumnLists.h"
#include "platform/StrFormat.h"

#include <string_view>

namespace {

using report::ColumnList;

const char* const kBeamNames[4] = {"Beam1|X|East", "Beam2|Y|North", "Beam3|Z|Up", "Beam4|Z2|Up2"};

constexpr const char* kFullDirectionalText =
    "Full Directional Spectrum:\nEach row is one frequency, with a matching start frequency\nand frequency step as "
    "the data in the energy file *.WAS\n(Note: Energy spectra for AST data can extend to a higher end\nfrequency if "
    "configured in the processing settings).\nDefault frequency is 0.02:0.01:[0.49 or 0.99] Hz \nEach column is "
    "dicretized by 4 degrees 0:4:356 degrees\n Burst 1  [rows = # frequencies]x[90 columns]   "
    "(Normalized-Energy/degree)\n Burst 2\n       .\n       .\n Burst n";

constexpr const char* kAstTimeSeriesText =
    "AST Time Series:\n Burst 1  Sample 1   AST distance (meter)  Pressure (dBar)\n Burst 1  Sample 2   AST distance "
    "(meter)  Pressure (dBar)\n Burst 1  Sample n   AST distance (meter)  Pressure (dBar)\n       .\n       .\n "
    "Burst n  Sample 1   AST distance (meter)  Pressure (dBar)\n Burst n  Sample 2   AST distance (meter)  Pressure "
    "(dBar)\n Burst n  Sample n   AST distance (meter)  Pressure (dBar)";

// The four-beam profile lists of the newer platform: no blank line before the cell part, and
// the cells numbered from 1 in the plain form.
std::string FourBeamProfileList(bool counters)
{
    ColumnList l;
    report::ProfileHeader(l, counters).Raw("Velocity profile...");
    l.SetNumber(0);
    l.Add("Cell number").Add("Cell position", "(m)");
    for (const char* beam : kBeamNames)
        l.Add(StrPrintf("Velocity (%s)", beam), "(m/s)");
    l.Beams("Amplitude", "(counts)", 4).Beams("Correlation", "(%)", 4);
    l.Add("Speed", "(m/s)").Add("Direction", "(degrees)");
    return l.Raw(" ...repeated for all cells in profile.").Text();
}

} // namespace

std::string CPelmiraGUIDoc::FormatDataFileFormat(const std::string& base, uint32_t bits, BOOL counters) const
{
    if (bits == 0)
        return {};
    // Without its raw file the processed file's settings describe the export.
    const CConfig& c = m_bRawFile ? m_rawFileInfo.m_Config : m_processedFileInfo.m_Config;
    const bool counterForm = c.m_HighResolution != 0 || counters != FALSE;
    const int beams = c.m_Beams;
    std::string text = "\nData file format";

    static const char* const kQuantities[] = {"Velocity", "Amplitude", "Correlation"};
    static const char* const kUnits[] = {"(m/s)", "(counts)", "(%)"};
    static const char* const kSuffixes[] = {"_p.v", "_p.a", "_p.c"};
    const uint32_t kBits[] = {EXPORT_VELOCITY, EXPORT_AMPLITUDE, EXPORT_CORRELATION};
    static const char* const kAmplitudeBeams[4] = {"Beam1", "Beam2", "Beam3", "Beam4"};
    for (int q = 0; q < 3; ++q) {
        if (!(bits & kBits[q]))
            continue;
        const bool correlation = q == 2;
        // Only the high-resolution profiler and the newer platform record correlations.
        if (correlation && !c.m_HighResolution && !c.m_IsXb3rp)
            continue;
        for (int b = 1; b <= 4 && b <= beams; ++b) {
            const char* beam = q == 0 ? kBeamNames[b - 1] : kAmplitudeBeams[b - 1];
            // The counter form starts at cell 1 whatever the settings; the plain correlation
            // list of the fourth beam ends its last line.
            const bool fromZero = !correlation && !counterForm && c.m_ZCellEnabled != 0;
            const bool endLine = correlation && !counterForm && b == 4;
            const std::string columns = report::BeamCells(kQuantities[q], beam, kUnits[q], counterForm, fromZero, endLine);
            text += report::FileBlock(base, StrPrintf("%s%d", kSuffixes[q], b), columns);
        }
    }
    if (bits & EXPORT_SENSORS)
        text += report::FileBlock(base, "_p.sen", report::ProfilerSen(c.m_AltProfileFlag != 0, counterForm, false));

    // The blocks from here on end with one more line end.
    auto ended = [&](std::string_view suffix, const std::string& columns) {
        text += report::FileBlock(base, suffix, columns) + "\n";
    };
    if (bits & EXPORT_PROFILE) {
        if (c.m_HighResolution)
            ended("_p.dat", report::ProfilerDat(true));
        else if (c.m_IsXb3rp)
            ended("_p.dat", FourBeamProfileList(counters != FALSE));
        else
            ended("_p.dat", report::ProfilerDat(false));
    }
    if (bits & EXPORT_PROFILE_CSV)
        ended("_p.csv", report::ProfilerCsv());
    if (bits & EXPORT_NMEA)
        ended("_p.nmea", " Refer to Interface Guide for format description.");
    if (bits & EXPORT_WAVE_PARAMETERS)
        ended(".wap", report::WaveParameters());
    if (bits & EXPORT_ENERGY_SPECTRA)
        ended(".was", report::WaveSpectrum("Power Spectrum", "(m^2/Hz)"));
    if (bits & EXPORT_DIRECTIONAL_SPECTRA)
        ended(".wdr", report::WaveSpectrum("Directional Spectrum", "(deg)"));
    if (bits & EXPORT_FULL_DIRECTIONAL_SPECTRA)
        ended(".wds", kFullDirectionalText);
    if (bits & EXPORT_WFT)
        ended(".wft", "Format for WaveForce Tecknologies Zavivode import");
    if (bits & EXPORT_FOURIER_COEFFICIENTS)
        ended(".wcf", report::FourierCoefficients());
    if (bits & EXPORT_AST_TIME_SERIES)
        ended(".wst", kAstTimeSeriesText);
    return text;
}
