// The start-up and data-validation dialogs without a window: what the start-up dialog reads
// and stores, when OK is offered, what the application does after it, and the warning levels
// the data-validation dialog takes and gives back.
#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsPages.h"
#include "shell/SettingsStore.h"
#include "shell/tests/ShellFakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers a dialog through a function: its return value is OK (true) or Cancel.
template <class Dialog>
class ScriptedRunner final : public IModalRunner<Dialog> {
public:
    // Takes a function instead of a fixed answer so that a test can inspect or edit the dialog's
    // members while it is "open".
    explicit ScriptedRunner(std::function<bool(Dialog&)> answer) : m_answer(std::move(answer)) {}
    bool DoModal(Dialog& dialog) override
    {
        // Counted before the answer runs, so a cancelled dialog counts as shown too.
        ++runs;
        // The dialog is passed by reference: what the function writes into its members is what the
        // caller finds there when DoModal returns.
        return m_answer(dialog);
    }
    int runs = 0;

private:
    std::function<bool(Dialog&)> m_answer;
};

using StartupRunner = ScriptedRunner<CFathomixStartupDlg>;

TEST(StartupDialogModel, ReadsItsSettingsAndStoresThemOnOkOrCancel)
{
    MemorySettingsStore settings;
    CFathomixStartupDlg first(settings);
    EXPECT_TRUE(first.m_bShowAtStartup); // nothing stored: shown, a data file chosen
    EXPECT_EQ(first.m_nSelection, CFathomixStartupDlg::SELECT_DATA_FILE);
    first.OnInitDialog("/w/last.qpw", "Brisel");
    EXPECT_EQ(first.m_strCaption, "Welcome to Brisel");
    EXPECT_EQ(first.m_strShowText, "&Show this dialog each time Brisel is started.");
    EXPECT_EQ(first.m_strWorkspacePath, "/w/last.qpw");

    // The stored start-up value is the inverse of the check box: show = true stores 0 and show =
    // false stores 1. Both ways of closing store it, but the selection is stored on OK alone, so
    // the two Cancel cases expect no selection value at all.
    struct Case {
        bool ok;
        bool show;
        int selection;
        int storedStartUp;
        bool selectionStored;
    } cases[] = {
        {true, true, 1, 0, true},
        {true, false, 0, 1, true},
        {false, false, 1, 1, false},
        {false, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        CFathomixStartupDlg dialog(store);
        dialog.m_bShowAtStartup = c.show;
        dialog.m_nSelection = c.selection;
        c.ok ? dialog.OnOK() : dialog.OnCancel();
        // The fallback of -1 lies outside the expected 0 and 1, so a value that was not written
        // cannot pass for a stored one.
        EXPECT_EQ(store.ReadInt(settings::kStartupDlg, settings::kStartUp, -1), c.storedStartUp);
        EXPECT_EQ(store.HasInt(settings::kStartupDlg, CFathomixStartupDlg::kSelectionName), c.selectionStored);
        if (c.selectionStored) {
            EXPECT_EQ(store.ReadInt(settings::kStartupDlg, CFathomixStartupDlg::kSelectionName, -1), c.selection);
        }
        // The next run starts from what was stored.
        CFathomixStartupDlg next(store);
        EXPECT_EQ(next.m_bShowAtStartup, c.show);
        // After Cancel the selection falls back to 0, the default for an empty store, even though
        // the dialog held 1 when it closed. The check box, by contrast, comes back as it was left.
        EXPECT_EQ(next.m_nSelection, c.selectionStored ? c.selection : 0);
    }
}

// IsOkEnabled works from the members as they stand at the call. With a data file chosen an empty
// path does not matter; once a workspace is chosen the same empty path turns OK off, and filling
// it in turns OK on again without a new OnInitDialog.
TEST(StartupDialogModel, OkNeedsAPathToOpenAWorkspace)
{
    MemorySettingsStore settings;
    CFathomixStartupDlg dialog(settings);
    dialog.OnInitDialog("", "Brisel");
    EXPECT_TRUE(dialog.IsOkEnabled());
    dialog.m_nSelection = CFathomixStartupDlg::SELECT_WORKSPACE;
    EXPECT_FALSE(dialog.IsOkEnabled());
    dialog.m_strWorkspacePath = "/w/a.qpw";
    EXPECT_TRUE(dialog.IsOkEnabled());
}

// Joins a real application object to fakes for the workspace host, the notices and the settings
// store. The constructor body runs after every member has been built, so it may take the addresses
// of the fakes although they are declared after the application.
struct StartupAppTest : ::testing::Test {
    StartupAppTest()
    {
        app.InitAppInfo("brisel");
        app.CreateTemplates();
        app.Services().Host().Set(&host);
        app.Services().NoticeSink().Set(&notices);
        app.Services().Settings().Set(&settings);
    }
    CPelmiraGUIApp app;
    FakeWorkspaceHost host;
    RecordingNotices notices;
    MemorySettingsStore settings;
};

// Runs the dialog three times against one application, host and settings store, so later checks
// build on earlier ones. Choosing a data file returns a command id for the caller to run; choosing
// a workspace opens it through the host and returns 0, since no command is left.
TEST_F(StartupAppTest, OkRunsTheChosenCommand)
{
    // The recent entry is what the dialog offers as its workspace path; the first script reads it
    // back from there.
    host.recent = {"/w/last.qpw"};
    host.canOpen = true;
    std::string seenPath;
    StartupRunner dataFile([&](CFathomixStartupDlg& d) {
        seenPath = d.m_strWorkspacePath;
        return true;
    });
    EXPECT_EQ(app.OnHelpStartupDialog(dataFile), ID_FILE_OPEN_DATA_FILE);
    EXPECT_EQ(seenPath, "/w/last.qpw");
    // With the data file chosen, the offered workspace path must not be opened, even though the
    // host would accept it.
    EXPECT_TRUE(host.openedPaths.empty());

    StartupRunner workspace([](CFathomixStartupDlg& d) {
        d.m_nSelection = CFathomixStartupDlg::SELECT_WORKSPACE;
        d.m_strWorkspacePath = "/w/other.qpw";
        return true;
    });
    EXPECT_EQ(app.OnHelpStartupDialog(workspace), 0);
    EXPECT_EQ(host.openedPaths, std::vector<std::string>{"/w/other.qpw"});

    // A workspace is chosen before cancelling, so the answer alone is what keeps the host from
    // being asked.
    StartupRunner cancel([](CFathomixStartupDlg& d) {
        d.m_nSelection = CFathomixStartupDlg::SELECT_WORKSPACE;
        return false;
    });
    EXPECT_EQ(app.OnHelpStartupDialog(cancel), 0);
    // The single entry is the one from the OK run above; Cancel has added nothing.
    EXPECT_EQ(host.openedPaths.size(), 1u);
}

// An empty store means the dialog is shown at start-up. A stored 1 suppresses it in
// RunStartupDialogIfEnabled, while OnHelpStartupDialog does not look at that value, so the run
// count goes 1, 1, 2.
TEST_F(StartupAppTest, StartUpShowsTheDialogUnlessSwitchedOff)
{
    StartupRunner runner([](CFathomixStartupDlg&) { return false; });
    EXPECT_EQ(app.RunStartupDialogIfEnabled(runner), 0);
    EXPECT_EQ(runner.runs, 1);
    settings.WriteInt(settings::kStartupDlg, settings::kStartUp, 1);
    app.RunStartupDialogIfEnabled(runner);
    EXPECT_EQ(runner.runs, 1);
    // The menu command shows it all the same.
    app.OnHelpStartupDialog(runner);
    EXPECT_EQ(runner.runs, 2);
}

// The application copies its four levels into the dialog before it runs and takes them back on OK.
// The numbers in the first script are the application's own starting levels, as nothing here has
// set them before.
TEST_F(StartupAppTest, DataValidationExchangesTheFourLevels)
{
    ScriptedRunner<CImportSettingsDlg> unchanged([](CImportSettingsDlg& d) {
        EXPECT_EQ(d.m_nChecksumErrors, 50);
        EXPECT_EQ(d.m_nSyncErrors, 10);
        EXPECT_EQ(d.m_nTimeGapErrors, 500);
        EXPECT_EQ(d.m_nSnrErrors, 10);
        return true;
    });
    app.OnFileDataValidation(unchanged);
    EXPECT_EQ(unchanged.runs, 1);
    EXPECT_EQ(app.m_nChecksumErrorLevel, 50);

    // Shared by the Cancel and OK runs, so the two differ in nothing but the answer. The four
    // values are all different, which makes a mix-up between two fields show as a wrong number.
    auto change = [](CImportSettingsDlg& d) {
        d.m_nChecksumErrors = 1;
        d.m_nSyncErrors = 2;
        d.m_nTimeGapErrors = 3;
        d.m_nSnrErrors = 4;
    };
    ScriptedRunner<CImportSettingsDlg> cancel([&](CImportSettingsDlg& d) {
        change(d);
        return false;
    });
    app.OnFileDataValidation(cancel);
    // Still the starting level of 10, not the 4 typed in before Cancel.
    EXPECT_EQ(app.m_nSnrErrorLevel, 10);
    ScriptedRunner<CImportSettingsDlg> ok([&](CImportSettingsDlg& d) {
        change(d);
        return true;
    });
    app.OnFileDataValidation(ok);
    EXPECT_EQ(app.m_nChecksumErrorLevel, 1);
    EXPECT_EQ(app.m_nSyncErrorLevel, 2);
    EXPECT_EQ(app.m_nTimeGapErrorLevel, 3);
    EXPECT_EQ(app.m_nSnrErrorLevel, 4);
}

// ReadField reports whether the text was taken for the given control, and FormatField turns the
// stored value back into text. A negative number is accepted, while "1.5" is refused as a whole
// and not cut to 1. Empty text and an unknown control id are refused as well.
TEST(ImportSettingsModel, FieldsTakeIntegersOnly)
{
    CImportSettingsDlg dialog;
    struct Case {
        int id;
        const char* text;
        bool read;
        int value;
    } cases[] = {
        {CImportSettingsDlg::IDC_CHECKSUM_ERRORS, "75", true, 75},
        {CImportSettingsDlg::IDC_SYNC_ERRORS, "-3", true, -3},
        {CImportSettingsDlg::IDC_TIME_GAP_ERRORS, "1.5", false, 0},
        {CImportSettingsDlg::IDC_SNR_ERRORS, "ten", false, 0},
        {CImportSettingsDlg::IDC_SNR_ERRORS, "", false, 0},
        {1234, "5", false, 0},
    };
    // One dialog serves all the cases, so values accepted earlier stay in it while later cases
    // run.
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.ReadField(c.id, c.text), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(dialog.FormatField(c.id), std::to_string(c.value));
        }
    }
    // The refused "1.5" has left the time gap field at its initial 0.
    EXPECT_EQ(dialog.FormatField(CImportSettingsDlg::IDC_TIME_GAP_ERRORS), "0");
}

} // namespace
