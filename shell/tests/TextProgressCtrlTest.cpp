/*
 * Drives the text progress control without a real window. A fake window counts repaints, keeps the
 * running timers and supplies fixed system colours, while the tests set range, position, style and
 * text through methods or window messages. Painting is checked as a plan of rectangles, colours
 * and text positions, so the expected pixels can be worked out by hand. The marquee moves when a
 * test sends WM_TIMER, so no real time passes. Later tests push ranges, steps and block sizes to
 * the limits of int.
 */
#include "shell/TextProgressCtrl.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

// The four colours differ from one another, so a check on a fill or text colour also tells which
// system colour was asked for.
constexpr COLORREF kHighlight = RGB(10, 20, 200);
constexpr COLORREF kBtnFace = RGB(220, 220, 220);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kWindowText = RGB(0, 0, 0);

class FakeProgressWindow : public ITextProgressWindow {
public:
    void Repaint() override { ++repaints; }
    // Keyed by id: setting a running timer again replaces its interval, and an empty map means
    // that no timer is left.
    void SetTimer(int id, unsigned ms) override { timers[id] = ms; }
    void KillTimer(int id) override { timers.erase(id); }
    COLORREF GetSysColor(int index) const override
    {
        switch (index) {
        case COLOR_HIGHLIGHT: return kHighlight;
        case COLOR_BTNFACE: return kBtnFace;
        case COLOR_WINDOW: return kWindow;
        case COLOR_WINDOWTEXT: return kWindowText;
        // Matches none of the four constants, so a request for an unexpected index fails the
        // colour checks.
        default: return 0x123456;
        }
    }
    int repaints = 0;
    std::map<int, unsigned> timers;
};

// The window is declared before the control, so it is destroyed after it and outlives the pointer
// the control holds.
struct ControlFixture : ::testing::Test {
    ControlFixture() { ctrl.SetWindow(&window); }
    FakeProgressWindow window;
    CTextProgressCtrl ctrl;
};

using TextProgressCtrlTest = ControlFixture;

TEST_F(TextProgressCtrlTest, PositionIsClampedToTheRangeOrTheMarqueeCeiling)
{
    struct Case {
        bool marquee;
        int pos;
        int stored;
    };
    // In marquee mode the ceiling is the upper bound stretched by the block size: 100 plus a 20
    // percent block gives 120. That lets the block travel fully out of the bar. The lower limit
    // stays 0 in both modes.
    const Case cases[] = {
        {false, -5, 0}, {false, 150, 100}, {false, 37, 37}, {true, 150, 120}, {true, 121, 120}, {true, -5, 0},
    };
    for (const Case& c : cases) {
        CTextProgressCtrl control;
        control.SetWindow(&window);
        if (c.marquee)
            control.SetMarquee(true, 30);
        control.SetPos(c.pos);
        EXPECT_EQ(control.GetPos(), c.stored) << "marquee " << c.marquee << " pos " << c.pos;
    }
}

// A step beyond one end comes in from the other by the amount it overshot. From 100, a step of 1
// reaches 101, 1 too far, and gives 0 + 1 = 1; from 0, a step of -10 gives 100 - 10 = 90.
TEST_F(TextProgressCtrlTest, StepWrapsRoundAtBothEnds)
{
    ctrl.SetStep(1);
    ctrl.SetPos(100);
    EXPECT_EQ(ctrl.StepIt(), 100); // the old position
    EXPECT_EQ(ctrl.GetPos(), 1);

    ctrl.SetStep(-10);
    ctrl.SetPos(0);
    ctrl.StepIt();
    EXPECT_EQ(ctrl.GetPos(), 90);
}

TEST_F(TextProgressCtrlTest, SixteenBitRangeReportsTheOldBoundsCut)
{
    ctrl.SetRange32(0, 70000);
    int lower = -1, upper = -1;
    ctrl.GetRange(lower, upper);
    EXPECT_EQ(upper, 70000);
    LRESULT old = ctrl.SendMessage(PBM_SETRANGE, 0, MAKELRESULT(0, 100));
    // The old upper bound does not fit into the 16-bit half of the result: 70000 - 65536 = 4464.
    // GetRange above still gives it in full.
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(old)), 4464u);
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(old)), 0u);
    // A wParam of 0 asks for the upper bound, a non-zero one for the lower.
    EXPECT_EQ(ctrl.SendMessage(PBM_GETRANGE, 0, 0), 100);
    EXPECT_EQ(ctrl.SendMessage(PBM_GETRANGE, 1, 0), 0);
    // A 16-bit bound above 32767 is taken unsigned.
    ctrl.SendMessage(PBM_SETRANGE, 0, MAKELRESULT(0, 65535));
    EXPECT_EQ(ctrl.SendMessage(PBM_GETRANGE, 0, 0), 65535);
}

