/*
 * Describes four wave graphs as constant tables, and fills them and a directional spectrum contour
 * plot from a burst document. An axis row holds an axis type, its labels, its scales and the
 * subsets drawn on it; AddQuantityAxis turns such a row into an axis, and the command tables pair
 * a command number with an axis type. InitChart writes a graph's fixed chart values. LoadData then
 * collects the subset ids the graph has, asks the document for those series, hands the arrays to
 * the chart and ends with Rebuild. The contour plot has no axis table: it draws the one quantity
 * that SetSpectrum chose. The subset ids are also the keys the documents are asked with, so an id
 * changed here must change there too.
 */
#include "charts/BurstGraphs.h"

#include "charts/documents/BurstTSDoc.h"
#include "core/SystemTime.h"
#include "platform/Archive.h"
#include "platform/StrFormat.h"
#include "records/FileInfo.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace chartprop;
using namespace wavecolour;

namespace {

// Short names for the conditions, so that the rows below stay readable. Rows with a condition
// other than kAll depend on the WaveAxisContext that CBurstGraph passes in.
constexpr WaveCond kFourth = WaveCond::kFourthBeam;
constexpr WaveCond kThree = WaveCond::kThreeBeams;
constexpr WaveCond kNewer = WaveCond::kNewer;
constexpr WaveCond kAll = WaveCond::kAlways;

// ---- Burst samples ----
constexpr WaveSubsetRow kBurstVelocity[] = {
    {8, "Vel Beam1", kGreen}, {9, "Vel Beam2", kBlue}, {10, "Vel Beam3", kRed},
    {11, "Vel Beam4", kCyan, false, 0, true, true, kFourth}};
// Quality (38) has no second scale to use here, so its fourth field is false; on the amplitude and
// surface axes, which have a second label and scale, it is true. A row may set that field only if
// its axis row has a second scale.
constexpr WaveSubsetRow kBurstSnr[] = {
    {12, "SNR Beam1", kGreen}, {13, "SNR Beam2", kBlue}, {14, "SNR Beam3", kRed},
    {15, "SNR Beam4", kCyan, false, 0, true, true, kFourth}, {38, "Quality", kCyan, false, 0, true, true, kThree}};
constexpr WaveSubsetRow kBurstAmp[] = {
    {17, "Amp Beam1", kGreen}, {18, "Amp Beam2", kBlue}, {19, "Amp Beam3", kRed},
    {20, "Amp Beam4", kCyan, false, 0, true, true, kFourth}, {38, "Quality", kCyan, true, 0, true, true, kThree}};
constexpr WaveSubsetRow kBurstCorr[] = {
    {22, "Corr Beam1", kGreen}, {23, "Corr Beam2", kBlue}, {24, "Corr Beam3", kRed},
    {25, "Corr Beam4", kCyan, false, 0, true, true, kFourth}};
constexpr WaveSubsetRow kBurstAnalog[] = {{33, "AnalogIn1", kGreen}};
// Ids 33 and 38 appear under other labels in the tables above (33 is AnalogIn1 there). An id names
// a data series, while its label belongs to the axis it is shown on.
constexpr WaveSubsetRow kBurstSurface[] = {
    {27, "Pressure", kGreen}, {39, "AST", kBlue}, {237, "AST Corr", kRed},
    {45, "Leading Edge", kCyan, false, 0, false, true, kNewer},
    {38, "AST Quality", kMagenta, true, 0, false, true, kNewer},
    {33, "LE Quality", kMagenta, true, 0, false, true, kNewer}};

// An axis type has a meaning only within its own graph's table: 35 is the surface position here
// and the distance axis in kBurstTSAxes. Look a type up in the table of the graph at hand.
constexpr WaveAxisRow kBurstAxes[] = {
    {3, "Velocity (m/s)", nullptr, {1, 0, -2, 2}, false, {}, kAll, false, kBurstVelocity},
    {4, "Signal strength (dB)", nullptr, {1, 0, 0, 250}, false, {}, kAll, false, kBurstSnr},
    {5, "Signal strength (counts)", "Quality", {1, 0, 0, 250}, true, {1, 0, 0, 1024}, kAll, false, kBurstAmp},
    {6, "Correlation (%)", nullptr, {1, 0, 0, 100}, false, {}, kAll, false, kBurstCorr},
    {9, "AnalogIn (counts)", nullptr, {1, 0, 0, 100}, false, {}, kAll, false, kBurstAnalog},
    {35, "Surface Position (m)", "Quality", {1, 0, 0, 50}, true, {1, 0, 0, 1024}, kNewer, false, kBurstSurface},
};

// ---- Wave header ----
constexpr WaveSubsetRow kHdrSensors[] = {{111, "Excursive Pressure", kGreen}, {104, "Temperature", kBlue, true}};
constexpr WaveSubsetRow kHdrAttitude[] = {
    {101, "Heading", kGreen}, {102, "Pitch", kBlue, true}, {103, "Roll", kRed, true}};
constexpr WaveSubsetRow kHdrBattery[] = {{100, "Battery", kGreen}};
constexpr WaveSubsetRow kHdrPosition[] = {
    {106, "Blanking", kGreen, false, 0, false, true}, {108, "Cell Position", kBlue}, {116, "AST Window Start", kCyan},
    {107, "Cell Size", kRed, true}, {117, "AST Window Size", kMagenta, true}};
constexpr WaveSubsetRow kHdrPressure[] = {{109, "Min Pressure", kGreen}, {110, "Max Pressure", kBlue}};
constexpr WaveSubsetRow kHdrNoise[] = {
    {112, "Beam1", kGreen}, {113, "Beam2", kBlue}, {114, "Beam3", kRed}, {115, "Beam4", kCyan}};

constexpr WaveAxisRow kBurstTSAxes[] = {
    {7, "Excursive Pressure (m)", "Temperature (degC)", {1, 0, 0, 100}, true, {1, 0, -5, 30}, kAll, false, kHdrSensors},
    {8, "Heading (deg)", "Tilt (deg)", {1, 0, 0, 360}, true, {1, 0, -40, 40}, kAll, false, kHdrAttitude},
    {10, "Battery (V)", nullptr, {1, 0, 0, 256}, false, {}, kAll, false, kHdrBattery},
    {35, "Distance (m)", "Size (m)", {1, 0, 0, 50}, true, {1, 0, 0, 50}, kAll, false, kHdrPosition},
    {36, "Pressure (m)", nullptr, {1, 0, 0, 100}, false, {}, kAll, false, kHdrPressure},
    {37, "Noise level (counts)", nullptr, {1, 0, 0, 250}, false, {}, kAll, false, kHdrNoise},
};

// ---- Wave parameters ----
constexpr WaveSubsetRow kParCount[] = {{201, "Missing", kGreen, false, 1}, {202, "Bad", kRed, false, 1}};
// The status axis's subsets: style 2, in the drawn list and not the legend.
constexpr WaveSubsetRow Status(int id, const char* label, unsigned colour)
{
    // The colours have their top bit set, so their values do not fit an int, and brace
    // initialisation would reject the narrowing. The cast makes it explicit: 0xFFFF0000 becomes
    // -65536 with the same bits.
    return {id, label, static_cast<int>(colour), false, 2, true, false};
}
constexpr WaveSubsetRow kParStatus[] = {
    Status(203, "No Pressure", 0xFFFF0000u),       Status(204, "Low Pressure", 0xFF00FF00u),
    Status(205, "Low Amp", 0xFF0000FFu),           Status(206, "White noise", 0xFF00FFFFu),
    Status(207, "Unr. estimate", 0xFFFFFF00u),     Status(208, "Never processed", 0xFFFF00FFu),
    Status(209, "AST out of bounds", 0xFF008080u), Status(210, "Direction ambiguity", 0xFF008000u),
    Status(211, "Low pressure peak", 0xFF800000u), Status(212, "Close to clip", 0xFF800080u),
    Status(213, "AST high loss", 0xFF808000u),     Status(214, "High Tilt", 0xFF000080u)};
constexpr WaveSubsetRow kParHeight[] = {
    {215, "Hm0", kBlue}, {216, "H10", kGreen}, {217, "Hmax", kRed}, {239, "Hmean", kCyan, false, 0, false, true},
    {218, "H3", static_cast<int>(0xFF00FFFFu), false, 0, false, true}};
constexpr WaveSubsetRow kParPeriodTs[] = {{219, "T3", kBlue}, {220, "T10", kGreen}, {221, "Tmax", kRed}};
constexpr WaveSubsetRow kParPeriodSpec[] = {{222, "Tp", kBlue}, {223, "Tm02", kGreen}, {238, "Tz", kRed}};
constexpr WaveSubsetRow kParDirection[] = {{225, "DirTp", kBlue}, {226, "SprTp", kGreen}, {227, "MeanDir", kRed}};
constexpr WaveSubsetRow kParTide[] = {
    {229, "Pressure", kBlue}, {224, "AST", kGreen}, {241, "ICE", kRed, false, 0, false, true},
    {240, "CellPos", kCyan, false, 0, false, true}};

constexpr WaveAxisRow kBurstTSProcAxes[] = {
    {38, "Percent", nullptr, {1, 1, 0, 20}, false, {}, kAll, false, kParCount},
    {39, "Status", nullptr, {1, 3, 0, 13}, false, {}, kAll, true, kParStatus},
    {40, "Height (m)", nullptr, {1, 0, 0, 256}, false, {}, kAll, false, kParHeight},
    {41, "Period (s)", nullptr, {1, 0, 0, 256}, false, {}, kAll, false, kParPeriodTs},
    {42, "Period (s)", nullptr, {1, 0, 0, 256}, false, {}, kAll, false, kParPeriodSpec},
    {43, "Direction (deg)", "Index", {1, 0, 0, 256}, true, {1, 0, 0, 1}, kAll, false, kParDirection},
    {44, "Tide (m)", nullptr, {1, 0, 0, 256}, false, {}, kAll, false, kParTide},
};

// ---- Spectra ----
constexpr WaveSubsetRow kSpecEnergy[] = {
    {232, "Velocity", kRed, false, 0, false, true}, {233, "Pressure", kGreen}, {234, "AST", kBlue}};
constexpr WaveSubsetRow kSpecDirection[] = {{235, "Mean direction", kGreen}, {236, "Directional spread", kBlue}};

constexpr WaveAxisRow kBurstProcAxes[] = {
    {49, "Energy density", nullptr, {1, 0, 0, 2}, false, {}, kAll, false, kSpecEnergy},
    {50, "Direction (deg)", nullptr, {1, 0, 0, 360}, false, {}, kAll, false, kSpecDirection},
};

// ---- Commands ----
constexpr WaveCommandRow kBurstCommands[] = {{33030, 3}, {33031, 5}, {33032, 4}, {33033, 6}, {33034, 35}};
constexpr WaveCommandRow kBurstTSCommands[] = {{33024, 10}, {33025, 8}, {33026, 7},
                                               {33027, 36}, {33028, 35}, {33029, 37}};
constexpr WaveCommandRow kBurstTSProcCommands[] = {{33035, 38}, {33036, 39}, {33037, 40}, {33038, 42},
                                                   {33039, 41}, {33040, 43}, {33041, 44}};
constexpr WaveCommandRow kBurstProcCommands[] = {{33046, 49}, {33047, 50}};

// The set-up of the wave graphs after CPEGraph's, in order, and which graphs take each value.
enum WaveGraphBits : unsigned {
    // One bit for each graph, so that a value can be meant for several: kBurstBit | kHeaderBit is
    // 3, and 3 & kParameterBit is 0, so the parameter graph skips it.
    kBurstBit = 1,
    kHeaderBit = 2,
    kParameterBit = 4,
    kSpectrumBit = 8,
    kAllBits = 15,
};
struct IntProp {
    int prop;
    int value;
    // A row that gives no graphs goes to all four.
    unsigned graphs = kAllBits;
};
// kUseDates leaves out the spectrum graph, whose x values are frequencies stored as floats in
// kXData; the other three give doubles to kXDates. A value for one graph alone needs its bit here,
// or it reaches the others as well.
constexpr IntProp kWaveInts[] = {
    {kOpaque3149, 0}, {kOpaque3111, 1}, {kOpaque3282, 3}, {kOpaque3652, 1}, {kCursorReadout, 1}, {kCursorMode, 1},
    {kCursorSubset, 0, kBurstBit}, {kCursorPoint, 0}, {kOpaque2621, 1}, {kOpaque2620, 3}, {kOpaque1851, 1},
    {kOpaque3210, 1}, {kUseDates, 1, kBurstBit | kHeaderBit | kParameterBit}, {kOpaque2943, 1}, {kGradientOn, 1},
    {kPlotColour, 1}, {kGradientFrom, -1}, {kGradientTo, static_cast<int>(0xFFC0C0C0u)}, {kOpaque2694, 1},
    {kOpaque2435, 2}, {kOpaque3290, 1, kBurstBit | kHeaderBit}, {kOpaque2983, 200, kParameterBit}};

// The caller passes its single bit. This runs after CPEGraph::InitChart, so a value written here
// replaces the one the base class may have set for the same property.
void SetWaveInts(HCHART h, unsigned graph)
{
    for (const IntProp& p : kWaveInts)
        if (p.graphs & graph) ChartSetInt(h, p.prop, p.value);
}

// GetSubsetKeys fills two lists, of which only the ids are needed here. They are copied from
// unsigned to int because the documents take a vector of int, and their order is kept.
std::vector<int> DataIds(const CPEGraph& g)
{
    std::vector<unsigned> ids, parameters;
    g.GetSubsetKeys(ids, parameters);
    return {ids.begin(), ids.end()};
}

// m points of n subsets against OLE dates.
void SetDateSeries(HCHART h, int m, size_t n, const double* times, const float* values)
{
    // Both arrays must hold a value for each point of each subset, the dates included, although
    // the subsets share the same times. Three subsets of 2048 points need 6144 dates and 6144
    // floats; a single row of dates would be read past its end.
    const int total = static_cast<int>(n) * m;
    ChartSetInt(h, kPoints, m);
    ChartSetInt(h, kOpaque3018, 1);
    ChartSetArray(h, kXDates, times, total);
    ChartSetArray(h, kYData, values, total);
}

// The upper limit for a frequency axis. A document without file information gives 0.5, the same
// upper end the spectrum graphs start with.
double Nyquist(CBurstTSDoc* doc)
{
    CFileInfo* info = doc->GetFileInfo();
    return info ? info->m_Config.GetNyquistFrequency() : 0.5;
}

} // namespace

