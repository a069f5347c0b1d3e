// The export entry: the dialogs' defaults, the export run and the raw export.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/QlFile.h"
#include "core/SplitPath.h"
#include "records/MemMapFile.h"
#include "workspace/ExportDialogModel.h"

namespace {

constexpr const char* kExportCaption = "Exporting data...  ";

// A file time as the dialogs show it: invalid when it does not form a date.
COleDateTime DialogTime(const CSystemTime& t)
{
    COleDateTime dt = t.GetOleDateTime();
    if (t.IsEmpty() || dt.GetStatus() != COleDateTime::valid)
        dt.SetStatus(COleDateTime::invalid);
    return dt;
}

// The run's caption with the progress bar, ended however the run ends.
class ProgressCaption {
public:
    ProgressCaption(IProgressSink& sink, const char* caption) : m_sink(sink) { m_sink.Begin(caption); }
    ~ProgressCaption() { m_sink.End(); }
    ProgressCaption(const ProgressCaption&) = delete;
    ProgressCaption& operator=(const ProgressCaption&) = delete;

private:
    IProgressSink& m_sink;
};

// The folder of a data file, ending with its separator; empty for an empty path.
std::string FolderOf(const std::string& path)
{
    const CSplitPath split(path);
    return split.GetDrive() + split.GetDir();
}

void FillDialogModel(CPelmiraGUIDoc& doc, CFileInfo& info, ExportDialogModel& model)
{
    model.instrumentType = info.m_Conf.GetInstrumentType();
    model.folder = doc.m_exportFolder;
    model.separator = doc.m_exportSeparator;
    model.velocityTime = doc.m_exportVelocityTime;
    model.interpolation = doc.m_exportInterpolation;
    model.analogScaling = doc.m_exportAnalogScaling;
    model.rawPings = doc.m_exportRawPings;
    model.start = DialogTime(info.GetFirstTime());
    model.end = DialogTime(info.GetLastTime());
}

} // namespace

void CPelmiraGUIDoc::ExportRawData(IExportDialogRunner& runner)
{
    m_exportFolder = FolderOf(GetRawFilePath());
    m_rawExportMask = EXPORT_DEFAULT_RAW;
    ExportDialogModel model;
    model.dialog = ExportDialogKind::Raw;
    model.bits = m_rawExportMask;
    FillDialogModel(*this, m_rawFileInfo, model);
    runner.Run(*this, model);
}

void CPelmiraGUIDoc::ExportProcessedData(IExportDialogRunner& runner)
{
    m_exportFolder = FolderOf(GetProcessedFilePath());
    m_procExportMask = EXPORT_DEFAULT_PROCESSED;
    ExportDialogModel model;
    model.dialog = ExportDialogKind::Processed;
    model.bits = m_procExportMask;
    FillDialogModel(*this, m_processedFileInfo, model);
    runner.Run(*this, model);
}

BOOL CPelmiraGUIDoc::ExportData(const COleDateTime& start, const COleDateTime& end, const std::string& folder,
                                int velocityTime, int interpolation, int rawPings, int analogScaling,
                                const std::string& separator, uint32_t bits, BOOL raw, BOOL processed)
{
    const ProgressCaption caption(*m_pProgress, kExportCaption);
    m_exportSeparator = separator;
    m_exportAnalogScaling = analogScaling;
    if (folder.empty()) {
        // An empty folder would put every file into the root folder.
        m_pNotices->Notice(kNoDestinationFolderText, NOTICE_WARNING);
        return FALSE;
    }
    PrepareProcessing();
    // A failed export ends the run: a failed raw export means no processed one.
    if (raw && !ExportRawFile(start, end, folder, velocityTime, interpolation, rawPings, analogScaling, separator, bits))
        return FALSE;
    if (!processed)
        return TRUE;
    if (m_strProcessedFilePath.empty())
        return FALSE;
    const std::string base = ProcessedExportBase(folder);
    // The current and wave files are one export: they go into place together, the report once,
    // or none of them does; each part is judged on its own window.
    ProcessedParts parts;
    parts.current = HasCurrentExport(bits) != FALSE;
    parts.wave = HasWaveExport(bits) != FALSE;
    if (!parts.current && !parts.wave)
        return (bits & (EXPORT_HEADER | EXPORT_HEADER_REPORT)) ? ExportConfigurationReport(base, rawPings) : TRUE;
    if (parts.current && !WriteCurrentExport(start, end, base, interpolation, rawPings, bits))
        return FALSE;
    // Each part gives the report the first and last measurement it wrote.
    const CSystemTime currentFirst = m_firstAcceptedTime;
    const CSystemTime currentLast = m_lastAcceptedTime;
    if (parts.wave && !WriteWaveExport(start, end, base, bits)) {
        m_pProgress->Progress(100);
        return FALSE;
    }
    if (parts.current && parts.wave)
        TakeEarlierAcceptedTimes(currentFirst, currentLast);
    parts.currentFound = parts.current && m_nMeasurements > 0;
    parts.waveFound = parts.wave && m_nWaveBursts > 0;
    const BOOL ok = CommitProcessedExport(start, end, base, rawPings, bits, parts);
    m_pProgress->Progress(100);
    return ok;
}

BOOL CPelmiraGUIDoc::ExportRawFile(const COleDateTime& start, const COleDateTime& end, const std::string& folder,
                                   int velocityTime, int interpolation, int rawPings, int analogScaling,
                                   const std::string& separator, uint32_t bits)
{
    if (folder.empty()) {
        m_pNotices->Notice(kNoDestinationFolderText, NOTICE_WARNING);
        return FALSE;
    }
    // The converter cuts the extension off: the files are folder/name plus their suffixes.
    const CSplitPath split(m_strRawFilePath);
    const std::string path = InFolder(folder, split.GetFname() + split.GetExt());

    // The raw file is read as the processing run reads it: one that cannot be read or whose header
    // does not read is refused before any file is written.
    {
        CMemMapFile map;
        if (!MapExportInput(map, m_strRawFilePath, false))
            return FALSE;
    }
    CQlFile converter(*m_pNotices);
    if (m_pExportPrompt != nullptr)
        converter.SetPrompt(m_pExportPrompt);
    if (!converter.OpenDataFile(m_strRawFilePath))
        return FALSE; // the converter said why
    converter.SetAnalogScaling(&m_analogInput1, &m_analogInput2);
    // The converter writes the converted span back into these copies; they are not used after.
    COleDateTime first = start;
    COleDateTime last = end;
    if (!converter.Convert(path, &first, &last, bits, velocityTime, interpolation, rawPings, analogScaling,
                           separator.c_str(), m_pProgress)) {
        converter.Close();
        return FALSE;
    }
    // A truncated copy made at the end of the run closed the file: the counts stay as they were.
    if (converter.IsOpen()) {
        m_nMeasurements = converter.GetMeasurementCount();
        m_nChecksumErrors = converter.GetChecksumErrorCount();
        converter.Close();
    }
    return TRUE;
}
