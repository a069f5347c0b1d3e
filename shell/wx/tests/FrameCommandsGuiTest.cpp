// The frames' commands in the running shell: the window list, the customise sheet over the
// main frame's and a data window's toolbars (kept across a restart), the context help and F1
// in a dialog, the web page's settings rule, New Window and print.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "shell/ChildFrame.h"
#include "shell/Commands.h"
#include "shell/CommandBars.h"
#include "shell/HtmlPageDoc.h"
#include "charts/wx/tests/ModalScript.h"
#include "shell/wx/DataWindowList.h"
#include "shell/wx/WxCommandBars.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxFathomixStartupDlg.h"
#include "charts/PEContourView.h"
#include "charts/wx/ChartViewHost.h"
#include "shell/wx/WxHelp.h"
#include "shell/wx/WxHtmlPage.h"
#include "shell/wx/WxLauncher.h"
#include "shell/wx/WxWindowListDlg.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/aui/auibar.h>
#include <wx/aui/tabmdi.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using commandbars::CCustomizeSheet;

namespace {

using datafiles::DataFolder;

// Adds to the shell fixture the ways these tests look at the running frame: its data windows, the
// help window's page, web pages and the state of a menu item.
class FrameCommandsGuiTest : public ShellGuiTest {
protected:
    // Lists the data windows in the order of datawindows::All. Other children, such as web pages,
    // fail the cast and are left out, so indices here can differ from those of the full list.
    std::vector<CChildFrameWx*> DataFrames()
    {
        std::vector<CChildFrameWx*> frames;
        for (wxAuiMDIChildFrame* child : datawindows::All(*Frame()))
            if (auto* f = dynamic_cast<CChildFrameWx*>(child))
                frames.push_back(f);
        return frames;
    }
    // The page the help window shows; "" while it shows none.
    wxString HelpPage()
    {
        // The controller, its frame and the help window inside it may each be missing, and a
        // closed help window may merely be hidden. Each of these counts as no page.
        wxHtmlHelpController* help = Frame()->HelpController();
        wxHtmlHelpFrame* frame = help ? help->GetFrame() : nullptr;
        if (!frame || !frame->IsShown() || !frame->GetHelpWindow())
            return {};
        return frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    }
    void CloseHelp()
    {
        // Closing is forced and the events are pumped, so HelpPage gives "" afterwards and the
        // next check cannot pass on a page left from the one before.
        if (wxHtmlHelpController* help = Frame()->HelpController())
            if (wxHtmlHelpFrame* frame = help->GetFrame())
                frame->Close(true);
        PumpEvents();
    }
    // A web page in a tab of its own, as a workspace's record makes one.
    CHtmlPageDoc* OpenWebPage()
    {
        // The template makes the document together with its window; pumping the events lets the
        // new tab settle before a test asks which child is active.
        auto* page = dynamic_cast<CHtmlPageDoc*>(theApp.m_pHtmlPageTemplate->CreateObject());
        PumpEvents();
        return page;
    }
    CHtmlPageWxDoc* WebPageWxDoc()
    {
        // The first web page document is returned, or null if there is none. The tests open one
        // page at most, so there is no choice to make.
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            if (auto* w = dynamic_cast<CHtmlPageWxDoc*>(d))
                return w;
        return nullptr;
    }
    bool MenuItemEnabled(int id)
    {
        // The state is worked out by update events, which are forced here; otherwise the item
        // could still show what was true before the last step. An item that is not in the menu bar
        // counts as disabled.
        Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = Frame()->GetMenuBar()->FindItem(ToWxId(id));
        return item && item->IsEnabled();
    }
    // The tests that load data files call this as their last step, before the fixture ends the
    // shell.
    void ForgetWorkspaceChanges() { ForgetModifications(m_shell->DocManager()); }
};

// ---- More Windows ----

void SelectRow(wxListBox& list, int row, wxEventType type)
{
    // The selection and the event are separate because setting a selection in code sends none. The
    // caller picks the type, so one helper serves for a choice and for a double click.
    list.SetSelection(row);
    wxCommandEvent e(type, list.GetId());
    e.SetInt(row);
    e.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(e);
}

void Press(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    // An event sent by hand would reach the handler of a greyed button as well, so the button must
    // be enabled first. A failed ASSERT leaves this helper and not the calling test.
    ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

TEST_F(FrameCommandsGuiTest, MoreWindowsListsEveryWindowAndActivatesTheChosenOne)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(MenuItemEnabled(ID_WINDOW_MORE_WINDOWS)) << "no window to list";
    DataFolder folder;
    // This file opens two data windows; with the web page below that makes the three children.
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("WAVES.skq", datafiles::WaveAndProfileFile(3))));
    PumpEvents();
    ASSERT_NE(OpenWebPage(), nullptr);
    const std::vector<wxAuiMDIChildFrame*> children = datawindows::All(*Frame());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_TRUE(MenuItemEnabled(ID_WINDOW_MORE_WINDOWS));
    // The window opened last is the active one, which is where the first case starts.
    ASSERT_EQ(Frame()->GetActiveChild(), children[2]);

    // One way of leaving the window list: what is done in the dialog and which child has to be
    // active once it has closed.
    struct Case {
        const char* what;
        std::function<void(CWindowListDlgWx&)> act;
        wxAuiMDIChildFrame* activeAfter;
    };
    const Case cases[] = {
        {"Activate", [](CWindowListDlgWx& d) {
             SelectRow(*d.List(), 0, wxEVT_LISTBOX);
             Press(d.ActivateButton());
         }, children[0]},
        {"a double click", [](CWindowListDlgWx& d) { SelectRow(*d.List(), 1, wxEVT_LISTBOX_DCLICK); }, children[1]},
        {"Cancel", [](CWindowListDlgWx& d) {
             // Another row is chosen before cancelling, so the case would fail if a mere selection
             // already activated a window.
             SelectRow(*d.List(), 2, wxEVT_LISTBOX);
             d.EndModal(wxID_CANCEL);
         }, children[1]},
    };
    // The active window is carried from case to case: it goes from children[2] to children[0],
    // then to children[1], and Cancel leaves it there.
    wxAuiMDIChildFrame* active = children[2];
    for (const Case& c : cases) {
        std::vector<std::string> listed;
        // Neither a row nor wxNOT_FOUND, which is -1, so a script that did not run cannot be taken
        // for an answer of the list.
        int chosen = -2;
        // The script is set up before the command, because the command opens the dialog modally
        // and returns only after the script has closed it.
        ModalScript<CWindowListDlgWx> script({[&](CWindowListDlgWx& d) {
            EXPECT_EQ(d.GetTitle(), "Windows");
            for (unsigned i = 0; i < d.List()->GetCount(); ++i)
                listed.push_back(d.List()->GetString(i).utf8_string());
            chosen = d.List()->GetSelection();
            c.act(d);
        }});
        Command(ID_WINDOW_MORE_WINDOWS);
        PumpEvents();
        EXPECT_EQ(script.Steps(), 1u) << c.what;
        // The sizes are compared with ASSERT since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(listed.size(), children.size()) << c.what;
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(listed[i], children[i]->GetTitle().utf8_string()) << c.what;
        // The position of the active child in the window order is the row expected: children[2]
        // gives 2 in the first case, children[0] gives 0 in the second.
        EXPECT_EQ(chosen, std::find(children.begin(), children.end(), active) - children.begin())
            << c.what << ": the active window comes chosen";
        EXPECT_EQ(Frame()->GetActiveChild(), c.activeAfter) << c.what;
        active = Frame()->GetActiveChild();
    }
    ForgetWorkspaceChanges();
}

