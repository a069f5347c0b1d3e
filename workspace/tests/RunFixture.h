// Helpers of the processing-run tests (the recording sinks are testsupport's): a temporary
// folder, and the (id, size) list of a file's records as the scanner finds them.
#pragma once

#include "testsupport/RecordBuilder.h"
#include "testsupport/RecordingSinks.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh folder in the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // Names of the entries, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path m_path;
};

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A full disk under an export that has just written the files of targets, in the order it
// puts them in place. The export runs again in a child process under a file size limit (writes
// past it fail with EFBIG, as on a full disk) one byte short of the last file that is larger
// than every one before it: that file fails at its last bytes, when it is put in place, after
// the files before it are complete. Beforehand every other target holds "old" and the rest are
// gone; afterwards the export must have failed and left exactly those old files, no temporary
// file.
void ExpectFullDiskLeavesTheOldFiles(const std::vector<std::filesystem::path>& targets,
                                     const std::function<BOOL()>& exportRun);

// The files of a folder by name, with their bytes; the file writer's temporary files
// (".brisel-...") apart.
using FolderFiles = std::map<std::string, Bytes>;
FolderFiles FilesOf(const std::filesystem::path& folder);
// The folder emptied and given exactly these files.
void RestoreFiles(const std::filesystem::path& folder, const FolderFiles& files);
// The names of the file writer's temporary files in the folder.
std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder);

// Runs run() in a child process whose file writers kill it at their step-th named step
// (counted from 0 over every writer of the child). True when the child was killed there; false
// when it ended before reaching that step, which it must do with run() true.
bool KilledAtWriterStep(int step, const std::function<bool()>& run);

// (id, size in bytes) of every record the scanner finds, in file order.
std::vector<std::pair<int, int>> ScanRecords(std::span<const uint8_t> file);

} // namespace testsupport
