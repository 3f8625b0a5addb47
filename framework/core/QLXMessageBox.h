// The one seam through which the program shows a message box.
//
// In production it calls MessageBox.  Tests replace the handler to capture
// owner, caption, text and flags and to give a scripted answer, so no test
// ever waits on a window.
#pragma once

#include "framework/core/QLXString.h"

using QLXMessageBoxHandler = int (*)(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType);

// Shows a box through the current handler; returns the button chosen (IDOK, IDYES...).
int QLXMessageBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType) noexcept;

// Installs a handler (null restores the system box) and returns the previous one.
QLXMessageBoxHandler QLXMessageBoxHandlerSet(QLXMessageBoxHandler pHandler) noexcept;

// While alive, remembers the window of this process in the foreground; at
// its end, when what ran meanwhile (a box, a dialog, a window of another
// thread) has gone and left no shown, enabled window of this process in the
// foreground, that window (still there, shown and enabled) is made the
// active one again.  The system box runs under one.
class QLXActiveKeep {
public:
    QLXActiveKeep() noexcept;
    // Keeps hWindow instead, whichever window is in the foreground now.
    explicit QLXActiveKeep(HWND hWindow) noexcept : hKept(hWindow) {}
    ~QLXActiveKeep();
    QLXActiveKeep(const QLXActiveKeep&) = delete;
    QLXActiveKeep& operator=(const QLXActiveKeep&) = delete;
    HWND Kept() const noexcept { return hKept; }
    // Activates the kept window now, as the end would.
    void Restore() noexcept;

private:
    HWND hKept = nullptr;
};
