// The processing run of the workspace document: the raw data file, scanned once in file order,
// into the processed binary file. The file is built beside its target and put in place only
// when every record is written, so a failed run leaves an earlier processed file as it was.
#include "workspace/PelmiraGUIDoc.h"

#include "workspace/DayCount.h"
#include "workspace/InputFileChecks.h"
#include "workspace/RecordSetups.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/StrFormat.h"
#include "processing/ProcessedRecords.h"
#include "records/MemMapFile.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

static_assert(sizeof(CurrentQualityFlags) == skb::kQualityFlagsBytes);
static_assert(sizeof(CurrentQualityResult) == skb::kQualityResultBytes);

// The records of a mapped file in file order, found by a thread of its own ahead of the run: the
// scan's checksums and the first reads of the file's pages go on while the run processes what
// was found. The same scanner finds them as the run would itself (and does, on the run's thread,
// where no thread can be started); the finder stays a bounded stretch ahead.
class CRecordsAhead {
public:
    CRecordsAhead(const BYTE* view, size_t size) : m_scanner(view, size)
    {
        try {
            m_thread = std::thread(&CRecordsAhead::Find, this);
        } catch (const std::system_error&) {
            m_inline = true;
        }
    }
    ~CRecordsAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    CRecordsAhead(const CRecordsAhead&) = delete;
    CRecordsAhead& operator=(const CRecordsAhead&) = delete;

    // The next record, with the scanner's position after it; nullptr at the end.
    const BYTE* Next(size_t& position)
    {
        if (m_inline) {
            const BYTE* r = m_started ? m_scanner.FindNextRecord() : m_scanner.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID);
            m_started = true;
            position = m_scanner.GetPosition();
            return r;
        }
        if (m_next == m_taken.size()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
            if (m_ready.empty())
                return nullptr;
            m_taken = std::move(m_ready.front());
            m_ready.pop_front();
            m_next = 0;
            lock.unlock();
            m_changed.notify_all();
        }
        const Found& f = m_taken[m_next++];
        position = f.position;
        return f.record;
    }

private:
    struct Found {
        const BYTE* record;
        size_t position;
    };
    static constexpr size_t kChunk = 4096;      // records handed over at a time
    static constexpr size_t kChunksAhead = 16;  // chunks the finder may be ahead

    void Find()
    {
        std::vector<Found> chunk;
        chunk.reserve(kChunk);
        for (const BYTE* r = m_scanner.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID);; r = m_scanner.FindNextRecord()) {
            if (r)
                chunk.push_back({r, m_scanner.GetPosition()});
            if (r && chunk.size() < kChunk)
                continue;
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kChunksAhead; });
            if (m_stop)
                return;
            if (!chunk.empty())
                m_ready.push_back(std::move(chunk));
            m_done = r == nullptr;
            lock.unlock();
            m_changed.notify_all();
            if (!r)
                return;
            chunk = {};
            chunk.reserve(kChunk);
        }
    }

    CQlDataBuffer m_scanner; // the finder's own once it runs
    std::thread m_thread;
    bool m_inline = false;  // no thread: the run's thread finds the records
    bool m_started = false; // inline: the first record was looked for
    std::vector<Found> m_taken;
    size_t m_next = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Found>> m_ready; // guarded by the mutex, as are the two below
    bool m_done = false;
    bool m_stop = false;
};

// Where the ensemble's values lie in each current record the run quality-controls.
struct CurrentLayout {
    uint8_t id;
    size_t dataStart;      // first velocity; amplitudes and correlations follow
    size_t errorOffset;    // int16 error word
    size_t analogOffset;   // uint16 analog input 1
    size_t soundSpeedOffset;
    double attitudeScale;  // degrees per count of heading, pitch and roll
    bool unsignedHeading;
    bool correlations;     // correlations follow the amplitudes
};

// The burst velocity record carries its sound speed at 30 and its velocities from 40.
constexpr CurrentLayout kCurrentLayouts[] = {
    {REC_VELOCITY, 30, 10, 12, 16, 0.1, false, false},
    {REC_PROFILE_EXT, 118, 10, 12, 16, 0.1, false, false},
    {REC_PROFILE, 30, 10, 12, 16, 0.1, false, false},
    {REC_LARGE_PROFILE, 118, 10, 12, 16, 0.1, false, false},
    {REC_HR_PROFILE, 54, 12, 30, 16, 0.1, true, true},
    {REC_XB3RP_PROFILE, 54, 12, 30, 16, 0.01, true, true},
    {REC_BURST_VELOCITY, 40, 10, 12, 30, 0.1, false, false},
};

// One layout for each quality-controlled current record and none for any other record.
constexpr bool LayoutsMatchCurrentIds()
{
    for (unsigned id = 0; id <= 0xFF; ++id) {
        size_t n = 0;
        for (const CurrentLayout& l : kCurrentLayouts)
            n += l.id == id ? 1 : 0;
        if (n != (IsQualityControlledCurrentId(id) ? 1u : 0u))
            return false;
    }
    return true;
}
static_assert(LayoutsMatchCurrentIds());

