// Chart rebuild and rendering at 1920 × 1080: a month of 1 s data in three subsets against a
// plain pass summing the same Y values, sixteen stacked axes of a day at 10 s with sixteen
// marks, and a 37 × 48 filled contour.

#include "CairoCanvas.h"
#include "ChartEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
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
BENCHMARK(BM_MonthAtOneSecond_Sum)->Unit(benchmark::kMillisecond);

void BM_MonthAtOneSecond_RebuildRender(benchmark::State& state)
{
    HCHART h = NewChart();
    Fill(h, 3, 2592000, 1.0);
    RebuildAndRender(state, h);
    ChartDestroy(h);
}
BENCHMARK(BM_MonthAtOneSecond_RebuildRender)->Unit(benchmark::kMillisecond);

// The same after each change of the data: the rebuild reads every point again.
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
BENCHMARK(BM_MonthAtOneSecond_RebuildRenderAfterDataChange)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_SixteenAxes)->Unit(benchmark::kMillisecond);

void BM_Contour(benchmark::State& state)
{
    constexpr int rows = 37, cols = 48;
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
BENCHMARK(BM_Contour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
