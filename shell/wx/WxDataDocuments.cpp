/*
 * Puts the application's data documents into the document/view framework of wxWidgets. A template
 * made for a document list creates a CDataWxDoc around the data document and a CDataWxView, whose
 * OnCreate builds the chart views and moves them into the hosts of a CChildFrameWx. Commands,
 * timer ticks and queued view messages reach that frame, which hands them to its rules or views;
 * the hosts then give new graphs their windows through AttachGraphs. Document changes come back
 * through ViewsUpdated and the view's OnUpdate. On closing, the frame is detached from its
 * document before it is destroyed, because queued events may still arrive in between.
 */
#include "shell/wx/WxDataDocuments.h"

#include "shell/FrameLayout.h"
#include "shell/wx/DataWindowList.h"

#include "shell/AppCommands.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/ProfileView.h"
#include "charts/wx/ChartViewHost.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/wx/CustomizeAxisDlgWx.h"
#include "charts/wx/DepthCellDlgWx.h"
#include "shell/Commands.h"
#include "charts/wx/ContourOutputWx.h"
#include "charts/documents/DataDocument.h"
#include "charts/documents/DataDocuments.h"
#include "charts/wx/DesktopChartLook.h"
#include "shell/MainFrame.h"
#include "charts/PEContourView.h"
#include "shell/PelmiraGUIApp.h"
#include "workspace/PelmiraGUIDoc.h"
#include "shell/ProcSettingsPsh.h"
#include "shell/PropertiesGrid.h"
#include "shell/wx/ToolkitWarnings.h"
#include "shell/wx/WxCommandBars.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/bitmap.h>
#include <wx/image.h>

using namespace childframe;

namespace {

// A frame message on its way through the frame's event queue.
class FrameMessageEvent final : public wxEvent {
public:
    // The id is 0 because the frame binds this event type without an id; toMain alone tells
    // HandleFrameMessage whether the main view or the frame is meant.
    FrameMessageEvent(wxEventType type, const FrameMessage& m, bool toMainView)
        : wxEvent(0, type), message(m), toMain(toMainView)
    {
    }
    // wxEvent requires a Clone so that the event can be copied into a queue; the copy carries the
    // whole message, so nothing in it may depend on the sender's stack.
    wxEvent* Clone() const override { return new FrameMessageEvent(*this); }
    FrameMessage message;
    bool toMain;
};
wxDEFINE_EVENT(EVT_FRAME_MESSAGE, FrameMessageEvent);

// The view's record, and after a load the charts the record made get their windows.
class HostedArchive final : public IArchivedView {
public:
    // Both pointers are borrowed: the host holds the view, and the frame keeps this object in
    // m_archives. host may be null, in which case a load makes no windows.
    HostedArchive(CPEView* view, ChartViewHost* host) : m_view(view), m_host(host) {}
    void Serialize(CArchive& ar) override
    {
        // A view without IArchivedView neither writes nor reads anything but keeps its place in
        // the list, so saving and loading stay in step as long as both meet the same kinds of
        // view.
        if (auto* a = dynamic_cast<IArchivedView*>(m_view)) a->Serialize(ar);
        if (ar.IsLoading() && m_host) m_host->AttachGraphs();
    }

private:
    CPEView* m_view;
    ChartViewHost* m_host;
};

// Finds the wrapper of a data document by comparing pointers, not titles or paths. Gives null
// without a manager or when no open document wraps data, so the closing callback of the templates
// then does nothing.
CDataWxDoc* FindWxDoc(wxDocManager* manager, const CObject* data)
{
    if (!manager) return nullptr;
    for (wxDocument* d : manager->GetDocumentsVector())
        if (auto* w = dynamic_cast<CDataWxDoc*>(d); w && w->Data() == data) return w;
    return nullptr;
}

// The dialog of a view's "Scaling...": the two-axis dialog for the profile and spectrum views,
// the time-axis dialog for the time-series views (the contour view's with its grid).
CPEView::ScalingDialogFactory ScalingDialogFor(CPEView& view, wxWindow* host, INoticeSink* notices)
{
    // The contour view comes first because its dialog also edits the contour data, which is passed
    // by address and so has to live as long as the factory is used. A view that matches neither
    // test gets the plain time-axis dialog.
    if (auto* contour = dynamic_cast<CPEContourView*>(&view))
        return CustomizeAxisDlgFactory(host, notices, &contour->GetContourData());
    if (dynamic_cast<CBurstProcView*>(&view) || dynamic_cast<CBurstContourView*>(&view) ||
        dynamic_cast<CProfileView*>(&view))
        return Customize2DAxisDlgFactory(host, notices);
    return CustomizeAxisDlgFactory(host, notices);
}

// Null before the application exists or while its top window is not the tabbed main frame;
// CDataWxView::OnCreate then refuses to make a window.
wxAuiMDIParentFrame* MainWindow() { return wxTheApp ? dynamic_cast<wxAuiMDIParentFrame*>(wxTheApp->GetTopWindow()) : nullptr; }

} // namespace


