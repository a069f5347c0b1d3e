// CQlFile "Data file format" section of the header report: for every output file the run
// wrote, its name and the meaning of its columns.
#include "conversion/QlFile.h"

#include "conversion/ColumnLists.h"
#include "platform/StrFormat.h"

#include <algorithm>

namespace {

using report::ColumnList;

// Writes the section that lists the columns of the run's output files. WriteDataFileFormat chooses
// the blocks by instrument kind and by the flags of the files written, takes each column text from
// a list function here or in namespace report, and puts the whole section into the report in one
// call. The list functions work only from their arguments, and the order of their Add calls gives
// the column numbers, so a line added or moved renumbers those after it. Some lists end with a
// line break and others do not, which decides whether a blank line follows the block.
std::string CurrentMeterDat(const CQlConf& conf, bool dia)
{
    // With dia set, the burst, mode9 and ms5 columns are all off; only listed affects both files.
    const bool burst = !dia && conf.IsAdvOutputFormat();
    const bool listed = conf.IsListedHeadType();
    const bool mode9 = !dia && conf.IsModeFlag9();
    // The ms5 columns give way to the other two variants: they need listed and mode9 to be off as
    // well as their own flag on.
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
    // Two columns replace the second analog input here, so speed and direction move up by one:
    // without the burst or listed columns they are 24 and 25, and 25 and 26 with mode9.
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

// The start and end distances form two groups of five, three beams in counts and two averages in
// millimetres. They take the numbers 15 to 19 and 20 to 24.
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
    // Without the IMU mode, or with a code outside 0 to 3, the list stops after its 18 common
    // columns. The check also means that the default branch of the switch below handles code 3
    // alone.
    if (!imuMode || imuCode < 0 || imuCode > 3)
        return l.Text();
    // Adds three lines, one per axis, so each call takes three numbers.
    auto xyz = [&](const char* word, const char* unit) {
        for (const char* axis : {"X", "Y", "Z"})
            l.Add(StrPrintf("%s %s", word, axis), unit);
    };
    // Adds the nine matrix elements row by row, the column index changing fastest: 1,1 then 1,2
    // then 1,3 then 2,1.
    auto matrix = [&]() {
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                l.Add(StrPrintf("Orientation Matrix %d,%d", r, c));
    };
    // These two take the numbers 19 and 20, so the columns chosen by the code start at 21.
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
        // The angles follow the matrix as columns 36 to 38, after six axis columns (21 to 26) and
        // nine matrix elements (27 to 35).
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
    // The caller passes the same IMU state here and to VelocimeterDat. When it is set, heading,
    // pitch and roll are left out and the temperature moves from column 14 to 11.
    if (!imuOrientation)
        l.Attitude();
    l.Add("Temperature", "(degrees C)").Add("Analog input").Add("Checksum", "(1=failed)");
    return l.Text();
}

// The probe-check columns: the point velocimeter's three amplitudes, the lab velocimeter's four.
std::string ProbeCheck(int beams = 3)
{
    ColumnList l;
    // The amplitudes follow these two lines, so they are columns 3 to 5 for three beams and 3 to 6
    // for four.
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
    // All three groups name four beams here in place of the default three, which gives columns 9
    // to 20.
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
    // The lines of cell n carry no number, because theirs depends on how many cells there are; the
    // ones of cell 1 are 14 to 17.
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

// Extends the caller's list and returns it, so the cells go on from its last number and Text can
// be chained on the result. The lines for cell n take no number.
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
    // The five spares are columns 10 to 14, so the amplitude cells start at 15.
    for (int i = 1; i <= 5; ++i)
        l.Add(StrPrintf("Spare %d", i));
    return AmplitudeCells(l).Text(true);
}

std::string TwoBeamRange()
{
    ColumnList l;
    l.Time().AddPadded("Number of beams").Add("Blanking", "(m)");
    // The noise lines name four beams whatever the instrument has; they are columns 9 to 12 and
    // the cells start at 13.
    for (int b = 1; b <= 4; ++b)
        l.Add(StrPrintf("Noise amplitude beam %d", b), "(counts)");
    return AmplitudeCells(l).Text(true);
}

std::string HighResolutionHr2()
{
    ColumnList l;
    // The time is asked for with milliseconds, and three groups of three beams follow as columns 7
    // to 15.
    l.Time(true).Beams("Velocity", "(m/s)").Beams("Amplitude", "(counts)").Beams("Correlation", "(%)");
    return l.Text();
}

std::string WaveHeader(bool fullDetail, bool xb3rp)
{
    ColumnList l;
    l.Time().Add("Burst counter").Add("No of wave data records");
    // Full detail wins over xb3rp: the short list is used only when fullDetail is off. It has no
    // cell position, pressure range, noise or AST columns, and unlike the long list it ends
    // without a line break.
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
    // The clipped window is the last column, number 26, so leaving it out renumbers nothing.
    if (fullDetail)
        l.Add("AST window clipped", "(m)");
    return l.Text(true);
}

// The first columns are either the six time lines or the two counters, so the pressure is column 7
// or 3. After it, ast decides the layout: suv matters only with ast on, and kind only with it off.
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
        // With suv the three angles take the place of the analog input and the velocities are
        // named by East, North and Up alone. This puts the amplitudes two numbers later, at 17 to
        // 19 instead of 15 to 17 when the time is given.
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
        // The fourth velocity and amplitude are listed as N/A, so this list has the same 13
        // columns as the four-beam one below: velocities 6 to 9, amplitudes 10 to 13.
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
    // The unused columns 2 and 7 are listed too, because leaving them out would shift the numbers
    // of the columns after them.
    l.Add("Unused").Beams("Velocity", "(m/s)").Beams("Amplitude", "(counts)");
    return AmplitudeCells(l).Text(true);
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

} // namespace

