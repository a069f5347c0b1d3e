// The workspace document without any window: one data file set (a raw instrument file and the
// processed file made from it), the processing settings, the data records the run and the
// exports share, and the processing run that turns the raw file into the processed binary file
// (.skb). The shell's document owns one, sets the application's times and name and injects the
// notice and progress sinks; tests use fakes.
#pragma once

#include "AnalogInput.h"
#include "AtomicFile.h"
#include "FileInfo.h"
#include "Flowkit64.h"
#include "Notices.h"
#include "ProcParam.h"
#include "ProfileData.h"
#include "ProgressSink.h"
#include "QlDataBuffer.h"
#include "RecordHelpers.h"
#include "SensorData.h"
#include "SystemTime.h"
#include "WaveDataEx.h"
#include "WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CPelmiraGUIDoc {
public:
    // The text shown when the system ran out of memory, before the application's name.
    static constexpr const char* kNotEnoughMemoryText = "Not enough memory.\nConsider installing the 64-bit version of ";

    explicit CPelmiraGUIDoc(INoticeSink& notices = SilentNotices(), IProgressSink& progress = SilentProgress());
    virtual ~CPelmiraGUIDoc() = default;

    CPelmiraGUIDoc(const CPelmiraGUIDoc&) = delete;
    CPelmiraGUIDoc& operator=(const CPelmiraGUIDoc&) = delete;

    void SetNoticeSink(INoticeSink& notices) { m_pNotices = &notices; }
    void SetProgressSink(IProgressSink& progress) { m_pProgress = &progress; }

    std::string GetDataFilePath() const { return m_strDataFilePath; }
    std::string GetRawFilePath() const { return m_strRawFilePath; }
    std::string GetProcessedFilePath() const { return m_strProcessedFilePath; }

    // ---- Processing run ----
    // The whole run: the raw file into the processed file. FALSE when the processed path is
    // empty (nothing happens), when the settings or paths are refused, or when a file failure
    // ended the run; each refusal and failure but the empty path gives one notice. A failed run
    // leaves an earlier processed file and m_bProcessedFile as they were.
    BOOL ProcessDataFile();
    // Sets up the data records from the configuration, hands the wave library the instrument
    // configuration and processing parameters and the current-quality library the current-data
    // description. Always TRUE.
    BOOL PrepareProcessing();
    // The processing settings into the user configuration of conf; sets m_defaultNoise.
    // Always TRUE.
    BOOL StoreProcessingSettings(CQlConf& conf);
    // Quality control of the scanner's last record (a current record) and its two output
    // records: the record unchanged and its 0x6A. FALSE when writing failed.
    BOOL ProcessCurrentRecord(CQlDataBuffer& scanner, AtomicFile& out);
    // Processes the assembled burst; TRUE when its records were written.
    BOOL ProcessWaveBurst(AtomicFile& out);
    // The span test of the run and the export readers; it also widens the first and last
    // accepted times.
    BOOL IsInDataSpan(const CSystemTime& recordTime, const CSystemTime& spanStart, const CSystemTime& spanEnd);

    // ---- Record writers of the processed file (FALSE when nothing was written) ----
    BOOL WriteRawRecord(const BYTE* record, AtomicFile& out);
    BOOL WriteProcessedCurrent(std::span<const uint8_t> raw, AtomicFile& out);
    BOOL WriteWaveParameters(const BcdClock& clock, AtomicFile& out);
    BOOL WriteBandEstimates1(const BcdClock& clock, AtomicFile& out);
    BOOL WriteBandEstimates2(const BcdClock& clock, AtomicFile& out);
    // kind 0 pressure, 1 velocity, 3 surface track; FALSE for a kind the burst lacks.
    BOOL WriteEnergySpectrum(const BcdClock& clock, int kind, AtomicFile& out);
    BOOL WriteFourierSpectrum(const BcdClock& clock, AtomicFile& out);
    BOOL WriteDistanceSeries(const BcdClock& clock, AtomicFile& out);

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
    CurrentDataInfo m_currentDataInfo{};
    CurrentQualityParams m_qualityParams{};
    CurrentQualityFlags m_qualityFlags{};
    CurrentQualityResult m_qualityResult{};
    int16_t m_defaultNoise = 0;       // default noise of a beam, amplitude counts
    CSystemTime m_firstAcceptedTime;  // first and last record accepted by IsInDataSpan
    CSystemTime m_lastAcceptedTime;

private:
    // Expected bytes of the chosen segment, for the progress percentage: the mapped size scaled
    // by the segment's share of the file's time span, or the mapped size itself when the times
    // do not give a usable share.
    double ProgressScale(uint64_t mappedSize) const;
    // The run from the progress start to the last record, over the mapped raw file; FALSE when
    // a write failed (the writer keeps the failure).
    BOOL RunOnView(const BYTE* view, size_t size, AtomicFile& out);
    BOOL WriteRecord(std::span<const uint8_t> bytes, AtomicFile& out);
    // The outputs of a current record the library never saw: every cell rejected.
    void RejectAllCells();
    void ReportFailure(const std::string& text, int err);

    INoticeSink* m_pNotices;
    IProgressSink* m_pProgress;
    CurrentEnsemble m_ensemble{};
};