DataFrameViews MakeDataFrameViews(CMyDocument& doc)
{
    // The views' messages (a refused axis, a failed export) go where the document's go; the
    // charts take their font and plot colour from the desktop.
    return MakeDocumentViews(doc, doc.Context().notices, &TheDesktopChartLook());
}

// ---- The document ----

CDataWxDoc::CDataWxDoc(const std::string& className, CPelmiraGUIApp& app, CMyMultiDocTemplate* list)
    : m_app(app), m_list(list)
{
    // The context has to be complete before CreateDataDocument receives it. Without a main frame
    // the progress goes to SilentProgress, so the sink is never null. loadingData is the address
    // of the application's flag, not its value at this moment, so later changes show through it.
    DocumentContext ctx;
    ctx.workspace = app.m_pWorkspaceDoc;
    ctx.notices = &app.Notices();
    ctx.progress = app.Services().MainFrame() ? static_cast<IProgressSink*>(app.Services().MainFrame().Get()) : &SilentProgress();
    ctx.shell = this;
    ctx.loadingData = &app.m_bLoadingData;
    m_doc = CreateDataDocument(className, ctx);
    // m_doc stays null if no document could be made for the class name; it is then not listed, and
    // the view's OnCreate fails on the missing data.
    if (m_doc && m_list) m_list->AddDocument(m_doc.get());
}

// Covers a document that goes without OnCloseDocument having run. After a normal close m_list is
// already null, so the list is not asked to remove the same document twice.
CDataWxDoc::~CDataWxDoc()
{
    if (m_doc && m_list) m_list->RemoveDocument(m_doc.get());
}

bool CDataWxDoc::OnCloseDocument()
{
    // The sheets forget the document before it goes.
    if (auto* settings = dynamic_cast<ISettingsDocument*>(m_doc.get())) {
        // Either sheet may not exist yet. Both are told, since each can be showing this document's
        // settings, and m_doc is still alive here.
        for (CProcSettingsPsh* sheet : {m_app.Services().ProcessingSheet().Get(), m_app.Services().ViewSheet().Get()})
            if (sheet) sheet->DocumentClosed(settings);
    }
    // Leaves the list while the document is still whole; clearing m_list afterwards keeps the
    // destructor from removing it again.
    if (m_doc && m_list) m_list->RemoveDocument(m_doc.get());
    m_list = nullptr;
    return wxDocument::OnCloseDocument();
}

void CDataWxDoc::OnChangedViewList()
{
    // The toolkit deletes a document whose last view went.
    if (!GetViewsVector().empty()) datawindows::NumberWindowTitles(*this);
    // Has to stay the last statement: with no view left the base call can delete this object, so
    // no member may be touched after it.
    wxDocument::OnChangedViewList();
}

void CDataWxDoc::ViewsUpdated(int)
{
    // The title is set before the views update, because their OnUpdate numbers the window titles.
    // The null sender excludes no view, so each window of the document refreshes.
    if (m_doc) SetTitle(wxString::FromUTF8(m_doc->GetTitle()));
    wxDocument::UpdateAllViews(nullptr, nullptr);
}

void CDataWxDoc::UpdatePropertiesPane(const CFileInfo& info) { m_app.Services().PropertiesGrid().ShowFileInfo(info); }

// Each view makes exactly one frame in its OnCreate, so the number of views stands for the number
// of windows.
int CDataWxDoc::GetFrameCount() { return static_cast<int>(GetViewsVector().size()); }

bool CDataWxDoc::OpenNewFrame()
{
    // CreateView runs CDataWxView::OnCreate, which builds the frame. If that returns false the
    // toolkit drops the view and gives null, so the result here tells whether a window really
    // appeared.
    return GetDocumentTemplate() && GetDocumentTemplate()->CreateView(this, wxDOC_NEW) != nullptr;
}

