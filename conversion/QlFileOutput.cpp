// CQlFile output files: which record ids open which files under which option bits, the lazy
// opening, and closing them all at the end of a run.
#include "conversion/QlFile.h"

#include "platform/SameFile.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <system_error>

namespace {

bool IsProfileId(uint8_t id) { return (id >= 0x20 && id <= 0x26) || (id >= 0x28 && id <= 0x2B); }

} // namespace

void CQlFile::ResetOutputFiles()
{
    CloseOutputFiles(TRUE, false);
    std::fill(std::begin(m_written), std::end(m_written), false);
    m_openedFor.fill(0);
    m_binaryHeaderWritten = false;
}

namespace {

// Opens the output files of a record, each named base + suffix, unless it is open already or
// its bit is clear (the name is only made then: this runs for every record); the first failure
// names the file in the error.
class OutputOpener {
public:
    OutputOpener(uint32_t options, int beams, const std::string& base, const std::string& rawPath, std::string& error)
        : m_options(options), m_beams(std::clamp(beams, 0, CQlFile::kMaxBeams)), m_base(base), m_rawPath(rawPath), m_error(error)
    {
    }
    bool Ok() const { return m_ok; }
    bool Open(CStdioFileExt& file, uint32_t bit, std::string_view suffix, bool text = true)
    {
        if (!(m_options & bit) || file.IsOpen())
            return true;
        const std::string name = m_base + std::string(suffix);
        const std::filesystem::path target(name);
        // An output must never replace the raw file it is made from.
        const bool source = NameSameFile(target, m_rawPath);
        if (!source && file.Open(target, text))
            return true;
        if (m_ok) {
            std::error_code ec;
            std::string full = std::filesystem::absolute(target, ec).string();
            if (full.empty())
                full = name;
            m_error = source ? ExportReplacesSourceText(full) : ExportCannotWriteText(full, file.SystemError());
        }
        m_ok = false;
        return false;
    }
    // One file per beam, suffix pattern with the beam's number; the first failure stops.
    void PerBeam(CStdioFileExt* files, uint32_t bit, const char* pattern)
    {
        for (int b = 0; b < m_beams; ++b)
            if ((m_options & bit) && !files[b].IsOpen() && !Open(files[b], bit, StrPrintf(pattern, b + 1)))
                break;
    }

private:
    uint32_t m_options;
    int m_beams;
    const std::string& m_base;
    const std::string& m_rawPath;
    std::string& m_error;
    bool m_ok = true;
};

// The files of a profile record, each kind's in turn (a per-beam failure stops that kind's loop;
// the later files are still opened); false when the run must stop at once (error set).
bool OpenProfileFiles(CQlFile& f, uint8_t id, uint32_t options, OutputOpener& open, std::string& error)
{
    open.PerBeam(f.m_velocityFiles, EXPORT_VELOCITY, ".v%d");
    if (id == REC_HR_PROFILE)
        open.Open(f.m_hrFile, EXPORT_VELOCITY, ".hr2");
    open.PerBeam(f.m_amplitudeFiles, EXPORT_AMPLITUDE, ".a%d");
    if (id == REC_HR_PROFILE || id == REC_XB3RP_PROFILE)
        open.PerBeam(f.m_correlationFiles, EXPORT_CORRELATION, ".c%d");
    if (!open.Open(f.m_sensorFile, EXPORT_SENSORS, ".sen"))
        return true;
    if (!open.Open(f.m_dataFile, EXPORT_PROFILE, ".dat"))
        return true;
    if (!f.m_csvFile.IsOpen() && (options & EXPORT_PROFILE_CSV)) {
        if (!open.Open(f.m_csvFile, EXPORT_PROFILE_CSV, ".csv"))
            return true;
        if (id == REC_XB3RP_PROFILE && !f.m_csvFile.WriteString(f.m_currentData.FormatColumnHeader(f.m_separator))) {
            error = ExportCannotWriteText(f.m_csvFile.GetFilePath().string(), f.m_csvFile.SystemError());
            return false;
        }
    }
    open.Open(f.m_nmeaFile, EXPORT_NMEA, ".nmea");
    return true;
}

} // namespace

