// The start-up and data-validation dialogs opened by their commands in the running shell,
// answered by actions queued inside their modal loops: their controls by id, texts and
// defaults, the refusals, and what they store.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/Commands.h"
#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/SettingsStore.h"
#include "shell/wx/WxSettings.h"
#include "shell/wx/WxWorkspace.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

namespace {

using S = CFathomixStartupDlg;
using V = CImportSettingsDlg;

// Runs the test's actions, one after another, inside the modal loop of each dialog that
// opens; a dialog left open by a broken test ends after a while.
class DialogScript : public wxModalDialogHook {
public:
    // The hook is live from construction to destruction. As a member of the derived fixture it
    // goes away before the base destructor runs Stop, so dialogs opened while the shell closes do
    // not reach it.
    DialogScript() { Register(); }
    ~DialogScript() override { Unregister(); }
    // Replaces whatever is left of an earlier script and rewinds to its first action. The titles
    // are kept, so they add up over all the dialogs of a test.
    void Queue(std::vector<std::function<void(wxDialog&)>> actions)
    {
        m_actions = std::move(actions);
        m_step = 0;
    }
    std::vector<std::string> titles;

protected:
    // Returning wxID_NONE lets the dialog really open, where DialogParents of the fixture answers
    // with wxID_CANCEL and shows nothing.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle().utf8_string());
        m_safety = std::make_unique<wxTimer>();
        // The handler keeps a bare pointer to the dialog; Exit destroys the timer when the modal
        // loop ends, so it cannot fire for a closed dialog.
        m_safety->Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            ADD_FAILURE() << "dialog left open";
            dialog->EndModal(wxID_ABORT);
        });
        m_safety->StartOnce(30000);
        // The modal loop has not begun yet. Next only queues the first action, which runs once the
        // loop handles pending events.
        Next(*dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_safety.reset(); }

private:
    void Next(wxDialog& dialog)
    {
        // With the actions used up nothing more is queued: the last action must have closed the
        // dialog, or the timer ends it with a failure.
        if (m_step >= m_actions.size())
            return;
        dialog.CallAfter([this, &dialog] {
            // The action is copied and the step advanced before the call, so an action that opens
            // another dialog or calls Queue neither repeats itself nor loses its own function
            // object.
            auto action = m_actions[m_step++];
            action(dialog);
            // A dialog that has ended gets no further action; those left over wait for the next
            // dialog that opens.
            if (dialog.IsModal())
                Next(dialog);
        });
    }
    std::vector<std::function<void(wxDialog&)>> m_actions;
    size_t m_step = 0;
    std::unique_ptr<wxTimer> m_safety;
};

// Checks the control's class as well as its id. A missing or different control adds a failure
// naming the id and gives null.
template <class T>
T* Control(wxDialog& dialog, int id)
{
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Sends the event straight to the dialog, past the button itself. A disabled button is therefore
// "clicked" too, which lets a test check that the OK handler refuses by itself.
void Click(wxDialog& dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(event);
}

// SetValue changes the radio button without sending an event, so the event is sent by hand for the
// dialog to react to the choice, as when it enables or disables OK.
void Pick(wxDialog& dialog, int radio)
{
    auto* button = Control<wxRadioButton>(dialog, radio);
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio);
    event.SetEventObject(button);
    event.SetInt(1);
    button->ProcessWindowEvent(event);
}

class StartupDialogsGuiTest : public ShellGuiTest {
protected:
    // Hides the fixture's Command and pumps afterwards, so work the command left pending is done
    // before the checks. With a modal dialog it returns only after the script has closed it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, ToWxId(id));
        Frame()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }
    // The default of -1 tells a value never stored from a stored 0 or 1.
    int Stored(const char* name) { return m_shell->Settings().ReadInt(settings::kStartupDlg, name, -1); }
    DialogScript script;
};

