/*
 * Holds a chart's axes, scales, menu and marks in members and passes them to the charting engine
 * through one handle, m_hChart, which Create or AttachChart has to supply first. The scale setters
 * write a member and its engine property together, while the cursor and range queries ask the
 * engine. Axes are kept in display order, and ApplyAxes sends the whole layout again once one is
 * removed. Rebuild, Redraw and the two menu builders finish by rendering the image. Serialize
 * writes the members and then the engine's own state block, and reads them back in the same order.
 */
#include "charts/PEGraph.h"

#include "charts/PEView.h"
#include "charts/ViewCommands.h"
#include "core/SystemTime.h"
#include "platform/Archive.h"
#include "platform/Checked.h"
#include "platform/CommandTable.h"
#include "platform/OleDateTime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using namespace chartprop;

namespace {

// The engine's menu entries and their values in the full and the reduced menu, in the
// order they are set.
struct MenuEntry {
    int prop;
    int full;
    int reduced;
};
constexpr MenuEntry kMenuEntries[] = {
    {kMenuGrid, 1, 0}, {kMenuEntry2702, 1, 0}, {kMenuEntry2671, 1, 0}, {kMenuEntry2659, 1, 0},
    {kMenuEntry2641, 1, 0}, {kMenuEntry2664, 1, 0},
    {kMenuCopyImage, 1, 1}, {kMenuCopyText, 1, 1},
    {kMenuLegend, 1, 0}, {kMenuEntry3165, 1, 0}, {kMenuEntry2643, 1, 0}, {kMenuEntry3164, 1, 0},
    {kMenuEntry3166, 1, 0}, {kMenuEntry2674, 1, 0}, {kMenuEntry2673, 1, 0},
    {kMenuExport, 1, 1},
    {kMenuEntry3696, 2, 2},
    {kMenuPrint, 1, 1},
    {kMenuEntry2662, 1, 0}, {kMenuEntry3169, 1, 0},
    {kMenuEntry3170, 1, 1}, {kMenuCustomize, 1, 1},
    {kMenuEntry2656, 1, 0},
    {kMenuEntry2657, 0, 0}, {kMenuEntry2658, 0, 0},
    {kMenuUndoZoom, 1, 1},
};

// Only sets the properties; both callers follow with ChartRebuild and ChartRenderImage. An entry
// with equal columns, such as kMenuEntry3696 with 2 and 2, is the same in both menus.
void SetMenuEntries(HCHART h, bool full)
{
    for (const MenuEntry& e : kMenuEntries) ChartSetInt(h, e.prop, full ? e.full : e.reduced);
}

}  // namespace

// A command without a text gets an empty one, since FindViewCommandText may return null.
ChartMenuItemDef ChartMenuItemOf(int command, int type)
{
    const char* text = FindViewCommandText(command);
    return {MenuDisplayText(text ? text : ""), command, type};
}

// Built on the first call and shared afterwards. An item's position is its place in the chart's
// menu: refresh is 0, the first separator 1 and fixed scaling 2. Separators carry command 0.
const std::vector<ChartMenuItemDef>& DefaultChartMenu()
{
    static const ChartMenuItemDef separator{"|", 0, 0};
    static const std::vector<ChartMenuItemDef> items = {
        ChartMenuItemOf(ID_WINDOW_REFRESH),        separator,
        ChartMenuItemOf(ID_CHART_FIXED_SCALING),   ChartMenuItemOf(ID_CHART_SCALING),
        separator,                                 ChartMenuItemOf(ID_CHART_CUSTOMIZE, 3),
        ChartMenuItemOf(ID_CHART_EXPORT_DATA, 3),  ChartMenuItemOf(ID_FILE_PRINT, 3),
    };
    return items;
}

const IChartLook& DefaultChartLook()
{
    static const IChartLook look;
    return look;
}

