// The bracket around every course-file write: one writer at a time across
// every process of the suite.
#pragma once

#include "framework/core/QLXString.h"

// Begin waits for the course-write semaphore, end releases it; never fails.
void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation) noexcept;
