// The processed header report (".whr"): title, statistics and the configuration sections.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/ReportLayout.h"
#include "platform/StrFormat.h"

using report::Item;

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
    return report::HardwareConfigurationSection(conf, settings.m_Kind, {});
}

std::string CPelmiraGUIDoc::FormatHeadConfiguration(const CConfig& settings, const CQlConf& conf) const
{
    // The frequency getter may rewrite the stored value; the document's copy stays as read.
    CQlConf head(conf);
    const bool zCell = settings.m_Kind != INSTRUMENT_TYPE_LAB_VELOCIMETER && settings.m_ZCellEnabled;
    return report::HeadConfigurationSection(head, settings.m_Kind, zCell, {});
}
