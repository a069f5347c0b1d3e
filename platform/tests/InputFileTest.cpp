/*
 * Checks that input files open only when they are regular files, and that a refusal comes with the
 * right errno and wording. The fixture gives each test a fresh folder and, on request, a bound
 * socket, and removes both afterwards. One test sends a FIFO, a socket and a device through
 * OpenInputFile, MappedFile and CArchive; the other checks the descriptor of a normal file and the
 * text for each kind of failure.
 */
#include "platform/InputFile.h"

#include "platform/Archive.h"
#include "platform/MappedFile.h"
#include "testsupport/core/NoBlock.h"
#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::UniqueTempPath(".d");
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // -1 means that the test made no socket.
        if (m_socket >= 0)
            ::close(m_socket);
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // A socket bound at path, which no open can read.
    ::testing::AssertionResult MakeSocket(const fs::path& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array; a path of exactly its size is refused too, since it would
        // leave no room for the terminating zero.
        if (path.string().size() >= sizeof address.sun_path)
            return ::testing::AssertionFailure() << "path too long for a socket: " << path;
        // string::copy writes no terminator; the zero-initialised address supplies it.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        // Kept in the member so that TearDown closes it, also when bind fails.
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return ::testing::AssertionFailure() << "socket " << path << ": " << std::strerror(errno);
        return ::testing::AssertionSuccess();
    }

    fs::path m_dir;
    int m_socket = -1;
};

// A FIFO that no process writes to, a socket and a device are refused at once by every reader
// of input files, with the words that say so; none of them waits for a writer.
TEST_F(InputFileTest, WhatIsNotARegularFileIsRefusedWithoutBlocking)
{
    const std::string fifo = (m_dir / "run.skq").string();
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    const std::string socket = (m_dir / "sock.skb").string();
    ASSERT_TRUE(MakeSocket(socket));
    const std::string paths[] = {fifo, socket, "/dev/null"};
    // A plain read-only open of a FIFO waits until some process opens it for writing, which never
    // happens here.
    testsupport::ExpectNoBlock([&paths] {
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            // Cleared so that a non-zero value afterwards must come from this open.
            errno = 0;
            EXPECT_EQ(OpenInputFile(path), -1);
            // Saved at once, because the calls that follow may change errno.
            const int err = errno;
            EXPECT_NE(err, 0);
            EXPECT_EQ(InputFileErrorText(path, err), "it is not a regular file");
            MappedFile mapped;
            EXPECT_FALSE(mapped.Open(path));
            EXPECT_FALSE(mapped.IsOpen());
            // Loading reports failure by exception, so reaching the line after the call is itself
            // the failure.
            try {
                CArchive::LoadFromFile(path);
                ADD_FAILURE() << "a workspace was read";
            } catch (const CArchiveException& e) {
                EXPECT_NE(std::string(e.what()).find("cannot read " + path + ": it is not a regular file"),
                          std::string::npos)
                    << e.what();
            }
        }
    });
}

TEST_F(InputFileTest, RegularFileOpensForOrdinaryReadsAndTheRestSaysWhy)
{
    const fs::path file = m_dir / "run.skb";
    // The temporary stream is destroyed at the end of the statement, so the five bytes are in the
    // file before it is opened.
    std::ofstream(file, std::ios::binary) << "bytes";
    const int fd = OpenInputFile(file.string());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // A descriptor left non-blocking would change how later reads behave, so the flag must be off
    // by the time the caller gets it.
    const int flags = ::fcntl(fd, F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << "later reads wait as usual";
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
    ::close(fd);

    const fs::path empty = m_dir / "empty.skb";
    std::ofstream(empty, std::ios::binary).flush();
    // The text depends on both the path and the error: the same empty file reads as "the file is
    // empty" with EINVAL but keeps the system's words with EACCES.
    const struct {
        const char* name;
        std::string path;
        int err;
        std::string says;
    } cases[] = {
        {"a folder", m_dir.string(), EISDIR, "it is a folder, not a data file"},
        {"an empty file", empty.string(), EINVAL, "the file is empty"},
        {"a missing file", (m_dir / "gone.skb").string(), ENOENT, "No such file or directory"},
        {"an empty file that cannot be read", empty.string(), EACCES, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputFileErrorText(c.path, c.err), c.says);
    }
    // A folder can be opened read-only by the system call, so the refusal with EISDIR is a rule of
    // OpenInputFile.
    errno = 0;
    EXPECT_EQ(OpenInputFile(m_dir.string()), -1);
    EXPECT_EQ(errno, EISDIR);
}

} // namespace
