// CQlFile "Data file format" section of the header report: for every output file the run
// wrote, its name and the meaning of its columns.
#include "QlFile.h"

#include "ReportLayout.h"
#include "StrFormat.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kColumnLabelWidth = 33;

std::string PadLabel(std::string_view label)
{
    std::string s(label);
    if (s.size() < kColumnLabelWidth)
        s.append(kColumnLabelWidth - s.size(), ' ');
    return s;
}

// The lines of one file's column text.
class ColumnList {
public:
    // The next number, the label and the unit (a line without a unit ends after the label).
    ColumnList& Add(std::string_view label, std::string_view unit = {})
    {
        return Numbered(StrPrintf("%2d", ++m_number), label, unit);
    }
    // A line numbered with the given text ("n" for the last cell).
    ColumnList& Numbered(const std::string& number, std::string_view label, std::string_view unit = {})
    {
        std::string line = number + "   ";
        line += unit.empty() ? std::string(label) : PadLabel(label) + std::string(unit);
        m_lines.push_back(line);
        return *this;
    }
    // The next number and the label padded, with no unit.
    ColumnList& AddPadded(std::string_view label)
    {
        m_lines.push_back(StrPrintf("%2d   ", ++m_number) + PadLabel(label));
        return *this;
    }
    // A line without a number: blanks in place of the number and its gap.
    ColumnList& Unnumbered(std::string_view label, std::string_view unit)
    {
        m_lines.push_back("     " + PadLabel(label) + std::string(unit));
        return *this;
    }
    ColumnList& Dots()
    {
        m_lines.push_back("     .");
        m_lines.push_back("     .");
        return *this;
    }
    ColumnList& Raw(std::string line)
    {
        m_lines.push_back(std::move(line));
        return *this;
    }
    // The six date-time lines; the second with milliseconds when asked.
    ColumnList& Time(bool milliseconds = false)
    {
        Add("Month", "(1-12)").Add("Day", "(1-31)").Add("Year").Add("Hour", "(0-23)").Add("Minute", "(0-59)");
        return Add("Second", milliseconds ? "(0-59.999)" : "(0-59)");
    }
    // Three lines "<word> (Beam1)" .. "(Beam3)" (or up to last) with the unit.
    ColumnList& Beams(std::string_view word, std::string_view unit, int last = 3)
    {
        for (int b = 1; b <= last; ++b)
            Add(StrPrintf("%.*s (Beam%d)", static_cast<int>(word.size()), word.data(), b), unit);
        return *this;
    }
    ColumnList& CoordinateVelocities()
    {
        return Add("Velocity (Beam1|X|East)", "(m/s)")
            .Add("Velocity (Beam2|Y|North)", "(m/s)")
            .Add("Velocity (Beam3|Z|Up)", "(m/s)");
    }
    ColumnList& Attitude(std::string_view unit = "(degrees)")
    {
        return Add("Heading", unit).Add("Pitch", unit).Add("Roll", unit);
    }
    void SetNumber(int n) { m_number = n; }
    int Number() const { return m_number; }

    // Lines joined by "\n"; with endEach every line, the last included, ends with "\n".
    std::string Text(bool endEach = false) const
    {
        std::string text;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += m_lines[i];
        }
        if (endEach && !m_lines.empty())
            text += '\n';
        return text;
    }

private:
    std::vector<std::string> m_lines;
    int m_number = 0;
};

std::string CurrentMeterDat(const CQlConf& conf, bool dia)
{
    const bool burst = !dia && conf.IsAdvOutputFormat();
    const bool listed = conf.IsListedHeadType();
    const bool mode9 = !dia && conf.IsModeFlag9();
    const bool ms5 = !dia && !listed && !mode9 && conf.IsModeTestFlag12();
    ColumnList l;
    l.Time();
    if (burst)
        l.Add("Burst counter").Add("Ensemble counter");
    l.Add("Error code").Add("Status code").CoordinateVelocities().Beams("Amplitude", "(counts)");
    l.Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
    if (listed)
        l.Add("Soundspeed used", "(m/s)");
    l.Attitude().Add("Pressure", "(dbar)");
    if (listed)
        l.Add("Pressure", "(m)");
    l.Add("Temperature", "(degrees C)").Add("Analog input 1");
    if (mode9)
        l.Add("Conductivity", "(S/m)").Add("Salinity");
    else
        l.Add("Analog input 2");
    l.Add("Speed", "(m/s)").Add("Direction", "(degrees)");
    if (burst)
        l.Add("Magnetometer X", "(counts)").Add("Magnetometer Y", "(counts)").Add("Magnetometer Z", "(counts)");
    if (ms5)
        l.Add("Temperature (MS5)", "(degrees C)")
            .Add("Oxygen (MS5)", "(mg/L)")
            .Add("Turbidity (MS5)", "(NTU)")
            .Add("Conductivity (MS5)", "(mS)");
    return l.Text();
}

