// Record scanning over a mapped file of more than 1 GiB, against two passes that only read
// every byte of the same mapping: a plain loop compiled without vectorisation, and the vector
// word sum (the memory bandwidth one thread gets). The scan must reach a quarter of the latter,
// measured with the two in turn in every repetition so that both see the same machine load.
// The file holds valid records of several ids, garbage with stray sync bytes and records with
// bad checksums; it is deleted at the end of the run.

#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/WordSum.h"

#include "bench/MedianReporter.h"
#include "bench/Timed.h"

#include "platform/ByteAccess.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kMinFileBytes = uint64_t{1} << 30;
constexpr size_t kChunkBytes = size_t{64} << 20;

using Bytes = std::vector<uint8_t>;

struct Pattern {
    Bytes bytes;
    uint64_t validRecords = 0;
};

void AppendRecord(Bytes& out, uint8_t id, size_t total, std::mt19937& rng, bool bad)
{
    const size_t at = out.size();
    out.resize(at + total);
    uint8_t* r = out.data() + at;
    r[0] = RECORD_SYNC;
    r[1] = id;
    bytes::PutU16(r, 2, static_cast<uint16_t>(total / 2));
    for (size_t i = 4; i < total - 2; ++i)
        r[i] = static_cast<uint8_t>(rng());
    uint16_t sum = RecordChecksum(r, static_cast<int>(total / 2 - 1));
    if (bad)
        sum = static_cast<uint16_t>(sum + 1);
    bytes::PutU16(r, total - 2, sum);
}

// One chunk of file contents; the file is this chunk repeated.
Pattern MakePattern()
{
    struct Kind {
        uint8_t id;
        size_t size;
    };
    // A mix of profile, burst, wave and configuration records.
    static const Kind kinds[] = {
        {REC_PROFILE, 212},  {REC_HR_PROFILE, 416}, {REC_WAVE_PARAMS, 80}, {REC_HARDWARE_CONFIG, 48},
        {REC_WAVE_HEADER, 60}, {REC_VELOCITY, 42},   {REC_PROFILE_EXT, 300}, {REC_WAVE_DATA, 24},
    };
    std::mt19937 rng(12345);
    Pattern p;
    p.bytes.reserve(kChunkBytes + 4096);
    while (p.bytes.size() < kChunkBytes) {
        const unsigned roll = rng() % 100;
        if (roll < 8) {
            // Garbage with stray sync bytes, some of them followed by a plausible id.
            const size_t n = rng() % 64;
            for (size_t i = 0; i < n; ++i) {
                const unsigned b = rng();
                p.bytes.push_back(b % 8 == 0 ? RECORD_SYNC : static_cast<uint8_t>(b >> 8));
            }
        } else {
            const Kind& k = kinds[rng() % std::size(kinds)];
            const bool bad = roll < 12;
            AppendRecord(p.bytes, k.id, k.size, rng, bad);
            if (!bad)
                ++p.validRecords;
        }
    }
    return p;
}

struct DataFile {
    std::filesystem::path path;
    uint64_t size = 0;
    uint64_t validRecords = 0;

    ~DataFile()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove(path, ec);
    }
};

bool WriteDataFile(DataFile& file)
{
    const Pattern pattern = MakePattern();
    file.path = std::filesystem::temp_directory_path() / ("brisel-bench-scan-" + std::to_string(::getpid()) + ".bin");
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    while (file.size < kMinFileBytes) {
        out.write(reinterpret_cast<const char*>(pattern.bytes.data()),
                  static_cast<std::streamsize>(pattern.bytes.size()));
        file.size += pattern.bytes.size();
        file.validRecords += pattern.validRecords;
    }
    out.close();
    return static_cast<bool>(out);
}

const BYTE* g_base = nullptr;
size_t g_size = 0;
uint64_t g_expectedRecords = 0;

// One scan of the mapping: the records found.
uint64_t ScanOnce()
{
    CQlDataBuffer buf(g_base, g_size);
    uint64_t found = 0;
    for (const BYTE* r = buf.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r != nullptr; r = buf.FindNextRecord())
        ++found;
    return found;
}