// Does nothing when the report is not open. The blocks of the instrument's own files depend on
// m_written, but those of the four wave result files depend on the files being open, so this must
// run before they are closed.
void CQlFile::WriteDataFileFormat(CStdioFileExt& report, const std::string& base, uint32_t options)
{
    if (!report.IsOpen())
        return;
    std::string text = "\nData file format";
    // Appends to text through a reference, so the blocks appear in the report in the order of the
    // calls below.
    auto block = [&](const std::string& ext, const std::string& columns) {
        text += report::FileBlock(base, ext, columns);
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
        // The velocimeter lists end without a line break, so this ends the last one. It is added
        // even when no block was written.
        text += "\n";
        break;
    }
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER: {
        static const char* const kVelocityWords[4] = {"Beam1|X|East", "Beam2|Y|North", "Beam3|Z|Up", "Beam4|Z2|Up2"};
        static const char* const kBeamWords[4] = {"Beam1", "Beam2", "Beam3", "Beam4"};
        // The count indexes the two word tables above, which have four entries each, so kMaxBeams
        // must not exceed 4.
        const int beams = std::clamp<int>(m_config.m_Beams, 0, kMaxBeams);
        const bool zCell = m_conf.IsZCellEnabled() != 0;
        if (m_written[WRITTEN_V]) {
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".v%d", b + 1),
                      report::BeamCells("Velocity", kVelocityWords[b], "(m/s)", highResolution, zCell, false));
            // This block depends on the flag of the velocity files as well as on the
            // high-resolution setting.
            if (highResolution)
                block(".hr2", HighResolutionHr2());
        }
        if (m_written[WRITTEN_A])
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".a%d", b + 1),
                      report::BeamCells("Amplitude", kBeamWords[b], "(counts)", highResolution, zCell, false));
        // The correlation cells are named from 1 even when zCell makes the velocity and amplitude
        // lists start from cell 0. Only the fourth beam's list, and only without high resolution,
        // ends with a line break.
        if (m_written[WRITTEN_C])
            for (int b = 0; b < beams; ++b)
                block(StrPrintf(".c%d", b + 1), report::BeamCells("Correlation", kBeamWords[b], "(%)", highResolution,
                                                                  false, b == 3 && !highResolution));
        // The distance columns need both this instrument kind and the flag; the other two kinds
        // get the pressure form even if the flag is set.
        if (m_written[WRITTEN_SEN])
            block(".sen", report::ProfilerSen(m_kind == INSTRUMENT_TYPE_PROFILER && m_config.m_AltProfileFlag != 0,
                                              highResolution, true));
        if (m_written[WRITTEN_DAT])
            block(".dat", report::ProfilerDat(highResolution));
        if (m_written[WRITTEN_CSV])
            block(".csv", report::ProfilerCsv());
        // A sentence takes the place of a column list here, since block accepts any text.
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
        // The "[n]" is printed as it stands, so a single block is written under this name.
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
    // These four checks come after the switch, so they apply to every instrument kind, and their
    // blocks follow those of the instrument.
    if (m_waveParamFile.IsOpen())
        block(".wap", report::WaveParameters());
    if (m_waveBandFile.IsOpen())
        block(".wbd", WaveBands());
    if (m_waveSpectrumFile.IsOpen())
        block(".was", report::WaveSpectrum("Power Spectrum", "(m^2/Hz)"));
    if (m_fourierFile.IsOpen())
        block(".wcf", report::FourierCoefficients());
    // The text goes out even when no block was added; the report then gets the section title
    // alone, or with the velocimeter's line break.
    Put(report, text);
}
