/*
 * Turns the bursts of a mapped data file into the arrays that charts draw. LoadFile sets the
 * stream, time window and wave settings; BuildBurstSeries walks the records and notes file offsets
 * in m_burstIndex, which the burst and spectrum requests use to find the current burst again.
 * Records are decoded into the one shared m_wave, and GetSubsetValue reads from there, so a decode
 * must come before it. m_resultsMissing tells whether m_wave lacks processed results. The arrays
 * handed out belong to the document and are overwritten by later requests.
 */
#include "charts/documents/BurstTSDoc.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/FileInfo.h"
#include "records/InstrumentType.h"
#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "workspace/PelmiraGUIDoc.h"
#include "workspace/RecordSetups.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Largest bytes of the arrays one request may hold; more is refused as lack of memory.
constexpr uint64_t kMaxArrayBytes = uint64_t{4} << 30;

// The library's missing value -9 becomes the charts' missing value.
float Result(float v) { return std::fabs(v + 9.0f) < 1e-4f ? kMissingValue : v; }

// Arrays for count elements, zeroed; FALSE when they cannot be had.
template <typename T>
bool Resize(std::vector<T>& v, uint64_t count, T fill = T{})
{
    // The limit is divided rather than the count multiplied, because count * sizeof(T) could wrap
    // around. For 4-byte floats the limit is 1073741824 elements.
    if (count > kMaxArrayBytes / sizeof(T))
        return false;
    try {
        // Old contents are replaced even when the size stays the same, and the storage may move,
        // so pointers from an earlier request must not be used after this.
        v.assign(static_cast<size_t>(count), fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Element i of a float array in the library's packed spectrum record, which may lie at any
// address.
#define SPECTRUM_ARRAY(s, member) (reinterpret_cast<const uint8_t*>(&(s)) + offsetof(WaveSpectrum, member))
float PackedFloat(const uint8_t* array, int i)
{
    float v;
    // Copied byte by byte, since reading a float through a misaligned pointer is undefined.
    std::memcpy(&v, array + 4 * static_cast<size_t>(i), sizeof v);
    return v;
}

int RoundCount(double v) { return CheckedRoundToInt<int>(v); }
// A step below 1, infinite or not a number becomes 1, which thins nothing out.
double Step(double s) { return std::isfinite(s) && s >= 1.0 ? s : 1.0; }

} // namespace

// ---- Free helpers over the wave-processing settings --------------------------------------------

double GetWaveStartFrequency(const CWaveProcParam& p)
{
    // The two methods that work with the AST have a frequency band of their own; the other methods
    // use the common one.
    return p.m_Method == WAVE_METHOD_SUV || p.m_Method == WAVE_METHOD_MLM_AST ? p.m_AstStartFreq : p.m_StartFreq;
}

double GetWaveEndFrequency(const CWaveProcParam& p)
{
    return p.m_Method == WAVE_METHOD_SUV || p.m_Method == WAVE_METHOD_MLM_AST ? p.m_AstEndFreq : p.m_EndFreq;
}

double GetWaveFrequencyStep(const CWaveProcParam& p) { return p.m_FreqStep; }

int GetWaveFrequencyCount(const CWaveProcParam& p)
{
    // Written as a negated comparison so that a step that is not a number is refused along with
    // zero and negative ones.
    if (!(p.m_FreqStep > 0.0))
        return 0;
    // Both ends of the band count, hence the 1: from 0.02 to 0.49 in steps of 0.01 there are 47
    // steps and 48 frequencies. The quotient is rounded because it may come out slightly below the
    // whole number.
    return RoundCount((p.m_EndFreq - p.m_StartFreq) / p.m_FreqStep) + 1;
}

int GetWaveMethod(const CWaveProcParam& p) { return p.m_Method; }

// Cuts a sample count down to 2048, 1024 or 512 when it lies above one of them, and leaves 512 or
// fewer as they are: 4096 gives 2048, 1200 gives 1024, 600 gives 512 and 300 stays 300.
int BurstPointCount(int S)
{
    if (S > 2048)
        return 2048;
    if (S >= 1024 && S < 2048)
        return 1024;
    if (S > 512 && S < 1024)
        return 512;
    return S;
}

int DirectionColumn(int j, int c, int d)
{
    if (d < 2 || c < 1)
        return 0;
    // Spreads rows 0 to d - 1 over columns 0 to c - 1. With 90 columns and 37 rows, row 1 gives 90
    // / 36 = 2 and row 36 gives 90, which the minimum pulls back to 89, the last column. The
    // 64-bit product cannot overflow, and the test above keeps d - 1 from being 0.
    return std::min(static_cast<int>((static_cast<int64_t>(j) * c) / (d - 1)), c - 1);
}

// Gives a contour step that lets d steps reach the largest value g, rounded up to one digit when
// the plain quotient is below 1. For g = 0.9 and d = 37 the quotient is 0.0243; e grows to 100,
// 2.43 is rounded up to 3, and the step is 0.03. A quotient of 1 or more is rounded up to a whole
// number. Without bins or a usable maximum the step is 0.25.
double DirectionalScaleStep(int bins, double g, int d)
{
    if (bins == 0 || !(g > 0.0) || !std::isfinite(g) || d < 1)
        return 0.25;
    const double h = g / d;
    double e = 1.0;
    // 10^k x h reaches 1 within the float range's 39 decades.
    for (int k = 0; k < 330 && e * h < 1.0; ++k)
        e *= 10.0;
    return std::ceil(e * h) / e;
}

// ---- Document ----------------------------------------------------------------------------------

CBurstTSDoc::CBurstTSDoc(const DocumentContext& context)
    : CDataDocument(context, &CFileInfo::m_WaveInfo), m_wave(std::make_unique<CWaveDataEx>())
{
}

CBurstTSDoc::~CBurstTSDoc() = default;

CFileInfo* CBurstTSProcDoc::GetFileInfo() { return ProcessedFileInfo(); }

CWaveProcParam* CBurstTSDoc::WorkspaceWaveProcParam()
{
    return m_ctx.workspace ? &m_ctx.workspace->m_waveProcParam : nullptr;
}

void CBurstTSDoc::UpdateTitle()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return;
    std::string title = info->GetFileTitle();
    switch (info->m_WaveInfo.m_RecordId) {
    case REC_PV_VELOCITY: title += ":burst(raw)"; break;
    case REC_WAVE_DATA:
    case REC_WAVE_HEADER:
    case REC_WAVE_DATA_EXT:
    case REC_WAVE_DATA_CELLS: title += ":wave(raw)"; break;
    case REC_DIAG_DATA: title += ":diag(raw)"; break;
    default: break;
    }
    m_strSavedTitle = title;
    SetTitle(title);
}

void CBurstTSProcDoc::UpdateTitle()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return;
    m_strSavedTitle = info->GetFileTitle() + ":wave";
    SetTitle(m_strSavedTitle);
}