TEST_F(StartupDialogsGuiTest, StartupDialogShowsItsChoicesAndStoresThemOnCancel)
{
    ASSERT_TRUE(Start());
    script.Queue({
        [](wxDialog& d) {
            EXPECT_TRUE(Control<wxRadioButton>(d, S::IDC_OPEN_DATA_FILE)->GetValue());
            EXPECT_EQ(Control<wxRadioButton>(d, S::IDC_OPEN_DATA_FILE)->GetLabel(), "&Open a data file");
            EXPECT_FALSE(Control<wxRadioButton>(d, S::IDC_OPEN_WORKSPACE)->GetValue());
            EXPECT_EQ(Control<wxRadioButton>(d, S::IDC_OPEN_WORKSPACE)->GetLabel(), "Open an existing &workspace");
            auto* show = Control<wxCheckBox>(d, S::IDC_SHOW_AT_STARTUP);
            EXPECT_TRUE(show->GetValue());
            EXPECT_EQ(show->GetLabel(), "&Show this dialog each time Brisel is started.");
            EXPECT_EQ(Control<wxFilePickerCtrl>(d, S::IDC_WORKSPACE_PATH)->GetPath(), ""); // no recent workspace
            EXPECT_TRUE(d.FindWindow(wxID_OK)->IsEnabled());
            // A workspace without a path cannot be opened: OK waits for one.
            Pick(d, S::IDC_OPEN_WORKSPACE);
            EXPECT_FALSE(d.FindWindow(wxID_OK)->IsEnabled());
            // OK is disabled here, yet the event still reaches the dialog, which must stay open.
            Click(d, wxID_OK);
            EXPECT_TRUE(d.IsModal());
            Pick(d, S::IDC_OPEN_DATA_FILE);
            EXPECT_TRUE(d.FindWindow(wxID_OK)->IsEnabled());
            show->SetValue(false);
            Click(d, wxID_CANCEL);
        },
    });
    Command(ID_HELP_STARTUP_DIALOG);
    EXPECT_EQ(script.titles, std::vector<std::string>{"Welcome to Brisel"});
    // The stored value is the reverse of the check box: cleared, as here, it is 1; left checked,
    // as in the next test, it is 0.
    EXPECT_EQ(Stored(settings::kStartUp), 1);
    EXPECT_EQ(Stored(S::kSelectionName), -1); // Cancel stores no choice
    // Switched off, the start-up run shows nothing; the menu item is unchecked.
    m_shell->RunStartupDialogIfEnabled();
    EXPECT_EQ(script.titles.size(), 1u);
    // The check mark is set by the update handlers, so they are run now instead of waiting for
    // idle time.
    Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(Frame()->GetMenuBar()->FindItem(ToWxId(ID_HELP_STARTUP_DIALOG))->IsChecked());
}

TEST_F(StartupDialogsGuiTest, OkWithAWorkspaceOpensItAndOkWithADataFileRunsOpenDataFile)
{
    ASSERT_TRUE(Start());
    // Two steps up from the settings file is the config folder in the temporary HOME, so the
    // workspace is removed with it.
    const std::string path = (std::filesystem::path(ConfigPath()).parent_path().parent_path() / "start.qpw").string();
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(path));
    // An empty configuration: the dialog shows once the program runs.
    script.Queue({
        [path](wxDialog& d) {
            Pick(d, S::IDC_OPEN_WORKSPACE);
            // Setting the text control's value sends a text event as typing does, and the dialog
            // enables OK from the new path.
            Control<wxFilePickerCtrl>(d, S::IDC_WORKSPACE_PATH)->GetTextCtrl()->SetValue(wxString::FromUTF8(path));
            EXPECT_TRUE(d.FindWindow(wxID_OK)->IsEnabled());
            Click(d, wxID_OK);
        },
    });
    m_shell->RunStartupDialogIfEnabled();
    EXPECT_EQ(script.titles, std::vector<std::string>{"Welcome to Brisel"});
    EXPECT_EQ(Frame()->GetTitle(), "Brisel - [start.qpw] - v1.17.11");
    EXPECT_EQ(Stored(settings::kStartUp), 0);
    // The choice is stored as an index: 1 for the workspace, 0 for the data file, as checked
    // further down.
    EXPECT_EQ(Stored(S::kSelectionName), 1);

    int openDataFile = 0;
    // The handler bound last is tried first and does not skip the event, so the command is counted
    // without going on to the frame's earlier handlers.
    Frame()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++openDataFile; }, ToWxId(ID_FILE_OPEN_DATA_FILE));
    script.Queue({
        [path](wxDialog& d) {
            // The last choice and the newest recent workspace come back.
            EXPECT_TRUE(Control<wxRadioButton>(d, S::IDC_OPEN_WORKSPACE)->GetValue());
            EXPECT_EQ(Control<wxFilePickerCtrl>(d, S::IDC_WORKSPACE_PATH)->GetPath().utf8_string(), path);
            Pick(d, S::IDC_OPEN_DATA_FILE);
            Click(d, wxID_OK);
        },
    });
    Command(ID_HELP_STARTUP_DIALOG);
    EXPECT_EQ(openDataFile, 1);
    EXPECT_EQ(Stored(S::kSelectionName), 0);
    // The opened workspace counts as modified: closing would ask to save it.
    ForgetModifications(*Frame()->GetDocumentManager());
}

