// The processed wave export: the wave results of the processed file as text. Each burst is read
// back from its records, its directional spectra are computed again with the current wave
// settings, and its rows go to the files of the chosen bits. The files are built beside their
// targets and put in place, with the current export's files of the same run, only when the
// whole export succeeded.
#include "workspace/PelmiraGUIDoc.h"

#include "platform/StrFormat.h"
#include "records/MemMapFile.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <tuple>
#include <vector>

namespace {

// The column header of the outside wave software's burst block.
constexpr const char* kWftColumns = "MM DD YYYY hh mm ss Spec Hm0   H3    H10   Hmax  Tm02   Tp    Tz   DirTp SpdTp   "
                                    "Mdir   UI  Mpres  No  Bad   CurS  CurD  Err";

std::string WftBlock(const CWaveDataEx& w)
{
    return "\n" + std::string(kWftColumns) + "\n" + "\n" + w.FormatWaveParameterLine() + "\n" +
           w.FormatFrequencyAxis("%8.6f", TRUE) + w.FormatEnergySpectrumLine() + "\n" + w.FormatDirectionAxis() +
           w.FormatDirectionalSpectrumRows() + "\n";
}

// One export file: its bit, its suffix, the rows written when it is opened and those of each
// burst (given the burst number). The report has neither; it is written at the end.
struct WaveFileKind {
    uint32_t bit;
    const char* suffix;
    std::string (*header)(const CWaveDataEx&);
    std::string (*burst)(const CWaveDataEx&, int burstNumber);
};

// In the order the files are opened and written.
constexpr WaveFileKind kWaveFiles[] = {
    {EXPORT_HEADER_REPORT, ".whr", nullptr, nullptr},
    {EXPORT_WAVE_PARAMETERS, ".wap", nullptr,
     [](const CWaveDataEx& w, int) { return w.FormatWaveParameterLine(); }},
    {EXPORT_ENERGY_SPECTRA, ".was", [](const CWaveDataEx& w) { return w.FormatFrequencyAxis("%8.6f", TRUE); },
     [](const CWaveDataEx& w, int) { return w.FormatEnergySpectrumLine(); }},
    {EXPORT_DIRECTIONAL_SPECTRA, ".wdr", [](const CWaveDataEx& w) { return w.FormatFrequencyAxis("%7.2f", FALSE); },
     [](const CWaveDataEx& w, int) { return w.FormatMeanDirectionLine(); }},
    {EXPORT_FULL_DIRECTIONAL_SPECTRA, ".wds", [](const CWaveDataEx& w) { return w.FormatDirectionAxis(); },
     [](const CWaveDataEx& w, int) { return w.FormatDirectionalSpectrumRows(); }},
    {EXPORT_FOURIER_COEFFICIENTS, ".wcf", [](const CWaveDataEx& w) { return w.FormatFrequencyAxis("%7.4f", FALSE); },
     [](const CWaveDataEx& w, int) { return w.FormatFourierCoefficientRows(); }},
    {EXPORT_AST_TIME_SERIES, ".wst", nullptr,
     [](const CWaveDataEx& w, int n) { return w.FormatAstSeriesRows(n); }},
    {EXPORT_WFT, ".wft", [](const CWaveDataEx& w) { return w.FormatProcessingReport(FALSE); },
     [](const CWaveDataEx& w, int) { return WftBlock(w); }},
};
constexpr size_t kWaveFileCount = std::size(kWaveFiles);
static_assert(kWaveFileCount == std::tuple_size_v<decltype(CPelmiraGUIDoc::m_waveFiles)>);
constexpr size_t kReportIndex = 0;

// The energy values beyond those the burst's records hold are missing. The rows run over the
// band of the current settings, which a band of part steps can make one frequency longer:
// that value is then missing, not 0 or an earlier burst's. The spectrum is packed, so its
// arrays are written element by element.
void MarkEnergyBeyondTheRecordsMissing(WaveSpectrum& s)
{
    // Copies first: the packed fields cannot be bound to std::clamp's references.
    const int32_t count = s.nFreq, astCount = s.nFreqAst;
    for (int i = std::clamp<int>(count, 0, kMaxWaveFreq); i < kMaxWaveFreq; ++i) {
        if (s.validMask & WAVE_SPEC_PRESSURE_VALID)
            s.pressureEnergy[i] = WAVE_MISSING;
        if (s.validMask & WAVE_SPEC_VELOCITY_VALID)
            s.velocityEnergy[i] = WAVE_MISSING;
    }
    if (s.validMask & WAVE_SPEC_AST_VALID) {
        for (int i = std::clamp<int>(astCount, 0, kMaxWaveFreqAst); i < kMaxWaveFreqAst; ++i)
            s.astEnergy[i] = WAVE_MISSING;
    }
}

// The clock of a record at offset 4, milliseconds 0; empty for a record too short to hold one.
CSystemTime RecordClockTime(const BYTE* record, size_t size)
{
    if (size < 10)
        return CSystemTime();
    SYSTEMTIME t{};
    BcdClockToSystemTime(t, ReadBcdClock(record + 4), 0);
    return CSystemTime(t);
}

} // namespace

