// One tracking tool tip that follows the mouse over several controls of a
// window and asks the control under the mouse for its text: a list view for
// the cell under the mouse, a tree view for its item, any other control with
// its own fixed tool-tip text.  Its owner passes the mouse messages of the
// registered controls to MouseEvent and the tip window's notifications to
// Notify.  The tip sits 5 pixels right of and below the mouse, in screen
// co-ordinates.  It may draw in a font larger than the system's.
#pragma once

#include "framework/ui/QLXDlgTreeView.h"

#include <commctrl.h>

class QLXDlgListView;

class QLXToolTipTrack {
public:
    QLXToolTipTrack(HWND hOwner, int iFontDelta);
    virtual ~QLXToolTipTrack();
    QLXToolTipTrack(const QLXToolTipTrack&) = delete;
    QLXToolTipTrack& operator=(const QLXToolTipTrack&) = delete;

    // Registers a control's window as a tool of the tip.
    void Add(HWND hControl);
    // WM_MOUSEMOVE and WM_MOUSELEAVE of a registered list: true when handled.
    bool MouseEvent(QLXDlgListView* pControl, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // lParam: the mouse position in the control's client co-ordinates.
    void Move(QLXDlgListView* pControl, LPARAM lParam);
    void Move(QLXDlgTreeView* pControl, LPARAM lParam);
    void Move(QLXDlgItem* pControl, LPARAM lParam);
    void Reset();
    void Activate(bool bOn);
    bool IsActive() const noexcept { return bActive; }
    HWND Handle() const noexcept { return hTip; }
    // Asks for a mouse-leave notice for the window.
    void Track(HWND hWnd);
    BOOL TrackMouseEvent(TRACKMOUSEEVENT* pEvent);
    // Takes effect at the next drawing of the tip.
    void FontSizeSet(int iDelta) noexcept;
    LRESULT Notify(NMHDR* pHeader);
    LRESULT CustomDraw(NMTTCUSTOMDRAW* pDraw);

private:
    void Position(HWND hControl, LPARAM lParam);
    void FontDrop(HDC hDC) noexcept;

    TOOLINFO tToolInfo{};
    HFONT hFont = nullptr;
    HFONT hOldFont = nullptr;
    bool bFontStale = false;
    int iFontDelta;
    int iFontDeltaPending;
    HWND hTip = nullptr;
    HWND hOwnerWindow;
    bool bActive = false;
    QLXDlgListView* pHoverList = nullptr;
    QLXDlgTreeView* pHoverTree = nullptr;
    QLXDlgItem* pHoverControl = nullptr;
    int x = 0;
    int y = 0;
    QLXTrackMouseEventFn pTrackMouseEvent = nullptr;
};
