/*
 * Ties workspaces to the wxWidgets document manager: creating, opening, saving, titles, modified
 * marks and recent files. A CWorkspaceWxDoc is the manager's document and holds a CPelmiraGUIDoc,
 * which reads and writes the file. Callers of the host pass the inner document, and Find leads
 * from it to the wrapper. CreateWorkspaceDocument has to come first, since it fills in the inner
 * document and the host pointer; without an inner document, opening and saving return false.
 */
#include "shell/wx/WxWorkspace.h"

#include "shell/MainFrame.h"

#include <filesystem>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CWorkspaceWxDoc, wxDocument);

// The toolkit's version creates a view through the template. This template has no view class, so
// that would fail and the new document would be dropped.
bool CWorkspaceWxDoc::OnCreate(const wxString&, long)
{
    return true;
}

// Only the two flags change; title, file name and contents stay. With the saved flag cleared, the
// next Save goes through SaveAs even if a file name is present.
bool CWorkspaceWxDoc::OnNewDocument()
{
    Modify(false);
    SetDocumentSaved(false);
    return true;
}

bool CWorkspaceWxDoc::DoOpenDocument(const wxString& file)
{
    return m_doc && m_doc->LoadWorkspaceFile(file.utf8_string());
}

bool CWorkspaceWxDoc::DoSaveDocument(const wxString& file)
{
    return m_doc && m_doc->SaveWorkspaceFile(file.utf8_string());
}

// Picks the starting folder by falling back step by step: the workspace's own folder, that of its
// data file, that of the newest recent file, and else an empty string. An unnamed workspace with
// the data file /data/run1/a.dat starts in /data/run1.
std::string CWorkspaceWxDoc::SaveAsFolder() const
{
    if (!GetFilename().empty())
        return wxPathOnly(GetFilename()).utf8_string();
    if (m_doc && !m_doc->m_strDataFilePath.empty())
        return std::filesystem::path(m_doc->m_strDataFilePath).parent_path().string();
    wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
    if (history && history->GetCount() > 0)
        return wxPathOnly(history->GetHistoryFile(0)).utf8_string();
    return {};
}