std::string VelocimeterVhd()
{
    ColumnList l;
    l.Time().Add("Burst counter").Add("No of velocity samples").Beams("Noise amplitude", "(counts)");
    l.Beams("Noise correlation", "(%)");
    for (int b = 1; b <= 3; ++b)
        l.Add(StrPrintf("Dist from probe - start (Beam%d)", b), "(counts)");
    l.Add("Dist from probe - start (Avg)", "(mm)").Add("Dist from s.vol - start (Avg)", "(mm)");
    for (int b = 1; b <= 3; ++b)
        l.Add(StrPrintf("Dist from probe - end (Beam%d)", b), "(counts)");
    l.Add("Dist from probe - end (Avg)", "(mm)").Add("Dist from s.vol - end (Avg)", "(mm)");
    return l.Text();
}

std::string VelocimeterDat(bool imuMode, int imuCode, bool imuOrientation)
{
    ColumnList l;
    l.Add("Burst counter").Add("Ensemble counter", "(1-65536)").CoordinateVelocities();
    l.Beams("Amplitude", "(counts)").Beams("SNR", "(dB)").Beams("Correlation", "(%)");
    l.Add("Pressure", "(dbar)").Add("Analog input 1").Add("Analog input 2").Add("Checksum", "(1=failed)");
    if (!imuMode || imuCode < 0 || imuCode > 3)
        return l.Text();
    auto xyz = [&](const char* word, const char* unit) {
        for (const char* axis : {"X", "Y", "Z"})
            l.Add(StrPrintf("%s %s", word, axis), unit);
    };
    auto matrix = [&]() {
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                l.Add(StrPrintf("Orientation Matrix %d,%d", r, c));
    };
    l.Add("Ensemble counter").Add("Timer", "(s)");
    switch (imuCode) {
    case 0:
        xyz("Acceleration", "(m/s^2)");
        xyz("Angular Rate", "(deg/s)");
        xyz("Magnetometer", "(Gauss)");
        matrix();
        break;
    case 1:
        xyz("Stabilized Acceleration", "(m/s^2)");
        xyz("Angular Rate", "(deg/s)");
        xyz("Stabilized Magnetometer", "(Gauss)");
        break;
    case 2:
        xyz("DeltaAngle", "(deg)");
        xyz("DeltaVelocity", "(m/s)");
        xyz("Magnetic Field", "(Gauss)");
        break;
    default:
        xyz("DeltaAngle", "(deg)");
        xyz("DeltaVelocity", "(m/s)");
        matrix();
        if (imuOrientation)
            l.Attitude("(deg)");
        break;
    }
    return l.Text();
}

std::string VelocimeterSen(bool imuOrientation)
{
    ColumnList l;
    l.Time().Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
    if (!imuOrientation)
        l.Attitude();
    l.Add("Temperature", "(degrees C)").Add("Analog input").Add("Checksum", "(1=failed)");
    return l.Text();
}

// The probe-check columns: the point velocimeter's three amplitudes, the lab velocimeter's four.
std::string ProbeCheck(int beams = 3)
{
    ColumnList l;
    l.AddPadded("Sample").Add("Distance", "(mm)");
    for (int b = 1; b <= beams; ++b)
        l.Add(StrPrintf("Amplitude Beam %d", b), "(counts)");
    return l.Text();
}

std::string LabDat()
{
    ColumnList l;
    l.Add("File mark (opt.)", "(1-16777216)").Add("Time (opt.)", "(s)").Add("Ensemble counter", "(1-16777216)");
    l.Add("Status")
        .Add("Velocity (Beam1|X)", "(m/s)")
        .Add("Velocity (Beam2|Y)", "(m/s)")
        .Add("Velocity (Beam3|Z)", "(m/s)")
        .Add("Velocity (Beam4|Z2)", "(m/s)");
    l.Beams("Amplitude", "(counts)", 4).Beams("SNR", "(dB)", 4).Beams("Correlation", "(%)", 4);
    return l.Text(true);
}

