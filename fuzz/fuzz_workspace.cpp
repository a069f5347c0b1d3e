// Reads arbitrary bytes as a workspace file through fake document kinds registered under
// the five document class names. Each fake reads a counted list of numbers and a text, so
// the reader meets nested counts and strings. The check is FuzzWorkspaceRead.h's.
#include "fuzz/FuzzWorkspaceRead.h"
#include "workspace/PelmiraGUIDoc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

// One class stands in for each document kind: the name given at construction is what it reports as
// its runtime class. Only the pointer is kept, so the string must outlive the object.
class FuzzDocument final : public CObject {
public:
    explicit FuzzDocument(const char* name) : m_name(name) {}
    const char* GetRuntimeClassName() const override { return m_name; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_values.size());
            for (double v : m_values)
                ar << v;
            ar << m_text;
            return;
        }
        // Loading mirrors the order written above: two values are stored as the count 2, two
        // doubles, then the text. Nothing here limits n before the resize, so any bound on it must
        // come from ReadCount.
        const uint64_t n = ar.ReadCount(sizeof(double));
        m_values.resize(static_cast<size_t>(n));
        for (double& v : m_values)
            ar >> v;
        ar >> m_text;
    }

private:
    const char* m_name;
    std::vector<double> m_values;
    std::string m_text;
};

// Acts as both creator and list archiver for one kind, and owns each document it creates; callers
// get borrowed pointers.
class FuzzTemplate final : public IClassCreator, public IDocumentListArchiver {
public:
    explicit FuzzTemplate(const char* name) : m_name(name) {}
    CObject* CreateObject() override
    {
        m_documents.push_back(std::make_unique<FuzzDocument>(m_name));
        return m_documents.back().get();
    }
    void DiscardObject(CObject* object) override
    {
        // Matches by address and destroys the document, so the caller's pointer dangles
        // afterwards; an unknown pointer removes nothing.
        std::erase_if(m_documents, [object](const auto& d) { return d.get() == object; });
    }
    void Serialize(CArchive& ar, const CClassRegistry& registry, CCreatedDocuments& created) override
    {
        // Borrowed pointers to the documents held on entry; any that CreateObject adds during the
        // call go into m_documents, not this list.
        std::vector<CObject*> list;
        for (const auto& d : m_documents)
            list.push_back(d.get());
        SerializeDocumentList(ar, list, registry, created);
    }
    size_t Count() const { return m_documents.size(); }

private:
    const char* m_name;
    std::vector<std::unique_ptr<FuzzDocument>> m_documents;
};

struct Workspace {
    Workspace()
    {
        doc.SetLoadingWorkspaceFlag(&loading);
        doc.SetClassRegistry(&registry);
        // The same index picks the class name and the list slot, so the two must share one order.
        for (int i = 0; i < CPelmiraGUIDoc::DOCUMENT_LIST_COUNT; ++i) {
            templates.push_back(std::make_unique<FuzzTemplate>(CClassRegistry::kDocumentClassNames[i]));
            registry.Register(CClassRegistry::kDocumentClassNames[i], templates.back().get());
            doc.SetDocumentList(static_cast<CPelmiraGUIDoc::DocumentListSlot>(i), templates.back().get());
        }
    }
    size_t Documents() const
    {
        size_t n = 0;
        for (const auto& t : templates)
            n += t->Count();
        return n;
    }

    // Members are destroyed in reverse order, so doc, which was given pointers to the others, goes
    // first.
    bool loading = false;
    CClassRegistry registry;
    std::vector<std::unique_ptr<FuzzTemplate>> templates;
    CPelmiraGUIDoc doc;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzworkspace::CheckWorkspaceRead<Workspace>(data, size);
}
