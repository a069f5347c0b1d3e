// CQlFile record handling: what each accepted record does in a run (kind, time check,
// counters, decoders, and the lines it writes). HandleRecord dispatches by id to one
// handler per record family.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Expects a BCD clock at offset 4. Records that begin differently, such as the velocimeter samples
// with a counter at offset 3, must not be passed here.
SYSTEMTIME RecordClock(const uint8_t* record)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(record + 4), 0);
    return st;
}

// Whole seconds of a day difference, halves away from zero.
int64_t WholeSeconds(double days) { return CheckedRoundToInt<int64_t>(days * 86400.0); }

} // namespace

// Called once the distances of a finished burst are in the header file, so that the next burst
// starts without a boundary from the old one.
void CQlFile::ResetProbeDistances() { m_probe = ProbeState{}; }

// Finds the boundary and stores it with the per-beam values; UpdateProbeDistances later turns it
// into a distance.
float CQlFile::LocateProbeBoundary(const uint8_t* record, size_t size)
{
    // Only the samples that lie inside the record take part in the vote.
    const int declared = size >= 6 ? bytes::U16(record, 4) : 0;
    // The vote fills three values, so a fourth beam takes no part.
    const int beams = std::min(m_beams, 3);
    const size_t room = size > 10 ? size - 10 : 0; // samples from 8 up to the checksum
    // Trims the declared count to what fits. A record of 610 bytes has room for 600 samples; if it
    // declares 300 for each of 3 beams, 900 would run past the end, so 200 per beam are used.
    int perBeam = declared;
    if (beams > 0 && static_cast<size_t>(perBeam) * beams > room)
        perBeam = static_cast<int>(room / beams);
    float values[3] = {-1.0f, -1.0f, -1.0f};
    // Without samples the boundary is -1, which UpdateProbeDistances treats as not found and
    // reports as distance 0.
    m_probe.boundary = perBeam > 0 ? VoteBoundaryPosition(record + 8, beams, perBeam, values) : -1.0f;
    for (int b = 0; b < 4; ++b)
        m_probe.beamValues[b] = b < 3 ? values[b] : 0.0f;
    return m_probe.boundary;
}

// Converts the stored boundary with the sound speed held in m_probe, so the speed has to be set
// before this call. The first call of a burst fills the "first" fields, and later calls overwrite
// the "last" ones.
void CQlFile::UpdateProbeDistances()
{
    float d = 0.0f, r = 0.0f;
    if (m_probe.boundary > 0.0f) {
        d = static_cast<float>(ProbeCheckDistance(CheckedFloatToInt<uint16_t>(m_probe.boundary), m_probe.soundSpeed));
        const uint8_t* head = m_conf.GetHeadConfig();
        // Word 198 of the head configuration is a reference position on the same scale as the
        // boundary. Its distance is subtracted for the corrected values; a word of 0 means no
        // correction.
        const unsigned w = bytes::U16(head, 198);
        r = w != 0 ? static_cast<float>(ProbeCheckDistance(w, m_probe.soundSpeed)) : 0.0f;
    }
    // Clearing the flag here is what sends the next call to the other branch. When no boundary was
    // found, zeros are stored and the flag is still used up.
    if (m_probe.firstOfBurst) {
        m_probe.firstDistance = d;
        m_probe.firstCorrected = d - r;
        std::copy(std::begin(m_probe.beamValues), std::end(m_probe.beamValues), m_probe.firstBeamValues);
        m_probe.firstOfBurst = 0;
    } else {
        m_probe.lastDistance = d;
        m_probe.lastCorrected = d - r;
        std::copy(std::begin(m_probe.beamValues), std::end(m_probe.beamValues), m_probe.lastBeamValues);
    }
}

// Ends a sample line whose inertial record never came, so that the next sample starts on a line of
// its own. Does nothing when no line is open.
void CQlFile::EndOpenVelocimeterLine()
{
    if (m_run.velocimeterLineOpen && m_dataFile.IsOpen())
        Put(m_dataFile, "\n");
    m_run.velocimeterLineOpen = false;
}

// Takes back an unfinished sample instead of ending it. The data file returns to its length before
// the open line, and the ENU file to its length after the last complete line.
void CQlFile::CutOpenVelocimeterLine()
{
    if (m_run.velocimeterLineOpen && m_dataFile.IsOpen() && !m_dataFile.Truncate(m_run.datLengthBeforeLine))
        Fail(ExportCannotWriteText(m_dataFile.GetFilePath().string(), m_dataFile.SystemError()));
    if (m_enuFile.IsOpen() && !m_enuFile.Truncate(m_run.enuLength))
        Fail(ExportCannotWriteText(m_enuFile.GetFilePath().string(), m_enuFile.SystemError()));
    m_run.velocimeterLineOpen = false;
}

void CQlFile::NoteWindowRecord(const uint8_t* record)
{
    // Told from the record alone, whatever the options hand on: a record the handlers would
    // take is one whose clock lies in the window, or whose clock is no time.
    const uint8_t id = record[1];
    // Records without a time that counts say nothing about the window and leave timedSeen alone.
    if (!IsTimedDataId(id))
        return;
    m_run.timedSeen = true;
    // Wave headers and the other timed records are noted separately, so one part of an export can
    // be found empty while the other is not. Once set, a flag stays set, and later records of that
    // part return early.
    bool& taken = id == REC_WAVE_HEADER ? m_run.waveTaken : m_run.currentTaken;
    if (taken)
        return;
    const COleDateTime* start = m_run.start;
    const COleDateTime* end = m_run.end;
    const COleDateTime t(RecordClock(record));
    const auto valid = [](const COleDateTime* d) { return d != nullptr && d->GetStatus() == COleDateTime::valid; };
    // The window is tested only when both ends and the record's clock are valid; with one end
    // missing the record counts as taken.
    if (!valid(start) || !valid(end) || !valid(&t)) {
        taken = true;
        return;
    }
    const double when = t;
    // Both ends belong to the window: a record exactly at the start or end time is taken.
    taken = when >= static_cast<double>(*start) && when <= static_cast<double>(*end);
}

