/*
 * Draws depth profiles as chart curves, one for each time mark. SetQuantity stores the quantity
 * and writes the titles, AddQuantityAxis then turns the marks into subsets that carry this
 * quantity, and LoadData fills the subsets with values from the document. A mark's tag travels
 * through its subset's parameter to LoadData, where it picks the ensemble. Hence the order:
 * quantity first, axis next, data last.
 */
#include "charts/ProfileGraph.h"

#include "charts/PEContourGraph.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/GraphData.h"
#include "platform/Archive.h"

using namespace chartprop;

namespace {
constexpr const char* kDistance = "Distance (m)";
constexpr const char* kDepth = "Depth (m)";
constexpr const char* kNoData = "** No data **";
}

CProfileGraph::CProfileGraph()
{
    m_dYMin = 0.0;
    m_dYMax = 20.0;
}

void CProfileGraph::InitChart()
{
    CPEGraph::InitChart();
    HCHART h = m_hChart;
    ChartSetText(h, kTitle, "** No profile **");
    const std::pair<int, int> ints[] = {
        {kOpaque3149, 0}, {kOpaque3111, 1}, {kOpaque3282, 3}, {kOpaque3652, 1}, {kCursorReadout, 1}, {kCursorMode, 0},
        {kOpaque2621, 1}, {kOpaque2620, 3}, {kOpaque1851, 1}, {kOpaque3210, 1}, {kOpaque2943, 1}, {kGradientOn, 1},
        {kPlotColour, 1}, {kGradientFrom, static_cast<int>(0xFFFFFFFFu)},
        {kGradientTo, static_cast<int>(0xFFC0C0C0u)}, {kOpaque2694, 1}, {kOpaque2435, 2},
    };
    for (auto [prop, value] : ints)
        ChartSetInt(h, prop, value);
    ChartSetText(h, kXLabel, kNoData);
    ChartSetText(h, kYLabel, kDistance);
    ChartSetText(h, kRLabel, kNoData);
    ClearData();
}

void CProfileGraph::CreateDefaultAxes() { AddQuantityAxis(kProfileAxisQuantity, CAnnotations(), false); }

CPEAxis* CProfileGraph::AddQuantityAxis(int quantity, const CAnnotations& timeMarks, bool zCell)
{
    CPEAxis* axis = nullptr;
    // ToggleAxis would take an existing axis away, so one that is found is emptied and used again.
    // Its count of right subsets goes back to 0 together with the list, since the two must agree.
    if (const int key = FindAxis(quantity, -1); key != -1) {
        axis = GetAxis(key);
        axis->m_subsets.clear();
        axis->m_nRightSubsets = 0;
    } else {
        axis = ToggleAxis(quantity, -1);
    }
    if (!axis)
        return nullptr;
    // InitChart puts back the title and labels that SetQuantity wrote over, so a graph without
    // marks does not keep the name of a quantity it shows no curve of.
    if (timeMarks.GetCount() == 0) {
        ClearData();
        InitChart();
        return axis;
    }
    if (quantity != kProfileAxisQuantity)
        return axis;
    axis->SetLabels(kDepth, "");
    for (const CPEAnnotation& mark : timeMarks.m_marks) {
        CPESubset* s = axis->AddSubset(m_nQuantity);
        s->SetStyle("Prof", mark.m_nColour, mark.m_nColour, 0);
        s->SetParameter(mark.m_nTag, zCell ? 0 : 1);
    }
    return axis;
}

void CProfileGraph::SetQuantity(int code)
{
    m_nQuantity = code;
    // The contour quantities of a current profile, 0 .. 26, as the contour view names them.
    const bool known = code >= 0 && code <= GQ_CORR_MEAN;
    // TextOf is asked only for codes 0 to GQ_CORR_MEAN; other codes get blanks and empty brackets.
    const CPEContourGraph::QuantityText t =
        known ? CPEContourGraph::TextOf(code) : CPEContourGraph::QuantityText{" ", " ( )", " ( )"};
    const std::string title = std::string(t.name) + t.unit;
    ChartSetText(m_hChart, kTitle, title.c_str());
    ChartSetText(m_hChart, kXLabel, title.c_str());
    ChartSetText(m_hChart, kYLabel, known ? kDistance : " ( )");
}

BOOL CProfileGraph::LoadData(CContTSDoc* doc)
{
    if (!doc)
        return FALSE;
    const int subsets = TakeSubsetKeys();
    HCHART h = m_hChart;
    if (subsets == 0) {
        // No time marks: the chart shows that, with the document's range axis, without the
        // curves and legend of the last ones.
        ChartSetText(h, kYLabel, doc->IsDepthAxis() ? kDepth : kDistance);
        Rebuild();
        return FALSE;
    }
    CGraphData& series = doc->GetGraphData();
    ChartSetInt(h, kOpaque2636, 1);
    const int n = series.GetCellCount();
    ChartSetInt(h, kSubsets, subsets);
    ChartSetInt(h, kPoints, n);
    // The subtitle shows the time of the last curve whose ensemble still exists (a mark can
    // outlive a rebuild of the series with fewer intervals).
    double shownTime = 0.0;
    bool anyProfile = false;
    for (int i = 0; i < subsets; ++i) {
        const int id = static_cast<int>(m_dataIds[static_cast<size_t>(i)]);
        const int k = static_cast<int>(m_parameters[static_cast<size_t>(i)]);
        double time = 0.0;
        const float* distances = nullptr;
        const float* values = nullptr;
        const int cells = series.GetProfile(id, k, &time, &distances, &values);
        // Curve i owns the points from i * n to i * n + n - 1: with 20 cells the third curve
        // starts at 40. A profile with fewer cells than n is not copied, since n values are taken
        // from its arrays.
        if (cells >= n && n > 0) {
            ChartSetRange(h, kXData, i * n, n, values);
            ChartSetRange(h, kYData, i * n, n, distances);
        }
        if (k >= 0 && k < series.GetCount()) {
            shownTime = time;
            anyProfile = true;
        }
    }
    ChartSetText(h, kYLabel, doc->IsDepthAxis() ? kDepth : kDistance);
    ChartSetInt(h, kInvertY, doc->IsDownlooking() ? 1 : 0);
    if (anyProfile) {
        CSystemTime t;
        t.SetDateMs(shownTime);
        SetSubtitleTime(t);
    }
    Rebuild();
    return TRUE;
}

void CProfileGraph::Serialize(CArchive& ar)
{
    CPEGraph::Serialize(ar);
    if (ar.IsStoring())
        return;
    // FindAxis could not match an axis whose quantity is -1, and the next AddQuantityAxis would
    // then toggle on a second one beside it.
    for (CPEAxis& axis : m_axes)
        if (axis.m_nQuantity == -1)
            axis.m_nQuantity = kProfileAxisQuantity;
}
