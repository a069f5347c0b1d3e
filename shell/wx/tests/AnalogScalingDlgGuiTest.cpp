// The "Analog Inputs" dialog under ShowModal, driven by actions queued with CallAfter.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/AnalogScalingDlg.h"
#include "shell/wx/WxAnalogScalingDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

namespace {

// Exercises the analog inputs dialog as a user would, inside its real modal loop, and checks what
// reaches the model. The fixture loads two differing inputs into the model and builds the dialog
// on that model and a recording notice sink. Since ShowModal blocks, a test passes its steps as a
// list of actions that run one at a time within the loop, and the last one has to close the
// dialog. Afterwards the return code, the model and the recorded notices are compared. The closing
// test uses the model alone, without a window.
class AnalogDialogTest : public ::testing::Test {
protected:
    AnalogDialogTest()
    {
        // The first argument comes back as the conversion's selection, the second as the volt
        // minimum and the fourth as the unit minimum. The two inputs differ, so a mix-up of their
        // fields shows.
        input1.SetScaling(1, 0.5, 4.5, 0, 100, 0.25);
        input2.SetScaling(0, 0, 5, -10, 10, 0);
        model.Load(input1, input2);
        dialog = new CAnalogScalingDlgWx(nullptr, model, notices);
        // A dialog that a broken test leaves open ends after a while instead of hanging.
        safety.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ADD_FAILURE() << "dialog left open";
            if (dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
        });
        safety.StartOnce(30000);
    }
    ~AnalogDialogTest() override
    {
        safety.Stop();
        // Destroy only schedules the deletion of a top-level window. Pumping events gives it its
        // turn while the model and the notices, which the dialog uses, still exist.
        dialog->Destroy();
        PumpEvents();
    }
    wxTextCtrl* Text(int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }
    wxChoice* Combo(int id) { return dynamic_cast<wxChoice*>(dialog->FindWindow(id)); }
    // Sends the button's event straight to the dialog, so its handler has finished when this
    // returns.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->ProcessWindowEvent(event);
    }
    // Runs the actions one after another inside the modal loop.
    int Run(std::vector<std::function<void()>> actions)
    {
        queue = std::move(actions);
        // The first action has to be queued before ShowModal, which returns only once the dialog
        // is closed.
        Next();
        return dialog->ShowModal();
    }
    // Queues one action at a time: the following one is posted only when the current one has
    // returned, so the loop can handle events in between. With two actions step goes 0, 1, 2, and
    // the call that finds 2 posts nothing.
    void Next()
    {
        if (step >= queue.size())
            return;
        dialog->CallAfter([this] {
            auto action = queue[step++];
            action();
            Next();
        });
    }

    CAnalogInput input1, input2;
    CAnalogScalingDlg model;
    RecordingNoticeSink notices;
    CAnalogScalingDlgWx* dialog = nullptr;
    wxTimer safety;
    std::vector<std::function<void()>> queue;
    size_t step = 0;
};

