// Converting a wave/current-profiler raw file of more than 1 GiB (per hour six 3-beam
// 20-cell profiles, one wave header, 2048 wave samples and some garbage) with the default raw
// export bits (header and CSV), against scanning the same file with the record scanner. An
// argument "--mib=N" makes the file N MiB instead. A second file of profiles alone (256 MiB,
// "--profile-mib=N") measures the formatting-bound case against the scans, and the text it
// writes against formatting the same kind of lines into memory (ProfileCsvLines.h). The limits
// stand against the scan measured in turn with both conversions in every repetition (over a
// mapping whose pages are in place), so that all three see the same machine load; each figure
// is printed with its limit. Every record's clock stays within the years its two digits hold
// (1990 to 2089), and each benchmark checks that its run converted every profile and scanned
// every record written, or stops with an error. With --benchmark_repetitions the figures of
// each benchmark alone are the medians of its repetitions; the ones in turn are the median of
// five repetitions' ratios, with the least and the most of them. The files are deleted at the end.

#include "conversion/QlFile.h"
#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include "bench/ProfileCsvLines.h"
#include "bench/Timed.h"
#include "platform/ByteAccess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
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
// The profiles and records each file holds.
int g_mixedProfiles = 0, g_profiles = 0;
uint64_t g_mixedRecords = 0;
// The last hour a record clock shows: its two-digit year ends in 2089.
const COleDateTime kClockEnd(2089, 12, 31, 23, 0, 0);
// The rate of every repetition of each benchmark, and of the profiles' text written.
std::map<std::string, std::vector<double>> g_bytesPerSecond;
std::vector<double> g_profileTextBytesPerSecond;
// The ratios of every repetition of the runs in turn ("mixed", "profiles").
std::map<std::string, std::vector<double>> g_inTurn;

// The median of values, or 0 for none.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Bytes of the files under dir.
uint64_t BytesUnder(const fs::path& dir)
{
    uint64_t n = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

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
        if (static_cast<double>(hour) + 1.0 / 24.0 > static_cast<double>(kClockEnd)) {
            std::fprintf(stderr, "a file of %llu MiB runs past the record clock's last year, 2089\n",
                         static_cast<unsigned long long>(g_targetBytes >> 20));
            return false;
        }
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
        // Garbage without sync bytes, so that every profile written converts: a stray one
        // before an id without a size word starts a record in the converter's view that can
        // cost the profiles after it.
        for (int k = 0; k < 100; ++k)
            chunk.push_back(static_cast<uint8_t>(rng() % RECORD_SYNC));
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        g_size += chunk.size();
        g_mixedProfiles += 6;
        g_mixedRecords += 6 + 1 + 2048;
        hour = COleDateTime(static_cast<double>(hour) + 1.0 / 24.0);
    }
    out.close();
    return static_cast<bool>(out);
}

// Profiles alone, one every ten minutes, or closer where that many would run past the record
// clock's last year (whole seconds apart, at least one).
bool WriteProfilesFile()
{
    g_profilesRaw = g_dir / "PROFILES.skq";
    std::ofstream out(g_profilesRaw, std::ios::binary | std::ios::trunc);
    std::mt19937 rng(11);
    constexpr uint64_t kProfileBytes = 212; // 3 beams x 20 cells
    const double start = static_cast<double>(COleDateTime(2024, 1, 1, 0, 0, 0));
    const uint64_t count = (g_profileTargetBytes + kProfileBytes - 1) / kProfileBytes;
    const double span = (static_cast<double>(kClockEnd) - start) * 86400.0;
    const double step = std::min(600.0, std::floor(span / static_cast<double>(count)));
    if (step < 1.0) {
        std::fprintf(stderr, "%llu profiles a second apart run past the record clock's last year, 2089\n",
                     static_cast<unsigned long long>(count));
        return false;
    }
    Bytes chunk;
    for (uint64_t k = 0; g_profilesSize < g_profileTargetBytes; ++k) {
        chunk.clear();
        SYSTEMTIME t;
        COleDateTime(start + static_cast<double>(k) * step / 86400.0).GetAsSystemTime(t);
        Record(chunk, REC_PROFILE, kProfileBytes, &t, rng);
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        g_profilesSize += chunk.size();
        ++g_profiles;
    }
    out.close();
    return static_cast<bool>(out);
}

