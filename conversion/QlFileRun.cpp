// CQlFile::Convert: the set-up, the record loop with its frame, size and checksum checks, the
// time checks, the end steps and the truncation offer.
#include "conversion/QlFile.h"

#include "core/SplitPath.h"
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/SameFile.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "records/WordSumKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Half a second in days, 0.5 / 86400, because COleDateTime values count in days.
constexpr double kHalfSecondDays = 5.787037037037037e-6;

bool IsValid(const COleDateTime* t) { return t != nullptr && t->GetStatus() == COleDateTime::valid; }

// The status is set by hand so that the value reads as absent and not as a date at day zero.
COleDateTime InvalidTime()
{
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

// A scanned time: 0 stands for "not found" and stays invalid.
COleDateTime ScannedTime(double t)
{
    COleDateTime v(t);
    if (t == 0.0)
        v.SetStatus(COleDateTime::invalid);
    return v;
}

CSystemTime ToSystemTime(const COleDateTime* t)
{
    CSystemTime s;
    if (IsValid(t))
        s.SetFromOleDateTime(*t);
    return s;
}

// The checksum of a record in the reader's view, from whose start at least kViewBytes can be
// read: the smallest records (most of a wave file) through the two-step sum without a call.
inline bool ViewedChecksumValid(const uint8_t* record, int size)
{
#if defined(BRISEL_WORDSUM_X86)
    static_assert(wordsum::kernels::SMALL_WINDOW_BYTES <= CRawFileReader::kViewBytes, "the window lies in a view");
    // The last 16-bit word is the checksum, so size / 2 - 1 words are summed: a 24-byte record
    // sums 11 words and compares with bytes 22 and 23. The size >= 2 test comes first because a
    // negative count would turn into a huge one in the cast.
    if (size >= 2 && static_cast<size_t>(size / 2 - 1) <= wordsum::kernels::SMALL_WINDOW_WORDS) {
        const uint16_t sum = wordsum::kernels::Sse2SmallWindowSum(record, static_cast<size_t>(size / 2 - 1));
        // The sum wraps at 16 bits. The cast is needed because the addition is done in int and
        // could exceed 65535.
        return bytes::U16(record, static_cast<size_t>(size) - 2) == static_cast<uint16_t>(CHECKSUM_SEED + sum);
    }
#endif
    return IsRecordChecksumValid(record, size / 2) != FALSE;
}

bool IsWaveSample(uint8_t id) { return id == REC_WAVE_DATA || id == REC_WAVE_DATA_EXT || id == REC_WAVE_DATA_CELLS; }

// The size check of the ids of one fixed size (most records of a file), told from the size
// word's size alone: 1 accepted, 0 refused, -1 for the ids whose rule needs the counts. Inline:
// the record loop takes it for every record.
inline int FixedSizeRule(uint8_t id, int size)
{
    switch (id) {
    case REC_USER_CONFIG: return size == 512;
    case REC_SENSOR: return size == 16 || size == 32;
    case REC_HEAD_CONFIG: return size == 224;
    case REC_HARDWARE_CONFIG: return size == 48;
    case REC_XB3RP_CONFIG: return size == 66;
    case REC_DIAG_HEADER: return size == 36;
    case REC_PV_SYSTEM: return size == 28;
    case REC_PV_VELOCITY_HEADER:
    case REC_LV_HEADER: return size == 42;
    case REC_WAVE_DATA: return size == 24;
    case REC_WAVE_HEADER: return size == 60;
    case REC_INS_DATA: return size == 50 || size == 72 || size == 86;
    // Not a refusal: the caller must go on to ValidateCountedSize, which knows the configured
    // beams and cells.
    default: return -1;
    }
}

} // namespace

// Does not return, so callers need no exit of their own; Convert catches the exception and shows
// its text as the notice.
void CQlFile::Fail(const std::string& message) { throw CConversionError(message); }

namespace {

// The window and the file of an export's notice: "start - end", then the path.
std::string WindowAndFileText(const COleDateTime* start, const COleDateTime* end, const std::string& path)
{
    // A missing or invalid end gives empty text, so the line still has its dash when no window was
    // set.
    auto text = [](const COleDateTime* t) {
        return IsValid(t) ? t->FormatLocaleDate() + t->Format(" %H:%M:%S") : std::string();
    };
    return text(start) + " - " + text(end) + "\r" + path;
}

} // namespace

std::string NoRecordsInWindowText(const COleDateTime* start, const COleDateTime* end, const std::string& path)
{
    return std::string(kNoRecordsInWindowText) + "\r" + WindowAndFileText(start, end, path);
}

