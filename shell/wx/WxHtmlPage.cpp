/*
 * Shows web pages in tabs of the main frame, pairing each toolkit document with a CHtmlPageDoc
 * that it owns. When the application's template asks for a page, the factory installed here
 * creates the toolkit document, whose OnCreate makes and registers the page document before the
 * base class builds the view. The view then sets up its frame and browser and attaches itself to
 * the page document, which reaches it through Navigate and OnTitleChanged. On closing, the view
 * detaches itself, and the document's destructor unregisters the page document before freeing it.
 */
#include "shell/wx/WxHtmlPage.h"

#include "shell/Commands.h"
#include "shell/Launcher.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/wx/DataWindowList.h"

#include <wx/aui/tabmdi.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <optional>

namespace {

using CHtmlPageFrame = wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame>;

// Null for a null document or one made by another kind of template, so callers test the result.
CHtmlPageWxTemplate* HtmlTemplate(const wxDocument* doc)
{
    return doc ? dynamic_cast<CHtmlPageWxTemplate*>(doc->GetDocumentTemplate()) : nullptr;
}

} // namespace

// The template creates documents and views from their class information, which needs these macros
// and a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CHtmlPageWxDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CHtmlPageView, wxView);

CHtmlPageWxDoc::~CHtmlPageWxDoc()
{
    CHtmlPageWxTemplate* tmpl = HtmlTemplate(this);
    // Runs before m_doc is freed, so the application's template is not left with a dangling
    // pointer.
    if (m_doc && tmpl && tmpl->App().m_pHtmlPageTemplate)
        tmpl->App().m_pHtmlPageTemplate->RemoveDocument(m_doc.get());
}

bool CHtmlPageWxDoc::OnCreate(const wxString& path, long flags)
{
    CHtmlPageWxTemplate* tmpl = HtmlTemplate(this);
    if (!tmpl)
        return false;
    CPelmiraGUIApp& app = tmpl->App();
    m_doc = std::make_unique<CHtmlPageDoc>(app.GetMakerAddress(maker::kHomePageName, maker::kDefaultHomePage));
    if (app.m_pHtmlPageTemplate)
        app.m_pHtmlPageTemplate->AddDocument(m_doc.get());
    // The base call creates the first view, and CHtmlPageView::OnCreate refuses a document whose
    // m_doc is null; the page document therefore has to exist by now.
    return wxDocument::OnCreate(path, flags);
}

bool CHtmlPageWxDoc::OnNewDocument()
{
    // The base version is not called, so the toolkit gives no default "unnamed" title or file
    // name; the title arrives through OnTitleChanged.
    Modify(false);
    SetDocumentSaved(false);
    return true;
}

void CHtmlPageWxDoc::OnChangedViewList()
{
    // The toolkit deletes a document whose last view went.
    if (!GetViewsVector().empty())
        datawindows::NumberWindowTitles(*this);
    // Stays last, as this object may be gone when it returns.
    wxDocument::OnChangedViewList();
}

bool CHtmlPageView::OnCreate(wxDocument* doc, long)
{
    CHtmlPageWxTemplate* tmpl = HtmlTemplate(doc);
    auto* page = dynamic_cast<CHtmlPageWxDoc*>(doc);
    // Tested before a frame exists, so failing here leaves nothing to undo.
    if (!tmpl || !page || !page->m_doc || !tmpl->ParentFrame())
        return false;
    auto* frame = new CHtmlPageFrame(doc, this, tmpl->ParentFrame(), wxID_ANY, CHtmlPageDoc::kHomeTitle);
    SetFrame(frame);
    m_browser = wxWebView::New(frame, wxID_ANY);
    // No browser backend can be had: the frame is taken down again and the view forgets it.
    if (!m_browser) {
        frame->Destroy();
        SetFrame(nullptr);
        return false;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_browser, 1, wxEXPAND);
    frame->SetSizer(sizer);
    // Bound before the page document learns of the view, so what it loads from then on passes
    // OnNavigating.
    m_browser->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlPageView::OnNavigating, this);
    m_browser->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CHtmlPageView::OnNewWindow, this);
    frame->Show(true);
    // "&New Window" adds a view to a document that has one.
    page->m_doc->AddView(this);
    page->m_doc->OnInitialUpdate(*this);
    // The page's commands: Print prints the page while it has its browser. The view takes the
    // ids of its table; the others go on to the frames.
    m_commands = CCommandTable();
    m_commands.Add(ID_FILE_PRINT, [this] {
        if (m_browser && m_print)
            m_print(*m_browser);
        else if (m_browser)
            m_browser->Print();
    }, [this] { return CCommandTable::EnabledIf(m_browser != nullptr); });
    for (const CCommandTable::Entry& entry : m_commands.Entries()) {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            // An id the table does not run is skipped, and the search goes on to the frames.
            if (!m_commands.Run(FromWxId(e.GetId())))
                e.Skip();
        }, ToWxId(entry.id));
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            const std::optional<CommandUpdate> u = m_commands.Find(FromWxId(e.GetId()));
            if (!u) {
                e.Skip();
                return;
            }
            e.Enable(u->enabled);
            if (e.IsCheckable())
                e.Check(u->checked);
        }, ToWxId(entry.id));
    }
    // The tab was chosen before the frame listened to its activation: the document manager
    // learns here that this view takes the commands now.
    Activate(true);
    return true;
}