const CurrentLayout* FindCurrentLayout(unsigned id)
{
    for (const CurrentLayout& l : kCurrentLayouts)
        if (l.id == id)
            return &l;
    return nullptr;
}

bool IsBeamCountUsable(int beams) { return beams >= 1 && beams <= FLOWKIT_MAX_BEAMS; }
bool IsCellCountUsable(int cells) { return cells >= 1 && cells <= FLOWKIT_MAX_CELLS; }

// double to float without the undefined conversion of values beyond the float range.
float ToFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isfinite(v))
        v = std::clamp(v, -kMax, kMax);
    return static_cast<float>(v);
}

// What the quality rules take besides the record, fixed for a whole run.
struct CurrentRunSettings {
    const CurrentQualityParams* params;
    int beams;
    int cells;
    int16_t defaultNoise;
    double pressureOffset;
};

// The quality rules over the current record r of size bytes into flags and result, through
// ensemble; every cell rejected when the record does not hold the ensemble the settings give.
void QualityOfRecord(const BYTE* r, size_t size, const CurrentRunSettings& s, CurrentEnsemble& ensemble,
                     CurrentQualityFlags& flags, CurrentQualityResult& result)
{
    const CurrentLayout* layout = FindCurrentLayout(r[1]);
    const int beams = s.beams;
    const int cells = s.cells;

    // Every field the ensemble takes must lie before the record's checksum word.
    bool fits = false;
    if (layout && IsBeamCountUsable(beams) && IsCellCountUsable(cells)) {
        const size_t n = static_cast<size_t>(beams) * static_cast<size_t>(cells);
        const size_t need = layout->dataStart + n * (layout->correlations ? 4 : 3);
        fits = need + 2 <= size;
    }
    if (!fits) {
        // Given no ensemble, the library fills both records with every slot out of use: all
        // cells rejected, no values.
        QLCurrentQuality(s.params, nullptr, &flags, &result);
        return;
    }

    // Each record starts from an empty ensemble: nothing of the record before carries over.
    std::memset(&ensemble, 0, sizeof ensemble);
    using namespace bytes;
    const CurrentLayout& l = *layout;
    const double scale = l.attitudeScale;
    ensemble.errorWord = I16(r, l.errorOffset);
    ensemble.analogInput1 = U16(r, l.analogOffset);
    ensemble.battery = static_cast<float>(U16(r, 14) * 0.1);
    ensemble.soundSpeed = static_cast<float>(U16(r, l.soundSpeedOffset) * 0.1);
    ensemble.heading = static_cast<float>((l.unsignedHeading ? U16(r, 18) : I16(r, 18)) * scale);
    ensemble.pitch = static_cast<float>(I16(r, 20) * scale);
    ensemble.roll = static_cast<float>(I16(r, 22) * scale);
    ensemble.temperature = static_cast<float>(I16(r, 28) * 0.01);
    ensemble.pressure = ToFloat((U8(r, 24) * 65536.0 + U16(r, 26)) / 1000.0 + s.pressureOffset);
    ensemble.orientation = U8(r, 25) & 1;
    const size_t n = static_cast<size_t>(beams) * static_cast<size_t>(cells);
    const size_t amplitudes = l.dataStart + 2 * n;
    const size_t correlations = amplitudes + n;
    // The record's beam rows are the ensemble's rows: little-endian words and bytes, copied as
    // they stand.
    static_assert(std::endian::native == std::endian::little);
    const size_t row = static_cast<size_t>(cells);
    for (int b = 0; b < beams; ++b) {
        const size_t first = static_cast<size_t>(b) * row;
        ensemble.noise[b] = static_cast<uint8_t>(s.defaultNoise & 0xFF);
        std::memcpy(ensemble.velocity[b], r + l.dataStart + 2 * first, 2 * row);
        std::memcpy(ensemble.amplitude[b], r + amplitudes + first, row);
        if (l.correlations)
            std::memcpy(ensemble.correlation[b], r + correlations + first, row);
    }
    QLCurrentQuality(s.params, &ensemble, &flags, &result);
}

// The 0x6A record of a current record at p, exactly ProcessedCurrentRecordBytes bytes; false,
// nothing written, when the record cannot be made.
bool PutProcessedCurrent(std::span<const uint8_t> raw, const CurrentRunSettings& s, const CurrentQualityFlags& flags,
                         const CurrentQualityResult& result, uint8_t* p, size_t size)
{
    return skb::PutProcessedCurrentRecord(
        raw, s.beams, s.cells,
        std::span<const uint8_t, skb::kQualityFlagsBytes>(reinterpret_cast<const uint8_t*>(&flags),
                                                          skb::kQualityFlagsBytes),
        std::span<const uint8_t, skb::kQualityResultBytes>(reinterpret_cast<const uint8_t*>(&result),
                                                           skb::kQualityResultBytes),
        std::span<uint8_t>(p, size));
}