// Notices and look start with shared defaults, so both pointers can be used before a view supplies
// its own.
CPEGraph::CPEGraph()
    : m_dataIds(50), m_parameters(50), m_pNotices(&SilentNotices()), m_pLook(&DefaultChartLook()),
      m_menuItems(DefaultChartMenu())
{
}

CPEGraph::~CPEGraph() = default;

// ---- Creation and window ----

BOOL CPEGraph::Create(CPEView* parent, int controlId)
{
    if (!parent) return FALSE;
    const ChartRect rect = parent->GetClientRect();
    HCHART h = ChartCreate(kChartKindGraph, 1, &rect, parent, controlId);
    if (!h) return FALSE;
    // The members change only once the engine has returned a handle, so a failed creation leaves
    // them as they were.
    m_nControlId = controlId;
    m_hChart = h;
    m_cellMarks.Attach(h, 1);
    m_timeMarks.Attach(h, 0);
    return TRUE;
}

// Passes the handle on to the axes and both sets of marks, which keep their own link to the chart.
// Loading relies on this, because it replaces those objects. A chart held before is not destroyed
// here.
void CPEGraph::AttachChart(HCHART chart)
{
    m_hChart = chart;
    for (CPEAxis& a : m_axes) a.SetChart(chart);
    m_cellMarks.Attach(chart, 1);
    m_timeMarks.Attach(chart, 0);
}

void CPEGraph::DestroyChart()
{
    if (m_hChart) ChartDestroy(m_hChart);
    // A null handle makes a second call, or a later Move, do nothing.
    m_hChart = nullptr;
}

void CPEGraph::Move(int x, int y, int width, int height)
{
    if (m_hChart) ChartMove(m_hChart, x, y, width, height);
}

void CPEGraph::Rebuild()
{
    ChartRebuild(m_hChart);
    ChartRenderImage(m_hChart, 0, 0);
}

// Differs from Rebuild in its first step: it resets the view instead of rebuilding the chart, then
// renders in the same way.
void CPEGraph::Redraw()
{
    ChartResetView(m_hChart);
    ChartRenderImage(m_hChart, 0, 0);
}

void CPEGraph::Print()
{
    int scratch[4] = {};
    ChartPrint(m_hChart, 1, scratch);
}

// ---- Default properties and menu ----

void CPEGraph::InitChart()
{
    HCHART h = m_hChart;
    // The defaults of every chart that the engine draws from; the view's look gives the plot's
    // colour and the fonts' face.
    const std::pair<int, int> ints[] = {
        {kGridOn, 1},
        {kDeskColour, static_cast<int>(0xFFFFFFFFu)},
        {kTextColour, static_cast<int>(0xFF000000u)},
        {kPlotColour, m_pLook->WindowColour()},
    };
    const std::pair<int, std::string> texts[] = {
        {kTitle, ""}, {kSubtitle, ""}, {kXLabel, "Time"},
        {kFaceMain, m_pLook->FontFace()}, {kFaceSub, m_pLook->FontFace()}, {kFaceLabel, m_pLook->FontFace()},
    };
    for (auto [prop, value] : ints) ChartSetInt(h, prop, value);
    for (const auto& [prop, text] : texts) ChartSetText(h, prop, text.c_str());
    for (int p : {kMissing1, kMissing2, kMissing3}) SetChartDouble(h, p, -99999.0);
    // Comes last because it rebuilds and renders, so the image already has the properties set
    // above.
    BuildMenu();
}