// One conversion of a raw file with the default raw export into out/<name>; false when it
// failed, the measurements converted in `measurements`.
bool ConvertOnce(const fs::path& raw, const fs::path& out, const char* name, int& measurements)
{
    measurements = 0;
    CQlFile file;
    if (!file.OpenDataFile(raw.string()))
        return false;
    COleDateTime start, end;
    start.SetStatus(COleDateTime::invalid);
    end.SetStatus(COleDateTime::invalid);
    if (!file.Convert((out / name).string(), &start, &end, EXPORT_DEFAULT_RAW, 0, 0, 0, 0, ";"))
        return false;
    measurements = file.GetMeasurementCount();
    return true;
}

// One scan of a mapped file: the records found.
uint64_t ScanOnce(const BYTE* base, size_t size)
{
    CQlDataBuffer buf(base, size);
    uint64_t found = 0;
    for (const BYTE* r = buf.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r != nullptr; r = buf.FindNextRecord())
        ++found;
    return found;
}

// Stops the benchmark with an error unless the run converted every profile of its file.
bool ConvertedAll(benchmark::State& state, const char* file, int converted, int written)
{
    if (converted == written)
        return true;
    const std::string error = std::string(file) + ": " + std::to_string(converted) + " of " + std::to_string(written) +
                              " profiles converted";
    state.SkipWithError(error.c_str());
    return false;
}

// The mixed file mapped once, its pages touched, for the scans that the conversions stand against.
const BYTE* g_mixedBase = nullptr;
size_t g_mixedSize = 0;

void BM_ConvertProfiles(benchmark::State& state)
{
    const fs::path out = g_dir / "out-profiles";
    fs::create_directories(out);
    int measurements = 0;
    for (auto _ : state)
        if (!ConvertOnce(g_profilesRaw, out, "PROFILES.skq", measurements)) {
            state.SkipWithError("conversion failed");
            return;
        }
    if (!ConvertedAll(state, "profiles", measurements, g_profiles))
        return;
    state.counters["profiles"] = measurements;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_profilesSize));
    const double text = static_cast<double>(BytesUnder(out));
    state.counters["text_per_second"] =
        benchmark::Counter(text * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The mixed file's scan, its conversion and the profiles' conversion in turn, each timed on
// its own, so that all three see the same load of a shared machine: each repetition gives both
// conversions' rates against the scan's.
void BM_InTurn(benchmark::State& state)
{
    const fs::path out = g_dir / "out-in-turn";
    fs::create_directories(out);
    double scanSeconds = 0, convertSeconds = 0, profileSeconds = 0;
    int mixedMeasurements = 0, profileMeasurements = 0;
    for (auto _ : state) {
        const uint64_t found = Timed(scanSeconds, [] { return ScanOnce(g_mixedBase, g_mixedSize); });
        const bool mixed =
            Timed(convertSeconds, [&] { return ConvertOnce(g_raw, out, "BENCH.skq", mixedMeasurements); });
        const bool profiles =
            Timed(profileSeconds, [&] { return ConvertOnce(g_profilesRaw, out, "PROFILES.skq", profileMeasurements); });
        if (!mixed || !profiles) {
            state.SkipWithError("conversion failed");
            return;
        }
        if (found < g_mixedRecords) {
            state.SkipWithError("the scan missed records of the mixed file");
            return;
        }
        if (!ConvertedAll(state, "mixed", mixedMeasurements, g_mixedProfiles) ||
            !ConvertedAll(state, "profiles", profileMeasurements, g_profiles))
            return;
    }
    const double scanRate = static_cast<double>(g_mixedSize) / scanSeconds;
    state.counters["mixed"] = static_cast<double>(g_size) / convertSeconds / scanRate;
    state.counters["profiles"] = static_cast<double>(g_profilesSize) / profileSeconds / scanRate;
}

// Whole profile lines formatted into memory: the rate the text of a conversion is measured by.
void BM_FormatLines(benchmark::State& state)
{
    const std::vector<std::vector<benchlines::Field>> lines = benchlines::Lines();
    std::string line;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::vector<benchlines::Field>& fields : lines) {
            benchlines::AppendLine(line, fields);
            bytes += line.size();
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_Convert(benchmark::State& state)
{
    int measurements = 0;
    for (auto _ : state)
        if (!ConvertOnce(g_raw, g_dir / "out", "BENCH.skq", measurements)) {
            state.SkipWithError("conversion failed");
            return;
        }
    if (!ConvertedAll(state, "mixed", measurements, g_mixedProfiles))
        return;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_size));
    state.counters["profiles"] = measurements;
}

