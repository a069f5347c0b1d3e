// The one way the program writes a file: a streaming writer that builds the new contents in
// a temporary file in the target's folder and renames it over the target only on Commit.
// Until then the target stays exactly as it was; a writer destroyed or failed before Commit
// removes its temporary file. Where the file system allows, the temporary file has no name
// until the commit names it (a killed writer leaves nothing); else, and for a commit killed
// before its renames, a named temporary ".brisel-<pid>-XXXXXX" is left, which the next writer
// into that folder removes once its process is gone and no writer holds its lock. A set killed
// during its renames leaves its commit record, from which the next writer there puts the whole
// set in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace atomicfile {
class CommitRecord;
}

class AtomicFile {
public:
    AtomicFile();
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts a new file for the target. The target's folder must exist. A writer already
    // open is discarded first. On failure returns false and Error() tells why (path and
    // the system's error text).
    bool Open(const std::filesystem::path& target);

    // Appends bytes through the buffer. After the first failure every call returns false
    // and Commit fails with that error.
    bool Write(const void* data, size_t n)
    {
        // A write that fits the buffer is a copy, inline: writers of many small records call this.
        if (n <= m_limit - m_used && m_fd >= 0 && m_error.empty()) {
            if (n > 0)
                std::memcpy(m_buffer.get() + m_used, data, n);
            m_used += n;
            m_written += n;
            return true;
        }
        return WriteThrough(data, n);
    }
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }

    // Appends n bytes (at most 64 KiB) built in place at the end of the buffer, which saves the
    // copy of a record built elsewhere: fill(p) writes all n bytes at p and returns whether they
    // are to be kept. False, with nothing appended, when fill refuses, for a larger n (a failure)
    // and after a failure.
    template <typename Fill>
    bool WriteInPlace(size_t n, Fill&& fill)
    {
        unsigned char* p = Room(n);
        if (!p || !fill(p))
            return false;
        m_used += n;
        m_written += n;
        return true;
    }

    // From now until Commit or Discard, a full buffer is written by a thread of its own while
    // the caller fills the next one, so that the system's copy of the bytes overlaps the
    // caller's work: for a large file made in many small writes. When the thread is still
    // busy with the buffer before, the caller waits for it: two writes to one file at a time
    // would only contend for the file. A failure of such a write
    // shows at a later write or at Commit, as one of a buffered write does. False, the writer
    // as it was, when it is not open or no thread can be started.
    bool WriteBehind();

    // The call that puts bytes at a place of a file (pwrite), replaceable by tests that watch
    // which thread writes when; nullptr restores pwrite. Not to be changed while a file is open.
    using PositionedWrite = ssize_t (*)(int fd, const void* data, size_t n, off_t at);
    static void SetPositionedWrite(PositionedWrite write);

    // Cuts the file back to its first size bytes (at most BytesWritten()); later writes follow
    // them. False, with the first failure kept, when the file is not open or the cut fails.
    bool Truncate(unsigned long long size);

    // Flushes, syncs, gives the file the target's permission bits (a new file: 0666 less
    // the umask), renames it over the target (through a symbolic link the file it points to
    // is replaced, the link stays) and syncs the folder. Returns false, with the target
    // untouched and no temporary file left, on any failure. CommitAll of the one file.
    bool Commit();

    // Commits open files as one set: every file is first flushed, given its permission bits
    // and synced, and only when all of them are complete are they renamed over their targets.
    // A failure before the first rename (a write, a full disk, a folder that its path no
    // longer names because it was moved, replaced or unmounted meanwhile) discards every file
    // of the set, so every target stays as it was; the file that failed holds the error. A
    // rename that fails afterwards leaves the files renamed before it in place and drops the
    // rest. The renames follow one another; each folder of the set is synced once, after the
    // last. Two or more files in a folder are renamed under a commit record there, which lets
    // the next writer finish the renames of a killed commit (see CompleteInterruptedSets).
    // Every file must be open. Returns false on any failure.
    static bool CommitAll(std::span<AtomicFile* const> files);

    // Finishes what writers that were killed left in the folder, as every writer does first in
    // the folder it writes to: a set whose renames a kill cut short is put in place whole from
    // its commit record (or, when its files are not all there, left as it was and its record
    // removed), and temporary files that no live writer holds are removed. For readers of the
    // folder's files; a folder that cannot be opened is left alone.
    static void CompleteInterruptedSets(const std::filesystem::path& folder);

    // Whether new writers may use unnamed temporary files where the file system makes them
    // (the default); off, they use named ones, as on a file system without them.
    static void UseUnnamedTemporaries(bool use);
    // A function called at each step of a writer's life that a kill could interrupt: "opened"
    // (the temporary file exists), "completed" (a file written and synced), "placing"
    // (a set complete, before its commit record and first rename), "recorded" (its commit
    // records written, for a set of more than one file in a folder), "renamed" (after each
    // rename but the last), "placed" (after its last rename) and "synced" (its folders synced,
    // before its records are removed). For tests that stop a process at a chosen step;
    // nullptr for none.
    static void SetStepHook(void (*hook)(const char* step));

    // Closes fd, the descriptor of a file a commit replaced, on a thread of its own and only
    // while no writer writes behind (from WriteBehind until its file is committed or dropped):
    // the last close of a large file makes the system free its pages and its blocks, which takes
    // seconds and would contend with the large file's writes. WriteBehind, called while such a
    // close runs, waits for it to end.
    static void CloseWhenIdle(int fd);
    // Waits until every descriptor handed to CloseWhenIdle is closed; returns at once when none
    // is, and when a writer writes behind (the closes wait for it).
    static void WaitForIdleCloses();

    // Drops the temporary file; the target stays as it was. Harmless when not open.
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    // The target as an absolute path (the link's own path when the target is a link).
    const std::filesystem::path& Target() const { return m_target; }
    // Bytes accepted by Write since Open.
    unsigned long long BytesWritten() const { return m_written; }
    // The first failure since Open, or empty.
    const std::string& Error() const { return m_error; }
    // Why it failed, the end of Error() without the step and the path: the system's text, or
    // the writer's own words where no system call failed.
    const std::string& Reason() const { return m_reason; }
    // errno of the first failure since Open, or 0.
    int ErrorCode() const { return m_errno; }