// Sends m_menuItems to the engine as parallel arrays of texts, types and checks, in which an
// item's index is its place. GetMenuCommand later turns the chosen place back into a command, so
// m_menuItems has to keep the order that was sent here.
void CPEGraph::BuildMenu()
{
    HCHART h = m_hChart;
    std::vector<std::string> texts;
    std::vector<int> types;
    for (const ChartMenuItemDef& item : m_menuItems) {
        texts.push_back(item.text);
        types.push_back(item.type);
    }
    // A chart that holds other items (none yet, or a menu laid out otherwise) loses them and
    // their checks first, so that no text or check stays at a place another item now has.
    const ChartModel* model = ChartGetModel(h);
    // With unchanged texts the arrays are kept and the loop below merely writes the same texts
    // again. The checks then survive, except for fixed scaling, which is set anew.
    if (!model || model->GetTexts(kMenuItems) != texts) {
        ChartSetArray(h, kMenuItems, nullptr, 0);
        ChartSetArray(h, kMenuChecks, nullptr, 0);
    }
    const int count = static_cast<int>(texts.size());
    for (int i = 0; i < count; ++i) ChartSetElement(h, kMenuItems, i, texts[static_cast<size_t>(i)].c_str());
    if (const int fixed = FindMenuItem(ID_CHART_FIXED_SCALING); fixed >= 0) {
        bool automatic;
        // The check follows the axis under the cursor, or the graph itself if there is none; with
        // no axes GetAxisAtCursor gives 0 and GetAxis finds nothing. Automatic scaling gives 0, a
        // fixed scale gives 1.
        if (CPEAxis* axis = GetAxis(GetAxisAtCursor())) automatic = axis->HasAutoScale();
        else automatic = HasAutoScale();
        const int check = automatic ? 0 : 1;
        ChartSetCell(h, kMenuChecks, fixed, 0, &check);
    }
    if (types.empty()) ChartSetArray(h, kMenuTypes, nullptr, 0);
    else ChartSetArray(h, kMenuTypes, types.data(), count);
    SetMenuEntries(h, true);
    ChartRebuild(h);
    ChartRenderImage(h, 0, 0);
}

// A place outside the menu gives 0, the same as a separator, so 0 means there is no command to
// run.
int CPEGraph::GetMenuCommand(int place) const
{
    if (place < 0 || static_cast<size_t>(place) >= m_menuItems.size()) return 0;
    return m_menuItems[static_cast<size_t>(place)].command;
}

int CPEGraph::FindMenuItem(int command) const
{
    // Separators all have command 0, so a search for 0 would otherwise find the first of them.
    if (command == 0) return -1;
    const auto at = std::find_if(m_menuItems.begin(), m_menuItems.end(),
                                 [command](const ChartMenuItemDef& item) { return item.command == command; });
    return at == m_menuItems.end() ? -1 : static_cast<int>(at - m_menuItems.begin());
}

int CPEGraph::GetChosenMenuCommand() const { return GetMenuCommand(ChartGetInt(m_hChart, kMenuChosen)); }

// Changes just the engine's own entries; the items sent by BuildMenu stay in place.
void CPEGraph::BuildReducedMenu()
{
    SetMenuEntries(m_hChart, false);
    ChartRebuild(m_hChart);
    ChartRenderImage(m_hChart, 0, 0);
}

// ---- Scales ----

void CPEGraph::GetXScale(int& mode, int& type, double& min, double& max) const
{
    // Read from the engine and not from the members, so a range the engine holds is returned even
    // if SetXScale did not set it.
    mode = ChartGetInt(m_hChart, kXMode);
    type = ChartGetInt(m_hChart, kXType);
    min = GetChartDouble(m_hChart, kXMin);
    max = GetChartDouble(m_hChart, kXMax);
}

// The range is cut to the limits from SetXLimits before it is stored and sent: with limits 0 and
// 100, a request for -5 to 120 becomes 0 to 100. GetXScale can therefore return less than was
// asked for.
void CPEGraph::SetXScale(int mode, int type, double min, double max)
{
    m_nXMode = mode;
    m_nXType = type;
    m_dXMin = std::max(min, m_dXLow);
    m_dXMax = std::min(max, m_dXHigh);
    ChartSetInt(m_hChart, kXMode, mode);
    ChartSetInt(m_hChart, kXType, type);
    SetChartDouble(m_hChart, kXMax, m_dXMax);
    SetChartDouble(m_hChart, kXMin, m_dXMin);
}