int CBurstTSDoc::BuildSeries(IProgressSink*) { return 0; }

// The stream's record id decides between the wave, diagnostics and measurement intervals, so
// LoadFile must have set it. The result is 0 without file information and may be 0 in the
// configuration; BuildBurstSeries and BuildSpectrogram raise it to 1 before they calculate with
// it.
int CBurstTSDoc::GetBurstInterval()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return 0;
    const int id = info->m_WaveInfo.m_RecordId;
    const bool wave = id == REC_WAVE_DATA || id == REC_WAVE_HEADER || id == REC_WAVE_DATA_EXT ||
                      id == REC_WAVE_DATA_CELLS || (id >= REC_WAVE_PARAMS && id <= REC_FOURIER_SPECTRUM) ||
                      (id >= REC_DIST_SERIES_A && id <= REC_ID_68) || id == REC_PROCESSED_CURRENT;
    if (wave)
        return info->m_Config.m_WaveInterval;
    if (id == REC_DIAG_DATA)
        return info->m_Config.m_DiagnosticsInterval;
    return info->m_Config.m_MeasurementInterval;
}

int64_t CBurstTSDoc::GetExpectedBurstCount() { return ExpectedSlots(GetBurstInterval()); }

// A result of 0 means that the file has no samples per burst: GetBurstSeries then returns nothing,
// and GetSubsetValue gives no detection percentages.
int CBurstTSDoc::GetSamplesPerBurst()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return 0;
    CQlConf& conf = info->m_Conf;
    switch (conf.GetInstrumentType()) {
    case INSTRUMENT_TYPE_CURRENT_METER: return conf.IsDiagnosticsEnabled() ? conf.GetDiagnosticsSamples() : 0;
    case INSTRUMENT_TYPE_VELOCIMETER: return conf.GetBurstSamples();
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER: return conf.IsDiagnosticsEnabled() ? conf.GetWaveSamples() : 0;
    default: return 0;
    }
}

BOOL CBurstTSDoc::HasAstOption()
{
    CFileInfo* info = GetFileInfo();
    return info && info->m_Conf.HasAstOption() ? TRUE : FALSE;
}

BOOL CBurstTSDoc::MoveTo(int64_t code)
{
    const BOOL past = StepIndex(m_currentBurst, code, m_expectedBursts);
    // m_wave still holds the burst just left. It is cleared and its results are marked missing, so
    // that a value asked for before the next read is not taken from the wrong burst.
    m_wave->ClearBurst();
    m_resultsMissing = true;
    return past;
}

void CBurstTSDoc::OnViewShowDataGaps()
{
    m_viewSettings.m_ShowDataGaps = m_viewSettings.m_ShowDataGaps ? FALSE : TRUE;
    // The series is built anew before the views are told, because they load from it. The hint must
    // not be 0: a CPaneView ignores that one.
    BuildSeries(nullptr);
    UpdateAllViews(1);
}

CMemMapFile* CBurstTSDoc::MapFile()
{
    CFileInfo* info = GetFileInfo();
    if (!info) {
        ReportNotEnoughMemory(0);
        return nullptr;
    }
    return KeptMapping(info->m_Path);
}

// ---- Loading -----------------------------------------------------------------------------------

BOOL CBurstTSDoc::LoadFile(const std::string& path, const CSystemTime& fileFirst, const CSystemTime& fileLast,
                           CSystemTime& segmentStart, CSystemTime& segmentEnd)
{
    {
        // The view stays locked for the header and the window; the series build locks it again.
        CHeaderLoad load(*this, path);
        // The segment's ends are both input and output. An empty one stands for the first or last
        // record time of the stream, and on success both are written back, held within the
        // stream's window. When the header cannot be loaded or the window is refused, they stay as
        // the caller passed them.
        if (!load)
            return FALSE;
        CFileInfo* info = &load.Info();
        CQlDataBuffer& scanner = load.Scanner();
        const bool processed = CPelmiraGUIDoc::IsProcessedDataFile(path);
        CDataInfo& stream = info->m_WaveInfo;
        // Set before the rest, since the record times below, the title's suffix and the choice in
        // GetBurstInterval go by this id.
        stream.m_RecordId = processed ? REC_WAVE_PARAMS : REC_WAVE_HEADER;
        const BYTE id = static_cast<BYTE>(stream.m_RecordId);
        const CSystemTime first = scanner.GetFirstRecordTime(id);
        const CSystemTime last = scanner.GetLastRecordTime(id);
        stream.m_WindowStart = first;
        stream.m_WindowStop = last;
        stream.ResetCounts();
        const CSystemTime windowStart = segmentStart.IsEmpty() ? first : segmentStart;
        const CSystemTime windowStop = segmentEnd.IsEmpty() ? last : segmentEnd;
        stream.SetFileSpan(fileFirst, fileLast);
        if (!stream.SetTimeWindow(windowStart, windowStop)) {
            Notices().Notice(kTimeSpanText, NOTICE_ERROR);
            return FALSE;
        }
        UpdateTitle();

        CQlConf& conf = info->m_Conf;
        m_current.SetSetup(MakeCurrentSetup(conf, info->m_Config));
        m_sensor.SetSetup(MakeSensorSetup(conf));
        m_wave->SetSetup(MakeWaveSetup(conf, info->m_Config));

        if (segmentStart.IsEmpty() || segmentStart < stream.m_WindowStart)
            segmentStart = stream.m_WindowStart;
        if (segmentEnd.IsEmpty() || segmentEnd > stream.m_WindowStop)
            segmentEnd = stream.m_WindowStop;

        m_expectedBursts = SaturateCast<int>(GetExpectedBurstCount());
        m_samplesPerBurst = GetSamplesPerBurst();
        m_currentBurst = 0;
        // Offsets into the former file mean nothing in this one. With the index empty,
        // ReadCurrentBurst finds no burst until a series has been built.
        m_burstIndex.clear();

        const bool xb3rp = ::IsXb3rpInstrument(conf);
        const int rateCode = conf.GetWaveDataKind();
        const int xbRate = info->m_Xb3rpConfig.m_Burst[0].m_SR;
        if (xb3rp)
            m_samplePeriod = xbRate > 0 ? 1.0 / xbRate : 1.0; // a rate of 0 counts as 1 s
        else
            m_samplePeriod = rateCode == 1 ? 0.5 : rateCode == 2 ? 4.0 / 3.0 : 1.0;

        // A file processed here, or one whose instrument processed its waves on board, carries
        // the wave settings in its configuration; any other gets the generic band and method.
        const bool onboard = info->m_Config.m_WaveStoreFlags[CConfig::kWaveStoreWord68Bit14] != 0;
        CWaveProcParam* wp = WorkspaceWaveProcParam();
        // The wave settings belong to the workspace and not to this document, so they are replaced
        // only while data is being loaded; at other times the values in the workspace stand.
        if (IsLoadingData() && wp) {
            if (processed || onboard) {
                wp->InitFromConfig(conf);
                WaveProcPar par{};
                wp->GetProcPar(par);
                m_wave->SetProcessingParameters(par);
            } else {
                // The upper ends lie just below half the sampling rate. A period of 0.5 s is 2 Hz
                // and gives 0.99; 4/3 s is 0.75 Hz and gives 0.37; 1 s gives 0.49. The AST band
                // reaches about twice as far, because GetBurstSeries finds two distances in a
                // sample. The instruments of this first branch are left out of that doubling, so
                // both of their bands end at the same frequency.
                if (xb3rp) {
                    const double f = xbRate == 1 ? 0.49 : 0.99;
                    wp->m_EndFreq = wp->m_AstEndFreq = f;
                } else if (rateCode == 1) {
                    wp->m_EndFreq = 0.99;
                    wp->m_AstEndFreq = 1.99;
                } else if (rateCode == 2) {
                    wp->m_EndFreq = 0.37;
                    wp->m_AstEndFreq = 0.74;
                } else {
                    wp->m_EndFreq = 0.49;
                    wp->m_AstEndFreq = 0.99;
                }
                switch (conf.GetInstrumentType()) {
                case INSTRUMENT_TYPE_CURRENT_METER:
                case INSTRUMENT_TYPE_VELOCIMETER:
                case INSTRUMENT_TYPE_PROFILER:
                    wp->m_Method = WAVE_METHOD_PUV;
                    wp->m_SpectrumType = WAVE_SPECTRUM_PRESSURE;
                    break;
                case INSTRUMENT_TYPE_WAVE_PROFILER:
                    if (conf.HasAstOption()) {
                        wp->m_Method = info->m_Config.m_SuvMode ? WAVE_METHOD_SUV : WAVE_METHOD_MLM_AST;
                        wp->m_SpectrumType = WAVE_SPECTRUM_OPTIMIZED;
                    } else {
                        wp->m_Method = WAVE_METHOD_MLM;
                        wp->m_SpectrumType = WAVE_SPECTRUM_PRESSURE;
                    }
                    break;
                default: break;
                }
            }
        }
    }
    BuildSeries(&Progress());
    UpdateAllViews(1);
    return TRUE;
}

