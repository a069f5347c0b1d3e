// CPEContourGraph: the chart of the contour view. It draws no cells itself: it gives the engine
// the frame (title, time axis, range axis on the left, colour-scale axis on the right, a
// one-line read-out table) and two invisible subsets that span the axes. It owns the titles,
// units, range labels and default colour ranges of the contour quantities, and for a graph
// export it loads the quantity's real values into the chart.
#pragma once

#include "charts/PEGraph.h"

#include <map>

class CBurstTSProcDoc;
class CContTSDoc;

class CPEContourGraph : public CPEGraph {
public:
    // The width of the read-out line's table before anything was read out (in characters).
    static constexpr int kReadoutWidth = 100;

    // What the graph shows of one quantity code.
    struct QuantityText {
        const char* name;
        const char* unit;
        const char* leftLabel;
    };
    // The name, unit and left axis label of a code; any other code: " ", " ( )", " ( )".
    static QuantityText TextOf(int quantity);

    CPEContourGraph();
    const char* GetRuntimeClassName() const override { return "CPEContourGraph"; }

    void InitChart() override;
    // Title, left axis label and the right (colour) scale of the quantity.
    void SetQuantity(int quantity);
    // The colour scale last taken from the data; the frame's second subset spans it.
    void SetZDataRange(double min, double max);
    double GetZDataMin() const { return m_dDataMin; }
    double GetZDataMax() const { return m_dDataMax; }
    // The frame of n columns: evenly spaced from first by interval (days), or at the given
    // times when times is not null.
    void SetFrameData(int n, double interval, double first, const char* leftLabel, bool downlooking,
                      const double* times);
    // The real values of the quantity for a graph export: one subset per cell, or per frequency.
    // FALSE when the document has nothing to give.
    BOOL LoadProfileData(CContTSDoc* doc);
    BOOL LoadSpectrumData(CBurstTSProcDoc* doc);

    // Default colour range of a code; a code without one reads 0 .. 0.
    double DefaultZMin(int quantity) { return m_defaultZMin[quantity]; }
    double DefaultZMax(int quantity) { return m_defaultZMax[quantity]; }
    // The colour range a quantity comes back with when it is shown again.
    void SetDefaultZRange(int quantity, double min, double max)
    {
        m_defaultZMin[quantity] = min;
        m_defaultZMax[quantity] = max;
    }

private:
    void SetDefaultRanges();
    // The Y values of the two frame subsets over points columns.
    void WriteFrameY(int points);

    double m_dDataMin = 0.0;
    double m_dDataMax = 0.0;
    std::map<int, double> m_defaultZMin;
    std::map<int, double> m_defaultZMax;
};
