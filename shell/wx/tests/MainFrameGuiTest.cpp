/*
 * Starts the whole program in every test and drives its main window as a user would, then compares
 * what the toolkit reports with the expected texts, positions and states. Commands go in as
 * wxEVT_MENU events, which the frame handles before ProcessEvent returns; PumpEvents() follows
 * where layout or painting has to catch up. Some checks read the window through Frame(), others
 * the program's side through theApp and its services, so both views of one state are compared.
 * Stop() ends a run and writes the settings, which a second Start() in the same test reads back.
 */
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/wx/WxTextProgressCtrl.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <set>

namespace {

TEST_F(ShellGuiTest, FirstStartShowsTheUntitledWorkspaceAndNoRecentPath)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "Brisel - [Untitled1] - v1.17.11");
    EXPECT_TRUE(Frame()->IsShown());
    EXPECT_EQ(theApp.GetRecentWorkspacePath(), "");
    EXPECT_NE(theApp.m_pWorkspaceDoc, nullptr);
    // The services have to hand out this window's own frame object: the progress tests below reach
    // the status bar only through them.
    EXPECT_EQ(theApp.Services().MainFrame().Get(), &Frame()->Frame());
    EXPECT_TRUE(m_notices.texts.empty());

    // New Workspace replaces the document and counts on.
    wxCommandEvent newWorkspace(wxEVT_MENU, ToWxId(ID_FILE_NEW));
    Frame()->GetEventHandler()->ProcessEvent(newWorkspace);
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "Brisel - [Untitled2] - v1.17.11");
    // A count of one shows that the first workspace was closed and not kept beside the new one.
    EXPECT_EQ(m_shell->DocManager().GetDocumentsVector().size(), 1u);
}

TEST_F(ShellGuiTest, MenusCarryTheirTextsAndUpdateStates)
{
    ASSERT_TRUE(Start());
    // Item texts, enabled states and check marks come from update handlers. Running them here by
    // hand makes the table below compare their present results instead of whatever the items held
    // when the menu was built.
    Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Asserted, not just expected, because the loop below asks for the label of each of the five
    // indices.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* titles[] = {"&File", "&Processing", "&View", "&Window", "&Help"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), titles[i]);

    struct Case {
        int id;
        const char* text;
        bool enabled;
        bool checked;
    };
    // One row per command with the state right after start: Import mode is on, and no data file is
    // loaded. The last column counts only for items that can carry a check mark; for the others it
    // is false and is not compared.
    const Case cases[] = {
        {ID_MODE_IMPORT, "Switch to Import mode", true, true},
        {ID_MODE_PROCESSING, "Switch to Processing mode", true, false},
        {ID_MODE_HISTORY, "Switch to History mode", true, false},
        {ID_WINDOW_SHOW_TABS, "&Show Tabs", false, true},
        {ID_FILE_NEW, "&New Workspace\tCtrl+N", true, false},
        {ID_FILE_OPEN, "&Open Workspace...\tCtrl+O", true, false},
        {ID_FILE_OPEN_DATA_FILE, "Open &Data File...", true, false},
        {ID_FILE_EXPORT_PROCESSED, "Expor&t Processed Data...", false, false}, // no processed file
        {ID_PROCESSING_SETTINGS, "&Settings...", false, false},
        {ID_HELP_FORUM, "Halvane &FAQ", true, false},
        {ID_HELP_STARTUP_DIALOG, "Startup &Dialog...", true, true},
        {ID_FILE_DATA_VALIDATION, "Data &Validation...", true, false},
        {ID_APP_ABOUT, "&About Brisel...", true, false},
        {ID_HELP_CONTENTS, "&Contents and Index\tF1", true, false},
        {ID_VIEW_TOOLBAR_STANDARD, "Standard", true, true},
        {ID_VIEW_TOOLBAR_DATA, "Data", true, true},
        {ID_VIEW_STATUS_BAR, "&Status Bar", true, true},
        {ID_WINDOW_AUTOHIDE_ALL, "A&uto Hide All", true, false}, // the Properties pane shows
    };
    for (const Case& c : cases) {
        wxMenuItem* item = bar->FindItem(ToWxId(c.id));
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetItemLabel().utf8_string(), c.text) << c.id;
        EXPECT_EQ(item->IsEnabled(), c.enabled) << c.id;
        // Asking a plain item for its check mark is an error in the toolkit, so the question is
        // put only to checkable ones.
        if (item->IsCheckable()) {
            EXPECT_EQ(item->IsChecked(), c.checked) << c.id;
        }
    }

    // Choosing a mode moves the check mark.
    wxCommandEvent history(wxEVT_MENU, ToWxId(ID_MODE_HISTORY));
    Frame()->GetEventHandler()->ProcessEvent(history);
    // The command changes only the mode. The marks follow at the next update, so without this
    // second pass the old mark would still be found on Import.
    Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->FindItem(ToWxId(ID_MODE_HISTORY))->IsChecked());
    EXPECT_FALSE(bar->FindItem(ToWxId(ID_MODE_IMPORT))->IsChecked());
}