// An empty result means that the dialog was cancelled; SaveAs relies on this to stop without
// writing.
std::string CWorkspaceWxDoc::AskSavePath(const std::string& defaultName, const std::string& folder)
{
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Save As", wxString::FromUTF8(folder),
                        wxString::FromUTF8(defaultName), wxString("Workspaces (*.qpw)|") + WxWorkspaceHost::kWorkspaceFilter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

std::string CWorkspaceWxDoc::AskOpenPath()
{
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Open", wxString(), wxString(),
                        wxString("Workspaces (*.qpw)|") + WxWorkspaceHost::kWorkspaceFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

bool CWorkspaceWxDoc::Save()
{
    // The toolkit's Save passes over a document it holds unchanged, and the windows' state
    // (a quantity, a time mark) changes without marking the workspace: Save always writes.
    if (GetFilename().empty() || !GetDocumentSaved())
        return SaveAs();
    // On success the toolkit also clears the modified mark and sets the saved flag.
    return OnSaveDocument(GetFilename());
}

bool CWorkspaceWxDoc::SaveAs()
{
    const std::string name = wxFileNameFromPath(GetFilename()).utf8_string();
    std::string path = m_host ? m_host->AskSavePath(name, SaveAsFolder()) : AskSavePath(name, SaveAsFolder());
    if (path.empty())
        return false;
    // Only a name without any extension is completed: "run" becomes "run.qpw", while "run.v2"
    // stays as typed.
    if (std::filesystem::path(path).extension().empty())
        path += ".qpw";
    const wxString file = wxString::FromUTF8(path);
    // Writing comes before the title, file name and history change, so a failed save leaves the
    // document under its old name.
    if (!OnSaveDocument(file))
        return false;
    SetTitle(wxFileNameFromPath(file));
    SetFilename(file, true);
    if (GetDocumentManager())
        GetDocumentManager()->AddFileToHistory(file);
    return true;
}

wxFileHistory* CBriselDocManager::OnCreateFileHistory()
{
    // The document manager takes ownership of the history. Its menu entries use consecutive ids
    // starting from this first one.
    auto* history = new wxFileHistory(CPelmiraGUIApp::kRecentFileCount, ToWxId(ID_FILE_MRU_FILE1));
    // Every entry with its full path, also those in the folder of the first one.
    history->SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    return history;
}

// The template attaches itself to the manager, which then owns it. The null at the end is the view
// class, which is why CWorkspaceWxDoc overrides OnCreate.
WxWorkspaceHost::WxWorkspaceHost(wxDocManager& manager, CPelmiraGUIApp& app)
    : m_manager(manager), m_app(app),
      m_template(new wxDocTemplate(&manager, "Workspaces (*.qpw)", kWorkspaceFilter, "", "qpw", "Brisel.Document",
                                   "Workspace Document", wxCLASSINFO(CWorkspaceWxDoc), nullptr))
{
}

// Drops the marks without saving, so that closing the documents afterwards raises no question.
void ForgetModifications(wxDocManager& manager)
{
    for (wxDocument* doc : manager.GetDocumentsVector())
        doc->Modify(false);
}

bool WxWorkspaceHost::SaveAllModified()
{
    // Cancel (or a save that failed) stops at that document; the later ones are not asked.
    for (wxDocument* doc : m_manager.GetDocumentsVector()) {
        // Answering Yes leads to the document's Save. For an unnamed workspace that opens the Save
        // As dialog, and cancelling it counts as a failed save.
        if (doc->IsModified() && !doc->OnSaveModified())
            return false;
    }
    return true;
}

bool WxWorkspaceHost::SaveAndCloseAll()
{
    // Each modified document is offered for saving: Yes saves, No discards, Cancel (or a
    // save that failed) stops with every document as it was.
    if (!SaveAllModified())
        return false;
    // The marks go only after every document has been settled. Cleared earlier, a later Cancel
    // would leave unsaved changes unmarked; left in place, they would make CloseDocuments ask
    // about discarded changes again.
    ForgetModifications(m_manager);
    m_manager.CloseDocuments(true);
    return true;
}

CPelmiraGUIDoc* WxWorkspaceHost::CreateWorkspaceDocument()
{
    // The template also enters the new wrapper in the manager's document list, where Find
    // searches. The pointer returned at the end belongs to the wrapper, so callers must not delete
    // it.
    auto* wxdoc = dynamic_cast<CWorkspaceWxDoc*>(m_template->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT));
    if (!wxdoc)
        return nullptr;
    // Progress goes to the main frame if there is one at this moment, otherwise to the silent
    // sink.
    IProgressSink& progress = m_app.Services().MainFrame() ? static_cast<IProgressSink&>(*m_app.Services().MainFrame().Get()) : SilentProgress();
    wxdoc->m_doc = std::make_unique<CPelmiraGUIDoc>(m_app.Notices(), progress);
    wxdoc->m_host = this;
    return wxdoc->m_doc.get();
}

// Matches by address, not by title or path, so two workspaces with the same name stay distinct.
// For a document without a wrapper it gives null, which the callers turn into false, an empty
// string or no action.
CWorkspaceWxDoc* WxWorkspaceHost::Find(const CPelmiraGUIDoc& doc) const
{
    for (wxDocument* d : m_manager.GetDocumentsVector()) {
        auto* w = dynamic_cast<CWorkspaceWxDoc*>(d);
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

WorkspaceFileCheck WxWorkspaceHost::CheckWorkspaceFile(const std::string& path)
{
    wxBusyCursor wait;
    // The scope operator picks the free function; without it this method would call itself.
    return ::CheckWorkspaceFile(path);
}

bool WxWorkspaceHost::OpenWorkspaceFile(CPelmiraGUIDoc& doc, const std::string& path)
{
    CWorkspaceWxDoc* w = Find(doc);
    if (!w)
        return false;
    wxBusyCursor wait;
    // The toolkit's open: the document's reader, then its path name and title ("ws.qpw").
    if (!w->OnOpenDocument(wxString::FromUTF8(path)))
        return false;
    // With this flag and the file name set, a later Save writes straight back to the opened file
    // without asking.
    w->SetDocumentSaved(true);
    w->SetTitle(wxFileNameFromPath(wxString::FromUTF8(path)));
    m_manager.AddFileToHistory(wxString::FromUTF8(path));
    return true;
}

bool WxWorkspaceHost::SaveWorkspace(CPelmiraGUIDoc& doc, bool saveAs)
{
    CWorkspaceWxDoc* w = Find(doc);
    if (!w)
        return false;
    // Save asks for a name (the toolkit's Save As dialog with the workspace filter and
    // default extension) while the workspace has none.
    return saveAs ? w->SaveAs() : w->Save();
}

std::string WxWorkspaceHost::AskOpenWorkspacePath()
{
    return m_askOpenPath ? m_askOpenPath(std::string()) : CWorkspaceWxDoc::AskOpenPath();
}

std::string WxWorkspaceHost::AskSavePath(const std::string& defaultName, const std::string& folder) const
{
    // A function set on the host takes the place of the dialog. It receives the default name but
    // not the folder.
    return m_askSavePath ? m_askSavePath(defaultName) : CWorkspaceWxDoc::AskSavePath(defaultName, folder);
}

void WxWorkspaceHost::SetModified(CPelmiraGUIDoc& doc, bool modified)
{
    if (CWorkspaceWxDoc* w = Find(doc))
        w->Modify(modified);
}

std::string WxWorkspaceHost::GetRecentFile(size_t index) const
{
    wxFileHistory* history = m_manager.GetFileHistory();
    // Index 0 is the newest entry; an index past the end gives an empty string.
    if (!history || index >= history->GetCount())
        return {};
    return history->GetHistoryFile(index).utf8_string();
}
