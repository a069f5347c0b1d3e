/*
 * Exercises a file writer whose output stays away from the target path until it is closed. Open
 * and WriteString collect the text, Close puts it in place, and Discard drops it and leaves an
 * earlier file untouched. CloseAll does the same for a set, where one failed member keeps the
 * whole set from being replaced. Text mode, the default, completes line ends, while binary mode
 * passes bytes through. The tests work on unique temporary paths and remove them at the end.
 */
#include "conversion/StdioFileExt.h"

#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST(StdioFileExt, LoneLineFeedsBecomeCrLfAndTheFileAppearsOnClose)
{
    const fs::path p = testsupport::UniqueTempPath(".txt");
    CStdioFileExt f;
    ASSERT_TRUE(f.Open(p));
    // The CR that ends this call belongs to the LF that starts the next one, so the writer has to
    // remember it across calls. Otherwise c would be followed by CR CR LF. The length counts
    // converted bytes: 3 + 3 + 3 + 2 = 11.
    ASSERT_TRUE(f.WriteString("a\nb\r\nc\r"));
    ASSERT_TRUE(f.WriteString("\n\n"));
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_FALSE(fs::exists(p));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(Read(p), "a\r\nb\r\nc\r\n\r\n");
    fs::remove(p);
}

TEST(StdioFileExt, BinaryModeKeepsBytesAndDiscardLeavesTheOldFile)
{
    const fs::path p = testsupport::UniqueTempPath(".bin");
    {
        std::ofstream(p) << "old";
    }
    CStdioFileExt f;
    ASSERT_TRUE(f.Open(p, false));
    ASSERT_TRUE(f.WriteString("x\ny"));
    f.Discard();
    EXPECT_EQ(Read(p), "old");
    // The same object can be opened again after Discard, and nothing of the dropped text may turn
    // up in the new file.
    ASSERT_TRUE(f.Open(p, false));
    ASSERT_TRUE(f.WriteString("x\ny"));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(Read(p), "x\ny");
    fs::remove(p);
}

TEST(StdioFileExt, MissingFolderFailsWithTheSystemText)
{
    CStdioFileExt f;
    EXPECT_FALSE(f.Open(testsupport::UniqueTempPath(".dir") / "x.txt"));
    EXPECT_EQ(f.SystemError(), "No such file or directory");
    EXPECT_FALSE(f.WriteString("x"));
}

TEST(StdioFileExt, CloseAllPutsTheSetInPlaceOrNoneOfIt)
{
    const fs::path dir = testsupport::UniqueTempPath(".dir");
    fs::create_directories(dir);
    CStdioFileExt a, b;
    CStdioFileExt* set[] = {&a, &b};
    ASSERT_TRUE(a.Open(dir / "a.txt") && a.WriteString("a\n"));
    ASSERT_TRUE(b.Open(dir / "b.txt") && b.WriteString("b\n"));
    ASSERT_TRUE(CStdioFileExt::CloseAll(set));
    EXPECT_EQ(Read(dir / "a.txt"), "a\r\n");
    EXPECT_EQ(Read(dir / "b.txt"), "b\r\n");

    // The second file failed while it was written (a cut beyond its end): neither is replaced.
    ASSERT_TRUE(a.Open(dir / "a.txt") && a.WriteString("new a\n"));
    ASSERT_TRUE(b.Open(dir / "b.txt") && b.WriteString("new b\n"));
    // The text is only 7 bytes long with its CR LF, so the cut fails. The error sticks to b, and
    // CloseAll reports it through the failed pointer.
    EXPECT_FALSE(b.Truncate(1000));
    CStdioFileExt* failed = nullptr;
    EXPECT_FALSE(CStdioFileExt::CloseAll(set, &failed));
    EXPECT_EQ(failed, &b);
    EXPECT_EQ(b.SystemError(), "Invalid argument");
    EXPECT_EQ(Read(dir / "a.txt"), "a\r\n");
    EXPECT_EQ(Read(dir / "b.txt"), "b\r\n");
    // Two entries show that the failed round left no working files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    fs::remove_all(dir);
}
