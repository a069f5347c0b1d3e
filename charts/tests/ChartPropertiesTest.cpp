// Every graph of the program is set up as its view sets it up, and read back as a workspace
// reads it, naming only property numbers the chart engine knows.
#include "charts/BurstGraphs.h"
#include "charts/ContTSGraph.h"
#include "charts/PEContourGraph.h"
#include "charts/PEView.h"
#include "charts/ProfileGraph.h"
#include "platform/Archive.h"
#include "testsupport/ChartRefusalCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The empty update loads nothing, so a graph can be set up here without any document.
class PlainView : public CPEView {
public:
    void OnUpdate(CPEView*, int, void*) override {}
};

// Wraps the graph class in a factory, so the loop can make two graphs of one class: one to store
// and one to read back.
template <class G>
CPEView::GraphFactory Make()
{
    return [] { return std::make_unique<G>(); };
}

// Runs each graph through setup, menus, scaling, marking and select modes, stores it, reads it
// into a second graph and expects no refused property number on the way.
TEST(ChartProperties, EveryGraphIsSetUpAndReadBackWithKnownNumbersOnly)
{
    const struct {
        const char* name;
        CPEView::GraphFactory make;
    } graphs[] = {
        {"time series", Make<CContTSGraph>()},   {"profile", Make<CProfileGraph>()},
        {"contour", Make<CPEContourGraph>()},    {"wave burst", Make<CBurstGraph>()},
        {"wave header", Make<CBurstTSGraph>()},  {"wave parameters", Make<CBurstTSProcGraph>()},
        {"wave spectrum", Make<CBurstProcGraph>()}, {"wave contour", Make<CBurstContourGraph>()},
    };
    for (const auto& graph : graphs) {
        SCOPED_TRACE(graph.name);
        // The refusal count is not tied to one chart, so only its growth during this round counts.
        const uint64_t before = ChartGetRefusals().count;
        PlainView view;
        view.OnSize(640, 400);
        CPEGraph* g = view.AddGraph(graph.make);
        ASSERT_NE(g, nullptr);
        g->InitChart();
        g->CreateDefaultAxes();
        g->ApplyAxes();
        g->Rebuild();
        g->BuildReducedMenu();
        g->BuildMenu();
        g->EnableFixedScaling();
        g->DisableFixedScaling();
        g->MarkPoint(0);
        for (int mode : {CPEView::SELECT_TIMESERIES, CPEView::SELECT_PROFILE, CPEView::SELECT_NONE})
            view.SetSelectMode(mode);
        CArchive out;
        g->Serialize(out);
        // Reading into a fresh graph shows that the stored section is enough without InitChart
        // having been called by hand.
        CPEGraph* read = view.AddGraph(graph.make);
        ASSERT_NE(read, nullptr);
        CArchive in(out.GetBuffer());
        read->Serialize(in);
        read->BuildMenu();
        read->ApplyAxes();
        read->Rebuild();
        const ChartRefusals after = ChartGetRefusals();
        // The trace names the graph, and lastNumber the property number that was refused last.
        EXPECT_EQ(after.count, before) << "refused " << after.lastNumber;
    }
}

} // namespace
