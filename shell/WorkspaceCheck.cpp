/*
 * Reads a workspace file into a temporary CPelmiraGUIDoc and reports why it would be refused.
 * UnshownWorkspace supplies that document's registry and lists, whose factories call Open. Open
 * makes either a web page or a data document with an UnshownFrames as its shell; GetViewList on
 * that shell offers records that pass Serialize on to the views. One loading flag, owned by
 * CheckWorkspaceFile, is shared by address with the workspace and the kept views.
 */
#include "shell/WorkspaceCheck.h"

#include "charts/documents/DataDocuments.h"
#include "charts/documents/DocumentShell.h"
#include "shell/AppCommands.h"
#include "shell/ChildFrame.h"
#include "shell/DataFrameViews.h"
#include "shell/HtmlPageDoc.h"
#include "shell/MyMultiDocTemplate.h"
#include "workspace/PelmiraGUIDoc.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A view's record in the frame's list, as a data window lists every view it hosts.
class ViewRecord final : public IArchivedView {
public:
    explicit ViewRecord(CPEView& view) : m_view(view) {}
    void Serialize(CArchive& ar) override
    {
        // A view that does not implement IArchivedView consumes nothing from the archive, yet it
        // still has its place in the list.
        if (auto* record = dynamic_cast<IArchivedView*>(&m_view))
            record->Serialize(ar);
    }

private:
    CPEView& m_view;
};

// The frames of one document, with the views their data windows would show and no window.
class UnshownFrames final : public IDocumentShell {
public:
    // Keeps a reference, not a copy, so the views see later changes of the flag through the
    // address that Keep gives them.
    explicit UnshownFrames(const bool& loading) : m_loading(loading) {}
    // The document's first frame, as a new document opens with one.
    void Attach(CMyDocument& document)
    {
        m_document = &document;
        OpenNewFrame();
    }

    void ViewsUpdated(int) override {}
    void UpdatePropertiesPane(const CFileInfo&) override {}
    int GetFrameCount() override { return m_frames; }
    // Adds another full set of views to the same lists, so with two frames GetViewList returns the
    // views of the first, then those of the second. Before Attach there is no document and it
    // fails.
    bool OpenNewFrame() override
    {
        if (!m_document)
            return false;
        DataFrameViews views = MakeDocumentViews(*m_document, &SilentNotices(), nullptr);
        const childframe::PaneTitles panes = childframe::PanesOf(childframe::DocClassOf(m_document));
        // The entries pair by index with views.panes, so this order must match the one
        // MakeDocumentViews fills. A pane that is not shown gets no record, and its view is
        // dropped when this call returns.
        const std::array<bool, 3> shown = {panes.hasTimeseries, panes.hasSample, panes.hasSpectrumContour};
        Keep(std::move(views.main));
        for (size_t i = 0; i < views.panes.size(); ++i)
            if (shown[i])
                Keep(std::move(views.panes[i]));
        ++m_frames;
        return true;
    }
    std::vector<IArchivedView*> GetViewList() override
    {
        std::vector<IArchivedView*> list;
        for (const std::unique_ptr<ViewRecord>& r : m_records)
            list.push_back(r.get());
        return list;
    }

private:
    void Keep(std::unique_ptr<CPEView> view)
    {
        if (!view)
            return;
        view->SetDocument(m_document);
        view->SetLoadingWorkspaceFlag(&m_loading);
        // The record refers to the view object, not to the pointer; moving the unique_ptr on the
        // next line leaves the object where it is, so the reference holds.
        m_records.push_back(std::make_unique<ViewRecord>(*view));
        m_views.push_back(std::move(view));
    }

    const bool& m_loading;
    CMyDocument* m_document = nullptr;
    int m_frames = 0;
    std::vector<std::unique_ptr<CPEView>> m_views;
    std::vector<std::unique_ptr<ViewRecord>> m_records;
};

// A document the read opened, with its frames (destroyed after it).
struct UnshownDocument {
    std::unique_ptr<UnshownFrames> frames;
    std::unique_ptr<CMyDocument> document;
};

