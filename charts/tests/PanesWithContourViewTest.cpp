// The time-series and profile panes beside a live contour view: its cell marks, quantity, time
// marks, Y range and zoom.
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/ProfileView.h"
#include "charts/tests/PaneFixtures.h"

#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartModel.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace chartprop;

namespace {

// A loaded document with a contour view and the two panes that read from it. The member order
// matters: destruction runs backwards, so the panes go before the contour view they point to, and
// the document goes last.
struct Frame {
    panetest::LoadedDoc loaded;
    CPEContourView contour;
    CContTSView series;
    CProfileView profile;
    Frame()
    {
        contour.SetDocument(&loaded.doc);
        contour.OnSize(800, 500);
        contour.OnInitialUpdate();
        contour.OnSize(800, 500);
        contour.OnUpdate(nullptr, 1, nullptr);
        // Both panes get the document and the contour view before their initial update. The casts
        // give the braced list one common element type, which the loop needs.
        for (CPaneView* pane : {static_cast<CPaneView*>(&series), static_cast<CPaneView*>(&profile)}) {
            pane->SetDocument(&loaded.doc);
            pane->SetContourView(&contour);
            pane->OnInitialUpdate();
        }
    }
    // Gives the live graph, so marks added through it are the ones the panes find through their
    // contour view.
    CPEContourGraph& C() { return *contour.GetContourGraph(); }
};

TEST(PanesWithContourView, ThePerCellCommandsFollowTheContourViewsCellMarks)
{
    Frame f;
    ASSERT_TRUE(f.loaded.loaded);
    // Asked before any cell is marked: without marks the per-cell command is disabled. The same
    // query after the two Add calls must give the opposite answer.
    EXPECT_FALSE(f.series.OnUpdateGraphCommand(CContTSView::ID_TS_SPEED).enabled);
    f.C().m_cellMarks.Add("|RC4", 4.0, 3, 0, 16);
    f.C().m_cellMarks.Add("|RC9", 9.0, 8, 0, 16);
    EXPECT_TRUE(f.series.OnUpdateGraphCommand(CContTSView::ID_TS_SPEED).enabled);
    // Derived from the contour's current quantity, so the test does not depend on which one it
    // starts with.
    const int type = CContTSView::QuantityToCellGraphType(f.C().GetQuantity());
    f.series.AddGraphType(f.series.GetGraph(), type);
    CPEGraph* g = f.series.GetGraph();
    const int key = g->FindAxis(type, -1);
    ASSERT_NE(key, -1);
    const CPEAxis* a = g->GetAxis(key);
    // Stops the test on a wrong count, since front and back on an empty container are undefined.
    // The two marks give two curves, whose parameters are the marks' third arguments, 3 and 8.
    ASSERT_EQ(a->GetSubsetCount(), 2);
    EXPECT_EQ(a->m_subsets.front().m_nParameter, 3);
    EXPECT_EQ(a->m_subsets.back().m_nParameter, 8);
    EXPECT_EQ(a->m_subsets.front().m_nColour, f.C().m_cellMarks.GetAt(0)->m_nColour);
}

TEST(PanesWithContourView, TheProfileShowsTheContourQuantityAtItsTimeMarks)
{
    Frame f;
    f.contour.ShowQuantity(2);
    f.C().m_timeMarks.Add("|TP3", 0.0, 2, 0, 16);
    // Asked for 51, the profile takes the contour's quantity, here 2, with its Y range. The
    // contour and its mark are set first because the pane picks them up during this call.
    f.profile.ShowQuantity(f.profile.GetGraph(), 51, false);
    auto* g = dynamic_cast<CProfileGraph*>(f.profile.GetGraph());
    EXPECT_EQ(g->GetQuantity(), 2);
    EXPECT_EQ(g->m_dYMin, f.C().m_dYMin);
    EXPECT_EQ(g->m_dYMax, f.C().m_dYMax);
    EXPECT_EQ(ChartGetModel(g->m_hChart)->GetText(kTitle), "East velocity (m/s)");
    ASSERT_EQ(g->m_axes.front().GetSubsetCount(), 1);
    // The mark carries index 2 and the label counts from one, hence 3.
    EXPECT_EQ(g->m_axes.front().m_subsets.front().m_strLabel, "Prof 3");
    EXPECT_EQ(ChartGetModel(g->m_hChart)->GetNums(kXData).size(), 20u);
}

// The window shows the chart's last rendering: once the contour's time marks are cleared, that
// rendering is of the profile without curves, so no legend names the cleared ones.
TEST(PanesWithContourView, ClearedTimeMarksLeaveTheProfileShownWithoutTheirLegend)
{
    Frame f;
    CPEGraph* g = f.profile.GetGraph();
    ASSERT_NE(g, nullptr);
    g->Move(0, 0, 330, 300);
    f.C().m_timeMarks.Add("|TP3", 0.0, 2, 0, 16);
    f.C().m_timeMarks.Add("|TP5", 0.0, 4, 0, 17);
    f.profile.ShowQuantity(g, 51, false);
    ASSERT_EQ(g->GetSubsetCount(), 2);
    // Draws the chart again on a canvas of the same size as its last image and compares the two
    // byte for byte. Returns false if nothing has been rendered yet.
    auto shownIsCurrent = [&] {
        CairoCanvas* shown = ChartLastImage(g->m_hChart);
        if (!shown) return false;
        std::unique_ptr<CairoCanvas> now = CairoCanvas::CreateImage(static_cast<int>(shown->Width()),
                                                                   static_cast<int>(shown->Height()));
        ChartRenderTo(g->m_hChart, *now, 1.0);
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(shown->Surface());
        cairo_surface_flush(now->Surface());
        const int bytes = cairo_image_surface_get_stride(shown->Surface()) * cairo_image_surface_get_height(shown->Surface());
        // The sizes are compared first, so memcmp cannot read past the end of the smaller buffer.
        return bytes == cairo_image_surface_get_stride(now->Surface()) * cairo_image_surface_get_height(now->Surface()) &&
               std::memcmp(cairo_image_surface_get_data(shown->Surface()), cairo_image_surface_get_data(now->Surface()),
                           static_cast<size_t>(bytes)) == 0;
    };
    // Shows that the comparison holds with curves present, before the marks are cleared.
    EXPECT_TRUE(shownIsCurrent()) << "with two curves";
    f.C().m_timeMarks.RemoveAll();
    // Same request as before, now with no marks: it must leave zero curves and also refresh the
    // stored image.
    f.profile.ShowQuantity(g, 51, false);
    EXPECT_EQ(ChartGetInt(g->m_hChart, kSubsets), 0);
    EXPECT_TRUE(shownIsCurrent()) << "cleared";
    // Its range axis is the document's still (not the label the cleared curves' axis had).
    EXPECT_EQ(ChartGetModel(g->m_hChart)->GetText(kYLabel), f.loaded.doc.IsDepthAxis() ? "Depth (m)" : "Distance (m)");
}

} // namespace