TEST_F(AnalogDialogTest, CombosAndTypedValuesComeBackAfterOK)
{
    const int rc = Run({
        [this] {
            for (int id : {CAnalogScalingDlg::IDC_CONVERSION1, CAnalogScalingDlg::IDC_CONVERSION2}) {
                wxChoice* c = Combo(id);
                // A failed ASSERT leaves only this lambda; the next action still runs.
                ASSERT_NE(c, nullptr);
                ASSERT_EQ(c->GetCount(), 2u);
                EXPECT_EQ(c->GetString(0).utf8_string(), "NONE");
                EXPECT_EQ(c->GetString(1).utf8_string(), "DO% sat -> mg/l (ppm)");
            }
            EXPECT_EQ(Combo(CAnalogScalingDlg::IDC_CONVERSION1)->GetSelection(), 1);
            EXPECT_EQ(Combo(CAnalogScalingDlg::IDC_CONVERSION2)->GetSelection(), 0);
            EXPECT_EQ(Text(CAnalogScalingDlg::IDC_VOLT_MIN1)->GetValue(), "0.5");
            EXPECT_EQ(Text(CAnalogScalingDlg::IDC_UNIT_MIN2)->GetValue(), "-10");
        },
        [this] {
            Text(CAnalogScalingDlg::IDC_VOLT_MIN1)->SetValue("1");
            Text(CAnalogScalingDlg::IDC_VOLT_MAX2)->SetValue("4");
            Text(CAnalogScalingDlg::IDC_UNIT_MAX1)->SetValue("30");
            Text(CAnalogScalingDlg::IDC_OFFSET2)->SetValue("-0.5");
            Text(CAnalogScalingDlg::IDC_LABEL1)->SetValue("Oxygen");
            Combo(CAnalogScalingDlg::IDC_CONVERSION1)->SetSelection(0);
            Combo(CAnalogScalingDlg::IDC_CONVERSION2)->SetSelection(1);
            Click(wxID_OK);
        },
    });
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_TRUE(notices.texts.empty());
    // OK has filled the model; Store carries its values into the inputs checked below.
    model.Store(input1, input2);
    EXPECT_EQ(input1.m_Conversion, 0);
    EXPECT_EQ(input2.m_Conversion, 1);
    EXPECT_DOUBLE_EQ(input1.m_VoltMin, 1.0);
    EXPECT_DOUBLE_EQ(input1.m_UnitMax, 30.0);
    EXPECT_DOUBLE_EQ(input2.m_VoltMax, 4.0);
    EXPECT_DOUBLE_EQ(input2.m_Offset, -0.5);
    EXPECT_EQ(model.m_Label1, "Oxygen");
}

TEST_F(AnalogDialogTest, CancelReturnsNothing)
{
    const int rc = Run({[this] {
        Text(CAnalogScalingDlg::IDC_VOLT_MIN1)->SetValue("2");
        Click(wxID_CANCEL);
    }});
    EXPECT_EQ(rc, wxID_CANCEL);
    // The field held 2 at Cancel, but the model keeps the 0.5 it was loaded with.
    EXPECT_DOUBLE_EQ(model.m_VoltMin1, 0.5);
}

TEST_F(AnalogDialogTest, ANonNumberInAVoltFieldKeepsItOpen)
{
    const int rc = Run({
        [this] {
            Text(CAnalogScalingDlg::IDC_VOLT_MAX1)->SetValue("abc");
            // A valid number beside the bad one: the model's minimum staying 0.5 shows that one
            // bad field holds back the good ones too.
            Text(CAnalogScalingDlg::IDC_VOLT_MIN1)->SetValue("2");
            Click(wxID_OK);
        },
        [this] {
            EXPECT_TRUE(dialog->IsModal());
            ASSERT_EQ(notices.texts.size(), 1u);
            EXPECT_EQ(notices.texts[0], "Please enter a number.");
            EXPECT_DOUBLE_EQ(model.m_VoltMin1, 0.5); // nothing read back
            // Without this the loop would run until the 30-second timer ends it with wxID_ABORT.
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
}

TEST(AnalogScalingModel, NothingSelectedIsStoredAsMinusOne)
{
    CAnalogScalingDlg model;
    model.m_Conversion1 = -1;
    model.m_VoltMax1 = 5.0;
    model.m_UnitMax1 = 100.0;
    CAnalogInput a, b;
    model.Store(a, b);
    EXPECT_EQ(a.m_Conversion, -1);
    // -1 converts nothing: 0..5 V onto 0..100 gives 100 at the top count.
    EXPECT_DOUBLE_EQ(a.Convert(65535, 10, 0), 100.0);
    // C's strtod accepts "nan" as a number, so a successful parse alone is not enough here.
    EXPECT_FALSE(model.ReadNumber(CAnalogScalingDlg::IDC_VOLT_MIN1, "nan"));
    EXPECT_FALSE(model.ReadNumber(CAnalogScalingDlg::IDC_LABEL1, "1")); // no number field
}

} // namespace