TEST_F(TextProgressCtrlTest, TextIsTheCaptionAndTheRoundedPercentage)
{
    ctrl.SetWindowText("Reading raw profile data...  ");
    ctrl.SetPos(45);
    EXPECT_EQ(ctrl.GetDisplayText(), "Reading raw profile data...  45%");

    CTextProgressCtrl thousand;
    thousand.SetRange32(0, 1000);
    thousand.SetPos(456);
    // 456 of 1000 is 45.6 percent, rounded to 46 and not cut to 45.
    EXPECT_EQ(thousand.GetDisplayText(), "46%");

    ctrl.SendMessage(TPCM_SETSHOWPERCENT, 0);
    EXPECT_EQ(ctrl.GetDisplayText(), "Reading raw profile data...  ");
}

TEST_F(TextProgressCtrlTest, MarqueeWalksToTheStretchedCeilingAndBack)
{
    ctrl.SetWindowText("Busy ");
    ctrl.SetMarquee(true, 40);
    EXPECT_EQ(window.timers.at(kMarqueeTimerId), 40u);
    EXPECT_EQ(ctrl.GetDisplayText(), "Busy "); // the marquee turns the percentage off
    std::vector<int> walk;
    // A full round trip takes 240 ticks: 120 up to the ceiling and 120 back to 0. Tick 241 shows
    // that it turns upwards again. Neither end is held for an extra tick, so walk[119] is 120 and
    // walk[120] is already 119.
    for (int tick = 0; tick < 241; ++tick) {
        ctrl.SendMessage(WM_TIMER, kMarqueeTimerId);
        walk.push_back(ctrl.GetPos());
    }
    EXPECT_EQ(walk[0], 1);
    EXPECT_EQ(walk[119], 120);
    EXPECT_EQ(walk[120], 119);
    EXPECT_EQ(walk[239], 0);
    EXPECT_EQ(walk[240], 1);
    ctrl.SendMessage(WM_TIMER, 7); // another timer: ignored
    EXPECT_EQ(ctrl.GetPos(), 1);

    ctrl.SetMarquee(false, 0);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(ctrl.GetStyle() & PBS_MARQUEE, 0u);
    EXPECT_EQ(ctrl.GetDisplayText(), "Busy "); // still off after the stop
}