std::string LabSen()
{
    ColumnList l;
    l.Add("Temperature", "(degrees C)").Add("Soundspeed", "(m/s)").Add("Distance", "(m)").Add("Quality", "(counts)");
    return l.Text(true);
}

std::string TwoBeamDat()
{
    ColumnList l;
    l.Time().Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
    l.Add("Temperature", "(degrees C)").Add("Analog input 1").Add("Analog input 2");
    l.Add("Velocity Cell 1 (Beam1|X)", "(m/s)").Add("Velocity Cell 1 (Beam2|Y)", "(m/s)");
    l.Add("Amplitude Cell 1 (Beam1)", "(counts)").Add("Amplitude Cell 1 (Beam2)", "(counts)").Dots();
    l.Unnumbered("Velocity Cell n (Beam1|X)", "(m/s)").Unnumbered("Velocity Cell n (Beam2|Y)", "(m/s)");
    l.Unnumbered("Amplitude Cell n (Beam1)", "(counts)").Unnumbered("Amplitude Cell n (Beam2)", "(counts)");
    return l.Text(true);
}

std::string TwoBeamSen()
{
    ColumnList l;
    l.Time().Add("Blanking", "(m)").Add("Pitch", "(degrees)").Add("Roll", "(degrees)").Add("Pressure", "(dbar)");
    l.Add("Stage", "(m)").Add("Quality", "(counts)").Add("StageP", "(m)").Add("QualityP", "(counts)");
    l.Add("Sound speed", "(m/s)").Add("Stage meas above threshold", "(%)").Add("Press meas above threshold", "(%)");
    l.Add("Spare 1").Add("Spare 2").Add("Spare 3");
    return l.Text(true);
}

ColumnList& AmplitudeCells(ColumnList& l)
{
    return l.Add("Amplitude Cell 1", "(counts)").Add("Amplitude Cell 2", "(counts)").Dots().Unnumbered(
        "Amplitude Cell n", "(counts)");
}

std::string TwoBeamStg()
{
    ColumnList l;
    l.Add("Blanking", "(m)").Add("Pitch", "(degrees)").Add("Roll", "(degrees)").Add("Pressure", "(dbar)");
    l.Add("Stage", "(m)").Add("Quality", "(counts)").Add("Stage (P)", "(m)").Add("Quality (P)", "(counts)");
    l.Add("Sound speed", "(m/s)");
    for (int i = 1; i <= 5; ++i)
        l.Add(StrPrintf("Spare %d", i));
    return AmplitudeCells(l).Text(true);
}

std::string TwoBeamRange()
{
    ColumnList l;
    l.Time().AddPadded("Number of beams").Add("Blanking", "(m)");
    for (int b = 1; b <= 4; ++b)
        l.Add(StrPrintf("Noise amplitude beam %d", b), "(counts)");
    return AmplitudeCells(l).Text(true);
}

// Velocity, amplitude or correlation cells of one beam.
std::string BeamCells(const char* quantity, const char* beamWord, const char* unit, bool highResolution,
                      bool fromCellZero, bool endLine)
{
    auto label = [&](const char* cell) { return StrPrintf("%s Cell %s (%s)", quantity, cell, beamWord); };
    ColumnList l;
    if (highResolution)
        l.Add("Burst counter").Add("Ensemble counter");
    l.Add(label(fromCellZero ? "0" : "1"), unit).Add(label(fromCellZero ? "1" : "2"), unit).Dots();
    l.Numbered(" n", label("n"), unit);
    return l.Text(endLine);
}

std::string HighResolutionHr2()
{
    ColumnList l;
    l.Time(true).Beams("Velocity", "(m/s)").Beams("Amplitude", "(counts)").Beams("Correlation", "(%)");
    return l.Text();
}

