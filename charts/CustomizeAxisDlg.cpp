/*
 * Moves scale settings between a dialog's fields and the chart. Init reads them from the stacked
 * axis, or from the graph when there is none, and Apply writes them back along the same path
 * before rebuilding. The X scale goes through the graph in both cases. The base class handles the
 * axis path, while the derived dialogs supply the right scale, the X caption and the writing to
 * the graph.
 */
#include "charts/CustomizeAxisDlg.h"

#include "charts/ContourData.h"
#include "charts/PEGraph.h"
#include "charts/PEView.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

using namespace chartprop;
using namespace scaling;

namespace {

// A chart text as the dialogs read it: at most 255 characters.
std::string ChartText(HCHART h, int prop)
{
    // Zero-filled, so the result is an empty string if the call writes nothing.
    char buf[256] = {};
    ChartGetText(h, prop, buf, sizeof buf);
    return buf;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

// ---- CScalingDlg ----

void CScalingDlg::Init()
{
    if (!m_pGraph)
        return;
    CPEGraph& g = *m_pGraph;
    if (m_pAxis) {
        m_left = {m_pAxis->m_nLeftMode, m_pAxis->m_nLeftType, m_pAxis->m_dLeftMin, m_pAxis->m_dLeftMax};
        m_right = {m_pAxis->m_nRightMode, m_pAxis->m_nRightType, m_pAxis->m_dRightMin, m_pAxis->m_dRightMax};
    } else {
        m_left = {g.m_nYMode, g.m_nYType, g.m_dYMin, g.m_dYMax};
        // Fills only m_right; the left scale has just been read.
        InitFromGraph();
    }
    g.GetXScale(m_x.mode, m_x.type, m_x.min, m_x.max);

    // An axis with a right label adds no ids below, so without this a second Init would keep the
    // earlier ones.
    m_disabled.clear();
    if (m_pAxis) {
        m_strLeftCaption = m_pAxis->m_strLeftLabel;
        if (!m_pAxis->m_strRightLabel.empty()) {
            m_strRightCaption = m_pAxis->m_strRightLabel;
        } else {
            m_strRightCaption = kNotApplicable;
            m_disabled.assign(kRightControls.begin(), kRightControls.end());
        }
    } else {
        m_strLeftCaption = ChartText(g.m_hChart, kYLabel);
        m_strRightCaption = ChartText(g.m_hChart, kTitle);
        m_disabled = DisabledWithoutAxis();
    }
    // Must follow GetXScale, because the time dialog builds this caption from m_x.
    m_strXCaption = XCaption();
}

void CScalingDlg::OnOK()
{
    Apply();
    // The parent is told of the closing even when Apply returned early for lack of a graph.
    OnCancel();
}

void CScalingDlg::OnCancel()
{
    if (m_pParent)
        m_pParent->OnScalingDialogClosed();
}

bool CScalingDlg::IsDisabled(int id) const
{
    return std::find(m_disabled.begin(), m_disabled.end(), id) != m_disabled.end();
}

// For " 2.5 " the two loops leave "2.5" to parse. Empty or all-blank text returns false with value
// untouched.
bool CScalingDlg::ParseNumber(const std::string& text, double& value)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    if (b == e)
        return false;
    // '.' is the decimal point whatever the locale, as the edits are written.
    return ParseCDecimal(text.substr(b, e - b), value);
}

void CScalingDlg::Apply()
{
    if (!m_pGraph)
        return;
    CPEGraph& g = *m_pGraph;
    if (m_pAxis) {
        m_pAxis->SetLeftScale(m_left.mode, m_left.type, m_left.min, m_left.max);
        m_pAxis->SetRightScale(m_right.mode, m_right.type, m_right.min, m_right.max);
        m_pAxis->Apply();
    } else {
        ApplyToGraph(g);
    }
    g.SetXScale(m_x.mode, m_x.type, m_x.min, m_x.max);
    // Comes last so that the rebuild sees the Y, right and X scales all set.
    g.Rebuild();
}

// ---- CCustomizeAxisDlg ----

void CCustomizeAxisDlg::InitFromGraph()
{
    const CPEGraph& g = *m_pGraph;
    m_right = {g.m_nRightMode, g.m_nRightType, g.m_dRightMin, g.m_dRightMax};
}

std::string CCustomizeAxisDlg::TimeCaption(double xMin, double xMax)
{
    // An OLE date counts days from 30 December 1899 with the time as the fraction, so 1.5 is 31
    // December 1899, 12:00:00.
    auto text = [](double v) {
        const COleDateTime t(v);
        return t.FormatLocaleDate() + " " + t.Format("%H:%M:%S");
    };
    return "Time (" + text(xMin) + " - " + text(xMax) + ")";
}

void CCustomizeAxisDlg::ApplyToGraph(CPEGraph& g)
{
    // This changes m_left itself, so type 3 stays for later Apply calls until the field is set
    // again.
    if (m_left.type == 0)
        m_left.type = 3;
    g.SetYScale(m_left.mode, m_left.type, m_left.min, m_left.max);
    g.SetRightYScale(m_right.mode, m_right.type, m_right.min, m_right.max);
    if (m_pContourData)
        m_pContourData->SetZRange(m_right.min, m_right.max);
    // Runs after the new Y scales are set, but before Apply sets X and rebuilds.
    if (m_pView && m_pView->m_bZoomed)
        m_pView->OnChartZoomIn(&g);
}

// ---- CCustomize2DAxisDlg ----

void CCustomize2DAxisDlg::InitFromGraph()
{
    const CPEGraph& g = *m_pGraph;
    // Mode is a fixed 0, as SetZScale takes none.
    m_right = {0, g.m_nZType, g.m_dZMin, g.m_dZMax};
}

std::string CCustomize2DAxisDlg::XCaption() const { return ChartText(m_pGraph->m_hChart, kXLabel); }

std::vector<int> CCustomize2DAxisDlg::DisabledWithoutAxis() const
{
    return {kZModeControls.begin(), kZModeControls.end()};
}

void CCustomize2DAxisDlg::ApplyToGraph(CPEGraph& g)
{
    g.SetYScale(m_left.mode, m_left.type, m_left.min, m_left.max);
    g.SetZScale(m_right.type, m_right.min, m_right.max);
}
