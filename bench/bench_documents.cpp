// Loading data documents against a plain record scan of the same mapped file: a current
// profiler (128 cells, 3 beams, every 60 s) averaged hourly, and the per-burst series of a
// wave profiler (2048 samples an hour). The file size is BRISEL_BENCH_MB megabytes (default
// 256; the target figures are for 1024). Reports the ratio of the median load to the median
// scan, then the scan, the loads and a rebuild taken in turn in every repetition, so that all see
// the same load of a shared machine (the median of those ratios beside each limit), and the
// peak resident memory. The current load runs with and without the cells'
// directions (a document whose views show none leaves them out), with the intervals shared
// out among as many threads as the processor has, and on one thread. Each benchmark checks
// that its scan found every record, its load and rebuild every hour and its burst series every
// burst of the file, or stops with an error.
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "workspace/PelmiraGUIDoc.h"

#include "platform/ByteAccess.h"
#include "records/MemMapFile.h"
#include "records/QlConf.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include "bench/MedianReporter.h"
#include "bench/Timed.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kBeams = 3;
constexpr int kCells = 128;
const SYSTEMTIME kStart{2024, 3, 0, 5, 0, 0, 0, 0};

uint64_t TargetBytes()
{
    const char* mb = std::getenv("BRISEL_BENCH_MB");
    return uint64_t(mb ? std::atoi(mb) : 256) << 20;
}

Bytes Header(int type, const char* hw, const char* head)
{
    CQlConf conf;
    conf.SetDefaultHardwareConfig(hw);
    conf.SetDefaultHeadConfig(head, 1000, kBeams);
    conf.SetDefaultUserConfig(type);
    conf.SetNumberOfBeams(kBeams);
    conf.SetNumberOfCells(kCells);
    conf.SetMeasurementInterval(60);
    conf.SetDiagnosticsInterval(3600);
    conf.SetWaveSamples(2048);
    conf.SetDiagnosticsEnabled(1);
    // The three records in place, one after the other, as a file's header holds them.
    Bytes out(kHeaderConfigBytes);
    conf.GetConfigRecords(std::span<uint8_t, HARDWARE_CONFIG_SIZE>(out.data(), HARDWARE_CONFIG_SIZE),
                          std::span<uint8_t, HEAD_CONFIG_SIZE>(out.data() + kHeaderHeadOffset, HEAD_CONFIG_SIZE),
                          std::span<uint8_t, USER_CONFIG_SIZE>(out.data() + kHeaderUserOffset, USER_CONFIG_SIZE));
    return out;
}

void Finish(Bytes& r, uint8_t id, const CSystemTime& t)
{
    r[0] = RECORD_SYNC;
    r[1] = id;
    bytes::PutU16(r.data(), 2, static_cast<uint16_t>(r.size() / 2));
    BcdClock c{};
    SystemTimeToBcdClock(c, t);
    WriteBcdClock(r.data() + 4, c);
    bytes::PutU16(r.data(), r.size() - 2, RecordChecksum(r.data(), static_cast<int>(r.size() / 2 - 1)));
}

struct BenchFile {
    std::string path;
    CSystemTime first, last;
    int64_t written = 0; // profiles or bursts
    ~BenchFile() { std::remove(path.c_str()); }
    // The hourly intervals from the first record to the last.
    int64_t Hours() const { return last.DiffSeconds(first) / 3600 + 1; }
};

// The current profiler: 0x21 profiles every 60 s up to the target size.
BenchFile& CurrentFile()
{
    static BenchFile f = [] {
        BenchFile b{"/tmp/bench_documents_" + std::to_string(getpid()) + ".zmp", CSystemTime(kStart), {}};
        std::ofstream out(b.path, std::ios::binary);
        const Bytes head = Header(INSTRUMENT_TYPE_PROFILER, "QTM 1003", "HPR 2003");
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        Bytes r(static_cast<size_t>(GetExpectedRecordSize(REC_PROFILE, kBeams, kCells)));
        for (size_t i = 30; i + 2 < r.size(); ++i)
            r[i] = static_cast<uint8_t>(i * 7);
        CSystemTime t(kStart);
        for (uint64_t n = head.size(); n < TargetBytes(); n += r.size()) {
            Finish(r, REC_PROFILE, t);
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
            b.last = t;
            ++b.written;
            t.AddSeconds(60);
        }
        return b;
    }();
    return f;
}

