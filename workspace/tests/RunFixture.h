// Helpers of the processing-run tests (the recording sinks are testsupport's): a temporary
// folder, and the (id, size) list of a file's records as the scanner finds them.
#pragma once

#include "RecordBuilder.h"
#include "RecordingSinks.h"

#include <cstdint>
#include <filesystem>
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

// (id, size in bytes) of every record the scanner finds, in file order.
std::vector<std::pair<int, int>> ScanRecords(std::span<const uint8_t> file);

} // namespace testsupport
