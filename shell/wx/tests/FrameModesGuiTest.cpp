// The view modes over the tabbed data windows (a minimised window leaves the tab bar and stays
// in the Window menu), the Window menu's list of windows, and the docking panes set to
// auto-hide.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "charts/documents/ContTSDoc.h"
#include "charts/wx/ChartViewHost.h"
#include "charts/wx/tests/ModalScript.h"
#include "shell/AppCommands.h"
#include "shell/wx/AutoHidePanes.h"
#include "shell/wx/DataWindowList.h"
#include "shell/wx/DynamicHelpView.h"
#include "shell/wx/SideTabBar.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWindowListDlg.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/listbox.h>
#include <wx/menu.h>

namespace {

using datafiles::DataFolder;

class FrameModesGuiTest : public ShellGuiTest {
protected:
    ~FrameModesGuiTest() override
    {
        if (m_shell)
            ForgetModifications(m_shell->DocManager());
    }
    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, ToWxId(id));
        e.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(e);
        PumpEvents();
    }
    CommandUpdate Update(int id)
    {
        wxUpdateUIEvent e(ToWxId(id));
        e.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(e);
        CommandUpdate u;
        u.enabled = e.GetEnabled();
        u.checked = e.GetChecked();
        return u;
    }
    // A raw profile window and, after processing, its processed window.
    void OpenRawAndProcessed()
    {
        ASSERT_TRUE(theApp.LoadDataFile(m_folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
        PumpEvents();
        ASSERT_TRUE(StartProcessing(theApp));
        PumpEvents();
        for (wxAuiMDIChildFrame* w : datawindows::All(*Frame())) {
            auto* frame = dynamic_cast<CChildFrameWx*>(w);
            ASSERT_NE(frame, nullptr);
            const bool processed = std::string(frame->ActiveDocument()->GetRuntimeClassName()) == CContTSProcDoc::kClassName;
            (processed ? m_processed : m_raw) = frame;
        }
        ASSERT_NE(m_raw, nullptr);
        ASSERT_NE(m_processed, nullptr);
    }
    std::vector<wxWindow*> Tabs()
    {
        std::vector<wxWindow*> pages;
        for (size_t i = 0; i < Frame()->GetNotebook()->GetPageCount(); ++i) pages.push_back(Frame()->GetNotebook()->GetPage(i));
        return pages;
    }
    // The Window menu's list: the texts and which one is checked.
    std::vector<std::string> WindowListTexts(int* checked = nullptr)
    {
        Frame()->RefreshWindowList();
        std::vector<std::string> texts;
        for (wxMenuItem* item : Frame()->WindowMenu()->GetMenuItems()) {
            const int id = FromWxId(item->GetId());
            if (id < kWindowListFirstId || id >= kWindowListFirstId + static_cast<int>(kWindowListSize)) continue;
            if (checked && item->IsChecked()) *checked = static_cast<int>(texts.size());
            texts.push_back(item->GetItemLabel().utf8_string());
        }
        return texts;
    }

    DataFolder m_folder;
    CChildFrameWx* m_raw = nullptr;
    CChildFrameWx* m_processed = nullptr;
};

TEST_F(FrameModesGuiTest, ModesTakeTheMinimisedGroupOutOfTheTabBarAndProcessingShowsAll)
{
    ASSERT_TRUE(Start());
    OpenRawAndProcessed();
    struct Case {
        int command;
        std::vector<bool> shown; // raw, processed
    };
    const Case cases[] = {
        {ID_MODE_IMPORT, {true, false}},
        {ID_MODE_PROCESSING, {true, true}},
        {ID_MODE_HISTORY, {false, true}},
        {ID_MODE_IMPORT, {true, false}},
        {ID_MODE_HISTORY, {false, true}},
        {ID_MODE_PROCESSING, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Command(c.command);
        EXPECT_EQ(datawindows::IsInTabBar(*m_raw), c.shown[0]);
        EXPECT_EQ(datawindows::IsInTabBar(*m_processed), c.shown[1]);
        // Out of the tab bar, a window is hidden (in it, the tab bar shows the selected one).
        EXPECT_TRUE(c.shown[0] || !m_raw->IsShown());
        EXPECT_TRUE(c.shown[1] || !m_processed->IsShown());
        EXPECT_EQ(Tabs().size(), static_cast<size_t>(c.shown[0] + c.shown[1]));
        // The tabs keep the windows' order, and the active window is one that shows.
        if (c.shown[0] && c.shown[1]) {
            EXPECT_EQ(Tabs(), (std::vector<wxWindow*>{m_raw, m_processed}));
        }
        wxAuiMDIChildFrame* active = Frame()->GetActiveChild();
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(datawindows::IsInTabBar(*active));
        // Both stay listed.
        EXPECT_EQ(datawindows::All(*Frame()).size(), 2u);
        EXPECT_EQ(WindowListTexts().size(), 2u);
        EXPECT_TRUE(Update(c.command).checked);
    }
}

TEST_F(FrameModesGuiTest, TheWindowMenuListsAMinimisedWindowAndItsChoiceBringsItBack)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WindowListTexts().empty());
    OpenRawAndProcessed();
    const std::string raw = m_raw->GetTitle().utf8_string(), processed = m_processed->GetTitle().utf8_string();
    Command(ID_MODE_IMPORT);
    int checked = -1;
    EXPECT_EQ(WindowListTexts(&checked), (std::vector<std::string>{"&1 " + raw, "&2 " + processed}));
    EXPECT_EQ(checked, 0);
    ASSERT_FALSE(datawindows::IsInTabBar(*m_processed));

    Command(kWindowListFirstId + 1);
    EXPECT_TRUE(datawindows::IsInTabBar(*m_processed));
    EXPECT_TRUE(m_processed->IsShown());
    EXPECT_EQ(Frame()->GetActiveChild(), m_processed);
    EXPECT_EQ(Tabs(), (std::vector<wxWindow*>{m_raw, m_processed}));
    checked = -1;
    WindowListTexts(&checked);
    EXPECT_EQ(checked, 1);

    // With every window out of the tab bar no window is active; a choice brings one back.
    Command(ID_MODE_IMPORT);
    Command(ID_MODE_HISTORY);
    datawindows::TakeOutOfTabBar(*m_processed);
    EXPECT_TRUE(Tabs().empty());
    EXPECT_EQ(Frame()->GetActiveChild(), nullptr);
    EXPECT_EQ(WindowListTexts().size(), 2u);
    // "More Windows..." lists them too, and its choice brings one back.
    EXPECT_TRUE(Update(ID_WINDOW_MORE_WINDOWS).enabled);
    std::vector<std::string> listed;
    ModalScript<CWindowListDlgWx> script({[&](CWindowListDlgWx& d) {
        for (unsigned i = 0; i < d.List()->GetCount(); ++i)
            listed.push_back(d.List()->GetString(i).utf8_string());
        d.List()->SetSelection(1);
        wxCommandEvent e(wxEVT_LISTBOX_DCLICK, d.List()->GetId());
        e.SetInt(1);
        e.SetEventObject(d.List());
        d.List()->GetEventHandler()->ProcessEvent(e);
    }});
    Command(ID_WINDOW_MORE_WINDOWS);
    EXPECT_EQ(script.Steps(), 1u);
    EXPECT_EQ(listed, (std::vector<std::string>{raw, processed}));
    EXPECT_EQ(Frame()->GetActiveChild(), m_processed);
    EXPECT_EQ(Tabs(), std::vector<wxWindow*>{m_processed});
    datawindows::TakeOutOfTabBar(*m_processed);
    Command(kWindowListFirstId);
    EXPECT_EQ(Frame()->GetActiveChild(), m_raw);
    EXPECT_EQ(Tabs(), std::vector<wxWindow*>{m_raw});
}

