// The processed current export: the quality-controlled ensembles of the processed file as text,
// one file per beam and value, a sensor file, a profile file, a CSV file and an NMEA file.
// Every file is built beside its target and put in place, with the wave export's files of the
// same run, only when the whole export succeeded.
#include "workspace/PelmiraGUIDoc.h"

#include "platform/StrFormat.h"
#include "records/MemMapFile.h"
#include "records/RecordFrame.h"
#include "workspace/RecordSetups.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

namespace {

// A record the scanner found: it passed its checksum, so all of it lies in the view.
std::span<const uint8_t> FoundRecord(const BYTE* r)
{
    // A negative size cast to size_t would become a huge length, so it is held at 0. The empty
    // span then fails the kClockedRecordBytes test in ReadNextEnsemble and the record is skipped.
    return {r, static_cast<size_t>(std::max(GetRecordSize(r), 0))};
}

// A record with a clock needs 12 bytes for it and its milliseconds.
constexpr size_t kClockedRecordBytes = 12;

// One export file: the document's file, the suffix after the base and the bit that asks for it.
struct ExportFileSlot {
    // Maps a document to its own file object. The table is constant and shared by all documents,
    // so it holds a function rather than a reference to one document's member.
    CStdioFileExt& (*file)(CPelmiraGUIDoc&);
    const char* suffix;
    uint32_t bit;
    bool fourthBeam; // opened only for an ensemble of more than 3 beams
};

// Turns a pointer to member into a plain function, so single files and beam arrays fit the same
// slot type.
template <CStdioFileExt CPelmiraGUIDoc::*File>
CStdioFileExt& SingleFile(CPelmiraGUIDoc& doc)
{
    return doc.*File;
}

// Beam counts from 0 while the suffixes count from 1: Beam 0 belongs to "_p.v1".
template <std::array<CStdioFileExt, 4> CPelmiraGUIDoc::*Files, size_t Beam>
CStdioFileExt& BeamFile(CPelmiraGUIDoc& doc)
{
    return (doc.*Files)[Beam];
}

// Every export file in the order they are opened; the report is the one of the whole export.
constexpr ExportFileSlot kExportFiles[] = {
    {&SingleFile<&CPelmiraGUIDoc::m_reportFile>, ".whr", EXPORT_HEADER, false},
    {&BeamFile<&CPelmiraGUIDoc::m_velocityFiles, 0>, "_p.v1", EXPORT_VELOCITY, false},
    {&BeamFile<&CPelmiraGUIDoc::m_velocityFiles, 1>, "_p.v2", EXPORT_VELOCITY, false},
    {&BeamFile<&CPelmiraGUIDoc::m_velocityFiles, 2>, "_p.v3", EXPORT_VELOCITY, false},
    {&BeamFile<&CPelmiraGUIDoc::m_velocityFiles, 3>, "_p.v4", EXPORT_VELOCITY, true},
    {&BeamFile<&CPelmiraGUIDoc::m_amplitudeFiles, 0>, "_p.a1", EXPORT_AMPLITUDE, false},
    {&BeamFile<&CPelmiraGUIDoc::m_amplitudeFiles, 1>, "_p.a2", EXPORT_AMPLITUDE, false},
    {&BeamFile<&CPelmiraGUIDoc::m_amplitudeFiles, 2>, "_p.a3", EXPORT_AMPLITUDE, false},
    {&BeamFile<&CPelmiraGUIDoc::m_amplitudeFiles, 3>, "_p.a4", EXPORT_AMPLITUDE, true},
    {&BeamFile<&CPelmiraGUIDoc::m_correlationFiles, 0>, "_p.c1", EXPORT_CORRELATION, false},
    {&BeamFile<&CPelmiraGUIDoc::m_correlationFiles, 1>, "_p.c2", EXPORT_CORRELATION, false},
    {&BeamFile<&CPelmiraGUIDoc::m_correlationFiles, 2>, "_p.c3", EXPORT_CORRELATION, false},
    {&BeamFile<&CPelmiraGUIDoc::m_correlationFiles, 3>, "_p.c4", EXPORT_CORRELATION, true},
    {&SingleFile<&CPelmiraGUIDoc::m_sensorFile>, "_p.sen", EXPORT_SENSORS, false},
    {&SingleFile<&CPelmiraGUIDoc::m_profileFile>, "_p.dat", EXPORT_PROFILE, false},
    {&SingleFile<&CPelmiraGUIDoc::m_csvFile>, "_p.csv", EXPORT_PROFILE_CSV, false},
    {&SingleFile<&CPelmiraGUIDoc::m_nmeaFile>, "_p.nmea", EXPORT_NMEA, false},
};

// The first open export file that holds a write failure.
CStdioFileExt* FirstFailedFile(CPelmiraGUIDoc& doc)
{
    // Looks at the files in table order and leaves out the wave files. A file that is not open is
    // passed over, so the bits of the run need not be known here.
    for (const ExportFileSlot& s : kExportFiles) {
        CStdioFileExt& f = s.file(doc);
        if (f.IsOpen() && !f.SystemError().empty())
            return &f;
    }
    return nullptr;
}

// Average of two words read as unsigned and as signed 16-bit numbers.
uint16_t MeanUnsigned(uint16_t a, uint16_t b) { return static_cast<uint16_t>((a + b) >> 1); }
// The words hold two's complement numbers, so they are widened with their sign before adding.
// 0xFFFF and 0x0001 are -1 and 1 and give 0, where MeanUnsigned would give 32768. The division
// rounds towards zero: -3 and 0 give -1.
uint16_t MeanSigned(uint16_t a, uint16_t b)
{
    const int sum = static_cast<int16_t>(a) + static_cast<int16_t>(b);
    return static_cast<uint16_t>(static_cast<int16_t>(sum / 2));
}

} // namespace