// ---- The customise sheet ----

void ChooseCategory(CCustomizeSheetWx& sheet, const wxString& name)
{
    wxListBox* list = sheet.CategoryList();
    // A missing name stops the helper before the selection; without the check, wxNOT_FOUND would
    // be passed on as a row.
    const int row = list->FindString(name);
    ASSERT_NE(row, wxNOT_FOUND) << name;
    SelectRow(*list, row, wxEVT_LISTBOX);
}

void ChooseListRow(wxListCtrl* list, long row)
{
    // The lower bound also catches the -1 that a failed search by ChooseCommand hands over.
    ASSERT_GE(row, 0);
    ASSERT_LT(row, list->GetItemCount());
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The event is sent by hand as well, so the sheet hears of the choice even if the row was
    // selected before.
    wxListEvent e(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    e.SetIndex(row);
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
}

void ChooseCommand(CCustomizeSheetWx& sheet, const wxString& text)
{
    // A start of -1 searches from the top of the list. The category must have been chosen first,
    // as the list shows the commands of that category.
    const long row = sheet.CommandList()->FindItem(-1, text);
    ChooseListRow(sheet.CommandList(), row);
}

void ChooseToolbar(CCustomizeSheetWx& sheet, const wxString& title)
{
    // Choosing a toolbar changes which buttons the sheet lists and edits, so it comes before
    // adding, removing or resetting.
    wxChoice* choice = sheet.ToolbarChoice();
    const int row = choice->FindString(title);
    ASSERT_NE(row, wxNOT_FOUND) << title;
    choice->SetSelection(row);
    wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
    e.SetInt(row);
    e.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(e);
}

wxPoint RowPoint(wxListCtrl& list, long row)
{
    wxRect rect;
    EXPECT_TRUE(list.GetItemRect(row, rect));
    // Four pixels in from the left edge and halfway down the row: a point inside the row for the
    // drop test, whatever the row height is.
    return rect.GetTopLeft() + wxPoint(4, rect.height / 2);
}

// Whether a picture shows anything (a blank one is transparent throughout).
bool ShowsSomething(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    // Without an alpha channel nothing can be transparent, so the picture counts as showing
    // something.
    if (!image.HasAlpha())
        return true;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) > 0)
                return true;
    return false;
}

