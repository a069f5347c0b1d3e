// One full wave burst (2048 samples at 2 Hz) through the library's exported calls, for each method:
// set-up, samples, cleaning, processing and the result calls of the program's calling order. The
// burst is a JONSWAP sea (Hm0 2 m, Tp 10 s) with cos^2s spreading, made from linear wave theory.
#include "SyntheticBurst.h"

#include <Swellkit64.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace swellkit::test;

struct Buffers {
    WavePreProcessData pre;
    WavePar par;
    WaveSpectrum spectrum;
    WaveDirSpectrum dir;
    ScaledEnergySpectra scaled;
};

void BM_WaveBurst(benchmark::State& state, int method, int spectrumType, int beamMask)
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
}

BENCHMARK_CAPTURE(BM_WaveBurst, PUV, WAVE_METHOD_PUV, WAVE_SPECTRUM_PRESSURE, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaveBurst, SUV, WAVE_METHOD_SUV, WAVE_SPECTRUM_AST, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM, WAVE_METHOD_MLM, WAVE_SPECTRUM_PRESSURE, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaveBurst, MLM_AST, WAVE_METHOD_MLM_AST, WAVE_SPECTRUM_AST, 15)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
