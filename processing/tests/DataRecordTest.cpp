/*
 * Follows the output file of a CDataRecord through opening, writing, closing and destruction. Data
 * written after OpenOutputFile reaches the target path only when CloseOutputFile succeeds; a
 * record destroyed while open leaves the target as it was. Failures come back as false, with the
 * reason in OutputError. The tests that write files work in a temporary folder of their own and
 * remove it.
 */
#include "processing/DataRecord.h"

#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps "\r\n" byte for byte. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DataRecord, CloseWithoutOpenAndBaseWriteLine)
{
    CDataRecord rec;
    EXPECT_FALSE(rec.IsOutputFileOpen());
    // Closing with nothing open counts as success, so callers may close without asking first.
    EXPECT_TRUE(rec.CloseOutputFile());
    EXPECT_FALSE(rec.IsOutputFileOpen());
    EXPECT_TRUE(rec.m_strPath.empty());
    EXPECT_EQ(rec.WriteLine(), 0);
    EXPECT_FALSE(rec.WriteOutput("x"));
}

TEST(DataRecord, FailedOpenLeavesRecordClosed)
{
    CDataRecord rec;
    // The parent folder does not exist, and opening does not create it.
    EXPECT_FALSE(rec.OpenOutputFile("/nonexistent-folder-for-brisel/out.dat"));
    EXPECT_FALSE(rec.IsOutputFileOpen());
    EXPECT_TRUE(rec.m_strPath.empty());
    EXPECT_NE(rec.OutputError().find("/nonexistent-folder-for-brisel/out.dat"), std::string::npos);
}

TEST(DataRecord, FileAppearsWholeOnlyAtClose)
{
    const auto dir = testsupport::UniqueTempPath(".d");
    std::filesystem::create_directories(dir);
    const auto path = dir / "burst.wad";
    {
        CDataRecord rec;
        ASSERT_TRUE(rec.OpenOutputFile(path.string()));
        EXPECT_TRUE(rec.IsOutputFileOpen());
        // The stored path is absolute and names the final file, not the one being built.
        EXPECT_EQ(rec.m_strPath, std::filesystem::absolute(path).string());
        EXPECT_TRUE(rec.WriteOutput("line 1\r\n"));
        // The line is already written, yet nothing may show under the final name before the close.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(rec.CloseOutputFile());
        EXPECT_FALSE(rec.IsOutputFileOpen());
    }
    EXPECT_EQ(ReadAll(path), "line 1\r\n");
    std::filesystem::remove_all(dir);
}

TEST(DataRecord, CloseAfterTheFolderWentFailsAndSaysWhy)
{
    const auto dir = testsupport::UniqueTempPath(".d");
    std::filesystem::create_directories(dir);
    const auto path = dir / "burst.wad";
    CDataRecord rec;
    ASSERT_TRUE(rec.OpenOutputFile(path.string()));
    EXPECT_TRUE(rec.WriteOutput("line 1\r\n"));
    // The folder is removed with the file being built in it.
    std::filesystem::remove_all(dir);
    // The write above succeeded, so the loss is reported only here; a caller that ignores this
    // result would miss it. The record ends up closed all the same.
    EXPECT_FALSE(rec.CloseOutputFile());
    EXPECT_FALSE(rec.IsOutputFileOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(rec.OutputError().find(path.string()), std::string::npos) << rec.OutputError();
    EXPECT_NE(rec.OutputError().find(std::strerror(ENOENT)), std::string::npos) << rec.OutputError();
    // Nothing is open any more: a second close has nothing to complete.
    EXPECT_TRUE(rec.CloseOutputFile());
}

TEST(DataRecord, DestroyedOpenLeavesEarlierFileUntouched)
{
    const auto dir = testsupport::UniqueTempPath(".d");
    std::filesystem::create_directories(dir);
    const auto path = dir / "burst.wad";
    {
        // The temporary stream closes at the end of the statement, so "old" is on disk before the
        // record opens.
        std::ofstream(path, std::ios::binary) << "old";
    }
    {
        CDataRecord rec;
        ASSERT_TRUE(rec.OpenOutputFile(path.string()));
        // No close follows: the destructor has to discard these contents.
        rec.WriteOutput("new contents");
    }
    EXPECT_EQ(ReadAll(path), "old");
    // The earlier file is the only entry, so the unfinished one was deleted too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