// These functions are the way to the tables from outside, since the tables themselves are local to
// this source. The spans point at constants with static storage, so they stay valid for the whole
// run and nobody has to free them.
std::span<const WaveAxisRow> BurstAxisTable() { return kBurstAxes; }
std::span<const WaveAxisRow> BurstTSAxisTable() { return kBurstTSAxes; }
std::span<const WaveAxisRow> BurstTSProcAxisTable() { return kBurstTSProcAxes; }
std::span<const WaveAxisRow> BurstProcAxisTable() { return kBurstProcAxes; }
std::span<const WaveCommandRow> BurstCommandTable() { return kBurstCommands; }
std::span<const WaveCommandRow> BurstTSCommandTable() { return kBurstTSCommands; }
std::span<const WaveCommandRow> BurstTSProcCommandTable() { return kBurstTSProcCommands; }
std::span<const WaveCommandRow> BurstProcCommandTable() { return kBurstProcCommands; }

// ---- CBurstGraph ----

void CBurstGraph::Serialize(CArchive& ar)
{
    CPEGraph::Serialize(ar);
    // Comes after the base class has read the graph, because it works on the axes just loaded.
    // Saving needs no such step.
    if (ar.IsLoading()) RecoverAxisTypes(*this, kBurstAxes);
}

void CBurstGraph::InitChart()
{
    CPEGraph::InitChart();
    ChartSetText(m_hChart, kTitle, "Wave burst data");
    SetWaveInts(m_hChart, kBurstBit);
}

