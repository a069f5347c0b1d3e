/*
 * Maps class names to borrowed creator pointers; Register erases on null instead of storing it, so
 * a null from Find means the name is absent, which Require turns into an exception.
 */
#include "platform/ClassRegistry.h"

void CClassRegistry::Register(const std::string& name, IClassCreator* creator)
{
    if (!creator) {
        m_creators.erase(name);
        return;
    }
    m_creators[name] = creator;
}

IClassCreator* CClassRegistry::Find(const std::string& name) const
{
    auto it = m_creators.find(name);
    return it == m_creators.end() ? nullptr : it->second;
}

IClassCreator& CClassRegistry::Require(const std::string& name, size_t offset) const
{
    if (IClassCreator* creator = Find(name))
        return *creator;
    throw CArchiveException(CArchiveException::badClass, "unknown class \"" + name + "\"", offset);
}

