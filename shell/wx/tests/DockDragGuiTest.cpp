// The docking's drags with a data window open: a sash drag of the main frame or of a data
// window ends with the mouse given back whatever ends it (a popup menu taking the mouse,
// Escape, a release the frame never saw, the data window closing), and leaves no drag open.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "charts/wx/ChartViewHost.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxDockManager.h"
#include "shell/wx/WxWorkspace.h"

namespace {

using datafiles::DataFolder;

// The left button as a frame's docking sees it, held or not, for the test's length (or until
// the frame that owns the docking goes: the probe goes with its manager).
class HeldButton {
public:
    explicit HeldButton(CDockManager& manager) : m_manager(&manager)
    {
        m_manager->SetButtonProbe([this] { return held; });
    }
    ~HeldButton()
    {
        if (m_manager) m_manager->SetButtonProbe({});
    }
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;
    // The manager's frame was destroyed: nothing is left to give the probe back to.
    void ManagerGone() { m_manager = nullptr; }
    bool held = true;

private:
    CDockManager* m_manager;
};

class DockDragGuiTest : public ShellGuiTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(theApp.LoadDataFile(m_folder.Write("RUN.zmp", datafiles::ProfilerFile(6))));
        PumpEvents();
        for (CDataWxDoc* doc : DataDocs())
            if (CChildFrameWx* frame = FrameOf(doc)) m_child = frame;
        ASSERT_NE(m_child, nullptr);
    }

    static void Mouse(wxWindow* window, wxEventType type, const wxPoint& at)
    {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetLeftDown(type != wxEVT_LEFT_UP);
        e.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(e);
    }

    // Presses the left button on the sash found first from x0 stepping by dx on row y of the
    // managed window; its x, or -1 when no sash was found.
    static int PressSash(wxWindow* window, CDockManager& manager, int x0, int dx, int y)
    {
        for (int i = 0; i < 16; ++i) {
            const wxPoint at(x0 + i * dx, y);
            Mouse(window, wxEVT_LEFT_DOWN, at);
            if (manager.IsResizing())
                return at.x;
            Mouse(window, wxEVT_LEFT_UP, at);
        }
        return -1;
    }

    // The sash right of the Properties pane, pressed.
    int PressPropertiesSash()
    {
        const wxRect pane = Frame()->PropertiesPane()->GetRect();
        return PressSash(Frame(), Frame()->Manager(), pane.GetRight() + 1, 1, pane.y + pane.height / 2);
    }

    // The toolkit takes the mouse away, as a popup menu's grab or another program's grab does:
    // raised through the toolkit's own handling of a broken grab, so no test waits on a real
    // menu's timing.
    static void LoseCapture()
    {
        wxWindow::GTKHandleCaptureLost();
        PumpEvents();
    }

    DataFolder m_folder;
    CChildFrameWx* m_child = nullptr;
};