void CBurstGraph::CreateDefaultAxes()
{
    // The calls run in the order in which the axes are to be added. Type 35 has the condition
    // kNewer in the table, unlike types 3 and 5.
    AddQuantityAxis(35);
    AddQuantityAxis(3);
    AddQuantityAxis(5);
}

CPEAxis* CBurstGraph::AddQuantityAxis(int type)
{
    // This graph alone passes a context, because its table is the only one whose rows name a
    // condition other than kAll.
    return AddTableAxis(*this, kBurstAxes, type, WaveAxisContext{HasFourthBeam(), m_bXb3rp});
}

// Without a document or any subsets it returns before touching the plotted data. If the document
// has no series for the ids, the old data is cleared, so that a burst that cannot be read does not
// leave the previous one on show.
BOOL CBurstGraph::LoadData(CBurstTSDoc* doc)
{
    if (!doc) return FALSE;
    HCHART h = m_hChart;
    if (doc->HasAstOption()) ChartSetInt(h, kOpaque3066, 0);
    const std::vector<int> ids = DataIds(*this);
    if (ids.empty()) return FALSE;
    const double* times = nullptr;
    const float* values = nullptr;
    const int m = doc->GetBurstSeries(ids, &times, &values);
    if (m <= 0 || !times || !values) {
        ClearData();
        return FALSE;
    }
    SetDateSeries(h, m, ids.size(), times, values);
    // The check above ensures m is at least 1, so both indexes exist. The range is taken from the
    // first subset's row of dates, which must run in ascending order.
    SetXScale(1, 3, times[0], times[m - 1]);

    CFileInfo* info = doc->GetFileInfo();
    const bool suv = info && info->m_Config.m_SuvMode != 0;
    static constexpr const char* kSuvLabels[] = {"Vel East", "Vel North", "Vel Up", "Vel Up2"};
    static constexpr const char* kBeamLabels[] = {"Vel Beam 1", "Vel Beam 2", "Vel Beam 3", "Vel Beam 4"};
    // The velocity names depend on the file, so the labels from the table are replaced at each
    // load. Subset 9 (k = 1) becomes Vel North in SUV mode and Vel Beam 2 otherwise, also when
    // there is no file information. FindSubset gives null for a velocity the graph does not have.
    // The label is stored under the subset's chart index, not its id.
    const int velocityIds = m_bXb3rp ? 4 : 3;
    for (int k = 0; k < velocityIds; ++k)
        if (CPESubset* s = FindSubset(8 + k))
            ChartSetElement(h, kSubsetLabels, s->m_nChartIndex, suv ? kSuvLabels[k] : kBeamLabels[k]);
    Rebuild();
    return TRUE;
}

