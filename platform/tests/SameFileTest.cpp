/*
 * Checks whether two paths are recognised as naming one file, through relative paths, dot
 * segments, symbolic and hard links, and names that do not exist yet. ScopedWorkFolder makes a
 * temporary folder the working folder, which is what lets a bare name such as "a.dat" match its
 * absolute form. The table is then run in both argument orders, since the answer must be
 * symmetric.
 */
#include "platform/SameFile.h"

#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of its own, made the working folder for relative paths, and removed afterwards.
struct ScopedWorkFolder {
    // The old working folder is read here, before the body changes it.
    ScopedWorkFolder() : path(testsupport::UniqueTempPath(".dir")), previous(fs::current_path())
    {
        fs::create_directories(path / "sub");
        fs::current_path(path);
    }
    ~ScopedWorkFolder()
    {
        std::error_code ec;
        // Goes back first, so that the folder being removed is no longer the working folder.
        // Neither call may throw from a destructor, hence the error codes.
        fs::current_path(previous, ec);
        fs::remove_all(path, ec);
    }
    fs::path path, previous;
};

TEST(SameFile, PathsThatNameOneFile)
{
    ScopedWorkFolder dir;
    const fs::path d = dir.path;
    // Equal content in two files, so that comparing bytes instead of identity would fail the
    // table.
    std::ofstream(d / "a.dat") << "one";
    std::ofstream(d / "b.dat") << "one";
    fs::create_symlink(d / "a.dat", d / "link.dat");
    fs::create_hard_link(d / "a.dat", d / "hard.dat");
    fs::create_directory_symlink(d / "sub", d / "sublink");

    const struct {
        const char* name;
        fs::path a, b;
        bool same;
    } cases[] = {
        {"same path", d / "a.dat", d / "a.dat", true},
        {"relative and absolute", "a.dat", d / "a.dat", true},
        {"through dot and dot-dot", d / "sub" / ".." / "." / "a.dat", d / "a.dat", true},
        {"symbolic link to it", d / "link.dat", d / "a.dat", true},
        {"hard link to it", d / "hard.dat", "a.dat", true},
        {"different files of equal content", d / "a.dat", d / "b.dat", false},
        {"missing and existing", d / "missing.dat", d / "a.dat", false},
        {"missing, relative and absolute", "missing.dat", d / "missing.dat", true},
        {"missing, through a linked folder", d / "sublink" / "new.dat", d / "sub" / "new.dat", true},
        {"two missing files", d / "new1.dat", d / "new2.dat", false},
        {"empty path", fs::path(), fs::path(), false},
        {"empty and existing", fs::path(), d / "a.dat", false},
    };
    for (const auto& c : cases) {
        // The case name is printed because the paths alone do not show which rule broke.
        EXPECT_EQ(NameSameFile(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(NameSameFile(c.b, c.a), c.same) << c.name << " (swapped)";
    }
}

} // namespace