std::string EmptyExportPartText(ExportPart empty, const COleDateTime* start, const COleDateTime* end,
                                const std::string& path)
{
    const bool wave = empty == ExportPart::Wave;
    const char* part = wave ? "wave" : "current";
    return StrPrintf("No %s data records lie in the selected time segment.\r", part) +
           WindowAndFileText(start, end, path) +
           StrPrintf("\rThe earlier %s files are kept; the %s files are written.", part, wave ? "current" : "wave");
}

// Runs one export: reset the run state, open the files, pass the records through the loop, judge
// what was taken, then write the end parts. A CConversionError from these steps only sets ok and
// message, so the closing steps below still run. A closed file or empty options return FALSE
// without a notice.
BOOL CQlFile::Convert(const std::string& path, COleDateTime* start, COleDateTime* end, uint32_t options,
                      int velocityTime, int interpolation, int rawPings, int analogScaling, const char* separator,
                      IProgressSink* progress)
{
    if (!IsOpen() || options == 0)
        return FALSE;
    BeginRun(path, start, end, options, velocityTime, interpolation, rawPings, analogScaling, separator);

    bool ok = true;
    bool empty = false;
    std::string message;
    std::string partNotice; // a part of the export without a record in the window
    LoopState loop;
    loop.progress = progress;
    try {
        OpenRunFiles();
        if (IsHeaderOnly(options)) {
            UseScannedSpan();
        } else {
            PrepareRecordLoop();
            RunRecordLoop(loop);
            FlushCsvLines();
        }
        // A window that takes no record of the file would replace the files of an earlier
        // export with empty ones; the header alone reads none.
        empty = !IsHeaderOnly(options) && !JudgeParts(partNotice);
        // JudgeParts has to come first: its notice quotes the requested window through start and
        // end, and FinishRun overwrites both with the span that was converted.
        if (!empty)
            FinishRun(start, end);
    } catch (const CConversionError& e) {
        ok = false;
        message = e.Message();
    }
    if (empty) {
        ok = false;
        // FinishRun was passed over in this case, so start and end still hold the window that was
        // asked for.
        message = NoRecordsInWindowText(start, end, m_path);
    }
    m_csvLines.reset(); // the workers stopped; a failed run's unwritten lines are dropped

    // Always, after an error too: the state log, the truncation offer and the files.
    std::string logError;
    // The log is closed whatever happened before, but its error is reported only if nothing failed
    // earlier: the first message wins. CloseOutputFiles below follows the same rule.
    if (!CloseSystemStateLog(&logError) && ok) {
        ok = false;
        message = logError;
    }
    OfferTruncation();
    std::string closeError;
    if (!CloseOutputFiles(TRUE, ok, &closeError) && ok) {
        ok = false;
        message = closeError;
    }
    if (!ok) {
        m_notices->Notice(message, empty ? NOTICE_WARNING : NOTICE_ERROR);
        return FALSE;
    }
    if (!partNotice.empty())
        m_notices->Notice(partNotice, NOTICE_WARNING);
    // The loop's percentages rest on an estimated end position and may stop short of 100.
    if (progress != nullptr && loop.lastPercent < 100)
        progress->Progress(100);
    return TRUE;
}

// Decides from the notes of the record loop whether the export has content. False means that no
// requested part got a record. If both parts were asked for and one is empty, that part is
// dropped, partNotice is filled and the result is true.
bool CQlFile::JudgeParts(std::string& partNotice)
{
    // A file without timed records (the lab velocimeter's) has no window: its measurements count.
    const bool current = m_run.timedSeen ? m_run.currentTaken : m_measurementCount > 0;
    const bool wave = m_run.waveTaken;
    constexpr uint32_t kWaveBits = EXPORT_WAVE | EXPORT_WAVE_LEVEL;
    constexpr uint32_t kCurrentBits = EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_SENSORS | EXPORT_DIAGNOSTICS |
                                      EXPORT_RANGE | EXPORT_BINARY_VELOCITY | EXPORT_CORRELATION | EXPORT_PROFILE |
                                      EXPORT_PROFILE_CSV | EXPORT_NMEA;
    const bool currentAsked = (m_options & kCurrentBits) != 0;
    const bool waveAsked = (m_options & kWaveBits) != 0;
    // Options that name neither part, such as the state log alone, are content with a record of
    // either kind.
    if (!currentAsked && !waveAsked)
        return current || wave;
    if (!(currentAsked && current) && !(waveAsked && wave))
        return false;
    // Each part is judged on its own: one without a record keeps the earlier files of its kind.
    const auto drop = [&](ExportPart part) {
        DropPart(part);
        partNotice = EmptyExportPartText(part, m_run.start, m_run.end, m_path);
    };
    // At most one part can be dropped here, since the test above has already returned when no
    // requested part had a record.
    if (currentAsked && !current)
        drop(ExportPart::Current);
    else if (waveAsked && !wave)
        drop(ExportPart::Wave);
    return true;
}

