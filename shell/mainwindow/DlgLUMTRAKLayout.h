// The main window's layout rules as plain arithmetic: the size tier picked
// from the screen width, and the relayout of the tree and the shared pane
// area from rectangles captured once after the window is first shown.  The
// window applies the results; nothing here touches a window.
#pragma once

#include <cstdint>

#include <windows.h>

// The sizes the main dialog hands every page: the tree's width in characters,
// the rows available (R), the field width in characters (S) and the text rows
// of the element description fields.
struct DlgLUMTRAKTier {
    int iTreeChars;
    int iRows;
    int iFieldChars;
    int iTextRows;
};

// From the screen width, or from ForceWidth when that is not 0.
DlgLUMTRAKTier DlgLUMTRAKTierFor(int iScreenWidth, uint32_t uForceWidth) noexcept;

// The text rows of the description fields of the Edit and New panes, one per
// family; set by the main dialog's Init from its tier.
extern int iDlgTextRowsCurr;
extern int iDlgTextRowsAsgn;
extern int iDlgTextRowsGap;
extern int iDlgTextRowsGrid;
extern int iDlgTextRowsArtic;
extern int iDlgTextRowsTask;
void DlgLUMTRAKTextRowsSet(int iRows) noexcept;

inline int RectWidth(const RECT& r) noexcept { return r.right - r.left; }
inline int RectHeight(const RECT& r) noexcept { return r.bottom - r.top; }

// All rectangles in screen pixels except the client rectangles, which are the
// window's client area without its toolbar and status bands.
class DlgLUMTRAKLayout {
public:
    // The references, taken once the window is first shown.
    void Capture(const RECT& rWindow, const RECT& rTree, const RECT& rClient, const RECT& rPaneArea,
                 const RECT& rList) noexcept;
    bool Captured() const noexcept { return bCaptured; }

    // Whether a position record (null: none) leads to a relayout.
    bool WantsRelayout(const WINDOWPOS* pPos, bool bForce) const noexcept;
    // The smallest window size that can be tracked, once captured.
    SIZE MinimumSize() const noexcept;

    // One relayout: begins with the window and client rectangles read now and
    // gives the tree's new size; the pane area is current until End.
    SIZE Begin(const RECT& rWindowNow, const RECT& rClientNow) noexcept;
    void End(const RECT& rWindowNow, const WINDOWPOS* pPos) noexcept;

    // Where a pane's controls go (screen rectangles in, screen rectangles out).
    // The offset of a control moved without stretching, and of every control
    // that follows one that is placed.
    POINT MoveOffset() const noexcept;
    RECT Stretch(const RECT& rControl) const noexcept;
    RECT AnchorRight(const RECT& rControl) const noexcept;
    // The tab control framing a pane: the current pane area, as high as the
    // client area allows.
    RECT Tab() const noexcept;
    // A pane's list inside its tab control, down to the bottom of the pane area.
    RECT List(const RECT& rList, const RECT& rTab) const noexcept;

    const RECT& PaneArea() const noexcept { return rPaneNow; }
    const RECT& PreviousPaneArea() const noexcept { return rPanePrevious; }
    int LastWidth() const noexcept { return iLastWidth; }
    int LastHeight() const noexcept { return iLastHeight; }

private:
    // The window's own move since the last relayout, which the child
    // controls already followed.
    int MoveX() const noexcept { return rWindowAfter.left - rWindowEntry.left; }
    int MoveY() const noexcept { return rWindowAfter.top - rWindowEntry.top; }
    int TabHeight() const noexcept;

    bool bCaptured = false;
    int iLastWidth = 0;
    int iLastHeight = 0;
    RECT rWindowRef{};
    RECT rTreeRef{};
    RECT rWindowCapture{};
    RECT rClientRef{};
    RECT rPaneRef{};
    RECT rPaneNow{};
    RECT rPanePrevious{};
    RECT rListRef{};
    RECT rWindowEntry{};
    RECT rWindowAfter{};
    RECT rClientNow{};
};