// ---- CBurstTSGraph ----

void CBurstTSGraph::Serialize(CArchive& ar)
{
    CPEGraph::Serialize(ar);
    // Asks AxisTable() instead of naming kBurstTSAxes, because CBurstTSProcGraph derives from this
    // class and its axis types come from kBurstTSProcAxes.
    if (ar.IsLoading()) RecoverAxisTypes(*this, AxisTable());
}

void CBurstTSGraph::InitChart()
{
    CPEGraph::InitChart();
    ChartSetText(m_hChart, kTitle, "Wave header data");
    SetWaveInts(m_hChart, kHeaderBit);
}

void CBurstTSGraph::CreateDefaultAxes() { AddQuantityAxis(7); }

CPEAxis* CBurstTSGraph::AddQuantityAxis(int type) { return AddTableAxis(*this, kBurstTSAxes, type); }

BOOL CBurstTSGraph::LoadData(CBurstTSDoc* doc)
{
    if (!doc) return FALSE;
    HCHART h = m_hChart;
    const std::vector<int> ids = DataIds(*this);
    if (ids.empty()) return FALSE;
    // The document's type, not the graph's, decides which series is built and which caption is
    // shown, so this one loader serves both raw and processed data.
    const bool processed = dynamic_cast<CBurstTSProcDoc*>(doc) != nullptr;
    const double* times = nullptr;
    const float* values = nullptr;
    int m = 0;
    {
        // The main frame's progress caption while the series is built.
        IDocumentShell* shell = doc->Context().shell;
        if (shell) shell->BeginProgress(processed ? "Reading processed wave data...  " : "Reading raw wave data...  ");
        m = doc->BuildBurstSeries(processed ? 0x60 : 0x31, ids, &times, &values);
        // Ends the progress before the result is tested, so that the caption also goes away when
        // no series was built.
        if (shell) shell->EndProgress();
    }
    if (m <= 0 || !times || !values) {
        ClearData();
        return FALSE;
    }
    SetDateSeries(h, m, ids.size(), times, values);
    // The range is the document's whole period, not the first and last point as in CBurstGraph, so
    // it does not depend on which bursts gave data.
    SetXScale(1, 3, doc->GetStartTime().GetDate(), doc->GetEndTime().GetDate());
    // The step is 2.5 burst intervals, in days. With hourly bursts it is 2.5 / 24, about 0.104:
    // one missing burst leaves a gap of 2 intervals, below the step, and two missing bursts leave
    // 3, above it.
    SetChartDouble(h, kXBreakStep, 2.5 * doc->GetBurstIntervalDays());
    Rebuild();
    return TRUE;
}

