/*
 * Creates uniquely named temporary files that clean up after themselves, and reads files back for
 * comparison.
 */
#include "testsupport/core/TempFile.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

std::filesystem::path UniqueTempPath(const std::string& suffix)
{
    static std::atomic<unsigned> counter{0};
    auto dir = std::filesystem::temp_directory_path();
    // The process id separates parallel test processes and the atomic counter separates threads;
    // the check skips names left by an earlier process with the same id. The path is only chosen,
    // not created.
    for (;;) {
        auto p = dir / ("brisel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix);
        if (!std::filesystem::exists(p))
            return p;
    }
}

TempFile::TempFile(std::span<const uint8_t> contents, const std::string& suffix)
    : m_path(UniqueTempPath(suffix))
{
    std::ofstream out(m_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    if (!out)
        throw std::runtime_error("cannot write " + m_path.string());
}

TempFile::~TempFile()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testsupport
