// Text formatting of a profile CSV line (ProfileCsvLines.h). The same fields go through
// StrPrintf (its fast path), through the C library as StrPrintf did before (uselocale,
// vsnprintf, a string per field), through StrAppendPrintf into the line, and through bare
// snprintf into one buffer; and single "%7.3f" fields both ways. Then the fast path and the C
// library's vsnprintf on the same fields in turn, each timed on its own in every repetition so
// that both see the same load of a shared machine: the median of the repetitions' ratios is
// printed beside its limit. Run it under LC_ALL=C.UTF-8.

#include "bench/MedianReporter.h"
#include "bench/ProfileCsvLines.h"
#include "bench/Timed.h"
#include "platform/StrFormat.h"
#include "platform/StrFormatFast.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

using benchlines::Field;
using benchlines::FieldCount;
using benchlines::Lines;

std::string LibraryPrintf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = strformat::LibraryVPrintf(fmt, ap);
    va_end(ap);
    return s;
}

// Every line formatted once, a string per field; the bytes of the last line.
template <std::string (*Format)(const char*, ...)>
size_t FormatAll(const std::vector<std::vector<Field>>& lines, std::string& line)
{
    for (const std::vector<Field>& fields : lines) {
        line.clear();
        for (const Field& f : fields) {
            line += f.floating ? Format(f.fmt, f.value) : Format(f.fmt, f.count);
            line += ';';
        }
        benchmark::DoNotOptimize(line.data());
    }
    return line.size();
}

template <std::string (*Format)(const char*, ...)>
void FormatLines(benchmark::State& state)
{
    const std::vector<std::vector<Field>> lines = Lines();
    std::string line;
    for (auto _ : state)
        FormatAll<Format>(lines, line);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FieldCount(lines)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size() * line.size()));
}

// StrPrintf: the fast path.
void BM_CsvLine_StrPrintf(benchmark::State& state) { FormatLines<StrPrintf>(state); }

// The same calls formatted by the C library as StrPrintf did before the fast path.
void BM_CsvLine_Vsnprintf(benchmark::State& state) { FormatLines<LibraryPrintf>(state); }

// StrAppendPrintf into the line: no string per field.
void BM_CsvLine_StrAppendPrintf(benchmark::State& state)
{
    const std::vector<std::vector<Field>> lines = Lines();
    std::string line;
    for (auto _ : state) {
        for (const std::vector<Field>& fields : lines) {
            benchlines::AppendLine(line, fields);
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FieldCount(lines)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size() * line.size()));
}

// The least the C library can do: snprintf into one buffer, the C locale set once.
void BM_CsvLine_BareSnprintf(benchmark::State& state)
{
    const std::vector<std::vector<Field>> lines = Lines();
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t before = uselocale(c);
    char buf[1024];
    size_t used = 0;
    for (auto _ : state) {
        for (const std::vector<Field>& fields : lines) {
            used = 0;
            for (const Field& f : fields) {
                const int n = f.floating ? std::snprintf(buf + used, sizeof buf - used, f.fmt, f.value)
                                         : std::snprintf(buf + used, sizeof buf - used, f.fmt, f.count);
                used += static_cast<size_t>(n);
                buf[used++] = ';';
            }
            benchmark::DoNotOptimize(buf);
        }
    }
    uselocale(before);
    freelocale(c);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FieldCount(lines)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size() * used));
}

// One "%7.3f" field per call, over values of a profile's range.
template <std::string (*Format)(const char*, ...)>
void FormatSpeeds(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> speed(-3.0, 3.0);
    std::vector<double> values(1024);
    for (double& v : values)
        v = speed(rng);
    for (auto _ : state)
        for (double v : values) {
            std::string s = Format("%7.3f", v);
            benchmark::DoNotOptimize(s.data());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

void BM_Field_StrPrintf(benchmark::State& state) { FormatSpeeds<StrPrintf>(state); }
void BM_Field_Vsnprintf(benchmark::State& state) { FormatSpeeds<LibraryPrintf>(state); }

// The fast path and vsnprintf on the same lines in turn, 200 passes each per iteration, each
// timed on its own; the side that goes first alternates. "fast_path" is vsnprintf's time over
// the fast path's: how many times faster the fast path formats the same fields.
void BM_InTurn(benchmark::State& state)
{
    constexpr int kPasses = 200;
    const std::vector<std::vector<Field>> lines = Lines();
    std::string fastLine, libraryLine;
    double fast = 0, library = 0;
    bool fastFirst = true;
    for (auto _ : state) {
        const auto timeFast = [&] {
            Timed(fast, [&] {
                for (int i = 0; i < kPasses; ++i)
                    FormatAll<StrPrintf>(lines, fastLine);
            });
        };
        const auto timeLibrary = [&] {
            Timed(library, [&] {
                for (int i = 0; i < kPasses; ++i)
                    FormatAll<LibraryPrintf>(lines, libraryLine);
            });
        };
        if (fastFirst) {
            timeFast();
            timeLibrary();
        } else {
            timeLibrary();
            timeFast();
        }
        fastFirst = !fastFirst;
    }
    if (fastLine != libraryLine) {
        state.SkipWithError("the fast path and vsnprintf wrote different lines");
        return;
    }
    const double fields = static_cast<double>(FieldCount(lines)) * kPasses * static_cast<double>(state.iterations());
    state.counters["fast_path"] = library / fast;
    state.counters["fast_ns_per_field"] = fast * 1e9 / fields;
    state.counters["vsnprintf_ns_per_field"] = library * 1e9 / fields;
}

BENCHMARK(BM_Field_StrPrintf);
BENCHMARK(BM_Field_Vsnprintf);
BENCHMARK(BM_CsvLine_StrPrintf);
BENCHMARK(BM_CsvLine_StrAppendPrintf);
BENCHMARK(BM_CsvLine_Vsnprintf);
BENCHMARK(BM_CsvLine_BareSnprintf);
BENCHMARK(BM_InTurn)->UseRealTime()->Iterations(4)->Repetitions(7);

// The fast path's least gain over the C library on the profile fields.
constexpr double kFastPathLimit = 3.0;

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.MedianCounter("BM_InTurn", "fast_path");
    if (ratio > 0)
        std::printf("profile CSV fields, the fast path against vsnprintf in turn: %.2fx faster (%.1f ns vs %.1f ns a "
                    "field), limit at least %.1fx\n",
                    ratio, reporter.MedianCounter("BM_InTurn", "fast_ns_per_field"),
                    reporter.MedianCounter("BM_InTurn", "vsnprintf_ns_per_field"), kFastPathLimit);
    benchmark::Shutdown();
    return 0;
}