// ---- CBurstTSProcGraph ----

void CBurstTSProcGraph::InitChart()
{
    // CPEGraph's set-up, not its parent's: the parent would write the header graph's title and
    // its status-line switch (3290), which this graph replaces with its own title and 2983.
    CPEGraph::InitChart(); // NOLINT(bugprone-parent-virtual-call): the grandparent's on purpose, as said above
    ChartSetText(m_hChart, kTitle, "Wave parameters");
    SetWaveInts(m_hChart, kParameterBit);
}

void CBurstTSProcGraph::CreateDefaultAxes()
{
    AddQuantityAxis(40);
    AddQuantityAxis(42);
    AddQuantityAxis(43);
}

CPEAxis* CBurstTSProcGraph::AddQuantityAxis(int type)
{
    // Does the work in separate steps instead of calling AddTableAxis, because the status texts
    // have to be written as well. With no axis from ToggleAxis it returns null and writes nothing.
    CPEAxis* axis = ToggleAxis(type, -1);
    if (!axis) return nullptr;
    // The texts are written for whichever axis is added, not just the status axis (39). Each goes
    // under its position in kWaveStatusLines, so the order of that list matters.
    for (size_t i = 0; i < kWaveStatusLines.size(); ++i)
        ChartSetElement(m_hChart, kHText, static_cast<int>(i), kWaveStatusLines[i]);
    SetUpTableAxis(*axis, kBurstTSProcAxes, type);
    return axis;
}

