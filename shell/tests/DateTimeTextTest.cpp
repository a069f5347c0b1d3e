// Date-times typed into the dialogs: the one strict text form, blanks, fields out of range
// and the empty field that means no limit.
#include "shell/DateTimeText.h"

#include <gtest/gtest.h>

namespace {

// Both directions between text and COleDateTime are checked here: accepted text must yield the
// right fields and print back in one canonical form, blank text must succeed yet leave an invalid
// time, and refused text must return false with the caller's value untouched. The tests put the
// time into a known state first, so the outcome can be credited to the parser rather than to the
// starting value.
TEST(DateTimeText, ReadsTheStrictFormAndGivesItBack)
{
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
        const char* shown;
    };
    const Case cases[] = {
        {"2024-03-05 14:07:09", 2024, 3, 5, 14, 7, 9, "2024-03-05 14:07:09"},
        {"  2024-03-05 14:07:09\t\n", 2024, 3, 5, 14, 7, 9, "2024-03-05 14:07:09"}, // blanks around
        {"2024-02-29 23:59:59", 2024, 2, 29, 23, 59, 59, "2024-02-29 23:59:59"},    // leap day
        {"1899-12-30 00:00:00", 1899, 12, 30, 0, 0, 0, "1899-12-30 00:00:00"},      // day 0 of the dates
        {"0100-01-01 00:00:00", 100, 1, 1, 0, 0, 0, "0100-01-01 00:00:00"},
        {"9999-12-31 23:59:59", 9999, 12, 31, 23, 59, 59, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COleDateTime t;
        // Starting out invalid means the status check below passes only if the parser itself marks
        // the time valid.
        t.SetStatus(COleDateTime::invalid);
        ASSERT_TRUE(ParseDateTimeText(c.text, t));
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(t.GetYear(), c.year);
        EXPECT_EQ(t.GetMonth(), c.month);
        EXPECT_EQ(t.GetDay(), c.day);
        EXPECT_EQ(t.GetHour(), c.hour);
        EXPECT_EQ(t.GetMinute(), c.minute);
        EXPECT_EQ(t.GetSecond(), c.second);
        EXPECT_EQ(FormatDateTimeText(t), c.shown);
    }
}

TEST(DateTimeText, BlanksAloneAreNoTime)
{
    for (const char* text : {"", " ", "\t \r\n"}) {
        SCOPED_TRACE(text);
        // Half past day 45000 is a valid noon, so the invalid status must come from the parser.
        // Returning true with an invalid time is what separates an empty field from bad text.
        COleDateTime t(45000.5);
        ASSERT_TRUE(ParseDateTimeText(text, t));
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(FormatDateTimeText(t), "");
    }
}

TEST(DateTimeText, RefusesEveryOtherTextAndLeavesTheTimeAlone)
{
    // Near misses of accepted texts: 2023-02-29 fails where the leap day 2024-02-29 passes, and
    // 0099-12-31 23:59:59 lies one second below the earliest accepted time.
    const char* const refused[] = {
        // not the form
        "2024-3-5 14:07:09", "2024-03-05 4:07:09", "24-03-05 14:07:09", "2024/03/05 14:07:09",
        "2024-03-05T14:07:09", "2024-03-05  14:07:09", "2024-03-05 14:07", "2024-03-05",
        "2024-03-05 14:07:09.5", "2024-03-05 14:07:09 x", "+2024-03-05 14:07:09", "2024-03-05 14:07:-9",
        "2024-03-05 14:07: 9", "2O24-03-05 14:07:09", "20240-03-05 14:07:09", "x",
        // fields out of range
        "2024-00-05 14:07:09", "2024-13-05 14:07:09", "2024-03-00 14:07:09", "2024-03-32 14:07:09",
        "2023-02-29 12:00:00", "2024-02-30 12:00:00", "2024-04-31 12:00:00", "2024-03-05 24:00:00",
        "2024-03-05 14:60:00", "2024-03-05 14:07:60", "0099-12-31 23:59:59", "0000-01-01 00:00:00",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        COleDateTime t(45000.5);
        EXPECT_FALSE(ParseDateTimeText(text, t));
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
        // Exact equality is intended, as the value must not have been written at all.
        EXPECT_EQ(static_cast<DATE>(t), 45000.5);
    }
}

TEST(DateTimeText, FormatsAnInvalidTimeAsEmpty)
{
    COleDateTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(FormatDateTimeText(t), "2024-03-05 14:07:09");
    // The date value still holds 2024-03-05; the status alone makes the text empty.
    t.SetStatus(COleDateTime::null);
    EXPECT_EQ(FormatDateTimeText(t), "");
}

} // namespace
