// The document lists of a workspace file. Each of the five lists is an int32 count, then per
// document its class name as a string and the document's own data. The template of a list
// writes its documents; reading does not depend on the template: each class name chooses
// its creator in the class registry, and the new document reads its data.
#pragma once

#include "platform/Archive.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

// The documents a workspace read has created so far, each with its creator, so that a read
// that fails can close them again and leaves no window behind.
class CCreatedDocuments {
public:
    void Add(IClassCreator& creator, CObject* document) { m_documents.emplace_back(&creator, document); }
    const std::vector<std::pair<IClassCreator*, CObject*>>& Get() const { return m_documents; }
    // Hands every document back to its creator to be closed, newest first, and forgets them.
    void DiscardAll();
    // Forgets them: the read succeeded and the creators keep their documents.
    void Release() { m_documents.clear(); }

private:
    std::vector<std::pair<IClassCreator*, CObject*>> m_documents;
};

// One list of the workspace file; CMyMultiDocTemplate implements it for its documents.
class IDocumentListArchiver {
public:
    virtual ~IDocumentListArchiver() = default;
    // Storing writes the template's documents; loading reads one list (SerializeDocumentList).
    virtual void Serialize(CArchive& ar, const CClassRegistry& registry, CCreatedDocuments& created) = 0;
};

// Smallest number of bytes one list entry takes: a class name of one character.
inline constexpr size_t kMinDocumentEntryBytes = 2;

// Storing: the count and every document in order. Loading: reads the count (0 or less reads
// nothing; a count whose entries cannot fit in the bytes left throws badLength), then per
// entry the class name, the new document from the name's creator (an unknown name throws
// badClass, a creator that gives nothing throws badClass too), and the document's data.
void SerializeDocumentList(CArchive& ar, const std::vector<CObject*>& documents,
                           const CClassRegistry& registry, CCreatedDocuments& created);

// A workspace whose version is not the one this program reads. Its message was shown.
class CWorkspaceVersionError : public std::runtime_error {
public:
    explicit CWorkspaceVersionError(int version);
    int GetVersion() const { return m_version; }

private:
    int m_version;
};