// ---- Per-burst series --------------------------------------------------------------------------

int CBurstTSDoc::BuildBurstSeries(int recordId, std::span<const int> ids, const double** times,
                                  const float** values)
{
    // Lays the ids one after another, N slots for each: with 100 slots, slot 5 of the second id is
    // at 105. The result is N, however many bursts are found, and the interval is at least 1
    // second so that slot times advance.
    const int B = std::max(GetBurstInterval(), 1);
    const int64_t N = GetExpectedBurstCount();
    if (N <= 0 || ids.empty())
        return 0;
    const CSystemTime start = GetStartTime();
    const CSystemTime end = GetEndTime();
    const uint64_t n = ids.size();
    // The slot count is returned as an int, so a larger one is refused here before memory is asked
    // for.
    if (N > std::numeric_limits<int>::max() || !Resize(m_times, n * static_cast<uint64_t>(N)) ||
        !Resize(m_values, n * static_cast<uint64_t>(N), kMissingValue) ||
        !Resize(m_burstIndex, static_cast<uint64_t>(N))) {
        // One of the arrays may have been made before another failed; clearing them together
        // leaves no mixture of old and new sizes for the readers.
        m_times.clear();
        m_values.clear();
        m_burstIndex.clear();
        ReportNotEnoughMemory(ENOMEM);
        return 0;
    }
    const size_t slots = static_cast<size_t>(N);
    m_expectedBursts = static_cast<int>(N);
    // Every slot starts as a gap at its slot time; the bursts found replace them.
    const DATE first = start.GetDateMs();
    for (size_t i = 0; i < slots; ++i)
        for (size_t k = 0; k < n; ++k)
            m_times[k * slots + i] = first + static_cast<double>(i) * B / 86400.0;
    if (times)
        *times = m_times.data();
    if (values)
        *values = m_values.data();

    CMemMapFile* map = MapFile();
    if (!map)
        return 0;
    MappingGuard guard{*map, false};
    const BYTE* base = map->Lock();
    const size_t size = static_cast<size_t>(map->GetViewSize());
    CQlDataBuffer scanner(base, size);
    IProgressSink& progress = Progress();
    progress.Progress(0);

    size_t i = 0;
    int64_t lastPercent = 0;
    CSystemTime h = start;
    auto put = [&](size_t slot, double t, const BYTE* rec, bool real) {
        for (size_t k = 0; k < n; ++k) {
            m_times[k * slots + slot] = t;
            m_values[k * slots + slot] = real ? GetSubsetValue(static_cast<int>(slot), ids[k]) : kMissingValue;
        }
        // A gap slot gets the offset of the burst that ended the gap, so moving to it reads that
        // burst. Slots after the last burst keep 0 from Resize, which ReadCurrentBurst and
        // ReadProcessedBurst take as no burst.
        m_burstIndex[slot] = static_cast<uint64_t>(rec - base);
    };
    const BYTE* rec = scanner.FindFirstRecord(static_cast<BYTE>(recordId));
    while (rec && i < slots) {
        // A header that does not decode makes no slot; the gap rule fills its place. Only a
        // processed burst's record brings results of its own.
        const bool decoded = m_wave->Decode(nullptr, RecordSpan(base, size, rec), TRUE);
        m_resultsMissing = !decoded || rec[1] == REC_WAVE_HEADER;
        if (decoded) {
            const CSystemTime T(m_wave->m_TimeOverride);
            if (IsTimeInRange(T, start, end) && T.DiffSeconds(start) >= 0) {
                // Slots are filled as gaps until the expected time h catches up with the burst.
                // With an interval of 3600 s and bursts at 0:00 and 3:00, the first takes slot 0,
                // slots 1 and 2 become gaps at 1:00 and 2:00, and the second lands in slot 3.
                while (i < slots && T.DiffSeconds(h) > 0) {
                    put(i, h.GetDateMs(), rec, false);
                    ++i;
                    h = start;
                    h.AddSeconds(static_cast<int64_t>(i) * B);
                }
                if (i < slots) {
                    put(i, T.GetDateMs(), rec, true);
                    // The next burst is expected one interval after this one and not on the grid
                    // of the start time, so evenly spaced bursts that lie off the grid open no
                    // gaps between them. After a gap, h returns to the grid.
                    h = T;
                    h.AddSeconds(B);
                    ++i;
                }
            }
        }
        rec = scanner.FindNextRecord();
        // The share of slots filled, reported only when the whole percentage has risen, so that
        // long files do not flood the progress display.
        const int64_t p = static_cast<int64_t>(i) * 100 / N;
        if (p > lastPercent) {
            lastPercent = p;
            progress.Progress(static_cast<int>(p));
        }
    }
    CFileInfo* info = GetFileInfo();
    if (i > 0 && info) {
        // Here i counts the gap slots as well as the bursts, up to the last burst placed.
        info->m_WaveInfo.SetCounts(static_cast<int32_t>(i), 0, 0);
        Shell().UpdatePropertiesPane(*info);
    }
    progress.Progress(100);
    return static_cast<int>(N);
}