// Exports the current part alone: WriteCurrentExport fills the files, then CommitProcessedExport
// adds the report and puts them in place. ExportData takes the same two steps itself, with the
// wave part between them.
BOOL CPelmiraGUIDoc::ExportCurrentData(const COleDateTime& start, const COleDateTime& end, const std::string& folder,
                                       int interpolation, int rawPings, uint32_t bits)
{
    if (m_strProcessedFilePath.empty())
        return FALSE;
    const std::string base = ProcessedExportBase(folder);
    if (base.empty()) {
        m_pNotices->Notice(kNoDestinationFolderText, NOTICE_WARNING);
        return FALSE;
    }
    if (!WriteCurrentExport(start, end, base, interpolation, rawPings, bits))
        return FALSE;
    ProcessedParts parts;
    parts.current = true;
    // Interpolated ensembles are counted too, but one is made only between two ensembles read from
    // the file, so a count above 0 still means that the window held data.
    parts.currentFound = m_nMeasurements > 0;
    if (!CommitProcessedExport(start, end, base, rawPings, bits, parts))
        return FALSE;
    m_pProgress->Progress(100);
    return TRUE;
}

// On TRUE the files are still open and not yet in place; the caller must go on to
// CommitProcessedExport or discard them. On a failure after they were opened, they have already
// been discarded, together with any wave files.
BOOL CPelmiraGUIDoc::WriteCurrentExport(const COleDateTime& start, const COleDateTime& end, const std::string& base,
                                        int interpolation, int rawPings, uint32_t bits)
{
    // The counts, the accepted times and the cached NMEA sentence live in the document and would
    // otherwise carry over from an earlier run.
    m_nMeasurements = 0;
    m_nChecksumErrors = 0;
    m_nmeaInfoSentence.clear();
    ClearAcceptedTimes();

    const CSystemTime spanStart(start);
    const CSystemTime spanEnd(end);
    CMemMapFile map;
    // The input is mapped and its header tested before any export file is opened, so a refused
    // input leaves no output behind.
    if (!MapProcessedInput(map))
        return FALSE;
    if (!OpenExportFiles(base, bits))
        return FALSE;
    const BYTE* view = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    CQlDataBuffer scanner(view, size);

    const double scale = ExportProgressScale(start, end, size);
    m_pProgress->Progress(0);
    uint64_t reported = 0;
    // The counters stay -1 unless the data is high resolution or raw pings are asked for; the line
    // formatters receive them either way.
    int c1 = -1, c2 = -1;
    CStdioFileExt* failed = nullptr;
    CSystemTime prevEnsembleTime; // the ensemble written before, for the interpolation
    while (ReadNextEnsemble(spanStart, spanEnd, scanner)) {
        if (m_profileData.m_HighResolution || rawPings) {
            c1 = m_profileData.m_BurstCounter;
            c2 = m_profileData.m_EnsembleCounter;
        }
        if (interpolation) {
            const CSystemTime t(m_profileData.m_Time);
            if (!prevEnsembleTime.IsEmpty()) {
                // Whole seconds, truncated: 1200.9 s count as 1200 s.
                const int64_t gap = t.DiffMilliseconds(prevEnsembleTime) / 1000;
                const int64_t interval = m_rawFileInfo.m_Config.m_MeasurementInterval;
                // Fills a gap with one ensemble at its middle. With an interval of 600 s, a gap of
                // 1200 s is filled, while 600 s is the normal step and 1800 s is too long. A gap
                // of 1799 s still gets just one ensemble.
                if (interval < gap && gap < 3 * interval) {
                    // InterpolateEnsemble works in place and WriteProcessedEnsemble reads the same
                    // members, so the ensemble just read is set aside and restored before it is
                    // written itself.
                    m_savedProfileData = m_profileData;
                    m_savedSensorData = m_sensorData;
                    InterpolateEnsemble();
                    ++m_nMeasurements;
                    // The interpolated ensemble carries the counters of the ensemble after the
                    // gap, as c1 and c2 were already taken from it.
                    WriteProcessedEnsemble(bits, c1, c2);
                    m_profileData = m_savedProfileData;
                    m_sensorData = m_savedSensorData;
                }
            }
            // What is kept is the ensemble read from the file, restored by now, and not the
            // interpolated one. The next gap is therefore measured and averaged between real
            // measurements.
            prevEnsembleTime = t;
            m_prevProfileData = m_profileData;
            m_prevSensorData = m_sensorData;
        }
        ++m_nMeasurements;
        WriteProcessedEnsemble(bits, c1, c2);
        // One test covers both the interpolated and the real ensemble, since a file keeps its
        // failure text. Stopping here avoids reading the rest of the input for an export that will
        // be discarded.
        if ((failed = FirstFailedFile(*this)) != nullptr)
            break;

        ReportExportProgress(scanner.GetPosition(), scale, reported);
    }

    // A processed file cut short while it was mapped reads as zeros past the cut.
    const bool damaged = map.IsDamaged();
    map.Unlock();
    map.Close();
    // A write failure is reported ahead of a damaged input, so the user gets one message. Either
    // one discards the whole run, including files that were written without error.
    if (failed) {
        ReportFailure(ExportWriteFailureText(*failed), failed->SystemErrno());
        DiscardExportFiles();
        return FALSE;
    }
    if (damaged) {
        ReportFailure(ExportSourceChangedText(), EIO);
        DiscardExportFiles();
        return FALSE;
    }
    return TRUE;
}

