#include "shell/services/LUMTRAKAtomicFile.h"

#include <atomic>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXFileProgress.h"
#include "shell/services/LUMTRAKGlobals.h"

namespace {

// A semaphore has no owner the system could abandon: a program that died
// holding it would make every later write wait for ever, so the wait is
// shown and can be cancelled.
DWORD iShowAfterMs = 3000;
constexpr DWORD kSliceMs = 100;
// Holds taken by begins whose end has not come yet (user-interface thread).
std::atomic<int> iHeld{0};

LUMTRAKAtomicFileUIFn pAtomicFileUI = nullptr;

// The surface is switched off before the semaphore is waited for, so that
// no command can begin a second write while the wait pumps messages.
void AtomicFileUI(bool bEnable) noexcept
{
    if (pAtomicFileUI == nullptr)
        return;
    try {
        pAtomicFileUI(bEnable);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakAtomicFile()"), TEXT("Uncaught exception")));
    }
}

void Grab(const TCHAR* pWhere)
{
    QLXSemaphore& rSemaphore = LUMTRAKAtomicFileSemaphore();
    if (rSemaphore.GrabTimeout(0))
        return;
    const QLXFileProgressHook hook = QLXFileProgressHookGet();
    const bool bCancellable = hook.pShow != nullptr && hook.pCancelled != nullptr;
    bool bShown = false;
    auto close = [&] {
        if (bShown && hook.pClose != nullptr)
            hook.pClose();
        bShown = false;
    };
    DWORD iWaited = 0;
    for (;;) {
        if (rSemaphore.GrabTimeout(kSliceMs)) {
            close();
            return;
        }
        iWaited += kSliceMs;
        // Nobody could cancel a wait without a window: give up after a minute.
        if (!bCancellable && iWaited >= 60000)
            throw new QLXFatalError(QLXCode(WAIT_TIMEOUT), TEXT("lumtrakAtomicFile()"),
                                    TEXT("Course Write Cancelled: %s"), pWhere);
        if (iWaited >= iShowAfterMs && bCancellable) {
            if (!bShown) {
                hook.pShow(TEXT("Waiting for Another Program to Finish Writing a Course"), true);
                bShown = true;
            }
            if (hook.pStep != nullptr)
                hook.pStep(static_cast<int>((iWaited / kSliceMs) % 100), 100, pWhere);
            if (hook.pCancelled()) {
                close();
                throw new QLXFatalError(QLXCode(WAIT_TIMEOUT), TEXT("lumtrakAtomicFile()"),
                                        TEXT("Course Write Cancelled: %s"), pWhere);
            }
        }
    }
}

} // namespace

void lumtrakAtomicFile(bool bBegin, const TCHAR* pLocation)
{
    const TCHAR* pWhere = pLocation ? pLocation : TEXT("");
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
    if (bBegin) {
        AtomicFileUI(false);
        try {
            Grab(pWhere);
        } catch (...) {
            // Nothing is held: the surface comes back before the error goes on.
            AtomicFileUI(true);
            throw;
        }
        ++iHeld;
    } else if (iHeld > 0) {
        --iHeld;
        try {
            LUMTRAKAtomicFileSemaphore().Release();
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakAtomicFile()"), TEXT("Uncaught exception")));
        }
        AtomicFileUI(true);
    }
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("... lumtrakAtomicFile(%d,%s) ..."), bBegin ? 1 : 0, pWhere);
}

DWORD lumtrakAtomicFileShowAfter(DWORD iMilliseconds) noexcept
{
    const DWORD iPrevious = iShowAfterMs;
    iShowAfterMs = iMilliseconds;
    return iPrevious;
}

LUMTRAKAtomicFileUIFn lumtrakAtomicFileUISet(LUMTRAKAtomicFileUIFn pHook) noexcept
{
    LUMTRAKAtomicFileUIFn p = pAtomicFileUI;
    pAtomicFileUI = pHook;
    return p;
}
