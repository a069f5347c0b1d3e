// The scaling dialogs opened from a hosted view's "Scaling..." and the depth-cell dialog run
// modally: the controls by id, typed values and Apply, a refused number, closing with the view.
#include "charts/wx/CustomizeAxisDlgWx.h"
#include "charts/wx/DepthCellDlgWx.h"
#include "charts/wx/tests/ModalScript.h"

#include "charts/wx/ChartViewHost.h"
#include "charts/ContourData.h"
#include "charts/ContTSView.h"
#include "charts/ProfileView.h"
#include "platform/chart/ChartProps.h"
#include "testsupport/RecordingSinks.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

using namespace chartprop;
using namespace scaling;

namespace {

// Five rounds, because handling one event may queue another and a destroyed top-level window is
// deleted only in idle time. Yield(true) returns quietly when a yield is already running, so this
// also works inside a handler.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// Null both for a missing id and for a control of another class; the profile test relies on the
// latter to tell a number edit from a date picker.
wxTextCtrl* Edit(wxWindow& d, int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id)); }
wxRadioButton* Radio(wxWindow& d, int id) { return dynamic_cast<wxRadioButton*>(d.FindWindow(id)); }

// Sends the button event straight to the handlers, so they have run when this returns. The event
// climbs from the button to the dialog. The ASSERT leaves only this helper; the calling test goes
// on.
void Click(wxWindow& d, int id)
{
    wxWindow* w = d.FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(w);
    w->ProcessWindowEvent(event);
}

// A time-series pane with its default graph (the sensors and attitude axes) on a time axis;
// without right label, the sensors axis loses its right label.
class Pane final : public CContTSView {
public:
    // The graph has to exist before its labels and scale can be set, so OnInitialUpdate comes
    // first; ApplyAxes and Rebuild come last to carry the changed settings into the chart.
    explicit Pane(bool rightLabel)
    {
        OnInitialUpdate();
        CPEGraph* g = GetGraph();
        if (!rightLabel)
            g->m_axes.front().SetLabels("Pressure (m)", nullptr);
        g->SetXScale(1, 3, 46082.25, 46083.75); // 2026-03-01 06:00 .. 2026-03-02 18:00
        g->ApplyAxes();
        g->Rebuild();
    }
    void OnScalingDialogClosed() override
    {
        // Counted before the base class handles the closing, so a test can check that the view was
        // told exactly once.
        ++closed;
        CContTSView::OnScalingDialogClosed();
    }
    int closed = 0;
};

struct Hosted {
    // The frame owns the host as its child window and the host takes over the view, so view, frame
    // and host are plain pointers that are valid only until the frame is destroyed.
    explicit Hosted(bool rightLabel = true)
    {
        auto owned = std::make_unique<Pane>(rightLabel);
        // Taken before the move below, which leaves owned empty.
        view = owned.get();
        frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(520, 400));
        host = new ChartViewHost(frame, wxID_ANY, std::move(owned));
        // The factory keeps no notices of its own but gets the address of the member, which
        // therefore has to outlive any dialog made here.
        view->SetScalingDialogFactory(CustomizeAxisDlgFactory(host, &notices));
        frame->Show();
        Pump();
    }
    ~Hosted()
    {
        // A test that destroys the frame itself sets it to null, which prevents a second Destroy.
        // The Pump carries out the deferred deletion while notices still exists, since members go
        // only after this body.
        if (frame)
            frame->Destroy();
        Pump();
    }
    // "Scaling..." of the chart's menu over the first axis.
    CScalingDlgWx* OpenScaling()
    {
        CPEGraph* g = view->GetGraph();
        // No menu is popped up: the choice is written into the chart's property and the view's
        // handler is called as if the user had picked the entry. The result is null when no dialog
        // of this class is open.
        ChartSetInt(g->m_hChart, kMenuChosen, 3);
        view->OnChartCustomMenu(g);
        Pump();
        return dynamic_cast<CScalingDlgWx*>(view->m_pScalingDialog);
    }
    testsupport::RecordingNotices notices;
    Pane* view = nullptr;
    wxFrame* frame = nullptr;
    ChartViewHost* host = nullptr;
};