// The wave profiler: hourly bursts of a header and 2048 samples up to the target size.
BenchFile& WaveFile()
{
    static BenchFile f = [] {
        BenchFile b{"/tmp/bench_documents_" + std::to_string(getpid()) + "w.zmp", CSystemTime(kStart), {}};
        std::ofstream out(b.path, std::ios::binary);
        const Bytes head = Header(INSTRUMENT_TYPE_WAVE_PROFILER, "SKQ 1004", "WHP 2004");
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        Bytes h(60), s(24);
        bytes::PutU16(h.data(), 10, 2048);
        CSystemTime t(kStart);
        for (uint64_t n = head.size(); n < TargetBytes(); n += 60 + 2048 * 24) {
            Finish(h, REC_WAVE_HEADER, t);
            out.write(reinterpret_cast<const char*>(h.data()), 60);
            for (int i = 0; i < 2048; ++i) {
                s[0] = RECORD_SYNC;
                s[1] = REC_WAVE_DATA;
                bytes::PutU16(s.data(), 2, 12); // 24 bytes
                bytes::PutU16(s.data(), 4, static_cast<uint16_t>(10000 + i));
                bytes::PutU16(s.data(), 22, RecordChecksum(s.data(), 11));
                out.write(reinterpret_cast<const char*>(s.data()), 24);
            }
            b.last = t;
            ++b.written;
            t.AddSeconds(3600);
        }
        return b;
    }();
    return f;
}

// One scan of a file through a fresh mapping, as a load starts: the records found.
int64_t ScanOnce(BenchFile& file)
{
    CMemMapFile map;
    map.Open(file.path);
    CQlDataBuffer scanner(map.Lock(), static_cast<size_t>(map.GetViewSize()));
    int64_t n = 0;
    for (const BYTE* r = scanner.FindFirstRecord(); r; r = scanner.FindNextRecord())
        ++n;
    benchmark::DoNotOptimize(n);
    map.Unlock();
    return n;
}

// The records a file holds: its three configuration records and what was written after them
// (a burst is its header and 2048 samples).
int64_t RecordsOf(const BenchFile& file, int perWritten) { return 3 + file.written * perWritten; }

// Stops the benchmark with an error unless a scan found every record of the file.
bool ScannedAll(benchmark::State& state, int64_t found, const BenchFile& file, int perWritten)
{
    if (found == RecordsOf(file, perWritten))
        return true;
    state.SkipWithError("the scan missed records");
    return false;
}

void BM_ScanCurrent(benchmark::State& state)
{
    CurrentFile(); // written before any scan is timed, as in the benchmarks below
    int64_t found = 0;
    for (auto _ : state)
        found = ScanOnce(CurrentFile());
    ScannedAll(state, found, CurrentFile(), 1);
}
void BM_ScanWave(benchmark::State& state)
{
    WaveFile();
    int64_t found = 0;
    for (auto _ : state)
        found = ScanOnce(WaveFile());
    ScannedAll(state, found, WaveFile(), 1 + 2048);
}

// range(0): 1 with the cells' directions averaged (the default), 0 without; range(1): the
// most threads the intervals are shared out among (0: as many as the processor has).
// A current document of the file averaged hourly; false when the load failed or left an hour
// of the file out.
bool LoadHourly(CContTSDoc& doc, BenchFile& file, bool directions, int threads)
{
    doc.m_viewSettings.m_AveragingMode = 1;
    doc.SetDirectionsWanted(directions);
    doc.SetColumnsAllowed(true, threads);
    CSystemTime from = file.first, to = file.last;
    const bool ok = doc.LoadFile(file.path, from, to, from, to, nullptr);
    benchmark::DoNotOptimize(doc.GetSeriesLength());
    return ok && doc.GetSeriesLength() == file.Hours();
}

void BM_LoadCurrentHourly(benchmark::State& state)
{
    CurrentFile();
    for (auto _ : state) {
        CPelmiraGUIDoc workspace;
        CContTSDoc doc(DocumentContext{&workspace});
        if (!LoadHourly(doc, CurrentFile(), state.range(0) != 0, static_cast<int>(state.range(1)))) {
            state.SkipWithError("the load failed or left hours out");
            return;
        }
    }
}

