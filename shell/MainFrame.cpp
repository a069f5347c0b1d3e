/*
 * Keeps the main frame's state and passes each change on to the window behind IMainFrameWindow.
 * The window has to be set before OnCreate, which lays out the status bar, attaches the tabs and
 * applies the first theme. A long operation runs from BeginProgress through StepProgress to
 * EndProgress; the status bar is laid out again whenever the progress pane comes or goes. The view
 * mode is read from the settings at construction and written back at destruction.
 */
#include "shell/MainFrame.h"

#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/MainFrameCommands.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/SupportMail.h"
#include "workspace/ExportDialogModel.h"

#include <chrono>

namespace {

struct ThemeRow {
    int id;
    ThemeSettings theme;
};

// The numbers follow the member order of ThemeSettings: ID_THEME_3 gives the command bars and
// docking panes theme 3 and the property grid theme 1.
constexpr ThemeRow kThemes[] = {
    {ID_THEME_1, {0, 1, 0}},
    {ID_THEME_2, {2, 2, 2}},
    {ID_THEME_3, {3, 3, 1}},
};

// How a view mode shows the raw and the processed data windows; 0 leaves them as they are.
struct ViewModeRow {
    int mode;
    int rawShow;
    int processedShow;
};

constexpr ViewModeRow kViewModes[] = {
    {0, SW_SHOWMAXIMIZED, SW_MINIMIZE},
    {1, SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
    {2, SW_MINIMIZE, SW_SHOWMAXIMIZED},
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A steady clock keeps the paint interval right when the system time is changed during an
// operation.
uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// The command table is built while this object is still under construction, before the members
// declared after it exist. That works because the table's functions only keep the reference and
// use the frame later.
CMainFrame::CMainFrame(CPelmiraGUIApp& app, ISettingsStore& settings)
    : m_app(app), m_settings(settings), m_commands(MainFrameCommands(app, *this)), m_clock(SteadyMilliseconds)
{
    m_nViewMode = m_settings.ReadInt(settings::kSettings, settings::kViewMode, 0);
}

CMainFrame::~CMainFrame()
{
    m_settings.WriteInt(settings::kSettings, settings::kViewMode, m_nViewMode);
    m_app.Services().MainFrame().Reset(this);
}

bool CMainFrame::OnCreate()
{
    if (!m_pWindow)
        return false;
    LayoutStatusBar();
    // The flags are set before ShowTabs, which asks GetTabPosition where to attach the bar.
    m_bAlignLeft = m_bAlignTop = m_bAlignRight = false;
    m_bAlignBottom = true;
    ShowTabs(true);
    SelectTheme(ID_THEME_2);
    SetWindowText(m_app.m_strAppName);
    return true;
}

void CMainFrame::SetWindowText(const std::string& text)
{
    if (!m_pWindow)
        return;
    m_pWindow->SetWindowText(text + " - " + ReplaceAll(m_app.m_strVersion, "Version ", "v"));
}

void CMainFrame::UpdateWorkspaceTitle()
{
    if (!m_pWindow)
        return;
    // Only the first word of the present title is kept, so repeated calls do not pile up: "App -
    // v2" becomes "App - [Plan] - v2", and the next call starts from "App" again.
    std::string current = m_pWindow->GetWindowText();
    std::string name = current.substr(0, current.find(' '));
    SetWindowText(name + " - [" + m_app.GetWorkspaceTitle() + "]");
}

void CMainFrame::LayoutStatusBar()
{
    m_statusFields.clear();
    m_statusFields.push_back({ID_INDICATOR_LOGO, StatusField::kFitText, CPelmiraGUIApp::kCompanyName});
    if (m_bProgressShown)
        m_statusFields.push_back({ID_INDICATOR_PROGRESS, kProgressWidth, ""});
    m_statusFields.push_back({ID_SEPARATOR, StatusField::kStretch, ""});
    m_statusFields.push_back({ID_INDICATOR_CAPS, kIndicatorWidth, ""});
    m_statusFields.push_back({ID_INDICATOR_NUM, kIndicatorWidth, ""});
    // The command help goes into the stretching separator field: index 1 after the logo, or 2 when
    // the progress pane stands between them.
    if (m_pWindow)
        m_pWindow->SetStatusFields(m_statusFields, m_bProgressShown ? 2 : 1);
}

void CMainFrame::BeginProgress(const std::string& text)
{
    RemoveProgressPane();
    if (!m_pWindow)
        return;
    // A second Begin without an End replaces the bar but does not call BeginBusy again, so the one
    // EndBusy in EndProgress still balances it.
    if (!m_bBusy) {
        m_pWindow->BeginBusy();
        m_bBusy = true;
    }
    m_bProgressShown = true;
    // The layout comes before the control, which is made inside the progress field. If making it
    // fails, EndProgress takes back both the field and the busy state.
    LayoutStatusBar();
    m_progressCtrl.ModifyStyle(PBS_MARQUEE | PBS_VERTICAL, PBS_SMOOTH);
    if (!m_pWindow->CreateProgressControl(m_progressCtrl)) {
        EndProgress();
        return;
    }
    m_progressCtrl.SetRange(0, 100);
    m_progressCtrl.SetPos(0);
    m_progressCtrl.SetStep(1);
    m_progressCtrl.SetWindowText(text);
    m_progressCtrl.SetBarColor(CLR_DEFAULT);
    // The pane shows before the work starts.
    LetToolkitPaint();
}

void CMainFrame::StepProgress(int percentage)
{
    if (!m_progressCtrl.HasWindow())
        return;
    if (percentage != 0)
        m_progressCtrl.SetPos(percentage);
    else
        m_progressCtrl.StepIt();
    // With the last paint at 1000 ms, a step at 1099 ms only moves the bar and one at 1100 ms also
    // paints.
    if (m_clock() - m_lastPaint >= kPaintIntervalMs)
        LetToolkitPaint();
}

void CMainFrame::LetToolkitPaint()
{
    if (m_pWindow)
        m_pWindow->LetToolkitPaint();
    m_lastPaint = m_clock();
}

void CMainFrame::RemoveProgressPane()
{
    // The control's window is destroyed before the pointer to it is cleared, since HasWindow
    // decides whether there is one to destroy.
    if (m_progressCtrl.HasWindow() && m_pWindow)
        m_pWindow->DestroyProgressControl();
    m_progressCtrl.SetWindow(nullptr);
    if (!m_bProgressShown)
        return;
    m_bProgressShown = false;
    LayoutStatusBar();
}

void CMainFrame::EndProgress()
{
    RemoveProgressPane();
    if (m_bBusy && m_pWindow)
        m_pWindow->EndBusy();
    m_bBusy = false;
}

void CMainFrame::SetViewMode()
{
    // A mode without a row, which the settings could hold, leaves the data windows as they are;
    // the frame is redrawn all the same.
    for (const ViewModeRow& row : kViewModes) {
        if (row.mode != m_nViewMode)
            continue;
        for (CMyMultiDocTemplate* raw : {m_app.m_pContTSTemplate, m_app.m_pBurstTSTemplate})
            if (raw)
                raw->ShowChildFrames(row.rawShow);
        for (CMyMultiDocTemplate* processed : {m_app.m_pContTSProcTemplate, m_app.m_pBurstTSProcTemplate})
            if (processed)
                processed->ShowChildFrames(row.processedShow);
    }
    if (m_pWindow)
        m_pWindow->RedrawAll();
}

TabPosition CMainFrame::GetTabPosition() const
{
    if (m_bAlignLeft)
        return TAB_LEFT;
    if (m_bAlignRight)
        return TAB_RIGHT;
    if (m_bAlignTop)
        return TAB_TOP;
    return TAB_BOTTOM;
}

void CMainFrame::ShowTabs(bool show)
{
    if (!m_pWindow)
        return;
    if (show)
        m_pWindow->AttachTabs(GetTabPosition());
    else
        m_pWindow->DetachTabs();
    m_bTabsShown = show;
}

void CMainFrame::SetTabAlignment(TabPosition position)
{
    // The order must match the TabPosition values, because the position is used as the index.
    bool* flags[] = {&m_bAlignTop, &m_bAlignBottom, &m_bAlignLeft, &m_bAlignRight};
    if (*flags[position])
        return;
    for (bool* flag : flags)
        *flag = false;
    *flags[position] = true;
    // The position is given only on attaching, so the bar is detached and attached anew. This also
    // brings back tabs that were hidden.
    ShowTabs(false);
    ShowTabs(true);
}

const ThemeSettings* CMainFrame::FindTheme(int id)
{
    for (const ThemeRow& row : kThemes)
        if (row.id == id)
            return &row.theme;
    return nullptr;
}

void CMainFrame::SelectTheme(int id)
{
    const ThemeSettings* theme = FindTheme(id);
    if (!theme)
        return;
    // The choice is kept even without a window; an unknown id has returned above and leaves the
    // current theme in force.
    m_nTheme = id;
    if (m_pWindow) {
        m_pWindow->ApplyTheme(*theme);
        m_pWindow->ApplyChildFrameTheme(theme->dockingPanes);
        m_pWindow->RedrawAll();
    }
}

int CMainFrame::GetDockingPaneTheme() const
{
    const ThemeSettings* theme = FindTheme(m_nTheme);
    return theme ? theme->dockingPanes : -1;
}

IMainFrameCommandHost& CMainFrame::CommandHost() const
{
    // Does nothing and shows nothing: the commands of the toolkit's windows are idle.
    class NoHost final : public IMainFrameCommandHost {
    public:
        void CloseFrame() override {}
        void SendCommand(int) override {}
        std::unique_ptr<IExportDialogRunner> ExportDialogRunner() override { return nullptr; }
        std::unique_ptr<IModalRunner<CImportSettingsDlg>> ImportSettingsRunner() override { return nullptr; }
        std::unique_ptr<IModalRunner<CFathomixStartupDlg>> StartupDialogRunner() override { return nullptr; }
        std::unique_ptr<IMailRunner> MailRunner() override { return nullptr; }
        void ShowAboutBox() override {}
        void ShowWindowList() override {}
        void ShowCustomizeSheet() override {}
        bool IsToolbarShown(int) override { return false; }
        void ShowToolbar(int, bool) override {}
        bool IsStatusBarShown() const override { return false; }
        void ShowStatusBar(bool) override {}
        void ShowPropertiesPane() override {}
        void ShowHelpPane() override {}
        bool CanAutoHideAny() const override { return false; }
        void AutoHideAll() override {}
        void OpenHelpContents() override {}
        void ShowActiveWindowHelp() override {}
        void RunContextHelp() override {}
        void OpenNewWebPageWindow() override {}
    };
    static NoHost none;
    return m_pCommandHost ? *m_pCommandHost : none;
}

std::vector<std::string> WindowListTexts(const std::vector<std::string>& titles)
{
    std::vector<std::string> texts;
    // Twelve titles give nine texts, from "&1 " to "&9 ", which keeps each number a single digit.
    for (size_t i = 0; i < titles.size() && i < kWindowListSize; ++i) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely about a literal prepended to a
        // temporary string.
        std::string text = "&";
        text += std::to_string(i + 1);
        text += ' ';
        text += titles[i];
        texts.push_back(std::move(text));
    }
    return texts;
}

void ProgressCallback(const ShellServices& services, int percentage)
{
    if (CMainFrame* frame = services.MainFrame().Get())
        frame->StepProgress(percentage);
}
