// Chart rebuild and rendering at 1920 × 1080: a month of 1 s data in three subsets against a
// plain pass summing the same Y values, the same after a write of the count and after a new Y
// for one point, sixteen stacked axes of a day at 10 s with sixteen marks, and filled contours
// of 37 × 48, 370 × 480 and 1024 × 1080 grid points; then a property read at either end of the
// engine's table. The limits on ratios stand against the two sides timed in turn within each
// repetition (a still frame and the frames after each change; the reads at the table's start,
// its end and of an unknown property), so that both see the same load of a shared machine. At
// the end each figure is printed with its limit beside it (medians of the repetitions).

#include "bench/MedianReporter.h"
#include "bench/Timed.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace chartprop;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

HCHART NewChart()
{
    ChartRect r{0, 0, kWidth, kHeight};
    return ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
}

// Time-series data: subsets × points, X in OLE days at the step, Y a noisy wave.
void Fill(HCHART h, int subsets, int points, double stepSeconds, std::vector<float>* ysOut = nullptr)
{
    ChartSetInt(h, kSubsets, subsets);
    ChartSetInt(h, kPoints, points);
    ChartSetInt(h, kUseDates, 1);
    std::vector<double> x(static_cast<size_t>(subsets) * points);
    std::vector<float> y(x.size());
    for (int s = 0; s < subsets; ++s)
        for (int p = 0; p < points; ++p) {
            const size_t i = static_cast<size_t>(s) * points + p;
            x[i] = 45292.0 + p * stepSeconds / 86400.0;
            y[i] = static_cast<float>(std::sin(p * 0.0007 + s) + 0.1 * static_cast<double>((int64_t{p} * 7919) % 13));
        }
    ChartSetArray(h, kXDates, x.data(), static_cast<int>(x.size()));
    ChartSetArray(h, kYData, y.data(), static_cast<int>(y.size()));
    if (ysOut) *ysOut = std::move(y);
}

void RebuildAndRender(benchmark::State& state, HCHART h)
{
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    for (auto _ : state) {
        ChartRebuild(h);
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    }
}

