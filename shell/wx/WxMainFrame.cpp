#include "shell/wx/WxMainFrame.h"

#include "shell/wx/AutoHidePanes.h"
#include "shell/wx/DataWindowList.h"
#include "shell/wx/DynamicHelpView.h"
#include "shell/PelmiraGUIApp.h"
#include "workspace/PelmiraGUIDoc.h"
#include "shell/wx/PropertiesGridWx.h"
#include "shell/wx/SideTabBar.h"
#include "shell/SettingsStore.h"
#include "shell/WindowPlacement.h"
#include "shell/wx/WxAboutDlg.h"
#include "shell/wx/WxCommandBars.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxExportDlg.h"
#include "shell/wx/WxFathomixStartupDlg.h"
#include "shell/wx/WxHelp.h"
#include "shell/wx/WxHtmlPage.h"
#include "shell/wx/WxLongOperation.h"
#include "shell/wx/WxMailRunner.h"
#include "shell/wx/WxSettings.h"
#include "shell/wx/WxTextProgressCtrl.h"
#include "shell/wx/WxWindowListDlg.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/html/helpctrl.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>
#include <vector>

namespace {

// The geometry of a frame as named numbers, packed into one stored value.
class PlacementSerializer : public wxTopLevelWindow::GeometrySerializer {
public:
    PlacementSerializer() = default;
    explicit PlacementSerializer(PlacementFields fields) : m_fields(std::move(fields)) {}
    bool SaveField(const wxString& name, int value) const override
    {
        m_fields[name.utf8_string()] = value;
        return true;
    }
    bool RestoreField(const wxString& name, int* value) override
    {
        auto it = m_fields.find(name.utf8_string());
        if (it == m_fields.end())
            return false;
        *value = it->second;
        return true;
    }
    const PlacementFields& Fields() const { return m_fields; }

private:
    mutable PlacementFields m_fields;
};

} // namespace

const char* ToolIconName(int id)
{
    const CommandInfo* info = FindCommandInfo(id);
    return info ? info->icon : nullptr;
}

CMainFrameWnd::CMainFrameWnd(wxDocManager* manager, CPelmiraGUIApp& app, WxConfigSettings& settings)
    : CMainFrameBase(manager, nullptr, wxID_ANY, wxString::FromUTF8(app.m_strAppName), wxDefaultPosition,
                     wxSize(1000, 700)),
      m_app(app), m_settings(settings), m_frame(std::make_unique<CMainFrame>(app, settings))
{
    m_frame->SetWindow(this);
    m_frame->SetCommandHost(this);
    // The two toolbars start without "Load Measurement P&lan..." and "S&how Raw Pings".
    static constexpr int kHiddenStandard[] = {ID_FILE_LOAD_MEASUREMENT_PLAN};
    static constexpr int kHiddenData[] = {ID_DATA_SHOW_RAW_PINGS};
    m_bars.AddToolbar("Standard", commandbars::ItemsOfIds(StandardToolbarIds(), kHiddenStandard));
    m_bars.AddToolbar("Data", commandbars::ItemsOfIds(DataToolbarIds(), kHiddenData));
#ifdef __WXGTK__
    // Without stored decoration sizes (a first start) the toolkit would show the frame only
    // once the window manager has told them, and GTK then lays the menu bar out in the
    // unsized window ("gtk_distribute_natural_allocation" criticals). Shown at once, the
    // frame takes its decorations into account a moment later instead.
    m_deferShow = false;
#endif
}

CMainFrameWnd::~CMainFrameWnd()
{
    m_operation.reset();
    m_shellHelp.reset();
    if (m_progressWnd) {
        m_progressWnd->Destroy();
        m_progressWnd = nullptr;
    }
    m_frame.reset(); // writes the view mode
    m_autoHide.reset();
    m_mgr.UnInit();
}