// Puts the object back to its starting values, so that a second conversion of the same open file
// does not inherit noise levels, heading flags or a discrepancy position from the first.
void CQlFile::BeginRun(const std::string& path, const COleDateTime* start, const COleDateTime* end, uint32_t options,
                       int velocityTime, int interpolation, int rawPings, int analogScaling, const char* separator)
{
    m_options = options;
    m_velocityTime = velocityTime;
    m_analogScaling = analogScaling;
    m_separator = separator != nullptr ? separator : "";
    SetSoundSpeed(1500.0);
    ResetProbeDistances();
    std::fill(std::begin(m_noise), std::end(m_noise), int16_t{45});
    std::strcpy(m_fieldSep, " ");
    ResetOutputFiles();
    m_spectrumHeadingDue = m_fourierHeadingDue = 1;
    m_discrepancyPos = 0;
    // The old locale must be freed before m_run is overwritten, because the handle is held only
    // there and would leak.
    if (m_run.dateLocale != static_cast<locale_t>(nullptr))
        freelocale(m_run.dateLocale);
    m_run = RunState{};
    m_run.base = CSplitPath(path).GetBase();
    // These are the caller's own objects, not copies; they must outlive the run, and FinishRun
    // later writes the converted span into them.
    m_run.start = start;
    m_run.end = end;
    m_run.startTime = ToSystemTime(start);
    m_run.endTime = ToSystemTime(end);
    m_run.interpolation = interpolation;
    m_run.rawPings = rawPings;
    // The user's date conventions, taken once for the CSV date column.
    m_run.dateLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
}

// Opens what must exist before the first record. A failure throws, and Convert then closes
// whatever was already opened, with ok set to false.
void CQlFile::OpenRunFiles()
{
    const uint32_t options = m_options;
    // A lab velocimeter keeps no state log; its conversion goes on without one.
    if ((options & EXPORT_SYSTEM_STATE) && m_kind != INSTRUMENT_TYPE_LAB_VELOCIMETER &&
        !OpenSystemStateLog(m_run.base))
        Fail(ExportCannotWriteText(m_stateLogFile.GetFilePath().string(), m_stateLogFile.SystemError()));
    std::string error;
    if (!OpenOutputFile(REC_HEAD_CONFIG, options, m_beams, m_run.base, error))
        Fail(error);
    if (m_kind == INSTRUMENT_TYPE_WAVE_PROFILER && !m_userFound &&
        (options & (EXPORT_WAVE_PROCESSING | EXPORT_WAVE_RESERVED)))
        Fail(m_path + "\rThe configuration is required for SKAV processing.");
}

// Used when only the header is exported: no record is read, so the span comes from the times found
// by the earlier scan of the file.
void CQlFile::UseScannedSpan()
{
    m_convFirst = ScannedTime(m_firstTime);
    m_convLast = ScannedTime(m_lastTime);
    m_convFirstMs = ToSystemTime(&m_convFirst);
    m_convLastMs = ToSystemTime(&m_convLast);
}

void CQlFile::PrepareRecordLoop()
{
    DecodeHeldProfile(); // under the set-up it came with
    SetupProcessors();
    m_imuOn =
        (m_config.m_VelocimeterFlags[CConfig::kVelocimeterFlagWord58Bit6] != 0 && m_conf.GetModeCode() == 3) ? 1 : 0;
    m_measurementCount = m_checksumErrorCount = m_sensorChecksumErrorCount = m_dataGapCount = 0;
    m_levelCount = 0;
    // Without a previous time the first record has nothing to be compared with; a time left from
    // an earlier run would make it look out of order.
    m_convFirst = m_convLast = m_prevTime = InvalidTime();
    m_convFirstMs.Clear();
    m_convLastMs.Clear();
    m_prevTimeMs.Clear();
    m_fastSampling = m_conf.IsFastSampling() ? 1 : 0;
    m_fastMs = -1;
    m_openedFor.fill(0); // what opens depends on the state set here
    StartCsvLines();
    // Averaging is on when raw pings were not asked for. The accumulators are cleared first, so
    // that no values from before this run enter the first average.
    if (IsXb3rpInstrument(m_conf) && !m_conf.IsSerialFlagA()) {
        const bool averaging = m_run.rawPings == 0;
        m_currentData.ClearAccumulators();
        m_sensorData.ClearAccumulators();
        m_currentData.m_Averaging = averaging;
        m_sensorData.m_Averaging = averaging;
    }
}

