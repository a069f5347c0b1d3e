// One full wave burst (2048 samples at 2 Hz) through the library's exported calls, for each method:
// set-up, samples, cleaning, processing and the result calls of the program's calling order. The
// burst is a JONSWAP sea (Hm0 2 m, Tp 10 s) with cos^2s spreading, made from linear wave theory.
// Each method alone, then the four taken in turn, burst by burst, so that they share the
// machine's load. At the end: each method's time against PUV's on the same burst from the runs
// taken in turn (the median of the repetitions' ratios) beside its limit, and a digest of each method's results (the same bits give the same digest).
#include "wavelib/testsupport/SyntheticBurst.h"

#include "wavelib/include/Swellkit64.h"

#include "bench/MedianReporter.h"
#include "bench/Timed.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace swellkit::test;

struct Buffers {
    WavePreProcessData pre;
    WavePar par;
    WaveSpectrum spectrum;
    WaveDirSpectrum dir;
    ScaledEnergySpectra scaled;
};

// FNV-1a over the bytes of the result records.
uint64_t Digest(const Buffers& b)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    add(&b.par, sizeof b.par);
    add(&b.spectrum, sizeof b.spectrum);
    add(&b.dir, sizeof b.dir);
    add(&b.scaled, sizeof b.scaled);
    return h;
}

std::map<std::string, uint64_t>& Digests()
{
    static std::map<std::string, uint64_t> digests;
    return digests;
}

// One method's burst, made once, and its run through the library's calls.
class BurstRun {
public:
    BurstRun(int method, int spectrumType, int beamMask)
    {
        BurstSpec spec;
        spec.method = method;
        spec.spectrumType = spectrumType;
        spec.beamMask = beamMask;
        spec.coordSys = COORD_BEAM;
        spec.waves = JonswapSea(2.0, 10.0, 3.3, 30.0, SpreadOffsets(4, 8), 2.0 / 2048);
        m_burst = MakeBurst(spec);
        m_samples = m_burst.samples;
    }

    void Run()
    {
        WaveInstrumentConfig config = m_burst.config;
        WaveProcPar par = m_burst.par;
        WaveHeader header = m_burst.header;
        QLSetInstrumentConfig(&config);
        QLSetProcPar(&par);
        QLSetWaveHeader(&header);
        for (WaveSample& s : m_samples)
            QLSetWaveSample(&s);
        m_buf->pre = WavePreProcessData{};
        QLPreProcess(0, &m_buf->pre);
        benchmark::DoNotOptimize(QLProcess());
        QLGetWavePar(&m_buf->par);
        MeanBurstCurrent current{1, 0, 0, 0};
        QLGetMeanBurstCurrent(&current);
        QLGetWaveSpectrum(&m_buf->spectrum);
        QLGetFullWaveDirSpectrum(&m_buf->dir);
        WaveBandEstimate low{0.02f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        WaveBandEstimate high{0.1f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QLGetBandEst(&low);
        QLGetBandEst(&high);
        QLGetScaledEnergySpecAllType(&m_buf->scaled);
        benchmark::DoNotOptimize(m_buf->par.Hm0);
    }

    bool AsExpected() const { return m_buf->par.errorFlags == 0 && m_buf->par.Hm0 > 1.9f && m_buf->par.Hm0 < 2.1f; }
    uint64_t ResultDigest() const { return Digest(*m_buf); }

private:
    SyntheticBurst m_burst;
    std::vector<WaveSample> m_samples;
    std::unique_ptr<Buffers> m_buf = std::make_unique<Buffers>();
};

struct MethodDef {
    const char* name;
    int method, spectrumType, beamMask;
};
constexpr MethodDef kMethods[] = {
    {"PUV", WAVE_METHOD_PUV, WAVE_SPECTRUM_PRESSURE, 7},
    {"SUV", WAVE_METHOD_SUV, WAVE_SPECTRUM_AST, 7},
    {"MLM", WAVE_METHOD_MLM, WAVE_SPECTRUM_PRESSURE, 7},
    {"MLM_AST", WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, 15},
};

void BM_WaveBurst(benchmark::State& state, const MethodDef& def)
{
    BurstRun run(def.method, def.spectrumType, def.beamMask);
    for (auto _ : state)
        run.Run();
    if (!run.AsExpected())
        state.SkipWithError("the burst was not processed as expected");
    Digests()[def.name] = run.ResultDigest();
}

// The methods' bursts taken in turn, each timed on its own, so that every method sees the
// same load of a shared machine: each repetition gives every method's time against PUV's.
void BM_MethodsInTurn(benchmark::State& state)
{
    std::vector<BurstRun> runs;
    for (const MethodDef& def : kMethods)
        runs.emplace_back(def.method, def.spectrumType, def.beamMask);
    std::vector<double> seconds(runs.size(), 0.0);
    for (auto _ : state)
        for (size_t i = 0; i < runs.size(); ++i)
            Timed(seconds[i], [&] { runs[i].Run(); });
    for (const BurstRun& run : runs)
        if (!run.AsExpected()) {
            state.SkipWithError("a burst was not processed as expected");
            return;
        }
    for (size_t i = 1; i < runs.size(); ++i)
        state.counters[kMethods[i].name] = seconds[0] > 0 ? seconds[i] / seconds[0] : 0.0;
}

BENCHMARK_CAPTURE(BM_WaveBurst, PUV, kMethods[0])->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, SUV, kMethods[1])->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM, kMethods[2])->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM_AST, kMethods[3])->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MethodsInTurn)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios of the bursts taken in turn: the median over the repetitions of each
    // repetition's ratio.
    const std::map<std::string, const char*> limits = {{"MLM", "2"}, {"MLM_AST", "2.5"}};
    for (size_t i = 1; i < std::size(kMethods); ++i) {
        const auto limit = limits.find(kMethods[i].name);
        std::printf("%s: %.2fx PUV (limit %s)\n", kMethods[i].name,
                    reporter.MedianCounter("BM_MethodsInTurn", kMethods[i].name),
                    limit != limits.end() ? limit->second : "none");
    }
    for (const auto& [name, digest] : Digests())
        std::printf("%s: results digest %016" PRIx64 "\n", name.c_str(), digest);
    benchmark::Shutdown();
    return 0;
}