// Expects a check that is not 0: a positive one means the run is past its window and can stop, a
// negative one skips this record and goes on.
int CQlFile::TimeOutcome(int check) { return check > 0 ? HANDLE_STOP : HANDLE_NEXT; }

// An empty line sets no mark, so a formatter that has nothing to say does not make the report list
// its file.
void CQlFile::PutMarked(CStdioFileExt& file, const std::string& line, WrittenMark mark)
{
    Put(file, line);
    if (!line.empty())
        Mark(mark);
}

// Besides the mark it sets datLineWritten, which HandleStage asks for before it adds a short stage
// record to the sensor file.
void CQlFile::PutDataLine(const std::string& line)
{
    Put(m_dataFile, line);
    if (!line.empty()) {
        Mark(WRITTEN_DAT);
        m_run.datLineWritten = true;
    }
}

// The record needs at least two bytes, because the id is read at offset 1 before a handler can
// look at the size. The result tells the caller's loop to go on, stop, or hand the same record in
// again.
int CQlFile::HandleRecord(const uint8_t* record, int size, bool valid)
{
    const Record span(record, static_cast<size_t>(size));
    switch (record[1]) {
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
    case REC_BURST_VELOCITY: return HandlePointVelocity(span);
    case REC_DIAG_DATA: return HandleDiagnostics(span);
    case REC_PV_SYSTEM: return HandleVelocimeterSystem(span, valid);
    case REC_PV_VELOCITY_HEADER: return HandleVelocityHeader(span);
    case REC_PV_VELOCITY: return HandleVelocimeterSample(span, valid);
    case REC_INS_DATA: return HandleInertial(span, valid);
    case REC_SENSOR: return HandleSensor(span);
    case REC_LV_HEADER: return HandleLabHeader(span);
    case REC_LV_VELOCITY: return HandleLabSample(span);
    case REC_PROFILE_EXT:
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_ALT:
    case REC_PROFILE_COMPACT:
    case REC_HR_PROFILE: return HandleProfile(record, size);
    case REC_XB3RP_PROFILE: return HandleXb3rpProfile(record, size);
    case REC_WAVE_HEADER: return HandleWaveHeader(span);
    case REC_WAVE_DATA:
    case REC_WAVE_DATA_EXT:
    case REC_WAVE_DATA_CELLS: return HandleWaveSample(span, valid);
    case REC_WAVE_PARAMS:
    case REC_WAVE_BANDS:
    case REC_ENERGY_SPECTRUM:
    case REC_FOURIER_SPECTRUM: return HandleWaveResult(span);
    case REC_TWO_BEAM_PROFILE: return HandleTwoBeamProfile(span);
    case REC_STAGE: return HandleStage(span);
    case REC_PROBE_CHECK: return HandleProbeCheck(span);
    case REC_RAW_AMPLITUDE: return HandleRange(span);
    // A text record (a file mark among others) goes into no output: the lab line has no mark.
    default: return HANDLE_NEXT;
    }
}

// ---- Point current meter ------------------------------------------------------------------

int CQlFile::HandlePointVelocity(Record r)
{
    // Leaving this early keeps kind, clock and counters unchanged when velocities are not
    // exported.
    if (!(m_options & EXPORT_VELOCITY))
        return HANDLE_NEXT;
    const uint8_t id = r[1];
    RunState& run = m_run;
    Open(id);
    m_kind = INSTRUMENT_TYPE_CURRENT_METER;
    const SYSTEMTIME clock = RecordClock(r.data());
    run.lastClock = clock;
    // A counter of 0 opens a new burst; samples are numbered from 1, so a counter of 7 is sample
    // 8. This happens before the time check, so bursts skipped by the window still count and the
    // numbers match the recording.
    if (id == REC_BURST_VELOCITY && r.size() >= 36) {
        const int counter = bytes::U16(r.data(), 32);
        if (counter == 0)
            ++run.burst;
        run.sample = counter + 1;
    }
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    ++m_measurementCount;
    run.downward = r[25] & 1;
    PutDataLine(id == REC_BURST_VELOCITY ? FormatBurstVelocityLine(clock, r, run.burst, run.sample)
                                         : FormatVelocityDataLine(clock, r));
    return HANDLE_NEXT;
}

// Shares its line format with the velocity records but adds nothing to the measurement count and
// leaves the orientation as it was.
int CQlFile::HandleDiagnostics(Record r)
{
    if (!(m_options & EXPORT_DIAGNOSTICS))
        return HANDLE_NEXT;
    Open(r[1]);
    m_kind = INSTRUMENT_TYPE_CURRENT_METER;
    const SYSTEMTIME clock = RecordClock(r.data());
    m_run.lastClock = clock;
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    PutMarked(m_diagFile, FormatVelocityDataLine(clock, r), WRITTEN_DIA);
    return HANDLE_NEXT;
}

// ---- Point velocimeter --------------------------------------------------------------------

