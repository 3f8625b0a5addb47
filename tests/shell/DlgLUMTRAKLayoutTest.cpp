/*
 * Checks the main window's layout arithmetic with plain rectangles, without creating a window. The
 * first test covers the choice of the size tier; the others follow the cycle of a resize. Capture
 * takes the starting geometry, Begin takes the new window and client rectangles and works out the
 * tree size and pane area, and Stretch, AnchorRight, Tab and List then place the controls from
 * these. End closes the pass, and what it stores is what the next position record and the next
 * pass are measured against.
 */
#include <gtest/gtest.h>

#include "shell/mainwindow/DlgLUMTRAKLayout.h"

TEST(DlgLUMTRAKLayout, TheScreenWidthOrForceWidthPicksTheSizeTier)
{
    struct Case {
        int iScreen;
        uint32_t uForce;
        int iTree, iRows, iField, iText;
    };
    // A force of 0 leaves the choice to the screen width; any other value replaces it in both
    // directions, so {1280, 799} gets the smallest tier. The steps lie at 800 and 1024, hence the
    // pairs 799/800 and 1023/1024.
    const Case cases[] = {
        {799, 0, 30, 14, 32, 7},  {800, 0, 44, 18, 32, 9},   {1023, 0, 44, 18, 32, 9},
        {1024, 0, 58, 23, 42, 9}, {1280, 0, 58, 23, 42, 9},  {800, 799, 30, 14, 32, 7},
        {800, 800, 44, 18, 32, 9}, {800, 1023, 44, 18, 32, 9}, {800, 1024, 58, 23, 42, 9},
        {800, 1280, 58, 23, 42, 9}, {1280, 799, 30, 14, 32, 7},
    };
    for (const Case& c : cases) {
        const DlgLUMTRAKTier t = DlgLUMTRAKTierFor(c.iScreen, c.uForce);
        EXPECT_EQ(t.iTreeChars, c.iTree) << c.iScreen << "/" << c.uForce;
        EXPECT_EQ(t.iRows, c.iRows) << c.iScreen << "/" << c.uForce;
        EXPECT_EQ(t.iFieldChars, c.iField) << c.iScreen << "/" << c.uForce;
        EXPECT_EQ(t.iTextRows, c.iText) << c.iScreen << "/" << c.uForce;
    }
}

namespace {

// A window at (100, 50) 616x400 whose client area (600x340) starts 8 right
// and 30 below its corner; the tree fills the left half of the client, the
// pane area runs from 8 right of the tree to 10 short of the window's right
// edge, the list ends 10 above the pane area's bottom.
struct Captured {
    DlgLUMTRAKLayout layout;
    Captured()
    {
        // The client area ends at 80 + 340 = 420 and the tree at 380, so the captured distance
        // below the tree is 40.
        layout.Capture(RECT{100, 50, 716, 450}, RECT{108, 80, 408, 380}, RECT{0, 0, 600, 340},
                       RECT{416, 80, 706, 360}, RECT{420, 120, 696, 350});
    }
};

WINDOWPOS Pos(int x, int y, int cx, int cy)
{
    WINDOWPOS p{};
    p.x = x;
    p.y = y;
    p.cx = cx;
    p.cy = cy;
    return p;
}

} // namespace

TEST(DlgLUMTRAKLayout, TheTreeTakesHalfTheClientWidthRoundedDown)
{
    Captured c;
    // 801 / 2 gives 400, and the height is 340 less the captured 40.
    const SIZE s = c.layout.Begin(RECT{100, 50, 917, 450}, RECT{0, 0, 801, 340});
    EXPECT_EQ(s.cx, 400);
    EXPECT_EQ(s.cy, 300) << "the tree keeps its captured distance to the bottom";
}

