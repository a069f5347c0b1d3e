/*
 * Holds the settings of a stacked axis and its data series in memory and pushes them into the
 * chart. CPEAxis::Apply selects its axis, writes scales and labels, lets each subset write its own
 * elements and adds the status lines last. FixScales goes the other way and reads the current
 * ranges back from the chart. These methods and ReleaseScales leave the working axis at 0. The
 * archive keeps neither chart handle, quantity nor the status-marks switch, so those have to be
 * supplied again after reading.
 */
#include "charts/PEAxis.h"

#include "platform/Archive.h"
#include "platform/StrFormat.h"

#include <array>

using namespace chartprop;

// The order is that of the flag bits: entry 0 belongs to 0x1, entry 3 to 0x8 and entry 11 to
// 0x800. ApplyStatusMarks also takes a line's height from its place here.
const std::array<const char*, 12> kWaveStatusLines = {
    "|lNo Pressure",       "|lLow Pressure",         "|lLow Amp",           "|lWhite noise",
    "|lUnr. estimate",     "|lNever processed",      "|lAST out of bounds", "|lDirection ambiguity",
    "|lLow pressure peak", "|lClose to clip",        "|lAST high loss",     "|lHigh Tilt"};

namespace {

int32_t Flag(bool b) { return b ? 1 : 0; }

// The status lines of the two status graph types.
const char* const kCurrentStatus[] = {"|lBad power", "|lBreak", "|lPower up", "|lRTC Alarm"};
const char* const* const kWaveStatus = kWaveStatusLines.data();
constexpr int kCurrentStatusQuantity = 11;
constexpr int kWaveStatusQuantity = 39;

}  // namespace

// ---- CPESubset ----

void CPESubset::Init(HCHART chart, int chartIndex, int dataId, bool rightScale)
{
    m_hChart = chart;
    m_nChartIndex = chartIndex;
    m_nDataId = dataId;
    m_bRightScale = rightScale;
}

void CPESubset::SetStyle(const std::string& label, int colour, int colour2, int style)
{
    m_strLabel = label;
    m_nColour = colour;
    m_nColour2 = colour2;
    m_nStyle = style;
    m_n3271 = 0;
    m_n3270 = 3;
}

void CPESubset::SetParameter(int parameter, int base)
{
    m_nParameter = parameter;
    // Appends to the label, so it has to follow SetStyle, which replaces the label, and a second
    // call appends a second number. Parameter 2 with base 1 adds " 3".
    if (parameter >= 0 && base >= 0) m_strLabel += StrPrintf(" %d", parameter + base);
}

void CPESubset::SetListFlags(bool a, bool b)
{
    m_bListA = a;
    m_bListB = b;
}

void CPESubset::Apply(int chartIndex)
{
    m_nChartIndex = chartIndex;
    ChartSetElement(m_hChart, kSubsetLabels, chartIndex, m_strLabel.c_str());
    ChartSetElement(m_hChart, kSubsetColour, chartIndex, &m_nColour);
    ChartSetElement(m_hChart, kSubsetColour2, chartIndex, &m_nColour2);
    ChartSetElement(m_hChart, kSubsetValue3271, chartIndex, &m_n3271);
    ChartSetElement(m_hChart, kSubsetValue3270, chartIndex, &m_n3270);
    // Not indexed by subset like the elements above: among the subsets of one side, the one
    // applied last decides the style.
    ChartSetInt(m_hChart, m_bRightScale ? kRightStyle : kLeftStyle, m_nStyle);
}

void CPESubset::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{m_nChartIndex} << int32_t{m_nDataId} << int32_t{m_nParameter} << Flag(m_bRightScale)
           << Flag(m_bListA) << Flag(m_bListB) << m_strLabel << int32_t{m_nColour} << int32_t{m_nColour2}
           << int32_t{m_nStyle} << int32_t{m_n3271} << int32_t{m_n3270};
        return;
    }
    // The flags travel as 32-bit integers; any value other than 0 reads as true.
    int32_t right = 0, a = 0, b = 0;
    ar >> m_nChartIndex >> m_nDataId >> m_nParameter >> right >> a >> b >> m_strLabel >> m_nColour >> m_nColour2 >>
        m_nStyle >> m_n3271 >> m_n3270;
    m_bRightScale = right != 0;
    m_bListA = a != 0;
    m_bListB = b != 0;
}

// ---- CPEAxis ----

CPEAxis::CPEAxis(const CPEAxis& other) : CObject() { *this = other; }