void CQlFile::StartCsvLines()
{
    // The lines go before the format: their formatting callback holds a plain pointer to
    // m_csvFormat and must not outlive it.
    m_csvLines.reset();
    m_csvFormat.reset();
    if (!(m_options & EXPORT_PROFILE_CSV))
        return;
    // The format is taken once, here, so the callback works from this object and does not read the
    // converter's state while the record loop goes on changing it.
    m_csvFormat = std::make_unique<CsvLineFormat>(CsvFormat());
    m_csvLines = std::make_unique<OrderedLines>(
        [format = m_csvFormat.get()](std::string& out, std::span<const uint8_t> record,
                                     const OrderedLines::Tags& tags) {
            FormatProfileCsvLine(*format, out, record.data(), tags.beams, tags.cells, tags.header);
        },
        [this](std::string_view text) { Put(m_csvFile, text); });
}

void CQlFile::FlushCsvLines()
{
    // Null when no profile CSV was asked for. After an exception this call is skipped, and
    // Convert's reset drops the lines instead.
    if (m_csvLines != nullptr)
        m_csvLines->Finish();
}

// Reads, notes and handles one record per turn. On READ_SKIP the position has already been moved
// by ReadRecord; for a READ_RECORD it is moved here, after the handler has answered.
void CQlFile::RunRecordLoop(LoopState& loop)
{
    // The progress scale ends at the window's end if there is one, else at the last scanned time.
    const double spanEnd = IsValid(m_run.end) ? static_cast<double>(*m_run.end) : m_lastTime;
    loop.total = static_cast<double>(EstimateFilePosition(m_firstTime, spanEnd));
    for (;;) {
        if (loop.progress != nullptr)
            ReportProgress(loop);
        Found found;
        const ReadResult read = ReadRecord(loop, found);
        if (read == READ_END)
            break;
        if (read == READ_SKIP)
            continue;
        // Stands before the idle test below, so that a wave sample counts as found in the window
        // even if it is then passed over. Once both kinds are noted the call is saved.
        if (!m_run.currentTaken || !m_run.waveTaken)
            NoteWindowRecord(found.record);
        if (IsWaveSample(found.record[1]) && WaveSamplesIdle()) {
            loop.pos = found.next;
            continue;
        }
        const int result = HandleRecord(found.record, found.size, found.valid);
        if (result == HANDLE_STOP)
            break;
        // HANDLE_REPEAT leaves the position alone, so the same record is read and handled again in
        // the next turn.
        loop.pos = result == HANDLE_REPEAT ? loop.pos : found.next;
    }
    // A damaged last record is not counted.
    if (m_checksumErrorCount > 0 && loop.sinceFailure == 0)
        --m_checksumErrorCount;
}

void CQlFile::ReportProgress(LoopState& loop)
{
    if (loop.progress == nullptr)
        return;
    // At position 250000 of an estimated 1000000 this gives 25. The position can run past the
    // estimate, hence the cap at 100.
    const int percent = std::min(100, CheckedFloatToInt<int>(GuardedDiv(loop.pos * 100.0, loop.total)));
    // The sink is called only when the whole percentage rises, although the loop comes here for
    // every record.
    if (percent > loop.lastPercent) {
        loop.lastPercent = percent;
        loop.progress->Progress(percent);
    }
}

void CQlFile::SkipDamagedByte(LoopState& loop)
{
    // A run of bad bytes counts as one gap: 40 skipped bytes in a row raise m_dataGapCount by 1
    // and the position by 40. The flag is cleared when a record frame is accepted.
    if (!loop.inGap)
        ++m_dataGapCount;
    loop.inGap = true;
    ++loop.pos;
}