TEST(DlgLUMTRAKLayout, WhichPositionRecordsRelayOut)
{
    Captured c;
    WINDOWPOS same = Pos(100, 50, 616, 400);
    // The first End fixes 616x400 as the minimum size and as the size later records are compared
    // with.
    c.layout.End(RECT{100, 50, 716, 450}, &same);
    WINDOWPOS moved = Pos(300, 200, 616, 400);
    WINDOWPOS wider = Pos(100, 50, 700, 400);
    WINDOWPOS narrower = Pos(100, 50, 615, 400);
    // Wider but one pixel too low: both dimensions must reach the minimum, and the true argument
    // does not override that.
    WINDOWPOS lower = Pos(100, 50, 700, 399);
    EXPECT_FALSE(c.layout.WantsRelayout(&moved, false)) << "a move without a resize";
    EXPECT_TRUE(c.layout.WantsRelayout(&moved, true));
    EXPECT_TRUE(c.layout.WantsRelayout(&wider, false));
    EXPECT_FALSE(c.layout.WantsRelayout(&narrower, true)) << "below the first shown size";
    EXPECT_FALSE(c.layout.WantsRelayout(&lower, true));
    EXPECT_TRUE(c.layout.WantsRelayout(nullptr, false));
    EXPECT_EQ(c.layout.MinimumSize().cx, 616);
    EXPECT_EQ(c.layout.MinimumSize().cy, 400);
}

TEST(DlgLUMTRAKLayout, GrowingTheWindowStretchesThePaneAreaAndMovesItPastTheWiderTree)
{
    Captured c;
    // 200 wider and 100 higher; the client area grows alike.
    c.layout.Begin(RECT{100, 50, 916, 550}, RECT{0, 0, 800, 440});
    const RECT& r = c.layout.PaneArea();
    EXPECT_EQ(r.left, 100 + 8 + 400 + 8);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 906);
    const POINT pt = c.layout.MoveOffset();
    // The pane area's left edge goes from 416 to 516, hence 100.
    EXPECT_EQ(pt.x, 100);
    EXPECT_EQ(pt.y, 0);
    // The left edge follows the pane area by 100 and the right edge follows the window by 200, so
    // the control grows by 100. AnchorRight moves both edges by 200 and keeps the width.
    const RECT rStretched = c.layout.Stretch(RECT{500, 100, 600, 120});
    EXPECT_EQ(rStretched.left, 600);
    EXPECT_EQ(rStretched.right, 800);
    EXPECT_EQ(rStretched.top, 100);
    const RECT rAnchored = c.layout.AnchorRight(RECT{650, 100, 680, 120});
    EXPECT_EQ(rAnchored.left, 850);
    EXPECT_EQ(rAnchored.right, 880);
    const RECT rTab = c.layout.Tab();
    EXPECT_EQ(rTab.bottom - rTab.top, 380) << "the tab grows with the client height";
    EXPECT_EQ(rTab.right - rTab.left, 906 - 516);
    // The insets within the old tab, 4 left, 40 above and 10 right, are carried over to the new
    // one.
    const RECT rList = c.layout.List(RECT{420, 120, 696, 350}, RECT{416, 80, 706, 360});
    EXPECT_EQ(rList.top, 120);
    EXPECT_EQ(rList.bottom - rList.top, 380 - 40 - 10) << "the list keeps its margin above the tab's bottom";
    EXPECT_EQ(rList.left, 520);
    EXPECT_EQ(rList.right, 896);
    c.layout.End(RECT{100, 50, 916, 550}, nullptr);
    EXPECT_EQ(c.layout.PreviousPaneArea().left, r.left);
}

TEST(DlgLUMTRAKLayout, AMovedWindowCancelsItsOwnMoveFromTheControlsOffsets)
{
    Captured c;
    // The window moves 40 right and 30 down without changing its size: the
    // controls moved with it already.
    c.layout.Begin(RECT{140, 80, 756, 480}, RECT{0, 0, 600, 340});
    const POINT pt = c.layout.MoveOffset();
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
    // This rectangle is already given in moved coordinates, so adding the 40 again would shift the
    // control twice.
    const RECT r = c.layout.Stretch(RECT{456, 110, 700, 130});
    EXPECT_EQ(r.left, 456);
    EXPECT_EQ(r.right, 700);
}
