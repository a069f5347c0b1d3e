// CQlFile record handling: what each accepted record does in a run (kind, time check,
// counters, decoders, and the lines it writes).
#include "QlFile.h"

#include "ByteAccess.h"
#include "Checked.h"
#include "RecordFrame.h"
#include "RecordHelpers.h"
#include "StrFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

SYSTEMTIME RecordClock(const uint8_t* record)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(record + 4), 0);
    return st;
}

// Whole seconds of a day difference, halves away from zero.
int64_t WholeSeconds(double days) { return CheckedRoundToInt<int64_t>(days * 86400.0); }

} // namespace

void CQlFile::ResetProbeDistances() { m_probe = ProbeState{}; }

float CQlFile::LocateProbeBoundary(const uint8_t* record, size_t size)
{
    // Only the samples that lie inside the record take part in the vote.
    const int declared = size >= 6 ? bytes::U16(record, 4) : 0;
    const int beams = std::min(m_beams, 3);
    const size_t room = size > 10 ? size - 10 : 0; // samples from 8 up to the checksum
    int perBeam = declared;
    if (beams > 0 && static_cast<size_t>(perBeam) * beams > room)
        perBeam = static_cast<int>(room / beams);
    float values[3] = {-1.0f, -1.0f, -1.0f};
    m_probe.boundary = perBeam > 0 ? VoteBoundaryPosition(record + 8, beams, perBeam, values) : -1.0f;
    for (int b = 0; b < 4; ++b)
        m_probe.beamValues[b] = b < 3 ? values[b] : 0.0f;
    return m_probe.boundary;
}

