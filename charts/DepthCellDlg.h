// CDepthCellDlg: the choice of the depth cell a time-series graph type shows, without a window.
// The caller fills the cells, the Z-cell flag and the geometry and the start cell number, runs
// the dialog through a runner and reads the cell number on IDOK. The dialog shows the cell's
// distance from the transducer head (or its depth below a reference depth).
#pragma once

#include <string>

class CDepthCellDlg;

// Shows the dialog modally; IDOK (1) or IDCANCEL (2).
class IDepthCellDlgRunner {
public:
    virtual ~IDepthCellDlgRunner() = default;
    virtual int Run(CDepthCellDlg& dialog) = 0;
};

class CDepthCellDlg {
public:
    static constexpr int IDD = 178;
    static constexpr int IDC_CELL = 1083;     // the cell number's edit
    static constexpr int IDC_SPIN = 1084;     // its spin arrows
    static constexpr int IDC_DISTANCE = 1085; // read-only
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr const char* kCaption = "Depth cell";

    int DoModal(IDepthCellDlgRunner& runner) { return runner.Run(*this); }

    // The spin range: 0 .. cells - 1 with the Z cell, 1 .. cells without.
    int SpinMin() const { return m_bZCell ? 0 : 1; }
    int SpinMax() const { return m_bZCell ? m_nCells - 1 : m_nCells; }
    // The check of a typed cell number on OK: empty when it lies in the spin range, else the
    // message the dialog shows (it stays open).
    std::string CheckCellNumber(int number) const;
    // As CheckCellNumber, of the edit's text (a whole number with optional blanks).
    std::string CheckCellText(const std::string& text, int& number) const;
    // The distance of the cell number: number x cell size + blanking, below the reference depth
    // when there is one.
    void ComputeDistance();

    // The spin arrows were clicked: the edit's next change recomputes the distance.
    void OnSpinMoved() { m_bSpinMoved = true; }
    // The edit changed; TRUE when the distance was recomputed (only after a spin click).
    bool OnCellChanged();

    bool m_bSpinMoved = false;
    bool m_bZCell = false;
    int m_nCells = 128;
    double m_dRefDepth = 0.0;
    double m_dCellSize = 1.0;
    double m_dBlanking = 1.0;
    int m_nCellNumber = 0;
    double m_dDistance = 0.0;
};
