// Converting a wave/current-profiler raw file of more than 1 GiB (per hour six 3-beam
// 20-cell profiles, one wave header, 2048 wave samples and some garbage) with the default raw
// export bits (header and CSV), against scanning the same file with the record scanner. An
// argument "--mib=N" makes the file N MiB instead. A second file of profiles alone (256 MiB,
// "--profile-mib=N") measures the formatting-bound case in MB/s of input. The files are
// deleted at the end.

#include "MemMapFile.h"
#include "QlDataBuffer.h"
#include "QlFile.h"
#include "RecordFrame.h"
#include "RecordHelpers.h"

#include "ByteAccess.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

uint64_t g_targetBytes = uint64_t{1} << 30;
uint64_t g_profileTargetBytes = uint64_t{256} << 20;
fs::path g_dir;
fs::path g_raw;
fs::path g_profilesRaw;
uint64_t g_size = 0;
uint64_t g_profilesSize = 0;
std::map<std::string, double> g_bytesPerSecond;

void Record(Bytes& out, uint8_t id, size_t total, const SYSTEMTIME* clock, std::mt19937& rng)
{
    const size_t at = out.size();
    out.resize(at + total);
    uint8_t* r = out.data() + at;
    r[0] = RECORD_SYNC;
    r[1] = id;
    bytes::PutU16(r, 2, static_cast<uint16_t>(total / 2));
    for (size_t i = 4; i < total - 2; ++i)
        r[i] = static_cast<uint8_t>(rng() % 0xA0); // no stray sync bytes inside records
    if (clock != nullptr) {
        BcdClock c;
        SystemTimeToBcdClock(c, *clock);
        WriteBcdClock(r + 4, c);
    }
    bytes::PutU16(r, total - 2, RecordChecksum(r, static_cast<int>(total / 2 - 1)));
}

bool WriteRawFile()
{
    g_dir = fs::temp_directory_path() / ("brisel-bench-convert-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    g_raw = g_dir / "BENCH.skq";
    std::ofstream out(g_raw, std::ios::binary | std::ios::trunc);
    std::mt19937 rng(7);
    COleDateTime hour(2024, 1, 1, 0, 0, 0);
    Bytes chunk;
    while (g_size < g_targetBytes) {
        chunk.clear();
        for (int k = 0; k < 6; ++k) {
            SYSTEMTIME t;
            COleDateTime(static_cast<double>(hour) + k * 600.0 / 86400.0).GetAsSystemTime(t);
            Record(chunk, REC_PROFILE, 212, &t, rng); // 3 beams x 20 cells
        }
        SYSTEMTIME t;
        COleDateTime(static_cast<double>(hour) + 3000.0 / 86400.0).GetAsSystemTime(t);
        Record(chunk, REC_WAVE_HEADER, 60, &t, rng);
        for (int k = 0; k < 2048; ++k)
            Record(chunk, REC_WAVE_DATA, 24, nullptr, rng);
        for (int k = 0; k < 100; ++k)
            chunk.push_back(static_cast<uint8_t>(rng()));
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        g_size += chunk.size();
        hour = COleDateTime(static_cast<double>(hour) + 1.0 / 24.0);
    }
    out.close();
    return static_cast<bool>(out);
}

// Profiles alone, one every ten minutes.
bool WriteProfilesFile()
{
    g_profilesRaw = g_dir / "PROFILES.skq";
    std::ofstream out(g_profilesRaw, std::ios::binary | std::ios::trunc);
    std::mt19937 rng(11);
    const double start = static_cast<double>(COleDateTime(2024, 1, 1, 0, 0, 0));
    Bytes chunk;
    for (uint64_t k = 0; g_profilesSize < g_profileTargetBytes; ++k) {
        chunk.clear();
        SYSTEMTIME t;
        COleDateTime(start + static_cast<double>(k) * 600.0 / 86400.0).GetAsSystemTime(t);
        Record(chunk, REC_PROFILE, 212, &t, rng); // 3 beams x 20 cells
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        g_profilesSize += chunk.size();
    }
    out.close();
    return static_cast<bool>(out);
}

void BM_ConvertProfiles(benchmark::State& state)
{
    for (auto _ : state) {
        CQlFile file;
        if (!file.OpenDataFile(g_profilesRaw.string())) {
            state.SkipWithError("open failed");
            return;
        }
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        if (!file.Convert((g_dir / "out" / "PROFILES.skq").string(), &start, &end, EXPORT_DEFAULT_RAW, 0, 0, 0, 0,
                          ";")) {
            state.SkipWithError("conversion failed");
            return;
        }
        state.counters["profiles"] = file.GetMeasurementCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_profilesSize));
}

void BM_Convert(benchmark::State& state)
{
    int measurements = 0;
    for (auto _ : state) {
        CQlFile file;
        if (!file.OpenDataFile(g_raw.string())) {
            state.SkipWithError("open failed");
            return;
        }
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        if (!file.Convert((g_dir / "out" / "BENCH.skq").string(), &start, &end, EXPORT_DEFAULT_RAW, 0, 0, 0, 0, ";")) {
            state.SkipWithError("conversion failed");
            return;
        }
        measurements = file.GetMeasurementCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_size));
    state.counters["profiles"] = measurements;
}

void BM_Scan(benchmark::State& state)
{
    CMemMapFile map;
    if (!map.Open(g_raw.string())) {
        state.SkipWithError("map failed");
        return;
    }
    const BYTE* base = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    uint64_t found = 0;
    for (auto _ : state) {
        CQlDataBuffer buf(base, size);
        found = 0;
        for (const BYTE* r = buf.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r != nullptr; r = buf.FindNextRecord())
            ++found;
        benchmark::DoNotOptimize(found);
    }
    map.Unlock();
    map.Close();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["records"] = static_cast<double>(found);
}

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && it != run.counters.end())
                g_bytesPerSecond[run.run_name.function_name] = it->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--mib=", 6) == 0) {
            g_targetBytes = std::strtoull(argv[i] + 6, nullptr, 10) << 20;
            argv[i] = argv[0]; // not for the benchmark library
        } else if (std::strncmp(argv[i], "--profile-mib=", 14) == 0) {
            g_profileTargetBytes = std::strtoull(argv[i] + 14, nullptr, 10) << 20;
            argv[i] = argv[0];
        }
    }
    benchmark::Initialize(&argc, argv);
    if (!WriteRawFile() || !WriteProfilesFile()) {
        std::fprintf(stderr, "cannot write the files in %s\n", g_dir.c_str());
        return 1;
    }
    fs::create_directories(g_dir / "out");
    std::printf("file: %llu bytes\n", static_cast<unsigned long long>(g_size));

    benchmark::RegisterBenchmark("BM_Scan", BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_Convert", BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_ConvertProfiles", BM_ConvertProfiles)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto convert = g_bytesPerSecond.find("BM_Convert");
    const auto scan = g_bytesPerSecond.find("BM_Scan");
    if (convert != g_bytesPerSecond.end() && scan != g_bytesPerSecond.end() && scan->second > 0)
        std::printf("convert / scan speed: %.2f (%.0f MB/s vs %.0f MB/s)\n", convert->second / scan->second,
                    convert->second / 1e6, scan->second / 1e6);
    const auto profiles = g_bytesPerSecond.find("BM_ConvertProfiles");
    if (profiles != g_bytesPerSecond.end())
        std::printf("profiles alone: %.1f MB/s of input (target: at least 20)\n", profiles->second / 1e6);
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
