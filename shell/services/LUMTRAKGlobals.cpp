/*
 * Holds the named semaphores, each created on first use, and the selected file's path.
 */
#include "shell/services/LUMTRAKGlobals.h"

#include "framework/core/QLXString.h"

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

void lumtrakSelectedFileSet(const TCHAR* pPath)
{
    // Owns the text: a later call can leave earlier copies of the pointer stale. Null gives an
    // empty text.
    static QLXString tSelected;
    tSelected = pPath != nullptr ? pPath : TEXT("");
    lumtrakSelectedFile = tSelected.c_str();
}