std::vector<IArchivedView*> CDataWxDoc::GetViewList()
{
    // Collects window by window in the order of the views, and within a window the main view
    // before its panes. A reader has to meet the same order as the writer. The pointers belong to
    // the frames and end with them.
    std::vector<IArchivedView*> list;
    for (wxView* v : GetViewsVector())
        if (auto* dv = dynamic_cast<CDataWxView*>(v); dv && dv->Frame())
            for (IArchivedView* a : dv->Frame()->ArchivedViews()) list.push_back(a);
    return list;
}

void CDataWxDoc::BeginProgress(const std::string& caption)
{
    if (m_app.Services().MainFrame()) m_app.Services().MainFrame()->BeginProgress(caption);
}

void CDataWxDoc::EndProgress()
{
    if (m_app.Services().MainFrame()) m_app.Services().MainFrame()->EndProgress();
}

// ---- The templates ----

CDataWxTemplate::CDataWxTemplate(wxDocManager* manager, const std::string& className, CPelmiraGUIApp& app,
                                 CMyMultiDocTemplate* list)
    : wxDocTemplate(manager, wxString::FromUTF8(className), "", "", "", wxString::FromUTF8(className),
                    wxString::FromUTF8(className) + "View", nullptr, nullptr, wxTEMPLATE_INVISIBLE),
      m_className(className), m_app(app), m_list(list)
{
}

// The base constructor got null class infos, so the toolkit cannot create a document or view by
// itself; this override and DoCreateView supply them, with the arguments a default constructor
// could not carry.
wxDocument* CDataWxTemplate::DoCreateDocument() { return new CDataWxDoc(m_className, m_app, m_list); }

wxView* CDataWxTemplate::DoCreateView() { return new CDataWxView; }

void CreateDataTemplates(wxDocManager& manager, CPelmiraGUIApp& app)
{
    FilterMdiChildWarnings();
    for (CMyMultiDocTemplate* list :
         {app.m_pContTSTemplate, app.m_pBurstTSTemplate, app.m_pContTSProcTemplate, app.m_pBurstTSProcTemplate}) {
        if (!list) continue;
        // The base constructor registers the template with the manager, which deletes it, so the
        // bare new has no matching delete here. The lambdas below keep tpl and the manager's
        // address and must not be called after the manager is gone.
        auto* tpl = new CDataWxTemplate(&manager, list->GetDocClassName(), app, list);
        list->SetDocumentFactory(
            [tpl]() -> CObject* {
                // CreateDocument also creates the first view and with it the window. If either
                // fails the result is null and the caller gets no document. The caller receives
                // the data document, while the wrapper stays with the manager.
                auto* doc = dynamic_cast<CDataWxDoc*>(tpl->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT));
                return doc ? doc->Data() : nullptr;
            },
            [&manager](CObject* data) {
                if (CDataWxDoc* doc = FindWxDoc(&manager, data)) {
                    // Clearing the modified flag first keeps the toolkit from asking to save.
                    // Deleting the last view also deletes the document, so doc is not to be used
                    // after the next call.
                    doc->Modify(false);
                    doc->DeleteAllViews();
                }
            });
    }
}

// ---- The view ----

wxIMPLEMENT_DYNAMIC_CLASS(CDataWxView, wxView);

// Checks everything that can fail before the frame is made, so a false return leaves no window
// behind. The frame takes over the chart views; the titles are numbered before it shows, and a
// document without a CDataWxTemplate simply gets no list.
bool CDataWxView::OnCreate(wxDocument* doc, long)
{
    auto* wxdoc = dynamic_cast<CDataWxDoc*>(doc);
    wxAuiMDIParentFrame* parent = MainWindow();
    if (!wxdoc || !wxdoc->Data() || !parent) return false;
    CMyDocument& data = *wxdoc->Data();
    DataFrameViews views = MakeDataFrameViews(data);
    if (!views.main) return false;
    auto* tpl = dynamic_cast<CDataWxTemplate*>(doc->GetDocumentTemplate());
    m_frame = new CChildFrameWx(wxdoc, this, parent, std::move(views), tpl ? tpl->List() : nullptr, wxdoc->App());
    SetFrame(m_frame);
    datawindows::NumberWindowTitles(*doc);
    m_frame->Show();
    m_frame->Activate();
    return true;
}

void CDataWxView::OnUpdate(wxView*, wxObject*)
{
    if (m_frame) m_frame->ShowViews();
}

