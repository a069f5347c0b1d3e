// CProfileView: the profile pane of the current-profile frames. Its one CProfileGraph draws a
// curve per time mark of the frame's contour view, of the contour's quantity, over the Y range
// of the contour view.
#pragma once

#include "charts/PaneView.h"
#include "charts/ProfileGraph.h"

#include <array>

class CContTSDoc;

class CProfileView : public CPaneView {
public:
    explicit CProfileView(INoticeSink* notices = nullptr, const IChartLook* look = nullptr);

    // The contour view gives its graph's quantity, Y range and time marks, and its zoom.
    void CreateDefaultGraph() override;
    // The profiles of the contour view's time marks for the quantity's axis.
    virtual void ShowQuantity(CPEGraph* graph, int quantity, bool zCell);
    BOOL LoadGraphData(CPEGraph* graph) override;
    // The base's toggle, then the graph's fixed scaling follows the check.
    void ToggleFixedScaling(CPEGraph* graph, int axisKey) override;
    // WM_SYNC_GRAPH_SCALE relayed by the frame.
    BOOL SyncScale(int code, const std::array<double, 4>& range) override;
protected:
    GraphFactory GraphClass() const override;

private:
    CContTSDoc* Document() const;
};