void CPEGraph::SetYScale(int mode, int type, double min, double max)
{
    m_nYMode = mode;
    m_nYType = type;
    m_dYMin = std::max(min, m_dYLow);
    m_dYMax = std::min(max, m_dYHigh);
    ChartSetInt(m_hChart, kYMode, mode);
    ChartSetInt(m_hChart, kYType, type);
    SetChartDouble(m_hChart, kYMax, m_dYMax);
    SetChartDouble(m_hChart, kYMin, m_dYMin);
}

// Unlike X, Y and Z, the right axis has no limits, so the range is sent as given.
void CPEGraph::SetRightYScale(int mode, int type, double min, double max)
{
    m_nRightMode = mode;
    m_nRightType = type;
    m_dRightMin = min;
    m_dRightMax = max;
    ChartSetInt(m_hChart, kRMode, mode);
    ChartSetInt(m_hChart, kRType, type);
    SetChartDouble(m_hChart, kRMax, max);
    SetChartDouble(m_hChart, kRMin, min);
}

void CPEGraph::SetZScale(int type, double min, double max)
{
    m_nZType = type;
    m_dZMin = std::max(min, m_dZLow);
    m_dZMax = std::min(max, m_dZHigh);
    ChartSetInt(m_hChart, kZType, type);
    SetChartDouble(m_hChart, kZMax, m_dZMax);
    SetChartDouble(m_hChart, kZMin, m_dZMin);
}

// Only stores the limits; a range already set is not cut until the next SetXScale.
void CPEGraph::SetXLimits(double low, double high)
{
    m_dXLow = low;
    m_dXHigh = high;
}

void CPEGraph::SetYLimits(double low, double high)
{
    m_dYLow = low;
    m_dYHigh = high;
}

// Copies the engine's present range into the members before switching the type to 3, so the
// members hold the range being fixed. It reads the scale's own minimum and maximum, not the zoomed
// ones.
void CPEGraph::FixXYScales()
{
    m_dXMax = GetChartDouble(m_hChart, kXMax);
    m_dXMin = GetChartDouble(m_hChart, kXMin);
    m_nXType = 3;
    ChartSetInt(m_hChart, kXType, 3);
    m_dYMax = GetChartDouble(m_hChart, kYMax);
    m_dYMin = GetChartDouble(m_hChart, kYMin);
    m_nYType = 3;
    ChartSetInt(m_hChart, kYType, 3);
}

// Only the types return to 0; the last minimum and maximum stay in the members.
void CPEGraph::ReleaseXYScales()
{
    m_nXType = 0;
    ChartSetInt(m_hChart, kXType, 0);
    m_nYType = 0;
    ChartSetInt(m_hChart, kYType, 0);
}

void CPEGraph::EnableFixedScaling()
{
    FixXYScales();
    // The engine reports kind 304 for every chart, so the Z branch is never taken.
    if (GetChartKind() == 312) {
        m_dZMax = GetChartDouble(m_hChart, kZMax);
        m_dZMin = GetChartDouble(m_hChart, kZMin);
        m_nZType = 3;
        ChartSetInt(m_hChart, kZType, 3);
    } else {
        // Beyond X and Y, the right axis is what gets fixed here; DisableFixedScaling has to test
        // the same kind to release the same axis.
        m_dRightMax = GetChartDouble(m_hChart, kRMax);
        m_dRightMin = GetChartDouble(m_hChart, kRMin);
        m_nRightType = 3;
        ChartSetInt(m_hChart, kRType, 3);
    }
}

void CPEGraph::DisableFixedScaling()
{
    ReleaseXYScales();
    if (GetChartKind() == 312) {
        m_nZType = 0;
        ChartSetInt(m_hChart, kZType, 0);
    } else {
        m_nRightType = 0;
        ChartSetInt(m_hChart, kRType, 0);
    }
}