// The five document lists of the workspace file over documents without windows.
class UnshownWorkspace {
public:
    UnshownWorkspace(CPelmiraGUIDoc& workspace, bool& loading) : m_workspace(workspace), m_loading(loading)
    {
        workspace.SetLoadingWorkspaceFlag(&loading);
        workspace.SetClassRegistry(&m_registry);
        for (int slot = 0; slot < CPelmiraGUIDoc::DOCUMENT_LIST_COUNT; ++slot) {
            const std::string name = CClassRegistry::kDocumentClassNames[slot];
            auto& list = m_lists[static_cast<size_t>(slot)];
            list = std::make_unique<CMyMultiDocTemplate>(name);
            CMyMultiDocTemplate* t = list.get();
            // The captured t stays valid because m_lists owns the template on the heap and keeps
            // it as long as this object lives.
            t->SetDocumentFactory([this, t, name] { return Open(*t, name); }, [this](CObject* d) { Close(d); });
            m_registry.Register(name, t);
            workspace.SetDocumentList(static_cast<CPelmiraGUIDoc::DocumentListSlot>(slot), t);
        }
    }
    // The workspace outlives this object and is still used afterwards, so its pointers to the
    // lists and the registry are cleared before those members are destroyed.
    ~UnshownWorkspace()
    {
        for (int slot = 0; slot < CPelmiraGUIDoc::DOCUMENT_LIST_COUNT; ++slot)
            m_workspace.SetDocumentList(static_cast<CPelmiraGUIDoc::DocumentListSlot>(slot), nullptr);
        m_workspace.SetClassRegistry(nullptr);
    }
    // The factories capture this, and the workspace points at m_registry; a copy would still be
    // wired to the source object.
    UnshownWorkspace(const UnshownWorkspace&) = delete;
    UnshownWorkspace& operator=(const UnshownWorkspace&) = delete;

private:
    CObject* Open(CMyMultiDocTemplate& list, const std::string& name)
    {
        UnshownDocument d;
        if (name == CHtmlPageDoc::kClassName) {
            d.document = std::make_unique<CHtmlPageDoc>(std::string());
        } else {
            d.frames = std::make_unique<UnshownFrames>(m_loading);
            DocumentContext context;
            context.workspace = &m_workspace;
            context.shell = d.frames.get();
            d.document = CreateDataDocument(name, context);
            // On failure neither the list nor m_documents has been touched, and the frames go with
            // the local d.
            if (!d.document)
                return nullptr;
            // The document needs its shell when it is created, and the views need the document, so
            // the frames are made first and filled only now.
            d.frames->Attach(*d.document);
        }
        CObject* made = d.document.get();
        // The list receives a plain pointer; ownership goes to m_documents, where Close finds the
        // document by that same pointer.
        list.AddDocument(made);
        m_documents.push_back(std::move(d));
        return made;
    }
    void Close(CObject* document)
    {
        std::erase_if(m_documents, [document](const UnshownDocument& d) { return d.document.get() == document; });
    }

    CPelmiraGUIDoc& m_workspace;
    bool& m_loading;
    CClassRegistry m_registry;
    std::array<std::unique_ptr<CMyMultiDocTemplate>, CPelmiraGUIDoc::DOCUMENT_LIST_COUNT> m_lists;
    std::vector<UnshownDocument> m_documents;
};

} // namespace

WorkspaceFileCheck CheckWorkspaceFile(const std::string& path)
{
    WorkspaceFileCheck check;
    appcmd::FirstNotice refusal;
    CPelmiraGUIDoc workspace(refusal);
    bool loading = false;
    {
        // The inner block ends the documents before the data file check, which needs only the path
        // that the workspace has read.
        UnshownWorkspace documents(workspace, loading);
        if (!workspace.LoadWorkspaceFile(path)) {
            check.refused = true;
            // The first notice given during the read is the message; if the read failed without
            // one, the path and the general invalid-workspace text stand in.
            check.text = refusal.m_given ? refusal.m_text : path + "\n" + CPelmiraGUIDoc::kInvalidWorkspaceText;
            check.kind = refusal.m_kind;
            return check;
        }
    }
    const std::string data = workspace.m_strDataFilePath;
    if (!data.empty() && !workspace.FindDataFiles(data)) {
        check.refused = true;
        check.text = CPelmiraGUIDoc::DataFileProblemText(data);
        check.kind = NOTICE_WARNING;
    }
    return check;
}
