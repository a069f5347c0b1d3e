// Feeds arbitrary bytes to the chart engine's state loader: a refused block must leave the
// chart as it was; what an accepted one saves must load and save again to the same bytes, and
// the chart it gives is laid out and rendered into an off-screen image. (The test command
// suppresses the leaks fontconfig's caches report.)
#include "ChartEngine.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ChartRect r{0, 0, 200, 100};
    HCHART h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
    ChartSetText(h, chartprop::kTitle, "before");
    const std::vector<uint8_t> block(data, data + size);
    const auto before = ChartGetModel(h)->All();
    if (ChartLoadState(h, &block)) {
        std::vector<uint8_t> again;
        uint32_t n = 0;
        if (!ChartSaveState(h, &again, &n)) abort();
        // What was saved loads into another chart and saves to the same bytes.
        HCHART h2 = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3001);
        std::vector<uint8_t> third;
        if (!ChartLoadState(h2, &again) || !ChartSaveState(h2, &third, &n) || third != again) abort();
        ChartDestroy(h2);
        // What was loaded, laid out and drawn.
        if (!ChartRebuild(h) || ChartGetLayout(h) == nullptr || !ChartRenderImage(h) || ChartLastImage(h) == nullptr)
            abort();
    } else if (ChartGetModel(h)->All() != before) {
        abort();
    }
    ChartDestroy(h);
    return 0;
}
