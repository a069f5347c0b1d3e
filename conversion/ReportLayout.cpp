// The shared report layout.
#include "conversion/ReportLayout.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/Config.h"
#include "records/QlConf.h"
#include "records/RecordHelpers.h"

#include <iterator>

namespace report {

std::string Rule() { return std::string(kRuleWidth, '-') + "\n"; }

// Only a label shorter than width is padded: "Cell size" has 9 characters and gets 29 blanks, so
// its value starts in column 39. At the default width a label of 38 characters or more meets its
// value with no blank between them, so new labels should stay shorter.
std::string Item(std::string_view label, std::string_view value, int width)
{
    std::string line(label);
    if (line.size() < static_cast<size_t>(width))
        line.append(static_cast<size_t>(width) - line.size(), ' ');
    line.append(value);
    line += '\n';
    return line;
}

std::string Continuation(std::string_view value) { return Item("", value); }

std::string Section(std::string_view title)
{
    std::string text = "\n";
    text.append(title);
    text += '\n';
    return text + Rule();
}

// A count of 0 gives an empty text, without even the label. Otherwise values must point to at
// least count strings.
std::string ItemLines(std::string_view label, const std::string* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i == 0 ? Item(label, values[i]) : Continuation(values[i]);
    return text;
}

const char* PowerLevelText(int code)
{
    switch (code) {
    case 3: return "LOW";
    case 2: return "LOW+";
    case 1: return "HIGH-";
    default: return "HIGH";
    }
}

std::string StartCommandText(unsigned code)
{
    // The code is the index, so the order is fixed and a new name can only go at the end. Codes 0
    // to 10 are covered: 3 gives "Recorder deployment", while 11 falls through and prints as "11".
    static const char* const kNames[] = {"Sensors only", "Serial output only", "Serial output with recorder",
                                         "Recorder deployment", "Append", "Test", "Probe check", "Range check",
                                         "Stage check", "SDI-12", "Single wave burst"};
    if (code < std::size(kNames))
        return kNames[code];
    return code == 20 ? "None" : StrPrintf("%u", code);
}

std::string AnalogOutputLines(const CConfig& c)
{
    // Only the value 1 counts as enabled. For any other value the range line is left out, not
    // written as "N/A".
    if (c.m_AnalogOutputEnabled != 1)
        return Item("Analog output", "DISABLED");
    return Item("Analog output", "ENABLED") +
           Item("Analog output range", StrPrintf("%.1lf m/s", AnalogOutputRangeFromCode(c.m_AnalogOutputRangeCode)));
}

// Both flags may be set, which gives two lines under the same label; with neither set the result
// is empty. Element 0 of the same array belongs to the output sync and is read in SyncLines.
std::string InputSyncLines(const CConfig& c)
{
    std::string t;
    if (c.m_AnalogInputBits[1])
        t += Item("Input sync", "START ON SYNC");
    if (c.m_AnalogInputBits[2])
        t += Item("Input sync", "SAMPLE ON SYNC");
    return t;
}

// No record length is passed here or to MatrixRows, so the caller must make sure that 2 * rows *
// perRow bytes can be read from offset on.
std::string WordRows(std::string_view label, const uint8_t* record, size_t offset, int rows, int perRow, bool isSigned)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < perRow; ++c) {
            // Rows follow each other without gaps: with offset 48 and 4 words per row, row 1,
            // column 2 is word 6, at 48 + 12 = 60.
            const size_t at = offset + static_cast<size_t>(2 * (r * perRow + c));
            const int v = isSigned ? bytes::I16(record, at) : bytes::U16(record, at);
            row += StrPrintf(c == 0 ? "%d" : " %d", v);
        }
        text += r == 0 ? Item(label, row) : Continuation(row);
    }
    return text;
}

