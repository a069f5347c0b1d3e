#include "WxMainFrame.h"

#include "DynamicHelpView.h"
#include "PelmiraGUIApp.h"
#include "PelmiraGUIDoc.h"
#include "PropertiesGridWx.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"
#include "WxAboutDlg.h"
#include "WxExportDlg.h"
#include "WxFathomixStartupDlg.h"
#include "WxLongOperation.h"
#include "WxMailRunner.h"
#include "WxSettings.h"
#include "WxTextProgressCtrl.h"
#include "WxWorkspace.h"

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

namespace {

constexpr int kRecentFileCount = CPelmiraGUIApp::kRecentFileCount;

struct ToolArt {
    int id;
    const char* icon;
};

// The toolbar pictures by meaning, named as the desktop's icon theme names them.
constexpr ToolArt kToolArt[] = {
    {ID_FILE_NEW, "document-new"},
    {ID_FILE_OPEN, "document-open"},
    {ID_FILE_SAVE_WORKSPACE, "document-save"},
    {ID_FILE_OPEN_DATA_FILE, "folder-open"},
    {ID_FILE_LOAD_MEASUREMENT_PLAN, "document-revert"},
    {ID_PROCESSING_SETTINGS, "preferences-system"},
    {ID_PROCESSING_START, "system-run"},
    {ID_FILE_EXPORT_RAW, "document-save-as"},
    {ID_FILE_EXPORT_PROCESSED, "document-send"},
    {ID_MODE_IMPORT, "go-down"},
    {ID_MODE_PROCESSING, "view-refresh"},
    {ID_MODE_HISTORY, "document-open-recent"},
    {ID_APP_ABOUT, "help-about"},
    {ID_DATA_FIRST, "go-first"},
    {ID_DATA_PREVIOUS, "go-previous"},
    {ID_DATA_PLAY, "media-playback-start"},
    {ID_DATA_PAUSE, "media-playback-pause"},
    {ID_DATA_STOP, "media-playback-stop"},
    {ID_DATA_NEXT, "go-next"},
    {ID_DATA_LAST, "go-last"},
    {ID_DATA_SELECT_PROFILE, "zoom-in"},
    {ID_DATA_SELECT_TIMESERIES, "zoom-fit-best"},
    {ID_DATA_CLEAR_PROFILE_GRAPHS, "edit-clear"},
    {ID_DATA_CLEAR_TIMESERIES_GRAPHS, "edit-clear-all"},
    {ID_DATA_SHOW_RAW_PINGS, "edit-find"},
};

wxBitmap ToolBitmap(int id)
{
    if (const char* icon = ToolIconName(id)) {
        wxBitmap bmp = wxArtProvider::GetBitmap(icon, wxART_TOOLBAR, wxSize(16, 16));
        if (bmp.IsOk())
            return bmp;
    }
    return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, wxSize(16, 16));
}

