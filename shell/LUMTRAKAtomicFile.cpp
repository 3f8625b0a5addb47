/*
 * Brackets a course-file write: beginning switches the main window's surface off and then takes
 * the semaphore, ending releases it and then switches the surface on. Each begin needs its
 * matching end. The hook is one pointer for the process, replaced by the setter.
 */
#include "shell/LUMTRAKAtomicFile.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "shell/LUMTRAKGlobals.h"

namespace {

LUMTRAKAtomicFileUIFn pAtomicFileUI = nullptr;

// The surface is switched off before the semaphore is waited for, so that
// no command can begin a second write while the wait pumps messages.
void AtomicFileUI(bool bEnable) noexcept
{
    if (pAtomicFileUI == nullptr)
        return;
    // An exception leaving this noexcept function would end the program, so what the hook throws
    // is logged instead.
    try {
        pAtomicFileUI(bEnable);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakAtomicFile()"), TEXT("Uncaught exception")));
    }
}

} // namespace

LUMTRAKAtomicFileUIFn lumtrakAtomicFileUISet(LUMTRAKAtomicFileUIFn pHook) noexcept
{
    LUMTRAKAtomicFileUIFn p = pAtomicFileUI;
    pAtomicFileUI = pHook;
    return p;
}

void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation) noexcept
{
    const TCHAR* pWhere = pLocation ? pLocation : TEXT("");
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
    try {
        if (bBegin) {
            AtomicFileUI(false);
            LUMTRAKAtomicFileSemaphore().Grab();
        } else {
            LUMTRAKAtomicFileSemaphore().Release();
        }
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakAtomicFile()"), TEXT("Uncaught exception")));
    }
    // Outside the try block, so the surface comes back even when the release throws.
    if (!bBegin)
        AtomicFileUI(true);
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("... lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
}