std::string ProfilerSen(bool distance, bool highResolution)
{
    ColumnList l;
    if (distance) {
        l.Time().Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
        l.Attitude().Add("Distance", "(m)").Add("Distance Quality", "(counts)");
    } else {
        l.Time(highResolution);
        if (highResolution)
            l.Add("Burst counter").Add("Ensemble counter");
        l.Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
        l.Attitude().Add("Pressure", "(dbar)");
    }
    l.Add("Temperature", "(degrees C)").Add("Analog input 1").Add("Analog input 2");
    return l.Text(true);
}

std::string ProfilerDat(bool highResolution)
{
    ColumnList l;
    l.Raw("Header...").Time();
    if (highResolution)
        l.Add("Burst counter").Add("Ensemble counter");
    l.Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
    l.Attitude().Add("Pressure", "(dbar)").Add("Temperature", "(degrees C)").Add("Analog input 1");
    l.Add("Analog input 2").Add("Number of beams").Add("Number of cells").Raw("").Raw("Velocity profile...");
    // The cell part: a blank, the number in a left-justified field of 4, the label.
    int n = 0;
    auto cell = [&](std::string_view label, std::string_view unit = {}) {
        std::string line = StrPrintf(" %-4d", ++n);
        line += unit.empty() ? std::string(label) : PadLabel(label) + std::string(unit);
        l.Raw(line);
    };
    cell("Cell number");
    cell("Cell position", "(m)");
    cell("Velocity (Beam1|X|East)", "(m/s)");
    cell("Velocity (Beam2|Y|North)", "(m/s)");
    cell("Velocity (Beam3|Z|Up)", "(m/s)");
    for (int b = 1; b <= 3; ++b)
        cell(StrPrintf("Amplitude (Beam%d)", b), "(counts)");
    if (highResolution)
        for (int b = 1; b <= 3; ++b)
            cell(StrPrintf("Correlation (Beam%d)", b), "(%)");
    cell("Speed", "(m/s)");
    cell("Direction", "(degrees)");
    if (highResolution)
        for (int i = 0; i < 6; ++i)
            cell("Spare");
    l.Raw(" ...repeated for all cells in profile.");
    return l.Text();
}

std::string ProfilerCsv()
{
    ColumnList l;
    l.AddPadded("DateTime").Add("Battery voltage", "(V)").Attitude().Add("Pressure", "(dbar)");
    l.Add("Temperature", "(degrees C)").Add("Analog input 1").Add("Analog input 2");
    l.Add("Speed cell 1", "(m/s)").Add("Direction cell 1", "(degrees)");
    l.Raw("10-11 repeated for all cells in profile.");
    return l.Text();
}

std::string WaveHeader(bool fullDetail, bool xb3rp)
{
    ColumnList l;
    l.Time().Add("Burst counter").Add("No of wave data records");
    if (!fullDetail && xb3rp) {
        l.Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)").Attitude();
        // The list numbers its last line 13 again.
        l.SetNumber(l.Number() - 1);
        l.Add("Temperature", "(degrees C)");
        return l.Text();
    }
    l.Add("Cell position", "(m)").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)").Attitude();
    l.Add("Minimum pressure", "(dbar)").Add("Maximum pressure", "(dbar)").Add("Temperature", "(degrees C)");
    l.Add("CellSize", "(m)");
    for (int b = 1; b <= 4; ++b)
        l.Add(StrPrintf("Noise amplitude beam %d", b), "(counts)");
    l.Add("AST window start", "(m)").Add("AST window size", "(m)").Add("AST window offset", "(m)");
    if (fullDetail)
        l.Add("AST window clipped", "(m)");
    return l.Text(true);
}

std::string WaveData(bool timeStamped, bool ast, bool suv, int kind)
{
    ColumnList l;
    if (timeStamped)
        l.Time();
    else
        l.Add("Burst counter").Add("Ensemble counter");
    l.Add("Pressure", "(dbar)");
    if (ast) {
        l.Add("AST Distance1 (Beam4)", "(m)").Add("AST Distance2 (Beam4)", "(m)").Add("AST Quality (Beam4)", "(counts)");
        if (suv)
            l.Attitude().Add("Velocity (East)", "(m/s)").Add("Velocity (North)", "(m/s)").Add("Velocity (Up)", "(m/s)");
        else if (timeStamped)
            l.Add("Analog input").CoordinateVelocities();
        else
            l.Add("Analog input").Beams("Velocity", "(m/s)");
        l.Beams("Amplitude", "(counts)");
        return l.Text(true);
    }
    l.Add("Spare").Add("Analog input");
    if (timeStamped) {
        l.CoordinateVelocities();
        if (kind == INSTRUMENT_TYPE_PROFILER)
            l.Add("Velocity (N/A)", "(m/s)");
        else
            l.Add("Velocity (Beam4)", "(m/s)").Beams("Amplitude", "(counts)", 4);
    } else if (kind == INSTRUMENT_TYPE_PROFILER) {
        l.CoordinateVelocities().Add("Velocity (N/A)", "(m/s)").Beams("Amplitude", "(counts)");
        l.Add("Amplitude (N/A)", "(counts)");
    } else {
        l.Beams("Velocity", "(m/s)", 4).Beams("Amplitude", "(counts)", 4);
    }
    return l.Text(true);
}