bool CMainFrameWnd::CreateContent()
{
    // Status bar: the message, CAP and NUM, then the logo in front.
    if (!CreateStatusBar(1, wxSTB_DEFAULT_STYLE))
        return false;
    GetStatusBar()->Bind(wxEVT_SIZE, &CMainFrameWnd::OnStatusBarSize, this);

    // Menus and toolbars.
    SetWindowMenu(nullptr); // our own Window menu replaces the toolkit's
    SetMenuBar(BuildMenuBar());
    // The manager docks the MDI client (the data-window tabs) as its centre pane by itself.
    m_mgr.SetManagedWindow(this);
    // The toolbars' buttons as the last close left them.
    m_bars.LoadFrom(m_settings, settings::kCommandBars, commandbars::KnownCommands(CustomizeCategories()),
                    MenuBarDefs().size());
    m_standardBar = BuildToolBar("Standard");
    m_dataBar = BuildToolBar("Data");
    if (!m_standardBar || !m_dataBar)
        return false;
    // "Data" docks right of "Standard" in the same row.
    m_mgr.AddPane(m_standardBar, wxAuiPaneInfo().Name("Standard").Caption("Standard").ToolbarPane().Top().Row(0).Position(0));
    m_mgr.AddPane(m_dataBar, wxAuiPaneInfo().Name("Data").Caption("Data").ToolbarPane().Top().Row(0).Position(1));
    // The toolbars' places as the last close left them; their sizes are those of their buttons.
    for (wxAuiToolBar* bar : {m_standardBar, m_dataBar}) {
        std::string stored;
        if (m_settings.ReadString(settings::kCommandBars, bar->GetName().utf8_string(), stored) && !stored.empty()) {
            wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
            m_mgr.LoadPaneInfo(wxString::FromUTF8(stored), pane);
            pane.BestSize(bar->GetBestSize());
        }
    }

    // The Properties pane on the left.
    m_properties = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(250, 150));
    m_properties->SetName("Properties");
    m_mgr.AddPane(m_properties, wxAuiPaneInfo().Name("Properties").Caption("Properties").Left().BestSize(250, 150)
                                    .MinSize(100, 100).CloseButton(true));
    AttachToPane(m_app.Services().PropertiesGrid(), m_properties);

    // The Help pane beside it, hidden until asked for.
    m_helpView = new CDynamicHelpView(this, m_app.GetHelpIndexPath(), m_launcher, m_app.Notices());
    m_mgr.AddPane(m_helpView, wxAuiPaneInfo().Name("Help").Caption("Help").Left().Position(1).BestSize(250, 300)
                                  .MinSize(100, 100).CloseButton(true).Hide());

    m_autoHide = std::make_unique<AutoHidePanes>(this, m_mgr);
    // The tabs beside the data windows, next to them inside the side panes.
    m_sideTabs = new SideTabBar(this, GetNotebook(), [this] { ShowTabMenu(); });
    m_mgr.AddPane(m_sideTabs, wxAuiPaneInfo().Name("SideTabs").Left().Row(1).CaptionVisible(false).PaneBorder(false)
                                  .Gripper(false).Floatable(false).Movable(false).CloseButton(false).Resizable(false)
                                  .DockFixed().MinSize(SideTabBar::kThickness, -1).BestSize(SideTabBar::kThickness, -1)
                                  .Hide());
    // The tabs are no pane a user hides: Auto Hide All leaves them where they stand.
    m_autoHide->Keep(m_sideTabs);

    GetNotebook()->SetWindowStyleFlag(wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON);

    // The keys of the commands without a menu item (Shift+F1: the context-help mode).
    std::vector<wxAcceleratorEntry> keys;
    for (const CommandInfo& info : CommandInfos()) {
        wxAcceleratorEntry key;
        if (info.key && key.FromString(wxString("\t") + info.key))
            keys.emplace_back(key.GetFlags(), key.GetKeyCode(), ToWxId(info.id));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    m_shellHelp = std::make_unique<CShellHelp>([this](const std::string& page) { return OpenHelp(page); });

    Bind(wxEVT_MENU, &CMainFrameWnd::OnCommand, this, ToWxId(kFirstCommandId), ToWxId(kLastCommandId));
    Bind(wxEVT_UPDATE_UI, &CMainFrameWnd::OnUpdateCommand, this, ToWxId(kFirstCommandId), ToWxId(kLastCommandId));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrameWnd::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrameWnd::OnIdle, this);
    // The side panes follow the frame's size, once the toolkit's layout for the new size has
    // ended (laid out again inside it, the data windows would lay theirs out inside their own).
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        if (!m_fitPending) {
            m_fitPending = true;
            // (A frame destroyed meanwhile takes the queued call with it.)
            CallAfter([this] {
                m_fitPending = false;
                m_mgr.Fit();
            });
        }
        e.Skip();
    });
    // The window list's items run their entries of the list's table; a window out of the tab bar
    // comes back to it.
    m_windowListCommands = WindowListCommands([this](size_t index) {
        const std::vector<wxAuiMDIChildFrame*> windows = datawindows::All(*this);
        if (index < windows.size())
            windows[index]->Activate();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (!m_windowListCommands.Run(FromWxId(e.GetId())))
            e.Skip();
    }, ToWxId(kWindowListFirstId), ToWxId(kWindowListFirstId + static_cast<int>(kWindowListSize) - 1));
    GetNotebook()->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_DOWN, &CMainFrameWnd::OnTabRightDown, this);

    if (!m_frame->OnCreate())
        return false;
    m_mgr.Update();
    return true;
}

