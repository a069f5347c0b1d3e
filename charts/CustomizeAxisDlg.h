// The scaling dialogs of the chart views, without a window: CCustomizeAxisDlg (time on X: the
// time-series panes and the contour view) and CCustomize2DAxisDlg (numbers on X: the profile and
// spectrum panes). Each edits the mode, type and range of one stacked axis (left and right
// scale) or, for a graph without one, of the graph's Y and right-Y (or Z) scales, together with
// the X scale. Init takes the start values and captions from the graph; Apply pushes the values
// into the chart. The window (charts/wx) exchanges the values with its controls.
#pragma once

#include "platform/chart/ChartEngine.h"

#include <array>
#include <string>
#include <vector>

class CContourData;
class CPEAxis;
class CPEGraph;
class CPEView;

// ---- the dialogs' ids ---------------------------------------------------------------------------

namespace scaling {

enum ControlId : int {
    IDD_CUSTOMIZE_AXIS = 132,
    IDD_CUSTOMIZE_2D_AXIS = 177,
    // Left (Y) scale: type, mode, range.
    IDC_LEFT_TYPE_AUTO = 1005,
    IDC_LEFT_TYPE_MIN = 1007,
    IDC_LEFT_TYPE_MAX = 1009,
    IDC_LEFT_TYPE_MINMAX = 1011,
    IDC_LEFT_MODE_AUTO = 1036,
    IDC_LEFT_MODE_LINEAR = 1001,
    IDC_LEFT_MODE_LOG = 1003,
    IDC_LEFT_MIN = 1013,
    IDC_LEFT_MAX = 1015,
    // X scale.
    IDC_X_TYPE_AUTO = 1017,
    IDC_X_TYPE_MIN = 1019,
    IDC_X_TYPE_MAX = 1021,
    IDC_X_TYPE_MINMAX = 1022,
    IDC_X_MODE_AUTO = 1040,
    IDC_X_MODE_LINEAR = 1023,
    IDC_X_MODE_LOG = 1024,
    IDC_X_MIN = 1025,
    IDC_X_MAX = 1026,
    // Right-Y (or Z) scale.
    IDC_RIGHT_TYPE_AUTO = 1027,
    IDC_RIGHT_TYPE_MIN = 1028,
    IDC_RIGHT_TYPE_MAX = 1029,
    IDC_RIGHT_TYPE_MINMAX = 1030,
    IDC_RIGHT_MODE_AUTO = 1037,
    IDC_RIGHT_MODE_LINEAR = 1031,
    IDC_RIGHT_MODE_LOG = 1032,
    IDC_RIGHT_MIN = 1033,
    IDC_RIGHT_MAX = 1034,
    // Group boxes and the right group's labels.
    IDC_LEFT_GROUP = 1108,
    IDC_RIGHT_GROUP = 1109,
    IDC_X_GROUP = 1110,
    IDC_RIGHT_MIN_LABEL = 1112,
    IDC_RIGHT_MAX_LABEL = 1113,
    IDC_APPLY = 1035,
};

// The radio groups in order: the button of value i is group[i].
inline constexpr std::array<int, 4> kLeftTypeButtons = {IDC_LEFT_TYPE_AUTO, IDC_LEFT_TYPE_MIN, IDC_LEFT_TYPE_MAX,
                                                        IDC_LEFT_TYPE_MINMAX};
inline constexpr std::array<int, 3> kLeftModeButtons = {IDC_LEFT_MODE_AUTO, IDC_LEFT_MODE_LINEAR, IDC_LEFT_MODE_LOG};
inline constexpr std::array<int, 4> kXTypeButtons = {IDC_X_TYPE_AUTO, IDC_X_TYPE_MIN, IDC_X_TYPE_MAX,
                                                     IDC_X_TYPE_MINMAX};
inline constexpr std::array<int, 3> kXModeButtons = {IDC_X_MODE_AUTO, IDC_X_MODE_LINEAR, IDC_X_MODE_LOG};
inline constexpr std::array<int, 4> kRightTypeButtons = {IDC_RIGHT_TYPE_AUTO, IDC_RIGHT_TYPE_MIN, IDC_RIGHT_TYPE_MAX,
                                                         IDC_RIGHT_TYPE_MINMAX};
inline constexpr std::array<int, 3> kRightModeButtons = {IDC_RIGHT_MODE_AUTO, IDC_RIGHT_MODE_LINEAR,
                                                         IDC_RIGHT_MODE_LOG};

// The right-hand controls an axis without right label disables.
inline constexpr std::array<int, 12> kRightControls = {
    IDC_RIGHT_GROUP,    IDC_RIGHT_TYPE_AUTO, IDC_RIGHT_MIN_LABEL,   IDC_RIGHT_MAX_LABEL,
    IDC_RIGHT_MIN,      IDC_RIGHT_MAX,       IDC_RIGHT_TYPE_MIN,    IDC_RIGHT_TYPE_MAX,
    IDC_RIGHT_TYPE_MINMAX, IDC_RIGHT_MODE_AUTO, IDC_RIGHT_MODE_LINEAR, IDC_RIGHT_MODE_LOG,
};
// The Z scale has no mode.
inline constexpr std::array<int, 3> kZModeControls = {IDC_RIGHT_MODE_AUTO, IDC_RIGHT_MODE_LINEAR,
                                                      IDC_RIGHT_MODE_LOG};

constexpr const char* kNotApplicable = "N/A";
// What a number edit that holds no number gives on Apply and OK (the dialog stays open).
constexpr const char* kEnterANumber = "Please enter a number.";

} // namespace scaling