// A menu from its table; ITEM_SUBMENU_BEGIN .. ITEM_SUBMENU_END nest. The items of the ids
// omit accepts are left out, and with them a separator that would follow another.
wxMenu* BuildMenu(std::span<const MenuItemDef> items, size_t& at, wxMenu** recentMenu,
                  const std::function<bool(int)>& omit = {})
{
    auto* menu = new wxMenu;
    while (at < items.size()) {
        const MenuItemDef& item = items[at++];
        if (item.id != 0 && omit && omit(item.id))
            continue;
        const size_t count = menu->GetMenuItemCount();
        if (item.kind == ITEM_SEPARATOR && count > 0 && menu->FindItemByPosition(count - 1)->IsSeparator())
            continue;
        switch (item.kind) {
        case ITEM_NORMAL:
            menu->Append(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_CHECK:
            menu->AppendCheckItem(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_RADIO:
            menu->AppendRadioItem(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_SEPARATOR:
            menu->AppendSeparator();
            break;
        case ITEM_SUBMENU_BEGIN: {
            wxMenu* sub = BuildMenu(items, at, recentMenu, omit);
            menu->AppendSubMenu(sub, wxString::FromUTF8(item.text));
            break;
        }
        case ITEM_SUBMENU_END:
            return menu;
        case ITEM_RECENT_FILES: {
            auto* sub = new wxMenu;
            menu->AppendSubMenu(sub, "Recent &Workspaces");
            if (recentMenu)
                *recentMenu = sub;
            break;
        }
        }
    }
    return menu;
}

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
    for (const ToolArt& a : kToolArt)
        if (a.id == id)
            return a.icon;
    return nullptr;
}

CMainFrameWnd::CMainFrameWnd(wxDocManager* manager, CPelmiraGUIApp& app, WxConfigSettings& settings)
    : CMainFrameBase(manager, nullptr, wxID_ANY, wxString::FromUTF8(app.m_strAppName), wxDefaultPosition,
                     wxSize(1000, 700)),
      m_app(app), m_settings(settings), m_frame(std::make_unique<CMainFrame>(app, settings))
{
    m_frame->SetWindow(this);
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
    if (m_progressWnd) {
        m_progressWnd->Destroy();
        m_progressWnd = nullptr;
    }
    m_frame.reset(); // writes the view mode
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
    m_standardBar = BuildToolBar("Standard", StandardToolbarIds());
    m_dataBar = BuildToolBar("Data", DataToolbarIds());
    if (!m_standardBar || !m_dataBar)
        return false;
    // "Data" docks right of "Standard" in the same row.
    m_mgr.AddPane(m_standardBar, wxAuiPaneInfo().Name("Standard").Caption("Standard").ToolbarPane().Top().Row(0).Position(0));
    m_mgr.AddPane(m_dataBar, wxAuiPaneInfo().Name("Data").Caption("Data").ToolbarPane().Top().Row(0).Position(1));
    m_standardBar->DeleteTool(ToWxId(ID_FILE_LOAD_MEASUREMENT_PLAN));
    m_dataBar->DeleteTool(ToWxId(ID_DATA_SHOW_RAW_PINGS));
    m_standardBar->Realize();
    m_dataBar->Realize();
    // The toolbars as the last close left them.
    for (const char* name : {"Standard", "Data"}) {
        std::string stored;
        if (m_settings.ReadString(settings::kCommandBars, name, stored) && !stored.empty()) {
            wxAuiPaneInfo& pane = m_mgr.GetPane(name);
            m_mgr.LoadPaneInfo(wxString::FromUTF8(stored), pane);
        }
    }

    // The Properties pane on the left.
    m_properties = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(250, 150));
    m_properties->SetName("Properties");
    m_mgr.AddPane(m_properties, wxAuiPaneInfo().Name("Properties").Caption("Properties").Left().BestSize(250, 150)
                                    .MinSize(100, 100).CloseButton(true));
    AttachToPane(CPropertiesGrid::GetInstance(), m_properties);

    // The Help pane beside it, hidden until asked for.
    m_helpView = new CDynamicHelpView(this, m_app.GetHelpIndexPath(), m_launcher);
    m_mgr.AddPane(m_helpView, wxAuiPaneInfo().Name("Help").Caption("Help").Left().Position(1).BestSize(250, 300)
                                  .MinSize(100, 100).CloseButton(true).Hide());

    GetNotebook()->SetWindowStyleFlag(wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON);

    Bind(wxEVT_MENU, &CMainFrameWnd::OnCommand, this, ToWxId(kFirstCommandId), ToWxId(kLastCommandId));
    Bind(wxEVT_UPDATE_UI, &CMainFrameWnd::OnUpdateCommand, this, ToWxId(kFirstCommandId), ToWxId(kLastCommandId));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrameWnd::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrameWnd::OnIdle, this);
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
        bar->Append(BuildMenu(def.items, at, &m_recentMenu, omit), wxString::FromUTF8(def.title));
    }
    return bar;
}

