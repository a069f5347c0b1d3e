// The workspace document inside the toolkit's document manager: a view-less wxDocument that
// owns its CPelmiraGUIDoc, its template, and the host through which CPelmiraGUIApp creates,
// names and closes workspace documents.
#pragma once

#include "shell/PelmiraGUIApp.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/docview.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class WxWorkspaceHost;

class CWorkspaceWxDoc : public wxDocument {
public:
    CWorkspaceWxDoc() = default;
    // The workspace has no view: creation makes none.
    bool OnCreate(const wxString& path, long flags) override;
    // A new workspace keeps the title its template gave it.
    bool OnNewDocument() override;
    // The workspace file through the workspace document's own reader and writer, which
    // report their failures.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;
    // Writes the workspace file, also when nothing marked the workspace modified; without a
    // file yet, SaveAs.
    bool Save() override;
    // Asks a name (AskSavePath), adds ".qpw" when it has no extension, writes the file and
    // takes its name with extension as the title; false when cancelled or not written.
    bool SaveAs() override;

    // The toolkit's file dialogs of the workspace files on the filter "Workspaces (*.qpw)": a
    // path, or empty when cancelled. folder: where the dialog opens.
    static std::string AskSavePath(const std::string& defaultName, const std::string& folder);
    // The folder Save As opens in: the workspace's own; for a new one the folder of its data
    // file, or without one the folder of the workspace used last (the first recent entry);
    // empty when there is none.
    std::string SaveAsFolder() const;
    static std::string AskOpenPath();

    std::unique_ptr<CPelmiraGUIDoc> m_doc;
    // The host that made the document; it asks the names of Save As.
    const WxWorkspaceHost* m_host = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CWorkspaceWxDoc);
};

// The document manager of the program: its recent-file list holds four entries.
class CBriselDocManager : public wxDocManager {
public:
    // Call Initialize() after construction: it makes the recent-file list through the override.
    CBriselDocManager() : wxDocManager(0, false) {}
    wxFileHistory* OnCreateFileHistory() override;
};

// Marks every document of manager unmodified, so that closing them asks nothing: the user
// has already answered the save prompts.
void ForgetModifications(wxDocManager& manager);

class WxWorkspaceHost : public IWorkspaceHost {
public:
    WxWorkspaceHost(wxDocManager& manager, CPelmiraGUIApp& app);
    // The toolkit's template of the workspace documents.
    wxDocTemplate* Template() const { return m_template; }

    // The file filter of workspaces: GTK matches case, so both spellings.
    static constexpr const char* kWorkspaceFilter = "*.qpw;*.QPW";

    bool SaveAllModified() override;
    bool SaveAndCloseAll() override;
    CPelmiraGUIDoc* CreateWorkspaceDocument() override;
    void SetDocumentTitle(CPelmiraGUIDoc& doc, const std::string& title) override;
    std::string GetDocumentTitle(const CPelmiraGUIDoc& doc) const override;
    bool NewDocument(CPelmiraGUIDoc& doc) override;
    WorkspaceFileCheck CheckWorkspaceFile(const std::string& path) override;
    bool OpenWorkspaceFile(CPelmiraGUIDoc& doc, const std::string& path) override;
    void SetModified(CPelmiraGUIDoc& doc, bool modified) override;
    std::string GetRecentFile(size_t index) const override;
    bool SaveWorkspace(CPelmiraGUIDoc& doc, bool saveAs) override;
    std::string AskOpenWorkspacePath() override;

    // The answers of the workspaces' file dialogs: a path, or empty when cancelled. Tests set
    // them to answer without a dialog; empty functions show the toolkit's file dialogs.
    using PathQuestion = std::function<std::string(const std::string& defaultName)>;
    void AnswerSavePath(PathQuestion answer) { m_askSavePath = std::move(answer); }
    void AnswerOpenPath(PathQuestion answer) { m_askOpenPath = std::move(answer); }
    // The name of a Save As: defaultName proposed, the dialog opening in folder.
    std::string AskSavePath(const std::string& defaultName, const std::string& folder) const;

private:
    CWorkspaceWxDoc* Find(const CPelmiraGUIDoc& doc) const;

    wxDocManager& m_manager;
    CPelmiraGUIApp& m_app;
    wxDocTemplate* m_template;
    PathQuestion m_askSavePath;
    PathQuestion m_askOpenPath;
};