// ---- Value lookup ------------------------------------------------------------------------------

float CBurstTSDoc::GetSubsetValue(int index, int id)
{
    // Answers from the burst m_wave holds now. The index is a sample for ids 8 to 39 and a
    // frequency bin for the spectra from 230 to 236; for the other ids it plays no part. Samples
    // and header values need a decoded burst only, while ids 201 and up, apart from their
    // missing-value answers, need processed results. An id or index without a value gives
    // kMissingValue.
    const CWaveDataEx& w = *m_wave;
    // The decoded count is held within the sample array, so an index past the array cannot be read
    // even if a record claims more samples.
    const int held = std::clamp(w.m_SampleCount, 0, kMaxWaveSamples);
    auto sample = [&](int i) -> const WaveSampleEntry* { return i >= 0 && i < held ? &w.m_Samples[i] : nullptr; };
    auto bin = [&](const uint8_t* a, int count) {
        return index >= 0 && index < count ? PackedFloat(a, index) : kMissingValue;
    };

    if (id >= 8 && id <= 39) {
        const WaveSampleEntry* s = sample(index);
        if (!s)
            return kMissingValue;
        if (id <= 11)
            return static_cast<float>(s->m_Velocity[id - 8]);
        // Ids 12 to 15 give the amplitude above the noise of the same beam, scaled by 0.43:
        // amplitude 100 with noise 40 gives 25.8. Ids 17 to 20 below give the same amplitudes as
        // they were recorded.
        if (id <= 15)
            return static_cast<float>((s->m_Amplitude[id - 12] - static_cast<int>(w.m_Noise[id - 12])) * 0.43);
        if (id >= 17 && id <= 20)
            return static_cast<float>(s->m_Amplitude[id - 17]);
        switch (id) {
        case 27: return static_cast<float>(s->m_Pressure);
        case 33: return static_cast<float>(s->m_AnalogInput * m_viewSettings.m_AnalogScale1);
        case 38: return static_cast<float>(s->m_AstQuality);
        // A quality of 0 marks a sample without a distance, so whatever the distance field holds
        // is not drawn.
        case 39: return s->m_AstQuality == 0 ? kMissingValue : static_cast<float>(s->m_AstDistance1);
        default: return kMissingValue;
        }
    }
    switch (id) {
    case 100: return static_cast<float>(w.m_Battery);
    case 101: return static_cast<float>(w.m_Heading);
    case 102: return static_cast<float>(w.m_Pitch);
    case 103: return static_cast<float>(w.m_Roll);
    case 104: return static_cast<float>(w.m_Temperature);
    case 105: return static_cast<float>(w.m_SoundSpeed);
    case 106: return static_cast<float>(w.m_CellDistance * 0.01);
    case 107: return static_cast<float>(w.m_CellSize);
    case 108: return static_cast<float>(w.m_VerticalCellDistance);
    case 109: return static_cast<float>(w.m_MinPressure);
    case 110: return static_cast<float>(w.m_MaxPressure);
    case 111: return static_cast<float>(w.m_MaxPressure - w.m_MinPressure);
    case 112:
    case 113:
    case 114:
    case 115: return static_cast<float>(w.m_Noise[id - 112]);
    case 116: return static_cast<float>(w.m_HeaderValue44);
    case 117: return static_cast<float>(w.m_HeaderValue46);
    case 200: {
        CFileInfo* info = GetFileInfo();
        return info ? static_cast<float>(info->m_WaveInfo.m_ValidCount) : kMissingValue;
    }
    case 201:
    case 202: {
        // Several kinds have no samples per burst: no percentage then.
        if (m_samplesPerBurst <= 0 || m_resultsMissing)
            return kMissingValue;
        // The factor 2 stands for the two distances of a sample: with 1024 samples, 512 detects
        // out of 2048 distances make 25 percent.
        const double detects = id == 201 ? w.m_WavePar.noDetects : w.m_WavePar.badDetects;
        return static_cast<float>(detects * 100.0 / (2.0 * m_samplesPerBurst));
    }
    default: break;
    }
    if (m_resultsMissing)
        return kMissingValue;
    // Each id looks at one bit of the error flags and, when it is set, gives a level of its own
    // from 1 to 12. Id 205 tests bit 2 and gives 3; a clear bit gives no point.
    if (id >= 203 && id <= 214)
        return (w.m_WavePar.errorFlags >> (id - 203)) & 1 ? static_cast<float>(id - 202) : kMissingValue;

    const WavePar& p = w.m_WavePar;
    const WaveSpectrum& s = w.m_Spectrum;
    switch (id) {
    case 215: return Result(p.Hm0);
    case 216: return Result(p.H10);
    case 217: return Result(p.Hmax);
    case 218: return Result(p.H3);
    case 219: return Result(p.T3);
    case 220: return Result(p.T10);
    case 221: return Result(p.Tmax);
    case 222: return Result(p.Tp);
    case 223: return Result(p.Tm02);
    case 224: return Result(p.meanAstDistance);
    case 225: return Result(p.DirTp);
    case 226: return Result(p.SprTp);
    case 227: return Result(p.Mdir);
    case 228: return Result(p.UI);
    case 229: return Result(p.meanPressure);
    case 230:
    case 231:
        // These two ids follow the spectrum type stored with the results, while 232 to 234 name
        // their spectrum outright. The AST array has its own, separate bin limit.
        switch (p.spectrumType) {
        case WAVE_SPECTRUM_PRESSURE: return Result(bin(SPECTRUM_ARRAY(s, pressureEnergy), kMaxWaveFreq));
        case WAVE_SPECTRUM_VELOCITY: return Result(bin(SPECTRUM_ARRAY(s, velocityEnergy), kMaxWaveFreq));
        case WAVE_SPECTRUM_AST: return Result(bin(SPECTRUM_ARRAY(s, astEnergy), kMaxWaveFreqAst));
        default: return kMissingValue;
        }
    case 232: return Result(bin(SPECTRUM_ARRAY(s, velocityEnergy), kMaxWaveFreq));
    case 233: return Result(bin(SPECTRUM_ARRAY(s, pressureEnergy), kMaxWaveFreq));
    case 234: return Result(bin(SPECTRUM_ARRAY(s, astEnergy), kMaxWaveFreqAst));
    case 235: return Result(bin(SPECTRUM_ARRAY(s, direction), kMaxWaveFreq));
    case 236: return Result(bin(SPECTRUM_ARRAY(s, spread), kMaxWaveFreq));
    case 238: return Result(p.Tz);
    case 239: return Result(p.Hmean);
    case 241: return Result(p.meanAstDistanceIce);
    default: return kMissingValue;
    }
}