TEST_F(FrameCommandsGuiTest, TheCustomiseSheetPutsACommandOnDataWhichComesBackAfterARestart)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(MenuItemEnabled(ID_CUSTOMIZE));
    wxAuiToolBar* data = Frame()->DataBar();
    // The command must not be there at first, or finding it later would prove nothing.
    ASSERT_EQ(data->FindTool(ToWxId(ID_FILE_EXPORT_RAW)), nullptr);
    // The number of buttons and the width of the pane are taken before the change, to be compared
    // with while the sheet is open and after it has closed.
    const size_t tools = data->GetToolCount();
    const int width = Frame()->Manager().GetPane("Data").best_size.x;

    ModalScript<CCustomizeSheetWx> script({
        [&](CCustomizeSheetWx& s) {
            EXPECT_EQ(s.GetTitle(), "Customize");
            std::vector<wxString> categories;
            for (unsigned i = 0; i < s.CategoryList()->GetCount(); ++i)
                categories.push_back(s.CategoryList()->GetString(i));
            // The order counts too: the command groups come first, then the list of everything and
            // the two menu entries.
            EXPECT_EQ(categories, (std::vector<wxString>{"File", "Processing", "View", "Window", "Help",
                                                         "All Commands", "Built-in Menus", "New Menu"}));
            ChooseCategory(s, "File");
            // The commands show with their pictures.
            const long row = s.CommandList()->FindItem(-1, "Export Raw Data...");
            ASSERT_GE(row, 0);
            wxImageList* images = s.CommandList()->GetImageList(wxIMAGE_LIST_SMALL);
            ASSERT_NE(images, nullptr);
            wxListItem item;
            item.SetId(row);
            // Only the picture's index is asked for; it leads to the bitmap in the list's image
            // list. The same item is used again below with another row.
            item.SetMask(wxLIST_MASK_IMAGE);
            ASSERT_TRUE(s.CommandList()->GetItem(item));
            EXPECT_TRUE(ShowsSomething(images->GetBitmap(item.GetImage())));
            const long plain = s.CommandList()->FindItem(-1, "Save Workspace As...");
            item.SetId(plain);
            ASSERT_TRUE(s.CommandList()->GetItem(item));
            // A command without a picture still has an entry in the image list, but one that is
            // transparent throughout.
            EXPECT_FALSE(ShowsSomething(images->GetBitmap(item.GetImage()))) << "a command without a picture";

            ChooseToolbar(s, "Data");
            ChooseCommand(s, "Export Raw Data...");
            Press(s.Button(CCustomizeSheetWx::ID_ADD));
            // On the toolbar at once, at the end of the list, and the pane widens.
            EXPECT_NE(data->FindTool(ToWxId(ID_FILE_EXPORT_RAW)), nullptr);
            EXPECT_GT(Frame()->Manager().GetPane("Data").best_size.x, width);
            EXPECT_EQ(s.ButtonList()->GetItemText(s.ButtonList()->GetItemCount() - 1), "Export Raw Data...");
            // A drop of a command before the first button.
            ChooseCommand(s, "Export Processed Data...");
            const int command = s.Model().GetCommand();
            // The payload is the text that a drag would carry. Dropped on the first row, the
            // command goes in front of it and becomes tool 0.
            EXPECT_TRUE(s.DropOnButtons(s.CommandPayload(command), RowPoint(*s.ButtonList(), 0)));
            EXPECT_EQ(data->FindToolByIndex(0)->GetId(), ToWxId(ID_FILE_EXPORT_PROCESSED));
            // Text that did not come from the sheet is refused and leaves the toolbar alone.
            EXPECT_FALSE(s.DropOnButtons("some other program's text", wxPoint(1, 1)));
            // Dragged back onto the commands: off the toolbar.
            EXPECT_TRUE(s.DropOnCommands(s.RowPayload(0)));
            // Row 0 was the command dropped a moment ago. With it gone, the toolbar's original
            // first button is row 0 again, which is the one removed next.
            EXPECT_EQ(data->FindTool(ToWxId(ID_FILE_EXPORT_PROCESSED)), nullptr);
            // Remove the first button of the toolbar.
            ChooseListRow(s.ButtonList(), 0);
            Press(s.Button(CCustomizeSheetWx::ID_REMOVE));
            EXPECT_EQ(data->FindTool(ToWxId(ID_DATA_FIRST)), nullptr);
            // Reset is available once the toolbar differs from its first layout, and it is greyed
            // again after it has been used, as the second script checks.
            EXPECT_TRUE(s.Button(CCustomizeSheetWx::ID_RESET)->IsEnabled());
            s.EndModal(wxID_CLOSE);
        },
    });
    Command(ID_CUSTOMIZE);
    PumpEvents();
    ASSERT_EQ(script.Steps(), 1u);
    // Export Raw Data was added and the first button removed, while the processed export came and
    // went, so the count is back where it began.
    EXPECT_EQ(data->GetToolCount(), tools); // one button more, one less

    Stop();
    ASSERT_TRUE(Start());
    // The restart builds a new frame, so the toolbar is fetched again; the pointer from before
    // belonged to the frame that was closed.
    data = Frame()->DataBar();
    ASSERT_NE(data->FindTool(ToWxId(ID_FILE_EXPORT_RAW)), nullptr) << "the layout came back at start-up";
    EXPECT_EQ(data->FindTool(ToWxId(ID_DATA_FIRST)), nullptr);
    // A button of the toolbar that was not customised, to show that loading the saved layout left
    // it alone.
    EXPECT_NE(Frame()->StandardBar()->FindTool(ToWxId(ID_FILE_OPEN_DATA_FILE)), nullptr);

    // Reset gives "Data" its first buttons; the next start shows them.
    ModalScript<CCustomizeSheetWx> reset({[&](CCustomizeSheetWx& s) {
        ChooseToolbar(s, "Data");
        // Pressing Reset works on the toolbar chosen in the sheet, so "Data" has to be chosen
        // first here too.
        Press(s.Button(CCustomizeSheetWx::ID_RESET));
        EXPECT_FALSE(s.Button(CCustomizeSheetWx::ID_RESET)->IsEnabled());
        s.EndModal(wxID_CLOSE);
    }});
    Command(ID_CUSTOMIZE);
    PumpEvents();
    EXPECT_EQ(data->FindTool(ToWxId(ID_FILE_EXPORT_RAW)), nullptr);
    EXPECT_NE(data->FindTool(ToWxId(ID_DATA_FIRST)), nullptr);
    EXPECT_EQ(data->FindTool(ToWxId(ID_DATA_SHOW_RAW_PINGS)), nullptr) << "reset leaves Show Raw Pings out";
    // The second restart shows that the reset was saved as well, and not just applied to the open
    // window.
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_NE(Frame()->DataBar()->FindTool(ToWxId(ID_DATA_FIRST)), nullptr);
    EXPECT_EQ(Frame()->DataBar()->FindTool(ToWxId(ID_FILE_EXPORT_RAW)), nullptr);
}