wxMenuBar* CMainFrameWnd::BuildMenuBar()
{
    auto* bar = new wxMenuBar;
    // Without mail the support request has no item.
    const bool mail = m_app.IsMailAvailable();
    auto omit = [mail](int id) { return id == ID_HELP_TECHNICAL_SUPPORT && !mail; };
    for (const MenuDef& def : MenuBarDefs()) {
        size_t at = 0;
        wxMenu* menu = BuildMenu(def.items, at, &m_recentMenu, omit);
        if (std::string(def.title) == "&Window")
            m_windowMenu = menu;
        bar->Append(menu, wxString::FromUTF8(def.title));
    }
    return bar;
}

wxAuiToolBar* CMainFrameWnd::BuildToolBar(const char* name)
{
    const int index = m_bars.Find(name);
    if (index < 0)
        return nullptr;
    auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL);
    bar->SetName(name);
    const auto text = [this](int id) { return CommandText(id); };
    FillToolBar(*bar, m_bars.Bar(static_cast<size_t>(index)).items, LOOK_PICTURES, text);
    BindMenuButtons(*bar, [this, index]() { return &m_bars.Bar(static_cast<size_t>(index)).items; }, text);
    return bar;
}

std::string CMainFrameWnd::CommandText(int id) const
{
    // The item's text as its update rule rebuilds it, without mnemonic and shortcut.
    const CommandUpdate update = m_frame->Commands().Update(id);
    const char* text = FindMenuText(id);
    return commandbars::DisplayText(update.text ? *update.text : std::string(text ? text : ""));
}

void CMainFrameWnd::RebuildToolbar(size_t index)
{
    wxAuiToolBar* bar = index == 0 ? m_standardBar : index == 1 ? m_dataBar : nullptr;
    if (!bar || index >= m_bars.Count())
        return;
    FillToolBar(*bar, m_bars.Bar(index).items, LOOK_PICTURES, [this](int id) { return CommandText(id); });
    bar->InvalidateBestSize();
    m_mgr.GetPane(bar).BestSize(bar->GetBestSize());
    PackToolbars();
    m_mgr.Update();
    bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
}

std::vector<commandbars::Category> CMainFrameWnd::CustomizeCategories() const
{
    std::vector<commandbars::CommandText> extra;
    for (std::span<const int> ids : {StandardToolbarIds(), DataToolbarIds()})
        for (int id : ids)
            if (const char* text = id != 0 ? FindMenuText(id) : nullptr)
                extra.push_back({id, text});
    return commandbars::BuildCategories(MenuBarDefs(), extra, [this](int id) {
        const CommandUpdate update = m_frame->Commands().Update(id);
        return update.text ? *update.text : std::string();
    });
}

void CMainFrameWnd::RunCustomize()
{
    commandbars::CCustomizeSheet model(m_bars, CustomizeCategories(), {0, 1}, {"Standard", "Data"},
                                       [this](size_t bar) { RebuildToolbar(bar); });
    CCustomizeSheetWx sheet(this, model, LOOK_PICTURES);
    sheet.ShowModal();
}

bool CMainFrameWnd::IsActiveChildWebPage() const
{
    auto* child = dynamic_cast<wxDocChildFrameAnyBase*>(GetActiveChild());
    return child && dynamic_cast<CHtmlPageWxDoc*>(child->GetDocument()) != nullptr;
}

