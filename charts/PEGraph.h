// CPEGraph: one chart of the program. It owns a chart of the engine, keeps the chart's X, Y,
// right-Y and Z scale state, the stacked Y axes and two mark lists, builds the right-click
// menu and stores all of it, with the engine's own state, in the workspace file.
#pragma once

#include "charts/PEAnnotation.h"
#include "charts/PEAxis.h"
#include "core/Notices.h"
#include "platform/Object.h"
#include "platform/chart/ChartEngine.h"

#include <cfloat>
#include <list>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CPEView;
class CSystemTime;

// What the shell's toolkit gives a chart: the face of its standard font (titles, labels and
// the colour bar) and the colour behind the plot (colour 31 of its colour manager, the window
// colour). The default, which off-screen renders in tests keep, is DejaVu Sans and white.
class IChartLook {
public:
    virtual ~IChartLook() = default;
    virtual std::string FontFace() const { return "DejaVu Sans"; }
    // 0xAABBGGRR, as the chart's colours.
    virtual int WindowColour() const { return static_cast<int>(0xFFFFFFFFu); }
};
const IChartLook& DefaultChartLook();

// An item of the chart's own menu: its text ("|" a separator), the view's command it runs (0:
// none, a separator) and its type in the engine's menu (3: the item ends in a dialog).
struct ChartMenuItemDef {
    std::string text;
    int command = 0;
    int type = 0;

    bool operator==(const ChartMenuItemDef&) const = default;
};
// The item of a chart view's command, with the text of its description (charts/ViewCommands.h)
// as the chart's menu shows it.
ChartMenuItemDef ChartMenuItemOf(int command, int type = 0);
// The own items of every chart: "Refresh Window", "Fixed scaling", "Scaling...",
// "Customization...", "Export Data...", "Print...", with two separators.
const std::vector<ChartMenuItemDef>& DefaultChartMenu();

class CPEGraph : public CObject {
public:
    static constexpr int kMaxAxes = 16;
    static constexpr const char* kTooManyAxes =
        "The maximum number of stacked axes is 16.\rPlease remove one or more axis\ror open a new window.";

    CPEGraph();
    ~CPEGraph() override;
    CPEGraph(const CPEGraph&) = delete;
    CPEGraph& operator=(const CPEGraph&) = delete;

    const char* GetRuntimeClassName() const override { return "CPEGraph"; }
    void Serialize(CArchive& ar) override;
    virtual void InitChart();
    virtual void BuildMenu();
    virtual void BuildReducedMenu();
    // The own items the menu is built from (DefaultChartMenu until set). The engine tells which
    // was chosen by its place in the menu built last; the command is looked up in these items,
    // so an item added or left out moves no other item's command. Takes effect at BuildMenu.
    const std::vector<ChartMenuItemDef>& GetMenuItems() const { return m_menuItems; }
    void SetMenuItems(std::vector<ChartMenuItemDef> items) { m_menuItems = std::move(items); }
    // The command of the item at a place of the menu; 0 for a separator or a place outside it.
    int GetMenuCommand(int place) const;
    // The place of the item running a command, or -1 when the menu has none.
    int FindMenuItem(int command) const;
    // The command of the item the engine last told as chosen.
    int GetChosenMenuCommand() const;
    virtual void EnableFixedScaling();
    virtual void DisableFixedScaling();
    // The graph's default axes, and the axis of a quantity type toggled on (with its labels,
    // scales and subsets) or off (nullptr); graphs without quantity axes have neither.
    virtual void CreateDefaultAxes() {}
    virtual CPEAxis* AddQuantityAxis(int) { return nullptr; }

    // Creation and window.
    BOOL Create(CPEView* parent, int controlId);
    void AttachChart(HCHART chart);
    void DestroyChart();
    void Move(int x, int y, int width, int height);
    BOOL IsChartWindow() const { return ChartIsChart(m_hChart); }
    void ResetGridPosition() { m_nGridRow = m_nGridColumn = 0; }
    void Rebuild();
    void Redraw();
    int GetChartKind() const { return ChartGetInt(m_hChart, chartprop::kKind); }
    void ShowExportDialog() { ChartExportDialog(m_hChart); }
    void Print();
    HCHART GetChart() const { return m_hChart; }

