// The writer's own names in a folder and the commit record of a set of files: what AtomicFile
// leaves in a folder and finds there again. Only the atomic file writer includes this.
//
// Before the first rename of a set the writer writes and syncs a record in the set's folder
// naming each temporary file (linked and synced by then) and its target; it removes the record
// after the last rename and the folder's sync. A writer killed in between leaves the record,
// and the next writer into that folder (or the program's next read of a data file there) puts
// the set in place from it: the renames not yet done are done, so the set is whole and new. A
// record whose temporaries are not all there (neither in place nor left to rename) is removed
// with the temporaries it names, leaving the files as they were.
#pragma once

#include <span>
#include <string>
#include <sys/types.h>

namespace atomicfile {

// Temporary files are named ".brisel-<pid>-XXXXXX"; a commit record ".brisel-<pid>-XXXXXX.commit".
constexpr const char* kTemporaryPrefix = ".brisel-";
constexpr const char* kRecordSuffix = ".commit";

// The pid in a temporary file's name of this writer's pattern, or 0 for any other name.
pid_t TemporaryOwner(const char* name);
// The pid in a commit record's name, or 0 for any other name.
pid_t RecordOwner(const char* name);

// One file of a set as its record names it: the temporary file, its inode (which tells a
// renamed one in its target's place) and the target's name, both in the record's folder.
struct RecordEntry {
    std::string temporary;
    std::string target;
    ino_t inode = 0;
};

// The bytes of the record of entries (for Write, and for tests that make records of their own).
std::string RecordBytes(std::span<const RecordEntry> entries);

// The record of one set in one folder, held open (and locked) by its writer until removed.
class CommitRecord {
public:
    CommitRecord() = default;
    ~CommitRecord() { Remove(); }
    CommitRecord(CommitRecord&& other) noexcept;
    CommitRecord& operator=(CommitRecord&&) = delete;
    CommitRecord(const CommitRecord&) = delete;
    CommitRecord& operator=(const CommitRecord&) = delete;

    // Writes the record of entries under name in the folder dirFd, syncs it and the folder.
    // False with errno set, nothing left, on a failure.
    bool Write(int dirFd, const std::string& name, std::span<const RecordEntry> entries);
    // Removes the record; harmless when none was written.
    void Remove();

private:
    int m_dirFd = -1; // its own descriptor of the folder
    int m_fd = -1;
    std::string m_name;
};

// Puts in place, or clears, the set that the record of this name in the folder dirFd names,
// when its writer is gone and nobody holds it. True when the record is gone afterwards, false
// when it stays (its writer lives, another process deals with it, or it is not one of ours).
bool FinishInterruptedSet(int dirFd, const char* name);

} // namespace atomicfile
