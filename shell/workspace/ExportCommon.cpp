// What the processed current and wave exports share: the output base, the progress scale and
// the text of the ".whr" report.
#include "PelmiraGUIDoc.h"

#include "Checked.h"
#include "CurrentQcSettings.h"
#include "DayCount.h"
#include "SplitPath.h"

#include <algorithm>

// Supplies the path stem, the progress total and the report text for exports of the processed
// file. The stem joins the folder and the processed file's name, adding a slash only where neither
// kind of separator ends the folder; an empty folder gives an empty stem.
std::string CPelmiraGUIDoc::ProcessedExportBase(const std::string& folder) const
{
    if (folder.empty())
        return {};
    std::string base = folder;
    if (base.back() != '/' && base.back() != '\\')
        base += '/';
    return base + CSplitPath(m_strProcessedFilePath).GetFname();
}

double CPelmiraGUIDoc::ExportProgressScale(const COleDateTime& start, const COleDateTime& end,
                                           uint64_t mappedSize) const
{
    const double whole = static_cast<double>(std::max<uint64_t>(mappedSize, 1));
    const CDataInfo& info = m_processedFileInfo.m_CurrentInfo;
    if (info.m_WindowStart.IsEmpty() || info.m_WindowStop.IsEmpty())
        return whole;
    const double file = LinearDays(info.m_WindowStop.GetDateMs()) - LinearDays(info.m_WindowStart.GetDateMs());
    const double window = LinearDays(static_cast<DATE>(end)) - LinearDays(static_cast<DATE>(start));
    // Scales the bytes by the window's share of the file's time: 1000 bytes, 10 days and a 2.5-day
    // window give 250. A result that is not positive, as from a reversed window, falls back to the
    // whole size.
    const double s = GuardedDiv(whole * window, file);
    return s > 0.0 ? s : whole;
}

std::string CPelmiraGUIDoc::FormatExportReport(const std::string& base, uint32_t bits, int rawPings)
{
    std::string text = FormatHeaderReport(base, bits);
    if (bits & EXPORT_WAVE_PARAMETERS)
        text += m_waveDataEx.FormatProcessingReport(TRUE);
    text += FormatCurrentQcSettings(m_processedFileInfo.m_Conf);
    text += FormatDataFileFormat(base, bits, rawPings != 0 ? TRUE : FALSE);
    return text;
}