std::string MatrixRows(std::string_view label, const uint8_t* record, size_t offset, int rows, int perRow,
                       double scale)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < perRow; ++c) {
            const size_t at = offset + static_cast<size_t>(2 * (r * perRow + c));
            // The scale is a double, so the division keeps the fraction: with 4096.0 the word 4096
            // prints as 1.0000 and -2048 as -0.5000.
            row += StrPrintf(c == 0 ? "%.4lf" : " %.4lf", bytes::I16(record, at) / scale);
        }
        text += r == 0 ? Item(label, row) : Continuation(row);
    }
    return text;
}

// cm * 100 counts tenths of a millimetre. They are rounded before they are scaled back, so
// RoundHalfAway settles the ties and not the print format: 1.234 cm becomes 123.4, then 123, then
// "12.3 mm".
std::string MillimetreText(double cm) { return StrPrintf("%.1lf mm", RoundHalfAway(cm * 100.0) * 0.1); }
std::string MetreText(double cm) { return StrPrintf("%.2lf m", RoundHalfAway(cm) * 0.01); }

// ownSync shows only while flag 0 is clear. "MASTER" is a second "Output sync" line after the
// first, not a replacement for it.
std::string SyncLines(const CConfig& c, const char* ownSync, bool master)
{
    std::string t = Item("Output sync", c.m_AnalogInputBits[0] ? "OTHER SENSOR" : ownSync);
    if (master)
        t += Item("Output sync", "MASTER");
    return t + InputSyncLines(c);
}

std::string BurstLines(const CConfig& c, bool burst)
{
    // The labels are written even when bursts are off, so the block has the same three lines in
    // both cases.
    if (!burst)
        return Item("Burst sampling", "OFF") + Item("Samples per burst", kMissing) + Item("Sampling rate", kMissing);
    return Item("Burst sampling", "ON") + Item("Samples per burst", StrPrintf("%d", c.m_BurstSamples)) +
           Item("Sampling rate", StrPrintf("%d Hz", SamplingRateFromCode(c.m_SamplingRateCode)));
}

std::string HighResolutionProfilerLines(const CConfig& c)
{
    auto sec = [](int v) { return StrPrintf("%d sec", v); };
    std::string t;
    t += Item("Measurement/Burst interval", sec(c.m_MeasurementInterval));
    // The size goes through the beam conversion in metres; the factor 1000 gives the millimetres
    // that are printed.
    t += Item("Cell size",
              StrPrintf("%d mm", CheckedFloatToInt<int>(BeamToVertical3(c.m_CellSize, c.m_BeamAngle) * 1000.0)));
    // The mode picks the setting on the second line: the first or the second entry of
    // m_HrProfileRange, or the velocity range for any mode but 0 and 1. Each case adds exactly two
    // lines.
    switch (c.m_HrLagMode) {
    case 0:
        t += Item("Orientation", "DOWNLOOKING");
        t += Item("Distance to bottom", StrPrintf("%.2lf m", c.m_HrProfileRange[0]));
        break;
    case 1:
        t += Item("Orientation", "UPLOOKING SHALLOW WATER");
        t += Item("Distance to surface", StrPrintf("%.2lf m", c.m_HrProfileRange[1]));
        break;
    default:
        t += Item("Orientation", "UPLOOKING DEEP WATER");
        t += Item("Requested velocity range", StrPrintf("%.2lf m/s", c.m_HrMaxVelocity));
        break;
    }
    t += Item("Extended velocity range", OnOffText(c.m_HrSecondLag != 0));
    t += Item("Pulse distance (Lag1)", StrPrintf("%.2lf m", BeamToVertical2(c.m_HrLag, c.m_BeamAngle)));
    // m_Lag2 must become a distance through LagToDistance first, whereas m_HrLag above enters the
    // beam conversion directly.
    t += Item("Pulse distance (Lag2)", StrPrintf("%.2lf m", BeamToVertical2(c.LagToDistance(c.m_Lag2), c.m_BeamAngle)));
    t += Item("Profile range", StrPrintf("%.2lf m", c.m_ProfileExtent));
    t += Item("Horizontal velocity range", StrPrintf("%.2lf m/s", c.m_HorizontalVelocityRange));
    t += Item("Vertical velocity range", StrPrintf("%.2lf m/s", c.m_BeamVelocityRange));
    t += Item("Number of cells", StrPrintf("%d", c.m_Cells));
    t += Item("Average interval", sec(c.m_AverageInterval));
    // The blanking is held in centimetres, so a stored 50 enters the conversion as 0.5 m.
    t += Item("Blanking distance", StrPrintf("%.3lf m", BeamToVertical3(c.m_Blanking * 0.01, c.m_BeamAngle)));
    t += Item("Measurement load", StrPrintf("%d %%", c.m_DisplayLoad));
    return t + BurstLines(c, c.m_BurstMode != 0);
}