// The records of the file scanned: at least those written (random garbage between them can,
// by chance, hold one more).
void Scan(benchmark::State& state, const fs::path& path, uint64_t written)
{
    CMemMapFile map;
    if (!map.Open(path.string())) {
        state.SkipWithError("map failed");
        return;
    }
    const BYTE* base = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    uint64_t found = 0;
    for (auto _ : state) {
        found = ScanOnce(base, size);
        benchmark::DoNotOptimize(found);
    }
    map.Unlock();
    map.Close();
    if (found < written) {
        state.SkipWithError("the scan missed records");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["records"] = static_cast<double>(found);
}

void BM_Scan(benchmark::State& state) { Scan(state, g_raw, g_mixedRecords); }
void BM_ScanProfiles(benchmark::State& state) { Scan(state, g_profilesRaw, static_cast<uint64_t>(g_profiles)); }

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Every repetition's own figures (the aggregates, a median among them, are left out):
        // the medians are taken over them at the end.
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = run.run_name.function_name;
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                g_bytesPerSecond[name].push_back(it->second.value);
            if (name == "BM_InTurn")
                for (const auto& [counter, value] : run.counters) g_inTurn[counter].push_back(value.value);
            if (auto text = run.counters.find("text_per_second"); text != run.counters.end())
                g_profileTextBytesPerSecond.push_back(text->second.value);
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
    benchmark::RegisterBenchmark("BM_ScanProfiles", BM_ScanProfiles)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_FormatLines", BM_FormatLines)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ConvertProfiles", BM_ConvertProfiles)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_InTurn", BM_InTurn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5);
    CMemMapFile mixed;
    if (!mixed.Open(g_raw.string())) {
        std::fprintf(stderr, "cannot map %s\n", g_raw.c_str());
        return 1;
    }
    g_mixedBase = mixed.Lock();
    g_mixedSize = static_cast<size_t>(mixed.GetViewSize());
    uint64_t warm = 0;
    for (size_t i = 0; i < g_mixedSize; i += 4096)
        warm += g_mixedBase[i];
    benchmark::DoNotOptimize(warm);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mixed.Unlock();
    mixed.Close();

    // Each rate is the median of its repetitions (one without --benchmark_repetitions).
    const auto rate = [](const char* name) {
        const auto it = g_bytesPerSecond.find(name);
        return it != g_bytesPerSecond.end() ? Median(it->second) : 0.0;
    };
    const double convert = rate("BM_Convert"), scan = rate("BM_Scan");
    const double profiles = rate("BM_ConvertProfiles"), profileScan = rate("BM_ScanProfiles");
    const double lines = rate("BM_FormatLines"), text = Median(g_profileTextBytesPerSecond);
    if (convert > 0 && scan > 0)
        std::printf("mixed file, convert / scan, each alone: %.3f (%.0f MB/s vs %.0f MB/s)\n", convert / scan,
                    convert / 1e6, scan / 1e6);
    // The profiles' limit stands against the mixed file's scan, the figure it was set by; their
    // own file's scan (long records only, several times faster) is printed beside it.
    if (profiles > 0 && scan > 0)
        std::printf("profiles, convert / scan of the mixed file, each alone: %.3f (%.1f MB/s vs %.0f MB/s)\n",
                    profiles / scan, profiles / 1e6, scan / 1e6);
    // In turn: the median of the repetitions' ratios, and the least and the most of them, each
    // repetition to stand at its limit.
    for (const auto& [name, what, limit] : {std::tuple{"mixed", "mixed file, convert / scan", 0.6},
                                            std::tuple{"profiles", "profiles, convert / scan of the mixed file", 0.1}}) {
        const std::vector<double>& ratios = g_inTurn[name];
        if (ratios.empty()) {
            std::printf("%s, in turn: not measured\n", what);
            continue;
        }
        std::printf("%s, in turn: %.3f (%zu repetitions, %.3f to %.3f), limit at least %.1f\n", what,
                    Median(ratios), ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), limit);
    }
    if (profiles > 0 && profileScan > 0)
        std::printf("profiles, convert / scan of the profiles file: %.3f (%.1f MB/s vs %.0f MB/s)\n",
                    profiles / profileScan, profiles / 1e6, profileScan / 1e6);
    if (text > 0 && lines > 0)
        std::printf("profiles, text written / lines formatted: %.2f, limit at least 0.5 (%.0f MB/s vs %.0f MB/s)\n",
                    text / lines, text / 1e6, lines / 1e6);
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