// ---- The current burst -------------------------------------------------------------------------

BOOL CBurstTSDoc::ReadCurrentBurst()
{
    CMemMapFile* map = MapFile();
    if (!map)
        return FALSE;
    MappingGuard guard{*map, false};
    const BYTE* base = map->Lock();
    const size_t size = static_cast<size_t>(map->GetViewSize());
    CQlDataBuffer scanner(base, size);
    // The index is filled by the series build, so it is empty before that, and a current burst
    // outside it is refused. An offset of 0 marks a slot that no burst reached.
    if (m_currentBurst < 0 || static_cast<size_t>(m_currentBurst) >= m_burstIndex.size())
        return FALSE;
    const uint64_t offset = m_burstIndex[static_cast<size_t>(m_currentBurst)];
    if (offset == 0 || !scanner.SetPosition(static_cast<size_t>(offset)))
        return FALSE;
    return DecodeBurst(scanner);
}

// Reads on from the scanner's position until the burst ends. The first header starts the burst; a
// second header, or a record of a kind not named here, ends it. Profile and stage records are
// passed over, and data records count only once a header was seen. The result is TRUE even when no
// header turns up, so ProcessCurrentBurst checks for itself whether the burst is complete and
// valid.
BOOL CBurstTSDoc::DecodeBurst(CQlDataBuffer& scanner)
{
    scanner.SetIdFilter(CQlDataBuffer::ANY_RECORD_ID);
    m_resultsMissing = true;
    bool started = false;
    for (const BYTE* rec = scanner.FindNextRecord(); rec; rec = scanner.FindNextRecord()) {
        const size_t left = static_cast<size_t>(GetRecordSize(rec));
        const std::span<const uint8_t> r(rec, left);
        const BYTE id = rec[1];
        switch (id) {
        case REC_WAVE_HEADER:
            if (started)
                return TRUE;
            started = true;
            m_wave->Decode(nullptr, r, TRUE);
            break;
        case REC_DIAG_HEADER: { // a wave header is built in its place
            if (started)
                return TRUE;
            started = true;
            std::array<uint8_t, 60> h{};
            h[0] = rec[0];
            h[1] = REC_WAVE_HEADER;
            // Record sizes are in 16-bit words, and 30 words are the 60 bytes of h. The checksum
            // is worked out last, over the first 29 words, and fills the two bytes left at offset
            // 58; a field written after it would make it wrong.
            bytes::PutU16(h.data(), 2, 30);
            // The copies are made only when the record reaches far enough: 12 + 6 bytes need a
            // size of 18, and 4 + 2 bytes a size of 6. Otherwise the fields stay 0.
            if (left >= 18)
                std::memcpy(h.data() + 4, rec + 12, 6);
            if (left >= 6)
                bytes::PutU16(h.data(), 10, bytes::U16(rec, 4));
            // The next record is only looked at. The position is put back afterwards, so the loop
            // meets that record itself.
            const size_t after = scanner.GetPosition();
            const BYTE* next = scanner.FindNextRecord();
            // The diagnostics data record lends its sensor words only when it holds them.
            if (next && next[1] == REC_DIAG_DATA && GetRecordSize(next) >= 30) {
                std::memcpy(h.data() + 14, next + 14, 10);
                std::memcpy(h.data() + 28, next + 28, 2);
                // Byte 8 is 0 when the diagnostics header was too short or held 0 there; the six
                // bytes from offset 4 then come from the data record.
                if (h[8] == 0)
                    std::memcpy(h.data() + 4, next + 4, 6);
            }
            scanner.SetPosition(after);
            bytes::PutU16(h.data(), 58, RecordChecksum(h.data(), 29));
            m_wave->Decode(nullptr, h, TRUE);
            break;
        }
        case REC_PV_VELOCITY_HEADER:
            if (started)
                return TRUE;
            started = true;
            break;
        case REC_XB3RP_PROFILE:
        case REC_STAGE: break;
        case REC_WAVE_DATA:
        case REC_WAVE_DATA_EXT:
        case REC_WAVE_DATA_CELLS:
            if (started)
                m_wave->Decode(nullptr, r, TRUE);
            break;
        default:
            if (started)
                return TRUE;
            break;
        }
    }
    return TRUE;
}

BOOL CBurstTSDoc::ProcessCurrentBurst()
{
    // Marked missing before the checks, so that an early return does not leave results of an
    // earlier burst looking valid. The burst must already have been decoded into m_wave. The
    // settings are fetched from the workspace on every call, so a change there takes effect with
    // the next request.
    m_resultsMissing = true;
    if (!m_wave->IsBurstComplete() || !m_wave->IsBurstValid())
        return FALSE;
    CWaveProcParam* wp = WorkspaceWaveProcParam();
    if (!wp)
        return FALSE;
    WaveProcPar par{};
    wp->GetProcPar(par);
    m_wave->SetProcessingParameters(par);
    m_wave->ProcessBurst(TRUE);
    m_resultsMissing = !m_wave->IsBurstProcessed();
    return m_resultsMissing ? FALSE : TRUE;
}

int CBurstTSDoc::GetBurstSeries(std::span<const int> ids, const double** times, const float** values)
{
    if (!ReadCurrentBurst() || m_samplesPerBurst <= 0 || ids.empty())
        return 0;
    const int S = m_samplesPerBurst;
    int P = BurstPointCount(S);
    double dt = m_samplePeriod / 86400.0;
    const bool twoDistances = HasAstOption() && !IsXb3rpInstrument();
    // With two distances in a sample, the points double and their spacing halves: 1024 samples one
    // second apart become 2048 points half a second apart, and sample l fills points 2l and 2l +
    // 1. Times are in days, hence the division by 86400.
    if (twoDistances) {
        P *= 2;
        dt /= 2.0;
    }
    const size_t n = ids.size();
    const size_t points = static_cast<size_t>(P);
    if (!Resize(m_times, n * points) || !Resize(m_values, n * points))
        return 0;
    const CWaveDataEx& w = *m_wave;
    const DATE t0 = CSystemTime(w.m_TimeOverride).GetDateMs();
    const int held = std::clamp(w.m_SampleCount, 0, kMaxWaveSamples);
    size_t f = 0;
    // The loop ends with the samples held or with the room for points, whichever comes first, so a
    // long burst is cut at its end and not thinned out.
    for (int l = 0; l < held && f < points; ++l) {
        for (size_t k = 0; k < n; ++k) {
            m_times[k * points + f] = t0 + static_cast<double>(f) * dt;
            m_values[k * points + f] = GetSubsetValue(l, ids[k]);
        }
        ++f;
        if (twoDistances && f < points) {
            const WaveSampleEntry& s = w.m_Samples[l];
            for (size_t k = 0; k < n; ++k) {
                m_times[k * points + f] = t0 + static_cast<double>(f) * dt;
                // Only the AST distance has a second value in a sample. The other ids get a
                // missing value at this point, which keeps the curves equally long and on the same
                // times.
                m_values[k * points + f] = ids[k] == GQ_AST_DISTANCE && s.m_AstQuality != 0
                                               ? static_cast<float>(s.m_AstDistance2)
                                               : kMissingValue;
            }
            ++f;
        }
    }
    // The corrected distances exist only after processing, so they are written over their column
    // here. If processing fails, the values from the loop above remain.
    if (HasAstOption() && ProcessCurrentBurst()) {
        const float* series = m_wave->m_PreProcess[m_wave->m_Setup.m_SuvMode ? 1 : 0].astSeries;
        const size_t length = std::size(m_wave->m_PreProcess[0].astSeries);
        for (size_t k = 0; k < n; ++k)
            if (ids[k] == GQ_CORRECTED_AST)
                for (size_t i = 0; i < points && i < length; ++i)
                    m_values[k * points + i] = series[i];
    }
    if (f == 0)
        return 0;
    // Points beyond the last sample still get a time but no value. This runs after the corrected
    // distances were copied, and so ends that curve at the same point as the others.
    for (size_t i = f; i < points; ++i)
        for (size_t k = 0; k < n; ++k) {
            m_times[k * points + i] = t0 + static_cast<double>(i) * dt;
            m_values[k * points + i] = kMissingValue;
        }
    if (times)
        *times = m_times.data();
    if (values)
        *values = m_values.data();
    return P;
}

