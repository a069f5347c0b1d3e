// The "Data file format" section of the processed header report: for every kind of file the
// processed exports write, its name and its columns.
#include "PelmiraGUIDoc.h"

#include "ReportLayout.h"
#include "StrFormat.h"

#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kNameWidth = 33;

// One column: the name and its unit ("" when it has none).
struct Column {
    const char* name;
    const char* unit;
};

const char* const kBeamNames[4] = {"Beam1|X|East", "Beam2|Y|North", "Beam3|Z|Up", "Beam4|Z2|Up2"};

constexpr Column kTimeColumns[] = {{"Month", "(1-12)"}, {"Day", "(1-31)"},   {"Year", ""},
                                   {"Hour", "(0-23)"},  {"Minute", "(0-59)"}, {"Second", "(0-59)"}};
constexpr Column kCounterColumns[] = {{"Burst counter", ""}, {"Ensemble counter", ""}};
constexpr Column kStatusColumns[] = {{"Error code", ""}, {"Status code", ""}};
constexpr Column kSensorColumns[] = {{"Battery voltage", "(V)"}, {"Soundspeed", "(m/s)"}, {"Heading", "(degrees)"},
                                     {"Pitch", "(degrees)"},     {"Roll", "(degrees)"}};
constexpr Column kPressureColumns[] = {{"Pressure", "(dbar)"}};
constexpr Column kDistanceColumns[] = {{"Distance", "(m)"}, {"Distance Quality", "(counts)"}};
constexpr Column kTemperatureColumns[] = {{"Temperature", "(degrees C)"}, {"Analog input 1", ""}, {"Analog input 2", ""}};
constexpr Column kProfileCountColumns[] = {{"Number of beams", ""}, {"Number of cells", ""}};

constexpr Column kCsvColumns[] = {{"DateTime", ""},
                                  {"Battery voltage", "(V)"},
                                  {"Heading", "(degrees)"},
                                  {"Pitch", "(degrees)"},
                                  {"Roll", "(degrees)"},
                                  {"Pressure", "(dbar)"},
                                  {"Temperature", "(degrees C)"},
                                  {"Analog input 1", ""},
                                  {"Analog input 2", ""},
                                  {"Speed cell 1", "(m/s)"},
                                  {"Direction cell 1", "(degrees)"}};

constexpr Column kWaveParameterColumns[] = {
    {"Month", "(1-12)"},
    {"Day", "(1-31)"},
    {"Year", ""},
    {"Hour", "(0-23)"},
    {"Minute", "(0-59)"},
    {"Second", "(0-59)"},
    {"Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)"},
    {"Significant height (Hm0)", "(m)"},
    {"Mean 1/3 height (H3)", "(m)"},
    {"Mean 1/10 height (H10)", "(m)"},
    {"Maximum height (Hmax)", "(m)"},
    {"Mean Height (Hmean)", "(m)"},
    {"Mean  period (Tm02)", "(s)"},
    {"Peak period (Tp)", "(s)"},
    {"Mean zerocrossing period (Tz)", "(s)"},
    {"Mean 1/3 Period (T3)", "(s)"},
    {"Mean 1/10 Period (T10)", "(s)"},
    {"Maximum Period (Tmax)", "(s)"},
    {"Peak direction (DirTp)", "(deg)"},
    {"Directional spread (SprTp)", "(deg)"},
    {"Mean direction (Mdir)", "(deg)"},
    {"Unidirectivity index", ""},
    {"Mean Pressure", "(dbar)"},
    {"Mean AST distance", "(m)"},
    {"Mean AST distance (Ice)", "(m)"},
    {"No Detects", ""},
    {"Bad Detects", ""},
    {"Number of Zero-Crossings", ""},
    {"Current speed (wave cell)", "(m/s)"},
    {"Current direction (wave cell)", "(degrees)"},
    {"Error Code", ""}};

constexpr const char* kFullDirectionalText =
    "Full Directional Spectrum:\nEach row is one frequency, with a matching start frequency\nand frequency step as "
    "the data in the energy file *.WAS\n(Note: Energy spectra for AST data can extend to a higher end\nfrequency if "
    "configured in the processing settings).\nDefault frequency is 0.02:0.01:[0.49 or 0.99] Hz \nEach column is "
    "dicretized by 4 degrees 0:4:356 degrees\n Burst 1  [rows = # frequencies]x[90 columns]   "
    "(Normalized-Energy/degree)\n Burst 2\n       .\n       .\n Burst n";

constexpr const char* kFourierText =
    "Fourier Coefficients:\n Burst 1  A1 [rows = # frequencies]\n Burst 1  B1 [rows = # frequencies]\n Burst 1  A2 "
    "[rows = # frequencies]\n Burst 1  B2 [rows = # frequencies]\n       .\n       .\n Burst n  A1 [rows = # "
    "frequencies]\n Burst n  B1 [rows = # frequencies]\n Burst n  A2 [rows = # frequencies]\n Burst n  B2 [rows = # "
    "frequencies]";