bool CDataWxView::OnClose(bool deleteWindow)
{
    // The base call asks the document to close and may be refused, for instance when the user
    // cancels a save. Nothing has been taken apart by then, so the window goes on working.
    if (!wxView::OnClose(deleteWindow)) return false;
    Activate(false);
    // Comes before Destroy because the window may live on until pending events are handled; by
    // then its views must no longer hold the document. With deleteWindow false the frame stays,
    // but detached.
    if (m_frame) m_frame->DetachDocument();
    if (deleteWindow && m_frame) {
        m_frame->Destroy();
        m_frame = nullptr;
        SetFrame(nullptr);
    }
    return true;
}

// ---- The child frame ----

CChildFrameWx::CChildFrameWx(CDataWxDoc* doc, CDataWxView* view, wxAuiMDIParentFrame* parent, DataFrameViews views,
                             CMyMultiDocTemplate* list, CPelmiraGUIApp& app)
    : CChildFrameBase(doc, view, parent, wxID_ANY, doc->GetUserReadableName()), m_app(app), m_list(list),
      m_docClass(DocClassOf(doc->Data())), m_rules(*this, *this),
      m_commands(DataFrameCommands(m_rules, *this, *this, app, m_docClass)), m_timer(this)
{
    m_mgr.SetManagedWindow(this);
    CMyDocument* data = doc->Data();
    // Each view needs its document, frame and loading flag before OnInitialUpdate builds its
    // graphs. The flag is passed by address, so the view sees a workspace load that starts later.
    auto join = [&](CPEView& v) {
        v.SetDocument(data);
        v.SetFrame(this);
        v.SetLoadingWorkspaceFlag(&app.m_bLoadingWorkspace);
    };
    join(*views.main);
    // Taken before std::move empties views.main in the next statement; the view itself does not
    // move, so the pointer stays good while the host lives.
    CPEView* mainView = views.main.get();
    m_mainHost = new ChartViewHost(this, wxID_ANY, std::move(views.main));
    m_pMainView = &m_mainHost->GetView();
    m_mgr.AddPane(m_mainHost, wxAuiPaneInfo().Name("Main").CenterPane());
    if (auto* contour = dynamic_cast<CPEContourView*>(mainView)) {
        auto output = std::make_shared<ContourOutputWx>(m_mainHost);
        contour->SetOutputHost(output.get());
        // The handler's copy of output keeps the output object alive as long as the host's
        // binding. Destroy events also travel up from child windows, hence the comparison: only
        // the host's own end may take the output from the contour view.
        m_mainHost->Bind(wxEVT_DESTROY, [output, contour, host = m_mainHost](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == host) contour->SetOutputHost(nullptr);
            e.Skip();
        });
        contour->SetShiftState([] { return wxGetKeyState(WXK_SHIFT); });
    }
    mainView->SetScalingDialogFactory(ScalingDialogFor(*mainView, m_mainHost, &app.Notices()));

    const PaneTitles titles = PanesOf(m_docClass);
    // The time series wants half the main window's height; the docks' fitting to the frame
    // leaves the main view its share.
    const int height = std::max(80, (parent ? parent->GetClientSize().y : 400) / 2);
    // title is a reference into titles, which therefore has to outlive the array. The order of the
    // array is fixed: index 0 is the time series, 1 the sample and 2 the spectrum contour, the
    // same as in views.panes and m_paneHosts.
    struct PaneSpec {
        bool has;
        int id;
        const std::string& title;
    };
    const PaneSpec specs[3] = {{titles.hasTimeseries, ID_PANE_TIMESERIES, titles.timeseries},
                               {titles.hasSample, ID_PANE_SAMPLE, titles.sample},
                               {titles.hasSpectrumContour, ID_PANE_SPECTRUM_CONTOUR, titles.spectrumContour}};
    for (size_t i = 0; i < 3; ++i) {
        // A pane needs both a place in the document class and a view. Otherwise its host stays
        // null, which is why the loops over the hosts test each one.
        if (!specs[i].has || !views.panes[i]) continue;
        join(*views.panes[i]);
        CPEView* pane = views.panes[i].get();
        // Records the view under its concrete type, which Pane later looks up; the pointer is
        // borrowed, since the next line hands the view to its host.
        KeepPaneView(pane);
        m_paneHosts[i] = new ChartViewHost(this, ToWxId(specs[i].id), std::move(views.panes[i]));
        pane->SetScalingDialogFactory(ScalingDialogFor(*pane, m_paneHosts[i], &app.Notices()));
        // The time series asks the depth cell of a per-cell type over its window.
        if (auto* ts = dynamic_cast<CContTSView*>(pane))
            ts->SetDepthCellRunner(std::make_unique<WxDepthCellDlgRunner>(m_paneHosts[i], &app.Notices()));
        // The profile panes follow the contour view.
        if (auto* paneView = dynamic_cast<CPaneView*>(pane)) paneView->SetContourView(mainView);
        wxAuiPaneInfo info = wxAuiPaneInfo().Name(wxString::Format("Pane%d", specs[i].id)).Caption(specs[i].title);
        // height is half the main window's client height but at least 80: 900 gives 450, 100 gives
        // 80, and without a parent 400 / 2 gives 200. The side panes take positions 1 and 2, so
        // the sample stands above the spectrum contour.
        if (i == 0) info.Top().BestSize(210, height).MinSize(100, 80);
        else info.Right().BestSize(330, 120).MinSize(kSidePaneLeast, 80).Position(static_cast<int>(i));
        // A wave window's energy spectrum and spectrum contour share the frame's whole height
        // beside the time series and the main view, the spectrum with its two stacked axes the
        // larger part.
        if (i > 0 && titles.hasSpectrumContour) {
            // A higher layer lies further out, so these panes run along the full height while the
            // time series in layer 0 ends beside them. The proportions 3 and 2 share that height:
            // of 500 pixels about 300 go to the spectrum and 200 to the contour.
            info.Layer(1);
            info.dock_proportion = i == 1 ? 3 : 2;
        }
        m_mgr.AddPane(m_paneHosts[i], info);
    }
    BuildToolbars();
    // The panes' captions in the main frame's current theme.
    if (CMainFrame* main = app.Services().MainFrame().Get())
        m_mgr.SetTheme(main->GetDockingPaneTheme());
    m_mgr.Update();
    m_mgr.Fit();
    // The records of the main view, then the panes in the document class's order.
    for (ChartViewHost* host : {m_mainHost, m_paneHosts[0], m_paneHosts[1], m_paneHosts[2]})
        if (host) m_archives.push_back(std::make_unique<HostedArchive>(&host->GetView(), host));

    // The views' graphs, then their windows.
    for (ChartViewHost* host : {m_mainHost, m_paneHosts[0], m_paneHosts[1], m_paneHosts[2]}) {
        if (!host) continue;
        // Runs after the panes are laid out. OnInitialUpdate makes the graphs and AttachGraphs
        // then gives them windows, so the two calls cannot change places.
        host->GetView().OnInitialUpdate();
        host->AttachGraphs();
    }

    BindFrameEvents();
    // Comes last, so the list never holds a frame whose views and event handlers are not ready.
    if (m_list) m_list->AddChildFrame(this);
}