wxAuiToolBar* CMainFrameWnd::BuildToolBar(const char* name, std::span<const int> ids)
{
    auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL);
    bar->SetName(name);
    for (int id : ids) {
        if (id == 0) {
            bar->AddSeparator();
            continue;
        }
        // The item's text as its update rule rebuilds it, without mnemonic and shortcut.
        const CommandUpdate update = m_frame->GetCommandUpdate(id);
        const char* text = update.text ? update.text->c_str() : FindMenuText(id);
        wxString label = wxStripMenuCodes(wxString::FromUTF8(text ? text : ""));
        bool check = id == ID_MODE_IMPORT || id == ID_MODE_PROCESSING || id == ID_MODE_HISTORY || id == ID_DATA_PLAY
                     || id == ID_DATA_PAUSE || id == ID_DATA_STOP || id == ID_DATA_SELECT_PROFILE
                     || id == ID_DATA_SELECT_TIMESERIES || id == ID_DATA_SHOW_RAW_PINGS;
        bar->AddTool(ToWxId(id), label, ToolBitmap(id), label, check ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    bar->Realize();
    return bar;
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
    long style = nb->GetWindowStyleFlag() & ~static_cast<long>(wxAUI_NB_TOP | wxAUI_NB_BOTTOM);
    style |= (position == TAB_TOP || position == TAB_LEFT) ? wxAUI_NB_TOP : wxAUI_NB_BOTTOM;
    nb->SetWindowStyleFlag(style);
    nb->SetTabCtrlHeight(-1);
    nb->Refresh();
}

void CMainFrameWnd::DetachTabs()
{
    if (wxAuiNotebook* nb = GetNotebook())
        nb->SetTabCtrlHeight(0);
}

void CMainFrameWnd::ApplyTheme(const ThemeSettings& theme)
{
    static constexpr int kGradients[] = {wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_VERTICAL,
                                         wxAUI_GRADIENT_HORIZONTAL};
    int gradient = theme.dockingPanes >= 0 && theme.dockingPanes <= 3 ? kGradients[theme.dockingPanes] : 0;
    m_mgr.GetArtProvider()->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, gradient);
    if (wxAuiNotebook* nb = GetNotebook()) {
        if (theme.commandBars == 0)
            nb->SetArtProvider(new wxAuiSimpleTabArt);
        else
            nb->SetArtProvider(new wxAuiGenericTabArt);
    }
    if (CPropertiesGridWnd* grid = GetPropertiesWindow(CPropertiesGrid::GetInstance()))
        grid->SetTheme(theme.propertyGrid);
    m_mgr.Update();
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
    const int id = FromWxId(event.GetId());
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        OnRecentFile(event);
        return;
    }
    switch (id) {
    case ID_FILE_NEW:
        m_app.OpenDocumentFile(nullptr);
        return;
    case ID_FILE_OPEN:
        m_app.OnFileOpen();
        return;
    case ID_FILE_SAVE_WORKSPACE:
    case ID_FILE_SAVE_WORKSPACE_AS:
        m_app.OnFileSaveWorkspace(id == ID_FILE_SAVE_WORKSPACE_AS);
        return;
    case ID_APP_EXIT:
        Close();
        return;
    case ID_FILE_EXPORT_RAW:
    case ID_FILE_EXPORT_PROCESSED:
        if (CPelmiraGUIDoc* doc = m_app.m_pWorkspaceDoc) {
            WxExportDialogRunner runner(this, m_app.Notices(), m_app.Launcher());
            if (id == ID_FILE_EXPORT_RAW)
                doc->ExportRawData(runner);
            else
                doc->ExportProcessedData(runner);
        }
        return;
    case ID_FILE_DATA_VALIDATION: {
        WxImportSettingsRunner runner(this, m_app.Notices());
        m_app.OnFileDataValidation(runner);
        return;
    }
    case ID_HELP_STARTUP_DIALOG:
        RunStartupDialog(false);
        return;
    case ID_VIEW_TOOLBAR_STANDARD:
    case ID_VIEW_TOOLBAR_DATA: {
        wxAuiPaneInfo& pane = m_mgr.GetPane(id == ID_VIEW_TOOLBAR_STANDARD ? "Standard" : "Data");
        pane.Show(!pane.IsShown());
        PackToolbars();
        m_mgr.Update();
        return;
    }
    case ID_VIEW_STATUS_BAR:
        if (GetStatusBar()) {
            GetStatusBar()->Show(!GetStatusBar()->IsShown());
            SendSizeEvent();
        }
        return;
    case ID_VIEW_PROPERTIES: {
        AttachToPane(CPropertiesGrid::GetInstance(), m_properties);
        wxAuiPaneInfo& pane = m_mgr.GetPane("Properties");
        pane.Show(true);
        m_mgr.Update();
        m_properties->SetFocus();
        return;
    }
    case ID_VIEW_HELP_PANE:
        ShowHelpPane();
        return;
    case ID_HELP_CONTENTS:
    case ID_HELP_SEARCH_TAB:
        OpenHelp();
        return;
    case ID_APP_ABOUT: {
        CAboutDlgWx about(this, m_app, m_launcher);
        about.ShowModal();
        return;
    }
    case ID_HELP_TECHNICAL_SUPPORT: {
        WxMailRunner runner;
        m_app.OnHelpTechnicalSupport(runner);
        return;
    }
    default:
        if (!m_frame->OnCommand(id) && !m_app.OnAppCommand(id))
            event.Skip();
        return;
    }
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
    wxAuiPaneInfo& pane = m_mgr.GetPane("Help");
    pane.Show(true);
    m_mgr.Update();
    // The index page again on every show.
    m_helpView->OnInitialUpdate();
    m_helpView->SetFocus();
}