TEST_F(FrameCommandsGuiTest, AMenuButtonShowsItsMenuAndItsCommandsRun)
{
    ASSERT_TRUE(Start());
    ModalScript<CCustomizeSheetWx> script({[&](CCustomizeSheetWx& s) {
        // "Standard" is the toolbar that CommandBars lists as bar 0, which is where the checks
        // below look.
        ChooseToolbar(s, "Standard");
        ChooseCategory(s, "Built-in Menus");
        ChooseCommand(s, "View");
        // A built-in menu is added like a command and becomes one button that shows the whole
        // menu.
        Press(s.Button(CCustomizeSheetWx::ID_ADD));
        ChooseCategory(s, "New Menu");
        ChooseCommand(s, "New Menu");
        Press(s.Button(CCustomizeSheetWx::ID_ADD));
        // With the new menu's row chosen, commands go into it.
        ChooseCategory(s, "View");
        // The choice of row matters: adding the new menu left it chosen, so this command goes
        // inside it and does not become a button of its own.
        ChooseCommand(s, "Switch to History mode");
        Press(s.Button(CCustomizeSheetWx::ID_ADD));
        s.EndModal(wxID_CLOSE);
    }});
    Command(ID_CUSTOMIZE);
    PumpEvents();
    const commandbars::BarItems& items = Frame()->CommandBars().Bar(0).items;
    ASSERT_GE(items.size(), 2u);
    // The two menus were added at the end in this order, so View is last but one and the new menu
    // is last.
    EXPECT_EQ(items[items.size() - 2], commandbars::BarItem::BuiltinMenu(2));
    EXPECT_EQ(items.back().commands, std::vector<int>{ID_MODE_HISTORY});
    wxAuiToolBar* bar = Frame()->StandardBar();
    // A menu button has no command of its own; its id is made from its position among the
    // toolbar's items.
    const int menuId = MenuButtonId(items.size() - 1);
    ASSERT_NE(bar->FindTool(menuId), nullptr);
    // The new menu holds the command; choosing it from the menu runs it.
    std::unique_ptr<wxMenu> menu(MenuOfItem(items.back(), [](int id) { return std::to_string(id); }));
    // The menu is built from the saved item without opening it on screen. It is attached to no
    // menu bar, so the unique_ptr has to delete it.
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->FindItem(ToWxId(ID_MODE_HISTORY)), nullptr);
    std::unique_ptr<wxMenu> view(MenuOfItem(items[items.size() - 2], {}));
    ASSERT_NE(view, nullptr);
    // The Customize command is part of the View menu, which tells that the menu was filled with
    // its real content.
    EXPECT_NE(view->FindItem(ToWxId(ID_CUSTOMIZE)), nullptr);
    wxCommandEvent chosen(wxEVT_MENU, ToWxId(ID_MODE_HISTORY));
    // The event is given to the toolbar and not to the frame: command events travel up to the
    // parent windows, and that is how a choice from the button's menu arrives at the frame.
    bar->GetEventHandler()->ProcessEvent(chosen);
    // The history command puts the frame's view mode to 2, so the value shows that the command
    // ran.
    EXPECT_EQ(Frame()->Frame().m_nViewMode, 2);
}