// The frame's own events: its size, its closing, the messages of its views, the timer, the
// commands and their states, and its activation.
void CChildFrameWx::BindFrameEvents()
{
    // The docks follow the frame's size (the manager has laid out for the old sizes).
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_mgr.Fit();
        e.Skip();
    });
    // The document closes with its last window: while it has another, closing this one lets
    // only this window and its view go.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        wxDocument* doc = GetDocument();
        wxView* view = GetView();
        // With one view left, the event is skipped to the toolkit's own handler, which closes the
        // document along with the window. With two, the code below removes one, and the next close
        // then takes this branch.
        if (!doc || !view || doc->GetViewsVector().size() < 2) {
            e.Skip();
            return;
        }
        view->Activate(false);
        // The views let go of the document first, then frame and view forget each other, so
        // deleting the view cannot reach back into this frame. Its removal from the document
        // triggers OnChangedViewList, which renumbers the remaining windows. Destroy comes last
        // because the lambda still uses the frame.
        DetachDocument();
        SetView(nullptr);
        view->SetDocChildFrame(nullptr);
        delete view; // the document numbers its other windows again
        Destroy();
    });
    Bind(EVT_FRAME_MESSAGE, [this](FrameMessageEvent& e) { HandleFrameMessage(e.message, e.toMain); });
    Bind(wxEVT_TIMER, &CChildFrameWx::OnTimer, this);
    Bind(wxEVT_MENU, &CChildFrameWx::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CChildFrameWx::OnUpdate, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        if (e.GetActive()) {
            CMyDocument* d = ActiveDocument();
            // Null for a detached frame as well as for a document without settings; both sheets
            // then keep what they show.
            auto* settings = dynamic_cast<ISettingsDocument*>(d);
            if (settings && m_app.Services().ViewSheet())
                m_app.Services().ViewSheet()->SetDocument(
                    settings, m_docClass == DOC_PROFILE ? kProfileViewPageMask : kWaveViewPageMask);
            if (settings && m_app.Services().ProcessingSheet()) {
                const auto& pages = m_app.Services().ProcessingSheet()->GetPages();
                // Profile windows use the first page and the others the second; the size check
                // leaves the active page alone when the sheet has fewer pages.
                const size_t page = m_docClass == DOC_PROFILE ? 0 : 1;
                if (page < pages.size()) m_app.Services().ProcessingSheet()->SetActivePage(pages[page]);
            }
        }
        e.Skip();
    });
}