int CBurstTSDoc::GetSpectra(std::span<const int> ids, const float** frequencies, const float** values)
{
    // Nothing is kept between requests: the burst is read again.
    if (ids.empty() || !ReadCurrentBurst() || !ProcessCurrentBurst())
        return 0;
    const CWaveProcParam* wp = WorkspaceWaveProcParam();
    const CWaveDataEx& w = *m_wave;
    const int normal = std::clamp(w.m_FreqCount, 0, kMaxWaveFreq);
    const int ast = std::clamp(w.m_AstFreqCount, 0, kMaxWaveFreqAst);
    // The curves share one length, and the method decides which band gives it. With 48 common and
    // 98 AST frequencies, the AST method makes 98 points, and a pressure curve then has 48 values
    // followed by 50 missing ones at the AST frequencies.
    const int m = wp && wp->m_Method == WAVE_METHOD_MLM_AST ? ast : normal;
    const size_t n = ids.size();
    const size_t bins = static_cast<size_t>(m);
    if (!Resize(m_frequencies, n * bins) || !Resize(m_values, n * bins))
        return 0;
    // This flag spoils the AST spectrum as a whole; the other spectra of the burst are still
    // given.
    const bool astOut = (w.m_WavePar.errorFlags & WAVE_ERR_AST_OUT_OF_BOUNDS) != 0;
    for (size_t i = 0; i < bins; ++i) {
        const int bi = static_cast<int>(i);
        for (size_t k = 0; k < n; ++k) {
            float& freq = m_frequencies[k * bins + i];
            float& v = m_values[k * bins + i];
            if (ids[k] == GQ_AST_SPECTRUM) {
                freq = w.m_AstFreqAxis[i];
                v = astOut ? kMissingValue : GetSubsetValue(bi, GQ_AST_SPECTRUM);
            } else if (bi < normal) {
                freq = w.m_FreqAxis[i];
                v = GetSubsetValue(bi, ids[k]);
                // Spreads over 100 are left out of the curve.
                if (ids[k] == GQ_SPREAD_SPECTRUM && v > 100.0f)
                    v = kMissingValue;
            } else {
                freq = w.m_AstFreqAxis[i];
                v = kMissingValue;
            }
        }
    }
    if (frequencies)
        *frequencies = m_frequencies.data();
    if (values)
        *values = m_values.data();
    return m;
}

int CBurstTSDoc::FillDirectionalSpectrum(int d, int id, bool energyWeighted, float* scale,
                                         const float** frequencies, const float** directions, const float** values)
{
    // Fills a grid of m frequencies by d directions, direction after direction: with 48
    // frequencies, direction 2 and frequency 5 meet at 2 * 48 + 5 = 101. Directions are 10 apart,
    // so 37 rows run from 0 to 360. With energyWeighted set, the values are taken as they are and
    // the id plays no part; otherwise they are multiplied by the energy of the id's spectrum.
    // m_wave must hold a processed burst.
    const CWaveDataEx& w = *m_wave;
    const int m = std::clamp(w.m_FreqCount, 0, kMaxWaveFreq);
    const int c = std::clamp(w.m_ProcPar.numDirections, 1, kWaveDirections);
    if (d < 1)
        return 0;
    const size_t rows = static_cast<size_t>(d);
    const size_t total = static_cast<size_t>(m) * rows;
    if (!Resize(m_frequencies, total) || !Resize(m_directions, total) || !Resize(m_values, total))
        return 0;
    const bool astOut = (w.m_WavePar.errorFlags & WAVE_ERR_AST_OUT_OF_BOUNDS) != 0;
    double g = 0.0;
    for (int i = 0; i < m; ++i) {
        const float freq = w.m_FreqAxis[i];
        double energy = 1.0;
        if (!energyWeighted) {
            if (id == GQ_AST_SPECTRUM)
                energy = astOut ? kMissingValue : PackedFloat(SPECTRUM_ARRAY(w.m_Spectrum, astEnergy), i);
            else if (id == GQ_VELOCITY_SPECTRUM)
                energy = PackedFloat(SPECTRUM_ARRAY(w.m_Spectrum, velocityEnergy), i);
            else
                energy = PackedFloat(SPECTRUM_ARRAY(w.m_Spectrum, pressureEnergy), i);
        }
        for (size_t j = 0; j < rows; ++j) {
            const size_t at = j * static_cast<size_t>(m) + static_cast<size_t>(i);
            m_frequencies[at] = freq;
            m_directions[at] = static_cast<float>(10.0 * static_cast<double>(j));
            double v = 1e-7;
            // At and above the cutoff frequency there is no direction to show, and the cell keeps
            // the small floor value.
            if (w.m_WavePar.dirCutoffFrequency > freq) {
                // One row: column 0; else rows spread over the library's directions.
                const int column = DirectionColumn(static_cast<int>(j), c, d);
                const WaveDirSpectrum& ds = energyWeighted ? w.m_DirSpectrumEnergy : w.m_DirSpectrum;
                v = ds.values[i][column] * (energyWeighted ? 1.0 : energy);
                // The negated test catches zero, negative values and those that are not a number.
                // A missing energy is negative and so ends here too, which keeps the grid positive
                // throughout.
                if (!(v > 0.0))
                    v = 1e-7;
            }
            // The product is a double and may exceed what a float can hold, so it is capped. An
            // infinite value is stored as the cap but kept out of g, where it would spoil the
            // contour step.
            m_values[at] = static_cast<float>(std::min<double>(v, std::numeric_limits<float>::max()));
            if (std::isfinite(v))
                g = std::max(g, v);
        }
    }
    if (scale)
        *scale = static_cast<float>(DirectionalScaleStep(m, g, d));
    if (frequencies)
        *frequencies = m_frequencies.data();
    if (directions)
        *directions = m_directions.data();
    if (values)
        *values = m_values.data();
    return m;
}

