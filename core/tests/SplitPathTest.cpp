/*
 * Checks the path splitter against a table of Windows and Linux paths, a null path and parts
 * hundreds of characters long. It also checks that a tick counter holds 0 until it is started and
 * then keeps the reading it returned.
 */
#include "core/SplitPath.h"
#include "core/TickCount.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CSplitPath, SplitsWindowsAndLinuxPaths)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    // Near misses stand side by side: a dot in a folder name starts no extension, "run." has a
    // lone dot as its extension, and ".hidden" is all extension with an empty name.
    const Case cases[] = {
        {"C:\\data\\run.skb", "C:", "\\data\\", "run", ".skb"},
        {"C:/data/run.skb", "C:", "/data/", "run", ".skb"},
        {"d:\\a/b\\c.zmp", "d:", "\\a/b\\", "c", ".zmp"},
        {"/home/user/deploy.2024/run.skb", "", "/home/user/deploy.2024/", "run", ".skb"},
        {"/home/user/deploy.2024/run", "", "/home/user/deploy.2024/", "run", ""},
        {"run.tar.gz", "", "", "run.tar", ".gz"},
        {"run", "", "", "run", ""},
        {"run.", "", "", "run", "."},
        {".hidden", "", "", "", ".hidden"},
        {"C:run.skb", "C:", "", "run", ".skb"},
        {"C:", "C:", "", "", ""},
        {"C:\\", "C:", "\\", "", ""},
        {"\\\\server\\share\\f.dat", "", "\\\\server\\share\\", "f", ".dat"},
        {"1:\\x.y", "", "1:\\", "x", ".y"},     // only a letter makes a drive
        {"a:b", "a:", "", "b", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CSplitPath sp(c.path);
        EXPECT_EQ(sp.GetDrive(), c.drive);
        EXPECT_EQ(sp.GetDir(), c.dir);
        EXPECT_EQ(sp.GetFname(), c.fname);
        EXPECT_EQ(sp.GetExt(), c.ext);
        // The four parts joined give the input back, so no character is lost or taken twice.
        EXPECT_EQ(sp.GetDrive() + sp.GetDir() + sp.GetFname() + sp.GetExt(), c.path);
    }
}

TEST(CSplitPath, NullPathLeavesAllPartsEmpty)
{
    const CSplitPath sp(static_cast<const char*>(nullptr));
    EXPECT_TRUE(sp.GetDrive().empty());
    EXPECT_TRUE(sp.GetDir().empty());
    EXPECT_TRUE(sp.GetFname().empty());
    EXPECT_TRUE(sp.GetExt().empty());
}

TEST(CSplitPath, LongPartsAreKept)
{
    // Parts longer than the old fixed buffers keep every part.
    const std::string dir = "C:\\" + std::string(300, 'd') + "\\";
    const std::string name(400, 'n');
    const std::string ext = "." + std::string(300, 'e');
    const CSplitPath sp(dir + name + ext);
    EXPECT_EQ(sp.GetDrive(), "C:");
    // The directory is what follows the two characters of the drive: 300 letters between two
    // backslashes.
    EXPECT_EQ(sp.GetDir(), dir.substr(2));
    EXPECT_EQ(sp.GetFname(), name);
    EXPECT_EQ(sp.GetExt(), ext);
}

TEST(CTickCount, StartsAtZeroAndStoresTheReading)
{
    CTickCount t;
    EXPECT_EQ(t.GetTick(), 0u);
    // Start's reading is taken between two others of the same clock, so it can be no further from
    // the first than the last one is.
    const DWORD before = CTickCount::Now();
    const DWORD got = t.Start();
    const DWORD after = CTickCount::Now();
    EXPECT_EQ(t.GetTick(), got);
    // Unsigned differences stay right across the 32-bit wrap.
    EXPECT_LE(static_cast<DWORD>(got - before), static_cast<DWORD>(after - before));
    // Without this bound, a clock running backwards would make after - before wrap to a huge
    // number, and the check above could still pass.
    EXPECT_LT(static_cast<DWORD>(after - before), 10'000u);
}

} // namespace