CChildFrameWx::~CChildFrameWx()
{
    *m_alive = false;
    // The timer stops before the frame leaves its list and the layout manager lets go of the
    // window. UnInit has to run while the managed window still exists, because the manager has
    // hooked itself into its event handling.
    m_timer.Halt();
    if (m_list) m_list->RemoveChildFrame(this);
    m_mgr.UnInit();
}

void CChildFrameWx::BuildToolbars()
{
    // The buttons show their texts.
    for (size_t i = 0; i < Toolbars().size(); ++i) {
        const ToolbarSpec& spec = Toolbars()[i];
        // A bar fits its column; the tools it cannot show are in its overflow button's menu.
        // "Current" stands on the left, the others on the right, all vertical.
        auto* bar = new FittingToolBar(this, wxAUI_TB_TEXT | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_VERTICAL);
        // Filled before AddPane, so the layout manager can measure the bar with its buttons. The
        // index i names the same toolbar in Toolbars(), m_toolbars and FillDataToolBar.
        FillDataToolBar(*bar, i);
        m_toolbars[i] = bar;
        wxAuiPaneInfo info = wxAuiPaneInfo()
                                 .Name(wxString::Format("Toolbar%d", spec.resource))
                                 .Caption(wxString::FromUTF8(spec.title))
                                 .ToolbarPane()
                                 .Row(0);
        if (spec.dockedLeft) {
            info.Left();
        } else {
            // A toolbar docked below another follows it in the same column.
            int position = 0;
            // Follows the chain of bars upwards and counts its links until a negative index ends
            // it. If bar 3 is docked below 2 and 2 below 1, which is docked below none, the count
            // for bar 3 is 2. The chain must not contain a loop.
            for (int b = ToolbarDockedBelow(i, m_docClass); b >= 0; b = ToolbarDockedBelow(static_cast<size_t>(b), m_docClass))
                ++position;
            info.Right().Position(position);
        }
        // A bar that this document class does not show at first is still added as a hidden pane,
        // so it can be shown later without being built.
        info.Show(ToolbarShown(i, m_docClass));
        m_mgr.AddPane(bar, info);
    }
}

std::vector<IArchivedView*> CChildFrameWx::ArchivedViews() const
{
    std::vector<IArchivedView*> list;
    for (const std::unique_ptr<IArchivedView>& a : m_archives) list.push_back(a.get());
    return list;
}

void CChildFrameWx::ShowViews()
{
    if (GetDocument()) datawindows::NumberWindowTitles(*GetDocument());
    for (ChartViewHost* host : {m_mainHost, m_paneHosts[0], m_paneHosts[1], m_paneHosts[2]})
        if (host) host->AttachGraphs();
}

CMyDocument* CChildFrameWx::ActiveDocument()
{
    // Tested first because GetDocument can still return the document after DetachDocument. Null
    // from here is how the message, timer and activation handlers learn that there is nothing left
    // to work on.
    if (m_detached) return nullptr;
    auto* doc = dynamic_cast<CDataWxDoc*>(GetDocument());
    return doc ? doc->Data() : nullptr;
}

CPEView* CChildFrameWx::MainView() { return m_pMainView; }

// The first matching type wins and only its pointer is set, so the derived type has to be tested
// before its base. Code that accepts either kind of time series therefore asks Pane for both.
void CChildFrameWx::KeepPaneView(CPEView* pane)
{
    // A processed wave frame's time series is a parameter view, which is a header view too.
    if (auto* v = dynamic_cast<CBurstTSProcView*>(pane)) m_pBurstTSProcView = v;
    else if (auto* ts = dynamic_cast<CContTSView*>(pane)) m_pContTSView = ts;
    else if (auto* profile = dynamic_cast<CProfileView*>(pane)) m_pProfileView = profile;
    else if (auto* burst = dynamic_cast<CBurstView*>(pane)) m_pBurstView = burst;
    else if (auto* spectrum = dynamic_cast<CBurstProcView*>(pane)) m_pBurstProcView = spectrum;
    else if (auto* contour = dynamic_cast<CBurstContourView*>(pane)) m_pBurstContourView = contour;
}