int CQlFile::HandleVelocimeterSystem(Record r, bool valid)
{
    // The state is updated before the option test because the velocity and inertial handlers read
    // it even when no sensor file is written.
    RunState& run = m_run;
    SetSoundSpeed(bytes::U16(r.data(), 12) * 0.1);
    // No sample of the burst has advanced the counter yet, so the probe distances are brought up
    // to date with the sound speed just set. SetSoundSpeed must stay ahead of this.
    if (run.sample == 0)
        UpdateProbeDistances();
    // A damaged record must not replace the stored one, which supplies the temperature for the
    // sample lines. The copy takes the buffer's full length, so the record must be at least that
    // long.
    if (valid) {
        std::memcpy(run.lastSystem.data(), r.data(), run.lastSystem.size());
        run.haveLastSystem = true;
    }
    run.temperature = bytes::I16(r.data(), 20) * 0.01;
    run.downward = r[23] & 1;
    m_kind = INSTRUMENT_TYPE_VELOCIMETER;
    const SYSTEMTIME clock = RecordClock(r.data());
    // Samples carry no clock of their own; pvClock stands for their time until the next system
    // record or velocity header.
    run.lastClock = run.pvClock = clock;
    if (!(m_options & EXPORT_SENSORS))
        return HANDLE_NEXT;
    Open(r[1]);
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    PutMarked(m_sensorFile, FormatSystemDataLine(clock, r, valid ? 1 : 0), WRITTEN_SEN);
    return HANDLE_NEXT;
}

int CQlFile::HandleVelocityHeader(Record r)
{
    if (!(m_options & EXPORT_VELOCITY))
        return HANDLE_NEXT;
    RunState& run = m_run;
    Open(r[1]);
    m_kind = INSTRUMENT_TYPE_VELOCIMETER;
    const SYSTEMTIME clock = RecordClock(r.data());
    run.lastClock = run.pvClock = clock;
    // Closes the previous burst: its distances are worked out before the counters are reset below.
    // The first header has no burst to close.
    if (run.burst > 0)
        UpdateProbeDistances();
    for (int b = 0; b < 4; ++b)
        m_noise[b] = r[12 + static_cast<size_t>(b)];
    // Compares the announced count with the samples seen since the last header. Samples count from
    // 0, so a last sample of 499 means 500 were seen: an announced 512 is a gap, an announced 500
    // is not. An announced 0 skips the test.
    const int announced = bytes::U16(r.data(), 10);
    if (run.burst > 0 && announced != 0 && announced > run.sample + 1)
        ++m_dataGapCount;
    // Counted and reset ahead of the time check, so a burst outside the window still uses up its
    // number and its samples do not continue an old count.
    ++run.burst;
    run.sample = run.wraps = 0;
    m_imuCounter = m_imuCounterWraps = 0;
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    // A header line stays unfinished until the next header arrives, because the probe checks that
    // give its distances come after it. The distances therefore go out first, then the new line.
    if (run.velocityHeaderWritten)
        Put(m_velocityHeaderFile, FormatProbeDistances());
    PutMarked(m_velocityHeaderFile, FormatVelocityHeaderLine(clock, r, run.burst), WRITTEN_VHD);
    run.velocityHeaderWritten = true;
    // Must follow the output above, which still reads the old burst's distances.
    ResetProbeDistances();
    return HANDLE_NEXT;
}

int CQlFile::HandleVelocimeterSample(Record r, bool valid)
{
    RunState& run = m_run;
    // The stored copy is 24 bytes long, hence the size test. It is kept even when velocities are
    // not exported, because HandleInertial rotates the stored sample.
    if (valid && r.size() >= 24) {
        std::memcpy(run.lastSample.data(), r.data(), run.lastSample.size());
        run.haveLastSample = true;
    }
    if (!(m_options & EXPORT_VELOCITY))
        return HANDLE_NEXT;
    Open(r[1]);
    m_kind = INSTRUMENT_TYPE_VELOCIMETER;
    const int c = r[3];
    // The record holds a one-byte counter, and a value lower than the last one means it wrapped.
    // After sample 255 a counter of 0 gives wraps 1 and sample 256; after sample 250 a counter of
    // 3 gives 259. A loss of 256 samples or more cannot be seen this way. The increment runs only
    // when the first test holds, and after 65535 the number returns to 0.
    if (c < run.sample % 256 && ++run.wraps > 255)
        run.wraps = 0;
    run.sample = run.wraps * 256 + c;
    // Before the first velocimeter clock a sample has no time to test against a later start.
    if (run.start != nullptr && run.start->GetStatus() == COleDateTime::valid &&
        static_cast<double>(*run.start) > m_firstTime && run.pvClock.wYear == 0)
        return HANDLE_NEXT;
    if (const int check = VelocimeterTimeCheck())
        return TimeOutcome(check);
    ++m_measurementCount;
    const double temperature = bytes::I16(run.lastSystem.data(), 20) * 0.01;
    // Must come before the length is taken below: the newline then belongs to the earlier line,
    // and a later cut leaves that line complete.
    EndOpenVelocimeterLine();
    const std::string line = FormatVelocimeterLine(r, run.burst, run.sample, valid ? 1 : 0, temperature, !m_imuOn);
    run.datLengthBeforeLine = m_dataFile.GetLength();
    PutDataLine(line);
    // With the inertial sensor on the line waits for its 0x71 record.
    run.velocimeterLineOpen = m_imuOn && !line.empty();
    return HANDLE_NEXT;
}

int CQlFile::VelocimeterTimeCheck()
{
    // A year of 0 means that no clock has arrived yet; the sample then passes as if inside the
    // window.
    return m_run.pvClock.wYear != 0 ? TimeCheck(m_run.pvClock) : 0;
}