std::string CommonSetupLines(const CConfig& c, int kind, bool softwareKnown)
{
    const bool highResolution = c.m_HighResolution != 0;
    std::string t;
    // Both velocimeter kinds skip this whole block, so their setup starts with the power level.
    if (kind != INSTRUMENT_TYPE_VELOCIMETER && kind != INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        auto input = [](int mode) { return mode == 1 ? "STANDARD" : mode == 2 ? "WAVE" : "NONE"; };
        t += Item("Analog input 1", input(c.m_AnalogInput1));
        if (kind == INSTRUMENT_TYPE_CURRENT_METER) {
            // The value 1 is split further by m_ModeFlag9; 2 still gives "WAVE" and the rest
            // "NONE" through the lambda.
            t += Item("External input 2", c.m_AnalogInput2 == 1 ? (c.m_ModeFlag9 == 1 ? "SERIAL CT" : "STANDARD")
                                                                : input(c.m_AnalogInput2));
            t += Item("External input 3", c.m_SerialOutputFlag == 1 ? "HYDROLAB MS5" : "NONE");
        } else {
            t += Item("Analog input 2", input(c.m_AnalogInput2));
        }
        t += Item("Power output", EnabledText(c.m_ModeFlag8 == 1));
        if (kind == INSTRUMENT_TYPE_LARGE_PROFILER)
            t += Item("Delayed start", c.m_CalendarFlag ? StrPrintf("%d sec", c.m_CalendarWord434) : "DISABLED");
    }
    // The lab kind is tested first, so m_HighResolution has no say in its power level. With the
    // flag clear, 2 or 3 gives "LOW" and 0 or 1 gives "LOW+"; with it set, 2 or 3 gives "HIGH-".
    // Whatever is left keeps "HIGH". Level 3 with the flag set is thus "HIGH-", where
    // PowerLevelText would say "LOW".
    if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        const bool high = c.m_LabFlags[CConfig::kLabFlagWord22Bit0] != 0;
        const int p = c.m_PowerLevel;
        const char* level = "HIGH";
        if ((p == 2 || p == 3) && !high)
            level = "LOW";
        else if ((p == 0 || p == 1) && !high)
            level = "LOW+";
        else if ((p == 2 || p == 3) && high)
            level = "HIGH-";
        t += Item("Powerlevel", level);
    } else if (highResolution) {
        t += Item("Powerlevel first ping", PowerLevelText(c.m_PowerLevel));
        t += Item("Powerlevel ping 2", PowerLevelText(c.m_ZCellPowerLevel));
    } else {
        t += Item("Powerlevel", PowerLevelText(c.m_PowerLevel));
    }
    t += Item("Coordinate system", c.m_CoordinateSystem == 0 ? "ENU" : c.m_CoordinateSystem == 1 ? "XYZ" : "BEAM");
    if (c.m_ModeFlag0 == 1)
        t += Item("Sound speed (user specified)", StrPrintf("%d m/s", CheckedFloatToInt<int>(c.m_SoundSpeed)));
    else
        t += Item("Sound speed", "MEASURED");
    t += Item("Salinity", softwareKnown ? StrPrintf("%.1lf ppt", c.m_Salinity) : kMissing);
    // MetreText expects centimetres, so a range of 150 prints as "1.50 m".
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER && !highResolution)
        t += Item("Distance between pings", MetreText(c.m_ReceiveRange));
    return t + Item("Number of beams", StrPrintf("%d", c.m_Beams));
}

