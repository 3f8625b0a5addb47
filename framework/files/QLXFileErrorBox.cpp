/*
 * Formats an error message once, then passes the finished text on as a "%s" argument, so that
 * percent signs in it are not expanded again.
 */
#include "framework/files/QLXFileErrorBox.h"

#include <cstdarg>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"

void QLXFileErrorBox(const TCHAR* pFormat, ...) noexcept
{
    TCHAR text[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("%s"), text);
    else
        QLXMessageBox(nullptr, text, TEXT("Error"), MB_TASKMODAL);
}