void BM_ScanRecords(benchmark::State& state)
{
    uint64_t found = 0;
    for (auto _ : state) {
        found = ScanOnce();
        benchmark::DoNotOptimize(found);
    }
    // A stray sync byte in garbage can, by chance, pass the checksum and hide the records that
    // its claimed size spans, so a few lost records are expected; many mean a broken scan.
    if (found > g_expectedRecords || found < g_expectedRecords - g_expectedRecords / 100)
        state.SkipWithError("records found differ from the records written");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_size));
    state.counters["records"] = static_cast<double>(found);
    state.counters["written"] = static_cast<double>(g_expectedRecords);
}

// The plain loop: one byte at a time, however the compiler would like to vectorise it.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void BM_ReadEveryByte(benchmark::State& state)
{
    for (auto _ : state) {
        uint64_t sum = 0;
#if defined(__clang__)
#pragma clang loop vectorize(disable)
#endif
        for (size_t i = 0; i < g_size; ++i)
            sum += g_base[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_size));
}

void BM_VectorSum(benchmark::State& state)
{
    for (auto _ : state) {
        uint16_t sum = wordsum::Sum(g_base, g_size / 2);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_size));
}

// A vector sum and a scan over the mapping in turn, each timed on its own, so that both see
// the same load of a shared machine: each repetition gives the scan's rate against the sum's.
void BM_ScanAndSumInTurn(benchmark::State& state)
{
    double sumSeconds = 0.0, scanSeconds = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Timed(sumSeconds, [] { return wordsum::Sum(g_base, g_size / 2); }));
        benchmark::DoNotOptimize(Timed(scanSeconds, [] { return ScanOnce(); }));
    }
    state.counters["scan/sum"] = scanSeconds > 0 ? sumSeconds / scanSeconds : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);

    DataFile file;
    if (!WriteDataFile(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
        return 1;
    }
    g_expectedRecords = file.validRecords;

    CMemMapFile map;
    if (!map.Open(file.path.string())) {
        std::fprintf(stderr, "cannot map %s\n", file.path.c_str());
        return 1;
    }
    g_base = map.Lock();
    g_size = static_cast<size_t>(map.GetViewSize());
    std::printf("file: %zu bytes, %llu valid records\n", g_size, static_cast<unsigned long long>(g_expectedRecords));

    // Touch every page once so that neither benchmark pays for the first faults.
    uint64_t warm = 0;
    for (size_t i = 0; i < g_size; i += 4096)
        warm += g_base[i];
    benchmark::DoNotOptimize(warm);

    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> alone[] = {
        {"BM_ReadEveryByte", BM_ReadEveryByte}, {"BM_VectorSum", BM_VectorSum}, {"BM_ScanRecords", BM_ScanRecords}};
    for (const auto& [name, fn] : alone)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
    benchmark::RegisterBenchmark("BM_ScanAndSumInTurn", BM_ScanAndSumInTurn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    map.Unlock();
    map.Close();

    // Bytes a second from a median time in milliseconds.
    const auto rate = [&reporter](const char* name) {
        const double ms = reporter.Median(name);
        return ms > 0 ? static_cast<double>(g_size) / (ms / 1e3) : 0.0;
    };
    const double scan = rate("BM_ScanRecords"), plain = rate("BM_ReadEveryByte"), vector = rate("BM_VectorSum");
    if (scan > 0 && plain > 0)
        std::printf("scan / plain read loop: %.2f (%.0f MB/s vs %.0f MB/s)\n", scan / plain, scan / 1e6, plain / 1e6);
    if (scan > 0 && vector > 0)
        std::printf("scan / vector sum, each alone: %.2f (%.0f MB/s vs %.0f MB/s)\n", scan / vector, scan / 1e6,
                    vector / 1e6);
    std::printf("scan / vector sum, in turn: %.2f, limit at least 0.25\n",
                reporter.MedianCounter("BM_ScanAndSumInTurn", "scan/sum"));
    return 0;
}