// Code 3 zooms X, 4 zooms Y and 5 both. Y is set only when there is exactly one axis, so code 5
// with two axes changes X alone. The zoomed flag is set last, for every code, and makes
// GetVisibleRange switch to the zoom range.
void CPEGraph::Zoom(int code, double xMin, double xMax, double yMin, double yMax)
{
    if (code == 3 || code == 5) {
        SetChartDouble(m_hChart, kZoomXMin, xMin);
        SetChartDouble(m_hChart, kZoomXMax, xMax);
    }
    if ((code == 4 || code == 5) && m_axes.size() == 1) {
        SetChartDouble(m_hChart, kZoomYMin, yMin);
        SetChartDouble(m_hChart, kZoomYMax, yMax);
    }
    ChartSetInt(m_hChart, kZoomed, 1);
}

void CPEGraph::UndoZoom()
{
    if (ChartGetInt(m_hChart, kZoomed) != 0) ChartCommand(m_hChart, kChartUndoZoomCommand);
}

// Returns the zoom limits while the chart is zoomed and the scale's limits otherwise. The result
// is TRUE in both cases.
BOOL CPEGraph::GetVisibleRange(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    const bool zoomed = ChartGetInt(m_hChart, kZoomed) != 0;
    xMin = GetChartDouble(m_hChart, zoomed ? kZoomXMin : kXMin);
    xMax = GetChartDouble(m_hChart, zoomed ? kZoomXMax : kXMax);
    yMin = GetChartDouble(m_hChart, zoomed ? kZoomYMin : kYMin);
    yMax = GetChartDouble(m_hChart, zoomed ? kZoomYMax : kYMax);
    return TRUE;
}

// ---- Axes and subsets ----

CPEAxis* CPEGraph::ToggleAxis(int quantity, int parameter)
{
    // An axis that already shows the quantity is removed, so null means removed or refused and a
    // pointer means added.
    const int key = FindAxis(quantity, parameter);
    if (key >= 0) {
        RemoveAxis(key);
        return nullptr;
    }
    if (GetAxisCount() >= kMaxAxes) {
        m_pNotices->Notice(kTooManyAxes, NOTICE_INFORMATION);
        return nullptr;
    }
    UndoZoom();
    CPEAxis axis;
    // Both counts are taken before the axis joins the list, so it follows the existing ones: with
    // 2 axes holding 5 subsets it gets 2 and 5.
    axis.Init(m_hChart, quantity, GetAxisCount(), GetSubsetCount());
    m_axes.push_back(axis);
    ChartGetInt(m_hChart, kLeftStyle);
    // Points into m_axes, so it is valid only until that axis is removed or Serialize replaces the
    // list.
    return &m_axes.back();
}

void CPEGraph::RemoveAxis(int key)
{
    // The last axis stays, so toggling it off changes nothing and the graph is not left without an
    // axis.
    if (m_axes.size() == 1) return;
    UndoZoom();
    auto it = std::find_if(m_axes.begin(), m_axes.end(), [key](const CPEAxis& a) { return a.m_nKey == key; });
    if (it != m_axes.end()) {
        m_axes.erase(it);
        // Removal shifts the axes and subsets behind the gap, so the whole layout is sent again.
        ApplyAxes();
    }
    ChartGetInt(m_hChart, kLeftStyle);
}

// A parameter of -1 accepts the first axis with the quantity; any other value also needs a subset
// with that parameter. The result is the axis's key, or -1 if there is none.
int CPEGraph::FindAxis(int quantity, int parameter) const
{
    for (const CPEAxis& a : m_axes) {
        if (a.m_nQuantity != quantity) continue;
        if (parameter == -1) return a.m_nKey;
        for (const CPESubset& s : a.m_subsets)
            if (s.m_nParameter == parameter) return a.m_nKey;
    }
    return -1;
}

CPEAxis* CPEGraph::GetAxis(int key)
{
    for (CPEAxis& a : m_axes)
        if (a.m_nKey == key) return &a;
    return nullptr;
}

