// The contour view's repaint after a zoom or a pan: a month of 300 s profiles of 128 cells
// (8,641 columns) in a view of 1920 x 1080. One repaint is the grid fill from the document, the
// cells and the frame rendered by the chart; a step whose repaint did not fill the grid stops the
// benchmark with an error, as it would time something else. Prints the median repaints beside
// their limit of 16 ms.
#include "ContTSDoc.h"
#include "DataFileBuilder.h"
#include "CurrentRecordBuilder.h"
#include "DocFixtures.h"
#include "PEContourView.h"
#include "QlConfRecords.h"
#include "RecordFrame.h"
#include "TempFile.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>

using namespace chartprop;
using namespace doctest;

namespace {

constexpr int kCells = 128;
constexpr int kProfiles = 8641;
constexpr int kInterval = 300;

testsupport::Bytes MonthOfProfiles()
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, kCells, kInterval);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    testsupport::ProfileFields f;
    f.id = REC_PROFILE;
    f.beams = 3;
    f.cells = kCells;
    f.pressure = 10000;
    f.velocity.resize(3 * kCells);
    f.amplitude.resize(3 * kCells);
    for (int k = 0; k < kProfiles; ++k) {
        f.clock = At(int64_t{kInterval} * k);
        for (int i = 0; i < 3 * kCells; ++i) {
            f.velocity[static_cast<size_t>(i)] = static_cast<int16_t>((k * 7 + i * 13) % 900 - 450);
            f.amplitude[static_cast<size_t>(i)] = static_cast<uint8_t>(40 + (k + i) % 100);
        }
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

struct Fixture {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file{MonthOfProfiles(), ".zmp"};
    CContTSDoc doc{env.Context()};
    CPEContourView view;
    int step = 0;  // counts every timed step of every run, so that no step repeats the one before
    Fixture()
    {
        CSystemTime from = CAt(0), to = CAt(int64_t{kInterval} * (kProfiles - 1));
        if (!doc.LoadFile(file.PathString(), from, to, from, to, &env.progress)) std::abort();
        view.SetDocument(&doc);
        view.OnSize(1920, 1080);
        view.OnInitialUpdate();
        view.OnSize(1920, 1080);
        view.OnUpdate(nullptr, 1, nullptr);
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

// Zooms the view to [from, from + width) days over the whole range axis and repaints it; false
// when the repaint did not fill the grid from the document.
bool ZoomAndRepaint(Fixture& f, double from, double width)
{
    CPEGraph* g = f.view.GetGraph();
    HCHART h = g->m_hChart;
    const CContourData& d = f.view.GetContourData();
    const int fills = f.view.GetFillCount();
    SetChartDouble(h, kZoomXMin, from);
    SetChartDouble(h, kZoomXMax, from + width);
    SetChartDouble(h, kZoomYMin, d.GetRangeAxisLower());
    SetChartDouble(h, kZoomYMax, d.GetRangeAxisUpper());
    ChartSetInt(h, kZoomed, 1);
    f.view.OnChartZoomIn(g);
    benchmark::DoNotOptimize(ChartLastImage(h));
    return f.view.GetFillCount() > fills;
}

void Counters(benchmark::State& state, Fixture& f)
{
    const CContourData& d = f.view.GetContourData();
    state.counters["grid_columns"] = d.GetGridColumns();
    state.counters["grid_rows"] = d.GetGridRows();
}

// A zoom to another week each time (more columns than the plot has pixels).
void BM_RepaintAfterZoom(benchmark::State& state)
{
    Fixture& f = Shared();
    const double t0 = f.view.GetContourData().GetTimeAxisStart();
    for (auto _ : state) {
        if (!ZoomAndRepaint(f, t0 + (f.step++ % 20), 7.0)) {
            state.SkipWithError("a zoom repainted without filling the grid");
            break;
        }
    }
    Counters(state, f);
}
BENCHMARK(BM_RepaintAfterZoom)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Six zoomed hours moved on by an hour each time (cells wider than a pixel).
void BM_RepaintAfterPan(benchmark::State& state)
{
    Fixture& f = Shared();
    const double t0 = f.view.GetContourData().GetTimeAxisStart();
    for (auto _ : state) {
        if (!ZoomAndRepaint(f, t0 + (f.step++ % 600) / 24.0, 0.25)) {
            state.SkipWithError("a pan repainted without filling the grid");
            break;
        }
    }
    Counters(state, f);
}
BENCHMARK(BM_RepaintAfterPan)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Shared();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool untimed = false;
    for (auto [what, name] : {std::pair{"zoom", "BM_RepaintAfterZoom"}, std::pair{"pan", "BM_RepaintAfterPan"}}) {
        const double ms = reporter.Median(name);
        if (ms < 0) {
            std::printf("contour repaint after a %s: NOT TIMED (a step repainted without filling the grid)\n", what);
            untimed = true;
        } else {
            std::printf("contour repaint after a %s: %.1f ms (limit 16 ms)\n", what, ms);
        }
    }
    benchmark::Shutdown();
    return untimed ? 1 : 0;
}
