/*
 * Gives the run tests their folders and file access, and two ways to stop a file writer for real:
 * a kill at a chosen step and a file size limit. Both happen in a child process, so the test
 * itself survives and can look at what is left on disk. FilesOf and RestoreFiles take and put back
 * a folder's state, so several failures can start from the same files. The writer's temporary
 * files are recognised by their name prefix, which FilesOf leaves out and TemporaryFilesIn
 * reports.
 */
#include "workspace/tests/RunFixture.h"

#include "platform/AtomicFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

int g_stepsLeft = -1; // in a child of KilledAtWriterStep: the writer steps before its kill

// The count is tested before it is lowered: with 2 the first two steps pass and the third kills.
// SIGKILL runs no handler or destructor, so the files stay as they were at that step.
void KillAtStep(const char*)
{
    if (g_stepsLeft-- == 0)
        ::raise(SIGKILL);
}

bool IsTemporaryName(const std::string& name) { return name.rfind(".brisel-", 0) == 0; }

} // namespace

FolderFiles FilesOf(const std::filesystem::path& folder)
{
    FolderFiles files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!IsTemporaryName(name))
            files[name] = ReadFileBytes(e.path());
    }
    return files;
}

void RestoreFiles(const std::filesystem::path& folder, const FolderFiles& files)
{
    // Temporary files go too, so leftovers of a killed run do not reach the next one.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : files)
        WriteFileBytes(folder / name, bytes);
}

std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (IsTemporaryName(name))
            names.push_back(name);
    }
    return names;
}

bool KilledAtWriterStep(int step, const std::function<bool()>& run)
{
    const pid_t child = ::fork();
    if (child == 0) {
        g_stepsLeft = step;
        AtomicFile::SetStepHook(&KillAtStep);
        // _exit skips destructors and exit handlers, so the child neither removes the parent's
        // folders nor goes on with the remaining tests. The parent learns the result of run() from
        // the exit code alone.
        _exit(run() ? 0 : 1);
    }
    int status = 0;
    EXPECT_GT(child, 0);
    EXPECT_EQ(child, ::waitpid(child, &status, 0));
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(SIGKILL, WTERMSIG(status));
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed without a kill";
    return false;
}

TempFolder::TempFolder() : m_path(UniqueTempPath(".d")) { std::filesystem::create_directories(m_path); }

TempFolder::~TempFolder()
{
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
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
    // Sizes 100, 80, 300, 250, 400 first choose 300 and then 400, with a limit of 399: the four
    // files before the last still fit. The sizes are taken before the targets are overwritten
    // below.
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
    // Alternating old and absent targets covers both replacing a file and creating one.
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
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
        // export can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit low{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &low) != 0)
            _exit(2);
        const BOOL ok = exportRun();
        std::fprintf(stderr, "export %s\n", ok ? "succeeded" : "failed");
        // The codes are turned round: 0 means the export failed as wanted, 1 that it succeeded,
        // and 2 above that no limit could be set.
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

// A file that cannot be opened gives no bytes, just as an empty one does.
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