std::string ProfilerStg()
{
    ColumnList l;
    l.Add("Burst counter").Add("Unused").Add("Pressure", "(dbar)");
    l.Add("AST Distance1 (Beam4)", "(m)").Add("AST Distance2 (Beam4)", "(m)").Add("AST Quality (Beam4)", "(counts)");
    l.Add("Unused").Beams("Velocity", "(m/s)").Beams("Amplitude", "(counts)");
    return AmplitudeCells(l).Text(true);
}

std::string WaveParameters()
{
    ColumnList l;
    l.Time().Add("Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)");
    l.Add("Significant height (Hm0)", "(m)").Add("Mean 1/3 height (H3)", "(m)").Add("Mean 1/10 height (H10)", "(m)");
    l.Add("Maximum height (Hmax)", "(m)").Add("Mean Height (Hmean)", "(m)").Add("Mean  period (Tm02)", "(s)");
    l.Add("Peak period (Tp)", "(s)").Add("Mean zerocrossing period (Tz)", "(s)").Add("Mean 1/3 Period (T3)", "(s)");
    l.Add("Mean 1/10 Period (T10)", "(s)").Add("Maximum Period (Tmax)", "(s)").Add("Peak direction (DirTp)", "(deg)");
    l.Add("Directional spread (SprTp)", "(deg)").Add("Mean direction (Mdir)", "(deg)").Add("Unidirectivity index");
    l.Add("Mean Pressure", "(dbar)").Add("Mean AST distance", "(m)").Add("Mean AST distance (Ice)", "(m)");
    l.Add("No Detects").Add("Bad Detects").Add("Number of Zero-Crossings").Add("Current speed (wave cell)", "(m/s)");
    l.Add("Current direction (wave cell)", "(degrees)").Add("Error Code");
    return l.Text();
}

std::string WaveBands()
{
    ColumnList l;
    l.Time().Add("Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)").Add("Low frequency", "(Hz)");
    l.Add("High frequency", "(Hz)").Add("Significant height (Hm0)", "(m)").Add("Mean  period (Tm02)", "(s)");
    l.Add("Peak period (Tp)", "(s)").Add("Peak direction (DirTp)", "(deg)").Add("Directional spread (SprTp)", "(deg)");
    l.Add("Mean direction (Mdir)", "(deg)").Add("Error Code");
    return l.Text();
}

std::string WaveSpectrum()
{
    ColumnList l;
    l.Unnumbered("Frequency Vector", "(Hz)").Add("Power Spectrum", "(m^2/Hz)").Add("Power Spectrum", "(m^2/Hz)");
    l.Dots().Numbered(" n", "Power Spectrum", "(m^2/Hz)");
    return l.Text();
}

std::string FourierCoefficients()
{
    ColumnList l;
    l.Raw("Fourier Coefficients:");
    for (const char* burst : {"1", "n"}) {
        for (const char* c : {"A1", "B1", "A2", "B2"})
            l.Raw(StrPrintf(" Burst %s  %s [rows = # frequencies]", burst, c));
        if (burst[0] == '1')
            l.Raw("       .").Raw("       .");
    }
    return l.Text();
}

} // namespace