CPEAxis& CPEAxis::operator=(const CPEAxis& other)
{
    // Without this, assigning an axis to itself would switch its status marks off further down.
    if (this == &other) return *this;
    m_hChart = other.m_hChart;
    m_nQuantity = other.m_nQuantity;
    m_nKey = other.m_nKey;
    m_nFirstSubset = other.m_nFirstSubset;
    m_nRightSubsets = other.m_nRightSubsets;
    m_strLeftLabel = other.m_strLeftLabel;
    m_strRightLabel = other.m_strRightLabel;
    m_nLeftMode = other.m_nLeftMode;
    m_nRightMode = other.m_nRightMode;
    m_nLeftType = other.m_nLeftType;
    m_nRightType = other.m_nRightType;
    m_dLeftMin = other.m_dLeftMin;
    m_dLeftMax = other.m_dLeftMax;
    m_dRightMin = other.m_dRightMin;
    m_dRightMax = other.m_dRightMax;
    m_bStatusMarks = false;
    m_subsets = other.m_subsets;
    return *this;
}

void CPEAxis::Init(HCHART chart, int quantity, int key, int firstSubset)
{
    m_hChart = chart;
    m_nQuantity = quantity;
    m_nKey = key;
    m_nFirstSubset = firstSubset;
}

void CPEAxis::SetChart(HCHART chart)
{
    m_hChart = chart;
    // Subsets write through their own handle, so each needs the new one too.
    for (CPESubset& s : m_subsets) s.m_hChart = chart;
}

void CPEAxis::SetLabels(const char* left, const char* right)
{
    m_strLeftLabel = left ? left : "";
    m_strRightLabel = right ? right : "";
}

void CPEAxis::SetLeftScale(int mode, int type, double min, double max)
{
    m_nLeftMode = mode;
    m_nLeftType = type;
    m_dLeftMin = min;
    m_dLeftMax = max;
}

void CPEAxis::SetRightScale(int mode, int type, double min, double max)
{
    m_nRightMode = mode;
    m_nRightType = type;
    m_dRightMin = min;
    m_dRightMax = max;
}

CPESubset* CPEAxis::AddSubset(int dataId, bool rightScale)
{
    // The chart is told only how many subsets use the right scale, not which, so those must form
    // the end of the list.
    if (!rightScale && m_nRightSubsets > 0) return nullptr;
    CPESubset s;
    // The chart index follows from the place in the list: with a first subset of 4 and two subsets
    // present, the new one gets 6.
    s.Init(m_hChart, m_nFirstSubset + GetSubsetCount(), dataId, rightScale);
    m_subsets.push_back(s);
    if (rightScale) ++m_nRightSubsets;
    return &m_subsets.back();
}

void CPEAxis::Apply(int key, int firstSubset)
{
    m_nKey = key;
    m_nFirstSubset = firstSubset;
    // The plot colours survive the axis settings.
    static constexpr std::array<int, 5> kKept = {kGradientOn, kPlotColour, kGradientFrom, kGradientTo, kOpaque2694};
    std::array<int, 5> kept{};
    // Read before another axis is selected and before any setting is written; the values go back
    // after the last axis setting.
    for (size_t i = 0; i < kKept.size(); ++i) kept[i] = ChartGetInt(m_hChart, kKept[i]);

    // Selects the axis that the scale and label properties below address. The subsets are applied
    // before the reset to 0 because they also set a left or right style.
    ChartSetInt(m_hChart, kWorkingAxis, key);
    ChartSetInt(m_hChart, kRightSubsets, m_nRightSubsets);
    ChartSetInt(m_hChart, kRType, m_nRightType);
    ChartSetInt(m_hChart, kYType, m_nLeftType);
    SetChartDouble(m_hChart, kRMax, m_dRightMax);
    SetChartDouble(m_hChart, kYMax, m_dLeftMax);
    SetChartDouble(m_hChart, kRMin, m_dRightMin);
    SetChartDouble(m_hChart, kYMin, m_dLeftMin);
    ChartSetInt(m_hChart, kOpaque3108, 1);
    ChartSetInt(m_hChart, kOpaque3106, 1);
    ChartSetInt(m_hChart, kOpaque3107, 1);
    ChartSetText(m_hChart, kRLabel, m_strRightLabel.c_str());
    ChartSetInt(m_hChart, kRMode, m_nRightMode);
    ChartSetText(m_hChart, kYLabel, m_strLeftLabel.c_str());
    ChartSetInt(m_hChart, kYMode, m_nLeftMode);

    for (size_t i = 0; i < kKept.size(); ++i) ChartSetInt(m_hChart, kKept[i], kept[i]);
    ApplySubsets(firstSubset);
    ApplyStatusMarks();
    ChartSetInt(m_hChart, kWorkingAxis, 0);
}