// ---- CBurstProcGraph ----

void CBurstProcGraph::Serialize(CArchive& ar)
{
    CPEGraph::Serialize(ar);
    if (ar.IsLoading()) RecoverAxisTypes(*this, kBurstProcAxes);
}

void CBurstProcGraph::InitChart()
{
    CPEGraph::InitChart();
    ChartSetText(m_hChart, kTitle, "Wave spectrum");
    SetWaveInts(m_hChart, kSpectrumBit);
    ChartSetText(m_hChart, kXLabel, "Frequency (Hz)");
}

void CBurstProcGraph::CreateDefaultAxes()
{
    AddQuantityAxis(49);
    AddQuantityAxis(50);
}

CPEAxis* CBurstProcGraph::AddQuantityAxis(int type)
{
    CPEAxis* axis = AddTableAxis(*this, kBurstProcAxes, type);
    // Scale type 0 marks the range as one that LoadData may replace. Each axis added puts it back
    // to 0 to 0.5 Hz until the next load.
    if (axis) SetXScale(1, 0, 0.0, 0.5);
    return axis;
}

BOOL CBurstProcGraph::LoadData(CBurstTSDoc* doc)
{
    if (!doc) return FALSE;
    HCHART h = m_hChart;
    if (doc->HasAstOption()) ChartSetInt(h, kOpaque3066, 0);
    const std::vector<int> ids = DataIds(*this);
    // Clears the chart when no subsets are left, where the two date graphs return with their data
    // untouched.
    if (ids.empty()) {
        ClearData();
        return FALSE;
    }
    const float* frequencies = nullptr;
    const float* values = nullptr;
    const int m = doc->GetSpectra(ids, &frequencies, &values);
    if (m <= 0 || !frequencies || !values) {
        ClearData();
        return FALSE;
    }
    // SetDateSeries does not fit here, because the x values are float frequencies and not dates.
    // The size rule is the same: the frequencies are repeated for each subset.
    const int total = static_cast<int>(ids.size()) * m;
    ChartSetInt(h, kPoints, m);
    ChartSetArray(h, kXData, frequencies, total);
    ChartSetArray(h, kYData, values, total);

    int mode = 0, type = 0;
    double min = 0.0, max = 0.0;
    GetXScale(mode, type, min, max);
    // Types 0 and 2 are the ranges set by the program, and this writes type 2 back, so the next
    // load works the range out afresh. Another type is left alone. The end is capped at the
    // Nyquist frequency: an end of 0.6 Hz with a Nyquist frequency of 0.5 gives 0.5. Without
    // processing parameters the present range stays.
    if (type == 0 || type == 2) {
        if (CWaveProcParam* p = doc->WorkspaceWaveProcParam()) {
            min = RoundTo5Decimals(GetWaveStartFrequency(*p));
            max = RoundTo5Decimals(std::min(GetWaveEndFrequency(*p), Nyquist(doc)));
            SetXScale(mode, 2, min, max);
        }
    }
    // The burst's values as the wave record holds them, missing ones included.
    const WavePar& par = doc->Wave().m_WavePar;
    // Hm0 of 2, Tp of 10 and DirTp of 275 give "|Hm0: 2.00  -  Tp: 10.00  -  DirTp: 275.0|".
    const std::string text = StrPrintf("|Hm0: %.2lf  -  Tp: %.2lf  -  DirTp: %.1lf|", static_cast<double>(par.Hm0),
                                       static_cast<double>(par.Tp), static_cast<double>(par.DirTp));
    ChartSetText(h, kSubtitle2, text.c_str());
    ChartSetInt(h, kShowSubtitle, 1);
    SetSubtitleTime(CSystemTime(doc->Wave().m_HeaderTime));
    Rebuild();
    return TRUE;
}

