// The main frame's state and rules: its title, the status-bar fields and the progress bar of
// long operations, the view mode, the tab bar's alignment and the themes. The frame drives its
// window through IMainFrameWindow (the wx frame in the program, a fake in tests), and it is
// the progress sink of the long operations.
#pragma once

#include "core/ProgressSink.h"
#include "platform/CommandTable.h"
#include "shell/Commands.h"
#include "shell/TextProgressCtrl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPelmiraGUIApp;
class IMainFrameCommandHost;
class ISettingsStore;
class ShellServices;

// One field of the status bar.
struct StatusField {
    static constexpr int kStretch = -1;  // takes the width that is left
    static constexpr int kFitText = -2;  // as wide as its text
    int id = 0;
    int width = kStretch;
    std::string text;
    bool operator==(const StatusField&) const = default;
};

enum TabPosition { TAB_TOP, TAB_BOTTOM, TAB_LEFT, TAB_RIGHT };

// One row of the theme table: the toolkit theme of the command bars, of the docking panes and
// of the property grid.
struct ThemeSettings {
    int commandBars;
    int dockingPanes;
    int propertyGrid;
};

class IMainFrameWindow {
public:
    virtual ~IMainFrameWindow() = default;
    virtual std::string GetWindowText() const = 0;
    // Sets the window's text as it is given.
    virtual void SetWindowText(const std::string& text) = 0;
    // Lays the status bar out with these fields, left to right; messageField is the index of
    // the field that shows the command help.
    virtual void SetStatusFields(const std::vector<StatusField>& fields, int messageField) = 0;
    // Makes the window of the progress control inside the field ID_INDICATOR_PROGRESS.
    virtual bool CreateProgressControl(CTextProgressCtrl& control) = 0;
    virtual void DestroyProgressControl() = 0;
    virtual void AttachTabs(TabPosition position) = 0;
    virtual void DetachTabs() = 0;
    // The command bars', the frame's docking panes' and the property grid's themes.
    virtual void ApplyTheme(const ThemeSettings& theme) = 0;
    // The docking-pane theme of every data window among the frame's children.
    virtual void ApplyChildFrameTheme(int dockingPanes) = 0;
    // Redraws the frame with all its children at once.
    virtual void RedrawAll() = 0;
    virtual bool HasActiveChild() const = 0;
    // Whether any data or web-page window is open, in the tab bar or minimised by a view mode.
    virtual bool HasChildWindows() const = 0;
    // Whether the active child shows a web page (a web page has no processing settings).
    virtual bool IsActiveChildWebPage() const = 0;
    // A long operation runs on the GUI thread: BeginBusy disables the windows against user
    // input and holds the data windows' playback, LetToolkitPaint lets the toolkit handle
    // paint and size events only (no input, no playback step), EndBusy enables the windows
    // again and lets playback go on.
    virtual void BeginBusy() = 0;
    virtual void LetToolkitPaint() = 0;
    virtual void EndBusy() = 0;
};

class CMainFrame : public IProgressSink {
public:
    static constexpr int kProgressWidth = 300;
    static constexpr int kIndicatorWidth = 50;
    // The shortest time between two paints that a running operation lets through.
    static constexpr uint64_t kPaintIntervalMs = 100;
    using MillisecondClock = std::function<uint64_t()>;

    // Reads the view mode from the settings.
    CMainFrame(CPelmiraGUIApp& app, ISettingsStore& settings);
    // Writes the view mode to the settings.
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    void SetWindow(IMainFrameWindow* window) { m_pWindow = window; }

    // The status bar, the tab bar at the bottom and Theme 2, on the frame's creation; then the
    // title is the application name.
    bool OnCreate();

    // Sets the window text with " - " and the version text ("Version " read as "v") after it.
    void SetWindowText(const std::string& text);
    // The application name (the text up to the first blank), " - [", the workspace title, "]".
    void UpdateWorkspaceTitle();

