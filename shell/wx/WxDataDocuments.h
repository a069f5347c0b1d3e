// The data documents inside the toolkit's document manager: a wxDocument owning each data
// document, the templates that make them with their child frames, and the wxView that puts a
// frame's main and pane views into its window. The plain document updates its views itself
// and reaches its frames through IDocumentShell, whose windows then only show the views.
#pragma once

#include "charts/PEView.h"
#include "charts/documents/DocumentShell.h"
#include "shell/ChildFrame.h"
#include "shell/DataFrameViews.h"
#include "shell/DataFrameCommands.h"
#include "shell/MyMultiDocTemplate.h"
#include "shell/wx/DataFrameLayout.h"
#include "shell/wx/WxDockManager.h"
#include "shell/wx/WxLongOperation.h"

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class CDataWxView;
class CMyDocument;
class CPelmiraGUIApp;
class CProcSettingsPsh;
class ChartViewHost;
class CBurstContourView;
class CBurstProcView;
class CBurstTSProcView;
class CBurstView;
class CContTSView;
class CPEView;
class CProfileView;

// The views the program shows for each document class, with the desktop's chart look.
DataFrameViews MakeDataFrameViews(CMyDocument& doc);

class CDataWxDoc : public wxDocument, public IDocumentShell {
public:
    CDataWxDoc(const std::string& className, CPelmiraGUIApp& app, CMyMultiDocTemplate* list);
    ~CDataWxDoc() override;

    CMyDocument* Data() const { return m_doc.get(); }
    // The application the document was made for.
    CPelmiraGUIApp& App() const { return m_app; }
    // A data document never asks to be saved: the workspace holds its record.
    bool IsModified() const override { return false; }
    bool OnCloseDocument() override;
    // A window more or less: the windows are numbered again.
    void OnChangedViewList() override;

    // IDocumentShell
    // The views have re-read the document: the title, and each window shows its views (the
    // toolkit's update of its views, CDataWxView::OnUpdate).
    void ViewsUpdated(int hint) override;
    void UpdatePropertiesPane(const CFileInfo& info) override;
    int GetFrameCount() override;
    bool OpenNewFrame() override;
    std::vector<IArchivedView*> GetViewList() override;
    void BeginProgress(const std::string& caption) override;
    void EndProgress() override;

private:
    CPelmiraGUIApp& m_app;
    CMyMultiDocTemplate* m_list;
    std::unique_ptr<CMyDocument> m_doc;
};

class CDataWxTemplate : public wxDocTemplate {
public:
    CDataWxTemplate(wxDocManager* manager, const std::string& className, CPelmiraGUIApp& app,
                    CMyMultiDocTemplate* list);
    wxDocument* DoCreateDocument() override;
    wxView* DoCreateView() override;
    // The application's list of the template's documents.
    CMyMultiDocTemplate* List() const { return m_list; }

private:
    std::string m_className;
    CPelmiraGUIApp& m_app;
    CMyMultiDocTemplate* m_list;
};

using CChildFrameBase = wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame>;