// Bytes that grow without being cleared first: a batch's output, rewritten in every use.
class ByteRun {
public:
    // Room for n more bytes at the end, which Keep then takes.
    uint8_t* Room(size_t n)
    {
        if (n > m_capacity - m_size) {
            const size_t capacity = std::max(m_capacity * 2, m_size + n);
            auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
            if (m_size > 0)
                std::memcpy(grown.get(), m_bytes.get(), m_size);
            m_bytes = std::move(grown);
            m_capacity = capacity;
        }
        return m_bytes.get() + m_size;
    }
    void Keep(size_t n) { m_size += n; }
    void Append(const uint8_t* p, size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(Room(n), p, n);
        m_size += n;
    }
    void Clear() { m_size = 0; }
    const uint8_t* Data() const { return m_bytes.get(); }
    size_t Size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The current records of a run quality-controlled and formatted by worker threads, in batches of
// consecutive records, and written by a thread of its own in file order: each batch's records
// (each followed by its 0x6A record, as the run writes them itself) and then the bytes the run
// put after them (a burst's records). The run's thread walks the file and fills the batches;
// a bounded ring of them keeps the memory small. Only the writing thread touches the file until
// Finish or the end.
class CurrentPipeline {
public:
    CurrentPipeline(unsigned workers, const CurrentRunSettings& settings, AtomicFile& out)
        : m_settings(settings), m_out(out), m_slots(2 * static_cast<size_t>(workers) + 2)
    {
        try {
            m_writer = std::thread(&CurrentPipeline::Write, this);
            for (unsigned i = 0; i < workers; ++i)
                m_workers.emplace_back(&CurrentPipeline::Work, this);
        } catch (const std::system_error&) {
            // With the writer and at least one worker the pipeline runs; else the run does it all.
        }
        m_started = m_writer.joinable() && !m_workers.empty();
        for (Batch& b : m_slots)
            b.records.reserve(kBatchRecords);
    }
    ~CurrentPipeline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        m_written.notify_all();
        m_done.notify_all();
        for (std::thread& t : m_workers)
            t.join();
        if (m_writer.joinable())
            m_writer.join();
    }
    CurrentPipeline(const CurrentPipeline&) = delete;
    CurrentPipeline& operator=(const CurrentPipeline&) = delete;

    // False when no thread could be started: the run then does everything itself.
    bool Started() const { return m_started; }
    // A write failed: the file holds the failure once Finish returns or the pipeline is gone.
    // Memory for a batch ran out: raised on the run's thread, as there.
    bool Failed() const
    {
        if (m_noMemory.load(std::memory_order_relaxed))
            throw std::bad_alloc();
        return m_failed.load(std::memory_order_relaxed);
    }
    // The scanner's position after the last record whose output is written: the run's progress.
    size_t WrittenPosition() const { return m_writtenPosition.load(std::memory_order_relaxed); }

    // A current record, with the scanner's position after it.
    void Add(const BYTE* record, size_t position)
    {
        Batch& b = Open();
        b.records.push_back(record);
        b.position = position;
        if (b.records.size() == kBatchRecords)
            HandOn();
    }
    // The bytes that follow the records added so far; EndBatch then hands them on with them.
    std::vector<uint8_t>& Tail() { return Open().tail; }
    void EndBatch(size_t position)
    {
        if (!m_open)
            return;
        m_slots[m_fillSeq % m_slots.size()].position = position;
        HandOn();
    }
    // Hands on what is open and waits until everything is written; false when a write failed.
    bool Finish(size_t position)
    {
        EndBatch(position);
        std::unique_lock lock(m_mutex);
        m_written.wait(lock, [this] { return m_writeSeq == m_fillSeq || m_stop; });
        return !Failed();
    }

private:
    static constexpr size_t kBatchRecords = 1024;
    struct Batch {
        std::vector<const BYTE*> records;
        std::vector<uint8_t> tail;
        ByteRun bytes;     // the output, made by a worker
        size_t position = 0;
        bool done = false; // guarded by the mutex
    };