    // ---- Progress ----
    // Shows the bar and disables the windows until EndProgress; the bar and the windows are
    // painted at once and then at most every kPaintIntervalMs while the operation steps.
    void BeginProgress(const std::string& text);
    // A percentage above 0 sets the position; 0 advances it one step. Nothing without a bar.
    void StepProgress(int percentage);
    void EndProgress();
    // The clock of the paint interval (a steady clock unless a test sets one).
    void SetMillisecondClock(MillisecondClock clock) { m_clock = std::move(clock); }
    void Progress(int percentage) override { StepProgress(percentage); }
    void Begin(const std::string& caption) override { BeginProgress(caption); }
    void End() override { EndProgress(); }
    bool HasProgress() const { return m_bProgressShown; }
    CTextProgressCtrl& GetProgressCtrl() { return m_progressCtrl; }
    const std::vector<StatusField>& GetStatusFields() const { return m_statusFields; }

    // ---- View mode ----
    // Shows the data windows of the four data templates as the mode says.
    void SetViewMode();
    int m_nViewMode = 0;

    // ---- Tabs ----
    void ShowTabs(bool show);
    bool AreTabsShown() const { return m_bTabsShown; }
    TabPosition GetTabPosition() const;
    // Align Top/Bottom/Left/Right: a new alignment shows the tabs at that side.
    void SetTabAlignment(TabPosition position);

    // ---- Commands ----
    // The table of the main frame's commands (MainFrameCommands.h): the wx frame runs its
    // menus, toolbars and keys through it.
    const CCommandTable& Commands() const { return m_commands; }
    // What only the window toolkit does for the commands; without one set (tests of the
    // frame alone) those commands do nothing and the panes and toolbars read as hidden.
    void SetCommandHost(IMainFrameCommandHost* host) { m_pCommandHost = host; }
    IMainFrameCommandHost& CommandHost() const;
    // Whether a window is active in the frame, and whether it shows a web page.
    bool HasActiveChild() const { return m_pWindow && m_pWindow->HasActiveChild(); }
    bool HasChildWindows() const { return m_pWindow && m_pWindow->HasChildWindows(); }
    bool IsActiveChildWebPage() const { return m_pWindow && m_pWindow->IsActiveChildWebPage(); }

    // Theme commands: the toolkit theme numbers of the three kinds of control.
    static const ThemeSettings* FindTheme(int id);
    // Applies the theme of a theme command, to the frame and to every data window, and
    // redraws the frame.
    void SelectTheme(int id);
    int GetTheme() const { return m_nTheme; }
    // The docking-pane theme of the current theme, which a new data window takes; -1 before
    // any theme is chosen.
    int GetDockingPaneTheme() const;

private:
    void LayoutStatusBar();
    void RemoveProgressPane();
    void LetToolkitPaint();

    CPelmiraGUIApp& m_app;
    ISettingsStore& m_settings;
    IMainFrameWindow* m_pWindow = nullptr;
    IMainFrameCommandHost* m_pCommandHost = nullptr;
    CCommandTable m_commands;
    CTextProgressCtrl m_progressCtrl;
    bool m_bProgressShown = false;
    bool m_bBusy = false;
    MillisecondClock m_clock;
    uint64_t m_lastPaint = 0;
    std::vector<StatusField> m_statusFields;
    bool m_bTabsShown = false;
    bool m_bAlignLeft = false;
    bool m_bAlignTop = false;
    bool m_bAlignRight = false;
    bool m_bAlignBottom = true;
    int m_nTheme = 0;
};

// The Window menu's list of the windows: "&1 " and the first title, up to the ninth; the others
// are reached through "More Windows...". The items' ids follow kWindowListFirstId, after the
// last command id.
inline constexpr int kWindowListFirstId = kLastCommandId + 6;
inline constexpr size_t kWindowListSize = 9;
std::vector<std::string> WindowListTexts(const std::vector<std::string>& titles);

// The progress callback of the loaders and the converter: forwards to the main frame of the
// services it is given; does nothing while they have none.
void ProgressCallback(const ShellServices& services, int percentage);