TEST_F(FrameCommandsGuiTest, ADataWindowCustomisesItsOwnToolbars)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    ASSERT_EQ(DataFrames().size(), 1u);
    CChildFrameWx* frame = DataFrames()[0];
    wxAuiToolBar* current = frame->Toolbar(0);
    // The button about to be removed, by its id, is there beforehand. It is the first row in the
    // sheet's list for "Current".
    ASSERT_NE(current->FindTool(ToWxId(32968)), nullptr);
    std::vector<wxString> bars;
    ModalScript<CCustomizeSheetWx> script({[&](CCustomizeSheetWx& s) {
        // The names are kept and compared after the dialog has closed. The main frame's toolbars
        // must not be among them.
        for (unsigned i = 0; i < s.ToolbarChoice()->GetCount(); ++i)
            bars.push_back(s.ToolbarChoice()->GetString(i));
        ChooseToolbar(s, "Current");
        ChooseListRow(s.ButtonList(), 0);
        Press(s.Button(CCustomizeSheetWx::ID_REMOVE));
        ChooseCategory(s, "All Commands");
        // The list of all commands puts a group before the name. On the toolbar the same command
        // is labelled "Direction", as checked below.
        ChooseCommand(s, "Profile: Direction");
        Press(s.Button(CCustomizeSheetWx::ID_ADD));
        s.EndModal(wxID_CLOSE);
    }});
    // The menu's command reaches the active data window first.
    Command(ID_CUSTOMIZE);
    PumpEvents();
    ASSERT_EQ(script.Steps(), 1u);
    EXPECT_EQ(bars, (std::vector<wxString>{"Current", "Profile"})) << "the toolbars a profile window shows";
    // The pointer taken before the dialog is still good: the toolbar is changed in place and not
    // replaced.
    EXPECT_EQ(current->FindTool(ToWxId(32968)), nullptr);
    ASSERT_NE(current->FindTool(ToWxId(33003)), nullptr);
    EXPECT_EQ(current->FindTool(ToWxId(33003))->GetLabel(), "Direction");
    // The main frame's toolbars stay as they were.
    EXPECT_EQ(Frame()->DataBar()->FindTool(ToWxId(33003)), nullptr);
    // The two sets of toolbars are kept apart, so customising a data window leaves the main
    // frame's first bar marked as unchanged.
    EXPECT_FALSE(Frame()->CommandBars().IsChanged(0));
    // The moved button still works the window's view.
    EXPECT_TRUE(frame->RouteCommand(33003));
    // The update state is asked after the command has run: the button then shows as checked, so it
    // reached the view and changed it.
    EXPECT_TRUE(frame->RouteUpdate(33003)->checked);
    ForgetWorkspaceChanges();
}

// ---- Help ----

// Runs the context-help mode, in which the event comes (a click: its press and release at the
// point of the window).
void InContextHelp(CMainFrameWnd* frame, const std::function<void()>& event)
{
    // Queued before the command that starts the mode, so that it is delivered while the mode is
    // running. Sent directly, it would come too early and be an ordinary event.
    wxTheApp->CallAfter(event);
    wxCommandEvent command(wxEVT_MENU, ToWxId(ID_CONTEXT_HELP));
    frame->GetEventHandler()->ProcessEvent(command);
    PumpEvents();
}

void ClickInContextHelp(CMainFrameWnd* frame, wxWindow* target, wxPoint at)
{
    // The window and the point are captured by value because the lambda runs after this function
    // has handed it on.
    InContextHelp(frame, [target, at] {
        // A click is a press and then a release, sent to the same window with the same point,
        // given in the window's own client coordinates.
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent click(type);
            click.SetPosition(at);
            click.SetEventObject(target);
            target->GetEventHandler()->ProcessEvent(click);
        }
    });
}

TEST_F(FrameCommandsGuiTest, ShiftF1ThenAClickOpensThePageOfWhatWasClicked)
{
    // The help is installed before the shell starts, as in the F1 test below.
    InstallHelp();
    ASSERT_TRUE(Start());
    PumpEvents();
    // Shift+F1 is the frame's shortcut of the mode.
    wxAcceleratorTable* keys = Frame()->GetAcceleratorTable();
    ASSERT_TRUE(keys && keys->IsOk());

    wxWindow* properties = Frame()->PropertiesPane();
    // The middle of the client area, so the click is clearly on the pane and not on a border.
    ClickInContextHelp(Frame(), properties, wxPoint(properties->GetClientSize().x / 2, properties->GetClientSize().y / 2));
    EXPECT_TRUE(HelpPage().EndsWith("Properties.htm")) << HelpPage();
    // The help is closed after each check, so that the page read next can only come from the next
    // click.
    CloseHelp();

    // A button of a toolbar: the page of its command.
    wxAuiToolBar* data = Frame()->DataBar();
    // The rectangle is in the toolbar's client coordinates. Its corner plus half its size is the
    // middle of the button.
    const wxRect play = data->GetToolRect(ToWxId(ID_DATA_PLAY));
    ClickInContextHelp(Frame(), data, play.GetPosition() + play.GetSize() / 2);
    EXPECT_TRUE(HelpPage().EndsWith("DataWindows.htm")) << HelpPage();
    CloseHelp();
    wxAuiToolBar* standard = Frame()->StandardBar();
    const wxRect exportRaw = standard->GetToolRect(ToWxId(ID_FILE_EXPORT_RAW));
    ClickInContextHelp(Frame(), standard, exportRaw.GetPosition() + exportRaw.GetSize() / 2);
    EXPECT_TRUE(HelpPage().EndsWith("Exporting.htm")) << HelpPage();
    CloseHelp();

    // A menu command chosen in the mode shows its page and does not run.
    ModalScript<wxDialog> noDialog({[](wxDialog& d) { d.EndModal(wxID_CANCEL); }});
    InContextHelp(Frame(), [this] {
        wxCommandEvent exportRaw(wxEVT_MENU, ToWxId(ID_FILE_EXPORT_RAW));
        Frame()->GetEventHandler()->ProcessEvent(exportRaw);
    });
    EXPECT_TRUE(HelpPage().EndsWith("Exporting.htm")) << HelpPage();
    EXPECT_EQ(noDialog.Steps(), 0u) << "the export ran";
    CloseHelp();

    // A key ends the mode without help, and the next click is an ordinary one.
    InContextHelp(Frame(), [properties] {
        // The key goes to the pane and not to the frame, so it shows that the mode also hears keys
        // sent to a child window.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(properties);
        properties->GetEventHandler()->ProcessEvent(key);
    });
    EXPECT_EQ(HelpPage(), "");
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    bool reached = false;
    // The handler sits on the pane itself, so it runs only if the click gets through. Skip passes
    // the event on to the pane's other handlers.
    properties->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        reached = true;
        e.Skip();
    });
    properties->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(reached);
    EXPECT_EQ(HelpPage(), "");
    EXPECT_TRUE(m_notices.texts.empty());
}