int CQlFile::HandleInertial(Record r, bool valid)
{
    // The inertial text completes or follows a line of the data file, so without that file there
    // is nothing to attach it to.
    if (!m_dataFile.IsOpen())
        return HANDLE_NEXT;
    // With the sensor off for this run no sample line is waiting, so the inertial record is
    // written without rotation and the ENU file is left alone.
    if (!m_imuOn) {
        if (!(m_options & EXPORT_VELOCITY))
            return HANDLE_NEXT;
        if (const int check = VelocimeterTimeCheck())
            return TimeOutcome(check);
        Put(m_dataFile, FormatImuLine(r, true));
        return HANDLE_NEXT;
    }
    RunState& run = m_run;
    m_insData.ParseRecord(run.pvClock, r);
    double v[3], enu[3], heading = 0, pitch = 0, roll = 0;
    // Uses the last valid sample stored by HandleVelocimeterSample, so that record has to precede
    // this one.
    SampleVelocityXyz(v);
    m_insData.RotateToEnu(std::span<const double, 3>(v, 3), std::span<double, 3>(enu, 3), heading, pitch, roll);
    std::string imuText;
    if (m_options & EXPORT_VELOCITY) {
        if (const int check = VelocimeterTimeCheck())
            return TimeOutcome(check);
        imuText = FormatImuLine(r, false) + FormatImuAngles(heading, pitch, roll);
        Put(m_dataFile, imuText);
        // The text just written completes the waiting sample line. Without this reset the next
        // sample would add a second line end.
        run.velocimeterLineOpen = false;
    }
    if (m_enuFile.IsOpen()) {
        // The data file and the ENU file share the same inertial text, so it is built here only if
        // the step above did not.
        if (imuText.empty())
            imuText = FormatImuLine(r, false) + FormatImuAngles(heading, pitch, roll);
        WriteEnuLine(enu, imuText, valid);
    }
    return HANDLE_NEXT;
}

// Scales the three signed words at offset 10 of the stored sample, and converts them when they are
// beam velocities.
void CQlFile::SampleVelocityXyz(double v[3])
{
    RunState& run = m_run;
    for (int i = 0; i < 3; ++i)
        v[i] = bytes::I16(run.lastSample.data(), 10 + 2 * static_cast<size_t>(i)) * m_velocityScale;
    // Velocities in other coordinates are handed back as scaled, without a matrix.
    if (m_config.m_CoordinateSystem != COORD_BEAM)
        return;
    // The head configuration holds the matrix as 16 words from offset 30. The orientation goes in
    // with it, so downward must be current, which the system record sees to.
    int16_t matrix[16];
    const uint8_t* head = m_conf.GetHeadConfig();
    for (int i = 0; i < 16; ++i)
        matrix[i] = bytes::I16(head, 30 + 2 * static_cast<size_t>(i));
    double out[3];
    if (!run.trans.SetHeadMatrix(COORD_BEAM, COORD_XYZ, matrix, run.downward != 0, 3) || !run.trans.Transform(v, out))
        Fail(run.trans.GetErrorText());
    std::copy(out, out + 3, v);
}

void CQlFile::WriteEnuLine(const double enu[3], const std::string& imuText, bool valid)
{
    RunState& run = m_run;
    // Puts the rotated velocities back into a copy of the raw sample, so the ordinary line
    // formatter serves both files. With a scale of 0.001, an east value of 0.25 is stored as 250.
    // The stored sample keeps its own velocities.
    std::array<uint8_t, 24> copy = run.lastSample;
    for (int i = 0; i < 3; ++i)
        bytes::PutI16(copy.data(), 10 + 2 * static_cast<size_t>(i),
                      static_cast<int16_t>(CheckedFloatToInt<int32_t>(GuardedDiv(enu[i], m_velocityScale))));
    const double temperature = bytes::I16(run.lastSystem.data(), 20) * 0.01;
    Put(m_enuFile,
        FormatVelocimeterLine(Record(copy), run.burst, run.sample, valid ? 1 : 0, temperature, false) + imuText);
    // Taken after a complete line, so CutOpenVelocimeterLine can return to it without losing
    // finished lines.
    run.enuLength = m_enuFile.GetLength();
}

int CQlFile::HandleSensor(Record r)
{
    // The id has two layouts told apart by length: 32 bytes is the full sensor record, and another
    // length is handled as a distance record of the lab velocimeter.
    const bool full = r.size() == 32;
    if (full) {
        // Pressure is a high byte at 12 and a low word at 14, in thousandths. The sound speed is
        // set even when no sensor file is wanted, because later records are converted with it.
        const double p = (r[12] * 65536.0 + bytes::U16(r.data(), 14)) * 0.001;
        const double t = bytes::I16(r.data(), 16) * 0.01;
        SetSoundSpeed(m_config.m_ModeFlag0 == 1 ? m_config.m_SoundSpeed : CalcSoundSpeed(m_config.m_Salinity, t, p));
    }
    if (!(m_options & EXPORT_SENSORS))
        return HANDLE_NEXT;
    Open(r[1]);
    if (!full)
        m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
    PutMarked(m_sensorFile, full ? FormatSensorRecordLine(r) : FormatDistanceLine(r), WRITTEN_SEN);
    return HANDLE_NEXT;
}

// ---- Lab velocimeter ----------------------------------------------------------------------

int CQlFile::HandleLabHeader(Record r)
{
    m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
    // A new header starts the sample count again, so the first sample's counter is not mistaken
    // for a wrap.
    m_run.sample = m_run.wraps = 0;
    for (int b = 0; b < 4; ++b)
        m_noise[b] = r[12 + static_cast<size_t>(b)];
    // The report's header text follows every lab header, whatever files are written.
    m_labHeaderText = FormatLabHeader(r);
    if (m_options & EXPORT_BINARY_VELOCITY) {
        Open(r[1]);
        WriteBinaryHeader(r);
    }
    m_run.velocityHeaderWritten = true;
    return HANDLE_NEXT;
}

int CQlFile::HandleLabSample(Record r)
{
    RunState& run = m_run;
    // A lab sample is a single point, whatever cell count an earlier record left.
    m_cells = 1;
    Open(r[1]);
    ++m_measurementCount;
    const int c = r[3];
    // Same wrap rule as in HandleVelocimeterSample but with a far higher limit: the sample number
    // reaches 65535 * 256 + 255 = 16777215 before it starts again at the counter value.
    if (c < run.sample % 256 && ++run.wraps > 65535)
        run.wraps = 0;
    run.sample = run.wraps * 256 + c;
    if (m_options & EXPORT_VELOCITY)
        PutDataLine(FormatLabVelocityLine(r, run.sample));
    if (m_options & EXPORT_BINARY_VELOCITY)
        WriteBinaryVelocity(r);
    return HANDLE_NEXT;
}