TEST_F(ShellGuiTest, ToolbarsPaneAndStatusFieldsAreLaidOut)
{
    ASSERT_TRUE(Start());
    // GetPane() gives a reference to an empty pane when the name is unknown, never a null. IsOk()
    // therefore has to come before any field of the result is read.
    wxAuiManager& mgr = Frame()->Manager();
    wxAuiPaneInfo& standard = mgr.GetPane("Standard");
    wxAuiPaneInfo& data = mgr.GetPane("Data");
    ASSERT_TRUE(standard.IsOk());
    ASSERT_TRUE(data.IsOk());
    EXPECT_TRUE(standard.IsToolbar());
    EXPECT_EQ(standard.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(data.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(data.dock_row, standard.dock_row);
    // Both bars share one dock row, so their order shows only in the horizontal position: Data
    // stands to the right of Standard.
    EXPECT_GT(Frame()->DataBar()->GetPosition().x, Frame()->StandardBar()->GetPosition().x);
    // The two hidden buttons.
    EXPECT_EQ(Frame()->StandardBar()->FindTool(ToWxId(ID_FILE_LOAD_MEASUREMENT_PLAN)), nullptr);
    EXPECT_EQ(Frame()->DataBar()->FindTool(ToWxId(ID_DATA_SHOW_RAW_PINGS)), nullptr);
    EXPECT_NE(Frame()->StandardBar()->FindTool(ToWxId(ID_FILE_OPEN_DATA_FILE)), nullptr);
    EXPECT_NE(Frame()->DataBar()->FindTool(ToWxId(ID_DATA_PLAY)), nullptr);

    wxAuiPaneInfo& properties = mgr.GetPane("Properties");
    ASSERT_TRUE(properties.IsOk());
    EXPECT_EQ(properties.caption, "Properties");
    EXPECT_EQ(properties.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(properties.best_size, wxSize(250, 150));

    wxStatusBar* status = Frame()->GetStatusBar();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusText(0), "Halvane");
    // A width of -1 marks the field that takes the space left over by the fixed ones, here beside
    // two fields of 50 pixels.
    EXPECT_EQ(status->GetStatusWidth(1), -1);
    EXPECT_EQ(status->GetStatusWidth(2), 50);
    EXPECT_EQ(status->GetStatusWidth(3), 50);
    // This is the field in which the frame shows the help text of menu items. It must stay the
    // stretching one, also when a progress run shifts the indices.
    EXPECT_EQ(Frame()->GetStatusBarPane(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(status->GetStatusStyle(i), wxSB_FLAT);
}

// Hiding "Standard" moves "Data" to the start of the row; showing it again puts it back in
// front of "Data".
TEST_F(ShellGuiTest, HidingTheStandardToolbarMovesDataIntoItsPlace)
{
    ASSERT_TRUE(Start());
    wxAuiToolBar* standard = Frame()->StandardBar();
    wxAuiToolBar* data = Frame()->DataBar();
    const wxPoint start = standard->GetPosition();
    ASSERT_GT(data->GetPosition().x, start.x);
    // The events are pumped inside the helper because the bars get their new positions from a
    // layout, and the checks after each toggle read those positions.
    auto toggle = [this] {
        wxCommandEvent event(wxEVT_MENU, ToWxId(ID_VIEW_TOOLBAR_STANDARD));
        Frame()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    };
    toggle();
    EXPECT_FALSE(standard->IsShown());
    EXPECT_EQ(data->GetPosition(), start);
    toggle();
    EXPECT_TRUE(standard->IsShown());
    EXPECT_EQ(standard->GetPosition(), start);
    // GetRight() is the last pixel column inside the bar: a bar at x 2 with width 100 ends at 101.
    // Data may start there or later, so a gap between the bars is accepted.
    EXPECT_GE(data->GetPosition().x, standard->GetRect().GetRight());
}

// Each toolbar button shows a picture of the desktop's icon theme, one name per command, and
// has the command's item text (as its update rule rebuilds it) without mnemonic as its tip.
TEST_F(ShellGuiTest, ToolbarButtonsTakeThemeIconsAndTheItemTextAsTip)
{
    ASSERT_TRUE(Start());
    // Declared outside both loops so that a name used on one bar is also refused on the other.
    std::set<std::string> names;
    for (wxAuiToolBar* bar : {Frame()->StandardBar(), Frame()->DataBar()}) {
        for (size_t i = 0; i < bar->GetToolCount(); ++i) {
            wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
            // Separators have no command, so they have neither an icon name nor a tip to compare.
            if (tool->GetKind() == wxITEM_SEPARATOR)
                continue;
            const int id = FromWxId(tool->GetId());
            const char* icon = ToolIconName(id);
            ASSERT_NE(icon, nullptr) << id;
            EXPECT_TRUE(names.insert(icon).second) << icon << " twice";
            // The theme is asked directly as well as the button, so a name the theme lacks is
            // reported by that name.
            EXPECT_TRUE(wxArtProvider::GetBitmap(icon, wxART_TOOLBAR, wxSize(16, 16)).IsOk())
                << icon << " is not in the icon theme";
            EXPECT_TRUE(tool->GetBitmapBundle().IsOk()) << icon;
            // The text from the update rule wins and the menu's own text is the fallback.
            // Stripping removes the mnemonic sign and all from the tab on: "&New
            // Workspace\tCtrl+N" becomes "New Workspace".
            const CommandUpdate update = Frame()->Frame().Commands().Update(id);
            const std::string text = update.text ? *update.text : FindMenuText(id);
            EXPECT_EQ(tool->GetShortHelp().utf8_string(), wxStripMenuCodes(wxString::FromUTF8(text)).utf8_string());
        }
    }
    EXPECT_EQ(Frame()->StandardBar()->FindTool(ToWxId(ID_APP_ABOUT))->GetShortHelp(), "About Brisel...");
    EXPECT_EQ(Frame()->StandardBar()->FindTool(ToWxId(ID_FILE_NEW))->GetShortHelp(), "New Workspace");
}

TEST_F(ShellGuiTest, ProgressRunAddsTheBarFieldAndEndRemovesIt)
{
    ASSERT_TRUE(Start());
    wxStatusBar* status = Frame()->GetStatusBar();
    theApp.Services().MainFrame().Get()->BeginProgress("Reading raw profile data...  ");
    PumpEvents();
    ASSERT_EQ(status->GetFieldsCount(), 5);
    // The progress field goes in at index 1, so the stretching field moves to index 2 and the help
    // text has to move with it.
    EXPECT_EQ(status->GetStatusWidth(1), 300);
    EXPECT_EQ(Frame()->GetStatusBarPane(), 2);
    CTextProgressWnd* bar = Frame()->ProgressWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), status);
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(1, field));
    // The bar is a child of the status bar, so its rectangle and the field's are in the same
    // coordinates and can be compared directly.
    EXPECT_EQ(bar->GetRect(), field);

    // A value of 0 moves the bar on by one: eleven calls bring it to 11. The later 45 sets the
    // position itself, so the text reads 45% and not 56%.
    for (int i = 0; i < 11; ++i)
        ProgressCallback(theApp.Services(), 0);
    EXPECT_EQ(bar->Control().GetPos(), 11);
    ProgressCallback(theApp.Services(), 45);
    EXPECT_EQ(bar->Control().GetDisplayText(), "Reading raw profile data...  45%");

    theApp.Services().MainFrame().Get()->EndProgress();
    PumpEvents();
    EXPECT_EQ(status->GetFieldsCount(), 4);
    // The window is gone after EndProgress(), so the pointer taken above must not be used from
    // here on.
    EXPECT_EQ(Frame()->ProgressWindow(), nullptr);
    EXPECT_EQ(Frame()->GetStatusBarPane(), 1);
    ProgressCallback(theApp.Services(), 10); // no bar: nothing happens
}

// The control at 45 of 0..100 as the screen shows it (its client DC blitted to a memory DC):
// the bar in the highlight colour with window-coloured text, the rest in the button face with
// window-text text, and neither text colour on the other side.
TEST_F(ShellGuiTest, ProgressPixelsSplitTheTextColoursAtTheBarsEdge)
{
    ASSERT_TRUE(Start());
    // The row of wide letters makes a text long enough to lie on both sides of the bar's edge; a
    // short one could miss one of the colours counted below.
    theApp.Services().MainFrame().Get()->BeginProgress("MMMMMMMMMMMMMMMMMMMMMMMMMMMM  ");
    CTextProgressWnd* wnd = Frame()->ProgressWindow();
    ASSERT_NE(wnd, nullptr);
    // A fixed size makes the edge computable. The margin of one pixel on each side leaves 298 of
    // 300 pixels, and 298 * 45 / 100 gives 134 whole pixels. Starting at x 1, the bar ends at 134
    // and the rest begins at 135.
    wnd->SetSize(300, 20);
    wnd->SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS).Bold());
    PumpEvents();
    ProgressCallback(theApp.Services(), 45); // repaints at once
    ASSERT_EQ(wnd->GetClientSize(), wxSize(300, 20));

    auto colourOf = [](wxSystemColour c) { return wxSystemSettings::GetColour(c); };
    const wxColour highlight = colourOf(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour face = colourOf(wxSYS_COLOUR_BTNFACE);
    const wxColour window = colourOf(wxSYS_COLOUR_WINDOW);
    const wxColour windowText = colourOf(wxSYS_COLOUR_WINDOWTEXT);
    // All three channels must match exactly. Smoothed letter edges, which blend two colours,
    // therefore normally count as neither text colour.
    auto is = [&](const wxImage& im, int x, int y, const wxColour& c) {
        return im.GetRed(x, y) == c.Red() && im.GetGreen(x, y) == c.Green() && im.GetBlue(x, y) == c.Blue();
    };
    auto grab = [&] {
        wxBitmap bitmap(300, 20, 24);
        {
            // The inner block ends the memory DC before the bitmap is converted, since a bitmap
            // should not be read while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            wxClientDC client(wnd);
            dc.Blit(0, 0, 300, 20, &client, 0, 0);
        }
        return bitmap.ConvertToImage();
    };
    // The X server maps a new window in its own time; until then nothing shows on screen.
    wxImage image = grab();
    // Waits for the first pixel of the bar and the last one of the rest, for at most 1000 rounds
    // of 10 ms or more. Running out of rounds is no failure here; the pixel checks below then
    // report it.
    for (int attempt = 0; attempt < 1000 && !(is(image, 1, 1, highlight) && is(image, 298, 18, face)); ++attempt) {
        wxMilliSleep(10);
        PumpEvents();
        wnd->Repaint();
        image = grab();
    }
    // Bar x 1..134, rest 135..298.
    EXPECT_TRUE(is(image, 1, 1, highlight));
    EXPECT_TRUE(is(image, 134, 18, highlight));
    EXPECT_TRUE(is(image, 135, 1, face));
    EXPECT_TRUE(is(image, 298, 18, face));
    int windowInBar = 0, windowInRest = 0, textInBar = 0, textInRest = 0;
    // The ranges leave out the margin: rows 1 to 18 and columns 1 to 298.
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 299; ++x) {
            bool inBar = x < 135;
            if (is(image, x, y, window))
                ++(inBar ? windowInBar : windowInRest);
            if (is(image, x, y, windowText))
                ++(inBar ? textInBar : textInRest);
        }
    }
    // How many letter pixels have the pure colour depends on the font, so the right side only
    // needs some of them, while the wrong side must have none.
    EXPECT_GT(windowInBar, 0);
    EXPECT_EQ(windowInRest, 0);
    EXPECT_GT(textInRest, 0);
    EXPECT_EQ(textInBar, 0);

    // The one-pixel margin is never painted.
    wxBitmap drawn(300, 20, 24);
    {
        // Red stands for "not touched": the corners must keep it after painting, while the first
        // pixel inside the margin must have lost it.
        wxMemoryDC dc(drawn);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        wnd->PaintTo(dc);
    }
    wxImage painted = drawn.ConvertToImage();
    EXPECT_TRUE(is(painted, 0, 0, *wxRED));
    EXPECT_TRUE(is(painted, 299, 19, *wxRED));
    EXPECT_TRUE(is(painted, 1, 1, highlight));
    theApp.Services().MainFrame().Get()->EndProgress();
}