BOOL CPelmiraGUIDoc::OpenExportFiles(const std::string& base, uint32_t bits)
{
    const int beams = m_profileData.m_Beams;
    for (const ExportFileSlot& s : kExportFiles) {
        if (!(bits & s.bit) || (s.fourthBeam && beams <= 3))
            continue;
        CStdioFileExt& f = s.file(*this);
        if (f.IsOpen())
            continue; // the report, opened by the wave export of the same run
        const std::filesystem::path target(base + s.suffix);
        // Putting this file in place would replace the very data being exported. The test comes
        // before Open, and files opened earlier in the loop are discarded with it.
        if (IsExportSourceFile(target)) {
            m_pNotices->Notice(ExportReplacesSourceText(target.string()), NOTICE_ERROR);
            DiscardExportFiles();
            return FALSE;
        }
        if (!f.Open(target)) {
            ReportFailure(ExportWriteFailureText(f), f.SystemErrno());
            DiscardExportFiles();
            return FALSE;
        }
    }
    // The column titles must come before the first row, so they are written as soon as the file is
    // open. A failure of this write is found later by FirstFailedFile or by CloseAll.
    if (m_csvFile.IsOpen())
        m_csvFile.WriteString(m_profileData.FormatColumnHeader(m_exportSeparator));
    return TRUE;
}