CPEView* CChildFrameWx::Pane(PaneView pane)
{
    switch (pane) {
    case PANE_CONT_TS: return m_pContTSView;
    case PANE_BURST: return m_pBurstView;
    case PANE_BURST_TS_PROC: return m_pBurstTSProcView;
    case PANE_PROFILE: return m_pProfileView;
    case PANE_BURST_PROC: return m_pBurstProcView;
    case PANE_BURST_CONTOUR: return m_pBurstContourView;
    }
    return nullptr;
}

void CChildFrameWx::PostFrameMessage(const FrameMessage& message)
{
    // Queued rather than handled at once, so a view can post from inside its own event handling
    // and finish before its graphs are changed. wxQueueEvent takes ownership of the event.
    wxQueueEvent(this, new FrameMessageEvent(EVT_FRAME_MESSAGE, message, false));
}

void CChildFrameWx::PostToMainView(int message, int code, long index)
{
    wxQueueEvent(this, new FrameMessageEvent(EVT_FRAME_MESSAGE, FrameMessage{message, code, index, {}}, true));
}

void CChildFrameWx::PostToFrame(int message, int code, long index)
{
    wxQueueEvent(this, new FrameMessageEvent(EVT_FRAME_MESSAGE, FrameMessage{message, code, index, {}}, false));
}

bool CChildFrameWx::IsAveragedFileSet() { return m_app.m_pWorkspaceDoc && m_app.m_pWorkspaceDoc->m_bAveragedFile; }

void CChildFrameWx::HandleFrameMessage(const FrameMessage& m, bool toMainView)
{
    // A message queued before the frame closed finds no document any more.
    if (IsBeingDeleted() || !ActiveDocument()) return;
    CPEView* main = MainView();
    // Of the messages for the main view only the selection change is acted on; for any other the
    // hosts' graphs are merely attached again.
    if (toMainView) {
        if (main && m.message == WM_SELECTION_INDEX_CHANGED) main->OnSelectionIndexChanged(m.index);
        if (m_mainHost) m_mainHost->AttachGraphs();
        return;
    }
    switch (m.message) {
    case WM_SELECTION_INDEX_CHANGED: m_rules.NavigateTo(m.index); break;
    case WM_SYNC_GRAPH_SCALE: {
        // A window has one of the two kinds of time series at most, as KeepPaneView sets a single
        // pointer per pane; the profile pane gets the same range if there is one.
        CPEView* ts = Pane(PANE_CONT_TS) ? Pane(PANE_CONT_TS) : Pane(PANE_BURST_TS_PROC);
        if (ts) ts->SyncScale(m.code, m.range);
        if (CPEView* profile = Pane(PANE_PROFILE)) profile->SyncScale(m.code, m.range);
        break;
    }
    case WM_REFRESH_TIMESERIES_PANE: {
        // The per-cell axes follow the cell marks: each is made again; without one, the
        // quantity's per-cell type is added.
        auto* ts = dynamic_cast<CContTSView*>(Pane(PANE_CONT_TS));
        CPEGraph* g = ts ? ts->GetGraph() : nullptr;
        if (!g) break;
        bool any = false;
        // Each type from 13 to 34 that has an axis loses it and gets a new one. With axes 13 and
        // 20 present both are rebuilt and m.code is not used; with none present m.code picks the
        // type, and -1 adds nothing. The data is loaded once, after all the changes.
        for (int type = 13; type <= 34; ++type) {
            const int key = g->FindAxis(type, -1);
            if (key < 0) continue;
            any = true;
            g->RemoveAxis(key);
            ts->AddGraphType(g, type);
        }
        if (!any) {
            const int type = CContTSView::QuantityToCellGraphType(m.code);
            if (type != -1) ts->AddGraphType(g, type);
        }
        ts->LoadGraphData(g);
        break;
    }
    case WM_REFRESH_PROFILE_PANE:
    case WM_RELOAD_PROFILE_PANE: {
        auto* profile = dynamic_cast<CProfileView*>(Pane(PANE_PROFILE));
        CPEGraph* g = profile ? profile->GetGraph() : nullptr;
        auto* doc = dynamic_cast<CContTSDoc*>(ActiveDocument());
        if (!g || !doc) break;
        // Only the refresh message can ask for the cell layout, and only if the document uses it;
        // the reload message always passes false.
        const bool zCell = m.message == WM_REFRESH_PROFILE_PANE && doc->IsZCellLayout();
        profile->ShowQuantity(g, 51, zCell);
        profile->LoadGraphData(g);
        break;
    }
    case WM_CLEAR_CELL_MARK:
        if (auto* contour = dynamic_cast<CPEContourView*>(main)) contour->OnClearCellMark();
        break;
    case WM_EXPORT_GRAPH:
        if (auto* contour = dynamic_cast<CPEContourView*>(main)) contour->OnExportGraph(m.code);
        break;
    default: break;
    }
}