TEST_F(ShellGuiTest, HideTabsZeroesTheTabHeightAndAlignTopShowsThemOnTop)
{
    ASSERT_TRUE(Start());
    wxAuiNotebook* nb = Frame()->GetNotebook();
    ASSERT_NE(nb, nullptr);
    EXPECT_NE(nb->GetWindowStyleFlag() & wxAUI_NB_BOTTOM, 0);
    wxCommandEvent hide(wxEVT_MENU, ToWxId(ID_TAB_HIDE_TABS));
    Frame()->GetEventHandler()->ProcessEvent(hide);
    EXPECT_EQ(nb->GetTabCtrlHeight(), 0);
    EXPECT_FALSE(theApp.Services().MainFrame().Get()->AreTabsShown());
    // Only one command is sent, yet it has two effects: the tabs move to the top, and the tabs
    // hidden before come back.
    wxCommandEvent top(wxEVT_MENU, ToWxId(ID_TAB_ALIGN_TOP));
    Frame()->GetEventHandler()->ProcessEvent(top);
    EXPECT_NE(nb->GetTabCtrlHeight(), 0);
    EXPECT_NE(nb->GetWindowStyleFlag() & wxAUI_NB_TOP, 0);
    EXPECT_EQ(nb->GetWindowStyleFlag() & wxAUI_NB_BOTTOM, 0);
    EXPECT_TRUE(theApp.Services().MainFrame().Get()->AreTabsShown());
}