TEST(ScalingDialogGui, ScalingOpensTheDialogWithTheAxisValues)
{
    Hosted t;
    CScalingDlgWx* d = t.OpenScaling();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->FindWindow(IDC_LEFT_GROUP)->GetLabel(), "Pressure (m)");
    EXPECT_EQ(d->FindWindow(IDC_RIGHT_GROUP)->GetLabel(), "Temperature (degC)");
    // Compared with the caption function's own result for the same range, so the test does not
    // depend on how the dates are written.
    EXPECT_EQ(d->FindWindow(IDC_X_GROUP)->GetLabel(),
              wxString::FromUTF8(CCustomizeAxisDlg::TimeCaption(46082.25, 46083.75)));
    EXPECT_EQ(Edit(*d, IDC_LEFT_MIN)->GetValue(), "0");
    EXPECT_EQ(Edit(*d, IDC_LEFT_MAX)->GetValue(), "100");
    EXPECT_EQ(Edit(*d, IDC_RIGHT_MIN)->GetValue(), "-5");
    EXPECT_EQ(Edit(*d, IDC_RIGHT_MAX)->GetValue(), "30");
    EXPECT_TRUE(Radio(*d, IDC_LEFT_TYPE_AUTO)->GetValue());
    EXPECT_TRUE(Radio(*d, IDC_LEFT_MODE_LINEAR)->GetValue());
    EXPECT_TRUE(Radio(*d, IDC_X_TYPE_MINMAX)->GetValue());
    auto* date = dynamic_cast<wxDatePickerCtrl*>(d->FindWindow(IDC_X_MIN));
    // A date and a time take two controls; the time picker's id is the date picker's id plus a
    // fixed offset.
    auto* time = dynamic_cast<wxTimePickerCtrl*>(d->FindWindow(IDC_X_MIN + CScalingDlgWx::kTimePickerOffset));
    ASSERT_TRUE(date && time);
    EXPECT_EQ(date->GetValue().GetYear(), 2026);
    EXPECT_EQ(date->GetValue().GetMonth(), wxDateTime::Mar);
    EXPECT_EQ(date->GetValue().GetDay(), 1);
    int h = 0, m = 0, s = 0;
    time->GetTime(&h, &m, &s);
    // The fraction of the day number gives the time: 0.25 of 24 hours is 6.
    EXPECT_EQ(h, 6);

    // A second "Scaling..." activates the open dialog.
    EXPECT_EQ(t.OpenScaling(), d);
}

TEST(ScalingDialogGui, AnAxisWithoutRightLabelShowsNAAndDisablesTheRightControls)
{
    // False gives the first axis a null right label, the case in which the dialog has nothing to
    // scale on the right.
    Hosted t(false);
    CScalingDlgWx* d = t.OpenScaling();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FindWindow(IDC_RIGHT_GROUP)->GetLabel(), "N/A");
    for (int id : kRightControls)
        EXPECT_FALSE(d->FindWindow(id)->IsThisEnabled()) << id;
    // IsThisEnabled reads the control's own flag and ignores disabled parents, so this shows that
    // the right controls were switched off one by one and the left ones were left alone.
    EXPECT_TRUE(d->FindWindow(IDC_LEFT_MIN)->IsThisEnabled());
}

TEST(ScalingDialogGui, TypedValuesAndApplyChangeTheAxisAndTheXRange)
{
    Hosted t;
    CScalingDlgWx* d = t.OpenScaling();
    ASSERT_NE(d, nullptr);
    // SetValue on a radio button sends no event, so the choice can take effect only if Apply reads
    // the buttons' state.
    Radio(*d, IDC_LEFT_TYPE_MINMAX)->SetValue(true);
    Edit(*d, IDC_LEFT_MIN)->SetValue("-1.5");
    // The blanks around the number are deliberate: the text must still be read as 3.25.
    Edit(*d, IDC_LEFT_MAX)->SetValue(" 3.25 ");
    auto* date = dynamic_cast<wxDatePickerCtrl*>(d->FindWindow(IDC_X_MAX));
    // Only the date part changes. The time picker still shows 18:00, so the day number goes from
    // 46083.75 to 46083.75 + 3 = 46086.75.
    date->SetValue(wxDateTime(5, wxDateTime::Mar, 2026));
    Click(*d, IDC_APPLY);
    Pump();
    HCHART h = t.view->GetGraph()->m_hChart;
    // Exact comparison works here because -1.5 and 3.25 have exact binary forms.
    EXPECT_EQ(GetChartDouble(h, kYMin), -1.5);
    EXPECT_EQ(GetChartDouble(h, kYMax), 3.25);
    // The X min was left as shown and keeps its value; the max is 2026-03-05 18:00.
    EXPECT_EQ(GetChartDouble(h, kXMin), 46082.25);
    // The max is put together again from a date and a time, so a few units of rounding are
    // allowed, unlike for the untouched min.
    EXPECT_DOUBLE_EQ(GetChartDouble(h, kXMax), 46086.75);
    // Apply must leave the same dialog registered with the view and raise no notice.
    EXPECT_EQ(t.view->m_pScalingDialog, d);
    EXPECT_TRUE(t.notices.texts.empty());

    // OK applies and closes.
    Edit(*d, IDC_LEFT_MAX)->SetValue("4");
    // d must not be used after this click and the Pump, because the dialog is closed; the checks
    // below go through the view and the chart.
    Click(*d, wxID_OK);
    Pump();
    EXPECT_EQ(GetChartDouble(h, kYMax), 4.0);
    EXPECT_EQ(t.view->m_pScalingDialog, nullptr);
    // One call in all: the earlier Apply did not count as a closing.
    EXPECT_EQ(t.view->closed, 1);
}

