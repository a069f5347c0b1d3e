// The charts of the wave frames: the samples of the current burst (CBurstGraph), the wave-header
// quantities of every burst (CBurstTSGraph), the wave parameters of every burst
// (CBurstTSProcGraph), the energy and direction spectra of the current burst (CBurstProcGraph)
// and its directional spectrum as a filled contour (CBurstContourGraph).
#pragma once

#include "charts/ContourColors.h"
#include "charts/PEGraph.h"
#include "charts/WaveAxisTables.h"

#include <array>
#include <span>

class CBurstTSDoc;

// The tables of the graph classes (axis types and their commands).
std::span<const WaveAxisRow> BurstAxisTable();
std::span<const WaveAxisRow> BurstTSAxisTable();
std::span<const WaveAxisRow> BurstTSProcAxisTable();
std::span<const WaveAxisRow> BurstProcAxisTable();
std::span<const WaveCommandRow> BurstCommandTable();
std::span<const WaveCommandRow> BurstTSCommandTable();
std::span<const WaveCommandRow> BurstTSProcCommandTable();
std::span<const WaveCommandRow> BurstProcCommandTable();

class CBurstGraph : public CPEGraph {
public:
    const char* GetRuntimeClassName() const override { return "CBurstGraph"; }
    void Serialize(CArchive& ar) override;
    void InitChart() override;
    void CreateDefaultAxes() override;
    CPEAxis* AddQuantityAxis(int type) override;
    BOOL LoadData(CBurstTSDoc* doc);

    bool HasFourthBeam() const { return m_bXb3rp && m_nBeams >= 4; }

    bool m_bXb3rp = false;
    int m_nBeams = 3;
};

class CBurstTSGraph : public CPEGraph {
public:
    const char* GetRuntimeClassName() const override { return "CBurstTSGraph"; }
    void Serialize(CArchive& ar) override;
    void InitChart() override;
    void CreateDefaultAxes() override;
    CPEAxis* AddQuantityAxis(int type) override;
    // Record 0x60 of a processed wave document, else 0x31.
    BOOL LoadData(CBurstTSDoc* doc);

protected:
    virtual std::span<const WaveAxisRow> AxisTable() const { return BurstTSAxisTable(); }
};

class CBurstTSProcGraph : public CBurstTSGraph {
public:
    const char* GetRuntimeClassName() const override { return "CBurstTSProcGraph"; }
    void InitChart() override;
    void CreateDefaultAxes() override;
    // Writes the twelve status-line texts before setting up the axis.
    CPEAxis* AddQuantityAxis(int type) override;

protected:
    std::span<const WaveAxisRow> AxisTable() const override { return BurstTSProcAxisTable(); }
};

class CBurstProcGraph : public CPEGraph {
public:
    const char* GetRuntimeClassName() const override { return "CBurstProcGraph"; }
    void Serialize(CArchive& ar) override;
    void InitChart() override;
    void CreateDefaultAxes() override;
    CPEAxis* AddQuantityAxis(int type) override;
    BOOL LoadData(CBurstTSDoc* doc);
};

class CBurstContourGraph : public CPEGraph {
public:
    static constexpr int kRows = 37;
    // The spectrum codes and their toolbar commands.
    static constexpr int kVelocitySpectrum = 232;
    static constexpr int kPressureSpectrum = 233;
    static constexpr int kAstSpectrum = 234;

    const char* GetRuntimeClassName() const override { return "CBurstContourGraph"; }
    void InitChart() override;
    void SetSpectrum(int code);
    // Fixed scaling holds X and Y; the colour (Z) scale keeps following the data.
    void EnableFixedScaling() override;
    void DisableFixedScaling() override;
    BOOL LoadData(CBurstTSDoc* doc);

    // The title of a spectrum code: name and unit (" " and " ( )" for another code).
    static std::string SpectrumTitle(int code);
    // The colour-scale level of direction row i (of 37), and the rows' colours.
    static int RowLevel(int row);
    static std::array<int, kRows> RowColours();
};