// The data window: its main view in the middle, the pane views docked round it, the toolbars
// of its document class, and the frame's rules (childframe::CChildFrame).
class CChildFrameWx : public CChildFrameBase,
                      public IViewFrame,
                      public IChildFrameWindow,
                      public childframe::IChildFrameContent,
                      public childframe::IDataFrameCommandHost,
                      public childframe::IPlayTimer {
public:
    CChildFrameWx(CDataWxDoc* doc, CDataWxView* view, wxAuiMDIParentFrame* parent, DataFrameViews views,
                  CMyMultiDocTemplate* list, CPelmiraGUIApp& app);
    ~CChildFrameWx() override;

    childframe::CChildFrame& Rules() { return m_rules; }
    ChartViewHost* MainHost() const { return m_mainHost; }
    ChartViewHost* PaneHost(int i) const { return m_paneHosts[static_cast<size_t>(i)]; }
    CDockManager& Manager() { return m_mgr; }
    const DataFrameDocks& Docks() const { return m_mgr; }
    wxAuiToolBar* Toolbar(size_t i) const { return m_toolbars[i]; }
    std::vector<IArchivedView*> ArchivedViews() const;
    // The window shows what its views hold after the document updated them: the windows'
    // numbered titles, and the charts the views made get their windows.
    void ShowViews();
    // Offers a command to the frame: panes first for their ranges, then the main view, then the
    // window's command table (childframe::RouteCommand). False when nobody handles it.
    bool RouteCommand(int id) { return childframe::RouteCommand(*this, m_commands, id); }
    std::optional<CommandUpdate> RouteUpdate(int id) { return childframe::RouteUpdate(*this, m_commands, id); }
    const CCommandTable& Commands() const { return m_commands; }
    // The view of the pane that holds the focus (the active docking pane), or nullptr.
    CPEView* ActivePaneView() const;
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    // Playback's timer is held by a long operation, to run again after it.
    bool IsTimerHeld() const { return m_timer.IsHeld(); }
    int TimerInterval() const { return m_timer.GetInterval(); }

    // IViewFrame: queued to the frame, handled after the sender returned.
    void PostFrameMessage(const FrameMessage& message) override;
    // IChildFrameWindow
    void ShowWindow(int showCommand) override;
    // A window out of the tab bar gets its tab back first.
    void Activate() override;
    bool Destroy() override;
    // IChildFrameContent
    CMyDocument* ActiveDocument() override;
    CPEView* MainView() override;
    CPEView* Pane(childframe::PaneView pane) override;
    CPEView* ActivePane() override { return ActivePaneView(); }
    void PostToMainView(int message, int code, long index) override;
    void PostToFrame(int message, int code, long index) override;
    bool IsAveragedFileSet() override;
    // IDataFrameCommandHost
    void CustomizeWindow() override;
    void ShowSettingsSheet(CProcSettingsPsh& sheet) override;
    void OpenNewWindow() override;
    void RunBusy(const std::function<void()>& work) override;
    // IPlayTimer
    // Held while a long operation runs (CLongOperation).
    void Start(int milliseconds) override { m_timer.Play(milliseconds); }
    void Stop() override { m_timer.Halt(); }

    void HandleFrameMessage(const FrameMessage& message, bool toMainView);
    // The document is closing: the views and the frame's rules forget it.
    void DetachDocument();

private:
    void BuildToolbars();
    void BindFrameEvents();
    // Remembers a pane's view under its kind.
    void KeepPaneView(CPEView* pane);
    void OnCommand(wxCommandEvent& e);
    void OnUpdate(wxUpdateUIEvent& e);
    void OnTimer(wxTimerEvent& e);

    CPelmiraGUIApp& m_app;
    CMyMultiDocTemplate* m_list;
    childframe::DocClass m_docClass;
    childframe::CChildFrame m_rules;
    CCommandTable m_commands;
    DataFrameDocks m_mgr;
    CPlayTimer m_timer;
    ChartViewHost* m_mainHost = nullptr;
    std::array<ChartViewHost*, 3> m_paneHosts{};
    // The views the hosts hold, by kind (null where the document class has none).
    CPEView* m_pMainView = nullptr;
    CContTSView* m_pContTSView = nullptr;
    CProfileView* m_pProfileView = nullptr;
    CBurstView* m_pBurstView = nullptr;
    CBurstProcView* m_pBurstProcView = nullptr;
    CBurstTSProcView* m_pBurstTSProcView = nullptr;
    CBurstContourView* m_pBurstContourView = nullptr;
    std::array<wxAuiToolBar*, 8> m_toolbars{};
    std::vector<std::unique_ptr<IArchivedView>> m_archives;
    bool m_detached = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class CDataWxView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    // The toolkit's update of the window: it shows its views as they are.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    CChildFrameWx* Frame() const { return m_frame; }

private:
    CChildFrameWx* m_frame = nullptr;
    wxDECLARE_DYNAMIC_CLASS(CDataWxView);
};

// The templates of the four data document kinds, each with its document factory on the
// application's list of that kind. Made once after the application's templates.
void CreateDataTemplates(wxDocManager& manager, CPelmiraGUIApp& app);