// Inline: taken for every record, its common path in the loop itself.
[[gnu::always_inline]] inline CQlFile::ReadResult CQlFile::ReadRecord(LoopState& loop, Found& found)
{
    static_assert(kBufferBytes <= CRawFileReader::kViewBytes, "a record is viewed whole");
    // The record's head and then the record are looked at where the reader holds them: no
    // copy. Everything but the common path (a good record of a known size) is out of line.
    const uint8_t* head = m_raw.View(loop.pos, 4);
    if (head == nullptr)
        return READ_END;
    if (head[0] != RECORD_SYNC) {
        SkipDamagedByte(loop);
        return READ_SKIP;
    }
    uint8_t header[4];
    // Copied because the spectrum read below may move the window that head points into, while the
    // size check still needs these bytes.
    std::memcpy(header, head, sizeof header);
    const uint8_t id = header[1];
    // Must precede the size check, which computes the expected size of these ids from
    // m_spectrumBins.
    if (id >= REC_ENERGY_SPECTRUM && id <= REC_ID_68) [[unlikely]] {
        TakeSpectrumBins(loop.pos, id);
        head = nullptr; // its read may have moved the window
    }
    // The size word counts 16-bit words: a value of 12 means 24 bytes. Beams and cells stay -1
    // unless the counted rule has to derive them from the size.
    int size = bytes::U16(header, 2) * 2, beams = -1, cells = -1;
    const int fixed = FixedSizeRule(id, size); // ValidateRecordSize without a call for most records
    if (fixed >= 0 ? fixed == 0 : !ValidateCountedSize(header, size, beams, cells)) {
        // Only one byte is skipped, not the claimed size: the sync value may have been ordinary
        // data, and a real record can begin right behind it.
        SkipDamagedByte(loop);
        return READ_SKIP;
    }
    // The size word alone can claim up to 131070 bytes; the cap keeps the record within what can
    // be viewed whole.
    size = std::min(size, static_cast<int>(kBufferBytes));
    // The configuration records were read at open (the XB3RP platform's one too).
    if (id == REC_USER_CONFIG || id == REC_HEAD_CONFIG || id == REC_HARDWARE_CONFIG || id == REC_XB3RP_CONFIG) {
        loop.pos += static_cast<uint64_t>(size);
        loop.inGap = false;
        return READ_SKIP;
    }
    // The view of the head serves again if the reader holds the whole record behind it; otherwise
    // the record is viewed anew.
    const uint8_t* buf = head != nullptr && static_cast<size_t>(size) <= m_raw.HeldFrom(head)
                             ? head
                             : m_raw.View(loop.pos, static_cast<size_t>(size));
    if (buf == nullptr) [[unlikely]] {
        // A cut last inertial record: neither velocity file ends in half a line.
        if (id == REC_INS_DATA && (m_options & EXPORT_VELOCITY))
            CutOpenVelocimeterLine();
        return READ_END; // a cut last record ends the file quietly
    }
    loop.inGap = false;
    // The time checks take the truncation position from here when this record breaks the time
    // order.
    m_run.recordStart = loop.pos;
    // Points into the reader's window, not to a copy, so it is good only until a later read moves
    // that window.
    found.record = buf;
    found.size = size;
    found.next = loop.pos + static_cast<uint64_t>(size);

    // Probe check records from firmware before 1.06 are accepted without a checksum test.
    const bool unchecked = id == REC_PROBE_CHECK && m_conf.GetFirmwareVersion() < 1.06;
    if (!unchecked && !ViewedChecksumValid(buf, size)) [[unlikely]]
        return ReadDamagedRecord(loop, found);
    ++loop.sinceFailure;
    // Runs after the checksum test on purpose: a damaged size would otherwise change m_beams and
    // m_cells for all records that follow. A refused record is skipped whole, as its frame was
    // sound.
    if ((beams >= 0 || cells >= 0) && !TakeDerivedCounts(beams, cells)) {
        ++m_dataGapCount;
        loop.pos = found.next;
        return READ_SKIP;
    }
    if (m_stateLogFile.IsOpen())
        LogSystemState(buf, m_run.start);
    return READ_RECORD;
}

void CQlFile::TakeSpectrumBins(uint64_t pos, uint8_t id)
{
    // These two carry their own bin count at byte 12. If the 14 bytes cannot be read, the previous
    // count stays.
    if (id == REC_ENERGY_SPECTRUM || id == REC_FOURIER_SPECTRUM) {
        uint8_t header[14];
        if (m_raw.ReadAt(pos, header, sizeof header) == sizeof header)
            m_spectrumBins = bytes::U16(header, 12);
    } else if (id >= REC_DIST_SERIES_A) {
        m_spectrumBins = m_waveData.m_Setup.m_SamplesPerBurst;
    }
}

