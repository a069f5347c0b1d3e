// The workspace document without any window: one data file set (a raw instrument file and the
// processed file made from it), the processing settings, the data records the run and the
// exports share, and the processing run that turns the raw file into the processed binary file
// (.skb). The shell's document owns one, sets the application's times and name and injects the
// notice and progress sinks; tests use fakes.
#pragma once

#include "processing/AnalogInput.h"
#include "platform/AtomicFile.h"
#include "records/Config.h"
#include "conversion/ExportNotices.h"
#include "conversion/ExportOptions.h"
#include "platform/OleDateTime.h"
#include "records/QlConf.h"
#include "conversion/StdioFileExt.h"
#include "platform/ClassRegistry.h"
#include "records/FileInfo.h"
#include "flowkit/include/Flowkit64.h"
#include "core/Notices.h"
#include "platform/Object.h"
#include "processing/ProcParam.h"
#include "processing/ProfileData.h"
#include "core/ProgressSink.h"
#include "records/QlDataBuffer.h"
#include "records/RecordHelpers.h"
#include "processing/SensorData.h"
#include "core/SystemTime.h"
#include "processing/WaveDataEx.h"
#include "platform/WinTypes.h"
#include "workspace/WorkspaceFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct ExportDialogModel;
class IExportDialogRunner;

class ISupportMail;

class CArchiveException;
class CMemMapFile;

class CPelmiraGUIDoc : public CObject {
public:
    static constexpr const char* kClassName = "CPelmiraGUIDoc";
    // The one workspace file version this program reads and writes.
    static constexpr int32_t kWorkspaceVersion = 110;
    static constexpr const char* kInvalidWorkspaceText = "Invalid or incompatible workspace file!";
    // The list slots of the workspace file, in file order.
    enum DocumentListSlot { LIST_HTML_PAGE = 0, LIST_RAW_PROFILE, LIST_RAW_WAVE, LIST_PROCESSED_PROFILE,
                            LIST_PROCESSED_WAVE, DOCUMENT_LIST_COUNT };
    // Bytes of the three configuration records at the start of a data file, and the share of
    // them that decides whether two files come from the same instrument set-up.
    static constexpr size_t kConfigRecordsBytes = 784;
    static constexpr size_t kInstrumentHeaderBytes = 616;

    // The text shown when the system ran out of memory, before the application's name.
    static constexpr const char* kNotEnoughMemoryText = "Not enough memory.\nConsider installing the 64-bit version of ";

    explicit CPelmiraGUIDoc(INoticeSink& notices = SilentNotices(), IProgressSink& progress = SilentProgress());
    virtual ~CPelmiraGUIDoc() = default;

    CPelmiraGUIDoc(const CPelmiraGUIDoc&) = delete;
    CPelmiraGUIDoc& operator=(const CPelmiraGUIDoc&) = delete;

    void SetNoticeSink(INoticeSink& notices) { m_pNotices = &notices; }
    void SetProgressSink(IProgressSink& progress) { m_pProgress = &progress; }

    const char* GetRuntimeClassName() const override { return kClassName; }

    // ---- Workspace file (WorkspaceFile.cpp) ----
    // Storing: version, the three paths, the two file headers, the three settings and the
    // five document lists (a slot without a template writes count 0); marks the document
    // modified. Loading: a wrong version shows kInvalidWorkspaceText, marks the document
    // unmodified and throws CWorkspaceVersionError; otherwise everything in file order, the
    // loading flag set from the paths on and cleared however the read ends. The document
    // takes over the paths, headers and settings only when the whole file was read. Archive
    // errors propagate as CArchiveException.
    void Serialize(CArchive& ar) override;
    // The whole file read and written with the user's messages: FALSE after a refusal (the
    // version message, MissingFileText, or one message naming the file and the archive's
    // error). A failed
    // read closes the documents it had created. A successful read leaves the document
    // unmodified with Windows paths resolved beside the file (ResolveWorkspacePaths); a
    // successful write leaves it unmodified.
    BOOL LoadWorkspaceFile(const std::string& path);
    BOOL SaveWorkspaceFile(const std::string& path);
    // Paths read from a workspace written on Windows ("C:\data\run.skq") that do not exist
    // here become the file of the same name beside the workspace file, when that exists.
    void ResolveWorkspacePaths(const std::string& workspacePath);
    // The notice of a file to open that does not exist: its path, then "File not found.".
    static std::string MissingFileText(const std::string& path);
    // The text of the one notice when the data files of an opened workspace are missing.
    static std::string MissingDataFileText(const std::string& path);
    // The notice when the data files of an opened workspace are not found: what is wrong with
    // the file the workspace names (missing, empty, or not a data file).
    static std::string DataFileProblemText(const std::string& path);
    // The notice for a workspace file whose bytes do not read as a workspace (damaged, cut
    // short, or of another kind): the file's path, then kInvalidWorkspaceText.
    static std::string DamagedWorkspaceText(const std::string& path);

