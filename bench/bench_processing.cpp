// The processing run over one day of a wave and current profiler: 3 beams x 40 cells every
// second and an hourly burst of 2048 samples, with every quality rule on and the output in a
// memory-backed folder, once with PUV and once with the default wave method; against a plain
// record scan of the same mapped file. Reports ensembles/s and bursts/s of each run and, at the
// end, the ratio of the median run time to the median scan time, then the same ratio from the
// scan and both runs taken in turn in every repetition, so that all see the same load of a
// shared machine (the median of those ratios beside each limit, with a run's time and the CPU
// time of the whole process during it, every thread of the run's pipeline counted), and a
// digest of each processed file (the same bytes give the same digest from one build to the
// next). The run writes more
// than it reads: 1 GiB of the same records in the temporary folder, on disk (another size by
// --output_mb=N), gives in turns each run's output rate against a plain synced sequential write
// of as many bytes into that folder, beside its limit, and the runs PUV, the default method and
// PUV again one after another into one processed file, each against the same run alone. Every
// run is checked to have written every ensemble and every burst, or the benchmark stops with an
// error.
//
// Then the memory of the run: files of 64, 256 and 1024 MB of the same records on disk, each run
// in a child process whose peak resident size is reset just before the run; the run's own peak
// (the mapped input included) is printed beside its limit, the input plus 256 MiB.
// --no_memory skips that part.

#include "workspace/PelmiraGUIDoc.h"

#include "core/Clock.h"
#include "platform/AtomicFile.h"
#include "platform/ByteAccess.h"
#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "wavelib/testsupport/SyntheticBurst.h"

#include "bench/MedianReporter.h"
#include "bench/Timed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace wt = swellkit::test;
using Bytes = std::vector<uint8_t>;

constexpr int kBeams = 3;
constexpr int kCells = 40;
constexpr int kSeconds = 86400;
constexpr int kBurstSamples = 2048;
constexpr int kBursts = 24;

const SYSTEMTIME kStart{2024, 3, 0, 5, 0, 0, 0, 0};

void Finish(Bytes& r)
{
    r[0] = RECORD_SYNC;
    bytes::PutU16(r.data(), 2, static_cast<uint16_t>(r.size() / 2));
    bytes::PutU16(r.data(), r.size() - 2, RecordChecksum(r.data(), static_cast<int>(r.size() / 2 - 1)));
}

void PutClock(Bytes& r, const SYSTEMTIME& t)
{
    BcdClock c{};
    SystemTimeToBcdClock(c, t);
    WriteBcdClock(r.data() + 4, c);
}

SYSTEMTIME After(int seconds)
{
    CSystemTime t(kStart);
    t.AddSeconds(seconds);
    return t;
}

// A 0x20 profile at second s: velocities varying over cells and time, amplitudes falling off
// with range, pressure 10 dbar.
Bytes Profile(int s)
{
    constexpr size_t first = 118;
    constexpr size_t n = kBeams * kCells;
    Bytes r(first + 3 * n + 2);
    r[1] = REC_PROFILE_EXT;
    PutClock(r, After(s));
    bytes::PutU16(r.data(), 14, 120);
    bytes::PutU16(r.data(), 16, 15000);
    r[24] = 0;
    bytes::PutU16(r.data(), 26, 10000);
    for (size_t i = 0; i < n; ++i) {
        const int cell = static_cast<int>(i % kCells);
        bytes::PutI16(r.data(), first + 2 * i, static_cast<int16_t>(200 * std::sin(0.1 * cell + 0.01 * s)));
        r[first + 2 * n + i] = static_cast<uint8_t>(200 - 3 * cell);
    }
    Finish(r);
    return r;
}

Bytes WaveHeader(const SYSTEMTIME& t, int16_t cellDistance)
{
    Bytes r(60);
    r[1] = REC_WAVE_HEADER;
    PutClock(r, t);
    bytes::PutU16(r.data(), 10, kBurstSamples);
    bytes::PutU16(r.data(), 12, static_cast<uint16_t>(cellDistance));
    Finish(r);
    return r;
}