BOOL CPelmiraGUIDoc::CloseExportFiles()
{
    // Every file is written and synced before the first is put in place, so that a failure
    // (a full disk) leaves none of the run's files and every earlier file as it was.
    std::vector<CStdioFileExt*> open;
    for (const ExportFileSlot& s : kExportFiles) {
        CStdioFileExt& f = s.file(*this);
        if (f.IsOpen())
            open.push_back(&f);
    }
    // Wave files join the same list because both parts go into place together; closing them apart
    // could leave a new current export beside an old wave export.
    for (CStdioFileExt& f : m_waveFiles) {
        if (f.IsOpen())
            open.push_back(&f);
    }
    CStdioFileExt* failed = nullptr;
    if (CStdioFileExt::CloseAll(open, &failed))
        return TRUE;
    ReportFailure(ExportWriteFailureText(*failed), failed->SystemErrno());
    DiscardExportFiles();
    return FALSE;
}

// Used when one part found no record but the other did. The other part's files and the report stay
// open for CloseExportFiles.
void CPelmiraGUIDoc::DiscardPartFiles(ExportPart part)
{
    if (part == ExportPart::Wave) {
        for (CStdioFileExt& f : m_waveFiles)
            f.Discard();
        return;
    }
    for (const ExportFileSlot& s : kExportFiles)
        if (&s.file(*this) != &m_reportFile)
            s.file(*this).Discard();
}

void CPelmiraGUIDoc::DiscardExportFiles()
{
    for (const ExportFileSlot& s : kExportFiles)
        s.file(*this).Discard();
    for (CStdioFileExt& f : m_waveFiles)
        f.Discard();
}

// Finds the next current record in the time span that is followed by its quality-controlled
// record. On TRUE, m_profileData has been decoded from both records and m_sensorData from the
// first. On FALSE the members may hold an ensemble that was given up, so they must not be written.
BOOL CPelmiraGUIDoc::ReadNextEnsemble(const CSystemTime& start, const CSystemTime& end, CQlDataBuffer& scanner)
{
    for (;;) {
        scanner.SetIdFilter(CQlDataBuffer::ANY_RECORD_ID);
        const BYTE* r = scanner.FindNextRecord();
        if (!r)
            return FALSE;
        if (!IsQualityControlledCurrentId(r[1]))
            continue;
        const std::span<const uint8_t> record = FoundRecord(r);
        if (record.size() < kClockedRecordBytes)
            continue;
        const CSystemTime t = GetRecordTime(r);
        // A record outside the span is skipped and does not end the search, so records out of time
        // order are still found further on.
        if (!IsInDataSpan(t, start, end))
            continue;
        // A record that does not decode would leave the values of the one before.
        if (!m_profileData.Decode(nullptr, record) || !m_sensorData.Decode(nullptr, record))
            continue;

        // Its quality-controlled record follows before the next current record; without one,
        // only this ensemble is lost and the next current record is read next.
        for (;;) {
            const BYTE* q = scanner.FindNextRecord();
            if (!q)
                return FALSE;
            if (IsQualityControlledCurrentId(q[1])) {
                // This record starts the next ensemble. The scanner is moved back to its first
                // byte so that the outer loop finds it again; otherwise two ensembles would be
                // lost instead of one.
                scanner.SetPosition(static_cast<size_t>(q - scanner.GetData()));
                break;
            }
            if (q[1] != REC_PROCESSED_CURRENT)
                continue;
            const std::span<const uint8_t> qc = FoundRecord(q);
            if (qc.size() < kClockedRecordBytes)
                break;
            const CSystemTime qt = GetRecordTime(q);
            // The pair must carry exactly the same time. A current record of 12:00 followed by a
            // quality-controlled record of 12:10 is dropped, as values of two measurements would
            // be mixed.
            if (qt.IsEmpty() || qt != t)
                break;
            if (!m_profileData.Decode(nullptr, qc, true))
                break;
            return TRUE;
        }
    }
}

