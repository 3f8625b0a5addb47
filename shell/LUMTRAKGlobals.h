// Process-wide named objects of the main programs.
#pragma once

#include "framework/core/QLXAppMutex.h"

// "Quillfeather Software LUMTRAK.AtomicFile": held around every course-file write.
QLXSemaphore& LUMTRAKAtomicFileSemaphore();
// "Quillfeather Software LUMTRAK.ToolTipLock": held while a tool tip draws.
QLXSemaphore& LUMTRAKToolTipSemaphore();

extern const TCHAR* const kLUMTRAKMutexName;
