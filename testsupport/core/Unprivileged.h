// Checks that need file and folder permissions to bind, as they do not bind the superuser:
// run in a child process that drops to the unprivileged user nobody first when the tests run
// as root (as CI does). Header only: it uses the test framework, which the rest of the core
// support does not link.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The ids of the user and group nobody on Debian.
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

// The failed parts of the running test so far.
inline int FailedPartsOfThisTest()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// Runs check(), which uses the test's assertions, in a child process; when this process is
// the superuser the child first drops every group and becomes nobody. The child's failures
// print from the child; its exit status fails the test here. What the check leaves in the
// file system stays for the caller to look at after it returns.
template <class Check>
void ExpectUnprivileged(Check check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
    if (child == 0) {
        int status = 0;
        const bool root = ::geteuid() == 0;
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobodyGroup, kNobodyGroup, kNobodyGroup) != 0 ||
                     ::setresuid(kNobodyUser, kNobodyUser, kNobodyUser) != 0)) {
            std::fprintf(stderr, "cannot become the user nobody: %s\n", std::strerror(errno));
            status = 2;
        } else if (root && (::geteuid() == 0 || ::getuid() == 0)) {
            std::fprintf(stderr, "still the superuser after dropping\n");
            status = 3;
        } else {
            const int before = FailedPartsOfThisTest();
            check();
            status = FailedPartsOfThisTest() > before ? 1 : 0;
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged check failed (its messages are above): "
        << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
}

} // namespace testsupport
