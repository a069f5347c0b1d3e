// A long operation in the running shell while a data window plays back: the rebuild of the
// document's series ("Show Data Gaps") holds the playback timer, so that no tick steps the
// document while its series are refilled, keeps the windows disabled, lets them paint, and
// lets playback go on once it has ended.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "charts/ViewFrame.h"
#include "charts/documents/ContTSDoc.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxLongOperation.h"
#include "shell/wx/WxWorkspace.h"

#include <wx/utils.h>

namespace {

using datafiles::DataFolder;

class LongOperationGuiTest : public ShellGuiTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(theApp.LoadDataFile(m_folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
        PumpEvents();
        for (CDataWxDoc* doc : DataDocs())
            if (CChildFrameWx* frame = FrameOf(doc)) {
                m_child = frame;
                m_doc = dynamic_cast<CContTSDoc*>(doc->Data());
            }
        ASSERT_NE(m_child, nullptr);
        ASSERT_NE(m_doc, nullptr);
    }

    // Lets the loop run until the document has moved past the index, for at most ten seconds
    // (a loaded machine may be slow to fire the timer).
    void RunUntilPast(int index)
    {
        const wxLongLong end = wxGetLocalTimeMillis() + 10000;
        while (m_doc->GetCurrentIndex() <= index && wxGetLocalTimeMillis() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
    }

    DataFolder m_folder;
    CChildFrameWx* m_child = nullptr;
    CContTSDoc* m_doc = nullptr;
};

TEST_F(LongOperationGuiTest, PlaybackWaitsWhileARebuildRunsAndGoesOnAfterIt)
{
    // Playback at its quickest, from the first profile.
    m_doc->m_viewSettings.m_PlaybackRate = 0;
    m_doc->m_viewSettings.m_PlaybackStep = 1;
    ASSERT_TRUE(m_child->RouteCommand(ID_DATA_FIRST));
    ASSERT_TRUE(m_child->RouteCommand(ID_DATA_PLAY));
    ASSERT_TRUE(m_child->IsTimerRunning());
    const int interval = m_child->TimerInterval();
    // Playback really steps the document before the rebuild.
    RunUntilPast(0);
    ASSERT_GT(m_doc->GetCurrentIndex(), 0) << "playback did not step";
    ASSERT_TRUE(m_child->RouteCommand(ID_DATA_FIRST));

    // Every step of the rebuild lets the toolkit paint, and takes longer than a tick: a timer
    // let through would step the document between two of them. A message posted to the frame
    // meanwhile (a view's selection) waits too.
    CMainFrame& frame = Frame()->Frame();
    const int atStart = m_doc->GetCurrentIndex();
    int steps = 0, moved = 0, enabled = 0, running = 0;
    uint64_t now = 0;
    frame.SetMillisecondClock([&] {
        ++steps;
        if (m_doc->GetCurrentIndex() != atStart)
            ++moved;
        if (Frame()->IsEnabled())
            ++enabled;
        if (m_child->IsTimerRunning() || !m_child->IsTimerHeld() || !CLongOperation::IsRunning())
            ++running;
        if (steps == 2)
            m_child->PostFrameMessage(FrameMessage{WM_SELECTION_INDEX_CHANGED, 0, 5, {}});
        if (moved == 0) // once it has failed, the rebuild runs on at full speed
            wxMilliSleep(3 * childframe::kMinPlaybackMs / 2);
        return now += CMainFrame::kPaintIntervalMs;
    });
    m_doc->OnViewShowDataGaps();
    frame.SetMillisecondClock([&now] { return now += CMainFrame::kPaintIntervalMs; });

    EXPECT_GE(steps, 3) << "the rebuild let the toolkit paint too seldom to test";
    EXPECT_EQ(moved, 0) << "the document was stepped during the rebuild";
    EXPECT_EQ(m_doc->GetCurrentIndex(), atStart);
    EXPECT_EQ(enabled, 0) << "the windows took input during the rebuild";
    EXPECT_EQ(running, 0) << "the playback timer was not held during the rebuild";
    EXPECT_FALSE(CLongOperation::IsRunning());
    EXPECT_TRUE(Frame()->IsEnabled());
    // Playback goes on with its interval.
    EXPECT_TRUE(m_child->IsTimerRunning());
    EXPECT_FALSE(m_child->IsTimerHeld());
    EXPECT_EQ(m_child->TimerInterval(), interval);
    EXPECT_EQ(m_child->Rules().GetPlayState(), childframe::PLAY_RUNNING);
    RunUntilPast(atStart);
    EXPECT_GT(m_doc->GetCurrentIndex(), atStart) << "playback did not go on after the rebuild";
    m_child->RouteCommand(ID_DATA_STOP);
    EXPECT_FALSE(m_child->IsTimerRunning());
}

// A stop during the operation (the data window closing, the end of the data) is kept: the
// timer does not start again afterwards; a start during it waits for the end.
TEST_F(LongOperationGuiTest, PlaybackStartedOrStoppedDuringAnOperationIsKeptForItsEnd)
{
    m_doc->m_viewSettings.m_PlaybackRate = 0;
    ASSERT_TRUE(m_child->RouteCommand(ID_DATA_PLAY));
    {
        CLongOperation operation;
        EXPECT_FALSE(m_child->IsTimerRunning());
        EXPECT_TRUE(m_child->IsTimerHeld());
        m_child->RouteCommand(ID_DATA_STOP);
        EXPECT_FALSE(m_child->IsTimerHeld());
    }
    EXPECT_FALSE(m_child->IsTimerRunning());
    {
        CLongOperation operation;
        {
            CLongOperation nested;
        }
        EXPECT_TRUE(CLongOperation::IsRunning());
        m_child->RouteCommand(ID_DATA_PLAY);
        EXPECT_FALSE(m_child->IsTimerRunning());
        EXPECT_TRUE(m_child->IsTimerHeld());
    }
    EXPECT_FALSE(CLongOperation::IsRunning());
    EXPECT_TRUE(m_child->IsTimerRunning());
    m_child->RouteCommand(ID_DATA_STOP);
}

// An operation that starts inside a size event, while the toolkit lays the windows out (a chart
// rebuilt for its new size), leaves the windows as they are and lets no event through: enabling,
// disabling or yielding there lays the windows out again in the middle of their layout.
TEST_F(LongOperationGuiTest, AnOperationStartedDuringALayoutDisablesNothingAndYieldsNothing)
{
    m_doc->m_viewSettings.m_PlaybackRate = 0;
    ASSERT_TRUE(m_child->RouteCommand(ID_DATA_PLAY));
    bool handled = false;
    Frame()->CallAfter([&handled] { handled = true; });
    {
        const CLongOperation::LayoutScope layout;
        CLongOperation operation;
        EXPECT_TRUE(Frame()->IsEnabled());
        EXPECT_TRUE(m_child->IsTimerHeld()) << "a tick could step the document the operation fills";
        CLongOperation::LetPaint();
        EXPECT_FALSE(handled) << "the operation yielded inside the layout";
    }
    EXPECT_TRUE(Frame()->IsEnabled());
    EXPECT_TRUE(m_child->IsTimerRunning());
    // Outside a layout the same operation disables the windows.
    {
        CLongOperation operation;
        EXPECT_FALSE(Frame()->IsEnabled());
    }
    EXPECT_TRUE(Frame()->IsEnabled());
    m_child->RouteCommand(ID_DATA_STOP);
    PumpEvents();
    EXPECT_TRUE(handled);
}

} // namespace