void CQlFile::WriteDataFileFormat(CStdioFileExt& report, const std::string& base, uint32_t options)
{
    if (!report.IsOpen())
        return;
    std::string text = "\nData file format";
    auto block = [&](const std::string& ext, const std::string& columns) {
        text += "\n" + std::string(report::kRuleWidth, '-') + "\n[" + base + ext + "]\n" + columns;
    };
    const bool highResolution = m_config.m_HighResolution != 0;
    switch (m_kind) {
    case INSTRUMENT_TYPE_CURRENT_METER:
        if (m_written[WRITTEN_DAT])
            block(".dat", CurrentMeterDat(m_conf, false));
        if (m_written[WRITTEN_DIA])
            block(".dia", CurrentMeterDat(m_conf, true));
        break;
    case INSTRUMENT_TYPE_VELOCIMETER: {
        const bool imuMode = m_config.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] != 0;
        // Only a velocity header line actually written to ".vhd" counts.
        if (m_written[WRITTEN_VHD])
            block(".vhd", VelocimeterVhd());
        if (m_written[WRITTEN_DAT])
            block(".dat", VelocimeterDat(imuMode, m_conf.GetModeCode(), m_imuOn != 0));
        if (m_written[WRITTEN_SEN])
            block(".sen", VelocimeterSen(m_imuOn != 0));
        if (m_written[WRITTEN_PCK])
            block(".pck", ProbeCheck());
        text += "\n";
        break;
    }
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER: {
        static const char* const kVelocityWords[4] = {"Beam1|X|East", "Beam2|Y|North", "Beam3|Z|Up", "Beam4|Z2|Up2"};
        static const char* const kBeamWords[4] = {"Beam1", "Beam2", "Beam3", "Beam4"};
        const int beams = std::clamp<int>(m_config.m_Beams, 0, kMaxBeams);
        const bool zCell = m_conf.IsZCellEnabled() != 0;
        if (m_written[WRITTEN_V]) {
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".v%d", b + 1),
                      BeamCells("Velocity", kVelocityWords[b], "(m/s)", highResolution, zCell, false));
            if (highResolution)
                block(".hr2", HighResolutionHr2());
        }
        if (m_written[WRITTEN_A])
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".a%d", b + 1),
                      BeamCells("Amplitude", kBeamWords[b], "(counts)", highResolution, zCell, false));
        if (m_written[WRITTEN_C])
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".c%d", b + 1), BeamCells("Correlation", kBeamWords[b], "(%)", highResolution, false,
                                                          b == 3 && !highResolution));
        if (m_written[WRITTEN_SEN])
            block(".sen", ProfilerSen(m_kind == INSTRUMENT_TYPE_PROFILER && m_config.m_AltProfileFlag != 0,
                                      highResolution));
        if (m_written[WRITTEN_DAT])
            block(".dat", ProfilerDat(highResolution));
        if (m_written[WRITTEN_CSV])
            block(".csv", ProfilerCsv());
        if (m_written[WRITTEN_NMEA])
            block(".nmea", " Refer to Interface Guide for format description.");
        if (m_written[WRITTEN_WHD])
            block(".whd", WaveHeader((options & EXPORT_FULL_DETAIL) != 0, m_config.m_IsXb3rp != 0));
        if (m_written[WRITTEN_WAD])
            block(".wad", WaveData(m_velocityTime != 0, m_config.m_AstOption != 0, m_config.m_SuvMode != 0, m_kind));
        if (m_written[WRITTEN_STG])
            block(".stg", ProfilerStg());
        break;
    }
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        if (m_written[WRITTEN_DAT])
            block(".dat", TwoBeamDat());
        if (m_written[WRITTEN_SEN])
            block(".sen", TwoBeamSen());
        if (m_written[WRITTEN_STG])
            block(".stg", TwoBeamStg());
        if (m_written[WRITTEN_RA])
            block(".ra[n]", TwoBeamRange());
        break;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER:
        if (m_written[WRITTEN_DAT])
            block(".dat", LabDat());
        if (m_written[WRITTEN_SEN])
            block(".sen", LabSen());
        if (m_written[WRITTEN_PCK])
            block(".pck", ProbeCheck(4));
        break;
    default:
        break;
    }
    if (m_waveParamFile.IsOpen())
        block(".wap", WaveParameters());
    if (m_waveBandFile.IsOpen())
        block(".wbd", WaveBands());
    if (m_waveSpectrumFile.IsOpen())
        block(".was", WaveSpectrum());
    if (m_fourierFile.IsOpen())
        block(".wcf", FourierCoefficients());
    Put(report, text);
}
