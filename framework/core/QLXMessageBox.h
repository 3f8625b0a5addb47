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