CQlFile::ReadResult CQlFile::ReadDamagedRecord(LoopState& loop, Found& found)
{
    // Stays 0 until a record with a good checksum comes; the end of the loop uses this to
    // recognise a damaged last record.
    loop.sinceFailure = 0;
    found.next = loop.pos + 1;
    const bool handled = RepairDamagedRecord(found.record[1], found.record, found.size, found.valid);
    if (!handled)
        loop.pos = found.next;
    return handled ? READ_RECORD : READ_SKIP;
}

bool CQlFile::RepairDamagedRecord(uint8_t id, const uint8_t*& record, int& size, bool& valid)
{
    // A stand-in is made in the converter's own buffer.
    uint8_t* buf = m_buffer.data();
    if (IsWaveSample(id)) {
        ++m_checksumErrorCount;
        valid = false;
        return true;
    }
    if (id == REC_PV_VELOCITY_1BEAM || id == REC_PV_VELOCITY_2BEAM || id == REC_PV_VELOCITY) {
        // The last good sample stands in, one count on.
        ++m_checksumErrorCount;
        // Before the first good sample there is nothing to repeat; the error has been counted all
        // the same.
        if (!m_run.haveLastSample)
            return false;
        std::memcpy(buf, m_run.lastSample.data(), m_run.lastSample.size());
        // Byte 3 is the running count; the cast lets it wrap from 255 to 0.
        buf[3] = static_cast<uint8_t>(buf[3] + 1);
        record = buf;
        size = static_cast<int>(m_run.lastSample.size());
        valid = false;
        return true;
    }
    if (id == REC_PV_SYSTEM) {
        // The last good system record stands in, one second on.
        ++m_sensorChecksumErrorCount;
        if (!m_run.haveLastSystem)
            return false;
        std::memcpy(buf, m_run.lastSystem.data(), m_run.lastSystem.size());
        SYSTEMTIME t;
        // The clock is taken out of BCD for the addition, so that 23:59:59 carries into the next
        // day.
        BcdClockToSystemTime(t, ReadBcdClock(buf + 4), 0);
        CSystemTime later(t);
        later.AddSeconds(1);
        BcdClock clock;
        SystemTimeToBcdClock(clock, later);
        WriteBcdClock(buf + 4, clock);
        record = buf;
        size = static_cast<int>(m_run.lastSystem.size());
        valid = false;
        return true;
    }
    ++m_checksumErrorCount;
    return false;
}

bool CQlFile::TakeDerivedCounts(int beams, int cells)
{
    // Counts derived from the size are taken only from a record whose checksum holds, and
    // only within what the outputs can hold.
    if ((beams >= 0 && (beams < 1 || beams > kMaxBeams)) || (cells >= 0 && (cells < 1 || cells > kMaxCells)))
        return false;
    if (beams >= 0)
        m_beams = beams;
    if (cells >= 0)
        m_cells = cells;
    return true;
}

// Order matters: the open line and the probe distances go into files that Convert closes later,
// and the header is written once the span is settled.
void CQlFile::FinishRun(COleDateTime* start, COleDateTime* end)
{
    EndOpenVelocimeterLine();
    if (m_kind == INSTRUMENT_TYPE_VELOCIMETER && m_run.velocityHeaderWritten && m_velocityHeaderFile.IsOpen())
        Put(m_velocityHeaderFile, FormatProbeDistances());
    if (m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        m_convFirst = ScannedTime(m_firstTime);
        // The end is computed from the number of measurements: 7200 of them at 0.5 s make 3600 s,
        // which is 1/24 of a day after the start.
        if (m_convFirst.GetStatus() == COleDateTime::valid)
            m_convLast = COleDateTime(m_firstTime + m_measurementCount * m_sampleInterval / 86400.0);
    }
    COleDateTime first, last;
    GetRunSpan(first, last);
    if (start != nullptr)
        *start = first;
    if (end != nullptr)
        *end = last;
    WriteHeaderFile(m_options, m_run.base);
}

// The same two-step rule that ReadRecord applies inline; a change to one must be made in the
// other. The size is filled in even when the record is refused.
BOOL CQlFile::ValidateRecordSize(const uint8_t* header, int& size, int& beams, int& cells) const
{
    beams = cells = -1; // not derived
    size = bytes::U16(header, 2) * 2;
    const int fixed = FixedSizeRule(header[1], size);
    return fixed >= 0 ? fixed : ValidateCountedSize(header, size, beams, cells);
}