BOOL CQlFile::OpenOutputFile(uint8_t id, uint32_t options, int beams, const std::string& base, std::string& error)
{
    OutputOpener open(options, beams, base, m_path, error);
    switch (id) {
    case REC_USER_CONFIG:
    case REC_HEAD_CONFIG:
    case REC_HARDWARE_CONFIG:
        open.Open(m_headerFile, EXPORT_HEADER, ".hdr");
        break;
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
    case REC_BURST_VELOCITY:
    case REC_TWO_BEAM_PROFILE:
        open.Open(m_dataFile, EXPORT_VELOCITY, ".dat");
        break;
    case REC_SENSOR:
    case REC_PV_SYSTEM:
        open.Open(m_sensorFile, EXPORT_SENSORS, ".sen");
        break;
    case REC_PROBE_CHECK:
        open.Open(m_probeCheckFile, EXPORT_VELOCITY, ".pck");
        break;
    case REC_PV_VELOCITY_1BEAM:
    case REC_PV_VELOCITY_2BEAM:
    case REC_PV_VELOCITY:
    case REC_LV_VELOCITY:
        // Only the lab velocimeter's samples go to the binary file.
        if (open.Open(m_dataFile, EXPORT_VELOCITY, ".dat") && m_imuOn && id != REC_LV_VELOCITY)
            open.Open(m_enuFile, EXPORT_VELOCITY, "_ENU.dat");
        if (open.Ok() && id == REC_LV_VELOCITY)
            open.Open(m_binaryFile, EXPORT_BINARY_VELOCITY, ".adv", false);
        break;
    case REC_PV_VELOCITY_HEADER:
        open.Open(m_velocityHeaderFile, EXPORT_VELOCITY, ".vhd");
        break;
    case REC_LV_HEADER:
        open.Open(m_binaryFile, EXPORT_BINARY_VELOCITY, ".adv", false);
        break;
    case REC_WAVE_DATA:
    case REC_WAVE_DATA_EXT:
    case REC_WAVE_DATA_CELLS:
        open.Open(m_waveDataFile, EXPORT_WAVE, ".wad");
        break;
    case REC_WAVE_HEADER:
        if (open.Open(m_waveHeaderFile, EXPORT_WAVE, ".whd"))
            open.Open(m_levelFile, EXPORT_WAVE_LEVEL, ".lev");
        break;
    case REC_RAW_AMPLITUDE:
        open.PerBeam(m_rangeFiles, EXPORT_RANGE, ".ra%d");
        break;
    case REC_STAGE:
        open.Open(m_stageFile, EXPORT_SENSORS, ".stg");
        break;
    case REC_WAVE_PARAMS:
        open.Open(m_waveParamFile, EXPORT_WAVE, ".wap");
        break;
    case REC_WAVE_BANDS:
        open.Open(m_waveBandFile, EXPORT_WAVE, ".wbd");
        break;
    case REC_ENERGY_SPECTRUM:
        open.Open(m_waveSpectrumFile, EXPORT_WAVE, ".was");
        break;
    case REC_FOURIER_SPECTRUM:
        open.Open(m_fourierFile, EXPORT_WAVE, ".wcf");
        break;
    case REC_DIAG_DATA:
        open.Open(m_diagFile, EXPORT_DIAGNOSTICS, ".dia");
        break;
    default:
        if (!IsProfileId(id))
            break;
        if (!OpenProfileFiles(*this, id, options, open, error))
            return FALSE;
        break;
    }
    return open.Ok() ? TRUE : FALSE;
}

std::vector<CStdioFileExt*> CQlFile::OutputFiles(bool header)
{
    std::vector<CStdioFileExt*> files;
    if (header)
        files.push_back(&m_headerFile);
    for (CStdioFileExt* f : {&m_stateLogFile, &m_dataFile, &m_enuFile, &m_csvFile, &m_nmeaFile, &m_diagFile,
                             &m_sensorFile, &m_velocityHeaderFile})
        files.push_back(f);
    for (int b = 0; b < 4; ++b) {
        files.push_back(&m_velocityFiles[b]);
        files.push_back(&m_amplitudeFiles[b]);
        files.push_back(&m_correlationFiles[b]);
    }
    for (CStdioFileExt* f : {&m_hrFile, &m_waveHeaderFile, &m_waveDataFile, &m_waveParamFile, &m_waveBandFile,
                             &m_waveSpectrumFile, &m_fourierFile, &m_levelFile, &m_stageFile, &m_probeCheckFile})
        files.push_back(f);
    for (CStdioFileExt& f : m_rangeFiles)
        files.push_back(&f);
    files.push_back(&m_binaryFile);
    return files;
}

bool CQlFile::IsWaveFile(const CStdioFileExt* file) const
{
    for (const CStdioFileExt* f : {&m_waveHeaderFile, &m_waveDataFile, &m_waveParamFile, &m_waveBandFile,
                                   &m_waveSpectrumFile, &m_fourierFile, &m_levelFile})
        if (f == file)
            return true;
    return false;
}

void CQlFile::DropPart(ExportPart part)
{
    // The run's report and its state log belong to the whole export.
    const bool wave = part == ExportPart::Wave;
    for (CStdioFileExt* f : OutputFiles(false))
        if (f != &m_stateLogFile && IsWaveFile(f) == wave)
            f->Discard();
    for (int mark = 0; mark < WRITTEN_COUNT; ++mark)
        if ((mark == WRITTEN_WHD || mark == WRITTEN_WAD) == wave)
            m_written[mark] = false;
}

BOOL CQlFile::CloseOutputFiles(BOOL closeHeader, bool commit, std::string* error)
{
    // The run's files go into place as one set: a failure while any of them is completed puts
    // none of them in place, so a failed run never leaves a partial set beside older files.
    std::vector<CStdioFileExt*> open;
    for (CStdioFileExt* f : OutputFiles(closeHeader != FALSE))
        if (f->IsOpen())
            open.push_back(f);

    if (!commit) {
        for (CStdioFileExt* f : open)
            f->Discard();
        return TRUE;
    }
    CStdioFileExt* failed = nullptr;
    if (CStdioFileExt::CloseAll(open, &failed))
        return TRUE;
    if (error != nullptr && failed != nullptr)
        *error = ExportCannotWriteText(failed->GetFilePath().string(), failed->SystemError());
    return FALSE;
}

void CQlFile::Put(CStdioFileExt& file, std::string_view text)
{
    // A record's text goes only to a file that its options opened.
    if (text.empty() || !file.IsOpen())
        return;
    if (!file.WriteString(text))
        Fail(ExportCannotWriteText(file.GetFilePath().string(), file.SystemError()));
}

void CQlFile::Open(uint8_t id, int beams)
{
    // Files stay open through a run, so an id's files opened for a beam count are opened
    // once: this runs for every record.
    const int n = beams < 0 ? m_beams : beams;
    const uint8_t key = static_cast<uint8_t>(std::clamp(n, 0, kMaxBeams) + 1);
    if (m_openedFor[id] == key)
        return;
    std::string error;
    if (!OpenOutputFile(id, m_options, n, m_run.base, error))
        Fail(error);
    m_openedFor[id] = key;
}
