// "Select Segment" under ShowModal, driven by actions queued with CallAfter: the controls
// under their ids, OK giving the pickers' values (a "none" date as an invalid value), Cancel
// keeping the members; and the data-file dialog's title and filter.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/OpenSegmentDlg.h"
#include "shell/wx/WxAppDialogs.h"

#include "testsupport/core/TestTime.h"

#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/timer.h>

#include <functional>

namespace {

COleDateTime Ole(int y, int mo, int d, int h, int mi, int s) { return COleDateTime(y, mo, d, h, mi, s); }

// Gives an invalid time as a word, so that it can be compared like any other text and its
// meaningless fields are never formatted.
std::string Show(const COleDateTime& t)
{
    return t.GetStatus() == COleDateTime::valid ? t.Format("%Y-%m-%d %H:%M:%S") : "invalid";
}

// Tests a modal dialog from inside its own loop. Run() blocks until the dialog closes, so the test
// hands over its steps beforehand: the hook catches the dialog as it opens, and Next() queues the
// steps on it one by one. The last step has to close the dialog.
class SegmentDialogTest : public ::testing::Test {
protected:
    // The time given here differs from all the values set below, so a control that still showed it
    // would fail the checks.
    SegmentDialogTest() : model(Ole(2030, 1, 2, 3, 4, 5))
    {
        model.m_strFirst = "first text";
        model.m_strLast = "last text";
        // Date and time members hold the same full moment. The date picker shows the day of one,
        // the time picker the hour, minute and second of the other.
        model.m_fromDate = model.m_fromTime = Ole(2024, 5, 6, 10, 0, 0);
        model.m_toDate = model.m_toTime = Ole(2024, 5, 8, 17, 30, 15);
    }

    // Runs the dialog through the program's runner with the actions one after another inside
    // its modal loop.
    bool Run(std::vector<std::function<void()>> actions)
    {
        queue = std::move(actions);
        step = 0;
        struct Hook : wxModalDialogHook {
            explicit Hook(SegmentDialogTest& t) : m_t(t) {}
            int Enter(wxDialog* dialog) override
            {
                m_t.dialog = dialog;
                // The modal loop does not run yet at this point. Next() only queues the first
                // action, which then runs once the loop handles events.
                m_t.Next();
                return wxID_NONE; // the dialog shows
            }
            void Exit(wxDialog*) override {}
            SegmentDialogTest& m_t;
        } hook(*this);
        hook.Register();
        wxTimer safety;
        // Without this timer a dialog that no action closes would block the test run for good.
        // After 30 seconds it records a failure and ends the dialog.
        safety.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ADD_FAILURE() << "dialog left open";
            if (dialog && dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
        });
        safety.StartOnce(30000);
        WxAppDialogs dialogs;
        const bool ok = dialogs.RunSegmentDialog(model);
        safety.Stop();
        hook.Unregister();
        // The pointer is good only while the runner has the dialog open; once cleared, a late
        // Control() reports a failure instead of using it.
        dialog = nullptr;
        PumpEvents();
        return ok;
    }
    void Next()
    {
        if (step >= queue.size())
            return;
        // Queues one action at a time, so events caused by one can be handled before the next.
        // With two actions, step goes 0, 1, 2, and the call after the second finds nothing left
        // and returns.
        dialog->CallAfter([this] {
            auto action = queue[step++];
            action();
            Next();
        });
    }
    // A missing dialog, an unknown id and a control of another class all give null and a recorded
    // failure, but do not end the test.
    template <class T> T* Control(int id)
    {
        wxWindow* w = dialog ? dialog->FindWindow(id) : nullptr;
        T* c = dynamic_cast<T*>(w);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // Hands the button event straight to the dialog, so its handler has run when this returns. No
    // real mouse or focus is needed.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->ProcessWindowEvent(event);
    }

    COpenSegmentDlg model;
    wxDialog* dialog = nullptr;
    std::vector<std::function<void()>> queue;
    // Index of the next action to run; Run() sets it back to 0 for each dialog.
    size_t step = 0;
};

