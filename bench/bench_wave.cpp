// One full wave burst (2048 samples at 2 Hz) through the library's exported calls, for each method:
// set-up, samples, cleaning, processing and the result calls of the program's calling order. The
// burst is a JONSWAP sea (Hm0 2 m, Tp 10 s) with cos^2s spreading, made from linear wave theory.
// At the end: the median time of each method against PUV's on the same burst in the same run,
// beside its limit, and a digest of each method's results (the same bits give the same digest).
#include "SyntheticBurst.h"

#include <Swellkit64.h>

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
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

void BM_WaveBurst(benchmark::State& state, int method, int spectrumType, int beamMask, const char* name)
{
    BurstSpec spec;
    spec.method = method;
    spec.spectrumType = spectrumType;
    spec.beamMask = beamMask;
    spec.coordSys = COORD_BEAM;
    spec.waves = JonswapSea(2.0, 10.0, 3.3, 30.0, SpreadOffsets(4, 8), 2.0 / 2048);
    const SyntheticBurst burst = MakeBurst(spec);
    auto buf = std::make_unique<Buffers>();
    std::vector<WaveSample> samples = burst.samples;

    for (auto _ : state) {
        WaveInstrumentConfig config = burst.config;
        WaveProcPar par = burst.par;
        WaveHeader header = burst.header;
        QLSetInstrumentConfig(&config);
        QLSetProcPar(&par);
        QLSetWaveHeader(&header);
        for (WaveSample& s : samples)
            QLSetWaveSample(&s);
        buf->pre = WavePreProcessData{};
        QLPreProcess(0, &buf->pre);
        benchmark::DoNotOptimize(QLProcess());
        QLGetWavePar(&buf->par);
        MeanBurstCurrent current{1, 0, 0, 0};
        QLGetMeanBurstCurrent(&current);
        QLGetWaveSpectrum(&buf->spectrum);
        QLGetFullWaveDirSpectrum(&buf->dir);
        WaveBandEstimate low{0.02f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        WaveBandEstimate high{0.1f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QLGetBandEst(&low);
        QLGetBandEst(&high);
        QLGetScaledEnergySpecAllType(&buf->scaled);
        benchmark::DoNotOptimize(buf->par.Hm0);
    }
    if (buf->par.errorFlags != 0 || !(buf->par.Hm0 > 1.9f && buf->par.Hm0 < 2.1f))
        state.SkipWithError("the burst was not processed as expected");
    Digests()[name] = Digest(*buf);
}

BENCHMARK_CAPTURE(BM_WaveBurst, PUV, WAVE_METHOD_PUV, WAVE_SPECTRUM_PRESSURE, 7, "PUV")
    ->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, SUV, WAVE_METHOD_SUV, WAVE_SPECTRUM_AST, 7, "SUV")
    ->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM, WAVE_METHOD_MLM, WAVE_SPECTRUM_PRESSURE, 7, "MLM")
    ->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM_AST, WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, 15, "MLM_AST")
    ->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The methods by name ("BM_WaveBurst/<method>").
    std::map<std::string, double> methods;
    for (const auto& [name, time] : reporter.medians) methods[name.substr(name.rfind('/') + 1)] = time;
    const auto puv = methods.find("PUV");
    if (puv != methods.end() && puv->second > 0.0) {
        const std::map<std::string, const char*> limits = {{"MLM", "2"}, {"MLM_AST", "2.5"}};
        for (const auto& [name, time] : methods) {
            if (name == "PUV")
                continue;
            const auto limit = limits.find(name);
            std::printf("%s: %.2fx PUV (limit %s)\n", name.c_str(), time / puv->second,
                        limit != limits.end() ? limit->second : "none");
        }
    }
    for (const auto& [name, digest] : Digests())
        std::printf("%s: results digest %016" PRIx64 "\n", name.c_str(), digest);
    benchmark::Shutdown();
    return 0;
}