// Replaces the current ensemble with the mean of itself and the one before. The caller must have
// saved the current one and filled both previous members. Fields not averaged here keep the values
// of the later ensemble.
void CPelmiraGUIDoc::InterpolateEnsemble()
{
    CProfileData& cur = m_profileData;
    const CProfileData& prev = m_prevProfileData;
    CSensorData& sen = m_sensorData;
    const CSensorData& psen = m_prevSensorData;

    CSystemTime mid(prev.m_RecordTime);
    // Half the distance is added to the earlier time, as two times cannot be summed: 12:00:00 and
    // 12:20:00 give 12:10:00.
    mid.AddMilliseconds(CSystemTime(cur.m_RecordTime).DiffMilliseconds(mid) / 2);
    sen.m_Time = sen.m_RecordTime = mid;
    cur.m_Time = cur.m_RecordTime = mid;

    sen.m_Analog1 = MeanUnsigned(sen.m_Analog1, psen.m_Analog1);
    sen.m_Analog2 = MeanUnsigned(sen.m_Analog2, psen.m_Analog2);
    sen.m_BoundaryQuality = MeanSigned(sen.m_BoundaryQuality, psen.m_BoundaryQuality);
    for (int i = 0; i < 3; ++i) {
        sen.m_WaveWord[i] = MeanUnsigned(sen.m_WaveWord[i], psen.m_WaveWord[i]);
        sen.m_ExtraWord[i] = MeanSigned(sen.m_ExtraWord[i], psen.m_ExtraWord[i]);
    }
    for (double CSensorData::*m : {&CSensorData::m_Battery, &CSensorData::m_SoundSpeed, &CSensorData::m_Pitch,
                                   &CSensorData::m_Roll, &CSensorData::m_Temperature, &CSensorData::m_Pressure,
                                   &CSensorData::m_BoundaryDistance, &CSensorData::m_WaveValue})
        sen.*m = (sen.*m + psen.*m) * 0.5;
    // A heading wraps at north, so it is kept out of the plain means above: half the sum of 350
    // and 10 degrees is 180, the opposite direction.
    sen.m_Heading = MeanDirection(sen.m_Heading, psen.m_Heading);

    cur.m_Analog1 = MeanUnsigned(cur.m_Analog1, prev.m_Analog1);
    cur.m_Analog2 = MeanUnsigned(cur.m_Analog2, prev.m_Analog2);
    cur.m_StageQuality = MeanSigned(cur.m_StageQuality, prev.m_StageQuality);
    cur.m_PressureStageQuality = MeanSigned(cur.m_PressureStageQuality, prev.m_PressureStageQuality);
    cur.m_Pressure = (cur.m_Pressure + prev.m_Pressure) * 0.5;
    cur.m_Stage = (cur.m_Stage + prev.m_Stage) * 0.5;
    cur.m_PressureStage = (cur.m_PressureStage + prev.m_PressureStage) * 0.5;
    cur.m_BoundaryPosition = (cur.m_BoundaryPosition + prev.m_BoundaryPosition) * 0.5f;
    // The counts come from the decoded record; the clamp keeps the loops inside the fixed cell and
    // beam arrays.
    const int cells = std::clamp<int>(cur.m_Cells, 0, kMaxCurrentCells);
    const int beams = std::clamp<int>(cur.m_Beams, 0, kMaxCurrentBeams);
    for (int c = 0; c < cells; ++c) {
        CurrentCell& a = cur.m_Cell[c];
        const CurrentCell& b = prev.m_Cell[c];
        for (int k = 0; k < beams; ++k) {
            a.m_Velocity[k] = (a.m_Velocity[k] + b.m_Velocity[k]) * 0.5;
            a.m_Snr[k] = (a.m_Snr[k] + b.m_Snr[k]) * 0.5;
            a.m_AmplitudeSum[k] = (a.m_AmplitudeSum[k] + b.m_AmplitudeSum[k]) * 0.5;
            a.m_CorrelationSum[k] = (a.m_CorrelationSum[k] + b.m_CorrelationSum[k]) * 0.5;
            a.m_Amplitude[k] = MeanUnsigned(a.m_Amplitude[k], b.m_Amplitude[k]);
            a.m_Correlation[k] = MeanUnsigned(a.m_Correlation[k], b.m_Correlation[k]);
        }
        a.m_AmplitudeMean = MeanUnsigned(a.m_AmplitudeMean, b.m_AmplitudeMean);
        a.m_CorrelationMean = MeanUnsigned(a.m_CorrelationMean, b.m_CorrelationMean);
        a.m_SnrMean = (a.m_SnrMean + b.m_SnrMean) * 0.5;
    }
}

