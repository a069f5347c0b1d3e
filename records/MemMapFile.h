// A data file mapped read-only into memory, with the lock that readers take around their
// use of the mapped bytes.
#pragma once

#include "platform/MappedFile.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <mutex>
#include <string>

class CMemMapFile {
public:
    CMemMapFile() = default;
    virtual ~CMemMapFile();

    CMemMapFile(const CMemMapFile&) = delete;
    CMemMapFile& operator=(const CMemMapFile&) = delete;

    // Maps the file read-only and a view of viewSize bytes at offset (viewSize 0: up to the end
    // of the file). FALSE, with everything closed, for a missing, unreadable or empty file or a
    // view that does not lie inside the file. A set of files that a writer killed during its
    // renames left in the file's folder is put in place first (AtomicFile::CompleteInterruptedSets).
    BOOL Open(const std::string& path, uint64_t offset = 0, uint64_t viewSize = 0);

    // Takes the lock and returns the view base; null when no view is mapped. The lock is
    // shared by every mapped file of this process and is re-entrant for its owner thread; a
    // second Lock of the same object does not lock again.
    const BYTE* Lock();
    // Releases the lock taken by Lock: TRUE, or FALSE when this object does not hold it.
    BOOL Unlock();

    // The mapping name followed by "MUTEX"; kept as the lock's name only.
    std::string GetMutexName() const { return m_strMappingName + "MUTEX"; }

    // Unlocks and unmaps; the object can be opened again.
    void Close();

    BOOL IsOpen() const { return m_pView != nullptr; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    const BYTE* GetView() const { return m_pView; }
    uint64_t GetViewSize() const { return m_nViewSize; }
    // TRUE when the file changed (shrank) or could not be read while mapped: part of the view
    // reads as zeros, so what was read from it is incomplete and the caller says so.
    BOOL IsDamaged() const { return m_file.IsDamaged() ? TRUE : FALSE; }

private:
    MappedFile m_file;                     // file and mapping; closed while not open
    int32_t m_bReadOnly = 1;               // the view is always read-only
    const BYTE* m_pView = nullptr;         // start of the view; null while closed
    std::string m_strMappingName;          // always empty
    int32_t m_bLocked = 0;                 // 1 while this object holds the lock
    std::recursive_mutex* m_pMutex = nullptr; // the process's lock; null while closed
    uint64_t m_nViewSize = 0;              // bytes in the view
};
