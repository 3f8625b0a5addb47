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
// defines it once (editions/LUMTRAKStatics.cpp); the program file also names
// its edition in string resource kLUMTRAKEditionString ("1" or "0"), so it can
// be read without running the program (its only export is the tool tip's).
extern "C" const bool lumtrakDataWarehouse;
constexpr UINT kLUMTRAKEditionString = 32001;

// The teacher edition's single course file named on its command line (its
// full path, or with "-Report" a pattern); null in the data-warehouse edition
// and without one.  Set once while the arguments are read.
extern const TCHAR* lumtrakSelectedFile;
// Keeps a copy of the path and points lumtrakSelectedFile at it.
void lumtrakSelectedFileSet(const TCHAR* pPath);
