// Fakes of the windows and the framework host for the shell's plain classes.
#pragma once

#include "shell/MainFrame.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "testsupport/RecordingSinks.h"
#include "workspace/PelmiraGUIDoc.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using testsupport::RecordingNotices;

class FakeFrameWindow : public IMainFrameWindow, public ITextProgressWindow {
public:
    std::string GetWindowText() const override { return text; }
    void SetWindowText(const std::string& t) override { text = t; }
    void SetStatusFields(const std::vector<StatusField>& f, int message) override
    {
        fields = f;
        messageField = message;
    }
    bool CreateProgressControl(CTextProgressCtrl& control) override
    {
        control.SetWindow(this);
        ++progressControls;
        return true;
    }
    void DestroyProgressControl() override { --progressControls; }
    void AttachTabs(TabPosition position) override { tabs.push_back({true, position}); }
    void DetachTabs() override { tabs.push_back({false, TAB_BOTTOM}); }
    void ApplyTheme(const ThemeSettings& t) override { themes.push_back(t.commandBars * 100 + t.dockingPanes * 10 + t.propertyGrid); }
    void ApplyChildFrameTheme(int dockingPanes) override { childThemes.push_back(dockingPanes); }
    void RedrawAll() override { ++redraws; }
    bool HasActiveChild() const override { return activeChild; }
    bool HasChildWindows() const override { return activeChild || minimisedChildren; }
    bool IsActiveChildWebPage() const override { return activeChild && activeWebPage; }
    void BeginBusy() override { busy.push_back('B'); }
    void LetToolkitPaint() override { busy.push_back('p'); }
    void EndBusy() override { busy.push_back('E'); }

    void Repaint() override {}
    void SetTimer(int, unsigned) override {}
    void KillTimer(int) override {}
    COLORREF GetSysColor(int) const override { return 0; }

    std::string text;
    std::vector<StatusField> fields;
    int messageField = -1;
    int progressControls = 0;
    std::vector<std::pair<bool, TabPosition>> tabs; // attach (true) or detach, and where
    std::vector<int> themes;
    std::vector<int> childThemes; // the docking-pane themes given to the data windows
    int redraws = 0;
    bool activeChild = false;
    bool minimisedChildren = false; // windows a view mode took out of the tab bar
    bool activeWebPage = false;
    std::string busy; // B begin, p paint let through, E end
};

class FakeWorkspaceHost : public IWorkspaceHost {
public:
    bool SaveAllModified() override
    {
        ++saveAlls;
        return !cancelSave;
    }
    bool SaveAndCloseAll() override
    {
        ++closeAlls;
        if (cancelSave)
            return false;
        docs.clear();
        titles.clear();
        return true;
    }
    CPelmiraGUIDoc* CreateWorkspaceDocument() override
    {
        if (!canCreate)
            return nullptr;
        docs.push_back(std::make_unique<CPelmiraGUIDoc>());
        return docs.back().get();
    }
    void SetDocumentTitle(CPelmiraGUIDoc& doc, const std::string& title) override { titles[&doc] = title; }
    std::string GetDocumentTitle(const CPelmiraGUIDoc& doc) const override
    {
        auto it = titles.find(&doc);
        return it == titles.end() ? std::string() : it->second;
    }
    bool NewDocument(CPelmiraGUIDoc&) override { return true; }
    WorkspaceFileCheck CheckWorkspaceFile(const std::string& path) override
    {
        checkedPaths.push_back(path);
        return checkAnswer;
    }
    bool OpenWorkspaceFile(CPelmiraGUIDoc& doc, const std::string& path) override
    {
        openedPaths.push_back(path);
        if (!canOpen)
            return false;
        // The framework's open names the document after its file.
        titles[&doc] = std::filesystem::path(path).filename().string();
        if (onOpen)
            onOpen(doc);
        return true;
    }
    void SetModified(CPelmiraGUIDoc&, bool m) override { modified = m; }
    std::string GetRecentFile(size_t index) const override { return index < recent.size() ? recent[index] : std::string(); }
    bool SaveWorkspace(CPelmiraGUIDoc& doc, bool saveAs) override
    {
        saves.push_back(saveAs);
        if (!saveName.empty())
            titles[&doc] = saveName;
        return !saveName.empty();
    }
    std::string AskOpenWorkspacePath() override { return openAnswer; }

    std::vector<std::unique_ptr<CPelmiraGUIDoc>> docs;
    std::map<const CPelmiraGUIDoc*, std::string> titles;
    std::vector<std::string> checkedPaths;
    std::vector<std::string> openedPaths;
    std::vector<std::string> recent;
    bool canCreate = true;
    bool canOpen = false;
    bool modified = false;
    int saveAlls = 0;
    int closeAlls = 0;
    bool cancelSave = false;     // the user cancels the save prompt
    std::string saveName;        // the name a save gives; empty: the save is cancelled
    std::vector<bool> saves;     // saveAs of every save
    std::string openAnswer;      // the file the open dialog gives
    std::function<void(CPelmiraGUIDoc&)> onOpen; // what the read of a workspace file gives the document
    WorkspaceFileCheck checkAnswer;              // what the check of a workspace file finds
};

class FakeChildFrame : public IChildFrameWindow {
public:
    void ShowWindow(int cmd) override { shows.push_back(cmd); }
    std::vector<int> shows;
};

// An application with its templates, a fake framework host, recorded notices, settings in
// memory and a main frame on a fake window, as the command tests start from.
struct AppOnFakeFrame {
    AppOnFakeFrame() : frame(app, settings)
    {
        app.InitAppInfo("brisel");
        app.CreateTemplates();
        app.Services().Host().Set(&host);
        app.Services().NoticeSink().Set(&notices);
        frame.SetWindow(&window);
        app.Services().MainFrame().Set(&frame);
        frame.OnCreate();
    }
    CPelmiraGUIApp app;
    FakeWorkspaceHost host;
    RecordingNotices notices;
    MemorySettingsStore settings;
    CMainFrame frame;
    FakeFrameWindow window;
};