// Appends the ensemble now held in m_profileData and m_sensorData to the files named by bits.
// Write results are not tested here: the caller looks for failures with FirstFailedFile, and
// CloseExportFiles reports those left at the end.
void CPelmiraGUIDoc::WriteProcessedEnsemble(uint32_t bits, int counter1, int counter2)
{
    const CProfileData& cur = m_profileData;
    const int beams = std::clamp<int>(cur.m_Beams, 0, kMaxCurrentBeams);
    for (int b = 0; b < beams; ++b) {
        const size_t i = static_cast<size_t>(b);
        if (bits & EXPORT_VELOCITY)
            m_velocityFiles[i].WriteString(cur.FormatVelocityLine(b, counter1, counter2));
        if (bits & EXPORT_AMPLITUDE)
            m_amplitudeFiles[i].WriteString(cur.FormatAmplitudeLine(b, counter1, counter2));
        if (bits & EXPORT_CORRELATION)
            m_correlationFiles[i].WriteString(cur.FormatCorrelationLine(b, counter1, counter2));
    }
    const BOOL scaled = m_exportAnalogScaling != 0 ? TRUE : FALSE;
    if (bits & (EXPORT_SENSORS | EXPORT_PROFILE)) {
        const std::string line = m_sensorData.FormatSensorLine(&m_analogInput1, &m_analogInput2, scaled, counter1,
                                                               counter2);
        if (bits & EXPORT_SENSORS)
            m_sensorFile.WriteString(line);
        if (bits & EXPORT_PROFILE) {
            // The profile file's sensor line also carries the beam and cell counts, so a reader
            // knows how many cell rows follow. With 3 beams and 20 cells the line ends in " 3
            // 20".
            const std::string lineEnd = StrPrintf("%s%1d%s%3d\n", " ", beams, " ", static_cast<int>(cur.m_Cells));
            std::string text;
            for (char ch : line) {
                if (ch == '\n')
                    text += lineEnd;
                else
                    text += ch;
            }
            m_profileFile.WriteString(text);
            m_profileFile.WriteString(cur.FormatCellRows(counter1, counter2));
        }
    }
    if (bits & EXPORT_PROFILE_CSV) {
        std::string text = m_sensorData.FormatCsvLine(m_exportSeparator, &m_analogInput1, &m_analogInput2);
        // Without its line break the sensor part runs on into the speed and direction values, so
        // that one ensemble gives one CSV row.
        std::erase(text, '\n');
        m_csvFile.WriteString(text);
        m_csvFile.WriteString(cur.FormatSpeedDirection(m_exportSeparator));
    }
    if (bits & EXPORT_NMEA) {
        // The sentence does not change during a run: it is built for the first ensemble.
        if (m_nmeaInfoSentence.empty())
            m_nmeaInfoSentence = FormatNmeaInfoSentence();
        m_nmeaFile.WriteString(m_nmeaInfoSentence);
        m_nmeaFile.WriteString(m_sensorData.FormatNmeaSentence(&m_analogInput1, &m_analogInput2));
        m_nmeaFile.WriteString(cur.FormatNmeaSentences());
    }
}

std::string CPelmiraGUIDoc::FormatNmeaInfoSentence()
{
    UseProcessedConfigWithoutRawFile();
    const CConfig& config = m_rawFileInfo.m_Config;
    std::string serial = m_rawFileInfo.m_Conf.GetHeadSerialNumber();
    // The serial number can contain blanks, which are removed so that the comma-separated field
    // holds just its characters.
    std::erase(serial, ' ');
    // The checksum covers the finished text of the sentence, so it is added last. Blanking is
    // scaled by 0.01 before the conversion, so a stored 50 enters as 0.5, while the cell size is
    // passed on as stored.
    return AddNmeaChecksum(StrPrintf("$PQVMI,%d,%s,%u,%u,%.2f,%.2f,%d", static_cast<int>(config.m_Kind), serial.c_str(),
                                     static_cast<unsigned>(config.m_Beams), static_cast<unsigned>(config.m_Cells),
                                     BeamToVertical3(config.m_Blanking * 0.01, config.m_BeamAngle),
                                     BeamToVertical2(config.m_CellSize, config.m_BeamAngle),
                                     static_cast<int>(config.m_CoordinateSystem)));
}