void BM_MonthAtOneSecond_Sum(benchmark::State& state)
{
    HCHART h = NewChart();
    std::vector<float> y;
    Fill(h, 3, 2592000, 1.0, &y);
    for (auto _ : state) {
        double sum = 0;
        for (float v : y) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    ChartDestroy(h);
}
BENCHMARK(BM_MonthAtOneSecond_Sum)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_MonthAtOneSecond_RebuildRender(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 3, 2592000, 1.0);
    RebuildAndRender(state, h);
    ChartDestroy(h);
}
BENCHMARK(BM_MonthAtOneSecond_RebuildRender)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The same after each write of the point count (the count it has).
void BM_MonthAtOneSecond_RebuildRenderAfterDataChange(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 3, 2592000, 1.0);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    for (auto _ : state) {
        ChartSetInt(h, kPoints, 2592000);  // the same count, yet a change of the data
        ChartRebuild(h);
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    }
    ChartDestroy(h);
}
BENCHMARK(BM_MonthAtOneSecond_RebuildRenderAfterDataChange)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The same after a new Y for one point of the middle subset before each frame.
void BM_MonthAtOneSecond_RebuildRenderAfterPointChange(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 3, 2592000, 1.0);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    float v = 0.5f;
    for (auto _ : state) {
        v = -v;
        ChartSetElement(h, kYData, 2592000 + 1296000, &v);
        ChartRebuild(h);
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    }
    ChartDestroy(h);
}
BENCHMARK(BM_MonthAtOneSecond_RebuildRenderAfterPointChange)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A frame without a change, one after the count is written again and one after a new Y for one
// point, in turn, each timed on its own: each repetition gives both changed frames against
// the still one.
void BM_FramesInTurn(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 3, 2592000, 1.0);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    const auto frame = [&] {
        ChartRebuild(h);
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    };
    double still = 0, count = 0, point = 0;
    float v = 0.5f;
    for (auto _ : state) {
        Timed(still, frame);
        Timed(count, [&] {
            ChartSetInt(h, kPoints, 2592000);
            frame();
        });
        v = -v;
        Timed(point, [&] {
            ChartSetElement(h, kYData, 2592000 + 1296000, &v);
            frame();
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["still_ms"] = still * 1e3 / n;
    state.counters["count"] = count / still;
    state.counters["point"] = point / still;
    ChartDestroy(h);
}
BENCHMARK(BM_FramesInTurn)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_SixteenAxes(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 64, 8641, 10.0);
    std::vector<int> perAxis(16, 4);
    ChartSetArray(h, kSubsetsPerAxis, perAxis.data(), 16);
    std::vector<double> pos;
    std::vector<int> axis;
    for (int i = 0; i < 16; ++i) {
        pos.push_back(45292.0 + i / 16.0);
        axis.push_back(i);
    }
    ChartSetArray(h, kVPos, pos.data(), 16);
    RebuildAndRender(state, h);
    ChartDestroy(h);
}
BENCHMARK(BM_SixteenAxes)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A grid of rows × columns points.
void BM_Contour(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    HCHART h = NewChart();
    ChartSetInt(h, kSubsets, rows);
    ChartSetInt(h, kPoints, cols);
    std::vector<float> x, y, z;
    for (int r = 0; r < rows; ++r)
        for (int p = 0; p < cols; ++p) {
            x.push_back(static_cast<float>(p));
            y.push_back(static_cast<float>(r));
            z.push_back(static_cast<float>(std::sin(r * 0.3) * std::cos(p * 0.2)));
        }
    ChartSetArray(h, kXData, x.data(), rows * cols);
    ChartSetArray(h, kYData, y.data(), rows * cols);
    ChartSetArray(h, kZData, z.data(), rows * cols);
    ChartSetInt(h, kLeftStyle, 24);
    RebuildAndRender(state, h);
    ChartDestroy(h);
}
BENCHMARK(BM_Contour)->Args({37, 48})->Args({370, 480})->Args({1024, 1080})->Unit(benchmark::kMillisecond)->Repetitions(3);

// One read of an int property: the first and the last of the engine's table of known
// properties, and one it does not know; constant time makes the three alike.
void BM_PropertyRead(benchmark::State& state)
{
    HCHART h = NewChart();
    const int prop = static_cast<int>(state.range(0));
    ChartSetInt(h, prop, 1);
    const ChartModel& m = *ChartGetModel(h);
    constexpr int kReads = 1000;
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(m.GetInt(prop));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kReads);
    ChartDestroy(h);
}
BENCHMARK(BM_PropertyRead)->Arg(kSubsetLabels)->Arg(kMenuItems)->Arg(4321)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// The three reads in turn, each timed on its own: each repetition gives the reads at the
// table's end and of the unknown property against those at its start.
void BM_PropertyReadsInTurn(benchmark::State& state)
{
    HCHART h = NewChart();
    const int props[3] = {kSubsetLabels, kMenuItems, 4321};
    for (int prop : props) ChartSetInt(h, prop, 1);
    const ChartModel& m = *ChartGetModel(h);
    constexpr int kReads = 100000;
    double seconds[3] = {};
    for (auto _ : state)
        for (int k = 0; k < 3; ++k)
            Timed(seconds[k], [&] {
                for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(m.GetInt(props[k]));
            });
    state.counters["last"] = seconds[1] / seconds[0];
    state.counters["unknown"] = seconds[2] / seconds[0];
    ChartDestroy(h);
}
BENCHMARK(BM_PropertyReadsInTurn)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    const double still = r.Median("BM_MonthAtOneSecond_RebuildRender");
    const double changed = r.Median("BM_MonthAtOneSecond_RebuildRenderAfterDataChange");
    const double point = r.Median("BM_MonthAtOneSecond_RebuildRenderAfterPointChange");
    if (still > 0 && changed > 0 && point > 0)
        std::printf("frames each alone: %.1f ms still, %.1f ms after the count, %.1f ms after one point's Y\n", still,
                    changed, point);
    // The limits stand against the frames in turn: the median of the repetitions' ratios.
    std::printf("frame after the count is written again, in turn: %.2fx a frame without (limit 1.5x)\n",
                r.MedianCounter("BM_FramesInTurn", "count"));
    std::printf("frame after one point's Y changed, in turn: %.2fx a frame without (limit 1.5x)\n",
                r.MedianCounter("BM_FramesInTurn", "point"));
    struct Limit {
        const char* name;
        const char* cells;
        double ms;
    };
    for (const Limit& l : {Limit{"BM_Contour/37/48", "37 x 48", 0.0}, Limit{"BM_Contour/370/480", "370 x 480", 40.0},
                           Limit{"BM_Contour/1024/1080", "1024 x 1080", 250.0}}) {
        const double t = r.Median(l.name);
        if (t < 0) continue;
        if (l.ms > 0) std::printf("filled contour %s grid: %.1f ms per frame (limit %.0f ms)\n", l.cells, t, l.ms);
        else std::printf("filled contour %s grid: %.2f ms per frame (no limit)\n", l.cells, t);
    }
    const std::string read = "BM_PropertyRead/";
    const double first = r.Median(read + std::to_string(kSubsetLabels)), last = r.Median(read + std::to_string(kMenuItems)),
                 unknown = r.Median(read + "4321");
    if (first > 0 && last > 0 && unknown > 0)
        std::printf("property read at the table's end, each alone: %.2fx its start, an unknown one %.2fx\n",
                    last / first, unknown / first);
    std::printf("property read at the table's end, in turn: %.2fx its start, an unknown one %.2fx (limit 1.5x each)\n",
                r.MedianCounter("BM_PropertyReadsInTurn", "last"), r.MedianCounter("BM_PropertyReadsInTurn", "unknown"));
    benchmark::Shutdown();
    return 0;
}