// ---- CBurstContourGraph ----

std::string CBurstContourGraph::SpectrumTitle(int code)
{
    switch (code) {
    case kAstSpectrum: return "AST spectrum (m2/Hz)";
    case kVelocitySpectrum: return "Velocity spectrum (m2/Hz)";
    case kPressureSpectrum: return "Pressure spectrum (m2/Hz)";
    // An unknown code still gives a title, made of blanks and empty brackets, so callers need not
    // test for an empty string.
    default: return std::string(" ") + " ( )";
    }
}

int CBurstContourGraph::RowLevel(int row)
{
    const double f = row * 64.0 / kRows;
    return std::clamp(static_cast<int>(std::lround(f)), 0, kContourLevels - 1);
}

// A row's colour follows from its number alone, not from the data, so the array is the same for
// each spectrum.
std::array<int, CBurstContourGraph::kRows> CBurstContourGraph::RowColours()
{
    std::array<int, kRows> colours{};
    for (int i = 0; i < kRows; ++i) colours[static_cast<size_t>(i)] = static_cast<int>(CHART_COLOR_TABLE[static_cast<size_t>(RowLevel(i))]);
    return colours;
}

void CBurstContourGraph::InitChart()
{
    CPEGraph::InitChart();
    HCHART h = m_hChart;
    ChartSetText(h, kTitle, "Wave spectrum");
    ChartSetText(h, kSubtitle, "");
    // The first element names IntProp so that the type of the braced list can be deduced; the rest
    // may then be plain pairs. The graphs field is not looked at here, since this plot has its own
    // values and does not use kWaveInts.
    for (IntProp p : {IntProp{kOpaque3282, 3}, {kOpaque3652, 1}, {kOpaque3154, 1}, {kOpaque2621, 1}, {kOpaque2620, 3},
                      {kOpaque1851, 1}, {kOpaque3210, 1}, {kOpaque2938, 1}, {kOpaque2943, 1}, {kOpaque3108, 1},
                      {kOpaque3106, 1}, {kOpaque2435, 2}})
        ChartSetInt(h, p.prop, p.value);
    ChartSetText(h, kXLabel, "Frequency (Hz)");
    ChartSetText(h, kYLabel, "Direction (deg)");
    for (IntProp p : {IntProp{kLeftStyle, 24}, {kOpaque3690, 1}, {kOpaque3082, 1}, {kOpaque2975, 0}, {kOpaque3110, 1},
                      {kOpaque3100, 3}, {kOpaque3681, 1}, {kOpaque3680, 1}, {kOpaque3630, 1}})
        ChartSetInt(h, p.prop, p.value);
    for (int p : {kOpaque3279, kOpaque3280, kOpaque3022, kOpaque3254, kOpaque3274, kOpaque3287, kOpaque3288,
                  kOpaque3272, kOpaque3281, kOpaque3648, kOpaque2936, kOpaque2932, kOpaque3063})
        ChartSetInt(h, p, 0);
    ChartSetInt(h, kOpaque2985, 100);
    // Without it the engine draws a legend of the 37 direction rows.
    const int none = -1;
    ChartSetArray(h, kLegendSubsets, &none, 1);
    SetXScale(1, 0, 0.0, 0.5);
}

