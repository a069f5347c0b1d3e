/*
 * Builds the tables that tie a command id to the function that runs it and the function that tells
 * its menu state. The functions hold references to the application and the frame, so both must
 * outlive the table. Services, document and command host are looked up when a command runs or is
 * updated, not when the table is built, so they may be set or change afterwards. A command whose
 * dialog runner is null does nothing.
 */
#include "shell/MainFrameCommands.h"

#include "shell/AppCommands.h"
#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/MainFrame.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/SupportMail.h"
#include "workspace/ExportDialogModel.h"
#include "workspace/PelmiraGUIDoc.h"

#include <string>

namespace {

using Table = CCommandTable;

struct ModeCommand {
    int id;
    int mode;
};
// The modes must match the rows of the view mode table in MainFrame.cpp: ID_MODE_HISTORY sets 2,
// which minimises the raw windows and maximises the processed ones.
constexpr ModeCommand kModeCommands[] = {
    {ID_MODE_IMPORT, 0},
    {ID_MODE_PROCESSING, 1},
    {ID_MODE_HISTORY, 2},
};

struct TabCommand {
    int id;
    TabPosition position;
};
constexpr TabCommand kTabAlignments[] = {
    {ID_TAB_ALIGN_TOP, TAB_TOP},
    {ID_TAB_ALIGN_BOTTOM, TAB_BOTTOM},
    {ID_TAB_ALIGN_LEFT, TAB_LEFT},
    {ID_TAB_ALIGN_RIGHT, TAB_RIGHT},
};

CommandUpdate Enabled() { return Table::Enabled(); }
CommandUpdate Disabled() { return Table::Disabled(); }

void AddFileCommands(Table& t, CPelmiraGUIApp& app, CMainFrame& frame)
{
    // New passes no path, where the recent-file commands below pass the address of one.
    t.Add(ID_FILE_NEW, [&app] { app.OpenDocumentFile(nullptr); }, Enabled);
    t.Add(ID_FILE_OPEN, [&app] { app.OnFileOpen(); }, Enabled);
    t.Add(ID_FILE_SAVE_WORKSPACE, [&app] { app.OnFileSaveWorkspace(false); }, Enabled);
    t.Add(ID_FILE_SAVE_WORKSPACE_AS, [&app] { app.OnFileSaveWorkspace(true); }, Enabled);
    t.Add(ID_FILE_OPEN_DATA_FILE, [&app] { app.OnFileOpenDataFile(); },
          [&app] { return Table::EnabledIf(app.Services().Dialogs().Get() != nullptr); });
    // A plan can be loaded only when there are dialogs to ask with and the workspace document
    // already names a data file. The document pointer is tested before it is used.
    t.Add(ID_FILE_LOAD_MEASUREMENT_PLAN, [&app] { app.OnFileLoadMeasurementPlan(); }, [&app] {
        return Table::EnabledIf(app.Services().Dialogs().Get() && app.m_pWorkspaceDoc
                                && !app.m_pWorkspaceDoc->m_strDataFilePath.empty());
    });
    t.Add(ID_FILE_DATA_VALIDATION, [&app, &frame] {
        if (auto runner = frame.CommandHost().ImportSettingsRunner())
            app.OnFileDataValidation(*runner);
    }, Enabled);
    // The exports work on the workspace document; the processed one once a run made its file.
    for (const bool processed : {false, true}) {
        // The flag is captured by value, since the loop variable is gone when the command runs.
        // One body serves both exports.
        t.Add(processed ? ID_FILE_EXPORT_PROCESSED : ID_FILE_EXPORT_RAW, [&app, &frame, processed] {
            // The raw export is enabled even without a document, so the missing document has to be
            // caught here.
            CPelmiraGUIDoc* doc = app.m_pWorkspaceDoc;
            if (!doc)
                return;
            auto runner = frame.CommandHost().ExportDialogRunner();
            if (!runner)
                return;
            if (processed)
                doc->ExportProcessedData(*runner);
            else
                doc->ExportRawData(*runner);
        }, [&app, processed] {
            // Raw gives true at once; processed also needs a document whose m_bProcessedFile is
            // set.
            return Table::EnabledIf(!processed || (app.m_pWorkspaceDoc && app.m_pWorkspaceDoc->m_bProcessedFile));
        });
    }
    // A window that prints answers for itself.
    t.Add(ID_FILE_PRINT, nullptr, Disabled);
    t.Add(ID_FILE_PRINT_SETUP, [&app] { app.OnFilePrintSetup(); },
          [&app] { return Table::EnabledIf(app.Services().Dialogs().Get() != nullptr); });
    for (int i = 0; i < CPelmiraGUIApp::kRecentFileCount; ++i) {
        // The ids must run on without a gap from ID_FILE_MRU_FILE1: the entry with i = 3 has that
        // id plus 3 and asks for recent file 3, counted from 0.
        t.Add(ID_FILE_MRU_FILE1 + i, [&app, i] {
            // Without a host the path is empty, as for an unused entry, and the command does
            // nothing.
            std::string path = app.Services().Host() ? app.Services().Host()->GetRecentFile(static_cast<size_t>(i)) : "";
            if (!path.empty())
                app.OpenDocumentFile(&path);
        }, Enabled);
    }
    t.Add(ID_APP_EXIT, [&frame] { frame.CommandHost().CloseFrame(); }, Enabled);
}

void AddProcessingCommands(Table& t, CPelmiraGUIApp& app, CMainFrame& frame)
{
    // The data window runs these; here only "&Settings..." says when it is there: on a data
    // window (not a web page) of a set that is not averaged.
    t.Add(ID_PROCESSING_SETTINGS, nullptr, [&app, &frame] {
        // No active window and an active web page both give false here, which disables the
        // settings command whatever the document holds.
        const bool dataWindow = frame.HasActiveChild() && !frame.IsActiveChildWebPage();
        return Table::EnabledIf(dataWindow && app.m_pWorkspaceDoc && !app.m_pWorkspaceDoc->m_bAveragedFile);
    });
    for (int id : {ID_PROCESSING_START, ID_PROCESSING_PREVIEW, ID_VIEW_SETTINGS})
        t.Add(id, nullptr, Disabled);
}

void AddViewCommands(Table& t, CMainFrame& frame)
{
    for (int id : {ID_VIEW_TOOLBAR_STANDARD, ID_VIEW_TOOLBAR_DATA}) {
        t.Add(id, [&frame, id] {
            IMainFrameCommandHost& host = frame.CommandHost();
            // The shown state is read from the host for the toggle and for the check mark alike;
            // no copy is kept here that could differ from it.
            host.ShowToolbar(id, !host.IsToolbarShown(id));
        }, [&frame, id] { return Table::Checked(true, frame.CommandHost().IsToolbarShown(id)); });
    }
    t.Add(ID_VIEW_TOOLBAR_CUSTOMIZE, nullptr, Disabled);
    t.Add(ID_VIEW_STATUS_BAR, [&frame] {
        IMainFrameCommandHost& host = frame.CommandHost();
        host.ShowStatusBar(!host.IsStatusBarShown());
    }, [&frame] { return Table::Checked(true, frame.CommandHost().IsStatusBarShown()); });
    t.Add(ID_VIEW_PROPERTIES, [&frame] { frame.CommandHost().ShowPropertiesPane(); }, Enabled);
    t.Add(ID_VIEW_HELP_PANE, [&frame] { frame.CommandHost().ShowHelpPane(); }, Enabled);
    for (const ModeCommand& c : kModeCommands) {
        t.Add(c.id, [&frame, mode = c.mode] {
            // The mode is stored first because SetViewMode takes it from the member. The check
            // marks compare with the same member, so at most one of the three modes is checked.
            frame.m_nViewMode = mode;
            frame.SetViewMode();
        }, [&frame, mode = c.mode] { return Table::Checked(true, frame.m_nViewMode == mode); });
    }
    for (int id : {ID_THEME_1, ID_THEME_2, ID_THEME_3})
        t.Add(id, [&frame, id] { frame.SelectTheme(id); }, Enabled);
    t.Add(ID_CUSTOMIZE, [&frame] { frame.CommandHost().ShowCustomizeSheet(); }, Enabled);
}

void AddWindowCommands(Table& t, CMainFrame& frame)
{
    // A data window answers New Window itself; here it opens another window of a web page.
    t.Add(ID_WINDOW_NEW, [&frame] { frame.CommandHost().OpenNewWebPageWindow(); },
          [&frame] { return Table::EnabledIf(frame.HasActiveChild()); });
    t.Add(ID_WINDOW_AUTOHIDE_ALL, [&frame] { frame.CommandHost().AutoHideAll(); },
          [&frame] { return Table::EnabledIf(frame.CommandHost().CanAutoHideAny()); });
    // The list brings back windows a view mode minimised, when no window is active too.
    t.Add(ID_WINDOW_MORE_WINDOWS, [&frame] { frame.CommandHost().ShowWindowList(); },
          [&frame] { return Table::EnabledIf(frame.HasChildWindows()); });
    // The toggle is available only with an active window, while the tab menu's own hide command
    // below stays enabled.
    t.Add(ID_WINDOW_SHOW_TABS, [&frame] { frame.ShowTabs(!frame.AreTabsShown()); },
          [&frame] { return Table::Checked(frame.HasActiveChild(), frame.AreTabsShown()); });

    // The tab menu; "&Activate View" and "Close Document" have no effect.
    t.Add(ID_TAB_ACTIVATE_VIEW, [] {}, Enabled);
    t.Add(ID_TAB_CLOSE_DOCUMENT, [] {}, Enabled);
    t.Add(ID_TAB_HIDE_TABS, [&frame] { frame.ShowTabs(false); }, Enabled);
    for (const TabCommand& c : kTabAlignments) {
        // GetTabPosition gives a single position, so exactly one of the four alignments is
        // checked, also while the tabs are hidden.
        t.Add(c.id, [&frame, position = c.position] { frame.SetTabAlignment(position); },
              [&frame, position = c.position] { return Table::Checked(true, frame.GetTabPosition() == position); });
    }
}

void AddHelpCommands(Table& t, CPelmiraGUIApp& app, CMainFrame& frame)
{
    for (int id : {ID_HELP_CONTENTS, ID_HELP_SEARCH_TAB, ID_HELP_FINDER, ID_DEFAULT_HELP})
        t.Add(id, [&frame] { frame.CommandHost().OpenHelpContents(); }, Enabled);
    t.Add(ID_HELP_SEARCH, [] {}, Enabled); // no effect
    t.Add(ID_HELP, [&frame] { frame.CommandHost().ShowActiveWindowHelp(); }, Enabled);
    t.Add(ID_CONTEXT_HELP, [&frame] { frame.CommandHost().RunContextHelp(); }, Enabled);

    // The commands that need the launcher share this test. They copy it, because this local is
    // gone once the table is built; the copy still refers to the application itself.
    const auto launcherSet = [&app] { return Table::EnabledIf(app.Services().Launcher().Get() != nullptr); };
    for (int id : {ID_HELP_ONLINE_SUPPORT, ID_HELP_HOME_PAGE})
        t.Add(id, [&app, id] { app.OnHelpWebPage(id); }, launcherSet);
    // The maker's FAQ page is its forum while a window is active.
    t.Add(ID_HELP_FORUM, [&app] { app.OnHelpWebPage(ID_HELP_FORUM); }, [&frame, launcherSet] {
        // Only the text is changed, so the launcher still decides whether the command is enabled.
        CommandUpdate update = launcherSet();
        update.text = frame.HasActiveChild() ? "Halvane &Forum" : "Halvane &FAQ";
        return update;
    });
    t.Add(ID_HELP_RELEASE_NOTES, [&app] { app.OnHelpReleaseNotes(); }, launcherSet);
    // The false means that the dialog runs on request even when it is switched off for start-up.
    t.Add(ID_HELP_STARTUP_DIALOG, [&app, &frame] { RunStartupDialog(app, frame.CommandHost(), false); }, [&app] {
        // Without settings the command is disabled, and the null test keeps the second argument
        // from using the pointer.
        ISettingsStore* settings = app.Services().Settings().Get();
        // Checked while the start-up dialog shows at start-up ("StartUp" 0 or missing).
        return Table::Checked(settings != nullptr, settings && CFathomixStartupDlg::ShowsAtStartup(*settings));
    });
    t.Add(ID_HELP_TECHNICAL_SUPPORT, [&app, &frame] {
        if (auto runner = frame.CommandHost().MailRunner())
            app.OnHelpTechnicalSupport(*runner);
    }, [&app] {
        // The application fills in the whole update, so the rules for this command are kept there.
        CommandUpdate update;
        app.UpdateSupportMailCommandUI(update);
        return update;
    });
    t.Add(ID_TIP_OF_THE_DAY, [&app] { app.OnTipOfTheDay(); }, [&app] {
        ISettingsStore* settings = app.Services().Settings().Get();
        // The command needs the dialogs, but its check mark comes from the settings. The default
        // is 1, so tips count as switched on until a 0 is stored, and as off when there are no
        // settings.
        return Table::Checked(app.Services().Dialogs().Get() != nullptr,
                              settings && settings->ReadInt(appcmd::kTipsSection, appcmd::kTipsStartUp, 1) != 0);
    });
    t.Add(ID_APP_ABOUT, [&frame] { frame.CommandHost().ShowAboutBox(); }, [&app] {
        CommandUpdate update = Enabled();
        // The name is read at each update, so a changed application name shows in the menu.
        update.text = "&About " + app.m_strAppName + "...";
        return update;
    });
}

} // namespace