TEST_F(SegmentDialogTest, ControlsShowTheMembersAndOKGivesThePickersValues)
{
    const bool ok = Run({[this] {
        EXPECT_EQ(dialog->GetTitle(), "Select Segment");
        EXPECT_EQ(Control<wxStaticText>(COpenSegmentDlg::IDC_FIRST)->GetLabel(), "first text");
        EXPECT_EQ(Control<wxStaticText>(COpenSegmentDlg::IDC_LAST)->GetLabel(), "last text");
        auto* fromDate = Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_FROM_DATE);
        auto* toDate = Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_TO_DATE);
        auto* fromTime = Control<wxTimePickerCtrl>(COpenSegmentDlg::IDC_FROM_TIME);
        auto* toTime = Control<wxTimePickerCtrl>(COpenSegmentDlg::IDC_TO_TIME);
        // A failed assert leaves only this action, before OK is pressed; the safety timer then
        // closes the dialog.
        ASSERT_TRUE(fromDate && toDate && fromTime && toTime);
        EXPECT_TRUE(fromDate->HasFlag(wxDP_ALLOWNONE));
        EXPECT_EQ(fromDate->GetValue().FormatISODate(), "2024-05-06");
        EXPECT_EQ(toDate->GetValue().FormatISODate(), "2024-05-08");
        int h = -1, m = -1, s = -1;
        ASSERT_TRUE(toTime->GetTime(&h, &m, &s));
        // Packs the three parts into one number so that one check covers them: 17 * 10000 + 30 *
        // 100 + 15 = 173015.
        EXPECT_EQ(h * 10000 + m * 100 + s, 173015);
        // The user's choice: a To before the From is taken as it is.
        fromDate->SetValue(wxDateTime(7, wxDateTime::Jun, 2024));
        fromTime->SetTime(8, 9, 10);
        toDate->SetValue(wxDateTime(1, wxDateTime::Jan, 2024));
        toTime->SetTime(23, 59, 58);
        Click(wxID_OK);
    }});
    EXPECT_TRUE(ok);
    // A date picker knows only the day, so the member comes back at midnight. The hour is in the
    // time member, and BuildSegmentTime() joins the two: 2024-06-07 with 08:09:10.
    EXPECT_EQ(Show(model.m_fromDate), "2024-06-07 00:00:00");
    EXPECT_EQ(model.m_fromTime.Format("%H:%M:%S"), "08:09:10");
    EXPECT_EQ(Show(model.m_toDate), "2024-01-01 00:00:00");
    EXPECT_EQ(model.m_toTime.Format("%H:%M:%S"), "23:59:58");
    EXPECT_EQ(BuildSegmentTime(model.m_fromDate, model.m_fromTime), CSystemTime(testsupport::MakeTime(2024, 6, 7, 8, 9, 10)));
}

TEST_F(SegmentDialogTest, ANoneDateComesBackInvalid)
{
    const bool ok = Run({[this] {
        Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_FROM_DATE)->SetValue(wxInvalidDateTime);
        Click(wxID_OK);
    }});
    EXPECT_TRUE(ok);
    EXPECT_NE(model.m_fromDate.GetStatus(), COleDateTime::valid);
    // The time picker still holds 10:00:00, but a time without a date makes no segment time.
    EXPECT_TRUE(BuildSegmentTime(model.m_fromDate, model.m_fromTime).IsEmpty());
    // This picker was not touched, yet 17:30:15 has become midnight: OK writes back what the
    // picker shows, not the old member.
    EXPECT_EQ(Show(model.m_toDate), "2024-05-08 00:00:00");
}