CPESubset* CPEGraph::FindSubset(int dataId)
{
    for (CPEAxis& a : m_axes)
        for (CPESubset& s : a.m_subsets)
            if (s.m_nDataId == dataId) return &s;
    return nullptr;
}

int CPEGraph::GetSubsetCount() const
{
    int n = 0;
    for (const CPEAxis& a : m_axes) n += a.GetSubsetCount();
    return n;
}

// Appends to both vectors without clearing them, keeping the same index for the same subset. The
// return value counts only what was added.
int CPEGraph::GetSubsetKeys(std::vector<unsigned>& dataIds, std::vector<unsigned>& parameters) const
{
    int n = 0;
    for (const CPEAxis& a : m_axes)
        for (const CPESubset& s : a.m_subsets) {
            dataIds.push_back(static_cast<unsigned>(s.m_nDataId));
            parameters.push_back(static_cast<unsigned>(s.m_nParameter));
            ++n;
        }
    return n;
}

void CPEGraph::CollectSubsetFlags(std::vector<int>& a, std::vector<int>& b) const
{
    for (const CPEAxis& axis : m_axes)
        for (const CPESubset& s : axis.m_subsets) {
            if (s.m_bListA) a.push_back(s.m_nChartIndex);
            if (s.m_bListB) b.push_back(s.m_nChartIndex);
        }
}

// Sends the complete axis layout: subset counts, heights, each axis and then the drawn and legend
// lists. The position arrays of the line marks are emptied first, so a caller that wants marks has
// to set them again.
void CPEGraph::ApplyAxes()
{
    HCHART h = m_hChart;
    ChartSetArray(h, kHPos, nullptr, 0);
    ChartSetArray(h, kVPos, nullptr, 0);
    std::vector<int> counts;
    for (const CPEAxis& a : m_axes) counts.push_back(a.GetSubsetCount());
    if (counts.size() > kMaxAxes) counts.resize(kMaxAxes);
    ChartSetArray(h, kSubsetsPerAxis, counts.data(), static_cast<int>(counts.size()));
    ChartSetInt(h, kSubsets, GetSubsetCount());
    // Axes share the height equally, 0.25 each for four. The test for an empty list avoids
    // dividing by zero.
    std::vector<float> heights(m_axes.size(), m_axes.empty() ? 0.0f : 1.0f / static_cast<float>(m_axes.size()));
    ChartSetArray(h, kAxisHeights, heights.data(), static_cast<int>(heights.size()));
    int key = 0, first = 0;
    for (CPEAxis& a : m_axes) {
        // Axes are numbered anew in list order, and first is the running total of subsets: axes
        // with 2, 3 and 1 subsets start at 0, 2 and 5.
        a.Apply(key++, first);
        first += a.GetSubsetCount();
    }
    std::vector<int> listA, listB;
    CollectSubsetFlags(listA, listB);
    if (listA.empty()) ChartSetArray(h, kDrawnSubsets, nullptr, 0);
    else ChartSetArray(h, kDrawnSubsets, listA.data(), static_cast<int>(listA.size()));
    if (listB.empty()) {
        // An empty legend list is sent as the single entry -1, whereas an empty drawn list clears
        // its array.
        const int none = -1;
        ChartSetArray(h, kLegendSubsets, &none, 1);
    } else {
        ChartSetArray(h, kLegendSubsets, listB.data(), static_cast<int>(listB.size()));
    }
}

// ---- Cursor, marks and data ----

void CPEGraph::GetCursorPoint(ChartPoint& pt) const
{
    // Cleared first, so the caller gets 0, 0 if the engine writes nothing.
    pt = {};
    ChartGetArray(m_hChart, kMousePoint, &pt);
}

