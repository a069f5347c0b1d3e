// The class names a workspace file stores before each document, each mapped to whatever
// creates such a document (in the program: the document template, which opens the document
// with its frame and views). Creators register by explicit calls, never through static
// initialisers, which static libraries drop; tests register fakes.
#pragma once

#include "platform/Archive.h"
#include "platform/Object.h"

#include <map>
#include <string>

// Creates one new, empty object of a registered class, ready to read itself from an archive.
class IClassCreator {
public:
    virtual ~IClassCreator() = default;
    // The new object, owned by the creator (a template owns its documents); null when it
    // cannot be created.
    virtual CObject* CreateObject() = 0;
    // Closes an object this creator made for a read that then failed.
    virtual void DiscardObject(CObject* object) = 0;
};

class CClassRegistry {
public:
    // The document class names of workspace files, in the order of their lists.
    static constexpr const char* kHtmlPageDoc = "CHtmlPageDoc";
    static constexpr const char* kContTSDoc = "CContTSDoc";
    static constexpr const char* kBurstTSDoc = "CBurstTSDoc";
    static constexpr const char* kContTSProcDoc = "CContTSProcDoc";
    static constexpr const char* kBurstTSProcDoc = "CBurstTSProcDoc";
    static constexpr const char* kDocumentClassNames[5] = {kHtmlPageDoc, kContTSDoc, kBurstTSDoc,
                                                          kContTSProcDoc, kBurstTSProcDoc};

    // Maps name to creator (not owned), replacing an earlier entry; a null creator removes it.
    void Register(const std::string& name, IClassCreator* creator);
    void Unregister(const std::string& name) { m_creators.erase(name); }
    void Clear() { m_creators.clear(); }
    // Null when the name is not registered.
    IClassCreator* Find(const std::string& name) const;
    // The creator of name, read from ar at offset; an unknown name throws CArchiveException
    // (badClass) naming the class and the offset.
    IClassCreator& Require(const std::string& name, size_t offset) const;

private:
    std::map<std::string, IClassCreator*> m_creators;
};
