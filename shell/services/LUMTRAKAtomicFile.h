// The bracket around every course-file write: one writer at a time across
// every process of the suite.
#pragma once

#include "framework/core/QLXString.h"

// Begin takes the course-write semaphore, end gives back what its begin took.
// The wait is made in slices; after a few seconds it shows in the progress
// window with a Cancel button.  A cancelled (or failed) begin throws and
// holds nothing, so its caller's end releases nothing.  End never fails.
void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation);

// How long begin waits before it shows the wait (tests shorten it).
DWORD lumtrakAtomicFileShowAfter(DWORD iMilliseconds) noexcept;

// What the main window switches off around a write (false before the write,
// true after it); null: nothing.  Returns the previous hook.
using LUMTRAKAtomicFileUIFn = void (*)(bool bEnable);
LUMTRAKAtomicFileUIFn lumtrakAtomicFileUISet(LUMTRAKAtomicFileUIFn pHook) noexcept;
