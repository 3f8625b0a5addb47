/*
 * Passes progress and error-list calls on to the functions installed by the layer above. Two hook
 * structures are the only state kept here; each front end tests the member it needs, formats its
 * text if it has one, and calls through. A hook may therefore be filled in only partly.
 */
#include "framework/files/QLXFileProgress.h"

#include "framework/core/QLXFormat.h"

namespace {
QLXFileProgressHook gHook;
QLXFileLogErrHook gLogErr;

QLXString FormatVA(const TCHAR* pFormat, va_list args)
{
    return QLXStringFormatV(1024, pFormat, args);
}
} // namespace

QLXFileProgressHook QLXFileProgressHookSet(const QLXFileProgressHook* pHook) noexcept
{
    // The old hook is copied out before it is replaced, so the caller can put it back later by
    // passing in the returned copy.
    QLXFileProgressHook previous = gHook;
    gHook = pHook != nullptr ? *pHook : QLXFileProgressHook{};
    return previous;
}

QLXFileProgressHook QLXFileProgressHookGet() noexcept
{
    return gHook;
}

QLXFileLogErrHook QLXFileLogErrHookSet(const QLXFileLogErrHook* pHook) noexcept
{
    QLXFileLogErrHook previous = gLogErr;
    gLogErr = pHook != nullptr ? *pHook : QLXFileLogErrHook{};
    return previous;
}

QLXFileLogErrHook QLXFileLogErrHookGet() noexcept
{
    return gLogErr;
}

void QLXFileProgressTitle(const TCHAR* pFormat, ...)
{
    // Tested before formatting, so without a window the arguments are not even read.
    if (!gHook.pShow)
        return;
    va_list args;
    va_start(args, pFormat);
    QLXString t = FormatVA(pFormat, args);
    va_end(args);
    // A title shown from here never offers a Cancel button.
    gHook.pShow(t.c_str(), false);
}

void QLXFileProgressStep(int iDone, int iTotal, const TCHAR* pFormat, ...)
{
    if (!gHook.pStep)
        return;
    va_list args;
    va_start(args, pFormat);
    QLXString t = FormatVA(pFormat, args);
    va_end(args);
    gHook.pStep(iDone, iTotal, t.c_str());
}

void QLXFileProgressClose()
{
    if (gHook.pClose)
        gHook.pClose();
}

void QLXFileProgressNest(bool bRaise)
{
    if (gHook.pNest)
        gHook.pNest(bRaise);
}

void QLXFileLogErr(const TCHAR* pFormat, ...)
{
    if (!gLogErr.pLine)
        return;
    va_list args;
    va_start(args, pFormat);
    QLXString t = FormatVA(pFormat, args);
    va_end(args);
    gLogErr.pLine(t.c_str());
}

void QLXFileLogErrTitle(const TCHAR* pFormat, ...)
{
    if (!gLogErr.pTitle)
        return;
    va_list args;
    va_start(args, pFormat);
    QLXString t = FormatVA(pFormat, args);
    va_end(args);
    gLogErr.pTitle(t.c_str());
}

void QLXFileLogErrWriteEnable(bool bShow)
{
    if (gLogErr.pWriteEnable)
        gLogErr.pWriteEnable(bShow);
}

void QLXFileLogErrDone()
{
    if (gLogErr.pDone)
        gLogErr.pDone();
}
