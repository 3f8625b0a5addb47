// Quiet logging for places that must not throw: destructors, error handlers,
// the logging code's own fallbacks.  The sink is the program's log object once
// it exists (set by the event-log module); before that, the debugger output.
#pragma once

#include "framework/core/QLXError.h"

using QLXErrorLogSink = void (*)(const TCHAR* pLocation, const TCHAR* pMessage);

// Logs "location: message"; never throws.
void QLXErrorLogQuiet(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
// Logs the error and ends its propagation (deletes it); never throws.
void QLXErrorLogQuiet(QLXError* pError) noexcept;

// Runs a step whose failure must not stop the caller (a clean-up on the way
// out, a restore after a failure, an optional extra): whatever it throws is
// written to the log under pLocation and goes no further.  Answers whether
// the step ran through.
template <class F>
bool QLXRunLogged(const TCHAR* pLocation, F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(pLocation, TEXT("Uncaught exception")));
        return false;
    }
}

// Installs the sink (null: the debugger output); returns the previous one.
QLXErrorLogSink QLXErrorLogSinkSet(QLXErrorLogSink pSink) noexcept;
