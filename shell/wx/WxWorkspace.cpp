#include "WxWorkspace.h"

#include "MainFrame.h"

#include <wx/filehistory.h>

wxIMPLEMENT_DYNAMIC_CLASS(CWorkspaceWxDoc, wxDocument);

bool CWorkspaceWxDoc::OnCreate(const wxString&, long)
{
    return true;
}

bool CWorkspaceWxDoc::OnNewDocument()
{
    Modify(false);
    SetDocumentSaved(false);
    return true;
}

wxFileHistory* CBriselDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(CPelmiraGUIApp::kRecentFileCount, ToWxId(ID_FILE_MRU_FILE1));
}

WxWorkspaceHost::WxWorkspaceHost(wxDocManager& manager, CPelmiraGUIApp& app)
    : m_manager(manager), m_app(app),
      m_template(new wxDocTemplate(&manager, "Workspaces (*.qpw)", "*.qpw", "", "qpw", "Brisel.Document",
                                   "Workspace Document", wxCLASSINFO(CWorkspaceWxDoc), nullptr))
{
}

void WxWorkspaceHost::SaveAndCloseAll()
{
    // Each modified document is offered for saving; the answer does not stop the closing.
    for (wxDocument* doc : m_manager.GetDocumentsVector()) {
        if (doc->IsModified())
            doc->OnSaveModified();
        doc->Modify(false);
    }
    m_manager.CloseDocuments(true);
}

CPelmiraGUIDoc* WxWorkspaceHost::CreateWorkspaceDocument()
{
    auto* wxdoc = wxDynamicCast(m_template->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT), CWorkspaceWxDoc);
    if (!wxdoc)
        return nullptr;
    IProgressSink& progress = m_app.m_pMainFrame ? static_cast<IProgressSink&>(*m_app.m_pMainFrame) : SilentProgress();
    wxdoc->m_doc = std::make_unique<CPelmiraGUIDoc>(m_app.Notices(), progress);
    return wxdoc->m_doc.get();
}

CWorkspaceWxDoc* WxWorkspaceHost::Find(const CPelmiraGUIDoc& doc) const
{
    for (wxDocument* d : m_manager.GetDocumentsVector()) {
        auto* w = wxDynamicCast(d, CWorkspaceWxDoc);
        if (w && w->m_doc.get() == &doc)
            return w;
    }
    return nullptr;
}

void WxWorkspaceHost::SetDocumentTitle(CPelmiraGUIDoc& doc, const std::string& title)
{
    if (CWorkspaceWxDoc* w = Find(doc))
        w->SetTitle(wxString::FromUTF8(title));
}

std::string WxWorkspaceHost::GetDocumentTitle(const CPelmiraGUIDoc& doc) const
{
    CWorkspaceWxDoc* w = Find(doc);
    return w ? w->GetTitle().utf8_string() : std::string();
}

bool WxWorkspaceHost::NewDocument(CPelmiraGUIDoc& doc)
{
    CWorkspaceWxDoc* w = Find(doc);
    return w && w->OnNewDocument();
}

bool WxWorkspaceHost::OpenWorkspaceFile(CPelmiraGUIDoc&, const std::string&)
{
    // Reading workspace files comes with the workspace file itself; until then every open
    // fails with the framework's message.
    m_app.Notices().Notice("Failed to open document.", NOTICE_ERROR);
    return false;
}

bool WxWorkspaceHost::LoadDataFile(const std::string&)
{
    return false;
}

void WxWorkspaceHost::SetModified(CPelmiraGUIDoc& doc, bool modified)
{
    if (CWorkspaceWxDoc* w = Find(doc))
        w->Modify(modified);
}

std::string WxWorkspaceHost::GetRecentFile(size_t index) const
{
    wxFileHistory* history = m_manager.GetFileHistory();
    if (!history || index >= history->GetCount())
        return {};
    return history->GetHistoryFile(index).utf8_string();
}