// ---- Two-beam meter -----------------------------------------------------------------------

int CQlFile::HandleTwoBeamProfile(Record r)
{
    if (!(m_options & EXPORT_VELOCITY))
        return HANDLE_NEXT;
    const uint8_t id = r[1];
    // The record's length decides the cell count, held between 1 and kMaxCells, so a damaged
    // length cannot give the formatter zero or too many cells.
    m_cells = std::clamp(GetCellsFromSize(id, static_cast<int>(r.size()), m_beams), 1, kMaxCells);
    Open(id);
    m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
    const SYSTEMTIME clock = RecordClock(r.data());
    m_run.lastClock = clock;
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    // A record that ends before byte 19 counts as not downward.
    m_run.downward = r.size() > 19 ? r[19] & 1 : 0;
    ++m_measurementCount;
    PutDataLine(FormatTwoBeamProfileLine(clock, r));
    return HANDLE_NEXT;
}

int CQlFile::HandleStage(Record r)
{
    RunState& run = m_run;
    // A short record carries no samples: its values join the sensor file.
    if (bytes::U16(r.data(), 2) <= 17) {
        // The text belongs with the sensor data, so that file is opened instead of the stage file.
        // It is stamped with lastClock, and is left out until a data line has been written.
        Open(REC_SENSOR);
        if (run.datLineWritten && m_sensorFile.IsOpen())
            Put(m_sensorFile, FormatStageSensorLine(run.lastClock, r));
        return HANDLE_NEXT;
    }
    Open(r[1]);
    if (!m_stageFile.IsOpen())
        return HANDLE_NEXT;
    // A stage record also comes from profilers and within wave bursts. The kind changes only when
    // neither has been seen, or a profiler's later records would be treated as a two-beam meter's.
    if (!run.waveHeaderSeen && m_kind != INSTRUMENT_TYPE_PROFILER && m_kind != INSTRUMENT_TYPE_WAVE_PROFILER)
        m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
    ++m_measurementCount;
    PutMarked(m_stageFile,
              m_kind == INSTRUMENT_TYPE_WAVE_PROFILER ? FormatWaveStageLine(r, run.burst, run.sample) : FormatStageLine(r),
              WRITTEN_STG);
    return HANDLE_NEXT;
}

int CQlFile::HandleRange(Record r)
{
    if (!(m_options & EXPORT_RANGE))
        return HANDLE_NEXT;
    // The beam count comes from the record and not from m_beams, and is passed on to Open. If a
    // first record has 2 beams and a later one 4, the new count makes Open run again and add the
    // two missing files.
    const uint8_t id = r[1];
    const int n = bytes::U16(r.data(), 10);
    // A beam word of 0 or above the four range files is damage, not a record.
    if (n < 1 || n > kMaxBeams) {
        ++m_dataGapCount;
        return HANDLE_NEXT;
    }
    // The cell count depends on the beam count, so it can be worked out only after the range test
    // above.
    const int cells = GetCellsFromSize(id, static_cast<int>(r.size()), n);
    m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
    Open(id, n);
    const SYSTEMTIME clock = RecordClock(r.data());
    m_run.lastClock = clock;
    if (const int check = TimeCheck(clock))
        return TimeOutcome(check);
    ++m_measurementCount;
    for (int b = 0; b < n; ++b)
        if (m_rangeFiles[b].IsOpen())
            PutMarked(m_rangeFiles[b], FormatRangeLine(clock, r, cells, b), WRITTEN_RA);
    return HANDLE_NEXT;
}

