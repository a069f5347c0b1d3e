// The contour view's repaint after a zoom or a pan: a month of 300 s profiles of 128 cells
// (8,641 columns) in a view of 1920 x 1080. One repaint is the grid fill from the document, the
// cells and the frame rendered by the chart; a step whose repaint did not fill the grid stops the
// benchmark with an error, as it would time something else. Prints the median repaints beside
// their limit of 16 ms. A month the document did not load whole is not timed.
// Also a frame of the directional spectrum pane at 1920 x 1080: the filled contour of 37
// directions x 100 frequencies with a swell peak, rendered by the chart.
#include "charts/BurstGraphs.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/BurstViews.h"
#include "platform/chart/CairoCanvas.h"
#include "charts/documents/ContTSDoc.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/PEContourView.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/core/TempFile.h"

#include "bench/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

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
    bool complete = false;  // the document holds every profile of the month
    Fixture()
    {
        CSystemTime from = CAt(0), to = CAt(int64_t{kInterval} * (kProfiles - 1));
        if (!doc.LoadFile(file.PathString(), from, to, from, to, &env.progress)) std::abort();
        complete = doc.GetSeriesLength() == kProfiles;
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

// Zooms and repaints at every timed step: step k shows `width` days from the time axis' start
// plus from(k) days. A step that repaints without filling the grid ends the run with an error.
template <typename From>
void RepaintSteps(benchmark::State& state, From from, double width, const char* error)
{
    Fixture& f = Shared();
    if (!f.complete) {
        state.SkipWithError("the document left profiles out");
        return;
    }
    const double t0 = f.view.GetContourData().GetTimeAxisStart();
    for (auto _ : state) {
        if (!ZoomAndRepaint(f, t0 + from(f.step++), width)) {
            state.SkipWithError(error);
            break;
        }
    }
    Counters(state, f);
}

// A zoom to another week each time (more columns than the plot has pixels).
void BM_RepaintAfterZoom(benchmark::State& state)
{
    RepaintSteps(state, [](int k) { return k % 20; }, 7.0, "a zoom repainted without filling the grid");
}
BENCHMARK(BM_RepaintAfterZoom)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Six zoomed hours moved on by an hour each time (cells wider than a pixel).
void BM_RepaintAfterPan(benchmark::State& state)
{
    RepaintSteps(state, [](int k) { return (k % 600) / 24.0; }, 0.25, "a pan repainted without filling the grid");
}
BENCHMARK(BM_RepaintAfterPan)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- The directional spectrum ----

// A burst whose directional spectrum is a swell: 100 frequencies from 0.02 to 0.5 Hz, rows
// every 10 deg, the energy a peaked frequency spectrum (0.1 Hz) spread about 200 deg.
class SwellSpectrumDoc final : public CBurstTSDoc {
public:
    static constexpr int kBins = 100;
    int directions = 0;  // the rows last asked for
    int GetDirectionalSpectrum(int d, int, float* scale, const float** f, const float** dir, const float** e) override
    {
        directions = d;
        const size_t n = static_cast<size_t>(d) * kBins;
        m_f.resize(n);
        m_d.resize(n);
        m_e.resize(n);
        double largest = 0;
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < kBins; ++i) {
                const size_t at = static_cast<size_t>(k) * kBins + static_cast<size_t>(i);
                const double fr = 0.02 + i * 0.48 / (kBins - 1), peak = 0.1, width = fr < peak ? 0.07 : 0.09;
                const double shape = std::pow(fr, -5) * std::exp(-1.25 * std::pow(peak / fr, 4)) * 1e-4 *
                                     std::pow(3.3, std::exp(-std::pow(fr - peak, 2) / (2 * width * width * peak * peak)));
                const double spread = std::pow(std::fabs(std::cos((10.0 * k - 200.0) * M_PI / 360.0)), 20);
                const double v = std::max(1e-7, shape * spread);
                m_f[at] = static_cast<float>(fr);
                m_d[at] = static_cast<float>(10.0 * k);
                m_e[at] = static_cast<float>(v);
                largest = std::max(largest, v);
            }
        // About 37 bands up to the peak, as the document gives the step.
        const double h = largest / d;
        double tens = 1.0;
        while (tens * h < 1.0) tens *= 10.0;
        *scale = static_cast<float>(std::ceil(tens * h) / tens);
        *f = m_f.data();
        *dir = m_d.data();
        *e = m_e.data();
        return kBins;
    }

private:
    std::vector<float> m_f, m_d, m_e;
};

struct SpectrumPane {
    SwellSpectrumDoc doc;
    CBurstContourView view;
    SpectrumPane()
    {
        view.SetDocument(&doc);
        view.OnSize(1920, 1080);
        view.OnInitialUpdate();
        view.OnSize(1920, 1080);
        if (!view.LoadGraphData(view.GetContourGraph())) std::abort();
    }
};

void BM_DirectionalSpectrumFrame(benchmark::State& state)
{
    SpectrumPane pane;
    HCHART h = pane.view.GetContourGraph()->m_hChart;
    auto canvas = CairoCanvas::CreateImage(1920, 1080);
    for (auto _ : state) {
        ChartRenderTo(h, *canvas, 1.0);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = ChartGetInt(h, kSubsets);
    state.counters["points"] = ChartGetInt(h, kPoints);
    if (pane.doc.directions < 1 || ChartGetInt(h, kSubsets) != pane.doc.directions ||
        ChartGetInt(h, kPoints) != SwellSpectrumDoc::kBins)
        state.SkipWithError("the chart holds less than the whole spectrum");
}
BENCHMARK(BM_DirectionalSpectrumFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
    std::printf("directional spectrum frame, 37 x 100 at 1920 x 1080: %.1f ms (the contour repaint's limit: 16 ms)\n",
                reporter.Median("BM_DirectionalSpectrumFrame"));
    benchmark::Shutdown();
    return untimed ? 1 : 0;
}
