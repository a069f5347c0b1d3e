// The span test of the processing run and the export readers, and the memory message.
#include "workspace/PelmiraGUIDoc.h"

#include "workspace/tests/RunFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

using namespace testsupport;

// The date is fixed, so times built here differ only in their time of day.
CSystemTime T(int h, int m, int s, int ms = 0) { return CSystemTime(MakeTime(2024, 5, 6, h, m, s, ms)); }

TEST(DataSpan, BothEndsInclusiveToTheSecond)
{
    const CSystemTime start = T(10, 0, 0), end = T(11, 0, 0);
    const struct {
        CSystemTime time;
        bool inside;
    } cases[] = {
        {T(9, 59, 59, 999), false},
        {T(10, 0, 0), true},
        {T(10, 30, 0), true},
        {T(11, 0, 0), true},
        {T(11, 0, 0, 999), true}, // the last second of the span, with milliseconds
        {T(11, 0, 1), false},
    };
    for (const auto& c : cases) {
        // The label leaves out milliseconds, so the two rows at 11:00:00 print alike.
        SCOPED_TRACE(c.time.Format("%H:%M:%S"));
        // Accepted times stay in the document between calls, so a refused row needs a new one to
        // show an empty last time.
        auto doc = std::make_unique<CPelmiraGUIDoc>();
        EXPECT_EQ(c.inside ? TRUE : FALSE, doc->IsInDataSpan(c.time, start, end));
        EXPECT_EQ(c.inside, !doc->m_lastAcceptedTime.IsEmpty());
    }
}

// Each of the three arguments is empty in turn, with the other two valid. One document serves all
// three calls, so the checks at the end show that none of them left an accepted time.
TEST(DataSpan, EmptyTimesAreNeverInside)
{
    auto doc = std::make_unique<CPelmiraGUIDoc>();
    const CSystemTime empty;
    EXPECT_FALSE(doc->IsInDataSpan(empty, T(10, 0, 0), T(11, 0, 0)));
    EXPECT_FALSE(doc->IsInDataSpan(T(10, 30, 0), empty, T(11, 0, 0)));
    EXPECT_FALSE(doc->IsInDataSpan(T(10, 30, 0), T(10, 0, 0), empty));
    EXPECT_TRUE(doc->m_firstAcceptedTime.IsEmpty());
    EXPECT_TRUE(doc->m_lastAcceptedTime.IsEmpty());
}

TEST(DataSpan, AcceptedTimesGrowAndKeepMilliseconds)
{
    auto doc = std::make_unique<CPelmiraGUIDoc>();
    const CSystemTime start = T(10, 0, 0), end = T(11, 0, 0);
    EXPECT_TRUE(doc->IsInDataSpan(T(10, 5, 0, 250), start, end));
    EXPECT_FALSE(doc->IsInDataSpan(T(12, 0, 0), start, end)); // refused: no change
    EXPECT_TRUE(doc->IsInDataSpan(T(10, 2, 0), start, end));  // earlier, but the first stays
    EXPECT_EQ(T(10, 5, 0, 250), doc->m_firstAcceptedTime);
    // The last accepted time follows the order of calls, not the clock: 10:02 replaces 10:05.
    EXPECT_EQ(T(10, 2, 0), doc->m_lastAcceptedTime);
    // A later call with another span goes on from there.
    EXPECT_TRUE(doc->IsInDataSpan(T(10, 40, 0, 7), T(10, 30, 0), end));
    EXPECT_EQ(T(10, 5, 0, 250), doc->m_firstAcceptedTime);
    EXPECT_EQ(T(10, 40, 0, 7), doc->m_lastAcceptedTime);
}

TEST(NotEnoughMemory, OnlyForLackOfMemory)
{
    RecordingNotices notices;
    auto doc = std::make_unique<CPelmiraGUIDoc>(notices);
    // An error code other than ENOMEM, 0 included, gives no notice.
    doc->ReportNotEnoughMemory(ENOSPC);
    doc->ReportNotEnoughMemory(0);
    EXPECT_TRUE(notices.texts.empty());
    doc->ReportNotEnoughMemory(ENOMEM);
    ASSERT_EQ(1u, notices.texts.size());
    EXPECT_EQ("Not enough memory.\nConsider installing the 64-bit version of Brisel.", notices.texts[0]);
    // The program name in the text is read from m_strAppName at the time of the call, so a change
    // shows in the next notice.
    doc->m_strAppName = "Other";
    doc->ReportNotEnoughMemory(ENOMEM);
    EXPECT_EQ("Not enough memory.\nConsider installing the 64-bit version of Other.", notices.texts.back());
}

} // namespace
