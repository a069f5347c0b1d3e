#include "core/Notices.h"

#include <gtest/gtest.h>

namespace {

// The one rule for a message's line breaks: "\r" and "\r\n" break a line once each.
TEST(Notices, MessageDisplayTextBreaksAtEveryCarriageReturnOnce)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"The maximum number of stacked axes is 16.\rPlease remove one or more axis\ror open a new window.",
         "The maximum number of stacked axes is 16.\nPlease remove one or more axis\nor open a new window."},
        {"a\r\nb", "a\nb"},
        {"a\nb", "a\nb"},
        {"a\r\rb\r", "a\n\nb\n"},
        {"\r\n\r\n", "\n\n"},
        {"\n\r", "\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageDisplayText(c.message), c.shown) << c.message;
}

} // namespace
