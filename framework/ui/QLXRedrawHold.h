// While alive a window draws nothing; it is drawn anew, once, when it goes.
// Filling a visible list row by row otherwise paints it, scroll bar and all,
// at every row (tens of milliseconds a row under Wine).  A hidden window is
// left alone: turning its redraw back on would mark it visible.
#pragma once

#include <windows.h>

class QLXRedrawHold {
public:
    explicit QLXRedrawHold(HWND hWindow) noexcept
        : hWnd(hWindow != nullptr && ::IsWindowVisible(hWindow) ? hWindow : nullptr)
    {
        if (hWnd != nullptr)
            ::SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
    }
    ~QLXRedrawHold()
    {
        if (hWnd == nullptr)
            return;
        ::SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    QLXRedrawHold(const QLXRedrawHold&) = delete;
    QLXRedrawHold& operator=(const QLXRedrawHold&) = delete;

private:
    HWND hWnd;
};