    // The batch the run's thread fills: the next slot once the writer has freed it.
    Batch& Open()
    {
        Batch& b = m_slots[m_fillSeq % m_slots.size()];
        if (!m_open) {
            std::unique_lock lock(m_mutex);
            m_written.wait(lock, [this] { return m_fillSeq - m_writeSeq < m_slots.size() || m_stop; });
            lock.unlock();
            b.records.clear();
            b.tail.clear();
            m_open = true;
        }
        return b;
    }
    void HandOn()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_slots[m_fillSeq % m_slots.size()].done = false;
            m_queue.push_back(m_fillSeq++);
        }
        m_open = false;
        m_work.notify_one();
    }

    void Work()
    {
        alignas(64) CurrentQualityFlags flags{};
        alignas(64) CurrentQualityResult result{};
        CurrentEnsemble ensemble{};
        const size_t processed = skb::ProcessedCurrentRecordBytes(m_settings.beams, m_settings.cells);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            if (m_stop)
                return;
            const size_t seq = m_queue.front();
            m_queue.pop_front();
            Batch& b = m_slots[seq % m_slots.size()];
            lock.unlock();
            b.bytes.Clear();
            try {
                for (const BYTE* r : b.records) {
                    const size_t size = static_cast<size_t>(GetRecordSize(r));
                    QualityOfRecord(r, size, m_settings, ensemble, flags, result);
                    b.bytes.Append(r, size);
                    if (processed > 0) {
                        uint8_t* p = b.bytes.Room(processed);
                        if (PutProcessedCurrent(std::span<const uint8_t>(r, size), m_settings, flags, result, p,
                                                processed))
                            b.bytes.Keep(processed);
                    }
                }
                b.bytes.Append(b.tail.data(), b.tail.size());
            } catch (const std::bad_alloc&) {
                // The run's thread raises it in its place; nothing more is written.
                m_noMemory.store(true, std::memory_order_relaxed);
                m_failed.store(true, std::memory_order_relaxed);
            }
            lock.lock();
            b.done = true;
            if (seq == m_writeSeq)
                m_done.notify_one();
        }
    }

    void Write()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_done.wait(lock, [this] { return m_stop || (m_writeSeq < m_fillSeq && m_slots[m_writeSeq % m_slots.size()].done); });
            if (m_stop)
                return;
            const Batch& b = m_slots[m_writeSeq % m_slots.size()];
            lock.unlock();
            // A batch larger than the file's buffer goes from here to the file without a copy,
            // and a failure shows at once; a smaller one goes through the buffer.
            const bool ok = !m_failed.load(std::memory_order_relaxed) && m_out.Write(b.bytes.Data(), b.bytes.Size());
            if (ok)
                m_writtenPosition.store(b.position, std::memory_order_relaxed);
            else
                m_failed.store(true, std::memory_order_relaxed);
            lock.lock();
            ++m_writeSeq;
            m_written.notify_all();
        }
    }

    const CurrentRunSettings m_settings;
    AtomicFile& m_out;
    std::vector<Batch> m_slots;
    size_t m_fillSeq = 0;  // batches handed on; the open one is slot m_fillSeq
    bool m_open = false;   // the run's thread holds the open batch (its own, unguarded)
    std::mutex m_mutex;
    std::condition_variable m_work;    // a batch to work on
    std::condition_variable m_done;    // the batch the writer waits for is done
    std::condition_variable m_written; // a batch was written: its slot is free
    std::deque<size_t> m_queue;        // batches for the workers; guarded, as are the two below
    size_t m_writeSeq = 0;             // batches written
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_noMemory{false};
    std::atomic<size_t> m_writtenPosition{0};
    bool m_started = false;
    std::thread m_writer;
    std::vector<std::thread> m_workers;
};

// The worker threads a run starts: the setting, or when it is 0 the processor's threads less
// those of the run itself, its record finder, the pipeline's writer and the file's own thread
// (at most 8); 0 for none.
unsigned PipelineWorkers(int setting)
{
    if (setting < 0)
        return 0;
    if (setting > 0)
        return static_cast<unsigned>(std::min(setting, 64));
    const unsigned threads = std::thread::hardware_concurrency();
    return threads > 4 ? std::min(threads - 4, 8u) : 0;
}

} // namespace

// ---- Preparation and settings -----------------------------------------------------------------

void CPelmiraGUIDoc::UseProcessedConfigWithoutRawFile()
{
    if (!m_bRawFile) {
        m_rawFileInfo.m_Conf = m_processedFileInfo.m_Conf;
        m_rawFileInfo.m_Config = m_processedFileInfo.m_Config;
    }
}

BOOL CPelmiraGUIDoc::PrepareProcessing()
{
    UseProcessedConfigWithoutRawFile();
    CQlConf& conf = m_rawFileInfo.m_Conf;
    const CConfig& settings = m_rawFileInfo.m_Config;

    m_profileData.SetSetup(MakeCurrentSetup(conf, settings));
    m_sensorData.SetSetup(MakeSensorSetup(conf));
    m_waveDataEx.SetSetup(MakeWaveSetup(conf, settings));
    const int16_t* matrix = m_profileData.m_HeadMatrix;

    WaveProcPar par{};
    m_waveProcParam.GetProcPar(par);
    if (par.method == WAVE_METHOD_MLM_AST && settings.m_AstOption == 0)
        par.method = WAVE_METHOD_MLM;
    m_waveDataEx.SetProcessingParameters(par);

    m_currentDataInfo = CurrentDataInfo{};
    m_currentDataInfo.cells = settings.m_Cells;
    m_currentDataInfo.beams = settings.m_Beams;
    m_currentDataInfo.headFrequency = ToFloat(settings.m_HeadFrequency);
    m_currentDataInfo.instrumentKind = settings.m_Kind;
    m_currentDataInfo.coordSystem = settings.m_CoordinateSystem;
    for (int i = 0; i < 16; ++i)
        m_currentDataInfo.headMatrix[i] = matrix[i];
    m_currentDataInfo.beamAngle = ToFloat(conf.GetBeamAngle());
    m_currentDataInfo.blanking = ToFloat(settings.m_Blanking * 0.01);
    m_currentDataInfo.cellSize = ToFloat(settings.m_CellSize);
    QLSetCurrentDataInfo(&m_currentDataInfo);

    m_profProcParam.GetQualityParams(m_qualityParams);
    return TRUE;
}

