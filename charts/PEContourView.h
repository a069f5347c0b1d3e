// CPEContourView: the main view of the profile and processed wave frames. It shows one quantity
// as a colour contour over time and range (distance, depth or frequency): the chart
// (CPEContourGraph) draws the frame, axes and colour-scale axis, the view's grid (CContourData)
// the cells. The view reads from its document only the visible part, never more cells than the
// plot has pixels. Mouse moves show a read-out line; clicks set cell and time marks and tell the
// frame; zooms snap to whole cells. It copies itself to the clipboard, exports its values as text
// and prints.
#pragma once

#include "charts/ContourData.h"
#include "charts/ContourLayers.h"
#include "charts/PEContourGraph.h"
#include "charts/PEExportDlg.h"
#include "charts/PEView.h"
#include "charts/documents/DocumentShell.h"
#include "platform/chart/CairoCanvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBurstTSProcDoc;
class CContTSDoc;

// What the window system does for the view's output: the clipboard, printing and the graph
// export dialog. The host window implements it; tests record the calls.
class IContourOutputHost {
public:
    struct ClipboardItem {
        std::string mimeType;       // "image/png", "image/svg+xml"
        std::vector<uint8_t> bytes;
    };
    virtual ~IContourOutputHost() = default;
    // Replaces the clipboard's content by these representations of one picture.
    virtual bool SetClipboard(const std::vector<ClipboardItem>& items) = 0;
    // Prints (or previews) the view through the toolkit's print framework, which calls back
    // CPEContourView::RenderPrintPage for each page.
    virtual void Print(CPEContourView& view, bool preview) = 0;
    // Runs the graph export dialog; IDOK or IDCANCEL.
    virtual int RunExportDialog(CPEExportDlg& dialog) = 0;
};

class CPEContourView : public CPEView, public IArchivedView {
public:
    // The quantity commands.
    static constexpr int ID_CONTOUR_SPEED = 33002;
    static constexpr int ID_CONTOUR_DIRECTION = 33003;
    static constexpr int ID_CONTOUR_VELOCITY_EAST = 33004;
    static constexpr int ID_CONTOUR_VELOCITY_NORTH = 33005;
    static constexpr int ID_CONTOUR_VELOCITY_UP = 33006;
    static constexpr int ID_CONTOUR_VELOCITY_X = 33007;
    static constexpr int ID_CONTOUR_VELOCITY_Z = 33008;
    static constexpr int ID_CONTOUR_VELOCITY_Y = 33009;
    static constexpr int ID_CONTOUR_VELOCITY_BEAM1 = 33010;
    static constexpr int ID_CONTOUR_VELOCITY_BEAM2 = 33011;
    static constexpr int ID_CONTOUR_VELOCITY_BEAM3 = 33012;
    static constexpr int ID_CONTOUR_VELOCITY_BEAM4 = 33013;
    static constexpr int ID_CONTOUR_SNR_BEAM1 = 33014;
    static constexpr int ID_CONTOUR_SNR_BEAM2 = 33015;
    static constexpr int ID_CONTOUR_SNR_BEAM3 = 33016;
    static constexpr int ID_CONTOUR_SNR_BEAM4 = 33017;
    static constexpr int ID_CONTOUR_SNR_AVERAGE = 33018;
    static constexpr int ID_CONTOUR_CORR_BEAM1 = 33019;
    static constexpr int ID_CONTOUR_CORR_BEAM2 = 33020;
    static constexpr int ID_CONTOUR_CORR_BEAM3 = 33021;
    static constexpr int ID_CONTOUR_CORR_BEAM4 = 33022;
    static constexpr int ID_CONTOUR_CORR_AVERAGE = 33023;
    static constexpr int ID_SPECTRUM_ENERGY = 33042;
    static constexpr int ID_SPECTRUM_FREQUENCY = 33043;
    static constexpr int ID_SPECTRUM_DIRECTION = 33044;
    static constexpr int ID_SPECTRUM_SPREAD = 33045;

    CPEContourView(INoticeSink* notices = nullptr, const IChartLook* look = nullptr);
    ~CPEContourView() override;

    // The quantity code of a quantity command; -1 for the commands without one and any other id.
    static int QuantityFromCommand(int id);

    void SetOutputHost(IContourOutputHost* host) { m_pOutput = host; }
    // Whether Shift is held at a click (the window system's key state; tests fake it).
    void SetShiftState(std::function<bool()> shiftDown) { m_shiftDown = std::move(shiftDown); }

    // CView and CPEView slots.
    void OnInitialUpdate() override;
    void OnUpdate(CPEView* sender, int hint, void* object) override;
    void OnChartHotSpot(CPEGraph* graph) override;
    void OnChartZoomIn(CPEGraph* graph) override;
    void OnChartZoomOut(CPEGraph* graph) override;
    void OnChartMouseMove(CPEGraph* graph) override;
    void OnChartClick(CPEGraph* graph) override;
    void OnChartZoomX(CPEGraph* graph) override;
    void OnChartZoomY(CPEGraph* graph) override;
    void Serialize(CArchive& ar) override;