void CPEAxis::ApplySubsets(int firstIndex)
{
    // Numbers the subsets afresh from firstIndex, so an axis can move when the subset count of
    // those before it changes.
    int index = firstIndex;
    for (CPESubset& s : m_subsets) s.Apply(index++);
}

void CPEAxis::FixScales()
{
    // Freezes the ranges now in use: they are read from the chart into the members first, then
    // both types become 3, so a later Apply writes the same limits again and HasAutoScale turns
    // false. m_nKey must be the key the axis was last applied with.
    ChartSetInt(m_hChart, kWorkingAxis, m_nKey);
    m_dRightMax = GetChartDouble(m_hChart, kRMax);
    m_dLeftMax = GetChartDouble(m_hChart, kYMax);
    m_dRightMin = GetChartDouble(m_hChart, kRMin);
    m_dLeftMin = GetChartDouble(m_hChart, kYMin);
    m_nLeftType = m_nRightType = 3;
    ChartSetInt(m_hChart, kRType, 3);
    ChartSetInt(m_hChart, kYType, 3);
    ChartSetInt(m_hChart, kWorkingAxis, 0);
}

void CPEAxis::ReleaseScales()
{
    ChartSetInt(m_hChart, kWorkingAxis, m_nKey);
    // Both sides become automatic, including one that SetLeftScale or SetRightScale had given
    // another type. The stored limits stay as they are.
    m_nLeftType = m_nRightType = 0;
    ChartSetInt(m_hChart, kRType, 0);
    ChartSetInt(m_hChart, kYType, 0);
    ChartSetInt(m_hChart, kWorkingAxis, 0);
}

void CPEAxis::ApplyStatusMarks()
{
    if (!m_bStatusMarks) return;
    const char* const* texts = nullptr;
    int count = 0;
    if (m_nQuantity == kCurrentStatusQuantity) {
        texts = kCurrentStatus;
        count = 4;
    } else if (m_nQuantity == kWaveStatusQuantity) {
        texts = kWaveStatus;
        count = 12;
    } else {
        // A quantity without status lines has no marks to write, so only this switch is set.
        ChartSetInt(m_hChart, kOpaque3027, 0);
        return;
    }
    ChartSetInt(m_hChart, kOpaque3290, 1);
    std::vector<double> pos;
    std::vector<int> types, colours, axes;
    for (int i = 0; i < count; ++i) {
        // Line i stands at the height i + 1, so "Bad power" lies at 1 and "RTC Alarm" at 4.
        pos.push_back(i + 1.0);
        types.push_back(8);
        colours.push_back(static_cast<int>(0xFFC0C0C0u));
        axes.push_back(m_nKey);
    }
    // CAnnotations uses these same position, type, colour and text arrays for orientation 1, so
    // the two write to the same place in a chart.
    ChartSetArray(m_hChart, kHPos, pos.data(), count);
    ChartSetArray(m_hChart, kHType, types.data(), count);
    ChartSetArray(m_hChart, kHColour, colours.data(), count);
    ChartSetArray(m_hChart, kHAxis, axes.data(), count);
    for (int i = 0; i < count; ++i) ChartSetElement(m_hChart, kHText, i, texts[i]);
}

void CPEAxis::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{m_nKey} << int32_t{m_nFirstSubset} << int32_t{m_nRightSubsets} << m_strLeftLabel
           << m_strRightLabel << int32_t{m_nLeftMode} << int32_t{m_nLeftType} << m_dLeftMin << m_dLeftMax
           << int32_t{m_nRightMode} << int32_t{m_nRightType} << m_dRightMin << m_dRightMax;
        ar.WriteCount(m_subsets.size());
        for (CPESubset& s : m_subsets) s.Serialize(ar);
        return;
    }
    ar >> m_nKey >> m_nFirstSubset >> m_nRightSubsets >> m_strLeftLabel >> m_strRightLabel >> m_nLeftMode >>
        m_nLeftType >> m_dLeftMin >> m_dLeftMax >> m_nRightMode >> m_nRightType >> m_dRightMin >> m_dRightMax;
    // A subset takes at least 11 ints and a one-byte string length.
    const uint64_t n = ar.ReadCount(45);
    // Drops what the axis held before, so that reading into a used axis does not add to its old
    // subsets.
    m_subsets.clear();
    for (uint64_t i = 0; i < n; ++i) {
        CPESubset s;
        s.Serialize(ar);
        // A subset just read has no chart; SetChart on the axis must follow before Apply.
        m_subsets.push_back(s);
    }
}
