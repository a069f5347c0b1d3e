#include "platform/chart/ChartEngine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace chartprop;

namespace {

const ChartRect kRect{0, 0, 320, 200};

std::string Title(HCHART h)
{
    char buf[64] = {};
    return ChartGetText(h, kTitle, buf, sizeof buf) ? buf : "";
}

// What a handle answers: zero everywhere for one that names no chart.
struct Probe {
    const char* name;
    std::function<int(HCHART)> call;
};
const Probe kProbes[] = {
    {"ChartIsChart", [](HCHART h) { return ChartIsChart(h); }},
    {"ChartGetControlId", [](HCHART h) { return ChartGetControlId(h); }},
    {"ChartGetInt of the kind", [](HCHART h) { return ChartGetInt(h, kKind); }},
    {"ChartSetText", [](HCHART h) { return ChartSetText(h, kTitle, "written through the old handle"); }},
    {"ChartSetInt", [](HCHART h) { return ChartSetInt(h, kSubsets, 7); }},
    {"ChartRebuild", [](HCHART h) { return ChartRebuild(h); }},
    {"ChartGetModel", [](HCHART h) { return ChartGetModel(h) ? 1 : 0; }},
    {"ChartDestroy", [](HCHART h) { return ChartDestroy(h); }},
};

void ExpectUnknown(HCHART h)
{
    for (const Probe& p : kProbes) EXPECT_EQ(p.call(h), 0) << p.name;
}

// Creates charts until one lies in the memory the destroyed chart held (its model at the same
// address) or `tries` were made; every one is titled "B" and has a control id from 2000 on.
std::vector<HCHART> CreateOver(const ChartModel* freed, int tries, bool* reused)
{
    std::vector<HCHART> made;
    *reused = false;
    for (int i = 0; i < tries && !*reused; ++i) {
        HCHART h = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, 2000 + i);
        ChartSetText(h, kTitle, "B");
        made.push_back(h);
        *reused = ChartGetModel(h) == freed;
    }
    return made;
}

}  // namespace

TEST(ChartHandle, AStaleHandleNamesNoChartEvenWhereANewOneLies)
{
    HCHART stale = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, 1000);
    ASSERT_NE(stale, nullptr);
    ChartSetText(stale, kTitle, "A");
    const ChartModel* freed = ChartGetModel(stale);
    ASSERT_EQ(ChartDestroy(stale), 1);
    // The allocator hands the freed block straight back, so the first new chart normally lies
    // where the old one did; under a sanitizer's quarantine it may not, and the checks hold alike.
    bool reused = false;
    const std::vector<HCHART> fresh = CreateOver(freed, 64, &reused);
    ExpectUnknown(stale);
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(fresh[i], stale);
        EXPECT_EQ(Title(fresh[i]), "B");
        EXPECT_EQ(ChartGetControlId(fresh[i]), 2000 + static_cast<int>(i));
        EXPECT_EQ(ChartGetInt(fresh[i], kSubsets), ChartGetInt(fresh[0], kSubsets));
        EXPECT_EQ(ChartDestroy(fresh[i]), 1);
    }
}

TEST(ChartHandle, AForeignValueNamesNoChart)
{
    HCHART live = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, 1001);
    ChartSetText(live, kTitle, "A");
    // The chart's own memory and a value near the live handle are not handles.
    const HCHART foreign[] = {reinterpret_cast<HCHART>(const_cast<ChartModel*>(ChartGetModel(live))),
                              reinterpret_cast<HCHART>(reinterpret_cast<uintptr_t>(live) + 1), nullptr};
    for (HCHART h : foreign) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
        ExpectUnknown(h);
        EXPECT_EQ(ChartGetLastError(h), "unknown chart");
    }
    EXPECT_EQ(Title(live), "A");
    EXPECT_EQ(ChartDestroy(live), 1);
}

TEST(ChartHandle, AHandleGoneOnOneThreadIsGoneOnAnother)
{
    // Destroyed and re-created on a second thread, looked at from this one.
    HCHART stale = nullptr, fresh = nullptr;
    std::thread([&] {
        stale = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, 1002);
        const ChartModel* freed = ChartGetModel(stale);
        ChartDestroy(stale);
        bool reused = false;
        const std::vector<HCHART> made = CreateOver(freed, 1, &reused);
        fresh = made.back();
    }).join();
    ExpectUnknown(stale);
    EXPECT_EQ(Title(fresh), "B");
    EXPECT_EQ(ChartGetControlId(fresh), 2000);
    EXPECT_EQ(ChartDestroy(fresh), 1);
}

TEST(ChartHandle, ThreadsCreatingAndDestroyingAtOnceNeverShareAHandle)
{
    // Each thread makes and drops charts in a loop; its live chart answers with its own id, its
    // dropped ones with nothing, whatever the other thread does in between.
    constexpr int kThreads = 2, kRounds = 2000;
    std::vector<std::vector<HCHART>> seen(kThreads);
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen, &faults] {
            HCHART previous = nullptr;
            for (int i = 0; i < kRounds; ++i) {
                const int id = 10000 * (t + 1) + i;
                HCHART h = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, id);
                seen[static_cast<size_t>(t)].push_back(h);
                if (ChartGetControlId(h) != id) ++faults[static_cast<size_t>(t)];
                if (previous && (ChartIsChart(previous) || ChartGetControlId(previous) != 0 ||
                                 ChartSetText(previous, kTitle, "stale")))
                    ++faults[static_cast<size_t>(t)];
                if (ChartDestroy(h) != 1) ++faults[static_cast<size_t>(t)];
                previous = h;
            }
        });
    for (std::thread& th : threads) th.join();
    std::set<HCHART> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(faults[static_cast<size_t>(t)], 0) << "thread " << t;
        all.insert(seen[static_cast<size_t>(t)].begin(), seen[static_cast<size_t>(t)].end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kRounds));
    EXPECT_EQ(all.count(nullptr), 0u);
}

// A chart destroyed on another thread while it is being drawn stays alive until the drawing is
// done: the layer painting it waits for the destruction, then draws on on the chart's image.
TEST(ChartHandle, AChartDestroyedWhileItIsDrawnLastsUntilTheDrawingEnds)
{
    struct Blocking final : IChartLayer {
        std::mutex mutex;
        std::condition_variable changed;
        bool painting = false, destroyed = false;
        double widthAfter = 0;
        void Paint(Canvas& canvas, const ChartLayout&) override
        {
            std::unique_lock<std::mutex> lock(mutex);
            painting = true;
            changed.notify_all();
            changed.wait(lock, [this] { return destroyed; });
            canvas.FillRect({1, 1, 4, 4}, 0xFF0000FFu);
            widthAfter = canvas.Width();
        }
    } layer;
    HCHART h = ChartCreate(kChartKindGraph, 0, &kRect, nullptr, 1003);
    ASSERT_EQ(ChartAddLayer(h, &layer, LayerPosition::OnTop), 1);
    int destroyedResult = -1;
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(layer.mutex);
        layer.changed.wait(lock, [&] { return layer.painting; });
        destroyedResult = ChartDestroy(h);
        layer.destroyed = true;
        layer.changed.notify_all();
    });
    EXPECT_EQ(ChartRenderImage(h), 1);
    other.join();
    EXPECT_EQ(destroyedResult, 1);
    EXPECT_EQ(layer.widthAfter, kRect.right - kRect.left);
    ExpectUnknown(h);
}
