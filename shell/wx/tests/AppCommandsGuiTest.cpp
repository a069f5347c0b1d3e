// The application's commands in the running shell: a processing run of the workspace's raw
// file, and the tip of the day shown from the tips file written beside the help file. The
// toolkit's dialogs are answered through its modal hook.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/AppCommands.h"
#include "shell/Commands.h"
#include "shell/tests/RawFileSet.h"
#include "workspace/PelmiraGUIDoc.h"

#include "testsupport/DataFileBuilder.h"
#include "testsupport/core/TestTime.h"
#include "testsupport/core/TimeZone.h"

#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

class AppCommandsGuiTest : public ShellGuiTest {
protected:
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, ToWxId(id));
        Frame()->GetEventHandler()->ProcessEvent(event);
    }
    bool Enabled(int id)
    {
        Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = Frame()->GetMenuBar()->FindItem(ToWxId(id));
        return item && item->IsEnabled();
    }
};

TEST_F(AppCommandsGuiTest, ProcessingWritesTheProcessedFileAndEnablesItsExport)
{
    ASSERT_TRUE(Start());
    CPelmiraGUIDoc* doc = theApp.m_pWorkspaceDoc;
    ASSERT_NE(doc, nullptr);
    const fs::path raw = fs::path(ConfigPath()).parent_path().parent_path().parent_path() / "deploy.skq";
    UseRawFile(*doc, raw, ProfileSeriesFile(Kind::WaveProfiler, At(0), 3), At(0), At(2));
    EXPECT_FALSE(Enabled(ID_FILE_EXPORT_PROCESSED));
    EXPECT_EQ(appcmd::ProcessedLoadFlags(*doc), LOAD_PROCESSED_PROFILE);
    // The times the segment dialog stored for the file.
    theApp.m_fileFirstTime = CSystemTime(At(0));
    theApp.m_fileLastTime = CSystemTime(At(2));
    EXPECT_TRUE(StartProcessing(theApp));
    PumpEvents();
    // The run says nothing; the reload of its wave profiler's documents tells that no waves
    // were collected.
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"The system was deployed with\nwave data collection disabled."});
    EXPECT_TRUE(fs::exists(fs::path(raw).replace_extension(".skb")));
    // The processed profile loaded into its window.
    ASSERT_NE(theApp.m_pContTSProcTemplate, nullptr);
    EXPECT_EQ(theApp.m_pContTSProcTemplate->GetDocumentList().size(), 1u);
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_PROCESSED));
    // The progress field is gone again.
    EXPECT_EQ(Frame()->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(Frame()->ProgressWindow(), nullptr);
    EXPECT_TRUE(Frame()->IsEnabled());
}

TEST_F(AppCommandsGuiTest, TipOfTheDayShowsTheFirstPlaceholderTip)
{
    struct Hook : wxModalDialogHook {
        int Enter(wxDialog* dialog) override
        {
            titles.push_back(dialog->GetTitle().utf8_string());
            for (wxWindow* child : dialog->GetChildren()) {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                    tip = text->GetValue().utf8_string();
                if (auto* box = dynamic_cast<wxCheckBox*>(child))
                    box->SetValue(false);
            }
            return wxID_CLOSE;
        }
        void Exit(wxDialog*) override {}
        std::vector<std::string> titles;
        std::string tip;
    } hook;
    hook.Register();
    // The program's folder does not exist: the tips go into the user's data folder.
    const fs::path data = fs::path(ConfigPath()).parent_path().parent_path().parent_path() / "data";
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    ASSERT_TRUE(Start());
    EXPECT_FALSE(fs::exists(fs::path(theApp.m_strHelpFilePath).parent_path()));
    EXPECT_TRUE(Frame()->Frame().Commands().Update(ID_TIP_OF_THE_DAY).enabled);
    EXPECT_TRUE(Frame()->Frame().Commands().Update(ID_TIP_OF_THE_DAY).checked);
    Command(ID_TIP_OF_THE_DAY);
    hook.Unregister();
    EXPECT_EQ(hook.titles, std::vector<std::string>{"Tip of the Day"});
    EXPECT_EQ(hook.tip, "Tip #1");
    EXPECT_TRUE(fs::exists(data / "Halvane" / "Brisel" / "BriselTips.txt"));
    // The check box's choice is kept.
    EXPECT_FALSE(Frame()->Frame().Commands().Update(ID_TIP_OF_THE_DAY).checked);
}

} // namespace