int CBurstTSDoc::GetDirectionalSpectrum(int d, int id, float* scale, const float** frequencies,
                                        const float** directions, const float** values)
{
    if (!ReadCurrentBurst() || !ProcessCurrentBurst())
        return 0;
    const CWaveDataEx& w = *m_wave;
    const int err = w.m_WavePar.errorFlags;
    // Processing may finish and still mark its results as unreliable; no spectrum is given then,
    // and the caller's pointers stay untouched.
    if (err & (WAVE_ERR_UNRELIABLE | WAVE_ERR_NEVER_PROCESSED))
        return 0;
    if (id == GQ_AST_SPECTRUM && ((w.m_ProcPar.method != WAVE_METHOD_SUV && w.m_ProcPar.method != WAVE_METHOD_MLM_AST) ||
                                  (err & WAVE_ERR_AST_OUT_OF_BOUNDS)))
        return 0;
    return FillDirectionalSpectrum(d, id, false, scale, frequencies, directions, values);
}

// ---- Processed wave document -------------------------------------------------------------------

BOOL CBurstTSProcDoc::DecodeProcessedBurst(CQlDataBuffer& scanner)
{
    // A parameter record opens a processed burst, and the records after it belong to it as long as
    // they carry the same time. The filter is therefore narrow for the first search and open for
    // the rest. On return the scanner stands at the record that follows, so repeated calls walk
    // the file burst by burst, as BuildSpectrogram does.
    scanner.SetIdFilter(REC_WAVE_PARAMS);
    const BYTE* rec = scanner.FindNextRecord();
    m_resultsMissing = true;
    if (!rec)
        return FALSE;
    m_resultsMissing =
        !m_wave->Decode(nullptr, std::span<const uint8_t>(rec, static_cast<size_t>(GetRecordSize(rec))), TRUE);
    const CSystemTime burst(m_wave->m_TimeOverride);
    scanner.SetIdFilter(CQlDataBuffer::ANY_RECORD_ID);
    for (;;) {
        const size_t before = scanner.GetPosition();
        const BYTE* next = scanner.FindNextRecord();
        if (!next)
            break;
        const CSystemTime t = GetRecordTime(next);
        if (t.IsEmpty() || t != burst) {
            // The record that ends the burst may open the next one: read it again.
            scanner.SetPosition(before);
            break;
        }
        m_wave->Decode(nullptr, std::span<const uint8_t>(next, static_cast<size_t>(GetRecordSize(next))), TRUE);
    }
    // Success depends on a spectrum having been decoded. A burst without one gives FALSE, which
    // also ends the loop in BuildSpectrogram.
    return m_wave->m_Spectrum.validMask != 0 ? TRUE : FALSE;
}

BOOL CBurstTSProcDoc::ReadProcessedBurst()
{
    // Finds the burst as ReadCurrentBurst does, but its results come from the file's own records
    // and are not worked out from samples.
    if (m_burstIndex.empty())
        return FALSE;
    CMemMapFile* map = MapFile();
    if (!map)
        return FALSE;
    MappingGuard guard{*map, false};
    const BYTE* base = map->Lock();
    CQlDataBuffer scanner(base, static_cast<size_t>(map->GetViewSize()));
    if (m_currentBurst < 0 || static_cast<size_t>(m_currentBurst) >= m_burstIndex.size())
        return FALSE;
    const uint64_t offset = m_burstIndex[static_cast<size_t>(m_currentBurst)];
    if (offset == 0 || !scanner.SetPosition(static_cast<size_t>(offset)))
        return FALSE;
    return DecodeProcessedBurst(scanner);
}

// Works on the burst in m_wave, so a burst must have been read first. A negative kind stands for
// the spectrum type of the workspace's settings; without a workspace the settings are all zero.
BOOL CBurstTSProcDoc::PrepareDirectionalSpectra(int kind)
{
    CWaveProcParam* wp = WorkspaceWaveProcParam();
    WaveProcPar par{};
    if (wp)
        wp->GetProcPar(par);
    m_wave->SetProcessingParameters(par);
    m_wave->ComputeDirectionalSpectra(kind < 0 ? par.spectrumType : kind);
    return TRUE;
}

// Needed before direction or spread values are read in BuildSpectrogram; the other spectra are
// used there as they were decoded.
BOOL CBurstTSProcDoc::PrepareFourierCoefficients()
{
    CWaveProcParam* wp = WorkspaceWaveProcParam();
    WaveProcPar par{};
    if (wp)
        wp->GetProcPar(par);
    m_wave->SetProcessingParameters(par);
    m_wave->SetFourierCoefficients();
    return TRUE;
}

int CBurstTSProcDoc::GetSpectra(std::span<const int> ids, const float** frequencies, const float** values)
{
    if (ids.empty() || !ReadProcessedBurst() || !PrepareDirectionalSpectra(-1))
        return 0;
    const CWaveProcParam* wp = WorkspaceWaveProcParam();
    if (!wp || !(wp->m_FreqStep > 0.0))
        return 0; // no frequency step: no spectrum
    const double step = wp->m_FreqStep;
    // Here c is the index of the last common frequency, and m is the number of points. From 0.02
    // to 0.49 in steps of 0.01, c is 47. An AST band up to 0.99 makes m 98, and points 48 to 97 of
    // the other ids are then missing.
    const int c = RoundCount((wp->m_EndFreq - wp->m_StartFreq) / step);
    const int m = wp->m_Method == WAVE_METHOD_MLM_AST
                      ? RoundCount((wp->m_AstEndFreq - wp->m_AstStartFreq) / step) + 1
                      : c + 1;
    // More points than the AST arrays hold, or a band that ends before it starts, give no
    // spectrum.
    if (m <= 0 || m > kMaxWaveFreqAst)
        return 0;
    const size_t n = ids.size();
    const size_t bins = static_cast<size_t>(m);
    if (!Resize(m_frequencies, n * bins) || !Resize(m_values, n * bins))
        return 0;
    const bool astOut = (m_wave->m_WavePar.errorFlags & WAVE_ERR_AST_OUT_OF_BOUNDS) != 0;
    for (size_t k = 0; k < n; ++k) {
        for (int i = 0; i < m; ++i) {
            const size_t at = k * bins + static_cast<size_t>(i);
            if (ids[k] == GQ_AST_SPECTRUM) {
                // The frequencies are calculated from the workspace's settings and not taken from
                // the burst, so these settings must match the ones the file was processed with.
                m_frequencies[at] = static_cast<float>(wp->m_AstStartFreq + i * step);
                m_values[at] = astOut ? kMissingValue : GetSubsetValue(i, GQ_AST_SPECTRUM);
            } else if (i <= c) {
                m_frequencies[at] = static_cast<float>(wp->m_StartFreq + i * step);
                float v = GetSubsetValue(i, ids[k]);
                if (ids[k] == GQ_SPREAD_SPECTRUM && v > 100.0f)
                    v = kMissingValue;
                m_values[at] = v;
            } else {
                m_frequencies[at] = static_cast<float>(wp->m_AstStartFreq + i * step);
                m_values[at] = kMissingValue;
            }
        }
    }
    if (frequencies)
        *frequencies = m_frequencies.data();
    if (values)
        *values = m_values.data();
    return m;
}

