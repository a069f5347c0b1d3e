// The stacked Y axis of a chart (CPEAxis) and its data series (CPESubset). Each knows its
// chart and pushes itself into the chart's properties on request.
#pragma once

#include "platform/Object.h"
#include "platform/chart/ChartEngine.h"

#include <array>
#include <list>
#include <string>

class CArchive;

// A chart property of one double (the scales, the break step).
inline void SetChartDouble(HCHART h, int prop, double v) { ChartSetArray(h, prop, &v, 1); }
inline double GetChartDouble(HCHART h, int prop)
{
    double v = 0.0;
    ChartGetArray(h, prop, &v, 1);
    return v;
}

// The status lines of the wave error flags 0x1 .. 0x800 (WAVE_ERR_NO_PRESSURE .. WAVE_ERR_HIGH_TILT).
extern const std::array<const char*, 12> kWaveStatusLines;

// One data series of a chart: which document series fills it and how it is drawn.
class CPESubset : public CObject {
public:
    const char* GetRuntimeClassName() const override { return "CPESubset"; }
    void Serialize(CArchive& ar) override;

    void Init(HCHART chart, int chartIndex, int dataId, bool rightScale);
    // Sets the four and resets values 3271 and 3270 to 0 and 3 .
    void SetStyle(const std::string& label, int colour, int colour2, int style);
    // Stores the parameter; both 0 or more append " %d" of parameter + base to the label.
    void SetParameter(int parameter, int base);
    void SetListFlags(bool a, bool b);
    void Apply(int chartIndex);

    HCHART m_hChart = nullptr;
    int m_nChartIndex = 0;
    int m_nDataId = 0;
    int m_nParameter = -1;
    bool m_bRightScale = false;
    bool m_bListA = true;
    bool m_bListB = true;
    std::string m_strLabel = "Subset";
    int m_nColour = -1;
    int m_nColour2 = -1;
    int m_nStyle = 0;
    int m_n3271 = 0;
    int m_n3270 = 3;
};

// A stacked Y axis with a left and a right scale and its subsets (right-scale ones last).
class CPEAxis : public CObject {
public:
    CPEAxis() = default;
    // A copy leaves the status-marks switch off.
    CPEAxis(const CPEAxis& other);
    CPEAxis& operator=(const CPEAxis& other);

    const char* GetRuntimeClassName() const override { return "CPEAxis"; }
    void Serialize(CArchive& ar) override;

    void Init(HCHART chart, int quantity, int key, int firstSubset);
    void SetChart(HCHART chart);
    // nullptr gives an empty label.
    void SetLabels(const char* left, const char* right);
    void SetLeftScale(int mode, int type, double min, double max);
    void SetRightScale(int mode, int type, double min, double max);
    void EnableStatusMarks() { m_bStatusMarks = true; }
    // nullptr when a left-scale subset is asked for after a right-scale one.
    CPESubset* AddSubset(int dataId, bool rightScale = false);
    int GetSubsetCount() const { return static_cast<int>(m_subsets.size()); }
    void Apply(int key, int firstSubset);
    void Apply() { Apply(m_nKey, m_nFirstSubset); }
    void ApplySubsets(int firstIndex);
    void FixScales();
    void ReleaseScales();
    bool HasAutoScale() const { return m_nLeftType == 0 || m_nRightType == 0; }
    void ApplyStatusMarks();

    HCHART m_hChart = nullptr;
    int m_nQuantity = -1;
    int m_nKey = 0;
    int m_nFirstSubset = 0;
    int m_nRightSubsets = 0;
    std::string m_strLeftLabel = "** No data **";
    std::string m_strRightLabel = "** No data **";
    int m_nLeftMode = 0, m_nRightMode = 0;
    int m_nLeftType = 0, m_nRightType = 0;
    double m_dLeftMin = 0.0, m_dLeftMax = 100.0;
    double m_dRightMin = 0.0, m_dRightMax = 100.0;
    bool m_bStatusMarks = false;
    std::list<CPESubset> m_subsets;
};