BOOL CPelmiraGUIDoc::StoreProcessingSettings(CQlConf& conf)
{
    const CWaveProcParam& w = m_waveProcParam;
    conf.SetWaveProcMethod(w.m_Method);
    conf.SetWaveStartFrequency(w.m_StartFreq);
    conf.SetWaveEndFrequency(w.m_EndFreq);
    conf.SetWaveAstStartFrequency(w.m_AstStartFreq);
    conf.SetWaveAstEndFrequency(w.m_AstEndFreq);
    conf.SetWaveFrequencyStep(w.m_FreqStep);
    conf.SetPressureOffset(w.m_PressureOffset);
    conf.SetCompassOffset(w.m_DirectionOffset);
    conf.SetWaveSpectrumType(w.m_SpectrumType);
    conf.SetWaveSmoothingBins(w.m_AutoSmoothing);
    conf.SetWaveBeamMask(w.m_BeamMask);

    const CProfProcParam& p = m_profProcParam;
    conf.SetEchoSpikeThreshold(p.m_EchoSpikeThreshold);
    conf.SetLowSnrThreshold(p.m_LowSnrThreshold);
    conf.SetVelocityVariationStd(p.m_VelocityVariation);
    conf.SetSidelobeFraction(p.m_SidelobeFactor1);
    conf.SetQcWord348(p.m_SidelobeFactor2);
    conf.SetSidelobeFromBottom(static_cast<WORD>(p.m_SurfaceBottom));
    conf.SetRemoveTiltEnabled(p.m_RemoveTilt);
    conf.SetBeamRejectionEnabled(p.m_BeamSelection);
    conf.SetQcFlag3(p.m_BeamSelection);
    conf.SetSidelobeRejectionEnabled(p.m_SidelobeRejection);
    conf.SetLowSnrRejectionEnabled(p.m_LowSnrRejection);
    conf.SetEchoSpikeRejectionEnabled(p.m_EchoSpikeRejection);
    conf.SetVelocityVariationRejectionEnabled(p.m_VelocityVariationRejection);
    conf.SetQcBeamMask(p.m_BeamMask);
    conf.SetCorrelationThresholdEnabled(p.m_CorrelationCheck);
    conf.SetCorrelationThreshold(p.m_CorrelationThreshold);

    m_defaultNoise = static_cast<int16_t>(GetDefaultNoiseLevel(conf.GetInstrumentType(), conf.GetHeadFrequency()));
    return TRUE;
}

// ---- The run ----------------------------------------------------------------------------------

