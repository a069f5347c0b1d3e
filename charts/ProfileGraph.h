// CProfileGraph: the chart of the profile pane. For every time mark of the contour view (an
// ensemble) one curve of the contour's quantity over the depth cells: value on X, distance from
// the instrument (or depth) on Y.
#pragma once

#include "charts/PEGraph.h"

class CContTSDoc;

class CProfileGraph : public CPEGraph {
public:
    // The quantity of the profile axis (the only one any caller passes).
    static constexpr int kProfileAxisQuantity = 51;

    CProfileGraph();
    const char* GetRuntimeClassName() const override { return "CProfileGraph"; }
    // The base's section; an axis read back (whose quantity is not stored) counts as the
    // profile axis.
    void Serialize(CArchive& ar) override;

    void InitChart() override;
    void CreateDefaultAxes() override;
    // The base's one-argument form stays callable (it makes no axis here).
    using CPEGraph::AddQuantityAxis;
    // The axis of the quantity, made or emptied, with one curve per time mark; without marks
    // the chart returns to "** No profile **". nullptr when no axis could be made.
    CPEAxis* AddQuantityAxis(int quantity, const CAnnotations& timeMarks, bool zCell);
    // The contour quantity shown (0 .. 26): title, X label and Y label.
    void SetQuantity(int code);
    // The Y range members only.
    void SetYRange(double min, double max)
    {
        m_dYMin = min;
        m_dYMax = max;
    }
    // Fills every curve with its ensemble's profile; FALSE without document or curves.
    BOOL LoadData(CContTSDoc* doc);
};