    void SetDocumentList(DocumentListSlot slot, IDocumentListArchiver* list) { m_documentLists[slot] = list; }
    // The registry the workspace file's documents are created through; an empty one of the
    // document's own when none is given.
    void SetClassRegistry(const CClassRegistry* registry) { m_pClassRegistry = registry ? registry : &m_noClasses; }
    // The application's loading-workspace flag; the document's own flag when none is given.
    void SetLoadingWorkspaceFlag(bool* flag) { m_pLoadingWorkspace = flag ? flag : &m_bOwnLoadingFlag; }
    bool IsLoadingWorkspace() const { return *m_pLoadingWorkspace; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

    // ---- Data file set (DataFileSet.cpp) ----
    // File kinds by the file's own lower-cased extension (the last component of the path,
    // split on '/' and '\'), the averaged kind by the file's own name.
    static bool IsRawDataFile(const std::string& path);       // .skq .ktp .mrv .zmp
    static bool IsWaveDataFile(const std::string& path);      // .skq .zmp .skb
    static bool IsProcessedDataFile(const std::string& path); // .skb
    static bool IsAveragedDataFile(const std::string& path);  // "_avgd." or "_avgd_" in the name
    // Fills the file set from the files beside path that share its name (names matched
    // literally): a non-empty raw and processed file, the opened file winning its kind, else
    // the last in name order; a processed file from another instrument set-up is dropped
    // for an opened raw file, a raw file otherwise; a lone raw file gives the processed path
    // its name with ".skb". TRUE when a raw or a processed file belongs to the set.
    bool FindDataFiles(const std::string& path);
    // TRUE when both files can be read for at least kInstrumentHeaderBytes and those first
    // bytes are equal. A shorter or unreadable file counts as different.
    static bool SameInstrumentHeader(const std::string& path1, const std::string& path2);

    std::string GetDataFilePath() const { return m_strDataFilePath; }
    std::string GetRawFilePath() const { return m_strRawFilePath; }
    std::string GetProcessedFilePath() const { return m_strProcessedFilePath; }

    // ---- Processing run ----
    // The notice of a run whose span holds no record of the raw file, before the file's path.
    static constexpr const char* kNoRecordsInSpanText = kNoRecordsInWindowText;
    // The notices of an input file that is not a data file of the kind the run or export reads,
    // after the file's path: its header does not read, or its records are of the other kind.
    static constexpr const char* kInvalidHeaderText = ::kInvalidHeaderText;
    static constexpr const char* kInvalidFileTypeText = "Invalid file type.";
    // The whole run: the raw file into the processed file. FALSE when the processed path is
    // empty (nothing happens), when the settings or paths are refused, when the raw file's
    // header does not read or its records are those of a processed file, when the span holds
    // no record of the raw file, or when a file failure ended the run; each refusal and failure
    // but the empty path gives one notice. A failed run leaves an earlier processed file and
    // m_bProcessedFile as they were.
    BOOL ProcessDataFile();
    // Sets up the data records from the configuration, hands the wave library the instrument
    // configuration and processing parameters and the current-quality library the current-data
    // description. Always TRUE.
    BOOL PrepareProcessing();
    // Without a raw file, the raw file's configuration and settings are the processed file's.
    void UseProcessedConfigWithoutRawFile();
    // The processing settings into the user configuration of conf; sets m_defaultNoise.
    // Always TRUE.
    BOOL StoreProcessingSettings(CQlConf& conf);
    // Quality control of a current record found by the scan and its two output records: the
    // record unchanged and its 0x6A. FALSE when writing failed.
    BOOL ProcessCurrentRecord(const BYTE* r, AtomicFile& out);
    // Processes the assembled burst and appends its records to out; TRUE when it did.
    BOOL ProcessWaveBurst(std::vector<uint8_t>& out);
    // The span test of the run and the export readers; it also widens the first and last
    // accepted times.
    BOOL IsInDataSpan(const CSystemTime& recordTime, const CSystemTime& spanStart, const CSystemTime& spanEnd);

    // ---- Record writers of the processed file (FALSE when nothing was written) ----
    BOOL WriteRawRecord(const BYTE* record, AtomicFile& out);
    BOOL WriteProcessedCurrent(std::span<const uint8_t> raw, AtomicFile& out);
    BOOL WriteWaveParameters(const BcdClock& clock, std::vector<uint8_t>& out);
    BOOL WriteBandEstimates1(const BcdClock& clock, std::vector<uint8_t>& out);
    BOOL WriteBandEstimates2(const BcdClock& clock, std::vector<uint8_t>& out);
    // kind 0 pressure, 1 velocity, 3 surface track; FALSE for a kind the burst lacks.
    BOOL WriteEnergySpectrum(const BcdClock& clock, int kind, std::vector<uint8_t>& out);
    BOOL WriteFourierSpectrum(const BcdClock& clock, std::vector<uint8_t>& out);
    BOOL WriteDistanceSeries(const BcdClock& clock, std::vector<uint8_t>& out);

    // ---- Export entry (ExportEntry.cpp) ----
    // What the two export dialogs test: any processed current or wave output bit.
    static BOOL HasCurrentExport(uint32_t bits) { return (bits & EXPORT_CURRENT_MASK) != 0 ? TRUE : FALSE; }
    static BOOL HasWaveExport(uint32_t bits) { return (bits & EXPORT_WAVE_MASK) != 0 ? TRUE : FALSE; }
    // Fill the dialog model with the document's defaults and hand it to the dialog runner.
    void ExportRawData(IExportDialogRunner& runner);
    void ExportProcessedData(IExportDialogRunner& runner);
    // The export run the dialogs' "Export" button calls: the raw export, then the processed
    // current and wave exports as one export, whose files (the report once) are put in place
    // together or not at all; with neither asked for, the report of the configuration alone.
    // TRUE when every selected export succeeded; an export whose window holds no record leaves
    // the files there as they were and says so, and a part (current or wave) without one keeps
    // its earlier files while the other part is written, with a notice naming it.
    BOOL ExportData(const COleDateTime& start, const COleDateTime& end, const std::string& folder, int velocityTime,
                    int interpolation, int rawPings, int analogScaling, const std::string& separator, uint32_t bits,
                    BOOL raw, BOOL processed);
    // The raw file through the converter into folder; keeps the converter's counts. A raw file
    // that cannot be read or whose header does not read is refused first, as the processing run
    // refuses it.
    BOOL ExportRawFile(const COleDateTime& start, const COleDateTime& end, const std::string& folder, int velocityTime,
                       int interpolation, int rawPings, int analogScaling, const std::string& separator, uint32_t bits);
    // Where the raw export asks whether to make a truncated copy after a time discrepancy; the
    // copy is not offered without one.
    void SetExportPrompt(IYesNoPrompt* prompt) { m_pExportPrompt = prompt; }
    IYesNoPrompt* m_pExportPrompt = nullptr;

    // ---- Shared by the processed exports (ExportCommon.cpp) ----
    // The notice of an export asked for without a destination folder.
    static constexpr const char* kNoDestinationFolderText = "Please choose an existing destination folder.";
    // The processed file's name without its directory and extension, in the folder. Empty when
    // the folder is empty.
    std::string ProcessedExportBase(const std::string& folder) const;
    // name in the folder, joined as file system paths are (name alone for an empty folder).
    static std::string InFolder(const std::string& folder, const std::string& name);
    // The target is one of the data files the exports read.
    bool IsExportSourceFile(const std::filesystem::path& target) const;
    // Expected bytes of the export window for the progress percentage: the mapped size scaled
    // by the window's share of the processed file's current-stream span; the mapped size when
    // the times give no usable share.
    double ExportProgressScale(const COleDateTime& start, const COleDateTime& end, uint64_t mappedSize) const;
    // The percentage of scale that position reached, at most 100, reported when it passed
    // reported (which it then becomes).
    void ReportExportProgress(size_t position, double scale, uint64_t& reported);
    // The ".whr" text: the header report, the wave processing section when wave parameters are
    // exported, the current quality-control settings and the data file format section.
    std::string FormatExportReport(const std::string& base, uint32_t bits, int rawPings);
    // The failure texts the exports share: a file that cannot be written, the data file at path
    // that cannot be mapped (err as errno, 0 for the mapping's own refusal), and the processed
    // file that changed or could not be read while it was exported.
    static std::string ExportWriteFailureText(const CStdioFileExt& f);
    static std::string ExportReadFailureText(const std::string& path, int err);
    std::string ExportSourceChangedText() const;
    // The notice of an export window that holds no record: the window and the processed file.
    std::string EmptyExportWindowText(const COleDateTime& start, const COleDateTime& end) const;
    // Maps the data file at path for an export. FALSE, with one notice and the map closed, when
    // it cannot be mapped, its header does not read or, for a processed input, its records are
    // those of a raw file.
    BOOL MapExportInput(CMemMapFile& map, const std::string& path, bool processed);
    BOOL MapProcessedInput(CMemMapFile& map);
    // The parts of one processed export: whether each ran and found a record in its window.
    struct ProcessedParts {
        bool current = false, currentFound = false;
        bool wave = false, waveFound = false;
    };
    // The end of a processed export: with a record found in its window, the report written
    // once and every open file of the current and wave exports put in place as one set, less
    // the files of a part that found none (its earlier files stay; a notice names it); without
    // any, every file dropped and the empty window told. FALSE, with one notice and the files
    // dropped, on a failure.
    BOOL CommitProcessedExport(const COleDateTime& start, const COleDateTime& end, const std::string& base,
                               int rawPings, uint32_t bits, const ProcessedParts& parts);
    // The report of the bits into the open report file, if any. FALSE, with one notice and
    // every file dropped, when it cannot be written.
    BOOL WriteExportReport(const std::string& base, uint32_t bits, int rawPings);
    // The processed export of the configuration alone: the report of the processed file's
    // header, with the counts not available. FALSE, with one notice, when no report can be
    // written (the processed file does not read, the report cannot be written).
    BOOL ExportConfigurationReport(const std::string& base, int rawPings);
    // The accepted times of the part an export runs start empty; a later part's report keeps
    // the earlier first and the later last of first and last.
    void ClearAcceptedTimes();
    void TakeEarlierAcceptedTimes(const CSystemTime& first, const CSystemTime& last);
    // Drops every open file of the processed current and wave exports, or those of one part.
    void DiscardExportFiles();
    void DiscardPartFiles(ExportPart part);

    // ---- Processed current export (ExportCurrent.cpp) ----
    // The current ensembles of the processed file inside [start, end] into the files of the
    // current bits, put in place as one set. FALSE, with one notice and the files there as they
    // were, when the window holds no ensemble or the export fails.
    BOOL ExportCurrentData(const COleDateTime& start, const COleDateTime& end, const std::string& folder,
                           int interpolation, int rawPings, uint32_t bits);
    // The current export's files written, left open for the export's commit; m_nMeasurements
    // counts the ensembles. FALSE, with one notice and every file dropped, on a failure.
    BOOL WriteCurrentExport(const COleDateTime& start, const COleDateTime& end, const std::string& base,
                            int interpolation, int rawPings, uint32_t bits);
    BOOL OpenExportFiles(const std::string& base, uint32_t bits);
    // Puts every open export file (current and wave) in place as one set. FALSE, with one
    // notice naming the file that failed and none of the files in place, when one cannot be
    // completed.
    BOOL CloseExportFiles();
    BOOL ReadNextEnsemble(const CSystemTime& start, const CSystemTime& end, CQlDataBuffer& scanner);
    void InterpolateEnsemble();
    void WriteProcessedEnsemble(uint32_t bits, int counter1, int counter2);
    // The "$PQVMI" sentence of the instrument set-up.
    std::string FormatNmeaInfoSentence();

    // ---- Processed wave export (ExportWave.cpp) ----
    // The wave bursts of the processed file inside [start, end] into the files of the wave bits
    // (base + ".whr", ".wap", ".was", ".wdr", ".wds", ".wcf", ".wst", ".wft"), counting them in
    // m_nWaveBursts and m_nBadBursts. FALSE, with one notice naming the file and every file of
    // the run dropped, when a file cannot be written or the processed file cannot be read, and
    // when the window holds no burst.
    BOOL ExportWaveData(const COleDateTime& start, const COleDateTime& end, const std::string& folder, int rawPings,
                        uint32_t bits);
    // The wave export's files written, left open for the export's commit (the report is
    // m_reportFile). FALSE, with one notice and every file dropped, on a failure.
    BOOL WriteWaveExport(const COleDateTime& start, const COleDateTime& end, const std::string& base, uint32_t bits);
    // The next burst in the span with at least one energy spectrum into m_waveDataEx; bursts
    // without one are passed over. FALSE when none is left.
    BOOL ReadNextWaveBurst(const CSystemTime& start, const CSystemTime& end, CQlDataBuffer& scanner);
    // The directional spectra of the burst read, computed again with the current wave settings.
    void PrepareWaveSpectra();

    // ---- Processed header report (ExportReport.cpp, UserSetupReport.cpp, ExportFileFormat.cpp) ----
    std::string FormatHeaderReport(const std::string& base, uint32_t bits);
    std::string FormatStatistics(uint32_t bits);
    std::string FormatUserSetup(const CConfig& settings, const CQlConf& conf) const;
    std::string FormatHardwareConfiguration(const CConfig& settings, const CQlConf& conf) const;
    std::string FormatHeadConfiguration(const CConfig& settings, const CQlConf& conf) const;
    std::string FormatDataFileFormat(const std::string& base, uint32_t bits, BOOL counters) const;

    // ---- Support mail ----
    // Mails attachment through the mail the shell gives, in the application's name, with its
    // failures told to the document's notices. The document itself is neither saved nor
    // attached.
    void SendSupportMail(const std::string& attachment, ISupportMail& mail);

    // The application's memory message for a failure with the system error err; nothing for
    // any other error.
    void ReportNotEnoughMemory(int err);

    // ---- The application's values, set by the owner ----
    std::string m_strAppName = "Brisel";
    CSystemTime m_fileFirstTime; // first and last record time of the opened data file
    CSystemTime m_fileLastTime;
    CSystemTime m_segmentStart;  // the chosen time segment
    CSystemTime m_segmentEnd;

    // ---- The data file set ----
    std::string m_strDataFilePath;      // the path the user opened
    std::string m_strRawFilePath;       // the raw data file; empty when none
    std::string m_strProcessedFilePath; // the processed file, or the path processing gives it
    bool m_bRawFile = false;
    bool m_bAveragedFile = false;
    bool m_bProcessedFile = false;      // set by a successful processing run
    CFileInfo m_rawFileInfo;
    CFileInfo m_processedFileInfo;

    // ---- Settings ----
    CProfProcParam m_profProcParam;
    CWaveProcParam m_waveProcParam;
    CViewSettings m_viewSettings;
    CAnalogInput m_analogInput1;
    CAnalogInput m_analogInput2;

    // ---- Copies of the configuration records as the run wrote them ----
    std::array<uint8_t, HARDWARE_CONFIG_SIZE> m_hardwareConfig{};
    std::array<uint8_t, HEAD_CONFIG_SIZE> m_headConfig{};
    std::array<uint8_t, USER_CONFIG_SIZE> m_userConfig{};

    // ---- Data records ----
    CProfileData m_profileData;      // the current ensemble
    CProfileData m_prevProfileData;  // previous and saved ensembles of the processed export
    CProfileData m_savedProfileData;
    CSensorData m_sensorData;
    CSensorData m_prevSensorData;
    CSensorData m_savedSensorData;
    CWaveDataEx m_waveDataEx;

    // ---- The run's own state ----
    // Worker threads that quality-control and format the current records while the run's thread
    // walks the file: 0 as many as the processor offers (at most 8), -1 none (the run's thread
    // does everything itself). The output is the same either way.
    int m_processingWorkers = 0;
    CurrentDataInfo m_currentDataInfo{};
    CurrentQualityParams m_qualityParams{};
    alignas(64) CurrentQualityFlags m_qualityFlags{}; // aligned words fill fastest
    alignas(64) CurrentQualityResult m_qualityResult{};
    int16_t m_defaultNoise = 0;       // default noise of a beam, amplitude counts
    CSystemTime m_firstAcceptedTime;  // first and last record accepted by IsInDataSpan
    CSystemTime m_lastAcceptedTime;

    // ---- Export settings, offered by the dialogs and kept between runs ----
    uint32_t m_rawExportMask = 0;
    uint32_t m_procExportMask = 0;
    std::string m_exportFolder;
    std::string m_exportSeparator = ";";
    int32_t m_exportVelocityTime = 1;
    int32_t m_exportInterpolation = 0;
    int32_t m_exportAnalogScaling = 0;
    int32_t m_exportRawPings = 0;
    // Counts of the last raw or processed current export, and of the last wave export.
    int32_t m_nMeasurements = 0;
    int32_t m_nChecksumErrors = 0;
    int32_t m_nWaveBursts = 0;
    int32_t m_nBadBursts = 0;

    // ---- Files of the processed current export ----
    CStdioFileExt m_reportFile;
    std::array<CStdioFileExt, 4> m_velocityFiles;
    std::array<CStdioFileExt, 4> m_amplitudeFiles;
    std::array<CStdioFileExt, 4> m_correlationFiles;
    CStdioFileExt m_sensorFile;
    CStdioFileExt m_profileFile;
    CStdioFileExt m_csvFile;
    CStdioFileExt m_nmeaFile;
    std::string m_nmeaInfoSentence;   // the run's "$PQVMI" sentence; empty until its first NMEA ensemble
    // ---- Files of the processed wave export, by kind; the report is m_reportFile ----
    std::array<CStdioFileExt, 8> m_waveFiles;

private:
    // Expected bytes of the chosen segment, for the progress percentage: the mapped size scaled
    // by the segment's share of the file's time span, or the mapped size itself when the times
    // do not give a usable share.
    double ProgressScale(uint64_t mappedSize) const;
    // The run from the progress start to the last record, over the mapped raw file; FALSE when
    // a write failed (the writer keeps the failure) or a record of a processed file was found
    // (processedInput is then set). taken counts the records whose clock lies in the span.
    BOOL RunOnView(const BYTE* view, size_t size, AtomicFile& out, uint64_t& taken, bool& processedInput);
    void WriteConfigurationRecords(AtomicFile& out);
    BOOL WriteRecord(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);
    void ReportFailure(const std::string& text, int err);

    INoticeSink* m_pNotices;
    IProgressSink* m_pProgress;
    std::array<IDocumentListArchiver*, DOCUMENT_LIST_COUNT> m_documentLists{};
    const CClassRegistry m_noClasses;
    const CClassRegistry* m_pClassRegistry = &m_noClasses;
    bool m_bOwnLoadingFlag = false;
    bool* m_pLoadingWorkspace = &m_bOwnLoadingFlag;
    bool m_bModified = false;
    CurrentEnsemble m_ensemble{};
};
