// "LUMTRAK File Location": where a course file opened from outside the course
// folder should be kept once it is closed.  The modal result is the button's
// value: 0 leave it, 1 store it with the courses, 2 store it with the task
// lists; DontShowAgain() is the check box.  Its close box (and Esc, and
// Alt+F4) is Cancel: Cancelled() says so, and nothing is done.
#pragma once

#include "framework/ui/QLXDlg.h"

class DlgFileLocation : public QLXDlg {
public:
    explicit DlgFileLocation(QLXWin* pOwner);
    void Init() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool DontShowAgain() const noexcept { return bDontShow; }
    // Closed by its close box, Esc or Alt+F4 rather than by a button.
    bool Cancelled() const noexcept { return bClosed; }

private:
    bool bDontShow = false;
    bool bClosed = false;
};