CPEView* CChildFrameWx::ActivePaneView() const
{
    wxWindow* focus = wxWindow::FindFocus();
    // The focus usually sits on a chart window inside the host, so descendants count too. Null
    // means that the focus is in the main view, on a toolbar or outside this frame.
    for (ChartViewHost* h : m_paneHosts)
        if (h && focus && (focus == h || h->IsDescendant(focus))) return &h->GetView();
    return nullptr;
}

void CChildFrameWx::CustomizeWindow()
{
    CustomizeDataWindow(*this);
}

void CChildFrameWx::ShowSettingsSheet(CProcSettingsPsh& sheet)
{
    if (const auto& show = m_app.Services().SheetPresenter())
        show(sheet);
}

void CChildFrameWx::OpenNewWindow()
{
    // The views are updated only if a window was really made, and after it exists, so that the
    // update can include it.
    if (auto* wxdoc = dynamic_cast<CDataWxDoc*>(GetDocument()); wxdoc && wxdoc->OpenNewFrame())
        if (CMyDocument* data = wxdoc->Data()) data->UpdateAllViews(1);
}

void CChildFrameWx::RunBusy(const std::function<void()>& work)
{
    // Restores the cursor when the scope ends, also if work throws.
    wxBusyCursor busy;
    work();
}

void CChildFrameWx::OnCommand(wxCommandEvent& e)
{
    // A command this frame does not route is skipped, so the main window can still handle it. The
    // hosts attach afterwards in either case, since a command may have added graphs that have no
    // window yet.
    if (!RouteCommand(FromWxId(e.GetId()))) e.Skip();
    for (ChartViewHost* host : {m_mainHost, m_paneHosts[0], m_paneHosts[1], m_paneHosts[2]})
        if (host) host->AttachGraphs();
}

void CChildFrameWx::OnUpdate(wxUpdateUIEvent& e)
{
    const std::optional<CommandUpdate> u = RouteUpdate(FromWxId(e.GetId()));
    // No value means the command is not this frame's, and the event goes on to the next handler; a
    // disabled command, by contrast, is answered here.
    if (!u) {
        e.Skip();
        return;
    }
    e.Enable(u->enabled);
    if (e.IsCheckable()) e.Check(u->checked);
}

void CChildFrameWx::OnTimer(wxTimerEvent&)
{
    // A long operation may be refilling the document's series: playback waits for its end.
    if (CLongOperation::IsRunning()) return;
    if (!IsBeingDeleted() && ActiveDocument()) m_rules.OnTimer();
}

void CChildFrameWx::DetachDocument()
{
    // The timer stops first, so no tick meets views without a document; m_detached then turns away
    // messages already queued. Both ways of closing a window pass through here before the frame is
    // destroyed.
    m_timer.Halt();
    m_detached = true;
    for (ChartViewHost* host : {m_mainHost, m_paneHosts[0], m_paneHosts[1], m_paneHosts[2]})
        if (host) host->GetView().SetDocument(nullptr);
}

void CChildFrameWx::ShowWindow(int showCommand)
{
    // Tabbed windows are always maximised; minimised, a window leaves the tab bar and stays
    // in the Window menu.
    if (showCommand == SW_SHOWMAXIMIZED || showCommand == SW_RESTORE || showCommand == SW_SHOW)
        Activate();
    else if (showCommand == SW_MINIMIZE)
        datawindows::TakeOutOfTabBar(*this);
}

void CChildFrameWx::Activate()
{
    // A minimised window has no tab to select, so it has to return to the tab bar before the base
    // class can activate it. ShowWindow relies on this for restoring.
    datawindows::PutBackInTabBar(*this);
    CChildFrameBase::Activate();
}

bool CChildFrameWx::Destroy()
{
    // The toolkit destroys a window through its tab.
    datawindows::PutBackInTabBar(*this);
    return CChildFrameBase::Destroy();
}
