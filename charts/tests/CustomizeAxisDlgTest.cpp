// The scaling dialogs' models: start values with and without an axis, captions and disabled
// controls, Apply into the axis or the graph (the contour path included), OK and Cancel; the
// depth-cell dialog's range check and distance.
#include "charts/CustomizeAxisDlg.h"
#include "charts/DepthCellDlg.h"

#include "charts/ContourData.h"
#include "charts/PEView.h"
#include "platform/OleDateTime.h"
#include "platform/chart/ChartRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chartprop;
using namespace scaling;

namespace {

// A view that counts what the dialogs call back.
class RecordingView final : public CPEView {
public:
    RecordingView()
    {
        // The factory hands the new graph over as a unique_ptr and AddGraph returns a plain
        // pointer to it, which the tests keep in graph. InitChart must follow at once: the tests
        // write scales and texts through graph->m_hChart.
        graph = AddGraph([] { return std::make_unique<CPEGraph>(); });
        graph->InitChart();
    }
    // Both overrides note the call and then run the base handler, so a test sees the view's real
    // reaction as well as the count.
    void OnScalingDialogClosed() override
    {
        ++closed;
        CPEView::OnScalingDialogClosed();
    }
    void OnChartZoomIn(CPEGraph* g) override
    {
        zoomedGraphs.push_back(g);
        CPEView::OnChartZoomIn(g);
    }
    CPEGraph* graph;
    int closed = 0;
    std::vector<CPEGraph*> zoomedGraphs;
};

double ChartDouble(HCHART h, int prop) { return GetChartDouble(h, prop); }

// A graph with one axis "Speed (m/s)" / right label, scales set apart from the defaults.
CPEAxis* AddAxis(CPEGraph& g, const char* right)
{
    // A null right label makes an axis without a right side. ApplyAxes comes last because it
    // brings the labels and scales set on the axis to the chart.
    CPEAxis* a = g.ToggleAxis(0, -1);
    a->SetLabels("Speed (m/s)", right);
    a->SetLeftScale(1, 3, 0.0, 2.0);
    a->SetRightScale(2, 1, 1.0, 360.0);
    g.ApplyAxes();
    return a;
}

// Opens a dialog of the given class on a fresh view, without an axis unless a maker is passed. The
// graph's own scales differ from those in AddAxis (Y is -3 to 4, the axis's left scale 0 to 2), so
// a start value shows which of the two it was read from. The view is declared before the dialog
// because the dialog is built with its address.
template <class Dlg>
struct Opened {
    RecordingView view;
    Dlg dlg{&view};
    explicit Opened(CPEAxis* (*make)(CPEGraph&) = nullptr)
    {
        dlg.m_pView = &view;
        dlg.m_pGraph = view.graph;
        dlg.m_pAxis = make ? make(*view.graph) : nullptr;
        view.graph->SetXScale(1, 3, 46000.25, 46001.5);
        view.graph->SetYScale(1, 2, -3.0, 4.0);
        view.graph->SetRightYScale(2, 1, 5.0, 6.0);
        view.graph->SetZScale(3, 7.0, 8.0);
        ChartSetText(view.graph->m_hChart, kYLabel, "Distance (m)");
        ChartSetText(view.graph->m_hChart, kTitle, "Speed (m/s)");
        ChartSetText(view.graph->m_hChart, kXLabel, "Speed (m/s) values");
        // A scale reads as the range in effect after a rebuild.
        view.graph->Rebuild();
        // Init reads the start values, so it has to come after the view, graph and axis pointers
        // are set and the scales are in effect.
        dlg.Init();
    }
};

CPEAxis* WithRight(CPEGraph& g) { return AddAxis(g, "Direction (deg)"); }
CPEAxis* WithoutRight(CPEGraph& g) { return AddAxis(g, nullptr); }

TEST(ScalingDialogs, StartValuesWithAnAxisComeFromItAndXFromTheGraph)
{
    Opened<CCustomizeAxisDlg> t(WithRight);
    EXPECT_EQ(t.dlg.m_left, (ScaleSetting{1, 3, 0.0, 2.0}));
    EXPECT_EQ(t.dlg.m_right, (ScaleSetting{2, 1, 1.0, 360.0}));
    // An axis carries only a left and a right scale, so the X range is the graph's in either case.
    // ScaleSetting lists mode, type, minimum and maximum in that order.
    EXPECT_EQ(t.dlg.m_x, (ScaleSetting{1, 3, 46000.25, 46001.5}));
    EXPECT_EQ(t.dlg.m_strLeftCaption, "Speed (m/s)");
    EXPECT_EQ(t.dlg.m_strRightCaption, "Direction (deg)");
    EXPECT_EQ(t.dlg.m_strXCaption, CCustomizeAxisDlg::TimeCaption(46000.25, 46001.5));
    EXPECT_TRUE(t.dlg.m_disabled.empty());

    Opened<CCustomize2DAxisDlg> d(WithRight);
    EXPECT_EQ(d.dlg.m_right, (ScaleSetting{2, 1, 1.0, 360.0}));
    // The 2D dialog takes its X caption from the chart's X label, where the other dialog builds a
    // time caption from the limits.
    EXPECT_EQ(d.dlg.m_strXCaption, "Speed (m/s) values");
    EXPECT_TRUE(d.dlg.m_disabled.empty());
}

TEST(ScalingDialogs, AnAxisWithoutRightLabelDisablesTheTwelveRightControls)
{
    // The vector is compared as a whole, so the order in which the dialog adds the ids counts too.
    const std::vector<int> twelve = {1109, 1027, 1112, 1113, 1033, 1034, 1028, 1029, 1030, 1037, 1031, 1032};
    Opened<CCustomizeAxisDlg> t(WithoutRight);
    Opened<CCustomize2DAxisDlg> d(WithoutRight);
    // Both dialogs are looked at through their common base, which holds the captions, settings and
    // disabled ids checked here.
    for (const CScalingDlg* dlg : {static_cast<const CScalingDlg*>(&t.dlg), static_cast<const CScalingDlg*>(&d.dlg)}) {
        EXPECT_EQ(dlg->m_strRightCaption, "N/A");
        EXPECT_EQ(dlg->m_disabled, twelve);
        for (int id : twelve)
            EXPECT_TRUE(dlg->IsDisabled(id)) << id;
        EXPECT_FALSE(dlg->IsDisabled(IDC_LEFT_MIN));
        // The right values are still those of the axis.
        EXPECT_EQ(dlg->m_right, (ScaleSetting{2, 1, 1.0, 360.0}));
    }
}

TEST(ScalingDialogs, StartValuesWithoutAxisComeFromTheGraphAndTheChart)
{
    Opened<CCustomizeAxisDlg> t;
    EXPECT_EQ(t.dlg.m_left, (ScaleSetting{1, 2, -3.0, 4.0}));
    EXPECT_EQ(t.dlg.m_right, (ScaleSetting{2, 1, 5.0, 6.0}));
    EXPECT_EQ(t.dlg.m_strLeftCaption, "Distance (m)");
    // Without an axis the right caption is the chart's title, while the left one is its Y label.
    EXPECT_EQ(t.dlg.m_strRightCaption, "Speed (m/s)");
    EXPECT_TRUE(t.dlg.m_disabled.empty());

    // The 2D dialog: Z on the right, without a mode.
    Opened<CCustomize2DAxisDlg> d;
    // SetZScale takes no mode, so the setting starts with mode 0, followed by the type 3 and the
    // range 7 to 8 given in Opened.
    EXPECT_EQ(d.dlg.m_right, (ScaleSetting{0, 3, 7.0, 8.0}));
    // These three are the part of the twelve right-hand controls that stays disabled when the
    // right side shows Z; the other nine remain usable.
    EXPECT_EQ(d.dlg.m_disabled, (std::vector<int>{1037, 1031, 1032}));
    EXPECT_EQ(d.dlg.m_strXCaption, "Speed (m/s) values");
}

TEST(ScalingDialogs, CaptionsAreReadIntoA256ByteBuffer)
{
    Opened<CCustomizeAxisDlg> t;
    ChartSetText(t.view.graph->m_hChart, kYLabel, std::string(300, 'y').c_str());
    // Opened has already read the captions once, so Init runs again to pick up the long label. Of
    // its 300 characters 255 remain, the last byte of the buffer being the terminator.
    t.dlg.Init();
    EXPECT_EQ(t.dlg.m_strLeftCaption, std::string(255, 'y'));
}

TEST(ScalingDialogs, TheTimeCaptionShowsBothLimitsAsLocaleDateAndTime)
{
    const double from = COleDateTime(2026, 3, 1, 10, 0, 5), to = COleDateTime(2026, 3, 2, 11, 30, 0);
    // The expected dates come from the same locale formatter, so the test passes under any locale.
    // The times are fixed text with two digits for each part.
    EXPECT_EQ(CCustomizeAxisDlg::TimeCaption(from, to),
              "Time (" + COleDateTime(from).FormatLocaleDate() + " 10:00:05 - " + COleDateTime(to).FormatLocaleDate() +
                  " 11:30:00)");
}

TEST(ScalingDialogs, ApplyWithAnAxisSetsItsScalesAndTheGraphsX)
{
    // Each round gets its own view, graph and axis, so values applied by the first dialog cannot
    // satisfy the checks on the second.
    for (bool twoD : {false, true}) {
        RecordingView view;
        CPEAxis* axis = WithRight(*view.graph);
        std::unique_ptr<CScalingDlg> dlg;
        if (twoD)
            dlg = std::make_unique<CCustomize2DAxisDlg>(&view);
        else
            dlg = std::make_unique<CCustomizeAxisDlg>(&view);
        dlg->m_pView = &view;
        dlg->m_pGraph = view.graph;
        dlg->m_pAxis = axis;
        dlg->Init();
        dlg->m_left = {1, 3, -1.5, 1.5};
        dlg->m_right = {1, 3, 10.0, 20.0};
        dlg->m_x = {1, 3, 46010.0, 46011.0};
        // The left and right settings go into the axis and from there to the chart, while X goes
        // to the graph. Apply leaves the dialog open, hence no closing call at the end.
        dlg->Apply();
        EXPECT_EQ(axis->m_nLeftType, 3);
        EXPECT_EQ(axis->m_dLeftMin, -1.5);
        EXPECT_EQ(axis->m_dRightMax, 20.0);
        // The one axis is key 0: its scales are the chart's.
        HCHART h = view.graph->m_hChart;
        EXPECT_EQ(ChartDouble(h, kYMin), -1.5) << twoD;
        EXPECT_EQ(ChartDouble(h, kYMax), 1.5) << twoD;
        EXPECT_EQ(ChartDouble(h, kRMin), 10.0) << twoD;
        EXPECT_EQ(ChartDouble(h, kXMin), 46010.0) << twoD;
        EXPECT_EQ(ChartDouble(h, kXMax), 46011.0) << twoD;
        EXPECT_EQ(ChartGetInt(h, kXType), 3) << twoD;
        EXPECT_EQ(view.closed, 0);
    }
}

// With a contour grid the left setting becomes the graph's Y scale, and the right one is both the
// right scale and the grid's value range. A left type of 0 is turned into 3, in the dialog's own
// setting too, so the typed limits 2 and 9 take effect.
TEST(ScalingDialogs, TheContourPathMakesAutoMinMaxGivesTheGridItsRangeAndZoomsAgain)
{
    Opened<CCustomizeAxisDlg> t;
    CContourData grid;
    t.dlg.m_pContourData = &grid;
    t.view.m_bZoomed = true;
    t.dlg.m_left = {1, 0, 2.0, 9.0};
    t.dlg.m_right = {1, 3, -0.5, 0.5};
    t.dlg.Apply();
    EXPECT_EQ(t.dlg.m_left.type, 3);
    const CPEGraph& g = *t.view.graph;
    EXPECT_EQ(g.m_nYType, 3);
    EXPECT_EQ(g.m_dYMin, 2.0);
    EXPECT_EQ(g.m_dYMax, 9.0);
    EXPECT_EQ(g.m_dRightMin, -0.5);
    EXPECT_EQ(g.m_dRightMax, 0.5);
    double zMin = 0, zMax = 0;
    grid.GetZRange(&zMin, &zMax);
    EXPECT_EQ(zMin, -0.5);
    EXPECT_EQ(zMax, 0.5);
    // A zoomed view gets its zoom handler called again after Apply, so that the zoomed picture
    // follows the new scales.
    EXPECT_EQ(t.view.zoomedGraphs, std::vector<CPEGraph*>{t.view.graph});

    // Not zoomed: no zoom again.
    t.view.m_bZoomed = false;
    t.dlg.Apply();
    // The count is still the one from the first Apply.
    EXPECT_EQ(t.view.zoomedGraphs.size(), 1u);
}

TEST(ScalingDialogs, The2DPathSetsYAndZ)
{
    Opened<CCustomize2DAxisDlg> t;
    t.dlg.m_left = {1, 0, 2.0, 9.0};
    t.dlg.m_right = {0, 3, 11.0, 12.0};
    t.dlg.Apply();
    const CPEGraph& g = *t.view.graph;
    // Unlike the contour path, the 2D dialog passes type 0 on unchanged. Its right setting goes to
    // the graph's Z scale.
    EXPECT_EQ(t.dlg.m_left.type, 0);
    EXPECT_EQ(g.m_nYType, 0);
    EXPECT_EQ(g.m_nZType, 3);
    EXPECT_EQ(g.m_dZMin, 11.0);
    EXPECT_EQ(g.m_dZMax, 12.0);
}

TEST(ScalingDialogs, ApplyTwiceChangesNothingFurtherAndOKAppliesOnceAndCloses)
{
    Opened<CCustomizeAxisDlg> t;
    t.view.m_bZoomed = true;
    t.dlg.m_left = {1, 3, 2.0, 9.0};
    t.dlg.Apply();
    // This is a copy of the model, not a reference, so the second Apply cannot alter what it is
    // compared with.
    const ChartModel before = *ChartGetModel(t.view.graph->m_hChart);
    t.dlg.Apply();
    EXPECT_EQ(ChartGetModel(t.view.graph->m_hChart)->GetNums(kYMin), before.GetNums(kYMin));
    EXPECT_EQ(ChartDouble(t.view.graph->m_hChart, kXMin), 46000.25);
    // The zoom handler runs once for each Apply on a zoomed view, also without a contour grid.
    // OnOK below applies once more, giving 3, and closes; OnCancel only closes, so the count of
    // zooms stays at 3 while closed goes to 2.
    EXPECT_EQ(t.view.zoomedGraphs.size(), 2u);
    EXPECT_EQ(t.view.closed, 0);

    t.dlg.OnOK();
    EXPECT_EQ(t.view.zoomedGraphs.size(), 3u);
    EXPECT_EQ(t.view.closed, 1);
    t.dlg.OnCancel();
    EXPECT_EQ(t.view.zoomedGraphs.size(), 3u);
    EXPECT_EQ(t.view.closed, 2);
}

// What is typed is taken: a fixed range with min >= max is widened by the engine around the
// value, as an empty automatic range is.
TEST(ScalingDialogs, AFixedRangeWithMinNotBelowMaxIsWidenedByTheEngine)
{
    Opened<CCustomize2DAxisDlg> t;
    t.dlg.m_left = {1, 3, 5.0, 5.0};
    t.dlg.Apply();
    // The graph keeps the limits as typed; only the computed layout is widened.
    EXPECT_EQ(t.view.graph->m_dYMin, 5.0);
    EXPECT_EQ(t.view.graph->m_dYMax, 5.0);
    RecordingCanvas canvas(640, 400);
    const ChartLayout layout = ComputeLayout(*ChartGetModel(t.view.graph->m_hChart), canvas, 1.0);
    ASSERT_FALSE(layout.axes.empty());
    // The range is opened by 5 percent of the value on each side: 5 - 0.25 and 5 + 0.25. For the
    // reversed pair 6 and 2 below it is built around the minimum, 6 - 0.3 to 6 + 0.3, and the
    // maximum is dropped.
    EXPECT_DOUBLE_EQ(layout.axes[0].left.min, 4.75);
    EXPECT_DOUBLE_EQ(layout.axes[0].left.max, 5.25);

    t.dlg.m_left = {1, 3, 6.0, 2.0};
    t.dlg.Apply();
    const ChartLayout reversed = ComputeLayout(*ChartGetModel(t.view.graph->m_hChart), canvas, 1.0);
    EXPECT_DOUBLE_EQ(reversed.axes[0].left.min, 5.7);
    EXPECT_DOUBLE_EQ(reversed.axes[0].left.max, 6.3);
}

// Hexadecimal, inf and nan are refused although the C library's strtod would read them, and so are
// trailing characters, a decimal comma and a number too large for a double. Blanks around a number
// are allowed.
TEST(ScalingDialogs, ParseNumberTakesDecimalNumbersOnly)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5}, {"  -2 ", true, -2.0}, {"1e3", true, 1000.0}, {"+.5", true, 0.5},
        {"", false, 0}, {"   ", false, 0}, {"abc", false, 0}, {"1.5x", false, 0}, {"0x10", false, 0},
        {"inf", false, 0}, {"nan", false, 0}, {"1e999", false, 0}, {"1,5", false, 0}, {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // The start value -7 shows that a refused text leaves the caller's variable untouched.
        double v = -7.0;
        EXPECT_EQ(CScalingDlg::ParseNumber(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7.0) << c.text;
    }
}