    // Scales.
    void GetXScale(int& mode, int& type, double& min, double& max) const;
    void SetXScale(int mode, int type, double min, double max);
    void SetYScale(int mode, int type, double min, double max);
    void SetRightYScale(int mode, int type, double min, double max);
    void SetZScale(int type, double min, double max);
    void SetXLimits(double low, double high);
    void SetYLimits(double low, double high);
    bool HasAutoScale() const { return m_nXType == 0 || m_nYType == 0 || m_nZType == 0; }
    void Zoom(int code, double xMin, double xMax, double yMin, double yMax);
    void UndoZoom();
    BOOL GetVisibleRange(double& xMin, double& xMax, double& yMin, double& yMax) const;

    // Axes and subsets.
    CPEAxis* ToggleAxis(int quantity, int parameter);
    void RemoveAxis(int key);
    int FindAxis(int quantity, int parameter) const;
    CPEAxis* GetAxis(int key);
    CPESubset* FindSubset(int dataId);
    int GetSubsetCount() const;
    int GetSubsetKeys(std::vector<unsigned>& dataIds, std::vector<unsigned>& parameters) const;
    // The work arrays emptied and filled with the subsets' keys (what a load reads); the count.
    int TakeSubsetKeys()
    {
        m_dataIds.clear();
        m_parameters.clear();
        return GetSubsetKeys(m_dataIds, m_parameters);
    }
    void ApplyAxes();
    int GetAxisCount() const { return static_cast<int>(m_axes.size()); }

    // Cursor, marks and data.
    void GetCursorPoint(ChartPoint& pt) const;
    int GetAxisAtCursor();
    BOOL GetCursorValue(double& x, double& y) const;
    int GetPointIndex(double x) const;
    int MarkPoint(int index);
    void ClearData();
    void SetSubtitleTime(const CSystemTime& time);
    // The quantity the graph shows.
    int GetQuantity() const { return m_nQuantity; }

    // Where the message boxes go and what the toolkit gives (the view sets them).
    void SetNotices(INoticeSink* sink) { m_pNotices = sink ? sink : &SilentNotices(); }
    void SetLook(const IChartLook* look) { m_pLook = look ? look : &DefaultChartLook(); }

    int m_nControlId = 0;
    HCHART m_hChart = nullptr;
    int m_nGridRow = 0, m_nGridColumn = 0;
    int m_nXMode = 0, m_nXType = 0;
    double m_dXMin = 0.0, m_dXMax = 100.0;
    double m_dXLow = -DBL_MAX, m_dXHigh = DBL_MAX;
    int m_nYMode = 0, m_nYType = 0;
    double m_dYMin = 0.0, m_dYMax = 100.0;
    double m_dYLow = -DBL_MAX, m_dYHigh = DBL_MAX;
    int m_nRightMode = 0, m_nRightType = 0;
    double m_dRightMin = 0.0, m_dRightMax = 100.0;
    int m_nZType = 0;
    double m_dZMin = 0.0, m_dZMax = 100.0;
    double m_dZLow = -DBL_MAX, m_dZHigh = DBL_MAX;
    std::list<CPEAxis> m_axes;
    std::vector<unsigned> m_dataIds;
    std::vector<unsigned> m_parameters;
    int m_nQuantity = 1;
    CAnnotations m_cellMarks;
    CAnnotations m_timeMarks;

protected:
    // The X and Y scales held at the range the chart shows (type 3), or let go (type 0).
    void FixXYScales();
    void ReleaseXYScales();

    INoticeSink* m_pNotices;
    const IChartLook* m_pLook;

private:
    void CollectSubsetFlags(std::vector<int>& a, std::vector<int>& b) const;

    std::vector<ChartMenuItemDef> m_menuItems;
};