// Goes down the axes and stops at the first whose bottom lies below the cursor; the last one takes
// whatever is left. With bottoms at 200 and 400, y = 250 and y = 450 both give 1. Without axes the
// result is 0. As a side effect kWorkingAxis is moved to the axes tried.
int CPEGraph::GetAxisAtCursor()
{
    ChartPoint pt;
    GetCursorPoint(pt);
    const int n = GetAxisCount();
    int i = 0;
    for (; i < n; ++i) {
        if (ChartSetInt(m_hChart, kWorkingAxis, i)) {
            ChartRect r;
            ChartGetArray(m_hChart, kAxisRect, &r);
            if ((!r.IsEmpty() && pt.y < r.bottom) || i == n - 1) break;
        } else if (i == n - 1) {
            break;
        }
    }
    return i;
}

BOOL CPEGraph::GetCursorValue(double& x, double& y) const
{
    ChartPoint pt;
    GetCursorPoint(pt);
    ChartRect plot;
    ChartGetArray(m_hChart, kPlotRect, &plot);
    // Points on the border count as inside. Outside, x and y are left untouched; an empty plot
    // rectangle skips the test altogether.
    if (!plot.IsEmpty() &&
        (pt.x < plot.left || pt.x > plot.right || pt.y < plot.top || pt.y > plot.bottom))
        return FALSE;
    int axis = 0;
    ChartConvertPoint(m_hChart, &axis, &pt.x, &pt.y, &x, &y, 0, 0, 0);
    return TRUE;
}

// Takes the spacing of the first two dates as that of all points. With dates 10 and 12, x = 15
// gives f = 2.5, which rounds to index 3; if the chart has only 3 points, the last clamp makes it
// 2. Equal or falling dates give 0.
int CPEGraph::GetPointIndex(double x) const
{
    double x0 = 0.0, x1 = 0.0;
    ChartGetCell(m_hChart, kXDates, 0, 0, &x0);
    ChartGetCell(m_hChart, kXDates, 0, 1, &x1);
    int index = 0;
    if (x1 - x0 > 0) {
        const double f = (x - x0) / (x1 - x0);
        // Truncate, then round the dropped half away from zero; a NaN or out-of-range f
        // falls back to 0 or saturates through the clamp below.
        const double t = std::trunc(f);
        double r = t;
        if (std::fabs(f - t) >= 0.5) r += f > 0 ? 1 : -1;
        // The value is brought within int range before the conversion, and NaN is handled apart
        // because clamp would let it through.
        index = std::isnan(r) ? 0 : CheckedFloatToInt<int>(std::clamp(r, -2.0e9, 2.0e9));
    }
    const int points = ChartGetInt(m_hChart, kPoints);
    // The inner max keeps the upper bound at 0 for a chart without points, since clamp needs its
    // bounds in order.
    return std::clamp(index, 0, std::max(0, points - 1));
}

// Replaces the vertical lines with one at the given point, labelled with its time of day. A
// negative index means the engine's cursor point, and the index really used is returned.
int CPEGraph::MarkPoint(int index)
{
    HCHART h = m_hChart;
    ChartSetArray(h, kVPos, nullptr, 0);
    if (index < 0) index = ChartGetInt(h, kCursorPoint);
    double x = 0.0;
    ChartGetCell(h, kXDates, 0, index, &x);
    const int zero = 0, black = static_cast<int>(0xFF000000u);
    // Position, type, colour and text are parallel arrays, so element 0 of each describes this one
    // line.
    ChartSetElement(h, kVPos, 0, &x);
    ChartSetElement(h, kVType, 0, &zero);
    ChartSetElement(h, kVColour, 0, &black);
    // The date's fraction is the time of day, so a value ending in .5 gives "|b 12:00:00".
    const std::string text = "|b" + COleDateTime(x).Format(" %H:%M:%S");
    ChartSetElement(h, kVText, 0, text.c_str());
    ChartSetInt(h, kOpaque3244, 100);
    ChartSetInt(h, kOpaque3208, 1);
    return index;
}

void CPEGraph::ClearData()
{
    ChartSetArray(m_hChart, kYData, nullptr, 0);
    // The X values are in one of two arrays, depending on kUseDates, and only the one in use is
    // emptied.
    ChartSetArray(m_hChart, ChartGetInt(m_hChart, kUseDates) != 0 ? kXDates : kXData, nullptr, 0);
    Rebuild();
}