// One scale as the dialogs edit it: mode (0 Auto, 1 Linear, 2 Log), type (0 Auto, 1 Min, 2 Max,
// 3 Min / Max) and range.
struct ScaleSetting {
    int mode = 0;
    int type = 0;
    double min = 0.0;
    double max = 100.0;
    bool operator==(const ScaleSetting&) const = default;
};

// What the two scaling dialogs share: the view, graph and axis they edit, the values and the
// captions, and OK and Cancel.
class CScalingDlg {
public:
    CScalingDlg(CPEView* parent, int dialogId) : m_pParent(parent), m_nDialogId(dialogId) {}
    virtual ~CScalingDlg() = default;
    CScalingDlg(const CScalingDlg&) = delete;
    CScalingDlg& operator=(const CScalingDlg&) = delete;

    // The start of the dialog: values and captions from the axis or the graph, and the
    // controls to disable. Needs the graph.
    void Init();
    // The values into the axis or the graph, then X, and the chart rebuilt.
    void Apply();
    // Apply, then as Cancel.
    void OnOK();
    // Tells the parent view the dialog is gone (the window then destroys itself).
    void OnCancel();

    bool IsDisabled(int id) const;
    // A number as an edit holds it: optional blanks around a whole decimal number.
    static bool ParseNumber(const std::string& text, double& value);

    CPEView* m_pParent;
    CPEView* m_pView = nullptr;
    CPEGraph* m_pGraph = nullptr;
    CPEAxis* m_pAxis = nullptr;
    int m_nDialogId;

    ScaleSetting m_left;
    ScaleSetting m_x;     // X min and max are OLE dates in CCustomizeAxisDlg
    ScaleSetting m_right; // right Y, or Z (whose mode is not used)

    std::string m_strLeftCaption;  // group 1108
    std::string m_strRightCaption; // group 1109
    std::string m_strXCaption;     // group 1110
    std::vector<int> m_disabled;

protected:
    // The graph's values for a dialog without an axis (Y, and right Y or Z).
    virtual void InitFromGraph() = 0;
    // Group 1110.
    virtual std::string XCaption() const = 0;
    // Controls disabled when there is no axis.
    virtual std::vector<int> DisabledWithoutAxis() const { return {}; }
    // The scales of a dialog without an axis into the graph.
    virtual void ApplyToGraph(CPEGraph& graph) = 0;
};

// The scaling dialog of the time-axis graphs (dialog 132).
class CCustomizeAxisDlg final : public CScalingDlg {
public:
    explicit CCustomizeAxisDlg(CPEView* parent) : CScalingDlg(parent, scaling::IDD_CUSTOMIZE_AXIS) {}

    // "Time (<min> - <max>)", each the locale's date, a blank and %H:%M:%S.
    static std::string TimeCaption(double xMin, double xMax);

    // The contour view's grid; the path without an axis gives it the right range.
    CContourData* m_pContourData = nullptr;

private:
    void InitFromGraph() override;
    std::string XCaption() const override { return TimeCaption(m_x.min, m_x.max); }
    // The contour view: the graph's Y and right-Y scales, an Auto left type becoming Min / Max
    // (here too, while the window keeps showing Auto), the right range given to the contour
    // grid, and the view's zoom made again.
    void ApplyToGraph(CPEGraph& graph) override;
};

// The scaling dialog of the graphs without time axis (dialog 177): right means Z without axis.
class CCustomize2DAxisDlg final : public CScalingDlg {
public:
    explicit CCustomize2DAxisDlg(CPEView* parent) : CScalingDlg(parent, scaling::IDD_CUSTOMIZE_2D_AXIS) {}

private:
    // The graph's Y and Z scales.
    void ApplyToGraph(CPEGraph& graph) override;
    void InitFromGraph() override;
    std::string XCaption() const override;
    std::vector<int> DisabledWithoutAxis() const override;
};