constexpr const char* kAstTimeSeriesText =
    "AST Time Series:\n Burst 1  Sample 1   AST distance (meter)  Pressure (dBar)\n Burst 1  Sample 2   AST distance "
    "(meter)  Pressure (dBar)\n Burst 1  Sample n   AST distance (meter)  Pressure (dBar)\n       .\n       .\n "
    "Burst n  Sample 1   AST distance (meter)  Pressure (dBar)\n Burst n  Sample 2   AST distance (meter)  Pressure "
    "(dBar)\n Burst n  Sample n   AST distance (meter)  Pressure (dBar)";

// The rows of one column text, joined by "\n" (none after the last row).
class ColumnText {
public:
    // A row: the number field, the name padded to 33 characters and the unit; without a unit
    // the row ends after the name.
    ColumnText& Row(const std::string& numberField, std::string_view name, std::string_view unit = {})
    {
        std::string row = numberField;
        row.append(name);
        if (!unit.empty()) {
            if (name.size() < kNameWidth)
                row.append(kNameWidth - name.size(), ' ');
            row.append(unit);
        }
        return Line(std::move(row));
    }
    // The next numbered row: the number right-aligned in two characters and three blanks, or,
    // from the number given to Restart on, a blank, the number and two blanks.
    ColumnText& Next(std::string_view name, std::string_view unit = {})
    {
        ++m_number;
        const bool wide = m_wideFrom > 0 && m_number >= m_wideFrom;
        return Row(StrPrintf(wide ? " %d  " : "%2d   ", m_number), name, unit);
    }
    ColumnText& Columns(std::span<const Column> columns)
    {
        for (const Column& c : columns)
            Next(c.name, c.unit);
        return *this;
    }
    ColumnText& Line(std::string text)
    {
        m_rows.push_back(std::move(text));
        return *this;
    }
    // The two dot rows and the last row numbered "n" of an open list.
    ColumnText& OpenEnd(std::string_view name, std::string_view unit)
    {
        return Line("     .").Line("     .").Row(" n   ", name, unit);
    }
    // Numbers the next row 1; wideFrom 0 writes every number in the plain form.
    ColumnText& Restart(int wideFrom = 0)
    {
        m_number = 0;
        m_wideFrom = wideFrom;
        return *this;
    }

    std::string Text() const
    {
        std::string text;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += m_rows[i];
        }
        return text;
    }

private:
    std::vector<std::string> m_rows;
    int m_number = 0;
    int m_wideFrom = 0;
};

// "<quantity> Cell k (<beam>)" rows: the counter form (the two counters first), else from
// cell 0 or from cell 1; an open list.
std::string CellList(const char* quantity, const char* beam, const char* unit, bool counters, bool fromCellZero)
{
    auto name = [&](const char* cell) { return StrPrintf("%s Cell %s (%s)", quantity, cell, beam); };
    ColumnText l;
    if (counters)
        l.Columns(kCounterColumns).Next(name("1"), unit).Next(name("2"), unit);
    else if (fromCellZero)
        l.Next(name("0"), unit).Next(name("1"), unit);
    else
        l.Next(name("1"), unit).Next(name("2"), unit);
    return l.OpenEnd(name("n"), unit).Text();
}

// The date and time columns; the counter forms give the seconds with milliseconds.
ColumnText& TimeColumns(ColumnText& l, bool milliseconds)
{
    l.Columns(std::span(kTimeColumns).first(5));
    return l.Next("Second", milliseconds ? "(0-59.999)" : "(0-59)");
}

std::string SensorList(bool distance, bool counters)
{
    ColumnText l;
    const bool counterForm = counters && !distance;
    TimeColumns(l, counterForm);
    if (counterForm)
        l.Columns(kCounterColumns);
    l.Columns(kStatusColumns).Columns(kSensorColumns);
    if (distance)
        l.Columns(kDistanceColumns);
    else
        l.Columns(kPressureColumns);
    return l.Columns(kTemperatureColumns).Text();
}

// The header columns of the profile lists: with the counters after the seconds, or without.
void ProfileHeader(ColumnText& l, bool counters)
{
    l.Line("Header...");
    l.Columns(std::span(kTimeColumns));
    if (counters)
        l.Columns(kCounterColumns);
    l.Columns(kStatusColumns).Columns(kSensorColumns).Columns(kPressureColumns).Columns(kTemperatureColumns);
    l.Columns(kProfileCountColumns);
}

void CoordinateVelocities(ColumnText& l, int beams)
{
    for (int b = 0; b < beams; ++b)
        l.Next(StrPrintf("Velocity (%s)", kBeamNames[b]), "(m/s)");
}