TEST_F(DockDragGuiTest, ACaptureLostMidSashDragLeavesNoDragAndNoCapture)
{
    HeldButton button(Frame()->Manager());
    CDockManager& manager = Frame()->Manager();
    const int width = Frame()->PropertiesPane()->GetSize().x;
    const int x = PressPropertiesSash();
    ASSERT_GE(x, 0) << "no sash right of the Properties pane";
    ASSERT_TRUE(Frame()->HasCapture());
    const int y = Frame()->PropertiesPane()->GetRect().y + 40;
    // A step of the live resize keeps the mouse.
    Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 40, y));
    EXPECT_TRUE(manager.IsResizing());
    EXPECT_TRUE(Frame()->HasCapture()) << "the step let the mouse go";
    EXPECT_GT(Frame()->PropertiesPane()->GetSize().x, width);

    // The loss reaches the frame's handlers, the docking's first: counted in front of them.
    wxEvtHandler counter;
    int lost = 0;
    counter.Bind(wxEVT_MOUSE_CAPTURE_LOST, [&lost](wxMouseCaptureLostEvent& e) {
        ++lost;
        e.Skip();
    });
    Frame()->PushEventHandler(&counter);
    LoseCapture();
    Frame()->PopEventHandler();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_FALSE(Frame()->HasCapture());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // The moves and the release after it move no sash.
    const int after = Frame()->PropertiesPane()->GetSize().x;
    Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 90, y));
    Mouse(Frame(), wxEVT_LEFT_UP, wxPoint(x + 90, y));
    PumpEvents();
    EXPECT_EQ(Frame()->PropertiesPane()->GetSize().x, after);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(DockDragGuiTest, EscapeEndsASashDrag)
{
    HeldButton button(Frame()->Manager());
    const int x = PressPropertiesSash();
    ASSERT_GE(x, 0);
    Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 30, 200));
    ASSERT_TRUE(Frame()->HasCapture());
    // The key goes to the window with the focus, not to the frame.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(Frame()->PropertiesPane());
    Frame()->PropertiesPane()->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(Frame()->Manager().IsDragging());
    EXPECT_FALSE(Frame()->HasCapture());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(DockDragGuiTest, AReleaseTheFrameNeverSawEndsTheSashDrag)
{
    HeldButton button(Frame()->Manager());
    const int x = PressPropertiesSash();
    ASSERT_GE(x, 0);
    Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 20, 200));
    ASSERT_TRUE(Frame()->Manager().IsResizing());
    // The button goes up during the next step, and its release goes elsewhere.
    button.held = false;
    Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 40, 200));
    PumpEvents();
    EXPECT_FALSE(Frame()->Manager().IsDragging());
    EXPECT_FALSE(Frame()->HasCapture());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

// A step of the sash drag lays the frame out; the data window resized by it rebuilds its charts
// and lets the toolkit paint their progress, and the next move or the release is handled then.
// Laid out again in the middle of its layout, the frame would walk sizers it has deleted: the
// move and the release wait for the layout's end, and then act where the mouse was.
TEST_F(DockDragGuiTest, AMoveOrReleaseDuringTheLayoutOfAStepWaitsForItsEnd)
{
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "move");
        HeldButton button(Frame()->Manager());
        CDockManager& manager = Frame()->Manager();
        const int x = PressPropertiesSash();
        ASSERT_GE(x, 0);
        const int y = Frame()->PropertiesPane()->GetRect().y + 40;
        Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 20, y));
        ASSERT_TRUE(manager.IsResizing());
        const int before = Frame()->PropertiesPane()->GetSize().x;
        int nested = 0;
        const auto duringLayout = [&](wxSizeEvent& e) {
            e.Skip();
            if (nested++ == 0)
                Mouse(Frame(), release ? wxEVT_LEFT_UP : wxEVT_MOTION, wxPoint(x + 90, y));
        };
        m_child->Bind(wxEVT_SIZE, duringLayout);
        Mouse(Frame(), wxEVT_MOTION, wxPoint(x + 50, y));
        m_child->Unbind(wxEVT_SIZE, duringLayout);
        ASSERT_GE(nested, 1) << "the step did not resize the data window";
        // The pane follows the mouse to the point of the later event.
        EXPECT_EQ(Frame()->PropertiesPane()->GetSize().x, before + 70);
        EXPECT_EQ(manager.IsResizing(), !release);
        EXPECT_EQ(Frame()->HasCapture(), !release);
        if (!release) {
            Mouse(Frame(), wxEVT_LEFT_UP, wxPoint(x + 90, y));
            EXPECT_FALSE(manager.IsDragging());
        }
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        PumpEvents();
    }
}

TEST_F(DockDragGuiTest, ADataWindowClosedDuringItsSashDragGivesTheMouseBack)
{
    HeldButton button(m_child->Manager());
    // The sash left of the profile pane, inside the data window.
    ChartViewHost* pane = m_child->PaneHost(1);
    ASSERT_NE(pane, nullptr);
    const wxRect rect = pane->GetRect();
    const int x = PressSash(m_child, m_child->Manager(), rect.x - 1, -1, rect.y + rect.height / 2);
    ASSERT_GE(x, 0) << "no sash left of the profile pane";
    ASSERT_TRUE(m_child->HasCapture());
    Mouse(m_child, wxEVT_MOTION, wxPoint(x - 20, rect.y + rect.height / 2));
    EXPECT_TRUE(m_child->HasCapture());
    m_child->Close(true);
    m_child = nullptr;
    PumpEvents();
    button.ManagerGone();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

} // namespace