// Checks the ids whose size depends on beams, cells or bins, and may replace size. With a user
// configuration the size must match it exactly; without one, the profile and velocity cases derive
// the counts from the size and hand them back.
BOOL CQlFile::ValidateCountedSize(const uint8_t* header, int& size, int& beams, int& cells) const
{
    const uint8_t id = header[1];
    switch (id) {
    case REC_PV_VELOCITY_1BEAM:
    case REC_PV_VELOCITY_2BEAM:
    case REC_PV_VELOCITY:
    case REC_WAVE_DATA_EXT:
        // For these ids the size word is not used: the length follows from the id and the beam
        // count.
        size = GetExpectedRecordSize(id, static_cast<unsigned>(m_beams), 1);
        break;
    case REC_LV_VELOCITY:
        size = GetRecordSize(header); // from the record's own beam and cell counts
        break;
    default:
        break; // the size word's
    }
    // Four header bytes and the two checksum bytes are the least a record can have.
    if (size < 6)
        return FALSE;
    const bool user = m_userFound != 0;
    auto expected = [&](int a, int b) {
        return GetExpectedRecordSize(id, static_cast<unsigned>(a), static_cast<unsigned>(b));
    };
    switch (id) {
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
    case REC_DIAG_DATA:
    case REC_BURST_VELOCITY:
        if (user)
            return size == expected(m_beams, m_cells);
        beams = GetBeamsFromSize(id, size);
        return size >= 32;
    case REC_PROBE_CHECK:
    case REC_TEXT:
    case REC_PV_VELOCITY_1BEAM:
    case REC_PV_VELOCITY_2BEAM:
    case REC_PV_VELOCITY:
    case REC_LV_VELOCITY: return TRUE;
    case REC_PROFILE_EXT:
        if (user)
            return size == expected(m_beams, m_cells);
        beams = 3;
        cells = GetCellsFromSize(id, size, 3);
        // TRUE does not yet mean that the derived counts are usable; TakeDerivedCounts checks
        // their range once the checksum has held.
        return TRUE;
    case REC_PROFILE:
    case REC_PROFILE_2BEAM:
    case REC_PROFILE_1BEAM:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_EXT_2BEAM:
    case REC_PROFILE_EXT_1BEAM:
    case REC_PROFILE_ALT:
    case REC_PROFILE_COMPACT:
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE:
    case REC_TWO_BEAM_PROFILE:
        if (user)
            return size == expected(m_beams, m_cells);
        beams = GetBeamsFromSize(id, size);
        cells = GetCellsFromSize(id, size, beams);
        return TRUE;
    case REC_WAVE_DATA_EXT: return size == 24;
    case REC_WAVE_PROCESSING:
    case REC_WAVE_PARAMS:
    case REC_WAVE_BANDS:
    case REC_ENERGY_SPECTRUM:
    case REC_FOURIER_SPECTRUM:
    case REC_DIST_SERIES_A:
    case REC_DIST_SERIES_B:
    case REC_DIST_SERIES_AB:
    // The bin count takes the place of the cells. A negative one is raised to 0 first, since the
    // cast to unsigned would make it enormous.
    case REC_ID_68: return size == GetExpectedRecordSize(id, 0, static_cast<unsigned>(std::max(m_spectrumBins, 0)));
    case REC_WAVE_DATA_CELLS: return size == expected(m_beams, m_cells);
    // The length varies here, so only limits are checked: at least 12 bytes and at most the size
    // for 128 cells. The stage record has the same rule with 2048.
    case REC_RAW_AMPLITUDE: return size >= 12 && size <= expected(m_beams, 128);
    case REC_STAGE: return size >= 12 && size <= expected(m_beams, 2048);
    // An unknown id is refused, so the loop goes on byte by byte.
    default: return FALSE;
    }
}

// Tells whether both time checks test the order of the records. For the kinds excluded here,
// repeated or earlier clocks are accepted and only the window counts.
bool CQlFile::DiscrepancyApplies() const
{
    if (m_kind == INSTRUMENT_TYPE_VELOCIMETER)
        return false;
    if (m_kind == INSTRUMENT_TYPE_PROFILER && m_conf.HasHrOption())
        return false;
    if (m_kind == INSTRUMENT_TYPE_CURRENT_METER && m_conf.IsFastSampling())
        return false;
    return true;
}

