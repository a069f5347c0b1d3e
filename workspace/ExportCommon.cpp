// What the processed current and wave exports share: the output base, the test of their
// targets, the progress and the text of the ".whr" report.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/CurrentQcSettings.h"
#include "conversion/QlFile.h"
#include "core/SplitPath.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/StrFormat.h"
#include "records/MemMapFile.h"
#include "workspace/DayCount.h"
#include "workspace/InputFileChecks.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

std::string CPelmiraGUIDoc::InFolder(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

std::string CPelmiraGUIDoc::ProcessedExportBase(const std::string& folder) const
{
    if (folder.empty())
        return {};
    return InFolder(folder, CSplitPath(m_strProcessedFilePath).GetFname());
}

bool CPelmiraGUIDoc::IsExportSourceFile(const std::filesystem::path& target) const
{
    return NameSameFile(target, m_strProcessedFilePath) || NameSameFile(target, m_strRawFilePath);
}

double CPelmiraGUIDoc::ExportProgressScale(const COleDateTime& start, const COleDateTime& end,
                                           uint64_t mappedSize) const
{
    const CDataInfo& info = m_processedFileInfo.m_CurrentInfo;
    const bool known = !info.m_WindowStart.IsEmpty() && !info.m_WindowStop.IsEmpty();
    return ScaledProgressBytes(mappedSize, known, info.m_WindowStart.GetDateMs(), info.m_WindowStop.GetDateMs(),
                               static_cast<DATE>(start), static_cast<DATE>(end));
}

void CPelmiraGUIDoc::ReportExportProgress(size_t position, double scale, uint64_t& reported)
{
    const double percent = GuardedDiv(static_cast<double>(position) * 100.0, scale);
    const uint64_t p = std::min<uint64_t>(CheckedFloatToInt<uint64_t>(percent), 100);
    if (p > reported) {
        m_pProgress->Progress(static_cast<int>(p));
        reported = p;
    }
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

std::string CPelmiraGUIDoc::ExportWriteFailureText(const CStdioFileExt& f)
{
    return ExportCannotWriteText(f.GetFilePath().string(), f.SystemError());
}

std::string CPelmiraGUIDoc::ExportReadFailureText(const std::string& path, int err)
{
    return ExportCannotReadText(path, InputFileErrorText(path, err));
}

std::string CPelmiraGUIDoc::EmptyExportWindowText(const COleDateTime& start, const COleDateTime& end) const
{
    return NoRecordsInWindowText(&start, &end, m_strProcessedFilePath);
}

BOOL CPelmiraGUIDoc::MapExportInput(CMemMapFile& map, const std::string& path, bool processed)
{
    errno = 0;
    if (!map.Open(path)) {
        const int err = errno;
        ReportFailure(ExportReadFailureText(path, err), err);
        return FALSE;
    }
    // The shell refuses these files when they are opened; the export refuses them itself, so
    // that no caller exports header-only files from a file that is not a data file of the kind
    // the export reads.
    const BYTE* view = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    const char* refusal = !HasReadableHeader(view, size)            ? kInvalidHeaderText
                          : processed && HoldsRawRecords(view, size) ? kInvalidFileTypeText
                                                                     : nullptr;
    map.Unlock();
    if (refusal != nullptr) {
        map.Close();
        m_pNotices->Notice(path + "\r" + refusal, NOTICE_ERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CPelmiraGUIDoc::MapProcessedInput(CMemMapFile& map) { return MapExportInput(map, m_strProcessedFilePath, true); }

BOOL CPelmiraGUIDoc::CommitProcessedExport(const COleDateTime& start, const COleDateTime& end, const std::string& base,
                                           int rawPings, uint32_t bits, const ProcessedParts& parts)
{
    // A window without a record would replace the files there with empty ones.
    if (!parts.currentFound && !parts.waveFound) {
        DiscardExportFiles();
        m_pNotices->Notice(EmptyExportWindowText(start, end), NOTICE_WARNING);
        return FALSE;
    }
    // A part without a record keeps the earlier files of its kind; the report describes the
    // files written.
    uint32_t reportBits = bits;
    std::string partNotice;
    const auto drop = [&](ExportPart part, uint32_t partBits) {
        DiscardPartFiles(part);
        reportBits &= ~partBits;
        partNotice = EmptyExportPartText(part, &start, &end, m_strProcessedFilePath);
    };
    if (parts.current && !parts.currentFound)
        drop(ExportPart::Current, EXPORT_CURRENT_MASK);
    if (parts.wave && !parts.waveFound)
        drop(ExportPart::Wave, EXPORT_WAVE_MASK);
    // The report, written once for the whole export, after the counts of all its parts.
    if ((bits & EXPORT_HEADER_REPORT) && !WriteExportReport(base, reportBits, rawPings))
        return FALSE;
    if (!CloseExportFiles())
        return FALSE;
    if (!partNotice.empty())
        m_pNotices->Notice(partNotice, NOTICE_WARNING);
    return TRUE;
}

BOOL CPelmiraGUIDoc::WriteExportReport(const std::string& base, uint32_t bits, int rawPings)
{
    if (m_reportFile.IsOpen() && !m_reportFile.WriteString(FormatExportReport(base, bits, rawPings))) {
        ReportFailure(ExportWriteFailureText(m_reportFile), m_reportFile.SystemErrno());
        DiscardExportFiles();
        return FALSE;
    }
    return TRUE;
}

BOOL CPelmiraGUIDoc::ExportConfigurationReport(const std::string& base, int rawPings)
{
    // No record is read: the report gives the file's span and no counts, as the raw export's
    // header of the configuration alone does.
    ClearAcceptedTimes();
    {
        CMemMapFile map;
        if (!MapProcessedInput(map))
            return FALSE;
    }
    if (!OpenExportFiles(base, EXPORT_HEADER))
        return FALSE;
    if (!WriteExportReport(base, EXPORT_HEADER, rawPings))
        return FALSE;
    return CloseExportFiles();
}

void CPelmiraGUIDoc::ClearAcceptedTimes()
{
    m_firstAcceptedTime.Clear();
    m_lastAcceptedTime.Clear();
}

void CPelmiraGUIDoc::TakeEarlierAcceptedTimes(const CSystemTime& first, const CSystemTime& last)
{
    if (!first.IsEmpty() && (m_firstAcceptedTime.IsEmpty() || first < m_firstAcceptedTime))
        m_firstAcceptedTime = first;
    if (!last.IsEmpty() && (m_lastAcceptedTime.IsEmpty() || m_lastAcceptedTime < last))
        m_lastAcceptedTime = last;
}

std::string CPelmiraGUIDoc::ExportSourceChangedText() const
{
    return ExportStoppedText(StrPrintf("the processed file %s changed or could not be read while it was exported.",
                                       m_strProcessedFilePath.c_str()));
}