// The offsets are bytes from the start of the user record and are not checked against its length
// here. The furthest read is the lab velocimeter's System53 at 508, so for that kind the record
// must hold 510 bytes.
std::string UserWordLines(const CQlConf& conf, int kind, bool highResolution, bool zCell)
{
    const auto record = conf.UserRecord();
    const uint8_t* u = record.data();
    std::string t;
    auto word = [&](const std::string& label, size_t at, bool isSigned = false) {
        t += Item(label, StrPrintf("%d", isSigned ? bytes::I16(u, at) : bytes::U16(u, at)));
    };
    // Words numbered from firstNumber on at consecutive offsets.
    auto series = [&](int firstNumber, size_t from, int count) {
        // Number and offset advance together, by 1 and by 2 bytes: series(1, 4, 5) writes System1
        // to System5 from offsets 4, 6, 8, 10 and 12.
        for (int i = 0; i < count; ++i)
            word(StrPrintf("System%d", firstNumber + i), from + static_cast<size_t>(2 * i));
    };
    series(1, 4, 5);
    word("System9", 20);
    word("System10", 22);
    word("System11", 24, true);
    word("System12", 26, true);
    word("System13", 28, true);
    word("System14", 30);
    word("System16", 34);
    word("System17", 36);
    t += Item("System22", StrPrintf("%u", static_cast<unsigned>(conf.GetDiagnosticsInterval())));
    series(28, 62, 3);
    t += Item("System31",
              StrPrintf("%d %d %d %d", bytes::U16(u, 76), bytes::U16(u, 78), bytes::U16(u, 80), bytes::U16(u, 82)));
    // Outside the high-resolution branch, System32 to System41 have one place for all kinds, 436 +
    // 2 * (number - 32), so System37 is at 446. The kinds differ only in which numbers they print:
    // the plain profilers leave out System37, the two-beam meter System33 to System36.
    if (kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        series(32, 436, 10);
    } else if ((kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER) && highResolution) {
        word("System32 (PhaseToVel1)", 468);
        word("System33 (Ua1)", 470);
        word("System34 (Uah1)", 472);
        word("System35 (PhaseToVel2)", 474);
        word("System36 (Ua2)", 476);
        word("System37 (Uah2)", 478);
        word("System38 (Lag1)", 480);
        word("System39 (Lag2)", 482);
        word("System40 (T1Lag2)", 462);
        word("System41 (T2Lag2)", 378);
        word("System42 (T3Lag2)", 376);
    } else if (kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        series(32, 436, 5);
        series(38, 448, 4);
    } else if (kind == INSTRUMENT_TYPE_TWO_BEAM_METER) {
        word("System32", 436);
        series(37, 446, 5);
    }
    // Continues the same run for every kind: System42 is at 456 and System45 at 462.
    series(42, 456, 4);
    if (zCell)
        series(46, 468, 3);
    if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        // The lab velocimeter takes System46 to System53 from 494 to 508, not from the z-cell's
        // offsets.
        series(46, 494, 8);
        t += Item("System39", StrPrintf("%d %d %d %d", bytes::U16(u, 468), bytes::U16(u, 470), bytes::U16(u, 472),
                                        bytes::U16(u, 474)));
    }
    t += Item("Start command", StartCommandText(conf.GetStartCommand()));
    const WORD ext = conf.GetExtendedFlags();
    // Bit 1 tells whether bit 0 means anything: flags 3 give "ON", 2 "OFF", and 0 or 1 "Unknown".
    t += Item("CRC download", (ext & 0x2) ? OnOffText((ext & 0x1) != 0) : "Unknown");
    return t;
}