void CBurstContourGraph::SetSpectrum(int code)
{
    // LoadData passes this code to the document through GetQuantity, so SetSpectrum must come
    // before the load. It changes the titles and scales only; the data of the former spectrum
    // stays until LoadData runs.
    m_nQuantity = code;
    ChartSetText(m_hChart, kTitle, SpectrumTitle(code).c_str());
    ChartSetText(m_hChart, kRLabel, "Spectrum (m2/Hz)");
    SetZScale(0, 0.0, 1.0);
    SetYScale(1, 3, 0.0, 360.0);
}

void CBurstContourGraph::EnableFixedScaling() { FixXYScales(); }

void CBurstContourGraph::DisableFixedScaling() { ReleaseXYScales(); }

BOOL CBurstContourGraph::LoadData(CBurstTSDoc* doc)
{
    if (!doc) return FALSE;
    HCHART h = m_hChart;
    const std::array<int, kRows> colours = RowColours();
    float scale = 0.0f;
    const float* frequencies = nullptr;
    const float* directions = nullptr;
    const float* energies = nullptr;
    const int b = doc->GetDirectionalSpectrum(kRows, GetQuantity(), &scale, &frequencies, &directions, &energies);
    if (b <= 0 || !frequencies || !directions || !energies) {
        ClearData();
        return FALSE;
    }
    // Each direction row is one subset with b frequencies, and all three arrays cover the full
    // grid: 37 rows of 98 frequencies are 3626 values each. Points and subsets are set from the
    // same two numbers and must agree with the arrays.
    const int total = kRows * b;
    ChartSetInt(h, kPoints, b);
    ChartSetInt(h, kSubsets, kRows);
    ChartSetArray(h, kSubsetColour, colours.data(), kRows);
    ChartSetArray(h, kXData, frequencies, total);
    ChartSetArray(h, kYData, directions, total);
    ChartSetArray(h, kZData, energies, total);
    const double step = scale;
    // A step outside these limits, such as 0 for a spectrum without energy, is not passed on, and
    // the chart keeps the step it had.
    if (step > 1e-5 && step < 100.0) SetChartDouble(h, kContourStep, step);

    int mode = 0, type = 0;
    double min = 0.0, max = 0.0;
    GetXScale(mode, type, min, max);
    // Only a range of type 0 is fitted to the data. The upper end is the smallest of the present
    // maximum, the last frequency and the Nyquist frequency: 0.5, 0.6 and 1.0 give 0.5. Rounding
    // removes the tail a float gains as a double, so 0.49 does not become 0.4900000095.
    if (type == 0) {
        const double first = frequencies[0];
        const double last = frequencies[b - 1];
        SetXScale(mode, 0, RoundTo5Decimals(first), RoundTo5Decimals(std::min({max, last, Nyquist(doc)})));
    }
    SetSubtitleTime(CSystemTime(doc->Wave().m_HeaderTime));
    Rebuild();
    return TRUE;
}
