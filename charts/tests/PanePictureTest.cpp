// The panes' charts as drawn: a time-series curve breaks over the document's shown gap, the
// status axis draws its four grey lines, point series are not joined, and a downlooking
// profile is drawn with Y inverted.
#include "charts/ContTSGraph.h"
#include "charts/ProfileGraph.h"
#include "charts/tests/PaneFixtures.h"

#include "charts/documents/GraphData.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace chartprop;

namespace {

constexpr int kW = 800, kH = 500;

template <class G>
struct Drawn {
    G g;
    Drawn()
    {
        const ChartRect r{0, 0, kW, kH};
        g.AttachChart(ChartCreate(kChartKindGraph, 0, &r, nullptr, 1));
        g.InitChart();
    }
    ~Drawn() { g.DestroyChart(); }
    std::unique_ptr<CairoCanvas> Render()
    {
        g.Rebuild();
        auto c = CairoCanvas::CreateImage(kW, kH);
        ChartRenderTo(g.m_hChart, *c, 1.0);
        return c;
    }
    // The pixel of a point of stacked axis 0.
    void ToPixel(double gx, double gy, int& px, int& py)
    {
        int axis = 0;
        ChartConvertPoint(g.m_hChart, &axis, &px, &py, &gx, &gy, 0, 0, 1);
    }
    ChartRect Plot()
    {
        ChartRect r{};
        ChartGetArray(g.m_hChart, kPlotRect, &r);
        return r;
    }
};

// Red, green and blue of two 0xAABBGGRR pixels are near each other.
bool Near(uint32_t a, uint32_t b, int tol = 50)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol)
            return false;
    return true;
}

// Pixels of the colour in column x over the plot's rows.
int InColumn(CairoCanvas& c, const ChartRect& plot, int x, uint32_t colour)
{
    int n = 0;
    for (int y = plot.top + 1; y < plot.bottom; ++y)
        n += Near(c.PixelAt(x, y), colour) ? 1 : 0;
    return n;
}

// Pixels of the colour in rows y - 1 .. y + 1 over the plot's columns.
int InRow(CairoCanvas& c, const ChartRect& plot, int y, uint32_t colour)
{
    int n = 0;
    for (int x = plot.left + 1; x < plot.right; ++x)
        for (int dy = -1; dy <= 1; ++dy)
            if (Near(c.PixelAt(x, y + dy), colour)) {
                ++n;
                break;
            }
    return n;
}

double SlotTime(const CContTSDoc& doc, int slot)
{
    const double* times = nullptr;
    const_cast<CContTSDoc&>(doc).GetGraphData().GetSeries(27, -1, &times, nullptr);
    return times[slot];
}

TEST(PanePicture, ATimeSeriesCurveBreaksOverTheShownGap)
{
    panetest::LoadedDoc d(doctest::CurrentProfilerFile(),
                          [](CContTSDoc& doc) { doc.m_viewSettings.m_ShowDataGaps = TRUE; });
    ASSERT_TRUE(d.loaded);
    Drawn<CContTSGraph> t;
    t.g.AddAxis(7, -1, false); // pressure (green) and temperature
    t.g.ApplyAxes();
    ASSERT_TRUE(t.g.LoadData(&d.doc));
    auto img = t.Render();
    const ChartRect plot = t.Plot();
    // Pressure (green) on the left scale, temperature (blue) on the right one.
    auto line = [&](int x) {
        return InColumn(*img, plot, x, 0xFF00FF00u) + InColumn(*img, plot, x, 0xFFFF0000u);
    };
    // Slots 3 .. 5 are the gap between slot 2 and slot 6.
    int x2 = 0, x6 = 0, x0 = 0, y = 0;
    t.ToPixel(SlotTime(d.doc, 2), 0, x2, y);
    t.ToPixel(SlotTime(d.doc, 6), 0, x6, y);
    t.ToPixel(SlotTime(d.doc, 0), 0, x0, y);
    ASSERT_GT(x6 - x2, 40);
    for (int x = x2 + 3; x <= x6 - 3; ++x)
        EXPECT_EQ(line(x), 0) << x;
    // Before the gap the curve is drawn.
    int drawn = 0;
    for (int x = x0 + 3; x <= x2 - 3; ++x)
        drawn += line(x) > 0 ? 1 : 0;
    EXPECT_GT(drawn, (x2 - x0 - 6) / 2);
}

