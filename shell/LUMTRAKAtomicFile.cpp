#include "shell/LUMTRAKAtomicFile.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "shell/LUMTRAKGlobals.h"

void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation) noexcept
{
    const TCHAR* pWhere = pLocation ? pLocation : TEXT("");
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
    try {
        // The main dialog's controls are disabled before and enabled after,
        // once the main dialog exists.
        if (bBegin)
            LUMTRAKAtomicFileSemaphore().Grab();
        else
            LUMTRAKAtomicFileSemaphore().Release();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakAtomicFile()"), TEXT("Uncaught exception")));
    }
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("... lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
}