TEST_F(FrameCommandsGuiTest, EachPartOfTheWindowsHasTheTopicThatTellsOfIt)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    ASSERT_EQ(DataFrames().size(), 1u);
    CChildFrameWx* data = DataFrames()[0];
    wxAuiToolBar* standard = Frame()->StandardBar();
    // TopicOfWindow is given screen coordinates here, so the corner of the button is converted.
    // The two pixels added in the cases move the point inside the button.
    const wxPoint onExport = standard->ClientToScreen(standard->GetToolRect(ToWxId(ID_FILE_EXPORT_RAW)).GetPosition());
    const wxPoint onOpen = standard->ClientToScreen(standard->GetToolRect(ToWxId(ID_FILE_OPEN)).GetPosition());
    struct Case {
        // A window, the point asked about and the topic expected. The point {-1, -1} stands for no
        // particular place, so a toolbar asked that way answers for itself and not for one of its
        // buttons.
        const char* what;
        const wxWindow* window;
        wxPoint at;
        int topic;
    };
    const Case cases[] = {
        {"the Properties pane", Frame()->PropertiesPane(), {-1, -1}, helptopics::TOPIC_PROPERTIES},
        {"a toolbar's export button", standard, onExport + wxPoint(2, 2), helptopics::TOPIC_EXPORTING},
        {"a toolbar's open button", standard, onOpen + wxPoint(2, 2), helptopics::TOPIC_WORKSPACES},
        {"a toolbar beside its buttons", standard, {-1, -1}, helptopics::TOPIC_INDEX},
        {"a data window's chart", data->MainHost(), {-1, -1}, helptopics::TOPIC_DATA_WINDOWS},
        {"a data window's toolbar", data->Toolbar(0), {-1, -1}, helptopics::TOPIC_DATA_WINDOWS},
        {"the processing settings", m_shell->ProcessingSheet(), {-1, -1}, helptopics::TOPIC_PROCESSING},
        {"the status bar", Frame()->GetStatusBar(), {-1, -1}, helptopics::TOPIC_INDEX},
        {"the main frame", Frame(), {-1, -1}, helptopics::TOPIC_INDEX},
    };
    for (const Case& c : cases) {
        // Looked up while the table was built, so a window that does not exist is reported by name
        // before it is asked for its topic.
        ASSERT_NE(c.window, nullptr) << c.what;
        EXPECT_EQ(TopicOfWindow(c.window, c.at), c.topic) << c.what;
    }
    ForgetWorkspaceChanges();
}

TEST_F(FrameCommandsGuiTest, F1InADialogOpensThePageOfTheDialog)
{
    InstallHelp();
    ASSERT_TRUE(Start());
    // Help asked from a modal dialog shows modal in its turn: a timer reads it, closes it, and
    // then closes the dialog.
    wxString shown;
    // The timer runs inside the modal loops, where the code after Command cannot. It goes through
    // two stages: first the page is read and the help closed, then the dialog is closed.
    wxTimer poll;
    int ticks = 0;
    CImportSettingsDlgWx* dialog = nullptr;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // While no page shows yet, the tick does nothing and leaves the work to a later one.
        if (shown.empty() && HelpPage().empty() && ++ticks < 300)
            return;
        if (shown.empty()) {
            // The page is kept before the help is closed, since HelpPage would give "" afterwards.
            // A kept page also moves the following tick on to the second stage.
            shown = HelpPage();
            CloseHelp();
            // The dialog is not ended in this tick: the help is modal on top of it and has to
            // leave its own loop first.
            return;
        }
        // Stopped before the dialog ends, so no further tick can use a pointer to a dialog that is
        // gone.
        poll.Stop();
        if (dialog)
            dialog->EndModal(wxID_CANCEL);
    });
    ModalScript<CImportSettingsDlgWx> script({[&](CImportSettingsDlgWx& d) {
        dialog = &d;
        // The simulator sends a real key press to whatever has the keyboard focus, so the dialog
        // is brought to the front and focused first.
        d.Raise();
        d.SetFocus();
        // Started before the key, because the step may not get control back while the help is
        // open.
        poll.Start(20);
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
    }});
    Command(ID_FILE_DATA_VALIDATION);
    PumpEvents();
    ASSERT_EQ(script.Steps(), 1u);
    EXPECT_TRUE(shown.EndsWith("GettingStarted.htm")) << shown;

    // The framework's help commands: the contents twice, the help of what is active.
    for (int id : {ID_HELP_FINDER, ID_DEFAULT_HELP}) {
        // Both give the contents page whatever is active; no data window is open at this point.
        Command(id);
        EXPECT_TRUE(HelpPage().EndsWith("FathomixIndex.htm")) << id << " " << HelpPage();
        CloseHelp();
    }
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    // With a data window active, the same menu's other help command goes by the context and opens
    // that window's page.
    Command(ID_HELP);
    EXPECT_TRUE(HelpPage().EndsWith("DataWindows.htm")) << HelpPage();
    CloseHelp();
    EXPECT_TRUE(m_notices.texts.empty());
    ForgetWorkspaceChanges();
}