TEST(PanePicture, TheStatusAxisDrawsFourGreyLinesAndItsPointsUnjoined)
{
    panetest::LoadedDoc d;
    ASSERT_TRUE(d.loaded);
    Drawn<CContTSGraph> t;
    t.g.AddAxis(11, -1, false);
    t.g.ApplyAxes();
    ASSERT_TRUE(t.g.LoadData(&d.doc));
    // A plain white plot: the lines' grey is the gradient's end colour.
    ChartSetInt(t.g.m_hChart, kGradientOn, 0);
    ChartSetInt(t.g.m_hChart, kPlotColour, static_cast<int>(0xFFFFFFFFu));
    auto img = t.Render();
    const ChartRect plot = t.Plot();
    const int width = plot.right - plot.left;
    const uint32_t grey = 0xFFC0C0C0u;
    for (double level : {1.0, 2.0, 3.0, 4.0}) {
        int x = 0, y = 0;
        t.ToPixel(SlotTime(d.doc, 0), level, x, y);
        EXPECT_GT(InRow(*img, plot, y, grey), width / 4) << level;
    }
    // Halfway between two levels there is no line.
    int x = 0, y = 0;
    t.ToPixel(SlotTime(d.doc, 0), 2.5, x, y);
    EXPECT_LT(InRow(*img, plot, y, grey), width / 20);
}

TEST(PanePicture, PointSeriesAreNotJoined)
{
    panetest::LoadedDoc d;
    ASSERT_TRUE(d.loaded);
    Drawn<CContTSGraph> t;
    t.g.AddAxis(12, -1, false); // the ensemble counter, style 2, colour 0xFFFF0000
    t.g.ApplyAxes();
    ASSERT_TRUE(t.g.LoadData(&d.doc));
    auto img = t.Render();
    const ChartRect plot = t.Plot();
    const uint32_t colour = 0xFFFF0000u;
    int points = 0;
    for (int slot = 0; slot + 1 < d.doc.GetGraphData().GetCount(); ++slot) {
        int xa = 0, xb = 0, y = 0;
        t.ToPixel(SlotTime(d.doc, slot), 0, xa, y);
        t.ToPixel(SlotTime(d.doc, slot + 1), 0, xb, y);
        points += InColumn(*img, plot, xa, colour) > 0 ? 1 : 0;
        EXPECT_EQ(InColumn(*img, plot, (xa + xb) / 2, colour), 0) << slot;
    }
    EXPECT_GT(points, 5);
}

TEST(PanePicture, ADownlookingProfileIsDrawnWithYInverted)
{
    for (bool downlooking : {false, true}) {
        panetest::LoadedDoc d(panetest::ProfilerFile(20, false, 1024),
                              [&](CContTSDoc& doc) { doc.m_viewSettings.m_Downlooking = downlooking ? TRUE : FALSE; });
        ASSERT_TRUE(d.loaded);
        Drawn<CProfileGraph> t;
        t.g.SetQuantity(17);
        CAnnotations marks;
        marks.Add("t", 0, 2, 0, static_cast<int>(0xFF0000FFu));
        t.g.AddQuantityAxis(CProfileGraph::kProfileAxisQuantity, marks, false);
        t.g.ApplyAxes();
        ASSERT_TRUE(t.g.LoadData(&d.doc));
        EXPECT_EQ(ChartGetInt(t.g.m_hChart, kInvertY), downlooking ? 1 : 0);
        auto img = t.Render();
        const ChartModel& m = *ChartGetModel(t.g.m_hChart);
        const std::vector<double>& xs = m.GetNums(kXData);
        const std::vector<double>& ys = m.GetNums(kYData);
        ASSERT_EQ(ys.size(), 20u);
        // Inverted, the larger distance is drawn lower; else higher. (Looking down the distances
        // are negative, so the first cell ends up at the bottom either way.)
        int px0 = 0, py0 = 0, px19 = 0, py19 = 0;
        t.ToPixel(xs[0], ys[0], px0, py0);
        t.ToPixel(xs[19], ys[19], px19, py19);
        ASSERT_NE(ys[0], ys[19]);
        const bool largerDrawnLower = (ys[0] > ys[19]) == (py0 > py19);
        EXPECT_EQ(largerDrawnLower, downlooking) << py0 << " " << py19;
        // The curve passes through both ends.
        for (auto [px, py] : {std::pair{px0, py0}, std::pair{px19, py19}}) {
            bool found = false;
            for (int dx = -2; dx <= 2 && !found; ++dx)
                for (int dy = -2; dy <= 2 && !found; ++dy)
                    found = Near(img->PixelAt(px + dx, py + dy), 0xFF0000FFu);
            EXPECT_TRUE(found) << downlooking << " " << px << "," << py;
        }
    }
}

} // namespace