BOOL CPelmiraGUIDoc::ExportWaveData(const COleDateTime& start, const COleDateTime& end, const std::string& folder,
                                    int rawPings, uint32_t bits)
{
    if (m_strProcessedFilePath.empty())
        return FALSE;
    const std::string base = ProcessedExportBase(folder);
    // Without a folder the files would land in whatever the working folder is.
    if (base.empty()) {
        m_pNotices->Notice(kNoDestinationFolderText, NOTICE_WARNING);
        return FALSE;
    }
    BOOL ok = WriteWaveExport(start, end, base, bits);
    if (ok) {
        ProcessedParts parts;
        parts.wave = true;
        parts.waveFound = m_nWaveBursts > 0;
        ok = CommitProcessedExport(start, end, base, rawPings, bits, parts);
    }
    m_pProgress->Progress(100);
    return ok;
}

BOOL CPelmiraGUIDoc::WriteWaveExport(const COleDateTime& start, const COleDateTime& end, const std::string& base,
                                     uint32_t bits)
{
    const CSystemTime spanStart(start);
    const CSystemTime spanEnd(end);
    m_nWaveBursts = 0;
    m_nBadBursts = 0;
    ClearAcceptedTimes();

    WaveProcPar par{};
    m_waveProcParam.GetProcPar(par);
    m_waveDataEx.SetProcessingParameters(par);

    // Every failure drops every file of the export, so that earlier files of these names stay.
    auto fail = [&](const std::string& text, int err) {
        ReportFailure(text, err);
        DiscardExportFiles();
        return FALSE;
    };
    auto writeFailed = [&](CStdioFileExt& f) {
        return fail(ExportWriteFailureText(f), f.SystemErrno());
    };

    CMemMapFile map;
    if (!MapProcessedInput(map)) {
        DiscardExportFiles();
        return FALSE;
    }
    for (size_t i = 0; i < kWaveFileCount; ++i) {
        const WaveFileKind& kind = kWaveFiles[i];
        // The report is the export's one, which the current export may have opened.
        CStdioFileExt& f = i == kReportIndex ? m_reportFile : m_waveFiles[i];
        if (!(bits & kind.bit) || f.IsOpen())
            continue;
        const std::filesystem::path target = base + kind.suffix;
        if (IsExportSourceFile(target))
            return fail(ExportReplacesSourceText(target.string()), 0);
        if (!f.Open(target))
            return writeFailed(f);
        if (kind.header && !f.WriteString(kind.header(m_waveDataEx)))
            return writeFailed(f);
    }

    const BYTE* view = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    CQlDataBuffer scanner(view, size);
    const double scale = ExportProgressScale(start, end, size);
    m_pProgress->Progress(0);

    uint64_t reported = 0;
    while (ReadNextWaveBurst(spanStart, spanEnd, scanner)) {
        PrepareWaveSpectra();
        ++m_nWaveBursts;
        if (!m_waveDataEx.IsBurstProcessed())
            ++m_nBadBursts;
        for (size_t i = 0; i < kWaveFileCount; ++i) {
            const WaveFileKind& kind = kWaveFiles[i];
            CStdioFileExt& f = m_waveFiles[i];
            if (kind.burst && f.IsOpen() && !f.WriteString(kind.burst(m_waveDataEx, m_nWaveBursts)))
                return writeFailed(f);
        }
        ReportExportProgress(scanner.GetPosition(), scale, reported);
    }
    // A processed file cut short while it was mapped reads as zeros past the cut: the export
    // would silently lack its last bursts.
    if (map.IsDamaged())
        return fail(ExportSourceChangedText(), EIO);
    map.Unlock();
    map.Close();
    return TRUE;
}

BOOL CPelmiraGUIDoc::ReadNextWaveBurst(const CSystemTime& start, const CSystemTime& end, CQlDataBuffer& scanner)
{
    for (;;) {
        scanner.SetIdFilter(REC_WAVE_PARAMS);
        const BYTE* r = scanner.FindNextRecord();
        if (!r)
            return FALSE;
        const size_t size = static_cast<size_t>(GetRecordSize(r));
        const CSystemTime time = RecordClockTime(r, size);
        if (time.IsEmpty() || !IsInDataSpan(time, start, end))
            continue;
        // A record too short for its layout starts no burst.
        if (!m_waveDataEx.Decode(nullptr, std::span<const uint8_t>(r, size)))
            continue;
        const CSystemTime burstTime(m_waveDataEx.m_HeaderTime);

        scanner.SetIdFilter(CQlDataBuffer::ANY_RECORD_ID);
        while (const BYTE* next = scanner.FindNextRecord()) {
            const size_t n = static_cast<size_t>(GetRecordSize(next));
            const CSystemTime t = RecordClockTime(next, n);
            if (t.IsEmpty() || !(t == burstTime)) {
                // The record that ends the burst may be the next burst's own parameters: the
                // next search starts at it, so that adjacent bursts are all read.
                scanner.SetPosition(static_cast<size_t>(next - scanner.GetData()));
                break;
            }
            m_waveDataEx.Decode(nullptr, std::span<const uint8_t>(next, n));
        }
        // A burst without any energy spectrum is skipped; the bursts after it are still read.
        if (m_waveDataEx.m_Spectrum.validMask != 0)
            return TRUE;
    }
}

void CPelmiraGUIDoc::PrepareWaveSpectra()
{
    MarkEnergyBeyondTheRecordsMissing(m_waveDataEx.m_Spectrum);
    WaveProcPar par{};
    m_waveProcParam.GetProcPar(par);
    m_waveDataEx.SetProcessingParameters(par);
    m_waveDataEx.ComputeDirectionalSpectra(par.spectrumType);
}