// Returns -1 for a record before the window or out of time order, 1 for one after the window, else
// 0. An invalid clock also gives 0 and leaves the previous time untouched.
int CQlFile::CheckTimeDiscrepancy(const SYSTEMTIME& clock, const COleDateTime* start, const COleDateTime* end,
                                  COleDateTime& recordTime)
{
    recordTime = COleDateTime(clock);
    if (recordTime.GetStatus() != COleDateTime::valid)
        return 0;
    const double t = recordTime;
    int result = 0;
    // A repeated clock is a break too: 12:00:05 after 12:00:05 gives -1, while 12:00:06 is
    // 1.157e-5 days later, above the half-second limit, and passes.
    if (DiscrepancyApplies() && m_prevTime.GetStatus() == COleDateTime::valid &&
        (static_cast<double>(m_prevTime) > t || std::fabs(t - static_cast<double>(m_prevTime)) < kHalfSecondDays)) {
        result = -1;
        // The truncated copy ends before the record that broke the time order.
        if (m_discrepancyPos == 0)
            m_discrepancyPos = static_cast<int64_t>(m_run.recordStart);
        return result;
    }
    // Set before the window test, so the order is also checked among records outside the window.
    m_prevTime = recordTime;
    if (IsValid(start) && IsValid(end)) {
        if (t < static_cast<double>(*start))
            result = -1;
        else if (t > static_cast<double>(*end))
            result = 1;
    }
    if (result == 0) {
        if (m_convFirst.GetStatus() != COleDateTime::valid)
            m_convFirst = recordTime;
        m_convLast = recordTime;
    }
    return result;
}

// The counterpart for clocks with milliseconds, with the same results. Equal times pass here; only
// a step backwards is a break.
int CQlFile::CheckTimeWindow(const CSystemTime& time, const CSystemTime& start, const CSystemTime& end)
{
    if (time.IsEmpty())
        return 0;
    if (DiscrepancyApplies() && !m_prevTimeMs.IsEmpty() && time.DiffMilliseconds(m_prevTimeMs) < 0) {
        if (m_discrepancyPos == 0)
            m_discrepancyPos = static_cast<int64_t>(m_run.recordStart);
        return -1;
    }
    m_prevTimeMs = time;
    int result = 0;
    if (!start.IsEmpty() && !end.IsEmpty()) {
        // The window is compared in whole seconds: with an end of 12:00:00, a record at
        // 12:00:00.750 is still inside. The converted span below keeps the milliseconds.
        CSystemTime whole(time);
        whole.wMilliseconds = 0;
        if (whole < start)
            result = -1;
        else if (whole > end)
            result = 1;
    }
    if (result == 0) {
        if (m_convFirstMs.IsEmpty())
            m_convFirstMs = time;
        m_convLastMs = time;
    }
    return result;
}

// Applies the run's own window. The caller may pass null if the record's time is of no interest.
int CQlFile::TimeCheck(const SYSTEMTIME& clock, COleDateTime* recordTime)
{
    COleDateTime t;
    const int r = CheckTimeDiscrepancy(clock, m_run.start, m_run.end, t);
    if (recordTime != nullptr)
        *recordTime = t;
    return r;
}

// Offers a copy of the file up to the first record that broke the time order. A failed copy raises
// its own notice and does not change the result of the conversion.
void CQlFile::OfferTruncation()
{
    if (m_discrepancyPos <= 0 || m_prompt == nullptr)
        return;
    if (!m_prompt->AskYesNo("Time discrepancy found.\r\rPress Yes to create a truncated file."))
        return;
    const CSplitPath split(m_path);
    if (split.GetFname().empty())
        return;
    // The copy lies beside the original: data.ext becomes data_trunc.ext.
    const std::string target = split.GetDrive() + split.GetDir() + split.GetFname() + "_trunc" + split.GetExt();
    const uint64_t length = std::min<uint64_t>(static_cast<uint64_t>(m_discrepancyPos), m_raw.Size());
    bool ok = true;
    // If the target is the source file itself, the copy is refused before anything is opened for
    // writing.
    if (NameSameFile(target, m_path))
        ok = false;
    AtomicFile copy;
    if (ok)
        ok = copy.Open(target);
    std::vector<uint8_t> chunk(kBufferBytes);
    for (uint64_t at = 0; ok && at < length;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), length - at));
        const size_t got = m_raw.ReadAt(at, chunk.data(), want);
        // A short read or a failed write ends the loop, and Commit is then not reached.
        ok = got == want && copy.Write(chunk.data(), got);
        at += got;
    }
    ok = ok && copy.Commit();
    if (!ok) {
        copy.Discard();
        m_notices->Notice(target + "\r\rFailed to copy file!", NOTICE_ERROR);
    }
    // Reached after a Yes whether or not the copy succeeded. Convert still closes its output files
    // after this, so that step must not count on the input being open.
    Close();
}