namespace {

// The delays and resends of the sync signals and the serial output, each only when set.
std::string SyncDelayLines(const CQlConf& conf)
{
    std::string t;
    // For the two sync delays 255 stands for not set, so a delay of 0 is printed as "0 sec". The
    // serial output delay below uses 0 for not set, and the resends count only above 1.
    if (conf.GetSyncDataOutDelay() != 255)
        t += Item("Sync signal data out delay", StrPrintf("%d sec", conf.GetSyncDataOutDelay()));
    if (conf.GetSyncPowerDownDelay() != 255)
        t += Item("Sync signal power down delay", StrPrintf("%d sec", conf.GetSyncPowerDownDelay()));
    if (conf.GetSerialOutputDelay() != 0)
        t += Item("Serial output delay", StrPrintf("%d msec", conf.GetSerialOutputDelay()));
    if (conf.GetNumberOfResends() > 1)
        t += Item("Number of resends", StrPrintf("%d", conf.GetNumberOfResends()));
    return t;
}

// The power output and, when calibrated, the analog inputs' calibration (firmware 3.0 on).
std::string PowerAndCalibrationLines(const CQlConf& conf)
{
    const int power = conf.GetPowerOutput();
    std::string t = Item("Power output", power == 1 ? "BATTERY" : power == 2 ? "12V" : "5V");
    if (conf.HasAnalogCalibration()) {
        t += Item("Analog input #1 calibration (a0, a1)",
                  StrPrintf("%d, %d", static_cast<int16_t>(conf.GetAnalogInput1A0()), conf.GetAnalogInput1A1()));
        t += Item("Analog input #2 calibration (a0, a1)",
                  StrPrintf("%d, %d", static_cast<int16_t>(conf.GetAnalogInput2A0()), conf.GetAnalogInput2A1()));
    }
    return t;
}

// HardwareConfigurationSection calls this only when conf.HasKestal() holds. The card lines do not
// depend on each other: the type is printed even when no card is inserted, and is "SD" for
// whatever is not SDHC.
std::string KestalLines(const CQlConf& conf)
{
    std::string t;
    t += Item("Kestal ID", conf.GetKestalId());
    t += Item("Kestal firmware version", conf.GetKestalFirmwareVersionText());
    t += Item("SD Card Inserted", YesNoText(conf.IsSdCardInserted()));
    t += Item("SD Card Ready", YesNoText(conf.IsSdCardReady()));
    t += Item("SD Card Write protected", YesNoText(conf.IsSdCardWriteProtected()));
    t += Item("SD Card Type", conf.IsSdCardSdhc() ? "SDHC" : "SD");
    t += Item("SD Card Supported", YesNoText(conf.IsSdCardSupported()));
    return t;
}

// The head record's calibration matrices and words, from the transformation matrix on.
std::string HeadMatrixLines(const uint8_t* h, bool lab, bool zCell)
{
    // Both forms start at byte 30: the 3 x 3 matrix ends before byte 48, the lab's 4 x 4 matrix
    // before byte 62. The z-cell matrix reaches furthest, so with zCell the head record must hold
    // 218 bytes.
    std::string t = lab ? MatrixRows("Transformation matrix", h, 30, 4, 4, 4096.0)
                        : MatrixRows("Transformation matrix", h, 30, 3, 3, 4096.0);
    if (zCell)
        t += MatrixRows("Z-cell transformation matrix", h, 200, 3, 3, 4096.0);
    if (!lab) {
        t += MatrixRows("Magnetometer calibration matrix", h, 150, 3, 3, 32767.0);
        t += WordRows("Compass hard iron calibration", h, 168, 1, 3);
        t += WordRows("Pressure sensor calibration", h, 118, 1, 4, false);
    }
    return t;
}

// The head record's system words after the number of beams.
std::string HeadSystemLines(const uint8_t* h)
{
    std::string t;
    // These are raw words at fixed offsets, and some show bytes that HeadMatrixLines has already
    // printed in scaled form. System15, for one, starts at 150 like the magnetometer matrix and
    // also covers the hard iron words at 168. The last word ends at byte 198.
    t += WordRows("System5", h, 22, 1, 4);
    t += WordRows("System7", h, 48, 2, 4);
    t += WordRows("System8", h, 66, 3, 3);
    t += WordRows("System9", h, 84, 3, 3);
    t += WordRows("System10", h, 102, 1, 4);
    t += WordRows("System11", h, 110, 1, 4);
    t += WordRows("System13", h, 126, 1, 4);
    t += WordRows("System14", h, 134, 2, 4);
    t += WordRows("System15", h, 150, 4, 4);
    t += WordRows("System16", h, 182, 1, 4);
    t += WordRows("System17", h, 190, 1, 1);
    t += WordRows("System18", h, 192, 1, 1, false);
    t += WordRows("System19", h, 194, 1, 1, false);
    t += WordRows("System20", h, 196, 1, 1, false);
    return t;
}

} // namespace