TEST_F(SegmentDialogTest, InvalidTimesShowAsNoDateAndOKStillCloses)
{
    model.m_fromDate.SetStatus(COleDateTime::invalid);
    model.m_toDate.SetStatus(COleDateTime::invalid);
    // The To time stays valid on purpose of the last check: with its date invalid, the joined time
    // is empty all the same.
    model.m_fromTime.SetStatus(COleDateTime::invalid);
    model.m_strFirst.clear();
    const bool ok = Run({[this] {
        EXPECT_FALSE(Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_FROM_DATE)->GetValue().IsValid());
        EXPECT_FALSE(Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_TO_DATE)->GetValue().IsValid());
        EXPECT_EQ(Control<wxStaticText>(COpenSegmentDlg::IDC_FIRST)->GetLabel(), "");
        Click(wxID_OK);
    }});
    EXPECT_TRUE(ok);
    EXPECT_TRUE(BuildSegmentTime(model.m_fromDate, model.m_fromTime).IsEmpty());
    EXPECT_TRUE(BuildSegmentTime(model.m_toDate, model.m_toTime).IsEmpty());
}

TEST_F(SegmentDialogTest, CancelKeepsTheMembers)
{
    const bool ok = Run({[this] {
        Control<wxDatePickerCtrl>(COpenSegmentDlg::IDC_FROM_DATE)->SetValue(wxInvalidDateTime);
        Control<wxTimePickerCtrl>(COpenSegmentDlg::IDC_TO_TIME)->SetTime(1, 2, 3);
        Click(wxID_CANCEL);
    }});
    EXPECT_FALSE(ok);
    EXPECT_EQ(model.m_strFirst, "first text");
    EXPECT_EQ(model.m_strLast, "last text");
    // The hours tell the difference: had the pickers been written back, the dates would be at
    // midnight, as they are after OK.
    EXPECT_EQ(Show(model.m_fromDate), "2024-05-06 10:00:00");
    EXPECT_EQ(Show(model.m_fromTime), "2024-05-06 10:00:00");
    EXPECT_EQ(Show(model.m_toDate), "2024-05-08 17:30:15");
    EXPECT_EQ(Show(model.m_toTime), "2024-05-08 17:30:15");
}

// The file dialog the command shows: its title, its filter as the toolkit gets it, and a
// cancel that gives no path.
TEST(DataFileDialogTest, TitleAndFilterOfTheOpenDialog)
{
    struct Hook : wxModalDialogHook {
        int Enter(wxDialog* dialog) override
        {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                title = files->GetMessage().utf8_string();
                wildcard = files->GetWildcard().utf8_string();
                style = files->GetWindowStyle();
            }
            // Any result other than wxID_NONE stands in for the dialog's own answer, so the dialog
            // never appears and the program sees a cancel.
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
        std::string title, wildcard;
        long style = 0;
    } hook;
    hook.Register();
    WxAppDialogs dialogs;
    EXPECT_EQ(dialogs.AskDataFilePath(), "");
    hook.Unregister();
    EXPECT_EQ(hook.title, "Select data file to open");
    // Descriptions and patterns alternate, parted by "|". Each of the eight extensions is listed
    // in lower and upper case, as file names may be matched case-sensitively: "*.zmp" alone would
    // then hide RUN.ZMP.
    EXPECT_EQ(hook.wildcard, "Data Files (*.skq;*.skb;*.zmp;*.dvx;*.mrv;*.jqv;*.ktp;*.xb3rp)|"
                             "*.skq;*.SKQ;*.skb;*.SKB;*.zmp;*.ZMP;*.dvx;*.DVX;*.mrv;*.MRV;*.jqv;*.JQV;*.ktp;*.KTP;"
                             "*.xb3rp;*.XB3RP|All Files (*.*)|*");
    EXPECT_TRUE(hook.style & wxFD_OPEN);
    EXPECT_TRUE(hook.style & wxFD_FILE_MUST_EXIST);

    // The function given here answers in place of the dialog. The hook is already unregistered, so
    // a dialog opened now would really show and wait.
    dialogs.AnswerDataFilePath([] { return std::string("/d/deploy.skq"); });
    EXPECT_EQ(dialogs.AskDataFilePath(), "/d/deploy.skq");
}

} // namespace
