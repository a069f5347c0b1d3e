// Text formatting of a profile CSV line: 40 "%7.3f"/"%7.2f" cell fields, the "%5.1f" and "%6.2f"
// sensor fields and a few "%5d" counts, each followed by ";". The same fields go through
// StrPrintf (its fast path), through the C library as StrPrintf did before (uselocale,
// vsnprintf, a string per field), through StrAppendPrintf into the line, and through bare
// snprintf into one buffer; and single "%7.3f" fields both ways. Run it under LC_ALL=C.UTF-8.

#include "StrFormat.h"
#include "StrFormatFast.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A field: a format and either a floating value or a count.
struct Field {
    const char* fmt;
    double value;
    int count;
    bool floating;
};

// 20 cells of speed and direction, the sensors and the analog counts: 50 fields.
std::vector<Field> ProfileLine(std::mt19937& rng)
{
    std::uniform_real_distribution<double> speed(0.0, 3.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> small(-90.0, 90.0);
    std::uniform_int_distribution<int> counts(0, 65535);
    std::vector<Field> line = {
        {"%5.1f", small(rng) * 0.1 + 12.0, 0, true}, {"%5.1f", angle(rng), 0, true},
        {"%5.1f", small(rng) * 0.1, 0, true},        {"%5.1f", small(rng) * 0.1, 0, true},
        {"%7.3f", speed(rng) * 4.0, 0, true},        {"%6.2f", small(rng) * 0.2 + 10.0, 0, true},
        {"%5d", 0.0, counts(rng), false},            {"%5d", 0.0, counts(rng), false},
        {"%5d", 0.0, counts(rng), false},            {"%5d", 0.0, counts(rng), false},
    };
    for (int cell = 0; cell < 20; ++cell) {
        line.push_back({"%7.3f", speed(rng), 0, true});
        line.push_back({"%7.2f", angle(rng), 0, true});
    }
    return line;
}

std::vector<std::vector<Field>> Lines()
{
    std::mt19937 rng(42);
    std::vector<std::vector<Field>> lines;
    for (int i = 0; i < 64; ++i)
        lines.push_back(ProfileLine(rng));
    return lines;
}

std::string LibraryPrintf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = strformat::LibraryVPrintf(fmt, ap);
    va_end(ap);
    return s;
}

size_t FieldCount(const std::vector<std::vector<Field>>& lines) { return lines.size() * lines[0].size(); }

template <std::string (*Format)(const char*, ...)>
void FormatLines(benchmark::State& state)
{
    const std::vector<std::vector<Field>> lines = Lines();
    std::string line;
    for (auto _ : state) {
        for (const std::vector<Field>& fields : lines) {
            line.clear();
            for (const Field& f : fields) {
                line += f.floating ? Format(f.fmt, f.value) : Format(f.fmt, f.count);
                line += ';';
            }
            benchmark::DoNotOptimize(line.data());
        }
    }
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
            line.clear();
            for (const Field& f : fields) {
                if (f.floating)
                    StrAppendPrintf(line, f.fmt, f.value);
                else
                    StrAppendPrintf(line, f.fmt, f.count);
                line += ';';
            }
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

BENCHMARK(BM_Field_StrPrintf);
BENCHMARK(BM_Field_Vsnprintf);
BENCHMARK(BM_CsvLine_StrPrintf);
BENCHMARK(BM_CsvLine_StrAppendPrintf);
BENCHMARK(BM_CsvLine_Vsnprintf);
BENCHMARK(BM_CsvLine_BareSnprintf);

} // namespace

BENCHMARK_MAIN();
