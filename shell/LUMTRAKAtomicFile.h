// The bracket around every course-file write: one writer at a time across
// every process of the suite.
#pragma once

#include "framework/core/QLXString.h"

// Begin waits for the course-write semaphore, end releases it; never fails.
void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation) noexcept;

// What the main window switches off around a write (false before the write,
// true after it); null: nothing.  Returns the previous hook.
using LUMTRAKAtomicFileUIFn = void (*)(bool bEnable);
LUMTRAKAtomicFileUIFn lumtrakAtomicFileUISet(LUMTRAKAtomicFileUIFn pHook) noexcept;