void CMainFrameWnd::OpenNewWebPageWindow()
{
    auto* child = dynamic_cast<wxDocChildFrameAnyBase*>(GetActiveChild());
    auto* doc = child ? dynamic_cast<CHtmlPageWxDoc*>(child->GetDocument()) : nullptr;
    if (!doc || !doc->GetDocumentTemplate() || !doc->GetDocumentTemplate()->CreateView(doc, wxDOC_NEW))
        return;
    // The new window's view and the others show the document again.
    doc->UpdateAllViews(nullptr, nullptr);
}

std::string CMainFrameWnd::GetWindowText() const
{
    return GetTitle().utf8_string();
}

void CMainFrameWnd::SetWindowText(const std::string& text)
{
    SetTitle(wxString::FromUTF8(text));
}

void CMainFrameWnd::SetStatusFields(const std::vector<StatusField>& fields, int messageField)
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    m_fields = fields;
    m_messageField = messageField;
    std::vector<int> widths;
    std::vector<int> styles(fields.size(), wxSB_FLAT);
    for (const StatusField& f : fields) {
        if (f.width == StatusField::kFitText)
            widths.push_back(bar->GetTextExtent(wxString::FromUTF8(f.text)).x + 12);
        else
            widths.push_back(f.width);
    }
    bar->SetFieldsCount(static_cast<int>(fields.size()), widths.data());
    bar->SetStatusStyles(static_cast<int>(styles.size()), styles.data());
    for (size_t i = 0; i < fields.size(); ++i)
        bar->SetStatusText(wxString::FromUTF8(fields[i].text), static_cast<int>(i));
    m_capsOn = m_numOn = false;
    SetStatusBarPane(messageField);
    PlaceProgressWindow();
}

bool CMainFrameWnd::CreateProgressControl(CTextProgressCtrl& control)
{
    DestroyProgressControl();
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return false;
    m_progressWnd = new CTextProgressWnd(bar, control, wxDefaultPosition, wxSize(CMainFrame::kProgressWidth, 20));
    m_progressWnd->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    PlaceProgressWindow();
    return true;
}

void CMainFrameWnd::DestroyProgressControl()
{
    if (!m_progressWnd)
        return;
    m_progressWnd->Destroy();
    m_progressWnd = nullptr;
}

void CMainFrameWnd::PlaceProgressWindow()
{
    if (!m_progressWnd || !GetStatusBar())
        return;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].id != ID_INDICATOR_PROGRESS)
            continue;
        wxRect rect;
        if (GetStatusBar()->GetFieldRect(static_cast<int>(i), rect))
            m_progressWnd->SetSize(rect);
        return;
    }
}

void CMainFrameWnd::OnStatusBarSize(wxSizeEvent& event)
{
    PlaceProgressWindow();
    event.Skip();
}

void CMainFrameWnd::AttachTabs(TabPosition position)
{
    wxAuiNotebook* nb = GetNotebook();
    if (!nb)
        return;
    const bool side = position == TAB_LEFT || position == TAB_RIGHT;
    if (side) {
        // The notebook's own tab row folds away for the upright tabs beside the windows.
        nb->SetTabCtrlHeight(0);
        m_sideTabs->SetSide(position == TAB_LEFT);
        m_sideTabs->Sync();
        wxAuiPaneInfo& pane = m_mgr.GetPane(m_sideTabs);
        pane.Direction(position == TAB_LEFT ? wxAUI_DOCK_LEFT : wxAUI_DOCK_RIGHT).Row(1).Show();
        m_mgr.Update();
        return;
    }
    m_mgr.GetPane(m_sideTabs).Hide();
    m_mgr.Update();
    long style = nb->GetWindowStyleFlag() & ~static_cast<long>(wxAUI_NB_TOP | wxAUI_NB_BOTTOM);
    style |= position == TAB_TOP ? wxAUI_NB_TOP : wxAUI_NB_BOTTOM;
    nb->SetWindowStyleFlag(style);
    nb->SetTabCtrlHeight(-1);
    nb->Refresh();
}

void CMainFrameWnd::DetachTabs()
{
    if (wxAuiNotebook* nb = GetNotebook())
        nb->SetTabCtrlHeight(0);
    if (m_sideTabs && m_mgr.GetPane(m_sideTabs).IsShown()) {
        m_mgr.GetPane(m_sideTabs).Hide();
        m_mgr.Update();
    }
}

