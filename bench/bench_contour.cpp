// The contour view's repaint after a zoom: a month of 300 s profiles of 128 cells (8,641
// columns) in a view of 1920 x 1080, zoomed to a changing week. One repaint is the grid fill
// from the document, the cells and the frame rendered by the chart. Prints the median repaint
// beside its limit of 50 ms.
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

void BM_RepaintAfterZoom(benchmark::State& state)
{
    Fixture& f = Shared();
    CPEGraph* g = f.view.GetGraph();
    HCHART h = g->m_hChart;
    const CContourData& d = f.view.GetContourData();
    const double t0 = d.GetTimeAxisStart(), day = 1.0;
    int k = 0;
    for (auto _ : state) {
        // A different week each time, so the grid is filled anew.
        const double from = t0 + (k++ % 20);
        SetChartDouble(h, kZoomXMin, from);
        SetChartDouble(h, kZoomXMax, from + 7 * day);
        SetChartDouble(h, kZoomYMin, d.GetRangeAxisLower());
        SetChartDouble(h, kZoomYMax, d.GetRangeAxisUpper());
        ChartSetInt(h, kZoomed, 1);
        f.view.OnChartZoomIn(g);
        benchmark::DoNotOptimize(ChartLastImage(h));
    }
    state.counters["grid_columns"] = d.GetGridColumns();
    state.counters["grid_rows"] = d.GetGridRows();
}
BENCHMARK(BM_RepaintAfterZoom)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Shared();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("contour repaint after a zoom: %.1f ms (limit 50 ms)\n", reporter.Median("BM_RepaintAfterZoom"));
    benchmark::Shutdown();
    return 0;
}
