// The processed header report (".whr"): title, statistics and the configuration sections.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/ReportLayout.h"
#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"

using report::Item;
using report::MatrixRows;
using report::WordRows;
using report::YesNoText;

namespace {

// The window start (or stop) of the current stream, else of the second stream; empty when
// neither has one.
CSystemTime StreamWindowTime(const CFileInfo& info, bool start)
{
    const CSystemTime& current = start ? info.m_CurrentInfo.m_WindowStart : info.m_CurrentInfo.m_WindowStop;
    if (!current.IsEmpty())
        return current;
    return start ? info.m_WaveInfo.m_WindowStart : info.m_WaveInfo.m_WindowStop;
}

std::string TimeText(const CSystemTime& t)
{
    return t.IsEmpty() ? std::string(report::kMissing) : t.Format();
}

} // namespace

std::string CPelmiraGUIDoc::FormatHeaderReport(const std::string& base, uint32_t bits)
{
    // Without its raw file the report shows the processed file's configuration.
    UseProcessedConfigWithoutRawFile();
    const std::string ext = m_bRawFile ? m_rawFileInfo.GetFileExt() : m_processedFileInfo.GetFileExt();
    std::string text = "[" + base + ext + "]\n" + report::Rule();
    text += FormatStatistics(bits);
    const CConfig& settings = m_rawFileInfo.m_Config;
    const CQlConf& conf = m_rawFileInfo.m_Conf;
    text += FormatUserSetup(settings, conf);
    text += FormatHardwareConfiguration(settings, conf);
    text += FormatHeadConfiguration(settings, conf);
    return text + "\n";
}

std::string CPelmiraGUIDoc::FormatStatistics(uint32_t bits)
{
    std::string text;
    if (bits == EXPORT_HEADER) {
        text += Item("Number of measurements", report::kMissing);
        text += Item("Number of checksum errors", report::kMissing);
    } else {
        text += Item("Number of measurements", StrPrintf("%d", m_nMeasurements));
        text += Item("Number of checksum errors", StrPrintf("%d", m_nChecksumErrors));
        if (m_nWaveBursts > 0) {
            text += Item("Number of wave bursts", StrPrintf("%d", m_nWaveBursts));
            text += Item("Number of bad bursts", StrPrintf("%d", m_nBadBursts));
        }
    }
    // A run that accepted nothing reports the span of the raw file's streams.
    if (m_firstAcceptedTime.IsEmpty())
        m_firstAcceptedTime = StreamWindowTime(m_rawFileInfo, true);
    if (m_lastAcceptedTime.IsEmpty())
        m_lastAcceptedTime = StreamWindowTime(m_rawFileInfo, false);
    text += Item("Time of first measurement", TimeText(m_firstAcceptedTime));
    text += Item("Time of last measurement", TimeText(m_lastAcceptedTime));
    return text;
}

std::string CPelmiraGUIDoc::FormatHardwareConfiguration(const CConfig& settings, const CQlConf& conf) const
{
    const int kind = settings.m_Kind;
    const bool velocimeter = kind == INSTRUMENT_TYPE_VELOCIMETER || kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    std::string t = report::Section("Hardware configuration");
    t += Item("Serial number", conf.GetSerialNumber());
    const double firmware = conf.GetFirmwareVersion();
    if (firmware < 2.0)
        t += Item("Internal code version", StrPrintf("%d", conf.GetInternalCodeVersion()));
    t += Item("Hardware revision", StrPrintf("%c", static_cast<char>('A' + conf.GetHardwareRevision())));
    if (kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        t += Item("Recorder size",
                  StrPrintf("%llu MByte", static_cast<unsigned long long>(conf.GetRecorderSize() >> 20)));
    t += Item("Firmware version", conf.GetFirmwareVersionString());
    if (!velocimeter)
        t += Item("Velocity range", conf.IsHighVelocityRange() ? "HIGH" : "NORMAL");
    if (firmware >= 3.0) {
        const int power = conf.GetPowerOutput();
        t += Item("Power output", power == 1 ? "BATTERY" : power == 2 ? "12V" : "5V");
        if (conf.HasAnalogCalibration()) {
            t += Item("Analog input #1 calibration (a0, a1)",
                      StrPrintf("%d, %d", static_cast<int16_t>(conf.GetAnalogInput1A0()), conf.GetAnalogInput1A1()));
            t += Item("Analog input #2 calibration (a0, a1)",
                      StrPrintf("%d, %d", static_cast<int16_t>(conf.GetAnalogInput2A0()), conf.GetAnalogInput2A1()));
        }
    }
    if (!velocimeter) {
        if (conf.GetSyncDataOutDelay() != 255)
            t += Item("Sync signal data out delay", StrPrintf("%d sec", conf.GetSyncDataOutDelay()));
        if (conf.GetSyncPowerDownDelay() != 255)
            t += Item("Sync signal power down delay", StrPrintf("%d sec", conf.GetSyncPowerDownDelay()));
        if (conf.GetSerialOutputDelay() != 0)
            t += Item("Serial output delay", StrPrintf("%d msec", conf.GetSerialOutputDelay()));
        if (conf.GetNumberOfResends() > 1)
            t += Item("Number of resends", StrPrintf("%d", conf.GetNumberOfResends()));
    }
    if (conf.HasKestal()) {
        t += Item("Kestal ID", conf.GetKestalId());
        t += Item("Kestal firmware version", conf.GetKestalFirmwareVersionText());
        t += Item("SD Card Inserted", YesNoText(conf.IsSdCardInserted()));
        t += Item("SD Card Ready", YesNoText(conf.IsSdCardReady()));
        t += Item("SD Card Write protected", YesNoText(conf.IsSdCardWriteProtected()));
        t += Item("SD Card Type", conf.IsSdCardSdhc() ? "SDHC" : "SD");
        t += Item("SD Card Supported", YesNoText(conf.IsSdCardSupported()));
    }
    return t;
}

std::string CPelmiraGUIDoc::FormatHeadConfiguration(const CConfig& settings, const CQlConf& conf) const
{
    const bool lab = settings.m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER;
    const uint8_t* h = conf.HeadRecord().data();
    std::string t = report::Section("Head configuration");
    if (!lab) {
        t += Item("Pressure sensor", YesNoText(conf.HasPressureSensor()));
        t += Item("Compass", YesNoText(conf.HasCompass()));
        t += Item("Tilt sensor", YesNoText(conf.HasTiltSensor()));
    }
    t += Item("System 1", (bytes::U16(h, 4) & 0x8) ? "1" : "0");
    // The frequency getter may rewrite the stored value; the document's copy stays as read.
    CQlConf head(conf);
    t += Item("Head frequency", StrPrintf("%d kHz", head.GetHeadFrequency()));
    t += Item("Serial number", conf.GetHeadSerialNumber());
    if (lab) {
        t += MatrixRows("Transformation matrix", h, 30, 4, 4, 4096.0);
    } else {
        t += MatrixRows("Transformation matrix", h, 30, 3, 3, 4096.0);
        if (settings.m_ZCellEnabled)
            t += MatrixRows("Z-cell transformation matrix", h, 200, 3, 3, 4096.0);
        t += MatrixRows("Magnetometer calibration matrix", h, 150, 3, 3, 32767.0);
        t += WordRows("Compass hard iron calibration", h, 168, 1, 3);
        t += WordRows("Pressure sensor calibration", h, 118, 1, 4, false);
    }
    t += Item("Number of beams", StrPrintf("%d", conf.GetHeadBeams()));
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
