/*
 * Picks the main window's size tier from the screen width and works out where the tree, the pane
 * area and the pane's controls go after a resize. Capture stores the reference rectangles. Each
 * relayout then runs from Begin, which sets the new pane area, through the placement methods to
 * End, which makes that area the previous one. The placement methods shift controls by the
 * difference between the two areas, so they belong between Begin and End.
 */
#include "shell/mainwindow/DlgLUMTRAKLayout.h"

int iDlgTextRowsCurr = 9;
int iDlgTextRowsAsgn = 9;
int iDlgTextRowsGap = 9;
int iDlgTextRowsGrid = 9;
int iDlgTextRowsArtic = 9;
int iDlgTextRowsTask = 9;

DlgLUMTRAKTier DlgLUMTRAKTierFor(int iScreenWidth, uint32_t uForceWidth) noexcept
{
    int iWidth = uForceWidth != 0 ? static_cast<int>(uForceWidth) : iScreenWidth;
    // The limits are exclusive: 799 gets the smallest tier, 800 the middle one and 1024 the
    // largest.
    if (iWidth < 800)
        return {30, 14, 32, 7};
    if (iWidth < 1024)
        return {44, 18, 32, 9};
    return {58, 23, 42, 9};
}

void DlgLUMTRAKTextRowsSet(int iRows) noexcept
{
    iDlgTextRowsCurr = iRows;
    iDlgTextRowsAsgn = iRows;
    iDlgTextRowsGap = iRows;
    iDlgTextRowsGrid = iRows;
    iDlgTextRowsArtic = iRows;
    iDlgTextRowsTask = iRows;
}

void DlgLUMTRAKLayout::Capture(const RECT& rWindow, const RECT& rTree, const RECT& rClient, const RECT& rPaneArea,
                               const RECT& rList) noexcept
{
    rWindowRef = rWindow;
    rTreeRef = rTree;
    rWindowCapture = rWindow;
    rClientRef = rClient;
    rPaneRef = rPaneArea;
    rPaneNow = rPaneArea;
    rPanePrevious = rPaneArea;
    rListRef = rList;
    rWindowEntry = rWindow;
    rWindowAfter = rWindow;
    rClientNow = rClient;
    bCaptured = true;
}

bool DlgLUMTRAKLayout::WantsRelayout(const WINDOWPOS* pPos, bool bForce) const noexcept
{
    if (pPos == nullptr)
        return true;
    // A plain move keeps the size and needs no relayout; bForce lifts this test but not the
    // minimum size below.
    if (pPos->cx == iLastWidth && pPos->cy == iLastHeight && !bForce)
        return false;
    return pPos->cx >= RectWidth(rWindowRef) && pPos->cy >= RectHeight(rWindowRef);
}

SIZE DlgLUMTRAKLayout::MinimumSize() const noexcept
{
    return {RectWidth(rWindowRef), RectHeight(rWindowRef)};
}

SIZE DlgLUMTRAKLayout::Begin(const RECT& rWindowNow, const RECT& rClientNow_) noexcept
{
    rWindowEntry = rWindowNow;
    rClientNow = rClientNow_;
    const int iTreeWidth = RectWidth(rClientNow) / 2;
    // The tree keeps its captured vertical margin: a client height of 600 with a tree of 560 at
    // capture gives a tree of 760 for a client height of 800.
    const int iTreeHeight = RectHeight(rClientNow) - (RectHeight(rClientRef) - RectHeight(rTreeRef));
    rPaneNow.left = rWindowEntry.left + (rTreeRef.left - rWindowCapture.left) + iTreeWidth +
                    (rPaneRef.left - rTreeRef.right);
    rPaneNow.top = rWindowEntry.top + (rPaneRef.top - rWindowCapture.top);
    rPaneNow.right = rWindowEntry.right - (rWindowCapture.right - rPaneRef.right);
    rPaneNow.bottom = rPaneRef.bottom;
    return {iTreeWidth, iTreeHeight};
}

void DlgLUMTRAKLayout::End(const RECT& rWindowNow, const WINDOWPOS* pPos) noexcept
{
    rPanePrevious = rPaneNow;
    rWindowAfter = rWindowNow;
    if (pPos != nullptr) {
        iLastWidth = pPos->cx;
        iLastHeight = pPos->cy;
    }
}

POINT DlgLUMTRAKLayout::MoveOffset() const noexcept
{
    // The pane shift includes the window's own move, which MoveX takes out again: a window moved
    // 50 to the right shifts the pane by 50, MoveX is -50, and the offset is 0.
    return {rPaneNow.left - rPanePrevious.left + MoveX(), rPaneNow.top - rPanePrevious.top + MoveY()};
}

RECT DlgLUMTRAKLayout::Stretch(const RECT& rControl) const noexcept
{
    RECT r = rControl;
    r.left += rPaneNow.left - rPanePrevious.left + MoveX();
    r.right += rPaneNow.right - rPanePrevious.right + MoveX();
    return r;
}

RECT DlgLUMTRAKLayout::AnchorRight(const RECT& rControl) const noexcept
{
    RECT r = rControl;
    const int iGrowth = rPaneNow.right - rPanePrevious.right + MoveX();
    r.left += iGrowth;
    r.right += iGrowth;
    return r;
}

int DlgLUMTRAKLayout::TabHeight() const noexcept
{
    return RectHeight(rClientNow) - (RectHeight(rClientRef) - RectHeight(rPaneRef));
}

RECT DlgLUMTRAKLayout::Tab() const noexcept
{
    return {rPaneNow.left, rPaneNow.top, rPaneNow.right, rPaneNow.top + TabHeight()};
}

RECT DlgLUMTRAKLayout::List(const RECT& rList, const RECT& rTab) const noexcept
{
    RECT r = Stretch(rList);
    // The tab and the list were read before this relayout moved them.
    const int iOffset = rList.top - rTab.top;
    // The last term is negative when the list ended above the pane's bottom: a tab height of 500,
    // an offset of 30 and a gap of 10 give 460.
    const int iHeight = TabHeight() - iOffset + (rListRef.bottom - rPaneRef.bottom);
    r.top = rPaneNow.top + iOffset;
    r.bottom = r.top + iHeight;
    return r;
}