void CMainFrameWnd::ApplyTheme(const ThemeSettings& theme)
{
    m_mgr.SetTheme(theme.dockingPanes);
    if (wxAuiNotebook* nb = GetNotebook()) {
        if (theme.commandBars == 0)
            nb->SetArtProvider(new wxAuiSimpleTabArt);
        else
            nb->SetArtProvider(new wxAuiGenericTabArt);
    }
    if (CPropertiesGridWnd* grid = GetPropertiesWindow(m_app.Services().PropertiesGrid()))
        grid->SetTheme(theme.propertyGrid);
    m_mgr.Update();
}

void CMainFrameWnd::ApplyChildFrameTheme(int dockingPanes)
{
    // The windows a view mode took out of the tab bar too.
    for (wxAuiMDIChildFrame* child : datawindows::All(*this)) {
        auto* frame = dynamic_cast<CChildFrameWx*>(child);
        if (!frame)
            continue;
        // The captions are drawn with the new look at the frame's next paint.
        frame->Manager().SetTheme(dockingPanes);
        frame->Refresh();
    }
}

void CMainFrameWnd::RedrawAll()
{
    Refresh();
    Update();
}

bool CMainFrameWnd::HasActiveChild() const
{
    return GetActiveChild() != nullptr;
}

bool CMainFrameWnd::HasChildWindows() const
{
    return !datawindows::All(*this).empty();
}

void CMainFrameWnd::PackToolbars()
{
    // The shown toolbars of a dock row sit side by side from its start, in their order: a
    // hidden one leaves no gap.
    wxAuiPaneInfo* bars[] = {&m_mgr.GetPane("Standard"), &m_mgr.GetPane("Data")};
    if (!bars[0]->IsOk() || !bars[1]->IsOk() || bars[0]->dock_direction != bars[1]->dock_direction
        || bars[0]->dock_layer != bars[1]->dock_layer || bars[0]->dock_row != bars[1]->dock_row)
        return;
    if (bars[1]->dock_pos < bars[0]->dock_pos)
        std::swap(bars[0], bars[1]);
    int at = 0;
    for (wxAuiPaneInfo* bar : bars) {
        if (!bar->IsShown())
            continue;
        bar->dock_pos = at;
        const bool horizontal = bar->dock_direction == wxAUI_DOCK_TOP || bar->dock_direction == wxAUI_DOCK_BOTTOM;
        const wxSize size = bar->window ? bar->window->GetBestSize() : bar->best_size;
        at += horizontal ? size.x : size.y;
    }
}

void CMainFrameWnd::BeginBusy()
{
    // Every top-level window, the modal dialog that started the run too: a click or a key
    // goes nowhere, and the close box is ignored, while the run holds the documents; the
    // data windows' playback waits.
    if (!m_operation)
        m_operation = std::make_unique<CLongOperation>();
}

void CMainFrameWnd::LetToolkitPaint()
{
    // Paints and sizes only; the user's input waits (and meets disabled windows), playback
    // is held.
    CLongOperation::LetPaint();
}

void CMainFrameWnd::EndBusy()
{
    // The input that came during the run is dropped; then the windows are enabled and
    // playback goes on.
    m_operation.reset();
}

void CMainFrameWnd::OnCommand(wxCommandEvent& event)
{
    if (!m_frame->Commands().Run(FromWxId(event.GetId())))
        event.Skip();
}

void CMainFrameWnd::SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, ToWxId(id));
    command.SetEventObject(this);
    GetEventHandler()->ProcessEvent(command);
}

std::unique_ptr<IExportDialogRunner> CMainFrameWnd::ExportDialogRunner()
{
    return std::make_unique<WxExportDialogRunner>(this, m_app.Notices(), m_app.Launcher());
}

std::unique_ptr<IModalRunner<CImportSettingsDlg>> CMainFrameWnd::ImportSettingsRunner()
{
    return std::make_unique<WxImportSettingsRunner>(this, m_app.Notices());
}

std::unique_ptr<IModalRunner<CFathomixStartupDlg>> CMainFrameWnd::StartupDialogRunner()
{
    return std::make_unique<WxStartupDialogRunner>(this);
}