// ---- Printing ----

// File > Print... (Ctrl+P) prints the data window's chart view: the contour's picture through
// the window's output, as the chart menu's "Print..." does; without a data window it is greyed.
TEST_F(FrameCommandsGuiTest, FilePrintPrintsTheActiveDataWindowsContour)
{
    // Stands in for the window's output so that nothing reaches a printer or the clipboard.
    // Declared before the shell starts, it outlives the view that gets its address.
    struct RecordingOutput final : IContourOutputHost {
        bool SetClipboard(const std::vector<ClipboardItem>&) override { return false; }
        // Keeps the flag alone: one entry is one print, and false means it was a print and not a
        // preview.
        void Print(CPEContourView&, bool preview) override { prints.push_back(preview); }
        int RunExportDialog(CPEExportDlg&) override { return CPEExportDlg::IDCANCEL; }
        std::vector<bool> prints;
    } output;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(MenuItemEnabled(ID_FILE_PRINT)) << "no window to print";
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    ASSERT_EQ(DataFrames().size(), 1u);
    CChildFrameWx* frame = DataFrames()[0];
    // The print command works on the chart view, so the test needs the window's main view to be a
    // contour; the cast gives null for another kind.
    auto* contour = dynamic_cast<CPEContourView*>(frame->MainView());
    ASSERT_NE(contour, nullptr);
    contour->SetOutputHost(&output);
    frame->MainHost()->SetFocus();
    PumpEvents();
    wxMenuItem* item = Frame()->GetMenuBar()->FindItem(ToWxId(ID_FILE_PRINT));
    ASSERT_NE(item, nullptr);
    // GetAccel hands over a new object, which the caller has to delete.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accel->GetKeyCode(), 'P');
    EXPECT_TRUE(MenuItemEnabled(ID_FILE_PRINT));
    Command(ID_FILE_PRINT);
    // Exactly one print and no preview, so the command reached the contour once.
    EXPECT_EQ(output.prints, std::vector<bool>{false});
    // Takes the recording output away again. The window is still open and active, so it is the
    // lack of an output that greys the command.
    contour->SetOutputHost(nullptr);
    EXPECT_FALSE(MenuItemEnabled(ID_FILE_PRINT)) << "nothing to print with";
    theApp.CloseDataDocuments();
    PumpEvents();
    // With the data documents closed there is no window left to print, as at the start.
    EXPECT_FALSE(MenuItemEnabled(ID_FILE_PRINT));
    ForgetWorkspaceChanges();
}

// ---- Web pages ----