void CQlFile::UpdateProbeDistances()
{
    float d = 0.0f, r = 0.0f;
    if (m_probe.boundary > 0.0f) {
        d = static_cast<float>(ProbeCheckDistance(CheckedFloatToInt<uint16_t>(m_probe.boundary), m_probe.soundSpeed));
        const uint8_t* head = m_conf.GetHeadConfig();
        const unsigned w = bytes::U16(head, 198);
        r = w != 0 ? static_cast<float>(ProbeCheckDistance(w, m_probe.soundSpeed)) : 0.0f;
    }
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

void CQlFile::EndOpenVelocimeterLine()
{
    if (m_run.velocimeterLineOpen && m_dataFile.IsOpen())
        Put(m_dataFile, "\n");
    m_run.velocimeterLineOpen = false;
}

void CQlFile::CutOpenVelocimeterLine()
{
    if (m_run.velocimeterLineOpen && m_dataFile.IsOpen() && !m_dataFile.Truncate(m_run.datLengthBeforeLine))
        Fail(m_dataFile.GetFilePath().string() + "\r" + m_dataFile.SystemError());
    if (m_enuFile.IsOpen() && !m_enuFile.Truncate(m_run.enuLength))
        Fail(m_enuFile.GetFilePath().string() + "\r" + m_enuFile.SystemError());
    m_run.velocimeterLineOpen = false;
}

int CQlFile::HandleRecord(uint8_t* record, int size, bool valid)
{
    const uint8_t id = record[1];
    const uint32_t opt = m_options;
    RunState& run = m_run;
    const std::span<const uint8_t> span(record, static_cast<size_t>(size));
    auto check = [&](const SYSTEMTIME& clock) { return TimeCheck(clock); };

    switch (id) {
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
    case REC_BURST_VELOCITY: {
        if (!(opt & EXPORT_VELOCITY))
            return HANDLE_NEXT;
        Open(id);
        m_kind = INSTRUMENT_TYPE_CURRENT_METER;
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = clock;
        if (id == REC_BURST_VELOCITY && size >= 36) {
            const int counter = bytes::U16(record, 32);
            if (counter == 0)
                ++run.burst;
            run.sample = counter + 1;
        }
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        ++m_measurementCount;
        run.downward = record[25] & 1;
        const std::string line = id == REC_BURST_VELOCITY
                                     ? FormatBurstVelocityLine(clock, span, run.burst, run.sample)
                                     : FormatVelocityDataLine(clock, span);
        Put(m_dataFile, line);
        if (!line.empty()) {
            Mark(WRITTEN_DAT);
            run.datLineWritten = true;
        }
        return HANDLE_NEXT;
    }
    case REC_DIAG_DATA: {
        if (!(opt & EXPORT_DIAGNOSTICS))
            return HANDLE_NEXT;
        Open(id);
        m_kind = INSTRUMENT_TYPE_CURRENT_METER;
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = clock;
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        const std::string line = FormatVelocityDataLine(clock, span);
        Put(m_diagFile, line);
        if (!line.empty())
            Mark(WRITTEN_DIA);
        return HANDLE_NEXT;
    }
    case REC_PV_SYSTEM: {
        SetSoundSpeed(bytes::U16(record, 12) * 0.1);
        if (run.sample == 0)
            UpdateProbeDistances();
        if (valid) {
            std::memcpy(run.lastSystem.data(), record, run.lastSystem.size());
            run.haveLastSystem = true;
        }
        run.temperature = bytes::I16(record, 20) * 0.01;
        run.downward = record[23] & 1;
        m_kind = INSTRUMENT_TYPE_VELOCIMETER;
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = run.pvClock = clock;
        if (!(opt & EXPORT_SENSORS))
            return HANDLE_NEXT;
        Open(id);
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        const std::string line = FormatSystemDataLine(clock, span, valid ? 1 : 0);
        Put(m_sensorFile, line);
        if (!line.empty())
            Mark(WRITTEN_SEN);
        return HANDLE_NEXT;
    }
    case REC_PV_VELOCITY_HEADER: {
        if (!(opt & EXPORT_VELOCITY))
            return HANDLE_NEXT;
        Open(id);
        m_kind = INSTRUMENT_TYPE_VELOCIMETER;
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = run.pvClock = clock;
        if (run.burst > 0)
            UpdateProbeDistances();
        for (int b = 0; b < 4; ++b)
            m_noise[b] = record[12 + b];
        const int announced = bytes::U16(record, 10);
        if (run.burst > 0 && announced != 0 && announced > run.sample + 1)
            ++m_dataGapCount;
        ++run.burst;
        run.sample = run.wraps = 0;
        m_imuCounter = m_imuCounterWraps = 0;
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        if (run.velocityHeaderWritten)
            Put(m_velocityHeaderFile, FormatProbeDistances());
        const std::string line = FormatVelocityHeaderLine(clock, span, run.burst);
        Put(m_velocityHeaderFile, line);
        run.velocityHeaderWritten = true;
        if (!line.empty())
            Mark(WRITTEN_VHD);
        ResetProbeDistances();
        return HANDLE_NEXT;
    }
    case REC_PV_VELOCITY: {
        if (valid && size >= 24) {
            std::memcpy(run.lastSample.data(), record, run.lastSample.size());
            run.haveLastSample = true;
        }
        if (!(opt & EXPORT_VELOCITY))
            return HANDLE_NEXT;
        Open(id);
        m_kind = INSTRUMENT_TYPE_VELOCIMETER;
        const int c = record[3];
        if (c < run.sample % 256 && ++run.wraps > 255)
            run.wraps = 0;
        run.sample = run.wraps * 256 + c;
        if (m_run.start != nullptr && m_run.start->GetStatus() == COleDateTime::valid &&
            static_cast<double>(*m_run.start) > m_firstTime && run.pvClock.wYear == 0)
            return HANDLE_NEXT;
        if (run.pvClock.wYear != 0) {
            const int r = check(run.pvClock);
            if (r != 0)
                return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        }
        ++m_measurementCount;
        const double temperature = bytes::I16(run.lastSystem.data(), 20) * 0.01;
        EndOpenVelocimeterLine();
        const std::string line =
            FormatVelocimeterLine(span, run.burst, run.sample, valid ? 1 : 0, temperature, !m_imuOn);
        run.datLengthBeforeLine = m_dataFile.GetLength();
        Put(m_dataFile, line);
        // With the inertial sensor on the line waits for its 0x71 record.
        run.velocimeterLineOpen = m_imuOn && !line.empty();
        if (!line.empty()) {
            Mark(WRITTEN_DAT);
            run.datLineWritten = true;
        }
        return HANDLE_NEXT;
    }
    case REC_INS_DATA: {
        if (!m_dataFile.IsOpen())
            return HANDLE_NEXT;
        if (m_imuOn) {
            m_insData.ParseRecord(run.pvClock, span);
            double v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = bytes::I16(run.lastSample.data(), 10 + 2 * i) * m_velocityScale;
            if (m_config.m_CoordinateSystem == COORD_BEAM) {
                int16_t matrix[16];
                const uint8_t* head = m_conf.GetHeadConfig();
                for (int i = 0; i < 16; ++i)
                    matrix[i] = bytes::I16(head, 30 + 2 * i);
                double out[3];
                if (!run.trans.SetHeadMatrix(COORD_BEAM, COORD_XYZ, matrix, run.downward != 0, 3) ||
                    !run.trans.Transform(v, out))
                    Fail(run.trans.GetErrorText());
                std::copy(out, out + 3, v);
            }
            double enu[3], heading = 0, pitch = 0, roll = 0;
            std::string imuText;
            m_insData.RotateToEnu(std::span<const double, 3>(v, 3), std::span<double, 3>(enu, 3), heading, pitch, roll);
            if (opt & EXPORT_VELOCITY) {
                if (run.pvClock.wYear != 0) {
                    const int r = check(run.pvClock);
                    if (r != 0)
                        return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
                }
                const std::string imu = FormatImuLine(span, false);
                imuText = imu + FormatImuAngles(heading, pitch, roll);
                Put(m_dataFile, imuText);
                run.velocimeterLineOpen = false;
            }
            if (m_enuFile.IsOpen()) {
                std::array<uint8_t, 24> copy = run.lastSample;
                for (int i = 0; i < 3; ++i)
                    bytes::PutI16(copy.data(), 10 + 2 * i,
                                  static_cast<int16_t>(CheckedFloatToInt<int32_t>(GuardedDiv(enu[i], m_velocityScale))));
                const double temperature = bytes::I16(run.lastSystem.data(), 20) * 0.01;
                if (imuText.empty())
                    imuText = FormatImuLine(span, false) + FormatImuAngles(heading, pitch, roll);
                Put(m_enuFile, FormatVelocimeterLine(std::span<const uint8_t>(copy), run.burst, run.sample,
                                                     valid ? 1 : 0, temperature, false) +
                                   imuText);
                run.enuLength = m_enuFile.GetLength();
            }
        } else if (opt & EXPORT_VELOCITY) {
            if (run.pvClock.wYear != 0) {
                const int r = check(run.pvClock);
                if (r != 0)
                    return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
            }
            Put(m_dataFile, FormatImuLine(span, true));
        }
        return HANDLE_NEXT;
    }
    case REC_TEXT: {
        if (size > 12) {
            const std::string text(reinterpret_cast<const char*>(record + 10), static_cast<size_t>(size - 12));
            const size_t at = text.find("File mark:");
            if (at != std::string::npos && text.size() > 10)
                run.fileMark = std::atoi(text.c_str() + 10);
        }
        return HANDLE_NEXT;
    }
    case REC_SENSOR: {
        if (size == 32) {
            const double p = (record[12] * 65536.0 + bytes::U16(record, 14)) * 0.001;
            const double t = bytes::I16(record, 16) * 0.01;
            SetSoundSpeed(m_config.m_ModeFlag0 == 1 ? m_config.m_SoundSpeed
                                                    : CalcSoundSpeed(m_config.m_Salinity, t, p));
        }
        if (!(opt & EXPORT_SENSORS))
            return HANDLE_NEXT;
        Open(id);
        std::string line;
        if (size == 32) {
            line = FormatSensorRecordLine(span);
        } else {
            m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
            line = FormatDistanceLine(span);
        }
        Put(m_sensorFile, line);
        if (!line.empty())
            Mark(WRITTEN_SEN);
        return HANDLE_NEXT;
    }
    case REC_LV_HEADER: {
        m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
        run.sample = run.wraps = 0;
        for (int b = 0; b < 4; ++b)
            m_noise[b] = record[12 + b];
        // The report's header text follows every lab header, whatever files are written.
        m_labHeaderText = FormatLabHeader(span);
        if (opt & EXPORT_BINARY_VELOCITY) {
            Open(id);
            WriteBinaryHeader(span);
        }
        run.velocityHeaderWritten = true;
        return HANDLE_NEXT;
    }
    case REC_LV_VELOCITY: {
        m_cells = 1;
        Open(id);
        ++m_measurementCount;
        const int c = record[3];
        if (c < run.sample % 256 && ++run.wraps > 65535)
            run.wraps = 0;
        run.sample = run.wraps * 256 + c;
        if (opt & EXPORT_VELOCITY) {
            const std::string line = FormatLabVelocityLine(span, run.sample, run.fileMark);
            Put(m_dataFile, line);
            if (!line.empty()) {
                Mark(WRITTEN_DAT);
                run.datLineWritten = true;
            }
        }
        if (opt & EXPORT_BINARY_VELOCITY)
            WriteBinaryVelocity(span);
        return HANDLE_NEXT;
    }
    case REC_PROFILE_EXT:
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_ALT:
    case REC_PROFILE_COMPACT:
    case REC_HR_PROFILE:
        return HandleProfile(record, size);
    case REC_XB3RP_PROFILE:
        return HandleXb3rpProfile(record, size);
    case REC_WAVE_HEADER:
        if (!(opt & (EXPORT_WAVE | EXPORT_WAVE_PROCESSING | EXPORT_WAVE_RESERVED)))
            return HANDLE_NEXT;
        return HandleWave(record, size, valid);
    case REC_WAVE_DATA:
    case REC_WAVE_DATA_EXT:
    case REC_WAVE_DATA_CELLS:
        if (!(opt & (EXPORT_WAVE | EXPORT_WAVE_PROCESSING)) || !run.waveHeaderSeen)
            return HANDLE_NEXT;
        return HandleWave(record, size, valid);
    case REC_WAVE_PARAMS:
    case REC_WAVE_BANDS:
    case REC_ENERGY_SPECTRUM:
    case REC_FOURIER_SPECTRUM: {
        if (opt & EXPORT_WAVE) {
            Open(id);
            switch (id) {
            case REC_WAVE_PARAMS: Put(m_waveParamFile, FormatWaveParametersLine(span)); break;
            case REC_WAVE_BANDS: Put(m_waveBandFile, FormatWaveBandLine(span)); break;
            case REC_ENERGY_SPECTRUM: Put(m_waveSpectrumFile, FormatEnergySpectrumLine(span)); break;
            default: Put(m_fourierFile, FormatFourierLine(span)); break;
            }
        }
        // Each sentence reads a fixed head: the record must hold it before its checksum.
        static constexpr int kNmeaHead[4] = {52, 34, 44, 22};
        if ((opt & EXPORT_NMEA) && m_nmeaFile.IsOpen() && size >= kNmeaHead[id - REC_WAVE_PARAMS]) {
            switch (id) {
            case REC_WAVE_PARAMS: Put(m_nmeaFile, FormatNmeaWaveParameters(record)); break;
            case REC_WAVE_BANDS: Put(m_nmeaFile, FormatNmeaWaveBands(record)); break;
            case REC_ENERGY_SPECTRUM: Put(m_nmeaFile, FormatNmeaEnergySpectrum(record, span.size())); break;
            default: Put(m_nmeaFile, FormatNmeaFourierCoefficients(record, span.size())); break;
            }
        }
        return HANDLE_NEXT;
    }
    case REC_TWO_BEAM_PROFILE: {
        if (!(opt & EXPORT_VELOCITY))
            return HANDLE_NEXT;
        m_cells = std::clamp(GetCellsFromSize(id, size, m_beams), 1, kMaxCells);
        Open(id);
        m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = clock;
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        run.downward = size > 19 ? record[19] & 1 : 0;
        ++m_measurementCount;
        const std::string line = FormatTwoBeamProfileLine(clock, span);
        Put(m_dataFile, line);
        if (!line.empty()) {
            Mark(WRITTEN_DAT);
            run.datLineWritten = true;
        }
        return HANDLE_NEXT;
    }
    case REC_STAGE: {
        if (bytes::U16(record, 2) > 17) {
            Open(id);
            if (!m_stageFile.IsOpen())
                return HANDLE_NEXT;
            if (!run.waveHeaderSeen && m_kind != INSTRUMENT_TYPE_PROFILER && m_kind != INSTRUMENT_TYPE_WAVE_PROFILER)
                m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
            ++m_measurementCount;
            const std::string line = m_kind == INSTRUMENT_TYPE_WAVE_PROFILER
                                         ? FormatWaveStageLine(span, run.burst, run.sample)
                                         : FormatStageLine(span);
            Put(m_stageFile, line);
            if (!line.empty())
                Mark(WRITTEN_STG);
        } else {
            Open(REC_SENSOR);
            if (run.datLineWritten && m_sensorFile.IsOpen())
                Put(m_sensorFile, FormatStageSensorLine(run.lastClock, span));
        }
        return HANDLE_NEXT;
    }
    case REC_PROBE_CHECK: {
        if (m_kind != INSTRUMENT_TYPE_VELOCIMETER && m_kind != INSTRUMENT_TYPE_LAB_VELOCIMETER)
            return HANDLE_NEXT;
        // Sample blocks that do not fit inside the record are damage: no boundary, no lines.
        if (!ProbeCheckFits(span)) {
            ++m_dataGapCount;
            return HANDLE_NEXT;
        }
        LocateProbeBoundary(record, span.size());
        Open(id);
        if (m_probeCheckFile.IsOpen()) {
            const std::string line = FormatProbeCheckLine(span);
            Put(m_probeCheckFile, line);
            if (!line.empty())
                Mark(WRITTEN_PCK);
        }
        return HANDLE_NEXT;
    }
    case REC_RAW_AMPLITUDE: {
        if (!(opt & EXPORT_RANGE))
            return HANDLE_NEXT;
        const int n = bytes::U16(record, 10);
        // A beam word of 0 or above the four range files is damage, not a record.
        if (n < 1 || n > kMaxBeams) {
            ++m_dataGapCount;
            return HANDLE_NEXT;
        }
        const int cells = GetCellsFromSize(id, size, n);
        m_kind = INSTRUMENT_TYPE_TWO_BEAM_METER;
        Open(id, n);
        const SYSTEMTIME clock = RecordClock(record);
        run.lastClock = clock;
        const int r = check(clock);
        if (r != 0)
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        ++m_measurementCount;
        for (int b = 0; b < n; ++b) {
            if (!m_rangeFiles[b].IsOpen())
                continue;
            const std::string line = FormatRangeLine(clock, span, cells, b);
            Put(m_rangeFiles[b], line);
            if (!line.empty())
                Mark(WRITTEN_RA);
        }
        return HANDLE_NEXT;
    }
    default:
        return HANDLE_NEXT;
    }
}

int CQlFile::HandleProfile(uint8_t* record, int size)
{
    const uint8_t id = record[1];
    const uint32_t opt = m_options;
    RunState& run = m_run;
    Open(id);
    SYSTEMTIME clock;
    BcdClockToSystemTime(clock, ReadBcdClock(record + 4), 0);
    run.lastClock = clock;
    m_kind = id == REC_PROFILE_EXT ? INSTRUMENT_TYPE_WAVE_PROFILER
             : id == REC_LARGE_PROFILE ? INSTRUMENT_TYPE_LARGE_PROFILER
                                       : INSTRUMENT_TYPE_PROFILER;
    COleDateTime t;
    const int r = TimeCheck(clock, &t);
    if (r != 0)
        return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
    const bool timeValid = t.GetStatus() == COleDateTime::valid;
    const int interval = m_config.m_MeasurementInterval;

    // One synthesised profile fills a gap of more than one and less than three intervals,
    // between two records of the same layout.
    if (run.interpolation && run.previousValid && timeValid &&
        run.previousProfile.size() == static_cast<size_t>(size) && run.previousProfile[1] == id) {
        const int64_t s = WholeSeconds(static_cast<double>(t) - static_cast<double>(run.previousTime));
        if (s > interval && s < 3LL * interval) {
            uint8_t* prev = run.previousProfile.data();
            InterpolateProfile(prev, record, m_beams, m_cells);
            WriteProfileRecord(prev, opt, 0, 0);
            if (opt & EXPORT_PROFILE)
                Put(m_dataFile, FormatProfileDataLine(prev, run.burst, run.sample));
            if (opt & EXPORT_PROFILE_CSV)
                Put(m_csvFile, FormatProfileCsvLine(prev));
            if (opt & EXPORT_NMEA)
                Put(m_nmeaFile, FormatNmeaCurrentSentences(prev));
        }
    }

    if (id == REC_HR_PROFILE) {
        if (m_config.m_BurstMode == 1 && timeValid) {
            if (!run.hrBurstStarted) {
                run.hrBurstStarted = true;
                run.burstStart = t;
            } else {
                const int64_t sinceStart = WholeSeconds(static_cast<double>(t) - static_cast<double>(run.burstStart));
                const int64_t sincePrev =
                    run.previousValid ? WholeSeconds(static_cast<double>(t) - static_cast<double>(run.previousTime)) : 0;
                if (sinceStart >= interval || sincePrev > 2 || run.sample + 1 > m_config.m_BurstSamples) {
                    ++run.burst;
                    run.sample = 0;
                    run.burstStart = t;
                }
            }
        }
        const int ms = bytes::U16(record, 10);
        if (run.previousValid && timeValid && run.sample > 0) {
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

    const std::span<const uint8_t> span(record, static_cast<size_t>(size));
    m_currentData.Decode(&clock, span, false);
    m_sensorData.Decode(&clock, span);
    WriteProfileRecord(record, opt, run.burst, run.sample);
    if (opt & EXPORT_PROFILE) {
        Put(m_dataFile, FormatProfileDataLine(record, run.burst, run.sample));
        Mark(WRITTEN_DAT);
        run.datLineWritten = true;
    }
    if (opt & EXPORT_PROFILE_CSV) {
        Put(m_csvFile, FormatProfileCsvLine(record));
        Mark(WRITTEN_CSV);
    }
    if (opt & EXPORT_NMEA) {
        Put(m_nmeaFile, FormatNmeaCurrentSentences(record));
        Mark(WRITTEN_NMEA);
    }
    run.previousProfile.assign(record, record + size);
    run.previousTime = t;
    run.previousValid = timeValid;
    run.downward = record[25] & 1;
    return HANDLE_NEXT;
}

int CQlFile::HandleXb3rpProfile(uint8_t* record, int size)
{
    RunState& run = m_run;
    Open(REC_XB3RP_PROFILE);
    const CSystemTime time = GetRecordTime(record);
    m_kind = INSTRUMENT_TYPE_PROFILER;
    CSystemTime start, end;
    if (run.start != nullptr && run.start->GetStatus() == COleDateTime::valid)
        start.SetFromOleDateTime(*run.start);
    if (run.end != nullptr && run.end->GetStatus() == COleDateTime::valid)
        end.SetFromOleDateTime(*run.end);
    const int r = CheckTimeWindow(time, start, end);
    if (r != 0)
        return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
    const std::span<const uint8_t> span(record, static_cast<size_t>(size));
    const BOOL decoded = m_currentData.Decode(&time, span, false);
    m_sensorData.Decode(&time, span);
    run.downward = record[25] & 1;
    if (!decoded)
        return HANDLE_NEXT;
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
    if (m_currentData.m_SampleCount == 0 && run.repeatedAt != run.recordStart) {
        run.repeatedAt = run.recordStart;
        ++m_measurementCount;
        WriteProcessedEnsemble(m_options, run.burst, run.sample);
        return HANDLE_REPEAT;
    }
    return HANDLE_NEXT;
}

int CQlFile::HandleWave(uint8_t* record, int size, bool valid)
{
    const uint8_t id = record[1];
    RunState& run = m_run;
    const std::span<const uint8_t> span(record, static_cast<size_t>(size));
    if (id == REC_WAVE_HEADER) {
        Open(id);
        SYSTEMTIME clock;
        BcdClockToSystemTime(clock, ReadBcdClock(record + 4), 0);
        run.lastClock = clock;
        const int r = TimeCheck(clock);
        if (r != 0) {
            // The samples of a skipped header must not join the burst before it.
            run.waveHeaderSeen = false;
            return r > 0 ? HANDLE_STOP : HANDLE_NEXT;
        }
        m_waveData.Decode(&clock, span, TRUE);
        ++run.burst;
        run.sample = 0;
        run.sampleIndex = 0;
        run.sampleClock = CSystemTime(clock);
        m_burstTime = clock;
        if (m_kind == INSTRUMENT_TYPE_PROFILER) {
            int16_t matrix[16];
            const uint8_t* head = m_conf.GetHeadConfig();
            for (int i = 0; i < 16; ++i)
                matrix[i] = bytes::I16(head, 30 + 2 * i);
            const double heading = bytes::U16(record, 18) * 0.1;
            const double pitch = bytes::I16(record, 20) * 0.1;
            const double roll = bytes::I16(record, 22) * 0.1;
            if (!run.trans.SetHeadMatrix(COORD_BEAM, m_config.m_CoordinateSystem, matrix, run.downward != 0, 3) ||
                !run.trans.SetAttitude(heading, pitch, roll))
                Fail(run.trans.GetErrorText());
        }
        if (m_options & EXPORT_WAVE) {
            const std::string line = m_config.m_IsXb3rp ? FormatXb3rpWaveHeaderLine(clock, span, run.burst)
                                                        : FormatWaveHeaderLine(clock, span, run.burst, m_options);
            Put(m_waveHeaderFile, line);
        }
        if (m_levelFile.IsOpen()) {
            if (m_measurementCount > 1)
                Put(m_levelFile, "\n");
            Put(m_levelFile, FormatLevelBlockLine(clock, span));
            m_levelCount = 0;
        }
        run.waveHeaderSeen = true;
        Mark(WRITTEN_WHD);
        return HANDLE_NEXT;
    }

    if (size < 20)
        return HANDLE_NEXT;
    Open(id);
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = bytes::I16(record, 10 + 2 * i) * 0.001;
    if (m_kind == INSTRUMENT_TYPE_PROFILER && m_config.m_CoordinateSystem != COORD_BEAM) {
        double out[3];
        if (!run.trans.Transform(v, out))
            Fail(run.trans.GetErrorText());
        std::copy(out, out + 3, v);
    }
    std::string line;
    const bool wave = (m_options & EXPORT_WAVE) != 0;
    auto nextSample = [&] {
        if (++run.sample > 65536)
            run.sample = 1;
    };
    if (m_velocityTime && run.lastClock.wYear != 0) {
        if (run.sampleIndex > 0 && id != REC_WAVE_DATA_CELLS) {
            const int kind = m_conf.GetWaveDataKind();
            run.sampleClock.AddMilliseconds(kind == 1 ? 500 : kind == 2 ? 1333 : 1000);
        }
        ++run.sampleIndex;
        if (wave) {
            if (id == REC_WAVE_DATA_CELLS) {
                nextSample();
                line = FormatWaveBeamSampleLine(span, run.burst, run.sample);
            } else if (id == REC_WAVE_DATA_EXT) {
                line = FormatWaveSampleExtLine(run.sampleClock, span, v);
            } else {
                line = FormatWaveSampleLine(run.sampleClock, span, v);
            }
        }
    } else {
        nextSample();
        if (wave) {
            if (id == REC_WAVE_DATA_CELLS)
                line = FormatWaveBeamSampleLine(span, run.burst, run.sample);
            else if (id == REC_WAVE_DATA)
                line = FormatWaveSampleCountLine(span, run.burst, run.sample, v);
            else
                line = FormatWaveSampleExtCountLine(span, run.burst, run.sample, v);
        }
    }
    Put(m_waveDataFile, line);
    if (!line.empty())
        Mark(WRITTEN_WAD);
    m_waveData.Decode(&run.sampleClock, span, valid ? TRUE : FALSE);
    // A multi-beam sample holds a float at offset 4, not a pressure word: no level value.
    if (m_levelFile.IsOpen() && id != REC_WAVE_DATA_CELLS) {
        Put(m_levelFile, StrPrintf("%7.2f", bytes::U16(record, 4) * 0.001));
        if (++m_levelCount == 10) {
            Put(m_levelFile, "\n");
            m_levelCount = 0;
        }
    }
    return HANDLE_NEXT;
}