int CQlFile::HandleProbeCheck(Record r)
{
    // The sample layout is meaningful for the two velocimeters alone, so a probe check that
    // arrives before the kind is known is passed over.
    if (m_kind != INSTRUMENT_TYPE_VELOCIMETER && m_kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return HANDLE_NEXT;
    // Sample blocks that do not fit inside the record are damage: no boundary, no lines.
    if (!ProbeCheckFits(r)) {
        ++m_dataGapCount;
        return HANDLE_NEXT;
    }
    // Runs even if no probe file is open, because the distances also go into the velocity header
    // file.
    LocateProbeBoundary(r.data(), r.size());
    Open(r[1]);
    if (m_probeCheckFile.IsOpen())
        PutMarked(m_probeCheckFile, FormatProbeCheckLine(r), WRITTEN_PCK);
    return HANDLE_NEXT;
}

// ---- Wave results -------------------------------------------------------------------------

int CQlFile::HandleWaveResult(Record r)
{
    const uint8_t id = r[1];
    // The text line and the NMEA sentence are independent outputs; either can be written without
    // the other.
    if (m_options & EXPORT_WAVE) {
        Open(id);
        switch (id) {
        case REC_WAVE_PARAMS: Put(m_waveParamFile, FormatWaveParametersLine(r)); break;
        case REC_WAVE_BANDS: Put(m_waveBandFile, FormatWaveBandLine(r)); break;
        case REC_ENERGY_SPECTRUM: Put(m_waveSpectrumFile, FormatEnergySpectrumLine(r)); break;
        default: Put(m_fourierFile, FormatFourierLine(r)); break;
        }
    }
    // Each sentence reads a fixed head: the record must hold it before its checksum.
    static constexpr size_t kNmeaHead[4] = {52, 34, 44, 22};
    // This id's Open does not open the NMEA file; the profile ids do, so sentences start only
    // after a profile record. The table index needs the four ids to be consecutive from
    // REC_WAVE_PARAMS, in the order of the cases.
    if (!(m_options & EXPORT_NMEA) || !m_nmeaFile.IsOpen() || r.size() < kNmeaHead[id - REC_WAVE_PARAMS])
        return HANDLE_NEXT;
    switch (id) {
    case REC_WAVE_PARAMS: Put(m_nmeaFile, FormatNmeaWaveParameters(r.data())); break;
    case REC_WAVE_BANDS: Put(m_nmeaFile, FormatNmeaWaveBands(r.data())); break;
    case REC_ENERGY_SPECTRUM: Put(m_nmeaFile, FormatNmeaEnergySpectrum(r.data(), r.size())); break;
    default: Put(m_nmeaFile, FormatNmeaFourierCoefficients(r.data(), r.size())); break;
    }
    return HANDLE_NEXT;
}

// ---- Current profiles ---------------------------------------------------------------------

int CQlFile::HandleProfile(const uint8_t* record, int size)
{
    const uint8_t id = record[1];
    RunState& run = m_run;
    // Files are opened before the time check, so they can exist even if no profile lies inside the
    // window.
    Open(id);
    const SYSTEMTIME clock = RecordClock(record);
    run.lastClock = clock;
    m_kind = id == REC_PROFILE_EXT ? INSTRUMENT_TYPE_WAVE_PROFILER
             : id == REC_LARGE_PROFILE ? INSTRUMENT_TYPE_LARGE_PROFILER
                                       : INSTRUMENT_TYPE_PROFILER;
    COleDateTime t;
    if (const int check = TimeCheck(clock, &t))
        return TimeOutcome(check);
    const bool timeValid = t.GetStatus() == COleDateTime::valid;
    // Comes first so that the synthesised profile is written ahead of the real one and the files
    // stay in time order. It also has to see previousTime before it is replaced below.
    InterpolateProfileGap(record, size, t, timeValid);
    if (id == REC_HR_PROFILE)
        CountHighResolutionSample(clock, record, t, timeValid);

    // Decoding is put off: only the last profile's decoded state is needed, and only if
    // DecodeHeldProfile asks for it. The bytes are copied because the decode comes after this
    // record is gone from the caller's hands.
    m_heldProfile.assign(record, record + size);
    m_heldClock = clock;
    WriteProfileLines(record, size, run.burst, run.sample, true);
    if (run.interpolation) // the gap filler alone reads the record before
        run.previousProfile.assign(record, record + size);
    // Must stay behind the gap filler and the sample counter, which both measure from the old
    // time.
    run.previousTime = t;
    run.previousValid = timeValid;
    run.downward = record[25] & 1;
    return HANDLE_NEXT;
}

// Sends one profile to each output that is switched on. With real false the profile is
// synthesised: the sensor and beam lines get burst and sample 0, and this method sets no marks for
// it.
void CQlFile::WriteProfileLines(const uint8_t* record, int size, int burst, int sample, bool real)
{
    const uint32_t opt = m_options;
    WriteProfileRecord(record, opt, real ? burst : 0, real ? sample : 0);
    if (opt & EXPORT_PROFILE) {
        Put(m_dataFile, FormatProfileDataLine(record, burst, sample));
        if (real) {
            Mark(WRITTEN_DAT);
            m_run.datLineWritten = true;
        }
    }
    if ((opt & EXPORT_PROFILE_CSV) && m_csvFile.IsOpen()) {
        // The header flag holds until the first real CSV line sets the mark. It travels with the
        // beam and cell counts as they are now, since the record may be formatted later, when
        // those members have changed.
        const OrderedLines::Tags tags{m_beams, m_cells, !m_written[WRITTEN_CSV]};
        // With a line queue the record is handed over and formatted there; otherwise the line is
        // formatted and written at once.
        if (m_csvLines != nullptr) {
            m_csvLines->Add(std::span<const uint8_t>(record, static_cast<size_t>(size)), tags);
        } else {
            std::string line;
            FormatProfileCsvLine(line, record, tags.beams, tags.cells, tags.header);
            Put(m_csvFile, line);
        }
        if (real)
            Mark(WRITTEN_CSV);
    }
    if (opt & EXPORT_NMEA) {
        Put(m_nmeaFile, FormatNmeaCurrentSentences(record));
        if (real)
            Mark(WRITTEN_NMEA);
    }
}

void CQlFile::InterpolateProfileGap(const uint8_t* record, int size, const COleDateTime& t, bool timeValid)
{
    // One synthesised profile fills a gap of more than one and less than three intervals,
    // between two records of the same layout.
    RunState& run = m_run;
    // Size and id must both match, because the two records are combined field by field at the same
    // offsets.
    if (!run.interpolation || !run.previousValid || !timeValid ||
        run.previousProfile.size() != static_cast<size_t>(size) || run.previousProfile[1] != record[1])
        return;
    const int interval = m_config.m_MeasurementInterval;
    const int64_t s = WholeSeconds(static_cast<double>(t) - static_cast<double>(run.previousTime));
    // With an interval of 600 seconds, differences from 601 to 1799 are filled, so a single
    // missing profile at 1200 is covered. The long long factor keeps a large interval from
    // overflowing.
    if (s <= interval || s >= 3LL * interval)
        return;
    uint8_t* prev = run.previousProfile.data();
    // The result replaces the previous record in place. That is harmless to the next gap because
    // HandleProfile stores the current record there afterwards.
    InterpolateProfile(prev, record, m_beams, m_cells);
    WriteProfileLines(prev, size, run.burst, run.sample, false);
}

void CQlFile::CountHighResolutionSample(const SYSTEMTIME& clock, const uint8_t* record, const COleDateTime& t,
                                        bool timeValid)
{
    RunState& run = m_run;
    const int interval = m_config.m_MeasurementInterval;
    // Burst limits are worked out from time, as these records do not announce a new burst. The
    // first valid record only sets the start time and does not raise the burst number.
    if (m_config.m_BurstMode == 1 && timeValid) {
        if (!run.hrBurstStarted) {
            run.hrBurstStarted = true;
            run.burstStart = t;
        } else {
            const int64_t sinceStart = WholeSeconds(static_cast<double>(t) - static_cast<double>(run.burstStart));
            const int64_t sincePrev =
                run.previousValid ? WholeSeconds(static_cast<double>(t) - static_cast<double>(run.previousTime)) : 0;
            // A new burst begins when a full interval has passed since the burst's start, when
            // more than 2 seconds separate two records, or when the configured number of samples
            // is reached. With 512 samples per burst, the record after sample 512 opens the next
            // one.
            if (sinceStart >= interval || sincePrev > 2 || run.sample + 1 > m_config.m_BurstSamples) {
                ++run.burst;
                // A sample of 0 sends the code below into its else branch, so the new burst's
                // first record becomes sample 1.
                run.sample = 0;
                run.burstStart = t;
            }
        }
    }
    const int ms = bytes::U16(record, 10);
    if (run.previousValid && timeValid && run.sample > 0) {
        // The clock has whole seconds and the milliseconds are separate. From 12 s 900 ms to 13 s
        // 100 ms this is 1000 + 100 - 900 = 200 ms.
        const int64_t delta =
            1000 * WholeSeconds(static_cast<double>(t) - static_cast<double>(run.previousTime)) + ms - run.previousMs;
        const int64_t rate = SamplingRateFromCode(m_config.m_SamplingRateCode);
        const int64_t step = GuardedDiv<int64_t>(delta, rate, 0) / 1000;
        run.sample = SaturateCast<int>(run.sample + std::max<int64_t>(1, step));
    } else {
        ++run.sample;
    }
    run.previousMs = ms;
    if (m_hrFile.IsOpen())
        Put(m_hrFile, FormatHighResolutionLine(clock, record));
}

void CQlFile::DecodeHeldProfile()
{
    // Clearing the bytes afterwards makes a second call do nothing, so a profile is decoded at
    // most once.
    if (m_heldProfile.empty())
        return;
    const Record span(m_heldProfile.data(), m_heldProfile.size());
    m_currentData.Decode(&m_heldClock, span, false);
    m_sensorData.Decode(&m_heldClock, span);
    m_heldProfile.clear();
}

int CQlFile::HandleXb3rpProfile(const uint8_t* record, int size)
{
    // Has to run before Open, which writes the CSV column header from m_currentData when it opens
    // that file.
    DecodeHeldProfile(); // its column header and averaging read what the profile left
    RunState& run = m_run;
    Open(REC_XB3RP_PROFILE);
    const CSystemTime time = GetRecordTime(record);
    m_kind = INSTRUMENT_TYPE_PROFILER;
    // Uses the run's own start and end times rather than TimeCheck, but with the same signs:
    // positive stops, negative skips.
    const int r = CheckTimeWindow(time, run.startTime, run.endTime);
    if (r != 0)
        return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
    const std::span<const uint8_t> span(record, static_cast<size_t>(size));
    const BOOL decoded = m_currentData.Decode(&time, span, false);
    m_sensorData.Decode(&time, span);
    run.downward = record[25] & 1;
    if (!decoded)
        return HANDLE_NEXT;
    // In high-resolution or raw mode the burst and ensemble numbers come from the decoded record;
    // otherwise the run's values stay as they were.
    if (m_currentData.m_HighResolution || run.rawPings) {
        run.burst = m_currentData.m_BurstCounter;
        run.sample = m_currentData.m_EnsembleCounter;
    }
    // Without averaging every record is an ensemble of one ping: a record is never read
    // again unless it finished an ensemble, and then only once.
    if (run.rawPings || !m_currentData.m_Averaging) {
        ++m_measurementCount;
        WriteProcessedEnsemble(m_options, run.burst, run.sample);
        return HANDLE_NEXT;
    }
    // A sample count of 0 after decoding means that this record completed an ensemble. The
    // ensemble is written and the record is asked for again, so that it can open the next one. The
    // stored position stops a second repeat and a second write if the count is still 0.
    if (m_currentData.m_SampleCount == 0 && run.repeatedAt != run.recordStart) {
        run.repeatedAt = run.recordStart;
        ++m_measurementCount;
        WriteProcessedEnsemble(m_options, run.burst, run.sample);
        return HANDLE_REPEAT;
    }
    return HANDLE_NEXT;
}

// ---- Waves ---------------------------------------------------------------------------------

int CQlFile::HandleWaveHeader(Record r)
{
    // Wave processing needs the decoded burst even when no wave text is written, so one of three
    // options is enough.
    if (!(m_options & (EXPORT_WAVE | EXPORT_WAVE_PROCESSING | EXPORT_WAVE_RESERVED)))
        return HANDLE_NEXT;
    RunState& run = m_run;
    Open(r[1]);
    const SYSTEMTIME clock = RecordClock(r.data());
    run.lastClock = clock;
    if (const int check = TimeCheck(clock)) {
        // The samples of a skipped header must not join the burst before it.
        run.waveHeaderSeen = false;
        return TimeOutcome(check);
    }
    // The burst state below changes only for accepted headers, so burst numbers count the exported
    // bursts, unlike those of the velocimeter header.
    m_waveData.Decode(&clock, r, TRUE);
    ++run.burst;
    run.sample = 0;
    run.sampleIndex = 0;
    // Sample times are computed forward from the header's clock; the first sample gets this time
    // unchanged.
    run.sampleClock = CSystemTime(clock);
    m_burstTime = clock;
    // The rotation is set once per burst from the header's attitude, and HandleWaveSample then
    // applies it to each sample.
    if (m_kind == INSTRUMENT_TYPE_PROFILER)
        SetWaveRotation(r);
    if (m_options & EXPORT_WAVE) {
        const std::string line = m_config.m_IsXb3rp ? FormatXb3rpWaveHeaderLine(clock, r, run.burst)
                                                    : FormatWaveHeaderLine(clock, r, run.burst, m_options);
        Put(m_waveHeaderFile, line);
    }
    if (m_levelFile.IsOpen()) {
        // Ends the row of levels left by the previous burst, which may hold fewer than ten values.
        if (m_measurementCount > 1)
            Put(m_levelFile, "\n");
        Put(m_levelFile, FormatLevelBlockLine(clock, r));
        m_levelCount = 0;
    }
    run.waveHeaderSeen = true;
    Mark(WRITTEN_WHD);
    return HANDLE_NEXT;
}

// Prepares run.trans for the samples that follow. The matrix comes from the head configuration,
// the attitude from the header in tenths of a degree: 1234 means 123.4. The heading is unsigned;
// pitch and roll carry a sign.
void CQlFile::SetWaveRotation(Record header)
{
    int16_t matrix[16];
    const uint8_t* head = m_conf.GetHeadConfig();
    for (int i = 0; i < 16; ++i)
        matrix[i] = bytes::I16(head, 30 + 2 * static_cast<size_t>(i));
    const double heading = bytes::U16(header.data(), 18) * 0.1;
    const double pitch = bytes::I16(header.data(), 20) * 0.1;
    const double roll = bytes::I16(header.data(), 22) * 0.1;
    CCoordTrans& trans = m_run.trans;
    if (!trans.SetHeadMatrix(COORD_BEAM, m_config.m_CoordinateSystem, matrix, m_run.downward != 0, 3) ||
        !trans.SetAttitude(heading, pitch, roll))
        Fail(trans.GetErrorText());
}

int CQlFile::HandleWaveSample(Record r, bool valid)
{
    // Samples without an accepted header have no burst, start time or rotation to refer to, so
    // they are dropped.
    if (WaveSamplesIdle() || !m_run.waveHeaderSeen || r.size() < 20)
        return HANDLE_NEXT;
    const uint8_t id = r[1];
    RunState& run = m_run;
    Open(id);
    double v[4];
    // Wave velocities are scaled by 0.001 here, not by m_velocityScale.
    for (int i = 0; i < 4; ++i)
        v[i] = bytes::I16(r.data(), 10 + 2 * static_cast<size_t>(i)) * 0.001;
    // Repeats the kind test under which the header set the rotation. Three components are
    // replaced; the fourth keeps its scaled value.
    if (m_kind == INSTRUMENT_TYPE_PROFILER && m_config.m_CoordinateSystem != COORD_BEAM) {
        double out[3];
        if (!run.trans.Transform(v, out))
            Fail(run.trans.GetErrorText());
        std::copy(out, out + 3, v);
    }
    // Comes before the decode because WaveSampleLine moves sampleClock on to this sample's time.
    // It is also called when no text is wanted, to keep clock and counters running.
    PutMarked(m_waveDataFile, WaveSampleLine(r, v), WRITTEN_WAD);
    m_waveData.Decode(&run.sampleClock, r, valid ? TRUE : FALSE);
    // A multi-beam sample holds a float at offset 4, not a pressure word: no level value.
    if (m_levelFile.IsOpen() && id != REC_WAVE_DATA_CELLS) {
        Put(m_levelFile, StrPrintf("%7.2f", bytes::U16(r.data(), 4) * 0.001));
        // Ten values make a row: 23 samples give rows of 10, 10 and 3, and the next header's
        // newline ends the short one.
        if (++m_levelCount == 10) {
            Put(m_levelFile, "\n");
            m_levelCount = 0;
        }
    }
    return HANDLE_NEXT;
}

std::string CQlFile::WaveSampleLine(Record r, const double* v)
{
    const uint8_t id = r[1];
    RunState& run = m_run;
    const bool wave = (m_options & EXPORT_WAVE) != 0;
    auto nextSample = [&] {
        // Sample numbers run from 1 to 65536 and then start at 1 again; 0 marks a burst without
        // samples so far.
        if (++run.sample > 65536)
            run.sample = 1;
    };
    // With the velocity time the samples carry the computed clock, else their counters.
    if (m_velocityTime && run.lastClock.wYear != 0) {
        // The first sample keeps the header's time and later ones move on by a fixed step: for
        // kind 1 the times are 0, 500 and 1000 ms after the header. Multi-beam samples are
        // numbered instead, so they do not move the clock.
        if (run.sampleIndex > 0 && id != REC_WAVE_DATA_CELLS) {
            const int kind = m_conf.GetWaveDataKind();
            run.sampleClock.AddMilliseconds(kind == 1 ? 500 : kind == 2 ? 1333 : 1000);
        }
        ++run.sampleIndex;
        // Returns only after clock and index have advanced, since the decoder reads the clock even
        // when no wave text is exported.
        if (!wave)
            return {};
        // A multi-beam line shows burst and sample numbers even when velocity time is on, so its
        // counter advances here.
        if (id == REC_WAVE_DATA_CELLS) {
            nextSample();
            return FormatWaveBeamSampleLine(r, run.burst, run.sample);
        }
        return id == REC_WAVE_DATA_EXT ? FormatWaveSampleExtLine(run.sampleClock, r, v)
                                       : FormatWaveSampleLine(run.sampleClock, r, v);
    }
    // The counters also advance without text output, because HandleWaveSample's decode and later
    // lines of the burst go on from the same state.
    nextSample();
    if (!wave)
        return {};
    if (id == REC_WAVE_DATA_CELLS)
        return FormatWaveBeamSampleLine(r, run.burst, run.sample);
    return id == REC_WAVE_DATA ? FormatWaveSampleCountLine(r, run.burst, run.sample, v)
                               : FormatWaveSampleExtCountLine(r, run.burst, run.sample, v);
}