TEST_F(FrameCommandsGuiTest, OnAWebPageSettingsAreDisabledNewWindowOpensAnotherAndPrintPrintsThePage)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    EXPECT_TRUE(MenuItemEnabled(ID_PROCESSING_SETTINGS)) << "a data window is active";
    CHtmlPageDoc* page = OpenWebPage();
    ASSERT_NE(page, nullptr);
    // The new page became the active child by being opened, and that is enough to grey the
    // settings although the data window is still there.
    EXPECT_TRUE(Frame()->IsActiveChildWebPage());
    EXPECT_FALSE(MenuItemEnabled(ID_PROCESSING_SETTINGS)) << "a web page has no settings";
    // The flag is set by hand in place of loading an averaged set, and the data window is made
    // active so that the web page is not the reason for the greyed item.
    theApp.m_pWorkspaceDoc->m_bAveragedFile = true;
    DataFrames()[0]->Activate();
    PumpEvents();
    EXPECT_FALSE(MenuItemEnabled(ID_PROCESSING_SETTINGS)) << "an averaged set has none either";
    theApp.m_pWorkspaceDoc->m_bAveragedFile = false;
    // Clearing the flag brings the command back without activating anything again: the state is
    // worked out anew on each query.
    EXPECT_TRUE(MenuItemEnabled(ID_PROCESSING_SETTINGS));

    // New Window on the web page: a second window of the same page.
    datawindows::All(*Frame()).back()->Activate();
    PumpEvents();
    // The page was opened last, so it is the last child. The activation must have worked, or New
    // Window would act on the data window.
    ASSERT_TRUE(Frame()->IsActiveChildWebPage());
    EXPECT_TRUE(MenuItemEnabled(ID_WINDOW_NEW));
    Command(ID_WINDOW_NEW);
    PumpEvents();
    CHtmlPageWxDoc* wxdoc = WebPageWxDoc();
    ASSERT_NE(wxdoc, nullptr);
    // The second window is another view of the same document, and both sides agree on it: the wx
    // document's list of views and the page's own count.
    EXPECT_EQ(wxdoc->GetViewsVector().size(), 2u);
    EXPECT_EQ(page->GetViewCount(), 2u);
    // One data window and two of the page. The size is made sure of before windows 1 and 2 are
    // read by index.
    ASSERT_EQ(datawindows::All(*Frame()).size(), 3u);
    // The two windows of the page are numbered.
    const std::vector<wxAuiMDIChildFrame*> windows = datawindows::All(*Frame());
    // The number comes with the second window; the first one's title is changed as well, to ":1".
    EXPECT_EQ(windows[1]->GetTitle(), std::string(CHtmlPageDoc::kHomeTitle) + ":1");
    EXPECT_EQ(windows[2]->GetTitle(), std::string(CHtmlPageDoc::kHomeTitle) + ":2");

    // Print: the active page's browser prints.
    std::vector<wxWebView*> printed;
    // Both views get a recorder, so a print from the wrong one would be seen too. Nothing is sent
    // to a printer.
    for (wxView* view : wxdoc->GetViewsVector())
        if (auto* pageView = dynamic_cast<CHtmlPageView*>(view))
            pageView->SetPrinter([&](wxWebView& browser) { printed.push_back(&browser); });
    EXPECT_TRUE(MenuItemEnabled(ID_FILE_PRINT));
    Command(ID_FILE_PRINT);
    // The view added last belongs to the window that New Window opened, which is the active one.
    auto* active = dynamic_cast<CHtmlPageView*>(wxdoc->GetViewsVector().back());
    ASSERT_NE(active, nullptr);
    // The list holds one browser, the active view's, so the other window of the page did not
    // print.
    EXPECT_EQ(printed, std::vector<wxWebView*>{active->Browser()});

    // Closing the second window leaves the first the page's view.
    wxdoc->GetViewsVector().back()->Close(true);
    PumpEvents();
    // The page lives on with one view; closing a window takes away that view and not the document.
    EXPECT_EQ(page->GetViewCount(), 1u);
    ForgetWorkspaceChanges();
}

TEST(WxLauncherTest, AMissingFileOpensNothingAndFailsAtOnce)
{
    WxLauncher launcher;
    int failures = 0;
    // An empty path and a path to nothing are treated alike. The callback runs during the call, so
    // the count can be checked without pumping events.
    launcher.OpenFile("", [&] { ++failures; });
    launcher.OpenFile((testsupport::UniqueTempPath("-missing") / "ReadMe.txt").string(), [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    // No process was started for either, so none is left to wait for.
    EXPECT_EQ(launcher.Running(), 0);
}

// The desktop's launcher (here a script found on the PATH) runs on its own: the launch has
// failed when it ends with a status other than 0, and only then.
TEST(WxLauncherTest, ALaunchFailsWhenTheDesktopsLauncherEndsWithAStatusOtherThan0)
{
    const std::filesystem::path bin = testsupport::UniqueTempPath("-bin");
    std::filesystem::create_directories(bin);
    // The search path is this folder alone, so the script below is found and not the desktop's
    // real launcher. The script still works, as it names its shell by full path and uses that
    // shell's own echo.
    const testsupport::ScopedEnv path("PATH", bin.c_str());
    const std::string url = "https://pages.example/notes";
    for (const int status : {0, 1, 4}) {
        SCOPED_TRACE(status);
        // The note from the pass before is removed, so finding it later shows that the script ran
        // in this pass.
        std::filesystem::remove(bin / "asked");
        // The script writes its first argument to a file and ends with the status of this pass.
        // The stream is a temporary and is closed at the end of the statement, before the script
        // is run.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > \"" << (bin / "asked").string() << "\"\nexit "
                                        << status << "\n";
        // A newly written file is not executable, and the launcher could not start it without
        // this.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        WxLauncher launcher;
        int failures = 0;
        launcher.OpenUrl(url, [&] { ++failures; });
        EXPECT_EQ(failures, 0); // nothing is known before the launcher ends
        // The end of the process is reported through the event loop, so events are pumped while
        // waiting. The limit is 3000 rounds of at least 10 ms, about 30 seconds.
        for (int i = 0; i < 3000 && launcher.Running() > 0; ++i) {
            PumpEvents();
            wxMilliSleep(10);
        }
        // If the launcher is still running, its status is not known and the checks below would
        // mean nothing.
        ASSERT_EQ(launcher.Running(), 0);
        // The address arrives whole and as one argument; the line break is the one echo adds.
        EXPECT_EQ(testsupport::ReadFileText(bin / "asked"), url + "\n");
        // Status 0 calls the failure callback not at all, and 1 and 4 call it once each. The size
        // of the status makes no difference.
        EXPECT_EQ(failures, status == 0 ? 0 : 1);
    }
    std::filesystem::remove_all(bin);
}

} // namespace
