// The front end of the progress and error-list windows as the layers below
// the window code see them.
//
// The file layer and the course model sit below the window code, so the
// window module installs its front-end functions here at start
// (QLXProgressTitle, QLXProgress, QLXProgressDone, the Cancel button and the
// error list).  Until then, or with any member null, nothing is shown;
// MoveRetry then also gives up on an open-ended wait after a minute, since
// nobody could cancel it.
#pragma once

#include <cstdarg>

#include "framework/core/QLXString.h"

struct QLXFileProgressHook {
    // Shows the window with a title; bCancel offers a Cancel button.
    void (*pShow)(const TCHAR* pTitle, bool bCancel) = nullptr;
    // Reports iDone out of iTotal with a text.
    void (*pStep)(int iDone, int iTotal, const TCHAR* pText) = nullptr;
    // True once the user has pressed Cancel.
    bool (*pCancelled)() = nullptr;
    // Closes the window shown by pShow.
    void (*pClose)() = nullptr;
    // Keeps one window open across several steps (true) or ends that (false).
    int (*pNest)(bool bRaise) = nullptr;
};

// Installs the hook (copied; null removes it) and returns the previous one.
QLXFileProgressHook QLXFileProgressHookSet(const QLXFileProgressHook* pHook) noexcept;
QLXFileProgressHook QLXFileProgressHookGet() noexcept;

// The error list: lines the user reads once an operation is done and may
// write to a file.
struct QLXFileLogErrHook {
    void (*pTitle)(const TCHAR* pTitle) = nullptr;
    void (*pLine)(const TCHAR* pLine) = nullptr;
    void (*pWriteEnable)(bool bShow) = nullptr;
    // The operation has ended: the user reads the lines and closes the list.
    void (*pDone)() = nullptr;
};

QLXFileLogErrHook QLXFileLogErrHookSet(const QLXFileLogErrHook* pHook) noexcept;
QLXFileLogErrHook QLXFileLogErrHookGet() noexcept;

// Formatting front ends over the two hooks; each does nothing without one.
void QLXFileProgressTitle(const TCHAR* pFormat, ...);
void QLXFileProgressStep(int iDone, int iTotal, const TCHAR* pFormat, ...);
void QLXFileProgressClose();
void QLXFileProgressNest(bool bRaise);
void QLXFileLogErr(const TCHAR* pFormat, ...);
void QLXFileLogErrTitle(const TCHAR* pFormat, ...);
void QLXFileLogErrWriteEnable(bool bShow);
void QLXFileLogErrDone();