// ---- CDepthCellDlg ----

TEST(DepthCellDlg, TheSpinRangeAndTheCheckFollowTheZCell)
{
    // With a Z cell the numbering starts at 0, otherwise at 1, and the count stays the same: 20
    // cells are 0 to 19 or 1 to 20. The spin limits and the check must agree on this, and an empty
    // message means the number is accepted.
    struct Case {
        bool zCell;
        int number;
        bool ok;
    };
    const Case cases[] = {
        {false, 0, false}, {false, 1, true}, {false, 20, true}, {false, 21, false}, {false, 200, false},
        {true, -1, false}, {true, 0, true}, {true, 19, true}, {true, 20, false},
    };
    for (const Case& c : cases) {
        CDepthCellDlg d;
        d.m_nCells = 20;
        d.m_bZCell = c.zCell;
        EXPECT_EQ(d.SpinMin(), c.zCell ? 0 : 1);
        EXPECT_EQ(d.SpinMax(), c.zCell ? 19 : 20);
        const std::string message = d.CheckCellNumber(c.number);
        EXPECT_EQ(message.empty(), c.ok) << c.zCell << " " << c.number;
        if (!c.ok) {
            EXPECT_EQ(message, c.zCell ? "Please enter an integer between 0 and 19."
                                       : "Please enter an integer between 1 and 20.");
        }
    }
}