void BeamColumns(ColumnText& l, const char* quantity, const char* unit, int beams)
{
    for (int b = 1; b <= beams; ++b)
        l.Next(StrPrintf("%s (Beam%d)", quantity, b), unit);
}

constexpr const char* kProfileEnd = " ...repeated for all cells in profile.";

// The plain (three beams) and the high-resolution profile lists.
std::string ThreeBeamProfileList(bool highResolution)
{
    ColumnText l;
    ProfileHeader(l, highResolution);
    l.Line("").Line("Velocity profile...").Restart(10);
    l.Next("Cell number").Next("Cell position", "(m)");
    CoordinateVelocities(l, 3);
    BeamColumns(l, "Amplitude", "(counts)", 3);
    if (highResolution)
        BeamColumns(l, "Correlation", "(%)", 3);
    l.Next("Speed", "(m/s)").Next("Direction", "(degrees)");
    if (highResolution)
        for (int i = 0; i < 6; ++i)
            l.Next("Spare");
    return l.Line(kProfileEnd).Text();
}

// The four-beam profile lists of the newer platform.
std::string FourBeamProfileList(bool counters)
{
    ColumnText l;
    ProfileHeader(l, counters);
    l.Line("Velocity profile...").Restart();
    l.Next("Cell number").Next("Cell position", "(m)");
    CoordinateVelocities(l, 4);
    BeamColumns(l, "Amplitude", "(counts)", 4);
    BeamColumns(l, "Correlation", "(%)", 4);
    l.Next("Speed", "(m/s)").Next("Direction", "(degrees)");
    return l.Line(kProfileEnd).Text();
}

std::string CsvList()
{
    ColumnText l;
    // The date-time column keeps its padding although it has no unit.
    std::string dateTime = kCsvColumns[0].name;
    dateTime.append(kNameWidth - dateTime.size(), ' ');
    l.Next(dateTime).Columns(std::span(kCsvColumns).subspan(1));
    return l.Line("10-11 repeated for all cells in profile.").Text();
}

// An open spectrum list under the frequency row.
std::string SpectrumList(const char* name, const char* unit)
{
    ColumnText l;
    l.Row("     ", "Frequency Vector", "(Hz)").Next(name, unit).Next(name, unit);
    return l.OpenEnd(name, unit).Text();
}

// A block: the rule, the title of base and suffix, the column text.
std::string Block(const std::string& base, std::string_view suffix, const std::string& columns)
{
    std::string text = "\n" + report::Rule();
    text += "[" + base;
    text.append(suffix);
    text += "]\n" + columns;
    return text;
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
            const bool fromZero = !correlation && c.m_ZCellEnabled != 0;
            std::string columns = CellList(kQuantities[q], beam, kUnits[q], counterForm, fromZero);
            // The plain correlation list of the fourth beam ends its last row.
            if (correlation && !counterForm && b == 4)
                columns += "\n";
            text += Block(base, StrPrintf("%s%d", kSuffixes[q], b), columns);
        }
    }
    if (bits & EXPORT_SENSORS)
        text += Block(base, "_p.sen", SensorList(c.m_AltProfileFlag != 0, counterForm));

    // The blocks from here on end with one more line end.
    auto ended = [&](std::string_view suffix, const std::string& columns) {
        text += Block(base, suffix, columns) + "\n";
    };
    if (bits & EXPORT_PROFILE) {
        if (c.m_HighResolution)
            ended("_p.dat", ThreeBeamProfileList(true));
        else if (c.m_IsXb3rp)
            ended("_p.dat", FourBeamProfileList(counters != FALSE));
        else
            ended("_p.dat", ThreeBeamProfileList(false));
    }
    if (bits & EXPORT_PROFILE_CSV)
        ended("_p.csv", CsvList());
    if (bits & EXPORT_NMEA)
        ended("_p.nmea", " Refer to Interface Guide for format description.");
    if (bits & EXPORT_WAVE_PARAMETERS)
        ended(".wap", ColumnText().Columns(kWaveParameterColumns).Text());
    if (bits & EXPORT_ENERGY_SPECTRA)
        ended(".was", SpectrumList("Power Spectrum", "(m^2/Hz)"));
    if (bits & EXPORT_DIRECTIONAL_SPECTRA)
        ended(".wdr", SpectrumList("Directional Spectrum", "(deg)"));
    if (bits & EXPORT_FULL_DIRECTIONAL_SPECTRA)
        ended(".wds", kFullDirectionalText);
    if (bits & EXPORT_WFT)
        ended(".wft", "Format for WaveForce Tecknologies Zavivode import");
    if (bits & EXPORT_FOURIER_COEFFICIENTS)
        ended(".wcf", kFourierText);
    if (bits & EXPORT_AST_TIME_SERIES)
        ended(".wst", kAstTimeSeriesText);
    return text;
}
