// Process-wide named objects of the main programs.
#pragma once

#include "framework/core/QLXAppMutex.h"

// "Quillfeather Software LUMTRAK.AtomicFile": held around every course-file write.
QLXSemaphore& LUMTRAKAtomicFileSemaphore();
// "Quillfeather Software LUMTRAK.ToolTipLock": held while a tool tip draws.
QLXSemaphore& LUMTRAKToolTipSemaphore();

extern const TCHAR* const kLUMTRAKMutexName;

// Which of the two main programs is running: true in the data-warehouse
// edition (LUMTRAKW), false in the teacher edition (LUMTRAK).  Each program
// defines it once (editions/LUMTRAKStatics.cpp) and exports it under this
// name, so the edition can also be read from the program file.
extern "C" __declspec(dllexport) const bool lumtrakDataWarehouse;
