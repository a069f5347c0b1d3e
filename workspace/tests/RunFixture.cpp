#include "workspace/tests/RunFixture.h"

#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace testsupport {

TempFolder::TempFolder() : m_path(UniqueTempPath(".d")) { std::filesystem::create_directories(m_path); }

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> TempFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectFullDiskLeavesTheOldFiles(const std::vector<std::filesystem::path>& targets,
                                     const std::function<BOOL()>& exportRun)
{
    namespace fs = std::filesystem;
    ASSERT_GE(targets.size(), 2u);
    uintmax_t largest = fs::file_size(targets[0]);
    size_t failing = 0;
    uintmax_t limit = 0;
    for (size_t i = 1; i < targets.size(); ++i) {
        const uintmax_t size = fs::file_size(targets[i]);
        if (size > largest) {
            failing = i;
            limit = size - 1; // its last byte fails, as it is put in place
            largest = size;
        }
    }
    ASSERT_GT(failing, 0u) << "no file is larger than the first";
    SCOPED_TRACE(testing::Message() << "first to fail: " << targets[failing] << " at " << limit << " bytes");

    const Bytes old = {'o', 'l', 'd'};
    std::vector<std::string> kept;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i % 2 == 0) {
            WriteFileBytes(targets[i], old);
            kept.push_back(targets[i].filename().string());
        } else {
            fs::remove(targets[i]);
        }
    }
    const fs::path folder = targets[0].parent_path();
    auto exportOverLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit low{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &low) != 0)
            _exit(2);
        const BOOL ok = exportRun();
        std::fprintf(stderr, "export %s\n", ok ? "succeeded" : "failed");
        _exit(ok ? 1 : 0);
    };
    EXPECT_EXIT(exportOverLimit(), testing::ExitedWithCode(0), "export failed");

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, names);
    for (size_t i = 0; i < targets.size(); i += 2)
        EXPECT_EQ(old, ReadFileBytes(targets[i])) << targets[i];
}

Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::pair<int, int>> ScanRecords(std::span<const uint8_t> file)
{
    std::vector<std::pair<int, int>> out;
    CQlDataBuffer scanner(file.data(), file.size());
    for (const BYTE* r = scanner.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r; r = scanner.FindNextRecord())
        out.emplace_back(r[1], GetRecordSize(r));
    return out;
}

} // namespace testsupport
