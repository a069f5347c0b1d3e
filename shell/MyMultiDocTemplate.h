// The document template of all six document kinds: the document string's fields, the counter
// that numbers untitled documents, and the child frames of the template's documents, which a
// view mode shows maximised or minimised.
#pragma once

#include "platform/ClassRegistry.h"
#include "workspace/WorkspaceFile.h"

#include <functional>
#include <string>
#include <vector>

// A data window the template can show with a show command (SW_SHOWMAXIMIZED, SW_MINIMIZE).
class IChildFrameWindow {
public:
    virtual ~IChildFrameWindow() = default;
    virtual void ShowWindow(int showCommand) = 0;
};

class CMyMultiDocTemplate : public IDocumentListArchiver, public IClassCreator {
public:
    // Document string 129: window title, document name, new-file name, filter name, filter
    // extension, file type id, file type name.
    static constexpr const char* kDocString =
        "Brisel\nUntitled\nWorkspace Document\nWorkspaces (*.qpw)\n.qpw\nBrisel.Document\nWorkspace Document";
    enum DocStringIndex { windowTitle = 0, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    explicit CMyMultiDocTemplate(std::string className, std::string docString = kDocString);

    // One field of the document string; empty past its end.
    std::string GetDocString(DocStringIndex index) const;
    // The title of the next untitled document: the document name and the counter plus one.
    std::string GetDefaultTitle() const;
    void IncrementUntitledCount() { ++m_nUntitledCount; }
    int GetUntitledCount() const { return m_nUntitledCount; }
    // The class name of the template's documents, as stored in workspace files.
    const std::string& GetDocClassName() const { return m_strClassName; }

    // The child frames of the template's documents, added and removed by the frames themselves.
    void AddChildFrame(IChildFrameWindow* frame);
    void RemoveChildFrame(IChildFrameWindow* frame);
    // Shows every child frame of the template's documents with the show command.
    void ShowChildFrames(int showCommand);

    // ---- The template's documents in the workspace file (MyMultiDocTemplateSerialize.cpp) ----
    // The documents (not owned), in the template's order; the documents add and remove
    // themselves.
    void AddDocument(CObject* document);
    void RemoveDocument(CObject* document);
    std::vector<CObject*> GetDocumentList() const { return m_documents; }
    // How the toolkit side opens a new document of the template with its frame and views,
    // visible, and closes one. Without them no document of the template can be read.
    void SetDocumentFactory(std::function<CObject*()> open, std::function<void(CObject*)> close);
    // A new document as a workspace read needs it; null without a factory.
    CObject* CreateObject() override;
    void DiscardObject(CObject* document) override;
    // Storing: the count and the documents of the template. Loading: one list of the file
    // (each entry's class name chooses its template through the registry).
    void Serialize(CArchive& ar, const CClassRegistry& registry, CCreatedDocuments& created) override;

private:
    std::string m_strClassName;
    std::string m_strDocString;
    int m_nUntitledCount = 0;
    std::vector<IChildFrameWindow*> m_frames;
    std::vector<CObject*> m_documents;
    std::function<CObject*()> m_open;
    std::function<void(CObject*)> m_close;
};