// The helpers may only store references to the frame and must not call it: its constructor calls
// this function before the frame is complete.
CCommandTable MainFrameCommands(CPelmiraGUIApp& app, CMainFrame& frame)
{
    CCommandTable table;
    AddFileCommands(table, app, frame);
    AddProcessingCommands(table, app, frame);
    AddViewCommands(table, frame);
    AddWindowCommands(table, frame);
    AddHelpCommands(table, app, frame);
    return table;
}

// With onlyWhenEnabled the application first decides whether the dialog is due; otherwise it runs
// in any case. Either way the result is a command id, or 0 for nothing to do.
void RunStartupDialog(CPelmiraGUIApp& app, IMainFrameCommandHost& host, bool onlyWhenEnabled)
{
    auto runner = host.StartupDialogRunner();
    if (!runner)
        return;
    const int next = onlyWhenEnabled ? app.RunStartupDialogIfEnabled(*runner) : app.OnHelpStartupDialog(*runner);
    // The chosen command is sent only after the dialog call has returned, and goes through the
    // host like a command from a menu.
    if (next != 0)
        host.SendCommand(next);
}

// Each entry keeps its own copy of activate, so whatever that function refers to must outlive the
// table.
CCommandTable WindowListCommands(const std::function<void(size_t index)>& activate)
{
    CCommandTable table;
    // All nine ids are always present, however many windows are open, so activate must cope with
    // an index past the last window. The item "&3" has the first id plus 2 and calls activate(2).
    for (size_t i = 0; i < kWindowListSize; ++i)
        table.Add(kWindowListFirstId + static_cast<int>(i), [activate, i] { activate(i); }, Table::Enabled);
    return table;
}