std::unique_ptr<IMailRunner> CMainFrameWnd::MailRunner()
{
    return std::make_unique<WxMailRunner>();
}

void CMainFrameWnd::ShowAboutBox()
{
    CAboutDlgWx about(this, m_app, m_launcher);
    about.ShowModal();
}

void CMainFrameWnd::ShowWindowList()
{
    WxWindowListRunner runner(this);
    RunWindowList(*this, runner);
}

bool CMainFrameWnd::IsToolbarShown(int commandId)
{
    return m_mgr.GetPane(commandId == ID_VIEW_TOOLBAR_STANDARD ? "Standard" : "Data").IsShown();
}

void CMainFrameWnd::ShowToolbar(int commandId, bool show)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(commandId == ID_VIEW_TOOLBAR_STANDARD ? "Standard" : "Data");
    pane.Show(show);
    PackToolbars();
    m_mgr.Update();
}

bool CMainFrameWnd::IsStatusBarShown() const
{
    return GetStatusBar() && GetStatusBar()->IsShown();
}

void CMainFrameWnd::ShowStatusBar(bool show)
{
    if (!GetStatusBar())
        return;
    GetStatusBar()->Show(show);
    SendSizeEvent();
}

void CMainFrameWnd::ShowPropertiesPane()
{
    // An auto-hidden pane docks back.
    m_autoHide->DockBack(m_properties);
    AttachToPane(m_app.Services().PropertiesGrid(), m_properties);
    wxAuiPaneInfo& pane = m_mgr.GetPane("Properties");
    pane.Show(true);
    m_mgr.Update();
    m_properties->SetFocus();
}

bool CMainFrameWnd::CanAutoHideAny() const
{
    return m_autoHide && m_autoHide->CanHideAny();
}

void CMainFrameWnd::AutoHideAll()
{
    m_autoHide->HideAll();
}

void CMainFrameWnd::ShowActiveWindowHelp()
{
    // The help of what is active: the active window's, else the frame's own.
    if (wxHelpProvider* provider = wxHelpProvider::Get())
        provider->ShowHelp(GetActiveChild() ? static_cast<wxWindow*>(GetActiveChild()) : this);
}

void CMainFrameWnd::RunContextHelp()
{
    ::RunContextHelp([this](const std::string& page) { return OpenHelp(page); });
}

void CMainFrameWnd::SetLauncher(ILauncher* launcher)
{
    m_launcher = launcher;
    if (m_helpView)
        m_helpView->SetLauncher(launcher);
}

void CMainFrameWnd::ShowHelpPane()
{
    if (!m_helpView)
        return;
    m_autoHide->DockBack(m_helpView);
    wxAuiPaneInfo& pane = m_mgr.GetPane("Help");
    pane.Show(true);
    m_mgr.Update();
    // The index page again on every show.
    m_helpView->OnInitialUpdate();
    m_helpView->SetFocus();
}

bool CMainFrameWnd::OpenHelp(const std::string& page)
{
    if (!m_help) {
        m_help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
        m_help->SetFrameParameters(wxString::FromUTF8(m_app.m_strAppName) + " Help: %s", wxSize(800, 600));
        wxLogNull quiet;
        if (!m_help->AddBook(wxFileName(wxString::FromUTF8(m_app.m_strHelpFilePath)))) {
            m_help.reset();
            m_app.Notices().Notice("The help file " + m_app.m_strHelpFilePath + " was not found.", NOTICE_WARNING);
            return false;
        }
    }
    if (page.empty() || !m_help->Display(wxString::FromUTF8(page)))
        m_help->DisplayContents();
    return true;
}

void CMainFrameWnd::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const CommandUpdate update = m_frame->Commands().Update(FromWxId(event.GetId()));
    event.Enable(update.enabled);
    if (event.IsCheckable())
        event.Check(update.checked);
    if (update.text)
        event.SetText(wxString::FromUTF8(*update.text));
}

void CMainFrameWnd::SaveLayout()
{
    m_bars.SaveTo(m_settings, settings::kCommandBars);
    for (const char* name : {"Standard", "Data"}) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(name);
        if (pane.IsOk())
            m_settings.WriteString(settings::kCommandBars, name, m_mgr.SavePaneInfo(pane).utf8_string());
    }
    m_settings.WriteString(settings::kNormalLayout, "Layout", m_mgr.SavePerspective().utf8_string());
    SaveWindowPlacement(this, m_settings);
}