// The setter returns the stored value it replaces, which may be CLR_DEFAULT. The get messages turn
// CLR_DEFAULT into the matching system colour.
TEST_F(TextProgressCtrlTest, ColoursStoreTheDefaultAndReportTheSystemColour)
{
    EXPECT_EQ(ctrl.SetBarColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(ctrl.SetBarColor(CLR_DEFAULT), RGB(1, 2, 3));
    EXPECT_EQ(static_cast<COLORREF>(ctrl.SendMessage(PBM_GETBARCOLOR)), kHighlight);
    EXPECT_EQ(static_cast<COLORREF>(ctrl.SendMessage(PBM_GETBKCOLOR)), kBtnFace);
    EXPECT_EQ(static_cast<COLORREF>(ctrl.SendMessage(TPCM_GETTEXTCOLOR)), kWindowText);
    EXPECT_EQ(static_cast<COLORREF>(ctrl.SendMessage(TPCM_GETTEXTBKCOLOR)), kWindow);
    EXPECT_EQ(ctrl.SendMessage(TPCM_SETMARQUEEBLOCK, 25), 25);
}

TEST_F(TextProgressCtrlTest, PositionChangesRepaintAtOnceRangeChangesDoNot)
{
    // Taken as a baseline because the fixture's set-up may have repainted already.
    int before = window.repaints;
    ctrl.SetRange32(0, 50);
    ctrl.SetStep(2);
    ctrl.SetWindowText("x");
    EXPECT_EQ(window.repaints, before);
    ctrl.SetPos(3);
    ctrl.StepIt();
    ctrl.OffsetPos(4);
    EXPECT_EQ(window.repaints, before + 3);
}

// The area is the client rectangle less one pixel on each side, 298 wide. 45 percent of that is
// 134.1, cut to 134, so the bar ends at 1 + 134 = 135. The text is given as 100 by 12 pixels and
// centred over the whole area, not within one part; its colour changes where the bar ends.
TEST_F(TextProgressCtrlTest, PlanAt45OfAHundredSplitsTheBarAtPixel135)
{
    ctrl.SetWindowText("Reading raw profile data...  ");
    ctrl.SetPos(45);
    TextProgressPaintPlan plan = ctrl.PlanPaint({0, 0, 300, 20}, 100, 12);
    ASSERT_TRUE(plan.draws);
    EXPECT_EQ(plan.area, (ShellRect{1, 1, 299, 19}));
    ASSERT_EQ(plan.parts.size(), 2u);
    // Bar: x 1..134; rest: x 135..298 (right edges exclusive).
    EXPECT_EQ(plan.parts[0].rect, (ShellRect{1, 1, 135, 19}));
    EXPECT_EQ(plan.parts[0].fill, kHighlight);
    EXPECT_EQ(plan.parts[0].text, kWindow);
    EXPECT_EQ(plan.parts[1].rect, (ShellRect{135, 1, 299, 19}));
    EXPECT_EQ(plan.parts[1].fill, kBtnFace);
    EXPECT_EQ(plan.parts[1].text, kWindowText);
    EXPECT_EQ(plan.text, "Reading raw profile data...  45%");
    EXPECT_EQ(plan.textX, 1 + (298 - 100) / 2);
    EXPECT_EQ(plan.textY, 1 + (18 - 12) / 2);
}

TEST_F(TextProgressCtrlTest, PlanPlacesTheTextByAlignment)
{
    ctrl.SetWindowText("a");
    // Left keeps a margin of 2 pixels and right one of 3. The unknown alignment 7 is treated like
    // 1, centred at 1 + 129 = 130.
    const int aligns[][2] = {{0, 1 + 2}, {1, 1 + (298 - 40) / 2}, {2, 299 - 40 - 3}, {7, 1 + (298 - 40) / 2}};
    for (const auto& a : aligns) {
        ctrl.SendMessage(TPCM_SETTEXTALIGN, static_cast<WPARAM>(a[0]));
        EXPECT_EQ(ctrl.PlanPaint({0, 0, 300, 20}, 40, 10).textX, a[1]) << "alignment " << a[0];
    }
}

TEST_F(TextProgressCtrlTest, MarqueePlanHasALeadingPartTheBlockAndATrailingPart)
{
    ctrl.SetMarquee(true, 10);
    ctrl.SetPos(60);
    // The text size is 0 by 0 because the marquee has switched the percentage off and no caption
    // is set.
    TextProgressPaintPlan plan = ctrl.PlanPaint({0, 0, 300, 20}, 0, 0);
    ASSERT_EQ(plan.parts.size(), 3u);
    // Far edge 1 + int(298 * 0.6) = 179; block (20 * 298 + 50) / 100 = 60 pixels.
    EXPECT_EQ(plan.parts[0].rect, (ShellRect{1, 1, 119, 19}));
    EXPECT_EQ(plan.parts[0].fill, kBtnFace);
    EXPECT_EQ(plan.parts[1].rect, (ShellRect{119, 1, 179, 19}));
    EXPECT_EQ(plan.parts[1].fill, kHighlight);
    EXPECT_EQ(plan.parts[2].rect, (ShellRect{179, 1, 299, 19}));
    EXPECT_TRUE(plan.text.empty());

    ctrl.SetPos(0); // the block has left on the near side: only the block's empty start and the rest
    plan = ctrl.PlanPaint({0, 0, 300, 20}, 0, 0);
    ASSERT_EQ(plan.parts.size(), 2u);
    // The far edge is now at 1, so the block would start at 1 - 60 = -59; it is cut to the area
    // and leaves an empty rectangle.
    EXPECT_EQ(plan.parts[0].rect, (ShellRect{1, 1, 1, 19}));
    EXPECT_EQ(plan.parts[1].rect, (ShellRect{1, 1, 299, 19}));
}

// The area is 100 pixels high, from 1 to 101, so half of it fills 51 to 101. The text's length of
// 30 runs along the height, and its start is put at the lower end of the centred stretch: 1 + 35 +
// 30 = 66.
TEST_F(TextProgressCtrlTest, VerticalBarGrowsFromTheBottom)
{
    ctrl.ModifyStyle(0, PBS_VERTICAL);
    ctrl.SetPos(50);
    TextProgressPaintPlan plan = ctrl.PlanPaint({0, 0, 20, 102}, 30, 10);
    ASSERT_EQ(plan.parts.size(), 2u);
    EXPECT_EQ(plan.parts[0].rect, (ShellRect{1, 51, 19, 101}));
    EXPECT_EQ(plan.parts[1].rect, (ShellRect{1, 1, 19, 51}));
    EXPECT_TRUE(plan.vertical);
    EXPECT_EQ(plan.textY, 1 + (100 - 30) / 2 + 30);
    EXPECT_EQ(plan.textX, 1 + (18 - 10) / 2);
}

TEST_F(TextProgressCtrlTest, EmptyRangePaintsNothing)
{
    // Equal or reversed bounds leave no span to take a share of, so the plan is marked as not
    // drawing.
    ctrl.SetRange32(5, 5);
    EXPECT_FALSE(ctrl.PlanPaint({0, 0, 300, 20}, 10, 10).draws);
    ctrl.SetRange32(9, 2);
    EXPECT_FALSE(ctrl.PlanPaint({0, 0, 300, 20}, 10, 10).draws);
}

// 32-bit ranges, big steps and big blocks must neither overflow nor paint outside the area.
TEST_F(TextProgressCtrlTest, ExtremeValuesStayInRangeAndInsideTheArea)
{
    ctrl.SetRange32(INT_MIN, INT_MAX);
    ctrl.SetStep(INT_MAX);
    ctrl.SetPos(INT_MAX);
    ctrl.StepIt(); // wraps in from the bottom: INT_MIN + (2 INT_MAX - INT_MAX)
    EXPECT_EQ(ctrl.GetPos(), -1);
    ctrl.OffsetPos(INT_MAX);
    // -1 + INT_MAX still fits. The next call would pass the upper bound and is held at INT_MAX,
    // since OffsetPos clamps where StepIt wraps.
    EXPECT_EQ(ctrl.GetPos(), INT_MAX - 1);
    ctrl.OffsetPos(INT_MAX);
    EXPECT_EQ(ctrl.GetPos(), INT_MAX);
    ctrl.SetStep(INT_MIN);
    ctrl.SetPos(INT_MIN);
    ctrl.StepIt(); // wraps in from the top: INT_MAX - (INT_MIN - 2 INT_MIN)
    EXPECT_EQ(ctrl.GetPos(), -1);
    ctrl.OffsetPos(INT_MIN);
    EXPECT_EQ(ctrl.GetPos(), INT_MIN);

    ctrl.SendMessage(TPCM_SETMARQUEEBLOCK, static_cast<WPARAM>(INT_MAX));
    ctrl.SetMarquee(true, 1);
    // The stretched ceiling would be far beyond int, so it is held at INT_MAX.
    EXPECT_EQ(ctrl.GetCeiling(), INT_MAX);
    ctrl.SetPos(INT_MAX);
    for (bool vertical : {false, true}) {
        // The first argument removes and the second adds, so the first pass clears the vertical
        // style and the second sets it.
        ctrl.ModifyStyle(PBS_VERTICAL, vertical ? PBS_VERTICAL : 0);
        TextProgressPaintPlan plan = ctrl.PlanPaint({0, 0, 300, 20}, 10, 10);
        for (const TextProgressPart& part : plan.parts) {
            EXPECT_GE(part.rect.left, plan.area.left);
            EXPECT_LE(part.rect.right, plan.area.right);
            EXPECT_GE(part.rect.top, plan.area.top);
            EXPECT_LE(part.rect.bottom, plan.area.bottom);
            // Empty rectangles are allowed, reversed ones are not.
            EXPECT_LE(part.rect.left, part.rect.right);
            EXPECT_LE(part.rect.top, part.rect.bottom);
        }
    }
    ctrl.SendMessage(TPCM_SETMARQUEEBLOCK, static_cast<WPARAM>(static_cast<intptr_t>(INT_MIN)));
    EXPECT_EQ(ctrl.GetCeiling(), INT_MIN);
    // The plan is not checked; the call has only to cope with a ceiling at INT_MIN.
    ctrl.PlanPaint({0, 0, 300, 20}, 10, 10);
}

// After a marquee stops above the upper bound, the normal bar still stays inside the area.
TEST_F(TextProgressCtrlTest, StoppedMarqueeAboveTheRangeKeepsTheBarInside)
{
    // 120 percent of 298 would put the bar's end near 358. It is cut at the right edge, 299, which
    // leaves the second part empty.
    ctrl.SetMarquee(true, 1);
    ctrl.SetPos(120);
    ctrl.SetMarquee(false, 0);
    EXPECT_EQ(ctrl.GetPos(), 120);
    TextProgressPaintPlan plan = ctrl.PlanPaint({0, 0, 300, 20}, 10, 10);
    ASSERT_EQ(plan.parts.size(), 2u);
    EXPECT_EQ(plan.parts[0].rect, (ShellRect{1, 1, 299, 19}));
    EXPECT_EQ(plan.parts[1].rect, (ShellRect{299, 1, 299, 19}));
}

} // namespace
