// Temporary files for tests, removed when the test is done with them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace testsupport {

// A file in the temporary folder that is removed when the object goes away.
class TempFile {
public:
    explicit TempFile(std::span<const uint8_t> contents, const std::string& suffix = ".bin");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathString() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// A unique path in the temporary folder that does not exist.
std::filesystem::path UniqueTempPath(const std::string& suffix = ".bin");

// The whole contents of a file as bytes in a string; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

} // namespace testsupport
