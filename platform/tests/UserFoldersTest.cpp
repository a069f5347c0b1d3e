/*
 * Runs UserBaseFolder over pairs of variable and home values: an absolute variable wins even
 * without a home, otherwise .config goes under an absolute home, and failing both the result is
 * empty.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(UserBaseFolderTest, TheVariableWhenAbsoluteElseTheHomesFolderElseNothing)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/u/.config"},
        {nullptr, "", ""},
        {nullptr, "home/u", ""},
        {nullptr, nullptr, ""},
        {"/x/config", nullptr, "/x/config"},
    };
    // The message prints null as (unset), which keeps it apart from an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(UserBaseFolder(c.xdg, c.home, ".config"), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

} // namespace