TEST(DepthCellDlg, TheCellTextMustBeAWholeNumberInRange)
{
    CDepthCellDlg d;
    d.m_nCells = 20;
    struct Case {
        const char* text;
        int number; // -1: refused
    };
    // Blanks around the number are dropped, but a fraction is refused rather than cut off. The
    // twenty-digit text does not fit an int and must be refused too, not wrapped into some number
    // in range.
    const Case cases[] = {{"3", 3}, {" 20 ", 20}, {"0", -1}, {"200", -1}, {"3.5", -1}, {"", -1}, {"x", -1},
                          {"99999999999999999999", -1}};
    for (const Case& c : cases) {
        int n = -1;
        const std::string message = d.CheckCellText(c.text, n);
        EXPECT_EQ(message.empty(), c.number >= 0) << c.text;
        if (c.number >= 0) {
            EXPECT_EQ(n, c.number) << c.text;
        } else {
            EXPECT_EQ(message, "Please enter an integer between 1 and 20.") << c.text;
        }
    }
}

TEST(DepthCellDlg, TheDistanceIsFromTheHeadOrBelowTheReferenceDepth)
{
    CDepthCellDlg d;
    d.m_dCellSize = 0.5;
    d.m_dBlanking = 0.2;
    d.m_nCellNumber = 3;
    d.ComputeDistance();
    // Blanking plus cell number times cell size: 0.2 + 3 * 0.5 = 1.7. Once a reference depth of 10
    // is set, the result is subtracted from it: 10 - 1.7 = 8.3.
    EXPECT_DOUBLE_EQ(d.m_dDistance, 1.7);
    d.m_dRefDepth = 10.0;
    d.ComputeDistance();
    EXPECT_DOUBLE_EQ(d.m_dDistance, 8.3);
}

TEST(DepthCellDlg, AnEditChangeRecomputesOnlyAfterASpinClick)
{
    CDepthCellDlg d;
    d.m_dCellSize = 0.5;
    d.m_dBlanking = 0.2;
    d.m_nCellNumber = 3;
    // A change without a spin click before it returns false and leaves the distance at its start
    // value 0.
    EXPECT_FALSE(d.OnCellChanged());
    EXPECT_EQ(d.m_dDistance, 0.0);
    d.OnSpinMoved();
    EXPECT_TRUE(d.OnCellChanged());
    EXPECT_DOUBLE_EQ(d.m_dDistance, 1.7);
    // The recomputation uses up the flag, so the next edit change needs another spin click.
    EXPECT_FALSE(d.m_bSpinMoved);
}

} // namespace