TEST_F(ShellGuiTest, ClosingWritesTheSettingsAndTheNextStartRestoresThem)
{
    ASSERT_TRUE(Start());
    Frame()->SetSize(120, 90, 700, 500);
    wxAuiManager& mgr = Frame()->Manager();
    mgr.GetPane("Data").Hide();
    // Hide() only marks the pane; Update() carries the change out on the screen.
    mgr.Update();
    wxCommandEvent processing(wxEVT_MENU, ToWxId(ID_MODE_PROCESSING));
    Frame()->GetEventHandler()->ProcessEvent(processing);
    PumpEvents();
    // Read back after the events have run, because a window manager may place the frame
    // differently from what was asked. The next start is compared with this real place.
    const wxRect placed = Frame()->GetRect();
    Stop();

    // Read only after Stop(), as closing the window is what writes these values.
    auto stored = ReadStoredSettings();
    long mode = -1;
    EXPECT_TRUE(stored->Read("/Settings/ViewMode", &mode));
    // Processing mode is stored as 1; the -1 set before would show that nothing was read.
    EXPECT_EQ(mode, 1);
    wxString text;
    EXPECT_TRUE(stored->Read("/Settings/Window Position", &text));
    EXPECT_NE(text.Find("w=700"), wxNOT_FOUND) << text;
    EXPECT_TRUE(stored->Read("/CommandBars/Standard", &text));
    EXPECT_NE(text.Find("name=Standard"), wxNOT_FOUND);
    // A hidden toolbar has an entry too, otherwise the next start could not know that it was
    // hidden.
    EXPECT_TRUE(stored->Read("/CommandBars/Data", &text));
    EXPECT_TRUE(stored->Read("/NormalLayout/Layout", &text));
    EXPECT_NE(text.Find("name=Properties"), wxNOT_FOUND);
    EXPECT_TRUE(stored->HasGroup("/Recent File List"));
    // The list has its first entry although this test opens no file, and it ends before a fifth.
    EXPECT_TRUE(stored->HasEntry("/Recent File List/file1"));
    EXPECT_FALSE(stored->HasEntry("/Recent File List/file5"));

    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->GetRect(), placed);
    EXPECT_EQ(Frame()->GetSize(), wxSize(700, 500));
    EXPECT_FALSE(Frame()->Manager().GetPane("Data").IsShown());
    EXPECT_TRUE(Frame()->Manager().GetPane("Standard").IsShown());
    EXPECT_EQ(theApp.Services().MainFrame().Get()->m_nViewMode, 1); // remembered, not applied
}

TEST_F(ShellGuiTest, AWorkspaceThatCannotBeOpenedEndsStartUpAfterItsMessage)
{
    // Start() reports the failure as false instead of leaving a window open, and the fixture
    // collects the message text, in which "\r" parts the path from the reason.
    EXPECT_FALSE(Start(std::string("/nowhere/site.qpw")));
    // The program's own message for a missing file, as a missing data file gets.
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"/nowhere/site.qpw\rFile not found."});
}

} // namespace