Bytes SampleRecord(const WaveSample& s)
{
    Bytes r(24);
    r[1] = REC_WAVE_DATA;
    auto mm = [](double v) { return static_cast<uint16_t>(std::lround(v * 1000.0)); };
    bytes::PutU16(r.data(), 4, mm(s.pressure));
    bytes::PutU16(r.data(), 6, mm(s.astDistance1));
    bytes::PutI16(r.data(), 10, static_cast<int16_t>(std::lround(s.velocity1 * 1000.0)));
    bytes::PutI16(r.data(), 12, static_cast<int16_t>(std::lround(s.velocity2 * 1000.0)));
    bytes::PutI16(r.data(), 14, static_cast<int16_t>(std::lround(s.velocity3 * 1000.0)));
    for (int a = 0; a < 3; ++a)
        r[18 + a] = static_cast<uint8_t>(s.amplitude[a]);
    Finish(r);
    return r;
}

// A folder of its own for each day of the process: in memory where the system has a memory
// file system at /dev/shm, else (or when asked for a disk) in the temporary folder.
std::filesystem::path Folder(bool inMemory)
{
    static int days = 0;
    std::error_code ec;
    const std::filesystem::path base = inMemory && std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    return base / ("brisel-bench-processing-" + std::to_string(::getpid()) + "-" + std::to_string(++days));
}

// True when the folder lies on a memory file system, where a write costs a copy only.
bool InMemory(const std::filesystem::path& folder)
{
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// A raw file of `seconds` of profiles with an hourly burst, and the documents that process it.
struct Day {
    std::filesystem::path folder;
    std::string raw;
    Bytes header;
    int seconds;

    explicit Day(int length = kSeconds, bool inMemory = true) : seconds(length)
    {
        folder = Folder(inMemory);
        std::filesystem::create_directories(folder);
        raw = (folder / "day.skq").string();

        const FixedClock clock{CSystemTime(kStart)};
        CQlConf conf;
        conf.SetDefaultHardwareConfig("SKQ 1004");
        conf.SetDefaultHeadConfig("WHP 2004", 1000, kBeams);
        conf.SetDefaultUserConfig(INSTRUMENT_TYPE_WAVE_PROFILER, clock);
        conf.SetNumberOfBeams(kBeams);
        conf.SetNumberOfCells(kCells);
        header.resize(kHeaderConfigBytes);
        conf.GetConfigRecords(std::span<uint8_t, HARDWARE_CONFIG_SIZE>(header.data(), HARDWARE_CONFIG_SIZE),
                              std::span<uint8_t, HEAD_CONFIG_SIZE>(header.data() + kHeaderHeadOffset, HEAD_CONFIG_SIZE),
                              std::span<uint8_t, USER_CONFIG_SIZE>(header.data() + kHeaderUserOffset, USER_CONFIG_SIZE));

        // The burst samples for the configuration the run hands the wave library.
        auto probe = Document(WAVE_METHOD_PUV);
        probe->PrepareProcessing();
        wt::BurstSpec spec;
        spec.method = WAVE_METHOD_PUV;
        spec.kind = INSTRUMENT_TYPE_WAVE_PROFILER;
        spec.coordSys = probe->m_waveDataEx.m_Setup.m_WaveCoordinateSystem;
        spec.rateCode = probe->m_waveDataEx.m_Setup.m_SamplingRateCode;
        spec.headFreq = static_cast<float>(probe->m_waveDataEx.m_Setup.m_HeadFrequency);
        spec.samples = kBurstSamples;
        spec.waves = wt::JonswapSea(1.5, 8.0, 3.3, 45.0, wt::SpreadOffsets(4, 8), 1.0 / kBurstSamples);
        spec.noise = 0.002;
        const wt::SyntheticBurst burst = wt::MakeBurst(spec);

        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        auto put = [&out](const Bytes& b) { out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size())); };
        put(header);
        for (int s = 0; s < seconds; ++s) {
            if (s % 3600 == 0) {
                put(WaveHeader(After(s), burst.header.cellDistanceCount));
                for (const WaveSample& w : burst.samples)
                    put(SampleRecord(w));
            }
            put(Profile(s));
        }
    }
    ~Day()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // One burst header opens each hour.
    int Bursts() const { return (seconds + 3599) / 3600; }

    std::unique_ptr<CPelmiraGUIDoc> Document(int method) const
    {
        auto doc = std::make_unique<CPelmiraGUIDoc>();
        doc->m_strRawFilePath = raw;
        doc->m_strProcessedFilePath = (folder / "day.skb").string();
        doc->m_bRawFile = true;
        doc->m_rawFileInfo.ReadHeader(header.data(), header.size());
        doc->m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(kStart);
        doc->m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(After(seconds));
        doc->m_rawFileInfo.m_WaveInfo.m_WindowStart.Clear();
        doc->m_rawFileInfo.m_WaveInfo.m_WindowStop.Clear();
        doc->m_waveProcParam.m_Method = method;
        CProfProcParam& p = doc->m_profProcParam;
        p.m_SidelobeRejection = p.m_LowSnrRejection = p.m_EchoSpikeRejection = true;
        p.m_VelocityVariationRejection = p.m_CorrelationCheck = true;
        return doc;
    }
};

