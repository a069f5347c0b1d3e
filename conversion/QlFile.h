// CQlFile: a raw instrument data file as the source of a conversion. Opening recognises the
// instrument kind, reads the configuration records at the head of the file and finds the time
// span of the data; Convert walks the file record by record, skips and counts damaged records
// and writes each record to the text files the export option bits choose. The output files
// appear whole when the run ends; a failed run leaves none of them half-written.
#pragma once

#include "conversion/ExportNotices.h"
#include "conversion/ExportOptions.h"
#include "conversion/OrderedLines.h"
#include "conversion/RawFileReader.h"
#include "conversion/StdioFileExt.h"
#include "core/Notices.h"
#include "core/ProgressSink.h"
#include "core/SystemTime.h"
#include "platform/OleDateTime.h"
#include "platform/WinTime.h"
#include "processing/AnalogInput.h"
#include "processing/CoordTrans.h"
#include "processing/CurrentData.h"
#include "processing/INSData.h"
#include "processing/SensorData.h"
#include "processing/WaveData.h"
#include "records/Config.h"
#include "records/QlConf.h"

#include <array>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// What ends a conversion run early: the message the run shows.
class CConversionError {
public:
    explicit CConversionError(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

// A line's time stamp as the line writers give it: month, day, year, hour, minute and second,
// joined by the separator ("03 05 2024 14 07 09").
std::string DateText(const SYSTEMTIME& t, const char* separator);

// The notice of an export whose window [start, end] holds no record of the file at path.
std::string NoRecordsInWindowText(const COleDateTime* start, const COleDateTime* end, const std::string& path);

// The notice of an export whose window holds records of one part only: the part without one,
// the window and the file at path, and that the part's earlier files stay and the other's are
// written.
std::string EmptyExportPartText(ExportPart empty, const COleDateTime* start, const COleDateTime* end,
                                const std::string& path);

// The ids whose clock lies at offset 4 and that date the data of a file.
bool IsTimedDataId(unsigned id);

// The kinds of output that the header report describes when a line was written to them.
enum WrittenMark {
    WRITTEN_DAT,
    WRITTEN_CSV,
    WRITTEN_NMEA,
    WRITTEN_DIA,
    WRITTEN_SEN,
    WRITTEN_V,
    WRITTEN_A,
    WRITTEN_C,
    WRITTEN_VHD,
    WRITTEN_WHD, // a wave header was seen
    WRITTEN_WAD,
    WRITTEN_STG,
    WRITTEN_RA,
    WRITTEN_PCK,
    WRITTEN_COUNT
};

class CQlFile {
public:
    static constexpr size_t kBufferBytes = 51200;
    // What follows the path in the notice of a file that is not there.
    static constexpr const char* kFileNotFoundText = "\rFile not found.";
    static constexpr int kMaxBeams = 4;
    static constexpr int kMaxCells = 128;

    explicit CQlFile(INoticeSink& notices = SilentNotices());
    ~CQlFile();
    CQlFile(const CQlFile&) = delete;
    CQlFile& operator=(const CQlFile&) = delete;

    void SetNoticeSink(INoticeSink& notices) { m_notices = &notices; }
    // The truncation offer asks here; without a prompt it is not made.
    void SetPrompt(IYesNoPrompt* prompt) { m_prompt = prompt; }

    // ---- Open and scan ----
    BOOL OpenDataFile(const std::string& path);
    void Close();
    bool IsOpen() const { return m_raw.IsOpen(); }
    double GetFirstTime() const { return m_firstTime; }
    double GetLastTime() const { return m_lastTime; }
    int GetFileKind() const { return m_kind; }
    int GetMeasurementCount() const { return m_measurementCount; }
    int GetChecksumErrorCount() const { return m_checksumErrorCount; }
    int GetSensorChecksumErrorCount() const { return m_sensorChecksumErrorCount; }
    int GetDataGapCount() const { return m_dataGapCount; }
    const std::string& GetFilePath() const { return m_path; }
    void SetAnalogScaling(CAnalogInput* input1, CAnalogInput* input2);
    BOOL ScanConfiguration();
    BOOL ScanTimeSpan();
    uint64_t EstimateFilePosition(double t0, double t1) const;

    // ---- The run ----
    BOOL Convert(const std::string& path, COleDateTime* start, COleDateTime* end, uint32_t options, int velocityTime,
                 int interpolation, int rawPings, int analogScaling, const char* separator,
                 IProgressSink* progress = nullptr);
    // Refuses a size that the id's rule does not accept; beams and cells derived from the
    // size are given in the out values (taken by the caller once the checksum passes).
    BOOL ValidateRecordSize(const uint8_t* header, int& size, int& beams, int& cells) const;
    int CheckTimeDiscrepancy(const SYSTEMTIME& clock, const COleDateTime* start, const COleDateTime* end,
                             COleDateTime& recordTime);
    int CheckTimeWindow(const CSystemTime& time, const CSystemTime& start, const CSystemTime& end);
    void OfferTruncation();

    // ---- Output files ----
    BOOL OpenOutputFile(uint8_t id, uint32_t options, int beams, const std::string& base, std::string& error);
    void ResetOutputFiles();
    // Closes (commit TRUE: puts in place, else drops) every open file; FALSE with error when a
    // file could not be put in place.
    BOOL CloseOutputFiles(BOOL closeHeader, bool commit, std::string* error = nullptr);

    // ---- Profile writers ----
    void WriteProfileRecord(const uint8_t* record, uint32_t options, int burst, int ensemble);
    std::string FormatProfileSensorLine(const SYSTEMTIME& time, const uint8_t* record, int burst, int ensemble) const;
    std::string FormatProfileDataLine(const uint8_t* record, int burst, int ensemble) const;
    std::string FormatHighResolutionLine(const SYSTEMTIME& time, const uint8_t* record) const;
    // Appends the CSV line of a profile of beams x cells (the column header before it when
    // header is set). Reads only what stays the same through a run: the record loop formats
    // these lines on worker threads.
    void FormatProfileCsvLine(std::string& text, const uint8_t* record, int beams, int cells, bool header) const;
    // What that line reads of the converter, copied when a run's lines start: the workers
    // format from the copy while the record loop writes the converter's own members, so that
    // the two share no cache line (the loop's writes would stall on the workers' reads).
    struct alignas(64) CsvLineFormat {
        std::string separator;
        double velocityScale = 0.0, salinity = 0.0;
        double blanking = 0.0, cellSize = 0.0;     // of the profiles but the high-resolution ones
        double hrBlanking = 0.0, hrCellSize = 0.0; // of the high-resolution profiles
        const CAnalogInput* analog1 = nullptr;
        const CAnalogInput* analog2 = nullptr;
        locale_t dateLocale = static_cast<locale_t>(nullptr);
        int coordinateSystem = 0;
        bool scaled = false, pressureLowWord = false, secondAnalog = false, fineVelocity = false, zCell = false;
    };
    CsvLineFormat CsvFormat() const;
    static void FormatProfileCsvLine(const CsvLineFormat& format, std::string& text, const uint8_t* record, int beams,
                                     int cells, bool header);
    std::string FormatNmeaCurrentSentences(const uint8_t* record) const;
    std::string FormatNmeaInfoSentence() const;
    std::string FormatNmeaWaveParameters(const uint8_t* record) const;
    std::string FormatNmeaWaveBands(const uint8_t* record) const;
    std::string FormatNmeaEnergySpectrum(const uint8_t* record, size_t size) const;
    std::string FormatNmeaFourierCoefficients(const uint8_t* record, size_t size) const;
    void WriteProcessedEnsemble(uint32_t options, int burst, int ensemble);

    // ---- Gap interpolation and set-up ----
    void InterpolateProfile(uint8_t* previous, const uint8_t* current, int beams, int cells) const;
    void SetupProcessors();

    // ---- Reports (bodies with the header report and the state log) ----
    BOOL OpenSystemStateLog(const std::string& base);
    BOOL LogSystemState(const uint8_t* record, const COleDateTime* start);
    // Ends the state log with its last measurement; FALSE, with the failure in *error, when it
    // cannot be written (the run's files then go into place no more than the log does).
    BOOL CloseSystemStateLog(std::string* error = nullptr);
    void WriteHeaderFile(uint32_t options, const std::string& base);
    // The first and last measurement times of the run: the converter's, or for a run of XB3RP
    // profiles alone (no whole-second times) the millisecond copies.
    void GetRunSpan(COleDateTime& first, COleDateTime& last) const;
    void WriteDataFileFormat(CStdioFileExt& report, const std::string& base, uint32_t options);
    std::string FormatCellPositions() const;
    std::string FormatCellPositionsBeamVertical() const;
    std::string FormatWaveProcessingSettings() const;
    // The clock whose reading sizes the state log's heading.
    void SetClock(const IClock& clock) { m_clock = &clock; }

    // ---- Probe distances ----
    void SetSoundSpeed(double speed) { m_probe.soundSpeed = speed; }
    void ResetProbeDistances();
    float LocateProbeBoundary(const uint8_t* record, size_t size);
    void UpdateProbeDistances();

    // Vertical blanking and cell size of a profile record id (the 0.05 m rounding of the
    // blanking for all but the high-resolution record), and a cell's number and distance.
    void CellGeometry(uint8_t id, double& blanking, double& cellSize) const;
    int CellNumber(int index) const;
    double CellDistance(int index, double blanking, double cellSize) const;
    static double CellDistanceOf(int number, double blanking, double cellSize);

    // ---- State (public as the report writers read it) ----
    std::string m_separator = ";";
    // What the workers of the CSV lines read; declared before them, so that it outlives them.
    std::unique_ptr<CsvLineFormat> m_csvFormat;
    // The CSV lines of the record loop, formatted in parallel and written in order.
    std::unique_ptr<OrderedLines> m_csvLines;
    int m_velocityTime = 0;
    int64_t m_discrepancyPos = 0;
    int m_kind = 0;
    int m_beams = 3;
    int m_cells = 1;
    int m_spectrumBins = 99;
    double m_velocityScale = 0.001;
    double m_verticalBlanking = 0.0;
    double m_verticalCellSize = 0.0;
    double m_sampleInterval = 0.0;
    uint8_t m_fastSampling = 0;
    int16_t m_noise[4] = {45, 45, 45, 45};
    double m_firstTime = 0.0;
    double m_lastTime = 0.0;
    int m_analogScaling = 0;
    CAnalogInput* m_analogInput1 = nullptr;
    CAnalogInput* m_analogInput2 = nullptr;
    SYSTEMTIME m_burstTime{};
    int m_levelCount = 0;
    uint8_t m_spectrumHeadingDue = 1;
    uint8_t m_fourierHeadingDue = 1;
    int m_measurementCount = 0;
    int m_checksumErrorCount = 0;
    int m_sensorChecksumErrorCount = 0;
    int m_dataGapCount = 0;
    char m_fieldSep[10] = " ";
    COleDateTime m_convFirst, m_convLast, m_prevTime;
    CSystemTime m_convFirstMs, m_convLastMs, m_prevTimeMs;
    int m_rawDumpNote = 0;
    int m_hardwareFound = 0;
    int m_headFound = 0;
    int m_userFound = 0;
    int m_dataStart = 0;
    uint32_t m_options = 0;
    CQlConf m_conf;
    CConfig m_config;
    CCurrentData m_currentData;
    CSensorData m_sensorData;
    // The last classic profile, not yet decoded into the two above: only the XB3RP path and a
    // new run's set-up read what a classic profile leaves there, and they decode it first
    // (DecodeHeldProfile), so the profile lines cost no decode of their own.
    std::vector<uint8_t> m_heldProfile;
    SYSTEMTIME m_heldClock{};
    CINSData m_insData;
    CWaveData m_waveData;
    std::string m_labHeaderText;
    uint8_t m_imuOn = 0;
    int m_imuCounterWraps = 0;
    int m_imuCounter = 0;
    bool m_written[WRITTEN_COUNT] = {};
    bool m_binaryHeaderWritten = false;
    std::array<uint8_t, 256> m_openedFor{}; // per record id: 1 + the beams Open opened its files for, or 0
    int m_messageBox = 1;

    // System state log of one run.
    struct StateLog {
        bool events = false;
        bool firstSeen = false;
        uint8_t previousWakeup = 0;
        uint16_t previousError = 0;
        uint8_t previousStatus = 0;
        CSystemTime lastTime;
    } m_stateLog;
    const IClock* m_clock = &DefaultClock();

    // Output files.
    CStdioFileExt m_headerFile, m_stateLogFile, m_dataFile, m_enuFile, m_csvFile, m_nmeaFile, m_diagFile,
        m_sensorFile, m_velocityHeaderFile;
    CStdioFileExt m_velocityFiles[4], m_amplitudeFiles[4], m_correlationFiles[4];
    CStdioFileExt m_hrFile, m_waveHeaderFile, m_waveDataFile, m_waveParamFile, m_waveBandFile, m_waveSpectrumFile,
        m_fourierFile, m_levelFile, m_stageFile, m_probeCheckFile;
    CStdioFileExt m_rangeFiles[4];
    CStdioFileExt m_binaryFile;

    // Probe-distance state of the point velocimeter.
    struct ProbeState {
        uint8_t firstOfBurst = 1;
        double soundSpeed = 1500.0;
        float boundary = 0.0f;
        float beamValues[4] = {};
        float firstBeamValues[4] = {}, lastBeamValues[4] = {};
        float firstDistance = 0.0f, firstCorrected = 0.0f;
        float lastDistance = 0.0f, lastCorrected = 0.0f;
    } m_probe;

    // ---- Point-velocity, sensor, wave and stage writers ----
    // Each turns one record into the text of one output file and writes nothing; a field
    // that lies beyond the record reads as 0.
    using Record = std::span<const uint8_t>;
    std::string FormatVelocityDataLine(const SYSTEMTIME& time, Record record);
    std::string FormatBurstVelocityLine(const SYSTEMTIME& time, Record record, int burst, int ensemble);
    std::string FormatSensorRecordLine(Record record) const;
    std::string FormatDistanceLine(Record record) const;
    std::string FormatSystemDataLine(const SYSTEMTIME& time, Record record, int checksumGood) const;
    std::string FormatVelocityHeaderLine(const SYSTEMTIME& time, Record record, int burst) const;
    std::string FormatProbeDistances() const;
    std::string FormatVelocimeterLine(Record record, int burst, int ensemble, int checksumGood, double temperature,
                                      bool lineEnd) const;
    std::string FormatImuLine(Record record, bool lineEnd);
    std::string FormatImuAngles(double heading, double pitch, double roll) const;
    std::string FormatLabHeader(Record record) const;
    std::string FormatLabVelocityLine(Record record, int ensemble) const;
    std::string FormatTwoBeamProfileLine(const SYSTEMTIME& time, Record record) const;
    // TRUE when the probe check's sample blocks lie inside the record.
    bool ProbeCheckFits(Record record) const;
    std::string FormatProbeCheckLine(Record record) const;
    void WriteBinaryHeader(Record record);
    void WriteBinaryVelocity(Record record);
    std::string FormatWaveHeaderLine(const SYSTEMTIME& time, Record record, int burst, uint32_t options) const;
    std::string FormatXb3rpWaveHeaderLine(const SYSTEMTIME& time, Record record, int burst) const;
    std::string FormatLevelBlockLine(const SYSTEMTIME& time, Record record) const;
    std::string FormatWaveSampleLine(const SYSTEMTIME& time, Record record, const double* v) const;
    std::string FormatWaveSampleCountLine(Record record, int burst, int ensemble, const double* v) const;
    std::string FormatWaveSampleExtLine(const SYSTEMTIME& time, Record record, const double* v) const;
    std::string FormatWaveSampleExtCountLine(Record record, int burst, int ensemble, const double* v) const;
    std::string FormatWaveBeamSampleLine(Record record, int burst, int ensemble) const;
    std::string FormatWaveParametersLine(Record record) const;
    std::string FormatWaveBandLine(Record record) const;
    // Empty when the record's frequency count is 0 or its values do not fit inside it.
    std::string FormatSpectrumRow(Record record) const;
    std::string FormatEnergySpectrumLine(Record record);
    std::string FormatFourierLine(Record record);
    std::string FormatStageLine(Record record) const;
    std::string FormatWaveStageLine(Record record, int burst, int ensemble) const;
    std::string FormatStageSensorLine(const SYSTEMTIME& time, Record record) const;
    std::string FormatRangeLine(const SYSTEMTIME& time, Record record, int cells, int beam) const;

    // Fast-sampling clock of the current-meter lines: the second it belongs to and its
    // millisecond value.
    SYSTEMTIME m_fastSecond{};
    int m_fastMs = -1;

private:
    // Results of a record handler.
    enum HandleResult { HANDLE_NEXT = 0, HANDLE_STOP = 1, HANDLE_REPEAT = 2 };

    // Run-local state of the record handling.
    struct RunState {
        std::string base;
        const COleDateTime* start = nullptr;
        const COleDateTime* end = nullptr;
        CSystemTime startTime, endTime; // the span's ends as clock times, empty when not set
        int interpolation = 0;
        int rawPings = 0;
        int burst = 0, sample = 0, wraps = 0;
        SYSTEMTIME lastClock{}, pvClock{};
        std::array<uint8_t, 24> lastSample{};
        std::array<uint8_t, 28> lastSystem{};
        bool haveLastSample = false, haveLastSystem = false;
        double temperature = 0.0;
        int downward = 0;
        std::vector<uint8_t> previousProfile;
        COleDateTime previousTime;
        bool previousValid = false;
        COleDateTime burstStart;
        bool hrBurstStarted = false;
        int previousMs = 0;
        bool waveHeaderSeen = false;
        int sampleIndex = 0;
        CSystemTime sampleClock;
        // Whether a timed record was read, and one of each part inside the window.
        bool timedSeen = false, currentTaken = false, waveTaken = false;
        bool velocityHeaderWritten = false;
        bool datLineWritten = false;
        bool velocimeterLineOpen = false; // a velocimeter line waits for its inertial record
        uint64_t datLengthBeforeLine = 0, enuLength = 0;
        uint64_t recordStart = 0;
        uint64_t repeatedAt = UINT64_MAX;
        CCoordTrans trans;
        locale_t dateLocale = static_cast<locale_t>(nullptr);
    };

    // Where the record loop reads and what it counts between records.
    struct LoopState {
        uint64_t pos = 0;
        bool inGap = false;   // inside a run of bytes that start no record
        int sinceFailure = 0; // records read since the last checksum failure
        int lastPercent = 0;
        double total = 0.0; // the progress total
        IProgressSink* progress = nullptr;
    };
    // What the loop found at its position: a record in the buffer, nothing to handle (the
    // position has moved on), or the end of the file.
    enum ReadResult { READ_RECORD, READ_SKIP, READ_END };

    // Steps of Convert: the set-up, the record loop and the end steps.
    void BeginRun(const std::string& path, const COleDateTime* start, const COleDateTime* end, uint32_t options,
                  int velocityTime, int interpolation, int rawPings, int analogScaling, const char* separator);
    void OpenRunFiles();
    void UseScannedSpan();
    void PrepareRecordLoop();
    void RunRecordLoop(LoopState& loop);
    void ReportProgress(LoopState& loop);
    // The CSV lines of the loop: queued for the workers from the start, all written at the end
    // and before any other text goes to the CSV file.
    void StartCsvLines();
    void FlushCsvLines();
    // A byte that starts no record: one on, counting a data gap at the first of a run.
    void SkipDamagedByte(LoopState& loop);
    // A record to handle: where its bytes are (valid until the next read), its size, whether
    // it is marked valid, and where the loop goes on after handling it.
    struct Found {
        const uint8_t* record = nullptr;
        int size = 0;
        bool valid = true;
        uint64_t next = 0;
    };
    // Reads, checks and (after a failed checksum) repairs the record at the position.
    ReadResult ReadRecord(LoopState& loop, Found& found);
    // The spectrum bins a spectrum or distance series record at pos is sized by.
    void TakeSpectrumBins(uint64_t pos, uint8_t id);
    // ReadRecord's end for a record whose checksum failed.
    ReadResult ReadDamagedRecord(LoopState& loop, Found& found);
    // A record whose checksum failed: TRUE when a stand-in (made in the buffer, record then
    // points there) or the record, marked not valid, is to be handled; FALSE when it is skipped.
    bool RepairDamagedRecord(uint8_t id, const uint8_t*& record, int& size, bool& valid);
    // Takes the beam and cell counts derived from a record's size (-1: none); FALSE when
    // they lie outside what the outputs hold.
    bool TakeDerivedCounts(int beams, int cells);
    // ValidateRecordSize for the ids whose size rule needs the counts.
    BOOL ValidateCountedSize(const uint8_t* header, int& size, int& beams, int& cells) const;
    void FinishRun(COleDateTime* start, COleDateTime* end);

    [[noreturn]] void Fail(const std::string& message);
    void Put(CStdioFileExt& file, std::string_view text);
    void Mark(WrittenMark mark) { m_written[mark] = true; }
    // Every output file, the header file first when asked for, in member order.
    std::vector<CStdioFileExt*> OutputFiles(bool header);
    bool IsWaveFile(const CStdioFileExt* file) const;
    // Notes a record the loop read: a timed record inside the run's window takes its part.
    void NoteWindowRecord(const uint8_t* record);
    // Whether the run took a record of its window for the parts its options ask for; a part
    // asked for without one is dropped (its files discarded and its marks cleared) and its
    // notice given in partNotice.
    bool JudgeParts(std::string& partNotice);
    void DropPart(ExportPart part);
    void Open(uint8_t id, int beams = -1);
    // The record handlers: HandleRecord dispatches by id to one handler per record family,
    // which answers with a HandleResult.
    int HandleRecord(const uint8_t* record, int size, bool valid);
    int HandlePointVelocity(Record record);
    int HandleDiagnostics(Record record);
    int HandleVelocimeterSystem(Record record, bool valid);
    int HandleVelocityHeader(Record record);
    int HandleVelocimeterSample(Record record, bool valid);
    int HandleInertial(Record record, bool valid);
    int HandleSensor(Record record);
    int HandleLabHeader(Record record);
    int HandleLabSample(Record record);
    int HandleProfile(const uint8_t* record, int size);
    int HandleXb3rpProfile(const uint8_t* record, int size);
    void DecodeHeldProfile();
    int HandleWaveHeader(Record record);
    int HandleWaveSample(Record record, bool valid);
    // A wave sample's handler does nothing unless its lines or the wave processing are asked
    // for: the loop then passes the samples (most records of a wave file) by without a call.
    bool WaveSamplesIdle() const { return !(m_options & (EXPORT_WAVE | EXPORT_WAVE_PROCESSING)); }
    int HandleWaveResult(Record record);
    int HandleTwoBeamProfile(Record record);
    int HandleStage(Record record);
    int HandleProbeCheck(Record record);
    int HandleRange(Record record);
    // Steps of the handlers.
    void InterpolateProfileGap(const uint8_t* record, int size, const COleDateTime& t, bool timeValid);
    void CountHighResolutionSample(const SYSTEMTIME& clock, const uint8_t* record, const COleDateTime& t,
                                   bool timeValid);
    // The lines of a profile; a synthesised one (real false) gives no written marks and
    // counts as burst 0, sample 0 in its per-beam lines.
    void WriteProfileLines(const uint8_t* record, int size, int burst, int sample, bool real);
    // The last sample's velocities, turned from beam to XYZ when the settings are in beam.
    void SampleVelocityXyz(double v[3]);
    void WriteEnuLine(const double enu[3], const std::string& imuText, bool valid);
    void SetWaveRotation(Record header);
    std::string WaveSampleLine(Record record, const double* v);
    int TimeCheck(const SYSTEMTIME& clock, COleDateTime* recordTime = nullptr);
    // The time check of a velocimeter record without a clock of its own: the velocimeter
    // clock once one was seen, else inside.
    int VelocimeterTimeCheck();
    // A time check's answer as a handler result: before the span skips, after it stops.
    static int TimeOutcome(int check);
    void PutMarked(CStdioFileExt& file, const std::string& line, WrittenMark mark);
    // A line of ".dat", marking it and the run's written data line.
    void PutDataLine(const std::string& line);
    bool DiscrepancyApplies() const;
    void ClampBeamsCells();
    void EndOpenVelocimeterLine();
    void CutOpenVelocimeterLine();
    std::string AnalogText(uint16_t counts, double temperature) const;
    static void AppendAnalogText(std::string& out, uint16_t counts, double temperature);
    // Appends the record's date and time to out (the date in the locale's form, where there is
    // one); nothing when its clock is not valid.
    static void AppendCsvDate(std::string& out, const uint8_t* record, locale_t dateLocale);

    INoticeSink* m_notices;
    IYesNoPrompt* m_prompt = nullptr;
    CRawFileReader m_raw;
    std::string m_path;
    std::vector<uint8_t> m_buffer;
    RunState m_run;
};