void CPEGraph::SetSubtitleTime(const CSystemTime& time)
{
    ChartSetInt(m_hChart, kShowSubtitle, 1);
    ChartSetText(m_hChart, kSubtitle, time.Format(nullptr).c_str());
}

// ---- Workspace section ----

void CPEGraph::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{m_nControlId} << int32_t{m_nGridRow} << int32_t{m_nGridColumn} << int32_t{m_nXMode}
           << int32_t{m_nXType} << m_dXMin << m_dXMax;
        ar.WriteCount(m_axes.size());
        for (CPEAxis& a : m_axes) a.Serialize(ar);
        ar.WriteCount(m_cellMarks.m_marks.size());
        for (CPEAnnotation& m : m_cellMarks.m_marks) m.Serialize(ar);
        ar.WriteCount(m_timeMarks.m_marks.size());
        for (CPEAnnotation& m : m_timeMarks.m_marks) m.Serialize(ar);
        // Set before the state is saved, so that the block is written with cursor mode 0; the live
        // chart keeps that mode as well.
        ChartSetInt(m_hChart, kCursorMode, 0);
        std::vector<uint8_t> block;
        uint32_t size = 0;
        // A failed save is stored as length 0, which keeps the section readable.
        if (!ChartSaveState(m_hChart, &block, &size)) block.clear();
        ar << static_cast<uint32_t>(block.size());
        if (!block.empty()) ar.Write(block.data(), block.size());
        return;
    }
    ar >> m_nControlId >> m_nGridRow >> m_nGridColumn >> m_nXMode >> m_nXType >> m_dXMin >> m_dXMax;
    // An axis takes at least 10 ints, 4 doubles, two string lengths and a count.
    const uint64_t axes = ar.ReadCount(75);
    if (axes > kMaxAxes)
        throw CArchiveException(CArchiveException::badLength, "chart axes: more than 16", ar.GetPosition());
    // Axes and marks are read into local lists and moved in together, so an exception while
    // reading them leaves the graph's own lists unchanged.
    std::list<CPEAxis> loadedAxes;
    for (uint64_t i = 0; i < axes; ++i) {
        CPEAxis a;
        a.Serialize(ar);
        loadedAxes.push_back(a);
    }
    // Index 0 takes the cell marks and 1 the time marks, the order in which they were stored.
    std::list<CPEAnnotation> marks[2];
    for (auto& list : marks) {
        const uint64_t n = ar.ReadCount(29);
        if (n > CAnnotations::kMaxMarks)
            throw CArchiveException(CArchiveException::badLength, "chart marks: more than 16", ar.GetPosition());
        for (uint64_t i = 0; i < n; ++i) {
            CPEAnnotation m;
            m.Serialize(ar);
            list.push_back(m);
        }
    }
    m_axes = std::move(loadedAxes);
    m_cellMarks.m_marks = std::move(marks[0]);
    m_timeMarks.m_marks = std::move(marks[1]);
    // The objects just read replace those linked to the chart, so they need the handle before
    // Apply is called on the marks below.
    AttachChart(m_hChart);
    uint32_t n = 0;
    ar >> n;
    // Checked before the vector is sized, so a damaged length cannot cause a huge allocation.
    if (n > ar.BytesLeft())
        throw CArchiveException(CArchiveException::badLength, "chart state", ar.GetPosition());
    std::vector<uint8_t> block(n);
    if (n) ar.Read(block.data(), n);
    // A block the engine refuses (the Windows program's, a damaged one) rebuilds the chart.
    if (!ChartLoadState(m_hChart, &block)) InitChart();
    // Applied last, so the marks reach the chart whether its state was loaded or built anew by
    // InitChart.
    m_cellMarks.Apply();
    m_timeMarks.Apply();
}
