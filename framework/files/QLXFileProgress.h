// The front end of the progress window as the file layer sees it.
//
// The file layer sits below the window code, so the window module installs
// its front-end functions here at start (QLXProgressTitle, QLXProgress,
// QLXProgressDone and the Cancel button).  Until then, or with any member
// null, the file layer shows nothing; MoveRetry then also gives up on an
// open-ended wait after a minute, since nobody could cancel it.
#pragma once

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
};

// Installs the hook (copied; null removes it) and returns the previous one.
QLXFileProgressHook QLXFileProgressHookSet(const QLXFileProgressHook* pHook) noexcept;
QLXFileProgressHook QLXFileProgressHookGet() noexcept;