namespace {

// The processed file a run replaces, held open across the rename: its pages and blocks are freed
// when the last descriptor closes, which for a large file takes seconds and is left to a thread
// that does it while no file is written.
class ReplacedFile {
public:
    explicit ReplacedFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void FreeAfterwards()
    {
        if (m_fd < 0)
            return;
        AtomicFile::CloseWhenIdle(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

BOOL CPelmiraGUIDoc::ProcessDataFile()
{
    if (m_strProcessedFilePath.empty())
        return FALSE;
    if (!m_strRawFilePath.empty() && NameSameFile(m_strRawFilePath, m_strProcessedFilePath)) {
        m_pNotices->Notice(StrPrintf("The processed file %s would replace the raw data file it is made from.",
                                     m_strProcessedFilePath.c_str()),
                           NOTICE_ERROR);
        return FALSE;
    }

    PrepareProcessing();
    // The ensemble and the quality records hold at most 4 beams of 128 cells.
    if (!IsBeamCountUsable(m_currentDataInfo.beams) || !IsCellCountUsable(m_currentDataInfo.cells)) {
        m_pNotices->Notice(StrPrintf("%s cannot be processed: its settings give %d beams and %d cells, processing "
                                     "takes 1 to 4 beams and 1 to 128 cells.",
                                     m_strRawFilePath.c_str(), static_cast<int>(m_currentDataInfo.beams),
                                     static_cast<int>(m_currentDataInfo.cells)),
                           NOTICE_ERROR);
        return FALSE;
    }

    // The raw file is mapped before the processed file is started, so that a raw file that
    // cannot be read leaves an earlier processed file alone.
    CMemMapFile map;
    errno = 0;
    if (!map.Open(m_strRawFilePath)) {
        const int err = errno;
        ReportFailure(StrPrintf("Processing stopped: cannot read %s: %s", m_strRawFilePath.c_str(),
                                InputFileErrorText(m_strRawFilePath, err).c_str()),
                      err);
        return FALSE;
    }
    const BYTE* view = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    // The shell refuses a file whose header does not read when it is opened; the run refuses it
    // itself, so that no caller makes a processed file without a measurement.
    if (!HasReadableHeader(view, size)) {
        m_pNotices->Notice(m_strRawFilePath + "\r" + kInvalidHeaderText, NOTICE_ERROR);
        return FALSE;
    }

    AtomicFile out;
    if (!out.Open(m_strProcessedFilePath)) {
        ReportFailure("Processing stopped: " + out.Error(), out.ErrorCode());
        return FALSE;
    }
    // The processed file is several times the raw one: the system copies each full buffer of it
    // while the run fills the next (without the thread the run writes it itself).
    out.WriteBehind();
    uint64_t taken = 0;
    bool processedInput = false;
    const BOOL scanned = RunOnView(view, size, out, taken, processedInput);
    // A raw file cut short by another program while it was mapped reads as zeros past the cut:
    // the result would be incomplete, so the run fails and the earlier processed file stays.
    const bool damaged = map.IsDamaged();
    map.Unlock();
    map.Close();
    if (damaged) {
        out.Discard();
        ReportFailure(StrPrintf("Processing stopped: the raw data file %s changed or could not be read while it "
                                "was processed.",
                                m_strRawFilePath.c_str()),
                      EIO);
        return FALSE;
    }
    // A processed file given as the raw one would lose its wave results.
    if (processedInput) {
        out.Discard();
        m_pNotices->Notice(m_strRawFilePath + "\r" + kInvalidFileTypeText, NOTICE_ERROR);
        return FALSE;
    }
    // A span that takes no record would leave a processed file of the configuration alone in
    // place of the one there.
    if (scanned && taken == 0) {
        out.Discard();
        m_pNotices->Notice(std::string(kNoRecordsInSpanText) + "\r" + m_strRawFilePath, NOTICE_WARNING);
        return FALSE;
    }
    ReplacedFile replaced(m_strProcessedFilePath);
    if (!scanned || !out.Commit()) {
        ReportFailure("Processing stopped: " + out.Error(), out.ErrorCode());
        out.Discard();
        return FALSE;
    }
    replaced.FreeAfterwards();
    m_bProcessedFile = true;
    return TRUE;
}

double CPelmiraGUIDoc::ProgressScale(uint64_t mappedSize) const
{
    const bool known = !m_fileFirstTime.IsEmpty() && !m_fileLastTime.IsEmpty() && !m_segmentStart.IsEmpty() &&
                       !m_segmentEnd.IsEmpty();
    return ScaledProgressBytes(mappedSize, known, m_fileFirstTime.GetDateMs(), m_fileLastTime.GetDateMs(),
                               m_segmentStart.GetDateMs(), m_segmentEnd.GetDateMs());
}

// The processed file's head: the configuration records with the processing settings stored
// in them, and the configuration's text record when the raw file has one.
void CPelmiraGUIDoc::WriteConfigurationRecords(AtomicFile& out)
{
    CQlConf& conf = m_rawFileInfo.m_Conf;
    StoreProcessingSettings(conf);
    conf.GetConfigRecords(m_hardwareConfig, m_headConfig, m_userConfig);
    out.Write(m_hardwareConfig.data(), m_hardwareConfig.size());
    out.Write(m_headConfig.data(), m_headConfig.size());
    out.Write(m_userConfig.data(), m_userConfig.size());
    const std::vector<BYTE>& text = m_rawFileInfo.GetConfigText();
    if (text.size() > kStringRecordTextOffset) {
        const size_t n = bytes::U16(text.data(), kStringRecordLengthOffset) + kStringRecordTextOffset;
        out.Write(text.data(), std::min(n, text.size()));
    }
}

BOOL CPelmiraGUIDoc::RunOnView(const BYTE* view, size_t size, AtomicFile& out, uint64_t& taken, bool& processedInput)
{
    const double scale = ProgressScale(size);
    m_pProgress->Progress(0);

    WriteConfigurationRecords(out);

    const CSystemTime spanStart = m_rawFileInfo.GetFirstTime();
    const CSystemTime spanEnd = m_rawFileInfo.GetLastTime();
    std::optional<CurrentPipeline> pipeline;
    if (const unsigned workers = PipelineWorkers(m_processingWorkers); workers > 0) {
        const CurrentRunSettings settings{&m_qualityParams, m_currentDataInfo.beams, m_currentDataInfo.cells,
                                          m_defaultNoise, m_profProcParam.m_PressureOffset};
        pipeline.emplace(workers, settings, out);
        if (!pipeline->Started())
            pipeline.reset();
    }
    size_t position = 0;   // the scanner's position after the record
    // A burst's records follow the current records before it: with the pipeline they end its
    // open batch.
    std::vector<uint8_t> burst;
    const auto writeBurst = [&] {
        std::vector<uint8_t>& bytes = pipeline ? pipeline->Tail() : burst;
        ProcessWaveBurst(bytes);
        if (pipeline) {
            pipeline->EndBatch(position);
        } else {
            out.Write(bytes.data(), bytes.size());
            bytes.clear();
        }
    };
    uint64_t reported = 0; // last progress percentage reported
    const auto report = [&](size_t at) {
        const uint64_t p = CheckedFloatToInt<uint64_t>(static_cast<double>(at) * 100.0 / scale);
        if (p > reported) {
            m_pProgress->Progress(static_cast<int>(std::min<uint64_t>(p, INT_MAX)));
            reported = p;
        }
    };
    CRecordsAhead records(view, size);
    uint64_t headers = 0;  // burst headers taken so far
    uint64_t samples = 0;  // sample records given to the open burst
    for (const BYTE* r = records.Next(position); r; r = records.Next(position)) {
        if (pipeline ? pipeline->Failed() : !out.Error().empty())
            return FALSE;
        const unsigned id = r[1];
        if (IsRecordOfProcessing(id)) {
            processedInput = true;
            return FALSE;
        }
        if (!IsDataRecordId(id))
            continue;
        const std::span<const uint8_t> record(r, static_cast<size_t>(GetRecordSize(r)));
        if (HasRecordClockId(id)) {
            // The clock and its milliseconds need 12 bytes.
            if (record.size() < 12)
                continue;
            if (!IsInDataSpan(GetRecordTime(r), spanStart, spanEnd)) {
                // A burst header outside the span still ends the open burst, and its samples
                // belong to no burst taken.
                if (id == REC_WAVE_HEADER) {
                    if (headers > 0 && samples > 0)
                        writeBurst();
                    headers = 0;
                    samples = 0;
                }
                continue;
            }
            ++taken;
        }

        if (IsQualityControlledCurrentId(id)) {
            if (pipeline)
                pipeline->Add(r, position);
            else
                ProcessCurrentRecord(r, out);
        } else if (id == REC_WAVE_HEADER) {
            if (headers > 0 && samples > 0)
                writeBurst();
            m_waveDataEx.Decode(nullptr, record, TRUE);
            ++headers;
            samples = 0;
        } else if (id == REC_WAVE_DATA || id == REC_WAVE_DATA_EXT || id == REC_WAVE_DATA_CELLS) {
            if (headers > 0) {
                m_waveDataEx.Decode(nullptr, record, TRUE);
                ++samples;
            }
        }

        // With the pipeline, the part written: a run that fails at a write stops short of 100.
        report(pipeline ? pipeline->WrittenPosition() : position);
    }
    if (headers > 0 && samples > 0)
        writeBurst();
    if (pipeline) {
        if (!pipeline->Finish(position))
            return FALSE;
        report(position);
    }
    m_pProgress->Progress(100);
    return out.Error().empty() ? TRUE : FALSE;
}

// ---- Current records --------------------------------------------------------------------------

BOOL CPelmiraGUIDoc::ProcessCurrentRecord(const BYTE* r, AtomicFile& out)
{
    if (!r)
        return FALSE;
    const size_t size = static_cast<size_t>(GetRecordSize(r));
    const CurrentRunSettings settings{&m_qualityParams, m_currentDataInfo.beams, m_currentDataInfo.cells,
                                      m_defaultNoise, m_profProcParam.m_PressureOffset};
    QualityOfRecord(r, size, settings, m_ensemble, m_qualityFlags, m_qualityResult);
    const BOOL raw = WriteRawRecord(r, out);
    const BOOL processed = WriteProcessedCurrent(std::span<const uint8_t>(r, size), out);
    return raw && processed ? TRUE : FALSE;
}

// ---- Wave bursts ------------------------------------------------------------------------------

BOOL CPelmiraGUIDoc::ProcessWaveBurst(std::vector<uint8_t>& out)
{
    // Only a burst that is complete now is processed; the results of an earlier burst stay in
    // the record after an incomplete one and must not be written again.
    if (!m_waveDataEx.IsBurstComplete() || !m_waveDataEx.IsBurstValid())
        return FALSE;
    m_waveDataEx.ProcessBurst(FALSE);
    if (!m_waveDataEx.IsBurstProcessed())
        return FALSE;

    BcdClock clock{};
    SystemTimeToBcdClock(clock, m_waveDataEx.m_HeaderTime);
    WriteWaveParameters(clock, out);
    WriteBandEstimates1(clock, out);
    WriteBandEstimates2(clock, out);
    for (int kind : {0, 1, 3})
        WriteEnergySpectrum(clock, kind, out);
    WriteDistanceSeries(clock, out);
    WriteFourierSpectrum(clock, out);
    return TRUE;
}

// ---- Writers ----------------------------------------------------------------------------------

namespace {

skb::StoredBands StoredBandsOf(const CQlConf& conf)
{
    skb::StoredBands b;
    b.start = CheckedRoundToInt<uint16_t>(conf.GetWaveStartFrequency() * 1000.0);
    b.end = CheckedRoundToInt<uint16_t>(conf.GetWaveEndFrequency() * 1000.0);
    b.step = CheckedRoundToInt<uint16_t>(conf.GetWaveFrequencyStep() * 1000.0);
    b.astStart = CheckedRoundToInt<uint16_t>(conf.GetWaveAstStartFrequency() * 1000.0);
    b.astEnd = CheckedRoundToInt<uint16_t>(conf.GetWaveAstEndFrequency() * 1000.0);
    return b;
}

uint8_t StoredMethod(const CQlConf& conf) { return static_cast<uint8_t>(conf.GetWaveProcMethod() & 0xFF); }

} // namespace

BOOL CPelmiraGUIDoc::WriteRecord(std::span<const uint8_t> bytes, std::vector<uint8_t>& out)
{
    if (bytes.empty())
        return FALSE;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return TRUE;
}

BOOL CPelmiraGUIDoc::WriteRawRecord(const BYTE* record, AtomicFile& out)
{
    const size_t size = static_cast<size_t>(GetRecordSize(record));
    return size > 0 && out.Write(record, size) ? TRUE : FALSE;
}

BOOL CPelmiraGUIDoc::WriteProcessedCurrent(std::span<const uint8_t> raw, AtomicFile& out)
{
    const int beams = m_currentDataInfo.beams;
    const int cells = m_currentDataInfo.cells;
    const size_t size = skb::ProcessedCurrentRecordBytes(beams, cells);
    if (size == 0)
        return FALSE;
    const CurrentRunSettings settings{&m_qualityParams, beams, cells, m_defaultNoise, m_profProcParam.m_PressureOffset};
    // Built in the writer's buffer: one record for every ensemble, so no copy of it.
    return out.WriteInPlace(size,
                            [&](uint8_t* p) {
                                return PutProcessedCurrent(raw, settings, m_qualityFlags, m_qualityResult, p, size);
                            })
               ? TRUE
               : FALSE;
}

BOOL CPelmiraGUIDoc::WriteWaveParameters(const BcdClock& clock, std::vector<uint8_t>& out)
{
    return WriteRecord(skb::WaveParametersRecord(clock, StoredMethod(m_rawFileInfo.m_Conf), m_waveDataEx.m_WavePar,
                                                 m_waveDataEx.m_MeanCurrent),
                       out);
}

BOOL CPelmiraGUIDoc::WriteBandEstimates1(const BcdClock& clock, std::vector<uint8_t>& out)
{
    return WriteRecord(
        skb::BandEstimateRecord(clock, StoredMethod(m_rawFileInfo.m_Conf), m_waveDataEx.m_BandEstimate[0]), out);
}

BOOL CPelmiraGUIDoc::WriteBandEstimates2(const BcdClock& clock, std::vector<uint8_t>& out)
{
    return WriteRecord(
        skb::BandEstimateRecord(clock, StoredMethod(m_rawFileInfo.m_Conf), m_waveDataEx.m_BandEstimate[1]), out);
}

BOOL CPelmiraGUIDoc::WriteEnergySpectrum(const BcdClock& clock, int kind, std::vector<uint8_t>& out)
{
    return WriteRecord(skb::EnergySpectrumRecord(clock, kind, m_waveDataEx.m_Spectrum, m_waveDataEx.m_ScaledSpectra,
                                                 StoredBandsOf(m_rawFileInfo.m_Conf)),
                       out);
}

BOOL CPelmiraGUIDoc::WriteFourierSpectrum(const BcdClock& clock, std::vector<uint8_t>& out)
{
    return WriteRecord(skb::FourierSpectrumRecord(clock, StoredMethod(m_rawFileInfo.m_Conf), m_waveDataEx.m_Spectrum,
                                                  StoredBandsOf(m_rawFileInfo.m_Conf)),
                       out);
}

BOOL CPelmiraGUIDoc::WriteDistanceSeries(const BcdClock& clock, std::vector<uint8_t>& out)
{
    const WavePreProcessData& series = m_waveDataEx.m_PreProcess[m_waveDataEx.m_Setup.m_SuvMode ? 1 : 0];
    return WriteRecord(skb::DistanceSeriesRecord(clock, series, static_cast<float>(m_waveDataEx.m_Offset),
                                                 m_waveDataEx.m_BurstSize),
                       out);
}