TEST(ScalingDialogGui, AnEditWithoutNumberKeepsTheDialogOpenAndAppliesNothing)
{
    Hosted t;
    CScalingDlgWx* d = t.OpenScaling();
    ASSERT_NE(d, nullptr);
    // A valid number beside a bad one: applying edit by edit would set the left min to -1 before
    // the right one is refused. The chart's min of 0 below shows that all edits are checked first.
    Edit(*d, IDC_LEFT_MIN)->SetValue("-1");
    Edit(*d, IDC_RIGHT_MIN)->SetValue("abc");
    Click(*d, IDC_APPLY);
    Click(*d, wxID_OK);
    Pump();
    // One notice for each click, first Apply and then OK; OK is refused as well and does not
    // close.
    EXPECT_EQ(t.notices.texts, (std::vector<std::string>{"Please enter a number.", "Please enter a number."}));
    EXPECT_EQ(t.view->m_pScalingDialog, d);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(GetChartDouble(t.view->GetGraph()->m_hChart, kYMin), 0.0);
    // Cancel closes although "abc" still stands in the edit.
    Click(*d, wxID_CANCEL);
    Pump();
    EXPECT_EQ(t.view->m_pScalingDialog, nullptr);
}

TEST(ScalingDialogGui, DestroyingTheViewClosesTheDialog)
{
    Hosted t;
    CScalingDlgWx* d = t.OpenScaling();
    ASSERT_NE(d, nullptr);
    // The frame takes the host, the view and the dialog with it. After the Pump neither d nor
    // t.view may be used, and the null keeps the destructor from destroying the frame again.
    t.frame->Destroy();
    t.frame = nullptr;
    Pump();
    // The dialog is gone with its window: no top-level window of its kind is left.
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CScalingDlgWx*>(w), nullptr);
}

// The contour view's path: a graph without stacked axes; the right range goes to the grid.
TEST(ScalingDialogGui, OnTheContourPathAutoAppliesMinMaxWhileTheRadioKeepsShowingAuto)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "contour");
    frame->Show();
    {
        // The view lives in this inner block so that it ends, and its dialog with it, before the
        // frame is destroyed below. The Pump in between lets the dialog's deferred deletion
        // happen.
        CPEView view;
        CPEGraph* g = view.AddGraph([] { return std::make_unique<CPEGraph>(); });
        g->InitChart();
        g->SetXScale(1, 3, 46082.25, 46083.75);
        g->SetYScale(1, 0, 2.0, 9.0);
        g->Rebuild();
        CContourData grid;
        testsupport::RecordingNotices notices;
        view.SetScalingDialogFactory(CustomizeAxisDlgFactory(frame, &notices, &grid));
        // Opened directly, without the chart's menu, for the first axis.
        view.ShowScalingDialog(g, 0, ChartPoint{10, 10});
        auto* d = dynamic_cast<CScalingDlgWx*>(view.m_pScalingDialog);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(Radio(*d, IDC_LEFT_TYPE_AUTO)->GetValue());
        // The radio stays at auto while only the right range is typed. Apply then still leaves the
        // graph's Y type at 3 instead of the 0 it was set up with, and the dialog does not move
        // its radio to match.
        Edit(*d, IDC_RIGHT_MIN)->SetValue("-0.5");
        Edit(*d, IDC_RIGHT_MAX)->SetValue("0.5");
        Click(*d, IDC_APPLY);
        Pump();
        EXPECT_EQ(g->m_nYType, 3);
        EXPECT_TRUE(Radio(*d, IDC_LEFT_TYPE_AUTO)->GetValue());
        // Zeros differ from both expected values, so a range that never reached the grid fails the
        // checks.
        double zMin = 0, zMax = 0;
        grid.GetZRange(&zMin, &zMax);
        EXPECT_EQ(zMin, -0.5);
        EXPECT_EQ(zMax, 0.5);
        EXPECT_TRUE(notices.texts.empty());
    }
    Pump();
    frame->Destroy();
    Pump();
}