TEST_F(StartupDialogsGuiTest, DataValidationShowsTheLevelsAndRefusesANonInteger)
{
    ASSERT_TRUE(Start());
    // The application object outlives the test, so its levels are put back at the end for the
    // tests that follow.
    const int saved[] = {theApp.m_nChecksumErrorLevel, theApp.m_nSyncErrorLevel, theApp.m_nTimeGapErrorLevel,
                         theApp.m_nSnrErrorLevel};
    script.Queue({
        [](wxDialog& d) {
            struct Field {
                int id;
                const char* text;
                bool shown;
            } fields[] = {
                {V::IDC_CHECKSUM_ERRORS, "50", true},
                {V::IDC_SYNC_ERRORS, "10", true},
                {V::IDC_TIME_GAP_ERRORS, "500", true},
                {V::IDC_SNR_ERRORS, "10", false},
            };
            for (const Field& f : fields) {
                auto* t = Control<wxTextCtrl>(d, f.id);
                EXPECT_EQ(t->GetValue(), f.text) << f.id;
                EXPECT_EQ(t->IsShown(), f.shown) << f.id;
            }
            // The second character is the letter O, not a zero, so the text is no integer.
            Control<wxTextCtrl>(d, V::IDC_SYNC_ERRORS)->SetValue("1O");
            Control<wxTextCtrl>(d, V::IDC_CHECKSUM_ERRORS)->SetValue("75");
            Click(d, wxID_OK);
            // The refusal must leave the dialog modal; only then does the script go on to its
            // second action.
            EXPECT_TRUE(d.IsModal());
        },
        [](wxDialog& d) {
            Control<wxTextCtrl>(d, V::IDC_SYNC_ERRORS)->SetValue("12");
            Click(d, wxID_OK);
        },
    });
    Command(ID_FILE_DATA_VALIDATION);
    EXPECT_EQ(script.titles, std::vector<std::string>{"Data validation"});
    // One refusal gives one notice. It goes to the recording sink, so no message box opens to take
    // the script's next action.
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"Please enter an integer."});
    // The 75 was typed before the refused OK and not typed again, so the refusal kept the other
    // fields' texts.
    EXPECT_EQ(theApp.m_nChecksumErrorLevel, 75);
    EXPECT_EQ(theApp.m_nSyncErrorLevel, 12);
    EXPECT_EQ(theApp.m_nTimeGapErrorLevel, 500);
    EXPECT_EQ(theApp.m_nSnrErrorLevel, 10);

    // Cancel gives nothing back.
    script.Queue({[](wxDialog& d) {
        Control<wxTextCtrl>(d, V::IDC_CHECKSUM_ERRORS)->SetValue("1");
        Click(d, wxID_CANCEL);
    }});
    Command(ID_FILE_DATA_VALIDATION);
    // Still the 75 of the accepted run, not the 1 typed before Cancel.
    EXPECT_EQ(theApp.m_nChecksumErrorLevel, 75);
    theApp.m_nChecksumErrorLevel = saved[0];
    theApp.m_nSyncErrorLevel = saved[1];
    theApp.m_nTimeGapErrorLevel = saved[2];
    theApp.m_nSnrErrorLevel = saved[3];
}

} // namespace