    // The update rule of a quantity command: enabled, and checked when it shows the graph's quantity.
    bool IsQuantityCommandChecked(int id) const;
    void OnQuantityCommand(int id);
    void ShowQuantity(int quantity);

    // Messages from the frame (each returns 1).
    int OnSelectionIndexChanged(long index) override;
    int OnClearCellMark();
    // The time marks were cleared: the read-out line and the chart's cursor read-out go too.
    void ClearReadout();
    int OnExportGraph(int format);
    // The chart menu's "Customization..." (the contour's layers kept out of the dialog's chart)
    // and "Export Data..." (the graph export dialog: a picture to the clipboard, the values as
    // text, or the printer).
    void OnChartCustomize();
    void OnChartExportData();

    // Fills the grid for the plot as it is now (before a rebuild or an off-screen render; never
    // inside a paint). FALSE when there is nothing to paint.
    BOOL PrepareContour();
    // The plot's pixel rectangle the grid is fitted to (the cells' rectangle of the last layout).
    ChartRect ContourClientRect() const;
    // After a size, zoom or scale change: rebuild the chart and fill the grid for it.
    void RefreshContour();
    void OnSize(int cx, int cy) override;

    // Output: the picture of the view at its client size (the grid filled first when the view
    // never painted). Empty when it cannot be drawn.
    std::vector<uint8_t> RenderPng() { return Render(ChartFormat::Png); }
    std::vector<uint8_t> RenderSvg() { return Render(ChartFormat::Svg); }
    // Puts the picture on the clipboard: formats 0 and 1 as SVG and PNG, 2 as PNG. False, with
    // the clipboard as it was, when nothing could be drawn.
    bool CopyToClipboard(int format);
    // Draws the view on a printer page of device pixels (pixelsPerMm of the device, its
    // unprintable offsets in device pixels): the picture keeps its aspect inside the margins,
    // its origin at (margin x, margin y).
    void RenderPrintPage(CairoCanvas& page, double pixelsPerMmX, double pixelsPerMmY, double offsetX,
                         double offsetY);
    CanvasRect PrintPlacement(double pageW, double pageH, double pixelsPerMmX, double pixelsPerMmY, double offsetX,
                              double offsetY) const;
    // Half an inch less the printer's unprintable offset, at least 0.
    static int PrintMargin(double pixelsPerMm, double physicalOffset);

    // State the frame and its panes read.
    CPEContourGraph* GetContourGraph();
    const CContourData& GetContourData() const { return m_contourData; }
    CContourData& GetContourData() { return m_contourData; }
    bool IsShowCells() const { return m_bShowCells; }
    bool IsZoomJustEnded() const { return m_bZoomJustEnded; }
    bool IsExportDataLoaded() const { return m_bExportDataLoaded; }
    int GetCurrentTimeMarkIndex() const { return m_nCurrentTimeMark; }
    int GetPendingTimeMarkIndex() const { return m_nPendingTimeMark; }
    // How many fills read the document (a repaint with nothing changed reads nothing).
    int GetFillCount() const { return m_nFills; }

protected:
    // The quantity commands, the chart menu's customisation and export, and printing and its
    // preview through the window's output.
    void AddCommands(CCommandTable& table) override;

private:
    CContTSDoc* ProfileDocument() const;
    CBurstTSProcDoc* WaveDocument() const;
    void CreateContourGraph();
    void CreateLayers(CPEGraph* graph);
    void RemoveLayers();
    void SnapZoom(CPEGraph* graph);
    void PostSyncRange();
    double WaveEndFrequency(int quantity) const;
    // A range value where the chart puts it: a downlooking axis counts its rows from the top while
    // its values count from the bottom, so there the chart's coordinate of a value is its mirror
    // image in the range axis (and the other way round).
    double ChartRange(double value) const;
    std::string ReadoutText(double x, double v, double value) const;
    void ClearCursor(HCHART h);
    std::vector<uint8_t> Render(ChartFormat format);

    // Where the visible span of the last grid fill started, besides its columns and rows and the
    // window: a paint that finds it all unchanged (and no update or quantity since) paints the
    // same grid again.
    struct FillSpan {
        double firstTime = 0.0;  // centre of the first visible column
        int firstRow = 0;
        bool operator==(const FillSpan&) const = default;
    };

    ChartRect m_rcLastWindow{};
    double m_dLastVisibleColumns = 0.0;
    double m_dLastVisibleRows = 0.0;
    FillSpan m_lastFillSpan;
    bool m_bFillStale = true;  // a document update since the last fill
    CContourData m_contourData;
    std::unique_ptr<CContourWnd> m_contourWnd;
    std::unique_ptr<CLegendWnd> m_legendWnd;
    std::unique_ptr<CTickMaskWnd> m_tickMaskWnd;
    HCHART m_hLayerChart = nullptr;
    bool m_bRescalePending = false;
    bool m_bShowCells = true;
    bool m_bZoomJustEnded = false;
    bool m_bExportDataLoaded = false;
    int m_nCurrentTimeMark = -1;
    int m_nPendingTimeMark = -1;
    int m_nFills = 0;
    IContourOutputHost* m_pOutput = nullptr;
    std::function<bool()> m_shiftDown;
};