TEST(ScalingDialogGui, TheProfilePanesDialogEditsNumbersOnXAndItsAxis)
{
    auto owned = std::make_unique<CProfileView>();
    CProfileView* view = owned.get();
    // Called by hand before hosting, since this view, unlike Pane, does not do it in its
    // constructor.
    view->OnInitialUpdate();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "profile", wxDefaultPosition, wxSize(420, 500));
    auto* host = new ChartViewHost(frame, wxID_ANY, std::move(owned));
    testsupport::RecordingNotices notices;
    view->SetScalingDialogFactory(Customize2DAxisDlgFactory(host, &notices));
    frame->Show();
    Pump();
    CPEGraph* g = view->GetGraph();
    ChartSetInt(g->m_hChart, kMenuChosen, 3);
    view->OnChartCustomMenu(g);
    auto* d = dynamic_cast<CScalingDlgWx*>(view->m_pScalingDialog);
    ASSERT_NE(d, nullptr);
    // Without a time axis the X ids belong to text edits, which is why Edit finds IDC_X_MIN below;
    // in the time dialog the same id is a date picker.
    EXPECT_FALSE(d->HasTimeAxis());
    // The profile axis without marks keeps an axis' first labels; X is a number edit under the
    // chart's X label.
    EXPECT_EQ(d->FindWindow(IDC_LEFT_GROUP)->GetLabel(), "** No data **");
    EXPECT_EQ(d->FindWindow(IDC_RIGHT_GROUP)->GetLabel(), "** No data **");
    EXPECT_EQ(d->FindWindow(IDC_X_GROUP)->GetLabel(), "** No data **");
    ASSERT_NE(Edit(*d, IDC_X_MIN), nullptr);
    Radio(*d, IDC_X_TYPE_MINMAX)->SetValue(true);
    Edit(*d, IDC_X_MIN)->SetValue("-2");
    // A bad X max is refused once. The same dialog then takes the corrected value, and the range
    // becomes -2 to 2 without reopening.
    Edit(*d, IDC_X_MAX)->SetValue("abc");
    Click(*d, IDC_APPLY);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"Please enter a number."});
    Edit(*d, IDC_X_MAX)->SetValue("2");
    Click(*d, IDC_APPLY);
    Pump();
    EXPECT_EQ(GetChartDouble(g->m_hChart, kXMin), -2.0);
    EXPECT_EQ(GetChartDouble(g->m_hChart, kXMax), 2.0);
    // Destroyed and pumped while notices still exists, because the open dialog was given its
    // address.
    frame->Destroy();
    Pump();
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CScalingDlgWx*>(w), nullptr);
}

TEST(ScalingDialogGui, TheViewGoingFirstClosesTheDialog)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pane");
    frame->Show();
    {
        Pane view(true);
        // The dialog's parent is the frame, which outlives the view here, so the parent's end
        // cannot be what closes the dialog. A null notice sink will do because no input is refused
        // in this test.
        view.SetScalingDialogFactory(CustomizeAxisDlgFactory(frame, nullptr));
        ChartSetInt(view.GetGraph()->m_hChart, kMenuChosen, 3);
        view.OnChartCustomMenu(view.GetGraph());
        ASSERT_NE(view.m_pScalingDialog, nullptr);
    }
    Pump();
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CScalingDlgWx*>(w), nullptr);
    frame->Destroy();
    Pump();
}

// ---- the depth-cell dialog ----

class DepthCellGui : public ::testing::Test {
protected:
    DepthCellGui()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pane");
        frame->Show();
        // With these values cell n is shown at 0.2 + n * 0.5: cell 1 at 0.7 and cell 3 at 1.7, the
        // distances the spin test expects.
        model.m_nCells = 20;
        model.m_dCellSize = 0.5;
        model.m_dBlanking = 0.2;
        model.m_nCellNumber = 1;
    }
    ~DepthCellGui() override
    {
        frame->Destroy();
        Pump();
    }
    int Run(std::vector<std::function<void(CDepthCellDlgWx&)>> actions)
    {
        // The script must be registered before DoModal, which blocks until the dialog ends; its
        // hook then feeds the actions from inside the modal loop. One of the actions has to close
        // the dialog, or the script's timer ends it with a failure.
        ModalScript<CDepthCellDlgWx> script(std::move(actions));
        WxDepthCellDlgRunner runner(frame, &notices);
        const int rc = model.DoModal(runner);
        Pump();
        return rc;
    }
    static void Spin(CDepthCellDlgWx& d, int position)
    {
        auto* spin = dynamic_cast<wxSpinButton*>(d.FindWindow(CDepthCellDlg::IDC_SPIN));
        // Setting the value sends no event, so one is sent by hand. Control and event carry the
        // same position, whichever of them the handler reads.
        spin->SetValue(position);
        wxSpinEvent event(wxEVT_SPIN, CDepthCellDlg::IDC_SPIN);
        event.SetEventObject(spin);
        event.SetPosition(position);
        spin->ProcessWindowEvent(event);
    }
    wxFrame* frame = nullptr;
    CDepthCellDlg model;
    testsupport::RecordingNotices notices;
};