private:
    static constexpr size_t kBufferBytes = size_t{1} << 16;
    // Written behind, the buffers grow with the file up to this, so that a large file is handed
    // to the thread in few pieces.
    static constexpr size_t kBehindBytes = size_t{1} << 20;
    struct Behind; // the thread of WriteBehind and the buffer it writes

    bool WriteThrough(const void* data, size_t n);
    // Where n more bytes go in the buffer, flushed first when they do not fit; nullptr on a
    // failure.
    unsigned char* Room(size_t n);
    bool Flush();
    // Waits until the thread of WriteBehind has written what it was given; false, with its
    // failure kept, when that failed.
    bool Settle();
    // Settles and stops the thread of WriteBehind; later flushes write directly.
    bool EndWriteBehind();
    // Commit's first step: the file flushed, given its owner and bits, its disk writes started.
    // On failure the file is discarded.
    bool Prepare();
    // Commit's second step: the prepared file synced; it stays open (and locked) until it is
    // placed. On failure the file is discarded.
    bool Complete();
    // Commit's third step: the completed file renamed over the target.
    bool Place();
    // Closes the file and its folder, the temporary file placed or removed.
    void Close();
    bool Fail(const char* step, int err);
    bool FailWith(const char* step, int err, const std::string& reason);
    // Whether the path of the folder the temporary file lies in still names that folder; false,
    // failed, when the folder was moved, replaced or unmounted since Open.
    bool IsInItsFolder();
    // Writes the commit records of a complete set, one in each folder that holds two or more of
    // its files; false, the file of the failure failed, when one cannot be written.
    static bool RecordSet(std::span<AtomicFile* const> files, std::vector<atomicfile::CommitRecord>& records);

    int m_fd = -1;
    int m_dirFd = -1;                 // the folder the temporary file lies in
    std::filesystem::path m_target;   // as given, made absolute
    std::filesystem::path m_final;    // the file that is replaced (a link resolved)
    std::string m_tmp;                // the temporary file's name in its folder; empty while unnamed
    std::unique_ptr<unsigned char[]> m_buffer; // kBufferBytes, or kBehindBytes written behind
    size_t m_used = 0;                         // bytes in the buffer
    size_t m_limit = 0;                        // bytes the buffer takes before it is flushed
    std::unique_ptr<Behind> m_behind;          // while WriteBehind lasts
    bool m_holdsCloses = false;                // from WriteBehind until Close: CloseWhenIdle waits
    unsigned long long m_written = 0;
    unsigned long long m_writebackFrom = 0;    // written through: where the next writeback starts
    std::string m_error;
    std::string m_reason;
    int m_errno = 0;
};