const Day& TheDay()
{
    static const Day day;
    return day;
}

// Bytes per second of a day: a profile every second and an hourly burst.
double BytesPerSecond()
{
    return static_cast<double>(Profile(0).size()) +
           (static_cast<double>(WaveHeader(kStart, 0).size()) +
            kBurstSamples * static_cast<double>(SampleRecord(WaveSample{}).size())) /
               3600.0;
}

// The seconds of records that fill mb MiB.
int SecondsOf(int mb) { return static_cast<int>(mb * 1048576.0 / BytesPerSecond()); }

// The input size in MiB of the runs on disk (--output_mb), large enough by default that the
// disk's cache does not take the plain write of a run's output whole.
int g_diskMb = 1024;

// Records of that size in the temporary folder, on the disk where the output rate is compared.
const Day& TheDiskDay()
{
    static const Day day(SecondsOf(g_diskMb), false);
    return day;
}

// One scan of the mapped file: the records found.
uint64_t ScanRecords(const BYTE* view, size_t size)
{
    CQlDataBuffer scanner(view, size);
    uint64_t records = 0;
    for (const BYTE* r = scanner.FindFirstRecord(); r; r = scanner.FindNextRecord())
        ++records;
    return records;
}

void BM_Scan(benchmark::State& state)
{
    const Day& day = TheDay();
    CMemMapFile map;
    if (!map.Open(day.raw)) {
        state.SkipWithError("cannot map the file");
        return;
    }
    const BYTE* view = map.Lock();
    uint64_t records = 0;
    for (auto _ : state) {
        records += ScanRecords(view, map.GetViewSize());
        benchmark::DoNotOptimize(records);
    }
    map.Unlock();
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

// FNV-1a over the 64-bit words of a processed file (the last bytes padded with zeros) and its length.
uint64_t Fnv1a(const BYTE* p, uint64_t n)
{
    uint64_t h = 1469598103934665603ull ^ n;
    for (uint64_t i = 0; i < n; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, std::min<uint64_t>(8, n - i));
        h = (h ^ w) * 1099511628211ull;
    }
    return h;
}

// The digest of the last processed file of each benchmark.
std::map<std::string, uint64_t>& Digests()
{
    static std::map<std::string, uint64_t> digests;
    return digests;
}