void CMainFrameWnd::RunStartupDialog(bool onlyWhenEnabled)
{
    ::RunStartupDialog(m_app, *this, onlyWhenEnabled);
}

void CMainFrameWnd::OnClose(wxCloseEvent& event)
{
    SaveLayout();
    // Every modified document is offered for saving once; Cancel keeps the program open
    // unless the close cannot be refused.
    if (!m_app.SaveAllModified() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The prompts are answered: the document manager closes the documents without asking again.
    if (wxDocManager* manager = GetDocumentManager())
        ForgetModifications(*manager);
    event.Skip(); // the document manager and the frame's own close follow
}

void CMainFrameWnd::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    RefreshWindowList();
    if (m_sideTabs && m_sideTabs->IsShown())
        m_sideTabs->Sync();
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    bool caps = wxGetKeyState(WXK_CAPITAL);
    bool num = wxGetKeyState(WXK_NUMLOCK);
    if (caps == m_capsOn && num == m_numOn)
        return;
    m_capsOn = caps;
    m_numOn = num;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].id == ID_INDICATOR_CAPS)
            bar->SetStatusText(caps ? "CAP" : "", static_cast<int>(i));
        else if (m_fields[i].id == ID_INDICATOR_NUM)
            bar->SetStatusText(num ? "NUM" : "", static_cast<int>(i));
    }
}

void CMainFrameWnd::OnTabRightDown(wxAuiNotebookEvent& event)
{
    wxAuiNotebook* nb = GetNotebook();
    int page = event.GetSelection();
    if (nb && page != wxNOT_FOUND)
        nb->SetSelection(static_cast<size_t>(page));
    if (nb)
        nb->Refresh();
    ShowTabMenu();
    if (nb)
        nb->Refresh();
}

void CMainFrameWnd::ShowTabMenu()
{
    size_t at = 0;
    std::unique_ptr<wxMenu> menu(BuildMenu(TabMenuDefs(), at, nullptr));
    PopupMenu(menu.get());
}

void CMainFrameWnd::RefreshWindowList()
{
    if (!m_windowMenu)
        return;
    // The menu changes only when the windows, their titles or the active one change: a menu
    // changed while it opens would keep the size it had.
    const std::vector<wxAuiMDIChildFrame*> windows = datawindows::All(*this);
    std::vector<std::string> titles;
    for (wxAuiMDIChildFrame* w : windows)
        titles.push_back(w->GetTitle().utf8_string());
    const auto active = std::find(windows.begin(), windows.end(), GetActiveChild()) - windows.begin();
    if (titles == m_windowListTitles && active == m_windowListActive)
        return;
    m_windowListTitles = titles;
    m_windowListActive = active;
    for (wxMenuItem* item : m_windowListItems)
        m_windowMenu->Destroy(item);
    m_windowListItems.clear();
    const std::vector<std::string> texts = WindowListTexts(titles);
    if (texts.empty())
        return;
    m_windowListItems.push_back(m_windowMenu->AppendSeparator());
    for (size_t i = 0; i < texts.size(); ++i) {
        wxMenuItem* item = m_windowMenu->AppendCheckItem(ToWxId(kWindowListFirstId + static_cast<int>(i)),
                                                         wxString::FromUTF8(texts[i]));
        item->Check(static_cast<ptrdiff_t>(i) == active);
        m_windowListItems.push_back(item);
    }
}

void RestoreWindowPlacement(wxTopLevelWindow* frame, ISettingsStore& settings)
{
    std::string stored;
    if (settings.ReadString(settings::kSettings, settings::kWindowPosition, stored) && !stored.empty()) {
        PlacementSerializer serializer(SanitizePlacement(UnpackPlacement(stored)));
        frame->RestoreToGeometry(serializer);
    }
    frame->Show(true);
}

void SaveWindowPlacement(const wxTopLevelWindow* frame, ISettingsStore& settings)
{
    PlacementSerializer serializer;
    if (frame->SaveGeometry(serializer))
        settings.WriteString(settings::kSettings, settings::kWindowPosition, PackPlacement(serializer.Fields()));
}
