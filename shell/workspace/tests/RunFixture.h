// Fakes and helpers of the processing-run tests: recording notice and progress sinks, a
// temporary folder, and the (id, size) list of a file's records as the scanner finds them.
#pragma once

#include "Notices.h"
#include "ProgressSink.h"
#include "RecordBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class RecordingNotices final : public INoticeSink {
public:
    void Notice(const std::string& text, int kind) override
    {
        texts.push_back(text);
        kinds.push_back(kind);
    }
    std::vector<std::string> texts;
    std::vector<int> kinds;
};

class RecordingProgress final : public IProgressSink {
public:
    void Progress(int percentage) override { values.push_back(percentage); }
    std::vector<int> values;
};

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
