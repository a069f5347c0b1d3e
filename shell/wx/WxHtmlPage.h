// The web-page documents on the toolkit: a wxDocument owning its CHtmlPageDoc, a view that
// shows the page in a browser control (wxWebView) inside a tab of the main frame, and the
// template that the workspace reader creates them through.
#pragma once

#include "platform/CommandTable.h"
#include "shell/HtmlPageDoc.h"

#include <wx/docview.h>

#include <functional>
#include <memory>
#include <utility>

class CPelmiraGUIApp;
class ILauncher;
class wxAuiMDIParentFrame;
class wxWebView;
class wxWebViewEvent;

class CHtmlPageWxDoc : public wxDocument {
public:
    CHtmlPageWxDoc() = default;
    ~CHtmlPageWxDoc() override;
    bool OnCreate(const wxString& path, long flags) override;
    // A page is stored with the workspace, never in a file of its own.
    bool OnNewDocument() override;
    bool IsModified() const override { return false; }
    // A window more or less: the windows are numbered again.
    void OnChangedViewList() override;

    std::unique_ptr<CHtmlPageDoc> m_doc;

    wxDECLARE_DYNAMIC_CLASS(CHtmlPageWxDoc);
};

class CHtmlPageView : public wxView, public IHtmlPageView {
public:
    CHtmlPageView() = default;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC*) override {}
    // The document changed: the page is drawn again.
    void OnUpdate(wxView* sender, wxObject* hint) override;

    // IHtmlPageView
    void Navigate(const std::string& url) override;
    void OnTitleChanged(const std::string& title) override;

    wxWebView* Browser() const { return m_browser; }
    // The page's command table (its handlers and update rules).
    const CCommandTable& Commands() const { return m_commands; }
    // The print command (57607) prints the page through the browser's own printing; tests
    // set another printer (an empty one restores the browser's).
    using Printer = std::function<void(wxWebView&)>;
    void SetPrinter(Printer print) { m_print = std::move(print); }

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);

    wxWebView* m_browser = nullptr;
    Printer m_print;
    CCommandTable m_commands;

    wxDECLARE_DYNAMIC_CLASS(CHtmlPageView);
};

// The web-page template of the document manager (invisible: no file of its own); it also
// connects the application's web-page template so that workspace reads create and close
// web pages through it.
class CHtmlPageWxTemplate : public wxDocTemplate {
public:
    CHtmlPageWxTemplate(wxDocManager& manager, CPelmiraGUIApp& app, wxAuiMDIParentFrame* parent, ILauncher* launcher);
    ~CHtmlPageWxTemplate() override;

    CPelmiraGUIApp& App() const { return m_app; }
    wxAuiMDIParentFrame* ParentFrame() const { return m_parent; }
    ILauncher* Launcher() const { return m_launcher; }
    void SetLauncher(ILauncher* launcher) { m_launcher = launcher; }

    // The toolkit document of a web-page document; null when it is not one of this template's.
    CHtmlPageWxDoc* Find(const CObject* document) const;

private:
    CPelmiraGUIApp& m_app;
    wxAuiMDIParentFrame* m_parent;
    ILauncher* m_launcher;
};
