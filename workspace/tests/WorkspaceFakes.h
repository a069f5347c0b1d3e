// Fake data documents and templates for the workspace file tests: a document that archives
// a number and a text and notes whether the loading flag was set while it read, and a
// template that creates, owns and lists such documents under one class name.
#pragma once

#include "platform/Archive.h"
#include "platform/ClassRegistry.h"
#include "workspace/WorkspaceFile.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FakeDocument final : public CObject {
public:
    FakeDocument(std::string className, const bool* loadingFlag) : m_className(std::move(className)), m_pLoading(loadingFlag) {}
    const char* GetRuntimeClassName() const override { return m_className.c_str(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_number << m_text;
            return;
        }
        m_sawLoadingFlag = m_pLoading && *m_pLoading;
        ar >> m_number >> m_text;
    }

    std::string m_className;
    const bool* m_pLoading;
    int32_t m_number = 0;
    std::string m_text;
    bool m_sawLoadingFlag = false;
};

class FakeTemplate final : public IClassCreator, public IDocumentListArchiver {
public:
    FakeTemplate(std::string className, const bool* loadingFlag) : m_className(std::move(className)), m_pLoading(loadingFlag) {}

    FakeDocument& Add(int32_t number, const std::string& text)
    {
        m_documents.push_back(std::make_unique<FakeDocument>(m_className, m_pLoading));
        m_documents.back()->m_number = number;
        m_documents.back()->m_text = text;
        return *m_documents.back();
    }

    CObject* CreateObject() override
    {
        ++m_created;
        m_documents.push_back(std::make_unique<FakeDocument>(m_className, m_pLoading));
        return m_documents.back().get();
    }
    void DiscardObject(CObject* object) override
    {
        std::erase_if(m_documents, [object](const auto& d) { return d.get() == object; });
    }
    void Serialize(CArchive& ar, const CClassRegistry& registry, CCreatedDocuments& created) override
    {
        std::vector<CObject*> list;
        for (const auto& d : m_documents)
            list.push_back(d.get());
        SerializeDocumentList(ar, list, registry, created);
    }

    std::string m_className;
    const bool* m_pLoading;
    std::vector<std::unique_ptr<FakeDocument>> m_documents;
    int m_created = 0;
};

// The five fake templates in list order, registered under their class names.
struct FakeTemplates {
    explicit FakeTemplates(const bool* loadingFlag)
    {
        for (const char* name : CClassRegistry::kDocumentClassNames) {
            templates.push_back(std::make_unique<FakeTemplate>(name, loadingFlag));
            registry.Register(name, templates.back().get());
        }
    }
    FakeTemplate& operator[](size_t i) { return *templates[i]; }
    size_t LiveDocuments() const
    {
        size_t n = 0;
        for (const auto& t : templates)
            n += t->m_documents.size();
        return n;
    }

    CClassRegistry registry;
    std::vector<std::unique_ptr<FakeTemplate>> templates;
};

} // namespace testsupport