std::string HardwareConfigurationSection(const CQlConf& conf, int kind, const ConfigurationStyle& style)
{
    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    std::string t = Section("Hardware configuration");
    t += Item("Serial number", conf.GetSerialNumber());
    const double firmware = conf.GetFirmwareVersion();
    // The firmware version selects the lines: below 2.0 the internal code version appears, from
    // 3.0 on the power output and calibration, and in between neither.
    if (firmware < 2.0)
        t += Item("Internal code version", StrPrintf("%d", conf.GetInternalCodeVersion()));
    const WORD revision = conf.GetHardwareRevision();
    // In the number style the letter comes from the low six bits alone: revision 69 is 0x45, which
    // leaves 5 and prints "69 (F)".
    t += Item("Hardware revision", style.revisionNumber
                                       ? StrPrintf("%d (%c)", revision, static_cast<char>('A' + (revision & 0x3F)))
                                       : StrPrintf("%c", static_cast<char>('A' + revision)));
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += Item("Recorder size", StrPrintf("%llu MByte", static_cast<unsigned long long>(conf.GetRecorderSize() >> 20)));
    t += Item("Firmware version", conf.GetFirmwareVersionString());
    if (!velocimeter)
        t += Item("Velocity range", conf.IsHighVelocityRange() ? "HIGH" : "NORMAL");
    if (firmware >= 3.0)
        t += PowerAndCalibrationLines(conf);
    if (!velocimeter)
        t += SyncDelayLines(conf);
    // The model line needs the head's flag, while HeadConfigurationSection writes its "IMU Sensor"
    // line as YES or NO either way.
    if (style.inertialSensor && kind == INSTRUMENT_TYPE_VELOCIMETER && conf.GetHeadFlag8())
        t += Item("IMU Sensor model", conf.GetHardwareFlag14() ? "3DM-CV5-25" : "3DM-GX3-25");
    if (conf.HasKestal())
        t += KestalLines(conf);
    return t;
}

std::string HeadConfigurationSection(CQlConf& conf, int kind, bool zCell, const ConfigurationStyle& style)
{
    const bool lab = kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const uint8_t* h = conf.HeadRecord().data();
    std::string t = Section("Head configuration");
    if (!lab) {
        t += Item("Pressure sensor", YesNoText(conf.HasPressureSensor()));
        t += Item("Compass", YesNoText(conf.HasCompass()));
        t += Item("Tilt sensor", YesNoText(conf.HasTiltSensor()));
    }
    // Shows bit 3 of the word at byte 4 alone: 0x000C gives "1", 0x0004 gives "0".
    t += Item("System 1", (bytes::U16(h, 4) & 0x8) ? "1" : "0");
    t += Item("Head frequency", StrPrintf("%d kHz", conf.GetHeadFrequency()));
    t += Item("Serial number", conf.GetHeadSerialNumber());
    if (style.inertialSensor && kind == INSTRUMENT_TYPE_VELOCIMETER)
        t += Item("IMU Sensor", YesNoText(conf.GetHeadFlag8()));
    t += HeadMatrixLines(h, lab, zCell);
    t += Item("Number of beams", StrPrintf("%d", conf.GetHeadBeams()));
    t += HeadSystemLines(h);
    return t;
}

} // namespace report
