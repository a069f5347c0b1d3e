/*
 * Builds and fills the time-series chart of current and sensor data from constant tables. AddAxis
 * and AddCellAxis look up a graph type, toggle its axis and give it labels, scales and subsets.
 * LoadData then walks the subset keys of these axes and copies one series per subset into the
 * chart. It also stores the instrument flag and beam count, which AddAxis reads to decide on
 * fourth-beam curves, so they must be current before axes are added. Serialize restores missing
 * graph types by comparing an axis with the same tables.
 */
#include "charts/ContTSGraph.h"

#include "charts/documents/ContTSDoc.h"
#include "charts/documents/GraphData.h"
#include "platform/Archive.h"

#include <span>

using namespace chartprop;

namespace {

// ---- the fixed graph types ----

enum class Cell {
    None,       // the parameter stays -1
    Numbered,   // depth cell and numbering base
    Unnumbered, // depth cell, no number in the label
};

// One curve of a fixed graph type. The id names the data series: it goes to AddSubset and comes
// back in LoadData as the key for GetSeries, so it must agree with the ids that CGraphData knows.
struct SubsetDef {
    int id;
    const char* label;
    uint32_t colour;
    bool right = false;
    Cell cell = Cell::Numbered;
    bool fourthBeam = false;
    int style = 0;
    bool listB = true;
};

// AddAxis looks at the set flag for the right scale only; the left scale is applied in every case.
struct ScaleDef {
    bool set;
    int type;
    double min, max;
};

// The two labels are more than display text: RecoverGraphType compares them with those of a loaded
// axis. If a label is changed here, axes stored with the old text and without a type are no longer
// recognised.
struct FixedType {
    int type;
    const char* left;
    ScaleDef leftScale;
    const char* right; // nullptr: empty
    ScaleDef rightScale;
    std::span<const SubsetDef> subsets;
    bool statusMarks = false;
};

// The bytes run alpha, red, green, blue from the top, so 0xFFFF0000 is opaque red.
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kMagenta = 0xFFFF00FFu,
                   kYellow = 0xFFFFFF00u, kCyan = 0xFF00FFFFu;
constexpr ScaleDef kNoScale{false, 0, 0, 0};

constexpr SubsetDef kSpeedDirection[] = {{0, "Speed", kGreen}, {1, "Direction", kRed, true}};
constexpr SubsetDef kEnu[] = {{2, "East", kGreen}, {3, "North", kRed}, {4, "Up", kBlue}};
constexpr SubsetDef kXyz[] = {{5, "Vel X", kGreen}, {6, "Vel Y", kRed}, {7, "Vel Z", kBlue}};
constexpr SubsetDef kBeams[] = {{8, "Vel Beam1", kGreen}, {9, "Vel Beam2", kRed}, {10, "Vel Beam3", kBlue},
                                {11, "Vel Beam4", kMagenta, false, Cell::Numbered, true}};
// The average belongs to a depth cell like the beams, but its label carries no cell number.
constexpr SubsetDef kSnr[] = {{12, "SNR Beam1", kGreen}, {13, "SNR Beam2", kRed}, {14, "SNR Beam3", kBlue},
                              {15, "SNR Beam4", kMagenta, false, Cell::Numbered, true},
                              {16, "SNR Average", kYellow, false, Cell::Unnumbered}};
constexpr SubsetDef kAmp[] = {{17, "Amp Beam1", kGreen}, {18, "Amp Beam2", kRed}, {19, "Amp Beam3", kBlue},
                              {20, "Amp Beam4", kMagenta, false, Cell::Numbered, true},
                              {21, "Amp Average", kYellow, false, Cell::Unnumbered}};
// These sensors have one value per record and no depth cell, so their parameter stays -1.
constexpr SubsetDef kSensors[] = {{27, "Pressure", kGreen, false, Cell::None},
                                  {28, "Temperature", kRed, true, Cell::None}};
constexpr SubsetDef kAttitude[] = {{30, "Heading", kGreen, false, Cell::None},
                                   {31, "Pitch", kRed, true, Cell::None},
                                   {32, "Roll", kBlue, true, Cell::None}};
constexpr SubsetDef kAnalog[] = {{33, "AnalogIn1", kGreen, false, Cell::None},
                                 {34, "AnalogIn2", kRed, false, Cell::None}};
constexpr SubsetDef kStatus[] = {{35, "Battery", kGreen, false, Cell::None},
                                 {36, "Status", kRed, true, Cell::None},
                                 {37, "Error", kBlue, true, Cell::None}};
constexpr SubsetDef kSystem[] = {{41, "Bad power", kBlue, false, Cell::None, false, 2, false},
                                 {42, "Break", kRed, false, Cell::None, false, 2, false},
                                 {43, "Power up", kCyan, false, Cell::None, false, 2, false},
                                 {44, "RTC Alarm", kGreen, false, Cell::None, false, 2, false}};
constexpr SubsetDef kCounter[] = {{46, "Counter", kRed, false, Cell::None, false, 2}};

// There is no row for type 6, so AddAxis returns nullptr for it. Types 1 to 3 have equal labels
// and differ in their first subset id (2, 5 and 8), which must stay distinct for RecoverGraphType.
const FixedType kFixedTypes[] = {
    {0, "Speed (m/s)", {true, 0, 0, 2}, "Direction (deg)", {true, 0, 0, 360}, kSpeedDirection},
    {1, "Velocity (m/s)", {true, 0, -2, 2}, nullptr, kNoScale, kEnu},
    {2, "Velocity (m/s)", {true, 0, -2, 2}, nullptr, kNoScale, kXyz},
    {3, "Velocity (m/s)", {true, 0, -2, 2}, nullptr, kNoScale, kBeams},
    {4, "Signal strength (dB)", {true, 0, 0, 250}, nullptr, kNoScale, kSnr},
    {5, "Signal strength (counts)", {true, 0, 0, 250}, nullptr, kNoScale, kAmp},
    {7, "Pressure (m)", {true, 0, 0, 100}, "Temperature (degC)", {true, 0, -5, 30}, kSensors},
    {8, "Heading (deg)", {true, 0, 0, 360}, "Tilt (deg)", {true, 0, -40, 40}, kAttitude},
    {9, "AnalogIn1 (counts)", {true, 0, 0, 100}, "AnalogIn2 (counts)", kNoScale, kAnalog},
    {10, "Battery (V)", {true, 0, 0, 360}, "Code", {true, 3, -2, 256}, kStatus},
    {11, "Status", {true, 3, 0, 5}, nullptr, kNoScale, kSystem, true},
    {12, "Ensemble counter", {true, 0, 0, 256}, nullptr, kNoScale, kCounter},
};

const FixedType* FindFixed(int type)
{
    for (const FixedType& t : kFixedTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// ---- the per-cell graph types ----

struct CellType {
    // One quantity drawn for several depth cells: the row gives a single series id and label, and
    // AddCellAxis repeats them for each marked cell.
    int type;
    const char* left;
    double min, max;
    int id;
    const char* label;
};

// The numbers 13 to 34 continue after the fixed types and do not overlap them, so a type number
// belongs to one table only. Type 13 shares its left label with type 0, but has no right label,
// which keeps the two apart on loading.
const CellType kCellTypes[] = {
    {13, "Speed (m/s)", 0, 2, 0, "Speed"},
    {14, "Direction (deg)", 0, 360, 1, "Direction"},
    {15, "East velocity (m/s)", -2, 2, 2, "Vel East"},
    {16, "North velocity (m/s)", -2, 2, 3, "Vel North"},
    {17, "Up velocity (m/s)", -2, 2, 4, "Vel Up"},
    {18, "X velocity (m/s)", -2, 2, 5, "Vel X"},
    {19, "Y velocity (m/s)", -2, 2, 6, "Vel Y"},
    {20, "Z velocity (m/s)", -2, 2, 7, "Vel Z"},
    {21, "Beam1 velocity (m/s)", -2, 2, 8, "Vel Beam1"},
    {22, "Beam2 velocity (m/s)", -2, 2, 9, "Vel Beam2"},
    {23, "Beam3 velocity (m/s)", -2, 2, 10, "Vel Beam3"},
    {24, "Beam4 velocity (m/s)", -2, 2, 11, "Vel Beam4"},
    {25, "Beam1 signal strength (dB)", 0, 250, 12, "SNR Beam1"},
    {26, "Beam2 signal strength (dB)", 0, 250, 13, "SNR Beam2"},
    {27, "Beam3 signal strength (dB)", 0, 250, 14, "SNR Beam3"},
    {28, "Beam4 signal strength (dB)", 0, 250, 15, "SNR Beam4"},
    {29, "Average signal strength (dB)", 0, 250, 16, "SNR Average"},
    {30, "Beam1 correlation (%)", 0, 100, 22, "Corr Beam1"},
    {31, "Beam2 correlation (%)", 0, 100, 23, "Corr Beam2"},
    {32, "Beam3 correlation (%)", 0, 100, 24, "Corr Beam3"},
    {33, "Beam4 correlation (%)", 0, 100, 25, "Corr Beam4"},
    {34, "Average correlation (%)", 0, 100, 26, "Corr Average"},
};

const CellType* FindCellType(int type)
{
    for (const CellType& t : kCellTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Gives the numbering base for cell labels: 0 for a Z cell, otherwise 1.
int Base(bool zCell) { return zCell ? 0 : 1; }

} // namespace

void CContTSGraph::InitChart()
{
    // The base class initialises the chart first, and the settings below are then laid over its
    // defaults.
    CPEGraph::InitChart();
    HCHART h = m_hChart;
    ChartSetText(h, kTitle, "Current and sensor data");
    const std::pair<int, int> ints[] = {
        {kOpaque3149, 0}, {kOpaque3111, 1}, {kOpaque3282, 3}, {kOpaque3652, 1}, {kCursorReadout, 1}, {kCursorMode, 1},
        {kCursorSubset, 0}, {kCursorPoint, 0}, {kOpaque2621, 1}, {kOpaque2620, 3}, {kOpaque1851, 1}, {kOpaque3210, 1},
        {kUseDates, 1}, {kOpaque2943, 1}, {kGradientOn, 1}, {kPlotColour, 1},
        {kGradientFrom, static_cast<int>(0xFFFFFFFFu)}, {kGradientTo, static_cast<int>(0xFFC0C0C0u)},
        {kOpaque2694, 1}, {kOpaque2435, 2},
    };
    for (auto [prop, value] : ints)
        ChartSetInt(h, prop, value);
}

void CContTSGraph::CreateDefaultAxes()
{
    // The subsets of types 7 and 8 take no depth cell, so the 0 serves only as the parameter of
    // the axis itself.
    AddAxis(7, 0, false);
    AddAxis(8, 0, false);
}

// Adds or removes the axis of a fixed type for one cell. An unknown type leaves the chart's axes
// alone. When ToggleAxis returns no axis there is nothing to set up, and the caller gets nullptr,
// so that result does not by itself mean an error.
CPEAxis* CContTSGraph::AddAxis(int type, int cell, bool zCell)
{
    const FixedType* def = FindFixed(type);
    if (!def)
        return nullptr;
    CPEAxis* axis = ToggleAxis(type, cell);
    if (!axis)
        return nullptr;
    axis->SetLabels(def->left, def->right);
    axis->SetLeftScale(1, def->leftScale.type, def->leftScale.min, def->leftScale.max);
    // Type 9 has a right label but no right scale, so its right scale is left as ToggleAxis made
    // it.
    if (def->rightScale.set)
        axis->SetRightScale(1, def->rightScale.type, def->rightScale.min, def->rightScale.max);
    if (def->statusMarks)
        axis->EnableStatusMarks();
    // Both conditions are needed: four beams without the instrument flag still give three curves.
    // The choice is made now, and a later change of the two members does not add or drop curves on
    // an existing axis.
    const bool fourthBeam = m_bNewerPlatform && m_nBeams > 3;
    for (const SubsetDef& s : def->subsets) {
        if (s.fourthBeam && !fourthBeam)
            continue;
        CPESubset* subset = axis->AddSubset(s.id, s.right);
        if (!subset)
            continue;
        const int colour = static_cast<int>(s.colour);
        subset->SetStyle(s.label, colour, colour, s.style);
        // Both cases store the cell, so LoadData can fetch its series; only the numbering base
        // differs. For Cell::None no call is made.
        if (s.cell == Cell::Numbered)
            subset->SetParameter(cell, Base(zCell));
        else if (s.cell == Cell::Unnumbered)
            subset->SetParameter(cell, -1);
        subset->SetListFlags(true, s.listB);
    }
    return axis;
}

// Draws one quantity for several cells on a shared axis. Each mark gives one curve: its tag is the
// cell index and its colour tells the curves apart, as line and point colour alike.
CPEAxis* CContTSGraph::AddCellAxis(int type, const CAnnotations& cellMarks, bool zCell)
{
    const CellType* def = FindCellType(type);
    // The empty list is refused before ToggleAxis runs, so a call without marks cannot remove an
    // axis that is already shown.
    if (!def || cellMarks.GetCount() == 0)
        return nullptr;
    CPEAxis* axis = ToggleAxis(type, -1);
    if (!axis)
        return nullptr;
    axis->SetLabels(def->left, nullptr);
    axis->SetLeftScale(1, 0, def->min, def->max);
    for (const CPEAnnotation& mark : cellMarks.m_marks) {
        CPESubset* subset = axis->AddSubset(def->id);
        subset->SetStyle(def->label, mark.m_nColour, mark.m_nColour, 0);
        subset->SetParameter(mark.m_nTag, Base(zCell));
    }
    return axis;
}

// Copies the document's series into the chart and sets the time scale. It returns FALSE without a
// document or without subsets; a document with no records still gets its scale and a rebuild, and
// returns TRUE.
BOOL CContTSGraph::LoadData(CContTSDoc* doc)
{
    if (!doc)
        return FALSE;
    m_bNewerPlatform = doc->IsXb3rpInstrument() != FALSE;
    m_nBeams = doc->GetNumberOfBeams();
    const double start = doc->GetStartTime().GetDateMs();
    const double end = doc->GetEndTime().GetDateMs();

    // This call comes before the loop because m_dataIds and m_parameters are read there by the
    // same index i.
    const int subsets = TakeSubsetKeys();
    if (subsets == 0)
        return FALSE;

    HCHART h = m_hChart;
    const CGraphData& series = doc->GetGraphData();
    const int n = series.GetCount();
    ChartSetInt(h, kPoints, n);
    ChartSetInt(h, kOpaque3018, 1);
    ChartSetInt(h, kOpaque3129, 1);
    ChartSetInt(h, kOpaque3206, 1);
    // The chart data lie in blocks of n points per subset: with n = 100, subset 2 fills points 200
    // to 299.
    for (int i = 0; i < subsets && n > 0; ++i) {
        const int id = static_cast<int>(m_dataIds[static_cast<size_t>(i)]);
        int cell = static_cast<int>(m_parameters[static_cast<size_t>(i)]);
        // A single-cell file's axes carry no cell: its one cell is cell 0.
        if (cell < 0 && CGraphData::CellSlotOf(id) >= 0)
            cell = 0;
        const double* times = nullptr;
        const float* values = nullptr;
        const int count = series.GetSeries(id, cell, &times, &values);
        // A series shorter than n is skipped, since copying n values would read past its end. Its
        // block stays reserved, so the later subsets keep their positions.
        if (count < n)
            continue;
        ChartSetRange(h, kXDates, i * n, n, times);
        ChartSetRange(h, kYData, i * n, n, values);
    }
    // The scale spans the document's start and end times, whatever the series contain.
    SetXScale(1, 3, start, end);
    // With 10-minute averaging the step is 25 minutes, given in days. One lost record leaves a gap
    // of 20 minutes, below the step; two lost records leave 30 minutes, above it.
    SetChartDouble(h, kXBreakStep, 2.5 * doc->GetAveragingIntervalDays());
    Rebuild();
    return TRUE;
}

// Finds the graph type of an axis from its labels, and returns -1 if no row fits. An axis labelled
// "Velocity (m/s)" whose first subset has id 5 fails on type 1, which starts with id 2, and
// matches type 2.
int CContTSGraph::RecoverGraphType(const CPEAxis& axis)
{
    // Types 1 to 3 share their labels: the first subset's series tells them apart.
    for (const FixedType& t : kFixedTypes) {
        if (axis.m_strLeftLabel != t.left || axis.m_strRightLabel != (t.right ? t.right : ""))
            continue;
        // An axis without subsets cannot be told apart this way and takes the first row with its
        // labels, which is type 1 for the velocity axes.
        if (!axis.m_subsets.empty() && axis.m_subsets.front().m_nDataId != t.subsets.front().id)
            continue;
        return t.type;
    }
    for (const CellType& t : kCellTypes)
        if (axis.m_strLeftLabel == t.left && axis.m_strRightLabel.empty())
            return t.type;
    return -1;
}

void CContTSGraph::Serialize(CArchive& ar)
{
    // The base class must read first, since the loop below works on the axes it has loaded.
    CPEGraph::Serialize(ar);
    if (ar.IsStoring())
        return;
    for (CPEAxis& axis : m_axes) {
        // A type that was read from the archive is kept; only axes without one are looked up.
        if (axis.m_nQuantity != -1)
            continue;
        // If no row fits, the value stays -1, FindFixed returns nullptr and the axis is left
        // without status marks.
        axis.m_nQuantity = RecoverGraphType(axis);
        if (const FixedType* def = FindFixed(axis.m_nQuantity); def && def->statusMarks)
            axis.EnableStatusMarks();
    }
}