void CMainFrameWnd::OpenHelp()
{
    if (!m_help) {
        m_help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
        m_help->SetFrameParameters(wxString::FromUTF8(m_app.m_strAppName) + " Help: %s", wxSize(800, 600));
        wxLogNull quiet;
        if (!m_help->AddBook(wxFileName(wxString::FromUTF8(m_app.m_strHelpFilePath)))) {
            m_help.reset();
            m_app.Notices().Notice("The help file " + m_app.m_strHelpFilePath + " was not found.", NOTICE_WARNING);
            return;
        }
    }
    m_help->DisplayContents();
}

void CMainFrameWnd::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = FromWxId(event.GetId());
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        event.Enable(true);
        return;
    }
    switch (id) {
    case ID_VIEW_TOOLBAR_STANDARD:
    case ID_VIEW_TOOLBAR_DATA:
        event.Enable(true);
        event.Check(m_mgr.GetPane(id == ID_VIEW_TOOLBAR_STANDARD ? "Standard" : "Data").IsShown());
        return;
    case ID_VIEW_STATUS_BAR:
        event.Enable(true);
        event.Check(GetStatusBar() && GetStatusBar()->IsShown());
        return;
    default:
        break;
    }
    CommandUpdate update = m_frame->GetCommandUpdate(id);
    event.Enable(update.enabled);
    if (event.IsCheckable())
        event.Check(update.checked);
    if (update.text)
        event.SetText(wxString::FromUTF8(*update.text));
}

void CMainFrameWnd::SaveLayout()
{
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
    WxStartupDialogRunner runner(this);
    const int next = onlyWhenEnabled ? m_app.RunStartupDialogIfEnabled(runner) : m_app.OnHelpStartupDialog(runner);
    if (next == 0)
        return;
    wxCommandEvent command(wxEVT_MENU, ToWxId(next));
    command.SetEventObject(this);
    GetEventHandler()->ProcessEvent(command);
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
    size_t at = 0;
    std::unique_ptr<wxMenu> menu(BuildMenu(TabMenuDefs(), at, nullptr));
    PopupMenu(menu.get());
    if (nb)
        nb->Refresh();
}

void CMainFrameWnd::OnRecentFile(wxCommandEvent& event)
{
    wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
    size_t index = static_cast<size_t>(FromWxId(event.GetId()) - ID_FILE_MRU_FILE1);
    if (!history || index >= history->GetCount())
        return;
    std::string path = history->GetHistoryFile(index).utf8_string();
    m_app.OpenDocumentFile(&path);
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
