/*
 * Keeps the template's documents as unowned pointers in the order added, opens and closes them
 * through two callbacks, and passes a copy of the list to SerializeDocumentList.
 */
#include "shell/MyMultiDocTemplate.h"

#include <algorithm>

void CMyMultiDocTemplate::AddDocument(CObject* document)
{
    if (document && std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
        m_documents.push_back(document);
}

void CMyMultiDocTemplate::RemoveDocument(CObject* document)
{
    std::erase(m_documents, document);
}

void CMyMultiDocTemplate::SetDocumentFactory(std::function<CObject*()> open, std::function<void(CObject*)> close)
{
    m_open = std::move(open);
    m_close = std::move(close);
}

CObject* CMyMultiDocTemplate::CreateObject()
{
    return m_open ? m_open() : nullptr;
}

void CMyMultiDocTemplate::DiscardObject(CObject* document)
{
    if (m_close)
        m_close(document);
    // Only compares pointers, so it does no harm when closing has already removed the document
    // from the list.
    RemoveDocument(document);
}

void CMyMultiDocTemplate::Serialize(CArchive& ar, const CClassRegistry& registry, CCreatedDocuments& created)
{
    SerializeDocumentList(ar, GetDocumentList(), registry, created);
}