TEST_F(FrameModesGuiTest, AWindowOutOfTheTabBarClosesWithItsDocument)
{
    ASSERT_TRUE(Start());
    OpenRawAndProcessed();
    Command(ID_MODE_IMPORT);
    ASSERT_FALSE(datawindows::IsInTabBar(*m_processed));
    ForgetModifications(m_shell->DocManager());
    theApp.CloseDataDocuments();
    PumpEvents();
    EXPECT_TRUE(datawindows::All(*Frame()).empty());
    EXPECT_TRUE(Tabs().empty());
}

TEST_F(FrameModesGuiTest, AutoHideAllCollapsesTheShownPanesToButtonsThatShowThemOverTheDataWindows)
{
    ASSERT_TRUE(Start());
    OpenRawAndProcessed();
    Command(ID_VIEW_HELP_PANE);
    wxAuiManager& mgr = Frame()->Manager();
    wxWindow* properties = Frame()->PropertiesPane();
    wxWindow* help = Frame()->HelpView();
    ASSERT_TRUE(mgr.GetPane(properties).IsShown());
    ASSERT_TRUE(mgr.GetPane(help).IsShown());
    const int width = properties->GetSize().x;
    EXPECT_TRUE(Update(ID_WINDOW_AUTOHIDE_ALL).enabled);

    Command(ID_WINDOW_AUTOHIDE_ALL);
    AutoHidePanes& hide = Frame()->AutoHide();
    // Both leave their dock; the toolbars stay.
    EXPECT_FALSE(mgr.GetPane(properties).IsOk());
    EXPECT_FALSE(mgr.GetPane(help).IsOk());
    EXPECT_TRUE(mgr.GetPane("Standard").IsShown());
    EXPECT_FALSE(Update(ID_WINDOW_AUTOHIDE_ALL).enabled);
    for (wxWindow* pane : {properties, help}) {
        ASSERT_TRUE(hide.IsCollapsed(pane));
        EXPECT_FALSE(hide.OverlayOf(pane)->IsShown());
    }
    // The buttons stand on a strip at the left, where the panes were docked.
    wxWindow* strip = hide.Strip(wxAUI_DOCK_LEFT);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(mgr.GetPane(strip).IsShown());
    EXPECT_EQ(strip->GetSize().x, AutoHidePanes::kStripThickness);
    EXPECT_EQ(hide.ButtonOf(properties)->GetParent(), strip);
    EXPECT_EQ(hide.ButtonOf(help)->GetParent(), strip);
    EXPECT_GT(hide.ButtonOf(help)->GetPosition().y, hide.ButtonOf(properties)->GetPosition().y);
    // The data windows take the room.
    EXPECT_LT(Frame()->GetNotebook()->GetPosition().x, width);

    // A click shows the pane beside the strip, over the data windows, with the focus.
    const wxPoint away = Frame()->GetNotebook()->GetScreenRect().GetBottomRight() - wxPoint(5, 5);
    hide.SetPointerProbe([&] { return away; });
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(hide.ButtonOf(properties));
    hide.ButtonOf(properties)->GetEventHandler()->ProcessEvent(click);
    PumpEvents();
    wxWindow* overlay = hide.OverlayOf(properties);
    EXPECT_EQ(hide.SlidOut(), properties);
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_EQ(overlay->GetPosition().x, strip->GetRect().GetRight() + 1);
    EXPECT_EQ(overlay->GetSize().x, width);
    EXPECT_TRUE(overlay->GetRect().Intersects(Frame()->GetNotebook()->GetRect()));
    EXPECT_TRUE(properties->IsShownOnScreen());
    // It stays while it holds the focus, and goes when the focus leaves.
    properties->SetFocus();
    hide.Check();
    EXPECT_EQ(hide.SlidOut(), properties);
    m_raw->MainHost()->SetFocus();
    PumpEvents();
    hide.Check();
    EXPECT_EQ(hide.SlidOut(), nullptr);
    EXPECT_FALSE(overlay->IsShown());

    // The pointer over the button shows the pane until the pointer leaves both.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(hide.ButtonOf(help));
    hide.ButtonOf(help)->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(hide.SlidOut(), help);
    wxPoint pointer = hide.OverlayOf(help)->GetScreenRect().GetTopLeft() + wxPoint(10, 30);
    hide.SetPointerProbe([&] { return pointer; });
    hide.Check();
    EXPECT_EQ(hide.SlidOut(), help);
    pointer = away;
    hide.Check();
    EXPECT_EQ(hide.SlidOut(), nullptr);

    // Showing a pane from the View menu docks it back where it was; the strip goes with the
    // last button.
    Command(ID_VIEW_PROPERTIES);
    EXPECT_FALSE(hide.IsCollapsed(properties));
    EXPECT_TRUE(mgr.GetPane(properties).IsShown());
    EXPECT_EQ(mgr.GetPane(properties).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(properties->GetParent(), Frame());
    EXPECT_TRUE(properties->IsShownOnScreen());
    EXPECT_TRUE(mgr.GetPane(strip).IsShown());
    Command(ID_VIEW_HELP_PANE);
    EXPECT_FALSE(hide.IsCollapsed(help));
    EXPECT_TRUE(mgr.GetPane(help).IsShown());
    EXPECT_FALSE(mgr.GetPane(strip).IsShown());
    EXPECT_TRUE(Update(ID_WINDOW_AUTOHIDE_ALL).enabled);
}

TEST_F(FrameModesGuiTest, TabsAtTheLeftOrRightStandUprightBesideTheDataWindowsAndSelectTheirWindow)
{
    ASSERT_TRUE(Start());
    OpenRawAndProcessed();
    wxAuiNotebook* nb = Frame()->GetNotebook();
    SideTabBar* side = Frame()->SideTabs();
    ASSERT_NE(side, nullptr);
    wxAuiManager& mgr = Frame()->Manager();
    EXPECT_FALSE(mgr.GetPane(side).IsShown());
    struct Case {
        int command;
        int direction;
    };
    const Case cases[] = {{ID_TAB_ALIGN_LEFT, wxAUI_DOCK_LEFT}, {ID_TAB_ALIGN_RIGHT, wxAUI_DOCK_RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(Update(c.command).enabled);
        Command(c.command);
        EXPECT_TRUE(Update(c.command).checked);
        // The notebook's own row is folded; the bar stands between the panes and the windows.
        EXPECT_EQ(nb->GetTabCtrlHeight(), 0);
        ASSERT_TRUE(mgr.GetPane(side).IsShown());
        EXPECT_EQ(mgr.GetPane(side).dock_direction, c.direction);
        EXPECT_EQ(side->GetSize().x, SideTabBar::kThickness);
        if (c.direction == wxAUI_DOCK_LEFT) {
            EXPECT_EQ(side->GetRect().GetRight() + 1, nb->GetRect().x);
            EXPECT_GE(side->GetRect().x, Frame()->PropertiesPane()->GetRect().GetRight());
        } else {
            EXPECT_EQ(nb->GetRect().GetRight() + 1, side->GetRect().x);
        }
        // One upright tab per window, in the tabs' order.
        side->Sync();
        ASSERT_EQ(side->Tabs().size(), 2u);
        EXPECT_EQ(side->Tabs()[0]->GetName(), m_raw->GetTitle());
        EXPECT_EQ(side->Tabs()[1]->GetName(), m_processed->GetTitle());
        EXPECT_GT(side->Tabs()[0]->GetSize().y, side->Tabs()[0]->GetSize().x);
        // A click on a tab selects its window.
        for (wxAuiMDIChildFrame* window : {static_cast<wxAuiMDIChildFrame*>(m_raw), static_cast<wxAuiMDIChildFrame*>(m_processed)}) {
            wxWindow* tab = side->Tabs()[window == m_raw ? 0 : 1];
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.SetEventObject(tab);
            tab->GetEventHandler()->ProcessEvent(click);
            PumpEvents();
            EXPECT_EQ(Frame()->GetActiveChild(), window);
        }
        // A window a mode minimises leaves the side tabs too.
        Command(ID_MODE_IMPORT);
        side->Sync();
        ASSERT_EQ(side->Tabs().size(), 1u);
        EXPECT_EQ(side->Tabs()[0]->GetName(), m_raw->GetTitle());
        Command(ID_MODE_PROCESSING);
    }
    // Hidden, then at the top: the bar goes, the notebook's row comes back.
    Command(ID_TAB_HIDE_TABS);
    EXPECT_FALSE(mgr.GetPane(side).IsShown());
    EXPECT_EQ(nb->GetTabCtrlHeight(), 0);
    Command(ID_TAB_ALIGN_TOP);
    EXPECT_FALSE(mgr.GetPane(side).IsShown());
    EXPECT_NE(nb->GetTabCtrlHeight(), 0);
    EXPECT_NE(nb->GetWindowStyleFlag() & wxAUI_NB_TOP, 0);
}

TEST_F(FrameModesGuiTest, AutoHideAllLeavesTheSideTabsAndShowTabsAndTheAlignmentsShowThem)
{
    ASSERT_TRUE(Start());
    OpenRawAndProcessed();
    SideTabBar* side = Frame()->SideTabs();
    wxAuiManager& mgr = Frame()->Manager();
    AutoHidePanes& hide = Frame()->AutoHide();
    Command(ID_TAB_ALIGN_LEFT);
    ASSERT_TRUE(mgr.GetPane(side).IsShown());

    // The Properties pane goes to a button; the tabs stay beside the windows.
    Command(ID_WINDOW_AUTOHIDE_ALL);
    EXPECT_TRUE(hide.IsCollapsed(Frame()->PropertiesPane()));
    EXPECT_FALSE(hide.IsCollapsed(side));
    ASSERT_TRUE(mgr.GetPane(side).IsOk());
    EXPECT_TRUE(mgr.GetPane(side).IsShown());
    EXPECT_EQ(mgr.GetPane(side).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(side->GetParent(), Frame());
    EXPECT_TRUE(side->IsShownOnScreen());
    EXPECT_EQ(side->GetRect().GetRight() + 1, Frame()->GetNotebook()->GetRect().x);
    // The strip holds the one button of Properties; nothing is left to hide.
    ASSERT_NE(hide.Strip(wxAUI_DOCK_LEFT), nullptr);
    EXPECT_EQ(hide.Strip(wxAUI_DOCK_LEFT)->GetChildren().GetCount(), 1u);
    EXPECT_FALSE(Update(ID_WINDOW_AUTOHIDE_ALL).enabled);
    EXPECT_TRUE(Update(ID_WINDOW_SHOW_TABS).checked);
    side->Sync();
    EXPECT_EQ(side->Tabs().size(), 2u);

    // Show Tabs hides them and shows them again, Align Right moves them.
    Command(ID_WINDOW_SHOW_TABS);
    EXPECT_FALSE(Update(ID_WINDOW_SHOW_TABS).checked);
    EXPECT_FALSE(side->IsShownOnScreen());
    Command(ID_WINDOW_SHOW_TABS);
    EXPECT_TRUE(Update(ID_WINDOW_SHOW_TABS).checked);
    EXPECT_TRUE(side->IsShownOnScreen());
    EXPECT_EQ(mgr.GetPane(side).dock_direction, wxAUI_DOCK_LEFT);
    Command(ID_TAB_HIDE_TABS);
    Command(ID_TAB_ALIGN_RIGHT);
    EXPECT_TRUE(Update(ID_WINDOW_SHOW_TABS).checked);
    EXPECT_TRUE(side->IsShownOnScreen());
    EXPECT_EQ(mgr.GetPane(side).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(Frame()->GetNotebook()->GetRect().GetRight() + 1, side->GetRect().x);
}

// The gradient of the panes' captions by docking-pane theme: 1 none, 2 vertical, 3 horizontal.
int CaptionGradient(CDockManager& mgr) { return mgr.GetArtProvider()->GetMetric(wxAUI_DOCKART_GRADIENT_TYPE); }

TEST_F(FrameModesGuiTest, AThemeReachesEveryDataWindowAndANewWindowTakesTheCurrentOne)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(theApp.LoadDataFile(m_folder.Write("WAVES.skq", datafiles::WaveAndProfileFile(3))));
    PumpEvents();
    auto dataFrames = [this] {
        std::vector<CChildFrameWx*> frames;
        for (wxAuiMDIChildFrame* w : datawindows::All(*Frame()))
            if (auto* f = dynamic_cast<CChildFrameWx*>(w)) frames.push_back(f);
        return frames;
    };
    // A profile window and a wave window; the wave window is minimised by a mode meanwhile.
    ASSERT_EQ(dataFrames().size(), 2u);
    struct Case {
        int command;
        int gradient;
    };
    const Case cases[] = {{ID_THEME_1, wxAUI_GRADIENT_NONE}, {ID_THEME_3, wxAUI_GRADIENT_HORIZONTAL},
                          {ID_THEME_2, wxAUI_GRADIENT_VERTICAL}, {ID_THEME_3, wxAUI_GRADIENT_HORIZONTAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Command(c.command);
        EXPECT_EQ(CaptionGradient(Frame()->Manager()), c.gradient);
        for (CChildFrameWx* f : dataFrames()) EXPECT_EQ(CaptionGradient(f->Manager()), c.gradient) << f->GetTitle();
    }
    // A window made now (New Window, and processing's window) takes Theme 3.
    CChildFrameWx* first = dataFrames()[0];
    ASSERT_TRUE(first->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    ASSERT_TRUE(StartProcessing(theApp));
    PumpEvents();
    const std::vector<CChildFrameWx*> frames = dataFrames();
    EXPECT_GE(frames.size(), 4u);
    for (CChildFrameWx* f : frames) EXPECT_EQ(CaptionGradient(f->Manager()), wxAUI_GRADIENT_HORIZONTAL) << f->GetTitle();
}

TEST_F(FrameModesGuiTest, TheWindowsOfADocumentAreNumberedInTheTabsTheMenuAndTheWindowList)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(theApp.LoadDataFile(m_folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
    PumpEvents();
    ASSERT_EQ(DataDocs().size(), 1u);
    CDataWxDoc* doc = DataDocs()[0];
    const std::string name = FrameOf(doc)->GetTitle().utf8_string();
    ASSERT_FALSE(name.empty());
    auto windows = [doc] {
        std::vector<CChildFrameWx*> list;
        for (wxView* v : doc->GetViewsVector())
            if (auto* dv = dynamic_cast<CDataWxView*>(v); dv && dv->Frame()) list.push_back(dv->Frame());
        return list;
    };
    // What each place shows: the windows' titles, the tabs, the Window menu and More Windows.
    auto expectTitles = [&](const std::vector<std::string>& titles) {
        std::vector<std::string> own, tabs, menu, listed;
        for (CChildFrameWx* w : windows()) own.push_back(w->GetTitle().utf8_string());
        wxAuiNotebook* nb = Frame()->GetNotebook();
        for (size_t i = 0; i < nb->GetPageCount(); ++i) tabs.push_back(nb->GetPageText(i).utf8_string());
        for (size_t i = 0; i < titles.size(); ++i) menu.push_back("&" + std::to_string(i + 1) + " " + titles[i]);
        ModalScript<CWindowListDlgWx> script({[&](CWindowListDlgWx& d) {
            for (unsigned i = 0; i < d.List()->GetCount(); ++i) listed.push_back(d.List()->GetString(i).utf8_string());
            d.EndModal(wxID_CANCEL);
        }});
        Command(ID_WINDOW_MORE_WINDOWS);
        EXPECT_EQ(own, titles);
        EXPECT_EQ(tabs, titles);
        EXPECT_EQ(WindowListTexts(), menu);
        EXPECT_EQ(listed, titles);
    };
    expectTitles({name});
    ASSERT_TRUE(FrameOf(doc)->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    expectTitles({name + ":1", name + ":2"});
    ASSERT_TRUE(windows().back()->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    expectTitles({name + ":1", name + ":2", name + ":3"});
    // The document's title read again (an update of its views) keeps the numbers.
    doc->Data()->UpdateAllViews(1);
    PumpEvents();
    expectTitles({name + ":1", name + ":2", name + ":3"});
    // A window closed: the others are numbered again, the last alone has none.
    ASSERT_TRUE(windows()[1]->Close());
    PumpEvents();
    expectTitles({name + ":1", name + ":2"});
    // The document stays open with its other windows; it closes with its last.
    EXPECT_EQ(theApp.m_pContTSTemplate->GetDocumentList(), std::vector<CObject*>{doc->Data()});
    ASSERT_TRUE(windows()[0]->Close());
    PumpEvents();
    expectTitles({name});
    EXPECT_EQ(theApp.m_pContTSTemplate->GetDocumentList(), std::vector<CObject*>{doc->Data()});
    ASSERT_TRUE(windows()[0]->Close());
    PumpEvents();
    EXPECT_TRUE(DataDocs().empty());
    EXPECT_TRUE(theApp.m_pContTSTemplate->GetDocumentList().empty());
}

} // namespace
