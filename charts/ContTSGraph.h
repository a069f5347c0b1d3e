// CContTSGraph: the chart of the current time-series pane. Time runs on X; each stacked axis
// shows one graph type: a fixed group of series (speed and direction, velocities, signal
// strength, sensors, attitude, analog inputs, status, system bits, ensemble counter) for one
// depth cell, or one quantity for every cell marked on the contour view. The series come from
// the document's averaged series.
#pragma once

#include "charts/PEGraph.h"

class CContTSDoc;

class CContTSGraph : public CPEGraph {
public:
    // The graph types without a depth cell of their own (13 to 34 are drawn per cell mark).
    static constexpr int kLastFixedType = 12;
    static constexpr int kFirstCellType = 13;
    static constexpr int kLastCellType = 34;

    const char* GetRuntimeClassName() const override { return "CContTSGraph"; }
    // The base's section; an axis read back gets the graph type its stored labels and first
    // subset name (the quantity itself is not stored), and the status axis its lines again.
    void Serialize(CArchive& ar) override;

    void InitChart() override;
    // The sensors and attitude axes.
    void CreateDefaultAxes() override;
    // Toggles the fixed type 0 .. 12 for the depth cell (-1: none); the new axis, or nullptr
    // when that removed an axis or was refused. zCell: cells are numbered from 0.
    CPEAxis* AddAxis(int type, int cell, bool zCell);
    // Toggles the per-cell type 13 .. 34 with one subset per cell mark; nullptr without marks
    // (nothing done), or when the toggle removed an axis or was refused.
    CPEAxis* AddCellAxis(int type, const CAnnotations& cellMarks, bool zCell);
    // Fills every subset from the document's series; FALSE without document or subsets.
    BOOL LoadData(CContTSDoc* doc);

    // The graph type of an axis as its stored labels (and, for types sharing them, its first
    // subset's series) tell it; -1 when they are not one of the types'.
    static int RecoverGraphType(const CPEAxis& axis);

    // The file's platform and beams, refreshed by every LoadData: the fourth-beam subsets of
    // the fixed types exist only for an XB3RP file of more than 3 beams.
    bool m_bNewerPlatform = false;
    int m_nBeams = 3;
};