TEST_F(DepthCellGui, TheSpinStepsTheCellAndTheDistanceFollowsAndOKReturnsIt)
{
    wxString distance, cell;
    int spinMin = -1, spinMax = -1;
    // The actions copy what they see into these locals while the dialog is up, and the checks
    // follow once it has ended. Capturing by reference works because Run returns only after the
    // modal loop.
    const int rc = Run({
        [&](CDepthCellDlgWx& d) {
            auto* spin = dynamic_cast<wxSpinButton*>(d.FindWindow(CDepthCellDlg::IDC_SPIN));
            spinMin = spin->GetMin();
            spinMax = spin->GetMax();
            EXPECT_EQ(Edit(d, CDepthCellDlg::IDC_DISTANCE)->GetValue(), "0.7");
        },
        [&](CDepthCellDlgWx& d) { Spin(d, 3); },
        [&](CDepthCellDlgWx& d) {
            // A separate action from the spin step, so events queued by the step can be handled
            // before the fields are read.
            cell = Edit(d, CDepthCellDlg::IDC_CELL)->GetValue();
            distance = Edit(d, CDepthCellDlg::IDC_DISTANCE)->GetValue();
            Click(d, wxID_OK);
        },
    });
    EXPECT_EQ(rc, CDepthCellDlg::IDOK);
    EXPECT_EQ(spinMin, 1);
    EXPECT_EQ(spinMax, 20);
    EXPECT_EQ(cell, "3");
    EXPECT_EQ(distance, "1.7");
    // The chosen number reaches the model, not just the edit field.
    EXPECT_EQ(model.m_nCellNumber, 3);
}

TEST_F(DepthCellGui, ANumberOutsideTheSpinRangeKeepsTheDialogOpen)
{
    // With a Z cell the 20 cells are numbered 0 to 19 instead of 1 to 20. So 20, the highest
    // number without a Z cell, is now just out of range, and 19 is the highest allowed.
    model.m_bZCell = true;
    bool shownAfter = false;
    const int rc = Run({
        [&](CDepthCellDlgWx& d) {
            Edit(d, CDepthCellDlg::IDC_CELL)->SetValue("20");
            Click(d, wxID_OK);
        },
        [&](CDepthCellDlgWx& d) {
            // Stays false if the first OK closed the dialog, because the script runs no further
            // action once the dialog has ended.
            shownAfter = d.IsShown();
            Edit(d, CDepthCellDlg::IDC_CELL)->SetValue("19");
            Click(d, wxID_OK);
        },
    });
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(rc, CDepthCellDlg::IDOK);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"Please enter an integer between 0 and 19."});
    EXPECT_EQ(model.m_nCellNumber, 19);
}

TEST_F(DepthCellGui, ThePaneAsksThroughTheDialogAndGetsTheCellIndex)
{
    // Built here and not through Run, because the pane starts the dialog itself with its own
    // model; the fixture's model plays no part.
    ModalScript<CDepthCellDlgWx> script({
        [](CDepthCellDlgWx& d) { Spin(d, 3); },
        [](CDepthCellDlgWx& d) { Click(d, wxID_OK); },
    });
    WxDepthCellDlgRunner runner(frame, &notices);
    CContTSView pane;
    // The pane keeps a pointer to the runner, which is declared first and so outlives it.
    pane.SetDepthCellRunner(&runner);
    // No document: no Z cell, cells numbered from 1; number 3 is index 2.
    EXPECT_EQ(pane.AskDepthCell(20), 2);
    Pump();
}

TEST_F(DepthCellGui, CancelReturnsCancel)
{
    const int rc = Run({[](CDepthCellDlgWx& d) { Click(d, wxID_CANCEL); }});
    // The code comes back through the runner as the model's own constant, not as the toolkit's id.
    EXPECT_EQ(rc, CDepthCellDlg::IDCANCEL);
}

} // namespace
