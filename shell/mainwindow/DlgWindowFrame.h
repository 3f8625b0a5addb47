// What other floors ask of the main window as a window: its handle and the
// owner of the boxes and dialogs opened for it, its status line, the
// tool-tip semaphore and the help buttons.  The main dialog is one.
#pragma once

#include <windows.h>

class QLXDlgButtonWWW;
class QLXToolTipTrack;
class QLXWin;

class DlgWindowFrame {
public:
    virtual HWND Window() = 0;
    // The window that owns the dialogs opened for the main window.
    virtual QLXWin& OwnerWindow() noexcept = 0;
    virtual void StatusTextSet(const TCHAR* pText) = 0;
    // Takes (retrying once a second up to iRetries more times) or releases the
    // tool-tip semaphore; a try never waits for it.
    virtual void ToolTipLock(bool bGrab, int iRetries) = 0;
    static void ToolTipSemaphore(bool bGrab, int iRetries);
    // A help button for a page: a click opens the help site's page pPage
    // (".htm" added) in a window titled "LUMTRAK Help".  The caller places it.
    static QLXDlgButtonWWW* HelpButton(const TCHAR* pCaption, const TCHAR* pPage);

protected:
    ~DlgWindowFrame() = default;
};

// The main window as a window; null while there is none.
DlgWindowFrame* DlgMainWindowFrame() noexcept;
// The main window as the owner of a dialog or box, and its handle; null
// while there is none.
QLXWin* DlgMainOwner() noexcept;
HWND DlgMainHandle() noexcept;

// The main dialog's window part; set by the main routine.
extern QLXWin* pLUMTRAKMainWindow;
// The tracking tool tip of the main window, from its first show until Stop.
extern QLXToolTipTrack* pLUMTRAKToolTipTrack;