bool CHtmlPageView::OnClose(bool deleteWindow)
{
    if (auto* page = dynamic_cast<CHtmlPageWxDoc*>(GetDocument()); page && page->m_doc)
        page->m_doc->RemoveView(this);
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    // With deleteWindow false the frame is already being closed by its own code, so destroying it
    // here would do that twice.
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    // The browser is a child of the frame and goes with it. Null turns later Navigate, OnUpdate
    // and print calls into no-ops.
    m_browser = nullptr;
    return true;
}

void CHtmlPageView::OnUpdate(wxView*, wxObject*)
{
    if (m_browser)
        m_browser->Refresh();
}

void CHtmlPageView::Navigate(const std::string& url)
{
    // Other addresses are dropped without a notice, and the current page stays.
    if (m_browser && CHtmlPageDoc::IsLoadableAddress(url))
        m_browser->LoadURL(wxString::FromUTF8(url));
}

void CHtmlPageView::OnTitleChanged(const std::string& title)
{
    if (GetDocument()) {
        GetDocument()->SetTitle(wxString::FromUTF8(title));
        // Numbering follows SetTitle, so it works from the new title.
        datawindows::NumberWindowTitles(*GetDocument());
    } else if (GetFrame()) {
        GetFrame()->SetLabel(wxString::FromUTF8(title));
    }
}

void CHtmlPageView::OnNavigating(wxWebViewEvent& event)
{
    // Pages may link anywhere; only web addresses are loaded here.
    const std::string url = event.GetURL().utf8_string();
    if (!CHtmlPageDoc::IsLoadableAddress(url) && url != "about:blank")
        event.Veto();
}

void CHtmlPageView::OnNewWindow(wxWebViewEvent& event)
{
    // A page that opens a window opens it in the user's browser.
    const std::string url = event.GetURL().utf8_string();
    if (!CHtmlPageDoc::IsLoadableAddress(url))
        return;
    CHtmlPageWxTemplate* tmpl = HtmlTemplate(GetDocument());
    // The launcher is preferred because its failure handler can report the address through the
    // application's notices.
    if (tmpl && tmpl->Launcher())
        tmpl->Launcher()->OpenUrl(url, SayCannotOpen(tmpl->App().Notices(), url));
    else
        wxLaunchDefaultBrowser(event.GetURL());
}

CHtmlPageWxTemplate::CHtmlPageWxTemplate(wxDocManager& manager, CPelmiraGUIApp& app, wxAuiMDIParentFrame* parent,
                                         ILauncher* launcher)
    : wxDocTemplate(&manager, "Web page", "", "", "", "Web Page", "Web Page View", wxCLASSINFO(CHtmlPageWxDoc),
                    wxCLASSINFO(CHtmlPageView), wxTEMPLATE_INVISIBLE),
      m_app(app), m_parent(parent), m_launcher(launcher)
{
    if (!m_app.m_pHtmlPageTemplate)
        return;
    // Both callbacks capture this template, which is why the destructor replaces them with empty
    // ones.
    m_app.m_pHtmlPageTemplate->SetDocumentFactory(
        [this]() -> CObject* {
            auto* doc = dynamic_cast<CHtmlPageWxDoc*>(CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT));
            // The caller gets a plain pointer; the page document still belongs to its toolkit
            // document.
            return doc ? doc->m_doc.get() : nullptr;
        },
        [this](CObject* document) {
            // Maps the page document back to its owner. One that Find does not know is ignored.
            if (CHtmlPageWxDoc* doc = Find(document)) {
                doc->Modify(false);
                // Forced, so the close cannot be refused; the owned page document goes with the
                // toolkit document.
                GetDocumentManager()->CloseDocument(doc, true);
            }
        });
}

CHtmlPageWxTemplate::~CHtmlPageWxTemplate()
{
    if (m_app.m_pHtmlPageTemplate)
        m_app.m_pHtmlPageTemplate->SetDocumentFactory({}, {});
}

CHtmlPageWxDoc* CHtmlPageWxTemplate::Find(const CObject* document) const
{
    if (!document || !GetDocumentManager())
        return nullptr;
    for (wxDocument* d : GetDocumentManager()->GetDocumentsVector()) {
        auto* page = dynamic_cast<CHtmlPageWxDoc*>(d);
        // The manager's list can hold documents of other templates, so both the template and the
        // page document's address must match.
        if (page && page->GetDocumentTemplate() == this && page->m_doc.get() == document)
            return page;
    }
    return nullptr;
}