// The scan, the load on all threads, a rebuild and the load on one thread in turn, each timed
// on its own, so that all see the same load of a shared machine: each repetition gives the
// three against the scan.
void BM_InTurn(benchmark::State& state)
{
    double scan = 0, all = 0, rebuild = 0, one = 0;
    CurrentFile();
    for (auto _ : state) {
        const int64_t found = Timed(scan, [] { return ScanOnce(CurrentFile()); });
        if (!ScannedAll(state, found, CurrentFile(), 1))
            return;
        {
            CPelmiraGUIDoc workspace;
            CContTSDoc doc(DocumentContext{&workspace});
            const bool loaded = Timed(all, [&] { return LoadHourly(doc, CurrentFile(), true, 0); });
            const int rebuilt = Timed(rebuild, [&] { return doc.BuildSeries(nullptr); });
            if (!loaded || rebuilt != CurrentFile().Hours()) {
                state.SkipWithError("the load or the rebuild failed or left hours out");
                return;
            }
        }
        CPelmiraGUIDoc workspace;
        CContTSDoc doc(DocumentContext{&workspace});
        const bool loaded = Timed(one, [&] { return LoadHourly(doc, CurrentFile(), true, 1); });
        if (!loaded) {
            state.SkipWithError("the load failed or left hours out");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scan * 1e3 / n;
    state.counters["all_ms"] = all * 1e3 / n;
    state.counters["one_ms"] = one * 1e3 / n;
    state.counters["all"] = all / scan;
    state.counters["rebuild"] = rebuild / scan;
    state.counters["one"] = one / scan;
}

void BM_WaveBurstSeries(benchmark::State& state)
{
    BenchFile& file = WaveFile();
    CPelmiraGUIDoc workspace;
    CBurstTSDoc doc(DocumentContext{&workspace});
    CSystemTime from = file.first, to = file.last;
    if (!doc.LoadFile(file.path, from, to, from, to)) {
        state.SkipWithError("load failed");
        return;
    }
    const int ids[] = {100, 104, 109, 215};
    int bursts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bursts = doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr));
    if (bursts != file.written)
        state.SkipWithError("the series left bursts out");
}

// The series built again over a loaded document, as a change of the view settings does: the
// mapping is kept, so no page of the file is mapped again.
void BM_RebuildCurrentHourly(benchmark::State& state)
{
    BenchFile& file = CurrentFile();
    CPelmiraGUIDoc workspace;
    CContTSDoc doc(DocumentContext{&workspace});
    doc.m_viewSettings.m_AveragingMode = 1;
    CSystemTime from = file.first, to = file.last;
    if (!doc.LoadFile(file.path, from, to, from, to, nullptr)) {
        state.SkipWithError("load failed");
        return;
    }
    int intervals = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(intervals = doc.BuildSeries(nullptr));
    if (intervals != file.Hours())
        state.SkipWithError("the rebuild left hours out");
}

// The ratio of two medians.
void PrintRatio(const MedianReporter& r, const char* what, const std::string& load, const std::string& scan)
{
    const double l = r.Median(load), s = r.Median(scan);
    if (l >= 0 && s > 0)
        std::printf("%s / scan: %.2f (%.0f ms vs %.0f ms)\n", what, l / s, l, s);
}

BENCHMARK(BM_ScanCurrent)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LoadCurrentHourly)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RebuildCurrentHourly)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ScanWave)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_WaveBurstSeries)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "load, all threads, each alone", "BM_LoadCurrentHourly/1/0", "BM_ScanCurrent");
    PrintRatio(reporter, "load, one thread, each alone", "BM_LoadCurrentHourly/1/1", "BM_ScanCurrent");
    PrintRatio(reporter, "rebuild, all threads, each alone", "BM_RebuildCurrentHourly", "BM_ScanCurrent");
    // The limits stand against the runs in turn: the median of the repetitions' ratios.
    for (const auto& [counter, what, limit] : {std::tuple{"all", "load, all threads", 2.5},
                                               std::tuple{"one", "load, one thread", 6.0},
                                               std::tuple{"rebuild", "rebuild, all threads", 2.5}})
        std::printf("%s / scan, in turn: %.2f, limit at most %.1f\n", what, reporter.MedianCounter("BM_InTurn", counter),
                    limit);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
    benchmark::Shutdown();
    return 0;
}
