// Checks of what must never wait on a file: run in a child process that an alarm ends, so that
// a call blocked on a FIFO or a device fails the test instead of holding the whole suite. The
// alarm is only the backstop of a fault: a call that does not block ends at once, whatever the
// machine's speed. Header only: it uses the test framework.
#pragma once

#include "testsupport/core/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Seconds after which a child still waiting is taken to be blocked.
constexpr unsigned kBlockedAfterSeconds = 60;

// Runs check(), which uses the test's assertions, in a child process that an alarm kills
// when it blocks; the child's failures print from the child and fail the test here.
template <class Check>
void ExpectNoBlock(Check check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
    if (child == 0) {
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(kBlockedAfterSeconds);
        const int before = FailedPartsOfThisTest();
        check();
        std::fflush(nullptr);
        ::_exit(FailedPartsOfThisTest() > before ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
    EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the check blocked";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the check failed (its messages are above): "
        << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
}

// Makes a FIFO at path that no process writes to: an ordinary open for reading blocks on it.
inline ::testing::AssertionResult MakeFifo(const std::string& path)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        return ::testing::AssertionFailure() << "mkfifo " << path << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
