// Feeds arbitrary bytes to the chart engine's state loader: a refused block must leave the
// chart as it was; what an accepted one saves must load and save again to the same bytes, and
// the chart it gives is laid out and rendered into an off-screen image, with data from the
// input drawn under the loaded state (a saved state carries no data). (The test command
// suppresses the leaks fontconfig's caches report.)
#include "platform/chart/ChartEngine.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace chartprop;

namespace {

// The data part of the input: byte 0 bits 0-1 the subsets - 1, bit 2 values as raw float bits
// (NaN and infinities among them), bit 3 the data's subsets and points written over the
// state's, bit 4 X as dates; byte 1 the points - 1 (bits 0-5); then X, Y and Z, subsets x
// points values each, as int16 hundredths or float bits. The state block follows.
struct ChartData {
    int subsets = 0, points = 0;
    bool own = false, dates = false;
    std::vector<float> x, y, z;
    size_t used = 0; // bytes of the input the data part took
};

ChartData ReadData(const uint8_t* data, size_t size)
{
    ChartData d;
    if (size < 2)
        return d;
    const uint8_t flags = data[0];
    d.subsets = 1 + (flags & 3);
    d.points = 1 + (data[1] & 63);
    d.own = flags & 8;
    d.dates = flags & 16;
    const bool raw = flags & 4;
    const size_t n = static_cast<size_t>(d.subsets) * static_cast<size_t>(d.points);
    const size_t width = raw ? 4 : 2;
    size_t pos = 2;
    for (std::vector<float>* values : {&d.x, &d.y, &d.z}) {
        values->resize(n);
        for (size_t i = 0; i < n; ++i, pos += width) {
            if (pos + width > size) {
                (*values)[i] = static_cast<float>(i); // past the input: a rising line
                continue;
            }
            if (raw) {
                const uint32_t bits = bytes::U32(data, pos);
                std::memcpy(&(*values)[i], &bits, sizeof bits);
            } else {
                (*values)[i] = static_cast<float>(bytes::I16(data, pos)) / 100.0f;
            }
        }
    }
    d.used = std::min(pos, size);
    return d;
}

// Gives the chart the data: the arrays always, the counts when asked to.
void SetData(HCHART h, const ChartData& d)
{
    const int n = static_cast<int>(d.x.size());
    if (d.own) {
        ChartSetInt(h, kSubsets, d.subsets);
        ChartSetInt(h, kPoints, d.points);
    }
    if (d.dates) {
        std::vector<double> days(d.x.size());
        for (size_t i = 0; i < days.size(); ++i)
            days[i] = 45292.0 + static_cast<double>(d.x[i]) / 1440.0;
        ChartSetInt(h, kUseDates, 1);
        ChartSetArray(h, kXDates, days.data(), n);
    } else {
        ChartSetArray(h, kXData, d.x.data(), n);
    }
    ChartSetArray(h, kYData, d.y.data(), n);
    ChartSetArray(h, kZData, d.z.data(), n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ChartData chartData = ReadData(data, size);
    if (chartData.subsets == 0)
        return 0;
    ChartRect r{0, 0, 200, 100};
    HCHART h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
    ChartSetText(h, kTitle, "before");
    const std::vector<uint8_t> block(data + chartData.used, data + size);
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
        // What was loaded, with the data, laid out and drawn.
        SetData(h, chartData);
        if (!ChartRebuild(h) || ChartGetLayout(h) == nullptr || !ChartRenderImage(h) || ChartLastImage(h) == nullptr)
            abort();
    } else if (ChartGetModel(h)->All() != before) {
        abort();
    }
    ChartDestroy(h);
    return 0;
}