// Removes the processed file of an earlier run before the next is timed, and waits until the
// files runs replaced are freed: a run that replaces a file leaves the old one's pages and blocks
// to a thread that frees them after it returns, and that work would run into whatever is timed
// next.
// Commits what the file system of the processed file still holds of earlier work (a removed
// file's freed blocks, their discards, dirty pages), so that the next run timed pays none of it.
void SettleFileSystem(const CPelmiraGUIDoc& doc)
{
    if (doc.m_strProcessedFilePath.empty())
        return;
    const std::filesystem::path folder = std::filesystem::path(doc.m_strProcessedFilePath).parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

void RemoveOutput(const CPelmiraGUIDoc& doc)
{
    std::error_code ec;
    if (!doc.m_strProcessedFilePath.empty())
        std::filesystem::remove(doc.m_strProcessedFilePath, ec);
    AtomicFile::WaitForIdleCloses();
    SettleFileSystem(doc);
}

// The ensembles and bursts of a processed file; false when it cannot be read.
bool CountProcessed(const std::string& path, int& ensembles, int& bursts, uint64_t& bytes)
{
    CMemMapFile out;
    if (!out.Open(path))
        return false;
    const BYTE* view = out.Lock();
    bytes = out.GetViewSize();
    CQlDataBuffer scanner(view, bytes);
    ensembles = bursts = 0;
    for (const BYTE* r = scanner.FindFirstRecord(); r; r = scanner.FindNextRecord()) {
        ensembles += r[1] == REC_PROCESSED_CURRENT;
        bursts += r[1] == REC_WAVE_PARAMS;
    }
    out.Unlock();
    return true;
}

// The bytes of a processed file when it holds every ensemble and burst of the day, else 0.
uint64_t CompleteOutput(const CPelmiraGUIDoc& doc, const Day& day)
{
    int ensembles = 0, bursts = 0;
    uint64_t bytes = 0;
    if (!CountProcessed(doc.m_strProcessedFilePath, ensembles, bursts, bytes) || ensembles != day.seconds ||
        bursts != day.Bursts())
        return 0;
    return bytes;
}

// CPU seconds the process has used so far, on all its threads.
double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One timed run of the document, added to seconds (and the CPU time of the process during the
// run to cpuSeconds, and the time the file it replaced then takes to be freed to freeSeconds):
// the bytes it wrote, or 0 with the error given when it failed or left out an ensemble or a burst.
uint64_t TimedCompleteRun(benchmark::State& state, const Day& day, CPelmiraGUIDoc& doc, double& seconds,
                          double* cpuSeconds = nullptr, double* freeSeconds = nullptr)
{
    const double cpu = ProcessCpuSeconds();
    const bool done = Timed(seconds, [&] { return doc.ProcessDataFile(); });
    if (cpuSeconds)
        *cpuSeconds += ProcessCpuSeconds() - cpu;
    if (freeSeconds) {
        Timed(*freeSeconds, [] {
            AtomicFile::WaitForIdleCloses();
            return true;
        });
        SettleFileSystem(doc);
    }
    if (!done) {
        state.SkipWithError("processing failed");
        return 0;
    }
    const uint64_t bytes = CompleteOutput(doc, day);
    if (bytes == 0)
        state.SkipWithError("the processed file misses records");
    return bytes;
}

// A plain sequential write of n bytes into a new file of the folder, in blocks of 1 MiB, synced
// and closed as the run's files are; false when it failed.
bool PlainWrite(const std::filesystem::path& path, uint64_t n)
{
    static const std::vector<char> block(size_t{1} << 20, 'x');
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    for (uint64_t left = n; ok && left > 0;) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        ok = std::fwrite(block.data(), 1, chunk, f) == chunk;
        left -= chunk;
    }
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

void BM_Process(benchmark::State& state, int method, const char* name)
{
    const Day& day = TheDay();
    auto doc = day.Document(method);
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutput(*doc);
        state.ResumeTiming();
        if (!doc->ProcessDataFile()) {
            state.SkipWithError("processing failed");
            return;
        }
        ++runs;
    }
    // The run wrote what the day holds: every ensemble with its quality record, every burst.
    CMemMapFile out;
    if (!out.Open(doc->m_strProcessedFilePath)) {
        state.SkipWithError("no processed file");
        return;
    }
    Digests()[name] = Fnv1a(out.Lock(), out.GetViewSize());
    out.Unlock();
    if (CompleteOutput(*doc, day) == 0) {
        state.SkipWithError("the processed file misses records");
        return;
    }
    state.counters["ensembles/s"] = benchmark::Counter(static_cast<double>(runs) * kSeconds, benchmark::Counter::kIsRate);
    state.counters["bursts/s"] = benchmark::Counter(static_cast<double>(runs) * kBursts, benchmark::Counter::kIsRate);
}

// The scan (three times, as BM_Scan's iterations) and both runs in turn, each timed on its own,
// so that all see the same load of a shared machine: each repetition gives each run against the
// scan, and the CPU time of the whole process during the runs. After each run a plain write of
// as many bytes into the same folder, the least any run that writes its file through one writer
// can take there, against which each run is held. Then the default method with its pipeline held
// to one worker thread and with none (the run's thread doing everything, as on a processor of few
// threads), each against the scan.
void BM_InTurn(benchmark::State& state)
{
    const Day& day = TheDay();
    CMemMapFile map;
    if (!map.Open(day.raw)) {
        state.SkipWithError("cannot map the file");
        return;
    }
    const BYTE* view = map.Lock();
    auto puv = day.Document(WAVE_METHOD_PUV);
    auto mlmAst = day.Document(WAVE_METHOD_MLM_AST);
    auto oneWorker = day.Document(WAVE_METHOD_MLM_AST);
    oneWorker->m_processingWorkers = 1;
    auto noWorker = day.Document(WAVE_METHOD_MLM_AST);
    noWorker->m_processingWorkers = -1;
    const std::filesystem::path plain = day.folder / "plain.bin";
    double scan = 0, puvRun = 0, mlmAstRun = 0, runCpu = 0, oneWorkerRun = 0, noWorkerRun = 0;
    double puvWrite = 0, mlmAstWrite = 0;
    uint64_t written = 0;
    std::error_code ec;
    // A run and then a plain write of the bytes it wrote; false, with the error given, when either failed.
    const auto run = [&](CPelmiraGUIDoc& doc, double& seconds, double& writeSeconds) {
        written = TimedCompleteRun(state, day, doc, seconds, &runCpu);
        if (written == 0)
            return false;
        std::filesystem::remove(plain, ec);
        const bool wrote = Timed(writeSeconds, [&] { return PlainWrite(plain, written); });
        std::filesystem::remove(plain, ec);
        if (!wrote)
            state.SkipWithError("the plain write failed");
        return wrote;
    };
    for (auto _ : state) {
        RemoveOutput(*puv);
        RemoveOutput(*mlmAst);
        Timed(scan, [&] {
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(ScanRecords(view, map.GetViewSize()));
        });
        if (!run(*puv, puvRun, puvWrite) || !run(*mlmAst, mlmAstRun, mlmAstWrite))
            return;
        for (auto [doc, seconds] : {std::pair{oneWorker.get(), &oneWorkerRun}, std::pair{noWorker.get(), &noWorkerRun}}) {
            RemoveOutput(*doc);
            if (TimedCompleteRun(state, day, *doc, *seconds) == 0)
                return;
        }
    }
    map.Unlock();
    scan /= 3; // one scan's time
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scan * 1e3 / n;
    state.counters["puv"] = puvRun / scan;
    state.counters["default_method"] = mlmAstRun / scan;
    state.counters["run_ms"] = (puvRun + mlmAstRun) * 1e3 / (2 * n);
    state.counters["run_cpu_ms"] = runCpu * 1e3 / (2 * n);
    state.counters["one_worker"] = oneWorkerRun / scan;
    state.counters["no_worker"] = noWorkerRun / scan;
    state.counters["plain_write"] = mlmAstWrite / scan;
    state.counters["puv_write"] = puvRun / puvWrite;
    state.counters["default_method_write"] = mlmAstRun / mlmAstWrite;
    state.counters["written_mb"] = static_cast<double>(written) / 1e6;
}

// Both runs of the records on disk and, for each, a plain write of as many bytes into the same
// folder, each timed on its own: each repetition gives each run's output rate against the plain
// write's, the rate at which the folder's disk takes synced bytes. Every side starts with no
// output of the sides before it left (the earlier files removed before it is timed), and the
// repetitions alternate which side goes first, so that neither inherits the other's writeback.
void BM_OutputInTurn(benchmark::State& state)
{
    static int repetition = 0;
    const bool runFirst = repetition++ % 2 == 0;
    const Day& day = TheDiskDay();
    auto puv = day.Document(WAVE_METHOD_PUV);
    auto mlmAst = day.Document(WAVE_METHOD_MLM_AST);
    const std::filesystem::path plain = day.folder / "plain.bin";
    // The bytes each run writes, known from its first run (a run goes first in the first repetition).
    static uint64_t puvBytes = 0, mlmAstBytes = 0;
    double puvRun = 0, mlmAstRun = 0, puvWrite = 0, mlmAstWrite = 0;
    const auto clear = [&] {
        std::error_code ec;
        std::filesystem::remove(plain, ec);
        RemoveOutput(*puv);
    };
    // A run and the plain write of its output's size, in the repetition's order; false, with the
    // error given, when either failed or the run left out an ensemble or a burst.
    const auto runAndWrite = [&](CPelmiraGUIDoc& doc, uint64_t& bytes, double& runSeconds, double& writeSeconds) {
        const auto run = [&] {
            clear();
            bytes = TimedCompleteRun(state, day, doc, runSeconds);
            return bytes != 0;
        };
        const auto write = [&] {
            clear();
            if (Timed(writeSeconds, [&] { return PlainWrite(plain, bytes); }))
                return true;
            state.SkipWithError("the plain write failed");
            return false;
        };
        return runFirst || bytes == 0 ? run() && write() : write() && run();
    };
    for (auto _ : state) {
        if (!runAndWrite(*puv, puvBytes, puvRun, puvWrite) || !runAndWrite(*mlmAst, mlmAstBytes, mlmAstRun, mlmAstWrite))
            return;
    }
    clear();
    const double n = static_cast<double>(state.iterations());
    // The same bytes each: the rates' ratio is the times' inverse ratio.
    state.counters["written_mb"] = static_cast<double>(puvBytes + mlmAstBytes) / 2e6;
    state.counters["output_puv"] = puvWrite / puvRun;
    state.counters["output_default_method"] = mlmAstWrite / mlmAstRun;
    state.counters["write_ms"] = (puvWrite + mlmAstWrite) * 1e3 / (2 * n);
    state.counters["run_ms"] = (puvRun + mlmAstRun) * 1e3 / (2 * n);
    state.counters["run_first"] = runFirst ? 1 : 0;
}

// The runs on disk one after another into the same processed file, as a user reprocesses a
// large file with another method: PUV, the default method, PUV again, each replacing the file of
// the run before, against the same run alone (started with no processed file and none of its
// pages in the cache) in the same repetition. Every run starts as the one alone does, with no
// replaced file still being freed: the run that replaced it leaves that to a thread, which the
// bench waits for after the run, untimed in the run and reported on its own (free_ms, the mean
// of the two runs that replace a file). Before each run the file system commits what removing or
// freeing a file left it, so no run pays for the one before.
void BM_RunsInARow(benchmark::State& state)
{
    const Day& day = TheDiskDay();
    auto puv = day.Document(WAVE_METHOD_PUV);
    auto mlmAst = day.Document(WAVE_METHOD_MLM_AST);
    double puvAlone = 0, mlmAstAlone = 0, first = 0, second = 0, third = 0, freeing = 0;
    for (auto _ : state) {
        RemoveOutput(*puv);
        if (TimedCompleteRun(state, day, *puv, puvAlone) == 0)
            return;
        RemoveOutput(*puv);
        if (TimedCompleteRun(state, day, *mlmAst, mlmAstAlone) == 0)
            return;
        RemoveOutput(*puv);
        if (TimedCompleteRun(state, day, *puv, first) == 0 ||
            TimedCompleteRun(state, day, *mlmAst, second, nullptr, &freeing) == 0 ||
            TimedCompleteRun(state, day, *puv, third, nullptr, &freeing) == 0)
            return;
    }
    RemoveOutput(*puv);
    const double n = static_cast<double>(state.iterations());
    state.counters["puv_alone_ms"] = puvAlone * 1e3 / n;
    state.counters["default_alone_ms"] = mlmAstAlone * 1e3 / n;
    state.counters["row_puv"] = first / puvAlone;
    state.counters["row_default_method"] = second / mlmAstAlone;
    state.counters["row_puv_again"] = third / puvAlone;
    state.counters["free_ms"] = freeing * 1e3 / (2 * n);
}

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(3);
BENCHMARK_CAPTURE(BM_Process, puv, WAVE_METHOD_PUV, "puv")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(1);
BENCHMARK_CAPTURE(BM_Process, default_method, WAVE_METHOD_MLM_AST, "default_method")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(1);
BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(1);
BENCHMARK(BM_OutputInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->Iterations(1);
BENCHMARK(BM_RunsInARow)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(1);

// ---- Memory ------------------------------------------------------------------------------------

// A field of /proc/self/status in kB, or -1.
long StatusKb(std::string_view field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::string_view(line).starts_with(field) && line[field.size()] == ':')
            kb = std::strtol(line + field.size() + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Resets the peak resident size to the current one; false where the kernel does not offer it.
bool ResetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

struct RunMemory {
    long before = -1; // resident kB just before the run
    long peak = -1;   // peak resident kB during the run
    bool ok = false;
};

// Processes the day in a child process and returns what the child measured.
RunMemory MeasureRun(const Day& day, int method)
{
    int fds[2];
    RunMemory m;
    if (::pipe(fds) != 0)
        return m;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        auto doc = day.Document(method);
        RunMemory c;
        if (ResetPeak()) {
            c.before = StatusKb("VmRSS");
            c.ok = doc->ProcessDataFile() == TRUE;
            c.peak = StatusKb("VmHWM");
        }
        const bool sent = ::write(fds[1], &c, sizeof c) == static_cast<ssize_t>(sizeof c);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    if (child > 0 && ::read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
        m = RunMemory{};
    ::close(fds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return m;
}

void ReportMemory()
{
    for (const int mb : {64, 256, 1024}) {
        const Day day(SecondsOf(mb), false);
        const double input = static_cast<double>(std::filesystem::file_size(day.raw)) / 1048576.0;
        const RunMemory m = MeasureRun(day, WAVE_METHOD_MLM_AST);
        if (!m.ok) {
            std::printf("memory, %d MB: not measured (the run failed or the peak cannot be reset)\n", mb);
            continue;
        }
        const double peak = static_cast<double>(m.peak - m.before) / 1024.0;
        std::printf("memory, %d MB: run peak %.1f MiB for %.1f MiB of input, %.1f MiB beyond the input "
                    "(limit: input + 256 MiB = %.0f MiB)\n",
                    mb, peak, input, peak - input, input + 256.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool memory = true;
    for (int i = 1; i < argc;) {
        const std::string_view arg(argv[i]);
        if (arg == "--no_memory")
            memory = false;
        else if (arg.starts_with("--output_mb=") && std::atoi(argv[i] + 12) > 0)
            g_diskMb = std::atoi(argv[i] + 12);
        else {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto scan = reporter.medians.find("BM_Scan");
    if (scan != reporter.medians.end() && scan->second > 0.0) {
        for (const auto& [name, time] : reporter.medians)
            if (name.starts_with("BM_Process/"))
                std::printf("%s: %.1fx the scan, each alone\n", name.c_str(), time / scan->second);
    }
    // The limits stand against the runs in turn: the median of the repetitions' ratios.
    for (const char* counter : {"puv", "default_method"})
        std::printf("BM_Process/%s: %.1fx the scan, in turn\n", counter,
                    reporter.MedianCounter("BM_InTurn", counter));
    std::printf("a plain write of a run's %.1f MB in blocks of 1 MiB, synced, into the same folder (%s): %.1fx the "
                "scan, in turn; the least a run that writes its file through one writer takes there\n",
                reporter.MedianCounter("BM_InTurn", "written_mb"),
                InMemory(TheDay().folder) ? "in memory" : "on disk: no memory file system here",
                reporter.MedianCounter("BM_InTurn", "plain_write"));
    // In memory a run cannot take less than the copy of its bytes into the folder: the limit
    // stands against that floor.
    for (const char* counter : {"puv", "default_method"})
        std::printf("BM_Process/%s: %.2fx the plain write of its bytes into the same folder, in turn (limit 1.2)\n",
                    counter, reporter.MedianCounter("BM_InTurn", std::string(counter) + "_write"));
    std::printf("a run in turn: %.0f ms, %.0f ms of CPU in the whole process (every thread of the run)\n",
                reporter.MedianCounter("BM_InTurn", "run_ms"), reporter.MedianCounter("BM_InTurn", "run_cpu_ms"));
    std::printf("BM_Process/default_method, in turn: %.1fx the scan with its pipeline held to one worker thread, "
                "%.1fx with none (the run's thread doing everything; one worker no slower than none)\n",
                reporter.MedianCounter("BM_InTurn", "one_worker"), reporter.MedianCounter("BM_InTurn", "no_worker"));
    const double written = reporter.MedianCounter("BM_OutputInTurn", "written_mb");
    const std::filesystem::path& disk = TheDiskDay().folder.parent_path();
    std::printf("output: a run of %d MiB of records (%.1f MB written, %.2fx its input) against a plain sequential "
                "write of as many bytes in blocks of 1 MiB, synced at its end, in %s (%s); each side in turn, the "
                "earlier outputs removed before it is timed, the side that goes first alternating\n",
                g_diskMb, written, written * 1e6 / static_cast<double>(std::filesystem::file_size(TheDiskDay().raw)),
                disk.c_str(), InMemory(disk) ? "a folder in memory: no disk to compare with, the rates compare the "
                                               "run's work with a copy"
                                             : "a folder on disk");
    for (const char* method : {"puv", "default_method"})
        std::printf("BM_Process/%s: output rate %.2fx the plain write's (limit at least 0.8)\n", method,
                    reporter.MedianCounter("BM_OutputInTurn", std::string("output_") + method));
    std::printf("runs in a row on the same %d MiB into the same processed file, each against the same run alone "
                "(%.0f ms PUV, %.0f ms the default method; limit within 15 %%): PUV %.2fx, the default method "
                "%.2fx, PUV again %.2fx; each run starts with the file replaced before it freed, which takes "
                "%.0f ms after the run that replaced it\n",
                g_diskMb, reporter.MedianCounter("BM_RunsInARow", "puv_alone_ms"),
                reporter.MedianCounter("BM_RunsInARow", "default_alone_ms"),
                reporter.MedianCounter("BM_RunsInARow", "row_puv"),
                reporter.MedianCounter("BM_RunsInARow", "row_default_method"),
                reporter.MedianCounter("BM_RunsInARow", "row_puv_again"),
                reporter.MedianCounter("BM_RunsInARow", "free_ms"));
    for (const auto& [name, digest] : Digests())
        std::printf("%s: processed file digest %016" PRIx64 "\n", name.c_str(), digest);
    if (memory)
        ReportMemory();
    benchmark::Shutdown();
    return 0;
}
