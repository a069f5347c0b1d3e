#include "records/MemMapFile.h"

#include "platform/AtomicFile.h"

#include <filesystem>

namespace {

// Mapped files are read-only, so the lock only orders access within this process; it is never
// shared with other processes, so no other program can block ours.
std::recursive_mutex& ProcessMappingMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

CMemMapFile::~CMemMapFile()
{
    Close();
}

BOOL CMemMapFile::Open(const std::string& path, uint64_t offset, uint64_t viewSize)
{
    Close();

    // A set of files that a writer killed during its renames left in the folder is put in
    // place first, so that no file of it is read while its set is half old, half new.
    if (!path.empty())
        AtomicFile::CompleteInterruptedSets(std::filesystem::path(path).parent_path());
    if (!m_file.Open(path))
        return FALSE;

    const uint64_t fileSize = m_file.Size();
    if (offset >= fileSize) {
        Close();
        return FALSE;
    }
    if (viewSize == 0)
        viewSize = fileSize - offset;
    if (viewSize > fileSize - offset) {
        Close();
        return FALSE;
    }

    m_pView = m_file.Data() + offset;
    m_nViewSize = viewSize;
    m_pMutex = &ProcessMappingMutex();
    return TRUE;
}

const BYTE* CMemMapFile::Lock()
{
    if (m_pView == nullptr || m_pMutex == nullptr)
        return nullptr;
    if (!m_bLocked) {
        m_pMutex->lock();
        m_bLocked = 1;
    }
    return m_pView;
}

BOOL CMemMapFile::Unlock()
{
    if (!m_bLocked)
        return FALSE;
    m_bLocked = 0;
    m_pMutex->unlock();
    return TRUE;
}

void CMemMapFile::Close()
{
    Unlock();
    m_file.Close();
    m_pView = nullptr;
    m_pMutex = nullptr;
    m_bReadOnly = 1;
    m_strMappingName.clear();
    m_nViewSize = 0;
}