int CBurstTSProcDoc::GetDirectionalSpectrum(int d, int id, float* scale, const float** frequencies,
                                            const float** directions, const float** values)
{
    if (!ReadProcessedBurst())
        return 0;
    // The flags and the method are tested after this call, which also hands the workspace's
    // settings to m_wave; m_ProcPar below therefore speaks of those settings.
    PrepareDirectionalSpectra(id == GQ_PRESSURE_SPECTRUM ? 0 : id == GQ_VELOCITY_SPECTRUM ? 1 : 3);
    const int err = m_wave->m_WavePar.errorFlags;
    if (err & (WAVE_ERR_UNRELIABLE | WAVE_ERR_NEVER_PROCESSED))
        return 0;
    const int method = m_wave->m_ProcPar.method;
    if (id == GQ_AST_SPECTRUM &&
        ((method != WAVE_METHOD_SUV && method != WAVE_METHOD_MLM_AST) || (err & WAVE_ERR_AST_OUT_OF_BOUNDS)))
        return 0;
    return FillDirectionalSpectrum(d, id, true, scale, frequencies, directions, values);
}

// Writes bins b to e of the bursts between two times as columns into the caller's arrays and
// returns the number of columns. Column C starts at C * rowStride and has its time in times[C].
// The steps ts and cs thin out slots and bins. Rows of a column for which no bin is left keep what
// the caller had put there.
int CBurstTSProcDoc::BuildSpectrogram(int id, int b, int e, const CSystemTime& from, const CSystemTime& to,
                                      double ts, double cs, std::span<double> times, std::span<float> values,
                                      int rowStride)
{
    if (m_expectedBursts <= 0 || rowStride < 1 || from.IsEmpty() || to.IsEmpty())
        return 0;
    const int B = std::max(GetBurstInterval(), 1);
    CMemMapFile* map = MapFile();
    if (!map)
        return 0;
    MappingGuard guard{*map, false};
    const BYTE* base = map->Lock();
    CQlDataBuffer scanner(base, static_cast<size_t>(map->GetViewSize()));
    const int64_t seconds = to.DiffSeconds(from);
    if (seconds < 0)
        return 0;
    // Both ends of the span count: 24 hours at an interval of 3600 s make 25 slots.
    const int64_t S = seconds / B + 1;
    ts = Step(ts);
    cs = Step(cs);
    // A burst at the segment's first instant is the first slot's: the search starts just before.
    CSystemTime before = from;
    if (!before.AddMilliseconds(-1) || !scanner.FindWaveParamsAfter(before))
        return 0;
    IProgressSink& progress = Progress();
    progress.Progress(0);
    const size_t stride = static_cast<size_t>(rowStride);
    const bool gapsShown = m_viewSettings.m_ShowDataGaps != 0;
    int64_t M = 0, C = 0, lastPercent = 0;
    CSystemTime J = from;

    // Writes one column: gap columns hold -99999 with gaps shown, else the burst at hand's
    // negative values and 0.
    auto column = [&](double time, bool gap) {
        // Full arrays end the whole scan: the false result goes into room, which both loops test.
        if (static_cast<size_t>(C) >= times.size() || (static_cast<size_t>(C) + 1) * stride > values.size())
            return false;
        times[static_cast<size_t>(C)] = time;
        float* out = values.data() + static_cast<size_t>(C) * stride;
        double largest = 0.0;
        // The largest value is sought over the whole bin range, including bins that cs leaves out,
        // so thinning does not change the normalised values. Without a positive value the divisor
        // is 1, which avoids a division by zero.
        if (!gap && id == GQ_SPECTRUM_NORMALISED)
            for (int i = 0; i <= e - b; ++i)
                largest = std::max<double>(largest, GetSubsetValue(b + i, id));
        if (!(largest > 0.0))
            largest = 1.0;
        size_t row = 0;
        for (int i = 0; i <= e - b && row < stride; ++i) {
            // Row r takes the first bin at or after r * cs, rounded. With cs = 1.4 the limits are
            // 0, 1, 3, 4 and 6, and these are the bins written.
            if (i < CheckedRoundToInt<int64_t>(static_cast<float>(static_cast<double>(row) * cs)))
                continue;
            const float v = GetSubsetValue(b + i, id);
            if (gap)
                out[row] = gapsShown ? kMissingValue : (v < 0.0f ? v : 0.0f);
            else
                out[row] = v > 0.0f ? static_cast<float>(id == GQ_SPECTRUM_NORMALISED ? v / largest : v) : 0.0f;
            ++row;
        }
        ++C;
        return true;
    };

    bool room = true;
    while (room && DecodeProcessedBurst(scanner)) {
        if (id == GQ_DIRECTION_SPECTRUM || id == GQ_SPREAD_SPECTRUM)
            PrepareFourierCoefficients();
        const CSystemTime t(m_wave->m_TimeOverride);
        // The burst belongs to the slot it falls in, [J, J + B): the slots before it that no
        // burst took are gaps. (A burst later than its slot's start is still that slot's.)
        while (room && M < S && t.DiffSeconds(J) >= B) {
            // A slot gets a column once it reaches C * ts, rounded, and this also keeps a burst's
            // own slot from turning into a gap. With ts = 1, a burst in slot 0 leaves C at 1, so
            // when the next one falls in slot 3, slot 0 is passed over, slots 1 and 2 become gaps,
            // and the burst follows as column 3.
            if (M >= CheckedRoundToInt<int64_t>(static_cast<float>(static_cast<double>(C) * ts)))
                room = column(J.GetDateMs(), true);
            ++M;
            J = from;
            J.AddSeconds(M * B);
        }
        // A burst past the segment has by now turned the remaining slots into gaps. When the file
        // ends sooner, those slots get no columns and the result is smaller.
        if (!room || M >= S)
            break;
        // A second burst in the same slot fails this test, as C has moved on while M has not, so
        // the first one keeps the column.
        if (M >= CheckedRoundToInt<int64_t>(static_cast<float>(static_cast<double>(C) * ts)))
            room = column(t.GetDateMs(), false);
        const int64_t p = M * 100 / S;
        if (p > lastPercent) {
            lastPercent = p;
            progress.Progress(static_cast<int>(p));
        }
    }
    progress.Progress(100);
    return static_cast<int>(C);
}
