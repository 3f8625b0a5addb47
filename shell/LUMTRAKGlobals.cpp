/*
 * Defines the suite's mutex name and two named semaphores, each built on the first call and shared
 * by later calls in the process.
 */
#include "shell/LUMTRAKGlobals.h"

const TCHAR* const kLUMTRAKMutexName = TEXT("Quillfeather Software LUMTRAK");

QLXSemaphore& LUMTRAKAtomicFileSemaphore()
{
    static QLXSemaphore s(TEXT("Quillfeather Software LUMTRAK.AtomicFile"));
    return s;
}

QLXSemaphore& LUMTRAKToolTipSemaphore()
{
    static QLXSemaphore s(TEXT("Quillfeather Software LUMTRAK.ToolTipLock"));
    return s;
}

const TCHAR* lumtrakSelectedFile = nullptr;
