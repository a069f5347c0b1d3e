// Chart rebuild and rendering at 1920 × 1080: a month of 1 s data in three subsets against a
// plain pass summing the same Y values, the same after new Y values for every point at the same
// count and after a new Y for one point, sixteen stacked axes of a day at 10 s with sixteen
// marks, and filled contours of 37 × 48, 370 × 480 and 1024 × 1080 grid points against a plain
// fill of the frame's pixels with the colour of the nearest grid point; then a property read at
// either end of the engine's table. The limits on ratios stand against the two sides timed in
// turn within each repetition (a still frame and the frames after each change; a contour frame
// and the plain fill; the reads at the table's start, its end and of an unknown property), so
// that both see the same load of a shared machine. At
// the end each figure is printed with its limit beside it (medians of the repetitions).

#include "bench/MedianReporter.h"
#include "bench/Timed.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The Y values of the month written anew, every point changed at the same count: the chart's
// values and their negation in turn.
class MonthRewrite {
public:
    explicit MonthRewrite(HCHART h) : m_h(h)
    {
        Fill(h, 3, 2592000, 1.0, &m_ys[0]);
        m_ys[1] = m_ys[0];
        for (float& v : m_ys[1]) v = -v;
    }
    void Next()
    {
        m_next ^= 1;
        ChartSetArray(m_h, kYData, m_ys[m_next].data(), static_cast<int>(m_ys[m_next].size()));
    }

private:
    HCHART m_h;
    std::vector<float> m_ys[2];
    int m_next = 0;
};

// The same after new Y values for every point before each frame, the count unchanged.
void BM_MonthAtOneSecond_RebuildRenderAfterDataChange(benchmark::State& state)
{
    HCHART h = NewChart();
    MonthRewrite rewrite(h);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    for (auto _ : state) {
        rewrite.Next();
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

// A frame without a change, one after new Y values for every point at the same count and one
// after a new Y for one point, in turn, each timed on its own: each repetition gives both
// changed frames against the still one.
void BM_FramesInTurn(benchmark::State& state)
{
    HCHART h = NewChart();
    MonthRewrite rewrite(h);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    const auto frame = [&] {
        ChartRebuild(h);
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    };
    double still = 0, rewritten = 0, point = 0;
    float v = 0.5f;
    for (auto _ : state) {
        Timed(still, frame);
        Timed(rewritten, [&] {
            rewrite.Next();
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
    state.counters["data"] = rewritten / still;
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

// A filled contour chart of a grid of rows × columns points; its Z values in zOut.
HCHART NewContour(int rows, int cols, std::vector<float>& zOut)
{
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
    zOut = std::move(z);
    return h;
}

// A grid of rows × columns points.
void BM_Contour(benchmark::State& state)
{
    std::vector<float> z;
    HCHART h = NewContour(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), z);
    RebuildAndRender(state, h);
    ChartDestroy(h);
}
BENCHMARK(BM_Contour)->Args({37, 48})->Args({370, 480})->Args({1024, 1080})->Unit(benchmark::kMillisecond)->Repetitions(3);

// The least a frame of the grid takes: every pixel of the frame given the colour of its nearest
// grid point, from 24 colours over the range of Z (as the contour's 24 bands).
void PlainFill(const std::vector<float>& z, int rows, int cols, std::vector<uint32_t>& pixels)
{
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    const float scale = 23.999f / std::max(*hi - *lo, 1e-6f);
    static constexpr uint32_t kBands[24] = {0x000080, 0x0000a0, 0x0000c0, 0x0000e0, 0x0020ff, 0x0040ff, 0x0060ff, 0x0080ff,
                                            0x00a0ff, 0x00c0ff, 0x00e0ff, 0x20ffe0, 0x40ffc0, 0x60ffa0, 0x80ff80, 0xa0ff60,
                                            0xc0ff40, 0xe0ff20, 0xffe000, 0xffc000, 0xffa000, 0xff8000, 0xff6000, 0xff4000};
    for (int py = 0; py < kHeight; ++py) {
        const float* row = z.data() + static_cast<size_t>(py * rows / kHeight) * cols;
        uint32_t* out = pixels.data() + static_cast<size_t>(py) * kWidth;
        for (int px = 0; px < kWidth; ++px)
            out[px] = kBands[static_cast<int>((row[px * cols / kWidth] - *lo) * scale)];
    }
}

// A contour frame and the plain fill of the same grid in turn, each timed on its own: each
// repetition gives the frame against the fill.
void BM_ContourInTurn(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    std::vector<float> z;
    HCHART h = NewContour(rows, cols, z);
    auto canvas = CairoCanvas::CreateImage(kWidth, kHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    double frame = 0, fill = 0;
    for (auto _ : state) {
        Timed(frame, [&] {
            ChartRebuild(h);
            ChartRenderTo(h, *canvas, 1.0);
            benchmark::ClobberMemory();
        });
        Timed(fill, [&] {
            PlainFill(z, rows, cols, pixels);
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1e3 / n;
    state.counters["fill_ms"] = fill * 1e3 / n;
    state.counters["fill"] = frame / fill;
    ChartDestroy(h);
}
BENCHMARK(BM_ContourInTurn)->Args({37, 48})->Args({370, 480})->Args({1024, 1080})->Unit(benchmark::kMillisecond)->Repetitions(5);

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
        std::printf("frames each alone: %.1f ms still, %.1f ms after new data, %.1f ms after one point's Y\n", still,
                    changed, point);
    // The limits stand against the frames in turn: the median of the repetitions' ratios.
    std::printf("frame after every point's Y written anew at the same count, in turn: %.2fx a frame without "
                "(limit 1.5x)\n",
                r.MedianCounter("BM_FramesInTurn", "data"));
    std::printf("frame after one point's Y changed, in turn: %.2fx a frame without (limit 1.5x)\n",
                r.MedianCounter("BM_FramesInTurn", "point"));
    // The contour's limits stand against the plain fill of the frame from the same grid, in turn.
    struct Limit {
        const char* args;
        const char* cells;
        double ratio;
    };
    for (const Limit& l : {Limit{"37/48", "37 x 48", 0.0}, Limit{"370/480", "370 x 480", 10.0},
                           Limit{"1024/1080", "1024 x 1080", 45.0}}) {
        const double alone = r.Median(std::string("BM_Contour/") + l.args);
        const std::string inTurn = std::string("BM_ContourInTurn/") + l.args;
        const double ratio = r.MedianCounter(inTurn, "fill");
        if (alone < 0 || ratio < 0) continue;
        std::printf("filled contour %s grid: %.1f ms per frame alone; in turn %.1f ms, %.1fx a plain fill of the "
                    "frame's pixels from the grid (%.1f ms)",
                    l.cells, alone, r.MedianCounter(inTurn, "frame_ms"), ratio, r.MedianCounter(inTurn, "fill_ms"));
        if (l.ratio > 0) std::printf(" (limit %.0fx)\n", l.ratio);
        else std::printf(" (no limit)\n");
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
